// The plate system of the running program: the plate manager, the keys the
// window procedure gives its plates, and the key-bindings window on the key
// of event 1.
#pragma once

// Makes the plate manager (once) and the key-bindings window's key.
void InstallPlateSystem();
// The key table's events of the status, inventory and fight mode.
void InstallGameEventHandlers();
// Gives the plates the player's mouse of this frame: its position, and a
// press and release where a left click ended.
void PassMouseToPlates();
// The pulse's steps: the tooltip's rest count, and the plates' update of a
// game tick.
void UpdateExtendedTooltip();
void TickPlates();
// Deletes the plates and the manager.
void DestroyPlateSystem();
