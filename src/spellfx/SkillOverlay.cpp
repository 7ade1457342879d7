/*
 * Keeps two animation layers for one owning visual and passes them to the mouse through hooks.
 * StartFirst takes ownership and must come before StartSecond, since the other calls ignore a
 * visual that is not the owner. SetPlaying chooses between stepping and holding the start frame,
 * Update sends the current state on, and Stop gives everything back.
 */
#include "spellfx/SkillOverlay.h"

#include "graphics/AnimationManager.h"

TSkillOverlayHooks g_SkillOverlayHooks;

CMagicSkillOverlay& MagicSkillOverlay()
{
    static CMagicSkillOverlay overlay;
    return overlay;
}

void CMagicSkillOverlay::Request(TAnimation& animation, int32_t id, int32_t list, int32_t startFrame)
{
    // The slot held so far must go back before its number is overwritten, or it could no longer be
    // released.
    Release(animation);
    animation.id = id;
    animation.list = list;
    animation.frameCount = 0;
    animation.startFrame = startFrame;
    animation.frame = startFrame;
    // An animation the data lack shows nothing rather than stopping the game.
    if (!g_AnimationManager || list < 0 || list >= g_AnimationManager->ListCount() || id < 0 ||
        id >= g_AnimationManager->GetAnimationCount(list))
        return;
    animation.slot = g_AnimationManager->RequestAnimation(id, list, 1);
    const TAnimationRecord* record =
        animation.slot >= 0 ? g_AnimationManager->GetAnimation(animation.slot, list) : nullptr;
    if (!record)
        animation.slot = -1;
    else
        animation.frameCount = record->frameCount;
}

void CMagicSkillOverlay::Release(TAnimation& animation)
{
    if (animation.slot >= 0 && g_AnimationManager) {
        // The images are released first, while the slot still leads to their record.
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(animation.slot, animation.list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(animation.slot, animation.list, 0);
    }
    animation.slot = animation.id = animation.list = -1;
}

void CMagicSkillOverlay::StartFirst(const CMagicVisual* spell, int32_t animation, int32_t list, int32_t startFrame)
{
    // Passing the current owner gets through the ownership test whoever is asking; with no owner
    // this does nothing.
    Stop(owner);
    owner = spell;
    Request(first, animation, list, startFrame);
}

void CMagicSkillOverlay::StartSecond(const CMagicVisual* spell, int32_t animation, int32_t list, int32_t startFrame)
{
    if (Owns(spell))
        Request(second, animation, list, startFrame);
}

void CMagicSkillOverlay::SetPlaying(const CMagicVisual* spell, bool on)
{
    if (!Owns(spell))
        return;
    // Rewinds only when going from stopped to playing, so repeated calls with true don't restart
    // the animation.
    if (on && !first.playing)
        first.frame = first.startFrame;
    first.playing = second.playing = on ? 1 : 0;
}

void CMagicSkillOverlay::Stop(const CMagicVisual* spell)
{
    if (!Owns(spell))
        return;
    Release(first);
    Release(second);
    first.playing = second.playing = 0;
    owner = nullptr;
    // The hooks are called with -1 in place of slot, frame and list, so the mouse keeps no
    // released slot.
    for (int32_t layer = 0; layer < 2; ++layer)
        g_SkillOverlayHooks.setCursorOverlay(layer, -1, -1, -1);
}

void CMagicSkillOverlay::Update()
{
    if (!owner)
        return;
    int32_t shown[2] = {first.startFrame, second.startFrame};
    if (first.playing) {
        // The counters run on without wrapping; only the frame shown is reduced below.
        shown[0] = first.frame++;
        shown[1] = second.frame++;
    }
    TAnimation* animations[2] = {&first, &second};
    for (int32_t layer = 0; layer < 2; ++layer) {
        const TAnimation& animation = *animations[layer];
        int32_t frame = shown[layer];
        if (animation.frameCount > 0) {
            frame %= animation.frameCount;
            // The remainder keeps the sign of a negative frame: -3 of 10 frames stays -3 and
            // becomes 7.
            if (frame < 0)
                frame += animation.frameCount;
        }
        // The first layer is sent even with slot -1, the second only when it holds an animation.
        if (layer == 0 || animation.slot != -1)
            g_SkillOverlayHooks.setCursorOverlay(layer, animation.slot, frame, animation.list);
    }
    for (int32_t layer = 0; layer < 2; ++layer) {
        const TAnimation& animation = *animations[layer];
        g_SkillOverlayHooks.setCursorOverlayValues(layer, animation.parameter[0], animation.parameter[1],
                                                   animation.flags);
    }
}
