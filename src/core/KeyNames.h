// Names of the keys that are not bound as characters.
#pragma once

// The key's name, or "-" for a key without one.
const char* GetKeyName(int virtualKey);
// The key of that name (any case), or 0.
int GetKeyCode(const char* name);
