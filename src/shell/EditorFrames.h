// The world editor's frame functions; the editor flag that chooses them is
// never set in play.
#pragma once

// What the editor frames call of the world, installed by it. Null does
// nothing.
struct TEditorFrameLinks {
    // The roofs over the view position.
    void (*updateRoofs)(int viewX, int viewY) = nullptr;
};
extern TEditorFrameLinks g_EditorFrameLinks;

// The edit mode draws the world, its roofs, the sorted sprites, its
// selection and status, then handles the frame's input.
void RenderEditorFrame();
// The editor shell's input, the plates and its view; sorted sprites, the GUI
// and the graphic commands; one step of a world capture.
void RenderEditorShellFrame();
