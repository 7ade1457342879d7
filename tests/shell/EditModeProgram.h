// The program started in a forked test process the way its main starts it,
// for the recorded runs of the older edit mode that look from the party of
// a started game: they set the editor kind themselves after the start (the
// "-editmode" option starts without a game).
#pragma once

#include "core/GameClock.h"
#include "shell/GameWiring.h"
#include "shell/ProgramEntry.h"
#include "shell/SpellWiring.h"
#include "spells/MagicSemantic.h"
#include "world/PropertyLists.h"

#include <cstdlib>
#include <string>

// Headless, its frames into framesFolder; a refused start ends the process
// with 100 + the start's exit code.
inline void StartProgramForEditMode(const std::string& runtimeFolder, const std::string& framesFolder)
{
    setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
    setenv("KEL_MESSAGE_BOXES", "stderr", 1);
    setenv("KEL_HEADLESS_FRAMES", framesFolder.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SetClockTimeSource(nullptr, nullptr);
    InstallGameWiring();
    static CMagicSemantic magicSemantic;
    g_MagicSemantic = &magicSemantic;
    g_PropertyLists.Load(kPropertyListsFile);
    FetchSpellTables();
    int exitCode = kExitRefused;
    if (!StartProgram(GetModuleHandleA(nullptr), "ci.cfg", exitCode))
        std::_Exit(100 + exitCode);
}
