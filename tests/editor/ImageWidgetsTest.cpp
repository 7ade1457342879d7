// The editor's image widgets: the tile palette's stacking, hover highlight
// and click; the image overview's flowing rows and selection; the accessory
// preview's composed picture and its panning; and the image overview
// window that tells its owner when it goes.
#include "EditorBarsFixture.h"
#include "EditorMessages.h"
#include "TerrainTestSupport.h"

#include "editor/AccessoryList.h"
#include "editor/EditorShell.h"
#include "editor/ImageOverviewWindow.h"
#include "editor/ImageWidgets.h"
#include "effects/EffectProcessor.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// A sprite of width × height in one colour.
TSprite* WidgetSolid(int width, int height, uint16_t colour)
{
    std::vector<uint16_t> pixels(size_t(width * height), colour);
    return CreateSprite16(pixels.data(), width, height);
}

// The sprite is freed here once it has been added, so callers have nothing to release. Images are
// numbered in the order they are added to a list.
void AddWidgetImage(CImageManager& images, int list, int width, int height, uint16_t colour)
{
    TSprite* sprite = WidgetSolid(width, height, colour);
    images.AddImage(sprite, list, nullptr, -1);
    FreeSprite(&sprite);
}

// Collects what a widget reports. The widget hands back the pointer given to SetCallback, so the
// record must outlive the widget's last click.
struct PaletteClicks {
    std::vector<int32_t> items;
    static void Record(void* data, int32_t index, int32_t) { static_cast<PaletteClicks*>(data)->items.push_back(index); }
};

class ImageWidgetsTest : public EditorBarsFixture {
protected:
    // Puts the fixture's effect processor and scaled image manager behind the globals for the
    // length of one test. A derived fixture can already use both in its own constructor.
    ImageWidgetsTest()
    {
        m_oldEffects = g_EffectProcessor;
        g_EffectProcessor = &m_effects;
        m_oldScaled = g_ScaledImageManager;
        m_scaled = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
        g_ScaledImageManager = m_scaled.get();
        // The test source's six items: list 0, 8 wide, 10 high, colours 1-6.
        for (int i = 0; i < 6; ++i)
            AddWidgetImage(*m_images, 0, 8, 10, uint16_t(0x1000 * (i + 1)));
    }
    // The effects are destroyed while the global still points at them, and the old pointers come
    // back before the members are freed. Clearing the messages keeps them out of the next test.
    ~ImageWidgetsTest() override
    {
        m_effects.Destroy();
        g_EffectProcessor = m_oldEffects;
        g_ScaledImageManager = m_oldScaled;
        DeleteEditorMessages();
    }

    CEffectProcessor m_effects;
    CEffectProcessor* m_oldEffects = nullptr;
    std::unique_ptr<CImageManager> m_scaled;
    CImageManager* m_oldScaled = nullptr;
    CTestPaletteSource m_source;
};

TEST_F(ImageWidgetsTest, ThePaletteStacksItsItemsHighlightsTheHoveredOneAndReportsTheClick)
{
    CTilePalette palette;
    EXPECT_EQ(palette.Width(), 1);
    EXPECT_EQ(palette.Height(), 1);
    palette.SetSource(&m_source);
    EXPECT_EQ(palette.Width(), 8);
    // Six items of 10 rows each, with no gap between them; without a source the palette is 1 × 1.
    EXPECT_EQ(palette.Height(), 60);
    PaletteClicks clicks;
    palette.SetCallback(PaletteClicks::Record, &clicks);

    // Far from every item: nothing hovered.
    EXPECT_EQ(palette.MouseMove(50, 200), -1);
    BarsSurface plain(20, 70);
    palette.DrawToSurface(&plain.surface, 0, 0, 0);
    // Each item fills its 8 × 10 box with its own colour, so 80 matching pixels prove both its
    // place and its size.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plain.Count(uint16_t(0x1000 * (i + 1)), 0, 10 * i, 8, 10 * i + 10), 80) << "item " << i;
    EXPECT_EQ(palette.Hovered(), -1);
    EXPECT_EQ(palette.MouseUp(0, 0, 0), -1) << "nothing hovered";

    // Within five pixels of item 2 (and of item 1's last row: the later
    // item wins): hovered at the next draw.
    EXPECT_EQ(palette.MouseMove(12, 24), -1) << "outside the palette's width";
    BarsSurface lit(20, 70);
    palette.DrawToSurface(&lit.surface, 0, 0, 0);
    // MouseMove only notes the position; the hovered item and the shared highlight change when the
    // palette is drawn, so a draw has to come before these checks.
    EXPECT_EQ(palette.Hovered(), 2);
    EXPECT_EQ(CTilePalette::HighlightOwner(), &palette);
    EXPECT_EQ(CTilePalette::HighlightIndex(), 2);
    EXPECT_EQ(palette.MouseDown(0, 12, 24), 2);
    EXPECT_EQ(palette.MouseUp(1, 12, 24), -1) << "only the left button clicks";
    // The return value is 0 even for a click that counts; the item number reaches the owner
    // through the callback.
    EXPECT_EQ(palette.MouseUp(0, 12, 24), 0);
    EXPECT_EQ(clicks.items, std::vector<int32_t>{2});

    // A second palette's hover takes the highlight away.
    CTilePalette other;
    other.SetSource(&m_source);
    // The point is inside item 0 and seven rows from item 1, so only item 0 is in reach.
    other.MouseMove(3, 3);
    BarsSurface second(20, 70);
    other.DrawToSurface(&second.surface, 0, 0, 0);
    EXPECT_EQ(CTilePalette::HighlightOwner(), &other);
    EXPECT_EQ(CTilePalette::HighlightIndex(), 0);

    // Moving off every image: the owner's highlight goes on its next draw.
    other.MouseMove(19, 69);
    other.DrawToSurface(&second.surface, 0, 0, 0);
    EXPECT_EQ(other.Hovered(), -1);
    EXPECT_EQ(CTilePalette::HighlightOwner(), nullptr);
    // The highlight must not leave a node behind in the effect processor once it has no owner.
    EXPECT_EQ(m_effects.NodeCount(), 0);
}

TEST_F(ImageWidgetsTest, ThePaletteReadsItsSourceAgainWhenTheCountChanged)
{
    struct GrowingSource : CPaletteSource {
        int32_t count = 2;
        int32_t GetCount() override { return count; }
        // Item 1 names a missing image. It still counts as an item but takes no room: two items
        // are 10 high, and a third with a picture makes 20.
        void GetItem(int32_t index, int32_t* image, int32_t* list) override
        {
            *image = index == 1 ? 99 : index; // 99: a number the list lacks
            *list = 0;
        }
    } source;
    CTilePalette palette;
    palette.SetSource(&source);
    EXPECT_EQ(palette.ItemCount(), 2);
    EXPECT_EQ(palette.ItemSlot(1), -1) << "a missing image is no item picture";
    EXPECT_EQ(palette.Height(), 10);
    source.count = 3;
    // Refresh compares the source's count with the one read before and returns 1 when it has read
    // the items again.
    EXPECT_EQ(palette.Refresh(), 1);
    EXPECT_EQ(palette.ItemCount(), 3);
    EXPECT_EQ(palette.Height(), 20);
    palette.SetSource(nullptr);
    EXPECT_EQ(palette.ItemCount(), 0);
    EXPECT_EQ(palette.Width(), 1);
    EXPECT_EQ(palette.Height(), 1);
}

TEST_F(ImageWidgetsTest, TheOverviewWrapsRowsAndFramesTheSelectedImage)
{
    // List 2 of the scaled lists: 10 × 5, 10 × 8, 10 × 4.
    AddWidgetImage(*m_scaled, 2, 10, 5, 0x1111);
    AddWidgetImage(*m_scaled, 2, 10, 8, 0x2222);
    AddWidgetImage(*m_scaled, 2, 10, 4, 0x3333);
    CImageListView view;
    EXPECT_EQ(view.Width(), 0);
    PaletteClicks picks;
    view.SetCallback(PaletteClicks::Record, &picks);
    // The first number picks the image in list 2, the second is what the callback reports when the
    // entry is selected.
    view.AddImage(0, 100);
    view.AddImage(1, 101);
    view.AddImage(2, 102);
    EXPECT_EQ(view.Entries()[0].x, -1) << "no place before the first draw";
    // Places are set by drawing, so a click before the first draw hits nothing, even at (0, 0).
    EXPECT_EQ(view.MouseDown(0, 0, 0), 0);
    EXPECT_TRUE(picks.items.empty()) << "an entry not drawn yet is not hit";

    BarsSurface clip(25, 30);
    view.DrawToSurface(&clip.surface, 0, 0, 0);
    // Row 0 holds two (0 and 12); the third starts a row 2 below the taller.
    EXPECT_EQ(view.Entries()[1].x, 12);
    EXPECT_EQ(view.Entries()[2].x, 0);
    EXPECT_EQ(view.Entries()[2].y, 10);
    EXPECT_EQ(view.Width(), 25);
    EXPECT_EQ(view.Height(), 14);
    EXPECT_EQ(clip.Count(0x3333, 0, 10, 10, 14), 40);

    // The point (3, 12) is inside the third entry, which covers x 0 to 9 and y 10 to 13.
    EXPECT_EQ(view.MouseDown(1, 3, 12), 0) << "any button selects";
    EXPECT_EQ(view.Selected(), 2);
    EXPECT_EQ(picks.items, std::vector<int32_t>{102});
    BarsSurface framed(25, 30);
    view.DrawToSurface(&framed.surface, 0, 0, 0);
    // The frame runs just outside the picture: the row below its last row 13 and the column right
    // of its last column 9.
    EXPECT_EQ(framed.At(0, 14), 0xFFFF) << "the frame's bottom edge";
    EXPECT_EQ(framed.At(10, 12), 0xFFFF) << "the frame's right edge";
    EXPECT_EQ(framed.At(5, 12), 0x3333) << "the inside stays";

    view.Clear();
    EXPECT_TRUE(view.Entries().empty());
    EXPECT_EQ(view.Selected(), -1);
}

// Adds an accessory list with three small definitions, whose tiles use the two 64 × 64 images put
// into scaled list 2.
class AccessoryPreviewTest : public ImageWidgetsTest {
protected:
    AccessoryPreviewTest() : m_accessories(&m_rules)
    {
        m_oldList = g_AccessoryList;
        // The list is made global and the terrain is added before the text is loaded, since the
        // tile lines refer to terrain 0.
        g_AccessoryList = &m_accessories;
        AddWidgetImage(*m_scaled, 2, 64, 64, 0x0F0F);
        AddWidgetImage(*m_scaled, 2, 64, 64, 0xF0F0);
        m_rules.AddTerrain("none");
        // 0: one tile; 1: a 2 × 1 piece; 2: a 3 × 3 piece with one tile.
        // Tiles: picture, x, y, terrain.
        LoadAccessoryText(m_accessories, "startdef accessory first\n"
                                         "tile 0 0 0 0\n"
                                         "enddef accessory\n"
                                         "startdef accessory pair\n"
                                         "tile 0 0 0 0\n"
                                         "tile 1 1 0 0\n"
                                         "enddef accessory\n"
                                         "startdef accessory big\n"
                                         "size 3 3\n"
                                         "tile 1 2 2 0\n"
                                         "enddef accessory\n"
                                         "endsection accessories\n");
    }
    ~AccessoryPreviewTest() override { g_AccessoryList = m_oldList; }

    // Must stay declared above m_accessories: members are built in this order, and the list takes
    // the address of the rules.
    CTerrainRules m_rules;
    CAccessoryList m_accessories;
    CAccessoryList* m_oldList = nullptr;
};

TEST_F(AccessoryPreviewTest, ComposesTheAccessorysTilesAndRefusesNumbersOutOfRange)
{
    ASSERT_EQ(m_accessories.GetCount(), 3);
    CAccessoryPreview preview;
    // Number 0 is refused although the list has an entry there; with three entries only 1 and 2
    // can be shown. The messages are cleared each round so that exactly one is counted per
    // refusal.
    for (const int32_t n : {0, -1, 3}) {
        DeleteEditorMessages();
        preview.SetAccessory(n);
        EXPECT_FALSE(preview.HasPicture()) << n;
        EXPECT_EQ(EditorMessageTexts().size(), 1u) << n;
    }
    EXPECT_EQ(preview.MouseDown(0, 5, 5), 0);
    preview.MouseMove(50, 50);
    EXPECT_EQ(preview.OffsetX(), 0) << "no picture, no drag";

    preview.SetAccessory(1);
    ASSERT_TRUE(preview.HasPicture());
    // Two tiles side by side at 64 pixels each give 128 × 64.
    EXPECT_EQ(preview.PictureWidth(), 128);
    EXPECT_EQ(preview.PictureHeight(), 64);
    BarsSurface clip(200, 100);
    preview.DrawToSurface(&clip.surface, 0, 0, 0);
    // Centred: (200 - 128) / 2 = 36, (100 - 64) / 2 = 18.
    EXPECT_EQ(clip.At(36, 18), 0x0F0F);
    EXPECT_EQ(clip.At(36 + 64, 18), 0xF0F0);
    EXPECT_EQ(clip.At(35, 18), 0);

    // A smaller picture stays centred whatever the drag.
    preview.MouseDown(0, 10, 10);
    preview.MouseMove(40, 30);
    preview.MouseUp(0, 40, 30);
    preview.DrawToSurface(&clip.surface, 0, 0, 0);
    EXPECT_EQ(preview.OffsetX(), 36);
    EXPECT_EQ(preview.OffsetY(), 18);

    // The given size of 3 × 3 sets the picture, 3 * 64 = 192, although only one tile is placed.
    // That tile starts at 128, so (130, 130) falls inside it.
    preview.SetAccessory(2);
    EXPECT_EQ(preview.PictureWidth(), 192);
    BarsSurface big(192, 192);
    preview.DrawToSurface(&big.surface, 0, 0, 0);
    EXPECT_EQ(big.At(130, 130), 0xF0F0) << "its one tile at (2, 2)";
    EXPECT_EQ(big.At(10, 10), 0) << "untiled parts stay transparent";
}

TEST_F(AccessoryPreviewTest, ALargerPictureCanBeDraggedButNeverShowsAGap)
{
    CAccessoryPreview preview;
    preview.SetAccessory(1); // 128 × 64
    BarsSurface clip(100, 40);
    preview.DrawToSurface(&clip.surface, 0, 0, 0);
    // Centring also works for a picture larger than the surface: (100 - 128) / 2 = -14 and (40 -
    // 64) / 2 = -12.
    EXPECT_EQ(preview.OffsetX(), -14);
    EXPECT_EQ(preview.OffsetY(), -12);
    // The drags add up, each starting from the offset the last one left. The lower limits are 100
    // - 128 = -28 and 40 - 64 = -24, and the last drag gives -28 + 10 = -18 and -24 + 5 = -19.
    struct Drag {
        int dx, dy;
        int32_t x, y;
    } drags[] = {
        {50, 50, 0, 0},        // right and down: stops at the left and top edges
        {-500, -500, -28, -24}, // far left and up: stops at the other edges
        {10, 5, -18, -19},
    };
    for (const Drag& d : drags) {
        preview.MouseDown(0, 200, 200);
        preview.MouseMove(200 + d.dx, 200 + d.dy);
        // The release at (0, 0) must not move the picture; only MouseMove does, otherwise the
        // first drag would end at the far limits.
        preview.MouseUp(0, 0, 0);
        preview.DrawToSurface(&clip.surface, 0, 0, 0);
        EXPECT_EQ(preview.OffsetX(), d.x) << d.dx;
        EXPECT_EQ(preview.OffsetY(), d.y) << d.dy;
    }
}

// Keeps the order of reports: the number of a picked entry, or -1 when the window goes.
struct OverviewOwner {
    std::vector<int32_t> entries;
    static void Told(void* data, int32_t entry, CImageOverviewWindow*)
    {
        static_cast<OverviewOwner*>(data)->entries.push_back(entry);
    }
};

TEST_F(ImageWidgetsTest, ClosingTheOverviewsFormClosesTheWindowAndTellsTheOwner)
{
    std::filesystem::create_directories("bmg");
    // The layouts have to be on disk before the window is built, because its inner plate comes
    // from them.
    ASSERT_TRUE(WriteSampleEditorLayouts("."));
    AddWidgetImage(*m_scaled, 2, 16, 16, 0x4444);
    OverviewOwner owner;
    auto* window = new CImageOverviewWindow(OverviewOwner::Told, &owner);
    ASSERT_NE(window->InnerPlate(), nullptr) << "the layout holds the window";
    // The plate manager runs the window from here on, and the test does not delete it.
    g_PlateManager->AddPlate(14, window, 50, 50, 1);
    window->AddImage(0, 7);
    // Painting the form draws the list inside it, which gives the entry the place the click below
    // needs.
    window->InnerPlate()->Paint();
    ASSERT_EQ(window->ListView()->Entries().size(), 1u);
    const CImageListView::TEntry entry = window->ListView()->Entries()[0];
    ASSERT_NE(entry.x, -1) << "drawn with the form";
    window->ListView()->MouseDown(0, entry.x + 1, entry.y + 1);
    EXPECT_EQ(owner.entries, std::vector<int32_t>{7});

    window->InnerPlate()->Close();
    // Closing takes two updates: the first passes the form's close on to the window, the second
    // removes the window and tells the owner. The window pointer must not be used after the
    // second.
    g_PlateManager->Update(1);
    EXPECT_TRUE(window->IsClosing()) << "the form's close reaches the window";
    g_PlateManager->Update(1);
    EXPECT_EQ(owner.entries, (std::vector<int32_t>{7, -1}));
    EXPECT_EQ(g_PlateManager->FindPlate(kImageOverviewObject, nullptr), nullptr);
}

} // namespace
