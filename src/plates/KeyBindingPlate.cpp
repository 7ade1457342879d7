/*
 * Shows the key bindings window, one row per event, and captures a new key for an event.
 * ToggleKeyBindingsPlate opens the window in a control plate or closes it. A row's buttons reach
 * StartKeyCapture or ClearEventKey through callbacks that were registered just while its layout
 * was loaded. During a capture the window sends its input to the overlay instead of the layout;
 * the capture control assigns the key and asks the overlay to close, and the window's Refresh
 * deletes it. Rows read the event key table at each drawing, so changes show without any notice.
 */
#include "plates/KeyBindingPlate.h"

#include "core/EventKeyTable.h"
#include "core/KeyNames.h"
#include "graphics/Font.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMListControl.h"
#include "gui/BMSurface.h"
#include "gui/BmgLayout.h"
#include "plates/ControlPlate.h"
#include "plates/KeyAssignment.h"
#include "plates/PlateManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRowFont = 21;
constexpr int kKeyColumn = 150;
constexpr int kKeyTextSize = 100;
constexpr int kMeasureWidth = 1024;
constexpr int kRowGap = 5;
// The event of the row that is built just to measure; it has no row in the list.
constexpr int kMeasuredEvent = 4;
constexpr int kEscape = 27;
constexpr int kCaptureWidth = 20;
constexpr int kCaptureHeight = 15;
constexpr int kScratchHeight = 64;
// The events with a row: the fixed ones and those whose handler acts.
constexpr int kRowEvents[] = {0, 1, 2, 3, 9, 10, 13, 15, 19};
// Registry ids the layouts name.
constexpr int kStartCaptureCallback = 0;
constexpr int kClearKeyCallback = 1;
constexpr int kToggleCallback = 3;
constexpr int kRowListObject = 0;
constexpr const char* kRowListName = "Key Rows";

// Null until set. A hook that returns true takes the place of the toggle.
KeyBindingsMenuHook g_menuHook = nullptr;

int TextWidth(CFont* font, const char* text)
{
    if (!font || !*text)
        return 0;
    const char* cursor = nullptr;
    return font->BreakLine(text, kMeasureWidth, &cursor, nullptr);
}

void PrintInClip(CBMSurface* surface, CFont* font, int x, int y, const char* text)
{
    if (!font || !surface || !surface->pixels)
        return;
    // Print positions are relative to the clip's corner, so the clip's left and top are subtracted
    // below. The pitch is in bytes and pixels have two: a pitch of 1600 with a clip 500 wide gives
    // 1600 / 2 - 500 = 300 pixels to skip from one clip row to the next.
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (width <= 0 || height <= 0)
        return;
    font->PrintfToSurface(surface->ClipOrigin(), width, height, surface->pitch / 2 - width, x - surface->left,
                          y - surface->top, "%s", text);
}

} // namespace

void KeyBindingText(const TKey& key, char* text, int size)
{
    // A virtual key takes precedence over a character, and only it shows modifiers: Ctrl and Shift
    // with a key named F5 read "ctrl shift F5". A key without a name prints its modifiers alone,
    // as a null must not reach %s.
    if (key.virtualKey) {
        const char* name = KeyBindingName(key.virtualKey);
        std::snprintf(text, size_t(size), "%s%s%s%s", key.modifiers & kHotkeyAlt ? "alt " : "",
                      key.modifiers & kHotkeyCtrl ? "ctrl " : "", key.modifiers & kHotkeyShift ? "shift " : "",
                      name ? name : "");
    } else if (key.character) {
        std::snprintf(text, size_t(size), "%c", key.character);
    } else {
        std::snprintf(text, size_t(size), "<none>");
    }
}

namespace {

void ToggleFromLayout(void*, int32_t, intptr_t)
{
    ToggleKeyBindingsPlate();
}

// Registry entries must not outlive the row or list they point at.
void ForgetRowCallbacks()
{
    if (!g_BMGui)
        return;
    g_BMGui->RegisterCallback(kStartCaptureCallback, nullptr, nullptr, 0);
    g_BMGui->RegisterCallback(kClearKeyCallback, nullptr, nullptr, 0);
}

// While a capture runs: an overlay whose close was not yet asked for.
bool Running(const CKeyCapturePlate* capture)
{
    // A closing overlay no longer counts, so input reaches the layout again even before Refresh
    // has deleted it.
    return capture && !capture->IsClosing();
}

} // namespace

void SetKeyBindingsMenuHook(KeyBindingsMenuHook hook)
{
    g_menuHook = hook;
}

// ---- CKeyBindingPlate

CKeyBindingPlate::CKeyBindingPlate()
{
    std::unique_ptr<CKeyBindingRow> measure = std::make_unique<CKeyBindingRow>(this, kMeasuredEvent);
    std::vector<uint16_t> scratch(size_t(kKeyBindingsWidth * kScratchHeight), 0);
    CBMSurface surface;
    // The scratch surface exists only for measuring. Its pitch is the width times 2, the bytes of
    // one 16-bit pixel.
    surface.Init(scratch.data(), 0, 0, kKeyBindingsWidth, kScratchHeight, kKeyBindingsWidth * 2, 1);
    // The row measures its buttons as it draws them: a second drawing
    // counts them, so rows never overlap their buttons.
    measure->DrawToSurface(&surface, 0, 0, kDrawNormal);
    measure->DrawToSurface(&surface, 0, 0, kDrawNormal);

    auto list = std::make_unique<CBMListControl>();
    // All rows get the size of the measured one.
    list->SetLayout(measure->Width(), measure->Height(), 0, kRowGap, -1, 0, 0, 0);
    list->SetName(kRowListName);
    for (int event : kRowEvents)
        list->AddChild(new CKeyBindingRow(this, event));

    CBMListControl* rows = list.get();
    // The layout finds the list and the toggle by their registry ids while it loads, so both must
    // be registered before LoadBmgObject.
    if (g_BMGui) {
        g_BMGui->RegisterCallback(kToggleCallback, ToggleFromLayout, this, 0);
        g_BMGui->RegisterObject(kRowListObject, rows);
    }
    m_layout.reset(LoadBmgObject(kKeyPlateLayout, "Plate Interface", 0));
    // Taken out at once, because the list is deleted at the end of this constructor if the layout
    // did not take it.
    if (g_BMGui)
        g_BMGui->RegisterObject(kRowListObject, nullptr);
    // The layout's custom control took the list when it names it.
    if (m_layout && m_layout->MatchName(kRowListName) == rows)
        list.release();
    GetEventKeyTable()->Save();
}

CKeyBindingPlate::~CKeyBindingPlate()
{
    // Released here, while the plate is still whole: the rows within the layout point back at it.
    m_capture.reset();
    m_layout.reset();
}

void CKeyBindingPlate::StartKeyCapture(int event)
{
    // One capture at a time; an overlay that is closing but not yet deleted blocks a new one as
    // well.
    if (m_capture)
        return;
    auto* control = new CKeyCaptureControl(event);
    auto* message = new MessageBMC(control, static_cast<CBMControl*>(nullptr));
    m_capture = std::make_unique<CKeyCapturePlate>(message);
    // Set last, since the callback's data is the address of the overlay, which must exist first.
    control->SetCallback(EndKeyCapture, m_capture.get(), 0, 0);
}

int CKeyBindingPlate::MouseDown(int button, int x, int y)
{
    // The overlay answers 1 for handled and 0 for not, while this control answers 0 and -1, hence
    // the conversion here and in the methods below. During a capture the layout gets nothing,
    // handled or not.
    if (Running(m_capture.get()))
        return m_capture->MouseDown(button, x, y) ? 0 : -1;
    return m_layout ? m_layout->MouseDown(button, x, y) : -1;
}

int CKeyBindingPlate::MouseUp(int button, int x, int y)
{
    if (Running(m_capture.get()))
        return m_capture->MouseUp(button, 0, x, y) ? 0 : -1;
    return m_layout ? m_layout->MouseUp(button, x, y) : -1;
}

int CKeyBindingPlate::MouseMove(int x, int y)
{
    if (Running(m_capture.get()))
        return m_capture->MouseMove(x - m_capture->m_x, y - m_capture->m_y) ? 0 : -1;
    return m_layout ? m_layout->MouseMove(x, y) : -1;
}

int CKeyBindingPlate::MouseWheel(int direction)
{
    // The wheel is swallowed, so the rows do not scroll beneath the overlay.
    if (Running(m_capture.get()))
        return -1;
    return m_layout ? m_layout->MouseWheel(direction) : -1;
}

int CKeyBindingPlate::HotkeyTest(int virtualKey, int modifiers)
{
    if (Running(m_capture.get()))
        return m_capture->KeyDown(virtualKey, modifiers) ? 0 : -1;
    // Reached only without a running capture. Escape pressed during one went to the overlay above,
    // so it cancels the capture and does not close the window too.
    if (virtualKey == kEscape) {
        ToggleKeyBindingsPlate();
        return 1;
    }
    return m_layout ? m_layout->HotkeyTest(virtualKey, modifiers) : -1;
}

int CKeyBindingPlate::KeyChar(int character, int second)
{
    if (Running(m_capture.get()))
        return m_capture->Char(character, 0) ? 0 : -1;
    return m_layout ? m_layout->KeyChar(character, second) : -1;
}

int CKeyBindingPlate::KeyBindingInput(int virtualKey, int modifiers)
{
    if (Running(m_capture.get()))
        return m_capture->KeyUp(virtualKey, modifiers) ? 0 : -1;
    return m_layout ? m_layout->KeyBindingInput(virtualKey, modifiers) : -1;
}

void CKeyBindingPlate::Draw(VorskedRenderer*, int, int, int*, int, int) {}

void CKeyBindingPlate::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    // The layout is drawn first: its size becomes the window's and centres the overlay, which is
    // then painted on top.
    if (m_layout) {
        m_layout->DrawToSurface(surface, x, y, state);
        m_width = m_layout->Width();
        m_height = m_layout->Height();
    }
    if (m_capture) {
        MessageBMC* message = m_capture->Message();
        // In a window 600 wide a message 200 wide lands at (600 - 200) / 2 = 200. One larger than
        // the window starts at 0 instead of a negative position.
        m_capture->m_x = std::max((m_width - message->Width()) / 2, 0);
        m_capture->m_y = std::max((m_height - message->Height()) / 2, 0);
        message->DrawToSurface(surface, x + m_capture->m_x, y + m_capture->m_y, state);
    }
}

int CKeyBindingPlate::ResetMouseState()
{
    return m_layout ? m_layout->ResetMouseState() : 0;
}

int CKeyBindingPlate::Refresh()
{
    if (m_capture) {
        m_capture->Update(0);
        // The overlay is deleted here and not in its callback, which runs inside a method of the
        // capture control: deleting it there would destroy objects whose methods are still on the
        // call stack.
        if (m_capture->IsClosing())
            m_capture.reset();
    }
    if (m_layout)
        m_layout->Refresh();
    return 1;
}

int CKeyBindingPlate::HitTest(int, int)
{
    return 1;
}

// ---- CKeyBindingRow

CKeyBindingRow::CKeyBindingRow(CKeyBindingPlate* owner, int event) : m_owner(owner), m_event(event)
{
    // A fixed event gets no buttons: m_interface stays null, the row draws text alone and its
    // input methods answer -1.
    if (!IsAssignableEvent(event))
        return;
    if (g_BMGui) {
        // The same two ids serve every row. The buttons pick up this row's address while the
        // layout loads, after which the ids are cleared for the next row.
        g_BMGui->RegisterCallback(kStartCaptureCallback, StartKeyCapture, this, 0);
        g_BMGui->RegisterCallback(kClearKeyCallback, ClearEventKey, this, 0);
    }
    m_interface.reset(LoadBmgObject(kKeyPlateLayout, "Single Key Interface", 0));
    ForgetRowCallbacks();
}

// The window's close writes the file once for all rows.
CKeyBindingRow::~CKeyBindingRow()
{
    m_interface.reset();
}

int CKeyBindingRow::MouseDown(int button, int x, int y)
{
    return m_interface ? m_interface->MouseDown(button, x, y) : -1;
}

int CKeyBindingRow::MouseUp(int button, int x, int y)
{
    return m_interface ? m_interface->MouseUp(button, x, y) : -1;
}

int CKeyBindingRow::MouseMove(int x, int y)
{
    return m_interface ? m_interface->MouseMove(x, y) : -1;
}

int CKeyBindingRow::HotkeyTest(int virtualKey, int modifiers)
{
    return m_interface ? m_interface->HotkeyTest(virtualKey, modifiers) : -1;
}

int CKeyBindingRow::KeyChar(int character, int second)
{
    return m_interface ? m_interface->KeyChar(character, second) : -1;
}

int CKeyBindingRow::KeyBindingInput(int virtualKey, int modifiers)
{
    return m_interface ? m_interface->KeyBindingInput(virtualKey, modifiers) : -1;
}

void CKeyBindingRow::Draw(VorskedRenderer*, int, int, int*, int, int) {}

void CKeyBindingRow::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    CFont* font = GuiFont(kRowFont);
    CEventKeyTable* table = GetEventKeyTable();
    char key[kKeyTextSize];
    // Read from the table at each drawing, so a new or cleared key appears the next time the row
    // is drawn.
    KeyBindingText(table->EventKey(m_event), key, sizeof key);
    PrintInClip(surface, font, x, y, table->Name(m_event));
    PrintInClip(surface, font, x + kKeyColumn, y, key);
    const int interfaceWidth = m_interface ? m_interface->Width() : 0;
    const int interfaceHeight = m_interface ? m_interface->Height() : 0;
    // Taken before the buttons are drawn, so sizes the buttons find out while drawing count only
    // from the next call. With a key text 60 wide and buttons 180 wide the row is max(150 + 60,
    // 180) = 210.
    m_width = std::max(kKeyColumn + TextWidth(font, key), interfaceWidth);
    m_height = std::max(font ? int(font->LineHeight()) : 0, interfaceHeight);
    if (m_interface)
        m_interface->DrawToSurface(surface, x, y, state);
}

int CKeyBindingRow::ResetMouseState()
{
    return m_interface ? m_interface->ResetMouseState() : 0;
}

int CKeyBindingRow::Refresh()
{
    if (m_interface)
        m_interface->Refresh();
    return 1;
}

int CKeyBindingRow::HitTest(int, int)
{
    return 1;
}

// ---- The capture

CKeyCaptureControl::CKeyCaptureControl(int event) : m_event(event)
{
    // A starting size only; the first drawing widens it to fit the text.
    m_width = kCaptureWidth;
    m_height = kCaptureHeight;
}

void CKeyCaptureControl::End()
{
    // The callback closes the overlay and leaves this control alive, so the caller can still
    // return normally.
    if (m_callback)
        m_callback(m_callbackData, m_callbackArgument, m_callbackValue);
}

int CKeyCaptureControl::KeyChar(int character, int)
{
    // Backspace, Tab, Enter, Escape and Space also arrive as characters. They are turned down
    // here, so that KeyBindingInput takes them as virtual keys with their modifiers, and Escape
    // can cancel.
    switch (character) {
    case 8:
    case 9:
    case 13:
    case 27:
    case 32: return -1;
    default: break;
    }
    // As for keys: the character leaves any quick-bar icon that holds it.
    AssignEventKey(m_event, TKey{uint8_t(character), 0, 0});
    // The capture ends even when AssignEventKey refused the key; the refusal has its own message
    // box.
    End();
    return 0;
}

int CKeyCaptureControl::KeyBindingInput(int virtualKey, int modifiers)
{
    // Escape changes nothing and just ends the capture. Other keys that gave no accepted
    // character, such as function keys, are stored here by virtual key.
    if (virtualKey != kEscape)
        AssignEventKey(m_event, TKey{0, virtualKey, modifiers});
    End();
    return 0;
}

void CKeyCaptureControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    CFont* font = GuiFont(kRowFont);
    if (!font)
        return;
    char first[kKeyTextSize];
    std::snprintf(first, sizeof first, "Assigning %s", GetEventKeyTable()->Name(m_event));
    const char* lines[] = {first, "Press the key", "(ESC to cancel)"};
    // The size only grows: the widest line sets the width, and three lines of height 18 need 54.
    // It is settled before printing, because the lines are centred in it.
    for (const char* line : lines)
        m_width = std::max(m_width, TextWidth(font, line));
    const int lineHeight = font->LineHeight();
    m_height = std::max(m_height, 3 * lineHeight);
    for (int i = 0; i < 3; ++i)
        PrintInClip(surface, font, x + (m_width - TextWidth(font, lines[i])) / 2, y + i * lineHeight, lines[i]);
}

CKeyCapturePlate::CKeyCapturePlate(MessageBMC* message) : m_message(message)
{
    if (m_message) {
        m_width = m_message->Width();
        m_height = m_message->Height();
    }
}

CKeyCapturePlate::~CKeyCapturePlate()
{
    // The overlay owns the message through a plain pointer and deletes it with itself.
    delete m_message;
}

int CKeyCapturePlate::HitTest(int x, int y)
{
    return m_message ? m_message->HitTest(x, y) : 0;
}

int CKeyCapturePlate::MouseMove(int x, int y)
{
    // The message answers -1 for input it did not handle; that becomes 0 and any other answer 1,
    // here and in the input methods below.
    return m_message && m_message->MouseMove(x, y) != -1 ? 1 : 0;
}

int CKeyCapturePlate::MouseDown(int button, int x, int y)
{
    return m_message && m_message->MouseDown(button, x, y) != -1 ? 1 : 0;
}

int CKeyCapturePlate::MouseUp(int button, int, int x, int y)
{
    return m_message && m_message->MouseUp(button, x, y) != -1 ? 1 : 0;
}

int CKeyCapturePlate::KeyDown(int virtualKey, int modifiers)
{
    return m_message && m_message->HotkeyTest(virtualKey, modifiers) != -1 ? 1 : 0;
}

int CKeyCapturePlate::Char(int character, intptr_t)
{
    return m_message && m_message->KeyChar(character, 0) != -1 ? 1 : 0;
}

int CKeyCapturePlate::KeyUp(int virtualKey, int modifiers)
{
    // A key's release reaches the capture control as KeyBindingInput. This is where virtual keys
    // are assigned and Escape cancels.
    return m_message && m_message->KeyBindingInput(virtualKey, modifiers) != -1 ? 1 : 0;
}

// ---- Callbacks

void StartKeyCapture(void* row, int32_t, intptr_t)
{
    auto* keyRow = static_cast<CKeyBindingRow*>(row);
    if (keyRow && keyRow->Owner())
        keyRow->Owner()->StartKeyCapture(keyRow->Event());
}

void ClearEventKey(void* row, int32_t, intptr_t)
{
    // Takes effect in the table at once, with no capture; ToggleKeyBindingsPlate saves the table
    // when it closes the window.
    if (auto* keyRow = static_cast<CKeyBindingRow*>(row))
        GetEventKeyTable()->RemoveEventKey(keyRow->Event());
}

void EndKeyCapture(void* overlay, int32_t, intptr_t)
{
    if (auto* plate = static_cast<CKeyCapturePlate*>(overlay))
        plate->Close();
}

void ToggleKeyBindingsPlate()
{
    CEventKeyTable* table = GetEventKeyTable();
    // The hook is asked first, for opening and closing alike; when it returns true nothing below
    // happens.
    if (g_menuHook && g_menuHook())
        return;
    if (!g_PlateManager)
        return;
    // The window is found by its name, so the same call closes it when open and opens it when not.
    // The table is enabled again and saved on closing.
    if (CPlate* open = g_PlateManager->FindPlate(kKeyBindingsPlateName, nullptr)) {
        open->Close();
        table->m_enabled = 1;
        table->Save();
        return;
    }
    auto* plate = new CControlPlate(new CKeyBindingPlate, kKeyBindingsWidth, kKeyBindingsHeight);
    plate->SetName(kKeyBindingsPlateName);
    // Centred on the screen: a plate 600 wide on a screen of 1024 starts at (1024 - 600) / 2 =
    // 212.
    g_PlateManager->AddPlate(kKeyBindingsLayer, plate, (g_ScreenWidth - plate->m_width) / 2,
                             (g_ScreenHeight - plate->m_height) / 2, 0);
    // The event table stays disabled while the window is open; the closing branch above sets it
    // back to 1.
    table->m_enabled = 0;
}
