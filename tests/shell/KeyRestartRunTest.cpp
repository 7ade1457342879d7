// A key binding made with Ctrl outlives the program: a first run on the
// sample tree presses Ctrl+P (nothing is bound to it), opens the
// key-bindings window, assigns Ctrl+P to "Pause" and ends; "keylist.txt"
// holds the binding. A second run on the same tree opens the window, which
// shows the key in the "Pause" row, closes it and presses Ctrl+P: the game
// pauses and the pause screen greys the world. The second run's frames are
// compared with the hashes kept in golden/. Likewise Ctrl+comma, a key
// without a name of its own, bound to "Minimap" opens the minimap in the
// next run, past a line an earlier version wrote damaged.
#include "FrameHashes.h"
#include "core/RandomTable.h"
#include "menus/Minimap.h"
#include "plates/KeyBindingPlate.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRestartScrollLock = 0x91;
constexpr int kRestartCtrl = 1;
// The window's modal layer keeps every key from the game; Esc closes it.
constexpr int kRestartEscape = 27;
constexpr int kRestartRowPitch = 25;
constexpr int kRestartPlateX = (800 - kKeyBindingsWidth) / 2;
constexpr int kRestartPlateY = (600 - kKeyBindingsHeight) / 2;
// The rows of "Character status" (fifth) and "Pause" (seventh).
constexpr int kRestartStatusSlot = 4;
constexpr int kRestartPauseSlot = 6;
constexpr int kRestartAssignX = kRestartPlateX + kSampleKeyRowsLeft + 270 + 10;
constexpr int kRestartAssignY = kRestartPlateY + kSampleKeyRowsTop + kRestartPauseSlot * kRestartRowPitch + 8;

struct TRestartKey {
    int frame;
    int key;
    int modifiers;
};

// The first run: Ctrl+P unbound, then the window, the assign button of the
// pause row (clicked in frame 8) and Ctrl+P captured; the window closes.
constexpr TRestartKey kBindKeys[] = {
    {2, 'P', kRestartCtrl}, {4, kRestartScrollLock, 0}, {12, 'P', kRestartCtrl}, {16, kRestartEscape, 0}};
constexpr int kBindClickFrame = 8;
constexpr int kBindFrames = 22;
// The second run: the window opens and closes, then Ctrl+P.
constexpr TRestartKey kUseKeys[] = {{2, kRestartScrollLock, 0}, {6, kRestartEscape, 0}, {10, 'P', kRestartCtrl}};
constexpr int kUseFrames = 22;

// The mouse rests aside, or from two frames before `clickFrame` on (-1:
// never) over the assign button at `clickY`, where it clicks.
template <size_t N>
void WriteRestartPlayback(const char* path, const TRestartKey (&keys)[N], int frames, int clickFrame,
                          int32_t clickY = kRestartAssignY)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < frames; ++frame) {
        TMouseState mouse;
        const bool aimed = clickFrame >= 0 && frame >= clickFrame - 2;
        mouse.x = aimed ? kRestartAssignX : 100;
        mouse.y = aimed ? clickY : 100;
        mouse.leftClick = frame == clickFrame ? 1 : 0;
        recorder.RecordMouse(mouse);
        for (const TRestartKey& key : keys)
            if (key.frame == frame)
                recorder.RecordKey(key.key, key.modifiers);
        recorder.NextFrame();
    }
    recorder.Close();
}

ProgramResult RunRestartPlayback(const std::string& runtime, const char* recording, const char* frames)
{
    WriteTextFile("ci.cfg", std::string("width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file ") +
                                recording + "\n");
    std::filesystem::create_directories(frames);
    const std::string folder = (std::filesystem::current_path() / frames).string();
    return RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, runtime, folder.c_str());
}

std::string RestartEventLine(const std::string& text, int event)
{
    std::istringstream lines(text);
    const std::string prefix = std::to_string(~event) + "\t";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

std::vector<RgbPicture> ReadRestartFrames(const char* folder)
{
    std::vector<RgbPicture> pictures;
    for (const std::filesystem::path& file : SortedFrameFiles(folder))
        pictures.push_back(ReadPng(file.string()));
    return pictures;
}

// The key-bindings window is open: its panel's colour by its left edge.
bool RestartWindowShown(const RgbPicture& picture)
{
    if (picture.width != 800 || picture.rgb.empty())
        return false;
    const size_t at = (size_t(450) * 800 + 200) * 3;
    return picture.rgb[at] < 40 && picture.rgb[at + 1] < 48 && picture.rgb[at + 2] > 40;
}

// The pixels of a row's key text, from the key column to the assign button.
std::vector<uint8_t> RestartKeyText(const RgbPicture& picture, int slot)
{
    std::vector<uint8_t> pixels;
    const int top = kRestartPlateY + kSampleKeyRowsTop + slot * kRestartRowPitch;
    for (int y = top; y < top + 20; ++y) {
        const size_t from = (size_t(y) * 800 + size_t(kRestartPlateX + kSampleKeyRowsLeft + 150)) * 3;
        pixels.insert(pixels.end(), picture.rgb.begin() + long(from), picture.rgb.begin() + long(from + 120 * 3));
    }
    return pixels;
}

// Grass pixels: green well above red and blue. The pause screen greys them.
int RestartGreenPixels(const RgbPicture& picture)
{
    int green = 0;
    for (size_t at = 0; at + 2 < picture.rgb.size(); at += 3)
        green += picture.rgb[at + 1] > picture.rgb[at] + 40 && picture.rgb[at + 1] > picture.rgb[at + 2] + 40;
    return green;
}

int MostGreenPixels(const std::vector<RgbPicture>& pictures)
{
    int most = 0;
    for (const RgbPicture& picture : pictures)
        most = std::max(most, RestartGreenPixels(picture));
    return most;
}

std::optional<RgbPicture> FirstWithWindow(const std::vector<RgbPicture>& pictures)
{
    for (const RgbPicture& picture : pictures)
        if (RestartWindowShown(picture))
            return picture;
    return std::nullopt;
}

TEST_F(ShellTest, ACtrlKeyBoundInOneRunPausesTheGameInTheNext)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteRestartPlayback("bind.rec", kBindKeys, kBindFrames, kBindClickFrame);
    WriteRestartPlayback("use.rec", kUseKeys, kUseFrames, -1);

    const ProgramResult bind = RunRestartPlayback(m_dir.Path(), "bind.rec", "bind");
    ASSERT_TRUE(bind.exited) << "the first run did not end by itself";
    EXPECT_EQ(bind.exitCode, 0);
    const std::string keys = ReadWholeFile("keylist.txt");
    EXPECT_EQ(RestartEventLine(keys, kPauseEvent), "-14\tctrl p\t-") << keys;
    const std::vector<RgbPicture> bound = ReadRestartFrames("bind");
    ASSERT_FALSE(bound.empty());
    // Unbound, Ctrl+P paused nothing: the world stays green to the end.
    EXPECT_GT(RestartGreenPixels(bound.back()), 10000);

    const ProgramResult use = RunRestartPlayback(m_dir.Path(), "use.rec", "use");
    ASSERT_TRUE(use.exited) << "the second run did not end by itself";
    EXPECT_EQ(use.exitCode, 0);
    EXPECT_EQ(RestartEventLine(ReadWholeFile("keylist.txt"), kPauseEvent), "-14\tctrl p\t-");
    const std::vector<RgbPicture> used = ReadRestartFrames("use");
    ASSERT_FALSE(used.empty());

    // The second run's window shows the new key in the pause row; the other
    // rows read as they did before the binding.
    const std::optional<RgbPicture> before = FirstWithWindow(bound);
    const std::optional<RgbPicture> after = FirstWithWindow(used);
    ASSERT_TRUE(before && after) << "the window did not show in both runs";
    EXPECT_NE(RestartKeyText(*after, kRestartPauseSlot), RestartKeyText(*before, kRestartPauseSlot));
    EXPECT_EQ(RestartKeyText(*after, kRestartStatusSlot), RestartKeyText(*before, kRestartStatusSlot));
    // Ctrl+P paused the game: the pause screen has greyed the world.
    EXPECT_GT(MostGreenPixels(used), 10000);
    EXPECT_LT(RestartGreenPixels(used.back()), 100);

    ExpectGoldenFrameHashes(HashFrameFiles(SortedFrameFiles("use")), "restart_frames.txt");
}

// ---- A key without a name, bound to the minimap

constexpr int kRestartComma = 0xBC;
// The list shows all nine rows; "Minimap" is the eighth.
constexpr int kRestartMinimapSlot = 7;
constexpr int kRestartMinimapAssignY =
    kRestartPlateY + kSampleKeyRowsTop + kRestartMinimapSlot * kRestartRowPitch + 8;
// The first run: the window, the minimap row's assign button (clicked in
// frame 8) and Ctrl+comma captured; the window closes.
constexpr TRestartKey kBindCommaKeys[] = {{4, kRestartScrollLock, 0}, {12, kRestartComma, kRestartCtrl},
                                          {16, kRestartEscape, 0}};
// The second run: once the world has faded in, Ctrl+comma, then Ctrl+P.
constexpr int kCommaPressFrame = 10;
constexpr TRestartKey kUseCommaKeys[] = {{kCommaPressFrame, kRestartComma, kRestartCtrl}, {14, 'P', kRestartCtrl}};
constexpr int kUseCommaFrames = 30;
// Where the minimap plate stands: by the screen's right edge, under the top.
constexpr int kRestartMinimapLeft = 800 - 232, kRestartMinimapTop = 32, kRestartMinimapSide = 200;

// The pixels of the minimap plate's square that are all but black, as the
// plate's background is.
int RestartMinimapDarkPixels(const RgbPicture& picture)
{
    int dark = 0;
    for (int y = kRestartMinimapTop; y < kRestartMinimapTop + kRestartMinimapSide; ++y)
        for (int x = kRestartMinimapLeft; x < kRestartMinimapLeft + kRestartMinimapSide; ++x) {
            const uint8_t* p = &picture.rgb[(size_t(y) * 800 + size_t(x)) * 3];
            dark += p[0] < 16 && p[1] < 16 && p[2] < 16;
        }
    return dark;
}

// A key without a name of its own (the comma) bound with Ctrl to the
// minimap is written under its code and opens the minimap in the next run;
// the line an earlier version wrote for such a key costs only itself, the
// Ctrl+P pause binding after it stays.
TEST_F(ShellTest, AKeyWithoutANameBoundInOneRunOpensTheMinimapInTheNext)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("keylist.txt", "# written by an earlier version\n-6\tctrl -\t-\n-14\tctrl p\t-\n");
    WriteRestartPlayback("bind.rec", kBindCommaKeys, kBindFrames, kBindClickFrame, kRestartMinimapAssignY);
    WriteRestartPlayback("use.rec", kUseCommaKeys, kUseCommaFrames, -1);

    const ProgramResult bind = RunRestartPlayback(m_dir.Path(), "bind.rec", "bind");
    ASSERT_TRUE(bind.exited) << "the first run did not end by itself";
    EXPECT_EQ(bind.exitCode, 0);
    const std::string keys = ReadWholeFile("keylist.txt");
    EXPECT_EQ(RestartEventLine(keys, kMinimapEvent), "-16\tctrl vk_bc\t-") << keys;
    EXPECT_EQ(RestartEventLine(keys, kPauseEvent), "-14\tctrl p\t-") << keys;

    const ProgramResult use = RunRestartPlayback(m_dir.Path(), "use.rec", "use");
    ASSERT_TRUE(use.exited) << "the second run did not end by itself";
    EXPECT_EQ(use.exitCode, 0);
    const std::vector<RgbPicture> used = ReadRestartFrames("use");
    ASSERT_GT(used.size(), size_t(kUseCommaFrames));
    // The played frames are the last ones, after the loading screen's.
    const size_t first = used.size() - size_t(kUseCommaFrames);
    // Ctrl+comma opened the minimap in the corner of the screen (its dark
    // background over the world); Ctrl+P then paused the game.
    EXPECT_LT(RestartMinimapDarkPixels(used[first + kCommaPressFrame - 1]), 20000);
    EXPECT_GT(RestartMinimapDarkPixels(used[first + kCommaPressFrame + 3]), 30000);
    EXPECT_GT(MostGreenPixels(used), 10000);
    EXPECT_LT(RestartGreenPixels(used.back()), 100);

    ExpectGoldenFrameHashes(HashFrameFiles(SortedFrameFiles("use")), "restart_minimap_frames.txt");
}

} // namespace
