/* A render library that lacks one entry point (the one the build names), to
   show that the program refuses it. Nothing here is ever called. */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

#ifndef LACKS_INIT
EXPORT int32_t DllVorskedInit(void* instance, void* procedure, int32_t debug)
{
    (void)instance;
    (void)procedure;
    (void)debug;
    return 1;
}
#endif
EXPORT void DllVorskedShutdown(void) {}
EXPORT void DllVorskedStartFrame(int32_t counter) { (void)counter; }
EXPORT void DllVorskedEndFrame(void) {}
EXPORT int32_t DllVorskedGetMajorVersion(void) { return 1; }
EXPORT int32_t DllVorskedGetMinorVersion(void) { return 0; }
EXPORT const char* DllVorskedGetIdentification(void) { return "incomplete"; }
EXPORT const char* DllVorskedGetDate(void) { return "never"; }
EXPORT intptr_t DllVorskedGetInfo(int32_t index) { (void)index; return 0; }
EXPORT int32_t DllVorskedInternalApplyConfiguration(void* configuration) { (void)configuration; return 0; }
EXPORT void DllVorskedGlowDrawLine(void) {}
#ifndef LACKS_GLOW_DRAW_RECT
EXPORT void DllVorskedGlowDrawRect(void) {}
#endif
EXPORT void DllVorskedGlowDrawSquare(void) {}
EXPORT void DllVorskedGlowDrawQuad(void) {}
