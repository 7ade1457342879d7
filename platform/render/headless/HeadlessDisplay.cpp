// Render library 2: the shared renderer without a window. The finished frame
// stays in the screen surface, where tests and screenshots read it.
#include "platform/render/renderer/VorskedDisplay.h"

namespace {

class CHeadlessDisplay final : public VorskedDisplay {
public:
    const char* DeviceName() const override { return "Memory"; }
    bool Open(const WindowSystem*, HWND, const VorskedConfiguration&) override { return true; }
    void Close() override {}
    bool Configure(const VorskedConfiguration&) override { return true; }
    void Present(VorskedSurface&) override {}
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
