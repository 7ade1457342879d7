// The per-pulse and per-frame steps of world objects and traps: the trap
// step and the hover reveal of traps, the objects moving to a target height
// in the game flow, and the thrown objects and revealed traps of the world
// effects.
#pragma once

// The pulse's "Traps": the traps step, and the one under the mouse is
// revealed.
void UpdateTraps();
// The game flow's first step.
void MoveObjectsToTargetHeight();
// The thrown objects step, and the revealed traps are drawn at the view.
void DrawThrownObjectsAndTraps();
