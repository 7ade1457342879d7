/*
 * Checks which line file the hero's voice plays for an event and when it stays silent. Say picks
 * one of the event's lines from the current voice set and hands it to the global g_VoicePlayer,
 * whose Played list the tests read. Both players' states carry over between calls, so the order of
 * Say and FinishLine matters.
 */
#include "agents/HeroVoice.h"
#include "core/Config.h"
#include "sound/VoicePlayer.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class HeroVoiceTest : public testing::Test {
protected:
    // Members are built before this body runs, so the directory and the silent sound already exist
    // when the lines are written.
    HeroVoiceTest()
    {
        WriteVoiceLines(2);
        g_VoicePlayer.Stop();
        g_VoicePlayer.ClearPlayed();
        m_voice.SetVoiceSet(2);
    }
    ~HeroVoiceTest() override
    {
        g_VoicePlayer.Stop();
        g_VoicePlayer.ClearPlayed();
    }
    TempDir m_dir;
    TSilentSound m_sound;
    CHeroVoice m_voice;
};

TEST_F(HeroVoiceTest, AnEventIsNotStartedAgainWhileItsLinePlays)
{
    EXPECT_EQ(m_voice.Say(1), 1);
    ASSERT_EQ(g_VoicePlayer.Played().size(), 1u);
    const std::string first = g_VoicePlayer.Played()[0];
    EXPECT_TRUE(first == "voice\\ac2_6.mp2" || first == "voice\\ac2_7.mp2") << first;
    EXPECT_EQ(m_voice.Say(1), 0);
    EXPECT_EQ(g_VoicePlayer.Played().size(), 1u);
    // Only the same event is held back; a different one replaces the line that is playing.
    EXPECT_EQ(m_voice.Say(2), 1);
    EXPECT_EQ(g_VoicePlayer.Played().back(), "voice\\ac2_8.mp2");
    EXPECT_EQ(m_voice.PlayingEvent, 2);
    g_VoicePlayer.FinishLine();
    EXPECT_EQ(m_voice.PlayingEvent, -1);
    EXPECT_EQ(m_voice.Say(2), 1) << "the line ended";
}

TEST_F(HeroVoiceTest, EventsWithoutLinesAndSwitchedOffCommentsPlayNothing)
{
    m_voice.Say(22);
    EXPECT_EQ(g_VoicePlayer.Played().back(), "voice\\ac2_79.mp2");
    // Event 27 has no line in the set, so Say returns 0 and event 22 stays the playing one.
    EXPECT_EQ(m_voice.Say(27), 0);
    EXPECT_EQ(m_voice.PlayingEvent, 22);
    CConfig config;
    config.voiceComments = false;
    g_Config = &config;
    // Event 26 is not the playing one, so the 0 comes from the setting and not from the repeat
    // rule.
    EXPECT_EQ(m_voice.Say(26), 0);
    g_Config = nullptr;
    EXPECT_EQ(g_VoicePlayer.Played().size(), 1u);
    EXPECT_EQ(m_voice.PlayingEvent, 22);
}

TEST_F(HeroVoiceTest, EveryLineOfAnEventIsPicked)
{
    std::set<std::string> lines;
    for (int n = 0; n < 200; ++n) {
        m_voice.Say(9);
        // Without ending the line, the next Say of event 9 would be refused and only one file
        // would ever be collected.
        g_VoicePlayer.FinishLine();
        lines.insert(g_VoicePlayer.Played().back());
    }
    EXPECT_EQ(lines, (std::set<std::string>{"voice\\ac2_31.mp2", "voice\\ac2_32.mp2", "voice\\ac2_34.mp2",
                                             "voice\\ac2_35.mp2", "voice\\ac2_36.mp2", "voice\\ac2_37.mp2"}));
}

TEST_F(HeroVoiceTest, VoiceSetsByHeroClassAndSex)
{
    const int32_t sets[2][3] = {{2, 3, 1}, {5, 6, 4}};
    for (int female = 0; female < 2; ++female)
        for (int heroClass = 0; heroClass < 3; ++heroClass)
            EXPECT_EQ(HeroVoiceSet(heroClass, female), sets[female][heroClass]);
}

} // namespace
