// A shockwave on the sample tree, drawn by its effect script. Nothing in the
// sample fires one yet, so the game the player goes on with is a save of the
// sample game whose projectile list holds a Shockwave standing at the hero,
// its script visual saved with it under its class name by the list's own
// writer. The second run loads it through the load window: the visual comes
// back to the visual manager and the sample's "Shockwave Source" draws its
// widening ring of dots over the world until the shockwave's life runs out;
// the frames are compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "core/ByteOrder.h"
#include "graphics/DrawCommands.h"
#include "spells/ProjectileManager.h"
#include "spells/ProjectileTypes.h"
#include "spellfx/MagicVisualManager.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr const char* kWaveGoldenFile = "shockwave_frames.txt";
constexpr const char* kWaveListTag = "ProjectilesV0.935 25-02-2002";
constexpr int kWaveFirstSave = 4;
constexpr int kWaveFirstFrames = kWaveFirstSave + 12;
constexpr int kWaveLoadKey = 4;
constexpr int kWaveSecondSave = 22;
constexpr int kWaveSecondFrames = kWaveSecondSave + 14;

size_t AfterWaveTag(const Bytes& data)
{
    const std::string text(data.begin(), data.end());
    const size_t at = text.find(kWaveListTag);
    return at == std::string::npos ? 0 : at + std::strlen(kWaveListTag) + 1;
}

// The list of one shockwave at the hero's feet with its visual, as bytes; a
// visual manager of its own takes the visual while it is written.
Bytes WaveList(const CAgent& hero)
{
    int32_t at[3] = {hero.X, hero.Y, hero.Height};
    MapToWorld(at[0], at[1], at[2]);
    CMagicVisualManager manager;
    CMagicVisualManager* previous = g_MagicVisualManager;
    g_MagicVisualManager = &manager;
    Projectiles().Clear();
    Projectiles().Add(CreateProjectile("Shockwave", at[0], at[1], at[2], 0, 0, 0, 0));
    FILE* file = std::fopen("wave.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    Projectiles().Save(stream);
    std::fclose(file);
    Projectiles().Clear();
    manager.ClearAll();
    g_MagicVisualManager = previous;
    return ReadBinaryFile("wave.bin");
}

TEST_F(ShellTest, AShockwavesScriptDrawsItsRingInTheLoadedSampleGame)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ProgramResult result = playback::PlayRestingAndSave(m_dir.Path(), "first.rec", kWaveFirstFrames, kWaveFirstSave, "m1");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    ASSERT_EQ(result.exitCode, 0);

    const std::string first = "savegames/m1/data.000";
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero(first, hero));
    Bytes saved = ReadBinaryFile(first);
    const size_t list = AfterWaveTag(saved);
    ASSERT_GT(list, 0u);
    ASSERT_EQ(Int32At(saved, list), 0) << "the sample game has no projectile";
    const Bytes wave = WaveList(hero.agent);
    saved.erase(saved.begin() + long(list), saved.begin() + long(list + 4));
    saved.insert(saved.begin() + long(list), wave.begin(), wave.end());
    FILE* file = std::fopen(first.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(saved.data(), 1, saved.size(), file);
    std::fclose(file);

    std::vector<playback::TPlaybackKey> keys;
    keys.push_back({kWaveLoadKey, playback::kF5 + 1, playback::kCtrl});
    keys.push_back({kWaveLoadKey + 3, 'M', 0});
    keys.push_back({kWaveLoadKey + 4, '1', 0});
    keys.push_back({kWaveLoadKey + 5, playback::kEnter, 0});
    keys.push_back({kWaveLoadKey + 8, playback::kEnter, 0});
    playback::AddSaveKeys(keys, kWaveSecondSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("wave.rec", kWaveSecondFrames, [](int) {
        return playback::RestingAt(playback::kCentreX, playback::kCentreY);
    }, keys);
    result = playback::RunPlayback(m_dir.Path(), "wave.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // The shockwave still stands, its visual saved again with it.
    const Bytes later = ReadBinaryFile("savegames/m2/data.000");
    const std::string text(later.begin(), later.end());
    EXPECT_NE(text.find("CInterpreterSpell"), std::string::npos) << "the visual is saved with the list";
    EXPECT_NE(text.find("Shockwave"), std::string::npos);

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kWaveSecondFrames));
    playback::ExpectGoldenFrames(made, kWaveGoldenFile);
}

} // namespace
