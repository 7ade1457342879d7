// What every editor module shares: the message and question plates, the
// placement of editor windows at their remembered positions, the writable
// file test, the two-byte window state file, and the editor-wide bars.
#pragma once

#include "gui/BMControl.h"
// OpenEditorWindow and GetEditorWindowPos, which place editor windows.
#include "plates/EditorWindow.h"
#include "world/ObjectSemantics.h"

#include <cstdint>
#include <string>

class CCommandBar;
class CPlate;
class CStateBar;

// The bars the editor shell made; null while none exists.
extern CStateBar* g_StateBar;
extern CCommandBar* g_CommandBar;

// The persistence keys of an editor window are (3, window id, 1, 0).
enum EEditorWindowId : int32_t {
    kEditorWindowObjectPalette = 1,
    kEditorWindowObjectOverview = 3,
    kEditorWindowLocationList = 4,
    kEditorWindowRegionList = 5,
    kEditorWindowTextList = 6,
    kEditorWindowTilePalette = 7,
    kEditorWindowTeleport = 8,
    kEditorWindowLocationLookup = 9,
    kEditorWindowStoryObjectLookup = 10,
    kEditorWindowEggFirst = 11,
    kEditorWindowEggSecond = 12,
};

constexpr int kEditorMessageWidth = 320;
constexpr int kEditorMessageX = 20;
constexpr int kEditorMessageY = 20;
constexpr int kEditorMessageTextSize = 2048;
// Button indexes of the message plate.
constexpr int kEditorButtonOk = 2;
constexpr int kEditorButtonCancel = 3;

// A message plate with one "Ok" button on the editor's layer; returns at
// once. The text is cut to 2047 characters.
void ShowEditorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While one lives, editor messages are gathered into its text instead of
// opening plates, so that a caller can say them in one plate with its own.
class TEditorMessageGather {
public:
    TEditorMessageGather();
    ~TEditorMessageGather();
    TEditorMessageGather(const TEditorMessageGather&) = delete;
    TEditorMessageGather& operator=(const TEditorMessageGather&) = delete;
    // The gathered messages, one blank line apart.
    const std::string& Text() const { return m_text; }

private:
    friend void ShowEditorMessage(const char* format, ...);
    std::string m_text;
    TEditorMessageGather* m_outer;
};
// "Ok" and "Cancel" bound to their callbacks (null: the button only
// closes the plate); the answer arrives through them. The text is shown as
// it is.
void AskEditorQuestion(const char* text, TBMCallback okCallback, void* okData, TBMCallback cancelCallback,
                       void* cancelData);
// AskEditorQuestion with one data for both buttons and `closed`, which runs
// once when the plate goes, whichever way.
void AskEditorChoice(const char* text, TBMCallback ok, TBMCallback cancel, void* data, TBMCallback closed);

// True when the file exists and may be written.
bool IsFileWritable(const char* path);

// The semantics an object takes from elsewhere (the clipboard, its type),
// with its own key, door, chest, lever, story and contents values in place
// of the incoming ones: copies of them would open other locks, pull another
// lever's trap, double a story object or share another chest's contents.
ObjectSemantics WithOwnNumbers(ObjectSemantics incoming, const ObjectSemantics& own);

// "editor\ed_persist.bin": whether the object editor's palette and its
// overview were open when it closed.
struct TEditorPersist {
    uint8_t paletteOpen = 0;
    uint8_t overviewOpen = 0;
};
static_assert(sizeof(TEditorPersist) == 2, "ed_persist.bin holds two bytes");
extern TEditorPersist g_EditorPersist;
constexpr char kEditorPersistFile[] = "editor\\ed_persist.bin";

// Writes the two bytes; nothing is reported when the file cannot be made.
void SaveEditorPersist();
// Reads them; a missing file leaves them as they are, and one that exists
// but cannot be read is reported and kept.
void LoadEditorPersist();
