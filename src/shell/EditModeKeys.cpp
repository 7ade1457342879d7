// The edit mode's keys: the key of the frame (LastKeyPressed) in the order
// of its tables; the world passes run once per press while their key is
// down.
#include "shell/EditMode.h"

#include "agents/AgentManager.h"
#include "agents/EggManager.h"
#include "behaviour/AgentGroup.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/ShellState.h"
#include "editor/EditDialogs.h"
#include "graphics/ImageManager.h"
#include "graphics/ShroudMap.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "shell/Mouse.h"
#include "world/CellManager.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/ObjectInstance.h"
#include "world/ParentObject.h"
#include "world/RegionSet.h"
#include "world/World.h"
#include "world/WorldView.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

// Turns the pending key of the frame into edit mode actions. HandleKeys reads the key with Shift
// and Ctrl once, deals with 'E' and Escape, and then goes either to the egg keys or through the
// arrow, picture, tile, mode, held and command keys, where some steps end the chain. What a key
// acts on depends on m_mode, the current picture, the tile cursor, the mouse and the picked
// instance. Tiles, cells, instances, parents and eggs are changed directly in their managers, and
// many of the changes to parents and eggs are written to disk in the same step.
static_assert(kInstanceSelected == kInstanceHighlighted);

namespace {

constexpr char kEditModeRegionFile[] = "dat\\region.000";
constexpr char kEditModeGlobalEggsFile[] = "global\\eggs.000";
// Where the word lies that Home and End change in the parent of the picked object.
constexpr int32_t kParentWordOffset = 120;
constexpr int32_t kParentExtraOffset = 24;
constexpr int32_t kParentNameOffset = 32;
// These four bytes and the name are what CopyPreviousParent leaves unchanged in the target record.
constexpr int32_t kParentKeptOffset = 72;
// The limit itself is not allowed. With steps of 4 the greatest height is 1020.
constexpr int32_t kMaxCellHeight = 1024;
constexpr int32_t kCellHeightStep = 4;
// The box of an egg without a picture.
constexpr int32_t kEggBoxSide = 32;

// Can be null, so callers test the result before they use it.
CRegionSet* StoryRegions()
{
    return g_RegionSets[kRegionStory];
}

// A parent record as its 148 bytes, and back.
void ParentBytes(int32_t parent, uint8_t* bytes)
{
    WriteParentRecord(g_ObjectManager->Parent(parent), bytes);
}

// Replaces the whole parent, its default semantics included. Changes made directly to the parent
// before this call are lost unless they are in the bytes too.
void SetParentBytes(int32_t parent, const uint8_t* bytes)
{
    g_ObjectManager->Parent(parent) = ReadParentRecord(bytes);
}

int32_t Int32At(const uint8_t* bytes, int32_t offset)
{
    // The lowest byte comes first: 01 02 00 00 reads as 513. The bytes are widened to unsigned
    // before shifting, so a high top byte doesn't shift into a sign bit.
    return int32_t(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                   uint32_t(bytes[offset + 3]) << 24);
}

void PutInt32At(uint8_t* bytes, int32_t offset, int32_t value)
{
    // The reverse of Int32At: 513 is stored as 01 02 00 00 and -1 as four bytes of FF.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
}

} // namespace

void CEditMode::HandleKeys()
{
    const int key = g_PendingKey;
    const bool shift = EditModeShiftHeld();
    const bool ctrl = EditModeCtrlHeld();
    // Doesn't return, so the same press goes on to the tables of the new state. None of them uses
    // 'E'.
    if (key == 'E') {
        if (g_Config && g_Config->eggEditing)
            m_eggEditing = !m_eggEditing;
        else
            Warning("Egg editing not defined in config.lcl - Egg editing prohibited !!! (Add 'egg editing' in "
                    "config.lcl to edit eggs.)");
    }
    // Escape leaves the edit mode as the window's close box does (the
    // overview ends on its own Escape first).
    if (key == VK_ESCAPE) {
        PostMessageA(g_MainWindow, WM_CLOSE, 0, 0);
        return;
    }
    // The egg editor gives many letters a meaning of its own, such as 'A', 'Q' and 'N', so the
    // normal tables must not see the key as well.
    if (m_eggEditing) {
        EggKeys(key, shift, ctrl);
        ArrowKeys(key, shift);
        return;
    }
    ArrowKeys(key, shift);
    if (m_mode >= 0)
        PictureKeys(key);
    // Has to come before the function keys below: in tile mode Shift+F1 loads macro 1, and without
    // this early return it would also switch the mode.
    if (TileKeys(key, shift, ctrl))
        return;
    if (key == VK_F1) {
        // Only object mode goes to tiles; from the other modes F1 leads to objects.
        SetMode(m_mode == kEditModeObjects ? kEditModeTiles : kEditModeObjects);
        return;
    }
    if (key == VK_F5) {
        if (g_World)
            g_World->ClearCellsInRect(g_World->ViewOriginX() / kTileUnits, g_World->ViewOriginY() / kTileUnits,
                                      g_World->ViewWidth(), g_World->ViewHeight());
        return;
    }
    if (HeldKeys(key))
        return;
    CommandKeys(key, shift, ctrl);
}

bool CEditMode::ArrowKeys(int key, bool shift)
{
    // Shift moves the tile cursor in tile mode. In the other modes it makes no difference and the
    // arrows scroll by one tile.
    const bool cursor = shift && m_mode == kEditModeTiles;
    switch (key) {
    case VK_UP:
        if (cursor)
            m_cursorRow = std::max(m_cursorRow - 1, 0);
        else
            SetView(m_viewX, m_viewY - kTileUnits);
        return true;
    case VK_DOWN:
        if (cursor) {
            // The cursor may reach the quotient itself: a screen ten and a half tiles high allows
            // rows 0 to 10, the last one partly visible.
            if (m_cursorRow < g_ScreenHeight / kTileUnits)
                ++m_cursorRow;
        } else {
            SetView(m_viewX, m_viewY + kTileUnits);
        }
        return true;
    case VK_LEFT:
        if (cursor)
            m_cursorColumn = std::max(m_cursorColumn - 1, 0);
        else
            SetView(m_viewX - kTileUnits, m_viewY);
        return true;
    case VK_RIGHT:
        if (cursor) {
            if (m_cursorColumn < g_ScreenWidth / kTileUnits)
                ++m_cursorColumn;
        } else {
            SetView(m_viewX + kTileUnits, m_viewY);
        }
        return true;
    default:
        return false;
    }
}

bool CEditMode::PictureKeys(int key)
{
    // Kept at 0 for an empty list, because std::clamp needs an upper bound that is not below the
    // lower one.
    const int32_t last = std::max(PictureCount() - 1, 0);
    int32_t step = 0;
    switch (key) {
    case VK_NUMPAD1: step = 1; break;
    case VK_NUMPAD7: step = -1; break;
    case VK_NUMPAD2: step = 8; break;
    case VK_NUMPAD8: step = -8; break;
    case VK_NUMPAD3: step = 32; break;
    case VK_NUMPAD9: step = -32; break;
    default: return false;
    }
    // A step past either end stops there: picture 95 of 100 plus 32 becomes 99.
    m_currentPicture = std::clamp(m_currentPicture + step, 0, last);
    return true;
}

// 'V', 'B', Space, 'C' and the macro keys; true when the handler ends.
bool CEditMode::TileKeys(int key, bool shift, bool ctrl)
{
    // The tile under the cursor is the first tile of the view plus the cursor's place on the
    // screen: a view starting at tile 50 with cursor column 3 means column 57 minus 4, that is 53.
    const int32_t column = m_viewX / kTileUnits + m_cursorColumn;
    const int32_t row = m_viewY / kTileUnits + m_cursorRow;
    TileRecord tile{};
    const bool hasTile = g_World && g_World->ReadTile(column, row, &tile) > 0;
    // Finds the place of an image in the current picture list, or -1 if this mode doesn't offer
    // it. The two numbers differ whenever the list is not in image order.
    auto pictureOf = [this](int32_t image) {
        for (int32_t n = 0; n < PictureCount(); ++n)
            if (PictureAt(n) == image)
                return n;
        return -1;
    };
    if (key == 'V' || key == 'B') {
        const int32_t image = key == 'V' ? tile.floor : tile.cover;
        // The picture changes only if the tile was read and its image is in the list, so picking
        // from an empty cover leaves the choice as it was.
        if (hasTile && image >= 0 && pictureOf(image) >= 0)
            m_currentPicture = pictureOf(image);
        // Only the macro keys end the handler. After this and the other simple keys the remaining
        // tables still get their turn.
        return false;
    }
    if (key == VK_SPACE) {
        // Space has three meanings: it turns the attach direction while an object is selected,
        // takes the current parent into the mouse when none is, and lays the floor tile in tile
        // mode.
        if (m_mode == kEditModeObjects && m_selected) {
            // Eight directions, so 7 goes back to 0.
            m_attachDirection = (m_attachDirection + 1) % 8;
        } else if (m_mode == kEditModeObjects && g_Mouse && g_ObjectManager && m_currentPicture < PictureCount()) {
            const int32_t parent = PictureAt(m_currentPicture);
            if (parent < g_ObjectManager->ParentCount()) {
                // What the mouse already carries is cleared first, before the new object takes its
                // place.
                if (g_Mouse->m_carrying == kCarryObject)
                    g_Mouse->ClearObjectInMouse();
                g_Mouse->SetObjectInMouse(parent, g_ObjectManager->Parent(parent).defaults, -1, -1, 1, 0, 0, -1);
            }
        } else if (m_mode == kEditModeTiles && g_World && m_currentPicture < PictureCount()) {
            g_World->SetFloorTile(column, row, PictureAt(m_currentPicture));
        }
        return false;
    }
    if (key == 'C') {
        if (m_mode == kEditModeTiles && g_World && m_currentPicture < PictureCount())
            g_World->SetCoverTile(column, row, PictureAt(m_currentPicture));
        return false;
    }
    // The function key codes are consecutive, so F1 to F12 become macros 1 to 12. Without Shift or
    // Ctrl they keep their usual meaning.
    if (m_mode == kEditModeTiles && key >= VK_F1 && key <= VK_F12 && (shift || ctrl)) {
        const int32_t n = key - VK_F1 + 1;
        // Shift is tested first, so with both keys down the macro is loaded and not saved.
        if (shift) {
            FreeMacro();
            LoadMacro(n);
        } else if (m_macroWidth * m_macroHeight > 0) {
            SaveMacro(n);
        }
        return true;
    }
    return false;
}

// The world passes: a beep, then once for each press while the key is down.
bool CEditMode::HeldKeys(int key)
{
    static constexpr int kHeld[] = {VK_F7, VK_F10, VK_F11, 'X', VK_F12, VK_F9};
    // The key must be both the pending one and still down. If it has been let go already, the pass
    // doesn't run.
    if (!std::count(std::begin(kHeld), std::end(kHeld), key) || !EditModeKeyHeld(key))
        return false;
    Beep();
    switch (key) {
    case VK_F7:
        Warning("Stand by for updating property fields");
        if (g_World)
            g_World->UpdatePropertyFields();
        break;
    case VK_F10:
        Warning("Stand by for compression of world");
        if (g_World)
            g_World->CompressWorld();
        break;
    case VK_F11:
        EditParentSemantics();
        break;
    case 'X':
        CopyPreviousParent();
        break;
    case VK_F12:
        Warning("Stand by for world updating");
        if (g_World)
            g_World->UpdateMap();
        break;
    case VK_F9:
        Warning("Stand by for updating inventories");
        for (int32_t list = 0; list < kInventoryListCount; ++list) {
            // Lists that don't exist are passed over, and the numbers in the messages stay those
            // of the lists.
            if (!g_InventoryManagers[list])
                continue;
            Warning("Updating list %d", list);
            g_InventoryManagers[list]->RefreshItemSemantics();
        }
        Warning("Done with updating inventory lists");
        break;
    default:
        break;
    }
    return true;
}

void CEditMode::EditParentSemantics()
{
    // The column shows parents only in object mode; in the other modes its numbers mean something
    // else.
    if (m_mode != kEditModeObjects || !g_ObjectManager || m_currentPicture >= PictureCount())
        return;
    const int32_t parent = PictureAt(m_currentPicture);
    if (parent < 0 || parent >= g_ObjectManager->ParentCount())
        return;
    uint8_t bytes[kParentRecordSize];
    // The dialog works on copies of the bytes and the semantics, so leaving it without accepting
    // changes nothing in the parent.
    ParentBytes(parent, bytes);
    ObjectSemantics semantics = g_ObjectManager->Parent(parent).defaults;
    int32_t extra = Int32At(bytes, kParentExtraOffset);
    if (!ShowSemanticsDialog(nullptr, &semantics.mask, semantics.values, &extra, bytes + kSemanticsBlockOffset))
        return;
    SetParentBytes(parent, bytes);
    // Must follow SetParentBytes, which puts the old defaults from the bytes back into the parent.
    g_ObjectManager->Parent(parent).defaults = semantics;
    g_ObjectManager->SaveParents();
}

void CEditMode::CopyPreviousParent()
{
    // The first picture has no predecessor, so the copy starts at picture 1.
    if (m_mode != kEditModeObjects || !g_ObjectManager || m_currentPicture < 1 || m_currentPicture >= PictureCount())
        return;
    const int32_t parent = PictureAt(m_currentPicture);
    // The previous one in the column, which need not be the parent number less one.
    const int32_t previous = PictureAt(m_currentPicture - 1);
    if (parent >= g_ObjectManager->ParentCount() || previous >= g_ObjectManager->ParentCount())
        return;
    uint8_t current[kParentRecordSize];
    uint8_t before[kParentRecordSize];
    ParentBytes(parent, current);
    ParentBytes(previous, before);
    // The copy of the previous record becomes the new one: the current parent's name and its four
    // kept bytes are laid over it and the rest is taken over.
    std::memcpy(before + kParentNameOffset, current + kParentNameOffset, kParentNameSize);
    std::memcpy(before + kParentKeptOffset, current + kParentKeptOffset, 4);
    SetParentBytes(parent, before);
    g_ObjectManager->SaveParents();
}

void CEditMode::ChangeParentWord(int32_t delta)
{
    CObjectInstance* instance = PickedInstance();
    // The mode and the instance are tested before the object manager is used through them.
    if (m_mode != kEditModeObjects || !instance || instance->parent >= g_ObjectManager->ParentCount())
        return;
    uint8_t bytes[kParentRecordSize];
    ParentBytes(instance->parent, bytes);
    // The word is not limited here: End on a word of 0 stores -1. It belongs to the parent, so the
    // change isn't confined to the picked instance.
    PutInt32At(bytes, kParentWordOffset, Int32At(bytes, kParentWordOffset) + delta);
    SetParentBytes(instance->parent, bytes);
    g_ObjectManager->SaveParents();
}

// A positive set turns the flag on, 0 turns it off and a negative value flips it. With flags 0x05
// and flag 0x04 that leaves 0x05, 0x01 and 0x01.
void CEditMode::ToggleCursorTileFlag(uint8_t flag, int set)
{
    if (m_mode != kEditModeTiles || !g_World)
        return;
    const int32_t column = m_viewX / kTileUnits + m_cursorColumn;
    const int32_t row = m_viewY / kTileUnits + m_cursorRow;
    TileRecord tile;
    if (g_World->ReadTile(column, row, &tile) == 0)
        return;
    if (set > 0)
        tile.flags |= flag;
    else if (set == 0)
        tile.flags &= uint8_t(~flag);
    else
        tile.flags ^= flag;
    // ReadTile filled a local copy, so the change takes effect only when it is written back.
    g_World->WriteTile(column, row, tile);
}

void CEditMode::ChangeHeightAtMouse(int32_t delta, bool shift, bool ctrl)
{
    if (!g_World)
        return;
    const int32_t x = MouseWorldX();
    const int32_t y = MouseWorldY();
    // With Shift or Ctrl the step goes to a word of the tile, and Shift wins if both are down.
    // Without them it goes to the height of the cell, which alone is checked against limits.
    if (shift || ctrl) {
        TileRecord tile;
        if (g_World->ReadTile(x / kTileUnits, y / kTileUnits, &tile) == 0)
            return;
        if (shift)
            tile.word5 = int16_t(tile.word5 + delta);
        else
            tile.word6 = int16_t(tile.word6 + delta);
        g_World->WriteTile(x / kTileUnits, y / kTileUnits, tile);
        return;
    }
    CCellManager* cells = g_World->Managers().cells;
    // The column of a cell depends on both x and y, so it can't be worked out from x alone.
    const int32_t u = CellU(x, y);
    const int32_t v = CellV(y);
    // Outside the map there is no cell to read, so this test must come before CellAt.
    if (!cells || !ValidCell(u, v))
        return;
    // The cell keeps its height in steps: a stored 10 is 40, and one step up asks for 44. A stored
    // 255 is 1020, and the next step is refused.
    const int32_t height = cells->CellAt(u, v).floorHeight * kCellHeightStep;
    const int32_t raised = height + delta * kCellHeightStep;
    // Heights stay below 1024 and not below 0.
    if (raised >= kMaxCellHeight || raised < 0)
        return;
    cells->SetCellHeight(u, v, raised);
}

void CEditMode::StoryObjectKey(bool shift)
{
    CObjectInstance* instance = PickedInstance();
    if (m_mode != kEditModeObjects || !instance)
        return;
    // Read before the semantics are tested, so the test sees the instance with its external data
    // loaded.
    g_ObjectManager->ReadExternalInfo(instance);
    const bool hasId = HasSemantic(instance->semantics, kSemStoryId);
    if (shift) {
        if (!hasId)
            return;
        // The story entry is cleared through the external index before the semantic is taken off
        // and the instance is written again.
        g_ObjectManager->SetStoryObject(instance->externalIndex, 0, -1);
        RemoveObjectSemantic(instance->semantics, kSemStoryId);
        Warning("Object now cleared from Zandre");
        RewritePicked(instance);
        return;
    }
    // An object that already has an id keeps it; a second press only reports it.
    if (hasId) {
        Warning("Object already belongs to Zandre (ID=%d)", GetObjectSemantic(instance->semantics, kSemStoryId));
        return;
    }
    const int32_t id = g_ObjectManager->SetStoryObject(instance->externalIndex, 1, -1);
    // The id is split into its high and low byte: 300 is stored as 1 and 44.
    SetSemanticBytes(instance->semantics.values, instance->semantics.mask, kSemStoryId, (id >> 8) & 0xFF, id & 0xFF);
    RewritePicked(instance);
    g_ObjectManager->ReadExternalInfo(instance);
    Warning("Object now belongs to Zandre (Key=%d)", id);
}

void CEditMode::EditPickedSemantics()
{
    CObjectInstance* instance = PickedInstance();
    if (m_mode != kEditModeObjects || !instance || instance->parent >= g_ObjectManager->ParentCount())
        return;
    g_ObjectManager->ReadExternalInfo(instance);
    uint8_t bytes[kParentRecordSize];
    ParentBytes(instance->parent, bytes);
    int32_t extra = Int32At(bytes, kParentExtraOffset);
    // A copy for the dialog, so the picked object keeps its semantics if the dialog isn't
    // accepted.
    ObjectSemantics semantics = instance->semantics;
    if (!ShowSemanticsDialog(nullptr, &semantics.mask, semantics.values, &extra, bytes + kSemanticsBlockOffset))
        return;
    SetParentBytes(instance->parent, bytes);
    instance->semantics = semantics;
    // The instance is written before its external info is read again, so the reading starts from
    // the new state.
    RewritePicked(instance);
    g_ObjectManager->ReadExternalInfo(instance);
}

void CEditMode::CommandKeys(int key, bool shift, bool ctrl)
{
    const bool objects = m_mode == kEditModeObjects;
    // Looked up once for the whole table. It can be null, and the cases that follow the pointer
    // test it first.
    CObjectInstance* picked = PickedInstance();
    switch (key) {
    case 'H':
        if (!objects)
            break;
        // The mouse is emptied before the selection changes, so no carried object is left over.
        if (g_Mouse && g_Mouse->m_carrying == kCarryObject)
            g_Mouse->ClearObjectInMouse();
        SelectInstance(picked);
        break;
    case 'Z':
        if (CRegionSet* regions = StoryRegions()) {
            if (ctrl) {
                // The region being drawn is closed before the set is saved, so the file gets it as
                // a finished region.
                regions->FinishRegion();
                NoteSave(regions->Save(kEditModeRegionFile), "the regions", kEditModeRegionFile);
            } else if (shift) {
                ShowRegionDialog(regions);
            } else {
                regions->AddPoint(MouseWorldX(), MouseWorldY());
            }
        }
        break;
    case 'L':
        if (m_locations) {
            ShowLocationDialog(MouseWorldX(), MouseWorldY(), m_locations.get());
            // The locations are saved after the dialog whatever was done in it, and the note tells
            // whether the file could be written.
            NoteSave(m_locations->Save(), "the locations", m_locations->FilePath());
        }
        break;
    case 'P':
        EditPickedSemantics();
        break;
    case 'O':
        StoryObjectKey(shift);
        break;
    case VK_F6:
        m_cellAlign = !m_cellAlign;
        break;
    case VK_F8:
        // F8 only turns the overview on; while it is on the key does nothing.
        if (!m_overviewOn)
            ToggleOverviewBuffer();
        break;
    case 'J':
        MarkSelectionCovered(shift ? -1 : 1);
        break;
    case 'Q':
    case 'W':
        // The height has no upper limit here, but it doesn't go below 0.
        m_objectHeight = key == 'Q' ? m_objectHeight + 1 : std::max(m_objectHeight - 1, 0);
        // The mouse has its own copy of the height for what it carries, so both have to be kept
        // the same.
        if (g_Mouse)
            g_Mouse->m_carriedHeight = m_objectHeight;
        break;
    case 'R':
        // The -1 flips the flag, so the same key turns it on and off.
        ToggleCursorTileFlag(kTileReflection, -1);
        break;
    case 'A':
        ToggleCursorTileFlag(kTileFog, -1);
        break;
    case 'N':
        // Lays -1 in place of an image number, which 'B' passes over when it picks up a cover.
        if (m_mode == kEditModeTiles && g_World)
            g_World->SetCoverTile(m_viewX / kTileUnits + m_cursorColumn, m_viewY / kTileUnits + m_cursorRow, -1);
        break;
    case 'G':
    case 'F':
        if (objects) {
            // 'G' gives the selection to the chosen NPC, and 'F' passes -1 in place of an owner.
            SetOwnerInSelection(key == 'G' ? m_npcIndex : -1);
            Beep();
        }
        break;
    case 'Y':
    case 'U':
        // With a picked object the keys set or remove its own semantic. Otherwise they go to the
        // tile flag, which works only in tile mode, so in object mode with nothing picked nothing
        // happens.
        if (objects && picked) {
            if (key == 'Y')
                SetObjectSemantic(picked->semantics, kSemInside, 0);
            else
                RemoveObjectSemantic(picked->semantics, kSemInside);
            RewritePicked(picked);
            if (key == 'U')
                Beep();
        } else {
            ToggleCursorTileFlag(kTileInside, key == 'Y' ? 1 : 0);
        }
        break;
    case 'S':
        g_ShroudMap.SetCellAt(MouseWorldX(), MouseWorldY(), shift ? 1 : 0);
        break;
    case 'D':
        if (g_World && g_World->Managers().cells) {
            const int32_t index = CellIndexAt(MouseWorldX(), MouseWorldY());
            // A position without a cell gives a negative index.
            if (index >= 0) {
                CellRecord& cell = g_World->Managers().cells->Cell(index);
                constexpr uint16_t kMarks = kCellBlocked | kCellRepulsive;
                // The two marks are set and cleared together, and the other flags of the cell stay
                // as they are.
                cell.flags = shift ? uint16_t(cell.flags & ~kMarks) : uint16_t(cell.flags | kMarks);
            }
        }
        break;
    case 'T': {
        int32_t& marker = WorldViewSettings().debugDisplayMode;
        // Steps through 0, 1 and 2 and back to 0. The value lives in the shared view settings, so
        // the world's drawing sees it.
        marker = (marker + 1) % 3;
        break;
    }
    case 'I':
        // Shift chooses list 1, and without it list 0 is shown, if it exists.
        if (TInventoryManager* list = g_InventoryManagers[shift ? 1 : 0])
            ShowInventoryListDialog(list);
        break;
    case VK_F2:
        ChooseNpc();
        break;
    case VK_F3:
        OpenToolBox();
        break;
    case VK_F4:
        EditPickedProperties();
        break;
    case 'K':
        CheckPickedMetaObject();
        break;
    case VK_INSERT:
        ChangeHeightAtMouse(1, shift, ctrl);
        break;
    case VK_DELETE:
        ChangeHeightAtMouse(-1, shift, ctrl);
        break;
    case VK_HOME:
        ChangeParentWord(1);
        break;
    case VK_END:
        ChangeParentWord(-1);
        break;
    case 'M':
        if (objects && picked && picked->parent < g_ObjectManager->ParentCount()) {
            // Changes the defaults of the parent, not the semantics of the picked instance, and
            // saves them at once.
            ObjectSemantics& defaults = g_ObjectManager->Parent(picked->parent).defaults;
            SetSemantic(defaults.values, defaults.mask, kSemWalkThrough, 0);
            g_ObjectManager->SaveParents();
            Warning("Made walkthrough");
        }
        break;
    default:
        break;
    }
}

// ---- Eggs

int32_t CEditMode::EggUnderMouse() const
{
    if (!g_EggManager)
        return -1;
    int32_t width = kEggBoxSide, height = kEggBoxSide;
    // The picture's size is used only if the list and the picture exist; otherwise the box of 32
    // by 32 stays.
    if (g_ImageManager && kEditModeEggList < g_ImageManager->ListCount() &&
        m_eggPicture < g_ImageManager->GetImageCount(kEditModeEggList))
        g_ImageManager->GetImageSize(m_eggPicture, kEditModeEggList, &width, &height);
    const int32_t x = MouseWorldX();
    const int32_t y = MouseWorldY();
    for (int32_t i = 0; i < g_EggManager->Count(); ++i) {
        const TEgg& egg = g_EggManager->Egg(i);
        // The place of an egg is its upper left corner, as DrawEggs draws it. An egg at 100 with
        // width 32 is hit from 100 to 131, and where eggs overlap the lowest index wins.
        if (x - egg.x >= 0 && x - egg.x < width && y - egg.y >= 0 && y - egg.y < height)
            return i;
    }
    return -1;
}

void CEditMode::NoteSave(bool saved, const char* what, const char* path)
{
    char text[256];
    // Longer texts are cut to fit the buffer. The note stays in m_saveNote for DrawStatus to show.
    if (saved)
        std::snprintf(text, sizeof text, "Saved %s to %s", what, path);
    else
        std::snprintf(text, sizeof text, "Can't write %s: %s NOT saved", path, what);
    m_saveNote = text;
}

void CEditMode::SaveEggs() const
{
    // Multi-map worlds keep their eggs in a file of their own, so the name is chosen at each save.
    if (g_EggManager)
        g_EggManager->Save(g_MapManager.IsMultiMap() ? kEditModeGlobalEggsFile : kEggsFile);
}

void CEditMode::ApplyEggBehaviour()
{
    if (!g_EggManager)
        return;
    // The behaviour is a value of the group, so the current group is used first, and only without
    // one the group of the egg under the mouse. An egg that has no group is left alone.
    if (m_eggGroup >= 0) {
        g_EggManager->SetEggValue(m_eggGroup, m_egg.behaviour);
        SaveEggs();
        return;
    }
    const int32_t egg = EggUnderMouse();
    if (egg >= 0 && g_EggManager->Egg(egg).group >= 0) {
        g_EggManager->SetEggValue(g_EggManager->Egg(egg).group, m_egg.behaviour);
        SaveEggs();
    }
}

bool CEditMode::EggKeys(int key, bool, bool)
{
    if (!g_EggManager)
        return false;
    CEggManager& eggs = *g_EggManager;
    // The egg under the mouse is found once, before the key changes anything; -1 means there is
    // none.
    const int32_t egg = EggUnderMouse();
    const int32_t classes = g_AgentManager ? g_AgentManager->ClassCount() : 0;
    const int32_t highest = eggs.GetHighestEggId();
    // No group has no value to look up, so it gives -1, which is shown as None.
    auto groupValue = [&eggs](int32_t group) { return group < 0 ? -1 : eggs.GetEggValue(group); };
    switch (key) {
    case VK_DELETE:
        if (egg >= 0) {
            eggs.DeleteEgg(egg, true);
            SaveEggs();
        }
        break;
    case VK_INSERT:
        // A new egg takes the class, group, behaviour, parameter and override set in the editor,
        // so these are chosen before Insert is pressed.
        eggs.AddEgg(MouseWorldX(), MouseWorldY(), m_eggClass, m_eggGroup, m_egg.behaviour, m_egg.parameter,
                    m_egg.override, false);
        SaveEggs();
        break;
    case VK_NUMPAD1:
        // Without classes the remainder would divide by zero. With 5 classes, 4 is followed by 0.
        if (classes > 0)
            m_eggClass = (m_eggClass + 1) % classes;
        break;
    case VK_NUMPAD7:
        if (classes > 0)
            m_eggClass = m_eggClass > 0 ? m_eggClass - 1 : classes - 1;
        break;
    case VK_NUMPAD8:
        if (highest != 0) {
            // From group 0, and also from -1 for no group, the step back goes to the highest id.
            m_eggGroup = m_eggGroup - 1 < 0 ? highest : m_eggGroup - 1;
            m_egg.behaviour = groupValue(m_eggGroup);
        }
        break;
    case VK_NUMPAD2:
        // An id of 0 would make the remainder divide by zero, so the group then stays as it is.
        if (highest != 0) {
            m_eggGroup = (m_eggGroup + 1) % highest;
            m_egg.behaviour = groupValue(m_eggGroup);
        }
        break;
    case 'N':
        // The group table is asked for the new number with the current behaviour, and the editor
        // moves to that number, one above the highest id among the eggs.
        if (g_AgentGroupTable)
            g_AgentGroupTable->GetGroup(highest + 1, m_egg.behaviour);
        m_eggGroup = highest + 1;
        break;
    case 'C':
        // New eggs are then placed without a group, and 'L' takes an egg out of its group.
        m_eggGroup = -1;
        break;
    case 'A':
    case 'Z':
        // Not limited here: a value outside the name table is shown by DrawRegionLines as None or
        // default.
        m_egg.behaviour += key == 'A' ? -1 : 1;
        ApplyEggBehaviour();
        break;
    case 'Q':
    case 'S':
        // With an egg under the mouse its own record is changed and saved; without one the key
        // changes the setting for the next eggs.
        if (egg >= 0) {
            eggs.Egg(egg).behaviourParam += key == 'Q' ? -1 : 1;
            SaveEggs();
        } else {
            m_egg.parameter += key == 'Q' ? -1 : 1;
        }
        break;
    case 'W':
    case 'X':
        if (egg >= 0) {
            eggs.Egg(egg).behaviourAlt += key == 'W' ? -1 : 1;
            SaveEggs();
        } else {
            m_egg.override += key == 'W' ? -1 : 1;
        }
        break;
    case 'V':
        // 'V' works in two presses: the first remembers the egg under the mouse and the second
        // drops it there. A first press over no egg leaves -1, so nothing is started.
        if (m_egg.movingEgg < 0) {
            m_egg.movingEgg = egg;
        } else if (m_egg.movingEgg < eggs.Count()) {
            eggs.Egg(m_egg.movingEgg).x = MouseWorldX();
            eggs.Egg(m_egg.movingEgg).y = MouseWorldY();
            // The index must be rebuilt after the place of an egg has changed, and this is done
            // before saving.
            eggs.RebuildIndex();
            SaveEggs();
            m_egg.movingEgg = -1;
        } else {
            // The remembered number no longer exists, for example after eggs were deleted, so the
            // move is given up.
            m_egg.movingEgg = -1;
        }
        break;
    case 'L':
    case 'T':
        if (egg >= 0) {
            TEgg& record = eggs.Egg(egg);
            // 'L' hands over only the group, while 'T' also writes the individual behaviour and
            // its parameter.
            record.group = m_eggGroup;
            if (key == 'T') {
                record.behaviourAlt = m_egg.override;
                record.behaviourParam = m_egg.parameter;
            }
            SaveEggs();
        }
        break;
    case 'K':
        if (egg >= 0) {
            const TEgg& record = eggs.Egg(egg);
            // The opposite of 'T': the egg's values become the editor's settings. Its class and
            // group behaviour are not taken over.
            m_eggGroup = record.group;
            m_egg.override = record.behaviourAlt;
            m_egg.parameter = record.behaviourParam;
        }
        break;
    default:
        return false;
    }
    return true;
}
