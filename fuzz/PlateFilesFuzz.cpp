// The panels' own data files: the first byte picks the file, the rest is its
// bytes. 0: the status plate's line layout as text ("bmg\statuspl.dat");
// 1: its compiled table ("dat\statuspl.cmp"); 2: the teleporters
// ("dat\teleporter.txt"); 3: the teleporters' saved states
// ("telpstates.000"), read into a list of four and saved again.
#include "fuzz/FuzzSupport.h"

#include "plates/StatusPlate.h"
#include "plates/TeleportPlate.h"

#include <memory>

namespace {

constexpr char kTeleporterPath[] = "dat\\teleporter.txt";
constexpr char kTeleporterStatesPath[] = "telpstates.000";

void ReadTeleporterStates(const uint8_t* data, size_t size)
{
    g_TeleporterList.Clear();
    for (int32_t location = 0; location < 4; ++location) {
        auto teleporter = std::make_unique<TTeleporter>();
        teleporter->location = location;
        g_TeleporterList.Append(std::move(teleporter));
    }
    FuzzWriteFile(kTeleporterStatesPath, data, size);
    if (CheckTeleporterStates(kTeleporterStatesPath) && LoadTeleporterStates(kTeleporterStatesPath))
        SaveTeleporterStates(kTeleporterStatesPath);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (!size)
        return 0;
    const uint8_t file = data[0] % 4;
    ++data;
    --size;
    FuzzGuarded([&] {
        TStatusLayout layout;
        switch (file) {
        case 0:
            layout = ParseStatusLayout(FuzzText(data, size).c_str());
            break;
        case 1:
            ReadStatusLayoutBytes(data, size, &layout);
            break;
        case 2:
            FuzzWriteFile(kTeleporterPath, data, size);
            ReadTeleporterFile(kTeleporterPath);
            break;
        default:
            ReadTeleporterStates(data, size);
            break;
        }
    });
    g_TeleporterList.Clear();
    return 0;
}
