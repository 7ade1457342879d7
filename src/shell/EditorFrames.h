// The world editor's frame functions; the editor flag that chooses them is
// never set in play.
#pragma once

// The edit mode draws the world, its roofs (over the sorter's view
// position), the sorted sprites, its selection and status, then handles the
// frame's input.
void RenderEditorFrame();
// The editor shell's input, the plates and its view; sorted sprites, the GUI
// and the graphic commands; one step of a world capture.
void RenderEditorShellFrame();
