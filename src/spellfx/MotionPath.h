// The paths that move projectiles and glow trails: each pulse one step, the
// position read back as world floats (x east, y height, z depth). A saved
// path begins with its type id, by which `CreateMotionPath` builds it again.
#pragma once

#include <cstdint>
#include <memory>

class TSaveStream;

enum : int32_t {
    // Written in place of a path record by a projectile without one.
    kNoPath = -1,
    kPathBallistic = 0,
    kPathHelix = 4,
    kPathBraid = 5,
    kPathHoming = 10,
    kPathSpiral = 11,
};

class CMotionPath {
public:
    virtual ~CMotionPath() = default;
    virtual int32_t Type() const = 0;
    virtual void Step() = 0;
    void GetPosition(float& x, float& y, float& z) const
    {
        x = position[0];
        y = position[1];
        z = position[2];
    }
    // The type id, then the path's own fields.
    virtual void Save(TSaveStream& stream) const;
    virtual void Load(TSaveStream& stream);

    float position[3] = {0, 0, 0};
};

// Constant velocity from a start point.
class CBallisticPath : public CMotionPath {
public:
    CBallisticPath() = default;
    CBallisticPath(float x, float y, float z, float vx, float vy, float vz);
    int32_t Type() const override { return kPathBallistic; }
    void Step() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    float velocity[3] = {0, 0, 0};
};

// Flies at a fixed speed towards an agent's middle, wherever it goes; keeps
// its last heading once the agent is gone.
class CHomingPath : public CMotionPath {
public:
    CHomingPath() = default;
    CHomingPath(float x, float y, float z, float speed, int32_t agent);
    int32_t Type() const override { return kPathHoming; }
    void Step() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    float speed = 0;
    int32_t agent = -1;
    float heading[3] = {0, 0, 0};
};

// Turns about a line from a start to an end point: the centre moves a
// step a pulse and keeps going past the end; the point circles it at a
// radius that grows by a step, in the plane of two axes across the line.
// Saved as the type id, twelve parameters (the step count an int32) and the
// axes, the centre's step and the point.
class CHelixPath : public CMotionPath {
public:
    CHelixPath() = default;
    CHelixPath(const float start[3], const float end[3], int32_t steps, float radius, float radiusStep,
               float angleStep, float angle);
    int32_t Type() const override { return kPathHelix; }
    void Step() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    // P0..P11; P0-P2 is the moving centre.
    float parameters[12] = {};
    int32_t steps = 1;
    float u[3] = {1, 0, 0}, w[3] = {0, 1, 0}, centreStep[3] = {0, 0, 0};

protected:
    // The axes and the centre's step from the parameters.
    void Frame();
    void WriteParameters(TSaveStream& stream) const;
    void ReadParameters(TSaveStream& stream);
};

// Swings to and fro across the line while the swing's direction turns.
class CBraidPath : public CHelixPath {
public:
    CBraidPath() = default;
    CBraidPath(const float start[3], const float end[3], int32_t steps, float amplitude, float phaseStep,
               float phase, float turnStep, float turn);
    int32_t Type() const override { return kPathBraid; }
    void Step() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    float swing = 0;
    float swingPhase = 0;
};

// Circles a centre on the ground at a fixed height, the radius growing.
class CSpiralPath : public CMotionPath {
public:
    CSpiralPath() = default;
    CSpiralPath(float x, float height, float z, float radius, float radiusStep, float angle, float angleStep);
    int32_t Type() const override { return kPathSpiral; }
    void Step() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    float parameters[12] = {};
};

// Reads the type id and the path's record (null for `kNoPath`); an unknown
// id is a damaged save.
std::unique_ptr<CMotionPath> CreateMotionPath(TSaveStream& stream);

// The world point of an agent's map position and height.
void AgentWorldPoint(int32_t mapX, int32_t mapY, int32_t height, float out[3]);
