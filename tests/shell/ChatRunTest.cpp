// The chat plates and the agents' debug texts in the running program on the
// sample tree: the sentry's script (given one line more) says "Who goes
// there?", which hangs over it as a text plate; the chat key opens the short log, then the input
// plate, where the player types a line and Enter shows it in the "Send to
// server" box (on the error stream without a display), then closes it.
// Every shown frame is compared with the hashes kept in golden/.
#include "WorldPlayback.h"

#include "support/SampleTree.h"
#include "tools/datawriters/SampleAgents.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kChatGoldenFile = "chat_frames.txt";
constexpr const char* kChatErrors = "chat_errors.txt";
constexpr int kChatKey = 0x2A;
constexpr int kChatShortLogFrame = 3;
constexpr int kChatInputFrame = 8;
constexpr int kChatTypeFrame = 12;
constexpr int kChatEnterFrame = 20;
constexpr int kChatCloseFrame = 26;
constexpr int kChatFrames = 60;

uint32_t ChatPixelAt(const RgbPicture& picture, uint32_t x, uint32_t y)
{
    const size_t at = (size_t(y) * picture.width + x) * 3;
    return uint32_t(picture.rgb[at]) << 16 | uint32_t(picture.rgb[at + 1]) << 8 | picture.rgb[at + 2];
}

// The input plate's panel (24, 40, 56) at the top left of the screen.
bool ShowsChatInput(const RgbPicture& picture)
{
    const uint32_t c = ChatPixelAt(picture, 600, 4);
    return (c >> 16) >= 16 && (c >> 16) < 32 && ((c >> 8) & 0xFF) >= 36 && ((c >> 8) & 0xFF) < 48 &&
           (c & 0xFF) >= 52 && (c & 0xFF) < 64;
}

// A text plate's inside is the darkest blue (pixel value 1): a run of such
// pixels somewhere on the screen.
bool ShowsTextPlate(const RgbPicture& picture)
{
    for (uint32_t y = 0; y < picture.height; y += 2) {
        int run = 0;
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint32_t c = ChatPixelAt(picture, x, y);
            run = c != 0 && (c >> 8) == 0 && (c & 0xFF) < 16 ? run + 1 : 0;
            if (run >= 100)
                return true;
        }
    }
    return false;
}

// The sentry at the village gate, in view from the start, says a line when
// its script first runs.
bool MakeTheSentrySpeak()
{
    std::string list = ReadWholeFile("dat/npclist.dat");
    const size_t sentry = list.find(std::string("new npc ") + kSampleBehaviourAgentNames[0]);
    const std::string loop = "set loop point\r\n";
    const size_t at = sentry == std::string::npos ? sentry : list.find(loop, sentry);
    if (at == std::string::npos)
        return false;
    list.insert(at + loop.size(), "say \"Who goes there?\"\r\n");
    WriteTextFile("dat/npclist.dat", list);
    return true;
}

} // namespace

TEST_F(ShellTest, TheChatKeyCyclesTheChatPlatesAndTheSentrysWordsHangOverIt)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_TRUE(MakeTheSentrySpeak());
    std::vector<playback::TPlaybackKey> keys = {
        {kChatShortLogFrame, kChatKey, 0}, {kChatInputFrame, kChatKey, 0}, {kChatEnterFrame, playback::kEnter, 0},
        {kChatCloseFrame, kChatKey, 0}};
    for (int i = 0; i < 5; ++i)
        keys.push_back({kChatTypeFrame + i, "HELLO"[i], 0});
    playback::WritePlayback("chat.rec", kChatFrames, [](int) { return playback::RestingAt(700, 300); }, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "chat.rec", "", kChatErrors);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string errors = ReadWholeFile(kChatErrors);
    EXPECT_NE(errors.find("[Send to server] hello"), std::string::npos) << errors;

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> input = playback::FramesShowing(files, ShowsChatInput);
    const std::vector<bool> text = playback::FramesShowing(files, ShowsTextPlate);
    ASSERT_GE(input.size(), size_t(kChatFrames));
    const size_t start = input.size() - size_t(kChatFrames);
    EXPECT_FALSE(input[start + kChatShortLogFrame + 2]) << "the short log is no input plate";
    EXPECT_TRUE(input[start + kChatInputFrame + 2]) << "the second press opens the input plate";
    EXPECT_TRUE(input[start + kChatEnterFrame + 2]) << "Enter leaves it open";
    EXPECT_FALSE(input[start + kChatCloseFrame + 3]) << "the third press closes it";
    EXPECT_FALSE(input.back());
    EXPECT_NE(std::find(text.begin() + long(start), text.end(), true), text.end())
        << "the sentry's words show over it";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kChatGoldenFile);
}
