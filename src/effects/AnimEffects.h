// The animated effects and lights of the world as agents make them: a
// simple animation effect, an animation with a named light, and a named
// light shown for some frames. Each made effect is recorded in the effect
// list with its values; nothing is drawn yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class EAnimEffectKind : int32_t {
    kSimple,
    kLit,
    kLight,
};

// Effect flags: bit 0 centred, bit 2 played backwards.
enum : int32_t {
    kAnimEffectCentred = 0x1,
    kAnimEffectBackwards = 0x4,
};

struct TAnimEffectRecord {
    EAnimEffectKind kind = EAnimEffectKind::kSimple;
    std::string light;
    int32_t x = 0, y = 0, z = 0;
    int32_t animation = -1;
    int32_t list = 0;
    int32_t owner = -1;
    int32_t value = 0;
    int32_t flags = 0;
    // Lights: frames shown.
    int32_t frames = 0;
    // Simple effects: the effect kind set after making (4: a hit mark).
    int32_t effectKind = 0;
    // Set by the spawn patterns after making: updates before the effect
    // starts, extra plays of its animation, what it moves by each update,
    // its draw offsets, its lifetime (-1: until its plays are done) and the
    // frame count of its animation.
    int32_t startDelay = 0;
    int32_t repeats = 0;
    float velocity[3] = {0, 0, 0};
    int32_t drawOffset[2] = {0, 0};
    int32_t lifetime = -1;
    int32_t frameCount = 0;
};

class CAnimEffectList {
public:
    static std::vector<TAnimEffectRecord>& Effects();
    static void Clear() { Effects().clear(); }
};

class CSimpleAnimEffect {
public:
    CSimpleAnimEffect(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, int32_t owner, int32_t value,
                      int32_t flags);
    // Sets the effect's kind and value in its record.
    void SetKind(int32_t kind, int32_t value);
    // Its record in the effect list; null once the list was cleared.
    TAnimEffectRecord* Record();

private:
    size_t m_record;
};

class CLitAnimEffect {
public:
    CLitAnimEffect(const char* light, int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, int32_t owner,
                   int32_t value, int32_t flags);
};

class CLightEffect {
public:
    CLightEffect(const char* light, int32_t x, int32_t y, int32_t z, int32_t frames, int32_t flags);
};
