/*
 * Loads two tables of alpha bitmaps and blends one flare and a group of three shines into the
 * locked drawing surface. Load fills both tables and Draw only reads them, doing nothing while
 * both are empty or there is no surface. The flare follows from the caller's number, while its
 * flips and the choice of shines use up values of the shared random source.
 */
#include "effects/LensFlares.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "core/RandomTable.h"
#include "graphics/AlphaBlend.h"
#include "graphics/ImageFiles.h"
#include "graphics/VorskedBinding.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kFlareCount = 5;
constexpr int32_t kShineCount = 10;
constexpr int32_t kShineValue = 32;

// The table belongs to the caller from the start, so that it goes with the
// flares even when a file is missing.
void ReadLensBitmaps(const char* pattern, int32_t count, CLensFlares::TBitmap*& table, int32_t& tableCount)
{
    const size_t bytes = sizeof(CLensFlares::TBitmap) * size_t(count);
    table = static_cast<CLensFlares::TBitmap*>(MemAlloc(bytes, __FILE__, __LINE__));
    if (!table)
        FatalError("Lens flares: out of memory");
    // Zeroing leaves null pixels in the entries not read yet, so a cleanup halfway through the
    // loop meets no stray pointers.
    std::memset(table, 0, bytes);
    tableCount = count;
    for (int32_t i = 0; i < count; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, pattern, int(i));
        CLensFlares::TBitmap& bitmap = table[i];
        bitmap.pixels = OpenBmpFile(path, &bitmap.width, &bitmap.height);
        if (!bitmap.pixels)
            FatalError("Can't read %s", path);
    }
}

// Table and count are cleared through the references, so a second call walks no entries.
void FreeLensBitmaps(CLensFlares::TBitmap*& table, int32_t& count)
{
    for (int32_t i = 0; table && i < count; ++i)
        MemFree(table[i].pixels);
    MemFree(table);
    table = nullptr;
    count = 0;
}

} // namespace

CLensFlares::~CLensFlares()
{
    Free();
}

void CLensFlares::Free()
{
    FreeLensBitmaps(m_flares, m_flareCount);
    FreeLensBitmaps(m_shines, m_shineCount);
}

void CLensFlares::Load()
{
    Free();
    ReadLensBitmaps("static\\lenz\\flare%d.bmp", kFlareCount, m_flares, m_flareCount);
    ReadLensBitmaps("static\\lenz\\shine%d.bmp", kShineCount, m_shines, m_shineCount);
}

void CLensFlares::Draw(int32_t x, int32_t y, int32_t z, int32_t n)
{
    if (!g_VorskedSurface || (!m_flareCount && !m_shineCount))
        return;
    VorskedSurface& surface = *g_VorskedSurface;
    // From here the way must lead to Unlock, which is why missing pixels are tested in each branch
    // and do not return early.
    surface.Lock();
    const TBlendSurface target{surface.Pixels(), surface.Width(), surface.Height(), surface.Pitch(),
                               g_VorskedDisplay565};
    if (target.pixels && m_flareCount > 0) {
        // The second modulo brings negative numbers into range: with five flares, -1 gives -1,
        // then 4, then index 4.
        const int32_t index = ((n % m_flareCount) + m_flareCount) % m_flareCount;
        const TBitmap& flare = m_flares[index];
        const int32_t flipX = Rand() % 2;
        const int32_t flipY = Rand() % 2;
        BlendAlphaRect(target, flare.pixels, flare.width, flare.height, x, y - z, flipX, flipY);
    }
    if (target.pixels && m_shineCount > 0) {
        // The three picks are independent, so one shine may be taken more than once.
        const TBitmap* picked[3];
        for (const TBitmap*& shine : picked)
            shine = &m_shines[Rand() % m_shineCount];
        // The planes share the first one's size: smaller ones are not read.
        const int32_t width = picked[0]->width, height = picked[0]->height;
        // Pixel counts are compared, not width and height apart. One plane too small drops the
        // whole group of shines for this call.
        bool fits = true;
        for (const TBitmap* shine : picked)
            fits = fits && shine->width * shine->height >= width * height;
        const uint8_t* planes[3] = {picked[0]->pixels, picked[1]->pixels, picked[2]->pixels};
        const int32_t values[3] = {kShineValue, kShineValue, kShineValue};
        if (fits)
            BlendAlphaRect2(target, planes, width, height, x, y - z, values);
    }
    surface.Unlock();
}
