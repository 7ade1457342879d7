/*
 * Turns sound keys into reference-counted instances, plays variants through them and keeps their
 * channels' volumes in step with distance, category and muffling. PlayVariant either starts a
 * channel at once or queues an entry, which holds its own reference until UpdateDelayed plays it.
 * Longer positioned plays leave a channel record on the instance and put it in `m_group`, which
 * SetListener walks to refresh volumes. A position has to be set before the play for its distance
 * and muffling to count, and each created instance has to be released.
 */
#include "sound/SoundInstance.h"

#include "core/Config.h"
#include "core/Error.h"
#include "platform/audio/AudioSystem.h"
#include "sound/MusicManager.h"
#include "sound/SampleCache.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kListenerHeight = 1500.0f;
// In sound-space units. Attenuation divides both sides of its test by the distance factor, so the
// factor does not move this cut-off.
constexpr float kAudibleUnits = 1024.0f;
constexpr float kFalloff = 0.8333333f;
// Length assumed for streams and loops, so that they pass PlayVariant's one-second test for a
// record.
constexpr float kLongSeconds = 32767.0f;
constexpr int32_t kMapOrigin = 0x10000;

} // namespace

// Shears the world's x by half of z and flips z about the map origin: (1000, 50, 400) becomes
// (1200, 50, 65336). Fractions are dropped first, and the 64-bit sums keep large coordinates from
// overflowing.
void KelSoundManager::ToSoundSpace(const float world[3], float out[3])
{
    const int32_t x = int32_t(world[0]);
    const int32_t height = int32_t(world[1]);
    const int32_t z = int32_t(world[2]);
    out[0] = float(int64_t(x) + z / 2);
    out[1] = float(height);
    out[2] = float(int64_t(kMapOrigin) - z / 2);
}

// `position` must already be in sound space; the listener is converted here. Height is left out of
// the distance. With minDistance 10, a scaled distance of 13 gives t = 2.5 and a volume factor of
// 0.4.
float KelSoundManager::Attenuation(const float position[3], float minDistance) const
{
    float listener[3];
    ToSoundSpace(m_listenerPosition, listener);
    const float dx = position[0] - listener[0];
    const float dy = position[2] - listener[2];
    const float d = std::sqrt(dx * dx + dy * dy) / m_distanceFactor;
    if (d > kAudibleUnits / m_distanceFactor)
        return 0.0f;
    if (d < minDistance)
        return 1.0f;
    const float t = (d - minDistance) * kFalloff;
    // Below 1, t would amplify the sound, and at d equal to minDistance it would divide by zero.
    return t < 1.0f ? 1.0f : 1.0f / t;
}

// The instance starts with one reference, the caller's. It points into `m_definitions` and
// `m_config` rather than copying them, so the key's entry must stay in place while an instance is
// held. Null means the manager is not started or the key has no definitions.
KelSoundInstance* KelSoundManager::CreateSoundInstance(int32_t k0, int32_t k1, int32_t k2)
{
    if (!m_started)
        return nullptr;
    const auto found = m_definitions.find(PackSoundKey(k0, k1, k2));
    if (found == m_definitions.end() || found->second.empty())
        return nullptr;
    auto* instance = new KelSoundInstance;
    instance->key[0] = k0;
    instance->key[1] = k1;
    instance->key[2] = k2;
    instance->definitions = &found->second;
    // Placement and category come from the lowest sub-key and then hold for the whole instance,
    // whichever sub-key is played.
    const CSoundDefinition& first = *found->second.begin()->second;
    instance->placement = first.placement;
    // Keeping a pointer lets a changed setting reach the instance at its next volume calculation.
    // Other categories leave it null, which CategoryVolume reads as 1.0.
    switch (first.category) {
    case kSoundSpeech:
        instance->categoryVolume = &m_config.speechVolume;
        break;
    case kSoundMusic:
        instance->categoryVolume = &m_config.musicVolume;
        break;
    case kSoundEffectReserved:
    case kSoundEffect:
        instance->categoryVolume = &m_config.effectsVolume;
        break;
    default:
        break;
    }
    m_instances.insert(instance);
    return instance;
}

int KelSoundManager::ReleaseSoundInstance(KelSoundInstance* instance)
{
    // An instance the manager no longer lists (closed with the manager) is
    // not touched.
    if (!instance || m_instances.count(instance) == 0)
        return 0;
    // The group holds plain pointers, so the instance leaves it on every release, even when
    // references remain; a later play that makes a record adds it again.
    if (m_group)
        m_group->Remove(instance);
    const int left = --instance->references;
    if (left > 0)
        return left;
    // Nobody can stop a loop once its instance is gone.
    for (const TSoundChannelRecord& record : instance->records)
        if (record.loops)
            g_AudioSystem.StopSound(record.channel);
    for (int32_t channel : instance->queuedLoops)
        g_AudioSystem.StopSound(channel);
    // Cycle positions are keyed by address. A leftover one could be picked up by a later instance
    // allocated at the same place.
    for (auto& [key, bySubKey] : m_definitions)
        for (auto& [subKey, definition] : bySubKey)
            definition->cyclePositions.erase(instance);
    m_instances.erase(instance);
    delete instance;
    return 0;
}

// An instance with `muffle` 0 is muffled wherever it is. Otherwise inside and outside sources are
// muffled when the listener is on the other side, and fixed ones are not.
bool KelSoundManager::Muffled(const KelSoundInstance& instance) const
{
    if (!instance.muffle)
        return true;
    switch (instance.placement) {
    case kPlacementInside:
        return !m_listenerInside;
    case kPlacementOutside:
        return m_listenerInside;
    case kPlacementFixed:
        return false;
    default:
        return true;
    }
}

namespace {

float CategoryVolume(const KelSoundInstance& instance)
{
    return instance.categoryVolume ? *instance.categoryVolume : 1.0f;
}

int ChannelVolume(const KelSoundInstance& instance, int32_t current)
{
    const float category = CategoryVolume(instance);
    return instance.muffled ? int(category * (float(current) / kMuffleDivisor)) : int(float(current) * category);
}

} // namespace

// Works from the distance-scaled volumes already in the records, so it does not measure the
// distance again.
void KelSoundManager::ApplyMuffling(KelSoundInstance& instance)
{
    instance.muffled = Muffled(instance);
    for (const TSoundChannelRecord& record : instance.records)
        if (g_AudioSystem.IsPlaying(record.channel))
            g_AudioSystem.SetVolume(record.channel, ChannelVolume(instance, record.currentVolume));
}

// Finished channels are dropped first so they are not adjusted. Each volume starts again from
// baseVolume, so attenuation does not build up: a base of 200 at 0.5 gives 100, and 200 again once
// the listener is close. False tells ApplyToAll to drop the instance from the group.
bool KelSoundManager::RefreshVolumes(KelSoundInstance& instance)
{
    std::erase_if(instance.records,
                  [](const TSoundChannelRecord& record) { return !g_AudioSystem.IsPlaying(record.channel); });
    for (TSoundChannelRecord& record : instance.records) {
        record.currentVolume = int32_t(Attenuation(instance.position, record.minDistance) * float(record.baseVolume));
        g_AudioSystem.SetPosition(record.channel, instance.position, instance.velocity);
        g_AudioSystem.SetVolume(record.channel, ChannelVolume(instance, record.currentVolume));
    }
    return !instance.records.empty();
}

int KelSoundManager::Play3D(KelSoundInstance& instance, const CSoundDefinition& definition, TAudioSample* sample,
                            int channel, int32_t volume, bool& loops)
{
    // Started paused, so that position and volume are in place before anything is heard. Later
    // calls use the returned channel, not the one asked for.
    const int used = g_AudioSystem.PlaySound(channel, sample, true);
    if (used == -1)
        return -1;
    g_AudioSystem.SetPosition(used, instance.position, instance.velocity);
    const float category = CategoryVolume(instance);
    float level = category * float(volume);
    if (instance.muffled)
        level /= kMuffleDivisor;
    g_AudioSystem.SetVolume(used, int(level));
    g_AudioSystem.SetPaused(used, false);
    // Scales a 0 to 1 priority to 0 to 255; 0.5 gives 127.
    g_AudioSystem.SetPriority(used, int(definition.priority * 255.0f));
    loops = (g_AudioSystem.SampleMode(sample) & kAudioLoopNormal) != 0;
    return used;
}

// Returns the channel, kSoundQueued for a delayed play, or -1 when nothing plays. Choosing the
// variant happens here even for a delayed play.
int KelSoundManager::PlayVariant(KelSoundInstance* instance, int32_t subKey)
{
    if (!m_started || !instance || !instance->definitions)
        return -1;
    LogRequest(*instance, subKey);
    const auto found = instance->definitions->find(subKey);
    if (found == instance->definitions->end() || found->second->variantCount <= 0)
        return -1;
    CSoundDefinition& definition = *found->second;
    // A 3D sound without a position borrows the listener's, which makes its distance 0.
    // `hasPosition` stays false, so the next play borrows afresh and no record is made.
    if (definition.is3D && !instance->hasPosition) {
        ToSoundSpace(m_listenerPosition, instance->position);
        ToSoundSpace(m_listenerVelocity, instance->velocity);
    }
    const float r = float(NextRandomIfWeighted(definition)) * (1.0f / 32767.0f);
    const int32_t index = definition.Choose(instance, r);
    // A negative index is a valid outcome: a weighted draw that lands on the closing entry plays
    // nothing.
    if (index < 0 || definition.variants[size_t(index)].sample == -1)
        return -1;
    const TSoundVariant& variant = definition.variants[size_t(index)];
    int32_t v = variant.volume;
    if (definition.is3D && instance->hasPosition)
        instance->muffled = Muffled(*instance);
    int channel = -1;
    if (definition.category == kSoundSpeech)
        channel = m_reserved[0];
    else if (definition.category == kSoundEffectReserved)
        channel = m_reserved[1];
    float seconds = kLongSeconds;
    bool loops = false;
    int used = -1;
    if (definition.stream) {
        if (definition.is3D)
            FatalError("No 3D Stream support yet");
        CAudioStream* stream = m_cache->GetStream(variant.sample);
        if (!stream)
            return -1;
        used = g_AudioSystem.PlayStream(channel, stream);
        if (used == -1)
            return -1;
        g_AudioSystem.SetVolume(used, v);
    } else {
        bool is3D = false;
        TAudioSample* sample = m_cache->GetSample(variant.sample, &is3D, &seconds);
        if (!sample)
            return -1;
        // Decided by how the cache loaded the sample, which can be 3D because another definition
        // names it so.
        if (channel == m_reserved[1] && is3D)
            channel = m_reserved[2];
        // The sample was fetched above, so a missing one fails now instead of being queued. The
        // queue's own reference keeps the instance alive when PlayOnce releases it straight away.
        // `v` is stored before distance is applied, because that is measured when the play is due.
        if (definition.startDelay > 0) {
            m_delayed->entries.push_back(
                {instance, &definition, variant.sample, channel, index, v, definition.startDelay});
            ++instance->references;
            return kSoundQueued;
        }
        // These plays return before the record step, so listener movement does not change them.
        if (!definition.is3D) {
            used = g_AudioSystem.PlaySound(channel, sample, true);
            if (used == -1)
                return -1;
            g_AudioSystem.SetVolume(used, int(CategoryVolume(*instance) * float(v)));
            g_AudioSystem.SetPaused(used, false);
            m_requests.back().channel = used;
            return used;
        }
        v = int32_t(float(v) * Attenuation(instance->position, variant.minDistance));
        used = Play3D(*instance, definition, sample, channel, v, loops);
        if (used == -1)
            return -1;
        // A loop of 0.4 seconds would otherwise fail the length test below and get no record.
        if (loops)
            seconds = kLongSeconds;
    }
    // Short one-shots are left to end by themselves. The record keeps the unscaled volume for
    // later refreshes, and counts a stream as a loop so that releasing the instance stops it.
    if (seconds > 1.0f && instance->hasPosition) {
        instance->records.push_back({used, variant.volume, v, variant.minDistance, loops || definition.stream});
        m_group->Add(instance);
    }
    m_requests.back().channel = used;
    return used;
}

// Other modes get 0 without drawing a number.
int KelSoundManager::NextRandomIfWeighted(const CSoundDefinition& definition) const
{
    return definition.selection == kSelectWeighted ? NextRandom() : 0;
}

void KelSoundManager::PlayOnce(int32_t k0, int32_t k1, int32_t k2, int32_t subKey)
{
    KelSoundInstance* instance = CreateSoundInstance(k0, k1, k2);
    if (!instance)
        return;
    PlayVariant(instance, subKey);
    ReleaseSoundInstance(instance);
}

// The position goes in before the play, which reads it for distance and muffling. A stream or 3D
// loop gets a record here, so the release stops it at once.
void KelSoundManager::PlayOnceAt(int32_t k0, int32_t k1, int32_t k2, int32_t subKey, int32_t x, int32_t height,
                                 int32_t z, bool inside)
{
    KelSoundInstance* instance = CreateSoundInstance(k0, k1, k2);
    if (!instance)
        return;
    const float position[3] = {float(x), float(height), float(z)};
    SetInstancePosition(instance, position, nullptr, inside);
    PlayVariant(instance, subKey);
    ReleaseSoundInstance(instance);
}

void KelSoundManager::StopChannel(int channel)
{
    g_AudioSystem.StopSound(channel);
}

// Unlike a release, this stops recorded one-shots too, and the instance stays usable for further
// plays.
void KelSoundManager::StopInstance(KelSoundInstance* instance)
{
    if (!m_started || !instance)
        return;
    for (const TSoundChannelRecord& record : instance->records)
        g_AudioSystem.StopSound(record.channel);
    instance->records.clear();
    for (int32_t channel : instance->queuedLoops)
        g_AudioSystem.StopSound(channel);
    instance->queuedLoops.clear();
    if (m_group)
        m_group->Remove(instance);
    // Its plays still waiting would start after the stop; the queue's
    // references go back (the caller still holds one).
    auto& entries = m_delayed->entries;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->instance != instance) {
            ++it;
            continue;
        }
        it = entries.erase(it);
        // Never takes the count below 1, so the instance is not freed under the caller.
        if (instance->references > 1)
            --instance->references;
    }
}

// The world position is stored before the group is walked, because RefreshVolumes measures from
// it. A null velocity keeps the previous one.
void KelSoundManager::SetListener(const float position[3], const float* velocity, bool inside)
{
    std::copy(position, position + 3, m_listenerPosition);
    if (velocity)
        std::copy(velocity, velocity + 3, m_listenerVelocity);
    m_listenerInside = inside;
    float converted[3];
    ToSoundSpace(m_listenerPosition, converted);
    converted[1] = kListenerHeight;
    g_AudioSystem.SetListener(converted);
    if (m_group)
        m_group->ApplyToAll([this](KelSoundInstance* instance) { return RefreshVolumes(*instance); });
}

void KelSoundManager::GetListener(float position[3], float* velocity, bool* inside) const
{
    std::copy(m_listenerPosition, m_listenerPosition + 3, position);
    if (velocity)
        std::copy(m_listenerVelocity, m_listenerVelocity + 3, velocity);
    if (inside)
        *inside = m_listenerInside;
}

void KelSoundManager::SetInstancePosition(KelSoundInstance* instance, const float position[3], const float* velocity,
                                          bool inside)
{
    if (!m_started || !instance || !position)
        return;
    instance->hasPosition = true;
    std::copy(position, position + 3, instance->worldPosition);
    instance->inside = inside;
    ToSoundSpace(position, instance->position);
    if (velocity)
        ToSoundSpace(velocity, instance->velocity);
    RefreshVolumes(*instance);
    // A fixed placement stays fixed, so `inside` has no effect on its muffling. For others the new
    // placement must be set before ApplyMuffling reads it.
    if (instance->placement == kPlacementFixed)
        return;
    instance->placement = inside ? kPlacementInside : kPlacementOutside;
    if (!instance->records.empty())
        ApplyMuffling(*instance);
}

void KelSoundManager::SetInstanceMuffled(KelSoundInstance* instance, int32_t audible)
{
    // Compared as yes or no, so a repeated state costs no channel updates.
    if (!m_started || !instance || (instance->muffle != 0) == (audible != 0))
        return;
    instance->muffle = audible != 0 ? 1 : 0;
    ApplyMuffling(*instance);
}

// With `smooth` set, every second call counts, beginning with the second: a delay of 3 then plays
// on the sixth call instead of the third.
void KelSoundManager::UpdateDelayed()
{
    CDelayedSoundQueue& queue = *m_delayed;
    if (g_Config && g_Config->smooth) {
        queue.skip = !queue.skip;
        if (queue.skip)
            return;
    }
    // Due plays are copied out first, so the countdown is complete before any of them starts or
    // releases its instance.
    std::vector<TDelayedSound> due;
    for (auto it = queue.entries.begin(); it != queue.entries.end();) {
        if (--it->delay <= 0) {
            due.push_back(*it);
            it = queue.entries.erase(it);
        } else {
            ++it;
        }
    }
    for (const TDelayedSound& entry : due) {
        KelSoundInstance& instance = *entry.instance;
        const TSoundVariant& variant = entry.definition->variants[size_t(entry.variant)];
        // Asked for again because the cache may have evicted it during the wait. If it is gone the
        // play is dropped, but its reference is still given back below.
        TAudioSample* sample = m_cache->GetSample(entry.sampleIndex, nullptr, nullptr);
        if (sample && !entry.definition->is3D) {
            const int used = g_AudioSystem.PlaySound(entry.channel, sample, false);
            if (used != -1) {
                g_AudioSystem.SetVolume(used, entry.volume);
                if (g_AudioSystem.SampleMode(sample) & kAudioLoopNormal)
                    instance.queuedLoops.push_back(used);
            }
        } else if (sample) {
            if (instance.hasPosition)
                instance.muffled = Muffled(instance);
            // Measured now, so a source or listener that moved during the wait is heard from its
            // new place.
            const int32_t v = int32_t(float(entry.volume) * Attenuation(instance.position, variant.minDistance));
            bool loops = false;
            const int used = Play3D(instance, *entry.definition, sample, entry.channel, v, loops);
            // Only loops are tracked: positioned ones by a record that follows the listener,
            // others in `queuedLoops` so that they can be stopped.
            if (used != -1 && loops && instance.hasPosition) {
                instance.records.push_back({used, entry.volume, v, variant.minDistance, true});
                m_group->Add(&instance);
            } else if (used != -1 && loops) {
                instance.queuedLoops.push_back(used);
            }
        }
        // The queue's reference ends with its play; the group keeps the
        // instance while others hold it.
        if (--instance.references <= 0) {
            // ReleaseSoundInstance takes a reference itself, so the count is put back to 1 for it.
            // With no holder left, a loop started just above is stopped there.
            instance.references = 1;
            ReleaseSoundInstance(&instance);
        }
    }
}
