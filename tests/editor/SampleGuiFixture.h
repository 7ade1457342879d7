// Editor windows on the sample tree's layouts and pictures, drawn through
// the headless render library: a 640 × 480 screen, the game's image
// manager, a GUI with 25 system fonts of one size and the plate manager.
#pragma once

#include "support/RenderTestSupport.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"

#include "core/Hook.h"
#include "core/Persist.h"
#include "graphics/ImageManager.h"
#include "gui/BMGui.h"
#include "plates/PlateManager.h"

#include <gtest/gtest.h>

#include <memory>

class SampleGuiFixture : public testing::Test {
protected:
    explicit SampleGuiFixture(int fontSize) : m_fontSize(fontSize) {}

    void SetUp() override
    {
        ASSERT_TRUE(PlaceSampleTree("."));
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_EQ(ApplyScreen(640, 480, false), 1);
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        DeletePersist();
        m_images.reset(MakeGameImageManager(0));
        g_ImageManager = m_images.get();
        g_BMGui = new CBMGui(0);
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", m_fontSize, 255, 255, 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        g_PlateManager = new CPlateManager;
    }
    void TearDown() override
    {
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        g_ImageManager = nullptr;
        m_images.reset();
        DeletePersist();
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
    }

    const int m_fontSize;
    const int m_width = g_ScreenWidth;
    const int m_height = g_ScreenHeight;
    TempDir m_dir;
    CHookSnapshot m_hooks;
    RenderSession m_session;
    std::unique_ptr<CImageManager> m_images;
};
