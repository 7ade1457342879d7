/*
 * Packs and unpacks game files on real files on disk and judges the result by bytes, archive
 * directories and leftovers. A test lays down working files, runs the pack or unpack function, and
 * reads the results back; warnings come from the recorded message boxes. Contents are derived from
 * the base name, so a member that lands under the wrong name shows up as a mismatch. The recorded
 * boxes pile up within a test, which is why some steps clear them before looking for a warning.
 */
#include "support/TestSupport.h"

#include "core/Archive.h"
#include "platform/win32/GamePath.h"
#include "world/GameFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The order matters: the first test expects the archive directory to list its members in just this
// sequence.
const char* const kBases[] = {"world", "objects", "extfree", "zanobjects", "zannames",
                              "height", "items", "shroud", "books"};

// Matches a part of the text in the boxes shown so far, so a box left by an earlier step counts
// too. Clear Boxes().shown first where that could mislead a check.
bool Warned(const std::string& text)
{
    for (const ShownBox& box : Boxes().shown)
        if (box.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Distinct, compressible contents for each working file.
Bytes Content(const std::string& name, size_t size = 300)
{
    Bytes bytes;
    // The added i / 50 shifts the repeated name by one after every 50 bytes: for "world" byte 0 is
    // 'w' and byte 50 is 'w' + 1 = 'x'. The name must not be empty, since its size is the divisor.
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<unsigned char>(name[i % name.size()] + (i / 50)));
    return bytes;
}

// The directory names of an archive without header.
std::vector<std::string> MemberNames(const Bytes& archive)
{
    std::vector<std::string> names;
    // The count is the first word only because there is no header; with one, this word would be
    // the header's length.
    const int32_t count = Int32At(archive, 0);
    // Entry i starts at 4 + i * kArchiveEntrySize and its name lies 8 bytes further, so the first
    // name is at byte 12. Each name is read up to its zero byte.
    for (int32_t i = 0; i < count; ++i)
        names.emplace_back(reinterpret_cast<const char*>(&archive[4 + size_t(i) * kArchiveEntrySize + 8]));
    return names;
}

// Writes an archive of the given files (open by path) under the given names.
void Archive(const std::string& path, const std::vector<std::string>& files, const std::vector<std::string>& names)
{
    // files and names run in parallel, so names needs at least as many elements as files. The
    // pointers in plain refer into names, which therefore must stay unchanged until WriteArchive
    // returns.
    std::vector<FILE*> open;
    std::vector<const char*> plain;
    for (size_t i = 0; i < files.size(); ++i) {
        open.push_back(GameFopen(files[i].c_str(), "rb"));
        plain.push_back(names[i].c_str());
    }
    // The null header of length 0 makes the archive begin with its member count, as MemberNames
    // expects.
    WriteArchive(path.c_str(), open.data(), plain.data(), int(open.size()), nullptr, 0);
    // The handles belong to this helper and may be closed only after WriteArchive has read from
    // them.
    for (FILE* file : open)
        std::fclose(file);
}

// gtest builds a new fixture for each test. SetUp only prepares the folders; each test writes the
// files it needs itself.
class GameFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // create_directory makes one level only, so "local" has to come before "local/Anybody".
        for (const char* folder : {"dynamic", "local", "local/Anybody", "main"})
            std::filesystem::create_directory(folder);
    }

    // The nine working files dynamic/{base}.{ext}.
    void WriteWorkingFiles(const char* ext)
    {
        for (const char* base : kBases)
            WriteBinaryFile(std::string("dynamic/") + base + "." + ext, Content(base));
    }
    // An inventory master: an archive of two inventory record files named
    // with their working-folder path.
    void WriteMaster(const char* path)
    {
        // The two record files are raw material for the archive and are removed again below, so
        // inventory files found later can only come from an unpacked master.
        WriteBinaryFile("oinv.tmp", Content("oinventi"));
        WriteBinaryFile("minv.tmp", Content("minventb"));
        Archive(path, {"oinv.tmp", "minv.tmp"}, {"dynamic\\oinventi.000", "dynamic\\minventb.000"});
        std::filesystem::remove("oinv.tmp");
        std::filesystem::remove("minv.tmp");
    }
    // Removes the unpacked working files.
    void ClearUnpacked()
    {
        for (const char* base : kBases)
            std::filesystem::remove(std::string("dynamic/") + base + ".000");
    }

    // Members are constructed before SetUp runs, so the temporary directory exists when the
    // folders are created.
    TempDir m_dir;
};

} // namespace

// Three extensions keep the stages apart: sources are .001, packed members .sav and results .000.
// The round trip therefore cannot pass by finding its own input again.
TEST_F(GameFileTest, NineMembersPackAndUnpackByteForByte)
{
    WriteWorkingFiles("001");
    ASSERT_EQ(PackGameFile("001", "sav", nullptr, nullptr), 1);

    const Bytes archive = ReadBinaryFile("local/Anybody/game.sav");
    // Neither edcubes nor master appears, because neither source was written; both are left out
    // without making the pack fail.
    EXPECT_EQ(MemberNames(archive), (std::vector<std::string>{"world.sav", "objects.sav", "extfree.sav",
                                                               "zanobjects.sav", "zannames.sav", "height.sav",
                                                               "items.sav", "shroud.sav", "books.sav"}));
    // The sources stay; the compressed members and the temporary file go.
    for (const char* base : kBases) {
        EXPECT_TRUE(std::filesystem::exists(std::string("dynamic/") + base + ".001")) << base;
        EXPECT_FALSE(std::filesystem::exists(std::string("dynamic/") + base + ".sav")) << base;
    }
    EXPECT_FALSE(std::filesystem::exists("local/Anybody/game.sav.tmp"));

    ASSERT_EQ(UnpackGameFile("sav", "000"), 1);
    for (const char* base : kBases) {
        EXPECT_EQ(ReadBinaryFile(std::string("dynamic/") + base + ".000"), Content(base)) << base;
        EXPECT_FALSE(std::filesystem::exists(std::string("dynamic/") + base + ".sav")) << base;
    }
    // The archive holds no edcubes member, so unpacking must not create the file.
    EXPECT_FALSE(std::filesystem::exists("dynamic/edcubes.bin"));
    // The world files are in place even without an inventory master.
    EXPECT_TRUE(Warned("No inventory master file"));
}

// Adds the two optional members. The editor cubes have one fixed name on disk but are stored with
// the game file's extension, and the master, itself an archive, is unpacked one level further into
// its two record files.
TEST_F(GameFileTest, ElevenMembersCarryEditorCubesAndInventories)
{
    WriteWorkingFiles("001");
    WriteBinaryFile("dynamic/edcubes.bin", Content("edcubes"));
    WriteMaster("dynamic/master.001");
    ASSERT_EQ(PackGameFile("001", "sav", nullptr, nullptr), 1);
    const std::vector<std::string> names = MemberNames(ReadBinaryFile("local/Anybody/game.sav"));
    // An ASSERT, because indexes 9 and 10 below would lie outside a shorter vector.
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[9], "edcubes.sav");
    EXPECT_EQ(names[10], "master.sav");

    // With the source gone, the file compared below must have come out of the archive.
    std::filesystem::remove("dynamic/edcubes.bin");
    ASSERT_EQ(UnpackGameFile("sav", "000"), 1);
    EXPECT_EQ(ReadBinaryFile("dynamic/edcubes.bin"), Content("edcubes"));
    EXPECT_EQ(ReadBinaryFile("dynamic/oinventi.000"), Content("oinventi"));
    EXPECT_EQ(ReadBinaryFile("dynamic/minventb.000"), Content("minventb"));
    // The master only carries the inventory files, so neither its packed nor its unpacked form may
    // remain.
    EXPECT_FALSE(std::filesystem::exists("dynamic/master.000"));
    EXPECT_FALSE(std::filesystem::exists("dynamic/master.sav"));
    // Covers the pack as well as the unpack: with a master present, the inventory warning of the
    // nine-member case must not appear either.
    EXPECT_TRUE(Boxes().shown.empty());
}

// The three stages build on each other: a game file only in main, then in neither folder, then an
// empty one in the user's folder.
TEST_F(GameFileTest, MissingOrEmptyGameFiles)
{
    // No user game file: "main\game.sav" is taken.
    WriteWorkingFiles("001");
    // The last argument is the folder that receives game.sav; null means local\Anybody, as in the
    // first test.
    ASSERT_EQ(PackGameFile("001", "sav", nullptr, "main"), 1);
    ASSERT_TRUE(std::filesystem::exists("main/game.sav"));
    EXPECT_FALSE(std::filesystem::exists("local/Anybody/game.sav"));
    ASSERT_EQ(UnpackGameFile("sav", "000"), 1);
    EXPECT_EQ(ReadBinaryFile("dynamic/world.000"), Content("world"));

    // Neither: the last path tried is named.
    std::filesystem::remove("main/game.sav");
    // Drops the boxes of the successful unpack above, so that the check sees only what the next
    // call reports.
    Boxes().shown.clear();
    EXPECT_EQ(UnpackGameFile("sav", "000"), 0);
    EXPECT_TRUE(Warned("No game file (main\\game.sav)"));

    // An empty game file.
    WriteBinaryFile("local/Anybody/game.sav", {});
    // A file of zero bytes can be found and opened, so this failure comes from reading and gives
    // another warning than a missing file.
    EXPECT_EQ(UnpackGameFile("sav", "000"), 0);
    EXPECT_TRUE(Warned("Error reading game file"));
}

TEST_F(GameFileTest, AMissingSourceWarnsAndWritesNothing)
{
    // The old game file lets the test tell "left as it was" from "never written".
    WriteBinaryFile("local/Anybody/game.sav", Content("old game"));
    WriteWorkingFiles("001");
    std::filesystem::remove("dynamic/height.001");

    EXPECT_EQ(PackGameFile("001", "sav", nullptr, nullptr), 0);
    // Both warnings are expected: the pack goes on after the failed compression and stumbles again
    // when it opens the missing member.
    EXPECT_TRUE(Warned("Cannot compress height.001 to height.sav"));
    EXPECT_TRUE(Warned("Can't open height.sav"));
    EXPECT_EQ(ReadBinaryFile("local/Anybody/game.sav"), Content("old game"));
    // The eight members that could be compressed must be cleaned up too. Their sources have to
    // survive; height is skipped there because the test removed it itself.
    for (const char* base : kBases) {
        EXPECT_FALSE(std::filesystem::exists(std::string("dynamic/") + base + ".sav")) << base;
        if (std::strcmp(base, "height") != 0) {
            EXPECT_EQ(ReadBinaryFile(std::string("dynamic/") + base + ".001"), Content(base)) << base;
        }
    }

    // A folder that is not there.
    Boxes().shown.clear();
    // The third argument is the source folder, and the warning names it.
    EXPECT_EQ(PackGameFile("1", "sav", "nowhere", "MergedInventories"), 0);
    EXPECT_TRUE(Warned("Could not reach folder nowhere"));
}

TEST_F(GameFileTest, OptionalMembersOnUnpacking)
{
    // A game file without story-object names and shroud: the old names stay,
    // the old shroud goes.
    std::vector<std::string> files, names;
    // The archive is put together by hand, because PackGameFile fails when one of the nine sources
    // is missing.
    for (const char* base : kBases) {
        if (std::strcmp(base, "zannames") == 0 || std::strcmp(base, "shroud") == 0)
            continue;
        WriteBinaryFile(std::string("src.") + base, Content(base));
        // PackFile reports success with 0, whereas PackGameFile and UnpackGameFile report it with
        // 1.
        ASSERT_EQ(PackFile((std::string("src.") + base).c_str(), (std::string("packed.") + base).c_str()), 0);
        files.push_back(std::string("packed.") + base);
        names.push_back(std::string(base) + ".sav");
    }
    Archive("local/Anybody/game.sav", files, names);
    WriteBinaryFile("dynamic/zannames.000", Content("old names"));
    WriteBinaryFile("dynamic/shroud.000", Content("old shroud"));

    ASSERT_EQ(UnpackGameFile("sav", "000"), 1);
    EXPECT_EQ(ReadBinaryFile("dynamic/zannames.000"), Content("old names"));
    EXPECT_FALSE(std::filesystem::exists("dynamic/shroud.000"));
    // books comes after the absent shroud in the archive order, so a missing member must not end
    // the unpacking early.
    EXPECT_EQ(ReadBinaryFile("dynamic/books.000"), Content("books"));
}

TEST_F(GameFileTest, MembersAreExtractedByPlainNameInsideTheWorkingFolder)
{
    WriteBinaryFile("src.world", Content("world"));
    PackFile("src.world", "packed.world");
    // A stored folder is dropped: the member lands in dynamic\ all the same.
    Archive("local/Anybody/game.sav", {"packed.world"}, {"elsewhere\\world.sav"});
    // One member is enough for success here; the other eight working files are simply absent from
    // the archive.
    ASSERT_EQ(UnpackGameFile("sav", "000"), 1);
    EXPECT_EQ(ReadBinaryFile("dynamic/world.000"), Content("world"));
    EXPECT_FALSE(std::filesystem::exists("elsewhere"));

    // A name that climbs out is refused before anything is written.
    Archive("local/Anybody/game.sav", {"packed.world"}, {"..\\"});
    // The refusal is a fatal error and not a return value of 0, hence the catch. Only the raising
    // is checked, not its text.
    const FatalResult result = CatchFatal([] { UnpackGameFile("sav", "000"); });
    EXPECT_TRUE(result.raised);
}

TEST_F(GameFileTest, MapGameFileUnpacksIntoItsFolderWithTheMapIndex)
{
    // Scratch is the target folder and map1 holds both the sources and the packed file, so neither
    // dynamic nor the user's folder takes part.
    std::filesystem::create_directory("Scratch");
    std::filesystem::create_directory("map1");
    for (const char* base : kBases)
        WriteBinaryFile(std::string("map1/") + base + ".001", Content(base));
    WriteMaster("map1/master.001");
    ASSERT_EQ(PackGameFile("001", "sav", "map1", "map1"), 1);
    ASSERT_TRUE(std::filesystem::exists("map1/game.sav"));

    // A null file is answered with 0.
    EXPECT_EQ(UnpackMapGameFile(nullptr, "sav", "1", "Scratch"), 0);
    FILE* file = GameFopen("map1\\game.sav", "rb");
    ASSERT_NE(file, nullptr);
    // The caller opens the file and closes it afterwards. The third argument becomes the extension
    // of the working files: world.sav turns into Scratch\world.1.
    EXPECT_EQ(UnpackMapGameFile(file, "sav", "1", "Scratch"), 1);
    std::fclose(file);
    for (const char* base : kBases)
        EXPECT_EQ(ReadBinaryFile(std::string("Scratch/") + base + ".1"), Content(base)) << base;
    // The inventory files lose their folder.
    EXPECT_EQ(ReadBinaryFile("Scratch/oinventi.000"), Content("oinventi"));
    // WriteMaster stored the names with "dynamic\" in front and SetUp created that folder, so a
    // record file written by its stored path would be found here. Its extension stays 000, as
    // stored, and does not become the map index.
    EXPECT_FALSE(std::filesystem::exists("dynamic/oinventi.000"));

    WriteBinaryFile("empty.sav", {});
    file = GameFopen("empty.sav", "rb");
    // An open but empty file also gives 0, and the handle is still the caller's to close.
    EXPECT_EQ(UnpackMapGameFile(file, "sav", "1", "Scratch"), 0);
    std::fclose(file);
}

TEST_F(GameFileTest, SaveGameRoundTrip)
{
    std::filesystem::create_directories("savegames/scratch");
    // A saved game has its own set of members: height and books are missing, data and story are
    // added.
    const char* const bases[] = {"world", "objects", "extfree", "zanobjects", "zannames",
                                 "items", "shroud", "data", "story"};
    for (const char* base : bases)
        WriteBinaryFile(std::string("savegames/scratch/") + base + ".3", Content(base));
    WriteMaster("savegames/scratch/master.3");

    // The number is the extension of the files to collect, here world.3 and so on; the name is
    // that of the file made in savegames.
    ASSERT_EQ(PackSaveGame(3, "slot"), 1);
    const std::vector<std::string> names = MemberNames(ReadBinaryFile("savegames/slot"));
    EXPECT_EQ(names, (std::vector<std::string>{"world.$$$", "objects.$$$", "extfree.$$$", "zanobjects.$$$",
                                               "zannames.$$$", "items.$$$", "shroud.$$$", "data.$$$", "story.$$$",
                                               "master.$$$"}));
    // Unlike PackGameFile, a successful PackSaveGame removes its sources, the master among them,
    // along with the compressed members.
    EXPECT_TRUE(std::filesystem::is_empty("savegames/scratch"));

    ASSERT_EQ(UnpackSaveGame("slot"), 1);
    for (const char* base : bases)
        EXPECT_EQ(ReadBinaryFile(std::string("dynamic/") + base + ".000"), Content(base)) << base;
    EXPECT_EQ(ReadBinaryFile("dynamic/oinventi.000"), Content("oinventi"));

    // A failed pack keeps the numbered files.
    WriteBinaryFile("savegames/scratch/world.4", Content("world"));
    // Of set 4 only world exists, so the pack must fail. The sources are deleted only after
    // success; otherwise the player's state would be lost with no file to show for it.
    EXPECT_EQ(PackSaveGame(4, "other"), 0);
    EXPECT_TRUE(std::filesystem::exists("savegames/scratch/world.4"));
    EXPECT_FALSE(std::filesystem::exists("savegames/other"));
}
