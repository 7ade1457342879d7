// The world editor's edit mode as the editor frame drives it: it draws the
// world, its objects, the selection and its status line, and handles the
// frame's input. Nothing sets the editor flag in play.
#pragma once

class CEditMode {
public:
    virtual ~CEditMode() = default;

    // The world and its floor for this frame.
    virtual void Update() {}
    // The objects in view, into the sprite sorter.
    virtual void UpdateObjects() {}
    virtual void DrawSelection() {}
    virtual void DrawStatus() {}
    // The frame's pending key (0 none) and mouse.
    virtual void HandleInput(int) {}
};

extern CEditMode* g_EditMode;
