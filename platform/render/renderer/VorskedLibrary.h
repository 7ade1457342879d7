// Everything a loaded render library holds between `DllVorskedInit` and
// `DllVorskedShutdown`: the configuration, the choice lists, the renderer,
// texture cache and screen surface it hands out, and the program's window.
#pragma once

#include "platform/render/Vorsked.h"
#include "platform/render/renderer/MemorySurface.h"
#include "platform/render/renderer/SoftRenderer.h"
#include "platform/render/renderer/SoftTextureCache.h"
#include "platform/render/renderer/VorskedDisplay.h"

#include <memory>

class CVorskedLibrary {
public:
    explicit CVorskedLibrary(std::unique_ptr<VorskedDisplay> display);
    ~CVorskedLibrary();
    CVorskedLibrary(const CVorskedLibrary&) = delete;
    CVorskedLibrary& operator=(const CVorskedLibrary&) = delete;

    // Creates the window around the procedure and opens the display.
    bool Open(HINSTANCE instance, WNDPROC windowProcedure);
    void StartFrame(int32_t counter);
    void EndFrame();
    intptr_t GetInfo(int32_t index);
    // 1 when the configuration is taken, 0 when it is refused (nothing changes).
    int32_t Apply(const VorskedConfiguration& configuration);
    CSoftRenderer& Renderer() { return m_renderer; }

private:
    void Close();

    std::unique_ptr<VorskedDisplay> m_display;
    const WindowSystem* m_windows = nullptr;
    HWND m_window = nullptr;
    bool m_open = false;
    VorskedConfiguration m_configuration{};
    const char* m_deviceNames[1];
    VorskedChoiceLists m_choices{};
    CMemorySurface m_surface;
    CSoftRenderer m_renderer;
    CSoftTextureCache m_textureCache{m_renderer};
    int32_t m_frameCounter = 0;
    int32_t m_keepWindowSize = 0;
};

// The resolutions every library offers.
extern const VorskedResolution kVorskedResolutions[3];
// The libraries there are, by implementation number.
extern const char* const kVorskedImplementationNames[2];
