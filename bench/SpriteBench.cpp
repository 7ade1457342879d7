// Blitter throughput in megapixels a second, each figure beside the
// throughput of memcpy moving the same bytes in the same run ("vs_memcpy":
// memcpy's time over the blit's time, so 1.0 means as fast as one memcpy of
// the drawn pixels' bytes from the sprite's pixel data into a buffer).
#include "graphics/SpriteBlit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

struct Freer {
    void operator()(TSprite* sprite) const { FreeSprite(&sprite); }
};
using Sprite = std::unique_ptr<TSprite, Freer>;

Sprite OpaqueTile()
{
    std::vector<uint16_t> picture(64 * 64);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint16_t(i * 7 + 1);
    return Sprite(CreateSprite16(picture.data(), 64, 64));
}

// A 256 × 256 figure: a disc with stripes of holes, several spans a row.
template <class Pixel>
std::vector<Pixel> FigurePicture()
{
    std::vector<Pixel> picture(256 * 256, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int dx = x - 128, dy = y - 128;
            if (dx * dx + dy * dy < 120 * 120 && (x / 12 + y / 20) % 4 != 0)
                picture[size_t(y * 256 + x)] = Pixel(1 + (x * 31 + y) % 250);
        }
    return picture;
}

Sprite Figure16()
{
    const auto picture = FigurePicture<uint16_t>();
    return Sprite(CreateSprite16(picture.data(), 256, 256));
}

Sprite Figure8()
{
    const auto picture = FigurePicture<uint8_t>();
    return Sprite(CreateSprite8(picture.data(), 256, 256));
}

// 96 glyph-like sprites of 7 × 11 with strokes.
std::vector<Sprite> Glyphs()
{
    std::mt19937 random(1);
    std::vector<Sprite> glyphs;
    for (int g = 0; g < 96; ++g) {
        std::vector<uint16_t> picture(7 * 11, 0);
        for (int stroke = 0; stroke < 4; ++stroke) {
            const int x = int(random() % 7), y = int(random() % 11);
            const bool across = random() & 1;
            for (int k = 0; k < 5; ++k) {
                const int px = across ? (x + k) % 7 : x, py = across ? y : (y + k) % 11;
                picture[size_t(py * 7 + px)] = 0xFFFF;
            }
        }
        glyphs.push_back(Sprite(CreateSprite16(picture.data(), 7, 11)));
    }
    return glyphs;
}

int VisiblePixels(const TSprite* sprite, int x, int y)
{
    int count = 0;
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int r = 0; r < sprite->height; ++r, row = NextSpriteRow(row)) {
        if (y + r < 0 || y + r >= kScreenHeight)
            continue;
        for (int i = 0; i < RowSpanCount(row); ++i)
            for (int k = 0; k < RowSpanLength(row, i); ++k) {
                const int c = x + RowSpanStart(row, i) + k;
                count += c >= 0 && c < kScreenWidth;
            }
    }
    return count;
}

std::vector<uint16_t>& Screen()
{
    static std::vector<uint16_t> screen(size_t(kScreenWidth) * kScreenHeight, 0x1234);
    return screen;
}

// Seconds per memcpy of the same bytes: `bytes` bytes of the sprite's pixel
// data (`from`; a spare buffer when the pixels come from several sprites)
// into a block of their own, placed half a page away from the source modulo
// 4 KiB so that neither side pays for false store-to-load aliasing. Timed
// over a few milliseconds.
double MemcpySeconds(const void* from, size_t bytes)
{
    static std::vector<uint8_t> spare(1 << 20, 3);
    static std::vector<uint8_t> arena((4 << 20) + 8192);
    const auto* source = static_cast<const uint8_t*>(from ? from : spare.data());
    uint8_t* page = arena.data() + (4096 - reinterpret_cast<uintptr_t>(arena.data()) % 4096);
    uint8_t* to = page + (reinterpret_cast<uintptr_t>(source) + 2048) % 4096;
    using Clock = std::chrono::steady_clock;
    long repeats = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
        for (int i = 0; i < 64; ++i) {
            std::memcpy(to, source, bytes);
            benchmark::ClobberMemory();
        }
        repeats += 64;
        now = Clock::now();
    } while (now - start < std::chrono::milliseconds(20));
    return std::chrono::duration<double>(now - start).count() / double(repeats);
}

// Runs `draw` as the benchmark body; `pixels` are drawn per iteration from
// pixel data starting at `from` (null: drawn from several sprites).
template <class Draw>
void Measure(benchmark::State& state, long pixels, const void* from, int pixelBytes, Draw draw)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double perIteration = seconds / double(state.iterations());
    state.counters["Mpx/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                                 benchmark::Counter::kIsRate);
    state.counters["vs_memcpy"] = MemcpySeconds(from, size_t(pixels) * size_t(pixelBytes)) / perIteration;
}

void Blit16(benchmark::State& state, const TSprite* sprite, int x, int y)
{
    uint16_t* screen = Screen().data();
    Measure(state, VisiblePixels(sprite, x, y), SpritePixelBase(sprite), 2,
            [&] { BlitSprite16(screen, sprite, kScreenWidth, kScreenHeight, x, y, 0); });
}

void BM_OpaqueTile(benchmark::State& state)
{
    Sprite tile = OpaqueTile();
    Blit16(state, tile.get(), 100, 100);
}

void BM_OpaqueTileClipped(benchmark::State& state)
{
    Sprite tile = OpaqueTile();
    Blit16(state, tile.get(), -20, 570);
}

void BM_Figure(benchmark::State& state)
{
    Sprite figure = Figure16();
    Blit16(state, figure.get(), 100, 100);
}

void BM_FigureClipped(benchmark::State& state)
{
    Sprite figure = Figure16();
    Blit16(state, figure.get(), 650, -90);
}

void BM_FigureMirrored(benchmark::State& state)
{
    Sprite figure = Figure16();
    uint16_t* screen = Screen().data();
    Measure(state, VisiblePixels(figure.get(), 100, 100), SpritePixelBase(figure.get()), 2,
            [&] { BlitSpriteMirrored16(screen, figure.get(), kScreenWidth, kScreenHeight, 100, 100, 0); });
}

void GlyphLine(benchmark::State& state, int startX)
{
    std::vector<Sprite> glyphs = Glyphs();
    uint16_t* screen = Screen().data();
    long pixels = 0;
    for (size_t i = 0; i < glyphs.size(); ++i)
        pixels += VisiblePixels(glyphs[i].get(), startX + int(i) * 8, 300);
    Measure(state, pixels, nullptr, 2, [&] {
        for (size_t i = 0; i < glyphs.size(); ++i)
            BlitSprite16(screen, glyphs[i].get(), kScreenWidth, kScreenHeight, startX + int(i) * 8, 300, 0);
    });
}

void BM_Glyphs(benchmark::State& state)
{
    GlyphLine(state, 10);
}

void BM_GlyphsClipped(benchmark::State& state)
{
    GlyphLine(state, -200); // a quarter of the line off the left edge
}

void BM_TintAdd(benchmark::State& state)
{
    Sprite mask = Figure8();
    uint16_t* screen = Screen().data();
    SetTintColourBytes(1, 200, 120, 40);
    const bool vector = state.range(0) != 0;
    const int x = int(state.range(1)), y = 100;
    Measure(state, VisiblePixels(mask.get(), x, y), SpritePixelBase(mask.get()), 1, [&] {
        if (vector)
            BlitSpriteTintAdd565MMX(screen, mask.get(), kScreenWidth, kScreenHeight, x, y, 0);
        else
            BlitSpriteTintAdd565(screen, mask.get(), kScreenWidth, kScreenHeight, x, y, 0);
    });
}

void BM_HalfBlend(benchmark::State& state)
{
    Sprite figure = Figure16();
    uint16_t* screen = Screen().data();
    const int x = int(state.range(0));
    Measure(state, VisiblePixels(figure.get(), x, 100), SpritePixelBase(figure.get()), 2,
            [&] { BlitSpriteHalf16(screen, figure.get(), kScreenWidth, kScreenHeight, 1, x, 100, 0); });
}

} // namespace

BENCHMARK(BM_OpaqueTile);
BENCHMARK(BM_OpaqueTileClipped);
BENCHMARK(BM_Figure);
BENCHMARK(BM_FigureClipped);
BENCHMARK(BM_FigureMirrored);
BENCHMARK(BM_Glyphs);
BENCHMARK(BM_GlyphsClipped);
BENCHMARK(BM_TintAdd)->ArgNames({"vector", "x"})->Args({0, 100})->Args({1, 100})->Args({0, 650})->Args({1, 650});
BENCHMARK(BM_HalfBlend)->ArgNames({"x"})->Arg(100)->Arg(650);

BENCHMARK_MAIN();
