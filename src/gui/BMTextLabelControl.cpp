/*
 * Draws one line of text in a look picked from the mouse state and the enabled flag, and answers
 * the mouse and hotkeys. The mouse handlers change m_state; ChosenLook turns it into a look that
 * has a font, and Current prepares that look's string for both drawing paths. Drawing also stores
 * the string's size, which the centring shifts and HitTest read, so hits follow the size drawn
 * last.
 */
#include "gui/BMTextLabelControl.h"

#include "gui/BMGui.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMSurface.h"
#include "sound/SoundManager.h"

namespace {

constexpr int kLabelFont = 21;
constexpr int kPrepareWidth = 1024;
constexpr int kLeftButton = 0;

// The key is stored even without a sound manager, in which case the result is null. The variant is
// not part of creating the instance; it is read from key[3] when the sound is played.
KelSoundInstance* Remake(KelSoundInstance* old, int32_t* key, int k0, int k1, int k2, int variant)
{
    if (g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(old);
    key[0] = k0;
    key[1] = k1;
    key[2] = k2;
    key[3] = variant;
    return g_SoundManager ? g_SoundManager->CreateSoundInstance(k0, k1, k2) : nullptr;
}

CFont* DefaultFont()
{
    return GuiFont(kLabelFont);
}

} // namespace

CBMTextLabelControl::CBMTextLabelControl(const char* text, CFont* normal, CFont* pressed, CFont* hovered,
                                         CFont* disabled)
{
    m_text.AssignText(text);
    SetFonts(normal, pressed, hovered, disabled);
}

CBMTextLabelControl::CBMTextLabelControl() : m_centreX(0), m_centreY(0)
{
    SetFonts(nullptr, nullptr, nullptr, nullptr);
}

CBMTextLabelControl::~CBMTextLabelControl()
{
    if (g_SoundManager) {
        g_SoundManager->ReleaseSoundInstance(m_clickInstance);
        g_SoundManager->ReleaseSoundInstance(m_hoverInstance);
    }
    // The tooltip text is withdrawn here so that the GUI does not go on showing it for a label
    // that is gone.
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
}

void CBMTextLabelControl::DropPrepared()
{
    for (auto& prepared : m_prepared)
        prepared.reset();
}

void CBMTextLabelControl::SetText(const char* text)
{
    m_text.AssignText(text);
    DropPrepared();
}

void CBMTextLabelControl::SetFonts(CFont* normal, CFont* pressed, CFont* hovered, CFont* disabled)
{
    // Only the normal look gets a default font. The others may stay null, and ChosenLook then
    // falls back to the normal look.
    m_fonts[kNormal] = normal ? normal : DefaultFont();
    m_fonts[kPressed] = pressed;
    m_fonts[kHovered] = hovered;
    m_fonts[kDisabled] = disabled;
    // Prepared strings are made for one font and one text, so a change of either has to discard
    // them.
    DropPrepared();
}

void CBMTextLabelControl::SetValues(int centreX, int centreY)
{
    m_centreX = centreX;
    m_centreY = centreY;
}

void CBMTextLabelControl::SetClickSound(int k0, int k1, int k2, int variant)
{
    m_clickInstance = Remake(m_clickInstance, m_clickSound, k0, k1, k2, variant);
}

void CBMTextLabelControl::SetHoverSound(int k0, int k1, int k2, int variant)
{
    m_hoverInstance = Remake(m_hoverInstance, m_hoverSound, k0, k1, k2, variant);
}

void CBMTextLabelControl::SetEnabled(int enabled)
{
    m_enabled = enabled;
}

int CBMTextLabelControl::ChosenLook() const
{
    // Disabling overrides the mouse state without clearing it. A disabled label with no disabled
    // font is therefore drawn in the normal look.
    int look = m_enabled ? m_state : int(kDisabled);
    if (!m_fonts[look])
        look = kNormal;
    return m_fonts[look] ? look : int(kLooks);
}

CPreparedString* CBMTextLabelControl::Current()
{
    const int look = ChosenLook();
    if (look == kLooks)
        return nullptr;
    // Looks that fall back to the normal font share its slot, because the index is the chosen look
    // and not m_state.
    if (!m_prepared[look]) {
        m_prepared[look] = std::make_unique<CPreparedString>();
        CTextString text(m_text);
        m_prepared[look]->PrepareAscii(text, kPrepareWidth, m_fonts[look]);
    }
    return m_prepared[look].get();
}

int CBMTextLabelControl::ShiftX() const
{
    // A coordinate of -1 means no centring on that axis. With a centre of 100 and a width of 60
    // the shift is 70, so the text spans 70 to 130 from the label's position.
    return m_centreX != -1 ? m_centreX - m_width / 2 : 0;
}

int CBMTextLabelControl::ShiftY() const
{
    return m_centreY != -1 ? m_centreY - m_height / 2 : 0;
}

void CBMTextLabelControl::Draw(VorskedRenderer*, int x, int y, int* depth, int, int)
{
    CPreparedString* prepared = Current();
    if (!prepared)
        return;
    // The size has to be stored before ShiftX and ShiftY are called, since they halve it.
    m_width = prepared->Width();
    m_height = prepared->Height();
    prepared->Draw(x + ShiftX(), y + ShiftY(), depth ? *depth : 0, kPreparedOpaqueFlag, kAlignLeft);
    if (depth)
        --*depth;
}

void CBMTextLabelControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    CPreparedString* prepared = Current();
    if (!prepared || !surface || !surface->pixels)
        return;
    m_width = prepared->Width();
    m_height = prepared->Height();
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (width <= 0 || height <= 0)
        return;
    // Positions are relative to the clip's corner because the buffer pointer starts there. The
    // fourth argument is the number of pixels between the end of one clipped row and the start of
    // the next.
    prepared->DrawToSurface(surface->ClipOrigin(), width, height, surface->pitch / 2 - width,
                            x + ShiftX() - surface->left, y + ShiftY() - surface->top, kAlignLeft);
}

int CBMTextLabelControl::Refresh()
{
    return 0;
}

int CBMTextLabelControl::HitTest(int x, int y)
{
    if (!m_enabled)
        return 0;
    // Undoes the shift used in drawing, so the test runs from the text's own top left corner.
    x -= ShiftX();
    y -= ShiftY();
    return x >= 0 && x < m_width && y >= 0 && y < m_height ? 1 : 0;
}

int CBMTextLabelControl::MouseDown(int button, int x, int y)
{
    if (!m_enabled || !HitTest(x, y))
        return -1;
    m_state = kPressed;
    return CBMControl::MouseDown(button, x, y);
}

int CBMTextLabelControl::MouseUp(int button, int x, int y)
{
    if (!m_enabled || !HitTest(x, y))
        return -1;
    const int result = CBMControl::MouseUp(button, x, y);
    if (result != -1 && button == kLeftButton && m_clickInstance) {
        if (g_SoundManager)
            g_SoundManager->PlayVariant(m_clickInstance, m_clickSound[3]);
        m_state = kNormal;
    }
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
    return result;
}

int CBMTextLabelControl::MouseMove(int x, int y)
{
    if (!m_enabled)
        return -1;
    if (HitTest(x, y)) {
        // The sound belongs to the change into the hovered look, so further moves inside the label
        // stay silent.
        if (m_state != kHovered) {
            m_state = kHovered;
            if (m_hoverInstance && g_SoundManager)
                g_SoundManager->PlayVariant(m_hoverInstance, m_hoverSound[3]);
        }
        CBMControl::MouseMove(x, y);
        if (g_BMGui && m_tooltip)
            g_BMGui->Tooltip().SetText(m_tooltip);
        return 0;
    }
    // A move outside ends a press as well as a hover: the look returns to normal and the base
    // class's mouse state is reset.
    m_state = kNormal;
    ResetMouseState();
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
    m_hover = 0;
    return -1;
}

int CBMTextLabelControl::KeyChar(int character, int)
{
    // A character hotkey counts only while no virtual key is set; KeyBindingInput handles the
    // other case, so one label does not answer through both. The cast keeps characters above 127
    // positive for the comparison.
    if (m_hotkeyKey == 0 && m_hotkeyCharacter != 0 && character == static_cast<unsigned char>(m_hotkeyCharacter)) {
        if (m_callback)
            m_callback(m_callbackData, m_callbackArgument, m_callbackValue);
        return 1;
    }
    return -1;
}

int CBMTextLabelControl::KeyBindingInput(int virtualKey, int modifiers)
{
    // The modifiers must match exactly, so an extra key held down prevents the match.
    if (m_hotkeyKey != 0 && virtualKey == m_hotkeyKey && modifiers == m_hotkeyModifiers) {
        if (m_callback)
            m_callback(m_callbackData, m_callbackArgument, m_callbackValue);
        return 1;
    }
    return -1;
}
