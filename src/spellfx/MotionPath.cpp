#include "spellfx/MotionPath.h"

#include "agents/AgentManager.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/SaveStream.h"

#include <cmath>
#include <cstring>

namespace {

void PathPutInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

int32_t PathGetInt(TSaveStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: a projectile path cut short");
    return GetLE32(bytes);
}

void PathPutFloat(TSaveStream& stream, float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PathPutInt(stream, bits);
}

float PathGetFloat(TSaveStream& stream)
{
    const int32_t bits = PathGetInt(stream);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

void AgentWorldPoint(int32_t mapX, int32_t mapY, int32_t height, float out[3])
{
    const int32_t z = 2 * (65536 - mapY);
    out[0] = float(mapX - z / 2);
    out[1] = float(height);
    out[2] = float(z);
}

void CMotionPath::Save(TSaveStream& stream) const
{
    PathPutInt(stream, Type());
    for (float value : position)
        PathPutFloat(stream, value);
}

void CMotionPath::Load(TSaveStream& stream)
{
    for (float& value : position)
        value = PathGetFloat(stream);
}

CBallisticPath::CBallisticPath(float x, float y, float z, float vx, float vy, float vz)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    velocity[0] = vx;
    velocity[1] = vy;
    velocity[2] = vz;
}

void CBallisticPath::Step()
{
    for (int i = 0; i < 3; ++i)
        position[i] += velocity[i];
}

void CBallisticPath::Save(TSaveStream& stream) const
{
    CMotionPath::Save(stream);
    for (float value : velocity)
        PathPutFloat(stream, value);
}

void CBallisticPath::Load(TSaveStream& stream)
{
    CMotionPath::Load(stream);
    for (float& value : velocity)
        value = PathGetFloat(stream);
}

CHomingPath::CHomingPath(float x, float y, float z, float speedValue, int32_t target)
    : speed(speedValue), agent(target)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
}

void CHomingPath::Step()
{
    if (const CAgent* target = AgentAt(agent)) {
        float aim[3];
        AgentWorldPoint(target->TrueX(), target->TrueY(), target->Height + 32, aim);
        float d[3] = {aim[0] - position[0], aim[1] - position[1], aim[2] - position[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (length > 0.001f)
            for (int i = 0; i < 3; ++i)
                heading[i] = d[i] / length;
    }
    for (int i = 0; i < 3; ++i)
        position[i] += heading[i] * speed;
}

void CHomingPath::Save(TSaveStream& stream) const
{
    CMotionPath::Save(stream);
    PathPutFloat(stream, speed);
    PathPutInt(stream, agent);
    for (float value : heading)
        PathPutFloat(stream, value);
}

void CHomingPath::Load(TSaveStream& stream)
{
    CMotionPath::Load(stream);
    speed = PathGetFloat(stream);
    agent = PathGetInt(stream);
    for (float& value : heading)
        value = PathGetFloat(stream);
}

std::unique_ptr<CMotionPath> CreateMotionPath(TSaveStream& stream)
{
    const int32_t type = PathGetInt(stream);
    std::unique_ptr<CMotionPath> path;
    if (type == kNoPath)
        return path;
    if (type == kPathBallistic)
        path = std::make_unique<CBallisticPath>();
    else if (type == kPathHoming)
        path = std::make_unique<CHomingPath>();
    else
        FatalError("Damaged save file: projectile path of type %d", int(type));
    path->Load(stream);
    return path;
}
