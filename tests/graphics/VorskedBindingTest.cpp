/*
 * Loads, switches, configures and unloads a render library that is reached through fourteen global
 * function pointers. A start by implementation number opens the file, resolves the pointers and
 * copies the library's objects into the g_Vorsked variables; applying a configuration then either
 * passes a block to the loaded library or, when the implementation number differs, swaps
 * libraries. Unloading clears pointers and variables together, and after that nothing may call
 * through them. This state is shared by the whole process, so each scenario sets up its own
 * RenderSession first. Failed loads show up as a result of 0, a recorded warning box and a null
 * library handle.
 */
#include "graphics/VorskedBinding.h"

#include "core/Error.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// An implementation number, which is one less than the number in the file name: 1 loads vorsk2.so.
const int kHeadlessLibraryNumber = 1;
// Implementation 0, file vorsk1.so. It needs an SDL video driver, so tests that expect it to start
// set SDL_VIDEODRIVER to dummy first.
const int kWindow = 0;

// Expected texts are compared whole, so the question that ends each of these warnings has to be
// part of them.
std::string WarningText(const std::string& text)
{
    return text + "\nProceed ?";
}

// Keeps the order in which the boxes appeared, so comparing the whole vector also checks that no
// further box was shown.
std::vector<std::string> ShownTexts()
{
    std::vector<std::string> texts;
    for (const ShownBox& box : Boxes().shown)
        texts.push_back(box.text);
    return texts;
}

// One leftover pointer is enough for true, so a false result proves that all fourteen are null.
// This is not the opposite of AllEntryPointsSet: a half-filled set makes this one true and that
// one false.
bool AnyEntryPointSet()
{
    return DllVorskedInit || DllVorskedShutdown || DllVorskedStartFrame || DllVorskedEndFrame ||
           DllVorskedGetMajorVersion || DllVorskedGetMinorVersion || DllVorskedGetIdentification ||
           DllVorskedGetDate || DllVorskedGetInfo || DllVorskedInternalApplyConfiguration ||
           DllVorskedGlowDrawLine || DllVorskedGlowDrawRect || DllVorskedGlowDrawSquare || DllVorskedGlowDrawQuad;
}

// Has to name the same fourteen pointers as AnyEntryPointSet; an entry point added to the binding
// belongs in both.
bool AllEntryPointsSet()
{
    return DllVorskedInit && DllVorskedShutdown && DllVorskedStartFrame && DllVorskedEndFrame &&
           DllVorskedGetMajorVersion && DllVorskedGetMinorVersion && DllVorskedGetIdentification &&
           DllVorskedGetDate && DllVorskedGetInfo && DllVorskedInternalApplyConfiguration &&
           DllVorskedGlowDrawLine && DllVorskedGlowDrawRect && DllVorskedGlowDrawSquare && DllVorskedGlowDrawQuad;
}

// The file the loaded library came from.
std::string LoadedFileName()
{
    Dl_info info{};
    // dladdr looks up which loaded object contains the address and returns 0 if none does. The
    // empty name then fails the comparison with a file name instead of passing unnoticed.
    if (!dladdr(reinterpret_cast<void*>(DllVorskedInit), &info) || !info.dli_fname)
        return "";
    return std::filesystem::path(info.dli_fname).filename().string();
}

// Leaves out the screen centre on purpose: g_ScreenCentreX and g_ScreenCentreY keep their values
// when the library goes.
void ExpectVariablesEmpty()
{
    EXPECT_EQ(g_VorskedRenderer, nullptr);
    EXPECT_EQ(g_VorskedTextureCache, nullptr);
    EXPECT_EQ(g_VorskedSurface, nullptr);
    EXPECT_EQ(g_VorskedGlow, 0);
    EXPECT_EQ(g_VorskedDisplay565, 0);
}


} // namespace

TEST(VorskedBinding, LoadsAllFourteenEntryPointsOrNothing)
{
    RenderSession session;
    struct Case {
        // The number in the file name here, not an implementation number: LoadVorskedLibrary(2, 0)
        // opens vorsk2.so.
        int number;
        int debug;
        const char* warning;
    };
    const Case cases[] = {
        {5, 0, "Can't find DllVorskedGlowDrawRect"}, // never called, required all the same
        {5, 1, "Can't find DllVorskedInit"},
        {3, 0, "Can't load vorsk3.so"},
        {4, 1, "Can't load dbg_vorsk4.so"},
        {-7, 0, "Can't load vorsk-7.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // The list of boxes grows over the loop, and each round expects exactly one.
        Boxes().shown.clear();
        // File 5 opens but lacks an entry point, while the others fail on opening. Both must end
        // alike: no handle, and no pointer left from a partly resolved library.
        EXPECT_EQ(LoadVorskedLibrary(c.number, c.debug), 0);
        EXPECT_EQ(g_VorskedLibrary, nullptr);
        EXPECT_FALSE(AnyEntryPointSet());
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{WarningText(c.warning)});
    }

    Boxes().shown.clear();
    ASSERT_EQ(LoadVorskedLibrary(2, 0), 1);
    EXPECT_NE(g_VorskedLibrary, nullptr);
    EXPECT_TRUE(AllEntryPointsSet());
    EXPECT_TRUE(Boxes().shown.empty());
    EXPECT_EQ(LoadedFileName(), "vorsk2.so");
}

TEST(VorskedBinding, LoadsOnlyFromTheProgramFolder)
{
    RenderSession session;
    TempDir dir;
    char real[4096];
    // Asks the binding itself for the full path, so the copies below come from the very file that
    // a real load would use.
    ASSERT_TRUE(VorskedLibraryPath("vorsk2.so", real, sizeof real));
    ASSERT_TRUE(std::filesystem::exists(real));
    // A working library under the name of a missing one, in the working folder.
    std::filesystem::copy_file(real, dir.Path() + "/vorsk3.so");
    std::filesystem::copy_file(real, dir.Path() + "/dbg_vorsk4.so");

    // If the working folder were searched, both loads would now succeed, because the copies are
    // complete libraries. The texts expected are those for a missing file.
    EXPECT_EQ(LoadVorskedLibrary(3, 0), 0);
    EXPECT_EQ(LoadVorskedLibrary(4, 1), 0);
    EXPECT_EQ(g_VorskedLibrary, nullptr);
    EXPECT_EQ(ShownTexts(),
              (std::vector<std::string>{WarningText("Can't load vorsk3.so"), WarningText("Can't load dbg_vorsk4.so")}));
}

TEST(VorskedBinding, SetImplementationLoadsFileNumberPlusOne)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    EXPECT_EQ(g_VorskedImplementation, kHeadlessLibraryNumber);
    EXPECT_EQ(LoadedFileName(), "vorsk2.so");
    EXPECT_STREQ(DllVorskedGetIdentification(), "Keltaron software renderer, headless");
    // One start creates one window, and its WM_CREATE reaches the recording window procedure.
    EXPECT_EQ(CountLogged(WM_CREATE), 1u);
    EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(DllVorskedGetInfo(kVorskedInfoWindow))));

    // A nonzero library debug value loads the debug build.
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber, 1), 1);
    EXPECT_EQ(LoadedFileName(), "dbg_vorsk2.so");
    EXPECT_STREQ(DllVorskedGetIdentification(), "Keltaron software renderer, headless (debug build)");

    // Implementation 2 with debug is the debug build of file 3, which is not built.
    EXPECT_EQ(StartRenderLibrary(2, 1), 0);
    // A failed start still records the number asked for. A failed switch through a configuration
    // records -1 instead, as FailedSwitchLeavesNothingLoaded shows.
    EXPECT_EQ(g_VorskedImplementation, 2);
    EXPECT_EQ(g_VorskedLibrary, nullptr);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{WarningText("Can't load dbg_vorsk3.so")});
}

TEST(VorskedBinding, UnknownImplementationUnloadsAndIsRecorded)
{
    RenderSession session;
    // These are refused by number before any file name is formed. Implementation 3, by contrast,
    // gets as far as a warning about vorsk4.so.
    for (int number : {-1, 5, 1000}) {
        SCOPED_TRACE(number);
        // Every round needs a running library first, or there would be nothing to show that the
        // refusal unloads it.
        ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
        // Fetched now because DllVorskedGetInfo is null once the library is unloaded.
        HWND window = reinterpret_cast<HWND>(DllVorskedGetInfo(kVorskedInfoWindow));
        Boxes().shown.clear();

        EXPECT_EQ(StartRenderLibrary(number), 0);
        EXPECT_EQ(g_VorskedImplementation, number);
        EXPECT_EQ(g_VorskedLibrary, nullptr);
        EXPECT_FALSE(IsWindow(window));
        ExpectVariablesEmpty();
        EXPECT_EQ(ShownTexts(),
                  std::vector<std::string>{WarningText("VorskedSetImplementation : Unknown implementation !")});
    }
}

TEST(VorskedBinding, LoadVariablesReadsTheLibrary)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    // The variables are copies of what the library reports, so they must be read again whenever
    // the library changes its objects.
    EXPECT_EQ(g_VorskedRenderer, reinterpret_cast<VorskedRenderer*>(DllVorskedGetInfo(kVorskedInfoRenderer)));
    EXPECT_EQ(g_VorskedTextureCache,
              reinterpret_cast<VorskedTextureCache*>(DllVorskedGetInfo(kVorskedInfoTextureCache)));
    EXPECT_EQ(g_VorskedSurface, reinterpret_cast<VorskedSurface*>(DllVorskedGetInfo(kVorskedInfoSurface)));
    EXPECT_NE(g_VorskedRenderer, nullptr);
    EXPECT_NE(g_VorskedTextureCache, nullptr);
    EXPECT_NE(g_VorskedSurface, nullptr);
    EXPECT_EQ(g_VorskedGlow, 1) << "the glow entry points draw";
    // 1 means 5-6-5 pixels; a 5-5-5 screen sets it to 0.
    EXPECT_EQ(g_VorskedDisplay565, 1);
    // Half of the 640 x 480 screen the library starts with.
    EXPECT_EQ(g_ScreenCentreX, 320);
    EXPECT_EQ(g_ScreenCentreY, 240);
    EXPECT_EQ(CurrentVorskedConfiguration().setting44, 1);

    // The lists belong to the library, so the pointer is good only while it stays loaded. A
    // resolution's position in the list is its mode number.
    const auto* lists = reinterpret_cast<const VorskedChoiceLists*>(DllVorskedGetInfo(kVorskedInfoChoiceLists));
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->resolutionCount, 3);
    EXPECT_EQ(lists->resolutions[0].width, 640);
    EXPECT_EQ(lists->resolutions[0].height, 480);
    EXPECT_EQ(lists->resolutions[1].width, 800);
    EXPECT_EQ(lists->resolutions[1].height, 600);
    EXPECT_EQ(lists->resolutions[2].width, 1024);
    EXPECT_EQ(lists->resolutions[2].height, 768);
    EXPECT_EQ(lists->implementationCount, 2);
    EXPECT_EQ(lists->deviceCount, 1);
    EXPECT_EQ(DllVorskedGetInfo(9), 0);
}

TEST(VorskedBinding, RefreshWithNothingLoadedKeepsTheScreenCentre)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    // Moves the centre away from the 320, 240 of a fresh start, so that a kept value can be told
    // from a reset one.
    ASSERT_EQ(ApplyScreen(800, 600, false), 1);
    EXPECT_EQ(g_ScreenCentreX, 400);
    EXPECT_EQ(g_ScreenCentreY, 300);

    VorskedUnload();
    EXPECT_FALSE(AnyEntryPointSet());
    // With DllVorskedGetInfo null there is nothing to ask, so the refresh must empty the variables
    // without calling the library.
    VorskedLoadVariables();
    ExpectVariablesEmpty();
    EXPECT_EQ(g_ScreenCentreX, 400);
    EXPECT_EQ(g_ScreenCentreY, 300);
}

TEST(VorskedBinding, ApplyWithTheSameNumberNeverReloads)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    // The handle and the window serve as identity: a reload would replace the window even if the
    // same file came back.
    HMODULE library = g_VorskedLibrary;
    HWND window = reinterpret_cast<HWND>(DllVorskedGetInfo(kVorskedInfoWindow));

    // Starting from the current block keeps the implementation and device numbers equal, which is
    // what avoids both the reload and the reset of the mode.
    VorskedConfiguration block = CurrentVorskedConfiguration();
    block.width = 1024;
    block.height = 768;
    block.mode = 2;
    block.fullScreen = 1;
    // The fourth argument is the debug flag. The call writes into the caller's block, so the
    // changes can be read from it afterwards.
    EXPECT_EQ(VorskedApplyConfiguration(&block, GetModuleHandleA(nullptr), RecordingWindowProcedure, 1, 0), 1);
    EXPECT_EQ(block.mode, 2) << "same device: the mode is left alone";
    EXPECT_EQ(block.fullScreen, 0) << "debug mode clears the field at offset 20";
    EXPECT_EQ(g_VorskedLibrary, library);
    // The screen has grown to 1024 x 768, yet there is still just the first WM_CREATE: the window
    // was kept, not made again.
    EXPECT_EQ(CountLogged(WM_CREATE), 1u);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(g_VorskedSurface->Width(), 1024);
    EXPECT_EQ(g_ScreenCentreX, 512);
    EXPECT_EQ(g_ScreenCentreY, 384);

    // Without the debug flag the field goes to the library unchanged.
    block.fullScreen = 1;
    EXPECT_EQ(VorskedApplyConfiguration(&block, GetModuleHandleA(nullptr), RecordingWindowProcedure, 0, 0), 1);
    EXPECT_EQ(block.fullScreen, 1);
    EXPECT_EQ(CurrentVorskedConfiguration().fullScreen, 1);
}

TEST(VorskedBinding, AnotherDeviceNumberResetsTheMode)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    VorskedConfiguration block = CurrentVorskedConfiguration();
    block.device = 1;
    block.mode = 2;
    // The headless library has one device, so it refuses; the block shows what it was handed.
    EXPECT_EQ(VorskedApplyConfiguration(&block, GetModuleHandleA(nullptr), RecordingWindowProcedure, 0, 0), 0);
    // A mode number is a position in one device's list and means nothing on another device, so -1
    // replaces the 2.
    EXPECT_EQ(block.mode, -1);
    // The refusal comes from the library, not from the loader, so the old configuration, the
    // library and its variables all stay in use.
    EXPECT_EQ(CurrentVorskedConfiguration().device, 0);
    EXPECT_EQ(g_VorskedImplementation, kHeadlessLibraryNumber);
    EXPECT_NE(g_VorskedRenderer, nullptr);
}

TEST(VorskedBinding, ApplyWithAnotherNumberReloads)
{
    RenderSession session;
    // Has to be in place before the switch, because implementation 0 starts its video driver while
    // it loads.
    ScopedEnvironment driver("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    HWND first = reinterpret_cast<HWND>(DllVorskedGetInfo(kVorskedInfoWindow));

    // Nothing but the number differs.
    VorskedConfiguration block = CurrentVorskedConfiguration();
    block.implementation = kWindow;
    EXPECT_EQ(ApplyVorsked(block), 1);
    EXPECT_EQ(g_VorskedImplementation, kWindow);
    EXPECT_EQ(LoadedFileName(), "vorsk1.so");
    EXPECT_EQ(CountLogged(WM_CREATE), 2u);
    // The old library takes its window with it; the second WM_CREATE belongs to the new library's
    // own window.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(CountLogged(WM_DESTROY), 0u) << "a switch is not the end of the program";
    EXPECT_NE(g_VorskedRenderer, nullptr);
    // A switch starts the library afresh: the block itself is not applied.
    EXPECT_EQ(CurrentVorskedConfiguration().implementation, kWindow);

    // Switching back goes the same full way and makes a third window; the earlier headless library
    // was not kept.
    block.implementation = kHeadlessLibraryNumber;
    EXPECT_EQ(ApplyVorsked(block), 1);
    EXPECT_EQ(LoadedFileName(), "vorsk2.so");
    EXPECT_EQ(CountLogged(WM_CREATE), 3u);
}

TEST(VorskedBinding, FailedSwitchLeavesNothingLoaded)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    VorskedConfiguration block = CurrentVorskedConfiguration();
    block.implementation = 3;
    // The running library is unloaded before the new one is tried, so a failed switch does not
    // fall back to it.
    EXPECT_EQ(ApplyVorsked(block), 0);
    // -1 matches no implementation, so the next configuration always counts as a switch and loads
    // its library.
    EXPECT_EQ(g_VorskedImplementation, -1);
    EXPECT_EQ(g_VorskedLibrary, nullptr);
    ExpectVariablesEmpty();
    // Still the centre from the first start: a failed switch empties the variables but not this.
    EXPECT_EQ(g_ScreenCentreX, 320);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{WarningText("Can't load vorsk4.so")});

    // The same number again after its load failed: loaded afresh, not called
    // through missing entry points.
    ASSERT_EQ(StartRenderLibrary(3), 0);
    // The recorded number now equals the one in the block although no library is loaded. Comparing
    // numbers alone would skip the load.
    EXPECT_EQ(g_VorskedImplementation, 3);
    EXPECT_EQ(ApplyVorsked(block), 0);
    EXPECT_EQ(g_VorskedImplementation, -1);
}

TEST(VorskedBinding, LibraryThatWillNotStartIsNotKept)
{
    RenderSession session;
    {
        // No video driver of that name: the window library cannot start.
        ScopedEnvironment driver("SDL_VIDEODRIVER", "no-such-driver");
        // The file itself loads here and only its start fails, so the handle and pointers already
        // set have to be undone.
        EXPECT_EQ(StartRenderLibrary(kWindow), 0);
        EXPECT_EQ(g_VorskedImplementation, kWindow);
        EXPECT_EQ(g_VorskedLibrary, nullptr);
        ExpectVariablesEmpty();
        EXPECT_EQ(CountLogged(WM_DESTROY), 0u);
    }

    // Applying that number again tries the library afresh.
    ScopedEnvironment driver("SDL_VIDEODRIVER", "dummy");
    // Built from zeros, because with no library loaded there is no current configuration to copy.
    VorskedConfiguration block{};
    block.implementation = kWindow;
    block.width = 640;
    block.height = 480;
    EXPECT_EQ(ApplyVorsked(block), 1);
    EXPECT_EQ(g_VorskedImplementation, kWindow);
    EXPECT_EQ(LoadedFileName(), "vorsk1.so");
    EXPECT_NE(g_VorskedRenderer, nullptr);
}

// A fatal error that a handler turns into a refusal (a load's check) leaves
// the library up: the game goes on drawing into it.
TEST(VorskedBinding, ARefusedFatalErrorLeavesTheLibraryUp)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    HWND window = reinterpret_cast<HWND>(DllVorskedGetInfo(kVorskedInfoWindow));
    VorskedTextureCache* cache = g_VorskedTextureCache;

    // The handler catches the error before the program ends, and the text arrives already
    // formatted: "Broken %d" with 7 gives "Broken 7".
    FatalResult fatal = CatchFatal([] { FatalError("Broken %d", 7); });
    EXPECT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text, "Broken 7");
    // Clearing the cached pointers here would break the frames that follow, since the game goes
    // on.
    EXPECT_EQ(g_VorskedTextureCache, cache);
    EXPECT_NE(DllVorskedGetInfo(kVorskedInfoRenderer), 0) << "the library is still up";
    EXPECT_TRUE(IsWindow(window));
}

// The fatal error that ends the program shuts the library down before its
// box shows; once unloaded, nothing calls into the freed file.
TEST(VorskedBinding, AFatalErrorThatEndsTheProgramShutsTheLibraryDownFirst)
{
    // EXPECT_EXIT runs the block in a child process, so the removed handler and the box hook do
    // not reach other tests. It then checks the exit code and matches the text written to stderr.
    EXPECT_EXIT(
        {
            RenderSession session;
            StartRenderLibrary(kHeadlessLibraryNumber);
            SetFatalErrorHandler(nullptr);
            SetMessageBoxHook([](const char* text, const char*, UINT) {
                // Runs at the moment the box would show. Calling DllVorskedGetInfo still works
                // because the library is shut down but not yet unloaded; it reports no renderer
                // any more.
                std::fprintf(stderr, "library %s, cache %s: %s\n", DllVorskedGetInfo(kVorskedInfoRenderer) ? "up" : "down",
                             g_VorskedTextureCache ? "kept" : "gone", text);
                return IDOK;
            });
            FatalError("Broken %d", 7);
        },
        testing::ExitedWithCode(1), "library down, cache gone: Broken 7");
    // The library is already gone when the error comes, so the shutdown step must be skipped and
    // the box must still appear.
    EXPECT_EXIT(
        {
            RenderSession session;
            StartRenderLibrary(kHeadlessLibraryNumber);
            VorskedUnload();
            SetFatalErrorHandler(nullptr);
            SetMessageBoxHook([](const char* text, const char*, UINT) {
                // Touches no library pointer, as they are all null by now.
                std::fprintf(stderr, "box: %s\n", text);
                return IDOK;
            });
            FatalError("Again");
        },
        testing::ExitedWithCode(1), "box: Again");
}

TEST(VorskedBinding, VersionAndDate)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    EXPECT_EQ(DllVorskedGetMajorVersion(), 1);
    EXPECT_EQ(DllVorskedGetMinorVersion(), 0);
    EXPECT_GT(std::string(DllVorskedGetDate()).size(), 0u);
    // Glow drawing is accepted outside a frame too (the next frame drops it).
    DllVorskedGlowDrawLine(0, 0, 10, 10, 1, 2, 3, 4);
    DllVorskedGlowDrawSquare(0, 0, 10, 1, 2, 3, 4);
    DllVorskedGlowDrawQuad(0, 0, 10, 0, 10, 10, 0, 10, 1, 2, 3, 4, 5);
}

namespace {

// Takes the place of DllVorskedGetInfo and denies only the configuration, so a failed copy can
// have no other cause. The 1 is not an address and must not be followed.
intptr_t NoConfiguration(int32_t index)
{
    return index == kVorskedInfoConfiguration ? 0 : 1;
}

} // namespace

// The library's configuration is copied only when there is one to copy.
TEST(VorskedBinding, CopyConfigurationNeedsABlock)
{
    RenderSession session;
    VorskedConfiguration copy{};
    // Nothing is loaded, so the function has to check the entry point before it calls it.
    EXPECT_FALSE(VorskedCopyConfiguration(&copy)) << "nothing loaded";
    ASSERT_EQ(StartRenderLibrary(kHeadlessLibraryNumber), 1);
    ASSERT_TRUE(VorskedCopyConfiguration(&copy));
    EXPECT_EQ(copy.width, CurrentVorskedConfiguration().width);
    EXPECT_EQ(copy.implementation, kHeadlessLibraryNumber);

    // Saved and put back after the check, so that later calls reach the real library again.
    DllVorskedGetInfoProc getInfo = DllVorskedGetInfo;
    DllVorskedGetInfo = NoConfiguration; // a library that hands out no block
    EXPECT_FALSE(VorskedCopyConfiguration(&copy));
    DllVorskedGetInfo = getInfo;
}
