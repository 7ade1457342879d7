// Gauges that show a number as part of a picture: the value bar tiles its
// image across its width and cuts the last copy to the value; the effect bar
// draws its image through the energy-bar effect; the level gauge shows the
// lowest rows of its image in proportion to a percentage. Plates build them
// in code.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <memory>

class CEffectEnergyBar;
struct TSprite;

class CBMValueBarControl : public CBMControl {
public:
    // A width of -1 takes the image's.
    CBMValueBarControl(int image, int list, int width, int mode);
    ~CBMValueBarControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    virtual void SetRange(int a, int b);
    virtual void SetValue(int value);

    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    int Value() const { return m_value; }
    int FullCopies() const { return m_fullCopies; }
    const TSprite* CutCopy() const { return m_cut; }
    const char* BarTooltip() const { return m_barTooltip; }

private:
    const TSprite* Image() const;

    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_value = 100;
    int32_t m_fullCopies = 0;
    int32_t m_list;
    int32_t m_slot = -1;
    int32_t m_mode;
    TSprite* m_cut = nullptr;
    char m_barTooltip[64] = {};
};

class CBMEffectBarControl : public CBMControl {
public:
    CBMEffectBarControl(int image, int list);
    ~CBMEffectBarControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    virtual void SetRange(int a, int b);
    virtual void SetValue(int value);

    int Value() const { return m_value; }

private:
    const TSprite* Image() const;

    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_value = 100;
    std::unique_ptr<CEffectEnergyBar> m_effect;
    int32_t m_list;
    int32_t m_slot = -1;
};

class CBMLevelGaugeControl : public CBMControl {
public:
    CBMLevelGaugeControl(int image, int list, int mode);
    ~CBMLevelGaugeControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    virtual void SetPercent(int percent);

    int Percent() const { return m_percent; }
    const TSprite* Copy() const { return m_copy; }

private:
    const TSprite* Image() const;

    int32_t m_percent = 100;
    int32_t m_list;
    int32_t m_slot = -1;
    int32_t m_mode;
    TSprite* m_copy = nullptr;
};
