#include "core/Config.h"
#include "core/Error.h"
#include "platform/win32/Win32.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool g_displayShut = false;
size_t g_boxesAtShutdown = 0;

void NoteShutdown()
{
    g_displayShut = true;
    g_boxesAtShutdown = Boxes().shown.size();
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

TEST(Error, FatalShutsTheDisplayFirst)
{
    g_displayShut = false;
    SetFatalDisplayShutdown(NoteShutdown);
    CatchFatal([] { FatalError("stop"); });
    EXPECT_TRUE(g_displayShut);
    EXPECT_EQ(g_boxesAtShutdown, 0u);
    // The shutdown runs once: the library is no longer bound afterwards.
    g_displayShut = false;
    CatchFatal([] { FatalError("again"); });
    EXPECT_FALSE(g_displayShut);
}

TEST(Error, DefaultFatalShowsTheBoxAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            SetFatalErrorHandler(nullptr);
            SetMessageBoxHook(nullptr);
            setenv("KEL_MESSAGE_BOXES", "stderr", 1);
            FatalError("Missing %s", "static\\objects.000");
        },
        testing::ExitedWithCode(1), "Missing static.objects.000");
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
