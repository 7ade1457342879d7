// The player controller's links as the program wires them: an object the
// leader can neither take nor use makes the hero speak, the right click uses
// the leader's class special, the deus-ex picture turns the hero and moves
// the view, the energy bar shows the worn items and the load, and a load
// rebuilds the quick-slot plate in its first and last steps.
#include "PlayerWorldFixture.h"

#include "agents/HeroClassPower.h"
#include "agents/HeroVoice.h"
#include "agents/PartyMovement.h"
#include "core/Hook.h"
#include "core/MessageManager.h"
#include "agents/AgentInventory.h"
#include "objects/ItemStatistic.h"
#include "shell/LoadInterfaceHooks.h"
#include "gui/BMFloatFormControl.h"
#include "gui/BMGui.h"
#include "shell/DeusEx.h"
#include "shell/GameWiring.h"
#include "shell/QuickSlotPlate.h"
#include "shell/SaveLoadSteps.h"
#include "shell/SaveManager.h"
#include "support/SilentSound.h"
#include "sound/VoicePlayer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class PlayerWiringTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        InstallGameWiring();
        StartWorld();
        m_leader = &AddLeader(true);
        // The hero's lines sound on the silent output.
        m_sound = std::make_unique<TSilentSound>();
        WriteVoiceLines(g_HeroVoice.VoiceSet);
        g_MessageManager = new CMessageManager(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_HeroVoice.Stop();
        g_VoicePlayer.ClearPlayed();
    }
    void TearDown() override
    {
        g_HeroVoice.Stop();
        g_VoicePlayer.ClearPlayed();
        m_sound.reset();
        delete g_BMGui;
        g_BMGui = nullptr;
        g_QuickBarForm = nullptr;
        PlayerWorldTest::TearDown();
    }

    CPartyMember* m_leader = nullptr;
    std::unique_ptr<TSilentSound> m_sound;
    // Every hook as it was, once the test ends.
    CHookSnapshot m_hooks;
};

TEST_F(PlayerWiringTest, AnObjectTheLeaderCanNeitherTakeNorUseMakesTheHeroSpeak)
{
    const int32_t object = m_objects->CreateObject(kBlock, m_leader->TrueX() + 20, m_leader->TrueY(), 0, 0, nullptr,
                                                   false);
    ASSERT_GE(object, 0);
    SetObjectSemantic(m_objects->Instance(object)->semantics, kSemSlot, 0);
    m_player.m_objectUnderCursor = object;
    m_player.m_labelledObject = -1;

    EXPECT_TRUE(m_player.ActOnObject());
    EXPECT_EQ(g_MessageManager->Count(), 0) << "nothing is taken or used";
    ASSERT_EQ(g_VoicePlayer.Played().size(), 1u);
    const std::string line = g_VoicePlayer.Played()[0];
    // Event 0 has the lines 2, 3 and 4 of the hero's voice set.
    EXPECT_TRUE(line == "voice\\ac1_2.mp2" || line == "voice\\ac1_3.mp2" || line == "voice\\ac1_4.mp2") << line;
    EXPECT_EQ(g_HeroVoice.LastEvent, 0);
}

// A walk that ends at its object acts on it through the controller; the
// pointer, resting elsewhere, does not take the object for its own: its
// description does not show there.
TEST_F(PlayerWiringTest, TheWalksObjectActedOnAtItsEndIsNotTheOneUnderThePointer)
{
    const int32_t object = m_objects->CreateObject(kBlock, m_leader->TrueX() + 20, m_leader->TrueY(), 0, 0, nullptr,
                                                   false);
    ASSERT_GE(object, 0);
    const CObjectInstance& instance = *m_objects->Instance(object);
    ASSERT_TRUE(g_PartyMovementHooks.actOnObject);
    ASSERT_TRUE(g_PartyMovementHooks.rightClickObject);
    m_player.m_labelledObject = -1;
    for (const int32_t underPointer : {-1, object}) {
        m_player.m_objectUnderCursor = underPointer;
        g_PartyMovementHooks.actOnObject(instance.x, instance.y, instance.tileSlot);
        EXPECT_EQ(m_player.m_objectUnderCursor, underPointer) << "the walk's end";
        m_player.m_objectUnderCursor = underPointer;
        g_PartyMovementHooks.rightClickObject(instance.x, instance.y, instance.tileSlot);
        EXPECT_EQ(m_player.m_objectUnderCursor, underPointer) << "the right click's walk's end";
    }
}

TEST_F(PlayerWiringTest, TheRightClickUsesTheLeadersClassSpecial)
{
    m_leader->m_special = MakeHeroSpecial(m_leader->Index, 2, 4);
    ASSERT_NE(m_leader->m_special, nullptr);
    const int32_t walkspeed = m_leader->Walkspeed;
    m_player.m_agentUnderCursor = m_player.m_objectUnderCursor = -1;

    // Nothing armed: the survivor starts sneaking.
    m_player.RightClick();
    EXPECT_EQ(m_leader->m_special->active, 1);
    EXPECT_NE(m_leader->StateFlags & SF_SpecialMove, 0u);
    EXPECT_EQ(m_leader->Walkspeed, walkspeed / 2);
    // An active special is not used again by the next click.
    m_player.RightClick();
    EXPECT_EQ(m_leader->m_special->active, 1);

    // The warrior's blow keeps the leader busy: the input waits for it.
    m_leader->m_special = MakeHeroSpecial(m_leader->Index, 0, 0);
    m_leader->m_special->active = 1;
    ASSERT_TRUE(m_leader->MoveTo(kColumn + 6, kRow + 2));
    EXPECT_FALSE(m_player.RightClick());
    EXPECT_TRUE(m_leader->HasPath()) << "a busy leader keeps walking";
}

TEST_F(PlayerWiringTest, TheDeusExPictureTurnsTheHeroUpAndMovesTheViewWithIt)
{
    WriteTextFile("deusex.txt", "new message\ntext \"Behold\"\n");
    g_DeusEx = new CDeusEx("deusex.txt");
    ASSERT_EQ(g_DeusEx->MessageCount(), 1);
    m_player.StopFollowingLeader();
    ASSERT_EQ(m_leader->m_visualizer->targetFacing, 12);

    ShowDeusEx(0);
    ASSERT_TRUE(g_DeusEx->IsShown());
    EXPECT_EQ(m_leader->m_visualizer->targetFacing, 0) << "the hero looks straight up";

    // While the picture slides in, the view is held on the hero, moved up by
    // as much as the picture still has to come.
    const int32_t centreX = m_leader->TrueX() - g_ScreenWidth / 2;
    const int32_t centreY = m_leader->TrueY() - m_leader->Height - g_ScreenHeight / 2;
    const int32_t step = g_ScreenHeight / kDeusExSlideFrames;
    g_DeusEx->Tick();
    g_DeusEx->Draw();
    EXPECT_EQ(m_player.ViewX(), centreX);
    EXPECT_EQ(m_player.ViewY(), centreY - 11 * step);
    for (int frame = 1; frame < kDeusExSlideFrames; ++frame) {
        g_DeusEx->Tick();
        g_DeusEx->Draw();
    }
    EXPECT_EQ(g_DeusEx->PictureTop(), 24);
    EXPECT_EQ(m_player.ViewY(), centreY - step) << "the last slide frame's view stays";

    // Its last frame lets the view follow the party's current member again.
    EXPECT_EQ(m_player.m_followState, -1);
    while (g_DeusEx->IsShown())
        g_DeusEx->Tick();
    EXPECT_EQ(m_player.m_followState, 1);
    EXPECT_EQ(m_player.m_followedAgent, m_leader->Index);
}

std::vector<int> QuickBarKeys()
{
    std::vector<int> keys;
    const CQuickBarPlate* plate = FindQuickSlotPlate();
    for (int n = 0; plate && plate->Form() && n < plate->Form()->IconCount(); ++n)
        keys.push_back(plate->Form()->IconKey(n));
    std::sort(keys.begin(), keys.end());
    return keys;
}

void FillQuickBar()
{
    const int32_t looks[12] = {};
    CBMFloatFormControl* form = FindQuickSlotPlate()->Form();
    for (int key = 1; key <= 7; ++key)
        form->AddIcon(key, 30 * key, 0, looks, nullptr, 0, 0);
}

// An inventory change or a load refreshes the energy bar: slot 1 shows the
// worn items' condition (broken before worn down), slot 0 the overload.
TEST_F(PlayerWiringTest, TheEnergyBarShowsTheWornItemsAndTheLoad)
{
    static std::vector<std::vector<int32_t>> s_slots;
    g_LoadInterfaceHooks.setEnergySlotIcon = [](int32_t slot, const int32_t* pictures, int32_t count) {
        std::vector<int32_t> shown{slot};
        shown.insert(shown.end(), pictures, pictures + count);
        s_slots.push_back(shown);
    };
    CItemStatistic first, second;
    const std::vector<int32_t> sound = {1, 126, 127, 163, 125}, wornDown = {1, 614, 615, 616, 617},
                               broken = {1, 538, 539, 540, 541};
    const std::vector<int32_t> carrying = {0, 123, 124, 164, 122}, overloaded = {0, 603, 604, 605, 606};
    const struct {
        const char* name;
        int32_t current1, maximum1, current2, maximum2;
        bool overloaded, worn2;
        std::vector<int32_t> slot1, slot0;
    } cases[] = {
        {"nothing worn", 0, 0, 0, 0, false, false, sound, carrying},
        {"sound", 9, 9, 0, 0, false, false, sound, carrying},
        {"worn down", 2, 9, 0, 0, true, false, wornDown, overloaded},
        {"one of two left of two", 1, 2, 0, 0, false, false, wornDown, carrying},
        {"two of two", 2, 2, 0, 0, false, false, sound, carrying},
        {"broken after worn down", 2, 9, 0, 5, false, true, broken, carrying},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_slots.clear();
        first.currentShape = c.current1;
        first.maxShape = c.maximum1;
        second.currentShape = c.current2;
        second.maxShape = c.maximum2;
        m_leader->m_equipment[3] = c.maximum1 ? &first : nullptr;
        m_leader->m_equipment[7] = c.worn2 ? &second : nullptr;
        m_leader->StateFlags = c.overloaded ? (m_leader->StateFlags | SF_Overloaded)
                                            : (m_leader->StateFlags & ~uint32_t(SF_Overloaded));
        g_AgentItemHooks.refreshEnergyIcons();
        EXPECT_EQ(s_slots, (std::vector<std::vector<int32_t>>{c.slot1, c.slot0}));
    }
    // The load's end shows the bar again as it was, after the skill slots.
    const std::vector<std::vector<int32_t>> shown = s_slots;
    s_slots.clear();
    FinishLoadedGame();
    ASSERT_GE(s_slots.size(), 2u) << "a load refreshes the bar too";
    EXPECT_EQ(std::vector<std::vector<int32_t>>(s_slots.end() - 2, s_slots.end()), shown);    m_leader->m_equipment[3] = m_leader->m_equipment[7] = nullptr;
}

// The load's first step and its last.
TEST_F(PlayerWiringTest, ALoadRebuildsTheQuickSlotPlateAndDropsItsFirstKeys)
{
    g_PlateManager = new CPlateManager;
    g_BMGui = new CBMGui(0);
    ASSERT_NE(CreateQuickSlotPlate(), nullptr);
    FillQuickBar();
    g_PlateManager->AddPlate(3, new NamedPlate("Before"), 10, 10, 0);

    ResetPlatesForLoad();
    EXPECT_EQ(g_PlateManager->FindPlate("Before", nullptr), nullptr) << "the plate manager is made anew";
    ASSERT_NE(FindQuickSlotPlate(), nullptr);
    EXPECT_TRUE(QuickBarKeys().empty());
    EXPECT_EQ(g_QuickBarForm, FindQuickSlotPlate()->Form());

    // What the loaded game's quick slots hold before the load ends.
    FillQuickBar();
    FinishLoadedGame();
    EXPECT_EQ(QuickBarKeys(), (std::vector<int>{1, 7, 8763, 8764, 8765, 8766}))
        << "the icons of keys 2 to 6 go; the quick-item pages' four fixed buttons come";
}

} // namespace
