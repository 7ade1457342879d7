/*
 * Compresses generated inputs to files and checks the result three ways: against the header rules,
 * with an independent bit-by-bit decoder, and with the real decompressor. ParseHeader supplies the
 * counts and byte order that both the header checks and ReferenceDecode work from. Further tests
 * cover empty, missing, unwritable and damaged files, and compare allocation counters before and
 * after to show that the coder returns its blocks, even when it fails. The tests use plain
 * relative file names and therefore create a TempDir first.
 */
#include "core/Huffman.h"
#include "core/ILAlloc.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The fixed part in front of the coded words. counts is indexed directly by code length, so entry
// 0 stays unused; order lists the byte values from the rarest to the most frequent.
struct Header {
    int32_t coded = 0;
    int32_t size = 0;
    int32_t counts[12] = {};
    uint8_t order[256] = {};
};

// Needs at least 308 bytes: two sizes (0 to 7), eleven counts (8 to 51) and the byte table (52 to
// 307). The count for length 11, for example, is read at 8 + 4 * 10 = 48.
Header ParseHeader(const Bytes& file)
{
    Header header;
    header.coded = Int32At(file, 0);
    header.size = Int32At(file, 4);
    for (int length = 1; length <= 11; ++length)
        header.counts[length] = Int32At(file, 8 + 4 * size_t(length - 1));
    std::copy(file.begin() + 52, file.begin() + 308, header.order);
    return header;
}

// Decodes bit by bit exactly as the format is written down: canonical codes
// over the symbols from the most frequent down, each code read from its most
// significant bit, words filled from their least significant bit.
Bytes ReferenceDecode(const Bytes& file)
{
    Header header = ParseHeader(file);
    std::vector<int> symbols;
    for (int i = 255; i >= 0; --i)
        symbols.push_back(header.order[i]);
    // The end symbol, 256, is not in the byte table. It comes last and so takes the last code of
    // the greatest length.
    symbols.push_back(256);
    std::map<std::pair<int, uint32_t>, int> codes;
    uint32_t code = 0;
    size_t next = 0;
    // Codes of one length are consecutive, and the shift opens the next length. With one code of 1
    // bit, one of 2 and two of 3, this gives 0, 10, 110 and 111.
    for (int length = 1; length <= 11; ++length) {
        // The length is part of the key because 0 and 00 have the same value but are different
        // codes. at() throws if the counts add up to more than 257 symbols.
        for (int k = 0; k < header.counts[length]; ++k)
            codes[{length, code++}] = symbols.at(next++);
        code <<= 1;
    }
    Bytes out;
    size_t bit = 0;
    auto nextBit = [&]() {
        // Bit 37, for example, is bit 5 of the second word, at offset 312. The cast makes the
        // right shift unsigned.
        uint32_t word = uint32_t(Int32At(file, 308 + 4 * (bit / 32)));
        uint32_t value = (word >> (bit % 32)) & 1u;
        ++bit;
        return value;
    };
    for (;;) {
        uint32_t value = 0;
        int length = 0;
        auto found = codes.end();
        while (found == codes.end()) {
            // Gives up after 11 bits or when the coded words run out, so a bad file fails the test
            // instead of looping or reading past the end.
            if (++length > 11 || bit >= size_t(header.coded) * 8) {
                ADD_FAILURE() << "no code at bit " << bit;
                return out;
            }
            value = value << 1 | nextBit();
            found = codes.find({length, value});
        }
        if (found->second == 256)
            break;
        out.push_back(uint8_t(found->second));
    }
    EXPECT_LE(bit, size_t(header.coded) * 8);
    // Fewer than 32 bits may be left over, so the coder adds no whole word of padding.
    EXPECT_GT(bit + 32, size_t(header.coded) * 8) << "the last word holds the end";
    return out;
}

Bytes Repeated(size_t count, uint8_t value)
{
    return Bytes(count, value);
}

// A linear congruential generator that wraps at 32 bits. The byte comes from bits 16 to 23, since
// the lowest bits of such a generator repeat after short periods. The same seed gives the same
// bytes on every run.
Bytes Pseudorandom(size_t count, uint32_t seed)
{
    Bytes bytes(count);
    for (unsigned char& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    return bytes;
}

// Every byte value, with Fibonacci frequencies for 24 of them: an unlimited
// Huffman code would need far more than 11 bits for the rare ones.
Bytes AllValuesVeryUneven()
{
    std::vector<uint32_t> frequency(256);
    uint32_t a = 1, b = 1;
    for (int v = 0; v < 256; ++v) {
        // 97 is odd, so this maps the 256 values onto each other without a repeat and scatters the
        // frequent ones over the byte range.
        int value = (v * 97 + 13) % 256;
        if (v < 24) {
            // The frequencies run 1, 1, 2, 3, 5 and so on up to 46368 for v = 23; the other 232
            // values appear one to three times.
            frequency[size_t(value)] = a;
            uint32_t sum = a + b;
            a = b;
            b = sum;
        } else {
            frequency[size_t(value)] = 1 + uint32_t(v % 3);
        }
    }
    Bytes bytes;
    for (int v = 0; v < 256; ++v)
        bytes.insert(bytes.end(), frequency[size_t(v)], uint8_t(v));
    // Spread the values so that the stream is not sorted.
    Bytes shuffled(bytes.size());
    // The stream is 121855 bytes long. 7919 is prime and does not divide that length, so j visits
    // each position exactly once and no byte is lost or overwritten.
    for (size_t i = 0, j = 0; i < bytes.size(); ++i, j = (j + 7919) % bytes.size())
        shuffled[j] = bytes[i];
    return shuffled;
}

// Each round drops 0 to 6 leading characters and appends a growing number, so the text repeats
// without being periodic.
Bytes Text()
{
    std::string sentence = "The party crossed the river at dusk; the ferryman asked for three gold pieces.\r\n";
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += sentence.substr(size_t(i) % 7) + std::to_string(i * 31);
    return Bytes(text.begin(), text.end());
}

// A flat distribution. With the end symbol there are 257 codes, one more than 8 bits can hold, so
// at least one code must be longer.
Bytes EveryValueOnce()
{
    Bytes bytes(256);
    for (int v = 0; v < 256; ++v)
        bytes[size_t(v)] = uint8_t(255 - v);
    return bytes;
}

// name becomes part of the test's name, so it may hold only letters and digits. needsLimit marks
// an input whose code has to reach the 11-bit limit.
struct RoundTripCase {
    const char* name;
    std::function<Bytes()> make;
    bool needsLimit;
};

// GoogleTest finds this by overload and prints the name in place of the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.name;
}

class HuffmanRoundTrip : public testing::TestWithParam<RoundTripCase> {
protected:
    TempDir dir;
};

const RoundTripCase kRoundTrips[] = {
    {"OneRepeatedByte", [] { return Repeated(5000, 'A'); }, false},
    {"SingleByte", [] { return Bytes{0}; }, false},
    {"ThreeBytes", [] { return Bytes{7, 7, 200}; }, false},
    {"AllValuesVeryUneven", AllValuesVeryUneven, true},
    {"Text", Text, false},
    {"Pseudorandom", [] { return Pseudorandom(20000, 99); }, false},
    {"EveryValueOnce", EveryValueOnce, false},
};

INSTANTIATE_TEST_SUITE_P(Inputs, HuffmanRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace

TEST_P(HuffmanRoundTrip, CompressesToTheFormatAndBack)
{
    const Bytes input = GetParam().make();
    WriteBinaryFile("input.bin", input);
    ASSERT_EQ(HuffmanCompressFile("input.bin", "packed.huf"), 1);
    const Bytes packed = ReadBinaryFile("packed.huf");
    ASSERT_GE(packed.size(), size_t(kHuffmanHeaderSize));

    Header header = ParseHeader(packed);
    EXPECT_EQ(size_t(header.coded), packed.size() - kHuffmanHeaderSize);
    EXPECT_EQ(header.coded % 4, 0);
    EXPECT_EQ(header.size, int32_t(input.size()));

    // All 257 symbols have a code of 1 to 11 bits, and the code is complete.
    int symbols = 0;
    // Counts how much of the code space is used, in units of one 11-bit code: a 1-bit code takes
    // 1024 units, a 2-bit code 512. A complete prefix code adds up to exactly 2048; less leaves
    // patterns without a code, more makes codes collide.
    int kraft = 0;
    for (int length = 1; length <= 11; ++length) {
        EXPECT_GE(header.counts[length], 0);
        symbols += header.counts[length];
        kraft += header.counts[length] << (11 - length);
    }
    EXPECT_EQ(symbols, 257);
    EXPECT_EQ(kraft, 2048);
    if (GetParam().needsLimit) {
        EXPECT_GT(header.counts[11], 0);
    }

    // The byte table lists every value once, by increasing frequency.
    std::vector<size_t> frequency(256);
    for (unsigned char b : input)
        ++frequency[b];
    std::vector<bool> seen(256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_FALSE(seen[header.order[i]]);
        seen[header.order[i]] = true;
        if (i > 0) {
            // Equal neighbours are allowed, so the order among equally frequent bytes is left
            // open.
            EXPECT_LE(frequency[header.order[i - 1]], frequency[header.order[i]]) << "table position " << i;
        }
    }

    // The independent decoder goes first: a matching mistake in compressor and decompressor would
    // pass the round trip below but not this.
    EXPECT_EQ(ReferenceDecode(packed), input);
    ASSERT_EQ(HuffmanDecompressFile("packed.huf", "output.bin"), 1);
    EXPECT_EQ(ReadBinaryFile("output.bin"), input);
}

TEST(Huffman, OneRepeatedByteGetsTheShortestCode)
{
    TempDir dir;
    WriteBinaryFile("same.bin", Repeated(1000, 0x5A));
    ASSERT_EQ(HuffmanCompressFile("same.bin", "same.huf"), 1);
    Header header = ParseHeader(ReadBinaryFile("same.huf"));
    EXPECT_EQ(header.counts[1], 1);
    // The most frequent byte stands last in the table. The words follow from the bits: 31 words
    // hold only 992, while 1000 plus an end code of at most 11 bits stays below 1024.
    EXPECT_EQ(header.order[255], 0x5A);
    // 1,000 one-bit codes and the end code fit in 32 words.
    EXPECT_EQ(header.coded, 32 * 4);
}

TEST(Huffman, EmptyFilesStayEmpty)
{
    TempDir dir;
    WriteBinaryFile("empty.bin", {});
    ASSERT_EQ(HuffmanCompressFile("empty.bin", "empty.huf"), 1);
    ASSERT_TRUE(std::filesystem::exists("empty.huf"));
    EXPECT_EQ(std::filesystem::file_size("empty.huf"), 0u);
    // Filled beforehand, so a size of 0 afterwards proves that the old content was removed.
    WriteBinaryFile("back.bin", {1, 2, 3});
    ASSERT_EQ(HuffmanDecompressFile("empty.huf", "back.bin"), 1);
    EXPECT_EQ(std::filesystem::file_size("back.bin"), 0u);
}

TEST(Huffman, OutputReplacesAnExistingFileAndFollowsGamePaths)
{
    TempDir dir;
    std::filesystem::create_directory("Dynamic");
    WriteBinaryFile("Dynamic/World.000", Text());
    // Longer than the compressed text that replaces it. Bytes left over from the old file would no
    // longer match the coded size and decompression would fail.
    WriteBinaryFile("Dynamic/world.sav", Pseudorandom(50000, 1));
    // Case and separators differ from the names on disk, yet the existing folder and files must be
    // found, and the new file must land in Dynamic.
    ASSERT_EQ(HuffmanCompressFile("dynamic\\world.000", "dynamic\\WORLD.SAV"), 1);
    ASSERT_EQ(HuffmanDecompressFile("DYNAMIC\\world.sav", "dynamic\\world.001"), 1);
    EXPECT_EQ(ReadBinaryFile("Dynamic/world.001"), Text());
}

TEST(Huffman, MissingInputWritesNothing)
{
    TempDir dir;
    // A missing input is reported by the return value 0, unlike an unwritable output, which is
    // fatal.
    EXPECT_EQ(HuffmanCompressFile("missing.bin", "out.huf"), 0);
    EXPECT_EQ(HuffmanDecompressFile("missing.huf", "out.bin"), 0);
    EXPECT_FALSE(std::filesystem::exists("out.huf"));
    EXPECT_FALSE(std::filesystem::exists("out.bin"));
}

TEST(Huffman, UnwritableOutputIsFatal)
{
    TempDir dir;
    WriteBinaryFile("input.bin", Text());
    FatalResult compress = CatchFatal([] { HuffmanCompressFile("input.bin", "nofolder\\out.huf"); });
    EXPECT_TRUE(compress.raised);
    EXPECT_EQ(compress.text, "Can't write nofolder\\out.huf");
    ASSERT_EQ(HuffmanCompressFile("input.bin", "ok.huf"), 1);
    FatalResult expand = CatchFatal([] { HuffmanDecompressFile("ok.huf", "nofolder\\out.bin"); });
    EXPECT_TRUE(expand.raised);
    EXPECT_EQ(expand.text, "Can't write nofolder\\out.bin");
}

// Damage anywhere in the header or the coded words ends in a message that
// names the file; no output is written and nothing is read or written out of
// bounds (the sanitizers watch).
TEST(Huffman, DamagedFilesFailCleanly)
{
    TempDir dir;
    WriteBinaryFile("input.bin", Text());
    ASSERT_EQ(HuffmanCompressFile("input.bin", "good.huf"), 1);
    const Bytes good = ReadBinaryFile("good.huf");
    const Header header = ParseHeader(good);
    // Each damaged file starts from a fresh copy of the good one, so exactly one thing is wrong
    // with it.
    auto with = [&](std::function<void(Bytes&)> change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    auto countAt = [](int length) { return size_t(8 + 4 * (length - 1)); };
    // Ends at the longest code length in use; a valid header has 257 codes, so a nonzero count is
    // found.
    int longest = 11;
    while (header.counts[longest] == 0)
        --longest;

    // Codes 0 (1 bit) and 1000000000x (11 bits) leave every pattern that
    // starts with 11 without a code: an incomplete code is refused.
    Bytes incomplete(308 + 4, 0);
    PutInt32(incomplete, 0, 4);
    PutInt32(incomplete, 4, 1);
    // One 1-bit code and 256 codes of 11 bits make the required 257 symbols but use only 1024 +
    // 256 = 1280 of 2048 units, so only the completeness check can object.
    PutInt32(incomplete, countAt(1), 1);
    PutInt32(incomplete, countAt(11), 256);
    for (int v = 0; v < 256; ++v)
        incomplete[52 + size_t(v)] = uint8_t(v);
    // Sets all 32 bits, so the coded data begins with a pattern that has no code.
    PutInt32(incomplete, 308, -1);

    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // A byte takes at least one bit and the end code needs room too, so a size of coded * 8 is
    // already too large. The sizes that are off by one show up only while decoding.
    const Case cases[] = {
        {"header cut short", Bytes(good.begin(), good.begin() + 100), "shorter than its header"},
        {"coded words cut short", Bytes(good.begin(), good.end() - 4), "bad coded size"},
        {"coded size not whole words", with([&](Bytes& b) { PutInt32(b, 0, header.coded - 2); }), "bad coded size"},
        {"no coded words", with([&](Bytes& b) { PutInt32(b, 0, 0); }), "bad coded size"},
        {"negative size", with([&](Bytes& b) { PutInt32(b, 4, -1); }), "bad uncompressed size"},
        {"size beyond the coded bits", with([&](Bytes& b) { PutInt32(b, 4, header.coded * 8); }), "bad uncompressed size"},
        {"size one larger", with([&](Bytes& b) { PutInt32(b, 4, header.size + 1); }), "fewer bytes than its size"},
        {"size one smaller", with([&](Bytes& b) { PutInt32(b, 4, header.size - 1); }), "more bytes than its size"},
        {"258 symbols", with([&](Bytes& b) { PutInt32(b, countAt(longest), header.counts[longest] + 1); }), "bad code counts"},
        {"negative count", with([&](Bytes& b) { PutInt32(b, countAt(2), -1); }), "bad code counts"},
        {"oversubscribed lengths",
         with([&](Bytes& b) {
             // Moves one code from the longest length to length 1: the total stays 257 and passes
             // the count check, but the code space overflows.
             PutInt32(b, countAt(1), header.counts[1] + 1);
             PutInt32(b, countAt(longest), header.counts[longest] - 1);
         }),
         "code lengths that form no complete code"},
        {"byte listed twice", with([&](Bytes& b) { b[52] = b[53]; }), "bad byte table"},
        {"incomplete code", incomplete, "code lengths that form no complete code"},
        {"last word lost", with([&](Bytes& b) {
             // Shortens the file and its coded size together, so the sizes agree and the loss
             // shows only when the words end before the end code does.
             b.erase(b.end() - 4, b.end());
             PutInt32(b, 0, header.coded - 4);
         }),
         ""},
    };
    for (const Case& c : cases) {
        WriteBinaryFile("bad.huf", c.bytes);
        FatalResult result = CatchFatal([] { HuffmanDecompressFile("bad.huf", "out.bin"); });
        EXPECT_TRUE(result.raised) << c.what;
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(result.text.rfind("Damaged Huffman file bad.huf: ", 0), 0u) << c.what << ": " << result.text;
        EXPECT_NE(result.text.find(c.reason), std::string::npos) << c.what << ": " << result.text;
        EXPECT_FALSE(std::filesystem::exists("out.bin")) << c.what;
    }
}

TEST(Huffman, CoderBlocksAreAllReturned)
{
    TempDir dir;
    ILAllocCounts before = IL_Counts();
    WriteBinaryFile("input.bin", AllValuesVeryUneven());
    ASSERT_EQ(HuffmanCompressFile("input.bin", "packed.huf"), 1);
    ASSERT_EQ(HuffmanDecompressFile("packed.huf", "output.bin"), 1);
    WriteBinaryFile("bad.huf", Bytes(400, 0));
    // The failing run counts as well: its blocks must be back before the counters are read again.
    CatchFatal([] { HuffmanDecompressFile("bad.huf", "out.bin"); });
    ILAllocCounts after = IL_Counts();
    EXPECT_GT(after.calls, before.calls);
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.chunks, before.chunks);
}

TEST(ILAlloc, BlocksAreCountedUntilFreed)
{
    ILAllocCounts start = IL_Counts();
    void* a = IL_malloc(100);
    auto* b = static_cast<unsigned char*>(IL_calloc(10, 7));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(std::all_of(b, b + 70, [](unsigned char c) { return c == 0; }));
    ILAllocCounts held = IL_Counts();
    // calls only goes up; bytes and chunks follow the blocks still held, here 100 + 10 * 7 = 170
    // bytes in two chunks. Freeing null changes neither.
    EXPECT_EQ(held.calls, start.calls + 2);
    EXPECT_EQ(held.bytes, start.bytes + 170);
    EXPECT_EQ(held.chunks, start.chunks + 2);
    IL_free(a);
    IL_free(b);
    IL_free(nullptr);
    ILAllocCounts done = IL_Counts();
    EXPECT_EQ(done.bytes, start.bytes);
    EXPECT_EQ(done.chunks, start.chunks);
}

TEST(ILAllocDeathTest, OversizedRequestsEndTheProgram)
{
    // The threadsafe style runs the test program again for the child process instead of continuing
    // in a forked copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(IL_malloc(4294967292u), testing::ExitedWithCode(1),
                "Program aborted: IL_malloc\\(4294967292\\) failed on call #[0-9]+\\.  \\([0-9]+ bytes previously "
                "allocated in [0-9]+ chunks\\)");
    // 65536 * 65536 is 2 to the power of 32, which would wrap to 0 in 32 bits. The message must
    // show the full product, so the request is refused and not served as an empty block.
    EXPECT_EXIT(IL_calloc(65536, 65536), testing::ExitedWithCode(1),
                "Program aborted: IL_calloc\\(4294967296\\) failed on call #");
}
