/*
 * Builds a list of multi-tile pieces from a text section, then stamps them into the world's tiles
 * or clears them again. No record is kept of where a piece was placed: it is recognised by
 * comparing a tile's floor picture with the pictures in the list, and removing or re-placing
 * starts from that match. Accepted tiles also register their pictures with the terrain rules,
 * which later paint the ground under them. The world and the rules fall back to the globals at
 * each call when none were set.
 */
#include "editor/AccessoryList.h"

#include "editor/EditorData.h"
#include "editor/TerrainRules.h"
#include "core/ParseSentence.h"
#include "graphics/CubeRecord.h"
#include "objects/ObjectManager.h"
#include "world/CubeManager.h"
#include "world/ObjectSemantics.h"
#include "world/World.h"

#include <algorithm>
#include <memory>

CAccessoryList* g_AccessoryList = nullptr;

namespace {

bool IsAccessoryOffset(int32_t n)
{
    return n >= -kMaxAccessoryOffset && n <= kMaxAccessoryOffset;
}

} // namespace

CTerrainRules* CAccessoryList::Rules() const
{
    return m_rules ? m_rules : g_TerrainRules;
}

CWorld* CAccessoryList::World() const
{
    return m_world ? m_world : g_World;
}

void CAccessoryList::Load(FILE* file)
{
    auto sentence = std::make_unique<TParseSentence>("", nullptr, false);
    char line[kEditorDataLineSize];
    // An index: the array grows while the section is read.
    int32_t current = -1;
    bool removeOffset = false;
    while (file && ReadEditorDataLine(file, line)) {
        if (!SplitEditorDataWords(*sentence, line))
            continue;
        const auto number = [&](int n) { return ParseTerrainNumber(sentence->tokens[n]); };
        Accessory* accessory = current >= 0 ? &m_accessories[size_t(current)] : nullptr;
        if (sentence->Match("endsection accessories")) {
            break;
        } else if (sentence->Match("startdef accessory $")) {
            AddAccessory(sentence->tokens[2]);
            current = GetCount() - 1;
            removeOffset = false;
        } else if (!accessory) {
            // Lines before the first "startdef" are skipped without a report. This test also
            // protects the branches below, which dereference accessory.
            continue;
        } else if (sentence->Match("group $")) {
            accessory->group = sentence->tokens[1];
        } else if (sentence->Match("size # #")) {
            // IsAccessoryOffset admits negative numbers, so the sign is tested separately. A
            // rejected size leaves the earlier values, and if those are still -1 FinishAccessory
            // derives them.
            if (number(1) >= 0 && number(2) >= 0 && IsAccessoryOffset(number(1)) && IsAccessoryOffset(number(2))) {
                accessory->sizeX = number(1);
                accessory->sizeY = number(2);
            }
        } else if (sentence->Match("tile # # # #")) {
            // The file gives picture, x, y, terrain: "tile 120 2 1 5" is picture 120 at offset (2,
            // 1) on terrain 5.
            AddTile(*accessory, number(2), number(3), number(1), -1, number(4));
        } else if (sentence->Match("enddef accessory")) {
            FinishAccessory(*accessory, removeOffset);
        } else if (sentence->Match("tile # + # # # #")) {
            // Token 2 is the plus sign, so the cover is token 3 and the offsets begin at token 4.
            AddTile(*accessory, number(4), number(5), number(1), number(3), number(6));
        } else if (sentence->Match("removeoffset")) {
            // Only noted here, because the smallest offsets are known once all tiles have been
            // read; "enddef" does the shift.
            removeOffset = true;
        } else if (sentence->Match("object # # #")) {
            AddObject(*accessory, number(1), number(2), number(3));
        } else if (sentence->Match("reflective")) {
            accessory->reflective = true;
        } else {
            ReportEditorDataLine(*sentence);
        }
    }
}

Accessory* CAccessoryList::AddAccessory(const char* name)
{
    Accessory accessory;
    if (name)
        accessory.name = name;
    m_accessories.push_back(std::move(accessory));
    // The pointer holds until the next call, which may move the array's elements.
    return &m_accessories.back();
}

void CAccessoryList::AddTile(Accessory& accessory, int32_t x, int32_t y, int32_t picture, int32_t cover,
                             int32_t terrain)
{
    // Pictures are int16 in the world file; offsets are bounded.
    if (!IsAccessoryOffset(x) || !IsAccessoryOffset(y) || picture < -1 || picture > kMaxTilePicture ||
        cover < -1 || cover > kMaxTilePicture || terrain < -1 || terrain >= kMaxTerrains)
        return;
    accessory.tiles.push_back({x, y, terrain, picture, cover});
    if (CTerrainRules* rules = Rules()) {
        rules->RegisterTile(terrain, kPlainSystem, picture, true);
        if (cover != -1)
            rules->RegisterTile(terrain, kPlainSystem, cover, true);
    }
}

void CAccessoryList::AddObject(Accessory& accessory, int32_t x, int32_t y, int32_t type)
{
    if (!IsAccessoryOffset(x) || !IsAccessoryOffset(y) || type < 0)
        return;
    accessory.objects.push_back({x, y, type});
}

void CAccessoryList::RemoveOffset(Accessory& accessory)
{
    if (accessory.tiles.empty())
        return;
    int32_t minX = 50000;
    int32_t minY = 50000;
    for (const AccessoryTile& tile : accessory.tiles) {
        minX = std::min(minX, tile.x);
        minY = std::min(minY, tile.y);
    }
    if (minX == 0 && minY == 0)
        return;
    // The minimum must be complete before any tile moves. Tiles at (3, 2) and (5, 4) become (0, 0)
    // and (2, 2). Objects keep their offsets.
    for (AccessoryTile& tile : accessory.tiles) {
        tile.x -= minX;
        tile.y -= minY;
    }
}

void CAccessoryList::FinishAccessory(Accessory& accessory, bool removeOffset)
{
    // The shift has to come before the measuring, since the size is the largest offset plus one:
    // tiles at (3, 2) and (5, 4) give 3 by 3 after it, but 6 by 5 without it.
    if (removeOffset)
        RemoveOffset(accessory);
    // sizeX stands for both sizes, as Load sets them together. Without tiles both stay -1.
    if (accessory.sizeX == -1) {
        for (const AccessoryTile& tile : accessory.tiles) {
            accessory.sizeX = std::max(accessory.sizeX, tile.x + 1);
            accessory.sizeY = std::max(accessory.sizeY, tile.y + 1);
        }
    }
}

const Accessory* CAccessoryList::GetAccessory(int32_t n) const
{
    return n >= 0 && n < GetCount() ? &m_accessories[size_t(n)] : nullptr;
}

std::optional<CAccessoryList::TMatch> CAccessoryList::FindAt(int32_t x, int32_t y)
{
    CWorld* world = World();
    if (!world)
        return std::nullopt;
    TileRecord tile;
    if (world->ReadTile(x, y, &tile) == 0)
        return std::nullopt;
    // The first match in list order wins, so where two accessories share a floor picture the
    // earlier one is taken. Covers are not compared.
    for (size_t a = 0; a < m_accessories.size(); ++a)
        for (size_t t = 0; t < m_accessories[a].tiles.size(); ++t)
            if (m_accessories[a].tiles[t].picture == tile.floor)
                return TMatch{int32_t(a), int32_t(t)};
    return std::nullopt;
}

void CAccessoryList::RemoveAt(int32_t x, int32_t y)
{
    const std::optional<TMatch> match = FindAt(x, y);
    if (!match)
        return;
    // Needs no null test: FindAt finds nothing without a world.
    CWorld* world = World();
    CTerrainRules* rules = Rules();
    const Accessory& accessory = m_accessories[size_t(match->accessory)];
    const AccessoryTile& found = accessory.tiles[size_t(match->tile)];
    for (const AccessoryTile& tile : accessory.tiles) {
        // Subtracting the matched tile's offset gives the piece's origin. If the tile at (20, 30)
        // has offset (1, 0), the origin is (19, 30) and every other tile is counted from there.
        const int32_t tx = x + tile.x - found.x;
        const int32_t ty = y + tile.y - found.y;
        TileRecord record;
        if (world->ReadTile(tx, ty, &record) > 0) {
            record.floor = 0;
            record.cover = -1;
            if (accessory.reflective)
                record.flags = uint8_t(record.flags & ~kTileReflection);
            world->WriteTile(tx, ty, record);
        }
        if (rules)
            rules->ApplyBrush(tx, ty, tile.terrain, 1, 1, false);
    }
}

void CAccessoryList::PlaceAtCursor(int32_t x, int32_t y)
{
    const std::optional<TMatch> match = FindAt(x, y);
    if (!match)
        return;
    const AccessoryTile& found = m_accessories[size_t(match->accessory)].tiles[size_t(match->tile)];
    Place(x - found.x, y - found.y, match->accessory);
}

void CAccessoryList::Place(int32_t x, int32_t y, int32_t n)
{
    CWorld* world = World();
    if (!world || n < 0 || n >= GetCount())
        return;
    const Accessory& accessory = m_accessories[size_t(n)];
    // Three separate passes over the tiles: old pieces go first, then the ground is painted, then
    // the pictures are written. In a single pass, the removal or the 3 by 3 brush for a later tile
    // could reach tiles already written.
    for (const AccessoryTile& tile : accessory.tiles)
        RemoveAt(x + tile.x, y + tile.y);
    if (CTerrainRules* rules = Rules())
        for (const AccessoryTile& tile : accessory.tiles)
            rules->ApplyBrush(x + tile.x - 1, y + tile.y - 1, tile.terrain, 3, 3, false);
    for (const AccessoryTile& tile : accessory.tiles) {
        TileRecord record;
        // A tile that cannot be read is left out, while the rest of the piece is still placed.
        if (world->ReadTile(x + tile.x, y + tile.y, &record) == 0)
            continue;
        record.floor = int16_t(tile.picture);
        // Without a cover of its own, the tile keeps the cover and flags just read; the reflection
        // flag is set only together with a cover.
        if (tile.cover != -1) {
            record.cover = int16_t(tile.cover);
            if (accessory.reflective)
                record.flags |= kTileReflection;
        }
        world->WriteTile(x + tile.x, y + tile.y, record);
    }
    if (!g_ObjectManager || !g_CubeManager)
        return;
    const uint8_t values[kSemanticValueBytes] = {};
    for (const AccessoryObject& object : accessory.objects) {
        const TCubeRecord* cube = g_CubeManager->ListCube(0, object.type);
        if (!cube)
            continue;
        // Object offsets are in world units, so the origin tile is scaled by kTileUnits first. The
        // cube's own offset is then taken off, and an object landing outside the world is skipped.
        const int32_t ox = x * kTileUnits + object.x - cube->offsetX;
        const int32_t oy = y * kTileUnits + object.y - cube->offsetY;
        if (InWorld(ox, oy))
            g_ObjectManager->CreateObject(object.type, ox, oy, 0, 0, values, true);
    }
}
