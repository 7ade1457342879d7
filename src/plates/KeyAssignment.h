// Giving keys to game events and quick-bar icons with the conflict checks:
// an event's key is never an icon's, and a fixed event's key is nobody
// else's. Refusals are told in a message box.
#pragma once

#include "core/EventKeyTable.h"

#include <cstdint>

class CBMControl;

// 1 when the icon got the key; 0 (nothing changed, "This key is assigned
// to %s" shown) when an event holds it.
int AssignIconKey(int32_t icon, const TKey& key);
// 1 when the event got the key (taken from another assignable event and
// from any icon); 0 (text 650 of group 10000 shown) for a fixed event's key.
int AssignEventKey(int event, const TKey& key);
// The hotkey check of controls: an icon of the quick bar under a key above
// 0 takes a key only through AssignIconKey; other controls take any key.
int QuickBarHotkeyCheck(CBMControl* control, int character, int virtualKey, int modifiers);
// Installs the check above and the clearing of quick-bar icons' hotkeys
// when their icon loses its key.
void InstallKeyAssignment();
