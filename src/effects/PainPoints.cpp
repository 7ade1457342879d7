/*
 * Keeps a list of spheres that hurt the agents inside them. The public constructors put a point in
 * the first free slot; the list's Update steps it, which tests agents through the g_PainAgents
 * hooks, and deletes it once its own Update returns 0. Saving, loading and checking share one walk
 * over the fields, so their order agrees. The destructor empties the point's slot, except while
 * g_painLoading is set.
 */
#include "effects/PainPoints.h"

#include "core/Error.h"
#include "core/SaveStream.h"
#include "effects/AnimEffects.h"
#include "effects/EffectWorld.h"
#include "graphics/DrawCommands.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Each hook may be left unset: the code here tests it before the call and skips that action.
TPainAgentHooks g_PainAgents;

namespace {

// Owns its points. A null entry is a free slot, and a point's m_index is its position here.
std::vector<CPainPoint*> g_painSlots;
bool g_painLoading = false;

// What is left at the end of the program goes with it.
struct TPainPointsAtExit {
    // Declared after g_painSlots, so it is destroyed first and the points' destructors still find
    // the vector alive.
    ~TPainPointsAtExit() { CPainPointList::Clear(); }
} g_painPointsAtExit;

constexpr int32_t kPainSlotGrowth = 16;
constexpr int32_t kPainMostSlots = 1 << 20;
// Longest alignment name a block may hold.
constexpr int32_t kPainMostNameBytes = 4096;
constexpr int32_t kPainAnimations[5] = {189, 218, 125, 219, 134};
constexpr int32_t kPainAnimationList = 2;

class TPainFieldWriter : public TEffectFieldVisitor {
public:
    explicit TPainFieldWriter(TSaveStream& stream) : m_stream(stream) {}
    void Int(int32_t& value) override { m_stream.WriteValue(value); }
    void Float(float& value) override { m_stream.WriteValue(value); }

private:
    TSaveStream& m_stream;
};

class TPainFieldReader : public TEffectFieldVisitor {
public:
    explicit TPainFieldReader(TSaveStream& stream) : m_stream(stream) {}
    void Int(int32_t& value) override
    {
        if (m_stream.ReadValue(value) != 1)
            FatalError("Damaged save file: a pain point is cut short");
    }
    void Float(float& value) override
    {
        if (m_stream.ReadValue(value) != 1)
            FatalError("Damaged save file: a pain point is cut short");
    }

private:
    TSaveStream& m_stream;
};

// The alignment's name after the record; empty for none.
std::string ReadPainName(TSaveStream& stream)
{
    int32_t length = 0;
    if (stream.ReadValue(length) != 1 || length < 0 || length > kPainMostNameBytes)
        FatalError("Damaged save file: pain point alignment name of %d bytes", int(length));
    if (length == 0)
        return {};
    stream.RequireBytes(length, "a pain point's alignment");
    std::string name(size_t(length), '\0');
    stream.Read(name.data(), size_t(length));
    name.resize(std::strlen(name.c_str()));
    return name;
}

int32_t ReadPainSlotCount(TSaveStream& stream)
{
    int32_t count = 0;
    if (stream.ReadValue(count) != 1 || count < 0 || count > kPainMostSlots)
        FatalError("Damaged save file: %d pain point slots", int(count));
    // Each slot takes at least the 4 bytes of its kind, so 16 slots need 64 bytes or more.
    stream.RequireBytes(int64_t(count) * 4, "the pain points");
    return count;
}

int32_t ReadPainKind(TSaveStream& stream)
{
    int32_t kind = -1;
    if (stream.ReadValue(kind) != 1)
        FatalError("Damaged save file: a pain point slot is cut short");
    return kind;
}

} // namespace

// ---- CPainPoint

CPainPoint::CPainPoint(int32_t kind, int32_t objectSize) : m_objectSize(objectSize), m_kind(kind) {}

// The point must come from new, since the list deletes it when it ends or when the list is
// cleared.
CPainPoint::CPainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType, int32_t source,
                       int32_t alignment, int32_t radius, int32_t ticksPerPass)
    : m_x(x), m_y(y), m_z(z), m_radius(radius), m_ticksPerPass(ticksPerPass), m_damageType(damageType),
      m_amount(amount), m_source(source), m_alignment(alignment)
{
    MapToWorld(m_x, m_y, m_z);
    CPainPointList::Add(this);
}

CPainPoint::~CPainPoint()
{
    CPainPointList::Forget(this);
}

// The order here is the save format, so moving a field breaks existing saves. m_alignment is left
// out because its name, not its index, follows the record.
void CPainPoint::Fields(TEffectFieldVisitor& v)
{
    for (int32_t* field : {&m_x, &m_y, &m_z, &m_radius, &m_tick, &m_ticksPerPass, &m_index, &m_reserved, &m_repeats,
                           &m_startDelay, &m_actingTick, &m_damageType, &m_amount, &m_source})
        v.Int(*field);
    v.Pointer();
    for (int32_t* field : {&m_painAnimation, &m_objectSize, &m_kind})
        v.Int(*field);
    KindFields(v);
}

void CPainPoint::Save(TSaveStream& stream)
{
    TPainFieldWriter writer(stream);
    Fields(writer);
    const char* name = m_alignment >= 0 && g_PainAgents.alignmentName ? g_PainAgents.alignmentName(m_alignment)
                                                                      : nullptr;
    stream.WriteString(name && *name ? name : nullptr);
}

void CPainPoint::Load(TSaveStream& stream)
{
    // Fields overwrites kind and size with the saved values, so those the bare object was made
    // with are kept to compare.
    const int32_t kind = m_kind, size = m_objectSize;
    TPainFieldReader reader(stream);
    Fields(reader);
    if (m_kind != kind || m_objectSize != size)
        FatalError("Damaged save file: pain point of kind %d with size %d", int(m_kind), int(m_objectSize));
    const std::string name = ReadPainName(stream);
    m_alignment = name.empty() || !g_PainAgents.findAlignment ? -1 : g_PainAgents.findAlignment(name.c_str());
}

void CPainPoint::OnHit(int32_t agent, bool peaceful)
{
    if (!peaceful && g_PainAgents.flee)
        g_PainAgents.flee(agent);
}

// Damages the agents that pass the source, alignment and distance tests; the animation and the
// kind's OnHit follow the damage.
int32_t CPainPoint::HurtInside()
{
    if (!g_PainAgents.nextAgent)
        return 0;
    int32_t hurt = 0;
    int32_t cursor = 0;
    TEffectAgent agent;
    while (g_PainAgents.nextAgent(&cursor, &agent)) {
        if (agent.index == m_source)
            continue;
        // With an alignment set but no isHostile hook, nobody counts as hostile and nobody is
        // hurt.
        if (m_alignment >= 0 && !(g_PainAgents.isHostile && g_PainAgents.isHostile(m_alignment, agent.index)))
            continue;
        const int64_t dx = agent.x - m_x, dy = agent.y - m_y, dz = agent.z - m_z;
        // The agent's own size widens the sphere: radius 64 with a 40, b 30 and c 100 gives 64 +
        // max(20, 15, 25) = 89, and a distance of exactly 89 is outside. The squares need 64 bits,
        // as 50000 squared already passes the 32-bit limit.
        const int64_t reach = m_radius + std::max({agent.a / 2, agent.b / 2, agent.c / 4});
        if (dx * dx + dy * dy + dz * dz >= reach * reach)
            continue;
        if (m_damageType == 0) {
            if (g_PainAgents.hitByAgent)
                g_PainAgents.hitByAgent(agent.index, m_source, m_amount);
        } else if (g_PainAgents.hitByEffect) {
            g_PainAgents.hitByEffect(agent.index, m_source, m_amount, m_damageType);
        }
        if (m_painAnimation >= 0 && m_painAnimation < 5) {
            int32_t mx = agent.x, my = agent.y, h = agent.z;
            WorldToMap(mx, my, h);
            new CUncoveredAnimEffect(float(mx), float(my), float(h), kPainAnimations[m_painAnimation],
                                     kPainAnimationList, 0, 0, kAnimEffectCentred | kAnimEffectDirect, -1);
        }
        OnHit(agent.index, agent.peaceful);
        ++hurt;
    }
    return hurt;
}

// m_repeats counts the passes after the first: with 5 ticks a pass and 2 repeats, the 15th call
// returns 0.
int CPainPoint::EndTick()
{
    if (++m_tick >= m_ticksPerPass) {
        m_tick = 0;
        if (m_repeats <= 0)
            return 0;
        --m_repeats;
    }
    return 1;
}

int CPainPoint::Update()
{
    // Tested before EndTick moves the tick on, so acting tick 0 hits on the first Update of a
    // pass; -1 hits on every tick.
    if (m_actingTick == -1 || m_actingTick == m_tick)
        HurtInside();
    return EndTick();
}

CRepeatingPainPoint::CRepeatingPainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType,
                                         int32_t source, int32_t alignment, int32_t radius, int32_t ticksPerPass)
    : CPainPoint(x, y, z, amount, damageType, source, alignment, radius, ticksPerPass)
{
    // Kind and size must match what MakePainPointOfKind gives for this kind, or Load refuses the
    // record.
    m_kind = kPainKindRepeating;
    m_objectSize = 84;
}

void CRepeatingPainPoint::KindFields(TEffectFieldVisitor& v)
{
    v.Int(m_cooldown);
    v.Int(m_cooldownCounter);
}

// The cooldown is tested in Update, not between agents, so the first hit starts it and the others
// inside are still hurt in that tick.
void CRepeatingPainPoint::OnHit(int32_t agent, bool peaceful)
{
    CPainPoint::OnHit(agent, peaceful);
    m_cooldownCounter = m_cooldown;
}

// The counter already drops in the tick of the hit, so a cooldown of 3 hits on every third tick.
// With nobody hit it stays 0 and the next tick may try again.
int CRepeatingPainPoint::Update()
{
    if (m_cooldownCounter < 1 && (m_actingTick == -1 || m_actingTick == m_tick))
        HurtInside();
    if (m_cooldownCounter > 0)
        --m_cooldownCounter;
    return EndTick();
}

CDamagePainPoint::CDamagePainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType,
                                   int32_t source, int32_t alignment, int32_t radius, int32_t ticksPerPass,
                                   int32_t actingTick)
    : CPainPoint(x, y, z, amount, damageType, source, alignment, radius, ticksPerPass)
{
    m_kind = kPainKindDamage;
    m_actingTick = actingTick;
}

CPoisonPainPoint::CPoisonPainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType,
                                   int32_t source, int32_t alignment, int32_t radius, int32_t ticksPerPass,
                                   int32_t actingTick)
    : CDamagePainPoint(x, y, z, amount, damageType, source, alignment, radius, ticksPerPass, actingTick)
{
    m_kind = kPainKindPoison;
}

void CPoisonPainPoint::OnHit(int32_t agent, bool peaceful)
{
    CPainPoint::OnHit(agent, peaceful);
    if (g_PainAgents.poison)
        g_PainAgents.poison(agent);
}

CFreezePainPoint::CFreezePainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType,
                                   int32_t source, int32_t alignment, int32_t radius, int32_t ticksPerPass,
                                   int32_t actingTick)
    : CDamagePainPoint(x, y, z, amount, damageType, source, alignment, radius, ticksPerPass, actingTick)
{
    m_kind = kPainKindFreeze;
}

// Does not call the base version, so a frozen agent is not told to flee.
void CFreezePainPoint::OnHit(int32_t agent, bool)
{
    if (g_PainAgents.freeze)
        g_PainAgents.freeze(agent);
}

// These constructors do not join the list, so the caller must place or delete the object. The -1
// of an empty slot gives null, as does any unknown id.
CPainPoint* MakePainPointOfKind(int32_t kind)
{
    switch (kind) {
    case kPainKindPlain:
        return new CPainPoint(kPainKindPlain, 76);
    case kPainKindRepeating:
        return new CRepeatingPainPoint;
    case kPainKindDamage:
        return new CDamagePainPoint(kPainKindDamage);
    case kPainKindPoison:
        return new CPoisonPainPoint;
    case kPainKindFreeze:
        return new CFreezePainPoint;
    default:
        return nullptr;
    }
}

// ---- The list

int32_t CPainPointList::Add(CPainPoint* point)
{
    if (g_painLoading || !point)
        return -1;
    // The first free slot is reused; with 16 full slots the list grows to 32 and the point takes
    // slot 16.
    size_t slot = 0;
    while (slot < g_painSlots.size() && g_painSlots[slot])
        ++slot;
    if (slot == g_painSlots.size())
        g_painSlots.resize(g_painSlots.size() + kPainSlotGrowth, nullptr);
    g_painSlots[slot] = point;
    point->m_index = int32_t(slot);
    return int32_t(slot);
}

void CPainPointList::Forget(const CPainPoint* point)
{
    if (g_painLoading || !point || point->m_index < 0 || size_t(point->m_index) >= g_painSlots.size())
        return;
    if (g_painSlots[size_t(point->m_index)] == point)
        g_painSlots[size_t(point->m_index)] = nullptr;
}

void CPainPointList::Update()
{
    // Indexed so that the loop stays valid if a hook adds a point and the vector grows; a point
    // put in a later slot is stepped in the same tick.
    for (size_t i = 0; i < g_painSlots.size(); ++i) {
        CPainPoint* point = g_painSlots[i];
        if (!point)
            continue;
        // A delay of 3 skips three ticks, and the fourth is the first to call the point's Update.
        if (point->m_startDelay > 0) {
            --point->m_startDelay;
            continue;
        }
        if (!point->Update())
            delete point;
    }
}

void CPainPointList::Draw(int32_t viewX, int32_t viewY)
{
    for (CPainPoint* point : g_painSlots) {
        if (point)
            point->Draw(viewX, viewY);
    }
}

void CPainPointList::Save(TSaveStream& stream)
{
    const int32_t count = int32_t(g_painSlots.size());
    stream.WriteValue(count);
    for (CPainPoint* point : g_painSlots) {
        // Empty slots are written as -1, so the points come back in the same slots.
        const int32_t kind = point ? point->m_kind : -1;
        stream.WriteValue(kind);
        if (point)
            point->Save(stream);
    }
}

void CPainPointList::Load(TSaveStream& stream)
{
    Clear();
    g_painLoading = true;
    const int32_t count = ReadPainSlotCount(stream);
    g_painSlots.assign(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        CPainPoint* point = MakePainPointOfKind(ReadPainKind(stream));
        if (!point)
            continue;
        g_painSlots[size_t(i)] = point;
        point->Load(stream);
        // The record brought its own saved index; this ties the point to the slot it really has.
        point->m_index = i;
    }
    g_painLoading = false;
}

void CPainPointList::Check(TSaveStream& stream)
{
    struct TBareDeleter {
        void operator()(CPainPoint* point) const
        {
            // The object never joined the list, but the record gave it an index; -1 makes Forget
            // return before it looks at the live slots.
            point->m_index = -1;
            delete point;
        }
    };
    const int32_t count = ReadPainSlotCount(stream);
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CPainPoint, TBareDeleter> point(MakePainPointOfKind(ReadPainKind(stream)));
        if (!point)
            continue;
        const int32_t kind = point->m_kind, size = point->m_objectSize;
        TPainFieldReader reader(stream);
        point->Fields(reader);
        if (point->m_kind != kind || point->m_objectSize != size)
            FatalError("Damaged save file: pain point of kind %d with the wrong size", int(kind));
        ReadPainName(stream);
    }
}

void CPainPointList::Clear()
{
    // Each destructor sets its own slot to null without resizing the vector, so the loop can go
    // on; deleting a null entry does nothing.
    for (size_t i = 0; i < g_painSlots.size(); ++i)
        delete g_painSlots[i];
    g_painSlots.clear();
    g_painSlots.shrink_to_fit();
}

int32_t CPainPointList::SlotCount()
{
    return int32_t(g_painSlots.size());
}

CPainPoint* CPainPointList::At(int32_t slot)
{
    return slot >= 0 && size_t(slot) < g_painSlots.size() ? g_painSlots[size_t(slot)] : nullptr;
}

// Unlike SlotCount, this leaves out the empty slots.
int32_t CPainPointList::Count()
{
    int32_t count = 0;
    for (const CPainPoint* point : g_painSlots)
        count += point ? 1 : 0;
    return count;
}
