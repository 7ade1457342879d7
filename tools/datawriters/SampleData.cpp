#include "tools/datawriters/SampleData.h"

#include "core/Config.h"
#include "core/Translator.h"
#include "graphics/ImageListFormat.h"
#include "graphics/Sprite.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/AnimationListWriter.h"
#include "tools/datawriters/ImageListWriter.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleScreens.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Join(const char* folder, const char* gamePath)
{
    return std::string(folder) + "\\" + gamePath;
}

// The sprite of the picture, written and freed.
bool AddPicture(CImageListWriter& writer, const CPicture& picture, const int16_t* points = nullptr)
{
    TSprite* sprite = picture.ToSprite();
    const bool ok = writer.AddSprite(sprite, points) >= 0;
    FreeSprite(&sprite);
    return ok;
}

bool WriteImageList(const char* folder, int list, bool compressed)
{
    const std::string dataBase =
        Join(folder, compressed ? kCompressedImageListDataBase : kImageListDataBase);
    const std::string indexBase =
        Join(folder, compressed ? kCompressedImageListIndexBase : kImageListIndexBase);
    CImageListWriter writer(dataBase.c_str(), indexBase.c_str(), list, compressed);
    bool ok = writer.IsOpen();
    switch (list) {
    case 0:
        for (int kind = 0; kind < kSampleObjectCount && ok; ++kind)
            ok = AddPicture(writer, DrawSampleObject(kind));
        break;
    case 1:
        for (int frame = 0; frame < kSampleFigureFrames && ok; ++frame) {
            // Point 0: where the feet stand.
            int16_t points[2 * kImagePointCount];
            std::fill(std::begin(points), std::end(points), int16_t(-1));
            points[0] = 16;
            points[1] = 62;
            ok = AddPicture(writer, DrawSampleFigure(frame), points);
        }
        break;
    case 2:
        for (int kind = 0; kind < kSampleTileCount && ok; ++kind)
            ok = writer.AddTile(DrawSampleTile(kind).Pixels()) >= 0;
        break;
    case 3:
        ok = ok && AddPicture(writer, DrawSamplePortrait());
        break;
    default:
        break;
    }
    writer.Close();
    return ok;
}

bool WriteAnimationList(const char* folder, int list)
{
    const std::string dataBase = Join(folder, kAnimationListDataBase);
    const std::string indexBase = Join(folder, kAnimationListIndexBase);
    CAnimationListWriter writer(dataBase.c_str(), indexBase.c_str(), list);
    bool ok = writer.IsOpen();
    if (list == 0 && ok) {
        ok = writer.AddAnimation(1, {MakeAnimationFrame(0, 32, 64)}) == kSampleStandAnimation;
        std::vector<TAnimationFrame> walk;
        for (int frame = 1; frame < kSampleFigureFrames; ++frame)
            walk.push_back(MakeAnimationFrame(frame, 32, 64));
        ok = ok && writer.AddAnimation(1, walk) == kSampleWalkAnimation;
    }
    writer.Close();
    return ok;
}

// The configuration files as the options screen writes them: the screen size only.
bool WriteConfiguration(const std::filesystem::path& path)
{
    CConfig config;
    config.ParseLine("width 800");
    config.ParseLine("height 600");
    return config.Write(path.c_str()) == 1;
}

// The text table of the default language, with the pause caption.
bool WriteTextTable(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    TTranslator table;
    auto group = std::make_unique<TTextGroup>();
    group->id = 10000;
    group->AddEntry(483, "Pause", nullptr);
    table.groups.push_back(std::move(group));
    return !error && table.WriteCompiled((folder / "text.cmp").c_str()) == 1;
}

} // namespace

bool WriteSampleDataTree(const char* folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder) / "static" / "imagelists", error);
    if (error)
        return false;
    bool ok = true;
    for (int list = 0; list < kSampleImageLists && ok; ++list)
        ok = WriteImageList(folder, list, false) && WriteImageList(folder, list, true);
    for (int list = 0; list < kSampleAnimationLists && ok; ++list)
        ok = WriteAnimationList(folder, list);

    const std::filesystem::path root(folder);
    ok = ok && WriteConfiguration(root / "config.lcl") && WriteConfiguration(root / "config.kel");
    // The render configuration: implementation 0, the window library.
    const unsigned char implementation[4] = {0, 0, 0, 0};
    FILE* file = ok ? GameFopen((root / "vorsked.cfg").c_str(), "wb") : nullptr;
    ok = file && std::fwrite(implementation, 1, sizeof implementation, file) == sizeof implementation;
    if (file)
        ok = std::fclose(file) == 0 && ok;
    ok = ok && WriteLoadingScreenPictures((root / "static").string()) &&
         WriteFarewellPictures((root / "static").string()) && WriteTextTable(root / "localizations");
    // Without ffmpeg the tree has no videos, and start-up skips them.
    if (ok && !WriteStartupVideos((root / "static").string()))
        std::fprintf(stderr, "ffmpeg not found: the sample data has no start-up videos\n");
    return ok;
}
