// What the map view's drawing operations leave behind in a test: the line
// commands added to the frame's list, and where a renderer drew sprites.
#pragma once

#include "graphics/DrawCommands.h"
#include "support/NullRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

using LayerLine = std::array<int32_t, 5>;
using LayerLines = std::vector<LayerLine>;

// The line commands `draw` adds to the frame's list; with `onlyLines` other
// commands are passed over, else each must be a line.
inline LayerLines LinesOf(const std::function<void()>& draw, bool onlyLines = false)
{
    const int32_t first = g_DrawCommandList.Count();
    draw();
    LayerLines lines;
    for (int32_t i = first; i < g_DrawCommandList.Count(); ++i) {
        const TDrawCommand& command = g_DrawCommandList.At(i);
        if (onlyLines && command.kind != kDrawLine)
            continue;
        EXPECT_EQ(command.kind, kDrawLine);
        const int32_t* v = command.values;
        lines.push_back({v[0], v[1], v[2], v[3], v[4]});
    }
    return lines;
}

// Where the sprites went.
class LayerSpriteRenderer : public NullRenderer {
public:
    void DrawSprite(const TSprite*, int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        drawn.push_back({x, y});
    }
    std::vector<std::pair<int32_t, int32_t>> drawn;
};
