// The player controller's world objects: acting on the object under the
// cursor, lifting an object with a held button, using, dropping and throwing
// what the mouse carries, and putting it back where it came from.
#include "shell/Player.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/PartyOrders.h"
#include "core/Config.h"
#include "core/Error.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/LightLibrary.h"
#include "graphics/SpriteSorter.h"
#include "objects/Inventory.h"
#include "world/ObjectInstance.h"
#include "objects/ObjectManager.h"
#include "world/ParentObject.h"
#include "world/QuickObjectGrid.h"
#include "objects/ThrownObject.h"
#include "plates/Plate.h"
#include "plates/PlateManager.h"
#include "platform/win32/WinUser.h"
#include "rules/PartyManager.h"
#include "core/GameClock.h"
#include "agents/MessageCodes.h"
#include "core/MessageManager.h"
#include "shell/Mouse.h"
#include "shell/PlayerControllerSeams.h"
#include "shell/PlayerObjectHooks.h"
#include "core/ShellState.h"
#include "world/CellManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kPlayerObjectsReach = 64;
constexpr int32_t kPlayerObjectsPathRings = 3;
constexpr uint32_t kPlayerObjectsPathMask = 3;
constexpr int32_t kPlayerObjectsThrowLift = 64;
constexpr int32_t kPlayerObjectsSplitLayer = 10;
constexpr int32_t kPlayerObjectsSplitWidth = 172;
constexpr int32_t kPlayerObjectsSplitHeight = 132;
constexpr int32_t kPlayerObjectsPickUpSound = 5;
// An entry with any one of these three bits set keeps the leader from acting on objects.
constexpr uint32_t kPlayerObjectsBlockedBits = 0x38;
// The sign bit, combined with the leader's index when an object is taken: agent 5 is sent as
// 0x80000005.
constexpr int32_t kPlayerObjectsEquipBit = int32_t(0x80000000u);
constexpr uint32_t kPlayerObjectsShortHoldMs = 500;
constexpr uint32_t kPlayerObjectsLongHoldMs = 1000;
constexpr int32_t kPlayerObjectsClickSlack = 15;

CObjectInstance* PlayerObjectsInstance(int32_t index)
{
    if (!g_ObjectManager || index < 0 || index >= g_ObjectManager->InstanceCount())
        return nullptr;
    return g_ObjectManager->Instance(index);
}

const CParentObject* PlayerObjectsParent(int32_t parent)
{
    if (!g_ObjectManager || parent < 0 || parent >= g_ObjectManager->ParentCount())
        return nullptr;
    return &g_ObjectManager->Parent(parent);
}

void PlayerObjectsResumeClock()
{
    if (g_GameClock && g_GameClock->IsPaused())
        g_GameClock->Resume();
}

// Only party members can count as transformed; a null pointer or any other agent gives false.
bool PlayerObjectsTransformed(const CAgent* agent)
{
    const auto* member = dynamic_cast<const CPartyMember*>(agent);
    return member && member->Transformation.Transformed != 0;
}

int32_t PlayerObjectsOriginX()
{
    return g_World ? g_World->ViewOriginX() : 0;
}

int32_t PlayerObjectsOriginY()
{
    return g_World ? g_World->ViewOriginY() : 0;
}

// The picture of an object type: its size from the index record, 0 when the
// list has none.
void PlayerObjectsPictureSize(int32_t parent, int32_t* width, int32_t* height)
{
    *width = *height = 0;
    // A type without a picture leaves both sizes at 0, so callers that centre on the picture fall
    // back to its corner.
    if (g_ImageManager && parent >= 0 && parent < g_ImageManager->GetImageCount(kCarriedPictureList))
        g_ImageManager->GetImageSize(parent, kCarriedPictureList, width, height);
}

// Whether the carried object came from the leader's own inventory.
int32_t PlayerObjectsInventoryAgent(const CMouse& mouse, const CAgent* leader)
{
    // The two top bits are left out of the comparison, so inventory 0x40000007 matches source 7,
    // but the list must be equal as well. The result is the leader's index or -1, as the move
    // messages below take it.
    if (leader && leader->Inventory >= 0 && (leader->Inventory & 0x3FFFFFFF) == (mouse.m_sourceInventory & 0x3FFFFFFF) &&
        leader->InventoryList == mouse.m_sourceList)
        return leader->Index;
    return -1;
}

// Lifted from the world: its key is set (an overflow slot key is negative).
bool PlayerObjectsLifted(const CMouse& mouse)
{
    return mouse.m_worldKey != -1;
}

} // namespace

// The map position of the carried picture's corner, not of the mouse itself. With the mouse at
// 300, the view at 1000 and a grab offset of -20, x becomes 1280.
void CPlayer::CarriedDropPoint(int32_t* x, int32_t* y) const
{
    *x = m_frameMouseX + m_viewX + (g_Mouse ? g_Mouse->m_grabOffsetX : 0);
    *y = m_frameMouseY + m_viewY + (g_Mouse ? g_Mouse->m_grabOffsetY : 0);
}

// Makes the sprite sorter pick with the whole carried picture instead of a point. The rectangle is
// in screen coordinates and ordered left, right, top, bottom.
void CPlayer::SetCarriedPickRect()
{
    if (!g_SpriteSorter || !g_Mouse)
        return;
    int32_t width = 0, height = 0;
    PlayerObjectsPictureSize(g_Mouse->m_carriedParent, &width, &height);
    const int32_t x = m_frameMouseX + g_Mouse->m_grabOffsetX;
    const int32_t y = m_frameMouseY + g_Mouse->m_grabOffsetY;
    g_SpriteSorter->m_pickRect[0] = x;
    // At least one pixel wide and high, so a type without a picture still has a rectangle to pick
    // with.
    g_SpriteSorter->m_pickRect[1] = x + std::max(width, 1);
    g_SpriteSorter->m_pickRect[2] = y;
    g_SpriteSorter->m_pickRect[3] = y + std::max(height, 1);
}

// Handles a click on the object under the cursor. The checks run in a fixed order: reach, armed
// modes, a carried use-on, picking up, using, and last a voice line. The first that applies takes
// the click. False means that the click was not for an object and the caller may treat it
// otherwise.
bool CPlayer::ActOnObject()
{
    CAgent* leader = Leader();
    const TPartyMemberEntry* entry = LeaderEntry();
    CObjectInstance* object = PlayerObjectsInstance(m_objectUnderCursor);
    if (!leader || !object || (entry && (entry->flags & kPlayerObjectsBlockedBits)) ||
        PlayerObjectsTransformed(leader))
        return false;
    // Instances store positions relative to the view origin; orders and messages take world
    // positions, so the origin is added here.
    const int32_t worldX = object->x + PlayerObjectsOriginX();
    const int32_t worldY = object->y + PlayerObjectsOriginY();
    const int32_t key = object->tileSlot;
    if (!ObjectInReach(m_objectUnderCursor)) {
        // Out of reach the click becomes a walk, unless the mouse hold is already acknowledged;
        // then the click is swallowed and the armed modes stay as they are.
        if (!g_Mouse || !g_Mouse->m_holdAcknowledged)
            WalkToObjectOutOfReach(*leader, m_objectUnderCursor);
        else
            return true;
        EndAllObjectModes();
        return true;
    }

    // A walking leader is not turned, since the walk sets its own direction.
    if (!(leader->StateFlags & SF_Walking))
        leader->FacePoint(worldX, worldY);
    // Telekinesis and pick-pocket are ended without taking the click, so the object is still acted
    // on below. The four modes in the loop do take it, and the first one armed is the only one
    // applied.
    if (PlayerObjectOrder::ModeArmed(*leader, kPlayerModeTelekinesis))
        PlayerObjectOrder::EndMode(*leader, kPlayerModeTelekinesis);
    if (PlayerObjectOrder::ModeArmed(*leader, kPlayerModePickPocket))
        PlayerObjectOrder::EndMode(*leader, kPlayerModePickPocket);
    for (const int32_t mode : {kPlayerModeLockPick, kPlayerModeIdentify, kPlayerModeRepair, kPlayerModeLightningCharm}) {
        if (PlayerObjectOrder::ModeArmed(*leader, mode)) {
            PlayerObjectOrder::ApplyModeToObject(*leader, mode, worldX, worldY, key);
            PlayerObjectsResumeClock();
            return true;
        }
    }
    if (g_Mouse && g_Mouse->m_carrying == kCarryUseOn) {
        UseObjectInReach(worldX, worldY, key);
        return true;
    }

    // Pick up: items with an equipment slot, or carried things that may be
    // moved.
    const bool direct = (g_Config && g_Config->directMove) || m_objectUnderCursor == m_labelledObject;
    const CParentObject* parent = PlayerObjectsParent(object->parent);
    // Two ways to qualify: an item with an equipment slot while m_mayPickUp holds, or a type
    // flagged for direct moving that has the move semantic while m_mayMove holds.
    const bool item = HasSemantic(object->semantics, kSemSlot) && m_mayPickUp;
    const bool carried =
        parent && (parent->flags & kSbDirectMove) && m_mayMove && HasSemantic(object->semantics, kSemMove);
    // The capacity question is put by party slot, so a leader slot that is not set is looked up
    // from the leader's agent index first.
    if (direct && (item || carried) && g_PartyManager &&
        g_PartyManager->CanCarryItem(m_leaderSlot >= 0 ? m_leaderSlot : g_PartyManager->FindMember(m_leader),
                                 object->parent, object->semantics)) {
        if (g_MessageManager)
            g_MessageManager->TakeObject(object, m_leader | kPlayerObjectsEquipBit, 0);
        g_ObjectManager->PlayObjectSound(object->parent, worldX, worldY, kPlayerObjectsPickUpSound, true);
        // The object is on its way out of the world, so targeting and the cursor's object are
        // dropped at once; a stale index could otherwise be acted on by the next click.
        CancelTargeting();
        m_objectUnderCursor = -1;
        PlayerObjectsResumeClock();
        return true;
    }
    if (HasSemantic(object->semantics, kSemWithUse)) {
        UseObjectInReach(worldX, worldY, key);
        return true;
    }
    // Nothing could be done with the object: the hero says so with event 0, and the click still
    // counts as handled.
    PlayerObjectOrder::HeroVoice(*leader, 0);
    return true;
}

void CPlayer::UseObjectInReach(int32_t worldX, int32_t worldY, int32_t key)
{
    // A fighter with empty hands uses it as anyone does: no object type
    // carries a use distance to step to first.
    if (g_MessageManager)
        g_MessageManager->RequestUseObject(m_leader, worldX, worldY, key, 0);
    // A click on an object also ends a pause, so that the requested use can play out.
    PlayerObjectsResumeClock();
    m_objectToHighlight = -1;
}

// Sends the party towards an object the leader cannot reach yet and notes the object on the
// leader. If no path is found nothing changes: plates stay open, no order is given and a pause
// goes on.
void CPlayer::WalkToObjectOutOfReach(CAgent& leader, int32_t index)
{
    CObjectInstance* object = PlayerObjectsInstance(index);
    if (!object)
        return;
    const int32_t ox = PlayerObjectsOriginX(), oy = PlayerObjectsOriginY();
    // The foot point of the object's picture box.
    int32_t goalX = object->x + ox, goalY = object->y + oy;
    const TImageRecord* picture =
        g_ImageManager && object->imageBlock >= 0 ? g_ImageManager->GetImage(object->imageBlock, 0) : nullptr;
    if (picture) {
        const int32_t x0 = picture->box[0], y0 = picture->box[1], w = picture->box[2], h = picture->box[3];
        // Shifts the goal from the object's origin using the picture box. With x0 10, y0 0, width
        // 100 and height 40, t is 20 and u starts at 30; it then becomes (30 + 110 - 1) >> 1 = 69.
        // The goal moves by 69 in x and by 0 + 10 - 20 = -10 in y.
        const int32_t t = h / 2;
        int32_t u = x0 + t;
        // When half the height equals the width, u already lies on the right edge and is kept
        // there.
        if (u != x0 + w)
            u = (u + x0 + w - 1) >> 1;
        goalX += u;
        goalY += y0 + (t >> 1) - t;
    }
    const int32_t telekinesis = PlayerObjectOrder::TelekinesisReach(leader, object->x + ox, object->y + oy,
                                                                    object->tileSlot);
    // The pair holds the distance and whether it comes from telekinesis: {64, 0} normally, {200,
    // 1} for a telekinesis reach of 200.
    const int32_t reach[2] = {telekinesis > 0 ? telekinesis : kPlayerObjectsReach, telekinesis > 0 ? 1 : 0};
    // The goal is passed by address, so the search can move it to a point that can be walked to;
    // the order below uses the result. Without a cell manager the goal is used as it stands.
    if (g_CellManager &&
        !g_CellManager->FindPathToClick(&goalX, &goalY, kPlayerObjectsPathMask, leader.TrueX(), leader.TrueY(),
                                        kPlayerObjectsPathRings, ox, oy, m_leader, index, reach))
        return;
    CloseOwnPlates();
    if (g_PartyManager)
        OrderPartyMoveTo(*g_PartyManager, goalX, goalY);
    if (auto* member = dynamic_cast<CPartyMember*>(&leader)) {
        // World position and tile slot, the same three values that identify an object in
        // UseObjectInReach.
        member->WalkToObject[0] = object->x + ox;
        member->WalkToObject[1] = object->y + oy;
        member->WalkToObject[2] = object->tileSlot;
        member->WalkToObject[3] = 0;
    }
    PlayerObjectsResumeClock();
}

// The right click on objects: transformed members cast, an object in reach has the armed modes
// applied to it, and in all other cases the first armed mode is ended. The result says whether the
// click was used up.
bool CPlayer::RightClickObject()
{
    CAgent* leader = Leader();
    const TPartyMemberEntry* entry = LeaderEntry();
    if (!leader)
        return false;
    // In these two transformations the right click belongs to the armed spell, cast without a
    // target. It is used up even when no spell is armed, so no object is touched.
    if (entry && (entry->flags & (kMemberTransform50 | kMemberTransform53))) {
        const int32_t spell = PlayerOrder::ArmedSpell(*leader);
        if (spell >= 0)
            PlayerOrder::CastSpell(*leader, spell, kPlayerCastNoTarget, -1, 0, 0, leader->CurrentMap);
        return true;
    }
    if (PlayerObjectsTransformed(leader) || (entry && (entry->flags & kMemberTransform44)))
        return false;
    CObjectInstance* object = PlayerObjectsInstance(m_objectUnderCursor);
    if (object && ObjectInReach(m_objectUnderCursor)) {
        const int32_t worldX = object->x + PlayerObjectsOriginX();
        const int32_t worldY = object->y + PlayerObjectsOriginY();
        leader->FacePoint(worldX, worldY);
        if (PlayerObjectOrder::ModeArmed(*leader, kPlayerModeTelekinesis))
            PlayerObjectOrder::EndMode(*leader, kPlayerModeTelekinesis);
        if (PlayerObjectOrder::ModeArmed(*leader, kPlayerModePickPocket))
            PlayerObjectOrder::EndMode(*leader, kPlayerModePickPocket);
        // Unlike the left click, this loop does not stop at the first armed mode, and the click
        // counts as handled even when none was armed.
        for (const int32_t mode : {kPlayerModeLockPick, kPlayerModeIdentify, kPlayerModeRepair,
                                   kPlayerModeLightningCharm})
            if (PlayerObjectOrder::ModeArmed(*leader, mode))
                PlayerObjectOrder::ApplyModeToObject(*leader, mode, worldX, worldY, object->tileSlot);
        return true;
    }
    return EndFirstObjectMode();
}

// Puts the object into the mouse without removing it from the world. Until the drop it exists in
// both places, tied together by its origin and key, and ObjectInMouseTakenCorrectly later removes
// the one that lies there. The mouse must exist when this is called.
bool CPlayer::LiftObjectUnderCursor()
{
    CMouse& mouse = *g_Mouse;
    CObjectInstance* object = PlayerObjectsInstance(m_objectUnderCursor);
    // The mouse must have moved with the button down, so a plain click does not lift anything.
    if (!object || !HasSemantic(object->semantics, kSemMove) || !mouse.m_movedWhileLeftDown ||
        !ObjectNearLeader(m_objectUnderCursor))
        return false;
    // Reads the external record before the semantics are copied into the mouse, so that the
    // carried copy holds them in full.
    g_ObjectManager->ReadExternalInfo(object);
    const int32_t ox = PlayerObjectsOriginX(), oy = PlayerObjectsOriginY();
    mouse.SetObjectInMouse(object->parent, object->semantics, -1, -1, 1, 0, 0, -1);
    mouse.m_worldKey = object->tileSlot;
    mouse.m_worldOriginX = object->x + ox;
    mouse.m_worldOriginY = object->y + oy;
    mouse.m_worldFrame = object->frame;
    // Stored one higher, so that an external index of -1 becomes 0.
    mouse.m_liftedInstanceValue = object->externalIndex + 1;
    // The distance from the pressed point to the object, kept so that the picture does not jump
    // when lifted. An object at 1280 pressed at screen 300 with the view at 1000 gives -20; moving
    // the mouse to 350 then gives a drop point of 1330.
    mouse.m_grabOffsetX = ox + object->x - mouse.m_leftPressPosition[0] - m_viewX;
    // Height is taken off because a raised object is drawn that much further up the screen.
    mouse.m_grabOffsetY = oy + object->y - object->height - mouse.m_leftPressPosition[1] - m_viewY;
    CancelTargeting();
    return true;
}

// Runs when the left button comes up. With no object carried it decides whether the press was a
// click or a held walk; with one carried it uses, drops or returns it.
bool CPlayer::ReleaseOrDrop()
{
    CMouse& mouse = *g_Mouse;
    m_forcedAgent = m_forcedObject = -1;
    if (mouse.m_carrying != kCarryObject) {
        // Saved and reset together, so that every way out below leaves the hold finished.
        const int32_t state = m_walkHoldState;
        m_walkHoldState = 0;
        mouse.m_cursorOverride = 0;
        if (state == 0)
            return false;
        if (state == 2) {
            const uint32_t held = ClockNow() - mouse.m_leftPressTime;
            const bool far = std::abs(m_frameMouseX - mouse.m_leftPressPosition[0]) > kPlayerObjectsClickSlack ||
                             std::abs(m_frameMouseY - mouse.m_leftPressPosition[1]) > kPlayerObjectsClickSlack;
            // A long hold was a walk, not a click. Under 500 ms it is a click; from 500 to 999 ms
            // it is one only if the mouse stayed within 15 pixels on both axes; from 1000 ms on it
            // is none. So 700 ms with a 20 pixel move ends the walk, while 700 ms with 5 pixels
            // clicks.
            if (held >= kPlayerObjectsShortHoldMs && (held >= kPlayerObjectsLongHoldMs || far))
                return true;
        }
        LeftClick();
        return true;
    }
    // While the game is paused nothing is dropped or used; the object goes back.
    if (g_GameClock && g_GameClock->IsPaused()) {
        ReturnObjectInMouse();
        return true;
    }
    const CObjectInstance* target = PlayerObjectsInstance(m_objectUnderCursor);
    // A known transformation between the carried type and the one below turns the drop into a use
    // on that object.
    if (target && g_ObjectManager->FindTransformation(mouse.m_carriedParent, target->parent))
        return UseCarriedOn(m_objectUnderCursor);
    return DropCarried();
}

// Uses the carried object on the target, or returns it when the target is gone or out of reach. It
// reports true either way, since the release has been dealt with.
bool CPlayer::UseCarriedOn(int32_t index)
{
    CMouse& mouse = *g_Mouse;
    CObjectInstance* target = PlayerObjectsInstance(index);
    if (!target || !ObjectInReach(index)) {
        ReturnObjectInMouse();
        return true;
    }
    // Only one of a carried stack is used: the rest goes back to its place.
    if (mouse.m_sourceList >= 0 && mouse.m_amount >= 2) {
        // The rest is a copy with its own count, because the original semantics go on with the
        // single piece: from a stack of 5, 4 are sent back to the source place and 1 stays in the
        // mouse.
        ObjectSemantics rest = mouse.m_carriedSemantics;
        SetObjectSemantic(rest, kSemCount, mouse.m_amount - 1);
        if (g_MessageManager)
            g_MessageManager->MoveToInventory(mouse.m_sourceInventory, mouse.m_carriedParent, rest.mask, rest.values,
                                              mouse.m_sourceX, mouse.m_sourceY, -1,
                                              PlayerObjectsInventoryAgent(mouse, Leader()), mouse.m_sourceList, 0,
                                              false);
        mouse.m_amount = 1;
        SetObjectSemantic(mouse.m_carriedSemantics, kSemCount, 1);
    }
    int32_t dropX = 0, dropY = 0;
    CarriedDropPoint(&dropX, &dropY);
    // Drop and use travel in one message, with the target given by world position and tile slot
    // rather than by its index.
    if (g_MessageManager)
        g_MessageManager->DropAndUseOn(dropX, dropY, 0, mouse.m_carriedParent, 0, mouse.m_carriedSemantics,
                                       target->x + PlayerObjectsOriginX(), target->y + PlayerObjectsOriginY(),
                                       target->tileSlot, m_leader);
    ObjectInMouseTakenCorrectly(false);
    return true;
}

// Checks the place, then either opens the split plate or throws the object. An object that cannot
// be dropped goes back to where it came from.
bool CPlayer::DropCarried()
{
    CMouse& mouse = *g_Mouse;
    int32_t dropX = 0, dropY = 0;
    CarriedDropPoint(&dropX, &dropY);
    int32_t resting = 0;
    // CanDropCarried tests the place and the way to it but keeps the height to itself; the second
    // call supplies the resting height that the throw needs.
    if (!CanDropCarried(-1) ||
        !g_ObjectManager->CanObjectBePlaced(dropX, dropY, mouse.m_carriedParent, &resting, -1, -1, false)) {
        ReturnObjectInMouse();
        return true;
    }
    const bool fromInventory = mouse.m_sourceList >= 0 && mouse.m_sourceInventory >= 0;
    // Splitting needs Control held, a stack of at least two from an inventory and no object under
    // the cursor; otherwise the whole stack is thrown.
    if (m_objectUnderCursor < 0 && fromInventory && mouse.m_amount >= 2 && (GetAsyncKeyState(VK_CONTROL) & 0x8000))
        return OpenSplitPlate(dropX, dropY, resting);
    return ThrowCarried(dropX, dropY, resting);
}

bool CPlayer::OpenSplitPlate(int32_t dropX, int32_t dropY, int32_t restingHeight)
{
    CMouse& mouse = *g_Mouse;
    CPlate* plate = g_PlateManager ? PlayerObjectOrder::CreateSplitPlate(dropX, dropY, restingHeight,
                                                                         mouse.m_sourceList, mouse.m_sourceInventory,
                                                                         mouse.m_amount)
                                   : nullptr;
    // Without a split plate the stack goes back rather than being lost.
    if (!plate) {
        ReturnObjectInMouse();
        return true;
    }
    // Keeps the plate on the screen: at a width of 1024 the largest x is 852, so a mouse at 1000
    // gives 852. The outer max wins on a screen narrower than the plate and gives 0.
    const int32_t x = std::max(0, std::min(m_frameMouseX, g_ScreenWidth - kPlayerObjectsSplitWidth));
    const int32_t y = std::max(0, std::min(m_frameMouseY, g_ScreenHeight - kPlayerObjectsSplitHeight));
    g_PlateManager->AddPlate(kPlayerObjectsSplitLayer, plate, x, y, 0);
    // The plate has been told the source and the amount, so the mouse can be emptied without the
    // stack being forgotten.
    mouse.ClearObjectInMouse();
    return true;
}

// Works out where the flight starts, settles the original and then hands a copy to the thrown
// objects. The start depends on the source: the leader for something from an inventory, the old
// place for something lifted from the world.
bool CPlayer::ThrowCarried(int32_t dropX, int32_t dropY, int32_t restingHeight)
{
    CMouse& mouse = *g_Mouse;
    const CAgent* leader = Leader();
    int32_t startX = 0, startY = 0, startHeight = 0;
    if (!PlayerObjectsLifted(mouse)) {
        int32_t width = 0, height = 0;
        PlayerObjectsPictureSize(mouse.m_carriedParent, &width, &height);
        // Centres the picture on the leader: at x 500 with a picture 40 wide the flight starts at
        // 480. Without a leader it starts around the drop point.
        startX = (leader ? leader->TrueX() : dropX) - width / 2;
        startY = (leader ? leader->TrueY() : dropY) - height / 2;
        startHeight = (leader ? leader->Height : 0) + kPlayerObjectsThrowLift;
    } else {
        startX = mouse.m_worldOriginX;
        startY = mouse.m_worldOriginY;
        // Must be looked up before ObjectInMouseTakenCorrectly below, which takes the object away
        // and clears the key. If it is already gone the flight starts at height 0.
        const CObjectInstance* lying =
            g_ObjectManager->FindObject(mouse.m_worldOriginX, mouse.m_worldOriginY, mouse.m_worldKey);
        startHeight = lying ? lying->targetHeight : 0;
    }
    // Copied out so that the throw does not depend on what the next call leaves in the mouse.
    const int32_t parent = mouse.m_carriedParent;
    const ObjectSemantics semantics = mouse.m_carriedSemantics;
    ObjectInMouseTakenCorrectly(true);
    // The resting height is added to y because height moves a picture up the screen: a drop at y
    // 800 on something 32 high lands at y 832, height 32, and is seen at 800.
    g_ThrownObjects.Add(startX, startY, startHeight, dropX, dropY + restingHeight, restingHeight, parent, semantics);
    mouse.ClearObjectInMouse();
    return true;
}

// Asks whether the carried object fits at the drop point and whether the straight line to it is
// free. A key of 0 or more is passed on to the placement test; a negative one becomes -1, meaning
// none.
bool CPlayer::CanDropCarried(int32_t key)
{
    if (!g_Mouse || !PlayerObjectsParent(g_Mouse->m_carriedParent))
        return false;
    const CMouse& mouse = *g_Mouse;
    int32_t dropX = 0, dropY = 0;
    CarriedDropPoint(&dropX, &dropY);
    // The lifted object itself does not stand in its own way.
    const CObjectInstance* lifted =
        PlayerObjectsLifted(mouse) ? g_ObjectManager->FindObject(mouse.m_worldOriginX, mouse.m_worldOriginY, mouse.m_worldKey)
                              : nullptr;
    // The lifted object's cube is left out of both tests; otherwise a short move would be stopped
    // by the object's own old place.
    const int32_t liftedCube = lifted ? lifted->cube : -1;
    int32_t height = 0;
    if (!g_ObjectManager->CanObjectBePlaced(dropX, dropY, mouse.m_carriedParent, &height, liftedCube,
                                            key >= 0 ? key : -1, false))
        return false;
    const CParentObject& parent = g_ObjectManager->Parent(mouse.m_carriedParent);
    int32_t fromX = mouse.m_worldOriginX, fromY = mouse.m_worldOriginY;
    if (!PlayerObjectsLifted(mouse)) {
        const CAgent* leader = Leader();
        // With no leader there is no line to test, so the placement alone decides.
        if (!leader)
            return true;
        int32_t width = 0, pictureHeight = 0;
        PlayerObjectsPictureSize(mouse.m_carriedParent, &width, &pictureHeight);
        fromX = leader->TrueX() - width / 2;
        fromY = leader->TrueY() - pictureHeight / 2;
    }
    // Both ends are shifted by the type's anchor, so the line runs between anchor points and not
    // picture corners. Without a loaded grid list there is nothing to hit, and the way counts as
    // free.
    return !g_QuickObjectGrid.HasList() ||
           !g_QuickObjectGrid.LineHitsObject(fromX + parent.anchorX, fromY + parent.anchorY, dropX + parent.anchorX,
                                             dropY + parent.anchorY, height, 0, liftedCube, 0, 0);
}

// Settles the world original of a lifted object once its carried copy has been put to use. With
// toLeader set, the leader takes it and the mouse keeps its contents for the caller; otherwise it
// is reported as taken and the mouse is emptied. Something from an inventory has no world
// original, so the call returns at once.
void CPlayer::ObjectInMouseTakenCorrectly(bool toLeader)
{
    if (!g_Mouse)
        return;
    CMouse& mouse = *g_Mouse;
    if (!PlayerObjectsLifted(mouse) || !g_ObjectManager)
        return;
    CObjectInstance* object = g_ObjectManager->FindObject(mouse.m_worldOriginX, mouse.m_worldOriginY, mouse.m_worldKey);
    if (!object) {
        // Recreated where it lay; a story object enters the story table again.
        const int32_t made = g_ObjectManager->CreateObject(mouse.m_carriedParent, mouse.m_worldOriginX,
                                                           mouse.m_worldOriginY, 0, mouse.m_carriedSemantics.mask,
                                                           mouse.m_carriedSemantics.values, true);
        // A failed creation gives no instance, and then neither message below is sent.
        object = PlayerObjectsInstance(made);
        Warning("Object went wrong in ObjectInMouseTakenCorrectly - Autofixing it by creating cloned object. "
                "Everything should be ok");
    }
    if (object && g_MessageManager) {
        if (toLeader) {
            g_MessageManager->TakeObjectNow(object, m_leader, 0);
        } else {
            g_MessageManager->SendObjectTaken(object);
            mouse.ClearObjectInMouse();
        }
    }
    // Forgetting the key makes the mouse count as not lifted, so a second call cannot take the
    // same object again.
    mouse.m_worldKey = mouse.m_worldFrame = -1;
}

// Undoes a carry. Something from an inventory is sent back by message; something lifted never left
// the world, so it is enough to forget its key. Both end with an empty mouse.
void CPlayer::ReturnObjectInMouse()
{
    if (!g_Mouse)
        return;
    CMouse& mouse = *g_Mouse;
    if (mouse.m_sourceInventory >= 0 && mouse.m_sourceList >= 0) {
        int32_t x = mouse.m_sourceX, y = mouse.m_sourceY;
        // The old place may have been filled in the meantime, so a free one is looked for,
        // beginning with the old coordinates. An inventory obtained here has to be released again
        // before going on.
        if (TInventory* inventory = GetMessageInventory(mouse.m_sourceList, mouse.m_sourceInventory)) {
            inventory->FindFreePlace(x, y, mouse.m_carriedParent);
            ReleaseInventory(inventory, false);
        }
        if (g_MessageManager)
            g_MessageManager->MoveToInventory(mouse.m_sourceInventory, mouse.m_carriedParent,
                                              mouse.m_carriedSemantics.mask, mouse.m_carriedSemantics.values, x, y,
                                              -1, PlayerObjectsInventoryAgent(mouse, Leader()), mouse.m_sourceList,
                                              0, false);
    } else {
        mouse.m_worldKey = mouse.m_worldFrame = -1;
    }
    mouse.ClearObjectInMouse();
}

// Emits a light at an offset from the view given in map units. The number is a place in the list
// of names, not a light index, so it is first turned into a name and then looked up.
void CPlayer::EmitCarriedLight(int32_t light, int32_t, int32_t dx, int32_t dy)
{
    if (!g_LightLibrary || light < 0 || light >= g_LightLibrary->NameCount())
        return;
    const int32_t index = g_LightLibrary->FindLight(g_LightLibrary->NameListEntry(light).c_str());
    if (index < 0)
        return;
    // Converts both the offset and the zero point and emits the difference, so that any fixed
    // shift in the conversion cancels out.
    int32_t cursor[3] = {dx, dy, 0};
    int32_t centre[3] = {0, 0, 0};
    MapToWorld(cursor[0], cursor[1], cursor[2]);
    MapToWorld(centre[0], centre[1], centre[2]);
    g_LightLibrary->EmitLight(index, cursor[0] - centre[0], cursor[1] - centre[1], cursor[2] - centre[2], 1);
}

// Gives the type of the object under the cursor when the carried type has a transformation with
// it, else -1. It is the same test that ReleaseOrDrop makes, so the cursor can announce what a
// release will do.
int32_t CPlayer::CursorTransformKey(int32_t carriedParent)
{
    const CObjectInstance* object = g_Player ? PlayerObjectsInstance(g_Player->m_objectUnderCursor) : nullptr;
    return object && g_ObjectManager->FindTransformation(carriedParent, object->parent) ? object->parent : -1;
}

bool CPlayer::CursorObjectUnder()
{
    return g_Player && g_Player->m_objectUnderCursor >= 0;
}

bool CPlayer::CursorObjectInReach(bool telekinesis)
{
    return g_Player && g_Player->ObjectInReach(g_Player->m_objectUnderCursor, telekinesis);
}

// The same check that DropCarried makes with key -1, open to the cursor; without a player the
// answer is no.
bool CPlayer::CursorCanDrop(int32_t key)
{
    return g_Player && g_Player->CanDropCarried(key);
}

int32_t CPlayer::CursorTelekinesisReach()
{
    return g_Player ? g_Player->TelekinesisReachOf(g_Player->m_objectUnderCursor) : 0;
}

// The height at which the carried type would rest at a screen point, to which the view origin is
// added. A 0 can mean either level ground or a place where it does not fit, so it cannot serve as
// a test for dropping.
int32_t CPlayer::CarriedStackHeight(int32_t carriedParent, int32_t x, int32_t y)
{
    if (!g_ObjectManager || !g_World || !PlayerObjectsParent(carriedParent))
        return 0;
    int32_t height = 0;
    const bool placed = g_ObjectManager->CanObjectBePlaced(x + g_World->ViewOriginX(), y + g_World->ViewOriginY(),
                                                           carriedParent, &height, -1, -1, false);
    return placed ? height : 0;
}
