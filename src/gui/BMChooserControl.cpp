/*
 * Implements a chooser that steps through a caller's list of texts or sizes with two child
 * buttons, and a simple list of text rows. The chooser passes mouse events to its children in
 * their own coordinates, combines their results and changes m_current on a left-button release. It
 * reads the count and tables through pointers on each use, so the caller can change them while the
 * chooser exists. The text list maps the pointer to a row and keeps the rows under the pointer,
 * pressed and chosen apart. Both draw either through fonts or straight into a surface.
 */
#include "gui/BMChooserControl.h"

#include "graphics/Font.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMSurface.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kValueFont = 21;
constexpr int kHighlightFont = 1;
constexpr int kValueFlags = 512;
constexpr int kTextListWidth = 100;
constexpr int kItemSize = 100;

// Gives 0 without a font, which ItemAt checks before dividing by it.
int RowHeight()
{
    CFont* font = GuiFont(kValueFont);
    return font ? font->LineHeight() : 0;
}

// Takes surface coordinates and makes them relative to the clip rectangle, because printing starts
// at the clip's origin.
void PrintInClip(CBMSurface* surface, CFont* font, int x, int y, const char* text)
{
    if (!font || !surface || !surface->pixels)
        return;
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    // The pitch is in bytes and the pixels are 16 bits wide, so half of it is the row length. With
    // a pitch of 640 and a clip 100 wide, 320 - 100 = 220 pixels are skipped after each row.
    font->PrintfToSurface(surface->ClipOrigin(), width, height, surface->pitch / 2 - width, x - surface->left,
                          y - surface->top, "%s", text);
}

} // namespace

CBMChooserControl::CBMChooserControl(CBMControl* next, CBMControl* previous, const int32_t* count,
                                     const char* const* const* texts)
    : m_next(next), m_previous(previous), m_count(count), m_texts(texts)
{
}

CBMChooserControl::CBMChooserControl(CBMControl* next, CBMControl* previous, const int32_t* count,
                                     const Size* const* sizes)
    : m_next(next), m_previous(previous), m_count(count), m_sizes(sizes)
{
}

// The chooser owns both buttons, so they must come from new and must not be deleted elsewhere.
CBMChooserControl::~CBMChooserControl()
{
    delete m_next;
    delete m_previous;
}

void CBMChooserControl::SetLabel(const char* label)
{
    m_hasLabel = label != nullptr;
    m_label = label ? label : "";
}

// Writes the clamped index back as well as returning it: index 4 with a count that fell to 2
// becomes 1 for good. MouseUp relies on this when it goes on to use m_current.
int CBMChooserControl::Current()
{
    // The caller's count may shrink under the chooser.
    const int count = Count();
    m_current = count > 0 ? std::clamp(m_current, 0, count - 1) : 0;
    return m_current;
}

// A miss is -1 and a hit 0, so the + 1 makes two misses -1 and a single hit 0, the same answers a
// lone control gives.
int CBMChooserControl::MouseDown(int button, int x, int y)
{
    return m_next->MouseDown(button, x - m_nextX, y - m_nextY) +
           m_previous->MouseDown(button, x - m_previousX, y - m_previousY) + 1;
}

int CBMChooserControl::MouseMove(int x, int y)
{
    return m_next->MouseMove(x - m_nextX, y - m_nextY) + m_previous->MouseMove(x - m_previousX, y - m_previousY) + 1;
}

int CBMChooserControl::MouseUp(int button, int x, int y)
{
    if (button != 0)
        return m_next->MouseUp(button, x - m_nextX, y - m_nextY) +
               m_previous->MouseUp(button, x - m_previousX, y - m_previousY) + 1;
    const int count = Count();
    const int next = m_next->MouseUp(0, x - m_nextX, y - m_nextY);
    // A hit on the next button ends the call here, so one release cannot step both ways.
    if (next >= 0) {
        // Wraps at the end: with 3 values, index 2 goes to 0. Current() runs first and clamps
        // m_current before it is increased.
        if (count > 0)
            m_current = Current() + 1 >= count ? 0 : m_current + 1;
        return next;
    }
    const int previous = m_previous->MouseUp(0, x - m_previousX, y - m_previousY);
    if (previous >= 0) {
        // Wraps the other way, from index 0 to 2 with 3 values. An empty list leaves the index
        // alone.
        if (count > 0)
            m_current = Current() - 1 < 0 ? count - 1 : m_current - 1;
        return previous;
    }
    return -1;
}

// A single value leaves nothing to step to, so the buttons look disabled. That is looks only:
// MouseUp still accepts the click and wraps to the same value.
int CBMChooserControl::ButtonState()
{
    return Count() == 1 ? kDrawDisabled : kDrawNormal;
}

// The result may point into the given buffer, into the caller's table or to a constant, so use it
// while the buffer and table are still there.
const char* CBMChooserControl::ValueText(char* text, int size)
{
    if (!m_enabled || Count() == 0)
        return "-";
    const int current = Current();
    if (m_texts) {
        const char* value = *m_texts ? (*m_texts)[current] : nullptr;
        return value ? value : "-";
    }
    if (m_sizes && *m_sizes) {
        // 1920 by 1080 gives "1920x1080", 10 bytes with the end mark. Longer results are cut to
        // the buffer's size.
        std::snprintf(text, size_t(size), "%dx%d", (*m_sizes)[current].width, (*m_sizes)[current].height);
        return text;
    }
    return "-";
}

// The state passed in is ignored; m_enabled and the count decide how the buttons look.
void CBMChooserControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int, int)
{
    const bool shown = m_enabled && Count() != 0;
    const int state = shown ? ButtonState() : kDrawDisabled;
    m_next->Draw(renderer, x + m_nextX, y + m_nextY, depth, state, 0);
    m_previous->Draw(renderer, x + m_previousX, y + m_previousY, depth, state, 0);
    char text[20];
    const char* value = ValueText(text, sizeof text);
    if (CFont* font = GuiFont(kValueFont)) {
        font->Printf(x + m_valueX, y + m_valueY, depth ? *depth : 0, kValueFlags, "%s", value);
        if (m_hasLabel)
            font->Printf(x + m_labelX, y + m_labelY, depth ? *depth : 0, kValueFlags, "%s", m_label.c_str());
    }
}

void CBMChooserControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    const bool shown = m_enabled && Count() != 0;
    const int state = shown ? ButtonState() : kDrawDisabled;
    m_next->DrawToSurface(surface, x + m_nextX, y + m_nextY, state);
    m_previous->DrawToSurface(surface, x + m_previousX, y + m_previousY, state);
    char text[20];
    const char* value = ValueText(text, sizeof text);
    CFont* font = GuiFont(kValueFont);
    PrintInClip(surface, font, x + m_valueX, y + m_valueY, value);
    if (m_hasLabel)
        PrintInClip(surface, font, x + m_labelX, y + m_labelY, m_label.c_str());
}

int CBMChooserControl::Refresh()
{
    m_next->Refresh();
    m_previous->Refresh();
    return 1;
}

int CBMChooserControl::HitTest(int x, int y)
{
    // The sum is nonzero when either button is hit, which relies on HitTest giving 0 for a miss
    // and not -1.
    return m_next->HitTest(x - m_nextX, y - m_nextY) + m_previous->HitTest(x - m_previousX, y - m_previousY);
}

// ---- Text list ---------------------------------------------------------------

CBMTextListControl::CBMTextListControl()
{
    // An empty text is not null, so a new list starts with its ten rows.
    SetItems("");
}

CBMTextListControl::~CBMTextListControl() = default;

// Only null or not null matters; the text itself is not read. The height is fixed with the font
// available now, and the choice is dropped because it belonged to the old rows.
void CBMTextListControl::SetItems(const char* text)
{
    m_items.clear();
    if (text) {
        for (int i = 0; i < kItemCount; ++i) {
            char item[kItemSize];
            std::snprintf(item, sizeof item, "Test File %d", i);
            m_items.emplace_back(item);
        }
    }
    m_width = kTextListWidth;
    m_height = m_items.empty() ? 0 : kItemCount * RowHeight();
    m_chosen = -1;
}

int CBMTextListControl::ItemAt(int x, int y) const
{
    const int row = RowHeight();
    if (x < 0 || x > kTextListWidth || y < 0 || row <= 0)
        return -1;
    // With rows 20 high, y 45 falls into row 2. A y below the last row gives -1.
    const int item = y / row;
    return item < int(m_items.size()) ? item : -1;
}

int CBMTextListControl::MouseMove(int x, int y)
{
    m_under = ItemAt(x, y);
    return m_under >= 0 ? 0 : -1;
}

int CBMTextListControl::MouseDown(int button, int x, int y)
{
    if (button != 0)
        return -1;
    MouseMove(x, y);
    if (m_under < 0)
        return -1;
    m_pressed = m_under;
    return 0;
}

// A row is chosen if press and release fall on the same one. Releasing elsewhere keeps the old
// choice, yet still returns 0 because the press began in this list.
int CBMTextListControl::MouseUp(int button, int x, int y)
{
    if (button != 0 || m_pressed < 0)
        return -1;
    MouseMove(x, y);
    if (m_under == m_pressed) {
        m_chosen = m_under;
        MessageBoxA(nullptr, "Piekeboo", "Boo", MB_OK);
    }
    m_pressed = -1;
    return 0;
}

void CBMTextListControl::Draw(VorskedRenderer*, int x, int y, int* depth, int, int)
{
    const int row = RowHeight();
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Both indices are -1 when unset, which matches no row.
        const bool lit = int(i) == m_under || int(i) == m_chosen;
        if (CFont* font = GuiFont(lit ? kHighlightFont : kValueFont))
            font->Printf(x, y + int(i) * row, depth ? *depth : 0, 0, "%s", m_items[i].c_str());
        if (depth)
            --*depth;
    }
}

void CBMTextListControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    const int row = RowHeight();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const bool lit = int(i) == m_under || int(i) == m_chosen;
        PrintInClip(surface, GuiFont(lit ? kHighlightFont : kValueFont), x, y + int(i) * row, m_items[i].c_str());
    }
}

int CBMTextListControl::HitTest(int x, int y)
{
    // Testing also updates the row under the pointer, so a hit test can change which row is drawn
    // lit.
    return MouseMove(x, y) >= 0;
}
