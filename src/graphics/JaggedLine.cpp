/*
 * Builds a zigzag by repeatedly displacing midpoints, then passes its eight segments to a drawing
 * callback. The variants that take a target wrap the render library's entry point in such a
 * callback, so all of them share DrawSegments.
 */
#include "graphics/JaggedLine.h"

#include "core/RandomTable.h"
#include "graphics/VorskedBinding.h"

namespace {

// The random number is masked, not reduced by a modulus: jitter 7 gives mask 15 and results from
// -7 to 8, and jitter 0 gives 0 or 1.
int32_t Displacement(int32_t jitter)
{
    return int32_t((int64_t(Rand()) & (2 * int64_t(jitter) + 1)) - jitter);
}

// Sums in 64 bits, so two large coordinates cannot overflow before the halving.
void Midpoint(TJaggedLine& line, int index, int from, int to, int32_t jitterX, int32_t jitterY)
{
    const int32_t x = int32_t((int64_t(line.points[from][0]) + line.points[to][0]) / 2) + Displacement(jitterX);
    const int32_t y = int32_t((int64_t(line.points[from][1]) + line.points[to][1]) / 2) + Displacement(jitterY);
    line.points[index][0] = x;
    line.points[index][1] = y;
}

void DrawSegments(const TJaggedLine& line, int32_t colour, int32_t width, bool tapered, const TGlowLineDrawer& draw)
{
    for (int i = 0; i < 8; ++i)
        draw(line.points[i][0], line.points[i][1], line.points[i + 1][0], line.points[i + 1][1], colour,
             tapered && i == 0 ? 0 : width, width);
}

// Draws nothing while the library function is not bound.
TGlowLineDrawer LibraryDrawer(int32_t target)
{
    return [target](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t width0, int32_t width1) {
        if (DllVorskedGlowDrawLine)
            DllVorskedGlowDrawLine(x0, y0, x1, y1, colour, width0, width1, target);
    };
}

} // namespace

// Each midpoint needs both its neighbours finished, hence the order 4, then 2 and 6, then the odd
// points. Reordering would also change which random numbers each point receives.
void MakeJaggedLine(TJaggedLine& line, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t jitterX,
                    int32_t jitterY)
{
    line.points[0][0] = x0;
    line.points[0][1] = y0;
    line.points[8][0] = x1;
    line.points[8][1] = y1;
    Midpoint(line, 4, 0, 8, jitterX, jitterY);
    Midpoint(line, 2, 0, 4, jitterX, jitterY);
    Midpoint(line, 6, 4, 8, jitterX, jitterY);
    for (int i = 1; i < 8; i += 2)
        Midpoint(line, i, i - 1, i + 1, jitterX, jitterY);
}

void DrawJaggedLine(const TJaggedLine& line, int32_t colour, int32_t width, const TGlowLineDrawer& draw)
{
    DrawSegments(line, colour, width, false, draw);
}

void DrawJaggedLineTapered(const TJaggedLine& line, int32_t colour, int32_t width, const TGlowLineDrawer& draw)
{
    DrawSegments(line, colour, width, true, draw);
}

void DrawJaggedLine(const TJaggedLine& line, int32_t colour, int32_t width, int32_t target)
{
    DrawSegments(line, colour, width, false, LibraryDrawer(target));
}

void DrawJaggedLineTapered(const TJaggedLine& line, int32_t colour, int32_t width, int32_t target)
{
    DrawSegments(line, colour, width, true, LibraryDrawer(target));
}
