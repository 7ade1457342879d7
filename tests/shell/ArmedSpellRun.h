// The runs in which the hero casts its armed spell: the sample game saved
// once, then changed as the skill bar and the spell skills would leave it
// (the hero's selected spell and the engine's mana cost of it), loaded
// through the load window in a second run.
#pragma once

#include "WorldPlayback.h"
#include "core/ByteOrder.h"
#include "tools/datawriters/SampleAgents.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace armed {

// The first run only saves the sample game.
constexpr int kFirstSave = 4;
constexpr int kFirstFrames = kFirstSave + 12;
// The second loads it: the question answered in frame 12 lets the load run
// at the start of frame 14.
constexpr int kLoadKey = 4;
constexpr const char* kMagicTag = "MagicV0.935 25-02-2002";

// Where the saved hero's magic state lies: after its record, its statistics,
// its alignment and name (each an int32 length and the bytes) and its class.
inline size_t SavedHeroMagic(const std::string& path)
{
    const Bytes data = ReadBinaryFile(path);
    const size_t at = playback::FirstSavedAgent(data);
    if (at == 0)
        return 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::fseek(file, long(at + 4 + size_t(kPartyRecordBytes)), SEEK_SET);
    TSaveStream stream;
    stream.SetFile(file);
    CCharacterStatistics statistics;
    statistics.Load(stream);
    size_t magic = size_t(std::ftell(file));
    std::fclose(file);
    for (int text = 0; text < 2 && magic + 4 <= data.size(); ++text)
        magic += 4 + size_t(GetLE32(&data[magic]));
    magic += 4;
    return magic + 12 <= data.size() ? magic : 0;
}

// The bytes after the block's tag (int32 length with the terminator, text).
inline size_t AfterTag(const Bytes& data, const std::string& tag)
{
    const std::string text(data.begin(), data.end());
    const size_t at = text.find(tag);
    return at == std::string::npos ? 0 : at + tag.size() + 1;
}

// The saved explosion table: its slot count and how many are taken.
inline std::pair<int32_t, int32_t> SavedExplosionSlots(const Bytes& data)
{
    const size_t at = AfterTag(data, "ExplosionsV0.935 25-02-2002");
    if (at == 0)
        return {-1, -1};
    const int32_t count = Int32At(data, at);
    int32_t taken = 0;
    for (int32_t i = 0; i < count; ++i)
        taken += Int32At(data, at + 4 + 4 * size_t(i)) != 0 ? 1 : 0;
    return {count, taken};
}

// The engine's mana costs in the save's spell block.
inline size_t SavedManaCosts(const Bytes& data)
{
    const size_t end = AfterTag(data, "End check teleport regions");
    return end == 0 ? 0 : end + 4;
}

inline void WriteBytes(const std::string& path, const Bytes& data)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(std::fwrite(data.data(), 1, data.size(), file), data.size());
    std::fclose(file);
}

// The first run: the sample game saved as m1, with the spell armed and
// priced as the skill bar and the spell skills would leave them; `extra`
// adds to the sample tree first.
inline void SaveArmedSampleGame(const std::string& folder, int32_t spell, int32_t cost,
                                playback::TSavedHero& before,
                                const std::function<bool(const char*)>& extra = nullptr)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    if (extra) {
        ASSERT_TRUE(extra("."));
    }
    ProgramResult result = playback::PlayRestingAndSave(folder, "first.rec", kFirstFrames, kFirstSave, "m1");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    ASSERT_EQ(result.exitCode, 0);

    const std::string first = "savegames/m1/data.000";
    Bytes saved = ReadBinaryFile(first);
    const size_t magic = SavedHeroMagic(first);
    ASSERT_GT(magic, 0u) << "the saved hero has no magic";
    EXPECT_EQ(Int32At(saved, magic + 8), -1) << "nothing armed the hero's spell";
    PutLE32(&saved[magic + 8], spell);
    const size_t costs = SavedManaCosts(saved);
    ASSERT_GT(costs, 0u);
    EXPECT_EQ(Int32At(saved, costs + 4 * size_t(spell)), 0);
    PutLE32(&saved[costs + 4 * size_t(spell)], cost);
    WriteBytes(first, saved);
    ASSERT_TRUE(playback::ReadSavedHero(first, before));
    ASSERT_GE(before.statistics.Mana, cost) << "the hero has the mana for it";
}

// Loads m1 through the load window.
inline void AddLoadKeys(std::vector<playback::TPlaybackKey>& keys)
{
    playback::AddLoadKeys(keys, kLoadKey, "m1");
}

// The hit points of the saved promoted agent of that name (its statistics
// follow its record); -1 when there is none.
inline int32_t SavedNpcHitPoints(const std::string& path, const std::string& name)
{
    const size_t record = playback::SavedNpcRecordAt(ReadBinaryFile(path), name);
    if (record == 0)
        return -1;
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

} // namespace armed
