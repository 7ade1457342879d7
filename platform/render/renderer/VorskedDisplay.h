// The part in which our render libraries differ: where the finished frame
// goes. Each library defines the three functions below.
#pragma once

#include "platform/render/Vorsked.h"

#include <memory>

class VorskedDisplay {
public:
    virtual ~VorskedDisplay() = default;

    virtual const char* DeviceName() const = 0;

    // Starts showing frames for the program's window (null when the program
    // gave no window procedure); false when it cannot.
    virtual bool Open(const WindowSystem* windows, HWND window, const VorskedConfiguration& configuration) = 0;
    virtual void Close() = 0;
    // A new screen size, pixel layout or full-screen choice; false when it
    // cannot be had (the previous one stays). With `keepWindowSize` a window
    // stays as large as it is and shows the screen scaled into it.
    virtual bool Configure(const VorskedConfiguration& configuration, bool keepWindowSize) = 0;
    virtual void Present(VorskedSurface& surface) = 0;
};

std::unique_ptr<VorskedDisplay> CreateVorskedDisplay();
// The library's number (0 to 4) and the text of its build.
int32_t VorskedImplementationNumber();
const char* VorskedIdentification();
