// The freeze's visual: two streams of ice crystals fly from the caster to
// the target, an ice block stands around it for the execute phase and
// sparkles rise from it; its scripts run too.
#pragma once

#include "effects/EffectProcessor.h"
#include "spellfx/InterpreterSpell.h"

#include <cstdint>
#include <vector>

class CEffect;

class CIceMagic : public CInterpreterSpell {
public:
    static constexpr int32_t kCrystalAnimation = 232;
    static constexpr int32_t kCrystalList = 2;
    static constexpr int32_t kBlockList = 7;
    static constexpr int32_t kSparkleLife = 16;
    static constexpr int32_t kGreyTints = 16;

    // With `scripts` false, for a visual about to be loaded.
    explicit CIceMagic(bool scripts = true);
    ~CIceMagic() override;
    void Start(int32_t argument) override;
    void Execute() override;
    int32_t Tick() override;
    const char* GetClassName() const override { return "CIceMagic"; }
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    // Places crystals first..first+count-1 along a jittered curve from the
    // start point to the first target.
    void BuildCrystalPath(int32_t sx, int32_t sy, int32_t sz, int32_t first, int32_t count);
    // Screen point; kept with the view's scroll added.
    void AddSparkle(int32_t x, int32_t y);
    void DrawSparkles();

    int32_t CrystalCount() const { return int32_t(crystalX.size()); }
    int32_t BlockImage(int32_t which) const { return m_blockImages[which]; }

    // Screen position plus the view scroll at the time it was placed.
    std::vector<int32_t> crystalX, crystalY, crystalSlot, crystalFrame, crystalFlags;
    int32_t crystalFade = 0;
    int32_t blockVariant = 0;
    std::vector<int32_t> sparkleX, sparkleY, sparkleTimer;
    // The ice picture on the target (not saved).
    CHeldEffect effect;
    bool attached = false;

private:
    void RequestBlockImages();
    void ReleaseBlockImages();
    void DrawBlock(int32_t d);

    int32_t m_crystalSlots[4] = {-1, -1, -1, -1};
    int32_t m_blockSlots[2] = {-1, -1};
    int32_t m_blockImages[2] = {-1, -1};
};

// Shared by every freeze visual: k = 0x030303 + k × 0x040404.
extern int32_t g_IceGreyTints[CIceMagic::kGreyTints];
