#include "shell/HiddenScreens.h"

#include "core/GameClock.h"
#include "core/InputRecorder.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "menus/Credits.h"
#include "menus/ShooterGame.h"
#include "platform/win32/WinUser.h"

namespace {

constexpr int kHiddenCtrlAlt = 1 | 2;

// The game tick of the shooter's last step.
uint32_t g_shooterTick = 0;

uint32_t ShooterGameTick()
{
    return g_GameClock ? g_GameClock->Record().gameTicks : 0;
}

// A playback measures the frame rate on its played time.
int64_t PlayedCreditsClock()
{
    return int64_t(ClockNow());
}

} // namespace

void OpenCredits()
{
    if (g_Credits)
        return;
    CFont* font = g_BMGui && g_BMGui->FontRecordCount() > 0 ? g_BMGui->GetFont(0) : nullptr;
    auto* credits = new CCredits(font, kCreditsStartPosition, g_VorskedDisplay565 ? 1 : 0);
    if (g_InputRecorder && g_InputRecorder->IsPlaying())
        credits->SetClock(PlayedCreditsClock);
    g_Credits = credits;
    g_Credits->Parse(kCreditsScript);
}

void CloseCredits()
{
    delete g_Credits;
    g_Credits = nullptr;
}

void ToggleShooterGame()
{
    if (g_ShooterGame) {
        delete g_ShooterGame;
        g_ShooterGame = nullptr;
    } else if (g_ImageManager) {
        g_ShooterGame = new CShooterGame(g_ImageManager);
        g_shooterTick = ShooterGameTick();
    }
}

// The shooter plays at the game's rate, a step a game tick, however fast
// the frames come (and stands while the game is paused); it is drawn every
// frame.
void StepShooterGame()
{
    if (!g_ShooterGame)
        return;
    const uint32_t tick = ShooterGameTick();
    g_ShooterGame->Frame(tick != g_shooterTick || !g_GameClock);
    g_shooterTick = tick;
}

bool HiddenScreenKey(int key, int modifiers)
{
    if (key == VK_ESCAPE && g_Credits) {
        CloseCredits();
        return true;
    }
    if ((modifiers & kHiddenCtrlAlt) != kHiddenCtrlAlt)
        return false;
    if (key == 'C') {
        OpenCredits();
        return true;
    }
    if (key == 'S') {
        ToggleShooterGame();
        return true;
    }
    return false;
}
