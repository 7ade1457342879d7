// The skills as the game's wiring installs them: the hero's spells, mana
// costs and armed skill, the player's and the objects' calls, the monster
// description, the "Skills" block of a save and the loading step.
#include "shell/ShellTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "core/SaveStream.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatisticTable.h"
#include "objects/ObjectUseServices.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "shell/PlayerControllerSeams.h"
#include "shell/PlayerObjectHooks.h"
#include "shell/QuickSlotAction.h"
#include "shell/SaveManager.h"
#include "shell/SkillWiring.h"
#include "spells/MagicSemantic.h"
#include "support/SkillSetSupport.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SampleSkills.h"
#include "world/PropertyLists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Gives the wiring a hero with statistics and magic, a party and a full skill set, all reached
// through the globals. The hooks work on whatever those globals point at, so a test may swap
// g_SkillSet for a set of its own.
class SkillWiringTest : public ShellTest {
protected:
    SkillWiringTest()
    {
        InstallGameWiring();
        g_AgentManager = &m_manager;
        g_PartyManager = &m_party;
        g_SkillSet = &m_skills;
        g_MagicSemantic = &m_magic;
        auto hero = std::make_unique<CPartyMember>();
        hero->m_statistics = std::make_unique<CCharacterStatistics>();
        hero->m_magic = std::make_unique<CAgentMagic>();
        // -1 stands for no armed skill, the state the tests expect again after a use or a reset.
        hero->ArmedSkill = -1;
        m_heroIndex = m_manager.AddAgent(std::move(hero));
        m_party.AddMember(m_heroIndex);
        AddEverySkill(m_skills);
        // Makes code and id equal, so a test can pass either; ids start at 1. Skills read by the
        // loading step have codes that differ from their ids.
        for (int32_t id = 1; id <= kSkillCount; ++id)
            m_skills.GetSkill(id)->code = id;
    }
    // Puts back the globals found at the start and drops the property lists, which may come from
    // files a test wrote.
    ~SkillWiringTest() override
    {
        g_SkillSet = m_oldSkills;
        g_PartyManager = m_oldParty;
        g_AgentManager = m_oldAgents;
        g_MagicSemantic = m_oldMagic;
        g_PropertyLists.Reset();
    }
    CPartyMember& Hero() { return *dynamic_cast<CPartyMember*>(m_manager.GetAgent(m_heroIndex)); }

    // These initialisers run before the constructor's body, so they still see the globals as they
    // were before the fixture replaced them.
    CSkillSet* m_oldSkills = g_SkillSet;
    CPartyManager* m_oldParty = g_PartyManager;
    CAgentManager* m_oldAgents = g_AgentManager;
    CMagicSemantic* m_oldMagic = g_MagicSemantic;
    CAgentManager m_manager;
    CPartyManager m_party;
    CSkillSet m_skills;
    CMagicSemantic m_magic;
    int32_t m_heroIndex = -1;
};

TEST_F(SkillWiringTest, ASpellSkillSetsTheHerosLevelAndManaCostAndArmsItsType)
{
    CSkill& healing = *m_skills.GetSkill(10);
    healing.minLevel = 3;
    healing.levelStep = 2;
    // Two points pay for the two improvements below: the first learns the skill at level 0, the
    // second raises it to 20.
    m_skills.AddSkillPoints(2);
    m_skills.ImproveSkill(&healing);
    m_skills.ImproveSkill(&healing);
    EXPECT_EQ(Hero().ClassValues.SpellLevels[4], 20);
    // The cost starts at minLevel 3 and gains half the levelStep of 2 for the one step above level
    // 0, which makes 3 + 1 = 4.
    EXPECT_EQ(m_magic.heroManaCost[4], 4) << "3 + 1 × 2 / 2";
    // The player's click uses the armed skill: Healing arms spell type 4.
    Hero().ArmedSkill = healing.code;
    PlayerObjectOrder::UseSkill(Hero(), healing.code, -1);
    // Using the skill turns it into a selected spell: the type goes to selectedSpell, ArmedSkill
    // is emptied and the skill's code moves to ArmedSpellSkill.
    EXPECT_EQ(Hero().m_magic->selectedSpell, 4);
    EXPECT_EQ(Hero().ArmedSkill, -1);
    EXPECT_EQ(Hero().ArmedSpellSkill, healing.code);
    // Spell knowledge is a bit set; type 4 is bit 4 of the first word, the mask 16.
    EXPECT_NE(Hero().ClassValues.SpellKnowledge[0] & (1u << 4), 0u);
    // A quick slot arms a learnt skill by code; the reset clears it.
    QuickSlotAction(kQuickSlotCallback, 8502 + healing.code);
    // Healing's code is 10 in this fixture, so the key pressed was 8512.
    EXPECT_EQ(Hero().ArmedSkill, healing.code);
    // Arming a skill drops the spell selected before.
    EXPECT_EQ(Hero().m_magic->selectedSpell, -1);
    QuickSlotAction(kQuickSlotCallback, 8758);
    EXPECT_EQ(Hero().ArmedSkill, -1);
}

TEST_F(SkillWiringTest, TheObjectsTheExperienceAndThePlayerReachTheirSkills)
{
    std::filesystem::create_directory("dat");
    // The lists hold one value for each step of 20 levels, beginning at level 0.
    WriteTextFile("dat/props.dat", "skilllist WisdomExperienceBoostList list 10,20,30,40,50\n"
                                   "skilllist MonsterIdentificationLevel list 9,9,9,9,9\n");
    // Forgets lists read earlier, so that the file just written is used.
    g_PropertyLists.Reset();
    // The hero's experience takes the Wisdom skill's boost.
    const auto& hero = dynamic_cast<const CCharacterStatistics&>(*Hero().m_statistics);
    Hero().AddExperience(100, -1);
    EXPECT_EQ(hero.Experience, 100) << "Wisdom not learnt";
    // Level 20 picks the list's second value, 20 percent, so the next 100 points count as 120.
    LearnSkillAt(*m_skills.GetSkill(55), 20);
    Hero().AddExperience(100, -1);
    EXPECT_EQ(hero.Experience, 100 + 120);
    // A skill book brings a point and spends it.
    g_ObjectUseHooks.improveSkill(35);
    // The test has added no skill points, so the point spent here came with the call itself; level
    // 0 is where a learnt skill starts.
    EXPECT_EQ(g_ObjectUseHooks.learntSkillLevel(35), 0);
    // The monster description of a learnt identification.
    auto wolf = std::make_unique<CAgent>();
    wolf->m_statistics = std::make_unique<CMonsterStatistics>();
    wolf->m_statistics->Level = 2;
    const int32_t index = m_manager.AddAgent(std::move(wolf));
    char text[256] = {};
    // Without skill 43 the description is refused, which shows that the success below comes from
    // learning it.
    EXPECT_FALSE(PlayerOrder::DescribeAgent(index, text, int32_t(sizeof text)));
    LearnSkillAt(*m_skills.GetSkill(43), 20);
    ASSERT_TRUE(PlayerOrder::DescribeAgent(index, text, int32_t(sizeof text)));
    EXPECT_NE(std::string(text).find('\n'), std::string::npos) << text;
}

// Put on and taken off through the hero's inventory holder, an item's
// Rangersight bonus lends the hero's sight through the game's hooks and
// gives it back.
TEST_F(SkillWiringTest, AWornItemsBonusLendsTheHerosSightAndGivesItBack)
{
    std::filesystem::create_directories("dat");
    std::filesystem::create_directories("itemstat");
    WriteTextFile("dat/props.dat", "skilllist RangersightBoost list 2,1,1,1,1\n");
    g_PropertyLists.Reset();
    // Both tables are global, so they are emptied before the test and again at its end, to keep
    // its item out of other tests.
    GetItemStatisticTable().Clear();
    g_ItemLinkManager.Clear();
    WriteTextFile("itemstat/itemlink.dat", "set link item \"Ranger hood\" handle 0\n");
    // The item's name has to match the one in the link file, and the skill it lends has to be
    // named in the list of skills at the top.
    WriteTextFile("itemstat/itemstat.txt", "begin enemies end enemies begin spells end spells "
                                           "begin skills \"Rangersight\" end skills begin visuals end visuals "
                                           "begin item name \"Ranger hood\" maxshape 5 currentshape 5 "
                                           "begin skill skill \"Rangersight\" begin modifier end modifier "
                                           "end skill end item\n");
    ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
    ObjectSemantics hood{};
    SetObjectSemantic(hood, kSemItemClass, 0);
    SetObjectSemantic(hood, kSemSlot, 0);
    // Makes sure that the hood leads to its statistic, since the bonus checked below comes from
    // there.
    ASSERT_NE(g_ItemLinkManager.GetStatistic(hood, true), nullptr);
    // The fixture's hero does not carry this flag, so it is set before the hood is put on.
    Hero().StateFlags |= SF_PartyMember;
    CAgentInventory holder;
    holder.Attach(m_heroIndex);
    const auto& hero = static_cast<const CCharacterStatistics&>(*Hero().m_statistics);
    const CSkill& ranger = *m_skills.GetSkill(52);
    // The second round shows that taking the hood off leaves nothing behind: otherwise the learnt
    // count would reach 2 or the sight 4.
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_NE(holder.AddItem(0, 4, hood, true, true), kHolderRefused);
        EXPECT_EQ(ranger.learnt, 1);
        // The skill is lent at its first step, whose value in RangersightBoost is 2.
        EXPECT_EQ(hero.BaseSight, 2);
        EXPECT_EQ(hero.Sight, 2);
        // Takes the hood from the same place, 0 and 4, that it was put on at.
        holder.RemoveItem(0, 4, hood);
        EXPECT_EQ(ranger.learnt, 0);
        EXPECT_EQ(hero.BaseSight, 0);
        EXPECT_EQ(hero.Sight, 0);
    }
    g_ItemLinkManager.Clear();
    GetItemStatisticTable().Clear();
}

TEST_F(SkillWiringTest, TheSkillsBlockRoundTripsAndItsCheckReadsIntoNothing)
{
    const TSaveBlockHandlers& handlers = SaveBlockHandlers(kBlockSkills);
    ASSERT_NE(handlers.save, nullptr);
    ASSERT_NE(handlers.check, nullptr);
    EXPECT_EQ(SaveBlockTag(kBlockSkills), std::string("SkillsV0.935 25-02-2002"));
    LearnSkillAt(*m_skills.GetSkill(65), 40);
    // Values unlike those of a new set, so that the load has to bring them back from the file.
    m_skills.skillPoints = 2;
    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    handlers.save(stream);
    // C asks for a repositioning between writing and reading the same file; this also takes the
    // stream back to the block's start.
    std::rewind(file);
    handlers.check(stream);
    // The check has to consume exactly what the save wrote; a single byte left over would be
    // returned here instead of EOF.
    EXPECT_EQ(std::fgetc(file), EOF) << "the check read the whole block";
    EXPECT_EQ(m_skills.SkillCount(), kSkillCount) << "the check reads into nothing";
    // Also clears the end-of-file mark that the fgetc above has set.
    std::rewind(file);
    CSkillSet loaded;
    // The load handler fills the set that the global points at. The pointer goes back to m_skills
    // before the local set is destroyed.
    g_SkillSet = &loaded;
    handlers.load(stream);
    std::fclose(file);
    EXPECT_EQ(loaded.SkillCount(), kSkillCount);
    EXPECT_EQ(loaded.FindLearntSkill(65)->level, 40);
    EXPECT_EQ(loaded.skillPoints, 2);
    g_SkillSet = &m_skills;
}

TEST_F(SkillWiringTest, TheLoadingStepReadsTheDefinitionsAndTheTextsOfTheLanguage)
{
    // Starts without a set, so that the one found afterwards must have been made by LoadSkills.
    g_SkillSet = nullptr;
    ASSERT_TRUE(WriteSampleSkills("."));
    // One line for the name and one for the description; this first pair goes to skill 65, in
    // place of the sample's own texts.
    WriteTextFile("localizations/skills.txt", "Blade\nOf the blade\n");
    LoadSkills();
    ASSERT_NE(g_SkillSet, nullptr);
    // LoadSkills leaves a set made on the heap, which the test owns from here on.
    std::unique_ptr<CSkillSet> made(g_SkillSet);
    EXPECT_EQ(g_SkillSet->SkillCount(), int32_t(SampleSkillDefinitions().size()));
    const CSkill* sword = g_SkillSet->GetSkill(65);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->name, "Blade") << "the texts file of language 0";
    EXPECT_EQ(sword->descriptions[0], "Of the blade");
    const CSkill* ranger = g_SkillSet->GetSkill(52);
    EXPECT_EQ(ranger->code, 13) << "group 1, position 1";
    ASSERT_EQ(ranger->requirements.size(), 1u);
    EXPECT_EQ(ranger->requirements[0].skill, 70);
    EXPECT_EQ(ranger->icon4, kGuiClearHighlight);
    EXPECT_EQ(ranger->iconFrames, 12) << "the GUI list";
    EXPECT_EQ(g_SkillSet->GetSkill(10)->minLevel, 2);
    EXPECT_EQ(g_SkillSet->GroupCount(), 12);
    EXPECT_EQ(g_SkillSet->GetSkill(65)->passive, 1);
    // Only the path's text is compared, no file is opened. A language without a texts file gives
    // null, as 4 does below.
    EXPECT_STREQ(SkillTextsPath(2), "localizations\\german\\skills.txt");
    EXPECT_EQ(SkillTextsPath(4), nullptr);
    made.reset();
    // The test has not touched the global itself: destroying the set cleared it.
    EXPECT_EQ(g_SkillSet, nullptr);
    g_SkillSet = &m_skills;
}

} // namespace
