#include "rules/SkillSet.h"
#include "core/GlobalVars.h"
#include "world/ObjectSeams.h"

#include <strings.h>

#include <algorithm>

CSkillSet* g_SkillSet = nullptr;

namespace {

// Index = id - 1.
const char* const kSkillNames[kSkillCount] = {
    "Spikes", "Cage", "Explode", "Telekinesis", "DiscsOfDeath", "Magicattractor", "HardenedWall", "Polymorph",
    "Wizardeye", "Healing", "Fear", "Bodyshield", "Strength", "Magicshield", "Bless", "Invisibility",
    "Meteorstrike", "Sparks", "Lightning", "Poisoncloud", "Freeze", "Wallofsmoke", "Meteorshower", "Elementalstrike",
    "Summonrats", "Summonskeleton", "Banish", "Drainlife", "Summondemonicaide", "Resurrect", "SummonedShields",
    "Summonmimic", "Backstabbing", "Poisonweapon", "Detecttraps", "Boobytrap", "Running", "Hideinshadows", "Lockpick",
    "Pickpocket", "Identify", "Alchemy", "MonsterIdentification", "TrueSight", "Poisonousbody", "Blind", "Curse",
    "NecroShift", "Charm", "Merchant", "Leadership", "Rangersight", "Survival", "Shapeshift", "Wisdom", "Antimagic",
    "TeleportJump", "VoraneDeath", "Ghost", "MassDomination", "LightOfHeaven", "VoraneEye", "Timestop", "DragonBreath",
    "Sword", "Mace", "Axe", "Hammer", "Spear", "Bow", "Crossbow", "Shield",
    "IncreasedRange", "Accuracy", "PoisonedArrows", "FrostArrows", "ExplosiveArrows", "SplittingArrows",
    "PiercingArrows", "BlockArrows", "Stun", "IncreasedDamage", "IncreasedDefense", "PoisonDamage", "FireDamage",
    "LightningDamage", "Rush", "Repair", "Sanctuary", "Berserk", "FeignDeath", "WeaponCharming", "WarriorPrayer",
    "WarriorSidekick", "WarriorTactics", "SpiritualDamage",
};

int32_t* GlobalSkillLevel(const char* name)
{
    CSkill* skill = g_SkillSet ? g_SkillSet->FindSkillByName(name) : nullptr;
    return skill ? &skill->level : nullptr;
}

bool ItemSkill(const CSkill* skill, TItemSkill* out)
{
    if (!skill)
        return false;
    *out = {skill->code, skill->minLevel, skill->levelStep};
    return true;
}

bool ItemSkillByName(const char* name, TItemSkill* out)
{
    return ItemSkill(g_SkillSet ? g_SkillSet->FindSkillByName(name) : nullptr, out);
}

bool ItemSkillByCode(int32_t code, TItemSkill* out)
{
    return ItemSkill(g_SkillSet ? g_SkillSet->FindSkillByCode(code) : nullptr, out);
}

} // namespace

CSkillSet::CSkillSet()
{
    for (int32_t id = 1; id <= kSkillCount; ++id)
        m_skills.push_back(std::make_unique<CSkill>(kSkillNames[id - 1], id));
}

CSkill* CSkillSet::FindSkillByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& skill : m_skills)
        if (strcasecmp(skill->name, name) == 0)
            return skill.get();
    return nullptr;
}

CSkill* CSkillSet::GetSkill(int32_t id) const
{
    return id >= 1 && id <= kSkillCount ? m_skills[size_t(id - 1)].get() : nullptr;
}

CSkill* CSkillSet::FindSkillByCode(int32_t code) const
{
    for (const auto& skill : m_skills)
        if (skill->code == code)
            return skill.get();
    return nullptr;
}

void CSkillSet::ImproveSkillById(int32_t id)
{
    if (CSkill* skill = GetSkill(id))
        skill->level = std::min(skill->level + 20, 99);
}

void CSkillSet::AdjustSkillByCode(int32_t code, int32_t delta)
{
    if (CSkill* skill = FindSkillByCode(code))
        skill->level = std::clamp(skill->level + delta, 0, 99);
}

void InstallItemSkillSource()
{
    g_ObjectSeams.skillByName = ItemSkillByName;
    g_ObjectSeams.skillByCode = ItemSkillByCode;
}

void InstallSkillLevelSource()
{
    SetSkillLevelFinder(GlobalSkillLevel);
}
