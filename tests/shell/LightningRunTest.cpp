// The hero's lightning as a player casts it on the sample tree with the
// sample rat beside the hero: the sample game saved with the lightning armed and priced (as the skill bar and the
// spell skills would leave them), loaded through the load window; the player
// right-clicks the rat east of the hero, the hero casts, the bolt is drawn
// from the hero to the rat, and the strike takes the rat's hit points. The
// game is saved after the strike: the hero has paid the cost and the rat has
// lost the lightning's damage. Every shown frame is compared with the hashes
// kept in golden/.
#include "ArmedSpellRun.h"
#include "tools/datawriters/SampleLoot.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kLightningGoldenFile = "lightning_frames.txt";
constexpr int32_t kLightningType = 1;
constexpr int32_t kLightningCost = 3;
// The rat stands east of the hero on the screen's middle row.
constexpr int32_t kRatX = 460;
constexpr int32_t kRatY = 275;
constexpr int kBoltClick = 18;
// The default phases of a type the timing table does not hold: 16 pulses of
// casting and 16 of connecting before the strike.
constexpr int kBoltSave = kBoltClick + 45;
constexpr int kBoltFrames = kBoltSave + 14;

TMouseState BoltMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kRatX, kRatY);
    mouse.rightClick = frame == kBoltClick ? 1 : 0;
    return mouse;
}

// The hit points of the saved promoted agent of that name: its statistics
// follow its record, in the entry (behind the "new npc" tag and its kind)
// whose bytes hold the name.
int32_t SavedNpcHitPoints(const std::string& path, const std::string& name)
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
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t record = entries[i] + tag.size() + 4;
        const size_t end = i + 1 < entries.size() ? entries[i + 1] : data.size();
        if (record + size_t(kNpcRecordBytes) > end || Int32At(data, record - 4) != kSavedNpc)
            continue;
        if (std::search(data.begin() + long(record), data.begin() + long(end), named.begin(), named.end()) ==
            data.begin() + long(end))
            continue;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return -1;
        std::fseek(file, long(record) + kNpcRecordBytes, SEEK_SET);
        TSaveStream stream;
        stream.SetFile(file);
        CMonsterStatistics statistics;
        statistics.Load(stream);
        std::fclose(file);
        return statistics.Hp;
    }
    return -1;
}

TEST_F(ShellTest, TheHerosLightningStrikesTheRatOnTheSampleWorld)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kLightningType, kLightningCost, before, WriteSampleLoot);
    if (HasFatalFailure())
        return;
    const int32_t ratBefore = SavedNpcHitPoints("savegames/m1/data.000", kSampleRatName);
    ASSERT_GT(ratBefore, 0) << "the rat is saved with its hit points";
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kBoltSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("bolt.rec", kBoltFrames, BoltMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "bolt.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kLightningCost) << "the hero paid for the cast";
    const int32_t ratAfter = SavedNpcHitPoints(second, kSampleRatName);
    EXPECT_LT(ratAfter, ratBefore) << "the strike took the rat's hit points";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kBoltFrames));
    playback::ExpectGoldenFrames(made, kLightningGoldenFile);
}

} // namespace
