/*
 * Draws a level bar from two copies of one picture: m_base stays as it came, and m_newImage is
 * rebuilt from it. Init makes the copies and scatters the bubbles. Update moves the bubbles and
 * clears m_applied, which makes the next Apply restore, warp and darken the working copy again.
 * The three bubble vectors share one index and must keep the same length.
 */
#include "effects/EffectEnergyBar.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "core/RandomTable.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageFilter.h"
#include "graphics/Sprite.h"

#include <algorithm>
#include <cstring>

namespace {

// No bar holds more bubbles than this.
constexpr int32_t kMostEnergyBubbles = 256;

int32_t RandomIn(int32_t low, int32_t high)
{
    // Both ends are included: 3 to 7 adds a remainder of division by 5. An empty or reversed range
    // gives low.
    return high > low ? low + Rand() % (high - low + 1) : low;
}

} // namespace

CEffectEnergyBar::~CEffectEnergyBar()
{
    Release();
}

// Leaves y to the caller, as Init spreads the bubbles over the bar and Update starts them below
// it. With non-negative Rand() results the speed is -1 or -2 and the size 5 to 11.
void CEffectEnergyBar::StartBubble(size_t n)
{
    TSpriteBubble& bubble = m_bubbles[n];
    bubble.x = RandomIn(m_parameters.left, m_parameters.right);
    m_speedX[n] = 0;
    m_speedY[n] = -(Rand() % 2 + 1);
    bubble.size = Rand() % 7 + 5;
    bubble.red = Rand() % 31 / 2 + 15;
    bubble.green = (Rand() % g_EffectGreenMax + 4) / 3;
    bubble.blue = (Rand() % 31 + 4) / 2;
}

void CEffectEnergyBar::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                            const void* parameters)
{
    Release();
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    m_applied = 0;
    m_finished = 0;
    m_frame = 0;
    m_parameters = {};
    // Copies the pointer to the level, not the level, so the number it points to must live as long
    // as the effect is applied.
    if (parameters)
        std::memcpy(&m_parameters, parameters, sizeof m_parameters);
    if (!image || image->size < kSpriteHeadSize || image->pixelOffset > image->size)
        return;
    m_width = image->width;
    m_height = image->height;
    const int32_t bytes = image->size;
    m_base = static_cast<TSprite*>(MemAlloc(size_t(bytes), __FILE__, __LINE__));
    if (!m_base)
        FatalError("CEffect-EnergyBar:OriginalSprite = new char [%d] fails (27)", int(bytes));
    m_newImage = static_cast<TSprite*>(MemAlloc(size_t(bytes), __FILE__, __LINE__));
    if (!m_newImage)
        FatalError("CEffect-EnergyBar:WarpedSprite = new char [%d] fails (28)", int(bytes));
    std::memcpy(m_base, image, size_t(bytes));
    std::memcpy(m_newImage, image, size_t(bytes));
    // A negative count becomes 0, and Apply then skips the warping.
    const size_t bubbles = size_t(std::clamp(m_parameters.bubbles, 0, kMostEnergyBubbles));
    m_bubbles.resize(bubbles);
    m_speedX.resize(bubbles);
    m_speedY.resize(bubbles);
    for (size_t n = 0; n < bubbles; ++n) {
        StartBubble(n);
        m_bubbles[n].y = RandomIn(m_parameters.top, m_parameters.bottom);
    }
}

void CEffectEnergyBar::Init(const TSprite* source, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                            const intptr_t params[6])
{
    // The first word carries a pointer, which is why the words are intptr_t. The block may be
    // local because Init copies it.
    const TEnergyBarParameters block{reinterpret_cast<const int32_t*>(params[0]), int32_t(params[1]),
                                     int32_t(params[2]), int32_t(params[3]), int32_t(params[4]), int32_t(params[5])};
    Init(source, a, b, lifetime, pixelFormat, &block);
}

TSprite* CEffectEnergyBar::Apply(TSprite*, int32_t* changed)
{
    if (!m_newImage || !m_base)
        return nullptr;
    // A new level alone does not cause a rebuild; it shows after an Update or when the caller
    // passes a flag that is not 0.
    if (m_applied && !(changed && *changed))
        return m_newImage;
    if (changed)
        *changed = 1;
    const int32_t level = std::clamp(m_parameters.level ? *m_parameters.level : 100, 0, 100);
    // Starts from the untouched copy each time, otherwise warping and darkening would add up from
    // frame to frame.
    std::memcpy(m_newImage, m_base, size_t(m_base->size));
    if (!m_bubbles.empty())
        WarpSpriteStrips(m_newImage, m_parameters.left, m_parameters.top, m_parameters.right, m_parameters.bottom,
                         int(m_bubbles.size()), m_bubbles.data());
    // With left 10, right 110 and level 40 the dark part begins at 50; at level 100 it begins at
    // right. Darkening comes last, so it covers the bubbles too.
    const int32_t edge = m_parameters.left + level * (m_parameters.right - m_parameters.left) / 100;
    DarkenSpriteRect(m_newImage, edge, m_parameters.top, m_parameters.right, m_parameters.bottom);
    m_applied = 1;
    return m_newImage;
}

int CEffectEnergyBar::Update(int32_t pixelFormat)
{
    for (size_t n = 0; n < m_bubbles.size(); ++n) {
        TSpriteBubble& bubble = m_bubbles[n];
        bubble.x += m_speedX[n];
        bubble.y += m_speedY[n];
        // Restarts only once y plus size lies above the top, and then size pixels below the
        // bottom, so the bubble rises into the bar again.
        if (bubble.y + bubble.size < m_parameters.top) {
            StartBubble(n);
            bubble.y = m_parameters.bottom + bubble.size;
        }
    }
    ++m_frame;
    m_applied = 0;
    m_pixelFormat = pixelFormat;
    return StepLifetime();
}

int CEffectEnergyBar::Release()
{
    FreeNewImage();
    MemFree(m_base);
    // Init and the destructor also come through here, so the pointer is cleared to keep the same
    // block from being freed twice.
    m_base = nullptr;
    m_bubbles.clear();
    m_speedX.clear();
    m_speedY.clear();
    return 1;
}

TSprite* CEffectEnergyBar::Produce(const TSprite*, int32_t* rebuild)
{
    int32_t none = 0;
    return Apply(nullptr, rebuild ? rebuild : &none);
}

void CEffectEnergyBar::Advance(int32_t frames)
{
    // Each pass also steps the lifetime; a count of 0 or less does nothing.
    for (int32_t i = 0; i < frames; ++i)
        Update(m_pixelFormat);
}
