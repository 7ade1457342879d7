// Software blitters: draw a TSprite into a plain pixel buffer, walking only
// its spans, clipped to the buffer or to a rectangle.
//
// Common arguments: destination origin, sprite, destination width and height
// in pixels, the sprite's top-left corner (x, y) in the buffer (may be
// negative or beyond it), and `extra`, the pixels between the end of one
// destination row and the start of the next (row stride = width + extra).
// Choosers take a 5-6-5 flag after the height. The rectangle-clipped forms
// take a height that is not read and a clip rectangle after `extra`: left,
// top, right, bottom, right and bottom exclusive, in buffer coordinates.
//
// Orientations: Mirrored puts sprite column c at x + width − 1 − c; Flipped
// puts the sprite's last row at y. Per-pixel operations: see each group.
// The forms named MMX are vector forms that give the same bits as the plain
// forms; the choosers pick them when HasMMX() is true.
#pragma once

#include "graphics/Sprite.h"

#include <cstdint>

// ---- Tint colour -------------------------------------------------------------

// The program-wide tint record read by the tint blits; white at start.
struct TTintColour {
    int red, green, blue; // 0 to 255
    int red5;             // red >> 3
    int greenN;           // green >> 2 for 5-6-5, green >> 3 for 5-5-5
    int blue5;            // blue >> 3
    uint32_t colour24;    // red << 16 | green << 8 | blue
    uint16_t colour16;    // in the layout it was set for
};
const TTintColour& GetTintRecord();

// Channels as floats 0 to 1; each becomes int(value × 255 + 0.49).
void SetTintColour(int is565, float red, float green, float blue);
void SetTintColourBytes(int is565, int red, int green, int blue);
// The three program-wide floats (1.0 each); the setters leave them alone.
void GetTintColour(float* red, float* green, float* blue);

// ---- Plain copies (16-bit sprite, dst = s) ---------------------------------------

void BlitSprite16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BlitSpriteMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BlitSpriteFlipped16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BlitSpriteFlippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y,
                                 int extra);

void BlitSpriteClipped16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra,
                         int clipLeft, int clipTop, int clipRight, int clipBottom);
void BlitSpriteClippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y,
                                 int extra, int clipLeft, int clipTop, int clipRight, int clipBottom);
void BlitSpriteClippedFlipped16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y,
                                int extra, int clipLeft, int clipTop, int clipRight, int clipBottom);
void BlitSpriteClippedFlippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y,
                                        int extra, int clipLeft, int clipTop, int clipRight, int clipBottom);

// The plain copies above move 32 bytes at a time when the processor has
// AVX2 (chosen at start); false keeps them on the plain form. Returns the
// previous choice. The two forms give the same pixels.
bool SetBlitVectorCopy(bool enabled);

// dst = s | 0x8000
void BlitSpriteTopBit16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);

// ---- 50 % blend: dst = ((s >> 1) & m) + ((dst >> 1) & m) -----------------------
// m = 0x7BEF for 5-6-5, 0x3DEF for 5-5-5. Pixels go in pairs from the start of
// each drawn run; a pair equal to the destination pair is left alone, and an
// odd last pixel is blended alone.

void BlitSpriteHalf16(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                      int extra);
void BlitSpriteHalfMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                              int extra);
void BlitSpriteHalfFlipped16(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                             int extra);
void BlitSpriteHalfFlippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x,
                                     int y, int extra);

// ---- Tinted intensity sprites (8-bit sprite, g = sprite byte) ---------------------
// Add: channel = min(dst channel + g × tint channel / 256, channel maximum),
// tint channels red5, greenN, blue5 of the tint record.
void BlitSpriteTintAdd565(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BlitSpriteTintAdd555(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BlitSpriteTintAdd565MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BlitSpriteTintAdd555MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BlitSpriteTinted(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                      int extra);
// Blend: channel = min((dst channel × (255 − g) + tint channel × g) >> 8, maximum).
void BlitSpriteTintBlend565(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BlitSpriteTintBlend555(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BlitSpriteTintBlend565MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y,
                               int extra);
void BlitSpriteTintBlend555MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y,
                               int extra);
void BlitSpriteTintBlended(uint16_t* dst, const TSprite* sprite, int width, int height, int is565, int x, int y,
                           int extra);

// ---- Intensity sprites to other pixels (8-bit sprite) ----------------------------
// Sprite bytes above 127 are taken unsigned.

void BlitSprite8(uint8_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
// level = g / 4; dst = (level >> 1) << 11 | level << 5 | (level >> 1)
void BlitSpriteGrey565(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
// dst = (g / 8) × 2114 + 1
void BlitSpriteGreyAlt16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
// dst = g × 65793 | 0xFF000000
void BlitSpriteGrey32(uint32_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
// dst = ~(255 >> loss << shift) | (g >> loss << shift)
void BlitSpriteChannel16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra,
                         int loss, int shift);
// level = g / 4; dst = ((level >> (redLoss + 1) << redShift) + (level >> greenLoss << greenShift)
// + (level >> (blueLoss + 1) << blueShift)) | 1; `bits` 16 or 32 picks the
// destination pixel size (32-bit pixels get the low 16 bits of the value).
void BlitSpriteGreyToFormat(void* dst, const TSprite* sprite, int width, int height, int x, int y, int extra,
                            int bits, int redLoss, int redShift, int greenLoss, int greenShift, int blueLoss,
                            int blueShift);

// ---- 16-bit sprites to other layouts ----------------------------------------------

// Each 5-6-5 channel (5, 6, 5 bits) becomes (channel >> loss) << shift; a
// result of 0 becomes 1. `bits` 16 or 32 picks the destination pixel size.
void BlitSpriteToFormat(void* dst, const TSprite* sprite, int width, int height, int x, int y, int extra, int bits,
                        int redLoss, int redShift, int greenLoss, int greenShift, int blueLoss, int blueShift);
// Bytes red = (s >> 8) & 0xF8, green = (s >> 3) & 0xFC, blue = (s << 3) & 0xFF in
// that order, then alpha 255 when `bytesPerPixel` is 4 (else 3).
void BlitSpriteToRGB(uint8_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra,
                     int bytesPerPixel);
// The same conversions of a raw 64 × 64 5-6-5 tile; `rowStep` bytes from one
// destination row to the next.
void TileToFormat(void* dst, const uint16_t* tile, int rowStep, int bits, int redLoss, int redShift, int greenLoss,
                  int greenShift, int blueLoss, int blueShift);
void TileToRGB(uint8_t* dst, const uint16_t* tile, int rowStep, int bytesPerPixel);

// ---- Shapes (16-bit sprite used for its spans) ------------------------------------

// dst = 0
void EraseSpriteShape16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void EraseSpriteShape16MMX(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
// Each channel of the destination + 3 (green + 7 in 5-6-5), capped.
void BrightenSpriteShape565(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
void BrightenSpriteShape555(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra);
// dst = texture pixel (sprite column mod textureWidth, row counter mod
// textureHeight); the sizes are powers of two; the row counter is the sprite
// row, so the texture is anchored at the sprite's corner.
void FillSpriteShapeTiled16(uint16_t* dst, const TSprite* sprite, int width, int height, int x, int y, int extra,
                            const uint16_t* texture, int textureWidth, int textureHeight);
// Copies `count` pixels of a texture row of `textureWidth` pixels starting at
// column `start`, wrapping to column 0.
void CopyTiledRow16(uint16_t* dst, const uint16_t* textureRow, int textureWidth, int start, int count);

// Shadows: each pixel under the shape takes the pixel of a picture 64 pixels
// wide and `pictureHeight` rows high whose top-left lies at (pictureX,
// pictureY) in the destination: mode 0 at a quarter ((p >> 2) & 0x39E7,
// 0x1CE7 in 5-5-5), mode 1 at half ((p >> 1) & 0x7BEF, 0x3DEF in 5-5-5),
// mode 2 as 0. A clip right or bottom of −1 means the width or height; the
// clip is cut to the buffer, and pixels off the picture are left alone. With
// `squash`, only every other sprite row is drawn: drawn row j lands on
// y + height / 2 + j, shifted right by height / 4 − j / 2.
constexpr int kShadowPictureWidth = 64;
void DrawSpriteShadow16(uint16_t* dst, const TSprite* sprite, int width, int height, const uint16_t* picture,
                        int pictureHeight, int pictureX, int pictureY, int is565, int squash, int mode, int x, int y,
                        int extra, int clipLeft, int clipTop, int clipRight, int clipBottom);
void DrawSpriteShadowMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height,
                                const uint16_t* picture, int pictureHeight, int pictureX, int pictureY, int is565,
                                int squash, int mode, int x, int y, int extra, int clipLeft, int clipTop,
                                int clipRight, int clipBottom);
void DrawSpriteShadowFlipped16(uint16_t* dst, const TSprite* sprite, int width, int height, const uint16_t* picture,
                               int pictureHeight, int pictureX, int pictureY, int is565, int squash, int mode, int x,
                               int y, int extra, int clipLeft, int clipTop, int clipRight, int clipBottom);
void DrawSpriteShadowFlippedMirrored16(uint16_t* dst, const TSprite* sprite, int width, int height,
                                       const uint16_t* picture, int pictureHeight, int pictureX, int pictureY,
                                       int is565, int squash, int mode, int x, int y, int extra, int clipLeft,
                                       int clipTop, int clipRight, int clipBottom);
