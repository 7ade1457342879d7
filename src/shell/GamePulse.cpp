/*
 * Drives one pulse of the game: it passes messages, then carries out a due tick by running a table
 * of steps in order. The clock's record decides the work, by comparing processedTicks with
 * gameTicks, and a paused clock or a pulse with no due tick gets a shorter path. Both tables go
 * through Run, which adds tracing and profiling, and GameFlow.cpp sends its own steps the same
 * way.
 */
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
#include "agents/Attractor.h"
#include "shell/ArmedActionWiring.h"
#include "shell/BirdWiring.h"
#include "shell/EffectWiring.h"
#include "shell/ExplosionWiring.h"
#include "shell/GameFlow.h"
#include "shell/NamedSteps.h"
#include "shell/ObjectFrameSteps.h"
#include "shell/PlateSystem.h"
#include "shell/ProjectileWiring.h"
#include "shell/SoundWiring.h"
#include "shell/SpellWiring.h"
#include "shell/StoryCallWiring.h"
#include "shell/PanelWiring.h"
#include "shell/WorldLoading.h"
#include "story/Monologues.h"
#include "shell/WorldEffectsWiring.h"

#include <cstring>
#include <iterator>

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

void UpdateMonologues()
{
    if (g_Monologues)
        g_Monologues->Update();
}

// RunTick finds the step to skip by this text, so the table entry and the comparison share one
// constant.
constexpr const char* kGameFlow = "Game flow";

// The steps of one tick, each naming what it runs.
TPulseStep g_tickSteps[] = {
    {"Sound", "Entering soundman updatesoundscape", -1, UpdateSoundscape, nullptr},
    {"Story events", nullptr, -1, FlushStoryEvents, nullptr},
    {"Camera", "Camera", -1, UpdateCameraList, nullptr},
    {"Story timers", "ZanTimer", -1, TickStoryTimers, nullptr},
    {"Traps", nullptr, -1, UpdateTraps, nullptr},
    {"Projectiles", "Projectile update", kProfileProjectiles, UpdateProjectiles, nullptr},
    {"Spell engine", "Parse spells", kProfileSpellEngine, UpdateSpellEngine, nullptr},
    {"Spell visuals", "Magic update", kProfileSpellVisuals, UpdateSpellVisuals, nullptr},
    {"Extended tooltip", "Extended tooltip update", -1, UpdateExtendedTooltip, nullptr},
    {"Plates", "Rootplate update", -1, TickPlates, nullptr},
    {"Weather", "Weather parsing", -1, UpdateWeather, nullptr},
    {"Explosions", "Explosion update", -1, UpdateExplosions, nullptr},
    {"Animated effects", "Anieffect update", -1, UpdateAnimEffects, nullptr},
    {"Attractors", "Attentionmanager update", -1, CAttractor::TickAll, nullptr},
    {"Pain points", "Painpoint update", -1, UpdatePainPoints, nullptr},
    {"Birds", "Bird update", -1, UpdateBirds, nullptr},
    {"Monologues", "Monologue update", -1, UpdateMonologues, nullptr},
    {"Books", "Books update", -1, UpdateBooks, nullptr},
    {"Rain", "Rain update", -1, UpdateRainDrops, nullptr},
    {kGameFlow, "Gameflow", kProfileGameFlow, PlayerGameFlow, nullptr},
    {"Time of day", "Timeman update", -1, UpdateTimeOfDay, nullptr},
    {"Sprite animations", "Updating spranim", -1, UpdateSpriteAnims, nullptr},
    {"Blood spots", "Updating bloodspots", -1, UpdateBloodSpots, nullptr},
    {"Image effects", "Updating effectprocessor", -1, TickImageEffects, nullptr},
    {"Particles", "Particle update", -1, UpdateParticles, nullptr},
    {"GUI surface", "Bmgui update", -1, UpdateGui, nullptr},
    {"Floating texts", "Floattext update", -1, TickFloatingTexts, nullptr},
    {"Script clock", nullptr, kProfileScriptClock, AdvanceScriptClock, nullptr},
};
static_assert(std::size(g_tickSteps) == 28);


// Indexes into g_messageSteps: a change in the order of either must be made in both.
enum { kSendMessages, kReceiveMessages, kTooltip, kPlates };
TPulseStep g_messageSteps[] = {
    {"Send messages", "Send messages and return", -1, SendGameMessages, nullptr},
    {"Receive messages", "Receive messages", -1, ReceiveGameMessages, nullptr},
    {"Extended tooltip update", nullptr, -1, UpdateExtendedTooltip, nullptr},
    {"Plates update", nullptr, -1, TickPlates, nullptr},
};

void Trace(const char* name)
{
    if (name && StrongDebugOn())
        DebugPrint("Strong debug:%s", name);
}

// The trace comes first, so a step with nothing to run still shows up in the log. A negative slot
// means the step is not profiled.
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

// Sending always happens; a paused pulse passes false and leaves incoming messages unreceived.
void PassMessages(bool receive)
{
    Run(g_messageSteps[kSendMessages]);
    if (receive)
        Run(g_messageSteps[kReceiveMessages]);
}

void RunTick(CGameClock* clock)
{
    // The pause is tested when Game flow is reached, not once per tick. The other steps, before
    // and after it, run even if the clock has been paused meanwhile.
    for (const TPulseStep& step : g_tickSteps) {
        // A step before may have paused the clock: then the world stands.
        if (std::strcmp(step.name, kGameFlow) == 0 && clock->IsPaused())
            continue;
        Run(step);
    }
}

} // namespace

void RunPulseSteps(std::span<const TPulseStep> steps)
{
    for (const TPulseStep& step : steps)
        Run(step);
}

std::span<TPulseStep> PulseTickSteps()
{
    return g_tickSteps;
}

// Calls the step's function directly, with no trace, no profiling and no pause test, so "Game
// flow" runs here even while the clock is paused.
void RunPulseTickStep(const char* name)
{
    if (const TPulseStep* step = FindNamedStep(PulseTickSteps(), name); step->run)
        step->run();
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
    // Read before any message is passed: a pause that begins later in this pulse does not stop the
    // tick, only its Game flow step.
    const bool paused = clock->IsPaused();
    // No tick runs here, so the tooltip is updated from the message table instead, and the plates
    // too while paused. With a server, a pulse without a due tick goes past this branch, because
    // messages must still be passed, and returns below without the tooltip update.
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
    // With processedTicks 10 and gameTicks 13, the count was set to 12 above, so one tick runs and
    // brings it to 13. The guard on gameTicks keeps the count from going below zero.
    while (record.processedTicks < record.gameTicks) {
        if (g_Profiler)
            g_Profiler->BeginSample(kProfileTick);
        RunTick(clock);
        if (g_Profiler)
            g_Profiler->EndSample(kProfileTick);
        ++record.processedTicks;
        // Without clients the loop ends after one tick, even if gameTicks grew while it ran. With
        // clients the count rises by one and the loop carries out such new ticks too.
        if (!g_Server || g_Server->m_clients.empty())
            record.processedTicks = record.gameTicks;
    }
    // The first client's clock takes the processed count, narrowed to 32 bits; pulses that
    // returned earlier leave it as it was.
    if (g_Server && !g_Server->m_clients.empty())
        g_Server->m_clients[0].clock = int32_t(record.processedTicks);
}
