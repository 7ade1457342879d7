// The credits script ("dat\credits.txt"): read over the background the
// sample gives it, then a few frames drawn into memory and advanced.
#include "fuzz/FuzzSupport.h"

#include "graphics/Font.h"
#include "graphics/Targa.h"
#include "graphics/VorskedBinding.h"
#include "menus/Credits.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr char kCreditsFuzzScript[] = "dat\\credits.txt";
constexpr int kCreditsFuzzFrames = 4;

// A 640 x 480 screen in memory.
class TCreditsFuzzSurface final : public VorskedSurface {
public:
    // Exactly 640 * 480 = 307,200 pixels, zeroed, with no padding between rows.
    TCreditsFuzzSurface() : m_pixels(size_t(kWidth) * kHeight, 0) {}
    // The memory is there for the surface's whole life, so locking just reports success.
    int32_t Lock() override { return 1; }
    void Unlock() override {}
    // Row by row: x 10, y 2 is index 2 * 640 + 10 = 1290. The caller must keep x and y on the
    // screen.
    uint16_t* PixelAddress(int32_t x, int32_t y) override { return &m_pixels[size_t(y) * kWidth + size_t(x)]; }
    uint16_t* Pixels() override { return m_pixels.data(); }
    int32_t Width() override { return kWidth; }
    int32_t Height() override { return kHeight; }
    // In bytes, not pixels: two bytes each make 1280 a row.
    int32_t Pitch() override { return kWidth * 2; }
    int32_t CopyPixels(uint16_t*, int32_t, int32_t, int32_t, int32_t) override { return 0; }

private:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    std::vector<uint16_t> m_pixels;
};

// The sample script's background, a small picture.
void WriteCreditsBackground()
{
    std::filesystem::create_directories("static");
    const uint8_t pixels[2 * 2 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    if (WriteTarga(pixels, 2, 2, "static\\credits.tga") != 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    // The static makes this run once per process. It has to follow FuzzSetUp, which moves into the
    // scratch folder where the relative path then lands.
    static const bool background = (WriteCreditsBackground(), true);
    (void)background;
    FuzzWriteFile(kCreditsFuzzScript, data, size);
    // Font, credits and surface live inside the guarded call, so a fatal error while parsing or
    // drawing unwinds them and the next sample starts with new ones. The font is declared before
    // the credits that point to it and so outlives them.
    FuzzGuarded([] {
        CFont font;
        CCredits credits(&font, 384, 1);
        credits.Parse(kCreditsFuzzScript);
        TCreditsFuzzSurface surface;
        for (int frame = 0; frame < kCreditsFuzzFrames; ++frame) {
            credits.Draw(&surface);
            credits.Advance();
        }
    });
    return 0;
}
