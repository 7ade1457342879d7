// The use engine: what happens when an agent (or the story) uses an object
// of the world or an inventory entry: use-with rules, item functions, beds,
// doors, chests and their keys, levers, containers, and transformations.
#include "objects/ObjectManager.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/StoryEvents.h"
#include "core/Translator.h"
#include "effects/AnimEffects.h"
#include "graphics/AnimationManager.h"
#include "graphics/EffectPixelFormat.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/InventorySeams.h"
#include "objects/ObjectUseServices.h"
#include "objects/TreasureManager.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/TrapManager.h"

#include <algorithm>
#include <cstdio>

namespace {

// Passed as the user in object events when the actor is negative, that is, when no agent does the
// use.
constexpr int32_t kNoUser = 120;
constexpr int32_t kAnimationList = 1;
constexpr int32_t kMagicalTreasureFunction = 29;
// Percent: Rand() % 100 gives 0 to 99, so 0 to 9 pass and 10 to 99 fail.
constexpr int32_t kFirstOpeningChance = 10;
// Added to the inventory index in window names: inventory 7 becomes "Internal InventoryPlate
// 100007".
constexpr int32_t kContainerPlateBase = 100000;
constexpr int32_t kBedText = 479;
constexpr int32_t kRestHours = 8;
// The locked animation: animation 38 of list 2, centred.
constexpr int32_t kLockedAnimation = 38;
constexpr int32_t kLockedAnimationList = 2;
constexpr int32_t kCentredEffectFlags = 3;
// Without a configuration the game runs at its usual rate.
constexpr int32_t kDefaultGameRate = 24;

// Sound variants of the object's type. Levers and transformations also play the opening one.
enum : int32_t {
    kSoundOpen = 0,
    kSoundClose = 1,
    kSoundUnlock = 3,
};

enum : int32_t {
    kVoiceNothing = 0,
    kVoiceDoorLocked = 8,
    kVoiceChestLocked = 9,
    kVoiceNoRule = 20,
    kVoiceUnlocked = 26,
};

// Gives -1 without a story id, so callers test for >= 0 before they raise a story event.
int32_t StoryId(const CObjectInstance& object)
{
    return HasSemantic(object.semantics, kSemStoryId) ? GetObjectSemantic(object.semantics, kSemStoryId) : -1;
}

// The sign test comes first, so the flags of a negative agent are never asked for.
bool IsPartyMember(CObjectUseServices& services, int32_t agent)
{
    return agent >= 0 && (services.AgentFlags(agent) & kAgentFlagPartyMember);
}

// The 16-bit colour of the display's layout from 5-bit red, 5-bit green
// (doubled for 5-6-5) and 5-bit blue.
uint16_t DisplayColour(int32_t red, int32_t green, int32_t blue)
{
    // Shifting green by 6 instead of 5 puts its five bits at the top of the six-bit field, which
    // is the doubling. DisplayColour(20, 27, 31) gives 40960 + 1728 + 31 = 42719 here and 20480 +
    // 864 + 31 = 21375 in the other layout.
    if (g_EffectIs565)
        return uint16_t((red << 11) | (green << 6) | blue);
    return uint16_t((red << 10) | (green << 5) | blue);
}

int32_t GameRate()
{
    return g_Config ? g_Config->gameRate : kDefaultGameRate;
}

// Opening and closing a container window both go through this name, so a change to the format must
// serve both or the close request misses its window.
void FormatPlateName(char* name, size_t size, int32_t inventory)
{
    std::snprintf(name, size, "Internal InventoryPlate %d", inventory + kContainerPlateBase);
}

// The pending use-with item, taken for one use.
struct UsedItem {
    TPendingUse pending;
    CObjectInstance* instance = nullptr;
    // The instance was made for the use and is freed after it.
    bool temporary = false;
    // Held from GetInventory until FreeUsedItem gives it back; null for a world item.
    TInventory* inventory = nullptr;
    int32_t list = 0;
    int32_t index = 0;
    int32_t entry = -1;
};

} // namespace

// An object with an animation of its own is looked up directly. Otherwise the animation of its
// type is requested just long enough to read its length. Every failure answers 0, which Lever()
// treats as "no frames".
int32_t CObjectManager::AnimationFrameCount(const CObjectInstance& object)
{
    if (!Animations())
        return 0;
    if (object.animation >= 0) {
        const TAnimationRecord* record = Animations()->GetAnimation(object.animation, kAnimationList);
        return record ? record->frameCount : 0;
    }
    const int32_t animation = Parent(object.parent).animation;
    if (animation < 0 || animation >= Animations()->GetAnimationCount(kAnimationList))
        return 0;
    // The request must be paired with the release below. The frame count is copied out first,
    // because the record is not to be read after the slot is given back.
    const int32_t slot = Animations()->RequestAnimation(animation, kAnimationList, 0);
    const TAnimationRecord* record = Animations()->GetAnimation(slot, kAnimationList);
    const int32_t frames = record ? record->frameCount : 0;
    Animations()->ReleaseAnimation(slot, kAnimationList, 0);
    return frames;
}

namespace {

// Use-with and the rules of the object's semantics, one step each.
class CObjectUse {
public:
    CObjectUse(CObjectManager& objects, int32_t a, int32_t b, CObjectInstance* object, int32_t actor, int32_t place)
        : m_objects(objects), m_services(ObjectUseServices()), m_a(a), m_b(b), m_object(object), m_actor(actor),
          m_place(place), m_user(actor >= 0 ? actor : kNoUser)
    {
    }

    // Returns the object that is left after the use, or null when it is gone; the caller must go
    // on with the returned pointer, not the one it passed in.
    CObjectInstance* Run(bool transformOnly);

private:
    // kNoRule ends the use with the object kept, kTargetGone ends it with null, and kDone leaves
    // the decision to the proceed flag.
    enum class WithResult { kNoRule, kTargetGone, kDone };

    // Has() and Value() read the live semantics at each call, so a step sees what the steps before
    // it changed.
    bool Has(int bit) const { return HasSemantic(m_object->semantics, bit); }
    int Value(int bit) const { return GetObjectSemantic(m_object->semantics, bit); }
    const CParentObject& Type() const { return m_objects.Parent(m_object->parent); }
    int32_t UseX() const { return m_a + Type().anchorX; }
    int32_t UseY() const { return m_b + Type().anchorY; }
    void Sound(int32_t variant) { m_objects.PlayObjectSound(m_object->parent, UseX(), UseY(), variant, false); }
    void ObjectUsedEvent()
    {
        if (StoryId(*m_object) >= 0)
            RaiseObjectEvent1(StoryId(*m_object), m_user);
    }
    // The cells take or lose the footprint of the object as it is now.
    void Stamp(bool stamp)
    {
        // Inventory entries (place 0) occupy no cells. The semantics mask goes into both calls, so
        // a change of semantics must sit between Stamp(false) and Stamp(true); otherwise the cells
        // are cleared with a different mask than they were stamped with.
        if (m_place == 0 || !g_CellManager)
            return;
        const int32_t x = m_a, y = m_b, z = m_object->height;
        if (stamp)
            g_CellManager->StampObject(x, y, z, m_object->parent, m_object->semantics.mask);
        else
            g_CellManager->UnstampObject(x, y, z, m_object->parent, m_object->semantics.mask);
    }

    WithResult UseWith(bool* proceed);
    bool TakeUsedItem(UsedItem& item);
    void FreeUsedItem(UsedItem& item, bool changed);
    void Bed();
    void DoorOrChest();
    void Unlock();
    void Lever();
    void Container();
    CObjectInstance* Transform(CObjectInstance* result);
    int32_t ActorCount(int32_t objectType);

    CObjectManager& m_objects;
    CObjectUseServices& m_services;
    // For place 0, m_a packs the inventory list in its top two bits and the inventory index in the
    // other 30, and m_b is the entry. For other places they are the world x and y.
    int32_t m_a;
    int32_t m_b;
    CObjectInstance* m_object;
    int32_t m_actor;
    // 0 is an inventory entry and other values are the world; the glow and the locked animation
    // appear only for -1.
    int32_t m_place;
    int32_t m_user;
};

// Turns the pending use into an instance, whether it names a world object or an inventory entry,
// so that the transform code can treat both alike. On false an inventory may already be held, so
// the caller must run FreeUsedItem in either case.
bool CObjectUse::TakeUsedItem(UsedItem& item)
{
    const TPendingUse& pending = item.pending;
    if (pending.mode == 1) {
        int32_t originX = 0, originY = 0;
        m_services.ViewOrigin(&originX, &originY);
        // Prefers an instance that is already live. Its position is relative to the view, so the
        // origin is added and both sides are compared in 64-unit cells: origin 1000 plus x 50 is
        // 1050, cell 16, which matches a pending x of 1030. The target itself is skipped.
        for (int32_t n = 0; n < m_objects.InstanceCount() && !item.instance; ++n) {
            CObjectInstance* live = m_objects.Instance(n);
            if (live != m_object && live->tileSlot == pending.values[2] &&
                (originX + live->x) / 64 == pending.values[0] / 64 &&
                (originY + live->y + live->height) / 64 == pending.values[1] / 64)
                item.instance = live;
        }
        // No live instance matched, so one is made for this use and marked for deletion
        // afterwards.
        if (!item.instance) {
            item.instance = m_services.MakeWorldInstance(pending.values[0], pending.values[1], pending.values[2]);
            item.temporary = item.instance != nullptr;
        }
        if (!item.instance)
            return false;
        ExternalObjectInfo record;
        // The stored record replaces the semantics once per instance; the flag set below keeps a
        // later use from overwriting newer changes with it.
        if (item.instance->externalIndex >= 0 && !(item.instance->flags & kInstanceExternalRead) &&
            m_objects.ReadExternalRecord(item.instance->externalIndex, &record)) {
            item.instance->semantics = record.semantics;
            RemoveObjectSemantic(item.instance->semantics, kSemCanCarry);
            item.instance->flags |= kInstanceExternalRead;
        }
        return true;
    }
    // The unsigned cast keeps the shift from dragging the sign bit along: 0x40000005 gives list 1,
    // index 5, and a value with the top bit set gives list 2 or 3 instead of a negative one.
    item.list = int32_t(uint32_t(pending.values[0]) >> 30);
    item.index = pending.values[0] & 0x3FFFFFFF;
    item.entry = pending.values[1];
    TInventoryManager* list = g_InventoryManagers[item.list];
    if (!list)
        return false;
    item.inventory = list->GetInventory(item.index);
    // Both the entry index and its object type are checked here, before NewInstance and the later
    // type lookups depend on them.
    if (!item.inventory || item.entry < 0 || item.entry >= item.inventory->EntryCount() ||
        item.inventory->Item(item.entry).objectType < 0 ||
        item.inventory->Item(item.entry).objectType >= m_objects.ParentCount())
        return false;
    const TInventoryItem& entry = item.inventory->Item(item.entry);
    item.instance = m_objects.NewInstance(entry.objectType);
    // The instance works on a copy of the entry's semantics. Changes reach the inventory only when
    // UseWith writes them back.
    item.instance->semantics = entry.semantics;
    item.instance->inventoryEntry = item.entry;
    item.temporary = true;
    return true;
}

// Clears what it frees, so a second call does nothing. UseWith relies on this when it frees a
// consumed world item early and calls again at its end. A live world instance is only let go, not
// deleted.
void CObjectUse::FreeUsedItem(UsedItem& item, bool changed)
{
    if (item.inventory)
        ReleaseInventory(item.inventory, changed);
    item.inventory = nullptr;
    if (item.temporary && item.instance)
        m_objects.DeleteInstance(item.instance);
    item.instance = nullptr;
    item.temporary = false;
}

// Runs the rule for the pending item on this object, then carries out the outcome bits in a fixed
// order: consume the item, consume the target, store the item's changes, and pass the use on to
// either of them.
CObjectUse::WithResult CObjectUse::UseWith(bool* proceed)
{
    UsedItem item;
    if (!m_services.GetPendingUse(m_actor, &item.pending) || (item.pending.mode != 1 && item.pending.mode != 2))
        return WithResult::kDone;
    // Tells the transform code where the target lies; for an inventory target, m_a is unpacked the
    // same way as the pending value.
    TUseRecord record;
    record.agent = m_actor;
    if (m_place == 0) {
        record.kind = kUseOnInventory;
        record.inventory = m_a & 0x3FFFFFFF;
        record.list = int32_t(uint32_t(m_a) >> 30);
        record.entry = m_b;
    } else {
        record.kind = kUseOnWorld;
        record.x = m_a;
        record.y = m_b;
    }
    // A missing item and a missing rule end the same way: the item is freed, the hero says so, and
    // the target stays as it is.
    if (!TakeUsedItem(item) ||
        m_objects.RunTransformCode(item.instance, m_object, &record, m_actor) == 0) {
        FreeUsedItem(item, false);
        m_services.HeroVoice(m_actor, kVoiceNoRule);
        if (!Has(kSemWithUse)) {
            ObjectUsedEvent();
            m_services.HeroVoice(m_actor, kVoiceNothing);
        }
        return WithResult::kNoRule;
    }
    // The kind field went in as the place of the target and is read back as the outcome bits.
    const int32_t outcome = record.kind;
    // Copied now, since the instance may be freed before the end. For the same reason the events
    // are raised before anything is consumed.
    const int32_t usedType = item.instance->parent;
    RaiseModule10Event1(usedType, m_object->parent);
    if (StoryId(*m_object) >= 0)
        RaiseModule10Event2(usedType, StoryId(*m_object));
    if (StoryId(*item.instance) >= 0)
        RaiseObjectEvent11(StoryId(*item.instance), m_object->parent);

    bool inventoryChanged = false;
    const bool world = item.pending.mode == 1;
    if (outcome & kUseConsumesUsing) {
        if (world) {
            // Instances keep their address while others go: the target
            // needs no new lookup.
            FreeUsedItem(item, false);
            // Works from the pending coordinates and slot, because item.instance is already null
            // at this point.
            m_objects.DeleteObject(item.pending.values[0], item.pending.values[1], item.pending.values[2]);
        } else {
            const TInventorySeams& seams = g_InventorySeams;
            const int32_t owner = seams.findInventoryOwner ? seams.findInventoryOwner(item.list, item.index) : -1;
            // The amount of -1 takes the whole entry, whatever its count.
            m_services.RemoveFromInventory(item.index, item.entry, owner, item.list, -1);
            inventoryChanged = true;
            // Removal moves later entries down by one. With the used item at entry 3 and the
            // target at entry 5 of the same inventory, the target is now entry 4, and both copies
            // of its index must follow.
            if (m_place == 0 && record.list == item.list && record.inventory == item.index && m_b >= item.entry) {
                --m_b;
                --m_object->inventoryEntry;
            }
        }
    }
    // After this m_object no longer points to a live object, so the method returns at once and
    // Run() must not touch it. The remaining outcome bits are not looked at.
    if (outcome & kUseConsumesUsed) {
        if (m_place == 0)
            m_objects.DeleteInstance(m_object);
        else
            m_objects.DeleteObject(m_a, m_b, m_object->tileSlot);
        FreeUsedItem(item, inventoryChanged);
        return WithResult::kTargetGone;
    }
    // The instance is null here when a world item was consumed above, so there is nothing left to
    // store.
    if ((outcome & kUseChangesUsing) && item.instance) {
        if (world) {
            m_objects.SetObjectSemantics(item.pending.values[0], item.pending.values[1], item.instance->tileSlot,
                                         item.instance->semantics);
            if (item.instance->externalIndex >= 0) {
                // A copy is stripped for the external record, so the live instance keeps its own
                // semantics.
                ObjectSemantics kept = item.instance->semantics;
                RemoveObjectSemantic(kept, kSemCanCarry);
                m_objects.StoreExternalInfo(item.instance->externalIndex, kept, item.pending.values[0],
                                            item.pending.values[1], item.instance->height, item.instance->parent);
            }
        } else if (item.inventory && item.entry < item.inventory->EntryCount()) {
            item.inventory->Item(item.entry).semantics = item.instance->semantics;
            item.inventory->Changed();
            inventoryChanged = true;
        }
    }
    // Only ever sets the flag; a target with kSemWithUse starts with it set.
    if (outcome & kUseUsedFollows)
        *proceed = true;
    // The item is now used in its turn by the same actor: a world item by request, an inventory
    // entry through the inventory call.
    if (outcome & kUseUsingFollows) {
        if (world)
            m_services.RequestUseObject(m_actor, item.pending.values[0], item.pending.values[1],
                                        item.pending.values[2]);
        else
            m_services.UseInventoryItem(item.list, item.index, item.entry, m_actor);
    }
    FreeUsedItem(item, inventoryChanged);
    return WithResult::kDone;
}

// Only party members can rest. A bed whose property value is 3 lets agent 3 sleep and answers any
// other member with the text; a bed without that value is open to the whole party.
void CObjectUse::Bed()
{
    if (!(Type().flags & kSbSleep) || !IsPartyMember(m_services, m_actor))
        return;
    if (Has(kSemProperty) && Value(kSemProperty) != m_actor)
        m_services.Monologue(g_Translator.GetText(kTextGroupGame, kBedText));
    else
        m_services.StartRest(kRestHours);
}

// Looks for the key in the actor's own inventory. With it, the lock comes off and the key is
// spent; without it, only a promoted actor gets the voice and the animation. Needs an actor >= 0,
// which DoorOrChest checks.
void CObjectUse::Unlock()
{
    const int32_t key = Has(kSemDoor) ? Value(kSemDoor) : Value(kSemChest);
    const int32_t own = m_services.AgentInventory(m_actor);
    TInventoryManager* agents = g_InventoryManagers[0];
    TInventory* inventory = own >= 0 && agents ? agents->GetInventory(own) : nullptr;
    const int32_t found = inventory ? inventory->FindKey(key) : -1;
    if (found >= 0) {
        // The cells are cleared while the lock is still in the semantics and stamped again after
        // it is removed.
        Stamp(false);
        RemoveObjectSemantic(m_object->semantics, kSemLocked);
        Stamp(true);
        Sound(kSoundUnlock);
        if (StoryId(*m_object) >= 0)
            RaiseObjectEvent8(StoryId(*m_object));
        if (m_place == -1) {
            // Lifts the glow to the top of the object: height 10 with a cube extent of 40 gives
            // 50.
            int32_t z = m_object->height;
            if (m_objects.Cubes() && m_object->cube >= 0)
                z += m_objects.Cubes()->Cube(m_object->cube).extent;
            // The key's picture glows up over the lock.
            m_objects.MakeGlowEffect(UseX(), UseY(), z, inventory->Item(found).objectType, 0,
                                     DisplayColour(20, 27, 31));
            m_services.HeroVoice(m_actor, kVoiceUnlocked);
        }
        // A key is spent on its lock.
        m_services.SendRemoveFromInventory(inventory->InventoryId(), found);
    } else if (m_services.IsPromoted(m_actor)) {
        if (m_services.HasVisualizer(m_actor))
            m_services.HeroVoice(m_actor, Has(kSemDoor) ? kVoiceDoorLocked : kVoiceChestLocked);
        if (m_place == -1) {
            int32_t half = 0;
            // Half the extent puts the animation at the middle of the object's height.
            if (m_objects.Cubes() && m_object->cube >= 0)
                half = m_objects.Cubes()->Cube(m_object->cube).extent / 2;
            new CSimpleAnimEffect(float(UseX()), float(UseY()), float(m_object->height + half), kLockedAnimation,
                                  kLockedAnimationList, -1, 0, kCentredEffectFlags);
        }
    }
    // The single release for every path above. The key is still read from this inventory for the
    // glow, so it cannot be given back earlier.
    if (inventory)
        ReleaseInventory(inventory, false);
}

// Unlocks if it can, then toggles between open and closed. A locked object used without an actor
// stays as it is.
void CObjectUse::DoorOrChest()
{
    if (!Has(kSemDoor) && !Has(kSemChest))
        return;
    if (Has(kSemLocked) && m_actor >= 0)
        Unlock();
    // Tested again after Unlock(), so one use with the right key both unlocks and opens.
    if (!Has(kSemLocked)) {
        Stamp(false);
        if (Has(kSemClosed)) {
            RemoveObjectSemantic(m_object->semantics, kSemClosed);
            Sound(kSoundOpen);
            if (StoryId(*m_object) >= 0)
                RaiseObjectEvent3(StoryId(*m_object));
        } else {
            // Without an animation there is no closed picture to show.
            if (Type().animation != -1)
                SetObjectSemantic(m_object->semantics, kSemClosed, 0);
            Sound(kSoundClose);
        }
        Stamp(true);
    }
    // Lies outside the toggle, so a party member also leaves an attractor at a door that stayed
    // locked. At the default rate the lifetime is 8 * 24 = 192.
    if (m_place != 0 && IsPartyMember(m_services, m_actor))
        m_services.AddAttractor(m_a, m_b, m_object->height, 8 * GameRate());
}

// Moves the linked trap one frame along, turning round at both ends. The story cannot work a
// lever, since an actor is required.
void CObjectUse::Lever()
{
    if (!Has(kSemLever) || m_actor < 0 || Has(kSemLocked))
        return;
    const int32_t index = Value(kSemLever);
    CTrap* trap = g_TrapManager ? g_TrapManager->Trap(index) : nullptr;
    if (!trap) {
        Warning("Undefined trap (%d) toggled", index);
    } else if (trap->IsDisarmed()) {
        DebugPrint("Trap is broken");
    } else {
        // With 4 frames, frame 3 moving up gives 4, so the direction flips and the state is 2;
        // frame 0 moving down gives -1, so it flips back and the state is 1.
        int32_t state = trap->frame + trap->direction;
        if (state >= trap->frameCount) {
            trap->direction = -1;
            state = trap->frameCount - 2;
        } else if (state < 0) {
            trap->direction = 1;
            state = trap->frameCount > 1 ? 1 : 0;
        }
        const int32_t frames = m_objects.AnimationFrameCount(*m_object);
        // The trap's state is also limited to the object's own animation. With a single-frame trap
        // the turn above can yield -1, which becomes 0 here. Zero frames are handled apart,
        // because std::clamp needs an upper bound not below the lower.
        state = frames <= 0 ? 0 : std::clamp(state, 0, frames - 1);
        if (m_place == 0)
            trap->Trigger(state, -1, -1, -1, m_actor);
        else
            trap->Trigger(state, UseX(), UseY(), m_object->height, m_actor);
        Sound(kSoundOpen);
    }
    if (m_place != 0 && IsPartyMember(m_services, m_actor))
        m_services.AddAttractor(m_a, m_b, m_object->height, 4 * GameRate());
}

// Runs after DoorOrChest in the same use, so it sees the new state: a chest just opened gets its
// window, and one just closed has its window closed. Broken overrides both locked and closed.
void CObjectUse::Container()
{
    if (!Has(kSemInventory) || (Has(kSemLocked) && !Has(kSemBroken)))
        return;
    const int32_t inventory = Value(kSemInventory);
    TInventoryManager* containers = g_InventoryManagers[kContainerList];
    char name[64];
    FormatPlateName(name, sizeof(name), inventory);
    if (Has(kSemClosed) && !Has(kSemBroken)) {
        if (containers && containers->IsLoaded(inventory))
            m_services.CloseContainerWindow(name);
        return;
    }
    if (containers && containers->IsLoaded(inventory)) {
        DebugPrint("Player tried to open open inventory");
        return;
    }
    bool first = false;
    // A container with neither treasure nor story id becomes treasure 0 on its first opening, and
    // then has only the small chance of being filled.
    if (!Has(kSemTreasure) && !Has(kSemStoryId)) {
        SetObjectSemantic(m_object->semantics, kSemTreasure, 0);
        first = true;
    }
    if (Has(kSemTreasure) && !Has(kSemGenerated)) {
        // Marked before the roll, so a failed roll or a use without an actor is final: the next
        // opening does not try again.
        SetObjectSemantic(m_object->semantics, kSemGenerated, 0);
        int32_t x = 0, y = 0, z = 0;
        // Treasure set beforehand is generated without a roll; only the kind added just above must
        // pass it.
        if (m_actor >= 0 && (!first || Rand() % 100 < kFirstOpeningChance)) {
            m_services.AgentPosition(m_actor, &x, &y, &z);
            g_TreasureManager.Generate(Value(kSemTreasure), m_services.ThreatLevel(x, y), kContainerList, inventory,
                                       Has(kSemFunction) && Value(kSemFunction) == kMagicalTreasureFunction,
                                       Has(kSemProperty) ? Value(kSemProperty) : -1, false);
        }
    }
    m_services.OpenContainerWindow(inventory, name);
}

int32_t CObjectUse::ActorCount(int32_t objectType)
{
    const int32_t own = m_services.AgentInventory(m_actor);
    TInventoryManager* agents = g_InventoryManagers[0];
    TInventory* inventory = own >= 0 && agents ? agents->GetInventory(own) : nullptr;
    if (!inventory)
        return 0;
    const int32_t count = inventory->CountItemsOfType(objectType);
    ReleaseInventory(inventory, false);
    return count;
}

// Turns the object into the type held by kSemTransforms and keeps the quick bar counts of a party
// member's item in step. The old pointer must not be used afterwards.
CObjectInstance* CObjectUse::Transform(CObjectInstance* result)
{
    if (!result)
        Warning("Object is being used that disappears and transforms at the same time !!!");
    Sound(kSoundOpen);
    const bool partyItem = m_place == 0 && IsPartyMember(m_services, m_actor);
    // Saved because an inventory entry takes its new type in place.
    const int32_t oldType = m_object->parent;
    // The item still counts as its old type, hence the minus one: with 3 held, the bar shows 2.
    if (partyItem)
        m_services.SetQuickBarCount(oldType + kQuickBarKeyBase, ActorCount(oldType) - 1);
    CObjectInstance* transformed = m_services.TransformObject(m_object, Value(kSemTransforms), m_a - m_object->x,
                                                              m_b - m_object->y, m_place);
    if (!transformed) {
        DebugPrint("Object was removed after transformation !!!");
        return nullptr;
    }
    if (partyItem)
        m_services.SetQuickBarCount(transformed->parent + kQuickBarKeyBase, ActorCount(transformed->parent));
    transformed->MarkChanged();
    return transformed;
}

// Settles a pending use-with first, then runs the plain steps, then transforms, keeps or deletes
// the object. The steps share m_object, so their order matters.
CObjectInstance* CObjectUse::Run(bool transformOnly)
{
    bool proceed = Has(kSemWithUse);
    bool usedWith = false;
    if (m_actor >= 0) {
        TPendingUse pending;
        usedWith = m_services.GetPendingUse(m_actor, &pending) && (pending.mode == 1 || pending.mode == 2);
        const WithResult with = usedWith ? UseWith(&proceed) : WithResult::kDone;
        // Cleared only after UseWith, which reads the pending use again, and before every return
        // below, so it cannot leak into the next use.
        m_services.ClearPendingUse(m_actor);
        if (with == WithResult::kNoRule)
            return m_object;
        if (with == WithResult::kTargetGone)
            return nullptr;
    }
    // A plain use by an agent always goes on. Use by the story, or with an item, stops here unless
    // kSemWithUse or the rule's outcome let it continue.
    if ((m_actor < 0 || usedWith) && !proceed) {
        ObjectUsedEvent();
        m_services.HeroVoice(m_actor, kVoiceNothing);
        return m_object;
    }
    ObjectUsedEvent();
    CObjectInstance* result = m_object;
    if (!transformOnly) {
        // A function that answers 0 ends the use: nothing opens, disappears or transforms.
        if (Has(kSemFunction) && m_objects.ApplyFunction(m_object->semantics, m_actor, m_object->parent) == 0)
            return m_object;
        Bed();
        DoorOrChest();
        Lever();
        // Only noted here; deletion waits until the end, because Container() and Transform() still
        // read the object.
        if (Has(kSemDisappears))
            result = nullptr;
        Container();
    }
    // The lock is read after DoorOrChest(), so an object unlocked in this use can also transform
    // in it.
    if (Has(kSemTransforms) && !Has(kSemLocked))
        return Transform(result);
    if (result) {
        result->MarkChanged();
        return result;
    }
    if (m_place == 0)
        m_objects.DeleteInstance(m_object);
    else
        m_objects.DeleteObject(m_a, m_b, m_object->tileSlot);
    return nullptr;
}

} // namespace

CObjectInstance* CObjectManager::UseAndTransform(int32_t a, int32_t b, CObjectInstance* object, int32_t actor,
                                                 int32_t place, bool transformOnly)
{
    // The type index must be valid before any step looks up the type. The pending use is dropped
    // even here, so that it does not apply to the next object.
    if (!object || object->parent < 0 || object->parent >= ParentCount()) {
        if (actor >= 0)
            ObjectUseServices().ClearPendingUse(actor);
        return object;
    }
    CObjectUse use(*this, a, b, object, actor, place);
    return use.Run(transformOnly);
}

