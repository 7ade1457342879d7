// A draw target of the effect-script run time that draws nothing.
#pragma once

#include "spellfx/ScriptRuntime.h"

// Lets scripts run through their drawing calls without a screen. The arguments are ignored and the
// pointers never followed.
class CFuzzDrawTarget : public CScriptDrawTarget {
public:
    void DrawEffect(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    // The callback is dropped, not called, so deferred work does not run under this target.
    void Defer(int32_t, TScriptDeferred, const void*) override {}
    void GlowLine(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void GlowSquare(int32_t, int32_t, int32_t, int32_t, int32_t, float, float) override {}
    void GlowQuad(const TQuadRecord&) override {}
    void EmitLight(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EmitColouredLight(int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float) override {}
};
