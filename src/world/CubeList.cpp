/*
 * Converts cube records between memory and their file form of eight little-endian 16-bit words.
 * The stream functions start at the current position and leave the stream open, while
 * WriteCubeListFile opens and closes its own.
 */
#include "world/CubeList.h"

#include "core/ByteOrder.h"
#include "platform/win32/GamePath.h"

TCubeRecord ReadCubeRecord(const uint8_t* bytes)
{
    TCubeRecord cube;
    int16_t* words[] = {&cube.offsetX, &cube.offsetY, &cube.base,     &cube.length,
                        &cube.extent,  &cube.width,   &cube.wallKind, &cube.flags};
    for (int i = 0; i < 8; ++i)
        *words[i] = GetLE16(bytes + 2 * i);
    return cube;
}

void WriteCubeRecord(const TCubeRecord& cube, uint8_t* bytes)
{
    // Must keep the order of the list in ReadCubeRecord: base is word 2 and takes bytes 4 and 5.
    const int16_t words[] = {cube.offsetX, cube.offsetY, cube.base,     cube.length,
                             cube.extent,  cube.width,   cube.wallKind, cube.flags};
    for (int i = 0; i < 8; ++i)
        PutLE16(bytes + 2 * i, words[i]);
}

std::vector<TCubeRecord> ReadCubeRecords(FILE* file)
{
    std::vector<TCubeRecord> cubes;
    uint8_t bytes[kCubeRecordSize];
    // A partial record at the end is dropped, though the stream has moved past it.
    while (std::fread(bytes, kCubeRecordSize, 1, file) == 1)
        cubes.push_back(ReadCubeRecord(bytes));
    return cubes;
}

bool WriteCubeRecords(FILE* file, const TCubeRecord* cubes, size_t count)
{
    uint8_t bytes[kCubeRecordSize];
    for (size_t i = 0; i < count; ++i) {
        WriteCubeRecord(cubes[i], bytes);
        if (std::fwrite(bytes, kCubeRecordSize, 1, file) != 1)
            return false;
    }
    return true;
}

bool WriteCubeListFile(const char* path, const std::vector<TCubeRecord>& cubes)
{
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    bool ok = WriteCubeRecords(file, cubes.data(), cubes.size());
    // Closing comes first in the condition so that it happens even after a failed write; buffered
    // bytes may fail only here.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
