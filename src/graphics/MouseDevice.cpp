/*
 * Keeps a mouse position and three button states, fed by relative motion whenever a device is
 * held.
 */
#include "graphics/MouseDevice.h"

#include "core/ByteOrder.h"

CMouseDevice* g_MouseDevice = nullptr;

int32_t CMouseDevice::Create(void*, void*)
{
    return 0;
}

int32_t CMouseDevice::SetAcquired()
{
    if (!m_device)
        return 1;
    if (m_active)
        m_device->Acquire();
    else
        m_device->Unacquire();
    return 0;
}

int32_t CMouseDevice::ReadState()
{
    if (!m_device)
        return 0;
    int32_t result = m_device->GetState(m_state);
    // Acquire has to succeed before each new read; its error ends the call with position and
    // buttons unchanged.
    while (result == kInputLost) {
        const int32_t acquired = m_device->Acquire();
        if (acquired != 0)
            return acquired;
        result = m_device->GetState(m_state);
    }
    if (result != 0)
        return result;
    m_x += 2 * GetLE32(m_state);
    m_y += 2 * GetLE32(m_state + 4);
    // The top bit marks a pressed button, so these fields hold 0 or 128, not 1.
    m_button1 = m_state[13] & 0x80;
    m_button0 = m_state[12] & 0x80;
    m_button2 = m_state[14] & 0x80;
    return 0;
}

void CMouseDevice::Release()
{
    if (m_device) {
        m_device->Unacquire();
        delete m_device;
    }
    m_device = nullptr;
    m_input = nullptr;
}
