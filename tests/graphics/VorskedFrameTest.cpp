// Frames through the headless render library, as the game's frame functions
// drive them.
#include "graphics/VorskedBinding.h"

#include "graphics/Sprite.h"
#include "SpriteTestUtil.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Gives every test a started headless library with a 640 x 480 screen of 5-6-5 pixels. The session
// is a member, so it exists before SetUp and outlives the test body.
class VorskedFrame : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the renderer
    // and the surface without checking them for null.
    void SetUp() override { ASSERT_EQ(StartRenderLibrary(1), 1); }

    // The position must lie on the surface: PixelAddress returns null outside it, and the result
    // is read at once.
    uint16_t Pixel(int x, int y) { return *g_VorskedSurface->PixelAddress(x, y); }

    RenderSession m_session;
};

// Expects width * height pixels, row after row, with 0 for transparent ones. The returned pointer
// owns the sprite.
SpritePtr MakeSprite(const std::vector<uint16_t>& pixels, int width, int height)
{
    return SpritePtr(CreateSprite16(pixels.data(), width, height));
}

// Ends a frame that DllVorskedStartFrame began. The order matters: RenderToSurface draws what was
// submitted up to then, and ShowSurface adds what came after it.
void FinishVorskedFrame()
{
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
}

// The three colours at full strength in 5-6-5 pixels: 31 << 11 = 0xF800, 63 << 5 = 0x07E0 and 31 =
// 0x001F.
constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kGreen565 = 0x07E0;
constexpr uint16_t kBlue565 = 0x001F;

// Where a virtual operation sits in its object's table (Itanium C++ ABI).
template <class Member>
ptrdiff_t SlotOf(Member member)
{
    // In this ABI a pointer to a virtual member is two words: 1 plus the byte offset in the table,
    // then an adjustment to the object. With 8-byte pointers, slot 6 is stored as 6 * 8 + 1 = 49,
    // and (49 - 1) / 8 gives 6 again. A non-virtual member would hold its address here and give a
    // meaningless slot.
    struct {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } raw;
    static_assert(sizeof member == sizeof raw);
    // A member pointer cannot be cast to an integer, so its bytes are copied.
    std::memcpy(&raw, &member, sizeof raw);
    return ptrdiff_t((raw.pointer - 1) / sizeof(void*));
}

} // namespace

TEST(VorskedInterface, OperationsSitAtTheirNumbers)
{
#if defined(__x86_64__) || defined(__i386__)
    // Pairs of the slot found and the slot required. Callers reach the library's objects by table
    // position, so a virtual function added, removed or moved in these classes shifts every slot
    // after it. Other processors may mark virtual members differently, so only x86 is checked.
    const std::pair<ptrdiff_t, ptrdiff_t> renderer[] = {
        {SlotOf(&VorskedRenderer::SetViewPosition), 6},
        {SlotOf(&VorskedRenderer::DrawSortedSprite), 8},
        {SlotOf(&VorskedRenderer::DrawSprite), 10},
        {SlotOf(&VorskedRenderer::EndScene), 11},
        {SlotOf(&VorskedRenderer::DrawSpriteAlpha), 13},
        {SlotOf(&VorskedRenderer::FillBox), 14},
        {SlotOf(&VorskedRenderer::RenderToSurface), 15},
        {SlotOf(&VorskedRenderer::ShowSurface), 16},
        {SlotOf(&VorskedRenderer::EmitNormalLight), 18},
        {SlotOf(&VorskedRenderer::EmitCylinderLight), 23},
        {SlotOf(&VorskedRenderer::SetSpriteDepthBox), 25},
        {SlotOf(&VorskedRenderer::SetModeSetting), 48},
        {SlotOf(&VorskedRenderer::FrameRateSample), 49},
        {SlotOf(&VorskedRenderer::SetFogSpeed), 50},
        {SlotOf(&VorskedRenderer::SetDisplaySetting), 51},
        {SlotOf(&VorskedRenderer::ShroudGrid), 55},
        {SlotOf(&VorskedRenderer::RevealShroud), 56},
        {SlotOf(&VorskedRenderer::DrawGrabbedFrame), 67},
        {SlotOf(&VorskedTextureCache::ReleaseAll), 1},
        {SlotOf(&VorskedTextureCache::Release), 2},
        {SlotOf(&VorskedSurface::Lock), 1},
        {SlotOf(&VorskedSurface::Unlock), 2},
        {SlotOf(&VorskedSurface::PixelAddress), 3},
        {SlotOf(&VorskedSurface::Pixels), 4},
        {SlotOf(&VorskedSurface::Width), 7},
        {SlotOf(&VorskedSurface::Height), 8},
        {SlotOf(&VorskedSurface::Pitch), 9},
        {SlotOf(&VorskedSurface::CopyPixels), 11},
    };
    for (size_t i = 0; i < std::size(renderer); ++i)
        EXPECT_EQ(renderer[i].first, renderer[i].second) << "entry " << i;
#else
    GTEST_SKIP() << "table positions are checked on x86";
#endif
}

TEST_F(VorskedFrame, SubmissionsWaitForRenderToSurface)
{
    // Written straight into the surface, so that a frame drawn too early would be seen to replace
    // it.
    g_VorskedSurface->PixelAddress(5, 5)[0] = 0x1234; // last frame's picture
    DllVorskedStartFrame(1);
    g_VorskedRenderer->SetViewPosition(0, 0);
    // The arguments are x, y, depth, width, height and then red, green and blue.
    g_VorskedRenderer->FillBox(0, 0, 0, 10, 10, 255, 0, 0);
    g_VorskedRenderer->EndScene();
    EXPECT_EQ(Pixel(5, 5), 0x1234) << "nothing is drawn before operation 15";

    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    EXPECT_EQ(Pixel(5, 5), kRed565);
    // The box covers 0 to 9, so (10, 10) is the first pixel outside it.
    EXPECT_EQ(Pixel(10, 10), 0) << "the rest of the frame starts black";

    // Later drawing lands on the finished picture at operation 16.
    g_VorskedRenderer->FillBox(8, 8, 1000, 4, 4, 0, 255, 0);
    EXPECT_EQ(Pixel(9, 9), kRed565);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
    EXPECT_EQ(Pixel(9, 9), kGreen565);
    EXPECT_EQ(Pixel(5, 5), kRed565);
    // The second box covers 8 to 11 both ways, so this is its last pixel and lies outside the red
    // one.
    EXPECT_EQ(Pixel(11, 11), kGreen565);

    // The surface keeps the finished frame until the next one is drawn.
    DllVorskedStartFrame(2);
    // Starting a frame does not clear the surface; the black background comes with
    // RenderToSurface.
    EXPECT_EQ(Pixel(9, 9), kGreen565);
}

TEST_F(VorskedFrame, UnfinishedFrameLeavesNothingBehind)
{
    // This frame gets neither a render nor an end, so only the next start can drop its white box.
    // If the box stayed queued, (1, 1) would be white.
    DllVorskedStartFrame(1);
    g_VorskedRenderer->FillBox(0, 0, 0, 4, 4, 255, 255, 255);
    // The frame is abandoned before operation 15.
    DllVorskedStartFrame(2);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
    EXPECT_EQ(Pixel(1, 1), 0);
}

TEST_F(VorskedFrame, LargerDepthLiesFurtherBack)
{
    DllVorskedStartFrame(1);
    // Submitted front first: the depth, not the order, decides.
    g_VorskedRenderer->FillBox(0, 0, -10000, 4, 4, 0, 0, 255);
    g_VorskedRenderer->FillBox(0, 0, 0, 8, 8, 0, 255, 0);
    g_VorskedRenderer->FillBox(0, 0, 100, 12, 12, 255, 0, 0);
    // Equal depths: the later submission lies on top.
    g_VorskedRenderer->FillBox(20, 0, 5, 4, 4, 255, 0, 0);
    g_VorskedRenderer->FillBox(20, 0, 5, 4, 4, 0, 255, 0);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();

    EXPECT_EQ(Pixel(1, 1), kBlue565);
    EXPECT_EQ(Pixel(5, 5), kGreen565);
    EXPECT_EQ(Pixel(10, 10), kRed565);
    EXPECT_EQ(Pixel(21, 1), kGreen565);
}

TEST_F(VorskedFrame, BoxesAreClippedToTheScreen)
{
    DllVorskedStartFrame(1);
    // Covers -5 to 4 both ways, which leaves 5 x 5 = 25 pixels on the screen.
    g_VorskedRenderer->FillBox(-5, -5, 0, 10, 10, 255, 0, 0);
    // Covers 635 and 475 onwards; up to 639 and 479 that is 25 pixels again.
    g_VorskedRenderer->FillBox(635, 475, 0, 100, 100, 0, 255, 0);
    // From here on the boxes are blue and must leave nothing: one beyond the right edge, one of
    // width 0 and one of negative width.
    g_VorskedRenderer->FillBox(700, 10, 0, 5, 5, 0, 0, 255);
    g_VorskedRenderer->FillBox(10, 10, 0, 0, 5, 0, 0, 255);
    g_VorskedRenderer->FillBox(10, 10, 0, -4, 5, 0, 0, 255);
    // 2147483000 + 2000 is more than a 32-bit int can hold. A wrapped right edge would be
    // negative, so clipping must cope with the sum.
    g_VorskedRenderer->FillBox(2147483000, 2147483000, 0, 2000, 2000, 0, 0, 255);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);

    std::vector<uint16_t> screen = ReadScreen();
    size_t red = 0, green = 0, other = 0;
    for (uint16_t pixel : screen) {
        red += pixel == kRed565;
        green += pixel == kGreen565;
        // Counts stray pixels, among them any blue from the boxes that should vanish.
        other += pixel != 0 && pixel != kRed565 && pixel != kGreen565;
    }
    EXPECT_EQ(red, 25u);
    EXPECT_EQ(green, 25u);
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(Pixel(4, 4), kRed565);
    EXPECT_EQ(Pixel(639, 479), kGreen565);
}

TEST_F(VorskedFrame, SurfaceFollowsTheConfiguration)
{
    struct Case {
        int width;
        int height;
        bool pixels555;
        // In 5-6-5 the parts are 31 << 11, 32 << 5 and 8, together 0xFC08; in 5-5-5 they are 31 <<
        // 10, 16 << 5 and 8, together 0x7E08.
        uint16_t orange; // the colour (255, 128, 64)
    };
    // The last two cases keep the size and change only the pixel format, so a format change alone
    // must take effect too.
    const Case cases[] = {
        {800, 600, false, 0xFC08},
        {1024, 768, true, 0x7E08},
        {640, 480, true, 0x7E08},
        {640, 480, false, 0xFC08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.pixels555 ? " 5-5-5" : " 5-6-5"));
        ASSERT_EQ(ApplyScreen(c.width, c.height, c.pixels555), 1);
        EXPECT_EQ(g_VorskedSurface->Width(), c.width);
        EXPECT_EQ(g_VorskedSurface->Height(), c.height);
        // The pitch is in bytes, two for each pixel.
        EXPECT_EQ(g_VorskedSurface->Pitch(), c.width * 2);
        EXPECT_EQ(g_VorskedDisplay565, c.pixels555 ? 0 : 1);
        EXPECT_EQ(g_ScreenCentreX, c.width / 2);
        EXPECT_EQ(g_ScreenCentreY, c.height / 2);
        VorskedConfiguration now = CurrentVorskedConfiguration();
        // The mode is looked up from the size: the position of 640, 800 or 1024 in the library's
        // list.
        EXPECT_EQ(now.mode, c.width == 640 ? 0 : c.width == 800 ? 1 : 2);

        DllVorskedStartFrame(0);
        // Fills the last two columns and rows, so the pixel at width - 3 lies just outside. A
        // surface still using the old size or pitch would put it elsewhere.
        g_VorskedRenderer->FillBox(c.width - 2, c.height - 2, 0, 2, 2, 255, 128, 64);
        g_VorskedRenderer->EndScene();
        g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
        g_VorskedRenderer->ShowSurface(g_VorskedSurface);
        DllVorskedEndFrame();
        EXPECT_EQ(Pixel(c.width - 1, c.height - 1), c.orange);
        EXPECT_EQ(Pixel(c.width - 3, c.height - 1), 0);
    }
}

TEST_F(VorskedFrame, SizesOutsideTheListAreRefused)
{
    // In the last pair both numbers occur in the list, but not together; width and height must
    // match the same entry.
    const int sizes[][2] = {{720, 400}, {0, 0}, {-640, -480}, {640, 600}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        EXPECT_EQ(ApplyScreen(size[0], size[1], false), 0);
        // A refusal must come before anything is changed, so the surface keeps its starting size.
        EXPECT_EQ(g_VorskedSurface->Width(), 640);
        EXPECT_EQ(g_VorskedSurface->Height(), 480);
        EXPECT_EQ(CurrentVorskedConfiguration().width, 640);
        EXPECT_EQ(g_VorskedImplementation, 1) << "a refused block leaves the library loaded";
    }
}

TEST_F(VorskedFrame, SurfaceOperations)
{
    VorskedSurface& surface = *g_VorskedSurface;
    EXPECT_EQ(surface.Lock(), 1);
    uint16_t* pixels = surface.Pixels();
    ASSERT_NE(pixels, nullptr);
    // Each pixel holds its own index cut to 16 bits, so a read from a wrong row or column shows
    // up. The expected values below are cut in the same way.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels[y * 640 + x] = uint16_t(y * 640 + x);
    surface.Unlock();

    // The address is the same as the one given while the surface was locked.
    EXPECT_EQ(surface.PixelAddress(0, 0), pixels);
    EXPECT_EQ(surface.PixelAddress(3, 2), pixels + 2 * 640 + 3);
    EXPECT_EQ(surface.PixelAddress(639, 479), pixels + 479 * 640 + 639);
    // The nearest position beyond each of the four edges; each gives null rather than a
    // neighbouring pixel.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{640, 0}, std::pair{0, 480}})
        EXPECT_EQ(surface.PixelAddress(x, y), nullptr) << x << ", " << y;

    // A box inside the surface.
    std::vector<uint16_t> box(3 * 2, 0xEEEE);
    // Rows are packed tightly in the target: the second one starts after 3 pixels, not after the
    // surface's 640.
    ASSERT_EQ(surface.CopyPixels(box.data(), 10, 20, 3, 2), 1);
    EXPECT_EQ(box, (std::vector<uint16_t>{uint16_t(20 * 640 + 10), uint16_t(20 * 640 + 11), uint16_t(20 * 640 + 12),
                                          uint16_t(21 * 640 + 10), uint16_t(21 * 640 + 11),
                                          uint16_t(21 * 640 + 12)}));

    // A box over the corner: only the part on the surface is copied.
    std::vector<uint16_t> corner(4 * 2, 0xEEEE);
    // Columns 640 and 641 do not exist. The target keeps its row width of 4, and the entries for
    // them keep the 0xEEEE they had.
    ASSERT_EQ(surface.CopyPixels(corner.data(), 638, 478, 4, 2), 1);
    EXPECT_EQ(corner, (std::vector<uint16_t>{uint16_t(478 * 640 + 638), uint16_t(478 * 640 + 639), 0xEEEE, 0xEEEE,
                                             uint16_t(479 * 640 + 638), uint16_t(479 * 640 + 639), 0xEEEE,
                                             0xEEEE}));
    std::vector<uint16_t> before(2 * 2, 0xEEEE);
    ASSERT_EQ(surface.CopyPixels(before.data(), -1, -1, 2, 2), 1);
    // Only the box's last pixel meets the surface, at (0, 0), where the index is 0. The copy has
    // to skip the same rows and columns in the target as it clips from the source.
    EXPECT_EQ(before, (std::vector<uint16_t>{0xEEEE, 0xEEEE, 0xEEEE, 0}));
    // A box without area is refused before the null target is touched.
    EXPECT_EQ(surface.CopyPixels(nullptr, 0, 0, -1, -1), 0);

    std::vector<uint16_t> whole = ReadScreen();
    ASSERT_EQ(whole.size(), 640u * 480u);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), pixels));
}

TEST_F(VorskedFrame, OtherOperationsOnTheFrameRoad)
{
    DllVorskedStartFrame(1);
    g_VorskedRenderer->SetViewPosition(0, 0);
    g_VorskedRenderer->SetDisplaySetting(3);
    const int32_t box[6] = {1, 2, 3, 4, 5, 6};
    g_VorskedRenderer->SetSpriteDepthBox(box);
    // The three sprite calls with a null sprite must be accepted and draw nothing, without
    // disturbing the box that follows.
    g_VorskedRenderer->DrawSprite(nullptr, 0, 0, 0, 0, 0, 0, 0);
    g_VorskedRenderer->DrawSpriteAlpha(nullptr, 0, 0, 0, 0, 0, 0, 255, 0, 1);
    g_VorskedRenderer->DrawSortedSprite(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0);
    g_VorskedRenderer->FillBox(0, 0, 0, 2, 2, 0, 0, 255);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
    EXPECT_EQ(Pixel(0, 0), kBlue565);
    EXPECT_GE(g_VorskedRenderer->FrameRateSample(), 0);
}

TEST_F(VorskedFrame, TextureCacheReleaseKeepsBoxes)
{
    DllVorskedStartFrame(1);
    g_VorskedRenderer->FillBox(0, 0, 0, 2, 2, 0, 0, 255);
    // Releasing a null sprite is allowed. Boxes hold no texture, so neither release may drop the
    // one already queued.
    g_VorskedTextureCache->Release(nullptr, 1);
    g_VorskedTextureCache->ReleaseAll();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    EXPECT_EQ(Pixel(1, 1), kBlue565);
}

// A 3 x 2 sprite with two transparent pixels: A 0 B / C D 0.
constexpr uint16_t kA = 0x1111, kB = 0x2222, kC = 0x3333, kD = 0x4444;
const std::vector<uint16_t> kSpritePixels = {kA, 0, kB, kC, kD, 0};

TEST_F(VorskedFrame, SpritesLandWithTheirTopLeftAtThePosition)
{
    SpritePtr sprite = MakeSprite(kSpritePixels, 3, 2);
    DllVorskedStartFrame(1);
    // A blue background makes transparent pixels visible as blue, where black could also be a
    // pixel written as 0.
    g_VorskedRenderer->FillBox(0, 0, 10, 640, 480, 0, 0, 255); // background
    g_VorskedRenderer->DrawSprite(sprite.get(), 5, 7, 0, 0, 0, 0, 0);
    // Partly off the screen: only its D lands, at (0, 0).
    g_VorskedRenderer->DrawSprite(sprite.get(), -1, -1, 0, 0, 0, 0, 0);
    // The opposite corner: only the first pixel, A, fits on the screen.
    g_VorskedRenderer->DrawSprite(sprite.get(), 639, 479, 0, 0, 0, 0, 0);
    FinishVorskedFrame();

    // One column wider than the sprite, so a row that ran past its width would be noticed.
    const uint16_t expected[2][4] = {{kA, kBlue565, kB, kBlue565}, {kC, kD, kBlue565, kBlue565}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(5 + x, 7 + y), expected[y][x]) << x << ", " << y;
    EXPECT_EQ(Pixel(0, 0), kD);
    EXPECT_EQ(Pixel(1, 0), kBlue565);
    EXPECT_EQ(Pixel(639, 479), kA);
}

TEST_F(VorskedFrame, SortedSpritesTakeTheirPlaceBetweenOtherDraws)
{
    SpritePtr sprite = MakeSprite(kSpritePixels, 3, 2);
    DllVorskedStartFrame(1);
    // The view position does not shift what follows; the sprites still land at the positions
    // passed to them.
    g_VorskedRenderer->SetViewPosition(100, 200);
    // The number after the position is the depth. At 50 this sprite lies behind the red box of
    // depth 0, which hides its A.
    g_VorskedRenderer->DrawSortedSprite(sprite.get(), 10, 10, 50, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 1, 255,
                                        0);
    const int32_t box[6] = {1, 2, 3, 4, 5, 6};
    g_VorskedRenderer->SetSpriteDepthBox(box);
    g_VorskedRenderer->FillBox(10, 10, 0, 1, 1, 255, 0, 0);  // before the first sprite
    g_VorskedRenderer->FillBox(20, 10, 60, 3, 2, 0, 255, 0); // behind the second
    // Depth -5 lies in front of the green box at 60, so A covers it and the gap beside A lets it
    // through.
    g_VorskedRenderer->DrawSortedSprite(sprite.get(), 20, 10, -5, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 1, 255,
                                        0);
    FinishVorskedFrame();
    EXPECT_EQ(Pixel(10, 10), kRed565);
    EXPECT_EQ(Pixel(12, 10), kB);
    EXPECT_EQ(Pixel(20, 10), kA);
    EXPECT_EQ(Pixel(21, 10), kGreen565) << "transparent pixels show what lies behind";
}

TEST_F(VorskedFrame, AlphaSpritesBlendOverTheBackground)
{
    struct Case {
        bool pixels555;
        int32_t alpha;
        // Full red in the format of the case, 0xF800 or 0x7C00. It must also show through the
        // sprite's transparent pixels, whatever the alpha.
        uint16_t background; // what the box gives
        // For alpha 128 in 5-6-5: A gives 0x0888 and red 0x7800, together 0x8088. The mask removes
        // the bit that each colour part would shift into the part below it. Alpha 128 and alpha
        // 100 both give this even mix; 255 shows the sprite alone and 0 the background alone.
        uint16_t expectedA;
    };
    // Half blend: ((s >> 1) & m) + ((d >> 1) & m), m = 0x7BEF or 0x3DEF.
    const Case cases[] = {
        {false, 255, 0xF800, kA},
        {false, 128, 0xF800, uint16_t(((kA >> 1) & 0x7BEF) + ((0xF800 >> 1) & 0x7BEF))},
        {false, 0, 0xF800, 0xF800},
        {true, 255, 0x7C00, kA},
        {true, 100, 0x7C00, uint16_t(((kA >> 1) & 0x3DEF) + ((0x7C00 >> 1) & 0x3DEF))},
    };
    SpritePtr sprite = MakeSprite(kSpritePixels, 3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pixels555 ? "5-5-5" : "5-6-5") << " alpha " << c.alpha);
        // The pixel format selects the blend mask, so it has to be set before the frame starts.
        ASSERT_EQ(ApplyScreen(640, 480, c.pixels555), 1);
        DllVorskedStartFrame(1);
        g_VorskedRenderer->FillBox(0, 0, 1, 10, 10, 255, 0, 0);
        g_VorskedRenderer->DrawSpriteAlpha(sprite.get(), 2, 2, 0, 0, 0, 0, c.alpha, 0, 1);
        FinishVorskedFrame();
        EXPECT_EQ(Pixel(2, 2), c.expectedA);
        EXPECT_EQ(Pixel(3, 2), c.background);
    }
}

TEST_F(VorskedFrame, ReleasedSpritesAreNotDrawn)
{
    SpritePtr kept = MakeSprite(kSpritePixels, 3, 2);
    SpritePtr freed = MakeSprite(kSpritePixels, 3, 2);
    SpritePtr hooked = MakeSprite(kSpritePixels, 3, 2);
    DllVorskedStartFrame(1);
    g_VorskedRenderer->DrawSprite(kept.get(), 0, 0, 0, 0, 0, 0, 0);
    g_VorskedRenderer->DrawSprite(freed.get(), 10, 0, 0, 0, 0, 0, 0);
    // The same sprite is queued a second time, blended; one release has to drop both draws.
    g_VorskedRenderer->DrawSpriteAlpha(freed.get(), 20, 0, 0, 0, 0, 0, 128, 0, 1);
    g_VorskedRenderer->DrawSprite(hooked.get(), 30, 0, 0, 0, 0, 0, 0);
    // The owners free the pictures before the frame is drawn.
    g_VorskedTextureCache->Release(freed.get(), 1);
    freed.reset();
    // Takes the game's own way to the library instead of calling the cache directly, and must have
    // the same effect.
    ReleaseSpriteTexture(hooked.get(), 1);
    hooked.reset();
    FinishVorskedFrame();
    EXPECT_EQ(Pixel(0, 0), kA);
    EXPECT_EQ(Pixel(10, 0), 0);
    EXPECT_EQ(Pixel(20, 0), 0);
    EXPECT_EQ(Pixel(30, 0), 0);

    // Dropping every texture drops every queued sprite but not the boxes.
    DllVorskedStartFrame(2);
    // This sprite was drawn in the last frame and still exists; the black pixel below is due to
    // ReleaseAll alone.
    g_VorskedRenderer->DrawSprite(kept.get(), 0, 0, 0, 0, 0, 0, 0);
    g_VorskedRenderer->FillBox(10, 0, 0, 1, 1, 0, 0, 255);
    g_VorskedTextureCache->ReleaseAll();
    FinishVorskedFrame();
    EXPECT_EQ(Pixel(0, 0), 0);
    EXPECT_EQ(Pixel(10, 0), kBlue565);

    // With the library gone, releasing reaches nothing.
    VorskedUnload();
    // The cache pointer is null after the unload, so the function has to check it before calling.
    ReleaseSpriteTexture(kept.get(), 1);
}

// The library's fog pass runs once at the frame's render, with the points
// handed to it since the frame began, at the speed it was given (0 to 4).
TEST_F(VorskedFrame, TheFogPassLowersTheShroudAroundTheFramesExplorersAtItsSpeed)
{
    // The grid belongs to the library and is changed in place, so the references taken below see
    // each frame's result.
    uint8_t* grid = g_VorskedRenderer->ShroudGrid();
    std::fill(grid, grid + 513 * 1025, uint8_t(0x2F));
    // The grid has 513 cells to a row, and each cell is 64 units wide: 10 * 64 + 32 = 672 and 20 *
    // 64 + 32 = 1312.
    uint8_t& cell = grid[10 + 20 * 513]; // its centre is (672, 1312)
    // Its centre is 2 * 64 = 128 units away, beyond the reach of 64 used below.
    uint8_t& beside = grid[12 + 20 * 513];
    int32_t counter = 0;
    // Draws one whole frame. The point is handed over after the start, because the start discards
    // earlier ones.
    auto frame = [&](bool explore) {
        DllVorskedStartFrame(++counter);
        if (explore)
            g_VorskedRenderer->RevealShroud(672, 1312, 64);
        FinishVorskedFrame();
    };

    frame(true);
    EXPECT_EQ(cell, 0x2E) << "speed 0 lowers one level a frame";
    EXPECT_EQ(beside, 0x2F) << "two cells off lies out of sight";
    frame(false);
    EXPECT_EQ(cell, 0x2E) << "a frame without explorers lowers nothing";
    g_VorskedRenderer->SetFogSpeed(4);
    frame(true);
    // Speed s lowers s + 1 levels a frame: 0x2E - 5 = 0x29.
    EXPECT_EQ(cell, 0x29);
    frame(true);
    frame(true);
    // Two more frames would give 0x24 and then 0x1F, but the level stops at 0x20.
    EXPECT_EQ(cell, 0x20);
    EXPECT_EQ(grid[0], 0x2F);

    // Points handed over before a frame began belong to no frame.
    cell = 0x2F;
    g_VorskedRenderer->RevealShroud(672, 1312, 64);
    frame(false);
    EXPECT_EQ(cell, 0x2F);

    // Speeds past either end are the nearest end.
    for (const auto& [speed, levels] : {std::pair{-3, 1}, {9, 5}}) {
        // Set back each round so that both speeds start from the same level: -3 acts as 0 and
        // gives 0x2E, 9 acts as 4 and gives 0x2A.
        cell = 0x2F;
        g_VorskedRenderer->SetFogSpeed(speed);
        frame(true);
        EXPECT_EQ(cell, 0x2F - levels) << speed;
    }
    // The speed and the grid live in the library, not in the test, so both are put back to zero.
    g_VorskedRenderer->SetFogSpeed(0);
    std::fill(grid, grid + 513 * 1025, uint8_t(0));
}
