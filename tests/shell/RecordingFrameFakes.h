// A renderer, a screen surface and start/end-frame hooks that only note, in
// one call list, what a frame asks of them; installed for a test's lifetime.
#pragma once

#include "graphics/VorskedBinding.h"
#include "support/NullRenderer.h"

#include <cstring>
#include <string>
#include <vector>

// An inline function with a local static gives every source file that includes this header the
// same list, created on first use.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

inline void Log(const std::string& call)
{
    Calls().push_back(call);
}

// Only these four calls are logged; everything else keeps the behaviour of NullRenderer.
class RecordingRenderer final : public NullRenderer {
public:
    void SetViewPosition(int32_t x, int32_t y) override
    {
        Log("SetViewPosition " + std::to_string(x) + "," + std::to_string(y));
    }
    void EndScene() override { Log("EndScene"); }
    void RenderToSurface(VorskedSurface*) override { Log("RenderToSurface"); }
    void ShowSurface(VorskedSurface*) override { Log("ShowSurface"); }
};

class RecordingSurface final : public VorskedSurface {
public:
    static constexpr int32_t kWidth = 8;
    static constexpr int32_t kHeight = 4;
    int32_t Lock() override
    {
        Log("Lock");
        return 1;
    }
    void Unlock() override { Log("Unlock"); }
    // Rows lie one after another, so x 3, y 2 is element 19. There is no range check: x must be 0
    // to 7 and y 0 to 3.
    uint16_t* PixelAddress(int32_t x, int32_t y) override { return &m_pixels[size_t(y * kWidth + x)]; }
    uint16_t* Pixels() override { return m_pixels; }
    int32_t Width() override { return kWidth; }
    int32_t Height() override { return kHeight; }
    // The pitch is in bytes, two per pixel: 16 for a row of 8.
    int32_t Pitch() override { return kWidth * 2; }
    // The four numeric arguments are ignored and the whole picture is copied, so the buffer needs
    // room for all 32 pixels, 64 bytes.
    int32_t CopyPixels(uint16_t* buffer, int32_t, int32_t, int32_t, int32_t) override
    {
        Log("CopyPixels");
        std::memcpy(buffer, m_pixels, sizeof m_pixels);
        return 1;
    }
    // The first four pixels are set and the other 28 are zero.
    uint16_t m_pixels[kWidth * kHeight] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
};

// Clears the call list and puts the recording renderer, surface and frame
// hooks in place of the bound ones until destroyed.
class RecordingFrameFakes {
public:
    RecordingFrameFakes()
    {
        Calls().clear();
        m_keptRenderer = g_VorskedRenderer;
        m_keptSurface = g_VorskedSurface;
        m_keptStart = DllVorskedStartFrame;
        m_keptEnd = DllVorskedEndFrame;
        g_VorskedRenderer = &m_renderer;
        g_VorskedSurface = &m_surface;
        DllVorskedStartFrame = [](int32_t counter) { Log("StartFrame " + std::to_string(counter)); };
        DllVorskedEndFrame = [] { Log("EndFrame"); };
    }
    // Puts the kept bindings back but leaves the call list alone, so it can still be read
    // afterwards.
    ~RecordingFrameFakes()
    {
        g_VorskedRenderer = m_keptRenderer;
        g_VorskedSurface = m_keptSurface;
        DllVorskedStartFrame = m_keptStart;
        DllVorskedEndFrame = m_keptEnd;
    }
    // Copying is barred because the globals point into this object and its destructor restores
    // them.
    RecordingFrameFakes(const RecordingFrameFakes&) = delete;
    RecordingFrameFakes& operator=(const RecordingFrameFakes&) = delete;

    RecordingRenderer m_renderer;
    RecordingSurface m_surface;

private:
    VorskedRenderer* m_keptRenderer;
    VorskedSurface* m_keptSurface;
    DllVorskedStartFrameProc m_keptStart;
    DllVorskedEndFrameProc m_keptEnd;
};
