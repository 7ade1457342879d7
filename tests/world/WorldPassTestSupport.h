// The whole-map pass tests' fixture: a world with records for its entries,
// the folders of the working-file set and of the game file, the passes'
// hooks into the inventories, item statistics and books, and readers of the
// tiles a pass wrote.
#pragma once

#include "WorldTestSupport.h"

#include "core/Hook.h"
#include "objects/WorldPassHooks.h"
#include "world/WorldPass.h"

#include <string>
#include <vector>

// The tile of a world file on disk.
inline TileRecord TileOfFile(const char* path, int32_t column, int32_t row)
{
    TileRecord tile = EmptyTileRecord();
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return tile;
    TWorldLayout layout;
    char reason[128];
    if (ReadWorldLayout(file, &layout, reason, sizeof reason)) {
        const int32_t index = row * kWorldColumns + column;
        std::vector<uint8_t> bytes(kTileSlotSize);
        std::fseek(file, layout.rowOffsets[size_t(row)] + kRowTableSize + layout.tileOffsets[size_t(index)],
                   SEEK_SET);
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        if (got >= size_t(kTileHeaderSize))
            ReadTileRecordBytes(bytes.data(), &tile);
    }
    std::fclose(file);
    return tile;
}

inline std::vector<uint32_t> EntryWordsA(const TileRecord& tile)
{
    std::vector<uint32_t> words;
    for (int32_t i = 0; i < tile.count; ++i)
        words.push_back(tile.entries[i].a);
    return words;
}

class WorldPassTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        InstallWorldPassHooks();
        std::filesystem::create_directories("local/Anybody");
        std::filesystem::create_directories("lock");
        Boxes().shown.clear();
        Boxes().answers.clear();
    }

    // A record of the type (with extra semantics) at the entry's place.
    void Record(int32_t index, int32_t parent, std::vector<std::pair<int, int>> semantics = {})
    {
        ObjectSemantics values = m_objects->Parent(parent).defaults;
        for (auto [bit, value] : semantics)
            SetObjectSemantic(values, bit, value);
        m_objects->StoreExternalInfo(index, values, 0, 0, 0, parent);
    }

    // Opens the world written from the tiles, with a record of type kBlock
    // for each external index below `records`.
    CWorld& OpenTiles(const TileMap& tiles, int32_t records)
    {
        StartManagers();
        for (int32_t i = 0; i < records; ++i)
            Record(i, kBlock);
        WriteWorld(kWorldFile, tiles);
        return OpenWorld();
    }

    bool Shown(const std::string& part) const
    {
        for (const ShownBox& box : Boxes().shown)
            if (box.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // The hooks as they were before SetUp installed the passes' own.
    CHookSnapshot m_hooks;
};
