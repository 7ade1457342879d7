/*
 * Keeps a cloud of shapes in one fixed pool. The constructor sizes the pool for the worst case and
 * runs the first Update; each later Update ages the live shapes and then spawns a burst into slots
 * whose life has run out, and Draw only reads the result. A slot with life 0 or less is free, and
 * spawning, counting and drawing share that test. The sprites belong to the set and go with it.
 */
#include "spellfx/ShapeSet.h"

#include "core/RandomTable.h"
#include "graphics/Sprite.h"
#include "spellfx/ParticleTrace.h"
#include "spellfx/ScriptRuntime.h"

#include <algorithm>

namespace {

// Maximum − minimum + 1, the maximum raised to the minimum first.
int32_t ShapeRange(int32_t minimum, int32_t maximum)
{
    // 10 and 14 give 5, so a remainder adds 0 to 4; 5 and 3 give 1. The result is used as a
    // divisor and must not reach 0.
    return std::max(maximum, minimum) - minimum + 1;
}

} // namespace

CShapeSet::CShapeSet(std::unique_ptr<CMotionPath> path, const TParameters& parameters,
                     std::vector<std::vector<TSprite*>> imageSets)
    : m_imageSets(std::move(imageSets)), m_path(std::move(path)), m_xSpread(std::max(parameters.xSpread, 1)),
      m_ySpread(std::max(parameters.ySpread, 1)), m_burstMinimum(parameters.burstMinimum),
      m_burstRange(ShapeRange(parameters.burstMinimum, parameters.burstMaximum)),
      m_lifeMinimum(parameters.lifeMinimum), m_lifeRange(ShapeRange(parameters.lifeMinimum, parameters.lifeMaximum)),
      m_colourMinimum{parameters.redMinimum, parameters.greenMinimum, parameters.blueMinimum},
      m_colourRange{ShapeRange(parameters.redMinimum, parameters.redMaximum),
                    ShapeRange(parameters.greenMinimum, parameters.greenMaximum),
                    ShapeRange(parameters.blueMinimum, parameters.blueMaximum)},
      m_randomStartFrame(parameters.randomStartFrame), m_samplePerShape(parameters.samplePerShape),
      m_centred(parameters.centred), m_spawningUpdates(parameters.spawningUpdates)
{
    // A burst lives for at most lifeMaximum updates, so the product bounds the shapes alive at
    // once: lives of 10 to 20 and bursts of 1 to 3 need 20 * 3 = 60 slots. The floors keep a
    // negative value from turning into a huge size_t.
    const int32_t lifeMaximum = std::max(m_lifeMinimum + m_lifeRange - 1, 1);
    const int32_t burstMaximum = std::max(m_burstMinimum + m_burstRange - 1, 0);
    m_shapes.assign(size_t(lifeMaximum) * size_t(burstMaximum), TShape{0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f});
    Update();
}

CShapeSet::~CShapeSet()
{
    for (std::vector<TSprite*>& frames : m_imageSets)
        for (TSprite*& sprite : frames) {
            // The texture is released while the sprite still exists; FreeSprite takes it away
            // afterwards.
            ReleaseSpriteTexture(sprite, 1);
            FreeSprite(&sprite);
        }
}

int32_t CShapeSet::LiveCount() const
{
    return int32_t(std::count_if(m_shapes.begin(), m_shapes.end(), [](const TShape& s) { return s.life > 0; }));
}

void CShapeSet::Spawn(TShape& shape, int32_t centreX, int32_t centreY)
{
    shape.life = m_lifeMinimum + Rand() % m_lifeRange;
    // A spread of 10 gives offsets of -5 to 4, and a spread of 1 gives 0.
    shape.x = centreX + Rand() % m_xSpread - m_xSpread / 2;
    shape.y = centreY + Rand() % m_ySpread - m_ySpread / 2;
    shape.shape = Rand() % int32_t(m_imageSets.size());
    const int32_t frames = FrameCount(shape.shape);
    shape.frame = m_randomStartFrame && frames > 0 ? Rand() % frames : 0;
    float* channels[3] = {&shape.red, &shape.green, &shape.blue};
    for (int i = 0; i < 3; ++i)
        *channels[i] = float(m_colourMinimum[i] + Rand() % m_colourRange[i]) / 255.0f;
}

int32_t CShapeSet::Update()
{
    bool anyAlive = false;
    for (TShape& shape : m_shapes) {
        if (shape.life <= 0)
            continue;
        // Noted before life drops, so the update in which the last shape dies still returns 0 and
        // the next one returns 1.
        anyAlive = true;
        --shape.life;
        if (++shape.frame >= FrameCount(shape.shape))
            shape.frame = 0;
    }
    if (m_updatesDone >= m_spawningUpdates)
        return anyAlive ? 0 : 1;
    int32_t centreX = 0, centreY = 0;
    auto sample = [&] {
        if (!m_path)
            return;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        m_path->GetPosition(x, y, z);
        m_path->Step();
        centreX = int32_t(x);
        centreY = int32_t(y);
    };
    if (!m_samplePerShape)
        sample();
    const int32_t burst = m_burstMinimum + Rand() % m_burstRange;
    // Without shapes to draw nothing is spawned.
    const int32_t capacity = m_imageSets.empty() ? 0 : Capacity();
    for (int32_t n = 0; n < burst; ++n) {
        int32_t free = -1;
        for (int32_t k = 1; k <= capacity && free < 0; ++k) {
            // The search starts after the slot taken last and wraps, trying that slot itself last;
            // the initial -1 makes it begin at index 0.
            const int32_t index = (m_lastTaken + k) % capacity;
            if (m_shapes[size_t(index)].life <= 0)
                free = index;
        }
        // A full pool ends the burst early, before the path is read for a shape that has no slot.
        if (free < 0)
            break;
        m_lastTaken = free;
        if (m_samplePerShape)
            sample();
        Spawn(m_shapes[size_t(free)], centreX, centreY);
    }
    // Counted even when nothing was spawned, so the set still comes to its end.
    ++m_updatesDone;
    return 0;
}

void CShapeSet::Draw(CScriptDrawTarget& renderer, int32_t x, int32_t y, int32_t depth, int32_t firstDrawId) const
{
    int32_t drawId = firstDrawId;
    for (const TShape& shape : m_shapes) {
        // The frame test also skips a shape whose animation has no frames, which would otherwise
        // index an empty vector.
        if (shape.life <= 0 || shape.frame >= FrameCount(shape.shape))
            continue;
        const TSprite* sprite = m_imageSets[size_t(shape.shape)][size_t(shape.frame)];
        int32_t left = x + shape.x, top = y + shape.y;
        if (m_centred) {
            left -= sprite->width / 2;
            top -= sprite->height / 2;
        }
        // Only drawn shapes use up an id, so the ids run on without gaps from firstDrawId.
        renderer.DrawEffect(sprite, left, top, depth, drawId++, kGlowEffectMode, kGlowEffectFlags, kGlowEffectAlpha,
                            GlowColour(shape.red, shape.green, shape.blue));
    }
}
