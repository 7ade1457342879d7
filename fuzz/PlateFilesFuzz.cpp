// The panels' own data files: the first byte picks the file, the rest is its
// bytes. 0: the status plate's line layout as text ("bmg\statuspl.dat");
// 1: its compiled table ("dat\statuspl.cmp"); 2: the teleporters
// ("dat\teleporter.txt"); 3: the teleporters' saved states
// ("telpstates.000"), read into a list of four and saved again; 4: an image
// map's rectangles and texts, looked up at a few points.
#include "fuzz/FuzzSupport.h"

#include "plates/ImageMap.h"
#include "plates/StatusPlate.h"
#include "plates/TeleportPlate.h"

#include <memory>

namespace {

constexpr char kTeleporterPath[] = "dat\\teleporter.txt";
constexpr char kTeleporterStatesPath[] = "telpstates.000";
constexpr char kImageMapPath[] = "dat\\imagemap.txt";

void ReadTeleporterStates(const uint8_t* data, size_t size)
{
    g_TeleporterList.Clear();
    for (int32_t location = 0; location < 4; ++location) {
        auto teleporter = std::make_unique<TTeleporter>();
        teleporter->location = location;
        g_TeleporterList.Append(std::move(teleporter));
    }
    FuzzWriteFile(kTeleporterStatesPath, data, size);
    LoadTeleporterStates(kTeleporterStatesPath);
    SaveTeleporterStates(kTeleporterStatesPath);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (!size)
        return 0;
    const uint8_t file = data[0] % 5;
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
        case 3:
            ReadTeleporterStates(data, size);
            break;
        default: {
            FuzzWriteFile(kImageMapPath, data, size);
            CImageMap map(kImageMapPath);
            for (int point = -1; point < 200; point += 50)
                map.Update(point, point);
            break;
        }
        }
    });
    g_TeleporterList.Clear();
    return 0;
}
