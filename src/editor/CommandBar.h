// The editor's command bar: a menu bar across the top of the screen whose
// tree of menus is built from a command table. Choosing an item without a
// sub-menu hands its command id to the bar's callback and closes every
// menu; modules check their item of the "Mode" menu and fill the "Extra"
// group while they live.
#pragma once

#include "gui/BMControl.h"
#include "gui/BMSurface.h"
#include "plates/Plate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFont;
struct TSprite;

// Called as (data, command id, value).
using TCommandCallback = void (*)(void* data, int32_t command, intptr_t value);

// One row of a command table: a null text with id 4 is a separator; a null
// text with any other id sets the layout of the parent group to that id;
// {0, null, 5} ends the table.
struct TCommandTableRow {
    int32_t parent;
    const char* text;
    int32_t id;
};

constexpr int32_t kCommandSeparatorRow = 4;
constexpr int32_t kCommandTableEnd = 5;
constexpr int32_t kCommandSeparatorId = -1;
constexpr int32_t kCommandLayoutHorizontal = 1;
constexpr int32_t kCommandLayoutVertical = 2;
constexpr int32_t kCommandGroupExtra = 1006;

// The editor's menus and commands, ended by {0, null, 5}.
extern const TCommandTableRow kEditorCommandTable[];

class CCommandMenu;

struct CCommandMenuItem {
    int32_t id = 0;
    std::string text;
    bool separator = false;
    std::unique_ptr<CCommandMenu> subMenu;
    int32_t x = 0;
    int32_t width = 0;
    bool checked = false;
};

class CCommandMenu {
public:
    // The root starts open, every other menu closed.
    CCommandMenu(TCommandCallback callback, void* data, int32_t groupId, int32_t layout, bool root, bool stretch);
    ~CCommandMenu();
    CCommandMenu(const CCommandMenu&) = delete;
    CCommandMenu& operator=(const CCommandMenu&) = delete;

    // True when this menu or one below took the item.
    bool AddItem(int32_t parent, const char* text, int32_t id);
    void SetLayout(int32_t groupId, int32_t layout);
    void ClearGroup(int32_t groupId);
    void CheckItem(int32_t id, bool on);
    void CloseAll();
    bool IsAnyOpen() const;
    void Hover(int x, int y);
    // True when this menu or one below held the point.
    bool Click(int x, int y);
    // Whether the point lies inside this or any open menu below.
    bool Holds(int x, int y) const;
    // Builds the picture when there is none, paints it and hands it to the
    // renderer (none: only painted); open menus only, depth-first.
    void Draw(VorskedRenderer* renderer, int* depth);

    // The menu opened by the item with that id, at any depth; null when
    // none.
    CCommandMenu* FindGroup(int32_t groupId);
    const CCommandMenuItem* FindItem(int32_t id) const;
    int32_t GroupId() const { return m_groupId; }
    int32_t Layout() const { return m_layout; }
    bool IsOpen() const { return m_open; }
    int32_t Highlighted() const { return m_highlighted; }
    void SetPosition(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    int32_t X() const { return m_x; }
    int32_t Y() const { return m_y; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t RowHeight() const { return m_rowHeight; }
    int Count() const { return int(m_items.size()); }
    const CCommandMenuItem& Item(int index) const { return *m_items[size_t(index)]; }
    bool HasPicture() const { return m_sprite != nullptr; }
    // The picture as the last draw left it.
    const std::vector<uint16_t>& Pixels() const { return m_pixels; }

private:
    void Append(const char* text, int32_t id);
    void DropPicture();
    void BuildPicture();
    void PlaceSubMenus();
    void Paint();
    // The index of the item whose cell holds the point, -1 for none.
    int ItemAt(int x, int y) const;
    int TextWidth(const char* text) const;

    int32_t m_x = 0;
    int32_t m_y = 0;
    TCommandCallback m_callback;
    void* m_data;
    int32_t m_groupId;
    int32_t m_layout;
    bool m_open;
    int32_t m_highlighted = -1;
    std::vector<std::unique_ptr<CCommandMenuItem>> m_items;
    std::vector<uint16_t> m_pixels;
    TSprite* m_sprite = nullptr;
    CBMSurface m_surface;
    int32_t m_width = 0;
    int32_t m_height = 0;
    CFont* m_normalFont;
    CFont* m_highlightFont;
    CFont* m_checkFont;
    int32_t m_rowHeight;
    bool m_stretch;
    bool m_root;
};

class CCommandBar : public CPlate {
public:
    // The root menu: group 0, a horizontal bar at (x, y).
    CCommandBar(TCommandCallback callback, void* data, int x, int y, bool stretch);
    ~CCommandBar() override;

    void AddItems(const TCommandTableRow* table);
    void AddItem(int32_t parent, const char* text, int32_t id) { m_root->AddItem(parent, text, id); }
    void SetLayout(int32_t groupId, int32_t layout) { m_root->SetLayout(groupId, layout); }
    void ClearGroup(int32_t groupId) { m_root->ClearGroup(groupId); }
    void CheckItem(int32_t id, bool on) { m_root->CheckItem(id, on); }
    void CloseAll() { m_root->CloseAll(); }
    bool IsAnyOpen() const { return m_root->IsAnyOpen(); }
    CCommandMenu* Root() const { return m_root.get(); }
    // The first screen row below the bar: windows opened there leave its
    // menus free.
    int32_t Bottom() const { return m_root->Y() + m_root->RowHeight() + 2; }

    int GetResizeDirection(int, int) override { return 0; }
    // Inside an open menu, or anywhere while a menu below the bar is open.
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int, int, int, int) override { return IsAnyOpen(); }
    int KeyDown(int, int) override { return IsAnyOpen(); }
    int Char(int, intptr_t) override { return IsAnyOpen(); }
    int KeyUp(int, int) override { return IsAnyOpen(); }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int) override {}
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

private:
    // Every menu's callback: the bar's callback, then every menu closes.
    static void Dispatch(void* data, int32_t command, intptr_t value);
    void Deliver(int32_t command, intptr_t value);

    TCommandCallback m_callback;
    void* m_data;
    std::unique_ptr<CCommandMenu> m_root;
    // A command chosen during a click waits until the click has passed
    // through every menu: the callback may clear groups.
    bool m_inClick = false;
    std::vector<std::pair<int32_t, intptr_t>> m_pending;
};
