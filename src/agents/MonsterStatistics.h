// The monster difficulty: ten program-wide values (D1 to D10) that the
// derivation of monster statistics uses, switched between three presets.
#pragma once

#include <cstdint>

class CAgent;
class CAgentClass;

constexpr int kDifficultyValueCount = 10;
constexpr int kDifficultyPresetCount = 3;

// D1 to D10 as g_DifficultyValues[0] to [9].
extern float g_DifficultyValues[kDifficultyValueCount];

// The terms of the derivation for a level, in single precision: offense A
// and defense B per level, the chances to be hit (hit2) and to hit (hit),
// the hit points before the class's addition, and the damage Q with the
// class's flat damage.
struct TMonsterTerms {
    float A, B, P, prot, hit, hit2, Y, Q;
};
TMonsterTerms ComputeMonsterTerms(int32_t level, int32_t flatDamage);

// D1-D9 from a preset (0, 1 or 2); D10 never changes.
void SetDifficultyPreset(int32_t preset);
// The values at start: preset 1.
void ResetDifficultyValues();

// The class's walk speed, tactics and flag-derived extra flags on the
// agent. `withStrong` also marks a strong class (only new agents get it).
void ApplyClassFlags(CAgent& agent, const CAgentClass& agentClass, bool withStrong = true);
