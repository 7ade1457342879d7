/*
 * Forwards the player controller's object orders to a replaceable table of functions. One table is
 * shared by the whole program; SetPlayerObjectSeams swaps it as a whole, and each order looks up
 * its entry at the moment of the call, so a swap takes effect with the next order. An entry left
 * null makes its order do nothing or return false, 0 or null.
 */
#include "shell/PlayerObjectSeams.h"

namespace {

TPlayerObjectSeams g_playerObjectSeams;

} // namespace

const TPlayerObjectSeams& PlayerObjectSeams()
{
    return g_playerObjectSeams;
}

// Copies the old table out before overwriting it, so a caller can put its own entries in for a
// while and restore the rest by passing the returned value back. Entries left null in the new
// table do not fall back to the old ones.
TPlayerObjectSeams SetPlayerObjectSeams(const TPlayerObjectSeams& seams)
{
    const TPlayerObjectSeams previous = g_playerObjectSeams;
    g_playerObjectSeams = seams;
    return previous;
}

namespace PlayerObjectOrder {

bool ModeArmed(const CAgent& leader, int32_t mode)
{
    return g_playerObjectSeams.modeArmed && g_playerObjectSeams.modeArmed(leader, mode);
}

void EndMode(CAgent& leader, int32_t mode)
{
    if (g_playerObjectSeams.endMode)
        g_playerObjectSeams.endMode(leader, mode);
}

void ApplyModeToObject(CAgent& leader, int32_t mode, int32_t x, int32_t y, int32_t key)
{
    if (g_playerObjectSeams.applyModeToObject)
        g_playerObjectSeams.applyModeToObject(leader, mode, x, y, key);
}

void ApplyPickPocket(CAgent& leader, int32_t agent)
{
    if (g_playerObjectSeams.applyPickPocket)
        g_playerObjectSeams.applyPickPocket(leader, agent);
}

int32_t TelekinesisReach(const CAgent& leader, int32_t x, int32_t y, int32_t key)
{
    return g_playerObjectSeams.telekinesisReach ? g_playerObjectSeams.telekinesisReach(leader, x, y, key) : 0;
}

void UseSkill(CAgent& leader, int32_t code, int32_t agent)
{
    if (g_playerObjectSeams.useSkill)
        g_playerObjectSeams.useSkill(leader, code, agent);
}

int32_t SpecialState(const CAgent& leader)
{
    return g_playerObjectSeams.specialState ? g_playerObjectSeams.specialState(leader) : 0;
}

bool SpecialBusy(const CAgent& leader)
{
    return g_playerObjectSeams.specialBusy && g_playerObjectSeams.specialBusy(leader);
}

void UseSpecial(CAgent& leader, int32_t agent)
{
    if (g_playerObjectSeams.useSpecial)
        g_playerObjectSeams.useSpecial(leader, agent);
}

CPlate* CreateSplitPlate(int32_t x, int32_t y, int32_t height, int32_t sourceList, int32_t sourceInventory,
                         int32_t amount)
{
    return g_playerObjectSeams.createSplitPlate
               ? g_playerObjectSeams.createSplitPlate(x, y, height, sourceList, sourceInventory, amount)
               : nullptr;
}

void HeroVoice(CAgent& leader, int32_t event)
{
    if (g_playerObjectSeams.heroVoice)
        g_playerObjectSeams.heroVoice(leader, event);
}

// An absent entry gives 0, which means the cast is allowed, not refused.
int32_t SpellRequirement(const CAgent& leader, int32_t spellType)
{
    return g_playerObjectSeams.spellRequirement ? g_playerObjectSeams.spellRequirement(leader, spellType) : 0;
}

} // namespace PlayerObjectOrder
