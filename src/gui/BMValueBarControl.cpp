/*
 * Draws three kinds of picture gauge from sprites held by the image manager. Each control requests
 * an image slot when built, gives it back when destroyed, and looks the sprite up again through
 * that slot whenever it needs it. The manager's image stays untouched: the value bar and the level
 * gauge rewrite the row records of a private copy when their number changes, and drawing then uses
 * that copy. The effect bar instead hands its effect the address of its value and asks it for a
 * sprite at each draw.
 */
#include "gui/BMValueBarControl.h"

#include "core/Memory.h"
#include "effects/EffectEnergyBar.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMHotkeyLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kBarLeftButton = 0;
constexpr int kLevelGaugeFullPercent = 100;

// Gives -1 without an image manager. SlotSprite and ReleaseSlot take a negative slot as no image,
// so the lookup then yields null and the release does nothing.
int32_t RequestSlot(int image, int list)
{
    return g_ImageManager ? g_ImageManager->RequestImage(image, list) : -1;
}

const TSprite* SlotSprite(int32_t slot, int32_t list)
{
    if (!g_ImageManager || slot < 0)
        return nullptr;
    TImageRecord* record = g_ImageManager->GetImage(slot, list);
    return record ? record->Sprite() : nullptr;
}

void ReleaseSlot(int32_t slot, int32_t list)
{
    if (g_ImageManager && slot >= 0)
        g_ImageManager->ReleaseImage(slot, list);
}

// A private byte copy of the sprite (null for none).
TSprite* CopyOf(const TSprite* sprite)
{
    if (!sprite)
        return nullptr;
    // Row records and pixels lie in one block, and the pixels are found by an offset, so a byte
    // copy is a complete sprite of its own.
    const size_t bytes = SpriteBlockSize(sprite);
    auto* copy = static_cast<TSprite*>(MEM_ALLOC(bytes));
    if (copy)
        std::memcpy(copy, sprite, bytes);
    return copy;
}

void FreeCopy(TSprite** copy)
{
    if (!*copy)
        return;
    // The texture goes first, while the sprite it belongs to still exists.
    ReleaseSpriteTexture(*copy, 0);
    FreeSprite(copy);
}

// Draws at the caller's depth and then lowers it by one: starting from 10, three tiles use 10, 9
// and 8 and leave 7. A missing renderer or sprite leaves the depth alone, and a null depth pointer
// draws at 0.
void DrawOne(VorskedRenderer* renderer, const TSprite* sprite, int x, int y, int* depth, int mode, int last)
{
    if (!renderer || !sprite)
        return;
    renderer->DrawSprite(sprite, x, y, depth ? *depth : 0, mode, 0, 0, last);
    if (depth)
        --*depth;
}

} // namespace

// ---- CBMValueBarControl

CBMValueBarControl::CBMValueBarControl(int image, int list, int width, int mode) : m_list(list), m_mode(mode)
{
    m_slot = RequestSlot(image, list);
    const TSprite* sprite = Image();
    const int imageWidth = sprite ? sprite->width : 0;
    m_width = width == -1 ? imageWidth : width;
    m_height = sprite ? sprite->height : 0;
    // The copy starts out as the whole image; SetValue shortens its rows later.
    m_cut = CopyOf(sprite);
}

CBMValueBarControl::~CBMValueBarControl()
{
    FreeCopy(&m_cut);
    ReleaseSlot(m_slot, m_list);
    // The text buffer dies with the control, so the tooltip must let go of it if it is the current
    // one.
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_barTooltip, 0);
}

const TSprite* CBMValueBarControl::Image() const
{
    return SlotSprite(m_slot, m_list);
}

int CBMValueBarControl::MouseDown(int, int, int)
{
    return -1;
}

int CBMValueBarControl::MouseUp(int, int, int)
{
    return -1;
}

// The text is made anew on each move inside the bar, so it follows the value: "30/100", with the
// name in front if there is one. A long name is cut to fit the buffer. The answer is -1 inside as
// well, the same as for a miss.
int CBMValueBarControl::MouseMove(int x, int y)
{
    if (!g_BMGui)
        return -1;
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) {
        g_BMGui->Tooltip().ClearIfCurrent(m_barTooltip, 0);
        return -1;
    }
    if (m_name)
        std::snprintf(m_barTooltip, sizeof m_barTooltip, "%s %d/%d", m_name, m_value, m_maximum);
    else
        std::snprintf(m_barTooltip, sizeof m_barTooltip, "%d/%d", m_value, m_maximum);
    g_BMGui->Tooltip().SetText(m_barTooltip);
    return -1;
}

void CBMValueBarControl::SetRange(int a, int b)
{
    // The two ends may come in either order. Both are stored before the checks, because SetValue
    // clamps against them.
    m_minimum = std::min(a, b);
    m_maximum = std::max(a, b);
    if (m_value < m_minimum)
        SetValue(m_minimum);
    if (m_maximum < m_value)
        SetValue(m_maximum);
}

// Works out the number of full tiles and rewrites the cut copy. With a range of 0 to 100, a width
// of 90 and an image 40 wide, the value 70 gives a length of 63: one full copy and a remainder of
// 23, which becomes the longest span allowed in the cut copy.
void CBMValueBarControl::SetValue(int value)
{
    if (value == m_value)
        return;
    m_value = std::max(std::min(value, m_maximum), m_minimum);
    const TSprite* image = Image();
    if (!image || !m_cut)
        return;
    ReleaseSpriteTexture(m_cut, 0);
    // A range with equal ends counts as full, which also avoids dividing by zero. The product is
    // taken in 64 bits so that it cannot overflow.
    const int length = m_maximum == m_minimum
                           ? m_width
                           : int(int64_t(m_value - m_minimum) * m_width / (m_maximum - m_minimum));
    const int imageWidth = std::max<int>(image->width, 1);
    m_fullCopies = length / imageWidth;
    int remainder = length % imageWidth;
    // A length of 0 sets the value to 0, the mark by which Draw leaves the bar out. An exact
    // multiple, such as 80 for an image 40 wide, keeps its two full copies and a cut copy with
    // spans of at most one pixel.
    if (remainder <= 0) {
        if (m_fullCopies == 0)
            m_value = 0;
        remainder = 1;
    }
    // Lengths are read from the untouched image, so a bar that shrank can grow again. The copy's
    // records keep their size, as just the span lengths change, and so both pointers stay on the
    // same row.
    const uint8_t* from = SpriteFirstRow(image);
    uint8_t* to = SpriteFirstRow(m_cut);
    for (int y = 0; y < image->height; ++y) {
        const int spans = RowSpanCount(from);
        for (int i = 0; i < spans; ++i)
            SpriteWrite16(to + 8 + 4 * i, std::min(remainder, RowSpanLength(from, i)));
        from = NextSpriteRow(from);
        to += RowRecordSize(spans);
    }
}

void CBMValueBarControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int, int last)
{
    const TSprite* image = Image();
    if (m_value == 0 || !image)
        return;
    for (int i = 0; i < m_fullCopies; ++i)
        DrawOne(renderer, image, x + i * image->width, y, depth, m_mode, last);
    DrawOne(renderer, m_cut, x + m_fullCopies * image->width, y, depth, m_mode, last);
}

void CBMValueBarControl::DrawToSurface(CBMSurface*, int, int, int) {}

int CBMValueBarControl::Refresh()
{
    return 1;
}

int CBMValueBarControl::HitTest(int, int)
{
    return 0;
}

// ---- CBMEffectBarControl

CBMEffectBarControl::CBMEffectBarControl(int image, int list)
    : m_effect(std::make_unique<CEffectEnergyBar>()), m_list(list)
{
    m_slot = RequestSlot(image, list);
    const TSprite* sprite = Image();
    m_width = sprite ? sprite->width : 0;
    m_height = sprite ? sprite->height : 0;
    // The first parameter is the address of m_value, so SetValue and SetRange need no call to the
    // effect, and the control must stay at its address while the effect lives.
    const intptr_t params[6] = {reinterpret_cast<intptr_t>(&m_value), 0, 2, 56, 9, 0};
    m_effect->Init(sprite, 0, 0, -1, 0, params);
}

CBMEffectBarControl::~CBMEffectBarControl()
{
    ReleaseSlot(m_slot, m_list);
    if (m_effect) {
        // The sprite's texture is released while the effect can still hand the sprite out, so this
        // comes before End.
        if (const TSprite* current = m_effect->Produce(nullptr, nullptr))
            ReleaseSpriteTexture(current, 0);
        m_effect->End();
    }
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
}

const TSprite* CBMEffectBarControl::Image() const
{
    return SlotSprite(m_slot, m_list);
}

int CBMEffectBarControl::MouseDown(int button, int x, int y)
{
    return button == kBarLeftButton && HitTest(x, y) ? 0 : -1;
}

int CBMEffectBarControl::MouseUp(int button, int x, int y)
{
    return button == kBarLeftButton && HitTest(x, y) ? 0 : -1;
}

int CBMEffectBarControl::MouseMove(int x, int y)
{
    if (HitTest(x, y)) {
        CBMControl::MouseMove(x, y);
        if (g_BMGui)
            g_BMGui->Tooltip().SetText(m_tooltip);
        return 0;
    }
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
    m_hover = 0;
    return -1;
}

void CBMEffectBarControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int, int last)
{
    int32_t rebuild = 1;
    const TSprite* sprite = m_effect->Produce(Image(), &rebuild);
    if (sprite) {
        // Dropping the texture before each draw makes the renderer take the sprite's present
        // contents instead of those from an earlier frame.
        ReleaseSpriteTexture(sprite, 0);
        DrawOne(renderer, sprite, x, y, depth, 0, last);
    }
    m_effect->Advance(1);
}

void CBMEffectBarControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    int32_t rebuild = 1;
    BlitToSurface(surface, m_effect->Produce(Image(), &rebuild), x, y, 0);
    // Drawing is what moves the effect on, here as in Draw: one step per call, whatever time has
    // passed.
    m_effect->Advance(1);
}

int CBMEffectBarControl::Refresh()
{
    return 1;
}

int CBMEffectBarControl::HitTest(int x, int y)
{
    // The test uses the manager's image and not the effect's output, so the area that reacts to
    // the mouse does not depend on the value.
    const TSprite* sprite = Image();
    return sprite ? SpriteHitTest(sprite, x, y) : 0;
}

void CBMEffectBarControl::SetRange(int a, int b)
{
    m_minimum = std::min(a, b);
    m_maximum = std::max(a, b);
    // std::clamp needs its lower bound to be no greater than its upper one, which the ordering
    // above ensures for SetValue too.
    m_value = std::clamp(m_value, m_minimum, m_maximum);
}

void CBMEffectBarControl::SetValue(int value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
}

// ---- CBMLevelGaugeControl

CBMLevelGaugeControl::CBMLevelGaugeControl(int image, int list, int mode) : m_list(list), m_mode(mode)
{
    m_slot = RequestSlot(image, list);
    const TSprite* sprite = Image();
    m_width = sprite ? sprite->width : 0;
    m_height = sprite ? sprite->height : 0;
    m_copy = CopyOf(sprite);
}

CBMLevelGaugeControl::~CBMLevelGaugeControl()
{
    FreeCopy(&m_copy);
    ReleaseSlot(m_slot, m_list);
}

const TSprite* CBMLevelGaugeControl::Image() const
{
    return SlotSprite(m_slot, m_list);
}

int CBMLevelGaugeControl::MouseDown(int, int, int)
{
    return -1;
}

int CBMLevelGaugeControl::MouseUp(int, int, int)
{
    return -1;
}

int CBMLevelGaugeControl::MouseMove(int, int)
{
    return -1;
}

// With an image 40 rows high, 25 percent gives 10 shown rows below 30 blank ones. The share is
// rounded down, and a negative percentage shows no rows, while m_percent keeps the number as it
// was given.
void CBMLevelGaugeControl::SetPercent(int percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    const TSprite* image = Image();
    if (!image || !m_copy)
        return;
    ReleaseSpriteTexture(m_copy, 0);
    const int h = image->height;
    // A share of 100 or more shows the whole image.
    const int shown = std::clamp(int(int64_t(h) * std::min(percent, kLevelGaugeFullPercent) / 100), 0, h);
    const int blank = h - shown;
    // The copy keeps the image's pixel data; only its row records change,
    // and blank rows are shorter than the rows they replace.
    const uint8_t* from = SpriteFirstRow(image);
    uint8_t* to = SpriteFirstRow(m_copy);
    for (int y = 0; y < h; ++y) {
        const int spans = RowSpanCount(from);
        if (y < blank) {
            // A zeroed record is a row without spans.
            std::memset(to, 0, size_t(RowRecordSize(0)));
            to += RowRecordSize(0);
        } else {
            std::memcpy(to, from, size_t(RowRecordSize(spans)));
            to += RowRecordSize(spans);
        }
        from = NextSpriteRow(from);
    }
    // Blank records take less room, so the rows can end earlier than in the image and the pixels
    // move up behind them. The other records are copied unchanged, so pixelOffset and size have to
    // describe the new layout. The result fits the block, as it is no longer than the image.
    const int32_t rowsEnd = int32_t(to - reinterpret_cast<uint8_t*>(m_copy));
    const uint8_t* pixels = SpritePixelBase(image);
    const int32_t pixelBytes = image->size - image->pixelOffset;
    m_copy->pixelOffset = rowsEnd;
    std::memcpy(reinterpret_cast<uint8_t*>(m_copy) + rowsEnd, pixels, size_t(pixelBytes));
    m_copy->size = rowsEnd + pixelBytes;
}

void CBMLevelGaugeControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int, int last)
{
    if (m_percent == 0)
        return;
    DrawOne(renderer, m_copy, x, y, depth, m_mode, last);
}

void CBMLevelGaugeControl::DrawToSurface(CBMSurface*, int, int, int) {}

int CBMLevelGaugeControl::Refresh()
{
    return 1;
}

int CBMLevelGaugeControl::HitTest(int, int)
{
    return 0;
}
