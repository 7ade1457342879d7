// The edit mode's six modal dialogs. Each opens an editor plate by its
// layout name and returns when the plate closes; until then the caller
// waits in a nested editor frame (the game loop stands still). A dialog
// whose layout cannot be found does not open and returns
// kEditDialogMissing. Closing a dialog with its close box ends it with -1.
#pragma once

#include <cstdint>

class CLocationList;
class CPlate;
class CRegionSet;
class TInventory;
class TInventoryManager;

constexpr int kEditDialogMissing = -1;
// The semantics dialog's copy of a type record: bytes 20 to 147.
constexpr int kSemanticsBlockSize = 128;
constexpr int kSemanticsBlockOffset = 20;

// Every inventory of the list, to edit one or make a new one; flushes the
// list's record file when it ends (-1).
int ShowInventoryListDialog(TInventoryManager* list);
// One inventory's entries over the host plate (null: the screen): 1 after
// OK, 0 after Cancel.
int RunInventoryDialog(TInventory* inventory, CPlate* host);
// The list's locations; OK names a new location at (x, y) and returns the
// list's selection, Cancel -1.
int ShowLocationDialog(int32_t x, int32_t y, CLocationList* list);
// Semantics (mask, the 16 value bytes), the extra value and the block of
// 128 bytes (null: an empty block), edited on a copy over the parent plate
// (null: the screen). Unless the dialog is cancelled the copy is written
// back and true returned.
bool ShowSemanticsDialog(CPlate* parent, int32_t* mask, uint8_t* values, int32_t* extra, uint8_t* block);
// The set's region names, renamed and deleted in place; saved to
// "dat\region.000" on each change.
int ShowRegionDialog(CRegionSet* set);
// The chosen agent's index, -1 when cancelled.
int ShowSelectNpcDialog();
// An editor window run as the dialogs are: put on the editor's layer at
// (x, y), the caller waits in nested frames until *gone is set (the window's
// own destructor sets it). A window still there when the frames end (the
// program quits) is removed.
void RunEditorWindow(CPlate* window, int x, int y, const bool* gone);
