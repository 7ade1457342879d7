/*
 * Produces the world's effect data: a one-pixel-high Targa strip of daylight colours, a camera
 * script and a small picture of a rain drop. The strip is computed pixel by pixel from blends of
 * four colours, while the script is a fixed text. The files go under the given folder by joined
 * path, without changing the current folder, and a failed strip leaves the script unwritten.
 */
#include "tools/datawriters/SampleWorldEffects.h"

#include "effects/CameraList.h"
#include "effects/Twilight.h"
#include "graphics/Targa.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/SamplePictures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TSampleColour {
    float red, green, blue;
};

// Linear blend: t = 0 gives a, t = 1 gives b. It does not clamp, so callers keep t within 0 to 1.
TSampleColour Mix(TSampleColour a, TSampleColour b, float t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// Night blue at both ends, a rose dawn, a red dusk and white day between.
TSampleColour GradientColour(int32_t index)
{
    const TSampleColour night{40, 50, 120}, dawn{235, 160, 150}, dusk{240, 110, 60}, day{255, 255, 255};
    // This part includes the day index and is split in half: t = 0.25 blends night and dawn
    // evenly, red (40 + 235) / 2 = 137.5, and t = 1 reaches day.
    if (index <= kTwilightDayIndex) {
        const float t = float(index) / float(kTwilightDayIndex);
        return t < 0.5f ? Mix(night, dawn, 2 * t) : Mix(dawn, day, 2 * t - 1);
    }
    // Counted from the day index to the last pixel, whose t is 1, so the strip ends in the night
    // blue it starts with.
    const float t = float(index - kTwilightDayIndex) / float(kTwilightGradientSize - 1 - kTwilightDayIndex);
    return t < 0.5f ? Mix(day, dusk, 2 * t) : Mix(dusk, night, 2 * t - 1);
}

bool WriteGradient(const std::string& path)
{
    std::vector<uint8_t> pixels(3 * size_t(kTwilightGradientSize));
    for (int32_t i = 0; i < kTwilightGradientSize; ++i) {
        const TSampleColour c = GradientColour(i);
        // Blue goes first, as Targa pixels are stored; the clamp keeps the value in a byte's
        // range, and the cast drops the fraction.
        pixels[3 * size_t(i)] = uint8_t(std::clamp(c.blue, 0.0f, 255.0f));
        pixels[3 * size_t(i) + 1] = uint8_t(std::clamp(c.green, 0.0f, 255.0f));
        pixels[3 * size_t(i) + 2] = uint8_t(std::clamp(c.red, 0.0f, 255.0f));
    }
    return WriteTarga(pixels.data(), kTwilightGradientSize, 1, path.c_str()) == 1;
}

// A pan over the village's east side, then to the house, which the second
// step shows in the middle of an 800 x 600 view with a caption and an
// event (a step's position is the view's corner).
constexpr char kSampleCameras[] = "// The sample cameras\n"
                                  "new movement HousePan\n"
                                  "new step\n"
                                  "position 1200 1050\n"
                                  "speed 24\n"
                                  "delay 2\n"
                                  "new step\n"
                                  "position 1008 1108\n"
                                  "speed 0\n"
                                  "multiplier 4\n"
                                  "text \"The old house\"\n"
                                  "event HouseSeen\n"
                                  "\n"
                                  "new movement Jump\n"
                                  "new step\n"
                                  "position 1000 500\n";

bool WriteText(const std::string& path, const char* text)
{
    FILE* file = GameFopen(path.c_str(), "wt");
    if (!file)
        return false;
    const bool written = std::fputs(text, file) >= 0;
    return std::fclose(file) == 0 && written;
}

std::string Under(const char* folder, const char* name)
{
    return std::string(folder) + "\\" + name;
}

} // namespace

CPicture DrawSampleRainDrop()
{
    // A pale streak, slanted as the drops fall.
    CPicture drop(3, 8);
    // The streak moves one column right every three rows: rows 0 to 2, 3 to 5, then 6 and 7, which
    // stays inside the width of 3.
    for (int y = 0; y < 8; ++y)
        drop.Set(y / 3, y, Rgb565(170, 190, 230));
    return drop;
}

bool WriteSampleWorldEffects(const char* folder)
{
    return WriteGradient(Under(folder, kTwilightGradientFile)) && WriteText(Under(folder, kCameraFile), kSampleCameras);
}
