// The icon menu: the grid's layout and anchoring, descending and going back
// up, the leaves' values, and the hover picture and name.
#include "support/FontFixture.h"
#include "support/NullRenderer.h"
#include "support/TestSupport.h"

#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/MenuTree.h"
#include "plates/IconMenuPlate.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// List 3: 0 the 40 x 30 cell, 1 a 20 x 20 picture, 2 a 24 x 24 picture.
constexpr int kIconCell = 0;
// These indices follow the order in which SetUp adds its pictures, so a change to one needs the
// same change to the other.
constexpr int kIconPicture = 1;
constexpr int kIconGlowPicture = 2;

// The menu's callback is a plain function without a context argument, so the reported values go to
// a global. SetUp empties it, or values of an earlier test would count.
std::vector<int32_t> g_iconValues;

void KeepIconValue(int32_t value)
{
    g_iconValues.push_back(value);
}

class IconDrawRecorder final : public NullRenderer {
public:
    void DrawSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t,
                    int32_t) override
    {
        // Only the sprite's address and position are kept, in drawing order. A test finds a
        // picture by comparing addresses, so the sprites have to live until the checks are done.
        draws.push_back({sprite, x, y});
    }
    struct Draw {
        const TSprite* sprite;
        int32_t x, y;
    };
    std::vector<Draw> draws;
};

class IconMenuPlateTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        m_images = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
        g_ImageManager = m_images.get();
        // The order of the sizes gives the pictures their indices 0, 1 and 2 in the list.
        const int sizes[3][2] = {{40, 30}, {20, 20}, {24, 24}};
        for (const auto& size : sizes) {
            CPicture picture(size[0], size[1]);
            picture.FillRect(0, 0, size[0], size[1], Rgb565(90, 120, 200));
            TSprite* sprite = picture.ToSprite();
            m_images->AddImage(sprite, kMenuTreeImageList, nullptr, -1);
            FreeSprite(&sprite);
        }
        g_iconValues.clear();
        m_font = MakeFixtureFont();
    }
    void TearDown() override
    {
        // The plates are locals of the tests and are gone by now, so nothing draws with these
        // pictures any more.
        g_ImageManager = nullptr;
        m_images.reset();
    }
    // A root with `count` leaves of values 10, 11, ...
    static CMenuTreeNode* Level(int count, int firstValue = 10)
    {
        // The root has no pictures of its own. The tests hand the tree to a plate and do not
        // delete it themselves.
        auto* root = new CMenuTreeNode("root", "", "", 0, -1, -1, -1, nullptr);
        for (int i = 0; i < count; ++i)
            root->AddChild(new CMenuTreeNode("LEAF", "", "", firstValue + i, kIconPicture, -1, -1, nullptr));
        return root;
    }
    // The centre of cell i in screen coordinates.
    static void CellCentre(const CIconMenuPlate& plate, int i, int* x, int* y)
    {
        // CellPosition is relative to the menu's origin, and 20 and 15 are half of the 40 x 30
        // cell. Ask again after a change of level, since the origin and the cells can move.
        int32_t cx = 0;
        int32_t cy = 0;
        plate.CellPosition(i, &cx, &cy);
        *x = plate.OriginX() + cx + 20;
        *y = plate.OriginY() + cy + 15;
    }
    static void Click(CIconMenuPlate& plate, int x, int y)
    {
        // A click is a press followed by a release at the same point, with 0 as the release's
        // second argument.
        plate.MouseDown(0, x, y);
        plate.MouseUp(0, 0, x, y);
    }

    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CFont> m_font;
};

} // namespace

TEST_F(IconMenuPlateTest, FiveCellsInTwoColumnsMakeThreeRowsAndARightAnchoredLastRowEndsAtTheEdge)
{
    CIconMenuPlate right(Level(5), m_font.get(), 1, 0, kIconCell);
    // The arguments are the two gaps and the number of columns. Five cells in two columns need
    // three rows, the last holding one cell.
    right.SetSpacing(2, 2, 2);
    EXPECT_EQ(right.Rows(), 3);
    // A column takes 40 + 2 = 42 and a row 30 + 2 = 32, and no gap follows the last one. That
    // makes 84 - 2 = 82 wide and 96 - 2 = 94 high.
    EXPECT_EQ(right.m_width, 2 * 42 - 2);
    EXPECT_EQ(right.m_height, 3 * 32 - 2);
    EXPECT_EQ(right.OriginX(), 640 - 82) << "right-anchored";
    EXPECT_EQ(right.OriginY(), 480 - 94) << "bottom-anchored";
    int32_t x = 0;
    int32_t y = 0;
    // Cell 4 is alone in row 2, so y is 2 x 32 = 64. Anchored at the right it moves to the second
    // column, x = 42, where a left-anchored menu has it at 0.
    right.CellPosition(4, &x, &y);
    EXPECT_EQ(x, 42) << "the fifth cell sits at the right edge";
    EXPECT_EQ(y, 64);
    right.CellPosition(3, &x, &y);
    EXPECT_EQ(x, 42);
    EXPECT_EQ(y, 32);

    CIconMenuPlate left(Level(5), m_font.get(), 0, 1, kIconCell);
    left.SetSpacing(2, 2, 2);
    left.SetBasePosition(30, 40);
    left.CellPosition(4, &x, &y);
    EXPECT_EQ(x, 0) << "left-anchored rows start at the left";
    EXPECT_EQ(left.OriginX(), 30);
    EXPECT_EQ(left.OriginY(), 40) << "anchor y 1 stands at the base y";

    // Both coordinates are clamped so that the whole menu stays visible: 9999 becomes 640 - 82 =
    // 558 and -50 becomes 0.
    left.SetBasePosition(9999, -50);
    EXPECT_EQ(left.OriginX(), 640 - 82) << "kept on the screen";
    EXPECT_EQ(left.OriginY(), 0);

    // Columns change only above 1.
    left.SetSpacing(4, 4, 1);
    // One column would have made five rows. Three rows show that the two columns were kept.
    EXPECT_EQ(left.Rows(), 3);
}

TEST_F(IconMenuPlateTest, CellsWithChildrenOpenAndLeavesReportTheirValues)
{
    auto* root = Level(2);
    // The branch becomes cell 2, after the two leaves. It has children, so its own value 5 is
    // never reported.
    auto* branch = new CMenuTreeNode("BRANCH", "", "", 5, kIconPicture, -1, -1, nullptr);
    branch->AddChild(new CMenuTreeNode("DEEP", "", "", 77, kIconPicture, -1, -1, nullptr));
    branch->AddChild(new CMenuTreeNode("BACK", "", "", -1, kIconPicture, -1, -1, nullptr));
    root->AddChild(branch);
    CIconMenuPlate plate(root, m_font.get(), 0, 2, kIconCell);
    plate.SetCallback(KeepIconValue);
    int x = 0;
    int y = 0;

    CellCentre(plate, 0, &x, &y);
    Click(plate, x, y);
    EXPECT_EQ(g_iconValues, std::vector<int32_t>({10}));

    // The root level has three cells and the branch two, so the menu must become lower once it is
    // laid out for the new level.
    const int32_t heightBefore = plate.m_height;
    CellCentre(plate, 2, &x, &y);
    Click(plate, x, y);
    EXPECT_EQ(plate.CurrentLevel(), branch) << "a cell with children opens its level";
    EXPECT_LT(plate.m_height, heightBefore) << "anchor y 2 lays out again after the descent";
    // Opening a level does not call the callback.
    EXPECT_EQ(g_iconValues.size(), 1u);

    CellCentre(plate, 0, &x, &y);
    Click(plate, x, y);
    EXPECT_EQ(g_iconValues, std::vector<int32_t>({10, 77}));
    // Inside a level the value -1 means one level up and is not reported.
    CellCentre(plate, 1, &x, &y);
    Click(plate, x, y);
    EXPECT_EQ(plate.CurrentLevel(), root) << "a leaf of value -1 goes back up";
    EXPECT_EQ(g_iconValues.size(), 2u);

    // Outside every cell nothing happens.
    EXPECT_EQ(plate.HitTest(plate.OriginX() - 1, plate.OriginY()), 0);
    plate.MouseUp(0, 0, plate.OriginX() - 1, plate.OriginY());
    EXPECT_EQ(g_iconValues.size(), 2u);

    // Disabled, clicks are ignored.
    plate.m_enabled = 0;
    CellCentre(plate, 0, &x, &y);
    Click(plate, x, y);
    EXPECT_EQ(g_iconValues.size(), 2u);
    // Going back to the root also enables the menu again.
    plate.ResetToRoot();
    EXPECT_EQ(plate.m_enabled, 1);
}

TEST_F(IconMenuPlateTest, ABackLeafOnTheTopLevelReportsMinusOne)
{
    auto* root = Level(1);
    root->AddChild(new CMenuTreeNode("BACK", "", "", -1, kIconPicture, -1, -1, nullptr));
    CIconMenuPlate plate(root, m_font.get(), 0, 0, kIconCell);
    plate.SetCallback(KeepIconValue);
    int x = 0;
    int y = 0;
    // There is no level above the root, so here the value -1 is passed to the callback and the
    // level stays.
    CellCentre(plate, 1, &x, &y);
    Click(plate, x, y);
    EXPECT_EQ(g_iconValues, std::vector<int32_t>({-1}));
    EXPECT_EQ(plate.CurrentLevel(), root);
}

TEST_F(IconMenuPlateTest, TheHoveredCellShowsItsGlowAndItsName)
{
    auto* root = Level(2);
    // The node has both an ordinary and a hover picture. Their widths, 20 and 24, tell which of
    // them HoverPicture was made from.
    auto* glowing = new CMenuTreeNode("GLOW", "", "", 3, kIconPicture, kIconGlowPicture, -1, nullptr);
    root->AddChild(glowing);
    root->AddChild(new CMenuTreeNode("BARE", "", "", 4, -1, -1, -1, nullptr));
    // The pictures are loaded here so that their addresses are known for the comparison with the
    // recorded draws.
    root->LoadPictures();
    ASSERT_NE(glowing->Picture(), nullptr);
    ASSERT_NE(glowing->HoverPicture(), nullptr);
    EXPECT_EQ(glowing->HoverPicture()->width, 24) << "the glow over the effect picture";

    CIconMenuPlate plate(root, m_font.get(), 0, 0, kIconCell);
    int x = 0;
    int y = 0;
    CellCentre(plate, 2, &x, &y);
    EXPECT_EQ(plate.MouseMove(x, y), 1);
    EXPECT_EQ(plate.Hovered(), 2);

    IconDrawRecorder renderer;
    int depth = -1000;
    plate.Draw(&renderer, 0, 0, &depth);
    int32_t cx = 0;
    int32_t cy = 0;
    plate.CellPosition(2, &cx, &cy);
    // The flags gather over all recorded draws, so their order does not matter. The bare cell is
    // number 3, at 3 x 32 = 96 below the origin. Its picture fills the cell, so centring does not
    // shift it.
    bool glowShown = false;
    bool boxShown = false;
    bool cellShown = false;
    for (const IconDrawRecorder::Draw& draw : renderer.draws) {
        glowShown = glowShown || draw.sprite == glowing->HoverPicture();
        boxShown = boxShown || (draw.sprite && draw.sprite->height == 2 * kFixtureGlyphHeight);
        // A child without a picture shows the cell picture, centred.
        cellShown = cellShown || (draw.sprite && draw.sprite->width == 40 && draw.y == plate.OriginY() + 3 * 32);
    }
    EXPECT_TRUE(glowShown);
    EXPECT_TRUE(boxShown) << "the name's box, two lines high";
    EXPECT_TRUE(cellShown);

    // Leaving the menu clears the hover, which gives the disabled case below a clean start at -1.
    EXPECT_EQ(plate.MouseMove(-5, -5), 0);
    EXPECT_EQ(plate.Hovered(), -1);
    plate.m_enabled = 0;
    EXPECT_EQ(plate.MouseMove(x, y), 0) << "no hover while disabled";
    EXPECT_EQ(plate.Hovered(), -1);
}
