/*
 * Lifts the shroud in a circle around the spell's first target and draws an expanding ring over
 * it. Tick takes the cells once, keeping their old bytes in prior, then derives a fog level for
 * them from the spell's cast, execute and after times. The vectors cells, prior, work, speeds and
 * phases run in parallel, one entry per cell, and the fog is written only while the sizes it uses
 * agree. The old bytes go back when the timeline ends or the visual is destroyed, and Save keeps
 * them so that this still works after a load.
 */
#include "spellfx/EagleEyeSpell.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "graphics/DrawCommands.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ShroudMap.h"
#include "graphics/VorskedBinding.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kFogCellSize = 64;
constexpr int32_t kFogFull = 16;
constexpr float kFlickerSpeed = 0.1256f;
constexpr float kFlickerPhase = 6.28f;
constexpr int32_t kRing565 = 14656;
constexpr int32_t kRing555 = 7328;
constexpr int32_t kRingInner = 24;
constexpr int32_t kRingOuter = 40;
constexpr int32_t kRingLeast = 64;
constexpr int32_t kRingSectors = 16;
constexpr int32_t kRingQuadMode = 2;
constexpr double kPi = 3.14159265358979323846;

void PutEyeInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

int32_t GetEyeInt(TSaveStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: an eagle eye cut short");
    return GetLE32(bytes);
}

float Uniform01()
{
    return float(Rand()) / float(kRandMax);
}

} // namespace

// The point is first turned into a cell: (130, 70) is column 2, row 1. The square around it is
// scanned row by row, cells off the grid are skipped and squared distances are compared, so no
// root is needed. Load depends on this order being the same on each call, since the saved values
// carry no cell numbers.
std::vector<int32_t> FogCircleCells(int32_t x, int32_t y, int32_t radius)
{
    std::vector<int32_t> found;
    if (!ShroudGrid() || radius < 0)
        return found;
    const int64_t column = x / kFogCellSize, row = y / kFogCellSize;
    for (int64_t r = row - radius; r <= row + radius; ++r)
        for (int64_t c = column - radius; c <= column + radius; ++c) {
            if (r < 0 || r >= kShroudRows || c < 0 || c >= kShroudColumns)
                continue;
            if ((r - row) * (r - row) + (c - column) * (c - column) <= int64_t(radius) * radius)
                found.push_back(int32_t(c + r * kShroudColumns));
        }
    return found;
}

CEagleEyeSpell::CEagleEyeSpell(bool scripts) : CInterpreterSpell(scripts ? "Eagle Eye" : nullptr, "eagleeye.mgc") {}

CEagleEyeSpell::~CEagleEyeSpell()
{
    // A visual removed before its timeline has ended would otherwise leave its lifted fog behind.
    if (HasCells())
        RestoreFog();
}

void CEagleEyeSpell::TakeCells()
{
    // Without a target startFrame stays at -1, so the next Tick tries again.
    if (!instance || instance->targets.empty())
        return;
    const CSpellTarget& target = instance->targets[0];
    int32_t x = target.x, y = target.y, z = target.z;
    WorldToMap(x, y, z);
    mapX = x;
    mapY = y;
    radius = kEagleEyeRadius;
    // From here HasCells is true, even if the circle turns out to hold no cells.
    startFrame = phaseCounter;
    cells = FogCircleCells(mapX, mapY, radius);
    const uint8_t* grid = ShroudGrid();
    prior.resize(cells.size());
    // The whole byte is kept, with the bits outside the level as well.
    for (size_t i = 0; i < cells.size(); ++i)
        prior[i] = grid ? grid[cells[i]] : 0;
    work.assign(cells.size(), 0);
    speeds.assign(cells.size(), 0.0f);
    phases.assign(cells.size(), 0.0f);
    // Without the hardware renderer speeds and phases stay 0, so the sine in Tick is 0 and the
    // flicker a constant 0.25.
    if (g_ScriptRuntime.hardwareRenderer)
        for (size_t i = 0; i < cells.size(); ++i) {
            speeds[i] = Uniform01() * kFlickerSpeed;
            phases[i] = Uniform01() * kFlickerPhase;
        }
}

void CEagleEyeSpell::RestoreFog() const
{
    uint8_t* grid = ShroudGrid();
    // The sizes differ after a load whose circle did not match the saved count; nothing is written
    // then.
    if (!grid || prior.size() != cells.size())
        return;
    for (size_t i = 0; i < cells.size(); ++i)
        grid[cells[i]] = prior[i];
}

// The fog lifts to the work value: a cell never gets darker than it was.
void CEagleEyeSpell::ApplyWork() const
{
    uint8_t* grid = ShroudGrid();
    if (!grid || work.size() != cells.size() || prior.size() != cells.size())
        return;
    for (size_t i = 0; i < cells.size(); ++i) {
        // The smaller level wins: a prior level of 16 with work 4 becomes 4, while a prior level
        // of 2 stays 2. The other bits of the byte are taken from prior unchanged.
        const int32_t level = std::min<int32_t>(prior[i] & kShroudLevel, work[i]);
        grid[cells[i]] = uint8_t((prior[i] & ~kShroudLevel) | level);
    }
}

// The fog is worked out from phaseCounter before the base Tick runs, and the base's result is
// passed on. The factor s is the strength of the lifting: it climbs to 1 during the cast, holds
// during execute and falls during after.
int32_t CEagleEyeSpell::Tick()
{
    if (!HasCells())
        TakeCells();
    if (instance && HasCells()) {
        const int64_t f = phaseCounter, cast = instance->cast, execute = instance->execute, after = instance->after;
        bool write = true;
        double s = 1.0;
        // This test comes first, so with an after time of 0 the division by after below is not
        // reached.
        if (f >= cast + execute + after) {
            RestoreFog();
            write = false;
        } else if (f < cast) {
            // With a cast of 10 frames, frame 0 gives 0.1 and frame 9 gives 1.0.
            s = double(f + 1) / double(cast);
        } else if (f > cast + execute) {
            s = 1.0 - double(f - cast - execute) / double(after);
        } else {
            // The software renderer has no flicker, so the levels from the cast are left standing.
            write = g_ScriptRuntime.hardwareRenderer;
        }
        if (write) {
            for (size_t i = 0; i < work.size(); ++i) {
                // The flicker runs from 0 to 0.5. At full strength the level therefore moves
                // between 0 and 8, or rests at 4 when the flicker is fixed at 0.25; at s = 0 it is
                // the full 16.
                const double flicker = (std::sin(double(f) * speeds[i] + phases[i]) + 1.0) * 0.25;
                work[i] = uint8_t(std::clamp(int32_t((1.0 - s + s * flicker) * kFogFull), 0, kFogFull));
            }
            RestoreFog();
            ApplyWork();
        }
    }
    return CInterpreterSpell::Tick();
}

void CEagleEyeSpell::Draw()
{
    if (!HasCells())
        return;
    const int32_t d = phaseCounter - startFrame;
    // Both ends count: differences 0 to 32 are drawn, and the fog circle carries on after the ring
    // has gone.
    if (d < 0 || d > kEagleEyeRingFrames)
        return;
    const double t = double(d) / kEagleEyeRingFrames;
    // With radius 24 and d = 16, t is 0.5: inner is 288, outer 480 and middle 384. At d = 0 the
    // floor of 64 on the outer edge keeps the ring from having no width.
    const int32_t inner = int32_t(t * radius * kRingInner);
    const int32_t outer = std::max(kRingLeast, int32_t(t * radius * kRingOuter));
    const int32_t middle = (inner + outer) / 2;
    // The view's scroll: the map point under the camera less half the screen.
    const int32_t* camera = g_ScriptRuntime.Camera();
    // WorldToMap overwrites its arguments, so it gets copies and not the runtime's camera.
    int32_t sx = camera[0], sy = camera[1], sz = camera[2];
    WorldToMap(sx, sy, sz);
    const int32_t cx = mapX - (sx - g_ScreenWidth / 2), cy = mapY - (sy - g_ScreenHeight / 2);
    const int32_t colour = g_EffectIs565 ? kRing565 : kRing555;
    const double step = kPi / 8.0;
    double ux = 1.0, uy = 0.0;
    for (int32_t k = 0; k < kRingSectors; ++k) {
        // Turns the unit vector by an eighth of pi; sixteen such turns close the circle. The end
        // of one sector is the start of the next, so neighbouring quads share their edge.
        const double vx = ux * std::cos(step) - uy * std::sin(step), vy = ux * std::sin(step) + uy * std::cos(step);
        auto corner = [&](double x, double y, int32_t r, int32_t c, int32_t out[3]) {
            out[0] = cx + int32_t(x * r);
            out[1] = cy + int32_t(y * r);
            out[2] = c;
        };
        // The colour climbs from 0 at the inner edge to its full value at the middle, and the
        // second quad lets it fall to 0 again at the outer edge.
        TQuadRecord near{};
        corner(ux, uy, inner, 0, near.corners[0]);
        corner(vx, vy, inner, 0, near.corners[1]);
        corner(vx, vy, middle, colour, near.corners[2]);
        corner(ux, uy, middle, colour, near.corners[3]);
        near.parameter = kRingQuadMode;
        TQuadRecord far{};
        corner(ux, uy, middle, colour, far.corners[0]);
        corner(vx, vy, middle, colour, far.corners[1]);
        corner(vx, vy, outer, 0, far.corners[2]);
        corner(ux, uy, outer, 0, far.corners[3]);
        far.parameter = kRingQuadMode;
        g_ScriptRuntime.Target().GlowQuad(near);
        g_ScriptRuntime.Target().GlowQuad(far);
        ux = vx;
        uy = vy;
    }
}

void CEagleEyeSpell::Save(TSaveStream& stream)
{
    CInterpreterSpell::Save(stream);
    PutEyeInt(stream, mapX);
    PutEyeInt(stream, mapY);
    PutEyeInt(stream, radius);
    // The count is written even when no cells were taken; Load reads these five numbers before it
    // looks at startFrame.
    PutEyeInt(stream, int32_t(prior.size()));
    PutEyeInt(stream, startFrame);
    if (!HasCells())
        return;
    stream.Write(prior.data(), prior.size());
    stream.Write(work.data(), work.size());
    for (float value : speeds)
        PutEyeInt(stream, std::bit_cast<int32_t>(value));
    for (float value : phases)
        PutEyeInt(stream, std::bit_cast<int32_t>(value));
}

void CEagleEyeSpell::Load(TSaveStream& stream)
{
    CInterpreterSpell::Load(stream);
    mapX = GetEyeInt(stream);
    mapY = GetEyeInt(stream);
    radius = GetEyeInt(stream);
    const int32_t m = GetEyeInt(stream);
    startFrame = GetEyeInt(stream);
    // The limits are checked before the count sizes any vector.
    if (radius < 0 || radius > kShroudRows || m < 0 || m > kShroudGridSize)
        FatalError("Damaged save file: an eagle eye of radius %d over %d cells", int(radius), int(m));
    cells.clear();
    prior.clear();
    work.clear();
    speeds.clear();
    phases.clear();
    if (!HasCells())
        return;
    // Ten bytes a cell: one each for prior and work, four each for speed and phase.
    stream.RequireBytes(int64_t(m) * 10, "an eagle eye");
    prior.resize(size_t(m));
    work.resize(size_t(m));
    if (m > 0 && (stream.Read(prior.data(), prior.size()) != 1 || stream.Read(work.data(), work.size()) != 1))
        FatalError("Damaged save file: an eagle eye cut short");
    for (int32_t i = 0; i < m; ++i)
        speeds.push_back(std::bit_cast<float>(GetEyeInt(stream)));
    for (int32_t i = 0; i < m; ++i)
        phases.push_back(std::bit_cast<float>(GetEyeInt(stream)));
    // The cells are those of the circle again; a grid that does not match
    // the saved count leaves the fog alone.
    cells = FogCircleCells(mapX, mapY, radius);
    // With cells empty the sizes no longer agree, so RestoreFog and ApplyWork do nothing. HasCells
    // stays true, so Tick does not take a new circle over the old one.
    if (cells.size() != size_t(m))
        cells.clear();
}
