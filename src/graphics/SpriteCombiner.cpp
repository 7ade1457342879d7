/*
 * Builds animations out of layered sprite files and merges the layers of single frames on request.
 * ReadDescription has to supply the keys before MakeAnimationDirectionsFromKeys can look them up;
 * that method reads the index records, loads one block per layer into the slot of the action row
 * and gives the animation manager recipes, which are offsets into those blocks.
 * CombineRecipeSprite later resolves a recipe against the same slot. A recipe therefore depends on
 * the blocks loaded for its row, which a new build of the row with other keys replaces and Release
 * frees.
 */
#include "graphics/SpriteCombiner.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/RecordFile.h"
#include "core/TextLines.h"
#include "graphics/AnimationManager.h"
#include "graphics/Lzo.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kNameSize = 512;
// Room left in each layer's buffer beyond the frames it is known to hold.
constexpr int64_t kLayerSlack = 8192;
// LZO1X never expands data by more than this factor (plus a little), so
// decompressing into that much room always finds a block's true length.
constexpr int64_t kLzoMaxRatio = 256;
constexpr int32_t kFirstCombinerAnimationList = 8;
constexpr int32_t kFirstCombinerImageList = 14;
constexpr int32_t kFirstCombinerCubeList = 14;

// A frame of the action being built, per layer and merged.
struct BuiltFrame {
    // Key points stay in the frame space of the index records until the animations are made; -1
    // marks an empty value.
    int16_t points[kLayerKeyPointValues];
    TCombinerRecipe recipe;
    // Measured from the corner of the direction's bounds, with right and bottom exclusive. The
    // start values are inverted so that the layers' own edges take over.
    int32_t left = 512, top = 512, right = 0, bottom = 0; // A, B, C, D
};

// Starts inverted, so the first record sets all four edges. The maxima are fed with position plus
// size, one past the last pixel.
struct DirectionBounds {
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    int32_t Height() const { return maxY - minY + 1; }
};

// The range tests come first because the size is read from the buffer itself. The sum is taken in
// 64 bits so that a large offset and size can't wrap round and pass.
bool SpriteFits(const uint8_t* buffer, int32_t length, int32_t offset, int32_t size)
{
    return offset >= 0 && size >= kSpriteHeadSize && int64_t(offset) + size <= length
        && GetLE32(buffer + offset) == size && CheckSpriteBlock(buffer + offset, size_t(size), 2);
}

} // namespace

// What one build knows of a layer. The key points into m_keys, so that list must not change during
// the build. The sum of the sprite sizes plus slack becomes the limit for decompressing the block.
struct CSpriteCombiner::UsedLayer {
    const TCombinerKeyLine* key;
    int32_t layer;
    std::vector<TLayerIndexRecord> records;
    int64_t sum = 0;
};

CSpriteCombiner::CSpriteCombiner(const char* base, CCubeListRegistry* cubes, int32_t number)
    : m_base(base ? base : ""), m_number(number)
{
    if (number < 0 || number >= kMaxCombiners)
        FatalError("Can't make sprite combiner %d for %s: at most %d live at once", number, m_base.c_str(),
                   kMaxCombiners);
    for (int32_t i = 0; i < kCombinerLayers; ++i) {
        char indexName[kNameSize];
        char dataName[kNameSize];
        FormatLayerNames(m_base.c_str(), char('A' + i), indexName, dataName, kNameSize);
        Layer& layer = m_layers[i];
        layer.index = std::make_unique<TIndexFile>(dataName, indexName, kLayerIndexRecordSize, kLayerOffsetPosition, 1);
        // The data file is opened only after its index, so a data pointer that isn't null stands
        // for a complete pair. The key check of a build relies on this and tests the data alone.
        if (layer.index->Open("rb") == 0)
            layer.data = GameFopen(dataName, "rb");
        layer.dataName = dataName;
    }
    TCubeRecord cube{};
    cube.offsetX = int16_t(number == 0 ? 90 : 66);
    cube.offsetY = int16_t(number == 0 ? 154 : 122);
    cube.length = 32;
    cube.extent = 88;
    cube.width = 32;
    // Without a registry the cube number stays -1.
    if (cubes)
        m_cube = cubes->AddCubeListRecord(cube, kFirstCombinerCubeList + number);
}

CSpriteCombiner::~CSpriteCombiner()
{
    Release();
}

// Can be called by hand and again by the destructor: each pointer is cleared once its resource is
// gone, so the second pass finds nothing to close or free.
void CSpriteCombiner::Release()
{
    for (Layer& layer : m_layers) {
        if (layer.index)
            layer.index->Close();
        layer.index.reset();
        if (layer.data)
            std::fclose(layer.data);
        layer.data = nullptr;
    }
    m_keys.clear();
    m_base.clear();
    m_readBuffer = {};
    FreeCaches();
    m_workArea.reset();
}

// Resetting a cache also sets its offset to -1, which makes CombineRecipeSprite return null for
// recipes that outlive the blocks.
void CSpriteCombiner::FreeCaches()
{
    for (ActionSlot& slot : m_actions) {
        for (LayerCache& cache : slot.layers) {
            MemFree(cache.buffer);
            cache = LayerCache{};
        }
        slot.layerCount = 0;
    }
}

void CSpriteCombiner::ReadDescription(const char* fileName)
{
    const bool read = ReadTextLines(fileName, kDescriptionLineSize, [this](char* line) {
        TParseSentence sentence(line, nullptr, false);
        // The words of a pattern are tokens too: in "Max size 320,200" the numbers are tokens 2
        // and 3, after "Center" they are 1 and 2. A line that fits no pattern is passed over.
        // Sizes and centres overwrite earlier ones, while keys are appended, also across several
        // calls.
        if (sentence.Match(kMaxSizePattern)) {
            m_maxSizeX = std::atoi(sentence.tokens[2]);
            m_maxSizeY = std::atoi(sentence.tokens[3]);
        } else if (sentence.Match(kCentrePattern)) {
            m_centreX = std::atoi(sentence.tokens[1]);
            m_centreY = std::atoi(sentence.tokens[2]);
        } else if (sentence.Match(kKeyPattern)) {
            m_keys.push_back({sentence.tokens[0], std::atoi(sentence.tokens[1]), std::atoi(sentence.tokens[2])});
        }
        return true;
    });
    if (!read)
        FatalError("Can't read sprite combiner description %s", fileName);
}

// Ignores case, and the first of several equal names wins. The pointer lasts only until m_keys
// changes.
const TCombinerKeyLine* CSpriteCombiner::FindKey(const char* name) const
{
    for (const TCombinerKeyLine& key : m_keys)
        if (strcasecmp(key.name.c_str(), name) == 0)
            return &key;
    return nullptr;
}

// Makes the cache hold the block at this offset of the layer's data file. Offset and letter
// together identify a block, so building an action again from the same keys reads nothing. The
// limit is the most the block may decompress to; the buffer grows to it but never shrinks here.
void CSpriteCombiner::LoadLayerBlock(LayerCache& cache, int32_t layer, int32_t offset, int32_t limit)
{
    const char letter = char('A' + layer);
    if (cache.offset == offset && cache.letter == letter)
        return;
    // The cache counts as empty while its buffer is overwritten, and gets its new identity only
    // after the block has decompressed.
    cache.offset = -1;
    if (cache.capacity < limit) {
        cache.buffer = static_cast<uint8_t*>(MEM_REALLOC(cache.buffer, size_t(limit)));
        cache.capacity = limit;
    }
    FILE* data = m_layers[layer].data;
    uint8_t head[4];
    long end = -1;
    if (data && std::fseek(data, 0, SEEK_END) == 0)
        end = std::ftell(data);
    if (end < 0 || offset < 0 || int64_t(offset) + 4 > end || std::fseek(data, offset, SEEK_SET) != 0
        || std::fread(head, 1, 4, data) != 4)
        FatalError("Layer %c of %s is damaged", letter, m_base.c_str());
    const int32_t stored = GetLE32(head);
    // The stored length is checked against the end of the file before it sizes the read buffer, so
    // a damaged length can't cause a huge allocation.
    if (stored < 0 || int64_t(offset) + 4 + stored > end)
        FatalError("Layer %c of %s is damaged", letter, m_base.c_str());
    if (m_readBuffer.size() < size_t(stored))
        m_readBuffer.resize(size_t(stored));
    if (std::fread(m_readBuffer.data(), 1, size_t(stored), data) != size_t(stored))
        FatalError("Layer %c of %s is damaged", letter, m_base.c_str());
    const int32_t length = LzoDecompress(m_readBuffer.data(), stored, cache.buffer, limit);
    // Tested before the general failure so that the message can give both sizes. The true length
    // needs a second pass with more room: a stored length of 1000 allows 260096 bytes.
    if (length == kLzoOverrun) {
        const int64_t room = std::min<int64_t>(int64_t(stored) * kLzoMaxRatio + 4096, INT32_MAX);
        FatalError("Decompression exceeds maximum buffer size - Decompression size=%d, Maximum size=%d",
                   LzoDecompressedLength(m_readBuffer.data(), stored, int32_t(room)), limit);
    }
    if (length < 0)
        FatalError("Layer %c of %s is damaged", letter, m_base.c_str());
    cache.length = length;
    cache.offset = offset;
    cache.letter = letter;
    ++m_blocksRead;
}

// Works in passes over all frames: index records give the bounds of each direction, the blocks
// give each frame's sprite offsets, the sprite heads give each frame's extent, and only then are
// the animations added. The bounds must be complete before any recipe is placed, because positions
// are relative to them. Bad arguments, keys or files end in FatalError. The animations array needs
// room for one number per direction.
void CSpriteCombiner::MakeAnimationDirectionsFromKeys(const char* const* keyNames, int32_t layerCount,
                                                      int32_t* animations, CAnimationManager* manager, int32_t,
                                                      int32_t directions, int32_t actionRow, int32_t owner)
{
    DWORD start = timeGetTime();
    if (directions > kMaxCombinerDirections)
        FatalError("Too many directions in MakeAnimationDirectionsFromKeys");
    if (directions < 1)
        FatalError("Too few directions in MakeAnimationDirectionsFromKeys");
    if (layerCount < 1 || layerCount > kCombinerLayers || actionRow < 0 || actionRow >= kCombinerActionRows)
        FatalError("Bad layers (%d) or action (%d) in MakeAnimationDirectionsFromKeys", layerCount, actionRow);

    // Keys and their layers.
    std::vector<UsedLayer> layers(static_cast<size_t>(layerCount));
    for (int32_t i = 0; i < layerCount; ++i) {
        const char* name = keyNames[i];
        layers[size_t(i)].key = FindKey(name);
        if (!layers[size_t(i)].key)
            FatalError("Can't find key %s for description %d", name, i);
        // A name shorter than three characters yields 0 and is refused below; a third letter of c
        // or C selects layer index 2.
        const int letter = std::strlen(name) >= 3 ? std::toupper(static_cast<unsigned char>(name[2])) : 0;
        if (letter < 'A' || letter >= 'A' + kCombinerLayers || !m_layers[letter - 'A'].data)
            FatalError("Key %s names no layer of %s", name, m_base.c_str());
        layers[size_t(i)].layer = letter - 'A';
    }
    // The first layer's key sets the frame count for all of them; its end is exclusive.
    const int32_t keyFrames = std::max(layers[0].key->end - layers[0].key->first, 0);
    // Frames left over by the division are dropped: 50 frames in 8 directions make 6 each, so 48
    // are used.
    const int32_t perDirection = keyFrames / directions;
    const int32_t frameCount = perDirection * directions;

    // Bounds per direction and the bytes of each layer's frames.
    std::vector<DirectionBounds> bounds(static_cast<size_t>(directions));
    int64_t largest = 0;
    for (UsedLayer& used : layers) {
        TIndexFile& index = *m_layers[used.layer].index;
        const TCombinerKeyLine& key = *used.key;
        // Another layer's key may be longer than needed, since only its first frameCount frames
        // are read, but not shorter.
        if (key.first < 0 || key.end - key.first < frameCount || key.first + frameCount > index.Count())
            FatalError("Key %s doesn't fit layer %c of %s", key.name.c_str(), 'A' + used.layer, m_base.c_str());
        used.records.resize(size_t(frameCount));
        for (int32_t f = 0; f < frameCount; ++f) {
            uint8_t bytes[kLayerIndexRecordSize];
            void* buffer = bytes;
            if (index.ReadRecord(key.first + f, &buffer) != 0)
                FatalError("Layer %c of %s is damaged", 'A' + used.layer, m_base.c_str());
            const TLayerIndexRecord& record = used.records[size_t(f)] = DecodeLayerIndexRecord(bytes);
            // Frames are stored direction after direction: with 6 per direction, frame 13 belongs
            // to direction 2. With fewer frames than directions perDirection is 0, but then
            // frameCount is 0 too and this division is never reached.
            DirectionBounds& box = bounds[size_t(f / perDirection)];
            box.minX = std::min<int32_t>(box.minX, record.x);
            box.minY = std::min<int32_t>(box.minY, record.y);
            box.maxX = std::max<int32_t>(box.maxX, record.x + record.width);
            box.maxY = std::max<int32_t>(box.maxY, record.y + record.height);
            used.sum += record.spriteSize;
        }
        used.sum += kLayerSlack;
        largest = std::max(largest, used.sum);
        // The sum is passed on as a 32-bit limit, so it has to fit one.
        if (used.sum > INT32_MAX)
            FatalError("Layer %c of %s is damaged", 'A' + used.layer, m_base.c_str());
    }
    // Reserving for the largest layer now spares reallocations while the blocks are read one after
    // another.
    m_readBuffer.reserve(size_t(largest));
    DebugPrint("Combine preprocess = %d", int(timeGetTime() - start));

    // The blocks, and each frame's sprite within them.
    start = timeGetTime();
    ActionSlot& slot = m_actions[actionRow];
    // Caches beyond this count may still hold blocks of an earlier build; the count keeps them out
    // of the merge.
    slot.layerCount = layerCount;
    std::vector<BuiltFrame> frames(static_cast<size_t>(frameCount));
    for (BuiltFrame& frame : frames) {
        std::fill(std::begin(frame.points), std::end(frame.points), int16_t(-1));
        frame.recipe = TCombinerRecipe{};
        frame.recipe.layerCount = layerCount;
        frame.recipe.owner = owner;
        frame.recipe.actionRow = actionRow;
    }
    for (int32_t i = 0; i < layerCount; ++i) {
        UsedLayer& used = layers[size_t(i)];
        LayerCache& cache = slot.layers[i];
        // The first record's block serves the whole key. With no frames there is no first record
        // to ask.
        if (frameCount > 0)
            LoadLayerBlock(cache, used.layer, used.records[0].blockOffset, int32_t(used.sum));
        // The sprites lie back to back in key order, so the offset is a running sum: sizes 300,
        // 200 and 250 put the frames at 0, 300 and 500.
        int32_t offset = 0;
        for (int32_t f = 0; f < frameCount; ++f) {
            const TLayerIndexRecord& record = used.records[size_t(f)];
            if (!SpriteFits(cache.buffer, cache.length, offset, record.spriteSize))
                FatalError("Layer %c of %s is damaged", 'A' + used.layer, m_base.c_str());
            BuiltFrame& frame = frames[size_t(f)];
            // A later layer overrides the key points it sets and leaves the others as earlier
            // layers gave them.
            for (int v = 0; v < kLayerKeyPointValues; ++v)
                if (record.keyPoints[v] != -1)
                    frame.points[v] = record.keyPoints[v];
            const DirectionBounds& box = bounds[size_t(f / perDirection)];
            frame.recipe.spriteOffsets[i] = offset;
            // All frames of a direction share one origin, which keeps their movement relative to
            // each other: with minX 40, a sprite at 52 is placed at 12.
            frame.recipe.x[i] = record.x - box.minX;
            frame.recipe.y[i] = record.y - box.minY;
            offset += record.spriteSize;
        }
    }
    DebugPrint("Combine load and decompress = %d", int(timeGetTime() - start));

    // Each frame's extent over its layers.
    start = timeGetTime();
    for (BuiltFrame& frame : frames) {
        for (int32_t i = 0; i < layerCount; ++i) {
            TSprite head;
            // Copied out because a sprite may start at any byte of the block.
            std::memcpy(&head, slot.layers[i].buffer + frame.recipe.spriteOffsets[i], sizeof head);
            frame.left = std::min(frame.left, frame.recipe.x[i]);
            frame.top = std::min(frame.top, frame.recipe.y[i]);
            frame.right = std::max(frame.right, frame.recipe.x[i] + head.width);
            frame.bottom = std::max(frame.bottom, frame.recipe.y[i] + head.height);
        }
    }
    m_readBuffer = {};
    DebugPrint("Combine execute combination of sprites = %d", int(timeGetTime() - start));

    // One animation per direction.
    start = timeGetTime();
    const int32_t animationList = kFirstCombinerAnimationList + m_number;
    manager->SetNextAdd(animationList, 0);
    for (int32_t d = 0; d < directions; ++d) {
        const DirectionBounds& box = bounds[size_t(d)];
        const size_t n = static_cast<size_t>(perDirection);
        std::vector<TCombinerRecipe> recipes(n);
        std::vector<int32_t> x(n), y(n), widths(n), heights(n);
        std::vector<int16_t> margins1(n), margins2(n);
        std::vector<int16_t> points(n * kLayerKeyPointValues);
        for (int32_t j = 0; j < perDirection; ++j) {
            const BuiltFrame& frame = frames[size_t(d * perDirection + j)];
            const size_t at = size_t(j);
            recipes[at] = frame.recipe;
            // Back to frame space: left 12 and minX 40 give 52.
            x[at] = frame.left + box.minX;
            y[at] = frame.top + box.minY;
            int16_t* framePoints = &points[at * kLayerKeyPointValues];
            for (int v = 0; v < kLayerKeyPointValues; ++v) {
                // Even values are x and odd ones y. They become relative to the frame's top left
                // corner, so an x of 70 in a frame at 52 turns into 18.
                const int32_t shift = v % 2 == 0 ? x[at] : y[at];
                // An empty value stays empty.
                framePoints[v] = frame.points[v] == -1 ? int16_t(-1) : int16_t(frame.points[v] - shift);
            }
            // Exchanges the second and fourth key points, x and y alike.
            std::swap(framePoints[2], framePoints[6]);
            std::swap(framePoints[3], framePoints[7]);
            margins1[at] = int16_t(m_maxSizeX - frame.left - frame.right - box.minX);
            // Uses the bounds of the whole direction, so it is the same for all its frames, while
            // the horizontal margin follows each frame's own extent.
            margins2[at] = int16_t(m_maxSizeY - box.Height() - box.minY);
            widths[at] = frame.right;
            heights[at] = frame.bottom;
        }
        animations[d] = manager->AddCombinedAnimation(recipes.data(), perDirection, x.data(), y.data(), animationList,
                                                      kFirstCombinerImageList + m_number, margins1.data(),
                                                      margins2.data(), points.data(), widths.data(), heights.data());
    }
    DebugPrint("Combine make animations out of sprites  = %d", int(timeGetTime() - start));
    // Counts the allocated capacity over all action rows, not just the row built here.
    int64_t buffered = 0;
    for (const ActionSlot& action : m_actions)
        for (const LayerCache& cache : action.layers)
            buffered += cache.capacity;
    DebugPrint("Total memory taken by combiner in buffered layers : %d", int(buffered));
}

// Collects one sprite per layer from the row's cached blocks and merges them in layer order. The
// three arrays need an entry for each layer of the slot. Nothing is read from disk, so a row
// without loaded blocks gives null.
TSprite* CSpriteCombiner::CombineRecipeSprite(int32_t actionRow, const int32_t* spriteOffsets, const int32_t* x,
                                              const int32_t* y)
{
    if (actionRow < 0 || actionRow >= kCombinerActionRows)
        return nullptr;
    const ActionSlot& slot = m_actions[actionRow];
    const TSprite* sprites[kCombinerLayers];
    int count = 0;
    while (count < slot.layerCount && count < kCombinerLayers && slot.layers[count].offset != -1) {
        const LayerCache& cache = slot.layers[count];
        const int32_t offset = spriteOffsets[count];
        // The head must lie inside the block before its size field is read. The full check follows
        // on each call, since the row may hold other blocks than those the recipe was made for.
        if (offset < 0 || int64_t(offset) + kSpriteHeadSize > cache.length
            || !SpriteFits(cache.buffer, cache.length, offset, GetLE32(cache.buffer + offset)))
            return nullptr;
        sprites[count] = reinterpret_cast<const TSprite*>(cache.buffer + offset);
        ++count;
    }
    if (count == 0)
        return nullptr;
    // Made on the first merge and kept until Release, so later merges share it.
    if (!m_workArea)
        m_workArea = std::make_unique<TLayerWorkArea>();
    int minX = 0, minY = 0;
    return CombineSpriteLayers(m_workArea.get(), sprites, x, y, count, &minX, &minY);
}
