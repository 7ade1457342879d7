// The story events the game raises: queued in order and handed to the story
// engine once per game tick.
#pragma once

#include "core/Hook.h"
#include "core/ZandreArguments.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

enum class EStoryEvent : int32_t {
    kGameStarted,
    kGameEvent16,
    kSceneVideoPlayed,
    kMapEntered,
    kHour,
    kHalfHour,
    // Object module events with a story-object id (and a second value).
    kObjectEvent1,
    kObjectEvent2,
    kObjectEvent3,
    kObjectEvent4,
    kObjectEvent5,
    kObjectIdentified,
    kObjectEvent7,
    kObjectEvent8,
    kObjectEvent11,
    // A story object put into an inventory without an agent.
    kObjectEvent10,
    // Object class events of a use-with: (used type, target type) and
    // (used type, target's story id).
    kModule10Event1,
    kModule10Event2,
    kTrapEvent,
    kNpcEvent7,
    // Hero creation and hostility: the hero created (class, sex), NPC event
    // 29 (attacker, victim), game event 15 (victim, its class).
    kHeroCreated,
    kNpcEvent29,
    kGameEvent15,
    // An agent entered or left a story region (agent index, region).
    kNpcEnteredRegion,
    kNpcLeftRegion,
    // NPC script events: (agent, event) and (agent, script frame).
    kNpcScriptEvent,
    kNpcScriptFrameEvent,
    // A party member's near agents: one came near (27), one left (30),
    // with (member, agent).
    kNpcEvent27,
    kNpcEvent30,
    // Harm: an agent died (victim, killer or -1), fell to a quarter of its
    // hit points (agent), revived (agent), was attacked by a spell or chosen
    // as a fight's target (target, caster or attacker).
    kNpcDied,
    kNpcLowHitpoints,
    kNpcRevived,
    kNpcAttacked,
    // Game event 14: the leader clicked an agent from outside the agent list
    // whose class speaks (agent, its class).
    kGameEvent14,
    // A character came back from a vanish (agent, the request's value), and
    // turned invisible (1) or visible again (0).
    kNpcEvent6,
    kNpcEvent32,
    // A party member turned into a ghost (1) or back (0).
    kNpcEvent33,
    // A story object's lock changed by a lock pick: object:9 (id, 1).
    kObjectEvent9,
    // Items taken from an NPC by a thief, npc:23 (victim, item class, amount).
    kNpcItemTaken,
    // Engine call 46's echo (text).
    kGameEvent7,
    // Sight: the observer saw a listed character (13) or lost it (9).
    kNpcSeesNpc,
    kNpcEvent9,
    // Agent inventories: (agent, item class) and (agent, story object).
    kNpcItemAdded,
    kNpcItemRemoved,
    kNpcObjectAdded,
    kNpcObjectRemoved,
    kNpcEvent34,
    kNpcEvent35,
    // An owned item taken (taker, owner), then per witness: a story object
    // (witness, owner, object, value), a unique item (witness, owner,
    // statistic, value), another item (witness, owner, class, amount).
    kNpcOwnedItemTaken,
    kNpcObjectTaken,
    kNpcUniqueItemTaken,
    kNpcItemTakenWitnessed,
    // A trade evaluated (hero, merchant, hero's total, merchant's total).
    kNpcEvent26,
    // Fight mode on (1) or off (0).
    kNpcEvent12,
    // The player addressed a character (member, character).
    kNpcAddressed,
    // Conversations: a dialog flag switched on or off (dialog, flag, hero,
    // character), and a conversation ended (dialog, hero, character).
    kDialogFlagSet,
    kDialogFlagCleared,
    kDialogEnded,
    // A monologue line's event (its number in "MonologueEvents").
    kMonologueEvent,
    // The conversation plate's trade button (member, character).
    kGameEvent9,
    // The trade window: an owned item of the hero offered or taken back, a
    // story object (merchant, owner, object, value) or an item with its own
    // statistic (merchant, owner, statistic, value); the window closed
    // (hero, merchant).
    kNpcEvent24,
    kNpcEvent38,
    kGameEvent8,
    // A scripted camera arrived at a step with an event (its name).
    kCameraEvent,
    // A story timer ran out (its name).
    kTimerEvent,
    // The engine's roll call of listed characters, 4:14 (character, value).
    kNpcEvent14,
    // A paid healing offered (healer, patient, 1 healed or 0 could not pay).
    kNpcEvent36,
};

// A raised event as its raiser was given it; the story's argument lists are
// made from it when it is sent.
struct TStoryEvent {
    EStoryEvent kind;
    int32_t value;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    std::string text = {};

    bool operator==(const TStoryEvent&) const = default;
};

// The story's form of one raised event: one or two (id, list) pairs, the
// first to be sent first.
struct TStoryEventLists {
    int count = 0;
    uint32_t id[2] = {};
    CZanArgumentDesc lists[2];
};
void MakeStoryEventLists(const TStoryEvent& event, TStoryEventLists& out);

// A cascade is an event raised outside a flush and every event its
// deliveries raise, and theirs, in turn.
class CZandreEventQueue {
public:
    // Room grows by this many entries when the queue is full.
    static constexpr int32_t kGrowBy = 32;
    // A cascade that delivers more events than this in one tick is a story
    // whose events raise each other without end: the rest of it is dropped.
    static constexpr int32_t kMaxCascadeDeliveries = 10000;
    // One flush delivers at most this many; the rest waits for the next.
    static constexpr int32_t kMaxFlushDeliveries = 40000;

    void Add(EStoryEvent kind, int32_t value = 0, int32_t value2 = 0, int32_t value3 = 0, int32_t value4 = 0);
    void AddText(EStoryEvent kind, const char* text);
    // Two values and a text.
    void AddValuesAndText(EStoryEvent kind, int32_t value, int32_t value2, const char* text);
    // Sends every queued event to the story engine in order and empties the
    // queue; events raised meanwhile go out in the same flush, after those
    // queued before them. The room stays for the next tick. A runaway
    // cascade and a flush past its bound are reported through the hooks.
    void Flush();
    // Drops the unsent events and frees the room.
    void Clear();
    bool IsEmpty() const { return m_events.empty(); }
    int32_t Capacity() const { return m_capacity; }
    const std::vector<TStoryEvent>& Events() const { return m_events; }

private:
    void Push(TStoryEvent event);
    void KeepCascadesOfQueue();

    std::vector<TStoryEvent> m_events;
    // Per queued event: its cascade, and the story's place that raised it
    // (0 when the game did).
    std::vector<uint32_t> m_cascades;
    std::vector<int32_t> m_places;
    // Deliveries so far of cascades still queued; -1 for one cut off.
    std::unordered_map<uint32_t, int32_t> m_cascadeDeliveries;
    uint32_t m_lastCascade = 0;
    // The cascade being delivered, 0 outside a flush.
    uint32_t m_delivering = 0;
    int32_t m_capacity = 0;
};

extern CZandreEventQueue g_ZandreEvents;

// Where the queue's events go: the story engine.
struct TStoryEventHooks {
    static constexpr char kHookTable[] = "story events";
    KEL_HOOK(deliver, void(uint32_t id, const CZanArgumentDesc& args));
    // The story's place (the line of its call) that makes the game raise an
    // event while an event is delivered.
    KEL_HOOK(raisingPlace, int32_t());
    // A cascade cut at event `id` raised from `place` after `deliveries`:
    // dropped (a runaway) or waiting for the next flush.
    KEL_HOOK(cascadeCut, void(uint32_t id, int32_t place, int32_t deliveries, int32_t dropped));
};
extern TStoryEventHooks g_StoryEventHooks;

// Start mode 0, 1 or 2.
void RaiseGameStartedEvent(int32_t startMode);
void RaiseGameEvent16();
void RaiseSceneVideoPlayedEvent();
// The map switched to, after a map switch.
void RaiseMapEnteredEvent(int32_t map);
// Hour 0 to 23.
void RaiseHourEvent(int32_t hour);
// Half hours since midnight, 0 to 47.
void RaiseHalfHourEvent(int32_t halfHour);

// The object module's events: object:1 (used, by the user agent or 120),
// object:3 (opened), object:6 (identified), object:11 (a story item used on
// an object of the type), object:2 (transformed into type), object:4
// (created inside a story region), object:5 (created), object:8 (a locked
// story object broken open); a trap fired; NPC event 7 (teleported by a
// trap to a trap location).
void RaiseObjectEvent1(int32_t storyId, int32_t user);
void RaiseObjectEvent2(int32_t storyId, int32_t type);
void RaiseObjectEvent3(int32_t storyId);
void RaiseObjectIdentifiedEvent(int32_t storyId);
void RaiseObjectEvent11(int32_t storyId, int32_t type);
void RaiseModule10Event1(int32_t usedType, int32_t targetType);
void RaiseModule10Event2(int32_t usedType, int32_t targetStoryId);
void RaiseObjectEvent4(int32_t storyId, int32_t region);
void RaiseObjectEvent5(int32_t storyId);
// A story object was locked.
void RaiseObjectEvent7(int32_t storyId);
void RaiseObjectEvent8(int32_t storyId);
void RaiseObjectEvent9(int32_t storyId, int32_t value);
// A story object put into an inventory that no agent receives.
void RaiseObjectEvent10(int32_t storyId);
// npc:23 (victim, victim, item class, amount).
void RaiseNpcItemTakenEvent(int32_t victim, int32_t item, int32_t amount);
void RaiseNpcEvent24(int32_t merchant, int32_t owner, int32_t storyObject, int32_t value);
void RaiseNpcEvent38(int32_t merchant, int32_t owner, int32_t statistic, int32_t value);
void RaiseGameEvent8(int32_t hero, int32_t merchant);
void RaiseTrapEvent(int32_t trapId);
void RaiseNpcEvent7(int32_t agent, int32_t location);
void RaiseNpcEvent6(int32_t agent, int32_t value);
void RaiseNpcEvent32(int32_t agent, int32_t value);
void RaiseNpcEvent33(int32_t agent, int32_t value);

// Hero creation and hostility.
void RaiseHeroCreatedEvent(int32_t heroClass, int32_t sex);
void RaiseNpcEvent29(int32_t attacker, int32_t victim);
void RaiseGameEvent14(int32_t agent, int32_t classIndex);
void RaiseGameEvent15(int32_t victim, int32_t classIndex);
// Region events of agents that raise them on arrival.
void RaiseNpcEnteredRegionEvent(int32_t agent, int32_t region);
void RaiseNpcLeftRegionEvent(int32_t agent, int32_t region);
// The NPC script's "event" statement and the end of a script frame.
void RaiseNpcScriptEvent(int32_t agent, int32_t event);
void RaiseNpcScriptFrameEvent(int32_t agent, int32_t frame, const char* agentName = nullptr);
// Party member near agents (member, agent).
void RaiseNpcEvent27(int32_t member, int32_t agent);
void RaiseNpcEvent30(int32_t member, int32_t agent);
// Harm and death of agents.
void RaiseNpcDiedEvents(int32_t victim, int32_t killer);
void RaiseNpcLowHitpointsEvent(int32_t agent);
void RaiseNpcRevivedEvent(int32_t agent);
void RaiseNpcAttackedEvent(int32_t target, int32_t caster);

// Engine call 46's echo.
void RaiseGameEvent7(const char* text);
// game:3, a camera event by its name in "CameraEvents".
void RaiseCameraEvent(const char* name);
// 12:6, a story timer's name.
void RaiseTimerEvent(const char* name);
void RaiseNpcEvent14(int32_t agent, int32_t value);
void RaiseNpcEvent36(int32_t healer, int32_t patient, int32_t paid);
// Sight (observer, seen).
void RaiseNpcSeesNpcEvent(int32_t observer, int32_t seen);
void RaiseNpcEvent9(int32_t observer, int32_t seen);
// Agent inventories.
void RaiseNpcItemAddedEvent(int32_t agent, int32_t objectClass);
void RaiseNpcItemRemovedEvent(int32_t agent, int32_t objectClass);
void RaiseNpcObjectAddedEvent(int32_t agent, int32_t object);
void RaiseNpcObjectRemovedEvent(int32_t agent, int32_t object);
void RaiseNpcEvent34(int32_t agent, int32_t object);
void RaiseNpcEvent35(int32_t agent, int32_t object);
void RaiseNpcOwnedItemTakenEvent(int32_t taker, int32_t owner);
void RaiseNpcObjectTakenEvent(int32_t witness, int32_t owner, int32_t object, int32_t value);
void RaiseNpcUniqueItemTakenEvent(int32_t witness, int32_t owner, int32_t statistic, int32_t value);
void RaiseNpcItemTakenEvent(int32_t witness, int32_t owner, int32_t objectClass, int32_t amount);
void RaiseNpcEvent26(int32_t hero, int32_t merchant, int32_t heroTotal, int32_t merchantTotal);
void RaiseNpcEvent12(int32_t agent, int32_t on);
void RaiseNpcAddressedEvent(int32_t member, int32_t agent);
// Conversations: 6:1 then 6:4, 6:3 then 6:6, 6:2 then 6:5.
void RaiseDialogFlagSetEvents(int32_t dialog, int32_t flag, int32_t hero, int32_t character);
void RaiseDialogFlagClearedEvents(int32_t dialog, int32_t flag, int32_t hero, int32_t character);
void RaiseDialogEndEvents(int32_t dialog, int32_t hero, int32_t character);
// 12:9: the trade button of a conversation (member, character).
void RaiseGameEvent9(int32_t member, int32_t character);
// 12:2 with the name "MonologueEvents" gives the number.
void RaiseMonologueEvent(int32_t event);
