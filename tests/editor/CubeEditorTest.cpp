// The cube editor's table: read and written field by field, a trailing part
// record dropped, written back whenever the module ends (through a
// temporary file), and the keys that step through and change the records.
#include "editor/CubeEditor.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kCubeFile[] = "static/imagelists/cubelist.0";

Bytes CubeBytes(const std::vector<CubeListRecord>& records, size_t extra)
{
    Bytes bytes(records.size() * 20 + extra, 0xAB);
    for (size_t i = 0; i < records.size(); ++i) {
        const CubeListRecord& r = records[i];
        const int32_t fields[5] = {r.width, r.height, r.xOffset, r.yOffset, r.depth};
        for (size_t f = 0; f < 5; ++f)
            PutInt32(bytes, i * 20 + f * 4, fields[f]);
    }
    return bytes;
}

void WriteCubeBytes(const Bytes& bytes)
{
    std::filesystem::create_directories("static/imagelists");
    WriteTextFile(kCubeFile, std::string(bytes.begin(), bytes.end()));
}

Bytes ReadCubeBytes()
{
    const std::string text = ReadWholeFile(kCubeFile);
    return Bytes(text.begin(), text.end());
}

EditorKeyRecord KeyDown(uint8_t key)
{
    EditorKeyRecord record;
    record.key = key;
    record.down = 1;
    return record;
}

const std::vector<CubeListRecord> kTwo = {{10, 20, -3, 4, 30}, {1, 2, 3, 4, 5}};

TEST(CubeEditorTest, TheFieldsAreReadInOrderAndAPartRecordIsDropped)
{
    TempDir dir;
    WriteCubeBytes(CubeBytes(kTwo, 5));
    CCubeEditor editor(nullptr);
    ASSERT_TRUE(editor.Loaded());
    EXPECT_EQ(editor.Records(), kTwo) << "a 45-byte file holds two records";
    EXPECT_FALSE(editor.LoadCubeList()) << "loaded already";
}

TEST(CubeEditorTest, TheTableIsWrittenBackWithoutThePartRecordChangedOrNot)
{
    TempDir dir;
    const Bytes original = CubeBytes(kTwo, 5);
    WriteCubeBytes(original);
    {
        CCubeEditor editor(nullptr);
        editor.SetCube(0, -3, 4, 10, 20, 30); // the same values
        editor.ResizeCube(0, 0, 0);
    }
    EXPECT_EQ(ReadCubeBytes(), CubeBytes(kTwo, 0)) << "unchanged, written back without the part record";
    {
        CCubeEditor editor(nullptr);
        editor.OnKey(KeyDown('N'));
        EXPECT_EQ(editor.ObjectIndex(), 1);
        editor.OnKey(KeyDown(0x6B)); // keypad plus
        editor.MoveCube(-2, 7);
    }
    std::vector<CubeListRecord> expected = kTwo;
    expected[1] = {2, 3, 1, 11, 6};
    EXPECT_EQ(ReadCubeBytes(), CubeBytes(expected, 0)) << "40 bytes, record 1 grown and moved";
    EXPECT_FALSE(std::filesystem::exists(std::string(kCubeFile) + ".tmp"));

    CCubeEditor again(nullptr);
    EXPECT_EQ(again.Records(), expected) << "the round trip";
}

TEST(CubeEditorTest, SetCubeTakesOnlyARecordThatExistsAndTheKeysWrapAround)
{
    TempDir dir;
    WriteCubeBytes(CubeBytes(kTwo, 0));
    CCubeEditor editor(nullptr);
    editor.SetCube(2, 1, 1, 1, 1, 1);
    editor.SetCube(-1, 1, 1, 1, 1, 1);
    EXPECT_EQ(editor.Records(), kTwo);
    editor.SetCube(1, 7, 8, 9, 10, 11);
    EXPECT_EQ(editor.Records()[1], (CubeListRecord{9, 10, 7, 8, 11}));
    editor.OnKey(KeyDown('P'));
    EXPECT_EQ(editor.ObjectIndex(), 1) << "P from record 0 wraps to the last";
    editor.OnKey(KeyDown('N'));
    EXPECT_EQ(editor.ObjectIndex(), 0);
    EXPECT_TRUE(editor.ShowsCubeText());
    editor.OnKey(KeyDown('S'));
    EXPECT_FALSE(editor.ShowsCubeText());
    editor.OnKey(KeyDown('S'));
    EXPECT_TRUE(editor.ShowsCubeText()) << "S twice returns to the cube text";
    EditorKeyRecord up = KeyDown('S');
    up.down = 0;
    editor.OnKey(up);
    EXPECT_TRUE(editor.ShowsCubeText()) << "a released key does nothing";
}

TEST(CubeEditorTest, WithoutAFileNothingIsLoadedChangedOrWritten)
{
    TempDir dir;
    {
        CCubeEditor editor(nullptr);
        EXPECT_FALSE(editor.Loaded());
        editor.ResizeCube(1, 1, 1);
        editor.OnKey(KeyDown('N'));
        EXPECT_EQ(editor.ObjectIndex(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(kCubeFile));
}

} // namespace
