// The real program in a real (virtual) X server: it opens its window on the
// sample tree and ends when the window is closed the way a desktop closes it.
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// After gtest: Xlib's macros (None among them) would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The top-level window whose title is `title`, or 0.
Window FindWindow(Display* display, const char* title)
{
    Window root = DefaultRootWindow(display);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// What the window manager sends when the user closes a window.
void SendWindowClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The window may be gone by the time a close arrives.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

TEST(ProgramWindow, ClosingTheWindowEndsTheProgram)
{
    TempDir dir;
    ASSERT_TRUE(PlaceSampleTree(".")); // its vorsked.cfg names the window library
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "run under xvfb-run";
    XSetErrorHandler(IgnoreXError);

    ProgramRun run(KEL_PROGRAM, {}, {{"XDG_RUNTIME_DIR", dir.Path().c_str()}});
    Window window = 0;
    for (int tries = 0; tries < 600 && !window && run.Running(); ++tries) {
        window = FindWindow(display, "Keltaron");
        if (!window)
            usleep(100 * 1000);
    }
    ASSERT_NE(window, 0u) << "the program's window did not appear";
    // The videos' own pumps take messages without handing them on: close
    // again until the main loop has seen it.
    for (int tries = 0; tries < 120 && run.Running(); ++tries) {
        SendWindowClose(display, window);
        usleep(500 * 1000);
    }
    const ProgramResult result = run.Wait(30);
    XCloseDisplay(display);
    ASSERT_TRUE(result.exited) << "the window was closed but the program went on";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists("keylist.txt"));
}
