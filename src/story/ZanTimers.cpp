/*
 * Keeps the story's countdowns and named integers, and carries both through the save stream. A
 * timer slot counts down to 0, raises its event on the tick after that and turns free at -1, ready
 * for the next Add. Counters come into being through Set or Load, and arithmetic on an unknown
 * name is dropped. Loading replaces the whole content.
 */
#include "story/ZanTimers.h"

#include "core/Memory.h"
#include "core/SaveStream.h"
#include "core/StoryEvents.h"

#include <strings.h>

CZanTimers g_ZanTimers;
CZanCounters g_ZanCounters;

namespace {

// Each saved record takes at least its value and a string length.
constexpr int64_t kSavedRecordBytes = 8;

void WriteStoreName(TSaveStream& stream, const std::string* name)
{
    stream.WriteString(name ? name->c_str() : nullptr);
}

// False for a record without a name.
bool ReadStoreName(TSaveStream& stream, std::string& name)
{
    char* text = nullptr;
    stream.ReadString(&text);
    if (!text) {
        name.clear();
        return false;
    }
    name = text;
    MemFree(text);
    return true;
}

// Callers size their vectors straight from the result, so RequireBytes has to stop a negative or
// oversized count here. The product is 64-bit because a count of 536870912 times 8 no longer fits
// an int32.
int32_t ReadStoreCount(TSaveStream& stream, const char* what)
{
    int32_t count = 0;
    stream.RequireBytes(sizeof count, what);
    stream.ReadValue(count);
    stream.RequireBytes(count < 0 ? -1 : int64_t(count) * kSavedRecordBytes, what);
    return count;
}

} // namespace

void CZanTimers::Add(const char* name, int32_t ticks)
{
    size_t slot = 0;
    while (slot < m_slots.size() && m_slots[slot].ticks != -1)
        ++slot;
    if (slot == m_slots.size())
        m_slots.resize(m_slots.size() + kGrowBy);
    TZanTimer& timer = m_slots[slot];
    // Below 0 the slot would be free (-1) or never run out.
    timer.ticks = ticks < 0 ? 0 : ticks;
    timer.named = name != nullptr;
    timer.name = name ? name : "";
}

// With ticks at 2, two calls bring it to 1 and 0 and the third raises the event; a timer added
// with 0 raises on its first call.
void CZanTimers::TickTimer(TZanTimer& timer)
{
    if (timer.ticks > 0) {
        --timer.ticks;
    } else if (timer.ticks != -1) {
        // 0, or a damaged count from a save.
        RaiseTimerEvent(timer.name.c_str());
        timer.ticks = -1;
    }
}

void CZanTimers::Tick()
{
    // The loop holds references into m_slots, so nothing reached from RaiseTimerEvent may add,
    // load or clear timers.
    for (TZanTimer& timer : m_slots)
        TickTimer(timer);
}

bool CZanTimers::AnyRunning() const
{
    for (const TZanTimer& timer : m_slots)
        if (timer.ticks != -1)
            return true;
    return false;
}

void CZanTimers::Save(TSaveStream& stream) const
{
    stream.WriteValue(int32_t(m_slots.size()));
    // Free slots are written too, so each timer keeps its slot number across a save.
    for (const TZanTimer& timer : m_slots) {
        stream.WriteValue(timer.ticks);
        WriteStoreName(stream, timer.named ? &timer.name : nullptr);
    }
}

void CZanTimers::Load(TSaveStream& stream)
{
    m_slots.clear();
    const int32_t count = ReadStoreCount(stream, "the story timers");
    m_slots.resize(size_t(count));
    for (TZanTimer& timer : m_slots) {
        // The check on the count covered just the smallest possible records; names take more, so
        // each record is checked again.
        stream.RequireBytes(sizeof timer.ticks, "a story timer");
        stream.ReadValue(timer.ticks);
        timer.named = ReadStoreName(stream, timer.name);
    }
}

TZanCounter* CZanCounters::Find(const char* name)
{
    for (TZanCounter& counter : m_counters)
        if (strcasecmp(counter.name.c_str(), name) == 0)
            return &counter;
    return nullptr;
}

const TZanCounter* CZanCounters::Find(const char* name) const
{
    return const_cast<CZanCounters*>(this)->Find(name);
}

// An existing counter keeps the spelling it was created with, even when the new name differs in
// case.
void CZanCounters::Set(const char* name, int32_t value)
{
    if (!name)
        return;
    if (TZanCounter* counter = Find(name)) {
        counter->value = value;
        return;
    }
    if (m_counters.size() == m_counters.capacity())
        m_counters.reserve(m_counters.size() + kGrowBy);
    m_counters.push_back({value, name});
}

int32_t CZanCounters::Get(const char* name) const
{
    const TZanCounter* counter = name ? Find(name) : nullptr;
    return counter ? counter->value : 0;
}

// Goes through uint32_t so that overflow wraps: 2147483647 plus 1 gives -2147483648.
void CZanCounters::Add(const char* name, int32_t delta)
{
    if (TZanCounter* counter = name ? Find(name) : nullptr)
        counter->value = int32_t(uint32_t(counter->value) + uint32_t(delta));
}

void CZanCounters::Subtract(const char* name, int32_t delta)
{
    if (TZanCounter* counter = name ? Find(name) : nullptr)
        counter->value = int32_t(uint32_t(counter->value) - uint32_t(delta));
}

void CZanCounters::Save(TSaveStream& stream) const
{
    stream.WriteValue(int32_t(m_counters.size()));
    for (const TZanCounter& counter : m_counters) {
        stream.WriteValue(counter.value);
        WriteStoreName(stream, counter.named ? &counter.name : nullptr);
    }
}

void CZanCounters::Load(TSaveStream& stream)
{
    m_counters.clear();
    // Asks for the old storage to be given back, so the reserve below follows the loaded count and
    // not an earlier, larger table.
    m_counters.shrink_to_fit();
    const int32_t count = ReadStoreCount(stream, "the story counters");
    m_counters.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TZanCounter counter;
        stream.RequireBytes(sizeof counter.value, "a story counter");
        stream.ReadValue(counter.value);
        counter.named = ReadStoreName(stream, counter.name);
        m_counters.push_back(std::move(counter));
    }
}
