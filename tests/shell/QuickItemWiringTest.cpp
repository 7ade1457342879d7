// The quick-item pages as the program wires them: a load's page refresh
// puts the hero's potions on page 2 as counted icons in rows of five from
// the screen's right edge, every stack of a type counted.
#include "world/WorldTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/MessageExecutors.h"
#include "agents/Visualizer.h"
#include "core/MessageManager.h"
#include "core/Config.h"
#include "core/Hook.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMFloatFormControl.h"
#include "gui/BMGui.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "plates/EnergySlotPlate.h"
#include "plates/PlateManager.h"
#include "rules/PartyManager.h"
#include "shell/GameWiring.h"
#include "shell/LoadInterfaceHooks.h"
#include "shell/QuickSlotPlate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Type ids double as indices into the type list, so potion A is types[3] and its icon is looked up
// by 3 plus the key base.
constexpr int32_t kQuickPotionA = 3;
constexpr int32_t kQuickPotionB = 4;
constexpr int32_t kQuickTypeCount = 12;

// Runs the quick-slot form over a party of one hero whose items lie in inventory manager 0. Tests
// fill the inventory with Give, trigger a page refresh and read the icons back from the form.
class QuickItemWiringTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        InstallGameWiring();
        std::vector<CParentObject> types = DefaultTypes();
        // Pads the list up to 12 entries. Passing the current size as the argument gives each new
        // record the index it is about to occupy.
        while (int32_t(types.size()) < kQuickTypeCount)
            types.push_back(NewParentRecord(int32_t(types.size())));
        // Types 3 and up are quick items with a picture.
        for (int32_t type = kQuickPotionA; type < kQuickTypeCount; ++type) {
            types[size_t(type)].flags |= 0x10000;
            types[size_t(type)].floatingImage = 5;
            // The tooltip test looks for these names; type 3, for example, becomes "Flask 3".
            std::snprintf(types[size_t(type)].name, sizeof types[size_t(type)].name, "Flask %d", int(type));
        }
        // The list is moved away here, so all changes to the types have to come before this call.
        StartManagers(std::move(types), DefaultBoxes());
        g_ObjectManager = m_objects.get();
        CreateInventoryManagers(m_objects.get());
        g_AgentManager = &m_agents;
        auto member = std::make_unique<CPartyMember>();
        member->StateFlags |= SF_PartyMember;
        // List 0 matches g_InventoryManagers[0], where the inventory is created on the next line
        // and where Give later looks for it.
        member->InventoryList = 0;
        member->Inventory = g_InventoryManagers[0]->CreateInventory();
        // The agent manager takes ownership; from here on the hero is reached by the returned
        // index.
        m_hero = m_agents.AddAgent(std::move(member));
        m_party.AddMember(m_hero);
        m_party.SelectMember(m_hero, 0);
        g_PartyManager = &m_party;
        // The old size is saved before it is overwritten. The expected icon positions are all
        // worked out from 800 by 600, so the size is set before the plate is created.
        m_screen = {g_ScreenWidth, g_ScreenHeight};
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        g_BMGui = new CBMGui(0);
        g_PlateManager = new CPlateManager;
        ASSERT_NE(CreateQuickSlotPlate(), nullptr);
    }
    // Plates go before the GUI, and the inventories are destroyed while the object manager is
    // still bound. The base fixture is torn down last.
    void TearDown() override
    {
        // The texts float out: the list is global.
        for (int32_t n = 0; n <= kFloatTextLife; ++n)
            g_FloatText.Tick();
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        g_ScreenWidth = m_screen.first;
        g_ScreenHeight = m_screen.second;
        g_PartyManager = nullptr;
        g_AgentManager = nullptr;
        DestroyInventoryManagers();
        g_ObjectManager = nullptr;
        WorldTest::TearDown();
    }
    CAgent& Hero() { return *m_agents.GetAgent(m_hero); }
    // One inventory entry of the type: a potion (class 2) of `count` units.
    void Give(int32_t type, int32_t count, int32_t itemClass = 2)
    {
        // The inventory obtained here is handed back by ReleaseInventory at the end of the method.
        TInventory* inventory = g_InventoryManagers[0]->GetInventory(Hero().Inventory);
        ASSERT_NE(inventory, nullptr);
        ObjectSemantics semantics{};
        // Semantic 17 carries the item class and semantic 3 the number of units. Each call adds a
        // separate entry, so two calls for one type make two stacks.
        SetSemantic(semantics.values, semantics.mask, 17, itemClass);
        SetSemantic(semantics.values, semantics.mask, 3, count);
        inventory->AddItem(0, 0, type, semantics, -1, 0, true);
        ReleaseInventory(inventory, true);
    }
    static CBMFloatFormControl& Form() { return *FindQuickSlotPlate()->Form(); }
    // Looks the icon up by its key; a negative result means the type has no icon on the form.
    static int Icon(int32_t type) { return Form().FindIcon(type + kQuickBarKeyBase); }

    // Declared first, so it is constructed before SetUp installs the wiring and destroyed after
    // the members below.
    CHookSnapshot m_hookSnapshot;
    CAgentManager m_agents;
    CPartyManager m_party;
    int32_t m_hero = -1;
    std::pair<int, int> m_screen;
};

} // namespace

TEST_F(QuickItemWiringTest, PotionsBecomeCountedIconsInARowFromTheRightEdge)
{
    Give(kQuickPotionA, 4);
    Give(kQuickPotionA, 2);
    Give(kQuickPotionB, 2);
    g_LoadInterfaceHooks.refreshQuickItemPage(2);
    ASSERT_GE(Icon(kQuickPotionA), 0);
    ASSERT_GE(Icon(kQuickPotionB), 0);
    // Icons step 49 pixels leftwards from the right edge: the first is at x 751 and the second at
    // 702, both at y 472.
    EXPECT_EQ(Form().IconX(Icon(kQuickPotionA)), 800 - 49);
    EXPECT_EQ(Form().IconY(Icon(kQuickPotionA)), 600 - 128);
    EXPECT_EQ(Form().IconX(Icon(kQuickPotionB)), 800 - 98);
    EXPECT_EQ(Form().IconCountOf(Icon(kQuickPotionA)), 6) << "both stacks count";
    EXPECT_EQ(Form().IconCountOf(Icon(kQuickPotionB)), 2);
    // A refresh keeps the places and the counts.
    g_LoadInterfaceHooks.refreshQuickItemPage(2);
    EXPECT_EQ(Form().IconX(Icon(kQuickPotionA)), 800 - 49);
    EXPECT_EQ(Form().IconCountOf(Icon(kQuickPotionA)), 6);
}

TEST_F(QuickItemWiringTest, TheSixthKindOfPotionStartsTheNextRowUp)
{
    // Uses types 3 to 8. Five fill the first row, so type 8 returns to x 751 and sits 49 pixels
    // higher, at y 423 instead of 472.
    for (int32_t type = kQuickPotionA; type < kQuickPotionA + 6; ++type)
        Give(type, 1);
    g_LoadInterfaceHooks.refreshQuickItemPage(2);
    const int sixth = Icon(kQuickPotionA + 5);
    ASSERT_GE(sixth, 0);
    EXPECT_EQ(Form().IconX(sixth), 800 - 49);
    EXPECT_EQ(Form().IconY(sixth), 600 - 177);
}

TEST_F(QuickItemWiringTest, PotionIconsDescribeTheItemAndOtherPagesNameTheType)
{
    Give(kQuickPotionA, 4);
    // Class 12 instead of 2 keeps this item off the potions page; its icon comes from the refresh
    // of page 4.
    Give(kQuickPotionB, 1, 12);
    g_LoadInterfaceHooks.refreshQuickItemPage(2);
    g_LoadInterfaceHooks.refreshQuickItemPage(4);
    ASSERT_GE(Icon(kQuickPotionA), 0);
    ASSERT_GE(Icon(kQuickPotionB), 0);
    const char* potion = Form().IconControl(Icon(kQuickPotionA))->GetTooltipText();
    ASSERT_NE(potion, nullptr);
    const std::string described = potion;
    // The potion's tooltip is searched for name and count, since it may hold further text, while
    // the other page's tooltip must equal the bare type name.
    EXPECT_NE(described.find("Flask 3 (4)"), std::string::npos) << described;
    const char* other = Form().IconControl(Icon(kQuickPotionB))->GetTooltipText();
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other, "Flask 4");
}

// An item the message layer moves into the hero's inventory shows on its
// page at once; one given to an agent outside the party does not.
TEST_F(QuickItemWiringTest, AnItemMovedIntoTheHerosInventoryGetsItsIconAtOnce)
{
    // Refreshing with an empty inventory proves there is no icon beforehand, so one found later
    // must come from the move.
    g_LoadInterfaceHooks.refreshQuickItemPage(2);
    ASSERT_LT(Icon(kQuickPotionA), 0);
    ObjectSemantics semantics{};
    SetSemantic(semantics.values, semantics.mask, 17, 2);
    SetSemantic(semantics.values, semantics.mask, 3, 3);
    TMoveRecord move{};
    move.inventory = Hero().Inventory;
    move.list = 0;
    move.parent = kQuickPotionA;
    move.mask = semantics.mask;
    std::memcpy(move.values, semantics.values, sizeof move.values);
    move.slot = -1;
    move.agent = m_hero;
    CMessageManager outgoing(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_GE(OnMoveToInventory(move, outgoing, true), 0);
    ASSERT_GE(Icon(kQuickPotionA), 0) << "no icon for the new potion";
    EXPECT_EQ(Form().IconCountOf(Icon(kQuickPotionA)), 3);

    // Only the party flag changes; the agent and its inventory stay the same. The second move uses
    // potion B because potion A already has an icon, and it must still succeed without producing
    // one.
    Hero().StateFlags &= ~uint32_t(SF_PartyMember);
    move.parent = kQuickPotionB;
    ASSERT_GE(OnMoveToInventory(move, outgoing, true), 0);
    EXPECT_LT(Icon(kQuickPotionB), 0);
}

// The weapons and potions buttons of the HUD over a page that holds nothing:
// the page opens empty and the hero says why over its head; a page with
// items says nothing, and closing a page says nothing either.
TEST_F(QuickItemWiringTest, AnEmptyQuickPageButtonMakesTheHeroSayWhy)
{
    // The game's explanations are on, as by default.
    CConfig config;
    // The config is a local object, so the global has to be put back before the test returns.
    CConfig* const previousConfig = g_Config;
    g_Config = &config;
    auto& hero = static_cast<CNpc&>(Hero());
    hero.m_visualizer = std::make_unique<CVisualizer>();
    hero.m_visualizer->agent = &hero;
    auto floated = []() {
        std::vector<std::string> texts;
        for (int32_t n = 0; n < g_FloatText.Count(); ++n)
            if (const CFloatTextEntry* entry = g_FloatText.Entry(n); entry && entry->m_active && entry->m_text)
                texts.emplace_back(entry->m_text[0] == '\r' && entry->m_text[1] ? entry->m_text + 2 : entry->m_text);
        return texts;
    };
    const struct {
        const char* name;
        int32_t action;
        int presses;
        bool potion;
        std::vector<std::string> said;
        int page;
    } cases[] = {
        {"potions, none carried", kHudPotions, 1, false, {"I carry no potions."}, 2},
        {"weapons, none carried", kHudWeapons, 1, false, {"I carry no weapons."}, 3},
        {"potions, none, opened and closed", kHudPotions, 2, false, {"I carry no potions."}, 2},
        {"potions carried", kHudPotions, 1, true, {}, 2},
    };
    // The cases share one hero and inventory, and nothing removes what Give adds, so the case that
    // carries potions must stay last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t n = 0; n <= kFloatTextLife; ++n)
            g_FloatText.Tick();
        // Clears each page's entry so that every case starts with its page closed and the first
        // press opens it.
        for (int page = 0; page < kQuickSlotPlateEntries; ++page)
            Form().SetEntryValue(page, 0);
        if (c.potion)
            Give(kQuickPotionA, 2);
        for (int press = 0; press < c.presses; ++press)
            CEnergySlotPlate::Action(nullptr, c.action, 0);
        // Each press toggles the page: one press leaves 1, two leave 0. The two-press case still
        // expects a single sentence, because only the opening speaks.
        EXPECT_EQ(Form().GetEntryValue(c.page), c.presses % 2) << "the page opens even when empty";
        EXPECT_EQ(floated(), c.said);
    }
    g_Config = previousConfig;
}
