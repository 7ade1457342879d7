/*
 * Lays out wrapped text in three views, each of which draws, measures and finds the entry under
 * the pointer in a single pass. Mouse moves only store the pointer, in coordinates that start at
 * the top of the content; the next DrawToSurface turns it into a highlighted index. That index
 * selects the highlight font one drawing later and is what MouseUp reports to the callback. The
 * list and answer views keep prepared strings and remake them when m_rebuild is set, while the
 * text view breaks its lines on every drawing.
 */
#include "gui/BMTextViewControl.h"

#include "graphics/Font.h"
#include "graphics/TextString.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMSurface.h"
#include "gui/BMTextItem.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kHeaderGap = 10;
constexpr int kAnswerIndent = 10;

// The clip rectangle in the form the text routines take. The extra field is the number of pixels
// to skip from the end of a clipped row to the next: a pitch of 1280 bytes and a width of 600 give
// 640 - 600 = 40.
struct Clip {
    uint16_t* origin;
    int width, height, extra, left, top;
};

Clip ClipOf(const CBMSurface* surface)
{
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    return {surface->ClipOrigin(), width, height, surface->pitch / 2 - width, surface->left, surface->top};
}

int DefaultLineHeight()
{
    CFont* font = GuiFont(21);
    return font ? font->LineHeight() : 0;
}

// The x at which a prepared string of that alignment is drawn.
int AlignedX(int x, int width, int alignment)
{
    // Centred strings are anchored at the middle of the area and right-aligned ones at its right
    // edge, so for x = 0 and a width of 200 the results are 0, 100 and 200 for left, centre and
    // right.
    return alignment == kAlignCentre ? x + width / 2 : alignment == kAlignRight ? x + width : x;
}

// Both vectors grow together, so one index finds the plain and the highlighted form of an entry.
// Both forms are wrapped at the same width.
void Prepare(CBMTextSource* source, int index, const std::u16string& text, int width,
             std::vector<std::unique_ptr<CPreparedString>>& normal,
             std::vector<std::unique_ptr<CPreparedString>>& highlighted)
{
    normal.push_back(std::make_unique<CPreparedString>());
    normal.back()->Prepare(text.c_str(), width, source->GetFont(index));
    highlighted.push_back(std::make_unique<CPreparedString>());
    highlighted.back()->Prepare(text.c_str(), width, source->GetHighlightFont(index));
}

std::u16string EntryText(CBMTextSource* source, int index)
{
    CTextString text;
    source->GetText(text, index);
    // An empty text gives an empty string, so the entry still gets its place in the vectors and
    // indices keep matching the source.
    const char16_t* wide = text.GetLength() ? text.GetWide() : nullptr;
    return wide ? std::u16string(wide) : std::u16string();
}

bool PointerIn(int px, int py, int width, int top, int height)
{
    return px >= 0 && px < width && py >= top && py < top + height;
}

} // namespace

// ---- Text view ---------------------------------------------------------------

CBMTextViewControl::CBMTextViewControl(CBMTextItem* item, int selectable) : m_selectable(selectable), m_item(item) {}

CBMTextViewControl::~CBMTextViewControl()
{
    delete m_item;
}

int CBMTextViewControl::MouseMove(int x, int y)
{
    m_pointerX = x;
    m_pointerY = y;
    // The position is stored even when the move is refused, so that the next drawing can drop the
    // highlight. The size compared here is the one the last drawing measured.
    return m_selectable && x >= 0 && x < m_width && y >= 0 && y < m_height ? 0 : -1;
}

int CBMTextViewControl::MouseUp(int button, int x, int y)
{
    MouseMove(x, y);
    // The highlight comes from the last drawing; the position just stored does not affect this
    // release.
    if (button != 0 || m_highlighted < 0 || !m_callback)
        return -1;
    m_callback(this, m_highlighted, m_callbackData);
    return 0;
}

void CBMTextViewControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    if (!m_item || !surface)
        return;
    const Clip clip = ClipOf(surface);
    const int lineHeight = DefaultLineHeight();
    int ty = y - clip.top;
    // ty is the position on the surface and moves with scrolling, while content counts from the
    // top of the text. The pointer is compared with content.
    int content = 0;
    int widest = 1;
    int chosen = -1;
    const int count = m_item->GetLineCount();
    for (int i = 0; i < count; ++i) {
        // The line's height is unknown until it has been wrapped, so its top is tested here and
        // its bottom after the loop. With 16-pixel lines and a spacing of 4, the first line takes
        // 0 to 15 and the second starts at 20; a pointer at 17 selects neither.
        const bool candidate = m_selectable && chosen == -1 && m_pointerX >= 0 && m_pointerX < clip.width &&
                               m_pointerY >= content;
        CFont* font = i == m_highlighted ? m_item->GetHighlightFont(i) : m_item->GetLineFont(i);
        const char* line = m_item->GetLine(i);
        if (font) {
            const int pieceHeight = font->LineHeight();
            // A null line is treated as an empty one, so it still takes up one row.
            for (const char* p = line ? line : ""; p;) {
                const char* next = nullptr;
                const int width = font->BreakLine(p, clip.width, &next, nullptr);
                // A break that makes no progress, as with a width too small for a character, would
                // otherwise repeat forever.
                if (next == p)
                    next = nullptr;
                // Rows outside the visible range are skipped but still measured, because the
                // height has to cover the whole text.
                if (clip.origin && ty >= -2 * pieceHeight && ty <= clip.height + 2 * lineHeight) {
                    int px = x - clip.left;
                    if (m_alignment == kAlignRight)
                        px += clip.width - width;
                    else if (m_alignment == kAlignCentre)
                        px += (clip.width - width) / 2;
                    font->DrawTextBlock(clip.origin, clip.width, clip.height, clip.extra, px, ty, p, next, nullptr,
                                        nullptr, nullptr);
                }
                ty += pieceHeight;
                content += pieceHeight;
                widest = std::max(widest, width);
                p = next;
            }
        }
        if (candidate && m_pointerY < content)
            chosen = i;
        ty += m_spacing;
        content += m_spacing;
    }
    m_width = widest;
    m_height = content;
    // Stored after the loop, so one drawing uses a single highlight throughout and the new one
    // shows the next time.
    m_highlighted = chosen;
}

// ---- List view ---------------------------------------------------------------

CBMListViewControl::CBMListViewControl(CBMTextSource* sourceA, int selectableA, CBMTextSource* sourceB,
                                       int selectableB)
    : m_selectable{selectableA, selectableB}, m_lists{{sourceA, {}, {}}, {sourceB, {}, {}}}
{
}

CBMListViewControl::~CBMListViewControl()
{
    delete m_lists[0].source;
    delete m_lists[1].source;
}

void CBMListViewControl::RebuildList(int list)
{
    List& entries = m_lists[list];
    CBMTextSource* source = entries.source;
    const int count = source ? source->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        std::u16string text = EntryText(source, i);
        if (m_selectable[list] && m_numbering) {
            // The tenth entry is labelled 0, matching the digit KeyChar maps to index 9. Numbers
            // repeat from the eleventh entry on, which the keys cannot reach.
            const std::string number = std::to_string((i + 1) % 10) + ". ";
            text.insert(text.begin(), number.begin(), number.end());
        }
        Prepare(source, i, text, m_wrapWidth, entries.normal, entries.highlighted);
    }
}

// Wraps at m_wrapWidth, which DrawToSurface sets beforehand; a direct call uses whatever width is
// stored. The list's width is at least 1, even with no entries.
void CBMListViewControl::Rebuild()
{
    int widest = 1;
    for (int list = 0; list < 2; ++list) {
        m_lists[list].normal.clear();
        m_lists[list].highlighted.clear();
        RebuildList(list);
        for (const auto& prepared : m_lists[list].normal)
            widest = std::max(widest, prepared->Width());
    }
    m_width = widest;
}

int CBMListViewControl::MouseMove(int x, int y)
{
    m_pointerX = x;
    m_pointerY = y;
    return (m_selectable[0] || m_selectable[1]) && x >= 0 && x < m_width && y >= 0 && y < m_height ? 0 : -1;
}

int CBMListViewControl::EntryAtPointer(int list) const
{
    if (list < 0 || list > 1 || m_pointerX < 0)
        return -1;
    // This walk has to add the same heights, spacing and gap as DrawToSurface, or the entry found
    // would differ from the one drawn. Only a negative x is ruled out; the right edge is not
    // tested.
    int total = 0;
    for (int l = 0; l < 2; ++l) {
        if (l == 1)
            total += m_gap;
        const List& entries = m_lists[l];
        for (size_t e = 0; e < entries.normal.size(); ++e) {
            const int height = entries.normal[e]->Height();
            if (l == list && m_pointerY >= total && m_pointerY < total + height)
                return int(e);
            total += height + m_spacing[l];
        }
    }
    return -1;
}

bool CBMListViewControl::Choose(int list, int entry)
{
    if (!m_callbacks[list])
        return false;
    m_callbacks[list](this, entry, m_callbackData[list]);
    return true;
}

int CBMListViewControl::MouseUp(int button, int x, int y)
{
    MouseMove(x, y);
    if (button != 0 || m_highlighted < 0 || m_highlightedList < 0)
        return -1;
    return Choose(m_highlightedList, m_highlighted) ? 0 : -1;
}

int CBMListViewControl::KeyChar(int character, int)
{
    if (!m_numbering || character < '0' || character > '9')
        return -1;
    const int entry = character == '0' ? 9 : character - '1';
    for (int list = 0; list < 2; ++list) {
        CBMTextSource* source = m_lists[list].source;
        // The first selectable list long enough takes the digit, even if it has no callback, in
        // which case the key is reported as unused and the second list is not tried.
        if (m_selectable[list] && source && source->GetCount() > entry)
            return Choose(list, entry) ? 0 : -1;
    }
    return -1;
}

void CBMListViewControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    const Clip clip = ClipOf(surface);
    // Text is wrapped again only when the flag is set; a change in the surface's width alone keeps
    // the old line breaks.
    if (m_rebuild) {
        m_wrapWidth = clip.width;
        Rebuild();
        m_rebuild = 0;
    }
    const int lineHeight = DefaultLineHeight();
    int ty = y - clip.top;
    int total = 0;
    int chosen = -1;
    int chosenList = -1;
    for (int list = 0; list < 2; ++list) {
        if (list == 1) {
            ty += m_gap;
            total += m_gap;
        }
        const List& entries = m_lists[list];
        for (size_t e = 0; e < entries.normal.size(); ++e) {
            const bool lit = list == m_highlightedList && int(e) == m_highlighted;
            const CPreparedString& prepared = lit ? *entries.highlighted[e] : *entries.normal[e];
            // The plain form's height is used even for a highlighted entry, so highlighting does
            // not move the entries below it.
            const int height = entries.normal[e]->Height();
            if (chosenList == -1 && m_selectable[list] && PointerIn(m_pointerX, m_pointerY, clip.width, total, height)) {
                chosen = int(e);
                chosenList = list;
            }
            // Entries stay in the running sums when they are off the surface, so the stored height
            // and the pointer test do not depend on scrolling.
            if (clip.origin && ty >= -height && ty <= clip.height + 2 * lineHeight)
                prepared.DrawToSurface(clip.origin, clip.width, clip.height, clip.extra,
                                       AlignedX(x - clip.left, clip.width, m_alignment[list]), ty, m_alignment[list]);
            ty += height + m_spacing[list];
            total += height + m_spacing[list];
        }
    }
    m_height = total;
    m_highlighted = chosen;
    m_highlightedList = chosenList;
}

// ---- Answer list -------------------------------------------------------------

CBMAnswerListControl::CBMAnswerListControl(CBMTextSource* source, int selectable)
    : m_selectable(selectable), m_source(source)
{
}

CBMAnswerListControl::~CBMAnswerListControl()
{
    delete m_source;
}

void CBMAnswerListControl::Rebuild(int width)
{
    // Every entry is wrapped for the indented width, headers too, although DrawToSurface gives
    // headers no indent.
    m_wrapWidth = width - kAnswerIndent;
    m_normal.clear();
    m_highlightedStrings.clear();
    const int count = m_source ? m_source->GetCount() : 0;
    int widest = 1;
    for (int i = 0; i < count; ++i) {
        Prepare(m_source, i, EntryText(m_source, i), m_wrapWidth, m_normal, m_highlightedStrings);
        widest = std::max(widest, m_normal.back()->Width());
    }
    m_width = widest;
    m_rebuild = 0;
}

void CBMAnswerListControl::SetViewSize(int width, int)
{
    // Makes the height available before the first drawing. The sum must follow DrawToSurface: a
    // gap before each header but one at the very top, and spacing after every entry. Two 16-pixel
    // entries, the second a header, with a spacing of 10 give 26 + 10 + 26 = 62.
    if (m_rebuild)
        Rebuild(width);
    int height = 0;
    for (size_t i = 0; i < m_normal.size(); ++i) {
        if (i > 0 && m_source->GetHeaderId(int(i)) != -1)
            height += kHeaderGap;
        height += m_normal[i]->Height() + m_spacing;
    }
    m_height = height;
}

int CBMAnswerListControl::MouseMove(int x, int y)
{
    m_pointerX = x;
    m_pointerY = y;
    return m_selectable && x >= 0 && x < m_width && y >= 0 && y < m_height ? 0 : -1;
}

int CBMAnswerListControl::MouseUp(int button, int x, int y)
{
    MouseMove(x, y);
    if (button != 0 || m_highlighted < 0 || !m_callback)
        return -1;
    m_callback(this, m_highlighted, m_callbackData);
    return 0;
}

void CBMAnswerListControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    const Clip clip = ClipOf(surface);
    if (m_rebuild)
        Rebuild(clip.width);
    m_topHeader = -1;
    // With no entries the old height and highlight are cleared, so MouseUp cannot report an entry
    // that no longer exists.
    if (m_normal.empty()) {
        m_height = 0;
        m_highlighted = -1;
        return;
    }
    const int lineHeight = DefaultLineHeight();
    int ty = y - clip.top;
    int total = 0;
    int chosen = -1;
    for (size_t i = 0; i < m_normal.size(); ++i) {
        const int header = m_source->GetHeaderId(int(i));
        int indent = kAnswerIndent;
        if (header != -1) {
            if (i > 0) {
                ty += kHeaderGap;
                total += kHeaderGap;
            }
            indent = 0;
            // The first header is the fallback; each later one replaces it if it starts less than
            // 100 pixels below the clip's top. Headers at -300, 40 and 250 leave the one at 40,
            // which TopHeaderId then returns.
            if (m_topHeader == -1 || ty < 100)
                m_topHeader = header;
        }
        const int height = m_normal[i]->Height();
        // Tested against total, which like the pointer counts from the top of the content. The
        // header gap has already been added, so a pointer in the gap selects nothing.
        if (chosen == -1 && m_selectable && PointerIn(m_pointerX, m_pointerY, clip.width, total, height))
            chosen = int(i);
        const CPreparedString& prepared = int(i) == m_highlighted ? *m_highlightedStrings[i] : *m_normal[i];
        // The indent is also taken off the width, so right-aligned entries and headers end at the
        // same edge: with a width of 210 an entry is anchored at 10 + 200 and a header at 0 + 210.
        if (clip.origin && ty >= -height && ty <= clip.height + 2 * lineHeight)
            prepared.DrawToSurface(clip.origin, clip.width, clip.height, clip.extra,
                                   AlignedX(x - clip.left + indent, clip.width - indent, m_alignment), ty,
                                   m_alignment);
        ty += height + m_spacing;
        total += height + m_spacing;
    }
    m_height = total;
    m_highlighted = chosen;
}
