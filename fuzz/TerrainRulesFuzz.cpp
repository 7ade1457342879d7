// The terrain and accessory sections of the editor's rule file from an
// outside text, read as the rule file hands them over; then every lookup
// of the table over its terrains, systems and pictures.
#include "fuzz/FuzzSupport.h"

#include "editor/AccessoryList.h"
#include "editor/TerrainRules.h"
#include "platform/win32/GamePath.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    // The logs stay in the scratch folder.
    setenv("KEL_USER_DATA", "user", 1);
    FuzzWriteFile("editor\\editor.dat", data, size);
    CTerrainRules rules;
    CAccessoryList accessories(&rules);
    FILE* file = GameFopen("editor\\editor.dat", "r");
    if (!file)
        std::abort();
    rules.Load(file);
    std::rewind(file);
    accessories.Load(file);
    std::fclose(file);

    const CTransitionMatrix& matrix = rules.GetMatrix();
    for (int32_t a = -1; a <= matrix.GetSize(); ++a)
        for (int32_t b = -1; b <= matrix.GetSize(); ++b)
            if (matrix.Get(a, b) < -1 || matrix.Get(a, b) >= matrix.GetSize())
                std::abort();
    for (int32_t terrain = -1; terrain <= rules.GetTerrainCount(); ++terrain) {
        rules.GetTerrainName(terrain);
        rules.FallbackTile(terrain);
        for (int32_t system = -1; system <= kTransitionSystems; ++system) {
            rules.ChooseTile(terrain, system);
            if (const TTileSlot* slot = rules.GetSlot(terrain, system))
                for (const auto& list : *slot)
                    for (const TTilePair& tile : list)
                        rules.NextVariation(tile.picture, tile.cover);
        }
    }
    for (int32_t picture = -2; picture < 300; ++picture) {
        rules.TerrainOfTile(picture, -1);
        rules.SystemOfTile(picture, picture % 7 - 1);
        rules.IsAccessoryPicture(picture);
    }
    for (int32_t n = 0; n < accessories.GetCount(); ++n) {
        const Accessory* accessory = accessories.GetAccessory(n);
        if (!accessory || accessory->sizeX < -1 || accessory->sizeX > 2 * kMaxAccessoryOffset + 1)
            std::abort();
    }
    return 0;
}
