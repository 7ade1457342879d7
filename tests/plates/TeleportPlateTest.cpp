// The teleporters: "teleporter.txt" read into the list, the states of a
// save ("telpstates.000"), and the teleport plate's buttons, previews and
// travel.
#include "PanelsFixture.h"

#include "gui/BMAnimationControl.h"
#include "plates/TeleportPlate.h"
#include "world/LocationList.h"
#include "world/MapManager.h"

#include <cstring>
#include <fstream>

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// result, so the size is checked before words are read from it.
Bytes TeleportFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opening the stream cuts an existing file to nothing, so each call replaces the former contents.
// Empty bytes leave an empty file, which one of the damaged cases relies on.
void WriteTeleportBytes(const char* path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// Collects the states in list order, which is the order of the teleporters in the text: well,
// gate, nowhere.
std::vector<int32_t> TeleportStates()
{
    std::vector<int32_t> states;
    for (int32_t i = 0; i < g_TeleporterList.Count(); ++i)
        states.push_back(g_TeleporterList.Item(i)->state);
    return states;
}

// The teleporter list and the location lists are globals, so the fixture sets up the story
// locations and takes both down again. The tests rely on the order of the two Add calls: "Well" is
// location 0 and "Gate" location 1.
class TeleportPlateTest : public PanelsFixture {
protected:
    TeleportPlateTest()
    {
        // The location list starts from an empty file, so the entries added below are its first
        // and get the indices 0 and 1.
        std::ofstream("dat/location.000").close();
        g_LocationLists[kLocationStory] = new CLocationList(kLocationStory, "dat\\location.000");
        g_LocationLists[kLocationStory]->Add(100, 200, "Well");
        g_LocationLists[kLocationStory]->Add(64, 32, "Gate");
    }
    ~TeleportPlateTest() override
    {
        g_TeleporterList.Clear();
        delete g_LocationLists[kLocationStory];
        g_LocationLists[kLocationStory] = nullptr;
    }
    // Three teleporters: the well, the gate, and one whose name is no
    // location.
    static void WriteThree()
    {
        // Five lines make one teleporter: location name, x, y, text and preview number. Three odd
        // values are planted for the tests: "ninety" is no number, preview 8 has no picture, and
        // "Nowhere" matches no location and so gets -1.
        std::ofstream("dat/teleporter.txt") << "Well\n120\n140\nThe well\n2\n"
                                               "Gate\n300\nninety\nThe gate\n8\n"
                                               "Nowhere\n10\n10\nLost\n0\n";
    }
};

} // namespace

TEST_F(TeleportPlateTest, TheFileGivesOneTeleporterPerFiveLinesEachHidden)
{
    WriteThree();
    ASSERT_TRUE(ReadTeleporterFile("dat\\teleporter.txt"));
    ASSERT_EQ(g_TeleporterList.Count(), 3);
    const TTeleporter& well = *g_TeleporterList.Item(0);
    EXPECT_EQ(well.location, 0);
    EXPECT_EQ(well.x, 120);
    EXPECT_EQ(well.y, 140);
    EXPECT_EQ(well.text, "The well");
    EXPECT_EQ(well.preview, 2);
    EXPECT_EQ(well.state, kTeleporterHidden);
    EXPECT_EQ(g_TeleporterList.Item(1)->y, 0) << "a line that is no number reads as 0";
    EXPECT_EQ(g_TeleporterList.Item(2)->location, -1);
    // The failed read comes after a good one, so the list still holds three entries and has to be
    // emptied by the failure.
    EXPECT_FALSE(ReadTeleporterFile("dat\\missing.txt"));
    EXPECT_EQ(g_TeleporterList.Count(), 0) << "a missing file leaves the list empty";
}

TEST_F(TeleportPlateTest, TheFileFollowsTheLanguageOnlyInThePack)
{
    // Language 2 has a folder of its own, yet without the pack the plain file is used. With the
    // pack, language 0 falls back to the plain file too.
    EXPECT_STREQ(TeleporterFilePath(false, 2), "dat\\teleporter.txt");
    EXPECT_STREQ(TeleporterFilePath(true, 1), "dat\\english\\teleporter.txt");
    EXPECT_STREQ(TeleporterFilePath(true, 2), "dat\\german\\teleporter.txt");
    EXPECT_STREQ(TeleporterFilePath(true, 3), "dat\\french\\teleporter.txt");
    EXPECT_STREQ(TeleporterFilePath(true, 0), "dat\\teleporter.txt");
}

TEST_F(TeleportPlateTest, StatesAreSavedAsCountAndPairsAndReadBackByLocation)
{
    WriteThree();
    ASSERT_TRUE(ReadTeleporterFile("dat\\teleporter.txt"));
    // The first argument is a location and not a place in the list. The gate is set before the
    // well to show that the file follows the list and not the order of the calls.
    SetTeleporterState(1, kTeleporterUsable);
    SetTeleporterState(0, kTeleporterKnown);
    ASSERT_TRUE(SaveTeleporterStates("telpstates.000"));
    const Bytes bytes = TeleportFileBytes("telpstates.000");
    // A count of 4 bytes and three pairs of 8 bytes make 28.
    ASSERT_EQ(bytes.size(), size_t(4 + 3 * 8));
    EXPECT_EQ(Int32At(bytes, 0), 3);
    // Each pair is location, then state: the well (0, 1), the gate (1, 2) and the unplaced
    // teleporter (-1, 0).
    const int32_t pairs[6] = {0, 1, 1, 2, -1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Int32At(bytes, 4 + 4 * i), pairs[i]) << i;
    // Reading the text again hides all three teleporters, so the states found afterwards must come
    // from the saved file.
    ASSERT_TRUE(ReadTeleporterFile("dat\\teleporter.txt"));
    ASSERT_TRUE(LoadTeleporterStates("telpstates.000"));
    EXPECT_EQ(TeleportStates(), (std::vector<int32_t>{1, 2, 0}));
}

TEST_F(TeleportPlateTest, AStateOfALocationNoLongerListedIsSkipped)
{
    WriteThree();
    ASSERT_TRUE(ReadTeleporterFile("dat\\teleporter.txt"));
    Bytes bytes;
    // After the count of 3 come the pairs (7, 2), (1, 2) and (0, 1). The first matches no
    // teleporter, and the others stand in reverse list order, so they can only be matched by
    // location. The third teleporter has no pair and stays at 0.
    for (int32_t word : {3, 7, 2, 1, 2, 0, 1})
        AppendInt32(bytes, word);
    WriteTeleportBytes("telpstates.000", bytes);
    ASSERT_TRUE(LoadTeleporterStates("telpstates.000"));
    EXPECT_EQ(TeleportStates(), (std::vector<int32_t>{1, 2, 0})) << "location 7 is dropped, the pairs after it read";
}

// A file that is not whole gives the pairs it holds; it is reported as not
// whole, and a teleporter it does not reach keeps its state.
TEST_F(TeleportPlateTest, ADamagedFileGivesThePairsItHolds)
{
    WriteThree();
    Bytes bytes;
    // The third teleporter stands at location -1.
    for (int32_t word : {3, 0, 1, 1, 2, -1, 1})
        AppendInt32(bytes, word);
    // The whole file is 28 bytes. A cut at 16 keeps the count, the first pair and only the
    // location of the second, so just the well gets its state. A count of 40 or -2 does not change
    // how many pairs are used: the three that are there still apply.
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<int32_t> states;
    } cases[] = {
        {"a word after the pairs", [&] { Bytes b = bytes; AppendInt32(b, 5); return b; }(), {1, 2, 1}},
        {"cut inside the second pair", Bytes(bytes.begin(), bytes.begin() + 16), {1, 9, 9}},
        {"a count beyond its pairs", [&] { Bytes b = bytes; PutInt32(b, 0, 40); return b; }(), {1, 2, 1}},
        {"a negative count", [&] { Bytes b = bytes; PutInt32(b, 0, -2); return b; }(), {1, 2, 1}},
        {"empty", Bytes(), {9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ReadTeleporterFile("dat\\teleporter.txt"));
        // No pair in the file holds the state 9, so a 9 left afterwards marks a teleporter that
        // the file did not reach.
        for (int32_t location : {0, 1, -1})
            SetTeleporterState(location, 9);
        WriteTeleportBytes("telpstates.000", c.bytes);
        // False means the file was not whole, not that nothing was applied; the states are checked
        // separately.
        EXPECT_FALSE(LoadTeleporterStates("telpstates.000"));
        EXPECT_EQ(TeleportStates(), c.states);
    }
    EXPECT_FALSE(LoadTeleporterStates("missing.000"));
}

TEST_F(TeleportPlateTest, KnownTeleportersShowTheStillPictureUsableOnesTheAnimationHiddenOnesNothing)
{
    WriteThree();
    ASSERT_TRUE(ReadTeleporterFile("dat\\teleporter.txt"));
    SetTeleporterState(0, kTeleporterKnown);
    SetTeleporterState(1, kTeleporterUsable);
    // Both kinds of plate show the same buttons. They differ only in the usable one, which takes a
    // click when the plate can travel.
    for (int canTravel : {1, 0}) {
        SCOPED_TRACE(canTravel);
        CTeleportPlate plate(canTravel);
        EXPECT_STREQ(plate.Name(), kTeleportPlateName);
        EXPECT_EQ(plate.m_width, kTeleportWidth);
        ASSERT_NE(plate.Button(0), nullptr);
        ASSERT_NE(plate.Button(1), nullptr);
        // Buttons keep the index of their teleporter, so a hidden one leaves an empty place.
        EXPECT_EQ(plate.Button(2), nullptr) << "hidden";
        EXPECT_EQ(plate.Button(0)->Callback(), nullptr) << "a known teleporter takes no click";
        EXPECT_STREQ(plate.Button(0)->GetTooltipText(), "The well");
        EXPECT_EQ(plate.Button(1)->Callback() != nullptr, canTravel == 1) << "only a travelling plate travels";
    }
}

TEST_F(TeleportPlateTest, HoveringShowsThePreviewUpToNumberSevenAndLeavingReleasesIt)
{
    WriteThree();
    ASSERT_TRUE(ReadTeleporterFile("dat\\teleporter.txt"));
    // Enough pictures are added for number 1363 to exist: the first hover needs it, as preview 2
    // is counted from 1361.
    AddPictures(kSampleGuiList, std::vector<CPicture>(1370 - 7, CPicture(4, 4)));
    CTeleportPlate plate(0);
    plate.Hover(1, 0);
    EXPECT_EQ(plate.Preview().Image(), 1361 + 2);
    EXPECT_NE(plate.Preview().Sprite(), nullptr);
    // The first argument says whether the pointer enters or leaves, the second names the
    // teleporter. Preview 8 is beyond the last picture, so the well's sprite must go, while the
    // gate still counts as hovered.
    plate.Hover(1, 1);
    EXPECT_EQ(plate.Preview().Sprite(), nullptr) << "preview 8 shows no picture";
    EXPECT_EQ(plate.Hovered(), 1);
    plate.Hover(0, 1);
    EXPECT_EQ(plate.Hovered(), -1);
}

TEST_F(TeleportPlateTest, OpensOnceAndAClickOnATeleporterWithoutAMapOnlyCloses)
{
    WriteThree();
    ASSERT_TRUE(ReadTeleporterFile("dat\\teleporter.txt"));
    OpenTeleportPlate(1);
    // The second call finds the plate already open and must not add another to the layer.
    OpenTeleportPlate(1);
    ASSERT_EQ(g_PlateManager->PlateCount(kTeleportPlateLayer), 1);
    auto* plate = dynamic_cast<CTeleportPlate*>(g_PlateManager->PlateAt(kTeleportPlateLayer, 0));
    ASSERT_NE(plate, nullptr);
    plate->Travel(0);
    EXPECT_TRUE(plate->IsClosing()) << "the well's location has no map: nobody moves, the plate closes";
}
