/*
 * Lets keys and clicks edit an integer that lives elsewhere, through a list of named values or an
 * evenly spaced scale. Build fills an element from its description and starts it at the first
 * position without reading the target, so Sync has to follow if the target's present value is to
 * show. Key and Click then move the position and write the resulting value back, while Draw only
 * reads the position. A null target, font or description is tolerated; without a font the height
 * is 0 and no click can hit.
 */
#include "gui/ListMenuElements.h"

#include "graphics/Font.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kElementEnter = 13;
constexpr int kElementSpace = 32;
constexpr int kElementPageUp = 0x21;
constexpr int kElementPageDown = 0x22;
constexpr int kElementEnd = 0x23;
constexpr int kElementHome = 0x24;
constexpr int kElementLeft = 0x25;
constexpr int kElementUp = 0x26;
constexpr int kElementRight = 0x27;
constexpr int kElementDown = 0x28;
constexpr int kElementPlus = 0x6B;
constexpr int kElementMinus = 0x6D;

bool IsForwardKey(int key)
{
    return key == kElementEnter || key == kElementSpace || key == kElementPageDown || key == kElementRight ||
           key == kElementDown || key == kElementPlus;
}

bool IsBackKey(int key)
{
    return key == kElementPageUp || key == kElementLeft || key == kElementUp || key == kElementMinus;
}

} // namespace

int CListMenuElement::TextWidth(const char* text) const
{
    if (!m_font || !text || !*text)
        return 0;
    // The limit is so large that the text is not broken for width, which makes the result the
    // width of the whole line.
    const char* cursor = nullptr;
    return m_font->BreakLine(text, INT_MAX / 2, &cursor, nullptr);
}

int CListMenuElement::LineHeight() const
{
    return m_font ? m_font->LineHeight() : 0;
}

// ---- CChoiceElement

void CChoiceElement::Build(const void* description, int32_t* target, CFont* font)
{
    const auto* choice = static_cast<const TChoiceDescription*>(description);
    m_font = font;
    m_target = target;
    m_title = choice && choice->title ? choice->title : "";
    m_options.clear();
    int widest = 0;
    for (int32_t i = 0; choice && choice->options && i < choice->count; ++i) {
        const char* text = choice->options[i].text ? choice->options[i].text : "";
        m_options.push_back({text, choice->options[i].value});
        widest = std::max(widest, TextWidth(text));
    }
    // The width reserves room for the widest option, so the clickable area stays the same
    // whichever option is shown.
    m_current = 0;
    m_width = widest + TextWidth(m_title.c_str());
    m_height = 2 * LineHeight();
}

bool CChoiceElement::Key(int virtualKey)
{
    const int count = int(m_options.size());
    if (count == 0)
        return false;
    bool handled = true;
    // The modulo wraps at both ends, and adding count - 1 instead of subtracting 1 keeps the
    // operand from going negative: with 3 options, going back from 0 gives (0 + 2) % 3 = 2.
    if (IsForwardKey(virtualKey))
        m_current = (m_current + 1) % count;
    else if (IsBackKey(virtualKey))
        m_current = (m_current + count - 1) % count;
    else
        handled = false;
    // Runs for keys that were not handled too, so a target holding a value of no option takes the
    // current option's value on any key.
    if (m_target)
        *m_target = m_options[size_t(m_current)].value;
    return handled;
}

bool CChoiceElement::Click(int x, int y)
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return false;
    Key(kElementEnter);
    return true;
}

void CChoiceElement::Sync()
{
    if (!m_target)
        return;
    for (size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i].value == *m_target) {
            m_current = int(i);
            return;
        }
}

void CChoiceElement::Draw(int x, int y, int depth)
{
    if (!m_font)
        return;
    const int top = y + LineHeight();
    m_font->Printf(x, top, depth, 0, "%s", m_title.c_str());
    if (!m_options.empty())
        m_font->Printf(x + TextWidth(m_title.c_str()), top, depth, 0, "%s",
                       m_options[size_t(m_current)].text.c_str());
}

// ---- CSliderElement

void CSliderElement::Build(const void* description, int32_t* target, CFont* font)
{
    const auto* slider = static_cast<const TSliderDescription*>(description);
    m_font = font;
    m_target = target;
    m_title = slider && slider->title ? slider->title : "";
    m_minimum = slider ? slider->minimum : 0;
    m_step = slider ? slider->step : 1;
    // At least one position, so that m_count - 1 is a valid upper bound for the clamps below and
    // End cannot lead to -1.
    m_count = slider ? std::max(slider->count, 1) : 1;
    m_pixelWidth = slider ? std::max(slider->pixelWidth, 0) : 0;
    m_position = 0;
    m_titleWidth = TextWidth(m_title.c_str());
    // A single position has no spacing to divide by.
    m_pixelsPerPosition = m_count > 1 ? m_pixelWidth / (m_count - 1) : 0;
    m_halfStep = m_pixelsPerPosition / 2;
    m_width = m_pixelWidth + m_titleWidth;
    m_height = 2 * LineHeight();
}

void CSliderElement::Store()
{
    if (m_target)
        *m_target = m_minimum + m_step * m_position;
}

bool CSliderElement::Key(int virtualKey)
{
    // Unlike the choice, the slider stops at its ends instead of wrapping. Enter and Space count
    // as forward keys but are left out here, so they return false and stay free for the caller.
    if (virtualKey == kElementHome)
        m_position = 0;
    else if (virtualKey == kElementEnd)
        m_position = m_count - 1;
    else if (IsBackKey(virtualKey))
        m_position = std::max(m_position - 1, 0);
    else if (IsForwardKey(virtualKey) && virtualKey != kElementEnter && virtualKey != kElementSpace)
        m_position = std::min(m_position + 1, m_count - 1);
    else
        return false;
    Store();
    return true;
}

bool CSliderElement::Click(int x, int y)
{
    if (!(m_titleWidth < x && x < m_width && y >= 0 && y < m_height))
        return false;
    // Without spacing there is nothing to divide by, and the only reachable position is 0;
    // otherwise the clamp keeps clicks near the right edge on the last position.
    m_position = m_pixelsPerPosition > 0
                     ? std::clamp((x + m_halfStep / 2 - m_titleWidth) / m_pixelsPerPosition, 0, m_count - 1)
                     : 0;
    Store();
    return true;
}

void CSliderElement::Sync()
{
    if (!m_target)
        return;
    // Half a step is added so that the division rounds to the nearest position: with minimum 10
    // and step 5, a target of 23 gives (23 + 2 - 10) / 5 = 3, the position of 25. The target
    // itself is not corrected until the next Store. A step of 0 would divide by zero, hence
    // position 0.
    m_position = m_step != 0 ? std::clamp((*m_target + m_step / 2 - m_minimum) / m_step, 0, m_count - 1) : 0;
}

void CSliderElement::Draw(int x, int y, int depth)
{
    if (!m_font)
        return;
    const int top = y + LineHeight();
    m_font->Printf(x, top, depth, 0, "%s", m_title.c_str());
    // The spacing is a whole number of pixels, so the last marker can fall short of the full
    // width: 4 positions over 100 pixels are 33 apart and end at 99.
    m_font->Printf(x + m_titleWidth + m_pixelsPerPosition * m_position, top, depth, 0, "o");
}
