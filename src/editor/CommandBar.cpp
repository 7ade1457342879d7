/*
 * Builds a tree of menus from a flat table, paints each open menu into its own pixel buffer and
 * turns mouse input into commands. The bar owns the root menu and passes it hovers, clicks and
 * draws, which the menus hand down to their sub-menus. Drawing also fixes the sizes and positions
 * that hit tests read, so a menu can be hit only after it has been drawn. A chosen command travels
 * back through Dispatch, which holds it until the click has left the tree, and then Deliver calls
 * the owner and closes the menus.
 */
#include "editor/CommandBar.h"

#include "editor/EditorServices.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "plates/EditorWindow.h"

#include <algorithm>

namespace {

constexpr uint16_t kCommandMenuFill = 0x0101;
constexpr uint16_t kCommandMenuEdge = 0xFFFF;
// Added after each label in the bar; it belongs to no item, so a click between two labels hits
// nothing.
constexpr int kCommandBarGap = 20;
constexpr int kCommandListMargin = 12;
// Far wider than a label needs, so that BreakLine measures the text as one line.
constexpr int kCommandMeasureWidth = 100000;

} // namespace

// Order matters: a row is placed under an item that is already in the tree, so 3002 has to be
// added to group 1003 before its own sizes 3005 to 3007. An item becomes a sub-menu when its first
// child arrives.
const TCommandTableRow kEditorCommandTable[] = {
    {0, "File", 1002},
    {0, "World", 1003},
    {0, "Mode", 1004},
    {0, "Extra", 1006},
    {0, "View", 1005},
    {0, "Help", 1007},

    {1002, "Save", 2001},
    {1002, nullptr, kCommandSeparatorRow},
    {1002, "Inventories", 2002},
    {1002, "VarData", 2003},
    {1002, "Update parents with items.dat", 2013},
    {1002, nullptr, kCommandSeparatorRow},
    {1002, "Update Cube Data", 2009},
    {1002, "Remove Doubles", 2010},
    {1002, nullptr, kCommandSeparatorRow},
    {1002, "Export Story", 2006},
    {1002, "Export Regions", 2008},
    {1002, "Export Keylist", 2012},
    {1002, nullptr, kCommandSeparatorRow},
    {1002, "Edit Traps", 2005},
    {1002, nullptr, kCommandSeparatorRow},
    {1002, "Generate Monsters", 2007},
    {1002, "Generate Books", 2011},
    {1002, "Generare Dungeon Shroud", 2014},
    {1002, nullptr, kCommandSeparatorRow},
    {1002, "Exit", 2004},

    {1003, "Select Map...", 3001},
    {1003, nullptr, kCommandSeparatorRow},
    {1003, "Upper World Screenshot", 3002},
    {1003, "Lower World Screenshot", 3003},
    {1003, "Complete Screenshot", 3004},
    {1003, nullptr, kCommandSeparatorRow},
    {1003, "Goto...", 3014},
    {3002, "1024 x 1024", 3005},
    {3002, "2048 x 2048", 3006},
    {3002, "4096 x 4096", 3007},
    {3003, "1024 x 1024", 3008},
    {3003, "2048 x 2048", 3009},
    {3003, "4096 x 4096", 3010},
    {3004, "1024 x 1024", 3011},
    {3004, "2048 x 2048", 3012},
    {3004, "4096 x 4096", 3013},
    {3004, "Maximum", 3020},
    {3014, "Position", 3015},
    {3014, "Location", 3016},
    {3014, "Zandre", 3017},

    {1004, "Objects", 4001},
    {1004, "Tiles", 4002},
    {1004, "Walls", 4003},
    {1004, "Accessories", 4004},
    {1004, "Regions", 4005},
    {1004, "Locations", 4006},
    {1004, "Monster/Eggs", 4007},
    {1004, "NPCs", 4008},
    {1004, "Cell Height", 4009},
    {1004, "Tile Height", 4010},
    {1004, "Plateau Mode", 4011},
    {1004, "Roof Mode", 4012},
    {1004, "Cameras", 4013},
    {1004, "Forests", 4014},
    {1004, "Birds", 4016},
    {1004, "Trasure", 4017},
    {1004, "Properties", 4018},
    {1004, "Object Owners", 4019},
    {1004, "Wall Types", 4020},
    {1004, "Cubes", 4021},

    {1005, "Objects", 5009},
    {1005, "Roofs", 5014},
    {1005, nullptr, kCommandSeparatorRow},
    {1005, "Object Cubes", 5004},
    {1005, "Ground Cubes", 5005},
    {1005, nullptr, kCommandSeparatorRow},
    {1005, "Cell Heights", 5002},
    {1005, "Cell Grid", 5003},
    {1005, "Used Cells", 5006},
    {1005, nullptr, kCommandSeparatorRow},
    {1005, "Tile Grid", 5001},
    {1005, "Tile Scheme", 5007},
    {1005, "Tile Height", 5010},
    {1005, nullptr, kCommandSeparatorRow},
    {1005, "Illegal Heights", 5011},
    {1005, nullptr, kCommandSeparatorRow},
    {1005, "Overview Mode", 5012},
    {1005, nullptr, kCommandSeparatorRow},
    {1005, "Save View", 5008},

    {1007, "*LOL* ...and still somebody is trying...", 1001},

    {0, nullptr, kCommandTableEnd},
};

// ---- CCommandMenu

CCommandMenu::CCommandMenu(TCommandCallback callback, void* data, int32_t groupId, int32_t layout, bool root,
                           bool stretch)
    : m_callback(callback), m_data(data), m_groupId(groupId), m_layout(layout), m_open(root),
      m_normalFont(GetEditorFont()), m_highlightFont(GetEditorHighlightFont()),
      m_checkFont(g_BMGui ? g_BMGui->GetFont(10) : nullptr), m_rowHeight(GetEditorRowHeight()), m_stretch(stretch),
      m_root(root)
{
}

CCommandMenu::~CCommandMenu()
{
    DropPicture();
}

// The sprite was made over m_pixels, so it is released before the buffer is emptied. The next Draw
// builds both again.
void CCommandMenu::DropPicture()
{
    if (m_sprite) {
        ReleaseSpriteTexture(m_sprite, 0);
        FreeSprite(&m_sprite);
    }
    m_pixels.clear();
}

void CCommandMenu::Append(const char* text, int32_t id)
{
    auto item = std::make_unique<CCommandMenuItem>();
    item->separator = text == nullptr;
    item->id = text ? id : kCommandSeparatorId;
    item->text = text ? text : "";
    m_items.push_back(std::move(item));
    // The picture is sized for the items it was built with.
    DropPicture();
}

// Depth-first search for the group. An existing sub-menu answers for its own id; an item without
// one that bears the parent id gets a new vertical sub-menu, closed at first. False means that no
// such group or item exists, and the bar's AddItem ignores that, so the row is dropped silently.
bool CCommandMenu::AddItem(int32_t parent, const char* text, int32_t id)
{
    if (parent == m_groupId) {
        Append(text, id);
        return true;
    }
    CCommandMenuItem* owner = nullptr;
    for (auto& item : m_items) {
        if (item->subMenu) {
            if (item->subMenu->AddItem(parent, text, id))
                return true;
        } else if (item->id == parent) {
            owner = item.get();
            break;
        }
    }
    if (!owner)
        return false;
    owner->subMenu =
        std::make_unique<CCommandMenu>(m_callback, m_data, parent, kCommandLayoutVertical, false, false);
    owner->subMenu->Append(text, id);
    return true;
}

void CCommandMenu::SetLayout(int32_t groupId, int32_t layout)
{
    if (groupId == m_groupId) {
        m_layout = layout;
        DropPicture();
        return;
    }
    for (auto& item : m_items) {
        if (item->id == groupId) {
            // Replaces a sub-menu already there together with its items, so a group's layout has
            // to be set before its items are added.
            item->subMenu = std::make_unique<CCommandMenu>(m_callback, m_data, groupId, layout, false, false);
            return;
        }
    }
    for (auto& item : m_items)
        if (item->subMenu)
            item->subMenu->SetLayout(groupId, layout);
}

// The item that opens the group keeps its now empty sub-menu, so clicking it still toggles a menu
// instead of sending a command. The highlight is an index into the items and has to go with them.
void CCommandMenu::ClearGroup(int32_t groupId)
{
    if (groupId == m_groupId) {
        m_items.clear();
        m_highlighted = -1;
        DropPicture();
        return;
    }
    for (auto& item : m_items)
        if (item->subMenu)
            item->subMenu->ClearGroup(groupId);
}

// Marks every item with the id, at any depth. The picture can stay, since Paint reads the mark
// afresh at each draw.
void CCommandMenu::CheckItem(int32_t id, bool on)
{
    for (auto& item : m_items) {
        if (item->id == id)
            item->checked = on;
        if (item->subMenu)
            item->subMenu->CheckItem(id, on);
    }
}

void CCommandMenu::CloseAll()
{
    for (auto& item : m_items)
        if (item->subMenu)
            item->subMenu->CloseAll();
    // The root is the bar itself and stays open; Draw and Click would do nothing on it otherwise.
    if (!m_root)
        m_open = false;
}

bool CCommandMenu::IsAnyOpen() const
{
    if (!m_root)
        return m_open;
    for (const auto& item : m_items)
        if (item->subMenu && item->subMenu->IsAnyOpen())
            return true;
    return false;
}

CCommandMenu* CCommandMenu::FindGroup(int32_t groupId)
{
    if (groupId == m_groupId)
        return this;
    for (auto& item : m_items)
        if (item->subMenu)
            if (CCommandMenu* found = item->subMenu->FindGroup(groupId))
                return found;
    return nullptr;
}

// Looks only at this menu's own items, unlike FindGroup, which goes through the whole tree below.
const CCommandMenuItem* CCommandMenu::FindItem(int32_t id) const
{
    for (const auto& item : m_items)
        if (item->id == id)
            return item.get();
    return nullptr;
}

// Takes the wider of the normal and highlight fonts, so that an item keeps its place and fits when
// the highlight moves onto it.
int CCommandMenu::TextWidth(const char* text) const
{
    int width = 0;
    for (CFont* font : {m_normalFont, m_highlightFont}) {
        if (!font || !*text)
            continue;
        const char* next = nullptr;
        width = std::max(width, font->BreakLine(text, kCommandMeasureWidth, &next, nullptr));
    }
    return width;
}

// In the bar the item's own x and width decide; in a list the full menu width counts and the row
// follows from the height: with rows of 16, dy 0 to 15 is item 0 and 16 to 31 is item 1. Before
// the first BuildPicture the widths are zero and nothing is hit.
int CCommandMenu::ItemAt(int x, int y) const
{
    const int dx = x - m_x;
    const int dy = y - m_y;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const CCommandMenuItem& item = *m_items[i];
        if (m_layout == kCommandLayoutHorizontal) {
            if (item.x <= dx && dx < item.x + item.width && dy >= 0 && dy < m_rowHeight)
                return int(i);
        } else if (dx >= 0 && dx < m_width && int(i) * m_rowHeight <= dy && dy < (int(i) + 1) * m_rowHeight) {
            return int(i);
        }
    }
    return -1;
}

bool CCommandMenu::Holds(int x, int y) const
{
    if (m_open && HasPicture() && x >= m_x && y >= m_y && x < m_x + m_width && y < m_y + m_height)
        return true;
    for (const auto& item : m_items)
        if (item->subMenu && item->subMenu->Holds(x, y))
            return true;
    return false;
}

// Each open menu sets its own highlight, so a parent loses its highlight once the pointer moves
// into its sub-menu. A closed menu keeps the one it had.
void CCommandMenu::Hover(int x, int y)
{
    if (m_open)
        m_highlighted = ItemAt(x, y);
    for (auto& item : m_items)
        if (item->subMenu)
            item->subMenu->Hover(x, y);
}

// An item without a sub-menu sends its id; one with a sub-menu toggles it, so a second click on
// "File" closes it again. The point is then offered to the sub-menus too, since an open one may
// lie outside this menu.
bool CCommandMenu::Click(int x, int y)
{
    if (!m_open)
        return false;
    const int hit = ItemAt(x, y);
    if (hit >= 0) {
        CCommandMenuItem& chosen = *m_items[size_t(hit)];
        if (m_callback && !chosen.subMenu)
            m_callback(m_data, chosen.id, 0);
        // Open siblings are closed with everything below them, which leaves one branch open at
        // this level.
        for (auto& item : m_items)
            if (item.get() != &chosen && item->subMenu && item->subMenu->m_open)
                item->subMenu->CloseAll();
        if (chosen.subMenu)
            chosen.subMenu->m_open = !chosen.subMenu->m_open;
    }
    bool below = false;
    for (auto& item : m_items)
        if (item->subMenu && item->subMenu->Click(x, y))
            below = true;
    // A point that neither this menu nor one below holds closes the sub-menus; at the root, that
    // makes a click elsewhere dismiss them all.
    if (hit < 0 && !below)
        for (auto& item : m_items)
            if (item->subMenu)
                item->subMenu->CloseAll();
    return hit >= 0 || below;
}

// Sizes the menu from its items and creates the buffer, the sprite and the surface over it. Labels
// 30 and 40 wide in a bar start at 0 and 50, and the width is 110 less the last gap, 90. A list of
// three rows of 16 is 52 high.
void CCommandMenu::BuildPicture()
{
    if (m_layout == kCommandLayoutHorizontal) {
        m_height = m_rowHeight + 2;
        int running = 0;
        for (auto& item : m_items) {
            item->x = running;
            item->width = TextWidth(item->text.c_str());
            running += item->width + kCommandBarGap;
        }
        // A stretched bar reaches from its x to the right edge of the screen, so the position must
        // be set before the first build.
        m_width = m_stretch ? g_ScreenWidth - m_x : std::max(running - kCommandBarGap, 0);
    } else {
        int widest = 0;
        for (const auto& item : m_items)
            widest = std::max(widest, TextWidth(item->text.c_str()));
        m_width = widest + kCommandListMargin;
        m_height = int(m_items.size()) * m_rowHeight + 4;
    }
    // At least one pixel each way, so that a bar without items still gets a buffer for its sprite.
    const int w = std::max(m_width, 1);
    const int h = std::max(m_height, 1);
    m_pixels.assign(size_t(w) * size_t(h), 0);
    m_sprite = MakeRectShapeSprite(m_pixels.data(), w, h, 0);
    const int is565 = g_BMGui && g_BMGui->Surface() ? g_BMGui->Surface()->is565 : 1;
    // The surface keeps working on this buffer, so it is set up anew at each build. The pitch is
    // in bytes, two for each pixel.
    m_surface.Init(m_pixels.data(), 0, 0, w, h, w * 2, is565);
}

// A sub-menu hangs below its item in the bar and to the right of its row in a list, so it never
// covers the item that opens it. Closed ones are placed too and are therefore in position when a
// click opens them.
void CCommandMenu::PlaceSubMenus()
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        CCommandMenu* sub = m_items[i]->subMenu.get();
        if (!sub)
            continue;
        if (m_layout == kCommandLayoutHorizontal) {
            sub->m_x = m_x + m_items[i]->x;
            sub->m_y = m_y + m_rowHeight;
        } else {
            sub->m_x = m_x + m_width;
            sub->m_y = m_y + int(i) * m_rowHeight;
        }
    }
}

// Repaints the whole picture at each draw, which is how changes of highlight and check mark reach
// the screen. A separator has no text and shows as an empty row.
void CCommandMenu::Paint()
{
    const int w = m_surface.width;
    const int h = m_surface.height;
    std::fill(m_pixels.begin(), m_pixels.end(), kCommandMenuFill);
    m_surface.DrawRect(0, 0, w, h, kCommandMenuEdge);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const CCommandMenuItem& item = *m_items[i];
        CFont* font = int(i) == m_highlighted ? m_highlightFont : m_normalFont;
        const int rowY = int(i) * m_rowHeight + 2;
        if (font && !item.text.empty()) {
            // Labels go through "%s" so that a percent sign in one is not read as a format.
            if (m_layout == kCommandLayoutHorizontal)
                font->PrintfToSurface(m_pixels.data(), w, h, 0, item.x, 0, "%s", item.text.c_str());
            else
                font->PrintfToSurface(m_pixels.data(), w, h, 0, 10, rowY, "%s", item.text.c_str());
        }
        // The mark sits at x 4, left of the text at 10; the bar has no room for one before its
        // labels.
        if (m_layout != kCommandLayoutHorizontal && item.checked && m_checkFont)
            m_checkFont->PrintfToSurface(m_pixels.data(), w, h, 0, 4, rowY, "%s", "*");
    }
}

// A closed menu ends the walk here, so nothing below it is drawn either. The depth may be null
// only when there is no renderer.
void CCommandMenu::Draw(VorskedRenderer* renderer, int* depth)
{
    if (!m_open)
        return;
    if (!m_sprite)
        BuildPicture();
    // Needs the item positions and the width from BuildPicture, and must come before the sub-menus
    // draw themselves.
    PlaceSubMenus();
    Paint();
    for (auto& item : m_items)
        if (item->subMenu)
            item->subMenu->Draw(renderer, depth);
    if (renderer) {
        // The pixels changed under the sprite.
        ReleaseSpriteTexture(m_sprite, 0);
        renderer->DrawSprite(m_sprite, m_x, m_y, *depth, 0, 0, 0, 0);
    }
    // One depth step for each menu drawn, sub-menus first: starting at 100 with one list open, the
    // list takes 100 and the bar 99.
    if (depth)
        --*depth;
}

// ---- CCommandBar

CCommandBar::CCommandBar(TCommandCallback callback, void* data, int x, int y, bool stretch)
    : m_callback(callback), m_data(data),
      m_root(std::make_unique<CCommandMenu>(Dispatch, this, 0, kCommandLayoutHorizontal, true, stretch))
{
    // The menus hold this bar's address as their callback data, so the bar must stay where it was
    // built.
    m_root->SetPosition(x, y);
}

CCommandBar::~CCommandBar()
{
    if (g_CommandBar == this)
        g_CommandBar = nullptr;
}

void CCommandBar::AddItems(const TCommandTableRow* table)
{
    if (!table)
        return;
    // Only the full triple ends the table; a null text under another parent is a separator or a
    // layout, so {1004, null, 1} would lay group 1004 out horizontally.
    for (const TCommandTableRow* row = table; !(row->parent == 0 && !row->text && row->id == kCommandTableEnd);
         ++row) {
        if (row->text || row->id == kCommandSeparatorRow)
            AddItem(row->parent, row->text, row->id);
        else
            SetLayout(row->parent, row->id);
    }
}

// During a click the menus are still looping over their items, and a callback that clears a group
// would destroy what they are looping over, so the command is queued. Outside a click it is
// delivered at once.
void CCommandBar::Dispatch(void* data, int32_t command, intptr_t value)
{
    auto* bar = static_cast<CCommandBar*>(data);
    if (bar->m_inClick)
        bar->m_pending.emplace_back(command, value);
    else
        bar->Deliver(command, value);
}

void CCommandBar::Deliver(int32_t command, intptr_t value)
{
    if (m_callback)
        m_callback(m_data, command, value);
    // Runs on the bar after the callback returns, so the callback must not destroy the bar.
    CloseAll();
}

// While a menu is open the bar claims every point, so that a click elsewhere reaches Click and
// closes the menus.
int CCommandBar::HitTest(int x, int y)
{
    return m_root->Holds(x, y) || IsAnyOpen() ? 1 : 0;
}

int CCommandBar::MouseMove(int x, int y)
{
    m_root->Hover(x, y);
    return IsAnyOpen();
}

int CCommandBar::MouseDown(int, int x, int y)
{
    m_inClick = true;
    m_root->Click(x, y);
    m_inClick = false;
    std::vector<std::pair<int32_t, intptr_t>> pending;
    // The queue is moved to a local list first, so a callback that leads to another click cannot
    // change the list being walked.
    pending.swap(m_pending);
    for (const auto& [command, value] : pending)
        Deliver(command, value);
    // Read after delivery: zero once a command has closed the menus, nonzero when the click has
    // left one open.
    return IsAnyOpen();
}

// The given position is ignored; the root draws at the one set in the constructor or through
// SetPosition.
void CCommandBar::Draw(VorskedRenderer* renderer, int, int, int* depth)
{
    m_root->Draw(renderer, depth);
}
