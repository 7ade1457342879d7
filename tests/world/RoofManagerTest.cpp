/*
 * Runs a CRoofManager frame by frame and checks the alpha at which roofs are drawn, how spells
 * hide them, and how they are listed, placed and loaded. UpdateFade sets the direction of the
 * shared fade, and Update with a view position then draws the roofs and moves the fade on by one
 * step. The outcome depends on the global screen size, which the fixture sets and puts back. Roofs
 * sit in one list, from which the current map picks its own.
 */
#include "support/TestSupport.h"

#include "world/RoofManager.h"
#include "world/WorldView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// The size is filled in by hand, as no image manager is there to supply it; the manager needs it
// to tell whether a roof is on screen.
std::unique_ptr<CRoof> MakeRoof(int32_t x, int32_t y, int32_t map = 0)
{
    auto roof = std::make_unique<CRoof>();
    roof->x = x;
    roof->y = y;
    roof->map = map;
    roof->image = 1;
    roof->width = 200;
    roof->heightPixels = 100;
    return roof;
}

class RoofManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = WorldViewSettings();
        WorldViewSettings().screenWidth = 640;
        WorldViewSettings().screenHeight = 480;
        // With the view at (0, 0) and 640 wide, the roof at x = 100 is on screen and the one at x
        // = 4000 is not.
        m_roofs.AddRoof(MakeRoof(100, 100));
        m_roofs.AddRoof(MakeRoof(4000, 100));
    }
    void TearDown() override { WorldViewSettings() = m_saved; }

    // The alphas of the first roof over frames, -1 when not drawn.
    std::vector<int32_t> Frames(int count)
    {
        // Each pass is one real frame, so calling this also moves the fades on; tests use it for
        // that even when they drop the result.
        std::vector<int32_t> alphas;
        for (int i = 0; i < count; ++i) {
            m_roofs.Update(0, 0);
            alphas.push_back(m_roofs.Roof(0).lastAlpha);
        }
        return alphas;
    }

    TWorldViewSettings m_saved;
    CRoofManager m_roofs;
};

TEST_F(RoofManagerTest, FadesInAndOut)
{
    EXPECT_EQ(m_roofs.GetState(), kRoofsCovered);
    // One frame has to run before UpdateFade, so that a roof is known to be on screen. Without one
    // the state would be kRoofsOffScreen, as at the end of this test.
    m_roofs.Update(0, 0);
    m_roofs.UpdateFade(1);
    EXPECT_EQ(m_roofs.GetState(), kRoofsShown);
    std::vector<int32_t> in;
    // One step is 17, and 15 steps make 255. The values 0 to 238 take 15 frames, and two frames at
    // full alpha bring the list to 17.
    for (int32_t a = 0; a <= 238; a += 17)
        in.push_back(a);
    in.push_back(255);
    in.push_back(255);
    EXPECT_EQ(Frames(17), in);
    EXPECT_FALSE(m_roofs.Changing());
    // The roof far to the right is never drawn.
    EXPECT_EQ(m_roofs.Roof(1).lastAlpha, -1);

    m_roofs.UpdateFade(0);
    EXPECT_EQ(m_roofs.GetState(), kRoofsCovered);
    std::vector<int32_t> out;
    // From 255 down to 34 there are 14 values. The next step is not drawn at 17 but left out,
    // which gives the first -1.
    for (int32_t a = 255; a >= 34; a -= 17)
        out.push_back(a);
    out.push_back(-1);
    out.push_back(-1);
    EXPECT_EQ(out.size(), 16u);
    EXPECT_EQ(Frames(16), out);

    // Outside with no roof on screen: the roofs fade in all the same.
    m_roofs.Update(5000, 5000);
    m_roofs.UpdateFade(1);
    EXPECT_EQ(m_roofs.GetState(), kRoofsOffScreen);
    // With no roof in view the counter stands at its end value at once instead of climbing there.
    EXPECT_EQ(m_roofs.FadeCounter(), kRoofFadeSteps);
}

TEST_F(RoofManagerTest, SpellsHideRoofs)
{
    // Under cover: hidden and shown again at once.
    m_roofs.SetRoofsHiddenAt(150, 150, 0, 1);
    // The roofs are not being drawn, so no fade is started: the flag changes directly and the fade
    // stays 0.
    EXPECT_EQ(m_roofs.Roof(0).hidden, 1);
    EXPECT_EQ(m_roofs.Roof(0).fade, 0);
    EXPECT_EQ(m_roofs.Roof(1).hidden, 0);
    m_roofs.SetRoofsHiddenAt(150, 150, 0, 0);
    EXPECT_EQ(m_roofs.Roof(0).hidden, 0);

    // Outside: the roof fades out and stays hidden; back in over 15 frames.
    m_roofs.UpdateFade(1);
    Frames(16);
    m_roofs.SetRoofsHiddenAt(150, 150, 0, 1);
    // A negative fade counts the steps of a roof on its way out. The first frame after it shows
    // 255 - 17 = 238.
    EXPECT_EQ(m_roofs.Roof(0).fade, -kRoofFadeSteps);
    const std::vector<int32_t> alphas = Frames(16);
    EXPECT_EQ(alphas.front(), 238);
    EXPECT_EQ(alphas.back(), -1);
    // Changing stays true after the fade has run out, as long as the roof is held hidden.
    EXPECT_TRUE(m_roofs.Changing());
    m_roofs.SetRoofsHiddenAt(150, 150, 0, 0);
    // The flag is not cleared at once: it stays set while the roof fades back in and drops after
    // the 15th frame.
    EXPECT_EQ(m_roofs.Roof(0).hidden, 1);
    Frames(15);
    EXPECT_EQ(m_roofs.Roof(0).hidden, 0);
    EXPECT_EQ(Frames(1).back(), 255);
    // Another map's roofs are left alone.
    m_roofs.SetRoofsHiddenAt(150, 150, 3, 1);
    EXPECT_EQ(m_roofs.Roof(0).hidden, 0);
}

TEST_F(RoofManagerTest, ListsByMap)
{
    m_roofs.AddRoof(MakeRoof(300, 300, 2));
    EXPECT_EQ(m_roofs.CurrentCount(), 2);
    m_roofs.SetCurrentMap(2);
    EXPECT_EQ(m_roofs.CurrentCount(), 1);
    // Map -1, the number used without multiple maps, is taken as map 0.
    m_roofs.SetCurrentMap(-1);
    EXPECT_EQ(m_roofs.CurrentMap(), 0);
    EXPECT_EQ(m_roofs.CurrentCount(), 2);
    // The last roof moves into the removed one's place.
    m_roofs.RemoveRoof(0);
    ASSERT_EQ(m_roofs.RoofCount(), 2);
    EXPECT_EQ(m_roofs.Roof(0).map, 2);
    // The moved roof's listIndex must follow its new position, or it would still name slot 2,
    // which is gone. An index kept from before a removal may therefore mean another roof.
    EXPECT_EQ(m_roofs.Roof(0).listIndex, 0);
    EXPECT_EQ(m_roofs.CurrentCount(), 1);
    // The last one needs no move.
    m_roofs.RemoveRoof(1);
    EXPECT_EQ(m_roofs.RoofCount(), 1);
    // An index past the end is ignored.
    m_roofs.RemoveRoof(5);
    EXPECT_EQ(m_roofs.RoofCount(), 1);
}

TEST_F(RoofManagerTest, TheEditorPlacesASelectedRoof)
{
    m_roofs.SetCurrentMap(2);
    // The reference is to the manager's own selected piece, so the writes to it further down
    // change the roof that will be placed.
    CRoof& piece = m_roofs.SetSelectedRoofPiece(300, 400, 64, 5, 6);
    EXPECT_EQ(&piece, &m_roofs.GetSelectedRoofPiece());
    EXPECT_EQ(piece.x, 300);
    EXPECT_EQ(piece.height, 64);
    EXPECT_EQ(piece.offsetY, 6);
    // No image manager: no size.
    m_roofs.SetSelectedRoofImage(3, 1);
    EXPECT_EQ(piece.image, 3);
    EXPECT_EQ(piece.list, 1);
    EXPECT_EQ(piece.width, 0);
    // Drawn at full alpha while the roofs are faded out.
    m_roofs.SetClock(77);
    // Choosing an image set the size to 0, so a size is given here before the piece is drawn.
    piece.width = 100;
    piece.heightPixels = 50;
    m_roofs.DrawSelectedRoof(0, 0);
    EXPECT_EQ(piece.lastAlpha, 255);
    EXPECT_EQ(piece.lastDrawn, 77);

    // From here on the selection is another, empty roof, so the placed one is read through
    // Roof(2).
    m_roofs.AddSelectedRoof();
    ASSERT_EQ(m_roofs.RoofCount(), 3);
    EXPECT_EQ(m_roofs.Roof(2).x, 300);
    EXPECT_EQ(m_roofs.Roof(2).map, 2);
    // listIndex is the position in the whole list, 2, although the roof is the only one on map 2.
    EXPECT_EQ(m_roofs.Roof(2).listIndex, 2);
    EXPECT_EQ(m_roofs.CurrentCount(), 1);
    EXPECT_EQ(m_roofs.GetSelectedRoofPiece().image, -1) << "a new empty roof is selected";
}

TEST_F(RoofManagerTest, TextFileWithOlderLines)
{
    TempDir folder;
    std::filesystem::create_directories("dat");
    // Under each roof line stand two lists, each a count followed by that many numbers: first the
    // diagonal starts, then the row starts. The line "the end" stops the reading, so the roof with
    // index 8 is not loaded. A line without a map number puts its roof on map 0.
    WriteTextFile("dat/roofs.txt", "index 4 list 6 offsetx 1 offsety 2 worldx 300 worldy 400 worldheight 50\n"
                                   "2\n10\n20\n"
                                   "1\n5\n"
                                   "index 7 list 6 offsetx 0 offsety 0 worldx 10 worldy 20 worldheight 0 map 3\n"
                                   "0\n0\n"
                                   "the end\n"
                                   "index 8 list 6 offsetx 0 offsety 0 worldx 10 worldy 20 worldheight 0\n");
    CRoofManager roofs;
    roofs.Load(kRoofTextFile);
    ASSERT_EQ(roofs.RoofCount(), 2);
    const CRoof& older = roofs.Roof(0);
    EXPECT_EQ(older.image, 4);
    EXPECT_EQ(older.map, 0);
    EXPECT_EQ(older.x, 300);
    EXPECT_EQ(older.height, 50);
    EXPECT_EQ(older.splits.diagonalStarts, (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(older.splits.rowStarts, (std::vector<int32_t>{5}));
    EXPECT_EQ(roofs.Roof(1).map, 3);
    EXPECT_EQ(roofs.CurrentCount(), 1);

    // The result is the number of roofs written, on every map and not just the current one.
    EXPECT_EQ(roofs.SaveText("dat\\again.txt"), 2);
    CRoofManager again;
    again.Load("dat\\again.txt");
    ASSERT_EQ(again.RoofCount(), 2);
    EXPECT_EQ(again.Roof(0).splits.rowStarts, older.splits.rowStarts);
    EXPECT_EQ(again.Roof(1).map, 3);
    // A missing file changes nothing.
    again.Load("dat\\none.txt");
    EXPECT_EQ(again.RoofCount(), 2);
}

} // namespace
