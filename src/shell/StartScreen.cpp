/*
 * Runs a menu that draws into its own 16-bit buffer and is copied to the middle of the target
 * surface. Open allocates the buffer, registers the button callbacks and loads the controls; the
 * callbacks only set m_closeRequest, and Update later destroys the root. Input is shifted into
 * buffer coordinates and offered to the controls until one takes it. A child control, while set,
 * receives the input alone and holds back a pending close.
 */
#include "shell/StartScreen.h"

#include "graphics/VorskedBinding.h"
#include "gui/BMControl.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"
#include "shell/Mouse.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "plates/DialogPlates.h"
#include "story/DialogWrapper.h"

#include <algorithm>
#include <cstring>

CStartScreen* g_StartScreen = nullptr;

namespace {

// Bytes per row: 640 pixels of two bytes make 1280.
constexpr int kBufferPitch = kStartScreenWidth * 2;

void StartGameCallback(void* data, int32_t, intptr_t mode)
{
    g_DialogWrapper.EnableVoice();
    ClearConversationLines();
    RaiseGameStartedEvent(int32_t(mode));
    // Only a request is left here, since destroying the root now could delete the control whose
    // callback is running.
    static_cast<CStartScreen*>(data)->m_closeRequest = 1;
}

void QuitCallback(void* data, int32_t, intptr_t)
{
    PostMessageA(g_MainWindow, WM_CLOSE, 0, 0);
    static_cast<CStartScreen*>(data)->m_closeRequest = 1;
}

} // namespace

// The second root is borrowed: it is drawn and refreshed here but never deleted.
CStartScreen::CStartScreen(CBMControl* secondRoot) : m_secondRoot(secondRoot) {}

CStartScreen::~CStartScreen()
{
    TearDown();
}

void CStartScreen::Open()
{
    if (m_active)
        return;
    // make_unique zeroes the buffer, so the first frame starts black.
    m_buffer = std::make_unique<uint16_t[]>(size_t(kStartScreenWidth) * kStartScreenHeight);
    if (g_BMGui) {
        // Callbacks 0 to 2 hand their own number on as the start mode; 3 is the quit button.
        for (int mode = 0; mode < 3; ++mode)
            g_BMGui->RegisterCallback(mode, StartGameCallback, this, mode);
        g_BMGui->RegisterCallback(3, QuitCallback, this, 0);
    }
    m_root = LoadBmgObject("startup.bmg");
    m_active = 1;
}

// The child is not touched, so it can outlive the root; Update then opens the screen again.
void CStartScreen::DestroyRoot()
{
    delete m_root;
    m_root = nullptr;
    m_buffer.reset();
    m_active = 0;
}

void CStartScreen::Update()
{
    if (g_BMGui)
        g_BMGui->Update();
    // A child asked to go is deleted here, after the GUI's update, and not inside its own handler.
    if (m_destroyChild) {
        delete m_child;
        m_child = nullptr;
        m_destroyChild = 0;
    }
    if (m_active) {
        if (m_child) {
            // While a child exists the close request is kept, and it is carried out in the first
            // update without one.
            m_child->Refresh();
        } else if (m_closeRequest) {
            DestroyRoot();
            m_closeRequest = 0;
        } else {
            if (m_root)
                m_root->Refresh();
            if (m_secondRoot)
                m_secondRoot->Refresh();
        }
    } else if (m_child) {
        // An inactive screen that is given a child opens itself again to show it.
        Open();
    }
}

void CStartScreen::Draw(VorskedSurface* surface)
{
    if (!m_active || !surface)
        return;
    if (g_BMGui && g_BMGui->Surface()) {
        g_BMGui->Surface()->Init(m_buffer.get(), 0, 0, kStartScreenWidth, kStartScreenHeight, kBufferPitch,
                                 g_VorskedDisplay565);
        // The child comes last and so lies over both roots.
        for (CBMControl* control : {m_root, m_secondRoot, m_child})
            g_BMGui->DrawObjectToSurface(control, 0, 0);
    }
    // The mouse is drawn into the buffer too, with the same shift as ToBuffer: on an 800 x 600
    // surface it is -80 and -60.
    if (g_Mouse)
        g_Mouse->DrawOnSurface({m_buffer.get(), kStartScreenWidth, kStartScreenHeight, 0,
                                kStartScreenWidth / 2 - surface->Width() / 2,
                                kStartScreenHeight / 2 - surface->Height() / 2});
    // The buffer is copied centred, clipped to the surface.
    const int left = surface->Width() / 2 - kStartScreenWidth / 2;
    const int top = surface->Height() / 2 - kStartScreenHeight / 2;
    surface->Lock();
    for (int row = 0; row < kStartScreenHeight; ++row) {
        const int y = top + row;
        if (y < 0 || y >= surface->Height())
            continue;
        // On a surface 320 wide left is -160, so columns 160 to 479 are copied; on one 1024 wide
        // left is 192 and the full row fits.
        const int first = left < 0 ? -left : 0;
        const int last = std::min(kStartScreenWidth, surface->Width() - left);
        if (last <= first)
            break;
        if (uint16_t* target = surface->PixelAddress(left + first, y))
            std::memcpy(target, m_buffer.get() + size_t(row) * kStartScreenWidth + first,
                        size_t(last - first) * 2);
    }
    surface->Unlock();
}

// The inverse of the centring in Draw: on an 800 wide surface x = 400 becomes 320, the buffer's
// middle.
void CStartScreen::ToBuffer(int& x, int& y) const
{
    const int width = g_VorskedSurface ? g_VorskedSurface->Width() : g_ScreenWidth;
    const int height = g_VorskedSurface ? g_VorskedSurface->Height() : g_ScreenHeight;
    x += kStartScreenWidth / 2 - width / 2;
    y += kStartScreenHeight / 2 - height / 2;
}

template <class Offer>
bool CStartScreen::OfferInput(Offer offer)
{
    // The child's answer is final; even input it refuses does not reach the roots.
    if (m_child)
        return offer(m_child) != 0;
    for (CBMControl* control : {m_secondRoot, m_root}) {
        if (control && offer(control))
            return true;
    }
    return false;
}

bool CStartScreen::MouseDown(int button, int x, int y)
{
    ToBuffer(x, y);
    return OfferInput([&](CBMControl* control) { return control->MouseDown(button, x, y); });
}

bool CStartScreen::MouseUp(int button, int x, int y)
{
    ToBuffer(x, y);
    return OfferInput([&](CBMControl* control) { return control->MouseUp(button, x, y); });
}

bool CStartScreen::MouseMove(int x, int y)
{
    ToBuffer(x, y);
    // The GUI gets each move first, whether or not a control takes it afterwards.
    if (g_BMGui)
        g_BMGui->MouseMove(x, y);
    return OfferInput([&](CBMControl* control) { return control->MouseMove(x, y); });
}

bool CStartScreen::KeyDown(int key, int modifiers)
{
    return OfferInput([&](CBMControl* control) { return control->HotkeyTest(key, modifiers); });
}

bool CStartScreen::Char(int character)
{
    return OfferInput([&](CBMControl* control) { return control->KeyChar(character, 0); });
}

bool CStartScreen::KeyUp(int key, int modifiers)
{
    return OfferInput([&](CBMControl* control) { return control->KeyBindingInput(key, modifiers); });
}

void CStartScreen::Close()
{
    if (m_active)
        DestroyRoot();
}

void CStartScreen::SetChild(CBMControl* child)
{
    delete m_child;
    m_child = child;
    if (child && g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(nullptr, 1);
}

// Unlike Close this also deletes the child; the destructor relies on it to free what the screen
// owns.
void CStartScreen::TearDown()
{
    delete m_child;
    m_child = nullptr;
    if (m_active)
        DestroyRoot();
}

void CloseStartScreen()
{
    if (g_StartScreen)
        g_StartScreen->Close();
}
