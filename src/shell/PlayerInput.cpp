/*
 * Turns each frame's mouse and keyboard state into orders for the party leader, starting from
 * ProcessWorldInput. Input passes through a fixed chain: input locks and pending requests, then
 * the plates, then picking the agent or object under the cursor, then a hold, release or click,
 * and last the scrolling or following of the view. A stage that consumes the input ends the frame,
 * so their order decides who wins. The stages share the cursor position taken at the start of the
 * frame, the picked, pressed and forced targets, and the walk-hold state, where -1 means no
 * target.
 */
#include "shell/Player.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentClass.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "agents/Visualizer.h"
#include "effects/CameraList.h"
#include "effects/EffectProcessor.h"
#include "gui/BMGui.h"
#include "graphics/ShroudMap.h"
#include "graphics/SpriteSorter.h"
#include "world/ObjectInstance.h"
#include "objects/ObjectManager.h"
#include "world/ParentObject.h"
#include "plates/PlateManager.h"
#include "platform/win32/WinUser.h"
#include "rules/PartyManager.h"
#include "core/Config.h"
#include "core/GameClock.h"
#include "core/MessageManager.h"
#include "shell/Mouse.h"
#include "shell/PlayerControllerSeams.h"
#include "shell/PlayerObjectHooks.h"
#include "agents/MessageCodes.h"
#include "agents/PartyOrders.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "spells/MagicSemantic.h"
#include "story/DialogWrapper.h"
#include "world/CellManager.h"
#include "world/World.h"

#include <cstdlib>

namespace {

constexpr int32_t kPlayerReach = kReachPixels;
constexpr int32_t kPlayerPortalSpell = 11;
constexpr int32_t kPlayerHighlightDelay = 4;
constexpr uint32_t kPlayerGoalMask = 3;
constexpr int32_t kPlayerGoalRings = 2;
constexpr uint32_t kPlayerShortHoldMs = 500;
constexpr uint32_t kPlayerLongHoldMs = 1000;
constexpr int32_t kPlayerClickSlack = 15;
constexpr uint32_t kPlayerDyingFlags = SF_Dying | SF_Dead;

// The high bit tells that the key is down right now; the low bit of the result is masked off.
bool PlayerKeyHeld(int key)
{
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

// The low bit is the toggle state, so this stays true after the key is released, until Caps Lock
// is pressed again.
bool PlayerCapsLock()
{
    return (GetKeyState(VK_CAPITAL) & 1) != 0;
}

bool PlayerCameraRuns()
{
    return g_CameraList && g_CameraList->IsRunning();
}

CAgent* PlayerInputAgent(int32_t index)
{
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

// Both ends of the range are checked, so -1 or an index past the last instance gives null and
// callers need only test the pointer.
CObjectInstance* PlayerInputObject(int32_t index)
{
    if (!g_ObjectManager || index < 0 || index >= g_ObjectManager->InstanceCount())
        return nullptr;
    return g_ObjectManager->Instance(index);
}

bool PlayerIsPartyMember(int32_t agent)
{
    return g_PartyManager && g_PartyManager->FindMember(agent) >= 0;
}

// Attacking or addressing an agent ends a pause through here; a walk order does not and is
// swallowed while paused.
void PlayerResumeClock()
{
    if (g_GameClock && g_GameClock->IsPaused())
        g_GameClock->Resume();
}

// A null agent, or one that is no party member, fails the cast and counts as not transformed.
bool PlayerTransformed(const CAgent* agent)
{
    const auto* member = dynamic_cast<const CPartyMember*>(agent);
    return member && member->Transformation.Transformed != 0;
}

bool PlayerRaiseSpell(int32_t spell)
{
    return spell == 32 || spell == 44;
}

// A running spell of the type cast by the agent.
bool PlayerCastsSpell(int32_t agent, int32_t type)
{
    if (!g_MagicSemantic || agent < 0)
        return false;
    return g_MagicSemantic->FindSpellBySource(agent, type, 0) >= 0;
}

// The player talks: a monologue plays or a conversation runs.
bool PlayerInConversation()
{
    return PlayerOrder::MonologuePlaying() || g_DialogWrapper.m_currentDialog != -1;
}

// Parent semantic 20 marks an item.
bool PlayerObjectIsInteresting(const CObjectInstance& object)
{
    if (HasSemantic(object.semantics, 18) || HasSemantic(object.semantics, 13) || HasSemantic(object.semantics, 14))
        return true;
    // The instance's own semantics did not qualify it, so its parent's defaults decide; the parent
    // index is range-checked before use.
    if (g_ObjectManager && object.parent >= 0 && object.parent < g_ObjectManager->ParentCount())
        return HasSemantic(g_ObjectManager->Parent(object.parent).defaults, 20);
    return false;
}

} // namespace

// Adds the view's offset to the cursor position stored for this frame: screen x 100 with a view x
// of 1200 gives world x 1300. ProcessWorldInput must have stored the position first.
bool CPlayer::CursorWorldPoint(int32_t* x, int32_t* y) const
{
    *x = m_frameMouseX + m_viewX;
    *y = m_frameMouseY + m_viewY;
    return true;
}

int32_t CPlayer::TelekinesisReachOf(int32_t object) const
{
    const CObjectInstance* instance = PlayerInputObject(object);
    const CAgent* leader = Leader();
    if (!instance || !leader)
        return 0;
    // Instance positions are relative to the view origin, while the leader's are not, so the
    // origin is added before the two are compared.
    const int32_t x = instance->x + (g_World ? g_World->ViewOriginX() : 0);
    const int32_t y = instance->y + (g_World ? g_World->ViewOriginY() : 0);
    return PlayerObjectOrder::TelekinesisReach(*leader, x, y, instance->tileSlot);
}

bool CPlayer::ObjectInReach(int32_t object, bool telekinesis) const
{
    const CObjectInstance* instance = PlayerInputObject(object);
    const CAgent* leader = Leader();
    if (!instance || !leader)
        return false;
    // Armed telekinesis gives its own reach to the objects it may move.
    const int32_t far = telekinesis ? TelekinesisReachOf(object) : 0;
    // A telekinesis reach of 0 means that the spell gives none for this object, and the ordinary
    // reach applies.
    const int32_t reach = far > 0 ? far : kPlayerReach;
    const int32_t originX = g_World ? g_World->ViewOriginX() : 0;
    const int32_t originY = g_World ? g_World->ViewOriginY() : 0;
    if (!g_ObjectManager)
        return OctagonalDistance(instance->x + originX - leader->TrueX(), instance->y + originY - leader->TrueY()) <=
               uint32_t(reach);
    // Measured to the object's footprint: a tall picture's corner lies far
    // above the foot that the leader stands by.
    const auto* npc = dynamic_cast<const CNpc*>(leader);
    // The visualizer's cube is passed only for a promoted leader that has one; otherwise -1 stands
    // in for it.
    const bool seen = leader->IsPromoted() && npc && npc->m_visualizer;
    // Here the leader is moved into the objects' coordinates by subtracting the origin, the
    // reverse of what TelekinesisReachOf does.
    return g_ObjectManager->CanReachObjectFrom(leader->TrueX() - originX, leader->TrueY() - originY, seen,
                                               seen ? npc->m_visualizer->cube : -1, instance, reach, false);
}

// Stricter than ObjectInReach: it measures to the instance's own position, not to its footprint,
// and gives no telekinesis reach.
bool CPlayer::ObjectNearLeader(int32_t object) const
{
    const CObjectInstance* instance = PlayerInputObject(object);
    const CAgent* leader = Leader();
    if (!instance || !leader)
        return false;
    const int32_t x = instance->x + (g_World ? g_World->ViewOriginX() : 0);
    const int32_t y = instance->y + (g_World ? g_World->ViewOriginY() : 0);
    return OctagonalDistance(x - leader->TrueX(), y - leader->TrueY()) <= uint32_t(kPlayerReach);
}

// Works with no highlight or a vanished agent too: the lookup then gives null and only the index
// is reset.
void CPlayer::RemoveAgentHighlight()
{
    if (auto* npc = dynamic_cast<CNpc*>(PlayerInputAgent(m_highlightedAgent)))
        if (npc->m_visualizer)
            npc->m_visualizer->Unhighlight();
    m_highlightedAgent = -1;
}

void CPlayer::ProcessWorldInput()
{
    if (!g_Mouse)
        return;
    CMouse& mouse = *g_Mouse;
    // Stored once, so that plates, picking and walking all work with the same position even if the
    // mouse moves meanwhile.
    m_frameMouseX = mouse.m_x;
    m_frameMouseY = mouse.m_y;
    if (g_SpriteSorter) {
        // The rectangle is stored as left, right, top, bottom, not as two corner points.
        g_SpriteSorter->m_pickRect[0] = m_frameMouseX;
        g_SpriteSorter->m_pickRect[1] = m_frameMouseX + mouse.m_cursorWidth;
        g_SpriteSorter->m_pickRect[2] = m_frameMouseY;
        g_SpriteSorter->m_pickRect[3] = m_frameMouseY + mouse.m_cursorHeight;
        g_SpriteSorter->m_mouseCarriesObject = mouse.m_carrying == kCarryObject;
    }
    m_leader = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
    // A leader index of 0 or more implies that the party manager exists, which is why it is used
    // here without a test.
    m_leaderSlot = m_leader >= 0 ? g_PartyManager->FindMember(m_leader) : -1;
    // The leader's portal takes every input while it opens.
    if (PlayerCastsSpell(m_leader, kPlayerPortalSpell))
        return;

    if (m_inputLock) {
        RemoveAgentHighlight();
        if (m_inputLock == kPlayerInputLockedPlatesServed) {
            // DispatchPlateInput refuses to serve the plates during a walk hold, so the hold must
            // be ended before the call.
            m_walkHoldState = 0;
            DispatchPlateInput();
            mouse.m_holdAcknowledged = 1;
        }
        // Forgets every picked, pressed and forced target, so that none is acted on when the lock
        // ends.
        m_forcedAgent = m_forcedObject = m_agentUnderCursor = m_objectUnderCursor = m_agentAtPress = -1;
        return;
    }
    if (!m_local)
        return;
    CAgent* leader = Leader();
    // The message layer's flag: the executor of the last request clears it.
    m_pendingRequest = g_PendingRequest;
    // A pending request stops the world input, except when there is no leader or the leader is
    // dying or dead.
    if (m_pendingRequest && leader && !(leader->StateFlags & kPlayerDyingFlags))
        return;
    // Updated before the plates get their turn, but its answer is applied only after them: a false
    // result stops world input, not plate input.
    const bool specialFree = UpdateUseOn();

    const bool shift = PlayerKeyHeld(VK_SHIFT);
    const bool capsLock = PlayerCapsLock();
    // Shift or an armed targeting cursor bypasses the plates, so the input goes to the world even
    // above one.
    if (!shift && mouse.m_carrying != kCarryTargeting && DispatchPlateInput()) {
        CancelTargeting();
        RemoveAgentHighlight();
        m_platesTookInput = 1;
        mouse.m_holdAcknowledged = 1;
        m_forcedAgent = m_forcedObject = m_agentUnderCursor = m_objectUnderCursor = -1;
        return;
    }
    if (m_platesTookInput) {
        // The button is still down from a press that the plates took. Marking the hold keeps it
        // from starting a walk once the cursor leaves the plate; the mark falls when the button is
        // released.
        if (mouse.m_leftHeld)
            m_holdTakenByPlate = 1;
        m_platesTookInput = 0;
        mouse.m_holdAcknowledged = 1;
    }
    if (!specialFree)
        return;
    m_objectUnderCursor = m_agentUnderCursor = -1;
    if (m_leaderDead)
        return;

    if (mouse.m_carrying == kCarryObject)
        SetCarriedPickRect();
    // During a walk hold nothing is picked, so sweeping the cursor over an agent does not turn the
    // walk into an attack or a talk.
    if (!m_walkHoldState) {
        FindTargetUnderCursor();
        // Remembers the first agent seen under the pressed button, so the click still reaches it
        // if it has moved from under the cursor by the time of release.
        if (m_agentUnderCursor >= 0 && mouse.m_leftDown && m_agentAtPress < 0)
            m_agentAtPress = m_agentUnderCursor;
    } else {
        m_agentAtPress = -1;
    }

    m_objectToHighlight = -1;
    if (m_agentUnderCursor >= 0) {
        CAgent* agent = PlayerInputAgent(m_agentUnderCursor);
        // Only an agent with priority ring 1 is highlighted. Another one stays the click target
        // but leaves the present highlight alone.
        if (agent && agent->PriorityRing == 1) {
            if (m_highlightedAgent != m_agentUnderCursor) {
                RemoveAgentHighlight();
                if (auto* npc = dynamic_cast<CNpc*>(agent); npc && npc->m_visualizer)
                    npc->m_visualizer->Highlight();
                m_highlightedAgent = m_agentUnderCursor;
            }
            // An agent takes the highlight over from an object, so the object's one is ended.
            CancelTargeting();
        } else if (!agent) {
            m_agentUnderCursor = -1;
        }
    } else {
        RemoveAgentHighlight();
        m_objectToHighlight = m_objectUnderCursor;
    }

    // A true result from the hold or the release ends the frame before clicks, scrolling and
    // following are looked at.
    if (mouse.m_leftHeld && !m_holdTakenByPlate) {
        if (DragOrHold())
            return;
    } else if (!mouse.m_leftHeld) {
        m_holdTakenByPlate = 0;
        if (ReleaseOrDrop())
            return;
    }

    // A target forced by a hold already receives its orders from DragOrHold, so clicks are left
    // out meanwhile.
    if (m_forcedAgent < 0 && m_forcedObject < 0) {
        if (mouse.m_leftClick || mouse.m_rightClick) {
            // The agent under the press wins over the one now under the cursor, provided it still
            // exists.
            if (m_agentAtPress >= 0 && PlayerInputAgent(m_agentAtPress))
                m_agentUnderCursor = m_agentAtPress;
            m_agentAtPress = -1;
            if (mouse.m_leftClick ? LeftClick() : RightClick())
                return;
        }
    }

    // The screen edges scroll only with Shift, Caps Lock or a targeting cursor. Scrolling sets the
    // follow state to 0, and the leader is followed again once none of the three applies.
    if (shift || capsLock || mouse.m_carrying == kCarryTargeting) {
        if (EdgeScroll()) {
            m_followState = 0;
            mouse.m_cursorOverride = 0;
        }
        return;
    }
    if (m_followState == 0 && m_leader >= 0 && !PlayerCameraRuns()) {
        SelectLeader(m_leader);
        CenterView();
    }
}

void CPlayer::FollowWalkingLeader()
{
    // Whatever turned the view away, the player's own walk brings it back;
    // a running camera movement keeps the view.
    if (m_leader < 0 || PlayerCameraRuns() || (m_followState > 0 && m_followedAgent == m_leader))
        return;
    SelectLeader(m_leader);
    CenterView();
}

// Returns true when the world must not see this input: a plate used it, a request is pending, or
// the cursor is simply over a plate.
bool CPlayer::DispatchPlateInput()
{
    if (m_pendingRequest)
        return true;
    // A walk hold keeps its input even when the cursor passes over a plate.
    if (m_walkHoldState || !g_PlateManager || !g_Mouse)
        return false;
    CMouse& mouse = *g_Mouse;
    const int32_t x = m_frameMouseX, y = m_frameMouseY;
    // The arrays are indexed by button: 0 left, 1 right, 2 middle. The middle button has no click
    // or hold value, so only its changes are passed on.
    const int32_t now[3] = {mouse.m_leftDown, mouse.m_rightDown, mouse.m_middleDown};
    const int32_t before[3] = {mouse.m_previousLeft, mouse.m_previousRight, mouse.m_previousMiddle};
    const int32_t clicked[3] = {mouse.m_leftClick, mouse.m_rightClick, 0};
    // The release clears the left hold at once; the right one is kept.
    const int32_t held[3] = {mouse.m_leftHeld, mouse.m_previousRightHeld, 0};
    bool used = false;
    for (int button = 0; button < 3; ++button) {
        if (now[button] != before[button]) {
            used |= (now[button] ? g_PlateManager->MouseDown(button, x, y)
                                 : g_PlateManager->MouseUp(button, held[button], x, y)) != 0;
        } else if (clicked[button]) {
            // A click without a change of state since the last frame is replayed as a press and a
            // release, so a quick click is not lost.
            used |= g_PlateManager->MouseDown(button, x, y) != 0;
            used |= g_PlateManager->MouseUp(button, 0, x, y) != 0;
        }
        // The plate handlers may have raised a request, so the flag is read again after the left
        // and right buttons; if it is set, the remaining input is dropped.
        if (button < 2 && (m_pendingRequest = g_PendingRequest) != 0)
            return true;
    }
    used |= g_PlateManager->MouseMove(x, y) != 0;
    // The GUI's tooltip follows the pointer too.
    if (g_BMGui)
        used |= g_BMGui->MouseMove(x, y) >= 0;
    return used || m_pendingRequest || g_PlateManager->IsOverPlate(x, y);
}

// Picks at most one target. A forced agent comes first, then a forced object, then the labelled
// object, and only then the sprites hit by the cursor. Alt leaves agents out, a forced one
// included, so objects behind them can be reached.
void CPlayer::FindTargetUnderCursor()
{
    if (m_inputLock || PlayerInConversation()) {
        m_forcedAgent = m_forcedObject = m_agentUnderCursor = m_objectUnderCursor = -1;
        return;
    }
    const bool alt = PlayerKeyHeld(VK_MENU);
    if (m_forcedAgent >= 0 && !alt) {
        m_agentUnderCursor = m_forcedAgent;
        return;
    }
    if (m_forcedObject >= 0) {
        m_objectUnderCursor = m_forcedObject;
        return;
    }
    m_agentUnderCursor = m_objectUnderCursor = -1;
    if (m_labelledObject >= 0) {
        m_objectUnderCursor = m_labelledObject;
        return;
    }
    CAgent* leader = Leader();
    const int32_t leaderIndex = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
    // With a raising spell armed, the dying and dead become valid targets as well.
    const bool raise = leader && PlayerRaiseSpell(PlayerOrder::ArmedSpell(*leader));
    const bool carrying = g_Mouse && g_Mouse->m_carrying == kCarryObject;
    bool dyingChosen = false;
    int32_t agentDepth = 0;
    if (!alt) {
        for (const TPlayerPickHit& hit : m_pickHits) {
            if (hit.kind != 2)
                continue;
            CAgent* agent = PlayerInputAgent(hit.index);
            // What the shroud still hides has not been seen: it is not named.
            if (!agent || (agent->ExtraFlags & XF_Invisible) || ShroudHidesPoint(agent->TrueX(), agent->TrueY()))
                continue;
            const bool dying = (agent->StateFlags & kPlayerDyingFlags) != 0;
            const bool unsummoned = agent->ClassValues.SummonedBy == -1;
            // Without a raising spell the first eligible living agent in the list stays chosen,
            // whatever the depths of later ones. With one, a dying agent that was not summoned
            // replaces a living choice, and after that only a deeper such agent replaces it.
            // Living at depth 5, dead at 3, dead at 9, dead at 4 ends with the one at 9.
            bool candidate;
            if (m_agentUnderCursor < 0)
                candidate = !dying || (raise && unsummoned);
            else if (!dyingChosen)
                candidate = dying && unsummoned && raise;
            else
                candidate = dying ? (hit.depth > agentDepth && raise && unsummoned) : !raise;
            // The leader is never picked under its own cursor, not even for raising.
            if (hit.index == leaderIndex)
                candidate = false;
            if (hit.index == m_followedAgent && !(raise && hit.index != leaderIndex))
                candidate = false;
            // A carried object can only be offered to party members.
            if (carrying && !PlayerIsPartyMember(hit.index))
                candidate = false;
            if (candidate) {
                m_agentUnderCursor = hit.index;
                agentDepth = hit.depth;
                dyingChosen = dying;
            }
        }
    }
    // Starts below 0 so that an object at depth 0 can still be picked; among equal depths the
    // first hit stays.
    int32_t objectDepth = -1;
    for (const TPlayerPickHit& hit : m_pickHits) {
        if (hit.kind != 1)
            continue;
        const CObjectInstance* object = PlayerInputObject(hit.index);
        if (!object || !PlayerObjectIsInteresting(*object))
            continue;
        // While carrying only objects the carried one transforms count, and
        // they win over agents.
        if (carrying) {
            if (!g_ObjectManager->FindTransformation(g_Mouse->m_carriedParent, object->parent))
                continue;
            m_agentUnderCursor = -1;
        }
        if (hit.depth > objectDepth) {
            m_objectUnderCursor = hit.index;
            objectDepth = hit.depth;
        }
    }
    if (alt)
        m_agentUnderCursor = -1;
    // Both kinds were hit, and one must go. Without a raising spell, an agent of greater depth
    // wins: agent 7 beats object 4. Otherwise fight mode decides, with agent 4 against object 7
    // giving the object in peace and the agent in a fight. An object at depth 0 loses in either
    // mode.
    if (m_agentUnderCursor >= 0 && m_objectUnderCursor >= 0) {
        const bool fightMode = leader && (leader->StateFlags & SF_FightMode);
        if ((agentDepth > objectDepth && !dyingChosen && !raise && !carrying) || carrying || objectDepth == 0)
            m_objectUnderCursor = -1;
        else if (!fightMode)
            m_agentUnderCursor = -1;
        else if (!(dyingChosen && !raise))
            m_objectUnderCursor = -1;
    }
    // Ctrl over empty ground aims at the nearest hostile agent that the sprite sorter found,
    // unless it belongs to the party or the shroud hides it.
    if (m_agentUnderCursor < 0 && m_objectUnderCursor < 0 && PlayerKeyHeld(VK_CONTROL) && g_SpriteSorter) {
        const int32_t nearest = g_SpriteSorter->m_nearestHostileAgent;
        const CAgent* near = PlayerInputAgent(nearest);
        if (near && !PlayerIsPartyMember(nearest) && !ShroudHidesPoint(near->TrueX(), near->TrueY()))
            m_agentUnderCursor = nearest;
    }
}

void CPlayer::HighlightObjects()
{
    // Counts calls, not time: after a cancelled highlight the next four calls only lower the
    // counter.
    if (m_highlightDelay > 0) {
        --m_highlightDelay;
        return;
    }
    if (m_inputLock || m_objectToHighlight < 0) {
        if (m_inputLock) {
            m_objectToHighlight = -1;
            m_highlightDelay = kPlayerHighlightDelay;
        }
        if (m_highlightedObject >= 0)
            CancelTargeting();
        return;
    }
    const CObjectInstance* object = PlayerInputObject(m_objectToHighlight);
    // Narrower than the test used for picking: items and objects with semantic 14 can be clicked
    // but get no highlight.
    if (!object || !(HasSemantic(object->semantics, 13) || HasSemantic(object->semantics, 18))) {
        m_objectToHighlight = -1;
        return;
    }
    // Within ordinary reach all three values are 0.5; beyond it the last two drop to 0.125, which
    // gives a different tint.
    const float h = ObjectInReach(m_objectToHighlight) ? 0.5f : 0.125f;
    // Issued only when the object changes, not on every call.
    if (g_World && m_highlightedObject != m_objectToHighlight)
        g_World->HighlightObject(g_EffectProcessor, m_objectToHighlight, 1, 0, 0.5f, h, h);
    m_highlightedObject = m_objectToHighlight;
}

// The old highlight must be ended before the indexes are cleared, as its index is needed for the
// call. The delay is restarted even when nothing was highlighted.
void CPlayer::CancelTargeting()
{
    if (g_World && m_highlightedObject >= 0)
        g_World->HighlightObject(g_EffectProcessor, m_highlightedObject, 1, 1, 0.5f, 0.5f, 0.1f);
    m_objectToHighlight = m_highlightedObject = -1;
    m_highlightDelay = kPlayerHighlightDelay;
}

// Returns true on every path, so a click that reaches this point is used up even if nobody walks.
bool CPlayer::ClickOrdersWalk(int32_t goalX, int32_t goalY)
{
    CAgent* leader = Leader();
    // The pause holds until the pause key or its button ends it.
    if (!leader || (g_GameClock && g_GameClock->IsPaused()))
        return true;
    // The goal is passed by address and may be moved to a free cell within two rings; if there is
    // none, the click gives no order.
    if (g_CellManager &&
        !g_CellManager->FindFreeCellWithin(&goalX, &goalY, kPlayerGoalMask, leader->TrueX(), leader->TrueY(),
                                           kPlayerGoalRings))
        return true;
    // Every selected member leaves its fight and object and walks there.
    OrderPartyMoveTo(*g_PartyManager, goalX, goalY);
    FollowWalkingLeader();
    CloseOwnPlates();
    return true;
}

// Tries the meanings of a click in order: a spell waiting for its target, the agent, the object, a
// trap, and last a walk.
bool CPlayer::LeftClick()
{
    CAgent* leader = Leader();
    int32_t x = 0, y = 0;
    CursorWorldPoint(&x, &y);
    if (m_targetSpell >= 0 && m_targetCaster >= 0) {
        // Only these three spell types are cast at the clicked point. For any other type the click
        // just ends the targeting.
        if (leader && (m_targetSpell == 2 || m_targetSpell == 10 || m_targetSpell == 51))
            PlayerOrder::CastSpell(*leader, m_targetSpell, kPlayerCastAtPoint, -1, x, y, leader->CurrentMap);
        // Cleared whether or not a spell was cast, so the next click has its ordinary meaning
        // again.
        m_targetSpell = m_targetCaster = -1;
        if (g_Mouse)
            g_Mouse->m_carrying = kCarryNothing;
        return true;
    }
    if (m_agentUnderCursor >= 0)
        return LeftClickAgent();
    // An object that refuses the action does not use up the click, which goes on to traps and
    // walking.
    if (m_objectUnderCursor >= 0 && ActOnObject())
        return true;
    if (PlayerOrder::ActOnTraps(x, y, leader ? leader->CurrentMap : 0))
        return true;
    if (!leader)
        return false;
    // The leader's height is added to y: a click at world y 400 with a height of 48 orders a walk
    // to y 448. DragOrHold does the same for a held button.
    const int32_t goalX = x, goalY = y + leader->Height;
    // Ctrl is for attacking, so a Ctrl click that found no target is swallowed and does not become
    // a walk.
    if (PlayerKeyHeld(VK_CONTROL))
        return true;
    return ClickOrdersWalk(goalX, goalY);
}

// True means that the click is dealt with, even if nothing was ordered. It is false when the
// cursor carries something or the leader's state rules out talking.
bool CPlayer::LeftClickAgent()
{
    CAgent* leader = Leader();
    CAgent* agent = PlayerInputAgent(m_agentUnderCursor);
    if (!leader || !agent)
        return true;
    // With line of sight on, an agent the leader cannot see is not there.
    if (g_Config && g_Config->lineOfSight && leader->m_sight && !leader->m_sight->CanSeeAgent(m_agentUnderCursor))
        return true;
    // Tested before hostility, so hostile agents can be robbed instead of attacked. The mode ends
    // after one click, whatever its outcome.
    if (PlayerObjectOrder::ModeArmed(*leader, kPlayerModePickPocket)) {
        if (m_agentUnderCursor != m_leader)
            PlayerObjectOrder::ApplyPickPocket(*leader, m_agentUnderCursor);
        PlayerObjectOrder::EndMode(*leader, kPlayerModePickPocket);
        return true;
    }
    if (g_Mouse && g_Mouse->m_carrying != kCarryNothing)
        return false;
    if (AlignmentsHostile(leader->m_alignment, agent->m_alignment)) {
        // Fight mode is entered before the attack is ordered, and only if the leader is not in it
        // yet.
        if (!(leader->StateFlags & SF_FightMode))
            leader->SetFightMode(1);
        PlayerOrder::OrderAttack(*leader, m_agentUnderCursor);
        PlayerResumeClock();
        return true;
    }
    const TPartyMemberEntry* entry = LeaderEntry();
    // Any one of the three bits in 0x38 is enough: flags 0x10 block the talk, flags 0x07 do not.
    if ((entry && (entry->flags & 0x38)) || PlayerTransformed(leader))
        return false;
    // Agents with an index below the list count are addressed through the story hook; those above
    // it raise a game event if their class can speak.
    if (g_AgentManager && m_agentUnderCursor < g_AgentManager->ListAgentCount) {
        leader->FaceAgent(*agent);
        // The leader turns to a summoned agent as well, but no story event is sent for it.
        if (agent->ClassValues.SummonedBy == -1)
            PlayerOrder::NpcAddressed(m_leader, m_agentUnderCursor);
    } else if (const CAgentClass* agentClass = agent->GetClass(); agentClass && agentClass->dialogIntelligence) {
        // A creature of a speaking class tells the story it was addressed.
        if (agent->ClassValues.SummonedBy != leader->Index && agent->m_alignment != leader->m_alignment)
            RaiseGameEvent14(m_agentUnderCursor, agentClass->classIndex);
    } else if (leader->StateFlags & SF_FightMode) {
        // An agent that is not hostile and cannot speak is attacked only in fight mode; otherwise
        // the click merely resumes the clock.
        PlayerOrder::OrderAttack(*leader, m_agentUnderCursor);
    }
    PlayerResumeClock();
    return true;
}

// Serves a held left button on every frame. True ends the frame's input; false lets
// ProcessWorldInput go on to clicks and the view.
bool CPlayer::DragOrHold()
{
    CMouse& mouse = *g_Mouse;
    // While something is carried or the game is paused the hold gives no order, but it still
    // counts as handled.
    if (mouse.m_carrying != kCarryNothing || (g_GameClock && g_GameClock->IsPaused()))
        return true;
    CAgent* leader = Leader();
    const TPartyMemberEntry* entry = LeaderEntry();
    const bool blocked = !leader || PlayerTransformed(leader) || (entry && (entry->flags & 0x38));
    if (m_objectUnderCursor >= 0 && !blocked) {
        // Stops a walk already under way, so the leader does not leave the object while it is
        // being dragged.
        if (auto* npc = dynamic_cast<CNpc*>(leader)) {
            npc->ClearPath();
            AgentAct::StandStill(*npc);
        }
        mouse.m_holdAcknowledged = 1;
        // The hold belongs to the object: it is lifted once dragged within
        // reach, and the hero never walks off under the held button.
        LiftObjectUnderCursor();
        return true;
    }
    if (m_forcedObject >= 0)
        return true;
    if (m_agentUnderCursor >= 0) {
        // Fixes the agent for the rest of the hold: the next frames pick it again wherever the
        // cursor is, and the order is repeated.
        m_forcedAgent = m_agentUnderCursor;
        LeftClickAgent();
        return true;
    }
    if (m_forcedAgent < 0 && leader) {
        mouse.m_holdAcknowledged = 1;
        // A leader that is casting or dying gets no walk order, yet the hold was already
        // acknowledged above.
        if ((leader->m_magic && leader->m_magic->IsBusy()) || (leader->StateFlags & kPlayerDyingFlags))
            return false;
        // Farther than 3/8 of the screen height from the centre runs.
        const int64_t dx = m_frameMouseX - g_ScreenWidth / 2;
        const int64_t dy = m_frameMouseY - g_ScreenHeight / 2;
        // Squares are compared in 64 bits, which needs no root. At a height of 600 the limit is
        // 225: an offset of (200, 150) gives 62500 against 50625 and runs, (100, 200) gives 50000
        // and walks.
        const int64_t runDistance = int64_t(g_ScreenHeight) * 3 / 8;
        const bool run = dx * dx + dy * dy > runDistance * runDistance;
        // Sent on each held frame, with 0 as well, so moving the cursor closer to the centre slows
        // a running leader down.
        PlayerOrder::TryRun(*leader, run ? 1 : 0);
        mouse.m_cursorOverride = run ? kCursorRun : kCursorWalk;
        if (PlayerInConversation()) {
            // A conversation holds the leader in place, but the hold is still recorded below.
            AgentAct::StandStill(*leader);
        } else {
            int32_t x = 0, y = 0;
            CursorWorldPoint(&x, &y);
            // Ordered anew each frame, so the walk follows the cursor for as long as the button is
            // held.
            PlayerOrder::WalkToPoint(*leader, x, y + leader->Height);
            FollowWalkingLeader();
        }
        CloseOwnPlates();
        // Any value but 0 marks the walk hold, which shuts out plate input and target picking from
        // the next frame on; 2 records that the mouse moved while the button was down.
        m_walkHoldState = mouse.m_movedWhileLeftDown ? 2 : 1;
    }
    return true;
}
