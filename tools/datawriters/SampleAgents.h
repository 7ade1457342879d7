// The sample tree's creatures: "dat\animidx.dat", the character index that
// names the figure's animations of animation list 0, "dat\npclist.dat" with
// the class blocks that use them and the listed agents with their scripts,
// "dat\npclist.sng" that includes it for the single map, and
// "dat\alignment.dat".
#pragma once

#include "tools/datawriters/SampleCarriedItems.h"

// The character row and the classes the files define.
constexpr const char* kSampleCharacter = "figure";
// Villagers, ghouls, archers and the hero's own class: a villager whose
// stamina is the hero types' start stamina, so that the hit points the
// new-hero screen promises are those the hero has.
constexpr int kSampleClassCount = 4;
constexpr int kSampleHeroClass = 3;
constexpr int kSampleHeroStamina = 10;
extern const char* const kSampleClassNames[kSampleClassCount];
// The listed agents, and the agent-variable category naming the ghoul's
// target.
constexpr int kSampleAgentCount = 2;
extern const char* const kSampleAgentNames[kSampleAgentCount];
extern const char* const kSampleTargetCategory;
// The hero's hit points at the start.
constexpr int kSampleHeroHitPoints = 30;
// The spell the hero knows from the start (the blessing) and its level.
constexpr int kSampleHeroSpell = 0;
constexpr int kSampleHeroSpellLevel = 20;
constexpr int kSampleHeroMana = 20;
// Listed behind them: a sentry that keeps its post at the village gate
// (strict guard) and a wanderer by the well (citizen), each placed by its
// script's preprocess part and then left to its behaviour.
constexpr int kSampleBehaviourAgentCount = 2;
extern const char* const kSampleBehaviourAgentNames[kSampleBehaviourAgentCount];
extern const int kSampleBehaviourIds[kSampleBehaviourAgentCount];
// The wanderer carries its wares for trade: one item of this object type,
// the small chest.
constexpr int kSampleWandererWare = kSampleSmallChestType;
// The sentry's script frame, which the story starts: it walks two cells
// out of the gate to the west; at its end the guard behaviour takes over.
constexpr const char kSampleSentryFrame[] = "patrol";
constexpr int kSamplePatrolX = 1248;
constexpr int kSamplePatrolY = 1328;
// Last come an archer of the third class, whose bow launches plain arrows,
// at its post and a villager at the butts that its script has it shoot at;
// the target's agent variable, in the ghoul's category, names the
// villager.
extern const char* const kSampleArcherName;
extern const char* const kSampleArcherTargetName;
constexpr int kSampleArcherIndex = kSampleAgentCount + kSampleBehaviourAgentCount;
constexpr int kSampleArcherTargetIndex = kSampleArcherIndex + 1;
constexpr int kSampleArcherLauncher = 0;
constexpr int kSampleArcherSight = 10;

// Writes the files under `folder`; false when one cannot be written.
bool WriteSampleAgents(const char* folder);
