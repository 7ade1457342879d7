// The one projectile list: updated once per pulse, drawn once per frame and
// written to and read from the save game's "Projectiles" block. A null slot
// is free; every saved projectile carries the type name it was made as, so
// one of a class with fields of its own comes back as itself.
#pragma once

#include "spells/Projectile.h"

#include <cstdint>
#include <memory>
#include <vector>

class TSaveStream;

class CProjectileManager {
public:
    CProjectileManager() = default;
    ~CProjectileManager() { Clear(); }
    CProjectileManager(const CProjectileManager&) = delete;
    CProjectileManager& operator=(const CProjectileManager&) = delete;

    // Takes the projectile into the first null slot (or a new one) and starts it.
    void Add(CProjectile* projectile);
    void UpdateAll();
    void DrawAll();
    void Clear();
    int32_t IndexOf(const CProjectile* projectile) const;
    int32_t Count() const { return int32_t(m_slots.size()); }
    CProjectile* At(int32_t slot) const { return m_slots[size_t(slot)].get(); }
    int32_t LiveCount() const;
    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);
    // Reads a block into a scratch list (the validation pass).
    static void Check(TSaveStream& stream);

    // Above this many slots a saved count is a damaged save.
    static constexpr int32_t kMaxSlots = 65536;

private:
    std::vector<std::unique_ptr<CProjectile>> m_slots;
};

// Made on first use; lives until the program ends.
CProjectileManager& Projectiles();
// The list if it has been made, else null.
CProjectileManager* ProjectilesIfMade();
