// The special hits: the poison and explosive arrows on promoted creatures,
// the piercing arrow's damage kinds, and the boomerang's return and catch,
// each called on a projectile as its flight would call it.
#include "ProjectileFixture.h"
#include "agents/AgentMagic.h"
#include "agents/FightSeams.h"
#include "core/RandomTable.h"
#include "core/SpellRequest.h"
#include "effects/ExplosionManager.h"
#include "rules/PartyManager.h"
#include "sound/SoundManager.h"
#include "spells/ArrowHits.h"
#include "spells/MagicSemantic.h"
#include "spells/ProjectileLaunch.h"
#include "spells/SpellTables.h"
#include "support/SkillSetSupport.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "world/PropertyLists.h"

#include <vector>

namespace {

// The hook that fills this captures nothing, so the list has to live outside the fixture. It
// outlasts each test, and SetUp empties it.
std::vector<TSpellRequest> g_arrowCasts;

// Gives the hit functions what they reach through globals: spell hooks that only record, a silent
// sound manager, an explosion manager and property lists with known values. TearDown takes these
// managers away again, since they are members of the fixture.
class ArrowHitTest : public ProjectileFixture {
protected:
    void SetUp() override
    {
        ProjectileFixture::SetUp();
        g_arrowCasts.clear();
        g_SpellEngineHooks.castRequest = [](const TSpellRequest& request) {
            g_arrowCasts.push_back(request);
            return 0;
        };
        // Answers -1 to every question, so no hit is told of a spell already on its target.
        g_SpellEngineHooks.findSpellOnTarget = [](int32_t, int32_t) { return -1; };
        m_previousSound = g_SoundManager;
        m_sound.StartSilent();
        g_SoundManager = &m_sound;
        for (int32_t key : {301, 303})
            m_sound.DefineSound(7, key, 0);
        g_ExplosionManager = &m_explosions;
        // The spell tables and property lists are shared by all tests, so both are emptied before
        // the new lists are loaded and again in TearDown. Otherwise values from another test could
        // decide a damage here.
        ForgetSpellTables();
        g_PropertyLists.Reset();
        CPropertyListWriter writer("props.dat");
        // The expected damages below fit the entry at skill level / 20, counted from 0: level 40
        // uses entry 2, level 60 entry 3 and level 99 entry 4.
        writer.List("PoisonedArrowsDamage", {4, 6, 8, 10, 12});
        writer.List("PoisonedArrowsRandomDamage", {2, 2, 4, 4, 6});
        writer.List("PiercingArrowsDamage", {6, 8, 10, 12, 14});
        writer.List("PiercingArrowsRandomDamage", {2, 2, 4, 4, 6});
        writer.List("ExplodeDamage", {20, 35, 50, 65, 80});
        ASSERT_TRUE(writer.Close());
        g_PropertyLists.Load("props.dat");
    }
    void TearDown() override
    {
        // The projectile goes first, while g_SoundManager still points to m_sound, because it may
        // hold a sound instance made there.
        m_projectile.reset();
        g_SoundManager = m_previousSound;
        g_ExplosionManager = nullptr;
        g_PartyManager = nullptr;
        g_SkillSet = nullptr;
        g_MagicSemantic = nullptr;
        ForgetSpellTables();
        g_PropertyLists.Reset();
        ProjectileFixture::TearDown();
    }

    // A promoted creature of the alignment on the middle of cell (u, v),
    // which harm reaches (`Harmable`).
    int32_t AddNpc(int32_t alignment, int32_t u, int32_t v)
    {
        auto npc = std::make_unique<CNpc>();
        npc->m_alignment = alignment;
        // Y has to be set first, as X is worked out from it. Cell (14, 10) gives Y = 336 and X =
        // 464 - 336 = 128.
        npc->Y = v * 32 + 16;
        npc->X = u * 32 + 16 - npc->Y;
        npc->Height = 8;
        Harmable(*npc);
        return m_agents.AddAgent(std::move(npc));
    }
    int32_t Hp(int32_t agent) { return AgentAt(agent)->m_statistics->Hp; }

    // The first party member, with the skill learnt at the level.
    int32_t MakeArcher(int32_t skill, int32_t level)
    {
        // The hero must be the first one added to the party, since the skills count only for that
        // member; the poison test checks a second member against this.
        const int32_t hero = AddNpc(archers, 10, 10);
        AgentAt(hero)->StateFlags |= SF_PartyMember;
        m_party.AddMember(hero);
        g_PartyManager = &m_party;
        AddEverySkill(m_skills);
        LearnSkillAt(*m_skills.GetSkill(skill), level);
        g_SkillSet = &m_skills;
        return hero;
    }

    // Builds a projectile in mid flight, from cell 11 to cell 12 with 5 pulses of life left. Each
    // call destroys the one before, so a reference from an earlier call must not be used after it.
    // A sound of 0 means it carries none.
    CProjectile& Arrow(int32_t shooter, int32_t result, int32_t sound)
    {
        m_projectile = std::make_unique<CProjectile>();
        m_projectile->shooter = shooter;
        m_projectile->alignment = archers;
        m_projectile->damage = 9;
        m_projectile->result = result;
        m_projectile->life = 5;
        CellPoint(12, 10, 40, m_projectile->position);
        CellPoint(11, 10, 40, m_projectile->previous);
        if (sound)
            m_projectile->sound = m_sound.CreateSoundInstance(7, sound, 0);
        return *m_projectile;
    }

    static void CellPoint(int32_t u, int32_t v, int32_t height, float out[3])
    {
        int32_t p[3];
        // Needs the base's name in front, because this overload hides the one that fills whole
        // numbers.
        ProjectileFixture::CellPoint(u, v, height, p);
        for (int i = 0; i < 3; ++i)
            out[i] = float(p[i]);
    }

    // The poison request a strength gives.
    static int32_t PoisonTicks(int32_t strength) { return std::max(1, strength / (strength / 5 + 1)); }

    TempDir m_dir;
    KelSoundManager m_sound;
    KelSoundManager* m_previousSound = nullptr;
    CExplosionManager m_explosions;
    CPartyManager m_party;
    CSkillSet m_skills;
    std::unique_ptr<CProjectile> m_projectile;
};

TEST_F(ArrowHitTest, APoisonArrowPoisonsOnlyAPromotedCreatureAndSoundsOnlyThen)
{
    const int32_t monster = AddNpc(orcs, 14, 10);
    // AddAgent, unlike AddNpc, gives a creature that is not promoted, so a poison arrow hitting it
    // must do nothing.
    const int32_t plain = AddAgent(orcs, 16, 10);
    const int32_t shooter = AddNpc(archers, 8, 10);
    // The shooter needs a fight record for the test to see that shotAt stays 0 after hits without
    // effect.
    AgentAt(shooter)->m_fight = std::make_unique<CAgentFight>();
    const int32_t hp = Hp(monster);
    for (int32_t result : {int32_t(kHitNothing), int32_t(kHitGround), plain}) {
        PoisonArrowHit(Arrow(shooter, result, 303));
        EXPECT_TRUE(g_arrowCasts.empty()) << result;
        EXPECT_TRUE(m_sound.Requests().empty()) << result;
        EXPECT_EQ(AgentAt(shooter)->m_fight->shotAt, 0) << "the shooter is not told";
    }
    PoisonArrowHit(Arrow(shooter, monster, 303));
    ASSERT_EQ(g_arrowCasts.size(), 1u);
    EXPECT_EQ(g_arrowCasts[0].type, 43);
    EXPECT_EQ(g_arrowCasts[0].targetId, monster);
    EXPECT_EQ(g_arrowCasts[0].sourceId, -1);
    EXPECT_EQ(g_arrowCasts[0].level, 20);
    // Strength 20 gives 20 / (20 / 5 + 1) = 20 / 5 = 4.
    EXPECT_EQ(g_arrowCasts[0].parameters[3], PoisonTicks(20));
    ASSERT_EQ(m_sound.Requests().size(), 1u);
    EXPECT_EQ(m_sound.Requests()[0].variant, 1);
    EXPECT_EQ(Hp(monster), hp) << "no weapon damage";
}

TEST_F(ArrowHitTest, OnlyTheHerosPoisonedArrowsSkillStrengthensThePoison)
{
    const int32_t hero = MakeArcher(kSkillPoisonedArrows, 60);
    const int32_t second = AddNpc(archers, 9, 10);
    AgentAt(second)->StateFlags |= SF_PartyMember;
    m_party.AddMember(second);
    const int32_t monster = AddNpc(orcs, 14, 10);
    // Shot before the seeding, so that whatever it draws cannot shift the hero's roll.
    PoisonArrowHit(Arrow(second, monster, 0));
    // The test makes the hit's first draw itself and then seeds again, so the hit draws the same
    // number. Entry 3 of the lists gives 10 plus 0 to 3. Strength 12, say, gives 12 / 3 = 4 for
    // parameter 3 and 16 * 3 = 48 for parameter 0.
    SeedRand(31);
    const int32_t strength = Rand() % 4 + 10;
    SeedRand(31);
    PoisonArrowHit(Arrow(hero, monster, 0));
    ASSERT_EQ(g_arrowCasts.size(), 2u);
    EXPECT_EQ(g_arrowCasts[0].level, 20) << "a member in another slot";
    EXPECT_EQ(g_arrowCasts[0].parameters[3], PoisonTicks(20));
    EXPECT_EQ(g_arrowCasts[1].level, 60);
    EXPECT_EQ(g_arrowCasts[1].parameters[3], PoisonTicks(strength));
    EXPECT_EQ(g_arrowCasts[1].parameters[0], 16 * (strength / 5 + 1));
}

TEST_F(ArrowHitTest, AnExplosiveArrowSetsOffAGasolineExplosionUnlessItsShooterIsGone)
{
    const int32_t hero = MakeArcher(kSkillExplosiveArrows, 40);
    const int32_t monster = AddNpc(orcs, 14, 10);
    const int32_t orc = AddNpc(orcs, 6, 10);
    const int32_t hp = Hp(monster), heroHp = Hp(hero);
    // Three hits that must stay without explosion or sound: no shooter, a shooter id that no agent
    // has, and a hit on the ground.
    ExplosiveArrowHit(Arrow(kHitNothing, monster, 301));
    ExplosiveArrowHit(Arrow(99, monster, 301));
    ExplosiveArrowHit(Arrow(hero, kHitGround, 301));
    EXPECT_TRUE(m_explosions.Explosions().empty());
    EXPECT_TRUE(m_sound.Requests().empty());
    // The orc has no skill, so its arrow takes the first entry, 20, even though it hits the
    // skilled hero. The hero's level 40 gives 50.
    ExplosiveArrowHit(Arrow(orc, hero, 301));
    ExplosiveArrowHit(Arrow(hero, monster, 301));
    ASSERT_EQ(m_explosions.Explosions().size(), 2u);
    const CAgent& victim = *AgentAt(monster);
    const TExplosion plain = m_explosions.Explosions()[0];
    EXPECT_EQ(plain.owner, orcs);
    EXPECT_EQ(plain.kind, 1);
    EXPECT_EQ(plain.damage, 20);
    EXPECT_EQ(plain.source, orc);
    const TExplosion skilled = m_explosions.Explosions()[1];
    EXPECT_EQ(skilled.owner, archers);
    EXPECT_EQ(skilled.damage, 50);
    // The explosion sits on the victim, not on the arrow: the arrow is at cell 12 and height 40,
    // the monster at cell 14 and height 8.
    EXPECT_EQ(skilled.x, victim.X);
    EXPECT_EQ(skilled.y, victim.Y);
    EXPECT_EQ(skilled.z, victim.Height);
    EXPECT_EQ(m_explosions.Trigger(0), 1);
    EXPECT_EQ(m_explosions.Trigger(1), 1);
    EXPECT_EQ(m_sound.Requests().size(), 2u);
    EXPECT_EQ(Hp(monster), hp) << "the explosion hurts, not the arrow";
    EXPECT_EQ(Hp(hero), heroHp);
}

TEST_F(ArrowHitTest, APiercingArrowHitsWithKindOneTwoOrEightByThirds)
{
    const int32_t monster = AddNpc(orcs, 14, 10);
    const int32_t shooter = AddNpc(archers, 8, 10);
    const int32_t hp = Hp(monster);
    PiercingArrowHit(Arrow(shooter, kHitGround, 0));
    EXPECT_EQ(Hp(monster), hp);
    int32_t seen[3] = {0, 0, 0};
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SeedRand(seed);
        // Foretells the hit's draw: 0 to 24 is kind 1, 25 to 49 is kind 2 and 50 to 74 is kind 8.
        const int32_t r = Rand() % 75;
        const int32_t kind = r < 25 ? 1 : r < 50 ? 2 : 8;
        SeedRand(seed);
        // Read anew each round, because the same monster takes all 60 hits.
        const int32_t before = Hp(monster);
        PiercingArrowHit(Arrow(shooter, monster, 0));
        // The launcher's damage, of the kind.
        EXPECT_EQ(Lost(monster, before), 9 * KindFactor(kind)) << seed;
        // Counts the kinds so that the check after the loop proves the seeds reached all three;
        // otherwise a kind could go untested unnoticed.
        ++seen[kind == 1 ? 0 : kind == 2 ? 1 : 2];
    }
    for (int32_t count : seen)
        EXPECT_GT(count, 0);
}

TEST_F(ArrowHitTest, TheHerosPiercingArrowRollsItsDamageBeforeItsKind)
{
    const int32_t hero = MakeArcher(kSkillPiercingArrows, 99);
    const int32_t monster = AddNpc(orcs, 14, 10);
    SeedRand(12);
    // Level 99 uses the last entries, 14 and 6, so the roll is 14 to 19. The hit has to draw
    // damage first and kind second, as here; swapped, the same seed would give other values.
    const int32_t damage = Rand() % 6 + 14;
    const int32_t r = Rand() % 75;
    SeedRand(12);
    const int32_t before = Hp(monster);
    PiercingArrowHit(Arrow(hero, monster, 0));
    // The kinds' factors keep the rolled damages (14 to 19) of each kind
    // apart.
    EXPECT_EQ(Lost(monster, before), damage * KindFactor(r < 25 ? 1 : r < 50 ? 2 : 8));
}

TEST_F(ArrowHitTest, AnOutwardBoomerangHitsAndThrowsItselfBackToItsShooter)
{
    const int32_t thrower = AddNpc(archers, 8, 10);
    const int32_t monster = AddNpc(orcs, 14, 10);
    const int32_t hp = Hp(monster);
    // With no shooter to return to, the hit must leave everything alone: life, the monster's
    // points and its fight record.
    CProjectile& gone = Arrow(-1, monster, 0);
    BoomerangHit(gone);
    EXPECT_EQ(gone.life, 5);
    EXPECT_EQ(Hp(monster), hp);
    EXPECT_EQ(AgentAt(monster)->m_fight, nullptr);
    CProjectile& boomerang = Arrow(thrower, monster, 0);
    boomerang.endArmed = 1;
    // The blow kills: the death names the thrower.
    AgentAt(monster)->m_statistics->Hp = 9;
    // The event list is shared, so it is emptied for Killed to find only the death this blow
    // causes.
    g_ZandreEvents.Clear();
    SeedRand(1);
    BoomerangHit(boomerang);
    EXPECT_EQ(Hp(monster), 0) << "the thrower's blow";
    EXPECT_TRUE(Killed(monster, thrower));
    g_ZandreEvents.Clear();
    // The outward boomerang is finished here: its end function is disarmed and its life is below
    // zero, so only the new projectile flies on.
    EXPECT_EQ(boomerang.endArmed, 0);
    EXPECT_EQ(boomerang.life, -20);
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    const CProjectile& back = *Projectiles().At(0);
    EXPECT_EQ(back.launcherKind, kLauncherBoomerangBack);
    EXPECT_EQ(back.shooter, thrower);
    EXPECT_EQ(back.forcedResult, thrower);
    // The way back carries no damage and has its result forced to the thrower, so it ends in a
    // catch and not in a blow.
    EXPECT_EQ(back.damage, 0);
    EXPECT_EQ(back.onHit.function, &BoomerangCatch);
    EXPECT_EQ(back.position[0], boomerang.previous[0]) << "it starts where the outward one was";
    // Emptied so that the next hit's return flight is again the only one and sits in slot 0. The
    // reference named back is not to be used after this.
    Projectiles().Clear();
    CProjectile& first = Arrow(thrower, monster, 0);
    // A projectile hit on its first pulse has no earlier position, so the return flight has to
    // start from the current one instead.
    first.previous[0] = kPositionUnset;
    BoomerangHit(first);
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    EXPECT_EQ(Projectiles().At(0)->position[0], first.position[0]) << "hit on its first pulse";
    EXPECT_LT(Projectiles().At(0)->life, 10);
}

TEST_F(ArrowHitTest, TheCatchEndsTheWarriorsPrayerThatThrewTheBoomerang)
{
    const int32_t thrower = AddNpc(archers, 8, 10);
    AgentAt(thrower)->m_magic = std::make_unique<CAgentMagic>();
    CMagicSemantic engine;
    g_MagicSemantic = &engine;
    // The three spells share thrower and request and differ only in the value at 64. Slot 3 comes
    // first but holds 1, so the search has to pass it by; slot 5 is the first with 2 and is set to
    // 1, and slot 7 stays as it was.
    for (int32_t slot : {3, 5, 7}) {
        CSpellInstance& spell = engine.Instance(slot);
        spell.active = 1;
        spell.request.words[1] = 68;
        spell.source.kind = kTargetKindNpc;
        spell.source.id = thrower;
    }
    engine.Instance(3).At(64) = 1;
    engine.Instance(5).At(64) = 2;
    engine.Instance(7).At(64) = 2;
    // With 5 pulses of life left the catch does nothing, even though the end is armed. Only the
    // second one, with life 0, counts as home.
    CProjectile& flying = Arrow(thrower, kHitNothing, 0);
    flying.endArmed = 1;
    BoomerangCatch(flying);
    EXPECT_EQ(flying.life, 5) << "still flying";
    EXPECT_EQ(engine.Instance(5).At(64), 2);
    CProjectile& home = Arrow(thrower, kHitNothing, 0);
    home.life = 0;
    home.endArmed = 1;
    BoomerangCatch(home);
    EXPECT_EQ(home.life, -20);
    EXPECT_EQ(home.endArmed, 0);
    EXPECT_EQ(engine.Instance(3).At(64), 1);
    EXPECT_EQ(engine.Instance(5).At(64), 1);
    EXPECT_EQ(engine.Instance(7).At(64), 2) << "only the first waiting one";
    // The spells are switched off before the engine, a local, is destroyed at the end of the test.
    for (int32_t slot : {3, 5, 7})
        engine.Instance(slot).active = 0;
}

// Thrown and flown: the boomerang goes out, hits, comes back and is caught.
TEST_F(ArrowHitTest, AThrownBoomerangFliesOutHitsAndComesHome)
{
    const int32_t thrower = AddNpc(archers, 8, 10);
    const int32_t monster = AddNpc(orcs, 14, 10);
    TProjectileLaunch launch;
    launch.shooter = thrower;
    launch.forcedResult = monster;
    launch.alignment = archers;
    launch.damage = 6;
    launch.launcherKind = kLauncherBoomerang;
    // The result is forced: it strikes the monster on its first pulse.
    launch.forcedFlag = 1;
    // The blow kills: the death names the thrower.
    AgentAt(monster)->m_statistics->Hp = 6;
    g_ZandreEvents.Clear();
    SeedRand(1);
    ProjectileFixture::CellPoint(8, 10, 40, launch.source);
    ProjectileFixture::CellPoint(14, 10, 40, launch.target);
    ASSERT_EQ(LaunchProjectile(launch), 1);
    bool cameBack = false;
    // The bound of 400 pulses makes a boomerang that never comes home fail the test instead of
    // hanging it. The slots are searched after each pulse because the returning projectile is gone
    // by the end, and a slot may be empty, hence the test of p.
    for (int pulse = 0; pulse < 400 && Projectiles().LiveCount() > 0; ++pulse) {
        Projectiles().UpdateAll();
        for (int32_t slot = 0; slot < Projectiles().Count(); ++slot)
            if (const CProjectile* p = Projectiles().At(slot); p && p->launcherKind == kLauncherBoomerangBack)
                cameBack = true;
    }
    EXPECT_EQ(Projectiles().LiveCount(), 0);
    EXPECT_TRUE(cameBack);
    EXPECT_EQ(Hp(monster), 0) << "the launch's damage";
    EXPECT_TRUE(Killed(monster, thrower));
    // Leaves no death behind in the shared list for the next test.
    g_ZandreEvents.Clear();
}

} // namespace
