/*
 * Shows the bird flocks as marks on the map view and lets the user add or remove them with the
 * mouse. The bird manager holds the flocks; the editor itself keeps only the chosen kind and the
 * hovered index. Flocks are compared with the mouse in map coordinates, so the view's origin is
 * added to mouse positions and subtracted again for drawing. Each change is saved at once, and a
 * failed save is handed to g_UnsavedChanges with a function that can repeat it.
 */
#include "editor/BirdEditor.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/UnsavedChanges.h"
#include "editor/MapViewLayers.h"
#include "editor/StateBar.h"
#include "core/ShellState.h"
#include "effects/BirdManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/ScreenText.h"

#include <cmath>

namespace {

constexpr int32_t kBirdMarkHalf = 5;
constexpr int32_t kBirdLabelX = 6;
constexpr int32_t kBirdFirstBest = 100;
constexpr uint8_t kBirdPageUp = 0x21;
constexpr uint8_t kBirdPageDown = 0x22;

// Both tables are indexed by kind, so their entries must stay in the order of the kinds.
const char* const kBirdLabels[kBirdKindCount] = {"eagle", "butterfly 1", "butterfly 2", "regular"};
const char* const kBirdChosenTexts[kBirdKindCount] = {"eagle selected", "butterfly 1 selected",
                                                      "butterfly 2 selected", "regular bird selected"};

// A flock's map position (its point through WorldToMap).
void BirdMapPoint(const CBirdObject& bird, int32_t& x, int32_t& y)
{
    x = int32_t(bird.m_position[0]);
    y = int32_t(bird.m_position[1]);
    int32_t z = int32_t(bird.m_position[2]);
    WorldToMap(x, y, z);
}

int32_t BirdDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Doubles keep the squares from overflowing. Truncation makes 5.2 and 5.9 equally near, and
    // the callers then keep the first.
    const double dx = double(x1) - x2;
    const double dy = double(y1) - y2;
    return int32_t(std::sqrt(dx * dx + dy * dy));
}

// The square with both diagonals around a view point.
void DrawBirdMark(int32_t x, int32_t y, int32_t colour)
{
    const int32_t h = kBirdMarkHalf;
    MapViewLine(x - h, y - h, x + h, y - h, colour);
    MapViewLine(x + h, y - h, x + h, y + h, colour);
    MapViewLine(x + h, y + h, x - h, y + h, colour);
    MapViewLine(x - h, y + h, x - h, y - h, colour);
    MapViewLine(x - h, y - h, x + h, y + h, colour);
    MapViewLine(x + h, y - h, x - h, y + h, colour);
}

} // namespace

int32_t FindBirdNear(int32_t worldX, int32_t worldY, int32_t radius)
{
    if (!g_BirdManager)
        return -1;
    int32_t found = -1;
    // Starting from the radius lets one strict comparison serve as both limit and nearest search:
    // with radius 10, a distance of 10 is not found.
    int32_t best = radius;
    for (int32_t n = 0; n < g_BirdManager->GetCount(); ++n) {
        const CBirdObject* bird = g_BirdManager->GetBird(n);
        if (!bird)
            continue;
        int32_t x = 0, y = 0;
        BirdMapPoint(*bird, x, y);
        const int32_t d = BirdDistance(x, y, worldX, worldY);
        if (d < best) {
            best = d;
            found = n;
        }
    }
    return found;
}

CBirdEditor::CBirdEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("BIRD_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kBirdModuleCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Bird Editor");
    if (m_view)
        m_view->SetModeText("%s", "bird editing mode");
}

CBirdEditor::~CBirdEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kBirdModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
}

bool CBirdEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key) || !key.down)
        return true;
    // Both directions wrap around. From the initial -1, Page Up gives the last kind and Page Down
    // gives kind 0.
    if (key.key == kBirdPageUp)
        m_kind = m_kind - 1 < 0 ? kBirdKindCount - 1 : m_kind - 1;
    else if (key.key == kBirdPageDown)
        m_kind = m_kind + 1 >= kBirdKindCount ? 0 : m_kind + 1;
    if (!m_view)
        return true;
    if (m_kind >= 0 && m_kind < kBirdKindCount)
        m_view->ShowMessage("%s", kBirdChosenTexts[m_kind]);
    else
        m_view->ShowMessage("unknown bird - please add in %s:%d", "birdedit", __LINE__);
    return true;
}

void CBirdEditor::OnFrame()
{
    // Reset before the early returns, so no index from an earlier frame survives when nothing is
    // drawn.
    m_hovered = -1;
    if (!m_view)
        return;
    m_view->Draw();
    if (!g_BirdManager)
        return;
    const int32_t ox = m_view->GetOriginX();
    const int32_t oy = m_view->GetOriginY();
    const int32_t mouseX = ox + m_mouseX;
    const int32_t mouseY = oy + m_mouseY;
    int32_t best = kBirdFirstBest;
    int32_t hoveredX = 0, hoveredY = 0;
    for (int32_t n = 0; n < g_BirdManager->GetCount(); ++n) {
        const CBirdObject* bird = g_BirdManager->GetBird(n);
        if (!bird)
            continue;
        int32_t x = 0, y = 0;
        BirdMapPoint(*bird, x, y);
        // Flocks outside the view are neither drawn nor hovered, whereas FindBirdNear considers
        // them too.
        if (x < ox || y < oy || x > ox + g_ScreenWidth || y > oy + g_ScreenHeight)
            continue;
        const int32_t d = BirdDistance(x, y, mouseX, mouseY);
        // kBirdPickRadius is the effective limit, being below the starting best of 100; it is also
        // the radius a Ctrl-click uses.
        if (d < kBirdPickRadius && d < best) {
            best = d;
            m_hovered = n;
            hoveredX = x - ox;
            hoveredY = y - oy;
        }
        DrawBirdMark(x - ox, y - oy, kMapViewWhite);
        const int32_t kind = bird->m_kind;
        ScreenPrintfAt(x - ox + kBirdLabelX, y - oy - kBirdMarkHalf, 0, "%s",
                       kind >= 0 && kind < kBirdKindCount ? kBirdLabels[kind] : "unknown");
    }
    // Drawn after the loop, because the nearest flock is known only then and a later white mark
    // could otherwise cover the red one.
    if (m_hovered >= 0)
        DrawBirdMark(hoveredX, hoveredY, kMapViewRed);
}

void CBirdEditor::OnMouse(const EditorMouseRecord& mouse)
{
    // The base class gets every record, including those without a press, before the early return.
    CEditorModule::OnMouse(mouse);
    if (!mouse.leftPressed || !g_BirdManager || !m_view)
        return;
    const int32_t x = m_view->GetOriginX() + mouse.x;
    const int32_t y = m_view->GetOriginY() + mouse.y;
    if (mouse.ctrl) {
        const int32_t n = FindBirdNear(x, y, kBirdPickRadius);
        if (n < 0)
            return;
        g_BirdManager->RemoveBird(n);
    } else if (m_kind >= 0) {
        g_BirdManager->AddBird(m_kind, x, y);
    } else {
        // No kind chosen: nothing changed, so the file is left as it is.
        m_view->ShowMessage("%s", "choose a bird with Page Up or Page Down first");
        return;
    }
    // Reached only after an add or remove call; a Ctrl-click that hits no flock has already
    // returned.
    SaveBirds();
}

void CBirdEditor::SaveBirds()
{
    // Captures nothing and reads g_BirdManager at each call, so it can be run again later without
    // this editor object.
    auto write = [] { return g_BirdManager && g_BirdManager->Save(kBirdFile); };
    if (write()) {
        g_UnsavedChanges.FileWritten(kBirdFile);
        return;
    }
    g_UnsavedChanges.FileFailed(kBirdFile, write);
    ShowEditorMessage("Can't write %s: the birds are NOT saved. They stay in the editor; free the file and change "
                      "them again, or save when leaving.",
                      kBirdFile);
}

CEditorModule* MakeBirdEditor(CEditorMapView* view)
{
    // The caller takes ownership of the new module.
    return new CBirdEditor(view);
}
