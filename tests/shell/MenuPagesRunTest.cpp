// The main menu's option pages in the running program on the sample tree,
// from the menu as a player starts it: OPTIONS, SOUND, the ambient volume's
// decrease arrow and APPLY (the sound configuration is written); GAME, the
// verbose row's decrease arrow and APPLY (the configuration file is
// written); VIDEO, VISUAL with its values and CANCEL; BACK, BACK and QUIT,
// confirmed with Enter, end the program. Every shown frame is compared with
// golden/.
#include "WorldPlayback.h"
#include "core/ByteOrder.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kPagesGoldenFile = "menu_pages_frames.txt";

// Entries react to the button going down and up in two frames; the pointer
// rests on the entry the frame before. Positions on the 800 x 600 screen,
// a few pixels into each entry's text.
struct TPagesStep {
    int frame;
    int32_t x, y;
};
constexpr TPagesStep kPagesClicks[] = {
    {2, 400, 416},  // OPTIONS
    {6, 400, 296},  // SOUND
    {10, 425, 256}, // the ambient volume's "]"
    {14, 600, 536}, // APPLY
    {18, 400, 336}, // GAME
    {22, 425, 256}, // the verbose row's "]"
    {26, 600, 536}, // APPLY
    {30, 400, 256}, // VIDEO
    {34, 400, 256}, // VISUAL
    {38, 200, 536}, // CANCEL
    {42, 400, 536}, // BACK
    {46, 400, 536}, // BACK
    {50, 400, 536}, // QUIT
};
constexpr int kPagesEnterFrame = 54;
constexpr int kPagesFrames = 64;

TMouseState PagesMouse(int frame)
{
    const TPagesStep* at = &kPagesClicks[0];
    for (const TPagesStep& step : kPagesClicks)
        if (step.frame - 1 <= frame)
            at = &step;
    TMouseState mouse = playback::RestingAt(at->x, at->y);
    if (frame == at->frame) {
        mouse.leftDown = 1;
        mouse.leftDownX = at->x;
        mouse.leftDownY = at->y;
    }
    return mouse;
}

// The ambience volume, the last float of "sound.cfg".
float AmbienceVolume(const Bytes& config)
{
    return config.size() >= 32 ? std::bit_cast<float>(uint32_t(GetLE32(config.data() + 28))) : -1.0f;
}

std::string TextFileOf(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(ShellTest, TheMainMenusSoundAndGamePagesApplyTheirSteppedValuesAndTheVisualPageCancels)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const float ambience = AmbienceVolume(ReadBinaryFile("sound.cfg"));
    ASSERT_GE(ambience, 0.1f) << "the sample's sound configuration";
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("pages.rec", kPagesFrames, PagesMouse, {{kPagesEnterFrame, playback::kEnter, 0}});
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file pages.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str(), 240);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // The volume is read as volume x 100 + 0.9, stepped down by 10 and
    // applied as hundredths.
    const int shown = int(ambience * 100.0f + 0.9f);
    EXPECT_NEAR(AmbienceVolume(ReadBinaryFile("sound.cfg")), float(shown - 10) * 0.01f, 1e-4f);
    EXPECT_NE(TextFileOf("config.kel").find("explain 0"), std::string::npos) << "verbose switched off";

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kPagesGoldenFile);
}
