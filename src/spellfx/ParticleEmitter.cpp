/*
 * Simulates pools of particles that follow motion paths, and draws them as plotted pixels,
 * animation frames or glows. Each emitter holds a pool in which a life above 0 marks a slot in
 * use; an update moves the source, ages the particles and fills free slots, while the sprite kinds
 * fill their pool once and then walk it along a sampled path. The draw step projects the particles
 * and, for plotted kinds, sets their colours, so it has to run before the pixel step that reads
 * both. The list owns the emitters, gives each its updates per pulse and deletes one as soon as
 * its update returns 1. Screen size and the 565 switch are globals shared by all of this.
 */
#include "spellfx/ParticleEmitter.h"

#include "core/RandomTable.h"
#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

CParticleSystemList* g_ParticleSystemList = nullptr;

namespace {

// Uniform in -1..1.
float UnitRandom()
{
    // The random value becomes a float before it is doubled, so the product can't overflow an
    // integer; 0 gives -1 and kRandMax gives 1.
    return float(Rand()) * 2.0f / float(kRandMax) - 1.0f;
}

// The range counts the possible values: minimum 10 and range 11 give 10 to 20. A range of 0 or
// less gives the minimum and avoids a remainder by zero.
int32_t RandomIn(int32_t minimum, int32_t range)
{
    return range > 0 ? minimum + Rand() % range : minimum;
}

// Here the maximum itself is left out: 10 and 20 give 10 to 19. Equal or reversed bounds give the
// minimum.
int32_t RandomChannel(int32_t minimum, int32_t maximum)
{
    const int32_t range = maximum - minimum;
    return range > 0 ? minimum + Rand() % range : minimum;
}

// The added half turns the cut of the cast into rounding: 31 at factor 1 and f 0.5 is 15.5, which
// becomes 16.
int32_t FadeChannel(int32_t maximum, float factor, float f)
{
    return int32_t(float(maximum) * factor * f + 0.5f);
}

// A random unit direction (the third axis takes what the first two leave).
void RandomDirection(float direction[3])
{
    float u = UnitRandom();
    float v = UnitRandom();
    float square = u * u + v * v;
    // A draw in the corners of the square lies outside the unit circle and is pulled back to its
    // rim. The square is then set to exactly 1, so rounding can't put a negative number under the
    // root below: u = v = 1 becomes 0.707, 0.707 with w = 0.
    if (square > 1.0f) {
        const float length = std::sqrt(square);
        u /= length;
        v /= length;
        square = 1.0f;
    }
    float w = std::sqrt(1.0f - square);
    // The root gives only the half with w at or above 0; a coin flip reaches the other half.
    if (Rand() & 1)
        w = -w;
    direction[0] = u;
    direction[1] = v;
    direction[2] = w;
}

constexpr int32_t kParticleEffectMode = 4;
constexpr int32_t kGlowMorphMode = 6;
// The glow images are 8-bit intensities tinted by the colour.
constexpr int32_t kGlowMorphFlags = 0x8000;

// Screen x, y and depth of the world point relative to the camera point.
void ProjectTo(TParticle& p, float x, float y, float z, float cx, float cy, float cz)
{
    // Half the z distance shifts the point right and up alike, and y is subtracted because screen
    // rows count downwards. A point 10 right, 4 up and 20 on in z from the camera point lands 20
    // right of and 14 above the screen centre, at depth 20.
    const float dz = (z - cz) * 0.5f;
    p.screenX = int32_t(dz + (x - cx)) + g_ScreenWidth / 2;
    p.screenY = g_ScreenHeight / 2 - int32_t(dz + (y - cy));
    p.depth = int16_t(int32_t(z - cz));
}

struct TSpritePixel {
    int32_t x, y;
    uint16_t pixel;
};

// The opaque pixels of a 16-bit sprite, row by row, span after span.
std::vector<TSpritePixel> OpaquePixels(const TSprite* sprite)
{
    // A null sprite or a container gives an empty list. The callers rely on that and do not test
    // the sprite themselves.
    std::vector<TSpritePixel> pixels;
    if (!sprite || IsSpriteContainer(sprite))
        return pixels;
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int32_t y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* source = RowPixels(base, row);
        // The source pointer is set once per row and runs on from span to span, because the gaps
        // between spans have no pixel data. Resetting or skipping it at a span would shift the
        // rest of the row.
        for (int32_t span = 0; span < RowSpanCount(row); ++span) {
            const int32_t x0 = RowSpanStart(row, span);
            for (int32_t n = 0; n < RowSpanLength(row, span); ++n, source += 2) {
                uint16_t pixel;
                // Copied bytewise because the row data is a byte pointer and need not be aligned
                // for a 16-bit read.
                std::memcpy(&pixel, source, 2);
                if (pixel)
                    pixels.push_back({x0 + n, y, pixel});
            }
        }
    }
    return pixels;
}

// Green has 6 bits in the 565 layout and 5 in the other, so its range depends on the flag: 0xFFFF
// gives 31, 63, 31 or 31, 31, 31. Callers must scale or repack with the same flag.
void UnpackPixel(uint16_t pixel, bool is565, int32_t channels[3])
{
    channels[0] = is565 ? (pixel >> 11) & 31 : (pixel >> 10) & 31;
    channels[1] = is565 ? (pixel >> 5) & 63 : (pixel >> 5) & 31;
    channels[2] = pixel & 31;
}

struct TGlowCell {
    float x, y;
    // Average channels 0..1.
    float colour[3];
};

// The 8 x 8 cells that hold an opaque pixel, row by row: each cell's centre
// (mirrored as the flags say) and the average colour of its opaque pixels.
std::vector<TGlowCell> GlowCells(const TSprite* sprite, bool is565, int32_t flags)
{
    std::vector<TGlowCell> cells;
    const std::vector<TSpritePixel> pixels = OpaquePixels(sprite);
    // This also catches a null sprite, whose width is read just below.
    if (pixels.empty())
        return cells;
    // Rounded up so that a partial cell at the right or bottom edge has a sum of its own: width 20
    // gives 3 columns, and the pixel at x = 19 falls in column 2.
    const int32_t columns = (sprite->width + 7) / 8, rows = (sprite->height + 7) / 8;
    struct TCellSum {
        int32_t count = 0;
        int32_t channels[3] = {0, 0, 0};
    };
    std::vector<TCellSum> sums(size_t(columns) * size_t(rows));
    for (const TSpritePixel& p : pixels) {
        TCellSum& sum = sums[size_t(p.y / 8) * size_t(columns) + size_t(p.x / 8)];
        int32_t channels[3];
        UnpackPixel(p.pixel, is565, channels);
        ++sum.count;
        for (int32_t c = 0; c < 3; ++c)
            sum.channels[c] += channels[c];
    }
    const float maximum[3] = {31.0f, is565 ? 63.0f : 31.0f, 31.0f};
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const TCellSum& sum = sums[size_t(r) * size_t(columns) + size_t(c)];
            if (sum.count == 0)
                continue;
            TGlowCell cell;
            // Centres are 4, 12, 20 and so on, even for a partial last cell. Mirroring reflects
            // them in the sprite's real size: with width 20, a centre at 4 moves to 16.
            cell.x = float(8 * c + 4);
            cell.y = float(8 * r + 4);
            if (flags & kGlowMirrorX)
                cell.x = float(sprite->width) - cell.x;
            if (flags & kGlowMirrorY)
                cell.y = float(sprite->height) - cell.y;
            // The sum is divided by the opaque pixels alone, so transparent ones don't darken the
            // cell, and then by the layout's maximum: reds of 10 and 20 average 15, which is about
            // 0.48.
            for (int32_t k = 0; k < 3; ++k)
                cell.colour[k] = float(sum.channels[k]) / float(sum.count) / maximum[k];
            cells.push_back(cell);
        }
    return cells;
}

// Colours built up by repeated small steps can drift a little outside 0..1. Without the clamp,
// such a byte would spill into its neighbours when GlowColour shifts the three together.
int32_t ColourByte(float value)
{
    return int32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

// The render library's draws; the screen box is only a hint it does not take.
class CRendererParticleTarget : public CParticleDrawTarget {
public:
    void ScreenBox(int32_t, int32_t, int32_t, int32_t) override {}
    void DrawImage(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t flags,
                   int32_t height, int32_t intensity, int32_t tint) override
    {
        if (!g_VorskedRenderer)
            return;
        // The flag chooses between two draws that take different arguments: the effect draw uses
        // the draw id and no height, the alpha draw the height and no draw id.
        if (flags & kImageEffectDrawFlag)
            g_VorskedRenderer->DrawEffectSprite(sprite, x, y, depth, drawId, kParticleEffectMode, flags, intensity,
                                                tint);
        else
            g_VorskedRenderer->DrawSpriteAlpha(sprite, x, y, depth, flags, height, 0, intensity, tint, 0);
    }
    void DrawGlow(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t intensity,
                  int32_t colour) override
    {
        if (g_VorskedRenderer)
            g_VorskedRenderer->DrawEffectSprite(sprite, x, y, depth, drawId, kGlowMorphMode, kGlowMorphFlags,
                                                intensity, colour);
    }
    void PlotPixel(int32_t x, int32_t y, uint16_t colour) override
    {
        // Without a surface, or when PixelAddress gives null for the place, nothing is written.
        if (uint16_t* pixel = g_VorskedSurface ? g_VorskedSurface->PixelAddress(x, y) : nullptr)
            *pixel = colour;
    }
};

} // namespace

CParticleDrawTarget& RendererParticleTarget()
{
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held. The target has no state of its own.
    static CRendererParticleTarget target;
    return target;
}

// Clamping keeps a channel out of its neighbour's bits: in the 555 layout a green of 40 would set
// the lowest bit of red, so it is cut to 31.
uint16_t PackParticleColour(int32_t red, int32_t green, int32_t blue)
{
    const int32_t greenMax = ParticleGreenMax();
    red = std::clamp(red, 0, 31);
    green = std::clamp(green, 0, greenMax);
    blue = std::clamp(blue, 0, 31);
    return uint16_t(g_EffectIs565 ? (red << 11) | (green << 5) | blue : (red << 10) | (green << 5) | blue);
}

int32_t ParticleGreenMax()
{
    return g_EffectIs565 ? 63 : 31;
}

// ---- Base

CParticleEmitter::CParticleEmitter(const TEmitterSettings& s)
{
    // Only a negative count becomes 1. Zero stays zero, which SourceOnly needs: the sprite kinds
    // start empty and size their pool later.
    m_count = s.count < 0 ? 1 : s.count;
    m_particles.assign(size_t(m_count), TParticle{});
    // Both ends are put in order and raised to at least 1. The range then counts both ends, so 3
    // to 5 gives a range of 3, the upper end can be drawn and the remainders taken later never
    // divide by zero. Bursts and lives are treated the same way.
    int32_t iMin = std::max(s.intervalMin, 1), iMax = std::max(s.intervalMax, 1);
    if (iMin > iMax)
        std::swap(iMin, iMax);
    int32_t bMin = s.burstMin, bMax = s.burstMax;
    if (bMin > bMax)
        std::swap(bMin, bMax);
    bMin = std::max(bMin, 1);
    bMax = std::max(bMax, 1);
    // A particle's life is 16 bits.
    int32_t lMin = std::clamp(s.lifeMin, 1, 32767), lMax = std::clamp(s.lifeMax, 1, 32767);
    if (lMin > lMax)
        std::swap(lMin, lMax);
    intervalMin = iMin;
    intervalRange = iMax - iMin + 1;
    burstMin = bMin;
    burstRange = bMax - bMin + 1;
    lifeMin = lMin;
    lifeRange = lMax - lMin + 1;
    lifeMax = lMax;
    // The fade is measured against the longest possible life, so a particle born with life 10
    // where the maximum is 20 starts at half brightness.
    lifeScale = 1.0f / float(lMax);
    jitter = s.jitter;
    // The longest life is added so that particles born late can still die out: a duration of 3
    // with lives up to 20 gives 23 updates. -1 stands for no end, as AdvanceSource counts down
    // positive values only.
    remaining = s.duration > 0 ? s.duration + lifeMax : -1;
    source = s.source;
    anchor = s.anchor;
    inherit = s.inherit;
    damping = s.damping;
    std::copy_n(s.acceleration, 3, acceleration);
    // Negative follows the source without limit, a positive value follows it for that many
    // updates, and 0 means free flight.
    releaseCountdown = s.releaseCountdown < 0 ? -1 : s.releaseCountdown;
    releaseSpeed = s.releaseSpeed;
    releaseDamping = s.releaseDamping;
    std::copy_n(s.releaseAcceleration, 3, releaseAcceleration);
    // SpawnBurst counts down before it tests, so the extra 1 delays the first burst by an update:
    // an interval of exactly 1 starts at 2 and, with slots free, bursts on the second update.
    spawnCountdown = intervalMin + 1 + Rand() % intervalRange;
    // Starting from the source's real position keeps the first measured movement to a single step.
    // The path must therefore be ready before the emitter is built, and it must live as long as
    // the emitter uses it.
    if (source)
        source->GetPosition(lastSource[0], lastSource[1], lastSource[2]);
}

// The channels are kept as fractions so that ComputeColours can scale them to the green range in
// force. The pixel must be in the layout that the global switch names at the time of the call.
void CParticleEmitter::SetColor(int32_t pixel)
{
    const bool is565 = g_EffectIs565 != 0;
    const int32_t red = is565 ? (pixel >> 11) & 31 : (pixel >> 10) & 31;
    const int32_t green = is565 ? (pixel >> 5) & 63 : (pixel >> 5) & 31;
    colour[0] = float(red) / 31.0f;
    colour[1] = float(green) / float(ParticleGreenMax());
    colour[2] = float(pixel & 31) / 31.0f;
}

// This restarts the count and does not add to what is left. The longest life is included as in the
// constructor.
void CParticleEmitter::SetDuration(int32_t n)
{
    remaining = n > 0 ? n + lifeMax : -1;
}

void CParticleEmitter::SetFixedOrigin(float x, float y, float z)
{
    fixedOrigin[0] = x;
    fixedOrigin[1] = y;
    fixedOrigin[2] = z;
    hasFixedOrigin = 1;
}

// Cuts the particles' source loose at once. The path is stepped one more time to measure its
// movement, which becomes the free velocity: a step of 3 at a release speed of 0.5 gives 1.5 per
// update. Without a source the velocity is 0.
void CParticleEmitter::Release()
{
    releaseCountdown = 0;
    float position[3] = {lastSource[0], lastSource[1], lastSource[2]};
    if (source) {
        source->Step();
        source->GetPosition(position[0], position[1], position[2]);
    }
    for (int i = 0; i < 3; ++i) {
        freePosition[i] = position[i];
        freeVelocity[i] = (position[i] - lastSource[i]) * releaseSpeed;
    }
}

// Does the once-per-update work on lifetime, origin and source. When the lifetime runs out it
// returns false before it touches the position or steps a path, so the caller must stop there.
bool CParticleEmitter::AdvanceSource(float position[3])
{
    if (remaining > 0 && --remaining == 0)
        return false;
    // A fixed origin wins over the anchor, which is then not stepped either.
    if (hasFixedOrigin)
        std::copy_n(fixedOrigin, 3, origin);
    else {
        origin[0] = origin[1] = origin[2] = 0;
        if (anchor) {
            anchor->Step();
            anchor->GetPosition(origin[0], origin[1], origin[2]);
        }
    }
    if (releaseCountdown != 0) {
        if (source) {
            source->Step();
            source->GetPosition(position[0], position[1], position[2]);
        } else
            std::copy_n(lastSource, 3, position);
        // On the update that ends the countdown the source's own position is still returned; free
        // flight starts with the next one. The velocity is taken against lastSource, which the
        // caller must not have overwritten yet.
        if (releaseCountdown > 0 && --releaseCountdown == 0)
            for (int i = 0; i < 3; ++i) {
                freePosition[i] = position[i];
                freeVelocity[i] = (position[i] - lastSource[i]) * releaseSpeed;
            }
    } else {
        // The point moves with the old velocity first, then acceleration and damping shape the
        // next move: velocity 2, no acceleration and damping 0.5 give moves of 2, 1, 0.5.
        // MoveParticles keeps the same order.
        for (int i = 0; i < 3; ++i) {
            freePosition[i] += freeVelocity[i];
            freeVelocity[i] = (freeVelocity[i] + releaseAcceleration[i]) * releaseDamping;
            position[i] = freePosition[i];
        }
    }
    return true;
}

// Moves and ages the live particles and reports whether a slot is free. Slots freed in this very
// pass count too, so Update can refill them at once.
bool CParticleEmitter::MoveParticles()
{
    bool freeSlot = false;
    for (TParticle& p : m_particles) {
        if (p.life <= 0) {
            freeSlot = true;
            continue;
        }
        p.x += p.vx;
        p.y += p.vy;
        p.z += p.vz;
        p.vx = (p.vx + acceleration[0]) * damping;
        p.vy = (p.vy + acceleration[1]) * damping;
        p.vz = (p.vz + acceleration[2]) * damping;
        if (--p.life == 0) {
            freeSlot = true;
            --liveCount;
            // At -1 the countdown is parked and Update doesn't spawn; the death of a particle
            // starts it again with a fresh interval.
            if (spawnCountdown == -1)
                spawnCountdown = intervalMin + Rand() % intervalRange;
        }
    }
    return freeSlot;
}

// Searches in a circle: with 4 slots and a start at 3 it tries 3, 0, 1, 2. The start must not be
// negative. An empty pool skips the loop, and with it the remainder by zero, and gives -1 just as
// a full one does.
int32_t CParticleEmitter::FindFreeSlot(int32_t from) const
{
    for (int32_t n = 0; n < m_count; ++n) {
        const int32_t i = (from + n) % m_count;
        if (m_particles[size_t(i)].life <= 0)
            return i;
    }
    return -1;
}

// Update calls this only while a slot is free, so a full pool holds the countdown still. Each
// search goes on from the last slot filled; if the pool fills up, the rest of the burst is
// dropped, but the interval starts anew all the same.
void CParticleEmitter::SpawnBurst(const float position[3])
{
    if (--spawnCountdown != 0)
        return;
    const int32_t burst = burstMin + Rand() % burstRange;
    int32_t slot = 0;
    for (int32_t n = 0; n < burst; ++n) {
        slot = FindFreeSlot(slot);
        if (slot < 0)
            break;
        SpawnParticle(slot, position[0], position[1], position[2]);
    }
    spawnCountdown = intervalMin + Rand() % intervalRange;
}

// The order matters: particles move before the burst, so new ones are first seen where they were
// born, and lastSource is replaced last because the burst takes its inherited velocity from the
// difference between the two positions.
int32_t CParticleEmitter::Update()
{
    float position[3] = {0, 0, 0};
    if (!AdvanceSource(position))
        return 1;
    const bool freeSlot = MoveParticles();
    if (spawnCountdown != -1 && freeSlot && CanSpawn())
        SpawnBurst(position);
    std::copy_n(position, 3, lastSource);
    return 0;
}

void CParticleEmitter::SpawnParticle(int32_t slot, float x, float y, float z)
{
    SpawnBase(slot, x, y, z);
}

// Expects a free slot, since liveCount goes up without a test. With inherit 0.17, a source that
// moved 10 passes on 1.7 per update. The colour -1 marks a particle that no draw has coloured yet.
void CParticleEmitter::SpawnBase(int32_t slot, float x, float y, float z)
{
    TParticle& p = m_particles[size_t(slot)];
    p.x = x + jitter * UnitRandom();
    p.y = y + jitter * UnitRandom();
    p.z = z + jitter * UnitRandom();
    p.vx = (x - lastSource[0]) * inherit;
    p.vy = (y - lastSource[1]) * inherit;
    p.vz = (z - lastSource[2]) * inherit;
    p.life = int16_t(RandomIn(lifeMin, lifeRange));
    p.colour = -1;
    ++liveCount;
}

// Colours fade in a straight line towards black as life runs down: with a longest life of 20, life
// 5 gives f = 0.25, and a full red of 31 becomes 8.
void CParticleEmitter::ComputeColours()
{
    const int32_t greenMax = ParticleGreenMax();
    for (TParticle& p : m_particles) {
        if (p.life <= 0)
            continue;
        const float f = float(p.life) * lifeScale;
        p.colour = PackParticleColour(FadeChannel(31, colour[0], f), FadeChannel(greenMax, colour[1], f),
                                      FadeChannel(31, colour[2], f));
    }
}

// The list runs parallel to the pool and holds the colours at full strength. The faded result goes
// into the particle alone, so the fade starts from the full colour each time and doesn't build up.
void CParticleEmitter::FadeOwnColours(const std::vector<int32_t>& colours)
{
    const int32_t greenMax = ParticleGreenMax();
    const bool is565 = g_EffectIs565 != 0;
    for (int32_t i = 0; i < Count(); ++i) {
        TParticle& p = m_particles[size_t(i)];
        if (p.life <= 0)
            continue;
        const int32_t c = colours[size_t(i)];
        const float f = float(p.life) * lifeScale;
        const int32_t red = is565 ? (c >> 11) & 31 : (c >> 10) & 31;
        // The maximum, 63 or 31, has all its bits set and so serves as the mask too.
        const int32_t green = (c >> 5) & greenMax;
        p.colour = PackParticleColour(int32_t(float(red) * f + 0.5f), int32_t(float(green) * f + 0.5f),
                                      int32_t(float(c & 31) * f + 0.5f));
    }
}

void CParticleEmitter::Project(float cx, float cy, float cz)
{
    for (TParticle& p : m_particles)
        if (p.life > 0)
            ProjectTo(p, p.x, p.y, p.z, cx, cy, cz);
}

// Empties every slot as well as changing the count. Lists that run parallel to the pool are not
// resized here, and whoever fills the slots must set liveCount afterwards.
void CParticleEmitter::ResizePool(int32_t count)
{
    m_count = std::max(count, 0);
    m_particles.assign(size_t(m_count), TParticle{});
    liveCount = 0;
    m_lastSlot = 0;
}

bool CParticleEmitter::FrameParticles(CParticleDrawTarget& target, float cx, float cy, float cz)
{
    // Particle positions are relative to the origin. Taking the origin off the camera point has
    // the same effect as adding it to each particle, so a moving anchor carries the whole cloud
    // along.
    Project(cx - origin[0], cy - origin[1], cz - origin[2]);
    // The box starts inside out and is put right by the first live particle, so it is still inside
    // out below only when none is alive.
    int32_t left = 10000, top = 10000, right = -1, bottom = -1;
    for (const TParticle& p : m_particles) {
        if (p.life <= 0)
            continue;
        left = std::min(left, p.screenX);
        top = std::min(top, p.screenY);
        right = std::max(right, p.screenX);
        bottom = std::max(bottom, p.screenY);
    }
    if (left > right || top > bottom) {
        nothingToDraw = 1;
        return false;
    }
    nothingToDraw = 0;
    target.ScreenBox(left, top, right, bottom);
    // When the whole box is on the screen, the pixel step can leave out its test for each
    // particle.
    clipped = left < 0 || top < 0 || right > g_ScreenWidth - 1 || bottom > g_ScreenHeight - 1;
    return true;
}

// Plots nothing itself: it leaves screen positions, colours and the two drawing flags for
// DrawPixels. With no live particle the flags keep their old values, which is why DrawPixels tests
// liveCount again.
void CParticleEmitter::Draw(CParticleDrawTarget& target, int32_t, float cx, float cy, float cz)
{
    if (liveCount == 0)
        return;
    if (FrameParticles(target, cx, cy, cz))
        ComputeColours();
}

// ---- Kind 1: one burst

CParticleBurstEmitter::CParticleBurstEmitter(const TEmitterSettings& settings)
    : CParticleEmitter(settings), m_colours(size_t(Count()), 0)
{
}

void CParticleBurstEmitter::SetBurst(const TBurstParameters& parameters)
{
    m_burst = parameters;
}

// Unlike SpawnBase this uses neither jitter nor the source's movement: all particles start at one
// point and fly apart. The slot's own colour is stored at full strength for the fade.
void CParticleBurstEmitter::SpawnParticle(int32_t slot, float x, float y, float z)
{
    TParticle& p = m_particles[size_t(slot)];
    p.x = x;
    p.y = y;
    p.z = z;
    float direction[3];
    RandomDirection(direction);
    const float speed =
        m_burst.speedMin + float(Rand()) * (m_burst.speedMax - m_burst.speedMin) * 2.0f / float(kRandMax);
    p.vx = direction[0] * speed;
    p.vy = direction[1] * speed;
    p.vz = direction[2] * speed;
    p.life = int16_t(RandomIn(lifeMin, lifeRange));
    const int32_t red = RandomChannel(m_burst.redMin, m_burst.redMax);
    const int32_t green = RandomChannel(m_burst.greenMin, m_burst.greenMax);
    const int32_t blue = RandomChannel(m_burst.blueMin, m_burst.blueMax);
    m_colours[size_t(slot)] = PackParticleColour(red, green, blue);
    p.colour = -1;
    ++liveCount;
}

int32_t CParticleBurstEmitter::Update()
{
    float position[3] = {lastSource[0], lastSource[1], lastSource[2]};
    // No lifetime here: the burst ends when its last particle dies.
    const int32_t keep = remaining;
    // At -1, AdvanceSource can't give up before it has written the position, so its result needs
    // no test. The real value is put back afterwards.
    remaining = -1;
    AdvanceSource(position);
    remaining = keep;
    MoveParticles();
    if (!m_burstDone) {
        // A delay of 3 is counted down by three updates, and the fourth one bursts.
        if (m_burst.startDelay > 0)
            --m_burst.startDelay;
        else {
            // The burst is written downwards from its size - 1, so it can
            // never be larger than the pool.
            const int32_t burst = std::min(burstMin + Rand() % burstRange, Count());
            // Slots are written without looking whether they are free. That works because this
            // runs once, on a pool nothing has filled before.
            for (int32_t slot = burst - 1; slot >= 0; --slot)
                SpawnParticle(slot, position[0], position[1], position[2]);
            m_burst.startDelay = -1;
            m_burstDone = true;
        }
    }
    std::copy_n(position, 3, lastSource);
    // liveCount is 0 during the delay as well, so the emitter may end only once the burst has
    // taken place.
    return m_burstDone && liveCount == 0 ? 1 : 0;
}

void CParticleBurstEmitter::ComputeColours()
{
    FadeOwnColours(m_colours);
}

// ---- Kind 2: a continuous spray of plotted pixels

CParticleSprayEmitter::CParticleSprayEmitter(const TEmitterSettings& settings) : CParticleBurstEmitter(settings)
{
    m_burstDone = true;
}

// Works on what the last Draw left and not on the camera values passed in. A particle spawned
// since then still has colour -1 and no screen position, so it is skipped.
void CParticleSprayEmitter::DrawPixels(CParticleDrawTarget& target, int32_t, float, float, float)
{
    if (liveCount == 0 || nothingToDraw)
        return;
    for (const TParticle& p : m_particles) {
        if (p.life <= 0 || p.colour < 0)
            continue;
        if (clipped && (p.screenX < 0 || p.screenY < 0 || p.screenX >= g_ScreenWidth || p.screenY >= g_ScreenHeight))
            continue;
        target.PlotPixel(p.screenX, p.screenY, uint16_t(p.colour));
    }
}

// ---- Kind 7: animation frames

CImageParticleEmitter::CImageParticleEmitter(const TEmitterSettings& settings)
    : CParticleEmitter(settings), m_choices(size_t(Count()), 0), m_tints(size_t(Count()), 0)
{
}

CImageParticleEmitter::~CImageParticleEmitter()
{
    ReleaseAnimations();
}

// Gives back the images before the animation itself, using the list number in the current
// parameters. Clearing the slots keeps a second call, such as the destructor's, from releasing
// them twice.
void CImageParticleEmitter::ReleaseAnimations()
{
    if (!g_AnimationManager)
        return;
    const int32_t list = m_parameters.animationList;
    auto release = [list](int32_t slot) {
        if (slot < 0)
            return;
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(slot, list, 0);
    };
    for (int32_t slot : m_slots)
        release(slot);
    release(m_headSlot);
    m_slots.clear();
    m_headSlot = -1;
}

void CImageParticleEmitter::SetImageParameters(const TImageEmitterParams& parameters)
{
    // Has to come before the new parameters are stored, as the old slots belong to the old list.
    ReleaseAnimations();
    m_parameters = parameters;
    const int32_t list = parameters.animationList;
    // An animation the data lack draws nothing rather than stopping the game.
    auto request = [list](int32_t animation) {
        CAnimationManager* manager = g_AnimationManager;
        if (!manager || list < 0 || list >= manager->ListCount() || animation < 0 ||
            animation >= manager->GetAnimationCount(list))
            return -1;
        return manager->RequestAnimation(animation, list, 1);
    };
    // A request that failed still takes its place as -1. This keeps the slots in step with the
    // animations, which the particles' random choices index.
    for (int32_t animation : parameters.animations)
        m_slots.push_back(request(animation));
    m_headSlot = request(parameters.headAnimation);
    if (!parameters.tints.empty()) {
        // There may be more animations than particles, so the count is held to the size of the
        // tint list.
        const int32_t preset = std::min(int32_t(parameters.animations.size()), Count());
        for (int32_t i = 0; i < preset; ++i)
            m_tints[size_t(i)] = parameters.tints[size_t(Rand() % int32_t(parameters.tints.size()))];
    }
}

void CImageParticleEmitter::SpawnParticle(int32_t slot, float x, float y, float z)
{
    SpawnBase(slot, x, y, z);
    if (!m_parameters.animations.empty())
        m_choices[size_t(slot)] = Rand() % int32_t(m_parameters.animations.size());
    if (!m_parameters.tints.empty())
        m_tints[size_t(slot)] = m_parameters.tints[size_t(Rand() % int32_t(m_parameters.tints.size()))];
}

// Life counts down, so frames are counted back from the end and a particle dies on the last one.
// With 8 frames and a period of 2, lives 1 and 2 show frame 7 and life 3 shows frame 6. A life of
// 17 gives -1, which wraps to 7, so long lives repeat the animation.
int32_t CImageParticleEmitter::FrameOfLife(int32_t frames, int32_t life, int32_t period)
{
    if (frames <= 0)
        return 0;
    const int32_t step = (life - 1) / std::max(period, 1);
    int32_t frame = (frames - step - 1) % frames;
    if (frame < 0)
        frame += frames;
    return frame;
}

void CImageParticleEmitter::Draw(CParticleDrawTarget& target, int32_t, float cx, float cy, float cz)
{
    if (!g_AnimationManager)
        return;
    const TImageEmitterParams& d = m_parameters;
    const int32_t list = d.animationList;
    const int32_t depthOffset = d.depthSwitch == -1 ? d.depthOffset : 0;
    const int32_t halfW = g_ScreenWidth / 2, halfH = g_ScreenHeight / 2;
    // The head image marks the source itself. It is drawn ahead of the liveCount test, so it shows
    // even while no particle is alive.
    if (m_headSlot >= 0 && CanSpawn()) {
        const TAnimationRecord* record = g_AnimationManager->GetAnimation(m_headSlot, list);
        const TImageRecord* image = g_AnimationManager->GetFrame(m_headSlot, 0, list);
        if (record && record->frameCount > 0 && image && image->Sprite()) {
            const float dz = (lastSource[2] - cz) * 0.5f;
            const int32_t x = int32_t(dz + (lastSource[0] - cx)) + halfW;
            const int32_t y = halfH - int32_t(dz + (lastSource[1] - cy));
            const TAnimationFrame& frame = record->frames[0];
            target.DrawImage(image->Sprite(), x + frame.offset1 + d.offsetX, y + frame.offset2 + d.offsetY,
                             depthOffset + int32_t(lastSource[2] - cz), d.drawId, d.drawFlags,
                             int32_t(lastSource[1]), 255, d.headTint);
        }
    }
    if (liveCount == 0)
        return;
    Project(cx - origin[0], cy - origin[1], cz - origin[2]);
    for (int32_t i = 0; i < Count(); ++i) {
        const TParticle& p = m_particles[size_t(i)];
        if (p.life <= 0 || m_slots.empty())
            continue;
        // Choices stay as they were when the parameters are replaced; the remainder keeps an old
        // one inside a shorter slot list.
        const int32_t slot = m_slots[size_t(m_choices[size_t(i)]) % m_slots.size()];
        const TAnimationRecord* record = slot >= 0 ? g_AnimationManager->GetAnimation(slot, list) : nullptr;
        if (!record || record->frameCount <= 0)
            continue;
        const int32_t frame = FrameOfLife(record->frameCount, p.life, d.framePeriod);
        const TImageRecord* image = g_AnimationManager->GetFrame(slot, frame, list);
        if (!image || !image->Sprite())
            continue;
        const TAnimationFrame& f = record->frames[frame];
        // The head has the plain draw id and the particle in slot i has i + 1 more, so no two of
        // this emitter's images share one.
        target.DrawImage(image->Sprite(), p.screenX + f.offset1 + d.offsetX, p.screenY + f.offset2 + d.offsetY,
                         depthOffset + p.depth, d.drawId + i + 1, d.drawFlags, int32_t(lastSource[1]), 255,
                         m_tints[size_t(i)]);
    }
}

// ---- Kind 8: bursts along the path

CPathBurstEmitter::CPathBurstEmitter(const TEmitterSettings& settings)
    : CParticleEmitter(settings), m_groups(std::max(settings.duration, 0)), m_colours(size_t(Count()), 0)
{
    // The duration in the settings is the number of groups here. All particles are born in
    // SetGroups, so the emitter needs to last no longer than the longest life.
    remaining = lifeMax;
    releaseCountdown = -1;
}

// Walks the path to the end of the groups in one go and leaves a burst at each step, so the whole
// trail exists at once. A full pool stops the walk early, and without a source nothing is born.
void CPathBurstEmitter::SetGroups(const TBurstParameters& c)
{
    int32_t slot = 0;
    for (int32_t g = 0; g < m_groups && source; ++g) {
        float position[3];
        source->GetPosition(position[0], position[1], position[2]);
        const int32_t burst = burstMin + Rand() % burstRange;
        for (int32_t n = 0; n < burst; ++n) {
            slot = FindFreeSlot(slot);
            if (slot < 0)
                return;
            SpawnBase(slot, position[0], position[1], position[2]);
            m_colours[size_t(slot)] = PackParticleColour(RandomChannel(c.redMin, c.redMax),
                                                         RandomChannel(c.greenMin, c.greenMax),
                                                         RandomChannel(c.blueMin, c.blueMax));
        }
        // Kept for the next group, whose particles inherit the step from this point to theirs.
        std::copy_n(position, 3, lastSource);
        source->Step();
    }
}

// Only ages and moves what SetGroups made: it neither steps the path nor spawns.
int32_t CPathBurstEmitter::Update()
{
    if (remaining > 0 && --remaining == 0)
        return 1;
    MoveParticles();
    return 0;
}

void CPathBurstEmitter::ComputeColours()
{
    FadeOwnColours(m_colours);
}

// ---- Kind 3: a sprite trailing along the path

namespace {

TEmitterSettings SourceOnly(CMotionPath* source)
{
    TEmitterSettings s;
    s.count = 0;
    s.source = source;
    return s;
}

// Takes the layout as an argument where PackParticleColour reads the global switch, so a morph
// repacks in the layout its sprites were unpacked with.
uint16_t PackLayout(int32_t red, int32_t green, int32_t blue, bool is565)
{
    red = std::clamp(red, 0, 31);
    blue = std::clamp(blue, 0, 31);
    return uint16_t(is565 ? (red << 11) | (std::clamp(green, 0, 63) << 5) | blue
                          : (red << 10) | (std::clamp(green, 0, 31) << 5) | blue);
}

} // namespace

CSpriteTrailEmitter::CSpriteTrailEmitter(CMotionPath* source) : CParticleEmitter(SourceOnly(source)) {}

// Walks the path ahead of time and stores its points as whole numbers, which leaves the path
// itself used up to that length. Without a source every entry is the last known point.
void CSpriteTrailEmitter::SampleHistory(int32_t length, int32_t step, int32_t count)
{
    // Both divide and take a remainder below: never 0.
    m_length = std::max(length, 1);
    m_step = std::max(step, 1);
    m_elapsed = 0;
    m_history.assign(size_t(m_length) * 3, 0);
    for (int32_t i = 0; i < m_length; ++i) {
        float position[3] = {lastSource[0], lastSource[1], lastSource[2]};
        if (source) {
            source->GetPosition(position[0], position[1], position[2]);
            source->Step();
        }
        for (int32_t k = 0; k < 3; ++k)
            m_history[size_t(i) * 3 + size_t(k)] = int32_t(position[k]);
    }
    m_delays.assign(size_t(count), 0);
    // Delays run from the length to twice the length less 1. Project shows a delay that high as
    // the first point, so all pixels start there and leave at different times: length 10 gives
    // delays of 10 to 19.
    for (int32_t& delay : m_delays)
        delay = m_length + Rand() % m_length;
}

void CSpriteTrailEmitter::SetTrail(const TSprite* sprite, int32_t length, int32_t step)
{
    const std::vector<TSpritePixel> pixels = OpaquePixels(sprite);
    ResizePool(int32_t(pixels.size()));
    for (int32_t i = 0; i < Count(); ++i) {
        TParticle& p = m_particles[size_t(i)];
        p.x = float(pixels[size_t(i)].x);
        p.y = float(pixels[size_t(i)].y);
        // This life is only the mark of a slot in use. The sprite kinds' updates don't call
        // MoveParticles, so it doesn't run down.
        p.life = 1;
        p.colour = pixels[size_t(i)].pixel;
    }
    liveCount = Count();
    SampleHistory(length, step, Count());
}

void CSpriteTrailEmitter::StepDelays()
{
    for (int32_t& delay : m_delays)
        if (delay != 0)
            delay = std::max(delay - m_step, 0);
}

// Each delay is below twice the length, so by the end all of them have reached 0. Length 10 and
// step 3 pass 20 after seven updates, and the eighth returns 1. The 64-bit sums keep large lengths
// from overflowing.
int32_t CSpriteTrailEmitter::Update()
{
    if (m_elapsed >= 2 * int64_t(m_length))
        return 1;
    m_elapsed = int32_t(std::min<int64_t>(int64_t(m_elapsed) + m_step, INT32_MAX));
    StepDelays();
    return 0;
}

void CSpriteTrailEmitter::Project(float cx, float cy, float cz)
{
    for (int32_t i = 0; i < Count(); ++i) {
        TParticle& p = m_particles[size_t(i)];
        if (p.life <= 0)
            continue;
        // Turns the delay into a place on the path, with 0 the newest point: for length 10, a
        // delay of 12 gives entry 0, 4 gives entry 5 and 0 gives entry 9.
        const int32_t entry = m_length - std::clamp(m_delays[size_t(i)], 0, m_length - 1) - 1;
        const int32_t* h = &m_history[size_t(entry) * 3];
        // Sprite rows count downwards and world y upwards, hence the minus.
        ProjectTo(p, float(h[0]) + p.x, float(h[1]) - p.y, float(h[2]) + p.z, cx, cy, cz);
    }
}

// ---- Kind 4: one sprite's pixels walking to another's

CSpriteMorphEmitter::CSpriteMorphEmitter(CMotionPath* source) : CSpriteTrailEmitter(source) {}

void CSpriteMorphEmitter::SetMorph(const TSprite* spriteA, const TSprite* spriteB, int32_t length, int32_t step,
                                   bool is565)
{
    std::vector<TSpritePixel> a = OpaquePixels(spriteA), b = OpaquePixels(spriteB);
    // An empty end keeps the other's pixels where they are.
    if (a.empty())
        a = b;
    if (b.empty())
        b = a;
    // If both sprites are empty the count is 0, the loop below doesn't run and no remainder by
    // zero is taken.
    const int32_t count = int32_t(std::max(a.size(), b.size()));
    ResizePool(count);
    SampleHistory(length, step, count);
    m_is565 = is565;
    // Follows the trail's own length: length 10 and step 3 give 6 moves. At least one is needed,
    // as the steps are divided by this number.
    m_moveUpdates = int32_t(std::max<int64_t>(2 * int64_t(m_length) / m_step, 1));
    m_moved = 0;
    m_steps.assign(size_t(count), TMorphStep{});
    const float n = float(m_moveUpdates);
    for (int32_t i = 0; i < count; ++i) {
        // The shorter list is used over again: with 3 pixels against 5, the fourth and fifth
        // particles share ends with the first and second.
        const TSpritePixel& from = a[size_t(i) % a.size()];
        const TSpritePixel& to = b[size_t(i) % b.size()];
        TParticle& p = m_particles[size_t(i)];
        p.x = float(from.x);
        p.y = float(from.y);
        p.life = 1;
        p.colour = from.pixel;
        TMorphStep& s = m_steps[size_t(i)];
        s.dx = float(to.x - from.x) / n;
        s.dy = float(to.y - from.y) / n;
        int32_t start[3], end[3];
        UnpackPixel(from.pixel, is565, start);
        UnpackPixel(to.pixel, is565, end);
        // Channels are whole numbers with 11 bits of fraction. Red 10 to 20 in 6 moves adds 3413
        // each time and ends at 40958, just short of 40960, and the rounding in Update still gives
        // 20.
        s.red = start[0] * 2048;
        s.green = start[1] * 2048;
        s.blue = start[2] * 2048;
        s.dRed = (end[0] - start[0]) * 2048 / m_moveUpdates;
        s.dGreen = (end[1] - start[1]) * 2048 / m_moveUpdates;
        s.dBlue = (end[2] - start[2]) * 2048 / m_moveUpdates;
    }
    liveCount = count;
}

// The trail's update comes first: it moves the pixels along the path and decides when the emitter
// ends. The walk from one sprite's shape to the other's is added on top.
int32_t CSpriteMorphEmitter::Update()
{
    if (CSpriteTrailEmitter::Update())
        return 1;
    // The walk ends on B's pixel and stays there.
    if (m_moved >= m_moveUpdates)
        return 0;
    ++m_moved;
    for (int32_t i = 0; i < Count(); ++i) {
        TParticle& p = m_particles[size_t(i)];
        TMorphStep& s = m_steps[size_t(i)];
        p.x += s.dx;
        p.y += s.dy;
        s.red += s.dRed;
        s.green += s.dGreen;
        s.blue += s.dBlue;
        // 1024 is half of one unit, so the shift rounds and does not cut. PackLayout clamps what
        // the added steps may carry past the ends.
        p.colour = PackLayout((s.red + 1024) >> 11, (s.green + 1024) >> 11, (s.blue + 1024) >> 11, m_is565);
    }
    return 0;
}

// ---- Kind 5: glowing cells of one sprite moving to another's

CGlowMorphEmitter::CGlowMorphEmitter(CMotionPath* source) : CSpriteTrailEmitter(source) {}

void CGlowMorphEmitter::SetGlowMorph(const TGlowMorphParams& d)
{
    // Both sprites are read with the same layout and the same mirror flags.
    std::vector<TGlowCell> a = GlowCells(d.spriteA, d.is565, d.flags), b = GlowCells(d.spriteB, d.is565, d.flags);
    if (a.empty())
        a = b;
    if (b.empty())
        b = a;
    const int32_t count = int32_t(std::max(a.size(), b.size()));
    ResizePool(count);
    SampleHistory(d.length, d.step, count);
    m_fadeIn = std::max(d.fadeIn, 0);
    m_fadeOut = std::max(d.fadeOut, 0);
    m_glow = d.glow;
    m_counter = 0;
    m_moved = 0;
    // Positions and colours arrive at B after L / step movement updates.
    m_moveUpdates = std::max(m_length / m_step, 1);
    const float n = float(m_moveUpdates);
    m_steps.assign(size_t(count), TGlowStep{});
    for (int32_t i = 0; i < count; ++i) {
        const TGlowCell& from = a[size_t(i) % a.size()];
        const TGlowCell& to = b[size_t(i) % b.size()];
        TParticle& p = m_particles[size_t(i)];
        p.x = from.x;
        p.y = from.y;
        p.life = 1;
        TGlowStep& s = m_steps[size_t(i)];
        s.dx = (to.x - from.x) / n;
        s.dy = (to.y - from.y) / n;
        s.red = from.colour[0];
        s.green = from.colour[1];
        s.blue = from.colour[2];
        s.dRed = (to.colour[0] - from.colour[0]) / n;
        s.dGreen = (to.colour[1] - from.colour[1]) / n;
        s.dBlue = (to.colour[2] - from.colour[2]) / n;
    }
    liveCount = count;
}

// Runs through three phases: fade in at rest, movement, fade out at rest. With 5, 10 and 5,
// counters 0 to 4 and 15 to 19 stand still, 5 to 14 move, and the next call returns 1. Once the
// moves are used up, the cells hold their shape while the delays go on falling.
int32_t CGlowMorphEmitter::Update()
{
    if (m_counter >= int64_t(m_fadeIn) + m_length + m_fadeOut)
        return 1;
    if (m_counter >= m_fadeIn && m_counter - m_fadeIn < m_length) {
        StepDelays();
        if (m_moved < m_moveUpdates) {
            ++m_moved;
            for (int32_t i = 0; i < Count(); ++i) {
                TParticle& p = m_particles[size_t(i)];
                TGlowStep& s = m_steps[size_t(i)];
                p.x += s.dx;
                p.y += s.dy;
                s.red += s.dRed;
                s.green += s.dGreen;
                s.blue += s.dBlue;
            }
        }
    }
    ++m_counter;
    return 0;
}

// A fade in of 4 gives 0.25 at counter 0 and 1 at counter 3; a fade out of 4 starts at 1 and falls
// by 0.25 each time. With a fade in of 0 the first test can't hold, and the second asks for a fade
// out above 0, so neither division is by zero. Red ends in the highest of the three bytes.
int32_t CGlowMorphEmitter::GlowColour(int32_t slot) const
{
    float scale = 1.0f;
    const int64_t fadeOutFrom = int64_t(m_fadeIn) + m_length;
    if (m_counter < m_fadeIn)
        scale = float(m_counter + 1) / float(m_fadeIn);
    else if (m_counter >= fadeOutFrom && m_fadeOut > 0)
        scale = float(fadeOutFrom + m_fadeOut - m_counter) / float(m_fadeOut);
    const TGlowStep& s = m_steps[size_t(slot)];
    return ColourByte(s.red * scale) << 16 | ColourByte(s.green * scale) << 8 | ColourByte(s.blue * scale);
}

void CGlowMorphEmitter::Draw(CParticleDrawTarget& target, int32_t, float cx, float cy, float cz)
{
    if (liveCount == 0 || !m_glow)
        return;
    Project(cx - origin[0], cy - origin[1], cz - origin[2]);
    for (int32_t i = 0; i < Count(); ++i) {
        const TParticle& p = m_particles[size_t(i)];
        // Half the glow's size is taken off so that it is centred on the cell. The slot serves as
        // the draw id.
        if (p.life > 0)
            target.DrawGlow(m_glow, p.screenX - m_glow->width / 2, p.screenY - m_glow->height / 2, m_depth, i, 255,
                            GlowColour(i));
    }
}

// ---- Kind 6: a spinning shell of rings

CSpinningShellEmitter::CSpinningShellEmitter(const TEmitterSettings& settings) : CParticleEmitter(settings)
{
    m_arms = Count();
    // The settings' count is the number of arms, and each arm needs a particle for every update a
    // ring lives: 8 arms and a life of 10 make 80. The product is formed in 64 bits and capped, as
    // it could overflow 32.
    ResizePool(int32_t(std::min<int64_t>(int64_t(m_arms) * lifeMin, INT32_MAX)));
    m_points.assign(size_t(m_arms) * 3, 0.0f);
    colour[0] = 0.3f;
    colour[1] = 0.0f;
    colour[2] = 1.0f;
}

// Places each arm's fixed point on the sphere. Until this is called all points are zero and the
// shell has no size.
void CSpinningShellEmitter::SetRadius(float radius)
{
    const float square = radius * radius;
    for (int32_t arm = 0; arm < m_arms; ++arm) {
        float x = UnitRandom() * radius;
        float y = UnitRandom() * radius;
        float flat = x * x + y * y;
        // Outside the sphere's outline: brought back onto its equator.
        if (flat > square) {
            const float scale = std::fabs(radius) / std::sqrt(flat);
            x *= scale;
            y *= scale;
            flat = square;
        }
        // Rounding could leave a tiny negative difference here, and the root of that is not a
        // number.
        float z = std::sqrt(std::max(square - flat, 0.0f));
        if (Rand() & 1)
            z = -z;
        float* point = &m_points[size_t(arm) * 3];
        point[0] = x;
        point[1] = y;
        point[2] = z;
    }
}

// One ring is written per update, and the rings take turns. Ageing comes first: with a life of 10,
// a ring reaches 0 on the tenth update after its birth, just when its slots are due again.
int32_t CSpinningShellEmitter::Update()
{
    float position[3] = {0, 0, 0};
    if (!AdvanceSource(position))
        return 1;
    for (TParticle& p : m_particles)
        if (p.life > 0 && --p.life == 0)
            --liveCount;
    const float c0 = std::cos(angle[0]), s0 = std::sin(angle[0]);
    const float c1 = std::cos(angle[1]), s1 = std::sin(angle[1]);
    const float c2 = std::cos(angle[2]), s2 = std::sin(angle[2]);
    const int32_t ring = m_updates % lifeMin;
    for (int32_t arm = 0; arm < m_arms; ++arm) {
        const float* point = &m_points[size_t(arm) * 3];
        float x = point[0], y = point[1], z = point[2];
        // Turns the point about the x, y and z axes in that order; another order gives another
        // place. The temporary holds the first new coordinate because the second still needs the
        // old one. The stored points stay unturned, so rounding errors don't build up.
        float t = y * c0 - z * s0;
        z = y * s0 + z * c0;
        y = t;
        t = z * c1 - x * s1;
        x = z * s1 + x * c1;
        z = t;
        t = x * c2 - y * s2;
        y = x * s2 + y * c2;
        x = t;
        TParticle& p = m_particles[size_t(ring) * size_t(m_arms) + size_t(arm)];
        // Asked before the slot is overwritten, so that liveCount goes up only for slots that were
        // free.
        if (p.life <= 0)
            ++liveCount;
        p = TParticle{};
        p.x = x;
        p.y = y;
        p.z = z;
        p.life = int16_t(lifeMin);
        p.colour = -1;
    }
    for (int32_t k = 0; k < 3; ++k) {
        angle[k] += angularSpeed[k];
        angularSpeed[k] += angularAcceleration[k];
    }
    // Wrapped here, so the counter stays a valid ring number and can't overflow however long the
    // shell spins.
    m_updates = (m_updates + 1) % lifeMin;
    std::copy_n(position, 3, lastSource);
    return 0;
}

// Ring points are stored relative to the centre. Adding the source's latest position makes older
// rings travel with it and not stay behind.
void CSpinningShellEmitter::Project(float cx, float cy, float cz)
{
    for (TParticle& p : m_particles)
        if (p.life > 0)
            ProjectTo(p, p.x + lastSource[0], p.y + lastSource[1], p.z + lastSource[2], cx, cy, cz);
}

void CSpinningShellEmitter::ComputeColours()
{
    const float greenMax = float(ParticleGreenMax());
    for (TParticle& p : m_particles) {
        if (p.life <= 0)
            continue;
        const float f = float(p.life) * lifeScale;
        // Young particles are red with some blue; as f falls, red drops towards a fifth, green
        // rises towards 0.7 of its range and blue goes to full.
        p.colour = PackParticleColour(int32_t((0.2f + 0.8f * f) * 31.0f), int32_t((0.7f - 0.7f * f) * greenMax),
                                      int32_t((1.0f - 0.6f * f) * 31.0f));
    }
}

// ---- The list

CParticleSystemList::~CParticleSystemList()
{
    for (CParticleEmitter* emitter : m_emitters)
        delete emitter;
}

// Takes over the emitter and returns its handle. Handles stay put because the list grows at the
// end and never closes gaps, but the handle of an ended emitter may be given to a later one.
int32_t CParticleSystemList::Add(CParticleEmitter* emitter, int32_t updatesPerPulse)
{
    auto free = std::find(m_emitters.begin(), m_emitters.end(), nullptr);
    int32_t handle = int32_t(free - m_emitters.begin());
    if (free == m_emitters.end()) {
        // The index was worked out beforehand because growing the vector makes the iterator
        // invalid. It names the first of the four new slots.
        m_emitters.resize(m_emitters.size() + 4, nullptr);
        m_updatesPerPulse.resize(m_emitters.size(), 0);
    }
    m_emitters[size_t(handle)] = emitter;
    m_updatesPerPulse[size_t(handle)] = updatesPerPulse;
    return handle;
}

// Returns true when the emitter ended and was deleted, after which pointers to it must not be
// used. The reference lets the slot itself be cleared, and the remaining updates are dropped.
bool CParticleSystemList::RunUpdates(int32_t handle, int32_t n)
{
    CParticleEmitter*& emitter = m_emitters[size_t(handle)];
    for (int32_t i = 0; emitter && i < n; ++i)
        if (emitter->Update() == 1) {
            delete emitter;
            emitter = nullptr;
            return true;
        }
    return false;
}

void CParticleSystemList::UpdateAll()
{
    for (int32_t handle = 0; handle < Capacity(); ++handle)
        if (m_emitters[size_t(handle)])
            RunUpdates(handle, m_updatesPerPulse[size_t(handle)]);
}

bool CParticleSystemList::AdvanceAt(int32_t handle, int32_t n)
{
    if (handle < 0 || handle >= Capacity() || !m_emitters[size_t(handle)])
        return false;
    // Three pulses at 2 updates each make 6. The product is formed in 64 bits and capped, and a
    // negative n counts as 0.
    const int64_t updates = int64_t(std::max(n, 0)) * m_updatesPerPulse[size_t(handle)];
    return RunUpdates(handle, int32_t(std::min<int64_t>(updates, INT32_MAX)));
}

bool CParticleSystemList::Advance(const CParticleEmitter* emitter, int32_t n)
{
    auto found = std::find(m_emitters.begin(), m_emitters.end(), emitter);
    // The null test comes first because the search would match null with an empty slot. The
    // pointer is only compared, not followed.
    return emitter && found != m_emitters.end() && AdvanceAt(int32_t(found - m_emitters.begin()), n);
}

void CParticleSystemList::RemoveAt(int32_t handle)
{
    if (handle < 0 || handle >= Capacity())
        return;
    delete m_emitters[size_t(handle)];
    m_emitters[size_t(handle)] = nullptr;
}

CParticleEmitter* CParticleSystemList::GetAt(int32_t handle) const
{
    return handle >= 0 && handle < Capacity() ? m_emitters[size_t(handle)] : nullptr;
}

void CParticleSystemList::CameraPoint(int32_t scrollX, int32_t scrollY, float camera[3]) const
{
    // The world point under the middle of the screen; ProjectTo adds half the screen size back.
    MapToWorldPosition(scrollX + g_ScreenWidth / 2, scrollY + g_ScreenHeight / 2, 0, camera);
}

// Has to run before DrawPixels with the same scroll values, since the pixel step reuses the
// positions and colours set here.
void CParticleSystemList::DrawSprites(CParticleDrawTarget& target, int32_t flag, int32_t scrollX, int32_t scrollY)
{
    float camera[3];
    CameraPoint(scrollX, scrollY, camera);
    for (CParticleEmitter* emitter : m_emitters)
        if (emitter)
            emitter->Draw(target, flag, camera[0], camera[1], camera[2]);
}

void CParticleSystemList::DrawPixels(CParticleDrawTarget& target, int32_t flag, int32_t scrollX, int32_t scrollY)
{
    float camera[3];
    CameraPoint(scrollX, scrollY, camera);
    for (CParticleEmitter* emitter : m_emitters)
        if (emitter)
            emitter->DrawPixels(target, flag, camera[0], camera[1], camera[2]);
}

int32_t CParticleSystemList::AddFallingBurst(float x, float y, float z, float jitter, int32_t count, int32_t colour)
{
    auto path = std::make_unique<CBallisticPath>(x, y, z, 0.0f, -3.0f, 0.0f);
    TEmitterSettings s;
    s.count = count;
    s.burstMin = s.burstMax = count;
    s.lifeMin = 10;
    s.lifeMax = 20;
    s.jitter = jitter;
    s.duration = 3;
    // The emitter keeps a plain pointer to the path. AdoptPath then takes over ownership, and
    // moving the owner leaves the path at its address, so the pointer stays good.
    s.source = path.get();
    // Particles start with the source's full movement and lose none of it to damping, while the
    // acceleration adds 0.6 of downward speed per update.
    s.inherit = 1.0f;
    s.damping = 1.0f;
    s.acceleration[1] = -0.6f;
    auto* emitter = new CParticleEmitter(s);
    emitter->AdoptPath(std::move(path));
    emitter->SetColor(colour);
    return Add(emitter, 1);
}

int32_t CParticleSystemList::AddStream(float x0, float y0, float z0, float x1, float y1, float z1, int32_t steps,
                                       int32_t colour)
{
    // At least two points, so the division by steps - 1 is never by zero. Eleven steps from 0 to
    // 100 have ten gaps of 10 each, so the last point is the target itself.
    steps = std::max(steps, 2);
    const float n = float(steps - 1);
    auto path = std::make_unique<CBallisticPath>(x0, y0, z0, (x1 - x0) / n, (y1 - y0) / n, (z1 - z0) / n);
    TEmitterSettings s;
    s.count = 100;
    s.burstMin = 3;
    s.burstMax = 5;
    s.lifeMin = 10;
    s.lifeMax = 20;
    s.jitter = 3.0f;
    s.duration = steps;
    s.source = path.get();
    // Particles take a small share of the stream's speed and lose 13 % of their own each update,
    // so they hang behind the moving source.
    s.inherit = 0.17f;
    s.damping = 0.87f;
    s.acceleration[1] = -0.012f;
    auto* emitter = new CParticleEmitter(s);
    emitter->AdoptPath(std::move(path));
    emitter->SetColor(colour);
    return Add(emitter, 1);
}
