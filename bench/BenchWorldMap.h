// What the world benchmarks share: a scratch folder they work in, and a map
// of realistic density written with its external records.
#pragma once

#include "support/ManagerTestSupport.h"

#include "core/RandomTable.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "world/World.h"
#include "world/WorldFileWriter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under /tmp made the current one until destroyed.
class BenchFolder {
public:
    explicit BenchFolder(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::filesystem::create_directories("static/imagelists");
        std::filesystem::create_directories("dynamic");
    }
    ~BenchFolder()
    {
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

// Writes the world file and its external records: the upper half of the map
// holds 0 to 3 objects a tile, the lower half one in three tiles, of the
// given types (their default semantics); with deleteSome one slot in twenty
// is marked deleted. Returns the number of objects written.
inline int64_t WriteBenchMap(uint32_t seed, const std::vector<ObjectSemantics>& defaults, int32_t tileImages,
                             bool deleteSome)
{
    SeedRand(seed);
    const int32_t types = int32_t(defaults.size());
    int64_t objectCount = 0;
    std::vector<uint8_t> records;
    CWorldFileWriter writer(kWorldFile);
    std::vector<TileRecord> row(kWorldColumns);
    for (int32_t r = 0; r < kWorldRows; ++r) {
        for (int32_t c = 0; c < kWorldColumns; ++c) {
            TileRecord& tile = row[size_t(c)];
            tile = EmptyTileRecord();
            tile.floor = int16_t(Rand() % tileImages);
            tile.count = uint8_t(r < kWorldRows / 2 ? Rand() % 4 : (Rand() % 3 == 0));
            for (int32_t i = 0; i < tile.count; ++i) {
                const int32_t type = Rand() % types;
                const int32_t external = int32_t(objectCount++);
                const uint32_t deleted = deleteSome && Rand() % 20 == 0 ? uint32_t(kEntryDeleted) << 24 : 0;
                tile.entries[i] = {uint32_t(Rand() % 64) | uint32_t(Rand() % 64) << 6 | uint32_t(external) << 12,
                                   uint32_t(Rand() % 40) | uint32_t(type) << 10 | deleted};
                ExternalObjectInfo record{defaults[size_t(type)], uint16_t(c * 64), uint16_t(r * 64), 0,
                                          uint16_t(type)};
                records.resize(records.size() + kExternalRecordSize);
                WriteExternalRecordBytes(record, &records[records.size() - kExternalRecordSize]);
            }
        }
        writer.WriteRow(row.data(), nullptr);
    }
    writer.Finish();
    FILE* external = GameFopen(kExternalInfoFile, "wb");
    std::fwrite(records.data(), records.size(), 1, external);
    std::fclose(external);
    return objectCount;
}
