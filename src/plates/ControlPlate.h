// A form plate that renders its form into its own 16-bit pixel buffer each
// frame and hands the renderer one sprite over that buffer; its hit test is
// its whole rectangle. Pixel 0 is transparent.
#pragma once

#include "gui/BMControl.h"
#include "gui/BMSurface.h"
#include "plates/FormPlate.h"

#include <cstdint>
#include <string>
#include <vector>

class CBMFormControl;
class CFont;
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

    // The renderer's last drawing argument for a control plate's picture.
    static constexpr int32_t kControlPlateDrawLast = 3;

protected:
    // What Draw hands the renderer as its last drawing argument.
    int32_t m_drawLast = kControlPlateDrawLast;

private:
    void FreeBuffer();

    std::vector<uint16_t> m_pixels;
    TSprite* m_sprite = nullptr;
    CBMSurface m_surface;
};

// The frame of message controls: a panel with a border around the control.
// Made with a font it is the message box as a control instead: the framed
// box around its content with up to five buttons ("Yes", "No", "Ok",
// "Cancel", "Close", each answering to its first letter) that answer it.
class MessageBMC : public CBMControl {
public:
    // Owns both controls (the second may be null) from now on.
    MessageBMC(CBMControl* control, CBMControl* second);
    // The box form: owns the content; the font's line height sizes the box,
    // content width + 40 (at most 640) by content height + line height + 65.
    MessageBMC(CBMControl* content, CFont* font);
    ~MessageBMC() override;

    // Index 0 to 4 of the box form; a null callback is allowed. A button
    // calls back with (data, 0, 0).
    void SetButton(int index, TBMCallback callback, void* data);
    // Builds the buttons after the SetButton calls; without any button the
    // program ends.
    void Layout();
    // Set by a button's click or letter, and by Enter, Space or Esc.
    int Answered() const { return m_answered; }
    bool HasButton(int index) const;
    // The x of a laid-out button inside the box, -1 for none.
    int ButtonX(int index) const { return HasButton(index) ? m_buttons[index].x : -1; }
    CBMFormControl* ButtonsForm() const { return m_form; }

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
    struct Button {
        int32_t present = 0;
        int32_t x = 0;
        TBMCallback callback = nullptr;
        void* data = nullptr;
    };
    void TakeSize();
    void BuildPicture();
    // The first (or last) present button answers; -1 when none.
    void AnswerWith(int index);
    int ButtonCount() const;
    // Input coordinates of the box form: relative to the picture, and to
    // the content inside it.
    int PictureX(int x) const { return x - m_originX; }
    int PictureY(int y) const { return y - m_originY; }
    int ContentX(int x) const { return PictureX(x) - m_inset; }
    int ContentY(int y) const { return PictureY(y) - m_inset; }

    CBMControl* m_control;
    CBMControl* m_second = nullptr;
    // The box form's parts; no form in the frame form.
    CBMFormControl* m_form = nullptr;
    CFont* m_font = nullptr;
    std::string m_names[5];
    Button m_buttons[5];
    int32_t m_frameImages[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    TSprite* m_picture = nullptr;
    int32_t m_dirty = 1;
    int32_t m_answered = 0;
    // Where the picture was last drawn from the control's place, and the
    // content's inset in it.
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_inset = 10;
};
