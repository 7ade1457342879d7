/*
 * Builds an image list from scratch, where sprites, raw tiles and combiner recipes all become one
 * index record plus a block of data. The typed Add methods choose flags and length, Add builds the
 * record, and AddRecord appends it. A null m_file means the list is not open, and adding then
 * returns -1.
 */
#include "tools/datawriters/ImageListWriter.h"

#include "core/RecordFile.h"
#include "graphics/Sprite.h"

#include <cstring>

namespace {

constexpr int kImageListNameSize = 512;

} // namespace

CImageListWriter::CImageListWriter(const char* dataBase, const char* indexBase, int32_t list, bool compressed)
    : m_compressed(compressed)
{
    char dataName[kImageListNameSize];
    char indexName[kImageListNameSize];
    // The compressed setting affects the file names here and each entry's writing later, so it
    // stays fixed for the writer's life.
    FormatImageListNames(dataBase, indexBase, list, compressed, dataName, indexName, kImageListNameSize);
    m_file = std::make_unique<TIndexFile>(dataName, indexName, kImageIndexRecordSize, kImageOffsetPosition, 0);
    if (m_file->Open("wb+") != 0)
        m_file.reset();
}

CImageListWriter::~CImageListWriter()
{
    Close();
}

bool CImageListWriter::IsOpen() const
{
    return m_file != nullptr;
}

void CImageListWriter::Close()
{
    if (m_file)
        m_file->Close();
    m_file.reset();
}

int32_t CImageListWriter::AddRecord(const TImageIndexRecord& record, const void* data, int32_t length)
{
    if (!m_file)
        return -1;
    const int32_t index = m_file->Count();
    return WriteImageListEntry(*m_file, -1, record, data, length, m_compressed) == 0 ? index : -1;
}

int32_t CImageListWriter::Add(int32_t width, int32_t height, int32_t flags, const int16_t* points, const void* data,
                              int32_t length)
{
    TImageIndexRecord record = MakeImageIndexRecord(width, height, flags, points);
    // Bytes of 0xFF read as -1 in every 16-bit coordinate, so unset points differ from points at
    // 0, 0.
    if (!points)
        std::memset(record.points, 0xFF, sizeof record.points);
    return AddRecord(record, data, length);
}

int32_t CImageListWriter::AddSprite(const TSprite* sprite, const int16_t* points)
{
    // The sprite's whole block is stored as it lies in memory, header included, so it must be one
    // contiguous block.
    return Add(sprite->width, sprite->height, kImageIsSprite, points, sprite, int32_t(SpriteBlockSize(sprite)));
}

int32_t CImageListWriter::AddSprite32(const TSprite* sprite, const int16_t* points)
{
    return Add(sprite->width, sprite->height, kImageIsSprite | kImageIsSprite32, points, sprite,
               int32_t(SpriteBlockSize(sprite)));
}

int32_t CImageListWriter::AddTile(const uint16_t* pixels, const int16_t* points)
{
    return Add(kRawTileSide, kRawTileSide, 0, points, pixels, kRawTileBytes);
}

int32_t CImageListWriter::AddChain(const TCombinerRecipe& chain, int32_t width, int32_t height, const int16_t* points)
{
    uint8_t bytes[kChainDescriptionBytes];
    EncodeCombinerRecipe(chain, bytes);
    // Stores the encoded recipe instead of pixels. The caller has to supply the size, because
    // nothing is combined here that could be measured.
    return Add(width, height, kImageIsSprite | kImagePendingChain, points, bytes, kChainDescriptionBytes);
}
