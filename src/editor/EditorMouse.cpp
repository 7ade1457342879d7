/*
 * Draws the editor's animated cursor and, under it, the picture of the object type being held. The
 * constructor claims the cursor animation and SetObjectInMouse a picture; both are kept as indexes
 * where -1 means none, and ClearObjectInMouse and the destructor give them back. ApplyEditorState
 * and EditorState carry the button state in and out.
 */
#include "editor/EditorMouse.h"

#include "core/GameClock.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"

namespace {

// The arrow: animation 1 of the cursor list.
constexpr int32_t kEditorCursorAnimation = 1;
constexpr int32_t kEditorCursorList = 4;
constexpr int32_t kEditorHeldPictureList = 0;
constexpr int32_t kEditorCursorDepth = -32766;
constexpr int32_t kEditorHeldDepth = -32765;
constexpr uint32_t kEditorCursorFrameMs = 125;

bool EditorCursorExists()
{
    return g_AnimationManager && kEditorCursorList < g_AnimationManager->ListCount() &&
           kEditorCursorAnimation < g_AnimationManager->GetAnimationCount(kEditorCursorList);
}

} // namespace

CEditorMouse::CEditorMouse(HWND window) : CPolledMouse(window)
{
    if (EditorCursorExists())
        m_cursorSlot = g_AnimationManager->RequestAnimation(kEditorCursorAnimation, kEditorCursorList, 1);
    m_frameTime = ClockNow();
}

CEditorMouse::~CEditorMouse()
{
    ClearObjectInMouse();
    if (m_cursorSlot >= 0 && g_AnimationManager) {
        // The images go first, while the slot still leads to the record that names them.
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_cursorSlot, kEditorCursorList))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(m_cursorSlot, kEditorCursorList, 0);
    }
}

void CEditorMouse::SetObjectInMouse(int32_t parent, const ObjectSemantics& semantics)
{
    ClearObjectInMouse();
    m_heldParent = parent;
    m_heldSemantics = semantics;
    if (g_ImageManager && kEditorHeldPictureList < g_ImageManager->ListCount() && parent >= 0 &&
        parent < g_ImageManager->GetImageCount(kEditorHeldPictureList))
        m_heldBlock = g_ImageManager->RequestImage(parent, kEditorHeldPictureList);
    // Set even when no picture was found: the type then counts as held and Draw leaves the picture
    // out.
    m_holding = 1;
}

void CEditorMouse::ClearObjectInMouse()
{
    if (m_heldBlock >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(m_heldBlock, kEditorHeldPictureList, 0);
    // The -1 makes a second call release nothing. The held type and semantics stay, so ask
    // HasObjectInMouse before reading them.
    m_heldBlock = -1;
    m_holding = 0;
}

void CEditorMouse::Draw()
{
    if (!g_VorskedRenderer)
        return;
    const int32_t keptX = m_x;
    const int32_t keptY = m_y;
    // A playback draws where the recording put the cursor.
    if (!g_InputRecorder || !g_InputRecorder->IsPlaying())
        RefreshPosition(false);
    if (m_holding && m_heldBlock >= 0 && g_ImageManager)
        if (TImageRecord* held = g_ImageManager->GetImage(m_heldBlock, kEditorHeldPictureList))
            if (held->Sprite())
                g_VorskedRenderer->DrawSprite(held->Sprite(), m_x, m_y, kEditorHeldDepth, 0, 0, 0, 0);
    TAnimationRecord* record =
        m_cursorSlot >= 0 && g_AnimationManager ? g_AnimationManager->GetAnimation(m_cursorSlot, kEditorCursorList)
                                                : nullptr;
    if (record && record->frameCount > 0) {
        const uint32_t now = ClockNow();
        // Unsigned subtraction stays right when the clock wraps. A draw steps at most one frame:
        // after a pause of 500 ms the animation moves by one, not four.
        if (now - m_frameTime > kEditorCursorFrameMs) {
            m_frame = (m_frame + 1) % record->frameCount;
            m_frameTime = now;
        }
        m_frame %= record->frameCount;
        const TAnimationFrame& frame = record->frames[m_frame];
        TImageRecord* image = g_AnimationManager->GetFrame(m_cursorSlot, m_frame, kEditorCursorList);
        if (image && image->Sprite())
            g_VorskedRenderer->DrawSprite(image->Sprite(), m_x + frame.offset1, m_y + frame.offset2,
                                          kEditorCursorDepth, 0, 0, 0, 0);
    }
    // The refreshed position served the drawing alone; later code sees the one it had before.
    m_x = keptX;
    m_y = keptY;
}

void CEditorMouse::ApplyEditorState(const TMouseState& state)
{
    ApplyState(state);
    // Set after ApplyState so that it cannot overwrite them. EditorState is the reverse: it puts
    // m_rightDown into rightHeld.
    m_rightDown = state.rightHeld;
    m_leftHeld = state.leftHeld;
    m_rightHeld = state.rightHeld;
}

TMouseState CEditorMouse::EditorState() const
{
    TMouseState state = State();
    state.rightHeld = m_rightDown;
    return state;
}
