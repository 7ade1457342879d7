// The in-game panels on the sample tree's layouts and pictures: a scratch
// folder with the sample's panel files, the GUI, a plate manager and an
// image manager holding the sample's lists 8 and 3 in memory.
#pragma once

#include "support/TestSupport.h"

#include "core/Hook.h"
#include "core/Persist.h"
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
#include <vector>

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

// The sample's pictures as sprites, drawn once for the whole test program:
// the image lists take copies, so every test starts from the same pictures.
class PanelSpriteSet {
public:
    explicit PanelSpriteSet(const std::vector<CPicture>& pictures)
    {
        for (const CPicture& picture : pictures)
            m_sprites.push_back(picture.ToSprite());
    }
    ~PanelSpriteSet()
    {
        for (TSprite*& sprite : m_sprites)
            FreeSprite(&sprite);
    }
    PanelSpriteSet(const PanelSpriteSet&) = delete;
    PanelSpriteSet& operator=(const PanelSpriteSet&) = delete;
    const std::vector<TSprite*>& Sprites() const { return m_sprites; }

private:
    std::vector<TSprite*> m_sprites;
};

template <std::vector<CPicture> (*Draw)()>
const std::vector<TSprite*>& CachedPanelSprites()
{
    static const PanelSpriteSet set(Draw());
    return set.Sprites();
}

class PanelsFixture : public testing::Test {
protected:
    PanelsFixture() : m_screenWidth(g_ScreenWidth), m_screenHeight(g_ScreenHeight)
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        // Remembered plate positions start empty for every test.
        DeletePersist();
        EXPECT_TRUE(WriteSamplePanels("."));
        g_BMGui = new CBMGui(0);
        g_PlateManager = new CPlateManager;
        m_images = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
        g_ImageManager = m_images.get();
        AddSprites(kSamplePanelList, CachedPanelSprites<DrawSamplePanelPictures>());
        AddSprites(3, CachedPanelSprites<DrawSampleIconPictures>());
        AddSprites(kSampleGuiList, CachedPanelSprites<DrawSampleGuiPictures>());
    }
    ~PanelsFixture() override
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
    // The list keeps a copy of each.
    void AddSprites(int list, const std::vector<TSprite*>& sprites)
    {
        for (TSprite* sprite : sprites)
            m_images->AddImage(sprite, list, nullptr, -1);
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
