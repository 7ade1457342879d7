// The panic spells' whirls: `CPanicSpell` copies the creature's picture,
// twists it more and more in the creature's place and so takes it away;
// `CPanicReappearanceSpell` untwists a fresh copy over 40 frames where the
// creature comes back, then shows the creature itself. Their scripts run too.
#pragma once

#include "spellfx/InterpreterSpell.h"
#include "spellfx/SpellInstance.h"

#include <cstdint>
#include <vector>

struct TSprite;

constexpr int32_t kVortexSide = 128;
constexpr int32_t kReappearanceFrames = 40;

// The three 128 × 128 images and the sprite made of the twisted one.
class CVortexImages {
public:
    CVortexImages() = default;
    ~CVortexImages();
    CVortexImages(const CVortexImages&) = delete;
    CVortexImages& operator=(const CVortexImages&) = delete;

    bool Taken() const { return !source.empty(); }
    // Copies the record's picture centred into the source image; x0 and y0
    // become where it sits.
    void Take(const CSpellTarget& record, int32_t& x0, int32_t& y0);
    // A new vortex sprite of the picture twisted by `twist`.
    void MakeFrame(int32_t twist);
    void ReleaseSprite();

    std::vector<uint16_t> source, output, work;
    TSprite* sprite = nullptr;
};

// Copies a 128-pixel-wide image one row down, each pixel taking its green
// from its right-hand neighbour.
void ShiftImageChannels(const uint16_t* source, uint16_t* destination);

class CPanicSpell : public CInterpreterSpell {
public:
    // With `scripts` false, for a visual about to be loaded.
    explicit CPanicSpell(bool scripts = true);
    void Execute() override;
    int32_t Tick() override;
    const char* GetClassName() const override { return "CPanicSpell"; }
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    CVortexImages images;
    int32_t x0 = 0, y0 = 0;
    // The first target's sprite anchor when the image was taken.
    int32_t stored[3] = {0, 0, 0};
};

class CPanicReappearanceSpell : public CInterpreterSpell {
public:
    explicit CPanicReappearanceSpell(bool scripts = true);
    void Execute() override;
    int32_t Tick() override;
    const char* GetClassName() const override { return "CPanicReappearanceSpell"; }
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    CVortexImages images;
    int32_t x0 = 0, y0 = 0;
};

// The 30-frame dissolve of a target's picture that a derived visual fills
// in (no visual of the game is one).
class CSpriteDissolveMagic : public CMagicVisual {
public:
    ~CSpriteDissolveMagic() override = default;
    void Execute() override;
    void Draw() override;
    int32_t Tick() override;
    // Takes the first target's picture into the work image.
    void Prepare();

    std::vector<uint16_t> work;
    const TSprite* sprite = nullptr;
    int32_t frame = 0;
    int32_t ox = 0, oy = 0;
    // The screen box the last Execute gave the renderer.
    int32_t box[4] = {0, 0, 0, 0};
};
