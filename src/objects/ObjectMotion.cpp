// Live objects over time: falling, animating, the creation effect, and
// turning into another type when they transform or break.
#include "objects/ObjectManager.h"

#include "core/RandomTable.h"
#include "core/SpellRequest.h"
#include "core/StoryEvents.h"
#include "effects/AnimEffects.h"
#include "graphics/AnimationManager.h"
#include "graphics/GlowAnimation.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/QuickObjectGrid.h"
#include "world/TrapManager.h"
#include "world/World.h"
#include "world/WorldSeams.h"

#include <cstdlib>

namespace {

// The amount one UpdateMovingObjects pass takes off effectCountdown.
constexpr int32_t kEffectStep = 20;
constexpr int32_t kCreationSpell = 57;
// The glow effect: five glow frames played in animation list 7, drawn with
// flag 2 besides the centring.
constexpr int32_t kGlowFrames = 5;
constexpr int32_t kGlowAnimationList = 7;
constexpr int32_t kGlowEffectFlag = 0x2;

// The frame of a lever: its trap's state; -1 when there is no such trap.
int32_t LeverFrame(const CObjectInstance& instance, int32_t frames)
{
    // The value stored under kSemLever is the number of the trap the lever works. Without a trap
    // manager the lookup gives null, the same as an unknown trap.
    const CTrap* trap =
        g_TrapManager ? g_TrapManager->Trap(GetObjectSemantic(instance.semantics, kSemLever)) : nullptr;
    // The remainder keeps the state inside the animation: trap frame 7 with 5 frames shows frame
    // 2. frames must not be 0; both callers return earlier when frameCount is not positive.
    return trap ? trap->frame % frames : -1;
}

// Asks the spell engine for the creation spell with the object's instance index as target. The
// hook is optional, and without it the request is silently dropped.
void SendCreationSpell(int32_t index)
{
    if (!g_SpellEngineHooks.castRequest)
        return;
    TSpellRequest request;
    request.size = 68;
    request.type = kCreationSpell;
    request.sourceId = 0;
    request.targetId = index;
    request.flags = 260;
    request.level = 99;
    g_SpellEngineHooks.castRequest(request);
}

} // namespace

// Shows one frame and rebuilds what depends on it: the draw position, then the live cube used by
// the overlap tests. A missing animation record or a frame outside it leaves the instance
// unchanged.
void CObjectManager::ApplyAnimationFrame(CObjectInstance* instance, int32_t frame)
{
    TAnimationRecord* record = Animations() ? Animations()->GetAnimation(instance->animation, 1) : nullptr;
    if (!record || frame < 0 || frame >= record->frameCount)
        return;
    instance->previousFrame = uint8_t(instance->frame);
    instance->frame = int16_t(frame);
    const TAnimationFrame& shown = record->frames[frame];
    // The frame's offset is added to the fixed x and y, not to the last draw position, so playing
    // an animation over and over does not make the object drift.
    instance->drawX = instance->x + shown.offset1;
    instance->drawY = instance->y + shown.offset2;
    instance->flags |= kInstanceChanged;
    if (!Cubes() || instance->cube < 0)
        return;
    TLiveCube& cube = Cubes()->Cube(instance->cube);
    // The collision shape follows the picture shown. When the image has no listed shape, the cube
    // keeps its earlier offsets and sizes.
    if (const TCubeRecord* shape = Cubes()->ListCube(record->imageList, shown.image)) {
        cube.offsetX = shape->offsetX;
        cube.offsetY = shape->offsetY;
        cube.base = shape->base;
        cube.length = shape->length;
        cube.extent = shape->extent;
        cube.width = shape->width;
    }
    // This assignment wipes the look-through and walk-through bits too, so both have to be worked
    // out again below from the type and the semantics.
    cube.flags = kCubeInUse;
    // The cube's x and y are its centre, half a width right of and above the shape's offset point.
    // With drawX 100, offsetX 10 and width 32, x becomes 126.
    const int32_t r = cube.width / 2;
    cube.x = instance->drawX + cube.offsetX + r;
    cube.y = instance->drawY + cube.offsetY - r;
    cube.z = instance->height;
    // Replaces the base copied from the shape: a live cube's base is the object's height.
    cube.base = instance->height;
    if (!(Parent(instance->parent).flags & kSbNoLookThrough))
        cube.flags = int16_t(cube.flags | kCubeLookThrough);
    if (HasSemantic(instance->semantics, kSemWalkThrough))
        cube.flags = int16_t(cube.flags | kCubeWalkThrough);
}

// One time step for the live instances. Height comes first, then the creation countdown, then the
// animation, whose frame change rebuilds the cube from the new height.
void CObjectManager::UpdateMovingObjects()
{
    for (int32_t i = 0; i < InstanceCount(); ++i) {
        CObjectInstance* instance = Instance(i);
        // Clearing the bit first makes it stand for changes in this pass or after it. The draw
        // position is saved before anything below can alter it.
        instance->flags &= ~kInstanceChanged;
        instance->previousDrawX = instance->drawX;
        instance->previousDrawY = instance->drawY;
        // The same code moves an object down or up; the sign is chosen from the two heights.
        if (instance->height != instance->targetHeight) {
            instance->flags |= kInstanceChanged;
            const int32_t distance = std::abs(instance->height - instance->targetHeight);
            // Testing for arrival before stepping prevents overshoot. From height 20 to 0 with
            // speed 1 and acceleration 2 the heights are 19, 16, 11, 4 and then 0, the last
            // because the distance 4 is within speed 9.
            if (distance <= instance->fallSpeed) {
                instance->height = instance->targetHeight;
            } else {
                const int32_t step = instance->height < instance->targetHeight ? instance->fallSpeed
                                                                                : -instance->fallSpeed;
                instance->height = int16_t(instance->height + step);
                instance->fallSpeed = uint8_t(instance->fallSpeed + instance->acceleration);
            }
        }
        // The bit was cleared above, so here it can only come from a height change. The cube must
        // follow even when no new frame is applied below.
        if ((instance->flags & kInstanceChanged) && Cubes() && instance->cube >= 0) {
            TLiveCube& cube = Cubes()->Cube(instance->cube);
            cube.z = instance->height;
            cube.base = instance->height;
        }
        // The spell goes out once, on the pass that brings the countdown to 20 or less. From 255
        // that is the twelfth pass, which reaches 15; the test below then sets it to 0 so that it
        // cannot fire again.
        if (instance->effectCountdown > kEffectStep) {
            instance->effectCountdown = int16_t(instance->effectCountdown - kEffectStep);
            if (instance->effectCountdown <= kEffectStep)
                SendCreationSpell(instance->index);
        }
        if (instance->effectCountdown <= kEffectStep)
            instance->effectCountdown = 0;

        const TAnimationRecord* record =
            Animations() && instance->animation >= 0 ? Animations()->GetAnimation(instance->animation, 1) : nullptr;
        if (!record || record->frameCount <= 0)
            continue;
        const int32_t n = record->frameCount;
        const int32_t f = instance->frame;
        const int32_t flags = Parent(instance->parent).flags;
        const ObjectSemantics& semantics = instance->semantics;
        // Steps forward and holds on the last frame: with 4 frames it gives 1, 2, 3, 3.
        auto advance = [&] { return f < n - 1 ? f + 1 : f; };
        int32_t next = f;
        // A twinkling object rests on frame 0 and has a 4 in 100 chance per pass of starting. Once
        // off frame 0 it falls through to the branches below, and a looping one waits again when
        // it comes back round.
        if (f == 0 && (flags & kSbTwinkle)) {
            // The remainder keeps a one-frame animation on frame 0.
            if (Rand() % 100 < 4)
                next = 1 % n;
        } else if (HasSemantic(semantics, kSemBroken)) {
            next = advance();
        } else if (HasSemantic(semantics, kSemDoor) || HasSemantic(semantics, kSemChest)) {
            // An open door or chest plays forward and a closed one backward from the current
            // frame, so changing kSemClosed halfway simply reverses the movement.
            if (!HasSemantic(semantics, kSemClosed))
                next = advance();
            else if (f > 0)
                next = f - 1;
        } else if (HasSemantic(semantics, kSemLever)) {
            // A lever jumps straight to its trap's state instead of stepping; with no trap it
            // keeps its frame.
            const int32_t lever = LeverFrame(*instance, n);
            if (lever >= 0)
                next = lever;
        } else if (flags & kSbDontLoopAnimation) {
            next = advance();
        } else {
            next = (f + 1) % n;
        }
        // Skipping an unchanged frame avoids marking the instance as changed and rebuilding its
        // cube for nothing.
        if (next != f)
            ApplyAnimationFrame(instance, next);
    }
}

// Jumps to the frame where the object's state would come to rest, without playing the frames
// between. The branches follow the order in UpdateMovingObjects, so the next pass has nothing left
// to play for broken objects, doors and chests. Looping objects keep their frame.
void CObjectManager::SyncAnimationFrame(CObjectInstance* instance)
{
    const TAnimationRecord* record =
        Animations() && instance->animation >= 0 ? Animations()->GetAnimation(instance->animation, 1) : nullptr;
    if (!record || record->frameCount <= 0)
        return;
    const int32_t n = record->frameCount;
    const ObjectSemantics& semantics = instance->semantics;
    int32_t frame = instance->frame;
    if (HasSemantic(semantics, kSemBroken)) {
        frame = n - 1;
    } else if (HasSemantic(semantics, kSemDoor) || HasSemantic(semantics, kSemChest)) {
        frame = HasSemantic(semantics, kSemClosed) ? 0 : n - 1;
    } else if (HasSemantic(semantics, kSemLever)) {
        const int32_t lever = LeverFrame(*instance, n);
        if (lever >= 0)
            frame = lever;
    } else if (Parent(instance->parent).flags & kSbDontLoopAnimation) {
        frame = n - 1;
    }
    if (frame != instance->frame)
        ApplyAnimationFrame(instance, frame);
}

void CObjectManager::RefreshInstances()
{
    for (int32_t i = 0; i < InstanceCount(); ++i)
        SyncAnimationFrame(Instance(i));
}

// Starts a live object moving and writes the final height into the world's stored entry at once.
// The two halves are independent: an object with no live instance still gets its stored height
// changed.
void CObjectManager::StartObjectMove(int32_t x, int32_t y, int32_t slot, int32_t targetHeight, int32_t acceleration)
{
    if (!g_World)
        return;
    for (int32_t i = 0; i < InstanceCount(); ++i) {
        CObjectInstance* instance = Instance(i);
        // The position must match exactly, not just by tile; instance positions are relative to
        // the view, so the origin is added.
        if (instance->tileSlot == slot && g_World->ViewOriginX() + instance->x == x &&
            g_World->ViewOriginY() + instance->y == y) {
            // A starting speed of 1 lets the object move even when the acceleration is 0.
            instance->fallSpeed = 1;
            instance->targetHeight = int16_t(targetHeight);
            instance->acceleration = uint8_t(acceleration);
            instance->flags |= kInstanceChanged;
            break;
        }
    }
    uint32_t a = 0;
    uint32_t b = 0;
    if (!InWorld(x, y) || !g_World->GetObjectEntry(x / kTileUnits, y / kTileUnits, slot, &a, &b))
        return;
    // kMaxEntryHeight doubles as the mask of the height bits in b. The other bits are kept, and a
    // larger target loses its upper bits.
    b = (b & ~uint32_t(kMaxEntryHeight)) | (uint32_t(targetHeight) & kMaxEntryHeight);
    g_World->UpdateObjectRaw(kUpdateRewrite, x, y, a, b, slot, false);
}

// Sets the stored and the live height directly, without a fall. targetHeight and the cube are left
// alone, so the next UpdateMovingObjects pass moves the height on if it differs from targetHeight.
void CObjectManager::SetObjectHeight(int32_t originX, int32_t originY, CObjectInstance* instance, int32_t height)
{
    const int32_t x = originX + instance->x;
    const int32_t y = originY + instance->y;
    uint32_t a = 0;
    uint32_t b = 0;
    if (g_World && InWorld(x, y) && g_World->GetObjectEntry(x / kTileUnits, y / kTileUnits, instance->tileSlot, &a, &b)) {
        b = (b & ~uint32_t(kMaxEntryHeight)) | (uint32_t(height) & kMaxEntryHeight);
        g_World->UpdateObjectRaw(kUpdateRewrite, x, y, a, b, instance->tileSlot, false);
    }
    instance->height = int16_t(height);
}

// Replaces the instance by a new one of type parent that takes over its external index, tile slot,
// height and selected semantics. The old instance is deleted, so callers must go on with the
// returned pointer. restamp decides whether the cell map, story table and external record are
// updated as well.
CObjectInstance* CObjectManager::TransformObject(CObjectInstance* instance, int32_t parent, int32_t originX,
                                                 int32_t originY, bool restamp)
{
    CCellManager* cells = g_World ? g_World->Managers().cells : nullptr;
    const int32_t worldX = originX + instance->x;
    const int32_t worldY = originY + instance->y;
    // The old stamp has to be taken off with the old place, type and mask, before any of them is
    // replaced.
    if (restamp && cells)
        cells->UnstampObject(worldX, worldY, instance->height, instance->parent, instance->semantics.mask);
    // Copies are taken because the old instance is gone by the time its semantics are merged.
    const ObjectSemantics old = instance->semantics;
    const int32_t external = instance->externalIndex;
    const int32_t slot = instance->tileSlot;
    const int32_t height = instance->height;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    if (Cubes() && instance->cube >= 0) {
        offsetX = Cubes()->Cube(instance->cube).offsetX;
        offsetY = Cubes()->Cube(instance->cube).offsetY;
    }
    const int32_t drawX = instance->drawX;
    const int32_t drawY = instance->drawY;
    const bool story = HasSemantic(old, kSemStoryId);
    const int32_t storyId = story ? GetObjectSemantic(old, kSemStoryId) : -1;
    if (story && restamp)
        SetStoryObject(external, 0, 0);

    CObjectInstance* result = NewInstance(parent);
    result->externalIndex = external;
    result->tileSlot = slot;
    result->fallSpeed = 0;
    result->acceleration = 0;
    int32_t newOffsetX = 0;
    int32_t newOffsetY = 0;
    if (Cubes() && result->cube >= 0) {
        newOffsetX = Cubes()->Cube(result->cube).offsetX;
        newOffsetY = Cubes()->Cube(result->cube).offsetY;
    }
    // Keeps the shape's offset point in place although the new type has other offsets. With drawX
    // 100, old offset 10 and new offset 4, x is 106, and 106 + 4 is again 110.
    result->x = drawX + offsetX - newOffsetX;
    result->y = drawY + offsetY - newOffsetY;
    result->drawX = result->x;
    result->drawY = result->y;
    result->height = int16_t(height);
    // Without it the new object would start falling to height 0.
    result->targetHeight = int16_t(height);
    result->flags = 0;
    result->frame = 0;
    if (Cubes() && result->cube >= 0) {
        TLiveCube& cube = Cubes()->Cube(result->cube);
        const int32_t r = cube.width / 2;
        cube.x = result->x + cube.offsetX + r;
        cube.y = result->y + cube.offsetY - r;
        cube.z = height;
        cube.base = int16_t(height);
    }

    // This search needs the old cube, so it runs before the deletion. The new object already has
    // its cube and height here, so things that stood on the old one can come to rest on it.
    const std::vector<int32_t> resting = FindOverlappingObjects(instance);
    for (int32_t index : resting) {
        CObjectInstance* entry = Instance(index);
        if (entry != instance && entry->targetHeight != entry->height)
            StartObjectMove(originX + entry->x, originY + entry->y, entry->tileSlot, entry->targetHeight, 2);
    }
    DeleteInstance(instance);

    const CParentObject& type = Parent(parent);
    // An animation of -1 makes UpdateMovingObjects and SyncAnimationFrame pass the object by.
    if (Animations() && type.animation >= 0 && type.animation < Animations()->GetAnimationCount(1))
        result->animation = Animations()->RequestAnimation(type.animation, 1, 1);
    else
        result->animation = -1;
    ObjectSemantics& semantics = result->semantics;
    RemoveObjectSemantic(semantics, kSemCanCarry);
    // These three describe the single object, not its type: the new type's own values are dropped,
    // and the old ones are copied if present.
    for (int bit : {kSemLever, kSemProperty, kSemInventory}) {
        RemoveObjectSemantic(semantics, bit);
        if (HasSemantic(old, bit))
            SetObjectSemantic(semantics, bit, GetObjectSemantic(old, bit));
    }
    // A chest's value passes on only between chests, so a type that is not a chest does not become
    // one.
    if (HasSemantic(semantics, kSemChest) && HasSemantic(old, kSemChest))
        SetObjectSemantic(semantics, kSemChest, GetObjectSemantic(old, kSemChest));
    if (HasSemantic(old, kSemTreasure))
        SetObjectSemantic(semantics, kSemTreasure, GetObjectSemantic(old, kSemTreasure));
    // Only the presence of these bits is carried over; their value is 0.
    for (int bit : {kSemPlayerBlock, kSemInside, kSemGenerated})
        if (HasSemantic(old, bit))
            SetObjectSemantic(semantics, bit, 0);
    if (story) {
        if (restamp)
            SetStoryObject(external, 1, storyId);
        SetObjectSemantic(semantics, kSemStoryId, storyId);
        RaiseObjectEvent2(storyId, parent);
    }
    // Done last so that the external record and the cell stamp receive the merged semantics and
    // the new position.
    if (restamp) {
        StoreExternalInfo(external, semantics, originX + result->x, originY + result->y, height, parent);
        if (cells)
            cells->StampObject(originX + result->x, originY + result->y, height, parent, semantics.mask);
    }
    RebuildWorldQuickGrid();
    return result;
}

// Turns the object into its type's break form. A type without a valid one is returned unchanged,
// so the result may be the same pointer.
CObjectInstance* CObjectManager::BreakObject(CObjectInstance* instance)
{
    ReadExternalInfo(instance);
    const int32_t breakForm = Parent(instance->parent).breakForm;
    if (breakForm <= 0 || breakForm >= ParentCount())
        return instance;
    const int32_t originX = g_World ? g_World->ViewOriginX() : 0;
    const int32_t originY = g_World ? g_World->ViewOriginY() : 0;
    const int32_t x = originX + instance->x;
    const int32_t y = originY + instance->y;
    // The sound and the cloud come from the old type and semantics, so both must precede
    // TransformObject, which deletes the instance.
    PlayInstanceSound(instance, x, y, 4, false);
    CheckPoisonCloud(x, y, instance);
    CObjectInstance* result = TransformObject(instance, breakForm, originX, originY, true);
    // A form that can break again is not yet marked broken. If type 5 breaks into 6 and 6 into 7,
    // which has no break form, the first break stops here and the second sets kSemBroken.
    const int32_t further = Parent(result->parent).breakForm;
    if (further > 0)
        return result;
    ObjectSemantics& semantics = result->semantics;
    // With this bit set, UpdateMovingObjects plays the new object from frame 0 to its last frame
    // and holds it there.
    SetObjectSemantic(semantics, kSemBroken, 0);
    RemoveObjectSemantic(semantics, kSemClosed);
    RemoveObjectSemantic(semantics, kSemLocked);
    if (HasSemantic(semantics, kSemStoryId))
        RaiseObjectEvent8(GetObjectSemantic(semantics, kSemStoryId));
    result->flags |= kInstanceChanged;
    return result;
}

void CObjectManager::MakeGlowEffect(int32_t x, int32_t y, int32_t z, int32_t image, int32_t list, uint16_t colour)
{
    const int32_t animation = MakeGlowAnimation(image, list, kGlowFrames, colour, Images(), Animations());
    // A negative index means that no glow animation was made, and then no effect is started.
    if (animation >= 0)
        new CSimpleAnimEffect(float(x), float(y), float(z), animation, kGlowAnimationList, -1, 0,
                              kAnimEffectCentred | kGlowEffectFlag);
}
