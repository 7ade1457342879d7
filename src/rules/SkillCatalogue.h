// The skill classes of the catalogue whose rules are a family's: spells,
// level bytes and sounds. Skills with rules of their own are in
// ThiefSkills.h and OwnSkills.h.
#pragma once

#include "rules/Skill.h"

#include <memory>

// A spell: using it arms the spell type; its level sets the hero's level
// byte and mana cost of the type.
class CSpellSkill : public CSkill {
public:
    explicit CSpellSkill(int32_t type, bool usable = true) : m_type(type), m_usable(usable) {}
    void Use() override;
    void ApplyLevel() override;
    int32_t SpellType() const { return m_type; }

private:
    int32_t m_type;
    bool m_usable;
};

// Only the hero's level byte of a spell type follows the level.
class CLevelByteSkill : public CSkill {
public:
    explicit CLevelByteSkill(int32_t type) : m_type(type) {}
    void ApplyLevel() override;

private:
    int32_t m_type;
};

// The skill's sound instance is made with its first level.
class CSoundSkill : public CSkill {
public:
    explicit CSoundSkill(int32_t soundNumber) : m_soundNumber(soundNumber) {}
    void ApplyLevel() override { MakeSound(m_soundNumber); }

private:
    int32_t m_soundNumber;
};

// The hero's level byte and mana cost of a spell type at a level.
void ApplySpellLevel(const CSkill& skill, int32_t type);

// The skill object of an id of the name table (1 to 96), of the class of
// the catalogue; a base skill for any other id.
std::unique_ptr<CSkill> CreateSkill(int32_t id);
