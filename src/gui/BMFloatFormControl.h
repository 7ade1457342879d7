// Freely placed controls ("icons"), each at its own position and known by
// an integer key: the quick bar. Icons may be counted (the count drawn on
// them, 0 drawing them disabled) and may belong to an entry whose value
// shows or hides them and whose state disables them. A right click on an
// icon hides its entry. Icons take their hotkeys from the icon key list and
// leave their positions in the persistent store when the form goes.
#pragma once

#include "gui/BMControl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The callback id every quick-bar icon calls, with its key as argument.
constexpr int kQuickBarCallbackId = 2000000;

class CBMFloatFormControl : public CBMControl {
public:
    CBMFloatFormControl();
    ~CBMFloatFormControl() override;

    // The form owns the control unless it only raised an existing icon's
    // count (then the caller keeps it). Returns the icon's index.
    int AddControl(CBMControl* control, int x, int y, int key, int counted, int entry);
    // An animated button from the twelve look values (kind, number, list for
    // normal, highlight, pressed and disabled), or one more of an existing
    // counted icon.
    int AddIcon(int key, int x, int y, const int32_t looks[12], const char* tooltip, int counted, int entry);
    int FindIcon(int key) const;
    void SetIconCount(int key, int count);
    // Places an existing icon anew.
    void MoveIcon(int key, int x, int y);
    void RemoveIcon(int key);
    // Takes the control's icon out without deleting the control; the new
    // icon count.
    int RemoveControl(CBMControl* control);
    void RemoveIconsOfEntry(int entry);
    void ResetIconCount(int entry);
    void SetIconOverride(int key, int value);
    void SnapToGrid(int cellWidth, int cellHeight, int entry);
    int GetControlKey(CBMControl* control) const;
    void SetIconCallback(CBMControl* control, int key);
    int IsIconVisible(int index) const;
    int IsIconDisabled(int index) const;

    int SetEntryValue(int id, int value);
    int GetEntryValue(int id);
    int FindEntry(int id);
    void SetEntryState(int position, int state);

    int IconCount() const { return int(m_icons.size()); }
    CBMControl* IconControl(int index) const { return m_icons[std::size_t(index)].control; }
    int IconX(int index) const { return m_icons[std::size_t(index)].x; }
    int IconY(int index) const { return m_icons[std::size_t(index)].y; }
    int IconKey(int index) const { return m_icons[std::size_t(index)].key; }
    int IconCountOf(int index) const { return m_icons[std::size_t(index)].count; }
    int IconSelected(int index) const { return m_icons[std::size_t(index)].selected; }
    int IconEntry(int index) const { return m_icons[std::size_t(index)].entry; }

    CBMControl* MatchName(const char* name) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;

private:
    struct Icon {
        CBMControl* control;
        int32_t x, y;
        int32_t selected;
        int32_t key;
        int32_t count; // -1 not counted
        int32_t entry; // -1 none
        int32_t override_;
    };
    struct Entry {
        int32_t id, value, state;
    };
    // The icons that take keys: not disabled and not at count 0.
    bool TakesKeys(int index) const { return !IsIconDisabled(index) && m_icons[std::size_t(index)].count != 0; }
    void ClearTooltipOf(const Icon& icon);
    void ClampIcon(Icon& icon, int areaWidth, int areaHeight);
    // The visible icons, last first, clamped into the area and drawn by
    // `draw(icon, state)`; the form's size grows to hold them.
    template <class DrawIcon>
    void DrawIcons(int areaWidth, int areaHeight, DrawIcon&& draw);
    void BringSelectedToFront();
    template <class Ask>
    int AskKeyIcons(Ask&& ask);

    std::vector<Icon> m_icons;
    std::vector<Entry> m_entries;
    int32_t m_cachedId = -1;
    int32_t m_cachedPosition = -1;
    int32_t m_rightIcon = -1;
    int32_t m_rightX = -999999;
    int32_t m_rightY = -999999;
    int32_t m_areaWidth;
    int32_t m_areaHeight;
};

// The quick bar's form, set by the plate that holds it; null when none.
extern CBMFloatFormControl* g_QuickBarForm;
// The control's key in the quick-bar form, -1 when it is not there.
int GetQuickBarKey(CBMControl* control);
