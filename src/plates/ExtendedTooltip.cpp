/*
 * Takes one tooltip from hidden to shown: SetText claims it for an owner, Update counts the pulses
 * on which the cursor stayed put and then shows it, Draw prints it, and Clear gives it up. Once
 * shown, it follows the cursor until its owner clears it. ExtendedTooltip() hands out the single
 * instance.
 */
#include "plates/ExtendedTooltip.h"

#include "graphics/TextBoxes.h"

#include <memory>

TExtendedTooltipHooks g_ExtendedTooltipHooks;

namespace {

constexpr int kTooltipBelowCursor = 20;
// The grey of the text, 0.3 of full intensity as the text boxes take it.
constexpr int32_t kTooltipGrey = 76;
constexpr int kShowAtStillPulses = 2;

std::unique_ptr<CExtendedTooltip>& Tooltip()
{
    static std::unique_ptr<CExtendedTooltip> tooltip;
    return tooltip;
}

} // namespace

void CExtendedTooltip::SetText(const void* owner, const char* text)
{
    if (m_owner && m_owner != owner)
        return;
    m_owner = owner;
    const char* value = text ? text : "";
    if (m_text != value)
        m_text = value;
}

void CExtendedTooltip::Clear(const void* owner)
{
    if (!m_owner || m_owner != owner)
        return;
    m_text.clear();
    m_owner = nullptr;
    // The next owner's count starts from 0, but the last position is kept, so a cursor that has
    // not moved since counts as still at once.
    m_counter = 0;
    m_state = kHidden;
}

void CExtendedTooltip::Update()
{
    if (!m_owner)
        return;
    int32_t x = m_lastX;
    int32_t y = m_lastY;
    g_ExtendedTooltipHooks.mousePosition(&x, &y);
    if (m_state == kHidden) {
        if (x == m_lastX && y == m_lastY) {
            // The pulse that finds the cursor at a new spot sets the count to 0; the next two
            // still ones make it 1 and 2, and 2 shows the text.
            if (++m_counter >= kShowAtStillPulses)
                m_state = kShown;
        } else {
            m_counter = 0;
        }
    }
    m_lastX = x;
    m_lastY = y;
}

void CExtendedTooltip::Draw()
{
    if (m_state != kShown || !m_owner)
        return;
    g_TextBoxList.Printf(m_lastX, m_lastY + kTooltipBelowCursor, kTooltipGrey, kTooltipGrey, kTooltipGrey, 0, "%s",
                         m_text.c_str());
}

CExtendedTooltip* ExtendedTooltip()
{
    if (!Tooltip())
        Tooltip() = std::make_unique<CExtendedTooltip>();
    return Tooltip().get();
}

void SetExtendedTooltip(CExtendedTooltip* tooltip)
{
    Tooltip().reset(tooltip);
}
