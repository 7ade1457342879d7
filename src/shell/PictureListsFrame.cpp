/*
 * Draws one complete test frame from the image and animation lists: a tiled floor, two rows of
 * pictures, the animations and a line of text. The draw helpers request images and note each slot
 * in a list; RenderPictureListsFrame releases those slots only after the surface has been shown.
 * The tile sprites are the exception, since they live from frame to frame until
 * ReleasePictureListsFrame frees them. The image and animation managers must exist before a frame
 * is drawn.
 */
#include "shell/PictureListsFrame.h"

#include "graphics/AnimationManager.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenFonts.h"
#include "graphics/ScreenText.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "platform/render/Vorsked.h"
#include "platform/win32/Win32.h"
#include "shell/ShellState.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kObjectList = 0;
constexpr int32_t kTileList = 2;
constexpr int32_t kPortraitList = 3;
constexpr int32_t kAnimationList = 0;
// Depths fall from the floor at 10000 through the pictures at 0 and the animations at -1 to the
// text at -100.
constexpr int32_t kFloorDepth = 10000;
constexpr int32_t kFrameMilliseconds = 150;
constexpr int32_t kTextDepth = -100;

std::vector<TSprite*> g_tileSprites;
uint32_t g_frameCounter = 0;

struct HeldImage {
    int32_t slot;
    int32_t list;
};

// Raw tiles are not sprites: the floor draws sprites made from them once.
void MakeTileSprites()
{
    // An empty vector means not made yet, so a list that yields no raw tiles is scanned again on
    // the next frame.
    if (!g_tileSprites.empty())
        return;
    const int32_t count = g_ImageManager->GetImageCount(kTileList);
    for (int32_t tile = 0; tile < count; ++tile) {
        int32_t slot = g_ImageManager->RequestImage(tile, kTileList);
        TImageRecord* record = g_ImageManager->GetImage(slot, kTileList);
        if (record && !(record->flags & kImageIsSprite))
            g_tileSprites.push_back(
                CreateSprite16(static_cast<const uint16_t*>(record->data), kRawTileSide, kRawTileSide));
        g_ImageManager->ReleaseImage(slot, kTileList);
    }
}

void DrawFloor(VorskedRenderer* renderer)
{
    // Also keeps the modulo below from dividing by zero.
    if (g_tileSprites.empty())
        return;
    const int count = int(g_tileSprites.size());
    for (int y = 0; y < g_ScreenHeight; y += kRawTileSide)
        for (int x = 0; x < g_ScreenWidth; x += kRawTileSide) {
            // The pick depends only on the cell, so the floor stays the same from frame to frame.
            // With 5 sprites, column 1 and row 2 give (7 + 6) % 5 = 3.
            int pick = ((x / kRawTileSide) * 7 + (y / kRawTileSide) * 3) % count;
            renderer->DrawSprite(g_tileSprites[size_t(pick)], x, y, kFloorDepth, 0, 0, 0, 0);
        }
}

// Draws the list's pictures in a row from (x, y); the images stay held
// until the frame is shown.
void DrawRow(VorskedRenderer* renderer, int32_t list, int x, int y, std::vector<HeldImage>& held)
{
    const int32_t count = g_ImageManager->GetImageCount(list);
    for (int32_t image = 0; image < count; ++image) {
        int32_t slot = g_ImageManager->RequestImage(image, list);
        // Noted before the checks, so that a picture skipped below is released as well.
        held.push_back({slot, list});
        TImageRecord* record = g_ImageManager->GetImage(slot, list);
        if (!record || !(record->flags & kImageIsSprite) || (record->flags & kImageIsSprite32))
            continue;
        // The y given is the bottom edge of the row: at y 80 a picture 64 high starts at 16.
        // Skipped pictures leave no gap, as x moves on only after a draw.
        renderer->DrawSprite(record->Sprite(), x, y - record->height, 0, 0, 0, 0, 0);
        x += record->width + 24;
    }
}

void DrawAnimations(VorskedRenderer* renderer, uint32_t now, std::vector<int32_t>& heldAnimations)
{
    const int32_t count = g_AnimationManager->GetAnimationCount(kAnimationList);
    for (int32_t animation = 0; animation < count; ++animation) {
        int32_t slot = g_AnimationManager->RequestAnimation(animation, kAnimationList, 1);
        heldAnimations.push_back(slot);
        TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, kAnimationList);
        if (!record || record->frameCount <= 0)
            continue;
        // At 1000 ms, 1000 / 150 is step 6, which in an animation of 4 frames is frame 2.
        int32_t frame = int32_t((now / kFrameMilliseconds) % uint32_t(record->frameCount));
        TImageRecord* image = g_AnimationManager->GetFrame(slot, frame, kAnimationList);
        if (!image || !(image->flags & kImageIsSprite) || (image->flags & kImageIsSprite32))
            continue;
        // Animations of more than one frame walk across the screen.
        int x = 80 + animation * 96;
        // One pixel every 20 ms, from just outside the left edge to the right edge. With a screen
        // 800 wide and an image 100 wide, x runs from -100 to 799 and starts over.
        if (record->frameCount > 1)
            x = int((now / 20) % uint32_t(g_ScreenWidth + image->width)) - image->width;
        int y = g_ScreenHeight * 3 / 4 + animation * 8;
        renderer->DrawSprite(image->Sprite(), x, y - image->height, -1, 0, 0, 0, 0);
    }
}

} // namespace

void RenderPictureListsFrame()
{
    VorskedRenderer* renderer = g_VorskedRenderer;
    if (!renderer || !g_VorskedSurface)
        return;
    MakeTileSprites();
    // One clock reading serves the whole frame, so the animations step together.
    const uint32_t now = timeGetTime();
    DllVorskedStartFrame(int32_t(g_frameCounter++));
    renderer->SetViewPosition(0, 0);

    std::vector<HeldImage> heldImages;
    std::vector<int32_t> heldAnimations;
    DrawFloor(renderer);
    DrawRow(renderer, kObjectList, 96, g_ScreenHeight / 2, heldImages);
    DrawRow(renderer, kPortraitList, 16, 16 + 64, heldImages);
    DrawAnimations(renderer, now, heldAnimations);
    ScreenPrintfAt(16, g_ScreenHeight - 32, kTextDepth, "Keltaron sample data: %d fonts built", ScreenFontCount());

    renderer->EndScene();
    renderer->RenderToSurface(g_VorskedSurface);
    renderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();

    for (const HeldImage& image : heldImages)
        g_ImageManager->ReleaseImage(image.slot, image.list);
    for (int32_t slot : heldAnimations) {
        // The frame images go first, because their record is looked up through the slot that the
        // next call releases.
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, kAnimationList))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(slot, kAnimationList, 0);
    }
}

void ReleasePictureListsFrame()
{
    // By reference, because FreeSprite takes the address of the stored pointer. The texture is
    // released while the sprite still exists, and the cleared vector lets a later frame build the
    // tiles anew.
    for (TSprite*& sprite : g_tileSprites) {
        ReleaseSpriteTexture(sprite, 1);
        FreeSprite(&sprite);
    }
    g_tileSprites.clear();
}
