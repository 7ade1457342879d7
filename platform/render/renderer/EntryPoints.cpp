// The fourteen entry points the program looks up by name.
#include "platform/render/renderer/VorskedLibrary.h"

// C linkage keeps the names unmangled, so a lookup by plain name finds them; default visibility
// exports them even when the build hides symbols.
#define VORSKED_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one library object, owned here. It is null before a successful init and after shutdown, so
// the entry points that use it test it first.
CVorskedLibrary* g_library = nullptr;

} // namespace

VORSKED_EXPORT int32_t DllVorskedInit(HINSTANCE instance, WNDPROC windowProcedure, int32_t)
{
    // A repeated init closes down the earlier library before the next one is created; the two
    // never exist together.
    delete g_library;
    g_library = new CVorskedLibrary(CreateVorskedDisplay());
    if (g_library->Open(instance, windowProcedure))
        return 1;
    // A failed open leaves the pointer null, so later frame and draw calls do nothing.
    delete g_library;
    g_library = nullptr;
    return 0;
}

VORSKED_EXPORT void DllVorskedShutdown()
{
    // Deleting null is harmless, so shutdown may come twice or without an init.
    delete g_library;
    g_library = nullptr;
}

VORSKED_EXPORT void DllVorskedStartFrame(int32_t counter)
{
    if (g_library)
        g_library->StartFrame(counter);
}

VORSKED_EXPORT void DllVorskedEndFrame()
{
    if (g_library)
        g_library->EndFrame();
}

VORSKED_EXPORT int32_t DllVorskedGetMajorVersion()
{
    return 1;
}

VORSKED_EXPORT int32_t DllVorskedGetMinorVersion()
{
    return 0;
}

VORSKED_EXPORT const char* DllVorskedGetIdentification()
{
    return VorskedIdentification();
}

VORSKED_EXPORT const char* DllVorskedGetDate()
{
    return __DATE__;
}

VORSKED_EXPORT intptr_t DllVorskedGetInfo(int32_t index)
{
    // Without a library the answer is 0, which a caller expecting a pointer reads as null.
    return g_library ? g_library->GetInfo(index) : 0;
}

VORSKED_EXPORT int32_t DllVorskedInternalApplyConfiguration(VorskedConfiguration* configuration)
{
    if (!g_library || !configuration)
        return 0;
    return g_library->Apply(*configuration);
}

// The glow primitives go to the renderer with the frame's later draws.
VORSKED_EXPORT void DllVorskedGlowDrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour,
                                           int32_t width0, int32_t width1, int32_t)
{
    if (g_library)
        g_library->Renderer().GlowLine(x0, y0, x1, y1, colour, width0, width1);
}

// Draws nothing, but the name must exist because the program looks it up.
VORSKED_EXPORT void DllVorskedGlowDrawRect() {}

VORSKED_EXPORT void DllVorskedGlowDrawSquare(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                             int32_t colour, int32_t, int32_t)
{
    if (g_library)
        g_library->Renderer().GlowSquare(left, top, right, bottom, colour);
}

VORSKED_EXPORT void DllVorskedGlowDrawQuad(int32_t x0, int32_t y0, int32_t c0, int32_t x1, int32_t y1, int32_t c1,
                                           int32_t x2, int32_t y2, int32_t c2, int32_t x3, int32_t y3, int32_t c3,
                                           int32_t)
{
    // Regroups the flat arguments into x, y, colour triples, keeping the corner order that decides
    // how the quad is split into triangles.
    const int32_t corners[4][3] = {{x0, y0, c0}, {x1, y1, c1}, {x2, y2, c2}, {x3, y3, c3}};
    if (g_library)
        g_library->Renderer().GlowQuad(corners);
}
