// Huffman files against zlib (deflate level 6, inflate) on a few megabytes
// of working-file-like records, file to file on both sides. The Huffman
// benchmarks time zlib in the same iterations and report "vs_zlib": their
// throughput as a ratio of zlib's (above 1 is faster), and "size_vs_zlib":
// the compressed size as a ratio of zlib's.
#include "core/Huffman.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// The fixed start value makes the generated data the same in each run, so sizes and times can be
// compared. The state is shared by all draws: adding, removing or reordering a call to Next
// changes every value after it.
uint32_t g_seed = 12345;
uint32_t Next()
{
    g_seed = g_seed * 1103515245u + 12345u;
    // The low bits of a generator that wraps at a power of two repeat quickly (the lowest just
    // alternates), so the bottom 8 are dropped. Results stay below 2^24.
    return g_seed >> 8;
}

// Appends the value's bytes in the host's order. The width comes from T, so the casts at the call
// sites fix the record layout, and T must be trivially copyable.
template <typename T>
void Append(Bytes& out, T value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// A world of 512 x 512 cells of 12 bytes (tiles in patches, smooth heights,
// sparse flags and object links) and 20,000 object records of 48 bytes.
Bytes WorkingFile()
{
    Bytes out;
    const int side = 512;
    uint16_t tile = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The tile carries over from cell to cell and across row ends, changing about once in
            // 23 cells, which gives the repeated runs a compressor can use.
            if (Next() % 23 == 0)
                tile = uint16_t(100 + Next() % 40);
            Append(out, tile);
            // Heights step by one every 16 cells: x = 40, y = 100 gives 64 + (2 + 6) % 32 = 72, or
            // 73 for about one cell in eight. The largest is 96, so the byte can't overflow.
            Append(out, uint8_t(64 + (x / 16 + y / 16) % 32 + (Next() % 8 == 0 ? 1 : 0)));
            Append(out, uint8_t(Next() % 50 == 0 ? 1u << (Next() % 8) : 0));
            // A link is an id from 0 to 19999, matching the records written below; -1 means none.
            Append(out, int32_t(Next() % 40 == 0 ? int32_t(Next() % 20000) : -1));
            Append(out, uint16_t(Next() % 6 == 0 ? 0x7BEF : 0x8410));
            Append(out, uint16_t(0));
        }
    }
    static const char* const kNames[] = {"barrel", "chest", "torch", "door", "skeleton", "goblin", "tree", "rock"};
    for (int32_t id = 0; id < 20000; ++id) {
        Append(out, id);
        Append(out, int32_t(Next() % (side * 32)));
        Append(out, int32_t(Next() % (side * 32)));
        Append(out, int16_t(Next() % 8));
        // Zeroed first because all 16 bytes are written out: "skeleton" leaves 8 bytes that must
        // be the same in each run.
        char name[16] = {};
        std::snprintf(name, sizeof name, "%s", kNames[Next() % 8]);
        out.insert(out.end(), name, name + sizeof name);
        Append(out, int32_t(Next() % 4 == 0 ? 100 : 20 + Next() % 5));
        Append(out, int32_t(0));
        Append(out, int32_t(Next() % 3));
        Append(out, int16_t(0));
    }
    return out;
}

Bytes ReadFile(const std::string& path)
{
    Bytes bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        std::abort();
    std::fseek(file, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
    return bytes;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

// The zlib side: an 8-byte size, then the deflate stream.
void ZlibCompressFile(const std::string& in, const std::string& out)
{
    Bytes input = ReadFile(in);
    // The worst-case packed size, so compress2 can't run out of room. The call then replaces it
    // with the real length, and only that much is written.
    uLongf size = compressBound(uLong(input.size()));
    Bytes packed(8 + size);
    uint64_t original = input.size();
    std::memcpy(packed.data(), &original, 8);
    if (compress2(packed.data() + 8, &size, input.data(), uLong(input.size()), 6) != Z_OK)
        std::abort();
    WriteFile(out, packed.data(), 8 + size);
}

void ZlibDecompressFile(const std::string& in, const std::string& out)
{
    Bytes packed = ReadFile(in);
    uint64_t original = 0;
    // Inflating needs the output size beforehand, and the zlib stream doesn't carry it, hence the
    // prefix.
    std::memcpy(&original, packed.data(), 8);
    Bytes output(original);
    uLongf size = uLongf(original);
    if (uncompress(output.data(), &size, packed.data() + 8, uLong(packed.size() - 8)) != Z_OK)
        std::abort();
    WriteFile(out, output.data(), size);
}

// Both packed files are made up front, so the expand benchmarks work even when a filter leaves out
// the compress ones.
struct Files {
    Files()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/kel-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        folder = pattern;
        input = folder + "/working.000";
        huffman = folder + "/working.huf";
        zlib = folder + "/working.z";
        output = folder + "/working.out";
        Bytes data = WorkingFile();
        size = data.size();
        WriteFile(input, data.data(), data.size());
        HuffmanCompressFile(input.c_str(), huffman.c_str());
        ZlibCompressFile(input, zlib);
    }
    ~Files() { std::filesystem::remove_all(folder); }
    std::string folder, input, huffman, zlib, output;
    size_t size = 0;
};

// Built on the first call and removed at exit. The benchmarks call it before their loops, so the
// setup isn't timed.
Files& TheFiles()
{
    static Files files;
    return files;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Finish(benchmark::State& state, double huffman, double zlib)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheFiles().size));
    // Both sides handle the same bytes, so the throughput ratio is the inverse time ratio: 2 s
    // against zlib's 3 s gives 1.5.
    state.counters["vs_zlib"] = zlib / huffman;
    state.counters["MB"] = double(TheFiles().size) / 1e6;
}

void BM_HuffmanCompress(benchmark::State& state)
{
    Files& f = TheFiles();
    double huffman = 0, zlib = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        HuffmanCompressFile(f.input.c_str(), f.huffman.c_str());
        auto t1 = Clock::now();
        ZlibCompressFile(f.input, f.zlib);
        auto t2 = Clock::now();
        huffman += Seconds(t1 - t0);
        zlib += Seconds(t2 - t1);
        // Reports the Huffman part alone; zlib's time goes only into the ratio.
        state.SetIterationTime(Seconds(t1 - t0));
    }
    Finish(state, huffman, zlib);
    state.counters["size_vs_zlib"] =
        double(std::filesystem::file_size(f.huffman)) / double(std::filesystem::file_size(f.zlib));
}

void BM_HuffmanExpand(benchmark::State& state)
{
    Files& f = TheFiles();
    double huffman = 0, zlib = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        HuffmanDecompressFile(f.huffman.c_str(), f.output.c_str());
        auto t1 = Clock::now();
        // Overwrites the output just written by the Huffman side, which is fine as neither result
        // is read back.
        ZlibDecompressFile(f.zlib, f.output);
        auto t2 = Clock::now();
        huffman += Seconds(t1 - t0);
        zlib += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    Finish(state, huffman, zlib);
}

void BM_ZlibCompress(benchmark::State& state)
{
    Files& f = TheFiles();
    for (auto _ : state)
        ZlibCompressFile(f.input, f.zlib);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.size));
}

void BM_ZlibExpand(benchmark::State& state)
{
    Files& f = TheFiles();
    for (auto _ : state)
        ZlibDecompressFile(f.zlib, f.output);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.size));
}

} // namespace

// UseManualTime makes the library use the times given to SetIterationTime; without it zlib's share
// would count too.
BENCHMARK(BM_HuffmanCompress)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanExpand)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibExpand)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
