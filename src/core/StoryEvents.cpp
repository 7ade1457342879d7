/*
 * Turns happenings in the game into events for the story and hands them over in order. A Raise
 * function queues a kind with up to four integers and a text; nothing reaches the story until
 * Flush, which looks the kind up in a form table, builds one or two argument lists and passes them
 * to the deliver hook. A delivery may raise further events; these join the same queue and count
 * against the same cascade, so that events feeding on each other stop at a limit.
 */
#include "core/StoryEvents.h"

#include "core/Error.h"
#include "core/GlobalVars.h"

#include <iterator>

CZandreEventQueue g_ZandreEvents;
TStoryEventHooks g_StoryEventHooks;

namespace {

// How a raised event becomes the story's list: module, number, and per
// argument a kind letter and the raiser's value it takes (1-4). G is the
// game handle, s the event's text, i an integer; N character, O story
// object, R region, L location, C character class, K object class.
struct TStoryEventForm {
    EStoryEvent kind;
    int32_t module;
    int32_t number;
    // A letter other than G and s must be followed by a digit from 1 to 4. D is a dialog and F a
    // dialog flag; "N1 K2" means a character from the first value, then an object class from the
    // second.
    const char* arguments;
    // The event queued right behind it, when there is one.
    int32_t number2 = 0;
    const char* arguments2 = nullptr;
};

// A kind needs a row here to reach the story. Two kinds may share a number: kNpcItemTaken and
// kNpcItemTakenWitnessed both go out as 4:23, and their forms give it the same four argument
// kinds.
const TStoryEventForm kStoryEventForms[] = {
    {EStoryEvent::kGameStarted, 12, 1, "G i1"},
    {EStoryEvent::kGameEvent16, 12, 16, "G"},
    {EStoryEvent::kSceneVideoPlayed, 12, 17, "G"},
    {EStoryEvent::kMapEntered, 12, 12, "G i1"},
    {EStoryEvent::kHour, 12, 4, "G i1"},
    {EStoryEvent::kHalfHour, 12, 5, "G i1"},
    {EStoryEvent::kObjectEvent1, 5, 1, "O1 N2"},
    {EStoryEvent::kObjectEvent2, 5, 2, "O1 K2"},
    {EStoryEvent::kObjectEvent3, 5, 3, "O1"},
    {EStoryEvent::kObjectEvent4, 5, 4, "O1 R2"},
    {EStoryEvent::kObjectEvent5, 5, 5, "O1"},
    {EStoryEvent::kObjectIdentified, 5, 6, "O1"},
    {EStoryEvent::kObjectEvent7, 5, 7, "O1"},
    {EStoryEvent::kObjectEvent8, 5, 8, "O1"},
    {EStoryEvent::kObjectEvent10, 5, 10, "O1"},
    {EStoryEvent::kObjectEvent11, 5, 11, "O1 K2"},
    {EStoryEvent::kModule10Event1, 10, 1, "K1 K2"},
    {EStoryEvent::kModule10Event2, 10, 2, "K1 O2"},
    {EStoryEvent::kTrapEvent, 12, 13, "G i1"},
    {EStoryEvent::kNpcEvent7, 4, 7, "N1 L2"},
    {EStoryEvent::kHeroCreated, 12, 11, "G i1 i2"},
    {EStoryEvent::kNpcEvent29, 4, 29, "N1 N2 i3"},
    {EStoryEvent::kGameEvent15, 12, 15, "G i1 C2"},
    {EStoryEvent::kNpcEnteredRegion, 4, 1, "N1 R2"},
    {EStoryEvent::kNpcLeftRegion, 4, 19, "N1 R2"},
    {EStoryEvent::kNpcScriptEvent, 4, 20, "N1 i2"},
    {EStoryEvent::kNpcScriptFrameEvent, 4, 4, "N1 s"},
    {EStoryEvent::kNpcEvent27, 4, 27, "N1 N2"},
    {EStoryEvent::kNpcEvent30, 4, 30, "N1 N2"},
    {EStoryEvent::kNpcDied, 4, 8, "N1 N2"},
    {EStoryEvent::kNpcLowHitpoints, 4, 5, "N1"},
    {EStoryEvent::kNpcRevived, 4, 31, "N1"},
    {EStoryEvent::kNpcAttacked, 4, 28, "N1 N2"},
    {EStoryEvent::kGameEvent14, 12, 14, "G i1 C2"},
    {EStoryEvent::kNpcEvent6, 4, 6, "N1 i2"},
    {EStoryEvent::kNpcEvent32, 4, 32, "N1 i2"},
    {EStoryEvent::kNpcEvent33, 4, 33, "N1 i2"},
    {EStoryEvent::kObjectEvent9, 5, 9, "O1 i2"},
    {EStoryEvent::kNpcItemTaken, 4, 23, "N1 N1 K2 i3"},
    {EStoryEvent::kGameEvent7, 12, 7, "G s"},
    {EStoryEvent::kNpcSeesNpc, 4, 13, "N1 N2"},
    {EStoryEvent::kNpcEvent9, 4, 9, "N1 N2"},
    {EStoryEvent::kNpcItemAdded, 4, 2, "N1 K2"},
    {EStoryEvent::kNpcItemRemoved, 4, 3, "N1 K2"},
    {EStoryEvent::kNpcObjectAdded, 4, 10, "N1 O2"},
    {EStoryEvent::kNpcObjectRemoved, 4, 11, "N1 O2"},
    {EStoryEvent::kNpcEvent34, 4, 34, "N1 O2"},
    {EStoryEvent::kNpcEvent35, 4, 35, "N1 O2"},
    {EStoryEvent::kNpcOwnedItemTaken, 4, 18, "N1 N2"},
    {EStoryEvent::kNpcObjectTaken, 4, 22, "N1 N2 O3 i4"},
    {EStoryEvent::kNpcUniqueItemTaken, 4, 37, "N1 N2 i3 i4"},
    {EStoryEvent::kNpcItemTakenWitnessed, 4, 23, "N1 N2 K3 i4"},
    {EStoryEvent::kNpcEvent26, 4, 26, "N1 N2 i3 i4"},
    {EStoryEvent::kNpcEvent12, 4, 12, "N1 i2"},
    {EStoryEvent::kNpcAddressed, 4, 21, "N1 N2"},
    {EStoryEvent::kDialogFlagSet, 6, 1, "D1 F2 N3 N4", 4, "D1 F2"},
    {EStoryEvent::kDialogFlagCleared, 6, 3, "D1 F2 N3 N4", 6, "D1 F2"},
    {EStoryEvent::kDialogEnded, 6, 2, "D1 N2 N3", 5, "D1"},
    {EStoryEvent::kMonologueEvent, 12, 2, "G s"},
    {EStoryEvent::kGameEvent9, 12, 9, "G N1 N2"},
    {EStoryEvent::kNpcEvent24, 4, 24, "N1 N2 O3 i4"},
    {EStoryEvent::kNpcEvent38, 4, 38, "N1 N2 i3 i4"},
    {EStoryEvent::kGameEvent8, 12, 8, "G N1 N2"},
    {EStoryEvent::kCameraEvent, 12, 3, "G s"},
    {EStoryEvent::kTimerEvent, 12, 6, "G s"},
    {EStoryEvent::kNpcEvent14, 4, 14, "N1 i2"},
    {EStoryEvent::kNpcEvent36, 4, 36, "N1 N2 i3"},
};

// Scans the table from the top and takes the first row of the kind; null means the event has no
// form and gives no lists.
const TStoryEventForm* FindForm(EStoryEvent kind)
{
    for (const TStoryEventForm& form : kStoryEventForms)
        if (form.kind == kind)
            return &form;
    return nullptr;
}

int32_t HandleKind(char letter)
{
    switch (letter) {
    case 'N':
        return kZanNpc;
    case 'O':
        return kZanObject;
    case 'R':
        return kZanRegion;
    case 'L':
        return kZanLocation;
    case 'C':
        return kZanNpcClass;
    case 'D':
        return kZanDialog;
    case 'F':
        return kZanDialogFlag;
    // Covers K. BuildList deals with G, s and i itself, so a new letter without a case here would
    // pass as an object class.
    default:
        return kZanObjectClass;
    }
}

// A script frame goes out under its name; the others carry their text.
std::string EventText(const TStoryEvent& event)
{
    // The event carries only a number; its name is looked up when the list is built, not when the
    // event is raised.
    if (event.kind == EStoryEvent::kMonologueEvent) {
        const char* name = g_GlobalVars.GetName("MonologueEvents", event.value);
        if (!name)
            Warning("Unknown monologue event %d", event.value);
        // An unknown number still yields an empty string, which keeps the number of arguments the
        // same.
        return name ? name : "";
    }
    if (event.kind != EStoryEvent::kNpcScriptFrameEvent)
        return event.text;
    const char* name = g_GlobalVars.GetName("NpcScriptFrames", event.value2);
    if (!name)
        Warning("Unknown script frame %d for npc %s", event.value2, event.text.c_str());
    return name ? name : "";
}

// Walks the form string and appends one argument per letter. For "G i1 C2" with the values 8 and 3
// the list becomes the game handle, the integer 8 and the character class 3.
void BuildList(const TStoryEvent& event, const char* arguments, CZanArgumentDesc& list)
{
    const int32_t values[4] = {event.value, event.value2, event.value3, event.value4};
    for (const char* at = arguments; *at; ++at) {
        if (*at == ' ')
            continue;
        const char letter = *at;
        if (letter == 'G') {
            list.Add(TZanArgument::Handle(kZanGame, 0));
        } else if (letter == 's') {
            list.Add(TZanArgument::String(EventText(event)));
        } else {
            // The digit picks the value: '1' gives index 0 and '4' index 3, with no check of the
            // range. The extra step below skips the digit.
            const int32_t value = values[at[1] - '1'];
            ++at;
            list.Add(letter == 'i' ? TZanArgument::Int(value) : TZanArgument::Handle(HandleKind(letter), value));
        }
    }
}

} // namespace

void MakeStoryEventLists(const TStoryEvent& event, TStoryEventLists& out)
{
    // Stays 0 for a kind without a form, and Flush then delivers nothing for it.
    out.count = 0;
    const TStoryEventForm* form = FindForm(event.kind);
    if (!form)
        return;
    out.count = 1;
    out.id[0] = ZandreEventId(form->module, form->number);
    // Flush reuses one set of lists for the whole queue, so the arguments of the event before must
    // go first.
    out.lists[0].Clear();
    BuildList(event, form->arguments, out.lists[0]);
    // Index 3 is the amount, the i4 of this form; an amount of 0 goes out as 1. The three-argument
    // RaiseNpcItemTakenEvent uses another kind and sends its amount as it is.
    if (event.kind == EStoryEvent::kNpcItemTakenWitnessed && event.value4 == 0)
        out.lists[0][3].value = 1;
    if (form->arguments2) {
        out.count = 2;
        out.id[1] = ZandreEventId(form->module, form->number2);
        out.lists[1].Clear();
        BuildList(event, form->arguments2, out.lists[1]);
    }
    // A death is followed at once by 4:39 with the victim alone.
    if (event.kind == EStoryEvent::kNpcDied) {
        // This fills the second slot, which is free because the row of kNpcDied has no second
        // form; giving it one would lose that event here.
        out.count = 2;
        out.id[1] = ZandreEventId(4, 39);
        out.lists[1].Clear();
        BuildList(event, "N1", out.lists[1]);
    }
}

// Adds one entry to each of three vectors, which must stay equal in length because Flush reads
// them with one index.
void CZandreEventQueue::Push(TStoryEvent event)
{
    if (int32_t(m_events.size()) >= m_capacity) {
        m_capacity += kGrowBy;
        m_events.reserve(size_t(m_capacity));
    }
    m_events.push_back(std::move(event));
    // An event raised during a delivery joins the cascade of the event being delivered; others
    // start a new one. If the last number was 7, an event raised outside gets 8, and whatever its
    // delivery raises gets 8 too.
    m_cascades.push_back(m_delivering ? m_delivering : ++m_lastCascade);
    m_places.push_back(m_delivering ? g_StoryEventHooks.raisingPlace() : 0);
}

void CZandreEventQueue::Add(EStoryEvent kind, int32_t value, int32_t value2, int32_t value3, int32_t value4)
{
    Push({kind, value, value2, value3, value4, {}});
}

void CZandreEventQueue::AddText(EStoryEvent kind, const char* text)
{
    // A std::string must not be built from a null pointer, so null becomes an empty text.
    Push({kind, 0, 0, 0, 0, text ? text : ""});
}

void CZandreEventQueue::AddValuesAndText(EStoryEvent kind, int32_t value, int32_t value2, const char* text)
{
    Push({kind, value, value2, 0, 0, text ? text : ""});
}

// Works from the front of the queue, including events raised on the way, then erases what it has
// passed. One limit holds for the whole flush, another for each cascade.
void CZandreEventQueue::Flush()
{
    TStoryEventLists lists;
    size_t sent = 0;
    int32_t delivered = 0;
    // A delivery may raise more events, which may move the entries: the
    // count and the entry are read afresh each turn.
    for (; sent < m_events.size(); ++sent) {
        const uint32_t cascade = m_cascades[sent];
        // A cascade seen for the first time gets a count of 0; a negative count marks one that was
        // cut.
        int32_t& count = m_cascadeDeliveries[cascade];
        // Later events of a cut cascade are dropped without a second report, while other cascades
        // go on.
        if (count < 0)
            continue;
        // Built before the limits are tested, since the report of a cut needs the event's id.
        MakeStoryEventLists(m_events[sent], lists);
        // Here the loop stops without passing the entry, so this event and those behind it stay
        // queued for the next Flush.
        if (delivered >= kMaxFlushDeliveries) {
            g_StoryEventHooks.cascadeCut(lists.id[0], m_places[sent], delivered, 0);
            break;
        }
        // The event that meets this limit is lost with the rest of its cascade: continue moves
        // sent past it, and it is erased below.
        if (count >= kMaxCascadeDeliveries) {
            g_StoryEventHooks.cascadeCut(lists.id[0], m_places[sent], count, 1);
            count = -1;
            continue;
        }
        // Both lists of a paired event count as one delivery.
        ++count;
        ++delivered;
        // Push reads this to place events raised by the hook in the same cascade; 0 means that no
        // delivery is running.
        m_delivering = cascade;
        for (int n = 0; n < lists.count; ++n)
            g_StoryEventHooks.deliver(lists.id[n], lists.lists[n]);
        m_delivering = 0;
    }
    m_events.erase(m_events.begin(), m_events.begin() + ptrdiff_t(sent));
    m_cascades.erase(m_cascades.begin(), m_cascades.begin() + ptrdiff_t(sent));
    m_places.erase(m_places.begin(), m_places.begin() + ptrdiff_t(sent));
    // Must follow the erasing, as it keeps counts by what is still queued.
    KeepCascadesOfQueue();
}

// Drops the counts of cascades with nothing left in the queue. With counts of 40 for cascade 3 and
// -1 for cascade 4 and only an event of 4 left, the entry of 4 stays, and that cascade remains cut
// in the next Flush.
void CZandreEventQueue::KeepCascadesOfQueue()
{
    if (m_cascades.empty()) {
        m_cascadeDeliveries.clear();
        return;
    }
    std::unordered_map<uint32_t, int32_t> kept;
    // A cascade may occur several times in the queue; insert ignores the repeats. One not yet
    // counted has no entry and starts from 0 later.
    for (uint32_t cascade : m_cascades)
        if (auto found = m_cascadeDeliveries.find(cascade); found != m_cascadeDeliveries.end())
            kept.insert(*found);
    m_cascadeDeliveries.swap(kept);
}

void CZandreEventQueue::Clear()
{
    // The swap gives up the vector's storage, which clear() alone would not, and matches the
    // capacity of 0 set below.
    std::vector<TStoryEvent>().swap(m_events);
    m_cascades.clear();
    m_places.clear();
    m_cascadeDeliveries.clear();
    // m_lastCascade is left to run on, so new events do not take up old cascade numbers.
    m_capacity = 0;
}

// In this and the functions below, the order of the values must match the digits of the kind's
// row: the first is 1, the second 2.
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

void RaiseObjectEvent10(int32_t storyId)
{
    g_ZandreEvents.Add(EStoryEvent::kObjectEvent10, storyId);
}

// The form names the first value twice: victim 12, item 5 and amount 3 go out as character 12,
// character 12, object class 5 and the integer 3.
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

// The agent goes out as a plain integer, not a character handle; of the two values only the class
// becomes a handle.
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

void RaiseNpcScriptFrameEvent(int32_t agent, int32_t frame, const char* agentName)
{
    // The name only serves the warning of a frame without a name.
    g_ZandreEvents.AddValuesAndText(EStoryEvent::kNpcScriptFrameEvent, agent, frame, agentName);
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
    // One queue entry makes two story events, 4:8 with victim and killer and then 4:39 with the
    // victim.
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

// ---- engine call echo, sight, inventories, trade and fight

void RaiseGameEvent7(const char* text)
{
    g_ZandreEvents.AddText(EStoryEvent::kGameEvent7, text);
}

void RaiseCameraEvent(const char* name)
{
    g_ZandreEvents.AddText(EStoryEvent::kCameraEvent, name);
}

void RaiseTimerEvent(const char* name)
{
    g_ZandreEvents.AddText(EStoryEvent::kTimerEvent, name);
}

void RaiseNpcEvent14(int32_t agent, int32_t value)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent14, agent, value);
}

void RaiseNpcEvent36(int32_t healer, int32_t patient, int32_t paid)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent36, healer, patient, paid);
}

void RaiseNpcSeesNpcEvent(int32_t observer, int32_t seen)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcSeesNpc, observer, seen);
}

void RaiseNpcEvent9(int32_t observer, int32_t seen)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent9, observer, seen);
}

void RaiseNpcItemAddedEvent(int32_t agent, int32_t objectClass)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcItemAdded, agent, objectClass);
}

void RaiseNpcItemRemovedEvent(int32_t agent, int32_t objectClass)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcItemRemoved, agent, objectClass);
}

void RaiseNpcObjectAddedEvent(int32_t agent, int32_t object)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcObjectAdded, agent, object);
}

void RaiseNpcObjectRemovedEvent(int32_t agent, int32_t object)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcObjectRemoved, agent, object);
}

void RaiseNpcEvent34(int32_t agent, int32_t object)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent34, agent, object);
}

void RaiseNpcEvent35(int32_t agent, int32_t object)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent35, agent, object);
}

void RaiseNpcOwnedItemTakenEvent(int32_t taker, int32_t owner)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcOwnedItemTaken, taker, owner);
}

// The object goes out as a story object handle; RaiseNpcUniqueItemTakenEvent sends a plain integer
// in its place.
void RaiseNpcObjectTakenEvent(int32_t witness, int32_t owner, int32_t object, int32_t value)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcObjectTaken, witness, owner, object, value);
}

void RaiseNpcUniqueItemTakenEvent(int32_t witness, int32_t owner, int32_t statistic, int32_t value)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcUniqueItemTaken, witness, owner, statistic, value);
}

void RaiseNpcItemTakenEvent(int32_t witness, int32_t owner, int32_t objectClass, int32_t amount)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcItemTakenWitnessed, witness, owner, objectClass, amount);
}

void RaiseNpcEvent26(int32_t hero, int32_t merchant, int32_t heroTotal, int32_t merchantTotal)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent26, hero, merchant, heroTotal, merchantTotal);
}

void RaiseNpcEvent12(int32_t agent, int32_t on)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent12, agent, on);
}

void RaiseNpcAddressedEvent(int32_t member, int32_t agent)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcAddressed, member, agent);
}

// Dialog 3, flag 7, hero 1 and character 20 give 6:1 with all four, then 6:4 with dialog 3 and
// flag 7.
void RaiseDialogFlagSetEvents(int32_t dialog, int32_t flag, int32_t hero, int32_t character)
{
    g_ZandreEvents.Add(EStoryEvent::kDialogFlagSet, dialog, flag, hero, character);
}

void RaiseDialogFlagClearedEvents(int32_t dialog, int32_t flag, int32_t hero, int32_t character)
{
    g_ZandreEvents.Add(EStoryEvent::kDialogFlagCleared, dialog, flag, hero, character);
}

// Goes out as 6:2 with all three values, then as 6:5 with the dialog alone.
void RaiseDialogEndEvents(int32_t dialog, int32_t hero, int32_t character)
{
    g_ZandreEvents.Add(EStoryEvent::kDialogEnded, dialog, hero, character);
}

void RaiseMonologueEvent(int32_t event)
{
    g_ZandreEvents.Add(EStoryEvent::kMonologueEvent, event);
}

void RaiseGameEvent9(int32_t member, int32_t character)
{
    g_ZandreEvents.Add(EStoryEvent::kGameEvent9, member, character);
}

void RaiseNpcEvent24(int32_t merchant, int32_t owner, int32_t storyObject, int32_t value)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent24, merchant, owner, storyObject, value);
}

// Unlike in RaiseNpcEvent24, the third value is sent as an integer, not as a story object.
void RaiseNpcEvent38(int32_t merchant, int32_t owner, int32_t statistic, int32_t value)
{
    g_ZandreEvents.Add(EStoryEvent::kNpcEvent38, merchant, owner, statistic, value);
}

void RaiseGameEvent8(int32_t hero, int32_t merchant)
{
    g_ZandreEvents.Add(EStoryEvent::kGameEvent8, hero, merchant);
}
