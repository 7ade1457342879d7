// The nested frames in which the edit mode's modal dialogs wait: the
// message queue is drained, the world stands still behind the dialog
// plates, and the frame's recorded input is played or recorded as in the
// editor's own frames.
#pragma once

// Frames until finished(data) holds or the program quits.
void RunEditDialogFrames(bool (*finished)(void* data), void* data);
void InstallEditDialogWiring();
