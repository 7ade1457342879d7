// A spoken line that ends while a menu is open is finished by the menu
// frame, which updates the voices as the game frame does.
#include "../sound/SoundTestSupport.h"

#include "core/Config.h"
#include "shell/FrameFunctions.h"
#include "sound/VoicePlayer.h"

namespace {

int g_menuVoiceEnds = 0;
void CountMenuVoiceEnd(void*)
{
    ++g_menuVoiceEnds;
}

class MenuFrameVoiceTest : public SoundTest {
protected:
    MenuFrameVoiceTest()
    {
        g_Config = &m_config;
        g_SoundManager = &Start();
    }
    ~MenuFrameVoiceTest() override
    {
        g_VoicePlayer.Stop();
        g_SoundManager = nullptr;
        g_Config = nullptr;
    }
    CConfig m_config;
};

TEST_F(MenuFrameVoiceTest, ALineThatEndsUnderTheMenuIsFinishedByTheMenuFrame)
{
    ASSERT_TRUE(WriteTestWav("voice/menu.mp2", 2205, 1000));
    ASSERT_EQ(g_VoicePlayer.Play("voice\\menu.mp2", CountMenuVoiceEnd, nullptr), 1);
    Advance(120);
    RenderMenuFrame();
    Advance(10);
    RenderMenuFrame();
    EXPECT_EQ(g_menuVoiceEnds, 1);
    EXPECT_FALSE(g_VoicePlayer.IsPlaying());
}

} // namespace
