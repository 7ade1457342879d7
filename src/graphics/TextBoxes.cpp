/*
 * Queues framed text boxes for one drawing pass and keeps floating texts alive over several ticks.
 * Adding a box formats its text, stores and measures it in a free slot, then shifts it clear of
 * the pending boxes, so the order of adding shapes the layout. Drawing a box clears its pending
 * flag, and that makes the slot free again. Floating texts are placed in a similar way but in map
 * coordinates, and hold their slot until Tick uses up their life or Clear ends them. Both lists
 * own their objects and release them only on destruction.
 */
#include "graphics/TextBoxes.h"

#include "core/Memory.h"
#include "graphics/ScreenText.h"
#include "graphics/VorskedBinding.h"

#include <cstdarg>
#include <cstdio>

CTextBoxList g_TextBoxList;
CFloatText g_FloatText;

namespace {

constexpr int32_t kTooltipDepth = -31999;
constexpr int32_t kFloatTextDepth = -800;
// Entries are created in blocks of this size, so a burst of texts does not reallocate the array
// each time.
constexpr int32_t kFloatTextGrowth = 8;
// Floating texts are drawn in font 3: the markup's switch to font c − 1.
constexpr int kFloatTextFontSwitch = 4;

// Closed intervals [a, a + length].
bool Overlap(int32_t a, int32_t aLength, int32_t b, int32_t bLength)
{
    // Touching ends count as overlap: [0, 10] and [10, 15] meet at 10. The callers therefore leave
    // a gap of one when they move something clear.
    return a <= b + bLength && b <= a + aLength;
}

} // namespace

int32_t ToFixed16(double value)
{
    // The value must lie from −32768 up to, but not including, 32768, or the result does not fit.
    // 1.5 gives 98304.
    return int32_t(value * 65536.0);
}

CTextBox::~CTextBox()
{
    MemFree(m_text);
}

void CTextBox::Set(int32_t x, int32_t y, int32_t depth, int32_t style1, int32_t style2, int32_t style3,
                   int32_t centred, const char* text)
{
    // Slots are reused, so the previous text is released first; the new text must not point into
    // it.
    MemFree(m_text);
    m_text = MEM_COPY_TEXT(text);
    m_x = x;
    m_y = y;
    m_depth = depth;
    m_style[0] = style1;
    m_style[1] = style2;
    m_style[2] = style3;
    MeasureTextBlock(m_text ? m_text : "", &m_width, &m_height);
    // For a centred box x is the middle: x 320 with a measured width of 100 becomes 270. This
    // needs the width, so it follows the measuring.
    if (centred)
        m_x -= m_width / 2;
}

void CTextBox::Draw()
{
    // The far edge is corrected before the near one, so a box too large for the screen keeps its
    // start visible: width 700 on a 640 screen gives −60, then 0.
    if (m_x + m_width >= g_ScreenWidth)
        m_x = g_ScreenWidth - m_width;
    if (m_x <= 0)
        m_x = 0;
    if (m_y + m_height >= g_ScreenHeight)
        m_y = g_ScreenHeight - m_height;
    if (m_y <= 0)
        m_y = 0;
    // The renderer is null while no display library is loaded; only the frame is skipped then.
    if (g_VorskedRenderer)
        g_VorskedRenderer->FillBox(m_x, m_y, m_depth, m_width, m_height, m_style[0], m_style[1], m_style[2]);
    // A margin of 4 on each side, hence 8 off the width.
    if (m_text)
        DrawCenteredText(m_x + 4, m_y + 4, m_depth, m_width - 8, m_text);
}

CTextBoxList::~CTextBoxList()
{
    for (int32_t i = 0; i < m_count; ++i)
        delete m_boxes[i];
    MemFree(m_boxes);
}

int32_t CTextBoxList::Printf(int32_t x, int32_t y, int32_t style1, int32_t style2, int32_t style3, int32_t centred,
                             const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int32_t index = AddFormatted(x, y, kTooltipDepth, style1, style2, style3, centred, format, arguments);
    va_end(arguments);
    return index;
}

int32_t CTextBoxList::PrintfEx(int32_t x, int32_t y, int32_t depth, int32_t style1, int32_t style2, int32_t style3,
                               int32_t centred, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int32_t index = AddFormatted(x, y, depth, style1, style2, style3, centred, format, arguments);
    va_end(arguments);
    return index;
}

int32_t CTextBoxList::AddFormatted(int32_t x, int32_t y, int32_t depth, int32_t style1, int32_t style2,
                                   int32_t style3, int32_t centred, const char* format, va_list arguments)
{
    if (!format)
        return -1;
    // Longer text is cut to the buffer, its terminating zero included.
    char text[kScreenTextBufferSize];
    std::vsnprintf(text, sizeof text, format, arguments);
    return AddBox(x, y, depth, style1, style2, style3, centred, text);
}

int32_t CTextBoxList::AddBox(int32_t x, int32_t y, int32_t depth, int32_t style1, int32_t style2, int32_t style3,
                             int32_t centred, const char* text)
{
    CTextBox* box = nullptr;
    for (int32_t i = 0; i < m_count && !box; ++i)
        if (!m_boxes[i]->m_pending)
            box = m_boxes[i];
    if (!box) {
        // Only the array of pointers may move; the boxes stay where they are. A new box gets its
        // position in the array as its index.
        m_boxes = static_cast<CTextBox**>(MEM_REALLOC(m_boxes, size_t(m_count + 1) * sizeof(CTextBox*)));
        box = m_boxes[m_count] = new CTextBox(m_count);
        ++m_count;
    }
    box->Set(x, y, depth, style1, style2, style3, centred, text);
    box->m_pending = 1;
    AvoidOverlap(*box);
    return box->m_index;
}

void CTextBoxList::AvoidOverlap(CTextBox& box)
{
    // The box lands just above the one it covers: with the other at y 100 and a height of 20 it
    // goes to 79 and ends at 99.
    for (int32_t i = 0; i < m_count; ++i) {
        const CTextBox& other = *m_boxes[i];
        if (&other == &box || !other.m_pending)
            continue;
        if (Overlap(box.m_x, box.m_width, other.m_x, other.m_width) &&
            Overlap(box.m_y, box.m_height, other.m_y, other.m_height))
            box.m_y = other.m_y - box.m_height - 1;
    }
}

void CTextBoxList::DrawAll()
{
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_boxes[i]->m_pending) {
            m_boxes[i]->Draw();
            m_boxes[i]->m_pending = 0;
        }
    }
}

CFloatTextEntry::~CFloatTextEntry()
{
    MemFree(m_text);
}

void CFloatTextEntry::Set(int32_t x, int32_t y, int32_t width, int32_t height, const char* text)
{
    MemFree(m_text);
    m_text = MEM_COPY_TEXT(text);
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_life = kFloatTextLife;
    m_active = 1;
}

void CFloatTextEntry::Draw(int32_t screenX, int32_t screenY, int32_t depth) const
{
    // The text goes through %s, so percent signs in it are not taken as format directives.
    ScreenPrintfAt(screenX, screenY, depth, "\r%c%s", kFloatTextFontSwitch, m_text ? m_text : "");
}

void CFloatTextEntry::Tick()
{
    if (!m_active)
        return;
    // Life starts at 40, so a text rises 40 pixels in all, and the fortieth tick also frees it and
    // its slot.
    if (m_life > 0) {
        --m_life;
        --m_y;
    }
    if (m_life == 0) {
        MemFree(m_text);
        m_text = nullptr;
        m_active = 0;
    }
}

CFloatText::~CFloatText()
{
    for (int32_t i = 0; i < m_count; ++i)
        delete m_entries[i];
    MemFree(m_entries);
}

void CFloatText::AvoidOverlap(int32_t x, int32_t* y, int32_t width, int32_t height) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        const CFloatTextEntry& other = *m_entries[i];
        if (!other.m_active)
            continue;
        // Moves down, unlike the boxes: another text at y 50 with height 12 pushes this one to 63.
        if (Overlap(x, width, other.m_x, other.m_width) && Overlap(*y, height, other.m_y, other.m_height))
            *y = other.m_y + other.m_height + 1;
    }
}

void CFloatText::Add(int32_t x, int32_t y, const char* format, ...)
{
    CFloatTextEntry* entry = nullptr;
    for (int32_t i = 0; i < m_count && !entry; ++i)
        if (!m_entries[i]->m_active)
            entry = m_entries[i];
    if (!entry) {
        m_entries = static_cast<CFloatTextEntry**>(
            MEM_REALLOC(m_entries, size_t(m_count + kFloatTextGrowth) * sizeof(CFloatTextEntry*)));
        // The whole block is filled at once because the loops dereference each pointer below
        // m_count without a null check.
        for (int32_t i = 0; i < kFloatTextGrowth; ++i)
            m_entries[m_count + i] = new CFloatTextEntry;
        entry = m_entries[m_count];
        m_count += kFloatTextGrowth;
    }
    char text[kScreenTextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format ? format : "", arguments);
    va_end(arguments);
    int width = 0;
    int height = 0;
    MeasureScreenText(&width, &height, text);
    // The chosen entry is still inactive here, so its old rectangle does not push the new text
    // away.
    AvoidOverlap(x, &y, width, height);
    entry->Set(x, y, width, height, text);
}

void CFloatText::DrawAll(int32_t viewX, int32_t viewY)
{
    int32_t depth = kFloatTextDepth;
    for (int32_t i = 0; i < m_count; ++i) {
        const CFloatTextEntry& entry = *m_entries[i];
        if (!entry.m_active)
            continue;
        const int32_t x = entry.m_x - viewX;
        const int32_t y = entry.m_y - viewY;
        // Only the text's origin is tested, so a text that starts left of or above the screen is
        // dropped whole.
        if (x < 0 || x > g_ScreenWidth || y < 0 || y > g_ScreenHeight)
            continue;
        entry.Draw(x, y, depth);
        // Each text drawn gets its own depth, −800, −801 and so on, so overlapping texts do not
        // share one.
        --depth;
    }
}

void CFloatText::Tick()
{
    for (int32_t i = 0; i < m_count; ++i)
        m_entries[i]->Tick();
}

void CFloatText::Clear()
{
    // The entries stay allocated and become free slots for Add.
    for (int32_t i = 0; i < m_count; ++i) {
        CFloatTextEntry& entry = *m_entries[i];
        MemFree(entry.m_text);
        entry.m_text = nullptr;
        entry.m_life = 0;
        entry.m_active = 0;
    }
}
