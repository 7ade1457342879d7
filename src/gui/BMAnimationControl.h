// The push button of the bitmap GUI: normal, highlight, pressed and disabled
// looks (still images or cycling animations), a one-shot animation shown over
// them with a queue of further ones, click and hover sounds, a hover
// callback, a pixel-exact or rectangular hit test and the hotkey label.
// The check box is a button whose pressed look shows the checked state.
#pragma once

#include "gui/BMControl.h"
#include "gui/BMLookPictures.h"

#include <cstdint>
#include <deque>

struct KelSoundInstance;
struct TSprite;

// Draw flags of buttons.
enum : int32_t {
    kButtonMirrored = 0x20,
    kButtonUpsideDown = 0x40,
};

struct TBMLook {
    int32_t kind = kLookNone;
    int32_t handle = -1;
    int32_t frame = 0;
    int32_t list = 0;
    int32_t rate = -1;
    int32_t owned = 0;
    TSprite* mirror = nullptr;
};

struct TBMQueuedAnimation {
    int32_t animation;
    int32_t list;
    int32_t rate;
    int32_t sound[3];
    int32_t variant;
};

// Called as (object, entering 1 / leaving 0, data).
using TBMHoverCallback = void (*)(void* object, int entering, int32_t data);

// True when a step is due: rate below 0 always, rate 0 never (no animation).
bool IsFrameDue(uint32_t lastTick, uint32_t now, int32_t rate);
// A left-right mirrored copy of a 16-bit sprite (MemAlloc'd).
TSprite* MakeMirroredSprite(const TSprite* sprite);

class CBMAnimationControl : public CBMControl {
public:
    CBMAnimationControl(int normalKind, int normalNumber, int normalList, int highlightKind, int highlightNumber,
                        int highlightList, int pressedKind, int pressedNumber, int pressedList, int disabledKind,
                        int disabledNumber, int disabledList);
    ~CBMAnimationControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;
    // Whether the point lies on the button, enabled or not.
    bool Covers(int x, int y);
    virtual void SetEnabled(int enabled);
    virtual void SetVisible(int visible);

    void SetLooks(int normalKind, int normalNumber, int normalList, int highlightKind, int highlightNumber,
                  int highlightList, int pressedKind, int pressedNumber, int pressedList, int disabledKind,
                  int disabledNumber, int disabledList);
    void SetNormalLook(int kind, int number, int list);
    void SetImageLooks(int list, int normalImage, int highlightImage, int pressedImage, int disabledImage);
    // Looks 0 to 3; look 4 queues a one-shot animation (images ignored).
    void SetLook(int look, int kind, int number, int list, int rate);
    void SetLookRecord(int look, int kind, int number, int list, int rate);
    // An animation slot that someone else requested shown as the one-shot.
    void ShowAnimationSlot(int slot, int list);
    void ReleaseLooks();
    void QueueAnimation(int animation, int list, int rate, int sound0, int sound1, int sound2, int variant);
    void SetClickSound(int sound0, int sound1, int sound2, int variant);
    void SetHighlightSound(int sound0, int sound1, int sound2, int variant);
    void SetHoverCallback(TBMHoverCallback function, void* object, int32_t data);
    void SetHotArea(int x1, int y1, int x2, int y2);
    void SetCentred(int centred) { m_centred = centred; }
    void SetDrawFlags(int flags) { m_drawFlags = flags; }
    void SetBounce(int bounce) { m_bounce = bounce; }

    const TBMLook& Look(int look) const { return m_looks[look]; }
    bool OneShotRunning() const { return m_looks[kLookOneShot].handle != -1; }
    int QueuedAnimations() const { return int(m_queue.size()); }
    int Enabled() const { return m_enabled; }
    int Visible() const { return m_visible; }
    int Direction() const { return m_direction; }
    int DrawFlags() const { return m_drawFlags; }

protected:
    int32_t LoadLook(int kind, int number, int list);
    void ReleaseLook(int look);
    const TSprite* GetLookSprite(int look, int32_t* offsetX, int32_t* offsetY);
    int AdvanceLook(int look);
    // The look to draw in the state (-1 for none) and its sprite.
    int ChoosePicture(int state, const TSprite** sprite, int32_t* offsetX, int32_t* offsetY);
    // The picture and the label into a surface.
    void DrawPictureToSurface(CBMSurface* surface, int look, const TSprite* sprite, int x, int y, int32_t offsetX,
                              int32_t offsetY);
    void PlaceLook(int look, int kind, int number, int list, int rate);

    TBMLook m_looks[kLookCount];
    std::deque<TBMQueuedAnimation> m_queue;
    uint32_t m_lastTick = 0;
    int32_t m_enabled = 1;
    int32_t m_visible = 1;
    int32_t m_useShape = 1;
    int32_t m_hotArea[4] = {};
    int32_t m_clickSound[4] = {-1, -1, -1, -1};
    KelSoundInstance* m_clickInstance = nullptr;
    TBMHoverCallback m_hoverCallback = nullptr;
    void* m_hoverObject = nullptr;
    int32_t m_hoverData = 0;
    int32_t m_centred = 0;
    int32_t m_drawFlags = 0;
    int32_t m_bounce = 0;
    int32_t m_direction = 1;
    int32_t m_hovering = 0;
    int32_t m_hoverSound[4] = {-1, -1, -1, -1};
    KelSoundInstance* m_hoverInstance = nullptr;

private:
    // The mirrored copy of the look's current picture; an animation's copy
    // follows its frame.
    const TSprite* MirrorOf(int look, const TSprite* sprite);
    void DropMirror(TBMLook& look);

    int32_t m_mirrorFrame[kLookCount] = {-1, -1, -1, -1, -1};
};

// Called as (data, checked 0 or 1, the control's name).
using TBMCheckCallback = void (*)(intptr_t data, int checked, const char* name);

class CBMCheckBoxControl : public CBMAnimationControl {
public:
    CBMCheckBoxControl(int uncheckedImage, int uncheckedList, int checkedImage, int checkedList);
    ~CBMCheckBoxControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;

    void SetCallback(TBMCheckCallback function, intptr_t data);
    using CBMControl::SetCallback;
    void SetChecked(uint8_t checked) { m_checked = checked; }
    uint8_t IsChecked() const { return m_checked; }

private:
    uint8_t m_checked = 0;
    TBMCheckCallback m_changeCallback = nullptr;
    intptr_t m_changeData = 0;
};

// The picture buttons of people: the icon of the agent (or agent class) in
// image list 3, its name as tooltip; mirrored draws it facing the other way.
CBMAnimationControl* CreateAgentIconButton(int agentIndex, bool mirrored);
CBMAnimationControl* CreateAgentClassIconButton(int classIndex, bool mirrored);
bool IsUnnamedAgent(int index);
bool IsUnnamedAgentClass(int index);
