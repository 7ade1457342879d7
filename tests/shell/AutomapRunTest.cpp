// The automap and the minimap on the sample game as a player sees them: the
// HUD's minimap button shows the minimap over the world, the diary button's
// first press opens the automap with the sample map's tiles, the add-note
// button and a click place a note whose typed text Enter keeps (and writes to
// "dat\usernotes.bin" of the user's data folder, with the story's notes of
// the diary flags, two of them shown by the story at its start), Escape
// closes the automap; the
// automap's monster-log tab opens the diary at that page, whose own tabs
// turn to the statistics, the quest log (the story's quest marked) and the
// journal.
// Every shown frame is compared with the hashes kept in golden/.
#include "WorldPlayback.h"

#include "menus/UserNotes.h"
#include "platform/win32/UserDataPath.h"

#include "support/SampleTree.h"
#include "tools/datawriters/SampleDiary.h"
#include "tools/datawriters/SampleWorld.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kAutomapGoldenFile = "automap_frames.txt";
constexpr int kAutomapEscape = 27;
// The HUD's buttons on the 800 x 600 screen: the minimap (the seventh) and
// the diary (the eleventh).
constexpr int kHudLeftEdge = (800 - 660) / 2;
constexpr int kHudButtonsY = 600 - 101 + 56 + 16;
constexpr int kHudMinimapX = kHudLeftEdge + 18 + 52 * 6 + 16;
constexpr int kHudDiaryX = kHudLeftEdge + 18 + 52 * 10 + 16;
// The automap's bar stands at y 500 on an 800 wide screen; its add-note
// button at (130, 8).
constexpr int kAddNoteX = 130 + 20;
constexpr int kAddNoteY = 500 + 8 + 10;
constexpr int kNoteX = 300;
constexpr int kNoteY = 300;
constexpr int kMinimapClick = 6;
constexpr int kDiaryClick = 12;
constexpr int kAddNoteClick = 18;
constexpr int kPlaceClick = 22;
constexpr int kTypeFrame = 26;
constexpr int kEnterFrame = 32;
constexpr int kEscapeFrame = 38;
constexpr int kAutomapFrames = 46;

// The automap takes button changes: pressed in one frame, let go in the next.
TMouseState AutomapMouse(int frame)
{
    switch (frame) {
    case kMinimapClick: return playback::ClickAt(kHudMinimapX, kHudButtonsY);
    case kDiaryClick: return playback::ClickAt(kHudDiaryX, kHudButtonsY);
    case kAddNoteClick: return playback::PressedAt(kAddNoteX, kAddNoteY);
    case kAddNoteClick + 1: return playback::RestingAt(kAddNoteX, kAddNoteY);
    case kPlaceClick: return playback::PressedAt(kNoteX, kNoteY);
    case kPlaceClick + 1: return playback::RestingAt(kNoteX, kNoteY);
    default: return playback::RestingAt(600, 400);
    }
}

uint32_t AutomapPixel(const RgbPicture& picture, uint32_t x, uint32_t y)
{
    const size_t at = (size_t(y) * picture.width + x) * 3;
    return uint32_t(picture.rgb[at]) << 16 | uint32_t(picture.rgb[at + 1]) << 8 | picture.rgb[at + 2];
}

// A pixel the shroud still covers on the background: 0x0821 in 5-6-5.
bool IsShrouded(uint32_t c)
{
    const uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r >= 6 && r <= 12 && g >= 2 && g <= 6 && b >= 6 && b <= 12;
}

// Half of the middle row over the sample's background is shrouded ground.
bool ShowsAutomap(const RgbPicture& picture)
{
    int shrouded = 0, samples = 0;
    for (uint32_t x = 64; x < 576; x += 8, ++samples)
        shrouded += IsShrouded(AutomapPixel(picture, x, 250)) ? 1 : 0;
    return shrouded * 2 >= samples;
}

// Half of the minimap's square at (568, 32) is shrouded ground.
bool ShowsMinimap(const RgbPicture& picture)
{
    int shrouded = 0, samples = 0;
    for (uint32_t y = 36; y < 220; y += 8)
        for (uint32_t x = 572; x < 756; x += 8, ++samples)
            shrouded += IsShrouded(AutomapPixel(picture, x, y)) ? 1 : 0;
    return shrouded * 2 >= samples;
}

} // namespace

TEST_F(ShellTest, TheAutomapShowsTheSampleMapTakesANoteAndTheMinimapShowsOnTheHud)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {
        {kTypeFrame, 'W', 0}, {kTypeFrame + 1, 'E', 0}, {kTypeFrame + 2, 'L', 0}, {kTypeFrame + 3, 'L', 0},
        {kEnterFrame, playback::kEnter, 0}, {kEscapeFrame, kAutomapEscape, 0}};
    playback::WritePlayback("automap.rec", kAutomapFrames, AutomapMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "automap.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    std::vector<bool> automap;
    std::vector<bool> minimap;
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        if (picture.width != 800u)
            continue;
        automap.push_back(ShowsAutomap(picture));
        minimap.push_back(ShowsMinimap(picture));
    }
    ASSERT_GE(automap.size(), size_t(kAutomapFrames));
    const size_t start = automap.size() - size_t(kAutomapFrames);
    EXPECT_FALSE(automap[start + 2]);
    EXPECT_FALSE(minimap[start + 2]);
    EXPECT_TRUE(minimap[start + kMinimapClick + 3]) << "the HUD's button shows the minimap";
    EXPECT_TRUE(automap[start + kDiaryClick + 3]) << "the diary button's first press opens the automap";
    EXPECT_TRUE(automap[start + kEnterFrame + 2]);
    EXPECT_FALSE(automap[start + kEscapeFrame + 3]) << "Escape closes it";
    EXPECT_TRUE(minimap[start + kEscapeFrame + 3]) << "the minimap stays on the HUD";

    CUserNotes written;
    ASSERT_TRUE(written.Load(UserDataPath(kUserNotesFile, false).c_str())) << "the note was written";
    EXPECT_FALSE(std::filesystem::exists("dat/usernotes.bin")) << "written into the installed tree";
    ASSERT_EQ(written.Count(kPlayerNotes), 1);
    const TUserNote* note = written.Note(kPlayerNotes, 0);
    ASSERT_NE(note->text, nullptr);
    EXPECT_EQ(*note->text, "well");
    EXPECT_EQ(note->shown, 1);

    // The story's notes of "dat\diary_flags.txt": the story showed the
    // gate's and placed the well's; the butts' stays hidden.
    ASSERT_EQ(written.Count(kStoryNotes), 3);
    constexpr int32_t kFloorLeft = kSampleFloorColumn * 64, kFloorTop = kSampleFloorRow * 64;
    const struct {
        int32_t key, shown, x, y;
    } kStoryNoteCases[] = {
        {kSampleGateNote, 1, kFloorLeft + 32, kFloorTop + 32},
        {kSampleWellNote, 1, kFloorLeft + 3 * 64, kFloorTop + 3 * 64},
        {kSampleButtsNote, 0, kFloorLeft - 9 * 64, kFloorTop + 2 * 64},
    };
    for (int n = 0; n < 3; ++n) {
        const TUserNote* story = written.Note(kStoryNotes, n);
        SCOPED_TRACE(n);
        EXPECT_EQ(story->key, kStoryNoteCases[n].key);
        EXPECT_EQ(story->shown, kStoryNoteCases[n].shown);
        EXPECT_EQ(story->position, PackNotePosition(kStoryNoteCases[n].x, kStoryNoteCases[n].y));
        EXPECT_EQ(story->map, 0);
    }

    playback::ExpectGoldenFrames(HashFrameFiles(files), kAutomapGoldenFile);
}

namespace {

constexpr const char* kDiaryTabGoldenFile = "automap_diary_frames.txt";
// The automap's tab of the monster log: its bar's button at (130, 40).
constexpr int kMonsterTabX = 130 + 20;
constexpr int kMonsterTabY = 500 + 40 + 10;
// Then the diary's own tabs at its right: the statistics page, the quest
// log and the journal.
constexpr int kDiaryTabX = 520;
constexpr int kStatisticsTabY = 160;
constexpr int kQuestTabY = 70;
constexpr int kJournalTabY = 100;
constexpr int kTabDiaryClick = 6;
constexpr int kTabClick = 14;
constexpr int kStatisticsClick = 22;
constexpr int kQuestClick = 30;
constexpr int kJournalClick = 38;
constexpr int kTabFrames = 46;

TMouseState DiaryTabMouse(int frame)
{
    switch (frame) {
    case kTabDiaryClick: return playback::ClickAt(kHudDiaryX, kHudButtonsY);
    case kTabClick: return playback::PressedAt(kMonsterTabX, kMonsterTabY);
    case kTabClick + 1: return playback::RestingAt(kMonsterTabX, kMonsterTabY);
    default: break;
    }
    for (auto [click, y] : {std::pair{kStatisticsClick, kStatisticsTabY}, {kQuestClick, kQuestTabY},
                            {kJournalClick, kJournalTabY}}) {
        if (frame == click - 2 || frame == click - 1 || frame == click + 1)
            return playback::RestingAt(kDiaryTabX, y);
        if (frame == click)
            return playback::PressedAt(kDiaryTabX, y);
    }
    return playback::RestingAt(600, 400);
}

// The quest log's red marker beside the marked quest, with the page's
// button that jumps to it: two of the sample's 16 x 16 marker pictures.
bool ShowsQuestMarker(const RgbPicture& picture)
{
    int red = 0;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint32_t c = AutomapPixel(picture, x, y);
            red += (c >> 16) >= 200 && ((c >> 8) & 0xFF) < 70 && (c & 0xFF) < 70 ? 1 : 0;
        }
    return red >= 250;
}

} // namespace

TEST_F(ShellTest, TheAutomapsMonsterLogTabOpensTheDiaryWhoseTabsTurnToTheStatisticsQuestsAndJournal)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("diarytab.rec", kTabFrames, DiaryTabMouse, {});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "diarytab.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> automap = playback::FramesShowing(files, ShowsAutomap);
    const std::vector<bool> marker = playback::FramesShowing(files, ShowsQuestMarker);
    ASSERT_GE(automap.size(), size_t(kTabFrames));
    const size_t start = automap.size() - size_t(kTabFrames);
    EXPECT_TRUE(automap[start + kTabClick - 1]) << "the diary button's first press opens the automap";
    EXPECT_FALSE(automap[start + kStatisticsClick]) << "the tab closes the automap";
    EXPECT_FALSE(marker[start + kQuestClick - 1]);
    EXPECT_TRUE(marker[start + kJournalClick - 1]) << "the story's quest is marked in the quest log";
    EXPECT_FALSE(marker.back()) << "the journal has no marker";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kDiaryTabGoldenFile);
}
