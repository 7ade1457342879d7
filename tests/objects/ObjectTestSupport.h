// The object tests' world: a working folder with the data folders, image,
// animation and cube managers of given sizes, and object-type files
// written by the game's own record writer.
#pragma once

#include "support/ManagerTestSupport.h"
#include "support/TestSupport.h"

#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "world/CubeManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline void WriteParents(const std::vector<CParentObject>& parents, const char* path = "static/objects.000")
{
    FILE* file = GameFopen(path, "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(WriteParentRecords(file, parents.data(), parents.size()));
    std::fclose(file);
}

// Types 0 .. count - 1 as the padding makes them.
inline std::vector<CParentObject> DefaultParents(int32_t count)
{
    std::vector<CParentObject> parents;
    for (int32_t n = 0; n < count; ++n)
        parents.push_back(NewParentRecord(n));
    return parents;
}

inline Bytes ParentBytes(const CParentObject& parent)
{
    Bytes bytes(kParentRecordSize);
    WriteParentRecord(parent, bytes.data());
    return bytes;
}

class ObjectWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("static/imagelists");
        std::filesystem::create_directories("dynamic");
        std::filesystem::create_directories("export");
        // An existing external-info file: starting raises no notice.
        WriteTextFile("dynamic/objects.000", "");
    }
    void TearDown() override { Stop(); }

    // The managers over `images` object images and `animations` object
    // animations; the types come from static\objects.000 (made empty when
    // missing).
    CObjectManager& Start(int32_t images, int32_t animations = 4)
    {
        Stop();
        if (!std::filesystem::exists("static/objects.000"))
            WriteTextFile("static/objects.000", "");
        m_images = ImagesWithCounts({images});
        m_animations = AnimationsInList1(m_images.get(), animations);
        m_cubes.reset(MakeGameCubeManager(m_images.get()));
        m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), m_cubes.get(),
                                                     m_animations.get());
        return *m_objects;
    }
    void Stop()
    {
        m_objects.reset();
        m_cubes.reset();
        m_animations.reset();
        m_images.reset();
    }

    TempDir m_dir;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    std::unique_ptr<CCubeManager> m_cubes;
    std::unique_ptr<CObjectManager> m_objects;
};

inline std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const ShownBox& box : Boxes().shown)
        texts.push_back(box.text);
    return texts;
}
