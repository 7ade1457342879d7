// Helpers of the image list, animation list and combiner tests: pictures
// whose every pixel differs, lists written into the test's folder by the
// data writers, and managers owned by the test.
#pragma once

#include "SpriteTestUtil.h"

#include "core/Config.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/AnimationListWriter.h"
#include "tools/datawriters/ImageListWriter.h"

#include <filesystem>
#include <memory>
#include <vector>

// A picture whose visible pixels all differ (seed apart between pictures);
// the corners are transparent so the sprite has spans of several lengths.
inline std::vector<uint16_t> PatternPixels(int width, int height, int seed)
{
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool corner = (x == 0 || x == width - 1) && (y == 0 || y == height - 1);
            pixels[size_t(y * width + x)] = corner ? 0 : uint16_t(seed * 997 + y * width + x + 1);
        }
    return pixels;
}

inline SpritePtr PatternSprite(int width, int height, int seed)
{
    const std::vector<uint16_t> pixels = PatternPixels(width, height, seed);
    return SpritePtr(CreateSprite16(pixels.data(), width, height));
}

inline SpritePtr SolidSprite(int width, int height, uint16_t colour)
{
    const std::vector<uint16_t> pixels(size_t(width) * size_t(height), colour);
    return SpritePtr(CreateSprite16(pixels.data(), width, height));
}

inline void MakeListFolder()
{
    std::filesystem::create_directories("static/imagelists");
}

inline const char* DataBase(bool compressed)
{
    return compressed ? kCompressedImageListDataBase : kImageListDataBase;
}

inline const char* IndexBase(bool compressed)
{
    return compressed ? kCompressedImageListIndexBase : kImageListIndexBase;
}

// Writes image list `list` of the game's names holding the sprites.
inline void WriteSpriteList(int list, bool compressed, const std::vector<const TSprite*>& sprites)
{
    CImageListWriter writer(DataBase(compressed), IndexBase(compressed), list, compressed);
    for (const TSprite* sprite : sprites)
        writer.AddSprite(sprite);
}

// Every disk list of the game's manager (0 to 12) that does not exist yet,
// empty.
inline void WriteMissingImageLists(bool compressed)
{
    MakeListFolder();
    for (int list = 0; list < 13; ++list) {
        char data[256], index[256];
        FormatImageListNames(DataBase(compressed), IndexBase(compressed), list, compressed, data, index, 256);
        if (!std::filesystem::exists(MapGamePath(data)))
            CImageListWriter(DataBase(compressed), IndexBase(compressed), list, compressed);
    }
}

// Every disk list of the game's animation manager (0 to 6) not written yet.
inline void WriteMissingAnimationLists()
{
    MakeListFolder();
    for (int list = 0; list < 7; ++list) {
        char data[256], index[256];
        FormatAnimationListNames(kAnimationListDataBase, kAnimationListIndexBase, list, data, index, 256);
        if (!std::filesystem::exists(MapGamePath(data)))
            CAnimationListWriter(kAnimationListDataBase, kAnimationListIndexBase, list);
    }
}

// The game's managers over the lists in the test's folder.
inline std::unique_ptr<CImageManager> GameImages(bool compressed)
{
    WriteMissingImageLists(compressed);
    return std::unique_ptr<CImageManager>(MakeGameImageManager(compressed));
}

inline std::unique_ptr<CAnimationManager> GameAnimations(CImageManager* images)
{
    WriteMissingAnimationLists();
    return std::unique_ptr<CAnimationManager>(MakeGameAnimationManager(images));
}

// A configuration that says 5-5-5 (or 5-6-5) for as long as it lives.
class DisplayLayout {
public:
    explicit DisplayLayout(bool is565)
    {
        m_config.rgb565 = is565 ? 1 : 0;
        g_Config = &m_config;
    }
    ~DisplayLayout() { g_Config = nullptr; }

private:
    CConfig m_config;
};

inline std::vector<uint16_t> ImagePixels(const TImageRecord* record)
{
    return Decode<uint16_t>(record->Sprite());
}
