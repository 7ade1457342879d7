/*
 * Writes a plate's position to persistent storage when it is destroyed, asking the plate manager
 * for it, and keeps the plate's name as a copy of its own.
 */
#include "plates/Plate.h"

#include "core/ByteOrder.h"
#include "core/Memory.h"
#include "core/Persist.h"
#include "plates/PlateManager.h"


CPlate::~CPlate()
{
    int32_t x = 0;
    int32_t y = 0;
    // The lookup succeeds only while a layer still lists the plate, so its entry must outlive this
    // destructor.
    if (m_persistKeys[0] && g_PlateManager && g_PlateManager->GetPlatePosition(this, &x, &y)) {
        uint8_t position[8];
        PutLE32(position, x);
        PutLE32(position + 4, y);
        GetPersist()->Set(m_persistKeys[0], m_persistKeys[1], m_persistKeys[2], m_persistKeys[3], position,
                          int32_t(sizeof position), 1, nullptr);
    }
    MemFree(m_name);
}

int CPlate::MouseWheel(int)
{
    return 0;
}

void CPlate::SetName(const char* name)
{
    MemFree(m_name);
    m_name = MEM_COPY_TEXT(name);
}

void CPlate::SetPersistKeys(int32_t key0, int32_t key1, int32_t key2, int32_t key3)
{
    m_persistKeys[0] = key0;
    m_persistKeys[1] = key1;
    m_persistKeys[2] = key2;
    m_persistKeys[3] = key3;
}
