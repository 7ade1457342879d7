// The files the editor writes, when they cannot be written: every writer
// goes through a temporary file beside its file, so a folder standing where
// that temporary file must be made (as an unwritable folder does for the
// game) is refused with false, nothing ends the program and the old file
// stays whole; once the way is free the same writer writes.
#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "core/Error.h"
#include "editor/CameraEditor.h"
#include "effects/BirdManager.h"
#include "effects/CameraList.h"
#include "support/TestSupport.h"
#include "world/GameFile.h"
#include "world/LocationList.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr char kWritersOldBytes[] = "the old file";

struct TWriterCase {
    const char* name;
    // The file the writer replaces, as the program names it.
    const char* file;
    std::function<bool()> write;
};

std::string WritersUnixPath(const char* path)
{
    std::string unix = path;
    for (char& c : unix)
        if (c == '\\')
            c = '/';
    return unix;
}

TEST(EditorWritersTest, AFileThatCannotBeWrittenIsRefusedAndTheOldOneStaysWhole)
{
    TempDir dir;
    for (const char* folder : {"dat", "dynamic", "local/Anybody"})
        std::filesystem::create_directories(folder);
    // The working files the game file is packed from.
    for (const char* base : {"world", "objects", "extfree", "zanobjects", "zannames", "height", "items", "shroud",
                             "books"})
        WriteTextFile(std::string("dynamic/") + base + ".w01", base);

    CEggManager eggs;
    eggs.AddEgg(10, 20, 1, -1, -1, -1, -1, false);
    CMonsterGenerator generator;
    generator.ParseLine("new group \"Wolves\"");
    CLocationList locations(kLocationGeneration, "dat\\location.002");
    locations.Add(5, 6, "BossPoint0");
    CRegionSet regions;
    regions.BeginRegion();
    regions.AddPoint(0, 0);
    regions.AddPoint(100, 0);
    regions.AddPoint(100, 100);
    regions.FinishRegion();
    TBirdMapTable birds(1);
    birds[0].push_back({1, 2, 3});
    // No movement: a movement needs a name the registry of the run gives.
    std::vector<TCameraMovement> cameras;
    std::string refused;
    std::string packFailure;

    const TWriterCase cases[] = {
        {"eggs", "dat\\eggs.000", [&] { return eggs.Save("dat\\eggs.000"); }},
        {"monster generation", "dat\\monstergen.dat", [&] { return generator.Write("dat\\monstergen.dat"); }},
        {"locations", "dat\\location.002", [&] { return locations.Save(); }},
        {"regions", "dat\\region.000", [&] { return regions.Save("dat\\region.000"); }},
        {"birds", "dat\\birds.000", [&] { return WriteBirdFile("dat\\birds.000", birds); }},
        {"cameras", "dat\\camera.dat", [&] { return WriteCameraFile("dat\\camera.dat", cameras, &refused); }},
        {"game file", "local\\Anybody\\game.sav",
         [&] { return PackGameFile("w01", "sav", nullptr, nullptr, &packFailure) == 1; }},
    };
    for (const TWriterCase& c : cases) {
        const std::string file = WritersUnixPath(c.file);
        WriteTextFile(file, kWritersOldBytes);
        std::filesystem::create_directory(file + ".tmp");
        const FatalResult blocked = CatchFatal([&] { EXPECT_FALSE(c.write()) << c.name; });
        EXPECT_FALSE(blocked.raised) << c.name << ": " << blocked.text;
        EXPECT_EQ(ReadWholeFile(file), kWritersOldBytes) << c.name;
        EXPECT_TRUE(std::filesystem::is_directory(file + ".tmp")) << c.name << ": what stood there is not ours";

        std::filesystem::remove(file + ".tmp");
        const FatalResult freed = CatchFatal([&] { EXPECT_TRUE(c.write()) << c.name; });
        EXPECT_FALSE(freed.raised) << c.name << ": " << freed.text;
        EXPECT_NE(ReadWholeFile(file), kWritersOldBytes) << c.name;
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp")) << c.name;
    }
    EXPECT_EQ(packFailure, "Can't open local\\Anybody\\game.sav.tmp") << "the game file's failure names its file";
}

} // namespace
