// The thief's three item skills: lock picks, traps and weapon poisons, each
// working with items of the hero's inventory.
#pragma once

#include "rules/Skill.h"

#include <vector>

constexpr int32_t kSkillPoisonweapon = 34;
constexpr int32_t kSkillBoobytrap = 36;
constexpr int32_t kSkillLockpick = 39;
constexpr int32_t kLockpickSpellType = 40;
// Bounds of the saved poison records.
constexpr int32_t kMaxPoisonRecords = 256;

class CLockpickSkill : public CSkill {
public:
    void Use() override;
    void ApplyLevel() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    int HasLockPick();
    int UseLockPick();

    int32_t lockPickItem = -1;
};

class CBoobyTrapSkill : public CSkill {
public:
    void Use() override { Use(trapKind, trapItem); }
    int CanArm() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    void Use(int32_t kind, int32_t itemClass);

    int32_t trapKind = 0;
    int32_t trapItem = -1;
};

struct TPoisonRecord {
    int32_t charges;
    int32_t weaponClass;
    int32_t strength;
};
static_assert(sizeof(TPoisonRecord) == 12);

class CPoisonWeaponSkill : public CSkill {
public:
    void Use() override;
    int CanArm() override;
    void ApplyLevel() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    void SelectPoison(int32_t itemClass);
    void ApplyPoison();
    int UsePoisonCharge(int32_t* strength);
    void GetWeaponPoison(int32_t* strength, int32_t* charges, int32_t weaponClass);

    std::vector<TPoisonRecord> poisonRecords;
    int32_t poisonItem = -1;
};

class TInventory;
// The weapon class of the hero's equipped weapon in the inventory, -1 none.
int32_t HeroWeaponClass(const TInventory& inventory);
// The class of the last poison in the inventory, -1 none.
int32_t LastPoisonClass(const TInventory& inventory);
// Saying and floating a text of group 10000.
void SaySkillText(int32_t id);
void FloatSkillText(int32_t id);
// A semantic of an item class's defaults, 0 for no such class.
int32_t ClassSemantic(int32_t itemClass, int bit);
// A parameter table's value at a skill's step.
int32_t SkillTableValue(const char* table, const CSkill& skill);
