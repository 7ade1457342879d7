/*
 * Builds a glow animation from one image: the image is requested, one outline sprite is made per
 * frame, the set is handed to the animation manager, and both the temporary sprites and the image
 * are given back.
 */
#include "graphics/GlowAnimation.h"

#include "graphics/AnimationManager.h"
#include "graphics/ImageFilter.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"

#include <vector>

namespace {

constexpr int32_t kGlowAnimationList = 7;
constexpr int32_t kGlowImageList = 13;

} // namespace

int32_t MakeGlowAnimation(int32_t image, int32_t list, int32_t frames, uint16_t glowColour, CImageManager* images,
                          CAnimationManager* animations)
{
    if (frames < 3)
        frames = 3;
    const int32_t slot = images->RequestImage(image, list);
    const TImageRecord* record = images->GetImage(slot, list);
    // Only a plain 16-bit sprite has an outline to glow around.
    const bool sprite = record && (record->flags & (kImageIsSprite | kImageIsSprite32 | kImagePendingChain)) ==
                                      kImageIsSprite && !IsSpriteContainer(record->Sprite());
    int32_t animation = -1;
    if (sprite) {
        // With frames = 5 there are 3 glows, of radius 2, 3 and 4, shifted by 2, 1 and 0. The
        // minimum of 3 above guarantees at least one.
        const int32_t count = frames - 2;
        std::vector<TSprite*> glows(static_cast<size_t>(count));
        std::vector<int32_t> offsets(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            glows[size_t(i)] = MakeOutlineGlow(record->Sprite(), i + 2, glowColour);
            offsets[size_t(i)] = 2 - i;
        }
        animation = animations->AddGeneratedAnimation(glows.data(), count, offsets.data(), offsets.data(),
                                                      kGlowAnimationList, kGlowImageList, nullptr, nullptr, nullptr);
        // The glows still belong to this function after the call, so they are freed here whatever
        // number came back.
        for (TSprite*& glow : glows)
            FreeSprite(&glow);
    }
    // Balances the request on both paths, and only after the last use of the record's sprite.
    images->ReleaseImage(slot, list);
    return animation;
}
