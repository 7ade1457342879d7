/*
 * Moves a point one step per call along a straight, homing, helical, braided or spiral course, and
 * saves that motion so that it resumes where it stood. A constructor derives the starting state,
 * Step advances it and leaves the result in position. Save writes the type id first;
 * CreateMotionPath consumes that id to choose the class, then calls Load, which reads the
 * remaining fields in the order Save wrote them. Derived state such as axes and running phases is
 * stored too, not worked out again on loading.
 */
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
    // The bit pattern is stored, not a rounded number, so a value comes back exactly: 1.0f travels
    // as 0x3F800000.
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PathPutInt(stream, bits);
}

float PathGetFloat(TSaveStream& stream)
{
    const int32_t bits = PathGetInt(stream);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // A NaN or infinity from a damaged file would spread through each later step, so it becomes 0.
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

void AgentWorldPoint(int32_t mapX, int32_t mapY, int32_t height, float out[3])
{
    // Map y runs against world depth, and x is sheared by half the depth. Map point (2000, 65036)
    // gives z = 2 * 500 = 1000 and x = 2000 - 500 = 1500. As z is even, the halving loses nothing.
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
    // The type id is not read here: whoever calls Load must have taken it from the stream already.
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
    // The agent is looked up again at each step, so the path follows its movement. If it is gone
    // before the first step, heading is still zero and the point stays where it is.
    if (const CAgent* target = AgentAt(agent)) {
        float aim[3];
        AgentWorldPoint(target->TrueX(), target->TrueY(), target->Height + 32, aim);
        float d[3] = {aim[0] - position[0], aim[1] - position[1], aim[2] - position[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Practically on the aim point, the direction would come from a division by almost
        // nothing; the old heading is kept instead.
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

// --- About a line ---

CHelixPath::CHelixPath(const float start[3], const float end[3], int32_t stepCount, float radius, float radiusStep,
                       float angleStep, float angle)
    : steps(stepCount)
{
    // Slots 0-2 take the start and 3-5 the end. Slot 6 stays unused in memory: its place in the
    // saved record belongs to steps, which is an integer.
    for (int i = 0; i < 3; ++i) {
        parameters[i] = start[i];
        parameters[3 + i] = end[i];
    }
    parameters[7] = radius;
    parameters[8] = radiusStep;
    parameters[9] = angleStep;
    parameters[10] = angle;
    // Has to run before any Step, because Step moves slots 0-2 and the line could no longer be
    // measured from its start.
    Frame();
    for (int i = 0; i < 3; ++i)
        position[i] = start[i];
}

void CHelixPath::Frame()
{
    // No steps would divide by zero: the centre then stands.
    for (int i = 0; i < 3; ++i)
        centreStep[i] = steps != 0 ? (parameters[3 + i] - parameters[i]) / float(steps) : 0.0f;
    const float* d = centreStep;
    // A line along z gets fixed axes. The general method below fails for it: with n = (0, 0, 1), a
    // equals n, and nothing is left once the part along n is removed.
    if (std::fabs(d[0]) < 0.001f && std::fabs(d[1]) < 0.001f) {
        const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        std::memcpy(u, x, sizeof u);
        std::memcpy(w, y, sizeof w);
        return;
    }
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float n[3] = {d[0] / length, d[1] / length, d[2] / length};
    // A quarter turn of n in the x-y plane gives a vector that leans away from the line;
    // subtracting its part along n makes it perpendicular. For n = (1, 0, 0), a is (0, 1, 0), dot
    // is 0, u is (0, 1, 0) and w becomes (0, 0, -1).
    const float a[3] = {-n[1], n[0], n[2]};
    const float dot = a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
    float v[3] = {a[0] - dot * n[0], a[1] - dot * n[1], a[2] - dot * n[2]};
    const float vLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (float& value : v)
        value = vLength > 0.0f ? value / vLength : 0.0f;
    std::memcpy(u, v, sizeof u);
    // The cross product of two perpendicular unit vectors, so w has unit length too and the turn
    // is a circle, not an ellipse.
    w[0] = u[1] * n[2] - u[2] * n[1];
    w[1] = u[2] * n[0] - u[0] * n[2];
    w[2] = u[0] * n[1] - u[1] * n[0];
}

void CHelixPath::Step()
{
    // The centre moves first, then the point is placed with the current angle and radius, and only
    // then do these advance. With radius 10, radius step 2 and angle 0, the first step lands 10
    // along u from the moved centre and the second uses radius 12.
    float* p = parameters;
    for (int i = 0; i < 3; ++i) {
        p[i] += centreStep[i];
        position[i] = p[i] + p[7] * (std::cos(p[10]) * u[i] + std::sin(p[10]) * w[i]);
    }
    p[10] += p[9];
    p[7] += p[8];
}

void CHelixPath::WriteParameters(TSaveStream& stream) const
{
    // Type is virtual, so a braid saved through here writes its own id. ReadParameters has no
    // matching read.
    PathPutInt(stream, Type());
    for (int i = 0; i < 12; ++i)
        if (i == 6)
            PathPutInt(stream, steps);
        else
            PathPutFloat(stream, parameters[i]);
}

void CHelixPath::ReadParameters(TSaveStream& stream)
{
    for (int i = 0; i < 12; ++i)
        if (i == 6)
            steps = PathGetInt(stream);
        else
            parameters[i] = PathGetFloat(stream);
}

void CHelixPath::Save(TSaveStream& stream) const
{
    WriteParameters(stream);
    for (const float* values : {u, w, centreStep, static_cast<const float*>(position)})
        for (int i = 0; i < 3; ++i)
            PathPutFloat(stream, values[i]);
}

void CHelixPath::Load(TSaveStream& stream)
{
    // The axes must come from the stream: slots 0-2 now hold the moved centre, from which Frame
    // would derive a different step.
    ReadParameters(stream);
    for (float* values : {u, w, centreStep, static_cast<float*>(position)})
        for (int i = 0; i < 3; ++i)
            values[i] = PathGetFloat(stream);
}

CBraidPath::CBraidPath(const float start[3], const float end[3], int32_t stepCount, float amplitude,
                       float phaseStep, float phase, float turnStep, float turn)
    : CHelixPath(start, end, stepCount, amplitude, phaseStep, phase, turnStep)
{
    // Slots 8 to 10 mean something else than in a helix: phase step, starting phase and turn step.
    // Slot 11, the turn, is the braid's own.
    parameters[7] = amplitude;
    parameters[8] = phaseStep;
    parameters[9] = phase;
    parameters[10] = turnStep;
    parameters[11] = turn;
    swingPhase = phase;
    swing = amplitude * std::sin(phase);
}

void CBraidPath::Step()
{
    float* p = parameters;
    // Phase and turn advance before the point is placed, the reverse of the helix. With amplitude
    // 10, phase 0 and a phase step of a quarter circle, the swings are 10, 0, -10, 0. Slot 9 keeps
    // the starting phase; swingPhase carries the running one.
    swingPhase += p[8];
    swing = p[7] * std::sin(swingPhase);
    p[11] += p[10];
    for (int i = 0; i < 3; ++i) {
        p[i] += centreStep[i];
        position[i] = p[i] + swing * (std::cos(p[11]) * u[i] + std::sin(p[11]) * w[i]);
    }
}

void CBraidPath::Save(TSaveStream& stream) const
{
    WriteParameters(stream);
    for (const float* values : {u, w, centreStep})
        for (int i = 0; i < 3; ++i)
            PathPutFloat(stream, values[i]);
    // The swing pair stands between the axes and the position, so the helix's Save and Load cannot
    // serve here.
    PathPutFloat(stream, swing);
    PathPutFloat(stream, swingPhase);
    for (float value : position)
        PathPutFloat(stream, value);
}

void CBraidPath::Load(TSaveStream& stream)
{
    ReadParameters(stream);
    for (float* values : {u, w, centreStep})
        for (int i = 0; i < 3; ++i)
            values[i] = PathGetFloat(stream);
    swing = PathGetFloat(stream);
    swingPhase = PathGetFloat(stream);
    for (float& value : position)
        value = PathGetFloat(stream);
}

// --- The flat spiral ---

CSpiralPath::CSpiralPath(float x, float height, float z, float radius, float radiusStep, float angle,
                         float angleStep)
{
    const float values[7] = {x, height, z, radius, radiusStep, angle, angleStep};
    std::memcpy(parameters, values, sizeof values);
    // Puts the point on the circle at once and advances the state: with centre x 100, radius 10,
    // radius step 2 and angle 0, the position starts at x 110 and the next Step uses radius 12.
    Step();
}

void CSpiralPath::Step()
{
    float* p = parameters;
    position[0] = p[0] + p[3] * std::cos(p[5]);
    position[1] = p[1];
    position[2] = p[2] + p[3] * std::sin(p[5]);
    p[3] += p[4];
    p[5] += p[6];
}

void CSpiralPath::Save(TSaveStream& stream) const
{
    PathPutInt(stream, Type());
    // All twelve slots are written though seven are in use; Load counts on the same length.
    for (float value : parameters)
        PathPutFloat(stream, value);
    for (float value : position)
        PathPutFloat(stream, value);
}

void CSpiralPath::Load(TSaveStream& stream)
{
    for (float& value : parameters)
        value = PathGetFloat(stream);
    for (float& value : position)
        value = PathGetFloat(stream);
}

std::unique_ptr<CMotionPath> CreateMotionPath(TSaveStream& stream)
{
    const int32_t type = PathGetInt(stream);
    std::unique_ptr<CMotionPath> path;
    // The id alone makes up the record of a missing path, so nothing more is read.
    if (type == kNoPath)
        return path;
    if (type == kPathBallistic)
        path = std::make_unique<CBallisticPath>();
    else if (type == kPathHoming)
        path = std::make_unique<CHomingPath>();
    else if (type == kPathHelix)
        path = std::make_unique<CHelixPath>();
    else if (type == kPathBraid)
        path = std::make_unique<CBraidPath>();
    else if (type == kPathSpiral)
        path = std::make_unique<CSpiralPath>();
    else
        FatalError("Damaged save file: projectile path of type %d", int(type));
    path->Load(stream);
    return path;
}
