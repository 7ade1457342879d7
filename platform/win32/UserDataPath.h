// Files the program writes for itself (rebuilt caches) go to the user's data
// folder, never into the installed tree, which may be read-only or shared.
#pragma once

#include <string>

// The folder: $KEL_USER_DATA, else $XDG_DATA_HOME/keltaron, else
// $HOME/.local/share/keltaron; empty when none of them is set.
std::string UserDataFolder();

// The game path under the user's data folder (slashes), or empty without
// one. With `makeFolders` the folders above the file are created.
std::string UserDataPath(const char* gamePath, bool makeFolders);
