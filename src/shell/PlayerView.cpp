#include "shell/PlayerView.h"

#include "core/Config.h"
#include "effects/EffectProcessor.h"
#include "graphics/FloorRenderer.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "plates/PlateManager.h"
#include "platform/win32/WinUser.h"
#include "shell/FrameFunctions.h"
#include "shell/Mouse.h"
#include "shell/TimeOfDay.h"
#include "world/RoofManager.h"
#include "world/TileRecord.h"
#include "world/World.h"
#include "world/WorldView.h"
#include "world/WorldViewFrame.h"

#include <algorithm>
#include <memory>

CPlayerView* g_PlayerView = nullptr;

namespace {

constexpr int32_t kPlateDepth = -1000;

// One step of an edge: -1 or +1 on entering it, then the factor up to the
// maximum; 0 outside the zones.
int32_t EdgeStep(int32_t cursor, int32_t zone, int32_t screen, int32_t speed, int32_t factor, int32_t maximum)
{
    if (cursor < zone)
        return speed >= 0 ? -1 : std::max(speed * factor, -maximum);
    if (cursor > screen - zone)
        return speed <= 0 ? 1 : std::min(speed * factor, maximum);
    return 0;
}

void FillViewSettings()
{
    TWorldViewSettings& settings = WorldViewSettings();
    settings.screenWidth = g_ScreenWidth;
    settings.screenHeight = g_ScreenHeight;
    settings.noFog = g_Config && g_Config->noFog;
    settings.editorMode = false;
    settings.pixelFormat = g_Config ? g_Config->rgb565 : 1;
    if (g_TimeOfDay) {
        settings.hour = g_TimeOfDay->m_hour;
        settings.ticksLeft = g_TimeOfDay->m_remaining;
        settings.ticksPerHour = g_TimeOfDay->m_ticksPerHour;
    }
}

void PlayerViewStep()
{
    if (g_PlayerView)
        g_PlayerView->ShowPlayerView();
}

void SortSpritesStep()
{
    if (g_SpriteSorter)
        g_SpriteSorter->sortspr();
}

void (*g_inputClearing)() = nullptr;

void WorldInputStep()
{
    if (g_PlayerView)
        g_PlayerView->ProcessWorldInput();
    if (g_inputClearing)
        g_inputClearing();
}

} // namespace

CPlayerView::CPlayerView() : m_floor(std::make_unique<CVorskedFloorRenderer>()) {}

CPlayerView::~CPlayerView() = default;

void CPlayerView::SetView(int32_t x, int32_t y)
{
    const int32_t windowWidth = g_World ? g_World->WindowWidth() : 0;
    const int32_t windowHeight = g_World ? g_World->WindowHeight() : 0;
    // The upper bounds subtract the window's size in tiles, as the
    // controller always did.
    x = std::clamp(x, 0, kWorldWidth - windowWidth);
    y = std::clamp(y, 0, kWorldHeight - windowHeight);
    if (x == m_lastViewX && y == m_lastViewY)
        return;
    m_lastViewX = x;
    m_lastViewY = y;
    m_viewX = x;
    m_viewY = y;
    if (!g_World)
        return;
    const int32_t spanX = g_World->ViewWidth() * kTileUnits - g_ScreenWidth;
    const int32_t spanY = g_World->ViewHeight() * kTileUnits - g_ScreenHeight;
    const int32_t insideX = x - g_World->ViewOriginX();
    const int32_t insideY = y - g_World->ViewOriginY();
    if (m_viewPlaced && 0 <= insideX && insideX < spanX && 0 <= insideY && insideY < spanY)
        return;
    g_World->CenterOn(std::max(0, x - spanX / 2), std::max(0, y - spanY / 2));
    m_viewPlaced = true;
}

bool CPlayerView::EdgeScroll(int32_t cursorX, int32_t cursorY)
{
    const int32_t stepX =
        EdgeStep(cursorX, m_scrollZoneX, g_ScreenWidth, m_scrollSpeedX, m_scrollFactor, m_scrollMaximum);
    const int32_t stepY =
        EdgeStep(cursorY, m_scrollZoneY, g_ScreenHeight, m_scrollSpeedY, m_scrollFactor, m_scrollMaximum);
    m_scrollSpeedX = stepX;
    m_scrollSpeedY = stepY;
    if (stepX == 0 && stepY == 0)
        return false;
    SetView(m_viewX + stepX, m_viewY + stepY);
    return true;
}

void CPlayerView::ProcessWorldInput()
{
    if (!g_Mouse)
        return;
    const bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (shift || capsLock)
        EdgeScroll(g_Mouse->m_x, g_Mouse->m_y);
}

void CPlayerView::ShowPlayerView()
{
    if (g_World && g_SpriteSorter) {
        FillViewSettings();
        if (g_RoofManager && g_TimeOfDay)
            g_RoofManager->SetClock(g_TimeOfDay->m_pulseCount);
        if (g_VorskedRenderer)
            g_VorskedRenderer->SetViewPosition(m_viewX, m_viewY);
        const TWorldViewFrame frame{g_World, g_RoofManager, g_SpriteSorter, m_floor.get(), g_EffectProcessor};
        // No hero is followed yet: the cover test takes the screen's middle.
        DrawWorldView(frame, m_viewX, m_viewY, m_viewX + g_ScreenWidth / 2, m_viewY + g_ScreenHeight / 2);
    }
    if (m_drawPlates && g_PlateManager && g_VorskedRenderer) {
        int depth = kPlateDepth;
        g_PlateManager->Draw(g_VorskedRenderer, &depth);
    }
}

void InstallPlayerViewSteps()
{
    if (TFrameStep* step = FindGameFrameStep("Player view"))
        step->run = PlayerViewStep;
    if (TFrameStep* step = FindGameFrameStep("Sort sprites"))
        step->run = SortSpritesStep;
    TFrameStep* input = FindGameFrameStep("World input");
    if (input && input->run != WorldInputStep) {
        g_inputClearing = input->run;
        input->run = WorldInputStep;
    }
}
