// The files of a layered character base B: the description "B.key" (text
// lines "name,first,end", "Max size x,y" and "Center x,y") and per layer
// letter L (A to E) a record file pair "BL.idc" (index) / "BL.bic" (data).
// An index record describes one frame of the layer; the data holds blocks,
// each an int32 compressed length and the LZO1X-compressed sprites of
// consecutive frames of one key. Every record of a key names its block's
// offset, so in record-file terms the block is the item of the key's last
// frame. The one place that knows these layouts; the sprite combiner and the
// layer writers both go through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kLayerIndexRecordSize = 40;
constexpr int32_t kLayerOffsetPosition = 0;
constexpr int32_t kCombinerLayers = 5;
constexpr int32_t kLayerKeyPointValues = 12;

struct TLayerIndexRecord {
    int32_t blockOffset; // offset of the frame's block in the data file
    int32_t spriteSize;  // bytes of the frame's sprite inside the block
    int16_t x;           // the sprite's place in the character's frame space
    int16_t y;
    uint16_t width;
    uint16_t height;
    int16_t keyPoints[kLayerKeyPointValues]; // six x, y pairs; -1 = empty
};
static_assert(sizeof(TLayerIndexRecord) == kLayerIndexRecordSize, "layer index records are 40 bytes");

void EncodeLayerIndexRecord(const TLayerIndexRecord& record, uint8_t* bytes);
TLayerIndexRecord DecodeLayerIndexRecord(const uint8_t* bytes);

// "%s%c.idc" and "%s%c.bic" of the base and the letter.
void FormatLayerNames(const char* base, char letter, char* indexName, char* dataName, int size);
void FormatDescriptionName(const char* base, char* name, int size);

// A block as stored: the compressed length and the compressed bytes.
std::vector<uint8_t> PackLayerBlock(const void* sprites, int32_t length);

// Line patterns of the description, tried in this order.
constexpr const char* kMaxSizePattern = "Max size #,#";
constexpr const char* kCentrePattern = "Center #,#";
constexpr const char* kKeyPattern = "$,#,#";
// The longest line read, its end included.
constexpr int kDescriptionLineSize = 1024;

struct TCombinerKeyLine {
    std::string name;
    int32_t first;
    int32_t end;
};
// Writes a description; false when the file cannot be written.
bool WriteCombinerDescription(const char* path, const std::vector<TCombinerKeyLine>& keys, int32_t maxSizeX,
                              int32_t maxSizeY, int32_t centreX, int32_t centreY);
