// Particle emitters: a fixed pool of particles spawned from a moving source
// path, moved by simple physics each update and projected to the screen,
// and the one list that owns, updates and draws every live emitter.
#pragma once

#include "spellfx/MotionPath.h"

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
