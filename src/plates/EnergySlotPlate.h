// The HUD bar at the bottom of the game screen: twelve buttons (the
// character windows, the quick-item pages, the minimap, the main menu, the
// pause, the research plate, the diary and fight mode) and the gauges of the
// current party member. A right click switches between the full bar and a
// screen-wide strip. The name and gauge of the creature under the mouse
// live here too.
#pragma once

#include "core/Hook.h"
#include "graphics/PreparedString.h"
#include "plates/FormPlate.h"
#include "plates/InventoryView.h"
#include "plates/PlateImage.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBMControl;
class CBMValueBarControl;
class CEffectEnergyBar;

constexpr char kEnergySlotPlateName[] = "EnergySlotPlate";
constexpr char kEnergySlotLayout[] = "energyplate.bmg";
constexpr int kEnergySlotPlateLayer = 2;
constexpr int kEnergySlotWidth = 660;
constexpr int kEnergySlotHeight = 101;
constexpr int kEnergySlotStripHeight = 8;
constexpr int kEnergySlotCount = 12;
constexpr int kEnergySlotGaugeCount = 8;
constexpr int32_t kEnergySlotList = 8;

// HUD action values.
enum : int32_t {
    kHudInventory = 0,
    kHudShield = 1,
    kHudStatus = 2,
    kHudPotions = 3,
    kHudWeapons = 4,
    kHudSpells = 5,
    kHudMinimap = 6,
    kHudMenu = 7,
    kHudPause = 8,
    kHudResearch = 9,
    kHudDiary = 10,
    kHudFight = 11,
};

// What the HUD opens above the panels' floor.
struct TEnergySlotHooks {
    static constexpr char kHookTable[] = "energy slots";
    KEL_HOOK(toggleMinimap, void());
    // Saves the screenshot and the thumbnail and opens the main menu when
    // it exists and is not open.
    KEL_HOOK(openMainMenu, void());
    // Opens the diary at its last page when it exists and is not open.
    KEL_HOOK(openDiary, void());
};
extern TEnergySlotHooks g_EnergySlotHooks;

// (1000 L² − 1000) L / 3: the experience that reaching level L takes.
int64_t ExperienceThreshold(int32_t level);

class CEnergySlotPlate : public CPlate {
public:
    CEnergySlotPlate();
    ~CEnergySlotPlate() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    // The button of the action value, null for others.
    CBMControl* GetSlotButton(int32_t action) const;
    void SetSlotState(int32_t action, int32_t state);
    // The four looks as (image, list) pairs; image -1 keeps a look.
    void SetSlotIcon(int32_t action, int32_t image1, int32_t list1, int32_t image2, int32_t list2, int32_t image3,
                     int32_t list3, int32_t image4, int32_t list4);
    bool IsMinimized() const { return m_current == &m_strip; }
    // Gauges by object id: 12 to 16 full, 1 to 3 of the strip (as 17 to 19).
    CBMValueBarControl* Gauge(int index) const { return m_gauges[index]; }

    // The HUD's click handler (data: the plate, value: the action).
    static void Action(void* plate, int32_t argument, intptr_t value);

private:
    void Switch();
    void SetGauges();

    CFormPlate m_full;
    CFormPlate m_strip;
    CFormPlate* m_current = &m_full;
    CBMValueBarControl* m_gauges[kEnergySlotGaugeCount] = {};
    CPartyInventoryView m_partyView;
    CPlateImage m_mask;
};

CEnergySlotPlate* FindEnergySlotPlate();
// Unless the bar exists, adds it to layer 2 at the bottom centre.
void OpenEnergySlotPlate();
// `CEnergySlotPlate::SetSlotIcon` on the open bar with four pictures of
// one list.
void SetEnergySlotIcon(int32_t action, int32_t image1, int32_t list, int32_t image2, int32_t image3, int32_t image4);
// The object type's four pictures in its own list on the bar's button.
void SetEnergySlotItemIcon(int32_t action, int32_t objectType);

// The name and health gauge of the creature under the mouse, at the top of
// the screen. It takes no input.
class CMonsterInfoPlate : public CInputlessPlate {
public:
    CMonsterInfoPlate();
    ~CMonsterInfoPlate() override;

    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    // A null text clears it; the value is clamped to 0..100.
    void Show(const char* text, int32_t value);
    const char* Text() const { return m_text.get(); }
    int32_t Value() const { return m_value; }

private:
    std::unique_ptr<CBMValueBarControl> m_gauge;
    std::unique_ptr<char[]> m_text;
    CPreparedString m_prepared;
    int32_t m_value = 100;
};

constexpr char kMonsterInfoPlateName[] = "MonsterInfoPlate";
CMonsterInfoPlate* FindMonsterInfoPlate();
void ShowMonsterInfo(const char* text, int32_t value);

// Small value bars at given screen points, each an energy-bar effect over
// image 38 (or 45, the alternate) of list 3. It takes no input.
class CEnergyPlate : public CInputlessPlate {
public:
    CEnergyPlate();
    ~CEnergyPlate() override;

    void Update(int) override {}
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    // The first free entry, or a new one; at (0, 0), full and visible.
    int32_t AddBar(int32_t alternate);
    // Out-of-range or free indices are ignored.
    void SetBarPosition(int32_t index, int32_t x, int32_t y);
    void SetBarValue(int32_t index, int32_t value);
    void SetBarVisible(int32_t index, int32_t visible);
    void RemoveBar(int32_t index);
    // Null for an out-of-range or free index.
    struct TBar {
        int32_t x = 0;
        int32_t y = 0;
        int32_t value = 100;
        int32_t visible = 1;
        int32_t used = 0;
        std::unique_ptr<CEffectEnergyBar> effect;
    };
    const TBar* Bar(int32_t index) const;
    int32_t Capacity() const { return int32_t(m_bars.size()); }

private:
    TBar* UsedBar(int32_t index);

    // Each bar stays at its address: the effect points at its value.
    std::vector<std::unique_ptr<TBar>> m_bars;
    CPlateImage m_images[2];
};
