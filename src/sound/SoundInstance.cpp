#include "sound/SoundManager.h"

KelSoundManager::~KelSoundManager() = default;

void KelSoundManager::DefineSound(int32_t part0, int32_t part1, int32_t part2)
{
    if (!IsDefined(part0, part1, part2))
        m_definitions.push_back({{part0, part1, part2}, 0});
}

bool KelSoundManager::IsDefined(int32_t part0, int32_t part1, int32_t part2) const
{
    for (const KelSoundRequest& definition : m_definitions)
        if (definition.key[0] == part0 && definition.key[1] == part1 && definition.key[2] == part2)
            return true;
    return false;
}

KelSoundInstance* KelSoundManager::CreateSoundInstance(int32_t part0, int32_t part1, int32_t part2)
{
    if (!m_soundOn || !IsDefined(part0, part1, part2))
        return nullptr;
    ++m_liveInstances;
    return new KelSoundInstance{{part0, part1, part2}, 1, {0, 0, 0}, 0};
}

void KelSoundManager::ReleaseSoundInstance(KelSoundInstance* instance)
{
    if (!instance)
        return;
    if (--instance->references <= 0) {
        --m_liveInstances;
        delete instance;
    }
}

int KelSoundManager::PlayVariant(KelSoundInstance* instance, int32_t variant)
{
    if (!instance || !m_soundOn)
        return -1;
    m_requests.push_back({{instance->key[0], instance->key[1], instance->key[2]},
                          variant,
                          {instance->position[0], instance->position[1], instance->position[2]},
                          instance->covered});
    return -1;
}

void KelSoundManager::PlayOnce(int32_t part0, int32_t part1, int32_t part2, int32_t variant)
{
    KelSoundInstance* instance = CreateSoundInstance(part0, part1, part2);
    if (!instance)
        return;
    PlayVariant(instance, variant);
    ReleaseSoundInstance(instance);
}

void KelSoundManager::SetInstancePosition(KelSoundInstance* instance, const float position[3], int32_t covered)
{
    if (!instance)
        return;
    for (int i = 0; i < 3; ++i)
        instance->position[i] = position[i];
    instance->covered = covered;
}

void KelSoundManager::SetListenerPosition(const float position[3])
{
    for (int i = 0; i < 3; ++i)
        m_listener[i] = position[i];
}
