/*
 * Appends one event per call to the shared queue, so events stay in the order they were raised;
 * those raised without a value of their own carry 0.
 */
#include "story/StoryEvents.h"

CZandreEventQueue g_ZandreEvents;

void CZandreEventQueue::Flush()
{
    m_events.clear();
}

void RaiseGameStartedEvent(int32_t startMode)
{
    g_ZandreEvents.Add(EStoryEvent::kGameStarted, startMode);
}

void RaiseGameEvent16()
{
    g_ZandreEvents.Add(EStoryEvent::kGameEvent16);
}

void RaiseSceneVideoPlayedEvent()
{
    g_ZandreEvents.Add(EStoryEvent::kSceneVideoPlayed);
}

void RaiseHourEvent(int32_t hour)
{
    g_ZandreEvents.Add(EStoryEvent::kHour, hour);
}

void RaiseHalfHourEvent(int32_t halfHour)
{
    g_ZandreEvents.Add(EStoryEvent::kHalfHour, halfHour);
}
