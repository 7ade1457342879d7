// What the control tests share: the GUI manager, a recording sound manager,
// in-memory image and animation managers with pictures made by the test, a
// clock the test moves, a renderer that records the sprites drawn, and a
// control whose answers a test scripts.
#pragma once

#include "GuiTestUtil.h"

#include "support/TestSupport.h"

#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "sound/SoundManager.h"
#include "support/NullRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SpriteDraw {
    const TSprite* sprite;
    int32_t x, y, depth, flags, last;
};

// Records operation 10 (sprites and glyphs); everything else does nothing.
class SpriteRecorder final : public NullRenderer {
public:
    SpriteRecorder() : m_previous(g_VorskedRenderer) { g_VorskedRenderer = this; }
    ~SpriteRecorder() { g_VorskedRenderer = m_previous; }
    SpriteRecorder(const SpriteRecorder&) = delete;
    SpriteRecorder& operator=(const SpriteRecorder&) = delete;

    void DrawSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t flags, int32_t, int32_t,
                    int32_t last) override
    {
        draws.push_back({sprite, x, y, depth, flags, last});
    }

    std::vector<SpriteDraw> draws;

private:
    VorskedRenderer* m_previous;
};

// Answers every event with `answer` (or the event's own entry), and logs
// what reached it as "name:event x,y".
class ScriptedControl : public TestControl {
public:
    explicit ScriptedControl(std::vector<std::string>* log = nullptr, const char* tag = "", int answer = 0)
        : answer(answer), m_log(log), m_tag(tag)
    {
    }
    int MouseDown(int button, int x, int y) override
    {
        Note("down", x, y);
        CBMControl::MouseDown(button, x, y);
        return answer;
    }
    int MouseUp(int button, int x, int y) override
    {
        Note("up", x, y);
        CBMControl::MouseUp(button, x, y);
        return answer;
    }
    int MouseMove(int x, int y) override
    {
        Note("move", x, y);
        m_hover = answer != -1 && x >= 0;
        return answer;
    }
    int MouseWheel(int direction) override { return Note("wheel", direction, 0), answer; }
    int HotkeyTest(int key, int modifiers) override { return Note("hotkey", key, modifiers), answer; }
    int KeyChar(int character, int) override { return Note("char", character, 0), answer; }
    int KeyBindingInput(int key, int modifiers) override { return Note("key", key, modifiers), answer; }
    int HitTest(int x, int y) override { return Note("hit", x, y), hit; }
    int ResetMouseState() override
    {
        ++resets;
        return CBMControl::ResetMouseState();
    }
    void SetSize(int width, int height) { m_width = width, m_height = height; }
    bool Pressed() const { return IsPressed(0); }

    int answer;
    int hit = 1;
    int resets = 0;
    int lastX = 0, lastY = 0;

private:
    void Note(const char* event, int x, int y)
    {
        lastX = x;
        lastY = y;
        if (m_log)
            m_log->push_back(m_tag + ":" + event + " " + std::to_string(x) + "," + std::to_string(y));
    }

    std::vector<std::string>* m_log;
    std::string m_tag;
};

inline uint32_t& FakeNow()
{
    static uint32_t now = 0;
    return now;
}

inline uint32_t FakeClock()
{
    return FakeNow();
}

// Picture lists: image list 1 for looks, animation list 1 over image list 2.
constexpr int kImages = 1;
constexpr int kFrameImages = 2;
constexpr int kAnimations = 1;

class ControlTest : public testing::Test {
protected:
    // Fonts and golden pictures are written into a folder of the test's own.
    TempDir m_folder;

    void SetUp() override
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        g_BMGui = new CBMGui(0);
        g_SoundManager = new KelSoundManager;
        g_SoundManager->StartSilent();
        m_images = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
        g_ImageManager = m_images.get();
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), 10, 0x3FFu);
        g_AnimationManager = m_animations.get();
        FakeNow() = 1000;
        SetControlClock(FakeClock);
    }
    void TearDown() override
    {
        delete g_BMGui;
        g_BMGui = nullptr;
        SetControlClock(nullptr);
        EXPECT_EQ(g_SoundManager->LiveInstances(), 0) << "a control kept a sound instance";
        delete g_SoundManager;
        g_SoundManager = nullptr;
        g_AnimationManager = nullptr;
        m_animations.reset();
        g_ImageManager = nullptr;
        m_images.reset();
    }

    // A w × h picture of one colour; with `hole` its top-left pixel is clear.
    int AddImage(int w, int h, uint16_t colour, bool hole = false, int list = kImages)
    {
        std::vector<uint16_t> pixels(size_t(w * h), colour);
        if (hole)
            pixels[0] = 0;
        TSprite* sprite = CreateSprite16(pixels.data(), w, h);
        const int index = m_images->AddImage(sprite, list, nullptr, -1);
        FreeSprite(&sprite);
        return index;
    }

    // An animation of `frames` pictures w × h whose colour is base + frame,
    // each frame offset by (offsetX, offsetY).
    int AddAnimation(int frames, int w, int h, uint16_t base, int offsetX = 0, int offsetY = 0)
    {
        std::vector<TSprite*> sprites;
        std::vector<int32_t> xs, ys;
        for (int f = 0; f < frames; ++f) {
            std::vector<uint16_t> pixels(size_t(w * h), uint16_t(base + f));
            sprites.push_back(CreateSprite16(pixels.data(), w, h));
            xs.push_back(offsetX);
            ys.push_back(offsetY);
        }
        const int number = m_animations->AddGeneratedAnimation(sprites.data(), frames, xs.data(), ys.data(),
                                                               kAnimations, kFrameImages, nullptr, nullptr, nullptr);
        for (TSprite*& sprite : sprites)
            FreeSprite(&sprite);
        return number;
    }

    // The first pixel's colour of a drawn sprite.
    static uint16_t ColourOf(const TSprite* sprite)
    {
        uint16_t colour = 0;
        if (sprite)
            std::memcpy(&colour, SpritePixelBase(sprite), 2);
        return colour;
    }

    // The GUI manager's root, made here instead of read from a layout.
    void SetRoot(CBMControl* root) { g_BMGui->SetRoot(root); }

    const std::vector<KelSoundRequest>& Sounds() const { return g_SoundManager->Requests(); }

    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
};
