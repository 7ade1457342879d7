/*
 * Keeps a list of freely placed icons and passes mouse, key and draw calls on to their controls.
 * List order is stacking order: presses are offered from index 0 on and drawing runs from the last
 * index down, so index 0 lies on top. Whether an icon is shown comes from its override or, failing
 * that, from the value of its entry; a count of 0 keeps it in place but drawn as disabled. Indexes
 * shift when icons are removed or brought to the front, so callers name icons by key. The
 * destructor stores the positions and then deletes the controls still held.
 */
#include "gui/BMFloatFormControl.h"

#include "core/EventKeyTable.h"
#include "core/Persist.h"
#include "graphics/Font.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMGui.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMSurface.h"
#include "platform/win32/WinUser.h"

#include <algorithm>
#include <cstdlib>

CBMFloatFormControl* g_QuickBarForm = nullptr;

namespace {

constexpr int kCountFont = 4;
constexpr int32_t kPersistIconKey = 2;

// Icons learn their size by being drawn once.
void MeasureControl(CBMControl* control)
{
    uint16_t pixel = 0;
    CBMSurface scratch;
    scratch.Init(&pixel, 0, 0, 1, 1, 2, g_VorskedDisplay565);
    control->DrawToSurface(&scratch, 0, 0, 0);
}

int Clamp(int value, int low, int high)
{
    // std::clamp needs low <= high. An icon 120 wide in an area of 100 gives a high of -20 and is
    // pinned to low.
    return high < low ? low : std::clamp(value, low, high);
}

} // namespace

CBMFloatFormControl::CBMFloatFormControl() : m_areaWidth(g_ScreenWidth), m_areaHeight(g_ScreenHeight) {}

CBMFloatFormControl::~CBMFloatFormControl()
{
    for (const Icon& icon : m_icons) {
        if (!icon.key)
            continue;
        const int32_t position[2] = {icon.x, icon.y};
        GetPersist()->Set(kPersistIconKey, icon.key, 1, 0, position, int32_t(sizeof position), 1, nullptr);
    }
    for (Icon& icon : m_icons)
        delete icon.control;
    if (g_QuickBarForm == this)
        g_QuickBarForm = nullptr;
}

// Takes the control over only when the key is new. For a known key it raises the count of a
// counted icon already there and returns its index, and the passed control remains the caller's.
// The index holds until the list is next reordered or shortened.
int CBMFloatFormControl::AddControl(CBMControl* control, int x, int y, int key, int counted, int entry)
{
    const TKey hotkey = GetIconKeyList()->Find(key);
    if (hotkey.IsBound())
        control->SetHotkey(hotkey.virtualKey, hotkey.modifiers, hotkey.character);
    const int existing = FindIcon(key);
    if (existing >= 0) {
        Icon& icon = m_icons[size_t(existing)];
        if (icon.count != -1)
            ++icon.count;
        return existing;
    }
    MeasureControl(control);
    // A count of -1 marks an uncounted icon, and the last -1 means no override.
    Icon icon{control, x, y, 0, key, counted ? 1 : -1, entry, -1};
    ClampIcon(icon, g_ScreenWidth, g_ScreenHeight);
    m_icons.push_back(icon);
    return int(m_icons.size()) - 1;
}

int CBMFloatFormControl::AddIcon(int key, int x, int y, const int32_t looks[12], const char* tooltip, int counted,
                                 int entry)
{
    const int existing = FindIcon(key);
    if (existing >= 0) {
        if (m_icons[size_t(existing)].count != -1)
            ++m_icons[size_t(existing)].count;
        return existing;
    }
    auto* control = new CBMAnimationControl(looks[0], looks[1], looks[2], looks[3], looks[4], looks[5], looks[6],
                                            looks[7], looks[8], looks[9], looks[10], looks[11]);
    const int index = AddControl(control, x, y, key, counted, entry);
    if (tooltip && *tooltip)
        control->SetTooltipText(tooltip);
    control->SetCallbackById(kQuickBarCallbackId, key);
    return index;
}

int CBMFloatFormControl::FindIcon(int key) const
{
    for (size_t i = 0; i < m_icons.size(); ++i)
        if (m_icons[i].key == key)
            return int(i);
    return -1;
}

void CBMFloatFormControl::SetIconCount(int key, int count)
{
    const int index = FindIcon(key);
    if (index < 0 || m_icons[size_t(index)].count == -1)
        return;
    m_icons[size_t(index)].count = count;
    if (count == 0 && g_BMGui)
        g_BMGui->Tooltip().SetText("");
}

void CBMFloatFormControl::MoveIcon(int key, int x, int y)
{
    const int index = FindIcon(key);
    if (index < 0)
        return;
    Icon& icon = m_icons[size_t(index)];
    icon.x = x;
    icon.y = y;
    ClampIcon(icon, g_ScreenWidth, g_ScreenHeight);
}

// An uncounted icon goes at once. A counted one only loses one from its count and stays in the
// list at 0.
void CBMFloatFormControl::RemoveIcon(int key)
{
    const int index = FindIcon(key);
    if (index < 0)
        return;
    Icon& icon = m_icons[size_t(index)];
    if (icon.count == -1) {
        // Copied first, because RemoveControl erases the record that icon refers to.
        CBMControl* control = icon.control;
        RemoveControl(control);
        delete control;
    } else if (icon.count > 0) {
        --icon.count;
    }
}

// Takes the record out without deleting the control, which is then the caller's to delete; returns
// how many icons are left.
int CBMFloatFormControl::RemoveControl(CBMControl* control)
{
    std::erase_if(m_icons, [control](const Icon& icon) { return icon.control == control; });
    return int(m_icons.size());
}

void CBMFloatFormControl::RemoveIconsOfEntry(int entry)
{
    for (size_t i = 0; i < m_icons.size();) {
        if (m_icons[i].entry == entry) {
            delete m_icons[i].control;
            // The next icon slides into slot i, so i moves on only when nothing was erased.
            m_icons.erase(m_icons.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void CBMFloatFormControl::ResetIconCount(int entry)
{
    for (Icon& icon : m_icons)
        if (icon.entry == entry && icon.count != -1)
            icon.count = 0;
}

void CBMFloatFormControl::ClearTooltipOf(const Icon& icon)
{
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(icon.control->GetTooltipText(), 0);
}

// -1 hands the decision back to the entry, 0 hides the icon and other values show it, as
// IsIconVisible returns the override itself.
void CBMFloatFormControl::SetIconOverride(int key, int value)
{
    const int index = FindIcon(key);
    if (index < 0)
        return;
    Icon& icon = m_icons[size_t(index)];
    icon.override_ = value;
    if (value == 0) {
        // A hidden icon gets no more mouse moves, so its tooltip and mouse state are cleared now.
        ClearTooltipOf(icon);
        icon.control->ResetMouseState();
    }
}

// Moves each icon's centre to the nearest multiple of the cell size; entry -1 means all icons.
// With cells of 40, an icon 32 wide at 50 has its centre at 66, which goes to 80, so x becomes 64.
// The result is clamped when the icon is next drawn.
void CBMFloatFormControl::SnapToGrid(int cellWidth, int cellHeight, int entry)
{
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    for (Icon& icon : m_icons) {
        if (entry != -1 && icon.entry != entry)
            continue;
        const int w = icon.control->Width();
        const int h = icon.control->Height();
        icon.x = cellWidth * ((icon.x + w / 2 + cellWidth / 2) / cellWidth) - w / 2;
        icon.y = cellHeight * ((icon.y + h / 2 + cellHeight / 2) / cellHeight) - h / 2;
    }
}

int CBMFloatFormControl::GetControlKey(CBMControl* control) const
{
    for (const Icon& icon : m_icons)
        if (icon.control == control)
            return icon.key;
    return -1;
}

void CBMFloatFormControl::SetIconCallback(CBMControl* control, int key)
{
    control->SetCallbackById(kQuickBarCallbackId, key);
}

int CBMFloatFormControl::IsIconVisible(int index) const
{
    const Icon& icon = m_icons[size_t(index)];
    if (icon.override_ != -1)
        return icon.override_;
    if (icon.entry == -1)
        return 1;
    // The cast is needed because the lookup updates the cache in FindEntry.
    return const_cast<CBMFloatFormControl*>(this)->GetEntryValue(icon.entry);
}

int CBMFloatFormControl::IsIconDisabled(int index) const
{
    // The entry id taken as a position: the same entry while ids are
    // handed out in order.
    const int position = m_icons[size_t(index)].entry;
    return position >= 0 && position < int(m_entries.size()) && m_entries[size_t(position)].state != 0;
}

int CBMFloatFormControl::FindEntry(int id)
{
    // The cached position counts only if it is still in range and still holds this id.
    if (m_cachedId == id && m_cachedPosition >= 0 && m_cachedPosition < int(m_entries.size()) &&
        m_entries[size_t(m_cachedPosition)].id == id)
        return m_cachedPosition;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id) {
            m_cachedId = id;
            m_cachedPosition = int32_t(i);
            return int(i);
        }
    }
    return -1;
}

int CBMFloatFormControl::SetEntryValue(int id, int value)
{
    const int position = id == -1 ? -1 : FindEntry(id);
    if (position >= 0)
        m_entries[size_t(position)].value = value;
    else
        m_entries.push_back({id, value, 0});
    // Mouse state is cleared for the icons that follow this entry; an override makes an icon
    // independent of the value.
    for (Icon& icon : m_icons) {
        if (icon.entry != id || icon.override_ != -1)
            continue;
        ClearTooltipOf(icon);
        icon.control->ResetMouseState();
    }
    return int(m_icons.size());
}

int CBMFloatFormControl::GetEntryValue(int id)
{
    if (id == -1)
        return 1;
    const int position = FindEntry(id);
    // An entry that was never set counts as 1, so its icons are shown.
    return position < 0 ? 1 : m_entries[size_t(position)].value;
}

void CBMFloatFormControl::SetEntryState(int position, int state)
{
    if (position >= 0 && position < int(m_entries.size()))
        m_entries[size_t(position)].state = state;
}

CBMControl* CBMFloatFormControl::MatchName(const char* name)
{
    if (CBMControl* self = CBMControl::MatchName(name))
        return self;
    for (const Icon& icon : m_icons)
        if (CBMControl* found = icon.control->MatchName(name))
            return found;
    return nullptr;
}

int CBMFloatFormControl::MouseDown(int button, int x, int y)
{
    for (size_t i = 0; i < m_icons.size(); ++i) {
        Icon& icon = m_icons[i];
        if (!IsIconVisible(int(i)))
            continue;
        // An icon with count 0 is not given the press but still blocks it: a HitTest of 1 becomes
        // answer 0, and 0 becomes -1, a miss.
        const int answer = icon.count != 0 ? icon.control->MouseDown(button, x - icon.x, y - icon.y)
                                           : icon.control->HitTest(x - icon.x, y - icon.y) - 1;
        if (answer < 0)
            continue;
        if (button == 1) {
            m_rightIcon = int32_t(i);
            m_rightX = x;
            m_rightY = y;
        }
        for (Icon& other : m_icons)
            other.selected = 0;
        icon.selected = 1;
        return answer;
    }
    CBMControl::MouseDown(button, x, y);
    if (!(GetKeyState(VK_CONTROL) & 0x8000)) {
        for (const Icon& selected : m_icons) {
            if (!selected.selected || selected.entry == -1)
                continue;
            for (Icon& icon : m_icons)
                if (icon.entry == selected.entry)
                    icon.selected = 1;
        }
    }
    BringSelectedToFront();
    return -1;
}

void CBMFloatFormControl::BringSelectedToFront()
{
    // The order within both groups is kept. Positions change, so the remembered right-click index
    // is dropped.
    std::stable_partition(m_icons.begin(), m_icons.end(), [](const Icon& icon) { return icon.selected != 0; });
    m_rightIcon = -1;
}

int CBMFloatFormControl::MouseUp(int button, int x, int y)
{
    if (button == 1) {
        // A right click is a release less than 2 pixels from its press in both directions. It sets
        // the entry's value to 0, which hides the entry's other icons too, except those with an
        // override.
        if (m_rightIcon >= 0 && m_rightIcon < int(m_icons.size()) && std::abs(x - m_rightX) < 2 &&
            std::abs(y - m_rightY) < 2)
            SetEntryValue(m_icons[size_t(m_rightIcon)].entry, 0);
        m_rightIcon = -1;
        m_rightX = m_rightY = -999999;
        return 0;
    }
    if (button == 2)
        return 0;
    if (button != 0)
        return -1;
    for (Icon& icon : m_icons)
        icon.selected = 0;
    int result = -1;
    for (size_t i = 0; i < m_icons.size(); ++i) {
        const Icon& icon = m_icons[i];
        // The loop does not stop at the first answer, so an icon pressed earlier can hear the
        // release even when another lies above it.
        if (IsIconVisible(int(i)) && TakesKeys(int(i)))
            result = std::max(result, icon.control->MouseUp(0, x - icon.x, y - icon.y));
    }
    if (result >= 0)
        CBMControl::MouseUp(0, x, y);
    return result;
}

int CBMFloatFormControl::MouseMove(int x, int y)
{
    int result = -1;
    for (size_t i = 0; i < m_icons.size(); ++i) {
        const Icon& icon = m_icons[i];
        if (!IsIconVisible(int(i)))
            continue;
        const int answer = icon.count != 0 ? icon.control->MouseMove(x - icon.x, y - icon.y)
                                           : icon.control->HitTest(x - icon.x, y - icon.y) - 1;
        // No early exit: an icon the pointer has just left must hear of the move as well.
        result = std::max(result, answer);
    }
    return ChildrenMouseMoveResult(result);
}

template <class Ask>
int CBMFloatFormControl::AskKeyIcons(Ask&& ask)
{
    // Asks on after the first answer, so two icons with the same hotkey can both receive it; the
    // highest answer wins, and -1 means none.
    int result = -1;
    for (size_t i = 0; i < m_icons.size(); ++i)
        if (TakesKeys(int(i)))
            result = std::max(result, ask(m_icons[i].control));
    return result;
}

int CBMFloatFormControl::HotkeyTest(int virtualKey, int modifiers)
{
    return AskKeyIcons([&](CBMControl* control) { return control->HotkeyTest(virtualKey, modifiers); });
}

int CBMFloatFormControl::KeyChar(int character, int second)
{
    const int result = AskKeyIcons([&](CBMControl* control) { return control->KeyChar(character, second); });
    if (result < 0)
        return -1;
    return std::max(result, CBMControl::KeyChar(character, second));
}

int CBMFloatFormControl::KeyBindingInput(int virtualKey, int modifiers)
{
    const int result =
        AskKeyIcons([&](CBMControl* control) { return control->KeyBindingInput(virtualKey, modifiers); });
    if (result < 0)
        return -1;
    return std::max(result, CBMControl::KeyBindingInput(virtualKey, modifiers));
}

void CBMFloatFormControl::ClampIcon(Icon& icon, int areaWidth, int areaHeight)
{
    icon.x = Clamp(icon.x, 0, areaWidth - icon.control->Width());
    icon.y = Clamp(icon.y, 0, areaHeight - icon.control->Height());
}

template <class DrawIcon>
void CBMFloatFormControl::DrawIcons(int areaWidth, int areaHeight, DrawIcon&& draw)
{
    m_areaWidth = areaWidth;
    m_areaHeight = areaHeight;
    // Rebuilt from the icons drawn: the size reaches from the form's origin to the furthest right
    // and bottom edges, so an icon 32 wide at 100 makes it at least 132 wide, and with no icon
    // shown it stays 0.
    m_width = m_height = 0;
    for (int i = int(m_icons.size()) - 1; i >= 0; --i) {
        Icon& icon = m_icons[size_t(i)];
        if (!IsIconVisible(i))
            continue;
        ClampIcon(icon, m_areaWidth, m_areaHeight);
        const int state = IsIconDisabled(i) ? kDrawDisabled : icon.count != 0 ? icon.selected : kDrawDisabled;
        draw(icon, state);
        m_width = std::max(m_width, icon.x + icon.control->Width());
        m_height = std::max(m_height, icon.y + icon.control->Height());
    }
}

void CBMFloatFormControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int, int)
{
    DrawIcons(g_ScreenWidth, g_ScreenHeight, [&](Icon& icon, int state) {
        icon.control->Draw(renderer, x + icon.x, y + icon.y, depth, state, 0);
        // Each icon takes one depth step, a count label another and the form a last one: two
        // icons, one with count 3, use four, besides what the controls take themselves.
        if (depth)
            --*depth;
        if (icon.count > 1) {
            if (CFont* font = GuiFont(kCountFont))
                font->Printf(x + icon.x, y + icon.y, depth ? *depth : 0, 0, "%d", icon.count);
            if (depth)
                --*depth;
        }
    });
    if (depth)
        --*depth;
}

void CBMFloatFormControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    // Here the surface's own rectangle is the area. The count is printed from the clip origin,
    // hence left and top are subtracted, and the row skip is in 16-bit pixels: a pitch of 1600
    // bytes and an area 300 wide leave 500.
    DrawIcons(surface->right - surface->left, surface->bottom - surface->top, [&](Icon& icon, int state) {
        icon.control->DrawToSurface(surface, x + icon.x, y + icon.y, state);
        if (icon.count > 1 && surface->pixels) {
            if (CFont* font = GuiFont(kCountFont))
                font->PrintfToSurface(surface->ClipOrigin(), m_areaWidth, m_areaHeight,
                                      surface->pitch / 2 - m_areaWidth, x + icon.x + 2 - surface->left,
                                      y + icon.y + 2 - surface->top, "%d", icon.count);
        }
    });
}

int CBMFloatFormControl::ResetMouseState()
{
    for (Icon& icon : m_icons)
        icon.control->ResetMouseState();
    m_rightIcon = -1;
    m_rightX = m_rightY = -999999;
    return CBMControl::ResetMouseState();
}

int CBMFloatFormControl::Refresh()
{
    int sum = 0;
    for (size_t i = 0; i < m_icons.size(); ++i)
        if (IsIconVisible(int(i)))
            sum += m_icons[i].control->Refresh();
    return sum;
}

int CBMFloatFormControl::HitTest(int x, int y)
{
    // Overlapping icons add up, so a hit is a result other than 0 rather than exactly 1.
    int sum = 0;
    for (size_t i = 0; i < m_icons.size(); ++i)
        if (IsIconVisible(int(i)))
            sum += m_icons[i].control->HitTest(x - m_icons[i].x, y - m_icons[i].y);
    return sum;
}

int GetQuickBarKey(CBMControl* control)
{
    // -1 stands both for no form and for a control that is not in it.
    return g_QuickBarForm ? g_QuickBarForm->GetControlKey(control) : -1;
}
