// One text file of the sample tree written (mode "w") or appended to ("a")
// through the game's path mapping.
#pragma once

#include <string>

bool WriteSampleTextFile(const char* path, const char* mode, const std::string& text);
