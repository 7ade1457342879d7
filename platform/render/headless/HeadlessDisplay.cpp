// Render library 2: the shared renderer without a window. The finished frame
// stays in the screen surface, where tests and screenshots read it, and
// goes to a PNG file when KEL_HEADLESS_FRAMES names a folder.
#include "platform/render/headless/PngFrame.h"
#include "platform/render/renderer/VorskedDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class CHeadlessDisplay final : public VorskedDisplay {
public:
    const char* DeviceName() const override { return "Memory"; }
    bool Open(const WindowSystem*, HWND, const VorskedConfiguration& configuration) override
    {
        m_is565 = configuration.pixels555 == 0;
        m_shown = 0;
        return true;
    }
    void Close() override {}
    bool Configure(const VorskedConfiguration& configuration, bool) override
    {
        m_is565 = configuration.pixels555 == 0;
        return true;
    }
    void Present(VorskedSurface& surface) override
    {
        const char* folder = std::getenv(kHeadlessFramesVariable);
        const int32_t number = m_shown++;
        if (!folder || !*folder)
            return;
        char name[32];
        std::snprintf(name, sizeof name, "/frame%06d.png", int(number));
        WriteSurfacePng(surface, m_is565, (std::string(folder) + name).c_str());
    }

private:
    bool m_is565 = true;
    int32_t m_shown = 0;
};

} // namespace

std::unique_ptr<VorskedDisplay> CreateVorskedDisplay()
{
    return std::make_unique<CHeadlessDisplay>();
}

int32_t VorskedImplementationNumber()
{
    return 1;
}

const char* VorskedIdentification()
{
#ifdef VORSKED_DEBUG_BUILD
    return "Keltaron software renderer, headless (debug build)";
#else
    return "Keltaron software renderer, headless";
#endif
}
