/*
 * Shows a background picture with a bar that fills as loading steps are reported. Opening the
 * screen resets the step count and loads the pictures, each reported step raises the count, stores
 * its caption and redraws, and closing frees the sprites. All of this shares one state object,
 * created on first use. The bar is a picture cut into columns one pixel wide, of which a share is
 * drawn. Drawing does nothing until both the background and the renderer exist.
 */
#include "shell/LoadingScreen.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/FileUtils.h"
#include "core/Memory.h"
#include "graphics/Sprite.h"
#include "graphics/Targa.h"
#include "graphics/VorskedBinding.h"
#include "core/ShellState.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct LoadingScreenState {
    bool open = false;
    TSprite* background = nullptr;
    TSprite* frame = nullptr;
    std::vector<TSprite*> columns;
    // Kept at 1 or more, because the bar's fill is divided by it.
    int steps = 1;
    int current = 0;
    char caption[256] = "KELTARON game activated";
    // Not reset on opening, so frame numbers run on from one loading screen to the next.
    int32_t frameCounter = 0;
    LoadingScreenPrinter printer = nullptr;
    // What the screen was opened with.
    std::string backgroundName;
};

LoadingScreenState& State()
{
    static LoadingScreenState state;
    return state;
}

// Takes bytes in the order blue, green, red and drops the low bits. Pure red (0, 0, 255) gives 31
// << 11 = 63488, while the near-black (7, 3, 7) gives 0.
uint16_t To565(const uint8_t* bgr)
{
    return uint16_t(((bgr[2] >> 3) << 11) | ((bgr[1] >> 2) << 5) | (bgr[0] >> 3));
}

// The sprite of a box of the picture; with `opaque`, black becomes 1.
TSprite* MakeSprite(const uint8_t* pixels, int pictureWidth, int left, int top, int width, int height, bool opaque)
{
    std::vector<uint16_t> converted(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are counted in the whole picture's width, three bytes a pixel: with width 800,
            // left 80 and top 60 the box starts at byte (60 * 800 + 80) * 3 = 144240. The box must
            // lie inside the picture.
            uint16_t pixel = To565(pixels + (size_t(top + y) * size_t(pictureWidth) + size_t(left + x)) * 3);
            if (opaque && pixel == 0)
                pixel = 1;
            converted[size_t(y) * size_t(width) + size_t(x)] = pixel;
        }
    }
    TSprite* sprite = ConvertBitmapToSprite16(converted.data(), width, height);
    if (sprite && !g_VorskedDisplay565)
        SpriteTo555(sprite);
    return sprite;
}

void FlushTextures()
{
    if (g_VorskedTextureCache)
        g_VorskedTextureCache->ReleaseAll();
}

void Forget(TSprite*& sprite)
{
    // The texture goes first, while the sprite it belongs to still exists.
    if (sprite)
        ReleaseSpriteTexture(sprite, 1);
    FreeSprite(&sprite);
}

void LoadPictures(const char* backgroundName)
{
    LoadingScreenState& state = State();
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    if (backgroundName && LoadTarga(&pixels, &width, &height, backgroundName)) {
        // A picture larger than the screen is cut evenly on both sides: 1024 x 768 on 800 x 600
        // starts at 112, 84. A smaller one is taken whole.
        const int shownWidth = std::min(width, g_ScreenWidth);
        const int shownHeight = std::min(height, g_ScreenHeight);
        state.background = MakeSprite(pixels, width, (width - shownWidth) / 2, (height - shownHeight) / 2,
                                      shownWidth, shownHeight, true);
        MemFree(pixels);
    }
    if (LoadTarga(&pixels, &width, &height, "static\\load_screen_a.tga")) {
        state.frame = MakeSprite(pixels, width, 0, 0, width, height, false);
        MemFree(pixels);
    }
    if (LoadTarga(&pixels, &width, &height, "static\\load_screen_b.tga")) {
        for (int x = 0; x < width; ++x)
            state.columns.push_back(MakeSprite(pixels, width, x, 0, 1, height, false));
        MemFree(pixels);
    }
}

} // namespace

void OpenLoadingScreen(void*, int steps, const char* background)
{
    // Comes before loading, because LoadPictures overwrites the sprite pointers and appends to the
    // columns.
    FreeLoadingScreen();
    LoadingScreenState& state = State();
    FlushTextures();
    state.open = true;
    std::snprintf(state.caption, sizeof state.caption, "%s", "KELTARON game activated");
    state.steps = steps > 0 ? steps : 1;
    state.backgroundName = background ? background : "";
    LoadPictures(background);
    state.current = 0;
}

namespace {
bool g_stepsHeld = false;
} // namespace

void HoldLoadingSteps(bool hold)
{
    g_stepsHeld = hold;
}

void LoadingStep(const char* text)
{
    // While held, a step changes neither count nor caption and is not logged.
    if (g_stepsHeld)
        return;
    LoadingScreenState& state = State();
    // More steps than announced leave the bar full.
    state.current = std::min(state.current + 1, state.steps);
    std::snprintf(state.caption, sizeof state.caption, "%s", text ? text : "");
    DebugPrint("%s", state.caption);
    // An inactive program still counts, so the next drawing catches up.
    if (!g_InactiveFlag)
        DrawLoadingScreen();
}

void DrawLoadingScreen()
{
    LoadingScreenState& state = State();
    if (!state.background || !g_VorskedRenderer || !g_VorskedSurface || !DllVorskedStartFrame)
        return;
    FlushTextures();
    VorskedSurface* surface = g_VorskedSurface;
    // The pictures are placed within the screen size, so a larger surface is blackened first to
    // leave no old pixels around them.
    if (surface->Width() > g_ScreenWidth || surface->Height() > g_ScreenHeight) {
        surface->Lock();
        for (int y = 0; y < surface->Height(); ++y) {
            if (uint16_t* row = surface->PixelAddress(0, y))
                std::fill_n(row, surface->Width(), uint16_t(0));
        }
        surface->Unlock();
    }
    DllVorskedStartFrame(state.frameCounter++);
    VorskedRenderer* renderer = g_VorskedRenderer;
    renderer->SetViewPosition(0, 0);
    renderer->DrawSprite(state.background, g_ScreenWidth / 2 - state.background->width / 2,
                         g_ScreenHeight / 2 - state.background->height / 2, 0, 0, 0, 0, 0);
    if (state.frame) {
        const int left = g_ScreenWidth / 2 - state.frame->width / 2;
        const int top = g_ScreenHeight - state.frame->height;
        renderer->DrawSprite(state.frame, left, top, -1, 0, 0, 0, 0);
        const int count = int(state.columns.size());
        // Step 5 of 20 with 400 columns draws 5 * 400 / 20 = 100 of them. The product is taken in
        // 64 bits so that it cannot overflow.
        const int filled = std::min(int(int64_t(state.current) * count / state.steps), count);
        for (int i = 0; i < filled; ++i) {
            if (state.columns[size_t(i)])
                renderer->DrawSprite(state.columns[size_t(i)], left + i, top, -1, 0, 0, 0, 0);
        }
    }
    if (g_Config && g_Config->debug && state.printer) {
        state.printer(0, 0, GetVersionTag().c_str());
        state.printer(0, 20, state.caption);
    }
    renderer->EndScene();
    renderer->RenderToSurface(surface);
    renderer->ShowSurface(surface);
    DllVorskedEndFrame();
}

void ShowLoadingScreen()
{
    OpenLoadingScreen(nullptr, 5, "static\\back.tga");
    DrawLoadingScreen();
}

void CloseLoadingScreen()
{
    // Only the open flag and the sprites go. Counts, caption, printer and background name keep
    // their last values for the functions below.
    LoadingScreenState& state = State();
    state.open = false;
    Forget(state.background);
    Forget(state.frame);
    for (TSprite*& column : state.columns)
        Forget(column);
    state.columns.clear();
    state.columns.shrink_to_fit();
}

void FreeLoadingScreen()
{
    CloseLoadingScreen();
}

bool IsLoadingScreenOpen()
{
    return State().open;
}

int LoadingScreenCurrentStep()
{
    return State().current;
}

const char* LoadingScreenCaption()
{
    // Points into the shared buffer, which the next step overwrites.
    return State().caption;
}

void SetLoadingScreenPrinter(LoadingScreenPrinter printer)
{
    State().printer = printer;
}

int LoadingScreenStepCount()
{
    return State().steps;
}

const char* LoadingScreenBackground()
{
    // Valid only until the screen is opened again, which assigns the string anew.
    return State().backgroundName.c_str();
}

int32_t LoadingScreenFramesDrawn()
{
    return State().frameCounter;
}
