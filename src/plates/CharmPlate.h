// The weapon-charming window: one equipped item, its name and the charms it
// carries; a charm object dropped on it adds its charm while the item has
// room for it (the hero's WeaponCharming level and the item's charm slots
// decide how many).
#pragma once

#include "plates/ControlPlate.h"
#include "plates/Plate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CItemStatistic;
class TInventory;

constexpr int32_t kCharmPlateWidth = 187;
constexpr int32_t kCharmPlateHeight = 230;
constexpr int32_t kWeaponCharmingSkill = 92;
constexpr int32_t kMaxCharms = 5;
// The object function (semantic 17) of a charm.
constexpr int32_t kCharmFunction = 30;

// The charms an item can carry: min(level / 20 + 1, 5, slots); 0 when the
// skill is not learnt (level -1).
int32_t AllowedCharms(int32_t skillLevel, int32_t charmSlots);

class CCharmPlate : public CPlate {
public:
    CCharmPlate();
    ~CCharmPlate() override;

    // The item of the inventory whose statistic has that index.
    void SetItem(int32_t list, int32_t inventoryId, int32_t statistic);
    // False when the item is gone or carries the allowed number already.
    bool AddCharm(int32_t charmId);

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override { return m_control ? m_control->HitTest(x, y) : 0; }
    int IsDragArea(int, int) override { return 1; }
    int MouseMove(int x, int y) override { return m_control ? m_control->MouseMove(x, y) : 0; }
    int MouseDown(int button, int x, int y) override { return m_control ? m_control->MouseDown(button, x, y) : 0; }
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int key, int modifiers) override { return m_control ? m_control->KeyDown(key, modifiers) : 0; }
    int Char(int character, intptr_t lParam) override { return m_control ? m_control->Char(character, lParam) : 0; }
    int KeyUp(int key, int modifiers) override { return m_control ? m_control->KeyUp(key, modifiers) : 0; }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    int32_t Allowed() const { return m_allowed; }
    int32_t Entry() const { return m_entry; }
    const std::string& ItemName() const { return m_name; }
    int32_t CharmCount() const { return int32_t(m_charms.size()); }
    const std::string& CharmName(int32_t i) const { return m_charms[size_t(i)].name; }
    // The charm's place in the plate for the allowed number n.
    static void CharmPosition(int32_t n, int32_t i, int32_t* x, int32_t* y);

private:
    struct Charm {
        std::string name;
        int32_t picture = -1;
    };
    CItemStatistic* Statistic();
    void ReadCharms();
    void ReleaseAll();

    std::unique_ptr<CControlPlate> m_control;
    TInventory* m_inventory = nullptr;
    int32_t m_version = -1;
    int32_t m_statistic = -1;
    int32_t m_entry = -1;
    int32_t m_allowed = 0;
    int32_t m_slotPicture = -1;
    std::string m_name;
    std::vector<Charm> m_charms;
};
