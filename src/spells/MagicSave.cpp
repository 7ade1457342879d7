// The "Magic" block of a save game: the pool, the teleport regions, the
// special-effect count and the heroes' mana costs.
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/SaveStream.h"
#include "effects/EffectProcessor.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/MagicSemantic.h"
#include "spells/ArmedActions.h"
#include "spells/ProjectileManager.h"
#include "spells/SpellTypes.h"
#include "world/RegionSet.h"

#include <cstring>
#include <vector>

namespace {

constexpr char kRegionsTag[] = "Check teleport regions";
constexpr char kRegionsEndTag[] = "End check teleport regions";
// Stands where a saved spell's type would, and tells ReadPool that nothing more follows for the
// slot.
constexpr int32_t kNotSaved = -1;

void PutMagicInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

int32_t GetMagicInt(TSaveStream& stream, const char* what)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: %s cut short", what);
    return GetLE32(bytes);
}

} // namespace

// The block is positional: ReadPool must read the same values in the same order, so a change here
// needs its twin there. A saved slot holds active, type, eight counters, the request's size and
// bytes, then whatever the type's own save handler writes.
void CMagicSemantic::Save(TSaveStream& stream)
{
    PutMagicInt(stream, kSpellPoolSize);
    for (CSpellInstance& instance : m_pool) {
        PutMagicInt(stream, instance.active);
        // A running spell whose type has no save handler is written like an empty slot, except
        // that its active value stays; the type of -1 is what drops it on loading.
        if (!instance.active || !instance.save) {
            PutMagicInt(stream, kNotSaved);
            continue;
        }
        PutMagicInt(stream, instance.Type());
        for (int32_t value : {instance.cast, instance.connect, instance.execute, instance.after, instance.startDelay,
                              instance.active, instance.done, instance.totalFrames})
            PutMagicInt(stream, value);
        const std::vector<uint8_t> bytes = instance.request.Bytes();
        PutMagicInt(stream, int32_t(bytes.size()));
        stream.Write(bytes.data(), bytes.size());
        instance.save(instance, stream);
    }
    stream.WriteString(kRegionsTag);
    m_teleportRegions->Write(stream.GetFile());
    stream.WriteString(kRegionsEndTag);
    // What a spell the save drops raised does not come back with a load.
    PutMagicInt(stream, specialEffectCount - Held(false).specialEffects);
    for (int32_t cost : heroManaCost)
        PutMagicInt(stream, cost);
}

// Deferred calls name their spell by slot number, so they are thrown away too; otherwise they
// would run on whichever spell takes the slot next.
void CMagicSemantic::ReleaseAll()
{
    for (CSpellInstance& instance : m_pool)
        if (instance.active)
            Release(instance);
    m_deferred.clear();
    m_deferred.shrink_to_fit();
    m_firstFree = 0;
}

// Overwrites the slots without releasing what they held, so the pool must be empty on entry: Load
// calls ReleaseAll first and Check reads into a fresh engine.
void CMagicSemantic::ReadPool(TSaveStream& stream)
{
    const int32_t poolSize = GetMagicInt(stream, "the spell pool");
    if (poolSize != kSpellPoolSize)
        FatalError("Amount mismatch in CMagicSemantic::Load()");
    // Starts as "pool full" and drops to the first empty slot met; with slots 0 and 1 taken and 2
    // empty it ends at 2.
    m_firstFree = kSpellPoolSize;
    for (int32_t i = 0; i < kSpellPoolSize; ++i) {
        CSpellInstance& instance = m_pool[size_t(i)];
        instance = CSpellInstance{};
        const int32_t active = GetMagicInt(stream, "a spell");
        const int32_t type = GetMagicInt(stream, "a spell");
        if (type == kNotSaved || active != 1) {
            if (i < m_firstFree)
                m_firstFree = i;
            continue;
        }
        // The load handler is called further down without a null test, so a type that does not
        // save must be stopped here.
        if (!SpellTypeSaves(type))
            FatalError("Damaged save file: spell %d of type %d", int(i), int(type));
        int32_t* fields[] = {&instance.cast,   &instance.connect, &instance.execute, &instance.after,
                             &instance.startDelay, &instance.active, &instance.done, &instance.totalFrames};
        // startDelay comes back as well: a spell that had already begun has -1 there, which keeps
        // UpdateInstance from running its begin a second time.
        for (int32_t* field : fields)
            *field = GetMagicInt(stream, "a spell");
        const int32_t size = GetMagicInt(stream, "a spell request");
        // The size is checked before the read because the buffer is fixed, and it must be whole
        // words for the loop that decodes them.
        if (size < kSpellRequestMinBytes || size > kSpellRequestMaxBytes || size % 4 != 0)
            FatalError("Damaged save file: spell request of %d bytes", int(size));
        uint8_t bytes[kSpellRequestMaxBytes];
        if (stream.Read(bytes, size_t(size)) != 1)
            FatalError("Damaged save file: a spell request cut short");
        for (int32_t w = 0; w < size / 4; ++w)
            instance.request.words[w] = GetLE32(bytes + 4 * w);
        // The request carries its own size and type in its first two words, so both must agree
        // with the values stored ahead of it.
        if (instance.request.words[0] != size || instance.request.words[1] != type)
            FatalError("Damaged save file: spell %d does not match its request", int(i));
        instance.active = 1;
        // Pointers are not in the file and are set again here. The request has to be complete by
        // now, since the handlers are looked up by type, and they must be in place before load is
        // called.
        instance.owner = this;
        FillInSource(instance);
        FillInTarget(instance);
        SetTypeHandlers(instance);
        instance.visual = nullptr;
        instance.load(instance, stream);
        instance.notify = MarkDone;
    }
    stream.CheckTag(kRegionsTag);
    m_teleportRegions = std::make_unique<CRegionSet>(kRegionTeleport);
    m_teleportRegions->Read(stream.GetFile(), "the saved game's teleport regions");
    stream.CheckTag(kRegionsEndTag);
    specialEffectCount = GetMagicInt(stream, "the special-effect count");
    for (int32_t& cost : heroManaCost)
        cost = GetMagicInt(stream, "the mana costs");
}

// Adds up what the active spells hold: with kept true those whose type is saved, with kept false
// those the save drops. Types without a held rule add nothing.
TSpellHeld CMagicSemantic::Held(bool kept)
{
    TSpellHeld held;
    for (CSpellInstance& instance : m_pool) {
        if (!instance.active || (instance.save != nullptr) != kept)
            continue;
        if (const TSpellTypeRules* rules = SpellTypeRules(instance.Type()); rules && rules->held)
            rules->held(instance, held);
    }
    return held;
}

void CMagicSemantic::ResetArmedActions()
{
    armedTelekinesisLevel = armedLockPickLevel = armedPickPocketLevel = 0;
    armedRepairLevel = armedLightningCharmLevel = armedIdentifyLevel = 0;
    pickPocketVictim = pickPocketMark = -1;
}

// The order matters: the old spells, projectiles and visuals are cleared before ReadPool, because
// loading a spell can register new visuals that a later clearing would delete. The orphan check
// comes last, as it needs both the pool and the regions.
void CMagicSemantic::Load(TSaveStream& stream)
{
    ReleaseAll();
    // The telekinesis and the armed actions are dropped by every save: what
    // they armed goes with them (a new game loads the same way).
    ResetArmedActions();
    // The projectiles go before the visuals: one of them may still name a
    // visual the manager is about to delete.
    Projectiles().Clear();
    if (g_MagicVisualManager)
        g_MagicVisualManager->ClearAll();
    // The image effects start again in a new, empty processor; whoever kept
    // one of the old effects is told as it goes.
    if (g_EffectProcessor) {
        delete g_EffectProcessor;
        g_EffectProcessor = nullptr;
        CreateEffectProcessor();
    }
    ReadPool(stream);
    DropOrphanPortalRegions();
}

// Deletes each teleport region that no active portal spell names. With three regions and one
// portal naming region 1, regions 0 and 2 go. A region number outside the set is ignored instead
// of indexing past the vector.
void CMagicSemantic::DropOrphanPortalRegions()
{
    if (!m_teleportRegions)
        return;
    std::vector<bool> owned(size_t(m_teleportRegions->Count()), false);
    for (CSpellInstance& instance : m_pool) {
        const int32_t region = instance.At(kPortalRegionOwnerByte);
        if (instance.active && instance.Type() == kSpellPortal && region >= 0 && region < int32_t(owned.size()))
            owned[size_t(region)] = true;
    }
    for (int32_t n = 0; n < int32_t(owned.size()); ++n)
        if (!owned[size_t(n)] && !m_teleportRegions->At(n).deleted)
            m_teleportRegions->DeleteRegion(n);
}

// Reads the whole block into a scratch engine, so this engine's own pool, regions and costs stay
// as they are.
void CMagicSemantic::Check(TSaveStream& stream)
{
    // The scratch instances' visuals went to the game's visual manager:
    // they leave it with their instances, whole block or damaged.
    struct TScratchPool {
        CMagicSemantic engine;
        // The engine's own destructor lets go of sounds but not of visuals, hence the explicit
        // ReleaseAll.
        ~TScratchPool() { engine.ReleaseAll(); }
    } scratch;
    scratch.engine.ReadPool(stream);
}

// Takes off the agents the flags that belong only to spells the save drops, and remembers them for
// the destructor to put back. If a dropped spell marks 0x06, the agent has 0x07 and a kept spell
// marks 0x02, then 0x04 is lifted and the agent is left with 0x03.
TDroppedSpellMarks::TDroppedSpellMarks(CMagicSemantic* engine)
{
    if (!engine || !g_AgentManager)
        return;
    const TSpellHeld dropped = engine->Held(false);
    const TSpellHeld kept = engine->Held(true);
    for (const TSpellAgentMark& mark : dropped.marks) {
        CAgent* agent = g_AgentManager->GetAgent(mark.agent);
        if (!agent)
            continue;
        // Only bits the agent has now are taken, so the destructor cannot set a flag that was not
        // there. A second mark for the same bits finds them cleared and adds nothing.
        uint32_t extra = mark.extraFlags & agent->ExtraFlags, state = mark.stateFlags & agent->StateFlags;
        for (const TSpellAgentMark& other : kept.marks) {
            if (other.agent == mark.agent) {
                extra &= ~other.extraFlags;
                state &= ~other.stateFlags;
            }
        }
        if (!extra && !state)
            continue;
        agent->ExtraFlags &= ~extra;
        agent->StateFlags &= ~state;
        m_lifted.push_back({mark.agent, extra, state});
    }
}

TDroppedSpellMarks::~TDroppedSpellMarks()
{
    // Agents are looked up again by id, as one may have gone meanwhile. The bits are added with
    // OR, so other flags changed in between survive.
    for (const TSpellAgentMark& mark : m_lifted) {
        if (CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(mark.agent) : nullptr) {
            agent->ExtraFlags |= mark.extraFlags;
            agent->StateFlags |= mark.stateFlags;
        }
    }
}
