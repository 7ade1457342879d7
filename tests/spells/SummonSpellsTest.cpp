#include "SummonControlFixture.h"

#include "agents/AgentFight.h"
#include "graphics/DrawCommands.h"
#include "spells/SummonSpells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SummonSpellsTest : public SummonControlFixture {
protected:
    // The agents of the class that the agent summoned and that still live.
    std::vector<int32_t> LivingSummons(int32_t summoner, int32_t classIndex) const
    {
        std::vector<int32_t> found;
        for (int32_t i = 0; i < m_agents.Count(); ++i) {
            const CAgent* agent = m_agents.GetAgent(i);
            if (agent && agent->ClassValues.SummonedBy == summoner && agent->GetClass() &&
                agent->GetClass()->classIndex == classIndex && !(agent->StateFlags & (SF_Dying | SF_Dead)))
                found.push_back(i);
        }
        return found;
    }
};

// The rats come hidden and locked with the table's hit points, serve the
// caster's side, and are the targets; once the cast is over they show and
// whoever fought the caster turns on one of them.
TEST_F(SummonSpellsTest, RatsServeTheCasterAndDrawItsAttackers)
{
    const int32_t wolf = AddCreatureClass("Wolf");
    const int32_t rat = AddCreatureClass("Rat");
    CNpc& caster = AddMonster(wolf, m_good);
    caster.ClassValues.SummonedBy = -1;
    CNpc& attacker = AddMonster(wolf, m_evil);
    attacker.m_fight = std::make_unique<CAgentFight>();
    attacker.m_fight->Init(attacker, caster.Index, 0);
    ASSERT_EQ(attacker.m_fight->target, caster.Index);

    CSpellInstance* summon = CastAt(kSpellSummonRats, caster, 320, 0, 640);
    ASSERT_NE(summon, nullptr);
    Pulses(1);
    ASSERT_EQ(summon->TargetCount(), 3) << "the set-up's target record made way for the rats";
    std::vector<int32_t> rats;
    for (const CSpellTarget& target : summon->targets) {
        ASSERT_TRUE(target.IsNpc());
        const CAgent* made = m_agents.GetAgent(target.id);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClass()->classIndex, rat);
        EXPECT_TRUE(made->ExtraFlags & XF_Invisible);
        EXPECT_GT(made->Locked, 0);
        EXPECT_EQ(made->m_statistics->Hp, 7);
        EXPECT_EQ(made->m_statistics->BaseHp, 7);
        ASSERT_NE(dynamic_cast<const CMonsterStatistics*>(made->m_statistics.get()), nullptr);
        EXPECT_EQ(static_cast<const CMonsterStatistics&>(*made->m_statistics).Gain, 0);
        EXPECT_EQ(made->m_alignment, m_good);
        EXPECT_EQ(made->ClassValues.SummonedBy, caster.Index);
        rats.push_back(target.id);
    }
    // The rat's casting takes 8 pulses whatever the table says.
    Pulses(7);
    EXPECT_TRUE(m_agents.GetAgent(rats[0])->ExtraFlags & XF_Invisible);
    Pulses(1);
    for (int32_t id : rats)
        EXPECT_FALSE(m_agents.GetAgent(id)->ExtraFlags & XF_Invisible);
    EXPECT_NE(std::find(rats.begin(), rats.end(), attacker.m_fight->target), rats.end())
        << "the attacker fights a rat now";
    RunOut(*summon);
    EXPECT_FALSE(summon->active);
}

// Summoning rats twice: the first cast's living rats die when the second
// cast's creatures are made.
TEST_F(SummonSpellsTest, ASecondRatSummonKillsTheFirstOnesRats)
{
    const int32_t wolf = AddCreatureClass("Wolf");
    const int32_t rat = AddCreatureClass("Rat");
    CNpc& caster = AddMonster(wolf, m_good);
    CastAt(kSpellSummonRats, caster, 320, 0, 640);
    Pulses(1);
    const std::vector<int32_t> first = LivingSummons(caster.Index, rat);
    ASSERT_EQ(first.size(), 3u);
    CastAt(kSpellSummonRats, caster, 320, 0, 640);
    Pulses(1);
    for (int32_t id : first)
        EXPECT_TRUE(m_agents.GetAgent(id)->StateFlags & (SF_Dying | SF_Dead)) << id;
    EXPECT_EQ(LivingSummons(caster.Index, rat).size(), 3u);
}

// A wrong rat count in the data file summons no more than a sane number.
TEST_F(SummonSpellsTest, ARatCountPastReasonInTheTableSummonsABoundedPack)
{
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("props.dat");
        writer.List("RatsAmount", {5000, 5000, 5000, 5000, 5000});
        writer.List("RatsHitpoints", {7, 7, 7, 7, 7});
        EXPECT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("props.dat");
    const int32_t wolf = AddCreatureClass("Wolf");
    AddCreatureClass("Rat");
    CNpc& caster = AddMonster(wolf, m_good);
    CSpellInstance* summon = CastAt(kSpellSummonRats, caster, 320, 0, 640);
    ASSERT_NE(summon, nullptr);
    Pulses(1);
    EXPECT_EQ(summon->TargetCount(), 256);
}

// SkeletonAmount 3: after the fourth cast the caster has three skeletons
// and the oldest has died.
TEST_F(SummonSpellsTest, SkeletonsAreCappedAndTheOldestGoes)
{
    const int32_t wolf = AddCreatureClass("Wolf");
    const int32_t skeleton = AddCreatureClass("Corpse");
    CNpc& caster = AddMonster(wolf, m_good);
    std::vector<int32_t> made;
    for (int32_t cast = 0; cast < 4; ++cast) {
        CSpellInstance* summon = CastAt(kSpellSummonSkeleton, caster, 320, 0, 640, 30);
        ASSERT_NE(summon, nullptr);
        Pulses(1);
        ASSERT_EQ(summon->TargetCount(), 1);
        made.push_back(summon->targets[0].id);
        const CAgent* bones = m_agents.GetAgent(made.back());
        EXPECT_EQ(bones->m_statistics->BaseLevel, 5) << "SkeletonLevel at level 30";
        EXPECT_TRUE(bones->StateFlags & SF_Remains) << "the special look";
    }
    const std::vector<int32_t> living = LivingSummons(caster.Index, skeleton);
    EXPECT_EQ(living.size(), 3u);
    // The special look goes 20 pulses before the summoning ends.
    EXPECT_TRUE(m_agents.GetAgent(made.back())->StateFlags & SF_Remains);
    for (int32_t i = 0; i < 100 && m_engine.ActiveCount() > 0; ++i)
        Pulses(1);
    EXPECT_EQ(m_engine.ActiveCount(), 0);
    EXPECT_FALSE(m_agents.GetAgent(made.back())->StateFlags & SF_Remains);
    EXPECT_TRUE(m_agents.GetAgent(made[0])->StateFlags & (SF_Dying | SF_Dead));
    for (size_t n = 1; n < made.size(); ++n)
        EXPECT_NE(std::find(living.begin(), living.end(), made[n]), living.end()) << n;
}

// A skeleton count of 0 or below, down to the least number, keeps only the
// newest skeleton.
TEST_F(SummonSpellsTest, ASkeletonCountBelowOneKeepsOnlyTheNewest)
{
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("props.dat");
        writer.List("SkeletonAmount", {0, -2147483647 - 1, 0, 0, 0});
        writer.List("SkeletonLevel", {4, 5, 6, 7, 8});
        EXPECT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("props.dat");
    const int32_t wolf = AddCreatureClass("Wolf");
    const int32_t skeleton = AddCreatureClass("Corpse");
    for (const int32_t level : {0, 30}) {
        SCOPED_TRACE(level);
        CNpc& caster = AddMonster(wolf, m_good);
        for (int32_t cast = 0; cast < 3; ++cast) {
            ASSERT_NE(CastAt(kSpellSummonSkeleton, caster, 320, 0, 640, level), nullptr);
            Pulses(1);
        }
        EXPECT_EQ(LivingSummons(caster.Index, skeleton).size(), 1u);
        m_engine.ReleaseAll();
    }
}

// A missing creature class refuses the cast with a message that names it;
// the program goes on.
TEST_F(SummonSpellsTest, AMissingCreatureClassRefusesTheCastNamingTheClass)
{
    const int32_t wolf = AddCreatureClass("Wolf");
    CNpc& caster = AddMonster(wolf, m_good);
    CNpc& victim = AddMonster(wolf, m_evil);
    const struct {
        int32_t type;
        const char* named;
    } cases[] = {
        {kSpellSummonRats, "\"Rat\""},
        {kSpellSummonSkeleton, "\"Corpse\""},
        {kSpellSummonDemon, "\"Deathknight\""},
        {kSpellPolymorph, "\"frog\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Boxes().shown.clear();
        const FatalResult fatal = CatchFatal([&] {
            CSpellInstance* refused = c.type == kSpellPolymorph ? [&] {
                CSpellRequest request(80);
                request.Type() = c.type;
                request.SourceId() = caster.Index;
                request.TargetId() = victim.Index;
                request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
                request.P(4) = -1;
                return m_engine.CastSpell(request);
            }()
                                                                : CastAt(c.type, caster, 0, 0, 0);
            EXPECT_EQ(refused, nullptr);
        });
        EXPECT_FALSE(fatal.raised) << fatal.text;
        const std::vector<std::string> texts = ShownBoxTexts(true);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(c.named), std::string::npos) << texts[0];
        EXPECT_EQ(m_engine.ActiveCount(), 0);
        EXPECT_EQ(m_engine.DeferredCount(), 0);
    }
}

// The polymorph turns its target into the animal when it lands and back
// into its own class at End; a saved game in between changes nothing.
TEST_F(SummonSpellsTest, APolymorphedCreatureChangesBackAtEndAlsoAfterALoad)
{
    const int32_t wolf = AddCreatureClass("Wolf");
    const int32_t frog = AddCreatureClass("frog");
    AddCreatureClass("rabbit1");
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "saved and loaded" : "straight");
        CNpc& caster = AddMonster(wolf, m_good);
        CNpc& victim = AddMonster(wolf, m_evil, 10);
        CSpellRequest request(80);
        request.Type() = kSpellPolymorph;
        request.SourceId() = caster.Index;
        request.TargetId() = victim.Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        request.P(4) = frog;
        CSpellInstance* polymorph = m_engine.CastSpell(request);
        ASSERT_NE(polymorph, nullptr);
        const int32_t index = m_engine.IndexOf(*polymorph);
        Pulses(1);
        const int32_t landing = polymorph->At(64);
        EXPECT_EQ(polymorph->At(kPolymorphOwnClassByte), wolf);
        EXPECT_EQ(victim.Locked, landing + 1) << "locked from Begin until it lands";
        Pulses(landing);
        EXPECT_EQ(victim.GetClass()->classIndex, frog);
        EXPECT_LT(victim.m_statistics->Hp, 30) << "the spiritual damage";
        if (reload)
            SaveAndLoadPool();
        CSpellInstance& running = m_engine.Instance(index);
        ASSERT_TRUE(running.active);
        RunOut(running);
        EXPECT_EQ(victim.GetClass()->classIndex, wolf);
    }
}

// A resisted polymorph still hurts but changes nothing, neither when it
// lands nor at End.
TEST_F(SummonSpellsTest, AResistedPolymorphStillDealsItsDamage)
{
    const int32_t wolf = AddCreatureClass("Wolf");
    const int32_t frog = AddCreatureClass("frog");
    CNpc& caster = AddMonster(wolf, m_good);
    CNpc& victim = AddMonster(wolf, m_evil, 31);
    CSpellRequest request(80);
    request.Type() = kSpellPolymorph;
    request.SourceId() = caster.Index;
    request.TargetId() = victim.Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    request.P(4) = frog;
    CSpellInstance* polymorph = m_engine.CastSpell(request);
    ASSERT_NE(polymorph, nullptr);
    RunOut(*polymorph);
    EXPECT_LT(victim.m_statistics->Hp, 30);
    EXPECT_EQ(victim.GetClass()->classIndex, wolf);
}

// The mimic is made hidden at the cast's point before Begin, becomes the
// target, and shows itself at End.
TEST_F(SummonSpellsTest, TheMimicIsMadeHiddenAndShowsItselfAtEnd)
{
    const int32_t wolf = AddCreatureClass("Wolf");
    CNpc& caster = AddMonster(wolf, m_good);
    CSpellRequest request(88);
    request.Type() = kSpellMimic;
    request.SourceId() = caster.Index;
    request.Flags() = kSpellSourceAgent;
    request.P(4) = wolf;
    // A point the spawn record cannot hold makes no creature; the spell
    // still runs out.
    CSpellInstance* offMap = m_engine.CastSpell(request);
    ASSERT_NE(offMap, nullptr);
    const int32_t agentsBefore = m_agents.CountAgents();
    RunOut(*offMap);
    EXPECT_FALSE(offMap->active);
    EXPECT_EQ(m_agents.CountAgents(), agentsBefore);

    CSpellInstance* mimic = m_engine.CastSpell(MimicRequest(caster, wolf, 320, 640));
    ASSERT_NE(mimic, nullptr);
    EXPECT_EQ(mimic->TargetCount(), 0);
    Pulses(1);
    ASSERT_EQ(mimic->TargetCount(), 1);
    ASSERT_TRUE(mimic->targets[0].IsNpc());
    CAgent* double_ = m_agents.GetAgent(mimic->targets[0].id);
    ASSERT_NE(double_, nullptr);
    EXPECT_TRUE(double_->ExtraFlags & XF_Invisible);
    EXPECT_EQ(double_->Locked, 3 + 1 + 6 + 1) << "held for the mimic's four phases";
    EXPECT_EQ(double_->ClassValues.SummonedBy, caster.Index);
    RunOut(*mimic);
    EXPECT_FALSE(double_->ExtraFlags & XF_Invisible);
}

} // namespace
