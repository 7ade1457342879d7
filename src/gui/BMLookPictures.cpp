/*
 * Turns a kind, a number and a list into a picture that a button can draw, and holds the clock
 * that its frame steps read. RequestLookPicture checks the numbers, asks the manager and hands
 * back a handle; the sprite and frame-count calls take that handle with the same kind and list,
 * and ReleaseLookPicture gives it back. A manager that is null reads as no picture.
 */
#include "gui/BMLookPictures.h"

#include "core/GameClock.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"

#include <algorithm>

namespace {

// The game's timer, so a played-back run animates by played time.
uint32_t SystemClock()
{
    return ClockNow();
}

// Never null, since SetControlClock swaps null for SystemClock, so ControlClock can call it
// without a test.
TBMClock g_clock = SystemClock;

// Only ever raises the sizes, so the caller gives them a starting value first: 20x30 followed by
// 25x28 ends as 25x30.
void Grow(const TSprite* sprite, int32_t* width, int32_t* height)
{
    if (!sprite)
        return;
    *width = std::max<int32_t>(*width, sprite->width);
    *height = std::max<int32_t>(*height, sprite->height);
}

const TSprite* RecordSprite(const TImageRecord* record)
{
    return record ? record->Sprite() : nullptr;
}

} // namespace

TBMClock SetControlClock(TBMClock clock)
{
    TBMClock previous = g_clock;
    g_clock = clock ? clock : SystemClock;
    return previous;
}

uint32_t ControlClock()
{
    return g_clock();
}

int32_t RequestLookPicture(int32_t kind, int32_t number, int32_t list, int32_t* width, int32_t* height)
{
    if (number < 0)
        return -1;
    if (kind == kLookAnimation) {
        CAnimationManager* animations = g_AnimationManager;
        // The list is tested before the number, because the count is read from that list.
        if (!animations || list < 0 || list >= animations->ListCount() || number >= animations->GetAnimationCount(list))
            return -1;
        // The slot, not the number, names the animation in every later call.
        const int32_t slot = animations->RequestAnimation(number, list, 0);
        TAnimationRecord* record = animations->GetAnimation(slot, list);
        if (!record)
            return slot;
        // Loading comes before the loop, which reads each frame's sprite for its size.
        animations->LoadAnimationImages(record);
        for (int32_t i = 0; i < record->frameCount; ++i)
            Grow(RecordSprite(animations->GetFrame(slot, i, list)), width, height);
        return slot;
    }
    if (kind == kLookImage) {
        CImageManager* images = g_ImageManager;
        if (!images || list < 0 || list >= images->ListCount() || number >= images->GetImageCount(list))
            return -1;
        const int32_t handle = images->RequestImage(number, list);
        Grow(RecordSprite(images->GetImage(handle, list)), width, height);
        return handle;
    }
    return -1;
}

void ReleaseLookPicture(int32_t kind, int32_t handle, int32_t list)
{
    if (handle == -1)
        return;
    if (kind == kLookAnimation && g_AnimationManager) {
        // The images go first, while the handle still leads to the record.
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(handle, list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(handle, list, 0);
    } else if (kind == kLookImage && g_ImageManager) {
        g_ImageManager->ReleaseImage(handle, list, 0);
    }
}

const TSprite* LookPictureSprite(int32_t kind, int32_t handle, int32_t frame, int32_t list, int32_t* offsetX,
                                 int32_t* offsetY)
{
    *offsetX = *offsetY = 0;
    if (handle == -1)
        return nullptr;
    if (kind == kLookAnimation && g_AnimationManager) {
        TAnimationRecord* record = g_AnimationManager->GetAnimation(handle, list);
        // A frame out of range gives no sprite and leaves both offsets at 0.
        if (!record || frame < 0 || frame >= record->frameCount)
            return nullptr;
        *offsetX = record->frames[frame].offset1;
        *offsetY = record->frames[frame].offset2;
        return RecordSprite(g_AnimationManager->GetFrame(handle, frame, list));
    }
    if (kind == kLookImage && g_ImageManager)
        return RecordSprite(g_ImageManager->GetImage(handle, list));
    return nullptr;
}

int32_t LookFrameCount(int32_t kind, int32_t handle, int32_t list)
{
    if (kind != kLookAnimation || handle == -1 || !g_AnimationManager)
        return 0;
    TAnimationRecord* record = g_AnimationManager->GetAnimation(handle, list);
    return record ? record->frameCount : 0;
}
