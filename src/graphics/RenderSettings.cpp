/*
 * Turns raw configuration values into what the option pages show: a gamma number, a quality index
 * with its text, and a darkness percentage. The functions keep no state of their own.
 */
#include "graphics/RenderSettings.h"

#include "core/Translator.h"
#include "graphics/VorskedBinding.h"

#include <bit>

namespace {

constexpr int32_t kRenderTextGroup = 10000;
constexpr int32_t kRenderQualityText = 688;
// When the language file has none.
constexpr const char* kRenderQualityFallback[kRenderQualityCount] = {"Best", "Good", "Medium", "Fast", "Fastest"};

} // namespace

float RenderGamma(const VorskedConfiguration& configuration)
{
    // The setting holds the float's bit pattern, so a numeric conversion would give a wrong gamma.
    return std::bit_cast<float>(configuration.setting24);
}

int32_t RenderQualityIndex(int32_t step)
{
    // Index 2 needs no search since it is the fallback: 8 and an unlisted 5 both give 2.
    for (int32_t i = 0; i < kRenderQualityCount; ++i)
        if (i != 2 && kRenderQualitySteps[i] == step)
            return i;
    return 2;
}

std::string RenderQualityText(int32_t index)
{
    if (index < 0 || index >= kRenderQualityCount)
        return "";
    const TTextEntry* entry = g_Translator.FindEntry(kRenderTextGroup, kRenderQualityText + index);
    const char* text = entry ? g_Translator.GetText(kRenderTextGroup, kRenderQualityText + index) : nullptr;
    return text && *text ? text : kRenderQualityFallback[index];
}

int32_t RenderDarknessPercent(int32_t darkness)
{
    return darkness ? 50 : 25;
}
