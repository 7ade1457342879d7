// Jagged lines: one straight segment turned into an eight-segment zigzag by
// three levels of midpoint displacement, drawn as glowing lines (lightning
// bolts and the jagged lasers of the effect scripts).
#pragma once

#include <cstdint>
#include <functional>

struct TJaggedLine {
    // P0 .. P8, each x, y.
    int32_t points[9][2];
};

// Draws one glowing segment whose width goes from the first to the second.
using TGlowLineDrawer =
    std::function<void(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t width0, int32_t width1)>;

// Displacements are (Rand() & (2 × jitter + 1)) − jitter, drawn x then y
// for P4, P2, P6, P1, P3, P5, P7.
void MakeJaggedLine(TJaggedLine& line, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t jitterX,
                    int32_t jitterY);
// The eight segments, each with (width, width).
void DrawJaggedLine(const TJaggedLine& line, int32_t colour, int32_t width, const TGlowLineDrawer& draw);
// The same, the first segment growing from width 0.
void DrawJaggedLineTapered(const TJaggedLine& line, int32_t colour, int32_t width, const TGlowLineDrawer& draw);
// Through the render library's glow line entry point onto the target.
void DrawJaggedLine(const TJaggedLine& line, int32_t colour, int32_t width, int32_t target);
void DrawJaggedLineTapered(const TJaggedLine& line, int32_t colour, int32_t width, int32_t target);
