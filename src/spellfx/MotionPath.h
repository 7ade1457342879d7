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
    kPathHoming = 10,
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

// Reads the type id and the path's record (null for `kNoPath`); an unknown
// id is a damaged save.
std::unique_ptr<CMotionPath> CreateMotionPath(TSaveStream& stream);

// The world point of an agent's map position and height.
void AgentWorldPoint(int32_t mapX, int32_t mapY, int32_t height, float out[3]);
