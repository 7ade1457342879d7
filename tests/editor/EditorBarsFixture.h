// The GUI, a plate manager and an image manager for the editor's widgets
// and bars: font 1 (the highlight) red, every other font white, and image
// list 6 with the state bar's three pictures (37 left end 6 pixels wide, 38
// middle 50 wide, 39 right end 4 wide, all 15 high) in distinct colours.
#pragma once

#include "support/TestSupport.h"

#include "core/Hook.h"
#include "core/Persist.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

constexpr uint16_t kBarsLeftColour = 0x001F;
constexpr uint16_t kBarsMiddleColour = 0x07E0;
constexpr uint16_t kBarsRightColour = 0xF81F;
constexpr int kBarsLeftWidth = 6;
constexpr int kBarsMiddleWidth = 50;
constexpr int kBarsRightWidth = 4;
constexpr int kBarsPictureHeight = 15;

// The fonts are smoothed: ink of the white fonts is any grey bright enough,
// ink of the red highlight font any red without green or blue.
inline bool BarsWhiteInk(uint16_t pixel)
{
    return (pixel >> 11) >= 4 && ((pixel >> 5) & 63) >= 8 && (pixel & 31) >= 4;
}
inline bool BarsRedInk(uint16_t pixel)
{
    return (pixel >> 11) >= 4 && (pixel & 0x07FF) == 0;
}

// A cleared 16-bit buffer with a surface over all of it.
struct BarsSurface {
    BarsSurface(int w, int h) : width(w), height(h), pixels(size_t(w * h), 0)
    {
        surface.Init(pixels.data(), 0, 0, w, h, w * 2, 1);
    }
    uint16_t At(int x, int y) const { return pixels[size_t(y * width + x)]; }
    int Count(uint16_t colour, int x1, int y1, int x2, int y2) const
    {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                n += At(x, y) == colour;
        return n;
    }
    int Ink(bool (*test)(uint16_t), int x1, int y1, int x2, int y2) const
    {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                n += test(At(x, y));
        return n;
    }
    void Fill(uint16_t colour) { std::fill(pixels.begin(), pixels.end(), colour); }

    int width;
    int height;
    std::vector<uint16_t> pixels;
    CBMSurface surface;
};

class EditorBarsFixture : public testing::Test {
protected:
    EditorBarsFixture() : m_screenWidth(g_ScreenWidth), m_screenHeight(g_ScreenHeight)
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        DeletePersist();
        g_BMGui = new CBMGui(0);
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 12, 255, n == 1 ? 0 : 255, n == 1 ? 0 : 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        g_PlateManager = new CPlateManager;
        m_images = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
        g_ImageManager = m_images.get();
        std::vector<CPicture> pictures(37, CPicture(1, 1));
        pictures.push_back(Solid(kBarsLeftWidth, kBarsLeftColour));
        pictures.push_back(Solid(kBarsMiddleWidth, kBarsMiddleColour));
        pictures.push_back(Solid(kBarsRightWidth, kBarsRightColour));
        for (const CPicture& picture : pictures) {
            TSprite* sprite = picture.ToSprite();
            m_images->AddImage(sprite, 6, nullptr, -1);
            FreeSprite(&sprite);
        }
    }
    ~EditorBarsFixture() override
    {
        delete g_PlateManager;
        g_PlateManager = nullptr;
        DeletePersist();
        delete g_BMGui;
        g_BMGui = nullptr;
        g_ImageManager = nullptr;
        m_images.reset();
        g_ScreenWidth = m_screenWidth;
        g_ScreenHeight = m_screenHeight;
    }
    static CPicture Solid(int width, uint16_t colour)
    {
        CPicture picture(width, kBarsPictureHeight);
        picture.FillRect(0, 0, width, kBarsPictureHeight, colour);
        return picture;
    }

    int m_screenWidth;
    int m_screenHeight;
    TempDir m_dir;
    CHookSnapshot m_hooks;
    std::unique_ptr<CImageManager> m_images;
};
