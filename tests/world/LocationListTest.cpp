/*
 * Builds location files byte by byte in one of three layouts, opens them with CLocationList, and
 * checks the records, the file left on disk and the message boxes. The two older layouts carry no
 * map number, so their records get map -1, and the file is rewritten in the current layout during
 * loading. Whether a file with map numbers is accepted depends on the mode of the global
 * g_MapManager, which the fixture resets before and after each test. Later tests edit a loaded
 * list and check saving, the symbol text file and screen positions.
 */
#include "support/TestSupport.h"

#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/TileRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <string>

namespace {

// Byte by byte: GCC 12 sees false overflows in ranged inserts at -O3.
void PutBytes(Bytes& bytes, const void* data, size_t size)
{
    // The pointer is to plain bytes, so text and numbers alike are copied as they lie in memory.
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(p[i]);
}

// The current form, as the Part's table lays it out.
struct Record {
    // A map of -1 means that the location is bound to no map.
    int32_t x, y, map;
    const char* name; // null: no name
};
Bytes CurrentForm(const char* tag, std::initializer_list<Record> records)
{
    Bytes bytes;
    // 22 characters and the closing zero byte make 23.
    PutBytes(bytes, "Keltaron LocationsV1.0", 23);
    // Stored lengths include the zero byte: "TrapsV1.0" has 9 characters and is written with
    // length 10.
    AppendInt32(bytes, int32_t(std::strlen(tag) + 1));
    PutBytes(bytes, tag, std::strlen(tag) + 1);
    AppendInt32(bytes, int32_t(records.size()));
    for (const Record& record : records) {
        AppendInt32(bytes, record.x);
        AppendInt32(bytes, record.y);
        AppendInt32(bytes, record.map);
        // A length of 0 means no name, and then no name bytes follow. "Gate" is stored as 5 and
        // five bytes.
        AppendInt32(bytes, record.name ? int32_t(std::strlen(record.name) + 1) : 0);
        if (record.name)
            PutBytes(bytes, record.name, std::strlen(record.name) + 1);
    }
    return bytes;
}

bool LocationWarned(const std::string& text)
{
    // Looks through the boxes shown so far, so tests that expect a warning to be absent must clear
    // the list first.
    for (const ShownBox& box : Boxes().shown)
        if (box.text.find(text) != std::string::npos)
            return true;
    return false;
}

class LocationListTest : public testing::Test {
protected:
    // A fresh manager is in single-map mode. The reset after the test keeps a SetMultiMap call
    // from reaching later tests through the global.
    void SetUp() override { g_MapManager = CMapManager(); }
    void TearDown() override { g_MapManager = CMapManager(); }

    TempDir m_dir;
};

} // namespace

TEST_F(LocationListTest, FirstFormIsRewrittenAtOnce)
{
    // The oldest layout has no tag at all: a count, then records of 24 bytes with x, y and a name
    // field of 16.
    Bytes first;
    AppendInt32(first, 3);
    auto field = [&first](int32_t x, int32_t y, const char* text) {
        AppendInt32(first, x);
        AppendInt32(first, y);
        char name[16] = {};
        // The copy is capped at the field size. A text of 16 characters fills the field and leaves
        // no room for a zero byte, which the second record relies on.
        std::memcpy(name, text, std::min<size_t>(std::strlen(text), 16));
        PutBytes(first, name, 16);
    };
    field(10, 20, "Gate");
    field(30, 40, "ExactlySixteen16"); // byte 15 not zero: no name
    field(5, 7, "Well");
    WriteBinaryFile("location.001", first);

    CLocationList list(kLocationTraps, "location.001");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0).name, "Gate");
    EXPECT_FALSE(list.At(1).named);
    EXPECT_EQ(list.At(2).x, 5);
    // The old layout does not say which type it holds, so the tag in the new file comes from the
    // type passed to the constructor.
    EXPECT_EQ(ReadBinaryFile("location.001"),
              CurrentForm("TrapsV1.0", {{10, 20, -1, "Gate"}, {30, 40, -1, nullptr}, {5, 7, -1, "Well"}}));
    // The conversion is silent.
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST_F(LocationListTest, SecondFormIsRewrittenAtOnce)
{
    Bytes second;
    // 15 characters and the zero byte; this tag is what sets the second layout apart from the
    // first, which starts with its count.
    PutBytes(second, "kel location v1", 16);
    AppendInt32(second, 2);
    for (auto [x, y, name] : {std::tuple{1, 2, "Inn"}, std::tuple{3, 4, ""}}) {
        AppendInt32(second, x);
        AppendInt32(second, y);
        // An empty name is stored as length 0 without any bytes, and comes back below as a record
        // without a name.
        AppendInt32(second, *name ? int32_t(std::strlen(name) + 1) : 0);
        if (*name)
            PutBytes(second, name, std::strlen(name) + 1);
    }
    WriteBinaryFile("location.000", second);
    CLocationList list(kLocationStory, "location.000");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(ReadBinaryFile("location.000"), CurrentForm("StoryV1.0", {{1, 2, -1, "Inn"}, {3, 4, -1, nullptr}}));
}

TEST_F(LocationListTest, DamagedOrWrongFiles)
{
    // Missing.
    CLocationList missing(kLocationStory, "nowhere.000");
    // A missing file is not fatal: the list is empty and can be asked for its count.
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_TRUE(LocationWarned("Error reading nowhere.000"));

    // A count beyond the file: refused, and the file is left as it was.
    Bytes damaged;
    // Without a tag the bytes are read as the oldest layout, where a million records cannot fit
    // into the 4 bytes that follow.
    AppendInt32(damaged, 1000000);
    AppendInt32(damaged, 1);
    WriteBinaryFile("location.002", damaged);
    Boxes().shown.clear();
    CLocationList refused(kLocationGeneration, "location.002");
    EXPECT_EQ(refused.Count(), 0);
    EXPECT_TRUE(LocationWarned("Error reading location.002"));
    // A refused file must not be rewritten like a valid old one, or its bytes would be replaced by
    // an empty list.
    EXPECT_EQ(ReadBinaryFile("location.002"), damaged);

    // A name longer than the file.
    Bytes shortName = CurrentForm("StoryV1.0", {{1, 2, -1, "Inn"}});
    // The file ends with the length word of the name and the 4 bytes of "Inn" with its zero, so
    // the length word sits 8 bytes before the end.
    PutInt32(shortName, shortName.size() - 8, 4000);
    WriteBinaryFile("location.000", shortName);
    CLocationList cut(kLocationStory, "location.000");
    EXPECT_EQ(cut.Count(), 0);

    // The wrong type and map-bound data in single-map mode are fatal.
    WriteBinaryFile("location.000", CurrentForm("StoryV1.0", {{1, 2, -1, "Inn"}}));
    // The message names the type found in the file in both places; the type asked for, traps here,
    // does not appear.
    EXPECT_EQ(CatchFatal([] { CLocationList list(kLocationTraps, "location.000"); }).text,
              "LocationType desired was not story but file was story");
    // No records are needed: the tag alone settles the type.
    WriteBinaryFile("location.000", CurrentForm("GenerationV1.0", {}));
    EXPECT_EQ(CatchFatal([] { CLocationList list(kLocationStory, "location.000"); }).text,
              "LocationType desired was not generation points but file was generation points");
    // Only the map number 3 differs from the accepted story record above, so it alone causes the
    // fatal error.
    WriteBinaryFile("location.000", CurrentForm("StoryV1.0", {{1, 2, 3, "Inn"}}));
    EXPECT_EQ(CatchFatal([] { CLocationList list(kLocationStory, "location.000"); }).text,
              "Location data is global - Map mode is local. Cannot continue");
    // In multi-map mode the map is kept.
    g_MapManager.SetMultiMap(1);
    CLocationList global(kLocationStory, "location.000");
    // The same file that was fatal in single-map mode now loads.
    EXPECT_EQ(global.At(0).map, 3);
}

// A location outside the world, in any of the three forms, is moved to the
// world's edge with a warning naming the file and the location, so that
// its screen position stays a number.
TEST_F(LocationListTest, ALocationOutsideTheWorldIsMovedToItsEdge)
{
    // Close to the upper end of int32_t, so scaling it to screen units would overflow if the
    // location were not moved first.
    constexpr int32_t kBig = 2147483000;
    // Each builder makes two locations. The first is always inside the world and shows that a
    // neighbour of a bad record stays untouched.
    const auto firstForm = [](int32_t x, int32_t y) {
        Bytes first;
        AppendInt32(first, 2);
        for (auto [fx, fy, text] : {std::tuple{10, 20, "Gate"}, std::tuple{x, y, "Cellar"}}) {
            AppendInt32(first, fx);
            AppendInt32(first, fy);
            char name[16] = {};
            std::memcpy(name, text, std::strlen(text));
            PutBytes(first, name, 16);
        }
        return first;
    };
    // Same two locations in the tagged layout, where the name is preceded by its length instead of
    // filling a fixed field.
    const auto secondForm = [](int32_t x, int32_t y) {
        Bytes second;
        PutBytes(second, "kel location v1", 16);
        AppendInt32(second, 2);
        for (auto [fx, fy, name] : {std::tuple{10, 20, "Gate"}, std::tuple{x, y, "Cellar"}}) {
            AppendInt32(second, fx);
            AppendInt32(second, fy);
            AppendInt32(second, int32_t(std::strlen(name) + 1));
            PutBytes(second, name, std::strlen(name) + 1);
        }
        return second;
    };
    const auto currentForm = [](int32_t x, int32_t y) {
        return CurrentForm("StoryV1.0", {{10, 20, -1, "Gate"}, {x, y, -1, "Cellar"}});
    };
    // x and y are the coordinates expected after loading, not those in the file. Each axis is
    // limited on its own: (-kBig, 40) becomes (0, 40). The last valid value is the size minus one,
    // so kWorldWidth is moved by one and reported, while kWorldWidth - 1 passes without a warning.
    struct Case {
        Bytes bytes;
        int32_t x, y;
        bool warned;
    } cases[] = {
        {currentForm(kBig, kBig), kWorldWidth - 1, kWorldHeight - 1, true},
        {currentForm(-kBig, 40), 0, 40, true},
        {currentForm(50, INT32_MIN), 50, 0, true},
        {currentForm(kWorldWidth - 1, kWorldHeight - 1), kWorldWidth - 1, kWorldHeight - 1, false},
        {currentForm(kWorldWidth, kWorldHeight - 1), kWorldWidth - 1, kWorldHeight - 1, true},
        {currentForm(3, kWorldHeight), 3, kWorldHeight - 1, true},
        {secondForm(kBig, 3), kWorldWidth - 1, 3, true},
        {firstForm(7, -1), 7, 0, true},
        {firstForm(7, 8), 7, 8, false},
    };
    for (const Case& c : cases) {
        WriteBinaryFile("location.000", c.bytes);
        // Without this, the warning of an earlier case would still be found in the cases that
        // expect none.
        Boxes().shown.clear();
        CLocationList list(kLocationStory, "location.000");
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(std::make_pair(list.At(0).x, list.At(0).y), std::make_pair(10, 20));
        EXPECT_EQ(std::make_pair(list.At(1).x, list.At(1).y), std::make_pair(c.x, c.y)) << c.bytes.size();
        int32_t x = 0, y = 0;
        // The result is not compared; the call only has to get through with the moved coordinates.
        list.GetScreenPosition(x, y, 0, 0, 1);
        // The location is named by its index and its name. The comparison works both ways, so a
        // needless warning fails as well.
        EXPECT_EQ(LocationWarned("location.000: location 1 (Cellar) lies outside the world"), c.warned)
            << c.x << "," << c.y;
    }
}

TEST_F(LocationListTest, AddFindAndClear)
{
    WriteBinaryFile("location.000",
                    CurrentForm("StoryV1.0", {{0, 0, -1, nullptr}, {1, 1, -1, "Inn"}, {2, 2, -1, nullptr},
                                              {3, 3, -1, "inn"}}));
    CLocationList list(kLocationStory, "location.000");
    // The last free slot first, then the other, then a new record.
    EXPECT_EQ(list.Add(50, 60, "Tower"), 2);
    // In single-map mode an added location gets no map.
    EXPECT_EQ(list.At(2).map, -1);
    // The unnamed records 0 and 2 are the free slots; after this call both are used up.
    EXPECT_EQ(list.Add(70, 80, "Bridge"), 0);
    g_MapManager.SetMultiMap(1);
    // With no free slot left the list grows to index 4. The new record gets the current map, which
    // is 0 right after multi-map mode is switched on.
    EXPECT_EQ(list.Add(90, 100, "Mill"), 4);
    EXPECT_EQ(list.At(4).map, 0);

    // The search ignores case, and of the two matches at 1 and 3 the lower index wins.
    EXPECT_EQ(list.Find("INN"), 1);
    EXPECT_EQ(list.Find("tower"), 2);
    EXPECT_EQ(list.Find("Nowhere"), -1);
    // Clearing the name is what frees a slot: the search now falls through to record 3, and the
    // next Add takes slot 1 although the list is longer.
    list.ClearName(1);
    EXPECT_EQ(list.Find("inn"), 3);
    EXPECT_EQ(list.Add(1, 1, "Again"), 1);

    // The names are replaced by "_L" and the index, so "Mill" at index 4 becomes "_L4".
    list.NumberNames();
    EXPECT_EQ(list.At(4).name, "_L4");
}

TEST_F(LocationListTest, SaveWritesMapsAndSymbols)
{
    const Bytes file = CurrentForm("StoryV1.0", {{0, 0, 2, nullptr}, {5, 6, 1, "Wine cellar"}, {0, 0, 2, nullptr}});
    WriteBinaryFile("location.000", file);
    g_MapManager.SetMultiMap(1);
    CLocationList list(kLocationStory, "location.000");
    // With the file gone, the comparison below proves that Save wrote it, maps included.
    std::filesystem::remove("location.000");
    list.Save();
    EXPECT_EQ(ReadBinaryFile("location.000"), file);
    // Blanks in a name become underscores. Unnamed locations are numbered by a counter of their
    // own, so Free1 is location 2; the second number in the inner brackets is the index.
    EXPECT_EQ(ReadWholeFile("location.000.txt"), "object {LOCATION_Free0,8,(8,0,0,0)}\n"
                                                 "object {LOCATION_Wine_cellar,8,(8,1,0,0)}\n"
                                                 "object {LOCATION_Free1,8,(8,2,0,0)}\n");
    // Write drops the maps, in memory too.
    list.Write();
    // This record came in with map 1. Call Save, not Write, where the maps are to be kept.
    EXPECT_EQ(list.At(1).map, -1);
}

TEST_F(LocationListTest, SymbolsKeepTheWholeName)
{
    WriteBinaryFile("location.000", CurrentForm("StoryV1.0", {}));
    CLocationList list(kLocationStory, "location.000");
    // 304 characters, so a name cut to a fixed buffer of the usual 256 bytes would lose its end
    // and fail the comparison.
    const std::string name = std::string(300, 'a') + " end";
    EXPECT_EQ(list.Add(1, 2, name.c_str()), 0);
    list.Save();
    EXPECT_EQ(ReadWholeFile("location.000.txt"),
              "object {LOCATION_" + std::string(300, 'a') + "_end,8,(8,0,0,0)}\n");
}

TEST_F(LocationListTest, ScreenPositions)
{
    struct Case {
        int32_t x, y, viewX, viewY, screenX, screenY;
    };
    // Between x = 16 and x = 17 the screen position jumps from 0 to 32, so it moves in steps. Only
    // the third case shifts the view. The last x is negative and still gives -32: moving to the
    // world's edge belongs to loading, not to Add.
    const Case cases[] = {
        {17, 40, 0, 0, 32, 48},
        {16, 40, 0, 0, 0, 48},
        {100, 10, 20, 5, 76, 11},
        {-17, 40, 0, 0, -32, 48},
    };
    WriteBinaryFile("location.000", CurrentForm("StoryV1.0", {}));
    CLocationList list(kLocationStory, "location.000");
    for (const Case& c : cases) {
        // The list starts empty and grows by one in each round, so the index must be taken from
        // Add.
        const int32_t n = list.Add(c.x, c.y, "P");
        int32_t x = 0, y = 0;
        list.GetScreenPosition(x, y, c.viewX, c.viewY, n);
        EXPECT_EQ(x, c.screenX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.screenY) << c.x << "," << c.y;
    }
}
