// Sprite-animation objects: the frame modes, the lifetime, the frame chosen
// by the screen direction of the movement, the start delay and the list's
// slots.
#include "effects/SpriteAnimList.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "support/ManagerTestSupport.h"
#include "support/NullRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// AddFrames files its animations under this list number, and the setups have to name the same one
// for the objects to find their frames.
constexpr int32_t kSpriteAnimTestList = 2;

struct TSortedDraw {
    int32_t x, y, depth, blend, flags, key;
};

// Stands in for the screen: keeps the sprites and lights handed over, in the order of the calls,
// so that tests can compare numbers instead of pixels.
class RecordingSpriteRenderer : public NullRenderer {
public:
    // Only the arguments the tests look at have names; the rest are dropped.
    void DrawSortedSprite(const TSprite*, int32_t x, int32_t y, int32_t depth, int32_t blend, int32_t flags, int32_t,
                          int32_t, int32_t, int32_t key, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        draws.push_back({x, y, depth, blend, flags, key});
    }
    void EmitNormalLight(const void* record) override
    {
        // The record comes as an untyped pointer, and this cast holds only while the caller passes
        // a TSpriteAnimLight. It is copied so that the test can read it after the call.
        lights.push_back(*static_cast<const TSpriteAnimLight*>(record));
    }

    std::vector<TSortedDraw> draws;
    std::vector<TSpriteAnimLight> lights;
};

class SpriteAnimListTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_images = ImagesWithCounts({});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        // The objects look up their frames through this global, so it has to be set before one is
        // updated or drawn.
        g_AnimationManager = m_animations.get();
    }
    void TearDown() override
    {
        // The objects are freed while the manager is still set. The global is then cleared because
        // the manager it points to is destroyed with the fixture.
        m_list.FreeAll();
        g_AnimationManager = nullptr;
    }

    // An animation of `frames` 8 × 4 pictures; frame i has x offset i.
    int32_t AddFrames(int32_t frames)
    {
        std::vector<uint16_t> pixels(8 * 4, 0x1234);
        std::vector<TSprite*> sprites;
        std::vector<int32_t> offsets;
        for (int32_t i = 0; i < frames; ++i) {
            sprites.push_back(CreateSprite16(pixels.data(), 8, 4));
            // The x offset equals the frame number, so a drawn x also tells which frame was
            // chosen.
            offsets.push_back(i);
        }
        const int32_t n = m_animations->AddGeneratedAnimation(sprites.data(), frames, offsets.data(), nullptr,
                                                              kSpriteAnimTestList, 1, nullptr, nullptr, nullptr);
        // Frees the test's own sprites right after the animation was added; from here on the
        // animation is known by its number alone.
        for (TSprite*& sprite : sprites)
            FreeSprite(&sprite);
        return n;
    }

    // The list takes the object over and frees it, at the latest in TearDown. The returned pointer
    // is good only until the object is removed.
    CSpriteAnimObject* Make(std::unique_ptr<CMotionPath> path, int32_t frames, int32_t mode, int32_t lifetime = -1,
                            int32_t directions = 1)
    {
        TSpriteAnimSetup setup;
        setup.animation = AddFrames(frames);
        setup.list = kSpriteAnimTestList;
        setup.frameMode = mode;
        setup.lifetime = lifetime;
        setup.directions = directions;
        auto* object = new CSpriteAnimObject;
        object->Init(std::move(path), setup);
        m_list.Add(object);
        return object;
    }

    // Declared before m_animations, which was given a bare pointer to it: members are destroyed in
    // reverse order, so the images outlive the animations.
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    CSpriteAnimList m_list;
};

TEST_F(SpriteAnimListTest, FrameModesStepTheirFramesAsTheyShould)
{
    const struct {
        int32_t mode;
        std::vector<int32_t> frames;
    } cases[] = {
        {kSpriteAnimOnce, {0, 1, 2, 3, 3, 3, 3, 3}},
        {kSpriteAnimLoop, {0, 1, 2, 3, 0, 1, 2, 3}},
        {kSpriteAnimPingPong, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
        // Eight frames of two directions: four a direction.
        {kSpriteAnimByDirection, {0, 1, 2, 3, 0, 1}},
        {7, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        CSpriteAnimObject* object =
            Make(std::make_unique<CFixedPath>(0.f, 0.f, 0.f), c.mode == kSpriteAnimByDirection ? 8 : 4, c.mode, -1,
                 c.mode == kSpriteAnimByDirection ? 2 : 1);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Read before the update, so that the sequence begins with the frame an object starts
            // on.
            seen.push_back(object->Frame());
            EXPECT_EQ(object->Update(), 0);
        }
        EXPECT_EQ(seen, c.frames) << "mode " << c.mode;
    }
}

TEST_F(SpriteAnimListTest, AnObjectOfFiveTicksIsRemovedAtTheSixthUpdate)
{
    // A lifetime of 5 survives five updates; the sixth one removes the object and frees slot 0.
    Make(std::make_unique<CFixedPath>(0.f, 0.f, 0.f), 4, kSpriteAnimLoop, 5);
    for (int tick = 1; tick <= 5; ++tick) {
        m_list.UpdateAll();
        ASSERT_NE(m_list.Get(0), nullptr) << "tick " << tick;
    }
    m_list.UpdateAll();
    EXPECT_EQ(m_list.Get(0), nullptr);
    EXPECT_EQ(m_list.Count(), 0);
}

TEST_F(SpriteAnimListTest, TheScreenDirectionPicksTheFramesAndMirrors)
{
    // World steps: x to the right, y up (height), z into the screen, so a
    // step of -2 in z moves one pixel down... and up when positive.
    const struct {
        float vx, vy, vz;
        int32_t direction;
        int32_t mirror;
    } cases[] = {
        {0, 8, 0, 3, 0},
        {8, 0, 0, 0, 0},
        {-8, 0, 0, 0, kSpriteAnimMirrorX},
        {0, -8, 0, 3, kSpriteAnimMirrorY},
    };
    RecordingSpriteRenderer renderer;
    for (const auto& c : cases) {
        // Sixteen frames of four directions.
        CSpriteAnimObject* object = Make(std::make_unique<CBallisticPath>(100.f, 50.f, 300.f, c.vx, c.vy, c.vz), 16,
                                         kSpriteAnimByDirection, -1, 4);
        object->Draw(&renderer, nullptr, 0, 0, 0);
        EXPECT_EQ(object->DrawnFrame(), -1) << "not drawn before its first update";
        // The first update moves the path by one step, and that movement gives the direction.
        object->Update();
        object->Draw(&renderer, nullptr, 0, 0, 0);
        // 16 frames of 4 directions make 4 a direction. Moving up after one update draws frame 1 +
        // 4 × 3 = 13.
        EXPECT_EQ(object->DrawnFrame(), object->Frame() + 4 * c.direction);
        // Masks out the other flags, since only the mirroring is under test.
        EXPECT_EQ(object->DrawnFlags() & (kSpriteAnimMirrorX | kSpriteAnimMirrorY), c.mirror);
        m_list.Remove(object->m_listSlot);
    }
}

TEST_F(SpriteAnimListTest, DirectionOnceKeepsItsFirstDirection)
{
    RecordingSpriteRenderer renderer;
    // Velocity -8 with acceleration 16 along x: the first step goes left by 8, the next ones go
    // right by 8, 24 and 40.
    auto path = std::make_unique<CBallisticPath>(0.f, 0.f, 0.f, -8.f, 0.f, 0.f, 16.f, 0.f, 0.f);
    CSpriteAnimObject* object = Make(std::move(path), 16, kSpriteAnimDirectionOnce, -1, 4);
    object->Update();
    object->Draw(&renderer, nullptr, 0, 0, 0);
    // After one update and one drawing the mode has changed to the stored direction, so later
    // movement is no longer looked at.
    EXPECT_EQ(object->FrameMode(), kSpriteAnimStoredDirection);
    EXPECT_EQ(object->StoredDirection(), kStoredMirrorX);
    // Now it moves right, but keeps facing left.
    for (int i = 0; i < 3; ++i) {
        object->Update();
        object->Draw(&renderer, nullptr, 0, 0, 0);
    }
    EXPECT_EQ(object->DrawnFlags() & kSpriteAnimMirrorX, kSpriteAnimMirrorX);
}

TEST_F(SpriteAnimListTest, ASpriteIsHandedOverAtItsAnchorWithLightAndKey)
{
    // Fixes the screen centre at (320, 240), from which the expected positions are counted.
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    RecordingSpriteRenderer renderer;
    TSpriteAnimSetup setup;
    setup.animation = AddFrames(4);
    setup.list = kSpriteAnimTestList;
    setup.blend = 1;
    setup.shadowSwitch = 1;
    setup.lightFlags = kSpriteAnimLightRed | kSpriteAnimLightBlue;
    setup.lightValue = 77;
    auto* object = new CSpriteAnimObject;
    object->Init(std::make_unique<CFixedPath>(110.f, 20.f, 240.f), setup);
    object->SetStartDelay(1);
    // An empty object takes slot 0, so the tested one lands in slot 1. In slot 0 the sort key
    // would equal the bare base and could not show that the slot is added.
    m_list.Add(new CSpriteAnimObject);
    const int32_t slot = m_list.Add(object);
    m_list.Draw(&renderer, nullptr, 100.f, 0.f, 200.f);
    EXPECT_TRUE(renderer.draws.empty()) << "the start delay holds the first drawing";
    // Two updates bring frame 2: the start delay held back the first drawing but did not stop the
    // frames.
    m_list.UpdateAll();
    m_list.UpdateAll();
    m_list.Draw(&renderer, nullptr, 100.f, 0.f, 200.f);
    ASSERT_EQ(renderer.draws.size(), 1u);
    const TSortedDraw& draw = renderer.draws[0];
    // Anchor (320 + 10 + 20, 240 - 20 - 20), frame 2 with its x offset 2.
    EXPECT_EQ(draw.x, 352);
    EXPECT_EQ(draw.y, 200);
    EXPECT_EQ(draw.depth, 40);
    EXPECT_EQ(draw.blend, 6);
    EXPECT_EQ(draw.flags, kSpriteAnimShadowBits);
    EXPECT_EQ(draw.key, slot + kSpriteAnimSortBase);
    // Two lights against one sprite; the later record is the one compared. Its place is relative
    // to the view, (110 - 100, 20 - 0, 240 - 200), green stays 0 because its flag was not set, and
    // the inner value is 77 / 2 rounded down.
    ASSERT_EQ(renderer.lights.size(), 2u);
    EXPECT_EQ(renderer.lights[1].x, 10);
    EXPECT_EQ(renderer.lights[1].y, 20);
    EXPECT_EQ(renderer.lights[1].z, 40);
    EXPECT_EQ(renderer.lights[1].red, 1.0f);
    EXPECT_EQ(renderer.lights[1].green, 0.0f);
    EXPECT_EQ(renderer.lights[1].blue, 1.0f);
    EXPECT_EQ(renderer.lights[1].outer, 77);
    EXPECT_EQ(renderer.lights[1].inner, 38);
}

TEST_F(SpriteAnimListTest, SlotsAreReusedAndTheListGrowsByEight)
{
    for (int i = 0; i < 8; ++i)
        m_list.Add(new CSpriteAnimObject);
    EXPECT_EQ(m_list.Capacity(), 8);
    // The ninth object finds the 8 slots full, so the list grows to 16 and hands out slot 8.
    EXPECT_EQ(m_list.Add(new CSpriteAnimObject), 8);
    EXPECT_EQ(m_list.Capacity(), 16);
    m_list.Remove(2);
    // Neither -1 nor 99 is a slot; both calls must leave the list as it is, which the count of 9
    // below confirms.
    m_list.Remove(-1);
    m_list.Remove(99);
    // The freed slot 2 is used before the unused ones from 9 on. One removed and one added keeps
    // the count at 9.
    EXPECT_EQ(m_list.Add(new CSpriteAnimObject), 2);
    EXPECT_EQ(m_list.Count(), 9);
    float x = 5, y = 5, z = 5;
    m_list.GetPosition(40, x, y, z);
    EXPECT_EQ(x, 5.f) << "out of range: nothing written";
    // Slot 12 lies within the capacity of 16 but is empty: here the position is written as 0,
    // unlike for 40, which is out of range.
    m_list.GetPosition(12, x, y, z);
    EXPECT_EQ(x, 0.f);
    m_list.FreeAll();
    EXPECT_EQ(m_list.Capacity(), 0);
}

TEST_F(SpriteAnimListTest, AMissingAnimationDrawsNothing)
{
    RecordingSpriteRenderer renderer;
    TSpriteAnimSetup setup;
    // No animation with this number was added. Path, list and slot are in order, so the missing
    // animation alone keeps the sprite from being drawn.
    setup.animation = 500;
    setup.list = kSpriteAnimTestList;
    auto* object = new CSpriteAnimObject;
    object->Init(std::make_unique<CFixedPath>(0.f, 0.f, 0.f), setup);
    m_list.Add(object);
    m_list.UpdateAll();
    m_list.Draw(&renderer, nullptr, 0, 0, 0);
    EXPECT_TRUE(renderer.draws.empty());
}

} // namespace

namespace {

TEST_F(SpriteAnimListTest, ATrailDrawsItsFramesFromTheOldestPositionToTheNewest)
{
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    RecordingSpriteRenderer renderer;
    TSpriteAnimSetup setup;
    setup.animation = AddFrames(3);
    setup.list = kSpriteAnimTestList;
    auto* trail = new CSpriteAnimTrail;
    trail->Init(std::make_unique<CBallisticPath>(0.f, 0.f, 0.f, 10.f, 0.f, 0.f), setup);
    m_list.Add(trail);
    // One update more than the trail has frames. The path passes 10, 20, 30 and 40, and the oldest
    // position has to drop out.
    for (int i = 0; i < 4; ++i)
        m_list.UpdateAll();
    m_list.Draw(&renderer, nullptr, 0, 0, 0);
    ASSERT_EQ(renderer.draws.size(), 3u);
    // Positions 20, 30, 40 (frames 0, 1, 2 with x offsets 0, 1, 2), blend 4.
    EXPECT_EQ(renderer.draws[0].x, 320 + 20 + 0);
    EXPECT_EQ(renderer.draws[1].x, 320 + 30 + 1);
    EXPECT_EQ(renderer.draws[2].x, 320 + 40 + 2);
    EXPECT_EQ(renderer.draws[0].blend, 4);
}

TEST_F(SpriteAnimListTest, AnAgentBoundObjectStandsFortyAboveItsAgent)
{
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    // The test programs put the hooks back after every test.
    static float agentPoint[3] = {100.f, 0.f, 0.f};
    g_MotionPathHooks.agentWorldPoint = [](int32_t agent, float* point) {
        if (agent != 7)
            return false;
        std::copy(agentPoint, agentPoint + 3, point);
        return true;
    };
    RecordingSpriteRenderer renderer;
    TSpriteAnimSetup setup;
    setup.animation = AddFrames(2);
    setup.list = kSpriteAnimTestList;
    auto* object = new CSpriteAnimAgent;
    object->Init(7, setup);
    m_list.Add(object);
    m_list.UpdateAll();
    // Moved after the update and before the drawing. The expected x contains 150 and not 100, so
    // the agent's place is asked for when drawing.
    agentPoint[0] = 150.f;
    m_list.Draw(&renderer, nullptr, 0, 0, 0);
    ASSERT_EQ(renderer.draws.size(), 1u);
    // The last 1 is the x offset of frame 1, reached after one update.
    EXPECT_EQ(renderer.draws[0].x, 320 + 150 + 1);
    EXPECT_EQ(renderer.draws[0].y, 240 - 40);
}

} // namespace
