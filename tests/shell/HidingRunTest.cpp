// The hero's hiding in shadows as a player casts it on the sample tree at
// night: the sample game saved with the hiding armed and priced and the hour
// set to 21, loaded through the load window; the player right-clicks the
// empty ground, dark smoke rises round the hero in its doorway and, once the
// cast lands, the hero shows only as a pulsing shadow over its circling
// shade. The game is saved while it hides: the pool holds
// the hiding with its visual, the hero its hidden bit and the engine one
// hiding party member. Every shown frame is compared with the hashes kept
// in golden/.
#include "ArmedSpellRun.h"
#include "agents/AgentRecord.h"
#include "tools/datawriters/SampleHiding.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kHidingGoldenFile = "hiding_frames.txt";
constexpr int32_t kRunHidingType = 39;
constexpr int32_t kHidingCost = 2;
constexpr int32_t kHidingHour = 21;
constexpr const char* kTimeTag = "TimeV0.935 25-02-2002";
// The hero casts on itself: a right click on the empty ground south-west,
// above the HUD.
constexpr int32_t kHidingClickX = 300;
constexpr int32_t kHidingClickY = 460;
constexpr int kHidingClick = 18;
// The default phases: 16 pulses of casting and 16 of connecting before the
// hero is hidden, then the save window while it hides.
constexpr int kHidingSave = kHidingClick + 50;
constexpr int kHidingFrames = kHidingSave + 14;

TMouseState HidingMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kHidingClickX, kHidingClickY);
    mouse.rightClick = frame == kHidingClick ? 1 : 0;
    return mouse;
}

// The save's pool entry of the type: its request words, after the eight
// instance words and the request's size; then whether a visual follows.
struct TSavedHiding {
    std::vector<int32_t> request;
    int32_t visualFlag = -1;
};

TSavedHiding FindSavedHiding(const Bytes& data)
{
    size_t at = armed::AfterTag(data, armed::kMagicTag);
    if (at == 0 || Int32At(data, at) != playback::kPoolEntries)
        return {};
    at += 4;
    // Only the first saved entry can be read without knowing every type's
    // own data: the hiding is the only spell the run casts.
    const int32_t type = Int32At(data, at + 4);
    if (type != kRunHidingType)
        return {};
    at += 8 + 8 * 4;
    const int32_t size = Int32At(data, at);
    at += 4;
    if (size < 4 || at + size_t(size) + 4 > data.size())
        return {};
    TSavedHiding hiding;
    for (int32_t word = 0; word < size / 4; ++word)
        hiding.request.push_back(Int32At(data, at + 4 * size_t(word)));
    hiding.visualFlag = Int32At(data, at + size_t(size));
    return hiding;
}

// The saved engine's count of effects that change the leader's look.
int32_t SavedSpecialEffectCount(const Bytes& data)
{
    const size_t end = armed::AfterTag(data, "End check teleport regions");
    return end == 0 ? -1 : Int32At(data, end);
}

void SetSavedHour(const std::string& path, int32_t hour)
{
    Bytes saved = ReadBinaryFile(path);
    const size_t time = armed::AfterTag(saved, kTimeTag);
    ASSERT_GT(time, 0u) << "the save holds the time of day";
    // Pulse count, ticks left in the hour, day, then the hour.
    PutLE32(&saved[time + 12], hour);
    armed::WriteBytes(path, saved);
}

TEST_F(ShellTest, TheHeroHidesInTheShadowsAtNight)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kRunHidingType, kHidingCost, before, WriteSampleHiding);
    if (HasFatalFailure())
        return;
    SetSavedHour("savegames/m1/data.000", kHidingHour);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(before.agent.ExtraFlags & XF_InShadows);
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kHidingSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("hiding.rec", kHidingFrames, HidingMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "hiding.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    const Bytes data = ReadBinaryFile(second);
    const TSavedHiding hiding = FindSavedHiding(data);
    ASSERT_GE(hiding.request.size(), 18u) << "the hiding runs in the pool";
    EXPECT_EQ(hiding.request[2], 0) << "cast by the hero";
    EXPECT_EQ(hiding.request[3], 0) << "on itself";
    EXPECT_GT(hiding.request[15], 0) << "life left";
    EXPECT_EQ(hiding.request[16], 0) << "the cast has landed";
    EXPECT_EQ(hiding.request[17], 1) << "counted as a hiding party member";
    EXPECT_EQ(hiding.visualFlag, 1) << "saved with its visual";
    EXPECT_EQ(SavedSpecialEffectCount(data), 1);
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    EXPECT_TRUE(after.agent.ExtraFlags & XF_InShadows) << "the hero is hidden";
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kHidingCost) << "the hero paid for the cast";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kHidingFrames));
    EXPECT_NE(made[size_t(kHidingClick) - 1].second, made[size_t(kHidingClick) + 20].second);
    playback::ExpectGoldenFrames(made, kHidingGoldenFile);
}

} // namespace
