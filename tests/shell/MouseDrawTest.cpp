#include "PlayerWorldFixture.h"

#include "plates/PlateManager.h"
#include "shell/Player.h"
#include "shell/ShellTestSupport.h"
#include "support/InertPlate.h"
#include "support/ManagerTestSupport.h"
#include "world/CubeManager.h"
#include "support/NullRenderer.h"
#include "world/PropertyLists.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "spells/SpellTables.h"
#include "spells/MagicSemantic.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct DrawnSprite {
    int32_t x, y, depth;
    bool operator==(const DrawnSprite&) const = default;
};

class SpriteRenderer final : public NullRenderer {
public:
    void DrawSprite(const TSprite*, int32_t x, int32_t y, int32_t depth, int32_t, int32_t, int32_t, int32_t) override
    {
        drawn.push_back({x, y, depth});
    }

    std::vector<DrawnSprite> drawn;
};

// A plate 40 pixels square that the mouse hits anywhere on it.
class HitPlate : public InertPlate {
public:
    int HitTest(int x, int y) override { return x >= 0 && x < 40 && y >= 0 && y < 40; }
};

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
    // Without a controller there is no place to drop (a droppable one is in
    // MouseWorldTest).
    struct Case {
        const char* name;
        int32_t override;
        std::vector<DrawnSprite> drawn;
    };
    const std::vector<Case> cases = {
        {"no place to drop", 0, {{90, 74, -32766}, {90, 74, -32765}, {100, 80, -32766}}},
        {"walking: the cursor only", kCursorWalk, {{100, 80, -32766}}},
    };
    for (const Case& c : cases) {
        mouse.m_cursorOverride = c.override;
        EXPECT_EQ(Draw(), c.drawn) << c.name;
    }
    mouse.m_cursorOverride = 0;
    // Over the player's agent under the cursor, or over a plate, no marker
    // shows either.
    const std::vector<DrawnSprite> unmarked{{90, 74, -32765}, {100, 80, -32766}};
    CPlayer player;
    player.m_agentUnderCursor = 3;
    g_Player = &player;
    EXPECT_EQ(Draw(), unmarked) << "over an agent";
    g_Player = nullptr;
    g_PlateManager = new CPlateManager;
    g_PlateManager->AddPlate(3, new HitPlate, 80, 60, 0);
    EXPECT_EQ(Draw(), unmarked) << "over a plate";
    SetCursorPos(60, 80);
    EXPECT_EQ(Draw().size(), 3u) << "beside the plate";
    SetCursorPos(100, 80);
    delete g_PlateManager;
    g_PlateManager = nullptr;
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

// A menu surface of 64 x 48 pixels, rows 64 + 4 apart, the cursor moved by (10, 5).
struct SurfaceTarget {
    static constexpr int32_t kWidth = 64, kHeight = 48, kExtra = 4;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t((kWidth + kExtra) * kHeight));
    TMouseSurfaceTarget target{pixels.data(), kWidth, kHeight, kExtra, 10, 5};
    uint16_t At(int x, int y) const { return pixels[size_t(y * (kWidth + kExtra) + x)]; }
    bool Blank() const
    {
        return std::all_of(pixels.begin(), pixels.end(), [](uint16_t pixel) { return pixel == 0; });
    }
};

TEST_F(MouseDrawTest, OnASurfaceTheCursorIsBlittedAtTheOffsetPosition)
{
    CMouse& mouse = *g_Mouse;
    mouse.m_x = 3;
    mouse.m_y = 4;
    SetCursorPos(20, 12);
    SurfaceTarget surface;
    m_renderer.drawn.clear();
    mouse.DrawOnSurface(surface.target);
    EXPECT_TRUE(m_renderer.drawn.empty()) << "nothing goes to the renderer";
    EXPECT_EQ((std::vector<uint16_t>{surface.At(30, 17), surface.At(31, 17), surface.At(30, 18), surface.At(31, 18)}),
              (std::vector<uint16_t>{5, 6, 7, 8}));
    EXPECT_EQ(surface.At(29, 17), 0);
    EXPECT_EQ(mouse.m_x, 3) << "drawing keeps the stored position";
    EXPECT_EQ(mouse.m_y, 4);

    // A spell overlay is not shown on a menu surface: the cursor animation is.
    mouse.m_primaryOverlay.slot = mouse.m_cursorAnimations[0][0];
    mouse.m_primaryOverlay.list = kCursorAnimationList;
    SurfaceTarget withOverlay;
    mouse.DrawOnSurface(withOverlay.target);
    EXPECT_EQ(withOverlay.pixels, surface.pixels);
    EXPECT_TRUE(m_renderer.drawn.empty());

    // Beyond the target the cursor is clamped to its width and height: off it.
    SetCursorPos(500, 400);
    SurfaceTarget clamped;
    mouse.DrawOnSurface(clamped.target);
    EXPECT_TRUE(clamped.Blank());
    SetCursorPos(-500, -400);
    mouse.DrawOnSurface(clamped.target);
    EXPECT_EQ(clamped.At(0, 0), 5) << "clamped to the top left";
    SurfaceTarget none;
    none.target.pixels = nullptr;
    mouse.DrawOnSurface(none.target);
}

// A screen surface whose pixels the test reads.
class BoxSurface final : public VorskedSurface {
public:
    int32_t Lock() override { return 1; }
    void Unlock() override {}
    uint16_t* PixelAddress(int32_t x, int32_t y) override
    {
        return x < 0 || y < 0 || x >= 800 || y >= 600 ? nullptr : &pixels[size_t(y * 800 + x)];
    }
    uint16_t* Pixels() override { return pixels.data(); }
    int32_t Width() override { return 800; }
    int32_t Height() override { return 600; }
    int32_t Pitch() override { return 1600; }
    int32_t CopyPixels(uint16_t*, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    std::vector<uint16_t> pixels = std::vector<uint16_t>(800 * 600);
};

TEST_F(MouseDrawTest, CarriedBoxAtTheCursorAndRaisedByTheCarriedHeight)
{
    CMouse& mouse = *g_Mouse;
    CCubeManager cubes("", 1, m_images.get(), 1u, 0u);
    // Parent 5: offset (-4, 6), 20 long, 10 high, 8 deep.
    for (int16_t parent = 0; parent <= 5; ++parent)
        cubes.AppendListCube(TCubeRecord{-4, 6, 0, 20, 10, 8, 0, 0}, 0);
    BoxSurface surface;
    mouse.m_x = 100;
    mouse.m_y = 80;
    mouse.m_carriedHeight = 30;
    mouse.DrawCarriedBox(&surface);
    EXPECT_TRUE(std::all_of(surface.pixels.begin(), surface.pixels.end(), [](uint16_t p) { return p == 0; }))
        << "nothing is carried";
    mouse.SetObjectInMouse(5, ObjectSemantics{}, 0, 1, 1, 0, 0, 0);
    mouse.DrawCarriedBox(&surface);
    EXPECT_TRUE(std::all_of(surface.pixels.begin(), surface.pixels.end(), [](uint16_t p) { return p == 0; }))
        << "no cube manager";
    CCubeManager* kept = g_CubeManager;
    g_CubeManager = &cubes;
    VorskedSurface* screen = g_VorskedSurface;
    mouse.DrawCarriedBox(&surface);
    g_CubeManager = kept;
    EXPECT_EQ(g_VorskedSurface, screen);
    auto ink = [&](int x, int y) { return surface.pixels[size_t(y * 800 + x)] != 0; };
    for (int raise : {0, 30}) {
        // The front face from (96, 86) to (116, 76), the back face moved by (4, -4).
        for (auto [x, y] : {std::pair{96, 86}, std::pair{116, 86}, std::pair{116, 76}, std::pair{96, 76},
                            std::pair{100, 82}, std::pair{120, 72}})
            EXPECT_TRUE(ink(x, y - raise)) << x << "," << y - raise;
    }
    EXPECT_FALSE(ink(106, 81)) << "inside the front face";
    EXPECT_FALSE(ink(96, 56 + 1)) << "between the two boxes";
}

TEST_F(MouseDrawTest, TheStartScreenDrawsTheCursorIntoItsBufferWhereTheScreenShowsIt)
{
    WriteStartLayoutWithoutButtons();
    g_StartScreen = new CStartScreen(nullptr);
    g_StartScreen->Open();
    BoxSurface surface;
    g_StartScreen->Draw(&surface);
    // The 640 x 480 buffer sits at (80, 60) of the 800 x 600 screen.
    EXPECT_EQ(g_StartScreen->Buffer()[20 * 640 + 20], 5);
    EXPECT_EQ(surface.pixels[80 * 800 + 100], 5);
    EXPECT_EQ(surface.pixels[81 * 800 + 101], 8);
    EXPECT_TRUE(m_renderer.drawn.empty());
}

// The carried object over a world around the leader: object pictures in
// list 0, the drop marker in list 8, the cursor animations in list 4; the
// controller answers where the carried object may drop, what is in the
// leader's reach (with armed telekinesis's, from the spell engine's pool)
// and how high the object would stack.
class MouseWorldTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        std::vector<int32_t> counts(size_t(kDropMarkerList) + 1, 0);
        counts[0] = kDefaultTypes;
        counts[2] = 4;
        counts[size_t(kDropMarkerList)] = kDropMarkerImage + 1;
        StartWorld(counts);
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
        m_leader = &AddLeader(true);
        delete g_Mouse;
        g_Mouse = new CMouse(nullptr);
        m_kept = std::exchange(g_VorskedRenderer, &m_renderer);
        m_oldMagic = std::exchange(g_MagicSemantic, &m_magic);
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("reach.dat");
            writer.List("TelekinesisDistance", {13, 14, 15, 16, 17});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("reach.dat");
    }
    void TearDown() override
    {
        // The mouse lets its cursor animations go while their managers stand.
        delete g_Mouse;
        g_Mouse = nullptr;
        g_VorskedRenderer = m_kept;
        g_MagicSemantic = m_oldMagic;
        ForgetSpellTables();
        g_PropertyLists.Reset();
        g_AnimationManager = nullptr;
        g_ImageManager = nullptr;
        PlayerWorldTest::TearDown();
    }

    // A live object of the type at the leader's position plus (dx, dy).
    int32_t PlaceNearLeader(int32_t parent, int32_t dx, int32_t dy)
    {
        const int32_t index =
            m_objects->CreateObject(parent, m_leader->TrueX() + dx, m_leader->TrueY() + dy, 0, 0, nullptr, false);
        EXPECT_GE(index, 0);
        return index;
    }
    // The object's point on the screen.
    std::pair<int32_t, int32_t> OnScreen(int32_t index)
    {
        const CObjectInstance& object = *m_objects->Instance(index);
        return {object.x + m_world->ViewOriginX() - m_player.ViewX(), object.y + m_world->ViewOriginY() - m_player.ViewY()};
    }
    // The cursor at the screen point as the frame's input saw it (a whole
    // input step would drop the carried object), then drawn.
    std::vector<DrawnSprite> DrawAt(int32_t x, int32_t y, int32_t objectUnderCursor = -1)
    {
        SetCursorPos(x, y);
        m_player.m_frameMouseX = x;
        m_player.m_frameMouseY = y;
        m_player.m_objectUnderCursor = objectUnderCursor;
        m_renderer.drawn.clear();
        g_Mouse->Draw();
        return m_renderer.drawn;
    }
    // The carried block held 10 pixels right of and 6 below its corner.
    void CarryBlock()
    {
        g_Mouse->SetObjectInMouse(kBlock, ObjectSemantics{}, 0, 1, 1, 0, 0, 0);
        g_Mouse->m_grabOffsetX = -10;
        g_Mouse->m_grabOffsetY = -6;
        ASSERT_GE(g_Mouse->m_carriedBlock, 0);
    }

    CPartyMember* m_leader = nullptr;
    SpriteRenderer m_renderer;
    VorskedRenderer* m_kept = nullptr;
    CMagicSemantic m_magic;
    CMagicSemantic* m_oldMagic = nullptr;
};

// The marker shows where the carried object cannot land: on another object,
// not on free ground.
TEST_F(MouseWorldTest, TheDropMarkerShowsWhereTheCarriedObjectCannotLand)
{
    CarryBlock();
    const int32_t block = PlaceNearLeader(kBlock, 40, 0);
    const auto [bx, by] = OnScreen(block);
    EXPECT_EQ(DrawAt(bx + 10, by + 6), (std::vector<DrawnSprite>{{bx, by, -32766}, {bx, by, -32765}, {bx + 10, by + 6, -32766}}))
        << "onto the block";
    const int32_t fx = m_leader->TrueX() - m_player.ViewX() - 150, fy = m_leader->TrueY() - m_player.ViewY();
    EXPECT_EQ(DrawAt(fx + 10, fy + 6), (std::vector<DrawnSprite>{{fx, fy, -32765}, {fx + 10, fy + 6, -32766}}))
        << "onto free ground";
}

// Over an object out of the leader's 64 pixels the marker shows; armed
// telekinesis's reach brings it into reach, and an object in reach shows
// none.
TEST_F(MouseWorldTest, TheCarriedObjectsReachIsTheControllersReach)
{
    CarryBlock();
    const int32_t far = PlaceNearLeader(kBlock, 100, 0);
    const int32_t near = PlaceNearLeader(kBlock, 0, 40);
    const auto [x, y] = OnScreen(far);
    const std::vector<DrawnSprite> marked{{x, y, -32766}, {x, y, -32765}, {x + 10, y + 6, -32766}};
    const std::vector<DrawnSprite> unmarked{{x, y, -32765}, {x + 10, y + 6, -32766}};
    EXPECT_EQ(DrawAt(x + 10, y + 6, far), marked) << "out of reach";
    m_magic.armedTelekinesisLevel = 1;
    EXPECT_EQ(DrawAt(x + 10, y + 6, far), unmarked) << "in telekinesis's reach";
    m_magic.armedTelekinesisLevel = 0;
    const auto [nx, ny] = OnScreen(near);
    EXPECT_EQ(DrawAt(nx + 10, ny + 6, near),
              (std::vector<DrawnSprite>{{nx, ny, -32765}, {nx + 10, ny + 6, -32766}}))
        << "in reach";
}

// On a menu surface the carried picture stands as high as the object would
// stack on what lies under the surface point (taken from the world's view
// origin); on the game screen it does not.
TEST_F(MouseWorldTest, OnASurfaceTheCarriedPictureStandsAtItsStackHeight)
{
    CarryBlock();
    // A step whose top, seen 20 pixels above its foot, lies under the point.
    m_objects->Parent(kStep).flags |= kSbPutOn;
    constexpr int32_t kStepBoxHeight = 20;
    const int32_t step = m_objects->CreateObject(kStep, m_world->ViewOriginX() + 30,
                                                 m_world->ViewOriginY() + 25 + kStepBoxHeight, 0, 0, nullptr, false);
    ASSERT_GE(step, 0);
    const TLiveCube& below = m_cubes->Cube(m_objects->Instance(step)->cube);
    ASSERT_EQ(below.extent, kStepBoxHeight);
    const int32_t height = below.z + below.extent + 1;
    SetCursorPos(30, 25);
    SurfaceTarget surface;
    g_Mouse->DrawOnSurface(surface.target);
    // Cursor at (40, 30); the picture at (30, 24) lifted by the height.
    EXPECT_EQ(surface.At(30, 24 - height), 1);
    EXPECT_EQ(surface.At(31, 25 - height), 4);
    EXPECT_EQ(surface.At(40, 30), 5);
    // A step that nothing may be put on leaves no place: the picture stands
    // at the cursor.
    m_objects->Parent(kStep).flags &= ~uint32_t(kSbPutOn);
    SurfaceTarget ground;
    g_Mouse->DrawOnSurface(ground.target);
    EXPECT_EQ(ground.At(30, 24), 1);
    EXPECT_EQ(ground.At(31, 25), 4);
    // On the game screen the height is not taken.
    m_objects->Parent(kStep).flags |= kSbPutOn;
    EXPECT_EQ(DrawAt(30, 25), (std::vector<DrawnSprite>{{20, 19, -32765}, {30, 25, -32766}}));
}

} // namespace
