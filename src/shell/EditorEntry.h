// The way into the world editor: the program started with "-editor" before
// the configuration file's name loads the world as the game does and runs
// the editor shell over it instead of the main menu. Closing the window
// leaves it.
#pragma once

#include <string>

constexpr char kEditorOption[] = "-editor";

// Takes a leading "-editor" word off the command line; true when there was
// one.
bool TakeEditorOption(std::string& commandLine);
// The editor mode on, the editor's plate layers shown and the shell made,
// its view at the world's loaded window.
void EnterEditorShell();
// The shell deleted and the editor mode off; nothing without a shell.
void LeaveEditorShell();
