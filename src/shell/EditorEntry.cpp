/*
 * Picks the start mode from the command line and switches the shared editor state on and off.
 * TakeEditorOption only reads and removes the option; the Enter functions set g_EditorFlag and
 * g_EditorSubMode. The editor shell is a single object in g_EditorShell, created by
 * EnterEditorShell and deleted by LeaveEditorShell.
 */
#include "shell/EditorEntry.h"

#include "core/ShellState.h"
#include "editor/EditorShell.h"
#include "graphics/ShroudMap.h"
#include "plates/PlateManager.h"
#include "shell/EditorFrames.h"
#include "world/World.h"

namespace {

constexpr int kEditorShellSubMode = 2;
constexpr int kEditModeSubMode = 1;

} // namespace

EEditorStart TakeEditorOption(std::string& commandLine)
{
    // Only the first word counts; if it is no editor option, the command line stays untouched.
    const size_t start = commandLine.find_first_not_of(' ');
    if (start == std::string::npos)
        return kStartGame;
    const size_t end = commandLine.find(' ', start);
    const std::string word = commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const EEditorStart taken = word == kEditorOption    ? kStartEditorShell
                               : word == kEditModeOption ? kStartEditMode
                                                         : kStartGame;
    if (taken == kStartGame)
        return kStartGame;
    // The blanks after the option go with it.
    const size_t rest = end == std::string::npos ? std::string::npos : commandLine.find_first_not_of(' ', end);
    commandLine = rest == std::string::npos ? std::string() : commandLine.substr(rest);
    return taken;
}

void EnterEditorShell()
{
    if (g_EditorShell)
        return;
    g_EditorFlag = 1;
    g_EditorSubMode = kEditorShellSubMode;
    if (g_PlateManager)
        g_PlateManager->ShowEditorLayers();
    // The world builder sees the whole world.
    g_ShroudMap.SetAll(0);
    g_EditorShell = new CEditorShell;
    RestartEditorShellFrames();
    if (g_World)
        g_EditorShell->SetViewOrigin(g_World->ViewOriginX(), g_World->ViewOriginY());
}

void EnterEditMode()
{
    g_EditorFlag = 1;
    g_EditorSubMode = kEditModeSubMode;
}

void LeaveEditorShell()
{
    // Without a shell nothing changes, so a flag set by EnterEditMode stays set.
    if (!g_EditorShell)
        return;
    delete g_EditorShell;
    g_EditorShell = nullptr;
    g_EditorFlag = 0;
    if (g_PlateManager)
        g_PlateManager->ShowGameLayers();
}
