// The local player controller: the view origin into the world and the
// agent it follows, the world drawn every game frame, the mouse turned into
// orders on the world (walk, attack, talk, use, cast), and the plates the
// controller opens for the player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAgent;
class CFloorRenderer;
class CObjectInstance;
class CPlate;
struct TPartyMemberEntry;
class TSaveStream;

// Input lock values.
enum : int32_t {
    kPlayerInputFree = 0,
    kPlayerInputLocked = 1,
    kPlayerInputLockedPlatesServed = 2,
};

// One hit of the sprite sorter's pick: a world object (kind 1) or an agent
// (kind 2); a larger depth lies more in front (the sorter's hit quality).
struct TPlayerPickHit {
    int32_t index = -1;
    int32_t kind = 0;
    int32_t depth = 0;
};

class CPlayer {
public:
    explicit CPlayer(bool local = true);
    ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // --- Leader and view (PlayerView.cpp) ---
    // Places the view, clamped to the world; a view outside the loaded tile
    // window recentres the window on it. The same pair twice does nothing.
    void SetView(int32_t x, int32_t y);
    // Follows the followed agent (with the shake), or jitters around the
    // fixed view point while shaking.
    void CenterView();
    void SelectLeader(int32_t agent);
    void StopFollowingLeader() { m_followState = -1; }
    // The view moves by a step that grows while the cursor stays in a
    // screen edge zone; false (the steps reset) when it is in none.
    bool EdgeScroll(int32_t cursorX, int32_t cursorY);
    bool EdgeScroll() { return EdgeScroll(m_frameMouseX, m_frameMouseY); }
    // The frame's world: the cover test of the roofs, the floor, the visible
    // objects and the roofs, then the plates.
    void ShowPlayerView();
    // The pulse's centre of the eggs and the agents' processing: the
    // followed agent, else the screen's middle.
    void GameFlowCentre(int32_t* x, int32_t* y) const;
    // The per-tick steps of the world (GameFlow.cpp).
    void GameFlow();
    // A followed agent outside the party that carries no light gets the
    // follow light.
    void LightFollowedAgent();
    void SetInputLocked(int32_t lock);
    // The frame's step: the view centred on the requested agent, once.
    void CentreOnRequestedAgent();
    void ApplyDifficulty();
    // The energy bar's pictures of the leader's worn items and load (after
    // inventory changes, loads and repairs).
    void UpdateEnergySlotIcons();
    // The player record of the save stream; the load resets the transient
    // state.
    void Save(TSaveStream& stream) const;
    bool Load(TSaveStream& stream);

    // --- World input (PlayerInput.cpp) ---
    void ProcessWorldInput();
    bool DispatchPlateInput();
    void FindTargetUnderCursor();
    void HighlightObjects();
    void CancelTargeting();
    bool LeftClick();
    bool LeftClickAgent();
    bool ActOnObject();
    bool RightClick();
    bool RightClickAgent();
    bool RightClickObject();
    bool DragOrHold();
    bool ReleaseOrDrop();

    // --- Carried objects and armed modes (PlayerObjects.cpp, PlayerArmedModes.cpp) ---
    // Whether the carried object can land at the cursor's drop point and
    // the throw there is free; key is the picture of a target object or -1.
    bool CanDropCarried(int32_t key);
    // The reach armed telekinesis gives for the object, 0 without it.
    int32_t TelekinesisReachOf(int32_t object) const;
    // Removes a lifted object from the world (recreated when it vanished):
    // toward the leader at once, else reported taken.
    void ObjectInMouseTakenCorrectly(bool toLeader);
    // The carried object back into its inventory, or left where it lay.
    void ReturnObjectInMouse();
    // The input's use-on step: a use-on request of the leader is put into
    // the mouse. False when the class special is busy.
    bool UpdateUseOn();
    // Ends the first armed object mode; false when none is armed.
    bool EndFirstObjectMode();
    void EndAllObjectModes();
    // The carried picture's drop point at the cursor (world).
    void CarriedDropPoint(int32_t* x, int32_t* y) const;
    // The mouse's questions about the carried object, answered by g_Player
    // (none: nothing under the cursor, no drop, no telekinesis): an object
    // under the cursor, within the leader's reach (with armed telekinesis's
    // own), whether the carried object may drop (key as CanDropCarried),
    // the telekinesis reach in pixels, 0 while not armed.
    static bool CursorObjectUnder();
    static bool CursorObjectInReach(bool telekinesis);
    static bool CursorCanDrop(int32_t key);
    static int32_t CursorTelekinesisReach();
    // The height at which the carried parent would stack on what lies under
    // the screen point, 0 when it cannot be placed there.
    static int32_t CarriedStackHeight(int32_t carriedParent, int32_t x, int32_t y);
    // The picture index of the object under g_Player's cursor when the
    // carried parent transforms it, else -1.
    static int32_t CursorTransformKey(int32_t carriedParent);
    // The carried object's light (an entry of the light names) where the
    // cursor points, at its offset from the screen centre.
    static void EmitCarriedLight(int32_t light, int32_t owner, int32_t dx, int32_t dy);

    // --- Trade, dialog and own plates (PlayerPlates.cpp) ---
    int32_t AddOwnPlate(const char* name);
    void CloseOwnPlates();
    void OpenTradePlate(int32_t merchant, int32_t value1, int32_t value2, int32_t value3);
    CPlate* CloseTradePlate();
    int32_t QueryTradePlate();
    void CloseDialogPlate();
    void ShowAgentInfo(int32_t agent);
    // An object about to be described: its external record read, a
    // container's treasure rolled, an item's statistic made; a change is
    // written back.
    void PrepareObject(CObjectInstance& object);
    // The game frame's floating message, or the description of the object
    // under the cursor.
    void ShowObjectTooltip();
    // While ALT is held: the names of the items on the ground; the one
    // under the cursor shows in full and becomes the labelled object.
    void DrawObjectInfo();
    // "%s (%d)" with the amount word of the value.
    void DescribeAmount(int32_t value, char* buffer, int32_t size);
    // The number of the amount word's text (group 10000).
    static int32_t AmountText(int32_t value);

    int32_t ViewX() const { return m_viewX; }
    int32_t ViewY() const { return m_viewY; }
    bool ViewPlaced() const { return m_viewPlaced; }
    int32_t OwnPlateCount() const { return int32_t(m_ownPlates.size()); }
    // The floor of the view; the menu frames clear it.
    CFloorRenderer* Floor() const { return m_floor.get(); }
    void SetFloor(std::unique_ptr<CFloorRenderer> floor);
    // The leader and its party entry (null without a current member).
    CAgent* Leader() const;
    TPartyMemberEntry* LeaderEntry() const;
    // The sorter's hits of the frame; tests may fill them.
    std::vector<TPlayerPickHit> m_pickHits;

    // Permissions.
    int32_t m_mayPickUp = 1;
    int32_t m_mayMove = 1;
    int32_t m_thirdPermission = 1;
    int32_t m_difficulty = 0;
    // The message layer's client number of this player.
    int32_t m_clientNumber = 0;
    std::string m_floatingMessage;
    int32_t m_objectUnderCursor = -1;
    int32_t m_agentUnderCursor = -1;
    int32_t m_leaderDead = 0;
    int32_t m_noMagic = 0;
    int32_t m_spellParameter = 0;
    int32_t m_inputLock = kPlayerInputFree;
    // The states the story last gave energy slots 0, 1 and 2.
    int32_t m_storySlotStates[3] = {};
    // The agent the next frame centres the view on, -1 none.
    int32_t m_centreAgent = -1;
    int32_t m_scrollZoneX = 32;
    int32_t m_scrollZoneY = 32;
    int32_t m_scrollSpeedX = 0;
    int32_t m_scrollSpeedY = 0;
    int32_t m_scrollFactor = 8;
    int32_t m_scrollMaximum = 32;
    bool m_local = true;
    int32_t m_platesTookInput = 0;
    int32_t m_holdTakenByPlate = 0;
    int32_t m_followedAgent = -1;
    // 1 following, 0 paused by edge scrolling, -1 stopped.
    int32_t m_followState = 0;
    // With draw plates set the view also draws the plates.
    bool m_drawPlates = true;
    int32_t m_objectToHighlight = -1;
    int32_t m_highlightedObject = -1;
    int32_t m_highlightedAgent = -1;
    int32_t m_highlightDelay = 0;
    int32_t m_pendingRequest = 0;
    int32_t m_targetCaster = -1;
    int32_t m_targetSpell = -1;
    int32_t m_useOnActive = -1;
    int32_t m_gameInProgress = 0;
    // 0 none, 1 walking by holding, 2 walking by holding and moving.
    int32_t m_walkHoldState = 0;
    int32_t m_frameMouseX = 0;
    int32_t m_frameMouseY = 0;
    int32_t m_forcedAgent = -1;
    int32_t m_forcedObject = -1;
    int32_t m_leader = -1;
    int32_t m_leaderSlot = -1;
    int32_t m_shake = 0;
    int32_t m_labelledObject = -1;
    int32_t m_agentAtPress = -1;
    int32_t m_fixedViewX = -1;
    int32_t m_fixedViewY = -1;
    // Set while an explosion shakes the view.
    bool m_explosionShake = false;
    // The last line given to the monster-information plate.
    std::string m_agentInfoText;
    int32_t m_agentInfoPercent = 0;

private:
    // The jitter of a shaking view: a generator of its own, so that the
    // frames drawn never change the game's random numbers.
    int32_t ShakeRandom();

    bool CursorWorldPoint(int32_t* x, int32_t* y) const;
    bool ObjectInReach(int32_t object, bool telekinesis = true) const;
    // Whether the object's position lies within the reach of the leader's
    // position, as a lift asks.
    bool ObjectNearLeader(int32_t object) const;
    // Object lifting, dropping and the right click's armed modes.
    void SetCarriedPickRect();
    bool LiftObjectUnderCursor();
    bool DropCarried();
    bool UseCarriedOn(int32_t object);
    bool ThrowCarried(int32_t dropX, int32_t dropY, int32_t restingHeight);
    bool OpenSplitPlate(int32_t dropX, int32_t dropY, int32_t restingHeight);
    void UseObjectInReach(int32_t worldX, int32_t worldY, int32_t key);
    void WalkToObjectOutOfReach(CAgent& leader, int32_t object);
    bool UseArmedSkill(CAgent& leader, int32_t agent);
    int32_t ArmedSpellCast(CAgent& leader, int32_t spell);
    void RemoveAgentHighlight();
    void CastArmedSpell(CAgent& leader, int32_t spell, int32_t agent);
    bool ClickOrdersWalk(int32_t goalX, int32_t goalY);
    void FollowWalkingLeader();

    int32_t m_viewX = 0;
    int32_t m_viewY = 0;
    bool m_viewPlaced = false;
    int32_t m_lastViewX = -1;
    int32_t m_lastViewY = -1;
    uint32_t m_shakeRandState = 1;
    std::vector<std::string> m_ownPlates;
    // The floor goes through the render library.
    std::unique_ptr<CFloorRenderer> m_floor;
};

extern CPlayer* g_Player;
