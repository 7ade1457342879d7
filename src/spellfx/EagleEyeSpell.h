// The wizard eye's visual: its scripts, the fog lifted around the target in
// a flickering circle (and put back exactly as it was), and a glowing ring
// that grows for 33 frames once the fog cells are taken.
#pragma once

#include "spellfx/InterpreterSpell.h"

#include <cstdint>
#include <vector>

constexpr int32_t kEagleEyeRadius = 24;
constexpr int32_t kEagleEyeRingFrames = 32;

// The fog cells of the shroud grid whose middle lies within `radius` cells
// of map point (x, y), in grid order; none without a grid.
std::vector<int32_t> FogCircleCells(int32_t x, int32_t y, int32_t radius);

class CEagleEyeSpell : public CInterpreterSpell {
public:
    // With `scripts` false, for a visual about to be loaded.
    explicit CEagleEyeSpell(bool scripts = true);
    ~CEagleEyeSpell() override;
    void Draw() override;
    int32_t Tick() override;
    const char* GetClassName() const override { return "CEagleEyeSpell"; }
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    // Reads the cells of the circle around the first target.
    void TakeCells();
    bool HasCells() const { return startFrame != -1; }
    // The prior values back into the fog.
    void RestoreFog() const;

    int32_t mapX = 0, mapY = 0;
    int32_t radius = kEagleEyeRadius;
    int32_t startFrame = -1;
    std::vector<int32_t> cells;
    std::vector<uint8_t> prior;
    std::vector<uint8_t> work;
    std::vector<float> speeds;
    std::vector<float> phases;

private:
    void ApplyWork() const;
};
