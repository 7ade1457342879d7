// The fuzz harnesses' own driver where libFuzzer is not linked (the g++
// builds): every seed file of the folders given, then pseudo-random
// mutations of them from a fixed start, until the count or the time runs
// out. The same build replays the same inputs in the same order. An input
// that brings AddressSanitizer down is written to "replay-crash" in the
// folder the driver started in; with --keep every input is written there
// before it runs (the undefined-behaviour checks stop without a word to us).
//   <harness> <folder>... [--seconds N] [--mutations N] [--keep]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using TInput = std::vector<uint8_t>;

std::string g_crashPath;
const TInput* g_current = nullptr;
bool g_keep = false;

void WriteCurrentInput()
{
    if (!g_current)
        return;
    if (FILE* file = std::fopen(g_crashPath.c_str(), "wb")) {
        std::fwrite(g_current->data(), 1, g_current->size(), file);
        std::fclose(file);
        std::fprintf(stderr, "replay: the input is in %s\n", g_crashPath.c_str());
    }
}

void Run(const TInput& input)
{
    g_current = &input;
    if (g_keep) {
        if (FILE* file = std::fopen(g_crashPath.c_str(), "wb")) {
            std::fwrite(input.data(), 1, input.size(), file);
            std::fclose(file);
        }
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_current = nullptr;
}

// splitmix64: small, and the same sequence on every machine.
struct TReplayRandom {
    uint64_t state;
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
};

constexpr int32_t kInterestingWords[] = {0, 1, -1, 2, 4, 8, 16, 64, 127, 128, 255, 256, 1024, 4096, 65535, 65536,
                                         0x7FFFFFFF, int32_t(0x80000000), 0x7FFFFFFE, -2, 100, 99, 1000000};
constexpr const char* kInterestingTexts[] = {"0", "-1", "99999999999", "2147483648", "-2147483649", "1e39",
                                             "\"", "(", ")", "[", "]", ";", ",", "\n", "\\", "%s", "begin", "end",
                                             "name", "include", "list", "entry", "new skill"};

void Mutate(TInput& input, const std::vector<TInput>& seeds, TReplayRandom& random)
{
    const size_t kind = random.Below(9);
    const size_t size = input.size();
    switch (kind) {
    case 0: // a bit
        if (size)
            input[random.Below(size)] ^= uint8_t(1u << random.Below(8));
        break;
    case 1: // a byte
        if (size)
            input[random.Below(size)] = uint8_t(random.Next());
        break;
    case 2: { // a little-endian word
        if (size < 4)
            break;
        const int32_t word = kInterestingWords[random.Below(std::size(kInterestingWords))];
        const size_t at = random.Below(size - 3) & ~size_t(random.Below(2) ? 3 : 0);
        for (int i = 0; i < 4; ++i)
            input[at + size_t(i)] = uint8_t(uint32_t(word) >> (8 * i));
        break;
    }
    case 3: { // a range goes
        if (!size)
            break;
        const size_t at = random.Below(size);
        input.erase(input.begin() + ptrdiff_t(at), input.begin() + ptrdiff_t(at + 1 + random.Below(std::min<size_t>(size - at, 16))));
        break;
    }
    case 4: { // a range is copied elsewhere
        if (!size)
            break;
        const size_t from = random.Below(size);
        const size_t length = 1 + random.Below(std::min<size_t>(size - from, 64));
        const TInput piece(input.begin() + ptrdiff_t(from), input.begin() + ptrdiff_t(from + length));
        input.insert(input.begin() + ptrdiff_t(random.Below(size + 1)), piece.begin(), piece.end());
        break;
    }
    case 5: // cut short
        input.resize(random.Below(size + 1));
        break;
    case 6: { // a text token
        const char* text = kInterestingTexts[random.Below(std::size(kInterestingTexts))];
        input.insert(input.begin() + ptrdiff_t(random.Below(size + 1)), text, text + std::strlen(text));
        break;
    }
    case 7: { // the head of this input, the tail of another seed
        const TInput& other = seeds[random.Below(seeds.size())];
        input.resize(random.Below(size + 1));
        const size_t from = random.Below(other.size() + 1);
        input.insert(input.end(), other.begin() + ptrdiff_t(from), other.end());
        break;
    }
    default: { // random bytes
        const size_t length = 1 + random.Below(8);
        const size_t at = random.Below(size + 1);
        for (size_t i = 0; i < length; ++i)
            input.insert(input.begin() + ptrdiff_t(at), uint8_t(random.Next()));
        break;
    }
    }
}

std::vector<TInput> ReadSeeds(const std::vector<std::string>& folders)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<TInput> seeds;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 3.0;
    long mutations = 20000;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc)
            mutations = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--keep") == 0)
            g_keep = true;
        else
            folders.emplace_back(argv[i]);
    }
    g_crashPath = (std::filesystem::current_path() / "replay-crash").string();
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(WriteCurrentInput);
    const std::vector<TInput> seeds = ReadSeeds(folders);
    if (seeds.empty()) {
        std::fprintf(stderr, "replay: no seed files\n");
        return 1;
    }
    for (const TInput& seed : seeds)
        Run(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    TReplayRandom random{0x4B656C7461726F6Eull};
    long done = 0;
    for (; done < mutations && std::chrono::steady_clock::now() < end; ++done) {
        TInput input = seeds[random.Below(seeds.size())];
        const size_t steps = 1 + random.Below(4);
        for (size_t i = 0; i < steps; ++i)
            Mutate(input, seeds, random);
        Run(input);
    }
    std::printf("replay: %zu seeds, %ld mutations\n", seeds.size(), done);
    return 0;
}
