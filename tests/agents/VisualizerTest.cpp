/*
 * Checks how a visualizer turns an agent's state into a drawn sprite: flags, position, opacity,
 * frame choice, facing and the cubes that follow the agent. A test gives the class its actions,
 * makes an agent, calls Update to choose the frame and then Render, and reads the node that
 * reached the sprite sorter. The class and its actions must be set before the agent is made, and
 * making another agent destroys the previous one. Where nodes are inspected per case, a fresh
 * local sorter takes the place of the shared one for the render and is swapped out again
 * afterwards.
 */
#include "VisualFixture.h"

#include <set>

namespace {

using VisualizerTest = VisualFixture;

// The one node the last render added to the sorter, or null.
CSortSprite* Rendered(CSpriteSorter& sorter)
{
    // The node belongs to the sorter, so the pointer is good just as long as that sorter lives.
    return sorter.Count() > 0 ? sorter.Node(sorter.Count() - 1) : nullptr;
}

// Varies one property per case against the plain one, so a wrong flag points to its cause. Whether
// a facing is mirrored depends on the number of directions: facing 12 is mirrored with 5
// directions but has its own pictures with 20.
TEST_F(VisualizerTest, SpriteReachesTheSorterWithFlagsDepthAndSortId)
{
    struct Case {
        const char* name;
        int32_t facing;
        int32_t directions;
        int32_t summonedBy;
        uint32_t extraFlags;
        int32_t visibility;
        // The bits 0x88 stand for the shadow and disappear with XF_NoShadow. A summoned agent has
        // 0x200000 in place of 0x100.
        int32_t effectFlags;
        int32_t sortFlags;
        // Visibility from 0 to 100 is scaled to 255 and cut: 50 gives 127, not 128.
        int32_t opacity;
    } cases[] = {
        {"plain", 0, 9, -1, 0, 100, 0x88 | 0x100, 0, 255},
        {"facing 8 mirrors", 8, 9, -1, 0, 100, 0x88 | 0x100 | kEffectMirrored, 0, 255},
        {"5 directions mirror", 12, 5, -1, 0, 100, 0x88 | 0x100 | kEffectMirrored, 0, 255},
        {"20 directions do not", 12, 20, -1, 0, 100, 0x88 | 0x100, 0, 255},
        {"summoned is translucent", 0, 9, 3, 0, 100, 0x88 | 0x200000, 0x10, 255},
        {"half seen", 0, 9, -1, 0, 50, 0x88 | 0x100, 0, 127},
        {"no shadow", 0, 9, -1, XF_NoShadow, 100, 0x100, 0, 255},
        {"invisible and faded", 0, 9, -1, XF_Invisible, 0, 0x88 | 0x100, kSortHidden, 0},
    };
    const int32_t animation = AddAnimation(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAction(kActionStill, c.directions, animation);
        CNpc& npc = MakeAgent(500, 500, c.facing);
        npc.ClassValues.SummonedBy = c.summonedBy;
        npc.ExtraFlags |= c.extraFlags;
        npc.Height = 6;
        // MakeAgent sets full visibility, so the value of the case has to come after it.
        Visual().visibility = c.visibility;
        Visual().Update(1);
        CSpriteSorter sorter;
        g_SpriteSorter = &sorter;
        Visual().Render(300, 300);
        g_SpriteSorter = &m_sorter;
        CSortSprite* s = Rendered(sorter);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_effectFlags, c.effectFlags);
        EXPECT_EQ(s->m_sortFlags, c.sortFlags);
        EXPECT_EQ(s->m_opacity, c.opacity);
        // The id is built from the agent's index and spaced by 32: (7 + 3125) * 32 = 100224.
        EXPECT_EQ(s->m_cacheId, (7 + 3125) * 32);
        EXPECT_EQ(s->m_pickId, 7);
        EXPECT_EQ(s->m_pickKind, kPickAgent);
        EXPECT_EQ(s->m_renderValue1, 6) << "depth is the height";
        EXPECT_EQ(s->m_renderValue3, 128);
        const bool mirrored = (c.effectFlags & kEffectMirrored) != 0;
        // The agent stands on (512, 496); the frame's offsets are (-4, -16)
        // and -6 mirrored.
        EXPECT_EQ(s->m_x, 512 + (mirrored ? -6 : -4) - 300);
        // The height of 6 lifts the picture on the screen: 496 - 16 - 6 - 300 = 174. Across, the
        // result is 208, or 206 when mirrored.
        EXPECT_EQ(s->m_y, 496 - 16 - 6 - 300);
        EXPECT_EQ(s->m_image, Visual().imageData);
    }
}

TEST_F(VisualizerTest, NothingDrawnOffTheMapOrOffTheScreen)
{
    SetAction(kActionStill, 9, AddAnimation(2));
    CNpc& npc = MakeAgent();
    Visual().Update(1);
    // With the view starting at x 1300, the agent at 512 lies far to the left of the screen.
    Visual().Render(300 + 1000, 300);
    EXPECT_EQ(m_sorter.Count(), 0);
    EXPECT_EQ(Visual().actions[kActionStill].imagesRequested, 0) << "images wait until the action shows";
    // The position is on the screen again, but the agent is now on another map than the view,
    // which alone must stop the drawing.
    npc.CurrentMap = 3;
    Visual().Render(300, 300);
    EXPECT_EQ(m_sorter.Count(), 0);
    npc.CurrentMap = 0;
    Visual().Render(300, 300);
    EXPECT_EQ(m_sorter.Count(), 1);
    // The first render that really shows the action asks for its images, so hidden agents cost no
    // loading.
    EXPECT_EQ(Visual().actions[kActionStill].imagesRequested, 1);
}

TEST_F(VisualizerTest, NewAgentFadesInOverTenSteps)
{
    SetAction(kActionStill, 9, AddAnimation(2));
    CNpc& npc = MakeAgent();
    // MakeAgent forces visibility to 100, so the visualizer is made anew to see its own starting
    // value.
    npc.m_visualizer.reset();
    npc.CreateVisualizer();
    EXPECT_EQ(Visual().visibility, 10) << "created at 0, one forced step";
    for (int i = 0; i < 12; ++i)
        Visual().UpdateVisibility(0);
    // Twelve steps of 10 from 10 would reach 130; the value stops at 100.
    EXPECT_EQ(Visual().visibility, 100);
    npc.ExtraFlags |= XF_InShadows;
    for (int i = 0; i < 3; ++i)
        Visual().UpdateVisibility(0);
    // In shadows the same step runs downwards: three updates take 100 to 70.
    EXPECT_EQ(Visual().visibility, 70);
}

TEST_F(VisualizerTest, PromotedAgentStandsOnItsCellMidpoint)
{
    SetAction(kActionStill, 9, AddAnimation(2));
    CNpc& npc = MakeAgent(500, 500);
    // Row 15 covers y 480 to 511 with its middle at 496. x + y is 1000, in the step from 992 to
    // 1023 with its middle at 1008, and 1008 - 496 gives x 512.
    EXPECT_EQ(npc.X, 512);
    EXPECT_EQ(npc.Y, 496);
    EXPECT_EQ(npc.MidpointValid, 1);
    EXPECT_EQ(npc.Fx, 512.0f);
}

TEST_F(VisualizerTest, CubesPlacedPerDirectionAndMovedWithTheAgent)
{
    UseCubes();
    const int32_t animation = AddAnimation(2);
    // Two records go into list 1, one for each picture of the animation.
    for (int32_t image = 0; image < 2; ++image)
        m_cubes->AppendListCube(TCubeRecord{2, 4, 0, 8, 30, 6, 0, 0}, 1);
    SetAction(kActionStill, 9, animation);
    CNpc& npc = MakeAgent(500, 500);
    const std::vector<int32_t>& cubes = Visual().actions[kActionStill].cubes;
    ASSERT_EQ(cubes.size(), 9u);
    EXPECT_EQ(std::set<int32_t>(cubes.begin(), cubes.end()).size(), 9u) << "one live cube per direction";
    for (int32_t c : cubes)
        EXPECT_GE(c, 0);
    EXPECT_EQ(Visual().actions[kActionWalk].cubes.size(), 0u);
    ASSERT_GE(Visual().cube, 0);
    // The cube's place is the frame's offset plus the first two values of its record: -4 + 2 = -2
    // and -16 + 4 = -12.
    EXPECT_EQ(Visual().cubeOffsetX, -4 + 2);
    EXPECT_EQ(Visual().cubeOffsetY, -16 + 4);
    // Midpoint from the cube: a = 3 - 2, b = 8 - 2; My = -12 - 3 + 1.
    EXPECT_EQ(npc.Mx, 3);
    EXPECT_EQ(npc.My, -14);
    // The cube shifts the stored position to (509, 510), and Mx and My lead back to the true one:
    // 509 + 3 = 512 and 510 - 14 = 496. Code that needs the real place must add them.
    EXPECT_EQ(npc.X + npc.Mx, 512) << "the true position is the cell's midpoint";
    EXPECT_EQ(npc.Y + npc.My, 496);
    npc.UpdateVisual(100, 50);
    const TLiveCube& live = m_cubes->Cube(Visual().cube);
    // The arguments of UpdateVisual are the view's origin and are subtracted: x is 509 - 100 - 2 +
    // 3 = 410 and y is 510 - 3 - 50 - 12 = 445.
    EXPECT_EQ(live.x, npc.X - 100 - 2 + 3);
    EXPECT_EQ(live.y, npc.Y - 3 - 50 - 12);
    EXPECT_EQ(live.wallKind, 2);
    EXPECT_EQ(live.flags & 0x6, 0x6);
    npc.StateFlags |= SF_Dead;
    Visual().SetCubePosition(0, 0);
    // Death clears bit 0x2 and leaves 0x4. The reference still names the same live cube, so it
    // shows the change.
    EXPECT_EQ(live.flags & 0x6, 0x4);
    npc.m_visualizer.reset();
    // Without a visualizer there is no midpoint to add, so the position must already be the true
    // one when the mark is cleared.
    EXPECT_EQ(npc.MidpointValid, 0);
    EXPECT_EQ(npc.X, 512) << "the midpoint folded into the position";
    EXPECT_EQ(npc.Y, 496);
}

TEST_F(VisualizerTest, FrameAdvanceRates)
{
    struct Case {
        int smooth;
        uint32_t parameter;
        int32_t directions;
        // Smooth mode halves the rate and the action's parameter divides it again: 16 / 2 / 4 = 2
        // for every fourth. With 20 directions smooth mode does not slow the frames.
        int32_t advances; // frames advanced in 16 updates
    } cases[] = {
        {0, 0, 9, 16},
        {1, 0, 9, 8},
        {1, kActionEveryFourth, 9, 2},
        {0, kActionEveryFourth, 9, 4},
        {1, kActionEverySecond, 9, 4},
        {1, 0, 20, 16},
        {1, kActionNoAdvance, 9, 0},
    };
    // Forty frames are more than the 16 updates can use, so the animation does not wrap and the
    // frame number equals the advances.
    const int32_t animation = AddAnimation(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "smooth " << c.smooth << " parameter " << c.parameter << " directions "
                                        << c.directions);
        m_config.smooth = c.smooth;
        SetAction(kActionStill, c.directions, animation, c.parameter);
        MakeAgent();
        Visual().frame = 0;
        for (int i = 0; i < 16; ++i)
            Visual().Update(0);
        EXPECT_EQ(Visual().frame, c.advances);
    }
}

TEST_F(VisualizerTest, NoAdvanceWhileTurningLockedOrHeld)
{
    SetAction(kActionStill, 9, AddAnimation(5));
    CNpc& npc = MakeAgent();
    // The agent faces 0 and has yet to turn to 4; the frame waits for the turn.
    Visual().targetFacing = 4;
    Visual().Update(0);
    EXPECT_EQ(Visual().frame, 0);
    Visual().targetFacing = 0;
    npc.Locked = 2;
    Visual().Update(0);
    npc.Locked = 0;
    npc.ExtraFlags |= XF_HoldFrame;
    Visual().Update(0);
    // One check covers both the locked update and the held one, since neither may move the frame.
    EXPECT_EQ(Visual().frame, 0);
    npc.ExtraFlags &= ~uint32_t(XF_HoldFrame);
    Visual().Update(0);
    EXPECT_EQ(Visual().frame, 1);
}

TEST_F(VisualizerTest, PingPongPlaysBackAndForth)
{
    SetAction(kActionStill, 9, AddAnimation(3), kActionPingPong);
    MakeAgent();
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        Visual().Update(0);
        frames.push_back(Visual().frame);
    }
    // The end frames 0 and 2 are shown once per pass, so three frames repeat after four updates.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 1, 0, 1, 2, 1, 0}));
}

TEST_F(VisualizerTest, DeadAgentHoldsTheLastDieFrameOrDisappears)
{
    for (uint32_t parameter : {0u, uint32_t(kActionHideWhenDead)}) {
        SCOPED_TRACE(parameter);
        SetAction(kActionStill, 9, AddAnimation(2));
        SetAction(kActionDie, 9, AddAnimation(3), parameter);
        CNpc& npc = MakeAgent();
        // The death flags alone are set; the update itself must switch the current action to
        // dying.
        npc.StateFlags |= SF_Dead | SF_SpecialDeath;
        Visual().frame = 0;
        for (int i = 0; i < 6; ++i)
            Visual().Update(0);
        EXPECT_EQ(npc.CurrentAction, kActionDie);
        // Six updates are twice the length of the animation, so a looping one would have left
        // frame 2.
        EXPECT_EQ(Visual().frame, 2);
        CSpriteSorter sorter;
        g_SpriteSorter = &sorter;
        Visual().Render(300, 300);
        Visual().Update(1);
        // The checks below read the last node, which comes from this render, after the further
        // update.
        Visual().Render(300, 300);
        g_SpriteSorter = &m_sorter;
        if (parameter) {
            EXPECT_EQ(sorter.Count(), 0);
        } else {
            ASSERT_GT(sorter.Count(), 0);
            EXPECT_TRUE(npc.StateFlags & SF_Remains);
            EXPECT_EQ(Rendered(sorter)->m_effectFlags & 0x88, 0) << "no shadow under the dead";
            EXPECT_TRUE(Rendered(sorter)->m_sortFlags & kSortHidden) << "remains are hidden";
        }
    }
}

TEST_F(VisualizerTest, ActionWithoutAnimationShowsTheWalkStartFrame)
{
    SetAction(kActionWalk, 9, AddAnimation(4));
    m_class.actions[kActionWalk].startFrame = 2;
    SetAction(kActionStill, 9, -1);
    CNpc& npc = MakeAgent();
    // Neither fighting nor standing has an animation here, so the walk animation steps in at its
    // start frame.
    npc.CurrentAction = kActionFight;
    Visual().Update(0);
    EXPECT_EQ(Visual().frame, 2);
    EXPECT_EQ(Visual().spriteX, npc.X - 4);
    Visual().Update(0);
    EXPECT_EQ(Visual().frame, 2) << "the stand-in does not advance";

    // Without a walk animation no new frame is chosen and no effect ticks.
    m_class.actions[kActionWalk] = TActionRecord{};
    // This replaces the fixture's agent, so the reference npc must not be used from here on.
    CNpc& bare = MakeAgent();
    bare.CurrentAction = kActionFight;
    // The effect joins the visualizer by its constructor. With a duration of 0, its still being
    // counted afterwards shows that it was not ticked.
    auto* effect = new CAgentEffect(&Visual(), kEffectLoop);
    effect->duration = 0;
    Visual().frame = 3;
    Visual().Update(0);
    EXPECT_EQ(Visual().frame, 3);
    EXPECT_EQ(Visual().EffectCount(), 1) << "no effect ticks";
}

// A figure whose walk has no pictures of its own (a dressed hero whose class
// names fixed walk animations) keeps its standing picture while it walks or
// runs, and every frame draws that picture where the agent is.
TEST_F(VisualizerTest, FigureWithoutWalkPicturesIsDrawnWhereTheAgentWalks)
{
    SetAction(kActionStill, 9, AddAnimation(2));
    CNpc& npc = MakeAgent();
    Visual().Update(0);
    Visual().Render(300, 300);
    Visual().Update(0);
    // The standing picture is kept by its record, so the loop can tell that walking did not change
    // it.
    const TImageRecord* standing = Visual().imageData;
    ASSERT_NE(standing, nullptr);
    npc.CurrentAction = kActionWalk;
    for (int step = 1; step <= 12; ++step) {
        SCOPED_TRACE(step);
        npc.X += 8;
        npc.Y -= 4;
        Visual().Update(0);
        CSpriteSorter sorter;
        g_SpriteSorter = &sorter;
        // The view moves by the same (8, -4) as the agent. At step 12 the agent is at (608, 448)
        // and the view at (396, 252), which gives (208, 180) as at the start.
        Visual().Render(300 + 8 * step, 300 - 4 * step);
        g_SpriteSorter = &m_sorter;
        ASSERT_GT(sorter.Count(), 0);
        const CSortSprite* s = Rendered(sorter);
        // The view follows the agent: the figure stays where it stood on
        // the screen, (512, 496) with the frame's offsets (-4, -16).
        EXPECT_EQ(s->m_x, 512 - 4 - 300);
        EXPECT_EQ(s->m_y, 496 - 16 - 300);
        EXPECT_EQ(s->m_image, standing);
        // The world position of the sprite must follow the agent even though no new picture is
        // chosen.
        EXPECT_EQ(Visual().spriteX, npc.X - 4);
        EXPECT_EQ(Visual().spriteY, npc.Y - 16);
    }
}

// Facings run from 0 to 15, starting upwards and turning left: 4 is left, 8 down, 12 right. The
// point (94, -34) lies about 20 degrees above right, nearest to the 22.5 degrees of facing 13.
TEST_F(VisualizerTest, FacingPointsAndAgents)
{
    SetAction(kActionStill, 9, AddAnimation(1));
    CNpc& npc = MakeAgent(500, 500);
    struct Case {
        int32_t dx, dy, facing;
    } cases[] = {{100, 0, 12}, {0, -100, 0}, {-100, 0, 4}, {0, 100, 8}, {94, -34, 13}, {0, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // Facing its own position gives no direction, so the last case must keep this preset 8.
        Visual().targetFacing = 8;
        npc.FacePoint(npc.X + c.dx, npc.Y + c.dy);
        EXPECT_EQ(Visual().targetFacing, c.facing);
    }
    CAgent other;
    other.X = npc.X + 50;
    other.Y = npc.Y;
    npc.FaceAgent(other);
    EXPECT_EQ(Visual().targetFacing, 12);
    // A nonzero cell step marks the agent as walking. The other now stands to the left, which
    // would otherwise give 4.
    npc.CellDx = 1.0f;
    other.X = npc.X - 50;
    npc.FaceAgent(other);
    EXPECT_EQ(Visual().targetFacing, 12) << "a walking agent keeps its facing";
}

TEST_F(VisualizerTest, HeightOfTheCurrentAnimation)
{
    SetAction(kActionStill, 9, AddAnimation(1));
    CNpc& npc = MakeAgent();
    // The height comes from the 16-high picture; without a visualizer, or for a plain agent, 64 is
    // the fallback.
    EXPECT_EQ(npc.GetHeight(), 16);
    npc.m_visualizer.reset();
    EXPECT_EQ(npc.GetHeight(), 64);
    CAgent base;
    EXPECT_EQ(base.GetHeight(), 64);
}

} // namespace
