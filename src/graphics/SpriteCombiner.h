// Layered character sprites: a body layer and up to four layers of clothing
// and gear (letters A to E), stored per frame. A combiner reads the layers
// of one character base and builds, for one action, one animation per
// direction whose frames are recipes (which frame of which layer at which
// offset). The recipes become pending clothing chains of the image manager
// and are merged into pixels only when an image is first fetched.
//
// A combiner's number n (0 or 1: the combiners alive when it was made)
// selects its animation list 8 + n, image list 14 + n and cube list 14 + n.
#pragma once

#include "graphics/CubeRecord.h"
#include "graphics/ImageListFormat.h"
#include "graphics/SpriteCombinerFormat.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CAnimationManager;
class TIndexFile;
class TLayerWorkArea;
struct TSprite;

constexpr int32_t kCombinerActionRows = 19;
constexpr int32_t kMaxCombiners = 2;
constexpr int32_t kMaxCombinerDirections = 20;


// Where combiners register their cube: the collision-cube manager.
class CCubeListRegistry {
public:
    // Appends a copy to a growable cube list: its index there, or -1.
    virtual int32_t AddCubeListRecord(const TCubeRecord& record, int32_t list) = 0;

protected:
    ~CCubeListRegistry() = default;
};

class CSpriteCombiner {
public:
    // Opens the five layers of the base (a missing one is only an error when
    // a key names it) and registers the combiner's cube. A number other than
    // 0 or 1 (a third live combiner) ends the program.
    CSpriteCombiner(const char* base, CCubeListRegistry* cubes, int32_t number);
    ~CSpriteCombiner();
    CSpriteCombiner(const CSpriteCombiner&) = delete;
    CSpriteCombiner& operator=(const CSpriteCombiner&) = delete;

    // Reads the keys, maximum size and centre; a file that cannot be read
    // ends the program.
    void ReadDescription(const char* fileName);
    // Closes the layers and frees keys, buffers and the cached blocks.
    void Release();

    // One animation per direction of the action, built from the keys named
    // (one per layer, the layer given by the name's third letter); their
    // numbers in list 8 + n land in `animations` in direction order. The
    // flag is not used.
    void MakeAnimationDirectionsFromKeys(const char* const* keyNames, int32_t layerCount, int32_t* animations,
                                         CAnimationManager* manager, int32_t flag, int32_t directions,
                                         int32_t actionRow, int32_t owner);
    // The merged sprite of a recipe of the action, from the blocks cached for
    // it: a new sprite, or null when the recipe no longer fits the blocks.
    TSprite* CombineRecipeSprite(int32_t actionRow, const int32_t* spriteOffsets, const int32_t* x, const int32_t* y);

    // The base the layers were opened from (the key image's name).
    const std::string& Base() const { return m_base; }
    int32_t Number() const { return m_number; }
    int32_t Cube() const { return m_cube; }
    int32_t KeyCount() const { return int32_t(m_keys.size()); }
    const TCombinerKeyLine& Key(int32_t i) const { return m_keys[size_t(i)]; }
    int32_t MaxSizeX() const { return m_maxSizeX; }
    int32_t MaxSizeY() const { return m_maxSizeY; }
    int32_t CentreX() const { return m_centreX; }
    int32_t CentreY() const { return m_centreY; }
    // Layer blocks read and decompressed so far.
    int64_t BlocksRead() const { return m_blocksRead; }

private:
    struct Layer {
        std::unique_ptr<TIndexFile> index;
        FILE* data = nullptr;
        std::string dataName;
    };
    struct LayerCache {
        uint8_t* buffer = nullptr;
        int32_t length = 0;
        int32_t capacity = 0;
        int32_t offset = -1; // -1: empty
        char letter = 0;
    };
    struct ActionSlot {
        int32_t layerCount = 0;
        LayerCache layers[kCombinerLayers];
    };
    struct UsedLayer;

    const TCombinerKeyLine* FindKey(const char* name) const;
    // The stored length of the layer's block at `offset` (checked against the
    // file), the file left at its compressed bytes.
    int32_t ReadBlockLength(int32_t layer, int32_t offset);
    void LoadLayerBlock(LayerCache& cache, int32_t layer, int32_t offset, int32_t limit);
    void FreeCaches();

    std::string m_base;
    Layer m_layers[kCombinerLayers];
    std::vector<TCombinerKeyLine> m_keys;
    int32_t m_maxSizeX = 320;
    int32_t m_maxSizeY = 320;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    int32_t m_cube = -1;
    int32_t m_number = 0;
    std::vector<uint8_t> m_readBuffer;
    ActionSlot m_actions[kCombinerActionRows];
    std::unique_ptr<TLayerWorkArea> m_workArea;
    int64_t m_blocksRead = 0;
};
