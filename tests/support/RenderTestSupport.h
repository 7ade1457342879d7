// Helpers of the tests that load a render library: a window procedure that
// records what reaches it, and a session that leaves nothing loaded.
#pragma once

#include "graphics/VorskedBinding.h"
#include "platform/win32/WinUser.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct LoggedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<LoggedMessage>& WindowLog()
{
    static std::vector<LoggedMessage> log;
    return log;
}

// Records every message; WM_DESTROY ends the message loop as the game's does.
inline LRESULT RecordingWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowLog().push_back({window, message, wParam, lParam});
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

inline size_t CountLogged(UINT message)
{
    size_t count = 0;
    for (const LoggedMessage& entry : WindowLog())
        count += entry.message == message;
    return count;
}

// Unloads the library and forgets windows, messages and the binding's values.
class RenderSession {
public:
    RenderSession() { Reset(); }
    ~RenderSession() { Reset(); }
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

private:
    static void Reset()
    {
        VorskedUnload();
        VorskedLoadVariables();
        g_VorskedImplementation = -1;
        g_ScreenCentreX = g_ScreenCentreY = 0;
        ResetWindowSystem();
        WindowLog().clear();
    }
};

// Loads implementation `number` the way start-up does; the init's result.
inline int StartRenderLibrary(int number, int libraryDebug = 0)
{
    int result = VorskedSetImplementation(number, GetModuleHandleA(nullptr), RecordingWindowProcedure, 0,
                                          libraryDebug);
    VorskedLoadVariables();
    return result;
}

inline VorskedConfiguration CurrentVorskedConfiguration()
{
    return *reinterpret_cast<const VorskedConfiguration*>(DllVorskedGetInfo(kVorskedInfoConfiguration));
}

inline int ApplyVorsked(VorskedConfiguration configuration, int debugOn = 0)
{
    return VorskedApplyConfiguration(&configuration, GetModuleHandleA(nullptr), RecordingWindowProcedure, debugOn, 0);
}

inline int ApplyScreen(int width, int height, bool pixels555)
{
    VorskedConfiguration configuration = CurrentVorskedConfiguration();
    configuration.width = width;
    configuration.height = height;
    configuration.pixels555 = pixels555 ? 1 : 0;
    return ApplyVorsked(configuration);
}

// The whole screen surface, read with surface operation 11.
inline std::vector<uint16_t> ReadScreen()
{
    std::vector<uint16_t> pixels(size_t(g_VorskedSurface->Width()) * size_t(g_VorskedSurface->Height()), 0xDEAD);
    g_VorskedSurface->CopyPixels(pixels.data(), 0, 0, -1, -1);
    return pixels;
}

// One frame of `width` × `height` on a dark green backdrop: `draw` puts the
// scene, and the screen is read back.
inline std::vector<uint16_t> DrawTestFrame(int width, int height, const std::function<void()>& draw)
{
    DllVorskedStartFrame(0);
    g_VorskedRenderer->SetViewPosition(0, 0);
    g_VorskedRenderer->FillBox(0, 0, 1000000, width, height, 16, 48, 16);
    draw();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
    return ReadScreen();
}
