// The sample tree's creatures: "dat\animidx.dat", the character index that
// names the figure's animations of animation list 0, "dat\npclist.dat" with
// the class blocks that use them and the listed agents with their scripts,
// "dat\npclist.sng" that includes it for the single map, and
// "dat\alignment.dat".
#pragma once

// The character row and the classes the files define.
constexpr const char* kSampleCharacter = "figure";
constexpr int kSampleClassCount = 2;
extern const char* const kSampleClassNames[kSampleClassCount];
// The listed agents, and the agent-variable category naming the ghoul's
// target.
constexpr int kSampleAgentCount = 2;
extern const char* const kSampleAgentNames[kSampleAgentCount];
extern const char* const kSampleTargetCategory;
// The hero's hit points at the start.
constexpr int kSampleHeroHitPoints = 30;
// Listed behind them: a sentry that keeps its post at the village gate
// (strict guard) and a wanderer by the well (citizen), each placed by its
// script's preprocess part and then left to its behaviour.
constexpr int kSampleBehaviourAgentCount = 2;
extern const char* const kSampleBehaviourAgentNames[kSampleBehaviourAgentCount];
extern const int kSampleBehaviourIds[kSampleBehaviourAgentCount];

// Writes the files under `folder`; false when one cannot be written.
bool WriteSampleAgents(const char* folder);
