// An arrow in flight on the sample tree. The sample has no archer yet, so the
// game the player goes on with is a save of the sample game whose projectile
// list holds a Basic Arrow just fired east from the hero, written by the
// list's own writer. The second run loads it through the load window and
// saves a few frames later: the arrow has flown on, one pulse for each, and
// still carries its type. The sample's image lists hold no arrow picture, so
// the arrow is drawn as nothing and the frames are those of the loaded game;
// they are compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "core/ByteOrder.h"
#include "graphics/DrawCommands.h"
#include "spells/ProjectileManager.h"
#include "spells/ProjectileTypes.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr const char* kShotGoldenFile = "shot_frames.txt";
constexpr const char* kProjectilesTag = "ProjectilesV0.935 25-02-2002";
constexpr const char* kArrowType = "Basic Arrow";
constexpr int kShotFirstSave = 4;
constexpr int kShotFirstFrames = kShotFirstSave + 12;
constexpr int kShotLoadKey = 4;
constexpr int kShotSecondSave = 22;
constexpr int kShotSecondFrames = kShotSecondSave + 14;
// The core record: life first; then the alignment (no name), the ballistic
// path (type and its twelve words), the picture (kind 1, animation, list,
// frame), keep sprite, the two target records and the instance.
constexpr size_t kArrowPositionOffset = 52 + 4 + 52 + 16 + 1 + 88 + 88 + 84;

size_t AfterShotTag(const Bytes& data)
{
    const std::string text(data.begin(), data.end());
    const size_t at = text.find(kProjectilesTag);
    return at == std::string::npos ? 0 : at + std::strlen(kProjectilesTag) + 1;
}

// The list of one arrow from the hero's middle towards the east, as bytes.
Bytes ArrowList(const CAgent& hero, float start[3])
{
    int32_t from[3] = {hero.X, hero.Y, hero.Height + 40};
    MapToWorld(from[0], from[1], from[2]);
    Projectiles().Clear();
    Projectiles().Add(CreateProjectile(kArrowType, from[0], from[1], from[2], from[0] + 300, from[1], from[2], 0));
    for (int i = 0; i < 3; ++i)
        start[i] = Projectiles().At(0)->position[i];
    FILE* file = std::fopen("arrow.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    Projectiles().Save(stream);
    std::fclose(file);
    Projectiles().Clear();
    return ReadBinaryFile("arrow.bin");
}

float FloatAt(const Bytes& data, size_t at)
{
    const int32_t bits = Int32At(data, at);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST_F(ShellTest, AnArrowFliesOnInTheLoadedSampleGame)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ProgramResult result = playback::PlayRestingAndSave(m_dir.Path(), "first.rec", kShotFirstFrames, kShotFirstSave, "m1");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    ASSERT_EQ(result.exitCode, 0);

    const std::string first = "savegames/m1/data.000";
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero(first, hero));
    Bytes saved = ReadBinaryFile(first);
    const size_t list = AfterShotTag(saved);
    ASSERT_GT(list, 0u);
    ASSERT_EQ(Int32At(saved, list), 0) << "the sample game has no projectile";
    float start[3];
    const Bytes arrow = ArrowList(hero.agent, start);
    saved.erase(saved.begin() + long(list), saved.begin() + long(list + 4));
    saved.insert(saved.begin() + long(list), arrow.begin(), arrow.end());
    FILE* file = std::fopen(first.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(saved.data(), 1, saved.size(), file);
    std::fclose(file);

    std::vector<playback::TPlaybackKey> keys;
    keys.push_back({kShotLoadKey, playback::kF5 + 1, playback::kCtrl});
    keys.push_back({kShotLoadKey + 3, 'M', 0});
    keys.push_back({kShotLoadKey + 4, '1', 0});
    keys.push_back({kShotLoadKey + 5, playback::kEnter, 0});
    keys.push_back({kShotLoadKey + 8, playback::kEnter, 0});
    playback::AddSaveKeys(keys, kShotSecondSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("shot.rec", kShotSecondFrames, [](int) {
        return playback::RestingAt(playback::kCentreX, playback::kCentreY);
    }, keys);
    result = playback::RunPlayback(m_dir.Path(), "shot.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const Bytes flown = ReadBinaryFile("savegames/m2/data.000");
    const size_t at = AfterShotTag(flown);
    ASSERT_GT(at, 0u);
    ASSERT_EQ(Int32At(flown, at), 1) << "one slot";
    ASSERT_EQ(Int32At(flown, at + 4), 1) << "holding the arrow";
    ASSERT_EQ(Int32At(flown, at + 8), int32_t(std::strlen(kArrowType) + 1));
    const size_t core = at + 12 + std::strlen(kArrowType) + 1;
    const int32_t life = Int32At(flown, core);
    const int32_t pulses = 32 - life;
    EXPECT_GT(pulses, 0) << "the arrow has flown";
    EXPECT_LT(pulses, 32) << "and flies still";
    EXPECT_EQ(Int32At(flown, core + 24), kHitNothing);
    EXPECT_FLOAT_EQ(FloatAt(flown, core + kArrowPositionOffset), start[0] + 32.0f * float(pulses));
    EXPECT_FLOAT_EQ(FloatAt(flown, core + kArrowPositionOffset + 8), start[2]);

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kShotSecondFrames));
    playback::ExpectGoldenFrames(made, kShotGoldenFile);
}

} // namespace
