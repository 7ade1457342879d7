// The skill bar: a column of buttons per skill group with a button for
// every learnt skill, the armed-skill button and three tool buttons, laid
// out at the right edge of the screen. The skills reach the bar through
// `CSkillBarControl`; the program gives them one over the quick bar's form,
// a test a recording one.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CBMFloatFormControl;
class TInventory;

constexpr int32_t kArmedSkillButton = 8758;
constexpr int32_t kFirstToolButton = 8759;
constexpr int32_t kLastToolButton = 8761;
// The class of the items the tool buttons set down or use.
constexpr int32_t kToolItemClass = 5295;
// Pages of the bar: the skill groups' pages from 10 on.
constexpr int32_t kSkillPageBase = 10;
constexpr int32_t kTrapPage = 4;
constexpr int32_t kPoisonPage = 5;
constexpr int32_t kShapePage = 6;
// The button grid and its anchor at the screen's right bottom.
constexpr int32_t kSkillBarPitch = 49;
constexpr int32_t kSkillBarBottom = 128;

// One look of a button: a flag, a picture and its frame count.
struct TSkillButtonLook {
    int32_t flag;
    int32_t picture;
    int32_t frames;
};

class CSkillBarControl {
public:
    virtual ~CSkillBarControl() = default;
    virtual bool HasButton(int32_t key) const = 0;
    virtual void AddButton(int32_t key, const TSkillButtonLook looks[4], const char* tooltip, int32_t page) = 0;
    virtual void PlaceButton(int32_t key, int32_t x, int32_t y) = 0;
    virtual void SetButtonCount(int32_t key, int32_t count) = 0;
    virtual void SetTooltip(int32_t key, const char* tooltip) = 0;
    virtual void RemoveButton(int32_t key) = 0;
    // A page's value (1 shown, 0 hidden), -1 when the page has no entry.
    virtual int32_t PageValue(int32_t page) = 0;
    virtual void SetPageValue(int32_t page, int32_t value) = 0;
    virtual int32_t ScreenWidth() const = 0;
    virtual int32_t ScreenHeight() const = 0;
};

// The bar the skills draw on; null when there is none (nothing is drawn).
extern CSkillBarControl* g_SkillBar;

// The bar over a float form: buttons are its icons, pages its entries.
class CFormSkillBar : public CSkillBarControl {
public:
    explicit CFormSkillBar(CBMFloatFormControl* (*form)()) : m_form(form) {}
    bool HasButton(int32_t key) const override;
    void AddButton(int32_t key, const TSkillButtonLook looks[4], const char* tooltip, int32_t page) override;
    void PlaceButton(int32_t key, int32_t x, int32_t y) override;
    void SetButtonCount(int32_t key, int32_t count) override;
    void SetTooltip(int32_t key, const char* tooltip) override;
    void RemoveButton(int32_t key) override;
    int32_t PageValue(int32_t page) override;
    void SetPageValue(int32_t page, int32_t value) override;
    int32_t ScreenWidth() const override;
    int32_t ScreenHeight() const override;

private:
    CBMFloatFormControl* (*m_form)();
};

// What the tool buttons reach above the rules: the player's region block
// and the message layer's requests for the hero.
struct TSkillToolHooks {
    static constexpr char kHookTable[] = "skill tools";
    // The player's region-block flag: the tools refuse while it is set.
    KEL_HOOK(regionBlocked, bool());
    // The hero uses the entry of its inventory.
    KEL_HOOK(useItem, void(TInventory& inventory, int32_t entry, int32_t hero));
    // The entry leaves the inventory.
    KEL_HOOK(removeItem, void(TInventory& inventory, int32_t entry));
    // The hero goes to use the world object at the world point with its key.
    KEL_HOOK(useObject, void(int32_t hero, int32_t x, int32_t y, int32_t key));
};
extern TSkillToolHooks g_SkillToolHooks;
