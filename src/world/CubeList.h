// Collision cubes of images: the 16-byte cube record of the list files
// "collide.%d" (one record per image of the image list with that number) and
// its reader and writer.
#pragma once

#include "graphics/CubeRecord.h"

#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int kCubeRecordSize = 16;

TCubeRecord ReadCubeRecord(const uint8_t* bytes);
void WriteCubeRecord(const TCubeRecord& cube, uint8_t* bytes);

// Reads every whole record of the stream from its current position.
std::vector<TCubeRecord> ReadCubeRecords(FILE* file);
// Writes the records at the stream's position; false on a failed write.
bool WriteCubeRecords(FILE* file, const TCubeRecord* cubes, size_t count);
// A list file made (or emptied) with these records.
bool WriteCubeListFile(const char* path, const std::vector<TCubeRecord>& cubes);
