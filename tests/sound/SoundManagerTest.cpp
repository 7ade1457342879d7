/*
 * Exercises the sound manager from its files to the mixer. Most tests build records, write them as
 * the definition file, start a manager that reads them, create an instance by its three-part key
 * and play it by sub-key, then look at the mixer's channels and the count of live instances.
 * Sounds and definitions must be on disk before the start. Instances are counted by reference, and
 * the delayed queue holds references too, so several tests end by checking that the count falls to
 * zero.
 */
#include "SoundTestSupport.h"

#include "core/Config.h"
#include "sound/SampleCache.h"

#include <climits>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// Builds a record with k0 fixed at 7, which tests look up as (7, k1, 0) and then by sub-key. The
// variant's numbers are the minimum distance, the second distance, the volume and the weight, in
// that order.
TSoundFileRecord Effect(int32_t k1, int32_t subKey, const char* file)
{
    TSoundFileRecord record;
    record.k0 = 7;
    record.k1 = k1;
    record.subKey = subKey;
    record.variants.push_back({file, 10.0f, 0.0f, 1.0f, 0.0f});
    return record;
}

int g_fixedRandom = 0;
// Replaces the random generator with a value the test picks, so a weighted choice has a known
// outcome.
int FixedRandom()
{
    return g_fixedRandom;
}

} // namespace

TEST_F(SoundTest, TheConfigurationRoundTripsInThirtyTwoBytes)
{
    KelSoundManager written;
    TSoundConfig& c = written.Config();
    // Each value differs from its neighbours, so two fields swapped in the file would show up.
    // Eight values of four bytes make the 32, the reverb switch taking four like the rest.
    c = {2, 20, 40, 0.25f, 0.5f, 0.75f, false, 0.125f};
    written.SaveConfig();
    EXPECT_EQ(std::filesystem::file_size("sound.cfg"), uintmax_t(kSoundCfgBytes));
    KelSoundManager read;
    read.LoadConfig();
    const TSoundConfig& r = read.Config();
    EXPECT_EQ(std::vector<int32_t>({r.driver, r.softwareChannels, r.maxHardwareChannels, r.reverbEnabled ? 1 : 0}),
              std::vector<int32_t>({2, 20, 40, 0}));
    EXPECT_EQ(std::vector<float>({r.effectsVolume, r.speechVolume, r.musicVolume, r.ambienceVolume}),
              std::vector<float>({0.25f, 0.5f, 0.75f, 0.125f}));
    // Cut to 28 bytes: the ambience volume keeps its value.
    std::filesystem::resize_file("sound.cfg", 28);
    KelSoundManager cut;
    // Set before loading to a value that is neither the initial one nor the 0.125 saved, so an
    // overwrite from the short file or a reset would both be seen.
    cut.Config().ambienceVolume = 0.9f;
    cut.LoadConfig();
    EXPECT_EQ(cut.Config().ambienceVolume, 0.9f);
    EXPECT_EQ(cut.Config().musicVolume, 0.75f);
    // Without the file: the initial values.
    std::filesystem::remove("sound.cfg");
    KelSoundManager none;
    none.LoadConfig();
    EXPECT_EQ(none.Config().softwareChannels, 16);
    EXPECT_EQ(none.Config().effectsVolume, 1.0f);
}

TEST_F(SoundTest, VolumesOutsideTheirRangeAreHeldToTheChannelsRange)
{
    // Volumes are stored as 0 to 255 with the fraction cut off: 0.5 x 255 = 127.5 gives 127.
    // 3.0e38 x 255 is beyond the largest float, and turning such a value or a NaN into an integer
    // is undefined in C++, so the range has to be enforced before the conversion.
    const struct {
        float volume;
        int32_t stored;
    } cases[] = {{1.0f, 255}, {0.5f, 127}, {3.0e38f, 255}, {2.0f, 255}, {-1.0f, 0}, {-3.0e38f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 255}};
    std::vector<TSoundFileRecord> records;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The case number becomes k1, which gives each case its own key; with a shared key and
        // sub-key a later record would replace the earlier ones.
        records.push_back(Effect(int32_t(i), 0, "wav\\a.wav"));
        records.back().variants[0].volume = cases[i].volume;
        // The priority is a fraction too; a distance that is not a number
        // counts as 0.
        records.back().priority = cases[i].volume;
        records.back().variants[0].minDistance = std::numeric_limits<float>::quiet_NaN();
    }
    ASSERT_TRUE(WriteDefinitionFile(records));
    KelSoundManager& sounds = Start();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].volume);
        const TSoundDefinitionMap* map = sounds.Definitions(7, int32_t(i), 0);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->at(0)->variants[0].volume, cases[i].stored);
        // The priority stays a fraction, so the expected value follows from the stored volume: 255
        // means held to 1, 0 means held to 0, and the one case left is 0.5 itself.
        EXPECT_EQ(map->at(0)->priority, cases[i].stored == 255 ? 1.0f : cases[i].stored == 0 ? 0.0f : 0.5f);
        EXPECT_EQ(map->at(0)->variants[0].minDistance, 0.0f);
    }
    // The configuration's four volumes the same way.
    KelSoundManager written;
    written.Config().effectsVolume = std::numeric_limits<float>::quiet_NaN();
    written.Config().speechVolume = 4.0f;
    written.Config().musicVolume = -0.5f;
    written.Config().ambienceVolume = std::numeric_limits<float>::infinity();
    written.SaveConfig();
    KelSoundManager read;
    read.LoadConfig();
    // NaN counts as 0, 4.0 is held to 1, -0.5 to 0 and infinity to 1.
    EXPECT_EQ(std::vector<float>({read.Config().effectsVolume, read.Config().speechVolume, read.Config().musicVolume,
                                  read.Config().ambienceVolume}),
              std::vector<float>({0.0f, 1.0f, 0.0f, 1.0f}));
    std::filesystem::remove("sound.cfg");
}

TEST_F(SoundTest, AChannelCountNearTheLargestWordRefusesToStart)
{
    // INT32_MAX and INT32_MAX - 2 lie so close to the top that adding three channels would
    // overflow the word. INT32_MIN and -3 are negative, and 1022 shows that a count can be too
    // large without any overflow.
    for (int32_t count : {INT32_MAX, INT32_MAX - 2, INT32_MIN, -3, 1022}) {
        SCOPED_TRACE(count);
        KelSoundManager written;
        written.Config().softwareChannels = count;
        written.SaveConfig();
        KelSoundManager sounds;
        // The count reaches the manager through the file, as a damaged or hand-edited
        // configuration would bring it.
        sounds.LoadConfig();
        EXPECT_FALSE(sounds.Init(0));
        EXPECT_FALSE(sounds.IsStarted());
        // The silent start has to refuse as well, since it is given the same channel count.
        EXPECT_FALSE(sounds.StartSilent());
    }
    std::filesystem::remove("sound.cfg");
}

TEST_F(SoundTest, DefinitionsRoundTripAndALaterRecordReplacesTheEarlier)
{
    ASSERT_TRUE(WriteTestWav("wav/a.wav", 100, 1000));
    TSoundFileRecord first = Effect(5, 2, "wav\\a.wav");
    first.category = 3;
    first.placement = 1;
    first.priority = 0.75f;
    first.loop = true;
    first.flag1 = true;
    first.reserved = 9;
    first.is3D = true;
    first.startDelay = 4;
    first.variants[0] = {"wav\\a.wav", 12.5f, 99.0f, 0.5f, 0.0f};
    // Same key as the first record but another sub-key, so it is added beside it; the copy below
    // has both the same and replaces it. Three records therefore leave a map of two.
    TSoundFileRecord later = Effect(5, 3, "wav\\a.wav");
    TSoundFileRecord replaced = later;
    replaced.variants[0].volume = 0.25f;
    ASSERT_TRUE(WriteDefinitionFile({first, later, replaced}));
    KelSoundManager& sounds = Start();
    const TSoundDefinitionMap* map = sounds.Definitions(7, 5, 0);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->size(), 2u);
    const CSoundDefinition& d = *map->at(2);
    // The expected numbers follow the order of this list; flag1 alone turns into the value 2 in
    // flags, and the stream switch left unset reads as 0.
    EXPECT_EQ(std::vector<int32_t>({d.category, d.placement, d.loop, int32_t(d.flags), d.reserved, d.is3D,
                                    d.stream, d.startDelay, d.variantCount}),
              std::vector<int32_t>({3, 1, 1, 2, 9, 1, 0, 4, 1}));
    EXPECT_EQ(d.priority, 0.75f);
    EXPECT_EQ(d.variants[0].minDistance, 12.5f);
    EXPECT_EQ(d.variants[0].secondDistance, 99.0f);
    // 0.5 x 255 = 127.5 is cut to 127; below, the replacing record's 0.25 x 255 = 63.75 is cut to
    // 63, where the replaced one would have given 255.
    EXPECT_EQ(d.variants[0].volume, 127);
    EXPECT_EQ(map->at(3)->variants[0].volume, 63) << "the later record of the same key and sub-key is used";
    EXPECT_EQ(sounds.SampleCache()->OpenMode(d.variants[0].sample), kAudioHardware3D | kAudioLoopNormal)
        << "both name the same file; one is 3D";
}

TEST_F(SoundTest, AKeyOutOfRangeStopsTheProgramAndTheLargestKeyPacksToAllOnes)
{
    // 14 bits, 14 bits and 4 bits fill the 32-bit word exactly, so these are the largest parts a
    // key can have.
    EXPECT_EQ(PackSoundKey(0x3FFF, 0x3FFF, 15), 0xFFFFFFFFu);
    TSoundFileRecord record = Effect(1, 0, "x");
    record.k0 = 3;
    record.k1 = 4;
    // One above the largest third part, 15: it needs a fifth bit and would spill into the bits of
    // another part.
    record.k2 = 16;
    ASSERT_TRUE(WriteDefinitionFile({record}));
    // Built by hand because Start expects Init to succeed, while here Init has to raise the fatal
    // error as it reads the record.
    KelSoundManager sounds;
    const FatalResult result = CatchFatal([&sounds] { sounds.Init(0); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Sound key out of range (3,4,16)");
    g_AudioSystem.Close();
}

TEST_F(SoundTest, CountsAndNamesLongerThanTheFileEndTheReading)
{
    ASSERT_TRUE(WriteDefinitionFile({Effect(1, 0, "a.wav"), Effect(2, 0, "b.wav")}));
    // A third record that claims more variants than the file holds.
    FILE* file = std::fopen("sound/nsound.dat", "ab");
    // The first two values are k0 and k1, so the record would be found under (7, 3, 0). The last
    // is the variant count; reserving room for 0x7FFFFFFF variants before checking the file's size
    // would ask for far more memory than the file can justify.
    for (int32_t value : {7, 3, 0, 0, 4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7FFFFFFF})
        WriteLE32(file, value);
    WriteLE32(file, 0x7FFFFFF0); // a name longer than the file
    std::fclose(file);
    KelSoundManager& sounds = Start();
    // The two whole records before the broken one stay usable, and the broken one is not entered
    // even in part.
    EXPECT_NE(sounds.Definitions(7, 1, 0), nullptr);
    EXPECT_NE(sounds.Definitions(7, 2, 0), nullptr);
    EXPECT_EQ(sounds.Definitions(7, 3, 0), nullptr);
}

TEST_F(SoundTest, WeightedChoicePlaysVariantZeroOneOrNothing)
{
    TSoundFileRecord record = Effect(1, 0, "a.wav");
    record.selection = kSelectWeighted;
    record.variants = {{"a.wav", 10, 0, 1, 0.5f}, {"b.wav", 10, 0, 1, 0.3f}};
    ASSERT_TRUE(WriteDefinitionFile({record}));
    KelSoundManager& sounds = Start();
    CSoundDefinition& d = *sounds.Definitions(7, 1, 0)->at(0);
    // The file has two variants but the loaded list has three places, so the length of the list is
    // not the number of variants that can be chosen.
    ASSERT_EQ(d.variants.size(), 3u);
    const struct {
        float r;
        int32_t variant;
    } cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {0.79f, 1}, {0.8f, -1}, {1.0f, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(d.Choose(nullptr, c.r), c.variant) << c.r;
}

TEST_F(SoundTest, CyclingGivesEachInstanceItsOwnTurn)
{
    TSoundFileRecord record = Effect(1, 0, "a.wav");
    record.selection = kSelectCycle;
    record.variants = {{"a.wav", 10, 0, 1, 0}, {"b.wav", 10, 0, 1, 0}, {"c.wav", 10, 0, 1, 0}};
    ASSERT_TRUE(WriteDefinitionFile({record}));
    KelSoundManager& sounds = Start();
    CSoundDefinition& d = *sounds.Definitions(7, 1, 0)->at(0);
    KelSoundInstance* one = sounds.CreateSoundInstance(7, 1, 0);
    KelSoundInstance* two = sounds.CreateSoundInstance(7, 1, 0);
    std::vector<int32_t> turns;
    for (int n = 0; n < 5; ++n)
        turns.push_back(d.Choose(one, 0.0f));
    EXPECT_EQ(turns, (std::vector<int32_t>{0, 1, 2, 0, 1}));
    // The turn is kept in the instance and not in the shared definition: five choices for the
    // first leave the second still at variant 0.
    EXPECT_EQ(d.Choose(two, 0.0f), 0);
    sounds.ReleaseSoundInstance(one);
    sounds.ReleaseSoundInstance(two);
}

TEST_F(SoundTest, AttenuationByMapDistance)
{
    KelSoundManager& sounds = Start();
    const float listener[3] = {0, 0, 0};
    sounds.SetListener(listener, nullptr, false);
    const struct {
        float x;
        float factor;
    } cases[] = {{60, 1.0f}, {1100, 0.0f}, {640, 0.03f}};
    for (const auto& c : cases) {
        const float world[3] = {c.x, 0, 0};
        float converted[3];
        // Attenuation expects a position in sound space, so the map position has to be converted
        // first.
        KelSoundManager::ToSoundSpace(world, converted);
        EXPECT_NEAR(sounds.Attenuation(converted, 10.0f), c.factor, 0.001f) << c.x;
    }
}

TEST_F(SoundTest, PlaysUseTheCategoryVolumeAndMuffling)
{
    // Two seconds long, because the tracking check below depends on the length of the play.
    ASSERT_TRUE(WriteTestWav("a.wav", 22050 * 2, 1000));
    TSoundFileRecord flat = Effect(1, 0, "a.wav");
    flat.placement = 1;
    TSoundFileRecord positioned = Effect(1, 1, "a.wav");
    positioned.is3D = true;
    positioned.placement = 1;
    ASSERT_TRUE(WriteDefinitionFile({flat, positioned}));
    KelSoundManager& sounds = Start();
    sounds.SetVolumeA(0.5f);
    KelSoundInstance* instance = sounds.CreateSoundInstance(7, 1, 0);
    const int flatChannel = sounds.PlayVariant(instance, 0);
    ASSERT_NE(flatChannel, -1);
    // 0.5 x 255 = 127.5, cut to 127.
    EXPECT_EQ(g_AudioSystem.Mixer().Volume(flatChannel), 127);
    // Inside a house while the listener stands outside: a twelfth.
    const float listener[3] = {0, 0, 0};
    sounds.SetListener(listener, nullptr, false);
    // The instance stands on the listener's own point, so distance takes nothing off and the
    // muffling alone is measured: 127.5 / 12 = 10.625, cut to 10.
    sounds.SetInstancePosition(instance, listener, 1);
    const int channel = sounds.PlayVariant(instance, 1);
    ASSERT_NE(channel, -1);
    EXPECT_EQ(g_AudioSystem.Mixer().Volume(channel), int(0.5f * 255.0f / 12.0f));
    EXPECT_TRUE(sounds.TrackedGroup()->Contains(instance)) << "a two-second positioned play is tracked";
    sounds.SetListener(listener, nullptr, true);
    // Setting the position again brings the new listener state to the channel already playing,
    // without a new play.
    sounds.SetInstancePosition(instance, listener, 1);
    EXPECT_EQ(g_AudioSystem.Mixer().Volume(channel), 127) << "the listener went inside";
    EXPECT_EQ(sounds.Requests().size(), 2u);
    // The requests are kept in the order of the plays, so index 1 is the positioned one.
    EXPECT_EQ(sounds.Requests()[1].channel, channel);
    sounds.ReleaseSoundInstance(instance);
    EXPECT_EQ(sounds.LiveInstances(), 0);
}

TEST_F(SoundTest, AStartDelayPlaysOnTheFifthUpdateOrTheTenthWhenSmooth)
{
    ASSERT_TRUE(WriteTestWav("a.wav", 100, 1000));
    TSoundFileRecord record = Effect(1, 0, "a.wav");
    record.startDelay = 5;
    ASSERT_TRUE(WriteDefinitionFile({record}));
    for (const int32_t smooth : {0, 1}) {
        // The configuration lives for one pass of the loop, so the global pointer is cleared
        // before the pass ends.
        CConfig config;
        config.smooth = smooth;
        g_Config = &config;
        KelSoundManager& sounds = Start();
        KelSoundInstance* instance = sounds.CreateSoundInstance(7, 1, 0);
        EXPECT_EQ(sounds.PlayVariant(instance, 0), kSoundQueued);
        // The caller lets go while the play is still waiting; without the queue's own reference
        // the instance would be destroyed before its sound starts.
        sounds.ReleaseSoundInstance(instance);
        EXPECT_EQ(sounds.LiveInstances(), 1) << "the queue holds it";
        int played = 0;
        // Twelve updates leave two to spare after the expected tenth. The update that empties the
        // queue is recorded: the delay of 5 as it stands, or doubled to 10 when smooth is set.
        for (int update = 1; update <= 12 && !played; ++update) {
            sounds.Update();
            if (sounds.DelayedQueue()->entries.empty())
                played = update;
        }
        EXPECT_EQ(played, smooth ? 10 : 5);
        EXPECT_EQ(sounds.LiveInstances(), 0) << "the queue gave its reference back";
        // The updates are called without moving the clock, so even this 100-frame sound, about 4.5
        // ms long, is still playing.
        EXPECT_EQ(g_AudioSystem.Mixer().PlayingCount(), 1);
        g_Config = nullptr;
        m_manager.reset();
    }
}

// A caller told "queued" has no channel to stop: stopping the instance
// drops its queued plays, and stops the loops its queued plays started.
// Short plays started from the queue keep playing, as short plays do.
TEST_F(SoundTest, StoppingAnInstanceDropsItsQueuedPlaysAndStopsTheLoopsTheyStarted)
{
    ASSERT_TRUE(WriteTestWav("a.wav", 100, 1000));
    struct TQueuedCase {
        const char* what;
        bool loop;
        bool is3D;
        bool stopsStarted;
    };
    const TQueuedCase cases[] = {
        {"a flat loop", true, false, true},
        {"an unplaced 3D loop", true, true, true},
        {"a short flat play", false, false, false},
    };
    for (const TQueuedCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSoundFileRecord record = Effect(1, 0, "a.wav");
        // The first half stops before the third update and the second half after it, which
        // separates dropping a waiting play from stopping one that has started.
        record.startDelay = 3;
        record.loop = c.loop;
        record.is3D = c.is3D;
        ASSERT_TRUE(WriteDefinitionFile({record}));
        KelSoundManager& sounds = Start();
        KelSoundInstance* instance = sounds.CreateSoundInstance(7, 1, 0);
        ASSERT_EQ(sounds.PlayVariant(instance, 0), kSoundQueued);
        sounds.StopInstance(instance);
        EXPECT_TRUE(sounds.DelayedQueue()->entries.empty()) << "the queued play is dropped";
        // Five updates go past the delay of 3, so a play left in the queue would have started by
        // now.
        for (int update = 0; update < 5; ++update)
            sounds.Update();
        EXPECT_EQ(g_AudioSystem.Mixer().PlayingCount(), 0);

        ASSERT_EQ(sounds.PlayVariant(instance, 0), kSoundQueued);
        for (int update = 0; update < 3; ++update)
            sounds.Update();
        ASSERT_TRUE(sounds.DelayedQueue()->entries.empty());
        ASSERT_EQ(g_AudioSystem.Mixer().PlayingCount(), 1) << "the queued play started";
        sounds.StopInstance(instance);
        // Stopping cuts the two loops, which would never end by themselves; the short play runs
        // on, so one channel stays busy.
        EXPECT_EQ(g_AudioSystem.Mixer().PlayingCount(), c.stopsStarted ? 0 : 1);
        EXPECT_EQ(sounds.ReleaseSoundInstance(instance), 0) << "the queue gave its references back";
        EXPECT_EQ(sounds.LiveInstances(), 0);
        // Manager and output are both taken down, so no channel of this case is counted in the
        // next.
        m_manager.reset();
        g_AudioSystem.Close();
    }
}

TEST_F(SoundTest, TheLastReleaseOfALoopStopsItsChannel)
{
    ASSERT_TRUE(WriteTestWav("loop.wav", 100, 1000));
    TSoundFileRecord record = Effect(1, 0, "loop.wav");
    record.is3D = true;
    record.loop = true;
    ASSERT_TRUE(WriteDefinitionFile({record}));
    KelSoundManager& sounds = Start();
    KelSoundInstance* instance = sounds.CreateSoundInstance(7, 1, 0);
    const float at[3] = {10, 0, 10};
    sounds.SetInstancePosition(instance, at, 0);
    const int channel = sounds.PlayVariant(instance, 0);
    ASSERT_NE(channel, -1);
    // Stands for a second holder: the count is 2, the first release returns 1 and the second
    // returns 0.
    ++instance->references;
    EXPECT_EQ(sounds.ReleaseSoundInstance(instance), 1);
    EXPECT_TRUE(g_AudioSystem.IsPlaying(channel)) << "another holder remains";
    EXPECT_EQ(sounds.ReleaseSoundInstance(instance), 0);
    // A loop has no end of its own, and once the last holder is gone nobody could stop it. The
    // instance must not be used from here on.
    EXPECT_FALSE(g_AudioSystem.IsPlaying(channel));
}

TEST_F(SoundTest, UnknownKeysAndAnUnstartedManagerDoNothing)
{
    ASSERT_TRUE(WriteDefinitionFile({Effect(1, 0, "a.wav")}));
    // Never given Init, as when sound is switched off; callers may still use it and get null or -1
    // back.
    KelSoundManager off;
    EXPECT_EQ(off.CreateSoundInstance(7, 1, 0), nullptr) << "sound off: never started";
    EXPECT_EQ(off.PlayVariant(nullptr, 0), -1);
    KelSoundManager& sounds = Start();
    EXPECT_EQ(sounds.CreateSoundInstance(7, 9, 0), nullptr);
    // Creating an instance for an unknown key gives null, so callers may pass that null on to
    // these calls without checking it.
    sounds.PlayVariant(nullptr, 0);
    sounds.SetInstancePosition(nullptr, nullptr, 0);
    sounds.StopInstance(nullptr);
    EXPECT_EQ(sounds.ReleaseSoundInstance(nullptr), 0);
    // The definition loads although a.wav was never written; a missing file shows up when the
    // sound is played, not when the instance is created.
    KelSoundInstance* instance = sounds.CreateSoundInstance(7, 1, 0);
    EXPECT_EQ(sounds.PlayVariant(instance, 0), -1) << "the file is missing";
    EXPECT_EQ(sounds.PlayVariant(instance, 4), -1) << "no such sub-key";
    sounds.ReleaseSoundInstance(instance);
}

TEST_F(SoundTest, WeightedPlaysDrawFromTheGamesGenerator)
{
    ASSERT_TRUE(WriteTestWav("a.wav", 100, 1000));
    TSoundFileRecord record = Effect(1, 0, "a.wav");
    record.selection = kSelectWeighted;
    // One variant with weight 0.5, so the upper half of the range chooses nothing.
    record.variants = {{"a.wav", 10, 0, 1, 0.5f}};
    ASSERT_TRUE(WriteDefinitionFile({record}));
    KelSoundManager& sounds = Start();
    sounds.SetRandom(FixedRandom);
    KelSoundInstance* instance = sounds.CreateSoundInstance(7, 1, 0);
    // The draw is scaled to a fraction before the choice: 100 comes out below 0.5 and plays, 20000
    // comes out above it.
    g_fixedRandom = 100;
    EXPECT_NE(sounds.PlayVariant(instance, 0), -1);
    g_fixedRandom = 20000;
    EXPECT_EQ(sounds.PlayVariant(instance, 0), -1) << "above the total weight: silence";
    sounds.ReleaseSoundInstance(instance);
}
