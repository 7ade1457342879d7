// The wall editor's operations on single elements: windows, inside and
// outside forms, variations, removal with what hangs on an element,
// attachments and torches, the see-through flag; and the element queries.
#include "editor/WallEditor.h"

#include "editor/EdgeRules.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "editor/ObjectTypeFiles.h"
#include "graphics/ScreenText.h"
#include "objects/ObjectManager.h"
#include "world/ParentObject.h"
#include "world/World.h"

#include <cstdlib>

namespace {

// A press and release less than this far apart on both axes count as a click in variation mode:
// 100 to 109 passes, 100 to 110 does not.
constexpr int32_t kVariationClick = 10;

int32_t OpsWindowX()
{
    return g_World ? g_World->ViewOriginX() : 0;
}

int32_t OpsWindowY()
{
    return g_World ? g_World->ViewOriginY() : 0;
}

bool IsWallElement(const CObjectInstance* instance)
{
    if (!instance || !g_MetaObjectList)
        return false;
    const CMetaObject* meta = g_MetaObjectList->GetMetaObject(g_MetaObjectList->FindMetaOfObject(instance));
    return meta && meta->kind == kMetaWall;
}

// Gives -1 when there is no list or no such meta object, so callers test for a negative type
// before they create anything.
int32_t OpsFirstType(int32_t meta)
{
    const CMetaObject* object = g_MetaObjectList ? g_MetaObjectList->GetMetaObject(meta) : nullptr;
    return object ? object->GetFirstType() : -1;
}

// Turns the index that CreateObject returns into an instance. A negative index, as from a failed
// creation, gives null.
CObjectInstance* CreatedInstance(int32_t index)
{
    return index >= 0 && g_ObjectManager && index < g_ObjectManager->InstanceCount()
               ? g_ObjectManager->Instance(index)
               : nullptr;
}

// The see-through question's answer names the type; one question at a time.
void SeeThroughOk(void* data, int32_t, intptr_t)
{
    // The pointer carries the type number itself and is never dereferenced; ElementMouse packs it
    // the same way when it asks the question.
    CWallEditor::ToggleSeeThrough(int32_t(reinterpret_cast<intptr_t>(data)));
}

} // namespace

// Changes the semantics in memory first, then stores them in the external record if the instance
// has one, rewrites the object in the world and reads the external info back. The store has to
// come before that last read, or the read would meet the old record. A null instance is ignored,
// which lets callers pass the result of a creation directly.
void CWallEditor::SetInsideMark(CObjectInstance* instance, bool inside)
{
    if (!instance || !g_ObjectManager || !g_World)
        return;
    if (inside)
        SetObjectSemantic(instance->semantics, kSemInside, 0);
    else
        RemoveObjectSemantic(instance->semantics, kSemInside);
    const int32_t wx = OpsWindowX();
    const int32_t wy = OpsWindowY();
    if (instance->externalIndex >= 0)
        g_ObjectManager->StoreExternalInfo(instance->externalIndex, instance->semantics, wx + instance->x,
                                           wy + instance->y, instance->height, instance->parent);
    g_World->UpdateObject(kUpdateRewrite, wx, wy, instance, true);
    g_ObjectManager->ReadExternalInfo(instance);
}

// Deletes the element with its attachments and clears the editor's pointers to it, then the
// caller's own, so nothing here keeps pointing at the deleted instance. The attachments go first
// because finding them needs the element's position and type.
void CWallEditor::DeleteWallObject(CObjectInstance*& instance)
{
    if (!instance || !g_ObjectManager)
        return;
    RemoveAttachmentsOf(instance);
    g_ObjectManager->DeleteObject(OpsWindowX() + instance->x, OpsWindowY() + instance->y, instance->tileSlot);
    if (m_infoInstance == instance)
        m_infoInstance = nullptr;
    if (m_partner1 == instance)
        m_partner1 = nullptr;
    if (m_partner2 == instance)
        m_partner2 = nullptr;
    // The caller's reference may be m_pickedObject itself, and then this assignment also empties
    // instance. It therefore stands after the other comparisons, which would otherwise compare
    // against null.
    if (m_pickedObject == instance)
        m_pickedObject = nullptr;
    instance = nullptr;
}

// Finds what hangs on an element by geometry alone, since no link between the two is consulted,
// and then lets TorchList confirm that the candidate is an attachment. Both positions are relative
// to the window, so the view origin cancels out and is added just for the deletion.
void CWallEditor::RemoveAttachmentsOf(const CObjectInstance* instance)
{
    if (!instance || !g_ObjectManager || !TorchList)
        return;
    const ImageCube c = GetObjectImageCube(instance->parent);
    const int32_t X = instance->x + c.x0;
    const int32_t Y = instance->y + c.y0;
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount();) {
        CObjectInstance* other = g_ObjectManager->Instance(i);
        if (other == instance) {
            ++i;
            continue;
        }
        const ImageCube o = GetObjectImageCube(other->parent);
        const int32_t X2 = other->x + o.x0;
        const int32_t Y2 = other->y + o.y0;
        // In front means the other cube starts depth / 2 + 1 below the wall's origin and lies
        // within its width. With the wall at (100, 200), width 31, an attachment of depth 4 and
        // width 10 matches at y 203 and x from 100 to 121.
        const bool front = Y == Y2 - o.depth / 2 - 1 && X2 >= X && X2 <= X + c.width && X2 + o.width >= X &&
                           X2 + o.width <= X + c.width;
        // The side face runs diagonally, one to the right for each one up. With the wall at (100,
        // 200), width 3 and depth 62, y may be 170 to 199, and an attachment at y 190 must have x
        // 100 + 4 + 10 = 114.
        const bool side = Y - c.depth / 2 < Y2 && Y2 < Y && X2 == X + c.width + 1 + (Y - Y2);
        if ((front || side) && TorchList->IsAttachment(other)) {
            g_ObjectManager->DeleteObject(OpsWindowX() + other->x, OpsWindowY() + other->y, other->tileSlot);
            // The search starts over after a deletion, so it does not depend on how the instance
            // list is renumbered.
            i = 0;
            continue;
        }
        ++i;
    }
}

// Puts an object of the meta object's first type where the picked element stands and deletes the
// old one with its attachments. On success picked becomes null and the new instance is returned;
// on failure the result is null and picked is untouched.
CObjectInstance* CWallEditor::ReplaceElement(CObjectInstance*& picked, int32_t meta)
{
    if (!picked || !g_ObjectManager)
        return nullptr;
    const int32_t type = OpsFirstType(meta);
    if (type < 0 || type >= g_ObjectManager->ParentCount())
        return nullptr;
    const ImageCube old = GetObjectImageCube(picked->parent);
    // What stays fixed is the corner of the image cube, not the object position. An old object at
    // 500 with x0 -4 has its corner at 496, so a new one with x0 -10 is created at 506.
    const int32_t px = OpsWindowX() + picked->x + old.x0;
    const int32_t py = OpsWindowY() + picked->y + old.y0;
    const ImageCube cube = GetObjectImageCube(type);
    // Made first: when nothing can be made the old element stays.
    CObjectInstance* made =
        CreatedInstance(g_ObjectManager->CreateObject(type, px - cube.x0, py - cube.y0, 0, 0, nullptr, false));
    if (!made)
        return nullptr;
    DeleteWallObject(picked);
    return made;
}

// Takes the world position of an image cube's corner and deletes the first wall element found
// there. It returns at once, because the deletion changes the list being walked.
void CWallEditor::RemoveWallElementAt(int32_t x, int32_t y)
{
    if (!g_ObjectManager)
        return;
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
        CObjectInstance* instance = g_ObjectManager->Instance(i);
        const ImageCube c = GetObjectImageCube(instance->parent);
        if (OpsWindowX() + instance->x + c.x0 == x && OpsWindowY() + instance->y + c.y0 == y &&
            IsWallElement(instance)) {
            DeleteWallObject(instance);
            return;
        }
    }
}

// Matches an element that starts at the first point or ends at the second, both in world
// coordinates; one of the two is enough. The first match in list order wins.
CObjectInstance* CWallEditor::FindWallElementAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    if (!g_ObjectManager)
        return nullptr;
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
        CObjectInstance* instance = g_ObjectManager->Instance(i);
        const ImageCube c = GetObjectImageCube(instance->parent);
        const int32_t X = OpsWindowX() + instance->x + c.x0;
        const int32_t Y = OpsWindowY() + instance->y + c.y0;
        const bool origin = X == x1 && Y == y1;
        // The far end is shifted by half the depth, right and up: a cube at (100, 200) with width
        // 31 and depth 3 ends at (132, 199).
        const bool back = X + c.depth / 2 + c.width == x2 && Y - c.depth / 2 == y2;
        if ((origin || back) && IsWallElement(instance))
            return instance;
    }
    return nullptr;
}

// Looks for neighbours that continue the element in its own direction. An element whose length is
// not exactly kWallGrid is refused before the partner fields are reset, so they keep their earlier
// values then.
bool CWallEditor::FindPartners(const CObjectInstance* instance)
{
    if (!instance || !g_ObjectManager)
        return false;
    const ImageCube c = GetObjectImageCube(instance->parent);
    const int32_t W1 = c.width + 1;
    // Depth is halved because it is drawn diagonally, two units of depth to one step in x and y.
    // The longer of the two lengths decides the direction.
    const int32_t E1 = (c.depth + 1) / 2;
    const bool xRunning = E1 < W1;
    if ((xRunning ? W1 : E1) != kWallGrid)
        return false;
    m_partner1 = nullptr;
    m_partner2 = nullptr;
    const int32_t X = instance->x + c.x0;
    const int32_t Y = instance->y + c.y0;
    bool found = false;
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount() && !found; ++i) {
        CObjectInstance* other = g_ObjectManager->Instance(i);
        if (!IsWallElement(other))
            continue;
        const ImageCube o = GetObjectImageCube(other->parent);
        const int32_t X2 = other->x + o.x0;
        const int32_t Y2 = other->y + o.y0;
        if (xRunning) {
            if (Y2 == Y && o.width == kWallGrid - 1) {
                if (X2 + kWallGrid == X)
                    m_partner1 = other;
                if (X + W1 == X2)
                    m_partner2 = other;
                // A width-running element needs a neighbour on both sides, one grid to the left
                // and one to the right at the same y.
                found = m_partner1 && m_partner2;
            }
        } else {
            if ((o.depth + 1) / 2 == kWallGrid && X2 + kWallGrid == X && Y2 - kWallGrid == Y) {
                m_partner1 = other;
                found = m_partner2 != nullptr;
            }
            if (!found && X + E1 == X2 && Y - E1 == Y2) {
                // The neighbour up and to the right ends the search and takes precedence over one
                // already found down and to the left.
                m_partner2 = other;
                m_partner1 = nullptr;
                found = true;
            }
        }
    }
    if (xRunning)
        return found;
    if (!m_partner1 && !m_partner2)
        return false;
    // One neighbour is enough for a depth-running element. If just the lower left one was found,
    // it becomes the picked object itself and both partner fields end up empty.
    if (m_partner1) {
        m_pickedObject = m_partner1;
        m_partner1 = nullptr;
    }
    return true;
}

// Sorts a drag by quadrant and slope, counting dy double against dx. For dx 30 and dy -10, 20 is
// less than 30, which gives 4 for a width-running wall and 9 for the other; with dy -20 the codes
// are 5 and 2. A drag of zero length gives 8 or 10.
int32_t CWallEditor::DirectionCode(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool xRunning)
{
    const int32_t dx = x2 - x1;
    const int32_t dy = y2 - y1;
    if (xRunning) {
        if (dx <= 0 && dy <= 0)
            return -2 * dy >= -dx ? 8 : 1;
        if (dx <= 0)
            return 2 * dy >= -dx ? 6 : 1;
        if (dy <= 0)
            return -2 * dy >= dx ? 5 : 4;
        return 2 * dy >= dx ? 7 : 4;
    }
    if (dx <= 0 && dy <= 0)
        return 10;
    if (dx <= 0)
        return 2 * dy < -dx ? 12 : 3;
    if (dy >= 0)
        return 11;
    return -2 * dy < dx ? 9 : 2;
}

void CWallEditor::ExtendWall(bool create)
{
    if (!m_pickedObject || !m_drawing || !m_view)
        return;
    m_view->DrawObjectCube(m_pickedObject, kViewWhite);
    m_builder.ClearResult();
    const ImageCube c = GetObjectImageCube(m_pickedObject->parent);
    const int32_t code = DirectionCode(m_dragStartX, m_dragStartY, m_dragEndX, m_dragEndY, c.depth / 2 < c.width);
    // Of DirectionCode's results, 1 and 4 are the flat drags of a width-running wall and 9 to 12
    // belong to a depth-running one; the rest, 2, 3 and 5 to 8, select the vertical text.
    const bool xAxis = code == 1 || code == 4 || code == 9 || code == 10 || code == 11 || code == 12;
    if (m_builder.GetResultCount() == 0 && !create)
        ScreenPrintfAt(m_dragEndX - m_view->GetOriginX(), m_dragEndY - m_view->GetOriginY(), 0,
                       xAxis ? "No horiz. with %d" : "No vert. with %d", m_builder.GetTarget());
}

// The flag belongs to the object type, so a change applies to the type and not to one instance.
// False means a type out of range or a failed save.
bool CWallEditor::ToggleSeeThrough(int32_t type)
{
    if (!g_ObjectManager || type < 0 || type >= g_ObjectManager->ParentCount())
        return false;
    // The flag in memory follows the file: a failed rewrite takes it back.
    g_ObjectManager->Parent(type).flags ^= kSbNoLookThrough;
    if (SaveObjectTypes(*g_ObjectManager))
        return true;
    g_ObjectManager->Parent(type).flags ^= kSbNoLookThrough;
    return false;
}

void CWallEditor::ElementMouse(const EditorMouseRecord& mouse)
{
    const int32_t wx = OpsWindowX();
    const int32_t wy = OpsWindowY();
    // A reference to the member, so DeleteWallObject and ReplaceElement empty m_pickedObject
    // through it. The values below are taken beforehand and go on describing the old element after
    // a replacement.
    CObjectInstance*& picked = m_pickedObject;
    const int32_t m = picked && g_MetaObjectList ? g_MetaObjectList->FindMetaOfObject(picked) : -1;
    const int32_t t = g_EdgeRules.WallTypeOfMeta(m);
    const int32_t e = g_EdgeRules.ElementOfMeta(m);
    const ImageCube c = picked ? GetObjectImageCube(picked->parent) : ImageCube{};
    switch (m_subMode) {
    case kWallModeWindow: {
        if (!picked)
            return;
        if (m == -1) {
            picked = nullptr;
            return;
        }
        // FindElement's result goes to ReplaceElement as a meta object index, unlike the element
        // index of FindNextVariant below. Sizes are the cube's plus one, as the element picker
        // stores them. Ctrl turns the search round, from a window back to a normal element.
        const int32_t v = g_EdgeRules.FindElement(t, c.width + 1, c.depth + 1, g_EdgeRules.IsElementInside(t, e),
                                                  mouse.ctrl ? kWallNormal : kWallWindow);
        if (v == -1) {
            // Without a counterpart the pick is dropped even when no button is pressed.
            picked = nullptr;
            return;
        }
        if (mouse.leftPressed)
            ReplaceElement(picked, v);
        return;
    }
    case kWallModeAttach: {
        int32_t ax = 0, ay = 0, az = 0;
        if (!mouse.leftPressed || !picked || m_attachEntry < 0 || !TorchList ||
            !TorchList->CanAttach(m_attachEntry, picked, &ax, &ay, &az))
            return;
        const int32_t a = OpsFirstType(TorchList->GetMetaIndex(m_attachEntry));
        if (a < 0 || !g_ObjectManager)
            return;
        const ImageCube ac = GetObjectImageCube(a);
        const int32_t x = wx + picked->x + c.x0 - ac.x0;
        const int32_t y = wy + picked->y + c.y0 - ac.y0;
        // The old attachments go before the new one exists; afterwards the new one could be taken
        // for one of them.
        RemoveAttachmentsOf(picked);
        g_ObjectManager->CreateObject(a, x, y, 0, 0, nullptr, false);
        return;
    }
    case kWallModeRemove:
        if (mouse.leftPressed && picked) {
            DeleteWallObject(picked);
            m_infoInstance = nullptr;
        }
        return;
    case kWallModeInside:
    case kWallModeOutside: {
        if (!mouse.leftPressed || !picked || m == -1)
            return;
        const bool inside = m_subMode == kWallModeInside;
        const int32_t v = g_EdgeRules.FindElement(t, c.width + 1, c.depth + 1, inside, g_EdgeRules.GetElementType(t, e));
        // With no matching form for that side the element stays and just its mark changes.
        if (v == -1) {
            SetInsideMark(picked, inside);
            return;
        }
        // The corner is worked out now because ReplaceElement empties picked.
        const int32_t px = wx + picked->x + c.x0;
        const int32_t py = wy + picked->y + c.y0;
        CObjectInstance* made = ReplaceElement(picked, v);
        if (!made)
            return;
        SetInsideMark(made, inside);
        const ImageCube n = GetObjectImageCube(made->parent);
        // For a width-running element the end points lie just outside it: px 100 and width 31 give
        // 99 and 131.
        if (n.depth < n.width)
            PlaceJunctions(px - 1, py, px + n.width, py);
        else
            PlaceJunctions(px - 1, py, px + n.width + 1 + n.depth / 2, py + 1 + n.depth / 2);
        return;
    }
    case kWallModeVariation: {
        if (mouse.leftPressed) {
            m_dragStartX = GridX();
            m_dragStartY = GridY() - 1;
        }
        if (!mouse.leftReleased)
            return;
        m_dragEndX = GridX();
        m_dragEndY = GridY() - 1;
        if (std::abs(m_dragEndX - m_dragStartX) >= kVariationClick ||
            std::abs(m_dragEndY - m_dragStartY) >= kVariationClick || !picked || m == -1 || t == -1 || e == -1)
            return;
        const int32_t v = g_EdgeRules.FindNextVariant(t, e);
        // Getting the same element back means there is no other variant to change to.
        if (v == -1 || v == e)
            return;
        const int32_t meta = g_EdgeRules.GetElementMeta(t, v);
        if (!g_MetaObjectList || !g_MetaObjectList->GetMetaObject(meta))
            return;
        const int32_t px = wx + picked->x + c.x0;
        const int32_t py = wy + picked->y + c.y0;
        const int32_t z = picked->height;
        // Height and inside mark are read from the old element while it still exists and are
        // handed to its successor.
        const bool mark = HasSemantic(picked->semantics, kSemInside);
        // Made first: when nothing can be made the old element stays.
        if (g_MetaObjectList->PlaceMetaObject(px, py, z, meta, true, mark) >= 0)
            DeleteWallObject(picked);
        return;
    }
    case kWallModeTorch: {
        if (!picked || !TorchList)
            return;
        int32_t ax = 0, ay = 0, az = 0;
        // The lookup runs without a click too, so m_attachEntry follows the element under
        // consideration.
        m_attachEntry = TorchList->FindTorchFor(picked, &ax, &ay, &az);
        if (!mouse.leftPressed || m_attachEntry < 0 || !g_ObjectManager)
            return;
        const int32_t a = OpsFirstType(TorchList->GetMetaIndex(m_attachEntry));
        if (a < 0)
            return;
        const ImageCube ac = GetObjectImageCube(a);
        int32_t x = wx + picked->x + c.x0 - ac.x0;
        int32_t y = wy + picked->y + c.y0 - ac.y0;
        SubtractAnimationOffset(x, y, a, 0);
        RemoveAttachmentsOf(picked);
        // If the creation fails, CreatedInstance gives null and SetInsideMark does nothing.
        SetInsideMark(CreatedInstance(g_ObjectManager->CreateObject(a, x, y, 0, 0, nullptr, false)), true);
        return;
    }
    case kWallModeSeeThrough:
        // The question carries the type and not the instance, so its answer does not depend on the
        // picked object still being there.
        if (mouse.leftPressed && picked)
            AskEditorQuestion(kWallSeeThroughQuestion, SeeThroughOk,
                              reinterpret_cast<void*>(intptr_t(picked->parent)), nullptr, nullptr);
        return;
    default: return;
    }
}
