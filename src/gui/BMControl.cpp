/*
 * Supplies the default input handling that concrete controls inherit or override. MouseDown
 * records a press per button, MouseUp uses it up, and button 0 then runs the callback through
 * Click; a matching hotkey reaches Click without any press. While the GUI manager's capture flag
 * is on, keys arriving at a hovered control go to SetHotkey instead, and an accepted key ends the
 * capture. Tooltip and name are private heap copies, and the manager's shared tooltip is told
 * about a text before that text is freed.
 */
#include "gui/BMControl.h"

#include "core/Memory.h"
#include "gui/BMGui.h"

#include <strings.h>

namespace {

HotkeyAssignCheck g_assignCheck = nullptr;

bool Capturing()
{
    return g_BMGui && g_BMGui->m_hotkeyCapture;
}

void EndCapture()
{
    if (g_BMGui)
        g_BMGui->m_hotkeyCapture = 0;
}

} // namespace

void SetHotkeyAssignCheck(HotkeyAssignCheck check)
{
    g_assignCheck = check;
}

CBMControl::~CBMControl()
{
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
    MemFree(m_tooltip);
    MemFree(m_name);
}

void CBMControl::SetViewSize(int, int) {}

const char* CBMControl::SetTooltipText(const char* text)
{
    // The shared tooltip is matched by pointer, so it must be asked while the old pointer is still
    // valid. The old text is freed before the copy is made, so text must not point into it.
    if (g_BMGui && m_tooltip)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
    MemFree(m_tooltip);
    m_tooltip = MEM_COPY_TEXT(text);
    return m_tooltip;
}

const char* CBMControl::GetTooltipText()
{
    return m_tooltip;
}

void CBMControl::SetName(const char* name)
{
    MemFree(m_name);
    m_name = MEM_COPY_TEXT(name);
}

CBMControl* CBMControl::MatchName(const char* name)
{
    return name && m_name && strcasecmp(name, m_name) == 0 ? this : nullptr;
}

int CBMControl::MouseDown(int button, int x, int y)
{
    // Other buttons leave no press behind, yet the answer is still 0.
    if (button >= 0 && button < 3)
        m_press[button] = {1, x, y};
    return 0;
}

int CBMControl::MouseUp(int button, int, int)
{
    if (button < 0 || button >= 3)
        return -1;
    // A release counts only if this control saw the press. The flag is cleared before Click, so
    // the callback already finds the button up.
    const bool wasDown = m_press[button].down != 0;
    m_press[button].down = 0;
    if (!wasDown)
        return -1;
    if (button == 0)
        Click();
    return 0;
}

int CBMControl::MouseWheel(int)
{
    return -1;
}

int CBMControl::MouseMove(int, int)
{
    m_hover = 1;
    return 0;
}

int CBMControl::ChildrenMouseMoveResult(int result)
{
    if (result == -1) {
        if (g_BMGui)
            g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
        return -1;
    }
    m_hover = 1;
    if (g_BMGui && m_tooltip && g_BMGui->Tooltip().Text() != m_tooltip)
        g_BMGui->Tooltip().SetText(m_tooltip);
    return result;
}

int CBMControl::HotkeyTest(int virtualKey, int modifiers)
{
    return !m_hotkeyCharacter && virtualKey == m_hotkeyKey && modifiers == m_hotkeyModifiers ? 0 : -1;
}

int CBMControl::KeyChar(int character, int)
{
    if (Capturing() && m_hover) {
        // Tab, line feed and backspace leave the capture on.
        if (character == '\t' || character == '\n' || character == '\b')
            return 0;
        // A refused character is still taken, and the capture stays on for another try.
        if (SetHotkey(0, 0, character))
            EndCapture();
        return 0;
    }
    // SetHotkey stores a char, so the input is narrowed the same way: where char is signed, 233
    // becomes -23 on both sides and still matches.
    if (!m_hotkeyKey && char(character) == m_hotkeyCharacter) {
        Click();
        return 0;
    }
    return -1;
}

int CBMControl::KeyBindingInput(int virtualKey, int modifiers)
{
    if (Capturing()) {
        // During a capture an unhovered control passes even on its own hotkey, so the key being
        // assigned does not click it.
        if (!m_hover)
            return -1;
        if (SetHotkey(virtualKey, modifiers, 0))
            EndCapture();
        return 0;
    }
    if (virtualKey == m_hotkeyKey && modifiers == m_hotkeyModifiers) {
        Click();
        return 0;
    }
    return -1;
}

int CBMControl::Width()
{
    return m_width;
}

int CBMControl::Height()
{
    return m_height;
}

void CBMControl::DrawAt(VorskedRenderer* renderer, int x, int y, int offsetX, int offsetY, int, int, int* depth,
                        int state, int last)
{
    Draw(renderer, x - offsetX, y - offsetY, depth, state, last);
}

void CBMControl::SetCallback(TBMCallback function, void* data, int32_t argument, intptr_t value)
{
    m_callback = function;
    m_callbackData = data;
    m_callbackArgument = argument;
    m_callbackValue = value;
}

void CBMControl::SetCallbackById(int id, int32_t argument)
{
    // Seeded with the current values, so whatever FindCallback does not write stays as it was.
    void* data = m_callbackData;
    intptr_t value = m_callbackValue;
    m_callback = g_BMGui ? g_BMGui->FindCallback(id, &data, &value) : nullptr;
    m_callbackData = data;
    m_callbackValue = value;
    m_callbackArgument = argument;
}

int CBMControl::ResetMouseState()
{
    for (Press& press : m_press)
        press.down = 0;
    m_hover = 0;
    return 0;
}

int CBMControl::SetHotkey(int virtualKey, int modifiers, int character)
{
    // Clearing skips the check, so it cannot be refused.
    if (virtualKey || modifiers || character) {
        if (g_assignCheck && !g_assignCheck(this, character, virtualKey, modifiers))
            return 0;
    }
    m_hotkeyKey = virtualKey;
    m_hotkeyModifiers = modifiers;
    m_hotkeyCharacter = char(character);
    return 1;
}

void CBMControl::Click()
{
    if (m_callback)
        m_callback(m_callbackData, m_callbackArgument, m_callbackValue);
}
