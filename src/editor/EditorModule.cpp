/*
 * Passes commands on to the map view, draws the view's layers each frame and finds the object
 * under the pointer. OnMouse stores the position from which PickObjectAtCursor builds the sorter's
 * pick box, so it has to run before a pick. The picked object lasts from one pick to the next, and
 * a pick drops it once the object manager no longer lists it.
 */
#include "editor/EditorModule.h"

#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/StateBar.h"
#include "graphics/SpriteSorter.h"
#include "objects/ObjectManager.h"

namespace {

constexpr int32_t kPickBox = 4;

// Shift with '1' to '6': the object-cube, ground-cube, tile-grid,
// tile-scheme, used-cell and cell-height switches.
constexpr int32_t kModuleLayerKeys[6] = {kViewObjectCubes, kViewGroundCubes, kViewTileGrid,
                                         kViewTileScheme,  kViewUsedCells,   kViewCellHeight};

// Whether the pointer names one of the object manager's instances; it is
// compared, never followed.
bool IsLiveInstance(const CObjectInstance* instance)
{
    for (int32_t i = 0; g_ObjectManager && i < g_ObjectManager->InstanceCount(); ++i)
        if (g_ObjectManager->Instance(i) == instance)
            return true;
    return false;
}

} // namespace

CEditorModule::CEditorModule(CEditorMapView* view) : m_view(view) {}

CEditorModule::~CEditorModule() = default;

int CEditorModule::OnCommand(int32_t id)
{
    return m_view ? m_view->OnCommand(id) : 0;
}

void CEditorModule::OnFrame()
{
    if (!m_view)
        return;
    m_view->DrawFloor();
    m_view->DrawPlates();
    m_view->DrawCursor();
    m_view->DrawObjects();
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "undefined module");
}

bool CEditorModule::OnKey(const EditorKeyRecord& key)
{
    if (!key.shift || !key.down || key.key < '1' || key.key > '6')
        return false;
    // Shift with '3' gives index 2, the tile grid; the range test above keeps the index within 0
    // to 5. Without a view the key still counts as handled.
    if (m_view)
        m_view->OnCommand(kModuleLayerKeys[key.key - '1']);
    return true;
}

void CEditorModule::OnMouse(const EditorMouseRecord& mouse)
{
    m_mouseX = mouse.x;
    m_mouseY = mouse.y;
}

void CEditorModule::PickObjectAtCursor()
{
    if (!g_SpriteSorter)
        return;
    CSpriteSorter& sorter = *g_SpriteSorter;
    // This box is for the next sort: the hits read below were gathered earlier, so the result
    // trails the pointer.
    sorter.m_pickRect[0] = m_mouseX;
    sorter.m_pickRect[1] = m_mouseX + kPickBox;
    sorter.m_pickRect[2] = m_mouseY;
    sorter.m_pickRect[3] = m_mouseY + kPickBox;
    sorter.m_pickSprite = nullptr;
    if (sorter.m_hitCount <= 0) {
        m_pickedObject = nullptr;
        return;
    }
    const TPickHit& hit = sorter.m_hits[0];
    if (hit.pickKind == kPickObject) {
        // The hit may be older than the instance table, so its id is checked against the present
        // count before use.
        const bool inRange = g_ObjectManager && hit.pickId >= 0 && hit.pickId < g_ObjectManager->InstanceCount();
        m_pickedObject = inRange ? g_ObjectManager->Instance(hit.pickId) : nullptr;
    } else if (hit.pickKind == kPickAgent) {
        m_pickedObject = nullptr;
    } else if (m_pickedObject && !IsLiveInstance(m_pickedObject)) {
        // Another sprite (a roof) keeps the pick only while the object
        // lives: a released window frees its instances.
        m_pickedObject = nullptr;
    }
}
