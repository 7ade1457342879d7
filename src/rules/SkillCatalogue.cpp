/*
 * Turns a skill id into an object of the right class and passes a skill's level on to the hero's
 * spell data. CreateSkill reads the id's row in a constant table, builds the class of that row's
 * family, handing it the row's value where the family has one, and then stamps the id on it. Ids
 * with rules of their own go through a second switch in CreateOwnSkill. Once made, the spell and
 * level-byte skills act through ApplyLevel, which writes to the hero through g_SkillHooks.
 */
#include "rules/SkillCatalogue.h"
#include "rules/OwnSkills.h"
#include "rules/SkillHooks.h"
#include "rules/ThiefSkills.h"

namespace {

// The family decides the class: Level gives a plain CSkill, Spell and SpellNoUse both give
// CSpellSkill, and Own leaves the choice to CreateOwnSkill.
enum class ESkillFamily : uint8_t { Level, Spell, SpellNoUse, LevelByte, Sound, Own };

struct TCatalogueRow {
    ESkillFamily family;
    // The spell type or sound number of the family.
    int32_t value;
};

constexpr TCatalogueRow Spell(int32_t type)
{
    return {ESkillFamily::Spell, type};
}
// Level and Own rows carry 0 as a filler, since CreateSkill does not read the value for these
// families.
constexpr TCatalogueRow kLevel{ESkillFamily::Level, 0};
constexpr TCatalogueRow kOwn{ESkillFamily::Own, 0};

// Index = id - 1.
constexpr TCatalogueRow kCatalogue[kSkillCount] = {
    Spell(37), Spell(63), Spell(64), Spell(8), Spell(29), Spell(18), Spell(60), Spell(23),  // 1-8
    Spell(10), Spell(4), Spell(3), Spell(14), Spell(7), Spell(15), Spell(0), Spell(13),     // 9-16
    Spell(16), Spell(61), Spell(1), Spell(58), Spell(5), Spell(34), Spell(36), Spell(62),   // 17-24
    Spell(19), Spell(20), Spell(33), Spell(24), Spell(21), Spell(32), kLevel, kLevel,       // 25-32
    {ESkillFamily::SpellNoUse, 42}, kOwn, kLevel, kOwn, kLevel, Spell(39), kOwn, Spell(41), // 33-40
    kLevel, {ESkillFamily::Sound, 403}, kOwn, kLevel, kOwn, Spell(47), Spell(46), Spell(44), // 41-48
    Spell(49), kLevel, kOwn, kOwn, kOwn, kOwn, kOwn, kOwn,                                  // 49-56
    Spell(51), Spell(52), Spell(53), Spell(54), Spell(55), Spell(56), Spell(80), Spell(81), // 57-64
    kLevel, kLevel, kLevel, kLevel, Spell(76), kLevel, kLevel, kLevel,                      // 65-72
    kOwn, kLevel, kOwn, kOwn, kOwn, kOwn, kOwn, {ESkillFamily::Sound, 402},                 // 73-80
    {ESkillFamily::LevelByte, 59}, kLevel, kLevel, {ESkillFamily::LevelByte, 27},           // 81-84
    {ESkillFamily::LevelByte, 25}, {ESkillFamily::LevelByte, 26}, {ESkillFamily::LevelByte, 65}, Spell(66), // 85-88
    {ESkillFamily::Sound, 401}, Spell(67), kOwn, kLevel, Spell(68), Spell(70), kLevel, kLevel, // 89-96
};

// Each id marked kOwn in the table needs a case here; one without a case quietly becomes a plain
// CSkill that does nothing when used.
std::unique_ptr<CSkill> CreateOwnSkill(int32_t id)
{
    switch (id) {
    case kSkillPoisonweapon:
        return std::make_unique<CPoisonWeaponSkill>();
    case kSkillBoobytrap:
        return std::make_unique<CBoobyTrapSkill>();
    case kSkillLockpick:
        return std::make_unique<CLockpickSkill>();
    case kSkillMonsterIdentification:
        return std::make_unique<CMonsterIdentificationSkill>();
    case kSkillPoisonousbody:
        return std::make_unique<CPoisonousBodySkill>();
    case kSkillLeadership:
        return std::make_unique<CLeadershipSkill>();
    case kSkillRangersight:
        return std::make_unique<CRangersightSkill>();
    case kSkillSurvival:
        return std::make_unique<CSurvivalSkill>();
    case kSkillShapeshift:
        return std::make_unique<CShapeshiftSkill>();
    case kSkillWisdom:
        return std::make_unique<CWisdomSkill>();
    case kSkillAntimagic:
        return std::make_unique<CAntimagicSkill>();
    case kSkillIncreasedRange:
        return std::make_unique<CIncreasedRangeSkill>();
    // These five ids share one class and differ only in the number passed, which does not follow
    // the id order: 76 gets 20 and 77 gets 19.
    case 75:
        return std::make_unique<CSpecialArrowSkill>(18);
    case 76:
        return std::make_unique<CSpecialArrowSkill>(20);
    case 77:
        return std::make_unique<CSpecialArrowSkill>(19);
    case 78:
        return std::make_unique<CSpecialArrowSkill>(6);
    case 79:
        return std::make_unique<CSpecialArrowSkill>(4);
    case kSkillFeignDeath:
        return std::make_unique<CFeignDeathSkill>();
    default:
        return std::make_unique<CSkill>();
    }
}

} // namespace

void ApplySpellLevel(const CSkill& skill, int32_t type)
{
    // The level is cut to its low byte, which changes nothing from 0 to 99, while a level of 300
    // would be stored as 44. The mana cost below is worked out from the uncut level.
    g_SkillHooks.setSpellLevel(type, skill.level & 0xFF);
    g_SkillHooks.setHeroManaCost(type, skill.ManaCost(skill.level));
}

void CSpellSkill::Use()
{
    // A spell made with usable false ignores Use but still passes on its level and mana cost
    // through ApplyLevel.
    if (m_usable)
        ArmSpellType(m_type);
}

void CSpellSkill::ApplyLevel()
{
    ApplySpellLevel(*this, m_type);
}

void CLevelByteSkill::ApplyLevel()
{
    // Unlike ApplySpellLevel, this leaves the type's mana cost untouched.
    g_SkillHooks.setSpellLevel(m_type, level & 0xFF);
}

std::unique_ptr<CSkill> CreateSkill(int32_t id)
{
    std::unique_ptr<CSkill> skill;
    // This test guards the table access below. The plain skill returned here skips the stamping at
    // the end, so it keeps the id and index it was constructed with.
    if (id < 1 || id > kSkillCount)
        return std::make_unique<CSkill>();
    // Id 42 reads entry 41, a Sound row with 403, and so becomes a CSoundSkill for sound 403.
    const TCatalogueRow& row = kCatalogue[id - 1];
    // Every family must have a case that fills the pointer: a new one without a case would leave
    // it null when the id is set after the switch.
    switch (row.family) {
    case ESkillFamily::Spell:
        skill = std::make_unique<CSpellSkill>(row.value);
        break;
    case ESkillFamily::SpellNoUse:
        skill = std::make_unique<CSpellSkill>(row.value, false);
        break;
    case ESkillFamily::LevelByte:
        skill = std::make_unique<CLevelByteSkill>(row.value);
        break;
    case ESkillFamily::Sound:
        skill = std::make_unique<CSoundSkill>(row.value);
        break;
    case ESkillFamily::Own:
        skill = CreateOwnSkill(id);
        break;
    case ESkillFamily::Level:
        skill = std::make_unique<CSkill>();
        break;
    }
    // The constructors are given a type or sound number but not the id, so it is set here.
    // TableName depends on it, and index is the matching position counted from zero.
    skill->id = id;
    skill->index = id - 1;
    return skill;
}
