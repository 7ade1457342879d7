// A renderer that does nothing: tests derive from it and record only the
// operations they look at.
#pragma once

#include "platform/render/Vorsked.h"

#include <cstdint>

// Overrides every operation with an empty body, so a derived test class needs to override only the
// calls it records. Nothing is drawn or kept between calls, and the two operations that return a
// value answer 0 and null.
class NullRenderer : public VorskedRenderer {
public:
    void SetViewPosition(int32_t, int32_t) override {}
    void DrawSortedSprite(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t) override
    {
    }
    void DrawSprite(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EndScene() override {}
    void DrawSpriteAlpha(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         int32_t) override
    {
    }
    void FillBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    // The surface is left untouched: its pixels are the same after the call as before.
    void RenderToSurface(VorskedSurface*) override {}
    void ShowSurface(VorskedSurface*) override {}
    void EmitNormalLight(const void*) override {}
    void EmitShockwaveLight(const void*) override {}
    void EmitNoiseLight(const void*) override {}
    void EmitPeriodicShockwaveLight(const void*) override {}
    void EmitPolarLight(const void*) override {}
    void EmitCylinderLight(const void*) override {}
    void SetSpriteDepthBox(const int32_t*) override {}
    // A constant 0, so code that uses the sample sees the same value on each call.
    int32_t FrameRateSample() override { return 0; }
    void SetFogSpeed(int32_t) override {}
    void SetDisplaySetting(int32_t) override {}
    // There is no grid behind this renderer; a test of code that reads or writes through the
    // pointer must override this with a buffer of its own.
    uint8_t* ShroudGrid() override { return nullptr; }
    void RevealShroud(int32_t, int32_t, int32_t) override {}
    void DrawGrabbedFrame(const TSprite*, int32_t, int32_t) override {}
};
