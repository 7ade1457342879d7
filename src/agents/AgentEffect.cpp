/*
 * Plays an animation attached to a visualizer's agent and puts its current frame among the sprites
 * drawn for that agent. An Init call requests the animation and sets the starting frame, each
 * `Tick` moves `frame` on and counts `duration` down, and `Render` fills the effect's one sprite
 * and hooks it to the chain that `last` points into. `last` and `runningCount` are shared by the
 * sprites of the agent: a sprite that joins the chain becomes the new `last`, so call order
 * decides the nesting. The effects of a visualizer form a linked list, which the destructor leaves
 * by itself.
 */
#include "agents/AgentEffect.h"

#include "agents/Agent.h"
#include "agents/Visualizer.h"
#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "world/CubeManager.h"

#include <algorithm>

namespace {

constexpr int32_t kEffectSortFlags = kSortListCube;
constexpr int32_t kTranslucentSort = 0x10;
constexpr int32_t kTranslucentEffect = 0x200000;
constexpr int32_t kZTunnelEffect = 0x100;

} // namespace

CAgentEffect::CAgentEffect(CVisualizer* visualizer, int32_t effectKind)
    : owner(visualizer), kind(effectKind), sprite(std::make_unique<CSortSprite>())
{
    if (owner)
        owner->AttachEffect(this);
}

// The visualizer must still exist if this effect heads its list, because `Unlink` then writes to
// `owner->effects`. The record is looked up through the handle, so its images are let go before
// the handle is.
CAgentEffect::~CAgentEffect()
{
    if (g_AnimationManager && handle >= 0) {
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(handle, list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(handle, list, 0);
    }
    Unlink();
}

// Every entry points to the head through `first`, and only the head's `count` is kept current.
// Clearing both links at the end makes a second call do nothing.
void CAgentEffect::Unlink()
{
    if (!first)
        return;
    // When the head leaves, the remaining entries must all be pointed to the new head, which takes
    // over the count: from a head with count 3, the next entry becomes head with count 2.
    if (first == this) {
        for (CAgentEffect* e = next; e; e = e->next)
            e->first = next;
        if (next)
            next->count = count - 1;
        if (owner && owner->effects == this)
            owner->effects = next;
    } else {
        CAgentEffect* before = first;
        while (before && before->next != this)
            before = before->next;
        if (before)
            before->next = next;
        --first->count;
    }
    next = nullptr;
    first = nullptr;
}

void CAgentEffect::Request(int32_t animation, int32_t animationList, int32_t wanted)
{
    number = animation;
    list = animationList;
    duration = wanted;
    // An animation number outside the list leaves `handle` as it was and `duration` as given.
    if (!g_AnimationManager || animation < 0 || animation >= g_AnimationManager->GetAnimationCount(animationList))
        return;
    handle = g_AnimationManager->RequestAnimation(animation, animationList, 1);
    // Apart from the reversed kind, "forever" is turned into one tick per frame here, so even a
    // looping effect asked for that way ends after one pass.
    if (duration == kEffectForever && kind != kEffectReversed)
        duration = FrameCount();
}

void CAgentEffect::InitAnimated(int32_t animation, int32_t animationList, int32_t wanted, int32_t offsetX,
                                int32_t offsetY, int32_t depth)
{
    Request(animation, animationList, wanted);
    x = offsetX;
    y = offsetY;
    z = depth;
    anchor = -1;
    frame = 0;
}

void CAgentEffect::InitAnchored(int32_t animation, int32_t animationList, int32_t wanted, int32_t anchorPoint,
                                int32_t depth)
{
    Request(animation, animationList, wanted);
    x = y = 0;
    z = depth;
    // The spell kind falls back to this height in `Tick` while there is no agent to take one from.
    overlayHeight = depth;
    anchor = anchorPoint;
    // The reversed kind starts at its last frame, 11 of 12. This needs the handle, so `Request`
    // has to come first.
    frame = kind == kEffectReversed ? std::max(0, FrameCount() - 1) : 0;
}

const TAnimationRecord* CAgentEffect::Animation() const
{
    return g_AnimationManager && handle >= 0 ? g_AnimationManager->GetAnimation(handle, list) : nullptr;
}

int32_t CAgentEffect::FrameCount() const
{
    const TAnimationRecord* record = Animation();
    return record ? record->frameCount : 0;
}

// Returns 0 once the duration has run out: a duration of 12 gives 1 for twelve calls and 0 on the
// thirteenth.
int32_t CAgentEffect::Tick()
{
    const int32_t frames = FrameCount();
    switch (kind) {
    case kEffectLoop:
        if (frames > 0)
            frame = (frame + 1) % frames;
        break;
    case kEffectOnce:
    case kEffectFeet:
        // These kinds stop on their last frame and hold it until the duration ends.
        if (frame + 1 < frames)
            ++frame;
        break;
    case kEffectReversed:
        if (--frame < 0)
            frame = std::max(0, frames - 1);
        break;
    case kEffectSpell:
        // Runs forward and then back, showing each end frame twice: with 4 frames, `pingPong` 0 to
        // 7 gives 0 1 2 3 3 2 1 0. Without frames the result is -1, which `RenderCommon` refuses
        // to draw.
        if (++pingPong >= 2 * frames)
            pingPong = 0;
        frame = pingPong < frames ? pingPong : 2 * frames - pingPong - 1;
        // The position is taken anew every tick, so the effect follows the agent's height and
        // changes to the overlay offset.
        x = overlayX;
        y = overlayY;
        z = owner && owner->agent ? owner->agent->Height : overlayHeight;
        break;
    default:
        break;
    }
    if (duration == kEffectForever)
        return 1;
    return duration-- != 0 ? 1 : 0;
}

void CAgentEffect::Render(CSortSprite** last, int32_t viewX, int32_t viewY, int32_t* runningCount)
{
    drawn = false;
    if (kind == kEffectFeet)
        RenderFeet(last, viewX, viewY, runningCount);
    else
        RenderCommon(last, viewX, viewY, runningCount);
}

namespace {

// The anchor point of the owner's current image, mirrored as the agent is.
bool AnchorOffset(const CVisualizer& owner, int32_t anchor, int32_t* ax, int32_t* ay)
{
    *ax = *ay = 0;
    // No anchor is a valid case with offset 0; false is kept for an anchor that cannot be looked
    // up, and the callers then skip drawing.
    if (anchor < 0)
        return true;
    if (!owner.imageData || anchor >= kImagePointCount)
        return false;
    *ax = owner.imageData->points[2 * anchor];
    *ay = owner.imageData->points[2 * anchor + 1];
    const TVisualAction* action = owner.agent ? owner.Action(owner.agent->CurrentAction) : nullptr;
    // Mirroring counts the point from the other edge: in an image 60 wide, 20 becomes 40.
    if (owner.targetFacing > 8 && (!action || action->directionCount < 20))
        *ax = owner.imageData->width - *ax;
    return true;
}

// The world box of a sprite from the image's cube record.
void FillWorldBox(CSortSprite& sprite, int32_t imageList, int32_t imageNumber, int32_t baseX, int32_t baseY,
                  int32_t z)
{
    const TCubeRecord* cube = g_CubeManager ? g_CubeManager->ListCube(imageList, imageNumber) : nullptr;
    // Without a cube the box stays as `Init` left it.
    if (!cube)
        return;
    sprite.m_world1[0] = baseX + cube->offsetX;
    sprite.m_world1[1] = baseY + cube->offsetY;
    sprite.m_world1[2] = z;
    sprite.m_world2[0] = baseX + cube->offsetX + cube->length + cube->width / 2;
    sprite.m_world2[1] = baseY - cube->width / 2 + cube->offsetY + z;
    sprite.m_world2[2] = z + cube->extent;
    // The corners are put together in map coordinates first and converted in place last.
    MapToWorld(sprite.m_world1[0], sprite.m_world1[1], sprite.m_world1[2]);
    MapToWorld(sprite.m_world2[0], sprite.m_world2[1], sprite.m_world2[2]);
}

} // namespace

void CAgentEffect::RenderCommon(CSortSprite** last, int32_t viewX, int32_t viewY, int32_t* runningCount)
{
    const TAnimationRecord* record = Animation();
    if (!owner || !owner->agent || !record || frame < 0 || frame >= record->frameCount)
        return;
    int32_t ax = 0;
    int32_t ay = 0;
    if (!AnchorOffset(*owner, anchor, &ax, &ay))
        return;
    const int32_t px = x + ax;
    const int32_t py = y + ay;
    TImageRecord* image = g_AnimationManager->GetFrame(handle, frame, list);
    if (!image)
        return;
    const int32_t sx = owner->spriteX - viewX + px - image->width / 2;
    const int32_t sy = owner->spriteY - viewY - z + py - image->height / 2;
    // Skips only sprites wholly off the screen, before `last` or the count is touched: at width
    // 64, -64 is dropped and -63 still drawn.
    if (sx <= -image->width || sx >= g_ScreenWidth || sy <= -image->height || sy >= g_ScreenHeight)
        return;
    CSortSprite& s = *sprite;
    s.Init();
    s.m_x = sx;
    s.m_y = sy;
    s.m_renderValue1 = z;
    s.m_image = image;
    s.m_listNumber = record->imageList;
    // Each agent index has 32 ids, so a running count of 32 would already give the first id of the
    // next index.
    s.m_cacheId = (owner->agent->Index + kAgentSortBase) * 32 + *runningCount;
    s.m_sortFlags = kEffectSortFlags;
    // The cube of the frame's own image.
    const int32_t imageNumber = record->frames[frame].image;
    s.m_cubeIndex = uint32_t(imageNumber);
    FillWorldBox(s, record->imageList, imageNumber, owner->spriteX + px, owner->spriteY + py, z);
    // Taken from the sprite it hangs on, so it must be read before `last` moves on.
    s.m_renderValue4 = (*last)->m_renderValue4;
    if (translucent) {
        s.m_sortFlags |= kTranslucentSort;
        s.m_effectFlags = (s.m_effectFlags | kTranslucentEffect) & ~kZTunnelEffect;
    }
    if (front)
        (*last)->AttachChild(&s);
    else
        (*last)->AttachChildBehind(&s);
    *last = &s;
    ++*runningCount;
    drawn = true;
}

void CAgentEffect::RenderFeet(CSortSprite** last, int32_t viewX, int32_t viewY, int32_t* runningCount)
{
    const TAnimationRecord* record = Animation();
    if (!owner || !owner->agent || !record || frame < 0 || frame >= record->frameCount)
        return;
    int32_t ax = 0;
    int32_t ay = 0;
    if (!AnchorOffset(*owner, anchor, &ax, &ay))
        return;
    // The largest frame size places every frame, so the animation doesn't jump as frames change
    // size: with widths 40 and 60, both shift left by 30. The frame's own offsets then move it.
    int32_t widest = 0;
    int32_t tallest = 0;
    for (int32_t i = 0; i < record->frameCount; ++i) {
        widest = std::max(widest, record->frames[i].width);
        tallest = std::max(tallest, record->frames[i].height);
    }
    const CAgent& agent = *owner->agent;
    const TAnimationFrame& shown = record->frames[frame];
    // Placed by the agent's map position, not by the visualizer's sprite position as in
    // `RenderCommon`.
    const int32_t footX = agent.X + agent.Mx;
    const int32_t footY = agent.Y + agent.My;
    TImageRecord* image = g_AnimationManager->GetFrame(handle, frame, list);
    if (!image)
        return;
    CSortSprite& s = *sprite;
    s.Init();
    s.m_x = footX + shown.offset1 - viewX - widest / 2 + ax;
    s.m_y = footY + shown.offset2 - viewY - tallest + ay;
    s.m_renderValue1 = z;
    s.m_image = image;
    s.m_listNumber = record->imageList;
    s.m_cacheId = (agent.Index + kAgentSortBase) * 32 + *runningCount;
    s.m_sortFlags = kEffectSortFlags;
    s.m_cubeIndex = uint32_t(shown.image);
    FillWorldBox(s, record->imageList, shown.image, footX + ax, footY + ay, z);
    s.m_renderValue4 = (*last)->m_renderValue4;
    // `last` stays unchanged here, so later effects still hang on the agent's chain and not on
    // this separately sorted sprite. An animation of one frame comes here at once.
    if (frame == record->frameCount - 1) {
        // The finished death lies on the ground by itself.
        s.m_sortFlags |= kSortFixedDepth;
        if (g_SpriteSorter)
            g_SpriteSorter->Add(&s);
    } else {
        (*last)->AttachChildBehind(&s);
        *last = &s;
    }
    ++*runningCount;
    drawn = true;
}
