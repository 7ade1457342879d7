// The in-game panels on the sample tree's layouts and pictures: a scratch
// folder with the sample's panel files, the GUI, a plate manager and an
// image manager holding the sample's lists 8 and 3 in memory.
#pragma once

#include "support/TestSupport.h"

#include "core/Hook.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SamplePanels.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <memory>

// A sum of the sprite's pixel bytes: two looks differ when their sums do.
inline uint32_t PanelSpriteSum(const TSprite* sprite)
{
    if (!sprite)
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(sprite);
    uint32_t sum = 0;
    for (int32_t i = sprite->pixelOffset; i < sprite->size; ++i)
        sum = sum * 31 + bytes[i];
    return sum;
}

class PanelsFixture : public testing::Test {
protected:
    PanelsFixture() : m_screenWidth(g_ScreenWidth), m_screenHeight(g_ScreenHeight)
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        EXPECT_TRUE(WriteSamplePanels("."));
        g_BMGui = new CBMGui(0);
        g_PlateManager = new CPlateManager;
        m_images = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
        g_ImageManager = m_images.get();
        AddPictures(kSamplePanelList, DrawSamplePanelPictures());
        AddPictures(3, DrawSampleIconPictures());
        AddPictures(kSampleGuiList, DrawSampleGuiPictures());
    }
    ~PanelsFixture() override
    {
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        g_ImageManager = nullptr;
        m_images.reset();
        g_ScreenWidth = m_screenWidth;
        g_ScreenHeight = m_screenHeight;
    }
    void AddPictures(int list, const std::vector<CPicture>& pictures)
    {
        for (const CPicture& picture : pictures) {
            // The list keeps a copy.
            TSprite* sprite = picture.ToSprite();
            m_images->AddImage(sprite, list, nullptr, -1);
            FreeSprite(&sprite);
        }
    }

    int m_screenWidth;
    int m_screenHeight;
    TempDir m_dir;
    CHookSnapshot m_hooks;
    std::unique_ptr<CImageManager> m_images;
};
