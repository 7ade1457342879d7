#pragma once
// The render configuration's values as the player reads them: the option
// pages and the Display page show and write them through these alone.
#include <cstdint>
#include <string>

struct VorskedConfiguration;

// The quality steps of indices 0 (best) to 4 (fastest).
inline constexpr int32_t kRenderQualitySteps[] = {24, 16, 8, 4, 1};
inline constexpr int32_t kRenderQualityCount = 5;

// The gamma the block holds.
float RenderGamma(const VorskedConfiguration& configuration);
// 24 -> 0, 16 -> 1, 4 -> 3, 1 -> 4, any other -> 2.
int32_t RenderQualityIndex(int32_t step);
// The language text of a quality index ("Best" to "Fastest").
std::string RenderQualityText(int32_t index);
// The darkness flag's percentage: 25 for 0, 50 for 1.
int32_t RenderDarknessPercent(int32_t darkness);
