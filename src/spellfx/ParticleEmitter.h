// Particle emitters: a fixed pool of particles spawned from a moving source
// path, moved by simple physics each update and projected to the screen,
// and the one list that owns, updates and draws every live emitter.
#pragma once

#include "effects/MotionPath.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TSprite;

struct TParticle {
    // Remaining updates; 0 or below is a free slot.
    int16_t life = 0;
    int16_t depth = 0;
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    int32_t screenX = 0, screenY = 0;
    // 16-bit pixel in the low half; -1 until computed for a draw.
    int32_t colour = 0;
};

// Where the emitters draw: the renderer's screen box, its image draws and
// the locked screen surface of the pixel pass.
class CParticleDrawTarget {
public:
    virtual ~CParticleDrawTarget() = default;
    virtual void ScreenBox(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Flag 0x200 selects the effect draw, otherwise the sprite with alpha.
    virtual void DrawImage(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t flags,
                           int32_t height, int32_t intensity, int32_t tint) = 0;
    virtual void PlotPixel(int32_t x, int32_t y, uint16_t colour) = 0;
    // The effect draw of a glow image, tinted by the colour 0xRRGGBB.
    virtual void DrawGlow(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawId,
                          int32_t intensity, int32_t colour) = 0;
};

// The render library and its screen surface (locked by the caller of the
// pixel pass).
CParticleDrawTarget& RendererParticleTarget();

// The constructor's values, in their order.
struct TEmitterSettings {
    int32_t count = 0;
    int32_t intervalMin = 1, intervalMax = 1;
    int32_t burstMin = 1, burstMax = 1;
    int32_t lifeMin = 1, lifeMax = 1;
    float jitter = 0;
    int32_t duration = -1;
    // Owned by the caller (kept alive as long as the emitter).
    CMotionPath* source = nullptr;
    CMotionPath* anchor = nullptr;
    float inherit = 0;
    float damping = 1;
    float acceleration[3] = {0, 0, 0};
    int32_t releaseCountdown = -1;
    float releaseSpeed = 0;
    float releaseDamping = 0;
    float releaseAcceleration[3] = {0, 0, 0};
};

// The 16-bit layout of the display: 5-6-5 or 5-5-5.
uint16_t PackParticleColour(int32_t red, int32_t green, int32_t blue);
int32_t ParticleGreenMax();

class CParticleEmitter {
public:
    explicit CParticleEmitter(const TEmitterSettings& settings);
    virtual ~CParticleEmitter() = default;
    CParticleEmitter(const CParticleEmitter&) = delete;
    CParticleEmitter& operator=(const CParticleEmitter&) = delete;

    virtual void ComputeColours();
    virtual void Release();
    virtual void SetDuration(int32_t n);
    virtual void SetFixedOrigin(float x, float y, float z);
    // The base takes a 16-bit pixel as the emitter colour.
    virtual void SetParameters(int32_t pixel) { SetColor(pixel); }
    // 1 when finished.
    virtual int32_t Update();
    virtual void Project(float cx, float cy, float cz);
    virtual void Draw(CParticleDrawTarget& target, int32_t flag, float cx, float cy, float cz);
    virtual void DrawPixels(CParticleDrawTarget&, int32_t, float, float, float) {}

    void SetColor(int32_t pixel);
    // Keeps a path alive as long as the emitter (its source or an inner one).
    void AdoptPath(std::unique_ptr<CMotionPath> path) { m_paths.push_back(std::move(path)); }
    // The next free slot after `from`, -1 when every slot is live.
    int32_t FindFreeSlot(int32_t from) const;
    int32_t Count() const { return m_count; }
    const TParticle& Particle(int32_t i) const { return m_particles[size_t(i)]; }
    TParticle& Particle(int32_t i) { return m_particles[size_t(i)]; }

    float origin[3] = {0, 0, 0};
    float colour[3] = {1, 1, 1};
    int32_t liveCount = 0;
    int32_t spawnCountdown = 0;
    int32_t intervalMin = 1, intervalRange = 1;
    int32_t burstMin = 1, burstRange = 1;
    int32_t lifeMin = 1, lifeRange = 1;
    float lifeScale = 1;
    int32_t lifeMax = 1;
    float jitter = 0;
    CMotionPath* source = nullptr;
    CMotionPath* anchor = nullptr;
    float inherit = 0;
    float damping = 1;
    float acceleration[3] = {0, 0, 0};
    float lastSource[3] = {0, 0, 0};
    int32_t clipped = 0;
    int32_t nothingToDraw = 0;
    // -1 endless.
    int32_t remaining = -1;
    // -1 follows the path for ever, 0 released.
    int32_t releaseCountdown = -1;
    float releaseSpeed = 0, releaseDamping = 0;
    float releaseAcceleration[3] = {0, 0, 0};
    float freeVelocity[3] = {0, 0, 0};
    float freePosition[3] = {0, 0, 0};
    float fixedOrigin[3] = {0, 0, 0};
    int32_t hasFixedOrigin = 0;

protected:
    // Each live particle's own 16-bit colour (one a slot), faded by its life.
    void FadeOwnColours(const std::vector<int32_t>& colours);
    // Steps 1 to 3 of an update: false when the lifetime has run out.
    bool AdvanceSource(float position[3]);
    // Step 4: moves and ages the live particles; true when a slot is free.
    bool MoveParticles();
    // Step 5, through the kind's spawn.
    void SpawnBurst(const float position[3]);
    // Bounding box, screen box and clipping; false when nothing shows.
    bool FrameParticles(CParticleDrawTarget& target, float cx, float cy, float cz);
    virtual void SpawnParticle(int32_t slot, float x, float y, float z);
    void SpawnBase(int32_t slot, float x, float y, float z);
    // Drops the pool and makes a new one of `count` zeroed slots.
    void ResizePool(int32_t count);
    bool CanSpawn() const { return remaining == -1 || remaining > lifeMax; }

    std::vector<TParticle> m_particles;
    int32_t m_count = 0;
    int32_t m_lastSlot = 0;
    std::vector<std::unique_ptr<CMotionPath>> m_paths;
};

// Kinds 1 and 2: random colours and directions.
struct TBurstParameters {
    int32_t startDelay = 0;
    float speedMin = 0, speedMax = 0;
    int32_t redMin = 0, greenMin = 0, blueMin = 0;
    int32_t redMax = 0, greenMax = 0, blueMax = 0;
};

// Kind 1: one burst after a delay; finished when nothing lives.
class CParticleBurstEmitter : public CParticleEmitter {
public:
    explicit CParticleBurstEmitter(const TEmitterSettings& settings);
    void SetBurst(const TBurstParameters& parameters);
    int32_t Update() override;
    void ComputeColours() override;

protected:
    void SpawnParticle(int32_t slot, float x, float y, float z) override;
    TBurstParameters m_burst;
    std::vector<int32_t> m_colours;
    bool m_burstDone = false;
};

// Kind 2: continuous spawning, its pixels plotted in the second pass.
class CParticleSprayEmitter : public CParticleBurstEmitter {
public:
    explicit CParticleSprayEmitter(const TEmitterSettings& settings);
    int32_t Update() override { return CParticleEmitter::Update(); }
    void DrawPixels(CParticleDrawTarget& target, int32_t flag, float cx, float cy, float cz) override;
};

// Kind 7's descriptor.
struct TImageEmitterParams {
    std::vector<int32_t> animations;
    int32_t animationList = 0;
    int32_t drawFlags = 0;
    int32_t depthOffset = 0;
    int32_t offsetX = 0, offsetY = 0;
    int32_t drawId = 0;
    int32_t headAnimation = -1;
    // -1 keeps the depth offset; any other value draws at offset 0.
    int32_t depthSwitch = -1;
    int32_t framePeriod = 1;
    std::vector<int32_t> tints;
    int32_t headTint = 0;
};

constexpr int32_t kImageEffectDrawFlag = 0x200;

// Kind 7: every particle an animation frame, played forwards as it ages.
class CImageParticleEmitter : public CParticleEmitter {
public:
    explicit CImageParticleEmitter(const TEmitterSettings& settings);
    ~CImageParticleEmitter() override;
    // Requests every animation; presets random tints.
    void SetImageParameters(const TImageEmitterParams& parameters);
    void ComputeColours() override {}
    void Draw(CParticleDrawTarget& target, int32_t flag, float cx, float cy, float cz) override;
    // The frame a particle of that life shows; never divides by 0.
    static int32_t FrameOfLife(int32_t frames, int32_t life, int32_t period);
    const TImageEmitterParams& Parameters() const { return m_parameters; }
    int32_t AnimationChoice(int32_t slot) const { return m_choices[size_t(slot)]; }
    int32_t Tint(int32_t slot) const { return m_tints[size_t(slot)]; }

protected:
    void SpawnParticle(int32_t slot, float x, float y, float z) override;

private:
    void ReleaseAnimations();
    TImageEmitterParams m_parameters;
    // Animation-cache slots, one per listed animation, -1 when missing.
    std::vector<int32_t> m_slots;
    int32_t m_headSlot = -1;
    std::vector<int32_t> m_choices;
    std::vector<int32_t> m_tints;
};

// Kind 8: bursts laid along the path at set-up; then only ages.
class CPathBurstEmitter : public CParticleEmitter {
public:
    // `settings.duration` is the number of groups.
    explicit CPathBurstEmitter(const TEmitterSettings& settings);
    void SetGroups(const TBurstParameters& colours);
    int32_t Update() override;
    void ComputeColours() override;

private:
    int32_t m_groups = 0;
    std::vector<int32_t> m_colours;
};

// Kind 3: a sprite's pixels trail along the path sampled at set-up, each
// pixel behind by its own delay.
class CSpriteTrailEmitter : public CParticleEmitter {
public:
    explicit CSpriteTrailEmitter(CMotionPath* source);
    // Samples `length` path positions; one particle per opaque pixel of the
    // 16-bit sprite. Length and step below 1 are taken as 1.
    void SetTrail(const TSprite* sprite, int32_t length, int32_t step);
    int32_t Update() override;
    void Project(float cx, float cy, float cz) override;
    void ComputeColours() override {}
    int32_t Length() const { return m_length; }
    int32_t Delay(int32_t slot) const { return m_delays[size_t(slot)]; }

protected:
    // The path's history and a delay for each of `count` particles.
    void SampleHistory(int32_t length, int32_t step, int32_t count);
    // Every delay falls by the step, not below 0.
    void StepDelays();

    int32_t m_length = 0;
    int32_t m_step = 1;
    int32_t m_elapsed = 0;
    // x, y, z per sampled position.
    std::vector<int32_t> m_history;
    std::vector<int32_t> m_delays;
};

// Kind 4: the trail of kind 3 whose pixels walk from sprite A's to sprite B's
// and change colour on the way.
class CSpriteMorphEmitter : public CSpriteTrailEmitter {
public:
    explicit CSpriteMorphEmitter(CMotionPath* source);
    // `is565` tells the pixel layout of both sprites.
    void SetMorph(const TSprite* a, const TSprite* b, int32_t length, int32_t step, bool is565);
    int32_t Update() override;
    // Updates that move a pixel from A to B.
    int32_t MoveUpdates() const { return m_moveUpdates; }

private:
    struct TMorphStep {
        float dx = 0, dy = 0;
        // Channels with 11 fraction bits.
        int32_t red = 0, green = 0, blue = 0;
        int32_t dRed = 0, dGreen = 0, dBlue = 0;
    };
    std::vector<TMorphStep> m_steps;
    int32_t m_moveUpdates = 0;
    int32_t m_moved = 0;
    bool m_is565 = true;
};

struct TGlowMorphParams {
    int32_t fadeIn = 0, fadeOut = 0;
    const TSprite* spriteA = nullptr;
    const TSprite* spriteB = nullptr;
    int32_t length = 1, step = 1;
    // Drawn centred on each particle; owned by the caller.
    const TSprite* glow = nullptr;
    bool is565 = true;
    // 0x20 mirrors x, 0x40 mirrors y.
    int32_t flags = 0;
};

constexpr int32_t kGlowMirrorX = 0x20;
constexpr int32_t kGlowMirrorY = 0x40;

// Kind 5: glows on the 8 x 8 cells of sprite A that move to sprite B's cells,
// fading in before and out after.
class CGlowMorphEmitter : public CSpriteTrailEmitter {
public:
    explicit CGlowMorphEmitter(CMotionPath* source);
    void SetGlowMorph(const TGlowMorphParams& parameters);
    int32_t Update() override;
    void Draw(CParticleDrawTarget& target, int32_t flag, float cx, float cy, float cz) override;
    // The particle's colour 0xRRGGBB as the current phase scales it.
    int32_t GlowColour(int32_t slot) const;
    int32_t Counter() const { return m_counter; }
    int32_t MoveUpdates() const { return m_moveUpdates; }

private:
    struct TGlowStep {
        float dx = 0, dy = 0;
        float red = 0, green = 0, blue = 0;
        float dRed = 0, dGreen = 0, dBlue = 0;
    };
    std::vector<TGlowStep> m_steps;
    int32_t m_depth = -10000;
    int32_t m_fadeIn = 0, m_fadeOut = 0;
    int32_t m_counter = 0;
    int32_t m_moveUpdates = 0;
    int32_t m_moved = 0;
    const TSprite* m_glow = nullptr;
};

// Kind 6: rings of particles on a spinning sphere around the source.
class CSpinningShellEmitter : public CParticleEmitter {
public:
    // `settings.count` is the number of arms; the pool holds one ring of
    // arms per update of a particle's life.
    explicit CSpinningShellEmitter(const TEmitterSettings& settings);
    // A random point on the sphere of that radius for each arm.
    void SetRadius(float radius);
    int32_t Update() override;
    void Project(float cx, float cy, float cz) override;
    void ComputeColours() override;
    int32_t Arms() const { return m_arms; }
    const float* Arm(int32_t arm) const { return &m_points[size_t(arm) * 3]; }

    float angle[3] = {0, 0, 0};
    float angularSpeed[3] = {0.015f, 0.025f, 0.01f};
    float angularAcceleration[3] = {0, 0, 0};

private:
    int32_t m_arms = 0;
    int32_t m_updates = 0;
    std::vector<float> m_points;
};

class CParticleSystemList {
public:
    CParticleSystemList() = default;
    ~CParticleSystemList();
    CParticleSystemList(const CParticleSystemList&) = delete;
    CParticleSystemList& operator=(const CParticleSystemList&) = delete;

    // Takes the emitter; its handle.
    int32_t Add(CParticleEmitter* emitter, int32_t updatesPerPulse);
    void UpdateAll();
    bool AdvanceAt(int32_t handle, int32_t n);
    bool Advance(const CParticleEmitter* emitter, int32_t n);
    void RemoveAt(int32_t handle);
    CParticleEmitter* GetAt(int32_t handle) const;
    void DrawSprites(CParticleDrawTarget& target, int32_t flag, int32_t scrollX, int32_t scrollY);
    void DrawPixels(CParticleDrawTarget& target, int32_t flag, int32_t scrollX, int32_t scrollY);
    int32_t AddFallingBurst(float x, float y, float z, float jitter, int32_t count, int32_t colour);
    int32_t AddStream(float x0, float y0, float z0, float x1, float y1, float z1, int32_t steps, int32_t colour);
    int32_t Capacity() const { return int32_t(m_emitters.size()); }

private:
    // Runs n updates; true when the emitter finished and was destroyed.
    bool RunUpdates(int32_t handle, int32_t n);
    void CameraPoint(int32_t scrollX, int32_t scrollY, float camera[3]) const;

    std::vector<CParticleEmitter*> m_emitters;
    std::vector<int32_t> m_updatesPerPulse;
};

extern CParticleSystemList* g_ParticleSystemList;
