// The hero's skills outlive a save and a load: a recorded playback on the
// sample tree starts the game through hero 0, whose type grants Sword and
// Increased damage, saves it as "k1", loads "k1" over the running game and
// saves again as "k2". Both saves hold the skill set read from the sample's
// "dat\skills.dat" with its texts and the two skills learnt, and Monster
// lore taught once by the amulet the hero wears from the start (the agent
// list dresses the hero before the skill set is made).
#include "SaveRunSupport.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "rules/OwnSkills.h"
#include "rules/SkillSet.h"
#include "shell/SaveManager.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleSkills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSkillRunCtrl = 1;
constexpr int kSkillRunF5 = 0x74;
constexpr int kSkillRunF6 = 0x75;
constexpr int kSkillRunEnter = 13;

using TSkillRunKey = TPlaybackKey;

constexpr TSkillRunKey kSkillRunKeys[] = {
    {4, kSkillRunF5, kSkillRunCtrl},  {8, 'K', 0},  {9, '1', 0},  {10, kSkillRunEnter, 0},
    {14, kSkillRunF6, kSkillRunCtrl}, {17, 'K', 0}, {18, '1', 0}, {19, kSkillRunEnter, 0}, {22, kSkillRunEnter, 0},
    {30, kSkillRunF5, kSkillRunCtrl}, {34, 'K', 0}, {35, '2', 0}, {36, kSkillRunEnter, 0},
};
constexpr int kSkillRunFrames = 40;

void WriteSkillPlayback(const char* path)
{
    WriteKeyPlayback(path, kSkillRunKeys, kSkillRunFrames);
}

// The bytes of a save's block, behind its tag up to the next block's tag.
std::vector<unsigned char> SavedSkillsBlock(const std::vector<unsigned char>& data)
{
    return SavedBlockBytes(data, kBlockSkills);
}

TEST_F(ShellTest, TheHerosSkillsOutliveASaveAndALoad)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteSkillPlayback("skills.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file skills.rec\n");
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), nullptr);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    std::vector<std::vector<unsigned char>> blocks;
    for (const char* slot : {"savegames/k1/data.000", "savegames/k2/data.000"}) {
        SCOPED_TRACE(slot);
        blocks.push_back(SavedSkillsBlock(ReadBinaryFile(slot)));
        ASSERT_FALSE(blocks.back().empty()) << "no skills block";
        WriteBinaryFile("skills.block", blocks.back());
        FILE* file = std::fopen("skills.block", "rb");
        TSaveStream stream;
        stream.SetFile(file);
        CSkillSet saved;
        saved.Load(stream);
        std::fclose(file);
        ASSERT_EQ(saved.SkillCount(), int32_t(SampleSkillDefinitions().size()));
        for (int32_t id : {65, 82}) {
            const CSkill* start = saved.FindLearntSkill(id);
            ASSERT_NE(start, nullptr) << "start skill " << id << " not learnt";
            EXPECT_EQ(start->level, 0);
        }
        EXPECT_EQ(saved.FindLearntSkill(70), nullptr) << "Bow is not learnt";
        // The amulet's bonus: taught at level 0, and not given again by the load.
        const CSkill* lore = saved.FindLearntSkill(kSkillMonsterIdentification);
        ASSERT_NE(lore, nullptr) << "the amulet's bonus is missing";
        EXPECT_EQ(lore->level, 0);
        EXPECT_EQ(saved.groupLearntCounts[size_t(lore->group)], 1);
        EXPECT_EQ(saved.GetSkill(65)->name, "Sword");
        EXPECT_EQ(saved.GetSkill(52)->descriptions[2], "Ranger sight at step 2") << "the texts file's";
        EXPECT_EQ(saved.groupLearntCounts[0], 2);
    }
    EXPECT_EQ(blocks[0], blocks[1]) << "the load changed the skills";
}

} // namespace
