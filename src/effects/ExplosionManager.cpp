/*
 * Steps, draws, saves and restores explosions, each an object in a numbered slot of the manager.
 * CreateExplosion makes a bare object of the wanted kind, fills it in, places it and then lets it
 * take its animations and sound. The manager's Update steps every occupied slot and deletes an
 * explosion that answers 0, which frees the slot for reuse. Spider mines and trail bombs hurt
 * nobody themselves but hand over to a new gasoline explosion at their place, while clouds and
 * damage fields act on agents directly. Agents, alignments and terrain are reached through hook
 * tables, which must be installed before anything is stepped.
 */
#include "effects/ExplosionManager.h"

#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "core/TimeOfDay.h"
#include "effects/AnimEffects.h"
#include "effects/EffectWorld.h"
#include "graphics/AnimationListFormat.h"
#include "graphics/AnimationManager.h"
#include "graphics/CubeRecord.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/LightLibrary.h"
#include "graphics/VorskedBinding.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

TExplosionHooks g_ExplosionHooks;
CExplosionManager* g_ExplosionManager = nullptr;

namespace {

// The slot is added to form a sort cache id, and for gasoline blasts the light key too: slot 5
// gives 480005.
constexpr int32_t kExplosionSortBase = 480000;
// A base of its own, so a mine's light key differs from that of a blast using the same slot number
// later.
constexpr int32_t kWalkingMineLightBase = 680000;
constexpr int32_t kExplosionSoundKind = 7;
// Bounds the slot count accepted from a save before memory is set aside for it.
constexpr int32_t kExplosionMostSlots = 1 << 20;
constexpr int32_t kExplosionMostNameBytes = 4096;
// Fire damage, as the blast hands it to the agents.
constexpr int32_t kBlastDamageType = 2;
// A spell of this type keeps the poison cloud off its target.
constexpr int32_t kCloudWardSpellType = 43;
constexpr int32_t kPuffList = 2;
constexpr int32_t kPuffFlags = kAnimEffectCentred | kAnimEffectDirect;

// One spider-mine direction: cell step, movement per unit of speed, units.
struct TMineDirection {
    // Cells are counted as (x + y) / 32 and y / 32, so the column changes with y as well; a unit
    // is 32 map points.
    int32_t dc, dr;
    float vx, vy;
    int32_t units;
};
// Each row's movement ends exactly on its cell step. The second row covers 2 units at (-0.5, -1),
// so x changes by -32 and y by -64; (x + y) / 32 then falls by 3 and y / 32 by 2. The row number
// is handed to canStep, so the order of rows matters.
constexpr TMineDirection kMineDirections[16] = {
    {-1, -1, 0.0f, -1.0f, 1}, {-3, -2, -0.5f, -1.0f, 2}, {-2, -1, -1.0f, -1.0f, 1}, {-3, -1, -1.0f, -0.5f, 2},
    {-1, 0, -1.0f, 0.0f, 1},  {-1, 1, -1.0f, 0.5f, 2},   {0, 1, -1.0f, 1.0f, 1},    {1, 2, -0.5f, 1.0f, 2},
    {1, 1, 0.0f, 1.0f, 1},    {3, 2, 0.5f, 1.0f, 2},     {2, 1, 1.0f, 1.0f, 1},     {3, 1, 1.0f, 0.5f, 2},
    {1, 0, 1.0f, 0.0f, 1},    {1, -1, 1.0f, -0.5f, 2},   {0, -1, 1.0f, -1.0f, 1},   {-1, -2, 0.5f, -1.0f, 2},
};

// Saving and loading walk the same Fields methods with different visitors, which keeps the two
// orders alike.
class TBlastFieldWriter : public TEffectFieldVisitor {
public:
    explicit TBlastFieldWriter(TSaveStream& stream) : m_stream(stream) {}
    void Int(int32_t& value) override { m_stream.WriteValue(value); }
    void Float(float& value) override { m_stream.WriteValue(value); }

private:
    TSaveStream& m_stream;
};

class TBlastFieldReader : public TEffectFieldVisitor {
public:
    explicit TBlastFieldReader(TSaveStream& stream) : m_stream(stream) {}
    void Int(int32_t& value) override
    {
        if (m_stream.ReadValue(value) != 1)
            FatalError("Damaged save file: an explosion is cut short");
    }
    void Float(float& value) override
    {
        if (m_stream.ReadValue(value) != 1)
            FatalError("Damaged save file: an explosion is cut short");
    }

private:
    TSaveStream& m_stream;
};

// The frame count and animation number are not visited; loading clears the record and
// TakeResources fills it again.
void BlastAnimationFields(TEffectFieldVisitor& v, TExplosionAnimation& animation)
{
    v.Int(animation.slot);
    v.Int(animation.list);
    v.Int(animation.cube);
}

// The length is checked against the limit and the remaining data before the buffer is made. A zero
// length is a valid empty name.
std::string ReadBlastName(TSaveStream& stream)
{
    int32_t length = 0;
    if (stream.ReadValue(length) != 1 || length < 0 || length > kExplosionMostNameBytes)
        FatalError("Damaged save file: explosion alignment name of %d bytes", int(length));
    if (length == 0)
        return {};
    stream.RequireBytes(length, "an explosion's alignment");
    std::string name(size_t(length), '\0');
    stream.Read(name.data(), size_t(length));
    // Cuts the text at its first zero byte, so a stored terminator does not become part of the
    // name: four bytes "abc" and zero give "abc".
    name.resize(std::strlen(name.c_str()));
    return name;
}

// Answers null for an unknown kind, which both callers treat as fatal. The object has no
// animations or sound until TakeResources.
CExplosion* MakeBareExplosion(int32_t kind)
{
    switch (kind) {
    case kExplosionKindGasoline:
        return new CGasolineExplosion;
    case kExplosionKindSpiderMine:
        return new CSpiderMine;
    case kExplosionKindTrailBomb:
        return new CTrailBomb;
    case kExplosionKindPoisonCloud:
        return new CPoisonCloud;
    case kExplosionKindDamageField:
        return new CDamageField;
    default:
        return nullptr;
    }
}

const TAnimationFrame* BlastFrame(const TExplosionAnimation& animation, int32_t frame)
{
    if (animation.slot < 0 || animation.frames <= 0 || !g_AnimationManager)
        return nullptr;
    const TAnimationRecord* record = g_AnimationManager->GetAnimation(animation.slot, animation.list);
    if (!record || !record->frames)
        return nullptr;
    // A frame past the end shows the last one, and a negative frame the first.
    return &record->frames[std::clamp(frame, 0, animation.frames - 1)];
}

// The light's record carries the key for this emission only.
void EmitBlastLight(const char* name, int32_t key, int32_t x, int32_t y, int32_t z)
{
    if (!g_LightLibrary)
        return;
    const int32_t light = g_LightLibrary->FindLight(name);
    auto* words = static_cast<int32_t*>(g_LightLibrary->Definition(light));
    if (!words)
        return;
    // The light is placed relative to the middle of the screen: view origin plus half the screen,
    // with both points converted by MapToWorld before they are subtracted.
    int32_t cx = 0, cy = 0, ch = 0;
    if (g_EffectWorld.viewOrigin)
        g_EffectWorld.viewOrigin(&cx, &cy);
    cx += g_ScreenWidth / 2;
    cy += g_ScreenHeight / 2;
    MapToWorld(cx, cy, ch);
    MapToWorld(x, y, z);
    const int32_t savedKey = words[kLightKey / 4];
    words[kLightKey / 4] = key;
    g_LightLibrary->EmitLight(light, x - cx, y - cy, z - ch, g_TimeOfDay ? g_TimeOfDay->m_pulseCount : 0);
    // The definition is found by name and so is shared by explosions using the same light; the old
    // key must be put back.
    words[kLightKey / 4] = savedKey;
}

} // namespace

// Approximates the straight-line distance with shifts alone. For (300, 400) the larger part gives
// 400 + 12 + 3 and the smaller 75 + 37 + 4 + 2, together 533 where the exact value is 500. Along
// one axis it also runs high: 64 gives 66, so a radius of 64 reaches only 63 points there.
uint32_t ExplosionDistance(int32_t dx, int32_t dy)
{
    // Negating as unsigned keeps the lowest int32_t from overflowing.
    const uint32_t a = dx < 0 ? 0u - uint32_t(dx) : uint32_t(dx);
    const uint32_t b = dy < 0 ? 0u - uint32_t(dy) : uint32_t(dy);
    const uint32_t big = std::max(a, b), small = std::min(a, b);
    return big + (big >> 5) + (big >> 7) + (small >> 2) + (small >> 3) + (small >> 6) + (small >> 7);
}

// ---- CExplosion

CExplosion::CExplosion(int32_t kind, int32_t objectSize, int32_t triggerRadius, int32_t damageRadius)
    : m_triggerRadius(triggerRadius), m_damageRadius(damageRadius), m_kind(kind), m_objectSize(objectSize)
{
}

// Frees only the current animation and the sound. Kinds with further animations release them in
// their own destructors, which run before this one.
CExplosion::~CExplosion()
{
    ReleaseAnimation(m_animation);
    if (m_sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(m_sound);
    m_sound = nullptr;
}

// The order of these calls is the order in the save file, so moving, adding or dropping a field
// changes the format.
void CExplosion::Fields(TEffectFieldVisitor& v)
{
    for (int32_t* field : {&m_blast, &m_frame, &m_x, &m_y, &m_height, &m_triggerRadius, &m_damageRadius})
        v.Int(*field);
    v.Pointer();
    v.Int(m_slot);
    v.Pointer();
    v.Int(m_startDelay);
    v.Int(m_damage);
    v.Pointer();
    for (int32_t* field : {&m_fireAtOnce, &m_level, &m_kind, &m_objectSize, &m_attacker})
        v.Int(*field);
    BlastAnimationFields(v, m_animation);
    // The fields of the kind follow the common ones in the same record.
    KindFields(v);
}

// The alignment is written by name after the record, and loading looks its number up again from
// that.
void CExplosion::Save(TSaveStream& stream)
{
    TBlastFieldWriter writer(stream);
    Fields(writer);
    const char* name = m_alignment >= 0 ? g_ExplosionHooks.alignmentName(m_alignment) : nullptr;
    // Always a string, empty for none: the alignment's word is saved as 0.
    stream.WriteString(name && *name ? name : nullptr);
}

void CExplosion::Load(TSaveStream& stream)
{
    // Kept before reading, because Fields overwrites both members. A record whose kind or size
    // differs from the object's own shows that the data are out of step.
    const int32_t kind = m_kind, size = m_objectSize;
    TBlastFieldReader reader(stream);
    Fields(reader);
    if (m_kind != kind || m_objectSize != size)
        FatalError("Damaged save file: explosion of kind %d with size %d", int(m_kind), int(m_objectSize));
}

bool CExplosion::Within(const TExplosionAgent& agent, int32_t radius) const
{
    // A negative radius becomes 0; converted directly to unsigned it would reach everything.
    // Height plays no part here.
    return ExplosionDistance(agent.x - m_x, agent.y - m_y) <= uint32_t(std::max(radius, 0));
}

// Two neighbouring entries of the named list describe one animation: its number, then the
// animation list it belongs to. Whatever the record held before is released first.
void CExplosion::TakeAnimation(TExplosionAnimation& animation, const char* list, int32_t entry)
{
    ReleaseAnimation(animation);
    int32_t number = -1, listNumber = 0;
    if (!g_ExplosionHooks.propertyValue(list, entry, &number) ||
        !g_ExplosionHooks.propertyValue(list, entry + 1, &listNumber))
        return;
    animation.animation = number;
    animation.list = listNumber;
    // An animation the data lack plays nothing rather than stopping the game.
    if (!g_AnimationManager || listNumber < 0 || listNumber >= g_AnimationManager->ListCount() || number < 0 ||
        number >= g_AnimationManager->GetAnimationCount(listNumber))
        return;
    animation.slot = g_AnimationManager->RequestAnimation(number, listNumber, 1);
    const TAnimationRecord* record =
        animation.slot >= 0 ? g_AnimationManager->GetAnimation(animation.slot, listNumber) : nullptr;
    if (!record) {
        animation.slot = -1;
        return;
    }
    animation.frames = record->frameCount;
    // The cube takes its shape from the first frame and is kept for the whole animation.
    if (record->frameCount > 0 && record->frames && g_EffectWorld.addCube)
        animation.cube = g_EffectWorld.addCube(record->frames[0].image, record->imageList);
}

// The images go first, because their record is fetched through the slot that the second call gives
// up. The cube is freed separately, whether or not there is a slot.
void CExplosion::ReleaseAnimation(TExplosionAnimation& animation)
{
    if (animation.slot >= 0 && g_AnimationManager) {
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(animation.slot, animation.list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(animation.slot, animation.list, 0);
    }
    if (animation.cube >= 0 && g_EffectWorld.freeCube)
        g_EffectWorld.freeCube(animation.cube);
    animation = TExplosionAnimation{};
}

// An instance already held is kept, so repeated calls do not create a second one.
void CExplosion::TakeSound(int32_t key)
{
    if (g_SoundManager && !m_sound)
        m_sound = g_SoundManager->CreateSoundInstance(kExplosionSoundKind, key, 0);
}

void CExplosion::PlaySound(int32_t subKey)
{
    if (!m_sound || !g_SoundManager)
        return;
    float position[3];
    // Set again for every sound, since a mine may have walked since the last one.
    MapToWorldPosition(m_x, m_y, 0, position);
    g_SoundManager->SetInstancePosition(m_sound, position, 0);
    g_SoundManager->PlayVariant(m_sound, subKey);
}

// The new blast inherits place, owner, damage, level and attacker. Without fireAtOnce it waits for
// an agent within its own trigger radius. The caller still occupies its slot at this point, so the
// blast always gets another.
int32_t CExplosion::HandOverBlast(bool fireAtOnce)
{
    if (!g_ExplosionManager)
        return -1;
    const int32_t slot = g_ExplosionManager->CreateExplosion(m_alignment, m_x, m_y, m_height, kExplosionKindGasoline,
                                                             m_damage, 0, m_level, m_attacker);
    if (fireAtOnce)
        g_ExplosionManager->SetTrigger(slot, 1);
    return slot;
}

// Advances to the last frame and stays there, answering true from then on. With 10 frames nine
// calls answer false; with none the first call is already true.
bool CExplosion::IdleDone()
{
    if (m_frame < m_animation.frames - 1) {
        ++m_frame;
        return false;
    }
    return true;
}

// Only mines and trail bombs can be hidden, and only until they are set off. Without a seesMine
// hook they are shown as well.
bool CExplosion::IsVisibleToPlayer() const
{
    if (m_kind != kExplosionKindSpiderMine && m_kind != kExplosionKindTrailBomb)
        return true;
    if (m_blast)
        return true;
    if (m_kind == kExplosionKindSpiderMine && static_cast<const CSpiderMine*>(this)->m_activating)
        return true;
    if (m_kind == kExplosionKindTrailBomb && static_cast<const CTrailBomb*>(this)->m_fired)
        return true;
    return !g_ExplosionHooks.seesMine.IsSet() || g_ExplosionHooks.seesMine(m_alignment, m_level);
}

void CExplosion::DrawFrame(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY, int32_t frameIndex,
                           bool centred, bool offsets)
{
    const TAnimationFrame* frame = BlastFrame(m_animation, frameIndex);
    // GetFrame takes the index as it is, so it needs the same clamping as in BlastFrame; the inner
    // maximum keeps the range valid when there are no frames.
    const int32_t index = std::clamp(frameIndex, 0, std::max(m_animation.frames - 1, 0));
    TImageRecord* image = frame ? g_AnimationManager->GetFrame(m_animation.slot, index, m_animation.list) : nullptr;
    if (!image)
        return;
    int32_t sx = 0, sy = 0;
    // Without offsets the image is anchored by its own first two points; otherwise the frame's
    // offsets place it, from its middle if centred. Height is subtracted from y, so a raised
    // explosion is drawn further up.
    if (!offsets) {
        sx = m_x - image->points[0] - viewX;
        sy = m_y - image->points[1] - viewY - m_height;
    } else {
        sx = m_x + frame->offset1 - (centred ? image->width / 2 : 0) - viewX;
        sy = m_y + frame->offset2 - (centred ? image->height / 2 : 0) - m_height - viewY;
    }
    // Skips images wholly off screen: one 40 wide is dropped at x -40 but drawn at -39.
    if (sx <= -image->width || sx >= g_ScreenWidth || sy <= -image->height || sy >= g_ScreenHeight)
        return;
    if (!g_SpriteSorter)
        return;
    const TCubeRecord* cube =
        m_animation.cube >= 0 && g_EffectWorld.cubeShape ? g_EffectWorld.cubeShape(m_animation.cube) : nullptr;
    int32_t w1[3] = {0, 0, 0}, w2[3] = {0, 0, 0};
    if (cube) {
        // Moves the position from view to window coordinates by taking off the difference of their
        // origins.
        if (g_EffectWorld.placeCube)
            g_EffectWorld.placeCube(m_animation.cube, m_x - (viewX - windowX), m_y - (viewY - windowY), m_height);
        // The far corner lies the cube's length plus half its width to the right and half its
        // width up on the map plane. Both corners are then converted in place; without a cube they
        // stay zero.
        const int32_t half = cube->width / 2;
        w1[0] = m_x + cube->offsetX;
        w1[1] = m_y + cube->offsetY;
        w1[2] = m_height;
        w2[0] = m_x + cube->offsetX + cube->length + half;
        w2[1] = m_y + cube->offsetY - half;
        w2[2] = m_height + cube->extent;
        MapToWorld(w1[0], w1[1], w1[2]);
        MapToWorld(w2[0], w2[1], w2[2]);
    }
    CSortSprite& s = m_sort;
    s.Init();
    s.m_image = image;
    s.m_x = sx;
    s.m_y = sy;
    s.m_renderValue1 = m_height;
    s.m_cubeIndex = uint32_t(m_animation.cube);
    std::memcpy(s.m_world1, w1, sizeof w1);
    std::memcpy(s.m_world2, w2, sizeof w2);
    s.m_listNumber = m_animation.list;
    s.m_cacheId = m_slot + kExplosionSortBase;
    g_SpriteSorter->Add(&s);
}

void CExplosion::Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY)
{
    DrawFrame(viewX, viewY, windowX, windowY, m_frame, false, true);
}

// ---- Kind 1

CGasolineExplosion::CGasolineExplosion() : CExplosion(kExplosionKindGasoline, 92, 64, 64) {}

void CGasolineExplosion::KindFields(TEffectFieldVisitor& v)
{
    v.Int(m_eight);
}

void CGasolineExplosion::TakeResources()
{
    TakeAnimation(m_animation, "GasolineExplosionAnimations", 0);
    TakeSound(1100);
}

// Goes through three stages: waiting to be set off, counting down the start delay, then playing
// its frames. Each step belongs to one stage, so the step that sets it off neither shakes nor
// hurts.
int CGasolineExplosion::Update()
{
    if (!m_blast) {
        bool setOff = m_fireAtOnce != 0;
        int32_t cursor = 0;
        // There is no test for hostility here, so an agent on the owner's side sets it off too.
        TExplosionAgent agent;
        while (!setOff && g_ExplosionHooks.nextAgent(&cursor, &agent))
            setOff = Within(agent, m_triggerRadius);
        if (setOff) {
            m_blast = 1;
            m_frame = 0;
            PlaySound(m_fireAtOnce ? 0 : 1);
        }
        return 1;
    }
    // The delay counts only once the blast is set off; a delay of 3 means three idle steps.
    if (m_startDelay > 0) {
        --m_startDelay;
        return 1;
    }
    if (g_ExplosionManager)
        g_ExplosionManager->Shake();
    ++m_frame;
    // Damage falls once, on the first frame, to every agent listed within the radius, the owner's
    // side included.
    if (m_frame == 1 && m_damage != 0) {
        int32_t cursor = 0;
        TExplosionAgent agent;
        while (g_ExplosionHooks.nextAgent(&cursor, &agent)) {
            if (Within(agent, m_damageRadius))
                g_ExplosionHooks.hitByEffect(agent.index, m_attacker, m_damage, kBlastDamageType);
        }
    }
    // With 10 frames the tenth step ends it. If the animation could not be loaded the count is 0,
    // and the blast deals its damage and ends in the same step.
    return m_frame >= m_animation.frames ? 0 : 1;
}

void CGasolineExplosion::Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY)
{
    if (!m_blast || m_startDelay > 0 || m_frame < 1)
        return;
    // Update counts frames from 1 while the animation counts from 0, so the first step shows frame
    // 0.
    DrawFrame(viewX, viewY, windowX, windowY, m_frame - 1, false, false);
    EmitBlastLight("Explosion", kExplosionSortBase + m_slot, m_x, m_y, m_height);
}

// ---- Kind 2

CSpiderMine::CSpiderMine() : CExplosion(kExplosionKindSpiderMine, 140, 96, 32) {}

CSpiderMine::~CSpiderMine()
{
    ReleaseAnimation(m_second);
    ReleaseAnimation(m_third);
}

void CSpiderMine::KindFields(TEffectFieldVisitor& v)
{
    BlastAnimationFields(v, m_second);
    BlastAnimationFields(v, m_third);
    for (int32_t* field : {&m_activating, &m_target, &m_stepX, &m_stepY, &m_stepsLeft, &m_speed, &m_fuse})
        v.Int(*field);
}

void CSpiderMine::TakeResources()
{
    // The entries go up by two because each animation takes a pair.
    TakeAnimation(m_animation, "SpiderMineAnimationList", 0);
    TakeAnimation(m_second, "SpiderMineAnimationList", 2);
    TakeAnimation(m_third, "SpiderMineAnimationList", 4);
    TakeSound(1101);
}

// Goes from idle to activating to walking. For this kind m_blast means walking, not exploding.
int CSpiderMine::Update()
{
    if (m_blast)
        return Walk();
    if (m_activating) {
        if (++m_frame < m_animation.frames)
            return 1;
        // The walking animation becomes current.
        std::swap(m_animation, m_third);
        m_blast = 1;
        m_frame = 0;
        return 1;
    }
    // The idle animation must play to its end before the mine looks for a target.
    if (!IdleDone())
        return 1;
    int32_t cursor = 0;
    TExplosionAgent agent;
    while (g_ExplosionHooks.nextAgent(&cursor, &agent)) {
        if (agent.dead || !Within(agent, m_triggerRadius) || !g_ExplosionHooks.isHostile(m_alignment, agent.index))
            continue;
        // The first hostile agent in list order becomes the target, not the nearest, and it is
        // kept for the rest of the mine's life.
        m_target = agent.index;
        m_frame = 0;
        m_activating = 1;
        // Swapping rather than copying keeps each animation record owned by just one member, so
        // the destructors release each once.
        std::swap(m_animation, m_second);
        PlaySound(2);
        return 1;
    }
    return 1;
}

// The fuse is checked first, then the reach of the target, then movement. A step that picks a new
// direction does not move the mine.
int CSpiderMine::Walk()
{
    m_frame = m_animation.frames > 0 ? (m_frame + 1) % m_animation.frames : 0;
    // Only a positive fuse counts down; at 0 the mine walks on until it reaches its target.
    if (m_fuse > 0 && --m_fuse == 0) {
        HandOverBlast(true);
        return 0;
    }
    TExplosionAgent target;
    // A target that is gone leaves the mine walking its last way until the
    // fuse ends.
    const bool hasTarget = g_ExplosionHooks.findAgent(m_target, &target);
    if (hasTarget && Within(target, m_damageRadius)) {
        // The blast is left to set itself off: the target is within 32 points here, well inside
        // the blast's trigger radius of 64.
        HandOverBlast(false);
        return 0;
    }
    // A run is finished before the target's position is considered again, so the mine turns only
    // at the end of a run.
    if (m_stepsLeft > 0) {
        m_x += m_stepX;
        m_y += m_stepY;
        m_height = g_ExplosionHooks.groundHeight(m_x, m_y);
        --m_stepsLeft;
        return 1;
    }
    if (hasTarget)
        ChooseDirection(target);
    return 1;
}

// Tries all sixteen directions and takes the allowed one that ends closest to the target, measured
// in cells.
void CSpiderMine::ChooseDirection(const TExplosionAgent& target)
{
    const int32_t c = (m_x + m_y) / 32, r = m_y / 32;
    const int32_t tc = (target.x + target.y) / 32, tr = target.y / 32;
    // Starting from the present distance rules out steps that lead away. Equal distances are
    // accepted, and a later row wins a tie.
    uint32_t best = ExplosionDistance(tc - c, tr - r);
    int32_t direction = -1;
    for (int32_t i = 0; i < 16; ++i) {
        const TMineDirection& d = kMineDirections[i];
        const uint32_t distance = ExplosionDistance(tc - (c + d.dc), tr - (r + d.dr));
        if (distance <= best && g_ExplosionHooks.canStep(c, r, i, 1)) {
            best = distance;
            direction = i;
        }
    }
    // With no way forward the mine stands still and tries again on the next step.
    if (direction < 0)
        return;
    // The mine gathers pace with each run: a speed of 4 becomes 8, then 16, where doubling stops.
    if (m_speed < 16)
        m_speed *= 2;
    const TMineDirection& d = kMineDirections[direction];
    m_stepX = int32_t(float(m_speed) * d.vx);
    m_stepY = int32_t(float(m_speed) * d.vy);
    // Fewer steps make up for higher speed, so the run still ends on its cell. At speed 8 a
    // two-unit row takes 2 * (32 / 8) = 8 steps of 8 and 4 points, 64 and 32 in all.
    m_stepsLeft = d.units * (32 / m_speed);
    PlaySound(1);
}

void CSpiderMine::Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY)
{
    // A hidden mine must not give itself away by its light, so this test comes before both.
    if (!IsVisibleToPlayer())
        return;
    DrawFrame(viewX, viewY, windowX, windowY, m_frame, true, true);
    EmitBlastLight("Walking Mine", kWalkingMineLightBase + m_slot, m_x, m_y, m_height);
}

// ---- Kind 3

CTrailBomb::CTrailBomb() : CExplosion(kExplosionKindTrailBomb, 108, 64, 192) {}

CTrailBomb::~CTrailBomb()
{
    ReleaseAnimation(m_second);
}

void CTrailBomb::KindFields(TEffectFieldVisitor& v)
{
    v.Int(m_key);
    v.Int(m_fired);
    BlastAnimationFields(v, m_second);
}

void CTrailBomb::TakeResources()
{
    TakeAnimation(m_animation, "TrailBombAnimationList", 0);
    TakeAnimation(m_second, "TrailBombAnimationList", 2);
    TakeSound(1102);
}

// Does nothing unless the bomb is idle, so firing the group again does not restart a bomb already
// going off.
void CTrailBomb::Fire()
{
    if (!Idle())
        return;
    std::swap(m_animation, m_second);
    m_frame = 0;
    m_fired = 1;
}

// A fired bomb plays its second animation to the end, hands over a blast that goes off without
// waiting for an agent, and is removed.
int CTrailBomb::Update()
{
    if (m_fired) {
        if (++m_frame < m_animation.frames)
            return 1;
        HandOverBlast(true);
        m_blast = 1;
        m_frame = 0;
        return 0;
    }
    // The first animation acts as an arming time: no agent is looked for until it has ended.
    if (m_blast || !IdleDone())
        return 1;
    int32_t cursor = 0;
    TExplosionAgent agent;
    while (g_ExplosionHooks.nextAgent(&cursor, &agent)) {
        if (agent.dead || !g_ExplosionHooks.isHostile(m_alignment, agent.index))
            continue;
        // Height is added to y on both sides, so an agent above the bomb counts as further off.
        // One standing 96 higher at the same point gives 99, beyond the radius of 64.
        if (ExplosionDistance(agent.x - m_x, agent.y + agent.height - (m_y + m_height)) > uint32_t(m_triggerRadius))
            continue;
        // The whole group goes off together. Bombs in later slots take their first fired step in
        // this same pass, the others in the next.
        if (g_ExplosionManager)
            g_ExplosionManager->FireTrailBombs(m_key);
        // The group just fired includes this bomb; the call matters when there is no manager.
        Fire();
        PlaySound(2);
        return 1;
    }
    return 1;
}

void CTrailBomb::Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY)
{
    if (IsVisibleToPlayer())
        DrawFrame(viewX, viewY, windowX, windowY, m_frame, false, true);
}

// ---- Kinds 4 and 5

CPoisonCloud::CPoisonCloud(int32_t kind, int32_t objectSize) : CExplosion(kind, objectSize, 128, 96) {}

void CPoisonCloud::KindFields(TEffectFieldVisitor& v)
{
    v.Int(m_duration);
    v.Int(m_spawnCountdown);
    v.Int(m_startPuffs);
}

// The frame number serves as the cloud's age. With a duration of 10 it acts on nine steps and ends
// on the tenth, after any start delay.
int CPoisonCloud::Update()
{
    if (m_startDelay > 0) {
        --m_startDelay;
        return 1;
    }
    if (++m_frame >= m_duration)
        return 0;
    // A countdown of -1 marks the opening step. The starting puffs get delays 0, 1, 2 and so on,
    // so they appear one after another.
    if (m_spawnCountdown == -1) {
        for (int32_t i = 0; i < m_startPuffs; ++i)
            Puff(i, false);
        m_spawnCountdown = 2;
    } else if (m_spawnCountdown > 0) {
        --m_spawnCountdown;
    } else {
        Puff(0, true);
        // Counts 2, 1, 0 and then puffs, so a new puff comes every third step.
        m_spawnCountdown = 2;
    }
    Act();
    return 1;
}

// These puffs are only for show, as the poison comes from Act; so the flag that tells later puffs
// from opening ones goes unused here.
void CPoisonCloud::Puff(int32_t delay, bool)
{
    const int32_t px = m_x + Rand() % 64 - 32;
    const int32_t py = m_y + Rand() % 64 - 32;
    auto* puff = new CUncoveredAnimEffect(float(px), float(py), float(m_height), 218, kPuffList, 0, 0, kPuffFlags);
    puff->m_startDelay = delay;
}

// Called on each step of the cloud's life, so an agent that stays within the radius is poisoned
// again every time.
void CPoisonCloud::Act()
{
    int32_t cursor = 0;
    TExplosionAgent agent;
    while (g_ExplosionHooks.nextAgent(&cursor, &agent)) {
        if (Within(agent, m_damageRadius) && !g_ExplosionHooks.hasSpellOfType(agent.index, kCloudWardSpellType))
            g_ExplosionHooks.poison(agent.index, m_level, m_damage, m_attacker);
    }
}

// Keeps the timing of the poison cloud and replaces only what a puff and a step do.
CDamageField::CDamageField() : CPoisonCloud(kExplosionKindDamageField, 100) {}

void CDamageField::KindFields(TEffectFieldVisitor& v)
{
    CPoisonCloud::KindFields(v);
    v.Int(m_damageType);
}

// Puffs scatter over a wider area than the cloud's, and the damage type picks their animation,
// with 218 for any type not listed.
void CDamageField::Puff(int32_t delay, bool later)
{
    const int32_t px = m_x + Rand() % 256 - 128;
    const int32_t py = m_y + Rand() % 256 - 128;
    int32_t animation = 218;
    if (m_damageType == 1)
        animation = 111;
    else if (m_damageType == 2)
        animation = 189;
    else if (m_damageType == 8)
        animation = 125;
    auto* puff =
        new CUncoveredAnimEffect(float(px), float(py), float(m_height), animation, kPuffList, 0, 0, kPuffFlags);
    puff->m_startDelay = delay;
    // Later puffs hurt agents within 32 points of where they appear. Opening puffs do not, because
    // Act covers the whole field in that step.
    if (later)
        g_ExplosionHooks.hitAgentsInRadius(m_attacker, px, py, 32, m_damage, m_damageType);
}

// One hit over the full 128 points on the first step; after that only the later puffs do damage.
void CDamageField::Act()
{
    if (m_frame == 1)
        g_ExplosionHooks.hitAgentsInRadius(m_attacker, m_x, m_y, 128, m_damage, m_damageType);
}

// ---- The manager

CExplosionManager::~CExplosionManager()
{
    FreeAll();
}

// Takes the lowest free slot and grows the list only when none is free. A slot number thus names
// an explosion only while it lives; afterwards a new one may take it.
int32_t CExplosionManager::Place(CExplosion* explosion)
{
    size_t slot = 0;
    while (slot < m_slots.size() && m_slots[slot])
        ++slot;
    if (slot == m_slots.size())
        m_slots.push_back(nullptr);
    m_slots[slot] = explosion;
    explosion->m_slot = int32_t(slot);
    return int32_t(slot);
}

int32_t CExplosionManager::CreateExplosion(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t kind,
                                           int32_t damage, int32_t amount, int32_t level, int32_t source)
{
    CExplosion* explosion = MakeBareExplosion(kind);
    if (!explosion)
        FatalError("Can't allocate explosion");
    explosion->m_alignment = owner;
    explosion->m_x = x;
    explosion->m_y = y;
    explosion->m_height = z;
    explosion->m_damage = damage;
    explosion->m_level = level;
    explosion->m_attacker = source;
    explosion->m_puffs = amount;
    // The cast holds for both kinds, as the damage field derives from the poison cloud.
    if (kind == kExplosionKindPoisonCloud || kind == kExplosionKindDamageField) {
        auto* cloud = static_cast<CPoisonCloud*>(explosion);
        cloud->m_startPuffs = amount;
        // Lasts a sixtieth of an hour's ticks: 3000 ticks per hour give 50. Without a time of day
        // the duration is 0 and the cloud ends on its first step after the delay.
        cloud->m_duration = (g_TimeOfDay ? g_TimeOfDay->m_ticksPerHour : 0) / 60;
    }
    const int32_t slot = Place(explosion);
    explosion->TakeResources();
    return slot;
}

// Walks a straight line from the agent towards the target and lays a bomb at intervals until the
// count, the distance or the free ground runs out.
void CExplosionManager::LayTrailBombs(int32_t agent, int32_t targetX, int32_t targetY, int32_t height, int32_t count,
                                      int32_t damage, int32_t level)
{
    TExplosionAgent layer;
    if (count <= 0 || !g_ExplosionHooks.findAgent(agent, &layer))
        return;
    const int32_t alignment = g_ExplosionHooks.agentAlignment(agent);
    // The walk uses halved coordinates, so 16 steps are 32 map points along the longer axis. The
    // first bomb lies that far from the agent, not at its feet.
    int32_t x = layer.x / 2, y = layer.y / 2;
    const int32_t endX = targetX / 2, endY = targetY / 2;
    const int32_t dx = std::abs(endX - x), dy = std::abs(endY - y);
    const int32_t sx = endX < x ? -1 : 1, sy = endY < y ? -1 : 1;
    const bool alongX = dx >= dy;
    const int32_t major = alongX ? dx : dy, minor = alongX ? dy : dx;
    // Integer line stepping: the shorter axis moves each time the error drops below zero. With 40
    // steps along and 10 across it starts at 20, goes to 10, 0 and -10, and so moves across on the
    // third step, then on every fourth.
    int32_t error = major / 2;
    int32_t countdown = 16;
    for (int32_t step = 0; step < major; ++step) {
        if (alongX)
            x += sx;
        else
            y += sy;
        error -= minor;
        if (error < 0) {
            error += major;
            if (alongX)
                y += sy;
            else
                x += sx;
        }
        if (--countdown > 0)
            continue;
        countdown = 16;
        // A blocked cell ends the trail there; no bombs are laid beyond it.
        if (g_ExplosionHooks.cellBlocked(2 * x, 2 * y))
            return;
        const int32_t slot = CreateExplosion(alignment, 2 * x, 2 * y, height, kExplosionKindTrailBomb, damage, 0, level,
                                             agent);
        // The layer's number is the key, so its bombs share one group, those from earlier trails
        // included.
        static_cast<CTrailBomb*>(m_slots[size_t(slot)])->m_key = agent;
        if (--count == 0)
            return;
    }
}

int32_t CExplosionManager::CreateKeyedTrailBomb(int32_t owner, int32_t x, int32_t y, int32_t height, int32_t key,
                                                int32_t damage, int32_t level)
{
    // No attacker is recorded for these bombs, so the blast they hand over passes on -1.
    const int32_t slot = CreateExplosion(owner, x, y, height, kExplosionKindTrailBomb, damage, 0, level, -1);
    static_cast<CTrailBomb*>(m_slots[size_t(slot)])->m_key = key;
    return slot;
}

void CExplosionManager::FireTrailBombs(int32_t key)
{
    for (CExplosion* explosion : m_slots) {
        if (explosion && explosion->m_kind == kExplosionKindTrailBomb) {
            auto* bomb = static_cast<CTrailBomb*>(explosion);
            if (bomb->m_key == key)
                bomb->Fire();
        }
    }
}

void CExplosionManager::Update()
{
    // Cleared before the pass, because blasts ask for the shake anew on each step they play.
    m_shake = 0;
    // Explosions made during the pass are stepped in the same pass.
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // Stepping may create explosions and grow the list, so the loop uses an index, and the
        // slot is looked up again for deletion.
        CExplosion* explosion = m_slots[i];
        if (explosion && !explosion->Update()) {
            delete m_slots[i];
            m_slots[i] = nullptr;
        }
    }
}

void CExplosionManager::Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY)
{
    for (CExplosion* explosion : m_slots) {
        if (explosion)
            explosion->Draw(viewX, viewY, windowX, windowY);
    }
}

// Writes the slot count, then one word per slot telling whether it is taken, then the kind and
// record of each taken slot. Empty slots are written too, so explosions keep their numbers after
// loading.
void CExplosionManager::Save(TSaveStream& stream) const
{
    const int32_t count = int32_t(m_slots.size());
    stream.WriteValue(count);
    for (const CExplosion* explosion : m_slots) {
        const int32_t taken = explosion ? 1 : 0;
        stream.WriteValue(taken);
    }
    for (CExplosion* explosion : m_slots) {
        if (!explosion)
            continue;
        // The kind stands ahead of the record so the loader knows which class to make; the record
        // repeats it, and Load compares the two.
        stream.WriteValue(explosion->m_kind);
        explosion->Save(stream);
    }
}

namespace {

int32_t ReadBlastSlots(TSaveStream& stream, std::vector<int32_t>& taken)
{
    int32_t count = 0;
    if (stream.ReadValue(count) != 1 || count < 0 || count > kExplosionMostSlots)
        FatalError("Damaged save file: %d explosion slots", int(count));
    // Makes sure that the data hold all the words before the list is sized by the saved count.
    stream.RequireBytes(int64_t(count) * 4, "the explosion slots");
    taken.assign(size_t(count), 0);
    for (int32_t& slot : taken)
        stream.ReadValue(slot);
    return count;
}

// A bare explosion of the saved kind with its record and alignment read.
std::unique_ptr<CExplosion> ReadBlast(TSaveStream& stream)
{
    int32_t kind = 0;
    if (stream.ReadValue(kind) != 1)
        FatalError("Damaged save file: an explosion slot is cut short");
    std::unique_ptr<CExplosion> explosion(MakeBareExplosion(kind));
    if (!explosion)
        FatalError("Damaged save file: explosion of kind %d", int(kind));
    explosion->Load(stream);
    return explosion;
}

// A saved blast with its references and animations cleared: their saved
// words mean nothing here.
std::unique_ptr<CExplosion> ReadBlastWithoutReferences(TSaveStream& stream)
{
    std::unique_ptr<CExplosion> explosion = ReadBlast(stream);
    // Cleared before the object can be used or dropped. Otherwise its destructor would release
    // slots and cubes by numbers that came from the save.
    explosion->m_sound = nullptr;
    explosion->m_animation = TExplosionAnimation{};
    if (explosion->m_kind == kExplosionKindSpiderMine) {
        auto* mine = static_cast<CSpiderMine*>(explosion.get());
        mine->m_second = mine->m_third = TExplosionAnimation{};
    } else if (explosion->m_kind == kExplosionKindTrailBomb) {
        static_cast<CTrailBomb*>(explosion.get())->m_second = TExplosionAnimation{};
    }
    return explosion;
}

} // namespace

// Replaces everything held so far. Each explosion gets back its old slot, its alignment by name
// and freshly taken resources.
void CExplosionManager::Load(TSaveStream& stream)
{
    FreeAll();
    std::vector<int32_t> taken;
    const int32_t count = ReadBlastSlots(stream, taken);
    m_slots.assign(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        if (!taken[size_t(i)])
            continue;
        std::unique_ptr<CExplosion> explosion = ReadBlastWithoutReferences(stream);
        explosion->m_alignment = -1;
        const std::string name = ReadBlastName(stream);
        if (!name.empty())
            explosion->m_alignment = g_ExplosionHooks.findAlignment(name.c_str());
        explosion->m_slot = i;
        explosion->TakeResources();
        m_slots[size_t(i)] = explosion.release();
    }
}

// Reads the data in the same order as Load but leaves the manager's slots alone; the objects are
// dropped at once, and damage ends in the same fatal errors.
void CExplosionManager::Check(TSaveStream& stream)
{
    std::vector<int32_t> taken;
    const int32_t count = ReadBlastSlots(stream, taken);
    for (int32_t i = 0; i < count; ++i) {
        if (!taken[size_t(i)])
            continue;
        ReadBlastWithoutReferences(stream);
        ReadBlastName(stream);
    }
}

void CExplosionManager::FreeAll()
{
    for (CExplosion*& explosion : m_slots) {
        delete explosion;
        explosion = nullptr;
    }
    // The slots themselves go as well, so numbering starts again from 0.
    m_slots.clear();
    m_shake = 0;
}

// Answers null for a slot that is negative, past the end or empty, so the setters below ignore
// such numbers.
CExplosion* CExplosionManager::At(int32_t slot) const
{
    return slot >= 0 && size_t(slot) < m_slots.size() ? m_slots[size_t(slot)] : nullptr;
}

int32_t CExplosionManager::Count() const
{
    return int32_t(std::count_if(m_slots.begin(), m_slots.end(), [](const CExplosion* e) { return e != nullptr; }));
}

void CExplosionManager::SetDamageType(int32_t slot, int32_t type)
{
    if (CExplosion* explosion = At(slot))
        explosion->m_damageType = type;
}

void CExplosionManager::SetTrigger(int32_t slot, int32_t trigger)
{
    // Only the gasoline explosion acts on this, going off on its next step without waiting for an
    // agent.
    if (CExplosion* explosion = At(slot))
        explosion->m_fireAtOnce = trigger;
}

int32_t CExplosionManager::Trigger(int32_t slot) const
{
    const CExplosion* explosion = At(slot);
    return explosion ? explosion->m_fireAtOnce : 0;
}

// A gasoline explosion counts the delay from the moment it is set off, a cloud or damage field
// from its first step. Mines and trail bombs do not use it.
void CExplosionManager::SetStartDelay(int32_t slot, int32_t delay)
{
    if (CExplosion* explosion = At(slot))
        explosion->m_startDelay = delay;
}

int32_t CExplosionManager::StartDelay(int32_t slot) const
{
    const CExplosion* explosion = At(slot);
    return explosion ? explosion->m_startDelay : 0;
}

// Returns copies, with empty slots left out, so a position in the result is not a slot number.
std::vector<TExplosion> CExplosionManager::Explosions() const
{
    std::vector<TExplosion> made;
    for (const CExplosion* e : m_slots) {
        if (e)
            made.push_back({e->m_alignment, e->m_x, e->m_y, e->m_height, e->m_kind, e->m_damage, e->m_puffs, e->m_level,
                            e->m_attacker, e->m_damageType});
    }
    return made;
}
