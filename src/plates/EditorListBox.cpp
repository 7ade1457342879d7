/*
 * Keeps text rows and the index of the selected one, and draws them into a 16-bit surface. Drawing
 * also does the pointer test: MouseMove merely stores the position, DrawToSurface finds the row
 * under it, and MouseDown selects that row and reports it to the callback, so a click acts on what
 * the last draw found. Arrow keys, typed characters and the select calls move the selection and
 * ask the scroll bar to follow. Selection and hover are plain indices into the rows, so they must
 * be dropped or found again when rows are removed or sorted.
 */
#include "plates/EditorListBox.h"

#include "graphics/Font.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BMSurface.h"
#include "plates/EditorWindow.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kListKeyUp = 0x26;
constexpr int kListKeyDown = 0x28;
constexpr int kListRowGap = 4;

bool ListValueMatches(const CEditorListItem& item, const void* key)
{
    return item.value == *static_cast<const int32_t*>(key);
}

// Compares the whole text, case included. The key must not be null, which SelectText rules out
// before it searches.
bool ListTextMatches(const CEditorListItem& item, const void* key)
{
    return item.text == static_cast<const char*>(key);
}

} // namespace

CEditorListBox::CEditorListBox()
{
    // The row height is read once here; the pitch adds the gap, so a height of 16 gives rows 20
    // apart.
    m_rowHeight = GetEditorRowHeight();
    m_rowPitch = m_rowHeight + kListRowGap;
}

CEditorListBox::~CEditorListBox() = default;

void CEditorListBox::Append(std::unique_ptr<CEditorListItem> item)
{
    m_items.push_back(std::move(item));
    // The content height follows the row count: three rows at a pitch of 20 make 63.
    m_height = m_rowPitch * int(m_items.size()) + 3;
}

void CEditorListBox::AddItem(const char* text, int32_t value)
{
    if (!text)
        return;
    auto item = std::make_unique<CEditorListItem>();
    item->text = text;
    item->value = value;
    Append(std::move(item));
}

void CEditorListBox::AddTwoColumnItem(const char* text, const char* second, int32_t value)
{
    if (!text || !second)
        return;
    auto item = std::make_unique<CEditorListItem>();
    item->text = text;
    item->second = second;
    item->twoColumns = true;
    item->value = value;
    Append(std::move(item));
}

void CEditorListBox::RemoveAt(size_t index)
{
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
    // Rows behind the erased one move down by one, so a kept index could name another row or lie
    // past the end.
    m_selected = -1;
    m_hovered = -1;
}

void CEditorListBox::RemoveValue(int32_t value)
{
    // Returns straight after the removal, so the loop does not go on over shifted indices.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->value == value)
            return RemoveAt(i);
}

void CEditorListBox::RemoveText(const char* text)
{
    if (!text)
        return;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->text == text)
            return RemoveAt(i);
}

void CEditorListBox::Clear()
{
    m_items.clear();
    m_selected = -1;
    m_hovered = -1;
}

void CEditorListBox::Sort()
{
    // The sort moves the owning pointers, not the items, so the item's address still identifies
    // the selected row afterwards. With no selection this is null, which matches no row.
    const CEditorListItem* selected = m_selected >= 0 ? m_items[size_t(m_selected)].get() : nullptr;
    // Byte order: std::string compares as unsigned chars.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const auto& a, const auto& b) { return a->text < b->text; });
    m_selected = -1;
    m_hovered = -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == selected)
            m_selected = int(i);
}

int32_t CEditorListBox::GetSelectedValue() const
{
    // A row may itself carry the value -1; SelectedIndex tells that apart from no selection.
    return m_selected >= 0 ? m_items[size_t(m_selected)]->value : -1;
}

const char* CEditorListBox::GetSelectedText() const
{
    return m_selected >= 0 ? m_items[size_t(m_selected)]->text.c_str() : nullptr;
}

void CEditorListBox::ScrollToSelected()
{
    if (m_scrollBar && m_selected >= 0)
        m_scrollBar->ContentMoved(m_selected * m_rowPitch, m_rowHeight);
}

// Shared search of SelectValue and SelectText. The key is passed untyped and must be of the type
// the match function casts it to. A match keeps the typed text; a miss clears it along with the
// selection.
void CEditorListBox::SelectWhere(bool (*match)(const CEditorListItem&, const void*), const void* key)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (match(*m_items[i], key)) {
            m_selected = int(i);
            ScrollToSelected();
            return;
        }
    }
    m_selected = -1;
    m_typed.clear();
}

void CEditorListBox::SelectValue(int32_t value)
{
    SelectWhere(ListValueMatches, &value);
}

void CEditorListBox::SelectText(const char* text)
{
    if (!text) {
        m_selected = -1;
        m_typed.clear();
        return;
    }
    SelectWhere(ListTextMatches, text);
}

int CEditorListBox::MouseDown(int button, int, int)
{
    if (button == 0 && m_hovered >= 0 && m_hovered < int(m_items.size())) {
        m_selected = m_hovered;
        const CEditorListItem& item = *m_items[size_t(m_selected)];
        // The text handed over points into the row's own string, so a callback that needs it after
        // the row is gone must copy it.
        if (m_function)
            m_function(m_data, item.value, item.text.c_str());
    }
    m_typed.clear();
    return 1;
}

int CEditorListBox::MouseMove(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    return -1;
}

int CEditorListBox::HotkeyTest(int virtualKey, int)
{
    if (virtualKey != kListKeyUp && virtualKey != kListKeyDown)
        return -1;
    // The ends do not wrap around, and without a selection the keys select nothing.
    if (m_selected >= 0) {
        if (virtualKey == kListKeyUp && m_selected > 0)
            --m_selected;
        else if (virtualKey == kListKeyDown && m_selected + 1 < int(m_items.size()))
            ++m_selected;
    }
    ScrollToSelected();
    m_typed.clear();
    return -1;
}

// Each printable character extends the typed text, and the search restarts at the first row. It
// takes the first row that compares equal to or after the typed text, ignoring case: with Apple,
// Bread and Corn, "br" selects Bread, "bz" selects Corn and "z" leaves no selection. Once the
// limit is reached, further characters change nothing.
int CEditorListBox::KeyChar(int character, int)
{
    const unsigned char c = static_cast<unsigned char>(character & 0xFF);
    if (!m_active || !std::isprint(c) || int(m_typed.size()) >= kTypeAheadLimit)
        return -1;
    m_typed += char(c);
    m_selected = -1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (strcasecmp(m_items[i]->text.c_str(), m_typed.c_str()) >= 0) {
            m_selected = int(i);
            ScrollToSelected();
            break;
        }
    }
    return -1;
}

void CEditorListBox::DrawToSurface(CBMSurface* surface, int, int y, int)
{
    // Cleared before the early returns, so a draw that cannot run leaves no row to click.
    m_hovered = -1;
    CFont* normal = GetEditorFont();
    CFont* highlight = GetEditorHighlightFont();
    if (!surface || !normal || !highlight)
        return;
    const int clipTop = surface->top;
    const int clipWidth = surface->right - surface->left;
    const int clipHeight = surface->bottom - surface->top;
    if (clipWidth <= 0 || clipHeight <= 0)
        return;
    uint16_t* pixels = surface->ClipOrigin();
    // The pitch is in bytes and a pixel takes two, so this is the number of pixels from the end of
    // one clip row to the start of the next: pitch 1600 and width 600 give 200.
    const int skip = surface->pitch / 2 - clipWidth;
    for (size_t k = 0; k < m_items.size(); ++k) {
        const CEditorListItem& item = *m_items[k];
        const int top = int(k) * m_rowPitch;
        // The same as asking that rowY below lies between -m_rowPitch and clipHeight, so a row
        // that is partly visible is still drawn.
        if (!(top > clipTop - y - m_rowPitch && top < clipHeight + clipTop - y) || item.text.empty())
            continue;
        const char* next = nullptr;
        // The right edge is measured with the highlight font even for unselected rows, so the
        // hover area does not change with the selection.
        const int right = item.twoColumns
                              ? m_secondColumn + highlight->BreakLine(item.second.c_str(), kMeasureWidth, &next, nullptr)
                              : highlight->BreakLine(item.text.c_str(), kMeasureWidth, &next, nullptr);
        if (m_mouseY >= top && m_mouseY < top + m_rowPitch && m_mouseX < right)
            m_hovered = int(k);
        CFont* font = int(k) == m_selected ? highlight : normal;
        const int rowY = top + y - clipTop;
        if (!item.twoColumns) {
            font->PrintfToSurface(pixels, clipWidth, clipHeight, skip, 0, rowY, "%s", item.text.c_str());
            continue;
        }
        // With the default column at 200, the first text gets 175 pixels. The dots are added after
        // the cut, so they reach into the gap.
        const int fit = font->CharsInWidth(item.text.c_str(), m_secondColumn - kColumnGap);
        if (fit < int(item.text.size())) {
            // A negative count would turn into a huge size_t and keep the whole text, hence the
            // lower bound of 0.
            const std::string cut = item.text.substr(0, size_t(std::max(fit, 0))) + "...";
            font->PrintfToSurface(pixels, clipWidth, clipHeight, skip, 0, rowY, "%s", cut.c_str());
        } else {
            font->PrintfToSurface(pixels, clipWidth, clipHeight, skip, 0, rowY, "%s", item.text.c_str());
        }
        font->PrintfToSurface(pixels, clipWidth, clipHeight, skip, m_secondColumn, rowY, "%s", item.second.c_str());
    }
}
