/*
 * Edits the objects of the map: removing, creating or moving them, attaching one to another,
 * pairing keys with doors or chests, and shaping a selection polygon. SetMode chooses the mode; a
 * mouse record first picks the object at the cursor and then goes to that mode's handler, while
 * OnFrame draws the matching preview. The picked object and the object in hand (m_drag) are shared
 * by both, so the picked pointer is cleared once its object has been removed or taken up. Picked
 * objects have positions relative to the world's view origin, whereas drags and polygons use world
 * coordinates.
 */
#include "editor/ObjectEditor.h"

#include "editor/CommandBar.h"
#include "editor/DragInfo.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/KeyList.h"
#include "editor/LookupWindows.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "editor/ObjectLists.h"
#include "editor/PropertyDialog.h"
#include "editor/StateBar.h"
#include "core/ShellState.h"
#include "graphics/ScreenText.h"
#include "objects/ObjectManager.h"
#include "plates/PlateManager.h"
#include "world/EditorPolygon.h"
#include "world/ObjectInstance.h"
#include "world/World.h"

#include "editor/MapViewLayers.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

const char kStoryProtectionMessage[] =
    "Q-Story security\n----------------\nHold shift + control to modify on story related objects";

namespace {

constexpr int32_t kObjEdOutlineGrey = 0x7BEF;
constexpr int32_t kObjEdDragCross = 0xF100;
constexpr int32_t kObjEdCrossHalf = 10;
// A nearest edge or vertex counts only below these distances. Drawing and clicking share them, so
// what is highlighted is what a click acts on.
constexpr int32_t kObjEdEdgePick = 10;
constexpr int32_t kObjEdVertexPick = 20;

std::unique_ptr<ObjectSemantics> g_ObjEdClipboard;
bool g_ObjEdCubeIntersection = false;

// Indexed by mode number in SetMode, so the texts must stand in the order of the mode values up to
// kObjectModeDoorKey.
const char* const kObjEdModeTexts[] = {
    "object editing mode / no submode selected",  "object editing mode / remove objects",
    "object editing mode / create object mode",   "object editing mode / STATE_ATTACH",
    "object editing mode / create msel polygon",  "object editing mode / insert msel vertex",
    "object editing mode / delete msel vertex",   "object editing mode / move msel vertex",
    "object editing mode / elevate msel cells",   "object editing mode / special hacks",
    "object editing mode / edit door/key pair",
};

// Object instances hold positions relative to this origin: adding it gives world coordinates,
// subtracting it turns a world point back. Without a world it is 0.
int32_t ObjWindowX()
{
    return g_World ? g_World->ViewOriginX() : 0;
}

int32_t ObjWindowY()
{
    return g_World ? g_World->ViewOriginY() : 0;
}

// The remainder with the sign of v.
int32_t ObjRem(int32_t v)
{
    // For example -5 gives -5, not 27, so subtracting the remainder from a negative coordinate
    // rounds toward zero.
    return v % 32;
}

} // namespace

CEditorModule* MakeObjectEditor(CEditorMapView* view)
{
    return new CObjectEditor(view);
}

const ObjectSemantics* CObjectEditor::Clipboard()
{
    return g_ObjEdClipboard.get();
}

void CObjectEditor::ClearClipboard()
{
    g_ObjEdClipboard.reset();
}

bool CObjectEditor::CubeIntersection()
{
    return g_ObjEdCubeIntersection;
}

void CObjectEditor::SetCubeIntersection(bool on)
{
    g_ObjEdCubeIntersection = on;
}

void CObjectEditor::CopySemantics(const CObjectInstance* instance)
{
    if (!instance)
        return;
    if (!g_ObjEdClipboard)
        g_ObjEdClipboard = std::make_unique<ObjectSemantics>();
    *g_ObjEdClipboard = instance->semantics;
}

void CObjectEditor::PasteSemantics(CObjectInstance* instance)
{
    if (!instance || !g_ObjEdClipboard)
        return;
    // The target's own semantics go into the merge as well, and the result is tested before it
    // replaces them, so one that does not fit leaves the object as it was. The clipboard is
    // emptied either way: a copy serves one paste.
    const ObjectSemantics pasted = WithOwnNumbers(*g_ObjEdClipboard, instance->semantics);
    if (SemanticsFit(pasted.values, pasted.mask)) {
        instance->semantics = pasted;
        WriteBackObject(instance);
    }
    g_ObjEdClipboard.reset();
}

void CObjectEditor::SetMode(int32_t mode)
{
    m_mode = mode;
    if (m_view && mode >= 0 && mode <= kObjectModeDoorKey)
        m_view->SetModeText("%s", kObjEdModeTexts[mode]);
    // Entering polygon creation starts a new polygon in place of the old one. The insert, delete
    // and move modes do not, as they work on the one made there.
    if (mode == kObjectModeCreatePolygon)
        m_selection = std::make_unique<CEditorPolygon>();
    else if (mode == kObjectModeMoveVertex)
        m_movingVertex = -1;
    else if (mode == kObjectModeDoorKey)
        MakeKeyList();
}

bool CObjectEditor::MakeKeyList()
{
    // Only a new list is brought up to date here; for an existing one PairDoorAndKey tests whether
    // it is still current before it takes a number.
    if (!m_keyList) {
        m_keyList = std::make_unique<CKeyList>();
        m_keyList->BringUpToDate();
    }
    return true;
}

void CObjectEditor::StartDrag(int32_t meta, bool withDefaults)
{
    if (meta == -1)
        return;
    m_drag = std::make_unique<CDragInfo>();
    m_drag->SetMeta(meta, withDefaults);
}

void CObjectEditor::PickUp(CObjectInstance* instance, int32_t x, int32_t y, bool remove)
{
    m_drag = std::make_unique<CDragInfo>();
    if (!m_drag->PickUp(instance, x, y, remove))
        m_drag.reset();
}

void CObjectEditor::DropDrag()
{
    m_drag.reset();
}

void CObjectEditor::WriteBackObject(CObjectInstance* instance)
{
    if (!instance || !g_World || !g_ObjectManager)
        return;
    const int32_t wx = ObjWindowX();
    const int32_t wy = ObjWindowY();
    // The object is rewritten in the world first, then its semantics are stored under its external
    // index with world coordinates, then read back into the instance. Changes to the semantics
    // must therefore be made before the call.
    g_World->UpdateObject(kUpdateRewrite, wx, wy, instance, true);
    g_ObjectManager->StoreExternalInfo(instance->externalIndex, instance->semantics, wx + instance->x,
                                       wy + instance->y, instance->height, instance->parent);
    g_ObjectManager->ReadExternalInfo(instance);
}

void CObjectEditor::OnWindowEvent(void* editor, int32_t value, intptr_t sender)
{
    CObjectEditor* self = static_cast<CObjectEditor*>(editor);
    // Value 0 announces a window that is going away, named by its address in sender; the matching
    // pointer is only forgotten, not deleted.
    if (value == 0) {
        if (!sender)
            return;
        if (sender == reinterpret_cast<intptr_t>(self->m_palette)) {
            self->m_paletteWindow = nullptr;
            self->m_palette = nullptr;
        } else if (sender == reinterpret_cast<intptr_t>(self->m_overviewWindow)) {
            self->m_overviewWindow = nullptr;
        } else if (sender == reinterpret_cast<intptr_t>(self->m_propertyWindow)) {
            self->m_propertyWindow = nullptr;
        }
        return;
    }
    // Palette choices arrive plus one, so that group 0, entry 0 is not mistaken for a closing
    // window. 0x20004 becomes 0x20003, which is group 2, entry 3.
    const int32_t v = value - 1;
    self->m_group = v >> 16;
    self->m_entry = v & 0xFFFF;
    if (NatureGroups)
        self->StartDrag(NatureGroups->GetEntryValue(self->m_group, self->m_entry), false);
}

// ---- Picking and the mouse ----------------------------------------------------------------

void CObjectEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    if (m_searchColumn != -1 && m_searchRow != -1 && m_searching)
        StepObjectSearch();
    PickObjectAtCursor();
    const int32_t wx = (m_view ? m_view->GetOriginX() : 0) + mouse.x;
    const int32_t wy = (m_view ? m_view->GetOriginY() : 0) + mouse.y;
    switch (m_mode) {
    case kObjectModeRemove: MouseRemove(mouse); break;
    case kObjectModeCreate: MouseCreate(mouse, wx, wy); break;
    case kObjectModeAttach: MouseAttach(mouse); break;
    case kObjectModeCreatePolygon:
    case kObjectModeInsertVertex:
    case kObjectModeDeleteVertex:
    case kObjectModeMoveVertex: MousePolygon(mouse, wx, wy); break;
    case kObjectModeDoorKey: MouseDoorKey(mouse); break;
    default: break;
    }
}

void CObjectEditor::MouseRemove(const EditorMouseRecord& mouse)
{
    if (!mouse.leftPressed || !m_pickedObject || !g_ObjectManager)
        return;
    CObjectInstance* picked = m_pickedObject;
    g_ObjectManager->ReadExternalInfo(picked);
    if (CMetaObjectList::IsProtectedObject(picked)) {
        if (!(mouse.shift && mouse.ctrl)) {
            ShowEditorMessage("%s", kStoryProtectionMessage);
            return;
        }
        g_ObjectManager->ReadExternalInfo(picked);
        // The object's own story id leaves the table with it.
        if (HasSemantic(picked->semantics, kSemStoryId))
            g_ObjectManager->SetStoryObject(picked->externalIndex, 0,
                                            GetObjectSemantic(picked->semantics, kSemStoryId));
        RemoveObjectSemantic(picked->semantics, kSemStoryId);
        WriteBackObject(picked);
    }
    g_ObjectManager->RemoveAndDrop(ObjWindowX(), ObjWindowY(), picked);
    // The instance has been removed; OnFrame would otherwise still draw its cube.
    m_pickedObject = nullptr;
}

void CObjectEditor::MouseCreate(const EditorMouseRecord& mouse, int32_t wx, int32_t wy)
{
    if (m_drag)
        m_drag->MoveTo(wx, wy, m_snap);
    if (mouse.leftPressed && m_pickedObject && !m_drag && g_ObjectManager) {
        CObjectInstance* picked = m_pickedObject;
        g_ObjectManager->ReadExternalInfo(picked);
        if (CMetaObjectList::IsMechanismObject(picked)) {
            if (!(mouse.shift && mouse.ctrl)) {
                ShowEditorMessage("%s", kStoryProtectionMessage);
                return;
            }
            // Ctrl normally leaves the original in place. Here it is part of the required shift
            // and ctrl, so the object is taken away all the same and not doubled.
            PickUp(picked, wx, wy, true);
        } else {
            PickUp(picked, wx, wy, !mouse.ctrl);
        }
        m_pickedObject = nullptr;
        if (m_drag)
            m_drag->MoveTo(wx, wy, m_snap);
    }
    if (!mouse.leftReleased || !m_drag)
        return;
    // Set by PairDoorAndKey: the release of the click that made the key is swallowed, so the key
    // stays in hand instead of landing at the door.
    if (m_skipRelease) {
        m_skipRelease = false;
        return;
    }
    m_drag->Place();
    const int32_t count = NatureGroups && m_group != -1 ? NatureGroups->GetEntryCount(m_group) : 0;
    // Shift steps to the next entry of the palette group and wraps: in a group of 3, entry 2 is
    // followed by entry 0. After a story object there is no step.
    if (!m_drag->HasStoryObject() && mouse.shift && count > 0) {
        m_entry = m_entry + 1 >= count ? 0 : m_entry + 1;
        StartDrag(NatureGroups->GetEntryValue(m_group, m_entry), false);
    }
    // Ctrl keeps the object, or the entry shift has just chosen, in hand for the next release. A
    // story object is let go regardless, so one drag cannot place it twice.
    if (!mouse.ctrl || (m_drag && m_drag->HasStoryObject()))
        DropDrag();
}

void CObjectEditor::MouseAttach(const EditorMouseRecord& mouse)
{
    CObjectInstance* picked = m_pickedObject;
    if (!mouse.leftPressed || !picked || !TorchList || !g_MetaObjectList || !g_ObjectManager)
        return;
    const int32_t e = m_attachEntry;
    int32_t ox = 0;
    int32_t oy = 0;
    int32_t oz = 0;
    if (e == -1 || !TorchList->CanAttach(e, picked, &ox, &oy, &oz))
        return;
    const int32_t meta = TorchList->GetMetaIndex(e);
    const ImageCube cube = GetObjectImageCube(picked->parent);
    const int32_t x = picked->x + cube.x0;
    const int32_t y = picked->y + cube.y0;
    const int32_t z = picked->height;
    // Everything in the way is looked at before anything goes: one
    // protected object stops the attach with the world unchanged.
    std::vector<CObjectInstance*> doomed;
    for (int32_t k = g_MetaObjectList->FindBlockingObject(meta, x, y, z); k != -1;
         k = g_MetaObjectList->FindBlockingObject(meta, x, y, z, k + 1)) {
        CObjectInstance* blocking = g_ObjectManager->Instance(k);
        // The search resumes at k + 1 and ends at the picked object itself, which must stay
        // because the new object is attached to it.
        if (blocking == picked)
            break;
        if (CMetaObjectList::IsProtectedObject(blocking)) {
            ShowEditorMessage("%s", "Attachment would remove a protected object - first remove manually!");
            return;
        }
        doomed.push_back(blocking);
    }
    // Each search starts from the beginning, because the removal before it has changed the
    // instances. An object not seen in the first pass ends the loop, so nothing unchecked is
    // removed; as each round also strikes one object off doomed, the loop must end.
    for (int32_t k = g_MetaObjectList->FindBlockingObject(meta, x, y, z); k != -1;
         k = g_MetaObjectList->FindBlockingObject(meta, x, y, z)) {
        CObjectInstance* blocking = g_ObjectManager->Instance(k);
        if (blocking == picked || std::find(doomed.begin(), doomed.end(), blocking) == doomed.end())
            break;
        doomed.erase(std::find(doomed.begin(), doomed.end(), blocking));
        g_ObjectManager->RemoveAndDrop(ObjWindowX(), ObjWindowY(), blocking);
    }
    g_MetaObjectList->PlaceMetaObject(ObjWindowX() + x, ObjWindowY() + y, z, meta, false, false);
    m_pickedObject = nullptr;
}

void CObjectEditor::MousePolygon(const EditorMouseRecord& mouse, int32_t wx, int32_t wy)
{
    if (!m_selection)
        return;
    CEditorPolygon& polygon = *m_selection;
    switch (m_mode) {
    case kObjectModeCreatePolygon:
        if (mouse.leftPressed)
            polygon.Append(wx, wy);
        break;
    case kObjectModeInsertVertex:
        if (mouse.leftPressed) {
            const CEditorPolygon::TNearest nearest = polygon.FindNearestEdge(wx, wy);
            if (nearest.index != -1 && nearest.distance < kObjEdEdgePick)
                polygon.InsertVertex(wx, wy, nearest.index);
        }
        break;
    case kObjectModeDeleteVertex:
        if (mouse.leftPressed) {
            const CEditorPolygon::TNearest nearest = polygon.FindNearestVertex(wx, wy);
            if (nearest.index != -1 && nearest.distance < kObjEdVertexPick)
                polygon.DeleteVertex(nearest.index);
        }
        break;
    // Moving: a press takes hold of the nearest vertex and each record while it is held puts it
    // under the cursor. The release lets go before that step, so the vertex stays where the
    // previous record put it.
    default:
        if (mouse.leftPressed) {
            const CEditorPolygon::TNearest nearest = polygon.FindNearestVertex(wx, wy);
            if (nearest.index != -1 && nearest.distance < kObjEdVertexPick)
                m_movingVertex = nearest.index;
        } else if (mouse.leftReleased) {
            m_movingVertex = -1;
        }
        if (m_movingVertex != -1 && m_movingVertex < polygon.GetCount())
            polygon.SetVertex(wx, wy, m_movingVertex);
        break;
    }
}

void CObjectEditor::MouseDoorKey(const EditorMouseRecord& mouse)
{
    CObjectInstance* picked = m_pickedObject;
    if (!picked)
        return;
    int32_t k = -1;
    if (HasSemantic(picked->semantics, kSemDoor))
        k = kSemDoor;
    else if (HasSemantic(picked->semantics, kSemChest))
        k = kSemChest;
    // Unpicking anything else keeps OnFrame from marking it as a choice.
    if (k == -1) {
        m_pickedObject = nullptr;
        return;
    }
    if (mouse.leftPressed && !m_drag)
        PairDoorAndKey(picked, k, true);
}

// Puts a key with the object's number in hand. The key is built apart from m_drag, so each early
// return leaves the drag, the mode and the object's number untouched.
void CObjectEditor::PairDoorAndKey(CObjectInstance* picked, int32_t k, bool byPress)
{
    if (!g_MetaObjectList || !g_ObjectManager)
        return;
    MakeKeyList();
    const std::vector<CMetaObject*>& keys = g_MetaObjectList->GetKeyList();
    if (keys.empty()) {
        ShowEditorMessage("%s", "No can do! Please define the keys in editor.dat");
        return;
    }
    // The key object is made and checked before the door is numbered, so
    // that a failure never leaves a locked door without its key.
    auto drag = std::make_unique<CDragInfo>();
    const CMetaObject* key = keys[size_t(std::rand()) % keys.size()];
    if (!key || !drag->SetMeta(key->index, true)) {
        ShowEditorMessage("%s", "Error initializing the drag info");
        return;
    }
    // The number is written into part 0 alone, so a key made of several parts is refused.
    if (drag->GetPartCount() != 1) {
        ShowEditorMessage("%s", "Error - wrong drag info object count");
        return;
    }
    ObjectSemantics* keySemantics = drag->PartSemanticsForEdit(0);
    if (!keySemantics) {
        ShowEditorMessage("%s", "Error initializing key var data");
        return;
    }
    g_ObjectManager->ReadExternalInfo(picked);
    int32_t n = GetObjectSemantic(picked->semantics, k);
    // A number below 1 means none was given yet. An object that already has one, say 7, keeps it
    // and is not written again, and the new key also gets 7.
    if (n < 1) {
        // A list that does not match the world would hand out numbers in use.
        if (!m_keyList->IsCurrent() && !m_keyList->BringUpToDate()) {
            ShowEditorMessage("%s", "The key list could not be made from the world: no number given");
            return;
        }
        n = m_keyList->NextFreeNumber();
        SetObjectSemantic(picked->semantics, k, n);
        SetObjectSemantic(picked->semantics, kSemLocked, 0);
        WriteBackObject(picked);
    }
    SetObjectSemantic(*keySemantics, kSemKey, n);
    m_drag = std::move(drag);
    // Only the release of the press that paired them places nothing.
    m_skipRelease = byPress;
    // From here MouseCreate places the key: after a press, that press's own release is skipped and
    // the next one places it; otherwise the first release does.
    SetMode(kObjectModeCreate);
    if (m_view)
        m_view->ShowMessage("%s locked with number %d: its key is in hand", k == kSemDoor ? "Door" : "Chest", n);
}

// ---- The frame ----------------------------------------------------------------------------

void CObjectEditor::OnFrame()
{
    if (!m_view)
        return;
    m_view->Draw();
    if (g_ObjEdCubeIntersection)
        ScreenPrintfAt(0, g_ScreenHeight - 14, 0, "%s", "cube intersection detection hack enabled");
    m_view->ShowObjectInfo(m_pickedObject);
    if (g_ObjEdClipboard)
        ScreenPrintfAt(0, 30, 0, "%s", "VarData clipboard present");
    if (m_selection)
        DrawSelection();
    switch (m_mode) {
    case kObjectModeRemove:
    case kObjectModeSpecial:
    case kObjectModeDoorKey:
        if (m_pickedObject)
            m_view->DrawObjectCube(m_pickedObject, 0xFFFF);
        break;
    case kObjectModeCreate: DrawCreateMode(); break;
    case kObjectModeAttach: DrawAttachMode(); break;
    default: break;
    }
}

void CObjectEditor::DrawSelection()
{
    CEditorPolygon& polygon = *m_selection;
    const int32_t px = m_view->GetOriginX() + m_mouseX;
    const int32_t py = m_view->GetOriginY() + m_mouseY;
    int32_t edge = -1;
    int32_t vertex = -1;
    bool vertices = false;
    if (m_mode == kObjectModeInsertVertex) {
        const CEditorPolygon::TNearest nearest = polygon.FindNearestEdge(px, py);
        if (nearest.index != -1 && nearest.distance < kObjEdEdgePick)
            edge = nearest.index;
    } else if (m_mode == kObjectModeDeleteVertex || m_mode == kObjectModeMoveVertex) {
        const CEditorPolygon::TNearest nearest = polygon.FindNearestVertex(px, py);
        if (nearest.index != -1 && nearest.distance < kObjEdVertexPick)
            vertex = nearest.index;
        vertices = true;
    }
    m_view->DrawPolygon(polygon, 0xFFFF, edge, vertices, vertex);
}

void CObjectEditor::DrawCreateMode()
{
    if (!m_drag) {
        if (m_pickedObject)
            m_view->DrawObjectCube(m_pickedObject, 0xFFFF);
        return;
    }
    const int32_t m = m_drag->GetMetaIndex();
    const CMetaObject* meta = g_MetaObjectList ? g_MetaObjectList->GetMetaObject(m) : nullptr;
    if (!meta)
        return;
    const int32_t w = meta->GetSizeX(false) - 1;
    // Depth counts half because it is drawn along the diagonal: d is how far the back edge lies
    // both to the right of the front edge and above it.
    const int32_t d = (meta->GetSizeZ(false) - 1) >> 1;
    int32_t x = m_drag->GetX();
    int32_t y = m_drag->GetY();
    // Attachment is decided afresh in each frame, from the object picked now and the chosen side,
    // so a former attachment does not linger.
    m_drag->ClearAttached();
    if (m_pickedObject && m_side != kPlaceNormal) {
        const ImageCube c = GetObjectImageCube(m_pickedObject->parent);
        const int32_t ox = ObjWindowX() + m_pickedObject->x;
        const int32_t oy = ObjWindowY() + m_pickedObject->y;
        // a centres the new object along the picked one's width, b along its halved depth; a shift
        // by b goes right and up together. With width 64, depth 64, w 32 and d 16, a is 16 and b
        // is 8, so on the left side the object's point is 25 left of the cube's corner and 8 above
        // it.
        const int32_t a = (c.width - w) / 2;
        const int32_t b = (c.depth / 2 - d) / 2;
        switch (m_side) {
        case kPlaceLeft: x = ox + c.x0 - w - 1 + b; y = oy + c.y0 - b; break;
        case kPlaceRight: x = ox + c.x0 + c.width + 1 + b; y = oy + c.y0 - b; break;
        case kPlaceFront: x = ox + c.x0 + a - d - 1; y = oy + c.y0 + d + 1; break;
        case kPlaceBack: x = ox + c.x0 + a + 1 + c.depth / 2; y = oy + c.y0 - c.depth / 2 - 1; break;
        default: x = ox + c.x0 + a + b; y = oy + c.y0 - b; break;
        }
        m_drag->SetAttached(x, y);
    }
    // A coordinate of -1 counts as no position and gets height 0; the ground is looked up in
    // window-relative coordinates.
    const int32_t h = (x == -1 || y == -1) ? 0 : g_MetaObjectList->GetGroundHeight(m, x - ObjWindowX(), y - ObjWindowY());
    const int32_t sx = x - m_view->GetOriginX();
    const int32_t sy = y - m_view->GetOriginY();
    m_view->DrawMetaObject(sx, sy - h, m, true);
    m_view->DrawMetaObjectCubes(sx, sy, h, m, 10);
    MapViewLine(sx - kObjEdCrossHalf, sy, sx + kObjEdCrossHalf, sy, kObjEdDragCross);
    MapViewLine(sx, sy - kObjEdCrossHalf, sx, sy + kObjEdCrossHalf, kObjEdDragCross);
    const int32_t type = meta->GetFirstType();
    if (!g_ObjectManager || type < 0 || type >= g_ObjectManager->ParentCount() ||
        HasSemantic(g_ObjectManager->Parent(type).defaults, kSemWalkThrough))
        return;
    // The cells under the footprint, outlined.
    const int32_t wx = x;
    const int32_t wy = y;
    const int32_t ry = ObjRem(wy);
    // Cell sides run diagonally, so x is first slid up along the diagonal to the row's border (sx
    // + ry), rounded down to 32 there, then taken one row down, which is 32 to the left. With view
    // origin 0, x 100, y 50, w 40 and d 20, ry is 18, left 118 - 22 - 32 = 64, bottom 64, right
    // 158 - 30 = 128, top 30 - 30 = 0 and right2 190 - 30 + 32 = 192.
    const int32_t left = sx + ry - ObjRem(wx + ry) - 32;
    const int32_t bottom = sy - ry + 32;
    const int32_t right = (sx + w) + ry - ObjRem(wx + w + ry);
    const int32_t top = (sy - d) - ObjRem(wy - d);
    const int32_t right2 = (sx + w + d) + ObjRem(wy - d) - ObjRem(wx + w + d + ObjRem(wy - d)) + 32;
    // The slanted sides, each moving right by as much as it rises: in the example (64, 64) to
    // (128, 0), then twice more, 32 further right each time.
    for (int32_t lx = left; lx <= right; lx += 32)
        MapViewLine(lx, bottom, lx + bottom - top, top, kObjEdOutlineGrey);
    // The level borders, shifted left by as much as they lie below top: in the example x runs from
    // 128 to 192 at y 0 and from 64 to 128 at y 64.
    for (int32_t ly = top; ly <= bottom; ly += 32)
        MapViewLine(right2 - (ly - top) - (right - left), ly, right2 - (ly - top), ly, kObjEdOutlineGrey);
}

void CObjectEditor::DrawAttachMode()
{
    if (!TorchList)
        return;
    CObjectInstance* picked = m_pickedObject;
    int32_t ox = 0;
    int32_t oy = 0;
    int32_t oz = 0;
    if (picked) {
        // An entry that does not fit the picked object is exchanged for one that does; if there is
        // none, it stays and is shown as refused. MouseAttach uses the same m_attachEntry, so the
        // choice made while drawing is what a click places.
        if (m_attachEntry != -1 && !TorchList->CanAttach(m_attachEntry, picked, &ox, &oy, &oz)) {
            const int32_t next = TorchList->NextFor(picked, -1);
            if (next != -1)
                m_attachEntry = next;
        }
        if (m_attachEntry == -1)
            m_attachEntry = TorchList->NextFor(picked, -1);
    }
    const int32_t e = m_attachEntry;
    if (e == -1) {
        ScreenPrintfAt(0, 20, 0, "%s", "no object to attach selected");
    } else {
        const char* name = TorchList->GetName(e);
        ScreenPrintfAt(0, 20, 0, "attach object = %s", name ? name : "");
    }
    if (!picked || e == -1)
        return;
    if (!TorchList->CanAttach(e, picked, &ox, &oy, &oz)) {
        m_view->DrawObjectCube(picked, 0xF800);
        return;
    }
    m_view->DrawObjectCube(picked, 0x07E0);
    const int32_t m = TorchList->GetMetaIndex(e);
    const ImageCube c = GetObjectImageCube(picked->parent);
    const int32_t ax = picked->x + c.x0;
    const int32_t ay = picked->y + c.y0;
    const int32_t k = g_MetaObjectList ? g_MetaObjectList->FindBlockingObject(m, ax, ay, 0) : -1;
    const int32_t sx = ObjWindowX() + ax - m_view->GetOriginX();
    const int32_t sy = ObjWindowY() + ay - m_view->GetOriginY();
    m_view->DrawMetaObject(sx, sy - picked->height, m, true);
    if (k != -1 && g_ObjectManager) {
        CObjectInstance* blocking = g_ObjectManager->Instance(k);
        m_view->DrawObjectCube(blocking, 0xF800);
        m_view->DrawImageCube(ObjWindowX() + blocking->x - m_view->GetOriginX(),
                              ObjWindowY() + blocking->y - m_view->GetOriginY(), blocking->parent, 0xF800);
    }
}
