// The story events the game raises: queued in order and handed to the story
// engine once per game tick.
#pragma once

#include <cstdint>
#include <vector>

enum class EStoryEvent : int32_t {
    kGameStarted,
    kGameEvent16,
    kSceneVideoPlayed,
    kHour,
    kHalfHour,
};

struct TStoryEvent {
    EStoryEvent kind;
    int32_t value;

    bool operator==(const TStoryEvent&) const = default;
};

class CZandreEventQueue {
public:
    void Add(EStoryEvent kind, int32_t value = 0) { m_events.push_back({kind, value}); }
    // Hands every queued event to the story engine in order and empties the
    // queue; while no engine runs the events go nowhere.
    void Flush();
    void Clear() { m_events.clear(); }
    bool IsEmpty() const { return m_events.empty(); }
    const std::vector<TStoryEvent>& Events() const { return m_events; }

private:
    std::vector<TStoryEvent> m_events;
};

extern CZandreEventQueue g_ZandreEvents;

// Start mode 0, 1 or 2.
void RaiseGameStartedEvent(int32_t startMode);
void RaiseGameEvent16();
void RaiseSceneVideoPlayedEvent();
// Hour 0 to 23.
void RaiseHourEvent(int32_t hour);
// Half hours since midnight, 0 to 47.
void RaiseHalfHourEvent(int32_t halfHour);
