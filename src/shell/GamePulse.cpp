#include "shell/GamePulse.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/Profiler.h"
#include "graphics/TextBoxes.h"
#include "gui/BMGui.h"
#include "core/GameClock.h"
#include "core/MessageManager.h"
#include "core/Server.h"
#include "core/TimeOfDay.h"
#include "core/StoryEvents.h"

#include <cstring>

namespace {

void FlushStoryEvents()
{
    g_ZandreEvents.Flush();
}

void UpdateTimeOfDay()
{
    if (g_TimeOfDay)
        g_TimeOfDay->Update();
}

void UpdateGui()
{
    if (g_BMGui)
        g_BMGui->Update();
}

void TickFloatingTexts()
{
    g_FloatText.Tick();
}

constexpr const char* kGameFlow = "Game flow";

TPulseStep g_tickSteps[] = {
    {"Sound", "Entering soundman updatesoundscape", -1, nullptr},
    {"Story events", nullptr, -1, FlushStoryEvents},
    {"Camera", "Camera", -1, nullptr},
    {"Story timers", "ZanTimer", -1, nullptr},
    {"Traps", nullptr, -1, nullptr},
    {"Projectiles", "Projectile update", kProfileProjectiles, nullptr},
    {"Spell engine", "Parse spells", kProfileSpellEngine, nullptr},
    {"Spell visuals", "Magic update", kProfileSpellVisuals, nullptr},
    {"Extended tooltip", "Extended tooltip update", -1, nullptr},
    {"Plates", "Rootplate update", -1, nullptr},
    {"Weather", "Weather parsing", -1, nullptr},
    {"Explosions", "Explosion update", -1, nullptr},
    {"Animated effects", "Anieffect update", -1, nullptr},
    {"Attractors", "Attentionmanager update", -1, nullptr},
    {"Pain points", "Painpoint update", -1, nullptr},
    {"Birds", "Bird update", -1, nullptr},
    {"Monologues", "Monologue update", -1, nullptr},
    {"Books", "Books update", -1, nullptr},
    {"Rain", "Rain update", -1, nullptr},
    {kGameFlow, "Gameflow", kProfileGameFlow, nullptr},
    {"Time of day", "Timeman update", -1, UpdateTimeOfDay},
    {"Sprite animations", "Updating spranim", -1, nullptr},
    {"Blood spots", "Updating bloodspots", -1, nullptr},
    {"Image effects", "Updating effectprocessor", -1, nullptr},
    {"Particles", "Particle update", -1, nullptr},
    {"GUI surface", "Bmgui update", -1, UpdateGui},
    {"Floating texts", "Floattext update", -1, TickFloatingTexts},
    {"Script clock", nullptr, kProfileScriptClock, nullptr},
};

enum { kSendMessages, kReceiveMessages, kTooltip, kPlates };
TPulseStep g_messageSteps[] = {
    {"Send messages", "Send messages and return", -1, SendGameMessages},
    {"Receive messages", "Receive messages", -1, ReceiveGameMessages},
    {"Extended tooltip update", nullptr, -1, nullptr},
    {"Plates update", nullptr, -1, nullptr},
};

void Trace(const char* name)
{
    if (name && StrongDebugOn())
        DebugPrint("Strong debug:%s", name);
}

void Run(const TPulseStep& step)
{
    Trace(step.trace);
    if (!step.run)
        return;
    if (step.profileSlot >= 0 && g_Profiler)
        g_Profiler->BeginSample(step.profileSlot);
    step.run();
    if (step.profileSlot >= 0 && g_Profiler)
        g_Profiler->EndSample(step.profileSlot);
}

void PassMessages(bool receive)
{
    Run(g_messageSteps[kSendMessages]);
    if (receive)
        Run(g_messageSteps[kReceiveMessages]);
}

void RunTick(CGameClock* clock)
{
    for (const TPulseStep& step : g_tickSteps) {
        // A step before may have paused the clock: then the world stands.
        if (std::strcmp(step.name, kGameFlow) == 0 && clock->IsPaused())
            continue;
        Run(step);
    }
}

} // namespace

std::span<TPulseStep> PulseTickSteps()
{
    return g_tickSteps;
}

std::span<TPulseStep> PulseMessageSteps()
{
    return g_messageSteps;
}

void GamePulse(CGameClock* clock)
{
    if (!clock)
        return;
    Trace("Next Pulse");
    TGameClockRecord& record = clock->Record();
    const bool paused = clock->IsPaused();
    if (paused || (record.processedTicks >= record.gameTicks && !g_Server)) {
        PassMessages(!paused);
        Run(g_messageSteps[kTooltip]);
        if (paused)
            Run(g_messageSteps[kPlates]);
        return;
    }
    PassMessages(true);
    if (record.processedTicks == record.gameTicks)
        return;
    // Only the last due tick is carried out: game time slows down rather
    // than catching up.
    if (record.gameTicks > 0)
        record.processedTicks = record.gameTicks - 1;
    while (record.processedTicks < record.gameTicks) {
        if (g_Profiler)
            g_Profiler->BeginSample(kProfileTick);
        RunTick(clock);
        if (g_Profiler)
            g_Profiler->EndSample(kProfileTick);
        ++record.processedTicks;
        if (!g_Server || g_Server->m_clients.empty())
            record.processedTicks = record.gameTicks;
    }
    if (g_Server && !g_Server->m_clients.empty())
        g_Server->m_clients[0].clock = int32_t(record.processedTicks);
}
