// The story's named timers and counters. Timers count game ticks down and
// raise 12:6 with their name when they run out; counters are named integers
// (names compared without regard to case). Both travel with the save game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TSaveStream;

struct TZanTimer {
    // -1: a free slot (its name stays until the slot is reused).
    int32_t ticks = -1;
    std::string name;
    bool named = false;
};

class CZanTimers {
public:
    static constexpr int32_t kGrowBy = 32;

    // Takes the first free slot; with none, 32 more slots. Ticks below 0
    // count as 0.
    void Add(const char* name, int32_t ticks);
    // Once per game tick: running slots count down; a slot at 0 (or below
    // -1, damaged) raises its event and becomes free.
    void Tick();
    static void TickTimer(TZanTimer& timer);
    bool AnyRunning() const;
    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);
    void Clear() { m_slots.clear(); }

    int32_t Count() const { return int32_t(m_slots.size()); }
    const TZanTimer& Slot(int32_t i) const { return m_slots[size_t(i)]; }

private:
    std::vector<TZanTimer> m_slots;
};

struct TZanCounter {
    int32_t value = 0;
    std::string name;
    // False for a counter a save held without a name: it is written so again.
    bool named = true;
};

class CZanCounters {
public:
    static constexpr int32_t kGrowBy = 32;

    // The only operation that creates a counter.
    void Set(const char* name, int32_t value);
    // 0 for a name not set.
    int32_t Get(const char* name) const;
    // Nothing for a name not set.
    void Add(const char* name, int32_t delta);
    void Subtract(const char* name, int32_t delta);
    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);
    void Clear() { m_counters.clear(); }

    int32_t Count() const { return int32_t(m_counters.size()); }
    int32_t Capacity() const { return int32_t(m_counters.capacity()); }

private:
    TZanCounter* Find(const char* name);
    const TZanCounter* Find(const char* name) const;

    std::vector<TZanCounter> m_counters;
};

extern CZanTimers g_ZanTimers;
extern CZanCounters g_ZanCounters;
