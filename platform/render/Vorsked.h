// What the program and a render library share: the display configuration,
// the choice lists, the renderer, texture cache and screen surface objects,
// and the signatures of the library's entry points.
//
// Both sides are built from this header, so the objects are plain C++
// interfaces. Each operation sits at a fixed position of its object's table
// of virtual operations (the number in its comment); positions that no caller
// uses yet are kept by `SlotNN` placeholders, so adding an operation never
// moves another. The objects belong to the library: no virtual destructor,
// the program never deletes them.
#pragma once

#include "platform/win32/WinUser.h"

#include <cstdint>

struct TSprite;
class VorskedSurface;

// The library's display configuration (52 bytes, 13 int32). The program only
// copies the current one, edits the copy and applies it.
struct VorskedConfiguration {
    int32_t implementation; // 0 to 4: library file number + 1
    int32_t device;         // index into the device names
    int32_t mode;           // index into the resolutions; -1 = by width and height
    int32_t width;
    int32_t height;
    int32_t fullScreen;     // cleared by the program when it applies in debug mode
    int32_t setting24;
    int32_t setting28;
    int32_t step;           // 24, 16, 8, 4 or 1
    int32_t setting36;
    int32_t setting40;
    int32_t setting44;      // set to 1 by the program whenever it reads the library
    int32_t pixels555;      // nonzero: 5-5-5 screen pixels, else 5-6-5
};
static_assert(sizeof(VorskedConfiguration) == 52, "the configuration is 13 int32");

struct VorskedResolution {
    int32_t width;
    int32_t height;
};

// What the options offer.
struct VorskedChoiceLists {
    int32_t implementationCount;
    const char* const* implementationNames;
    int32_t deviceCount;
    const char* const* deviceNames;
    int32_t resolutionCount;
    const VorskedResolution* resolutions;
};

class VorskedRenderer {
public:
    virtual void Slot00() {}
    virtual void Slot01() {}
    virtual void Slot02() {}
    virtual void Slot03() {}
    virtual void Slot04() {}
    virtual void Slot05() {}
    // 6: the view's scroll position; (0, 0) starts a frame without the world.
    virtual void SetViewPosition(int32_t x, int32_t y) = 0;
    virtual void Slot07() {}
    // 8: a sortable world sprite; a larger depth lies further back.
    virtual void DrawSortedSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawFlags,
                                  int32_t effectFlags, int32_t value3, int32_t value2, int32_t value1,
                                  int32_t cacheId, int32_t value4, int32_t x1, int32_t y1, int32_t z1, int32_t x2,
                                  int32_t y2, int32_t z2, int32_t zero1, int32_t ownSprite, int32_t opacity,
                                  int32_t zero2) = 0;
    virtual void Slot09() {}
    // 10: a sprite with its top left at (x, y); zero pixels are transparent.
    virtual void DrawSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t flags, int32_t extra1,
                            int32_t extra2, int32_t extra3) = 0;
    // 11: the frame's submissions are complete.
    virtual void EndScene() = 0;
    // 12: the effect draw: a sprite with its top left at (x, y), blended as
    // its render flags say (0x20 and 0x40 mirror it; 0x8000: 8-bit
    // intensities tinted by the colour 0xRRGGBB and added; 0x200000: 16-bit
    // pixels added; 0x800000: 8-bit opacities of the colour), with alpha 0
    // to 255; the draw id names it for a texture cache.
    virtual void DrawEffectSprite(const TSprite*, int32_t /*x*/, int32_t /*y*/, int32_t /*depth*/,
                                  int32_t /*drawId*/, int32_t /*mode*/, int32_t /*flags*/, int32_t /*alpha*/,
                                  int32_t /*colour*/)
    {
    }
    // 13: drawn like 10; `alpha` (255 opaque, 0 invisible) blends it.
    virtual void DrawSpriteAlpha(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t flags,
                                 int32_t extra1, int32_t extra2, int32_t alpha, int32_t extra4, int32_t extra5) = 0;
    // 14: a filled box of the colour (red, green, blue), each 0 to 255.
    virtual void FillBox(int32_t x, int32_t y, int32_t depth, int32_t width, int32_t height, int32_t red,
                         int32_t green, int32_t blue) = 0;
    // 15: the submissions so far are drawn into the surface.
    virtual void RenderToSurface(VorskedSurface* surface) = 0;
    // 16: later submissions are drawn too and the finished frame is shown.
    virtual void ShowSurface(VorskedSurface* surface) = 0;
    virtual void Slot17() {}
    // 18 to 23: a light of kind 0 to 5, given its definition record.
    virtual void EmitNormalLight(const void* record) = 0;
    virtual void EmitShockwaveLight(const void* record) = 0;
    virtual void EmitNoiseLight(const void* record) = 0;
    virtual void EmitPeriodicShockwaveLight(const void* record) = 0;
    virtual void EmitPolarLight(const void* record) = 0;
    virtual void EmitCylinderLight(const void* record) = 0;
    virtual void Slot24() {}
    // 25: six int32, two box corners relative to the viewer: the depth box of
    // the sprite just submitted with 8.
    virtual void SetSpriteDepthBox(const int32_t* box) = 0;
    virtual void Slot26() {}
    virtual void Slot27() {}
    virtual void Slot28() {}
    virtual void Slot29() {}
    virtual void Slot30() {}
    // 31: the world's light colour: mode 0 full daylight, 1 tinted by the
    // colour (red, green, blue 0 to 1), 2 night.
    virtual void SetLightColour(int32_t /*mode*/, float /*red*/, float /*green*/, float /*blue*/) {}
    virtual void Slot32() {}
    virtual void Slot33() {}
    virtual void Slot34() {}
    virtual void Slot35() {}
    virtual void Slot36() {}
    // 37: the world's light level, 1 full daylight, 0 night.
    virtual void SetLightLevel(float /*level*/) {}
    // 38: a flash over this frame's world: each channel brightened by its
    // value (0 to 1).
    virtual void Flash(float /*red*/, float /*green*/, float /*blue*/) {}
    virtual void Slot39() {}
    virtual void Slot40() {}
    virtual void Slot41() {}
    virtual void Slot42() {}
    virtual void Slot43() {}
    virtual void Slot44() {}
    virtual void Slot45() {}
    virtual void Slot46() {}
    virtual void Slot47() {}
    // 48: the mode setting: 0 while a full-screen map is shown, 1 otherwise.
    virtual void SetModeSetting(int32_t /*value*/) {}
    // 49: frames shown in the last whole second.
    virtual int32_t FrameRateSample() = 0;
    // 50: the fog update speed, 0 (slowest) to 4: how fast the shroud clears
    // around the points handed to 56.
    virtual void SetFogSpeed(int32_t speed) = 0;
    // 51: a display setting of the main menu's display page.
    virtual void SetDisplaySetting(int32_t value) = 0;
    virtual void Slot52() {}
    virtual void Slot53() {}
    virtual void Slot54() {}
    // 55: the shroud grid, one byte per world tile, which the program writes.
    virtual uint8_t* ShroudGrid() = 0;
    // 56: the party explores around map point (x, y) with this radius in
    // pixels: the frame's fog pass lowers the levels of the cells there at
    // the fog speed. Held cells stay.
    virtual void RevealShroud(int32_t x, int32_t y, int32_t radius) = 0;
    virtual void Slot57() {}
    virtual void Slot58() {}
    virtual void Slot59() {}
    virtual void Slot60() {}
    virtual void Slot61() {}
    virtual void Slot62() {}
    virtual void Slot63() {}
    virtual void Slot64() {}
    virtual void Slot65() {}
    virtual void Slot66() {}
    // 67: the grabbed frame drawn by its age in ticks.
    virtual void DrawGrabbedFrame(const TSprite* sprite, int32_t age, int32_t zero) = 0;

protected:
    ~VorskedRenderer() = default;
};

class VorskedTextureCache {
public:
    virtual void Slot00() {}
    // 1: drops every texture.
    virtual void ReleaseAll() = 0;
    // 2: drops the texture made from this sprite or image; called before the
    // picture is freed or rewritten.
    virtual void Release(const void* picture, int32_t flag) = 0;

protected:
    ~VorskedTextureCache() = default;
};

// 16-bit pixels in the display layout.
class VorskedSurface {
public:
    virtual void Slot00() {}
    // 1, 2: callers lock before writing pixels and unlock after.
    virtual int32_t Lock() = 0;
    virtual void Unlock() = 0;
    // 3: the address of pixel (x, y), null outside the surface.
    virtual uint16_t* PixelAddress(int32_t x, int32_t y) = 0;
    // 4: the first pixel, null when there are none.
    virtual uint16_t* Pixels() = 0;
    virtual void Slot05() {}
    virtual void Slot06() {}
    // 7, 8, 9.
    virtual int32_t Width() = 0;
    virtual int32_t Height() = 0;
    virtual int32_t Pitch() = 0;
    virtual void Slot10() {}
    // 11: copies the box (a width or height of -1: the whole screen) into a
    // buffer of width x height pixels; nonzero on success.
    virtual int32_t CopyPixels(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) = 0;

protected:
    ~VorskedSurface() = default;
};

// GetInfo indexes.
enum VorskedInfo : int32_t {
    kVorskedInfoRenderer = 0,
    kVorskedInfoTextureCache = 1,
    kVorskedInfoGlow = 2,
    kVorskedInfoSurface = 3,
    kVorskedInfo565 = 4,
    kVorskedInfoConfiguration = 5,
    kVorskedInfoChoiceLists = 6,
    kVorskedInfoWindow = 7,
    // An int32 the program sets while the modes it applies are passing ones
    // (a video's): a window then keeps its size and shows the mode scaled
    // into it. Zero again, a mode applied resizes the window.
    kVorskedInfoKeepWindowSize = 8,
};

// The entry points, all with the C calling convention.
extern "C" {
using DllVorskedInitProc = int32_t (*)(HINSTANCE instance, WNDPROC windowProcedure, int32_t debug);
using DllVorskedShutdownProc = void (*)();
using DllVorskedStartFrameProc = void (*)(int32_t counter);
using DllVorskedEndFrameProc = void (*)();
using DllVorskedGetMajorVersionProc = int32_t (*)();
using DllVorskedGetMinorVersionProc = int32_t (*)();
using DllVorskedGetIdentificationProc = const char* (*)();
using DllVorskedGetDateProc = const char* (*)();
using DllVorskedGetInfoProc = intptr_t (*)(int32_t index);
using DllVorskedInternalApplyConfigurationProc = int32_t (*)(VorskedConfiguration* configuration);
using DllVorskedGlowDrawLineProc = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
// Looked up but never called.
using DllVorskedGlowDrawRectProc = void (*)();
using DllVorskedGlowDrawSquareProc = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
using DllVorskedGlowDrawQuadProc = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                            int32_t, int32_t, int32_t, int32_t, int32_t);
}

// The names the program looks up, in the order it looks them up.
inline constexpr const char* kVorskedEntryPointNames[] = {
    "DllVorskedInit",
    "DllVorskedShutdown",
    "DllVorskedStartFrame",
    "DllVorskedEndFrame",
    "DllVorskedGetMajorVersion",
    "DllVorskedGetMinorVersion",
    "DllVorskedGetIdentification",
    "DllVorskedGetDate",
    "DllVorskedGetInfo",
    "DllVorskedInternalApplyConfiguration",
    "DllVorskedGlowDrawLine",
    "DllVorskedGlowDrawRect",
    "DllVorskedGlowDrawSquare",
    "DllVorskedGlowDrawQuad",
};
