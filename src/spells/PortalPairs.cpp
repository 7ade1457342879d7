// The pairs of portals: two portals whose casts carry the same key are
// linked, and a party member arriving in one comes out of the other.
#include "graphics/DrawCommands.h"
#include "spellfx/MagicVisual.h"
#include "spells/ArmedActions.h"
#include "spells/MagicSemantic.h"
#include "world/RegionSet.h"

namespace {

// Where the party comes out beside the other portal.
constexpr int32_t kPortalExitDx = -32;
constexpr int32_t kPortalExitDy = 96;

bool IsRunningPortal(const CSpellInstance& instance)
{
    return instance.active && instance.Type() == kSpellPortal;
}

} // namespace

int32_t CMagicSemantic::FindLinkedPortal(int32_t region, int32_t* x, int32_t* y, int32_t* key, int32_t* map) const
{
    int32_t first = -1;
    // A closed portal keeps -1 there.
    if (region < 0)
        return 0;
    for (int32_t i = 0; i < kSpellPoolSize && first < 0; ++i)
        if (IsRunningPortal(m_pool[size_t(i)]) && m_pool[size_t(i)].request.words[kPortalRegionOwnerByte / 4] == region)
            first = i;
    if (first < 0)
        return 0;
    const int32_t pairKey = m_pool[size_t(first)].request.words[kPortalPairKeyByte / 4];
    // From the one after it round the pool, never back to itself.
    for (int32_t step = 1; step < kSpellPoolSize; ++step) {
        const CSpellInstance& other = m_pool[size_t((first + step) % kSpellPoolSize)];
        if (!IsRunningPortal(other) || other.request.words[kPortalPairKeyByte / 4] != pairKey || other.targets.empty())
            continue;
        int32_t px = other.targets[0].x, py = other.targets[0].y, pz = other.targets[0].z;
        WorldToMap(px, py, pz);
        *x = px + kPortalExitDx;
        *y = py + kPortalExitDy;
        *key = pairKey;
        const int32_t otherRegion = other.request.words[kPortalRegionOwnerByte / 4];
        const CRegionSet* regions = m_teleportRegions.get();
        *map = regions && otherRegion >= 0 && otherRegion < regions->Count() ? regions->At(otherRegion).map : -1;
        return 1;
    }
    return 0;
}

int32_t CMagicSemantic::ClosePortals(int32_t key)
{
    for (CSpellInstance& instance : m_pool) {
        if (!IsRunningPortal(instance) || instance.At(kPortalPairKeyByte) != key)
            continue;
        if (instance.visual)
            instance.visual->EndNow();
        instance.At(kSpellDelayByte) = 0;
        instance.At(kSpellLifeByte) = 0;
        // A finished portal skips its End: its region goes here, or it
        // would hide a later portal cast on the same spot.
        int32_t& region = instance.At(kPortalRegionOwnerByte);
        if (m_teleportRegions && region >= 0)
            m_teleportRegions->DeleteRegion(region);
        region = -1;
    }
    return 1;
}
