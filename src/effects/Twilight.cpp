/*
 * Lights the world by the time of day. The constructor loads the gradient once into three float
 * tables, SetWindows supplies the hour limits, and SetTime picks night, day or transition and
 * passes level and colour to the renderer. m_state and m_lastIndex keep the last outcome, so that
 * an unchanged colour is not sent again. SetWindows has to come before SetTime, as the limits are
 * all 0 until then.
 */
#include "effects/Twilight.h"

#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/PackFile.h"
#include "graphics/VorskedBinding.h"
#include "platform/render/Vorsked.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <vector>

CTwilight* g_Twilight = nullptr;

namespace {

// The header is skipped unread, so the picture must be an uncompressed 24-bit TGA without an id
// field or colour map.
constexpr size_t kTgaHeaderBytes = 18;
constexpr size_t kGradientBytes = 3 * kTwilightGradientSize;

// Returns just the bytes read. An entry missing from the open pack gives an empty vector, and so a
// black gradient, without an error.
std::vector<uint8_t> ReadTwilightBytes(const char* fileName)
{
    std::vector<uint8_t> bytes(kTgaHeaderBytes + kGradientBytes);
    size_t got = 0;
    if (g_GlobalPack) {
        TPackStream* stream = g_GlobalPack->OpenEntry(fileName, "rb");
        if (stream) {
            got = PackRead(bytes.data(), 1, bytes.size(), stream);
            g_GlobalPack->CloseEntry(stream);
        }
    } else {
        FILE* file = GameFopen(fileName, "rb");
        if (!file)
            FatalError("CTwilight : %s file not found", fileName);
        got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

CTwilight::CTwilight(const char* fileName)
{
    const std::vector<uint8_t> bytes = ReadTwilightBytes(fileName);
    ReadGradient(bytes.data(), bytes.size());
}

void CTwilight::ReadGradient(const uint8_t* bytes, size_t size)
{
    // A short file leaves the pixels it lacks black.
    for (int32_t i = 0; i < kTwilightGradientSize; ++i) {
        const size_t at = kTgaHeaderBytes + 3 * size_t(i);
        if (at + 3 > size)
            break;
        // TGA pixels are stored blue, green, red.
        m_blue[i] = float(bytes[at]) / 256.0f;
        m_green[i] = float(bytes[at + 1]) / 256.0f;
        m_red[i] = float(bytes[at + 2]) / 256.0f;
    }
}

void CTwilight::SetWindows(int32_t dawnStart, int32_t dayStart, float dawnHourInverse, int32_t duskStart,
                           int32_t nightStart, float duskHourInverse, int32_t duskSteps, float duskStepsInverse,
                           int32_t dawnSteps, float dawnStepsInverse)
{
    m_dawnStart = dawnStart;
    m_dayStart = dayStart;
    m_dawnHourInverse = dawnHourInverse;
    m_duskStart = duskStart;
    m_nightStart = nightStart;
    m_duskHourInverse = duskHourInverse;
    m_duskSteps = duskSteps;
    m_duskStepsInverse = duskStepsInverse;
    m_dawnSteps = dawnSteps;
    m_dawnStepsInverse = dawnStepsInverse;
}

void CTwilight::SetTime(int32_t time, int32_t force)
{
    VorskedRenderer* renderer = g_VorskedRenderer;
    if (time < m_dawnStart || time > m_nightStart) {
        // Set even when nothing is sent, so the dawn that follows sends its first colour once its
        // index leaves 0, unless forced.
        m_lastIndex = 0;
        if (m_state == kNight && !force)
            return;
        if (renderer) {
            renderer->SetLightColour(2, 0.0f, 0.0f, 0.0f);
            renderer->SetLightLevel(0.0f);
        }
        m_state = kNight;
        return;
    }
    if (time > m_dayStart && time < m_duskStart) {
        m_lastIndex = kTwilightDayIndex;
        if (m_state == kDay && !force)
            return;
        if (renderer) {
            renderer->SetLightColour(0, 1.0f, 1.0f, 1.0f);
            renderer->SetLightLevel(1.0f);
        }
        m_state = kDay;
        return;
    }
    m_state = kTransition;
    float level;
    int32_t index;
    if (time >= m_duskStart) {
        // With start 1000, inverse 0.01, 50 steps and step inverse 0.02, time 1025 gives f 0.25,
        // level 0.75, k 12 and index 320 + 76 = 396.
        const float f = float(time - m_duskStart) * m_duskHourInverse;
        level = 1.0f - f;
        const int32_t k = int32_t(float(m_duskSteps) * f);
        index = kTwilightDayIndex + int32_t(float(k) * m_duskStepsInverse * 320.0f);
    } else {
        const float f = float(time - m_dawnStart) * m_dawnHourInverse;
        level = f;
        const int32_t k = int32_t(float(m_dawnSteps) * f);
        index = int32_t(float(k) * m_dawnStepsInverse * 320.0f);
    }
    // The end of dusk gives 320 + 320 = 640, one past the table.
    if (index > kTwilightGradientSize - 1)
        index = kTwilightGradientSize - 1;
    if (index < 0)
        index = 0;
    // Sent before the index test, so the level glides while the colour moves in steps.
    if (renderer)
        renderer->SetLightLevel(level);
    if (index == m_lastIndex && !force)
        return;
    if (renderer)
        renderer->SetLightColour(1, m_red[index], m_green[index], m_blue[index]);
    m_lastIndex = index;
}
