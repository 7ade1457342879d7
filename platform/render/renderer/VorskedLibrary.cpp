/*
 * Ties one display, the software renderer, its texture cache and the screen surface together
 * behind the calls a render library answers. The constructor sets a default configuration that can
 * be read before anything is opened; Open then creates the window and starts the display, and
 * Close undoes both. Finished frames travel from the renderer through a presenter callback to the
 * display. Apply keeps the configuration, the surface size and the renderer's pixel layout in
 * step, which drawing and presenting depend on.
 */
#include "platform/render/renderer/VorskedLibrary.h"

#include <bit>
#include <chrono>

const VorskedResolution kVorskedResolutions[3] = {{640, 480}, {800, 600}, {1024, 768}};
const char* const kVorskedImplementationNames[2] = {"Window (SDL2)", "Headless"};

namespace {

constexpr int32_t kResolutionCount = int32_t(sizeof kVorskedResolutions / sizeof kVorskedResolutions[0]);

// Gives the index in kVorskedResolutions, which doubles as the mode number, or -1 for a size that
// is not offered.
int32_t FindResolution(int32_t width, int32_t height)
{
    for (int32_t i = 0; i < kResolutionCount; ++i) {
        if (kVorskedResolutions[i].width == width && kVorskedResolutions[i].height == height)
            return i;
    }
    return -1;
}

uint32_t Milliseconds()
{
    using namespace std::chrono;
    // Cut to 32 bits, the count wraps after about 49 days; unsigned differences between two
    // readings stay right across the wrap.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// The display must not be null, as its name is asked for at once; it is not opened here.
CVorskedLibrary::CVorskedLibrary(std::unique_ptr<VorskedDisplay> display) : m_display(std::move(display))
{
    m_configuration.implementation = VorskedImplementationNumber();
    m_configuration.device = 0;
    m_configuration.mode = 0;
    m_configuration.width = kVorskedResolutions[0].width;
    m_configuration.height = kVorskedResolutions[0].height;
    m_configuration.step = 8;
    // Gamma 1: the pictures as they are.
    m_configuration.setting24 = std::bit_cast<int32_t>(1.0f);

    m_deviceNames[0] = m_display->DeviceName();
    m_choices.implementationCount = int32_t(sizeof kVorskedImplementationNames / sizeof kVorskedImplementationNames[0]);
    // The choice lists point at static tables and at a member array, which is one reason the
    // object must not be copied.
    m_choices.implementationNames = kVorskedImplementationNames;
    m_choices.deviceCount = 1;
    m_choices.deviceNames = m_deviceNames;
    m_choices.resolutionCount = kResolutionCount;
    m_choices.resolutions = kVorskedResolutions;

    m_surface.Resize(m_configuration.width, m_configuration.height);
    m_renderer.SetPixelFormat(true);
    // Capturing `this` holds because the object cannot be copied, and m_display is declared before
    // m_renderer and so outlives it.
    m_renderer.SetPresenter([this](VorskedSurface& surface) { m_display->Present(surface); });
}

CVorskedLibrary::~CVorskedLibrary()
{
    Close();
}

bool CVorskedLibrary::Open(HINSTANCE instance, WNDPROC windowProcedure)
{
    // Opening again first shuts down what is open, so an earlier window is not leaked.
    Close();
    m_windows = instance ? instance->windowSystem : nullptr;
    if (m_windows && windowProcedure)
        m_window = m_windows->createWindow(windowProcedure);
    // m_open is still false here, so Close would return early; the window has to be released on
    // the spot.
    if (!m_display->Open(m_windows, m_window, m_configuration)) {
        if (m_window)
            m_windows->releaseWindow(m_window);
        m_window = nullptr;
        m_windows = nullptr;
        return false;
    }
    m_open = true;
    return true;
}

void CVorskedLibrary::Close()
{
    if (!m_open)
        return;
    m_open = false;
    // The display goes first, since it was opened with the window that is released next.
    m_display->Close();
    // The program hears nothing of it: its window procedure treats WM_DESTROY
    // as the end of the program, and a library is also shut down when the
    // program switches to another one.
    if (m_window)
        m_windows->releaseWindow(m_window);
    m_window = nullptr;
    m_windows = nullptr;
}

void CVorskedLibrary::StartFrame(int32_t counter)
{
    m_frameCounter = counter;
    m_renderer.BeginFrame();
}

void CVorskedLibrary::EndFrame()
{
    m_renderer.FrameShown(Milliseconds());
}

intptr_t CVorskedLibrary::GetInfo(int32_t index)
{
    switch (index) {
    case kVorskedInfoRenderer:
        // The cast to the base class comes before the one to an integer, so the caller can turn
        // the number straight back into a base pointer.
        return reinterpret_cast<intptr_t>(static_cast<VorskedRenderer*>(&m_renderer));
    case kVorskedInfoTextureCache:
        return reinterpret_cast<intptr_t>(static_cast<VorskedTextureCache*>(&m_textureCache));
    case kVorskedInfoGlow:
        return 1; // the glow entry points draw
    case kVorskedInfoSurface:
        return reinterpret_cast<intptr_t>(static_cast<VorskedSurface*>(&m_surface));
    case kVorskedInfo565:
        return m_configuration.pixels555 ? 0 : 1;
    case kVorskedInfoConfiguration:
        return reinterpret_cast<intptr_t>(&m_configuration);
    case kVorskedInfoChoiceLists:
        return reinterpret_cast<intptr_t>(&m_choices);
    case kVorskedInfoWindow:
        return reinterpret_cast<intptr_t>(m_window);
    case kVorskedInfoKeepWindowSize:
        // The address is handed out, not the value: what is stored there takes effect at the next
        // Apply.
        return reinterpret_cast<intptr_t>(&m_keepWindowSize);
    default:
        return 0;
    }
}

// Checks come first, then the display's consent; the configuration, surface and renderer are
// touched after both.
int32_t CVorskedLibrary::Apply(const VorskedConfiguration& requested)
{
    if (requested.device < 0 || requested.device >= m_choices.deviceCount)
        return 0;
    // The size decides; the mode number follows it.
    int32_t mode = FindResolution(requested.width, requested.height);
    if (mode < 0)
        return 0;
    VorskedConfiguration next = requested;
    next.implementation = VorskedImplementationNumber();
    next.mode = mode;
    // Before Open there is no display to ask; the configuration is kept and handed to it when it
    // opens.
    if (m_open && !m_display->Configure(next, m_keepWindowSize != 0))
        return 0;

    // Both comparisons need the old configuration and must stay above the assignment. The layout
    // flags are compared as true or false, as any non-zero value means 555.
    bool resize = next.width != m_configuration.width || next.height != m_configuration.height;
    bool reformat = (next.pixels555 != 0) != (m_configuration.pixels555 != 0);
    m_configuration = next;
    if (resize)
        m_surface.Resize(next.width, next.height);
    else if (reformat)
        m_surface.Clear();
    m_renderer.SetPixelFormat(next.pixels555 == 0);
    return 1;
}
