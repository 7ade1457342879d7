#include "support/TestSupport.h"

#include "core/ByteOrder.h"
#include "graphics/AnimationListFormat.h"
#include "graphics/ImageListFormat.h"
#include "graphics/Lzo.h"
#include "graphics/SpriteCombinerFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The records are the files' layout: each field at its offset, little-endian.

TEST(ListFormatTest, ImageIndexRecordFieldsSitAtTheirOffsets)
{
    TImageIndexRecord record{};
    record.dataOffset = 0x01020304;
    record.width = 640;
    record.height = -2;
    record.flags = 0x15;
    for (int i = 0; i < 4; ++i)
        record.box[i] = 100 + i;
    for (int i = 0; i < 12; ++i)
        record.points[i] = int16_t(-1 - i);
    uint8_t bytes[kImageIndexRecordSize];
    EncodeImageIndexRecord(record, bytes);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(GetLE32(bytes + 4), 640);
    EXPECT_EQ(GetLE32(bytes + 8), -2);
    EXPECT_EQ(GetLE32(bytes + 12), 0x15);
    EXPECT_EQ(GetLE32(bytes + 28), 103);
    EXPECT_EQ(GetLE16(bytes + 32), -1);
    EXPECT_EQ(GetLE16(bytes + 54), -12);
    const TImageIndexRecord back = DecodeImageIndexRecord(bytes);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
}

TEST(ListFormatTest, AnimationRecordAndFramesSitAtTheirOffsets)
{
    uint8_t bytes[kAnimationIndexRecordSize];
    EncodeAnimationIndexRecord({3, 8, 0x100, 4}, bytes);
    EXPECT_EQ(GetLE32(bytes + 0), 3);
    EXPECT_EQ(GetLE32(bytes + 4), 8);
    EXPECT_EQ(GetLE32(bytes + 8), 0x100);
    EXPECT_EQ(GetLE32(bytes + 12), 4);

    const TAnimationFrame frames[2] = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {-1, -2, -3, -4, -5, -6, -7, -8, -9}};
    uint8_t table[2 * kAnimationFrameSize];
    EncodeAnimationFrames(frames, 2, table);
    EXPECT_EQ(GetLE32(table + 20), 6);
    EXPECT_EQ(GetLE16(table + 24), 7);
    EXPECT_EQ(GetLE16(table + 26), 8);
    EXPECT_EQ(GetLE32(table + 28), 9);
    EXPECT_EQ(GetLE32(table + 32 + 16), -5);
    TAnimationFrame back[2];
    DecodeAnimationFrames(table, 2, back);
    EXPECT_EQ(std::memcmp(back, frames, sizeof frames), 0);
}

TEST(ListFormatTest, LayerRecordAndRecipeSitAtTheirOffsets)
{
    TLayerIndexRecord record{};
    record.blockOffset = 77;
    record.spriteSize = 1234;
    record.x = -5;
    record.y = 6;
    record.width = 40000;
    record.height = 2;
    record.keyPoints[11] = -1;
    uint8_t bytes[kLayerIndexRecordSize];
    EncodeLayerIndexRecord(record, bytes);
    EXPECT_EQ(GetLE32(bytes + 4), 1234);
    EXPECT_EQ(GetLE16(bytes + 8), -5);
    EXPECT_EQ(uint16_t(GetLE16(bytes + 12)), 40000);
    EXPECT_EQ(GetLE16(bytes + 38), -1);
    const TLayerIndexRecord back = DecodeLayerIndexRecord(bytes);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);

    TCombinerRecipe recipe{};
    recipe.layerCount = 2;
    recipe.owner = 7;
    recipe.actionRow = 18;
    recipe.spriteOffsets[4] = 99;
    recipe.x[0] = -3;
    recipe.y[4] = 12;
    uint8_t chain[kChainDescriptionBytes];
    EncodeCombinerRecipe(recipe, chain);
    EXPECT_EQ(GetLE32(chain + 4), 7);  // field 1: the agent
    EXPECT_EQ(GetLE32(chain + 8), 18); // field 2: passed on
    EXPECT_EQ(GetLE32(chain + 28), 99);
    EXPECT_EQ(GetLE32(chain + 32), -3);
    EXPECT_EQ(GetLE32(chain + 68), 12);
    const TCombinerRecipe again = DecodeCombinerRecipe(chain);
    EXPECT_EQ(std::memcmp(&again, &recipe, sizeof recipe), 0);
}

TEST(ListFormatTest, ListNamesFollowTheBases)
{
    char data[64], index[64];
    FormatImageListNames("static\\imagelists\\Packedb", "static\\imagelists\\Packedi", 12, false, data, index, 64);
    EXPECT_STREQ(data, "static\\imagelists\\Packedb.12");
    EXPECT_STREQ(index, "static\\imagelists\\Packedi.12");
    FormatImageListNames(kCompressedImageListDataBase, kCompressedImageListIndexBase, 3, true, data, index, 64);
    EXPECT_STREQ(data, "static\\imagelists\\CPackedb.3c");
    EXPECT_STREQ(index, "static\\imagelists\\CPackedi.3c");
    FormatAnimationListNames(kAnimationListDataBase, kAnimationListIndexBase, 6, data, index, 64);
    EXPECT_STREQ(data, "static\\imagelists\\aPackedb.6");
    EXPECT_STREQ(index, "static\\imagelists\\aPackedi.6");
    FormatLayerNames("chars\\hero", 'C', index, data, 64);
    EXPECT_STREQ(index, "chars\\heroC.idc");
    EXPECT_STREQ(data, "chars\\heroC.bic");
    FormatDescriptionName("chars\\hero", data, 64);
    EXPECT_STREQ(data, "chars\\hero.key");
}

TEST(LzoTest, DecompressionStaysInsideItsBuffers)
{
    std::vector<uint8_t> source(5000);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i % 7 == 0 ? i : 3);
    const std::vector<uint8_t> packed = LzoCompress(source.data(), int32_t(source.size()));
    std::vector<uint8_t> out(6000, 0xEE);
    EXPECT_EQ(LzoDecompress(packed.data(), int32_t(packed.size()), out.data(), 6000), 5000);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), out.begin()));
    EXPECT_EQ(out[5000], 0xEE);

    std::vector<uint8_t> small(4999, 0xEE);
    EXPECT_EQ(LzoDecompress(packed.data(), int32_t(packed.size()), small.data(), 4999), kLzoOverrun);
    EXPECT_EQ(LzoDecompressedLength(packed.data(), int32_t(packed.size()), 1 << 20), 5000);
    EXPECT_EQ(LzoDecompressedLength(packed.data(), int32_t(packed.size()), 100), kLzoOverrun);
    EXPECT_EQ(LzoDecompress(packed.data(), int32_t(packed.size()) - 1, out.data(), 6000), kLzoDamaged);
    std::vector<uint8_t> trailing = packed;
    trailing.push_back(0);
    EXPECT_EQ(LzoDecompress(trailing.data(), int32_t(trailing.size()), out.data(), 6000), kLzoDamaged);
    EXPECT_EQ(LzoDecompress(packed.data(), -1, out.data(), 6000), kLzoDamaged);
}
