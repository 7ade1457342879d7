/*
 * Shows a form of controls as one picture, and frames a control as a panel or as a message box
 * with buttons. The plate owns a pixel buffer that its surface and sprite both point into; each
 * Draw paints the form through the surface and then draws the sprite. MessageBMC has two forms,
 * told apart by whether it has a button form. In the box form SetButton calls come first and
 * Layout then builds the buttons, input goes to the content before the buttons, and drawing
 * records the origin and inset that later mouse input is measured from.
 */
#include "plates/ControlPlate.h"

#include "core/Error.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMFormControl.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"
#include "plates/MessagePlate.h"

#include <algorithm>

namespace {

constexpr int kFrame = 12;
constexpr uint16_t kPanelColour = 0x2104;
constexpr uint16_t kBorderColour = 0x8410;
// The box form: content width + 40 (at most 640) by its height + a line + 65;
// the content 10 pixels into the box on the screen, 20 into a surface.
constexpr int kBoxSides = 40;
constexpr int kBoxWidest = 640;
constexpr int kBoxExtraHeight = 65;
constexpr int kBoxInset = 10;
constexpr int kBoxSurfaceInset = 20;
constexpr int kBoxEnter = 13;
constexpr int kBoxSpace = 32;
constexpr int kBoxEscape = 27;

} // namespace

CControlPlate::CControlPlate(CBMControl* form, int width, int height)
{
    Init(form, width, height);
}

CControlPlate::~CControlPlate()
{
    FreeBuffer();
}

void CControlPlate::FreeBuffer()
{
    // The sprite points into m_pixels, so its texture and the sprite itself go before the pixels
    // do.
    if (m_sprite) {
        ReleaseSpriteTexture(m_sprite, 0);
        FreeSprite(&m_sprite);
    }
    m_pixels.clear();
}

// May run again on a live plate: the old buffer is freed before the new one is made. A null form
// is accepted, and Paint then draws nothing.
void CControlPlate::Init(CBMControl* form, int width, int height)
{
    FreeBuffer();
    SetForm(form);
    m_width = width;
    m_height = height;
    // The buffer has at least one pixel even for a zero size, while the hit test keeps the size as
    // given and so never hits such a plate.
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    // The sprite and the surface keep the raw data pointer, so m_pixels must not be resized before
    // the next FreeBuffer.
    m_pixels.assign(size_t(w) * size_t(h), 0);
    m_sprite = MakeRectShapeSprite(m_pixels.data(), w, h, 0);
    const int is565 = g_BMGui && g_BMGui->Surface() ? g_BMGui->Surface()->is565 : 1;
    // The pitch is in bytes, two for each pixel: 640 pixels give 1280.
    m_surface.Init(m_pixels.data(), 0, 0, w, h, w * 2, is565);
}

int CControlPlate::HitTest(int x, int y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height ? 1 : 0;
}

void CControlPlate::Paint()
{
    // The buffer is not cleared here, so a pixel the form does not paint keeps its value from the
    // frame before.
    if (m_form && !m_pixels.empty())
        m_form->DrawToSurface(&m_surface, 0, 0, kDrawNormal);
}

void CControlPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    // Painting comes before the renderer check, so Pixels() is current even when Draw gets no
    // renderer.
    Paint();
    if (renderer && m_sprite) {
        // The pixels changed under the sprite.
        ReleaseSpriteTexture(m_sprite, 0);
        renderer->DrawSprite(m_sprite, x, y, *depth, 0, 0, 0, m_drawLast);
    }
    --*depth;
}

// ---- MessageBMC

MessageBMC::MessageBMC(CBMControl* control, CBMControl* second) : m_control(control), m_second(second)
{
    TakeSize();
}

// The order of the names is the button index that SetButton takes, and their first letters become
// the hotkeys in Layout.
MessageBMC::MessageBMC(CBMControl* content, CFont* font)
    : m_control(content), m_form(new CBMFormControl), m_font(font),
      m_names{"Yes", "No", "Ok", "Cancel", "Close"}
{
    RequestMessageFrame(m_frameImages);
    TakeSize();
}

MessageBMC::~MessageBMC()
{
    if (m_picture) {
        ReleaseSpriteTexture(m_picture, 0);
        FreeSprite(&m_picture);
    }
    // Only the box form requested the frame images, so only it gives them back.
    if (m_form)
        ReleaseMessageFrame(m_frameImages);
    delete m_form;
    // The content is never added to the button form as a child, so it is deleted separately.
    delete m_control;
    delete m_second;
}

void MessageBMC::TakeSize()
{
    const int inner = m_control ? m_control->Width() : 0;
    const int innerHeight = m_control ? m_control->Height() : 0;
    if (m_form) {
        // Content of 200 by 100 with a line height of 16 gives a box of 240 by 181; content 610
        // wide would need 650 and is held at 640.
        m_width = std::min(inner + kBoxSides, kBoxWidest);
        m_height = innerHeight + (m_font ? m_font->LineHeight() : 0) + kBoxExtraHeight;
        return;
    }
    const int second = m_second ? m_second->Height() : 0;
    // The second control adds only its height: 200 by 100 above one 20 high gives 224 by 144.
    m_width = inner + 2 * kFrame;
    m_height = innerHeight + second + 2 * kFrame;
}

bool MessageBMC::HasButton(int index) const
{
    return index >= 0 && index < kMessageButtonCount && m_buttons[index].present;
}

int MessageBMC::ButtonCount() const
{
    int count = 0;
    for (const Button& button : m_buttons)
        count += button.present ? 1 : 0;
    return count;
}

void MessageBMC::SetButton(int index, TBMCallback callback, void* data)
{
    // Ignored in the frame form and for an index outside the table. Layout copies the callback
    // into the button's control while AnswerWith reads it from this record, so changes after
    // Layout reach only the keyboard answers.
    if (!m_form || index < 0 || index >= kMessageButtonCount)
        return;
    m_buttons[index] = {1, 0, callback, data};
}

// Meant to run once, since each call adds new button controls to the form.
void MessageBMC::Layout()
{
    if (!m_form)
        return;
    const int count = ButtonCount();
    if (count == 0)
        FatalError("MessageBMC has no buttons");
    // The row of buttons may need more width than the content did. TakeSize is not run again for
    // the box form, so the wider size stays, and the dirty flag has the picture rebuilt to match.
    if (m_width < count * kMessageButtonPitch + 10) {
        m_width = count * kMessageButtonPitch + 10;
        m_dirty = 1;
    }
    // Centres the row; at the minimum width the first button stands at 10 / 2 + 4 = 9. Absent
    // buttons leave no gap.
    int x = (m_width - count * kMessageButtonPitch) / 2 + 4;
    for (int index = 0; index < kMessageButtonCount; ++index) {
        Button& button = m_buttons[index];
        if (!button.present)
            continue;
        CBMControl* control = MakeMessageButton(index);
        control->SetCallback(button.callback, button.data, 0, 0);
        control->SetHotkey(0, 0, m_names[index][0]);
        m_form->AddChild(control, x, m_height - kMessageButtonRow);
        button.x = x;
        x += kMessageButtonPitch;
    }
}

void MessageBMC::AnswerWith(int index)
{
    // The callback runs before the answer is recorded. Index -1, for a box without buttons, only
    // records it.
    if (index >= 0 && m_buttons[index].callback)
        m_buttons[index].callback(m_buttons[index].data, 0, 0);
    m_answered = 1;
}

int MessageBMC::MouseDown(int button, int x, int y)
{
    if (!m_form)
        return m_control ? m_control->MouseDown(button, x - kFrame, y - kFrame) : -1;
    // The content has the first chance, and -1 means it did not take the press. Both conversions
    // use the origin of the last drawing, which is 0 before the first one.
    if (const int taken = m_control ? m_control->MouseDown(button, ContentX(x), ContentY(y)) : -1; taken != -1)
        return taken;
    return m_form->MouseDown(button, PictureX(x), PictureY(y));
}

int MessageBMC::MouseUp(int button, int x, int y)
{
    if (!m_form)
        return m_control ? m_control->MouseUp(button, x - kFrame, y - kFrame) : -1;
    if (const int taken = m_control ? m_control->MouseUp(button, ContentX(x), ContentY(y)) : -1; taken != -1)
        return taken;
    const int taken = m_form->MouseUp(button, PictureX(x), PictureY(y));
    // Only a release taken by a button answers the box; one taken by the content returned above.
    if (taken != -1)
        m_answered = 1;
    return taken;
}

int MessageBMC::MouseMove(int x, int y)
{
    if (!m_form)
        return m_control ? m_control->MouseMove(x - kFrame, y - kFrame) : -1;
    if (const int taken = m_control ? m_control->MouseMove(ContentX(x), ContentY(y)) : -1; taken != -1)
        return taken;
    return m_form->MouseMove(PictureX(x), PictureY(y));
}

int MessageBMC::HotkeyTest(int virtualKey, int modifiers)
{
    // The test alone does not answer the box, unlike KeyChar and KeyBindingInput.
    if (const int taken = m_control ? m_control->HotkeyTest(virtualKey, modifiers) : -1; taken != -1 || !m_form)
        return taken;
    return m_form->HotkeyTest(virtualKey, modifiers);
}

int MessageBMC::KeyChar(int character, int second)
{
    if (const int taken = m_control ? m_control->KeyChar(character, second) : -1; taken != -1 || !m_form)
        return taken;
    const int taken = m_form->KeyChar(character, second);
    if (taken != -1)
        m_answered = 1;
    return taken;
}

// Enter and Space answer with the first button, Esc with the last one when
// there are two or more.
int MessageBMC::KeyBindingInput(int virtualKey, int modifiers)
{
    // Asking the content first lets it use Enter, Space or Esc for itself before they count as an
    // answer.
    if (const int taken = m_control ? m_control->KeyBindingInput(virtualKey, modifiers) : -1; taken != -1 || !m_form)
        return taken;
    if (m_form->KeyBindingInput(virtualKey, modifiers) != -1) {
        m_answered = 1;
        return 0;
    }
    // With Yes (0) and Cancel (3) present, Enter and Space give Yes and Esc gives Cancel. With a
    // single button Esc falls through as not taken.
    int first = -1;
    int last = -1;
    for (int index = 0; index < kMessageButtonCount; ++index) {
        if (!m_buttons[index].present)
            continue;
        if (first < 0)
            first = index;
        last = index;
    }
    if (virtualKey == kBoxEnter || virtualKey == kBoxSpace) {
        AnswerWith(first);
        return 0;
    }
    if (virtualKey == kBoxEscape && ButtonCount() >= 2) {
        AnswerWith(last);
        return 0;
    }
    return -1;
}

// The frame alone: the content and the buttons draw themselves.
void MessageBMC::BuildPicture()
{
    // The picture is kept between frames and built anew only after a change of width or when there
    // is none yet.
    if (!m_dirty && m_picture)
        return;
    m_dirty = 0;
    if (m_picture) {
        ReleaseSpriteTexture(m_picture, 0);
        FreeSprite(&m_picture);
    }
    m_picture = BuildMessagePicture(m_frameImages, m_width, m_height, nullptr, "", 0, 0);
}

void MessageBMC::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    if (!m_form) {
        if (m_control)
            m_control->Draw(renderer, x + kFrame, y + kFrame, depth, state, last);
        return;
    }
    BuildPicture();
    // Centred on the screen, like the message box.
    m_originX = g_ScreenWidth / 2 - m_width / 2;
    m_originY = g_ScreenHeight / 2 - m_height / 2;
    m_inset = kBoxInset;
    const int px = x + m_originX;
    const int py = y + m_originY;
    // The content and then the buttons carry on from the picture's depth, and the caller receives
    // the depth they end at.
    int running = *depth - 1;
    if (renderer && m_picture)
        renderer->DrawSprite(m_picture, px, py, running, 0, 0, 0, 0);
    if (m_control)
        m_control->Draw(renderer, px + m_inset, py + m_inset, &running, state, last);
    m_form->Draw(renderer, px, py, &running, state, last);
    *depth = running;
}

void MessageBMC::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (!surface)
        return;
    if (m_form) {
        BuildPicture();
        if (m_picture && surface->pixels && surface->pitch >= 2)
            BlitSpriteClipped16(surface->pixels, m_picture, surface->pitch / 2, surface->bottom, x, y, 0,
                                surface->left, surface->top, surface->right, surface->bottom);
        // On a surface the box starts at the given place, not the screen's centre. Mouse input
        // follows whichever of the two drawings ran last.
        m_originX = 0;
        m_originY = 0;
        m_inset = kBoxSurfaceInset;
        if (m_control)
            m_control->DrawToSurface(surface, x + m_inset, y + m_inset, state);
        m_form->DrawToSurface(surface, x, y, state);
        return;
    }
    // The frame form measures again each time, so the panel follows a content that changed its
    // size.
    TakeSize();
    surface->FillRect(x, y, x + m_width, y + m_height, kPanelColour);
    surface->DrawRect(x, y, x + m_width, y + m_height, kBorderColour);
    if (m_control)
        m_control->DrawToSurface(surface, x + kFrame, y + kFrame, state);
    if (m_second)
        m_second->DrawToSurface(surface, x + kFrame, y + kFrame + (m_control ? m_control->Height() : 0), state);
}

int MessageBMC::Refresh()
{
    const int content = m_control ? m_control->Refresh() : 0;
    return m_form ? content + m_form->Refresh() : content;
}

int MessageBMC::HitTest(int x, int y)
{
    // In the frame form the origin stays 0, so this tests the plain control rectangle, border
    // included.
    const int px = PictureX(x);
    const int py = PictureY(y);
    return px >= 0 && py >= 0 && px < m_width && py < m_height ? 1 : 0;
}
