#include "tools/datawriters/SampleWorld.h"
#include "tools/datawriters/SampleWorldManagers.h"

#include "graphics/ImageManager.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleBed.h"
#include "tools/datawriters/SampleDoor.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleWorldView.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/EditorPolygon.h"
#include "world/World.h"
#include "world/WorldFileWriter.h"

#include <filesystem>
#include <memory>
#include <vector>
#include <system_error>

namespace {

struct SampleObject {
    int32_t type;
    int32_t x;
    int32_t y;
};

constexpr int32_t kTree = 0;
constexpr int32_t kBarrel = 1;
constexpr int32_t kChest = 2;
constexpr int32_t kWall = kSampleWallPieceType;
constexpr int32_t kTile = 64;
constexpr int32_t kLeft = kSampleFloorColumn * kTile;
constexpr int32_t kTop = kSampleFloorRow * kTile;
constexpr int32_t kHouseLeft = kSampleHouseColumn * kTile;
constexpr int32_t kHouseTop = kSampleHouseRow * kTile;
constexpr int32_t kHouseBottom = kHouseTop + kSampleHouseSize * kTile;

constexpr SampleObject kObjects[kSampleWorldObjects] = {
    {kTree, kLeft + 20, kTop + 30},          {kTree, kLeft + 5 * kTile, kTop + 10},
    {kTree, kLeft + 4 * kTile + 5, kTop + kTile + 50}, {kBarrel, kLeft + kTile + 30, kTop + 2 * kTile + 30},
    {kBarrel, kLeft + kTile + 50, kTop + 2 * kTile + 40}, {kBarrel, kLeft + 3 * kTile + 10, kTop + 3 * kTile + 20},
    {kChest, kLeft + 2 * kTile + 32, kTop + 4 * kTile + 32},
    // The house's back and front walls, their feet on its edges.
    {kWall, kHouseLeft, kHouseTop - kTile}, {kWall, kHouseLeft + kTile, kHouseTop - kTile},
    {kWall, kHouseLeft, kHouseBottom - kTile}, {kWall, kHouseLeft + kTile, kHouseBottom - kTile},
    {kSampleDoorType, kSampleDoorX, kSampleDoorY}, {kSampleBedType, kSampleBedX, kSampleBedY},
};

// The village's floor pictures: diagonal rows of paving, water and sand,
// with paving round the well (tile 3, 3). A water tile shows sand on its
// sides and corners where sand lies next to it (the shape of the editor's
// terrain table, as its brush draws it); water next to paving or grass is
// drawn whole.
constexpr int16_t kVillagePaving = 1;
constexpr int16_t kVillageSand = 3;
constexpr int16_t VillageShore(int system)
{
    return int16_t(kSampleShoreTileFirst + system - 1);
}
// Sand at the east and south sides, north and east, south and west; at the
// north-west corner.
constexpr int16_t kVillageShoreES = VillageShore(4);
constexpr int16_t kVillageShoreNE = VillageShore(2);
constexpr int16_t kVillageShoreSW = VillageShore(6);
constexpr int16_t kVillageShoreNWCorner = VillageShore(12);
static_assert(kSampleFloorSize == 6);
constexpr int16_t kVillageFloors[kSampleFloorSize][kSampleFloorSize] = {
    {kVillagePaving, kVillageShoreES, kVillageSand, kVillagePaving, kVillageShoreES, kVillageSand},
    {kVillageShoreES, kVillageSand, kVillagePaving, kVillageShoreNE, kVillageSand, kVillagePaving},
    {kVillageSand, kVillagePaving, kVillageShoreNWCorner, kVillagePaving, kVillagePaving, kVillageShoreSW},
    {kVillagePaving, kVillageShoreSW, kVillagePaving, kVillagePaving, kVillageShoreES, kVillageSand},
    {kVillageShoreES, kVillageSand, kVillagePaving, kVillageShoreES, kVillageSand, kVillagePaving},
    {kVillageSand, kVillagePaving, kVillageShoreNE, kVillageSand, kVillagePaving, kVillageShoreNWCorner},
};

// The world file again with the objects of the overflow list inside their
// tiles, as a map leaves the editor: start-up reads no overflow list. Only
// the rows of the sample floor hold anything but empty tiles.
void WriteWorldWithObjectsInTiles(CWorld& world, const char* path)
{
    CWorldFileWriter writer(path);
    std::vector<TileRecord> row(kWorldColumns);
    std::vector<TOverflowObject>& overflow = world.GetOverflowList();
    for (int32_t r = 0; r < kWorldRows; ++r) {
        const bool floorRow = r >= kSampleFloorRow && r < kSampleFloorRow + kSampleFloorSize;
        for (int32_t c = 0; c < kWorldColumns; ++c) {
            row[size_t(c)] = EmptyTileRecord();
            if (floorRow)
                world.ReadTile(c, r, &row[size_t(c)]);
        }
        for (TOverflowObject& object : overflow) {
            if (object.tile < 0 || object.tile / kWorldColumns != r || EntryDeleted(object.b))
                continue;
            TileRecord& tile = row[size_t(object.tile % kWorldColumns)];
            if (tile.count >= kMaxTileObjects)
                continue;
            tile.entries[tile.count++] = {object.a, object.b};
            object.tile = -1;
        }
        writer.WriteRow(row.data(), nullptr);
    }
    writer.Finish();
    // What went into the tiles leaves the list.
    std::erase_if(overflow, [](const TOverflowObject& object) { return object.tile < 0; });
}

} // namespace

bool WriteSampleWorld(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered() || !GameMakeFolder("dynamic"))
        return false;
    // An existing external-info file: the object manager starts silently.
    FILE* external = GameFopen(kExternalInfoFile, "wb");
    if (!external || std::fclose(external) != 0)
        return false;
    WriteEmptyWorldFile(kWorldFile);

    TSampleWorldManagers sample;
    CObjectManager& objects = *sample.objects;
    CCellManager& cells = *sample.cells;
    const TWorldManagers managers = sample.World();
    {
        CWorld world(kWorldFile, 64, 64, managers);
        for (int32_t row = 0; row < kSampleFloorSize; ++row)
            for (int32_t column = 0; column < kSampleFloorSize; ++column)
                world.SetFloorTile(kSampleFloorColumn + column, kSampleFloorRow + row, kVillageFloors[row][column]);
        for (const SampleObject& placed : kObjects) {
            CObjectInstance* instance = objects.NewInstance(placed.type);
            instance->x = placed.x;
            instance->y = placed.y;
            // The chest holds the contents the sample book speaks of.
            if (placed.type == kChest)
                SetObjectSemantic(instance->semantics, kSemInventory, kSampleChestContents);
            if (placed.type == kWall)
                SetObjectSemantic(instance->semantics, kSemInside, 0);
            world.UpdateObject(kUpdateAdd, 0, 0, instance, true);
            objects.StoreInstanceInfo(instance, placed.x, placed.y, 0, placed.type);
            objects.DeleteInstance(instance);
        }
        const int32_t right = kLeft + kSampleFloorSize * kTile;
        const int32_t bottom = kTop + kSampleFloorSize * kTile;
        world.RaisePlateau(CEditorPolygon({{kLeft, bottom - 2 * kTile}, {right, bottom - 2 * kTile}, {right, bottom},
                                           {kLeft, bottom}}),
                           kSamplePlateauHeight);
        if (!WriteSampleWorldView(world))
            return false;
        WriteWorldWithObjectsInTiles(world, kNewWorldFile);
        world.WriteModifyBlock(kModifyFile);
    }
    if (GameRemove(kWorldFile) != 0 || GameRename(kNewWorldFile, kWorldFile) != 0)
        return false;
    objects.SaveFreeList(kExternalFreeFile);
    return cells.Save(kHeightFile);
}
