// Agents drawn for real, so their walk counts them as in view: a class
// whose actions show one 8 × 16 picture, and a render of an agent's plain
// visual into a sorter with the agent on screen. The managers, the sorter and the
// screen size are put back when the holder goes.
#pragma once

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/Visualizer.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "support/ManagerTestSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

class TShownAgents {
public:
    TShownAgents()
    {
        if (!g_AnimationManager) {
            m_images = ImagesWithCounts({});
            m_animations =
                std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
            g_AnimationManager = m_animations.get();
            g_ImageManager = m_images.get();
        }
        if (!g_SpriteSorter)
            g_SpriteSorter = &m_sorter;
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        std::vector<uint16_t> pixels(8 * 16, 0x1234);
        TSprite* sprite = CreateSprite16(pixels.data(), 8, 16);
        m_animation =
            g_AnimationManager->AddGeneratedAnimation(&sprite, 1, nullptr, nullptr, 0, 1, nullptr, nullptr, nullptr);
        FreeSprite(&sprite);
        for (int32_t slot = 0; slot < kVisualActionCount; ++slot)
            if (m_class.SetDirectionCount(slot, 16))
                std::fill(m_class.actions[slot].animations.begin(), m_class.actions[slot].animations.end(),
                          m_animation);
    }
    ~TShownAgents()
    {
        if (g_SpriteSorter == &m_sorter)
            g_SpriteSorter = m_savedSorter;
        if (m_animations) {
            g_AnimationManager = m_savedAnimations;
            g_ImageManager = m_savedImages;
        }
        g_ScreenWidth = m_savedWidth;
        g_ScreenHeight = m_savedHeight;
    }
    TShownAgents(const TShownAgents&) = delete;
    TShownAgents& operator=(const TShownAgents&) = delete;

    // Sets the agent's plain visual up with a class every action of which
    // shows the picture (with a live cube when there is a cube manager).
    void Dress(CNpc& npc)
    {
        CVisualizer& v = *npc.m_visualizer;
        v.agent = &npc;
        v.SetupFromClass(m_class);
        v.visibility = 100;
        v.Update(1);
    }
    // Dresses the agent's visual and draws it once with the agent in the
    // middle of the screen.
    void Show(CNpc& npc)
    {
        Dress(npc);
        npc.m_visualizer->Render(npc.X - g_ScreenWidth / 2, npc.Y - g_ScreenHeight / 2);
    }

private:
    CAnimationManager* m_savedAnimations = g_AnimationManager;
    CImageManager* m_savedImages = g_ImageManager;
    CSpriteSorter* m_savedSorter = g_SpriteSorter;
    int m_savedWidth = g_ScreenWidth;
    int m_savedHeight = g_ScreenHeight;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    CSpriteSorter m_sorter;
    int32_t m_animation = -1;
    CAgentClass m_class;
};
