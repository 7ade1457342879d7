/*
 * Runs the program headless with a config that names an editor tool, then checks its exit code and
 * the files it leaves. Each test builds the sample data tree first, writes the tool's input file,
 * runs the tool and reads the changed object types back from the disk.
 */
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleData.h"
#include "world/ObjectStore.h"
#include "world/ParentObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The program run with "editor tool <name>" in place of the game.
ProgramResult RunEditorToolProgram(const std::string& runtimeFolder, const char* tool)
{
    WriteTextFile("tool.cfg", std::string("width 800\nheight 600\neditor tool ") + tool + "\n");
    return RunHeadlessProgram(KEL_PROGRAM, {"tool.cfg"}, runtimeFolder);
}

// Records lie end to end from the file's start, so type 2 begins at 2 * kParentRecordSize and the
// file must hold at least three records.
CParentObject ObjectTypeOnDisk(int32_t index)
{
    const Bytes bytes = ReadBinaryFile("static/objects.000");
    EXPECT_GE(bytes.size(), size_t(index + 1) * kParentRecordSize);
    return ReadParentRecord(bytes.data() + size_t(index) * kParentRecordSize);
}

} // namespace

TEST_F(ShellTest, TheObjectToolImportsThenExportsTheTypes)
{
    ASSERT_TRUE(WriteSampleDataTree("."));
    WriteImplementation(kHeadlessLibrary);
    std::filesystem::create_directories("export");
    // The row gives index, name and weight, below a header line.
    WriteTextFile("export/import.txt", "header\n1,Lantern,12\n");
    const ProgramResult result = RunEditorToolProgram(m_dir.Path(), "objects");
    ASSERT_TRUE(result.exited) << "the tool mode did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists("export/import.txt")) << "removed once applied";
    const CParentObject lantern = ObjectTypeOnDisk(1);
    EXPECT_STREQ(lantern.name, "Lantern");
    EXPECT_EQ(lantern.weight, 12);
    const std::string exported = ReadWholeFile("export/export.txt");
    // A search from the back limited to position 0 matches only at the very start, so 0 means the
    // export opens with the header.
    EXPECT_EQ(exported.rfind(kParentsExportHeader, 0), 0u);
    // The leading newline ties the match to a row's start, so a row of type 11 can't pass for type
    // 1.
    EXPECT_NE(exported.find("\n1,Lantern,12,"), std::string::npos);

    // A refused import changes nothing and fails the run.
    WriteTextFile("export/import.txt", "header\n1,Lamp,heavy\n");
    const ProgramResult refused = RunEditorToolProgram(m_dir.Path(), "objects");
    ASSERT_TRUE(refused.exited);
    EXPECT_EQ(refused.exitCode, 1);
    // The name "Lamp" was readable and only the weight was not, so this shows the row wasn't
    // applied in part.
    EXPECT_STREQ(ObjectTypeOnDisk(1).name, "Lantern");
    EXPECT_TRUE(std::filesystem::exists("export/import.txt"));
}

TEST_F(ShellTest, TheItemsToolAppliesTheItemList)
{
    ASSERT_TRUE(WriteSampleDataTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("itemstat/items.dat", "Item 2\nWeight 7\nClass 3\nIcon Normal 40\nClothing Code robes\n");
    const ProgramResult result = RunEditorToolProgram(m_dir.Path(), "items");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    const CParentObject item = ObjectTypeOnDisk(2);
    EXPECT_EQ(item.weight, 7);
    EXPECT_EQ(item.objectClass, 3);
    EXPECT_EQ(item.floatingImage, 40);
    EXPECT_EQ(item.floatingList, 3);
    EXPECT_STREQ(item.clothingCode, "robes");
    // No line of the item list names this flag, yet the record must carry it after the run.
    EXPECT_NE(item.flags & kSbDirectMove, 0);

    std::filesystem::remove("itemstat/items.dat");
    const ProgramResult missing = RunEditorToolProgram(m_dir.Path(), "items");
    ASSERT_TRUE(missing.exited);
    EXPECT_EQ(missing.exitCode, 1);
    // A tool name the program doesn't know must end the run with 1 too.
    const ProgramResult unknown = RunEditorToolProgram(m_dir.Path(), "sharpen");
    ASSERT_TRUE(unknown.exited);
    EXPECT_EQ(unknown.exitCode, 1);
}
