// The pain points: areas at a map point that hurt the agents in range while
// they live. The list records each one made with its values; nothing
// strikes yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class EPainPointKind : int32_t {
    kRepeating = 0,
    kDamage = 1,
    kPoison = 2,
    kFreeze = 3,
};

struct TPainPointRecord {
    EPainPointKind kind = EPainPointKind::kRepeating;
    int32_t x = 0, y = 0, height = 0;
    int32_t amount = 0;
    // 0 plain damage, else the typed damage bits.
    int32_t damageType = 0;
    // Agent index never hit; -1 none.
    int32_t source = -1;
    // Alignment id whose enemies it hits; -1 every agent.
    int32_t alignment = -1;
    int32_t radius = 0;
    // Steps a cycle.
    int32_t lifetime = 0;
    // It strikes when its step counter equals this; -1 on every step.
    int32_t hitStep = -1;
    // Repeating kind: updates it waits after a hit.
    int32_t cooldown = 0;
    int32_t startDelay = 0;
    // The reaction shown on an agent hit; -1 none.
    int32_t reaction = -1;
    // Cycles after the first.
    int32_t repeats = 0;
};

class CPainPointList {
public:
    static std::vector<TPainPointRecord>& Points();
    static void Clear() { Points().clear(); }
};

// Joins the list; the record's index there.
size_t AddPainPoint(const TPainPointRecord& point);
