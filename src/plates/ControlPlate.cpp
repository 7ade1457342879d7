#include "plates/ControlPlate.h"

#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"

#include <algorithm>

namespace {

constexpr int kFrame = 12;
constexpr uint16_t kPanelColour = 0x2104;
constexpr uint16_t kBorderColour = 0x8410;
constexpr uint16_t kPlateBackground = 0x1082;

} // namespace

CControlPlate::CControlPlate(CBMControl* content, int width, int height)
    : m_content(content), m_pixels(size_t(std::max(width, 1) * std::max(height, 1)), 0)
{
    m_width = width;
    m_height = height;
}

CControlPlate::~CControlPlate()
{
    DropSprite();
    delete m_content;
}

void CControlPlate::DropSprite()
{
    if (!m_sprite)
        return;
    ReleaseSpriteTexture(m_sprite, 0);
    FreeSprite(&m_sprite);
}

int CControlPlate::HitTest(int x, int y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height ? 1 : 0;
}

int CControlPlate::MouseMove(int x, int y)
{
    return m_content && m_content->MouseMove(x, y) != -1 ? 1 : 0;
}

int CControlPlate::MouseDown(int button, int x, int y)
{
    return m_content && m_content->MouseDown(button, x, y) != -1 ? 1 : 0;
}

int CControlPlate::MouseUp(int button, int, int x, int y)
{
    return m_content && m_content->MouseUp(button, x, y) != -1 ? 1 : 0;
}

int CControlPlate::MouseWheel(int step)
{
    return m_content && m_content->MouseWheel(step) != -1 ? 1 : 0;
}

int CControlPlate::KeyDown(int virtualKey, int modifiers)
{
    return m_content && m_content->HotkeyTest(virtualKey, modifiers) != -1 ? 1 : 0;
}

int CControlPlate::Char(int character, intptr_t)
{
    return m_content && m_content->KeyChar(character, 0) != -1 ? 1 : 0;
}

int CControlPlate::KeyUp(int virtualKey, int modifiers)
{
    return m_content && m_content->KeyBindingInput(virtualKey, modifiers) != -1 ? 1 : 0;
}

void CControlPlate::Update(int)
{
    if (m_content)
        m_content->Refresh();
}

void CControlPlate::Paint()
{
    std::fill(m_pixels.begin(), m_pixels.end(), kPlateBackground);
    if (!m_content)
        return;
    CBMSurface surface;
    surface.Init(m_pixels.data(), 0, 0, m_width, m_height, m_width * 2, 1);
    m_content->DrawToSurface(&surface, 0, 0, kDrawNormal);
}

void CControlPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    Paint();
    DropSprite();
    m_sprite = CreateSprite16(m_pixels.data(), m_width, m_height);
    if (renderer && m_sprite)
        renderer->DrawSprite(m_sprite, x, y, depth ? *depth : 0, 0, 0, 0, 0);
    if (depth)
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
