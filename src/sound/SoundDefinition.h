// Sound keys and the definitions `sound\nsound.dat` holds for them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct KelSoundInstance;

// k0 and k1 in 0..0x3FFF, k2 in 0..15, packed into one word.
constexpr int32_t kSoundKeyPartLimit = 0x3FFF;
constexpr int32_t kSoundKeyLastLimit = 15;

inline uint32_t PackSoundKey(int32_t k0, int32_t k1, int32_t k2)
{
    return (uint32_t(k0) & 0x3FFFu) | ((uint32_t(k1) & 0x3FFFu) << 14) | (uint32_t(k2) << 28);
}

enum ESoundCategory : int32_t {
    kSoundSpeech = 1,
    kSoundMusic = 2,
    kSoundEffectReserved = 3,
    kSoundEffect = 4,
};

enum ESoundPlacement : int32_t {
    kPlacementInside = 1,
    kPlacementOutside = 2,
    kPlacementFixed = 3,
};

enum ESoundSelection : int32_t {
    kSelectWeighted = 2,
    kSelectCycle = 3,
};

struct TSoundVariant {
    int32_t sample = -1; // the sample cache's index; -1 plays nothing
    float minDistance = 0.0f;
    float secondDistance = 0.0f;
    int32_t volume = 0; // 0..255
    float weight = 0.0f; // mode 2: running sum of the weights before it
};

class CSoundDefinition {
public:
    virtual ~CSoundDefinition() = default;

    // Mode 2: the highest variant whose running weight is not above r; the
    // closing entry (r at or above the total) gives -1. Mode 3: the
    // instance's next index in turn. Otherwise 0.
    int32_t Choose(const KelSoundInstance* instance, float r);
    // The variants that play (without mode 2's closing entry).
    int32_t VariantCount() const { return variantCount; }

    int32_t k0 = 0, k1 = 0, k2 = 0, subKey = 0;
    int32_t category = kSoundEffect;
    float priority = 0.0f;
    int32_t placement = kPlacementFixed;
    bool loop = false;
    uint32_t flags = 0;
    int32_t reserved = 0;
    int32_t selection = 0;
    bool is3D = false;
    bool stream = false;
    int32_t startDelay = 0;
    int32_t variantCount = 0;
    std::vector<TSoundVariant> variants;
    std::map<const KelSoundInstance*, int32_t> cyclePositions;
};

// Sub-key -> definition, per packed key.
using TSoundDefinitionMap = std::map<int32_t, CSoundDefinition*>;

// Turns mode 2 weights (n + 1 entries, the last the closing one) into
// running sums.
void MakeWeightsCumulative(std::vector<TSoundVariant>& variants);
// The highest index whose running weight is not above r (mode 2 walk).
int32_t PickWeighted(const std::vector<float>& runningWeights, float r);
