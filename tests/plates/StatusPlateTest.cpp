// The status plate: its line table read from text and kept as 360 bytes,
// the level buttons that points and upgrades show, spending, taking back
// and committing points, and the damage and armour of worn items.
#include "PanelsFixture.h"

#include "gui/BMClipButtonControl.h"
#include "plates/EnergySlotPlate.h"
#include "plates/StatSets.h"
#include "plates/StatusPlate.h"

#include <fstream>

namespace {

class StatusPlateTest : public PanelsFixture {
protected:
    StatusPlateTest() { AddStatSet(0); }
    ~StatusPlateTest() override { ClearStatSets(); }
};

} // namespace

TEST_F(StatusPlateTest, TheLineTextGivesAlignmentsAndPositionsAfterItsComments)
{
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

TEST_F(StatusPlateTest, TheTableIsBuiltFromTheTextOnceAndThenReadAsBytes)
{
    std::remove("dat/statuspl.cmp");
    const TStatusLayout built = LoadStatusLayout();
    EXPECT_EQ(built.records[28].alignment, kStatusAlignCentre) << "the sample's title line";
    std::ifstream in("dat/statuspl.cmp", std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), size_t(kStatusLayoutBytes));
    EXPECT_EQ(Int32At(bytes, 12 * 28 + 8), kStatusAlignCentre);
    EXPECT_EQ(Int32At(bytes, 12 * 1), built.records[1].x);
    // The text goes; the bytes are enough now.
    std::remove("bmg/statuspl.dat");
    const TStatusLayout read = LoadStatusLayout();
    for (int n = 0; n < kStatusLineCount; ++n) {
        EXPECT_EQ(read.records[n].x, built.records[n].x) << n;
        EXPECT_EQ(read.records[n].y, built.records[n].y) << n;
    }
    TStatusLayout shortTable;
    EXPECT_FALSE(ReadStatusLayoutBytes(bytes.data(), bytes.size() - 1, &shortTable));
}

TEST_F(StatusPlateTest, APlateForAnAgentWithoutAStatSetIsFatal)
{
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
    SetEnergySlotIcon(kHudStatus, 303, kEnergySlotList, 304, 305, -1);
    auto* button = dynamic_cast<CBMClipButtonControl*>(hud->GetSlotButton(kHudStatus));
    ASSERT_NE(button, nullptr);
    const uint32_t attention = PanelSpriteSum(button->LookSprite(0));
    AddStatSetPoints(0, 2);
    CStatusPlate plate(nullptr, 0);
    plate.OneMore(kStatStrength);
    plate.OneMore(kStatMaxStamina);
    plate.OneMore(kStatMaxStamina);
    EXPECT_EQ(GetStatSetPoints(0), 0) << "the third point was not there";
    plate.Commit();
    EXPECT_EQ(FindStatSetUpgrades(0)[kStatStrength], 0) << "a commit is final";
    EXPECT_EQ(HasStatSetChanges(0), 0);
    EXPECT_NE(PanelSpriteSum(button->LookSprite(0)), attention) << "the normal pictures are back";
}
