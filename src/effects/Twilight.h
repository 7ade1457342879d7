// The day and night colouring: the time of day turned into the colour and
// level with which the renderer lights the world, dawn and dusk coloured
// from a 640-pixel gradient picture.
#pragma once

#include <cstdint>

constexpr int32_t kTwilightGradientSize = 640;
// The gradient's index of full day.
constexpr int32_t kTwilightDayIndex = 320;
constexpr char kTwilightGradientFile[] = "static\\gradsmal.tga";

class CTwilight {
public:
    enum EState : int32_t { kUnset = -1, kDay = 0, kTransition = 1, kNight = 2 };

    // Reads the gradient (from the global pack while it is open); a plain
    // file that cannot be opened is fatal.
    explicit CTwilight(const char* fileName);

    // The hour boundaries and the reciprocals the time of day gives.
    void SetWindows(int32_t dawnStart, int32_t dayStart, float dawnHourInverse, int32_t duskStart,
                    int32_t nightStart, float duskHourInverse, int32_t duskSteps, float duskStepsInverse,
                    int32_t dawnSteps, float dawnStepsInverse);
    // Colours the world for `time` ticks since midnight; without `force`
    // the renderer hears only of a changed outcome (and, in a transition,
    // the level every call).
    void SetTime(int32_t time, int32_t force);

    int32_t State() const { return m_state; }
    int32_t LastIndex() const { return m_lastIndex; }
    const float* Red() const { return m_red; }
    const float* Green() const { return m_green; }
    const float* Blue() const { return m_blue; }

private:
    void ReadGradient(const uint8_t* bytes, size_t size);

    int32_t m_duskStart = 0, m_nightStart = 0, m_dawnStart = 0, m_dayStart = 0;
    int32_t m_duskSteps = 1, m_dawnSteps = 1;
    int32_t m_lastIndex = -1;
    int32_t m_state = kUnset;
    float m_duskStepsInverse = 1, m_dawnStepsInverse = 1, m_duskHourInverse = 0, m_dawnHourInverse = 0;
    float m_red[kTwilightGradientSize] = {};
    float m_green[kTwilightGradientSize] = {};
    float m_blue[kTwilightGradientSize] = {};
};

extern CTwilight* g_Twilight;
