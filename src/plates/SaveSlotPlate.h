// The save-slot screen: a full-screen page of its own frame while it exists.
#pragma once

class VorskedSurface;

class CSaveSlotPlate {
public:
    virtual ~CSaveSlotPlate() = default;

    virtual void Draw(VorskedSurface*) {}
    // Button 0 left, 1 right.
    virtual void MouseDown(int, int, int) {}
    virtual void MouseUp(int, int, int) {}
    virtual void MouseMove(int, int) {}
    // Once per frame, after the mouse was passed on.
    virtual void ResetInput() {}
};

// Set while the screen exists.
extern CSaveSlotPlate* g_SaveSlotPlate;
