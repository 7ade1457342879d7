// Render library 1: the shared renderer showing its frames in an SDL2
// window, with the window's events delivered as the program's messages.
#include "platform/render/renderer/VorskedDisplay.h"
#include "platform/render/window/SdlMessages.h"

#include <SDL.h>

namespace {

// Owns the SDL window, its renderer and one streaming texture of the screen's size. Present copies
// a frame into the texture, so the last picture can be shown again when the window is uncovered.
// Input takes the other way: the program's message pump calls back into PumpEvents, which turns
// SDL events into messages.
class CSdlDisplay final : public VorskedDisplay {
public:
    ~CSdlDisplay() override { Close(); }

    const char* DeviceName() const override { return "SDL2 window"; }

    bool Open(const WindowSystem* windows, HWND window, const VorskedConfiguration& configuration) override
    {
        // Without the program's window there is nowhere to send the input.
        if (!windows || !window)
            return false;
        // SDL counts the starts of a subsystem, so this one is paired with a single quit in Close,
        // guarded by m_videoStarted.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        m_videoStarted = true;
        m_windows = windows;
        m_window = window;
        m_sdlWindow = SDL_CreateWindow("Keltaron", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       configuration.width, configuration.height, SDL_WINDOW_RESIZABLE);
        if (m_sdlWindow)
            m_renderer = SDL_CreateRenderer(m_sdlWindow, -1, SDL_RENDERER_PRESENTVSYNC);
        // Covers a failed window as well, since the renderer then stays null. Configure comes
        // after both because it creates the texture and sizes the window.
        if (!m_renderer || !Configure(configuration, false)) {
            Close();
            return false;
        }
        // Registered once everything PumpEvents uses exists.
        m_windows->addMessagePump(Pump, this);
        SDL_StartTextInput();
        return true;
    }

    // Takes down whatever part of Open succeeded, and can be called again, as each field is reset.
    // The texture goes before its renderer and the renderer before its window.
    void Close() override
    {
        // Function and context must be the same pair that Open registered.
        if (m_windows)
            m_windows->removeMessagePump(Pump, this);
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
        if (m_sdlWindow)
            SDL_DestroyWindow(m_sdlWindow);
        if (m_videoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_texture = nullptr;
        m_renderer = nullptr;
        m_sdlWindow = nullptr;
        m_videoStarted = false;
        m_windows = nullptr;
        m_window = nullptr;
    }

    bool Configure(const VorskedConfiguration& configuration, bool keepWindowSize) override
    {
        Uint32 format = configuration.pixels555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
        // A change of full-screen choice alone keeps the texture and the picture in it.
        if (!m_texture || format != m_format || configuration.width != m_width || configuration.height != m_height) {
            // The new texture is made before the old one is destroyed, so a failure here leaves
            // the old one in use.
            SDL_Texture* texture = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STREAMING,
                                                     configuration.width, configuration.height);
            if (!texture)
                return false;
            if (m_texture)
                SDL_DestroyTexture(m_texture);
            m_texture = texture;
            m_format = format;
            m_width = configuration.width;
            m_height = configuration.height;
            // SDL also reports mouse motion and buttons in this logical size, so positions match
            // screen pixels in a scaled window.
            SDL_RenderSetLogicalSize(m_renderer, m_width, m_height);
        }
        bool fullScreen = configuration.fullScreen != 0;
        // The desktop variety of full screen keeps the monitor's own mode and scales the picture,
        // instead of switching resolution.
        if (SDL_SetWindowFullscreen(m_sdlWindow, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        // The logical size scales the screen into a window of another size.
        if (!fullScreen && !keepWindowSize)
            SDL_SetWindowSize(m_sdlWindow, m_width, m_height);
        return true;
    }

    void Present(VorskedSurface& surface) override
    {
        const uint16_t* pixels = surface.Pixels();
        // The update below reads as many rows and columns as the texture has, so a surface of
        // another size is skipped.
        if (!m_texture || !pixels || surface.Width() != m_width || surface.Height() != m_height)
            return;
        SDL_UpdateTexture(m_texture, nullptr, pixels, surface.Pitch());
        ShowTexture();
    }

private:
    // A static function with a context pointer, because the window system takes a plain callback
    // and not a member function.
    static void Pump(void* context) { static_cast<CSdlDisplay*>(context)->PumpEvents(); }

    void PumpEvents()
    {
        SDL_ShowCursor(m_windows->isCursorShown() ? SDL_ENABLE : SDL_DISABLE);
        SDL_Event event;
        // m_windows is tested on each round because Close clears it, and delivering an event can
        // run the program's window procedure.
        while (m_windows && SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                ShowTexture();
            DeliverSdlEvent(event, *m_windows, m_window, m_mouse);
        }
    }

    void ShowTexture()
    {
        SDL_ShowCursor(m_windows->isCursorShown() ? SDL_ENABLE : SDL_DISABLE);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        // Clearing first blackens the bars left beside the picture when the window has other
        // proportions.
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
        WaitForRefresh();
    }

    // Presents no faster than the display refreshes, as a flip waiting for
    // the vertical blank would: without it a software renderer spins.
    void WaitForRefresh()
    {
        SDL_DisplayMode mode;
        const int index = SDL_GetWindowDisplayIndex(m_sdlWindow);
        // 60 stands in when the display, its mode or its rate is unknown; it also keeps the
        // division below from a zero rate.
        const int rate = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0
                             ? mode.refresh_rate
                             : 60;
        const Uint64 frequency = SDL_GetPerformanceFrequency();
        const Uint64 interval = frequency / Uint64(rate);
        const Uint64 now = SDL_GetPerformanceCounter();
        // With 1,000,000 ticks a second at 60 Hz the interval is 16,666 ticks; if 10,000 have
        // passed, the wait is 6 ms. A zero m_lastPresent means no earlier frame to wait for.
        if (m_lastPresent && now - m_lastPresent < interval)
            SDL_Delay(Uint32((interval - (now - m_lastPresent)) * 1000 / frequency));
        // Read again after the wait, so that the next interval is counted from its end.
        m_lastPresent = SDL_GetPerformanceCounter();
    }

    const WindowSystem* m_windows = nullptr;
    HWND m_window = nullptr;
    bool m_videoStarted = false;
    SDL_Window* m_sdlWindow = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    Uint64 m_lastPresent = 0;
    Uint32 m_format = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    POINT m_mouse{0, 0};
};

} // namespace

std::unique_ptr<VorskedDisplay> CreateVorskedDisplay()
{
    // The caller owns the display, which is still closed.
    return std::make_unique<CSdlDisplay>();
}

int32_t VorskedImplementationNumber()
{
    // Also the index of this library's name in kVorskedImplementationNames.
    return 0;
}

const char* VorskedIdentification()
{
#ifdef VORSKED_DEBUG_BUILD
    return "Keltaron software renderer, SDL2 window (debug build)";
#else
    return "Keltaron software renderer, SDL2 window";
#endif
}
