// The view part of the player controller under its older name, kept for the
// game frame's world steps and their callers.
#pragma once

#include "shell/Player.h"

using CPlayerView = CPlayer;

// The same controller as g_Player.
extern CPlayer*& g_PlayerView;

// The game frame's steps of the controller: the object highlight and the
// centring of the view ("Highlight objects"), the world view ("Player
// view"), the sprite sort ("Sort sprites") and the world input, after which
// the frame's input is cleared ("World input").
void PlayerHighlightStep();
void PlayerViewStep();
// "Reveal shroud": each living party member on the current map explores
// as far as it sees (sight x 32 pixels); the render library's fog pass
// lowers the shroud there.
void PlayerRevealShroudStep();
void PlayerSortSpritesStep();
// "Object tooltip": the floating message or the object under the cursor;
// the item labels of ALT among the world effects.
void PlayerObjectTooltipStep();
void PlayerObjectLabelsStep();
void PlayerWorldInputStep();

// The player's energy bar refreshed for the agents' items and a load.
void InstallPlayerEnergySlots();
// Game frames carry a tick while the party's leader moves or the view follows
// another agent.
void InstallClockMotionCheck();
