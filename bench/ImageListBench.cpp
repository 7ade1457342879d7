// Loading 200 LZO-compressed images cold through the image manager (the list
// unloaded before each pass: index and data reads, decompression, checks,
// records), beside plain lzo1x_decompress_safe of the same compressed blocks
// held in memory, in the same run. "vs_plain_lzo" is the manager's time over
// the plain decompression's time: 1.0 would mean the manager adds nothing.
#include "core/IndMemMan.h"
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "tools/datawriters/ImageListWriter.h"
#include "tools/datawriters/SamplePictures.h"

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kImages = 200;
constexpr int kList = 0;

// The pictures of the sample tree, each a little different, as a game list
// holds objects and figures of a few dozen to a few thousand pixels.
CPicture Picture(int i)
{
    CPicture picture = i % 4 == 3 ? DrawSampleFigure(i % 5) : DrawSampleObject(i % 3);
    picture.FillRect(i % 7, i % 11, 3 + i % 5, 2, Rgb565(i * 37 % 256, i * 91 % 256, i * 53 % 256));
    return picture;
}

// A folder with compressed list 0 of the 200 pictures, and the stored
// compressed blocks with their lengths, read back from it.
class Fixture {
public:
    Fixture()
    {
        char pattern[] = "/tmp/kel-imagelist-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::filesystem::create_directories("static/imagelists");
        {
            CImageListWriter writer(kCompressedImageListDataBase, kCompressedImageListIndexBase, kList, true);
            for (int i = 0; i < kImages; ++i) {
                TSprite* sprite = Picture(i).ToSprite();
                writer.AddSprite(sprite);
                FreeSprite(&sprite);
            }
        }
        char data[256], index[256];
        FormatImageListNames(kCompressedImageListDataBase, kCompressedImageListIndexBase, kList, true, data, index,
                             256);
        TIndexFile file(data, index, kImageIndexRecordSize, kImageOffsetPosition, 0);
        file.Open("rb");
        for (int i = 0; i < kImages; ++i) {
            void* item = nullptr;
            const int32_t length = file.Read(i, nullptr, &item);
            const auto* bytes = static_cast<const uint8_t*>(item);
            int32_t size;
            std::memcpy(&size, bytes, 4);
            m_blocks.emplace_back(bytes + 4, bytes + length);
            m_sizes.push_back(size);
            m_largest = std::max(m_largest, size);
            MemFree(item);
        }
        file.Close();
        m_images.reset(new CImageManager(kCompressedImageListDataBase, kCompressedImageListIndexBase, 1, 0, 0, 1));
    }
    ~Fixture()
    {
        m_images.reset();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    // Decompresses every block once; the bytes produced.
    int64_t PlainPass(std::vector<uint8_t>& out) const
    {
        int64_t total = 0;
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            lzo_uint length = lzo_uint(m_sizes[i]);
            lzo1x_decompress_safe(m_blocks[i].data(), lzo_uint(m_blocks[i].size()), out.data(), &length, nullptr);
            total += int64_t(length);
        }
        return total;
    }
    // Loads every image from the file, then lets go of it (cold).
    int64_t ManagerPass(bool batch) const
    {
        m_images->UnloadList(kList);
        int64_t total = 0;
        if (batch) {
            static int32_t slots[kImages];
            TIndMemMan* cache = m_images->GetCache(kList);
            cache->BeginRequests(kImages, nullptr);
            for (int i = 0; i < kImages; ++i)
                cache->QueueRequest(&slots[i], i);
            m_images->EndBatchLoad(kList);
            for (int i = 0; i < kImages; ++i) {
                total += m_images->GetImage(slots[i], kList)->Sprite()->size;
                m_images->ReleaseImage(slots[i], kList);
            }
            return total;
        }
        for (int i = 0; i < kImages; ++i) {
            const int32_t slot = m_images->RequestImage(i, kList);
            total += m_images->GetImage(slot, kList)->Sprite()->size;
            m_images->ReleaseImage(slot, kList);
        }
        return total;
    }
    int32_t Largest() const { return m_largest; }
    int64_t CompressedBytes() const
    {
        int64_t total = 0;
        for (const auto& block : m_blocks)
            total += int64_t(block.size());
        return total;
    }

private:
    std::string m_folder;
    std::filesystem::path m_previous;
    std::vector<std::vector<uint8_t>> m_blocks;
    std::vector<int32_t> m_sizes;
    int32_t m_largest = 0;
    std::unique_ptr<CImageManager> m_images;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void ColdLoad(benchmark::State& state, bool batch)
{
    Fixture& fixture = Shared();
    std::vector<uint8_t> out(size_t(fixture.Largest()));
    using Clock = std::chrono::steady_clock;
    Clock::duration manager{}, plain{};
    int64_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bytes += fixture.ManagerPass(batch);
        const auto middle = Clock::now();
        state.PauseTiming();
        benchmark::DoNotOptimize(fixture.PlainPass(out));
        const auto end = Clock::now();
        state.ResumeTiming();
        manager += middle - start;
        plain += end - middle;
    }
    const double passes = double(state.iterations());
    state.counters["images"] = kImages;
    state.counters["compressed_KB"] = double(fixture.CompressedBytes()) / 1024.0;
    state.counters["manager_us_per_pass"] = std::chrono::duration<double, std::micro>(manager).count() / passes;
    state.counters["plain_lzo_us_per_pass"] = std::chrono::duration<double, std::micro>(plain).count() / passes;
    state.counters["vs_plain_lzo"] = double(manager.count()) / double(plain.count());
    state.SetBytesProcessed(bytes);
}

void BM_ImageManagerColdLoad(benchmark::State& state)
{
    ColdLoad(state, false);
}
BENCHMARK(BM_ImageManagerColdLoad)->Unit(benchmark::kMicrosecond);

void BM_ImageManagerColdBatch(benchmark::State& state)
{
    ColdLoad(state, true);
}
BENCHMARK(BM_ImageManagerColdBatch)->Unit(benchmark::kMicrosecond);

// Choosing the number of a picture added to a memory list (as list 13 takes
// the game's run-time pictures) while `held` of its pictures are held: the
// search starts at 0, as after a reset of the next-add hint, and passes every
// held number before it finds the end of the list.
void BM_FindReusableNumber(benchmark::State& state)
{
    const int held = int(state.range(0));
    CImageManager images("", "", 1, 1, 0, 0);
    const uint16_t pixel = 0x1234;
    TSprite* dot = CreateSprite16(&pixel, 1, 1);
    std::vector<int32_t> slots;
    for (int i = 0; i < held; ++i)
        slots.push_back(images.RequestImage(images.AddImage(dot, 0, nullptr, -1), 0));
    const TIndMemMan& cache = *images.GetCache(0);
    const int32_t count = images.GetImageCount(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindReusableListNumber(cache, 0, count));
    for (int32_t slot : slots)
        images.ReleaseImage(slot, 0);
    FreeSprite(&dot);
    state.counters["held"] = held;
}
BENCHMARK(BM_FindReusableNumber)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_PlainLzo(benchmark::State& state)
{
    Fixture& fixture = Shared();
    std::vector<uint8_t> out(size_t(fixture.Largest()));
    int64_t bytes = 0;
    for (auto _ : state)
        bytes += fixture.PlainPass(out);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlainLzo)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
