// The image list files: a record file pair per list whose index holds one
// 56-byte record per image and whose data holds the image (a sprite, a raw
// tile or a pending clothing chain). In a compressed list every data item is
// an int32 uncompressed length followed by the LZO1X-compressed bytes.
// This file is the one place that knows the byte layout; the image manager
// and the list writers both go through it.
#pragma once

#include <cstdint>
#include <vector>

class TIndexFile;

constexpr int32_t kImageIndexRecordSize = 56;
// The data offset sits at the start of the record.
constexpr int32_t kImageOffsetPosition = 0;

// Flags of an image.
constexpr int32_t kImageIsSprite = 1;   // else a raw 64 × 64 tile
constexpr int32_t kImageIsSprite32 = 4; // a sprite of 4-byte pixels
constexpr int32_t kImagePendingChain = 16;

constexpr int32_t kRawTileSide = 64;
constexpr int32_t kRawTileBytes = kRawTileSide * kRawTileSide * 2;
constexpr int32_t kImagePointCount = 6;

// A pending clothing chain: the recipe of one combined character frame, which
// the owner's sprite combiner merges when the image is first fetched. Kept
// as its 72 encoded bytes wherever it is stored.
constexpr int32_t kChainDescriptionBytes = 72;
constexpr int32_t kChainLayers = 5;
struct TCombinerRecipe {
    int32_t layerCount;
    int32_t owner;     // the agent whose combiner merges it
    int32_t actionRow; // 0 to 18
    int32_t spriteOffsets[kChainLayers];
    int32_t x[kChainLayers];
    int32_t y[kChainLayers];
};
static_assert(sizeof(TCombinerRecipe) == kChainDescriptionBytes, "chain descriptions are 72 bytes");

void EncodeCombinerRecipe(const TCombinerRecipe& recipe, uint8_t* bytes);
TCombinerRecipe DecodeCombinerRecipe(const uint8_t* bytes);

// Base names of the game's lists; list n is "%s.%d" (or "%s.%dc" compressed).
constexpr const char* kImageListDataBase = "static\\imagelists\\Packedb";
constexpr const char* kImageListIndexBase = "static\\imagelists\\Packedi";
constexpr const char* kCompressedImageListDataBase = "static\\imagelists\\CPackedb";
constexpr const char* kCompressedImageListIndexBase = "static\\imagelists\\CPackedi";
constexpr const char* kScaledImageListDataBase = "static\\imagelists\\SPackedb";
constexpr const char* kScaledImageListIndexBase = "static\\imagelists\\SPackedi";

// The index record as its fields; on disk little-endian in this order.
struct TImageIndexRecord {
    int32_t dataOffset; // kept by the record file
    int32_t width;
    int32_t height;
    int32_t flags;
    int32_t box[4];                        // left, top, right, bottom
    int16_t points[2 * kImagePointCount]; // x, y pairs; (-1, -1) = not set
};
static_assert(sizeof(TImageIndexRecord) == kImageIndexRecordSize, "image index records are 56 bytes");

void EncodeImageIndexRecord(const TImageIndexRecord& record, uint8_t* bytes);
TImageIndexRecord DecodeImageIndexRecord(const uint8_t* bytes);

// The record of a picture added at run time: flags, box 0, 0, width, height
// and the six points (zeros when none are given).
TImageIndexRecord MakeImageIndexRecord(int32_t width, int32_t height, int32_t flags, const int16_t* points);

// List n's file names formed from the bases into the two buffers.
void FormatImageListNames(const char* dataBase, const char* indexBase, int32_t list, bool compressed, char* dataName,
                          char* indexName, int size);

// Stores record and data as image `index` of the list (outside the records:
// appended), compressed when the list is; the record file's result.
int32_t WriteImageListEntry(TIndexFile& file, int32_t index, const TImageIndexRecord& record, const void* data,
                            int32_t length, bool compressed);

// The data item of a compressed list for `length` bytes of data.
std::vector<uint8_t> PackCompressedImageData(const void* data, int32_t length);
// The data of a compressed item in a new MemAlloc'd block of exactly the
// stored length (null for 0): that length, or -1 when the item is damaged
// (too short, a negative length or one above `maxLength`, checked before
// anything is allocated, or data that do not decompress to it).
int32_t UnpackCompressedImageData(const uint8_t* item, int32_t itemLength, int64_t maxLength, void** data);

// The most bytes the data of an image with this record can hold: a pending
// chain's description, a raw tile, or the largest sprite block of the
// record's width and height (widths and heights past a sprite head's 16 bits
// allow none).
int64_t MaxImageDataLength(const TImageIndexRecord& record);

// Whether `length` bytes of image data are sound for the flags: a sprite of
// 2- or 4-byte pixels (or a container of them), a whole raw tile, or a
// 72-byte chain description.
bool CheckImageData(int32_t flags, const void* data, int32_t length);
