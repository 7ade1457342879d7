/*
 * Fills the callback tables through which effects, time of day, agent drawing, the game clock and
 * control spells reach the player, the agents, the world, the weather and the renderer. Each
 * callback looks up its global object when it is called, so the tables can be filled before those
 * objects exist, and a missing one gives a plain false, null or no action. The remaining functions
 * create the twilight, camera list and weather once, then advance them on the pulse and draw them
 * each frame.
 */
#include "shell/WorldEffectsWiring.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/TimeOfDay.h"
#include "core/GameClock.h"
#include "effects/CameraList.h"
#include "effects/MotionPath.h"
#include "effects/Twilight.h"
#include "effects/Weather.h"
#include "effects/WorldEffectsHooks.h"
#include "shell/Player.h"
#include "spells/ControlSpells.h"
#include "graphics/DrawCommands.h"
#include "world/CubeManager.h"
#include "world/LocationList.h"
#include "world/TileRecord.h"
#include "world/World.h"
#include "agents/Visualizer.h"
#include "graphics/VorskedBinding.h"

#include <cstring>

namespace {

// Words of the largest light record (a cylinder).
constexpr int kAgentLightRecordWords = 116 / 4;

// Returns false without a player and leaves x and y as they were, so a caller must test the result
// before using them.
bool PlayerViewOrigin(int32_t* x, int32_t* y)
{
    if (!g_Player)
        return false;
    *x = g_Player->ViewX();
    *y = g_Player->ViewY();
    return true;
}

// Adds the progress of the current step to the agent's point and offset. The step part is
// truncated towards zero: X 1000, Mx 8, Walkcount 3 and CellDx 1.5 give 1000 + 8 + 4 = 1012.
bool AgentWalkPoint(int32_t index, int32_t* x, int32_t* y)
{
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent)
        return false;
    *x = agent->X + agent->Mx + int32_t(float(agent->Walkcount) * agent->CellDx);
    *y = agent->Y + agent->My + int32_t(float(agent->Walkcount) * agent->CellDy);
    return true;
}

bool AgentWorldPoint(int32_t index, float* point)
{
    // A negative index counts as no agent and is turned away before the manager is asked.
    const CAgent* agent = g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent)
        return false;
    MapToWorldPosition(agent->TrueX(), agent->TrueY(), agent->Height, point);
    return true;
}

// Raised by half the height of the live cube of a visualised agent of the
// first priority ring.
bool AgentAimPoint(int32_t index, float* point)
{
    if (!AgentWorldPoint(index, point))
        return false;
    // AgentWorldPoint has just succeeded for this index, which proves that both the manager and
    // the agent exist, so neither is tested again. An agent that is not a CNpc keeps the unraised
    // point.
    const auto* npc = dynamic_cast<const CNpc*>(g_AgentManager->GetAgent(index));
    if (npc && npc->PriorityRing == 1 && npc->m_visualizer && g_CubeManager) {
        // The visualizer's cube index may be negative or past the live cubes; then the point stays
        // at the agent's own height and the call still succeeds.
        const int32_t cube = npc->m_visualizer->cube;
        if (cube >= 0 && cube < g_CubeManager->LiveCount())
            point[1] += float(g_CubeManager->Cube(cube).extent / 2);
    }
    return true;
}

} // namespace

void InstallWorldEffectsWiring()
{
    g_MotionPathHooks.agentWorldPoint = AgentWorldPoint;
    g_MotionPathHooks.agentAimPoint = AgentAimPoint;
    TWorldEffectsHooks& hooks = g_WorldEffectsHooks;
    hooks.viewOrigin = PlayerViewOrigin;
    hooks.setView = [](int32_t x, int32_t y) {
        if (g_Player)
            g_Player->SetView(x, y);
    };
    hooks.stopFollowingLeader = [] {
        if (g_Player)
            g_Player->StopFollowingLeader();
    };
    hooks.selectLeader = [](int32_t agent) {
        if (g_Player)
            g_Player->SelectLeader(agent);
    };
    hooks.tileCovered = [](int32_t x, int32_t y) {
        // Without a world or a tile at this point the answer is false, the same as for an open
        // tile.
        const TileRecord* tile = g_World ? g_World->TileAt(x, y) : nullptr;
        return tile && (tile->flags & kTileInside);
    };
    hooks.findLocation = [](const char* name, int32_t* x, int32_t* y) {
        const CLocationList* list = g_LocationLists[kLocationStory];
        // Find's result is checked against both ends of the list before At is used. A missing list
        // counts as -1, and on failure x and y stay untouched.
        const int32_t n = list ? list->Find(name) : -1;
        if (n < 0 || n >= list->Count())
            return false;
        *x = list->At(n).x;
        *y = list->At(n).y;
        return true;
    };
    hooks.agentMapPoint = AgentWalkPoint;

    g_TimeOfDayLinks.setTwilightTime = [](int32_t time, int32_t force) {
        if (g_Twilight)
            g_Twilight->SetTime(time, force);
    };
    g_TimeOfDayLinks.setTwilightWindows = [](int32_t dawnStart, int32_t dawnEnd, float dawnFactor, int32_t duskStart,
                                             int32_t duskEnd, float duskFactor, int32_t lengthB, float inverseB,
                                             int32_t lengthC, float inverseC) {
        if (g_Twilight)
            g_Twilight->SetWindows(dawnStart, dawnEnd, dawnFactor, duskStart, duskEnd, duskFactor, lengthB, inverseB,
                                   lengthC, inverseC);
    };
    g_TimeOfDayLinks.rainFlag = [] { return g_RainLevel; };
    g_VisualizerWorld.raining = [] { return g_RainLevel != 0; };
    g_VisualizerWorld.drawLight = [](int32_t kind, const TAgentLight& light) {
        VorskedRenderer* renderer = g_VorskedRenderer;
        if (!renderer)
            return;
        // The renderer reads a whole record of the kind; the agent's is
        // shorter, so it goes in zero-filled.
        int32_t words[kAgentLightRecordWords] = {};
        // The copy is as long as the agent's light, so that type must never outgrow the 116 bytes
        // (29 words) of the buffer; a larger one would write past its end.
        std::memcpy(words, &light, sizeof light);
        switch (kind) {
        case 0: renderer->EmitNormalLight(words); break;
        case 1: renderer->EmitShockwaveLight(words); break;
        case 2: renderer->EmitNoiseLight(words); break;
        case 3: renderer->EmitPeriodicShockwaveLight(words); break;
        case 4: renderer->EmitPolarLight(words); break;
        case 5: renderer->EmitCylinderLight(words); break;
        // A kind outside 0 to 5 draws nothing.
        default: break;
        }
    };
    g_GameClockHooks.cameraMoves = [] { return g_CameraList && g_CameraList->IsRunning(); };

    g_ControlSpellWorldHooks.emitterRunning = [](int32_t emitter) {
        return g_Weather && g_Weather->EmitterRunning(emitter);
    };
    g_ControlSpellWorldHooks.startEmitter = [](int32_t emitter, int32_t x, int32_t y) {
        if (g_Weather)
            g_Weather->StartEmitter(emitter, x, y);
    };
    g_ControlSpellWorldHooks.stopEmitter = [](int32_t emitter) {
        if (g_Weather)
            g_Weather->StopEmitter(emitter);
    };
}

void CreateTwilight()
{
    if (!g_Twilight)
        g_Twilight = new CTwilight(kTwilightGradientFile);
}

void LoadCameraList()
{
    if (!g_CameraList)
        g_CameraList = new CCameraList(kCameraFile);
}

void ReloadCameraList()
{
    if (!g_CameraList)
        return LoadCameraList();
    // The existing object is emptied and filled again rather than replaced, so pointers to it stay
    // valid. Free comes first so that the old entries are gone before the file is read.
    g_CameraList->Free();
    g_CameraList->Load(kCameraFile);
}

void StartWeather()
{
    // Rain is started on every call, while the weather object is made only on the first.
    StartRain();
    if (!g_Weather)
        g_Weather = new CWeather;
}

void UpdateCameraList()
{
    if (g_CameraList)
        g_CameraList->Update();
}

void UpdateWeather()
{
    int32_t x = 0, y = 0;
    // Without a player there is no view origin, and the weather is then not advanced at all,
    // rather than being updated around 0, 0.
    if (g_Weather && PlayerViewOrigin(&x, &y))
        g_Weather->Update(x, y);
}

void UpdateRainDrops()
{
    UpdateRain();
}

void DrawWeatherEffects()
{
    if (g_Weather)
        g_Weather->Draw();
    if (g_CameraList)
        g_CameraList->DrawCaption();
    DrawRain();
}
