// The questions of the load and save windows answer the mouse in the
// running program on the sample tree, and a save from the main menu leaves
// no window behind: Ctrl+F5 saves "a1"; the hero walks; Ctrl+F5 again with
// "a1" asks to overwrite, a click on Cancel closes the question and the
// window takes the name "a2", which Enter saves; Ctrl+F5 with "a1" asks
// again and a click on Ok overwrites it; the main menu's Load game window
// asks before loading over the running game and a click on Ok loads "a1"
// and closes the menu; then, over a game paused with the HUD's pause
// button, the main menu's Save game saves "b1", the window goes at once,
// and Ctrl+F6 opens the load window (not frozen under the pause screen)
// with the three saves listed. Every shown frame is compared with the
// hashes kept in golden/.
#include "SaveRunSupport.h"
#include "WorldPlayback.h"

#include "support/SampleTree.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kQuestionsGoldenFile = "save_questions_frames.txt";
constexpr int kQuestionsEscape = 27;
// The questions stand centred on the 800 x 600 screen, 320 wide with Ok and
// Cancel side by side at their bottom.
constexpr int32_t kSqQuestionOkX = 400 - 160 + 99 + 10;
constexpr int32_t kSqQuestionCancelX = 400 - 160 + 164 + 10;
constexpr int32_t kSqQuestionButtonY = 314;
// The main menu's LOAD and SAVE entries.
constexpr int32_t kSqMenuLoadY = 330;
constexpr int32_t kSqMenuSaveY = 370;
// The HUD's pause button (the ninth).
constexpr int32_t kSqHudPauseX = (800 - 660) / 2 + 18 + 52 * 8 + 16;
constexpr int32_t kSqHudButtonsY = 600 - 101 + 56 + 16;
// The walk's goal, down-left of the hero.
constexpr int32_t kSqWalkX = playback::kCentreX - 64, kSqWalkY = playback::kCentreY + 32;

constexpr int kSqWalkFrame = 12;
constexpr int kSqCancelPress = 27;
constexpr int kSqOkPress = 49;
constexpr int kSqLoadPress = 61;
constexpr int kSqLoadOkPress = 73;
constexpr int kSqPauseFrame = 82;
constexpr int kSqSavePress = 91;
constexpr int kQuestionsFrames = 116;

// Buttons and entries take the button going down in one frame and up in
// the next; the pointer rests on them a frame before.
struct TQuestionsStep {
    int frame;
    bool down;
    int32_t x, y;
};
constexpr TQuestionsStep kQuestionsSteps[] = {
    {0, false, 600, 100},
    {kSqCancelPress - 1, false, kSqQuestionCancelX, kSqQuestionButtonY},
    {kSqCancelPress, true, kSqQuestionCancelX, kSqQuestionButtonY},
    {kSqCancelPress + 1, false, kSqQuestionCancelX, kSqQuestionButtonY},
    {kSqCancelPress + 2, false, 600, 100},
    {kSqOkPress - 1, false, kSqQuestionOkX, kSqQuestionButtonY},
    {kSqOkPress, true, kSqQuestionOkX, kSqQuestionButtonY},
    {kSqOkPress + 1, false, kSqQuestionOkX, kSqQuestionButtonY},
    {kSqOkPress + 2, false, 600, 100},
    {kSqLoadPress - 1, false, 400, kSqMenuLoadY},
    {kSqLoadPress, true, 400, kSqMenuLoadY},
    {kSqLoadPress + 1, false, 400, kSqMenuLoadY},
    {kSqLoadPress + 2, false, 600, 100},
    {kSqLoadOkPress - 1, false, kSqQuestionOkX, kSqQuestionButtonY},
    {kSqLoadOkPress, true, kSqQuestionOkX, kSqQuestionButtonY},
    {kSqLoadOkPress + 1, false, kSqQuestionOkX, kSqQuestionButtonY},
    {kSqLoadOkPress + 2, false, 600, 100},
    {kSqSavePress - 1, false, 400, kSqMenuSaveY},
    {kSqSavePress, true, 400, kSqMenuSaveY},
    {kSqSavePress + 1, false, 400, kSqMenuSaveY},
    {kSqSavePress + 2, false, 600, 100},
};

TMouseState QuestionsMouse(int frame)
{
    if (frame == kSqWalkFrame)
        return playback::ClickAt(kSqWalkX, kSqWalkY);
    if (frame == kSqPauseFrame)
        return playback::ClickAt(kSqHudPauseX, kSqHudButtonsY);
    return playback::StepMouse(kQuestionsSteps, frame);
}

std::vector<playback::TPlaybackKey> QuestionsKeys()
{
    constexpr int kBackspace = 8;
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, 4, "a1");
    // Overwriting asks; after Cancel the name becomes "a2", saved at once.
    playback::AddSaveKeys(keys, 16, "a1");
    keys.push_back({31, kBackspace, 0});
    keys.push_back({32, '2', 0});
    keys.push_back({33, playback::kEnter, 0});
    // Asked again, Ok overwrites "a1".
    playback::AddSaveKeys(keys, 38, "a1");
    // The main menu's load window: the name, Enter, then the question.
    keys.push_back({56, kQuestionsEscape, 0});
    keys.push_back({66, 'A', 0});
    keys.push_back({67, '1', 0});
    keys.push_back({68, playback::kEnter, 0});
    // The menu's Save game over the paused game.
    keys.push_back({86, kQuestionsEscape, 0});
    keys.push_back({96, 'B', 0});
    keys.push_back({97, '1', 0});
    keys.push_back({98, playback::kEnter, 0});
    keys.push_back({104, playback::kF6, playback::kCtrl});
    keys.push_back({112, kQuestionsEscape, 0});
    return keys;
}

// The load/save window ("LoadSavePlate" of "disc.bmg", centred): its frame
// corners in one colour and its inside in another. -1 when it is not
// shown, else the number of its list's rows that hold a name.
int ListedSaves(const RgbPicture& picture)
{
    const int left = (800 - 580) / 2, top = (600 - 374) / 2;
    const auto at = [&](int x, int y) { return playback::PixelAt(picture, left + x, top + y); };
    const uint32_t edge = at(0, 0), inside = at(3, 3);
    if (edge == inside || at(579, 0) != edge || at(0, 373) != edge || at(579, 373) != edge)
        return -1;
    // Names stand in bands of inked lines, one band a row.
    int rows = 0;
    bool inBand = false;
    for (int y = 0; y < kSampleLoadSaveListHeight; ++y) {
        bool inked = false;
        for (int x = 0; x < 60 && !inked; ++x)
            inked = at(kSampleLoadSaveListX + x, kSampleLoadSaveListY + y) != inside;
        rows += inked && !inBand ? 1 : 0;
        inBand = inked;
    }
    return rows;
}

} // namespace

TEST_F(ShellTest, TheSaveAndLoadQuestionsAnswerTheMouseAndAMenuSaveLeavesNoWindow)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("questions.rec", kQuestionsFrames, QuestionsMouse, QuestionsKeys());
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "questions.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // Cancel left the window to take another name.
    EXPECT_TRUE(std::filesystem::exists("savegames/a2/quickinfo.000")) << "the click on Cancel did not answer";
    // Ok overwrote "a1" after the walk: the hero stands off the start.
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/a1/data.000", hero));
    const int32_t startX = kSampleFloorColumn * 64 + 2 * 64, startY = kSampleFloorRow * 64 + 2 * 64 + kCellUnits / 2;
    EXPECT_NE(std::pair(hero.agent.CellX(), hero.agent.CellY()), std::pair(CellU(startX, startY), CellV(startY)))
        << "the click on Ok did not overwrite the save";
    // The menu's Save game was reached only once its load window had gone
    // with the load.
    EXPECT_TRUE(std::filesystem::exists("savegames/b1/quickinfo.000")) << "the click on Ok did not load";

    // The menu's save window (two saves listed) is followed by frames
    // without a window until Ctrl+F6 shows the load window with all three.
    std::vector<int> listed;
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        if (picture.width == 800u)
            listed.push_back(ListedSaves(picture));
    }
    const auto three = std::find(listed.begin(), listed.end(), 3);
    ASSERT_NE(three, listed.end()) << "no frame lists the three saves";
    const auto two = std::find(std::make_reverse_iterator(three), listed.rend(), 2);
    ASSERT_NE(two, listed.rend()) << "no frame shows the menu's save window";
    EXPECT_TRUE(std::all_of(two.base(), three, [](int rows) { return rows < 0; }))
        << "a window stayed after the save";
    EXPECT_GT(three - two.base(), 0);

    playback::ExpectGoldenFrames(HashFrameFiles(files), kQuestionsGoldenFile);
}
