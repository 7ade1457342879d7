// A character picture made of six animation sets (multicontrols of a
// layout file): it plays a healing or damage animation when the value it
// watches rises or falls, a cast animation on request, and enter and
// selected animations under the mouse.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>

class CBMMultiControl;

class CPortraitControl : public CBMControl {
public:
    enum : int32_t { kNormal = 0, kHealing = 1, kDamage = 2, kCast = 3 };
    enum : int { kNormalSet, kHealingSet, kDamageSet, kCastSet, kEnterSet, kSelectedSet, kSetCount };

    // The multicontrols "<base> Normal", "<base> Healing", "<base> Damage",
    // "<base> Cast", "<base> Enter" and "<base> Selected" of the file; a
    // missing one stays empty.
    CPortraitControl(const char* file, const char* baseName);
    ~CPortraitControl() override;

    // A new value selects its picture in all six sets; after the first
    // value, a rise plays healing and a fall damage.
    void SetValue(int32_t value);
    // 0 normal, 1 healing, 2 damage, 3 cast.
    void SetState(int32_t state);

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    int32_t State() const { return m_state; }
    int32_t Value() const { return m_value; }
    bool IsHoveredOver() const { return m_hovered != 0; }
    bool IsSelected() const { return m_selected != 0; }
    CBMMultiControl* Set(int index) const { return m_sets[index]; }
    CBMMultiControl* Current() const { return m_current; }
    // Enter while hovered, else selected while selected, else the current.
    CBMMultiControl* Shown() const;

private:
    // Refreshes the animation until it reports its end; a bounded number of
    // times, since an animation that is not due yet reports nothing.
    static void RunToEnd(CBMMultiControl* animation);
    void Switch(CBMMultiControl* wanted);

    CBMMultiControl* m_sets[kSetCount] = {};
    int32_t m_state = kNormal;
    int32_t m_hovered = 0;
    int32_t m_selected = 0;
    int32_t m_value = -1;
    CBMMultiControl* m_current = nullptr;
};
