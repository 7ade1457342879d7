/*
 * Translates SDL input and window events into the Windows messages the program's window procedure
 * expects. DeliverSdlEvent picks a helper by event type; the helpers first update the window
 * system's key and cursor state and then post the message, so the state is already current when
 * the message is handled. Key state is kept for left and right modifiers apart, while messages
 * carry the neutral key. The last mouse position is held by the caller and passed in, because
 * wheel messages need it too.
 */
#include "platform/render/window/SdlMessages.h"

namespace {

// One row of the table below, which is searched from the top; two scancodes may share a virtual
// key, as both Enter keys do.
struct KeyMapping {
    SDL_Scancode scancode;
    int virtualKey;
};

// Keys named by their place on the keyboard.
const KeyMapping kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_CLEAR, VK_CLEAR},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_SELECT, VK_SELECT},
    {SDL_SCANCODE_EXECUTE, VK_EXECUTE},
    // The game names its print-screen key by this code (its chat line key).
    {SDL_SCANCODE_PRINTSCREEN, VK_PRINT},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_HELP, VK_HELP},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL},
    {SDL_SCANCODE_LALT, VK_LMENU},
    {SDL_SCANCODE_RALT, VK_RMENU},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

// Windows key messages name Shift, Control and Alt without a side. Other codes pass through
// unchanged, including 0 for no key.
int NeutralKey(int sided)
{
    switch (sided) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return sided;
    }
}

// Key message details: repeat count 1, bit 30 the previous state, bit 31 set
// on release.
LPARAM KeyDetails(bool down, bool repeat)
{
    // A first press gives 1, a repeat 0x40000001 and a release 0xC0000001. The scan code bits are
    // left at 0.
    uint32_t details = 1;
    if (repeat || !down)
        details |= 1u << 30;
    if (!down)
        details |= 1u << 31;
    return LPARAM(details);
}

// Takes the buttons and modifiers from SDL's current state at the time of delivery, not from the
// event being delivered.
WPARAM MouseKeyFlags()
{
    uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod modifiers = SDL_GetModState();
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    if (modifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (modifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

void DeliverKey(const SDL_KeyboardEvent& key, const WindowSystem& windows, HWND window)
{
    bool down = key.type == SDL_KEYDOWN;
    int sided = SidedVirtualKeyOf(key.keysym);
    // A key without a virtual key code changes no state and sends no message.
    if (!sided)
        return;
    // The sided code goes into the key state and the neutral one into the message: the left Shift
    // key sets VK_LSHIFT but posts VK_SHIFT.
    windows.setKeyDown(sided, down);
    windows.postMessage(window, down ? WM_KEYDOWN : WM_KEYUP, WPARAM(NeutralKey(sided)),
                        KeyDetails(down, key.repeat != 0));
}

// Typed text arrives in UTF-8; the program's characters are single bytes,
// so only code points up to 255 are passed on.
void DeliverText(const char* text, const WindowSystem& windows, HWND window)
{
    // Read as unsigned bytes: where char is signed, bytes from 0x80 up would be negative and fail
    // the comparisons below.
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    while (*at) {
        uint32_t code = *at;
        int extra = 0;
        // The lead byte tells how many continuation bytes follow; the mask keeps its share of the
        // code point's bits.
        if (code >= 0xF0) {
            code &= 0x07;
            extra = 3;
        } else if (code >= 0xE0) {
            code &= 0x0F;
            extra = 2;
        } else if (code >= 0xC0) {
            code &= 0x1F;
            extra = 1;
        } else if (code >= 0x80) {
            ++at; // a stray continuation byte
            continue;
        }
        ++at;
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29, which is 233.
        // The loop stops at any other byte, so a sequence cut short by the closing zero does not
        // run past the end.
        for (; extra > 0 && (*at & 0xC0) == 0x80; --extra, ++at)
            code = (code << 6) | (*at & 0x3F);
        // A non-zero `extra` marks an incomplete sequence, which is dropped. So is a complete one
        // above 255, such as the euro sign at 0x20AC.
        if (extra == 0 && code > 0 && code <= 0xFF)
            windows.postMessage(window, WM_CHAR, WPARAM(code), 1);
    }
}

// Sets the button's state as a virtual key and posts the matching mouse message; buttons other
// than left, right and middle are ignored.
void DeliverButton(const SDL_MouseButtonEvent& button, const WindowSystem& windows, HWND window)
{
    bool down = button.type == SDL_MOUSEBUTTONDOWN;
    UINT downMessage, upMessage, doubleMessage;
    int virtualKey;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        downMessage = WM_LBUTTONDOWN, upMessage = WM_LBUTTONUP, doubleMessage = WM_LBUTTONDBLCLK;
        virtualKey = VK_LBUTTON;
        break;
    case SDL_BUTTON_RIGHT:
        downMessage = WM_RBUTTONDOWN, upMessage = WM_RBUTTONUP, doubleMessage = WM_RBUTTONDBLCLK;
        virtualKey = VK_RBUTTON;
        break;
    case SDL_BUTTON_MIDDLE:
        downMessage = WM_MBUTTONDOWN, upMessage = WM_MBUTTONUP, doubleMessage = WM_MBUTTONDBLCLK;
        virtualKey = VK_MBUTTON;
        break;
    default:
        return;
    }
    windows.setKeyDown(virtualKey, down);
    // The second press of a double click posts the double-click message in place of the down
    // message, not in addition to it. A third quick press has a count of 3 and is a plain press
    // again.
    UINT message = !down ? upMessage : (button.clicks == 2 ? doubleMessage : downMessage);
    // The position is packed as two 16-bit halves, x in the low one and y in the high one.
    windows.postMessage(window, message, MouseKeyFlags(), MAKELPARAM(button.x, button.y));
}

void DeliverWindowEvent(const SDL_WindowEvent& event, const WindowSystem& windows, HWND window)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Activation is sent, not posted, so it does not wait in the queue behind earlier input.
        windows.sendMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys released while another window has the keyboard are never seen.
        windows.releaseAllKeys();
        windows.sendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Closing is a request: the window stays until the program acts on the message.
        windows.postMessage(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

} // namespace

// Gives the virtual key code with left and right modifiers apart, or 0 for a key that has none.
// SDL's key symbols for letters are lower case whatever Shift does, so q gives 'Q'.
int SidedVirtualKeyOf(const SDL_Keysym& key)
{
    // Letters and digits follow the keyboard layout, as on Windows.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return '0' + (key.sym - SDLK_0);
    // Both ranges run without gaps, so F5 becomes VK_F1 + 4. F13 to F24 need a range of their own
    // because their SDL scancodes do not follow on from F12.
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (key.scancode - SDL_SCANCODE_F1);
    if (key.scancode >= SDL_SCANCODE_F13 && key.scancode <= SDL_SCANCODE_F24)
        return VK_F13 + (key.scancode - SDL_SCANCODE_F13);
    for (const KeyMapping& mapping : kScancodeKeys) {
        if (mapping.scancode == key.scancode)
            return mapping.virtualKey;
    }
    return 0;
}

int VirtualKeyOf(const SDL_Keysym& key)
{
    // For callers that compare with message codes: either Control key gives VK_CONTROL, and an
    // unknown key still gives 0.
    return NeutralKey(SidedVirtualKeyOf(key));
}

// `mouse` is read and written: motion and button events store their position in it, and wheel
// events use what was stored last.
void DeliverSdlEvent(const SDL_Event& event, const WindowSystem& windows, HWND window, POINT& mouse)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        DeliverKey(event.key, windows, window);
        break;
    case SDL_TEXTINPUT:
        DeliverText(event.text.text, windows, window);
        break;
    case SDL_MOUSEMOTION:
        mouse = {event.motion.x, event.motion.y};
        // setCursorPosition is optional in the window system's table and is tested before each
        // use.
        if (windows.setCursorPosition)
            windows.setCursorPosition(mouse.x, mouse.y);
        windows.postMessage(window, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(mouse.x, mouse.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A click brings its own position, so the stored one is right even if no motion event came
        // before it.
        mouse = {event.button.x, event.button.y};
        if (windows.setCursorPosition)
            windows.setCursorPosition(mouse.x, mouse.y);
        DeliverButton(event.button, windows, window);
        break;
    case SDL_MOUSEWHEEL: {
        // SDL marks a reversed wheel as flipped; negating it gives the same sign as an ordinary
        // wheel.
        int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        // Purely sideways scrolling has no vertical steps and posts nothing.
        if (steps == 0)
            break;
        // The high word carries the signed distance: one step back is -WHEEL_DELTA, or -120,
        // stored as 0xFF88. The low word holds the button and modifier flags.
        windows.postMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeyFlags()), steps * WHEEL_DELTA),
                            MAKELPARAM(mouse.x, mouse.y));
        break;
    }
    case SDL_WINDOWEVENT:
        DeliverWindowEvent(event.window, windows, window);
        break;
    // Quitting becomes the same message as closing the window, so the program has one kind of
    // request to answer.
    case SDL_QUIT:
        windows.postMessage(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}
