#include "plates/ControlPlate.h"

#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"

#include <algorithm>

namespace {

constexpr int kFrame = 12;
constexpr uint16_t kPanelColour = 0x2104;
constexpr uint16_t kBorderColour = 0x8410;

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
    if (m_sprite) {
        ReleaseSpriteTexture(m_sprite, 0);
        FreeSprite(&m_sprite);
    }
    m_pixels.clear();
}

void CControlPlate::Init(CBMControl* form, int width, int height)
{
    FreeBuffer();
    SetForm(form);
    m_width = width;
    m_height = height;
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    m_pixels.assign(size_t(w) * size_t(h), 0);
    m_sprite = MakeRectShapeSprite(m_pixels.data(), w, h, 0);
    const int is565 = g_BMGui && g_BMGui->Surface() ? g_BMGui->Surface()->is565 : 1;
    m_surface.Init(m_pixels.data(), 0, 0, w, h, w * 2, is565);
}

int CControlPlate::HitTest(int x, int y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height ? 1 : 0;
}

void CControlPlate::Paint()
{
    if (m_form && !m_pixels.empty())
        m_form->DrawToSurface(&m_surface, 0, 0, kDrawNormal);
}

void CControlPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    Paint();
    if (renderer && m_sprite) {
        // The pixels changed under the sprite.
        ReleaseSpriteTexture(m_sprite, 0);
        renderer->DrawSprite(m_sprite, x, y, *depth, 0, 0, 0, 0);
    }
    --*depth;
}

// ---- MessageBMC

MessageBMC::MessageBMC(CBMControl* control, CBMControl* second) : m_control(control), m_second(second)
{
    TakeSize();
}

MessageBMC::~MessageBMC()
{
    delete m_control;
    delete m_second;
}

void MessageBMC::TakeSize()
{
    const int inner = m_control ? m_control->Width() : 0;
    const int innerHeight = m_control ? m_control->Height() : 0;
    const int second = m_second ? m_second->Height() : 0;
    m_width = inner + 2 * kFrame;
    m_height = innerHeight + second + 2 * kFrame;
}

int MessageBMC::MouseDown(int button, int x, int y)
{
    return m_control ? m_control->MouseDown(button, x - kFrame, y - kFrame) : -1;
}

int MessageBMC::MouseUp(int button, int x, int y)
{
    return m_control ? m_control->MouseUp(button, x - kFrame, y - kFrame) : -1;
}

int MessageBMC::MouseMove(int x, int y)
{
    return m_control ? m_control->MouseMove(x - kFrame, y - kFrame) : -1;
}

int MessageBMC::HotkeyTest(int virtualKey, int modifiers)
{
    return m_control ? m_control->HotkeyTest(virtualKey, modifiers) : -1;
}

int MessageBMC::KeyChar(int character, int second)
{
    return m_control ? m_control->KeyChar(character, second) : -1;
}

int MessageBMC::KeyBindingInput(int virtualKey, int modifiers)
{
    return m_control ? m_control->KeyBindingInput(virtualKey, modifiers) : -1;
}

void MessageBMC::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    if (m_control)
        m_control->Draw(renderer, x + kFrame, y + kFrame, depth, state, last);
}

void MessageBMC::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (!surface)
        return;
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
    return m_control ? m_control->Refresh() : 0;
}

int MessageBMC::HitTest(int x, int y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height ? 1 : 0;
}
