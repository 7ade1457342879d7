/*
 * Paints portal frames by using filter table entries as phases into a sine table that wraps at
 * 512. Each frame adds 32 to the phase, so 16 frames make one full turn and the sequence loops
 * without a jump. PortalFramePixels fills one frame, Generate wraps the frames in sprites, and
 * PortalFrameGenerator hands out the shared generator for an id.
 */
#include "spellfx/PortalImages.h"

#include "graphics/ImageFilter.h"
#include "graphics/Sprite.h"

#include <vector>

namespace {

constexpr int32_t kWaveSize = 512;
constexpr int32_t kArchTopRows = 64;

CPortalRippleImage g_PortalRipple;
CPortalSpiralImage g_PortalSpiral;
CPortalArchImage g_PortalArch;

int32_t Wave(int64_t index)
{
    // The remainder of a negative index is negative in C++, so the size is added once more: -1
    // reads entry 511.
    return g_FilterSine[size_t(((index % kWaveSize) + kWaveSize) % kWaveSize)];
}

} // namespace

void PortalFramePixels(int32_t kind, int32_t frame, uint8_t* pixels)
{
    InitFilterTablesOnce();
    const int64_t t = 32 * int64_t(frame);
    for (int32_t y = 0; y < kPortalFrameHeight; ++y) {
        const int32_t row = 127 - y;
        for (int32_t x = 0; x < kPortalFrameWidth; ++x) {
            // Stays 0 for arch pixels in the top 64 rows whose table distance is 64 or more.
            int32_t value = 0;
            if (kind == kPortalRipple)
                value = Wave(t + g_FilterScaledDistance[row][14 + x]);
            else if (kind == kPortalSpiral)
                value = Wave(t + g_FilterSpiral[row][14 + x]);
            else if (y >= kArchTopRows || g_FilterDistance[99 - x][127 - y] < 64)
                value = Wave(t + g_FilterSpiral[row][22 + x]) / 2 + Wave(t + g_FilterScaledDistance[row][22 + x]) / 3;
            pixels[size_t(y) * kPortalFrameWidth + size_t(x)] = uint8_t(value);
        }
    }
}

void CPortalFrameImage::Generate(std::vector<TSprite*>& images, std::vector<int32_t>& deltaX,
                                 std::vector<int32_t>& deltaY)
{
    std::vector<uint8_t> pixels(size_t(kPortalFrameWidth) * kPortalFrameHeight);
    for (int32_t frame = 0; frame < kPortalFrameCount; ++frame) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(0));
        PortalFramePixels(m_kind, frame, pixels.data());
        images.push_back(CreateSprite8(pixels.data(), kPortalFrameWidth, kPortalFrameHeight));
    }
    deltaX.assign(size_t(kPortalFrameCount), 0);
    deltaY.assign(size_t(kPortalFrameCount), 0);
}

CSLImageGenerator& PortalFrameGenerator(int32_t id)
{
    if (id == kPortalRipple)
        return g_PortalRipple;
    if (id == kPortalSpiral)
        return g_PortalSpiral;
    // Ids other than the first two end up here, out-of-range ones included.
    return g_PortalArch;
}
