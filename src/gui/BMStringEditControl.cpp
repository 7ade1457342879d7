/*
 * Edits text with the keyboard and draws it wrapped or as a field that scrolls sideways. A key
 * arrives through HotkeyTest and a character through KeyChar; both leave it pending and run
 * ProcessInput, which changes the buffer and the caret, and KeyBindingInput then clears what is
 * pending. Refresh scrolls the one-line field and advances the blink. DrawToSurface breaks the
 * text into lines and, in the multi-line mode, works out where Up and Down will go, so those keys
 * depend on the last drawing.
 */
#include "gui/BMStringEditControl.h"

#include "graphics/Font.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMSurface.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kFont = 21;

// Key codes and characters share numbers: 39 is Right as a key but an apostrophe as a character,
// so the pending key and the pending character are kept apart.
enum : int {
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeyEnd = 35,
    kKeyHome = 36,
    kKeyLeft = 37,
    kKeyUp = 38,
    kKeyRight = 39,
    kKeyDown = 40,
    kKeyDelete = 46,
};

struct Line {
    int start;
    int end; // the next line's start, or the text's length
};

// The lines as the font breaks them at `width`; an empty text and a text
// ending in a line feed end with an empty line.
std::vector<Line> BreakLines(CFont* font, const char* text, int length, int width)
{
    std::vector<Line> lines;
    const char* p = text;
    while (p && *p) {
        const char* next = nullptr;
        font->BreakLineSkipSpaces(p, width, &next, nullptr);
        // A break that makes no progress still takes one character, or the loop would never end.
        if (next == p)
            next = p + 1;
        const int start = int(p - text);
        lines.push_back({start, next ? int(next - text) : length});
        p = next;
    }
    if (lines.empty() || text[length - 1] == '\n')
        lines.push_back({length, length});
    return lines;
}

int LineOf(const std::vector<Line>& lines, int index)
{
    int found = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= index)
            found = int(i);
    return found;
}

// The index in the line whose pen position is the last one not past `column`.
int IndexAtColumn(CFont* font, const char* text, const Line& line, int column)
{
    int last = line.end;
    if (last > line.start && text[last - 1] == '\n')
        --last;
    int best = line.start;
    for (int i = line.start; i <= last; ++i) {
        if (TextPenX(font, text, line.start, i) > column)
            break;
        best = i;
    }
    return best;
}

} // namespace

int TextPenX(CFont* font, const char* text, int start, int index)
{
    int x = 0;
    for (int j = start + 1; j <= index; ++j) {
        // The advance depends on a pair of characters, so the one at `index` is read too; at the
        // end of the text that is the terminating zero.
        const int next = static_cast<unsigned char>(text[j]);
        x += font->GetAdvance(FontGlyphIndex(text[j - 1]), font->HasGlyph(next) ? FontGlyphIndex(next) : 0);
    }
    return x;
}

CStrEditBuffer::CStrEditBuffer(const char* text)
{
    const int length = text ? int(std::strlen(text)) : 0;
    m_text.assign(size_t((length / kGrowth + 1) * kGrowth), 0);
    if (text)
        std::memcpy(m_text.data(), text, size_t(length));
    m_length = length;
}

void CStrEditBuffer::Assign(const char* text)
{
    const int length = text ? int(std::strlen(text)) : 0;
    if (length >= Capacity())
        m_text.resize(size_t(length + kGrowth), 0);
    // A source inside this buffer works: it is shorter than the capacity, so the resize above has
    // not moved it, and memmove allows the overlap.
    if (length)
        std::memmove(m_text.data(), text, size_t(length));
    m_text[size_t(length)] = 0;
    m_length = length;
    m_changed = 1;
}

void CStrEditBuffer::Append(char c)
{
    Insert(m_length, c);
}

void CStrEditBuffer::Insert(int position, char c)
{
    if (position < 0 || position > m_length)
        return;
    if (m_length + 1 >= Capacity())
        m_text.resize(m_text.size() + kGrowth, 0);
    std::memmove(m_text.data() + position + 1, m_text.data() + position, size_t(m_length - position + 1));
    m_text[size_t(position)] = c;
    ++m_length;
    m_changed = 1;
}

void CStrEditBuffer::DeleteAt(int position)
{
    if (position < 0 || position >= m_length)
        return;
    std::memmove(m_text.data() + position, m_text.data() + position + 1, size_t(m_length - position));
    --m_length;
    m_changed = 1;
}

void CStrEditBuffer::DeleteBefore(int position)
{
    DeleteAt(position - 1);
}

CBMStringEditControl::CBMStringEditControl(const char* text, int editing) : m_text(text), m_editing(editing)
{
    // Set here and not in the initialiser list: m_caret is declared before m_text and would be
    // initialised before the text exists.
    m_caret = m_text.Length();
}

// The caret stays where it was unless the new text is shorter. The change callback does not run;
// only ProcessInput calls it.
int CBMStringEditControl::SetText(const char* text)
{
    m_text.Assign(text);
    m_caret = std::min(m_caret, m_text.Length());
    return m_text.Length();
}

int CBMStringEditControl::IsValueInRange() const
{
    if (!m_numeric || m_minimum >= m_maximum)
        return 1;
    const int value = std::atoi(m_text.Text());
    return value >= m_minimum && value <= m_maximum;
}

int CBMStringEditControl::MouseMove(int x, int y)
{
    if (m_fieldWidth <= 0) {
        CBMControl::MouseMove(x, y);
    } else {
        CFont* font = GuiFont(kFont);
        const int height = font ? font->LineHeight() : 0;
        if (x >= 0 && x < m_fieldWidth && y >= 0 && y < height)
            CBMControl::MouseMove(x, y);
        else
            m_hover = 0;
    }
    m_pointerX = x;
    m_pointerY = y;
    return -1;
}

// The input follows the hover state of the last MouseMove, not the coordinates given here. The
// answer -1 lets a container offer the press to its other control, so an editor there can drop the
// input.
int CBMStringEditControl::MouseDown(int, int, int)
{
    m_editing = m_hover;
    return -1;
}

int CBMStringEditControl::MouseUp(int, int, int)
{
    m_editing = m_hover ? 1 : 0;
    return m_hover ? 0 : -1;
}

int CBMStringEditControl::HotkeyTest(int virtualKey, int)
{
    if (m_editing) {
        m_pendingKey = virtualKey;
        m_pendingCharacter = 0;
        ProcessInput();
    }
    return -1;
}

// Backspace, Tab, Enter and Escape come through HotkeyTest as keys; taken here as well, they could
// end up in the text as characters.
int CBMStringEditControl::KeyChar(int character, int)
{
    if (character == kKeyBackspace || character == kKeyTab || character == kKeyEnter || character == kKeyEscape)
        return -1;
    if (m_editing) {
        m_pendingKey = 0;
        m_pendingCharacter = character & 0xFF;
        ProcessInput();
    }
    return -1;
}

// Comes last for a key: whatever the editor took is still pending, and the 0 claims it.
// ProcessInput does nothing for Tab; the input moves to the next editor here.
int CBMStringEditControl::KeyBindingInput(int virtualKey, int)
{
    if (!m_pendingKey && !m_pendingCharacter)
        return -1;
    m_pendingKey = 0;
    m_pendingCharacter = 0;
    if (m_editing && virtualKey == kKeyTab && m_nextEditor) {
        m_editing = 0;
        m_nextEditor->m_editing = 1;
    }
    return 0;
}

// A number takes one minus, at the front, and no digit before it: "-5" with the caret at 0 refuses
// a 7. False means the text is unchanged.
bool CBMStringEditControl::InsertTyped(int character)
{
    if (m_numeric) {
        const bool leadingMinus = m_text.Text()[0] == '-';
        if (character == '-') {
            if (m_caret != 0 || leadingMinus)
                return false;
        } else if (character >= '0' && character <= '9') {
            if (m_caret == 0 && leadingMinus)
                return false;
        } else {
            return false;
        }
    }
    if (m_maxLength > 0 && m_text.Length() >= m_maxLength)
        return false;
    m_text.Insert(m_caret, char(character));
    ++m_caret;
    return true;
}

void CBMStringEditControl::ProcessInput()
{
    if (!m_pendingKey && !m_pendingCharacter)
        return;
    const int oldCaret = m_caret;
    const int oldValue = m_numeric ? std::atoi(m_text.Text()) : 0;
    const std::string oldText = m_text.Text();
    // Other input drops the remembered column, and the next multi-line drawing measures a new one.
    // Up and Down keep it, so a caret that passes through a short line returns to its old column.
    if (m_pendingKey != kKeyUp && m_pendingKey != kKeyDown)
        m_caretColumn = -1;
    const int length = m_text.Length();
    switch (m_pendingKey) {
    case kKeyBackspace:
        if (m_caret > 0)
            m_text.DeleteBefore(m_caret--);
        break;
    case kKeyEnter:
        if (m_multiLine)
            m_text.Insert(m_caret++, '\n');
        else if (m_enterCallback)
            m_enterCallback(m_enterData, 0, 0);
        break;
    case kKeyEnd:
        m_caret = length;
        break;
    case kKeyHome:
        m_caret = 0;
        break;
    case kKeyLeft:
        m_caret = std::max(0, m_caret - 1);
        break;
    case kKeyRight:
        m_caret = std::min(length, m_caret + 1);
        break;
    case kKeyUp:
        m_caret = std::clamp(m_lineUpTarget, 0, length);
        break;
    case kKeyDown:
        m_caret = std::clamp(m_lineDownTarget, 0, length);
        break;
    case kKeyDelete:
        if (m_caret < length)
            m_text.DeleteAt(m_caret);
        break;
    default:
        break;
    }
    const bool inserted = m_pendingCharacter && InsertTyped(m_pendingCharacter);
    const bool changed = oldText != m_text.Text();
    if (!inserted && !changed)
        return;
    if (m_numeric && m_minimum < m_maximum) {
        const int value = std::atoi(m_text.Text());
        // Only the maximum is enforced while typing, because a low value may still grow: with a
        // range of 10 to 50, "1" stays, but "5" turned into "55" goes back to "5". A 0 typed while
        // the value is zero leaves "0", not "00".
        if (value > m_maximum || (value == 0 && oldValue == 0 && m_pendingCharacter == '0')) {
            char restored[16];
            std::snprintf(restored, sizeof restored, "%d", oldValue);
            m_text.Assign(restored);
            m_caret = std::min(oldCaret, m_text.Length());
        }
    }
    if (oldText != m_text.Text() && m_changeCallback)
        m_changeCallback(m_changeData, 0, 0);
}

int CBMStringEditControl::Refresh()
{
    CFont* font = GuiFont(kFont);
    if (m_fieldWidth > 0 && font) {
        const char* text = m_text.Text();
        const int whole = TextPenX(font, text, 0, m_text.Length());
        if (whole < m_fieldWidth) {
            m_scroll = 0;
        } else {
            // The scroll moves just far enough to follow the caret: in a field 100 wide, a caret
            // at 130 makes it -30, and a caret then moved back to 20 makes it -20.
            const int c = TextPenX(font, text, 0, m_caret);
            if (c < -m_scroll)
                m_scroll = -c;
            else if (c >= m_fieldWidth - m_scroll)
                m_scroll = m_fieldWidth - c;
        }
    }
    if (++m_blink >= m_blinkPeriod)
        m_blink = 0;
    return 1;
}

void CBMStringEditControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    CFont* font = GuiFont(kFont);
    if (!font || !surface)
        return;
    const int lineHeight = font->LineHeight();
    const bool oneLine = m_fieldWidth > 0;
    m_width = oneLine ? m_fieldWidth : 10;
    m_height = lineHeight;
    CBMSurface clipped = *surface;
    if (oneLine)
        clipped.IntersectClip(x, clipped.top, x + m_fieldWidth, clipped.bottom);
    const int clipWidth = clipped.right - clipped.left;
    const int clipHeight = clipped.bottom - clipped.top;
    const char* text = m_text.Text();
    const int length = m_text.Length();
    const std::vector<Line> lines = BreakLines(font, text, length, oneLine ? INT_MAX / 2 : std::max(clipWidth, 1));
    const int caretLine = LineOf(lines, m_caret);

    int firstLine = 0;
    if (!oneLine && length > 0) {
        if (m_firstVisible > length)
            m_firstVisible = 0;
        firstLine = LineOf(lines, m_firstVisible);
        if (m_caret < m_firstVisible) {
            firstLine = caretLine;
        } else {
            const int fitting = lineHeight > 0 ? std::max(1, clipHeight / lineHeight) : 1;
            firstLine = std::max(firstLine, caretLine - fitting + 1);
        }
        m_firstVisible = lines[size_t(firstLine)].start;
    }

    // Shown in the second half of the blink period: with a period of 10, at counts 5 to 9.
    const bool caretShown = m_editing && m_blink >= m_blinkPeriod / 2;
    const int extra = clipped.pitch / 2 - clipWidth;
    if (clipped.pixels && clipWidth > 0 && clipHeight > 0) {
        for (size_t i = size_t(firstLine); i < lines.size(); ++i) {
            const Line& line = lines[i];
            int lineX = x;
            if (oneLine) {
                lineX += m_scroll;
            } else if (m_alignment) {
                const int lineWidth = TextPenX(font, text, line.start, line.end);
                // Alignment 1 centres and other non-zero values align right: a line of 40 pixels
                // in 100 moves by 30 or by 60.
                lineX += m_alignment == 1 ? (clipWidth - lineWidth) / 2 : clipWidth - lineWidth;
            }
            const int lineY = y + int(i - size_t(firstLine)) * lineHeight;
            const bool last = i + 1 == lines.size();
            int cx = 0, cy = 0;
            font->DrawTextBlock(clipped.ClipOrigin(), clipWidth, clipHeight, extra, lineX - clipped.left,
                                lineY - clipped.top, text + line.start, last ? nullptr : text + line.end,
                                caretShown ? text + m_caret : nullptr, &cx, &cy);
        }
    }

    if (oneLine)
        return;
    if (m_caretColumn == -1)
        m_caretColumn = TextPenX(font, text, lines[size_t(caretLine)].start, m_caret);
    // On the first line Up targets the caret itself, and on the last line Down does, so the key
    // leaves it in place.
    m_lineUpTarget =
        caretLine > 0 ? IndexAtColumn(font, text, lines[size_t(caretLine - 1)], m_caretColumn) : m_caret;
    m_lineDownTarget = caretLine + 1 < int(lines.size())
                           ? IndexAtColumn(font, text, lines[size_t(caretLine + 1)], m_caretColumn)
                           : m_caret;
}
