// A venomous blade in the running program on the sample tree: the hero
// holds the short sword with the "Venomous" charm, the game is saved as
// "v0", a click on the toad by the hero attacks it, and the game is saved
// as "v1". The first save holds no running spell; the second holds the
// poisoned state the blade's blows laid on the toad, cast by the hero at
// the charm's level; every shown frame is compared with the hashes kept in
// golden/.
#include "WorldPlayback.h"
#include "core/SpellRequest.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleItems.h"
#include "tools/datawriters/SampleVenom.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kVenomGoldenFile = "venom_frames.txt";
constexpr const char* kVenomMagicTag = "MagicV0.935 25-02-2002";
constexpr int32_t kVenomPoisoned = 43;
// The toad stands a cell east of the hero, on the screen's middle row.
constexpr int32_t kVenomAimX = 460;
constexpr int32_t kVenomAimY = 275;
constexpr int kVenomStartSave = 1;
constexpr int kVenomAimFrame = 12;
constexpr int kVenomClickFrame = 15;
constexpr int kVenomEndSave = 44;
constexpr int kVenomFrames = kVenomEndSave + 10;

TMouseState VenomMouse(int frame)
{
    if (frame == kVenomClickFrame)
        return playback::ClickAt(kVenomAimX, kVenomAimY);
    if (frame >= kVenomAimFrame)
        return playback::RestingAt(kVenomAimX, kVenomAimY);
    return playback::RestingAt(20, 20);
}

// The request of the first pool entry a save wrote in full; empty when the
// pool holds none. The entries after it are not read: its own data follows
// in a length only its reader knows.
std::vector<int32_t> FirstSavedRequest(const std::string& path)
{
    const Bytes data = ReadBinaryFile(path);
    const std::string tag(kVenomMagicTag);
    const auto found = std::search(data.begin(), data.end(), tag.begin(), tag.end());
    if (found == data.end())
        return {};
    size_t at = size_t(found - data.begin()) + tag.size() + 1;
    if (at + 4 > data.size() || Int32At(data, at) != playback::kPoolEntries)
        return {};
    at += 4;
    for (int32_t i = 0; i < playback::kPoolEntries && at + 8 <= data.size(); ++i) {
        const int32_t type = Int32At(data, at + 4);
        at += 8;
        if (type == -1)
            continue;
        // The eight instance words, then the request's size and words.
        at += 8 * 4;
        const int32_t size = at + 4 <= data.size() ? Int32At(data, at) : 0;
        at += 4;
        if (size < 4 || at + size_t(size) > data.size())
            return {};
        std::vector<int32_t> request;
        for (int32_t word = 0; word < size / 4; ++word)
            request.push_back(Int32At(data, at + 4 * size_t(word)));
        return request;
    }
    return {};
}

TEST_F(ShellTest, TheHerosVenomousBladePoisonsTheToadAndTheSaveKeepsThePoison)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_TRUE(WriteSampleVenom("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kVenomStartSave, "v0");
    playback::AddSaveKeys(keys, kVenomEndSave, "v1");
    playback::WritePlayback("venom.rec", kVenomFrames, VenomMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "venom.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    EXPECT_TRUE(FirstSavedRequest("savegames/v0/data.000").empty()) << "a spell ran before the blow";
    const std::vector<int32_t> poison = FirstSavedRequest("savegames/v1/data.000");
    ASSERT_EQ(poison.size(), 19u) << "no poisoned state in the save";
    EXPECT_EQ(poison[1], kVenomPoisoned);
    EXPECT_EQ(poison[2], 0) << "cast by the hero";
    EXPECT_GT(poison[3], 0) << "on the toad";
    EXPECT_EQ(poison[4], kSpellSourceAgent | kSpellTargetAgent);
    EXPECT_EQ(poison[5], kSampleVenomLevel);
    EXPECT_GT(poison[15], 0) << "life left";
    EXPECT_EQ(poison[17], 8) << "the interval between ticks";
    EXPECT_GE(poison[18], 1);
    EXPECT_LE(poison[18], 3);

    CNpc toad;
    ASSERT_TRUE(playback::ReadSavedNpc("savegames/v1/data.000", kSampleToadName, toad));
    EXPECT_EQ(toad.Index, poison[3]);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kVenomGoldenFile);
}

} // namespace
