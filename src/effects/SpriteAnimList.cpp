/*
 * Plays animations at points that move through the world, and owns the objects that do so. On a
 * tick an object counts down its life, remembers where it was last drawn, and moves its frame and
 * path on. On drawing it projects its position to the screen, picks a frame, and either hands the
 * picture to the renderer or moves a collision cube. Objects that face their movement compare the
 * remembered point with the new one, so they need a tick before they can be drawn, unless a
 * direction is already stored. One variant leaves a trail through a ring of past positions,
 * another follows an agent. The list deletes an object once its tick reports the end, and the slot
 * is then free for another.
 */
#include "effects/SpriteAnimList.h"

#include "effects/EffectWorld.h"
#include "graphics/AnimationManager.h"
#include "graphics/CubeRecord.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"

#include <cmath>
#include <cstring>

CSpriteAnimList* g_SpriteAnimList = nullptr;

namespace {

constexpr int32_t kSpriteAnimGrowth = 8;
constexpr int32_t kNoCubeImageList = 13;
constexpr int32_t kBlendPlain = 2;
constexpr int32_t kBlendBlended = 6;
constexpr int32_t kBlendTrail = 4;
constexpr float kAgentRaise = 40.0f;
// Colours in 5-5-5 layout: all fifteen bits, and the middle five.
constexpr int32_t kMarkerWhite = 0x7FFF;
constexpr int32_t kMarkerGreen = 0x03E0;

// The rectangle reaches 2 pixels each way: (100, 50) gives 98, 48, 102, 52.
void QueueMarker(int32_t x, int32_t y, int32_t colour)
{
    const int32_t values[5] = {x - 2, y - 2, x + 2, y + 2, colour};
    g_DrawCommandList.Add(kDrawRect, values);
}

} // namespace

// ---- CSpriteAnimObject

CSpriteAnimObject::~CSpriteAnimObject()
{
    // The record is found through the slot, so its images must be given back before the slot is.
    if (m_animSlot >= 0 && g_AnimationManager) {
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_animSlot, m_list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(m_animSlot, m_list, 0);
    }
    for (int32_t cube : {m_cube, m_secondCube})
        if (cube >= 0 && g_EffectWorld.freeCube)
            g_EffectWorld.freeCube(cube);
}

void CSpriteAnimObject::Init(std::unique_ptr<CMotionPath> path, const TSpriteAnimSetup& setup)
{
    m_path = std::move(path);
    m_animation = setup.animation;
    m_list = setup.list;
    m_frameMode = setup.frameMode;
    m_shadowSwitch = setup.shadowSwitch;
    m_drawFlags = setup.drawFlags;
    m_lifetime = setup.lifetime;
    m_fixedDepth = setup.fixedDepth;
    m_lightFlags = setup.lightFlags;
    m_lightValue = setup.lightValue;
    m_spriteValue = setup.spriteValue;
    m_blend = setup.blend;
    // At least 1, since the frame count is divided by it below.
    const int32_t directions = setup.directions > 0 ? setup.directions : 1;
    m_directionsLess1 = directions - 1;

    int32_t frameCount = 0;
    const TAnimationRecord* record = nullptr;
    // Both indices are checked before the request. If no record comes back, the slot returns to
    // -1, which keeps drawing and the destructor away from it.
    if (g_AnimationManager && m_list >= 0 && m_list < g_AnimationManager->ListCount() && m_animation >= 0 &&
        m_animation < g_AnimationManager->GetAnimationCount(m_list)) {
        m_animSlot = g_AnimationManager->RequestAnimation(m_animation, m_list, 1);
        record = m_animSlot >= 0 ? g_AnimationManager->GetAnimation(m_animSlot, m_list) : nullptr;
        if (!record)
            m_animSlot = -1;
    }
    if (record && record->frames) {
        frameCount = record->frameCount;
        m_imageList = record->imageList;
    }
    m_firstFrame = 0;
    // In the direction modes m_lastFrame is a count, otherwise the last index. 40 frames in 5
    // directions give 8 each, so frame 3 of direction 2 is entry 3 + 2 * 8 = 19; in the other
    // modes 40 frames give 39.
    if (m_frameMode >= kSpriteAnimByDirection && m_frameMode <= kSpriteAnimStoredDirection)
        m_lastFrame = frameCount / directions;
    else
        m_lastFrame = frameCount > 0 ? frameCount - 1 : 0;

    // A positive frame count implies that the record and its frames exist, so frames[0] can be
    // read below. Only the sign of setup.cube and setup.secondCube matters here.
    const bool cubes = frameCount > 0 && m_imageList != kNoCubeImageList && g_EffectWorld.addCube;
    if (cubes && setup.cube >= 0) {
        m_cubeImage = record->frames[0].image;
        m_cube = g_EffectWorld.addCube(m_cubeImage, m_imageList);
    }
    // This cube is made and freed like the first, but PlaceCube moves only the first.
    if (cubes && setup.secondCube >= 0) {
        m_secondCubeImage = record->frames[0].image;
        m_secondCube = g_EffectWorld.addCube(m_secondCubeImage, m_imageList);
    }
    m_frame = 0;
    m_frameStep = 1;
    // Until the first Update clears this, Direction has no earlier point to measure from.
    m_notPlaced = 1;
    m_anchoring = 0;
    m_frameOffset[0] = m_frameOffset[1] = 0;
}

void CSpriteAnimObject::GetPosition(float& x, float& y, float& z)
{
    x = y = z = 0;
    if (m_path)
        m_path->GetPosition(x, y, z);
}

void CSpriteAnimObject::AdvanceFrame()
{
    switch (m_frameMode) {
    case kSpriteAnimOnce:
        if (m_frame != m_lastFrame)
            m_frame += m_frameStep;
        break;
    case kSpriteAnimLoop:
        m_frame = m_frame != m_lastFrame ? m_frame + m_frameStep : m_firstFrame;
        break;
    case kSpriteAnimPingPong:
        // With a single frame both ends coincide, and turning round would step to -1.
        if (m_firstFrame == m_lastFrame)
            break;
        // The step is turned before it is taken, so an end shows once per pass: a last frame of 3
        // gives 0, 1, 2, 3, 2, 1, 0.
        if (m_frame == m_lastFrame) {
            m_frameStep = -1;
        } else if (m_frame == m_firstFrame) {
            m_frameStep = 1;
        }
        m_frame += m_frameStep;
        break;
    case kSpriteAnimByDirection:
    case kSpriteAnimDirectionOnce:
    case kSpriteAnimStoredDirection:
        // m_lastFrame is a count here: 8 runs through 0 to 7 and wraps.
        if (++m_frame >= m_lastFrame)
            m_frame = 0;
        break;
    default:
        break;
    }
}

int CSpriteAnimObject::Update()
{
    // Zero is tested before the countdown, so a lifetime of 5 lasts five updates and ends on the
    // sixth. A lifetime of -1 is not counted down.
    if (m_lifetime == 0)
        return 1;
    if (m_lifetime != -1)
        --m_lifetime;
    // The first tick has no drawing to look back on and asks for the position instead. This must
    // come before the path steps; afterwards it would match the point about to be drawn and show
    // no movement.
    if (m_notPlaced) {
        GetPosition(m_previous[0], m_previous[1], m_previous[2]);
        m_notPlaced = 0;
    } else {
        std::memcpy(m_previous, m_lastDrawn, sizeof m_previous);
    }
    AdvanceFrame();
    if (m_path && m_stepPath)
        m_path->Step();
    return 0;
}

// Each colour is fully on or off: flags 6 give red and green. The inner distance is halved in
// whole numbers, so 25 gives 12.
void CSpriteAnimObject::EmitLight(VorskedRenderer* renderer, const float relative[3]) const
{
    TSpriteAnimLight light{};
    light.x = int32_t(relative[0]);
    light.y = int32_t(relative[1]);
    light.z = int32_t(relative[2]);
    light.red = (m_lightFlags & kSpriteAnimLightRed) ? 1.0f : 0.0f;
    light.green = (m_lightFlags & kSpriteAnimLightGreen) ? 1.0f : 0.0f;
    light.blue = (m_lightFlags & kSpriteAnimLightBlue) ? 1.0f : 0.0f;
    light.inside = -1;
    light.outer = m_lightValue;
    light.inner = m_lightValue / 2;
    renderer->EmitNormalLight(&light);
}

bool CSpriteAnimObject::Direction(const float previous[2], int32_t& k, int32_t& mirror)
{
    k = 0;
    mirror = 0;
    // A direction stored before the first drawing holds from the start.
    if (m_frameMode == kSpriteAnimDirectionOnce && m_storedDirection >= 0)
        m_frameMode = kSpriteAnimStoredDirection;
    // A stored direction keeps k in the low 16 bits and the mirrors in bits 29 and 30. The sign
    // bit stays clear, which lets -1 mean none; in that case k stays 0 without mirrors.
    if (m_frameMode == kSpriteAnimStoredDirection) {
        if (m_storedDirection >= 0) {
            k = m_storedDirection & 0xFFFF;
            mirror = (m_storedDirection & kStoredMirrorY ? kSpriteAnimMirrorY : 0) |
                     (m_storedDirection & kStoredMirrorX ? kSpriteAnimMirrorX : 0);
        }
        return true;
    }
    if (m_notPlaced)
        return false;
    const float sx = m_anchor[0], sy = m_anchor[1], prevX = previous[0], prevY = previous[1];
    // Screen y grows downward, so its difference is reversed to make upward movement positive.
    // Downward and leftward movement become mirrors, leaving 0 to 90 degrees to share among the
    // directions. From (100, 100) to (90, 110) the angle is -135, then 135 with mirror Y, then 45
    // with mirror X; 5 directions give floor(45 / 90 * 4 + 0.5) = 2. No movement gives k 0.
    double angle = std::atan2(double(prevY - sy), double(sx - prevX));
    if (angle < 0) {
        mirror |= kSpriteAnimMirrorY;
        angle = -angle;
    }
    if (angle > M_PI / 2) {
        mirror |= kSpriteAnimMirrorX;
        angle = M_PI - angle;
    }
    k = int32_t(std::floor(angle * double(m_directionsLess1) * 2.0 / M_PI + 0.5));
    // The first computed direction is frozen: the mode changes, and later drawings take the stored
    // branch above.
    if (m_frameMode == kSpriteAnimDirectionOnce) {
        m_storedDirection = k | (mirror & kSpriteAnimMirrorY ? kStoredMirrorY : 0) |
                            (mirror & kSpriteAnimMirrorX ? kStoredMirrorX : 0);
        m_frameMode = kSpriteAnimStoredDirection;
    }
    return true;
}

void CSpriteAnimObject::PlaceCube(int32_t image, const float position[3], int32_t ox, int32_t oy)
{
    TCubeRecord* cube = g_EffectWorld.cubeShape ? g_EffectWorld.cubeShape(m_cube) : nullptr;
    if (!cube)
        return;
    // The whole record is overwritten with the shape for this frame, so the live flags are saved
    // and put back. This comes first because the offsets and sizes read below must belong to the
    // new shape.
    if (const TCubeRecord* shape = g_EffectWorld.listCube ? g_EffectWorld.listCube(m_imageList, image) : nullptr) {
        const int16_t flags = cube->flags;
        *cube = *shape;
        cube->flags = flags;
    }
    int32_t mx = int32_t(position[0]), my = int32_t(position[1]), mz = int32_t(position[2]);
    WorldToMap(mx, my, mz);
    int32_t wx = 0, wy = 0;
    if (g_EffectWorld.worldCentre)
        g_EffectWorld.worldCentre(&wx, &wy);
    int32_t x = mx - wx + ox + cube->offsetX;
    int32_t y = my - wy + oy + cube->offsetY;
    // Mode 1 shifts the cube by its own size: length 64 and width 32 take 32 from x and add 8 to
    // y. Mode 2 leaves it in place and marks the anchor in white and the anchor less the frame
    // offset in green.
    if (m_anchoring == 1) {
        x -= cube->length / 2;
        y += cube->width / 4;
    } else if (m_anchoring == 2) {
        const int32_t ax = int32_t(m_anchor[0]), ay = int32_t(m_anchor[1]);
        QueueMarker(ax, ay, kMarkerWhite);
        QueueMarker(ax - ox, ay - oy, kMarkerGreen);
    }
    if (g_EffectWorld.placeCube)
        g_EffectWorld.placeCube(m_cube, x, y, mz);
}

void CSpriteAnimObject::Draw(VorskedRenderer* renderer, CSpriteSorter*, float cx, float cy, float cz)
{
    float x = 0, y = 0, z = 0;
    GetPosition(x, y, z);
    // Recorded even when the drawing stops early below, because the next Update takes it as the
    // previous point.
    m_lastDrawn[0] = x;
    m_lastDrawn[1] = y;
    m_lastDrawn[2] = z;
    const float r[3] = {x - cx, y - cy, z - cz};
    // This comes before the delay and frame checks, so an object gives light even while it shows
    // no picture.
    if (m_lightFlags && renderer)
        EmitLight(renderer, r);
    // Half the depth goes right and up, the height goes up: on a 640 by 480 screen, r = (10, 20,
    // 40) lands on (350, 200). Direction reads this anchor, so it must be set first.
    m_anchor[0] = std::trunc(float(g_ScreenWidth / 2) + r[0] + r[2] / 2);
    m_anchor[1] = std::trunc(float(g_ScreenHeight / 2) - r[2] / 2 - r[1]);
    m_heightAnchor[0] = m_anchor[0];
    // Adding the height back gives the point at relative height zero, 220 in that example.
    m_heightAnchor[1] = std::trunc(m_anchor[1] + r[1]);

    // The old point is projected with the current centre, so scrolling alone does not turn the
    // object.
    const float previous[2] = {
        std::trunc(float(g_ScreenWidth / 2) + (m_previous[0] - cx) + (m_previous[2] - cz) / 2),
        std::trunc(float(g_ScreenHeight / 2) - (m_previous[2] - cz) / 2 - (m_previous[1] - cy))};
    int32_t k = 0, mirror = 0;
    const bool byDirection = m_frameMode >= kSpriteAnimByDirection && m_frameMode <= kSpriteAnimStoredDirection;
    if (byDirection && !Direction(previous, k, mirror))
        return;
    int32_t flags = m_drawFlags;
    int32_t frame = m_frame;
    if (byDirection) {
        flags = (flags & ~(kSpriteAnimMirrorX | kSpriteAnimMirrorY)) | mirror;
        frame = m_frame + k * m_lastFrame;
    }
    // A delay of 3 skips three drawings. Those that Direction refused have already returned and do
    // not count.
    if (m_startDelay > 0) {
        --m_startDelay;
        return;
    }
    const float position[3] = {x, y, z};
    DrawFrameAt(renderer, position, m_anchor, r[2], frame, flags, m_blend ? kBlendBlended : kBlendPlain);
}

void CSpriteAnimObject::DrawFrameAt(VorskedRenderer* renderer, const float position[3], const float anchor[2],
                                    float relativeZ, int32_t frame, int32_t flags, int32_t blendKind)
{
    if (m_animSlot < 0 || !g_AnimationManager)
        return;
    const TAnimationRecord* record = g_AnimationManager->GetAnimation(m_animSlot, m_list);
    // The frame may come from a direction times the frames per direction, so it is checked against
    // the real count.
    if (!record || !record->frames || frame < 0 || frame >= record->frameCount)
        return;
    const TAnimationFrame& entry = record->frames[frame];
    TImageRecord* image = g_AnimationManager->GetFrame(m_animSlot, frame, m_list);
    if (!image)
        return;
    m_frameOffset[0] = (flags & kSpriteAnimMirrorX) ? entry.short1 : entry.offset1;
    m_frameOffset[1] = (flags & kSpriteAnimMirrorY) ? entry.short2 : entry.offset2;
    m_drawnFrame = frame;
    m_drawnFlags = flags;

    // A fixed depth forces the sprite even when a cube exists. Only the sprite needs a renderer; a
    // cube is placed without one.
    if (m_cube < 0 || m_fixedDepth != -1) {
        if (!renderer)
            return;
        const int32_t depth = m_fixedDepth != -1 ? m_fixedDepth : int32_t(relativeZ);
        const int32_t drawFlags = m_shadowSwitch ? flags | kSpriteAnimShadowBits : flags;
        renderer->DrawSortedSprite(image->Sprite(), int32_t(anchor[0]) + m_frameOffset[0],
                                   int32_t(anchor[1]) + m_frameOffset[1], depth, blendKind, drawFlags, 0, 0,
                                   int32_t(position[1]), m_listSlot + kSpriteAnimSortBase, m_spriteValue, 0, 0, 0, 0,
                                   0, 0, 0, 0, 255, 0);
        return;
    }
    PlaceCube(entry.image, position, m_frameOffset[0], m_frameOffset[1]);
}

// ---- The trail

void CSpriteAnimTrail::Init(std::unique_ptr<CMotionPath> path, const TSpriteAnimSetup& setup)
{
    // This mode makes the base Init set m_lastFrame to the last index whatever the caller asked
    // for, so adding 1 gives the ring one entry per frame.
    TSpriteAnimSetup once = setup;
    once.frameMode = kSpriteAnimOnce;
    CSpriteAnimObject::Init(std::move(path), once);
    m_frameMode = -1;
    const int32_t count = m_lastFrame + 1;
    float start[3] = {0, 0, 0};
    GetPosition(start[0], start[1], start[2]);
    for (std::vector<float>& ring : m_ring)
        ring.clear();
    // Filling with the start point stacks the frames there until the path has moved on. Without an
    // animation the rings stay empty, and Update and Draw pass over them.
    if (m_animSlot >= 0)
        for (int axis = 0; axis < 3; ++axis)
            m_ring[axis].assign(size_t(count), start[axis]);
    m_updates = 0;
}

int CSpriteAnimTrail::Update()
{
    if (m_lifetime == 0)
        return 1;
    if (m_lifetime != -1)
        --m_lifetime;
    if (m_path)
        m_path->Step();
    const size_t count = m_ring[0].size();
    if (count > 0) {
        float point[3];
        GetPosition(point[0], point[1], point[2]);
        // The entry is written one ahead of the counter, which catches up below; this overwrites
        // the oldest point.
        const size_t at = size_t(m_updates + 1) % count;
        for (int axis = 0; axis < 3; ++axis)
            m_ring[axis][at] = point[axis];
    }
    ++m_updates;
    return 0;
}

void CSpriteAnimTrail::Draw(VorskedRenderer* renderer, CSpriteSorter*, float cx, float cy, float cz)
{
    const size_t count = m_ring[0].size();
    // The newest entry was written at updates mod count; the oldest follows it.
    const size_t newest = size_t(m_updates) % std::max<size_t>(count, 1);
    for (size_t i = 0; i < count; ++i) {
        // With 4 entries and 6 updates the newest is 2, so the order is 3, 0, 1, 2: frame 0 at the
        // oldest point, frame 3 at the newest.
        const size_t at = (newest + 1 + i) % count;
        const float position[3] = {m_ring[0][at], m_ring[1][at], m_ring[2][at]};
        const float r[3] = {position[0] - cx, position[1] - cy, position[2] - cz};
        const float anchor[2] = {std::trunc(float(g_ScreenWidth / 2) + r[0] + r[2] / 2),
                                 std::trunc(float(g_ScreenHeight / 2) - r[2] / 2 - r[1])};
        // PlaceCube takes its markers from m_anchor, so the member must follow each entry.
        m_anchor[0] = anchor[0];
        m_anchor[1] = anchor[1];
        DrawFrameAt(renderer, position, anchor, r[2], int32_t(i), m_drawFlags, kBlendTrail);
    }
}

// ---- The agent-bound object

void CSpriteAnimAgent::Init(int32_t agent, const TSpriteAnimSetup& setup)
{
    m_agent = agent;
    float point[3] = {0, 0, 0};
    if (g_MotionPathHooks.agentWorldPoint)
        g_MotionPathHooks.agentWorldPoint(agent, point);
    CSpriteAnimObject::Init(std::make_unique<CBallisticPath>(point[0], point[1], point[2], 0.f, 0.f, 0.f), setup);
    // GetPosition follows the agent itself; the path stays at the point taken here as a fallback.
    m_stepPath = false;
}

void CSpriteAnimAgent::GetPosition(float& x, float& y, float& z)
{
    float point[3];
    // If the hook is absent or returns false, the point kept by Init is used. Both ways add the
    // raise, so a height of 12 becomes 52.
    if (g_MotionPathHooks.agentWorldPoint && g_MotionPathHooks.agentWorldPoint(m_agent, point)) {
        x = point[0];
        y = point[1] + kAgentRaise;
        z = point[2];
        return;
    }
    CSpriteAnimObject::GetPosition(x, y, z);
    y += kAgentRaise;
}

// ---- CSpriteAnimList

int32_t CSpriteAnimList::Add(CSpriteAnimBase* object)
{
    size_t slot = 0;
    while (slot < m_objects.size() && m_objects[slot])
        ++slot;
    // With no slot free, slot equals the old size, which is the first of the new ones: 8 full
    // slots become 16 and the object takes slot 8.
    if (slot == m_objects.size())
        m_objects.resize(m_objects.size() + kSpriteAnimGrowth, nullptr);
    // The object must be non-null, made with new and held in no other slot, because the list
    // deletes it.
    m_objects[slot] = object;
    object->m_listSlot = int32_t(slot);
    return int32_t(slot);
}

void CSpriteAnimList::UpdateAll()
{
    // Taking the pointer by reference lets the slot itself be emptied. An Update must not add to
    // this list, since growing the vector would invalidate the loop.
    for (CSpriteAnimBase*& object : m_objects)
        if (object && object->Update()) {
            delete object;
            object = nullptr;
        }
}

void CSpriteAnimList::Draw(VorskedRenderer* renderer, CSpriteSorter* sorter, float cx, float cy, float cz)
{
    for (CSpriteAnimBase* object : m_objects)
        if (object)
            object->Draw(renderer, sorter, cx, cy, cz);
}

void CSpriteAnimList::Remove(int32_t slot)
{
    if (slot < 0 || size_t(slot) >= m_objects.size())
        return;
    delete m_objects[size_t(slot)];
    // The slot becomes free for Add, so a slot number kept by a caller may later mean another
    // object.
    m_objects[size_t(slot)] = nullptr;
}

void CSpriteAnimList::FreeAll()
{
    for (CSpriteAnimBase* object : m_objects)
        delete object;
    // Emptying the vector leaves nothing to delete for a second call, such as the one from the
    // destructor.
    m_objects.clear();
    m_objects.shrink_to_fit();
}

CSpriteAnimBase* CSpriteAnimList::Get(int32_t slot) const
{
    return slot >= 0 && size_t(slot) < m_objects.size() ? m_objects[size_t(slot)] : nullptr;
}

void CSpriteAnimList::GetPosition(int32_t slot, float& x, float& y, float& z) const
{
    if (slot < 0 || size_t(slot) >= m_objects.size())
        return;
    x = y = z = 0;
    if (CSpriteAnimBase* object = m_objects[size_t(slot)])
        object->GetPosition(x, y, z);
}

// Counts occupied slots only, so it can be less than Capacity.
int32_t CSpriteAnimList::Count() const
{
    int32_t count = 0;
    for (const CSpriteAnimBase* object : m_objects)
        count += object ? 1 : 0;
    return count;
}

int32_t AddGroundSpriteAnim(int32_t mapX, int32_t mapY)
{
    if (!g_SpriteAnimList)
        return -1;
    float point[3];
    MapToWorldPosition(mapX, mapY, 0, point);
    // Fields not set here keep their defaults: no cube, no light, and a depth taken from the
    // position.
    TSpriteAnimSetup setup;
    setup.animation = 32;
    setup.list = 1;
    setup.frameMode = kSpriteAnimLoop;
    setup.lifetime = 5;
    setup.blend = 1;
    auto* object = new CSpriteAnimObject;
    object->Init(std::make_unique<CFixedPath>(point[0], point[1], point[2]), setup);
    return g_SpriteAnimList->Add(object);
}
