/*
 * Composes and runs two kinds of framed text box, one answered through buttons and one without
 * them. Both request the nine frame pictures on construction, then paint background, frame and
 * text into a 16-bit buffer and keep the result as one sprite, which is rebuilt on a draw after
 * the dirty flag was set. In the button box SetButton fills records, Layout turns them into
 * controls of the form, and input reaches that form in plate coordinates before the box closes.
 * Its close callback runs at the end of the destructor.
 */
#include "plates/MessagePlate.h"

#include "core/Error.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BMSurface.h"
#include "plates/PlateManager.h"

#include <algorithm>
#include <vector>

namespace {

// Top-left, top, top-right, left, background, right, bottom-left, bottom,
// bottom-right.
constexpr int32_t kFrameImageNumbers[9] = {170, 171, 172, 173, 174, 175, 176, 177, 178};
// Indexes into the handles RequestMessageFrame writes, so their order must stay that of
// kFrameImageNumbers.
enum { kTopLeft, kTop, kTopRight, kLeft, kBackground, kRight, kBottomLeft, kBottom, kBottomRight };
// Normal, highlighted and pressed looks of each button kind.
constexpr int32_t kButtonImages[kMessageButtonCount][3] = {
    {300, 302, 301}, {197, 199, 198}, {300, 302, 301}, {197, 199, 198}, {197, 199, 198}};
constexpr int kTextInset = 10;
constexpr int kTextTop = 13;
constexpr int kHostedTextTop = 10;
// The notice plate: its text from (10, 10), 30 wider than its widest line.
constexpr int kNoticeTextTop = 10;
constexpr int kNoticeExtraWidth = 30;
constexpr int kNoticeExtraHeight = 5;
// Lines of a notice break at line feeds only.
constexpr int kUnbrokenWidth = 1 << 20;
constexpr int kExtraHeight = 65;
constexpr int kMessageFont = 21;
constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;
constexpr int kKeyEscape = 27;

// Counts lines by breaking the text as BuildMessagePicture does, so the height worked out from it
// fits what is drawn at the same width. An empty text or a missing font gives 0.
int CountLines(CFont* font, const char* text, int width)
{
    if (!font || !*text)
        return 0;
    int lines = 0;
    for (const char* p = text; p;) {
        const char* next = nullptr;
        font->BreakLine(p, width, &next, nullptr);
        ++lines;
        // A break that makes no progress would loop forever; the line is counted, then the walk
        // ends.
        if (next == p)
            break;
        p = next;
    }
    return lines;
}

} // namespace

void RequestMessageFrame(int32_t* images)
{
    for (int i = 0; i < 9; ++i) {
        int32_t w = 0;
        int32_t h = 0;
        images[i] = RequestLookPicture(kLookImage, kFrameImageNumbers[i], kMessageImageList, &w, &h);
    }
}

void ReleaseMessageFrame(const int32_t* images)
{
    for (int i = 0; i < 9; ++i)
        ReleaseLookPicture(kLookImage, images[i], kMessageImageList);
}

// The index is not checked and must be 0 to 4. The control is new, and Layout passes it on to the
// form.
CBMControl* MakeMessageButton(int index)
{
    const int32_t* images = kButtonImages[index];
    return new CBMAnimationControl(kLookImage, images[0], kMessageImageList, kLookImage, images[1], kMessageImageList,
                                   kLookImage, images[2], kMessageImageList, kLookNone, -1, kMessageImageList);
}

namespace {

void DropPicture(TSprite** picture)
{
    if (*picture) {
        ReleaseSpriteTexture(*picture, 0);
        FreeSprite(picture);
    }
}

} // namespace

TSprite* BuildMessagePicture(const int32_t* frameImages, int w, int h, CFont* font, const char* text, int textTop,
                             int breakWidth)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    std::vector<uint16_t> pixels(size_t(w) * size_t(h), 0);
    uint16_t* buffer = pixels.data();
    auto blit = [&](const TSprite* sprite, int x, int y) {
        if (sprite)
            BlitSprite16(buffer, sprite, w, h, x, y, 0);
    };
    if (const TSprite* background = MessageFrameSprite(frameImages[kBackground]); background && background->width > 0 &&
                                                                           background->height > 0)
        for (int y = 0; y < h; y += background->height)
            for (int x = 0; x < w; x += background->width)
                blit(background, x, y);
    // The frame goes over the background and the text over both, so this order matters.
    BlitMessageFrame(buffer, w, h,
                     {MessageFrameSprite(frameImages[kTopLeft]), MessageFrameSprite(frameImages[kTop]),
                      MessageFrameSprite(frameImages[kTopRight]), MessageFrameSprite(frameImages[kLeft]),
                      MessageFrameSprite(frameImages[kRight]), MessageFrameSprite(frameImages[kBottomLeft]),
                      MessageFrameSprite(frameImages[kBottom]), MessageFrameSprite(frameImages[kBottomRight])});
    if (font) {
        int y = textTop;
        for (const char* p = text; p && *p; y += font->LineHeight()) {
            const char* next = nullptr;
            font->BreakLine(p, breakWidth, &next, nullptr);
            font->DrawLineToBuffer(buffer, w, h, 0, kTextInset, y, p, next);
            if (next == p)
                break;
            p = next;
        }
    }
    return MakeRectSprite(buffer, w, h, 0);
}

namespace {

// Blits the picture at (x, y) of the surface's buffer, inside its clip.
void BlitIntoSurface(CBMSurface* surface, const TSprite* picture, int x, int y)
{
    if (!surface || !surface->pixels || !picture || surface->pitch < 2)
        return;
    // The pitch is in bytes and a pixel takes two, so half of it is the row length in pixels. The
    // clip's bottom serves as the buffer height.
    BlitSpriteClipped16(surface->pixels, picture, surface->pitch / 2, surface->bottom, x, y, 0, surface->left,
                        surface->top, surface->right, surface->bottom);
}

} // namespace

CMessagePlate::CMessagePlate(int width, const char* text, CFont* font)
    : m_text(text ? text : ""), m_font(font), m_form(new CBMFormControl)
{
    SetName("MessagePlate");
    RequestMessageFrame(m_frameImages);
    const int lineHeight = font ? font->LineHeight() : 0;
    m_width = width;
    // With a line height of 16 and three lines this gives (3 + 1) * 16 + 65 = 129. Without a font
    // it is just 65.
    m_height = (CountLines(font, m_text.c_str(), width - 2 * kTextInset) + 1) * lineHeight + kExtraHeight;
}

// The callback runs last, when the picture, the frame handles and the form are gone. It gets the
// plate's address as a number, good for telling which box closed; ButtonsForm() already returns
// null by then.
CMessagePlate::~CMessagePlate()
{
    DropPicture(&m_picture);
    ReleaseMessageFrame(m_frameImages);
    delete m_form;
    m_form = nullptr;
    if (m_closeCallback)
        m_closeCallback(m_closeData, -1, reinterpret_cast<intptr_t>(this));
}

void CMessagePlate::SetButton(int index, TBMCallback callback, void* data)
{
    if (index < 0 || index >= kMessageButtonCount)
        return;
    // Replaces the whole record, x included. Layout copies callback and data into the control,
    // while Enter, Space and Esc read them from here, so a button first set after Layout would
    // answer to those keys but have no control.
    m_buttons[index] = {1, 0, callback, data};
}

void CMessagePlate::SetCloseCallback(TBMCallback callback, void* data)
{
    m_closeCallback = callback;
    m_closeData = data;
}

// Call it once: each run adds a new set of controls to the form.
bool CMessagePlate::Layout()
{
    int count = 0;
    for (const Button& button : m_buttons)
        count += button.present ? 1 : 0;
    if (count == 0) {
        // A box nobody can answer would hold the modal layer for good.
        Warning("MessagePlate has no buttons");
        Close();
        return false;
    }
    // Two buttons need 2 * 65 + 10 = 140. Widening leaves the height alone: the text is then
    // broken at the larger width, so it needs no more lines than were counted.
    if (m_width < count * kMessageButtonPitch + 10) {
        m_width = count * kMessageButtonPitch + 10;
        m_dirty = 1;
    }
    // Centres the row: a box 300 wide with two buttons starts at (300 - 130) / 2 + 4 = 89, and the
    // second stands at 154. Absent kinds leave no gap, as x moves on just for present ones.
    int x = (m_width - count * kMessageButtonPitch) / 2 + 4;
    for (int index = 0; index < kMessageButtonCount; ++index) {
        Button& button = m_buttons[index];
        if (!button.present)
            continue;
        CBMControl* control = MakeMessageButton(index);
        control->SetCallback(button.callback, button.data, index, 0);
        m_form->AddChild(control, x, m_height - kMessageButtonRow);
        button.x = x;
        x += kMessageButtonPitch;
    }
    return true;
}

void CMessagePlate::BuildPicture(int textTop)
{
    m_dirty = 0;
    // Remembered because Draw and DrawCentered put the text at different heights, 13 and 10; a
    // picture cached for one must be rebuilt for the other.
    m_pictureTextTop = textTop;
    DropPicture(&m_picture);
    m_picture = BuildMessagePicture(m_frameImages, m_width, m_height, m_font, m_text.c_str(), textTop,
                                m_width - 2 * kTextInset);
}

int CMessagePlate::PictureX(int x) const
{
    return g_ScreenWidth / 2 - m_width / 2 + x;
}

int CMessagePlate::PictureY(int y) const
{
    return g_ScreenHeight / 2 - m_height / 2 + y;
}

// The manager hands coordinates relative to the entry, at (0, 0) for the
// openers, so they are the screen's.
int CMessagePlate::HitTest(int x, int y)
{
    const int px = PlaceX();
    const int py = PlaceY();
    return x >= px && y >= py && x < px + m_width && y < py + m_height ? 1 : 0;
}

int CMessagePlate::MouseMove(int x, int y)
{
    return m_form->MouseMove(x - PlaceX(), y - PlaceY()) != -1 ? 1 : 0;
}

int CMessagePlate::MouseDown(int button, int x, int y)
{
    return m_form->MouseDown(button, x - PlaceX(), y - PlaceY()) != -1 ? 1 : 0;
}

int CMessagePlate::MouseUp(int button, int, int x, int y)
{
    if (m_form->MouseUp(button, x - PlaceX(), y - PlaceY()) == -1)
        return 0;
    Close();
    return 1;
}

int CMessagePlate::KeyDown(int virtualKey, int modifiers)
{
    m_keyDown = virtualKey;
    return m_form->HotkeyTest(virtualKey, modifiers) != -1 ? 1 : 0;
}

int CMessagePlate::Char(int character, intptr_t lParam)
{
    if (m_form->KeyChar(character, int(lParam)) == -1)
        return 0;
    Close();
    return 1;
}

void CMessagePlate::Answer(int index)
{
    // An index of -1, from a box without buttons, skips the callback and just closes. The callback
    // runs before Close, with 0 as its second argument, where the destructor's close callback
    // passes -1.
    if (index >= 0 && m_buttons[index].callback)
        m_buttons[index].callback(m_buttons[index].data, 0, 0);
    Close();
}

int CMessagePlate::KeyUp(int virtualKey, int modifiers)
{
    if (m_form->KeyBindingInput(virtualKey, modifiers) != -1) {
        Close();
        return 1;
    }
    int first = -1;
    int last = -1;
    int count = 0;
    for (int index = 0; index < kMessageButtonCount; ++index) {
        if (!m_buttons[index].present)
            continue;
        // First and last follow the index order, not the order of the SetButton calls: with Ok (2)
        // and Cancel (3), Enter gives Ok and Esc gives Cancel.
        if (first < 0)
            first = index;
        last = index;
        ++count;
    }
    // Compared before it is cleared, so one press can answer once. If Enter opened the box, its
    // release finds 0 here and is left unused.
    const bool pressedHere = m_keyDown == virtualKey;
    m_keyDown = 0;
    if (!pressedHere && (virtualKey == kKeyEnter || virtualKey == kKeySpace || virtualKey == kKeyEscape))
        return 0;
    if (virtualKey == kKeyEnter || virtualKey == kKeySpace) {
        Answer(first);
        return 1;
    }
    // A one-button box ignores Esc.
    if (virtualKey == kKeyEscape && count >= 2) {
        Answer(last);
        return 1;
    }
    return 0;
}

int CMessagePlate::PlaceX() const
{
    // After DrawCentered the place it stored counts, otherwise the centre of the screen.
    return m_hosted ? m_placeX : PictureX(0);
}

int CMessagePlate::PlaceY() const
{
    return m_hosted ? m_placeY : PictureY(0);
}

void CMessagePlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (m_dirty || !m_picture || m_pictureTextTop != kTextTop)
        BuildPicture(kTextTop);
    m_hosted = 0;
    const int px = PictureX(x);
    const int py = PictureY(y);
    if (renderer && m_picture)
        renderer->DrawSprite(m_picture, px, py, *depth - 1, 0, 0, 0, 0);
    int formDepth = *depth - 1;
    m_form->Draw(renderer, px, py, &formDepth, 0, 0);
    *depth = formDepth;
}

void CMessagePlate::DrawCentered(CBMSurface* surface, int xOffset, int yOffset)
{
    if (!surface)
        return;
    if (m_dirty || !m_picture || m_pictureTextTop != kHostedTextTop)
        BuildPicture(kHostedTextTop);
    const int x = surface->left + (surface->width - m_width) / 2;
    const int y = surface->top + (surface->height - m_height) / 2;
    BlitIntoSurface(surface, m_picture, x, y);
    m_hosted = 1;
    // The offsets turn surface positions into the coordinates mouse input arrives in: drawn at x =
    // 362 with an offset of 100, the box is hit from 262 on.
    m_placeX = x - xOffset;
    m_placeY = y - yOffset;
}

CMessagePlate* ShowMessagePlate(int width, const char* text)
{
    if (!g_PlateManager)
        return nullptr;
    CFont* font = g_BMGui ? g_BMGui->GetFont(kMessageFont) : nullptr;
    auto* plate = new CMessagePlate(width, text, font ? font : ScreenFont(kDefaultScreenFont));
    plate->SetButton(kMessageOk, nullptr, nullptr);
    plate->Layout();
    g_PlateManager->AddPlate(kMessagePlateLayer, plate, 0, 0, 0);
    return plate;
}

// ---- CNoticePlate

CNoticePlate::CNoticePlate(const char* text, CFont* font) : m_font(font)
{
    RequestMessageFrame(m_frameImages);
    SetText(text);
}

CNoticePlate::~CNoticePlate()
{
    DropPicture(&m_picture);
    ReleaseMessageFrame(m_frameImages);
}

void CNoticePlate::SetText(const char* text)
{
    m_text = text ? text : "";
    int lines = 0;
    int widest = 0;
    if (m_font && !m_text.empty()) {
        for (const char* p = m_text.c_str(); p && *p;) {
            const char* next = nullptr;
            // BreakLine returns the line's width. The limit is too large to be reached by ordinary
            // text, and BuildPicture passes the same one, so the lines measured here are those
            // drawn.
            widest = std::max(widest, m_font->BreakLine(p, kUnbrokenWidth, &next, nullptr));
            ++lines;
            if (next == p)
                break;
            p = next;
        }
    }
    const int lineHeight = m_font ? m_font->LineHeight() : 0;
    // A widest line of 120 and two lines of 16 give 150 by (2 + 1) * 16 + 5 = 53. Of the extra 30,
    // 10 lie left of the text and 20 right.
    m_width = widest + kNoticeExtraWidth;
    m_height = (lines + 1) * lineHeight + kNoticeExtraHeight;
    m_dirty = 1;
}

void CNoticePlate::BuildPicture()
{
    m_dirty = 0;
    DropPicture(&m_picture);
    m_picture = BuildMessagePicture(m_frameImages, m_width, m_height, m_font, m_text.c_str(), kNoticeTextTop,
                                kUnbrokenWidth);
}

void CNoticePlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (m_dirty || !m_picture)
        BuildPicture();
    if (renderer && m_picture)
        renderer->DrawSprite(m_picture, x, y, *depth, 0, 0, 0, 0);
    --*depth;
}

void CNoticePlate::DrawCentered(CBMSurface* surface)
{
    if (!surface)
        return;
    if (m_dirty || !m_picture)
        BuildPicture();
    int x = surface->left + (surface->width - m_width) / 2;
    int y = surface->top + (surface->height - m_height) / 2;
    // The lower bound is applied last, so a notice larger than the screen starts at 0 and loses
    // its far side rather than its beginning.
    x = std::max(0, std::min(x, g_ScreenWidth - m_width));
    y = std::max(0, std::min(y, g_ScreenHeight - m_height));
    BlitIntoSurface(surface, m_picture, x, y);
}

const TSprite* MessageFrameSprite(int32_t handle)
{
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    return LookPictureSprite(kLookImage, handle, 0, kMessageImageList, &offsetX, &offsetY);
}

void BlitMessageFrame(uint16_t* buffer, int w, int h, const TMessageFrame& frame)
{
    auto blit = [&](const TSprite* sprite, int x, int y) {
        if (sprite)
            BlitSprite16(buffer, sprite, w, h, x, y, 0);
    };
    // Whole tiles only: at w = 100 a tile 32 wide goes to 0, 32 and 64, and the last 4 pixels are
    // left for the corner to cover. A width of 0 would never advance x, hence the test.
    if (frame.top && frame.top->width > 0)
        for (int x = 0; x + frame.top->width <= w; x += frame.top->width)
            blit(frame.top, x, 0);
    if (frame.bottom && frame.bottom->width > 0)
        for (int x = 0; x + frame.bottom->width <= w; x += frame.bottom->width)
            blit(frame.bottom, x, h - frame.bottom->height);
    if (frame.left && frame.left->height > 0)
        for (int y = 0; y + frame.left->height <= h; y += frame.left->height)
            blit(frame.left, 0, y);
    if (frame.right && frame.right->height > 0)
        for (int y = 0; y + frame.right->height <= h; y += frame.right->height)
            blit(frame.right, w - frame.right->width, y);
    // Corners come last, over the ends of the edges, and stand flush with their sides of the box.
    if (frame.topLeft)
        blit(frame.topLeft, 0, 0);
    if (frame.topRight)
        blit(frame.topRight, w - frame.topRight->width, 0);
    if (frame.bottomLeft)
        blit(frame.bottomLeft, 0, h - frame.bottomLeft->height);
    if (frame.bottomRight)
        blit(frame.bottomRight, w - frame.bottomRight->width, h - frame.bottomRight->height);
}
