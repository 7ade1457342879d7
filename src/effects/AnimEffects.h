// Animated effects: an animation played at a point of the world (a flash
// where a spell lands, smoke, a flickering light, a bolt, an animation that
// follows a creature). Every effect joins the one list on construction; the
// list steps it each tick, draws it each frame, deletes it when it ends and
// saves all of them with the game.
#pragma once

#include "graphics/SpriteSorter.h"

#include <cstdint>
#include <vector>

class TSaveStream;
struct TImageRecord;
struct TAnimationFrame;

// Effect flags.
enum : int32_t {
    kAnimEffectCentred = 0x1,
    kAnimEffectDirect = 0x2,
    kAnimEffectBackwards = 0x4,
    kAnimEffectFrameCube = 0x8,
};

// Draw flags.
enum : int32_t {
    kAnimEffectUncovered = 0x200000,
    kAnimEffectAlpha = 0x800000,
};

// Kind ids, as saved.
enum : int32_t {
    kAnimKindLine = 2,
    kAnimKindSimple = 3,
    kAnimKindUncovered = 4,
    kAnimKindAlpha = 5,
    kAnimKindLit = 6,
    kAnimKindLight = 7,
    kAnimKindBolt = 8,
    kAnimKindDelayed = 9,
    kAnimKindDelayed2 = 10,
    kAnimKindNpc = 11,
};

constexpr int32_t kAnimEffectIdBase = 724000;
constexpr int32_t kAnimEffectDirectDepth = -31001;

// Reads or writes the saved record one 4-byte field at a time.
class TEffectFieldVisitor {
public:
    virtual ~TEffectFieldVisitor() = default;
    virtual void Int(int32_t& value) = 0;
    virtual void Float(float& value) = 0;
    // A word that held a pointer: written as 0, skipped on reading.
    void Pointer()
    {
        int32_t zero = 0;
        Int(zero);
    }
};

class CAnimEffect {
public:
    virtual ~CAnimEffect();
    CAnimEffect(const CAnimEffect&) = delete;
    CAnimEffect& operator=(const CAnimEffect&) = delete;

    // The record (object size − 4 bytes).
    void Save(TSaveStream& stream);
    // Reads the record and rebuilds what points into the running game.
    void Load(TSaveStream& stream);
    // One tick; 0 when the effect has ended.
    virtual int Update() = 0;
    virtual void Draw();

    void SetPosition(float x, float y, float z);
    // Frame n modulo the frame count; null without an animation.
    TImageRecord* GetFrameImage(int32_t n) const;
    const TAnimationFrame* GetFrame(int32_t n) const;
    void SetAnimation(int32_t animation, int32_t list);
    void CentreOnFrame();
    void SetCubeFromFrame();
    // Turns a simple effect into kind 4 or 5 (draw flags and mode with it).
    void SetKind(int32_t kind);

    // The saved record, in its order.
    int32_t m_slot = -1;
    int32_t m_slotList = -1;
    int32_t m_cube = -1;
    int32_t m_frameCount = 0;
    int32_t m_above = 0;
    int32_t m_animation = -1;
    int32_t m_list = -1;
    int32_t m_objectSize = 0;
    int32_t m_kind = 0;
    float m_x = 0, m_y = 0, m_z = 0;
    float m_vx = 0, m_vy = 0, m_vz = 0;
    int32_t m_frame = 0;
    CSortSprite m_sort;
    int32_t m_index = -1;
    int32_t m_intensity = 255;
    int32_t m_drawFlags = 0;
    int32_t m_drawMode = 0;
    int32_t m_offsetX = 0, m_offsetY = 0;
    int32_t m_flags = 0;
    int32_t m_repeats = 0;
    int32_t m_startDelay = 0;

protected:
    CAnimEffect(int32_t kind, int32_t objectSize);
    // The kind's fields after the base record.
    virtual void KindFields(TEffectFieldVisitor&) {}
    // The standard step of kinds 3, 4, 5, 6 and 11; 0 at the end.
    int StandardStep(int32_t& remaining);
    // Requests the animation and its cube, sets the frame count.
    void TakeAnimation(int32_t animation, int32_t list);
    // The offsets and flags, then the animation, started at its last frame
    // when played backwards.
    void StartAnimation(int32_t animation, int32_t list, int32_t offsetX, int32_t offsetY, int32_t flags);
    // With the centred flag, moves the point so the first frame's picture is
    // centred on it.
    void CentreOnFirstFrame(float& x, float& y) const;
    void ReleaseAnimation();
    void FreeCube();

private:
    friend class CAnimEffectList;
    void Fields(TEffectFieldVisitor& visitor);
};

class CAnimEffectList {
public:
    // The effect's slot; -1 while loading (the loader places the effect).
    static int32_t Add(CAnimEffect* effect);
    static void Update();
    static void DrawBelow();
    static void DrawAbove();
    static void Save(TSaveStream& stream);
    static void Load(TSaveStream& stream);
    // Reads a block as Load would and keeps nothing.
    static void Check(TSaveStream& stream);
    // Every effect deleted, the array freed.
    static void Clear();

    static int32_t SlotCount();
    static CAnimEffect* At(int32_t slot);
    static int32_t Count();
    static bool Loading();
    // Clears the effect's slot (its destructor).
    static void Forget(const CAnimEffect* effect);
};

// Kind 3: the common animated effect (4 and 5 by SetKind).
class CSimpleAnimEffect : public CAnimEffect {
public:
    CSimpleAnimEffect(float x, float y, float z, int32_t animation, int32_t list, int32_t offsetX, int32_t offsetY,
                      int32_t flags, int32_t remainingTicks = -1);
    int Update() override;
    void Draw() override;

    int32_t m_remaining = -1;

protected:
    explicit CSimpleAnimEffect(int32_t kind, int32_t objectSize) : CAnimEffect(kind, objectSize) {}
    void KindFields(TEffectFieldVisitor& visitor) override;
    friend CAnimEffect* MakeAnimEffectOfKind(int32_t kind);
};

class CUncoveredAnimEffect : public CSimpleAnimEffect {
public:
    CUncoveredAnimEffect(float x, float y, float z, int32_t animation, int32_t list, int32_t offsetX,
                         int32_t offsetY, int32_t flags, int32_t remainingTicks = -1);
};

class CAlphaAnimEffect : public CSimpleAnimEffect {
public:
    CAlphaAnimEffect(float x, float y, float z, int32_t animation, int32_t list, int32_t offsetX, int32_t offsetY,
                     int32_t flags, int32_t remainingTicks = -1);
};

class CLitAnimEffect : public CAnimEffect {
public:
    CLitAnimEffect(const char* light, float x, float y, float z, int32_t animation, int32_t list, int32_t offsetX,
                   int32_t offsetY, int32_t flags);
    int Update() override;
    void Draw() override;

    int32_t m_remaining = -1;
    int32_t m_light = -1;
    int32_t m_lightPoint[3] = {-100000, -100000, -100000};

private:
    CLitAnimEffect() : CAnimEffect(kAnimKindLit, 128) {}
    void KindFields(TEffectFieldVisitor& visitor) override;
    friend CAnimEffect* MakeAnimEffectOfKind(int32_t kind);
};

class CLightEffect : public CAnimEffect {
public:
    CLightEffect(const char* light, float x, float y, float z, int32_t frames, int32_t flags);
    int Update() override;
    void Draw() override;

    int32_t m_light = -1;

private:
    CLightEffect() : CAnimEffect(kAnimKindLight, 112) {}
    void KindFields(TEffectFieldVisitor& visitor) override;
    friend CAnimEffect* MakeAnimEffectOfKind(int32_t kind);
};

class CBoltEffect : public CAnimEffect {
public:
    CBoltEffect(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, int32_t colour,
                int32_t lineValue, int32_t frames);
    int Update() override;
    void Draw() override;

    int32_t m_from[3] = {0, 0, 0};
    int32_t m_to[3] = {0, 0, 0};
    int32_t m_colour = 0;
    int32_t m_lineValue = 0;
    int32_t m_framesLeft = 0;

private:
    CBoltEffect() : CAnimEffect(kAnimKindBolt, 144) {}
    void KindFields(TEffectFieldVisitor& visitor) override;
    friend CAnimEffect* MakeAnimEffectOfKind(int32_t kind);
};

// Kinds 9 and 10: play once at a point, launching a projectile on tick 2.
class CDelayedAnimEffect : public CAnimEffect {
public:
    CDelayedAnimEffect(float x, float y, float z, int32_t animation, int32_t list, int32_t startDelay,
                       int32_t launchValue);
    int Update() override;
    void Draw() override;

    int32_t m_remaining = -1;
    int32_t m_ticks = 0;
    int32_t m_launch = 0;

protected:
    explicit CDelayedAnimEffect(int32_t kind) : CAnimEffect(kind, 120) {}
    void KindFields(TEffectFieldVisitor& visitor) override;
    friend CAnimEffect* MakeAnimEffectOfKind(int32_t kind);
};

class CDelayedAnimEffect2 : public CDelayedAnimEffect {
public:
    CDelayedAnimEffect2(float x, float y, float z, int32_t animation, int32_t list, int32_t startDelay,
                        int32_t launchValue);

private:
    CDelayedAnimEffect2() : CDelayedAnimEffect(kAnimKindDelayed2) {}
    friend CAnimEffect* MakeAnimEffectOfKind(int32_t kind);
};

class CNpcAnimEffect : public CAnimEffect {
public:
    CNpcAnimEffect(int32_t agent, int32_t animation, int32_t list, int32_t offsetX, int32_t offsetY, int32_t flags);
    int Update() override;
    void Draw() override;

    int32_t m_remaining = -1;
    int32_t m_agent = -1;

private:
    CNpcAnimEffect() : CAnimEffect(kAnimKindNpc, 116) {}
    void KindFields(TEffectFieldVisitor& visitor) override;
    friend CAnimEffect* MakeAnimEffectOfKind(int32_t kind);
    bool FollowAgent();
};

class CLineAnimEffect : public CAnimEffect {
public:
    CLineAnimEffect(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t targetZ, float speed);
    int Update() override;

    int32_t m_phase = 0;
    int32_t m_ticks = 0;
    int32_t m_start[3] = {0, 0, 0};
    int32_t m_end[2] = {0, 0};
    int32_t m_targetZ = 0;
    float m_step[2] = {0, 0};
    float m_path[2] = {0, 0};

private:
    CLineAnimEffect() : CAnimEffect(kAnimKindLine, 156) {}
    void KindFields(TEffectFieldVisitor& visitor) override;
    friend CAnimEffect* MakeAnimEffectOfKind(int32_t kind);
};

// A bare object of a saved kind id (2..11) for the loader; null otherwise.
CAnimEffect* MakeAnimEffectOfKind(int32_t kind);
