// A plate that shows one control in its own 16-bit pixel buffer, and the
// message control that frames a control the way message boxes do.
#pragma once

#include "gui/BMControl.h"
#include "plates/Plate.h"

#include <cstdint>
#include <vector>

struct TSprite;

class CControlPlate : public CPlate {
public:
    // Owns the content from now on.
    CControlPlate(CBMControl* content, int width, int height);
    ~CControlPlate() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int MouseWheel(int step) override;
    // Keys go down as hotkey tests, characters as characters and keys up as
    // key-binding input.
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    CBMControl* Content() const { return m_content; }
    // The buffer as the last Draw left it.
    const std::vector<uint16_t>& Pixels() const { return m_pixels; }
    // Draws the content into the buffer.
    void Paint();

private:
    void DropSprite();

    CBMControl* m_content;
    std::vector<uint16_t> m_pixels;
    TSprite* m_sprite = nullptr;
};

// The frame of message controls: a panel with a border around the control.
class MessageBMC : public CBMControl {
public:
    // Owns both controls (the second may be null) from now on.
    MessageBMC(CBMControl* control, CBMControl* second);
    ~MessageBMC() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    CBMControl* Control() const { return m_control; }

private:
    void TakeSize();

    CBMControl* m_control;
    CBMControl* m_second;
};
