/*
 * Runs three item skills on the hero's inventory, which each operation opens through
 * THeroInventory and gives back when done. Arming and using are separate steps: CanArm or a first
 * Use picks the item and its icon, and later calls consume one item and apply the effect. How
 * strong an effect is comes from property tables read at the skill's level. Poison outlives its
 * item as per-weapon charge records, filled by ApplyPoison and drained by UsePoisonCharge. Each
 * skill saves its base part first and then its own integers, and Load must read them back in the
 * same order.
 */
#include "rules/ThiefSkills.h"
#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "objects/Inventory.h"
#include "objects/InventoryItem.h"
#include "objects/ObjectManager.h"
#include "rules/SkillBar.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "world/ObjectSemantics.h"
#include "world/PropertyLists.h"

#include <algorithm>

namespace {

constexpr int32_t kWeaponSlotNumber = 3;
constexpr int kWeaponClassSemantic = 20;
constexpr int kPoisonSemantic = 17;
constexpr int32_t kLastPickPictures[4] = {785, 790, 795, 800};
constexpr int32_t kLastPickFrames = 3;

// Goes through PutLE32 so that the saved bytes are little-endian whatever the machine.
void PutThiefInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

// Checks that four bytes are there before reading them; the text tells RequireBytes which field
// was being read.
int32_t GetThiefInt(TSaveStream& stream, const char* what)
{
    uint8_t bytes[4];
    stream.RequireBytes(sizeof bytes, what);
    stream.Read(bytes, sizeof bytes);
    return GetLE32(bytes);
}

// The hero's inventory for one operation, released when it goes.
class THeroInventory {
public:
    THeroInventory() : m_inventory(g_SkillHooks.heroInventory()) {}
    ~THeroInventory() { Release(); }
    THeroInventory(const THeroInventory&) = delete;
    THeroInventory& operator=(const THeroInventory&) = delete;
    TInventory* operator->() const { return m_inventory; }
    explicit operator bool() const { return m_inventory != nullptr; }
    void Changed() { m_changed = true; }
    // Clearing the pointer makes a second call harmless, so an early Release and the destructor
    // can both run. After it the object tests false, and CountOf gives 0.
    void Release()
    {
        if (m_inventory)
            ReleaseInventory(m_inventory, m_changed);
        m_inventory = nullptr;
    }

private:
    TInventory* m_inventory;
    bool m_changed = false;
};

// Consumes one item of the class; false when none could be.
bool ConsumeOne(THeroInventory& inventory, int32_t itemClass)
{
    if (!inventory || !inventory->ConsumeItemOfType(itemClass))
        return false;
    inventory.Changed();
    return true;
}

int32_t CountOf(const THeroInventory& inventory, int32_t itemClass)
{
    return inventory ? inventory->CountItemsOfType(itemClass) : 0;
}

void ArmThis(const CSkill& skill)
{
    g_SkillHooks.setArmedSkill(skill.code);
}

void HidePage(int32_t page)
{
    if (g_SkillBar)
        g_SkillBar->SetPageValue(page, 0);
}

} // namespace

void SaySkillText(int32_t id)
{
    g_SkillHooks.say(SkillText(id));
}

void FloatSkillText(int32_t id)
{
    g_SkillHooks.floatText(SkillText(id));
}

// The level is clamped first and then divided by the step, so a level out of range reads the first
// or last step instead of an index outside the table.
int32_t SkillTableValue(const char* table, const CSkill& skill)
{
    return g_PropertyLists.ValueAt(table, std::clamp(skill.level, 0, kSkillMaxLevel) / kSkillLevelStep);
}

int32_t ClassSemantic(int32_t itemClass, int bit)
{
    // A class number outside the manager's list, including the -1 used for "no item", gives 0 and
    // never reaches Parent.
    if (!g_ObjectManager || itemClass < 0 || itemClass >= g_ObjectManager->ParentCount())
        return 0;
    return GetObjectSemantic(g_ObjectManager->Parent(itemClass).defaults, bit);
}

// The first entry in the weapon slot decides and the scan stops there.
int32_t HeroWeaponClass(const TInventory& inventory)
{
    for (int32_t i = 0; i < inventory.EntryCount(); ++i) {
        const TInventoryItem& item = inventory.Item(i);
        if (item.slot == kWeaponSlotNumber)
            return GetObjectSemantic(item.semantics, kWeaponClassSemantic);
    }
    return -1;
}

int32_t LastPoisonClass(const TInventory& inventory)
{
    int32_t found = -1;
    for (int32_t i = 0; i < inventory.EntryCount(); ++i) {
        const TInventoryItem& item = inventory.Item(i);
        // An item counts as a poison when semantic 17 holds the value 17 itself. The scan does not
        // stop at a match, so with poisons at entries 2 and 5 the class of entry 5 is returned.
        if (GetObjectSemantic(item.semantics, kPoisonSemantic) == kPoisonSemantic)
            found = item.objectType;
    }
    return found;
}

// ---- Lock picks

void CLockpickSkill::Use()
{
    // Nothing is consumed here; a pick is spent only in UseLockPick.
    if (HasLockPick())
        ArmSpellType(kLockpickSpellType);
    else
        SaySkillText(482);
}

void CLockpickSkill::ApplyLevel()
{
    ApplySpellLevel(*this, kLockpickSpellType);
}

int CLockpickSkill::HasLockPick()
{
    // Without a chosen pick item or a pending spell the answer is 0, and the inventory is not
    // opened at all.
    if (lockPickItem == -1 || !g_SkillHooks.pendingSpell)
        return 0;
    THeroInventory inventory;
    return inventory && inventory->FindItemOfType(lockPickItem) >= 0 && inventory->CountItemsOfType(lockPickItem) > 0
               ? 1
               : 0;
}

// Spends one pick and returns 1 if there was one to spend. Arm runs before the checks, so it
// happens on the failing paths too.
int CLockpickSkill::UseLockPick()
{
    Arm();
    if (lockPickItem == -1 || !g_SkillHooks.pendingSpell) {
        SaySkillText(481);
        return 0;
    }
    THeroInventory inventory;
    if (!ConsumeOne(inventory, lockPickItem)) {
        // The inventory is given back before the text is said. Forgetting the item makes the next
        // call stop at the first check with text 481.
        inventory.Release();
        lockPickItem = -1;
        SaySkillText(480);
        return 0;
    }
    // The count is taken after the consumption, so 0 means that the last pick has just gone: the
    // slot gets its closing pictures and the skill is disarmed. The call still returns 1, since
    // this pick was used.
    if (CountOf(inventory, lockPickItem) == 0) {
        g_SkillHooks.setSlotIcon(kArmedSlot, kLastPickPictures, kLastPickFrames);
        g_SkillHooks.setArmedSkill(-1);
    }
    return 1;
}

void CLockpickSkill::Save(TSaveStream& stream) const
{
    CSkill::Save(stream);
    PutThiefInt(stream, lockPickItem);
}

void CLockpickSkill::Load(TSaveStream& stream)
{
    CSkill::Load(stream);
    lockPickItem = GetThiefInt(stream, "the lock-pick item");
}

// ---- Traps

int CBoobyTrapSkill::CanArm()
{
    // A kind of 0 makes the next Use a selection instead of a placement. The result is 0 because
    // arming is left to that Use, once a trap has been picked on the page.
    trapKind = 0;
    if (g_SkillSet)
        g_SkillSet->HideSkillPages();
    if (g_SkillBar)
        g_SkillBar->SetPageValue(kTrapPage, 1);
    return 0;
}

void CBoobyTrapSkill::Use(int32_t kind, int32_t itemClass)
{
    // With no kind chosen yet, the arguments are stored, the icon is set and the skill is armed,
    // but no trap is placed. Once a kind is set the arguments are ignored and the stored pair is
    // used, which is why the plain Use() can pass the fields back in.
    if (trapKind == 0) {
        trapItem = itemClass;
        trapKind = kind;
        g_SkillHooks.setSlotItemIcon(kArmedSlot, itemClass);
        HidePage(kTrapPage);
        ArmThis(*this);
        return;
    }
    THeroInventory inventory;
    if (!ConsumeOne(inventory, trapItem)) {
        inventory.Release();
        trapItem = -1;
        SaySkillText(459);
        return;
    }
    const int32_t level = SkillTableValue("BoobyTrapLevel", *this);
    // The arguments after the kind are damage, level, count and hit points. Kind 1 fills in only
    // damage, kind 2 damage and count, kind 3 hit points; the rest stay 0.
    switch (trapKind) {
    case 1:
        g_SkillAgentHooks.placeTrap(1, SkillTableValue("SpiderMineDamage", *this), level, 0, 0);
        FloatSkillText(460);
        break;
    case 2:
        // The count is the table's first value whatever the level.
        g_SkillAgentHooks.placeTrap(2, SkillTableValue("TrailBombDamage", *this), level,
                                    g_PropertyLists.ValueAt("AmountOfTrailBombs", 0), 0);
        FloatSkillText(461);
        break;
    case 3:
        g_SkillAgentHooks.placeTrap(3, 0, level, 0, SkillTableValue("ScorpionHitpoints", *this));
        FloatSkillText(462);
        break;
    default:
        break;
    }
    // Must be read before Release, because CountOf gives 0 for a released inventory and every trap
    // would then look like the last one.
    const int32_t left = CountOf(inventory, trapItem);
    inventory.Release();
    if (left == 0)
        Arm();
}

void CBoobyTrapSkill::Save(TSaveStream& stream) const
{
    CSkill::Save(stream);
    PutThiefInt(stream, trapKind);
}

void CBoobyTrapSkill::Load(TSaveStream& stream)
{
    CSkill::Load(stream);
    trapKind = GetThiefInt(stream, "the trap kind");
}

// ---- Weapon poisons

int CPoisonWeaponSkill::CanArm()
{
    // The old choice is dropped first, so a failed search leaves no poison selected. The inner
    // block gives the inventory back before any text or icon is set.
    poisonItem = -1;
    int32_t found = -1;
    {
        THeroInventory inventory;
        if (inventory)
            found = LastPoisonClass(*inventory.operator->());
    }
    if (found == -1) {
        SaySkillText(467);
        g_SkillHooks.setArmedSkill(-1);
        return 0;
    }
    if (g_SkillSet)
        g_SkillSet->HideSkillPages();
    SelectPoison(found);
    return 1;
}

void CPoisonWeaponSkill::SelectPoison(int32_t itemClass)
{
    poisonItem = itemClass;
    g_SkillHooks.setSlotItemIcon(kArmedSlot, itemClass);
    HidePage(kPoisonPage);
    ArmThis(*this);
}

// Applies the selected poison, then brings the slot in line with what is left: the quick bar is
// reset after the last one, otherwise the item's icon is set again.
void CPoisonWeaponSkill::Use()
{
    if (poisonItem == -1)
        return;
    {
        THeroInventory inventory;
        if (CountOf(inventory, poisonItem) == 0) {
            poisonItem = -1;
            return;
        }
    }
    // The block above has already released its inventory, as ApplyPoison opens its own.
    // ApplyPoison may set poisonItem to -1, so the field is tested again afterwards.
    ApplyPoison();
    THeroInventory inventory;
    if (poisonItem != -1 && CountOf(inventory, poisonItem) == 0) {
        inventory.Release();
        if (g_SkillSet)
            g_SkillSet->ResetQuickBar();
        else
            g_SkillHooks.setArmedSkill(-1);
        poisonItem = -1;
    } else if (poisonItem != -1) {
        g_SkillHooks.setSlotItemIcon(kArmedSlot, poisonItem);
    }
}

void CPoisonWeaponSkill::ApplyLevel()
{
    // Only a sound is needed: the charges are looked up from the level when poison is applied, and
    // existing records keep what they were given.
    MakeSound(404);
}

// Puts one poison on the equipped weapon. The weapon is checked before anything is consumed, so a
// hero without one loses no item.
void CPoisonWeaponSkill::ApplyPoison()
{
    THeroInventory inventory;
    const int32_t weapon = inventory ? HeroWeaponClass(*inventory.operator->()) : -1;
    if (weapon == -1) {
        inventory.Release();
        SaySkillText(463);
        return;
    }
    // The strength comes from the class defaults of the poison, limited to 0..99, and is copied
    // into the record, so it no longer depends on the item.
    const int32_t strength = std::clamp(ClassSemantic(poisonItem, 0), 0, 99);
    if (!ConsumeOne(inventory, poisonItem)) {
        inventory.Release();
        poisonItem = -1;
        SaySkillText(464);
        return;
    }
    inventory.Release();
    const int32_t charges = SkillTableValue("ThiefPoisonPerWeapon", *this);
    // A weapon class that already has a record is refreshed in place, even when its charges have
    // run out, which keeps one record per class. Charges are set, not added: 3 left with a table
    // value of 10 makes 10.
    for (TPoisonRecord& record : poisonRecords) {
        if (record.weaponClass == weapon) {
            record.charges = charges;
            record.strength = strength;
            FloatSkillText(465);
            return;
        }
    }
    TPoisonRecord* slot = nullptr;
    // A used-up record of another weapon is taken over before the list grows; if several are
    // empty, the last one is used.
    for (TPoisonRecord& record : poisonRecords)
        if (record.charges <= 0)
            slot = &record;
    if (!slot) {
        if (int32_t(poisonRecords.size()) >= kMaxPoisonRecords)
            return;
        slot = &poisonRecords.emplace_back();
    }
    *slot = {charges, weapon, strength};
    FloatSkillText(466);
}

// Takes one charge from the equipped weapon's record. With 3 charges, three calls return 1 and the
// fourth returns 0. The strength is written only when 1 is returned.
int CPoisonWeaponSkill::UsePoisonCharge(int32_t* strength)
{
    int32_t weapon = -1;
    {
        THeroInventory inventory;
        if (inventory)
            weapon = HeroWeaponClass(*inventory.operator->());
    }
    if (weapon == -1)
        return 0;
    for (TPoisonRecord& record : poisonRecords) {
        if (record.weaponClass != weapon)
            continue;
        if (record.charges <= 0)
            return 0;
        --record.charges;
        *strength = record.strength;
        int32_t x = 0, y = 0, z = 0;
        if (g_SkillHooks.heroPosition(&x, &y, &z))
            PlaySound(x, y, z, 0);
        return 1;
    }
    return 0;
}

void CPoisonWeaponSkill::GetWeaponPoison(int32_t* strength, int32_t* charges, int32_t weaponClass)
{
    *strength = 0;
    *charges = 0;
    // A class of -1 asks for the weapon in the hero's hand. Both outputs are already 0, so every
    // path without a charged record reports no poison.
    if (weaponClass == -1) {
        THeroInventory inventory;
        if (inventory)
            weaponClass = HeroWeaponClass(*inventory.operator->());
    }
    if (weaponClass == -1)
        return;
    for (const TPoisonRecord& record : poisonRecords) {
        if (record.weaponClass == weaponClass && record.charges >= 1) {
            *strength = record.strength;
            *charges = record.charges;
            return;
        }
    }
}

void CPoisonWeaponSkill::Save(TSaveStream& stream) const
{
    CSkill::Save(stream);
    // The count comes before the selected item, and the records follow as charges, weapon class
    // and strength.
    PutThiefInt(stream, int32_t(poisonRecords.size()));
    PutThiefInt(stream, poisonItem);
    for (const TPoisonRecord& record : poisonRecords)
        for (int32_t value : {record.charges, record.weaponClass, record.strength})
            PutThiefInt(stream, value);
}

void CPoisonWeaponSkill::Load(TSaveStream& stream)
{
    CSkill::Load(stream);
    const int32_t count = GetThiefInt(stream, "the poison record count");
    poisonItem = GetThiefInt(stream, "the poison item");
    // A count outside 0..256 is handed to RequireBytes as a size of -1, leaving the refusal to the
    // same check that handles a short stream.
    if (count < 0 || count > kMaxPoisonRecords)
        stream.RequireBytes(-1, "the poison record count");
    // Asks for all records at once before the old list is cleared; at 12 bytes each, 256 records
    // need 3072 bytes.
    stream.RequireBytes(int64_t(count) * int64_t(sizeof(TPoisonRecord)), "the poison records");
    poisonRecords.clear();
    for (int32_t i = 0; i < count; ++i) {
        TPoisonRecord record;
        record.charges = GetThiefInt(stream, "a poison record");
        record.weaponClass = GetThiefInt(stream, "a poison record");
        record.strength = GetThiefInt(stream, "a poison record");
        poisonRecords.push_back(record);
    }
}
