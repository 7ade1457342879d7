#include "world/CubeManager.h"

#include "graphics/SpriteSorter.h"

CCubeManager* g_CubeManager = nullptr;

int32_t CCubeManager::AddLiveCube(const TLiveCube& cube)
{
    m_live.push_back(cube);
    return int32_t(m_live.size() - 1);
}

TLiveCube* CCubeManager::LiveCube(uint32_t index)
{
    return index < m_live.size() ? &m_live[index] : nullptr;
}

int32_t CCubeManager::AddCubeListRecord(const TCubeListRecord& record, int32_t list)
{
    if (list < 0 || list >= kCubeListCount)
        return -1;
    m_lists[list].push_back(record);
    return int32_t(m_lists[list].size() - 1);
}

const TCubeListRecord* CCubeManager::ListCube(int32_t list, uint32_t index) const
{
    if (list < 0 || list >= kCubeListCount || index >= m_lists[list].size())
        return nullptr;
    return &m_lists[list][index];
}

namespace {

bool ReadLiveCube(uint32_t index, TSortCube* out)
{
    const TLiveCube* cube = g_CubeManager ? g_CubeManager->LiveCube(index) : nullptr;
    if (!cube)
        return false;
    *out = {cube->extent1, cube->height, cube->extent3, cube->x, cube->y, cube->z, cube->drawFlags};
    return true;
}

int16_t ReadListCubeDrawFlags(int32_t list, uint32_t index)
{
    const TCubeListRecord* record = g_CubeManager ? g_CubeManager->ListCube(list, index) : nullptr;
    return record ? record->drawFlags : 0;
}

} // namespace

void InstallSorterCubes()
{
    SorterWorld().liveCube = ReadLiveCube;
    SorterWorld().listCubeDrawFlags = ReadListCubeDrawFlags;
}
