// The projectile types drawn by their visuals alone, the helix, braid and
// spiral paths they fly, and the laser ribbon behind the Spline Laser Arrow.
#include "ProjectileFixture.h"

#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "graphics/Sprite.h"
#include "spells/LaserRibbon.h"
#include "spellfx/MagicVisual.h"
#include "effects/MotionPath.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using ProjectileVisualTypesTest = ProjectileFixture;

// Lists the visuals slot by slot, each name followed by a space and an empty slot written as "-".
// A trail with two free slots reads "CEffectSmokeTrail - - ", so the expected strings below need
// their trailing space and fix the order of the slots too.
std::string ClassesOf(const CProjectile& p)
{
    std::string names;
    for (const CMagicVisual* visual : p.visuals)
        names += std::string(visual ? visual->GetClassName() : "-") + " ";
    return names;
}

TEST_F(ProjectileVisualTypesTest, EveryVisualTypeHasItsFlightVisualsAndFlags)
{
    // A fixed seed keeps the creation repeatable, as some of these types, the meteors among them,
    // draw random numbers when made.
    SeedRand(3);
    const struct {
        const char* name;
        int32_t life;
        const char* visuals;
        int32_t pierce, linger;
        bool noDamage;
    } cases[] = {
        {"Flare Arrow", 32, "CInterpreterSpell - - ", 0, 0, false},
        {"Laser Trail Arrow", 32, "CInterpreterSpell - - ", 0, 0, false},
        {"Helix Arrow", 32, "CEffectSmokeTrail CFireBallSpell CFireBallExplosionSpell ", 0, 0, false},
        {"Spline Laser Arrow", 46, "CLaserRibbonSpell - - ", 0, 0, false},
        {"Knife Disc", 32, "CInterpreterSpell - - ", 0, 1, false},
        {"Shockwave", 31, "CInterpreterSpell - - ", 0, 0, true},
        {"Golden Shockwave", 13, "CInterpreterSpell - - ", 0, 0, true},
        {"Knife Disc Spiral2", 120, "CInterpreterSpell - - ", 0, 1, false},
        {"Knife Disc Spiral3", 120, "CInterpreterSpell - - ", 0, 1, false},
        {"Shield Impact", 12, "CShieldImpactMagic - - ", 1, 0, false},
        {"Large Meteor", 300, "CEffectSmokeTrail CInterpreterSpell CFireBallExplosionSpell ", 0, 0, false},
        {"Medium Meteor", 300, "CInterpreterSpell CFireBallExplosionSpell - ", 0, 0, false},
        {"Small Meteor", 300, "CInterpreterSpell CFireBallExplosionSpell - ", 0, 0, false},
        {"Mummy", 31, "CInterpreterSpell - - ", 0, 0, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CProjectile> p(CreateProjectile(c.name, 0, 10, 0, 300, 10, 400, 1));
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->TypeName(), c.name);
        EXPECT_EQ(p->life, c.life) << c.name;
        EXPECT_EQ(ClassesOf(*p), c.visuals) << c.name;
        EXPECT_EQ(p->sprite, nullptr) << c.name;
        EXPECT_EQ(p->pierce, c.pierce) << c.name;
        EXPECT_EQ(p->linger, c.linger) << c.name;
        // Only the rows marked noDamage are checked for damage; the other rows say nothing about
        // theirs.
        if (c.noDamage) {
            EXPECT_EQ(p->damage, 0) << c.name;
        }
    }
    // The script visuals name their objects in projectile.mgc.
    std::unique_ptr<CProjectile> gold(CreateProjectile("Golden Shockwave", 0, 0, 0, 0, 0, 0, 0));
    // The static_cast is unchecked and relies on slot 0 holding a CInterpreterSpell, which the
    // table above has just established for this type. The script object's name also differs from
    // the projectile's: "Golden Shockwave" plays "Shockwave Gold".
    const auto* script = static_cast<const CInterpreterSpell*>(gold->visuals[0].Get());
    EXPECT_EQ(script->interpreter->spellName, "Shockwave Gold");
    EXPECT_EQ(script->interpreter->file, "projectile.mgc");
}

TEST_F(ProjectileVisualTypesTest, TheHelixTypesMakeNoProjectileWhenSourceAndTargetCoincide)
{
    // A line between equal points has no direction to fly along, so the result is null, and code
    // that creates these types must be ready for that.
    EXPECT_EQ(CreateProjectile("Helix Arrow", 5, 6, 7, 5, 6, 7, 0), nullptr);
    EXPECT_EQ(CreateProjectile("Spline Laser Arrow", 5, 6, 7, 5, 6, 7, 0), nullptr);
}

TEST_F(ProjectileVisualTypesTest, MeteorsFallFromWhereTheyAreMade)
{
    const struct {
        const char* name;
        int32_t spread;
    } cases[] = {{"Large Meteor", 4}, {"Medium Meteor", 6}, {"Small Meteor", 8}};
    for (const auto& c : cases) {
        SeedRand(11);
        // Repeats the draw that creation will make, then seeds again so that it makes the same
        // one. This holds only while the fall speed is the first random number drawn. For the
        // large meteor the result lies between -30 and -33.
        const int32_t expected = -30 - Rand() % c.spread;
        SeedRand(11);
        std::unique_ptr<CProjectile> p(CreateProjectile(c.name, 100, 2000, 50, 999, 999, 999, 0));
        // The target of 999 on every axis is there to be ignored: after one step x and z are still
        // those of the source and only y has changed, to between 1967 and 1970 for the large
        // meteor.
        float x = 0, y = 0, z = 0;
        p->path->Step();
        p->path->GetPosition(x, y, z);
        EXPECT_FLOAT_EQ(x, 100.0f) << c.name;
        EXPECT_FLOAT_EQ(y, float(2000 + expected)) << c.name;
        EXPECT_FLOAT_EQ(z, 50.0f) << c.name;
    }
}

TEST_F(ProjectileVisualTypesTest, AHelixAlongTheDepthTurnsInTheUprightPlaneAndGoesOnPastItsEnd)
{
    const float start[3] = {0, 0, 0}, end[3] = {0, 0, 320};
    // 320 units in 32 steps make 10 along z for each step, with a radius of 25 and a turn of 0.5
    // radians.
    CHelixPath helix(start, end, 32, 25.0f, 0.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(helix.u[0], 1.0f);
    EXPECT_FLOAT_EQ(helix.w[1], 1.0f);
    float x = 0, y = 0, z = 0;
    // The first step moves along the line but still uses the starting angle 0, giving (25, 0, 10).
    // The turn of 0.5 shows only from the second step on.
    helix.Step();
    helix.GetPosition(x, y, z);
    EXPECT_FLOAT_EQ(x, 25.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FLOAT_EQ(z, 10.0f);
    helix.Step();
    helix.GetPosition(x, y, z);
    EXPECT_NEAR(x, 25.0f * std::cos(0.5f), 1e-4);
    EXPECT_NEAR(y, 25.0f * std::sin(0.5f), 1e-4);
    // These 40 steps and the 2 before make 42, so z is 420, 100 beyond the end point. The step
    // count sets the speed and does not stop the path.
    for (int i = 0; i < 40; ++i)
        helix.Step();
    helix.GetPosition(x, y, z);
    EXPECT_FLOAT_EQ(z, 420.0f) << "past the end point";

    // A line along x: the axes stand across it.
    const float along[3] = {320, 0, 0};
    CHelixPath flat(start, along, 32, 25.0f, 0.0f, 0.5f, 0.0f);
    // This is the dot product of the axis with the line's direction (1, 0, 0); zero means they are
    // perpendicular.
    EXPECT_NEAR(flat.u[0] * 1 + flat.u[1] * 0 + flat.u[2] * 0, 0.0f, 1e-6);
    EXPECT_NEAR(flat.w[0], 0.0f, 1e-6);
}

TEST_F(ProjectileVisualTypesTest, ABraidStartsAtItsStartAndASpiralAtItsFirstStep)
{
    const float start[3] = {10, 20, 30}, end[3] = {10, 20, 490};
    // 460 units in 46 steps again make 10 a step. The swing goes to and fro along one slanted line
    // across the path, here at 0.38641593 radians.
    CBraidPath braid(start, end, 46, 33.0f, 0.3f, 0.0f, 0.38641593f, 0.0f);
    float x = 0, y = 0, z = 0;
    braid.GetPosition(x, y, z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{10, 20, 30}));
    braid.Step();
    braid.GetPosition(x, y, z);
    // After one step the phase is 0.3, so the swing is 33 * sin(0.3), about 9.75. Split by the
    // slant it adds about 9.03 to x and 3.68 to y.
    const float swing = 33.0f * std::sin(0.3f);
    EXPECT_NEAR(x, 10 + swing * std::cos(0.38641593f), 1e-3);
    EXPECT_NEAR(y, 20 + swing * std::sin(0.38641593f), 1e-3);
    EXPECT_FLOAT_EQ(z, 40.0f);

    // The spiral is on its circle before any step: radius 32 at half a turn puts x at 100 - 32 =
    // 68. One step widens the radius to 34 and adds 0.2 to the angle, which brings x to about
    // 66.7.
    CSpiralPath spiral(100, 50, 200, 32.0f, 2.0f, 3.1415927f, 0.2f);
    spiral.GetPosition(x, y, z);
    EXPECT_NEAR(x, 68.0f, 1e-3);
    EXPECT_FLOAT_EQ(y, 50.0f);
    EXPECT_NEAR(z, 200.0f, 1e-3);
    spiral.Step();
    spiral.GetPosition(x, y, z);
    EXPECT_NEAR(x, 100 + 34.0f * std::cos(3.3415927f), 1e-3);
}

TEST_F(ProjectileVisualTypesTest, HelixBraidAndSpiralPathsReadBackWhole)
{
    TempDir dir;
    const float start[3] = {1, 2, 3}, end[3] = {400, 50, 600};
    std::vector<std::unique_ptr<CMotionPath>> paths;
    paths.push_back(std::make_unique<CHelixPath>(start, end, 32, 25.0f, 0.0f, 0.9424779f, 3.1415927f));
    paths.push_back(std::make_unique<CBraidPath>(start, end, 46, 33.0f, 0.3f, 0.3f, 0.38641593f, 2.0943952f));
    paths.push_back(std::make_unique<CSpiralPath>(1, 2, 3, 32.0f, 2.0f, 1.0f, 0.2f));
    // The saved sizes come to 100, 108 and 64 bytes. All three share the first 52 and differ after
    // that, so a field added to a path shows up here as a changed size.
    const size_t sizes[] = {4 + 48 + 48, 4 + 48 + 36 + 8 + 12, 4 + 48 + 12};
    for (size_t i = 0; i < paths.size(); ++i) {
        // Saving after a step tests a path in mid-flight; a loader that merely restored the
        // starting state would be found out.
        paths[i]->Step();
        FILE* file = std::fopen("path.bin", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        paths[i]->Save(stream);
        std::fclose(file);
        EXPECT_EQ(ReadWholeFile("path.bin").size(), sizes[i]) << i;
        file = std::fopen("path.bin", "rb");
        stream.SetFile(file);
        std::unique_ptr<CMotionPath> loaded = CreateMotionPath(stream);
        std::fclose(file);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Type(), paths[i]->Type());
        // Both copies fly on for three steps and must then agree exactly, with no tolerance, so
        // the speeds and turns have to survive the save as well as the position.
        for (int step = 0; step < 3; ++step) {
            paths[i]->Step();
            loaded->Step();
        }
        float a[3], b[3];
        paths[i]->GetPosition(a[0], a[1], a[2]);
        loaded->GetPosition(b[0], b[1], b[2]);
        EXPECT_EQ((std::vector<float>(a, a + 3)), (std::vector<float>(b, b + 3))) << i;
    }
}

// Gives a ribbon one target to follow and records what it draws. Fly moves that target and lets
// the ribbon set its points, then Draw gathers the lines or quads made from them.
class LaserRibbonTest : public ProjectileFixture {
protected:
    void SetUp() override
    {
        ProjectileFixture::SetUp();
        g_ScriptRuntime.SetDrawTarget(&m_target);
        g_ScriptRuntime.SetView(100, 200, 640, 480);
        g_ScriptRuntime.BeginDraw(nullptr, 0);
        const uint16_t pixels[4] = {1, 1, 1, 1};
        m_picture = CreateSprite16(pixels, 2, 2);
        CSpellTarget target;
        target.picture = m_picture;
        m_instance.targets = {target};
        // The value -1 keeps the flight going; a test sets it to 0 to end the flight and let the
        // ribbon empty.
        m_instance.execute = -1;
    }
    void TearDown() override
    {
        // The script runtime is global and outlives the test, so the flag, the view and the
        // pointer to this fixture's own draw target must all be put back.
        g_ScriptRuntime.hardwareRenderer = false;
        g_ScriptRuntime.SetDrawTarget(nullptr);
        g_ScriptRuntime.SetView(0, 0, 640, 480);
        FreeSprite(&m_picture);
        ProjectileFixture::TearDown();
    }
    // Flies the target 10 to the right a pulse.
    void Fly(CLaserRibbonSpell& ribbon, int32_t pulses)
    {
        for (int32_t i = 0; i < pulses; ++i) {
            // The tick comes before the move, so three pulses set points at x 0, 10 and 20 while
            // the target itself ends at 30.
            ribbon.Tick();
            m_instance.targets[0].x += 10;
        }
    }
    void Draw(CLaserRibbonSpell& ribbon)
    {
        // Clearing first makes the counts belong to this draw alone. Execute only queues the
        // ribbon; the lines or quads are recorded when DrawDeferred runs the queue.
        m_target.glows.clear();
        m_target.deferred.clear();
        ribbon.Execute();
        m_target.DrawDeferred(g_ScriptRuntime);
    }

    CRecordingScriptTarget m_target;
    CSpellInstance m_instance;
    TSprite* m_picture = nullptr;
    const uint16_t m_colours[4] = {40, 30, 20, 10};
};

TEST_F(LaserRibbonTest, WithoutTheHardwareFlagEachPairOfSetPointsIsOneThickLine)
{
    CLaserRibbonSpell ribbon("Spline Laser Arrow", "projectile.mgc", 4, 10, m_colours);
    ribbon.instance = &m_instance;
    EXPECT_STREQ(ribbon.GetClassName(), "CLaserRibbonSpell");
    Fly(ribbon, 3);
    Draw(ribbon);
    ASSERT_EQ(m_target.deferred.size(), 1u);
    ASSERT_EQ(m_target.glows.size(), 2u) << "three points set, two pairs";
    int32_t sx = 0, sy = 0;
    // The newest point lies at 20, not at the target's present 30, because each pulse records
    // before it moves.
    g_ScriptRuntime.ScreenPoint(20, 0, 0, sx, sy);
    // Newest first: from the point of the third pulse back to the second.
    EXPECT_EQ(m_target.glows[0].values, (std::vector<int32_t>{sx, sy, sx - 10, sy, 40, 10}));
    EXPECT_EQ(m_target.glows[0].startWidth, 10);
    EXPECT_EQ(m_target.glows[1].values[4], 30);
    // After the flight each pulse empties the entry next in turn: first the
    // free one, then the oldest.
    m_instance.execute = 0;
    // The ribbon has four entries and three are set. This pulse empties the fourth, already free,
    // so both lines remain. The next wraps round to the first entry, the point at x 0, and leaves
    // one line from 20 back to 10.
    ribbon.Tick();
    Draw(ribbon);
    EXPECT_EQ(m_target.glows.size(), 2u);
    ribbon.Tick();
    Draw(ribbon);
    ASSERT_EQ(m_target.glows.size(), 1u);
    EXPECT_EQ(m_target.glows[0].values[0], sx);
}

TEST_F(LaserRibbonTest, WithTheHardwareFlagThePointsWidenAcrossTheFlightIntoQuads)
{
    g_ScriptRuntime.hardwareRenderer = true;
    CLaserRibbonSpell ribbon("Spline Laser Arrow", "projectile.mgc", 4, 10, m_colours);
    ribbon.instance = &m_instance;
    // A width needs a direction, and a single point has none, so the first entry stays empty until
    // a second pulse has moved the point.
    Fly(ribbon, 1);
    EXPECT_EQ(ribbon.entries[0].leftX, CLaserRibbonSpell::kEmpty) << "the first point only sets the last point";
    // Three pulses in all give two widened entries, and two entries join into one quad, where the
    // plain line version already had two lines.
    Fly(ribbon, 2);
    Draw(ribbon);
    ASSERT_EQ(m_target.glows.size(), 1u);
    ASSERT_EQ(m_target.glows[0].kind, 'q');
    int32_t sx = 0, sy = 0;
    g_ScriptRuntime.ScreenPoint(20, 0, 0, sx, sy);
    // Moving right: left lies 5 below on screen, right 5 above.
    const std::vector<int32_t>& v = m_target.glows[0].values;
    // The width of 10 is split into 5 on each side. Each corner is x, y and colour, so the first
    // six values are the newer end in colour 40, and v[8] is the colour of the first corner at the
    // older end, 30.
    EXPECT_EQ((std::vector<int32_t>(v.begin(), v.begin() + 6)), (std::vector<int32_t>{sx, sy + 5, 40, sx, sy - 5, 40}));
    EXPECT_EQ(v[8], 30);
}

} // namespace
