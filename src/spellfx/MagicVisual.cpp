/*
 * Gives a visual's lifetime and ending a common base, and lets stored references outlive the
 * visual. The constructor enters address and serial in one shared table and the destructor takes
 * them out, so TVisualRef::Get can test both without touching memory that may be gone. Tick
 * measures the frame counter against the phases of the bound instance; EndNow changes those
 * phases, not the counter.
 */
#include "spellfx/MagicVisual.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/SaveStream.h"
#include "sound/SoundManager.h"
#include "spellfx/SpellInstance.h"

#include <unordered_map>

namespace {

constexpr int32_t kVisualSoundKind = 101;

// The serial of every live visual, by address. Never destroyed: visuals
// held by objects of static duration go at program exit after it.
std::unordered_map<const CMagicVisual*, uint64_t>& LiveVisuals()
{
    static auto* live = new std::unordered_map<const CMagicVisual*, uint64_t>;
    return *live;
}

// Incremented before use, so the first visual gets 1 and 0 is left to references that hold none.
uint64_t g_nextVisualSerial = 0;

} // namespace

CMagicVisual* TVisualRef::Get() const
{
    if (!m_visual)
        return nullptr;
    const auto& live = LiveVisuals();
    const auto found = live.find(m_visual);
    return found != live.end() && found->second == m_serial ? m_visual : nullptr;
}

void MarkDone(CSpellInstance* instance)
{
    if (instance && instance->active)
        instance->done = 1;
}

CMagicVisual::CMagicVisual() : m_serial(++g_nextVisualSerial)
{
    LiveVisuals()[this] = m_serial;
}

CMagicVisual::~CMagicVisual()
{
    LiveVisuals().erase(this);
    if (sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(sound);
    sound = nullptr;
}

int32_t CMagicVisual::Tick()
{
    ++frameCounter;
    if (!instance)
        return 0;
    const CSpellInstance& i = *instance;
    // A negative phase holds the visual open, though the counter still rises.
    if (i.cast < 0 || i.connect < 0 || i.execute < 0 || i.after < 0)
        return 0;
    // The phases come from a table: their sum may not fit 32 bits.
    return int64_t(frameCounter) >= int64_t(i.cast) + i.connect + i.execute + i.after ? 1 : 0;
}

int32_t CMagicVisual::EndNow()
{
    // With after at 16 and the counter at 40, the next Tick compares 41 with 16 and ends at once.
    if (instance) {
        instance->cast = 0;
        instance->connect = 0;
        instance->execute = 0;
    }
    return 0;
}

void CMagicVisual::PlaySound(int32_t soundId)
{
    if (sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(sound);
    sound = nullptr;
    if (soundId != -1 && g_SoundManager)
        sound = g_SoundManager->CreateSoundInstance(kVisualSoundKind, soundId, 0);
}

void CMagicVisual::Save(TSaveStream& stream)
{
    uint8_t bytes[4];
    PutLE32(bytes, frameCounter);
    stream.Write(bytes, sizeof bytes);
}

void CMagicVisual::Load(TSaveStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: a spell visual cut short");
    frameCounter = GetLE32(bytes);
}
