// The message box plate: a framed picture with a wrapped text and up to five
// buttons ("Yes", "No", "Ok", "Cancel", "Close"), each with its callback.
// Openers add it at (0, 0) on a modal layer (normally 13); it is drawn
// centred on the screen. A click on a button, Enter or Space (the first
// button) or Esc (the last one, when there are two or more) closes it; its
// close callback runs once, from the destructor, with -1.
#pragma once

#include "gui/BMControl.h"
#include "plates/Plate.h"

#include <cstdint>
#include <string>

class CFont;
class CBMFormControl;
struct CBMSurface;
struct TSprite;

constexpr int kMessageButtonCount = 5;
enum : int {
    kMessageYes = 0,
    kMessageNo = 1,
    kMessageOk = 2,
    kMessageCancel = 3,
    kMessageClose = 4,
};
// The plate layer message boxes are put on.
constexpr int kMessagePlateLayer = 13;
// The image list of the frame and the buttons.
constexpr int kMessageImageList = 8;
// Buttons are this far apart.
constexpr int kMessageButtonPitch = 65;

// The frame pictures of a message box, any of them missing.
struct TMessageFrame {
    const TSprite* topLeft;
    const TSprite* top;
    const TSprite* topRight;
    const TSprite* left;
    const TSprite* right;
    const TSprite* bottomLeft;
    const TSprite* bottom;
    const TSprite* bottomRight;
};
// The sprite of a frame picture requested from the message image list.
const TSprite* MessageFrameSprite(int32_t handle);
// The nine frame pictures (corners, edges, background) of a box, requested
// and released.
void RequestMessageFrame(int32_t* images);
void ReleaseMessageFrame(const int32_t* images);
// The framed picture of a box: the background tiled, whole edge tiles, the
// corners, then the text broken at breakWidth from (10, textTop). Null for
// an empty size.
TSprite* BuildMessagePicture(const int32_t* frameImages, int w, int h, CFont* font, const char* text, int textTop,
                             int breakWidth);
// The button of a kind with its three looks.
CBMControl* MakeMessageButton(int index);
// Buttons stand this far above the box's bottom.
constexpr int kMessageButtonRow = 45;
// Draws the frame around a w × h picture: the edges repeated along their
// sides, the corners over them.
void BlitMessageFrame(uint16_t* buffer, int w, int h, const TMessageFrame& frame);

class CMessagePlate : public CPlate {
public:
    // width × ((lines + 1) × line height + 65), the text broken at width − 20.
    CMessagePlate(int width, const char* text, CFont* font);
    // Calls the close callback with (data, -1, this).
    ~CMessagePlate() override;

    // Index 0 to 4; a null callback is allowed.
    void SetButton(int index, TBMCallback callback, void* data);
    void SetCloseCallback(TBMCallback callback, void* data);
    // Builds the buttons after the SetButton calls, before the plate is
    // added; widens the plate to hold them. Without buttons the box is
    // refused: a warning, and the plate closes at the manager's next update.
    // False then.
    bool Layout();

    const char* Text() const { return m_text.c_str(); }
    bool HasButton(int index) const
    {
        return index >= 0 && index < kMessageButtonCount && m_buttons[index].present;
    }
    // The x of a laid-out button inside the plate.
    int ButtonX(int index) const { return HasButton(index) ? m_buttons[index].x : -1; }
    // Where the picture is drawn for a plate at (x, y): centred on the screen.
    int PictureX(int x) const;
    int PictureY(int y) const;
    CBMFormControl* ButtonsForm() const { return m_form; }

    int GetResizeDirection(int, int) override { return 0; }
    // The picture's screen rectangle.
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    // A button's click closes the box.
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    // Enter, Space and Esc answer the box when they went down while it was
    // open: the release of the key that opened it answers nothing.
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int) override {}
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;
    // For screens that host the box on their own full-screen buffer: the
    // picture (without the buttons) centred into the surface, the text from
    // y = 10. Until the next Draw the hit test and the mouse take the
    // picture's place there less the offsets.
    void DrawCentered(CBMSurface* surface, int xOffset, int yOffset);

private:
    struct Button {
        int32_t present = 0;
        int32_t x = 0;
        TBMCallback callback = nullptr;
        void* data = nullptr;
    };
    void BuildPicture(int textTop);
    void Answer(int index);
    // The picture's top-left corner in the coordinates input arrives in.
    int PlaceX() const;
    int PlaceY() const;

    int32_t m_frameImages[9];
    std::string m_text;
    CFont* m_font;
    TSprite* m_picture = nullptr;
    int32_t m_dirty = 1;
    int32_t m_pictureTextTop = 0;
    CBMFormControl* m_form;
    Button m_buttons[kMessageButtonCount];
    TBMCallback m_closeCallback = nullptr;
    void* m_closeData = nullptr;
    int32_t m_hosted = 0;
    int32_t m_placeX = 0;
    int32_t m_placeY = 0;
    // The last key that went down over the box, 0 none.
    int m_keyDown = 0;
};

// A framed text without buttons that the mouse passes through: any key,
// character or key release closes it, and so does a left release anywhere
// (the manager tells the plates a release missed). Lines break at line
// feeds only; the size follows the text.
class CNoticePlate : public CPlate {
public:
    CNoticePlate(const char* text, CFont* font);
    ~CNoticePlate() override;

    // Recomputes the size.
    void SetText(const char* text);
    const char* Text() const { return m_text.c_str(); }

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int, int) override { return 0; }
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int, int) override { return 0; }
    int MouseDown(int, int, int) override { return Answer(); }
    int MouseUp(int, int, int, int) override { return Answer(); }
    int KeyDown(int, int) override { return Answer(); }
    int Char(int, intptr_t) override { return Answer(); }
    int KeyUp(int, int) override { return Answer(); }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int) override {}
    // At the entry position.
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;
    // Centred into the surface, kept on the screen.
    void DrawCentered(CBMSurface* surface);

private:
    int Answer()
    {
        Close();
        return 1;
    }
    void BuildPicture();

    int32_t m_frameImages[9];
    std::string m_text;
    CFont* m_font;
    TSprite* m_picture = nullptr;
    int32_t m_dirty = 1;
};

// The box most openers show: `width` wide with an Ok button that only
// closes it, in the GUI's font 21 (else the screen's default font), on
// layer 13 of the plate manager. Null without a plate manager.
CMessagePlate* ShowMessagePlate(int width, const char* text);
