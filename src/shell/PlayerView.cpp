/*
 * Moves the player's camera, draws the world and plates through it, and supplies the functions
 * that run as steps of a frame. CenterView, EdgeScroll and CentreOnRequestedAgent all place the
 * camera through SetView, which keeps it inside the world and shifts the world's view window when
 * the screen leaves it. SelectLeader decides whom CenterView follows. PlayerSortSpritesStep stores
 * the hits of the drawn frame in m_pickHits for the next input step, so sorting has to come after
 * the sprites are added. Load restores four values and drops the selections and targets of the
 * previous game.
 */
#include "shell/PlayerView.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/SaveStream.h"
#include "effects/EffectProcessor.h"
#include "graphics/FloorRenderer.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "objects/ItemStatistic.h"
#include "plates/PlateManager.h"
#include "plates/ShieldPlate.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "shell/FrameFunctions.h"
#include "shell/LoadInterfaceHooks.h"
#include "shell/Mouse.h"
#include "core/GameClock.h"
#include "core/TimeOfDay.h"
#include "world/MapManager.h"
#include "world/RoofManager.h"
#include "world/TileRecord.h"
#include "world/World.h"
#include "world/WorldView.h"
#include "world/WorldViewFrame.h"

#include <algorithm>
#include <memory>

CPlayer* g_Player = nullptr;
// A reference to the same pointer, so assigning through either name changes both.
CPlayer*& g_PlayerView = g_Player;

namespace {

constexpr int32_t kPlayerPlateDepth = -1000;
constexpr int32_t kPlayerHeroAgent = 0;
constexpr float kPlayerFollowLight[3] = {1.0f, 0.8f, 0.6f};

// One step of an edge: -1 or +1 on entering it, then the factor up to the
// maximum; 0 outside the zones.
int32_t PlayerEdgeStep(int32_t cursor, int32_t zone, int32_t screen, int32_t speed, int32_t factor, int32_t maximum)
{
    // A speed of zero or of the opposite sign restarts at one pixel, so a reversal never inherits
    // speed. With factor 2 and maximum 20, the steps in the low zone run -1, -2, -4, -8, -16, -20.
    if (cursor < zone)
        return speed >= 0 ? -1 : std::max(speed * factor, -maximum);
    // With a screen of 800 and a zone of 10, this zone starts at cursor 791.
    if (cursor > screen - zone)
        return speed <= 0 ? 1 : std::min(speed * factor, maximum);
    return 0;
}

void PlayerFillViewSettings()
{
    TWorldViewSettings& settings = WorldViewSettings();
    settings.screenWidth = g_ScreenWidth;
    settings.screenHeight = g_ScreenHeight;
    settings.noFog = g_Config && g_Config->noFog;
    settings.editorMode = false;
    settings.pixelFormat = g_Config ? g_Config->rgb565 : 1;
    // The settings object persists between frames, so without a clock the hour and tick values
    // keep what was last written.
    if (g_TimeOfDay) {
        settings.hour = g_TimeOfDay->m_hour;
        settings.ticksLeft = g_TimeOfDay->m_remaining;
        settings.ticksPerHour = g_TimeOfDay->m_ticksPerHour;
    }
}

CAgent* PlayerAgent(int32_t index)
{
    // Gives null for a negative index, which lets callers pass -1 for nobody without a check of
    // their own.
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

// A visualised agent outside the party whose class brings no light of its own.
CVisualizer* PlayerLightableVisual(CAgent* agent)
{
    auto* npc = dynamic_cast<CNpc*>(agent);
    // The cast yields null for a null agent, so this test must come before the agent's flags are
    // read.
    if (!npc || !npc->m_visualizer || (agent->StateFlags & SF_PartyMember))
        return nullptr;
    // An agent without a class still counts as lightable; only a class with a light of its own
    // rules it out.
    if (agent->GetClass() && agent->GetClass()->agentLight != -1)
        return nullptr;
    return npc->m_visualizer.get();
}

} // namespace

// The view follows the leader after the pulse has moved it, so the frame
// shows where the leader is now (a teleport or map switch included).
void PlayerHighlightStep()
{
    if (!g_Player)
        return;
    g_Player->HighlightObjects();
    g_Player->CenterView();
}

void PlayerObjectTooltipStep()
{
    if (g_Player)
        g_Player->ShowObjectTooltip();
}

void PlayerObjectLabelsStep()
{
    if (g_Player)
        g_Player->DrawObjectInfo();
}

void PlayerViewStep()
{
    if (g_Player)
        g_Player->ShowPlayerView();
}

void PlayerRevealShroudStep()
{
    if (!g_VorskedRenderer || !g_PartyManager)
        return;
    const int32_t map = g_MapManager.GetCurrentMap();
    for (int32_t slot = 0; slot < g_PartyManager->MemberCount(); ++slot) {
        const CAgent* member = PlayerAgent(g_PartyManager->GetMemberAgent(slot));
        // Dead members and those on another map uncover nothing, as their positions do not belong
        // to the living view of the current map.
        if (!member || !member->m_statistics || (member->StateFlags & SF_Dead) || member->CurrentMap != map)
            continue;
        // Sight 5 gives a radius of 160.
        const int32_t radius = member->m_statistics->Sight * 32;
        if (radius > 0)
            g_VorskedRenderer->RevealShroud(member->TrueX(), member->TrueY(), radius);
    }
}

void PlayerSortSpritesStep()
{
    if (g_SpriteSorter)
        g_SpriteSorter->sortspr();
    // The pick of this frame is what the next input step looks under. A
    // hit's depth is its quality: a node whose own pixel lies under the
    // cursor is in front of one that only has its rectangle (an agent's is
    // grown by 16) there, whatever order the nodes were added in.
    if (g_Player && g_SpriteSorter) {
        // Emptied first so that hits of earlier frames do not pile up.
        g_Player->m_pickHits.clear();
        for (int32_t i = 0; i < g_SpriteSorter->m_hitCount; ++i) {
            const TPickHit& hit = g_SpriteSorter->m_hits[i];
            // The agent bit wins when both bits are set. Agents become 2, objects 1, and hits with
            // neither bit are dropped.
            const int32_t kind = (hit.pickKind & kPickAgent) ? 2 : (hit.pickKind & kPickObject) ? 1 : 0;
            if (kind)
                g_Player->m_pickHits.push_back({hit.pickId, kind, hit.quality});
        }
    }
}

void PlayerWorldInputStep()
{
    if (g_Player)
        g_Player->ProcessWorldInput();
    // Cleared after the player has read it, and also without a player, so one frame's input is not
    // taken again in the next.
    ClearFrameInput();
}

CPlayer::CPlayer(bool local) : m_local(local), m_floor(std::make_unique<CVorskedFloorRenderer>()) {}

void CPlayer::SetFloor(std::unique_ptr<CFloorRenderer> floor)
{
    // Takes ownership and destroys the previous renderer. ShowPlayerView fetches the pointer anew
    // for each draw, so the change shows from the next one.
    m_floor = std::move(floor);
}

CPlayer::~CPlayer() = default;

CAgent* CPlayer::Leader() const
{
    return PlayerAgent(g_PartyManager ? g_PartyManager->CurrentAgent() : -1);
}

TPartyMemberEntry* CPlayer::LeaderEntry() const
{
    if (!g_PartyManager)
        return nullptr;
    const int32_t agent = g_PartyManager->CurrentAgent();
    // The current agent may be absent from the member list, in which case the result is null even
    // though Leader can find the agent.
    const int32_t slot = agent >= 0 ? g_PartyManager->FindMember(agent) : -1;
    return slot >= 0 ? g_PartyManager->Member(slot) : nullptr;
}

void CPlayer::SetView(int32_t x, int32_t y)
{
    // The screen stays inside the world: the bounds are in pixels.
    x = std::clamp(x, 0, std::max(0, kWorldWidth - g_ScreenWidth));
    // The inner maximum holds the upper bound at 0 when the screen is larger than the world;
    // std::clamp is undefined if its upper bound lies below its lower one.
    y = std::clamp(y, 0, std::max(0, kWorldHeight - g_ScreenHeight));
    if (x == m_lastViewX && y == m_lastViewY)
        return;
    m_lastViewX = x;
    m_lastViewY = y;
    m_viewX = x;
    m_viewY = y;
    if (!g_World)
        return;
    // The span is how far the screen can move inside the world's view window. A window 2048 pixels
    // wide and a screen of 800 leave 1248, so offsets 0 to 1247 need no new window.
    const int32_t spanX = g_World->ViewWidth() * kTileUnits - g_ScreenWidth;
    const int32_t spanY = g_World->ViewHeight() * kTileUnits - g_ScreenHeight;
    const int32_t insideX = x - g_World->ViewOriginX();
    const int32_t insideY = y - g_World->ViewOriginY();
    if (m_viewPlaced && 0 <= insideX && insideX < spanX && 0 <= insideY && insideY < spanY)
        return;
    // Half the span is left on each side, so small moves in either direction stay inside. For x
    // 3000 and span 1248 the value passed is 2376; near the world's edge it stops at 0.
    g_World->CenterOn(std::max(0, x - spanX / 2), std::max(0, y - spanY / 2));
    m_viewPlaced = true;
    m_forcedObject = -1;
}

void CPlayer::CenterView()
{
    int32_t targetX = 0, targetY = 0;
    CAgent* followed = m_followState > 0 ? PlayerAgent(m_followedAgent) : nullptr;
    if (followed) {
        targetX = followed->TrueX() - g_ScreenWidth / 2;
        // Aims above the agent's ground position by its height.
        targetY = followed->TrueY() - followed->Height - g_ScreenHeight / 2;
    } else if (m_fixedViewX != -1 && m_fixedViewY != -1 && (m_explosionShake || m_shake > 0)) {
        targetX = m_fixedViewX;
        targetY = m_fixedViewY;
    } else {
        // The fixed point counts only during a shake. Otherwise, with nobody to follow, the view
        // stays where scrolling or a centre request put it.
        return;
    }
    if (m_shake > 0) {
        const int32_t a = m_shake;
        // The offset runs from -a to a - 2 in steps of two: for a shake of 4 it is -4, -2, 0 or 2.
        // The enclosing test keeps the divisor above zero.
        const int32_t dx = 2 * (ShakeRandom() % a) - a;
        const int32_t dy = 2 * (ShakeRandom() % a) - a;
        SetView(targetX + dx, targetY + dy);
    } else if (m_explosionShake) {
        // These offsets lie between -8 and -1, and apply only while m_shake is not positive.
        const int32_t dx = ShakeRandom() % 8 - 8;
        const int32_t dy = ShakeRandom() % 8 - 8;
        SetView(targetX + dx, targetY + dy);
    } else {
        SetView(targetX, targetY);
    }
}

int32_t CPlayer::ShakeRandom()
{
    // The C run-time's sequence, as the game's own generator draws it.
    m_shakeRandState = m_shakeRandState * 214013u + 2531011u;
    // From state 1 the first step gives 2745024, which shifts down to 41. The mask limits the
    // result to 0 to 32767, so the remainders taken in CenterView cannot be negative.
    return int32_t((m_shakeRandState >> 16) & 32767u);
}

void CPlayer::SelectLeader(int32_t agent)
{
    // The old agent's light is cleared before m_followedAgent is overwritten, as its index is lost
    // afterwards. Choosing the same agent again skips this.
    if (agent != m_followedAgent) {
        CAgent* previous = PlayerAgent(m_followedAgent);
        if (CVisualizer* visual = PlayerLightableVisual(previous))
            visual->ClearLight();
    }
    m_followedAgent = agent;
    if (CVisualizer* visual = PlayerLightableVisual(PlayerAgent(agent)))
        visual->SetLight(kPlayerFollowLight[0], kPlayerFollowLight[1], kPlayerFollowLight[2]);
    m_followState = 1;
    // Following replaces any fixed point, so a later shake cannot pull the view back to it.
    m_fixedViewX = -1;
    m_fixedViewY = -1;
}

void CPlayer::LightFollowedAgent()
{
    CVisualizer* visual = PlayerLightableVisual(PlayerAgent(m_followedAgent));
    // An existing light is left alone, so repeated calls are harmless and a visualizer that has no
    // light yet gets one.
    if (visual && !visual->light)
        visual->SetLight(kPlayerFollowLight[0], kPlayerFollowLight[1], kPlayerFollowLight[2]);
}

bool CPlayer::EdgeScroll(int32_t cursorX, int32_t cursorY)
{
    const int32_t stepX =
        PlayerEdgeStep(cursorX, m_scrollZoneX, g_ScreenWidth, m_scrollSpeedX, m_scrollFactor, m_scrollMaximum);
    const int32_t stepY =
        PlayerEdgeStep(cursorY, m_scrollZoneY, g_ScreenHeight, m_scrollSpeedY, m_scrollFactor, m_scrollMaximum);
    // Each step is the speed the next call grows from. Leaving the zone stores 0, so the next
    // entry starts slowly again.
    m_scrollSpeedX = stepX;
    m_scrollSpeedY = stepY;
    if (stepX == 0 && stepY == 0)
        return false;
    SetView(m_viewX + stepX, m_viewY + stepY);
    // True means the cursor is in a zone, even if SetView's bounds kept the view from moving.
    return true;
}

void CPlayer::ShowPlayerView()
{
    CAgent* leader = Leader();
    if (g_World && g_SpriteSorter) {
        PlayerFillViewSettings();
        if (g_RoofManager && g_TimeOfDay)
            g_RoofManager->SetClock(g_TimeOfDay->m_pulseCount);
        // The renderer learns the view position before the world is drawn with the same
        // coordinates.
        if (g_VorskedRenderer)
            g_VorskedRenderer->SetViewPosition(m_viewX, m_viewY);
        const TWorldViewFrame frame{g_World, g_RoofManager, g_SpriteSorter, m_floor.get(), g_EffectProcessor};
        // The roofs open over the leader, else over the screen's middle.
        const int32_t coverX = leader ? leader->TrueX() : m_viewX + g_ScreenWidth / 2;
        const int32_t coverY = leader ? leader->TrueY() : m_viewY + g_ScreenHeight / 2;
        DrawWorldView(frame, m_viewX, m_viewY, coverX, coverY);
    }
    // Passing -1 without a leader clears the agent information, provided a current party agent is
    // still set.
    ShowAgentInfo(leader ? m_agentUnderCursor : -1);
    if (m_drawPlates && g_PlateManager && g_VorskedRenderer) {
        // Plates are drawn after the world view, and the shield overlays after the plates they
        // belong on.
        int depth = kPlayerPlateDepth;
        g_PlateManager->Draw(g_VorskedRenderer, &depth);
        DrawShieldPlateOverlays(g_VorskedRenderer);
    }
    if (g_Mouse && leader) {
        // World position minus view position gives the leader's place on the screen: 1500 with the
        // view at 1100 gives 400.
        g_Mouse->m_leaderScreenOffset[0] = leader->TrueX() - m_viewX;
        g_Mouse->m_leaderScreenOffset[1] = leader->TrueY() - m_viewY;
    }
}

void CPlayer::GameFlowCentre(int32_t* x, int32_t* y) const
{
    *x = m_viewX + g_ScreenWidth / 2;
    *y = m_viewY + g_ScreenHeight / 2;
    // Unlike CenterView this ignores m_followState. The screen's middle written above stands when
    // the agent cannot be found. Both pointers must be valid.
    if (CAgent* followed = PlayerAgent(m_followedAgent)) {
        *x = followed->TrueX();
        *y = followed->TrueY();
    }
}

void CPlayer::SetInputLocked(int32_t lock)
{
    m_inputLock = lock;
    // Any nonzero lock hides these three layers; zero shows them again whatever their visibility
    // was before.
    if (g_PlateManager)
        for (int layer : {1, 2, 6})
            g_PlateManager->SetLayerVisible(layer, lock ? 0 : 1);
    // Nobody fights the hero while the player cannot answer.
    if (lock && g_AgentManager)
        g_AgentManager->StopFightsAgainst(kPlayerHeroAgent);
}

void CPlayer::CentreOnRequestedAgent()
{
    const int32_t agent = m_centreAgent;
    if (agent < 0)
        return;
    // The request is used up before the lookup, so an agent that no longer exists is not tried
    // again on each call.
    m_centreAgent = -1;
    if (const CAgent* centred = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr)
        SetView(centred->TrueX() - g_ScreenWidth / 2, centred->TrueY() - g_ScreenHeight / 2);
}

void CPlayer::UpdateEnergySlotIcons()
{
    const CAgent* leader = Leader();
    if (!leader)
        return;
    // Slot 1 warns of the worn items' condition: broken first, then worn
    // down; slot 0 of the overload.
    static const int32_t kBroken[4] = {538, 539, 540, 541};
    static const int32_t kWornDown[4] = {614, 615, 616, 617};
    static const int32_t kSound[4] = {126, 127, 163, 125};
    static const int32_t kOverloaded[4] = {603, 604, 605, 606};
    static const int32_t kCarrying[4] = {123, 124, 164, 122};
    const int32_t* condition = kSound;
    for (const CItemStatistic* item : leader->m_equipment) {
        if (!item)
            continue;
        // A broken item ends the search because nothing outranks it, whereas a worn-down one lets
        // the loop go on in case a later item is broken.
        if (item->currentShape <= 0) {
            condition = kBroken;
            break;
        }
        // Condition is judged against the item's maximum: 2 of 10 and 1 of 2 are worn down, while
        // 2 of 2 and 1 of 1 are sound.
        if ((item->currentShape <= 2 && item->maxShape > 2) || (item->currentShape == 1 && item->maxShape == 2))
            condition = kWornDown;
    }
    g_LoadInterfaceHooks.setEnergySlotIcon(1, condition, 4);
    g_LoadInterfaceHooks.setEnergySlotIcon(0, (leader->StateFlags & SF_Overloaded) ? kOverloaded : kCarrying, 4);
}

void CPlayer::ApplyDifficulty()
{
    m_gameInProgress = 1;
    // Load only stores m_difficulty; this call hands it to the agents.
    if (g_AgentManager)
        g_AgentManager->SetDifficulty(m_difficulty);
}

void CPlayer::Save(TSaveStream& stream) const
{
    // Load reads the values back by position, so the order here and there must change together.
    for (int32_t value : {m_inputLock, m_shake, m_leaderDead, m_difficulty})
        stream.WriteValue(value);
}

bool CPlayer::Load(TSaveStream& stream)
{
    // Values are read into a local array first, so a failed read returns with the player
    // unchanged.
    int32_t values[4] = {};
    for (int32_t& value : values)
        if (stream.ReadValue(value) != 1)
            return false;
    m_inputLock = values[0];
    m_shake = values[1];
    m_leaderDead = values[2];
    m_difficulty = values[3];
    RemoveAgentHighlight();
    // These indices refer to agents and objects of the game being left, where the same number may
    // mean something else after loading; -1 marks none.
    m_forcedAgent = m_forcedObject = m_agentAtPress = -1;
    m_targetCaster = m_targetSpell = -1;
    m_pendingRequest = 0;
    m_objectToHighlight = m_highlightedObject = -1;
    m_drawPlates = true;
    m_walkHoldState = 0;
    m_floatingMessage.clear();
    m_useOnActive = -1;
    // CenterView follows nobody until SelectLeader is called again.
    m_followedAgent = -1;
    m_followState = 0;
    m_labelledObject = -1;
    // A ground-target wait of the game left behind ends with its spell.
    if (g_Mouse && g_Mouse->m_carrying == kCarryTargeting)
        g_Mouse->m_carrying = kCarryNothing;
    m_objectUnderCursor = m_agentUnderCursor = -1;
    return true;
}

namespace {

// The view has not caught up with the leader, or the leader walks.
bool PartyMoves()
{
    const int32_t member = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
    const CAgent* leader = PlayerAgent(member);
    if (!leader)
        return false;
    // Right after Load m_followedAgent is -1, so this reports motion until the current leader has
    // been selected.
    if (g_Player && member != g_Player->m_followedAgent)
        return true;
    return leader->CellDx != 0.0f || leader->CellDy != 0.0f;
}

} // namespace

void InstallPlayerEnergySlots()
{
    // Inventory changes and the stamina's overload refresh the player's
    // energy bar.
    g_AgentItemHooks.refreshEnergyIcons = [] {
        // The player is looked up at each call, so the hook can be installed before one exists and
        // survives its replacement.
        if (g_Player)
            g_Player->UpdateEnergySlotIcons();
    };
}

void InstallClockMotionCheck()
{
    SetClockMotionCheck(PartyMoves);
}
