/*
 * Handles the mouse side of editing the world in the game's own view: scrolling, selecting,
 * placing, attaching and removing objects, and the drag and macro clicks on tiles. HandleInput
 * drives a frame: it hands the sprite sorter the pick rectangle, runs the keys and the edge
 * scroll, takes over the sorter's first hit and then lets the mode's mouse handler act on it.
 * Instance coordinates are relative to the world window's origin, while the view, the mouse point
 * and the selection are in world points, so the code converts between them constantly. Instances
 * belong to the object manager; the selected pointer and the picked index merely refer to them and
 * must be dropped or checked when instances go.
 */
#include "shell/EditMode.h"

#include "core/Error.h"
#include "core/ShellState.h"
#include "graphics/CubeRecord.h"
#include "graphics/FloorRenderer.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "objects/ObjectManager.h"
#include "shell/Mouse.h"
#include "world/CubeManager.h"
#include "world/LocationList.h"
#include "world/ObjectInstance.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>

CEditMode* g_EditMode = nullptr;

namespace {

// Bits tested in g_PlayedKeyModifiers, so that a played key can hold Ctrl or Shift without the
// keyboard.
constexpr int kEditModeCtrl = 1;
constexpr int kEditModeShift = 4;
// A finished object-mode drag wider than this is dropped on release.
constexpr int32_t kSmallSelection = 64;
constexpr char kEditModeLocationFile[] = "dat\\location.000";

// The object manager's cubes come first, the global ones serve when there is no object manager.
// The result may be null, and the callers then count offsets and sizes as 0.
const TCubeRecord* PictureCube(int32_t list, int32_t image)
{
    CCubeManager* cubes = g_ObjectManager ? g_ObjectManager->Cubes() : g_CubeManager;
    return cubes ? cubes->ListCube(list, image) : nullptr;
}

} // namespace

// Bit 0x8000 of GetAsyncKeyState says that the key is down at this moment. Key 0 is refused first,
// since it would otherwise match a g_PlayedKeyHeld of 0.
bool EditModeKeyHeld(int key)
{
    return key != 0 && ((GetAsyncKeyState(key) & 0x8000) != 0 || key == g_PlayedKeyHeld);
}

bool EditModeShiftHeld()
{
    return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0 || (g_PlayedKeyModifiers & kEditModeShift) != 0;
}

bool EditModeCtrlHeld()
{
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0 || (g_PlayedKeyModifiers & kEditModeCtrl) != 0;
}

// Without a world there is no location list and the view stays at 0, 0. Without an image manager
// SetMode is not called, so the mode stays kEditModeNone and neither mouse handler runs.
CEditMode::CEditMode() : m_floor(std::make_unique<CVorskedFloorRenderer>())
{
    const char* path = kEditModeLocationFile;
    if (g_LocationLists[kLocationStory])
        path = g_LocationLists[kLocationStory]->FilePath();
    if (g_World)
        m_locations = std::make_unique<CLocationList>(kLocationStory, path);
    if (g_World) {
        m_viewX = g_World->ViewOriginX();
        m_viewY = g_World->ViewOriginY();
    }
    if (g_ImageManager)
        SetMode(kEditModeObjects);
}

CEditMode::~CEditMode()
{
    // Takes the highlight off an instance that may outlive the edit mode.
    SelectInstance(nullptr);
    FreeMetaTables();
    FreeMacro();
    FreeSprite(&m_overviewSprite);
    ReleaseFramePictures();
}

int32_t CEditMode::MouseWorldX() const
{
    return m_viewX + (g_Mouse ? g_Mouse->m_x : 0);
}

int32_t CEditMode::MouseWorldY() const
{
    return m_viewY + (g_Mouse ? g_Mouse->m_y : 0);
}

// The mode is stored even when it has no image list, as with -1; the picture list is then empty,
// so callers must compare a position with PictureCount before PictureAt. Otherwise position n
// holds image n.
void CEditMode::SetMode(int32_t mode)
{
    m_mode = mode;
    m_pictures.clear();
    m_currentPicture = 0;
    if (mode < 0 || !g_ImageManager || mode >= g_ImageManager->ListCount())
        return;
    g_ImageManager->SetCurrentList(mode);
    const int32_t count = g_ImageManager->GetImageCount(mode);
    for (int32_t n = 0; n < count; ++n)
        m_pictures.push_back(n);
}

// Moves the highlight from the old instance to the new one; null just deselects. The old pointer
// is compared with the live instances and written through only on a match. The new one is written
// to at once, so it must be live.
void CEditMode::SelectInstance(CObjectInstance* instance)
{
    if (m_selected && g_ObjectManager) {
        // The selected pointer may have gone with its instance.
        for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i)
            if (g_ObjectManager->Instance(i) == m_selected) {
                m_selected->flags &= ~kInstanceSelected;
                m_selected->MarkChanged();
            }
    }
    m_selected = instance;
    if (m_selected) {
        m_selected->flags |= kInstanceSelected;
        m_selected->MarkChanged();
    }
}

// Clamps the view to the world, snaps it to whole tiles and, if the loaded window still covers it,
// merely stores it. Otherwise the window itself is moved, which changes the origin that instance
// coordinates count from.
void CEditMode::SetView(int32_t x, int32_t y)
{
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (g_World) {
        // The inner max keeps the limit at 0 should the window be larger than the world.
        x = std::min(x, std::max(0, kWorldWidth - g_World->ViewWidth() * kTileUnits));
        y = std::min(y, std::max(0, kWorldHeight - g_World->ViewHeight() * kTileUnits));
    }
    // Both values are at least 0 here, so the division rounds down to a tile edge. A step right or
    // down from such an edge therefore shows once it spans a whole tile.
    x = x / kTileUnits * kTileUnits;
    y = y / kTileUnits * kTileUnits;
    if (!g_World) {
        m_viewX = x;
        m_viewY = y;
        return;
    }
    // The room the screen has to slide within the window. A window of 1280 points and a screen of
    // 1024 leave 256, so offsets 0 to 255 from the origin need no window move.
    const int32_t spanX = g_World->ViewWidth() * kTileUnits - g_ScreenWidth;
    const int32_t spanY = g_World->ViewHeight() * kTileUnits - g_ScreenHeight;
    const int32_t insideX = x - g_World->ViewOriginX();
    const int32_t insideY = y - g_World->ViewOriginY();
    // m_viewPlaced is false until the first window move made here, so the first call takes the
    // long way even if the view would fit.
    if (m_viewPlaced && g_World->WindowPopulated() && 0 <= insideX && insideX < spanX && 0 <= insideY &&
        insideY < spanY) {
        m_viewX = x;
        m_viewY = y;
        return;
    }
    Beep();
    // The selected instance is found again after the window moved.
    int32_t selectedX = 0, selectedY = 0, selectedSlot = -1, selectedParent = -1;
    // Kept as a world position, because x and y lose their meaning with the old origin. The
    // deselection has to come before CenterOn, while the pointer and its flag can still be
    // reached.
    if (m_selected) {
        selectedX = g_World->ViewOriginX() + m_selected->x;
        selectedY = g_World->ViewOriginY() + m_selected->y;
        selectedSlot = m_selected->tileSlot;
        selectedParent = m_selected->parent;
        SelectInstance(nullptr);
    }
    m_viewX = x;
    m_viewY = y;
    // Half the spare room is taken off: for x 1000 and a spare width of 256 the window is asked
    // for 872, which as its origin would leave 128 points to scroll either way.
    g_World->CenterOn(std::max(0, x - spanX / 2), std::max(0, y - spanY / 2));
    m_viewPlaced = true;
    if (selectedSlot >= 0 && g_ObjectManager) {
        CObjectInstance* found = g_ObjectManager->FindObject(selectedX, selectedY, selectedSlot);
        // A different parent at the same place and slot is another object, so nothing is selected
        // then.
        if (found && found->parent == selectedParent)
            SelectInstance(found);
    }
}

// Each axis keeps its own signed speed between calls. With the default settings it runs 1, 2, 4
// and so on up to 64 while the mouse stays in the zone, and falls to 0 on leaving it. The result
// is true even if SetView's limits hold the view in place.
bool CEditMode::EdgeScroll()
{
    if (!g_Mouse)
        return false;
    const int32_t mx = g_Mouse->m_x;
    const int32_t my = g_Mouse->m_y;
    auto step = [this](int32_t speed, int sign) {
        // At rest, or moving the other way, the speed starts again at 1 in the new direction.
        if (speed * sign <= 0)
            return sign;
        return sign * std::min(std::abs(speed) * m_acceleration, m_speedLimit);
    };
    int32_t sx = 0, sy = 0;
    if (mx < m_zoneWidth)
        sx = step(m_speedX, -1);
    else if (mx >= g_ScreenWidth - m_zoneWidth)
        sx = step(m_speedX, 1);
    if (my < m_zoneHeight)
        sy = step(m_speedY, -1);
    else if (my >= g_ScreenHeight - m_zoneHeight)
        sy = step(m_speedY, 1);
    m_speedX = sx;
    m_speedY = sy;
    if (sx == 0 && sy == 0)
        return false;
    SetView(m_viewX + sx, m_viewY + sy);
    return true;
}

// Works out where the current picture's cube touches the selected one on the side given by
// m_attachDirection. The results are a screen position at floor level plus a height;
// AttachNewObject adds the view and subtracts the height again. On false the outputs are
// untouched.
bool CEditMode::GetAttachPosition(int32_t* x, int32_t* y, int32_t* z) const
{
    if (!m_selected || m_currentPicture < 0 || m_currentPicture >= PictureCount())
        return false;
    const TCubeRecord* selectedCube = PictureCube(kObjectImageList, m_selected->parent);
    const TCubeRecord* pictureCube = PictureCube(std::max(m_mode, 0), PictureAt(m_currentPicture));
    // A picture without a cube record counts as a cube of size 0 at offset 0.
    const TCubeRecord none{};
    const TCubeRecord& s = selectedCube ? *selectedCube : none;
    const TCubeRecord& p = pictureCube ? *pictureCube : none;
    const int32_t ix = m_selected->x;
    const int32_t iz = m_selected->height;
    // An instance's y is already lifted by its height, so adding the height gives the floor
    // position.
    const int32_t iy = m_selected->y + iz;
    int32_t ax = 0, ay = 0, az = iz;
    // A cube's width runs slantwise, half of it right and half of it up. Directions 0 and 6 lie to
    // the right, 1 and 2 in front, 3 to the left, 4 and 5 behind, and the rest on top. For a
    // selected cube of length 64 and width 32 and a new one of length 32, direction 5 gives x + 49
    // and y - 17 from the selected corner.
    switch (m_attachDirection) {
    case 0: ax = ix + s.offsetX + s.length + 1; ay = iy + s.offsetY; break;
    case 1: ax = ix + s.offsetX + s.length - p.length - p.width / 2 - 1; ay = iy + s.offsetY + p.width / 2 + 1; break;
    case 2: ax = ix + s.offsetX - p.width / 2; ay = iy + s.offsetY + p.width / 2 + 1; break;
    case 3: ax = ix + s.offsetX - p.length - 1; ay = iy + s.offsetY; break;
    case 4: ax = ix + s.offsetX + s.width / 2 + 1; ay = iy + s.offsetY - s.width / 2 - 1; break;
    case 5: ax = ix + s.offsetX + s.length - p.length + s.width / 2 + 1; ay = iy + s.offsetY - s.width / 2 - 1; break;
    case 6: ax = ix + s.offsetX + s.length - p.width / 2 + s.width / 2; ay = iy + s.offsetY - s.width / 2 + p.width / 2; break;
    default: ax = ix + s.offsetX; ay = iy + s.offsetY; az = iz + s.extent + 1; break;
    }
    const int32_t windowX = g_World ? g_World->ViewOriginX() : 0;
    const int32_t windowY = g_World ? g_World->ViewOriginY() : 0;
    *x = windowX - m_viewX - p.offsetX + ax;
    *y = windowY - m_viewY - p.offsetY + ay;
    *z = az;
    return true;
}

// Every live instance whose picture box overlaps the selection.
namespace {

struct TSelectionBox {
    int32_t x0, y0, x1, y1;
};

// Turns the dragged corners into an ordered box relative to the window. A drag from (500, 300) to
// (420, 360) with the origin at (400, 200) gives 20, 100, 100, 160. False for no selection, one
// with just a start, or one without area.
bool SelectionBox(int32_t sx, int32_t sy, int32_t ex, int32_t ey, TSelectionBox* box)
{
    if (sx < 0 || ex < 0 || sx == ex || sy == ey)
        return false;
    const int32_t ox = g_World ? g_World->ViewOriginX() : 0;
    const int32_t oy = g_World ? g_World->ViewOriginY() : 0;
    *box = {std::min(sx, ex) - ox, std::min(sy, ey) - oy, std::max(sx, ex) - ox, std::max(sy, ey) - oy};
    return true;
}

// Boxes that merely touch at an edge do not overlap. If no size is known it stays 0, and the point
// must lie strictly inside the box.
bool PictureOverlaps(const CObjectInstance& instance, const TSelectionBox& box)
{
    int32_t width = 0, height = 0;
    if (g_ImageManager)
        g_ImageManager->GetImageSize(instance.parent, kObjectImageList, &width, &height);
    const TCubeRecord* cube = PictureCube(kObjectImageList, instance.parent);
    const int32_t left = instance.x - (cube ? cube->offsetX : 0);
    const int32_t top = instance.y - (cube ? cube->offsetY : 0);
    return left < box.x1 && left + width > box.x0 && top < box.y1 && top + height > box.y0;
}

} // namespace

// Gives the selected objects to an NPC, or with -1 takes the owner away.
void CEditMode::SetOwnerInSelection(int32_t npc)
{
    TSelectionBox box;
    if (!g_ObjectManager || !SelectionBox(m_selStartX, m_selStartY, m_selEndX, m_selEndY, &box))
        return;
    const int32_t ox = g_World ? g_World->ViewOriginX() : 0;
    const int32_t oy = g_World ? g_World->ViewOriginY() : 0;
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
        CObjectInstance* instance = g_ObjectManager->Instance(i);
        if (!PictureOverlaps(*instance, box))
            continue;
        // The stored semantics are read before the change, as the whole set is written back below.
        g_ObjectManager->ReadExternalInfo(instance);
        if (npc == -1)
            RemoveObjectSemantic(instance->semantics, kSemProperty);
        else
            SetSemanticBytes(instance->semantics.values, instance->semantics.mask, kSemProperty, (npc >> 8) & 0xFF,
                             npc & 0xFF);
        if (instance->externalIndex >= 0)
            g_ObjectManager->StoreExternalInfo(instance->externalIndex, instance->semantics, ox + instance->x,
                                               oy + instance->y, instance->height,
                                               instance->parent);
    }
}

// -1 clears the inside mark; every other value, 0 included, sets it. Both the tiles under the
// selection and the objects overlapping it are changed.
void CEditMode::MarkSelectionCovered(int32_t flag)
{
    TSelectionBox box;
    if (!g_World || !SelectionBox(m_selStartX, m_selStartY, m_selEndX, m_selEndY, &box))
        return;
    const int32_t ox = g_World->ViewOriginX();
    const int32_t oy = g_World->ViewOriginY();
    // The box's end is exclusive, hence the - 1: a selection ending exactly at 3 * kTileUnits
    // stops at tile 2.
    for (int32_t row = (box.y0 + oy) / kTileUnits; row <= (box.y1 + oy - 1) / kTileUnits; ++row)
        for (int32_t column = (box.x0 + ox) / kTileUnits; column <= (box.x1 + ox - 1) / kTileUnits; ++column) {
            TileRecord tile;
            if (g_World->ReadTile(column, row, &tile) == 0)
                continue;
            tile.flags = flag != -1 ? uint8_t(tile.flags | kTileInside) : uint8_t(tile.flags & ~kTileInside);
            g_World->WriteTile(column, row, tile);
        }
    if (!g_ObjectManager)
        return;
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
        CObjectInstance* instance = g_ObjectManager->Instance(i);
        if (!PictureOverlaps(*instance, box))
            continue;
        if (flag != -1)
            SetObjectSemantic(instance->semantics, kSemInside, 0);
        else
            RemoveObjectSemantic(instance->semantics, kSemInside);
        RewritePicked(instance);
    }
}

// The tile entry rewritten and the external record stored.
void CEditMode::RewritePicked(CObjectInstance* instance)
{
    if (!g_World || !instance)
        return;
    const int32_t ox = g_World->ViewOriginX();
    const int32_t oy = g_World->ViewOriginY();
    g_World->UpdateObject(kUpdateRewrite, ox, oy, instance, false);
    if (g_ObjectManager && instance->externalIndex >= 0)
        g_ObjectManager->StoreExternalInfo(instance->externalIndex, instance->semantics, ox + instance->x,
                                           oy + instance->y, instance->height, instance->parent);
}

// The index is checked at each use, since the instance list can have shrunk since the pick.
CObjectInstance* CEditMode::PickedInstance() const
{
    if (!g_ObjectManager || m_pickedObject < 0 || m_pickedObject >= g_ObjectManager->InstanceCount())
        return nullptr;
    return g_ObjectManager->Instance(m_pickedObject);
}

void CEditMode::HandleInput()
{
    if (g_SpriteSorter && g_Mouse) {
        CSpriteSorter& sorter = *g_SpriteSorter;
        // The order is left, right, top, bottom.
        sorter.m_pickRect[0] = g_Mouse->m_x;
        sorter.m_pickRect[1] = g_Mouse->m_x + g_Mouse->m_cursorWidth;
        sorter.m_pickRect[2] = g_Mouse->m_y;
        sorter.m_pickRect[3] = g_Mouse->m_y + g_Mouse->m_cursorHeight;
        sorter.m_pickSprite = nullptr;
        sorter.m_editorRunning = true;
        sorter.m_mouseCarriesObject = g_Mouse->m_carrying == kCarryObject;
    }
    // The keys run before the pick is renewed, so they act on the object picked by the previous
    // call, while the mouse handlers below act on the new one.
    HandleKeys();
    EdgeScroll();
    m_pickedObject = -1;
    m_pickedAgent = -1;
    if (g_SpriteSorter && g_SpriteSorter->m_hitCount > 0) {
        const TPickHit& hit = g_SpriteSorter->m_hits[0];
        if (hit.pickKind == kPickObject)
            m_pickedObject = hit.pickId;
        else if (hit.pickKind == kPickAgent)
            m_pickedAgent = hit.pickId;
    }
    HandleMouse();
}

// The first frame of a press sets the start and voids the end; later frames move the end. This
// relies on HandleMouse updating m_leftWasDown after the handlers have run.
void CEditMode::DragSelection()
{
    if (!g_Mouse)
        return;
    if (g_Mouse->m_leftDown) {
        if (!m_leftWasDown) {
            m_selStartX = MouseWorldX();
            m_selStartY = MouseWorldY();
            m_selEndX = -1;
            m_selEndY = -1;
        } else {
            m_selEndX = MouseWorldX();
            m_selEndY = MouseWorldY();
        }
    }
}

void CEditMode::HandleMouse()
{
    if (!g_Mouse)
        return;
    if (m_mode == kEditModeObjects)
        ObjectMouse();
    else if (m_mode == kEditModeTiles)
        TileMouse();
    // Kept up to date in every mode, so a button held through a mode change is not taken for a new
    // press.
    m_leftWasDown = g_Mouse->m_leftDown != 0;
}

void CEditMode::ObjectMouse()
{
    CMouse& mouse = *g_Mouse;
    const bool holding = mouse.m_carrying == kCarryObject;
    if (holding) {
        SetSelection(-1, -1, -1, -1);
    } else if (mouse.m_leftDown) {
        DragSelection();
    } else if (m_selStartX >= 0 && m_selEndX >= 0 && std::abs(m_selEndX - m_selStartX) > kSmallSelection) {
        SetSelection(-1, -1, -1, -1);
    }
    // A held object has priority over a selected one, and that over the picked one, so a click
    // does one of the three.
    if (mouse.m_leftClick) {
        if (holding)
            PlaceHeldObject();
        else if (m_selected)
            AttachNewObject();
        else if (PickedInstance())
            TakePickedObject(EditModeCtrlHeld());
    }
    if (mouse.m_rightClick) {
        if (m_selected)
            SelectInstance(nullptr);
        else if (holding)
            mouse.ClearObjectInMouse();
        else
            RemovePickedObject();
    }
}

// The mouse is not emptied here, so further clicks place more copies until the object is cleared
// from it.
void CEditMode::PlaceHeldObject()
{
    if (!g_ObjectManager)
        return;
    CMouse& mouse = *g_Mouse;
    const int32_t parent = mouse.m_carriedParent;
    int32_t x = MouseWorldX();
    int32_t y = MouseWorldY();
    if (m_cellAlign) {
        const TCubeRecord* cube = PictureCube(kObjectImageList, parent);
        const int32_t ox = cube ? cube->offsetX : 0;
        const int32_t oy = cube ? cube->offsetY : 0;
        // Cells are slanted, so the column comes from x + y less the row. With offsets 0, the
        // point (100, 70) has row 2 and column 170 / 32 - 2 = 3, which gives (97, 63).
        const int32_t row = (y + oy) / 32;
        x = ((x + ox + y + oy) / 32 - row) * 32 - ox + 1;
        y = row * 32 - oy - 1;
    }
    const ObjectSemantics& semantics = mouse.m_carriedSemantics;
    // A set height is used as it is, without asking CanPlaceCube. The y is lifted by it: mouse y
    // 300 at height 40 is stored as 260.
    if (m_objectHeight != 0) {
        g_ObjectManager->CreateObject(parent, x, y - m_objectHeight, m_objectHeight, semantics.mask,
                                      semantics.values, true);
        return;
    }
    int32_t height = 0;
    // With no set height, CanPlaceCube supplies one; if it refuses, nothing is created.
    if (g_ObjectManager->CanPlaceCube(x, y, parent, &height, -1))
        g_ObjectManager->CreateObject(parent, x, y - height, height, semantics.mask, semantics.values, true);
}

void CEditMode::AttachNewObject()
{
    int32_t x = 0, y = 0, z = 0;
    if (!g_ObjectManager || !GetAttachPosition(&x, &y, &z))
        return;
    const int32_t parent = PictureAt(m_currentPicture);
    // A copy, so that it does not depend on the selected instance while the new object is created.
    const ObjectSemantics semantics = m_selected->semantics;
    const int32_t index = g_ObjectManager->CreateObject(parent, m_viewX + x, m_viewY + y - z, z, semantics.mask,
                                                        semantics.values, true);
    // The new object becomes the selected one, so repeated clicks build a row. If none was
    // created, the selection is dropped.
    if (index >= 0 && index < g_ObjectManager->InstanceCount())
        SelectInstance(g_ObjectManager->Instance(index));
    else
        SelectInstance(nullptr);
}

void CEditMode::TakePickedObject(bool keepInWorld)
{
    CObjectInstance* instance = PickedInstance();
    if (!instance)
        return;
    // In object mode positions equal image numbers, so the parent serves as the picture position;
    // the clamp covers a parent beyond the list.
    m_currentPicture = std::clamp(instance->parent, 0, std::max(0, PictureCount() - 1));
    g_ObjectManager->ReadExternalInfo(instance);
    // The mouse must receive the parent and semantics before the removal below, after which the
    // instance may not be used.
    g_Mouse->SetObjectInMouse(instance->parent, instance->semantics, -1, -1, 1, 0, 0, -1);
    if (!keepInWorld)
        RemovePickedObject();
}

void CEditMode::RemovePickedObject()
{
    CObjectInstance* instance = PickedInstance();
    if (!instance || !g_World)
        return;
    // Deselected first, while the instance still exists and its highlight can be cleared.
    if (instance == m_selected)
        SelectInstance(nullptr);
    g_ObjectManager->RemoveAndDrop(g_World->ViewOriginX(), g_World->ViewOriginY(), instance);
    // After the removal the old index could stand for another instance.
    m_pickedObject = -1;
}

void CEditMode::TileMouse()
{
    CMouse& mouse = *g_Mouse;
    // Only a drag without a macro changes the selection.
    if (m_macroRecords.empty() && mouse.m_leftDown)
        DragSelection();
    // The right button toggles: it copies the selection when no macro is held and otherwise frees
    // the macro.
    if (mouse.m_rightClick) {
        if (m_macroRecords.empty())
            CopyMacro();
        else
            FreeMacro();
    }
    if (mouse.m_leftClick && EditModeCtrlHeld() && !m_macroRecords.empty())
        PasteMacro(MouseWorldX() / kTileUnits, MouseWorldY() / kTileUnits);
}

void CEditMode::UpdateObjects()
{
    if (g_ObjectManager)
        g_ObjectManager->UpdateMovingObjects();
}
