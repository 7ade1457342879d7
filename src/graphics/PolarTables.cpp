// The polar tables and the pictures built on them: the vortex of the panic
// spells and the smoothing of its frames.
#include "graphics/ImageFilter.h"

#include <cmath>

int32_t g_FilterDistance[128][128];
int32_t g_FilterAngle[128][128];
int32_t g_FilterSpiral[128][128];
int32_t g_FilterScaledDistance[128][128];
int32_t g_FilterPolarX[128][128];
int32_t g_FilterPolarY[128][128];
int32_t g_FilterSine[512];
int32_t g_FilterTablesReady = 0;

namespace {

int32_t g_swirl[21];
bool g_swirlReady = false;

inline int Ftol(double v)
{
    return int(v);
}

void BuildSwirlTable()
{
    // Twist in angle steps, 128 to a turn: a quarter sine rises from 0 to 14, then half a cosine
    // falls from 14 to -24. Ftol cuts toward zero, so -24.99 becomes -24.
    for (int i = 0; i < 7; ++i)
        g_swirl[i] = Ftol(std::sin(i * 0.14285715 * 1.5707964) * 14 + 0.5);
    for (int j = 0; j < 14; ++j)
        g_swirl[7 + j] = Ftol(std::cos(j * 0.071428575 * 3.1415927) * 20 - 5.5);
    g_swirlReady = true;
}

} // namespace

void BuildPolarTables()
{
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 128; ++column) {
            const int dy = row - 63;
            const int dx = column - 63;
            const int distance = Ftol(std::sqrt(double(dy * dy + dx * dx)) + 0.5);
            // Maps atan2's -pi to pi onto 0 to 127, with 64 pointing along +x. RenderVortexImage
            // indexes with the untwisted value directly, so it must stay in that range.
            const int angle = Ftol(std::atan2(double(dy), double(dx)) * 20.216491354499126 + 64);
            g_FilterDistance[row][column] = distance;
            g_FilterAngle[row][column] = angle;
            g_FilterSpiral[row][column] = Ftol((angle * 0.15 + distance * 0.1) * 81.48733);
            g_FilterScaledDistance[row][column] = Ftol(distance * 16.297466);
        }
    }
    for (int r = 0; r < 128; ++r) {
        for (int k = 0; k < 128; ++k) {
            // The way back from angle step to direction: k = 0 gives -pi, k = 127 gives pi. Radii
            // above 63 can land outside a 128 by 128 picture, which is why RenderVortexImage
            // blacks them out before its lookup.
            const double theta = (k - 63.5) * 0.015748031 * 3.1415927;
            g_FilterPolarX[r][k] = Ftol(r * std::cos(theta) + 64);
            g_FilterPolarY[r][k] = Ftol(r * std::sin(theta) + 64);
        }
    }
    for (int i = 0; i < 512; ++i)
        g_FilterSine[i] = Ftol((std::sin(i * 0.012271847) + 1) * 120);
    g_FilterTablesReady = 1;
}

void InitFilterTablesOnce()
{
    if (!g_FilterTablesReady)
        BuildPolarTables();
}

void RenderVortexImage(const uint16_t* source, uint16_t* out, int, int, int step)
{
    InitFilterTablesOnce();
    if (!g_swirlReady)
        BuildSwirlTable();
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 128; ++column) {
            uint16_t& pixel = out[row * 128 + column];
            int d = g_FilterDistance[row][column];
            int k = g_FilterAngle[row][column];
            if (d > 63) {
                pixel = 0;
                continue;
            }
            // The twist has reached radius step. With step 30 and d 20, t is 10 and the angle
            // moves by g_swirl[10] = 10. From t = 21 on it falls by 26 per step, and the mask
            // wraps negative angles into 0 to 127.
            if (d < step) {
                const int t = step - d;
                k = t < 21 ? (k + g_swirl[t]) & 127 : (k - 26 * t + 34) & 127;
            }
            // Inside radius step - 28 the picture is black: step 40 and d 11 give 11 + 28 - 40 =
            // -1. From step 92 on nothing is left.
            if (d < step - 28) {
                d = d + 28 - step;
                if (d < 0) {
                    pixel = 0;
                    continue;
                }
            }
            pixel = source[g_FilterPolarY[d][k] * 128 + g_FilterPolarX[d][k]];
        }
    }
}

void BlurImage128(const uint16_t* source, uint16_t* out)
{
    const bool is565 = g_FilterLayout565 != 0;
    const int redShift = is565 ? 11 : 10;
    const int greenMask = is565 ? 63 : 31;
    // i is the pixel above the one written, so 126 * 128 rounds fill rows 1 to 126 and leave the
    // first and last row of out alone. The weights add up to 8, which keeps each channel within
    // its bits.
    for (int i = 0; i < 16128; ++i) {
        const uint16_t p[5] = {source[i], source[i + 127], source[i + 128], source[i + 129], source[i + 256]};
        const int weight[5] = {1, 1, 4, 1, 1};
        int r = 0, g = 0, b = 0;
        for (int j = 0; j < 5; ++j) {
            r += weight[j] * ((p[j] >> redShift) & 31);
            g += weight[j] * ((p[j] >> 5) & greenMask);
            b += weight[j] * (p[j] & 31);
        }
        out[i + 128] = uint16_t((r / 8) << redShift | (g / 8) << 5 | (b / 8));
    }
}
