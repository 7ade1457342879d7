// The fading ribbon behind the Spline Laser Arrow: a ring of the last N
// screen points of its flight, each widened across the direction of travel,
// drawn from the newest to the oldest in a table of colours. Its scripts run
// too; the ribbon is not saved and starts again empty after a load.
#pragma once

#include "spellfx/InterpreterSpell.h"
#include "spellfx/ScriptRuntime.h"

#include <cstdint>
#include <vector>

class CLaserRibbonSpell : public CInterpreterSpell {
public:
    static constexpr int32_t kEmpty = -999999;
    // `colours` (count entries, 5-6-5) outlive the visual.
    CLaserRibbonSpell(const char* name, const char* file, int32_t count, int32_t width, const uint16_t* colours);
    // For a visual about to be loaded: the laser arrow's ribbon, no scripts.
    CLaserRibbonSpell();
    const char* GetClassName() const override { return "CLaserRibbonSpell"; }
    void Execute() override;
    int32_t Tick() override;
    // The ribbon, from the newest entry to the oldest.
    void DrawRibbon() const;

    struct TEntry {
        int32_t leftX = kEmpty, leftY = kEmpty, rightX = kEmpty, rightY = kEmpty;
    };
    float halfWidth = 0;
    const uint16_t* colours = nullptr;
    std::vector<TEntry> entries;
    int32_t lastX = kEmpty, lastY = kEmpty;
    int32_t ring = 0;

private:
    void StepBack();
    TDeferredCall m_call{};
};

// The laser colours, in the display's layout.
const uint16_t* LaserRibbonColours();
constexpr int32_t kLaserRibbonColours = 11;
// The laser arrow's ribbon width in pixels.
constexpr int32_t kLaserRibbonWidth = 10;
