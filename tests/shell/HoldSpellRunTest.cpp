// The hero's freeze and panic escape as a player casts them on the sample
// tree. Nothing arms these spells yet (the skill bar and the spell skills),
// so the game the player goes on with is a save of the sample game in which
// the hero's selected spell is the one cast and the engine's mana cost of it
// is set; for the freeze the sample's ghoul, which waits off the map until
// its script sends it at the hero, stands east of the hero. The second run
// loads it through the load window and right-clicks: the freeze's scripts
// glow over the hero and the frozen ghoul, and the save holds the freeze in
// the pool, the ghoul frozen and the hero's mana less the cost; the panic
// escape twists the hero away into a whirl where it stood, and the save,
// which keeps no escape, holds the hero held on its own cell but not hidden.
// Every shown frame is compared with the hashes kept in golden/.
#include "ArmedSpellRun.h"
#include "WorldPlayback.h"
#include "core/ByteOrder.h"
#include "core/SpellRequest.h"
#include "tools/datawriters/SampleAgents.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kFreezeGoldenFile = "freeze_frames.txt";
constexpr const char* kPanicGoldenFile = "panic_frames.txt";
constexpr int32_t kRunPanicType = 6;
constexpr int32_t kRunFreezeType = 5;
constexpr int32_t kFreezeCost = 4;
constexpr int32_t kGhoul = 1;
// Where the ghoul stands: east of the hero on the map.
constexpr int32_t kGhoulEast = 128;

constexpr int kFreezeFirstSave = 4;
constexpr int kFreezeFirstFrames = kFreezeFirstSave + 12;
constexpr int kFreezeClick = 18;
// The freeze's cast and connect phases and the start of its hold, then the
// save window.
constexpr int kFreezeSave = kFreezeClick + 26;
constexpr int kFreezeFrames = kFreezeSave + 14;
// Over the ghoul's body: east of the hero's screen point, a little up.
constexpr int32_t kFreezeClickX = playback::kCentreX + kGhoulEast;
constexpr int32_t kFreezeClickY = playback::kCentreY - 16;

TMouseState FreezeMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kFreezeClickX, kFreezeClickY);
    mouse.rightClick = frame == kFreezeClick ? 1 : 0;
    return mouse;
}

// The first active entry of the save's pool: its instance words and its
// request's words; empty when there is none.
std::pair<std::vector<int32_t>, std::vector<int32_t>> FirstSavedSpell(const Bytes& data)
{
    size_t at = armed::AfterTag(data, armed::kMagicTag);
    if (at == 0 || Int32At(data, at) != playback::kPoolEntries)
        return {};
    at += 4;
    for (int32_t i = 0; i < playback::kPoolEntries && at + 8 <= data.size(); ++i) {
        const int32_t type = Int32At(data, at + 4);
        at += 8;
        if (type == -1)
            continue;
        std::vector<int32_t> instance, request;
        for (int word = 0; word < 8; ++word, at += 4)
            instance.push_back(Int32At(data, at));
        const int32_t size = Int32At(data, at);
        at += 4;
        if (size < 4 || at + size_t(size) > data.size())
            return {};
        for (int32_t word = 0; word < size / 4; ++word)
            request.push_back(Int32At(data, at + 4 * size_t(word)));
        return {instance, request};
    }
    return {};
}

// The ghoul, waiting off the map, set down east of the hero.
void MoveGhoulEastOfHero(Bytes& saved, const CAgent& hero)
{
    // The ghoul waits on the start position: X, Y, then the same as floats.
    Bytes waiting(16);
    const float start = float(kAgentStartPosition);
    PutLE32(&waiting[0], kAgentStartPosition);
    PutLE32(&waiting[4], kAgentStartPosition);
    std::memcpy(&waiting[8], &start, 4);
    std::memcpy(&waiting[12], &start, 4);
    auto at = std::search(saved.begin(), saved.end(), waiting.begin(), waiting.end());
    ASSERT_NE(at, saved.end()) << "the ghoul waits off the map";
    ASSERT_EQ(std::search(at + 1, saved.end(), waiting.begin(), waiting.end()), saved.end());
    const size_t ghoul = size_t(at - saved.begin());
    const int32_t x = hero.X + kGhoulEast, y = hero.Y;
    const float fx = float(x), fy = float(y);
    PutLE32(&saved[ghoul], x);
    PutLE32(&saved[ghoul + 4], y);
    std::memcpy(&saved[ghoul + 8], &fx, 4);
    std::memcpy(&saved[ghoul + 12], &fy, 4);
}

// The first run: the sample game saved as m1, then the spell armed and
// priced in the save and, for the freeze, the ghoul brought east of the hero.
void SaveArmedGame(const std::string& folder, int32_t type, playback::TSavedHero& before)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ProgramResult result = playback::PlayRestingAndSave(folder, "first.rec", kFreezeFirstFrames, kFreezeFirstSave, "m1");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    ASSERT_EQ(result.exitCode, 0);

    const std::string first = "savegames/m1/data.000";
    ASSERT_TRUE(playback::ReadSavedHero(first, before));
    Bytes saved = ReadBinaryFile(first);
    const size_t magic = armed::SavedHeroMagic(first);
    ASSERT_GT(magic, 0u) << "the saved hero has no magic";
    PutLE32(&saved[magic + 8], type);
    const size_t costs = armed::AfterTag(saved, "End check teleport regions");
    ASSERT_GT(costs, 0u);
    PutLE32(&saved[costs + 4 + 4 * size_t(type)], kFreezeCost);
    if (type == kRunFreezeType)
        MoveGhoulEastOfHero(saved, before.agent);
    FILE* file = std::fopen(first.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(saved.data(), 1, saved.size(), file), saved.size());
    std::fclose(file);
    ASSERT_GE(before.statistics.Mana, kFreezeCost) << "the hero has the mana for it";
}

TEST_F(ShellTest, TheHeroFreezesTheGhoulWithTheRightClick)
{
    playback::TSavedHero before;
    SaveArmedGame(m_dir.Path(), kRunFreezeType, before);
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kFreezeSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("freeze.rec", kFreezeFrames, FreezeMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "freeze.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    const Bytes cast = ReadBinaryFile(second);
    const auto [instance, request] = FirstSavedSpell(cast);
    ASSERT_GE(request.size(), 6u) << "a spell runs in the pool";
    EXPECT_EQ(request[1], kRunFreezeType);
    EXPECT_EQ(request[2], 0) << "cast by the hero";
    EXPECT_EQ(request[3], kGhoul) << "on the ghoul";
    EXPECT_EQ(request[4], kSpellSourceAgent | kSpellTargetAgent);
    ASSERT_EQ(instance.size(), 8u);
    EXPECT_EQ(instance[4], -1) << "Begin has run";
    CNpc ghoul;
    ASSERT_TRUE(playback::ReadSavedNpc(second, kSampleAgentNames[kGhoul], ghoul));
    EXPECT_TRUE(ghoul.ExtraFlags & XF_Frozen) << "the ghoul is held in the ice";
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kFreezeCost);

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kFreezeFrames));
    EXPECT_NE(made[size_t(kFreezeClick) - 1].second, made[size_t(kFreezeClick) + 10].second);
    playback::ExpectGoldenFrames(made, kFreezeGoldenFile);
}

// The hero twists away into a whirl where it stood: the save comes while
// the whirl turns, the hero gone from sight and held, the escape (which no
// save keeps) still running; the save does not keep its hiding either.
constexpr int kPanicCast = 6;
constexpr int kPanicSave = kFreezeClick + kPanicCast + 8 + 20;
constexpr int kPanicFrames = kPanicSave + 14;
// The escape is cast with a right click on any creature: on the villager
// south-east of the hero.
constexpr int32_t kPanicClickX = 460;
constexpr int32_t kPanicClickY = 330;

TMouseState PanicMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kPanicClickX, kPanicClickY);
    mouse.rightClick = frame == kFreezeClick ? 1 : 0;
    return mouse;
}

TEST_F(ShellTest, TheHerosPanicEscapeWhirlsItAway)
{
    playback::TSavedHero before;
    SaveArmedGame(m_dir.Path(), kRunPanicType, before);
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kPanicSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("panic.rec", kPanicFrames, PanicMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "panic.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    EXPECT_TRUE(FirstSavedSpell(ReadBinaryFile(second)).second.empty()) << "no save keeps an escape";
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kFreezeCost);
    EXPECT_FALSE(after.agent.ExtraFlags & XF_Invisible) << "the escape's hiding is not saved";
    EXPECT_GT(after.agent.Locked, 0) << "held until it comes back";
    EXPECT_EQ(after.agent.CellX(), before.agent.CellX());
    EXPECT_EQ(after.agent.CellY(), before.agent.CellY());

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kPanicFrames));
    EXPECT_NE(made[size_t(kFreezeClick) - 1].second, made[size_t(kFreezeClick + kPanicCast + 20)].second);
    playback::ExpectGoldenFrames(made, kPanicGoldenFile);
}

} // namespace
