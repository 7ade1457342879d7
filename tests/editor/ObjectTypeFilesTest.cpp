// The editor's object-type files: the types written whole to
// "static\objects.000", the export list and the export table, each read
// back, and the old file kept when a new one cannot be made.
#include "objects/ObjectTestSupport.h"

#include "EditorMessages.h"

#include "editor/ObjectTypeFiles.h"
#include "world/ObjectStore.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits at newlines. A newline at the end of the text adds no empty line, so a table of a header
// and two rows gives three lines whether or not its last row ends in one.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Splits at each comma and keeps empty fields: "a,,b" gives three, and an empty line gives one
// empty field. Quotes have no special meaning, so a comma inside a name would shift the columns
// after it.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

class ObjectTypeFiles : public ObjectWorldTest {
protected:
    // Changes to the types must come before WriteParents, and that before Start, so that the store
    // holds them. The tests rely on type 1 as the barrel and type 2 as the door with a strength;
    // type 3 keeps its defaults.
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        std::filesystem::create_directories("editor");
        std::vector<CParentObject> types = DefaultParents(4);
        std::snprintf(types[1].name, sizeof types[1].name, "Barrel");
        types[1].weight = 30;
        // Seven characters are the longest code that leaves room for the terminator in the eight
        // bytes.
        std::snprintf(types[1].clothingCode, sizeof types[1].clothingCode, "ABCDEFG");
        types[2].flags = kSbSleep | kSbPutOn | kSbIgnoreObjectInCanReachCheck;
        SetObjectSemantic(types[2].defaults, kSemDoor, 700);
        SetObjectSemantic(types[2].defaults, kSemStrength, 5);
        WriteParents(types);
        Start(4);
    }

    // As a member it exists before SetUp runs and lasts until the fixture is destroyed, so a
    // failed save can leave its message at any point of a test.
    EditorMessageLayer m_messages;
};

TEST_F(ObjectTypeFiles, TheTypesAreWrittenWholeAndEndAfterTheLastRecord)
{
    // A longer file from before: its tail must not survive.
    Bytes stale = ReadBinaryFile("static/objects.000");
    // Three whole records and seven odd bytes too many: writing over the old file without
    // shortening it would fail the size check below.
    stale.resize(stale.size() + 3 * kParentRecordSize + 7, 0xEE);
    WriteBinaryFile("static/objects.000", stale);
    m_objects->Parent(3).weight = 99;
    std::snprintf(m_objects->Parent(3).name, kParentNameSize, "Lamp");

    ASSERT_TRUE(SaveObjectTypes(*m_objects));
    const Bytes written = ReadBinaryFile("static/objects.000");
    ASSERT_EQ(written.size(), size_t(4 * kParentRecordSize));
    // A type's number is its place in the file: record n starts at n * kParentRecordSize.
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(Bytes(written.begin() + n * kParentRecordSize, written.begin() + (n + 1) * kParentRecordSize),
                  ParentBytes(m_objects->Parent(n)))
            << n;
    EXPECT_FALSE(std::filesystem::exists("static/objects.000.tmp"));

    // The game reads back what the editor wrote.
    Start(4);
    EXPECT_EQ(m_objects->Parent(3).weight, 99);
    EXPECT_STREQ(m_objects->Parent(3).name, "Lamp");
    EXPECT_EQ(GetObjectSemantic(m_objects->Parent(2).defaults, kSemDoor), 700);
}

TEST_F(ObjectTypeFiles, AFileThatCannotBeMadeKeepsTheOldOne)
{
    const Bytes before = ReadBinaryFile("static/objects.000");
    // The temporary file's name is taken by a folder.
    std::filesystem::create_directories("static/objects.000.tmp");
    // The store now differs from the file, so a save that went through after all would change the
    // bytes compared below.
    m_objects->Parent(1).weight = 1;
    EXPECT_FALSE(SaveObjectTypes(*m_objects));
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), before);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{kObjectTypesNotSaved}) << "the failure is told";
    // Cleared so that the last check sees only what follows. That check also shows that the failed
    // save of the export list adds no message of its own.
    DeleteEditorMessages();

    std::filesystem::create_directories("editor/export_list.000.tmp");
    // The file holds the value 1 and the list holds 2, so an overwritten file could not pass for
    // the old one.
    WriteBinaryFile("editor/export_list.000", {1, 0, 0, 0});
    CExportList list;
    list.Add(2);
    EXPECT_FALSE(list.Save(kExportListFile));
    EXPECT_EQ(ReadBinaryFile("editor/export_list.000"), Bytes({1, 0, 0, 0}));

    std::filesystem::create_directories("export/export.txt.tmp");
    WriteTextFile("export/export.txt", "old table\n");
    EXPECT_FALSE(ExportProperties(*m_objects, list, kParentsExportFile));
    EXPECT_EQ(ReadWholeFile("export/export.txt"), "old table\n");
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{kCouldNotOpenExport});
}

TEST_F(ObjectTypeFiles, TheExportListHoldsEachTypeOnceInAscendingOrder)
{
    CExportList list;
    // The second 7 and the negative -4 are dropped, which leaves 0, 2 and 7, or twelve bytes in
    // the file.
    for (const int32_t type : {7, 2, 7, -4, 0})
        list.Add(type);
    ASSERT_TRUE(list.Save(kExportListFile));
    Bytes expected;
    for (const int32_t type : {0, 2, 7})
        AppendInt32(expected, type);
    EXPECT_EQ(ReadBinaryFile("editor/export_list.000"), expected);

    // Reading empties the list first, keeps values of 0 or more and
    // ignores a cut-off value at the end.
    Bytes file;
    for (const int32_t type : {9, -1, 3, 9})
        AppendInt32(file, type);
    // One byte after four whole values, 17 bytes in all: too short to be a fifth value.
    file.push_back(5);
    WriteBinaryFile("editor/export_list.000", file);
    CExportList read;
    // Not in the file, so it would still be in the set if Load only added to the list.
    read.Add(1);
    ASSERT_TRUE(read.Load(kExportListFile));
    EXPECT_EQ(read.Types(), (std::set<int32_t>{3, 9}));

    // A missing file leaves the list as it was.
    std::filesystem::remove("editor/export_list.000");
    EXPECT_FALSE(read.Load(kExportListFile));
    EXPECT_EQ(read.Types(), (std::set<int32_t>{3, 9}));
}

TEST_F(ObjectTypeFiles, TheExportTableHasAColumnForEveryFieldFlagAndSemanticPair)
{
    CExportList list;
    for (const int32_t type : {2, 1, 40})
        list.Add(type);
    ASSERT_TRUE(ExportProperties(*m_objects, list, kParentsExportFile));
    const std::vector<std::string> lines = SplitLines(ReadWholeFile("export/export.txt"));
    ASSERT_EQ(lines.size(), 3u) << "the header and the two types the store has";
    const std::vector<std::string> header = SplitFields(lines[0]);
    // The semantics fill columns 45 to 80, which is 36 columns or 18 pairs of a has column and a
    // value column. The door is the third pair: 45 + 2 * 2 = 49, with its number in 50.
    ASSERT_EQ(header.size(), 81u);
    EXPECT_EQ(header[20], "sb_sleep");
    EXPECT_EQ(header[44], "sb_ignore_object_in_can_reach_check");
    EXPECT_EQ(header[45], "s_slot");
    EXPECT_EQ(header[80], "strength_value");

    const std::vector<std::string> barrel = SplitFields(lines[1]);
    const std::vector<std::string> door = SplitFields(lines[2]);
    ASSERT_EQ(barrel.size(), 81u);
    ASSERT_EQ(door.size(), 81u);
    EXPECT_EQ(barrel[0], "1");
    EXPECT_EQ(barrel[1], "Barrel");
    EXPECT_EQ(barrel[2], "30");
    EXPECT_EQ(barrel[6], "ABCDEFG");
    EXPECT_EQ(door[6], "none") << "an empty clothing code";
    EXPECT_EQ(door[20], "1");
    EXPECT_EQ(door[41], "1") << "put on";
    EXPECT_EQ(door[44], "1") << "ignored in the reach check";
    EXPECT_EQ(door[49], "1") << "has a door";
    EXPECT_EQ(door[50], "700");
    EXPECT_EQ(door[79], "1") << "has a strength";
    EXPECT_EQ(door[80], "5");

    // The game's importer takes the editor's table as it is.
    m_objects->Parent(2).flags = 0;
    // Flags and door are wiped from the store first, so the values checked below can only come
    // from the table.
    RemoveObjectSemantic(m_objects->Parent(2).defaults, kSemDoor);
    std::filesystem::rename("export/export.txt", "export/import.txt");
    ASSERT_TRUE(m_objects->ImportParents(kParentsImportFile));
    EXPECT_EQ(m_objects->Parent(2).flags, kSbSleep | kSbPutOn | kSbIgnoreObjectInCanReachCheck);
    EXPECT_EQ(GetObjectSemantic(m_objects->Parent(2).defaults, kSemDoor), 700);
}

TEST_F(ObjectTypeFiles, AnExportFileThatCannotBeOpenedIsTold)
{
    // With the folder gone the file cannot be opened, and the last check makes sure that the
    // export does not create the folder itself.
    std::filesystem::remove_all("export");
    CExportList list;
    list.Add(1);
    EXPECT_FALSE(ExportProperties(*m_objects, list, kParentsExportFile));
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{kCouldNotOpenExport});
    EXPECT_FALSE(std::filesystem::exists("export"));
}

} // namespace
