// A renderer that records the operations the graphics code calls, put in
// place of the render library's for the life of the object.
#pragma once

#include "graphics/VorskedBinding.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// Stands in for the installed renderer and keeps the arguments of many drawing calls in vectors,
// so a test can run graphics code and then compare what was submitted. The constructor swaps the
// object into g_VorskedRenderer and the destructor puts the previous one back. Calls arrive
// through the VorskedRenderer overrides, which append a record or do nothing; tests read the
// public vectors directly or through the depth helpers. Sprite pointers are stored as given,
// without a copy, so a sprite must still exist when a test looks into it.
struct SortedDraw {
    const TSprite* sprite;
    int32_t x, y, depth, drawFlags, effectFlags, value3, value2, value1, cacheId, value4;
    int32_t world1[3], world2[3];
    int32_t zero1, ownSprite, opacity, zero2;
};

// The last three arguments of DrawSprite are dropped, so a test cannot check them here.
struct PlainDraw {
    const TSprite* sprite;
    int32_t x, y, depth, flags;
};

struct FilledBox {
    int32_t x, y, depth, width, height, red, green, blue;
};

struct EmittedLight {
    int32_t operation; // 18 to 23
    std::vector<uint8_t> record;
};

// Recorders may be nested, but they must end in the reverse order of their creation, since each
// one restores the pointer it found when it was made.
class RecordingRenderer final : public VorskedRenderer {
public:
    RecordingRenderer() : m_previous(g_VorskedRenderer) { g_VorskedRenderer = this; }
    ~RecordingRenderer() { g_VorskedRenderer = m_previous; }
    // A copy would restore the same previous renderer a second time, and the global would still
    // point at the first object.
    RecordingRenderer(const RecordingRenderer&) = delete;
    RecordingRenderer& operator=(const RecordingRenderer&) = delete;

    void SetViewPosition(int32_t x, int32_t y) override { viewPositions.push_back({x, y}); }
    void DrawSortedSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawFlags,
                          int32_t effectFlags, int32_t value3, int32_t value2, int32_t value1, int32_t cacheId,
                          int32_t value4, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                          int32_t zero1, int32_t ownSprite, int32_t opacity, int32_t zero2) override
    {
        draws.push_back({sprite, x, y, depth, drawFlags, effectFlags, value3, value2, value1, cacheId, value4,
                         {x1, y1, z1}, {x2, y2, z2}, zero1, ownSprite, opacity, zero2});
    }
    void DrawSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t flags, int32_t, int32_t,
                    int32_t) override
    {
        plainDraws.push_back({sprite, x, y, depth, flags});
    }
    // Does nothing, so the recorded draws stay in the order of submission and no sorting by depth
    // takes place.
    void EndScene() override {}
    void DrawSpriteAlpha(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         int32_t) override
    {
    }
    void FillBox(int32_t x, int32_t y, int32_t depth, int32_t width, int32_t height, int32_t red, int32_t green,
                 int32_t blue) override
    {
        filledBoxes.push_back({x, y, depth, width, height, red, green, blue});
    }
    void RenderToSurface(VorskedSurface*) override {}
    void ShowSurface(VorskedSurface*) override {}
    // Each light operation has a fixed record size in bytes, and the caller's record must be
    // readable for that whole length.
    void EmitNormalLight(const void* record) override { Light(18, record, 72); }
    void EmitShockwaveLight(const void* record) override { Light(19, record, 88); }
    void EmitNoiseLight(const void* record) override { Light(20, record, 108); }
    void EmitPeriodicShockwaveLight(const void* record) override { Light(21, record, 76); }
    void EmitPolarLight(const void* record) override { Light(22, record, 100); }
    void EmitCylinderLight(const void* record) override { Light(23, record, 116); }
    void SetSpriteDepthBox(const int32_t* box) override
    {
        // Copies six values, because the caller's array may be gone by the time the test reads
        // them.
        boxes.emplace_back(box, box + 6);
        // Box i was set just before draws[boxAfterDraw[i]]: a value of 2 means two sorted sprites
        // came first. If nothing was drawn afterwards, the value equals draws.size().
        boxAfterDraw.push_back(draws.size());
    }
    int32_t FrameRateSample() override { return 0; }
    void SetFogSpeed(int32_t speed) override { fogSpeeds.push_back(speed); }
    void SetDisplaySetting(int32_t) override {}
    // Hands out the live buffer, so writes by the graphics code show up in grid at once. Resizing
    // grid would leave a pointer obtained earlier dangling.
    uint8_t* ShroudGrid() override { return grid.data(); }
    void RevealShroud(int32_t x, int32_t y, int32_t radius) override { reveals.push_back({x, y, radius}); }
    void DrawGrabbedFrame(const TSprite* sprite, int32_t age, int32_t zero) override
    {
        grabbed.push_back({sprite, age, zero});
    }

    // The depth each sprite was drawn with, in drawing order.
    std::vector<int32_t> Depths() const
    {
        std::vector<int32_t> depths;
        for (const SortedDraw& draw : draws)
            depths.push_back(draw.depth);
        return depths;
    }
    // The depth the sprite at (x, y) was drawn with, or INT32_MIN.
    int32_t DepthAt(int32_t x, int32_t y) const
    {
        // The first match wins when several sprites were drawn at the same point.
        for (const SortedDraw& draw : draws)
            if (draw.x == x && draw.y == y)
                return draw.depth;
        return INT32_MIN;
    }

    struct Grabbed {
        const TSprite* sprite;
        int32_t age, zero;
    };
    std::vector<SortedDraw> draws;
    // Operations 10 and 14, and the view positions set, in order.
    std::vector<PlainDraw> plainDraws;
    std::vector<FilledBox> filledBoxes;
    std::vector<std::pair<int32_t, int32_t>> viewPositions;
    std::vector<std::vector<int32_t>> boxes;
    std::vector<size_t> boxAfterDraw; // draws made before each box
    std::vector<EmittedLight> lights;
    std::vector<Grabbed> grabbed;
    struct Reveal {
        int32_t x, y, radius;
    };
    // Operations 50 and 56, in order.
    std::vector<int32_t> fogSpeeds;
    std::vector<Reveal> reveals;
    // 513 columns by 1025 rows, one byte a cell, stored row by row: 525825 bytes, zero at the
    // start.
    std::vector<uint8_t> grid = std::vector<uint8_t>(513 * 1025, 0);

private:
    void Light(int32_t operation, const void* record, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(record);
        // The bytes are copied, so the caller can reuse one record for several lights.
        lights.push_back({operation, std::vector<uint8_t>(bytes, bytes + size)});
    }

    VorskedRenderer* m_previous;
};
