// A form plate that renders its form into its own 16-bit pixel buffer each
// frame and hands the renderer one sprite over that buffer; its hit test is
// its whole rectangle. Pixel 0 is transparent.
#pragma once

#include "gui/BMControl.h"
#include "gui/BMSurface.h"
#include "plates/FormPlate.h"

#include <cstdint>
#include <vector>

struct TSprite;

class CControlPlate : public CFormPlate {
public:
    // Owns the form from now on.
    CControlPlate(CBMControl* form, int width, int height);
    // Followed by Init.
    CControlPlate() = default;
    ~CControlPlate() override;

    // Takes the form, and a cleared buffer of the size.
    void Init(CBMControl* form, int width, int height);

    int HitTest(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    // The buffer as the last Draw left it.
    const std::vector<uint16_t>& Pixels() const { return m_pixels; }
    const TSprite* Sprite() const { return m_sprite; }
    // Renders the form into the buffer.
    void Paint();

private:
    void FreeBuffer();

    std::vector<uint16_t> m_pixels;
    TSprite* m_sprite = nullptr;
    CBMSurface m_surface;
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
