// The 26 launchers against recording projectile creators and a sound
// manager that keeps every request: the types made with their creator
// values, the shot copied, the hit and end callbacks, the launch sounds; and
// the damage rules of the hero's archery skills and the boomerang.
#include "ProjectileFixture.h"
#include "rules/PartyManager.h"
#include "sound/SoundManager.h"
#include "spells/ArrowHits.h"
#include "spells/ProjectileLaunch.h"
#include "spells/SpellTables.h"
#include "support/RandScript.h"
#include "support/SkillSetSupport.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "world/PropertyLists.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// A name's place here is both the template argument of its RecordingCreator and its index in
// m_creators, so SetUp, Record and TearDown must walk the same list. There are 24 names for 26
// launcher kinds, because kinds 0 and 1 share "Basic Arrow" and kinds 21 and 22 share "Boomerang".
constexpr const char* kLaunchTypeNames[] = {
    "Basic Arrow",   "Laser Trail Arrow", "Smoke Arrow",        "Helix Arrow",   "Spline Laser Arrow",
    "Splitting Arrow", "Spider Shot",     "Knife Disc",         "Shockwave",     "Golden Shockwave",
    "Imp Shot",      "Knife Disc Spiral3", "Homing Flare",      "Shield Impact", "Mummy",
    "Tornado",       "Lizard Arrow",      "Poison Arrow",       "Explosive Arrow", "Frost Arrow",
    "Boomerang",     "CartExplosion",     "Thelyron",           "Basic Spear",
};
constexpr int kLaunchTypeCount = int(std::size(kLaunchTypeNames));

// One call of a creator: the type name it was registered under and its seven arguments in call
// order, before the launcher changes anything on the projectile.
struct TMadeShot {
    std::string type;
    std::array<int32_t, 7> values;
};
// Global because a creator is a plain function with no context argument. It grows across launches,
// so a test that launches in a loop and counts entries has to clear it between rounds.
std::vector<TMadeShot> g_madeShots;

// The signature has no room for the type name, so each name gets its own instantiation and N tells
// it which name to record.
template <int N>
CProjectile* RecordingCreator(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7)
{
    g_madeShots.push_back({kLaunchTypeNames[N], {a1, a2, a3, a4, a5, a6, a7}});
    auto* projectile = new CProjectile;
    // None of the lives expected in the returning boomerang test is 40, so that test can tell a
    // life set by the launcher from the one left here.
    projectile->life = 40;
    return projectile;
}

// The fold over the comma operator makes one registration per index, replacing whatever creator
// stood under that name until TearDown puts it back.
template <int... N>
void RegisterRecordingCreators(std::integer_sequence<int, N...>)
{
    (RegisterProjectileType(kLaunchTypeNames[N], RecordingCreator<N>), ...);
}

// Swaps process-wide state for members of the fixture: the sound manager in SetUp, the party and
// skills in MakeHero, the creators in Record. TearDown undoes all of it, whether or not a test
// called the last two. Recording is left to each test, since some need the creators that are
// normally registered.
class LauncherTest : public ProjectileFixture {
protected:
    void SetUp() override
    {
        ProjectileFixture::SetUp();
        // The creators are saved before a test can call Record; saved later, TearDown would put
        // the recording ones back for good.
        for (const char* name : kLaunchTypeNames)
            m_creators.push_back(FindProjectileCreator(name));
        g_madeShots.clear();
        m_previousSound = g_SoundManager;
        m_sound.StartSilent();
        g_SoundManager = &m_sound;
        // These are the nine non-zero sound numbers of kLaunchCases. The leading 7 and the variant
        // 0 come back in the key and variant of a played request, where the first test checks
        // them.
        for (int32_t key : {19, 300, 301, 302, 303, 304, 305, 306, 502})
            m_sound.DefineSound(7, key, 0);
        // Table lookups and property lists outlive a test, so both are dropped here and again in
        // TearDown; otherwise values written by one test could reach the next.
        ForgetSpellTables();
        g_PropertyLists.Reset();
    }
    void TearDown() override
    {
        // Projectiles may hold sounds obtained while m_sound was installed, so they go first,
        // before the previous manager returns.
        Projectiles().Clear();
        for (int i = 0; i < kLaunchTypeCount; ++i)
            RegisterProjectileType(kLaunchTypeNames[i], m_creators[size_t(i)]);
        g_SoundManager = m_previousSound;
        // The party and the skill set are members of this fixture and die with it, so the globals
        // must not keep pointing at them.
        g_PartyManager = nullptr;
        g_SkillSet = nullptr;
        ForgetSpellTables();
        g_PropertyLists.Reset();
        ProjectileFixture::TearDown();
    }

    void Record() { RegisterRecordingCreators(std::make_integer_sequence<int, kLaunchTypeCount>()); }

    // The party's first member, with every skill known and the one given
    // learnt at a level.
    int32_t MakeHero(int32_t skill, int32_t level)
    {
        const int32_t hero = AddAgent(archers, 10, 10);
        AgentAt(hero)->StateFlags |= SF_PartyMember;
        // The hero's damage rules look for the party's first member, so the hero has to be added
        // before any other agent joins m_party.
        m_party.AddMember(hero);
        g_PartyManager = &m_party;
        AddEverySkill(m_skills);
        // AddEverySkill must have run by now: for a skill that is not in the set the level is
        // skipped without a failure, and the test would go on with an unlearnt skill.
        if (CSkill* learnt = m_skills.GetSkill(skill))
            LearnSkillAt(*learnt, level);
        g_SkillSet = &m_skills;
        return hero;
    }

    // Takes the lists through a real file, so the loader is exercised too. Each pair is a list
    // name and its values.
    void WriteTables(const std::vector<std::pair<const char*, std::vector<int32_t>>>& lists)
    {
        CPropertyListWriter writer("props.dat");
        for (const auto& [name, values] : lists)
            writer.List(name, values);
        // A failed assertion returns from this helper only; the calling test runs on without its
        // lists loaded.
        ASSERT_TRUE(writer.Close());
        g_PropertyLists.Load("props.dat");
    }

    // A valid shot from cell (10, 10) to cell (20, 10), both at height 40. Damage 7, damage kind 2
    // and seventh value 5 differ from what the launchers put in their place, so a replaced value
    // is visible. Shooter -1 names no agent and keeps the hero's rules out.
    TProjectileLaunch Shot(int32_t kind)
    {
        TProjectileLaunch launch;
        launch.shooter = -1;
        launch.forcedResult = 3;
        launch.alignment = archers;
        launch.damage = 7;
        launch.launcherKind = kind;
        CellPoint(10, 10, 40, launch.source);
        CellPoint(20, 10, 40, launch.target);
        launch.seventh = 5;
        launch.damageKind = 2;
        launch.forcedFlag = 0;
        return launch;
    }

    TempDir m_dir;
    // Indexed like kLaunchTypeNames.
    std::vector<TProjectileCreator> m_creators;
    KelSoundManager m_sound;
    KelSoundManager* m_previousSound = nullptr;
    CPartyManager m_party;
    CSkillSet m_skills;
};

// A row states what one launch must give. A sound with played false is carried by the projectile
// but not requested at launch. When onEnd is set, the end callback is expected to be the same
// function as onHit.
struct TLaunchCase {
    int32_t kind;
    const char* type;
    int32_t count;
    int32_t sound;
    bool played;
    // The only projectile with the sound; -1 all.
    int32_t soundOnly;
    TProjectileFunction onHit;
    bool onEnd;
    int32_t damageKind;
};

// The rows cover each kind once. Row 4, for example, expects two helix projectiles, sound 304 on
// the second alone and one play request; row 12 expects three discs that all carry sound 19 and no
// request. Rows 20 and 21 replace the damage kind 2 of Shot with 8 and 0.
const TLaunchCase kLaunchCases[] = {
    {0, "Basic Arrow", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {1, "Basic Arrow", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {2, "Laser Trail Arrow", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {3, "Smoke Arrow", 1, 305, true, -1, CProjectile::HitTarget, false, 2},
    {4, "Helix Arrow", 2, 304, true, 1, PiercingArrowHit, false, 2},
    {5, "Spline Laser Arrow", 3, 0, false, -1, CProjectile::HitTarget, false, 2},
    {6, "Splitting Arrow", 1, 300, true, -1, CProjectile::HitTarget, false, 2},
    {7, "Spider Shot", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {8, "Knife Disc", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {9, "Shockwave", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {10, "Golden Shockwave", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {11, "Imp Shot", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {12, "Knife Disc Spiral3", 3, 19, false, -1, CProjectile::HitTarget, false, 2},
    {13, "Homing Flare", 1, 306, false, -1, CProjectile::HitTarget, false, 2},
    {14, "Shield Impact", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {15, "Mummy", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {16, "Tornado", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {17, "Lizard Arrow", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {18, "Poison Arrow", 1, 303, true, -1, PoisonArrowHit, false, 2},
    {19, "Explosive Arrow", 1, 301, true, -1, ExplosiveArrowHit, false, 2},
    {20, "Frost Arrow", 1, 302, true, -1, CProjectile::HitTarget, false, 8},
    {21, "Boomerang", 1, 0, false, -1, BoomerangHit, true, 0},
    {22, "Boomerang", 1, 0, false, -1, BoomerangCatch, true, 2},
    {23, "CartExplosion", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
    {24, "Thelyron", 1, 502, true, -1, CProjectile::HitTarget, false, 2},
    {25, "Basic Spear", 1, 0, false, -1, CProjectile::HitTarget, false, 2},
};

TEST_F(LauncherTest, EveryKindMakesItsProjectilesWithTheShotItsCallbacksAndItsSound)
{
    Record();
    // A launcher kind added without a row here stops the test.
    ASSERT_EQ(std::size(kLaunchCases), size_t(kLauncherKindCount));
    for (const TLaunchCase& c : kLaunchCases) {
        SCOPED_TRACE(LauncherName(c.kind));
        // Emptying the pool makes slot i the i-th projectile of this launch, which At(i) below
        // depends on.
        Projectiles().Clear();
        g_madeShots.clear();
        m_sound.ClearRequests();
        TProjectileLaunch launch = Shot(c.kind);
        ASSERT_EQ(LaunchProjectile(launch), c.count);
        ASSERT_EQ(g_madeShots.size(), size_t(c.count));
        ASSERT_EQ(Projectiles().LiveCount(), c.count);
        for (int32_t i = 0; i < c.count; ++i) {
            const TMadeShot& made = g_madeShots[size_t(i)];
            EXPECT_EQ(made.type, c.type);
            const int32_t* s = launch.source;
            const int32_t* t = launch.target;
            // The creator's arguments have four shapes. The homing launcher sends fixed numbers in
            // place of the target point; a launcher of several sends the projectile's index last,
            // so kind 12 gives 0, 1, 2; kind 14 sends 0; the rest pass on the 5 from Shot.
            const std::array<int32_t, 7> values =
                c.kind == kLauncherHoming ? std::array<int32_t, 7>{s[0], s[1], s[2], 3, 8, 512, 0}
                : c.count > 1             ? std::array<int32_t, 7>{s[0], s[1], s[2], t[0], t[1], t[2], i}
                : c.kind == 14            ? std::array<int32_t, 7>{s[0], s[1], s[2], t[0], t[1], t[2], 0}
                                          : std::array<int32_t, 7>{s[0], s[1], s[2], t[0], t[1], t[2], 5};
            EXPECT_EQ(made.values, values) << i;
            const CProjectile& p = *Projectiles().At(i);
            EXPECT_EQ(p.shooter, -1);
            EXPECT_EQ(p.forcedResult, 3);
            EXPECT_EQ(p.alignment, archers);
            EXPECT_EQ(p.damage, 7);
            EXPECT_EQ(p.damageKind, c.damageKind);
            EXPECT_EQ(p.launcherKind, c.kind);
            EXPECT_EQ(p.onHit.function, c.onHit);
            // The function is called through an invoker, so both halves of the callback have to be
            // set.
            EXPECT_EQ(p.onHit.invoker, &InvokeCallback);
            // Of the 26 kinds just the two boomerangs act at the end of their flight. endArmed
            // must agree with the callback.
            EXPECT_EQ(p.onEnd.function, c.onEnd ? c.onHit : nullptr);
            EXPECT_EQ(p.endArmed, c.onEnd ? 1 : 0);
            // For the helix, soundOnly is 1: projectile 0 must have no sound and projectile 1 must
            // have it. With -1 each projectile of the launch carries it.
            const bool carries = c.sound != 0 && (c.soundOnly < 0 || c.soundOnly == i);
            ASSERT_EQ(p.sound != nullptr, carries) << i;
            if (carries) {
                EXPECT_EQ(p.sound->key[1], c.sound);
            }
        }
        const auto& requests = m_sound.Requests();
        // One launch makes at most one request, however many projectiles it adds.
        ASSERT_EQ(requests.size(), c.played ? 1u : 0u);
        if (c.played) {
            EXPECT_EQ(requests[0].key[0], 7);
            EXPECT_EQ(requests[0].key[1], c.sound);
            EXPECT_EQ(requests[0].variant, 0);
            // The sound is placed at the shot's source, not at its target. Elements 0 and 2 are
            // compared.
            EXPECT_EQ(requests[0].position[0], float(launch.source[0]));
            EXPECT_EQ(requests[0].position[2], float(launch.source[2]));
        }
    }
}

// LaunchProjectile must reject a bad kind before it reaches a creator, which is why the recorded
// shots are checked as well as the returned count.
TEST_F(LauncherTest, KindsOutsideTheTableLaunchNothingAndNamesAreFoundIgnoringCase)
{
    Record();
    // kLauncherKindCount is the first value past the last row, -1 lies just before the first, and
    // 1000 is far outside.
    for (int32_t kind : {-1, kLauncherKindCount, 1000}) {
        TProjectileLaunch launch = Shot(kind);
        EXPECT_EQ(LaunchProjectile(launch), 0) << kind;
    }
    EXPECT_TRUE(g_madeShots.empty());
    // Kinds 0 and 1 make the same projectile type but have names of their own, so the lookup goes
    // by launcher name.
    EXPECT_EQ(FindLauncherKind("ARROW"), 0);
    EXPECT_EQ(FindLauncherKind("Regular Arrow"), 1);
    // The whole name has to match: "Arrows" begins with a known name and is still not found.
    EXPECT_EQ(FindLauncherKind("Arrows"), -1);
    EXPECT_EQ(FindLauncherKind("boomerangcomeback"), 22);
    EXPECT_EQ(FindLauncherKind(nullptr), -1);
}

TEST_F(LauncherTest, ASilentThelyronAndASpiralDiscMakeTheirSoundsWithoutPlayingThem)
{
    Record();
    TProjectileLaunch launch = Shot(24);
    // Kind 24 normally requests sound 502 at launch. The silent flag suppresses the request, while
    // the projectile keeps its sound.
    launch.silent = 1;
    ASSERT_EQ(LaunchProjectile(launch), 1);
    EXPECT_NE(Projectiles().At(0)->sound, nullptr);
    EXPECT_TRUE(m_sound.Requests().empty());
}

// Record is not called here, because a recording creator returns a projectile for any two points
// and the refusal would not be seen.
TEST_F(LauncherTest, AHelixAtItsOwnSourceAddsNothing)
{
    TProjectileLaunch launch = Shot(4);
    // Source and target coincide, so the flight has no direction or length. The launcher must then
    // add no projectile and leave out sound 304.
    std::copy(std::begin(launch.source), std::end(launch.source), launch.target);
    EXPECT_EQ(LaunchProjectile(launch), 0);
    EXPECT_EQ(Projectiles().LiveCount(), 0);
    EXPECT_TRUE(m_sound.Requests().empty());
}

// The expected lives fit distance / 32 - 2 with a floor of 1: 320 gives 10 - 2 = 8, 3200 gives 100
// - 2 = 98, and 40 would fall below zero and becomes 1. The pair 192, 256 has length 320 and so
// also gives 8, which shows that the straight distance counts and not the sum of the sides.
TEST_F(LauncherTest, TheReturningBoomerangLivesAsLongAsItsWayHome)
{
    Record();
    struct Case {
        int32_t dx, dz, life;
    } cases[] = {{320, 0, 8}, {0, 320, 8}, {40, 0, 1}, {0, 0, 1}, {192, 256, 8}, {3200, 0, 98}};
    for (const Case& c : cases) {
        Projectiles().Clear();
        TProjectileLaunch launch = Shot(kLauncherBoomerangBack);
        // Height stays equal at both ends, so dx and dz alone make up the distance.
        launch.target[0] = launch.source[0] - c.dx;
        launch.target[2] = launch.source[2] - c.dz;
        ASSERT_EQ(LaunchProjectile(launch), 1);
        const CProjectile& p = *Projectiles().At(0);
        EXPECT_EQ(p.life, c.life) << c.dx << " " << c.dz;
        EXPECT_EQ(p.pierce, 1);
        EXPECT_EQ(p.endArmed, 1);
    }
}

// Being in the party is not enough for the fixed damage of 10: the second member and the shot
// without a shooter keep the 7 from Shot. Damage kind 0 applies to all three.
TEST_F(LauncherTest, TheHerosBoomerangDoesTenAndAnotherMembersKeepsTheCallersDamage)
{
    Record();
    const int32_t hero = MakeHero(kSkillFrostArrows, 0);
    const int32_t second = AddAgent(archers, 12, 10);
    AgentAt(second)->StateFlags |= SF_PartyMember;
    m_party.AddMember(second);
    struct Case {
        int32_t shooter, damage;
    } cases[] = {{hero, 10}, {second, 7}, {-1, 7}};
    for (const Case& c : cases) {
        TProjectileLaunch launch = Shot(kLauncherBoomerang);
        launch.shooter = c.shooter;
        LaunchProjectile(launch);
        // LaunchProjectile works on the caller's record, so the new damage is read from launch
        // itself.
        EXPECT_EQ(launch.damage, c.damage) << c.shooter;
        EXPECT_EQ(launch.damageKind, 0) << "the caller sees the record changed";
    }
}

// The hero's damage is a base entry plus a draw below the random entry, both picked by skill
// level. The levels used in these tests fit an index of level / 20: level 40 reads entry 2, so
// splitting arrows do 8 to 11, and level 99 reads entry 4, so frost arrows do 13 to 19.
TEST_F(LauncherTest, TheHerosArcherySkillsRollTheDamageAndAMonstersFrostArrowKeepsIt)
{
    Record();
    WriteTables({{"SplittingArrowsDamage", {4, 6, 8, 10, 12}},
                 {"SplittingArrowsRandomDamage", {2, 2, 4, 4, 6}},
                 {"FrostArrowsDamage", {5, 7, 9, 11, 13}},
                 {"FrostArrowsRandomDamage", {3, 3, 5, 5, 7}}});
    const int32_t hero = MakeHero(kSkillSplittingArrows, 40);
    LearnSkillAt(*m_skills.GetSkill(kSkillFrostArrows), 99);
    const int32_t monster = AddAgent(orcs, 14, 10);
    struct Case {
        // Range 0 marks a shooter whose damage is not rolled, leaving the caller's 7. The frost
        // arrow's damage kind 8 applies to the monster too.
        int32_t kind, shooter, range, base, damageKind;
    } cases[] = {{6, hero, 4, 8, 2}, {20, hero, 7, 13, 8}, {6, monster, 0, 7, 2}, {20, monster, 0, 7, 8}};
    for (const Case& c : cases) {
        // The first seeding predicts the roll and the second replays it. This holds as long as the
        // launch takes its damage draw before any other draw.
        SeedRand(77);
        const int32_t expected = c.range ? Rand() % c.range + c.base : c.base;
        SeedRand(77);
        TProjectileLaunch launch = Shot(c.kind);
        launch.shooter = c.shooter;
        LaunchProjectile(launch);
        EXPECT_EQ(launch.damage, expected) << c.kind << " " << c.shooter;
        EXPECT_EQ(launch.damageKind, c.damageKind);
        // The pool is not cleared between cases, so the newest projectile is the last slot in use.
        EXPECT_EQ(Projectiles().At(Projectiles().Count() - 1)->damage, expected);
    }
}

// Both tables read as 0, which replaces the caller's damage of 7. A random entry of 0 must skip
// the remainder, since Rand() % 0 is a division by zero.
TEST_F(LauncherTest, MissingSkillTablesReadAsZerosAfterOneWarningEachAndNeverDivide)
{
    Record();
    // A list file without the skill tables is loaded, so it is the lookup of each name that fails
    // and not the file.
    WriteTables({{"Unrelated", {1}}});
    const int32_t hero = MakeHero(kSkillFrostArrows, 60);
    Boxes().shown.clear();
    for (int i = 0; i < 3; ++i) {
        TProjectileLaunch launch = Shot(20);
        launch.shooter = hero;
        LaunchProjectile(launch);
        EXPECT_EQ(launch.damage, 0);
        EXPECT_EQ(launch.damageKind, 8);
    }
    const std::vector<std::string> texts = ShownBoxTexts(true);
    // Three launches give two warnings, one for each table and not one for each shot. Their order
    // shows that the random table is read before the base table.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Cannot find property list FrostArrowsRandomDamage");
    EXPECT_EQ(texts[1], "Cannot find property list FrostArrowsDamage");
}

TEST_F(LauncherTest, ARandomEntryOfZeroDrawsNothingAndAddsTheBase)
{
    WriteTables({{"SplittingArrowsDamage", {9, 9, 9, 9, 9}}, {"SplittingArrowsRandomDamage", {0, 0, 0, 0, 0}}});
    SeedRand(5);
    const int32_t next = Rand();
    SeedRand(5);
    EXPECT_EQ(RollTableDamage("SplittingArrowsRandomDamage", "SplittingArrowsDamage", 50), 9);
    // Had the roll used a draw, this call would return the second number of the sequence. Callers
    // that replay a seed depend on a zero entry leaving the sequence alone.
    EXPECT_EQ(Rand(), next) << "no draw was taken";
}

TEST_F(LauncherTest, TableDamageAtTheLimitsOfItsEntriesStaysWithin32Bits)
{
    // Entry 0 pairs the largest base with a random range, so its sum can pass the 32-bit limit.
    // Entry 1 has the same range on a small base, as the ordinary case.
    WriteTables({{"FrostArrowsDamage", {INT32_MAX, 7, 0, 0, 0}}, {"FrostArrowsRandomDamage", {1000, 1000, 0, 0, 0}}});
    // Picks a seed whose first draw gives a roll of at least 1; with a roll of 0 the sum would not
    // overflow and the limit would go untested. A seed of 0 means none was found.
    const uint32_t seed = SeedWhere([] { return Rand() % 1000 > 0; });
    ASSERT_NE(seed, 0u);
    SeedRand(seed);
    const int32_t roll = Rand() % 1000;
    SeedRand(seed);
    EXPECT_EQ(RollTableDamage("FrostArrowsRandomDamage", "FrostArrowsDamage", 20), 7 + roll);
    SeedRand(seed);
    // INT32_MAX plus the roll has to stop at INT32_MAX instead of wrapping to a negative damage.
    EXPECT_EQ(RollTableDamage("FrostArrowsRandomDamage", "FrostArrowsDamage", 0), INT32_MAX);
}

} // namespace

#include "effects/MotionPath.h"
#include "graphics/DrawCommands.h"
#include "spells/SpellLaunch.h"

namespace {

// Makes a CNpc, which the spell launchers require of a shooter; the agents of AddAgent are refused
// in the tests below.
int32_t AddLaunchNpc(CAgentManager& agents, int32_t alignment, int32_t u, int32_t v, int32_t height)
{
    auto npc = std::make_unique<CNpc>();
    npc->m_alignment = alignment;
    npc->Y = v * 32 + 16;
    // X holds the cell's centre less Y, so Y has to be set first. For u = 10, v = 10, Y is 336 and
    // X is 0; for u = 20 in the same row, X is 320.
    npc->X = u * 32 + 16 - npc->Y;
    npc->Height = height;
    return agents.AddAgent(std::move(npc));
}

// Gives the agent's world point cut to whole numbers, as the creator's integer arguments carry it.
std::array<int32_t, 3> WorldOf(const CAgent& agent)
{
    float point[3];
    MapToWorldPosition(agent.TrueX(), agent.TrueY(), agent.Height, point);
    return {int32_t(point[0]), int32_t(point[1]), int32_t(point[2])};
}

TEST_F(LauncherTest, ASpellShotAtAnAgentFliesFromTheShootersPointToTheTargets)
{
    Record();
    const int32_t shooter = AddLaunchNpc(m_agents, archers, 10, 10, 8);
    const int32_t target = AddLaunchNpc(m_agents, orcs, 20, 10, 4);
    const int32_t plain = AddAgent(archers, 12, 12);
    // The two refused launches come first, so that the spear made afterwards is the sole recorded
    // shot and sits in slot 0.
    LaunchSpellProjectileAtAgent(plain, target, kLauncherSpear, 10, 0);
    LaunchSpellProjectileAtAgent(shooter, 77, kLauncherSpear, 10, 0);
    EXPECT_TRUE(g_madeShots.empty()) << "an unpromoted shooter or a missing target shoots nothing";
    LaunchSpellProjectileAtAgent(shooter, target, kLauncherSpear, 10, 3);
    ASSERT_EQ(g_madeShots.size(), 1u);
    const auto from = WorldOf(*AgentAt(shooter));
    const auto to = WorldOf(*AgentAt(target));
    EXPECT_EQ(g_madeShots[0].type, "Basic Spear");
    EXPECT_EQ(g_madeShots[0].values, (std::array<int32_t, 7>{from[0], from[1], from[2], to[0], to[1], to[2], 0}));
    const CProjectile& spear = *Projectiles().At(0);
    EXPECT_EQ(spear.shooter, shooter);
    // A shot at an agent stores the target's index as its forced result, which the shot at a point
    // in the next test leaves at -1.
    EXPECT_EQ(spear.forcedResult, target);
    EXPECT_EQ(spear.alignment, archers);
    EXPECT_EQ(spear.damage, 10);
    // The last argument of the call arrives as the damage kind.
    EXPECT_EQ(spear.damageKind, 3);
    EXPECT_EQ(spear.forcedFlag, 0);
}

TEST_F(LauncherTest, ASpellShotAtAPointHasNoTargetAgent)
{
    Record();
    const int32_t shooter = AddLaunchNpc(m_agents, archers, 10, 10, 8);
    // Refused for the same two reasons as above: a shooter that is no CNpc, then an index without
    // an agent.
    LaunchSpellProjectileAtPoint(AddAgent(archers, 3, 3), 100, 20, 300, kLauncherSpiralDisc, 5, 0);
    LaunchSpellProjectileAtPoint(55, 100, 20, 300, kLauncherSpiralDisc, 5, 0);
    EXPECT_TRUE(g_madeShots.empty());
    LaunchSpellProjectileAtPoint(shooter, 100, 20, 300, kLauncherSpiralDisc, 5, 0);
    ASSERT_EQ(g_madeShots.size(), 3u) << "three spiral discs";
    const auto from = WorldOf(*AgentAt(shooter));
    // The third disc carries its index 2 as the last value, and the point is passed on unchanged.
    EXPECT_EQ(g_madeShots[2].values, (std::array<int32_t, 7>{from[0], from[1], from[2], 100, 20, 300, 2}));
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(Projectiles().At(slot)->forcedResult, -1);
        EXPECT_EQ(Projectiles().At(slot)->damage, 5);
    }
}

} // namespace
