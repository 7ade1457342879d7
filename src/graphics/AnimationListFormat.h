// The animation list files: a record file pair per list whose index holds one
// 16-byte record per animation and whose data holds its frame table, one
// 32-byte frame per frame. The one place that knows the byte layout; the
// animation manager and the list writers both go through it.
#pragma once

#include <cstdint>
#include <vector>

class TIndexFile;

constexpr int32_t kAnimationIndexRecordSize = 16;
// The frame table's offset sits at byte 8 of the record.
constexpr int32_t kAnimationOffsetPosition = 8;
constexpr int32_t kAnimationFrameSize = 32;

constexpr const char* kAnimationListDataBase = "static\\imagelists\\aPackedb";
constexpr const char* kAnimationListIndexBase = "static\\imagelists\\aPackedi";

struct TAnimationIndexRecord {
    int32_t imageList;   // the image list of every frame
    int32_t frameCount;
    int32_t tableOffset; // kept by the record file
    int32_t frameNumber; // 0 in generated animations, half the count in copies
};
static_assert(sizeof(TAnimationIndexRecord) == kAnimationIndexRecordSize, "animation records are 16 bytes");

// One frame; the same fields in memory and, little-endian, on disk.
struct TAnimationFrame {
    int32_t image;  // index in the animation's image list
    int32_t width;
    int32_t height;
    int32_t offset1;
    int32_t offset2;
    // The image-cache slot of the loaded frame image (0 in stored tables).
    int32_t slot;
    int16_t short1;
    int16_t short2;
    int32_t unused;
};
static_assert(sizeof(TAnimationFrame) == kAnimationFrameSize, "animation frames are 32 bytes");

void EncodeAnimationIndexRecord(const TAnimationIndexRecord& record, uint8_t* bytes);
TAnimationIndexRecord DecodeAnimationIndexRecord(const uint8_t* bytes);
void EncodeAnimationFrames(const TAnimationFrame* frames, int32_t count, uint8_t* bytes);
void DecodeAnimationFrames(const uint8_t* bytes, int32_t count, TAnimationFrame* frames);

void FormatAnimationListNames(const char* dataBase, const char* indexBase, int32_t list, char* dataName,
                              char* indexName, int size);

// Stores the record and its frame table as animation `index` (outside the
// records: appended); the record file's result.
int32_t WriteAnimationListEntry(TIndexFile& file, int32_t index, const TAnimationIndexRecord& record,
                                const TAnimationFrame* frames, int32_t count);
