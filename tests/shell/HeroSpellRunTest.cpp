// The hero's blessing as a player casts it on the sample tree. The sample
// hero knows the blessing; what arms it and prices it (the skill bar and the
// spell skills) is not there yet, so the game the player goes on with is a
// save of the sample game in which the hero's selected spell is the blessing
// and the engine's mana cost of it is set, as those would leave them. The
// second run loads it through the load window, right-clicks beside the hero
// and presses Ctrl+F5 in the same frame: the save window stops the clock one
// pulse after the cast, so the save holds the blessing in the pool, cast by
// the hero on itself, and the hero's mana less the cost. Every shown frame of
// that run (the casting gesture once the window closes) is compared with the
// hashes kept in golden/.
#include "ArmedSpellRun.h"
#include "core/SpellRequest.h"

#include <gtest/gtest.h>

namespace {

using armed::AddLoadKeys;
using armed::AfterTag;
using armed::SavedHeroMagic;

constexpr const char* kHeroSpellGoldenFile = "hero_spell_frames.txt";
constexpr const char* kBlessingGoldenFile = "blessing_visual_frames.txt";
constexpr int32_t kBlessCost = 4;
constexpr const char* kMagicTag = armed::kMagicTag;

// The second run right-clicks and saves in the same frame.
constexpr int kRightClick = 18;
constexpr int kSecondSave = kRightClick;
constexpr int kSecondFrames = kSecondSave + 14;
// The blessing's cast and connect phases and the start of its execute phase.
constexpr int kBlessingFrames = kRightClick + 30;
// Open sand south-east of the hero, away from the barrels and the chest.
constexpr int32_t kClickX = playback::kCentreX + 160;
constexpr int32_t kClickY = playback::kCentreY + 150;

TMouseState CastingMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kClickX, kClickY);
    mouse.rightClick = frame == kRightClick ? 1 : 0;
    return mouse;
}

// A running instance of a save's pool: its eight instance words (cast,
// connect, execute, after, start delay, active, done, total frames) and its
// request's words.
struct TSavedSpell {
    std::vector<int32_t> instance;
    std::vector<int32_t> request;
};

// The active entries of the save's pool that were written in full.
std::vector<TSavedSpell> SavedRunningSpells(const Bytes& data)
{
    std::vector<TSavedSpell> running;
    size_t at = AfterTag(data, kMagicTag);
    if (at == 0 || Int32At(data, at) != playback::kPoolEntries)
        return running;
    at += 4;
    for (int32_t i = 0; i < playback::kPoolEntries && at + 8 <= data.size(); ++i) {
        const int32_t type = Int32At(data, at + 4);
        at += 8;
        if (type == -1)
            continue;
        TSavedSpell spell;
        for (int word = 0; word < 8; ++word, at += 4)
            spell.instance.push_back(Int32At(data, at));
        const int32_t size = Int32At(data, at);
        at += 4;
        if (size < 4 || at + size_t(size) > data.size())
            return running;
        for (int32_t word = 0; word < size / 4; ++word)
            spell.request.push_back(Int32At(data, at + 4 * size_t(word)));
        at += size_t(size);
        running.push_back(spell);
        // The blessing's own data (its visual's state) follows, of a length
        // only its reader knows: the pool is read no further.
        if (type == kSampleHeroSpell) {
            spell.request.clear();
            spell.instance.assign(1, Int32At(data, at));
            running.push_back(spell);
            return running;
        }
    }
    return running;
}

TEST_F(ShellTest, TheHeroCastsItsArmedBlessingWithTheRightClick)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kSampleHeroSpell, kBlessCost, before);
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kSecondSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("cast.rec", kSecondFrames, CastingMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "cast.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    const Bytes cast = ReadBinaryFile(second);
    const auto running = SavedRunningSpells(cast);
    ASSERT_EQ(running.size(), 2u) << "the blessing runs in the pool";
    const TSavedSpell& bless = running[0];
    // The sample's timing of the blessing with its execute phase as long as
    // the boosts last (45 seconds at its level); Begin has run.
    EXPECT_EQ(bless.instance, (std::vector<int32_t>{8, 4, 45 * 24, 4, -1, 1, 0, 8 + 4 + 45 * 24 + 4}));
    EXPECT_EQ(running[1].instance, std::vector<int32_t>{1}) << "its visual is saved with it";
    ASSERT_GE(bless.request.size(), 6u);
    EXPECT_EQ(bless.request[0], 88) << "the agents' request of the blessing";
    EXPECT_EQ(bless.request[1], kSampleHeroSpell);
    EXPECT_EQ(bless.request[2], 0) << "cast by the hero";
    EXPECT_EQ(bless.request[3], 0) << "on itself";
    EXPECT_EQ(bless.request[4], kSpellSourceAgent | kSpellTargetAgent);
    EXPECT_EQ(bless.request[5], kSampleHeroSpellLevel);
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kBlessCost);
    const size_t armed = SavedHeroMagic(second);
    ASSERT_GT(armed, 0u);
    EXPECT_EQ(Int32At(cast, armed + 8), kSampleHeroSpell) << "the blessing stays armed";
    EXPECT_EQ(Int32At(cast, armed + 4) & 1, 1) << "the hero casts until the blessing lands";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kSecondFrames));
    playback::ExpectGoldenFrames(made, kHeroSpellGoldenFile);
}

// The blessing as the player sees it: the same cast, and the game goes on,
// so the blessing's scripts draw their golden dots and the torch light
// around the hero, then the star over it, on the sample world.
TEST_F(ShellTest, TheBlessingsScriptsDrawOverTheSampleWorld)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kSampleHeroSpell, kBlessCost, before);
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    AddLoadKeys(keys);
    std::filesystem::remove_all("frames");
    playback::WritePlayback("bless.rec", kBlessingFrames, CastingMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "bless.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kBlessingFrames));
    // The frames before the cast and those of the blessing differ.
    EXPECT_NE(made[size_t(kRightClick) - 1].second, made[size_t(kRightClick) + 6].second);
    playback::ExpectGoldenFrames(made, kBlessingGoldenFile);
}

} // namespace
