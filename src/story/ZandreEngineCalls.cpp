// The engine module's calls on spells and effects, agents, the game's own
// switches and the plates, and its queries on agent variables and the
// party's statistics.
#include "story/ZandreEngineFunction.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentPlateSeams.h"
#include "agents/AgentRecord.h"
#include "agents/AlignmentManager.h"
#include "agents/EggManager.h"
#include "agents/Visualizer.h"
#include "core/Error.h"
#include "core/MessageManager.h"
#include "core/RandomTable.h"
#include "core/ShellState.h"
#include "core/SpellRequest.h"
#include "core/TimeOfDay.h"
#include "effects/AnimEffects.h"
#include "graphics/DrawCommands.h"
#include "graphics/VorskedBinding.h"
#include "graphics/ScreenFade.h"
#include "objects/ItemStatistic.h"
#include "rules/PartyManager.h"
#include "rules/SkillBar.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "sound/SoundManager.h"
#include "spells/MagicSemantic.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/ProjectileLaunch.h"
#include "story/ZandreGameHooks.h"
#include "world/CellManager.h"
#include "world/LocationList.h"
#include "world/TrapManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

enum : int32_t {
    kEngPortalSpell = 9,
    kEngPortalLevel = 20,
    kEngPlaceSpell = 11,
    kEngPlaceDistance = 10000,
    kEngPointSpell = 10,
    kEngAgentPointSpell = 20,
    kEngAgentSpell = 32,
    kEngStoryLevel = 99,
    kEngLineAnimation = 1691,
    kEngScatterAnimation = 5,
    kEngScatterList = 3,
    kEngAgentFlag108 = 0x20,
};

// The portal's request reaches its pair key.
constexpr int32_t kEngPortalRequestBytes = kPortalPairKeyByte + 4;

// Offsets and values of call 91's thirteen effects: dx, dy, start delay,
// launch value.
constexpr int32_t kEngScatter[13][4] = {
    {0, 0, 0, 0},     {40, 10, 2, 1},  {120, 4, 0, 1},  {160, -15, 3, 0}, {-35, 50, 2, 0},
    {0, 50, 2, 1},    {40, 60, 3, 1},  {85, 42, 1, 1},  {120, 54, 0, 0},  {-35, 110, 0, 0},
    {0, 105, 2, 1},   {85, 95, 3, 1},  {160, 90, 0, 0},
};

// The fixed scene of call 96: the centre of its lines and rings, the ends
// of the lines, and the flames that follow the ring (map x, y, start after
// the ring, flag).
constexpr int32_t kEngSceneList = 2;
constexpr int32_t kEngSceneLineEnds[4][2] = {{25810, 38712}, {25496, 38716}, {25669, 38535}, {25991, 38534}};
constexpr int32_t kEngSceneCentre[2] = {25746, 38781};
constexpr float kEngSceneLineSpacing = 48.0f;
constexpr int32_t kEngSceneRingAnimation = 138;
constexpr float kEngSceneRingStep = 32.0f;
constexpr int32_t kEngSceneRingRadius = 64;
constexpr float kEngSceneRingAngle = 0.8f;
constexpr int32_t kEngSceneFlameAnimation = 217;
constexpr int32_t kEngSceneFlames[13][4] = {
    {25646, 38631, 16, 0}, {25686, 38641, 18, 2}, {25766, 38635, 16, 1}, {25806, 38616, 19, 0},
    {25611, 38681, 18, 0}, {25646, 38681, 18, 1}, {25686, 38691, 19, 1}, {25731, 38673, 17, 1},
    {25766, 38685, 16, 0}, {25611, 38741, 16, 0}, {25646, 38736, 18, 1}, {25731, 38726, 19, 1},
    {25806, 38721, 16, 0},
};
// Call 95's arcs: animation, list, and how far and how high they reach.
constexpr int32_t kEngArcAnimation = 212;
constexpr int32_t kEngArcList = 2;
constexpr int32_t kEngArcReach = 40;

// Holds a point after MapToWorld. The line, ring and arc patterns take such points, while the
// animation effects created directly here are given map coordinates.
struct TEngWorldPoint {
    int32_t x, y, z;
};

// MapToWorld changes its arguments in place, so the inputs go into p first and the caller's map
// values stay as they were.
TEngWorldPoint EngWorld(int32_t mapX, int32_t mapY, int32_t height)
{
    TEngWorldPoint p{mapX, mapY, height};
    MapToWorld(p.x, p.y, p.z);
    return p;
}

// Lines from the scene's centre to its four ends and to four points around
// it, at random.
void ZandreSceneLines(int32_t animation, int32_t repeats, int32_t delay)
{
    const TEngWorldPoint from = EngWorld(kEngSceneCentre[0], kEngSceneCentre[1], 0);
    const auto line = [&](int32_t mapX, int32_t mapY) {
        const TEngWorldPoint to = EngWorld(mapX, mapY, 0);
        SpawnLinePattern(from.x, from.y, from.z, to.x, to.y, to.z, animation, kEngSceneList, kEngSceneLineSpacing,
                         delay, nullptr, repeats);
    };
    for (const auto& end : kEngSceneLineEnds)
        line(end[0], end[1]);
    for (int i = 0; i < 4; ++i) {
        // Bits 0 and 1 of i pick the signs of dx and dy, which puts one line in each quadrant.
        // With a non-negative Rand the positive side spans 61 to 100 and the negative side -60 to
        // -99; i = 1 gives a positive dx and a negative dy.
        const int32_t dx = (i & 1) ? 100 - Rand() % 40 : -(60 + Rand() % 40);
        const int32_t dy = (i & 2) ? 100 - Rand() % 40 : -(60 + Rand() % 40);
        line(kEngSceneCentre[0] + dx, kEngSceneCentre[1] + dy);
    }
}

// A ring around the centre, then the flames, each starting after the ring.
void ZandreSceneRing(int32_t firstDelay)
{
    // The ring sits 64 map units further along y than the centre of the lines, at 38845. The shift
    // is made before the conversion, so it is in map units.
    const TEngWorldPoint at = EngWorld(kEngSceneCentre[0], kEngSceneCentre[1] + 64, 0);
    const int32_t frames = SpawnRingPattern(at.x, at.y, at.z, kEngSceneRingAnimation, kEngSceneList, kEngSceneRingStep,
                                            firstDelay, kEngSceneRingRadius, kEngSceneRingRadius, kEngSceneRingAngle,
                                            nullptr);
    // The ring's return value is the base of the flame delays: if it were 50, the first flame
    // would start at 66. The ring therefore has to be spawned first. No pointer to a flame is
    // kept, so nothing here can stop one later.
    for (const auto& flame : kEngSceneFlames)
        new CDelayedAnimEffect(float(flame[0]), float(flame[1]), 0.0f, kEngSceneFlameAnimation, kEngSceneList,
                               frames + flame[2], flame[3]);
}

// A null node drops the value, which lets a query offer more answers than the story has nodes for.
void EngWrite(TZanArgument* node, int32_t value)
{
    if (node)
        *node = TZanArgument::Int(value);
}

// The spell calls ignore this result, so a cast that fails in the hook still counts as a handled
// call.
int32_t EngCast(CSpellRequest& request)
{
    return g_SpellEngineHooks.castAgentSpell(request);
}

// Fills four consecutive words in the order x, y, height, map; the caller must supply room for
// four.
void EngSetPoint(int32_t* at, int32_t x, int32_t y, int32_t height, int32_t map)
{
    at[0] = x;
    at[1] = y;
    at[2] = height;
    at[3] = map;
}

// Null stands for a missing manager, a missing name or an unknown name alike, so callers report
// the three the same way. A non-null answer also proves that g_AlignmentManager exists.
const CAlignment* EngAlignment(const char* name)
{
    return g_AlignmentManager && name ? g_AlignmentManager->FindAlignment(name) : nullptr;
}

// The party's current member when it is a party member with character
// statistics, recomputed; null otherwise.
CAgent* EngCurrentMember(CCharacterStatistics** stats)
{
    *stats = nullptr;
    CAgent* agent = g_PartyManager && g_AgentManager ? g_AgentManager->GetAgent(g_PartyManager->CurrentAgent())
                                                     : nullptr;
    // The IsCharacter test has to pass before the static_cast below is valid. Stats and agent are
    // handed back together or both null, so callers need to test just the returned agent.
    // Recompute runs before anyone reads the fields, so the answers reflect the current state.
    if (!agent || !(agent->StateFlags & SF_PartyMember) || !agent->m_statistics ||
        !agent->m_statistics->IsCharacter())
        return nullptr;
    *stats = static_cast<CCharacterStatistics*>(agent->m_statistics.get());
    (*stats)->Recompute();
    return agent;
}

} // namespace

// Experience still missing to the next level: ((L+1)^3 - (L+1)) * 1000 / 3
// minus the experience.
int32_t ZandreMissingExperience(int32_t level, int32_t experience)
{
    // The product is that of three consecutive integers, so dividing by 3 is exact. Level 2 with
    // 2500 experience: (27 - 3) * 1000 / 3 = 8000, less 2500 leaves 5500. Experience past the
    // threshold gives a negative answer: level 1 with 2500 yields -500.
    const int64_t next = int64_t(level) + 1;
    const int64_t needed = (next * next * next - next) * 1000 / 3 - experience;
    // The cubic outgrows int32 early: at level 186 with no experience the need is 2179672000,
    // which is cut to 2147483647.
    return int32_t(std::clamp<int64_t>(needed, INT32_MIN, INT32_MAX));
}

// The result has three meanings, shared by the other numbered handlers below: 1 for handled, even
// where nothing changed; 0 for refused; -1 for a number that is not this method's. A new case must
// keep -1 for unknown numbers alone.
int32_t CKELTARONZandreEngineFunction::SpellCall(int32_t number)
{
    switch (number) {
    case 1: {
        int32_t x = 0, y = 0, map = 0;
        if (!Location(1, &x, &y, &map, number))
            return 0;
        CSpellRequest request(kEngPortalRequestBytes);
        request.Type() = kEngPortalSpell;
        request.Level() = kEngPortalLevel;
        request.SourceId() = Int(2);
        request.Flags() = kSpellSourceNone | kSpellTargetPoint;
        EngSetPoint(request.Target(), x, y, 0, map);
        // The request was sized to end just past this word, so the key is its last value. The same
        // Int(2) also serves as source id, although the flags declare no source.
        request.words[kPortalPairKeyByte / 4] = Int(2);
        EngCast(request);
        return 1;
    }
    case 6: {
        // A negative index means the character argument was not usable; the test below then skips
        // Location altogether.
        const int32_t agent = Character(1, number);
        int32_t x = 0, y = 0, map = 0;
        if (agent < 0 || !Location(2, &x, &y, &map, number))
            return 0;
        // Word 14 is the engine's own; the type's values follow it.
        CSpellRequest request(kSpellRequestMinBytes + 20);
        // The 20 extra bytes are five words: the engine's own and P(1) to P(4). A further value
        // would need a larger request.
        request.Type() = kEngPlaceSpell;
        request.Level() = kEngStoryLevel;
        request.SourceId() = agent;
        // The agent is both source and target. The destination travels in P(1) to P(3) rather than
        // in Target(), since the flags name an agent and not a point.
        request.TargetId() = agent;
        request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        request.P(1) = x;
        request.P(2) = y;
        request.P(3) = map;
        request.P(4) = kEngPlaceDistance;
        EngCast(request);
        return 1;
    }
    case 8: {
        int32_t x = 0, y = 0, map = 0;
        if (!Location(1, &x, &y, &map, number))
            return 0;
        CSpellRequest request;
        request.Type() = kEngPointSpell;
        request.Level() = 1;
        request.SourceId() = -1;
        request.Flags() = kSpellSourceNone | kSpellTargetPoint;
        EngSetPoint(request.Target(), x, y, 0, map);
        EngCast(request);
        return 1;
    }
    case 51:
    case 52: {
        const int32_t index = Character(1, number);
        if (index < 0)
            return 0;
        // The dereference rests on Character: a non-negative index has to name an existing agent.
        const CAgent& agent = *g_AgentManager->GetAgent(index);
        CSpellRequest request;
        request.SourceId() = -1;
        // Call 51 copies the agent's position as it is now, so the spell is aimed at that spot
        // even if the agent moves on. Call 52 names the agent itself by index. The level also
        // differs: the story supplies it for 51, while 52 uses a fixed one.
        if (number == 51) {
            request.Type() = kEngAgentPointSpell;
            request.Level() = Int(2);
            request.Flags() = kSpellSourceNone | kSpellTargetPoint;
            EngSetPoint(request.Target(), agent.TrueX(), agent.TrueY(), agent.Height, agent.CurrentMap);
        } else {
            request.Type() = kEngAgentSpell;
            request.Level() = kEngStoryLevel;
            request.TargetId() = index;
            request.Flags() = kSpellSourceNone | kSpellTargetAgent;
        }
        EngCast(request);
        return 1;
    }
    default:
        return -1;
    }
}

int32_t CKELTARONZandreEngineFunction::EffectCall(int32_t number)
{
    switch (number) {
    case 49: {
        // Both ends start with the same height, argument 6; the two Location calls then fill in x
        // and y.
        int32_t from[3] = {0, 0, Int(6)};
        int32_t to[3] = {0, 0, Int(6)};
        if (!Location(1, &from[0], &from[1], number) || !Location(2, &to[0], &to[1], number))
            return 0;
        TProjectileLaunch launch;
        launch.launcherKind = Int(3);
        launch.damage = Int(4);
        launch.damageKind = Int(5);
        // Up to here the ends are map coordinates, afterwards world coordinates. The conversion
        // must come before the copy into launch, and must run once per point because it works in
        // place.
        for (int32_t* point : {from, to})
            MapToWorld(point[0], point[1], point[2]);
        for (int i = 0; i < 3; ++i) {
            launch.source[i] = from[i];
            launch.target[i] = to[i];
        }
        LaunchProjectile(launch);
        return 1;
    }
    case 77: {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!Location(1, &x0, &y0, number) || !Location(3, &x1, &y1, number))
            return 0;
        // Arguments 1 and 3 are the two ends and argument 2 is the height of both. The coordinates
        // go in as map values, without MapToWorld.
        new CLineAnimEffect(x0, y0, Int(2), x1, y1, Int(2), float(Int(4)));
        return 1;
    }
    case 78:
    case 79: {
        int32_t x = 0, y = 0;
        if (!Location(1, &x, &y, number))
            return 0;
        // The two calls take identical arguments and differ just in the effect class, so a change
        // to the argument order belongs in both branches.
        if (number == 78)
            new CSimpleAnimEffect(float(x), float(y), float(Int(2)), Int(3), Int(4), Int(5), Int(6), 0, -1);
        else
            new CUncoveredAnimEffect(float(x), float(y), float(Int(2)), Int(3), Int(4), Int(5), Int(6), 0, -1);
        return 1;
    }
    case 91:
        // The position comes as plain numbers in arguments 1 and 2, not as a location, so there is
        // nothing to refuse. With 1000 and 2000 the second entry lands at 1040, 2010 with a start
        // delay of 2.
        for (const auto& at : kEngScatter)
            new CDelayedAnimEffect(float(Int(1) + at[0]), float(Int(2) + at[1]), float(Int(3)), kEngScatterAnimation,
                                   kEngScatterList, at[2], at[3]);
        return 1;
    case 95: {
        int32_t x = 0, y = 0;
        if (!Location(1, &x, &y, number))
            return 0;
        // The ground stays 0 without a cell manager or when the point lies outside the valid
        // cells, which must be tested before CellAt. A floorHeight of 10 becomes a height of 40.
        int32_t ground = 0;
        if (g_CellManager && ValidCell(CellU(x, y), CellV(y)))
            ground = g_CellManager->CellAt(CellU(x, y), CellV(y)).floorHeight * 4;
        const TEngWorldPoint from = EngWorld(x, y, ground);
        // The second number of a pair is added to z, not y; y moves by +40 for all four arcs. The
        // first arc ends at x + 40, y + 40 and the same z, the third at the same x, y + 40 and z +
        // 40.
        const int32_t ends[4][2] = {{kEngArcReach, 0}, {-kEngArcReach, 0}, {0, kEngArcReach}, {0, -kEngArcReach}};
        for (const auto& end : ends)
            SpawnArcPattern(from.x, from.y, from.z, from.x + end[0], from.y + kEngArcReach, from.z + end[1],
                            kEngArcAnimation, kEngArcList, 0, nullptr);
        return 1;
    }
    case 96:
        // Five volleys of eight lines with delays 0, 20, 24, 30 and 36, then the ring at 40. The
        // four fixed ends repeat in every volley, but the other four lines are drawn afresh, so
        // calling the function again does not retrace them.
        ZandreSceneLines(209, 5, 0);
        ZandreSceneLines(209, 3, 20);
        ZandreSceneLines(209, 3, 24);
        ZandreSceneLines(210, 3, 30);
        ZandreSceneLines(211, 3, 36);
        ZandreSceneRing(40);
        return 1;
    case 100:
        // With no sound manager the call still counts as handled, so a story runs on without
        // sound.
        if (g_SoundManager)
            g_SoundManager->PlayOnce(Int(1), Int(2), Int(3), Int(4));
        return 1;
    case 101: {
        int32_t x = 0, y = 0;
        // The place is argument 5 because 1 to 4 are the sound's own values. It is converted to
        // world coordinates from height 0 before playing.
        if (!Location(5, &x, &y, number))
            return 0;
        int32_t height = 0;
        MapToWorld(x, y, height);
        if (g_SoundManager)
            g_SoundManager->PlayOnceAt(Int(1), Int(2), Int(3), Int(4), x, y, height, false);
        return 1;
    }
    default:
        return -1;
    }
}

int32_t CKELTARONZandreEngineFunction::AgentCall(int32_t number)
{
    switch (number) {
    case 33:
    case 37: {
        const char* context = Text(1);
        const char* name = Text(2);
        int32_t old = 0;
        // A missing text or an unknown variable counts as handled with nothing changed. These
        // calls do not create variables; that is left to call 38.
        if (!context || !name || !g_AgentManager || !g_AgentManager->Variables.GetValue(name, context, &old))
            return 1;
        // Call 33 insists that argument 3 is a character before anything is stored; call 37 stores
        // its handle without that test.
        if (number == 33 && Character(3, number) < 0)
            return 0;
        // The bare index is stored, without the handle's type. Queries 35 and 36 put a type back,
        // so a variable set by 33 should be read by 35, and one set by 37 by 36.
        g_AgentManager->Variables.SetValue(name, context, ZandreHandleIndex(uint32_t(Int(3))));
        return 1;
    }
    case 38: {
        const char* context = Text(1);
        const char* name = Text(2);
        if (!context || !name) {
            ZandreStoryLog("Zandre call 12:%d needs a context and a variable name", number);
            return 0;
        }
        int32_t old = 0;
        // An existing variable keeps its value, so repeating the call does not reset it. A new one
        // starts at 0, and the entries are renumbered after the addition.
        if (g_AgentManager && !g_AgentManager->Variables.GetValue(name, context, &old)) {
            g_AgentManager->Variables.Add(name, context, 0);
            g_AgentManager->Variables.NumberEntries();
        }
        return 1;
    }
    case 34: {
        const CAlignment* alignment = EngAlignment(Text(2));
        // A name the story gives that the alignments lack: the call is
        // refused.
        if (!alignment) {
            ZandreStoryLog("Unknown alignment in change group alignment %s", Text(2) ? Text(2) : "");
            return 0;
        }
        if (g_AgentManager)
            g_AgentManager->SetGroupAlignment(Int(1), alignment->Id);
        return 1;
    }
    case 26: {
        // The group's eggs hatch, and their monsters take the alignment.
        const CAlignment* alignment = EngAlignment(Text(2));
        if (!alignment) {
            ZandreStoryLog("Unknown alignment in set egg group (%s)", Text(2) ? Text(2) : "");
            return 0;
        }
        if (g_EggManager)
            g_EggManager->SpawnEggGroup(Int(1), alignment->Id);
        return 1;
    }
    case 40: {
        // Both names are checked before the relation is touched, so an unknown second name leaves
        // nothing half done.
        for (int32_t i : {1, 2})
            if (!EngAlignment(Text(i))) {
                ZandreStoryLog("Unknown alignment in set alignment relation (%s)", Text(i) ? Text(i) : "");
                return 0;
            }
        // No null test is needed for the manager: EngAlignment has just found both names through
        // it.
        g_AlignmentManager->SetRelationByName(Text(1), Text(2), Int(3));
        return 1;
    }
    case 103: {
        CAgent* member = g_PartyManager && g_AgentManager
                             ? g_AgentManager->GetAgent(g_PartyManager->CurrentAgent())
                             : nullptr;
        // Both sides must exist: the target in argument 1 and the party's current member, who has
        // to be in fight mode before the attack order is sent.
        if (!g_AgentManager || !g_AgentManager->GetAgent(Int(1)) || !member) {
            ZandreStoryLog("Zandre call 12:%d: no agent %d or no controlled party member", number, Int(1));
            return 0;
        }
        if (!(member->StateFlags & SF_FightMode))
            member->SetFightMode(1);
        if (g_MessageManager)
            g_MessageManager->OrderAttack(Int(1), 0);
        return 1;
    }
    case 76:
        if (g_AgentManager)
            g_AgentManager->RespawnEnabled = Int(1);
        return 1;
    case 108: {
        CAgent* first = g_AgentManager ? g_AgentManager->GetAgent(0) : nullptr;
        if (!first) {
            ZandreStoryLog("Zandre call 12:%d: there is no agent 0", number);
            return 0;
        }
        // The one bit is set or cleared and the agent's other flags are kept.
        if (Int(1) != 0)
            first->ExtraFlags |= kEngAgentFlag108;
        else
            first->ExtraFlags &= ~uint32_t(kEngAgentFlag108);
        return 1;
    }
    default:
        return -1;
    }
}

int32_t CKELTARONZandreEngineFunction::GameCall(int32_t number)
{
    switch (number) {
    case 27:
        g_ZandreGameHooks.setHeroLevel(Int(1));
        return 1;
    case 30:
        g_FrameGrabber.Release(g_TimeOfDay ? g_TimeOfDay->m_pulseCount : 0);
        return 1;
    case 32:
        g_ZandreGameHooks.shakeView(Int(1));
        return 1;
    case 53:
        if (!Text(1)) {
            ZandreStoryLog("Zandre call 12:%d needs a skill name", number);
            return 0;
        }
        // One point is granted ahead of the improvement, so it is on hand when ImproveSkillByName
        // runs. Without a skill set the call does nothing but still counts as handled.
        if (g_SkillSet) {
            g_SkillSet->AddSkillPoints(1);
            g_SkillSet->ImproveSkillByName(Text(1));
        }
        return 1;
    case 21:
        // What the setting does is the render library's.
        if (g_VorskedRenderer)
            g_VorskedRenderer->SetModeSetting(Int(1));
        return 1;
    case 50:
        // Sight tests muffle the sounds of agents the leader cannot see,
        // where the configuration has line of sight.
        g_VisualizerSightTests = Int(1) != 0;
        return 1;
    case 90:
        g_FadeBlack.Start(Int(1));
        return 1;
    case 92:
        if (g_SkillSet)
            g_SkillSet->BuildSkillBar();
        return 1;
    case 93:
        if (g_SkillSet) {
            // The arguments do not follow the button order: argument 1 sets the second tool
            // button, argument 2 the first and argument 3 the third.
            g_SkillSet->SetHudButton(kFirstToolButton + 1, Int(1));
            g_SkillSet->SetHudButton(kFirstToolButton, Int(2));
            g_SkillSet->SetHudButton(kFirstToolButton + 2, Int(3));
        }
        return 1;
    case 106:
        // The switch is the first HUD button word, saved with the skill set.
        if (g_SkillSet)
            g_SkillSet->hudButtonState[0] = 1;
        return 1;
    case 94:
        g_GameEndHooks.endToMainMenu();
        return 1;
    case 104: {
        int32_t x = 0, y = 0;
        if (!Location(2, &x, &y, number))
            return 0;
        CTrap* trap = g_TrapManager ? g_TrapManager->Trap(Int(1)) : nullptr;
        // An unknown trap is just warned about and the call counts as handled, whereas an unusable
        // location above refuses it.
        if (!trap) {
            Warning("Unknown trap %d in zandre execute trap", Int(1));
            return 1;
        }
        trap->Fire(x, y, 0, -1);
        return 1;
    }
    case 105:
        if (Int(1) < 0 || Int(1) > 2) {
            ZandreStoryLog("Zandre call 12:%d: no cut-scene %d", number, Int(1));
            return 0;
        }
        // The number is merely stored here; no cut-scene is started by this call itself.
        g_PendingCutScene = Int(1);
        return 1;
    default:
        return -1;
    }
}

int32_t CKELTARONZandreEngineFunction::PlateCall(int32_t number)
{
    switch (number) {
    case 2: {
        // The merchant is argument 2; argument 1 is not read.
        const int32_t merchant = Character(2, number);
        if (merchant < 0)
            return 0;
        g_ZandreGameHooks.openTrade(merchant, Int(3), Int(4), Int(5));
        return 1;
    }
    case 7:
        g_ZandreGameHooks.showDeusEx(Int(1));
        return 1;
    case 14:
        // Call numbers and slots are not in step: 14 sets slot 1, 15 slot 0 and 16 slot 2. Call 23
        // gives slots 3, 4 and 5 one shared value.
        g_ZandreGameHooks.setEnergySlot(1, Int(1));
        return 1;
    case 15:
        g_ZandreGameHooks.setEnergySlot(0, Int(1));
        return 1;
    case 16:
        g_ZandreGameHooks.setEnergySlot(2, Int(1));
        return 1;
    case 23:
        for (int32_t slot : {3, 4, 5})
            g_ZandreGameHooks.setEnergySlot(slot, Int(1));
        return 1;
    case 29:
        g_ZandreGameHooks.setInputLock(Int(1));
        return 1;
    case 48:
        g_ZandreGameHooks.closeStartScreen();
        return 1;
    case 56:
        g_ZandreGameHooks.closeTrade();
        return 1;
    case 75:
        g_ZandreGameHooks.finishTrade();
        return 1;
    case 80:
        // The -1 stands where call 81 passes a location index, so this note has no place attached.
        g_ZandreGameHooks.setNoteState(Int(1), Int(2), -1);
        return 1;
    case 81: {
        int32_t x = 0, y = 0;
        // Here and in calls 99 and 109, x and y are not used afterwards. Location serves as the
        // check that the argument names a location, before its index is taken from the handle.
        if (!Location(3, &x, &y, number))
            return 0;
        g_ZandreGameHooks.setNoteState(Int(1), Int(2), ZandreHandleIndex(uint32_t(Int(3))));
        return 1;
    }
    case 82:
        g_ZandreGameHooks.setQuestState(Int(1), Int(2));
        return 1;
    case 83:
        // Just the low eight bits are passed on: 300 arrives as 44.
        g_ZandreGameHooks.setQuestFlags(Int(1), Int(2) & 0xFF);
        return 1;
    case 84:
        if (!Text(2)) {
            ZandreStoryLog("Zandre call 12:%d needs a text", number);
            return 0;
        }
        g_ZandreGameHooks.setMonsterLogText(Int(1), Text(2));
        return 1;
    case 87:
        g_ZandreGameHooks.openTeleporters(Int(1) != 0 ? 1 : 0);
        return 1;
    case 88:
        // When the hook answers false, the setting is kept in g_DialogPlateCloseButton instead of
        // being lost.
        if (!g_ZandreGameHooks.showDialogCloseButton(Int(1) != 0 ? 1 : 0))
            g_DialogPlateCloseButton = Int(1) != 0;
        return 1;
    case 99: {
        int32_t x = 0, y = 0;
        if (!Location(1, &x, &y, number))
            return 0;
        if (!Text(2)) {
            ZandreStoryLog("Zandre call 12:%d needs a text", number);
            return 0;
        }
        const int32_t location = ZandreHandleIndex(uint32_t(Int(1)));
        // A location without a teleporter is logged, but the call still counts as handled; call
        // 109 refuses in the same situation. Reading the name for the log relies on Location
        // having accepted the argument.
        if (!g_ZandreGameHooks.setTeleporterText(location, Text(2)))
            ZandreStoryLog("Zandre call 12:%d: no teleporter at %s", number,
                           g_LocationLists[kLocationStory]->At(location).name.c_str());
        return 1;
    }
    case 102:
        g_ZandreGameHooks.closeDialogLog();
        return 1;
    case 109: {
        // The teleporter of location a1 becomes hidden (0), known (1) or
        // usable (2).
        int32_t x = 0, y = 0;
        if (!Location(1, &x, &y, number))
            return 0;
        // The state is checked before the hook is called, so a value outside 0 to 2 changes
        // nothing.
        if (Int(2) < 0 || Int(2) > 2) {
            ZandreStoryLog("Zandre call 12:%d: no teleporter state %d", number, Int(2));
            return 0;
        }
        const int32_t location = ZandreHandleIndex(uint32_t(Int(1)));
        if (!g_ZandreGameHooks.setTeleporterState(location, Int(2))) {
            ZandreStoryLog("Zandre call 12:%d: no teleporter at %s", number,
                           g_LocationLists[kLocationStory]->At(location).name.c_str());
            return 0;
        }
        return 1;
    }
    default:
        return -1;
    }
}

int32_t CKELTARONZandreEngineFunction::VariableQuery(int32_t number)
{
    if (number != 35 && number != 36)
        return -1;
    const char* context = Text(1);
    const char* name = Text(2);
    int32_t value = 0;
    // An unknown variable answers 0 and leaves argument 3 as it was, so the story must not read it
    // as a fresh value.
    if (!context || !name || !g_AgentManager || !g_AgentManager->Variables.GetValue(name, context, &value))
        return 0;
    // The stored index carries no type, so the query number decides it: 35 answers a character
    // handle, 36 a dialog handle.
    if (TZanArgument* node = Result(3))
        *node = TZanArgument::Handle(number == 35 ? kZanNpc : kZanDialog, value);
    return 1;
}

int32_t CKELTARONZandreEngineFunction::StatisticsQuery(int32_t number)
{
    // The switch below has a case for each number from 57 to 73; widening this range needs new
    // cases, or the query would succeed without writing anything.
    if (number < 57 || number > 73)
        return -1;
    CCharacterStatistics* s = nullptr;
    CAgent* member = EngCurrentMember(&s);
    // Having no suitable member is not a failure: the query succeeds with zeros. Up to three nodes
    // are written, even for queries that otherwise fill one or two.
    if (!member) {
        for (int32_t i : {1, 2, 3})
            EngWrite(Result(i), 0);
        return 1;
    }
    // a1, a2, a3 of the queries that give a current value twice and a base
    // value.
    const auto three = [this](int32_t a, int32_t b, int32_t c) {
        EngWrite(Result(1), a);
        EngWrite(Result(2), b);
        EngWrite(Result(3), c);
    };
    switch (number) {
    case 57: three(s->Level, s->Experience, ZandreMissingExperience(s->Level, s->Experience)); break;
    case 58: three(s->Hp, s->MaxHitpoints, s->BaseHp); break;
    case 59: three(s->Mana, s->MaxMana, s->BaseMana); break;
    case 60: three(s->Strength, s->Strength, s->BaseStrength); break;
    case 61: three(s->Dexterity, s->Dexterity, s->BaseDexterity); break;
    case 62: three(s->Intelligence, s->Intelligence, s->BaseIntelligence); break;
    case 63: three(s->Stamina, s->MaxStamina, s->BaseMaxStamina); break;
    case 64: three(s->Offense, s->Offense, s->BaseOffense); break;
    case 65: three(s->Defense, s->Defense, s->BaseDefense); break;
    case 66: {
        // The sums run over the whole equipment in 64 bits and are clamped at the end, so large
        // dice values cannot overflow on the way.
        int64_t low = 0, high = 0;
        for (const CItemStatistic* item : member->m_equipment) {
            if (!item)
                continue;
            // The lowest roll of a die is 1, so the low sum counts the dice, and the high sum
            // multiplies them by their sides. Two six-sided dice plus 3 add 5 and 15. An item with
            // diceType 0 adds diceAdd to both sums.
            low += (item->diceType != 0 ? item->numDice : 0) + item->diceAdd;
            high += int64_t(item->numDice) * item->diceType + item->diceAdd;
        }
        EngWrite(Result(1), int32_t(std::clamp<int64_t>(low, INT32_MIN, INT32_MAX)));
        EngWrite(Result(2), int32_t(std::clamp<int64_t>(high, INT32_MIN, INT32_MAX)));
        break;
    }
    case 67: EngWrite(Result(1), s->Armor); break;
    case 68: three(s->ResistanceToLightning, s->ResistanceToLightning, s->BaseResistanceToLightning); break;
    case 69: three(s->ResistanceToFire, s->ResistanceToFire, s->BaseResistanceToFire); break;
    case 70: three(s->ResistanceToPoison, s->ResistanceToPoison, s->BaseResistanceToPoison); break;
    case 71: three(s->ResistanceToSpirit, s->ResistanceToSpirit, s->BaseResistanceToSpirit); break;
    case 72:
        // The first answer comes from the agent, the second from its recomputed statistics: a
        // Strength of 25 gives 50.
        EngWrite(Result(1), member->ClassValues.CurrentWeight);
        EngWrite(Result(2), 2 * s->Strength);
        break;
    case 73: EngWrite(Result(1), member->GetInventoryValue()); break;
    default: break;
    }
    return 1;
}
