/*
 * Turns keys and mouse records into wall building on a snapped grid, with one current sub-mode
 * deciding what a click does and what a frame draws. Each mouse record refreshes the picked
 * element and then goes to the handler of the sub-mode. While a wall is dragged, the frame's
 * preview chooses the pieces and stores their origin, axis and length; the release then places
 * that stored result and adds junctions at both ends. The preview must therefore run between press
 * and release. Instances are held as raw pointers, so they are checked against the live list after
 * mouse handling and before drawing.
 */
#include "editor/WallEditor.h"

#include "editor/CommandBar.h"
#include "editor/EdgeRules.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/MapViewLayers.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "editor/StateBar.h"
#include "core/ShellState.h"
#include "graphics/ScreenText.h"
#include "graphics/SpriteSorter.h"
#include "objects/ObjectManager.h"
#include "platform/win32/WinUser.h"
#include "world/ParentObject.h"
#include "world/RegionSet.h"
#include "world/World.h"

#include <cstdlib>

namespace {

constexpr int32_t kWallPickBox = 4;
constexpr int32_t kWallStateBarTextY = 13;
constexpr int32_t kWallTypeTextY = 30;
constexpr int32_t kWallModeTextY = 20;
constexpr int32_t kWallRectHalf = 63;
constexpr int32_t kWallCrossStep = 32;
// The see-through test looks at an instance's origin alone, so one starting up to 199 pixels left
// of or above the screen still gets drawn, as part of it may reach into view.
constexpr int32_t kSeeThroughMargin = -199;

// Indexed directly by the sub-mode value, so the order must match EWallSubMode: entry 0 is none,
// entry 14 is see-through. A new sub-mode needs its line at the same position.
const char* const kWallModeLines[] = {
    "wall editing mode / submode none",
    "wall editing mode / submode draw",
    "wall editing mode / submode select - not implemented yet",
    "wall editing mode / submode insert door",
    "wall editing mode / submode insert window",
    "wall editing mode / submode attach to wall",
    "wall editing mode / submode finalize",
    "wall editing mode / submode set region",
    "wall editing mode / schematic mode",
    "wall editing mode / remove wall-elements",
    "wall editing mode / change to inside wall",
    "wall editing mode / change to outside wall",
    "wall editing mode / change wall elements (variations)",
    "wall editing mode / attach torch mode",
    "see_through hack / submode none",
};

// The remainder takes the sign of v, so snapping goes toward zero: 130 becomes 128, 64 stays 64
// and -10 becomes 0.
int32_t WallSnap(int32_t v)
{
    return v - v % kWallGrid;
}

// Live instances are positioned relative to the world window; adding this origin gives absolute
// world points. Without a world the offset is 0.
int32_t WallWindowX()
{
    return g_World ? g_World->ViewOriginX() : 0;
}

int32_t WallWindowY()
{
    return g_World ? g_World->ViewOriginY() : 0;
}

// All region work here goes through the first set. It may be null, so callers test it before use.
CRegionSet* WallRegionSet()
{
    return g_RegionSets[0];
}

// The WALL meta object an instance belongs to, -1 for any other.
int32_t WallMetaOf(const CObjectInstance* instance)
{
    // The lookup result goes straight to GetMetaObject, and the null test on what comes back
    // covers an instance that has no meta object. Callers test for a result of at least 0.
    if (!instance || !g_MetaObjectList)
        return -1;
    const int32_t m = g_MetaObjectList->FindMetaOfObject(instance);
    const CMetaObject* meta = g_MetaObjectList->GetMetaObject(m);
    return meta && meta->kind == kMetaWall ? m : -1;
}

// An instance's cube origin relative to the world window, with its cube.
struct TWallPlace {
    int32_t x;
    int32_t y;
    ImageCube cube;
};

// An instance's x and y place its image, while wall geometry needs the cube inside that image,
// hence the added x0 and y0. The preview does the reverse and subtracts them to place an image by
// its cube.
TWallPlace WallPlaceOf(const CObjectInstance& instance)
{
    const ImageCube cube = GetObjectImageCube(instance.parent);
    return {instance.x + cube.x0, instance.y + cube.y0, cube};
}

// Gives 0 without an object manager. Loops bounded by this count therefore never reach WallLive,
// which uses the manager unchecked.
int32_t WallLiveCount()
{
    return g_ObjectManager ? g_ObjectManager->InstanceCount() : 0;
}

CObjectInstance* WallLive(int32_t n)
{
    return g_ObjectManager->Instance(n);
}

// Gives -1 when the list or the meta object is absent, so the preview can skip drawing that piece.
int32_t FirstPartType(int32_t meta)
{
    const CMetaObject* object = g_MetaObjectList ? g_MetaObjectList->GetMetaObject(meta) : nullptr;
    return object ? object->GetFirstType() : -1;
}

} // namespace

CEditorModule* MakeWallEditor(CEditorMapView* view)
{
    return new CWallEditor(view);
}

CWallEditor::CWallEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("WALL_MODE");
    if (g_CommandBar) {
        // The command stays ticked for the lifetime of this object; the destructor clears the tick
        // and empties the extra command group again.
        g_CommandBar->CheckItem(kWallEditorCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Wall Editor");
}

CWallEditor::~CWallEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kWallEditorCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
}

void CWallEditor::SetSubMode(int32_t mode)
{
    // A region index of -1 means points have been clicked but the ring is not closed. Leaving or
    // re-entering region mode closes it first, so no half-made ring outlives the mode.
    if (m_subMode == kWallModeRegion && m_region == -1)
        FinishRegion();
    m_subMode = mode;
    if (m_view) {
        // The range test guards the table index; any other value gets the fallback text.
        if (mode >= 0 && mode <= kWallModeSeeThrough)
            m_view->SetModeText("%s", kWallModeLines[mode]);
        else
            m_view->SetModeText("%s", "wall editing mode / undefined submode");
    }
    // Changing mode drops a drag in progress without placing anything. The picked element is found
    // again by the next mouse record.
    m_drawing = false;
    m_pickedObject = nullptr;
}

void CWallEditor::FinishRegion()
{
    CRegionSet* regions = WallRegionSet();
    // A missing region set counts like a failed finish. Afterwards m_region is either a region
    // index or -2 for none, and no longer -1 for pending.
    const int32_t n = regions ? regions->FinishRegion() : -1;
    // A ring of too few points is dropped: no region, nothing pending.
    m_region = n >= 0 ? n : -2;
}

void CWallEditor::PickWallElement()
{
    // Both are cleared first so that a pick that finds nothing leaves no old instance behind. The
    // info instance then keeps whatever was hit, for the state bar, while the picked element
    // survives only if it belongs to a wall.
    m_pickedObject = nullptr;
    m_infoInstance = nullptr;
    CEditorModule::PickObjectAtCursor();
    m_infoInstance = m_pickedObject;
    if (WallMetaOf(m_pickedObject) < 0)
        m_pickedObject = nullptr;
}

// The view origin is added before snapping, so the grid is fixed to the world and not to the
// screen. With origin 100 and mouse 50 the point is 150, snapped to 128; ScreenGridX then gives
// 28.
int32_t CWallEditor::GridX() const
{
    return WallSnap((m_view ? m_view->GetOriginX() : 0) + m_mouseX);
}

int32_t CWallEditor::GridY() const
{
    return WallSnap((m_view ? m_view->GetOriginY() : 0) + m_mouseY);
}

int32_t CWallEditor::ScreenGridX() const
{
    return GridX() - (m_view ? m_view->GetOriginX() : 0);
}

int32_t CWallEditor::ScreenGridY() const
{
    return GridY() - (m_view ? m_view->GetOriginY() : 0);
}

void CWallEditor::GetDragPoints(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) const
{
    *x1 = m_dragStartX;
    *y1 = m_dragStartY;
    *x2 = m_dragEndX;
    *y2 = m_dragEndY;
}

// ---- Keys ----------------------------------------------------------------------------------------

void CWallEditor::NextDoor()
{
    // A door of -1 starts the search from the beginning, otherwise it goes on after the current
    // door. Should the search end with -1, the next call starts over.
    if (m_door == -1)
        m_door = g_EdgeRules.FindMinElement(m_wallType, kWallDoor, m_doorAxis);
    else
        m_door = g_EdgeRules.FindNextMinElement(m_door, m_wallType, kWallDoor, m_doorAxis);
}

bool CWallEditor::OnKey(const EditorKeyRecord& key)
{
    // The base module gets the key first, and a key it consumes changes nothing here, not even the
    // inside state.
    if (CEditorModule::OnKey(key))
        return true;
    // Taken from shift before the test for an empty key, so a record without a key still updates
    // it. The preview hands it to the builder when choosing pieces.
    m_inside = key.shift != 0;
    // The frame's key went down since the last frame; a played key is not
    // held yet when the frame reads it.
    if (!key.key)
        return true;
    // Without a torch list the count is 0, and plus and minus step the wall type even in attach
    // mode.
    const int32_t torches = TorchList ? TorchList->GetCount() : 0;
    switch (key.key) {
    case VK_TAB:
        if (m_pickedObject)
            m_wallType = g_EdgeRules.WallTypeOfObject(m_pickedObject);
        break;
    case VK_RETURN:
        if (m_subMode == kWallModeRegion && m_region == -1) {
            // The ring is finished before the mode changes, so m_region is no longer -1 when
            // SetSubMode looks at it and the ring is not finished a second time.
            FinishRegion();
            SetSubMode(kWallModeFinalize);
        }
        break;
    case 'A': SetSubMode(kWallModeAttach); break;
    case 'C': SetSubMode(kWallModeVariation); break;
    case 'F': SetSubMode(kWallModeFinalize); break;
    case 'I': SetSubMode(kWallModeInside); break;
    case 'L': SetSubMode(kWallModeSchematic); break;
    case 'O': SetSubMode(kWallModeOutside); break;
    case 'P': SetSubMode(kWallModeDraw); break;
    case 'R': SetSubMode(kWallModeRemove); break;
    case 'S': SetSubMode(kWallModeSelect); break;
    case 'T': SetSubMode(kWallModeTorch); break;
    case 'W': SetSubMode(kWallModeWindow); break;
    case 'Z': SetSubMode(kWallModeSeeThrough); break;
    case VK_ESCAPE: SetSubMode(kWallModeNone); break;
    case 'D':
        // Entering the door mode takes the first door, so that a click
        // puts it in; D again steps on.
        if (m_subMode != kWallModeDoor) {
            SetSubMode(kWallModeDoor);
            // Resetting to -1 makes the NextDoor call below take the first door of the wall type
            // instead of stepping on from one chosen earlier.
            m_door = -1;
        }
        if (m_wallType >= 0)
            NextDoor();
        break;
    case 'H': m_doorAxis = true; break;
    case 'V': m_doorAxis = false; break;
    case 'M': m_warning = !m_warning; break;
    case 'Q':
        // A finished region is deleted before a new one is started. A ring still pending is not
        // deleted here: SetSubMode closes it, and pressing Q again then deletes the result.
        if (m_region >= 0) {
            if (CRegionSet* regions = WallRegionSet())
                regions->DeleteRegion(m_region);
            m_region = -2;
        }
        SetSubMode(kWallModeRegion);
        break;
    case 'U': m_builder.WriteLog(); break;
    case VK_ADD:
        // Attach entries wrap around: with 3 entries, 2 goes to 0, and the initial -1 also goes to
        // 0. The wall type stops at the last one instead.
        if (m_subMode == kWallModeAttach && torches > 0)
            m_attachEntry = m_attachEntry + 1 >= torches ? 0 : m_attachEntry + 1;
        else if (m_wallType + 1 < g_EdgeRules.GetCount())
            ++m_wallType;
        break;
    case VK_SUBTRACT:
        // With 3 entries, both 0 and the initial -1 go to 2. The wall type stops at 0, so this key
        // does not bring back the unset value -1.
        if (m_subMode == kWallModeAttach && torches > 0)
            m_attachEntry = m_attachEntry - 1 < 0 ? torches - 1 : m_attachEntry - 1;
        else if (m_wallType > 0)
            --m_wallType;
        break;
    default: break;
    }
    return true;
}

// ---- Mouse ---------------------------------------------------------------------------------------

void CWallEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    if (g_SpriteSorter) {
        // The four values are left, right, top and bottom, in that order, of a small box whose top
        // left corner is the pointer.
        g_SpriteSorter->m_pickRect[0] = mouse.x;
        g_SpriteSorter->m_pickRect[1] = mouse.x + kWallPickBox;
        g_SpriteSorter->m_pickRect[2] = mouse.y;
        g_SpriteSorter->m_pickRect[3] = mouse.y + kWallPickBox;
    }
    // Picked anew for each mouse record and before the dispatch, so the handlers below act on what
    // is under the pointer now.
    PickWallElement();
    const int32_t gx = GridX();
    const int32_t gy = GridY();
    switch (m_subMode) {
    case kWallModeDraw: DrawMouse(mouse); break;
    case kWallModeSelect: break;
    case kWallModeDoor:
        // A click that cannot place a door says why. The wall type is tested first, because the
        // second message needs its name.
        if (mouse.leftPressed && m_view && (m_wallType < 0 || m_door < 0)) {
            if (m_wallType < 0)
                m_view->ShowMessage("%s", "No walltype specified");
            else
                m_view->ShowMessage("No door in walltype %s", g_EdgeRules.GetName(m_wallType));
        }
        if (m_wallType >= 0 && mouse.leftPressed && m_door >= 0 && g_MetaObjectList) {
            // The door starts one pixel right of the grid point and one above its line, the same
            // offsets as a dragged wall. With the axis flag off it is moved left by its width, so
            // it ends at the point rather than starting there.
            const int32_t x = gx + 1;
            const int32_t y = gy - 1;
            g_MetaObjectList->PlaceMetaObject(m_doorAxis ? x : x - g_EdgeRules.GetWidthOfMeta(m_door), y, 0,
                                              m_door, false, false);
            // One click places one door; going back to draw mode keeps the next click from placing
            // another.
            SetSubMode(kWallModeDraw);
        }
        break;
    case kWallModeRegion:
        if (mouse.leftPressed) {
            if (CRegionSet* regions = WallRegionSet()) {
                regions->AddPoint(gx, gy);
                // Marks the ring as pending, which is what SetSubMode and the Return key look for
                // when they close it.
                m_region = -1;
            }
        }
        break;
    case kWallModeSchematic:
        // The end follows the pointer on each record, pressed or not; only the press moves the
        // start. This mode just records the drag and places nothing here.
        m_dragEndX = gx;
        m_dragEndY = gy;
        if (mouse.leftPressed) {
            m_dragStartX = gx;
            m_dragStartY = gy;
            m_drawing = true;
        } else if (mouse.leftReleased) {
            m_drawing = false;
        }
        break;
    default: ElementMouse(mouse); break;
    }
    // The handlers may have removed objects, so pointers held from before the click are checked
    // again.
    ForgetGoneInstances();
}

void CWallEditor::ForgetGoneInstances()
{
    // Holds the addresses of the members so that the loop can null them. Held pointers are only
    // compared with the live list and not followed, since the object may already be gone.
    CObjectInstance** held[] = {&m_pickedObject, &m_infoInstance, &m_partner1, &m_partner2};
    for (CObjectInstance** instance : held) {
        if (!*instance)
            continue;
        bool live = false;
        for (int32_t i = 0; i < WallLiveCount() && !live; ++i)
            live = WallLive(i) == *instance;
        if (!live)
            *instance = nullptr;
    }
}

void CWallEditor::DrawMouse(const EditorMouseRecord& mouse)
{
    m_dragEndX = GridX();
    // Drag points lie one pixel above the grid line: a grid y of 128 is stored as 127. The
    // junction and wall-end tests are given this shifted y.
    m_dragEndY = GridY() - 1;
    if (mouse.leftPressed) {
        m_dragStartX = m_dragEndX;
        m_dragStartY = m_dragEndY;
        // A drag needs a wall type. The earlier result is cleared at the press, so that a release
        // arriving before the first preview does not place the last wall again.
        if (m_wallType >= 0) {
            m_builder.ClearResult();
            m_drawing = true;
        }
    } else if (mouse.leftReleased && m_drawing) {
        PlaceDraggedWall();
    }
}

void CWallEditor::PlaceDraggedWall()
{
    if (g_MetaObjectList) {
        // Uses the origin, axis and pieces stored by the last preview and works out nothing from
        // the pointer, so what was last shown is what gets placed.
        int32_t x = m_wallOriginX + 1;
        int32_t y = m_wallOriginY;
        // The result is walked from its last piece to its first, going away from the origin. The
        // preview has the same loop, and both must change together.
        for (int32_t n = m_builder.GetResultCount() - 1; n >= 0; --n) {
            const int32_t meta = m_builder.GetResult(n);
            g_MetaObjectList->PlaceMetaObject(x, y, 0, meta, false, false);
            // Along x the next piece starts one pixel past this one: an extent of 31 moves it 32.
            // Depth runs diagonally on the map, so in that direction the same 32 goes both right
            // and up.
            if (m_wallAxis) {
                x += g_MetaObjectList->GetExtentX(meta) + 1;
            } else {
                const int32_t e = g_MetaObjectList->GetExtentDepth(meta);
                x += e + 1;
                y -= e + 1;
            }
        }
    }
    // Junctions are tried at both ends even when the builder found no pieces for the length.
    PlaceJunctions(m_dragStartX, m_dragStartY, m_dragEndX, m_dragEndY);
    m_drawing = false;
    if (!m_filled && m_view)
        m_view->ShowMessage(m_wallAxis ? "No horiz. with %d" : "No vert. with %d", m_wallLength);
}

// ---- Junctions and geometry ----------------------------------------------------------------------

void CWallEditor::PlaceJunctions(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    PlaceJunction(x1, y1);
    PlaceJunction(x2, y2);
}

void CWallEditor::PlaceJunction(int32_t x, int32_t y)
{
    if (!g_MetaObjectList)
        return;
    // The lookup point is one pixel right of the drag point. No case means that no junction piece
    // belongs here.
    const EdgeCase* found = g_EdgeRules.FindCase(x + 1, y);
    if (!found)
        return;
    // The case lives in the rules; the placements below cannot change them.
    const EdgeCase c = *found;
    CMetaObjectList& metas = *g_MetaObjectList;
    const int32_t minWidth = g_EdgeRules.GetMinWidth(m_wallType);
    const int32_t minDepth = g_EdgeRules.GetMinDepth(m_wallType);
    // Skips -1, so right and up can be passed unchecked. Base, left and down are tested
    // beforehand, because their positions need the extent of the piece.
    auto place = [&](int32_t meta, int32_t px, int32_t py) {
        if (meta != -1)
            metas.PlaceMetaObject(px, py, 0, meta, false, false);
    };
    const int32_t base = c.meta[kEdgeBase];
    const int32_t left = c.meta[kEdgeLeft];
    const int32_t right = c.meta[kEdgeRight];
    const int32_t up = c.meta[kEdgeUp];
    const int32_t down = c.meta[kEdgeDown];
    // Base and left pieces end at x and the right piece starts at x + 1. With x = 128 and an
    // extent of 31, the left piece runs from 97 to 128 and the right one starts at 129.
    if (base != -1)
        place(base, x - metas.GetExtentX(base), y);
    if (left != -1)
        place(left, x - metas.GetExtentX(left), y);
    place(right, x + 1, y);
    // The up piece normally starts its smallest width left of x + 1. Beside a left piece it moves
    // back along the diagonal by half the smallest depth: a depth of 32 shifts it 16 right and 16
    // up.
    if (left == -1)
        place(up, x + 1 - minWidth, y);
    else
        place(up, x + 1 - minWidth + minDepth / 2, y - minDepth / 2);
    // Placed by its front corner so that its back end comes out just below the point. For x = 128,
    // y = 127, width 8 and extent 31 it starts at (89, 159), and its back end is at (120, 128).
    if (down != -1) {
        const int32_t e = metas.GetExtentDepth(down);
        place(down, x - minWidth - e, y + e + 1);
    }
}

bool CWallEditor::HasWallEndAt(int32_t x, int32_t y) const
{
    const int32_t wx = WallWindowX();
    const int32_t wy = WallWindowY();
    for (int32_t i = 0; i < WallLiveCount(); ++i) {
        const CObjectInstance* instance = WallLive(i);
        const TWallPlace place = WallPlaceOf(*instance);
        const int32_t X = wx + place.x;
        const int32_t Y = wy + place.y;
        const int32_t R = X + place.cube.width;
        // Depth is drawn at half size, so this is how far the base reaches both up and to the
        // right.
        const int32_t E = place.cube.depth / 2;
        // A hit is a point on the front base line, or on the slanted right edge, which moves one
        // pixel right for each pixel up. With R = 100, Y = 200 and E = 16, y = 190 needs x = 111.
        const bool front = Y == y && X <= x - 1 && x - 1 <= R;
        const bool side = Y - E <= y && y <= Y && R + (Y - y) == x - 1;
        if ((front || side) && WallMetaOf(instance) >= 0)
            return true;
    }
    return false;
}

int32_t CWallEditor::WallNeighbourMask(int32_t x, int32_t y) const
{
    const int32_t wx = WallWindowX();
    const int32_t wy = WallWindowY();
    int32_t mask = 0;
    bool left = false;
    int32_t leftX = 0, leftY = 0, leftW = 0, leftE = 0;
    for (int32_t i = 0; i < WallLiveCount(); ++i) {
        const CObjectInstance* instance = WallLive(i);
        const TWallPlace place = WallPlaceOf(*instance);
        const int32_t X = wx + place.x;
        const int32_t Y = wy + place.y;
        const int32_t W = place.cube.width;
        const int32_t E = place.cube.depth / 2;
        // Width against half depth tells a wall running in depth from one running across. The
        // matches are exact, with a one-pixel gap: a left neighbour at X = 96 with W = 31 fits x =
        // 128, and one pixel off counts as no neighbour.
        const bool up = X + W + 1 == x && Y == y && W < E;
        const bool right = X == x && Y == y && E < W;
        // Here the point touches the far right corner of the element's base, so the element lies
        // below and to the left, and its proportions are not tested.
        const bool down = X + W + E + 2 == x && Y - E - 1 == y;
        const bool leftSide = X + W + 1 == x && Y == y && E < W;
        if (!(up || right || down || leftSide) || WallMetaOf(instance) < 0)
            continue;
        mask |= (up ? kEdgeMaskUp : 0) | (right ? kEdgeMaskRight : 0) | (down ? kEdgeMaskDown : 0) |
                (leftSide ? kEdgeMaskLeft : 0);
        if (leftSide) {
            left = true;
            leftX = X;
            leftY = Y;
            leftW = W;
            leftE = E;
        }
    }
    if (left && !(mask & kEdgeMaskUp)) {
        for (int32_t i = 0; i < WallLiveCount(); ++i) {
            const CObjectInstance* instance = WallLive(i);
            const TWallPlace place = WallPlaceOf(*instance);
            if (wx + place.x + place.cube.width == leftX + leftW + 1 + leftE && wy + place.y == leftY - leftE - 1 &&
                WallMetaOf(instance) >= 0)
                mask |= kEdgeMaskUp;
        }
    }
    return mask;
}

void CWallEditor::DrawWallElementsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!m_view)
        return;
    // The rectangle is window-relative, like the element positions tested below; only the outline
    // needs this shift to screen coordinates.
    const int32_t dx = WallWindowX() - m_view->GetOriginX();
    const int32_t dy = WallWindowY() - m_view->GetOriginY();
    MapViewLine(x1 + dx, y1 + dy, x2 + dx, y1 + dy, kMapViewWhite);
    MapViewLine(x2 + dx, y1 + dy, x2 + dx, y2 + dy, kMapViewWhite);
    MapViewLine(x2 + dx, y2 + dy, x1 + dx, y2 + dy, kMapViewWhite);
    MapViewLine(x1 + dx, y2 + dy, x1 + dx, y1 + dy, kMapViewWhite);
    for (int32_t i = 0; i < WallLiveCount(); ++i) {
        const CObjectInstance* instance = WallLive(i);
        if (WallMetaOf(instance) < 0)
            continue;
        const TWallPlace place = WallPlaceOf(*instance);
        const int32_t t = place.x;
        const int32_t u = place.y;
        // The right end includes the diagonal run of the depth, and w is the back line of the
        // base, so the tests cover the whole footprint and not just the front edge.
        const int32_t v = t + place.cube.width + place.cube.depth / 2;
        const int32_t w = u - place.cube.depth / 2;
        // An element counts when its x span meets the rectangle and its front or back line lies
        // within the y range, or when it lies wholly within the y range and its left or right end
        // is within the x range.
        const bool xMeets = t <= x2 && v >= x1;
        const bool yIn = (u >= y1 && u <= y2) || (w >= y1 && w <= y2);
        const bool yInside = w >= y1 && u <= y2;
        const bool xIn = (t >= x1 && t <= x2) || (v >= x1 && v <= x2);
        if ((xMeets && yIn) || (yInside && xIn))
            m_view->DrawObjectCube(instance, kViewWhite);
    }
}

// ---- Frame ---------------------------------------------------------------------------------------

void CWallEditor::OnFrame()
{
    if (!m_view)
        return;
    // Objects go between frames too (placements clear what stands in their way).
    ForgetGoneInstances();
    // The map is drawn first, since everything after it is laid over it.
    m_view->Draw();
    if (g_StateBar) {
        if (!m_infoInstance) {
            g_StateBar->SetText("object_info", "%s", "no object");
        } else {
            const int32_t type = m_infoInstance->parent;
            // An instance may carry a type outside the table, which then shows an empty name. The
            // precision in the format below stops reading at the size of the name field, even
            // without a terminator.
            const char* name = g_ObjectManager && type >= 0 && type < g_ObjectManager->ParentCount()
                                   ? g_ObjectManager->Parent(type).name
                                   : "";
            g_StateBar->SetText("object_info", "index=%d height=%d name=%.*s", type, int(m_infoInstance->height),
                                int(kParentNameSize), name);
            m_infoType = type;
        }
    }
    if (m_warning)
        ScreenPrintfAt(0, g_ScreenHeight - kWallStateBarTextY, 0, "%s", "SPEED HACK - META OBJECTS UNRELIABLE!!!!");
    const char* typeName = g_EdgeRules.GetName(m_wallType);
    if (m_wallType < 0 || !typeName)
        ScreenPrintfAt(0, kWallTypeTextY, 0, "%s", "No walltype specified");
    else
        ScreenPrintfAt(0, kWallTypeTextY, 0, "walltype = %s", typeName);

    const int32_t sx = ScreenGridX();
    const int32_t sy = ScreenGridY();
    switch (m_subMode) {
    case kWallModeDraw: DrawWallPreview(); break;
    case kWallModeSelect: {
        const int32_t rx = GridX() - WallWindowX();
        const int32_t ry = GridY() - WallWindowY();
        DrawWallElementsInRect(rx - kWallRectHalf, ry - kWallRectHalf, rx + kWallRectHalf, ry + kWallRectHalf);
        const int32_t mask = WallNeighbourMask(GridX(), GridY());
        // Each test accepts either of two bits four places apart. The first and third crosses are
        // moved in both x and y because depth runs diagonally on the screen.
        if (mask & 0x11)
            m_view->DrawCross(sx + kWallCrossStep, sy - kWallCrossStep, kViewWhite);
        if (mask & 0x22)
            m_view->DrawCross(sx + kWallCrossStep, sy, kViewWhite);
        if (mask & 0x44)
            m_view->DrawCross(sx - kWallCrossStep, sy + kWallCrossStep, kViewWhite);
        if (mask & 0x88)
            m_view->DrawCross(sx - kWallCrossStep, sy, kViewWhite);
        break;
    }
    case kWallModeDoor:
        // Shifts the door left by its width on the same condition as the click, so the outline
        // shows the side of the point on which it will stand.
        if (m_wallType >= 0 && m_door >= 0)
            m_view->DrawMetaObject(m_doorAxis ? sx : sx - g_EdgeRules.GetWidthOfMeta(m_door), sy - 1, m_door, false);
        break;
    case kWallModeWindow:
    case kWallModeRemove:
    case kWallModeInside:
    case kWallModeOutside: m_view->DrawObjectCube(m_pickedObject, kViewWhite); break;
    case kWallModeAttach:
        if (m_attachEntry < 0)
            ScreenPrintfAt(0, kWallModeTextY, 0, "%s", "no object to attach selected");
        else
            ScreenPrintfAt(0, kWallModeTextY, 0, "attach index = %d", m_attachEntry);
        if (m_pickedObject && m_attachEntry >= 0 && TorchList) {
            int32_t x = 0, y = 0, z = 0;
            // Only the yes or no is used here, for the colour; the position returned in x, y and z
            // is not needed for drawing.
            const bool fits = TorchList->CanAttach(m_attachEntry, m_pickedObject, &x, &y, &z);
            m_view->DrawObjectCube(m_pickedObject, fits ? kMapViewGreen : kMapViewRed);
        }
        break;
    case kWallModeFinalize:
        if (m_region == -1)
            ScreenPrintfAt(0, kWallModeTextY, 0, "%s", "NO REGION DEFINED");
        break;
    case kWallModeRegion:
        if (const CRegionSet* regions = WallRegionSet()) {
            // Finished regions and the points of a pending ring are both shown, and the cross
            // marks the grid point that the next click would add.
            for (int32_t n = 0; n < regions->Count(); ++n)
                regions->DrawRegionOutline(n, m_view->GetOriginX(), m_view->GetOriginY(), kViewWhite);
            regions->DrawPoints(m_view->GetOriginX(), m_view->GetOriginY());
        }
        m_view->DrawCross(sx, sy, kViewWhite);
        break;
    case kWallModeVariation: m_view->DrawObjectCube(m_pickedObject, kMapViewRed); break;
    case kWallModeTorch:
        // The colour tells only whether an attachment is chosen; unlike attach mode, it does not
        // test whether it fits.
        m_view->DrawObjectCube(m_pickedObject, m_attachEntry < 0 ? kMapViewRed : kMapViewGreen);
        break;
    case kWallModeSeeThrough: {
        m_view->DrawObjectCube(m_pickedObject, kViewWhite);
        // Converts window-relative positions to the screen: with the window at 1000 and the view
        // at 1100, an instance at 150 appears at 50.
        const int32_t dx = m_view->GetOriginX() - WallWindowX();
        const int32_t dy = m_view->GetOriginY() - WallWindowY();
        for (int32_t i = 0; i < WallLiveCount(); ++i) {
            const CObjectInstance* instance = WallLive(i);
            const int32_t x = instance->x - dx;
            const int32_t y = instance->y - dy;
            if (x < kSeeThroughMargin || y < kSeeThroughMargin || x >= g_ScreenWidth || y >= g_ScreenHeight)
                continue;
            const int32_t type = instance->parent;
            // Marks in red the instances whose type lacks the no-look-through flag; types outside
            // the table are skipped.
            if (type >= 0 && type < g_ObjectManager->ParentCount() &&
                !(g_ObjectManager->Parent(type).flags & kSbNoLookThrough))
                m_view->DrawObjectCube(instance, kMapViewRed);
        }
        break;
    }
    default: break;
    }
}

void CWallEditor::DrawWallPreview()
{
    if (!m_view)
        return;
    const int32_t ox = m_view->GetOriginX();
    const int32_t oy = m_view->GetOriginY();
    // Outside a drag there is nothing to choose, and the values stored by the last preview stay
    // untouched.
    if (!m_drawing) {
        m_view->DrawObjectCube(m_pickedObject, kWallPickColour);
        m_view->DrawCross(ScreenGridX(), ScreenGridY(), kViewWhite);
        return;
    }
    m_view->DrawCross(m_dragStartX - ox, m_dragStartY - oy, kViewWhite);
    m_view->DrawCross(m_dragEndX - ox, m_dragEndY - oy, kViewWhite);
    const int32_t minWidth = g_EdgeRules.GetMinWidth(m_wallType);
    const int32_t minDepth = g_EdgeRules.GetMinDepth(m_wallType);
    const int32_t dx = m_dragEndX - m_dragStartX;
    const int32_t dy = m_dragEndY - m_dragStartY;
    // The axis stays true for a wall along x and becomes false for one in depth. The origin is the
    // left end in the first case and the front end in the second, as pieces are laid rightwards or
    // up and to the right from it.
    bool axis = true;
    int32_t length = 0;
    int32_t originX = m_dragStartX;
    int32_t originY = m_dragStartY;
    if (dx <= 0 && dy <= 0) {
        length = -dx;
        originX = m_dragEndX;
    } else if (dx <= 0) {
        // Down and left, depth wins while the x distance is at most twice the y distance. Length
        // is doubled because depth is drawn at half size: dx = -64 and dy = 64 give a depth wall
        // of length 128 with its origin at the lower end.
        if (-dx <= 2 * dy) {
            axis = false;
            length = 2 * dy;
            originX = m_dragStartX - dy - minWidth;
            originY = m_dragStartY + dy;
        } else {
            length = -dx;
            originX = m_dragEndX;
        }
    } else if (dy < 0) {
        // Up and right, dx = 192 with dy = -64 gives a wall along x, since 128 is less than 192;
        // dx = 64 with the same dy gives a depth wall of length 128.
        if (-2 * dy < dx) {
            length = dx;
        } else {
            axis = false;
            length = -2 * dy;
            originX = m_dragStartX - minWidth;
        }
    } else {
        length = dx;
    }
    if (!axis) {
        // This is the front end of the depth wall, whichever way it was dragged. If a wall already
        // stands there, the new one begins behind it: with a smallest depth of 32, length 128
        // becomes 96 and the origin moves 16 right and 16 up.
        const int32_t qx = dx <= 0 ? m_dragEndX : m_dragStartX;
        const int32_t qy = dx <= 0 ? m_dragEndY : m_dragStartY;
        if (HasWallEndAt(qx - minWidth, qy)) {
            length -= minDepth;
            originX += minDepth / 2;
            originY -= minDepth / 2;
        }
    }
    // Stored for the release, which reads these members and the builder's result instead of
    // repeating the choice above.
    m_wallOriginX = originX;
    m_wallOriginY = originY;
    m_wallAxis = axis;
    m_wallLength = length;
    // Runs on each frame of the drag, so the pieces can differ from frame to frame; the last set
    // drawn is the one placed.
    m_filled = m_builder.FillRandom(m_wallType, length, axis, m_inside);
    // The wall type has no pieces for this length and direction.
    if (!m_filled)
        ScreenPrintfAt(m_dragEndX - ox, m_dragEndY - oy, 0, axis ? "No horiz. with %d" : "No vert. with %d", length);
    if (!g_MetaObjectList)
        return;
    int32_t x = originX - ox;
    int32_t y = originY - oy;
    for (int32_t n = m_builder.GetResultCount() - 1; n >= 0; --n) {
        const int32_t meta = m_builder.GetResult(n);
        // Just the first part of each piece is outlined. A piece without a type draws nothing but
        // still advances the position, so the following ones stay where they will be placed.
        const int32_t type = FirstPartType(meta);
        if (type >= 0) {
            const ImageCube cube = GetObjectImageCube(type);
            m_view->DrawImageCube(x - cube.x0, y - cube.y0, type, kViewWhite);
        }
        if (axis) {
            x += g_MetaObjectList->GetExtentX(meta) + 1;
        } else {
            const int32_t e = g_MetaObjectList->GetExtentDepth(meta);
            x += e + 1;
            y -= e + 1;
        }
    }
}
