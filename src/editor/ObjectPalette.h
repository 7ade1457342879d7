// The object editor's pictures of the meta objects to place: a palette
// control that shows one picture per group of `NatureGroups` (or of
// `NatureLocations`) and, after a click on a group, one per entry; a click
// on an entry tells the callback (data, group * 65536 + 1 + entry, 0). The
// value 0 is reserved: the control or its window is going away (the sender
// is then the palette or the overview window). Two windows hold it: the thin
// palette window and the overview window with a list of the group names.
#pragma once

#include "gui/BMControl.h"
#include "plates/EditorWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

class CControlPlate;
class CEditorListBox;
class CObjectGroupList;

constexpr int kObjectPaletteWidth = 64;
// A picture's row is this high, or as high as a taller picture.
constexpr int kObjectPaletteRowHeight = 64;
constexpr int kObjectGroupWindowWidth = 112;
constexpr int kObjectGroupWindowHeight = 480;
constexpr int kObjectOverviewWidth = 580;
constexpr int kObjectOverviewHeight = 349;
constexpr char kObjectGroupWindowLayout[] = "Object Group Window II";
constexpr char kObjectOverviewLayout[] = "ObjectOverviewDialog";
// The ids under which the two windows remember their positions.
constexpr int32_t kObjectGroupWindowId = 1;
constexpr int32_t kObjectOverviewWindowId = 3;

// The choice value of an entry.
constexpr int32_t ObjectPaletteChoice(int32_t group, int32_t entry)
{
    return group * 65536 + 1 + entry;
}

class CObjectPalette : public CBMControl {
public:
    // Shows the group pictures; `owner` is only kept.
    explicit CObjectPalette(void* owner);
    // Tells the callback (data, 0, this), then releases the pictures.
    ~CObjectPalette() override;

    void SetCallback(TBMCallback function, void* data);
    // One picture per group of `NatureGroups`.
    void ShowGroups();
    // The entries of group `index` of `NatureLocations` or `NatureGroups`;
    // nothing for -1 or an index past the list.
    void ShowEntries(int32_t index, bool fromLocations);

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int, int, int) override { return -1; }
    int MouseMove(int x, int y) override;
    int HotkeyTest(int, int) override { return -1; }
    int KeyChar(int, int) override { return -1; }
    int KeyBindingInput(int, int) override { return -1; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 1; }

    void* Owner() const { return m_owner; }
    int32_t CurrentGroup() const { return m_currentGroup; }
    int32_t ShownCount() const { return int32_t(m_slots.size()); }
    bool FromLocations() const { return m_locations; }
    bool Dirty() const { return m_dirty; }
    // The image slot of picture i, -1 for none.
    int32_t Slot(int32_t i) const { return m_slots[size_t(i)]; }
    // The image of picture i (the first part's object type), -1 for none.
    int32_t Image(int32_t i) const { return m_images[size_t(i)]; }

    // The GUI button that returns the palette from a group's entries to the
    // groups.
    static constexpr int kShowGroupsButton = 1;
    // The custom control the palette takes in the layouts.
    static constexpr int kPaletteObject = 0;
    // The button's handler: data is the palette.
    static void OnShowGroups(void* data, int32_t, intptr_t);

private:
    void Release();
    const CObjectGroupList* ShownList() const;
    // Pictures of the meta objects in order; stops with the message (and
    // nothing shown) at an object type past image list 0.
    void Load(const std::vector<int32_t>& metas);
    // Picture i's row: 64 pixels, or its sprite's height when taller.
    int32_t RowHeight(size_t i) const;
    // The picture whose row holds y, -1 outside every row.
    int32_t RowAt(int32_t y) const;

    void* m_owner;
    std::vector<int32_t> m_slots;
    std::vector<int32_t> m_images;
    int32_t m_currentGroup = -1;
    TBMCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    int32_t m_lastMouseX = -1;
    int32_t m_lastMouseY = -1;
    bool m_dirty = true;
    bool m_locations = false;
};

// The thin palette window: a draggable control plate of 112 × 480 around
// the layout "Object Group Window II" holding a palette that tells
// `callback`; *palette (when given) receives the palette. The caller puts it
// on the editor's layer (`OpenEditorWindow` with `kObjectGroupWindowId`).
CControlPlate* CObjectGroupWindow2(void* owner, TBMCallback callback, void* data, CObjectPalette** palette);

// The overview window: the group names (or the location names) in a list
// beside a palette of the chosen one's entries.
class CObjectOverviewDialog : public CEditorWindow {
public:
    static constexpr int kListObject = 1;
    static constexpr int kLocationsButton = 2;
    static constexpr int kGroupsButton = 3;
    static constexpr int kUnusedButton = 4;
    static constexpr int kCloseButton = 5;

    // The palette's choices reach `callback` as choices of `NatureGroups`,
    // also those made among the locations; the window tells it (data, 0,
    // this) when it goes.
    CObjectOverviewDialog(void* owner, TBMCallback callback, void* data);
    ~CObjectOverviewDialog() override;

    // The list's choice: the palette shows that group's entries.
    void OnListSelect(int32_t value);
    void ShowLocations();
    void ShowGroups();
    void OnClose();

    CObjectPalette* Palette() const { return m_palette; }
    CEditorListBox* List() const { return m_list; }
    bool ListsLocations() const { return m_listsLocations; }

private:
    void FillList(const CObjectGroupList* groups, const char* unnamed);
    static void ListSelected(void* data, int32_t value, const char* text);
    // A location's entry is passed on as the same meta object's entry of
    // the groups, which is how the owner reads every choice.
    static void PaletteChose(void* data, int32_t value, intptr_t sender);
    static void LocationsPressed(void* data, int32_t, intptr_t);
    static void GroupsPressed(void* data, int32_t, intptr_t);
    static void ClosePressed(void* data, int32_t, intptr_t);

    TBMCallback m_callback;
    void* m_data;
    CObjectPalette* m_palette;
    CEditorListBox* m_list;
    std::unique_ptr<CObjectPalette> m_ownPalette;
    std::unique_ptr<CEditorListBox> m_ownList;
    bool m_listsLocations = false;
};
