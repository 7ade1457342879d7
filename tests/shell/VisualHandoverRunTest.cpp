// Two of the hero's blessings, one after the other, in the running program
// on the sample tree: the first one's visual runs out and, in the next
// pulse, the second cast begins while the first spell is let go. The first
// blessing is cast and saved at once; in that save it is moved to the
// pool's sixth slot (so that the second cast takes the first, which the
// engine runs before it), its life made to end in 20 pulses and its visual
// in 27. The second run loads it and right-clicks so that the second
// blessing begins in the pulse after the first visual ended, then saves:
// the second blessing runs with its visual, which has counted every pulse
// since it began, and the first is gone. Every shown frame is compared with
// the hashes kept in golden/.
#include "ArmedSpellRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kHandoverGoldenFile = "visual_handover_frames.txt";
constexpr int32_t kHandoverBlessCost = 4;
constexpr int32_t kHandoverBlessType = kSampleHeroSpell;
// The first run casts and saves in the same frame, one pulse after Begin.
constexpr int kHandoverFirstCast = 18;
constexpr int kHandoverFirstFrames = kHandoverFirstCast + 14;
// Open sand south-east of the hero.
constexpr int32_t kHandoverX = playback::kCentreX + 160;
constexpr int32_t kHandoverY = playback::kCentreY + 150;
// The saved blessing moves to this slot of the pool.
constexpr int32_t kHandoverSlot = 5;
// After the load (its first pulse runs in frame 14) the first blessing's
// life ends in 20 pulses and its visual in 27; the click of frame 40 casts
// the second, which begins in the pulse of frame 41, the 28th.
constexpr int32_t kHandoverLife = 20;
constexpr int32_t kHandoverVisualLeft = 27;
constexpr int kHandoverSecondCast = 13 + kHandoverVisualLeft;
constexpr int kHandoverSave = kHandoverSecondCast + 30;
constexpr int kHandoverFrames = kHandoverSave + 14;
// The sample blessing's phases: 8, 4, 45 seconds, 4.
constexpr int32_t kHandoverTotal = 8 + 4 + 45 * 24 + 4;

TMouseState HandoverMouse(int cast, int frame)
{
    TMouseState mouse = playback::RestingAt(kHandoverX, kHandoverY);
    mouse.rightClick = frame == cast ? 1 : 0;
    return mouse;
}

// Loads the save of that two-character name through the load window.
void AddHandoverLoad(std::vector<playback::TPlaybackKey>& keys, const char* name)
{
    keys.push_back({armed::kLoadKey, playback::kF5 + 1, playback::kCtrl});
    keys.push_back({armed::kLoadKey + 3, name[0] - 'a' + 'A', 0});
    keys.push_back({armed::kLoadKey + 4, name[1], 0});
    keys.push_back({armed::kLoadKey + 5, playback::kEnter, 0});
    keys.push_back({armed::kLoadKey + 8, playback::kEnter, 0});
}

// One entry of a save's pool: where it starts and ends; its request's size.
struct THandoverEntry {
    int32_t slot = -1;
    size_t from = 0, to = 0;
    int32_t type = -1;
    int32_t requestBytes = 0;
};

// The entries written in full; the blessing's own data runs to the next
// entry, which only a free slot (8 bytes) may follow here.
std::vector<THandoverEntry> HandoverEntries(const Bytes& data, size_t& poolEnd)
{
    std::vector<THandoverEntry> entries;
    const size_t start = armed::AfterTag(data, armed::kMagicTag);
    const size_t tag = armed::AfterTag(data, "Check teleport regions");
    if (start == 0 || tag == 0 || Int32At(data, start) != playback::kPoolEntries)
        return entries;
    poolEnd = tag - std::string("Check teleport regions").size() - 1 - 4;
    size_t at = start + 4;
    for (int32_t slot = 0; slot < playback::kPoolEntries && at + 8 <= poolEnd; ++slot) {
        if (Int32At(data, at + 4) == -1) {
            at += 8;
            continue;
        }
        THandoverEntry entry;
        entry.slot = slot;
        entry.from = at;
        entry.type = Int32At(data, at + 4);
        entry.requestBytes = Int32At(data, at + 40);
        // The rest of the pool is free slots: the entry ends where they begin.
        const size_t freeAfter = size_t(playback::kPoolEntries - slot - 1) * 8;
        entry.to = poolEnd - freeAfter;
        entries.push_back(entry);
        at = entry.to;
    }
    return entries;
}

// The blessing's visual state in its entry: the held flag, the frame
// counter, the phase counter and the phase.
constexpr size_t kHandoverVisualFlag = 44;

size_t HandoverVisualAt(const THandoverEntry& entry)
{
    return entry.from + kHandoverVisualFlag + size_t(entry.requestBytes);
}

TEST_F(ShellTest, AVisualRunsOutAndTheNextSpellsVisualShowsItsWholeTime)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kHandoverBlessType, kHandoverBlessCost, before);
    if (HasFatalFailure())
        return;
    ASSERT_GE(before.statistics.Mana, 2 * kHandoverBlessCost) << "the hero has the mana for two";
    {
        std::vector<playback::TPlaybackKey> keys;
        armed::AddLoadKeys(keys);
        playback::AddSaveKeys(keys, kHandoverFirstCast, "h1");
        playback::WritePlayback("first.rec", kHandoverFirstFrames,
                                [](int f) { return HandoverMouse(kHandoverFirstCast, f); }, keys);
        ProgramResult result = playback::RunPlayback(m_dir.Path(), "first.rec");
        ASSERT_TRUE(result.exited) << "the program did not end by itself";
        ASSERT_EQ(result.exitCode, 0);
    }
    const std::string first = "savegames/h1/data.000";
    Bytes data = ReadBinaryFile(first);
    size_t poolEnd = 0;
    std::vector<THandoverEntry> entries = HandoverEntries(data, poolEnd);
    ASSERT_EQ(entries.size(), 1u) << "the blessing runs in the pool";
    const THandoverEntry bless = entries[0];
    ASSERT_EQ(bless.slot, 0);
    ASSERT_EQ(bless.type, kHandoverBlessType);
    const size_t visual = HandoverVisualAt(bless);
    ASSERT_EQ(Int32At(data, visual), 1) << "saved with its visual";
    // Its life, its visual's phase counter and phase (the after phases).
    PutLE32(&data[bless.from + 44 + 60], kHandoverLife);
    PutLE32(&data[visual + 8], kHandoverTotal - kHandoverVisualLeft);
    PutLE32(&data[visual + 12], 1);
    // To slot 5: five free slots before it, five fewer after.
    const Bytes freeSlot = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes moved(data.begin(), data.begin() + long(bless.from));
    for (int32_t slot = 0; slot < kHandoverSlot; ++slot)
        moved.insert(moved.end(), freeSlot.begin(), freeSlot.end());
    moved.insert(moved.end(), data.begin() + long(bless.from), data.begin() + long(bless.to));
    moved.insert(moved.end(), data.begin() + long(bless.to) + 8 * kHandoverSlot, data.end());
    ASSERT_EQ(moved.size(), data.size());
    armed::WriteBytes(first, moved);
    size_t movedEnd = 0;
    entries = HandoverEntries(moved, movedEnd);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].slot, kHandoverSlot);

    std::vector<playback::TPlaybackKey> keys;
    AddHandoverLoad(keys, "h1");
    playback::AddSaveKeys(keys, kHandoverSave, "h2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("handover.rec", kHandoverFrames,
                            [](int f) { return HandoverMouse(kHandoverSecondCast, f); }, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "handover.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/h2/data.000";
    const Bytes after = ReadBinaryFile(second);
    entries = HandoverEntries(after, poolEnd);
    ASSERT_EQ(entries.size(), 1u) << "one blessing runs: the first was let go";
    const THandoverEntry& next = entries[0];
    EXPECT_EQ(next.slot, 0) << "the second took the first slot";
    EXPECT_EQ(next.type, kHandoverBlessType);
    const size_t nextVisual = HandoverVisualAt(next);
    ASSERT_EQ(Int32At(after, nextVisual), 1) << "the second blessing's visual lives";
    // Begun in the pulse of frame 41; the save window stops the clock after
    // the pulse of frame 71.
    EXPECT_EQ(Int32At(after, nextVisual + 8), kHandoverSave - kHandoverSecondCast + 1)
        << "it has counted every pulse since it began";
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero(second, hero));
    EXPECT_EQ(hero.statistics.Mana, before.statistics.Mana - 2 * kHandoverBlessCost);

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kHandoverFrames));
    playback::ExpectGoldenFrames(made, kHandoverGoldenFile);
}

} // namespace
