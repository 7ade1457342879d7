// A draw target of the effect-script run time that records every call.
#pragma once

#include "graphics/LightLibrary.h"
#include "spellfx/ScriptRuntime.h"

#include <cstdint>
#include <cstring>
#include <vector>

// The fields stand in the order of DrawEffect's parameters because the record is filled by
// position. The sprite is only pointed to, so it must still exist when a test reads its width.
struct TRecordedEffect {
    const TSprite* sprite;
    int32_t x, y, depth, drawId, mode, flags, alpha, colour;
};

// The record is not copied. Its real type follows from kind, and it must stay alive until
// DrawDeferred or the test has read it.
struct TRecordedDeferred {
    int32_t depth;
    TScriptDeferred kind;
    const void* record;
};

// A glow line, square or quad as its integer arguments (floats of a square
// as they are).
struct TRecordedGlow {
    char kind; // 'l', 's', 'q'
    // Order by kind: a line holds x0, y0, x1, y1, colour, end width; a square holds its four edges
    // and the colour; a quad holds three numbers for each corner and then its parameter.
    std::vector<int32_t> values;
    float parameter1 = 0.0f, parameter2 = 0.0f;
    // A line's width at its start (the values hold the one at its end).
    int32_t startWidth = 0;
};

struct TRecordedLight {
    int32_t light, dx, dy, dz, strength;
    bool coloured;
    float red, green, blue;
    // The library record's colour while it was emitted.
    float recordRed;
};

// Each list keeps its calls in order, but the order between different lists is lost. Nothing is
// cleared here, so a target used for several draws goes on collecting.
class CRecordingScriptTarget : public CScriptDrawTarget {
public:
    void DrawEffect(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t mode,
                    int32_t flags, int32_t alpha, int32_t colour) override
    {
        effects.push_back({sprite, x, y, depth, drawId, mode, flags, alpha, colour});
    }
    void Defer(int32_t depth, TScriptDeferred kind, const void* record) override
    {
        deferred.push_back({depth, kind, record});
    }
    void GlowLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t width0,
                  int32_t width1) override
    {
        glows.push_back({'l', {x0, y0, x1, y1, colour, width1}});
        glows.back().startWidth = width0;
    }
    void GlowSquare(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour, float p1,
                    float p2) override
    {
        glows.push_back({'s', {left, top, right, bottom, colour}, p1, p2});
    }
    void GlowQuad(const TQuadRecord& quad) override
    {
        // The quad is flattened into values at once, so unlike a deferred record it need not
        // outlive the call.
        TRecordedGlow glow{'q', {}};
        for (const auto& corner : quad.corners)
            glow.values.insert(glow.values.end(), {corner[0], corner[1], corner[2]});
        glow.values.push_back(quad.parameter);
        glows.push_back(glow);
    }
    void EmitLight(int32_t light, int32_t dx, int32_t dy, int32_t dz, int32_t strength) override
    {
        // The record's red is read during the call, since the library's value may differ by the
        // time the test looks. The three zeros fill the colour that a plain light does not pass.
        lights.push_back({light, dx, dy, dz, strength, false, 0, 0, 0, RecordRed(light)});
    }
    void EmitColouredLight(int32_t light, int32_t dx, int32_t dy, int32_t dz, int32_t strength, float red,
                           float green, float blue) override
    {
        lights.push_back({light, dx, dy, dz, strength, true, red, green, blue, RecordRed(light)});
    }
    // Runs the run time's render callback of every deferred record.
    void DrawDeferred(CScriptRuntime& runtime)
    {
        // Records run in the order they were deferred, not by depth, and stay in the list, so a
        // second call runs them again. A callback must not defer to this target, as a growing
        // vector would break the loop.
        for (const TRecordedDeferred& entry : deferred) {
            if (entry.kind == TScriptDeferred::kLaser)
                runtime.DrawLaser(*static_cast<const TLaserRecord*>(entry.record));
            else if (entry.kind == TScriptDeferred::kStar)
                runtime.DrawStar(*static_cast<const TStarRecord*>(entry.record));
            else if (entry.kind == TScriptDeferred::kCall) {
                const auto* call = static_cast<const TDeferredCall*>(entry.record);
                // Whatever is not a laser, star or call is cast to a quad, so a new kind needs its
                // own branch before this one.
                call->draw(call->object);
            } else
                runtime.DrawQuadRecord(*static_cast<const TQuadRecord*>(entry.record));
        }
    }

    std::vector<TRecordedEffect> effects;
    std::vector<TRecordedDeferred> deferred;
    std::vector<TRecordedGlow> glows;
    std::vector<TRecordedLight> lights;

private:
    static float RecordRed(int32_t light)
    {
        // Stays 0 without a library or without a definition for this light. The record is untyped
        // bytes, so memcpy reads the float at its offset without assuming alignment.
        float red = 0.0f;
        if (const void* record = g_LightLibrary ? g_LightLibrary->Definition(light) : nullptr)
            std::memcpy(&red, static_cast<const char*>(record) + kLightRed, sizeof red);
        return red;
    }
};
