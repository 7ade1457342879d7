// The hero's rat summoning as a player casts it on the sample tree with the
// sample rat's class: the sample game saved with the summoning armed and
// priced (as the skill bar and the spell skills would leave them), loaded
// through the load window; the player right-clicks the ground south-east of
// the hero, the hero casts, and the rats come out of hiding on free cells
// there. The game is saved after the cast: the hero has paid the cost and
// the save holds the rats, summoned by the hero. Every shown frame is
// compared with the hashes kept in golden/.
#include "ArmedSpellRun.h"
#include "agents/AgentRecord.h"
#include "tools/datawriters/SampleLoot.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

constexpr const char* kSummonGoldenFile = "summon_frames.txt";
constexpr int32_t kSummonRatsType = 19;
constexpr int32_t kSummonCost = 4;
// The hero's spell level gives two rats.
constexpr int32_t kSummonedRats = 2;
constexpr int32_t kSummonClickX = playback::kCentreX + 64;
constexpr int32_t kSummonClickY = playback::kCentreY + 96;
constexpr int kSummonClick = 18;
// The default phases of a type the timing table does not hold, and the
// rats' 8 pulses of hiding, then the save window.
constexpr int kSummonSave = kSummonClick + 40;
constexpr int kSummonFrames = kSummonSave + 14;
constexpr size_t kSummonedByAt = offsetof(TAgentRecord, ClassValues) + offsetof(TClassValues, SummonedBy);
constexpr size_t kExtraFlagsAt = offsetof(TAgentRecord, ExtraFlags);

TMouseState SummonMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kSummonClickX, kSummonClickY);
    mouse.rightClick = frame == kSummonClick ? 1 : 0;
    return mouse;
}

// The extra flags of the saved agents named so whose record says the agent
// summoned them.
std::vector<uint32_t> SavedSummons(const std::string& path, const std::string& name, int32_t summoner)
{
    const Bytes data = ReadBinaryFile(path);
    const size_t tagLength = std::strlen(kSavedAgentTag) + 1;
    Bytes tag(4 + tagLength);
    tag[0] = uint8_t(tagLength);
    std::memcpy(tag.data() + 4, kSavedAgentTag, tagLength);
    Bytes named(4 + name.size() + 1);
    named[0] = uint8_t(name.size() + 1);
    std::memcpy(named.data() + 4, name.c_str(), name.size() + 1);
    std::vector<size_t> entries;
    for (auto at = std::search(data.begin(), data.end(), tag.begin(), tag.end()); at != data.end();
         at = std::search(at + 1, data.end(), tag.begin(), tag.end()))
        entries.push_back(size_t(at - data.begin()));
    std::vector<uint32_t> flags;
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t record = entries[i] + tag.size() + 4;
        const size_t end = i + 1 < entries.size() ? entries[i + 1] : data.size();
        if (record + kSummonedByAt + 4 > end || Int32At(data, record - 4) == kSavedEmpty)
            continue;
        if (std::search(data.begin() + long(record), data.begin() + long(end), named.begin(), named.end()) ==
            data.begin() + long(end))
            continue;
        if (Int32At(data, record + kSummonedByAt) == summoner)
            flags.push_back(uint32_t(Int32At(data, record + kExtraFlagsAt)));
    }
    return flags;
}

TEST_F(ShellTest, TheHeroSummonsRatsOnTheSampleWorld)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kSummonRatsType, kSummonCost, before, WriteSampleLoot);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(SavedSummons("savegames/m1/data.000", kSampleRatName, before.agent.Index).size(), 0u);
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kSummonSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("summon.rec", kSummonFrames, SummonMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "summon.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kSummonCost) << "the hero paid for the cast";
    EXPECT_EQ(SavedSummons(second, kSampleRatName, before.agent.Index).size(), size_t(kSummonedRats))
        << "the rats serve the hero in the save";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kSummonFrames));
    playback::ExpectGoldenFrames(made, kSummonGoldenFile);
}

// Saved in the frame after the cast, while the rats are still hidden, the
// rats are written as seen: the load, which keeps no running summons, shows
// them at once.
TEST_F(ShellTest, RatsSavedInTheFrameTheyLandAreSeenAfterTheLoad)
{
    constexpr int kLandingSave = kSummonClick + 1;
    constexpr int kLandingLoad = kLandingSave + 16;
    constexpr int kLandingFrames = kLandingLoad + 24;
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kSummonRatsType, kSummonCost, before, WriteSampleLoot);
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kLandingSave, "m2");
    playback::AddLoadKeys(keys, kLandingLoad, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("landing.rec", kLandingFrames, SummonMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "landing.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<uint32_t> flags = SavedSummons("savegames/m2/data.000", kSampleRatName, before.agent.Index);
    ASSERT_EQ(flags.size(), size_t(kSummonedRats)) << "the rats had not landed when the game was saved";
    for (const uint32_t extra : flags)
        EXPECT_EQ(extra & XF_Invisible, 0u) << "a rat is written hidden";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kLandingFrames));
    playback::ExpectGoldenFrames(made, "summon_landing_frames.txt");
}

} // namespace
