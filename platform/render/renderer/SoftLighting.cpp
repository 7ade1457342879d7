/*
 * Changes 16-bit pixels in place to light, tint and shroud a drawn world layer. The daylight pass
 * darkens channels by shares that DaylightShares works out, and the light pass takes the same
 * shares to undo that darkening, so daylight has to run before lights. A light record is a block
 * of words read by byte offset, whose meaning depends on the light's kind; a shape built from it
 * gives the strength at each pixel. The shroud is a grid of cell levels in the low four bits: one
 * function blends it over the frame, the other lowers it around explorers. Pixels are in 5-6-5 or
 * 5-5-5 layout, as the target says.
 */
#include "platform/render/renderer/SoftLighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

// The offset is in bytes and must be a multiple of 4 within the record. Copying the bits reads the
// integer word as a float without breaking the aliasing rules.
float FloatAt(const LightSubmission& light, int32_t offset)
{
    float value;
    std::memcpy(&value, &light.words[offset / 4], 4);
    return value;
}

int32_t IntAt(const LightSubmission& light, int32_t offset)
{
    return light.words[offset / 4];
}

// 1 within the inner radius, 0 from the outer one on, linear between
// (squared with `power`).
float Falloff(float distance, float inner, float outer, bool power)
{
    // Testing the inner radius first also settles inner >= outer, so the division below always has
    // a positive divisor. Example: inner 10, outer 20, distance 15 gives f = 0.5, or 0.25 with
    // `power`.
    if (distance <= inner)
        return 1.0f;
    if (distance >= outer)
        return 0.0f;
    const float f = (outer - distance) / (outer - inner);
    return power ? f * f : f;
}

// A value from 0 to 1 per 1 x 1 lattice cell, blended between cells.
float ValueNoise(float x, float y)
{
    // Hashes a lattice corner to a repeatable value: the same corner gives the same number on each
    // call, so neighbouring cells agree along their shared edge. The arithmetic is unsigned
    // because it is meant to wrap.
    auto hash = [](int32_t i, int32_t j) {
        uint32_t h = uint32_t(i) * 374761393u + uint32_t(j) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    // floor, not a plain cast, keeps u and v from 0 up to 1 left of and above the origin too: x =
    // -0.25 gives cell -1 and u = 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t i = int32_t(fx), j = int32_t(fy);
    const float u = x - fx, v = y - fy;
    const float top = hash(i, j) * (1 - u) + hash(i + 1, j) * u;
    const float bottom = hash(i, j + 1) * (1 - u) + hash(i + 1, j + 1) * u;
    return top * (1 - v) + bottom * v;
}

struct ScreenPoint {
    float x, y;
};

// A world offset (x, height y, depth z) from the view centre, on screen.
ScreenPoint OnScreen(int32_t x, int32_t y, int32_t z, int32_t centreX, int32_t centreY)
{
    // Depth moves a point right and up by half its amount, height straight up. Example: offset
    // (10, 5, 20) around centre (320, 240) lands at (340, 225).
    return {float(centreX + x + z / 2), float(centreY - z / 2 - y)};
}

// Projects the point onto the line through a and b and clamps t to 0 to 1, so beyond an end the
// distance is to that end. With a and b equal, t is 0 and the result is the distance to a.
float SegmentDistance(float px, float py, ScreenPoint a, ScreenPoint b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// The light's strength at a pixel (dx, dy from its centre), 0 to 1.
struct LightShape {
    // Only a reference: the submission must outlive the shape.
    const LightSubmission& light;
    ScreenPoint centre, second;
    float reach;

    float At(float px, float py) const
    {
        const float dx = px - centre.x, dy = py - centre.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // These two offsets are shared by the kinds; the offsets from 48 on mean something
        // different in each case below.
        const int32_t time = IntAt(light, 24);
        const bool power = IntAt(light, 28) != 0;
        switch (light.kind) {
        case 0:
            return Falloff(distance, float(IntAt(light, 52)), float(IntAt(light, 48)), power);
        case 1: { // a ring that grows with time and fades after fadestart
            const float radius = float(IntAt(light, 52));
            if (distance > radius)
                return 0.0f;
            // The remainder runs from 0 to the radius and then starts over: with radius 100, time
            // 105 puts the ring at 105 % 101 = 4.
            const float ring = radius > 0 ? float(time % (IntAt(light, 52) + 1)) : 0.0f;
            // At least 1, so the division below is defined and a thin ring still covers a pixel to
            // either side.
            const float half = std::max(float(IntAt(light, 48)) / 2, 1.0f);
            float strength = std::max(0.0f, 1.0f - std::fabs(distance - ring) / half);
            const float fadeStart = float(IntAt(light, 56)), fadeLength = float(IntAt(light, 60));
            // The fade follows the ring's distance, not the time: with fadeStart 60 and fadeLength
            // 40, a ring at 80 keeps half its strength and one at 100 has none.
            if (fadeLength > 0 && ring > fadeStart)
                strength *= std::max(0.0f, 1.0f - (ring - fadeStart) / fadeLength);
            return strength;
        }
        case 2: { // noise drifting by `shift` per time step
            // Scales below 1 count as 1, which keeps the divisions below defined.
            const float scaleX = float(std::max(IntAt(light, 60), 1)), scaleY = float(std::max(IntAt(light, 64), 1));
            const float noise = ValueNoise((dx + float(IntAt(light, 76)) * time) / scaleX,
                                           (dy + float(IntAt(light, 80)) * time) / scaleY);
            return Falloff(distance, 0, float(IntAt(light, 48)), power) * noise;
        }
        case 3: { // rings of `width` wavelength, moving outwards with time
            const float width = std::max(FloatAt(light, 48), 1.0f), amplitude = FloatAt(light, 52);
            const float wave = 0.5f + 0.5f * std::cos(2 * kPi * distance / width - FloatAt(light, 56) - 0.2f * time);
            // The amplitude sets how deep the wave cuts: 0 leaves the plain falloff, while 1 lets
            // the troughs drop to 0.
            return Falloff(distance, 0, float(IntAt(light, 60)), power) * (1 - amplitude + amplitude * wave);
        }
        case 4: { // `arms` arms, twisted outwards, turning with time
            const float radius = float(IntAt(light, 68));
            // Distance is never negative, so past this test the radius is above 0 and can be
            // divided by.
            if (distance >= radius)
                return 0.0f;
            const float angle = std::atan2(dy, dx) + FloatAt(light, 56) * distance / radius;
            const float arm = std::cos(float(IntAt(light, 48)) * angle + float(IntAt(light, 60)) * kPi / 180 +
                                       0.05f * time);
            // The negative half of the cosine becomes 0, leaving dark gaps between arms, and pow
            // gets no negative base. A word of 8 gives exponent 1; larger ones narrow the arms.
            const float sharp = std::pow(std::max(arm, 0.0f), float(std::max(IntAt(light, 52), 1)) / 8);
            const float amplitude = FloatAt(light, 64);
            return Falloff(distance, 0, radius, power) * (1 - amplitude + amplitude * sharp);
        }
        case 5:
            // The falloff is measured from the whole segment, which gives a band with rounded
            // ends.
            return Falloff(SegmentDistance(px, py, centre, second), float(IntAt(light, 64)), float(IntAt(light, 60)),
                           power);
        default:
            return 0.0f;
        }
    }
};

// std::lround for a value from 0 up: the integer part, up when the rest is
// a half or more (the subtraction is exact).
int32_t RoundUpFromHalf(float value)
{
    const int32_t whole = int32_t(value);
    return value - float(whole) >= 0.5f ? whole + 1 : whole;
}

// How far from the centre, or from the segment for kind 5, the light can act. ApplyLight visits
// only the box this spans, so each case must name the same word that At uses as its outer
// distance. An unknown kind gets 0 and is dropped.
float Reach(const LightSubmission& light)
{
    switch (light.kind) {
    case 0: return float(IntAt(light, 48));
    case 1: return float(IntAt(light, 52));
    case 2: return float(IntAt(light, 48));
    case 3: return float(IntAt(light, 60));
    case 4: return float(IntAt(light, 68));
    case 5: return float(IntAt(light, 60));
    default: return 0.0f;
    }
}

} // namespace

void ApplyLight(const PixelTarget& target, const LightSubmission& light, int32_t centreX, int32_t centreY,
                const float shares[3])
{
    if (!target.pixels)
        return;
    // Words 0 to 2 are the light's position. Words 12 to 14 are the far end of a cylinder; other
    // kinds keep their own parameters there, so `second` has a meaning only for kind 5.
    const LightShape shape{light, OnScreen(light.words[0], light.words[1], light.words[2], centreX, centreY),
                           OnScreen(light.words[12], light.words[13], light.words[14], centreX, centreY),
                           Reach(light)};
    if (!(shape.reach > 0))
        return;
    // The real at byte 36 scales the light; records that leave it 0 count
    // as 1.
    const float intensityWord = FloatAt(light, 36);
    // A negative or NaN word fails both tests and ends as 0, so the light is dropped just below.
    const float intensity =
        intensityWord > 0 ? std::min(intensityWord, kLightMaxIntensity) : (intensityWord == 0 ? 1.0f : 0.0f);
    if (!(intensity > 0))
        return;
    // Per channel, the gain at full strength: what the hour's darkness took
    // back plus the headroom, in the light's colour.
    float colour[3], gain[3];
    for (int c = 0; c < 3; ++c) {
        const float value = FloatAt(light, 12 + 4 * c);
        colour[c] = value > 0 ? std::min(value, 1.0f) : 0.0f; // NaN as 0
        // The lower bound keeps the division defined and caps the gain where a dark tint pushes a
        // share under the night share. Example: share 0.3 and colour 1 give a gain of about 2.58,
        // so a channel that night took from 14 to 4 comes back as 4 x 3.58, rounded to 14.
        const float share = shares ? std::clamp(shares[c], kNightShare, 1.0f) : 1.0f;
        gain[c] = colour[c] * (1.0f / share - 1.0f + kLightHeadroom);
    }
    const bool subtract = light.kind == 2 && IntAt(light, 56) != 0; // an absorbing noise light
    float left = shape.centre.x - shape.reach, right = shape.centre.x + shape.reach;
    float top = shape.centre.y - shape.reach, bottom = shape.centre.y + shape.reach;
    // A cylinder reaches around both of its ends, so the box has to span the two.
    if (light.kind == 5) {
        left = std::min(left, shape.second.x - shape.reach);
        right = std::max(right, shape.second.x + shape.reach);
        top = std::min(top, shape.second.y - shape.reach);
        bottom = std::max(bottom, shape.second.y + shape.reach);
    }
    // The box is rounded outwards and cut to the target. For a light wholly off screen the lower
    // bound passes the upper one and the loops below do nothing.
    const int32_t x0 = std::max(int32_t(std::floor(left)), 0);
    const int32_t x1 = std::min(int32_t(std::ceil(right)), target.width - 1);
    const int32_t y0 = std::max(int32_t(std::floor(top)), 0);
    const int32_t y1 = std::min(int32_t(std::ceil(bottom)), target.height - 1);
    // Red starts at bit 11 in 5-6-5 and at bit 10 in 5-5-5; green starts at bit 5 and blue at bit
    // 0 in both.
    const int redShift = target.is565 ? 11 : 10;
    const int32_t greenMax = target.is565 ? 63 : 31;
    // Radial lights are 0 from their reach on: pixels that far out are
    // skipped before the shape is asked (reach² is exact below 4096).
    // (A plain light whose inner radius passes its outer one is left out.)
    const bool radial = (light.kind == 2 || light.kind == 3 || light.kind == 4 ||
                         (light.kind == 0 && IntAt(light, 52) < IntAt(light, 48))) &&
                        shape.reach < 4096.0f;
    const float reach2 = shape.reach * shape.reach;
    // One pixel's channel at a strength: an absorbing light takes its
    // colour's share away; any other multiplies the pixel, so black stays
    // black and no light lifts a pixel beyond its own colour's bound.
    auto channel = [&](float strength, uint32_t value, int32_t maximum, int c) {
        const float factor = subtract ? 1.0f - strength * colour[c] : 1.0f + strength * gain[c];
        const float lit = float(value) * std::max(factor, 0.0f);
        return uint32_t(std::clamp(RoundUpFromHalf(lit), 0, maximum));
    };
    // Inside a plain light's inner radius the strength is one value: its
    // channels are looked up (d² within inner² puts the distance within).
    const bool innerTable = light.kind == 0 && IntAt(light, 52) > 0 && IntAt(light, 52) < 4096;
    const float inner2 = float(IntAt(light, 52)) * float(IntAt(light, 52));
    const float innerStrength = std::min(1.0f * intensity, 1.0f);
    // Entries are stored already shifted into place, so a lit pixel is three lookups joined by OR.
    // The green table has room for six bits; in 5-5-5 only its first 32 entries are used.
    uint16_t redTable[32] = {}, greenTable[64] = {}, blueTable[32] = {};
    if (innerTable) {
        for (uint32_t v = 0; v < 32; ++v) {
            redTable[v] = uint16_t(channel(innerStrength, v, 31, 0) << redShift);
            blueTable[v] = uint16_t(channel(innerStrength, v, 31, 2));
        }
        for (uint32_t v = 0; v <= uint32_t(greenMax); ++v)
            greenTable[v] = uint16_t(channel(innerStrength, v, greenMax, 1) << 5);
    }
    for (int32_t y = y0; y <= y1; ++y) {
        // The stride counts pixels, not bytes.
        uint16_t* line = target.pixels + size_t(y) * size_t(target.stride);
        const float dy = float(y) - shape.centre.y;
        const float dy2 = dy * dy;
        for (int32_t x = x0; x <= x1; ++x) {
            const float dx = float(x) - shape.centre.x;
            const float d2 = dx * dx + dy2;
            if (radial && d2 >= reach2)
                continue;
            const uint32_t pixel = line[x];
            if (innerTable && d2 <= inner2) {
                line[x] = uint16_t(redTable[pixel >> redShift & 31] | greenTable[pixel >> 5 & uint32_t(greenMax)] |
                                   blueTable[pixel & 31]);
                continue;
            }
            // The cap comes after the intensity, so a bright light gets a wider full-strength core
            // rather than a stronger one: at intensity 2, every pixel with a shape value of 0.5 or
            // more reaches 1.
            const float strength = std::min(shape.At(float(x), float(y)) * intensity, 1.0f);
            if (!(strength > 0))
                continue;
            const uint32_t red = channel(strength, pixel >> redShift & 31, 31, 0);
            const uint32_t green = channel(strength, pixel >> 5 & uint32_t(greenMax), greenMax, 1);
            const uint32_t blue = channel(strength, pixel & 31, 31, 2);
            line[x] = uint16_t(red << redShift | green << 5 | blue);
        }
    }
}

// Modes other than 1 and 2 leave the shares at 1. In mode 1 the level moves between the night
// share and 1, then scales the tint: level 0.5 gives 0.65, and a tint of 0.8 makes that 0.52. A
// dark tint can therefore go below the night share.
void DaylightShares(const TDaylight& daylight, float shares[3])
{
    shares[0] = shares[1] = shares[2] = 1.0f;
    if (daylight.mode == 1) {
        const float level = kNightShare + (1.0f - kNightShare) * std::clamp(daylight.level, 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c)
            shares[c] = std::clamp(daylight.colour[c], 0.0f, 1.0f) * level;
    } else if (daylight.mode == 2) {
        shares[0] = shares[1] = shares[2] = kNightShare;
    }
}

void ApplyShroud(const PixelTarget& target, const uint8_t* grid, int32_t viewX, int32_t viewY)
{
    if (!target.pixels || !grid)
        return;
    // Cells outside the grid take the level of the nearest border cell, so the view may run past
    // the map. The mask drops bits 4 to 7, which are not part of the level.
    auto level = [grid](int64_t column, int64_t row) -> uint32_t {
        column = std::clamp<int64_t>(column, 0, kShroudGridColumns - 1);
        row = std::clamp<int64_t>(row, 0, kShroudGridRows - 1);
        return grid[column + row * kShroudGridColumns] & 15u;
    };
    // Division rounding down, where the plain operator would round towards 0: -1 and -64 give cell
    // -1, -65 gives -2. This keeps the fractions below within 0 to 63.
    auto cellOf = [](int64_t point) { return point >= 0 ? point / 64 : (point - 63) / 64; };
    const int redShift = target.is565 ? 11 : 10;
    const uint32_t greenMax = target.is565 ? 63 : 31;
    for (int32_t y = 0; y < target.height; ++y) {
        // Cell centres lie at 32 + 64 n; the pixel's level is blended from
        // the four centres around it.
        const int64_t my = int64_t(viewY) + y - 32;
        const int64_t row = cellOf(my);
        const uint32_t fy = uint32_t(my - row * 64);
        uint16_t* line = target.pixels + size_t(y) * size_t(target.stride);
        // Between two centres the four levels stay the same: a run of clear
        // cells leaves its pixels alone, a run of black cells blacks them.
        for (int32_t x = 0; x < target.width;) {
            const int64_t mx = int64_t(viewX) + x - 32;
            const int64_t column = cellOf(mx);
            const uint32_t firstFx = uint32_t(mx - column * 64);
            // The run stops at the next cell centre or the right edge. It covers at least one
            // pixel, since firstFx is at most 63, so the loop always advances. With viewX 0 the
            // first run starts at fraction 32 and is 32 pixels long.
            const int32_t end = std::min(target.width, x + int32_t(64 - firstFx));
            const uint32_t upperLeft = level(column, row), upperRight = level(column + 1, row);
            const uint32_t lowerLeft = level(column, row + 1), lowerRight = level(column + 1, row + 1);
            if ((upperLeft | upperRight | lowerLeft | lowerRight) == 0) {
                x = end;
                continue;
            }
            // The AND is 15 only when all four levels are 15.
            if ((upperLeft & upperRight & lowerLeft & lowerRight) == 15u) {
                std::fill(line + x, line + end, uint16_t(0));
                x = end;
                continue;
            }
            for (uint32_t fx = firstFx; x < end; ++x, ++fx) {
                // Each pair of weights adds up to 64, so the blend stays in whole numbers and four
                // equal levels L come out as exactly L x 4096.
                const uint32_t upper = upperLeft * (64 - fx) + upperRight * fx;
                const uint32_t lower = lowerLeft * (64 - fx) + lowerRight * fx;
                const uint32_t dark = upper * (64 - fy) + lower * fy; // 0 to 15 x 4096
                if (dark == 0)
                    continue;
                // Example: level 8 all around gives dark 32768 and keep 1792, so a red of 31
                // becomes 31 x 1792 / 3840, cut to 14.
                const uint32_t keep = (15u * 4096u - dark) >> 4; // 0 to 3840
                const uint32_t pixel = line[x];
                const uint32_t red = (pixel >> redShift & 31) * keep / 3840;
                const uint32_t green = (pixel >> 5 & greenMax) * keep / 3840;
                const uint32_t blue = (pixel & 31) * keep / 3840;
                line[x] = uint16_t(red << redShift | green << 5 | blue);
            }
        }
    }
}

namespace {

// Compares squares in 64 bits, which needs no root and does not overflow. A centre exactly on the
// radius counts as reached.
bool ReachesCell(const ShroudExplorer& explorer, int64_t column, int64_t row)
{
    const int64_t dx = column * 64 + 32 - explorer.x;
    const int64_t dy = row * 64 + 32 - explorer.y;
    return dx * dx + dy * dy <= int64_t(explorer.radius) * explorer.radius;
}

} // namespace

void LowerShroud(uint8_t* grid, std::span<const ShroudExplorer> explorers, int32_t step)
{
    if (!grid || step <= 0)
        return;
    for (size_t i = 0; i < explorers.size(); ++i) {
        const ShroudExplorer& explorer = explorers[i];
        if (explorer.radius <= 0)
            continue;
        auto cellOf = [](int64_t point) { return point >= 0 ? point / 64 : (point - 63) / 64; };
        const int64_t x = explorer.x, y = explorer.y, radius = explorer.radius;
        // Only cells in the box around the circle are tested, cut to the grid so the index below
        // stays in range.
        const int64_t firstColumn = std::max<int64_t>(0, cellOf(x - radius));
        const int64_t lastColumn = std::min<int64_t>(kShroudGridColumns - 1, cellOf(x + radius));
        const int64_t firstRow = std::max<int64_t>(0, cellOf(y - radius));
        const int64_t lastRow = std::min<int64_t>(kShroudGridRows - 1, cellOf(y + radius));
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            for (int64_t column = firstColumn; column <= lastColumn; ++column) {
                if (!ReachesCell(explorer, column, row))
                    continue;
                // A cell that an earlier explorer reaches was already handled in that one's turn:
                // two explorers over a cell at 15 with step 1 leave 14, not 13. The radius test
                // has to match the skip above, since a negative radius would look positive once
                // squared.
                const auto earlier = explorers.first(i);
                if (std::any_of(earlier.begin(), earlier.end(), [&](const ShroudExplorer& other) {
                        return other.radius > 0 && ReachesCell(other, column, row);
                    }))
                    continue;
                uint8_t& cell = grid[column + row * kShroudGridColumns];
                const int32_t level = cell & 15;
                if ((cell & 0x10) || level == 0)
                    continue;
                cell = uint8_t((cell & 0xF0) | std::max(0, level - step));
            }
        }
    }
}

void ApplyDaylight(const PixelTarget& target, const TDaylight& daylight)
{
    if (!target.pixels)
        return;
    float scale[3];
    DaylightShares(daylight, scale);
    const bool flash = daylight.flash[0] > 0 || daylight.flash[1] > 0 || daylight.flash[2] > 0;
    // The exact comparison works because full daylight assigns 1 directly rather than calculating
    // it.
    if (scale[0] == 1 && scale[1] == 1 && scale[2] == 1 && !flash)
        return;
    const int redShift = target.is565 ? 11 : 10;
    const uint32_t greenMax = target.is565 ? 63 : 31;
    const uint32_t maxima[3] = {31, greenMax, 31};
    const int shifts[3] = {redShift, 5, 0};
    // Per channel: the kept share in 1/256 and the flash in channel steps.
    uint32_t keep[3], add[3];
    for (int c = 0; c < 3; ++c) {
        // A share of 1 becomes 256 and returns the channel unchanged. The night share becomes 76,
        // so 31 turns into 31 x 76 / 256, cut to 9.
        keep[c] = uint32_t(scale[c] * 256.0f);
        add[c] = uint32_t(daylight.flash[c] * float(maxima[c]) + 0.5f);
    }
    for (int32_t y = 0; y < target.height; ++y) {
        uint16_t* line = target.pixels + size_t(y) * size_t(target.stride);
        for (int32_t x = 0; x < target.width; ++x) {
            const uint32_t pixel = line[x];
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                const uint32_t value = (pixel >> shifts[c]) & maxima[c];
                // Capping each channel before the shift keeps a flash from carrying into the
                // neighbouring channel's bits.
                out |= std::min(maxima[c], (value * keep[c] >> 8) + add[c]) << shifts[c];
            }
            line[x] = uint16_t(out);
        }
    }
}
