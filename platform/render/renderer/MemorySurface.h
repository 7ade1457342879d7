// The screen surface of the software renderer: 16-bit pixels in memory,
// rows packed one after the other.
#pragma once

#include "platform/render/Vorsked.h"

#include <cstdint>
#include <vector>

class CMemorySurface final : public VorskedSurface {
public:
    // New size; every pixel becomes 0.
    void Resize(int32_t width, int32_t height);
    void Clear();

    int32_t Lock() override;
    void Unlock() override;
    uint16_t* PixelAddress(int32_t x, int32_t y) override;
    uint16_t* Pixels() override;
    int32_t Width() override { return m_width; }
    int32_t Height() override { return m_height; }
    int32_t Pitch() override { return m_width * 2; }
    int32_t CopyPixels(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) override;

private:
    std::vector<uint16_t> m_pixels;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_locks = 0;
};
