// A promoted agent with a visualizer over in-memory animations: list 0 of
// the animation manager holds animations of `frames` pictures of 8 × 16
// each (image list 1), with their anchor points; a sorter, a clock and the
// configuration's smooth switch the tests set.
#pragma once

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentEffect.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "support/FirstMapCurrent.h"
#include "support/ManagerTestSupport.h"
#include "world/CubeManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class VisualFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_images = ImagesWithCounts({});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        g_AnimationManager = m_animations.get();
        g_ImageManager = m_images.get();
        m_config.smooth = 0;
        m_config.sound = 0;
        g_Config = &m_config;
        g_ActionClock = &m_clock;
        g_SpriteSorter = &m_sorter;
        m_width = g_ScreenWidth;
        m_height = g_ScreenHeight;
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    void TearDown() override
    {
        m_npc.reset();
        g_CubeManager = nullptr;
        m_cubes.reset();
        g_SpriteSorter = nullptr;
        g_ActionClock = nullptr;
        g_Config = nullptr;
        g_AnimationManager = nullptr;
        g_ImageManager = nullptr;
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
    }

    // An animation of `frames` pictures in list `list`; its number. Frame i
    // is offset (-4, -16) (-6 mirrored) with its first anchor point at (2, 3).
    int32_t AddAnimation(int32_t frames, int32_t list = 0)
    {
        std::vector<TSprite*> sprites;
        std::vector<int32_t> offsets1(size_t(frames), -4);
        std::vector<int32_t> offsets2(size_t(frames), -16);
        std::vector<int16_t> mirrored(size_t(frames), -6);
        std::vector<int16_t> points(size_t(frames) * 12, 0);
        std::vector<uint16_t> pixels(8 * 16, 0x1234);
        for (int32_t i = 0; i < frames; ++i) {
            sprites.push_back(CreateSprite16(pixels.data(), 8, 16));
            points[size_t(i) * 12] = 2;
            points[size_t(i) * 12 + 1] = 3;
        }
        const int32_t n = m_animations->AddGeneratedAnimation(sprites.data(), frames, offsets1.data(), offsets2.data(),
                                                              list, 1, mirrored.data(), nullptr, points.data());
        for (TSprite*& s : sprites)
            FreeSprite(&s);
        return n;
    }

    // Gives a class action `count` directions, each the animation.
    void SetAction(int32_t slot, int32_t count, int32_t animation, uint32_t parameter = 0, uint8_t looping = 0)
    {
        ASSERT_TRUE(m_class.SetDirectionCount(slot, count));
        TActionRecord& record = m_class.actions[slot];
        std::fill(record.animations.begin(), record.animations.end(), animation);
        record.actionParameter = parameter;
        record.looping = looping;
    }

    // A promoted agent of the class at (x, y) with its visualizer, facing
    // `facing`, shown fully.
    CNpc& MakeAgent(int32_t x = 500, int32_t y = 500, int32_t facing = 0)
    {
        m_npc = std::make_unique<CNpc>();
        m_npc->SetClass(&m_class);
        m_npc->Index = 7;
        m_npc->X = x;
        m_npc->Y = y;
        m_npc->CurrentMap = 0;
        m_npc->CurrentAction = kActionStill;
        m_npc->ExtraFlags |= XF_Appeared;
        m_npc->CreateVisualizer();
        CVisualizer& v = *m_npc->m_visualizer;
        v.facing = v.targetFacing = uint8_t(facing);
        v.visibility = 100;
        return *m_npc;
    }
    CVisualizer& Visual() { return *m_npc->m_visualizer; }

    void UseCubes()
    {
        m_cubes = std::make_unique<CCubeManager>("", 16, m_images.get(), 0xFFFFu, 0);
        g_CubeManager = m_cubes.get();
    }

    // The fixture's agents stand on map 0, the view's map.
    TFirstMapCurrent m_firstMap;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    std::unique_ptr<CCubeManager> m_cubes;
    CConfig m_config;
    CSpriteSorter m_sorter;
    CAgentClass m_class;
    std::unique_ptr<CNpc> m_npc;
    int32_t m_clock = 1000;
    int m_width = 0;
    int m_height = 0;
};
