/*
 * Keeps what the player's mouse carries and draws it together with the cursor, either through the
 * renderer or onto a menu's 16-bit surface. Draw and DrawOnSurface set a fresh position, run the
 * shared DrawSteps and put the polled position back. DrawSteps picks the state, draws the carried
 * object, text or custom picture for it, and then the cursor animation. Pictures and animations
 * are held by slots requested from the global managers, so each request here is paired with a
 * release when the object changes or the mouse is destroyed. A slot of -1 means nothing is held.
 */
#include "shell/Mouse.h"

#include "core/InputRecorder.h"
#include "core/Translator.h"
#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/Font.h"
#include "graphics/ImageManager.h"
#include "graphics/PreparedString.h"
#include "graphics/ScreenFonts.h"
#include "graphics/SpriteBlit.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "core/GameClock.h"
#include "plates/PlateManager.h"
#include "shell/Player.h"
#include "world/CubeManager.h"

#include <algorithm>
#include <cmath>

CMouse* g_Mouse = nullptr;

namespace {

// The carried picture has a depth of its own; the cursor, the drop marker and the out-of-reach
// text share the other.
constexpr int32_t kCarriedDepth = -32765;
constexpr int32_t kCursorDepth = -32766;
constexpr int32_t kTextGroup = 10000;
constexpr int32_t kOutOfReachText = 119;
constexpr int32_t kTargetingText = 120;
constexpr int32_t kSurfaceTargetingText = 121;
constexpr int32_t kSemanticAmount = 3;
constexpr int32_t kSemanticLight = 11;
constexpr uint16_t kCarriedBoxColour = 0xFFFF;

// The animation of list 4 each carrying state shows; -1 none.
constexpr int32_t kStateAnimations[kCarryStateCount] = {1, 1, -1, -1, 1, 1, 1, -1, 2, 4, 3};

// A negative number fails the test, so the -1 entries of kStateAnimations never lead to a request.
bool AnimationExists(int32_t animation, int32_t list)
{
    return g_AnimationManager && list < g_AnimationManager->ListCount() && animation >= 0 &&
           animation < g_AnimationManager->GetAnimationCount(list);
}

bool ImageExists(int32_t image, int32_t list)
{
    return g_ImageManager && list < g_ImageManager->ListCount() && image >= 0 &&
           image < g_ImageManager->GetImageCount(list);
}

bool OverPlate()
{
    return g_PlateManager && g_Mouse && g_PlateManager->IsOverPlate(g_Mouse->m_x, g_Mouse->m_y);
}

// A sprite on the game screen at `depth`, or blitted onto the target.
void PutSprite(const TMouseSurfaceTarget* target, const TImageRecord* image, int32_t x, int32_t y, int32_t depth)
{
    // A record may exist without a sprite, and a target may have no pixels; in both cases nothing
    // is drawn.
    if (!image || !image->Sprite())
        return;
    if (!target) {
        if (g_VorskedRenderer)
            g_VorskedRenderer->DrawSprite(image->Sprite(), x, y, depth, 0, 0, 0, 0);
    } else if (target->pixels) {
        // Blitting takes no depth, so on a surface the order of the calls decides what covers
        // what.
        BlitSpriteClipped16(target->pixels, image->Sprite(), target->width, target->height, x, y, target->extra, 0,
                            0, target->width, target->height);
    }
}

void PutText(const TMouseSurfaceTarget* target, int32_t x, int32_t y, const char* text)
{
    // The text is passed through "%s", so a percent sign in it is printed and not read as a
    // format.
    if (!target)
        g_TextBoxList.Printf(x, y, 255, 255, 255, 0, "%s", text);
    else if (target->pixels && ScreenFontsReady())
        ScreenFont(kDefaultScreenFont)->PrintfToSurface(target->pixels, target->width, target->height,
                                                        target->extra, x, y, "%s", text);
}

// Text 119 at the top right corner, prepared once.
void DrawOutOfReach(const TMouseSurfaceTarget* target)
{
    // Kept for the rest of the run with the text and line width of the first call that succeeds.
    // Until the text and the fonts are there, each call tries again and draws nothing.
    static CPreparedString* prepared = nullptr;
    if (!prepared) {
        const char* text = g_Translator.GetText(kTextGroup, kOutOfReachText);
        if (!text || !ScreenFontsReady())
            return;
        prepared = new CPreparedString;
        prepared->PrepareBitmapText(text, g_ScreenWidth, ScreenFont(kDefaultScreenFont));
    }
    // Right-aligned by subtracting the prepared width: on a screen 1024 wide a text of 200 starts
    // at x 824.
    if (!target)
        prepared->Draw(g_ScreenWidth - prepared->Width(), 12, kCursorDepth, kPreparedOpaqueFlag, 0);
    else if (target->pixels)
        prepared->DrawToSurface(target->pixels, target->width, target->height, target->extra,
                                target->width - prepared->Width(), 12, 0);
}

} // namespace

CMouse::CMouse(HWND window) : CPolledMouse(window)
{
    // Each state makes its own request, even for a shared animation: number 1 is requested five
    // times, for states 0, 1, 4, 5 and 6. The image and animation managers have to exist by now,
    // since a slot left at -1 is not requested again later.
    for (int32_t state = 0; state < kCarryStateCount; ++state) {
        int32_t slot = -1;
        if (AnimationExists(kStateAnimations[state], kCursorAnimationList))
            slot = g_AnimationManager->RequestAnimation(kStateAnimations[state], kCursorAnimationList, 1);
        // All eight directions get the same slot, so the direction picks an entry but not yet a
        // different animation.
        std::fill(std::begin(m_cursorAnimations[state]), std::end(m_cursorAnimations[state]), slot);
    }
    if (ImageExists(kDropMarkerImage, kDropMarkerList))
        m_dropMarkerBlock = g_ImageManager->RequestImage(kDropMarkerImage, kDropMarkerList);
    m_lastFrameTime = ClockNow();
}

CMouse::~CMouse()
{
    if (g_AnimationManager) {
        for (auto& state : m_cursorAnimations) {
            // The directions share one slot, so releasing the first entry of each state matches
            // the constructor's one request for it.
            if (state[0] < 0)
                continue;
            // The images go first, because the record that lists them is looked up through the
            // slot released below.
            if (TAnimationRecord* record = g_AnimationManager->GetAnimation(state[0], kCursorAnimationList))
                g_AnimationManager->ReleaseAnimationImages(record, 0);
            g_AnimationManager->ReleaseAnimation(state[0], kCursorAnimationList, 0);
        }
    }
    if (g_ImageManager) {
        if (m_dropMarkerBlock >= 0)
            g_ImageManager->ReleaseImage(m_dropMarkerBlock, kDropMarkerList);
        if (m_carriedBlock >= 0)
            g_ImageManager->ReleaseImage(m_carriedBlock, kCarriedPictureList);
        if (m_customBlock >= 0)
            g_ImageManager->ReleaseImage(m_customBlock, m_customList);
    }
}

void CMouse::SetObjectInMouse(int32_t parent, const ObjectSemantics& semantics, int32_t sourceList,
                              int32_t sourceInventory, int32_t amount, int32_t sourceX, int32_t sourceY,
                              int32_t sourceExtra)
{
    m_carriedParent = parent;
    m_carriedSemantics = semantics;
    // The old picture is released before its slot is overwritten; otherwise it would stay held for
    // good when one object replaces another.
    if (m_carriedBlock >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(m_carriedBlock, kCarriedPictureList);
    // A parent without a picture is still carried: the slot is -1, and DrawSteps then draws only
    // the cursor animation.
    m_carriedBlock = ImageExists(parent, kCarriedPictureList)
                         ? g_ImageManager->RequestImage(parent, kCarriedPictureList)
                         : -1;
    m_sourceList = sourceList;
    m_sourceInventory = sourceInventory;
    m_amount = amount;
    m_sourceX = sourceX;
    m_sourceY = sourceY;
    m_sourceExtra = sourceExtra;
    m_carrying = kCarryObject;
}

// The parent, its semantics and the grab offsets keep their old values. The slot of -1 stops
// DrawCarried from using them, and kCarryNothing stops DrawCarriedBox.
void CMouse::ClearObjectInMouse()
{
    if (m_carriedBlock >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(m_carriedBlock, kCarriedPictureList, 0);
    m_carriedBlock = -1;
    m_sourceList = m_amount = m_sourceInventory = -1;
    m_sourceX = m_sourceY = m_sourceExtra = -1;
    m_liftedInstanceValue = -1;
    m_carrying = kCarryNothing;
}

void CMouse::SetCursorPicture(int32_t block, int32_t list)
{
    // Released with the list it was requested from, so this has to happen before both fields are
    // reset.
    if (m_customBlock >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(m_customBlock, m_customList, 1);
    m_customBlock = -1;
    m_customList = -1;
    // A negative or unknown number just removes the old picture. The carrying state is not
    // touched: the picture shows only while the state is kCarryCustom.
    if (block >= 0 && ImageExists(block, list)) {
        m_customBlock = g_ImageManager->RequestImage(block, list);
        m_customList = list;
    }
}

int32_t CMouse::Direction() const
{
    // The angle is 0 to the left of the centre, 90 below, 180 to the right and 270 above.
    const int32_t cx = g_ScreenWidth / 2;
    const int32_t cy = g_ScreenHeight / 2;
    const double distance = std::hypot(double(cx - m_x), double(cy - m_y));
    // At the centre itself the angle is undefined: it counts as pointing left.
    double angle = distance > 0 ? std::acos(double(cx - m_x) / distance) * 180.0 / M_PI : 0.0;
    // acos gives only 0 to 180, so the upper half of the screen is mirrored into 180 to 360.
    if (m_y < cy)
        angle = 360.0 - angle;
    // Adding 202.5 puts each main direction in the middle of its 45-degree sector. Right: 180 +
    // 202.5 = 382, which is 22 after the remainder and gives 0. Above gives 112 / 45 = 2, left 202
    // / 45 = 4 and below 292 / 45 = 6.
    return (int32_t(angle + 292.5 - 90.0) % 360) / 45;
}

void CMouse::DrawPicture(const TMouseSurfaceTarget* target, int32_t block, int32_t list, int32_t x, int32_t y,
                         int32_t depth)
{
    if (block < 0 || !g_ImageManager)
        return;
    TImageRecord* record = g_ImageManager->GetImage(block, list);
    if (!record || !record->Sprite() || (!target && !g_VorskedRenderer))
        return;
    PutSprite(target, record, x, y, depth);
    // The m_last fields change only when something was drawn; otherwise they keep the previous
    // picture. An animation drawn later in the same frame replaces them.
    m_lastPicture = record;
    m_lastBlock = block;
    m_lastList = list;
}

void CMouse::DrawCarried(const TMouseSurfaceTarget* target, int32_t state)
{
    const int32_t key = CPlayer::CursorTransformKey(m_carriedParent);
    const int32_t telekinesis = CPlayer::CursorTelekinesisReach();
    const bool under = CPlayer::CursorObjectUnder();
    // Reach is asked only with an object under the cursor, so inReach is false both for no object
    // and for one too far away.
    const bool inReach = under && CPlayer::CursorObjectInReach(telekinesis > 0);
    const int32_t x = m_x + m_grabOffsetX;
    int32_t y = m_y + m_grabOffsetY;
    // On a menu surface the picture stands where the object would stack.
    if (target)
        y -= CPlayer::CarriedStackHeight(m_carriedParent, m_x - target->offsetX, m_y - target->offsetY);
    // The message needs an object under the cursor that is too far away; with none under it only
    // the drop marker below can appear.
    if (under && !inReach && !OverPlate())
        DrawOutOfReach(target);
    TImageRecord* carried = g_ImageManager->GetImage(m_carriedBlock, kCarriedPictureList);
    if (!inReach) {
        // The marker appears where the object can neither be dropped nor given to an agent under
        // the cursor, and not over a plate.
        const bool droppable = CPlayer::CursorCanDrop(key);
        const bool agent = g_Player && g_Player->m_agentUnderCursor >= 0;
        if (!droppable && !agent && !OverPlate() && m_dropMarkerBlock >= 0) {
            TImageRecord* marker = g_ImageManager->GetImage(m_dropMarkerBlock, kDropMarkerList);
            // Centred on the carried picture: widths of 40 and 24 shift the marker by 8. A wider
            // marker gets a negative shift and stays centred.
            if (carried && marker)
                PutSprite(target, marker, x + (carried->width - marker->width) / 2,
                          y + (carried->height - marker->height) / 2, kCursorDepth);
        }
    }
    DrawPicture(target, m_carriedBlock, kCarriedPictureList, x, y, kCarriedDepth);
    if (HasSemantic(m_carriedSemantics.mask, kSemanticLight)) {
        const int light = GetSemantic(m_carriedSemantics.values, m_carriedSemantics.mask, kSemanticLight);
        // The light's place is relative to the screen centre: on a 1024 by 768 screen the cursor
        // at (612, 284) gives (100, -100).
        CPlayer::EmitCarriedLight(light, m_carriedParent + 1, m_x - g_ScreenWidth / 2, m_y - g_ScreenHeight / 2);
    }
    char text[32];
    if (target && carried && HasSemantic(m_carriedSemantics.mask, kSemanticAmount)) {
        // The 4 is written as a raw byte after the carriage return, not as a digit; an amount of
        // 37 follows it as "37". Only menu surfaces show it, just below the picture.
        snprintf(text, sizeof text, "\r%c%d", 4,
                 GetSemantic(m_carriedSemantics.values, m_carriedSemantics.mask, kSemanticAmount));
        PutText(target, x, y + carried->height, text);
    }
    if (state == kCarryUseOn) {
        if (target)
            snprintf(text, sizeof text, "Select object");
        else
            snprintf(text, sizeof text, "\r%cSelect object to use on", 4);
        PutText(target, m_x, m_y - 16, text);
    }
}

void CMouse::DrawOverlays()
{
    // Uses the animation manager and the renderer without testing them, because DrawAnimation has
    // done so before calling. The frame number is only checked here, not advanced.
    for (const TCursorOverlay* overlay : {&m_primaryOverlay, &m_secondaryOverlay}) {
        if (overlay->slot < 0)
            continue;
        TAnimationRecord* record = g_AnimationManager->GetAnimation(overlay->slot, overlay->list);
        if (!record || overlay->frame < 0 || overlay->frame >= record->frameCount)
            continue;
        const TAnimationFrame& frame = record->frames[overlay->frame];
        TImageRecord* image = g_AnimationManager->GetFrame(overlay->slot, overlay->frame, overlay->list);
        // The frame's offsets are subtracted from the cursor here, while DrawAnimation adds them.
        if (image && image->Sprite())
            g_VorskedRenderer->DrawSprite(image->Sprite(), m_x - frame.offset1, m_y - frame.offset2,
                                          overlay == &m_primaryOverlay ? kCarriedDepth : kCursorDepth,
                                          overlay->parameter[0], overlay->parameter[1], overlay->parameter[2], 0);
    }
}

void CMouse::DrawAnimation(const TMouseSurfaceTarget* target, int32_t state)
{
    if (!g_AnimationManager || (!target && !g_VorskedRenderer))
        return;
    // A menu surface shows no spell cursor.
    if (!target && m_primaryOverlay.slot >= 0) {
        // A primary overlay replaces the state's own animation even if its frame cannot be drawn.
        // A secondary overlay without a primary one is not shown.
        DrawOverlays();
        return;
    }
    const int32_t slot = m_cursorAnimations[state][Direction()];
    if (slot < 0)
        return;
    TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, kCursorAnimationList);
    if (!record || record->frameCount <= 0)
        return;
    const uint32_t now = ClockNow();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 5 it is 21.
    // After a long gap the animation still moves by one frame only.
    if (now - m_lastFrameTime > m_animationFrameTime) {
        m_animationFrame = (m_animationFrame + 1) % record->frameCount;
        m_lastFrameTime = now;
    }
    // The frame counter is shared by all states, so it can be too large after a change: frame 7 in
    // an animation of 4 frames becomes 3.
    m_animationFrame %= record->frameCount;
    const TAnimationFrame& frame = record->frames[m_animationFrame];
    TImageRecord* image = g_AnimationManager->GetFrame(slot, m_animationFrame, kCursorAnimationList);
    const int32_t x = m_x + frame.offset1;
    const int32_t y = m_y + frame.offset2;
    const int32_t width = target ? target->width : g_ScreenWidth;
    const int32_t height = target ? target->height : g_ScreenHeight;
    // A picture wholly outside the screen or target is skipped and leaves the m_last fields alone.
    if (!image || !image->Sprite() || x >= width || y >= height || x + image->width <= 0 || y + image->height <= 0)
        return;
    PutSprite(target, image, x, y, kCursorDepth);
    m_lastPicture = image;
    m_lastBlock = record->frames[m_animationFrame].slot;
    m_lastList = record->imageList;
}

void CMouse::DrawSteps(const TMouseSurfaceTarget* target)
{
    // The override changes only what is drawn, m_carrying stays. As 0 means no override, it cannot
    // force the state kCarryNothing.
    const int32_t state = m_cursorOverride ? m_cursorOverride : m_carrying;
    if ((state == kCarryObject || state == kCarryUseOn) && m_carriedBlock >= 0 && g_ImageManager) {
        DrawCarried(target, state);
    } else if (state == kCarryTargeting) {
        if (const char* text = g_Translator.GetText(kTextGroup, target ? kSurfaceTargetingText : kTargetingText))
            PutText(target, m_x, m_y, text);
    } else if (state == kCarryCustom) {
        DrawPicture(target, m_customBlock, m_customList, m_x, m_y, kCarriedDepth);
    }
    // The range test guards the index into m_cursorAnimations. The animation comes last, so on a
    // surface it lies over the carried picture.
    if (state >= 0 && state < kCarryStateCount)
        DrawAnimation(target, state);
}

void CMouse::Draw()
{
    // The fresh position serves the drawing only. Without putting the old one back, later code in
    // the frame would see a position other than the polled one.
    const int32_t keptX = m_x;
    const int32_t keptY = m_y;
    // A playback draws where the recording put the cursor.
    if (!g_InputRecorder || !g_InputRecorder->IsPlaying())
        RefreshPosition(false);
    DrawSteps(nullptr);
    m_x = keptX;
    m_y = keptY;
}

void CMouse::DrawOnSurface(const TMouseSurfaceTarget& target)
{
    const int32_t keptX = m_x;
    const int32_t keptY = m_y;
    // Starts from the polled position, which stays in use during a playback or when GetCursorPos
    // fails.
    POINT point{m_x, m_y};
    if ((!g_InputRecorder || !g_InputRecorder->IsPlaying()) && GetCursorPos(&point))
        ScreenToClient(m_window, &point);
    // Clamped to the target, both ends inclusive as on the screen.
    m_x = std::clamp(int32_t(point.x) + target.offsetX, 0, std::max(target.width, 0));
    // std::max keeps the upper bound from falling below 0, where std::clamp would be undefined.
    m_y = std::clamp(int32_t(point.y) + target.offsetY, 0, std::max(target.height, 0));
    DrawSteps(&target);
    m_x = keptX;
    m_y = keptY;
}

void CMouse::DrawCarriedBox(VorskedSurface* surface)
{
    if (m_carrying != kCarryObject || !g_CubeManager || !surface)
        return;
    // The carried parent is looked up in the same list as its picture; without a record there are
    // no measures and no box is drawn.
    const TCubeRecord* cube = g_CubeManager->ListCube(kCarriedPictureList, m_carriedParent);
    if (!cube)
        return;
    // Length along x, extent up, width along the diagonal; no direction mark.
    const TIsoBox box{cube->offsetX, cube->offsetY, cube->length, cube->extent, cube->width, 0, 0, cube->base};
    // DrawIsoBox is given no surface, so the global one is exchanged for both calls and put back
    // afterwards, or later drawing would land on `surface`.
    VorskedSurface* const kept = g_VorskedSurface;
    g_VorskedSurface = surface;
    DrawIsoBox(box, m_x, m_y, kCarriedBoxColour);
    // With a carried height of 0 this box falls exactly on the first one.
    DrawIsoBox(box, m_x, m_y - m_carriedHeight, kCarriedBoxColour);
    g_VorskedSurface = kept;
}
