/*
 * Lets the user mark objects on the map as belonging to an NPC, stored as the kSemProperty
 * semantic of each object. The owner comes from a lookup window or from the object under the
 * cursor, and is then applied by a click or to all objects touched by the drawn selection
 * rectangles. Rectangles and footprints are compared in world coordinates, and every change goes
 * through WriteBackOwnedObject. The last owner chosen is also kept outside the editor, where the
 * map update hook can read it.
 */
#include "editor/OwnerEditor.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/LookupWindows.h"
#include "editor/MapViewLayers.h"
#include "editor/NpcList.h"
#include "editor/StateBar.h"
#include "graphics/CubeRecord.h"
#include "plates/PlateManager.h"
#include "world/CubeManager.h"
#include "world/MapUpdateHooks.h"
#include "world/ObjectInstance.h"
#include "world/ObjectStore.h"
#include "world/World.h"

namespace {

constexpr int32_t kOwnerWindowX = 50;
constexpr int32_t kOwnerWindowY = 50;
constexpr uint8_t kOwnerTabKey = 0x09;
constexpr uint8_t kOwnerSpaceKey = 0x20;

// Holds -1 until an owner of 0 or more is chosen. It is not a member, so the choice outlives the
// editor that made it.
int32_t g_markedOwner = -1;

// The table is handed to the command bar without a count, so the kCommandTableEnd row must stay
// last.
const TCommandTableRow kOwnerCommands[] = {
    {kCommandGroupExtra, "Select Owner", kOwnerCommandSelect},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Set Owner", kOwnerCommandSet},
    {kCommandGroupExtra, "Clear Owner", kOwnerCommandClear},
    {0, nullptr, kCommandTableEnd},
};

// The footprint of a live object: left corner, length along x, depth along
// the diagonal; false without a cube for its image.
bool OwnerFootprint(const TMapViewFrame& frame, const CObjectInstance& instance, int32_t* px, int32_t* py,
                    int32_t* w, int32_t* d)
{
    const TCubeRecord* cube = frame.cubes ? frame.cubes->ListCube(0, instance.parent) : nullptr;
    if (!cube)
        return false;
    *px = frame.windowX + instance.x + cube->offsetX;
    *py = frame.windowY + instance.y + cube->offsetY;
    *w = cube->length;
    *d = cube->width / 2;
    return true;
}

// The semantics are stored before they are read back, so the instance ends up holding what the
// store holds. Without a world the store is still updated; without a store nothing happens.
void WriteBackOwnedObject(const TMapViewFrame& frame, CObjectInstance* instance)
{
    if (!frame.objects)
        return;
    if (frame.world)
        frame.world->UpdateObject(kUpdateRewrite, frame.windowX, frame.windowY, instance, false);
    frame.objects->StoreExternalInfo(instance->externalIndex, instance->semantics, frame.windowX + instance->x,
                                     frame.windowY + instance->y, instance->height, instance->parent);
    frame.objects->ReadExternalInfo(instance);
}

void ShowOwnerInfo(int32_t owner)
{
    if (!g_StateBar)
        return;
    const CNpcList* npcs = GetNpcList();
    // Numbers outside the list, such as -1, show the same text as no selection.
    if (owner >= 0 && owner < npcs->GetCount())
        g_StateBar->SetText("object_info", "npc: %s", npcs->GetNpc(owner).name.c_str());
    else
        g_StateBar->SetText("object_info", "%s", "no npc selected");
}

} // namespace

// Solves for the crossing point as a fraction s of the first segment and t of the second; both
// must lie strictly between 0 and 1, so segments that only touch at an end don't count. For
// (0,0)-(2,2) and (0,2)-(2,0), den is -8 and both s and t are 0.5, a crossing. A den of 0 means
// parallel lines, which never count, even when they overlap.
bool SegmentsCross(double a, double b, double c, double d, double e, double f, double g, double h)
{
    const double den = (c - a) * (h - f) - (d - b) * (g - e);
    if (den == 0)
        return false;
    const double s = ((b - f) * (g - e) - (a - e) * (h - f)) / den;
    if (!(s > 0 && s < 1))
        return false;
    const double t = ((b - f) * (c - a) - (a - e) * (d - b)) / den;
    return t > 0 && t < 1;
}

// --- Selection rectangles ---

void CSelectionRect::SetStart(int32_t x, int32_t y)
{
    startX = x;
    startY = y;
    Normalize();
}

void CSelectionRect::SetEnd(int32_t x, int32_t y)
{
    endX = x;
    endY = y;
    Normalize();
}

// A drag down-right or up-left gives an upright rectangle with positive sizes. Other drags give a
// slanted box that starts at the left end of the drag and has a negative height. From (10,50) to
// (40,30) the height is -21 and the width 31 - 21 = 10, so the box leans from (10,50) up to
// (31,29). A drag steeper than the diagonal makes that width zero or negative.
void CSelectionRect::Normalize()
{
    if (startX < endX) {
        boxX = startX;
        boxY = startY;
        if (startY < endY) {
            boxWidth = endX - startX + 1;
            boxHeight = endY - startY + 1;
        } else {
            boxHeight = endY - startY - 1;
            boxWidth = endX - startX + 1 + boxHeight;
        }
    } else {
        boxX = endX;
        boxY = endY;
        if (startY < endY) {
            boxHeight = startY - endY - 1;
            boxWidth = startX - endX + 1 + boxHeight;
        } else {
            boxWidth = startX - endX + 1;
            boxHeight = startY - endY + 1;
        }
    }
}

// When there is no box the outputs are left untouched. The height may be negative, which marks a
// slanted box.
bool CSelectionRect::GetBox(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const
{
    if (boxX == -1)
        return false;
    *x = boxX;
    *y = boxY;
    *width = boxWidth;
    *height = boxHeight;
    return true;
}

int32_t CSelectionRect::GetDiagonal() const
{
    if (startX == -1 || endX == -1)
        return -1;
    return ApproxDistance(startX, startY, endX, endY);
}

void CSelectionRect::Draw(int32_t originX, int32_t originY, int32_t colour) const
{
    if (boxX == -1)
        return;
    const int32_t x = boxX - originX;
    const int32_t y = boxY - originY;
    const int32_t w = boxWidth;
    const int32_t h = boxHeight;
    if (h >= 1) {
        MapViewLine(x, y, x + w, y, colour);
        MapViewLine(x + w, y, x + w, y + h, colour);
        MapViewLine(x + w, y + h, x, y + h, colour);
        MapViewLine(x, y + h, x, y, colour);
        return;
    }
    // Here h is zero or less, so x - h lies to the right and y + h above: the sides run up along
    // the diagonal, as the depth of a footprint does.
    MapViewLine(x, y, x - h, y + h, colour);
    MapViewLine(x - h, y + h, x - h + w, y + h, colour);
    MapViewLine(x - h + w, y + h, x + w, y, colour);
    MapViewLine(x + w, y, x, y, colour);
}

bool CSelectionRect::HitsFootprint(int32_t px, int32_t py, int32_t w, int32_t d) const
{
    if (boxX == -1)
        return false;
    const int32_t bx = boxX, by = boxY, bw = boxWidth, bh = boxHeight;
    // Along the diagonal x + y stays constant, so a slanted box and a footprint overlap when both
    // their x + y ranges and their y ranges do. The box (10,50) of width 10 and height -21 covers
    // sums 60 to 70 and y 29 to 50. Touching edges count as a hit.
    if (bh < 1)
        return bx + by <= px + py + w && px + py <= bx + by + bw && by + bh <= py && py - d <= by;
    // A quick rejection by bounding boxes. The footprint leans right by d - 1, so it spans px to
    // px + d + w - 2 across and py - d + 1 to py down.
    if (px + d + w - 2 < bx || bx + bw - 1 < px || py < by || by + bh - 1 < py - d + 1)
        return false;
    struct TSegment {
        double x1, y1, x2, y2;
    };
    const TSegment left{double(px), double(py), double(px + d - 1), double(py - d + 1)};
    const TSegment top{double(px + d - 1), double(py - d + 1), double(px + d + w - 2), double(py - d + 1)};
    const TSegment right{double(px + d + w - 2), double(py - d + 1), double(px + w - 1), double(py)};
    const TSegment bottom{double(px), double(py), double(px + w - 1), double(py)};
    const TSegment boxTop{double(bx), double(by), double(bx + bw - 1), double(by)};
    const TSegment boxBottom{double(bx + bw - 1), double(by + bh - 1), double(bx), double(by + bh - 1)};
    const TSegment boxLeft{double(bx), double(by), double(bx), double(by + bh - 1)};
    const TSegment boxRight{double(bx + bw - 1), double(by), double(bx + bw - 1), double(by + bh - 1)};
    // The bottom edge needs no test against the right side of the box. If it crosses there, its
    // left end is either inside the box, which the last test finds, or left of it, and then it
    // crosses the left side too.
    const TSegment* const pairs[][2] = {{&left, &boxTop},   {&left, &boxBottom}, {&top, &boxLeft},
                                        {&top, &boxRight},  {&right, &boxTop},   {&right, &boxBottom},
                                        {&bottom, &boxLeft}};
    for (const auto& pair : pairs)
        if (SegmentsCross(pair[0]->x1, pair[0]->y1, pair[0]->x2, pair[0]->y2, pair[1]->x1, pair[1]->y1, pair[1]->x2,
                          pair[1]->y2))
            return true;
    // Catches footprints lying wholly inside the box, where no edges cross.
    return bx <= px && px <= bx + bw - 1 && by <= py && py <= by + bh - 1;
}

// --- The module ---

COwnerEditor::COwnerEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("OWNER_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kOwnerModuleCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItems(kOwnerCommands);
    }
    if (g_StateBar) {
        g_StateBar->SetText("module_name", "%s", "Owner Editor");
        g_StateBar->SetText("object_info", "%s", "no npc selected");
    }
    GetNpcList();
}

COwnerEditor::~COwnerEditor()
{
    // The lookup window calls back with this editor as its data, so it has to go before the editor
    // does.
    CloseLookup();
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kOwnerModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    ClearRects();
    m_current.reset();
}

// A negative owner clears the selection here but leaves the globally marked owner at its last
// value.
void COwnerEditor::SetOwner(int32_t owner)
{
    m_owner = owner;
    if (owner >= 0)
        g_markedOwner = owner;
    ShowOwnerInfo(owner);
}

void COwnerEditor::OnLookupEvent(void* module, int32_t value, CLookupWindow*)
{
    auto* editor = static_cast<COwnerEditor*>(module);
    // The value -1 reports that the window is gone, so only the pointer is dropped; other values
    // are chosen owners.
    if (value == -1)
        editor->m_lookup = nullptr;
    else
        editor->SetOwner(value);
}

void COwnerEditor::CloseLookup()
{
    if (!m_lookup)
        return;
    m_lookup->Close();
    if (g_PlateManager)
        g_PlateManager->Update(0);
    m_lookup = nullptr;
}

void COwnerEditor::ClearRects()
{
    m_rects.clear();
}

int COwnerEditor::OnCommand(int32_t id)
{
    switch (id) {
    case kOwnerCommandSelect:
        // Closing the old window first keeps at most one lookup open.
        CloseLookup();
        if (g_PlateManager) {
            m_lookup = new CLookupWindow(kLookupNpcs, OnLookupEvent, this);
            g_PlateManager->AddPlate(kEditorPlateLayer, m_lookup, kOwnerWindowX, kOwnerWindowY, 0);
        }
        return 0;
    case kOwnerCommandSet:
        // Without an owner the rectangles are kept, so the user can pick one and repeat the
        // command.
        if (m_owner == -1) {
            ShowEditorMessage("%s", "No owner selected!");
            return 0;
        }
        ApplyOwner(true);
        ClearRects();
        return 0;
    case kOwnerCommandClear:
        ApplyOwner(false);
        ClearRects();
        return 0;
    default: return CEditorModule::OnCommand(id);
    }
}

bool COwnerEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key))
        return true;
    // Key releases are reported as handled but have no effect.
    if (!key.down)
        return true;
    if (key.key == kOwnerTabKey) {
        if (m_pickedObject) {
            const int32_t owner = GetObjectSemantic(m_pickedObject->semantics, kSemProperty);
            SetOwner(HasSemantic(m_pickedObject->semantics, kSemProperty) ? owner : 0);
        } else {
            ShowOwnerInfo(m_owner);
        }
    } else if (key.key == kOwnerSpaceKey) {
        OnCommand(kOwnerCommandSelect);
    }
    return true;
}

void COwnerEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    PickObjectAtCursor();
    const int32_t wx = (m_view ? m_view->GetOriginX() : 0) + mouse.x;
    const int32_t wy = (m_view ? m_view->GetOriginY() : 0) + mouse.y;
    // Shift takes precedence over a picked object, so a shift press starts a rectangle and never
    // changes an owner. Holding ctrl as well keeps the earlier rectangles.
    if (mouse.leftPressed && mouse.shift) {
        if (!mouse.ctrl)
            ClearRects();
        m_current = std::make_unique<CSelectionRect>();
        m_current->SetStart(wx, wy);
    } else if (mouse.leftPressed && m_pickedObject) {
        if (mouse.ctrl)
            RemoveObjectSemantic(m_pickedObject->semantics, kSemProperty);
        else if (m_owner != -1)
            SetObjectSemantic(m_pickedObject->semantics, kSemProperty, m_owner);
        WriteBackOwnedObject(m_view ? GameMapViewFrame(m_view->GetOriginX(), m_view->GetOriginY())
                                    : GameMapViewFrame(0, 0),
                             m_pickedObject);
    } else if (!mouse.leftPressed && m_current) {
        m_current->SetEnd(wx, wy);
    }
    // The release point has already been set as the end above, so the finished rectangle is
    // complete when it moves into the list; the move leaves m_current empty.
    if (mouse.leftReleased && m_current)
        m_rects.push_back(std::move(m_current));
}

void COwnerEditor::OnFrame()
{
    if (!m_view)
        return;
    m_view->Draw();
    const TMapViewFrame frame = GameMapViewFrame(m_view->GetOriginX(), m_view->GetOriginY());
    if (m_owner != -1)
        m_view->DrawOwnedObjects(m_owner);
    for (const auto& rect : m_rects)
        rect->Draw(frame.originX, frame.originY, kMapViewWhite);
    if (m_current)
        m_current->Draw(frame.originX, frame.originY, kMapViewRed);
    // The objects are walked only while there is something to compare them with; those that Set
    // Owner or Clear Owner would change get a blue cube.
    if ((!m_rects.empty() || m_current) && frame.objects)
        for (int32_t i = 0; i < frame.objects->InstanceCount(); ++i) {
            CObjectInstance* instance = frame.objects->Instance(i);
            if (!instance)
                continue;
            if (!(instance->flags & kInstanceExternalRead))
                frame.objects->ReadExternalInfo(instance);
            int32_t px = 0, py = 0, w = 0, d = 0;
            if (!OwnerFootprint(frame, *instance, &px, &py, &w, &d))
                continue;
            bool hit = m_current && m_current->HitsFootprint(px, py, w, d);
            for (const auto& rect : m_rects)
                hit = hit || rect->HitsFootprint(px, py, w, d);
            if (hit)
                MapViewObjectCube(frame, *instance, kMapViewBlue);
        }
    if (m_pickedObject && !m_current)
        MapViewObjectCube(frame, *m_pickedObject,
                          HasSemantic(m_pickedObject->semantics, kSemProperty) ? kMapViewRed : kMapViewGreen);
}

void COwnerEditor::ApplyOwner(bool set)
{
    const TMapViewFrame frame =
        m_view ? GameMapViewFrame(m_view->GetOriginX(), m_view->GetOriginY()) : GameMapViewFrame(0, 0);
    if (!frame.objects)
        return;
    for (int32_t i = 0; i < frame.objects->InstanceCount(); ++i) {
        CObjectInstance* instance = frame.objects->Instance(i);
        if (!instance)
            continue;
        int32_t px = 0, py = 0, w = 0, d = 0;
        if (!OwnerFootprint(frame, *instance, &px, &py, &w, &d))
            continue;
        // Borrowed pointers, valid because the rectangles don't change during the loop. A
        // rectangle still being dragged counts too.
        std::vector<const CSelectionRect*> hits;
        for (const auto& rect : m_rects)
            if (rect->HitsFootprint(px, py, w, d))
                hits.push_back(rect.get());
        if (m_current && m_current->HitsFootprint(px, py, w, d))
            hits.push_back(m_current.get());
        for (size_t n = 0; n < hits.size(); ++n) {
            // Reads the stored semantics before changing one of them, because the write-back
            // stores the whole set.
            frame.objects->ReadExternalInfo(instance);
            if (set)
                SetObjectSemantic(instance->semantics, kSemProperty, m_owner);
            else
                RemoveObjectSemantic(instance->semantics, kSemProperty);
            WriteBackOwnedObject(frame, instance);
        }
    }
}

CEditorModule* MakeOwnerEditor(CEditorMapView* view)
{
    return new COwnerEditor(view);
}

int32_t MarkedOwner()
{
    return g_markedOwner;
}

void InstallOwnerEditorHooks()
{
    // The hook is a free function over the global, so it stays valid with no owner editor open.
    g_MapUpdateHooks.ownerCandidate = MarkedOwner;
}
