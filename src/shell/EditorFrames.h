// The world editor's frame functions; the editor flag that chooses them is
// never set in play.
#pragma once

// The edit mode's frame, a table of named steps: the overview when it is on,
// else the edit mode's input, the world and its overlays, its selection and
// the moving objects. The edit mode is made on its first frame.
void RenderEditorFrame();
// The editor shell's input, the plates and its view; sorted sprites, the GUI
// and the graphic commands; one step of a world capture.
void RenderEditorShellFrame();
// A new shell's frames: the plates' update flag starts again at 0.
void RestartEditorShellFrames();
