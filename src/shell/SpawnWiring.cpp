/*
 * Turns an object type's picture into an outline pattern in the world and offers this to the
 * object code through a hook. The picture is requested, read and released within one call.
 */
#include "shell/SpawnWiring.h"

#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "objects/ObjectUseServices.h"
#include "spellfx/SpawnPatterns.h"
#include "world/World.h"

namespace {

constexpr int32_t kOutlineAnimation = 198;
constexpr int32_t kOutlineAnimationList = 2;
constexpr int32_t kOutlineScale = 1;
constexpr int32_t kOutlineRowSpacing = 2;

} // namespace

void SpawnTypeOutline(int32_t objectType, int32_t x, int32_t y, int32_t z)
{
    // A type outside the object image list is ignored.
    if (!g_ImageManager || objectType < 0 || objectType >= g_ImageManager->GetImageCount(kObjectImageList))
        return;
    const int32_t slot = g_ImageManager->RequestImage(objectType, kObjectImageList);
    if (const TImageRecord* picture = g_ImageManager->GetImage(slot, kObjectImageList)) {
        // Half the picture's size moves the point to its middle: x = 100 with a width of 40 gives
        // 120.
        int32_t at[3] = {x + picture->width / 2, y + picture->height / 2, z};
        MapToWorld(at[0], at[1], at[2]);
        SpawnOutlinePattern(at[0], at[1], at[2], picture, kOutlineAnimation, kOutlineAnimationList, kOutlineScale,
                            kOutlineRowSpacing, 0);
    }
    // The release stands outside the test, so the slot is given back even when no picture came.
    g_ImageManager->ReleaseImage(slot, kObjectImageList);
}

void InstallSpawnWiring()
{
    g_ObjectUseHooks.spawnOutline = SpawnTypeOutline;
}
