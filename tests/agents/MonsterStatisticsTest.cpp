/*
 * Checks how a monster's fighting values are computed from its class's level, the difficulty
 * preset in force and the agent's extra flags, and what becomes of them when an agent changes
 * class. The fixture registers one weak class of level 1; the tests add agents of it, or of
 * classes written inline, and compare their statistics and class values with numbers worked out by
 * hand. The later tests follow class changes: a monster keeps its statistics or has them
 * recomputed in place, while a party member is transformed and gets its own statistics and figure
 * back when it reverts.
 */
#include "AgentFixture.h"

#include "agents/ActionSequence.h"
#include "agents/ClothingVisualizer.h"
#include "agents/HeroClassPower.h"
#include "graphics/SpriteCombiner.h"
#include "rules/SkillSet.h"
#include "support/SkillSetSupport.h"
#include "rules/Statistics.h"

#include <bit>
#include <cstdlib>
#include <vector>

namespace {

class MonsterStatisticsTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        // The class's damage of 100 is far from the 1 that the formulas give at level 1, so a test
        // can tell computed damage from damage merely taken over from the class.
        m_weak = AddMonsterClass("set level 1\nset damage 100 0\nset sight 6\n");
        // Agent 0 is the hero: it never gets monster statistics.
        m_manager.AddAgent("Hero", m_weak);
    }

    // Adds an agent of the class, whose statistics AddAgent has already computed. The flags in
    // extra arrive after that computation, so they take effect only through the second one made
    // here.
    CAgent& Monster(int32_t classIndex, uint32_t extra = 0)
    {
        CAgent& agent = *m_manager.GetAgent(m_manager.AddAgent("Monster", classIndex));
        if (extra) {
            agent.ExtraFlags |= extra;
            agent.ComputeMonsterStatistics();
        }
        return agent;
    }

    static const CStatistics& Values(const CAgent& agent) { return *agent.m_statistics; }
    static const CMonsterStatistics& MonsterValues(const CAgent& agent)
    {
        // A cast to a reference throws std::bad_cast when the agent holds character statistics, so
        // a test on the wrong kind of agent fails here instead of reading fields that do not
        // exist.
        return dynamic_cast<const CMonsterStatistics&>(*agent.m_statistics);
    }

    int32_t m_weak = -1;
};

} // namespace

TEST_F(MonsterStatisticsTest, WorkedExample)
{
    const TMonsterTerms terms = ComputeMonsterTerms(1, 0);
    EXPECT_EQ(terms.A, 4.0f);
    EXPECT_EQ(terms.B, 4.0f);
    EXPECT_EQ(terms.hit, 49.0f);
    EXPECT_EQ(terms.hit2, 51.0f);
    // The whole numbers above are exact in a float and are compared as such; Q is a quotient, 13 /
    // 9.8 = 1.3265, and needs a tolerance.
    EXPECT_NEAR(terms.Q, 13.0f / (20.0f * 0.49f), 1e-5f);
    EXPECT_NEAR(terms.Q, 1.3265f, 1e-4f);

    const CAgent& monster = Monster(m_weak);
    // The computed damage replaces the class's 100: Q = 1.3265 is cut to 1.
    EXPECT_EQ(monster.ClassValues.DamageFirst, 1);
    EXPECT_EQ(monster.ClassValues.DamageSpread, 0);
    const CMonsterStatistics& v = MonsterValues(monster);
    EXPECT_EQ(v.Offense, 4);
    EXPECT_EQ(v.Defense, 4);
    EXPECT_EQ(v.Armor, 4);
    // (7.5 - 0.4246) x 0.51 x 4 = 14.43, and no spread (J = 0).
    EXPECT_EQ(v.MaxHitpoints, 14);
    EXPECT_EQ(v.Hp, 14);
    EXPECT_EQ(v.Gain, 50) << "what its death is worth";
    EXPECT_EQ(v.InternalGain, 50);
    EXPECT_EQ(v.Sight, 6);

    const CAgent& hero = *m_manager.GetAgent(0);
    EXPECT_EQ(hero.ClassValues.DamageFirst, 100) << "agent 0 keeps the class's values";
}

TEST_F(MonsterStatisticsTest, DifficultyPresets)
{
    CAgent& monster = Monster(m_weak);
    EXPECT_EQ(g_DifficultyValues[0], 50.0f);
    // Compares the bit pattern, so this entry has to match to the last bit and not just within a
    // tolerance.
    EXPECT_EQ(std::bit_cast<uint32_t>(g_DifficultyValues[9]), 0x3ED96597u);
    // 99 is a marker that the formulas do not give here: it survives as long as nothing is
    // recomputed and is overwritten by the first recomputation.
    monster.ClassValues.DamageFirst = 99;
    m_manager.SetDifficulty(1);
    EXPECT_EQ(monster.ClassValues.DamageFirst, 99) << "the preset in force changes nothing";

    // A real change of preset reloads the table and recomputes monsters that already exist, which
    // wipes out the marker: Q = 20 / 8.85 = 2.26 becomes a damage of 2.
    m_manager.SetDifficulty(2);
    EXPECT_EQ(m_manager.Difficulty(), 2);
    EXPECT_EQ(g_DifficultyValues[0], 40.0f);
    EXPECT_EQ(g_DifficultyValues[8], 15.0f);
    // A = B = 11, hit = 59, Q = 20 / (15 x 0.59).
    EXPECT_EQ(monster.ClassValues.DamageFirst, 2);
    EXPECT_EQ(Values(monster).Offense, 11);

    monster.ClassValues.DamageFirst = 99;
    m_manager.SetDifficulty(2);
    EXPECT_EQ(monster.ClassValues.DamageFirst, 99);
    // A preset number out of range is ignored and the one in force stays, whereas 0 below is
    // accepted and loads its own values.
    m_manager.SetDifficulty(7);
    EXPECT_EQ(m_manager.Difficulty(), 2);
    m_manager.SetDifficulty(0);
    EXPECT_EQ(g_DifficultyValues[6], 3.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(g_DifficultyValues[9]), 0x3ED96597u);
}

TEST_F(MonsterStatisticsTest, HitPointsAndFactors)
{
    const int32_t spread = AddMonsterClass("set level 1\nset hitpoints 50 10\nset damage 100 0\n");
    // A fixed seed makes the random part of the hit points repeat from run to run. The bounds
    // below hold for any seed: 24 plus a draw from 0 to 11 gives 24 to 35.
    std::srand(7);
    for (int i = 0; i < 20; ++i) {
        const int32_t hitPoints = Values(Monster(spread)).MaxHitpoints;
        // Y = 24.43: K = 24, J = 12.
        EXPECT_GE(hitPoints, 24);
        EXPECT_LT(hitPoints, 36);
    }
    // Expected values for one set of flags each. Against the plain monster, the egg has three
    // times the hit points (14 to 42), five times the offense (4 to 20) and six times the gain (50
    // to 300); the strong one has twice the hit points and three times the offense and gain.
    struct Case {
        const char* name;
        uint32_t extra;
        int32_t hitPoints, damage, offense, gain, internalGain;
    } cases[] = {
        {"plain", 0, 14, 1, 4, 50, 50},
        {"egg", XF_EggAgent, 42, 2, 20, 300, 300},
        // The recompute at the end copies the internal gain into the gain.
        {"strong", XF_ClassMark, 28, 1, 12, 150, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CAgent& monster = Monster(m_weak, c.extra);
        EXPECT_EQ(Values(monster).MaxHitpoints, c.hitPoints);
        EXPECT_EQ(monster.ClassValues.DamageFirst, c.damage);
        EXPECT_EQ(Values(monster).Offense, c.offense);
        EXPECT_EQ(MonsterValues(monster).Gain, c.gain);
        EXPECT_EQ(MonsterValues(monster).InternalGain, c.internalGain);
    }
    // After the class's rare bonus: a fifth.
    m_manager.GetClass(m_weak)->bonusGiven = 1;
    // 14 / 5 = 2.8 is cut to 2. This check has to come last, because the class is shared and its
    // mark lowers the hit points of monsters added after it.
    EXPECT_EQ(Values(Monster(m_weak)).MaxHitpoints, 2);
}

// At the highest level a class file may give, with the largest hit-point
// spread and a large experience percentage, an egg monster of a strong
// class is still worth a positive experience (held at the int32 limit), as
// is one whose level a script set past the class files' bound (a script
// word holds at most 32767).
TEST_F(MonsterStatisticsTest, TheWorthOfAMonsterStaysWithinInt32)
{
    const int32_t top = AddMonsterClass("set level 1000\nset hitpoints 100000 100000\nset gain 40000\nset strong\n");
    for (const int32_t level : {1000, 32767}) {
        SCOPED_TRACE(level);
        CAgent& monster = Monster(top);
        // The level is written straight into the agent's statistics, past the limit applied when a
        // class is read. Level and flags must both be in place before the recomputation, which
        // takes them from the agent.
        monster.m_statistics->Level = level;
        monster.ExtraFlags |= XF_EggAgent | XF_ClassMark;
        monster.ComputeMonsterStatistics();
        // A product that wrapped around in int32 could come out negative or zero, so demanding a
        // positive number catches an overflow without fixing the exact value.
        EXPECT_GT(MonsterValues(monster).Gain, 0);
        EXPECT_GT(MonsterValues(monster).InternalGain, 0);
        EXPECT_GT(Values(monster).MaxHitpoints, 0);
    }
}

// A class of level 0 (no level line, or "set level 0") is worth nothing,
// never less; a level past the bound is held at it, with a warning.
TEST_F(MonsterStatisticsTest, AMonsterIsNeverWorthLessThanNothing)
{
    struct Case {
        const char* text;
        int32_t level;
    };
    const Case cases[] = {
        {"set hitpoints 50 10\n", 0},
        {"set level 0\nset hitpoints 50 10\n", 0},
        {"set level 50000\nset hitpoints 50 10\n", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CAgent& monster = Monster(AddMonsterClass(c.text));
        // 50000 in the class text arrives here as 1000.
        EXPECT_EQ(monster.m_statistics->Level, c.level);
        EXPECT_GE(MonsterValues(monster).Gain, 0);
        EXPECT_GE(MonsterValues(monster).InternalGain, 0);
    }
}

TEST_F(MonsterStatisticsTest, EstimatesAndLog)
{
    // Starting at -1 shows whether the estimate really wrote its two results, as neither count can
    // be negative.
    int32_t clicks = -1;
    int32_t hits = -1;
    const CAgentClass& weak = *m_manager.GetClass(m_weak);
    EXPECT_EQ(weak.EstimateFightLength(1, &clicks, &hits), 1);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(hits, 19);
    const int32_t player = AddMonsterClass("set as player\n");
    // A player class has no fight to estimate: the answer is 0 instead of 1.
    EXPECT_EQ(m_manager.GetClass(player)->EstimateFightLength(1, &clicks, &hits), 0);

    // GetMonsterLogValues fills sixteen words, so a caller's array must have room for that many.
    int32_t log[16];
    weak.GetMonsterLogValues(log);
    EXPECT_EQ(std::vector<int32_t>(log, log + 16),
              (std::vector<int32_t>{1, 14, 14, 4, 4, 4, 1, 0, 0, 0, 0, 0, 50, 6, 0, 8}));
    // The hero has learnt monster identification (skill 43) to level 60.
    CSkillSet skills;
    AddEverySkill(skills);
    skills.AddSkillPoints(4);
    for (int n = 0; n < 4; ++n)
        skills.ImproveSkillById(43);
    // The log's last word depends on this level, so the test stops here if the four points did not
    // reach it. Stopping before the global is set also leaves no pointer to the local skill set
    // behind.
    ASSERT_EQ(skills.GetSkill(43)->level, 60);
    g_SkillSet = &skills;
    weak.GetMonsterLogValues(log);
    // Taken back at once, because the skill set lives on this function's stack and the global
    // would otherwise outlast it.
    g_SkillSet = nullptr;
    // With the skill learnt, the last word grows from the 8 above to 47.
    EXPECT_EQ(log[15], 15 | 0x20);
    m_manager.GetClass(player)->GetMonsterLogValues(log);
    // A zero in the first word marks a class that has no monster entry.
    EXPECT_EQ(log[0], 0);
}

TEST_F(MonsterStatisticsTest, ClassChange)
{
    const int32_t strong = AddMonsterClass("set level 5\nset damage 100 0\nset power hit\nset walk speed 3\n"
                                           "second fight 1\nset tactics 6,7\n");
    CAgent& kept = Monster(m_weak);
    // Gives the agent a fight to lose, so that the null check below means something.
    kept.m_fight = std::make_unique<CAgentFight>();
    // With false the agent keeps its statistics, hence still level 1, but takes over what belongs
    // to the class: walk speed, flags and tactics. The running fight is dropped.
    kept.ChangeClass(strong, false);
    EXPECT_EQ(kept.GetClass(), m_manager.GetClass(strong));
    EXPECT_EQ(Values(kept).Level, 1);
    EXPECT_EQ(kept.Walkspeed, 3);
    EXPECT_EQ(kept.ExtraFlags, uint32_t(XF_PowerHit | XF_SecondFight));
    EXPECT_EQ(kept.Tactic1, 6);
    EXPECT_EQ(kept.m_fight, nullptr);

    CAgent& reset = Monster(m_weak);
    CStatistics* own = reset.m_statistics.get();
    // With true the statistics are computed anew for the new class, yet inside the same object, so
    // pointers to them stay valid.
    reset.ChangeClass(strong, true);
    EXPECT_EQ(reset.m_statistics.get(), own);
    EXPECT_EQ(Values(reset).Level, 5);
    EXPECT_GT(reset.ClassValues.DamageFirst, 1);
    reset.ChangeClass(m_weak, true);
    // Going back clears the flags the strong class had set; they do not pile up over several
    // changes.
    EXPECT_EQ(reset.ExtraFlags, 0u);

    // Agents with character statistics do not change class.
    const int32_t player = AddMonsterClass("set as player\n");
    CAgent& hero = Monster(player);
    hero.ChangeClass(m_weak, true);
    EXPECT_EQ(hero.GetClass(), m_manager.GetClass(player));
}

TEST_F(MonsterStatisticsTest, TransformedStatistics)
{
    CAgent& member = Monster(m_weak);
    // Builds character statistics out of a monster class, so the agent afterwards counts as a
    // character although its numbers come from a monster.
    member.ApplyMonsterClassStatistics(*m_manager.GetClass(m_weak));
    ASSERT_TRUE(member.m_statistics->IsCharacter());
    EXPECT_EQ(member.ClassValues.isMonster, 0);
    // The 14 hit points become stamina 14 / 6 = 2, which a warrior's
    // factor turns into 12.
    EXPECT_EQ(Values(member).MaxHitpoints, 12);
    EXPECT_EQ(member.ClassValues.DamageFirst, 1);
    // The new statistics object must name its owner, as the old one did.
    EXPECT_EQ(member.m_statistics->Backreference, member.Index);
}

TEST_F(MonsterStatisticsTest, PartyMemberTransformsAndReverts)
{
    const int32_t player = AddMonsterClass("set as player\nset stamina 4\nset level 7\n");
    const int32_t index = m_manager.AddAgent("Hero2", player);
    CAgent* agent = m_manager.GetAgent(index);
    // The flag has to be set before the promotion, which then yields a CPartyMember; without it,
    // an agent is promoted to a CNpc. The agent is fetched again by its index afterwards.
    agent->StateFlags = SF_PartyMember;
    m_manager.PromoteAgentAt(index);
    auto* member = dynamic_cast<CPartyMember*>(m_manager.GetAgent(index));
    ASSERT_NE(member, nullptr);
    member->m_visualizer = std::make_unique<CVisualizer>();
    CVisualizer* visualizer = member->m_visualizer.get();
    CStatistics* own = member->m_statistics.get();
    EXPECT_EQ(member->Transform(-1), 0) << "not transformed: nothing to revert";

    // For a party member a class change becomes a transformation, although its statistics are
    // those of a character, which a plain agent's ChangeClass refuses.
    member->ChangeClass(m_weak, true);
    EXPECT_EQ(member->Transformation.Transformed, 1);
    EXPECT_EQ(member->GetClass(), m_manager.GetClass(m_weak));
    EXPECT_TRUE(member->m_statistics->IsCharacter());
    EXPECT_NE(member->m_statistics.get(), own);
    EXPECT_EQ(member->m_statistics->MaxHitpoints, 12);
    // Comparing addresses is sound because the member's own figure and statistics are kept alive
    // aside, so the new ones cannot be given the same memory.
    EXPECT_NE(member->m_visualizer.get(), visualizer);
    EXPECT_EQ(member->Transformation.SavedClassIndex, player);
    CStatistics* transformed = member->m_statistics.get();
    EXPECT_EQ(member->Transform(m_weak), 1);
    EXPECT_EQ(member->m_statistics.get(), transformed) << "a second transformation does nothing";

    // -1 asks to turn back. The same objects return, not rebuilt copies, so whatever the member's
    // own statistics held before is still there.
    EXPECT_EQ(member->Transform(-1), 0);
    EXPECT_EQ(member->m_statistics.get(), own);
    EXPECT_EQ(member->m_visualizer.get(), visualizer);
    EXPECT_EQ(member->GetClass(), m_manager.GetClass(player));
    EXPECT_EQ(member->ClassValues.isMonster, 0);
}

// A changed class is shown by a figure of the new class, bound to the agent,
// on the cell the agent stood on.
TEST_F(MonsterStatisticsTest, AClassChangeShowsTheFigureOfTheNewClass)
{
    const int32_t wolf = AddMonsterClass("set level 3\n");
    const int32_t index = m_manager.AddAgent("Cub", m_weak);
    m_manager.PromoteAgentAt(index);
    auto* npc = dynamic_cast<CNpc*>(m_manager.GetAgent(index));
    ASSERT_NE(npc, nullptr);
    npc->X = 1000;
    npc->Y = 1000;
    npc->CreateVisualizer();
    ASSERT_NE(npc->m_visualizer, nullptr);
    // Facing and target are set alike so that no turn is pending, and the new figure must take
    // over the direction.
    npc->m_visualizer->facing = npc->m_visualizer->targetFacing = 6;
    const int32_t column = npc->CellX(), row = npc->CellY();
    npc->ChangeClass(wolf, true);
    ASSERT_NE(npc->m_visualizer, nullptr);
    EXPECT_EQ(npc->m_visualizer->agent, npc);
    EXPECT_EQ(npc->m_visualizer->facing, 6);
    EXPECT_EQ(npc->GetClass(), m_manager.GetClass(wolf));
    EXPECT_EQ(std::pair(npc->CellX(), npc->CellY()), std::pair(column, row));
    EXPECT_EQ(npc->MidpointValid, 1);
}

// A transformed member is drawn as the creature: its own figure, key image
// and special are kept aside, it stops running (at the class's own speed),
// stands idle on its cell; turning back gives them back.
TEST_F(MonsterStatisticsTest, ATransformedMemberIsDrawnAsTheCreatureAndTurnsBack)
{
    const int32_t wolf = AddMonsterClass("set level 3\nset walk speed 3\n");
    const int32_t player = AddMonsterClass("set as player\nset stamina 4\nset level 7\n");
    const int32_t index = m_manager.AddAgent("Hero2", player);
    m_manager.GetAgent(index)->StateFlags = SF_PartyMember;
    m_manager.PromoteAgentAt(index);
    auto* member = dynamic_cast<CPartyMember*>(m_manager.GetAgent(index));
    ASSERT_NE(member, nullptr);
    member->X = 1000;
    member->Y = 1000;
    member->CreateVisualizer();
    CVisualizer* own = member->m_visualizer.get();
    member->m_keyImage = std::make_shared<CSpriteCombiner>("nobody", nullptr, 1);
    const CSpriteCombiner* key = member->m_keyImage.get();
    member->m_special = std::make_unique<CHeroSpecial>();
    member->StaminaCounter = 3000;
    member->TryRun(1);
    // Makes sure the member really runs; otherwise the cleared flag and the full speed after the
    // transformation would prove nothing.
    ASSERT_TRUE(member->StateFlags & SF_Running);
    member->m_actionSequence = std::make_unique<CActionSequence>();
    member->CurrentAction = kActionWalk;
    const int32_t column = member->CellX(), row = member->CellY();

    ASSERT_EQ(member->Transform(wolf), 1);
    ASSERT_NE(member->m_visualizer, nullptr);
    EXPECT_NE(member->m_visualizer.get(), own);
    EXPECT_EQ(member->m_visualizer->agent, member);
    // The cast also gives null for a missing figure, which is why the figure's presence is
    // asserted first.
    EXPECT_EQ(dynamic_cast<CClothingVisualizer*>(member->m_visualizer.get()), nullptr) << "no clothed figure";
    EXPECT_EQ(member->m_keyImage, nullptr);
    EXPECT_EQ(member->m_savedKeyImage.get(), key);
    EXPECT_EQ(member->m_special, nullptr);
    EXPECT_FALSE(member->StateFlags & SF_Running);
    EXPECT_EQ(member->Walkspeed, 3) << "the class's speed, not half of it";
    EXPECT_EQ(member->m_actionSequence, nullptr);
    EXPECT_EQ(member->CurrentAction, kActionStill);
    EXPECT_EQ(std::pair(member->CellX(), member->CellY()), std::pair(column, row));

    // Turning back empties the saved slot as well, so a later transformation can fill it again.
    ASSERT_EQ(member->Transform(-1), 0);
    EXPECT_EQ(member->m_visualizer.get(), own);
    EXPECT_EQ(member->m_keyImage.get(), key);
    EXPECT_EQ(member->m_savedKeyImage, nullptr);
    EXPECT_NE(member->m_special, nullptr);
    EXPECT_EQ(member->CurrentAction, kActionStill);
    EXPECT_EQ(std::pair(member->CellX(), member->CellY()), std::pair(column, row));
}

