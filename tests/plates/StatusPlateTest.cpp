// The status plate: its line table read from text and kept as 360 bytes,
// the level buttons that points and upgrades show, spending, taking back
// and committing points, and the damage and armour of worn items.
#include "PanelsFixture.h"

#include "gui/BMClipButtonControl.h"
#include "plates/EnergySlotPlate.h"
#include "plates/StatSets.h"
#include "plates/StatusPlate.h"

#include "platform/win32/UserDataPath.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

// Agent 0 gets its stat set before the test body runs, because constructing a CStatusPlate for an
// agent without one is fatal. The set is cleared again afterwards, since the table is global.
class StatusPlateTest : public PanelsFixture {
protected:
    StatusPlateTest() { AddStatSet(0); }
    ~StatusPlateTest() override { ClearStatSets(); }
};

} // namespace

TEST_F(StatusPlateTest, TheLineTextGivesAlignmentsAndPositionsAfterItsComments)
{
    // The two comment lines take up no record, so "C 10 20" fills record 0 and "x 7 8" record 3.
    // The text ends there, which leaves record 4 at its defaults.
    const TStatusLayout layout = ParseStatusLayout("# lines\n# more\nC 10 20\nl 3 4\nR -5 6\nx 7 8\n");
    struct Case {
        int record, x, y, alignment;
    };
    const Case cases[] = {{0, 10, 20, kStatusAlignCentre},
                          {1, 3, 4, kStatusAlignLeft},
                          {2, -5, 6, kStatusAlignRight},
                          {3, 7, 8, kStatusAlignLeft},  // another letter leaves left, its numbers still read
                          {4, 0, 0, kStatusAlignLeft}}; // not given
    for (const Case& c : cases) {
        EXPECT_EQ(layout.records[c.record].x, c.x) << c.record;
        EXPECT_EQ(layout.records[c.record].y, c.y) << c.record;
        EXPECT_EQ(layout.records[c.record].alignment, c.alignment) << c.record;
    }
}

// The table built from the text goes to the user's data folder, never into
// the installed tree, and is read from there first.
TEST_F(StatusPlateTest, TheTableIsBuiltFromTheTextOnceAndThenReadAsBytes)
{
    // Without the installed table the load has to start from the text. The result of the removal
    // is ignored, as the file may not be there at all.
    std::remove("dat/statuspl.cmp");
    const std::string user = UserDataPath(kStatusLayoutTable, false);
    ASSERT_FALSE(user.empty());
    const TStatusLayout built = LoadStatusLayout();
    EXPECT_EQ(built.records[28].alignment, kStatusAlignCentre) << "the sample's title line";
    EXPECT_FALSE(std::filesystem::exists("dat/statuspl.cmp")) << "written into the installed tree";
    const Bytes bytes = ReadBinaryFile(user);
    ASSERT_EQ(bytes.size(), size_t(kStatusLayoutBytes));
    // A record takes 12 bytes: x at 0, y at 4 and the alignment at 8. The alignment of record 28
    // is therefore at byte 344, and the x of record 1 at byte 12.
    EXPECT_EQ(Int32At(bytes, 12 * 28 + 8), kStatusAlignCentre);
    EXPECT_EQ(Int32At(bytes, 12 * 1), built.records[1].x);
    // The text goes; the bytes are enough now.
    std::remove("bmg/statuspl.dat");
    // The text and the installed table are both gone by now, so equal positions can come only from
    // the table in the user's folder.
    const TStatusLayout read = LoadStatusLayout();
    for (int n = 0; n < kStatusLineCount; ++n) {
        EXPECT_EQ(read.records[n].x, built.records[n].x) << n;
        EXPECT_EQ(read.records[n].y, built.records[n].y) << n;
    }
    TStatusLayout shortTable;
    // A table one byte short is refused as a whole.
    EXPECT_FALSE(ReadStatusLayoutBytes(bytes.data(), bytes.size() - 1, &shortTable));
}

TEST_F(StatusPlateTest, TheUsersTableComesBeforeTheInstalledOne)
{
    // Makes a complete table in which the x of record 0 marks the source: 11 for the installed
    // table, 22 for the user's. The value a load returns then tells which file it read.
    const auto table = [](int32_t x) {
        TStatusLayout layout;
        layout.records[0].x = x;
        uint8_t bytes[kStatusLayoutBytes];
        WriteStatusLayoutBytes(layout, bytes);
        return Bytes(bytes, bytes + kStatusLayoutBytes);
    };
    std::filesystem::create_directories("dat");
    WriteBinaryFile("dat/statuspl.cmp", table(11));
    EXPECT_EQ(LoadStatusLayout().records[0].x, 11) << "the installed table without a user's one";
    const std::string user = UserDataPath(kStatusLayoutTable, true);
    WriteBinaryFile(user, table(22));
    EXPECT_EQ(LoadStatusLayout().records[0].x, 22);
    // The comparison covers all the bytes, so a load that rewrote the installed table with the
    // user's values would fail here.
    EXPECT_EQ(ReadBinaryFile("dat/statuspl.cmp"), table(11)) << "the installed table is left alone";
}

// The table cached from one data tree is not another's; a tree's text
// newer than the cache is read again.
TEST_F(StatusPlateTest, EachTreeReadsItsOwnTextAndANewerTextWins)
{
    // The root is kept as an absolute path because the test changes the current directory several
    // times, and relative names follow it.
    const std::string root = std::filesystem::current_path().string();
    // Makes a data tree whose text holds one left-aligned line, so the x of record 0 names the
    // tree it was read from.
    const auto tree = [&](const char* name, int32_t x) {
        std::filesystem::create_directories(root + "/" + name + "/bmg");
        WriteTextFile((root + "/" + name + "/bmg/statuspl.dat").c_str(), ("l " + std::to_string(x) + " 0\n").c_str());
    };
    tree("first", 11);
    tree("second", 22);
    std::filesystem::current_path(root + "/first");
    EXPECT_EQ(LoadStatusLayout().records[0].x, 11);
    // This path is taken while the first tree is current and is used below only when that tree is
    // current again.
    const std::string cache = UserDataPath(kStatusLayoutTable, false);
    ASSERT_TRUE(std::filesystem::exists(cache));
    std::filesystem::current_path(root + "/second");
    EXPECT_EQ(LoadStatusLayout().records[0].x, 22) << "the first tree's table";

    // The first tree's text changed after its table was cached.
    std::filesystem::current_path(root + "/first");
    WriteTextFile("bmg/statuspl.dat", "l 33 0\n");
    const auto now = std::filesystem::last_write_time("bmg/statuspl.dat");
    // The times are set by hand so that the outcome does not hang on how fast the test runs. The
    // cache is now 10 seconds older than the text, so the 33 from the text must win.
    std::filesystem::last_write_time(cache, now - std::chrono::seconds(10));
    EXPECT_EQ(LoadStatusLayout().records[0].x, 33);
    // Now the order is turned round: the text is put 20 seconds back, behind the cache.
    std::filesystem::last_write_time("bmg/statuspl.dat", now - std::chrono::seconds(20));
    std::filesystem::last_write_time(cache, now);
    // The cache gets 44 while the text still says 33, so a result of 44 can come only from the
    // bytes. Writing the file renews its time, which leaves it newer than the text.
    WriteBinaryFile(cache, [] {
        TStatusLayout layout;
        layout.records[0].x = 44;
        uint8_t bytes[kStatusLayoutBytes];
        WriteStatusLayoutBytes(layout, bytes);
        return Bytes(bytes, bytes + kStatusLayoutBytes);
    }());
    EXPECT_EQ(LoadStatusLayout().records[0].x, 44) << "a cache newer than the text is read";
    // Relative paths resolve from the root again for whatever runs after this.
    std::filesystem::current_path(root);
}

TEST_F(StatusPlateTest, APlateForAnAgentWithoutAStatSetIsFatal)
{
    // The plate is constructed inside the lambda because the constructor itself raises the fatal
    // error. The fixture adds a stat set for agent 0 only, so agent 3 has none.
    const FatalResult result = CatchFatal([] { CStatusPlate plate(nullptr, 3); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Statistics plate points to non party member (not found in CStatSetUpgrade, at least)");
}

TEST_F(StatusPlateTest, PointsShowTheLevelUpButtonsAndUpgradesTheirLevelDownButtons)
{
    CStatusPlate plate(nullptr, 0);
    for (int i = 0; i < kStatAttributeCount; ++i) {
        EXPECT_FALSE(plate.LevelUpShown(i)) << "no points";
        EXPECT_FALSE(plate.LevelDownShown(i));
    }
    // The points arrive after the plate was built, so the buttons have to follow the table and not
    // what it held at construction. Two points go to dexterity, which leaves 8.
    AddStatSetPoints(0, 10);
    plate.OneMore(kStatDexterity);
    plate.OneMore(kStatDexterity);
    EXPECT_EQ(GetStatSetPoints(0), 8);
    EXPECT_TRUE(plate.LevelUpShown(kStatStrength));
    EXPECT_TRUE(plate.LevelDownShown(kStatDexterity));
    EXPECT_FALSE(plate.LevelDownShown(kStatStrength));
    EXPECT_TRUE(plate.CommitShown());
    plate.OneLess(kStatDexterity);
    plate.OneLess(kStatDexterity);
    // The first two calls bring the upgrade from 2 to 0 and the points from 8 to 10. This third
    // one finds nothing placed and must not raise the points to 11.
    plate.OneLess(kStatDexterity);
    EXPECT_EQ(FindStatSetUpgrades(0)[kStatDexterity], 0) << "only placed points come back";
    EXPECT_EQ(GetStatSetPoints(0), 10);
    EXPECT_FALSE(plate.CommitShown());
}

TEST_F(StatusPlateTest, SpendingAllPointsAndCommittingRestoresTheStatusButton)
{
    OpenEnergySlotPlate();
    CEnergySlotPlate* hud = FindEnergySlotPlate();
    ASSERT_NE(hud, nullptr);
    // The button is given other pictures first, so that there is something for the commit to put
    // back.
    SetEnergySlotIcon(kHudStatus, 303, kEnergySlotList, 304, 305, -1);
    auto* button = dynamic_cast<CBMClipButtonControl*>(hud->GetSlotButton(kHudStatus));
    ASSERT_NE(button, nullptr);
    // The sum stands for the picture shown now and is compared with the one after the commit.
    const uint32_t attention = PanelSpriteSum(button->LookSprite(0));
    AddStatSetPoints(0, 2);
    CStatusPlate plate(nullptr, 0);
    plate.OneMore(kStatStrength);
    plate.OneMore(kStatMaxStamina);
    // Only two points were given, so this call must change nothing; otherwise the points would
    // fall to -1.
    plate.OneMore(kStatMaxStamina);
    EXPECT_EQ(GetStatSetPoints(0), 0) << "the third point was not there";
    // The commit empties the placed upgrades and the changed flag, and with no points left to
    // spend the button returns to its normal pictures.
    plate.Commit();
    EXPECT_EQ(FindStatSetUpgrades(0)[kStatStrength], 0) << "a commit is final";
    EXPECT_EQ(HasStatSetChanges(0), 0);
    EXPECT_NE(PanelSpriteSum(button->LookSprite(0)), attention) << "the normal pictures are back";
}
