#include "effects/ExplosionManager.h"

CExplosionManager* g_ExplosionManager = nullptr;

int32_t CExplosionManager::CreateExplosion(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t kind,
                                           int32_t damage, int32_t amount, int32_t level, int32_t source)
{
    m_explosions.push_back({owner, x, y, z, kind, damage, amount, level, source, 0});
    m_triggers.push_back(0);
    m_startDelays.push_back(0);
    return int32_t(m_explosions.size()) - 1;
}

void CExplosionManager::SetDamageType(int32_t explosion, int32_t type)
{
    if (explosion >= 0 && explosion < int32_t(m_explosions.size()))
        m_explosions[size_t(explosion)].damageType = type;
}

void CExplosionManager::SetTrigger(int32_t explosion, int32_t trigger)
{
    if (explosion >= 0 && explosion < int32_t(m_triggers.size()))
        m_triggers[size_t(explosion)] = trigger;
}

int32_t CExplosionManager::Trigger(int32_t explosion) const
{
    return explosion >= 0 && explosion < int32_t(m_triggers.size()) ? m_triggers[size_t(explosion)] : 0;
}

void CExplosionManager::SetStartDelay(int32_t explosion, int32_t delay)
{
    if (explosion >= 0 && explosion < int32_t(m_startDelays.size()))
        m_startDelays[size_t(explosion)] = delay;
}

int32_t CExplosionManager::StartDelay(int32_t explosion) const
{
    return explosion >= 0 && explosion < int32_t(m_startDelays.size()) ? m_startDelays[size_t(explosion)] : 0;
}
