/*
 * Draws the house's roof picture and completes the view data of the sample floor: fog and inside
 * flags in the world's tiles, the roof as text and binary, and the tiles' sounds. WriteSampleWorld
 * calls the writer inside the sample folder, after the floor is laid and before the tiles are
 * copied to the new world file, so the flags reach that file. The first failure returns false and
 * leaves earlier output in place.
 */
#include "tools/datawriters/SampleWorldView.h"

#include "graphics/ImageManager.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/RoofManager.h"
#include "world/TileManager.h"
#include "world/World.h"

#include <cstdio>
#include <memory>

CPicture DrawSampleRoof()
{
    CPicture roof(kSampleRoofWidth, kSampleRoofHeight);
    // Two slopes of tiles meeting at the ridge, with a chimney.
    for (int y = 0; y < kSampleRoofHeight; ++y) {
        const int shade = y < kSampleRoofHeight / 2 ? 150 : 110;
        // Bands of eight rows alternate: row 0 has shade 150 and red 180, row 8 has red 150; from
        // half the height on, shade is 110.
        const int red = (y / 8) % 2 ? shade : shade + 30;
        roof.FillRect(0, y, kSampleRoofWidth, 1, Rgb565(red, shade / 3, shade / 5));
    }
    roof.FillRect(0, kSampleRoofHeight / 2 - 2, kSampleRoofWidth, 4, Rgb565(60, 30, 20));
    roof.FillRect(112, 16, 16, 30, Rgb565(120, 120, 120));
    return roof;
}

namespace {

// Water with sandy shores (pictures 4 to 17) sounds as the plain water does.
static_assert(kSampleShoreTileFirst == 4 && kSampleShoreTileFirst + kSampleShoreTileCount - 1 == 17);
// The range 4,17 is spelled out in this text; the assertion above stops the build if the shore
// pictures' numbers move away from it.
constexpr char kSampleTileDefinitions[] = "var grass 1\n"
                                          "var stone 2\n"
                                          "set range 0\n"
                                          "set sound grass\n"
                                          "set runsound grass\n"
                                          "set range 1,2\n"
                                          "set sound stone\n"
                                          "set runsound stone\n"
                                          "set range 3\n"
                                          "set sound 0\n"
                                          "set range 4,17\n"
                                          "set sound stone\n"
                                          "set runsound stone\n";

} // namespace

bool WriteSampleWorldView(CWorld& world)
{
    for (int32_t row = 0; row < kSampleFloorSize; ++row)
        for (int32_t column = 0; column < kSampleFloorSize; ++column) {
            const int32_t c = kSampleFloorColumn + column, r = kSampleFloorRow + row;
            TileRecord tile;
            if (!world.ReadTile(c, r, &tile))
                return false;
            // Both ranges exclude their end, so the house covers kSampleHouseSize columns and rows
            // from its first tile.
            const bool house = c >= kSampleHouseColumn && c < kSampleHouseColumn + kSampleHouseSize &&
                               r >= kSampleHouseRow && r < kSampleHouseRow + kSampleHouseSize;
            // Or-ing keeps the flags the tile already has; every floor tile gets fog, only the
            // house's tiles are marked inside.
            tile.flags = uint8_t(tile.flags | kTileFog | (house ? kTileInside : 0));
            world.WriteTile(c, r, tile);
        }

    // The roof is split into four pieces, the front ones sorting in front
    // of what stands by the house's front.
    const std::unique_ptr<CImageManager> images(MakeGameImageManager(0));
    CRoofManager roofs;
    roofs.SetSources(images.get(), nullptr);
    auto roof = std::make_unique<CRoof>();
    roof->image = kSampleRoofImage;
    roof->list = kSampleRoofList;
    roof->x = kSampleHouseColumn * kTileUnits - 16;
    roof->y = kSampleHouseRow * kTileUnits - 32;
    roof->height = 64;
    roof->width = kSampleRoofWidth;
    roof->heightPixels = kSampleRoofHeight;
    // The splits are added while the roof is still held here: it is moved into AddRoof below, and
    // the local pointer must not be used after that.
    for (int32_t start : kSampleRoofDiagonalStarts)
        roof->splits.AddDiagonalSplit(start);
    for (int32_t start : kSampleRoofRowStarts)
        roof->splits.AddRowSplit(start);
    roofs.AddRoof(std::move(roof));
    if (!GameMakeFolder("dat") || roofs.SaveText(kRoofTextFile) != 1)
        return false;
    // The quick start's binary roofs, their picture cut into tiles.
    if (!GameMakeFolder("static") || !GameMakeFolder("static\\imagelists") ||
        !roofs.SaveBinary(kRoofPictureFile, kRoofBinaryFile))
        return false;
    FILE* file = GameFopen(kTileDefinitionFile, "wt");
    if (!file)
        return false;
    const bool written = std::fputs(kSampleTileDefinitions, file) >= 0;
    // The close comes first, so the file is released even after a failed write.
    return std::fclose(file) == 0 && written;
}
