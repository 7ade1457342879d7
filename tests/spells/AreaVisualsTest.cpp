// The element visuals of the smoke wall and the spike field (rising,
// lingering or standing while their element lives, sinking after), the
// smoke wall dropping elements where its source moved, and the meteor
// shower's 23 meteors.
#include "ProjectileFixture.h"

#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"
#include "spells/MagicSmokeWall.h"
#include "spells/MagicSpikes.h"
#include "spells/MeteorShower.h"
#include "support/ManagerTestSupport.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Animation n of list 2 has 3 + n % 4 frames.
constexpr int32_t kElementAnimations = 200;

// Lengths run from 3 to 6, and an even id and the odd one after it always differ: 154 gives 3 + 2
// = 5 frames, 155 gives 3 + 3 = 6. A smoke element that mixed up its rising and lingering
// animations would therefore change over at the wrong tick.
int32_t ElementFrames(int32_t animation)
{
    return 3 + animation % 4;
}

// Swaps in an animation manager filled with generated animations, so each test can work out from
// an id how many frames a visual has to show. The tests set the fields of m_instance, the visuals'
// host, by hand instead of running a spell.
class AreaVisualsTest : public ProjectileFixture {
protected:
    void SetUp() override
    {
        ProjectileFixture::SetUp();
        m_images = ImagesWithCounts({});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        const uint16_t pixels[4] = {1, 2, 3, 4};
        // The order of adding matters, because the tests treat the loop index as the animation's
        // id when they call ElementFrames on the id a visual picked. The highest id they expect is
        // 192, so 200 animations cover them all.
        for (int32_t i = 0; i < kElementAnimations; ++i) {
            std::vector<TSprite*> sprites(size_t(ElementFrames(i)));
            for (TSprite*& sprite : sprites)
                sprite = CreateSprite16(pixels, 2, 2);
            m_animations->AddGeneratedAnimation(sprites.data(), int32_t(sprites.size()), nullptr, nullptr, 2, 2,
                                                nullptr, nullptr, nullptr);
            for (TSprite*& sprite : sprites)
                FreeSprite(&sprite);
        }
        // The global is a plain pointer to a manager this fixture owns, so the old one is kept for
        // TearDown to put back before m_animations is destroyed.
        m_previousAnimations = g_AnimationManager;
        g_AnimationManager = m_animations.get();
        m_instance.cast = m_instance.connect = 0;
        // The visual tests use -1 for a host that still lives, and end it by setting execute to 5
        // or 10.
        m_instance.execute = -1;
        m_instance.targets.resize(1);
    }
    void TearDown() override
    {
        g_AnimationManager = m_previousAnimations;
        ProjectileFixture::TearDown();
    }
    // The frames an element shows over `frames` ticks.
    template <typename T>
    std::vector<int32_t> Shown(T& visual, int32_t frames)
    {
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < frames; ++i) {
            // The frame is read before the tick, so the first entry is what the visual shows as it
            // stands now. The visual stays ticked afterwards, and a second call goes on where the
            // first stopped.
            shown.push_back(visual.ShownFrame());
            visual.Tick();
        }
        return shown;
    }

    // Declared before m_animations, which is given a pointer to it. Members are destroyed in
    // reverse order, so the images outlive the animation manager.
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    CAnimationManager* m_previousAnimations = nullptr;
    CSpellInstance m_instance;
};

// The frame and its animation are compared together, since a number alone is ambiguous: frame 0
// occurs in the rising and in the lingering animation.
struct TSmokeFrame {
    int32_t frame;
    bool lingers;
    bool operator==(const TSmokeFrame&) const = default;
};

TEST_F(AreaVisualsTest, ASmokeElementRisesLingersWhileItsHostLivesAndSinksBackwardsAfter)
{
    SeedRand(1);
    CMagicSmokeWallVis smoke;
    smoke.instance = &m_instance;
    smoke.Start(0);
    ASSERT_GE(smoke.rising.id, 154);
    ASSERT_LE(smoke.rising.id, 158);
    // With the range above this leaves 154, 156 and 158 for rising, each paired with the odd id
    // after it for lingering.
    EXPECT_EQ(smoke.rising.id % 2, 0);
    EXPECT_EQ(smoke.lingering.id, smoke.rising.id + 1);
    // If 156 is picked, r is 3 and l is 4. The 15 ticks below then show 0, 1, 2 rising and 0 to 3
    // three times lingering.
    const int32_t r = ElementFrames(smoke.rising.id), l = ElementFrames(smoke.lingering.id);
    std::vector<TSmokeFrame> shown;
    for (int32_t i = 0; i < r + 3 * l; ++i) {
        bool lingers = false;
        const int32_t frame = smoke.ShownFrame(lingers);
        shown.push_back({frame, lingers});
        smoke.Tick();
    }
    for (int32_t i = 0; i < r; ++i)
        EXPECT_EQ(shown[size_t(i)], (TSmokeFrame{i, false})) << i;
    for (int32_t i = r; i < r + 3 * l; ++i)
        EXPECT_EQ(shown[size_t(i)], (TSmokeFrame{(i - r) % l, true})) << "it loops without end: " << i;
    // The sink start stays unset while the host lives, however long the element has lingered.
    EXPECT_EQ(smoke.sinkStart, 0);

    // The host ended: the rising animation backwards from its last frame.
    m_instance.execute = 5;
    // Taken before the first frame is asked for after the end. The check after the loop shows that
    // the sink start is fixed at this count and that later ticks do not move it. With r = 3 the
    // frames are 2, 1, 0 and then -1 for nothing.
    const int32_t start = smoke.frameCounter;
    for (int32_t i = 0; i <= r; ++i) {
        bool lingers = false;
        EXPECT_EQ(smoke.ShownFrame(lingers), i < r ? r - 1 - i : -1) << i;
        EXPECT_FALSE(lingers);
        smoke.Tick();
    }
    EXPECT_EQ(smoke.sinkStart, start);
}

// A saved sink start and frame counter may hold any value: a sinking
// element then shows a frame of its rising animation or nothing.
TEST_F(AreaVisualsTest, ASavedSinkStartOfAnyValueShowsNoFrameOutsideTheAnimation)
{
    struct Case {
        int32_t counter, sinkStart;
    };
    m_instance.execute = 5;
    // Frames since the sink start are counter minus start, and these pairs strain that difference.
    // The first wraps in 32 bits to -1, which counted back from the last frame would land one past
    // it; the second is -990; the third wraps to 2.
    for (const Case c : {Case{INT32_MAX, INT32_MIN}, Case{10, 1000}, Case{INT32_MIN + 1, INT32_MAX}}) {
        SCOPED_TRACE(c.counter);
        CMagicSmokeWallVis smoke;
        smoke.instance = &m_instance;
        smoke.Start(0);
        smoke.frameCounter = c.counter;
        smoke.sinkStart = c.sinkStart;
        bool lingers = false;
        const int32_t frame = smoke.ShownFrame(lingers);
        EXPECT_LT(frame, ElementFrames(smoke.rising.id));
        CMagicSpikesVis spike;
        spike.instance = &m_instance;
        spike.Start(0);
        spike.frameCounter = c.counter;
        spike.sinkStart = c.sinkStart;
        EXPECT_LT(spike.ShownFrame(), ElementFrames(spike.spike.id));
    }
}

TEST_F(AreaVisualsTest, ASpikeStandsOnItsLastFrameWhileItsHostLives)
{
    SeedRand(2);
    CMagicSpikesVis spike;
    spike.instance = &m_instance;
    spike.Start(0);
    const int32_t id = spike.spike.id;
    // These ids have 3, 4 and 3 frames. A spike of 3 frames has to show 0, 1 and then 2 five times
    // over the r + 4 ticks.
    EXPECT_TRUE(id == 160 || id == 161 || id == 192) << id;
    const int32_t r = ElementFrames(id);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < r + 4; ++i)
        expected.push_back(std::min(i, r - 1));
    EXPECT_EQ(Shown(spike, r + 4), expected);
    // The same spike goes on from where the first Shown left it, so its sinking begins at the last
    // frame: 2, 1, 0, -1 for 3 frames.
    m_instance.execute = 10;
    std::vector<int32_t> sinking;
    for (int32_t i = r - 1; i >= -1; --i)
        sinking.push_back(i);
    EXPECT_EQ(Shown(spike, r + 1), sinking);
    // Sunk, it draws nothing.
    CRecordingScriptTarget recorder;
    g_ScriptRuntime.SetDrawTarget(&recorder);
    spike.Execute();
    EXPECT_TRUE(recorder.effects.empty());
    // Standing, its frame with alpha, 9 in front of its host.
    m_instance.execute = -1;
    // The host's height sets the depth the element is drawn at: 40 - 9 = 31.
    m_instance.targets[0].height = 40;
    spike.Execute();
    ASSERT_EQ(recorder.effects.size(), 1u);
    EXPECT_EQ(recorder.effects[0].flags, 0x200000);
    EXPECT_EQ(recorder.effects[0].depth, 31);
    EXPECT_EQ(recorder.effects[0].alpha, 255);
    // The recorder is a local, so the runtime must let go of it before the test returns.
    g_ScriptRuntime.SetDrawTarget(nullptr);
}

TEST_F(AreaVisualsTest, ReloadingAnElementKeepsItsCountersAndPicksItsAnimationsAgain)
{
    TempDir dir;
    std::map<int32_t, int32_t> picked;
    // Several seeds are needed because one load could pick the same pair as another by chance. The
    // map's size is the number of different rising ids seen.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SeedRand(seed);
        CMagicSmokeWallVis smoke;
        smoke.Start(0);
        smoke.frameCounter = 9;
        smoke.sinkStart = 7;
        FILE* file = std::fopen("smoke.bin", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        smoke.Save(stream);
        // Closing writes out what is still buffered, so the file must be closed before it is
        // opened again for reading.
        std::fclose(file);
        CMagicSmokeWallVis loaded;
        file = std::fopen("smoke.bin", "rb");
        stream.SetFile(file);
        loaded.Load(stream);
        EXPECT_EQ(std::fgetc(file), EOF) << "the counter and the sink start, 8 bytes";
        std::fclose(file);
        EXPECT_EQ(loaded.frameCounter, 9);
        EXPECT_EQ(loaded.sinkStart, 7);
        ++picked[loaded.rising.id];
        EXPECT_EQ(loaded.lingering.id, loaded.rising.id + 1);
    }
    EXPECT_GT(picked.size(), 1u) << "a new random pair on each load";
}

TEST_F(AreaVisualsTest, TheSmokeWallDropsAnElementEveryEightFramesItsSourceMoved)
{
    CMagicSmokeWall wall;
    ASSERT_NE(wall.creator, nullptr) << "the wall's element kind is registered";
    const int32_t mage = AddAgent(archers, 4, 4);
    m_instance.source.id = mage;
    m_instance.source.kind = kTargetKindNpc;
    m_instance.source.x = 100;
    m_instance.source.y = 0;
    m_instance.source.z = 200;
    // The wall's time is 4 + 4 + 100 = 108 frames, well beyond the 64 ticked in the two loops
    // below.
    m_instance.cast = 4;
    m_instance.connect = 4;
    m_instance.execute = 100;
    wall.instance = &m_instance;
    // These 40 ticks hold five eighth frames, yet only one element may appear, since the source
    // has not moved between them.
    for (int32_t i = 0; i < 40; ++i)
        wall.Tick();
    ASSERT_EQ(Projectiles().LiveCount(), 1) << "one element while the source stands";
    const CProjectile& element = *Projectiles().At(0);
    EXPECT_EQ(element.TypeName(), kSmokeElementType);
    EXPECT_EQ(element.shooter, mage);
    EXPECT_EQ(element.alignment, archers);
    EXPECT_EQ(element.damage, 10);
    EXPECT_EQ(element.onHit.function, CProjectile::HitTarget);
    // Moving one unit a tick, the source has a new place at each of the three eighth frames in
    // these 24 ticks: 1 + 3 = 4 elements.
    for (int32_t i = 0; i < 24; ++i) {
        m_instance.source.x += 1;
        wall.Tick();
    }
    EXPECT_EQ(Projectiles().LiveCount(), 4) << "one more at each eighth frame";
    // Past cast, connect and execute it drops no more.
    wall.frameCounter = 112;
    m_instance.source.x += 50;
    wall.Tick();
    EXPECT_EQ(Projectiles().LiveCount(), 4);
}

TEST_F(AreaVisualsTest, TheMeteorShowerLaunchesTwentyThreeMeteorsAroundItsSource)
{
    SeedRand(9);
    const int32_t mage = AddAgent(orcs, 2, 2);
    m_instance.source.id = mage;
    m_instance.source.kind = kTargetKindNpc;
    m_instance.source.x = 1000;
    m_instance.source.y = 50;
    m_instance.source.z = 2000;
    CMeteorShower shower;
    shower.instance = &m_instance;
    shower.Start(0);
    ASSERT_EQ(Projectiles().LiveCount(), 23);
    std::map<std::string, int32_t> counts;
    for (int32_t slot = 0; slot < Projectiles().Count(); ++slot) {
        const CProjectile& meteor = *Projectiles().At(slot);
        ++counts[meteor.TypeName()];
        EXPECT_EQ(meteor.shooter, mage);
        EXPECT_EQ(meteor.alignment, orcs);
        const int32_t damage = meteor.TypeName() == "Large Meteor" ? 10 : meteor.TypeName() == "Medium Meteor" ? 5 : 2;
        EXPECT_EQ(meteor.damage, damage);
        float at[3];
        // No projectile has been updated yet, so this is where the meteor starts. For this source
        // x lies in 800 to 1199, z in 1600 to 2399, and y is 200 to 349 plus the screen height,
        // which puts the start above the view.
        meteor.path->GetPosition(at[0], at[1], at[2]);
        EXPECT_GE(at[0], 1000 - 200);
        EXPECT_LT(at[0], 1000 + 200);
        EXPECT_GE(at[1], 50 + 150 + g_ScreenHeight);
        EXPECT_LT(at[1], 50 + 300 + g_ScreenHeight);
        EXPECT_GE(at[2], 2000 - 400);
        EXPECT_LT(at[2], 2000 + 400);
    }
    EXPECT_EQ(counts, (std::map<std::string, int32_t>{{"Large Meteor", 3}, {"Medium Meteor", 6}, {"Small Meteor", 14}}));

    // A program without the medium meteors launches the others.
    Projectiles().Clear();
    // The creator is kept and registered again before the check, because the registry is shared
    // and later tests need the medium kind. Without its 6 meteors, 23 - 6 = 17 remain.
    const TProjectileCreator medium = FindProjectileCreator("Medium Meteor");
    RegisterProjectileType("Medium Meteor", nullptr);
    shower.Start(0);
    RegisterProjectileType("Medium Meteor", medium);
    EXPECT_EQ(Projectiles().LiveCount(), 17);
}

TEST_F(AreaVisualsTest, TheElementKindsStandWhereTheyAreMadeForTheirLife)
{
    const struct {
        const char* name;
        const char* visual;
        int32_t pierce;
    } cases[] = {{"Wall Smoke Element", "CMagicSmokeWallVis", 1}, {"Spike Element", "CMagicSpikesVis", 0}};
    for (const auto& c : cases) {
        // The target at 500, 500, 500 lies far from the start, so an element whose path flew
        // towards it would have left 10, 20, 30 after the one step below. The last argument is the
        // life.
        std::unique_ptr<CProjectile> p(CreateProjectile(c.name, 10, 20, 30, 500, 500, 500, 17));
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->life, 17) << c.name;
        ASSERT_NE(p->visuals[0], nullptr);
        EXPECT_STREQ(p->visuals[0]->GetClassName(), c.visual);
        EXPECT_EQ(p->pierce, c.pierce) << c.name;
        EXPECT_EQ(p->linger, 1) << c.name;
        float at[3];
        p->path->Step();
        p->path->GetPosition(at[0], at[1], at[2]);
        EXPECT_EQ(at[0], 10.0f);
        EXPECT_EQ(at[1], 20.0f);
        EXPECT_EQ(at[2], 30.0f);
    }
}

} // namespace
