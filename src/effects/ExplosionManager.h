// The explosion manager as far as objects and traps ask it: every explosion
// created is recorded with its values; nothing explodes yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TExplosion {
    // Agent index of the owner, -1 none.
    int32_t owner;
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t kind;
    int32_t damage;
    int32_t amount;
    int32_t level;
    // Agent index the damage is counted to, -1 none.
    int32_t source;
    // 0 until set: 1 lightning, 2 fire, 4 poison, 8 spiritual.
    int32_t damageType;

    bool operator==(const TExplosion&) const = default;
};

class CExplosionManager {
public:
    // The new explosion's index.
    int32_t CreateExplosion(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t kind, int32_t damage,
                            int32_t amount, int32_t level, int32_t source);
    void SetDamageType(int32_t explosion, int32_t type);
    // An explosive arrow's explosion goes off at once: its trigger flag is 1.
    void SetTrigger(int32_t explosion, int32_t trigger);
    int32_t Trigger(int32_t explosion) const;
    // Pulses before it goes off (a spell's cloud waits for its flight).
    void SetStartDelay(int32_t explosion, int32_t delay);
    int32_t StartDelay(int32_t explosion) const;
    const std::vector<TExplosion>& Explosions() const { return m_explosions; }
    void Clear()
    {
        m_explosions.clear();
        m_triggers.clear();
        m_startDelays.clear();
    }

private:
    std::vector<TExplosion> m_explosions;
    // Beside each explosion, 0 until set.
    std::vector<int32_t> m_triggers;
    std::vector<int32_t> m_startDelays;
};

// Null until the loading order makes it.
extern CExplosionManager* g_ExplosionManager;
