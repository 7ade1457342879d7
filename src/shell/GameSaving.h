// Saving and loading in the running game: Ctrl+F5 asks to save (the frame's
// last step opens the save window), Ctrl+F6 opens the load window, Escape
// takes the save pictures before the main menu opens, and a chosen load runs
// at the start of the next game frame. Saves go to "savegames\<name>".
#pragma once

#include <string>

// Sets the two frame steps ("Pending load", "Save request") and the
// load/save window's actions.
void InstallGameSaving();

// The player controller's save request and pending-load folder, kept here
// until the controller holds them.
void RequestGameSave();
bool GameSaveRequested();
void SetPendingLoad(const char* folder);
const std::string& PendingLoad();

// A finished save (or the save window closing) runs the clock again when
// the save request paused it, and forgets that it did.
void ResumeClockPausedBySave();
// Whether the save window is open (the clock stands while it is, whoever
// stopped it).
bool SaveWindowOpen();

// Saves into "savegames\<slot>" with "dynamic\shot.xxx" as its picture;
// false (reported, the old save kept) for a bad name or a failed save.
bool SaveGameToSlot(const char* slot);
// The slot the game being played was last saved to or loaded from; empty
// when neither happened.
const std::string& CurrentSaveSlot();
// The slot's folder becomes the pending load; false for a bad name.
bool QueueSlotLoad(const char* slot);

// A load/save plate (mode 1 load) added to a plate layer at (x, y).
void AddLoadSavePlate(int mode, int layer, int x, int y);

// The screen into "dynamic\shot.xxx" and the save manager's picture (the
// surface locked around both).
void CaptureSavePictures();
// The picture CaptureSavePictures writes.
inline constexpr char kGameSavingShot[] = "dynamic\\shot.xxx";

// The frame steps.
void RunPendingLoad();
void RunSaveRequest();
// Forgets the request and the pending load (tests).
void ResetGameSaving();
