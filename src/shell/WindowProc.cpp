/*
 * Handles the main window's messages, with MainWndProc sorting them by kind. A key press is
 * offered to the editor modes, the plates, the open screens in g_screens and last the built-in
 * keys, and stops at the first taker; a release goes to the plates, the screens and then the
 * game's key bindings. g_KeyReleaseLatch joins the two halves: while it is 1, OnKeyUp ignores
 * releases. g_PendingKey keeps a press for code that reads it once per frame. Mouse device calls
 * go through g_WindowProcLinks, which InstallMouseDeviceLinks fills.
 */
#include "shell/WindowProc.h"

#include "core/EventKeyTable.h"
#include "core/InputRecorder.h"
#include "editor/EditorShell.h"
#include "shell/EditMode.h"
#include "shell/EditorEntry.h"
#include "graphics/MouseDevice.h"
#include "graphics/VorskedBinding.h"
#include "menus/AutomapView.h"
#include "menus/CharacterSelection.h"
#include "menus/ClueBook.h"
#include "menus/Diary.h"
#include "menus/FullScreen.h"
#include "core/GameClock.h"
#include "core/ShellState.h"
#include "gui/BMGui.h"
#include "objects/InventoryManager.h"
#include "plates/PlateManager.h"
#include "shell/GameSaving.h"
#include "shell/HiddenScreens.h"
#include "shell/Mouse.h"
#include "shell/PlateSystem.h"
#include "shell/Player.h"
#include "shell/StartScreen.h"

// The links may be empty, so each use here tests them first.
TWindowProcLinks g_WindowProcLinks;

namespace {

// The next close ends the program without the editor's question.
bool g_closeUnasked = false;


// This and the functions below bring the screens to the common signatures that g_screens needs.
// The key and character functions use their screen's pointer without a test, because the Offer
// functions ask IsOpen first.
bool MainMenuActive()
{
    return g_MainMenu && g_MainMenu->IsActive();
}

bool MainMenuKeyDown(int key, int modifiers)
{
    return g_MainMenu->KeyDown(key, modifiers);
}

bool MainMenuKeyUp(int key, int modifiers)
{
    return g_MainMenu->KeyUp(key, modifiers);
}

bool MainMenuChar(int character)
{
    return g_MainMenu->Char(character, 0);
}

bool NewHeroScreenActive()
{
    return g_CharacterSelection && g_CharacterSelection->IsActive();
}

bool NewHeroScreenKeyDown(int key, int modifiers)
{
    return g_CharacterSelection->KeyDown(key, modifiers);
}

bool NewHeroScreenKeyUp(int key, int modifiers)
{
    return g_CharacterSelection->KeyUp(key, modifiers);
}

bool NewHeroScreenChar(int character)
{
    return g_CharacterSelection->Char(character, 0);
}

bool StartScreenActive()
{
    return g_StartScreen && g_StartScreen->IsActive();
}

bool StartScreenKeyDown(int key, int modifiers)
{
    return g_StartScreen->KeyDown(key, modifiers);
}

bool StartScreenKeyUp(int key, int modifiers)
{
    return g_StartScreen->KeyUp(key, modifiers);
}

bool StartScreenChar(int character)
{
    return g_StartScreen->Char(character);
}

bool AutomapOpen()
{
    return g_AutomapView && g_AutomapView->IsOpen();
}

bool AutomapKeyDown(int key, int modifiers)
{
    return g_AutomapView->KeyDown(key, modifiers);
}

bool AutomapKeyUp(int key, int modifiers)
{
    return g_AutomapView->KeyUp(key, modifiers);
}

bool AutomapChar(int character)
{
    return g_AutomapView->Char(character);
}

bool ClueBookKeyDown(int key, int modifiers)
{
    return g_ClueBook->KeyDown(key, modifiers);
}

bool ClueBookKeyUp(int key, int modifiers)
{
    return g_ClueBook->KeyUp(key, modifiers);
}

bool ClueBookChar(int character)
{
    return g_ClueBook->Char(character);
}

bool DiaryKeyDown(int key, int modifiers)
{
    return g_Diary->KeyDown(key, modifiers) != 0;
}

bool DiaryKeyUp(int key, int modifiers)
{
    return g_Diary->KeyUp(key, modifiers) != 0;
}

bool DiaryChar(int character)
{
    return g_Diary->Char(character, 0) != 0;
}

// Indices into g_screens, so both lists must stay in the same order. OnKeyDown, OnChar and
// OnMouseWheel pick single screens by these names.
enum { kStartScreen, kDiary, kNewHero, kMainMenu, kAutomap, kClueBook };
// Key presses and releases are offered in this order, so an open start screen comes before an open
// main menu. KeyScreens hands the table out for writing, and the Offer functions test each entry's
// functions for null.
TKeyScreen g_screens[] = {
    {"Start screen", StartScreenActive, StartScreenKeyDown, StartScreenKeyUp, StartScreenChar},
    {"Diary", DiaryOpen, DiaryKeyDown, DiaryKeyUp, DiaryChar},
    {"New-hero screen", NewHeroScreenActive, NewHeroScreenKeyDown, NewHeroScreenKeyUp, NewHeroScreenChar},
    {"Main menu", MainMenuActive, MainMenuKeyDown, MainMenuKeyUp, MainMenuChar},
    {"Automap", AutomapOpen, AutomapKeyDown, AutomapKeyUp, AutomapChar},
    {"Clue book", ClueBookOpen, ClueBookKeyDown, ClueBookKeyUp, ClueBookChar},
};

bool IsOpen(const TKeyScreen& screen)
{
    return screen.isOpen && screen.isOpen();
}

// A modifier does not count as a key of its own; ModifierMask adds it to the key pressed with it.
bool IsModifierKey(WPARAM key)
{
    return key == WPARAM(VK_SHIFT) || key == WPARAM(VK_CONTROL) || key == WPARAM(VK_MENU);
}

// The bit 0x8000 is set while the key is down at the moment of the call.
bool Held(int key)
{
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

// The first open screen that takes the key, or -1.
int OfferKeyDown(int key, int modifiers)
{
    for (int i = 0; i < int(std::size(g_screens)); ++i) {
        const TKeyScreen& screen = g_screens[i];
        // An open screen may refuse the key, and it then goes on to the next open one.
        if (IsOpen(screen) && screen.keyDown && screen.keyDown(key, modifiers))
            return i;
    }
    return -1;
}

bool OfferKeyUp(int key, int modifiers)
{
    for (const TKeyScreen& screen : g_screens) {
        if (IsOpen(screen) && screen.keyUp && screen.keyUp(key, modifiers))
            return true;
    }
    return false;
}

// Takes a single screen and not the whole table, because OnChar asks the automap before the plates
// and the others after them.
bool OfferChar(const TKeyScreen& screen, int character)
{
    return IsOpen(screen) && screen.character && screen.character(character);
}

// The GUI manager's hotkey-capture flag.
bool HotkeyCapture()
{
    return g_BMGui && g_BMGui->m_hotkeyCapture != 0;
}

void EscapeToMainMenu()
{
    if (!g_MainMenu || g_MainMenu->IsActive())
        return;
    if (g_VorskedSurface)
        g_VorskedSurface->Lock();
    // The pictures are taken while the menu is still closed, with the surface locked around it
    // when there is one.
    CaptureSavePictures();
    if (g_VorskedSurface)
        g_VorskedSurface->Unlock();
    g_MainMenu->Open();
}

void BuiltInKey(int key, int modifiers)
{
    // Bit 1 is Ctrl, as ModifierMask builds it.
    const bool ctrl = (modifiers & 1) != 0;
    if (HiddenScreenKey(key, modifiers))
        return;
    if (key == VK_ESCAPE) {
        EscapeToMainMenu();
    } else if (key == VK_F5 && ctrl && !g_EditorFlag) {
        if (!PlayerInputLocked())
            RequestGameSave();
    } else if (key == VK_F6 && ctrl && !g_EditorFlag) {
        // Centres a plate of 580 x 374: on an 800 x 600 screen it starts at 110, 113.
        AddLoadSavePlate(1, 1, (g_ScreenWidth - 580) / 2, (g_ScreenHeight - 374) / 2);
    }
}

void OnKeyDown(int key)
{
    // Stands before all the early returns, so a screenshot can be asked for in the editor and over
    // open plates too. The key still goes on down the chain.
    if (key == VK_F11 && Held(VK_CONTROL))
        g_ScreenshotRequest = 1;
    if (IsModifierKey(WPARAM(key)))
        return;
    const int modifiers = ModifierMask();
    // The editor shell reads the frame's key itself, after the plates; a
    // playback hands it the played key at the frame's start.
    if (g_EditorFlag && g_EditorSubMode == 2 && g_EditorShell) {
        if (!g_InputRecorder || !g_InputRecorder->IsPlaying()) {
            g_PendingKey = key;
            g_PendingKeyModifiers = modifiers;
        }
        if (g_PlateManager)
            g_PlateManager->KeyDown(key, modifiers);
        // Its release reaches the plates (a field's Backspace and Enter act
        // on it).
        g_KeyReleaseLatch = 0;
        return;
    }
    // The edit mode reads the frame's key itself (a playback hands it the
    // played key at the frame's start); its dialogs' plates take keys too.
    if (g_EditorFlag && g_EditorSubMode != 2) {
        if (g_EditMode && (!g_InputRecorder || !g_InputRecorder->IsPlaying())) {
            g_PendingKey = key;
            g_PendingKeyModifiers = modifiers;
        }
        if (g_PlateManager)
            g_PlateManager->KeyDown(key, modifiers);
        // The key's release reaches the plates too.
        g_KeyReleaseLatch = 0;
        return;
    }
    if (g_PlateManager) {
        // The flag is read before and after the plates see the key. On before and off after means
        // that this very key was captured.
        const bool capturing = HotkeyCapture();
        if (g_PlateManager->KeyDown(key, modifiers)) {
            // A key just captured as a hotkey must not act on its release.
            const bool captured = capturing && !HotkeyCapture();
            g_KeyReleaseLatch = captured ? 1 : 0;
            return;
        }
    }
    if (key == VK_CAPITAL)
        g_CapsLock = !g_CapsLock;
    const int taker = OfferKeyDown(key, modifiers);
    if (taker >= 0) {
        // For the other screens 0 lets the release through to them. When the start screen takes
        // the key the latch keeps its value, so at 1 the release is ignored.
        if (taker != kStartScreen)
            g_KeyReleaseLatch = 0;
        return;
    }
    // The first press finds the latch at 1, is noted and sets it to 0. The repeats Windows sends
    // while the key is held then find 0 and do not set g_PendingKey again, though BuiltInKey still
    // sees them.
    if (g_KeyReleaseLatch == 1) {
        g_PendingKey = key;
        g_PendingKeyModifiers = modifiers;
        g_KeyReleaseLatch = 0;
    }
    BuiltInKey(key, modifiers);
}

void OnKeyUp(int key)
{
    if (IsModifierKey(WPARAM(key)) || g_KeyReleaseLatch == 1)
        return;
    const int modifiers = ModifierMask();
    // Releasing F1 to F12 with the mouse over the quick bar turns hotkey capture on. This comes
    // before the plates get the release, so they already see the flag.
    if (key >= VK_F1 && key <= VK_F12 && g_PlateManager && g_Mouse &&
        g_PlateManager->IsOverLayer(kQuickBarLayer, g_Mouse->m_x, g_Mouse->m_y) && g_BMGui)
        g_BMGui->m_hotkeyCapture = 1;
    if (g_PlateManager && g_PlateManager->KeyUp(key, modifiers))
        return;
    // The release is used up here, before the screens are asked. Another release without a new
    // press in between is then ignored.
    g_KeyReleaseLatch = 1;
    if (OfferKeyUp(key, modifiers))
        return;
    // Neither editor lets the game's key bindings act.
    if (g_EditorFlag)
        return;
    // Game key bindings act on key release.
    GetEventKeyTable()->OnKey(0, key, modifiers);
}

void OnChar(int character)
{
    // The automap is asked before the plates, so an open map can take a character that a plate
    // would otherwise get. The other screens follow after the plates.
    if (OfferChar(g_screens[kAutomap], character))
        return;
    if (g_PlateManager && g_PlateManager->Char(character))
        return;
    for (int i : {kStartScreen, kDiary, kNewHero, kMainMenu, kClueBook}) {
        if (OfferChar(g_screens[i], character))
            return;
    }
    if (g_EditorFlag)
        return;
    // Characters go in as the first argument with key 0, while OnKeyUp passes 0 and the key. Only
    // the low byte of the character is used.
    GetEventKeyTable()->OnKey(character & 0xFF, 0, 0);
}

void OnActivate(WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (g_WindowProcLinks.setMouseAcquired)
            g_WindowProcLinks.setMouseAcquired(false);
        g_InactiveFlag = 1;
        if (g_GameClock) {
            // Remembers whether the clock was already paused, so that coming back does not resume
            // a game that stood still before.
            g_ClockWasPaused = g_GameClock->IsPaused() ? 1 : 0;
            g_GameClock->Pause();
        }
        return;
    }
    if (g_WindowProcLinks.setMouseAcquired)
        g_WindowProcLinks.setMouseAcquired(true);
    g_InactiveFlag = 0;
    if (g_GameClock) {
        if (g_VorskedTextureCache)
            g_VorskedTextureCache->ReleaseAll();
        if (g_ClockWasPaused)
            g_GameClock->Pause();
        else
            g_GameClock->Resume();
    }
    // Caps Lock may have been switched while another window had the keyboard. The low bit of
    // GetKeyState is the key's toggle state.
    g_CapsLock = GetKeyState(VK_CAPITAL) & 1;
}

void OnDestroy()
{
    LeaveEditorShell();
    DestroyPlateSystem();
    ShutdownRecorderAndPersist();
    DestroyInventoryManagers();
    PostQuitMessage(0);
    // From now on MainWndProc ignores WM_ACTIVATE, so a late one no longer touches the clock or
    // the mouse.
    g_QuitFlag = 1;
    if (g_WindowProcLinks.destroyMouseDevice)
        g_WindowProcLinks.destroyMouseDevice();
}

// The wheel is not in the list: it has its own case in MainWndProc and so also gets through during
// a playback or in the editor.
bool IsMouseMessage(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return true;
    default:
        return false;
    }
}

LRESULT OnMouseWheel(HWND window, WPARAM wParam, LPARAM lParam)
{
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    // Only the direction counts: a delta of 120 and one of 360 both give 1.
    const int step = delta > 0 ? 1 : -1;
    // The wheel goes past the game frame's input, so a recording keeps
    // its steps as values of their own.
    if (delta != 0 && g_InputRecorder && g_InputRecorder->GetMode() == CInputRecorder::kRecording)
        g_InputRecorder->RecordValueA(step);
    // An open diary takes the wheel for itself, and the plates get nothing.
    if (IsOpen(g_screens[kDiary])) {
        g_Diary->MouseWheel(step);
    } else if (delta != 0 && g_PlateManager) {
        g_PlateManager->MouseWheel(step);
    }
    return DefWindowProcA(window, WM_MOUSEWHEEL, wParam, lParam);
}

} // namespace

// The flag has to be set before the message is handled. Posting returns at once, and the window
// closes when the message loop reaches WM_CLOSE.
void CloseMainWindowUnasked()
{
    g_closeUnasked = true;
    PostMessageA(g_MainWindow, WM_CLOSE, 0, 0);
}

std::span<TKeyScreen> KeyScreens()
{
    return g_screens;
}

bool PlayerInputLocked()
{
    return g_Player && g_Player->m_inputLock != kPlayerInputFree;
}

// Ctrl is 1, Alt 2 and Shift 4, so Ctrl with Shift gives 5. The modifiers in g_PlayedKeyModifiers
// are added to those really held.
int ModifierMask()
{
    return (Held(VK_CONTROL) ? 1 : 0) | (Held(VK_MENU) ? 2 : 0) | (Held(VK_SHIFT) ? 4 : 0) | g_PlayedKeyModifiers;
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Mouse messages are dealt with before the switch, and each path here returns, so they never
    // reach the cases below.
    if (IsMouseMessage(message)) {
        // The editor never runs in play; a playback supplies the mouse itself.
        // The edit mode uses the game's mouse.
        if (g_EditorFlag && g_EditorSubMode == 2) {
            if (g_EditorShell)
                g_EditorShell->OnWindowMessage(message, wParam, lParam);
            return 0;
        }
        if (g_InputRecorder && g_InputRecorder->IsPlaying())
            return DefWindowProcA(window, message, wParam, lParam);
        if (g_Mouse)
            g_Mouse->OnMessage(message, wParam, lParam);
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        // The editor asks before unsaved work is dropped; a playback's end
        // is no builder leaving.
        if (g_EditorShell && !g_closeUnasked && !g_EditorShell->MayClose())
            return 0;
        // The default handling of WM_CLOSE destroys the window, which brings WM_DESTROY and with
        // it OnDestroy. Returning 0 above keeps the window open.
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_ACTIVATE:
        if (!g_QuitFlag)
            OnActivate(wParam);
        return 0;
    case WM_PAINT:
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(int(wParam));
        return 0;
    case WM_KEYUP:
        OnKeyUp(int(wParam));
        return 0;
    case WM_CHAR:
        OnChar(int(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(window, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The lambdas look at g_MouseDevice at each call, so the links can be installed before the device
// exists and stay usable after it is gone.
void InstallMouseDeviceLinks()
{
    g_WindowProcLinks.setMouseAcquired = [](bool acquired) {
        if (!g_MouseDevice)
            return;
        // SetAcquired takes no argument, so the wanted state is stored first.
        g_MouseDevice->m_active = acquired ? 1 : 0;
        g_MouseDevice->SetAcquired();
    };
    g_WindowProcLinks.destroyMouseDevice = [] {
        if (!g_MouseDevice)
            return;
        g_MouseDevice->Release();
        delete g_MouseDevice;
        // Cleared so that a later call of either link finds no device and returns.
        g_MouseDevice = nullptr;
    };
}
