/*
 * Hands out keys to game events and quick-bar icons so that a key has one holder. A request first
 * asks the event table who holds the key: an icon is refused any event's key, while an event is
 * refused only a fixed event's key. InstallKeyAssignment must run once so that controls ask here
 * and lose their hotkey when their icon does.
 */
#include "plates/KeyAssignment.h"

#include "core/Translator.h"
#include "gui/BMFloatFormControl.h"
#include "plates/MessagePlate.h"

#include <cstdio>

namespace {

constexpr int kMessageWidth = 320;
constexpr int32_t kTextGroup = 10000;
constexpr int32_t kFixedKeyText = 650;

void ClearQuickBarHotkey(int32_t icon)
{
    if (!g_QuickBarForm)
        return;
    // The icon may have no control on the bar, which FindIcon reports with a negative index.
    const int index = g_QuickBarForm->FindIcon(icon);
    if (index >= 0)
        g_QuickBarForm->IconControl(index)->SetHotkey(0, 0, 0);
}

} // namespace

int AssignIconKey(int32_t icon, const TKey& key)
{
    CEventKeyTable* table = GetEventKeyTable();
    const int event = table->GetEventOfKey(key);
    // kGameEventCount is the answer for a key that no event holds.
    if (event == kGameEventCount) {
        GetIconKeyList()->Assign(icon, key);
        return 1;
    }
    char text[256];
    std::snprintf(text, sizeof text, "This key is assigned to %s", table->Name(event));
    ShowMessagePlate(kMessageWidth, text);
    return 0;
}

int AssignEventKey(int event, const TKey& key)
{
    CEventKeyTable* table = GetEventKeyTable();
    const int holder = table->GetEventOfKey(key);
    // Checked before anything is changed, so a refusal leaves events and icons as they were.
    if (holder < kGameEventCount && !IsAssignableEvent(holder)) {
        ShowMessagePlate(kMessageWidth, g_Translator.GetText(kTextGroup, kFixedKeyText));
        return 0;
    }
    table->SetEventKey(event, key);
    // The icon loses the key and its control the hotkey, so that the two
    // never share a key.
    GetIconKeyList()->RemoveKey(key);
    return 1;
}

int QuickBarHotkeyCheck(CBMControl* control, int character, int virtualKey, int modifiers)
{
    const int icon = GetQuickBarKey(control);
    if (icon <= 0)
        return 1;
    // The verdict goes back to the control: 1 lets it take the key, 0 refuses it.
    return AssignIconKey(icon, TKey{uint8_t(character), virtualKey, modifiers});
}

void InstallKeyAssignment()
{
    SetHotkeyAssignCheck(QuickBarHotkeyCheck);
    SetIconKeyClearedHook(ClearQuickBarHotkey);
}
