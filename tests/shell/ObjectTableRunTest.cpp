#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "world/ObjectStore.h"
#include "world/ParentObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kTableRunFrames = 3;

std::vector<std::string> TableLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

CParentObject TypeOnDisk(const Bytes& types, int32_t index)
{
    EXPECT_GE(types.size(), size_t(index + 1) * kParentRecordSize);
    return ReadParentRecord(types.data() + size_t(index) * kParentRecordSize);
}

} // namespace

// Every start of the game writes the object types as a table, and takes an
// edited table in first when one waits in the export folder.
TEST_F(ShellTest, EveryStartWritesTheTypeTableAndTakesAnEditedOneFirst)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const Bytes written = ReadBinaryFile("static/objects.000");
    playback::WritePlayback("short.rec", kTableRunFrames, [](int) { return playback::RestingAt(400, 300); }, {});

    const ProgramResult plain = playback::RunPlayback(m_dir.Path(), "short.rec");
    ASSERT_TRUE(plain.exited) << "the program did not end by itself";
    EXPECT_EQ(plain.exitCode, 0);
    const Bytes types = ReadBinaryFile("static/objects.000");
    EXPECT_EQ(types, written) << "a start without an edited table leaves the types as they were";
    const int32_t count = int32_t(types.size() / kParentRecordSize);
    ASSERT_GT(count, 2);
    const std::string table = ReadWholeFile("export/export.txt");
    const std::vector<std::string> lines = TableLines(table);
    ASSERT_EQ(lines.size(), size_t(count) + 1) << "the header and a row per type";
    EXPECT_EQ(lines[0] + "\n", kParentsExportHeader);
    EXPECT_EQ(lines[2].substr(0, 12), "1,Barrel,30,") << "the type as the file holds it";

    // An edited table renames the barrel and makes it heavier.
    WriteTextFile("export/import.txt", std::string(kParentsExportHeader) + "1,Keg,45\n");
    const ProgramResult edited = playback::RunPlayback(m_dir.Path(), "short.rec");
    ASSERT_TRUE(edited.exited);
    EXPECT_EQ(edited.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists("export/import.txt")) << "removed once applied";
    const Bytes saved = ReadBinaryFile("static/objects.000");
    ASSERT_EQ(saved.size(), types.size());
    const CParentObject keg = TypeOnDisk(saved, 1);
    EXPECT_STREQ(keg.name, "Keg");
    EXPECT_EQ(keg.weight, 45);
    // The other types differ only in what loading sets (own index, anchor,
    // sound and transformation entry): the table shows every other field.
    std::vector<std::string> expected = lines;
    expected[2] = "1,Keg,45" + lines[2].substr(lines[2].find(',', std::string("1,Barrel,").size()));
    EXPECT_EQ(TableLines(ReadWholeFile("export/export.txt")), expected) << "the row of the barrel alone changed";
}
