/*
 * Keeps lists of small ambient animals, one list per map, reads and writes their placements, and
 * moves and draws the current map's list in dry daytime. The manager's constructor settles the
 * first animation number of each kind, from a configuration file or by rebuilding it through
 * hooks. Load then turns file records into objects and selects the map. Update steps the animals
 * and Draw hands their sprites to the sorter, both working on the list that m_currentMap selects.
 * Animations and cubes are requested at an animal's first frame step or draw and given back in its
 * destructor.
 */
#include "effects/BirdManager.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/PackFile.h"
#include "core/ReplacementFile.h"
#include "core/TimeOfDay.h"
#include "effects/EffectWorld.h"
#include "effects/Weather.h"
#include "graphics/AnimationManager.h"
#include "graphics/CubeRecord.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/UserDataPath.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Must be filled in before a manager is constructed or used: addCube is tested before its call,
// but groundHeight, currentMap, viewAgentCovered, hasCharacterIndex and walkAnimation are called
// directly.
TBirdHooks g_BirdHooks;
CBirdManager* g_BirdManager = nullptr;

// Indexed by kind id, so the order must match the kBird kind constants; RebuildConfiguration looks
// up animations by these names.
const char* const kBirdKindNames[kBirdKindCount] = {"Eagle", "ButterflyA", "ButterflyB", "Bird"};

namespace {

constexpr int32_t kBirdAnimationList = 0;
constexpr int32_t kEagleSoundKey = 52;
constexpr int32_t kEagleFlightTicks = 256;
// About 2.546, which is 16 / (2 * pi): it turns an angle in radians into sixteenths of a circle,
// so the half circle acos can return spans 0 to 8.
constexpr float kBirdSectorsPerRadian = 180.0f * 0.0141471056f;
constexpr float kBirdFullCircle = 6.2831855f;
constexpr int32_t kBirdDrawFlags = 0x88;
constexpr int32_t kBirdMirrorFlag = 0x20;
constexpr int32_t kCirclingFloor = 384;
constexpr int32_t kButterflyCeiling = 96;
constexpr int32_t kButterflyFloor = 16;
// The largest bird file read, and its most maps.
constexpr size_t kMostBirdFileBytes = size_t(16) << 20;
// Bounds the table in a file as well as the growth SetMap may cause.
constexpr int32_t kMostBirdMaps = 4096;
constexpr int32_t kBirdRecordBytes = 12;

struct TEagleCourse {
    float x, z;
};
// Directions on the world's x and z axes; CEagle::Step multiplies them by 24 to get the movement
// per tick.
constexpr TEagleCourse kEagleCourses[6] = {{0, 1}, {1, 0}, {0.5f, 0.5f}, {-1, 0}, {0, -1}, {-0.5f, -0.5f}};

// The whole entry of the global pack when it is open, else the plain file;
// false when neither gives it or it is larger than `most`.
bool ReadBirdBytes(const char* fileName, size_t most, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint8_t chunk[4096];
    if (g_GlobalPack) {
        TPackStream* stream = g_GlobalPack->OpenEntry(fileName, "rb");
        if (!stream)
            return false;
        size_t got = 0;
        // Reading stops once the limit is passed, so an oversized entry costs at most one chunk
        // beyond `most` before it is refused.
        while ((got = PackRead(chunk, 1, sizeof chunk, stream)) > 0 && bytes.size() <= most)
            bytes.insert(bytes.end(), chunk, chunk + got);
        g_GlobalPack->CloseEntry(stream);
        return bytes.size() <= most;
    }
    FILE* file = GameFopen(fileName, "rb");
    if (!file)
        return false;
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= most)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes.size() <= most;
}

// The plain file only, for the configuration's installed and user copies.
bool ReadPlainBirdBytes(const char* path, size_t most, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    // One byte more than allowed is requested, so that an oversized file shows itself: with a
    // limit of 20, a file of 500 bytes fills 21 and is refused.
    bytes.resize(most + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes.size() <= most;
}

// int32 4 and the four animation numbers.
bool ParseBirdConfiguration(const std::vector<uint8_t>& bytes, int32_t walk[kBirdKindCount])
{
    // The size is tested first, so the count is not read from a short buffer. The numbers in
    // `walk` stay untouched when this fails, and the caller can try the next source.
    if (bytes.size() < size_t(4 * (1 + kBirdKindCount)) || GetLE32(bytes.data()) != kBirdKindCount)
        return false;
    for (int32_t kind = 0; kind < kBirdKindCount; ++kind)
        walk[kind] = GetLE32(&bytes[size_t(4 * (1 + kind))]);
    return true;
}

bool WriteBirdInts(FILE* file, std::initializer_list<int32_t> values)
{
    for (int32_t value : values)
        if (!WriteLE32(file, value))
            return false;
    return true;
}

// The animals draw from a generator of their own, so that they never change
// the course of the game's random numbers (its combat rolls and replays).
uint32_t g_birdRandState = 1;

int BirdRand()
{
    // The unsigned arithmetic wraps by design. From state 1 the next state is 2745024, and its
    // upper bits give 41; results lie between 0 and 32767.
    g_birdRandState = g_birdRandState * 214013u + 2531011u;
    return int((g_birdRandState >> 16) & 32767u);
}

// The map point and height of a world position.
void BirdMapPoint(const float position[3], int32_t* mapX, int32_t* mapY, int32_t* height)
{
    // WorldToMap converts in place: the variables go in as world x, height and z, and come out as
    // map x, map y and height.
    int32_t x = int32_t(position[0]), y = int32_t(position[1]), z = int32_t(position[2]);
    WorldToMap(x, y, z);
    *mapX = x;
    *mapY = y;
    *height = z;
}

} // namespace

bool ParseBirdFile(const std::vector<uint8_t>& bytes, TBirdMapTable& maps)
{
    // Eight bytes cover the magic and the map count, the least a file can hold; this also keeps
    // the subtraction from `bytes.size()` below from wrapping.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kBirdMagic, 4) != 0)
        return false;
    size_t at = 4;
    const int32_t mapCount = GetLE32(&bytes[at]);
    at += 4;
    // A map takes at least 4 bytes for its own count, so a map count that the remaining bytes
    // can't hold is refused before the table is allocated.
    if (mapCount < 0 || mapCount > kMostBirdMaps || size_t(mapCount) * 4 > bytes.size() - at)
        return false;
    maps.assign(size_t(mapCount), {});
    for (auto& map : maps) {
        if (bytes.size() - at < 4)
            return false;
        const int32_t count = GetLE32(&bytes[at]);
        at += 4;
        // Dividing the bytes left avoids an overflowing product: 30 bytes left allow 2 records of
        // 12. On a failure here `maps` is left partly filled, so callers must drop it. Bytes after
        // the last map are ignored.
        if (count < 0 || size_t(count) > (bytes.size() - at) / kBirdRecordBytes)
            return false;
        map.resize(size_t(count));
        for (TBirdPlacement& record : map) {
            record = {GetLE32(&bytes[at]), GetLE32(&bytes[at + 4]), GetLE32(&bytes[at + 8])};
            at += kBirdRecordBytes;
        }
    }
    return true;
}

bool WriteBirdFile(const char* fileName, const TBirdMapTable& maps)
{
    // Through a temporary file: a file that cannot be written stays whole.
    TReplacementFile replacement;
    if (!replacement.Open(fileName))
        return false;
    FILE* file = replacement.File();
    // Once `ok` is false the later writes are skipped by short-circuit, and Commit is reached only
    // when every write succeeded.
    bool ok = std::fwrite(kBirdMagic, 1, 4, file) == 4 && WriteLE32(file, int32_t(maps.size()));
    for (const auto& map : maps) {
        ok = ok && WriteLE32(file, int32_t(map.size()));
        for (const TBirdPlacement& bird : map)
            ok = ok && WriteBirdInts(file, {bird.x, bird.y, bird.kind});
    }
    return ok && replacement.Commit();
}

bool WriteBirdConfiguration(const char* fileName, const int32_t walk[kBirdKindCount])
{
    FILE* file = GameFopen(fileName, "wb");
    if (!file)
        return false;
    const bool ok = WriteBirdInts(file, {kBirdKindCount, walk[0], walk[1], walk[2], walk[3]});
    // fclose comes first in the test so that the file is closed even after a failed write; its own
    // result matters because buffered bytes may be written only then.
    return std::fclose(file) == 0 && ok;
}

int32_t BirdDirection(float oldX, float oldZ, float newX, float newZ, int32_t direction)
{
    const float dx = newX - oldX, dz = newZ - oldZ;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Without horizontal movement there is no angle, and the division below would be by zero, so
    // the old direction is kept.
    if (length == 0)
        return direction;
    // Rounding can push the ratio slightly past 1, where acos would give NaN; hence the clamp.
    float s = std::acos(std::clamp(dx / length, -1.0f, 1.0f)) * kBirdSectorsPerRadian;
    // acos can't tell the two sides of the x axis apart, so movement towards lower z is measured
    // the other way round the circle.
    if (newZ < oldZ)
        s = 16 - s;
    // Shifts the sectors so that direction 0 starts a quarter turn on from +x. A move of (3, 4)
    // gives s = 2.36 and d = -2, which wraps to kBirdDirections - 2; a move of (3, -4) gives s =
    // 13.64 and direction 9.
    int32_t d = int32_t(s) - 4;
    if (d < 0)
        d += kBirdDirections;
    return d % kBirdDirections;
}

// ---- CBirdObject

CBirdObject::CBirdObject(int32_t kind, int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation)
    : m_kind(kind), m_index(index)
{
    // MapToWorld converts in place, after which x, y and h hold world x, height and z. Index 1 is
    // therefore the height in m_home, m_position and m_velocity.
    int32_t x = mapX, y = mapY, h = kBirdStartHeight;
    MapToWorld(x, y, h);
    m_home[0] = x;
    m_home[1] = y;
    m_home[2] = h;
    m_position[0] = float(x);
    m_position[1] = float(y);
    m_position[2] = float(h);
    for (int32_t d = 0; d < kBirdAnimations; ++d) {
        // -1 marks a slot without an animation or cube; the destructor relies on it to release
        // just what was obtained.
        m_animations[d] = -1;
        m_cubes[d] = -1;
    }
    // A negative first animation leaves the list at -1, which makes both RequestAnimations and
    // Draw do nothing.
    m_animationList = firstAnimation >= 0 ? kBirdAnimationList : -1;
    m_firstAnimation = firstAnimation;
}

void CBirdObject::RequestAnimations()
{
    if (m_requested)
        return;
    // Set before the checks, so an attempt that fails is not repeated every tick.
    m_requested = true;
    if (m_animationList < 0 || !g_AnimationManager || m_animationList >= g_AnimationManager->ListCount())
        return;
    const int32_t available = g_AnimationManager->GetAnimationCount(m_animationList);
    for (int32_t d = 0; d < kBirdAnimations; ++d) {
        // A block that runs past the end of the list is cut short; the directions left over keep
        // -1 and are not drawn.
        if (m_firstAnimation + d >= available)
            break;
        m_animations[d] = g_AnimationManager->RequestAnimation(m_firstAnimation + d, m_animationList, 1);
        const TAnimationRecord* record =
            m_animations[d] >= 0 ? g_AnimationManager->GetAnimation(m_animations[d], m_animationList) : nullptr;
        // The cube is made from the first frame's image and serves the whole direction.
        if (record && record->frameCount > 0 && record->frames && g_BirdHooks.addCube)
            m_cubes[d] = g_BirdHooks.addCube(record->frames[0].image, record->imageList);
    }
}

CBirdObject::~CBirdObject()
{
    for (int32_t d = 0; d < kBirdAnimations; ++d) {
        if (m_animations[d] >= 0 && g_AnimationManager) {
            // The images go first, while the slot is still held and its record can be looked up.
            if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_animations[d], m_animationList))
                g_AnimationManager->ReleaseAnimationImages(record, 0);
            g_AnimationManager->ReleaseAnimation(m_animations[d], m_animationList, 0);
        }
        if (m_cubes[d] >= 0 && g_EffectWorld.freeCube)
            g_EffectWorld.freeCube(m_cubes[d]);
    }
    if (m_sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(m_sound);
}

int32_t CBirdObject::AnimationOfDirection(int32_t direction, bool* mirrored)
{
    // The double modulo brings negative directions into range as well: -3 becomes kBirdDirections
    // - 3.
    direction = ((direction % kBirdDirections) + kBirdDirections) % kBirdDirections;
    *mirrored = direction >= kBirdAnimations;
    // Directions past the stored animations borrow the one opposite and are flipped when drawn: a
    // mirrored kBirdDirections - 3 uses animation 3.
    return *mirrored ? kBirdDirections - direction : direction;
}

int32_t CBirdObject::FrameCount() const
{
    if (!m_requested)
        return 0;
    bool mirrored = false;
    const int32_t slot = m_animations[AnimationOfDirection(m_direction, &mirrored)];
    if (slot < 0 || !g_AnimationManager)
        return 0;
    const TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, m_animationList);
    return record ? record->frameCount : 0;
}

void CBirdObject::AdvanceFrame()
{
    RequestAnimations();
    const int32_t count = FrameCount();
    // The modulo also repairs a frame left over from a direction with more frames: frame 9 with a
    // new count of 6 becomes 4. Turning must therefore come before this call.
    m_frame = count > 0 ? (m_frame + 1) % count : 0;
}

void CBirdObject::TurnTowards(float newX, float newZ)
{
    // Measured from the current position, so it has to be called before the move is stored.
    m_direction = BirdDirection(m_position[0], m_position[2], newX, newZ, m_direction);
}

void CBirdObject::Step(int32_t, int32_t)
{
    AdvanceFrame();
}

void CBirdObject::Draw(int32_t viewX, int32_t viewY, int32_t cubeOffsetX, int32_t cubeOffsetY)
{
    if (m_animationList < 0 || !g_AnimationManager)
        return;
    RequestAnimations();
    bool mirrored = false;
    const int32_t direction = AnimationOfDirection(m_direction, &mirrored);
    const int32_t slot = m_animations[direction];
    const TAnimationRecord* record = slot >= 0 ? g_AnimationManager->GetAnimation(slot, m_animationList) : nullptr;
    if (!record || !record->frames || m_frame < 0 || m_frame >= record->frameCount)
        return;
    TImageRecord* image = g_AnimationManager->GetFrame(slot, m_frame, m_animationList);
    if (!image)
        return;
    const TAnimationFrame& frame = record->frames[m_frame];
    int32_t mapX = 0, mapY = 0, height = 0;
    BirdMapPoint(m_position, &mapX, &mapY, &height);
    const int32_t screenX = mapX + frame.offset1 - viewX;
    // The height is subtracted because the screen's y grows downwards: a higher animal appears
    // further up.
    const int32_t screenY = mapY + frame.offset2 - height - viewY;
    // Drops sprites wholly outside the screen: an image 40 wide is skipped at x = -40 and drawn at
    // x = -39.
    if (screenX + image->width <= 0 || screenX >= g_ScreenWidth || screenY + image->height <= 0 ||
        screenY >= g_ScreenHeight)
        return;
    CSortSprite& s = m_sort;
    // The member is reused at each draw, so what the last draw left in it must be cleared.
    s.Init();
    s.m_image = image;
    s.m_x = screenX;
    s.m_y = screenY;
    s.m_renderValue1 = height;
    const int32_t cubeIndex = m_cubes[direction];
    const TCubeRecord* cube = cubeIndex >= 0 && g_EffectWorld.cubeShape ? g_EffectWorld.cubeShape(cubeIndex) : nullptr;
    if (cube) {
        const int32_t px = screenX + cubeOffsetX, py = screenY + cubeOffsetY;
        if (g_EffectWorld.placeCube)
            g_EffectWorld.placeCube(cubeIndex, px, py, height);
        s.m_cubeIndex = uint32_t(cubeIndex);
        const int32_t half = cube->width / 2;
        // Adding the view back gives map coordinates. The box corners are built there and
        // converted to world space afterwards; the cube offset passed to placeCube plays no part
        // in them.
        const int32_t mx = screenX + viewX, my = screenY + viewY;
        s.m_world1[0] = mx + cube->offsetX;
        s.m_world1[1] = my + cube->offsetY;
        s.m_world1[2] = height;
        // The opposite corner of the box: with length 40, width 20 and no offsets it lies 50 to
        // the right, 10 up the map and `extent` higher.
        s.m_world2[0] = mx + cube->offsetX + cube->length + half;
        s.m_world2[1] = my + cube->offsetY - half;
        s.m_world2[2] = height + cube->extent;
        MapToWorld(s.m_world1[0], s.m_world1[1], s.m_world1[2]);
        MapToWorld(s.m_world2[0], s.m_world2[1], s.m_world2[2]);
    }
    s.m_effectFlags = kBirdDrawFlags | (mirrored ? kBirdMirrorFlag : 0);
    // The key is told apart by m_index, which is why RemoveBird has to renumber the animal it
    // moves.
    s.m_cacheId = m_index + kBirdSortKeyBase;
    if (g_SpriteSorter)
        g_SpriteSorter->Add(&s);
}

// ---- The kinds

CEagle::CEagle(int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation)
    : CBirdObject(kBirdEagle, mapX, mapY, index, firstAnimation)
{
    m_range = 1024;
    m_flightFrequency = 1.0f;
    // The instance belongs to the animal; the base destructor releases it.
    if (g_SoundManager)
        m_sound = g_SoundManager->CreateSoundInstance(kEagleSoundKey, 0, 0);
}

void CEagle::Step(int32_t viewCentreX, int32_t viewCentreY)
{
    if (m_flightTicks < 1) {
        // The chance per tick of starting a flight: a frequency of 1 gives 100, so it starts at
        // once, while 4 would give 25 in 100.
        if (BirdRand() % 100 >= int32_t(100 / m_flightFrequency))
            return;
        m_flightTicks = kEagleFlightTicks;
        const TEagleCourse& course = kEagleCourses[BirdRand() % 6];
        m_velocity[0] = 24 * course.x;
        m_velocity[1] = 0;
        m_velocity[2] = 24 * course.z;
        int32_t x = viewCentreX, y = viewCentreY, h = 0;
        MapToWorld(x, y, h);
        // Starts upstream of the view centre so that the flight crosses it. With course x = 1 on a
        // screen 800 wide, this is 864 * 24 / 48 = 432 to the left, 32 beyond the screen's half
        // width.
        m_position[0] = float(x) - float(g_ScreenWidth + 64) * m_velocity[0] / 48;
        m_position[2] = float(h) - float(g_ScreenHeight + 64) * m_velocity[2] / 24;
        m_position[1] = float(BirdRand() % 64 + 196);
        if (m_sound && g_SoundManager)
            g_SoundManager->PlayVariant(m_sound, 0);
        // The launching tick only places the eagle; movement begins with the next one and lasts
        // 256 ticks.
        return;
    }
    TurnTowards(m_position[0] + 8 * m_velocity[0], m_position[2] + 8 * m_velocity[2]);
    AdvanceFrame();
    --m_flightTicks;
    for (int i = 0; i < 3; ++i)
        m_position[i] += m_velocity[i];
}

CButterfly::CButterfly(int32_t kind, int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation)
    : CBirdObject(kind, mapX, mapY, index, firstAnimation)
{
}

void CButterfly::Step(int32_t, int32_t)
{
    int32_t mapX = 0, mapY = 0, height = 0;
    BirdMapPoint(m_position, &mapX, &mapY, &height);
    // Taken at the position before this tick's move, and used for the limits in the rest of the
    // step.
    const int32_t ground = g_BirdHooks.groundHeight(mapX, mapY);
    if (m_velocity[0] != 0 || m_velocity[1] != 0 || m_velocity[2] != 0) {
        const float x = m_position[0] + m_velocity[0], z = m_position[2] + m_velocity[2];
        TurnTowards(x, z);
        m_position[0] = x;
        m_position[2] = z;
        // Overrides any climb once the animal is too high above the ground; terrain that drops
        // away beneath it has the same effect.
        if (m_position[1] > float(ground + kButterflyCeiling))
            m_velocity[1] = -4;
        m_position[1] = std::max(m_position[1] + m_velocity[1], 0.0f);
    }
    AdvanceFrame();
    // Below the ground it just climbs: the return skips both the choice of a new course and the
    // countdown of m_rest.
    if (int32_t(m_position[1]) < ground) {
        m_velocity[1] = 8;
        return;
    }
    if (m_rest == 0) {
        // About one tick in five picks a new course. Each axis gets -4 to 4, and is 0 a third of
        // the time.
        if (BirdRand() % 100 <= 19) {
            for (float& v : m_velocity) {
                const int32_t sign = BirdRand() % 3 - 1;
                v = float(sign * (BirdRand() % 4 + 1));
            }
            if (BirdRand() % 100 < 5) {
                // Five in 100 new courses become a landing: a slow descent with a rest of 0 to 49
                // ticks. A drawn 0 means it flies on.
                m_velocity[1] = -2;
                m_rest = BirdRand() % 50;
            }
        }
        // Tested again because a rest may just have been set, and the floor check below would turn
        // its descent into a climb.
        if (m_rest == 0) {
            const float next = m_position[1] + m_velocity[1];
            // Looks one tick ahead: over ground 0, height 95 with velocity 4 would reach 99, above
            // 96, so the velocity becomes -4.
            if (next > float(ground + kButterflyCeiling))
                m_velocity[1] = -m_velocity[1];
            else if (next < float(ground + kButterflyFloor))
                m_velocity[1] = 2;
            // Kept within the range on both sides of home: a step that would
            // leave it heads back towards home instead.
            for (int axis : {0, 2}) {
                // The sign is forced with fabs, not flipped: a flip would send an animal that is
                // outside the range but already heading home back out again.
                const float offset = m_position[axis] + m_velocity[axis] - float(m_home[axis]);
                if (offset > float(m_range))
                    m_velocity[axis] = -std::fabs(m_velocity[axis]);
                else if (offset < -float(m_range))
                    m_velocity[axis] = std::fabs(m_velocity[axis]);
            }
        }
        return;
    }
    // Sits still at height 0 until the rest runs out. The downward velocity stays, but the clamp
    // above holds the height at 0.
    if (m_position[1] <= 0) {
        m_frame = 0;
        m_velocity[0] = 0;
        m_velocity[2] = 0;
    }
    --m_rest;
}

CBird::CBird(int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation)
    : CBirdObject(kBirdCircling, mapX, mapY, index, firstAnimation)
{
}

void CBird::Step(int32_t, int32_t)
{
    // Lifts an animal placed lower up to its flying height at once. The sine below then carries it
    // about 400 higher in the first half of a circle and back down in the second.
    if (m_position[1] < float(kCirclingFloor))
        m_position[1] = float(kCirclingFloor);
    if (m_velocity[0] != 0 || m_velocity[1] != 0 || m_velocity[2] != 0) {
        const float x = m_position[0] + m_velocity[0], z = m_position[2] + m_velocity[2];
        TurnTowards(x, z);
        m_position[0] = x;
        m_position[2] = z;
        m_position[1] += m_velocity[1];
    }
    if (m_rest > 0) {
        // Holds the wings while the body keeps gliding: AdvanceFrame still runs below, so the
        // frame is set back each tick.
        m_frame = 0;
        --m_rest;
    } else if (m_frame == 0 && BirdRand() % 100 < 10) {
        // Between 0 and 7 ticks, and drawn only at frame 0, so that a wing beat is not cut off
        // midway.
        m_rest = BirdRand() % 8;
    }
    AdvanceFrame();
    const float second = m_circleTurn == 0 ? 1.0f : -1.0f;
    // The velocity set here is applied on the next tick. A speed of 16 turning 0.01 radians per
    // tick gives a circle of radius 1600, closed in about 629 ticks.
    m_velocity[1] = 2 * std::sin(m_circleAngle);
    m_velocity[0] = 16 * std::cos(m_circleAngle);
    m_velocity[2] = 16 * std::sin(m_circleAngle) * second;
    m_circleAngle += 0.01f;
    if (m_circleAngle >= kBirdFullCircle) {
        m_circleAngle = 0;
        // Reverses the turn on z after a full circle, giving a figure of eight. The change is
        // smooth because at angle 0 the velocity points along +x either way.
        m_circleTurn ^= 1;
    }
}

// ---- CBirdManager

CBirdManager::CBirdManager()
{
    ReadConfiguration();
}

CBirdManager::~CBirdManager()
{
    FreeAll();
}

bool CBirdManager::ReadConfigurationFrom(const char* path)
{
    std::vector<uint8_t> bytes;
    return ReadPlainBirdBytes(path, 4 * (1 + kBirdKindCount), bytes) && ParseBirdConfiguration(bytes, m_walk);
}

void CBirdManager::ReadConfiguration()
{
    // Sources in order of preference: the pack, the plain file, the user's copy, and last a
    // rebuild. The first that parses wins.
    if (g_GlobalPack) {
        std::vector<uint8_t> bytes;
        if (ReadBirdBytes(kBirdConfigFile, 4 * (1 + kBirdKindCount), bytes) && ParseBirdConfiguration(bytes, m_walk))
            return;
    }
    if (ReadConfigurationFrom(kBirdConfigFile))
        return;
    const std::string user = UserDataPath(kBirdConfigFile, false);
    if (!user.empty() && ReadConfigurationFrom(user.c_str()))
        return;
    RebuildConfiguration();
}

// From the character index; the installed tree is left alone.
void CBirdManager::RebuildConfiguration()
{
    if (!g_BirdHooks.hasCharacterIndex())
        FatalError("Can't create birdmanager configuration");
    for (int32_t kind = 0; kind < kBirdKindCount; ++kind) {
        m_walk[kind] = g_BirdHooks.walkAnimation(kBirdKindNames[kind]);
        if (m_walk[kind] < 0)
            FatalError("Can't get %s", kBirdKindNames[kind]);
    }
    // The result of the write is not needed: m_walk is already filled, and without a stored copy
    // the next start simply rebuilds it.
    const std::string user = UserDataPath(kBirdConfigFile, true);
    if (!user.empty())
        WriteBirdConfiguration(user.c_str(), m_walk);
}

std::unique_ptr<CBirdObject> CBirdManager::MakeBird(int32_t kind, int32_t mapX, int32_t mapY, int32_t index) const
{
    switch (kind) {
    case kBirdEagle:
        return std::make_unique<CEagle>(mapX, mapY, index, m_walk[kind]);
    case kBirdButterflyA:
        return std::make_unique<CButterflyA>(mapX, mapY, index, m_walk[kind]);
    case kBirdButterflyB:
        return std::make_unique<CButterflyB>(mapX, mapY, index, m_walk[kind]);
    case kBirdCircling:
        return std::make_unique<CBird>(mapX, mapY, index, m_walk[kind]);
    default:
        // An unknown kind gives null. The loaders store it all the same, so loops over a list must
        // test each entry.
        return nullptr;
    }
}

bool CBirdManager::Load(const char* fileName)
{
    std::vector<uint8_t> bytes;
    TBirdMapTable maps;
    // The file is parsed in full before anything is freed, so a missing or damaged one leaves the
    // present animals in place.
    if (!ReadBirdBytes(fileName, kMostBirdFileBytes, bytes) || !ParseBirdFile(bytes, maps))
        return false;
    FreeAll();
    m_maps.resize(maps.size());
    for (size_t map = 0; map < maps.size(); ++map) {
        TBirdList& list = m_maps[map];
        for (const TBirdPlacement& record : maps[map])
            list.push_back(MakeBird(record.kind, record.x, record.y, int32_t(list.size())));
    }
    // Must follow FreeAll, which resets the current map to -1. A map beyond the file's table gets
    // an empty list.
    SetMap(g_BirdHooks.currentMap());
    return true;
}

bool CBirdManager::LoadAlt(const char* fileName)
{
    std::vector<uint8_t> bytes;
    if (!ReadBirdBytes(fileName, kMostBirdFileBytes, bytes) || bytes.size() < 4)
        return false;
    // This format has no magic and no map table: one count, then records of x, y and kind for a
    // single map.
    const int32_t count = GetLE32(bytes.data());
    if (count < 0 || size_t(count) > (bytes.size() - 4) / kBirdRecordBytes)
        return false;
    TBirdList list;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = &bytes[4 + size_t(i) * kBirdRecordBytes];
        list.push_back(MakeBird(GetLE32(record + 8), GetLE32(record), GetLE32(record + 4), i));
    }
    // Ensures a valid index below; only the selected map's list is replaced.
    if (m_currentMap < 0)
        SetMap(0);
    m_maps[size_t(m_currentMap)] = std::move(list);
    return true;
}

bool CBirdManager::Save(const char* fileName) const
{
    TBirdMapTable maps(m_maps.size());
    for (size_t map = 0; map < m_maps.size(); ++map)
        for (const auto& bird : m_maps[map]) {
            if (!bird)
                continue;
            // The home is saved, not the place the animal has wandered to, so saving during play
            // does not shift the placements. Null entries are left out.
            int32_t x = bird->m_home[0], y = bird->m_home[1], z = bird->m_home[2];
            WorldToMap(x, y, z);
            maps[map].push_back({x, y, bird->m_kind});
        }
    return WriteBirdFile(fileName, maps);
}

void CBirdManager::SetMap(int32_t map)
{
    if (map < 0 || map >= kMostBirdMaps)
        return;
    // Keeps the rule that m_currentMap is either -1 or a valid index into m_maps, on which GetList
    // and GetCount depend. Growing may move the lists, so a pointer from GetList must not be held
    // across this call.
    if (size_t(map) >= m_maps.size())
        m_maps.resize(size_t(map) + 1);
    m_currentMap = map;
}

bool CBirdManager::Daytime()
{
    if (!g_TimeOfDay || g_RainLevel != 0)
        return false;
    // Both end hours count as day.
    return g_TimeOfDay->m_hour >= kBirdFirstHour && g_TimeOfDay->m_hour <= kBirdLastHour;
}

void CBirdManager::Update(int32_t viewCentreX, int32_t viewCentreY)
{
    // At night or in rain the animals are frozen where they are, not removed, and carry on from
    // there later.
    if (!Daytime())
        return;
    if (TBirdList* list = GetList())
        for (const auto& bird : *list)
            if (bird)
                bird->Step(viewCentreX, viewCentreY);
}

void CBirdManager::Draw(int32_t viewX, int32_t viewY, int32_t cubeOffsetX, int32_t cubeOffsetY)
{
    if (!Daytime() || g_BirdHooks.viewAgentCovered())
        return;
    if (TBirdList* list = GetList())
        for (const auto& bird : *list)
            if (bird)
                bird->Draw(viewX, viewY, cubeOffsetX, cubeOffsetY);
}

CBirdObject* CBirdManager::AddBird(int32_t kind, int32_t mapX, int32_t mapY)
{
    TBirdList* list = GetList();
    if (!list)
        return nullptr;
    std::unique_ptr<CBirdObject> bird = MakeBird(kind, mapX, mapY, int32_t(list->size()));
    if (!bird)
        return nullptr;
    list->push_back(std::move(bird));
    // The list keeps ownership; the pointer ends with the animal's removal or a reload.
    return list->back().get();
}

void CBirdManager::RemoveBird(int32_t index)
{
    TBirdList* list = GetList();
    if (!list || index < 0 || size_t(index) >= list->size())
        return;
    (*list)[size_t(index)] = std::move(list->back());
    // The last animal has filled the gap, so the order is not kept: removing 1 of 5 moves animal 4
    // to place 1, and its m_index is changed to match.
    list->pop_back();
    if (size_t(index) < list->size() && (*list)[size_t(index)])
        (*list)[size_t(index)]->m_index = index;
}

int32_t CBirdManager::GetCount() const
{
    return m_currentMap >= 0 ? int32_t(m_maps[size_t(m_currentMap)].size()) : 0;
}

CBirdObject* CBirdManager::GetBird(int32_t index) const
{
    if (m_currentMap < 0 || index < 0 || index >= GetCount())
        return nullptr;
    // May be null for an entry whose kind was unknown, even with a valid index.
    return m_maps[size_t(m_currentMap)][size_t(index)].get();
}

TBirdList* CBirdManager::GetList()
{
    return m_currentMap >= 0 ? &m_maps[size_t(m_currentMap)] : nullptr;
}

void CBirdManager::FreeAll()
{
    // Destroying the animals releases their animations, cubes and sounds through the global
    // managers, so this should run while those still exist.
    m_maps.clear();
    m_currentMap = -1;
}

void SeedBirdRand(uint32_t seed)
{
    // One state serves all the animals, so a repeated course needs the same seed and also the same
    // animals stepped in the same order.
    g_birdRandState = seed;
}
