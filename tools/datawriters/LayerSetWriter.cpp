/*
 * Builds a layered sprite set key by key. AddKey picks a layer from the key's name, packs the
 * sprites of all its frames into one block and appends one index record per frame, while the key's
 * record range is kept in memory. Finish closes the layers and then writes the description from
 * those ranges, so it comes after the last AddKey. Destroying the writer without Finish closes the
 * layer files but writes no description.
 */
#include "tools/datawriters/LayerSetWriter.h"

#include "core/RecordFile.h"
#include "graphics/Sprite.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kLayerSetNameSize = 512;

} // namespace

TLayerFrame MakeLayerFrame(const TSprite* sprite, int16_t x, int16_t y)
{
    TLayerFrame frame{sprite, x, y, {}};
    std::fill(std::begin(frame.keyPoints), std::end(frame.keyPoints), int16_t(-1));
    return frame;
}

CLayerSetWriter::CLayerSetWriter(const char* base) : m_base(base ? base : "")
{
}

CLayerSetWriter::~CLayerSetWriter()
{
    for (auto& layer : m_layers)
        if (layer)
            layer->Close();
}

// Opens a layer on first use, so a layer no key selects gets no file. A file that fails to open is
// not kept, and the next key for that layer tries again. The caller must pass an index from 0 to
// kCombinerLayers - 1.
TIndexFile* CLayerSetWriter::LayerFile(int32_t layer)
{
    if (!m_layers[layer]) {
        char indexName[kLayerSetNameSize];
        char dataName[kLayerSetNameSize];
        FormatLayerNames(m_base.c_str(), char('A' + layer), indexName, dataName, kLayerSetNameSize);
        auto file =
            std::make_unique<TIndexFile>(dataName, indexName, kLayerIndexRecordSize, kLayerOffsetPosition, 0);
        if (file->Open("wb+") != 0)
            return nullptr;
        m_layers[layer] = std::move(file);
    }
    return m_layers[layer].get();
}

bool CLayerSetWriter::AddKey(const char* name, const std::vector<TLayerFrame>& frames)
{
    // A name such as "abcd" gives 'C' and so layer 2; case does not matter. Names under three
    // characters give 0 and are refused.
    const int letter = std::strlen(name) >= 3 ? std::toupper(static_cast<unsigned char>(name[2])) : 0;
    if (letter < 'A' || letter >= 'A' + kCombinerLayers)
        return false;
    TIndexFile* file = LayerFile(letter - 'A');
    if (!file)
        return false;
    std::vector<uint8_t> sprites;
    for (const TLayerFrame& frame : frames) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(frame.sprite);
        sprites.insert(sprites.end(), bytes, bytes + SpriteBlockSize(frame.sprite));
    }
    const std::vector<uint8_t> block = PackLayerBlock(sprites.data(), int32_t(sprites.size()));
    // Taken before any record is added. With 10 records in the layer, a key of 3 frames gets first
    // 10 and end 13, the end being exclusive. A key without frames writes nothing and is noted
    // with both equal.
    const int32_t first = file->Count();
    // Every record of the key names the block's offset (the file sets it):
    // the earlier ones with empty items, the last one holding the block.
    for (size_t i = 0; i < frames.size(); ++i) {
        const TLayerFrame& frame = frames[i];
        TLayerIndexRecord record{};
        // The unpacked size: sprites lie back to back in the block, so a frame's sprite starts at
        // the sum of the sizes before it.
        record.spriteSize = int32_t(SpriteBlockSize(frame.sprite));
        record.x = frame.x;
        record.y = frame.y;
        record.width = uint16_t(frame.sprite->width);
        record.height = uint16_t(frame.sprite->height);
        std::memcpy(record.keyPoints, frame.keyPoints, sizeof record.keyPoints);
        uint8_t bytes[kLayerIndexRecordSize];
        EncodeLayerIndexRecord(record, bytes);
        const bool last = i + 1 == frames.size();
        if (file->Write(-1, bytes, last ? block.data() : nullptr, last ? int32_t(block.size()) : 0) != 0)
            return false;
    }
    m_keys.push_back({name, first, first + int32_t(frames.size())});
    return true;
}

void CLayerSetWriter::SetMaxSize(int32_t x, int32_t y)
{
    m_maxSizeX = x;
    m_maxSizeY = y;
}

void CLayerSetWriter::SetCentre(int32_t x, int32_t y)
{
    m_centreX = x;
    m_centreY = y;
}

bool CLayerSetWriter::Finish()
{
    for (auto& layer : m_layers) {
        if (layer)
            layer->Close();
        layer.reset();
    }
    char name[kLayerSetNameSize];
    FormatDescriptionName(m_base.c_str(), name, kLayerSetNameSize);
    return WriteCombinerDescription(name, m_keys, m_maxSizeX, m_maxSizeY, m_centreX, m_centreY);
}
