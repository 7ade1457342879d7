// Names of the keys that are not bound as characters.
#pragma once

// The key's name, or "-" for a key without one.
const char* GetKeyName(int virtualKey);
// The key of that name (any case), or 0.
int GetKeyCode(const char* name);

// The name a bound key is written and shown under: the table's, else for a
// letter or digit key (bound with Ctrl or Alt, which type no character) the
// letter or digit in lower case; "-" for any other key.
const char* KeyBindingName(int virtualKey);
// The key of such a name (any case), or 0.
int KeyBindingCode(const char* name);
