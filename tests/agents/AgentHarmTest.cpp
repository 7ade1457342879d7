// Harm and death: damage through the hit rules, the guards, bleeding,
// knock-back and step-back slides, death with experience for the killer,
// and revival.
#include "MovementFixture.h"
#include "TestAlignments.h"

#include "agents/AgentFight.h"
#include "agents/AgentHarm.h"
#include "agents/Attractor.h"
#include "agents/PartyFight.h"
#include "core/Config.h"
#include "effects/BloodSpotList.h"
#include "graphics/TextBoxes.h"
#include "rules/OwnSkills.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "support/EffectLists.h"
#include "support/SkillSetSupport.h"
#include "support/RandScript.h"
#include "support/RecordingSpellEngine.h"

#include <utility>
#include <vector>

namespace {

// Each value handed to setHeroDead, in call order. The seam's lambda captures nothing, so the
// record lives at namespace scope, and SetUp empties it or one test would read another's calls.
std::vector<bool> s_heroDead;

// Adds harm's own seams, a recording spell engine and ready-made victims to the movement fixture.
// The tests call the harm functions directly and read the outcome from hit points, state flags,
// fights and the recorded calls.
class AgentHarmTest : public MovementFixture {
protected:
    void SetUp() override
    {
        MovementFixture::SetUp();
        s_heroDead.clear();
        // The blood spots are a static list, so what an earlier test left there would be counted
        // by this one.
        CBloodSpotList::FreeAll();
        // Only the hero-dead seam is replaced; the others keep the struct's defaults.
        TAgentHarmSeams seams;
        seams.setHeroDead = [](bool dead) { s_heroDead.push_back(dead); };
        g_AgentHarmSeams = seams;
        m_magic.Install();
    }
    // The seams and static lists are put back before the base fixture takes its world down.
    // Attractors are freed too, because the damage tests leave them behind.
    void TearDown() override
    {
        g_AgentHarmSeams = TAgentHarmSeams{};
        CAttractor::FreeAll();
        CBloodSpotList::FreeAll();
        MovementFixture::TearDown();
    }

    // A monster on a cell with `hitPoints`, defense and armour 0.
    CNpc& AddMonster(int32_t column, int32_t row, int32_t hitPoints, int32_t facing = 12)
    {
        CNpc& npc = AddNpc(column, row, facing);
        // The visualizer points back at its agent. It is used unchecked, so AddNpc must have made
        // one by now.
        npc.m_visualizer->agent = &npc;
        auto stats = std::make_unique<CMonsterStatistics>();
        // Level 1 matters: it is the 1 taken off the attacker's 50 in the hit chance of 49 that
        // the seeded tests rely on.
        stats->Hp = stats->MaxHitpoints = hitPoints;
        stats->Level = 1;
        npc.m_statistics = std::move(stats);
        npc.ClassValues.isMonster = 1;
        // As a class leaves them: not summoned, no treasure, no death location.
        npc.ClassValues.SummonedBy = npc.ClassValues.TreasureType = npc.ClassValues.runtime392 = -1;
        return npc;
    }
    // The hero: agent 0 when added first.
    CPartyMember& AddHero(int32_t column, int32_t row)
    {
        auto owned = std::make_unique<CPartyMember>();
        // The reference is taken before the move. Moving the unique_ptr hands over ownership but
        // leaves the object where it is, so the reference holds as long as the manager keeps the
        // agent.
        CPartyMember& hero = *owned;
        m_manager.AddAgent(std::move(owned));
        hero.StateFlags |= SF_PartyMember;
        hero.ClassValues.SummonedBy = hero.ClassValues.TreasureType = hero.ClassValues.runtime392 = -1;
        hero.Walkspeed = 4;
        hero.m_visualizer = std::make_unique<CVisualizer>();
        hero.m_visualizer->agent = &hero;
        hero.m_visualizer->facing = hero.m_visualizer->targetFacing = 12;
        auto stats = std::make_unique<CCharacterStatistics>();
        // A survivor's 10 points of stamina give the 50 hit points a
        // recompute keeps; strength 25 gives a blow of 3.
        stats->CharacterClass = kCharacterSurvivor;
        stats->BaseMaxStamina = stats->MaxStamina = 10;
        stats->BaseStrength = stats->Strength = 25;
        stats->Level = stats->BaseLevel = 1;
        stats->Hp = stats->MaxHitpoints = 50;
        hero.m_statistics = std::move(stats);
        hero.SetPosition(column, row, 0);
        return hero;
    }
    static int32_t Hp(const CAgent& agent) { return agent.m_statistics->Hp; }
    // A reference cast throws std::bad_cast when the agent carries the other kind of statistics,
    // so a test that mixes up monster and hero fails at once.
    static CMonsterStatistics& MonsterStats(CAgent& agent)
    {
        return dynamic_cast<CMonsterStatistics&>(*agent.m_statistics);
    }
    static CCharacterStatistics& CharacterStats(CAgent& agent)
    {
        return dynamic_cast<CCharacterStatistics&>(*agent.m_statistics);
    }

    // Installed in SetUp; the knock-back test reads the stun's spell request from it.
    CRecordingSpellEngine m_magic;
};

TEST_F(AgentHarmTest, WorldDamageLowersHitPointsAndDrawsAttention)
{
    CNpc& victim = AddMonster(kColumn, kRow, 20);
    // With no attacker the blow needs no seeded roll: 20 - 5 = 15 is expected whatever the
    // generator would give.
    AgentHitByAgent(victim, nullptr, 5, 0);
    EXPECT_EQ(Hp(victim), 15);
    EXPECT_EQ(victim.m_fight, nullptr) << "nobody to fight back";
    // Looked up at the victim's own position, since damage is expected to leave its attractor
    // there.
    const CAttractor* attractor = CAttractor::FindNear(victim.TrueX(), victim.TrueY(), 0, 1);
    ASSERT_NE(attractor, nullptr);
    EXPECT_EQ(attractor->TicksLeft, 24 * 8);
}

TEST_F(AgentHarmTest, MeleeHitLosesDamageLessArmourAndFightsBack)
{
    CNpc& attacker = AddMonster(kColumn, kRow, 20);
    CNpc& victim = AddMonster(kColumn + 1, kRow, 20);
    MonsterStats(victim).Armor = 20;
    // A non-zero start lets the test see that being hit resets the counter.
    victim.ClassValues.FightWalkCounter = 9;
    // Chance 0 + 50 - 0 - level 1: a hit roll within 0.49, then an armour
    // roll within it takes a tenth of the armour off the blow.
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.48f && HitRollValue() < 0.48f; }), 0u);
    // A tenth of armour 20 is 2, so the blow of 7 costs 5 and 20 becomes 15.
    AgentHitByAgent(victim, &attacker, 7, 0);
    EXPECT_EQ(Hp(victim), 15);
    EXPECT_EQ(victim.ClassValues.FightWalkCounter, 0);
    ASSERT_NE(victim.m_fight, nullptr);
    // The victim owns the fight, and the fight points back at the victim, not at the attacker.
    EXPECT_EQ(victim.m_fight->agent, &victim);
    EXPECT_EQ(attacker.m_fight, nullptr);

    // A roll past the chance misses, which still starts the fight.
    victim.StopFight();
    // The fight was stopped first, so the one found below can only come from the missed blow.
    // Rolls between 0.48 and 0.5 are avoided throughout, which keeps the seeds clear of the 0.49
    // limit.
    ASSERT_NE(SeedWhere([] { return HitRollValue() > 0.5f; }), 0u);
    AgentHitByAgent(victim, &attacker, 7, 0);
    EXPECT_EQ(Hp(victim), 15);
    EXPECT_NE(victim.m_fight, nullptr);
    // A shot follows the same rule; an armour roll past the chance leaves
    // the whole blow.
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.48f && HitRollValue() > 0.5f; }), 0u);
    // The last argument 1 makes the blow a shot. No armour comes off this time: 15 - 7 = 8.
    AgentHitByAgent(victim, &attacker, 7, 1);
    EXPECT_EQ(Hp(victim), 8);
}

TEST_F(AgentHarmTest, GuardedVictimsAreLeftAlone)
{
    // One guard and what it does to an effect of 4: effectHp is 20 when the guard holds and 16
    // when the effect gets through.
    struct Case {
        uint32_t state;
        uint32_t extra;
        int32_t ignoreInvisibility;
        int32_t effectHp;
    };
    // The first three ask to ignore invisibility and are still spared, so that switch lifts no
    // guard but invisibility itself. Only the last case loses 4.
    const Case cases[] = {
        {SF_Dying, 0, 1, 20}, {SF_Dead, 0, 1, 20}, {SF_Peaceful, 0, 1, 20},
        {0, XF_Invisible, 0, 20}, {0, XF_Invisible, 1, 16},
    };
    for (const Case& c : cases) {
        CNpc& victim = AddMonster(kColumn, kRow, 20);
        victim.StateFlags |= c.state;
        victim.ExtraFlags |= c.extra;
        // The effect comes last because it alone may take hit points; the checks for 20 before it
        // need an unhurt victim.
        AgentHitByAgent(victim, nullptr, 5, 0);
        EXPECT_EQ(Hp(victim), 20);
        // The return value is the damage done, so a guarded victim gives 0.
        EXPECT_EQ(AgentTakeDamage(victim, 5, 0), 0);
        EXPECT_EQ(Hp(victim), 20);
        AgentHitByEffect(victim, nullptr, 4, 0, 0, c.ignoreInvisibility);
        EXPECT_EQ(Hp(victim), c.effectHp) << c.state << " " << c.extra;
    }
}

TEST_F(AgentHarmTest, EffectDamageIsCutByResistanceAndPartyMembersFightBack)
{
    CNpc& attacker = AddMonster(kColumn, kRow, 20);
    CPartyMember& hero = AddHero(kColumn + 2, kRow);
    hero.m_statistics->BaseResistanceToFire = 50;
    // Fire (bit 2) at 50 %: 10 of 20.
    AgentHitByEffect(hero, &attacker, 20, 2, 1, 0);
    EXPECT_EQ(Hp(hero), 40);
    // The cast gives null both for no fight and for a fight of another type, so this one check
    // covers both.
    EXPECT_NE(dynamic_cast<CPartyFight*>(hero.m_fight.get()), nullptr);
    EXPECT_EQ(attacker.m_fight, nullptr);
    // A melee hit on a party member does not start its fight.
    hero.StopFight();
    // Only the hit roll is fixed. The hero was given no armour, so the armour roll cannot change
    // the result: 40 - 5 = 35.
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.48f; }), 0u);
    AgentHitByAgent(hero, &attacker, 5, 0);
    EXPECT_EQ(Hp(hero), 35);
    EXPECT_EQ(hero.m_fight, nullptr);
}

// A hero hit by an enemy it is not fighting: in fight mode it turns on the
// attacker, whatever the blow (melee, an arrow, an effect); out of it the
// lost hit points float over it, so the player sees the hero hurt. A hero
// already fighting keeps its target.
TEST_F(AgentHarmTest, AnAttackedHeroInFightModeDefendsItselfAndOtherwiseShowsTheBlow)
{
    // Floating texts need the configuration's explanations, on by default.
    CConfig config;
    CConfig* previous = g_Config;
    g_Config = &config;
    // The hero must see its attacker as an enemy, so two alignments are made hostile to each other
    // and dealt out below.
    TTestAlignments alignments;
    const int32_t good = alignments.Add("Good");
    const int32_t evil = alignments.Add("Evil");
    alignments.AllHostile({good, evil});
    enum class Blow { Melee, Arrow, Effect };
    struct Case {
        Blow blow;
        bool fightMode;
        bool fighting;
    };
    // Every kind of blow is tried in and out of fight mode; the last case adds a hero that already
    // has a target to keep.
    const Case cases[] = {
        {Blow::Melee, true, false},  {Blow::Arrow, true, false},  {Blow::Effect, true, false},
        {Blow::Melee, false, false}, {Blow::Arrow, false, false}, {Blow::Effect, false, false},
        {Blow::Arrow, true, true},
    };
    for (const Case& c : cases) {
        // Labels a failure with the blow's number and state: "1 in fight mode fighting" is the
        // arrow on a hero already fighting.
        const std::string name = std::to_string(int(c.blow)) + (c.fightMode ? " in fight mode" : "") +
                                 (c.fighting ? " fighting" : "");
        CPartyMember& hero = AddHero(kColumn, kRow);
        CNpc& archer = AddMonster(kColumn + 4, kRow, 20);
        CNpc& other = AddMonster(kColumn, kRow + 4, 20);
        hero.m_alignment = good;
        archer.m_alignment = other.m_alignment = evil;
        if (c.fightMode)
            hero.StateFlags |= SF_FightMode;
        if (c.fighting)
            hero.StartFight(other.Index, 0);
        // Runs one tick past a text's life, so texts from earlier cases have expired. Otherwise
        // they would be added to the count of 1 expected below.
        for (int32_t tick = 0; tick <= kFloatTextLife; ++tick)
            g_FloatText.Tick();
        // The hit lands and the armour roll fails, so the whole 5 is lost: 50 - 5 = 45.
        ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.48f && HitRollValue() > 0.5f; }), 0u);
        if (c.blow == Blow::Effect)
            AgentHitByEffect(hero, &archer, 5, 2, 0, 0);
        else
            AgentHitByAgent(hero, &archer, 5, c.blow == Blow::Arrow ? 1 : 0);
        EXPECT_EQ(Hp(hero), 45) << name;
        if (c.fightMode) {
            ASSERT_NE(hero.m_fight, nullptr) << name;
            // Targets are held as agent indexes, not pointers. A hero that was busy must still
            // name the other monster, not the archer.
            EXPECT_EQ(hero.m_fight->target, c.fighting ? other.Index : archer.Index) << name;
            EXPECT_TRUE(hero.StateFlags & SF_FightMode) << name;
        } else {
            // A fight object without a target (below 0) also counts as not fighting back.
            EXPECT_TRUE(hero.m_fight == nullptr || hero.m_fight->target < 0) << name;
            EXPECT_FALSE(hero.StateFlags & SF_FightMode) << name;
            int32_t floating = 0;
            // An entry may be null, so it is tested before its active mark is read. Each live text
            // adds 1.
            for (int32_t n = 0; n < g_FloatText.Count(); ++n)
                floating += g_FloatText.Entry(n) && g_FloatText.Entry(n)->m_active;
            EXPECT_EQ(floating, 1) << name << ": the blow is not shown over the hero";
        }
        EXPECT_EQ(archer.m_fight, nullptr) << name;
        // Last added goes first, and each index is read just before its removal. The casts give
        // the list one element type.
        for (CAgent* agent : {static_cast<CAgent*>(&other), static_cast<CAgent*>(&archer), static_cast<CAgent*>(&hero)})
            m_manager.RemoveAgent(agent->Index);
    }
    g_Config = previous;
}

TEST_F(AgentHarmTest, EffectDamageMarksEachOfItsKindsOnTheVictimWhateverItsIndex)
{
    // The effect list is static too; leftovers would upset the exact count of marks.
    CAnimEffectList::Clear();
    CNpc& attacker = AddMonster(kColumn, kRow, 20);
    // Bystanders that only use up indexes, so the victim's lies above 40. They stand away from the
    // victim's cell.
    for (int i = 0; i < 40; ++i)
        AddMonster(kColumn + 4, kRow + 4, 20);
    CNpc& victim = AddMonster(kColumn + 2, kRow, 100);
    ASSERT_GT(victim.Index, 40);
    // Lightning and poison.
    AgentHitByEffect(victim, &attacker, 20, 1 | 4, 1, 0);
    const std::vector<CAnimEffect*> marks = LiveAnimEffects();
    // One mark for each damage bit: 1 | 4 has two bits set.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->m_animation, 111);
    EXPECT_EQ(marks[1]->m_animation, 218);
    for (const CAnimEffect* mark : marks) {
        // The mark must sit at the victim's own position with no shift, however high its index is.
        EXPECT_EQ(mark->m_offsetX, 0) << "drawn on the victim";
        EXPECT_EQ(MadeAt(*mark)[0], victim.TrueX());
    }
    CAnimEffectList::Clear();
}

TEST_F(AgentHarmTest, AnAgentThatCannotDieKeepsOneHitPoint)
{
    CNpc& victim = AddMonster(kColumn, kRow, 3);
    victim.ExtraFlags |= XF_CannotDie;
    // The blow of 10 exceeds the 3 hit points, yet the loss stops at 1 and neither death flag is
    // set.
    AgentHitByAgent(victim, nullptr, 10, 0);
    EXPECT_EQ(Hp(victim), 1);
    EXPECT_FALSE(victim.StateFlags & (SF_Dying | SF_Dead));
    // At 1 hit point there is nothing left to lose, so the damage reported is 0.
    EXPECT_EQ(AgentTakeDamage(victim, 10, 0), 0);
    EXPECT_EQ(Hp(victim), 1);
    ASSERT_FALSE(g_ZandreEvents.Events().empty());
    EXPECT_EQ(g_ZandreEvents.Events()[0], (TStoryEvent{EStoryEvent::kNpcLowHitpoints, victim.Index, 0}));
}

TEST_F(AgentHarmTest, HitsBleedOneTimeInTen)
{
    CNpc& attacker = AddMonster(kColumn, kRow, 20);
    // Enough hit points that 200 blows of 1 cannot kill, which lets the loss count the blows that
    // landed.
    CNpc& victim = AddMonster(kColumn + 1, kRow, 100000);
    victim.ClassValues.ImageIndices[3] = 2;
    // In fight mode already, it neither flees nor steps aside when hit.
    victim.StateFlags |= SF_FightMode;
    // Each blow rolls the melee rule's hit (chance 49) and, when it lands,
    // its armour roll, the hit reaction's 30 in 100, the bleeding's 10 in
    // 100 and, when bleeding, the blood kind, the spot's two offsets of
    // 0-15 around the point 8 up and left of the agent and the new spot's
    // splash animation.
    SeedRand(7);
    // A dry run: this loop draws from the generator in the order the real blows will, and notes
    // what they should do. One draw more or less would put every later blow out of step.
    int32_t expected = 0, landed = 0;
    int32_t firstDx = -1, firstDy = -1;
    for (int i = 0; i < 200; ++i) {
        // A miss uses this one draw only, so the loop goes on without the others.
        if (float(Rand() % 10000) * 0.0001f > 49.0f * 0.01f)
            continue;
        ++landed;
        // The armour roll and the hit reaction's roll are thrown away: with armour 0 and fight
        // mode on, neither changes what is checked.
        Rand();
        Rand();
        if (Rand() % 100 < 10) {
            ++expected;
            Rand();
            const int32_t dx = Rand() % 16;
            const int32_t dy = Rand() % 16;
            Rand();
            // Offsets run from 0 to 15, so -1 means no spot yet; only the first spot's place is
            // compared.
            if (firstDx < 0) {
                firstDx = dx;
                firstDy = dy;
            }
        }
    }
    // Guards against a seed that hardly bleeds, which would make the comparison below say little.
    ASSERT_GT(expected, 5);
    // The same seed again, so the real blows meet the draws just counted.
    SeedRand(7);
    for (int i = 0; i < 200; ++i)
        AgentHitByAgent(victim, &attacker, 1, 0);
    // Each landed blow takes exactly 1.
    EXPECT_EQ(Hp(victim), 100000 - landed);
    ASSERT_EQ(CBloodSpotList::Count(), expected);
    const CBloodSpot* first = CBloodSpotList::At(0);
    // Taking 8 off and adding 0-15 puts the spot between 8 before and 7 past the agent's point on
    // each axis.
    EXPECT_EQ((std::array<int32_t, 3>{first->m_x, first->m_y, first->m_z}),
              (std::array<int32_t, 3>{victim.X + victim.Mx - 8 + firstDx, victim.Y + victim.My - 8 + firstDy,
                                      victim.Height}));
}

TEST_F(AgentHarmTest, KillingAMonsterGivesTheHeroItsExperience)
{
    CPartyMember& hero = AddHero(kColumn, kRow);
    // SummonedBy = 0 further down names the hero by its index, so it has to be agent 0.
    ASSERT_EQ(hero.Index, 0);
    CNpc& victim = AddMonster(kColumn + 1, kRow, 5);
    MonsterStats(victim).Gain = 40;
    // The hero's blow is its strength's: 25 x 0.1428571 = 3, twice.
    MonsterStats(victim).Hp = 3;
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.5f && HitRollValue() > 0.52f; }), 0u);
    AgentHitByAgent(victim, &hero, 10, 0);
    EXPECT_TRUE(victim.StateFlags & SF_Dead);
    EXPECT_FALSE(victim.StateFlags & SF_Dying);
    EXPECT_EQ(CharacterStats(hero).Experience, 40);
    // Searched for, not read from a fixed place, as the killing may report other events too.
    EXPECT_NE(std::find(g_ZandreEvents.Events().begin(), g_ZandreEvents.Events().end(),
                        (TStoryEvent{EStoryEvent::kNpcDied, victim.Index, 0})),
              g_ZandreEvents.Events().end());

    // A summoned victim gives none; a summoned killer passes it to its owner.
    CNpc& summoned = AddMonster(kColumn + 2, kRow, 5);
    MonsterStats(summoned).Gain = 100;
    MonsterStats(summoned).Hp = 3;
    summoned.ClassValues.SummonedBy = 0;
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.5f && HitRollValue() > 0.52f; }), 0u);
    AgentHitByAgent(summoned, &hero, 10, 0);
    EXPECT_TRUE(summoned.StateFlags & SF_Dead);
    // Still the 40 from the first kill, although this victim's gain was 100.
    EXPECT_EQ(CharacterStats(hero).Experience, 40);
    CNpc& servant = AddMonster(kColumn + 3, kRow, 5);
    servant.ClassValues.SummonedBy = 0;
    CNpc& prey = AddMonster(kColumn + 4, kRow, 5);
    MonsterStats(prey).Gain = 7;
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.48f && HitRollValue() > 0.5f; }), 0u);
    AgentHitByAgent(prey, &servant, 10, 0);
    // The servant's kill is credited to agent 0, its owner: 40 + 7 = 47.
    EXPECT_EQ(CharacterStats(hero).Experience, 47);
}

TEST_F(AgentHarmTest, DeathAndRevivalOfTheHeroSetTheHeroDeadMark)
{
    CPartyMember& hero = AddHero(kColumn, kRow);
    // Given a fight and a sight so that their removal by death can be seen.
    hero.m_fight = std::make_unique<BusyFight>();
    hero.m_sight = std::make_unique<CAgentSight>();
    AgentDie(hero, 1);
    EXPECT_TRUE(hero.StateFlags & SF_Dead);
    EXPECT_EQ(hero.m_fight, nullptr);
    EXPECT_EQ(hero.m_sight, nullptr);
    ASSERT_FALSE(s_heroDead.empty());
    EXPECT_TRUE(s_heroDead[0]);
    // A dead agent is not hit again.
    AgentHitByAgent(hero, nullptr, 5, 0);
    // AgentDie was called directly and takes no hit points, so the full 50 remain, and the blow on
    // the dead hero must not lower them.
    EXPECT_EQ(Hp(hero), 50);
    AgentRevive(hero);
    EXPECT_FALSE(hero.StateFlags & (SF_Dying | SF_Dead));
    // Death dropped the sight; revival has to make a new one.
    EXPECT_NE(hero.m_sight, nullptr);
    EXPECT_FALSE(s_heroDead.back());
    EXPECT_EQ(g_ZandreEvents.Events().back(), (TStoryEvent{EStoryEvent::kNpcRevived, 0, 0}));
}

// The hero that dies while feigning death (the "FeignDeath" skill learnt and
// active) with hit points left is not marked dead.
TEST_F(AgentHarmTest, AHeroFeigningDeathIsNotMarkedDead)
{
    CSkillSet skills;
    AddEverySkill(skills);
    LearnSkillAt(*skills.GetSkill(kSkillFeignDeath), 20);
    // Found among the learnt skills only, so a null here means that learning it did not work.
    auto* feign = dynamic_cast<CFeignDeathSkill*>(skills.FindLearntSkill(kSkillFeignDeath));
    ASSERT_NE(feign, nullptr);
    g_SkillSet = &skills;
    // Feigning first, then not: the same death must give only false marks, then only true ones.
    for (const int32_t active : {1, 0}) {
        CPartyMember& hero = AddHero(kColumn, kRow);
        ASSERT_EQ(hero.Index, 0);
        feign->active = active;
        // Emptied after the hero is added, so only this death's marks are checked.
        s_heroDead.clear();
        AgentDie(hero, 1);
        // Without this check an empty record would pass the loop below unnoticed.
        ASSERT_FALSE(s_heroDead.empty()) << active;
        for (const bool dead : s_heroDead)
            EXPECT_EQ(dead, active == 0) << active;
        // Frees index 0 for the next round's hero.
        m_manager.RemoveAgent(hero.Index);
    }
    g_SkillSet = nullptr;
}

TEST_F(AgentHarmTest, DyingAgentCompletesItsDeathOnASecondDie)
{
    CNpc& victim = AddMonster(kColumn, kRow, 5);
    // Puts the victim halfway by hand; the call must then swap the dying flag for the dead one,
    // not leave both set.
    victim.StateFlags |= SF_Dying;
    AgentDie(victim, 0);
    EXPECT_TRUE(victim.StateFlags & SF_Dead);
    EXPECT_FALSE(victim.StateFlags & SF_Dying);
}

TEST_F(AgentHarmTest, PlainAgentLosesNoHitPointsButFightsBack)
{
    // A bare CAgent, neither monster nor party member. It still needs statistics and the -1 class
    // values that the helpers set for the others.
    auto owned = std::make_unique<CAgent>();
    CAgent& plain = *owned;
    m_manager.AddAgent(std::move(owned));
    plain.m_statistics = std::make_unique<CMonsterStatistics>();
    plain.m_statistics->Hp = 10;
    plain.ClassValues.SummonedBy = plain.ClassValues.TreasureType = plain.ClassValues.runtime392 = -1;
    CNpc& attacker = AddMonster(kColumn, kRow, 20);
    // No seed is needed: hit or miss, the fight starts and the 10 hit points stay.
    AgentHitByAgent(plain, &attacker, 5, 0);
    EXPECT_EQ(Hp(plain), 10);
    EXPECT_NE(plain.m_fight, nullptr);
    EXPECT_EQ(AgentKnockBack(plain, 0, 0, 5), 0);
    plain.StopFight();
    // A locked agent does not fight back. The fight was stopped before, so the one from the first
    // blow cannot hide this.
    plain.Locked = 5;
    AgentHitByAgent(plain, &attacker, 5, 0);
    EXPECT_EQ(plain.m_fight, nullptr);
}

// ---- knock-back

TEST_F(AgentHarmTest, KnockBackSlidesTwoCellsAwayAtEveryWalkSpeed)
{
    // The frame counts use whole-number division. Speed 3 gives 32 / 3 = 10, halved to 5 frames of
    // 12 pixels, so 60 and not 64. Speed 0 is held at 1: 16 frames of 4 pixels.
    struct Case {
        int32_t walkspeed;
        int32_t frames;
        int32_t pixels;
    };
    // (32 / speed) / 2 frames of 4 × speed pixels; speeds held in 1..32.
    const Case cases[] = {{1, 16, 64}, {2, 8, 64}, {3, 5, 60}, {4, 4, 64}, {8, 2, 64}, {16, 1, 64}, {0, 16, 64}};
    for (const Case& c : cases) {
        CNpc& npc = AddMonster(kColumn, kRow, 20);
        npc.Walkspeed = uint8_t(c.walkspeed);
        npc.m_fight = std::make_unique<BusyFight>();
        const int32_t x = npc.X;
        // Hit from the east: the slide goes west (direction 4).
        ASSERT_EQ(AgentKnockBack(npc, npc.TrueX() + 100, npc.TrueY(), 0), 1);
        EXPECT_EQ(npc.m_fight, nullptr);
        EXPECT_EQ(npc.CurrentAction, kActionHit);
        EXPECT_EQ(npc.Walkcount, c.frames) << c.walkspeed;
        // Walking the slide to its end must take just the frames announced in Walkcount.
        EXPECT_EQ(WalkOut(npc), c.frames);
        EXPECT_EQ(x - npc.X, c.pixels) << c.walkspeed;
        // The slide is purely westward, so the row position never leaves its start.
        EXPECT_EQ(npc.Y, npc.StepStartY);
    }
}

TEST_F(AgentHarmTest, KnockBackStopsAtTheFirstBlockedCellAndStuns)
{
    struct Case {
        int32_t wallAt; // cells west of the agent, 0 none
        int32_t pixels;
        int32_t frames;
    };
    // A wall two cells off leaves one free cell: 32 pixels, still spread over 4 frames. A wall
    // right behind leaves no slide and 0 frames, but the call still returns 1 and stuns.
    const Case cases[] = {{0, 64, 4}, {2, 32, 4}, {1, 0, 0}};
    for (const Case& c : cases) {
        // A new cell manager for each case drops the previous wall; the global pointer must follow
        // at once, as the old manager is gone.
        m_cells = std::make_unique<CCellManager>(nullptr, nullptr);
        g_CellManager = m_cells.get();
        m_magic.ClearRequests();
        CNpc& npc = AddMonster(kColumn, kRow, 20);
        if (c.wallAt)
            Flags(kColumn - c.wallAt, kRow) |= kCellBlocked;
        npc.m_fight = std::make_unique<BusyFight>();
        const int32_t x = npc.X;
        ASSERT_EQ(AgentKnockBack(npc, npc.TrueX() + 100, npc.TrueY(), 10), 1);
        EXPECT_EQ(npc.m_fight, nullptr);
        WalkOut(npc);
        EXPECT_EQ(x - npc.X, c.pixels) << c.wallAt;
        ASSERT_EQ(m_magic.CastRequests().size(), 1u);
        const CSpellRequest& request = m_magic.CastRequests()[0];
        std::vector<int32_t> words(request.words, request.words + request.WordCount());
        // Words not set below must be zero in the request as well.
        std::vector<int32_t> expected(17, 0);
        expected[0] = 68;
        expected[1] = 59;
        expected[3] = npc.Index;
        expected[4] = 264;
        expected[5] = 99;
        // The stun of 10 is lengthened by the slide's frames: 14 after a 4-frame slide, 10 when
        // there was none.
        expected[15] = 10 + c.frames;
        expected[16] = c.frames;
        EXPECT_EQ(words, expected) << c.wallAt;
        EXPECT_FALSE(m_magic.Instances().back().finished);
    }
}

TEST_F(AgentHarmTest, StepBackNeedsAPowerHitWithThePushBit)
{
    // The class has the push bit (0x100) in its fight action, so the first refusal below comes
    // from the missing power-hit flag alone.
    CAgentClass strong;
    strong.actions[kActionFight].hasList = true;
    strong.actions[kActionFight].actionParameter = 0x100;
    CNpc& attacker = AddMonster(kColumn + 2, kRow, 20);
    attacker.SetClass(&strong);
    attacker.CurrentAction = kActionFight;
    CNpc& victim = AddMonster(kColumn, kRow, 20);
    EXPECT_EQ(AgentStepBack(victim, attacker), 0);
    attacker.ExtraFlags |= XF_PowerHit;
    victim.m_fight = std::make_unique<BusyFight>();
    const int32_t x = victim.X;
    ASSERT_EQ(AgentStepBack(victim, attacker), 1);
    EXPECT_EQ(victim.m_fight, nullptr);
    WalkOut(victim);
    // Two cells of 32 pixels, as with a knock-back.
    EXPECT_EQ(x - victim.X, 64);
    // Only one free cell behind: no step back.
    Flags(victim.CellX() - 2, kRow) |= kCellBlocked;
    // The wall is measured from where the first step back left the victim. One free cell is enough
    // for a knock-back but not for a step back, which is refused as a whole.
    EXPECT_EQ(AgentStepBack(victim, attacker), 0);
}

} // namespace
