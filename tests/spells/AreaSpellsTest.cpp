// The area attacks on live agents: the smoke wall's trail posts, the meteor
// shower's eight lines, the spike field's targets and three waves, the
// death that spares the protected, the poison cloud's late explosion, the
// elemental strike's three hits, the burning columns and the explosion wave.
#include "SpellRulesFixture.h"

#include "core/RandomTable.h"
#include "effects/AnimEffects.h"
#include "effects/BoltEffect.h"
#include "effects/ExplosionManager.h"
#include "effects/PainPoints.h"
#include "graphics/DrawCommands.h"
#include "graphics/VorskedBinding.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/AreaSpells.h"
#include "spells/MagicSpikes.h"
#include "spells/ProjectileTypes.h"
#include "spells/SpellTypes.h"
#include "support/EffectLists.h"

#include <cmath>
#include <set>

namespace {

// Spell types as CastOn takes them. Types 31, 34, 36, 37, 52 and 58 also have a line of phases in
// the magic.dat written by the fixture below; 54, 62 and 64 have none there.
constexpr int32_t kAreaBolt = 31;
constexpr int32_t kAreaSmoke = 34;
constexpr int32_t kAreaShower = 36;
constexpr int32_t kAreaSpikes = 37;
constexpr int32_t kAreaVorane = 52;
constexpr int32_t kAreaColumns = 54;
constexpr int32_t kAreaCloud = 58;
constexpr int32_t kAreaStrike = 62;
constexpr int32_t kAreaExplode = 64;

// Replaces the spell table and the property lists with small ones of known numbers, so the tests
// can name exact damages, counts and delays. It also installs the managers that the spells report
// to, and empties the effect lists before and after each test.
class AreaSpellsTest : public SpellRulesFixture {
protected:
    AreaSpellsTest()
    {
        // The area spells' phases: cast 2, connect 1, execute 10, after 1.
        WriteTextFile("dat/magic.dat", "31 0 100 3 1 10 1\n34 0 100 2 1 10 1\n36 0 100 2 1 10 1\n37 0 100 2 1 10 1\n"
                                       "52 0 100 2 1 10 1\n58 0 100 2 1 10 1\n");
        // The file beside the text and the tables held in memory both go, so nothing from an
        // earlier table stands in for the lines just written.
        std::filesystem::remove("dat/magic.cmp");
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("props.dat");
            // Each list has five entries, and the level of the cast picks one in steps of 20:
            // level 10 takes entry 0, level 25 takes 25 / 20 = entry 1. The random parts are all
            // 0, which makes each damage exact.
            writer.List("WallOfSmokeDuration", {20, 20, 20, 20, 20});
            writer.List("WallOfSmokeDamage", {3, 3, 3, 3, 3});
            writer.List("WallOfSmokeRandomDamage", {0, 0, 0, 0, 0});
            writer.List("MeteorShowerDamage", {7, 7, 7, 7, 7});
            writer.List("MeteorShowerRandomDamage", {0, 0, 0, 0, 0});
            // The first three counts are ordinary; the last two are wrong on purpose, one far too
            // large and one the lowest int32_t. That one is written as a difference because
            // 2147483648 does not fit an int before the minus sign is applied.
            writer.List("SpikesAmount", {1, 3, 4, 5000, -2147483647 - 1});
            writer.List("SpikesDamage", {11, 11, 11, 11, 11});
            writer.List("SpikesRandomDamage", {0, 0, 0, 0, 0});
            writer.List("BurnDamage", {6, 6, 6, 6, 6});
            writer.List("BurnRandomDamage", {0, 0, 0, 0, 0});
            writer.List("PoisonCloudAmount", {5, 5, 5, 5, 5});
            writer.List("PoisonCloudDamage", {4, 4, 4, 4, 4});
            writer.List("PoisonCloudRandomDamage", {0, 0, 0, 0, 0});
            writer.List("ElementalStrikeDamage", {10, 10, 10, 10, 10});
            writer.List("ElementalStrikeRandomDamage", {0, 0, 0, 0, 0});
            writer.List("ExplodeDamage", {30, 40, 50, 60, 70});
            // The file has to be closed before Load below reads it.
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        m_visuals = std::make_unique<CMagicVisualManager>();
        g_MagicVisualManager = m_visuals.get();
        g_ExplosionManager = &m_explosions;
        ClearLists();
    }
    // The spells are released first, while the explosion manager and the effect lists they may
    // still use are there. The lists are emptied last, so that what the release leaves behind does
    // not reach the next test.
    ~AreaSpellsTest() override
    {
        m_engine.ReleaseAll();
        g_ExplosionManager = nullptr;
        ClearLists();
    }
    // The animations are cleared on both sides of the pain points, so their list ends up empty
    // even if clearing the pain points adds to it.
    static void ClearLists()
    {
        CAnimEffectList::Clear();
        CPainPointList::Clear();
        CAnimEffectList::Clear();
    }
    // Counts the live effects that show one animation. Flags of -1 accept any flags, other values
    // must match exactly.
    static int32_t EffectsOf(int32_t animation, int32_t flags = -1)
    {
        int32_t n = 0;
        for (const CAnimEffect* effect : LiveAnimEffects())
            n += effect->m_animation == animation && (flags == -1 || effect->m_flags == flags) ? 1 : 0;
        return n;
    }
    // A wall of smoke of the caster on itself, begun and past its delay.
    CSpellInstance* Wall(CNpc& caster)
    {
        // EXPECT does not stop the test, so the result can be null and each caller asserts it
        // again.
        CSpellInstance* wall = CastOn(kAreaSmoke, caster, caster, 10);
        EXPECT_NE(wall, nullptr);
        return wall;
    }
    CExplosionManager m_explosions;
};

TEST_F(AreaSpellsTest, AStandingCasterLaysNoTrailAndAWalkingOneAtMostFourPosts)
{
    CNpc& mage = AddNpc(10, 10);
    CSpellInstance* wall = Wall(mage);
    ASSERT_NE(wall, nullptr);
    Pulses(60);
    EXPECT_EQ(wall->At(kSmokeTrailCountByte), 0) << "no point while the caster stands";
    EXPECT_EQ(wall->At(68), 0) << "no pointer in the request: the trail is the instance's";
    // The trail has its room from the start, before a single post stands. The count byte, not the
    // size, tells how many posts are valid.
    ASSERT_EQ(wall->trail.size(), size_t(kSmokeTrailGrowth * kSmokeTrailWords));
    EXPECT_FALSE(LiveBolts().empty()) << "a bolt to the caster while posts are missing";

    // It walks a step every pulse: a post at each check, 17 pulses apart (a
    // check, then 16 waiting), never more than four.
    std::vector<int32_t> posted;
    int32_t count = 0;
    // Posts 17 pulses apart bring the fourth within about 68 pulses, so the rest of the 120 show
    // that no fifth follows.
    for (int32_t pulse = 0; pulse < 120; ++pulse) {
        mage.X += 4;
        Pulses(1);
        // A change of the count against the pulse before marks the pulse in which a post was set.
        if (wall->At(kSmokeTrailCountByte) != count)
            posted.push_back(pulse);
        count = wall->At(kSmokeTrailCountByte);
    }
    EXPECT_EQ(count, kSmokeMostPosts);
    ASSERT_EQ(posted.size(), size_t(kSmokeMostPosts));
    for (size_t i = 1; i < posted.size(); ++i)
        EXPECT_EQ(posted[i] - posted[i - 1], 17);
    // Word 1 of each post holds the height the caster had there.
    for (int32_t i = 0; i < kSmokeMostPosts; ++i)
        EXPECT_EQ(wall->trail[size_t(i * kSmokeTrailWords + 1)], mage.Height) << "post " << i;
    // Once the fourth post stands the bolt to the caster stops, while the
    // fence between the posts goes on.
    CAnimEffectList::Clear();
    CPainPointList::Clear();
    for (int32_t i = 0; i < 8; ++i) {
        mage.X += 4;
        Pulses(1);
    }
    EXPECT_EQ(wall->At(kSmokeTrailCountByte), kSmokeMostPosts);
    // Four posts have three gaps, so 3 * 3 = 9 bolts. A bolt to the caster would make it more, so
    // the exact number also proves that this one has stopped.
    ASSERT_EQ(LiveBolts().size(), size_t(3 * (kSmokeMostPosts - 1))) << "three bolts per fence, once";
    EXPECT_EQ(LiveBolts()[0]->m_colour, SmokeBoltColour());
    ASSERT_FALSE(LivePainPoints().empty());
    const CPainPoint* pain = LivePainPoints()[0];
    EXPECT_EQ(pain->m_source, mage.Index);
    EXPECT_EQ(pain->m_amount, 3);
    EXPECT_EQ(pain->m_radius, 8);
    EXPECT_EQ(PainCooldown(pain), 64);
    EXPECT_EQ(pain->m_painAnimation, 2);
    // The trail goes with the instance.
    RunOut(*wall);
    EXPECT_TRUE(wall->trail.empty());
}

TEST_F(AreaSpellsTest, ASecondWallOfTheSameCasterEndsTheFirst)
{
    CNpc& mage = AddNpc(10, 10);
    CSpellInstance* first = Wall(mage);
    ASSERT_NE(first, nullptr);
    Pulses(2);
    CSpellInstance* second = Wall(mage);
    ASSERT_NE(second, nullptr);
    // The second cast marks the first wall done and drops its trail at once, but the slot is given
    // back only by the next pulse. That is why active is checked after one more pulse.
    EXPECT_TRUE(first->done);
    EXPECT_TRUE(first->trail.empty());
    Pulses(1);
    EXPECT_FALSE(first->active) << "the ended wall's slot is free";
    EXPECT_TRUE(second->active);
}

TEST_F(AreaSpellsTest, TheMeteorShowerLaysEightLinesWithTheCastersPainPoints)
{
    CNpc& mage = AddNpc(10, 10);
    CNpc& ghoul = AddNpc(10, 10);
    // Moved well away from the caster, so that the two positions cannot be mistaken for each
    // other.
    ghoul.X = 600;
    ghoul.Y = 700;
    CSpellInstance* shower = CastOn(kAreaShower, mage, ghoul, 10);
    ASSERT_NE(shower, nullptr);
    // Read before the first pulse, because that pulse lays the lines and the copy made by hand
    // below has to start from the same delay.
    const int32_t delay = shower->At(kSpellDelayByte);
    Pulses(1);
    const size_t made = LiveAnimEffects().size();
    ASSERT_GT(made, 0u);
    for (const CPainPoint* pain : LivePainPoints()) {
        EXPECT_EQ(pain->m_source, mage.Index);
        EXPECT_EQ(pain->m_amount, 7);
        EXPECT_EQ(pain->m_damageType, 3);
        EXPECT_EQ(pain->m_radius, 8);
        EXPECT_EQ(PainCooldown(pain), 64);
    }
    // The same lines laid by hand: one straight from above, seven along a
    // half turn.
    const CSpellTarget& target = shower->targets[0];
    // The number of effects is kept in made, so the lists can be emptied for the second laying.
    ClearLists();
    const int32_t e = g_ScreenHeight;
    int32_t x = target.x, y = target.y, z = target.z, a = delay;
    SpawnLinePattern(x + e / 4, y + e, z + e / 4, x, y, z, 244, 2, 16.0f, a, nullptr, 0);
    z -= 64;
    int32_t lines = 1;
    // The angles run 0, 0.5 and so on to 3.0, since 3.5 is past the limit: seven lines, and the
    // one above makes eight. Each starts 2 later than the one before it.
    for (float angle = 0.0f; angle < 3.1459265f; angle += 0.5f, a += 2, ++lines) {
        SpawnLinePattern(x + e / 4, y + e, z + e / 4, x, y, z, 244, 2, 24.0f, a, nullptr, 0);
        // The point moves after its line is laid, 32 units along the current angle, so the first
        // line of the curve still falls on the target's own x.
        x = int32_t(float(x) + 32.0f * std::cos(angle));
        z = int32_t(float(z) + 32.0f * std::sin(angle));
        y += 8;
    }
    EXPECT_EQ(lines, 8);
    EXPECT_EQ(LiveAnimEffects().size(), made);
    // A shower without a caster agent lays the plain pain point.
    ClearLists();
    // CastOn takes a caster agent, so a cast without one has to be filled in by hand.
    CSpellRequest request(88);
    request.Type() = kAreaShower;
    request.TargetId() = ghoul.Index;
    request.Flags() = kSpellSourceNone | kSpellTargetAgent;
    ASSERT_NE(m_engine.CastSpell(request), nullptr);
    Pulses(1);
    ASSERT_FALSE(LivePainPoints().empty());
    // Without a caster the point has no source and does no damage, although the table still says
    // 7.
    EXPECT_EQ(LivePainPoints()[0]->m_source, -1);
    EXPECT_EQ(LivePainPoints()[0]->m_amount, 0);
}

TEST_F(AreaSpellsTest, TheSpikeFieldRaisesThreeWavesUnderEachOfItsTargets)
{
    const struct {
        int32_t level;
        int32_t targets;
    } cases[] = {{0, 1}, {20, 3}, {40, 4}};
    // Levels 0, 20 and 40 pick the entries 1, 3 and 4 of SpikesAmount.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Effects and pain points outlive the spell that made them, so the counts of the case
        // before have to go.
        ClearLists();
        CNpc& mage = AddNpc(10, 10);
        CNpc& ghoul = AddNpc(10, 10);
        CSpellInstance* spikes = CastOn(kAreaSpikes, mage, ghoul, c.level);
        ASSERT_NE(spikes, nullptr);
        EXPECT_EQ(spikes->TargetCount(), c.targets);
        Pulses(1);
        EXPECT_EQ(spikes->At(kSpellDelayByte), 19);
        // Three waves under each target: at level 40 that is 3 * 4 = 12 rising spikes, 12 sinking
        // ones and 12 pain points.
        EXPECT_EQ(EffectsOf(160, 3), 3 * c.targets) << "rising spikes";
        EXPECT_EQ(EffectsOf(160, 7), 3 * c.targets) << "sinking spikes";
        ASSERT_EQ(LivePainPoints().size(), size_t(3 * c.targets));
        // A multiset keeps equal delays apart, so the points of each wave can be counted whatever
        // their order in the list.
        std::multiset<int32_t> delays;
        for (const CPainPoint* pain : LivePainPoints()) {
            delays.insert(pain->m_startDelay);
            EXPECT_EQ(pain->m_amount, 11);
            EXPECT_EQ(pain->m_source, mage.Index);
            EXPECT_EQ(pain->m_radius, 64);
            EXPECT_EQ(pain->m_ticksPerPass, kSpikeWaveGap);
        }
        // The waves start 13 apart, at 0, 13 and 26, and each has one point for each target.
        EXPECT_EQ(delays.count(0), size_t(c.targets));
        EXPECT_EQ(delays.count(13), size_t(c.targets));
        EXPECT_EQ(delays.count(26), size_t(c.targets));
        // Nothing more after the first frame.
        Pulses(3);
        EXPECT_EQ(LivePainPoints().size(), size_t(3 * c.targets));
        // One pulse and three more have gone by, and 4 + 17 = 21 is the twenty of life and one for
        // the release.
        EXPECT_EQ(RunOut(*spikes), 17) << "twenty pulses of life in all, then the release";
    }
}

// A wrong count in the data file makes neither a ring without end nor a
// count that wraps.
TEST_F(AreaSpellsTest, TheSpikeFieldsOfACastAreBoundedWhateverTheTableSays)
{
    // Level 60 picks the 5000, which is cut to 256. Level 80 picks the lowest int32_t, which is
    // raised to 1 so that the target aimed at is still hit.
    const struct {
        int32_t level;
        int32_t targets;
    } cases[] = {{60, 256}, {80, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CNpc& mage = AddNpc(10, 10);
        CNpc& ghoul = AddNpc(10, 10);
        CSpellInstance* spikes = CastOn(kAreaSpikes, mage, ghoul, c.level);
        ASSERT_NE(spikes, nullptr);
        EXPECT_EQ(spikes->TargetCount(), c.targets);
        // Frees the many targets at once without running the spell.
        m_engine.ReleaseAll();
    }
}

TEST_F(AreaSpellsTest, WithoutTheSpikeElementKindOrItsDamageTablesTheFieldMakesNoSpikesOrHarmlessOnes)
{
    CNpc& mage = AddNpc(10, 10);
    CNpc& ghoul = AddNpc(10, 10);
    // The register of element kinds is shared by the whole program, so the creator is kept here
    // and put back below. Otherwise later casts would find no spikes either.
    const TProjectileCreator creator = FindProjectileCreator(kSpikeElementType);
    RegisterProjectileType(kSpikeElementType, nullptr);
    CSpellInstance* bare = CastOn(kAreaSpikes, mage, ghoul, 20);
    ASSERT_NE(bare, nullptr);
    Pulses(2);
    RegisterProjectileType(kSpikeElementType, creator);
    EXPECT_TRUE(LivePainPoints().empty());
    EXPECT_EQ(EffectsOf(160), 0);
    // The first field must be over before the tables it was cast from are replaced.
    RunOut(*bare);

    // Property lists without the spike tables: zeros, one warning.
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("bare.dat");
        // The count is the only spike list in the file, so the field still finds its one target
        // while both damage lists are missing.
        writer.List("SpikesAmount", {1, 1, 1, 1, 1});
        EXPECT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("bare.dat");
    // Drops the messages shown so far, so that only those about the bare file are counted.
    Boxes().shown.clear();
    // Cast twice to show that the warning comes once and not with each cast.
    for (int32_t i = 0; i < 2; ++i) {
        CSpellInstance* spikes = CastOn(kAreaSpikes, mage, ghoul, 20);
        ASSERT_NE(spikes, nullptr);
        Pulses(1);
        RunOut(*spikes);
    }
    // Two casts of three waves under one target. The field without its element added none to the
    // list.
    ASSERT_EQ(LivePainPoints().size(), 6u);
    for (const CPainPoint* pain : LivePainPoints())
        EXPECT_EQ(pain->m_amount, 0);
    int32_t warnings = 0;
    // The name of the random list, SpikesRandomDamage, does not contain this text, so a warning
    // about that list is not counted here.
    for (const std::string& text : ShownBoxTexts(true))
        warnings += text.find("SpikesDamage") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

TEST_F(AreaSpellsTest, VoraneDeathKillsItsTargetButSparesTheProtectedAndThePeaceful)
{
    // Each protection sits in a different flag word, so the table has a column for both.
    const struct {
        const char* name;
        uint32_t state, extra;
        bool dies;
    } cases[] = {
        {"plain", 0, 0, true},
        {"protected", 0, XF_CannotDie, false},
        {"peaceful", SF_Peaceful, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNpc& mage = AddNpc(10, 10);
        CNpc& victim = AddNpc(10, 10);
        // The flags are added to those the agent already has.
        victim.StateFlags |= c.state;
        victim.ExtraFlags |= c.extra;
        CSpellInstance* death = CastOn(kAreaVorane, mage, victim, 10);
        ASSERT_NE(death, nullptr);
        Pulses(1);
        const int32_t delay = death->At(kSpellDelayByte);
        EXPECT_GT(delay, 0);
        // The spell has to outlive its delay, because the death comes when the delay runs out.
        EXPECT_GT(death->At(kSpellLifeByte), delay);
        EXPECT_EQ(victim.StateFlags & (SF_Dying | SF_Dead), 0u) << "not before the delay runs out";
        // Runs exactly the pulses that were left, so the next check falls on the moment of death.
        Pulses(delay);
        // Either flag counts, since the victim may be still dying or already dead.
        EXPECT_EQ((victim.StateFlags & (SF_Dying | SF_Dead)) != 0, c.dies);
        RunOut(*death);
    }
}

TEST_F(AreaSpellsTest, ThePoisonCloudWaitsForItsFlightBeforeItExplodes)
{
    CNpc& mage = AddNpc(10, 10);
    CNpc& ghoul = AddNpc(10, 10);
    // The distance gives the cloud a flight of some length, which its life and the explosion's
    // delay depend on.
    ghoul.X += 300;
    CSpellInstance* cloud = CastOn(kAreaCloud, mage, ghoul, 10);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->At(64), cloud->totalFrames) << "its life in byte 64";
    EXPECT_EQ(cloud->At(60), 2) << "its delay in byte 60";
    Pulses(1);
    ASSERT_EQ(m_explosions.Explosions().size(), 1u);
    // Copied, so the values stay as they were whatever later happens to the manager's list.
    const TExplosion blast = m_explosions.Explosions()[0];
    EXPECT_EQ(blast.kind, 4);
    EXPECT_EQ(blast.owner, -1) << "no alignment";
    EXPECT_EQ(blast.damage, 4);
    EXPECT_EQ(blast.amount, 5);
    EXPECT_EQ(blast.source, mage.Index);
    // The spell holds world coordinates and the explosion map ones. WorldToMap converts its
    // arguments in place, so it works on a copy and the target stays as it is.
    int32_t at[3] = {cloud->targets[0].x, cloud->targets[0].y, cloud->targets[0].z};
    WorldToMap(at[0], at[1], at[2]);
    EXPECT_EQ(blast.x, at[0]);
    EXPECT_EQ(blast.y, at[1]);
    // Life = the flight's end + 8, one pulse of it spent; the explosion
    // waits for 8/10 of it.
    const int32_t life = cloud->At(64) + 1;
    EXPECT_GT(life, 16) << "the flight takes pulses of its own";
    // Whole-number division rounds down: a life of 17 gives 136 / 10 = 13 pulses of waiting.
    EXPECT_EQ(m_explosions.StartDelay(0), life * 8 / 10);
    EXPECT_EQ(cloud->At(60), 7);
    // One pulse of the life is spent, and the release takes one more at the end, so the two cancel
    // out and the full life is returned.
    EXPECT_EQ(RunOut(*cloud), life);
}

TEST_F(AreaSpellsTest, TheElementalStrikeHitsThreeTimesTheFirstBeforeItsDelayEnds)
{
    CNpc& mage = AddNpc(10, 10);
    CNpc& ghoul = AddNpc(100, 100);
    CSpellInstance* strike = CastOn(kAreaStrike, mage, ghoul, 10);
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->totalFrames, 9);
    SeedRand(5);
    std::vector<int32_t> hits;
    int32_t hp = ghoul.m_statistics->Hp;
    for (int32_t pulse = 1; pulse <= 9; ++pulse) {
        Pulses(1);
        // Hit points are compared from pulse to pulse, so each entry is a pulse in which damage
        // was really done, not just an effect shown.
        if (ghoul.m_statistics->Hp < hp)
            hits.push_back(pulse);
        hp = ghoul.m_statistics->Hp;
    }
    // The life before pulse p is 10 - p, so pulses 1, 4 and 7 see 9, 6 and 3.
    EXPECT_EQ(hits, (std::vector<int32_t>{1, 4, 7})) << "at life 9, 6 and 3";
    EXPECT_GT(ghoul.Locked, 0) << "held while struck";
    Pulses(2);
    EXPECT_FALSE(strike->active);
}

TEST_F(AreaSpellsTest, TheBurningColumnsRiseAtTheEndOfTheDelay)
{
    CNpc& mage = AddNpc(10, 10);
    CNpc& ghoul = AddNpc(10, 10);
    CSpellInstance* columns = CastOn(kAreaColumns, mage, ghoul, 10);
    ASSERT_NE(columns, nullptr);
    // Stops one pulse short of the columns, so that the next check proves they come on the eighth
    // and all six together.
    Pulses(7);
    EXPECT_EQ(EffectsOf(259), 0);
    Pulses(1);
    EXPECT_EQ(EffectsOf(259), 6);
    ASSERT_FALSE(LivePainPoints().empty());
    EXPECT_EQ(LivePainPoints()[0]->m_radius, 96);
    EXPECT_EQ(LivePainPoints()[0]->m_amount, 6);
    EXPECT_EQ(RunOut(*columns), 2);
}

TEST_F(AreaSpellsTest, TheExplosionWaveEndsInALitExplosionAtItsTarget)
{
    CNpc& mage = AddNpc(10, 10);
    // An alignment of its own, so that the owner of the blast can be told from the -1 of a blast
    // without one.
    mage.m_alignment = 3;
    CNpc& ghoul = AddNpc(10, 10);
    ghoul.X += 200;
    // Level 25 picks entry 1 of ExplodeDamage, the 40 expected below.
    CSpellInstance* wave = CastOn(kAreaExplode, mage, ghoul, 25);
    ASSERT_NE(wave, nullptr);
    Pulses(1);
    const int32_t life = wave->At(kSpellLifeByte);
    EXPECT_GT(life, 8);
    // Runs to the last pulse of the life. The blast must not be there yet and has to come with the
    // very next pulse.
    Pulses(life - 1);
    EXPECT_TRUE(m_explosions.Explosions().empty());
    Pulses(1);
    ASSERT_EQ(m_explosions.Explosions().size(), 1u);
    const TExplosion blast = m_explosions.Explosions()[0];
    EXPECT_EQ(blast.kind, 1);
    EXPECT_EQ(blast.owner, 3);
    EXPECT_EQ(blast.damage, 40);
    EXPECT_EQ(blast.level, 25);
    EXPECT_EQ(blast.source, mage.Index);
    EXPECT_EQ(m_explosions.Trigger(0), 1);
}

TEST_F(AreaSpellsTest, TheElementalBoltLivesItsDelayAndOnePulseAndLetsTheCasterGoAtItsEnd)
{
    CNpc& mage = AddNpc(10, 10);
    CNpc& ghoul = AddNpc(10, 10);
    // Sets by hand the bit that the spell is to clear, as if the caster were still casting.
    mage.m_magic->state |= 1;
    CSpellInstance* bolt = CastOn(kAreaBolt, mage, ghoul, 10);
    ASSERT_NE(bolt, nullptr);
    // The 3 is the first phase number in the line for type 31; the other lines have 2 there.
    EXPECT_EQ(bolt->At(kSpellDelayByte), 3) << "the cast phase";
    Pulses(1);
    EXPECT_EQ(bolt->At(kSpellLifeByte), 3) << "delay + 1, one pulse spent";
    EXPECT_TRUE(LiveAnimEffects().empty()) << "a caster without a picture sends no line";
    Pulses(1);
    // Still set after two pulses and clear after the third, so the caster is held for the whole
    // delay and no longer.
    EXPECT_NE(mage.m_magic->state & 1, 0u);
    Pulses(1);
    EXPECT_EQ(mage.m_magic->state & 1, 0u) << "its cast is over when the delay runs out";
    // The life is 3 + 1 = 4 pulses and three have passed, which leaves one and the release.
    EXPECT_EQ(RunOut(*bolt), 2);
}

} // namespace
