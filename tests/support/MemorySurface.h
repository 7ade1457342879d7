// A screen surface in memory: a pixel buffer the drawing code locks and
// writes into, read back by the tests.
#pragma once

#include "platform/render/Vorsked.h"

#include <cstdint>
#include <vector>

class MemorySurface final : public VorskedSurface {
public:
    MemorySurface(int32_t width, int32_t height, uint16_t fill = 0)
        : m_width(width), m_height(height), pixels(size_t(width) * size_t(height), fill)
    {
    }
    int32_t Lock() override { return 1; }
    void Unlock() override {}
    uint16_t* PixelAddress(int32_t x, int32_t y) override { return &pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint16_t* Pixels() override { return pixels.data(); }
    int32_t Width() override { return m_width; }
    int32_t Height() override { return m_height; }
    int32_t Pitch() override { return m_width * 2; }
    int32_t CopyPixels(uint16_t*, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    uint16_t At(int x, int y) const { return pixels[size_t(y) * size_t(m_width) + size_t(x)]; }

private:
    int32_t m_width;
    int32_t m_height;

public:
    std::vector<uint16_t> pixels;
};
