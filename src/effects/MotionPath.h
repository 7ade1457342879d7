// Motion paths: small objects that move one point through the world a step
// a tick and tell where it is (world floats: x east, y height, z depth).
// Projectiles, particle emitters, visual spells and sprite animations each
// own one. Twelve kinds share a record of twelve 4-byte parameters P0..P11;
// a saved path is its type id, the twelve words and the kind's further
// fields, and `CreateMotionPath` builds it again from them.
#pragma once

#include "core/Hook.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

class TSaveStream;

enum : int32_t {
    // Written in place of a path record by an owner without one.
    kNoPath = -1,
    kPathBallistic = 0,
    kPathOrbit = 1,
    kPathFixed = 2,
    kPathSeekPoint = 3,
    kPathHelix = 4,
    kPathBraid = 5,
    kPathWobble = 6,
    kPathSpline = 7,
    kPathAgentOffset = 8,
    kPathCursor = 9,
    kPathHoming = 10,
    kPathSpiral = 11,
    kPathKindCount = 12,
};

constexpr int32_t kPathParameterCount = 12;
// The most points a loaded spline takes.
constexpr int32_t kMaxSplinePoints = 65536;
// The most carried paths a loaded path holds one inside the other.
constexpr int32_t kMaxCarriedPathDepth = 8;

// One 4-byte parameter, a float or an int32.
struct TPathWord {
    uint32_t bits = 0;
    TPathWord() = default;
    TPathWord(float value) : bits(std::bit_cast<uint32_t>(value)) {}
    TPathWord(double value) : bits(std::bit_cast<uint32_t>(float(value))) {}
    TPathWord(int32_t value) : bits(uint32_t(value)) {}
};

class CMotionPath {
public:
    virtual ~CMotionPath() = default;
    virtual int32_t Type() const = 0;
    // Copies the words into P0..P11 and derives the kind's further fields.
    virtual void Init(const TPathWord (&words)[kPathParameterCount]);
    virtual void Step() = 0;
    virtual void GetPosition(float& x, float& y, float& z) = 0;
    // A copy of the record and further fields; a spline shares its points
    // and a carried path its inner path with the original.
    virtual std::unique_ptr<CMotionPath> Clone() const = 0;
    // The type id, the twelve words, then the further fields.
    virtual void Save(TSaveStream& stream) const;
    // Everything after the type id.
    virtual void Load(TSaveStream& stream);

    float P(int i) const { return std::bit_cast<float>(m_p[i]); }
    int32_t IntP(int i) const { return int32_t(m_p[i]); }
    void SetP(int i, float value) { m_p[i] = std::bit_cast<uint32_t>(value); }
    void SetIntP(int i, int32_t value) { m_p[i] = uint32_t(value); }

protected:
    uint32_t m_p[kPathParameterCount] = {};
};

// Kind 0: position P0-P2, velocity P3-P5, acceleration P6-P8.
class CBallisticPath : public CMotionPath {
public:
    CBallisticPath() = default;
    CBallisticPath(float x, float y, float z, float vx, float vy, float vz, float ax = 0, float ay = 0, float az = 0);
    int32_t Type() const override { return kPathBallistic; }
    void Step() override;
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CBallisticPath>(*this); }
};

// Kind 1: about the centre P0-P2 at radius P3, azimuth P4 and elevation P5
// turning by P6 and P7 a step.
class COrbitPath : public CMotionPath {
public:
    COrbitPath() = default;
    COrbitPath(float cx, float cy, float cz, float radius, float azimuth, float elevation, float azimuthStep,
               float elevationStep);
    int32_t Type() const override { return kPathOrbit; }
    void Step() override;
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<COrbitPath>(*this); }
};

// Kind 2: stands at P0-P2.
class CFixedPath : public CMotionPath {
public:
    CFixedPath() = default;
    CFixedPath(float x, float y, float z);
    int32_t Type() const override { return kPathFixed; }
    void Step() override {}
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CFixedPath>(*this); }
};

// Kind 3: position P0-P2 and velocity P3-P5 swing in towards the target
// P6-P8, damped, without end.
class CSeekPointPath : public CMotionPath {
public:
    int32_t Type() const override { return kPathSeekPoint; }
    void Step() override;
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CSeekPointPath>(*this); }
};

// Kind 4: a centre moving from P0-P2 towards P3-P5 in P6 (int32) steps and
// on past it; the point circles it at radius P7 (growing by P8), at angle
// P10 turning by P9, in the plane of the axes u and w across the line.
class CHelixPath : public CMotionPath {
public:
    CHelixPath() = default;
    CHelixPath(const float start[3], const float end[3], int32_t steps, float radius, float radiusStep,
               float angleStep, float angle);
    int32_t Type() const override { return kPathHelix; }
    void Init(const TPathWord (&words)[kPathParameterCount]) override;
    void Step() override;
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CHelixPath>(*this); }
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    float u[3] = {1, 0, 0}, w[3] = {0, 1, 0}, centreStep[3] = {0, 0, 0}, output[3] = {0, 0, 0};

protected:
    // The centre's step and the axes from P0-P6; the output at the start.
    void Frame();
};

// Kind 5: swings across the line (amplitude P7, phase step P8, first phase
// P9) while the swing's direction P11 turns by P10.
class CBraidPath : public CHelixPath {
public:
    CBraidPath() = default;
    CBraidPath(const float start[3], const float end[3], int32_t steps, float amplitude, float phaseStep, float phase,
               float turnStep, float turn);
    int32_t Type() const override { return kPathBraid; }
    void Init(const TPathWord (&words)[kPathParameterCount]) override;
    void Step() override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CBraidPath>(*this); }
    // The output position follows the two swing values on disk.
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    float swing = 0;
    float swingPhase = 0;
};

// Kind 6, by the mode P9: 1 wobbles about the rest point P0-P2 (x and z
// by amplitudes P5, P6 at phase P7 + offsets P3, P4; P8 the phase step),
// 2 flies as kind 0; any other mode stands and reports nothing. In mode 1
// GetPosition moves the phase by P8 as Step does.
class CWobblePath : public CMotionPath {
public:
    int32_t Type() const override { return kPathWobble; }
    void Step() override;
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CWobblePath>(*this); }
};

// Kind 7: a Catmull-Rom spline through its points, t running 0 to 1 in the
// step count's steps and standing at the end. P0 is the point count; the
// points are shared with clones.
class CSplinePath : public CMotionPath {
public:
    CSplinePath() = default;
    // Without keepEnds the first and last points are doubled, so that the
    // curve runs from the first given point to the last.
    CSplinePath(int32_t count, const float* points, int32_t keepEnds, int32_t steps);
    int32_t Type() const override { return kPathSpline; }
    void Step() override;
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CSplinePath>(*this); }
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    int32_t PointCount() const { return m_points ? int32_t(m_points->size() / 3) : 0; }
    const float* Points() const { return m_points ? m_points->data() : nullptr; }

    float t = 0;
    float tStep = 0;

private:
    std::shared_ptr<std::vector<float>> m_points;
};

// The uniform Catmull-Rom spline (tension one half) through `count` points
// at t, clamped to [0, 1]; fewer than four points give the last but one.
void EvaluateCatmullRom(float t, int32_t count, const float* points, float out[3]);

// Kinds 8 and 9 carry an inner path, which they step, and add a point to
// its position. P0 stands for the inner path and is saved as 0.
class CCarriedPath : public CMotionPath {
public:
    void Step() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    const CMotionPath* Inner() const { return m_inner.get(); }

protected:
    void InnerPosition(float out[3]);

    std::shared_ptr<CMotionPath> m_inner;
};

// Kind 8: the inner path about agent P1 (int32), offset by P2-P4.
class CAgentOffsetPath : public CCarriedPath {
public:
    CAgentOffsetPath() = default;
    CAgentOffsetPath(std::shared_ptr<CMotionPath> inner, int32_t agent, float dx, float dy, float dz);
    int32_t Type() const override { return kPathAgentOffset; }
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CAgentOffsetPath>(*this); }
};

// Kind 9: the inner path on the upright plane through the screen centre,
// moved with the cursor.
class CCursorPath : public CCarriedPath {
public:
    CCursorPath() = default;
    explicit CCursorPath(std::shared_ptr<CMotionPath> inner);
    int32_t Type() const override { return kPathCursor; }
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CCursorPath>(*this); }
};

// Kind 10: from P0-P2 at speed P3 towards agent P4 (int32), turning
// towards it a tenth of the way a step; straight on once it is gone.
class CHomingPath : public CMotionPath {
public:
    CHomingPath() = default;
    CHomingPath(float x, float y, float z, float speed, int32_t agent);
    int32_t Type() const override { return kPathHoming; }
    void Init(const TPathWord (&words)[kPathParameterCount]) override;
    void Step() override;
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CHomingPath>(*this); }
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float speed = 0;
};

// Kind 11: circles the centre (P0, P2) at height P1, the radius P3 growing
// by P4 and the angle P5 by P6 a step.
class CSpiralPath : public CMotionPath {
public:
    CSpiralPath() = default;
    CSpiralPath(float x, float height, float z, float radius, float radiusStep, float angle, float angleStep);
    int32_t Type() const override { return kPathSpiral; }
    void Init(const TPathWord (&words)[kPathParameterCount]) override;
    void Step() override;
    void GetPosition(float& x, float& y, float& z) override;
    std::unique_ptr<CMotionPath> Clone() const override { return std::make_unique<CSpiralPath>(*this); }
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    float position[3] = {0, 0, 0};
};

// Reads the type id and builds the path from the rest: null for `kNoPath`
// and for an unknown id (after reading the id alone). A record cut short is
// a damaged save.
std::unique_ptr<CMotionPath> CreateMotionPath(TSaveStream& stream);

// What the paths ask of the agents and the player: an agent's world point
// (its map point with its walk offset and its height), the point a homing
// path aims at (raised by half its live cube), and the view origin and
// mouse point. Each answers false when there is nothing to ask.
struct TMotionPathHooks {
    static constexpr char kHookTable[] = "motion paths";
    KEL_HOOK(agentWorldPoint, bool(int32_t agent, float* point));
    KEL_HOOK(agentAimPoint, bool(int32_t agent, float* point));
};
extern TMotionPathHooks g_MotionPathHooks;

struct TCursorPathHooks {
    static constexpr char kHookTable[] = "cursor path";
    // False without a player view or mouse.
    KEL_HOOK(viewAndMouse, bool(int32_t* viewX, int32_t* viewY, int32_t* mouseX, int32_t* mouseY));
};
extern TCursorPathHooks g_CursorPathHooks;

