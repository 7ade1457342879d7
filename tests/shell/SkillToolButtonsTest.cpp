// The skill bar's tool buttons as the program wires them: the quick-slot
// keys 8759 to 8761 have the skill set take the hero's first tool item and
// set it down beside the hero and send the hero to use it, use it from the
// inventory, or set it down at the hero's height; in a blocked region the
// hero only says so.
#include "world/WorldTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/MessageCodes.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Hook.h"
#include "core/MessageManager.h"
#include "graphics/TextBoxes.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "rules/PartyManager.h"
#include "rules/SkillBar.h"
#include "rules/SkillSet.h"
#include "shell/GameWiring.h"
#include "shell/Player.h"
#include "shell/QuickSlotAction.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

// With the cell formula the first button's test uses, column (x + y) / 32 and row y / 32, this
// place is column 62, row 31.
constexpr int32_t kToolHeroX = 1000;
constexpr int32_t kToolHeroY = 1000;
constexpr int32_t kToolHeroHeight = 6;
// A type other than kToolItemClass, which the search for a tool has to pass over.
constexpr int32_t kOtherTool = 1;

// Sets up a world with one selected party member and points the globals the buttons work through
// at the fixture's own managers. No test delivers the queued messages, so each one reads from the
// queue what a key press asked for.
class SkillToolButtonsTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        InstallGameWiring();
        std::vector<CParentObject> types = DefaultTypes();
        // Appends records until kToolItemClass is a valid index. The current size serves as each
        // new record's number, so number and index agree; if the default list is long enough
        // already, nothing is added.
        while (int32_t(types.size()) <= kToolItemClass)
            types.push_back(NewParentRecord(int32_t(types.size())));
        StartManagers(std::move(types), DefaultBoxes());
        g_World = &OpenWorld();
        g_ObjectManager = m_objects.get();
        g_CellManager = m_cells.get();
        m_world->CenterOn(kToolHeroX, kToolHeroY);
        // Has to come before the hero is built, who takes an inventory from g_InventoryManagers[0]
        // below.
        CreateInventoryManagers(m_objects.get());
        g_AgentManager = &m_agents;
        auto member = std::make_unique<CPartyMember>();
        member->StateFlags |= SF_PartyMember;
        member->X = kToolHeroX;
        member->Y = kToolHeroY;
        member->Height = kToolHeroHeight;
        // List 0 is the manager the inventory comes from; the tests build the expected inventory
        // id from this pair of list and inventory.
        member->InventoryList = 0;
        member->Inventory = g_InventoryManagers[0]->CreateInventory();
        // The agent manager takes the hero over here, so from now on the hero is reached by index
        // through Hero().
        m_hero = m_agents.AddAgent(std::move(member));
        // The hero's own cell is taken.
        m_cells->CellAt(Hero().CellX(), Hero().CellY()).flags |= kCellBusy;
        m_party.AddMember(m_hero);
        m_party.SelectMember(m_hero, 0);
        g_PartyManager = &m_party;
        g_SkillSet = &m_skills;
        g_Player = &m_player;
        g_MessageManager = &m_messages;
    }
    void TearDown() override
    {
        // The floating texts are global and outlive the fixture. The loop runs kFloatTextLife + 1
        // times, so that texts a test has raised run out here.
        for (int32_t n = 0; n <= kFloatTextLife; ++n)
            g_FloatText.Tick();
        g_MessageManager = nullptr;
        g_Player = nullptr;
        g_SkillSet = nullptr;
        g_PartyManager = nullptr;
        g_AgentManager = nullptr;
        // The inventory managers were made on the object manager, so they go while it still
        // exists; WorldTest::TearDown comes last.
        DestroyInventoryManagers();
        g_CellManager = nullptr;
        g_ObjectManager = nullptr;
        g_World = nullptr;
        WorldTest::TearDown();
    }

    CAgent& Hero() { return *m_agents.GetAgent(m_hero); }
    // Items of the types into the hero's inventory, in order.
    void Give(const std::vector<int32_t>& types)
    {
        TInventory* inventory = g_InventoryManagers[0]->GetInventory(Hero().Inventory);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(inventory, nullptr);
        // The order given decides the entry numbers: {kOtherTool, kToolItemClass, kToolItemClass}
        // puts the first tool at entry 1.
        for (const int32_t type : types)
            inventory->AddItem(0, 0, type, ObjectSemantics{}, -1, 0, true);
        ReleaseInventory(inventory, true);
    }
    // Lists the queued codes without taking them out, so the result covers everything sent since
    // SetUp, in sending order.
    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> codes;
        for (int32_t n = 0; n < m_messages.Count(); ++n)
            codes.push_back(m_messages.Entry(n).code);
        return codes;
    }
    // Reads message n as the given record. A mismatch fails the test but does not stop it, so
    // callers first assert the list of codes, which also proves that entry n exists.
    template <typename T>
    T Payload(int32_t n) const
    {
        T record{};
        EXPECT_TRUE(ReadPayload(m_messages.Entry(n), record));
        return record;
    }
    // The live instances of the type.
    std::vector<const CObjectInstance*> Objects(int32_t type) const
    {
        std::vector<const CObjectInstance*> found;
        // Instance slots can be null and are skipped. The pointers returned belong to the object
        // manager.
        for (int32_t n = 0; n < m_objects->InstanceCount(); ++n)
            if (const CObjectInstance* object = m_objects->Instance(n); object && object->parent == type)
                found.push_back(object);
        return found;
    }

    // Declared first among these members, so it is built before SetUp installs the wiring and
    // destroyed after the managers below.
    CHookSnapshot m_hookSnapshot;
    CAgentManager m_agents;
    CPartyManager m_party;
    CSkillSet m_skills;
    CPlayer m_player;
    CMessageManager m_messages{0, nullptr, nullptr, nullptr, nullptr, nullptr};
    int32_t m_hero = -1;
};

TEST_F(SkillToolButtonsTest, TheMiddleButtonUsesTheFirstToolFromTheHerosInventory)
{
    Give({kOtherTool, kToolItemClass, kToolItemClass});
    QuickSlotAction(kQuickSlotCallback, 8760);
    ASSERT_EQ(Codes(), (std::vector<int32_t>{MSG_USE_INVENTORY_ITEM}));
    const TUseItemRecord use = Payload<TUseItemRecord>(0);
    EXPECT_EQ(use.list, 0);
    EXPECT_EQ(use.agent, m_hero);
    EXPECT_EQ(use.entry, 1) << "the first tool, past the other item";
    EXPECT_EQ(use.inventory, MakeInventoryId(0, Hero().Inventory));
    // The use is only queued: no object of the type has been set down in the world.
    EXPECT_TRUE(Objects(kToolItemClass).empty());
}

TEST_F(SkillToolButtonsTest, TheFirstButtonSetsTheToolDownBesideTheHeroAndSendsTheHeroToUseIt)
{
    Give({kToolItemClass});
    QuickSlotAction(kQuickSlotCallback, 8759);
    const std::vector<const CObjectInstance*> tools = Objects(kToolItemClass);
    ASSERT_EQ(tools.size(), 1u);
    const CObjectInstance& tool = *tools[0];
    // An instance's place is relative to the view's origin; adding the origin gives the world
    // place that the use message carries.
    const int32_t x = tool.x + m_world->ViewOriginX();
    const int32_t y = tool.y + m_world->ViewOriginY();
    // The column depends on y as well: from (1000, 1000) to (1000, 1032) the cell moves from
    // column 62, row 31 to column 63, row 32.
    const int32_t column = (x + y) / 32, row = y / 32;
    // Sharing the column or the row alone is fine; only both together would be the cell marked
    // busy in SetUp.
    EXPECT_FALSE(column == Hero().CellX() && row == Hero().CellY()) << "the hero's cell is taken";
    EXPECT_LE(std::abs(column - Hero().CellX()), 3);
    EXPECT_LE(std::abs(row - Hero().CellY()), 3);
    // The removal is queued ahead of the use, and the payload indices 0 and 1 below rely on that
    // order.
    ASSERT_EQ(Codes(), (std::vector<int32_t>{MSG_REMOVE_FROM_INVENTORY, MSG_USE_OBJECT}));
    const TItemReference removed = Payload<TItemReference>(0);
    EXPECT_EQ(removed.entry, 0);
    EXPECT_EQ(removed.inventory, MakeInventoryId(0, Hero().Inventory));
    const TUseObjectRecord use = Payload<TUseObjectRecord>(1);
    EXPECT_EQ(use.agent, m_hero);
    EXPECT_EQ(use.x, x);
    EXPECT_EQ(use.y, y);
    // The message's z is the tool's tile slot, not its height.
    EXPECT_EQ(use.z, tool.tileSlot);
}

TEST_F(SkillToolButtonsTest, TheThirdButtonSetsTheToolDownAtTheHerosHeightWithoutAUse)
{
    Give({kToolItemClass});
    QuickSlotAction(kQuickSlotCallback, 8761);
    const std::vector<const CObjectInstance*> tools = Objects(kToolItemClass);
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0]->height, kToolHeroHeight);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{MSG_REMOVE_FROM_INVENTORY}));
}

TEST_F(SkillToolButtonsTest, WithoutAToolOrInABlockedRegionNothingIsUsed)
{
    Give({kOtherTool});
    for (const int32_t key : {8759, 8760, 8761}) {
        QuickSlotAction(kQuickSlotCallback, key);
        EXPECT_TRUE(Codes().empty()) << key;
    }
    // Now a tool is there to be found, so the empty queue further down is owed to the blocked
    // region and not to a missing tool.
    Give({kToolItemClass});
    auto* hero = dynamic_cast<CNpc*>(&Hero());
    ASSERT_NE(hero, nullptr);
    hero->m_visualizer = std::make_unique<CVisualizer>();
    hero->m_visualizer->agent = hero;
    // Counts the active floating texts; a null entry counts as 0 and an active one as 1.
    const auto floating = [] {
        int32_t count = 0;
        for (int32_t n = 0; n < g_FloatText.Count(); ++n)
            count += g_FloatText.Entry(n) && g_FloatText.Entry(n)->m_active;
        return count;
    };
    CConfig config;
    // The config lives only as long as this test, so the old pointer is put back at the end. The
    // checks in between are EXPECTs, which never leave the test early.
    CConfig* const oldConfig = std::exchange(g_Config, &config);
    const int32_t before = floating();
    m_player.m_noMagic = 1;
    for (const int32_t key : {8759, 8760, 8761})
        QuickSlotAction(kQuickSlotCallback, key);
    EXPECT_TRUE(Codes().empty());
    EXPECT_TRUE(Objects(kToolItemClass).empty());
    // Each of the three keys raises a text of its own, so three more are active than before.
    EXPECT_EQ(floating(), before + 3) << "the refusal floats over the hero";
    g_Config = oldConfig;
    hero->m_visualizer.reset();
}

} // namespace
