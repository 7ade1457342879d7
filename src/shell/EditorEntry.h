// The ways into the world editor: the program started with "-editor" before
// the configuration file's name loads the world as the game does and runs
// the editor shell over it instead of the main menu; with "-editmode" it
// runs the older edit mode in the game's own view. Closing the window
// leaves either.
#pragma once

#include <string>

constexpr char kEditorOption[] = "-editor";
constexpr char kEditModeOption[] = "-editmode";

enum EEditorStart {
    kStartGame,
    kStartEditorShell,
    kStartEditMode,
};

// Takes a leading "-editor" or "-editmode" word off the command line; what
// the program starts into.
EEditorStart TakeEditorOption(std::string& commandLine);
// The editor mode on, the editor's plate layers shown and the shell made,
// its view at the world's loaded window.
void EnterEditorShell();
// The shell deleted and the editor mode off; nothing without a shell.
void LeaveEditorShell();
// The editor mode on with the older edit mode's editor kind; the edit mode
// is made by its first frame.
void EnterEditMode();
