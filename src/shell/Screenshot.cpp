/*
 * Captures the screen as a 24-bit picture and writes it as a JPEG file under a free number; a
 * failed capture ends the work before the folder is touched.
 */
#include "shell/Screenshot.h"

#include "core/FileUtils.h"
#include "graphics/ImageFiles.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/Win32Files.h"

#include <cstdio>

int32_t WriteJpegScreenshot()
{
    int32_t width = 0;
    int32_t height = 0;
    const std::unique_ptr<uint8_t[]> picture = CaptureScreen24(&width, &height);
    if (!picture)
        return 0;
    // A fresh tree has no capture folder yet.
    CreateDirectoryA("capture", nullptr);
    // The search pattern, the name format and the path below must agree, or the number found would
    // not belong to the file written.
    const int32_t number = NextFreeFileNumber("capture\\Keltaron_*.jpg", "Keltaron_%d.jpg");
    char path[64];
    std::snprintf(path, sizeof path, "capture\\Keltaron_%d.jpg", int(number));
    return WriteJpegFile(path, picture.get(), width, height) ? number : 0;
}
