/*
 * Keeps the live projectiles in an array whose null entries are reused, so each one holds its
 * index from Add until it is destroyed. Add starts a projectile, UpdateAll destroys those whose
 * Update returns true, and DrawAll draws the rest. Save writes the empty slots too, so Load puts
 * every projectile back at the index it had.
 */
#include "spells/ProjectileManager.h"

#include "core/Memory.h"
#include "spells/ProjectileIo.h"
#include "spells/ProjectileTypes.h"

using namespace ProjectileIo;

namespace {
CProjectileManager* g_projectileList = nullptr;

// Deletes the list at program exit; the pointer is nulled so that a later ProjectilesIfMade
// returns null.
struct TProjectileListHolder {
    ~TProjectileListHolder()
    {
        delete g_projectileList;
        g_projectileList = nullptr;
    }
};
TProjectileListHolder g_projectileListHolder;
} // namespace

CProjectileManager& Projectiles()
{
    if (!g_projectileList)
        g_projectileList = new CProjectileManager;
    return *g_projectileList;
}

CProjectileManager* ProjectilesIfMade()
{
    return g_projectileList;
}

void CProjectileManager::Add(CProjectile* projectile)
{
    if (!projectile)
        return;
    size_t slot = 0;
    while (slot < m_slots.size() && m_slots[slot])
        ++slot;
    if (slot == m_slots.size())
        m_slots.emplace_back();
    // Stored before Start runs, so IndexOf already finds the projectile from within Start.
    m_slots[slot].reset(projectile);
    projectile->Start();
}

// A projectile added during the pass is updated in it when it lands in a later slot, otherwise on
// the next pulse.
void CProjectileManager::UpdateAll()
{
    // A callback may add projectiles: the array may grow while this runs.
    for (size_t slot = 0; slot < m_slots.size(); ++slot)
        if (m_slots[slot] && m_slots[slot]->Update())
            m_slots[slot].reset();
}

void CProjectileManager::DrawAll()
{
    // Once life reaches 0 only keepSprite keeps the picture, which the end animation of a phased
    // sprite depends on.
    for (const auto& projectile : m_slots)
        if (projectile && projectile->path && projectile->sprite && (projectile->keepSprite || projectile->life > 0))
            projectile->sprite->Draw(*projectile, projectile->position[0], projectile->position[1],
                                     projectile->position[2]);
}

void CProjectileManager::Clear()
{
    // Destroying one may not reach the others.
    std::vector<std::unique_ptr<CProjectile>> slots;
    slots.swap(m_slots);
    slots.clear();
}

// A null argument matches the first free slot.
int32_t CProjectileManager::IndexOf(const CProjectile* projectile) const
{
    for (size_t slot = 0; slot < m_slots.size(); ++slot)
        if (m_slots[slot].get() == projectile)
            return int32_t(slot);
    return -1;
}

int32_t CProjectileManager::LiveCount() const
{
    int32_t count = 0;
    for (const auto& projectile : m_slots)
        count += projectile ? 1 : 0;
    return count;
}

void CProjectileManager::Save(TSaveStream& stream) const
{
    PutInt(stream, Count());
    for (const auto& projectile : m_slots) {
        PutInt(stream, projectile ? 1 : 0);
        if (!projectile)
            continue;
        stream.WriteString(projectile->TypeName().empty() ? nullptr : projectile->TypeName().c_str());
        projectile->Save(stream);
    }
}

void CProjectileManager::Load(TSaveStream& stream)
{
    Clear();
    const int32_t count = GetBounded(stream, 0, kMaxSlots, "the projectile count");
    m_slots.resize(size_t(count));
    for (int32_t slot = 0; slot < count; ++slot) {
        if (!GetInt(stream))
            continue;
        char* name = nullptr;
        stream.ReadString(&name);
        std::unique_ptr<CProjectile> projectile = MakeSavedProjectile(name);
        MemFree(name);
        projectile->Load(stream);
        // Each slot has ten sprite ids: slot 3 starts at kSpriteIdBase + 30.
        projectile->spriteIdBase = kSpriteIdBase + 10 * slot;
        m_slots[size_t(slot)] = std::move(projectile);
    }
}

void CProjectileManager::Check(TSaveStream& stream)
{
    CProjectileManager scratch;
    scratch.Load(stream);
}
