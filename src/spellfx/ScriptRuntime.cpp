/*
 * Runs script instances and turns the built-in calls they make into output on the current draw
 * target. RunInstance publishes the clock, screen and camera as variables, sets the sprite, depth
 * and id context, and executes the program, whose calls come back to the handlers here. Lasers,
 * stars and quads are recorded and deferred by pointer until DrawDeferred, while dots, circles,
 * sprite lists and lights go to the target at once. The records live until ResetFrame, so a frame
 * has to be flushed before it is reset. SetView has to come before RunInstance or BeginDraw,
 * because both derive the camera from it.
 */
#include "spellfx/ScriptRuntime.h"

#include "core/Error.h"
#include "core/RandomTable.h"
#include "graphics/DrawCommands.h"
#include "graphics/GlowSprites.h"
#include "graphics/ImageManager.h"
#include "graphics/JaggedLine.h"
#include "graphics/LightLibrary.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "spellfx/MagicVisualManager.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstring>

CScriptRuntime g_ScriptRuntime;

namespace {

constexpr int32_t kFirstEmission = 5;
constexpr int32_t kRunSpriteIdOffset = 1000;
constexpr int32_t kEmissionIdStep = 100;
constexpr int32_t kDirectDrawIdOffset = 100000;
constexpr int32_t kVisualIdStride = 10000000;
constexpr int32_t kGlowMode = 4;
constexpr int32_t kGlowFlags = 0x8000;
constexpr int32_t kMirrorFlag = 0x20;
constexpr int32_t kRandomOffsetTries = 101;
constexpr int32_t kLaserJagged = 1;
constexpr int32_t kLaserJaggedTapered = 2;
constexpr int32_t kLaserJitter = 7;

int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Packs red, green and blue at 8 bits each: (1, 0.5, 0) gives 255 * 65536 + 127 * 256 = 0xFF7F00.
// Components are added without clamping, so one above 1 carries into its neighbour.
int32_t ColourWord(float red, float green, float blue)
{
    return int32_t(int64_t(ScriptTruncate(red * 255.0f)) * 65536 + int64_t(ScriptTruncate(green * 255.0f)) * 256 +
                   ScriptTruncate(blue * 255.0f));
}

// Light names compare without regard to case here.
int32_t FindLightByName(const char* name)
{
    // An index of 0 or more implies that the library exists, which the callers rely on when they
    // fetch the definition. With duplicate names the first entry wins.
    if (!g_LightLibrary || !name)
        return -1;
    for (int32_t i = 0; i < g_LightLibrary->EntryCount(); ++i)
        if (strcasecmp(g_LightLibrary->Name(i), name) == 0)
            return i;
    return -1;
}

float LightFloat(const uint8_t* record, int32_t offset)
{
    // The record is raw bytes, so fields are copied in and out instead of being read through a
    // cast float pointer.
    float value = 0.0f;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

void SetLightFloat(uint8_t* record, int32_t offset, float value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

void SetLightInt(uint8_t* record, int32_t offset, int32_t value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// The render library: sprites through its renderer's effect draw, glow
// primitives through its entry points, lights through the light library,
// the deferred records kept until the frame's flush.
class CRenderLibraryTarget : public CScriptDrawTarget {
public:
    void DrawEffect(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t mode,
                    int32_t flags, int32_t alpha, int32_t colour) override
    {
        if (g_VorskedRenderer)
            g_VorskedRenderer->DrawEffectSprite(sprite, x, y, depth, drawId, mode, flags, alpha, colour);
    }
    void Defer(int32_t depth, TScriptDeferred kind, const void* record) override
    {
        // Only the pointer is kept, so the record must stay alive and in place until Flush.
        m_entries.push_back({depth, kind, record});
    }
    void GlowLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t width0,
                  int32_t width1) override
    {
        if (DllVorskedGlowDrawLine)
            DllVorskedGlowDrawLine(x0, y0, x1, y1, colour, width0, width1, 0);
    }
    void GlowSquare(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour, float parameter1,
                    float parameter2) override
    {
        // The entry point takes integers, so the floats are passed bit for bit, not converted:
        // 1.0f arrives as 0x3F800000.
        if (DllVorskedGlowDrawSquare)
            DllVorskedGlowDrawSquare(left, top, right, bottom, colour, std::bit_cast<int32_t>(parameter1),
                                     std::bit_cast<int32_t>(parameter2));
    }
    void GlowQuad(const TQuadRecord& quad) override
    {
        const auto& c = quad.corners;
        if (DllVorskedGlowDrawQuad)
            DllVorskedGlowDrawQuad(c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2],
                                   c[3][0], c[3][1], c[3][2], quad.parameter);
    }
    void EmitLight(int32_t light, int32_t dx, int32_t dy, int32_t dz, int32_t strength) override
    {
        if (g_LightLibrary)
            g_LightLibrary->EmitLight(light, dx, dy, dz, strength);
    }
    void EmitColouredLight(int32_t light, int32_t dx, int32_t dy, int32_t dz, int32_t strength, float red,
                           float green, float blue) override
    {
        if (g_LightLibrary)
            g_LightLibrary->EmitColouredLight(light, dx, dy, dz, strength, red, green, blue);
    }
    // Further back first; equal depths in the order they came.
    void Flush(CScriptRuntime& runtime)
    {
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const TEntry& a, const TEntry& b) { return a.depth > b.depth; });
        // Nothing called from this loop may defer another record here, since growing m_entries
        // would invalidate the iteration.
        for (const TEntry& entry : m_entries) {
            // The kind alone decides how the untyped record is cast. A kind without its own branch
            // falls through to the last one and is read as a quad.
            if (entry.kind == TScriptDeferred::kLaser)
                runtime.DrawLaser(*static_cast<const TLaserRecord*>(entry.record));
            else if (entry.kind == TScriptDeferred::kStar)
                runtime.DrawStar(*static_cast<const TStarRecord*>(entry.record));
            else if (entry.kind == TScriptDeferred::kCall) {
                const auto* call = static_cast<const TDeferredCall*>(entry.record);
                call->draw(call->object);
            } else
                runtime.DrawQuadRecord(*static_cast<const TQuadRecord*>(entry.record));
        }
        m_entries.clear();
    }

private:
    struct TEntry {
        int32_t depth;
        TScriptDeferred kind;
        const void* record;
    };
    std::vector<TEntry> m_entries;
};

} // namespace

int32_t ScriptNear(float value)
{
    // Truncation toward zero after adding 0.45 rounds positive values nearly to the nearest: 2.6
    // gives 3, but 2.5 gives 2. Negative values lean toward zero, so -2.6 gives -2.
    return ScriptTruncate(value + 0.45f);
}

int32_t ScriptColour565(float red, float green, float blue)
{
    // Red sits in bits 11 and up, green in bits 5 to 10, blue below: (1, 0.5, 0) gives 31 * 2048 +
    // 31 * 32 = 64480. Inputs are expected within 0 to 1; a larger one spills into the next field.
    return int32_t((int64_t(ScriptNear(red * 31.0f)) << 11) + (int64_t(ScriptNear(green * 63.0f)) << 5) +
                   ScriptNear(blue * 31.0f));
}

CScriptRuntime::CScriptRuntime() : m_libraryTarget(std::make_unique<CRenderLibraryTarget>()) {}

CScriptRuntime::~CScriptRuntime() = default;

const CGlowDiscSet& CScriptRuntime::Discs()
{
    // Made on first use: sprites are not made before the program starts.
    if (!m_discs)
        m_discs = std::make_unique<CGlowDiscSet>(5, 64);
    return *m_discs;
}

const CGlowRingSet& CScriptRuntime::Rings()
{
    if (!m_rings)
        m_rings = std::make_unique<CGlowRingSet>(3, 32);
    return *m_rings;
}

void CScriptRuntime::SetDrawTarget(CScriptDrawTarget* target)
{
    m_target = target;
}

CScriptDrawTarget& CScriptRuntime::Target()
{
    // Without a target of the caller's own, everything goes to the render library.
    return m_target ? *m_target : *m_libraryTarget;
}

void CScriptRuntime::RegisterBuiltins()
{
    struct TBuiltin {
        const char* name;
        void (CScriptRuntime::*method)(const char* const*, const float*);
        int32_t strings;
        int32_t expressions;
    };
    // The two counts must cover every index the handler reads, because the handlers do not check:
    // DrawQuad reads up to values[25] and so declares 26 expressions.
    static const TBuiltin kBuiltins[] = {
        {"StartLaser", &CScriptRuntime::StartLaser, 0, 9},
        {"LaserNode", &CScriptRuntime::LaserNode, 0, 3},
        {"EndLaser", &CScriptRuntime::EndLaser, 0, 3},
        {"EmitSpriteList", &CScriptRuntime::EmitSpriteList, 2, 4},
        {"EmitDummySpriteList", &CScriptRuntime::EmitDummySpriteList, 0, 0},
        {"DrawStar", &CScriptRuntime::DrawStarBuiltin, 0, 10},
        {"DrawQuad", &CScriptRuntime::DrawQuad, 0, 26},
        {"EmitLight", &CScriptRuntime::EmitLight, 1, 5},
        {"EmitLightWithColor", &CScriptRuntime::EmitLightWithColor, 1, 8},
        {"DrawDot", &CScriptRuntime::DrawDot, 0, 8},
        {"DrawCircle", &CScriptRuntime::DrawCircle, 0, 8},
        {"GetRandomSpriteOffset", &CScriptRuntime::GetRandomSpriteOffset, 0, 0},
        {"AddSoundObject", &CScriptRuntime::AddSoundObject, 0, 3},
        {"RemoveSoundObject", &CScriptRuntime::IgnoreSoundCall, 0, 1},
        {"PlaySoundObject", &CScriptRuntime::IgnoreSoundCall, 0, 3},
        {"StopSoundObject", &CScriptRuntime::IgnoreSoundCall, 0, 2},
        {"SetSoundObjectPosition", &CScriptRuntime::IgnoreSoundCall, 0, 5},
    };
    for (const TBuiltin& builtin : kBuiltins) {
        auto method = builtin.method;
        // The handler holds this runtime's pointer, so the runtime must outlive its use. If
        // several runtimes register, the last one receives the calls.
        g_ScriptRegistry.RegisterFunction(
            builtin.name, [this, method](const char* const* strings, const float* values) { (this->*method)(strings, values); },
            builtin.strings, builtin.expressions);
    }
}

std::unique_ptr<CScriptInstance> CScriptRuntime::CreateInstance(const char* file, const char* object)
{
    // The registry is passed to the compiler on a cache miss, so the built-ins go in first.
    // Repeating this for each instance only replaces the same entries.
    RegisterBuiltins();
    return g_ScriptRegistry.CreateInstance(file, object);
}

void CScriptRuntime::SetView(int32_t scrollX, int32_t scrollY, int32_t width, int32_t height)
{
    m_view[0] = scrollX;
    m_view[1] = scrollY;
    m_view[2] = width;
    m_view[3] = height;
}

void CScriptRuntime::ComputeCamera()
{
    // The camera is the world point under the middle of the view: scroll 1000 with width 640
    // starts from map x 1320. MapToWorld converts the three values in place.
    int32_t x = m_view[0] + m_view[2] / 2, y = m_view[1] + m_view[3] / 2, z = 0;
    MapToWorld(x, y, z);
    m_camera[0] = x;
    m_camera[1] = y;
    m_camera[2] = z;
}

void CScriptRuntime::RunInstance(CScriptInstance& instance, const TSprite* sprite, const int32_t picture[2],
                                 int32_t mirrorFlags, int32_t depthBase, int32_t spriteIdBase)
{
    // This entry is also what a later load compares with the clock in order to shift held times.
    instance.SetVariable("%Time", float(m_clock));
    instance.SetVariable("GlobalTime", float(m_clock));
    instance.SetVariable("SystemIsHardware", hardwareRenderer ? 1.0f : 0.0f);
    instance.SetVariable("ScreenWidth", float(m_view[2]));
    instance.SetVariable("ScreenHeight", float(m_view[3]));
    // Restarting the count gives the first emission of each run the same number again, so state
    // stored under that number is found by the next run.
    m_emitCounter = kFirstEmission;
    ComputeCamera();
    instance.SetVariable("CenterX", float(m_camera[0]));
    instance.SetVariable("CenterY", float(m_camera[1]));
    instance.SetVariable("CenterZ", float(m_camera[2]));
    m_sprite = sprite;
    m_mirrorFlags = mirrorFlags;
    // An image of -1 marks a run without a picture; EmitSpriteList then passes no object points.
    m_picture[0] = picture ? picture[0] : -1;
    m_picture[1] = picture ? picture[1] : 0;
    m_depthBase = depthBase;
    // The context has to be in place before Execute, because the handlers called during the run
    // write their results through m_instance.
    m_instance = &instance;
    m_spriteIdBase = spriteIdBase + kRunSpriteIdOffset;
    instance.SetVariable("LocalTime", float(instance.localTime));
    instance.Execute();
    // The flag stays with the instance, so a script that hits the budget every frame warns only
    // once.
    if (instance.LoopStopped() && !instance.loopReported) {
        instance.loopReported = true;
        Warning("An effect script loop ran past %d steps and was stopped", kScriptLoopBudget);
    }
}

void CScriptRuntime::BeginDraw(const CMagicVisual* spell, int32_t depthBase)
{
    m_picture[0] = -1;
    m_picture[1] = 0;
    m_sprite = nullptr;
    m_mirrorFlags = 0;
    // Without an instance, the handlers that need a variable table return without effect, while
    // the pure drawing ones still work.
    m_instance = nullptr;
    m_depthBase = depthBase;
    const int32_t index = g_MagicVisualManager ? g_MagicVisualManager->IndexOf(spell) : -1;
    // Each visual gets its own range of ids: index 3 starts at 30100000. With no manager the index
    // is -1 and the base is -9900000.
    m_spriteIdBase = index * kVisualIdStride + kDirectDrawIdOffset;
    ComputeCamera();
}

void CScriptRuntime::DrawDeferred()
{
    // With another target set, the records were deferred to that target, so there is nothing to
    // flush here. The cast relies on the constructor being the one place that fills
    // m_libraryTarget.
    if (!m_target)
        static_cast<CRenderLibraryTarget&>(*m_libraryTarget).Flush(*this);
}

void CScriptRuntime::ResetFrame()
{
    m_lasers.Clear();
    m_stars.Clear();
    m_quads.Clear();
    // A laser left open does not carry over, so a stray LaserNode in the next frame cannot extend
    // a record that is gone.
    m_laserOpen = false;
    // Restarting the count lets dots and circles drawn in the same order get the same id offsets
    // in each frame.
    m_glowCounter = 0;
}

// Projects a world point to the screen: y is flipped, and half the height above the camera moves
// the point right and up. With the camera at (100, 100, 0) and a 640x480 view, (110, 120, 20)
// gives h = 10 and lands at (340, 210).
void CScriptRuntime::ScreenPoint(float x, float y, float z, int32_t& screenX, int32_t& screenY) const
{
    // In 64 bits: a script's far-off point must not overflow.
    const int64_t h = (int64_t(ScriptNear(z)) - m_camera[2]) / 2;
    screenX = ClampToInt32(int64_t(ScriptNear(x)) - m_camera[0] + m_view[2] / 2 + h);
    screenY = ClampToInt32(int64_t(m_camera[1]) + m_view[3] / 2 - ScriptNear(y) - h);
}

int32_t CScriptRuntime::CameraOffset(float value, int axis) const
{
    return ClampToInt32(int64_t(ScriptNear(value)) - m_camera[axis]);
}

// The depth base of the current run or draw is added here, so scripts give depths relative to
// their owner.
int32_t CScriptRuntime::CommandDepth(float depth) const
{
    return ClampToInt32(int64_t(ScriptNear(depth)) + m_depthBase);
}

void CScriptRuntime::StartLaser(const char* const*, const float* values)
{
    TLaserRecord* laser = m_lasers.Add();
    // The small addition absorbs float error just below a whole number: 1.995 becomes style 2, not
    // 1.
    laser->style = ScriptTruncate(values[0] + 0.01f);
    laser->width = ScriptNear(values[7]);
    laser->colour = ScriptColour565(values[4], values[5], values[6]);
    laser->pointCount = 1;
    ScreenPoint(values[1], values[2], values[3], laser->points[0][0], laser->points[0][1]);
    // The laser is deferred while it has a single point. LaserNode goes on filling the same
    // record, so the pool must not move it before the flush.
    Target().Defer(CommandDepth(values[8]), TScriptDeferred::kLaser, laser);
    m_laserOpen = true;
}

void CScriptRuntime::LaserNode(const char* const*, const float* values)
{
    // A node without an open laser is ignored.
    if (!m_laserOpen || m_lasers.Count() == 0)
        return;
    TLaserRecord& laser = m_lasers.At(m_lasers.Count() - 1);
    // A full laser closes itself: further nodes are dropped until the next StartLaser, and the
    // points so far are still drawn.
    if (laser.pointCount >= kLaserMaxPoints) {
        m_laserOpen = false;
        return;
    }
    ScreenPoint(values[0], values[1], values[2], laser.points[laser.pointCount][0], laser.points[laser.pointCount][1]);
    ++laser.pointCount;
}

void CScriptRuntime::EndLaser(const char* const* strings, const float* values)
{
    // The end point is an ordinary node with the same three values, added before the laser closes.
    LaserNode(strings, values);
    m_laserOpen = false;
}

void CScriptRuntime::DrawLaser(const TLaserRecord& laser)
{
    const TGlowLineDrawer draw = [this](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour,
                                        int32_t width0, int32_t width1) {
        Target().GlowLine(x0, y0, x1, y1, colour, width0, width1);
    };
    // Each segment joins a point to the one before it, so a laser with only its start point draws
    // nothing.
    for (int32_t i = 1; i < laser.pointCount; ++i) {
        const int32_t* from = laser.points[i - 1];
        const int32_t* to = laser.points[i];
        // Any style other than the two jagged ones, unknown numbers included, draws straight
        // segments.
        if (laser.style != kLaserJagged && laser.style != kLaserJaggedTapered) {
            draw(from[0], from[1], to[0], to[1], laser.colour, laser.width, laser.width);
            continue;
        }
        TJaggedLine line;
        MakeJaggedLine(line, from[0], from[1], to[0], to[1], kLaserJitter, kLaserJitter);
        // Only the first segment tapers; the rest of a tapered laser uses the plain jagged
        // drawing.
        if (laser.style == kLaserJaggedTapered && i == 1)
            DrawJaggedLineTapered(line, laser.colour, laser.width, draw);
        else
            DrawJaggedLine(line, laser.colour, laser.width, draw);
    }
}

void CScriptRuntime::DrawStarBuiltin(const char* const*, const float* values)
{
    TStarRecord* star = m_stars.Add();
    ScreenPoint(values[0], values[1], values[2], star->x, star->y);
    // The script gives the full size, and halving drops the odd unit: 9 becomes 4, so the square
    // spans 8.
    star->half = ScriptNear(values[3]) / 2;
    star->colour = ScriptColour565(values[4], values[5], values[6]);
    star->parameter1 = values[7];
    star->parameter2 = values[8];
    Target().Defer(CommandDepth(values[9]), TScriptDeferred::kStar, star);
}

void CScriptRuntime::DrawStar(const TStarRecord& star)
{
    // The edges are computed in 64 bits and clamped, since a centre already at the int32 limit
    // would overflow when half is added.
    const int64_t x = star.x, y = star.y, half = star.half;
    Target().GlowSquare(ClampToInt32(x - half), ClampToInt32(y - half), ClampToInt32(x + half), ClampToInt32(y + half),
                        star.colour, star.parameter1, star.parameter2);
}

void CScriptRuntime::DrawQuad(const char* const*, const float* values)
{
    TQuadRecord* quad = m_quads.Add();
    for (int corner = 0; corner < 4; ++corner) {
        // Each corner takes six values, a position followed by a colour, so corner 2 starts at
        // values[12]. The four corners end at values[23], just before the parameter and the depth.
        const float* v = values + corner * 6;
        ScreenPoint(v[0], v[1], v[2], quad->corners[corner][0], quad->corners[corner][1]);
        quad->corners[corner][2] = ScriptColour565(v[3], v[4], v[5]);
    }
    quad->parameter = ScriptTruncate(values[24]);
    Target().Defer(CommandDepth(values[25]), TScriptDeferred::kQuad, quad);
}

void CScriptRuntime::DrawQuadRecord(const TQuadRecord& quad)
{
    Target().GlowQuad(quad);
}

void CScriptRuntime::DrawGlowSprite(const TSprite* sprite, const float* values)
{
    // DrawDot and DrawCircle pick their picture by the same rounded value, so the size used for
    // centring matches the size they asked for.
    const int32_t size = ScriptNear(values[3]);
    int32_t x = 0, y = 0;
    ScreenPoint(values[0], values[1], values[2], x, y);
    // The counter runs on across instances within a frame, so draws that share an id base still
    // get different ids.
    const int32_t drawId = ClampToInt32(int64_t(m_spriteIdBase) + m_glowCounter++);
    // Taking half the size off both coordinates centres the picture on the point. The colour here
    // is the 8-bit-per-channel word, unlike the 5-6-5 colour of lasers, stars and quads.
    Target().DrawEffect(sprite, ClampToInt32(int64_t(x) - size / 2), ClampToInt32(int64_t(y) - size / 2),
                        CommandDepth(values[7]), drawId, kGlowMode, kGlowFlags, 255,
                        ColourWord(values[4], values[5], values[6]));
}

void CScriptRuntime::DrawDot(const char* const*, const float* values)
{
    DrawGlowSprite(Discs().Get(ScriptNear(values[3])), values);
}

void CScriptRuntime::DrawCircle(const char* const*, const float* values)
{
    DrawGlowSprite(Rings().Get(ScriptNear(values[3])), values);
}

CSLAbstractSprite* CScriptRuntime::GetSpriteList(const char* file, const char* object)
{
    return m_spriteLists.Get(file, object);
}

void CScriptRuntime::EmitSpriteList(const char* const* strings, const float* values)
{
    if (!m_instance)
        return;
    CSLAbstractSprite* list = GetSpriteList(strings[0], strings[1]);
    // A list that cannot be had returns before the counter moves, so it uses up no emission
    // number.
    if (!list)
        return;
    const int32_t emission = m_emitCounter++;
    // The number is published before the list is drawn, so entries named by it belong to this
    // emission.
    m_instance->SetVariable("%UniqueID", float(emission));
    int32_t x = 0, y = 0;
    ScreenPoint(values[0], values[1], values[2], x, y);
    int32_t depth = CommandDepth(values[3]);
    // Emissions lie 100 ids apart: the first of a run, number 5, starts 500 above the base and the
    // next one 600 above it.
    int32_t spriteId = ClampToInt32(int64_t(m_spriteIdBase) + int64_t(emission) * kEmissionIdStep);
    int32_t points[2 * kSpecialPointCount] = {};
    const int32_t* objectPoints = nullptr;
    if (m_picture[0] != -1 && g_ImageManager)
        if (const TImageRecord* record = g_ImageManager->GetImage(m_picture[0], m_picture[1])) {
            for (int32_t i = 0; i < 2 * kSpecialPointCount; ++i)
                points[i] = record->points[i];
            // The pointer stays null unless an image record was found, which tells a missing
            // picture apart from points that are all zero.
            objectPoints = points;
        }
    // No slots are set, so lookups through this table go by name; the instance's slots belong to
    // its compiled program.
    TScriptTable table;
    table.root = m_instance->TableRoot();
    EmitSpriteListTree(*list, &table, &Target(), x, y, depth, spriteId, m_sprite, objectPoints, m_mirrorFlags,
                       &m_instance->ClipBuffers());
}

void CScriptRuntime::EmitDummySpriteList(const char* const*, const float*)
{
    // Takes a number without drawing. A script that calls this in place of a skipped list keeps
    // the later emissions on their usual ids: the one after number 5 is 6 either way.
    ++m_emitCounter;
}

void CScriptRuntime::EmitLight(const char* const* strings, const float* values)
{
    const int32_t light = FindLightByName(strings[0]);
    auto* record = static_cast<uint8_t*>(light >= 0 ? g_LightLibrary->Definition(light) : nullptr);
    if (!record)
        return;
    SetLightInt(record, kLightScriptValue, 0);
    // Resets the factor that EmitLightWithColor may have left in the same shared record.
    SetLightFloat(record, kLightScriptFactor, 1.0f);
    // The definition is shared, so its colour is kept here and scaled only for the one call.
    // Without restoring it below, a factor of 0.5 would give a quarter of the colour on the second
    // call.
    const float colour[3] = {LightFloat(record, kLightRed), LightFloat(record, kLightGreen),
                             LightFloat(record, kLightBlue)};
    SetLightFloat(record, kLightRed, colour[0] * values[3]);
    SetLightFloat(record, kLightGreen, colour[1] * values[3]);
    SetLightFloat(record, kLightBlue, colour[2] * values[3]);
    Target().EmitLight(light, CameraOffset(values[0], 0), CameraOffset(values[1], 1), CameraOffset(values[2], 2),
                       ScriptTruncate(values[4]));
    SetLightFloat(record, kLightRed, colour[0]);
    SetLightFloat(record, kLightGreen, colour[1]);
    SetLightFloat(record, kLightBlue, colour[2]);
}

void CScriptRuntime::EmitLightWithColor(const char* const* strings, const float* values)
{
    const int32_t light = FindLightByName(strings[0]);
    auto* record = static_cast<uint8_t*>(light >= 0 ? g_LightLibrary->Definition(light) : nullptr);
    if (!record)
        return;
    SetLightInt(record, kLightScriptValue, 0);
    // Here the factor travels in the record and the colour in the arguments, so the defined colour
    // is not touched and needs no restoring.
    SetLightFloat(record, kLightScriptFactor, values[3]);
    Target().EmitColouredLight(light, CameraOffset(values[0], 0), CameraOffset(values[1], 1), CameraOffset(values[2], 2),
                               ScriptTruncate(values[4]), values[5], values[6], values[7]);
}

void CScriptRuntime::GetRandomSpriteOffset(const char* const*, const float*)
{
    // Without a sprite the two offset variables keep whatever they held before.
    if (!m_instance || !m_sprite)
        return;
    const int32_t width = m_sprite->width, height = m_sprite->height;
    int32_t x = 0, y = 0;
    bool found = false;
    // A picture without pixels has no point to pick (and no range to pick in).
    for (int32_t attempt = 0; width > 0 && height > 0 && attempt < kRandomOffsetTries && !found; ++attempt) {
        // Points are drawn at random until one hits the picture. The cap on tries bounds the cost
        // for a nearly empty picture.
        x = Rand() % width;
        y = Rand() % height;
        found = SpriteHitTest(m_sprite, x, y) != 0;
    }
    // If no try hit, the offset is the corner (0, 0), without mirroring. The hit test is given no
    // mirror flag, so x is tested as stored and flipped only afterwards.
    if (!found)
        x = y = 0;
    else if (m_mirrorFlags & kMirrorFlag)
        x = width - x;
    m_instance->SetVariable("SpriteOffsetX", float(x));
    m_instance->SetVariable("SpriteOffsetY", float(y));
}

void CScriptRuntime::AddSoundObject(const char* const*, const float*)
{
    // The handle is a plain 0, written so that a script reading SoundHandle after the call finds
    // an entry.
    if (m_instance)
        m_instance->SetVariable("SoundHandle", 0.0f);
}

// Four sound built-ins with different argument counts can share this handler because it reads none
// of its arguments; scripts that call them carry on without a sound.
void CScriptRuntime::IgnoreSoundCall(const char* const*, const float*) {}
