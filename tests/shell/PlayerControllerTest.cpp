// The player controller on a cell grid with a hero: scripted mouse input
// (window messages, the fake timer, the platform's key state) turned into
// walks, casts, talks and uses; the view following the hero and scrolling
// at the screen edges; the own plates, the conversation plate and the agent
// information line.
#include "PlayerControllerFixture.h"

#include "agents/AgentMagic.h"
#include "agents/MessageCodes.h"
#include "core/Config.h"
#include "core/GameClock.h"
#include "core/RandomTable.h"
#include "core/StoryEvents.h"
#include "effects/CameraList.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/ShroudMap.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "gui/BMGui.h"
#include "rules/OwnSkills.h"
#include "rules/SkillSet.h"
#include "support/SkillSetSupport.h"
#include "spells/MagicSemantic.h"
#include "story/DialogWrapper.h"
#include "support/NullRenderer.h"
#include "support/RecordingSpellEngine.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"
#include "shell/LoadInterfaceHooks.h"
#include "shell/SkillWiring.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST_F(PlayerControllerTest, AGroundClickWalksTheHeroToTheCellAndTheViewFollows)
{
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow + 2);
    Click(x, y);
    ASSERT_EQ(Walks().size(), 1u);
    EXPECT_EQ(Walks()[0], std::make_pair(kColumn + 4, kRow + 2));
    EXPECT_TRUE(Hero().HasPath());
    // The next input step follows the hero again.
    MoveMouse(400, 300);
    InputFrame();
    EXPECT_EQ(m_player.m_followedAgent, m_hero);
    EXPECT_EQ(m_player.m_followState, 1);
    WalkOutWithView();
    EXPECT_EQ(Hero().CellX(), kColumn + 4);
    EXPECT_EQ(Hero().CellY(), kRow + 2);
    EXPECT_EQ(m_player.ViewX(), Hero().TrueX() - g_ScreenWidth / 2);
    EXPECT_EQ(m_player.ViewY(), Hero().TrueY() - Hero().Height - g_ScreenHeight / 2);
}

// A ground click is the party's move order: the leader leaves its fight and
// forgets the object it was walking to, so it does not turn back to it.
TEST_F(PlayerControllerTest, AGroundClickEndsTheFightAndForgetsTheObjectOnTheWay)
{
    CPartyMember& leader = AddLeader(true);
    CNpc& foe = AddOther(kColumn + 8, kRow + 8);
    leader.StartFight(foe.Index, 0);
    ASSERT_TRUE(leader.m_fight);
    leader.WalkToObject[0] = leader.TrueX() + 64;
    leader.WalkToObject[1] = leader.TrueY();
    leader.WalkToObject[2] = 1;
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow + 6);
    Click(x, y);
    EXPECT_FALSE(leader.m_fight);
    EXPECT_EQ(leader.WalkToObject[0], -1);
    EXPECT_EQ(leader.WalkToObject[1], -1);
    EXPECT_EQ(leader.WalkToObject[2], -1);
    EXPECT_EQ(leader.CellDestinationX, kColumn + 4);
    EXPECT_EQ(leader.CellDestinationY, kRow + 6);
}

TEST_F(PlayerControllerTest, AGroundClickOnABlockedCellGoesToTheRingCellNearestTheHero)
{
    // The clicked cell is blocked; its ring cell towards the hero is free.
    Flags(kColumn + 4, kRow) |= kCellBlocked;
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow);
    Click(x, y);
    ASSERT_EQ(Walks().size(), 1u);
    EXPECT_NE(Walks()[0], std::make_pair(kColumn + 4, kRow));
    EXPECT_LE(std::abs(Walks()[0].first - (kColumn + 4)), 1);
    EXPECT_LE(std::abs(Walks()[0].second - kRow), 1);

    // With the whole ring blocked nothing moves.
    ForgetWalks();
    for (int32_t du = -1; du <= 1; ++du)
        for (int32_t dv = -1; dv <= 1; ++dv)
            Flags(kColumn + 8 + du, kRow + dv) |= kCellBlocksPlayer;
    const auto [bx, by] = ScreenPointOfCell(kColumn + 8, kRow);
    Click(bx, by);
    EXPECT_TRUE(Walks().empty());
}

TEST_F(PlayerControllerTest, AHeldButtonWalksAndOnlyAShortHoldIsAClick)
{
    CPartyMember& leader = AddLeader(true);
    struct Case {
        uint32_t heldMs;
        int32_t releaseDx;
        bool click;
    } cases[] = {
        {300, 10, true},   // short, near the press point
        {300, 40, true},   // short holds are clicks wherever they end
        {700, 10, true},   // under a second, within 15 pixels
        {700, 16, false},  // under a second, too far away
        {1000, 0, false},  // a second or more never is
        {1500, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heldMs << " ms, " << c.releaseDx << " px");
        ForgetWalks();
        leader.ClearPath();
        leader.StateFlags &= ~uint32_t(SF_Walking);
        const auto [x, y] = ScreenPointOfCell(kColumn + 5, kRow + 5);
        Press(x, y);
        InputFrame();
        // Moving while held makes it a hold at once: the leader's click walk
        // towards the cursor, not a walk ordered to a cell.
        MoveMouse(x + 3, y);
        InputFrame();
        EXPECT_EQ(m_player.m_walkHoldState, 2);
        EXPECT_TRUE(leader.HasPath());
        EXPECT_NE(leader.StateFlags & SF_Walking, 0u);
        // Only the leader walks; its walk is forgotten so that a click's
        // walk shows.
        ASSERT_EQ(Walks().size(), 1u);
        ForgetWalks();
        FakeTimer::Now() += c.heldMs;
        Release(x + c.releaseDx, y);
        InputFrame();
        EXPECT_EQ(m_player.m_walkHoldState, 0);
        EXPECT_EQ(Walks().size(), c.click ? 1u : 0u);
        InputFrame();
    }
}

// A hold on an object stops the hero and never walks it: the object is
// lifted once the mouse moved while held and the object lies within the
// hero's reach; otherwise nothing happens, and the release that ends the
// hold is no click that walks to it.
TEST_F(PlayerControllerTest, AHoldOnAnObjectStopsTheHeroAndLiftsOnlyAMovableOneDraggedNearby)
{
    CPartyMember& leader = AddLeader(true);
    struct Case {
        const char* name;
        int semantic;
        int32_t dx;
        bool moved;
        bool lifted;
    } cases[] = {
        {"a movable barrel beside the hero, dragged", kSemMove, 20, true, true},
        {"a movable barrel beside the hero, held still", kSemMove, 20, false, false},
        {"a movable barrel far away, dragged", kSemMove, 400, true, false},
        {"a door far away, dragged", kSemWithUse, 400, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetWalks();
        leader.ClearPath();
        leader.StateFlags &= ~uint32_t(SF_Walking);
        CObjectInstance& object = AddObject(leader.X + c.dx, leader.Y, c.semantic);
        const auto [x, y] = ScreenPointOfCell(kColumn + 8, kRow + 2);
        MoveMouse(x, y);
        g_Mouse->m_leftHeld = 1;
        g_Mouse->m_leftDown = 1;
        g_Mouse->m_holdAcknowledged = 0;
        g_Mouse->m_movedWhileLeftDown = c.moved ? 1 : 0;
        m_player.m_objectUnderCursor = object.index;
        EXPECT_TRUE(m_player.DragOrHold());
        EXPECT_FALSE(leader.HasPath()) << "the hold walks";
        EXPECT_EQ(m_player.m_walkHoldState, 0);
        EXPECT_EQ(g_Mouse->m_carrying, c.lifted ? kCarryObject : kCarryNothing);
        EXPECT_EQ(g_Mouse->m_holdAcknowledged, 1);
        g_Mouse->m_leftHeld = g_Mouse->m_leftDown = 0;
        if (c.lifted) {
            g_Mouse->ClearObjectInMouse();
            continue;
        }
        // The release's click on the object it held: nothing walks.
        m_player.m_objectUnderCursor = object.index;
        EXPECT_TRUE(m_player.LeftClick());
        EXPECT_FALSE(leader.HasPath()) << "the release walks";
        EXPECT_TRUE(Walks().empty());
    }
}

// A hold on an agent ends the input step even when a transformed or busy
// leader cannot act on it.
TEST_F(PlayerControllerTest, AHoldOnAnAgentEndsTheInputStepWhateverTheLeaderMayDo)
{
    CNpc& other = AddOther(kColumn + 5, kRow + 5);
    m_party.Member(0)->flags |= 0x8;
    g_Mouse->m_leftHeld = 1;
    m_player.m_agentUnderCursor = other.Index;
    EXPECT_TRUE(m_player.DragOrHold());
    EXPECT_EQ(m_player.m_forcedAgent, other.Index);
    EXPECT_EQ(s_orders.addressed, -1);
    g_Mouse->m_leftHeld = 0;
    m_party.Member(0)->flags &= ~0x8;
}

TEST_F(PlayerControllerTest, AHoldFarFromTheCentreRuns)
{
    CPartyMember& leader = AddLeader(true);
    leader.StaminaCounter = 100;
    // Running already: a hold near the centre stops it.
    leader.StateFlags |= SF_Running;
    Press(400, 300);
    MoveMouse(420, 300);
    InputFrame();
    EXPECT_EQ(leader.StateFlags & SF_Running, 0u);
    EXPECT_EQ(g_Mouse->m_cursorOverride, kCursorWalk);
    // 3/8 of 600 is 225 pixels.
    MoveMouse(400, 300 + 226);
    InputFrame();
    EXPECT_NE(leader.StateFlags & SF_Running, 0u);
    EXPECT_EQ(g_Mouse->m_cursorOverride, kCursorRun);
    FakeTimer::Now() += 2000;
    Release(400, 526);
    InputFrame();
    EXPECT_EQ(g_Mouse->m_cursorOverride, 0);
}

TEST_F(PlayerControllerTest, AGroundClickWithCtrlDoesNothing)
{
    HoldKey(VK_CONTROL, true);
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow + 2);
    Click(x, y);
    HoldKey(VK_CONTROL, false);
    EXPECT_TRUE(Walks().empty());
    EXPECT_FALSE(Hero().HasPath());
}

// The pause holds until the pause key or its button ends it: a click on the
// ground, or a click let go after a short hold, neither ends it nor gives
// the hero a walk to set off on once the game runs again.
TEST_F(PlayerControllerTest, AGroundClickWhilePausedKeepsThePauseAndDoesNotWalk)
{
    CGameClock clock;
    CGameClock* const previous = g_GameClock;
    g_GameClock = &clock;
    clock.Pause();
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow + 2);
    Click(x, y);
    EXPECT_TRUE(clock.IsPaused()) << "the click ended the pause";
    EXPECT_TRUE(Walks().empty());
    EXPECT_FALSE(Hero().HasPath());
    MoveMouse(x, y);
    InputFrame();
    EXPECT_TRUE(clock.IsPaused());
    // Running again, the same click walks.
    clock.Resume();
    Click(x, y);
    EXPECT_EQ(Walks().size(), 1u);
    g_GameClock = previous;
}

TEST_F(PlayerControllerTest, WithAltNoAgentIsUnderTheCursor)
{
    CNpc& other = AddOther(kColumn + 5, kRow + 5);
    CNpc& dying = AddOther(kColumn + 6, kRow + 5);
    dying.StateFlags |= SF_Dying;
    CNpc& hidden = AddOther(kColumn + 7, kRow + 5);
    hidden.ExtraFlags |= XF_Invisible;
    m_player.m_pickHits = {{other.Index, 2, 3}};
    m_player.FindTargetUnderCursor();
    EXPECT_EQ(m_player.m_agentUnderCursor, other.Index);
    HoldKey(VK_MENU, true);
    m_player.FindTargetUnderCursor();
    EXPECT_EQ(m_player.m_agentUnderCursor, -1);
    // A forced agent is no target with ALT either.
    m_player.m_forcedAgent = other.Index;
    m_player.FindTargetUnderCursor();
    EXPECT_EQ(m_player.m_agentUnderCursor, -1);
    HoldKey(VK_MENU, false);
    m_player.m_forcedAgent = -1;

    struct Case {
        std::vector<TPlayerPickHit> hits;
        int32_t armedSpell;
        int32_t expected;
    } cases[] = {
        {{{hidden.Index, 2, 5}}, -1, -1},                      // invisible
        {{{m_hero, 2, 5}}, -1, -1},                            // the leader
        {{{dying.Index, 2, 5}}, -1, -1},                       // dying without raise
        {{{dying.Index, 2, 5}}, 32, dying.Index},              // dying with raise
        {{{other.Index, 2, 2}, {dying.Index, 2, 1}}, 44, dying.Index},
        {{{dying.Index, 2, 2}, {other.Index, 2, 1}}, -1, other.Index},
    };
    for (const Case& c : cases) {
        ArmSpell(Hero(), c.armedSpell);
        m_player.m_pickHits = c.hits;
        m_player.FindTargetUnderCursor();
        EXPECT_EQ(m_player.m_agentUnderCursor, c.expected) << c.hits.size() << " hits, spell " << c.armedSpell;
    }
}

// A render library whose shroud grid the test sets.
class HoverShroudRenderer final : public NullRenderer {
public:
    HoverShroudRenderer() : m_previous(g_VorskedRenderer) { g_VorskedRenderer = this; }
    ~HoverShroudRenderer() { g_VorskedRenderer = m_previous; }
    HoverShroudRenderer(const HoverShroudRenderer&) = delete;
    HoverShroudRenderer& operator=(const HoverShroudRenderer&) = delete;

    uint8_t* ShroudGrid() override { return grid.data(); }

    std::vector<uint8_t> grid = std::vector<uint8_t>(size_t(kShroudGridSize), 0);

private:
    VorskedRenderer* m_previous;
};

// The pointer names only what the player has seen: an agent standing under
// the dark of the shroud (its cell at the full level, held or not) is no
// target, one under the lifting shroud is.
TEST_F(PlayerControllerTest, AnAgentUnderTheDarkShroudIsNoTarget)
{
    HoverShroudRenderer renderer;
    CNpc& other = AddOther(kColumn + 5, kRow + 5);
    const size_t cell = size_t(other.TrueX() / 64 + other.TrueY() / 64 * kShroudColumns);
    const struct {
        uint8_t level;
        bool target;
    } cases[] = {{0x00, true}, {0x0E, true}, {0x2E, true}, {0x0F, false}, {0x1F, false}, {0x2F, false}};
    for (const auto& c : cases) {
        renderer.grid[cell] = c.level;
        m_player.m_pickHits = {{other.Index, 2, 3}};
        m_player.FindTargetUnderCursor();
        EXPECT_EQ(m_player.m_agentUnderCursor, c.target ? other.Index : -1) << int(c.level);
    }
}

// The sorter's pick read by the next input step: a node's own pixel under
// the cursor lies in front of a node that only has its rectangle there (an
// agent's grows by 16), whichever was added last. Agents are added after the
// world's objects, so an object that lands beside an agent stays reachable.
TEST_F(PlayerControllerTest, TheNodeWhosePixelIsUnderTheCursorIsTheTarget)
{
    CNpc& other = AddOther(kColumn + 5, kRow + 5);
    CObjectInstance& object = AddObject(Hero().X + 10, Hero().Y, 13);
    // 16 × 16 pictures whose right half is opaque.
    std::vector<uint16_t> pixels(16 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            pixels[size_t(y * 16 + x)] = 0xFFFF;
    TSprite* sprite = CreateSprite16(pixels.data(), 16, 16);
    TImageRecord image{};
    image.width = image.height = 16;
    image.data = sprite;
    image.flags = 1;
    image.box[2] = image.box[3] = 16;
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;

    struct Case {
        const char* name;
        int32_t objectX, agentX, cursorX;
        bool fightMode;
        int32_t object, agent; // expected under the cursor; 0 none, 1 the one
    } cases[] = {
        {"object pixel, agent's grown rectangle", 100, 124, 112, false, 1, 0},
        {"agent pixel, object rectangle", 128, 124, 133, false, 0, 1},
        {"both pixels: the object out of a fight", 124, 124, 133, false, 1, 0},
        {"both pixels: the agent in a fight", 124, 124, 133, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fightMode)
            Hero().StateFlags |= SF_FightMode;
        else
            Hero().StateFlags &= ~uint32_t(SF_FightMode);
        CSortSprite objectNode, agentNode;
        const auto place = [&](CSortSprite& node, int32_t x, int32_t id, int32_t kind) {
            node.m_image = &image;
            node.m_x = x;
            node.m_y = 100;
            node.m_pickId = int16_t(id);
            node.m_pickKind = int16_t(kind);
            node.m_sortFlags = kSortOwnBox;
            sorter.Add(&node);
        };
        place(objectNode, c.objectX, object.index, kPickObject);
        place(agentNode, c.agentX, other.Index, kPickAgent);
        sorter.m_pickRect[0] = c.cursorX;
        sorter.m_pickRect[1] = c.cursorX + 1;
        sorter.m_pickRect[2] = 105;
        sorter.m_pickRect[3] = 106;
        PlayerSortSpritesStep();
        m_player.FindTargetUnderCursor();
        EXPECT_EQ(m_player.m_objectUnderCursor, c.object ? object.index : -1);
        EXPECT_EQ(m_player.m_agentUnderCursor, c.agent ? other.Index : -1);
        // While the hero talks or a monologue plays nothing is under the
        // cursor, not even a forced agent.
        for (const bool monologue : {false, true}) {
            TPlayerControllerSeams seams = PlayerControllerSeams();
            const TPlayerControllerSeams before = seams;
            seams.monologuePlaying = [] { return true; };
            if (monologue)
                SetPlayerControllerSeams(seams);
            else
                g_DialogWrapper.m_currentDialog = 3;
            m_player.m_forcedAgent = other.Index;
            m_player.FindTargetUnderCursor();
            EXPECT_EQ(m_player.m_objectUnderCursor, -1);
            EXPECT_EQ(m_player.m_agentUnderCursor, -1);
            EXPECT_EQ(m_player.m_forcedAgent, -1);
            g_DialogWrapper.m_currentDialog = -1;
            SetPlayerControllerSeams(before);
        }
    }
    g_SpriteSorter = nullptr;
    FreeSprite(&sprite);
}

TEST_F(PlayerControllerTest, ALeftClickActsOnTheFirstOfSpellTargetAgentObjectTrapCtrlAndGround)
{
    CNpc& other = AddOther(kColumn + 5, kRow + 5);
    // A listed agent: a click talks to it.
    m_manager.ListAgentCount = m_manager.Count();
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow + 2);
    const int32_t worldX = x + m_player.ViewX(), worldY = y + m_player.ViewY();
    // An object in reach of the hero that can be used.
    CObjectInstance& object = AddObject(Hero().X + 10, Hero().Y, 13);
    g_MessageManager = new CMessageManager(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The waiting spell goes to the spell engine through the hero's magic.
    CRecordingSpellEngine spells;
    spells.Install();
    ArmSpell(Hero(), -1);
    // A trap whose region lies under the click.
    CRegionSet regions(kRegionTraps);
    CRegionSet* const oldRegions = std::exchange(g_RegionSets[kRegionTraps], &regions);
    regions.BeginRegion();
    for (auto [dx, dy] : {std::pair{-20, -20}, {20, -20}, {20, 20}, {-20, 20}})
        regions.AddPoint(worldX + dx, worldY + dy);
    regions.SetName(regions.FinishRegion(), "pit");
    CTrapManager traps;
    CTrapManager* const oldTraps = std::exchange(g_TrapManager, &traps);
    for (const char* line : {"trap 0", "1 frames", "frame 0", "region trigger pit"})
        traps.ParseTrap(line);
    ASSERT_NE(traps.Trap(0), nullptr);
    CTrap& trap = *traps.Trap(0);
    enum Effect { kCast, kTalk, kUse, kTrap, kNothing, kWalk };
    struct Case {
        bool spellWaits, agent, object, trap, ctrl;
        Effect effect;
    } cases[] = {
        {true, true, true, true, true, kCast},      {false, true, true, true, true, kTalk},
        {false, false, true, true, true, kUse},     {false, false, false, true, true, kTrap},
        {false, false, false, false, true, kNothing}, {false, false, false, false, false, kWalk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect);
        s_orders = Orders{};
        spells.ClearRequests();
        Hero().m_magic->state = 0;
        // A trap revealed by the mouse is disarmed by a click; an unrevealed
        // one is not there for it.
        trap.reveal = c.trap ? 20 : 0;
        trap.flags &= ~uint32_t(kTrapDisarmed);
        m_player.m_pendingRequest = 0;
        g_MessageManager->ClearQueue();
        if (c.spellWaits) {
            m_player.m_targetSpell = 2;
            m_player.m_targetCaster = m_hero;
            g_Mouse->m_carrying = kCarryTargeting;
        }
        m_player.m_pickHits.clear();
        if (c.agent)
            m_player.m_pickHits.push_back({other.Index, 2, 2});
        if (c.object)
            m_player.m_pickHits.push_back({object.index, 1, 1});
        HoldKey(VK_CONTROL, c.ctrl);
        Click(x, y);
        HoldKey(VK_CONTROL, false);
        ASSERT_EQ(spells.CastRequests().size(), c.effect == kCast ? 1u : 0u);
        EXPECT_EQ(s_orders.addressed, c.effect == kTalk ? other.Index : -1);
        // A use is a request of the message layer; nothing waits for it.
        EXPECT_EQ(g_MessageManager->Count() == 1 && g_MessageManager->Entry(0).code == MSG_USE_OBJECT,
                  c.effect == kUse);
        EXPECT_EQ(m_player.m_pendingRequest, 0);
        EXPECT_EQ(Walks().size(), c.effect == kWalk ? 1u : 0u);
        EXPECT_EQ(trap.IsDisarmed(), c.effect == kTrap);
        if (c.effect == kCast) {
            // Cast by the hero at the clicked point of the ground.
            CSpellRequest request = spells.CastRequests()[0];
            int32_t point[3] = {worldX, worldY, 0};
            MapToWorld(point[0], point[1], point[2]);
            EXPECT_EQ(request.Type(), 2);
            EXPECT_EQ(request.SourceId(), m_hero);
            EXPECT_EQ(std::vector<int32_t>({request.P(5), request.P(6), request.P(7)}),
                      std::vector<int32_t>(point, point + 3));
            EXPECT_EQ(m_player.m_targetSpell, -1);
            EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
        }
    }
    g_TrapManager = oldTraps;
    g_RegionSets[kRegionTraps] = oldRegions;
}

TEST_F(PlayerControllerTest, EdgeScrollingWithCapsLockMovesOneEightThenThirtyTwo)
{
    HoldKey(VK_CAPITAL, true);
    HoldKey(VK_CAPITAL, false);
    m_player.SelectLeader(m_hero);
    MoveMouse(g_ScreenWidth - 1, 300);
    const int32_t start = m_player.ViewX();
    std::vector<int32_t> steps;
    for (int frame = 0; frame < 4; ++frame) {
        const int32_t before = m_player.ViewX();
        InputFrame();
        steps.push_back(m_player.ViewX() - before);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 8, 32, 32}));
    EXPECT_EQ(m_player.ViewX(), start + 73);
    // Scrolling pauses the following; without caps lock the input step
    // follows the hero again.
    EXPECT_EQ(m_player.m_followState, 0);
    HoldKey(VK_CAPITAL, true);
    HoldKey(VK_CAPITAL, false);
    MoveMouse(400, 300);
    InputFrame();
    EXPECT_EQ(m_player.m_followState, 1);
    m_player.CenterView();
    EXPECT_EQ(m_player.ViewX(), Hero().TrueX() - g_ScreenWidth / 2);
}

// Whatever turned the view away from the hero, the player's own walk order
// on the ground brings it back, so a click never walks the hero out of the
// window; only a running camera movement keeps the view.
TEST_F(PlayerControllerTest, AGroundClickOrHoldBringsTheViewBackToTheHero)
{
    CNpc& other = AddOther(kColumn + 40, kRow + 20);
    CCameraList cameras("no_cameras.dat");
    CCameraList* const oldCameras = std::exchange(g_CameraList, &cameras);
    enum class Away { StoryStopped, OtherAgent, LoadWhileTargeting, CameraRuns };
    struct Case {
        const char* name;
        Away away;
        bool hold;
        bool follows;
    } cases[] = {
        {"the story stopped following, a click", Away::StoryStopped, false, true},
        {"the story stopped following, a hold", Away::StoryStopped, true, true},
        {"the view followed another agent, a click", Away::OtherAgent, false, true},
        {"a load while a spell waited for its ground, a click", Away::LoadWhileTargeting, false, true},
        {"a load while a spell waited for its ground, a hold", Away::LoadWhileTargeting, true, true},
        {"a camera movement runs, a click", Away::CameraRuns, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetWalks();
        Hero().ClearPath();
        m_player.SelectLeader(m_hero);
        m_player.CenterView();
        switch (c.away) {
        case Away::StoryStopped:
            m_player.StopFollowingLeader();
            break;
        case Away::OtherAgent:
            m_player.SelectLeader(other.Index);
            break;
        case Away::LoadWhileTargeting: {
            m_player.m_targetCaster = m_hero;
            m_player.m_targetSpell = 2;
            g_Mouse->m_carrying = kCarryTargeting;
            TSaveStream out;
            FILE* file = std::fopen("player.sav", "wb");
            ASSERT_NE(file, nullptr);
            out.SetFile(file);
            m_player.Save(out);
            std::fclose(file);
            TSaveStream in;
            file = std::fopen("player.sav", "rb");
            ASSERT_NE(file, nullptr);
            in.SetFile(file);
            EXPECT_TRUE(m_player.Load(in));
            std::fclose(file);
            break;
        }
        case Away::CameraRuns:
            m_player.StopFollowingLeader();
            cameras.AddMovementAt(0, 0, -1, 0);
            ASSERT_TRUE(cameras.IsRunning());
            break;
        }
        // A few cells from wherever the earlier cases left the hero.
        const int32_t column = (Hero().TrueX() + Hero().TrueY()) / 32, row = Hero().TrueY() / 32;
        const auto [x, y] = ScreenPointOfCell(column + 4, row + 2);
        Press(x, y);
        InputFrame();
        if (c.hold) {
            MoveMouse(x + 3, y);
            InputFrame();
            InputFrame();
        }
        FakeTimer::Now() += 100;
        Release(x + (c.hold ? 3 : 0), y);
        InputFrame();
        InputFrame();
        EXPECT_TRUE(Hero().HasPath()) << "the hero does not walk";
        const bool follows = m_player.m_followState == 1 && m_player.m_followedAgent == m_hero;
        EXPECT_EQ(follows, c.follows);
        if (c.follows) {
            for (int32_t frame = 0; frame < 5 && Frame(Hero()); ++frame)
                m_player.CenterView();
            m_player.CenterView();
            EXPECT_EQ(m_player.ViewX(), Hero().TrueX() - g_ScreenWidth / 2);
            EXPECT_EQ(m_player.ViewY(), Hero().TrueY() - Hero().Height - g_ScreenHeight / 2);
            EXPECT_NE(g_Mouse->m_carrying, kCarryTargeting);
        }
        g_Mouse->m_carrying = kCarryNothing;
    }
    g_CameraList = oldCameras;
}

TEST_F(PlayerControllerTest, SetViewClampsThePixelViewToTheWorld)
{
    m_player.SetView(-5, -5);
    EXPECT_EQ(m_player.ViewX(), 0);
    EXPECT_EQ(m_player.ViewY(), 0);
    m_player.SetView(1 << 20, 1 << 20);
    EXPECT_EQ(m_player.ViewX(), kWorldWidth - g_ScreenWidth);
    EXPECT_EQ(m_player.ViewY(), kWorldHeight - g_ScreenHeight);
    // The cursor in the screen's very middle still has a direction.
    g_Mouse->m_x = g_ScreenWidth / 2;
    g_Mouse->m_y = g_ScreenHeight / 2;
    const int32_t direction = g_Mouse->Direction();
    EXPECT_GE(direction, 0);
    EXPECT_LT(direction, 8);
}

TEST_F(PlayerControllerTest, CenterViewWithoutAFollowedAgentShakesOnlyAroundAFixedPoint)
{
    m_player.SetView(1000, 1000);
    m_player.m_fixedViewX = 2000;
    m_player.m_fixedViewY = 2000;
    m_player.CenterView();
    EXPECT_EQ(m_player.ViewX(), 1000);
    m_player.m_shake = 4;
    m_player.CenterView();
    EXPECT_GE(m_player.ViewX(), 2000 - 4);
    EXPECT_LT(m_player.ViewX(), 2000 + 4);
    // Following an agent clears the fixed point.
    m_player.SelectLeader(m_hero);
    EXPECT_EQ(m_player.m_fixedViewX, -1);
}

TEST_F(PlayerControllerTest, AShakingViewJittersWithoutTouchingTheGamesRandomNumbers)
{
    struct TShakeCase {
        int32_t amplitude;
        bool blast;
        int32_t low, high;
    };
    // An amplitude wins over a blast's shake.
    const TShakeCase cases[] = {{0, true, -8, -1}, {3, false, -3, 1}, {3, true, -3, 1}};
    m_player.SelectLeader(m_hero);
    const int32_t targetX = Hero().TrueX() - g_ScreenWidth / 2;
    const int32_t targetY = Hero().TrueY() - Hero().Height - g_ScreenHeight / 2;
    InitRandomTable();
    const int32_t tableNext = NextTableRandom();
    const int randNext = Rand();
    for (const TShakeCase& c : cases) {
        InitRandomTable();
        m_player.m_shake = c.amplitude;
        m_player.m_explosionShake = c.blast;
        std::vector<int32_t> offsets;
        for (int frame = 0; frame < 40; ++frame) {
            m_player.CenterView();
            offsets.push_back(m_player.ViewX() - targetX);
            offsets.push_back(m_player.ViewY() - targetY);
        }
        EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), c.low) << c.amplitude;
        EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), c.high) << c.amplitude;
        EXPECT_EQ(NextTableRandom(), tableNext) << "the table was not drawn from";
        EXPECT_EQ(Rand(), randNext) << "the game's generator was not drawn from";
    }
    m_player.m_shake = 0;
    m_player.m_explosionShake = false;
    m_player.CenterView();
    EXPECT_EQ(m_player.ViewX(), targetX);
    EXPECT_EQ(m_player.ViewY(), targetY);
}

TEST_F(PlayerControllerTest, InputLockStopsWorldInputAndTheRecordKeepsFourValues)
{
    // A lock also stops every fight against the hero, and only those.
    ASSERT_EQ(m_hero, 0);
    CNpc& foe = AddOther(kColumn + 5, kRow + 5);
    CNpc& brawler = AddOther(kColumn + 6, kRow + 5);
    foe.m_fight = std::make_unique<CAgentFight>();
    foe.m_fight->target = m_hero;
    brawler.m_fight = std::make_unique<CAgentFight>();
    brawler.m_fight->target = foe.Index;
    m_player.SetInputLocked(kPlayerInputLocked);
    EXPECT_EQ(foe.m_fight, nullptr);
    EXPECT_NE(brawler.m_fight, nullptr);
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow + 2);
    Click(x, y);
    EXPECT_TRUE(Walks().empty());

    m_player.m_shake = 3;
    m_player.m_leaderDead = 1;
    m_player.m_difficulty = 2;
    m_player.m_walkHoldState = 2;
    m_player.m_followedAgent = m_hero;
    TSaveStream out;
    FILE* file = std::fopen("player.sav", "wb");
    ASSERT_NE(file, nullptr);
    out.SetFile(file);
    m_player.Save(out);
    std::fclose(file);
    CPlayer loaded;
    loaded.m_followedAgent = 5;
    TSaveStream in;
    file = std::fopen("player.sav", "rb");
    ASSERT_NE(file, nullptr);
    in.SetFile(file);
    EXPECT_TRUE(loaded.Load(in));
    std::fclose(file);
    EXPECT_EQ(loaded.m_inputLock, kPlayerInputLocked);
    EXPECT_EQ(loaded.m_shake, 3);
    EXPECT_EQ(loaded.m_leaderDead, 1);
    EXPECT_EQ(loaded.m_difficulty, 2);
    EXPECT_EQ(loaded.m_followedAgent, -1);
    EXPECT_EQ(loaded.m_walkHoldState, 0);
    EXPECT_EQ(std::filesystem::file_size("player.sav"), 16u);
}

TEST_F(PlayerControllerTest, OwnPlatesCloseOnAWalkAndTradeRequestsNeedAnOpenPlate)
{
    g_PlateManager = new CPlateManager;
    auto* open = new NamedPlate("ChestPlate");
    g_PlateManager->AddPlate(3, open, 10, 10, 0);
    EXPECT_EQ(m_player.AddOwnPlate("ChestPlate"), 1);
    // A plate the player already closed only loses its name.
    EXPECT_EQ(m_player.AddOwnPlate("GonePlate"), 2);
    EXPECT_EQ(m_player.CloseTradePlate(), nullptr);
    EXPECT_EQ(m_player.QueryTradePlate(), 0);
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow + 2);
    Click(x, y);
    EXPECT_EQ(Walks().size(), 1u);
    EXPECT_TRUE(open->IsClosing());
    EXPECT_EQ(m_player.OwnPlateCount(), 0);

    auto* trade = new NamedPlate("TradePlate");
    g_PlateManager->AddPlate(5, trade, 10, 10, 0);
    EXPECT_EQ(m_player.CloseTradePlate(), trade);
    EXPECT_TRUE(trade->IsClosing());
}

// The GUI's tooltip is drawn where the pointer is: the world input step
// hands every move to the GUI as well as to the plates.
TEST_F(PlayerControllerTest, TheTooltipFollowsThePointerOverTheGame)
{
    g_PlateManager = new CPlateManager;
    CBMGui gui(0);
    g_BMGui = &gui;
    for (const auto& [x, y] : {std::pair{250, 520}, std::pair{610, 40}}) {
        MoveMouse(x, y);
        InputFrame();
        EXPECT_EQ(gui.Tooltip().X(), x);
        EXPECT_EQ(gui.Tooltip().Y(), y);
    }
    // The GUI has no controls of its own in the game: the move is not taken
    // from the world.
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow + 2);
    Click(x, y);
    EXPECT_EQ(Walks().size(), 1u);
    g_BMGui = nullptr;
}

// A plate that covers the whole screen.
class CoveringPlate : public InertPlate {
public:
    int HitTest(int, int) override { return 1; }
};

// An object's glow goes as soon as the cursor rests on a plate.
TEST_F(PlayerControllerTest, APlateUnderTheCursorRemovesTheObjectGlow)
{
    g_PlateManager = new CPlateManager;
    g_PlateManager->AddPlate(3, new CoveringPlate, 0, 0, 0);
    m_player.m_highlightedObject = 7;
    m_player.m_objectToHighlight = 7;
    MoveMouse(200, 200);
    InputFrame();
    EXPECT_EQ(m_player.m_highlightedObject, -1);
    EXPECT_EQ(m_player.m_objectToHighlight, -1);
}

// A left click on an agent: nothing when line of sight is on and the leader
// cannot see it; a listed agent is addressed; another agent of a speaking
// class tells the story (game event 14) unless the leader summoned it or it
// is of the leader's alignment; a mute one is attacked in fight mode.
TEST_F(PlayerControllerTest, ALeftClickOnAnAgentTalksTellsTheStoryOrAttacks)
{
    CConfig config;
    CConfig* const oldConfig = std::exchange(g_Config, &config);
    const int32_t speaking =
        m_manager.AddClass(ReadClass("set animation name man\nhas action still\nset dialog intelligence 3\nend class\n",
                                     "Goblin", 0));
    const int32_t mute = m_manager.AddClass(ReadClass("set animation name man\nhas action still\nend class\n", "Rat", 1));
    CNpc& other = AddOther(kColumn + 5, kRow + 5);
    enum Effect { kNone, kAddressed, kStory, kAttack };
    struct Case {
        const char* name;
        bool listed, unseen;
        int32_t classIndex;
        bool summonedByLeader, sameAlignment, fightMode;
        Effect effect;
    } cases[] = {
        {"listed", true, false, mute, false, false, false, kAddressed},
        {"listed, out of sight", true, true, mute, false, false, false, kNone},
        {"speaking creature", false, false, speaking, false, false, false, kStory},
        {"speaking, summoned by the leader", false, false, speaking, true, false, false, kNone},
        {"speaking, of the leader's alignment", false, false, speaking, false, true, false, kNone},
        {"mute creature", false, false, mute, false, false, false, kNone},
        // Last: the attack declares the two hostile.
        {"mute creature in fight mode", false, false, mute, false, false, true, kAttack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_orders.addressed = -1;
        Hero().m_fight.reset();
        g_ZandreEvents.Clear();
        m_manager.ListAgentCount = c.listed ? m_manager.Count() : other.Index;
        other.SetClass(m_manager.GetClass(c.classIndex));
        other.ClassValues.SummonedBy = c.summonedByLeader ? m_hero : -1;
        other.m_alignment = c.sameAlignment ? 4 : 5;
        Hero().m_alignment = 4;
        Hero().StateFlags = c.fightMode ? (Hero().StateFlags | SF_FightMode) : (Hero().StateFlags & ~uint32_t(SF_FightMode));
        Hero().m_sight.reset();
        if (c.unseen) {
            Hero().m_sight = std::make_unique<CAgentSight>();
            Hero().m_sight->agent = &Hero();
        }
        m_player.m_agentUnderCursor = other.Index;
        EXPECT_TRUE(m_player.LeftClickAgent());
        EXPECT_EQ(s_orders.addressed, c.effect == kAddressed ? other.Index : -1);
        // The story hears of the addressed creature; an attack tells it only
        // of the hostility.
        const std::vector<TStoryEvent> story = {{EStoryEvent::kGameEvent14, other.Index, c.classIndex}};
        std::vector<TStoryEvent> told;
        for (const TStoryEvent& event : g_ZandreEvents.Events())
            if (event.kind == EStoryEvent::kGameEvent14)
                told.push_back(event);
        EXPECT_EQ(told, c.effect == kStory ? story : std::vector<TStoryEvent>{});
        if (c.effect != kAttack) {
            EXPECT_EQ(g_ZandreEvents.Events().size(), told.size());
        }
        EXPECT_EQ(Hero().m_fight ? Hero().m_fight->target : -1, c.effect == kAttack ? int32_t(other.Index) : -1);
    }
    Hero().m_fight.reset();
    Hero().m_sight.reset();
    g_ZandreEvents.Clear();
    g_Config = oldConfig;
}

// The pulse's eggs and agents are centred on the followed agent, wherever
// the view stands; without one on the screen's middle.
TEST_F(PlayerControllerTest, ThePulseCentresOnTheFollowedAgent)
{
    CNpc& followed = AddOther(kColumn + 40, kRow + 20);
    m_player.SelectLeader(followed.Index);
    int32_t x = 0, y = 0;
    m_player.GameFlowCentre(&x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(followed.TrueX(), followed.TrueY()));
    m_player.m_followedAgent = -1;
    m_player.GameFlowCentre(&x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(m_player.ViewX() + g_ScreenWidth / 2, m_player.ViewY() + g_ScreenHeight / 2));
}

// While the leader's portal (spell type 11) opens, the input waits.
TEST_F(PlayerControllerTest, TheLeadersOpeningPortalHoldsTheInput)
{
    CMagicSemantic magic;
    CMagicSemantic* const oldMagic = std::exchange(g_MagicSemantic, &magic);
    CSpellInstance& portal = magic.Instance(0);
    portal.active = 1;
    portal.request.words[1] = 11;
    portal.source.kind = kTargetKindNpc;
    portal.source.id = m_hero;
    const auto [x, y] = ScreenPointOfCell(kColumn + 4, kRow + 2);
    Click(x, y);
    EXPECT_TRUE(Walks().empty());
    portal.active = 0;
    Click(x, y);
    EXPECT_EQ(Walks().size(), 1u);
    g_MagicSemantic = oldMagic;
}

// A hold does not walk a leader that is casting; during a conversation the
// leader stands.
TEST_F(PlayerControllerTest, AHoldDoesNotWalkACastingLeaderAndStandsDuringAConversation)
{
    CPartyMember& leader = AddLeader(true);
    const auto hold = [this, &leader] {
        leader.ClearPath();
        leader.StateFlags &= ~uint32_t(SF_Walking);
        const auto [x, y] = ScreenPointOfCell(kColumn + 5, kRow + 5);
        Press(x, y);
        InputFrame();
        MoveMouse(x + 3, y);
        InputFrame();
        const bool walked = leader.HasPath();
        FakeTimer::Now() += 2000;
        Release(x + 3, y);
        InputFrame();
        InputFrame();
        return walked;
    };
    EXPECT_TRUE(hold());
    leader.m_magic = std::make_unique<CAgentMagic>();
    leader.m_magic->agent = &leader;
    leader.m_magic->state = 1;
    EXPECT_FALSE(hold()) << "casting";
    leader.m_magic.reset();
    g_DialogWrapper.m_currentDialog = 3;
    const bool walked = hold();
    g_DialogWrapper.m_currentDialog = -1;
    EXPECT_FALSE(walked) << "talking";
    EXPECT_EQ(m_player.OwnPlateCount(), 0);
}

// The conversation plate closes only when it allows closing.
TEST_F(PlayerControllerTest, TheDialogPlateClosesOnlyWhenItAllowsIt)
{
    g_PlateManager = new CPlateManager;
    auto* dialog = new NamedPlate("DualDialogPlate");
    g_PlateManager->AddPlate(4, dialog, 0, 0, 0);
    m_player.CloseDialogPlate();
    EXPECT_FALSE(dialog->IsClosing()) << "nothing says it may close";
    TPlayerControllerSeams seams = PlayerControllerSeams();
    seams.dialogPlateClosable = [](CPlate& plate) { return std::string(plate.Name()) == "DualDialogPlate"; };
    SetPlayerControllerSeams(seams);
    m_player.CloseDialogPlate();
    EXPECT_TRUE(dialog->IsClosing());
}

TEST_F(PlayerControllerTest, AmountWordsAndTheAgentInformationLine)
{
    struct Case {
        int32_t value, text;
    } cases[] = {{-51, 441}, {-50, 442}, {-26, 442}, {-25, 443}, {0, 445}, {89, 448}, {90, 449}, {500, 449}};
    for (const Case& c : cases) {
        EXPECT_EQ(CPlayer::AmountText(c.value), c.text) << c.value;
        char buffer[64];
        m_player.DescribeAmount(c.value, buffer, int32_t(sizeof(buffer)));
        const char* word = g_Translator.GetText(10000, c.text);
        EXPECT_EQ(std::string(buffer), std::string(word ? word : "") + " (" + std::to_string(c.value) + ")");
    }

    CNpc& other = AddOther(kColumn + 5, kRow + 5);
    other.m_name = "Wolf";
    other.ClassValues.Attitude = -60;
    m_player.ShowAgentInfo(other.Index);
    EXPECT_EQ(m_player.m_agentInfoText, "");
    other.m_statistics = std::make_unique<CMonsterStatistics>();
    other.m_statistics->MaxHitpoints = 40;
    other.m_statistics->Hp = 10;
    m_manager.ListAgentCount = m_manager.Count();
    m_player.ShowAgentInfo(other.Index);
    EXPECT_EQ(m_player.m_agentInfoPercent, 25);
    EXPECT_EQ(m_player.m_agentInfoText.rfind("Wolf\n\r\x13", 0), 0u);
    other.StateFlags |= SF_EggSpawned;
    m_player.ShowAgentInfo(other.Index);
    EXPECT_EQ(m_player.m_agentInfoText, "Wolf");

    // With monster identification learnt, its description (through the
    // skills' wiring) stands for the name.
    InstallSkillWiring();
    CSkillSet skills;
    AddEverySkill(skills);
    skills.AddSkillPoints(1);
    CSkillSet* const oldSkills = std::exchange(g_SkillSet, &skills);
    m_player.ShowAgentInfo(other.Index);
    EXPECT_EQ(m_player.m_agentInfoText, "Wolf") << "not learnt";
    skills.ImproveSkillById(43);
    auto* identification = dynamic_cast<CMonsterIdentificationSkill*>(skills.FindLearntSkill(43));
    ASSERT_NE(identification, nullptr);
    std::string description;
    ASSERT_TRUE(identification->DescribeAgent(other.Index, &description));
    EXPECT_EQ(description.rfind("Wolf\n", 0), 0u) << description;
    m_player.ShowAgentInfo(other.Index);
    EXPECT_EQ(m_player.m_agentInfoText, description);
    other.StateFlags &= ~uint32_t(SF_EggSpawned);
    m_player.ShowAgentInfo(other.Index);
    EXPECT_EQ(m_player.m_agentInfoText.rfind(description + "\n\r\x13", 0), 0u);
    g_SkillSet = oldSkills;

    m_player.ShowAgentInfo(-1);
    EXPECT_EQ(m_player.m_agentInfoText, "");
}

} // namespace

// The start-up centres the view on the party's current member, and the
// story's hero-level call gives the hero the statistics of the hero level.
TEST_F(PlayerControllerTest, TheStartCentresOnTheLeaderAndTheHeroLevelSetsTheHero)
{
    int32_t x = -1, y = -1;
    EXPECT_TRUE(LeaderViewCorner(&x, &y));
    EXPECT_EQ(x, Hero().TrueX() - g_ScreenWidth / 2);
    EXPECT_EQ(y, Hero().TrueY() - g_ScreenHeight / 2);
    g_PartyManager = nullptr;
    EXPECT_FALSE(LeaderViewCorner(&x, &y));
    g_PartyManager = &m_party;

    ASSERT_EQ(m_hero, 0);
    auto owned = std::make_unique<CCharacterStatistics>();
    CCharacterStatistics& stats = *owned;
    Hero().m_statistics = std::move(owned);
    stats.BaseStamina = 7;
    // A wizard: the recompute gives 4 hit points and 6 mana a point.
    stats.CharacterClass = kCharacterWizard;
    CHookSnapshot hooks;
    static int s_pagesReset = 0;
    s_pagesReset = 0;
    g_LoadInterfaceHooks.resetQuickItemPages = [] { ++s_pagesReset; };
    struct Case {
        int32_t level, experience, base, points;
    } cases[] = {{1, 0, 12, 48}, {3, 8000, 16, 64}, {10, 330000, 30, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        g_HeroLevel = c.level;
        SetHeroLevel();
        EXPECT_EQ(stats.Level, c.level);
        EXPECT_EQ(stats.BaseExperience, c.experience);
        EXPECT_EQ(stats.Experience, c.experience);
        for (int32_t value : {stats.BaseStrength, stats.BaseDexterity, stats.BaseIntelligence, stats.BaseMaxStamina,
                              stats.Strength, stats.Intelligence})
            EXPECT_EQ(value, c.base);
        EXPECT_EQ(stats.Hp, c.points);
        EXPECT_EQ(stats.MaxHitpoints, c.points);
        EXPECT_EQ(stats.Mana, 6 * c.base);
        EXPECT_EQ(stats.BaseStamina, 7) << "base stamina is left as it was";
    }
    EXPECT_EQ(s_pagesReset, 3) << "the quick-item pages show the new values";
    g_HeroLevel = 1;
}
