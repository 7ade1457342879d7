/*
 * Runs the world editor: it owns the mouse and the active module, and makes the map view, the rule
 * tables and the two bars that the rest reaches through globals. UpdateInput turns the polled
 * mouse and the pending key into records, offers them to the plates first and then to the module.
 * OnFrame lets the module draw, or draws the plain view when there is none or a capture runs.
 * UpdateCapture moves a running capture on by one strip per call, and for the tile series starts
 * the next tile when one is done.
 */
#include "editor/EditorShell.h"
#include "editor/UnsavedChanges.h"

#include "editor/AccessoryList.h"
#include "editor/CameraEditor.h"
#include "editor/CubeEditor.h"
#include "editor/PropertyEditor.h"
#include "editor/BirdEditor.h"
#include "editor/CommandBar.h"
#include "editor/EditorData.h"
#include "editor/EditorMapView.h"
#include "editor/EditorMouse.h"
#include "editor/EditorServices.h"
#include "editor/EggEditor.h"
#include "editor/LocationEditor.h"
#include "editor/ForestEditor.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "editor/NpcEditor.h"
#include "editor/NpcList.h"
#include "editor/OwnerEditor.h"
#include "editor/RegionEditor.h"
#include "editor/HeightEditor.h"
#include "editor/PlateauEditor.h"
#include "editor/RoofEditor.h"
#include "editor/ObjectEditor.h"
#include "editor/ObjectTypeFiles.h"
#include "editor/StateBar.h"
#include "editor/TerrainEditor.h"
#include "editor/TerrainRules.h"
#include "editor/TreasureEditor.h"
#include "editor/TreasureInfo.h"
#include "editor/TileHeightEditor.h"
#include "editor/WallEditor.h"
#include "editor/WorldCapture.h"
#include "core/ShellState.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "gui/BMGui.h"
#include "objects/ObjectManager.h"
#include "plates/PlateManager.h"
#include "world/RoofManager.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

CEditorShell* g_EditorShell = nullptr;
CImageManager* g_ScaledImageManager = nullptr;

// Modules join the table as they are built: each is one `make` here.
const TEditorModuleRow kEditorModules[kEditorModuleCount] = {
    {1, "TILE_BRUSH", 4002, 4004, 1, MakeTerrainEditor},
    {2, "WALL_MODE", 4003, -1, 2, MakeWallEditor},
    {3, nullptr, 4020, -1, 3, MakeWallElementPicker},
    {4, nullptr, 4021, -1, 4, [](CEditorMapView* view) -> CEditorModule* { return new CCubeEditor(view); }},
    {5, "OBJECT_EDIT", 4001, -1, 5, MakeObjectEditor},
    {6, "HEIGHT_EDIT", 4009, -1, 6, MakeHeightEditor},
    {7, "REGION_EDIT", 4005, -1, 7, MakeRegionEditor},
    {8, "LOCATION_EDIT", 4006, -1, 8, MakeLocationEditor},
    {9, "EGG_EDIT", 4007, -1, -1, MakeEggEditor},
    {10, "PLATEAU_EDIT", 4011, -1, -1, MakePlateauEditor},
    {11, "ROOF_EDIT", 4012, -1, -1, MakeRoofEditor},
    {12, "NPC_EDIT", 4008, -1, -1, MakeNpcEditor},
    {13, "CAMERA_EDIT", 4013, -1, -1, [](CEditorMapView* view) -> CEditorModule* { return new CCameraEditor(view); }},
    {14, "FOREST_EDIT", 4014, -1, -1, MakeForestEditor},
    {15, "BIRD_EDIT", 4016, -1, -1, MakeBirdEditor},
    {16, "TREASURE_EDIT", 4017, -1, -1, MakeTreasureEditor},
    {17, "PROPERTY_EDIT", 4018, -1, -1,
     [](CEditorMapView* view) -> CEditorModule* { return new CPropertyEditor(view); }},
    {18, "TILEHEIGHT_EDIT", 4010, -1, -1, MakeTileHeightEditor},
    {19, "OWNER_EDIT", 4019, -1, -1, MakeOwnerEditor},
};

// The id is used as a position, so the rows must stay in id order without gaps: id 5 reads
// kEditorModules[4]. Ids outside the table, such as 0, give null.
const TEditorModuleRow* FindEditorModuleRow(int32_t id)
{
    return id >= 1 && id <= kEditorModuleCount ? &kEditorModules[id - 1] : nullptr;
}

int32_t EditorModuleOfCommand(int32_t command)
{
    // A row without a second command holds -1 there, so a command of -1 must be kept from matching
    // it. Commands 4002 and 4004 both lead to module 1.
    for (const TEditorModuleRow& row : kEditorModules)
        if (command != -1 && (row.command == command || row.command2 == command))
            return row.id;
    return kEditorModuleNone;
}

namespace {

constexpr int32_t kScaledImageLists = 14;
// List 13 lives in memory without files, as the game's lists 14 and 15 do.
constexpr uint32_t kScaledMemoryList = 1u << 13;
constexpr int32_t kDragDivisor = 80;
constexpr int32_t kArrowStep = 64;
constexpr int32_t kBigShotScale = 16;
constexpr char kBigShotFile[] = "capture\\big_shot.png";
constexpr int32_t kTeleportCommand = 3015;
constexpr int32_t kLocationLookupCommand = 3016;
constexpr int kCtrlModifier = 1;
constexpr int kShiftModifier = 4;

bool KeyHeld(int key)
{
    // The top bit says that the key is down now; the other bits are masked out.
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

bool ShiftHeld()
{
    // Played keys do not reach the key state, so their modifiers are added from the playback's own
    // flags.
    return KeyHeld(VK_SHIFT) || (g_PlayedKeyModifiers & kShiftModifier) != 0;
}

bool CtrlHeld()
{
    return KeyHeld(VK_CONTROL) || (g_PlayedKeyModifiers & kCtrlModifier) != 0;
}

bool OverPlate(int32_t x, int32_t y)
{
    return g_PlateManager && g_PlateManager->IsOverPlate(x, y);
}

// dx² / 80 with the sign of dx, truncated toward zero.
int32_t DragStep(int32_t d)
{
    // At a distance of -100 this is 10000 / 80 = 125, returned as -125. Up to 8 pixels either way
    // give 0, which leaves a still zone around the anchor.
    const int32_t step = d * d / kDragDivisor;
    return d < 0 ? -step : step;
}

void StateBarClosed(void*, int32_t, intptr_t)
{
    // Later code tests this pointer before it sets a text, so it must not outlive the bar.
    g_StateBar = nullptr;
}

// 'O' rewrites "static\objects.000" from the types in memory once the
// world builder agrees: master data is not overwritten unasked.
void RewriteObjectTypes(void*, int32_t, intptr_t)
{
    if (g_ObjectManager)
        SaveObjectTypes(*g_ObjectManager);
}

} // namespace

CEditorShell::CEditorShell(TBare) {}

CEditorShell::CEditorShell()
{
    // The mouse comes first, because the map view is built with a plain pointer to it.
    m_mouse = std::make_unique<CEditorMouse>(g_MainWindow);
    m_tileCaptureX = -1;
    m_tileCaptureY = -1;
    g_EditorMapView = new CEditorMapView(m_mouse.get());
    // The shared rule tables, each only when missing.
    if (!g_TerrainRules)
        g_TerrainRules = new CTerrainRules;
    MakeMetaObjectTables();
    if (!g_AccessoryList)
        g_AccessoryList = new CAccessoryList;
    if (!g_ScaledImageManager)
        g_ScaledImageManager =
            new CImageManager(kScaledImageListDataBase, kScaledImageListIndexBase, kScaledImageLists,
                              kScaledMemoryList, kScaledMemoryList, 0);
    LoadEditorData();

    g_StateBar = new CStateBar(StateBarClosed, nullptr);
    g_StateBar->AddField("position", 120);
    g_StateBar->AddField("module_name", 320);
    g_StateBar->AddField("object_info", 460);
    g_StateBar->SetText("position", "%s", "0 X 0");
    g_StateBar->SetText("module_name", "%s", "don't know what module");
    g_StateBar->SetText("object_info", "%s", "no object");
    g_CommandBar = new CCommandBar(CommandCallback, this, 0, 0, true);
    g_CommandBar->AddItems(kEditorCommandTable);
    if (g_PlateManager) {
        g_PlateManager->AddPlate(kEditorPlateLayer, g_StateBar, 0, g_ScreenHeight - CStateBar::kHeight, 1);
        g_PlateManager->AddPlate(kEditorPlateLayer, g_CommandBar, 0, 0, 1);
    }
    AddMapItems();
    // The base module fills the place until SetModule puts another there. While any module is set,
    // the single-letter keys in OnKey that need an empty place stay off.
    m_module = std::make_unique<CEditorModule>(g_EditorMapView);
    if (g_SpriteSorter)
        g_SpriteSorter->m_editorRunning = true;
    RunCubeCheck();
    g_UnsavedChanges.Start();
}

CEditorShell::~CEditorShell()
{
    if (g_EditorShell == this)
        g_EditorShell = nullptr;
    if (!m_mouse)
        return; // a bare shell made nothing
    // The module was made with a pointer to the view and may have windows open, so it goes before
    // the remaining windows and the view.
    m_module.reset();
    CloseOrphanWindows();
    FreeTreasureInfo();
    delete g_ScaledImageManager;
    g_ScaledImageManager = nullptr;
    DeleteMetaObjectTables();
    // The view holds a plain pointer to the mouse, so it is deleted while the mouse still exists.
    delete g_EditorMapView;
    g_EditorMapView = nullptr;
    m_mouse.reset();
    delete g_AccessoryList;
    g_AccessoryList = nullptr;
    delete g_TerrainRules;
    g_TerrainRules = nullptr;
    FreeNpcList();
    // The bars stay with the plate manager, but the command bar's callback
    // names this shell: both go at the manager's next update.
    if (g_CommandBar) {
        g_CommandBar->Close();
        g_CommandBar = nullptr;
    }
    // The global is not cleared here as it is for the command bar: StateBarClosed does that for
    // this one.
    if (g_StateBar)
        g_StateBar->Close();
    if (g_SpriteSorter)
        g_SpriteSorter->m_editorRunning = false;
}

// Windows no module owns (the object list's property dialogs, their pick
// windows, messages) use the shell's objects: they go first. Each may take
// others with it, so the layer is searched again after every one.
void CEditorShell::CloseOrphanWindows()
{
    while (g_PlateManager) {
        CPlate* orphan = nullptr;
        for (int n = 0; n < g_PlateManager->PlateCount(kEditorPlateLayer) && !orphan; ++n) {
            CPlate* plate = g_PlateManager->PlateAt(kEditorPlateLayer, n);
            // The two bars are spared because the destructor closes them itself later. The outer
            // loop ends once nothing else is left on the layer, so RemovePlate has to take the
            // plate off at once.
            if (plate != g_CommandBar && plate != g_StateBar)
                orphan = plate;
        }
        if (!orphan)
            return;
        g_PlateManager->RemovePlate(kEditorPlateLayer, orphan);
    }
}

CEditorMapView* CEditorShell::View() const
{
    return g_EditorMapView;
}

int32_t CEditorShell::GetViewX() const
{
    return g_EditorMapView ? g_EditorMapView->GetOriginX() : 0;
}

int32_t CEditorShell::GetViewY() const
{
    return g_EditorMapView ? g_EditorMapView->GetOriginY() : 0;
}

bool CEditorShell::SetViewOrigin(int32_t x, int32_t y)
{
    if (g_EditorMapView)
        g_EditorMapView->SetOrigin(x, y);
    return true;
}

void CEditorShell::CommandCallback(void* data, int32_t command, intptr_t)
{
    if (data)
        static_cast<CEditorShell*>(data)->OnCommand(command);
}

void CEditorShell::UpdateInput()
{
    if (!m_mouse)
        return;
    // The order of the steps matters. OnKey tests the position copied here, and OnMouse compares
    // the buttons with the previous state, so that state is saved only after both have run.
    m_mouseX = m_mouse->m_x;
    m_mouseY = m_mouse->m_y;
    m_previousMouseX = m_mouse->m_previousX;
    m_previousMouseY = m_mouse->m_previousY;
    OnMouse();
    OnKey();
    SaveMouseState();
}

void CEditorShell::SaveMouseState()
{
    if (m_mouse)
        m_mouse->SavePrevious();
}

void CEditorShell::ClearMouseEvents()
{
    if (m_mouse)
        m_mouse->ClearClicks();
}

LRESULT CEditorShell::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the low word is passed on, which holds the button and modifier flags of mouse messages;
    // the high word, where a wheel message has its distance, is dropped.
    if (m_mouse)
        m_mouse->OnMessage(message, wParam & 0xFFFF, lParam);
    return 0;
}

void CEditorShell::OnMouse()
{
    CEditorMouse& mouse = *m_mouse;
    const int32_t mx = mouse.m_x;
    const int32_t my = mouse.m_y;
    EditorMouseRecord& record = m_mouseRecord;
    record = EditorMouseRecord{};
    record.x = mx;
    record.y = my;
    // The view origin is added before dividing: with the view at 1000 and the pointer at 100, the
    // cell is 1100 / 64 = 17.
    record.cellX = (GetViewX() + mx) / kTileUnits;
    record.cellY = (GetViewY() + my) / kTileUnits;

    if (g_PlateManager) {
        struct TButton {
            int32_t down, previous, held, click;
        };
        const TButton buttons[3] = {
            {mouse.m_leftDown, mouse.m_previousLeft, mouse.m_leftHeld, mouse.m_leftClick},
            {mouse.m_rightDown, mouse.m_previousRight, mouse.m_previousRightHeld, mouse.m_rightClick},
            {mouse.m_middleDown, mouse.m_previousMiddle, 0, 0},
        };
        for (int button = 0; button < 3; ++button) {
            const TButton& b = buttons[button];
            // A changed button sends one event, a press or a release. An unchanged one with its
            // click flag set went down and up between two frames, so the plates get both events
            // and no quick click is lost.
            if ((b.down != 0) != (b.previous != 0)) {
                if (b.down)
                    g_PlateManager->MouseDown(button, mx, my);
                else
                    g_PlateManager->MouseUp(button, b.held, mx, my);
            } else if (b.click) {
                g_PlateManager->MouseDown(button, mx, my);
                g_PlateManager->MouseUp(button, b.held, mx, my);
            }
        }
        g_PlateManager->MouseMove(mx, my);
    }
    if (g_BMGui)
        g_BMGui->MouseMove(mx, my);

    const bool rightDown = mouse.m_rightDown != 0;
    // m_rightDragFlag still holds the last frame's state here, which is what makes these two tests
    // see the change. It is updated only further down, and the anchor stays where the press began.
    if (m_rightDragFlag && !rightDown) {
        record.rightReleased = true;
        m_rightDrag = false;
    } else if (!m_rightDragFlag && rightDown) {
        record.rightPressed = true;
        m_rightDrag = true;
        m_dragAnchorX = mx;
        m_dragAnchorY = my;
    }

    const bool over = OverPlate(mx, my);
    const bool leftDown = mouse.m_leftDown != 0;
    // A press that begins over a plate belongs to the plate: dragged off it, the button is down
    // while m_leftState is false, and m_beganOverPlate blocks the press for the module. Only when
    // the two agree again, after the release, is the block lifted.
    if (!over) {
        if (m_leftState && !leftDown && !m_beganOverPlate) {
            record.leftReleased = true;
            m_leftState = false;
        }
        if (!m_leftState && leftDown && !m_beganOverPlate) {
            record.leftPressed = true;
            m_leftState = true;
        }
        if (leftDown == m_leftState) {
            if (leftDown)
                record.leftDown = true;
            m_beganOverPlate = false;
        }
    } else {
        m_beganOverPlate = true;
    }

    m_rightDragFlag = rightDown;
    record.rightDown = rightDown;
    // This runs each frame against a fixed anchor, so distance sets the speed: holding the pointer
    // 40 pixels to the right scrolls by 20 every frame.
    if (m_rightDragFlag && g_EditorMapView)
        g_EditorMapView->Scroll(DragStep(mouse.m_x - m_dragAnchorX), DragStep(mouse.m_y - m_dragAnchorY));

    record.shift = ShiftHeld();
    record.ctrl = CtrlHeld();

    // The record is complete by now, also over a plate, but the module does not get it there.
    if (over)
        return;
    // The world point follows the pointer also without a module, but not
    // while a capture moves the view.
    if (g_StateBar && !g_WorldCapture)
        g_StateBar->SetText("position", "%d X %d", GetViewX() + mx, GetViewY() + my);
    if (!m_module)
        return;
    // An open menu closes as soon as the pointer is off the plates, even without a click, and the
    // module does not see this frame's mouse.
    if (g_CommandBar && g_CommandBar->IsAnyOpen()) {
        g_CommandBar->CloseAll();
        return;
    }
    m_module->OnMouse(record);
}

void CEditorShell::OnKey()
{
    EditorKeyRecord& record = m_keyRecord;
    record = EditorKeyRecord{};
    record.key = uint8_t(g_PendingKey & 0xFF);
    // A played key goes down in its frame and up in the next, as a typed
    // key does, but without reaching the key state.
    record.down = record.key && (KeyHeld(record.key) || record.key == g_PlayedKeyHeld);
    record.shift = ShiftHeld();
    record.ctrl = CtrlHeld();
    const int key = record.key;
    // While a capture runs no bar or window shows: Escape ends it wherever
    // the pointer is.
    const bool stopped = key == VK_ESCAPE && (g_WorldCapture || m_tileCaptureX != -1);
    // After stopping, the key goes on through the tests below, and the focus test is skipped for
    // it. The module can therefore still receive this Escape.
    if (stopped)
        StopCapture();
    // A text field that holds the focus takes the typed keys, wherever the
    // pointer is.
    if (OverPlate(m_mouseX, m_mouseY) || (!stopped && g_PlateManager && g_PlateManager->HoldsKeyFocus()))
        return;
    // These letters work only with no module active, which leaves the same letters free for the
    // modules. None of them returns, so the shared keys below are tested as well.
    if (!m_module) {
        if (key == 'B' && !g_WorldCapture && g_EditorMapView) {
            // Called before Start so that the view's position is noted before the capture moves
            // it.
            CaptureStarting(kBigShotFile);
            g_WorldCapture = new CWorldCapture;
            g_WorldCapture->Start(g_EditorMapView, 0, 0, kWorldWidth, kWorldHeight, kBigShotFile, kBigShotScale);
            g_WorldCapture->NextStrip();
        } else if (key == 'C' && g_World) {
            g_World->CheckMap();
        } else if (key == 'O') {
            AskEditorQuestion(kRewriteObjectTypesQuestion, RewriteObjectTypes, nullptr, nullptr, nullptr);
        } else if (key == 'S' && g_World) {
            SaveWork();
        }
    }
    if (record.shift && record.ctrl && key == 'P') {
        OnCommand(kTeleportCommand);
        return;
    }
    // Both shortcuts are tested ahead of the module, which therefore never sees Shift, Ctrl and P
    // or L together.
    if (record.shift && record.ctrl && key == 'L') {
        OnCommand(kLocationLookupCommand);
        return;
    }
    switch (key) {
    case VK_LEFT: SetViewOrigin(GetViewX() - kArrowStep, GetViewY()); return;
    case VK_UP: SetViewOrigin(GetViewX(), GetViewY() - kArrowStep); return;
    case VK_RIGHT: SetViewOrigin(GetViewX() + kArrowStep, GetViewY()); return;
    case VK_DOWN: SetViewOrigin(GetViewX(), GetViewY() + kArrowStep); return;
    default: break;
    }
    // Keypad 3 and 4 reach the wall-type and cube editors, which have no
    // command of their own.
    for (int32_t id : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        // Keypad 0 gives id 0, which has no row, so SetModule drops the active module and makes
        // none.
        if (key == VK_NUMPAD0 + id) {
            SetModule(id);
            return;
        }
    }
    if (m_module)
        m_module->OnKey(record);
}

void CEditorShell::OnFrame()
{
    g_UnsavedChanges.Update();
    CEditorMapView* view = g_EditorMapView;
    if (!view)
        return;
    if (m_rightDrag)
        view->DrawOverviewFrame();
    // A module's frame draws plates and cursor, which must not get into a captured picture, so
    // during a capture the plain drawing below takes over even with a module active.
    if (m_module && !g_WorldCapture) {
        m_module->OnFrame();
        return;
    }
    view->DrawFloor();
    if (!g_WorldCapture) {
        view->DrawPlates();
        view->DrawCursor();
    }
    view->DrawObjects();
    const ViewPropertyEntry* properties = view->GetProperties();
    // Reached only without a module or during a capture; otherwise the return above leaves any
    // roof work to the module.
    if (properties && properties->show_roofs && g_RoofManager) {
        g_RoofManager->UpdateFade(1);
        g_RoofManager->Update(view->GetOriginX(), view->GetOriginY());
    }
}

void CEditorShell::SetModule(int32_t id)
{
    // Choosing the active module again keeps it and its state instead of building it anew.
    if (id == m_moduleId)
        return;
    // The old module is destroyed before the new one is made, so the two never hold shared windows
    // or view state at the same time.
    m_module.reset();
    m_moduleId = id;
    // What the old module put into the object field is not the new one's.
    if (g_StateBar)
        g_StateBar->SetText("object_info", "%s", "no object");
    const TEditorModuleRow* row = FindEditorModuleRow(id);
    if (row && row->make && g_EditorMapView)
        m_module.reset(row->make(g_EditorMapView));
    // An unknown id, a missing view and a `make` that returns null all end here. Resetting the id
    // lets a later call with the same id try again instead of returning early.
    if (!m_module) {
        m_moduleId = kEditorModuleNone;
        if (g_StateBar)
            g_StateBar->SetText("module_name", "%s", kNoModuleText);
    }
}

void CEditorShell::UpdateCapture()
{
    if (!g_WorldCapture) {
        // Objects move only while no capture runs, so the strips of one picture show the same
        // scene.
        if (g_ObjectManager)
            g_ObjectManager->UpdateMovingObjects();
        return;
    }
    g_WorldCapture->NextStrip();
    if (!g_WorldCapture->IsDone())
        return;
    // The result is read before the capture is deleted, since the series and the message below
    // still need it.
    const bool written = g_WorldCapture->Written();
    delete g_WorldCapture;
    g_WorldCapture = nullptr;
    // An x of -1 means that no tile series runs, so this was a single picture and its end can be
    // told at once.
    if (m_tileCaptureX == -1) {
        CaptureEnded(false, written);
        return;
    }
    if (!written)
        ++m_tileFailures;
    // Tiles run along x first. Once x has passed its last start it returns to 0 and y moves down
    // one step; when y has passed its last start too, the series is over.
    if (m_tileCaptureX > kTileCaptureLastX) {
        m_tileCaptureX = 0;
        if (m_tileCaptureY > kTileCaptureLastY) {
            m_tileCaptureX = -1;
            m_tileCaptureY = -1;
            CaptureEnded(false, m_tileFailures == 0);
            return;
        }
        m_tileCaptureY += kTileCaptureStep;
    } else {
        m_tileCaptureX += kTileCaptureStep;
    }
    NextCaptureTile();
}

void CEditorShell::StartTileCapture()
{
    m_tileCaptureX = 0;
    m_tileCaptureY = 0;
    m_tileFailures = 0;
    m_firstTileFile.clear();
    NextCaptureTile();
}

void CEditorShell::CaptureStarting(const char* file)
{
    // Each tile of a series calls this, but only the first call notes the position, so the view
    // returns to where the user left it and not to the previous tile.
    if (!m_captureNoted) {
        m_captureNoted = true;
        m_captureReturnX = GetViewX();
        m_captureReturnY = GetViewY();
    }
    m_captureFile = file ? file : "";
}

void CEditorShell::StopCapture()
{
    // The pointer may be null when only the series is marked as running; delete accepts that.
    delete g_WorldCapture;
    g_WorldCapture = nullptr;
    // The whole-world tile capture ends with its tile.
    m_tileCaptureX = -1;
    m_tileCaptureY = -1;
    CaptureEnded(true, false);
}

void CEditorShell::CaptureEnded(bool stopped, bool written)
{
    // The flag lets each capture or series report once and restore the view once; a call with
    // nothing noted does nothing.
    if (!m_captureNoted)
        return;
    m_captureNoted = false;
    SetViewOrigin(m_captureReturnX, m_captureReturnY);
    const char* file = m_captureFile.c_str();
    // Only NextCaptureTile fills this name, so it tells a series from a single picture. It is
    // cleared after the message, or the next single capture would be reported as a series.
    if (!m_firstTileFile.empty()) {
        // The whole-world series.
        if (stopped)
            ShowEditorMessage("Capture stopped: %s and the tiles after it were not written.", file);
        else if (written)
            ShowEditorMessage("Capture written: %s to %s", m_firstTileFile.c_str(), file);
        else
            ShowEditorMessage("Capture ended: %d of the tiles could not be written.", m_tileFailures);
        m_firstTileFile.clear();
    } else if (stopped) {
        ShowEditorMessage("Capture stopped: %s was not written.", file);
    } else if (written) {
        ShowEditorMessage("Capture written: %s", file);
    } else {
        ShowEditorMessage("Capture failed: %s could not be written.", file);
    }
}

void CEditorShell::NextCaptureTile()
{
    // Waits while another capture is alive, because the global holds just one and overwriting it
    // would lose the running one.
    if (m_tileCaptureX < 0 || !g_EditorMapView || g_WorldCapture)
        return;
    const int32_t x = m_tileCaptureX;
    const int32_t y = m_tileCaptureY;
    // Tiles at the right and bottom edges are cut to what is left of the world: with 300 units
    // left and a larger tile size, the width is 300.
    const int32_t width = std::min(kWorldWidth - x, kTileCaptureSize);
    const int32_t height = std::min(kWorldHeight - y, kTileCaptureSize);
    char name[512];
    // The numbers count steps, not world units: the tile at x = 3 steps and y = 1 step is written
    // to kel_world_03_01.png.
    std::snprintf(name, sizeof name, "capture\\kel_world_%02d_%02d.png", x / kTileCaptureStep, y / kTileCaptureStep);
    CaptureStarting(name);
    if (m_firstTileFile.empty())
        m_firstTileFile = name;
    g_WorldCapture = new CWorldCapture;
    g_WorldCapture->Start(g_EditorMapView, x, y, width, height, name, 1);
    // The first strip is made here; UpdateCapture makes the others, one per call.
    g_WorldCapture->NextStrip();
}
