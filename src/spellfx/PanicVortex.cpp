/*
 * Twists a target's picture away, twists one back into shape, and runs a timed filter over a
 * target's box. For the two vortexes, Tick copies the picture into a square image once and then
 * builds a fresh sprite for the current frame, and Execute draws that sprite or the target's plain
 * picture, depending on the phase. Both share CVortexImages, which owns the pixel buffers and the
 * current sprite. The dissolve needs Prepare first; then Execute places its box, Draw filters
 * there and Tick counts to the end.
 */
#include "spellfx/PanicVortex.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/SaveStream.h"
#include "graphics/ImageFilter.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"

#include <algorithm>

namespace {

constexpr int32_t kVortexPixels = kVortexSide * kVortexSide;
constexpr int32_t kVortexMode = 4;
constexpr int32_t kVortexFlags = 256;
constexpr int32_t kVortexMirroredFlags = 288;
constexpr int32_t kDissolveFrames = 30;

void VortexPutInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

int32_t VortexGetInt(TSaveStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: a panic visual cut short");
    return GetLE32(bytes);
}

// Where a sprite of up to 32767 pixels sits in the 128-pixel image: 64 less
// half its side.
constexpr int32_t kVortexOffsetSpan = 16384;

int32_t VortexOffset(TSaveStream& stream)
{
    // With a side of 128 the accepted range is -16320 to 16448; anything else cannot come from a
    // sprite Take could have centred.
    const int32_t value = VortexGetInt(stream);
    if (value < kVortexSide / 2 - kVortexOffsetSpan || value > kVortexSide / 2 + kVortexOffsetSpan)
        FatalError("Damaged save file: a panic visual's offset %d", int(value));
    return value;
}

const CSpellTarget* VortexTarget(const CSpellInstance* instance)
{
    // Only the first target counts. The pointer leads into the instance's own list, so callers
    // fetch it anew instead of keeping it.
    return instance && !instance->targets.empty() ? &instance->targets[0] : nullptr;
}

// The target's own picture at the projection of its sprite anchor.
void DrawVortexTarget(const CInterpreterSpell& visual, const CSpellTarget& target)
{
    int32_t x = 0, y = 0;
    g_ScriptRuntime.BeginDraw(&visual, target.height);
    g_ScriptRuntime.ScreenPoint(float(target.projX), float(target.projY), float(target.projZ), x, y);
    const bool mirrored = (target.kind & kTargetKindMirrored) != 0;
    g_ScriptRuntime.Target().DrawEffect(target.picture, x, y, target.height - 1, visual.spriteIdBase + 1, kVortexMode,
                                        mirrored ? kVortexMirroredFlags : kVortexFlags, 255, 0);
}

void DrawVortexAt(const CInterpreterSpell& visual, const TSprite* sprite, const int32_t at[3], int32_t x0,
                  int32_t y0, int32_t depth)
{
    int32_t x = 0, y = 0;
    g_ScriptRuntime.BeginDraw(&visual, depth);
    // The image is larger than the picture, which starts at (x0, y0) inside it; subtracting these
    // puts the picture back where it stood. No mirrored flags are needed, since Take has already
    // flipped the pixels.
    g_ScriptRuntime.ScreenPoint(float(at[0]), float(at[1]), float(at[2]), x, y);
    g_ScriptRuntime.Target().DrawEffect(sprite, x - x0, y - y0, depth - 1, visual.spriteIdBase + 1, kVortexMode,
                                        kVortexFlags, 255, 0);
}

} // namespace

void ShiftImageChannels(const uint16_t* source, uint16_t* destination)
{
    // The image moves down one row: the top row turns black and the last source row is dropped. In
    // 5-6-5 pixels, red and blue stay in their column while green comes from the right-hand
    // neighbour, so 0xFFFF followed by 0 gives 0xF81F. The buffers must not overlap, as rows are
    // written before they are read.
    std::fill(destination, destination + kVortexSide, uint16_t(0));
    for (int32_t i = 0; i < kVortexPixels - kVortexSide; ++i) {
        const uint16_t pixel = source[i];
        const uint16_t right = source[(i + 1) % kVortexPixels];
        destination[i + kVortexSide] = uint16_t((pixel & 0xF81F) | (right & 0x07E0));
    }
}

// ---- The images

CVortexImages::~CVortexImages()
{
    ReleaseSprite();
}

void CVortexImages::ReleaseSprite()
{
    if (!sprite)
        return;
    // The texture is released through the sprite, so this has to come before the sprite is freed.
    ReleaseSpriteTexture(sprite, 0);
    FreeSprite(&sprite);
}

void CVortexImages::Take(const CSpellTarget& record, int32_t& x0, int32_t& y0)
{
    source.assign(size_t(kVortexPixels), 0);
    output.assign(size_t(kVortexPixels), 0);
    work.assign(size_t(kVortexPixels), 0);
    // The caller must have checked that there is a picture. One 40 pixels wide gets x0 = 64 - 20 =
    // 44; one 200 wide gets -36 and reaches past both edges.
    x0 = kVortexSide / 2 - record.picture->width / 2;
    y0 = kVortexSide / 2 - record.picture->height / 2;
    if ((record.kind & kTargetKindMirrored) != 0)
        BlitSpriteMirrored16(source.data(), record.picture, kVortexSide, kVortexSide, x0, y0, 0);
    else
        BlitSprite16(source.data(), record.picture, kVortexSide, kVortexSide, x0, y0, 0);
}

void CVortexImages::MakeFrame(int32_t twist)
{
    // Each frame starts from the untouched source, so twists do not add up and the blur of one
    // frame does not enter the next.
    RenderVortexImage(source.data(), work.data(), kVortexSide, kVortexSide, twist);
    ShiftImageChannels(work.data(), output.data());
    ReleaseSprite();
    sprite = CreateSprite16(output.data(), kVortexSide, kVortexSide);
}

// ---- The vanishing

CPanicSpell::CPanicSpell(bool scripts) : CInterpreterSpell(scripts ? "Panic" : nullptr, "panic.mgc") {}

int32_t CPanicSpell::Tick()
{
    const int32_t f = phaseCounter;
    const CSpellTarget* target = VortexTarget(instance);
    // Taken once, at the end of the cast phase. The position is stored with it, so the vortex
    // stays in place even if the target moves or leaves the list.
    if (!images.Taken() && instance && f >= instance->cast && target && target->picture) {
        images.Take(*target, x0, y0);
        stored[0] = target->projX;
        stored[1] = target->projY;
        stored[2] = target->projZ;
    }
    if (images.Taken()) {
        // Summed in 64 bits, as the phases may be large. With phases 16, 16 and 64, frames are
        // made for counts 32 to 95 with twists 0 to 126; outside that range there is no sprite.
        const int64_t a = int64_t(instance->cast) + instance->connect;
        if (f >= a && f < a + instance->execute)
            images.MakeFrame(int32_t((f - a) * 2));
        else
            images.ReleaseSprite();
    }
    return CInterpreterSpell::Tick();
}

void CPanicSpell::Execute()
{
    const CSpellTarget* target = VortexTarget(instance);
    // A target implies an instance, because VortexTarget returns null without one, so cast can be
    // read here.
    if (target && target->picture && phaseCounter <= instance->cast)
        DrawVortexTarget(*this, *target);
    else if (images.sprite)
        DrawVortexAt(*this, images.sprite, stored, x0, y0, target ? target->height : 0);
    CInterpreterSpell::Execute();
}

void CPanicSpell::Save(TSaveStream& stream)
{
    CInterpreterSpell::Save(stream);
    // The pixels are not saved. After a load a later Tick takes them again, provided the target
    // still has a picture.
    VortexPutInt(stream, x0);
    VortexPutInt(stream, y0);
    for (int32_t value : stored)
        VortexPutInt(stream, value);
}

void CPanicSpell::Load(TSaveStream& stream)
{
    CInterpreterSpell::Load(stream);
    x0 = VortexOffset(stream);
    y0 = VortexOffset(stream);
    for (int32_t& value : stored)
        value = VortexGetInt(stream);
}

// ---- The reappearance

CPanicReappearanceSpell::CPanicReappearanceSpell(bool scripts)
    : CInterpreterSpell(scripts ? "Panic Reappearance" : nullptr, "panicapp.mgc")
{
}

int32_t CPanicReappearanceSpell::Tick()
{
    const int32_t f = phaseCounter;
    const CSpellTarget* target = VortexTarget(instance);
    // Taking and twisting fall on different ticks: the first tick with a picture only copies it.
    // The twist then runs down with the count, ending at 2 on the last frame, the mirror of the
    // vanishing.
    if (images.Taken()) {
        if (f < kReappearanceFrames)
            images.MakeFrame((kReappearanceFrames - f) * 2);
        else
            images.ReleaseSprite();
    } else if (f < kReappearanceFrames && target && target->picture)
        images.Take(*target, x0, y0);
    return CInterpreterSpell::Tick();
}

void CPanicReappearanceSpell::Execute()
{
    const CSpellTarget* target = VortexTarget(instance);
    if (phaseCounter >= kReappearanceFrames) {
        if (target && target->picture)
            DrawVortexTarget(*this, *target);
    } else if (images.sprite && target) {
        // Read from the target at each frame, so this vortex follows it, unlike the vanishing one
        // with its stored place.
        const int32_t at[3] = {target->projX, target->projY, target->projZ};
        DrawVortexAt(*this, images.sprite, at, x0, y0, target->height);
    }
    CInterpreterSpell::Execute();
}

void CPanicReappearanceSpell::Save(TSaveStream& stream)
{
    CInterpreterSpell::Save(stream);
    VortexPutInt(stream, x0);
    VortexPutInt(stream, y0);
}

void CPanicReappearanceSpell::Load(TSaveStream& stream)
{
    CInterpreterSpell::Load(stream);
    x0 = VortexOffset(stream);
    y0 = VortexOffset(stream);
}

// ---- The dissolve

void CSpriteDissolveMagic::Prepare()
{
    work.assign(size_t(kVortexPixels), 0);
    const CSpellTarget* target = VortexTarget(instance);
    // Borrowed from the target, not owned, so it must not be freed here.
    sprite = target ? target->picture : nullptr;
    frame = 0;
    if (!sprite)
        return;
    const int32_t x = kVortexSide / 2 - sprite->width / 2, y = kVortexSide / 2 - sprite->height / 2;
    if ((target->kind & kTargetKindMirrored) != 0)
        BlitSpriteMirrored16(work.data(), sprite, kVortexSide, kVortexSide, x, y, 0);
    else
        BlitSprite16(work.data(), sprite, kVortexSide, kVortexSide, x, y, 0);
    // The negatives of x and y above: a picture 40 wide gives x = 44 and ox = -44, and a target
    // projected to column 300 gets a box from 256 to 384.
    ox = sprite->width / 2 - kVortexSide / 2;
    oy = sprite->height / 2 - kVortexSide / 2;
}

void CSpriteDissolveMagic::Execute()
{
    const CSpellTarget* target = VortexTarget(instance);
    if (!target)
        return;
    int32_t x = 0, y = 0;
    // Uses the target's own point, not the projection anchor the vortexes use. Without a target
    // the box keeps its last place.
    g_ScriptRuntime.ScreenPoint(float(target->x), float(target->y), float(target->z), x, y);
    box[0] = ox + x;
    box[1] = oy + y;
    box[2] = box[0] + kVortexSide;
    box[3] = box[1] + kVortexSide;
}

void CSpriteDissolveMagic::Draw()
{
    // Empty until Prepare has run, so nothing is filtered before that.
    if (!work.empty())
        FilterNoOp(0, kVortexSide, kVortexSide, box[0], box[1], frame * 3, 0, 0, 0);
}

int32_t CSpriteDissolveMagic::Tick()
{
    // True on the 30th call after Prepare only, when frame is 29 before the increment; later calls
    // return 0 again. The instance's phases play no part.
    return frame++ == kDissolveFrames - 1 ? 1 : 0;
}
