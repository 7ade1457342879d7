#include "core/Huffman.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/ILAlloc.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the decoder stores table bytes as they lie in memory");

namespace {

constexpr int kSymbols = 257; // the 256 byte values and the end symbol
constexpr int kEnd = 256;
constexpr int kMaxBits = kHuffmanMaxBits;
constexpr int kTableSize = 1 << kMaxBits;
constexpr int kCountsOffset = 8;
constexpr int kOrderOffset = kCountsOffset + 4 * kMaxBits;
static_assert(kOrderOffset + 256 == kHuffmanHeaderSize);

// A block of the coder's allocator, freed on every way out.
struct CoderBlock {
    explicit CoderBlock(size_t size) : data(static_cast<uint8_t*>(IL_malloc(size ? size : 1))), size(size) {}
    ~CoderBlock() { IL_free(data); }
    CoderBlock(const CoderBlock&) = delete;
    CoderBlock& operator=(const CoderBlock&) = delete;
    uint8_t* data;
    size_t size;
};

uint32_t Reverse(uint32_t code, int length)
{
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i)
        reversed |= ((code >> i) & 1u) << (length - 1 - i);
    return reversed;
}

// Code counts per length, index 1 to 11 (0 unused).
using LengthCounts = std::array<int32_t, kMaxBits + 1>;

int64_t KraftTotal(const LengthCounts& counts)
{
    int64_t total = 0;
    for (int length = 1; length <= kMaxBits; ++length)
        total += int64_t(counts[size_t(length)]) << (kMaxBits - length);
    return total;
}

// The symbols from the most frequent down: the byte table read from its last
// entry, then the end symbol.
std::array<int, kSymbols> CanonicalOrder(const uint8_t* byteOrder)
{
    std::array<int, kSymbols> order{};
    for (int i = 0; i < 256; ++i)
        order[size_t(i)] = byteOrder[255 - i];
    order[kEnd] = kEnd;
    return order;
}

struct CodeBook {
    uint8_t length[kSymbols] = {};
    uint32_t code[kSymbols] = {}; // most significant bit first
};

CodeBook AssignCodes(const LengthCounts& counts, const std::array<int, kSymbols>& order)
{
    CodeBook book;
    uint32_t code = 0;
    size_t next = 0;
    for (int length = 1; length <= kMaxBits; ++length) {
        for (int32_t k = 0; k < counts[size_t(length)]; ++k) {
            int symbol = order[next++];
            book.length[symbol] = uint8_t(length);
            book.code[symbol] = code++;
        }
        code <<= 1;
    }
    return book;
}

// --- Compressing ------------------------------------------------------------

// Leaves per depth of the Huffman tree over the symbols in increasing weight
// order; leaves deeper than 11 are counted at 11.
LengthCounts TreeDepths(const std::array<uint64_t, kSymbols>& weights)
{
    constexpr int kNodes = 2 * kSymbols - 1;
    std::array<uint64_t, kNodes> weight{};
    std::array<int, kNodes> parent{};
    parent.fill(-1);
    std::vector<int> queue(kSymbols);
    for (int i = 0; i < kSymbols; ++i) {
        weight[size_t(i)] = weights[size_t(i)];
        queue[size_t(i)] = i;
    }
    int next = kSymbols;
    while (queue.size() > 1) {
        int a = queue[0];
        int b = queue[1];
        int joined = next++;
        weight[size_t(joined)] = weight[size_t(a)] + weight[size_t(b)];
        parent[size_t(a)] = parent[size_t(b)] = joined;
        queue.erase(queue.begin(), queue.begin() + 2);
        auto heavier = std::upper_bound(queue.begin(), queue.end(), weight[size_t(joined)],
                                        [&](uint64_t w, int node) { return w < weight[size_t(node)]; });
        queue.insert(heavier, joined);
    }
    LengthCounts counts{};
    for (int leaf = 0; leaf < kSymbols; ++leaf) {
        int depth = 0;
        for (int node = leaf; parent[size_t(node)] >= 0; node = parent[size_t(node)])
            ++depth;
        counts[size_t(std::min(depth, kMaxBits))] += 1;
    }
    return counts;
}

// Brings the code lengths within 11 bits: first codes move to length 11 until
// the code fits, then the spare room shortens codes. Lengths start at 1: no
// used symbol may end up without a code.
void LimitLengths(LengthCounts& n)
{
    constexpr int64_t kRoom = kTableSize;
    int64_t total = KraftTotal(n);
    while (total > kRoom) {
        for (int length = kMaxBits - 1; length >= 1 && total > kRoom; --length) {
            int64_t gain = (int64_t(1) << (kMaxBits - length)) - 1;
            int64_t moved = std::min<int64_t>(n[size_t(length)], (total - kRoom + gain - 1) / gain);
            n[size_t(length)] -= int32_t(moved);
            n[kMaxBits] += int32_t(moved);
            total -= gain * moved;
        }
    }
    int64_t spare = kRoom - total;
    for (int target = 1; target < kMaxBits && spare != 0; ++target) {
        for (int source = target + 1; source <= kMaxBits; ++source) {
            int64_t gain = (int64_t(1) << (kMaxBits - target)) - (int64_t(1) << (kMaxBits - source));
            if (spare < gain)
                break;
            int64_t moved = std::min<int64_t>(spare / gain, n[size_t(source)]);
            n[size_t(source)] -= int32_t(moved);
            n[size_t(target)] += int32_t(moved);
            spare -= gain * moved;
        }
    }
    // Whatever room is left is a multiple of the longest code's share, so
    // shortening longest codes one step at a time always completes the code:
    // the decoder accepts only complete codes.
    while (spare > 0) {
        int longest = kMaxBits;
        while (longest > 1 && n[size_t(longest)] == 0)
            --longest;
        if (longest == 1)
            break;
        n[size_t(longest)] -= 1;
        n[size_t(longest - 1)] += 1;
        spare -= int64_t(1) << (kMaxBits - longest);
    }
}

// Reads a whole file into a coder block; false when it cannot be opened.
bool ReadInput(const char* path, std::unique_ptr<CoderBlock>& block)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    if (length > INT32_MAX) {
        std::fclose(file);
        FatalError("File too large to compress: %s", path);
    }
    block = std::make_unique<CoderBlock>(size_t(length));
    size_t got = std::fread(block->data, 1, block->size, file);
    std::fclose(file);
    if (got != block->size) {
        block.reset();
        return false;
    }
    return true;
}

void WriteOutput(const char* path, const uint8_t* data, size_t size)
{
    FILE* file = GameFopen(path, "wb");
    if (!file)
        FatalError("Can't write %s", path);
    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        FatalError("Can't write %s", path);
}

// --- Decompressing ----------------------------------------------------------

// One symbol per 11-bit index: (length << 9) | symbol.
using SingleTable = std::array<uint16_t, kTableSize>;

// Up to four bytes per index: the bytes in bits 0-31, their number in bits
// 32-39, the bits they take in 40-47, and in 48-55 a mark when the first code
// is the end symbol or no code.
using MultiTable = std::array<uint64_t, kTableSize>;
constexpr uint64_t kStopMark = uint64_t(1) << 48;

void BuildTables(const CodeBook& book, SingleTable& single, MultiTable& multi)
{
    single.fill(0);
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        int length = book.length[symbol];
        uint32_t first = Reverse(book.code[symbol], length);
        for (uint32_t rest = 0; rest < (1u << (kMaxBits - length)); ++rest)
            single[first | rest << length] = uint16_t(length << 9 | symbol);
    }
    for (uint32_t index = 0; index < uint32_t(kTableSize); ++index) {
        uint64_t entry = 0;
        int used = 0;
        int count = 0;
        while (count < 4) {
            // Bits past the index read as 0; an entry is only taken when its
            // whole code lies within the index.
            uint16_t next = single[index >> used];
            int length = next >> 9;
            int symbol = next & 0x1FF;
            if (length == 0 || length > kMaxBits - used || symbol == kEnd)
                break;
            entry |= uint64_t(symbol) << (8 * count);
            ++count;
            used += length;
        }
        multi[index] = count == 0 ? kStopMark : entry | uint64_t(count) << 32 | uint64_t(used) << 40;
    }
}

[[noreturn]] void Damaged(const char* path, const char* what)
{
    FatalError("Damaged Huffman file %s: %s", path, what);
}

// Decodes the coded words into exactly `out.size` bytes; a stream that ends,
// meets no code, or runs longer or shorter than the size is damage.
void Decode(const char* path, const uint8_t* words, size_t wordCount, const CodeBook& book, CoderBlock& out)
{
    SingleTable single;
    MultiTable multi;
    BuildTables(book, single, multi);

    uint64_t bits = 0;
    int held = 0;
    size_t loaded = 0; // words taken, with 0 words past the end
    auto refill = [&]() {
        uint64_t word = loaded < wordCount ? uint32_t(GetLE32(words + 4 * loaded)) : 0;
        ++loaded;
        bits |= word << held;
        held += 32;
    };

    uint8_t* put = out.data;
    uint8_t* const end = out.data + out.size;
    // Fast path: one refill serves two lookups of at most 11 bits each.
    auto take = [&]() {
        uint64_t entry = multi[bits & (kTableSize - 1)];
        if (entry & kStopMark)
            return false;
        std::memcpy(put, &entry, 4);
        put += (entry >> 32) & 0xFF;
        int used = int(entry >> 40) & 0xFF;
        bits >>= used;
        held -= used;
        return true;
    };
    while (end - put >= 8) {
        if (held < 32)
            refill();
        if (!take() || !take())
            break;
    }
    for (;;) {
        if (held < kMaxBits)
            refill();
        uint16_t entry = single[bits & (kTableSize - 1)];
        int length = entry >> 9;
        if (length == 0)
            Damaged(path, "a bit pattern that is no code");
        bits >>= length;
        held -= length;
        int symbol = entry & 0x1FF;
        if (symbol == kEnd)
            break;
        if (put == end)
            Damaged(path, "more bytes than its size");
        *put++ = uint8_t(symbol);
    }
    if (put != end)
        Damaged(path, "fewer bytes than its size");
    if (int64_t(loaded) * 32 - held > int64_t(wordCount) * 32)
        Damaged(path, "coded data cut short");
}

} // namespace

int HuffmanCompressFile(const char* inputPath, const char* outputPath)
{
    std::unique_ptr<CoderBlock> input;
    if (!ReadInput(inputPath, input))
        return 0;
    if (input->size == 0) {
        WriteOutput(outputPath, nullptr, 0);
        return 1;
    }

    std::array<uint64_t, 256> frequency{};
    for (size_t i = 0; i < input->size; ++i)
        ++frequency[input->data[i]];
    std::array<uint8_t, 256> byteOrder{};
    std::iota(byteOrder.begin(), byteOrder.end(), 0);
    std::stable_sort(byteOrder.begin(), byteOrder.end(), [&](uint8_t a, uint8_t b) { return frequency[a] < frequency[b]; });

    // The end symbol (weight 0) stands before every byte value.
    std::array<uint64_t, kSymbols> weights{};
    for (int i = 0; i < 256; ++i)
        weights[size_t(i) + 1] = frequency[byteOrder[size_t(i)]];
    LengthCounts counts = TreeDepths(weights);
    LimitLengths(counts);
    CodeBook book = AssignCodes(counts, CanonicalOrder(byteOrder.data()));

    std::array<uint32_t, kSymbols> reversed{};
    for (int symbol = 0; symbol < kSymbols; ++symbol)
        reversed[size_t(symbol)] = Reverse(book.code[symbol], book.length[symbol]);

    size_t maxWords = ((input->size + 1) * kMaxBits + 31) / 32;
    CoderBlock output(kHuffmanHeaderSize + 4 * maxWords);
    uint8_t* word = output.data + kHuffmanHeaderSize;
    uint64_t pending = 0;
    int held = 0;
    auto put = [&](int symbol) {
        pending |= uint64_t(reversed[size_t(symbol)]) << held;
        held += book.length[symbol];
        if (held >= 32) {
            PutLE32(word, int32_t(pending));
            word += 4;
            pending >>= 32;
            held -= 32;
        }
    };
    for (size_t i = 0; i < input->size; ++i)
        put(input->data[i]);
    put(kEnd);
    if (held > 0) {
        PutLE32(word, int32_t(pending));
        word += 4;
    }

    size_t coded = size_t(word - (output.data + kHuffmanHeaderSize));
    PutLE32(output.data, int32_t(coded));
    PutLE32(output.data + 4, int32_t(input->size));
    for (int length = 1; length <= kMaxBits; ++length)
        PutLE32(output.data + kCountsOffset + 4 * (length - 1), int32_t(counts[size_t(length)]));
    std::memcpy(output.data + kOrderOffset, byteOrder.data(), 256);
    WriteOutput(outputPath, output.data, kHuffmanHeaderSize + coded);
    return 1;
}

int HuffmanDecompressFile(const char* inputPath, const char* outputPath)
{
    std::unique_ptr<CoderBlock> input;
    if (!ReadInput(inputPath, input))
        return 0;
    if (input->size == 0) {
        WriteOutput(outputPath, nullptr, 0);
        return 1;
    }
    const uint8_t* header = input->data;
    if (input->size < size_t(kHuffmanHeaderSize))
        Damaged(inputPath, "shorter than its header");
    int32_t coded = GetLE32(header);
    int32_t size = GetLE32(header + 4);
    if (coded < 4 || coded % 4 != 0 || size_t(coded) > input->size - kHuffmanHeaderSize)
        Damaged(inputPath, "bad coded size");
    // Every symbol takes at least one bit, and the end symbol follows the bytes.
    if (size < 0 || int64_t(size) + 1 > int64_t(coded) * 8)
        Damaged(inputPath, "bad uncompressed size");

    LengthCounts counts{};
    int64_t symbols = 0;
    for (int length = 1; length <= kMaxBits; ++length) {
        int32_t n = GetLE32(header + kCountsOffset + 4 * (length - 1));
        if (n < 0 || n > kSymbols)
            Damaged(inputPath, "bad code counts");
        counts[size_t(length)] = n;
        symbols += n;
    }
    if (symbols != kSymbols)
        Damaged(inputPath, "bad code counts");
    if (KraftTotal(counts) != kTableSize)
        Damaged(inputPath, "code lengths that form no complete code");
    std::array<bool, 256> seen{};
    for (int i = 0; i < 256; ++i) {
        if (seen[header[kOrderOffset + i]])
            Damaged(inputPath, "bad byte table");
        seen[header[kOrderOffset + i]] = true;
    }

    CodeBook book = AssignCodes(counts, CanonicalOrder(header + kOrderOffset));
    CoderBlock output(static_cast<size_t>(size));
    Decode(inputPath, input->data + kHuffmanHeaderSize, size_t(coded) / 4, book, output);
    WriteOutput(outputPath, output.data, output.size);
    return 1;
}
