#include "core/StoryEvents.h"

CZandreEventQueue g_ZandreEvents;
TStoryEventHooks g_StoryEventHooks;

void CZandreEventQueue::Flush()
{
    for (size_t i = 0; i < m_events.size(); ++i) {
        const TStoryEvent event = m_events[i];
        g_StoryEventHooks.deliver(event);
    }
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

void RaiseMapEnteredEvent(int32_t map)
{
    g_ZandreEvents.Add(EStoryEvent::kMapEntered, map);
}

void RaiseHourEvent(int32_t hour)
{
    g_ZandreEvents.Add(EStoryEvent::kHour, hour);
}

void RaiseHalfHourEvent(int32_t halfHour)
{
    g_ZandreEvents.Add(EStoryEvent::kHalfHour, halfHour);
}

void RaiseObjectEvent1(int32_t storyId, int32_t user)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent1, storyId, user);
}

void RaiseObjectEvent3(int32_t storyId)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent3, storyId);
}

void RaiseObjectIdentifiedEvent(int32_t storyId)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectIdentified, storyId);
}

void RaiseObjectEvent11(int32_t storyId, int32_t type)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent11, storyId, type);
}

void RaiseModule10Event1(int32_t usedType, int32_t targetType)
{
    g_ZandreEvents.Add(EStoryEvent::kModule10Event1, usedType, targetType);
}

void RaiseModule10Event2(int32_t usedType, int32_t targetStoryId)
{
    g_ZandreEvents.Add(EStoryEvent::kModule10Event2, usedType, targetStoryId);
}

void RaiseObjectEvent2(int32_t storyId, int32_t type)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent2, storyId, type);
}

void RaiseObjectEvent4(int32_t storyId, int32_t region)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent4, storyId, region);
}

void RaiseObjectEvent5(int32_t storyId)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent5, storyId);
}

void RaiseObjectEvent7(int32_t storyId)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent7, storyId);
}

void RaiseObjectEvent8(int32_t storyId)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent8, storyId);
}

void RaiseObjectEvent9(int32_t storyId, int32_t value)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent9, storyId, value);
}

void RaiseNpcItemTakenEvent(int32_t victim, int32_t item, int32_t amount)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcItemTaken, victim, item, amount);
}

void RaiseTrapEvent(int32_t trapId)
{
    g_ZandreEvents.Add(EStoryEvent::kTrapEvent, trapId);
}

void RaiseNpcEvent7(int32_t agent, int32_t location)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent7, agent, location);
}

void RaiseNpcEvent6(int32_t agent, int32_t value)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent6, agent, value);
}

void RaiseNpcEvent32(int32_t agent, int32_t value)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent32, agent, value);
}

void RaiseNpcEvent33(int32_t agent, int32_t value)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent33, agent, value);
}

void RaiseHeroCreatedEvent(int32_t heroClass, int32_t sex)
{
    g_ZandreEvents.Add(EStoryEvent::kHeroCreated, heroClass, sex);
}

void RaiseNpcEvent29(int32_t attacker, int32_t victim)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent29, attacker, victim);
}

void RaiseGameEvent14(int32_t agent, int32_t classIndex)
{
    g_ZandreEvents.Add(EStoryEvent::kGameEvent14, agent, classIndex);
}

void RaiseGameEvent15(int32_t victim, int32_t classIndex)
{
    g_ZandreEvents.Add(EStoryEvent::kGameEvent15, victim, classIndex);
}

// ---- agent region events

void RaiseNpcEnteredRegionEvent(int32_t agent, int32_t region)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEnteredRegion, agent, region);
}

void RaiseNpcLeftRegionEvent(int32_t agent, int32_t region)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcLeftRegion, agent, region);
}

void RaiseNpcScriptEvent(int32_t agent, int32_t event)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcScriptEvent, agent, event);
}

void RaiseNpcScriptFrameEvent(int32_t agent, int32_t frame)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcScriptFrameEvent, agent, frame);
}

// ---- party member near agents

void RaiseNpcEvent27(int32_t member, int32_t agent)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent27, member, agent);
}

void RaiseNpcEvent30(int32_t member, int32_t agent)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent30, member, agent);
}

// ---- harm and death of agents

void RaiseNpcDiedEvents(int32_t victim, int32_t killer)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcDied, victim, killer);
}

void RaiseNpcLowHitpointsEvent(int32_t agent)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcLowHitpoints, agent);
}

void RaiseNpcRevivedEvent(int32_t agent)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcRevived, agent);
}

void RaiseNpcAttackedEvent(int32_t target, int32_t caster)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcAttacked, target, caster);
}
