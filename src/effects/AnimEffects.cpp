/*
 * Keeps, steps, draws and saves the short-lived animated effects: sprites, lights, bolts and
 * lines. The public constructors enter each effect into one slot list, which owns it from then on;
 * CAnimEffectList::Update steps the effects and deletes those whose Update returns 0. Drawing ends
 * in the sprite sorter, a direct-draw hook, the light library or a jagged line. Saving and loading
 * run the same Fields walk with a writing or a reading visitor, so both agree on the order. The
 * world outside is reached through the hooks in g_EffectWorld.
 */
#include "effects/AnimEffects.h"

#include "core/Error.h"
#include "core/SaveStream.h"
#include "effects/EffectWorld.h"
#include "graphics/AnimationManager.h"
#include "graphics/CubeRecord.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/JaggedLine.h"
#include "graphics/LightLibrary.h"
#include "graphics/VorskedBinding.h"

#include <cmath>
#include <cstring>
#include <memory>

// Each hook is tested before it is called, so any of them may be left unset; the effect then goes
// without that cube, cover test or drawing.
TEffectWorldHooks g_EffectWorld;

namespace {

// Owns the effects. An effect's m_index is its place here, and a null place is free and will be
// used again by Add.
std::vector<CAnimEffect*> g_animSlots;
// While set, Add and Forget do nothing: Load fills and empties the slots itself.
bool g_animLoading = false;

// What is left at the end of the program goes with it.
struct TAnimEffectsAtExit {
    // The object is defined after g_animSlots and is therefore destroyed before it, so the vector
    // still exists when Clear runs.
    ~TAnimEffectsAtExit() { CAnimEffectList::Clear(); }
} g_animEffectsAtExit;

constexpr int32_t kAnimSlotGrowth = 16;
// More slots than this in a block is damage, not a game.
constexpr int32_t kAnimMostSlots = 1 << 20;
constexpr int32_t kAnimBaseBytes = 104;

// Writer and reader visit the fields through the same Fields call; a field added there is saved
// and loaded without a change to either class.
class TAnimFieldWriter : public TEffectFieldVisitor {
public:
    explicit TAnimFieldWriter(TSaveStream& stream) : m_stream(stream) {}
    void Int(int32_t& value) override { m_stream.WriteValue(value); }
    void Float(float& value) override { m_stream.WriteValue(value); }

private:
    TSaveStream& m_stream;
};

class TAnimFieldReader : public TEffectFieldVisitor {
public:
    explicit TAnimFieldReader(TSaveStream& stream) : m_stream(stream) {}
    void Int(int32_t& value) override
    {
        // A short read ends in FatalError, so that no effect goes on with half of its fields
        // filled.
        if (m_stream.ReadValue(value) != 1)
            FatalError("Damaged save file: an animated effect is cut short");
    }
    void Float(float& value) override
    {
        if (m_stream.ReadValue(value) != 1)
            FatalError("Damaged save file: an animated effect is cut short");
    }

private:
    TSaveStream& m_stream;
};

void ViewOrigin(int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
    if (g_EffectWorld.viewOrigin)
        g_EffectWorld.viewOrigin(x, y);
}

bool OnScreen(int32_t sx, int32_t sy, const TImageRecord* image)
{
    // True as soon as one pixel can show. An image 32 wide is drawn at sx = -31 but not at -32,
    // where it lies wholly left of the screen.
    return -image->width < sx && sx < g_ScreenWidth && -image->height < sy && sy < g_ScreenHeight;
}

bool Covered(int32_t x, int32_t y)
{
    return g_EffectWorld.tileCovered && g_EffectWorld.tileCovered(x, y);
}

void EmitLightAt(int32_t light, int32_t x, int32_t y, int32_t z, int32_t step)
{
    // FindLight's failure value of -1 arrives here unchanged, so an effect with an unknown light
    // simply gives none.
    if (!g_LightLibrary || light < 0)
        return;
    if (auto* record = static_cast<uint8_t*>(g_LightLibrary->Definition(light))) {
        // The flag is written into the shared light definition, so it must be set again before
        // each EmitLight and holds for this emission only until the next one.
        const int32_t inside = Covered(x, y) ? 1 : 0;
        std::memcpy(record + kLightInside, &inside, 4);
    }
    int32_t cx = 0, cy = 0;
    ViewOrigin(&cx, &cy);
    cx += g_ScreenWidth / 2;
    cy += g_ScreenHeight / 2;
    int32_t ch = 0;
    // The screen's centre, taken at height 0, and the light go through the same MapToWorld, so
    // their difference is an offset from the view centre in world coordinates.
    MapToWorld(cx, cy, ch);
    int32_t wx = x, wy = y, wz = z + 4;
    MapToWorld(wx, wy, wz);
    g_LightLibrary->EmitLight(light, wx - cx, wy - cy, wz - ch, step);
}

} // namespace

// ---- CAnimEffect

CAnimEffect::CAnimEffect(int32_t kind, int32_t objectSize) : m_objectSize(objectSize), m_kind(kind)
{
    // These kinds start with the same draw mode 16 that SetKind and their own Draw methods write.
    if (kind == kAnimKindUncovered || kind == kAnimKindAlpha || kind == kAnimKindLit || kind == kAnimKindNpc)
        m_drawMode = 16;
}

CAnimEffect::~CAnimEffect()
{
    // Leaving the list comes first, so no slot points to an effect whose animation and cube are
    // already gone.
    CAnimEffectList::Forget(this);
    ReleaseAnimation();
    FreeCube();
}

// The order of the calls is the layout of a saved effect, with the kind's own fields last. Moving,
// adding or removing one makes earlier saves unreadable.
void CAnimEffect::Fields(TEffectFieldVisitor& v)
{
    for (int32_t* field : {&m_slot, &m_slotList, &m_cube, &m_frameCount, &m_above, &m_animation, &m_list,
                           &m_objectSize, &m_kind})
        v.Int(*field);
    for (float* field : {&m_x, &m_y, &m_z, &m_vx, &m_vy, &m_vz})
        v.Float(*field);
    v.Int(m_frame);
    v.Pointer();
    for (int32_t* field : {&m_index, &m_intensity, &m_drawFlags, &m_drawMode, &m_offsetX, &m_offsetY, &m_flags,
                           &m_repeats, &m_startDelay})
        v.Int(*field);
    KindFields(v);
}

void CAnimEffect::Save(TSaveStream& stream)
{
    TAnimFieldWriter writer(stream);
    Fields(writer);
}

void CAnimEffect::Load(TSaveStream& stream)
{
    // Fields overwrites both values, so the ones set by the constructor are kept to compare with
    // the record.
    const int32_t kind = m_kind, size = m_objectSize;
    TAnimFieldReader reader(stream);
    Fields(reader);
    if (m_kind != kind || m_objectSize != size)
        FatalError("Damaged save file: animated effect of kind %d with size %d", int(m_kind), int(m_objectSize));
    // What pointed into the old game is made anew.
    const int32_t slot = m_slot;
    // The numbers just read belong to the saved game. They must go before TakeAnimation, which
    // would otherwise release a slot and free a cube that now belong to something else.
    m_slot = m_slotList = m_cube = -1;
    // A saved slot of -1 means that the effect held no animation. Its loaded m_frameCount then
    // stays, which matters for a light effect; TakeAnimation would reset it to 0.
    if (slot != -1)
        TakeAnimation(m_animation, m_list);
}

// Replaces the animation and its cube. On failure m_slot is -1 and m_frameCount 0, which GetFrame
// answers with null, so drawing is skipped; the wanted animation and list numbers are kept all the
// same.
void CAnimEffect::TakeAnimation(int32_t animation, int32_t list)
{
    ReleaseAnimation();
    FreeCube();
    m_animation = animation;
    m_list = list;
    m_frameCount = 0;
    // An animation the data lack plays nothing rather than stopping the game.
    if (!g_AnimationManager || list < 0 || list >= g_AnimationManager->ListCount() || animation < 0 ||
        animation >= g_AnimationManager->GetAnimationCount(list))
        return;
    m_slot = g_AnimationManager->RequestAnimation(animation, list, 1);
    const TAnimationRecord* record = m_slot >= 0 ? g_AnimationManager->GetAnimation(m_slot, list) : nullptr;
    if (!record) {
        m_slot = -1;
        return;
    }
    // Set together with a valid m_slot: the two are used as a pair to reach and to release the
    // animation.
    m_slotList = list;
    m_frameCount = record->frameCount;
    // The cube is made from the first frame's image. Animations from image list 13 or without
    // frames get none, and m_cube stays -1.
    if (record->imageList != 13 && record->frameCount > 0 && record->frames && g_EffectWorld.addCube)
        m_cube = g_EffectWorld.addCube(record->frames[0].image, record->imageList);
}

void CAnimEffect::ReleaseAnimation()
{
    if (m_slot < 0 || !g_AnimationManager) {
        m_slot = -1;
        return;
    }
    // The images are released through the record, and the record is reached through the slot, so
    // the slot itself is given up last.
    if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, m_slotList))
        g_AnimationManager->ReleaseAnimationImages(record, 0);
    g_AnimationManager->ReleaseAnimation(m_slot, m_slotList, 0);
    // With -1 in place a second call does nothing, so TakeAnimation and the destructor can both
    // call this freely.
    m_slot = -1;
}

void CAnimEffect::FreeCube()
{
    if (m_cube >= 0 && g_EffectWorld.freeCube)
        g_EffectWorld.freeCube(m_cube);
    m_cube = -1;
}

void CAnimEffect::SetAnimation(int32_t animation, int32_t list)
{
    TakeAnimation(animation, list);
}

void CAnimEffect::SetPosition(float x, float y, float z)
{
    m_x = x;
    m_y = y;
    m_z = z;
    // The cube gets whole coordinates while m_x, m_y and m_z keep their fractions, so a speed of
    // 0.25 a tick still adds up to movement.
    if (m_cube >= 0 && g_EffectWorld.placeCube)
        g_EffectWorld.placeCube(m_cube, int32_t(x), int32_t(y), int32_t(z));
}

const TAnimationFrame* CAnimEffect::GetFrame(int32_t n) const
{
    if (m_slot < 0 || m_frameCount <= 0 || !g_AnimationManager)
        return nullptr;
    const TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, m_slotList);
    if (!record || !record->frames)
        return nullptr;
    // In C++ a remainder keeps the sign of the dividend, so the count is added once more: with 8
    // frames, n = -1 gives 7 and n = 8 gives 0.
    const int32_t i = ((n % m_frameCount) + m_frameCount) % m_frameCount;
    return &record->frames[i];
}

TImageRecord* CAnimEffect::GetFrameImage(int32_t n) const
{
    // A frame from GetFrame also proves that the manager exists and m_frameCount is above 0, so
    // the remainder below cannot divide by zero.
    if (!GetFrame(n))
        return nullptr;
    return g_AnimationManager->GetFrame(m_slot, ((n % m_frameCount) + m_frameCount) % m_frameCount, m_slotList);
}

void CAnimEffect::CentreOnFrame()
{
    if (const TImageRecord* image = GetFrameImage(m_frame)) {
        // Works on top of the present offset: an image 40 wide moves it by -20, and a second call
        // would move it by another -20.
        m_offsetX -= image->width / 2;
        m_offsetY -= image->height / 2;
    }
}

void CAnimEffect::SetCubeFromFrame()
{
    const TImageRecord* image = GetFrameImage(m_frame);
    TCubeRecord* cube = m_cube >= 0 && g_EffectWorld.cubeShape ? g_EffectWorld.cubeShape(m_cube) : nullptr;
    if (!image || !cube)
        return;
    // Shapes the cube to the current frame's image, a thin upright wall two units deep. It holds
    // for this frame only, which is why Draw repeats it before it reads the cube.
    cube->offsetX = 0;
    cube->offsetY = int16_t(image->height);
    cube->extent = int16_t(image->height);
    cube->length = int16_t(image->width);
    cube->width = 2;
    cube->wallKind = 2;
}

void CAnimEffect::SetKind(int32_t kind)
{
    // Both the old and the new kind must lie in the range served by CSimpleAnimEffect. The saved
    // kind decides which class a load creates, so a change beyond it would bring back another
    // class.
    if (m_kind < kAnimKindSimple || m_kind > kAnimKindAlpha || kind < kAnimKindSimple || kind > kAnimKindAlpha)
        return;
    m_kind = kind;
    m_drawMode = kind == kAnimKindSimple ? 0 : 16;
}

// Moves the effect by its speed and advances one frame; 0 tells the list to delete it. A positive
// `remaining` counts ticks: 3 allows three steps and the fourth call ends. A negative one sets no
// time limit, and the effect ends when its repeats are used up.
int CAnimEffect::StandardStep(int32_t& remaining)
{
    if (remaining == 0)
        return 0;
    if (remaining > 0)
        --remaining;
    SetPosition(m_x + m_vx, m_y + m_vy, m_z + m_vz);
    if (!(m_flags & kAnimEffectBackwards)) {
        // With 4 frames, 1 repeat and no time limit the frames run 1, 2, 3, 0, 1, 2, 3, and the
        // eighth call returns 0. With a time limit and no repeats left the animation keeps
        // looping. An animation that could not be taken has 0 frames and ends here at once if it
        // has no limit and no repeats.
        if (++m_frame >= m_frameCount) {
            if (m_repeats > 0) {
                m_frame = 0;
                --m_repeats;
            } else if (remaining < 0) {
                return 0;
            } else {
                m_frame = 0;
            }
        }
    } else if (m_frame <= 0) {
        if (m_repeats > 0)
            --m_repeats;
        else if (remaining < 0)
            return 0;
        // Backwards, the wrap happens after frame 0 has been shown and goes to the last frame.
        m_frame = m_frameCount - 1;
    } else {
        --m_frame;
    }
    return 1;
}

// Works out the screen place and the world box of the current frame, then hands both to the
// direct-draw hook or to the sprite sorter. An effect without a frame image draws nothing but goes
// on being stepped.
void CAnimEffect::Draw()
{
    const TAnimationFrame* frame = GetFrame(m_frame);
    TImageRecord* image = frame ? GetFrameImage(m_frame) : nullptr;
    if (!image)
        return;
    int32_t viewX = 0, viewY = 0;
    ViewOrigin(&viewX, &viewY);
    const int32_t x = int32_t(m_x), y = int32_t(m_y), z = int32_t(m_z);
    const int32_t sx = x + frame->offset1 + m_offsetX - viewX;
    // Height lifts the sprite up the screen: y 400, z 50, frame offset -30, no own offset and a
    // view origin of 100 give 400 - 50 - 30 - 100 = 220.
    const int32_t sy = y - z + frame->offset2 + m_offsetY - viewY;
    if (!OnScreen(sx, sy, image))
        return;
    // Must come before the cube is read below, or the box would be that of the frame drawn before.
    if (m_flags & kAnimEffectFrameCube)
        SetCubeFromFrame();
    const TCubeRecord* cube = m_cube >= 0 && g_EffectWorld.cubeShape ? g_EffectWorld.cubeShape(m_cube) : nullptr;
    int32_t w1[3] = {0, 0, 0}, w2[3] = {0, 0, 0};
    if (cube) {
        int32_t cx = 0, cy = 0;
        if (g_EffectWorld.worldCentre)
            g_EffectWorld.worldCentre(&cx, &cy);
        const int32_t half = cube->width / 2;
        // The cube is put where the frame is drawn, measured from the world centre; half its width
        // is added in x and taken off in y because its footprint is slanted.
        if (g_EffectWorld.placeCube)
            g_EffectWorld.placeCube(m_cube,
                                    int32_t(m_x + float(frame->offset1 + m_offsetX + cube->offsetX + half - cx)),
                                    int32_t(m_y + float(frame->offset2 + m_offsetY + cube->offsetY - half - cy)), z);
        // Two opposite corners of the box, turned into world coordinates afterwards. With zero
        // offsets, length 40, width 20 and extent 30 at (100, 200, 0) they are (100, 200, 0) and
        // (150, 190, 30). Without a cube both stay zero.
        w1[0] = x + cube->offsetX;
        w1[1] = y + cube->offsetY;
        w1[2] = z;
        w2[0] = x + cube->offsetX + cube->length + half;
        w2[1] = y + cube->offsetY - half;
        w2[2] = z + cube->extent;
        MapToWorld(w1[0], w1[1], w1[2]);
        MapToWorld(w2[0], w2[1], w2[2]);
    }
    // Built from the slot number, so effects alive at the same time have different ids.
    const int32_t id = kAnimEffectIdBase + m_index;
    if (m_flags & kAnimEffectDirect) {
        TEffectDirectDraw draw;
        draw.sprite = image->Sprite();
        draw.x = sx;
        draw.y = sy;
        draw.depth = kAnimEffectDirectDepth;
        draw.id = id;
        draw.alpha = (m_drawFlags & kAnimEffectAlpha) != 0;
        // Without a cube the kind is 2; draw mode bit 16 adds 4, so a wall kind of 2 becomes 6.
        draw.cubeKind = (cube ? cube->wallKind : 2) + ((m_drawMode & 16) ? 4 : 0);
        draw.z = z;
        // Uncovered and alpha effects report 0 without asking, so a roof over the tile does not
        // count for them.
        draw.covered = (m_drawFlags & (kAnimEffectUncovered | kAnimEffectAlpha)) ? 0 : Covered(x, y) ? 1 : 0;
        std::memcpy(draw.world1, w1, sizeof w1);
        std::memcpy(draw.world2, w2, sizeof w2);
        draw.intensity = m_intensity;
        if (g_EffectWorld.drawDirect)
            g_EffectWorld.drawDirect(draw);
        return;
    }
    if (!g_SpriteSorter)
        return;
    // A member and not a local: the sorter is given its address, which stays valid as long as the
    // effect lives.
    CSortSprite& s = m_sort;
    s.Init();
    s.m_image = image;
    s.m_x = sx;
    s.m_y = sy;
    s.m_renderValue1 = z;
    s.m_renderValue4 = (m_drawFlags & kAnimEffectUncovered) ? 0 : Covered(x, y) ? 1 : 0;
    // Without a cube the -1 becomes 0xFFFFFFFF here.
    s.m_cubeIndex = uint32_t(m_cube);
    s.m_opacity = m_intensity;
    s.m_effectFlags = m_drawFlags;
    s.m_sortFlags = m_drawMode;
    std::memcpy(s.m_world1, w1, sizeof w1);
    std::memcpy(s.m_world2, w2, sizeof w2);
    s.m_listNumber = m_slotList;
    s.m_cacheId = id;
    g_SpriteSorter->Add(&s);
}

// ---- The list

int32_t CAnimEffectList::Add(CAnimEffect* effect)
{
    // Takes the first free slot and hands ownership to the list; returns the slot, or -1 when
    // nothing was entered. The vector grows by 16, so the seventeenth effect in a full list of 16
    // brings it to 32.
    if (g_animLoading || !effect)
        return -1;
    size_t slot = 0;
    while (slot < g_animSlots.size() && g_animSlots[slot])
        ++slot;
    if (slot == g_animSlots.size())
        g_animSlots.resize(g_animSlots.size() + kAnimSlotGrowth, nullptr);
    g_animSlots[slot] = effect;
    effect->m_index = int32_t(slot);
    return int32_t(slot);
}

void CAnimEffectList::Forget(const CAnimEffect* effect)
{
    if (g_animLoading || !effect || effect->m_index < 0 || size_t(effect->m_index) >= g_animSlots.size())
        return;
    // The slot is cleared only when it holds this very effect, so a stale index cannot drop
    // another one from the list.
    if (g_animSlots[size_t(effect->m_index)] == effect)
        g_animSlots[size_t(effect->m_index)] = nullptr;
}

void CAnimEffectList::Update()
{
    // Effects made during the pass join later slots and step this tick.
    for (size_t i = 0; i < g_animSlots.size(); ++i) {
        // The loop goes by index and reads the size anew each turn, because an effect's Update can
        // lead to Add, which may move the vector's storage.
        CAnimEffect* effect = g_animSlots[i];
        if (!effect)
            continue;
        // A delay of 3 is counted down in three passes, and the fourth is the first to step the
        // effect. The draw passes leave it out until the delay is 0.
        if (effect->m_startDelay > 0) {
            --effect->m_startDelay;
            continue;
        }
        // The destructor calls Forget, which sets the slot to null, so nothing more has to be done
        // here.
        if (!effect->Update())
            delete effect;
    }
}

void CAnimEffectList::DrawBelow()
{
    for (size_t i = 0; i < g_animSlots.size(); ++i) {
        CAnimEffect* effect = g_animSlots[i];
        if (effect && !effect->m_above && effect->m_startDelay <= 0)
            effect->Draw();
    }
}

// A second pass over the same slots, so that the caller can draw other things between the two.
// Bolts put themselves here by setting m_above.
void CAnimEffectList::DrawAbove()
{
    for (size_t i = 0; i < g_animSlots.size(); ++i) {
        CAnimEffect* effect = g_animSlots[i];
        if (effect && effect->m_above && effect->m_startDelay <= 0)
            effect->Draw();
    }
}

void CAnimEffectList::Save(TSaveStream& stream)
{
    const int32_t count = int32_t(g_animSlots.size());
    stream.WriteValue(count);
    // Empty slots are written too, as kind -1, so that effects return to the same slot numbers.
    // The kind stands before the record because the reader must create the right class before it
    // can read the fields.
    for (CAnimEffect* effect : g_animSlots) {
        const int32_t kind = effect ? effect->m_kind : -1;
        stream.WriteValue(kind);
        if (effect)
            effect->Save(stream);
    }
}

namespace {

int32_t ReadSlotCount(TSaveStream& stream)
{
    int32_t count = 0;
    // The count is checked before anything is allocated for it.
    if (stream.ReadValue(count) != 1 || count < 0 || count > kAnimMostSlots)
        FatalError("Damaged save file: %d animated effect slots", int(count));
    // Each slot takes at least the four bytes of its kind, so a count the stream cannot hold is
    // refused here. The product is formed in 64 bits.
    stream.RequireBytes(int64_t(count) * 4, "the animated effects");
    return count;
}

int32_t ReadKind(TSaveStream& stream)
{
    int32_t kind = -1;
    if (stream.ReadValue(kind) != 1)
        FatalError("Damaged save file: an animated effect slot is cut short");
    // The value -1 stands for an empty slot, for which MakeAnimEffectOfKind returns null.
    return kind;
}

} // namespace

void CAnimEffectList::Load(TSaveStream& stream)
{
    // Set before the old effects are deleted: their destructors call Forget, which now leaves the
    // vector alone while the loop below walks it and clears each slot itself.
    g_animLoading = true;
    for (CAnimEffect*& effect : g_animSlots) {
        delete effect;
        effect = nullptr;
    }
    g_animSlots.clear();
    const int32_t count = ReadSlotCount(stream);
    g_animSlots.assign(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        CAnimEffect* effect = MakeAnimEffectOfKind(ReadKind(stream));
        if (!effect)
            continue;
        // The list owns the effect before its fields are read.
        g_animSlots[size_t(i)] = effect;
        effect->Load(stream);
        // Comes after Load, which overwrites m_index with the saved value; the slot it really
        // stands in is what Forget and the draw id rely on.
        effect->m_index = i;
    }
    g_animLoading = false;
}

// Reads the block the way Load does but touches neither the list nor the animations, so the
// running game stays as it is while a save is tried.
void CAnimEffectList::Check(TSaveStream& stream)
{
    // Nothing was requested for a checked record: it frees nothing, even
    // when the read stops half way.
    struct TBareDeleter {
        void operator()(CAnimEffect* effect) const
        {
            // The fields hold slot and cube numbers from the save. Left in place, the destructor
            // would release animations and cubes of the running game under those numbers.
            effect->m_slot = effect->m_cube = effect->m_index = -1;
            delete effect;
        }
    };
    const int32_t count = ReadSlotCount(stream);
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CAnimEffect, TBareDeleter> effect(MakeAnimEffectOfKind(ReadKind(stream)));
        if (!effect)
            continue;
        TAnimFieldReader reader(stream);
        const int32_t kind = effect->m_kind, size = effect->m_objectSize;
        // Fields is called directly and not through Load, which would request the animation.
        effect->Fields(reader);
        if (effect->m_kind != kind || effect->m_objectSize != size)
            FatalError("Damaged save file: animated effect of kind %d with the wrong size", int(kind));
    }
}

void CAnimEffectList::Clear()
{
    // Each delete reaches back through Forget and sets its own slot to null. The vector keeps its
    // size during the loop and is emptied only afterwards.
    for (size_t i = 0; i < g_animSlots.size(); ++i)
        delete g_animSlots[i];
    g_animSlots.clear();
    g_animSlots.shrink_to_fit();
}

// Counts the empty slots as well, so it is the bound for a walk with At; Count gives the effects
// alive.
int32_t CAnimEffectList::SlotCount()
{
    return int32_t(g_animSlots.size());
}

CAnimEffect* CAnimEffectList::At(int32_t slot)
{
    // Null both for a number out of range and for an empty slot, so callers have one case to test.
    return slot >= 0 && size_t(slot) < g_animSlots.size() ? g_animSlots[size_t(slot)] : nullptr;
}

int32_t CAnimEffectList::Count()
{
    int32_t count = 0;
    for (const CAnimEffect* effect : g_animSlots)
        count += effect ? 1 : 0;
    return count;
}

bool CAnimEffectList::Loading()
{
    return g_animLoading;
}

// ---- The kinds

CAnimEffect* MakeAnimEffectOfKind(int32_t kind)
{
    // The default constructors make a bare effect for Load or Check to fill. An empty slot's -1
    // falls to the default case.
    switch (kind) {
    case kAnimKindLine:
        return new CLineAnimEffect;
    case kAnimKindSimple:
    case kAnimKindUncovered:
    case kAnimKindAlpha:
        // The uncovered and alpha effects come back as the plain class, so what sets them apart
        // must hang on m_kind and not on an override in their own classes.
        return new CSimpleAnimEffect(kind, 112);
    case kAnimKindLit:
        return new CLitAnimEffect;
    case kAnimKindLight:
        return new CLightEffect;
    case kAnimKindBolt:
        return new CBoltEffect;
    case kAnimKindDelayed:
        return new CDelayedAnimEffect(kAnimKindDelayed);
    case kAnimKindDelayed2:
        return new CDelayedAnimEffect2;
    case kAnimKindNpc:
        return new CNpcAnimEffect;
    default:
        return nullptr;
    }
}

void CAnimEffect::StartAnimation(int32_t animation, int32_t list, int32_t offsetX, int32_t offsetY, int32_t flags)
{
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_flags = flags;
    TakeAnimation(animation, list);
    // Needs the frame count, so it follows TakeAnimation: backwards through 8 frames starts at 7.
    // Without frames it starts at 0.
    if (flags & kAnimEffectBackwards)
        m_frame = m_frameCount > 0 ? m_frameCount - 1 : 0;
}

// Needs the flags and the animation, so it is called after StartAnimation, and before SetPosition
// because it changes the coordinates themselves.
void CAnimEffect::CentreOnFirstFrame(float& x, float& y) const
{
    if (!(m_flags & kAnimEffectCentred))
        return;
    if (const TAnimationFrame* frame = GetFrame(0)) {
        const TImageRecord* image = GetFrameImage(0);
        // Draw adds the frame offset again, so it is taken off here. With width 40 and offset -5,
        // x goes down by 15, and the sprite's left edge lands 20 left of the wanted point.
        x -= float(image->width / 2 + frame->offset1);
        y -= float(image->height / 2 + frame->offset2);
    }
}

CSimpleAnimEffect::CSimpleAnimEffect(float x, float y, float z, int32_t animation, int32_t list, int32_t offsetX,
                                     int32_t offsetY, int32_t flags, int32_t remainingTicks)
    : CAnimEffect(kAnimKindSimple, 112), m_remaining(remainingTicks)
{
    StartAnimation(animation, list, offsetX, offsetY, flags);
    CentreOnFirstFrame(x, y);
    // Only now, with the animation taken, is there a cube for SetPosition to place.
    SetPosition(x, y, z);
    CAnimEffectList::Add(this);
}

void CSimpleAnimEffect::KindFields(TEffectFieldVisitor& v)
{
    v.Int(m_remaining);
}

int CSimpleAnimEffect::Update()
{
    return StandardStep(m_remaining);
}

void CSimpleAnimEffect::Draw()
{
    // Decided by kind on each draw, since a loaded uncovered or alpha effect is a plain
    // CSimpleAnimEffect.
    if (m_kind == kAnimKindUncovered) {
        m_drawFlags = kAnimEffectUncovered;
        m_drawMode = 16;
    } else if (m_kind == kAnimKindAlpha) {
        m_drawFlags = kAnimEffectAlpha;
        m_drawMode = 16;
        // Sends the sprite through the direct-draw hook, past the sorter.
        m_flags |= kAnimEffectDirect;
    }
    CAnimEffect::Draw();
}

CUncoveredAnimEffect::CUncoveredAnimEffect(float x, float y, float z, int32_t animation, int32_t list,
                                           int32_t offsetX, int32_t offsetY, int32_t flags, int32_t remainingTicks)
    : CSimpleAnimEffect(x, y, z, animation, list, offsetX, offsetY, flags, remainingTicks)
{
    // The base constructor has already entered the effect as a simple one; the kind is changed in
    // place, and its slot stays.
    SetKind(kAnimKindUncovered);
}

CAlphaAnimEffect::CAlphaAnimEffect(float x, float y, float z, int32_t animation, int32_t list, int32_t offsetX,
                                   int32_t offsetY, int32_t flags, int32_t remainingTicks)
    : CSimpleAnimEffect(x, y, z, animation, list, offsetX, offsetY, flags, remainingTicks)
{
    SetKind(kAnimKindAlpha);
}

CLitAnimEffect::CLitAnimEffect(const char* light, float x, float y, float z, int32_t animation, int32_t list,
                               int32_t offsetX, int32_t offsetY, int32_t flags)
    : CAnimEffect(kAnimKindLit, 128)
{
    StartAnimation(animation, list, offsetX, offsetY, flags);
    CentreOnFirstFrame(x, y);
    // An unknown name or a missing library gives -1, and the sprite is then shown without light.
    m_light = g_LightLibrary ? g_LightLibrary->FindLight(light) : -1;
    SetPosition(x, y, z);
    CAnimEffectList::Add(this);
}

void CLitAnimEffect::KindFields(TEffectFieldVisitor& v)
{
    // The light is saved as its index and not looked up by name again, so saved games depend on
    // the order of the light library.
    for (int32_t* field : {&m_remaining, &m_light, &m_lightPoint[0], &m_lightPoint[1], &m_lightPoint[2]})
        v.Int(*field);
}

int CLitAnimEffect::Update()
{
    return StandardStep(m_remaining);
}

void CLitAnimEffect::Draw()
{
    const TAnimationFrame* frame = GetFrame(m_frame);
    int32_t px = int32_t(m_x) + (frame ? frame->offset1 : 0) + m_offsetX, py = int32_t(m_y), pz = int32_t(m_z);
    if (const TCubeRecord* cube = m_cube >= 0 && g_EffectWorld.cubeShape ? g_EffectWorld.cubeShape(m_cube) : nullptr) {
        // Moves the light to the middle of the cube. Length 40, width 20 and extent 30 add 20 in
        // x, -5 in y and 15 in z; the footprint is half its width deep in y, so its middle lies at
        // a quarter.
        px += cube->offsetX + cube->length / 2;
        py += cube->offsetY - cube->width / 4;
        pz += cube->extent / 2;
    }
    m_lightPoint[0] = px;
    m_lightPoint[1] = py;
    m_lightPoint[2] = pz;
    // Done before the sprite is drawn and apart from it, so the light is still given when the
    // sprite itself is off the screen. The frame number serves as the light's step and keeps the
    // two in time.
    EmitLightAt(m_light, px, py, pz, m_frame);
    m_drawFlags = kAnimEffectUncovered;
    m_drawMode = 16;
    CAnimEffect::Draw();
}

CLightEffect::CLightEffect(const char* light, float x, float y, float z, int32_t frames, int32_t flags)
    : CAnimEffect(kAnimKindLight, 112)
{
    m_flags = flags;
    // There is no animation to take the count from, so the caller gives the number of steps.
    m_frameCount = frames;
    if (flags & kAnimEffectBackwards)
        m_frame = frames - 1;
    m_light = g_LightLibrary ? g_LightLibrary->FindLight(light) : -1;
    SetPosition(x, y, z);
    CAnimEffectList::Add(this);
}

void CLightEffect::KindFields(TEffectFieldVisitor& v)
{
    v.Int(m_light);
}

int CLightEffect::Update()
{
    // The end is tested before the step, so the last value is still drawn once: with 3 frames
    // m_frame goes 1, 2, 3, and the fourth call ends the effect.
    if (!(m_flags & kAnimEffectBackwards)) {
        if (m_frame >= m_frameCount)
            return 0;
        ++m_frame;
    } else {
        if (m_frame <= 0)
            return 0;
        --m_frame;
    }
    return 1;
}

void CLightEffect::Draw()
{
    EmitLightAt(m_light, int32_t(m_x), int32_t(m_y), int32_t(m_z), m_frame);
}

CBoltEffect::CBoltEffect(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, int32_t colour,
                         int32_t lineValue, int32_t frames)
    : CAnimEffect(kAnimKindBolt, 144), m_from{x1, y1, z1}, m_to{x2, y2, z2}, m_colour(colour & 0xFFFF),
      m_lineValue(lineValue), m_framesLeft(frames)
{
    // Puts the bolt into the DrawAbove pass.
    m_above = 1;
    CAnimEffectList::Add(this);
}

void CBoltEffect::KindFields(TEffectFieldVisitor& v)
{
    for (int32_t* field : {&m_from[0], &m_from[1], &m_from[2], &m_to[0], &m_to[1], &m_to[2], &m_colour,
                           &m_lineValue, &m_framesLeft})
        v.Int(*field);
}

int CBoltEffect::Update()
{
    // The value is compared before it is lowered: 3 gives 1, 1 and then 0, so the third call ends
    // the bolt. A start value of 1 or less ends it on the first.
    return m_framesLeft-- < 2 ? 0 : 1;
}

void CBoltEffect::Draw()
{
    int32_t viewX = 0, viewY = 0;
    ViewOrigin(&viewX, &viewY);
    TJaggedLine line;
    // The line is built anew for each draw from the two end points, which are all that is kept and
    // saved of its shape. Height is taken off y, as for sprites.
    MakeJaggedLine(line, m_from[0] - viewX, m_from[1] - m_from[2] - viewY, m_to[0] - viewX,
                   m_to[1] - m_to[2] - viewY, 8, 8);
    DrawJaggedLine(line, m_colour, m_lineValue, 0);
}

CDelayedAnimEffect::CDelayedAnimEffect(float x, float y, float z, int32_t animation, int32_t list,
                                       int32_t startDelay, int32_t launchValue)
    : CAnimEffect(kAnimKindDelayed, 120), m_launch(launchValue)
{
    // The direct flag sends the sprite past the sorter. The start delay is counted by the list and
    // not by this class.
    m_flags = kAnimEffectCentred | kAnimEffectDirect;
    m_startDelay = startDelay;
    TakeAnimation(animation, list);
    SetPosition(x, y, z);
    CAnimEffectList::Add(this);
}

void CDelayedAnimEffect::KindFields(TEffectFieldVisitor& v)
{
    for (int32_t* field : {&m_remaining, &m_ticks, &m_launch})
        v.Int(*field);
}

int CDelayedAnimEffect::Update()
{
    // Reached on the third call, and only once because m_ticks keeps rising. It stands before the
    // end test, so an animation of 2 frames still launches on the call that ends it.
    if (m_ticks == 2 && m_launch != 0 && g_EffectWorld.launchProjectile) {
        int32_t point[3] = {int32_t(m_x), int32_t(m_y), int32_t(m_z)};
        MapToWorld(point[0], point[1], point[2]);
        const bool second = m_kind == kAnimKindDelayed2;
        // The first kind passes 23, 100, 0. The second passes 24, 100 and then 1, or 0 when
        // m_launch is 2.
        g_EffectWorld.launchProjectile(second ? 24 : 23, 100, second && m_launch != 2 ? 1 : 0, point);
    }
    if (m_ticks >= m_frameCount)
        return 0;
    ++m_frame;
    ++m_ticks;
    // The position is unchanged, but Draw has moved the cube by the frame's offsets, and this puts
    // it back.
    SetPosition(m_x, m_y, m_z);
    return 1;
}

void CDelayedAnimEffect::Draw()
{
    m_drawFlags = kAnimEffectUncovered;
    m_drawMode = 16;
    CAnimEffect::Draw();
}

CDelayedAnimEffect2::CDelayedAnimEffect2(float x, float y, float z, int32_t animation, int32_t list,
                                         int32_t startDelay, int32_t launchValue)
    : CDelayedAnimEffect(x, y, z, animation, list, startDelay, launchValue)
{
    // Set after the base constructor has entered the effect. Update tells the two kinds apart by
    // it, and a load uses it to create this class again.
    m_kind = kAnimKindDelayed2;
}

CNpcAnimEffect::CNpcAnimEffect(int32_t agent, int32_t animation, int32_t list, int32_t offsetX, int32_t offsetY,
                               int32_t flags)
    : CAnimEffect(kAnimKindNpc, 116), m_agent(agent)
{
    StartAnimation(animation, list, offsetX, offsetY, flags);
    SetPosition(0, 0, 0);
    // An agent without a point leaves the effect at the origin for now; Draw asks again each time.
    FollowAgent();
    CAnimEffectList::Add(this);
}

void CNpcAnimEffect::KindFields(TEffectFieldVisitor& v)
{
    v.Int(m_remaining);
    v.Int(m_agent);
}

// On false the position stays as it was, and Draw then shows nothing.
bool CNpcAnimEffect::FollowAgent()
{
    float point[3] = {0, 0, 0};
    if (!g_EffectWorld.agentPoint || !g_EffectWorld.agentPoint(m_agent, point))
        return false;
    SetPosition(point[0], point[1], point[2]);
    return true;
}

int CNpcAnimEffect::Update()
{
    return StandardStep(m_remaining);
}

void CNpcAnimEffect::Draw()
{
    // The agent's point replaces whatever StandardStep did to the position. While the agent has
    // none the effect is not drawn, but its frames and time run on.
    if (!FollowAgent())
        return;
    m_z = float(int32_t(m_z));
    const TAnimationFrame* frame = GetFrame(m_frame);
    if (const TImageRecord* image = frame ? GetFrameImage(m_frame) : nullptr) {
        // Takes the frame's own offset out again, so that each frame is centred on the agent. With
        // width 40 and offset -5 this gives -15; Draw adds the -5, and the left edge is 20 left of
        // the agent.
        m_offsetX = -image->width / 2 - frame->offset1;
        m_offsetY = -image->height / 2 - frame->offset2;
    }
    m_drawFlags = kAnimEffectUncovered;
    m_drawMode = 16;
    CAnimEffect::Draw();
}

CLineAnimEffect::CLineAnimEffect(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t targetZ,
                                 float speed)
    : CAnimEffect(kAnimKindLine, 156), m_start{x0, y0, z0}, m_end{x1, y1}, m_targetZ(targetZ)
{
    const float dx = float(x1 - x0), dy = float(y1 - y0);
    const float length = std::sqrt(dx * dx + dy * dy);
    // The step is `speed` units along the straight line: a way of (30, 40) has length 50, so speed
    // 5 gives (3, 4). The test avoids a division by zero when start and end are the same.
    if (length > 0) {
        m_step[0] = speed * dx / length;
        m_step[1] = speed * dy / length;
    }
    m_path[0] = float(x0);
    m_path[1] = float(y0);
    TakeAnimation(1691, 0);
    SetPosition(float(x0), float(y0), float(z0));
    CAnimEffectList::Add(this);
}

void CLineAnimEffect::KindFields(TEffectFieldVisitor& v)
{
    // Phase, ticks, step and path are all saved, so a loaded effect goes on from the middle of its
    // way.
    for (int32_t* field : {&m_phase, &m_ticks, &m_start[0], &m_start[1], &m_start[2], &m_end[0], &m_end[1],
                           &m_targetZ})
        v.Int(*field);
    for (float* field : {&m_step[0], &m_step[1], &m_path[0], &m_path[1]})
        v.Float(*field);
}

int CLineAnimEffect::Update()
{
    ++m_ticks;
    float z = m_z;
    // Four stages follow each other: the animation runs to its last frame, the effect rises, it
    // travels, then it settles in height. With 8 frames m_phase goes from 0 to 7, then 33 ticks of
    // rising take it to 40.
    if (m_phase < m_frameCount - 1) {
        ++m_frame;
        ++m_phase;
    } else if (m_phase < m_frameCount + 32) {
        z += 1;
        ++m_phase;
    } else if (int32_t(m_path[0]) != m_end[0] || int32_t(m_path[1]) != m_end[1]) {
        m_path[0] += m_step[0];
        m_path[1] += m_step[1];
    } else {
        // The height nears the target by one unit a tick, and the effect ends on the tick on which
        // its whole part matches.
        z += int32_t(z) < m_targetZ ? 1.0f : int32_t(z) > m_targetZ ? -1.0f : 0.0f;
        if (int32_t(z) == m_targetZ) {
            m_z = z;
            return 0;
        }
    }
    // Every eighth tick an outline of the current image is left behind, placed at the middle of
    // the image for the path and height just worked out.
    if (m_ticks % 8 == 0 && g_EffectWorld.spawnOutline) {
        const TAnimationFrame* frame = GetFrame(m_frame);
        if (const TImageRecord* image = frame ? GetFrameImage(m_frame) : nullptr) {
            int32_t wx = int32_t(m_path[0]) + frame->offset1 + image->width / 2 + m_offsetX;
            int32_t wy = int32_t(m_path[1]) + frame->offset2 + image->height / 2 + m_offsetY;
            int32_t wz = int32_t(z);
            MapToWorld(wx, wy, wz);
            g_EffectWorld.spawnOutline(wx, wy, wz, image);
        }
    }
    SetPosition(m_path[0], m_path[1], z);
    return 1;
}
