/*
 * Runs the editor's shell commands against small worlds and checks the message they return, the
 * files they leave behind and the state of the world afterwards. The fixture's Open builds cube
 * and parent records, writes and opens a world file, then publishes the managers through the
 * global pointers, which TearDown clears again. The cube tests put a record on disk with
 * WriteStoredCubes, run the command, and read the result back with StoredCubeOffsets and Objects.
 * The name, text and region tests need no world.
 */
#include "editor/ShellCommands.h"

#include "world/WorldTestSupport.h"

#include "core/ByteOrder.h"
#include "core/ShellState.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Reads the whole file in binary, so line ends arrive unchanged. A file that cannot be opened
// gives the same empty string as an empty one, so a test that cares about the difference has to
// check for existence as well.
std::string CommandFileText(const char* path)
{
    std::ifstream in(MapGamePath(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteGameFile(const char* path, const std::string& bytes)
{
    FILE* file = GameFopen(path, "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The record file's count and offsets.
std::vector<std::pair<int16_t, int16_t>> StoredCubeOffsets(int32_t* count)
{
    const std::string bytes = CommandFileText(kCubeRecordFile);
    std::vector<std::pair<int16_t, int16_t>> offsets;
    *count = bytes.size() >= 4 ? GetLE32(reinterpret_cast<const uint8_t*>(bytes.data())) : -1;
    // Pairs are taken from the bytes present and not from the stored count, so a count that
    // disagrees with them shows up. A 12-byte file gives pairs at 4 and 8; a trailing piece
    // shorter than four bytes is left out.
    for (size_t at = 4; at + 4 <= bytes.size(); at += 4) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        offsets.emplace_back(GetLE16(p), GetLE16(p + 2));
    }
    return offsets;
}

// The count is passed apart from the offsets so that a test can write a record whose count is too
// large or negative.
void WriteStoredCubes(const std::vector<std::pair<int16_t, int16_t>>& offsets, int32_t count)
{
    std::string bytes(4 + 4 * offsets.size(), '\0');
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    PutLE32(p, count);
    for (size_t i = 0; i < offsets.size(); ++i) {
        PutLE16(p + 4 + 4 * i, offsets[i].first);
        PutLE16(p + 6 + 4 * i, offsets[i].second);
    }
    WriteGameFile(kCubeRecordFile, bytes);
}

struct TCommandPlaced {
    int32_t type;
    int32_t x;
    int32_t y;
    // Compares type first, then x, then y, in the order of declaration; both the sort in Objects
    // and the list comparisons of the tests use it.
    auto operator<=>(const TCommandPlaced&) const = default;
};

// Dividing by kTileUnits gives the tile the tests fill, and Objects multiplies back, so this has
// to be a whole multiple of kTileUnits for the expected positions to hold.
constexpr int32_t kCommandFar = 8192;

class ShellCommandsTest : public WorldTest {
protected:
    // The globals borrow pointers owned by the fixture, so they are cleared before the base class
    // tears down and cannot carry over into another test.
    void TearDown() override
    {
        g_World = nullptr;
        g_ObjectManager = nullptr;
        g_CubeManager = nullptr;
        g_EditorFlag = 0;
        WorldTest::TearDown();
    }

    static std::vector<TCubeRecord> Boxes(std::vector<std::pair<int16_t, int16_t>> offsets)
    {
        std::vector<TCubeRecord> boxes;
        for (const auto& [x, y] : offsets)
            boxes.push_back(MakeCubeRecord(x, y, 32, 16, 20));
        return boxes;
    }

    // The managers over types with these cube offsets and the world of the
    // tiles given.
    void Open(std::vector<std::pair<int16_t, int16_t>> offsets, const TileMap& tiles = {},
              const std::vector<TOverflowObject>* overflow = nullptr)
    {
        g_EditorFlag = 1;
        StartManagers(std::vector<CParentObject>(offsets.size(), NewParentRecord(0)), Boxes(offsets));
        std::vector<TOverflowObject> extra = overflow ? *overflow : std::vector<TOverflowObject>{};
        WriteWorld(kWorldFile, tiles);
        OpenWorld();
        if (overflow)
            m_world->GetOverflowList() = extra;
        g_World = m_world.get();
        g_ObjectManager = m_objects.get();
        g_CubeManager = m_cubes.get();
    }

    // Lists the live objects around the far tile, whether they are kept in a tile entry or in the
    // overflow list. The window is six by six tiles, from two before the far tile to three after,
    // and tile entries outside it are not seen. Sorting makes the storage order irrelevant.
    std::vector<TCommandPlaced> Objects()
    {
        std::vector<TCommandPlaced> placed;
        TileRecord tile;
        for (int32_t row = kCommandFar / kTileUnits - 2; row < kCommandFar / kTileUnits + 4; ++row)
            for (int32_t column = kCommandFar / kTileUnits - 2; column < kCommandFar / kTileUnits + 4; ++column) {
                m_world->ReadTile(column, row, &tile);
                for (int32_t i = 0; i < tile.count; ++i)
                    if (!EntryDeleted(tile.entries[i].b))
                        placed.push_back({EntryParent(tile.entries[i].b), column * kTileUnits + EntryX(tile.entries[i].a),
                                          row * kTileUnits + EntryY(tile.entries[i].a)});
            }
        for (const TOverflowObject& object : m_world->GetOverflowList())
            if (object.tile >= 0)
                placed.push_back({EntryParent(object.b), OverflowX(object), OverflowY(object)});
        std::sort(placed.begin(), placed.end());
        return placed;
    }
};

TEST_F(ShellCommandsTest, CubeCheckRecordsNewCubesAndReportsChangedOrLostOnes)
{
    Open({{1, 2}, {3, 4}, {5, 6}});
    // No record: made silently.
    EXPECT_EQ(CheckCubeFile(), "");
    int32_t count = 0;
    EXPECT_EQ(StoredCubeOffsets(&count), (std::vector<std::pair<int16_t, int16_t>>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(count, 3);

    // A changed cube and a new one: the change is reported and kept in the
    // record for the update; the new one enters it.
    WriteStoredCubes({{1, 2}, {9, 9}}, 2);
    // Cube 1 is recorded as (9, 9) but is now (3, 4). The old value has to stay in the record,
    // since UpdateCubeData needs it to work out how far the objects move.
    EXPECT_EQ(CheckCubeFile(), kCubesChangedMessage);
    EXPECT_EQ(StoredCubeOffsets(&count), (std::vector<std::pair<int16_t, int16_t>>{{1, 2}, {9, 9}, {5, 6}}));
    EXPECT_EQ(count, 3);

    // Four records against three cubes are reported without rewriting the file, so the entry of
    // the lost cube survives.
    WriteStoredCubes({{1, 2}, {3, 4}, {5, 6}, {7, 8}}, 4);
    EXPECT_EQ(CheckCubeFile(), kCubesDecreasedMessage);
    EXPECT_EQ(StoredCubeOffsets(&count).size(), 4u) << "the record stays";

    // A damaged record: the records it holds are kept, the rest entered as
    // the cubes are now, and one message names the file, also beside a
    // change it finds.
    const struct {
        const char* name;
        std::vector<std::pair<int16_t, int16_t>> stored;
        int32_t count;
        std::string message;
    } damaged[] = {
        {"cut short", {{1, 2}}, 2, "dynamic\\edcubes.bin is cut short: 1 of its 2 records read"},
        {"count far past the end", {{1, 2}}, 1000000,
         "dynamic\\edcubes.bin is cut short: 1 of its 1000000 records read"},
        {"negative count", {}, -3, "dynamic\\edcubes.bin is damaged: no count of records"},
        {"cut short with a change", {{1, 2}, {3, 5}}, 3,
         std::string("dynamic\\edcubes.bin is cut short: 2 of its 3 records read\n") + kCubesChangedMessage},
    };
    for (const auto& c : damaged) {
        WriteStoredCubes(c.stored, c.count);
        EXPECT_EQ(CheckCubeFile(), c.message) << c.name;
        std::vector<std::pair<int16_t, int16_t>> renewed = c.stored;
        const std::vector<std::pair<int16_t, int16_t>> now = {{1, 2}, {3, 4}, {5, 6}};
        // What the file held comes first and the current cubes fill the rest: with (1, 2) and (3,
        // 5) stored, just (5, 6) is added, and the changed (3, 5) stays.
        renewed.insert(renewed.end(), now.begin() + int64_t(renewed.size()), now.end());
        EXPECT_EQ(StoredCubeOffsets(&count), renewed) << c.name;
        EXPECT_EQ(count, 3) << c.name;
    }
    // A file without a whole count.
    WriteGameFile(kCubeRecordFile, std::string(2, '\0'));
    EXPECT_EQ(CheckCubeFile(), "dynamic\\edcubes.bin is damaged: no count of records");
}

TEST_F(ShellCommandsTest, CubeUpdateMovesObjectsOfChangedCubesOnce)
{
    TileMap tiles;
    tiles[{kCommandFar / kTileUnits, kCommandFar / kTileUnits}] =
        Tile({Entry(62, 10, 0, 0, 1), Entry(20, 20, 1, 0, 0), Entry(0, 0, 0xFFFFF, 0, 0, kEntryDeleted)});
    tiles[{kCommandFar / kTileUnits + 1, kCommandFar / kTileUnits}] = Tile({Entry(0, 0, 0xFFFFF, 0, 0, kEntryDeleted)});
    // Cube 1 was at (3, -2) when the record was written; it is at (0, 0) now.
    Open({{0, 0}, {0, 0}}, tiles);
    m_objects->StoreExternalInfo(0, {}, kCommandFar + 62, kCommandFar + 10, 0, 1);
    m_objects->StoreExternalInfo(1, {}, kCommandFar + 20, kCommandFar + 20, 0, 0);
    WriteStoredCubes({{0, 0}, {3, -2}}, 2);

    EXPECT_EQ(UpdateCubeData("test"), "");
    // The shift is the recorded offset minus the present one, (3, -2) - (0, 0), so the object of
    // type 1 goes from (62, 10) to (65, 8). The object of type 0 stays, as its cube did not
    // change.
    EXPECT_EQ(Objects(), (std::vector<TCommandPlaced>{{0, kCommandFar + 20, kCommandFar + 20}, {1, kCommandFar + 65, kCommandFar + 8}}));
    EXPECT_EQ(CommandFileText("logs\\cube_update\\log_test.txt"),
              "--- CANDIDATE LIST\n------------------\n\n001 index=0001 xoffset=003 yoffset=-02\n");
    int32_t count = 0;
    // Renewing the record is what makes the update happen once: with (3, -2) still stored, the
    // next run would shift the object again, to (68, 6).
    EXPECT_EQ(StoredCubeOffsets(&count), (std::vector<std::pair<int16_t, int16_t>>{{0, 0}, {0, 0}}));

    // The next run finds nothing to move.
    EXPECT_EQ(UpdateCubeData("again"), "");
    EXPECT_EQ(Objects(), (std::vector<TCommandPlaced>{{0, kCommandFar + 20, kCommandFar + 20}, {1, kCommandFar + 65, kCommandFar + 8}}));
    EXPECT_EQ(CommandFileText("logs\\cube_update\\log_again.txt"), "--- CANDIDATE LIST\n------------------\n\n");
}

TEST_F(ShellCommandsTest, CubeUpdateMovesNothingWhenTheRecordCannotBeRenewed)
{
    TileMap tiles;
    tiles[{kCommandFar / kTileUnits, kCommandFar / kTileUnits}] = Tile({Entry(10, 10, 0, 0, 1)});
    Open({{0, 0}, {0, 0}}, tiles);
    m_objects->StoreExternalInfo(0, {}, kCommandFar + 10, kCommandFar + 10, 0, 1);
    WriteStoredCubes({{0, 0}, {3, -2}}, 2);
    // The temporary file of the record cannot be made.
    std::filesystem::create_directories(MapGamePath("dynamic\\edcubes.bin.tmp"));
    // A directory stands under the temporary name, so opening it as a file fails. The objects must
    // then stay put as well: moved against an old record, they would be shifted a second time by
    // the next run.
    EXPECT_EQ(UpdateCubeData("fail"), kCubeRecordErrorMessage);
    EXPECT_EQ(Objects(), (std::vector<TCommandPlaced>{{1, kCommandFar + 10, kCommandFar + 10}}));
    int32_t count = 0;
    EXPECT_EQ(StoredCubeOffsets(&count), (std::vector<std::pair<int16_t, int16_t>>{{0, 0}, {3, -2}}));
}

TEST_F(ShellCommandsTest, CubeUpdateRefusesWithoutARecordOrWithFewerCubes)
{
    Open({{0, 0}});
    // CheckCubeFile makes a missing record without a message, but the update needs the old offsets
    // to compare with and refuses.
    EXPECT_EQ(UpdateCubeData("none"), "No original cube info present... can't do it!");
    WriteStoredCubes({{0, 0}, {1, 1}}, 2);
    EXPECT_EQ(UpdateCubeData("less"), kCubesDecreasedMessage);
    EXPECT_FALSE(GameFileExists("logs\\cube_update\\log_less.txt"));
}

TEST(CubeLogNameTest, LettersPerFourBitsFromTheLowest)
{
    EXPECT_EQ(CubeLogName(0), "A");
    // The low four bits of 0x1F are 15, which is P, and the next are 1, which is B. Zero still
    // gives one letter.
    EXPECT_EQ(CubeLogName(0x1F), "PB");
    EXPECT_EQ(CubeLogName(0x12345678), "IHGFEDCB");
}

TEST_F(ShellCommandsTest, RemoveDoublesTakesTheEarlierOfTwoEqualEntries)
{
    TileMap tiles;
    const int32_t c = kCommandFar / kTileUnits;
    // Entries 0, 2 and 4 agree in position, fourth value and type; the record number, third in
    // each, differs and does not count. Entry 0 gives way to a later equal and so does entry 2,
    // which leaves entry 4. Entry 1 differs in the fourth value and entry 3 in the type.
    tiles[{c, c}] = Tile({Entry(10, 10, 0, 5, 1), Entry(10, 10, 1, 6, 1), Entry(10, 10, 2, 5, 1),
                          Entry(10, 10, 3, 5, 0), Entry(10, 10, 4, 5, 1)});
    Open({{0, 0}, {0, 0}}, tiles);
    for (int32_t n = 0; n < 5; ++n)
        m_objects->StoreExternalInfo(n, {}, kCommandFar + 10, kCommandFar + 10, 5, 1);
    EXPECT_EQ(RemoveDoubleObjects(), "2 objects have been removed");
    TileRecord tile;
    m_world->ReadTile(c, c, &tile);
    std::vector<bool> deleted;
    for (int32_t i = 0; i < tile.count; ++i)
        deleted.push_back(EntryDeleted(tile.entries[i].b));
    EXPECT_EQ(deleted, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(ShellCommandsTest, RemoveDoublesLeavesTheWorldWhenItCannotFinish)
{
    const int32_t c = kCommandFar / kTileUnits;
    {
        TileMap tiles;
        tiles[{c, c}] = Tile({Entry(10, 10, 0, 5, 1), Entry(10, 10, 1, 5, 1)});
        // A later tile holds a removed entry.
        tiles[{c, c + 1}] = Tile({Entry(1, 1, 2, 0, 1), Entry(0, 0, 0xFFFFF, 0, 0, kEntryDeleted)});
        Open({{0, 0}, {0, 0}}, tiles);
        // The pair on tile (c, c) is a double that could be removed, yet the removed entry on the
        // later tile stops the command. Deleting must therefore wait until the whole scan has
        // succeeded.
        EXPECT_EQ(RemoveDoubleObjects(), "Procedure unfinished...\n\nFound removed object on unprocessed tile!");
        TileRecord tile;
        m_world->ReadTile(c, c, &tile);
        EXPECT_FALSE(EntryDeleted(tile.entries[0].b)) << "the earlier tile is untouched";
    }
    {
        TileMap tiles;
        tiles[{c, c}] = Tile({Entry(10, 10, 0, 5, 1), Entry(10, 10, 1, 5, 1)});
        const std::vector<TOverflowObject> overflow = {{c, Entry(1, 1, 2, 0, 1).a, Entry(1, 1, 2, 0, 1).b},
                                                       {c, Entry(2, 1, 3, 0, 1).a, Entry(2, 1, 3, 0, 1).b}};
        Open({{0, 0}, {0, 0}}, tiles, &overflow);
        // The 2 in the message is the number of objects in the overflow list. As long as that list
        // holds objects, the double on the tile is left alone.
        EXPECT_EQ(RemoveDoubleObjects(),
                  "Modifier block not empty! (2)\n\nPlease save and load the world before removing double cubes");
        TileRecord tile;
        m_world->ReadTile(c, c, &tile);
        EXPECT_FALSE(EntryDeleted(tile.entries[0].b));
    }
}

TEST_F(ShellCommandsTest, BooksGetShuffledIdsUnlessStoryObjects)
{
    Open({{0, 0}});
    struct Book {
        int kind;
        int text;
        bool story;
        bool generated;
    };
    const Book books[] = {
        {10, 0, false, true},      // empty
        {10, 4096, false, true},   // the placeholder counts as empty
        {10, 7, false, false},     // a written book stays
        {31, 3, false, true},      // generated again
        {31, 0, true, false},      // a story object is protected
        {12, 0, false, false},     // no book
    };
    for (size_t n = 0; n < std::size(books); ++n) {
        ObjectSemantics semantics{};
        SetObjectSemantic(semantics, kSemFunctionParameter, books[n].text);
        SetObjectSemantic(semantics, kSemFunction, books[n].kind);
        if (books[n].story)
            SetObjectSemantic(semantics, kSemStoryId, 40);
        m_objects->StoreExternalInfo(int32_t(n), semantics, 0, 0, 0, 0);
    }
    std::filesystem::create_directories("editor");
    WriteTextFile("editor/book_gen.txt", "501\n502\n503\n");
    // The total of 3 is the two empty books, with text 0 and 4096, plus the one of kind 31 with
    // text 3. The story object is counted apart, and the object of kind 12 not at all.
    EXPECT_EQ(GenerateBooks(), "Found 3 books to generate\n\n2 empty\n1 generated\n\n1 zan protected");
    std::vector<int> ids;
    for (size_t n = 0; n < std::size(books); ++n) {
        ExternalObjectInfo record;
        ASSERT_TRUE(m_objects->ReadExternalRecord(int32_t(n), &record));
        const int kind = GetObjectSemantic(record.semantics, kSemFunction);
        const int text = GetObjectSemantic(record.semantics, kSemFunctionParameter);
        if (books[n].generated) {
            EXPECT_EQ(kind, 31) << n;
            ids.push_back(text);
        } else {
            EXPECT_EQ(kind, books[n].kind) << n;
            EXPECT_EQ(text, books[n].text) << n;
        }
    }
    // The ids are handed out in shuffled order, so they are sorted before the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{501, 502, 503})) << "each id once while the list lasts";
}

TEST_F(ShellCommandsTest, BookGenerationStopsWithoutIds)
{
    Open({{0, 0}});
    ObjectSemantics semantics{};
    SetObjectSemantic(semantics, kSemFunctionParameter, 0);
    SetObjectSemantic(semantics, kSemFunction, 10);
    m_objects->StoreExternalInfo(0, semantics, 0, 0, 0, 0);
    EXPECT_EQ(GenerateBooks(), "Could not open editor\\book_gen.txt!");
    std::filesystem::create_directories("editor");
    WriteTextFile("editor/book_gen.txt", "");
    EXPECT_EQ(GenerateBooks(), "No book ids in editor\\book_gen.txt!");
    ExternalObjectInfo record;
    m_objects->ReadExternalRecord(0, &record);
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemFunction), 10);
}

TEST_F(ShellCommandsTest, KeyListHasALinePerKeyDoorChestAndLever)
{
    std::vector<CParentObject> types(2, NewParentRecord(0));
    std::snprintf(types[1].name, sizeof types[1].name, "Iron door");
    Open({{0, 0}, {0, 0}});
    // Open has written plain parent records, so the named ones are written and loaded after it.
    // Type 0 gets no name here and appears as "Object 0" in the list.
    WriteParents(types);
    m_objects->LoadParents();
    m_objects->SetObjectName(12, "Crypt key");
    auto store = [&](int32_t n, int32_t parent, std::vector<std::pair<int, int>> given) {
        ObjectSemantics semantics{};
        for (const auto& [semantic, value] : given)
            SetObjectSemantic(semantics, semantic, value);
        m_objects->StoreExternalInfo(n, semantics, 0, 0, 0, parent);
    };
    store(0, 1, {{kSemDoor, 4}});
    store(1, 0, {{kSemKey, 7}, {kSemStoryId, 12}});
    // Two semantics on one record give two rows, one in the door column and one in the chest
    // column, both with index 5.
    store(2, 1, {{kSemDoor, 2}, {kSemChest, 5}});
    // A lever of 0 counts as no lever, and a light has no column in the list, so records 3 and 4
    // give no row.
    store(3, 0, {{kSemLever, 0}});
    store(4, 0, {{kSemLight, 3}});
    store(5, 0, {{kSemLever, 9}});
    std::filesystem::create_directories("export");
    EXPECT_EQ(ExportKeyList(), "");
    EXPECT_EQ(CommandFileText(kKeyListExportFile), "index\tkey\tdoor\tchest\tlever\tzan\n"
                                             "4\t\tIron door\t\t\t-1\n"
                                             "7\tCrypt key\t\t\t\t12\n"
                                             "5\t\tIron door\t\t\t-1\n"
                                             "5\t\t\tIron door\t\t-1\n"
                                             "9\t\t\t\tObject 0\t-1\n");
}

TEST_F(ShellCommandsTest, KeyListRefusesADamagedRecordFileAndKeepsTheOldList)
{
    Open({{0, 0}});
    std::filesystem::create_directories("export");
    WriteGameFile(kKeyListExportFile, "old list\n");
    m_world.reset();
    m_objects.reset();
    g_World = nullptr;
    g_ObjectManager = nullptr;
    WriteGameFile(kExternalInfoFile, std::string(30, '\0'));
    EXPECT_EQ(ExportKeyList(), "Error - wrong filesize");
    // The old text survives, so the refusal has to come before the export file is overwritten.
    EXPECT_EQ(CommandFileText(kKeyListExportFile), "old list\n");
}

TEST(TeleportTextTest, TwoNumbersWithAnySeparator)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t x;
        int32_t y;
    };
    // The leading space in " 1000 2000" is itself taken as the separator: x skips it and reads
    // 1000, and y is read from right behind it, which is 1000 again. In "1000-2000" the dash
    // separates and is no sign, so y is 2000.
    const Case cases[] = {
        {"1000 2000", true, 1000, 2000}, {"1000.2000", true, 1000, 2000}, {"1000:2000", true, 1000, 2000},
        {"1000-2000", true, 1000, 2000}, {"1000", false, 1000, 0},         {" 1000 2000", true, 1000, 1000},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = 0;
        int32_t y = 0;
        EXPECT_EQ(ParseTeleportPosition(c.text, &x, &y), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(x, c.x) << c.text;
            EXPECT_EQ(y, c.y) << c.text;
        }
    }
}

TEST(MapItemTextTest, SuffixFollowsTheLastDigit)
{
    const std::pair<int32_t, const char*> cases[] = {{1, "1st map"},   {2, "2nd map"},   {3, "3rd map"}, {4, "4th map"},
                                                     {11, "11st map"}, {12, "12nd map"}, {13, "13rd map"}, {20, "20th map"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(MapItemText(n), text);
}

TEST(RegionExportTest, SixBlocksAndTheSoundFiles)
{
    TempDir dir;
    std::filesystem::create_directories("sound");
    CRegionSet monster(kRegionMonster);
    CRegionSet music(kRegionMusic);
    const double square[] = {0, 0, 10, 0, 10, 10};
    monster.AddRegion(square, 3, 0, 0, 0);
    monster.SetName(0, "Wolves");
    music.AddRegion(square, 3, 0, 0, 0);
    music.SetName(0, "Harbour");
    // The global sets are put aside and replaced by null, so that sets left by other tests cannot
    // add lines. The types left at null still have to produce their heading.
    CRegionSet* old[kRegionTypeCount];
    for (int32_t n = 0; n < kRegionTypeCount; ++n)
        old[n] = std::exchange(g_RegionSets[n], nullptr);
    g_RegionSets[kRegionMonster] = &monster;
    g_RegionSets[kRegionMusic] = &music;
    ExportRegions();
    // Restored before the checks, since the globals would otherwise point at the two local sets
    // after they go out of scope.
    for (int32_t n = 0; n < kRegionTypeCount; ++n)
        g_RegionSets[n] = old[n];
    const std::string stars(79, '*');
    std::string expected = "Monster regions\n" + stars + "\nobject {REGION_Wolves,7,(7,0,0,0)}\n";
    expected += "Treasure regions\n" + stars + "\n";
    expected += "Music regions\n" + stars + "\nobject {REGION_Harbour,7,(7,0,0,0)}\n";
    expected += "Reverb regions\n" + stars + "\n";
    expected += "Dungeon regions\n" + stars + "\n";
    expected += "Trap regions\n" + stars + "\n";
    EXPECT_EQ(CommandFileText(kRegionExportFile), expected);
    EXPECT_EQ(CommandFileText(kMusicRegionExportFile), "object {REGION_Harbour,7,(7,0,0,0)}\n");
    EXPECT_EQ(CommandFileText(kReverbRegionExportFile), "");
    // An empty text would also come from a missing file, so the existence is checked apart.
    EXPECT_TRUE(GameFileExists(kReverbRegionExportFile));
}

} // namespace
