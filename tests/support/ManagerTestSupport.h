// Image and animation managers held in memory with as many pictures and
// animations per list as a test asks for, for the tests of the managers
// that count them (collision cubes, object types).
#pragma once

#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int kTestImageLists = 16;
constexpr int kTestAnimationLists = 10;

// 16 in-memory lists; list n holds imageCounts[n] pictures of 2 × 2 (none
// past the end of the vector).
inline std::unique_ptr<CImageManager> ImagesWithCounts(const std::vector<int32_t>& imageCounts)
{
    auto images = std::make_unique<CImageManager>("", "", kTestImageLists, 0xFFFFu, 0, 0);
    const uint16_t pixels[4] = {1, 2, 3, 4};
    TSprite* sprite = CreateSprite16(pixels, 2, 2);
    for (size_t list = 0; list < imageCounts.size(); ++list)
        for (int32_t i = 0; i < imageCounts[list]; ++i)
            images->AddImage(sprite, int32_t(list), nullptr, -1);
    FreeSprite(&sprite);
    return images;
}

// 10 in-memory lists; list 1 holds `count` one-frame animations of
// pictures added to image list 1.
inline std::unique_ptr<CAnimationManager> AnimationsInList1(CImageManager* images, int32_t count)
{
    auto animations = std::make_unique<CAnimationManager>("", "", images, kTestAnimationLists, 0x3FFu);
    const uint16_t pixels[4] = {5, 6, 7, 8};
    for (int32_t i = 0; i < count; ++i) {
        TSprite* sprite = CreateSprite16(pixels, 2, 2);
        animations->AddGeneratedAnimation(&sprite, 1, nullptr, nullptr, 1, 1, nullptr, nullptr, nullptr);
        FreeSprite(&sprite);
    }
    return animations;
}
