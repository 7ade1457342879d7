// A push button whose looks are cut out of larger images by a shape, with
// click and hover sounds, an overlay image, an enabled switch and the
// hotkey label.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>

struct KelSoundInstance;
struct TSprite;

class CBMClipButtonControl : public CBMControl {
public:
    // A rectangle shape of (x2 − x1) × (y2 − y1) laid at (x1, y1); the looks
    // as (image, list) pairs, image -1 for none.
    CBMClipButtonControl(int x1, int y1, int x2, int y2, int normalImage, int normalList, int highlightImage,
                         int highlightList, int pressedImage, int pressedList, int disabledImage, int disabledList);
    // A copy of the shape laid at (x, y).
    CBMClipButtonControl(const TSprite* shape, int x, int y, int normalImage, int normalList, int highlightImage,
                         int highlightList, int pressedImage, int pressedList, int disabledImage, int disabledList);
    ~CBMClipButtonControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;
    virtual void SetEnabled(int enabled);

    // A look whose image is -1 keeps what it had.
    void SetLooks(int normalImage, int normalList, int highlightImage, int highlightList, int pressedImage,
                  int pressedList, int disabledImage, int disabledList);
    // The picture drawn over the look at the control's position.
    void SetImage(int image, int list);
    void SetClickSound(int sound0, int sound1, int sound2, int variant);
    void SetHoverSound(int sound0, int sound1, int sound2, int variant);

    const TSprite* LookSprite(int look) const { return look >= 0 && look < 4 ? m_looks[look].sprite : nullptr; }
    const TSprite* Overlay() const { return m_overlay; }
    int Enabled() const { return m_enabled; }

private:
    struct ClippedLook {
        TSprite* sprite = nullptr;
        int32_t capacity = 0;
    };

    // The look drawn in the state, null when none.
    const TSprite* ChooseLook(int state) const;
    void ReleaseOverlay();

    ClippedLook m_looks[4];
    TSprite* m_overlay = nullptr;
    int32_t m_overlayList = -1;
    int32_t m_overlayImage = -1;
    int32_t m_overlayHandle = -1;
    int32_t m_enabled = 1;
    TSprite* m_shape = nullptr;
    int32_t m_clipX = 0;
    int32_t m_clipY = 0;
    int32_t m_clickSound[4] = {-1, -1, -1, -1};
    KelSoundInstance* m_clickInstance = nullptr;
    uint8_t m_hovering = 0;
    int32_t m_hoverSound[4] = {-1, -1, -1, -1};
    KelSoundInstance* m_hoverInstance = nullptr;
};
