// The spells that take control away from their target or weaken it for a
// while: the ice block (30), Magicattractor (18), Curse (46), Blind (47),
// Charm (49), Cage (63) and Timestop (80). Each keeps what it must undo in
// its request copy and undoes it in End.
#pragma once

#include "core/Hook.h"
#include "spells/SpellTypes.h"

#include <cstdint>

constexpr int32_t kSpellAttractor = 18;
constexpr int32_t kSpellIceBlock = 30;
constexpr int32_t kSpellCurse = 46;
constexpr int32_t kSpellBlind = 47;
constexpr int32_t kSpellCharm = 49;
constexpr int32_t kSpellCage = 63;
constexpr int32_t kSpellTimestop = 80;

// Request bytes the callers set or the tests read.
constexpr int32_t kAttractorSpeedByte = 68;
constexpr int32_t kAttractorRunningByte = 72;
constexpr int32_t kAttractorDelayByte = 76;
constexpr int32_t kAttractorQuietByte = 80;
constexpr int32_t kControlFailedByte = 56;
constexpr int32_t kCharmOldAlignmentByte = 68;
constexpr int32_t kCageAngleByte = 68;
constexpr int32_t kCagePermanentByte = 72;
constexpr int32_t kTimestopDelayByte = 60;
constexpr int32_t kTimestopLifeByte = 64;
constexpr int32_t kTimestopStormByte = 68;
// The weather's storm emitter that Timestop starts.
constexpr int32_t kTimestopEmitter = 1;

// Overlay keys on the targets' visualizers.
constexpr int32_t kCurseOverlayKey = 3;
constexpr int32_t kBlindOverlayKey = 4;
constexpr int32_t kCharmOverlayKey = 5;
constexpr int32_t kAttractorOverlayKey = 8;
// The agent flag Blind's End clears.
constexpr uint32_t kBlindAgentFlag = 0x800;

KEL_SAVED_SPELL_TYPE(SpellIceBlock)
KEL_SAVED_SPELL_TYPE(SpellAttractor)
KEL_SAVED_SPELL_TYPE(SpellCurse)
KEL_SAVED_SPELL_TYPE(SpellBlind)
KEL_SAVED_SPELL_TYPE(SpellCharm)
KEL_SAVED_SPELL_TYPE(SpellCage)
KEL_SPELL_TYPE(SpellTimestop)

// The cage's angle in radians, a float of its own in the request copy.
float CageAngle(CSpellInstance& instance);
void SetCageAngle(CSpellInstance& instance, float angle);

// What the control spells ask of the world effects: the weather's storm
// emitters.
struct TControlSpellWorldHooks {
    static constexpr char kHookTable[] = "control spells world";
    KEL_HOOK(emitterRunning, bool(int32_t emitter));
    // Moves the emitter to the map point and lets it run.
    KEL_HOOK(startEmitter, void(int32_t emitter, int32_t x, int32_t y));
    KEL_HOOK(stopEmitter, void(int32_t emitter));
};
extern TControlSpellWorldHooks g_ControlSpellWorldHooks;
