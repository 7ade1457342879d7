/*
 * Tests the writing of several open files into one archive and the extraction of an archive image
 * held in memory. An image is a 32-bit member count, a directory with the size, offset and name of
 * each member, and then the contents end to end; a written file may put a header block, its length
 * first, in front of that, which the caller must skip. Archive goes through WriteArchive, while
 * EncodedArchive lays out an image by hand so that names and fields can be given bad values. The
 * tests use relative paths, and some change the current folder partway.
 */
#include "core/Archive.h"
#include "core/Huffman.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Member {
    std::string name;
    std::string content;
};

// Writes each member's content to a scratch file, opens them all and
// archives them under their names.
void Archive(const char* path, const std::vector<Member>& members, const std::string& header = "")
{
    // Closes the files on every way out, including the early return of a failed ASSERT_NE.
    struct OpenMembers {
        std::vector<FILE*> files;
        ~OpenMembers()
        {
            for (FILE* file : files)
                std::fclose(file);
        }
    } open;
    std::vector<const char*> names;
    for (size_t i = 0; i < members.size(); ++i) {
        // Scratch files are numbered rather than named after the member, whose name may hold a
        // folder or be too long for the archive.
        std::string scratch = "member" + std::to_string(i) + ".tmp";
        WriteTextFile(scratch, members[i].content);
        FILE* file = std::fopen(scratch.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        open.files.push_back(file);
        names.push_back(members[i].name.c_str());
    }
    // An empty header is passed as null with length 0, which leaves the header block out
    // altogether.
    WriteArchive(path, open.files.data(), names.data(), int(open.files.size()),
                 header.empty() ? nullptr : header.data(), int(header.size()));
}

// Extracts an archive file, skipping `skip` bytes of header block.
void Extract(const Bytes& archive, size_t skip, int strip)
{
    ExtractArchive(archive.data() + skip, archive.size() - skip, strip);
}

// Builds an image without a header block. The count and the whole directory get their room first,
// so each content can be appended and its offset is the image's length just before. Nothing checks
// the names here, and each must fit its field with the terminating zero.
Bytes EncodedArchive(const std::vector<Member>& members)
{
    Bytes bytes(4 + members.size() * kArchiveEntrySize);
    PutInt32(bytes, 0, int32_t(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
        size_t at = 4 + i * kArchiveEntrySize;
        PutInt32(bytes, at, int32_t(members[i].content.size()));
        PutInt32(bytes, at + 4, int32_t(bytes.size()));
        std::memcpy(&bytes[at + 8], members[i].name.c_str(), members[i].name.size() + 1);
        bytes.insert(bytes.end(), members[i].content.begin(), members[i].content.end());
    }
    return bytes;
}

class ArchiveTest : public testing::Test {
protected:
    TempDir dir;
};

} // namespace

// With a header block the count stands after it (offset H + 4) and the
// directory after the count; without one at 0 and 4.
TEST_F(ArchiveTest, LayoutWithAndWithoutHeader)
{
    const std::vector<Member> members = {{"world.sav", "WORLD DATA"}, {"dynamic\\oinventi.000", ""}, {"x", "xyz"}};
    struct Case {
        const char* what;
        std::string header;
        // Where the count is expected: 4 bytes of length and 12 of header put it at 16.
        size_t countAt;
    };
    const Case cases[] = {{"no header", "", 0}, {"12-byte header", "HEADER BYTES", 16}};
    for (const Case& c : cases) {
        Archive("out.arc", members, c.header);
        Bytes archive = ReadBinaryFile("out.arc");
        if (!c.header.empty()) {
            EXPECT_EQ(Int32At(archive, 0), int32_t(c.header.size())) << c.what;
            EXPECT_EQ(std::string(archive.begin() + 4, archive.begin() + 16), c.header) << c.what;
        }
        ASSERT_EQ(Int32At(archive, c.countAt), 3) << c.what;
        size_t directory = c.countAt + 4;
        // Where the next content should begin, counted from the start of the file with the header
        // included. The sizes 10, 0 and 3 put the members at data, data + 10 and again data + 10,
        // as the empty one takes no room, and the file ends at data + 13.
        size_t data = directory + 3 * kArchiveEntrySize;
        for (size_t i = 0; i < members.size(); ++i) {
            size_t at = directory + i * kArchiveEntrySize;
            EXPECT_EQ(Int32At(archive, at), int32_t(members[i].content.size())) << c.what << i;
            EXPECT_EQ(Int32At(archive, at + 4), int32_t(data)) << c.what << i;
            EXPECT_STREQ(reinterpret_cast<const char*>(&archive[at + 8]), members[i].name.c_str());
            EXPECT_EQ(std::string(archive.begin() + long(data), archive.begin() + long(data + members[i].content.size())),
                      members[i].content);
            data += members[i].content.size();
        }
        EXPECT_EQ(archive.size(), data) << c.what;
    }
}

TEST_F(ArchiveTest, MemberPositionsAreKept)
{
    WriteTextFile("a.bin", "0123456789");
    WriteTextFile("b.bin", "abcdef");
    FILE* files[2] = {std::fopen("a.bin", "rb"), std::fopen("b.bin", "rb")};
    // One file is left at 4 and the other at its end, 6, so a writer that read from the current
    // position would miss bytes, and one that didn't restore it would show below.
    std::fseek(files[0], 4, SEEK_SET);
    std::fseek(files[1], 0, SEEK_END);
    const char* names[2] = {"a.bin", "b.bin"};
    WriteArchive("out.arc", files, names, 2, nullptr, 0);
    EXPECT_EQ(std::ftell(files[0]), 4);
    EXPECT_EQ(std::ftell(files[1]), 6);
    std::fclose(files[0]);
    std::fclose(files[1]);
    // The whole member is archived, whatever its position was.
    Bytes archive = ReadBinaryFile("out.arc");
    EXPECT_EQ(std::string(archive.end() - 16, archive.end()), "0123456789abcdef");
}

TEST_F(ArchiveTest, ExtractsWithAndWithoutFolders)
{
    // The folder has to exist, since extraction makes none. It differs from the member's folder in
    // case, and the member must still land in it.
    std::filesystem::create_directory("Dynamic");
    const std::vector<Member> members = {
        {"dynamic\\oinventi.000", "index"}, {"world.sav", std::string(5000, 'w')}, {"empty.sav", ""}};
    Archive("out.arc", members);
    Bytes archive = ReadBinaryFile("out.arc");

    Extract(archive, 0, 0);
    EXPECT_EQ(ReadWholeFile("Dynamic/oinventi.000"), "index");
    EXPECT_EQ(ReadWholeFile("world.sav"), std::string(5000, 'w'));
    ASSERT_TRUE(std::filesystem::exists("empty.sav"));
    EXPECT_EQ(std::filesystem::file_size("empty.sav"), 0u);
    EXPECT_FALSE(std::filesystem::exists("oinventi.000"));

    std::filesystem::create_directory("scratch");
    // The image is already in memory, so out.arc needn't be reached from here. With strip 1 the
    // folder part of a name is dropped.
    std::filesystem::current_path("scratch");
    Extract(archive, 0, 1);
    EXPECT_EQ(ReadWholeFile("oinventi.000"), "index");
    EXPECT_EQ(ReadWholeFile("world.sav"), std::string(5000, 'w'));
    EXPECT_FALSE(std::filesystem::exists("Dynamic"));
}

TEST_F(ArchiveTest, ArchiveWithHeaderExtractsPastIt)
{
    Archive("out.arc", {{"one", "1"}, {"two", "22"}}, "Keltaron Merged Map V1.0");
    Bytes archive = ReadBinaryFile("out.arc");
    // The extractor expects the count first, so the caller skips the length field and the header:
    // 4 + 24 = 28 bytes.
    Extract(archive, 4 + size_t(Int32At(archive, 0)), 0);
    EXPECT_EQ(ReadWholeFile("one"), "1");
    EXPECT_EQ(ReadWholeFile("two"), "22");
}

// The two layers together, as the game file uses them: compressed working
// files archived, extracted elsewhere and expanded again.
TEST_F(ArchiveTest, CompressedMembersRoundTrip)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"world", std::string(3000, '\0') + "cells"}, {"objects", "objects and more objects"}, {"books", ""}};
    std::vector<Member> members;
    for (const auto& [base, content] : files) {
        WriteTextFile(base + ".001", content);
        ASSERT_EQ(HuffmanCompressFile((base + ".001").c_str(), (base + ".sav").c_str()), 1);
        members.push_back({base + ".sav", ReadWholeFile(base + ".sav")});
    }
    Archive("game.sav", members);
    Bytes archive = ReadBinaryFile("game.sav");

    std::filesystem::create_directory("dynamic");
    // Extraction goes to another folder and expansion to another extension, so the original files
    // can't be mistaken for the result.
    std::filesystem::current_path("dynamic");
    Extract(archive, 0, 1);
    for (const auto& [base, content] : files) {
        ASSERT_EQ(HuffmanDecompressFile((base + ".sav").c_str(), (base + ".000").c_str()), 1);
        EXPECT_EQ(ReadWholeFile(base + ".000"), content) << base;
    }
}

// A name that is empty or would leave the current folder is refused before
// any file is written.
TEST_F(ArchiveTest, UnsafeNamesAreRefused)
{
    struct Case {
        const char* name;
        int strip;
    };
    // With strip 0 the whole path counts, with either slash as separator: a\..\..\x goes one
    // folder down and two up, so it ends outside. With strip 1 just the last part counts, and it
    // may not be empty, a single dot or two dots.
    const Case cases[] = {
        {"", 0},        {".", 0},          {"..", 0},        {"\\etc\\passwd", 0}, {"/tmp/x", 0},
        {"C:\\x", 0},   {"..\\x", 0},      {"a\\..\\..\\x", 0}, {"a/../../x", 0},    {"folder\\", 0},
        {"a\\.", 0},    {"folder\\..", 1}, {"folder\\", 1},   {"folder\\.", 1},     {"", 1},
    };
    for (const Case& c : cases) {
        // An acceptable member stands first, so its file would appear if members were written
        // before all names were checked.
        Bytes archive = EncodedArchive({{"first.txt", "written?"}, {c.name, "data"}});
        FatalResult result = CatchFatal([&] { Extract(archive, 0, c.strip); });
        EXPECT_TRUE(result.raised) << c.name;
        EXPECT_EQ(result.text, std::string("Archive member name not allowed: \"") + c.name + "\"") << c.name;
        EXPECT_FALSE(std::filesystem::exists("first.txt")) << c.name;
    }

    // Names that stay inside are written.
    std::filesystem::create_directory("a");
    // Strip 1 uses the last part alone, so even deep\..\..\x\c.txt is accepted and becomes c.txt.
    Bytes archive = EncodedArchive({{"a\\..\\inside.txt", "1"}, {".\\a\\b.txt", "2"}, {"deep\\..\\..\\x\\c.txt", "3"}});
    Extract(archive, 0, 1);
    EXPECT_EQ(ReadWholeFile("inside.txt"), "1");
    EXPECT_EQ(ReadWholeFile("b.txt"), "2");
    EXPECT_EQ(ReadWholeFile("c.txt"), "3");
    // With strip 0 the path goes down, up and down again without leaving the current folder, and
    // ends in the folder made above.
    Extract(EncodedArchive({{"a\\..\\a\\kept.txt", "4"}}), 0, 0);
    EXPECT_EQ(ReadWholeFile("a/kept.txt"), "4");
}

// A directory or member that does not fit the image refuses the whole archive.
TEST_F(ArchiveTest, DamagedImagesAreRefused)
{
    const Bytes good = EncodedArchive({{"one.txt", "first member"}, {"two.txt", "second"}});
    const size_t second = 4 + kArchiveEntrySize;
    // Returns the good image with one 32-bit field changed. The count is at 0, the first member's
    // size at 4 and the second's at the offset named second.
    auto with = [&](size_t at, int32_t value) {
        Bytes bytes = good;
        PutInt32(bytes, at, value);
        return bytes;
    };
    Bytes unterminated = good;
    std::memset(&unterminated[second + 8], 'n', kArchiveNameSize);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // The last content has 6 bytes, so a size of 7 runs just one past the end.
    const Case cases[] = {
        {"no count", Bytes(good.begin(), good.begin() + 3), "Damaged archive: no member count"},
        {"negative count", with(0, -1), "Damaged archive: the directory of -1 members does not fit"},
        {"directory past the end", with(0, 3), "Damaged archive: the directory of 3 members does not fit"},
        {"member past the end", with(second, 7), "Damaged archive: member two.txt runs past the end"},
        {"negative size", with(4, -1), "Damaged archive: member one.txt runs past the end"},
        {"unterminated name", unterminated, "Damaged archive: member 2 has no terminated name"},
    };
    for (const Case& c : cases) {
        FatalResult result = CatchFatal([&] { Extract(c.bytes, 0, 0); });
        EXPECT_TRUE(result.raised) << c.what;
        EXPECT_EQ(result.text, c.message) << c.what;
        // Even where only the second member is damaged, the first isn't written: the whole image
        // is checked beforehand.
        EXPECT_FALSE(std::filesystem::exists("one.txt")) << c.what;
    }
    FatalResult none = CatchFatal([] { ExtractArchive(nullptr, 0, 0); });
    EXPECT_EQ(none.text, "Damaged archive: no member count");

    // Trailing bytes after the last member do no harm; an empty archive writes nothing.
    Bytes longer = good;
    longer.resize(good.size() + 10, 0xEE);
    Extract(longer, 0, 0);
    EXPECT_EQ(ReadWholeFile("two.txt"), "second");
    Extract(EncodedArchive({}), 0, 0);
}

// Members come one after another from the data area, whatever offsets the
// directory stores (an archive written with a header counts them from the
// file's start, not from the image's).
TEST_F(ArchiveTest, StoredOffsetsAreNotConsulted)
{
    const Bytes good = EncodedArchive({{"one.txt", "first member"}, {"two.txt", "second"}});
    const size_t second = 4 + kArchiveEntrySize;
    struct Case {
        const char* what;
        int32_t first;
        int32_t second;
    };
    // The rows put other values in both offset fields, and extraction still succeeds: the first
    // content begins right after the directory and the second 12 bytes later, by the first one's
    // size.
    const Case cases[] = {
        {"before the data", 4, 4},
        {"offsets that disagree", Int32At(good, 8), Int32At(good, second + 4) + 1},
        {"past the image", INT32_MAX, -1},
        {"shifted by a header", Int32At(good, 8) + 40, Int32At(good, second + 4) + 40},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        PutInt32(bytes, 8, c.first);
        PutInt32(bytes, second + 4, c.second);
        Extract(bytes, 0, 0);
        EXPECT_EQ(ReadWholeFile("one.txt"), "first member") << c.what;
        EXPECT_EQ(ReadWholeFile("two.txt"), "second") << c.what;
        // Removed so that the next row can't pass on files left by this one.
        std::filesystem::remove("one.txt");
        std::filesystem::remove("two.txt");
    }
}

TEST_F(ArchiveTest, FilesThatCannotBeMadeAreFatal)
{
    FatalResult member = CatchFatal([] { Extract(EncodedArchive({{"nofolder\\x.txt", "x"}}), 0, 0); });
    EXPECT_EQ(member.text, "Can't write nofolder\\x.txt");

    FatalResult output = CatchFatal([] { Archive("nofolder\\out.arc", {{"a", "b"}}); });
    EXPECT_EQ(output.text, "Can't open nofolder\\out.arc");

    // A name of the field's full size leaves no room for the terminator; one character less is the
    // longest that fits.
    std::string longName(kArchiveNameSize, 'n');
    FatalResult name = CatchFatal([&] { Archive("out.arc", {{longName, "b"}}); });
    EXPECT_EQ(name.text, "Archive member name too long: " + longName);
    Archive("out.arc", {{longName.substr(1), "b"}});
    EXPECT_EQ(Int32At(ReadBinaryFile("out.arc"), 0), 1);

    // A member whose file failed to open is named, and no archive is begun.
    FILE* members[2] = {std::fopen("out.arc", "rb"), nullptr};
    const char* names[2] = {"world.sav", "objects.sav"};
    FatalResult unopened = CatchFatal([&] { WriteArchive("new.arc", members, names, 2, nullptr, 0); });
    // Just the first is closed, as fclose may not be given null.
    std::fclose(members[0]);
    EXPECT_EQ(unopened.text, "Can't read archive member objects.sav");
    EXPECT_FALSE(std::filesystem::exists("new.arc"));
}
