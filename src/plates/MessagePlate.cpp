#include "plates/MessagePlate.h"

#include "core/Error.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/VorskedBinding.h"
#include "plates/PlateManager.h"

#include <algorithm>

namespace {

const char* const kButtonCaptions[kMessageButtonCount] = {"Yes", "No", "Ok", "Cancel", "Close"};
constexpr int kButtonSpacing = 65;
constexpr int kButtonHeight = 20;
constexpr int kTextMargin = 10;
constexpr int kVirtualEnter = 13;
constexpr int kVirtualEscape = 27;

int CountLines(CFont* font, const char* text, int width)
{
    if (!font || !*text)
        return 0;
    int lines = 0;
    for (const char* p = text; p; ++lines) {
        const char* next = nullptr;
        font->BreakLine(p, width, &next, nullptr);
        if (next == p)
            break;
        p = next;
    }
    return lines;
}

} // namespace

CMessagePlate::CMessagePlate(int width, const char* text, CFont* font) : m_text(text ? text : ""), m_font(font)
{
    SetName("MessagePlate");
    const int lineHeight = font ? font->LineHeight() : 0;
    m_width = width;
    m_height = (CountLines(font, m_text.c_str(), width - 2 * kTextMargin) + 1) * lineHeight + 65;
}

void CMessagePlate::SetButton(int slot, TBMCallback callback, void* data)
{
    if (slot < 0 || slot >= kMessageButtonCount)
        return;
    m_buttons[slot] = {1, 0, callback, data};
}

void CMessagePlate::Layout()
{
    const int count = int(std::count_if(std::begin(m_buttons), std::end(m_buttons),
                                        [](const Button& button) { return button.present != 0; }));
    if (!count)
        FatalError("MessagePlate has no buttons");
    m_width = std::max(m_width, count * kButtonSpacing + 2 * kTextMargin);
    int x = (m_width - count * kButtonSpacing) / 2;
    for (Button& button : m_buttons) {
        if (!button.present)
            continue;
        button.x = x;
        x += kButtonSpacing;
    }
}

int CMessagePlate::ButtonAt(int x, int y) const
{
    if (y < m_height - kButtonHeight - 10 || y >= m_height - 10)
        return -1;
    for (int slot = 0; slot < kMessageButtonCount; ++slot) {
        const Button& button = m_buttons[slot];
        if (button.present && x >= button.x && x < button.x + kButtonSpacing - 5)
            return slot;
    }
    return -1;
}

void CMessagePlate::Press(int slot)
{
    if (!HasButton(slot))
        return;
    if (m_buttons[slot].callback)
        m_buttons[slot].callback(m_buttons[slot].data, slot, 0);
    Close();
}

int CMessagePlate::HitTest(int x, int y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height;
}

int CMessagePlate::MouseUp(int button, int, int x, int y)
{
    if (button == 0)
        Press(ButtonAt(x, y));
    return 1;
}

int CMessagePlate::KeyUp(int virtualKey, int)
{
    if (virtualKey == kVirtualEnter || virtualKey == kVirtualEscape) {
        for (int slot = 0; slot < kMessageButtonCount; ++slot) {
            if (HasButton(slot)) {
                Press(slot);
                break;
            }
        }
    }
    return 1;
}

void CMessagePlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (renderer)
        renderer->FillBox(x, y, *depth, m_width, m_height, 40, 40, 40);
    --*depth;
    if (!m_font)
        return;
    const int lineHeight = m_font->LineHeight();
    int row = y + 13;
    for (const char* p = m_text.c_str(); p && *p; row += lineHeight) {
        const char* next = nullptr;
        m_font->BreakLine(p, m_width - 2 * kTextMargin, &next, nullptr);
        m_font->DrawRange(x + kTextMargin, row, *depth, 0, p, next);
        if (next == p)
            break;
        p = next;
    }
    for (const Button& button : m_buttons) {
        if (button.present)
            m_font->Printf(x + button.x, y + m_height - kButtonHeight - 10, *depth, 0, "%s",
                           kButtonCaptions[&button - m_buttons]);
    }
    --*depth;
}

CMessagePlate* ShowMessagePlate(int width, const char* text)
{
    if (!g_PlateManager)
        return nullptr;
    auto* plate = new CMessagePlate(width, text, ScreenFont(kDefaultScreenFont));
    plate->SetButton(2, nullptr, nullptr);
    plate->Layout();
    g_PlateManager->AddPlate(kMessagePlateLayer, plate, (g_ScreenWidth - plate->m_width) / 2,
                             (g_ScreenHeight - plate->m_height) / 2, 0);
    return plate;
}
