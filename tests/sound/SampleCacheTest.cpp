/*
 * Covers how samples and streams are loaded, kept and dropped. Two tests drive a cache directly:
 * names are registered for an index, and the sample is loaded when that index is first asked for.
 * The other two go through a started manager, where a play opens a stream or falls back on the
 * sound package. Test files are written first, because the manager reads its definitions when it
 * starts.
 */
#include "SoundTestSupport.h"

#include "core/PackBuilder.h"
#include "sound/SampleCache.h"
#include "sound/SoundDefinition.h"

namespace {

uint32_t g_cacheNow = 0;
// Takes the place of the cache's clock; the test sets the time by hand, so the order of last use
// is exact.
uint32_t CacheClock()
{
    return g_cacheNow;
}

} // namespace

TEST_F(SoundTest, TheLeastRecentlyUsedSamplesGoWhenTheBudgetIsFull)
{
    ASSERT_TRUE(g_AudioSystem.Init(EAudioOutput::kSilent, 19));
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        ASSERT_TRUE(WriteTestWav(name, 1000, 100));
    ASSERT_TRUE(WriteTestWav("long.wav", 5000, 100));
    CSampleCache cache;
    cache.SetBudget(2500);
    cache.SetClock(CacheClock);
    CSoundDefinition flat;
    const int32_t a = cache.Register(flat, "a.wav");
    const int32_t b = cache.Register(flat, "b.wav");
    const int32_t c = cache.Register(flat, "c.wav");
    const int32_t longOne = cache.Register(flat, "long.wav");
    EXPECT_EQ(cache.Register(flat, "a.wav"), a) << "the same name, the same index";
    float seconds = 0;
    g_cacheNow = 10;
    ASSERT_NE(cache.GetSample(a, nullptr, &seconds), nullptr);
    EXPECT_NEAR(seconds, 1000.0f / 22050.0f, 1e-6f);
    g_cacheNow = 20;
    ASSERT_NE(cache.GetSample(b, nullptr, nullptr), nullptr);
    g_cacheNow = 30;
    cache.GetSample(a, nullptr, nullptr); // a is used again
    g_cacheNow = 40;
    // Loading c would make 3000 against a budget of 2500. The last uses are a at 30 and b at 20,
    // so b goes and 2000 remains.
    ASSERT_NE(cache.GetSample(c, nullptr, nullptr), nullptr);
    EXPECT_TRUE(cache.IsLoaded(a));
    EXPECT_FALSE(cache.IsLoaded(b)) << "b was used longest ago";
    EXPECT_TRUE(cache.IsLoaded(c));
    EXPECT_EQ(cache.Total(), 2000);
    g_cacheNow = 50;
    // At 5000 this sample exceeds the budget by itself. Dropping the others cannot make it fit,
    // yet it must still load, so the total may stand above the budget.
    ASSERT_NE(cache.GetSample(longOne, nullptr, nullptr), nullptr);
    EXPECT_EQ(cache.LoadedCount(), 1) << "a sample longer than the budget stays alone";
    EXPECT_TRUE(cache.IsLoaded(longOne));
    EXPECT_EQ(cache.Total(), 5000);
}

TEST_F(SoundTest, NamesBeginningWithTheSeparatorLoadWithoutItAndMissingOnesGiveNothing)
{
    ASSERT_TRUE(g_AudioSystem.Init(EAudioOutput::kSilent, 19));
    ASSERT_TRUE(WriteTestWav("wav/x.wav", 100, 100));
    CSampleCache cache;
    CSoundDefinition positioned;
    positioned.is3D = true;
    CSoundDefinition flat;
    const int32_t x = cache.Register(flat, "\\wav\\x.wav");
    // Registered after the flat definition under the same name, so the index x handed out earlier
    // has to pick up the 3D setting.
    cache.Register(positioned, "\\wav\\x.wav");
    bool is3D = false;
    EXPECT_NE(cache.GetSample(x, &is3D, nullptr), nullptr);
    EXPECT_TRUE(is3D) << "the second definition naming it is 3D";
    EXPECT_EQ(cache.GetSample(cache.Register(flat, "missing.wav"), nullptr, nullptr), nullptr);
    EXPECT_EQ(cache.GetStream(x), nullptr) << "a stream keeps the separator";
}

TEST_F(SoundTest, EveryStreamPlayHasItsOwnStream)
{
    ASSERT_TRUE(WriteTestWav("s.wav", 22050, 100));
    TSoundFileRecord record;
    record.k0 = 2;
    record.stream = true;
    record.variants.push_back({"s.wav", 10, 0, 1, 0});
    ASSERT_TRUE(WriteDefinitionFile({record}));
    KelSoundManager& sounds = Start();
    KelSoundInstance* instance = sounds.CreateSoundInstance(2, 0, 0);
    const int first = sounds.PlayVariant(instance, 0);
    const int second = sounds.PlayVariant(instance, 0);
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    EXPECT_NE(first, second) << "the first play goes on";
    EXPECT_EQ(sounds.SampleCache()->OpenStreamCount(), 2);
    // The file lasts 22050 / 22050 = 1 second, so 1100 ms runs past its end; the count is read
    // after one more update.
    Advance(1100);
    Advance(10);
    EXPECT_EQ(sounds.SampleCache()->OpenStreamCount(), 0) << "ended streams are closed";
    sounds.ReleaseSoundInstance(instance);
}

TEST_F(SoundTest, TheSoundPackageHoldsTheSamplesWhenItIsThere)
{
    ASSERT_TRUE(WriteTestWav("wav/p.wav", 300, 100));
    TPackBuilder builder;
    ASSERT_EQ(builder.AddFile("wav\\p.wav"), 1);
    std::filesystem::create_directories("dat");
    ASSERT_EQ(builder.Build("dat/sound.cmp", 0, nullptr, 0), 1);
    // With the loose file gone, a successful play can come from the package alone.
    std::filesystem::remove("wav/p.wav");
    TSoundFileRecord record;
    record.variants.push_back({"wav\\p.wav", 10, 0, 1, 0});
    ASSERT_TRUE(WriteDefinitionFile({record}));
    KelSoundManager& sounds = Start();
    KelSoundInstance* instance = sounds.CreateSoundInstance(0, 0, 0);
    // The same instance is played again once the callbacks are installed, so this failed load must
    // not be remembered.
    EXPECT_EQ(sounds.PlayVariant(instance, 0), -1) << "not on disk";
    ASSERT_EQ(InstallFlatSoundCallbacks(), 1);
    EXPECT_NE(sounds.PlayVariant(instance, 0), -1) << "from the package";
    RemoveFlatSoundCallbacks();
    sounds.ReleaseSoundInstance(instance);
}
