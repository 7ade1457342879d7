/*
 * Lays out, hit-tests and paints the editor's text widgets on a 16-bit surface. Entries get their
 * positions when they are added, each worked out from the one before it, so the order of adding is
 * the order on screen. Mouse handlers compare the pointer with those stored positions and record
 * highlights and clicks, which the next draw and the caller's polling read. Painting goes through
 * shared helpers that turn positions relative to the clip rectangle into surface pixels. The menus
 * measure with the highlight font, so that font must exist before items are added.
 */
#include "editor/EditorMenuWidgets.h"

#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMSurface.h"
#include "plates/EditorWindow.h"

#include <algorithm>
#include <strings.h>

namespace {

// A null b matches nothing, which lets the Find methods pass a caller's name through unchecked.
bool MenuWidgetNamesMatch(const std::string& a, const char* b)
{
    return b && strcasecmp(a.c_str(), b) == 0;
}

// Null becomes an empty text. The limit counts bytes, so a 70-character label keeps its first 63,
// and a later search for the full label no longer matches the entry.
std::string MenuWidgetText(const char* text)
{
    std::string copy = text ? text : "";
    if (copy.size() > kEditorMenuTextLimit)
        copy.resize(kEditorMenuTextLimit);
    return copy;
}

// The font is used without a check, so callers test it for null first.
int MenuWidgetTextWidth(CFont* font, const char* text)
{
    const char* next = nullptr;
    return font->BreakLine(text, g_ScreenWidth, &next, nullptr);
}

// A picture at (x, y) relative to the clip rectangle's top-left, inside it.
void MenuWidgetBlit(CBMSurface* surface, const TSprite* sprite, int x, int y)
{
    // A pitch below 2 bytes would give a row of zero 16-bit pixels after the halving below.
    if (!surface || !surface->pixels || !sprite || surface->pitch < 2)
        return;
    BlitSpriteClipped16(surface->pixels, sprite, surface->pitch / 2, surface->bottom, surface->left + x,
                        surface->top + y, 0, surface->left, surface->top, surface->right, surface->bottom);
}

// The clip rectangle in the form the font printer takes. The pitch is in bytes and skip in pixels:
// with a pitch of 1600 and a width of 200, 1600 / 2 - 200 = 600 pixels lie between the end of one
// clip row and the start of the next. The constructor reads the surface at once, so a null surface
// must be ruled out before.
struct MenuWidgetClip {
    explicit MenuWidgetClip(const CBMSurface* surface)
        : width(surface->right - surface->left), height(surface->bottom - surface->top),
          pixels(surface->ClipOrigin()), skip(surface->pitch / 2 - width)
    {
    }
    bool Empty() const { return width <= 0 || height <= 0; }
    void Print(CFont* font, int x, int y, const char* text) const
    {
        // The text goes in as an argument, not as the format, so a percent sign in a label is
        // printed as it stands.
        font->PrintfToSurface(pixels, width, height, skip, x, y, "%s", text);
    }
    int width;
    int height;
    uint16_t* pixels;
    int skip;
};

// Both menus clear their rectangle to colour 0, then `print` their entries
// with the editor's normal and highlight fonts when both exist.
template <typename Print>
void DrawMenuWidget(CBMSurface* surface, Print print)
{
    if (!surface || !surface->pixels)
        return;
    // Clearing comes before the font test, so old text disappears even when nothing can be
    // printed.
    surface->FillRect(surface->left, surface->top, surface->right, surface->bottom, 0);
    CFont* normal = GetEditorFont();
    CFont* highlight = GetEditorHighlightFont();
    const MenuWidgetClip clip(surface);
    if (normal && highlight && !clip.Empty())
        print(clip, normal, highlight);
}

} // namespace

// ---- CStateBarControl

CStateBarControl::CStateBarControl()
{
    m_left.Set(kLeftImage, kImageList);
    m_middle.Set(kMiddleImage, kImageList);
    m_right.Set(kRightImage, kImageList);
    m_width = g_ScreenWidth;
    // The height comes from the left end piece, so its image has to be set first.
    m_height = m_left.Height();
}

CStateBarControl::~CStateBarControl() = default;

void CStateBarControl::AddField(const char* name, int width)
{
    if (!name)
        return;
    const int x = m_fields.empty() ? 0 : m_fields.back().x + m_fields.back().width;
    // With a screen width of 800 and a last field at x 700 of width 50, a new width of 100 passes
    // (700 + 100 = 800) and the field starts at 750, while 101 is refused.
    const int lastX = m_fields.empty() ? 0 : m_fields.back().x;
    // A field that would start past the right edge could never show.
    if (lastX + width > g_ScreenWidth || x >= g_ScreenWidth)
        return;
    Field field;
    field.name = name;
    field.x = x;
    field.width = width;
    m_fields.push_back(std::move(field));
}

// Names are not checked for duplicates when added, so a second field of the same name can't be
// reached here. The pointer goes stale once AddField or Clear changes the vector.
CStateBarControl::Field* CStateBarControl::FindMutable(const char* name)
{
    for (Field& field : m_fields)
        if (MenuWidgetNamesMatch(field.name, name))
            return &field;
    return nullptr;
}

const CStateBarControl::Field* CStateBarControl::FindField(const char* name) const
{
    return const_cast<CStateBarControl*>(this)->FindMutable(name);
}

void CStateBarControl::SetFieldText(const char* name, const char* text)
{
    Field* field = FindMutable(name);
    if (!field)
        return;
    // Null text hides the field, while an empty string counts as text that is set.
    field->hasText = text != nullptr;
    field->text = text ? text : "";
}

void CStateBarControl::Clear()
{
    m_fields.clear();
}

void CStateBarControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    if (!surface || !surface->pixels)
        return;
    MenuWidgetBlit(surface, m_left.Sprite(), 0, y);
    // The middle piece repeats while its right edge stays short of the bar's width, then the right
    // end follows directly. With x 0, width 800, a left end of 10 and a middle of 50, the last
    // middle piece starts at 710 and the right end at 760.
    int running = m_left.Width();
    const int middle = m_middle.Width();
    // A missing middle piece would never advance.
    if (middle > 0)
        for (; running + middle - x < m_width; running += middle)
            MenuWidgetBlit(surface, m_middle.Sprite(), running, y);
    MenuWidgetBlit(surface, m_right.Sprite(), running, y);
    CFont* font = GetEditorFont();
    const MenuWidgetClip clip(surface);
    if (!font || clip.Empty())
        return;
    for (const Field& field : m_fields)
        if (field.hasText)
            clip.Print(font, field.x, 2, field.text.c_str());
}

// ---- CEditorMenuBar

CEditorMenuBar::~CEditorMenuBar() = default;

void CEditorMenuBar::AddItem(const char* text)
{
    CFont* font = GetEditorHighlightFont();
    if (!font)
        return;
    CEditorMenuEntry entry;
    entry.text = MenuWidgetText(text);
    // Measures the text after the cut, so the hit area fits what is drawn.
    entry.width = MenuWidgetTextWidth(font, entry.text.c_str());
    // Entries keep a gap of 10 pixels: a first entry of width 30 sits at x 10, the second at 10 +
    // 30 + 10 = 50.
    entry.x = m_entries.empty() ? 10 : m_entries.back().x + m_entries.back().width + 10;
    m_entries.push_back(std::move(entry));
}

const CEditorMenuEntry* CEditorMenuBar::FindItem(const char* text) const
{
    for (const CEditorMenuEntry& entry : m_entries)
        if (MenuWidgetNamesMatch(entry.text, text))
            return &entry;
    return nullptr;
}

void CEditorMenuBar::Clear()
{
    m_entries.clear();
    // The clicked entry points into the deque just emptied, so it must be dropped with it.
    m_clickedEntry = nullptr;
    m_clicked = 0;
}

CEditorMenuEntry* CEditorMenuBar::Highlight(int x, int y, int bottom)
{
    CEditorMenuEntry* hit = nullptr;
    for (CEditorMenuEntry& entry : m_entries) {
        // Both side edges count as inside. Every entry is visited, without an early exit, so
        // highlights left from the previous position are cleared.
        entry.highlighted = !(x < entry.x || x > entry.x + entry.width || y > bottom);
        if (entry.highlighted)
            hit = &entry;
    }
    return hit;
}

int CEditorMenuBar::MouseDown(int, int x, int y)
{
    m_clicked = 0;
    // A press on no entry also resets the clicked entry to null, so polling reports only the
    // latest press.
    m_clickedEntry = Highlight(x, y, 14);
    m_clicked = m_clickedEntry ? 1 : 0;
    return -1;
}

int CEditorMenuBar::MouseMove(int x, int y)
{
    Highlight(x, y, 15);
    return -1;
}

void CEditorMenuBar::DrawToSurface(CBMSurface* surface, int, int, int)
{
    DrawMenuWidget(surface, [this](const MenuWidgetClip& clip, CFont* normal, CFont* highlight) {
        for (const CEditorMenuEntry& entry : m_entries)
            clip.Print(entry.highlighted ? highlight : normal, entry.x, 2, entry.text.c_str());
    });
}

// ---- CEditorPopupMenu

CEditorPopupMenu::~CEditorPopupMenu() = default;

void CEditorPopupMenu::AddItem(const char* text, int32_t value, bool marked)
{
    CFont* font = GetEditorHighlightFont();
    if (!font || !text)
        return;
    CEditorMenuEntry entry;
    entry.text = MenuWidgetText(text);
    entry.value = value;
    entry.marked = marked;
    const int lineHeight = font->LineHeight();
    // The extra 10 pixels match the x at which entries are drawn, the column that holds the mark.
    m_contentWidth = std::max(m_contentWidth, MenuWidgetTextWidth(font, entry.text.c_str()) + 10);
    // With a line height of 12 the entries start at y 2, 16 and 30, and the content height after
    // the third is 42.
    entry.y = m_entries.empty() ? 2 : m_entries.back().y + lineHeight + 2;
    m_contentHeight = entry.y + lineHeight;
    m_entries.push_back(std::move(entry));
}

const CEditorMenuEntry* CEditorPopupMenu::GetActiveItem() const
{
    // The active entry is kept as an index because adding to the vector may move its entries; for
    // the same reason the returned pointer holds only until the next AddItem.
    return m_active >= 0 ? &m_entries[size_t(m_active)] : nullptr;
}

int CEditorPopupMenu::MouseDown(int, int, int y)
{
    m_clicked = 0;
    m_active = -1;
    CFont* font = GetEditorHighlightFont();
    if (!font)
        return -1;
    const int lineHeight = font->LineHeight();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        CEditorMenuEntry& entry = m_entries[i];
        if (entry.y <= y && y <= entry.y + lineHeight) {
            entry.highlighted = true;
            // The state is set before the callback runs, so the callback can already poll the
            // active item and the click.
            m_active = int(i);
            m_clicked = 1;
            if (m_function)
                m_function(m_data, entry.value, 0);
            break;
        }
        entry.highlighted = false;
    }
    return -1;
}

int CEditorPopupMenu::MouseMove(int, int y)
{
    m_clicked = 0;
    m_entered = 0;
    m_active = -1;
    CFont* font = GetEditorHighlightFont();
    const int lineHeight = font ? int(font->LineHeight()) : 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        CEditorMenuEntry& entry = m_entries[i];
        const bool inside = entry.y <= y && y <= entry.y + lineHeight;
        // Only the move that comes onto an entry not yet highlighted reports it as entered and
        // active. A further move within the same entry sets both back, so poll after each move.
        if (inside && !entry.highlighted) {
            m_active = int(i);
            m_entered = 1;
        }
        entry.highlighted = inside;
    }
    return -1;
}

void CEditorPopupMenu::DrawToSurface(CBMSurface* surface, int, int, int)
{
    DrawMenuWidget(surface, [this](const MenuWidgetClip& clip, CFont* normal, CFont* highlight) {
        for (const CEditorMenuEntry& entry : m_entries) {
            clip.Print(entry.highlighted ? highlight : normal, 10, entry.y, entry.text.c_str());
            if (entry.marked)
                clip.Print(highlight, 2, entry.y, "*");
        }
    });
}

// ---- CEditorIndentList

CEditorIndentList::CEditorIndentList()
{
    // Read once here, so the height summed up in AddRow and the spacing used in drawing stay in
    // step.
    m_rowHeight = GetEditorRowHeight();
}

CEditorIndentList::~CEditorIndentList() = default;

void CEditorIndentList::AddRow(const char* text, int32_t level, int32_t value)
{
    if (!text)
        return;
    Row row;
    row.text = text;
    row.level = level;
    row.value = value;
    m_rows.push_back(std::move(row));
    m_height += m_rowHeight + kRowSpacing;
}

void CEditorIndentList::Clear()
{
    m_rows.clear();
    m_height = 0;
}

int CEditorIndentList::MouseMove(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    return -1;
}

void CEditorIndentList::DrawToSurface(CBMSurface* surface, int, int y, int)
{
    CFont* normal = GetEditorFont();
    CFont* highlight = GetEditorHighlightFont();
    if (!surface || !surface->pixels || !normal || !highlight)
        return;
    const MenuWidgetClip clip(surface);
    if (clip.Empty())
        return;
    const int clipLeft = surface->left;
    const int clipTop = surface->top;
    int s = 0;
    for (const Row& row : m_rows) {
        // s is the offset of the row from the top of the list. With a row height of 12 the step is
        // 16, so at y 0 the third row has s 32, its text at 34 and its line at 44.
        const int top = s + y + 2;
        // Rows wholly above or below the clip are skipped, but partly visible ones are still
        // printed.
        if (top + m_rowHeight + kRowSpacing - clipTop > 0 && top - clipTop < clip.height) {
            // Print takes positions relative to the clip, hence the subtraction of clipTop, while
            // DrawLine below gets surface coordinates with clipLeft added.
            clip.Print(normal, row.level * kLevelIndent + 2, top - clipTop, row.text.c_str());
            const int lineY = m_rowHeight + y + s;
            if (row.level > 0 && lineY > clipTop && lineY < clipTop + clip.height)
                surface->DrawLine(row.level * kLevelIndent + clipLeft + 2, lineY, clip.width + clipLeft - 2, lineY,
                                  0xFFFF);
        }
        // Advances for skipped rows too, since the position of later rows depends on it.
        s += m_rowHeight + kRowSpacing;
    }
}
