// What the editor's frames draw over what: the map view's markers and the
// edit mode's outlines and labels lie under the windows, through the real
// render library.
#include "shell/ShellTestSupport.h"

#include "editor/EditorMapView.h"
#include "editor/MapViewLayers.h"
#include "graphics/DrawCommands.h"
#include "plates/PlateManager.h"
#include "shell/EditDialogFrame.h"
#include "support/InertPlate.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kLayerScreenWidth = 640;
constexpr int kLayerScreenHeight = 480;
constexpr uint16_t kMarkerInk = 0xF81F;
constexpr uint16_t kWindowBlue = 0x001F;
constexpr uint16_t kLabelRed = 0xF800;
// The window's box.
constexpr int kWindowLeft = 200;
constexpr int kWindowTop = 100;
constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 200;
// A marker line across the whole screen, through the window.
constexpr int kMarkerRow = 200;
// The depth the edit mode's location labels and picture column use.
constexpr int32_t kEditModeTextDepth = -32000;

// A window: a blue box at the depth the plate manager hands it.
class BoxPlate final : public InertPlate {
public:
    void Draw(VorskedRenderer* renderer, int, int, int* depth) override
    {
        renderer->FillBox(kWindowLeft, kWindowTop, *depth, kWindowWidth, kWindowHeight, 0, 0, 255);
    }
};

void QueueMarkerLine()
{
    const int32_t line[5] = {0, kMarkerRow, kLayerScreenWidth - 1, kMarkerRow, kMarkerInk};
    g_DrawCommandList.Add(kDrawLine, line);
}

// A shell whose view draws its windows and, while it marks, a marker line.
class MarkingEditorShell final : public CEditorShell {
public:
    MarkingEditorShell() : CEditorShell(TBare{}), m_view(MakeView()) {}
    void UpdateInput() override {}
    void OnFrame() override
    {
        if (m_marking)
            MapViewLine(0, kMarkerRow, kLayerScreenWidth - 1, kMarkerRow, kMarkerInk);
        m_view->DrawPlates();
    }
    void UpdateCapture() override {}
    void ClearMouseEvents() override {}
    int32_t GetViewX() const override { return 0; }
    int32_t GetViewY() const override { return 0; }
    bool m_marking = true;

private:
    // The view without property file entries.
    static std::unique_ptr<CEditorMapView> MakeView()
    {
        std::filesystem::create_directories("editor");
        WriteTextFile("editor/view_prop.dat", "");
        return std::make_unique<CEditorMapView>(nullptr);
    }
    std::unique_ptr<CEditorMapView> m_view;
};

// An edit mode that draws a region line and, at the depth of its location
// labels, a label box half over the window's left edge.
class MarkingEditMode final : public CEditMode {
public:
    void DrawStatus() override
    {
        QueueMarkerLine();
        g_VorskedRenderer->FillBox(kWindowLeft - 20, kWindowTop + 20, kEditModeTextDepth, 40, 8, 255, 0, 0);
    }
    void DrawSelection() override {}
};

class EditorFrameLayersTest : public ShellTest {
protected:
    EditorFrameLayersTest()
    {
        g_ScreenWidth = kLayerScreenWidth;
        g_ScreenHeight = kLayerScreenHeight;
        g_PlateManager = new CPlateManager;
        g_PlateManager->AddPlate(0, new BoxPlate, 0, 0, 1);
    }
    void SetUp() override
    {
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_NE(ApplyScreen(kLayerScreenWidth, kLayerScreenHeight, false), 0);
    }
    ~EditorFrameLayersTest() override
    {
        delete g_PlateManager;
        g_PlateManager = nullptr;
    }

    static uint16_t At(const std::vector<uint16_t>& screen, int x, int y)
    {
        return screen[size_t(y) * kLayerScreenWidth + size_t(x)];
    }
    // The line on both sides of the window and the window whole over it.
    static void ExpectMarkerUnderTheWindow(const std::vector<uint16_t>& screen)
    {
        EXPECT_EQ(At(screen, kWindowLeft - 50, kMarkerRow), kMarkerInk);
        EXPECT_EQ(At(screen, kWindowLeft + kWindowWidth + 50, kMarkerRow), kMarkerInk);
        for (int x = kWindowLeft; x < kWindowLeft + kWindowWidth; ++x)
            ASSERT_EQ(At(screen, x, kMarkerRow), kWindowBlue) << "the window covers the marker at x " << x;
    }

    RenderSession m_session;
};

} // namespace

TEST_F(EditorFrameLayersTest, TheEditorShellsMarkersLieUnderItsWindows)
{
    auto* shell = new MarkingEditorShell;
    g_EditorShell = shell;
    RenderEditorShellFrame();
    ExpectMarkerUnderTheWindow(ReadScreen());
    EXPECT_EQ(g_DrawCommandList.Count(), 0) << "the frame's commands are used up";

    // A frame without markers shows none of the last frame's.
    shell->m_marking = false;
    RenderEditorShellFrame();
    EXPECT_NE(At(ReadScreen(), kWindowLeft - 50, kMarkerRow), kMarkerInk);
}

TEST_F(EditorFrameLayersTest, TheEditModesOutlinesAndLabelsLieUnderItsDialog)
{
    g_EditMode = new MarkingEditMode;
    int frames = 0;
    RunEditDialogFrames([](void* data) { return (*static_cast<int*>(data))++ > 0; }, &frames);
    ASSERT_EQ(frames, 2) << "one frame, then finished";
    const std::vector<uint16_t> screen = ReadScreen();
    ExpectMarkerUnderTheWindow(screen);
    EXPECT_EQ(At(screen, kWindowLeft - 10, kWindowTop + 24), kLabelRed) << "the label beside the dialog shows";
    EXPECT_EQ(At(screen, kWindowLeft + 10, kWindowTop + 24), kWindowBlue) << "the dialog covers the label";
}
