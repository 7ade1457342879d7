/*
 * Runs a button that holds one picture or animation per state, plus a one-shot animation that
 * covers them while it plays. Refresh steps the frames by the clock and starts queued one-shots;
 * drawing then picks a picture from the state and the current frames. Mouse handling tests the
 * pointer against the normal picture's shape or a rectangle, and drives sounds, tooltip and hover
 * callback from the result. All looks share one tick and one direction, so they step together.
 * Pictures are requested when a look is placed and must be released before it is replaced. The
 * check box reuses the pressed look for its checked picture.
 */
#include "gui/BMAnimationControl.h"

#include "core/Memory.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "gui/BMGui.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMSurface.h"
#include "graphics/VorskedBinding.h"
#include "gui/ControlSounds.h"
#include "sound/SoundManager.h"

#include <vector>

namespace {

void ClearTooltipOf(const char* text)
{
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(text, 0);
}


} // namespace

// The rate is in frames per second; a negative one is due at each call and zero never. A rate of
// 15 gives 1000 / 15 = 66, and the comparison is strict, so the frame comes at 67 ticks. The
// unsigned subtraction stays right when the clock wraps round to 0.
bool IsFrameDue(uint32_t lastTick, uint32_t now, int32_t rate)
{
    if (rate < 0)
        return true;
    if (rate == 0)
        return false;
    return now - lastTick > uint32_t(1000 / rate);
}

// The result is a new sprite that the caller has to free; null for a missing or empty one.
TSprite* MakeMirroredSprite(const TSprite* sprite)
{
    if (!sprite || sprite->width <= 0 || sprite->height <= 0)
        return nullptr;
    // Starts at zero so that pixels the blit does not write have a defined value.
    std::vector<uint16_t> buffer(size_t(sprite->width) * size_t(sprite->height), 0);
    BlitSpriteMirrored16(buffer.data(), sprite, sprite->width, sprite->height, 0, 0, 0);
    return CreateSprite16(buffer.data(), sprite->width, sprite->height);
}

// ---- Construction and looks ----------------------------------------------------------

CBMAnimationControl::CBMAnimationControl(int normalKind, int normalNumber, int normalList, int highlightKind,
                                         int highlightNumber, int highlightList, int pressedKind, int pressedNumber,
                                         int pressedList, int disabledKind, int disabledNumber, int disabledList)
{
    m_lastTick = ControlClock();
    PlaceLook(kLookNormal, normalKind, normalNumber, normalList, -1);
    PlaceLook(kLookHighlight, highlightKind, highlightNumber, highlightList, -1);
    PlaceLook(kLookPressed, pressedKind, pressedNumber, pressedList, -1);
    PlaceLook(kLookDisabled, disabledKind, disabledNumber, disabledList, -1);
}

CBMAnimationControl::~CBMAnimationControl()
{
    ReleaseLooks();
    if (g_SoundManager) {
        g_SoundManager->ReleaseSoundInstance(m_clickInstance);
        g_SoundManager->ReleaseSoundInstance(m_hoverInstance);
    }
}

int32_t CBMAnimationControl::LoadLook(int kind, int number, int list)
{
    return RequestLookPicture(kind, number, list, &m_width, &m_height);
}

// Overwrites the record without releasing what it held, so a look in use has to go through
// ReleaseLook first. The constructor can skip that because nothing is loaded yet.
void CBMAnimationControl::PlaceLook(int look, int kind, int number, int list, int rate)
{
    TBMLook& record = m_looks[look];
    record.kind = kind;
    record.handle = LoadLook(kind, number, list);
    record.frame = 0;
    record.list = list;
    record.rate = rate;
    record.owned = 1;
    record.mirror = nullptr;
    m_mirrorFrame[look] = -1;
}

void CBMAnimationControl::DropMirror(TBMLook& look)
{
    if (!look.mirror)
        return;
    // The texture goes first, while the sprite it is identified by still exists.
    ReleaseSpriteTexture(look.mirror, 1);
    FreeSprite(&look.mirror);
}

void CBMAnimationControl::ReleaseLook(int look)
{
    TBMLook& record = m_looks[look];
    // Handle -1 means empty, which makes a second release do nothing. A look that is not owned is
    // only forgotten, since its picture belongs to someone else.
    if (record.handle != -1 && record.owned)
        ReleaseLookPicture(record.kind, record.handle, record.list);
    record.handle = -1;
    DropMirror(record);
    m_mirrorFrame[look] = -1;
}

void CBMAnimationControl::ReleaseLooks()
{
    for (int look = 0; look < kLookCount; ++look)
        ReleaseLook(look);
}

void CBMAnimationControl::SetLooks(int normalKind, int normalNumber, int normalList, int highlightKind,
                                   int highlightNumber, int highlightList, int pressedKind, int pressedNumber,
                                   int pressedList, int disabledKind, int disabledNumber, int disabledList)
{
    // Only the four state looks are replaced; a running one-shot and the queue carry on.
    for (int look = kLookNormal; look <= kLookDisabled; ++look)
        ReleaseLook(look);
    PlaceLook(kLookNormal, normalKind, normalNumber, normalList, -1);
    PlaceLook(kLookHighlight, highlightKind, highlightNumber, highlightList, -1);
    PlaceLook(kLookPressed, pressedKind, pressedNumber, pressedList, -1);
    PlaceLook(kLookDisabled, disabledKind, disabledNumber, disabledList, -1);
    m_bounce = 0;
    // The new looks start at frame 0, and a direction of -1 left from a bounce would step them
    // below it at once.
    m_direction = 1;
}

void CBMAnimationControl::SetNormalLook(int kind, int number, int list)
{
    ReleaseLook(kLookNormal);
    PlaceLook(kLookNormal, kind, number, list, -1);
}

void CBMAnimationControl::SetImageLooks(int list, int normalImage, int highlightImage, int pressedImage,
                                        int disabledImage)
{
    // Unlike SetLooks, this also ends a one-shot that is playing, though queued ones stay in the
    // queue.
    ReleaseLooks();
    PlaceLook(kLookNormal, kLookImage, normalImage, list, -1);
    PlaceLook(kLookHighlight, kLookImage, highlightImage, list, -1);
    PlaceLook(kLookPressed, kLookImage, pressedImage, list, -1);
    PlaceLook(kLookDisabled, kLookImage, disabledImage, list, -1);
}

// A one-shot goes through the queue, so it may wait for others, and it must be an animation: any
// other kind is ignored, as is an unknown look.
void CBMAnimationControl::SetLook(int look, int kind, int number, int list, int rate)
{
    if (look >= kLookNormal && look <= kLookDisabled) {
        ReleaseLook(look);
        PlaceLook(look, kind, number, list, rate);
    } else if (look == kLookOneShot && kind == kLookAnimation) {
        QueueAnimation(number, list, rate, -1, -1, -1, -1);
    }
}

void CBMAnimationControl::SetLookRecord(int look, int kind, int number, int list, int rate)
{
    SetLook(look, kind, number, list, rate);
}

void CBMAnimationControl::ShowAnimationSlot(int slot, int list)
{
    ReleaseLook(kLookOneShot);
    TBMLook& record = m_looks[kLookOneShot];
    // The slot is borrowed: owned is 0, so ReleaseLook will not give it back. Rate -1 steps it at
    // each Refresh.
    record = TBMLook{kLookAnimation, slot, 0, list, -1, 0, nullptr};
}

void CBMAnimationControl::QueueAnimation(int animation, int list, int rate, int sound0, int sound1, int sound2,
                                         int variant)
{
    if (animation == -1)
        return;
    // A running one-shot is not interrupted. The request waits with its sounds, and Refresh starts
    // it when those before it have ended.
    if (OneShotRunning()) {
        m_queue.push_back({animation, list, rate, {sound0, sound1, sound2}, variant});
        return;
    }
    ReleaseLook(kLookOneShot);
    PlaceLook(kLookOneShot, kLookAnimation, animation, list, rate);
    if (sound0 != -1 && g_SoundManager)
        g_SoundManager->PlayOnce(sound0, sound1, sound2, variant);
    m_direction = 1;
}

void CBMAnimationControl::SetClickSound(int sound0, int sound1, int sound2, int variant)
{
    m_clickInstance = RemakeControlSound(m_clickInstance, m_clickSound, sound0, sound1, sound2, variant);
}

void CBMAnimationControl::SetHighlightSound(int sound0, int sound1, int sound2, int variant)
{
    m_hoverInstance = RemakeControlSound(m_hoverInstance, m_hoverSound, sound0, sound1, sound2, variant);
}

// MouseMove calls the function with 1 when the pointer comes onto the button and 0 when it leaves,
// not on moves in between.
void CBMAnimationControl::SetHoverCallback(TBMHoverCallback function, void* object, int32_t data)
{
    m_hoverCallback = function;
    m_hoverObject = object;
    m_hoverData = data;
}

// The corners may come in any order. Left and top are inside, right and bottom are not: (50, 40)
// and (10, 20) cover x 10 to 49 and y 20 to 39. Setting an area also turns off the test against
// the picture's shape.
void CBMAnimationControl::SetHotArea(int x1, int y1, int x2, int y2)
{
    m_hotArea[0] = x1 < x2 ? x1 : x2;
    m_hotArea[1] = y1 < y2 ? y1 : y2;
    m_hotArea[2] = x1 < x2 ? x2 : x1;
    m_hotArea[3] = y1 < y2 ? y2 : y1;
    m_useShape = 0;
}

void CBMAnimationControl::SetEnabled(int enabled)
{
    // Dropped here because a tooltip on show would otherwise stay until the next mouse event.
    if (!enabled)
        ClearTooltipOf(m_tooltip);
    m_enabled = enabled;
}

void CBMAnimationControl::SetVisible(int visible)
{
    if (!visible)
        ClearTooltipOf(m_tooltip);
    m_visible = visible;
}

// ---- Pictures and frames --------------------------------------------------------------

const TSprite* CBMAnimationControl::GetLookSprite(int look, int32_t* offsetX, int32_t* offsetY)
{
    const TBMLook& record = m_looks[look];
    return LookPictureSprite(record.kind, record.handle, record.frame, record.list, offsetX, offsetY);
}

// Returns 1 when an animation passes either end, and for a still picture at once; Refresh takes
// that as the end of a one-shot. An empty look or one without frames gives 0.
int CBMAnimationControl::AdvanceLook(int look)
{
    TBMLook& record = m_looks[look];
    if (record.handle == -1)
        return 0;
    if (record.kind != kLookAnimation)
        return 1;
    const int32_t frames = LookFrameCount(record.kind, record.handle, record.list);
    m_lastTick = ControlClock();
    if (frames <= 0)
        return 0;
    record.frame += m_direction;
    if (record.frame >= frames) {
        if (m_bounce) {
            // Steps back past the last frame so that it is not shown twice: with 4 frames, 3
            // advances to 4 and becomes 2, then 1, 0, and -1 becomes 1 again. A single frame would
            // give -1 and is held at 0.
            record.frame = record.frame - 2 < 0 ? 0 : record.frame - 2;
            m_direction = -1;
        } else {
            record.frame = 0;
        }
        return 1;
    }
    if (record.frame >= 0)
        return 0;
    record.frame = frames == 1 ? 0 : 1;
    m_direction = 1;
    return 1;
}

// While a one-shot runs, the state looks stand still. Otherwise the normal look's rate paces all
// four, whatever rates the others have. The result is 1 when a look completed a pass or the last
// one-shot ended, not for each new frame.
int CBMAnimationControl::Refresh()
{
    const uint32_t now = ControlClock();
    if (!OneShotRunning()) {
        if (!IsFrameDue(m_lastTick, now, m_looks[kLookNormal].rate))
            return 0;
        int changed = 0;
        // The results are joined with |= so that each look is stepped even after an earlier one
        // reported 1.
        for (int look = kLookNormal; look <= kLookDisabled; ++look)
            changed |= AdvanceLook(look);
        return changed;
    }
    if (!IsFrameDue(m_lastTick, now, m_looks[kLookOneShot].rate))
        return 0;
    if (!AdvanceLook(kLookOneShot))
        return 0;
    ReleaseLook(kLookOneShot);
    if (m_queue.empty())
        return 1;
    // Copied, because pop_front destroys the element.
    const TBMQueuedAnimation next = m_queue.front();
    m_queue.pop_front();
    PlaceLook(kLookOneShot, kLookAnimation, next.animation, next.list, next.rate);
    if (g_SoundManager)
        g_SoundManager->PlayOnce(next.sound[0], next.sound[1], next.sound[2], next.variant);
    // With m_bounce set, the one-shot that just ended left the direction at -1, while the new one
    // starts at frame 0. The 0 returned next says that the sequence is still going.
    m_direction = 1;
    return 0;
}

// Keeps one flipped copy per look and remakes it only when the frame has changed, so a still
// picture is flipped once. The copy belongs to the look and goes with it; callers must not free
// it.
const TSprite* CBMAnimationControl::MirrorOf(int look, const TSprite* sprite)
{
    TBMLook& record = m_looks[look];
    if (record.mirror && m_mirrorFrame[look] != record.frame)
        DropMirror(record);
    if (!record.mirror) {
        record.mirror = MakeMirroredSprite(sprite);
        m_mirrorFrame[look] = record.frame;
    }
    return record.mirror;
}

// The normal picture is the base, a state picture replaces it, and a one-shot replaces both.
// Returns the look that was chosen, which MirrorOf needs to find the right copy, or -1 when there
// is nothing to draw.
int CBMAnimationControl::ChoosePicture(int state, const TSprite** sprite, int32_t* offsetX, int32_t* offsetY)
{
    *sprite = nullptr;
    if (!m_visible)
        return -1;
    if (!m_enabled)
        state = kDrawDisabled;
    int look = kLookNormal;
    *sprite = GetLookSprite(kLookNormal, offsetX, offsetY);
    if (m_hover || state != kDrawNormal) {
        int candidate = -1;
        // A disabled button without a disabled look borrows the pressed one. If that is missing
        // too, the candidate stays -1 and the normal picture remains; neither a disabled nor a
        // held button falls through to the highlight.
        if (state == kDrawDisabled && m_looks[kLookDisabled].kind != kLookNone)
            candidate = kLookDisabled;
        else if (m_press[0].down || state == kDrawDisabled)
            candidate = m_looks[kLookPressed].kind != kLookNone ? kLookPressed : -1;
        else if (m_looks[kLookHighlight].kind != kLookNone)
            candidate = kLookHighlight;
        // Separate offsets keep those of the normal picture intact when the candidate has no
        // sprite.
        int32_t cx = 0, cy = 0;
        const TSprite* picture = candidate >= 0 ? GetLookSprite(candidate, &cx, &cy) : nullptr;
        if (picture) {
            look = candidate;
            *sprite = picture;
            *offsetX = cx;
            *offsetY = cy;
        }
    }
    if (OneShotRunning()) {
        int32_t cx = 0, cy = 0;
        if (const TSprite* picture = GetLookSprite(kLookOneShot, &cx, &cy)) {
            look = kLookOneShot;
            *sprite = picture;
            *offsetX = cx;
            *offsetY = cy;
        }
    }
    return *sprite ? look : -1;
}

void CBMAnimationControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    const TSprite* sprite = nullptr;
    int32_t offsetX = 0, offsetY = 0;
    const int look = ChoosePicture(state, &sprite, &offsetX, &offsetY);
    if (look < 0)
        return;
    int left = x + offsetX;
    int top = y + offsetY;
    if (m_centred) {
        left -= sprite->width / 2;
        top -= sprite->height / 2;
    }
    // Read before mirroring, since MirrorOf can return null and the label still needs the height.
    const int height = sprite->height;
    int flags = m_drawFlags;
    if (flags & kButtonMirrored) {
        sprite = MirrorOf(look, sprite);
        // The copy is already flipped, so the flag must not reach DrawSprite as well.
        flags &= ~kButtonMirrored;
    }
    if (renderer && sprite)
        renderer->DrawSprite(sprite, left, top, depth ? *depth : 0, flags, 0, 0, last);
    // Steps down even when no sprite was drawn, so the label is given a different depth from the
    // picture.
    if (depth)
        --*depth;
    char label[kHotkeyLabelSize];
    if (MakeHotkeyLabel(*this, label) != kNoHotkeyLabel)
        DrawLabel(GuiFont(kDefaultLabelFont), label, x, y, height, depth, true);
}

void CBMAnimationControl::DrawPictureToSurface(CBMSurface* surface, int, const TSprite* sprite, int x, int y,
                                               int32_t offsetX, int32_t offsetY)
{
    int left = x + offsetX;
    int top = y + offsetY;
    if (m_centred) {
        left -= sprite->width / 2;
        top -= sprite->height / 2;
    }
    // The flags are passed on whole, the mirrored one included; this path makes no flipped copy.
    BlitToSurface(surface, sprite, left, top, m_drawFlags);
    char label[kHotkeyLabelSize];
    if (MakeHotkeyLabel(*this, label) != kNoHotkeyLabel)
        DrawLabelToSurface(surface, GuiFont(kDefaultLabelFont), label, x, y, sprite->height);
}

void CBMAnimationControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    const TSprite* sprite = nullptr;
    int32_t offsetX = 0, offsetY = 0;
    const int look = ChoosePicture(state, &sprite, &offsetX, &offsetY);
    if (look >= 0)
        DrawPictureToSurface(surface, look, sprite, x, y, offsetX, offsetY);
}

// ---- Input ----------------------------------------------------------------------------

int CBMAnimationControl::HitTest(int x, int y)
{
    // A disabled button is never hit. Covers answers for the area alone, which MouseMove needs for
    // tooltips on disabled buttons.
    return m_enabled && Covers(x, y) ? 1 : 0;
}

bool CBMAnimationControl::Covers(int x, int y)
{
    if (m_useShape) {
        // The normal picture decides even while another is shown, so the clickable shape does not
        // change with the state. The highlight stands in only when there is no normal look.
        const int look = m_looks[kLookNormal].kind != kLookNone ? kLookNormal : kLookHighlight;
        int32_t offsetX = 0, offsetY = 0;
        if (const TSprite* sprite = GetLookSprite(look, &offsetX, &offsetY)) {
            // Undoes the placing done in Draw. With offset 4 and width 20, a centred picture
            // starts at 4 - 10 = -6, so x = 0 falls on its column 0 - 4 + 10 = 6.
            int px = x - offsetX;
            int py = y - offsetY;
            if (m_centred) {
                px += sprite->width / 2;
                py += sprite->height / 2;
            }
            return SpriteHitTest(sprite, px, py) != 0;
        }
    }
    // Also reached in shape mode when the look has no sprite.
    return x >= m_hotArea[0] && x < m_hotArea[2] && y >= m_hotArea[1] && y < m_hotArea[3];
}

int CBMAnimationControl::MouseDown(int button, int x, int y)
{
    if (!m_enabled || !HitTest(x, y))
        return -1;
    return CBMControl::MouseDown(button, x, y);
}

int CBMAnimationControl::MouseUp(int button, int x, int y)
{
    if (!m_enabled || !HitTest(x, y))
        return -1;
    // Read before the base class handles the release: a one-shot already playing mutes the click
    // sound, but one started by the click does not.
    const bool oneShot = OneShotRunning();
    const int result = CBMControl::MouseUp(button, x, y);
    if (result == 0 && button == 0 && m_clickInstance && !oneShot && g_SoundManager)
        g_SoundManager->PlayVariant(m_clickInstance, m_clickSound[3]);
    ClearTooltipOf(m_tooltip);
    return result;
}

int CBMAnimationControl::MouseMove(int x, int y)
{
    // A greyed-out button still names itself, and takes nothing.
    if (!m_enabled) {
        if (g_BMGui && m_tooltip && m_visible && Covers(x, y))
            g_BMGui->Tooltip().SetText(m_tooltip);
        else
            ClearTooltipOf(m_tooltip);
        return -1;
    }
    if (HitTest(x, y)) {
        if (!m_hovering) {
            // Marks the entry before the sound and callback, so they run once per visit and not on
            // each move.
            m_hovering = 1;
            if (m_hoverInstance && g_SoundManager)
                g_SoundManager->PlayVariant(m_hoverInstance, m_hoverSound[3]);
            if (m_hoverCallback)
                m_hoverCallback(m_hoverObject, 1, m_hoverData);
        }
        CBMControl::MouseMove(x, y);
        if (g_BMGui)
            g_BMGui->Tooltip().SetText(m_tooltip);
        return 0;
    }
    // Leaving is reported only if the entry was, so the 1 and 0 calls stay paired here.
    if (m_hovering && m_hoverCallback)
        m_hoverCallback(m_hoverObject, 0, m_hoverData);
    m_hovering = 0;
    ResetMouseState();
    ClearTooltipOf(m_tooltip);
    return -1;
}

// ---- Check box ------------------------------------------------------------------------

CBMCheckBoxControl::CBMCheckBoxControl(int uncheckedImage, int uncheckedList, int checkedImage, int checkedList)
    : CBMAnimationControl(kLookImage, uncheckedImage, uncheckedList, kLookNone, -1, 0, kLookImage, checkedImage,
                          checkedList, kLookNone, -1, 0)
{
}

CBMCheckBoxControl::~CBMCheckBoxControl() = default;

void CBMCheckBoxControl::SetCallback(TBMCheckCallback function, intptr_t data)
{
    m_changeCallback = function;
    m_changeData = data;
}

int CBMCheckBoxControl::MouseDown(int button, int x, int y)
{
    if (HitTest(x, y)) {
        // The box flips on the press, not the release, and for whichever button is passed. HitTest
        // fails when disabled, so a disabled box keeps its state. The callback receives the new
        // value.
        m_checked = m_checked ? 0 : 1;
        if (m_changeCallback)
            m_changeCallback(m_changeData, m_checked, m_name);
    }
    return CBMAnimationControl::MouseDown(button, x, y);
}

int CBMCheckBoxControl::MouseUp(int button, int x, int y)
{
    return CBMAnimationControl::MouseUp(button, x, y);
}

void CBMCheckBoxControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (!m_visible)
        return;
    if (!m_enabled)
        state = kDrawDisabled;
    int32_t offsetX = 0, offsetY = 0;
    int look = kLookNormal;
    const TSprite* sprite = GetLookSprite(kLookNormal, &offsetX, &offsetY);
    // The constructor stored the checked picture as the pressed look, so here the check mark
    // selects it rather than a held button. Highlight is not considered.
    if ((m_checked || state == kDrawDisabled) && m_looks[kLookPressed].kind != kLookNone) {
        look = kLookPressed;
        // Replaces the normal sprite even when the result is null; then nothing is drawn unless a
        // one-shot supplies a picture.
        sprite = GetLookSprite(kLookPressed, &offsetX, &offsetY);
    }
    if (OneShotRunning()) {
        int32_t cx = 0, cy = 0;
        if (const TSprite* picture = GetLookSprite(kLookOneShot, &cx, &cy)) {
            look = kLookOneShot;
            sprite = picture;
            offsetX = cx;
            offsetY = cy;
        }
    }
    if (sprite)
        DrawPictureToSurface(surface, look, sprite, x, y, offsetX, offsetY);
}
