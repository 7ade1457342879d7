/*
 * Runs a button whose normal, highlight, pressed and disabled looks each hold a table of pictures
 * with running weight sums. The constructor requests the pictures and makes a first pick per look,
 * and Refresh then moves the frames on and picks again. ChoosePicture turns the picks, the mouse
 * state and a one-shot overlay into the single sprite that both draw methods use. Counts, tables,
 * frames and picks are parallel arrays indexed by the same look number. The pictures in the tables
 * are released by the destructor, while the overlay's slot stays the caller's.
 */
#include "gui/BMAnimationSetControl.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "core/RandomTable.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMLookPictures.h"
#include "gui/BMSurface.h"
#include "gui/ControlSounds.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cstdint>

CBMAnimationSetControl::CBMAnimationSetControl(int normalCount, const TBMLookSource* normal, int highlightCount,
                                               const TBMLookSource* highlight, int pressedCount,
                                               const TBMLookSource* pressed, int disabledCount,
                                               const TBMLookSource* disabled)
{
    if (normalCount <= 0 && highlightCount <= 0)
        FatalError("Illegal CBMAnimationSetControl");
    const int counts[4] = {normalCount, highlightCount, pressedCount, disabledCount};
    const TBMLookSource* sources[4] = {normal, highlight, pressed, disabled};
    for (int look = 0; look < 4; ++look) {
        // A null source makes the set empty whatever its count says, so a count above 0 implies a
        // table that can be read.
        m_count[look] = sources[look] ? std::max(counts[look], 0) : 0;
        m_total[look] = BuildLookTable(m_count[look], sources[look], &m_tables[look]);
        // The pick reads the count, total and table of this look, so it has to come after all
        // three are set.
        m_current[look] = PickWeightedEntry(look);
    }
}

CBMAnimationSetControl::~CBMAnimationSetControl()
{
    for (int look = 0; look < 4; ++look)
        ReleaseLookTable(m_count[look], m_tables[look]);
    if (g_SoundManager) {
        g_SoundManager->ReleaseSoundInstance(m_clickInstance);
        g_SoundManager->ReleaseSoundInstance(m_hoverInstance);
    }
}

// Stores running sums instead of single weights: weights 3, 1 and 2 become 3, 4 and 6, and 6 is
// returned as the total. An empty set leaves the table null and totals 0.
int32_t CBMAnimationSetControl::BuildLookTable(int count, const TBMLookSource* source, TBMLookEntry** table)
{
    *table = nullptr;
    if (count <= 0)
        return 0;
    *table = static_cast<TBMLookEntry*>(MEM_ALLOC(sizeof(TBMLookEntry) * size_t(count)));
    // The pick draws up to the total + 1: the sum stops short of the int range.
    constexpr int64_t kMostTotal = INT32_MAX - 1;
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        TBMLookEntry& entry = (*table)[i];
        entry.kind = source[i].kind;
        entry.list = source[i].list;
        // The sum is built in 64 bits and clamped at each step, so large weights cannot overflow
        // it and total + 1 in the pick still fits an int.
        sum = std::clamp(sum + source[i].weight, int64_t(INT32_MIN), kMostTotal);
        entry.cumulative = int32_t(sum);
        entry.handle = RequestLookPicture(source[i].kind, source[i].number, source[i].list, &m_width, &m_height);
    }
    return int32_t(sum);
}

void CBMAnimationSetControl::ReleaseLookTable(int count, TBMLookEntry* table)
{
    for (int i = 0; i < count; ++i)
        ReleaseLookPicture(table[i].kind, table[i].handle, table[i].list);
    MemFree(table);
}

// With running sums 3, 4 and 6 the draw gives 0 to 6: values up to 3 choose entry 0, 4 chooses
// entry 1, and 5 or 6 entry 2. Because 0 is drawn too, the first entry has one chance more than
// its weight, and a first entry of weight 0 can still come up.
int CBMAnimationSetControl::PickWeightedEntry(int look)
{
    const int count = m_count[look];
    if (count <= 0)
        return -1;
    // A negative total counts as 0, which keeps the divisor of the draw at 1 or more.
    const int total = std::max(m_total[look], 0);
    const int value = m_fixedPick[look] != -1 ? m_fixedPick[look] : Rand() % (total + 1);
    for (int i = 0; i < count; ++i)
        if (m_tables[look][i].cumulative >= value)
            return i;
    // Weights below 1 can leave no entry reaching the value.
    return count - 1;
}

// Values are pick values on the weight scale, not entry indices. With a total of 6, a 9 is stored
// as 6 and a -5 as -1, which means random. The entries on show stay until Refresh picks again.
void CBMAnimationSetControl::SetFixedPicks(int normal, int highlight, int pressed, int disabled)
{
    const int picks[4] = {normal, highlight, pressed, disabled};
    for (int look = 0; look < 4; ++look)
        m_fixedPick[look] = std::min(std::max(picks[look], -1), m_total[look]);
}

// Restarts at frame 0 even when another overlay is still running. The slot is neither requested
// nor released here, so the caller must keep it alive until the overlay has ended.
void CBMAnimationSetControl::StartOverlay(int slot, int list)
{
    m_overlaySlot = slot;
    m_overlayList = list;
    m_overlayFrame = 0;
}

void CBMAnimationSetControl::SetClickSound(int sound0, int sound1, int sound2, int variant)
{
    m_clickInstance = RemakeControlSound(m_clickInstance, m_clickSound, sound0, sound1, sound2, variant);
}

void CBMAnimationSetControl::SetHighlightSound(int sound0, int sound1, int sound2, int variant)
{
    m_hoverInstance = RemakeControlSound(m_hoverInstance, m_hoverSound, sound0, sound1, sound2, variant);
}

// The corners may come in any order. After (50, 40, 10, 20) the area covers x 10 to 49 and y 20 to
// 39, since HitTest leaves out the right and bottom edges. From then on the sprite's shape no
// longer counts.
void CBMAnimationSetControl::SetHotArea(int x1, int y1, int x2, int y2)
{
    m_hotArea[0] = std::min(x1, x2);
    m_hotArea[1] = std::min(y1, y2);
    m_hotArea[2] = std::max(x1, x2);
    m_hotArea[3] = std::max(y1, y2);
    m_useShape = 0;
}

// Returns 1 when the normal look was picked anew, even if the same entry came up again. Plain
// frame steps, the other looks and the overlay do not show in the result.
int CBMAnimationSetControl::Refresh()
{
    int normalChanged = 0;
    for (int look = 0; look < 4; ++look) {
        const int current = m_current[look];
        if (m_count[look] <= 0 || current < 0 || current >= m_count[look])
            continue;
        const TBMLookEntry& entry = m_tables[look][current];
        // Images have no frames to wait for and are picked again on each call; an animation first
        // has to run to its end.
        bool repick = entry.kind != kLookAnimation;
        if (!repick) {
            ++m_frame[look];
            // An animation of 8 frames shows 0 to 7; the step that reaches 8 goes back to 0, so
            // the next pick starts at its first frame.
            if (m_frame[look] >= LookFrameCount(entry.kind, entry.handle, entry.list)) {
                m_frame[look] = 0;
                repick = true;
            }
        }
        if (repick) {
            m_current[look] = PickWeightedEntry(look);
            if (look == kLookNormal)
                normalChanged = 1;
        }
    }
    // The overlay plays once: stepping past its last frame sets -1, which lets the looks show
    // again.
    if (m_overlayFrame >= 0) {
        ++m_overlayFrame;
        if (m_overlayFrame >= LookFrameCount(kLookAnimation, m_overlaySlot, m_overlayList))
            m_overlayFrame = -1;
    }
    return normalChanged;
}

const TSprite* CBMAnimationSetControl::EntrySprite(int look, int entry, int frame, int32_t* offsetX,
                                                   int32_t* offsetY) const
{
    *offsetX = *offsetY = 0;
    if (entry < 0 || entry >= m_count[look])
        return nullptr;
    const TBMLookEntry& e = m_tables[look][entry];
    return LookPictureSprite(e.kind, e.handle, e.kind == kLookAnimation ? frame : 0, e.list, offsetX, offsetY);
}

// Starts from the normal look and replaces it where a better match has a picture. Disabled falls
// back to the pressed set and then to normal. A held button without a pressed set shows normal,
// not highlight.
const TSprite* CBMAnimationSetControl::ChoosePicture(int state, int32_t* offsetX, int32_t* offsetY) const
{
    const TSprite* sprite = EntrySprite(kLookNormal, m_current[kLookNormal], m_frame[kLookNormal], offsetX, offsetY);
    if (m_hover || state != kDrawNormal) {
        int look = -1;
        if (state == kDrawDisabled && m_count[kLookDisabled] > 0)
            look = kLookDisabled;
        else if (m_press[0].down || state == kDrawDisabled)
            look = m_count[kLookPressed] > 0 ? kLookPressed : -1;
        else if (m_count[kLookHighlight] > 0)
            look = kLookHighlight;
        // The offsets go into locals first, so a look without a picture leaves the normal sprite
        // paired with its own offsets.
        int32_t cx = 0, cy = 0;
        const TSprite* picture = look >= 0 ? EntrySprite(look, m_current[look], m_frame[look], &cx, &cy) : nullptr;
        if (picture) {
            sprite = picture;
            *offsetX = cx;
            *offsetY = cy;
        }
    }
    // A running overlay wins over each look, the disabled one included, but only if its frame
    // yields a sprite.
    if (m_overlayFrame >= 0) {
        int32_t cx = 0, cy = 0;
        if (const TSprite* picture =
                LookPictureSprite(kLookAnimation, m_overlaySlot, m_overlayFrame, m_overlayList, &cx, &cy)) {
            sprite = picture;
            *offsetX = cx;
            *offsetY = cy;
        }
    }
    return sprite;
}

void CBMAnimationSetControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    int32_t offsetX = 0, offsetY = 0;
    const TSprite* sprite = ChoosePicture(state, &offsetX, &offsetY);
    if (!sprite)
        return;
    if (renderer)
        renderer->DrawSprite(sprite, x + offsetX, y + offsetY, depth ? *depth : 0, 0, 0, 0, last);
    // The picture uses up one depth step even without a renderer. The label below works on a copy,
    // so it does not move the caller's depth.
    if (depth)
        --*depth;
    char label[kHotkeyLabelSize];
    if (MakeSystemHotkeyLabel(*this, label) != kNoHotkeyLabel) {
        int labelDepth = depth ? *depth : 0;
        DrawLabel(GuiFont(kDefaultLabelFont), label, x, y, sprite->height, &labelDepth, false);
    }
}

void CBMAnimationSetControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    int32_t offsetX = 0, offsetY = 0;
    const TSprite* sprite = ChoosePicture(state, &offsetX, &offsetY);
    if (!sprite)
        return;
    BlitToSurface(surface, sprite, x + offsetX, y + offsetY, 0);
    char label[kHotkeyLabelSize];
    const HotkeyLabelKind kind = MakeSystemHotkeyLabel(*this, label);
    // The question mark stays at the control's own corner, while a key label moves along with the
    // picture's offset.
    if (kind == kHotkeyQuestionLabel)
        DrawLabelToSurface(surface, GuiFont(kDefaultLabelFont), label, x, y, sprite->height);
    else if (kind == kHotkeyKeyLabel)
        DrawLabelToSurface(surface, GuiFont(kDefaultLabelFont), label, x + offsetX, y + offsetY, sprite->height);
}

int CBMAnimationSetControl::HitTest(int x, int y)
{
    if (!m_useShape)
        return x >= m_hotArea[0] && x < m_hotArea[2] && y >= m_hotArea[1] && y < m_hotArea[3];
    // Tests the first entry at frame 0 instead of the one on show, so the clickable area does not
    // change with picks and frames. The highlight set stands in when there is no normal one.
    const int look = m_count[kLookNormal] > 0 ? kLookNormal : kLookHighlight;
    int32_t offsetX = 0, offsetY = 0;
    const TSprite* sprite = EntrySprite(look, 0, 0, &offsetX, &offsetY);
    return sprite ? SpriteHitTest(sprite, x - offsetX, y - offsetY) : 0;
}

int CBMAnimationSetControl::MouseDown(int button, int x, int y)
{
    if (!HitTest(x, y))
        return -1;
    // The base result is dropped: a press on the button reports 0 in any case.
    CBMControl::MouseDown(button, x, y);
    return 0;
}

int CBMAnimationSetControl::MouseUp(int button, int x, int y)
{
    if (!HitTest(x, y))
        return -1;
    const int result = CBMControl::MouseUp(button, x, y);
    // The sound needs a left-button release that the base class answered with 0. Slot 3 holds the
    // variant to play.
    if (result == 0 && button == 0 && m_clickInstance && g_SoundManager)
        g_SoundManager->PlayVariant(m_clickInstance, m_clickSound[3]);
    return result;
}

int CBMAnimationSetControl::MouseMove(int x, int y)
{
    if (HitTest(x, y)) {
        // m_hovering remembers that the pointer is already inside, so the sound plays once per
        // entry and not on each move.
        if (!m_hovering) {
            m_hovering = 1;
            if (m_hoverInstance && g_SoundManager)
                g_SoundManager->PlayVariant(m_hoverInstance, m_hoverSound[3]);
        }
        m_hover = 1;
        if (g_BMGui && m_tooltip && g_BMGui->Tooltip().Text() != m_tooltip)
            g_BMGui->Tooltip().SetText(m_tooltip);
        return 0;
    }
    m_hovering = 0;
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
    m_hover = 0;
    return -1;
}
