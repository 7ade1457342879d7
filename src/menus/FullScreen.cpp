/*
 * Keeps the placed controls of a full-screen menu and passes input, drawing and timed updates to
 * them. Open has the derived menu build its controls; RequestClose only sets a flag, and the next
 * Tick calls Teardown and marks the menu closed. Input and drawing do nothing while the menu is
 * closed. The clock and the update stamp are shared by the menus, so they refresh on one common
 * timer.
 */
#include "menus/FullScreen.h"

#include "graphics/VorskedBinding.h"
#include "gui/BMControl.h"
#include "core/GameClock.h"

#include <strings.h>

CFullScreen* g_MainMenu = nullptr;

namespace {

constexpr uint32_t kFullScreenUpdatePeriod = 20;

// The game's time source: the system's milliseconds, or the played ones.
uint32_t FullScreenSystemClock()
{
    return uint32_t(ClockNow());
}

TFullScreenClock g_fullScreenClock = FullScreenSystemClock;
// Shared by every full-screen menu; taken at the first tick of any.
bool g_fullScreenStamped = false;
uint32_t g_fullScreenStamp = 0;

} // namespace

// Null puts the system clock back. The old clock is returned so that a caller can restore it.
TFullScreenClock SetFullScreenClock(TFullScreenClock clock)
{
    const TFullScreenClock old = g_fullScreenClock;
    g_fullScreenClock = clock ? clock : FullScreenSystemClock;
    return old;
}

uint32_t FullScreenNow()
{
    return g_fullScreenClock();
}

void ResetFullScreenTimer()
{
    g_fullScreenStamped = false;
}

bool CFullScreen::Open()
{
    if (m_active)
        return true;
    // The menu still counts as closed while its controls are being built.
    Build();
    m_active = true;
    m_justOpened = true;
    return true;
}

bool CFullScreen::RequestClose()
{
    if (m_active)
        m_closeRequested = true;
    return m_active;
}

int CFullScreen::AddControl(CBMControl* control, int32_t x, int32_t y, const char* name)
{
    // Only the pointer to the name is kept, so the name must outlive the entry.
    m_entries.push_back({control, name, x, y});
    return int(m_entries.size()) - 1;
}

TFullScreenEntry* CFullScreen::FindEntryByName(const char* name)
{
    if (!name)
        return nullptr;
    for (TFullScreenEntry& entry : m_entries)
        if (entry.name && strcasecmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

int CFullScreen::MouseDown(int button, int x, int y)
{
    if (!m_active)
        return 0;
    // Controls get points relative to their own corner: a press at x 110 reaches an entry placed
    // at 100 as 10.
    for (TFullScreenEntry& entry : m_entries)
        entry.control->MouseDown(button, x - entry.x, y - entry.y);
    return 1;
}

int CFullScreen::MouseUp(int button, int x, int y)
{
    if (!m_active)
        return 0;
    for (TFullScreenEntry& entry : m_entries)
        entry.control->MouseUp(button, x - entry.x, y - entry.y);
    return 1;
}

int CFullScreen::MouseMove(int x, int y)
{
    if (!m_active)
        return 0;
    for (TFullScreenEntry& entry : m_entries)
        entry.control->MouseMove(x - entry.x, y - entry.y);
    return 1;
}

int CFullScreen::KeyDown(int virtualKey, int modifiers)
{
    if (!m_active)
        return 0;
    for (TFullScreenEntry& entry : m_entries)
        entry.control->HotkeyTest(virtualKey, modifiers);
    return 1;
}

int CFullScreen::Char(int character, intptr_t keyData)
{
    if (!m_active)
        return 0;
    for (TFullScreenEntry& entry : m_entries)
        entry.control->KeyChar(character, int(keyData));
    return 1;
}

int CFullScreen::KeyUp(int virtualKey, int modifiers)
{
    if (!m_active)
        return 0;
    // A control's callback may rebuild the page: walk by index over what
    // stood when the key came.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count && i < m_entries.size(); ++i)
        m_entries[i].control->KeyBindingInput(virtualKey, modifiers);
    return 1;
}

void CFullScreen::DrawEntries(int* depth)
{
    for (TFullScreenEntry& entry : m_entries)
        entry.control->Draw(g_VorskedRenderer, entry.x, entry.y, depth, 0, 0);
}

void CFullScreen::Draw()
{
    if (!m_active)
        return;
    int depth = 0;
    DrawEntries(&depth);
}

void CFullScreen::Tick(int)
{
    // The unsigned difference survives the clock's wrap: from 0xFFFFFFF0 to 5 it is 21, which is
    // past the period of 20. The first tick only takes the stamp and refreshes nothing.
    const uint32_t now = g_fullScreenClock();
    if (!g_fullScreenStamped) {
        g_fullScreenStamped = true;
        g_fullScreenStamp = now;
    } else if (now - g_fullScreenStamp > kFullScreenUpdatePeriod) {
        for (TFullScreenEntry& entry : m_entries)
            entry.control->Refresh();
        g_fullScreenStamp = now;
    }
    if (m_closeRequested) {
        Teardown();
        m_active = false;
        m_closeRequested = false;
    }
}

void CFullScreen::DestroyEntries()
{
    // The list is emptied before the controls die, so a destructor that looks at the menu finds no
    // half-deleted entries.
    std::vector<TFullScreenEntry> entries;
    entries.swap(m_entries);
    for (TFullScreenEntry& entry : entries)
        delete entry.control;
}
