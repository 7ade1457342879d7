#include "shell/ShellTestSupport.h"
#include "support/ManagerTestSupport.h"

namespace {

struct DrawnSprite {
    int32_t x, y, depth;
    bool operator==(const DrawnSprite&) const = default;
};

class SpriteRenderer final : public VorskedRenderer {
public:
    void SetViewPosition(int32_t, int32_t) override {}
    void DrawSortedSprite(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t) override
    {
    }
    void DrawSprite(const TSprite*, int32_t x, int32_t y, int32_t depth, int32_t, int32_t, int32_t, int32_t) override
    {
        drawn.push_back({x, y, depth});
    }
    void EndScene() override {}
    void DrawSpriteAlpha(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         int32_t) override
    {
    }
    void FillBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void RenderToSurface(VorskedSurface*) override {}
    void ShowSurface(VorskedSurface*) override {}
    void EmitNormalLight(const void*) override {}
    void EmitShockwaveLight(const void*) override {}
    void EmitNoiseLight(const void*) override {}
    void EmitPeriodicShockwaveLight(const void*) override {}
    void EmitPolarLight(const void*) override {}
    void EmitCylinderLight(const void*) override {}
    void SetSpriteDepthBox(const int32_t*) override {}
    int32_t FrameRateSample() override { return 0; }
    void SetDisplaySetting(int32_t) override {}
    uint8_t* ShroudGrid() override { return nullptr; }
    void DrawGrabbedFrame(const TSprite*, int32_t, int32_t) override {}

    std::vector<DrawnSprite> drawn;
};

bool g_droppable = false;

// Managers in memory: object pictures in list 0, the drop marker in list 8,
// and animation list 4 with animations 0 to 4 of two frames each.
class MouseDrawTest : public ShellTest {
protected:
    MouseDrawTest()
    {
        m_images = ImagesWithCounts({20, 0, 0, 0, 0, 0, 0, 0, 409});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        const uint16_t pixels[4] = {5, 6, 7, 8};
        for (int animation = 0; animation < 5; ++animation) {
            TSprite* frames[2] = {CreateSprite16(pixels, 2, 2), CreateSprite16(pixels, 2, 2)};
            m_animations->AddGeneratedAnimation(frames, 2, nullptr, nullptr, kCursorAnimationList, 4, nullptr,
                                                nullptr, nullptr);
            FreeSprite(&frames[0]);
            FreeSprite(&frames[1]);
        }
        g_ImageManager = m_images.get();
        g_AnimationManager = m_animations.get();
        m_kept = g_VorskedRenderer;
        g_VorskedRenderer = &m_renderer;
        g_droppable = false;
        g_MouseLinks.canDropCarried = [](int32_t) { return g_droppable; };
        g_Mouse = new CMouse(nullptr);
        SetCursorPos(100, 80);
    }
    ~MouseDrawTest() override
    {
        delete g_Mouse;
        g_Mouse = nullptr;
        g_VorskedRenderer = m_kept;
        g_AnimationManager = nullptr;
        g_ImageManager = nullptr;
    }

    std::vector<DrawnSprite> Draw()
    {
        m_renderer.drawn.clear();
        g_Mouse->Draw();
        return m_renderer.drawn;
    }

    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    SpriteRenderer m_renderer;
    VorskedRenderer* m_kept;
};

TEST_F(MouseDrawTest, CursorAnimationByCarryingState)
{
    CMouse& mouse = *g_Mouse;
    for (int state = 0; state < kCarryStateCount; ++state) {
        const bool animated = state != 2 && state != 3 && state != 7;
        EXPECT_EQ(mouse.m_cursorAnimations[state][0] >= 0, animated) << state;
        EXPECT_EQ(mouse.m_cursorAnimations[state][7], mouse.m_cursorAnimations[state][0]) << state;
    }
    EXPECT_GE(mouse.m_dropMarkerBlock, 0);
    EXPECT_EQ(Draw(), (std::vector<DrawnSprite>{{100, 80, -32766}}));
    EXPECT_EQ(mouse.m_animationFrame, 0);
    FakeTimer::Now() += 125;
    Draw();
    EXPECT_EQ(mouse.m_animationFrame, 0) << "the frame steps only after more than 125 ms";
    FakeTimer::Now() += 1;
    Draw();
    EXPECT_EQ(mouse.m_animationFrame, 1);
    // Entirely off the screen, nothing is drawn.
    SetCursorPos(900, 700);
    EXPECT_TRUE(Draw().empty());
}

TEST_F(MouseDrawTest, CarriedObjectWithDropMarker)
{
    CMouse& mouse = *g_Mouse;
    mouse.SetObjectInMouse(5, ObjectSemantics{}, 0, 1, 1, 0, 0, 0);
    mouse.m_grabOffsetX = -10;
    mouse.m_grabOffsetY = -6;
    ASSERT_GE(mouse.m_carriedBlock, 0);
    struct Case {
        const char* name;
        bool droppable;
        int32_t override;
        std::vector<DrawnSprite> drawn;
    };
    const std::vector<Case> cases = {
        {"no place to drop", false, 0, {{90, 74, -32766}, {90, 74, -32765}, {100, 80, -32766}}},
        {"droppable", true, 0, {{90, 74, -32765}, {100, 80, -32766}}},
        {"walking: the cursor only", false, kCursorWalk, {{100, 80, -32766}}},
    };
    for (const Case& c : cases) {
        g_droppable = c.droppable;
        mouse.m_cursorOverride = c.override;
        EXPECT_EQ(Draw(), c.drawn) << c.name;
    }
    mouse.m_cursorOverride = 0;
    mouse.ClearObjectInMouse();
    EXPECT_EQ(Draw(), (std::vector<DrawnSprite>{{100, 80, -32766}}));
}

TEST_F(MouseDrawTest, CustomPictureAndSpellOverlay)
{
    CMouse& mouse = *g_Mouse;
    mouse.SetCursorPicture(3, 0);
    mouse.m_carrying = kCarryCustom;
    EXPECT_EQ(Draw(), (std::vector<DrawnSprite>{{100, 80, -32765}})) << "state 7 has no animation";
    mouse.SetCursorPicture(-1, 0);
    EXPECT_EQ(mouse.m_customBlock, -1);
    mouse.m_carrying = kCarryNothing;
    mouse.m_primaryOverlay.slot = mouse.m_cursorAnimations[0][0];
    mouse.m_primaryOverlay.list = kCursorAnimationList;
    mouse.m_secondaryOverlay = mouse.m_primaryOverlay;
    EXPECT_EQ(Draw(), (std::vector<DrawnSprite>{{100, 80, -32765}, {100, 80, -32766}}))
        << "the overlay replaces the cursor animation";
}

} // namespace
