// Writes the layer files and the description of a layered character base as
// the sprite combiner reads them: per key one compressed block of its
// frames' sprites in the layer its name selects (third letter, A to E).
#pragma once

#include "graphics/SpriteCombinerFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TIndexFile;
struct TSprite;

struct TLayerFrame {
    const TSprite* sprite;
    int16_t x; // the sprite's place in the character's frame space
    int16_t y;
    int16_t keyPoints[kLayerKeyPointValues]; // -1 = empty
};

// A frame at (x, y) with every key point empty.
TLayerFrame MakeLayerFrame(const TSprite* sprite, int16_t x, int16_t y);

class CLayerSetWriter {
public:
    explicit CLayerSetWriter(const char* base);
    ~CLayerSetWriter();
    CLayerSetWriter(const CLayerSetWriter&) = delete;
    CLayerSetWriter& operator=(const CLayerSetWriter&) = delete;

    // Appends the key's frames to its layer as one block and notes the key
    // (its first frame and end) for the description. False when the name
    // selects no layer or a file cannot be written.
    bool AddKey(const char* name, const std::vector<TLayerFrame>& frames);
    void SetMaxSize(int32_t x, int32_t y);
    void SetCentre(int32_t x, int32_t y);
    // Writes "base.key" and closes the layers.
    bool Finish();

private:
    TIndexFile* LayerFile(int32_t layer);

    std::string m_base;
    std::unique_ptr<TIndexFile> m_layers[kCombinerLayers];
    std::vector<TCombinerKeyLine> m_keys;
    int32_t m_maxSizeX = 320;
    int32_t m_maxSizeY = 320;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
};
