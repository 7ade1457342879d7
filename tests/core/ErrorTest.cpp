#include "core/Config.h"
#include "core/Error.h"
#include "platform/win32/Win32.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

bool g_displayShut = false;

// Notes the shutdown; in a child that ends it also says so on stderr, where
// the fatal box follows it.
void NoteShutdown()
{
    g_displayShut = true;
    std::fputs("display closed\n", stderr);
}

} // namespace

TEST(Error, FatalFormatsAndCutsLongTexts)
{
    FatalResult fatal = CatchFatal([] { FatalError("Can't open %s (%d)", "world.000", 3); });
    ASSERT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text, "Can't open world.000 (3)");

    std::string longText(3000, 'q');
    fatal = CatchFatal([&] { FatalError("Bad Version : %s instead of %s", longText.c_str(), "V1"); });
    ASSERT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text.size(), size_t(kMessageBufferSize - 1));
}

// A handler that refuses (a load's check throws) returns to a running
// game: its display stays open, and still closes when the program ends.
TEST(Error, ARefusingHandlerLeavesTheDisplayOpen)
{
    g_displayShut = false;
    SetFatalDisplayShutdown(NoteShutdown);
    const FatalResult fatal = CatchFatal([] { FatalError("Damaged save file: %d agents", -3); });
    EXPECT_TRUE(fatal.raised);
    EXPECT_FALSE(g_displayShut) << "the game goes on and draws its next frame";
    EXPECT_EXIT(
        {
            SetFatalErrorHandler(nullptr);
            SetMessageBoxHook(nullptr);
            setenv("KEL_MESSAGE_BOXES", "stderr", 1);
            FatalError("stop");
        },
        testing::ExitedWithCode(1), "display closed");
    SetFatalDisplayShutdown(nullptr);
}

// The program's end: the display closes once, before the box shows.
TEST(Error, DefaultFatalClosesTheDisplayBeforeItsBoxAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            SetFatalErrorHandler(nullptr);
            SetMessageBoxHook(nullptr);
            setenv("KEL_MESSAGE_BOXES", "stderr", 1);
            SetFatalDisplayShutdown(NoteShutdown);
            FatalError("Missing %s", "static\\objects.000");
        },
        testing::ExitedWithCode(1), "display closed\n\\[Error\\] Missing static.objects.000");
}

// A refused load or a start that cannot go on is told in any
// configuration, unlike a warning.
TEST(Error, AnInformationBoxShowsWhateverTheConfiguration)
{
    CConfig config;
    g_Config = &config;
    const int cursor = ShowCursor(FALSE) + 1;
    ShowCursor(TRUE);
    InformationBox("Can't load %s, block %s", "savegames\\d1\\data.000", "Agents");
    g_Config = nullptr;
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Can't load savegames\\d1\\data.000, block Agents");
    EXPECT_EQ(Boxes().shown[0].caption, "Keltaron");
    EXPECT_EQ(Boxes().shown[0].type, unsigned(MB_OK));
    EXPECT_EQ(ShowCursor(TRUE) - 1, cursor) << "the cursor is as it was";
    ShowCursor(FALSE);
}

// Work that may stop on a fatal error: the error comes back as its text,
// and the handler outside is in place again afterwards.
TEST(Error, RunRefusingFatalTurnsAFatalErrorIntoARefusal)
{
    std::string text;
    EXPECT_FALSE(RunRefusingFatal([] { FatalError("Damaged archive: %s", "no member count"); }, text));
    EXPECT_EQ(text, "Damaged archive: no member count");
    text.clear();
    int ran = 0;
    EXPECT_TRUE(RunRefusingFatal([&] { ++ran; }, text));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(text, "");
    const FatalResult outside = CatchFatal([] { FatalError("outside"); });
    EXPECT_TRUE(outside.raised) << "the test's handler is back";
    EXPECT_EQ(outside.text, "outside");
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST(Error, WarningSpeaksOnlyBeforeTheConfigurationOrInDebug)
{
    ASSERT_EQ(g_Config, nullptr);
    Warning("Cannot find property list %s", "hp");
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Cannot find property list hp\nProceed ?");
    EXPECT_EQ(Boxes().shown[0].caption, "Message from 'Keltaron'");
    EXPECT_EQ(Boxes().shown[0].type, MB_YESNO);

    CConfig config;
    g_Config = &config;
    Warning("silent");
    EXPECT_EQ(Boxes().shown.size(), 1u);
    config.debug = 1;
    Warning("spoken");
    EXPECT_EQ(Boxes().shown.size(), 2u);
    config.warnings = 0;
    Warning("silent again");
    EXPECT_EQ(Boxes().shown.size(), 2u);
    g_Config = nullptr;

    // A text at the limit keeps room for the question.
    std::string longText(2000, 'w');
    Warning("%s", longText.c_str());
    ASSERT_EQ(Boxes().shown.size(), 3u);
    EXPECT_EQ(Boxes().shown[2].text.size(), size_t(kMessageBufferSize - 1));
    EXPECT_EQ(Boxes().shown[2].text.substr(Boxes().shown[2].text.size() - 10), "\nProceed ?");
}

TEST(Error, WarningAnsweredNoEndsTheProgram)
{
    EXPECT_EXIT(
        {
            Boxes().answers.push_back(IDNO);
            Warning("Error reading game file");
        },
        testing::ExitedWithCode(1), "");
}

TEST(Error, TraceFileCountsItsCalls)
{
    TempDir dir;
    WriteTraceFile(4);
    WriteTraceFile(4);
    std::string second = ReadWholeFile("deb4.trc");
    EXPECT_EQ(second.rfind("Trace data ", 0), 0u);
    int first = std::stoi(second.substr(11));
    WriteTraceFile(5);
    EXPECT_EQ(ReadWholeFile("deb5.trc"), "Trace data " + std::to_string(first + 1) + "\n");
    EXPECT_EQ(StrongDebugCheck(1), 0);
}
