#include "plates/TeleportPlate.h"

#include "core/StateFile.h"

std::vector<int32_t> g_TeleporterStates;

namespace {

constexpr char kTeleporterStateId[4] = {'T', 'E', 'L', 'P'};

} // namespace

bool SaveTeleporterStates(const char* file)
{
    return WriteStateFile(file, kTeleporterStateId, g_TeleporterStates);
}

bool LoadTeleporterStates(const char* file)
{
    return ReadStateFile(file, kTeleporterStateId, g_TeleporterStates);
}
