// Writes an image list file pair as the image manager reads it, plain or
// compressed, through the list format's own record writer.
#pragma once

#include "graphics/ImageListFormat.h"

#include <cstdint>
#include <memory>

class TIndexFile;
struct TSprite;

class CImageListWriter {
public:
    // Creates (or empties) list `list` under the two base names.
    CImageListWriter(const char* dataBase, const char* indexBase, int32_t list, bool compressed);
    ~CImageListWriter();
    CImageListWriter(const CImageListWriter&) = delete;
    CImageListWriter& operator=(const CImageListWriter&) = delete;

    bool IsOpen() const;
    // Each appends one image and returns its index (-1 on a failed write).
    // Points: six x, y pairs, or null for none set; the box is the picture.
    int32_t AddSprite(const TSprite* sprite, const int16_t* points = nullptr);
    int32_t AddSprite32(const TSprite* sprite, const int16_t* points = nullptr);
    // A raw tile of 64 × 64 pixels.
    int32_t AddTile(const uint16_t* pixels, const int16_t* points = nullptr);
    int32_t AddChain(const TCombinerRecipe& chain, int32_t width, int32_t height, const int16_t* points = nullptr);
    // Any record and data as given.
    int32_t AddRecord(const TImageIndexRecord& record, const void* data, int32_t length);
    void Close();

private:
    int32_t Add(int32_t width, int32_t height, int32_t flags, const int16_t* points, const void* data,
                int32_t length);

    std::unique_ptr<TIndexFile> m_file;
    bool m_compressed;
};
