/*
 * Writes the sample agent data into the working directory and reads it back through the game's own
 * loaders, so that a mismatch between writer and reader shows up as a failed load or a wrong
 * value. The first test feeds the class blocks to the fixture's manager one at a time; the second
 * lets LoadAgentList build a manager of its own and then runs the agents' scripts. Both work
 * through global pointers, so files and globals must be ready before a loader runs, and the
 * globals must be put back at the end.
 */
#include "AgentFixture.h"

#include "agents/AgentLoading.h"
#include "agents/NpcScript.h"
#include "agents/NpcScriptInterpreter.h"
#include "agents/AlignmentManager.h"
#include "shell/AgentWiring.h"
#include "core/ParseSentence.h"
#include "rules/Statistics.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleMap.h"
#include "world/LocationList.h"

#include <cstring>
#include <filesystem>

TEST_F(AgentFixture, SampleClassesReadWithTheSampleIndex)
{
    g_CharIndex = nullptr;
    // With the index cleared and no files written yet, the load must end in the fatal error, whose
    // text CatchFatal hands back. The same call succeeds after WriteSampleAgents.
    EXPECT_EQ(CatchFatal(LoadCharIndex).text, "Can read animation maps");
    std::filesystem::create_directories("dat");
    ASSERT_TRUE(WriteSampleAgents("."));
    LoadCharIndex();
    ASSERT_NE(g_CharIndex, nullptr);
    CAlignmentManager alignments;
    alignments.ReadFile("dat\\alignment.dat");
    g_AlignmentManager = &alignments;
    EXPECT_EQ(g_CharIndex->FindCharacter(kSampleCharacter), 0);

    // The class blocks, read as the agent list reader reads them.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("dat/npclist.dat", "r"), std::fclose);
    ASSERT_TRUE(file);
    char line[1024];
    while (std::fgets(line, sizeof line, file.get())) {
        line[std::strcspn(line, "\r\n")] = 0;
        auto sentence = std::make_unique<TParseSentence>(line, nullptr, false);
        // The constructor gets the open file, so it shares one read position with this loop, which
        // goes on behind whatever the constructor has read. The third token is the name matched by
        // the $, and the count before the insertion becomes the index of the new class.
        if (sentence->Match("new class $"))
            m_manager.AddClass(std::make_unique<CAgentClass>(file.get(), sentence->tokens[2], m_manager.ClassCount()));
    }
    EXPECT_TRUE(Boxes().shown.empty());
    ASSERT_EQ(m_manager.ClassCount(), kSampleClassCount);
    const CAgentClass& villager = *m_manager.GetClass(m_manager.FindClass(kSampleClassNames[0]));
    EXPECT_EQ(villager.actions[kActionStill].animations, std::vector<int32_t>{kSampleStandAnimation});
    EXPECT_EQ(villager.actions[kActionWalk].animations, std::vector<int32_t>{kSampleWalkAnimation});
    EXPECT_EQ(villager.deathEffectChance, 100);
    EXPECT_TRUE(villager.statistics->IsCharacter());
    const CAgentClass& ghoul = *m_manager.GetClass(1);
    EXPECT_EQ(ghoul.actions[kActionFight].animations, std::vector<int32_t>{kSampleWalkAnimation});

    m_manager.AddAgent("Hero", 0);
    const CAgent& monster = *m_manager.GetAgent(m_manager.AddAgent("Ghoul", 1));
    EXPECT_GT(monster.m_statistics->MaxHitpoints, 20);
    // The archer shoots with the walk's pictures and launches plain arrows.
    const CAgentClass& archer = *m_manager.GetClass(m_manager.FindClass(kSampleClassNames[2]));
    constexpr int32_t shootSlot = 9;
    EXPECT_EQ(g_ActionNames[shootSlot], std::string("shoot"));
    EXPECT_EQ(archer.actions[shootSlot].animations, std::vector<int32_t>{kSampleWalkAnimation});
    EXPECT_EQ(archer.agentTemplate.LauncherKind, kSampleArcherLauncher);
    EXPECT_TRUE(archer.actions[kActionFight].animations.empty()) << "an archer has no blows";
    FreeCharIndex();
    EXPECT_EQ(g_CharIndex, nullptr);
    g_AlignmentManager = nullptr;
}

TEST_F(AgentFixture, SampleAgentListStartsItsAgents)
{
    std::filesystem::create_directories("dat");
    ASSERT_TRUE(WriteSampleAgents("."));
    g_CharIndex = nullptr;
    LoadCharIndex();
    LoadAlignments();
    // The story locations the scripts name load first.
    CLocationList locations(kLocationStory, "dat\\location.000");
    locations.Add(640, 1280, kSampleGateLocation);
    locations.Add(960, 1600, kSampleWellLocation);
    locations.Add(1408, 1408, kSampleHeroStartLocation);
    locations.Add(832, 1408, kSampleArcherLocation);
    locations.Add(704, 1408, kSampleButtsLocation);
    g_LocationLists[kLocationStory] = &locations;
    Boxes().shown.clear();
    // Cleared so that the check after the load proves that LoadAgentList made a manager.
    g_AgentManager = nullptr;
    LoadAgentList();
    ASSERT_NE(g_AgentManager, nullptr);
    // The loader leaves raw pointers in the globals; these two owners free the objects when the
    // test ends, also when an assertion returns early.
    std::unique_ptr<CAgentManager> manager(g_AgentManager);
    std::unique_ptr<CAlignmentManager> alignments(g_AlignmentManager);
    EXPECT_TRUE(Boxes().shown.empty()) << (Boxes().shown.empty() ? "" : Boxes().shown[0].text);
    ASSERT_EQ(manager->Count(), kSampleAgentCount + kSampleBehaviourAgentCount + 2);
    const CAgent& hero = *manager->GetAgent(0);
    const CAgent& ghoul = *manager->GetAgent(1);
    EXPECT_EQ(hero.m_name, kSampleAgentNames[0]);
    // The hero's script places it and then idles.
    EXPECT_FALSE(hero.m_program.empty());
    // The program is 72 words in five parts, which gives the indices below: the second part starts
    // at 1, the say opcode at 1 + 3 = 4 and the attack opcode at 4 + 64 = 68.
    ASSERT_EQ(ghoul.m_program.size(), 1u + 3u + 64u + 3u + 1u);
    EXPECT_EQ(ghoul.m_program[0], 12);
    EXPECT_EQ(ghoul.m_program[4], kOpSay);
    EXPECT_EQ(ghoul.m_program[68], kOpAttackVariable);
    // Each one's instance entity is hostile to the other's; the matrix is built.
    ASSERT_NE(alignments->Matrix(), nullptr);
    EXPECT_TRUE(alignments->IsHostileById(ghoul.m_alignment, hero.m_alignment));
    EXPECT_TRUE(alignments->IsHostileById(hero.m_alignment, ghoul.m_alignment));
    EXPECT_EQ(alignments->FindAlignmentById(ghoul.m_alignment)->Name, std::string(kSampleAgentNames[1]) + "1");

    // The behaving figures: placed by their preprocess parts, then given
    // their behaviours by their scripts.
    g_AgentManager = manager.get();
    manager->RunStartScripts();
    // The hero stands at its start; the ghoul is placed elsewhere.
    EXPECT_NE(hero.X, kAgentStartPosition);
    EXPECT_EQ(hero.CellY(), 1408 / 32);
    for (const ShownBox& box : Boxes().shown)
        for (const char* name : kSampleBehaviourAgentNames)
            EXPECT_EQ(box.text.find(name), std::string::npos) << box.text;
    for (int i = 0; i < kSampleBehaviourAgentCount; ++i) {
        CAgent& agent = *manager->GetAgent(kSampleAgentCount + i);
        EXPECT_EQ(agent.m_name, kSampleBehaviourAgentNames[i]);
        EXPECT_NE(agent.X, kAgentStartPosition);
        agent.RunScript();
        ASSERT_NE(agent.m_behaviour, nullptr);
        EXPECT_EQ(agent.BehaviorId, kSampleBehaviourIds[i]);
        // The first run has set the behaviour; two more runs show that the script can carry on
        // from there without being disabled.
        agent.RunScript();
        agent.RunScript();
        EXPECT_FALSE(agent.m_scriptDisabled);
    }
    // The archer at its post, its script set on the villager at the butts
    // that its agent variable names; the two are foes.
    CAgent& archer = *manager->GetAgent(kSampleArcherIndex);
    const CAgent& target = *manager->GetAgent(kSampleArcherTargetIndex);
    EXPECT_EQ(archer.m_name, kSampleArcherName);
    EXPECT_EQ(target.m_name, kSampleArcherTargetName);
    // A cell's X takes the sum of both map coordinates: 2240 / 32 = 70 for the archer and 2112 /
    // 32 = 66 for the target, four cells apart.
    EXPECT_EQ(archer.CellX(), (832 + 1408) / 32);
    EXPECT_EQ(target.CellX(), (704 + 1408) / 32);
    EXPECT_EQ(archer.ClassValues.LauncherKind, kSampleArcherLauncher);
    EXPECT_TRUE(alignments->IsHostileById(archer.m_alignment, target.m_alignment));
    TVarsEntry* named = nullptr;
    ASSERT_TRUE(manager->Variables.FindEntry(kSampleArcherTargetName, kSampleTargetCategory, &named));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->value, kSampleArcherTargetIndex);
    g_LocationLists[kLocationStory] = nullptr;
    // The fixture gets its own manager back before the local owners destroy the loaded one, so no
    // global is left pointing at freed agents.
    g_AgentManager = &m_manager;
    g_AlignmentManager = nullptr;
    FreeCharIndex();
}
