// The NPC script interpreter: runs the compiled program one statement per
// frame (a few statements chain within one call), jumps into script frames
// for the story engine and lists the program for the debug text.
#include "agents/NpcScriptInterpreter.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/BehaviourHooks.h"
#include "agents/NpcScript.h"
#include "agents/AlignmentManager.h"
#include "core/Config.h"
#include "core/Error.h"
#include "rules/Statistics.h"
#include "core/StoryEvents.h"
#include "world/CellManager.h"
#include "world/LocationList.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr uint32_t kRayMask = 19;
constexpr uint32_t kFreeMask = 17;

// Tracing needs both the agent's own debug flag, which statement 112 switches, and the global
// debug setting. A missing configuration counts as off.
bool Tracing(const CAgent& agent)
{
    return (agent.ExtraFlags & XF_ScriptDebug) && g_Config && g_Config->debug;
}

void Trace(const CAgent& agent, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The arguments are evaluated even when tracing is off, so a call must not rely on side effects in
// them, and the pointers it passes must be valid either way. Text beyond 511 characters is cut.
// The finished line goes out through "%s", so a percent sign in a name or a "say" text is not read
// as a format again.
void Trace(const CAgent& agent, const char* format, ...)
{
    if (!Tracing(agent))
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    AgentTrace("%s", text);
}

// The pointer borrows the agent's own name string, so use it at once and do not keep it. An index
// without an agent gives "?", which lets traces and listings name a target without checking it
// first.
const char* NameOf(int32_t index)
{
    const CAgent* other = AgentAt(index);
    return other ? other->m_name.c_str() : "?";
}

// True only for an agent that really is a CNpc and has a visualizer. Statement 98 relies on this
// before its static_cast.
bool HasVisualizer(const CAgent& agent)
{
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    return npc && npc->m_visualizer;
}

// A story location's point as the script places agents there.
struct TPoint {
    // x and y are map-wide positions, not cells. The cell column depends on both coordinates, the
    // row on y alone, so U() and V() must be taken from the same final point. The name is borrowed
    // from the location or agent it came from.
    int32_t x = 0, y = 0, map = -1;
    const char* name = "";
    int32_t U() const { return CellU(x, y); }
    int32_t V() const { return CellV(y); }
};

// Fills the point with story location n, counted from 0. When the list is missing or n is out of
// range it returns false and leaves the point untouched.
bool LocationPoint(const CAgent& agent, int32_t n, TPoint* point)
{
    const CLocationList* list = g_LocationLists[kLocationStory];
    if (!list || n < 0 || n >= list->Count())
        return false;
    // The position is asked for relative to the agent's Mx and My, and adding the same two values
    // back makes it absolute. Both steps must use the same pair.
    list->GetScreenPosition(point->x, point->y, agent.Mx, agent.My, n);
    point->x += agent.Mx;
    point->y += agent.My;
    point->map = list->At(n).map;
    point->name = list->At(n).name.c_str();
    return true;
}

TPoint AgentPoint(const CAgent& agent)
{
    return {agent.TrueX(), agent.TrueY(), agent.CurrentMap, agent.m_name.c_str()};
}

// The end of a ray from the point, else a free cell near it; the point
// itself when both fail.
TPoint RayOrNearby(TPoint from, int32_t distance, int32_t angle)
{
    // Without a cell manager neither search can run, so callers get the starting point back and
    // place the agent there.
    if (!g_CellManager)
        return from;
    TPoint end = from;
    if (g_CellManager->TraceRay(from.x, from.y, distance, float(angle), &end.x, &end.y, kRayMask))
        return end;
    // The failed trace may have written to the end point, so the search for a free cell starts
    // over from the original position.
    end = from;
    g_CellManager->FindNearbyFreeCell(&end.x, &end.y, kFreeMask);
    return end;
}

// Angle (degrees) at which the target lies seen from the agent, as the
// range moves measure it.
float RangeAngle(const CAgent& agent, const CAgent& other)
{
    const double dx = other.TrueX() - agent.TrueX();
    const double dy = other.TrueY() - agent.TrueY();
    const double length = std::sqrt(dx * dx + dy * dy);
    // acos gives only 0 to 180 degrees, so a target lower on the map (greater y) is mirrored into
    // the other half. After the quarter turn below, the result lies above 0 and up to 360. A
    // target straight above goes 90, 0, 360; to the left 180, 90; straight below 90, 270, 180; to
    // the right 0, -90, 270. Two agents on the same spot also get 270, because a zero length skips
    // the division.
    double a = length > 0 ? std::acos(dx / length) * 180.0 / M_PI : 0.0;
    if (agent.TrueY() < other.TrueY())
        a = 360.0 - a;
    a -= 90.0;
    if (a <= 0)
        a += 360.0;
    return float(a);
}

// Statements 43 and 92: a move to a cell at `rayLength` from the other
// agent; `map` is where teleports go.
void MoveToNpcRange(CAgent& agent, const CAgent& other, int32_t rayLength, int32_t map)
{
    // Tries three things in turn: the end of a ray from the other agent, a free cell near that
    // agent, and a teleport. The teleport is used when no cell was free or no path leads to the
    // chosen one. Without a cell manager the target is the other agent's own position.
    const TPoint from = AgentPoint(other);
    TPoint target = from;
    bool found = true;
    if (g_CellManager &&
        !g_CellManager->TraceRay(from.x, from.y, rayLength, RangeAngle(agent, other), &target.x, &target.y, kRayMask)) {
        // The search starts from the other agent's position again, not from wherever the failed
        // ray left the target.
        target = from;
        found = g_CellManager->FindFreeCell(&target.x, &target.y, kFreeMask, agent.TrueX(), agent.TrueY(), 2) != 0;
    }
    if (!found) {
        Trace(agent, "Teleporting %s because no cell free near other npc %s", agent.m_name.c_str(), from.name);
        AgentAct::SetPosition(agent, target.U(), target.V(), map);
    } else if (AgentAct::MoveTo(agent, target.U(), target.V())) {
        Trace(agent, "Moving %s to other npc %s", agent.m_name.c_str(), from.name);
    } else {
        Trace(agent, "Teleporting %s because no path found to cell near other npc %s", agent.m_name.c_str(),
              from.name);
        AgentAct::SetPosition(agent, target.U(), target.V(), map);
    }
    // The walking flag is dropped whether the agent got a path or was teleported, as the other
    // move statements here do too.
    agent.StateFlags &= ~uint32_t(SF_Walking);
}

void MoveToLocation(CAgent& agent, const TPoint& target)
{
    // MoveTo is given only a cell, without a map. The location's map therefore counts only in the
    // teleport below, when no path was found.
    if (AgentAct::MoveTo(agent, target.U(), target.V())) {
        Trace(agent, "Moving %s to location %s", agent.m_name.c_str(), target.name);
    } else {
        Trace(agent, "No path found - teleporting %s to location %s", agent.m_name.c_str(), target.name);
        AgentAct::SetPosition(agent, target.U(), target.V(), target.map);
    }
    agent.StateFlags &= ~uint32_t(SF_Walking);
}

// Lives for a single statement: RunScript builds a new one for each pass, and Run reads pc and
// length once at the start. Operands are addressed from that saved pc, so they stay readable after
// Advance or a jump has changed the agent's ProgramCounter.
class TScriptStep {
public:
    explicit TScriptStep(CAgent& agent) : a(agent), name(agent.m_name.c_str()) {}

    // Carries out the statement at the program counter; true when the next
    // one runs in the same call.
    bool Run();

private:
    // A reference into the agent's live program, not a copy, so assigning to it rewrites the
    // script; statement 4 counts down that way. Only offsets below length are covered by the
    // bounds check in Run.
    int16_t& W(int n) { return a.m_program[size_t(pc + n)]; }
    // Computed from the saved pc, not from the current ProgramCounter. Calling it twice does no
    // harm, but it overwrites any jump made since the statement began. Statements that may cause
    // such a jump therefore advance first and act afterwards.
    void Advance() { a.ProgramCounter = int16_t(pc + length); }
    void Disable(const char* format, int32_t value = 0);
    // The value of a story variable named by a statement, or false (the
    // script disabled) when there is none.
    bool Variable(int32_t* value);
    // An agent index set by the story: null (and a trace) when no agent
    // has it.
    CAgent* StoryAgent(int32_t index);
    // True after a walk-to was pushed: the statement runs again at once.
    bool LeaveTo();
    void SetLocation();

    CAgent& a;
    const char* name;
    // Position of the statement being run. It stays put while ProgramCounter moves on.
    int32_t pc = 0;
    int32_t length = 0;
};

// The format receives the value first and the name second, so it must contain a %d followed by a
// %s. The caller has to leave Run at once, without advancing.
void TScriptStep::Disable(const char* format, int32_t value)
{
    char text[256];
    std::snprintf(text, sizeof text, format, value, name);
    Warning("%s; the script of npc %s has been stopped", text, name);
    DisableScript(a);
}

bool TScriptStep::Variable(int32_t* value)
{
    // The reference is a 32-bit value in operand words 1 and 2, so a statement that uses this must
    // be at least three words long. On failure the script is already stopped and the output value
    // is unset.
    const int32_t reference = ScriptLong(&W(1));
    TVarsEntry* entry = nullptr;
    if (!g_AgentManager || !g_AgentManager->Variables.FindBySaveNumber(reference, &entry) || !entry) {
        Disable("Unknown agent variable %d for npc %s", reference);
        return false;
    }
    *value = entry->value;
    return true;
}

CAgent* TScriptStep::StoryAgent(int32_t index)
{
    // A missing agent is only reported and does not stop the script, unlike an unknown variable.
    // The statement number is read from the saved pc, so it is right even when the caller has
    // already advanced, as the attack statements do.
    CAgent* other = AgentAt(index);
    if (!other)
        DebugPrint("Npc %s: no agent %d for statement %d", name, index, int32_t(W(0)));
    return other;
}

void TScriptStep::SetLocation()
{
    TPoint target;
    // While the agent is still preprocessing, it is placed only if both coordinates still hold the
    // start value. An agent that already has a real position keeps it and the statement is passed
    // over. Once statement 103 has cleared the flag, the statement places the agent every time.
    const bool placeholder = a.X == kAgentStartPosition && a.Y == kAgentStartPosition;
    if (LocationPoint(a, W(1), &target) && (placeholder || !(a.ExtraFlags & XF_Preprocess))) {
        Trace(a, "Setting %s at location %s", name, target.name);
        AgentAct::SetPosition(a, target.U(), target.V(), target.map);
    }
    Advance();
}

bool TScriptStep::LeaveTo()
{
    // Second and later visits to the statement: the walk-to behaviour is already in place and gets
    // one tick per call. When the tick has put another behaviour object in its place, the walk is
    // over and the script goes on. Until then the program counter stays here, so the same
    // statement runs again next frame.
    if ((a.StateFlags & SF_WalkToPending) && a.m_behaviour) {
        // Kept only to compare addresses. The object may be gone after the tick, so it must not be
        // dereferenced.
        const CAgentBehaviour* before = a.m_behaviour.get();
        a.m_behaviour->Tick();
        if (a.m_behaviour.get() != before) {
            a.StateFlags &= ~uint32_t(SF_WalkToPending);
            Advance();
        }
        return false;
    }
    // First visit: drop any stale flag, pick a free cell near the location, push the walk-to
    // behaviour and try for a path. An unknown location just skips the statement.
    a.StateFlags &= ~uint32_t(SF_WalkToPending);
    TPoint target;
    if (!LocationPoint(a, W(1), &target)) {
        Advance();
        return false;
    }
    if (g_CellManager)
        g_CellManager->FindFreeCell(&target.x, &target.y, kFreeMask, a.TrueX(), a.TrueY(), 1);
    Trace(a, "Leaving %s to location %s", name, target.name);
    a.PushWalkToBehaviour(target.U(), target.V(), target.map);
    const bool path = AgentAct::MoveTo(a, target.U(), target.V());
    a.StateFlags &= ~uint32_t(SF_Walking);
    // Only a promoted agent without a path flees. The distance grows with the configured screen
    // width: 640 gives 640 / 32 + 2 = 22, and 800 gives 27. Without a usable width, 640 is
    // assumed.
    if (a.IsPromoted() && !path)
        AgentAct::Flee(a, (g_Config && g_Config->width > 0 ? g_Config->width : 640) / 32 + 2);
    // The counter has not moved, so true makes RunScript enter this statement again in the same
    // call, now through the branch at the top, which gives the new behaviour its first tick. If
    // the flag was not set, the call ends and the statement starts afresh next time.
    return (a.StateFlags & SF_WalkToPending) != 0;
}

bool TScriptStep::Run()
{
    // ProgramCounter must already lie inside the program, because the opcode is read before any
    // check here. RunScript makes sure of that before each call.
    pc = a.ProgramCounter;
    const int32_t size = std::min<int32_t>(a.ProgramSize, int32_t(a.m_program.size()));
    const int16_t opcode = a.m_program[size_t(pc)];
    length = ScriptStatementLength(opcode);
    // A statement with no length, or one that would reach past the end, stops the script. This
    // check is what lets the cases below read their operands without further tests.
    if (length <= 0 || pc + length > size) {
        Disable("Damaged statement %d for npc %s", opcode);
        return false;
    }
    bool more = false;
    switch (opcode) {
    case 1: SetLocation(); break;
    case 2: case 120: {
        int32_t location = W(1);
        // For 120 the operand is a variable reference whose value is the location number; for 2
        // the operand is the number itself.
        if (opcode == 120 && !Variable(&location))
            return false;
        TPoint target;
        if (LocationPoint(a, location, &target))
            MoveToLocation(a, target);
        Advance();
        break;
    }
    case 3: case 122:
        if (a.IsPromoted()) {
            Trace(a, "Changing action to %d for %s", W(1), name);
            AgentAct::PlayAction(a, W(1), opcode == 3 ? 1 : 0);
        } else {
            Trace(a, "Action change %d skipped for %s because it was at agent priority level", W(1), name);
        }
        Advance();
        break;
    case 4:
        // The countdown is kept in the program: word 1 holds the frames left, word 2 the full
        // count. With 3 in both, the first two calls leave 2 and 1, and the third reaches 0,
        // restores 3 and advances. Without the restore, a wait inside a loop would work only the
        // first time round. A count of 0 or less passes on the first call.
        if (--W(1) > 0) {
            Trace(a, "Waiting %d frames for %s", W(1), name);
        } else {
            W(1) = W(2);
            Trace(a, "Waiting is over for %s", name);
            Advance();
        }
        break;
    case 7:
        Trace(a, "Jumping to loop point %d for %s", a.LoopPoint, name);
        // The next statement waits for the next frame, so a loop takes at least one frame per
        // round.
        a.ProgramCounter = a.LoopPoint;
        break;
    case 8:
        if (const CAgent* other = StoryAgent(W(1))) {
            // The ray is three units longer than the other agent's sight, at 32 per unit: sight 5
            // gives 256. The agent is placed there directly, with no attempt at a path.
            const TPoint at = RayOrNearby(AgentPoint(*other), (AgentAct::Sight(*other) + 3) * 32, W(2));
            AgentAct::SetPosition(a, at.U(), at.V(), other->CurrentMap);
        }
        Advance();
        break;
    case 10: {
        // The words are signed, but the coordinates are not. Without the casts, any value above
        // 32767 would turn negative; 40000, for example, is stored as -25536.
        const TPoint target{uint16_t(W(1)), uint16_t(W(2)), a.CurrentMap, ""};
        char cell[32];
        std::snprintf(cell, sizeof cell, "%d,%d", target.U(), target.V());
        if (AgentAct::MoveTo(a, target.U(), target.V())) {
            Trace(a, "Moving %s to location %s", name, cell);
        } else {
            Trace(a, "No path found - teleporting %s to location %s", name, cell);
            AgentAct::SetPosition(a, target.U(), target.V(), a.CurrentMap);
        }
        a.StateFlags &= ~uint32_t(SF_Walking);
        Advance();
        break;
    }
    case 12:
        // The loop point is this statement itself, so every jump back runs it again and sets the
        // same position.
        a.LoopPoint = int16_t(pc);
        Trace(a, "Loop point set at %d for %s", pc, name);
        Advance();
        break;
    case 13:
        if (a.m_statistics) {
            CStatistics& v = *a.m_statistics;
            v.Hp = v.BaseHp = W(1);
            // The maximum is only ever raised. With a maximum of 50, setting 80 lifts it to 80,
            // while setting 20 lowers the current and base hitpoints and leaves 50.
            v.MaxHitpoints = std::max(v.MaxHitpoints, int32_t(W(1)));
        }
        Trace(a, "Npc %s changed current hitpoints to %d", name, W(1));
        Advance();
        break;
    case 14: {
        const int32_t id = ScriptLong(&W(1));
        const CAlignment* alignment = g_AlignmentManager ? g_AlignmentManager->FindAlignmentById(id) : nullptr;
        if (!alignment) {
            Disable("Can't find alignment with id %d for npc %s", id);
            return false;
        }
        a.m_alignment = alignment->Id;
        Trace(a, "Alignement for %s set to %s", name, alignment->Name.c_str());
        Advance();
        break;
    }
    case 18:
        // LeaveTo decides by itself when to advance, because the statement may last many frames.
        more = LeaveTo();
        break;
    case 23:
        if (a.m_statistics)
            a.m_statistics->Sight = a.m_statistics->BaseSight = W(1);
        Trace(a, "Npc %s changed sight to %d", name, W(1));
        Advance();
        break;
    case 28:
        Trace(a, "%s is following npc %s", name, NameOf(W(1)));
        AgentAct::Approach(a, W(1));
        Advance();
        break;
    case 42: {
        TPoint location;
        if (LocationPoint(a, W(1), &location)) {
            const TPoint at = RayOrNearby(location, 512, W(2));
            AgentAct::SetPosition(a, at.U(), at.V(), location.map);
        }
        Advance();
        break;
    }
    case 43:
        if (const CAgent* other = StoryAgent(W(1))) {
            // A walk is tried only when both agents are on the same map. Otherwise the agent is
            // put straight onto the other one's cell and the range operand is not used.
            if (other->CurrentMap == a.CurrentMap)
                MoveToNpcRange(a, *other, W(2) * 32, other->CurrentMap);
            else
                AgentAct::SetPosition(a, other->CellX(), other->CellY(), other->CurrentMap);
        }
        Advance();
        break;
    case 63:
        a.CurrentDialog = W(1);
        Trace(a, "Npc %s current dialog set to %d", name, W(1));
        Advance();
        break;
    case 65:
        // Only the low byte counts, so 300 becomes 44. In smooth mode it is then halved, rounding
        // down: 44 gives 22, and 1 gives 0.
        a.Walkspeed = uint8_t(W(1) & 0xFF);
        if (g_Config && g_Config->smooth)
            a.Walkspeed = uint8_t(a.Walkspeed / 2);
        Trace(a, "Npc %s changed walk speed to %d", name, a.Walkspeed);
        Advance();
        break;
    // Marks the start of a script frame for FindScriptFrame. Reached in the normal flow it does
    // nothing but use up a frame.
    case 78: Advance(); break;
    case 79:
        // The flag goes before the event is raised, so whatever handles the event finds the agent
        // outside its script frame.
        a.ExtraFlags &= ~uint32_t(XF_ScriptFrame);
        RaiseNpcScriptFrameEvent(a.Index, W(1), a.m_name.c_str());
        Trace(a, "Script frame finished for npc %s - Script frame Id is %d - Slave flag cleared", name, W(1));
        Advance();
        break;
    case 80:
        if (a.m_magic) {
            Trace(a, "%s is casting spell %d on npc %s", name, W(1), NameOf(W(2)));
            if (!AgentAct::CastSpell(a, W(1), W(2)))
                Trace(a, "Failed casting %d on %d for %s", W(1), W(2), name);
        } else {
            Trace(a, "Can't cast spell because %s does not have magic component (use has magic)", name);
        }
        Advance();
        break;
    case 81: case 82:
        if (opcode == 81)
            a.ExtraFlags |= XF_CannotDie;
        else
            a.ExtraFlags &= ~uint32_t(XF_CannotDie);
        Trace(a, opcode == 81 ? "Npc %s cannot die" : "Npc %s can die", name);
        Advance();
        break;
    // Only stores the type. The inventory is replaced by statement 84, so a type set after that
    // statement has no effect until the next one.
    case 83: a.InventoryType = W(1); Advance(); break;
    case 84:
        a.InventoryLevel = W(1);
        AgentAct::ReplaceInventory(a, a.InventoryLevel, a.InventoryType);
        Advance();
        break;
    case 85:
        // Advance first: the new behaviour may not take the program's place.
        Advance();
        Trace(a, "Behavior %d assigned to %s", W(1), name);
        a.SetBehaviour(W(1), -1, -1);
        break;
    case 86:
        // Advancing after the tick would overwrite any change the behaviour made to the program
        // counter.
        Advance();
        if (a.m_behaviour) {
            Trace(a, "Processing behavior for %s", name);
            a.m_behaviour->Tick();
        } else {
            Trace(a, "Can't behave because no behavior was defined for %s", name);
        }
        break;
    case 87:
        // An out-of-range spell number changes nothing, but it is still traced and the script goes
        // on.
        if (W(1) >= 0 && W(1) < kSpellCount)
            a.ClassValues.SpellLevels[W(1)] = uint8_t(W(2));
        Trace(a, "Spell %d level set to %d for %s", W(1), W(2), name);
        Advance();
        break;
    case 88:
        if (W(1) >= 0 && W(1) < 32 * kSpellMaskWords) {
            // Each word of the set holds 32 spells: spell 37 is bit 5 of word 1. Both sets are
            // changed together so that known and learned spells agree.
            const uint32_t bit = 1u << (W(1) % 32);
            for (uint32_t* set : {a.ClassValues.SpellKnowledge, a.ClassValues.SpellLearned}) {
                if (W(2))
                    set[W(1) / 32] |= bit;
                else
                    set[W(1) / 32] &= ~bit;
            }
        }
        Trace(a, W(2) ? "Npc %s learns spell %d" : "Npc %s forgets spell %d", name, W(1));
        Advance();
        break;
    case 89: {
        // Two bytes for each of the 63 text words plus the closing zero, the size ScriptText
        // requires.
        char text[2 * kScriptTextWords + 1];
        ScriptText(&W(0), text);
        if (a.IsPromoted() && HasVisualizer(a)) {
            Trace(a, "Npc %s says %s", name, text);
            AgentAct::DebugText(a, text);
        } else {
            Trace(a, "Npc %s does NOT say %s because not promoted", name, text);
        }
        Advance();
        break;
    }
    case 90:
        if (a.IsPromoted()) {
            Trace(a, "Npc %s forced to sleep", name);
            AgentAct::PlayAction(a, 10, 1);
            if (HasVisualizer(a))
                AgentAct::PlaySound(a, 27);
        } else {
            Trace(a, "Npc %s sleep skipped because not promoted", name);
        }
        Advance();
        break;
    case 91: case 102: {
        int32_t target = W(1);
        if (opcode == 102 && !Variable(&target))
            return false;
        // An attack also ends the script frame, but unlike statement 79 it raises no frame event.
        // With an unknown variable the flag stays as it was, since the script has been stopped
        // before this point.
        a.ExtraFlags &= ~uint32_t(XF_ScriptFrame);
        Advance();
        if (CAgent* other = StoryAgent(target)) {
            Trace(a, opcode == 91 ? "Npc %s attacks %s" : "Dynamic:Npc %s attacks %s", name, NameOf(target));
            // Only the fixed attack makes both sides non-peaceful. The one aimed through a
            // variable leaves their flags alone.
            if (opcode == 91) {
                a.SetPeaceful(false);
                other->SetPeaceful(false);
            }
            AgentAct::StartFight(a, target, 0);
        }
        break;
    }
    case 92:
        if (const CAgent* other = StoryAgent(W(1)))
            MoveToNpcRange(a, *other, AgentAct::Sight(a) * 16, a.CurrentMap);
        Advance();
        break;
    case 93: case 94:
        if (opcode == 93)
            a.ExtraFlags |= XF_SeeingTriggersEvent;
        else
            a.ExtraFlags &= ~uint32_t(XF_SeeingTriggersEvent);
        Advance();
        break;
    case 95: case 121: {
        int32_t target = W(1);
        if (opcode == 121 && !Variable(&target))
            return false;
        const CAgent* other = StoryAgent(target);
        if (other && a.IsPromoted() && other->IsPromoted()) {
            Trace(a, "Npc %s looking at %s", name, NameOf(target));
            AgentAct::FaceAgent(a, target);
        } else {
            Trace(a, "Npc %s cannot look at %s because it is not promoted", name, NameOf(target));
        }
        Advance();
        break;
    }
    case 96:
        a.ExtraFlags |= XF_SeesAll;
        Trace(a, "Npc %s sees all", name);
        Advance();
        break;
    case 97:
        Trace(a, "Npc %s triggers next monologue line", name);
        AgentAct::NextMonologueLine();
        Advance();
        break;
    case 98:
        if (a.IsPromoted() && HasVisualizer(a)) {
            CVisualizer& v = *static_cast<CNpc&>(a).m_visualizer;
            // Keeps the direction within 0 to 15: 17 becomes 1, and -1 becomes 255 and then 15.
            // Setting the current and the target facing together turns the agent at once.
            v.facing = v.targetFacing = (W(1) & 0xFF) % 16;
            Trace(a, "Npc %s looks in direction %d", name, W(1));
        } else {
            Trace(a, "Npc %s can't look in direction %d because it's not promoted", name, W(1));
        }
        Advance();
        break;
    case 99:
        a.Tactic1 = W(1);
        a.Tactic2 = W(2);
        Trace(a, "Npc %s tactics set to %d,%d", name, W(1), W(2));
        Advance();
        break;
    case 100:
        if (W(1))
            a.StateFlags |= SF_FightMode;
        else
            a.StateFlags &= ~uint32_t(SF_FightMode);
        Trace(a, W(1) ? "Npc %s set to fight mode" : "Npc %s set to peace mode", name);
        Advance();
        break;
    case 101: {
        int32_t target = 0;
        if (!Variable(&target))
            return false;
        if (const CAgent* other = StoryAgent(target)) {
            TPoint cell = AgentPoint(*other);
            // Without a cell manager the other agent's own cell is used. A search that finds
            // nothing goes straight to the teleport, without trying a path.
            const bool free = !g_CellManager ||
                              g_CellManager->FindFreeCell(&cell.x, &cell.y, kFreeMask, a.TrueX(), a.TrueY(), 1);
            if (free && AgentAct::MoveTo(a, cell.U(), cell.V())) {
                Trace(a, "Dynamical move of npc %s to other npc %s", name, other->m_name.c_str());
            } else {
                Trace(a, "No path for dynamic move of npc %s to other npc %s - teleporting", name,
                      other->m_name.c_str());
                AgentAct::SetPosition(a, cell.U(), cell.V(), a.CurrentMap);
            }
            a.StateFlags &= ~uint32_t(SF_Walking);
        }
        Advance();
        break;
    }
    case 103:
        // From here on, statement 1 moves the agent even if it already has a position.
        a.ExtraFlags &= ~uint32_t(XF_Preprocess);
        Trace(a, "Npc %s preprocessing finished", name);
        Advance();
        break;
    case 104:
        Trace(a, "Npc %s sets zandre object %d visibility to %d", name, W(1), W(2));
        AgentAct::SetObjectVisibility(W(1), W(2));
        Advance();
        break;
    case 105:
        AgentAct::AddInstances(a, W(1), W(2));
        Advance();
        break;
    case 106:
        Trace(a, "Npc %s clears inventory", name);
        AgentAct::EmptyInventory(a);
        Advance();
        break;
    case 107:
        if (W(1))
            a.ExtraFlags &= ~uint32_t(XF_Invisible);
        else
            a.ExtraFlags |= XF_Invisible;
        Trace(a, "Npc %s visibility set to %d", name, W(1));
        AgentAct::RefreshSight();
        Advance();
        // Takes no frame of its own: the next statement runs in the same call.
        more = true;
        break;
    case 108:
        Trace(a, "%s is following the leader", name);
        // There is no advance, so the agent keeps following frame after frame until something
        // outside this statement moves the program counter, such as the start of a script frame.
        // Without a party member it simply waits here.
        if (CurrentPartyMember() >= 0)
            AgentAct::Approach(a, CurrentPartyMember());
        break;
    case 109:
        // Catches only a jump onto itself. Longer circles of jumps are stopped by the step budget
        // in RunScript, and a target outside the program is brought back there to the loop point
        // or to 0.
        if (W(1) == pc) {
            Disable("Infinite loop detected at %d for npc %s", pc);
            return false;
        }
        a.ProgramCounter = W(1);
        more = true;
        break;
    case 111:
        Trace(a, "Npc %s triggers event %d", name, W(1));
        RaiseNpcScriptEvent(a.Index, W(1));
        Advance();
        break;
    case 112:
        // The flag changes before the trace, so switching debugging on is reported and switching
        // it off is silent.
        if (W(1))
            a.ExtraFlags |= XF_ScriptDebug;
        else
            a.ExtraFlags &= ~uint32_t(XF_ScriptDebug);
        Trace(a, "Debugging for npc %s set to %d", name, W(1));
        Advance();
        break;
    case 113: {
        char text[2 * kScriptTextWords + 1];
        ScriptText(&W(0), text);
        Trace(a, "Npc %s log point : %s", name, text);
        Advance();
        break;
    }
    case 114:
        if (W(1))
            a.ExtraFlags |= XF_Repulsive;
        else
            a.ExtraFlags &= ~uint32_t(XF_Repulsive);
        Trace(a, "Npc %s repulsive flag: %d", name, W(1));
        Advance();
        break;
    case 115:
        AgentAct::ClearInventory(a);
        a.ClassValues.TreasureType = W(1);
        Trace(a, "Npc %s treasure type: %d", name, W(1));
        Advance();
        break;
    case 116:
        Trace(a, "Npc %s regenerated inventory", name);
        AgentAct::RegenerateInventory(a, 0);
        Advance();
        break;
    case 117:
        Trace(a, "Npc %s clear generated inventory", name);
        AgentAct::ClearInventory(a);
        Advance();
        break;
    case 118:
        if (auto* npc = dynamic_cast<CNpc*>(&a)) {
            Trace(a, "Npc %s clears path", name);
            npc->ClearPath();
        }
        Advance();
        break;
    case 119:
        AgentAct::SetRunning(a, W(1), 0);
        Advance();
        break;
    default:
        // Statements that take up words but have no case above are stepped over, at the cost of
        // one frame.
        Trace(a, "Npc %s command does nothing", name);
        Advance();
        break;
    }
    return more;
}

} // namespace

// A stopped script never reaches statement 103, so the preprocessing flag is cleared here as well.
// Starting a script frame does not lift the stop: RunScript still returns at once.
void DisableScript(CAgent& agent)
{
    agent.m_scriptDisabled = true;
    agent.ExtraFlags &= ~uint32_t(XF_Preprocess);
}

void CAgent::RunScript()
{
    // The smaller of the recorded size and the words really present is used, so that neither being
    // too large leads to a read past the program.
    const int32_t size = std::min<int32_t>(ProgramSize, int32_t(m_program.size()));
    if (size < 1 || m_scriptDisabled)
        return;
    for (int32_t steps = 0;; ++steps) {
        // Brings the counter into the program before the statement is read: to the loop point if
        // that is valid, otherwise to the start. It also covers a jump target or loop point
        // outside the program, set in the previous pass.
        if (ProgramCounter < 0 || ProgramCounter >= size)
            ProgramCounter = LoopPoint >= 0 && LoopPoint < size ? LoopPoint : 0;
        // Chained statements such as 107 and 109 can circle without ever ending the frame. The
        // budget turns that into a stopped script instead of a hang.
        if (steps >= kScriptStepBudget) {
            Warning("The script of npc %s runs on at %d without waiting; it has been stopped", m_name.c_str(),
                    ProgramCounter);
            DisableScript(*this);
            return;
        }
        const int16_t entry = ProgramCounter;
        const bool more = TScriptStep(*this).Run();
        if (m_scriptDisabled)
            return;
        // Running off the end continues at the loop point. If that is itself invalid, the check at
        // the top of the next pass corrects it.
        if (ProgramCounter >= size)
            ProgramCounter = LoopPoint;
        // Records whether the last statement moved the counter. It is cleared while a wait, a walk
        // or following the leader holds the script in place.
        if (ProgramCounter != entry)
            ExtraFlags |= XF_ScriptAdvanced;
        else
            ExtraFlags &= ~uint32_t(XF_ScriptAdvanced);
        if (!more)
            return;
        Trace(*this, "Parsing next line in same frame for %s", m_name.c_str());
    }
}

namespace {

// Position of the "script frame" statement of the frame, -1 when none.
int32_t FindScriptFrame(const CAgent& agent, int32_t frameId)
{
    const int32_t size = std::min<int32_t>(agent.ProgramSize, int32_t(agent.m_program.size()));
    int32_t at = 0;
    // Steps from statement to statement by length instead of searching the words, because an
    // operand or packed text may happen to hold 78. The first match wins. A damaged statement ends
    // the search, since the start of the next one can't be known.
    for (int32_t n = 0; n < kScriptStatementLimit && at < size; ++n) {
        const int16_t opcode = agent.m_program[size_t(at)];
        const int32_t length = ScriptStatementLength(opcode);
        if (length <= 0 || at + length > size)
            break;
        if (opcode == 78 && agent.m_program[size_t(at) + 1] == frameId)
            return at;
        at += length;
    }
    return -1;
}

// Steps 2 to 4 of a frame start; false for an unknown frame.
bool EnterScriptFrame(CAgent& agent, int32_t frameId)
{
    // The lookup comes before any change, so an unknown frame leaves the agent exactly as it was.
    const int32_t at = FindScriptFrame(agent, frameId);
    if (at < 0)
        return false;
    // Execution resumes behind the marker, so the frame's first real statement runs on the next
    // call.
    agent.ProgramCounter = int16_t(at + ScriptStatementLength(78));
    agent.ExtraFlags |= XF_ScriptFrame;
    // A walk begun by statement 18 is abandoned. If the flag were left set, a statement 18 inside
    // the frame would take its "already walking" branch and never set out for its own location.
    if (agent.StateFlags & SF_WalkToPending) {
        agent.StateFlags &= ~uint32_t(SF_WalkToPending);
        g_BehaviourHooks.restoreParked(agent);
    }
    if (agent.m_fight)
        AgentAct::StopFight(agent);
    return true;
}

} // namespace

void CAgent::StartScriptFrame(int32_t frameId)
{
    if (!EnterScriptFrame(*this, frameId)) {
        Trace(*this, "Agent (non promoted) %s script frame %d startup failed !!!", m_name.c_str(), frameId);
        return;
    }
    Trace(*this, "Agent (non promoted) %s script frame %d started", m_name.c_str(), frameId);
}

void CNpc::StartScriptFrame(int32_t frameId)
{
    if (!EnterScriptFrame(*this, frameId)) {
        Trace(*this, "Npc (promoted) %s script frame %d startup failed !!!", m_name.c_str(), frameId);
        return;
    }
    // A promoted agent may be in the middle of an action. It is finished and the agent made to
    // stand before the sequence is destroyed, and the old path is dropped so that it does not walk
    // on into the frame.
    if (m_actionSequence) {
        m_actionSequence->Finish();
        AgentAct::StandStill(*this);
        m_actionSequence.reset();
    }
    ClearPath();
    Trace(*this, "Npc (promoted) %s script frame %d started", m_name.c_str(), frameId);
}

namespace {

void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// One call adds at most 255 characters; anything longer is cut, including its line break.
void Append(std::string& text, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

const char* LocationName(int32_t n)
{
    // An unknown location is listed as "?", under the same bounds that make LocationPoint refuse
    // it.
    const CLocationList* list = g_LocationLists[kLocationStory];
    return list && n >= 0 && n < list->Count() ? list->At(n).name.c_str() : "?";
}

// The line of the statement at `pc` (its words `w`).
void ListStatement(CAgent& agent, std::string& text, const int16_t* w)
{
    switch (w[0]) {
    case 1: Append(text, "Set location %s\n", LocationName(w[1])); break;
    case 2: Append(text, "Move to location %s", LocationName(w[1])); break;
    case 3: Append(text, "Change action to %d\n", w[1]); break;
    // Shows the frames still left, not the full count, because a running wait counts down in this
    // very word.
    case 4: Append(text, "Wait %d frames\n", w[1]); break;
    case 7: Append(text, "jump to loop point\n"); break;
    // Decodes the operands as unsigned, just as statement 10 does when it runs, so both give the
    // same cell.
    case 10: Append(text, "Move to coords %d,%d\n", CellU(uint16_t(w[1]), uint16_t(w[2])), CellV(uint16_t(w[2]))); break;
    case 12: Append(text, "set loop point\n"); break;
    case 14: {
        const CAlignment* alignment = g_AlignmentManager ? g_AlignmentManager->FindAlignmentById(ScriptLong(w + 1)) : nullptr;
        Append(text, "set alignment %s\n", alignment ? alignment->Name.c_str() : "?");
        break;
    }
    case 23: Append(text, "set sight %d\n", w[1]); break;
    case 28: Append(text, "follow npc %s\n", NameOf(w[1])); break;
    case 63: Append(text, "set dialog to %d\n", agent.CurrentDialog); break;
    case 65: Append(text, "set walk speed %d\n", w[1]); break;
    case 78: Append(text, "start script frame\n"); break;
    case 79: Append(text, "script frame finished (Id=%d)\n", w[1]); break;
    case 80: Append(text, "cast spell %d on npc %s\n", w[1], NameOf(w[2])); break;
    case 81: Append(text, "npc cannot die\n"); break;
    case 82: Append(text, "npc can die\n"); break;
    case 83: Append(text, "set inventory type %d\n", w[1]); break;
    case 84:
        agent.InventoryLevel = w[1];
        Append(text, "set inventory level %d\n", w[1]);
        break;
    case 85: Append(text, "set behavior %d\n", w[1]); break;
    case 86: Append(text, "Behave\n"); break;
    case 87: Append(text, "Spell %d level set to %d\n", w[1], w[2]); break;
    case 88: Append(text, w[2] ? "learns spell %d\n" : "forgets spell %d\n", w[1]); break;
    case 89: case 113: {
        char said[2 * kScriptTextWords + 1];
        ScriptText(w, said);
        Append(text, w[0] == 89 ? "say %s\n" : "log point %s\n", said);
        break;
    }
    case 90: Append(text, "force sleep\n"); break;
    case 91: Append(text, "Attack %s\n", NameOf(w[1])); break;
    case 92: Append(text, "Move to other npc %s\n", NameOf(w[1])); break;
    case 93: Append(text, "seeing triggers event\n"); break;
    case 94: Append(text, "seeing does not trigger event\n"); break;
    case 95: Append(text, "look at %s\n", NameOf(w[1])); break;
    case 96: Append(text, "sees all\n"); break;
    case 97: Append(text, "next monologue line\n"); break;
    case 98: Append(text, "look in direction %d\n", w[1]); break;
    case 99: Append(text, "set tactics %d,%d\n", w[1], w[2]); break;
    case 100: Append(text, w[1] ? "set fight mode\n" : "clear fight mode\n"); break;
    case 101: case 102: {
        TVarsEntry* entry = nullptr;
        // The variable is looked up at the time of listing, so the name shown is the present
        // target and may differ when the statement runs.
        const bool known = g_AgentManager && g_AgentManager->Variables.FindBySaveNumber(ScriptLong(w + 1), &entry) && entry;
        Append(text, w[0] == 101 ? "dynamic move to %s\n" : "Dynamic attack %s\n", known ? NameOf(entry->value) : "?");
        break;
    }
    case 103: Append(text, "end preprocessing\n"); break;
    case 104: Append(text, "Set zandre object %d visibility to %d\n", w[1], w[2]); break;
    case 105: Append(text, "Add %d instances of object class %d to inventory\n", w[1], w[2]); break;
    case 106: Append(text, "clear inventory\n"); break;
    case 107: Append(text, w[1] ? "clear invisible\n" : "set invisible\n"); break;
    case 108: Append(text, "follow leader\n"); break;
    case 109: Append(text, "goto %d\n", w[1]); break;
    case 111: Append(text, "Trigger event %d\n", w[1]); break;
    case 112: Append(text, "debug %d\n", w[1]); break;
    case 114: Append(text, "set repulsive %d\n", w[1]); break;
    case 115: Append(text, "set treasure type %d\n", w[1]); break;
    case 116: Append(text, "regenerate inventory\n"); break;
    case 117: Append(text, "clear generated inventory\n"); break;
    case 118: Append(text, "clear path\n"); break;
    // Also reached by statements that do run but have no line of their own here, such as 8, 42 and
    // 43.
    default: Append(text, "debug code not implemented - function is working\n"); break;
    }
}

} // namespace

void CAgent::ListScript(std::string& text, int32_t count)
{
    const int16_t saved = ProgramCounter;
    // The Story field shows 1 when the agent's SF_Peaceful flag is set.
    Append(text, "\r%c%s - pc =%d (Story=%d)\n", 4, m_name.c_str(), ProgramCounter,
           (StateFlags & SF_Peaceful) ? 1 : 0);
    const int32_t size = std::min<int32_t>(ProgramSize, int32_t(m_program.size()));
    // The listing follows the order of execution from the current statement, not the order in the
    // program, so a short loop appears several times until the count is used up. Nothing is run: a
    // "set loop point" on the way does not move LoopPoint, and jumps back use the one in force
    // now.
    int32_t pc = ProgramCounter;
    for (int32_t n = 0; n < count && size > 0; ++n) {
        if (pc < 0 || pc >= size)
            pc = LoopPoint >= 0 && LoopPoint < size ? LoopPoint : 0;
        const int16_t* w = &m_program[size_t(pc)];
        const int32_t length = ScriptStatementLength(w[0]);
        if (length <= 0 || pc + length > size)
            break;
        // Listed positions are word offsets, the same numbers that goto operands and the loop
        // point use.
        Append(text, "%d :-", pc);
        ListStatement(*this, text, w);
        if (w[0] == 109)
            pc = w[1];
        else if (w[0] == 7)
            pc = LoopPoint;
        else
            pc += length;
    }
    ProgramCounter = saved;
}
