// The NPC and location editors in the running program on the sample tree,
// started with "-editor": World, Goto... and Location bring the well to the
// middle of the view; Mode and NPCs select the NPC editor, Extra and Move
// Npc its moving, and the wanderer at the well is dragged away, which moves
// and saves its story location. Keypad 8 selects the location editor,
// space opens its list, New adds a location in the middle of the view and
// the name typed with Enter saves it. The written files are read back;
// every shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleMap.h"
#include "world/LocationList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kEditorNpcGoldenFile = "editor_npc_frames.txt";
constexpr int kEditorNpcFrames = 78;
constexpr int kNpcRunVkNumpad8 = 0x68;

// The bar's menus and the items the run picks; the lookup's well and
// Choose; the location list's New.
constexpr int32_t kNpcRunBarRowY = 7;
constexpr int32_t kNpcRunBarWorldX = 60, kNpcRunBarGotoX = 70, kNpcRunBarGotoY = 102, kNpcRunBarLocationX = 230, kNpcRunBarLocationY = 115;
constexpr int32_t kNpcRunLookupWellX = 100, kNpcRunLookupWellY = 52, kNpcRunLookupChooseX = 75, kNpcRunLookupChooseY = 337;
constexpr int32_t kNpcRunBarModeX = 108, kNpcRunBarNpcsX = 118, kNpcRunBarNpcsY = 115;
constexpr int32_t kNpcRunBarExtraX = 158, kNpcRunBarMoveNpcX = 170, kNpcRunBarMoveNpcY = 50;
constexpr int32_t kNpcRunBarListY = 23;
constexpr int32_t kNpcRunListNewX = 258, kNpcRunListNewY = 336;
// The well in the middle of the view, and where its wanderer is dropped.
constexpr int32_t kNpcRunWellX = 400, kNpcRunWellY = 300;
constexpr int32_t kNpcRunDropX = 460, kNpcRunDropY = 340;
constexpr int kNpcRunPressFrame = 46;

struct TNpcRunClick {
    int frame;
    int32_t x, y;
};
constexpr TNpcRunClick kNpcRunClicks[] = {
    {5, kNpcRunBarWorldX, kNpcRunBarRowY},        {9, kNpcRunBarGotoX, kNpcRunBarGotoY},         {13, kNpcRunBarLocationX, kNpcRunBarLocationY},
    {18, kNpcRunLookupWellX, kNpcRunLookupWellY}, {22, kNpcRunLookupChooseX, kNpcRunLookupChooseY}, {28, kNpcRunBarModeX, kNpcRunBarRowY},
    {32, kNpcRunBarNpcsX, kNpcRunBarNpcsY},       {36, kNpcRunBarExtraX, kNpcRunBarRowY},        {40, kNpcRunBarMoveNpcX, kNpcRunBarMoveNpcY},
    {58, kNpcRunBarExtraX, kNpcRunBarRowY},   {61, kNpcRunBarMoveNpcX, kNpcRunBarListY},
    {65, kNpcRunListNewX, kNpcRunListNewY},
};

TMouseState EditorNpcMouse(int frame)
{
    // The drag: pressed on the wanderer, moved over three frames, let go.
    if (frame == kNpcRunPressFrame) {
        TMouseState mouse = playback::RestingAt(kNpcRunWellX, kNpcRunWellY);
        mouse.leftDown = 1;
        mouse.leftDownX = kNpcRunWellX;
        mouse.leftDownY = kNpcRunWellY;
        return mouse;
    }
    if (frame > kNpcRunPressFrame && frame <= kNpcRunPressFrame + 3) {
        const int step = frame - kNpcRunPressFrame;
        return playback::DraggedTo(kNpcRunWellX, kNpcRunWellY, kNpcRunWellX + (kNpcRunDropX - kNpcRunWellX) * step / 3,
                                   kNpcRunWellY + (kNpcRunDropY - kNpcRunWellY) * step / 3);
    }
    if (frame > kNpcRunPressFrame + 3 && frame < kNpcRunPressFrame + 8)
        return playback::RestingAt(kNpcRunDropX, kNpcRunDropY);
    const TNpcRunClick* at = nullptr;
    for (const TNpcRunClick& click : kNpcRunClicks)
        if (click.frame <= frame + 1)
            at = &click;
    if (!at)
        return playback::RestingAt(kNpcRunWellX, kNpcRunWellY + 100);
    TMouseState mouse = playback::RestingAt(at->x, at->y);
    if (at->frame == frame) {
        mouse.leftDown = 1;
        mouse.leftDownX = at->x;
        mouse.leftDownY = at->y;
    }
    return mouse;
}

std::vector<playback::TPlaybackKey> EditorNpcKeys()
{
    std::vector<playback::TPlaybackKey> keys = {{55, kNpcRunVkNumpad8, 0}};
    int frame = 68;
    for (char c : std::string("POND"))
        keys.push_back({frame++, c, 0});
    keys.push_back({frame, playback::kEnter, 0});
    return keys;
}

TEST_F(ShellTest, TheNpcEditorMovesAnNpcAndTheLocationEditorAddsALocation)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kEditorNpcFrames, EditorNpcMouse, EditorNpcKeys());
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file editor.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const std::string npcsBefore = ReadWholeFile("dat/npclist.dat");
    int32_t wellX = 0, wellY = 0;
    {
        const CLocationList before(kLocationStory, "dat\\location.000");
        const int32_t well = before.Find(kSampleWellLocation);
        ASSERT_GE(well, 0);
        wellX = before.At(well).x;
        wellY = before.At(well).y;
    }
    const ProgramResult result =
        RunHeadlessProgram(KEL_PROGRAM, {"-editor", "ci.cfg"}, m_dir.Path(), frames.c_str(), 240, "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");

    // The wanderer's story location went with it; the NPC file names the
    // location, not the point, and is as it was.
    CLocationList locations(kLocationStory, "dat\\location.000");
    const int32_t well = locations.Find(kSampleWellLocation);
    ASSERT_GE(well, 0);
    EXPECT_EQ(locations.At(well).x, wellX + kNpcRunDropX - kNpcRunWellX);
    EXPECT_EQ(locations.At(well).y, wellY + kNpcRunDropY - kNpcRunWellY);
    EXPECT_EQ(ReadWholeFile("dat/npclist.dat"), npcsBefore);
    // The new location stands in the middle of the view, where the well was.
    const int32_t pond = locations.Find("pond");
    ASSERT_GE(pond, 0) << "the new location is named and saved";
    EXPECT_EQ(locations.At(pond).name, "pond");
    EXPECT_EQ(locations.At(pond).x, wellX);
    EXPECT_EQ(locations.At(pond).y, wellY);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEditorNpcGoldenFile);
}

} // namespace
