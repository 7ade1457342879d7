// The fire breaths: the pulses they shoot on, the light every fifth shot,
// the mouth on a mirrored caster, the tracking breath's aim and their saved
// records.
#include "ProjectileFixture.h"

#include "core/SaveStream.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "effects/MotionPath.h"
#include "spells/DragonFire.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/SpellInstance.h"
#include "support/ManagerTestSupport.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Drives the fire breaths pulse by pulse against a fake spell instance and reads the results off
// the projectile list. The fixture supplies caster, target, phase lengths and, where the mouth
// matters, a picture with known hot spots; a test ticks a breath and then inspects each shot's
// visuals, damage, owner and path. Whether the glow drawing pointer is set decides the breath's
// rhythm, so tests choose it before they tick. That pointer, the image manager and the visual
// manager are globals swapped for a test and put back afterwards.
void NoGlowLine() {}

class DragonFireTest : public ProjectileFixture {
protected:
    void SetUp() override
    {
        ProjectileFixture::SetUp();
        // Tests overwrite this global through SetGlowPath, so the value found here is kept for
        // TearDown.
        m_previousGlow = DllVorskedGlowDrawLine;
        m_instance.cast = 10;
        // The phases add up to 10 + 10 + 40 = 60 pulses, plus 5 of the after phase. The shot and
        // end counts expected below, 60 and 65, follow from these four numbers.
        m_instance.connect = 10;
        m_instance.execute = 40;
        m_instance.after = 5;
        m_instance.source.id = 6;
        // The tests write their aim into targets[0], so one record has to exist.
        m_instance.targets.resize(1);
    }
    void TearDown() override
    {
        DllVorskedGlowDrawLine = m_previousGlow;
        // The fixture's own image manager is destroyed with the fixture, after TearDown; the
        // global must stop pointing at it before then.
        g_ImageManager = m_previousImages;
        ProjectileFixture::TearDown();
    }
    void SetGlowPath(bool on)
    {
        // NoGlowLine takes no arguments and is cast to the drawing function's type; it serves as a
        // non-null address that selects the quick rhythm, while null selects the slow one.
        DllVorskedGlowDrawLine = on ? reinterpret_cast<decltype(DllVorskedGlowDrawLine)>(&NoGlowLine) : nullptr;
    }
    // The counters a breath shot on, and those whose shot carried a light.
    void Breathe(CDragonFire& breath, int32_t pulses, std::vector<int32_t>& shots, std::vector<int32_t>& lights)
    {
        for (int32_t pulse = 0; pulse < pulses; ++pulse) {
            // A shot is recognised by the live count growing across one Tick. This works because
            // only the breath is ticked here, not the projectiles, so none expires in between.
            const int32_t before = Projectiles().LiveCount();
            // Read before Tick, which advances the counter: the first shot is thus recorded as 0.
            const int32_t counter = breath.frameCounter;
            breath.Tick();
            if (Projectiles().LiveCount() == before)
                continue;
            shots.push_back(counter);
            // The newest shot is taken to be in the last slot, which holds when the list was
            // cleared before the breath began.
            const CProjectile* shot = Projectiles().At(Projectiles().Count() - 1);
            if (shot && shot->visuals[1])
                lights.push_back(counter);
        }
    }
    // An image of 40 pixels' width whose hot-spot pairs are (k + 1, 10 k + 2).
    void GiveSourceAPicture(bool mirrored)
    {
        // On a second call the old manager goes first and its picture after it, so no manager is
        // left holding a freed sprite.
        m_images = ImagesWithCounts({});
        g_ImageManager = m_images.get();
        std::vector<uint16_t> pixels(40 * 4, 1);
        m_picture.reset(CreateSprite16(pixels.data(), 40, 4));
        int16_t points[12];
        // Six pairs fill the 12 values: pair 1 is (2, 12) and pair 4 is (5, 42). As no two pairs
        // are alike, a mouth taken from the wrong pair shows up in the position.
        for (int16_t k = 0; k < 6; ++k) {
            points[2 * k] = int16_t(k + 1);
            points[2 * k + 1] = int16_t(10 * k + 2);
        }
        const int32_t index = m_images->AddImage(m_picture.get(), 0, points, -1);
        CSpellTarget& source = m_instance.source;
        source.imageIndex = m_images->RequestImage(index, 0);
        source.imageList = 0;
        source.picture = m_picture.get();
        source.kind = mirrored ? kTargetKindMirrored : 0;
        source.projX = 1000;
        source.projY = 50;
        source.projZ = 2000;
    }

    struct SpriteFree {
        // FreeSprite wants the address of a pointer; it gets that of the local parameter, so the
        // unique_ptr's own pointer is left alone.
        void operator()(TSprite* sprite) const { FreeSprite(&sprite); }
    };
    CSpellInstance m_instance;
    decltype(DllVorskedGlowDrawLine) m_previousGlow = nullptr;
    std::unique_ptr<TSprite, SpriteFree> m_picture;
    // Declared after m_picture and therefore destroyed before it, as the manager was handed the
    // raw sprite pointer.
    std::unique_ptr<CImageManager> m_images;
    // Captured when the fixture is constructed, before a test can install its own manager.
    CImageManager* m_previousImages = g_ImageManager;
};

// With glow, 21 pulses cover counters 0 to 20 and give 11 shots; shots 0, 5 and 10 carry the
// light, on counters 0, 10 and 20. Without glow, 64 pulses give 13 shots, the last on counter 60,
// and the same shot numbers fall on counters 0, 25 and 50.
TEST_F(DragonFireTest, ABreathShootsEverySecondOrFifthPulseWithALightOnEveryFifthShot)
{
    const struct {
        bool glow;
        std::vector<int32_t> shots, lights;
        int32_t damage;
    } cases[] = {
        {true, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, {0, 10, 20}, 1},
        {false, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}, {0, 25, 50}, 2},
    };
    // The shots hand their visuals, the light among them, to a visual manager.
    TempDir dir;
    CMagicVisualManager manager;
    CMagicVisualManager* previous = g_MagicVisualManager;
    g_MagicVisualManager = &manager;
    for (const auto& c : cases) {
        Projectiles().Clear();
        SetGlowPath(c.glow);
        CDragonFire breath;
        breath.instance = &m_instance;
        breath.Start(0);
        std::vector<int32_t> shots, lights;
        Breathe(breath, c.glow ? 21 : 64, shots, lights);
        EXPECT_EQ(shots, c.shots) << c.glow;
        EXPECT_EQ(lights, c.lights) << c.glow;
        const CProjectile* shot = Projectiles().At(0);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->TypeName(), "Dragon Fire");
        EXPECT_EQ(shot->shooter, 6);
        EXPECT_EQ(shot->damage, c.damage);
        EXPECT_FALSE(shot->onHit.Empty());
    }
    // The shots go first, then the visuals they handed over, and last the global is restored,
    // because the manager is a local that dies with this test.
    Projectiles().Clear();
    manager.ClearAll();
    g_MagicVisualManager = previous;
    // The after phase shoots nothing, and the breath then ends.
    Projectiles().Clear();
    CDragonFire breath;
    breath.instance = &m_instance;
    // Counter 61 lies just past the 60 shooting pulses. Ticks on 61, 62, 63 and 64 are the last
    // four of the 65, so the loop's limit is just enough to reach the end.
    breath.frameCounter = 61;
    std::vector<int32_t> shots, lights;
    int32_t result = 0;
    for (int32_t pulse = 0; pulse < 4 && !result; ++pulse) {
        result = breath.Tick();
    }
    EXPECT_EQ(Projectiles().LiveCount(), 0);
    EXPECT_EQ(result, 1);
}

TEST_F(DragonFireTest, ABreathWhoseTypeIsNotRegisteredNeverShootsAndEndsNormally)
{
    // The breath looks up its creator while it is constructed, so the type is unregistered only
    // around that one declaration. Putting it back at once keeps later tests working, and the
    // breath still holds the null it found.
    const TProjectileCreator creator = FindProjectileCreator("Dragon Fire");
    RegisterProjectileType("Dragon Fire", nullptr);
    CDragonFire breath;
    RegisterProjectileType("Dragon Fire", creator);
    EXPECT_EQ(breath.creator, nullptr);
    breath.instance = &m_instance;
    int32_t result = 0, pulses = 0;
    // The limit of 100 stops the loop should the breath never end; the normal end comes after 10 +
    // 10 + 40 + 5 = 65 pulses.
    while (!result && pulses < 100) {
        result = breath.Tick();
        ++pulses;
    }
    EXPECT_EQ(pulses, 65);
    EXPECT_EQ(Projectiles().LiveCount(), 0);
}

TEST_F(DragonFireTest, AMirroredCastersMouthLiesAtTheWidthLessTheHotSpot)
{
    SetGlowPath(true);
    for (bool mirrored : {false, true}) {
        Projectiles().Clear();
        GiveSourceAPicture(mirrored);
        CDragonFire breath;
        breath.instance = &m_instance;
        // One pulse is enough, since a breath shoots on counter 0.
        breath.Tick();
        ASSERT_EQ(Projectiles().LiveCount(), 1);
        float x = 0, y = 0, z = 0;
        Projectiles().At(0)->path->GetPosition(x, y, z);
        // Pair 4 is (5, 42): x moves by 5 + 42, or 40 - 5 + 42; z by -84.
        EXPECT_FLOAT_EQ(x, mirrored ? 1077.0f : 1047.0f);
        EXPECT_FLOAT_EQ(y, 50.0f);
        // The hot spot's height of 42 counts twice here, giving 1916, while y keeps the caster's
        // 50.
        EXPECT_FLOAT_EQ(z, 2000.0f - 84.0f);
    }
}

// At the slow rhythm six ticks cover counters 0 to 5 and give two shots, on 0 and 5. The target
// moves from 3000 to 5000 between them, so a breath that kept its first aim would send both off
// alike.
TEST_F(DragonFireTest, TheTrackingBreathAimsAtTheTargetAtEachShotWithoutAlignment)
{
    SetGlowPath(false);
    GiveSourceAPicture(false);
    CDragonFireTrackingTarget breath;
    breath.instance = &m_instance;
    breath.Start(0);
    EXPECT_STREQ(breath.GetClassName(), "CDragonFireTrackingTarget");
    m_instance.targets[0].projX = 3000;
    breath.Tick();
    m_instance.targets[0].projX = 5000;
    for (int i = 0; i < 5; ++i)
        breath.Tick();
    ASSERT_EQ(Projectiles().LiveCount(), 2);
    for (int32_t slot = 0; slot < 2; ++slot) {
        const CProjectile* shot = Projectiles().At(slot);
        EXPECT_EQ(shot->alignment, -1);
        EXPECT_EQ(shot->damage, 25);
        float x = 0, y = 0, z = 0;
        // Projectiles are never ticked here, so even the older shot is still at the mouth it left.
        shot->path->GetPosition(x, y, z);
        // Pair 1 is (2, 12): the mouth 2 to the right and 12 lower.
        EXPECT_FLOAT_EQ(x, 1002.0f);
        EXPECT_FLOAT_EQ(y, 38.0f);
        const auto* path = static_cast<const CBallisticPath*>(shot->path.get());
        EXPECT_GT(path->P(3), 0.0f);
    }
    const auto* first = static_cast<const CBallisticPath*>(Projectiles().At(0)->path.get());
    const auto* second = static_cast<const CBallisticPath*>(Projectiles().At(1)->path.get());
    EXPECT_NE(first->P(3), second->P(3)) << "each shot takes the target where it is";
}

// A saved aim of any float value: the shot still flies towards it.
TEST_F(DragonFireTest, ABreathLoadedWithAnAimOutOfReachShootsTowardsIt)
{
    TempDir dir;
    CMagicVisualManager manager;
    CMagicVisualManager* previous = g_MagicVisualManager;
    g_MagicVisualManager = &manager;
    SetGlowPath(true);
    // The caster stands at 1000 so that an aim of 0 lies to its left; at 0 the NaN case would have
    // no side to fly to.
    m_instance.source.projX = 1000;
    struct Case {
        float aim;
        int sign;
    };
    for (const Case c : {Case{-1e30f, -1}, Case{1e30f, 1}, Case{-std::numeric_limits<float>::infinity(), -1},
                         Case{std::numeric_limits<float>::quiet_NaN(), -1}}) {
        SCOPED_TRACE(c.aim);
        Projectiles().Clear();
        CDragonFire saved;
        saved.target[0] = c.aim;
        FILE* file = std::fopen("breath.bin", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        saved.Save(stream);
        // Closing writes out the buffered record before the file is opened for reading.
        std::fclose(file);
        file = std::fopen("breath.bin", "rb");
        stream.SetFile(file);
        CDragonFire loaded;
        loaded.Load(stream);
        std::fclose(file);
        // The instance is not part of the record, so a loaded breath must be given one before it
        // ticks.
        loaded.instance = &m_instance;
        loaded.Tick();
        ASSERT_EQ(Projectiles().LiveCount(), 1);
        const auto* path = dynamic_cast<const CBallisticPath*>(Projectiles().At(0)->path.get());
        ASSERT_NE(path, nullptr);
        // The sign of P(3) tells the side the shot flies to: positive towards greater x.
        EXPECT_EQ(path->P(3) > 0 ? 1 : -1, c.sign) << "a NaN aims at 0, left of the caster";
    }
    Projectiles().Clear();
    manager.ClearAll();
    g_MagicVisualManager = previous;
}

TEST_F(DragonFireTest, TheBreathsRecordsReadBack)
{
    TempDir dir;
    CDragonFire breath;
    breath.instance = &m_instance;
    m_instance.targets[0].projX = 11;
    m_instance.targets[0].projY = 22;
    m_instance.targets[0].projZ = 33;
    // Start copies the target's position into the breath's aim, which is how 11, 22 and 33 get
    // into the record.
    breath.Start(0);
    breath.frameCounter = 7;
    CDragonFireTrackingTarget tracking;
    tracking.frameCounter = 9;
    FILE* file = std::fopen("breath.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    breath.Save(stream);
    tracking.Save(stream);
    std::fclose(file);
    // The breath writes 4 bytes of counter and 12 for the three floats of its aim. The tracking
    // breath writes its counter alone, as it takes its aim anew at each shot.
    EXPECT_EQ(ReadWholeFile("breath.bin").size(), size_t(4 + 12 + 4));
    file = std::fopen("breath.bin", "rb");
    stream.SetFile(file);
    // The records are read in the order they were written.
    CDragonFire loaded;
    loaded.Load(stream);
    CDragonFireTrackingTarget loadedTracking;
    loadedTracking.Load(stream);
    std::fclose(file);
    EXPECT_EQ(loaded.frameCounter, 7);
    EXPECT_EQ((std::vector<float>(loaded.target, loaded.target + 3)), (std::vector<float>{11, 22, 33}));
    EXPECT_EQ(loadedTracking.frameCounter, 9);
}

} // namespace
