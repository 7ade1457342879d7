// The relative-mouse device wrapper the game shell's mouse consults. Its
// creation opens no device, so it never holds one: reading changes nothing
// and the shell keeps taking the window's cursor position. The operations
// say what a device would have to answer.
#pragma once

#include <cstdint>

// The platform's "input lost" answer to a read.
constexpr int32_t kInputLost = int32_t(0x8007001E);

// What a relative-mouse device answers; none exists on this platform.
class CRelativeMouse {
public:
    virtual ~CRelativeMouse() = default;
    virtual int32_t Acquire() = 0;
    virtual int32_t Unacquire() = 0;
    // Fills the 16-byte state: int32 dx, dy, wheel, four button bytes.
    virtual int32_t GetState(uint8_t* state) = 0;
};

class CMouseDevice {
public:
    CMouseDevice() = default;

    // 0 (success); opens no device.
    int32_t Create(void* window, void* instance);
    // Without a device 1; otherwise acquires it while active, else lets it go; 0.
    int32_t SetAcquired();
    // Without a device 0 at once; otherwise reads the state (acquiring again
    // while the device is lost), adds twice the motion to the position and
    // takes the buttons; 0 or the device's error.
    int32_t ReadState();
    // Lets the device go and forgets it.
    void Release();

    uint8_t m_state[16] = {};
    int32_t m_x = 0, m_y = 0;
    int32_t m_button1 = 0, m_button0 = 0, m_button2 = 0;
    void* m_input = nullptr;
    CRelativeMouse* m_device = nullptr;
    int32_t m_active = 0;
};

// Made by start-up when the configuration asks for direct input; null
// otherwise and after the window is destroyed.
extern CMouseDevice* g_MouseDevice;
