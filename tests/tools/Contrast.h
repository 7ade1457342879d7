// WCAG's contrast of two 5-6-5 colours, for pictures that carry text.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

inline double Luminance(uint16_t colour)
{
    // Undoes the sRGB gamma, as the weights below apply to linear light; pure red, 0xF800, yields
    // 0.2126.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double r = linear(((colour >> 11) & 31) / 31.0);
    const double g = linear(((colour >> 5) & 63) / 63.0);
    const double b = linear((colour & 31) / 31.0);
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

inline double Contrast(uint16_t a, uint16_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so argument order is irrelevant: white on black is 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
