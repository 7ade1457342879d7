// The world editor's tools that run in place of the game, chosen by the
// configuration's "editor tool $", until the editor offers them itself.
#pragma once

// Runs the named tool on the loaded game; false when it failed or no tool
// has that name (reported).
bool RunEditorTool(const char* name);
