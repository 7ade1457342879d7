/*
 * Answers the story's calls and queries on module 12. A call id is reduced to its number, and
 * numbers that need no work are answered true first. A switch then handles portals, cameras,
 * weather, the clock, timers, counters and traps, reading its arguments through helpers that check
 * the handle type and log a refusal. Numbers left over go to the themed handlers in turn until one
 * returns something other than -1. Queries take a similar path but write their answer into a
 * result node. In the cases handled here, false means that an argument was unusable or nobody took
 * the number.
 */
#include "story/ZandreEngineFunction.h"

#include "agents/AgentManager.h"
#include "agents/EggManager.h"
#include "core/Error.h"
#include "core/GameClock.h"
#include "core/GlobalVars.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "core/TimeOfDay.h"
#include "effects/CameraList.h"
#include "effects/Weather.h"
#include "effects/WorldEffectsHooks.h"
#include "spells/MagicSemantic.h"
#include "story/ConversationHooks.h"
#include "story/Monologues.h"
#include "story/ZanTimers.h"
#include "story/ZandreGameHooks.h"
#include "world/LocationList.h"
#include "world/TrapManager.h"

#include <cstdarg>
#include <cstdio>

TZandreGameHooks g_ZandreGameHooks;

namespace {

// Numbers as ZandreNumber yields them from a story id, so the values must match the ids the story
// uses.
enum : int32_t {
    kEngineClosePortals = 3,
    kEngineSelectLeader = 4,
    kEngineStopFollowing = 5,
    kEngineMonologue = 9,
    kEngineEndMonologueLine = 11,
    kEngineStartWeather = 12,
    kEngineStopWeather = 13,
    kEngineCamera = 18,
    kEngineEnableEggs = 24,
    kEngineDisableEggs = 25,
    kEngineHour = 28,
    kEngineStartTimer = 31,
    kEngineRollCall = 39,
    kEngineSetCounter = 41,
    kEngineCounterQuery = 42,
    kEngineAddCounter = 43,
    kEngineSubtractCounter = 44,
    kEngineCameraToCharacter = 45,
    kEngineEcho = 46,
    kEngineStopDay = 47,
    kEnginePauseClock = 85,
    kEngineSuspend = 86,
    kEngineCameraToLocation = 89,
    kEngineBreakTrap = 97,
    kEngineRepairTrap = 98,
    kEngineNothing = 107,
    // The teleporter state call (109) follows the numbers of the table.
    kEngineLastNumber = 109,
};

// The hour call accepts 0 up to and including this value.
constexpr int32_t kLastHourOfDay = 23;

// Calls that answer true and do nothing.
bool DoesNothing(int32_t number)
{
    switch (number) {
    case 10:
    case 17:
    case 19:
    case 20:
    case 22:
    case 35:
    case 36:
    // This is the counter query's number; made as a call it has nothing to do, while Query looks
    // up the counter.
    case 42:
    case 54:
    case 55:
    case kEngineNothing:
        return true;
    default:
        // Numbers past the last one count as done: 110 is answered here and does not reach the
        // themed handlers, so a new call above 109 also needs kEngineLastNumber raised.
        return (number >= 57 && number <= 74) || number > kEngineLastNumber;
    }
}

// A name of the global value set, or a warning naming it and its context.
bool FindNamedValue(const char* name, const char* context, const char* what, int32_t* value)
{
    // After false the caller must not use the value. The monologue and camera calls still answer
    // true then, so a misspelt name costs a warning and not the call.
    if (g_GlobalVars.GetValue(name, context, value))
        return true;
    Warning("Can't find %s %s in context %s", what, name, context);
    return false;
}

} // namespace

void ZandreStoryLog(const char* format, ...)
{
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    // A message longer than the buffer is cut, and still ends with a zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passing the finished text through %s keeps a percent sign in a story name from being read as
    // a format directive.
    DebugPrint("%s", text);
}

// Null means that the argument is no string, which differs from an empty string. The pointer leads
// into the argument's own text, so it must not outlive or survive a change of that argument.
const char* CKELTARONZandreEngineFunction::Text(int32_t i) const
{
    const TZanArgument& node = Argument(i);
    return node.type == kZanString ? node.text.c_str() : nullptr;
}

// For callers that have no use for the location's map.
bool CKELTARONZandreEngineFunction::Location(int32_t i, int32_t* x, int32_t* y, int32_t call) const
{
    int32_t map = 0;
    return Location(i, x, y, &map, call);
}

bool CKELTARONZandreEngineFunction::Location(int32_t i, int32_t* x, int32_t* y, int32_t* map, int32_t call) const
{
    const TZanArgument& node = Argument(i);
    const CLocationList* list = g_LocationLists[kLocationStory];
    const int32_t index = ZandreHandleIndex(uint32_t(node.value));
    // The type and list are tested before the index, and an entry that is not marked as named is
    // refused too. On failure the outputs keep the values the caller gave them.
    if (node.type != kZanLocation || !list || index >= list->Count() || !list->At(index).named) {
        ZandreStoryLog("Zandre call 12:%d: argument %d is no story location", call, i);
        return false;
    }
    *x = list->At(index).x;
    *y = list->At(index).y;
    *map = list->At(index).map;
    return true;
}

// Gives the agent's index, not a pointer, after making sure that the manager knows the agent.
// Callers test for a negative result and need not log again.
int32_t CKELTARONZandreEngineFunction::Character(int32_t i, int32_t call) const
{
    const TZanArgument& node = Argument(i);
    const int32_t index = ZandreHandleIndex(uint32_t(node.value));
    if (node.type != kZanNpc || !g_AgentManager || !g_AgentManager->GetAgent(index)) {
        ZandreStoryLog("Zandre call 12:%d: argument %d is no character", call, i);
        return -1;
    }
    return index;
}

bool CKELTARONZandreEngineFunction::Call(uint32_t id)
{
    const int32_t number = ZandreNumber(id);
    if (DoesNothing(number))
        return true;
    // Fetched once for the calls that take a name first; null is no error here, since each case
    // that needs the text checks it.
    const char* text = Text(1);
    switch (number) {
    case kEngineClosePortals:
        if (g_MagicSemantic)
            g_MagicSemantic->ClosePortals(Int(1));
        return true;
    case kEngineSelectLeader: {
        const int32_t agent = Character(1, number);
        if (agent < 0)
            return false;
        g_StoryPlayerHooks.selectLeader(agent);
        g_StoryPlayerHooks.centreOn(agent);
        return true;
    }
    case kEngineStopFollowing:
        g_WorldEffectsHooks.stopFollowingLeader();
        return true;
    case kEngineMonologue: {
        int32_t monologue = 0;
        if (!text) {
            ZandreStoryLog("Zandre call 12:%d needs a monologue name", number);
            return false;
        }
        if (FindNamedValue(text, "Monologues", "monologue", &monologue) && g_Monologues)
            g_Monologues->Start(monologue);
        return true;
    }
    case kEngineEndMonologueLine:
        if (g_Monologues)
            g_Monologues->NextLine(-1, -1);
        return true;
    case kEngineStartWeather:
    case kEngineStopWeather: {
        // Starting and stopping both need an existing emitter. Stopping then returns before
        // argument 2 is read, because only a start has a location.
        if (!g_Weather || !g_Weather->Emitter(Int(1))) {
            ZandreStoryLog("Zandre call 12:%d: no weather emitter %d", number, Int(1));
            return false;
        }
        if (number == kEngineStopWeather) {
            g_Weather->StopEmitter(Int(1));
            return true;
        }
        int32_t x = 0, y = 0;
        if (!Location(2, &x, &y, number))
            return false;
        g_Weather->StartEmitter(Int(1), x, y);
        return true;
    }
    case kEngineCamera: {
        int32_t camera = 0;
        if (!text) {
            ZandreStoryLog("Zandre call 12:%d needs a camera name", number);
            return false;
        }
        if (FindNamedValue(text, "Cameras", "camera", &camera) && g_CameraList)
            g_CameraList->StartMovement(camera);
        return true;
    }
    case kEngineEnableEggs:
    case kEngineDisableEggs:
        // The second argument is true for the disable call, not for the enable call.
        if (g_EggManager)
            g_EggManager->EnableEggs(Int(1), number == kEngineDisableEggs);
        return true;
    case kEngineHour:
        if (Int(1) < 0 || Int(1) > kLastHourOfDay) {
            ZandreStoryLog("Zandre call 12:%d: no hour %d", number, Int(1));
            return false;
        }
        if (g_TimeOfDay) {
            // The hour is stored one lower with one unit remaining: asking for 8 stores 7, and
            // asking for 0 stores -1.
            g_TimeOfDay->m_hour = Int(1) - 1;
            g_TimeOfDay->m_remaining = 1;
        }
        return true;
    case kEngineStartTimer:
        if (!text) {
            ZandreStoryLog("Zandre call 12:%d needs a timer name", number);
            return false;
        }
        // A negative duration is reported but not refused; the timer is added all the same.
        if (Int(2) < 0)
            ZandreStoryLog("Zandre call 12:%d: timer %s with %d ticks runs out at once", number, text, Int(2));
        g_ZanTimers.Add(text, Int(2));
        return true;
    case kEngineRollCall:
        // The agent count is read once before the loop, so agents appended while the events run
        // are not visited.
        if (g_AgentManager)
            for (int32_t agent = g_AgentManager->ListAgentCount - 1; agent >= 0; --agent)
                RaiseNpcEvent14(agent, Int(1));
        return true;
    case kEngineSetCounter:
    case kEngineAddCounter:
    case kEngineSubtractCounter:
        if (!text) {
            ZandreStoryLog("Zandre call 12:%d needs a counter name", number);
            return false;
        }
        if (number == kEngineSetCounter)
            g_ZanCounters.Set(text, Int(2));
        else if (number == kEngineAddCounter)
            g_ZanCounters.Add(text, Int(2));
        else
            g_ZanCounters.Subtract(text, Int(2));
        return true;
    case kEngineCameraToCharacter: {
        const int32_t agent = Character(1, number);
        const char* event = Text(2);
        if (agent < 0 || !event) {
            // Character has already logged a bad agent, so only the missing name needs a message
            // here.
            if (!event)
                ZandreStoryLog("Zandre call 12:%d needs a camera event name", number);
            return false;
        }
        // The event gets its number even when there is no camera list to use it.
        const int32_t eventNumber = g_GlobalVars.AddCameraEvent(event);
        if (g_CameraList)
            g_CameraList->AddMovement(agent, eventNumber, Int(3));
        return true;
    }
    case kEngineEcho:
        // An argument that is no string still raises the event, with empty text.
        RaiseGameEvent7(text ? text : "");
        return true;
    case kEngineStopDay:
        if (g_TimeOfDay)
            g_TimeOfDay->m_stopped = Int(1) != 0 ? 1 : 0;
        return true;
    case kEnginePauseClock:
        if (g_GameClock) {
            if (Int(1) != 0)
                g_GameClock->Pause();
            else
                g_GameClock->Resume();
        }
        return true;
    case kEngineSuspend:
        // The argument is inverted: 0 suspends the calls, another value lets them run again.
        ZandreCallsSuspended = Int(1) == 0 ? 1 : 0;
        return true;
    case kEngineCameraToLocation: {
        int32_t x = 0, y = 0;
        if (!Location(1, &x, &y, number))
            return false;
        // A third argument of -1 jumps there at once and needs no event name. The view's corner
        // lies half a screen before the location: with x 1000 and a width of 800 it becomes 600.
        // Following the leader is ended first, as this view is not centred on the leader.
        if (Int(3) == -1) {
            g_WorldEffectsHooks.stopFollowingLeader();
            g_WorldEffectsHooks.setView(x - g_ScreenWidth / 2, y - g_ScreenHeight / 2);
            return true;
        }
        const char* event = Text(2);
        if (!event) {
            ZandreStoryLog("Zandre call 12:%d needs a camera event name", number);
            return false;
        }
        const int32_t eventNumber = g_GlobalVars.AddCameraEvent(event);
        if (g_CameraList)
            g_CameraList->AddMovementAt(x, y, eventNumber, Int(3));
        return true;
    }
    case kEngineBreakTrap:
    case kEngineRepairTrap: {
        CTrap* trap = g_TrapManager ? g_TrapManager->Trap(Int(1)) : nullptr;
        // An unknown trap is warned about but answered true, unlike an unknown character or
        // location.
        if (!trap) {
            Warning("Unknown trap %d in zandre %s trap", Int(1), number == kEngineBreakTrap ? "break" : "repair");
            return true;
        }
        // Breaking sets the disarmed bit and repairing clears it; the trap's other flags stay as
        // they are.
        if (number == kEngineBreakTrap)
            trap->flags |= kTrapDisarmed;
        else
            trap->flags &= ~kTrapDisarmed;
        return true;
    }
    default:
        break;
    }
    // The handlers are asked in this order and the first answer of 0 or more ends the search. A
    // handler must therefore return -1 for foreign numbers, since 0 would count as a refusal and
    // hide the ones after it.
    for (auto call : {&CKELTARONZandreEngineFunction::SpellCall, &CKELTARONZandreEngineFunction::EffectCall,
                      &CKELTARONZandreEngineFunction::AgentCall, &CKELTARONZandreEngineFunction::GameCall,
                      &CKELTARONZandreEngineFunction::PlateCall}) {
        const int32_t answer = (this->*call)(number);
        if (answer >= 0)
            return answer != 0;
    }
    ZandreStoryLog("Zandre call 12:%d is not handled", number);
    return false;
}

bool CKELTARONZandreEngineFunction::Query(uint32_t id)
{
    const int32_t number = ZandreNumber(id);
    if (number == kEngineCounterQuery) {
        const char* name = Text(1);
        // Without a name the result is 0. The query answers true even when there is no node to
        // write to.
        if (TZanArgument* node = Result(2))
            *node = TZanArgument::Int(name ? g_ZanCounters.Get(name) : 0);
        return true;
    }
    for (auto query : {&CKELTARONZandreEngineFunction::VariableQuery, &CKELTARONZandreEngineFunction::StatisticsQuery}) {
        const int32_t answer = (this->*query)(number);
        if (answer >= 0)
            return answer != 0;
    }
    ZandreStoryLog("Zandre query 12:%d is not handled", number);
    return false;
}
