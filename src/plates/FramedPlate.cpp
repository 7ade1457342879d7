/*
 * Keeps a form in a resizable frame and passes clicks and keys to the content control if one is
 * set, else to the form. Fit settles the size and marks the picture as out of date; the next Draw
 * then makes a new sprite over the pixel buffer. Draw paints the form into that buffer, lays the
 * frame pictures around it and draws the content, if there is one, in front. FinishContent just
 * sets a flag, and Update does the deleting.
 */
#include "plates/FramedPlate.h"

#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMControl.h"
#include "gui/BMLookPictures.h"
#include "gui/BMSurface.h"

#include <algorithm>

namespace {

// The eight border pictures in the order DrawPlateFrame takes them, then
// three more the plate holds.
constexpr int32_t kFramedImageNumbers[11] = {352, 353, 354, 356, 359, 358, 357, 355, 154, 155, 156};
constexpr int kFramedImageList = 3;
// Two borders and one pixel, 2 * 20 + 1 = 41, so that a fitted plate has an inside.
constexpr int kSmallest = 2 * CFramedPlate::kFrame + 1;
// Input reaches the form this far in from the plate's corner.
constexpr int kFormInset = CFramedPlate::kFrame + 10;
// The buffer starts half a frame in; the form a frame in from the buffer.
constexpr int kBufferInset = CFramedPlate::kFrame / 2;
constexpr size_t kBufferStep = 16384;
constexpr int kFramedRightButton = 1;
constexpr uint16_t kOpaqueFill = 1;

int FramedAnswer(int result)
{
    return result == -1 ? 0 : 1;
}

// Controls learn their size by being drawn once.
void MeasureFramedForm(CBMControl* control)
{
    uint16_t pixel = 0;
    CBMSurface scratch;
    scratch.Init(&pixel, 0, 0, 1, 1, 2, g_VorskedDisplay565);
    control->DrawToSurface(&scratch, 0, 0, 0);
}

// Looks the sprite up from its handle at each draw; the offsets it gets back are not used.
const TSprite* FramedSprite(int32_t handle)
{
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    return LookPictureSprite(kLookImage, handle, 0, kFramedImageList, &offsetX, &offsetY);
}

} // namespace

void DrawPlateFrame(VorskedRenderer* renderer, const TSprite* const pictures[8], int x, int y, int depth, int width,
                    int height)
{
    if (!renderer)
        return;
    enum { kTL, kT, kTR, kL, kR, kBL, kB, kBR };
    auto draw = [&](int index, int px, int py, int at) {
        if (pictures[index])
            renderer->DrawSprite(pictures[index], px, py, at, 0, 0, 0, 0);
    };
    // A missing corner measures 0, so the edges run on into its place. A missing edge picture
    // skips its loop, which would not end with a step of 0.
    auto w = [&](int index) { return pictures[index] ? pictures[index]->width : 0; };
    auto h = [&](int index) { return pictures[index] ? pictures[index]->height : 0; };
    draw(kTL, x, y, depth);
    // Tiles are laid whole. With width 200, corners 20 wide and tiles of 30, they start at 20, 50
    // and so on up to 170; the last one reaches 200, and the right corner, one depth nearer,
    // covers it from 180 on.
    if (w(kT) > 0)
        for (int px = x + w(kTL); px < x + width - w(kTR); px += w(kT))
            draw(kT, px, y + 1, depth);
    draw(kTR, x + width - w(kTR), y, depth - 1);
    if (h(kL) > 0)
        for (int py = y + h(kTL); py < y + height - h(kBL); py += h(kL))
            draw(kL, x + 2, py, depth);
    draw(kBL, x, y + height - h(kBL), depth - 1);
    if (h(kR) > 0)
        for (int py = y + h(kTR); py < y + height - h(kBR); py += h(kR))
            draw(kR, x + width - w(kR) - 1, py, depth);
    draw(kBR, x + width - w(kBR), y + height - h(kBR), depth - 1);
    if (w(kB) > 0)
        for (int px = x + w(kBL); px < x + width - w(kBR); px += w(kB))
            draw(kB, px, y + height - h(kB) - 2, depth);
}

CFramedPlate::CFramedPlate(CBMControl* form) : m_form(form)
{
    // All eleven handles are released again in the destructor; Draw uses the first eight.
    for (int i = 0; i < 11; ++i) {
        int32_t w = 0;
        int32_t h = 0;
        m_frameImages[i] = RequestLookPicture(kLookImage, kFramedImageNumbers[i], kFramedImageList, &w, &h);
    }
    // Must come before Fit, which needs the form's size. Without a form the 0 passed on is raised
    // to 41.
    if (m_form)
        MeasureFramedForm(m_form);
    // The form inside the frame.
    Fit(m_form ? m_form->Width() + 2 * kFrame : 0, m_form ? m_form->Height() + 2 * kFrame : 0);
}

CFramedPlate::~CFramedPlate()
{
    FreePicture();
    for (int32_t handle : m_frameImages)
        ReleaseLookPicture(kLookImage, handle, kFramedImageList);
    delete m_content;
    delete m_form;
}

void CFramedPlate::FreePicture()
{
    if (m_sprite) {
        ReleaseSpriteTexture(m_sprite, 0);
        FreeSprite(&m_sprite);
    }
}

void CFramedPlate::Fit(int width, int height)
{
    // One step of history: each call overwrites it, even when the size stays the same.
    m_previousWidth = m_width;
    m_previousHeight = m_height;
    width = std::max(width, kSmallest);
    height = std::max(height, kSmallest);
    // The form's minimum is left out only when both sides grow. A 200 by 100 plate with a 160 by
    // 60 form, asked for 150 by 120, does not grow in width, so it gets 160 + 40 = 200 by 120.
    if (!(m_width < width && m_height < height) && m_form) {
        width = std::max(width, m_form->Width() + 2 * kFrame);
        height = std::max(height, m_form->Height() + 2 * kFrame);
    }
    m_width = width;
    m_height = height;
    m_dirty = 1;
}

void CFramedPlate::SetContent(CBMControl* content)
{
    if (content == m_content)
        return;
    delete m_content;
    m_content = content;
    // A finish mark left over from before would make Update delete the new control.
    m_contentFinished = 0;
}

CBMControl* CFramedPlate::Target() const
{
    return m_content ? m_content : m_form;
}

int CFramedPlate::GetResizeDirection(int x, int y)
{
    if (!HitTest(x, y))
        return 0;
    // In a plate of 200 by 100, (5, 50) is column 0, row 1 and gives 8, the left side; (190, 90)
    // is column 2, row 2 and gives 5, the bottom right corner.
    const int column = x < kFrame ? 0 : x >= m_width - kFrame ? 2 : 1;
    const int row = y < kFrame ? 0 : y >= m_height - kFrame ? 2 : 1;
    // Clockwise from the top-left corner; 0 inside the frame.
    constexpr int kDirections[3][3] = {{1, 2, 3}, {8, 0, 4}, {7, 6, 5}};
    return kDirections[row][column];
}

int CFramedPlate::HitTest(int x, int y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height ? 1 : 0;
}

int CFramedPlate::IsDragArea(int x, int y)
{
    return m_innerDrag && x >= kFrame && y >= kFrame && x < m_width - kFrame && y < m_height - kFrame ? 1 : 0;
}

int CFramedPlate::MouseMove(int x, int y)
{
    CBMControl* target = Target();
    return target ? FramedAnswer(target->MouseMove(x - kFormInset, y - kFormInset)) : 0;
}

int CFramedPlate::MouseDown(int button, int x, int y)
{
    CBMControl* target = Target();
    const int result = target ? FramedAnswer(target->MouseDown(button, x - kFormInset, y - kFormInset)) : 0;
    // The right press is claimed whatever the target answered, just as MouseUp claims the release.
    return button == kFramedRightButton ? 1 : result;
}

int CFramedPlate::MouseUp(int button, int held, int x, int y)
{
    CBMControl* target = Target();
    int result = target ? FramedAnswer(target->MouseUp(button, x - kFormInset, y - kFormInset)) : 0;
    if (button == kFramedRightButton) {
        // The target has had the release by now, but its answer does not stop the close.
        if (m_rightClickClose && !held)
            Close();
        return 1;
    }
    if (target)
        target->ResetMouseState();
    return result;
}

int CFramedPlate::KeyDown(int virtualKey, int modifiers)
{
    CBMControl* target = Target();
    return target ? FramedAnswer(target->HotkeyTest(virtualKey, modifiers)) : 0;
}

int CFramedPlate::Char(int character, intptr_t lParam)
{
    CBMControl* target = Target();
    return target ? FramedAnswer(target->KeyChar(character, int(lParam))) : 0;
}

int CFramedPlate::KeyUp(int virtualKey, int modifiers)
{
    CBMControl* target = Target();
    return target ? FramedAnswer(target->KeyBindingInput(virtualKey, modifiers)) : 0;
}

void CFramedPlate::Resize(int* dx, int* dy)
{
    const int width = m_width;
    const int height = m_height;
    Fit(width + (dx ? *dx : 0), height + (dy ? *dy : 0));
    // The caller gets back the change made, not the one asked for: taking 50 off a plate 200 wide
    // around a form 160 wide leaves 200, so *dx becomes 0.
    if (dx)
        *dx = m_width - width;
    if (dy)
        *dy = m_height - height;
}

void CFramedPlate::RestoreSize()
{
    m_width = m_previousWidth;
    m_height = m_previousHeight;
    m_dirty = 1;
}

void CFramedPlate::Update(int ticked)
{
    // Done on any call, ticked or not. The form gets the input again from here on and is refreshed
    // from the next ticked update.
    if (m_content && m_contentFinished) {
        delete m_content;
        m_content = nullptr;
        m_contentFinished = 0;
        return;
    }
    if (ticked)
        if (CBMControl* target = Target())
            target->Refresh();
}

void CFramedPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    // The buffer leaves out 10 pixels on each side: 180 by 80 for a plate of 200 by 100.
    const int bufferWidth = m_width - 2 * kBufferInset;
    const int bufferHeight = m_height - 2 * kBufferInset;
    if (bufferWidth <= 0 || bufferHeight <= 0)
        return;
    // Nothing the plate draws reaches below its bottom edge.
    const int screenHeight = g_ScreenHeight;
    // Changed for this draw only and put back at the end, so no return may come in between.
    g_ScreenHeight = std::min(screenHeight, y + m_height);
    const size_t pixels = size_t(bufferWidth) * size_t(bufferHeight);
    if (m_dirty || !m_sprite) {
        m_dirty = 0;
        // The old sprite goes first, since assign may move the pixels it was made from.
        FreePicture();
        // Rounded up to steps of 16384 bytes, and the buffer never shrinks, so small resizes can
        // reuse it: 180 by 80 needs 28800 bytes and gets 32768.
        const size_t bytes = (2 * pixels / kBufferStep + 1) * kBufferStep;
        if (m_pixels.size() * 2 < bytes)
            m_pixels.assign(bytes / 2, 0);
        m_sprite = MakeRectShapeSprite(m_pixels.data(), bufferWidth, bufferHeight, 0);
    }
    // Wipes what the last draw left, in the part in use only; the buffer may be longer.
    std::fill(m_pixels.begin(), m_pixels.begin() + std::ptrdiff_t(pixels), kOpaqueFill);
    const int inset = kFormInset - kBufferInset;
    if (m_form && bufferWidth > inset && bufferHeight > inset) {
        CBMSurface surface;
        // Starts 20 pixels in and down, at index 20 * 180 + 20 = 3620 in a buffer 180 wide. That
        // puts the form 30 pixels from the plate's corner, the same shift the mouse methods
        // subtract. The row size stays that of the whole buffer.
        surface.Init(m_pixels.data() + size_t(inset) * size_t(bufferWidth) + size_t(inset), 0, 0,
                     bufferWidth - inset, bufferHeight - inset, bufferWidth * 2, g_VorskedDisplay565);
        m_form->DrawToSurface(&surface, 0, 0, 0);
    }
    if (renderer && m_sprite) {
        // The pixels changed under the sprite.
        ReleaseSpriteTexture(m_sprite, 0);
        renderer->DrawSprite(m_sprite, x + kBufferInset, y + kBufferInset, *depth - 1, 0, 0, 0, 0);
    }
    const TSprite* frame[8];
    for (int i = 0; i < 8; ++i)
        frame[i] = FramedSprite(m_frameImages[i]);
    // Smaller depths are nearer. Starting from 100, the buffer is at 99, the frame at 96 with
    // three corners at 95, and the content is handed 94.
    DrawPlateFrame(renderer, frame, x, y, *depth - 4, m_width, m_height);
    *depth -= 5;
    if (m_content) {
        int contentDepth = *depth - 1;
        m_content->Draw(renderer, x + kFormInset, y + kFormInset, &contentDepth, 0, 0);
        *depth = contentDepth;
    }
    g_ScreenHeight = screenHeight;
}
