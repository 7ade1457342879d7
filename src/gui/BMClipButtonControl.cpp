/*
 * Runs a push button whose looks are pieces cut out of larger images by a shape. SetLooks makes
 * the cut copies, which keep the coordinates of the full image: drawing therefore subtracts the
 * clip position and HitTest adds it. ChooseLook selects the copy for the current state, and an
 * optional overlay image and the hotkey label are drawn on top. The button owns its shape and cut
 * copies, whereas the overlay sprite belongs to its image list and is held by a handle.
 */
#include "gui/BMClipButtonControl.h"

#include "core/Memory.h"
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

namespace {

// Labels other than "?" are written in this font.
constexpr int kClipLabelFont = 2;


CFont* LabelFont(HotkeyLabelKind kind)
{
    return GuiFont(kind == kHotkeyQuestionLabel ? kDefaultLabelFont : kClipLabelFont);
}

} // namespace

// The rectangle becomes a shape of its size, placed at its first corner: (30, 40, 130, 60) cuts
// 100 by 20 pixels at (30, 40). SetLooks needs the shape, so it is made in the initializer list.
CBMClipButtonControl::CBMClipButtonControl(int x1, int y1, int x2, int y2, int normalImage, int normalList,
                                           int highlightImage, int highlightList, int pressedImage, int pressedList,
                                           int disabledImage, int disabledList)
    : m_shape(MakeRectSprite(nullptr, x2 - x1, y2 - y1, 0)), m_clipX(x1), m_clipY(y1)
{
    SetLooks(normalImage, normalList, highlightImage, highlightList, pressedImage, pressedList, disabledImage,
             disabledList);
}

CBMClipButtonControl::CBMClipButtonControl(const TSprite* shape, int x, int y, int normalImage, int normalList,
                                           int highlightImage, int highlightList, int pressedImage, int pressedList,
                                           int disabledImage, int disabledList)
    : m_clipX(x), m_clipY(y)
{
    // The shape is copied, so the caller keeps its own. Without a shape SetLooks cuts nothing, and
    // the button has no looks to draw.
    if (shape) {
        m_shape = static_cast<TSprite*>(MEM_ALLOC(SpriteBlockSize(shape)));
        CopySprite(m_shape, shape);
    }
    SetLooks(normalImage, normalList, highlightImage, highlightList, pressedImage, pressedList, disabledImage,
             disabledList);
}

CBMClipButtonControl::~CBMClipButtonControl()
{
    for (ClippedLook& look : m_looks) {
        // The texture is released while the sprite still exists, and the memory after that.
        if (look.sprite)
            ReleaseSpriteTexture(look.sprite, 1);
        MemFree(look.sprite);
    }
    ReleaseOverlay();
    FreeSprite(&m_shape);
    if (g_SoundManager) {
        g_SoundManager->ReleaseSoundInstance(m_clickInstance);
        g_SoundManager->ReleaseSoundInstance(m_hoverInstance);
    }
}

// Each source image is requested just long enough to cut from it, since the look is a copy. An
// image of -1 leaves that look's earlier sprite in place, so a second call can replace some looks
// and keep others.
void CBMClipButtonControl::SetLooks(int normalImage, int normalList, int highlightImage, int highlightList,
                                    int pressedImage, int pressedList, int disabledImage, int disabledList)
{
    const int images[4][2] = {{normalImage, normalList},
                              {highlightImage, highlightList},
                              {pressedImage, pressedList},
                              {disabledImage, disabledList}};
    // The size starts at 1 by 1 and grows to the largest look, so a button without looks still has
    // a nonzero size.
    m_width = m_height = 1;
    for (int i = 0; i < 4; ++i) {
        ClippedLook& look = m_looks[i];
        const int image = images[i][0];
        const int list = images[i][1];
        if (image != -1 && m_shape) {
            int32_t ignoredWidth = 0, ignoredHeight = 0;
            const int32_t handle = RequestLookPicture(kLookImage, image, list, &ignoredWidth, &ignoredHeight);
            int32_t offsetX = 0, offsetY = 0;
            const TSprite* source = LookPictureSprite(kLookImage, handle, 0, list, &offsetX, &offsetY);
            if (source) {
                // The texture goes before the new cut, because the sprite pointer and its capacity
                // are handed over by address and the block behind them may be rewritten or
                // replaced.
                if (look.sprite)
                    ReleaseSpriteTexture(look.sprite, 0);
                ClipSpriteByShape(source, m_shape, &look.sprite, &look.capacity, m_clipX, m_clipY, 0, 2);
            }
            ReleaseLookPicture(kLookImage, handle, list);
        }
        // Looks kept from an earlier call count towards the size too: widths 40 and 44 give 44.
        if (look.sprite) {
            m_width = std::max<int32_t>(m_width, look.sprite->width);
            m_height = std::max<int32_t>(m_height, look.sprite->height);
        }
    }
}

// The overlay sprite is borrowed, so its texture and handle are released but its memory is not
// freed here. The fields are reset so that SetImage and the destructor can both call this without
// releasing the same picture twice.
void CBMClipButtonControl::ReleaseOverlay()
{
    if (m_overlay)
        ReleaseSpriteTexture(m_overlay, 1);
    ReleaseLookPicture(kLookImage, m_overlayHandle, m_overlayList);
    m_overlay = nullptr;
    m_overlayHandle = -1;
    m_overlayImage = -1;
    m_overlayList = -1;
}

// The old overlay goes first, so a failed request leaves the button with none. The picture's own
// offset is read but not used; drawing places the overlay at the button's corner.
void CBMClipButtonControl::SetImage(int image, int list)
{
    ReleaseOverlay();
    int32_t ignoredWidth = 0, ignoredHeight = 0;
    const int32_t handle = RequestLookPicture(kLookImage, image, list, &ignoredWidth, &ignoredHeight);
    if (handle == -1)
        return;
    int32_t offsetX = 0, offsetY = 0;
    m_overlay = const_cast<TSprite*>(LookPictureSprite(kLookImage, handle, 0, list, &offsetX, &offsetY));
    m_overlayHandle = handle;
    m_overlayImage = image;
    m_overlayList = list;
}

void CBMClipButtonControl::SetClickSound(int sound0, int sound1, int sound2, int variant)
{
    m_clickInstance = RemakeControlSound(m_clickInstance, m_clickSound, sound0, sound1, sound2, variant);
}

void CBMClipButtonControl::SetHoverSound(int sound0, int sound1, int sound2, int variant)
{
    m_hoverInstance = RemakeControlSound(m_hoverInstance, m_hoverSound, sound0, sound1, sound2, variant);
}

void CBMClipButtonControl::SetEnabled(int enabled)
{
    m_enabled = enabled;
}

int CBMClipButtonControl::HitTest(int x, int y)
{
    if (!m_enabled)
        return 0;
    // The first look that exists decides, starting with the normal one, so the clickable area
    // stays the same while highlight or pressed is shown. The clip position is added because the
    // sprite uses the full image's coordinates.
    for (const ClippedLook& look : m_looks)
        if (look.sprite)
            return SpriteHitTest(look.sprite, x + m_clipX, y + m_clipY);
    // No look at all is hit everywhere; 1 like any hit, so that the sums
    // of containers count it instead of cancelling a sibling's hit.
    return 1;
}

int CBMClipButtonControl::MouseDown(int button, int x, int y)
{
    if (!m_enabled || !HitTest(x, y))
        return -1;
    return CBMControl::MouseDown(button, x, y);
}

int CBMClipButtonControl::MouseUp(int button, int x, int y)
{
    if (!m_enabled || !HitTest(x, y))
        return -1;
    const int result = CBMControl::MouseUp(button, x, y);
    // The sound follows a left-button release that the base class answered with 0.
    if (result == 0 && button == 0 && m_clickInstance && g_SoundManager)
        g_SoundManager->PlayVariant(m_clickInstance, m_clickSound[3]);
    // A release on the button takes its tooltip away whichever mouse button it was and whatever
    // the base class returned.
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
    return result;
}

int CBMClipButtonControl::MouseMove(int x, int y)
{
    if (!m_enabled)
        return -1;
    if (HitTest(x, y)) {
        // Plays the sound on entering and not again until the pointer has left.
        if (!m_hovering) {
            m_hovering = 1;
            if (m_hoverInstance && g_SoundManager)
                g_SoundManager->PlayVariant(m_hoverInstance, m_hoverSound[3]);
        }
        CBMControl::MouseMove(x, y);
        if (g_BMGui)
            g_BMGui->Tooltip().SetText(m_tooltip);
        return 0;
    }
    m_hovering = 0;
    CBMControl::ResetMouseState();
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(m_tooltip, 0);
    m_hover = 0;
    return -1;
}

// A disabled button overrides the state passed in. The disabled state tries the disabled look,
// then the pressed one, then normal. A held button without a pressed look shows normal and skips
// the highlight.
const TSprite* CBMClipButtonControl::ChooseLook(int state) const
{
    if (!m_enabled)
        state = kDrawDisabled;
    const TSprite* chosen = m_looks[0].sprite;
    // Hovering counts even when the caller asks for the normal state.
    if (m_hover || state != kDrawNormal) {
        const TSprite* candidate;
        if (state == kDrawDisabled && m_looks[3].sprite)
            candidate = m_looks[3].sprite;
        else if (m_press[0].down || state == kDrawDisabled)
            candidate = m_looks[2].sprite;
        else
            candidate = m_looks[1].sprite;
        if (candidate)
            chosen = candidate;
    }
    return chosen;
}

void CBMClipButtonControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    const TSprite* look = ChooseLook(state);
    if (!look)
        return;
    // Moves the full image's origin so that the cut piece lands on the button: with the clip at
    // (300, 200) and the button at (50, 60), the sprite is drawn at (-250, -140).
    if (renderer)
        renderer->DrawSprite(look, x - m_clipX, y - m_clipY, depth ? *depth : 0, 0, 0, 0, last);
    if (depth)
        --*depth;
    // Each layer takes its own depth step: starting at 10, the look is drawn at 10, the overlay at
    // 9, and the label begins at 8.
    if (m_overlay) {
        if (renderer)
            renderer->DrawSprite(m_overlay, x, y, depth ? *depth : 0, 0, 0, 0, last);
        if (depth)
            --*depth;
    }
    char label[kHotkeyLabelSize];
    const HotkeyLabelKind kind = MakeHotkeyLabel(*this, label, true);
    // The label gets the caller's depth pointer itself, so a change DrawLabel makes to it carries
    // on to whatever is drawn next.
    if (kind != kNoHotkeyLabel)
        DrawLabel(LabelFont(kind), label, x, y, look->height, depth, true);
}

void CBMClipButtonControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    const TSprite* look = ChooseLook(state);
    if (!look)
        return;
    BlitToSurface(surface, look, x - m_clipX, y - m_clipY, 0);
    if (m_overlay)
        BlitToSurface(surface, m_overlay, x, y, 0);
    char label[kHotkeyLabelSize];
    const HotkeyLabelKind kind = MakeHotkeyLabel(*this, label, true);
    if (kind != kNoHotkeyLabel)
        DrawLabelToSurface(surface, LabelFont(kind), label, x, y, look->height);
}

// There are no frames to advance; 1 is returned on every call.
int CBMClipButtonControl::Refresh()
{
    return 1;
}
