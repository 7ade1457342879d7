// Names of the keys that are not bound as characters.
#pragma once

#include <cstdint>

// The key's name, or "-" for a key without one.
const char* GetKeyName(int virtualKey);
// The key of that name (any case), or 0.
int GetKeyCode(const char* name);

// The name a bound key is written and shown under: the table's, else for a
// letter or digit key (bound with Ctrl or Alt, which type no character) the
// letter or digit in lower case, else "vk_" and its code in two hex digits;
// "-" for no key.
const char* KeyBindingName(int virtualKey);
// The key of such a name (any case), or 0.
int KeyBindingCode(const char* name);

// A character key that a line cannot hold as it is (a blank or control
// character, a dash, which means "none", or DEL) is written as a key name,
// "char_" and its code in two hex digits; null for any other character.
const char* KeyCharacterName(uint8_t character);
// The character of such a name (any case), or 0.
uint8_t KeyCharacterCode(const char* name);
