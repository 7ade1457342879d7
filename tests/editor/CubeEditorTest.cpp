// The cube editor's table: read and written field by field, a trailing part
// record dropped, written back whenever the module ends (through a
// temporary file), and the keys that step through and change the records.
#include "editor/CubeEditor.h"

#include "MapViewRecording.h"

#include "editor/EditorMapView.h"
#include "editor/MapViewLayers.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "support/TestSupport.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kCubeFile[] = "static/imagelists/cubelist.0";

// Builds the file by hand, independently of the editor's own writer: five 4-byte fields make 20
// bytes a record, so the depth of record 1 is at 20 + 16 = 36. The extra bytes keep the 0xAB
// filler and stand for a part record.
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

// The path is relative, so a TempDir has to exist before this is called. The folder is made first
// because writing a file does not create it.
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

// The negative offset shows that the sign survives reading and writing.
const std::vector<CubeListRecord> kTwo = {{10, 20, -3, 4, 30}, {1, 2, 3, 4, 5}};

TEST(CubeEditorTest, TheFieldsAreReadInOrderAndAPartRecordIsDropped)
{
    TempDir dir;
    WriteCubeBytes(CubeBytes(kTwo, 5));
    // The constructor loads the table, and the editor accepts a null map view as long as no frame
    // is drawn.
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
        // The table is written when the editor is destroyed, so the inner block must end before
        // the file is read back.
        CCubeEditor editor(nullptr);
        // SetCube takes the offsets before the sizes, unlike the record, which begins with width
        // and height.
        editor.SetCube(0, -3, 4, 10, 20, 30); // the same values
        editor.ResizeCube(0, 0, 0);
    }
    EXPECT_EQ(ReadCubeBytes(), CubeBytes(kTwo, 0)) << "unchanged, written back without the part record";
    {
        CCubeEditor editor(nullptr);
        // Makes record 1 current; the plus key and MoveCube below act on the current record.
        editor.OnKey(KeyDown('N'));
        EXPECT_EQ(editor.ObjectIndex(), 1);
        editor.OnKey(KeyDown(0x6B)); // keypad plus
        editor.MoveCube(-2, 7);
    }
    std::vector<CubeListRecord> expected = kTwo;
    // From {1, 2, 3, 4, 5}: plus adds 1 to width, height and depth, giving {2, 3, 3, 4, 6}, and
    // the move by -2, 7 turns the offsets 3, 4 into 1, 11.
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
    // With two records, 2 is the first index past the end; it and -1 must leave the table alone.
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
    // The same key with down at 0, so only that flag can make the difference.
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
        // With an empty table there is nothing to wrap around, so the index has to stay 0.
        editor.OnKey(KeyDown('N'));
        EXPECT_EQ(editor.ObjectIndex(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(kCubeFile));
}

// The editor on a 320 x 192 screen over object images of the default types.
class CubeEditorFrameTest : public WorldTest {
protected:
    // The globals are saved after the base class and the managers have started and before they are
    // replaced, so TearDown puts back what the managers had set.
    void SetUp() override
    {
        WorldTest::SetUp();
        StartManagers();
        m_screenWidth = g_ScreenWidth;
        m_screenHeight = g_ScreenHeight;
        m_imageManager = g_ImageManager;
        m_renderer = g_VorskedRenderer;
        g_ScreenWidth = 320;
        g_ScreenHeight = 192;
        g_ImageManager = m_images.get();
        g_VorskedRenderer = &m_recorder;
    }
    // Restores the globals before the base class tears down, so that it meets its own objects and
    // not this fixture's recorder.
    void TearDown() override
    {
        g_ScreenWidth = m_screenWidth;
        g_ScreenHeight = m_screenHeight;
        g_ImageManager = m_imageManager;
        g_VorskedRenderer = m_renderer;
        WorldTest::TearDown();
    }

    TempDir m_dir;
    LayerSpriteRenderer m_recorder;
    int m_screenWidth = 0, m_screenHeight = 0;
    CImageManager* m_imageManager = nullptr;
    VorskedRenderer* m_renderer = nullptr;
};

TEST_F(CubeEditorFrameTest, TheCurrentRecordsCubeStandsOnItsObjectInTheMiddleOfTheScreen)
{
    const std::vector<CubeListRecord> records = {{20, 30, 5, -7, 10}, {8, 12, -4, 6, 2}, {1, 1, 0, 0, 1}};
    // Keeps the types fewer than the files' usual table length, so a record without a picture can
    // really occur.
    ASSERT_LT(kDefaultTypes, 20) << "record 2 of a longer table has no picture";
    std::vector<CubeListRecord> table = records;
    // One record more than there are types: the last index equals kDefaultTypes, just past the
    // pictures 0 to kDefaultTypes - 1.
    table.resize(size_t(kDefaultTypes) + 1, {1, 1, 0, 0, 1});
    WriteCubeBytes(CubeBytes(table, 0));
    // Declared before the editor, which holds its address, so it is destroyed after it.
    CEditorMapView view(nullptr);
    CCubeEditor editor(&view);
    ASSERT_TRUE(editor.Loaded());
    struct Case {
        const char* name;
        char key;
        std::vector<std::pair<int32_t, int32_t>> sprites;
        LayerLines cube;
    };
    // The cube's front-bottom-left corner at the screen's middle (160, 96),
    // the picture's top-left corner the record's offsets from it.
    const Case cases[] = {
        {"record 0", 0, {{155, 103}}, LinesOf([] { MapViewCubeShape(160, 96, 20, 30, 10, kMapViewWhite); })},
        {"N: record 1", 'N', {{164, 90}}, LinesOf([] { MapViewCubeShape(160, 96, 8, 12, 2, kMapViewWhite); })},
        {"P twice: the last record, past the pictures: the cube alone",
         'P',
         {},
         LinesOf([] { MapViewCubeShape(160, 96, 1, 1, 1, kMapViewWhite); })},
    };
    for (const Case& c : cases) {
        if (c.key) {
            editor.OnKey(KeyDown(uint8_t(c.key)));
            // The cases build on each other: the editor is at record 1 after N, so the first P
            // goes to 0 and the second wraps to the last.
            if (c.key == 'P')
                editor.OnKey(KeyDown('P'));
        }
        // The recorder adds up sprites over frames, so it is emptied before each one.
        m_recorder.drawn.clear();
        EXPECT_EQ(LinesOf([&] { editor.OnFrame(); }, true), c.cube) << c.name;
        EXPECT_EQ(m_recorder.drawn, c.sprites) << c.name;
    }
    editor.OnKey(KeyDown('S'));
    m_recorder.drawn.clear();
    EXPECT_TRUE(LinesOf([&] { editor.OnFrame(); }, true).empty()) << "S shows the world's objects instead";
    EXPECT_TRUE(m_recorder.drawn.empty());
}

} // namespace
