/*
 * Checks how agents move over the cell map: single steps, straight moves, searched paths, waiting
 * among others, fights, running and what an arrival sets off. A move is ordered through StartStep,
 * WalkStraightTo or MoveTo and then carried out by repeated Walk calls, one frame per call, until
 * the agent stands again. Agents influence each other through the kCellBusy flag, which follows an
 * agent to the cell its step ends in. Tests that point a global manager or region set at a local
 * object reset that global before the object goes.
 */
#include "MovementFixture.h"
#include "TestParty.h"

#include "support/ShownAgents.h"
#include "world/CubeManager.h"
#include "world/RegionSet.h"

using AgentMovementTest = MovementFixture;

// ---- Steps and straight moves

TEST_F(AgentMovementTest, StepFramesAndEndPointFollowSpeedAndDirection)
{
    // dx and dy are pixels. The frame count is the longer of the two distances divided by the
    // speed, rounded down: direction 1 covers 32 by 64 pixels, so at speed 4 it takes 64 / 4 = 16
    // frames.
    struct Case {
        int32_t speed, direction, frames, dx, dy;
    };
    const Case cases[] = {
        {4, 12, 8, 32, 0},    // main direction
        {4, 1, 16, -32, -64}, // in between
        {3, 12, 10, 30, 0},   // 32 / 3 frames end 2 pixels short
        {8, 8, 4, 0, 32},
        {0, 4, 32, -32, 0},   // a speed of 0 walks as 1
        {200, 4, 1, -32, 0},  // above 32 walks as 32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " direction " << c.direction);
        CNpc& npc = AddNpc(kColumn, kRow, c.direction);
        npc.Walkspeed = uint8_t(c.speed);
        const int32_t x = npc.X, y = npc.Y;
        // Starting the step already fixes its frame count and its reserved end point, which is
        // held in pixels. At speed 3 that point is x + 30, the distance really walked, and not x +
        // 32.
        npc.StartStep();
        EXPECT_EQ(npc.Walkcount, c.frames);
        EXPECT_EQ(StepFrames(c.direction, c.speed), c.frames);
        EXPECT_EQ(npc.StepStartX, x);
        // The reserved cell is the one the step ends in.
        EXPECT_EQ(npc.OldCellX, x + c.dx);
        EXPECT_EQ(npc.OldCellY, y + c.dy);
        EXPECT_EQ(WalkOut(npc), c.frames);
        EXPECT_EQ(npc.X - x, c.dx);
        EXPECT_EQ(npc.Y - y, c.dy);
        EXPECT_EQ(npc.Walkcount, 0);
        // Each case starts on the same cell, so the agent must go before the next one is added.
        m_manager.RemoveAgent(npc.Index);
    }
}

TEST_F(AgentMovementTest, StepOntoRaisedSurfaceClimbsOverTheStep)
{
    CNpc& npc = AddNpc(kColumn, kRow, 12);
    CellRecord& raised = m_cells->CellAt(kColumn + 1, kRow);
    // A surface height of 2 makes 16 units of agent height. The rise is spread over the step's 8
    // frames, hence 2 per frame.
    raised.flags |= kCellWalkOn;
    raised.floorHeight = 2;
    raised.surfaceHeight = 2;
    npc.StartStep();
    EXPECT_EQ(npc.DeltaHeight, 16 / 8);
    WalkOut(npc);
    EXPECT_EQ(npc.Height, 16);

    // Off the surface the height drops to the floor at once.
    npc.m_visualizer->facing = npc.m_visualizer->targetFacing = 4;
    // Direction 4 leads back to the flat cell. The height is already 0 when the step starts,
    // before a single Walk call, so nothing is left to spread over the frames.
    npc.StartStep();
    EXPECT_EQ(npc.DeltaHeight, 0);
    EXPECT_EQ(npc.Height, 0);
}

TEST_F(AgentMovementTest, WalkStraightToRunsInEveryDirection)
{
    struct Case {
        int32_t dColumn, dRow, frames;
    };
    // Right, left, down and up: the larger magnitude gives the frames.
    const Case cases[] = {{1, 0, 8}, {-1, 0, 8}, {1, 1, 8}, {-1, -1, 8}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dColumn << "," << c.dRow);
        CNpc& npc = AddNpc(kColumn, kRow);
        // One cell is 32 pixels, or 8 frames at speed 4. Moving one column and one row together is
        // also a single straight step, since x = (column - row) * 32 stays the same and only y
        // changes by 32. A move to the agent's own cell is refused with 0 and starts nothing.
        EXPECT_EQ(npc.WalkStraightTo(kColumn + c.dColumn, kRow + c.dRow), c.frames ? 1 : 0);
        EXPECT_EQ(npc.Walkcount, c.frames);
        WalkOut(npc);
        if (c.frames) {
            EXPECT_EQ(npc.CellX(), kColumn + c.dColumn);
            EXPECT_EQ(npc.CellY(), kRow + c.dRow);
            EXPECT_EQ(npc.CurrentAction, kMoveStill);
        }
        m_manager.RemoveAgent(npc.Index);
    }
}

TEST_F(AgentMovementTest, CompleteDirectMoveEndsOnTheEndCell)
{
    CNpc& npc = AddNpc(kColumn, kRow);
    ASSERT_EQ(npc.WalkStraightTo(kColumn + 2, kRow), 1);
    // One frame covers only a small part of the 64 pixels, so the end position checked below can
    // come only from CompleteDirectMove, which puts the agent on the end cell and leaves no frames
    // to walk.
    npc.Walk();
    npc.CompleteDirectMove();
    EXPECT_EQ(npc.Walkcount, 0);
    EXPECT_EQ(npc.X, CellCornerX(kColumn + 2, kRow));
    EXPECT_EQ(npc.Y, CellCentreY(kRow));
    EXPECT_EQ(npc.CurrentAction, kMoveStill);
    EXPECT_TRUE(Flags(kColumn + 2, kRow) & kCellBusy);
}

// ---- Placing

TEST_F(AgentMovementTest, BaseAgentStandsOnCornerAndNpcOnCentre)
{
    CAgent agent;
    EXPECT_EQ(agent.CellDestinationX, 31);
    EXPECT_EQ(agent.CellDestinationY, 15);
    EXPECT_EQ(agent.SetPosition(kColumn, kRow, 3), 1);
    EXPECT_EQ(agent.X, (kColumn - kRow) * 32);
    EXPECT_EQ(agent.Y, kRow * 32);
    EXPECT_EQ(agent.CurrentMap, 3);
    // Placing the agent again on the same cell and map returns 0, which tells the caller that
    // nothing changed.
    EXPECT_EQ(agent.SetPosition(kColumn, kRow, 3), 0);
    EXPECT_TRUE(Flags(kColumn, kRow) & kCellBusy);

    // A base agent's move is a placement.
    EXPECT_EQ(agent.MoveTo(kColumn + 3, kRow + 1), 1);
    EXPECT_EQ(agent.CellX(), kColumn + 3);
    EXPECT_FALSE(Flags(kColumn, kRow) & kCellBusy);
    EXPECT_EQ(s_debugLines.back(), "Agent  teleport to 103,41");
    // For a base agent Walk has no distance to cover: a pending count is dropped in one call,
    // which returns 1, and the next call returns 0.
    agent.Walkcount = 3;
    EXPECT_EQ(agent.Walk(), 1);
    EXPECT_EQ(agent.Walkcount, 0);
    EXPECT_EQ(agent.Walk(), 0);

    CNpc& npc = AddNpc(kColumn, kRow + 5);
    // With column 100 and row 45 this gives X = 55 * 32 = 1760 and Y = 45 * 32 + 16 = 1456. The
    // extra 16 is the half cell that separates an NPC's standing point from a base agent's.
    EXPECT_EQ(npc.X, (kColumn - kRow - 5) * 32);
    EXPECT_EQ(npc.Y, (kRow + 5) * 32 + 16);
    // The anchor offset is taken off the centre.
    npc.MidpointValid = 1;
    npc.Mx = 4;
    npc.My = 6;
    // The anchor moves the result to X = 56 * 32 - 4 = 1788 and Y = 1456 - 6 = 1450. The map
    // argument of -1 is not stored: CurrentMap still reads 0 afterwards.
    EXPECT_EQ(npc.SetPosition(kColumn + 1, kRow + 5, -1), 1);
    EXPECT_EQ(npc.X, (kColumn + 1 - kRow - 5) * 32 - 4);
    EXPECT_EQ(npc.Y, (kRow + 5) * 32 + 16 - 6);
    EXPECT_EQ(npc.CurrentMap, 0);
}

// ---- Paths

TEST_F(AgentMovementTest, MoveToFromBlockedStartOrToOwnCellDoesNotSearch)
{
    CNpc& npc = AddNpc(kColumn, kRow);
    s_debugLines.clear();
    // Being there already counts as success, so MoveTo returns 1 although it leaves no path. The
    // debug lines prove that no search ran, as a search prints one.
    EXPECT_EQ(npc.MoveTo(kColumn, kRow), 1);
    EXPECT_FALSE(npc.HasPath());

    Flags(kColumn, kRow) |= kCellBlocked;
    EXPECT_EQ(npc.MoveTo(kColumn + 4, kRow), 0);
    EXPECT_FALSE(npc.HasPath());
    EXPECT_TRUE(s_debugLines.empty());

    // The start is where the running move ends.
    Flags(kColumn, kRow) &= uint16_t(~kCellBlocked);
    // The agent still stands on column 100 here, but its straight move ends on 101, so an order to
    // 101 is already fulfilled.
    ASSERT_EQ(npc.WalkStraightTo(kColumn + 1, kRow), 1);
    EXPECT_EQ(npc.MoveTo(kColumn + 1, kRow), 1);
    EXPECT_FALSE(npc.HasPath());
    EXPECT_TRUE(s_debugLines.empty());

    // No path: the failure is printed and the destination still set.
    Paint(kColumn + 5, kRow - 3, {"#####", "#####", "##.##", "#####", "#####"});
    // The straight move was never walked out, so the search starts from its end, 101,40, as the
    // printed lines show. A caller cannot take a set destination as proof of a path: it is stored
    // even when MoveTo returns 0.
    EXPECT_EQ(npc.MoveTo(kColumn + 9, kRow - 1), 0);
    ASSERT_EQ(s_debugLines.size(), 2u);
    EXPECT_EQ(s_debugLines[0], "Walker Searching path from 101,40 to 109,39");
    EXPECT_EQ(s_debugLines[1], "Failed finding path for Walker (from 101,40 to 109,39)");
    EXPECT_EQ(npc.CellDestinationX, kColumn + 9);
}

TEST_F(AgentMovementTest, OrderedNpcArrivesInTheComputedTicks)
{
    // Four main-direction steps at speed 4: 4 × 8 frames.
    CNpc& npc = AddNpc(kColumn, kRow, 12);
    ASSERT_EQ(npc.MoveTo(kColumn + 4, kRow), 1);
    // The path holds the start cell as node 0 as well, so four steps make five nodes and the walk
    // begins with node 1.
    EXPECT_EQ(npc.PathLength, 5);
    EXPECT_EQ(npc.PathNext, 1);
    EXPECT_TRUE(npc.StateFlags & SF_Walking);
    EXPECT_EQ(npc.Walk(), 1);
    EXPECT_EQ(npc.CurrentAction, kMoveWalk);
    // Only the cell the step ends in carries the mark.
    EXPECT_FALSE(Flags(kColumn, kRow) & kCellBusy);
    EXPECT_TRUE(Flags(kColumn + 1, kRow) & kCellBusy);
    // The single Walk call above has already used one frame, so it is added to those counted by
    // WalkOut.
    EXPECT_EQ(1 + WalkOut(npc), 32);
    EXPECT_EQ(npc.X, CellCornerX(kColumn + 4, kRow));
    EXPECT_EQ(npc.Y, CellCentreY(kRow));
    EXPECT_EQ(npc.CurrentAction, kMoveStill);
    EXPECT_FALSE(npc.HasPath());
    EXPECT_FALSE(npc.StateFlags & SF_Walking);
    for (int32_t c = kColumn; c < kColumn + 4; ++c)
        EXPECT_FALSE(Flags(c, kRow) & kCellBusy) << c;
    EXPECT_TRUE(Flags(kColumn + 4, kRow) & kCellBusy);

    // Without a visual each node is a placement and the counter stays 0.
    CNpc& plain = AddNpc(kColumn, kRow + 4, 12, false);
    ASSERT_EQ(plain.MoveTo(kColumn + 4, kRow + 4), 1);
    EXPECT_FALSE(plain.StateFlags & SF_Walking);
    int32_t ticks = 0;
    // The limit of 10 keeps a walk that never ends from hanging the test. Each successful call
    // places the agent on the next of the four nodes, and the fifth call returns 0.
    while (ticks < 10 && plain.Walk()) {
        ++ticks;
        EXPECT_EQ(plain.Walkcount, 0);
    }
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(plain.CellX(), kColumn + 4);
}

TEST_F(AgentMovementTest, WalkingNpcGivesUpItsPathAfterFourCells)
{
    CNpc& npc = AddNpc(kColumn, kRow, 12);
    ASSERT_EQ(npc.MoveTo(kColumn + 8, kRow), 1);
    // Eight cells would need 64 frames, but the walk stops after 4 * 8 = 32 with the path cleared.
    // The destination is kept, which is what lets the second order below be given from the agent's
    // own fields.
    EXPECT_EQ(WalkOut(npc), 32);
    EXPECT_EQ(npc.CellX(), kColumn + 4);
    EXPECT_FALSE(npc.HasPath());
    EXPECT_EQ(npc.CellDestinationX, kColumn + 8);
    // Its behaviour asks again and it goes on.
    ASSERT_EQ(npc.MoveTo(npc.CellDestinationX, npc.CellDestinationY), 1);
    EXPECT_EQ(WalkOut(npc), 32);
    EXPECT_EQ(npc.CellX(), kColumn + 8);
}

TEST_F(AgentMovementTest, TurningAndActionSequencesHoldTheWalk)
{
    CNpc& npc = AddNpc(kColumn, kRow, 12);
    ASSERT_EQ(npc.MoveTo(kColumn + 2, kRow), 1);
    // The path needs direction 12. While the visual faces another way, Walk returns 1 to say that
    // the agent is busy, yet leaves its position alone.
    npc.m_visualizer->facing = 8;
    EXPECT_EQ(npc.Walk(), 1);
    EXPECT_EQ(npc.X, CellCornerX(kColumn, kRow));
    npc.m_visualizer->facing = 12;
    // The mere presence of an action sequence holds the walk, even when the agent faces the right
    // way.
    npc.m_actionSequence = std::make_unique<CActionSequence>();
    EXPECT_EQ(npc.Walk(), 1);
    EXPECT_EQ(npc.X, CellCornerX(kColumn, kRow));
    npc.m_actionSequence.reset();
    // Two cells at 8 frames each: the two calls that were held up used none of the walk's frames.
    EXPECT_EQ(WalkOut(npc), 16);
    EXPECT_EQ(npc.CellX(), kColumn + 2);
}

TEST_F(AgentMovementTest, CrowdDetoursAroundAndWaitsBehindOthers)
{
    // Open ground: the walker goes round an agent standing on its way.
    CNpc& walker = AddNpc(kColumn, kRow, 12);
    CNpc& other = AddNpc(kColumn + 2, kRow);
    ASSERT_EQ(walker.MoveTo(kColumn + 4, kRow), 1);
    int32_t frames = 0;
    bool enteredOther = false;
    while (frames < 200 && (walker.CellX() != kColumn + 4 || walker.CellY() != kRow)) {
        // A return of 0 without a path means that the walker gave its path up or used it up before
        // arriving, so the order is repeated, as an agent's behaviour would do. The limit of 200
        // frames ends the loop if it never arrives.
        if (!Frame(walker) && !walker.HasPath()) {
            ASSERT_EQ(walker.MoveTo(kColumn + 4, kRow), 1);
        }
        // Steps end on path nodes, never on the other's cell.
        enteredOther |= walker.Walkcount == 0 && walker.CellX() == kColumn + 2 && walker.CellY() == kRow;
        ++frames;
    }
    EXPECT_EQ(walker.CellX(), kColumn + 4);
    EXPECT_FALSE(enteredOther);
    EXPECT_EQ(other.CellX(), kColumn + 2);
    EXPECT_TRUE(Flags(kColumn + 2, kRow) & kCellBusy);

    // A closed corridor one cell wide: no way round, so a walker in view
    // waits and marks its own cell; once the way is clear it walks on.
    const int32_t row = kRow + 10;
    PaintCorridor(kColumn + 1, kColumn + 6, row);
    TShownAgents shown;
    CNpc& queued = AddNpc(kColumn + 1, row, 12);
    // Being shown is what makes this walker wait. The test after this one sends an undrawn walker
    // through the same corridor, and there the mark does not stop it.
    shown.Show(queued);
    CNpc& blocker = AddNpc(kColumn + 3, row);
    ASSERT_EQ(queued.MoveTo(kColumn + 5, row), 1);
    // The walker gets one cell on, from column 101 to 102, in 8 frames. The next cell, 103, is
    // taken, so it stands and Walk returns 0.
    EXPECT_EQ(WalkOut(queued), 8);
    EXPECT_EQ(queued.CellX(), kColumn + 2);
    EXPECT_EQ(queued.Walk(), 0);
    EXPECT_EQ(queued.CellX(), kColumn + 2);
    EXPECT_EQ(queued.CurrentAction, kMoveStill);
    EXPECT_TRUE(Flags(kColumn + 2, row) & kCellBusy);

    // Moving the blocker away takes its mark off the corridor. The walker does not resume by
    // itself; it needs a new order.
    blocker.SetPosition(kColumn + 7, row + 5, -1);
    ASSERT_EQ(queued.MoveTo(kColumn + 5, row), 1);
    WalkOut(queued);
    EXPECT_EQ(queued.CellX(), kColumn + 5);
}

TEST_F(AgentMovementTest, OutOfViewWalkerWalksIntoMarkedCells)
{
    // Never drawn, the walker is out of view.
    const int32_t row = kRow + 10;
    PaintCorridor(kColumn + 1, kColumn + 6, row);
    CNpc& walker = AddNpc(kColumn + 1, row, 12);
    // This agent stands in the middle of the only way. The walker still needs just 4 * 8 = 32
    // frames, so it neither waits nor goes round.
    AddNpc(kColumn + 3, row);
    ASSERT_EQ(walker.MoveTo(kColumn + 5, row), 1);
    EXPECT_EQ(WalkOut(walker), 32);
    EXPECT_EQ(walker.CellX(), kColumn + 5);
}

TEST_F(AgentMovementTest, DetourOnTheDestinationWarns)
{
    CNpc& npc = AddNpc(kColumn, kRow);
    // No order was given, so there is nothing to go round. The call reports the odd state in a
    // message box but still returns 1.
    EXPECT_EQ(npc.AvoidDynamicObstacle(), 1);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("We are in a strange place in AvoidDynamicObstacle()"), std::string::npos);
    Boxes().shown.clear();
}

TEST_F(AgentMovementTest, CollisionTurnsTheStepIntoAMoveBack)
{
    // The walker is drawn; another agent's cube stands on the next cell,
    // whose mark is taken away so the path leads through it.
    TShownAgents shown;
    CCubeManager cubes("", 16, g_ImageManager, 0xFFFFu, 0);
    // The agents reach the cubes through this global while the manager itself lives on the stack,
    // which fixes the order of the clean-up at the end: agents first, then the pointer, then the
    // cubes.
    g_CubeManager = &cubes;
    CNpc& npc = AddNpc(kColumn, kRow, 12);
    CNpc& blocker = AddNpc(kColumn + 1, kRow, 12);
    Flags(kColumn + 1, kRow) &= uint16_t(~kCellBusy);
    for (CNpc* shownNpc : {&npc, &blocker}) {
        shown.Show(*shownNpc);
        ASSERT_GE(shownNpc->m_visualizer->cube, 0);
        TLiveCube& cube = cubes.Cube(shownNpc->m_visualizer->cube);
        cube.length = cube.width = 16;
        cube.extent = 40;
        // The cube is given its position after its size, so that both agents have full cubes of 16
        // by 16 with a height extent of 40 before the first collision check.
        shownNpc->m_visualizer->SetCubePosition(0, 0);
    }
    m_manager.SetSlotList({npc.Index, blocker.Index});
    ASSERT_EQ(npc.MoveTo(kColumn + 2, kRow), 1);
    // Half a step on, the step is tried: it collides, so the agent walks
    // back to the cell it left and tries the same node again.
    npc.Walkspeed = 4;
    // The float and the integer position are moved by the same 16 pixels, half of a 32 pixel step,
    // so that the two agree.
    npc.Fx += 16.0f;
    npc.X += 16;
    EXPECT_EQ(npc.Walk(), 1);
    EXPECT_EQ(npc.PathNext, 1);
    EXPECT_LT(npc.CellDx, 0.0f);
    // The way back is 16 pixels, or 4 frames at speed 4. This Walk call has used the first, which
    // leaves 3. PathNext stays on 1 because the node was not reached.
    EXPECT_EQ(npc.Walkcount, 3);
    // The agents go while the cubes still exist.
    for (int32_t i = m_manager.Count() - 1; i >= 0; --i)
        m_manager.RemoveAgent(i);
    g_CubeManager = nullptr;
}

// ---- Fights

TEST_F(AgentMovementTest, OnlyTheFiveNearestAttackersCloseInWithoutPause)
{
    auto heroOwned = std::make_unique<CPartyMember>();
    // The reference is taken before the pointer is handed to the manager. Moving a unique_ptr does
    // not move the object, so the reference stays good while the agent exists.
    CPartyMember& hero = *heroOwned;
    const int32_t heroIndex = m_manager.AddAgent(std::move(heroOwned));
    hero.StateFlags |= SF_PartyMember;
    hero.SetPosition(kColumn, kRow, 0);
    TTestParty party;
    party.SetCurrent(heroIndex);

    std::vector<CNpc*> attackers;
    for (int32_t i = 0; i < 7; ++i) {
        // The attackers stand in one row, each a column further from the hero, so their order in
        // the vector is also their order by distance: indexes 0 to 4 are the five nearest.
        CNpc& npc = AddNpc(kColumn + 3 + i, kRow + 4, 14);
        npc.m_fight = std::make_unique<BusyFight>();
        npc.m_fight->target = heroIndex;
        npc.ClassValues.FightWalkSpeed = 20;
        npc.ClassValues.FightWalkSteps = 3;
        attackers.push_back(&npc);
    }
    // This pass has to run before the walks below, since it fills the attacker list by which an
    // attacker is ranked.
    m_manager.ProcessAgents(hero.X, hero.Y, 0, 0);
    ASSERT_EQ(m_manager.Attackers().size(), 7u);
    for (size_t i = 0; i < attackers.size(); ++i) {
        CNpc& npc = *attackers[i];
        ASSERT_EQ(npc.MoveTo(kColumn + 3 + int32_t(i), kRow + 1), 1);
        const int32_t walked = npc.Walk();
        // FightWalkStepsCounter is loaded from FightWalkSteps for near and far attackers alike.
        // Only the pause differs: 0 for the nearest five, otherwise a value from 0 to
        // FightWalkSpeed - 1, here 19.
        EXPECT_EQ(npc.ClassValues.FightWalkStepsCounter, 3);
        if (i < 5) {
            EXPECT_EQ(npc.ClassValues.FightWalkCounter, 0) << i;
            EXPECT_EQ(walked, 1);
            EXPECT_GT(npc.Walkcount, 0);
        } else {
            EXPECT_GE(npc.ClassValues.FightWalkCounter, 0);
            EXPECT_LT(npc.ClassValues.FightWalkCounter, 20);
        }
    }
    // A waiting attacker faces its target and stands out its frames, then
    // evaluates again. Turned to the hero already, it has no turn to wait
    // for; turned away, the turn takes the frame.
    CNpc& last = *attackers[6];
    WalkOut(last);
    last.FaceAgent(hero);
    const int32_t towardsHero = last.m_visualizer->targetFacing;
    last.m_visualizer->facing = towardsHero;
    // The pause is set by hand so that the test does not depend on the value drawn. Two Walk calls
    // bring it from 2 to 0, and both return 1 because a waiting attacker still counts as busy.
    last.ClassValues.FightWalkCounter = 2;
    ASSERT_EQ(last.MoveTo(last.CellX() + 2, last.CellY()), 1);
    EXPECT_EQ(last.Walk(), 1);
    EXPECT_EQ(last.Walk(), 1);
    EXPECT_EQ(last.ClassValues.FightWalkCounter, 0);
    EXPECT_EQ(last.Walkcount, 0);
    EXPECT_EQ(last.m_visualizer->targetFacing, towardsHero);
    // Adding 8 of 16 directions turns the agent exactly away, for example from 14 to 22 % 16 = 6.
    // The first call below counts 2 down to 1 and sets the new target facing; the second is spent
    // on turning and leaves the counter at 1.
    last.m_visualizer->facing = last.m_visualizer->targetFacing = uint8_t((towardsHero + 8) % 16);
    last.ClassValues.FightWalkCounter = 2;
    EXPECT_EQ(last.Walk(), 1);
    EXPECT_EQ(last.m_visualizer->targetFacing, towardsHero);
    EXPECT_EQ(last.Walk(), 1);
    EXPECT_EQ(last.ClassValues.FightWalkCounter, 1) << "the turn took the second frame";

    // A target within reach ends the walk.
    CNpc& first = *attackers[0];
    WalkOut(first);
    first.m_fight->agent = &first;
    // The hero now stands on the neighbouring column, so the order is accepted, but the next Walk
    // finds the target within reach, drops the path and returns 0.
    hero.SetPosition(first.CellX() + 1, first.CellY(), 0);
    ASSERT_EQ(first.MoveTo(kColumn, kRow + 2), 1);
    EXPECT_EQ(first.Walk(), 0);
    EXPECT_FALSE(first.HasPath());
}

// ---- Actions and running

TEST_F(AgentMovementTest, IdleAndWalkingActionsFollowStateAndClass)
{
    const int32_t plainClass = AddMonsterClass();
    // This class gets the fight, shoot, run and die actions by borrowing its walk. The plain class
    // lacks them and falls back to standing and walking whatever the state asks for.
    const int32_t fullClass = AddMonsterClass("borrow action die from walk\nborrow action fightstill from walk\n"
                                              "borrow action shootstill from walk\nborrow action fightwalk from walk\n"
                                              "borrow action run from walk\nborrow action fightrun from walk\n");
    struct Case {
        int32_t classIndex;
        uint32_t state;
        int32_t idle, walking;
    };
    // Where states combine, fighting decides how an agent stands, even while running. Holding an
    // item changes only the standing action: the walk remains kMoveFightWalk.
    const Case cases[] = {
        {plainClass, 0, kMoveStill, kMoveWalk},
        {plainClass, SF_FightMode, kMoveStill, kMoveWalk},
        {plainClass, SF_Running, kMoveStill, kMoveWalk},
        {fullClass, SF_FightMode, kMoveFightStill, kMoveFightWalk},
        {fullClass, SF_FightMode | SF_HoldsItem, kMoveShootStill, kMoveFightWalk},
        {fullClass, SF_Running, kMoveStill, kMoveRun},
        {fullClass, SF_Running | SF_FightMode, kMoveFightStill, kMoveFightRun},
        {fullClass, SF_SpecialMove, kMoveSecondStill, kMoveSpecial},
        {fullClass, SF_Dying, kMoveDie, kMoveWalk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.classIndex << " state " << c.state);
        CAgent agent;
        agent.SetClass(m_manager.GetClass(c.classIndex));
        agent.StateFlags = c.state;
        // The agent begins in the middle of a walk, so that StandStill has an action, a count and
        // a movement to clear.
        agent.CurrentAction = kMoveWalk;
        agent.Walkcount = 4;
        agent.CellDx = 1.0f;
        agent.StandStill();
        EXPECT_EQ(agent.CurrentAction, c.idle);
        // A dying agent plays an action instead of standing, so its count and movement are left
        // out of the check.
        if (c.idle != kMoveDie) {
            EXPECT_EQ(agent.Walkcount, 0);
            EXPECT_EQ(agent.CellDx, 0.0f);
        }
        agent.SetWalkAction();
        EXPECT_EQ(agent.CurrentAction, c.walking);
    }
    // A flyer keeps its action.
    CAgent flyer;
    flyer.ExtraFlags = XF_Flying;
    flyer.CurrentAction = kMoveWalk;
    flyer.StandStill();
    EXPECT_EQ(flyer.CurrentAction, kMoveWalk);
}

TEST_F(AgentMovementTest, RunningDoublesAndHalvesTheSpeedWithinItsRange)
{
    CAgent agent;
    agent.Walkspeed = 4;
    // Running doubles the speed, so 4 becomes 8. The state flag guards against doubling twice,
    // which the repeated call shows.
    agent.SetRunning(1, 0);
    EXPECT_EQ(agent.Walkspeed, 8);
    EXPECT_FALSE(agent.ExtraFlags & XF_WasRunning);
    // Asking a running agent to run changes nothing.
    agent.SetRunning(1, 0);
    EXPECT_EQ(agent.Walkspeed, 8);
    agent.SetRunning(0, 0);
    EXPECT_EQ(agent.Walkspeed, 4);
    EXPECT_FALSE(agent.StateFlags & SF_Running);

    // Overloaded: no run, and a running agent stops.
    agent.SetRunning(1, 1);
    agent.StateFlags |= SF_Overloaded;
    // For an overloaded agent a request to run works as a request to stop: 8 is halved to 4 and
    // the flag goes. Repeating it must not halve again, as the agent no longer runs.
    agent.SetRunning(1, 1);
    EXPECT_FALSE(agent.StateFlags & SF_Running);
    EXPECT_EQ(agent.Walkspeed, 4);
    agent.SetRunning(1, 1);
    EXPECT_EQ(agent.Walkspeed, 4);

    CAgent fast;
    fast.Walkspeed = 20;
    // Doubling gives 40, which is cut to the upper limit of 32.
    fast.SetRunning(1, 0);
    EXPECT_EQ(fast.Walkspeed, 32);
    CAgent slow;
    slow.Walkspeed = 1;
    // The flag is set directly, without doubling the speed, so that halving starts from 1. 1 / 2
    // would be 0, and the lower limit brings it back to 1.
    slow.StateFlags = SF_Running;
    slow.SetRunning(0, 0);
    EXPECT_EQ(slow.Walkspeed, 1);

    // An ordered run ends with the walk.
    CNpc& npc = AddNpc(kColumn, kRow);
    npc.SetRunning(1, 1);
    EXPECT_EQ(npc.Walkspeed, 8);
    npc.Synchparameter = 3;
    // Clearing the path ends the ordered run and halves 8 to 4. It also takes one off
    // Synchparameter.
    npc.ClearPath();
    EXPECT_EQ(npc.Walkspeed, 4);
    EXPECT_FALSE(npc.StateFlags & SF_Running);
    EXPECT_EQ(npc.Synchparameter, 2);
}

// ---- Arrival

TEST_F(AgentMovementTest, ArrivalRaisesEnteredBeforeLeftRegionEvents)
{
    CRegionSet regions;
    CRegionSet* previous = g_RegionSets[kRegionStory];
    g_RegionSets[kRegionStory] = &regions;
    // Adds a square reaching 20 pixels to each side of a point and returns its index. The count of
    // 4 is in corners, so the array holds eight numbers.
    auto square = [&](int32_t x, int32_t y) {
        const double points[] = {double(x - 20), double(y - 20), double(x + 20), double(y - 20),
                                 double(x + 20), double(y + 20), double(x - 20), double(y + 20)};
        return regions.AddRegion(points, 4, 0, 0, 0);
    };
    const int32_t ax = CellCornerX(kColumn, kRow), ay = CellCentreY(kRow);
    const int32_t bx = CellCornerX(kColumn + 5, kRow), by = CellCentreY(kRow);
    // Two regions cover the same ground, so the agent is in both at once. The third lies five
    // cells, or 160 pixels, further on and does not overlap them.
    const int32_t first = square(ax, ay);
    const int32_t second = square(ax, ay);
    const int32_t third = square(bx, by);

    CNpc& npc = AddNpc(kColumn, kRow);
    npc.ExtraFlags |= XF_RegionSensitive;
    // AddNpc placed the agent before it was made region sensitive, so the arrival is repeated by
    // hand to fill its region list.
    npc.Arrive();
    EXPECT_EQ(npc.m_regions, (std::vector<int32_t>{first, second}));
    EXPECT_EQ(npc.RegionCount, 2);
    EXPECT_EQ(npc.RegionCapacity, 5);
    // Drops the events of the first arrival, so that the comparison sees only those of the move.
    g_ZandreEvents.Clear();
    npc.SetPosition(kColumn + 5, kRow, -1);
    const int32_t index = npc.Index;
    EXPECT_EQ(g_ZandreEvents.Events(), (std::vector<TStoryEvent>{{EStoryEvent::kNpcEnteredRegion, index, third},
                                                                  {EStoryEvent::kNpcLeftRegion, index, first},
                                                                  {EStoryEvent::kNpcLeftRegion, index, second}}));
    EXPECT_EQ(npc.m_regions, std::vector<int32_t>{third});

    // Agents that do not ask for them raise none.
    CNpc& quiet = AddNpc(kColumn + 10, kRow);
    g_ZandreEvents.Clear();
    quiet.SetPosition(kColumn + 5, kRow, -1);
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
    g_RegionSets[kRegionStory] = previous;
}

TEST_F(AgentMovementTest, PartyMemberArrivalMarksTheArea)
{
    CNpc& npc = AddNpc(kColumn, kRow);
    npc.StateFlags |= SF_PartyMember;
    npc.Arrive();
    // The marks are looked up by true pixel position divided by 32 on both axes, not by the
    // slanted cell coordinates used for walking.
    const int32_t c = npc.TrueX() / 32;
    const int32_t r = npc.TrueY() / 32;
    EXPECT_EQ(m_cells->GetArrivalMarks(c, r), 3);
}

TEST_F(AgentMovementTest, DirectionTableMatchesTheNeighbourCells)
{
    for (int32_t d = 0; d < kWalkDirectionCount; ++d) {
        const TWalkDirection& w = kWalkDirections[d];
        const int32_t span = w.multiplier * 32;
        // Walks the table's unit vector over its full length in pixels and compares the cell found
        // there with the table's own offsets. Direction 12 goes from x = 1920 to 1952 at y = 1296,
        // which gives column (1952 + 1296) / 32 = 101, one to the right.
        const int32_t x = CellCornerX(kColumn, kRow) + int32_t(w.ux * float(span));
        const int32_t y = CellCentreY(kRow) + int32_t(w.uy * float(span));
        EXPECT_EQ(CellU(x, y) - kColumn, w.dColumn) << d;
        EXPECT_EQ(CellV(y) - kRow, w.dRow) << d;
        EXPECT_EQ(WalkDirectionOf(w.dColumn, w.dRow), d);
    }
    // Two columns to the right is no single step, so the reverse lookup must report -1 and not the
    // nearest direction.
    EXPECT_EQ(WalkDirectionOf(2, 0), -1);
}

TEST_F(AgentMovementTest, ClassWalkSpeedsAreKeptWithinRange)
{
    const int32_t classIndex = AddMonsterClass();
    CAgentClass& agentClass = *m_manager.GetClass(classIndex);
    for (auto [given, kept] : {std::pair{0, 1}, {-3, 1}, {6, 6}, {100, 32}}) {
        // The class is changed before the agent is added, because a new agent takes its speed from
        // the class. Values below 1 become 1 and values above 32 become 32.
        agentClass.walkSpeed = int8_t(given);
        const CAgent* agent = m_manager.GetAgent(m_manager.AddAgent("Runner", classIndex));
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->Walkspeed, kept) << given;
    }
}
