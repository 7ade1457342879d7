// The zoom map: the zoom-level reader and the location list with their
// errors, the id set and its filter, the tiled picture renderer against a
// golden picture, the shroud's run-length mask, and the map's item sources.
#include "menus/UserNotes.h"
#include "menus/ZoomMap.h"
#include "menus/ZoomMapSources.h"

#include "core/ByteOrder.h"
#include "graphics/GoldenPng.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds one visual statement. The normal state uses an image and the highlight an animation, so a
// test can tell the two records apart by isImage as well as by number.
std::string Visual(const char* kind, int list = 1, int index = 0)
{
    return std::string(kind) + " normal image list " + std::to_string(list) + " index " + std::to_string(index) +
           " highlight animation list 2 index " + std::to_string(index) + "\n";
}

// A complete level needs eight visuals, four of them for npc. Each gets its own index from 0 to 7,
// so a visual stored under the wrong kind shows in its number. The text begins with the eleven
// characters of "begin zoom ", which one test cuts off to put its own start in front.
std::string FullLevel(const char* extra = "")
{
    return "begin zoom filename \"zoom0.pic\" sensitivity -3\n" + Visual("location", 1, 0) + Visual("buried", 1, 1) +
           Visual("npc", 1, 2) + Visual("npc", 1, 3) + Visual("npc", 1, 4) + Visual("npc", 1, 5) +
           Visual("note", 1, 6) + Visual("waypoint", 1, 7) + extra + "end zoom\n";
}

class ZoomMapTest : public testing::Test {
protected:
    // The file name is fixed because one of the expected messages quotes it. The parse runs on the
    // fixture's own object, so later checks can look at what it holds.
    FatalResult ParseZoom(const std::string& text)
    {
        WriteTextFile("zoom.txt", text);
        return CatchFatal([&] { m_info.Parse("zoom.txt"); });
    }
    FatalResult ParseLocations(const std::string& text)
    {
        WriteTextFile("locations.txt", text);
        return CatchFatal([&] { m_locations.Parse("locations.txt"); });
    }

    // Declared first, so the directory is set up before the two parsers and removed after them.
    TempDir m_dir;
    CZoomInfo m_info;
    ZoomMapLocationList m_locations;
};

} // namespace

TEST_F(ZoomMapTest, LevelsHoldTheirFileSensitivityAndEightVisuals)
{
    // The text in braces is a comment to the reader, and the stray word between the two levels is
    // skipped as well. A level is recognised only by its "begin".
    const FatalResult result = ParseZoom("{ two levels } " + FullLevel() + "something begin zoom " +
                                         FullLevel().substr(11));
    ASSERT_FALSE(result.raised) << result.text;
    ASSERT_EQ(m_info.LevelCount(), 2);
    EXPECT_STREQ(m_info.FileName(), "zoom0.pic");
    EXPECT_EQ(m_info.Level(0).sensitivity, -3);
    // The first three npc visuals are sub-kinds 0 to 2, a fourth the default.
    EXPECT_EQ(m_info.Level(0).normal[kZoomItemCharacter0].number, 2);
    EXPECT_EQ(m_info.Level(0).normal[kZoomItemCharacter2].number, 4);
    EXPECT_EQ(m_info.Level(0).normal[kZoomItemCharacter].number, 5);
    EXPECT_EQ(m_info.Level(0).highlight[kZoomItemWaypoint].isImage, 0);
    EXPECT_EQ(m_info.VisualRecord(kZoomItemCharacter, 1, false), &m_info.Level(0).normal[kZoomItemCharacter1]);
    // A sub-kind without a visual of its own falls back to the default npc visual, the fourth in
    // the file.
    EXPECT_EQ(m_info.VisualRecord(kZoomItemCharacter, 7, false), &m_info.Level(0).normal[kZoomItemCharacter]);
    // The number of kinds is itself no kind: it gives no record, and the visual built from it has
    // no sprite.
    EXPECT_EQ(m_info.VisualRecord(kZoomItemKinds, 0, false), nullptr);
    EXPECT_EQ(m_info.GetVisual(kZoomItemKinds, 0, false).sprite, nullptr);
    m_info.SetCurrentLevel(1);
    EXPECT_EQ(m_info.CurrentLevel(), 1);
}

TEST_F(ZoomMapTest, ZoomLevelErrorsEndWithTheirMessages)
{
    // Every kind is named here, but the third and fourth npc visuals are absent, so the level is
    // still incomplete.
    std::string twoNpcs = "begin zoom " + Visual("location") + Visual("buried") + Visual("npc") + Visual("npc") +
                          Visual("note") + Visual("waypoint") + "end zoom";
    // Most texts stop or go wrong at a single word, and the message names what should have stood
    // there. The last one has no fault in its grammar: a file that exists but holds no level is an
    // error too.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {twoNpcs, "Missing visual definition in zoom level (5)"},
        {"begin zoom end zoom", "Missing visual definition in zoom level (7)"},
        {"begin level", "CCredits:Expected 'zoom' (1)"},
        {"begin zoom location image list 1 index 1", "CCredits:Expected 'normal' (1)"},
        {"begin zoom location normal picture", "CCredits:Expected 'image' or 'animation' (1)"},
        {"begin zoom location normal image index 1", "CCredits:Expected 'list' (1)"},
        {"begin zoom location normal image list 1 list", "CCredits:Expected 'index' (1)"},
        {"begin zoom location normal image list 1 index 1 normal", "CCredits:Expected 'highlight' (1)"},
        {"begin zoom location normal image list x", "CCredits:Expected a number (1)"},
        {"begin zoom location normal image list -1 index 1", "CCredits:Expected a number > 0 (line 1)"},
        {"begin zoom filename 5", "CCredits:Expected 'a string' (1)"},
        {"begin zoom sensitivity high", "CCredits:Expected a number (1)"},
        {"begin zoom end level", "CCredits:Expected 'zoom' (1)"},
        {"begin zoom location", "CCredits:Expected 'normal' (1)"},
        {"no levels at all", "CZoomInfo::Parse : zoom.txt does not contain any zoomlevels"},
    };
    for (const auto& entry : cases) {
        const FatalResult result = ParseZoom(entry.text);
        EXPECT_TRUE(result.raised) << entry.text;
        EXPECT_EQ(result.text, entry.message) << entry.text;
    }
    // A missing file, unlike one without levels, is accepted quietly and leaves the level count at
    // 0.
    CZoomInfo missing;
    EXPECT_FALSE(CatchFatal([&] { missing.Parse("absent.txt"); }).raised);
    EXPECT_EQ(missing.LevelCount(), 0);
}

TEST_F(ZoomMapTest, LocationsReadWithLinksToLaterLocations)
{
    // The village links to a forest that is defined after it, so names can't be resolved while the
    // village is being read. Inside a record the word "location" introduces the map point; after
    // "begin" and "end" it names the record.
    const FatalResult result = ParseLocations(
        "begin location id \"village\" description \"The village\" image list 4 index 2 location (100, 200)\n"
        "  scale 1.5 level 2 link \"forest\" area (10, 20) - (30, 40) end location\n"
        "begin location id \"forest\" description \"Dark trees\" image list 4 index 3 location (5, 6) scale 0.5\n"
        "end location\n");
    ASSERT_FALSE(result.raised) << result.text;
    ASSERT_EQ(m_locations.Count(), 2);
    const TZoomLocation& village = *m_locations.Location(0);
    EXPECT_EQ(village.name, "village");
    EXPECT_EQ(village.description, "The village");
    EXPECT_EQ(village.imageIndex, 2);
    EXPECT_EQ(village.y, 200);
    EXPECT_FLOAT_EQ(village.scale, 1.5f);
    EXPECT_EQ(village.level, 2);
    ASSERT_EQ(village.links.size(), 1u);
    // A link's target is the index in the list, here 1 for the forest, and not its name.
    EXPECT_EQ(village.links[0].target, 1);
    EXPECT_EQ(village.links[0].x2, 30);
    // The forest has no level statement and gets 0.
    EXPECT_EQ(m_locations.Location(1)->level, 0);
    EXPECT_EQ(m_locations.Location(2), nullptr);
}

TEST_F(ZoomMapTest, LocationErrorsEndWithTheirMessages)
{
    const std::string head = "begin location id \"a\" ";
    const std::string whole = "description \"d\" image list 1 index 1 location (1, 2) scale 1 ";
    // The expected messages also fix the order of the checks. Two records of the same name report
    // the double name although both lack a description, and an unknown link target is reported
    // before any missing statement. Of the missing statements, the description comes first, then
    // the image, the point and the scale. A link area's second corner is measured against its
    // first, hence the 5 in those messages.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"location", "ZoomMapLocationList:Excepted begin (1)"},
        {"begin place", "BMGui:Expected 'location' (1)"},
        {"begin location id \"a\" id \"b\" end location", "ZoomMapLocationList:Location can have only one id/name (1)"},
        {head + "end location " + head + "end location", "ZoomMapLocationList:Location id/name appears twice [a](1)"},
        {"begin location id 4 end location", "ZoomMapLocationList:String expected (1)"},
        {head + "end place", "ZoomMapLocationList:missing keyword 'location' (1)"},
        {"begin location description \"d\" end location", "ZoomMapLocationList:Nameless location found (1)"},
        {head + "description \"d\"", "ZoomMapLocationList:Unexpected eof (1)"},
        {head + "description 5 end location", "Cluebook:String expected (1)"},
        {head + "image index 1 end location", "BMGui:Expected 'list' (1)"},
        {head + "image list -1 index 1 end location", "BMGui:Expected a number > 0 (line 1)"},
        {head + "location 1, 2) end location", "BMGui:Expected '(' (1)"},
        {head + "location (1, -2) end location", "BMGui:Expected a number > 0 (line 1)"},
        {head + "scale 0 end location", "ZoomMapLocationList:Scale must be > 0 (not 0.000000) (1)"},
        {head + "scale -2 end location", "ZoomMapLocationList:Scale must be > 0 (not -2.000000) (1)"},
        {head + "scale big end location", "CCredits:Expected a number (1)"},
        {head + "link \"nowhere\" area (1, 1) - (2, 2) end location",
         "ZoomMapLocationList:Link refers to unknown location called nowhere (1)"},
        {head + "link \"a\" area (5, 1) - (2, 2) end location", "BMGui:Expected a number > 5 (line 1)"},
        {head + "link \"a\" area (1, 5) - (2, 4) end location", "BMGui:Expected a number > 5 (line 1)"},
        {head + "link \"a\" zone (1, 5) - (2, 6) end location", "BMGui:Expected 'area' (1)"},
        {head + "colour 3 end location", "ZoomMapLocationList:Unknown keyword 'colour' (1)"},
        {head + "end location", "ZoomMapLocationList:Location does not have a description [a](1)"},
        {head + "description \"d\" end location", "ZoomMapLocationList:Location does not have an image [a](1)"},
        {head + "description \"d\" image list 1 index 1 end location",
         "ZoomMapLocationList:Location does not have a 'location' statement [a](1)"},
        {head + "description \"d\" image list 1 index 1 location (1, 2) end location",
         "ZoomMapLocationList:Location does not have a 'scale' statement [a](1)"},
    };
    for (const auto& entry : cases) {
        // Nearly all the texts use the id "a" with the same list object. This works only if a
        // parse starts afresh after a failed one; a leftover "a" would raise the message about a
        // name that appears twice.
        const FatalResult result = ParseLocations(entry.text);
        EXPECT_TRUE(result.raised) << entry.text;
        EXPECT_EQ(result.text, entry.message) << entry.text;
    }
    EXPECT_FALSE(ParseLocations(head + whole + "end location").raised);
}

TEST(ZoomMapIdSetTest, InsertKeepsIdsSortedAndGrowsByFour)
{
    CZoomMapIdSet set;
    // The second 3 is ignored, so four insertions give three ids. They fit the first block of four
    // slots and leave one free.
    for (int32_t id : {9, 3, 5, 3})
        set.Insert(id);
    ASSERT_EQ(set.Count(), 3);
    ASSERT_EQ(set.Capacity(), 4);
    EXPECT_EQ(set.Slot(0), 3);
    EXPECT_EQ(set.Slot(1), 5);
    EXPECT_EQ(set.Slot(2), 9);
    EXPECT_EQ(set.Slot(3), -1);
    EXPECT_TRUE(set.Contains(5));
    EXPECT_FALSE(set.Contains(4));
    // The free slot holds -1, so a search that ran over the whole capacity would find it. Only the
    // slots below the count may be looked at.
    EXPECT_FALSE(set.Contains(-1)) << "free slots are no ids";
    // The 1 fills the fourth slot; the 20 is the fifth id and makes the set grow to eight.
    set.Insert(1);
    set.Insert(20);
    EXPECT_EQ(set.Capacity(), 8);
}

TEST(ZoomMapIdSetTest, SaveAndLoadRoundTripAndDamagedSetsAreRefused)
{
    TempDir dir;
    CZoomMapIdSet set;
    set.Insert(7);
    set.Insert(2);
    FILE* file = std::fopen("ids.bin", "wb");
    ASSERT_TRUE(set.Save(file));
    std::fclose(file);
    const Bytes bytes = ReadBinaryFile("ids.bin");
    // Count and capacity take 8 bytes and the two ids 8 more. The free slots are not stored,
    // although the capacity of 4 is, and the ids follow in sorted order.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(Int32At(bytes, 0), 2);
    EXPECT_EQ(Int32At(bytes, 4), 4);
    EXPECT_EQ(Int32At(bytes, 8), 2);

    CZoomMapIdSet loaded;
    file = std::fopen("ids.bin", "rb");
    ASSERT_TRUE(loaded.Load(file));
    std::fclose(file);
    EXPECT_TRUE(loaded.Contains(7));
    EXPECT_EQ(loaded.Capacity(), 4);

    // The file keeps its two ids while its head claims something else: more ids than follow, a
    // negative count, a capacity below the count, an enormous capacity, and a count and capacity
    // that agree with each other but not with the file's length.
    const struct {
        int32_t count, capacity;
    } damaged[] = {{3, 4}, {-1, 4}, {2, 1}, {2, 2000000}, {1000, 1000}};
    for (const auto& entry : damaged) {
        Bytes changed = bytes;
        PutInt32(changed, 0, entry.count);
        PutInt32(changed, 4, entry.capacity);
        WriteBinaryFile("bad.bin", changed);
        file = std::fopen("bad.bin", "rb");
        EXPECT_FALSE(loaded.Load(file)) << entry.count << " " << entry.capacity;
        std::fclose(file);
        // A refused load must leave the set as it was, still with the two ids from the good file.
        EXPECT_EQ(loaded.Count(), 2);
    }
}

TEST_F(ZoomMapTest, TheFilterEnablesTheIdsOfTheSetInFileOrder)
{
    // The id 8 stands twice and both entries are kept, which makes four pairs.
    WriteTextFile("ids.txt", "id 4 id 8 { unseen } id 2 id 8\n");
    CZoomMapIdFilter filter;
    filter.Read("ids.txt");
    ASSERT_EQ(filter.PairCount(), 4);
    CZoomMapIdSet set;
    set.Insert(8);
    set.Insert(2);
    // The set holds only 2 and 8, but 8 matches two pairs, so three are enabled. NthEnabled
    // answers with the pair's place in the file, not with the id: 1, 2 and 3 for the ids 8, 2 and
    // 8. Past the last enabled pair it gives -1.
    EXPECT_EQ(filter.Apply(set), 3);
    EXPECT_EQ(filter.NthEnabled(0), 1);
    EXPECT_EQ(filter.NthEnabled(1), 2);
    EXPECT_EQ(filter.NthEnabled(2), 3);
    EXPECT_EQ(filter.NthEnabled(3), -1);
    EXPECT_EQ(filter.IdOf(2), 2);
    EXPECT_EQ(filter.IdOf(4), -1);

    WriteTextFile("bad.txt", "id -1");
    EXPECT_EQ(CatchFatal([&] { filter.Read("bad.txt"); }).text, "BMGui:Expected a number > 0 (line 1)");
    WriteTextFile("bad.txt", "key 1");
    EXPECT_EQ(CatchFatal([&] { filter.Read("bad.txt"); }).text, "BMGui:Expected 'id' (1)");
}

TEST_F(ZoomMapTest, TheLocationSourceListsTheVisitedLocations)
{
    ASSERT_FALSE(ParseLocations("begin location id \"a\" description \"A\" image list 1 index 1 location (10, 20) "
                                "scale 1 end location begin location id \"b\" description \"B\" image list 1 "
                                "index 1 location (30, 40) scale 1 end location")
                     .raised);
    CZoomMapIdFilter filter;
    // The ids are indices into the location list, entered here out of order. With 1 and 9 visited,
    // the source's entry 0 is location "b" and its entry 1 is the id 9; location "a" drops out.
    filter.Add(1);
    filter.Add(0);
    filter.Add(9);
    CZoomMapIdSet visited;
    visited.Insert(1);
    visited.Insert(9);
    // The enabled pairs are settled here, before the source is asked for its count.
    filter.Apply(visited);
    CZoomMapLocationSource source(&m_locations, &filter);
    EXPECT_EQ(source.Kind(), kZoomItemLocation);
    ASSERT_EQ(source.Count(), 2);
    EXPECT_EQ(source.GetX(0), 30);
    EXPECT_EQ(source.GetY(0), 40);
    // The label is the location's id text, not its description "B".
    EXPECT_EQ(source.GetLabel(0), "b");
    EXPECT_EQ(source.GetExtra(0), 0);
    // Id 9 has no location record.
    EXPECT_EQ(source.GetX(1), kZoomItemNowhere);
    // An enabled id without a location still counts as an entry, so callers must expect an empty
    // label and no position for it.
    EXPECT_EQ(source.GetLabel(1), "");
    EXPECT_EQ(source.GetX(5), kZoomItemNowhere);
}

TEST(ZoomMapSourcesTest, TheNoteSourceListsThePlayersNotesWithTheirDates)
{
    // The source reads the program-wide notes. They are dropped before the test so that nothing
    // left over is counted, and again at the end so that this note doesn't reach a later test.
    DestroyUserNotes();
    TUserNote note;
    note.position = PackNotePosition(100, 50);
    note.map = 2;
    note.year = 2002;
    note.month = 1;
    note.day = 9;
    note.author = std::make_unique<std::string>("Mira");
    GetUserNotes().Add(kPlayerNotes, note);
    CUserNoteSource source;
    EXPECT_EQ(source.Kind(), kZoomItemNote);
    ASSERT_EQ(source.Count(), 1);
    // For a note, the x is the packed position and the y is the map number, so these two values
    // are not a point on the picture.
    EXPECT_EQ(source.GetX(0), note.position);
    EXPECT_EQ(source.GetY(0), 2);
    // Month 1 is February because months count from 0, and the day is filled up to two digits.
    EXPECT_EQ(source.GetLabel(0), "09 February 2002 by Mira");
    EXPECT_EQ(source.GetX(1), kZoomItemNowhere);
    EXPECT_EQ(source.GetY(-1), kZoomItemNowhere);
    DestroyUserNotes();
    CPartySource party;
    EXPECT_EQ(party.Count(), 0);
    EXPECT_EQ(party.GetX(0), -1);
}

TEST(ZoomMapSourcesTest, TheTableKeepsCopiesAndIgnoresIndicesOutside)
{
    CZoomMapTable table(2);
    table.SetName("places");
    std::string text = "first";
    // The string is changed right after the call; the table must still hold "first", so it can't
    // keep the caller's pointer.
    table.SetFirstText(1, text.c_str());
    text = "changed";
    table.SetSecondText(1, "second");
    table.SetValues123(1, 1, 2, 3);
    table.SetValue4(1, 4);
    table.SetValues56(1, 5, 6);
    // The table has records 0 and 1. Writes to 2 and -1 must be dropped without touching record 0,
    // which is checked to be still blank.
    table.SetFirstText(2, "outside");
    table.SetValue4(-1, 9);
    ASSERT_EQ(*table.Record(1).first, "first");
    EXPECT_EQ(*table.Record(1).second, "second");
    // The numbers in the setters' names count from 1 and the array from 0, so value 6 is found at
    // index 5.
    EXPECT_EQ(table.Record(1).values[5], 6);
    EXPECT_EQ(table.Record(0).first, nullptr);
    EXPECT_EQ(table.Record(0).values[3], 0);
    table.SetFirstText(1, nullptr);
    EXPECT_EQ(table.Record(1).first, nullptr);
    // The answer is the number of entries after the append, not the index of the new one: the
    // first entry is number 0 although the call returns 1.
    EXPECT_EQ(table.AppendEntry("e", 1, 2, 3), 1);
    EXPECT_EQ(table.AppendEntry(nullptr, 4, 5, 6), 2);
    table.SetEntryValues45(1, 7, 8);
    // Only entries 0 and 1 exist, so this write is ignored, while the one before it reaches the
    // entry appended with a null text.
    table.SetEntryValues45(2, 9, 9);
    EXPECT_EQ(table.Entry(1).values[4], 8);
    EXPECT_EQ(table.Entry(1).text, nullptr);
    EXPECT_EQ(*table.Name(), "places");
}

namespace {

// A picture with a colour per 64-pixel tile and a diagonal line.
std::vector<uint16_t> ZoomPicture(int width, int height)
{
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Tiles are numbered in rows of eight. In a picture wider than 512 pixels numbers
            // recur: column 8 of the top row has the same number as column 0 of the row below.
            const int tile = x / 64 + (y / 64) * 8;
            // Red, green and blue get 5, 6 and 5 bits. Tile 1 has red 5, green 13 and blue 30,
            // which makes 0x29BE.
            uint16_t colour = uint16_t(((tile * 5) & 31) << 11 | ((tile * 13) & 63) << 5 | ((31 - tile) & 31));
            // The green lines are 37 pixels apart, which doesn't divide the tile size of 64. They
            // cross each tile at different places, so a shifted or swapped tile also breaks the
            // lines.
            if ((x + y) % 37 == 0)
                colour = 0x07E0;
            pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
        }
    return pixels;
}

} // namespace

TEST_F(ZoomMapTest, TheRendererDrawsTheViewAroundThePointAsTheGoldenPicture)
{
    const std::vector<uint16_t> picture = ZoomPicture(300, 200);
    ASSERT_TRUE(WriteZoomMapPicture("map.pic", picture.data(), 300, 200));
    // A picture of 300 by 200 needs 5 columns and 4 rows of 64-pixel tiles. Those at the right and
    // lower edges are only partly covered but are stored in full, after 16 bytes of header.
    EXPECT_EQ(ReadBinaryFile("map.pic").size(), size_t(16 + 5 * 4 * kZoomTileBytes));
    CZoomMapRenderer renderer(160, 120, 1000);
    ASSERT_TRUE(renderer.Open("map.pic"));
    // The window must cover the view at any offset. A view of 160 pixels that starts at pixel 63
    // of a tile reaches into four columns, and 120 pixels down reach into three rows.
    EXPECT_EQ(renderer.WindowColumns(), 4);
    EXPECT_EQ(renderer.WindowRows(), 3);
    // World (500, 500) is pixel (150, 100): the view from (70, 40).
    std::vector<uint16_t> view(size_t(170) * 120, 0x0841);
    // The last argument is the number of pixels to skip after each row, so a row of the target is
    // 160 + 10 wide. The world is 1000 units along each side whatever the picture's shape: 500
    // falls on half the width and half the height.
    renderer.Draw(500, 500, view.data(), 10);
    EXPECT_EQ(view[size_t(60 * 170 + 80)], 0xFFFF) << "the point";
    EXPECT_EQ(view[size_t(61 * 170 + 81)], 0xFFFF);
    EXPECT_EQ(view[size_t(0 * 170 + 0)], picture[size_t(40 * 300 + 70)]);
    EXPECT_EQ(view[size_t(119 * 170 + 159)], picture[size_t(159 * 300 + 229)]);
    EXPECT_EQ(view[size_t(0 * 170 + 165)], 0x0841) << "the extra pitch is not written";
    std::vector<uint16_t> shown;
    // The ten extra pixels per row are left out so that the compared picture is exactly the size
    // of the view.
    for (int y = 0; y < 120; ++y)
        shown.insert(shown.end(), view.begin() + y * 170, view.begin() + y * 170 + 160);
    EXPECT_TRUE(MatchesGolden("zoom_map_view.png", shown, 160, 120));

    int32_t x = 0, y = 0;
    renderer.ClampedCentre(500, 500, &x, &y);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 500);
    renderer.ClampedCentre(0, 1000, &x, &y);
    // The centre can't come closer to the left edge than 80 pixels, half the view, and 80 * 1000 /
    // 300 rounds to 267.
    EXPECT_EQ(x, 267) << "the view stops at the picture's left edge";
    // Downwards the limit is 200 - 60 = 140 pixels, and 140 * 1000 / 200 is 700.
    EXPECT_EQ(y, 700);
}

TEST_F(ZoomMapTest, ScrollingShiftsTheWindowAndLoadsOnlyTheNewTiles)
{
    const std::vector<uint16_t> picture = ZoomPicture(640, 256);
    ASSERT_TRUE(WriteZoomMapPicture("wide.pic", picture.data(), 640, 256));
    CZoomMapRenderer renderer(128, 128, 640);
    ASSERT_TRUE(renderer.Open("wide.pic"));
    std::vector<uint16_t> view(size_t(128) * 128);
    renderer.Draw(64, 64, view.data(), 0);
    // The view of 128 pixels needs a window of three by three tiles. The point's y comes to about
    // 26 pixels and is held at 64, so the view starts at the top left corner.
    EXPECT_EQ(renderer.TilesLoaded(), 9);
    // One tile to the right: one new column of three.
    renderer.Draw(128, 64, view.data(), 0);
    // Columns 1 and 2 are kept and moved; only column 3 is read, for three rows.
    EXPECT_EQ(renderer.TilesLoaded(), 12);
    EXPECT_EQ(view[0], picture[64]);
    EXPECT_EQ(view[size_t(127 * 128 + 127)], picture[size_t(127 * 640 + 191)]);
    // Far away: the whole window again, less the row below the picture.
    renderer.Draw(500, 480, view.data(), 0);
    // The view now starts at pixel (436, 128), so the window covers columns 6 to 8 and rows 2 to
    // 4. The picture has rows 0 to 3 only, which leaves three columns of two rows, six tiles, to
    // load.
    EXPECT_EQ(renderer.TilesLoaded(), 18);
    EXPECT_EQ(view[0], picture[size_t(128 * 640 + 436)]);
    // The open name again does nothing.
    EXPECT_TRUE(renderer.Open("wide.pic"));
    // An unchanged count shows that opening the same name again keeps the loaded tiles.
    EXPECT_EQ(renderer.TilesLoaded(), 18);
}

TEST_F(ZoomMapTest, ASmallPictureIsCentredAndBadFilesStayClosed)
{
    const std::vector<uint16_t> picture = ZoomPicture(100, 80);
    ASSERT_TRUE(WriteZoomMapPicture("small.pic", picture.data(), 100, 80));
    CZoomMapRenderer renderer(160, 120, 100);
    ASSERT_TRUE(renderer.Open("small.pic"));
    std::vector<uint16_t> view(size_t(160) * 120, 0x0841);
    renderer.Draw(-1000, -1000, view.data(), 0);
    // The picture is smaller than the view, so it sits in the middle with margins of (160 - 100) /
    // 2 = 30 and (120 - 80) / 2 = 20 pixels. The margin is left as the caller filled it; column 29
    // is its last.
    EXPECT_EQ(view[size_t(20 * 160 + 29)], 0x0841);
    EXPECT_EQ(view[size_t(20 * 160 + 30)], picture[0]);
    EXPECT_EQ(view[size_t(99 * 160 + 129)], picture[size_t(79 * 100 + 99)]);
    // Points far outside the world keep the view at the picture's edges.
    renderer.Draw(INT32_MAX, INT32_MIN, view.data(), 0);
    // The extreme values check that the scaling doesn't overflow. A picture that fits inside the
    // view doesn't move at all.
    EXPECT_EQ(view[size_t(20 * 160 + 30)], picture[0]);

    Bytes bytes = ReadBinaryFile("small.pic");
    // Each case changes one word of the header and leaves the pixels alone, so the header itself
    // has to be checked: a different third word, a zero, a negative number, and sizes the file is
    // too short for.
    const struct {
        size_t at;
        int32_t value;
    } damaged[] = {{8, 32}, {0, 0}, {4, -5}, {0, 1000}, {4, 100000}};
    for (const auto& entry : damaged) {
        Bytes changed = bytes;
        PutInt32(changed, entry.at, entry.value);
        WriteBinaryFile("bad.pic", changed);
        EXPECT_FALSE(renderer.Open("bad.pic")) << entry.at << " " << entry.value;
        // The small picture was open when the first damaged file was tried. A refused file
        // therefore closes the old picture too and doesn't leave it on show.
        EXPECT_FALSE(renderer.IsOpen());
    }
    EXPECT_FALSE(renderer.Open("absent.pic"));
}

TEST(ZoomMapMaskTest, RunsOfExploredCellsBecomeScaledSpans)
{
    // Two rows of five cells.
    const uint8_t grid[2 * 513] = {1, 1, 0, 1, 0};
    // Five by two cells are read from rows that are 513 cells apart, and each cell becomes 2
    // pixels wide and 3 high, giving a mask of 10 by 6.
    const std::vector<uint8_t> mask = BuildRunLengthMask(grid, 0, 0, 5, 2, 513, 2, 3);
    ASSERT_GE(mask.size(), 12u);
    // The total size stands twice at the front, followed by the width and height in 16 bits each.
    // The rows start at byte 12.
    EXPECT_EQ(GetLE32(mask.data()), int32_t(mask.size()));
    EXPECT_EQ(GetLE32(mask.data() + 4), int32_t(mask.size()));
    EXPECT_EQ(GetLE16(mask.data() + 8), 10);
    EXPECT_EQ(GetLE16(mask.data() + 10), 6);
    // Row 0, written three times: spans (0, 4) and (6, 2).
    EXPECT_EQ(GetLE16(mask.data() + 12), 2);
    // The neighbouring cells 0 and 1 merge into one span of four pixels from 0. Cell 3 starts at 3
    // * 2 = 6 and is two pixels long.
    EXPECT_EQ(GetLE16(mask.data() + 18), 0);
    EXPECT_EQ(GetLE16(mask.data() + 20), 4);
    EXPECT_EQ(GetLE16(mask.data() + 22), 6);
    EXPECT_EQ(GetLE16(mask.data() + 24), 2);
    // This is the last word of the row's 16 bytes: 8 that every row has and 4 for each span.
    EXPECT_EQ(GetLE16(mask.data() + 26), 2);
    // Three rows of 16 bytes, then three empty rows of 8.
    EXPECT_EQ(mask.size(), size_t(12 + 3 * 16 + 3 * 8));

    std::vector<uint16_t> picture(10 * 6, 0x1234);
    std::vector<uint16_t> screen(12 * 8, 0);
    // The mask is drawn at (1, 1) on a screen of 12 by 8. Screen pixel (5, 1) is therefore mask
    // pixel (4, 0), in the unexplored cell 2, and screen row 4 is mask row 3, the first one made
    // from the second row of cells.
    BlitSpriteWithMask16(screen.data(), 12, 12, 8, 1, 1, mask, picture.data(), 10);
    EXPECT_EQ(screen[size_t(1 * 12 + 1)], 0x1234);
    EXPECT_EQ(screen[size_t(1 * 12 + 5)], 0) << "the unexplored cell";
    EXPECT_EQ(screen[size_t(3 * 12 + 7)], 0x1234);
    EXPECT_EQ(screen[size_t(4 * 12 + 1)], 0) << "the unexplored row";
    // A damaged mask is not read past its end.
    std::vector<uint8_t> cut(mask.begin(), mask.begin() + 20);
    // Twenty bytes end inside the first row's spans, while the size at the front still promises
    // 84. The drawing has to go by the vector's real length. There is nothing to compare; the call
    // just has to return.
    BlitSpriteWithMask16(screen.data(), 12, 12, 8, 0, 0, cut, picture.data(), 10);
}

TEST(ZoomMapMaskTest, TheShroudMaskIsRebuiltForANewScaleAndDroppedAfterItsCountdown)
{
    std::vector<uint8_t> grid(size_t(513) * 4, 1);
    CShroudMask shroud(grid.data(), 4);
    shroud.SetRectangle(0, 0, 4, 4);
    std::vector<uint16_t> picture(8 * 8, 0x5555);
    std::vector<uint16_t> screen(8 * 8, 0);
    // Four cells at a scale of two fill all 8 by 8 pixels, so the very last screen pixel must be
    // drawn as well.
    shroud.Draw(screen.data(), 8, 8, 8, 0, 0, picture.data(), 8, 2, 2);
    EXPECT_TRUE(shroud.HasMask());
    EXPECT_EQ(screen[63], 0x5555);
    // Drawing starts a countdown of 200 ticks. After 199 the mask is still held, and the next one
    // drops it.
    for (int tick = 0; tick < 199; ++tick)
        shroud.Tick();
    EXPECT_TRUE(shroud.HasMask());
    shroud.Tick();
    EXPECT_FALSE(shroud.HasMask());
    CZoomMapSmoother smoother;
    smoother.target = 10.0f;
    smoother.Step();
    // A step moves the position by the old velocity, still 0 here, and only then sets the new
    // velocity. The 6 therefore reaches the position one step later.
    EXPECT_FLOAT_EQ(smoother.position, 0.0f);
    EXPECT_FLOAT_EQ(smoother.velocity, 6.0f);
    smoother.Step();
    EXPECT_FLOAT_EQ(smoother.position, 6.0f);
}
