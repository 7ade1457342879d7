// The hole in a layout through which program code inserts a control of its
// own: the control registered under an id with the GUI manager becomes the
// only child, and everything is forwarded to it.
#pragma once

#include "gui/BMControl.h"

class CBMCustomControl : public CBMControl {
public:
    CBMCustomControl() = default;
    ~CBMCustomControl() override;

    void SetViewSize(int width, int height) override;
    CBMControl* MatchName(const char* name) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseWheel(int direction) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    int Width() override;
    int Height() override;
    void DrawAt(VorskedRenderer* renderer, int x, int y, int offsetX, int offsetY, int farX, int farY, int* depth,
                int state, int last) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    void SetCallbackById(int id, int32_t argument) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;
    bool HoldsKeyFocus() override { return m_child && m_child->HoldsKeyFocus(); }
    virtual void SetChildTooltipText(const char* text);

    // Destroys the current child and takes the object registered under the
    // id (null when none); the new child.
    CBMControl* SetObjectById(int id);
    CBMControl* Child() const { return m_child; }

private:
    void TakeChildSize();

    CBMControl* m_child = nullptr;
};
