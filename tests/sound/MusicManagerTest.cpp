/*
 * Runs the music manager on simulated time and checks which tracks and ambiences are listed, how
 * loud they are and when they change. Each test writes its WAV files and music.dat with
 * WriteMusic, calls Start, then moves time on with Advance in milliseconds and reads the manager's
 * lists. Music.dat has to exist before Start. The fixture supplies the hour of day and the region
 * names through globals that the sound code reads.
 */
#include "SoundTestSupport.h"

#include "core/TimeOfDay.h"
#include "sound/MusicManager.h"
#include "sound/SoundWorld.h"

namespace {

// Writes 60-second music tracks, longer than the simulated time in any test here, so a track
// vanishing from a list comes from a fade and not from its end.
bool WriteMusic(const std::vector<TMusicFileRegion>& regions)
{
    for (const char* name : {"wav/music/day.wav", "wav/music/night.wav", "wav/music/title.wav"})
        if (!WriteTestWav(name, 22050 * 60, 1000))
            return false;
    if (!WriteTestWav("wav/ambience/wind.wav", 22050, 500))
        return false;
    std::filesystem::create_directories("sound");
    FILE* file = std::fopen("sound/music.dat", "wb");
    const bool ok = file && WriteMusicFile(file,
                                           {{"Day", "day.wav", {{1, 2}}}, {"Night", "night.wav", {}},
                                            {"Title", "title.wav", {}}},
                                           {{"Wind", "wind.wav", {}}}, regions);
    // fclose is called before ok is looked at, so the file is closed even when writing failed, and
    // a failed close also counts as failure.
    return file && std::fclose(file) == 0 && ok;
}

TMusicFileRegion DefaultRegion()
{
    TMusicFileRegion region;
    region.name = "Default";
    region.dayMusic = {{"Day", 1.0f}};
    region.nightMusic = {{"Night", 1.0f}};
    region.dayAmbience = {{"Wind", 1.0f}};
    return region;
}

// Index 0 maps to "Cave", the name a region in music.dat must carry to be picked by EnterRegion(0,
// 0).
const char* MusicRegionName(int32_t kind, int32_t index)
{
    return kind == kMusicRegionKind && index == 0 ? "Cave" : nullptr;
}

int32_t MusicRegionCount(int32_t kind)
{
    return kind == kMusicRegionKind ? 1 : 0;
}

class MusicTest : public SoundTest {
protected:
    MusicTest()
    {
        m_time.m_hour = 12;
        g_TimeOfDay = &m_time;
        g_SoundWorldHooks.regionCount = MusicRegionCount;
        g_SoundWorldHooks.regionName = MusicRegionName;
    }
    // The global points into this object, so it is cleared before m_time is destroyed.
    ~MusicTest() override { g_TimeOfDay = nullptr; }
    SMMusicManager& Music() { return *m_manager->MusicManager(); }
    // Puts a space after each name, in list order: one track gives "Day ", an empty list gives "".
    std::string Playing(const std::list<SMAmbienceEntry*>& list) const
    {
        std::string names;
        for (const SMAmbienceEntry* entry : list)
            names += entry->name + " ";
        return names;
    }

    CTimeOfDay m_time;
    CHookSnapshot m_hooks;
};

} // namespace

TEST_F(MusicTest, TheDefaultRegionStartsItsDayTrackAndFadesItInOverThreeSeconds)
{
    ASSERT_TRUE(WriteMusic({DefaultRegion()}));
    Start();
    ASSERT_TRUE(Music().IsLoaded());
    ASSERT_NE(Music().CurrentRegion(), nullptr);
    Advance(10); // arms the music timer at once
    Advance(10); // the timer passed: a track is chosen
    EXPECT_EQ(Playing(Music().MusicList()), "Day ");
    const SMAmbienceEntry* day = Music().MusicList().front();
    EXPECT_EQ(day->volume, 0.0f);
    // Half of the 3000 ms fade gives 0.5; the second half reaches 1.0 and clears the fading flag.
    Advance(1500);
    EXPECT_NEAR(day->volume, 0.5f, 0.01f);
    Advance(1500);
    EXPECT_EQ(day->volume, 1.0f);
    EXPECT_FALSE(day->fading);
}

TEST_F(MusicTest, AMenuSwitchesToTheTitleAndBack)
{
    ASSERT_TRUE(WriteMusic({DefaultRegion()}));
    Start();
    Advance(10);
    Advance(10);
    for (int n = 0; n < 4; ++n)
        Advance(1000);
    m_manager->SetMenuActive(true);
    EXPECT_EQ(Playing(Music().TitleList()), "Title ") << "the title fades in at once";
    // Looked up while the track still plays, because the entry is read again after it has left the
    // list.
    const SMAmbienceEntry* day = Music().FindMusic("Day");
    for (int n = 0; n < 4; ++n)
        Advance(1000);
    EXPECT_TRUE(Music().MusicList().empty()) << "the day track faded out and closed";
    EXPECT_EQ(day->stream, nullptr);
    EXPECT_EQ(Music().TitleList().front()->volume, 1.0f);
    m_manager->SetMenuActive(false);
    for (int n = 0; n < 4; ++n)
        Advance(1000);
    EXPECT_TRUE(Music().TitleList().empty());
    EXPECT_EQ(Playing(Music().MusicList()), "Day ") << "a track of the region starts again";
}

TEST_F(MusicTest, VoicesHalveTheMusicUntilTheLastEnds)
{
    ASSERT_TRUE(WriteMusic({DefaultRegion()}));
    Start();
    Advance(10);
    Advance(10);
    for (int n = 0; n < 4; ++n)
        Advance(1000);
    m_manager->SetVoiceActive(true);
    m_manager->SetVoiceActive(true);
    // Two starts and one end leave one voice active, so the music stays at half volume.
    m_manager->SetVoiceActive(false);
    for (int n = 0; n < 4; ++n)
        Advance(1000);
    EXPECT_EQ(Music().MusicList().front()->volume, 0.5f);
    m_manager->SetVoiceActive(false);
    m_manager->SetVoiceActive(false);
    EXPECT_EQ(Music().VoiceCounter(), 0) << "never below 0";
    for (int n = 0; n < 4; ++n)
        Advance(1000);
    EXPECT_EQ(Music().MusicList().front()->volume, 1.0f);
}

TEST_F(MusicTest, TheDayChangeIsSeenAtNineWhileAtEightTheDayTrackIsChosenAndRegionsSettleForFiveSeconds)
{
    TMusicFileRegion cave;
    cave.name = "Cave";
    cave.dayMusic = {{"Night", 1.0f}};
    ASSERT_TRUE(WriteMusic({DefaultRegion(), cave}));
    // The two rules differ only at 8: a track chosen then is a day track, but a running night
    // track is not yet replaced.
    const struct {
        int32_t hour;
        bool choosesDay, countsAsDayForTheChange;
    } hours[] = {{7, false, false}, {8, true, false}, {9, true, true}, {19, true, true}, {20, false, false}};
    for (const auto& at : hours) {
        EXPECT_EQ(IsMusicDayHour(at.hour), at.choosesDay) << at.hour;
        EXPECT_EQ(IsMusicDayChangeHour(at.hour), at.countsAsDayForTheChange) << at.hour;
    }
    m_time.m_hour = 7;
    Start();
    Advance(10);
    Advance(10);
    EXPECT_EQ(Playing(Music().MusicList()), "Night ");
    m_time.m_hour = 8;
    Advance(10);
    EXPECT_EQ(Playing(Music().MusicList()), "Night ") << "from 7 to 8 no change is seen";
    m_time.m_hour = 9;
    Advance(10);
    // Both names are listed because the night track is still fading out while the day track comes
    // in.
    EXPECT_EQ(Playing(Music().MusicList()), "Night Day ") << "the change to day is seen at 9";
    for (int n = 0; n < 4; ++n)
        Advance(1000);
    // Into the cave and out again within five seconds: nothing changes.
    m_manager->EnterRegion(0, 0);
    // 2000 ms is short of the five-second settling time, so the cave never becomes current; the
    // later 6000 ms stay is long enough.
    Advance(2000);
    m_manager->LeaveRegion(0, 0);
    m_manager->EnterRegion(-1, 0);
    Advance(6000);
    EXPECT_EQ(Music().CurrentRegion()->name, "Default");
    m_manager->EnterRegion(0, 0);
    Advance(6000);
    EXPECT_EQ(Music().CurrentRegion()->name, "Cave");
}

TEST_F(MusicTest, MutingFadesEverythingOut)
{
    ASSERT_TRUE(WriteMusic({DefaultRegion()}));
    Start();
    Advance(10);
    Advance(10);
    Advance(1000);
    // Muting arrives about a third of the way into the fade-in, so a track that has not reached
    // full volume must fade out too.
    m_manager->SetMuted(1);
    for (int n = 0; n < 4; ++n)
        Advance(1000);
    EXPECT_TRUE(Music().MusicList().empty());
    EXPECT_TRUE(Music().AmbienceList().empty());
    EXPECT_TRUE(m_manager->IsMuted());
    m_manager->SetMuted(0);
    EXPECT_FALSE(m_manager->IsMuted());
}
