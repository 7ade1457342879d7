/*
 * Keeps a 16-bit pixel image in one vector that callers can draw into directly or copy out in
 * boxes. Resize sets dimensions and storage together, and the bounds checks and row arithmetic
 * rely on the two agreeing.
 */
#include "platform/render/renderer/MemorySurface.h"

#include <algorithm>
#include <cstring>

// Negative sizes count as 0. Pointers handed out earlier by Pixels or PixelAddress are invalid
// afterwards.
void CMemorySurface::Resize(int32_t width, int32_t height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_pixels.assign(size_t(m_width) * size_t(m_height), 0);
}

void CMemorySurface::Clear()
{
    std::fill(m_pixels.begin(), m_pixels.end(), uint16_t(0));
}

int32_t CMemorySurface::Lock()
{
    ++m_locks;
    return 1;
}

void CMemorySurface::Unlock()
{
    if (m_locks > 0)
        --m_locks;
}

uint16_t* CMemorySurface::PixelAddress(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    return m_pixels.data() + size_t(y) * size_t(m_width) + size_t(x);
}

uint16_t* CMemorySurface::Pixels()
{
    return m_pixels.empty() ? nullptr : m_pixels.data();
}

int32_t CMemorySurface::CopyPixels(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!buffer)
        return 0;
    // A negative size asks for the whole surface, so the buffer must then hold m_width x m_height
    // pixels.
    if (width < 0 || height < 0) {
        x = y = 0;
        width = m_width;
        height = m_height;
    }
    // Only the part of the box that lies on the surface is copied; the rest
    // of the buffer keeps what it held.
    int64_t left = std::max<int64_t>(x, 0);
    int64_t top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + width, m_width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + height, m_height);
    for (int64_t row = top; row < bottom && left < right; ++row) {
        const uint16_t* from = m_pixels.data() + row * m_width + left;
        // The buffer is laid out by the requested box: with x = -2, surface column 0 lands at
        // index 2 of its row.
        uint16_t* to = buffer + (row - y) * int64_t(width) + (left - x);
        std::memcpy(to, from, size_t(right - left) * sizeof(uint16_t));
    }
    return 1;
}
