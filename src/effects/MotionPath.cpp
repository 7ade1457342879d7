/*
 * Implements the kinds of motion path, which share a record of raw 4-byte words and differ in how
 * they step and report a position. A path is either built by a constructor or Init, which derive
 * any further state, or restored by CreateMotionPath, which reads the type id and lets Load take
 * the rest. Load does not run Init, because the saved words may already have moved on from their
 * starting values. Save and Load of a kind must therefore agree field by field. Agents, view and
 * mouse are reached only through the two hook tables.
 */
#include "effects/MotionPath.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/SaveStream.h"
#include "graphics/DrawCommands.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TMotionPathHooks g_MotionPathHooks;
TCursorPathHooks g_CursorPathHooks;

namespace {

void PathPutWord(TSaveStream& stream, uint32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, int32_t(value));
    stream.Write(bytes, sizeof bytes);
}

// The bit pattern is written, so a finite value comes back exactly as it was.
void PathPutFloat(TSaveStream& stream, float value)
{
    PathPutWord(stream, std::bit_cast<uint32_t>(value));
}

uint32_t PathGetWord(TSaveStream& stream)
{
    uint8_t bytes[4];
    // A short read stops here, so callers never work on a partly filled word.
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: a motion path cut short");
    return uint32_t(GetLE32(bytes));
}

// Non-finite values of a damaged file read as 0.
float PathGetFloat(TSaveStream& stream)
{
    const float value = std::bit_cast<float>(PathGetWord(stream));
    return std::isfinite(value) ? value : 0.0f;
}

void PutFloats(TSaveStream& stream, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        PathPutFloat(stream, values[i]);
}

void GetFloats(TSaveStream& stream, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = PathGetFloat(stream);
}

TPathWord Word(float value)
{
    return TPathWord(value);
}

} // namespace

// ---- The base record

void CMotionPath::Init(const TPathWord (&words)[kPathParameterCount])
{
    // Bits are copied without conversion, which lets floats and integers share the record.
    for (int i = 0; i < kPathParameterCount; ++i)
        m_p[i] = words[i].bits;
}

void CMotionPath::Save(TSaveStream& stream) const
{
    // The type id goes first because CreateMotionPath needs it to choose the class before Load can
    // read the words.
    PathPutWord(stream, uint32_t(Type()));
    for (uint32_t word : m_p)
        PathPutWord(stream, word);
}

void CMotionPath::Load(TSaveStream& stream)
{
    // The words are taken raw, without the check for finite values, since a word may be an integer
    // and its meaning depends on the kind.
    for (uint32_t& word : m_p)
        word = PathGetWord(stream);
}

// ---- Kind 0

CBallisticPath::CBallisticPath(float x, float y, float z, float vx, float vy, float vz, float ax, float ay, float az)
{
    Init({Word(x), Word(y), Word(z), Word(vx), Word(vy), Word(vz), Word(ax), Word(ay), Word(az), {}, {}, {}});
}

namespace {

// Position P0-P2 += velocity P3-P5, then velocity += acceleration P6-P8.
void BallisticStep(CMotionPath& path)
{
    // The position moves by the old velocity before the acceleration counts. From position 0,
    // velocity 2 and acceleration -1, the steps give positions 2, 3, 3.
    for (int i = 0; i < 3; ++i) {
        path.SetP(i, path.P(i) + path.P(3 + i));
        path.SetP(3 + i, path.P(3 + i) + path.P(6 + i));
    }
}

} // namespace

void CBallisticPath::Step()
{
    BallisticStep(*this);
}

void CBallisticPath::GetPosition(float& x, float& y, float& z)
{
    x = P(0);
    y = P(1);
    z = P(2);
}

// ---- Kind 1

COrbitPath::COrbitPath(float cx, float cy, float cz, float radius, float azimuth, float elevation, float azimuthStep,
                       float elevationStep)
{
    Init({Word(cx), Word(cy), Word(cz), Word(radius), Word(azimuth), Word(elevation), Word(azimuthStep),
          Word(elevationStep), {}, {}, {}, {}});
}

void COrbitPath::Step()
{
    SetP(4, P(4) + P(6));
    SetP(5, P(5) + P(7));
}

void COrbitPath::GetPosition(float& x, float& y, float& z)
{
    // The elevation lifts the point along the third axis and shrinks the circle in the first two
    // by its cosine. With radius 10 and both angles 0 the point lies 10 from the centre along x.
    x = P(0) + P(3) * std::cos(P(4)) * std::cos(P(5));
    y = P(1) + P(3) * std::sin(P(4)) * std::cos(P(5));
    z = P(2) + P(3) * std::sin(P(5));
}

// ---- Kind 2

CFixedPath::CFixedPath(float x, float y, float z)
{
    Init({Word(x), Word(y), Word(z), {}, {}, {}, {}, {}, {}, {}, {}, {}});
}

void CFixedPath::GetPosition(float& x, float& y, float& z)
{
    x = P(0);
    y = P(1);
    z = P(2);
}

// ---- Kind 3

void CSeekPointPath::Step()
{
    // The new velocity is 0.9 of the old plus 0.008 of the distance left after the move. At rest
    // 100 away, the first step gives velocity 0.8 and the second moves by 0.8 and leaves 0.7936.
    for (int i = 0; i < 3; ++i) {
        const float position = P(i) + P(3 + i);
        SetP(i, position);
        const float velocity = P(3 + i);
        SetP(3 + i, velocity + ((P(6 + i) - position) * 0.08f - velocity) * 0.1f);
    }
}

void CSeekPointPath::GetPosition(float& x, float& y, float& z)
{
    x = P(0);
    y = P(1);
    z = P(2);
}

// ---- Kind 4

CHelixPath::CHelixPath(const float start[3], const float end[3], int32_t steps, float radius, float radiusStep,
                       float angleStep, float angle)
{
    // A virtual call inside a constructor stops at the class being built, so this runs the helix
    // Init and also sets up the axes.
    Init({Word(start[0]), Word(start[1]), Word(start[2]), Word(end[0]), Word(end[1]), Word(end[2]),
          TPathWord(steps), Word(radius), Word(radiusStep), Word(angleStep), Word(angle), {}});
}

void CHelixPath::Init(const TPathWord (&words)[kPathParameterCount])
{
    CMotionPath::Init(words);
    Frame();
}

// Needs the start, end and step count as first given. It must not run after Load, when P0-P2 have
// moved along the line but P6 still holds the full count.
void CHelixPath::Frame()
{
    // No steps would divide by zero: the centre then stands.
    const int32_t steps = IntP(6);
    for (int i = 0; i < 3; ++i)
        centreStep[i] = steps != 0 ? (P(3 + i) - P(i)) / float(steps) : 0.0f;
    const float* d = centreStep;
    // When the line runs along the third axis the construction below yields a zero vector, and
    // when the centre stands still the length would be zero. Fixed axes serve both cases.
    if (std::fabs(d[0]) < 0.001f && std::fabs(d[1]) < 0.001f) {
        const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        std::memcpy(u, x, sizeof u);
        std::memcpy(w, y, sizeof w);
    } else {
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float n[3] = {d[0] / length, d[1] / length, d[2] / length};
        // Turning the direction a quarter about the third axis gives a vector not parallel to it;
        // taking away its part along the line leaves one at right angles. For n = (1, 0, 0) this
        // gives u = (0, 1, 0) and w = (0, 0, -1).
        const float a[3] = {-n[1], n[0], n[2]};
        const float dot = a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
        float v[3] = {a[0] - dot * n[0], a[1] - dot * n[1], a[2] - dot * n[2]};
        const float vLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (float& value : v)
            value = vLength > 0.0f ? value / vLength : 0.0f;
        std::memcpy(u, v, sizeof u);
        w[0] = u[1] * n[2] - u[2] * n[1];
        w[1] = u[2] * n[0] - u[0] * n[2];
        w[2] = u[0] * n[1] - u[1] * n[0];
    }
    // The output begins on the centre itself and reaches the circle with the first step.
    for (int i = 0; i < 3; ++i)
        output[i] = P(i);
}

void CHelixPath::Step()
{
    // Angle and radius are read before they advance, so the first step shows them as they were
    // given.
    const float angle = P(10), radius = P(7);
    for (int i = 0; i < 3; ++i) {
        SetP(i, P(i) + centreStep[i]);
        output[i] = P(i) + radius * (std::cos(angle) * u[i] + std::sin(angle) * w[i]);
    }
    SetP(10, angle + P(9));
    SetP(7, radius + P(8));
}

void CHelixPath::GetPosition(float& x, float& y, float& z)
{
    x = output[0];
    y = output[1];
    z = output[2];
}

void CHelixPath::Save(TSaveStream& stream) const
{
    CMotionPath::Save(stream);
    // The order of these four arrays is the file format, and Load reads them in the same order.
    for (const float* values : {u, w, centreStep, output})
        PutFloats(stream, values, 3);
}

void CHelixPath::Load(TSaveStream& stream)
{
    CMotionPath::Load(stream);
    for (float* values : {u, w, centreStep, output})
        GetFloats(stream, values, 3);
}

// ---- Kind 5

CBraidPath::CBraidPath(const float start[3], const float end[3], int32_t steps, float amplitude, float phaseStep,
                       float phase, float turnStep, float turn)
{
    Init({Word(start[0]), Word(start[1]), Word(start[2]), Word(end[0]), Word(end[1]), Word(end[2]),
          TPathWord(steps), Word(amplitude), Word(phaseStep), Word(phase), Word(turnStep), Word(turn)});
}

void CBraidPath::Init(const TPathWord (&words)[kPathParameterCount])
{
    CHelixPath::Init(words);
    // P9 keeps the first phase while swingPhase runs on. The output is still the start point until
    // a step applies the swing.
    swingPhase = P(9);
    swing = P(7) * std::sin(P(9));
}

void CBraidPath::Step()
{
    // Phase and turn advance before they are used, unlike the helix angle, so the first step shows
    // P9 + P8 and P11 + P10.
    swingPhase += P(8);
    swing = P(7) * std::sin(swingPhase);
    SetP(11, P(11) + P(10));
    const float turn = P(11);
    for (int i = 0; i < 3; ++i) {
        SetP(i, P(i) + centreStep[i]);
        output[i] = P(i) + swing * (std::cos(turn) * u[i] + std::sin(turn) * w[i]);
    }
}

void CBraidPath::Save(TSaveStream& stream) const
{
    // The helix Save is passed over because it would write the output before the two swing values.
    CMotionPath::Save(stream);
    for (const float* values : {u, w, centreStep})
        PutFloats(stream, values, 3);
    PathPutFloat(stream, swing);
    PathPutFloat(stream, swingPhase);
    PutFloats(stream, output, 3);
}

void CBraidPath::Load(TSaveStream& stream)
{
    CMotionPath::Load(stream);
    for (float* values : {u, w, centreStep})
        GetFloats(stream, values, 3);
    swing = PathGetFloat(stream);
    swingPhase = PathGetFloat(stream);
    GetFloats(stream, output, 3);
}

// ---- Kind 6

void CWobblePath::Step()
{
    // The mode also decides what the other words mean: P3-P8 are offsets, amplitudes, phase and
    // phase step in mode 1, but velocity and acceleration in mode 2.
    if (IntP(9) == 1)
        SetP(7, P(7) + P(8));
    else if (IntP(9) == 2)
        BallisticStep(*this);
}

void CWobblePath::GetPosition(float& x, float& y, float& z)
{
    // Asking for the position moves the phase as a step does.
    if (IntP(9) == 1) {
        // One Step and one GetPosition in a tick move the phase by twice P8, so the number of
        // queries sets the pace.
        SetP(7, P(7) + P(8));
        x = P(0) + P(5) * std::sin(P(7) + P(3));
        y = P(1);
        z = P(2) + P(6) * std::sin(P(4) + P(7));
    } else if (IntP(9) == 2) {
        x = P(0);
        y = P(1);
        z = P(2);
    }
}

// ---- Kind 7

void EvaluateCatmullRom(float t, int32_t count, const float* points, float out[3])
{
    // The output is left untouched here, so a caller has to fill it beforehand, as
    // CSplinePath::GetPosition does with its own arguments.
    if (count <= 0 || !points)
        return;
    if (count < 4) {
        // Three points give index 1, while two or one give index 0.
        const int32_t last = std::max(count - 2, 0);
        std::memcpy(out, points + 3 * last, 3 * sizeof(float));
        return;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    const float s = t * float(count - 3);
    // The limit keeps t = 1 inside the last segment. With six points there are three segments: t =
    // 0.5 gives s = 1.5, segment 1 and f = 0.5, while t = 1 gives s = 3, segment 2 and f = 1.
    const int32_t segment = std::min(int32_t(std::floor(s)), count - 4);
    const float f = s - float(segment);
    const float* q = points + 3 * segment;
    for (int axis = 0; axis < 3; ++axis) {
        const float q0 = q[axis], q1 = q[3 + axis], q2 = q[6 + axis], q3 = q[9 + axis];
        // The cubic is nested in powers of f. It yields q1 at f = 0 and q2 at f = 1, so
        // neighbouring segments meet; q0 and q3 only shape the slope.
        out[axis] = (((0.5f * q3 - 1.5f * q2 + 1.5f * q1 - 0.5f * q0) * f + (2.0f * q2 - 0.5f * q3 - 2.5f * q1 + q0)) *
                         f +
                     (0.5f * q2 - 0.5f * q0)) *
                        f +
                    q1;
    }
}

CSplinePath::CSplinePath(int32_t count, const float* points, int32_t keepEnds, int32_t steps)
{
    count = points ? std::max(count, 0) : 0;
    // Points A, B, C become A, A, B, C, C, whose two segments run from A to B and from B to C.
    const size_t doubled = count > 0 && !keepEnds ? 1 : 0;
    auto array = std::make_shared<std::vector<float>>(3 * (size_t(count) + 2 * doubled));
    float* out = array->data();
    for (size_t i = 0; i < 3 * doubled; ++i)
        *out++ = points[i];
    for (size_t i = 0; i < 3 * size_t(count); ++i)
        *out++ = points[i];
    for (size_t i = 0; i < 3 * doubled; ++i)
        *out++ = points[3 * size_t(count - 1) + i];
    m_points = std::move(array);
    // Load sizes the point array by P0, so it must match the number of points stored, doubled ones
    // included.
    SetIntP(0, PointCount());
    t = 0;
    // With no steps t stays at 0 and the path keeps to the curve's beginning.
    tStep = steps != 0 ? 1.0f / float(steps) : 0.0f;
}

void CSplinePath::Step()
{
    // t may run past 1, since the evaluation clamps it and the point then stands at the end.
    t += tStep;
}

void CSplinePath::GetPosition(float& x, float& y, float& z)
{
    float out[3] = {x, y, z};
    EvaluateCatmullRom(t, PointCount(), Points(), out);
    x = out[0];
    y = out[1];
    z = out[2];
}

void CSplinePath::Save(TSaveStream& stream) const
{
    // P1 stands for the point array: no address goes to disk.
    CSplinePath copy(*this);
    copy.SetIntP(1, 0);
    // The base method is named outright because a plain Save on the copy would call this one again
    // without end.
    copy.CMotionPath::Save(stream);
    PathPutFloat(stream, t);
    PathPutFloat(stream, tStep);
    if (m_points)
        PutFloats(stream, m_points->data(), int(m_points->size()));
}

void CSplinePath::Load(TSaveStream& stream)
{
    CMotionPath::Load(stream);
    t = PathGetFloat(stream);
    tStep = PathGetFloat(stream);
    const int32_t count = IntP(0);
    // The count is checked before it is used as a size, so a damaged one cannot ask for a huge
    // array.
    if (count < 0 || count > kMaxSplinePoints)
        FatalError("Damaged save file: a motion path of %d points", int(count));
    // A fresh array is filled, so clones that share the old one keep their points.
    auto array = std::make_shared<std::vector<float>>(3 * size_t(count));
    GetFloats(stream, array->data(), 3 * count);
    m_points = std::move(array);
    SetIntP(1, 0);
}

// ---- Kinds 8 and 9

void CCarriedPath::Step()
{
    // Clones share the inner path, so stepping two of them moves it twice.
    if (m_inner)
        m_inner->Step();
}

void CCarriedPath::InnerPosition(float out[3])
{
    // Without an inner path the position counts as the origin, leaving only what the outer kind
    // adds.
    out[0] = out[1] = out[2] = 0;
    if (m_inner)
        m_inner->GetPosition(out[0], out[1], out[2]);
}

void CCarriedPath::Save(TSaveStream& stream) const
{
    // P0 stands for the inner path, which follows with its own record.
    PathPutWord(stream, uint32_t(Type()));
    for (int i = 0; i < kPathParameterCount; ++i)
        PathPutWord(stream, i == 0 ? 0u : m_p[i]);
    // The type id of no path keeps the stream in step: CreateMotionPath reads that one word and
    // returns null as the inner path.
    if (m_inner)
        m_inner->Save(stream);
    else
        PathPutWord(stream, uint32_t(kNoPath));
}

namespace {

// Carried paths being read, one inside the other.
int32_t g_carriedLoadDepth = 0;

// Counts one level of nesting for as long as it lives. Eight levels pass; the ninth finds the
// depth at 8 and ends with a message of 9.
struct TCarriedLoadLevel {
    TCarriedLoadLevel()
    {
        if (g_carriedLoadDepth >= kMaxCarriedPathDepth)
            FatalError("Damaged save file: motion paths carried %d deep", int(g_carriedLoadDepth + 1));
        ++g_carriedLoadDepth;
    }
    ~TCarriedLoadLevel() { --g_carriedLoadDepth; }
    TCarriedLoadLevel(const TCarriedLoadLevel&) = delete;
    TCarriedLoadLevel& operator=(const TCarriedLoadLevel&) = delete;
};

} // namespace

void CCarriedPath::Load(TSaveStream& stream)
{
    CMotionPath::Load(stream);
    m_p[0] = 0;
    // This has to stay alive during the call below, which comes back into this method when the
    // inner path is itself a carried one.
    const TCarriedLoadLevel level;
    m_inner = CreateMotionPath(stream);
}

CAgentOffsetPath::CAgentOffsetPath(std::shared_ptr<CMotionPath> inner, int32_t agent, float dx, float dy, float dz)
{
    Init({{}, TPathWord(agent), Word(dx), Word(dy), Word(dz), {}, {}, {}, {}, {}, {}, {}});
    m_inner = std::move(inner);
}

void CAgentOffsetPath::GetPosition(float& x, float& y, float& z)
{
    float position[3];
    InnerPosition(position);
    // Without the agent the point stays about the world's origin.
    float agent[3] = {0, 0, 0};
    // The point is cleared again on failure, in case the hook wrote part of it before giving up.
    if (!g_MotionPathHooks.agentWorldPoint(IntP(1), agent))
        agent[0] = agent[1] = agent[2] = 0;
    x = position[0] + agent[0] + P(2);
    y = position[1] + agent[1] + P(3);
    z = position[2] + agent[2] + P(4);
}

CCursorPath::CCursorPath(std::shared_ptr<CMotionPath> inner)
{
    m_inner = std::move(inner);
}

void CCursorPath::GetPosition(float& x, float& y, float& z)
{
    float position[3];
    InnerPosition(position);
    int32_t viewX = 0, viewY = 0, mouseX = 0, mouseY = 0;
    const int32_t halfW = g_ScreenWidth / 2, halfH = g_ScreenHeight / 2;
    // Without a mouse the screen centre stands in for it, which makes the offsets below zero.
    if (!g_CursorPathHooks.viewAndMouse(&viewX, &viewY, &mouseX, &mouseY)) {
        mouseX = halfW;
        mouseY = halfH;
    }
    float centre[3];
    MapToWorldPosition(viewX + halfW, viewY + halfH, 0, centre);
    // A pixel counts as one world unit. Screen y grows downwards and height upwards, hence the
    // swapped difference: a mouse 100 pixels above the centre adds 100. The depth ignores the
    // mouse.
    x = position[0] + centre[0] + float(mouseX - halfW);
    y = position[1] + centre[1] + float(halfH - mouseY);
    z = position[2] + centre[2];
}

// ---- Kind 10

CHomingPath::CHomingPath(float x, float y, float z, float speedValue, int32_t agent)
{
    Init({Word(x), Word(y), Word(z), Word(speedValue), TPathWord(agent), {}, {}, {}, {}, {}, {}, {}});
}

void CHomingPath::Init(const TPathWord (&words)[kPathParameterCount])
{
    CMotionPath::Init(words);
    // Flight uses these fields and leaves the words alone, so P0-P2 keep the starting point.
    for (int i = 0; i < 3; ++i) {
        position[i] = P(i);
        velocity[i] = 0;
    }
    speed = P(3);
    float aim[3];
    // With nothing to aim at the velocity stays zero, and the path waits at its start until a step
    // finds an aim point.
    if (!g_MotionPathHooks.agentAimPoint(IntP(4), aim))
        return;
    const float d[3] = {aim[0] - position[0], aim[1] - position[1], aim[2] - position[2]};
    const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // A start almost on the aim point gives no usable direction, and the test avoids dividing by a
    // length near zero.
    if (squared > 0.001f) {
        const float length = std::sqrt(squared);
        for (int i = 0; i < 3; ++i)
            velocity[i] = speed * d[i] / length;
    }
}

void CHomingPath::Step()
{
    // The move uses the velocity of the step before, so a change of aim shows in the position one
    // step later.
    for (int i = 0; i < 3; ++i)
        position[i] += velocity[i];
    float aim[3];
    if (!g_MotionPathHooks.agentAimPoint(IntP(4), aim))
        return;
    // The pull grows with distance, then the speed is restored. At speed 10 along x with the aim
    // 100 away along y, the velocity becomes (10, 10, 0) and is scaled to about (7.07, 7.07, 0).
    for (int i = 0; i < 3; ++i)
        velocity[i] += (aim[i] - position[i]) * 0.1f;
    const float squared = velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2];
    if (squared > 0.001f) {
        const float scale = speed / std::sqrt(squared);
        for (float& v : velocity)
            v *= scale;
    }
}

void CHomingPath::GetPosition(float& x, float& y, float& z)
{
    x = position[0];
    y = position[1];
    z = position[2];
}

void CHomingPath::Save(TSaveStream& stream) const
{
    CMotionPath::Save(stream);
    PutFloats(stream, position, 3);
    PutFloats(stream, velocity, 3);
    PathPutFloat(stream, speed);
}

void CHomingPath::Load(TSaveStream& stream)
{
    CMotionPath::Load(stream);
    GetFloats(stream, position, 3);
    GetFloats(stream, velocity, 3);
    speed = PathGetFloat(stream);
}

// ---- Kind 11

CSpiralPath::CSpiralPath(float x, float height, float z, float radius, float radiusStep, float angle,
                         float angleStep)
{
    Init({Word(x), Word(height), Word(z), Word(radius), Word(radiusStep), Word(angle), Word(angleStep), {}, {}, {},
          {}, {}});
}

void CSpiralPath::Init(const TPathWord (&words)[kPathParameterCount])
{
    CMotionPath::Init(words);
    position[0] = position[1] = position[2] = 0;
    // One step at once puts the point at the given radius and angle, and leaves P3 and P5 already
    // holding the values for the next.
    Step();
}

void CSpiralPath::Step()
{
    // The position is taken before radius and angle advance. It can't be worked out from the words
    // afterwards, which is why it is saved as a field of its own.
    position[0] = P(0) + P(3) * std::cos(P(5));
    position[1] = P(1);
    position[2] = P(2) + P(3) * std::sin(P(5));
    SetP(3, P(3) + P(4));
    SetP(5, P(5) + P(6));
}

void CSpiralPath::GetPosition(float& x, float& y, float& z)
{
    x = position[0];
    y = position[1];
    z = position[2];
}

void CSpiralPath::Save(TSaveStream& stream) const
{
    CMotionPath::Save(stream);
    PutFloats(stream, position, 3);
}

void CSpiralPath::Load(TSaveStream& stream)
{
    CMotionPath::Load(stream);
    GetFloats(stream, position, 3);
}

// ---- The factory

std::unique_ptr<CMotionPath> CreateMotionPath(TSaveStream& stream)
{
    const int32_t type = int32_t(PathGetWord(stream));
    std::unique_ptr<CMotionPath> path;
    switch (type) {
    case kPathBallistic: path = std::make_unique<CBallisticPath>(); break;
    case kPathOrbit: path = std::make_unique<COrbitPath>(); break;
    case kPathFixed: path = std::make_unique<CFixedPath>(); break;
    case kPathSeekPoint: path = std::make_unique<CSeekPointPath>(); break;
    case kPathHelix: path = std::make_unique<CHelixPath>(); break;
    case kPathBraid: path = std::make_unique<CBraidPath>(); break;
    case kPathWobble: path = std::make_unique<CWobblePath>(); break;
    case kPathSpline: path = std::make_unique<CSplinePath>(); break;
    case kPathAgentOffset: path = std::make_unique<CAgentOffsetPath>(); break;
    case kPathCursor: path = std::make_unique<CCursorPath>(); break;
    case kPathHoming: path = std::make_unique<CHomingPath>(); break;
    case kPathSpiral: path = std::make_unique<CSpiralPath>(); break;
    // Leaving before Load means only the id has been read, both for an owner without a path and
    // for an unknown kind.
    default: return nullptr;
    }
    // The virtual call picks the reader of the chosen kind; for a carried path it leads back into
    // this function for the inner one.
    path->Load(stream);
    return path;
}
