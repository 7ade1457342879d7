// Flights, collisions and the end rules of projectiles.
#include "ProjectileFixture.h"

#include <cmath>

namespace {

using ProjectileFlightTest = ProjectileFixture;

// The callbacks are plain function pointers without captures, so the count has to live outside the
// test. A test sets it to 0 before its flight, because nothing else resets it.
int g_hits = 0;
void CountHit(CProjectile&)
{
    ++g_hits;
}

// Builds a projectile that starts at (0, 100, 0) and moves one unit along x each pulse, with no
// named type behind it. The tests hand the raw pointer to Projectiles().Add and never delete it.
// After that it may be read only while the list still holds it.
CProjectile* Plain(int32_t life)
{
    auto* p = new CProjectile;
    p->path = std::make_unique<CBallisticPath>(0.0f, 100.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    p->life = life;
    return p;
}

TEST_F(ProjectileFlightTest, ABasicArrowCrosses1024UnitsIn32PulsesWhateverTheDistance)
{
    // The aim lies only 100 units away and serves as a direction: at 32 units a pulse, a life of
    // 32 carries the arrow 32 * 32 = 1024 units.
    CProjectile* arrow = CreateProjectile("Basic Arrow", 0, 100, 0, 100, 100, 0, 3);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->life, 32);
    Projectiles().Add(arrow);
    // After exactly 32 pulses the life is 0 but the arrow is still listed, so its fields can be
    // read below.
    for (int i = 0; i < 32; ++i)
        Projectiles().UpdateAll();
    EXPECT_FLOAT_EQ(arrow->position[0], 1024.0f);
    EXPECT_FLOAT_EQ(arrow->position[2], 0.0f);
    EXPECT_EQ(arrow->result, kHitNothing);
}

TEST_F(ProjectileFlightTest, AnArrowUphillClimbs16APulseAndPassesTheTargetAtPulse16)
{
    // The speed counts along the ground: 512 units at 32 a pulse take 16 pulses, and the rise of
    // 356 - 100 = 256 spread over them gives 16 a pulse.
    CProjectile* arrow = CreateProjectile("Basic Arrow", 0, 100, 0, 0, 356, 512, 0);
    Projectiles().Add(arrow);
    Projectiles().UpdateAll();
    EXPECT_FLOAT_EQ(arrow->position[1], 116.0f);
    // Starts at 1 because one pulse has already run; 15 more make 16.
    for (int i = 1; i < 16; ++i)
        Projectiles().UpdateAll();
    EXPECT_NEAR(arrow->position[1], 356.0f, 0.01f);
    EXPECT_NEAR(arrow->position[2], 512.0f, 0.01f);
}

TEST_F(ProjectileFlightTest, AStraightFlightWithoutHorizontalDistanceNeverDividesByZero)
{
    int32_t life = 0;
    // Start and aim differ only in height, 64 units apart, so the horizontal distance is 0. The
    // flight must still get the usual speed of 32, pointing straight up. P(3) to P(5) hold the
    // step per pulse along x, height and z.
    const auto path = MakeStraightFlight(5, 10, 5, 5, 74, 5, 32, &life);
    auto& ballistic = static_cast<CBallisticPath&>(*path);
    EXPECT_EQ(life, 32);
    EXPECT_EQ(ballistic.P(3 + 0), 0.0f);
    EXPECT_EQ(ballistic.P(3 + 1), 32.0f);
    EXPECT_EQ(ballistic.P(3 + 2), 0.0f);
}

TEST_F(ProjectileFlightTest, TheGroundTestIsStrictAndTheMapHasBounds)
{
    // A surface height of 10 corresponds to world height 40 here. A shot exactly at 40 is still
    // clear and one at 39 has hit, which pins the comparison as strictly below.
    m_cells->CellAt(100, 40).surfaceHeight = 10;
    int32_t point[3];
    CellPoint(100, 40, 40, point);
    CProjectile p;
    p.position[0] = float(point[0]);
    p.position[2] = float(point[2]);
    const struct {
        float y;
        int32_t expected;
    } cases[] = {{40.0f, kHitNothing}, {39.0f, kHitGround}, {41.0f, kHitNothing}};
    for (const auto& c : cases) {
        p.position[1] = c.y;
        EXPECT_EQ(p.Collide(), c.expected) << c.y;
    }
    // Outside the map nothing is hit, not even under the ground.
    p.position[1] = -100.0f;
    // Each pair puts one coordinate beyond the map and leaves the other at 0. With the height at
    // -100, a missing bounds check would show up as a ground hit.
    for (const auto& [x, z] : {std::pair{-70000.0f, 0.0f}, std::pair{40000.0f, 0.0f}, std::pair{0.0f, 140000.0f}}) {
        p.position[0] = x;
        p.position[2] = z;
        EXPECT_EQ(p.Collide(), kHitNothing) << x << " " << z;
    }
}

TEST_F(ProjectileFlightTest, TheFirstPulseScanGivesNothingWhenTheShooterIsTheFirstHostileFound)
{
    const int32_t shooter = AddAgent(orcs, 100, 40);
    const int32_t enemy = AddAgent(orcs, 101, 40);
    int32_t point[3];
    CellPoint(100, 40, 40, point);
    CProjectile p;
    for (int i = 0; i < 3; ++i)
        p.position[i] = float(point[i]);
    // The shot counts as the archers' while its shooter is an orc, so the shooter itself passes
    // the hostility test. The scan then stops at it and reports nothing instead of going on to the
    // enemy in the next cell.
    p.alignment = archers;
    p.shooter = shooter;
    EXPECT_EQ(p.Collide(), kHitNothing);
    // Without a shooter to exempt, the same scan reports the agent it found first.
    p.shooter = -1;
    EXPECT_EQ(p.Collide(), shooter);
    // Once that agent is no longer hostile the scan passes over it and reaches the enemy one cell
    // away, which proves that the enemy was within reach all along.
    m_agents.GetAgent(shooter)->m_alignment = archers;
    EXPECT_EQ(p.Collide(), enemy);
}

TEST_F(ProjectileFlightTest, AStopOnTheGroundEndsTwiceAndIsDestroyed32PulsesLater)
{
    CProjectile* p = Plain(10);
    int ends = 0;
    // The end callback takes no captures, so it reaches the local counter through a static
    // pointer. The projectile must be gone before the counter is, which RunOut sees to below.
    static int* s_ends = nullptr;
    s_ends = &ends;
    p->onEnd = {[](CProjectile&) { ++*s_ends; }, nullptr, InvokeCallback, nullptr};
    // The forced pair replaces the outcome of the collision test, so the stop comes at the first
    // pulse with no ground set up. The remaining life of 10 is cut to 0.
    p->forcedFlag = 1;
    p->forcedResult = kHitGround;
    Projectiles().Add(p);
    Projectiles().UpdateAll();
    EXPECT_EQ(p->result, kHitGround);
    EXPECT_EQ(p->life, 0);
    EXPECT_EQ(ends, 1);
    // The life is now 0, and this pulse runs the end callback a second time before the countdown
    // goes on from -1.
    Projectiles().UpdateAll();
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(p->life, -1);
    // Gone at the pulse that takes the life to -32: 32 pulses after the stop.
    EXPECT_EQ(RunOut(100), 31);
}

TEST_F(ProjectileFlightTest, EndRulesOfPierceLingerAndKeepSprite)
{
    // A piercing shot hits on every pulse that finds an agent and ends at
    // life 0 without an end step.
    g_hits = 0;
    CProjectile* piercing = Plain(3);
    piercing->pierce = 1;
    piercing->forcedFlag = 1;
    // A result of 0 or more is an agent's index, so this is a hit on agent 0 and not the absence
    // of one. No such agent exists; the callback only counts.
    piercing->forcedResult = 0;
    piercing->onHit = {CountHit, nullptr, InvokeCallback, nullptr};
    Projectiles().Add(piercing);
    // Three flight pulses take the life from 3 to 0 with a hit on each, and the fourth removes the
    // shot without another hit.
    EXPECT_EQ(RunOut(100), 4);
    EXPECT_EQ(g_hits, 3);

    // Run out without linger: destroyed at the pulse after the end step.
    Projectiles().Add(Plain(2));
    EXPECT_EQ(RunOut(100), 3);

    // With linger one more flight pulse, then the countdown to -32.
    CProjectile* lingering = Plain(2);
    // Two pulses bring the life to 0, the extra flight pulse takes it to -1, and 31 more reach
    // -32: 34 in all.
    lingering->linger = 1;
    Projectiles().Add(lingering);
    EXPECT_EQ(RunOut(100), 3 + 31);

    // A stop on an agent keeps the sprite only with keep sprite.
    for (uint8_t keep : {uint8_t(0), uint8_t(1)}) {
        CProjectile* stopped = Plain(5);
        stopped->sprite = std::make_unique<CProjectileImage>(1, 3, 0);
        stopped->keepSprite = keep;
        stopped->forcedFlag = 1;
        stopped->forcedResult = 5;
        Projectiles().Add(stopped);
        Projectiles().UpdateAll();
        // The stopped projectile is still in its countdown here, so it can be read. It has to be
        // checked before Clear.
        EXPECT_EQ(stopped->sprite != nullptr, keep == 1);
        Projectiles().Clear();
    }
}

TEST_F(ProjectileFlightTest, ASplittingArrowThatRunsOutSplitsIntoFiveFannedArrows)
{
    // A life of 4 at 32 units a pulse ends the flight 128 units out, well short of the aim at 500,
    // so the split happens in the open.
    CProjectile* arrow = CreateProjectile("Splitting Arrow", 0, 100, 0, 500, 100, 0, 0);
    ASSERT_EQ(arrow->life, 4);
    arrow->damage = 7;
    arrow->shooter = -1;
    Projectiles().Add(arrow);
    for (int i = 0; i < 4; ++i)
        Projectiles().UpdateAll();
    // The arrow that split stays listed with life 0 beside its five children. That also keeps the
    // pointer comparison in the loop below valid.
    ASSERT_EQ(Projectiles().LiveCount(), 6);
    std::vector<double> angles;
    // Count covers empty slots too, so a slot may hold null. Walking in slot order also yields the
    // children in the order they were added, which the expected angles rely on.
    for (int32_t slot = 0; slot < Projectiles().Count(); ++slot) {
        CProjectile* child = Projectiles().At(slot);
        if (!child || child == arrow)
            continue;
        EXPECT_EQ(child->TypeName(), "Autoalign Basic Arrow");
        EXPECT_EQ(child->damage, 7);
        // Added behind the arrow, they made their first step in the same pulse.
        EXPECT_FLOAT_EQ(child->previous[0], 128.0f);
        const auto& path = static_cast<const CBallisticPath&>(*child->path);
        EXPECT_NEAR(path.P(3 + 1), 0.0f, 1e-5);
        angles.push_back(std::atan2(path.P(3 + 2), path.P(3 + 0)) * 180.0 / 3.14159265358979);
    }
    ASSERT_EQ(angles.size(), 5u);
    // The aim points are truncated to whole units, 128 units out.
    const double expected[] = {13.5, 6.75, 0.0, -6.75, -13.5};
    // Truncation explains the tolerance: at 13.5 degrees the aim is about 124.5 by 29.9 units out,
    // cut to 124 by 29, which is 13.2 degrees.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(angles[i], expected[i], 0.4) << i;
    EXPECT_GT(angles[0], angles[1] + 6.0);
}

TEST_F(ProjectileFlightTest, ASplittingArrowThatStopsDoesNotSplit)
{
    CProjectile* arrow = CreateProjectile("Splitting Arrow", 0, 100, 0, 500, 100, 0, 0);
    arrow->forcedFlag = 1;
    arrow->forcedResult = kHitGround;
    Projectiles().Add(arrow);
    // Five pulses go one past the normal life of 4, where the split would have come. The one
    // projectile left is the stopped arrow, still far from the end of its countdown at -32.
    for (int i = 0; i < 5; ++i)
        Projectiles().UpdateAll();
    EXPECT_EQ(Projectiles().LiveCount(), 1);
}

TEST_F(ProjectileFlightTest, AHomingFlareEndsWhenItsTargetDiesOrStopsBeingAnEnemy)
{
    for (int variant = 0; variant < 2; ++variant) {
        const int32_t shooter = AddAgent(archers, 100, 40);
        const int32_t target = AddAgent(orcs, 110, 40);
        // For this type the first aim argument is the target's agent index and not a coordinate.
        // The life of 511 after one pulse matches the 512 passed as the third.
        CProjectile* flare = CreateProjectile("Homing Flare", 0, 100, 0, target, 8, 512, 0);
        flare->shooter = shooter;
        flare->alignment = archers;
        Projectiles().Add(flare);
        Projectiles().UpdateAll();
        EXPECT_EQ(flare->life, 511);
        // The second variant changes the shooter's alignment and leaves the flare's own at
        // archers, so the flare has to look up the shooter's present side to notice that the
        // target is no longer an enemy.
        if (variant == 0)
            m_agents.GetAgent(target)->StateFlags |= SF_Dying;
        else
            m_agents.GetAgent(shooter)->m_alignment = orcs;
        // Ended at this update: gone from the list.
        Projectiles().UpdateAll();
        EXPECT_EQ(Projectiles().LiveCount(), 0) << variant;
        // Both agents go before the next variant, so that its flight meets only its own pair.
        m_agents.RemoveAgent(shooter);
        m_agents.RemoveAgent(target);
    }
}

TEST_F(ProjectileFlightTest, TheRegistryComparesNamesByteByByteAndKeepsTheLastRegistration)
{
    EXPECT_NE(FindProjectileCreator("Basic Arrow"), nullptr);
    EXPECT_EQ(FindProjectileCreator("basic arrow"), nullptr);
    EXPECT_EQ(FindProjectileCreator("Basic Arrow "), nullptr);
    EXPECT_EQ(CreateProjectile("No Such Arrow", 0, 0, 0, 1, 0, 0, 0), nullptr);
    const TProjectileCreator spear = FindProjectileCreator("Basic Spear");
    RegisterProjectileType("Test Arrow", FindProjectileCreator("Basic Arrow"));
    RegisterProjectileType("Test Arrow", spear);
    EXPECT_EQ(FindProjectileCreator("Test Arrow"), spear);
}

TEST_F(ProjectileFlightTest, DirectDrawIdsFollowOneAnotherAndWrap)
{
    // The counter is shared by the whole program, so it must be reset before exact ids can be
    // expected.
    ResetDirectDrawIds();
    EXPECT_EQ(NextDirectDrawId(), 250000);
    EXPECT_EQ(NextDirectDrawId(), 250001);
    // Two ids are already taken, so this loop uses up the rest of the 50000. The last one is
    // 299999, and the next call starts over at 250000.
    for (int i = 2; i < 50000; ++i)
        NextDirectDrawId();
    EXPECT_EQ(NextDirectDrawId(), 250000);
}

} // namespace

#include "spells/ProjectileLaunch.h"

namespace {

TEST_F(ProjectileFlightTest, LauncherKindsAreFoundByNameIgnoringCaseAndLaunchByKind)
{
    EXPECT_EQ(FindLauncherKind("ARROW"), 0);
    EXPECT_EQ(FindLauncherKind("regular Arrow"), 1);
    EXPECT_EQ(FindLauncherKind("Arrows"), -1);
    EXPECT_EQ(FindLauncherKind("Spear"), 25);
    TProjectileLaunch launch;
    launch.target[0] = 100;
    // These are the nearest kinds on either side of the valid range. The comma expression sets the
    // kind before each launch, and the live count of 1 further down also shows that these refused
    // launches added nothing.
    for (int32_t kind : {-1, kLauncherKindCount})
        EXPECT_EQ((launch.launcherKind = kind, LaunchProjectile(launch)), 0) << kind;
    launch.launcherKind = 25;
    launch.damage = 6;
    EXPECT_EQ(LaunchProjectile(launch), 1);
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    EXPECT_EQ(Projectiles().At(0)->TypeName(), "Basic Spear");
    EXPECT_EQ(Projectiles().At(0)->launcherKind, 25);
}

} // namespace

#include "agents/AgentFight.h"
#include "core/RandomTable.h"

namespace {

TEST_F(ProjectileFlightTest, HitTargetPassesTheDamageAsABlowOrAnEffectAndTellsAMissingShooter)
{
    // Agent 0 (the hero's index) is never told about its shots. The victim
    // is promoted so that harm reaches it.
    auto npc = std::make_unique<CNpc>();
    npc->m_alignment = orcs;
    // The victim must be added first to receive index 0; the shooter then gets an index that is
    // told about its shots.
    const int32_t victim = m_agents.AddAgent(std::move(npc));
    const int32_t shooter = AddAgent(archers, 100, 40);
    ASSERT_EQ(victim, 0);
    CAgent& hurt = *m_agents.GetAgent(victim);
    Harmable(hurt);
    // A marksman of no strength: only the ranged rule, which takes the
    // shot's damage, hurts with its blow.
    auto marksman = std::make_unique<CCharacterStatistics>();
    marksman->Offense = marksman->BaseOffense = 100;
    m_agents.GetAgent(shooter)->m_statistics = std::move(marksman);
    CProjectile p;
    p.shooter = shooter;
    p.result = victim;
    p.damage = 11;
    SeedRand(1);
    int32_t before = hurt.m_statistics->Hp;
    CProjectile::HitTarget(p);
    EXPECT_EQ(Lost(victim, before), 11) << "a ranged blow";
    EXPECT_NE(hurt.m_fight, nullptr) << "the victim takes up the fight";
    // Ends the fight the first shot started. Otherwise the later check for a null fight would see
    // this one and say nothing about the second shot.
    hurt.StopFight();
    p.damageKind = kDamageSpirit;
    p.shooter = 77; // gone: no attacker
    before = hurt.m_statistics->Hp;
    CProjectile::HitTarget(p);
    EXPECT_EQ(Lost(victim, before), 11 * KindFactor(kDamageSpirit)) << "an effect of its kind";
    EXPECT_EQ(hurt.m_fight, nullptr) << "no attacker to turn on";
    // The blow is the shooter's: its killing blow names it.
    auto promoted = std::make_unique<CNpc>();
    promoted->m_alignment = orcs;
    const int32_t prey = m_agents.AddAgent(std::move(promoted));
    // Exactly 11 hit points, the damage of the shot, so a single blow kills.
    Harmable(*m_agents.GetAgent(prey), 11);
    g_ZandreEvents.Clear();
    p.damageKind = 0;
    p.shooter = shooter;
    p.result = prey;
    // Seeding as before the first blow makes the random rolls repeatable.
    SeedRand(1);
    CProjectile::HitTarget(p);
    EXPECT_TRUE(Killed(prey, shooter));
    g_ZandreEvents.Clear();

    // A miss tells the shooter's fight that its shot is over.
    m_agents.GetAgent(shooter)->MakeFight(victim, 0);
    ASSERT_NE(m_agents.GetAgent(shooter)->m_fight, nullptr);
    // Set to 0 by hand so that the 1 expected below can only come from the missed shot.
    m_agents.GetAgent(shooter)->m_fight->shotAt = 0;
    p.shooter = shooter;
    p.result = kHitGround;
    before = hurt.m_statistics->Hp;
    CProjectile::HitTarget(p);
    EXPECT_EQ(Lost(victim, before), 0) << "no blow";
    EXPECT_EQ(m_agents.GetAgent(shooter)->m_fight->shotAt, 1);
    m_agents.GetAgent(victim)->MakeFight(shooter, 0);
    m_agents.GetAgent(victim)->m_fight->shotAt = 0;
    // The same miss with agent 0 as the shooter must leave its fight untouched.
    p.shooter = victim;
    CProjectile::HitTarget(p);
    EXPECT_EQ(m_agents.GetAgent(victim)->m_fight->shotAt, 0);
}

} // namespace
