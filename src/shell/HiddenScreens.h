// The screens the game keeps out of sight: the credits and the shooter game.
// A key combination opens each (Ctrl+Alt+C, Ctrl+Alt+S); Escape ends the
// credits, Ctrl+Alt+S again the shooter.
#pragma once

// The credits script, under the data folder.
constexpr const char* kCreditsScript = "dat\\credits.txt";
// Where the column starts: just below the credits picture.
constexpr int kCreditsStartPosition = 384;

// Makes the credits screen from the script; nothing when one is open.
void OpenCredits();
void CloseCredits();
// Starts the shooter game, or ends the one running.
void ToggleShooterGame();
// The game frame's step: one frame of a running shooter game, which plays a
// step when the game clock has ticked since the last.
void StepShooterGame();
// Takes the hidden keys (key down, modifiers 1 Ctrl, 2 Alt, 4 Shift):
// true when the key was one of them.
bool HiddenScreenKey(int key, int modifiers);
