/*
 * Collects a frame's sprites, boxes, glows and lights, then paints them onto a surface in one
 * pass. The draw calls only append to queues; DrawQueued sorts by depth, draws the entries at
 * depth 0 and above, lays daylight, lights and shroud over them, draws the negative depths on top
 * and empties the queues. RenderToSurface clears the surface and advances the fog first, while
 * ShowSurface draws whatever is still queued over the existing image and hands it to the
 * presenter. Queued entries hold plain sprite pointers, so a picture must stay alive until it is
 * drawn or dropped.
 */
#include "platform/render/renderer/SoftRenderer.h"
#include "platform/render/renderer/EffectDrawing.h"
#include "platform/render/renderer/SpriteDrawing.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

// Also discards explorers whose fog step never ran. Shroud, view position and daylight settings
// carry over.
void CSoftRenderer::BeginFrame()
{
    m_queue.clear();
    m_lights.clear();
    m_explorers.clear();
    m_worldSubmitted = false;
}

void CSoftRenderer::FrameShown(uint32_t milliseconds)
{
    if (!m_clockStarted) {
        m_clockStarted = true;
        m_secondStart = milliseconds;
    }
    ++m_framesThisSecond;
    // Unsigned subtraction keeps the interval right when the millisecond counter wraps. The next
    // interval starts at this call, not at an exact second, and the rate is the plain count of
    // frames in it.
    if (milliseconds - m_secondStart >= 1000) {
        m_frameRate = m_framesThisSecond;
        m_framesThisSecond = 0;
        m_secondStart = milliseconds;
    }
}

void CSoftRenderer::DropPicture(const void* picture)
{
    // Null drops every queued entry that has a sprite. Boxes and glows carry none and stay. Call
    // this before freeing a picture that may still be queued.
    std::erase_if(m_queue, [picture](const Submission& submission) {
        return submission.sprite && (!picture || submission.sprite == picture);
    });
}

void CSoftRenderer::SetViewPosition(int32_t x, int32_t y)
{
    m_viewX = x;
    m_viewY = y;
}

void CSoftRenderer::SetFogSpeed(int32_t speed)
{
    // LowerShroud adds 1, so the step is 1 to 5 levels.
    m_fogSpeed = std::clamp(speed, 0, 4);
}

void CSoftRenderer::RevealShroud(int32_t x, int32_t y, int32_t radius)
{
    // Points past the limit are ignored until the list is emptied.
    if (radius > 0 && m_explorers.size() < kShroudMaxExplorers)
        m_explorers.push_back({x, y, std::min(radius, kShroudMaxRadius)});
}

// Speed 0 clears a fully shrouded cell over 15 frames, speed 4 over 3.
void CSoftRenderer::LowerShroud()
{
    ::LowerShroud(m_shroud.data(), m_explorers, m_fogSpeed + 1);
    // Each reveal counts for one fog step; an explorer has to be submitted again to keep clearing.
    m_explorers.clear();
}

void CSoftRenderer::Queue(const Submission& submission)
{
    m_queue.push_back(submission);
}

void CSoftRenderer::DrawSortedSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t,
                                     int32_t effectFlags, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t opacity,
                                     int32_t)
{
    // Set before the sprite is checked: even a call that draws nothing marks the frame as having a
    // world, which turns on daylight and shroud.
    m_worldSubmitted = true;
    if (!sprite || opacity <= 0)
        return;
    Submission submission{Kind::Sprite, sprite, x, y, depth, 0, 0, 0, 0, 0};
    submission.mirrored = (effectFlags & 0x20) != 0;
    // 256 stands for opaque, so 255 is raised to it and can take the faster opaque path in
    // DrawSubmission.
    submission.alpha = opacity >= 255 ? 256 : opacity;
    Queue(submission);
}

// `kind` indexes the size table directly and must be 0 to 5, and the record must hold that many
// bytes. It is copied, so the caller may reuse it at once; words past a shorter record stay 0.
void CSoftRenderer::QueueLight(int32_t kind, const void* record)
{
    static const int32_t sizes[6] = {72, 88, 108, 76, 100, 116};
    if (!record)
        return;
    LightSubmission light{kind, {}};
    std::memcpy(light.words, record, size_t(sizes[kind]));
    m_lights.push_back(light);
}

void CSoftRenderer::DrawGrabbedFrame(const TSprite* sprite, int32_t age, int32_t)
{
    if (!sprite || age < 0 || age >= 36)
        return;
    // The lowest possible depth sorts this after everything else, so the old frame covers the new
    // one. It fades over 36 steps: age 0 gives 256, age 18 gives 128 and age 35 gives 7.
    Submission submission{Kind::Sprite, sprite, 0, 0, INT32_MIN, 0, 0, 0, 0, 0};
    submission.alpha = (36 - age) * 256 / 36;
    Queue(submission);
}

void CSoftRenderer::DrawSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t, int32_t,
                               int32_t, int32_t)
{
    if (sprite)
        Queue({Kind::Sprite, sprite, x, y, depth, 0, 0, 0, 0, 0});
}

void CSoftRenderer::EndScene() {}

void CSoftRenderer::DrawSpriteAlpha(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t, int32_t,
                                    int32_t, int32_t alpha, int32_t, int32_t)
{
    if (!sprite || alpha <= 0)
        return;
    // Only two outcomes: from 255 up the sprite is opaque, and any lower positive alpha draws it
    // half transparent.
    Queue({alpha >= 255 ? Kind::Sprite : Kind::HalfSprite, sprite, x, y, depth, 0, 0, 0, 0, 0});
}

void CSoftRenderer::FillBox(int32_t x, int32_t y, int32_t depth, int32_t width, int32_t height, int32_t red,
                            int32_t green, int32_t blue)
{
    if (width > 0 && height > 0)
        Queue({Kind::Box, nullptr, x, y, depth, width, height, red, green, blue});
}

void CSoftRenderer::DrawEffectSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t, int32_t,
                                     int32_t flags, int32_t alpha, int32_t colour)
{
    if (!sprite || alpha <= 0)
        return;
    Submission submission{Kind::Effect, sprite, x, y, depth, 0, 0, 0, 0, 0};
    // The order of these values has to match the arguments DrawSubmission unpacks; the same goes
    // for the glow calls below.
    submission.values[0] = flags;
    submission.values[1] = alpha;
    submission.values[2] = colour;
    Queue(submission);
}

void CSoftRenderer::GlowLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t width0,
                             int32_t width1)
{
    Submission submission{Kind::GlowLine, nullptr, 0, 0, kGlowDepth, 0, 0, 0, 0, 0};
    const int32_t values[7] = {x0, y0, x1, y1, colour, width0, width1};
    std::copy(std::begin(values), std::end(values), submission.values);
    Queue(submission);
}

void CSoftRenderer::GlowSquare(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour)
{
    Submission submission{Kind::GlowSquare, nullptr, 0, 0, kGlowDepth, 0, 0, 0, 0, 0};
    const int32_t values[5] = {left, top, right, bottom, colour};
    std::copy(std::begin(values), std::end(values), submission.values);
    Queue(submission);
}

void CSoftRenderer::GlowQuad(const int32_t corners[4][3])
{
    Submission submission{Kind::GlowQuad, nullptr, 0, 0, kGlowDepth, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            submission.values[i * 3 + j] = corners[i][j];
    Queue(submission);
}

void CSoftRenderer::RenderToSurface(VorskedSurface* surface)
{
    if (!surface)
        return;
    if (uint16_t* pixels = surface->Pixels())
        std::memset(pixels, 0, size_t(surface->Pitch()) * size_t(surface->Height()));
    // The fog moves here and not in ShowSurface, so showing a finished surface does not advance it
    // a second time.
    LowerShroud();
    DrawQueued(surface);
}

void CSoftRenderer::ShowSurface(VorskedSurface* surface)
{
    if (!surface)
        return;
    // After RenderToSurface the queues are empty and the world flag is off, so this adds only what
    // was queued since and does not darken the image again.
    DrawQueued(surface);
    if (m_presenter)
        m_presenter(*surface);
}

void CSoftRenderer::DrawSubmission(const PixelTarget& target, const Submission& item)
{
    switch (item.kind) {
    case Kind::Sprite:
        if (item.alpha >= 256 && !item.mirrored)
            DrawSpriteOpaque(target, item.sprite, item.x, item.y);
        else
            DrawSpriteBlended(target, item.sprite, item.x, item.y, item.mirrored, item.alpha);
        break;
    case Kind::HalfSprite:
        DrawSpriteHalf(target, item.sprite, item.x, item.y);
        break;
    case Kind::Box:
        FillPixelBox(target, item.x, item.y, item.width, item.height,
                     PackColour(item.red, item.green, item.blue, m_is565));
        break;
    case Kind::Effect:
        ::DrawEffectSprite(target, item.sprite, item.x, item.y, item.values[0], item.values[1], item.values[2]);
        break;
    case Kind::GlowLine: {
        const int32_t* v = item.values;
        DrawGlowLine(target, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        break;
    }
    case Kind::GlowSquare: {
        const int32_t* v = item.values;
        DrawGlowSquare(target, v[0], v[1], v[2], v[3], v[4]);
        break;
    }
    case Kind::GlowQuad: {
        int32_t corners[4][3];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                corners[i][j] = item.values[i * 3 + j];
        DrawGlowQuad(target, corners);
        break;
    }
    }
}

void CSoftRenderer::DrawQueued(VorskedSurface* surface)
{
    // The pitch is in bytes and the target's stride in 16-bit pixels, hence the halving.
    PixelTarget target{surface->Pixels(), surface->Width(), surface->Height(), surface->Pitch() / 2, m_is565};
    // A larger depth lies further back; equal depths keep their submission order.
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](const Submission& a, const Submission& b) { return a.depth > b.depth; });
    if (target.pixels) {
        auto item = m_queue.begin();
        // The sort puts depths from 0 up first. They form the lit world; the negative depths left
        // for the last loop are drawn after the shroud and keep their full colours.
        for (; item != m_queue.end() && item->depth >= 0; ++item)
            DrawSubmission(target, *item);
        // The order matters: lights multiply pixels that daylight has already darkened, using the
        // same shares, and the shroud comes last so that no light shows through black cells.
        if (m_worldSubmitted)
            ApplyDaylight(target, m_daylight);
        float shares[3] = {1, 1, 1};
        if (m_worldSubmitted)
            DaylightShares(m_daylight, shares);
        for (const LightSubmission& light : m_lights)
            ApplyLight(target, light, target.width / 2, target.height / 2, shares);
        if (m_worldSubmitted)
            ApplyShroud(target, m_shroud.data(), m_viewX, m_viewY);
        for (; item != m_queue.end(); ++item)
            DrawSubmission(target, *item);
    }
    // Emptied even when the surface has no pixels, so stale sprite pointers do not reach the next
    // frame.
    m_queue.clear();
    m_lights.clear();
    m_worldSubmitted = false;
    // A flash lasts for one draw; mode, tint and level stay until they are set again.
    std::fill(std::begin(m_daylight.flash), std::end(m_daylight.flash), 0.0f);
}

void CSoftRenderer::SetLightColour(int32_t mode, float red, float green, float blue)
{
    // The tint is stored as given; DaylightShares clamps it on use.
    m_daylight.mode = mode;
    m_daylight.colour[0] = red;
    m_daylight.colour[1] = green;
    m_daylight.colour[2] = blue;
}

void CSoftRenderer::SetLightLevel(float level)
{
    m_daylight.level = std::clamp(level, 0.0f, 1.0f);
}

void CSoftRenderer::Flash(float red, float green, float blue)
{
    // The clamp matters here: ApplyDaylight turns the flash into unsigned channel steps without
    // checking it.
    m_daylight.flash[0] = std::clamp(red, 0.0f, 1.0f);
    m_daylight.flash[1] = std::clamp(green, 0.0f, 1.0f);
    m_daylight.flash[2] = std::clamp(blue, 0.0f, 1.0f);
}
