/*
 * Requests an animation or a still image from the matching graphics manager and turns the held
 * slot into drawn pixels. Request validates the numbers and fills slot, Advance moves frame on,
 * and Draw asks Image for the current picture before placing it. A slot of -1 means nothing is
 * held, and the other methods test for it, so a failed request leaves a handle that can still be
 * advanced and drawn without effect.
 */
#include "spellfx/AnimOrImageHandle.h"

#include "graphics/AnimationManager.h"
#include "graphics/AnimationListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "spellfx/ScriptRuntime.h"

void CAnimOrImageHandle::Request(bool animation, int32_t requested, int32_t imageList)
{
    // Release reads the old slot, list and isAnimation, so it has to run before they are
    // overwritten.
    Release();
    list = imageList;
    placement = kPlaceNone;
    frame = 0;
    isAnimation = animation ? 1 : 0;
    id = requested;
    if (animation) {
        if (!g_AnimationManager || imageList < 0 || imageList >= g_AnimationManager->ListCount() || requested < 0 ||
            requested >= g_AnimationManager->GetAnimationCount(imageList))
            return;
        slot = g_AnimationManager->RequestAnimation(requested, imageList, 1);
        // A slot without a record is dropped here, so Release will not hand it back later.
        if (slot >= 0 && !g_AnimationManager->GetAnimation(slot, imageList))
            slot = -1;
        return;
    }
    if (!g_ImageManager || imageList < 0 || imageList >= g_ImageManager->ListCount() || requested < 0 ||
        requested >= g_ImageManager->GetImageCount(imageList))
        return;
    slot = g_ImageManager->RequestImage(requested, imageList);
}

void CAnimOrImageHandle::Release()
{
    if (slot < 0)
        return;
    if (isAnimation && g_AnimationManager) {
        // The frame images go first, while the record can still be looked up by its slot.
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(slot, list, 0);
    } else if (!isAnimation && g_ImageManager) {
        g_ImageManager->ReleaseImage(slot, list);
    }
    slot = -1;
}

int32_t CAnimOrImageHandle::FrameCount() const
{
    if (!isAnimation || slot < 0 || !g_AnimationManager)
        return 1;
    const TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, list);
    return record && record->frameCount > 0 ? record->frameCount : 1;
}

void CAnimOrImageHandle::Advance()
{
    if (!isAnimation)
        return;
    // With three frames the sequence is 0, 1, 2, 0; an empty handle counts as one frame and stays
    // at 0.
    if (++frame >= FrameCount())
        frame = 0;
}

TImageRecord* CAnimOrImageHandle::Image() const
{
    if (slot < 0)
        return nullptr;
    if (!isAnimation)
        return g_ImageManager ? g_ImageManager->GetImage(slot, list) : nullptr;
    if (!g_AnimationManager || frame < 0 || frame >= FrameCount())
        return nullptr;
    return g_AnimationManager->GetFrame(slot, frame, list);
}

void CAnimOrImageHandle::Draw(int32_t x, int32_t y, int32_t depth, int32_t, int32_t alpha, int32_t drawFlags,
                              int32_t tint) const
{
    const TImageRecord* image = Image();
    const TSprite* sprite = image ? image->Sprite() : nullptr;
    if (!sprite)
        return;
    if (placement == kPlaceFrameOffsets && isAnimation) {
        // Image returned a picture, so the manager exists and frame lies within the record's frame
        // count.
        if (const TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, list)) {
            x += record->frames[frame].offset1;
            y += record->frames[frame].offset2;
        }
    } else if (placement == kPlaceCentred) {
        x -= sprite->width / 2;
        y -= sprite->height / 2;
    } else if (placement >= kPlaceSpecialPoint0 && placement - kPlaceSpecialPoint0 < kImagePointCount) {
        x -= image->points[2 * (placement - kPlaceSpecialPoint0)];
        y -= image->points[2 * (placement - kPlaceSpecialPoint0) + 1];
    }
    g_ScriptRuntime.Target().DrawEffect(sprite, x, y, depth, 0, 0, drawFlags, alpha, tint);
}
