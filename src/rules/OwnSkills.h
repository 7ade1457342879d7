// Skills with rules of their own: monster identification, poisonous body,
// survival, antimagic, sight, special arrows, wisdom, feign death,
// shapeshift and leadership.
#pragma once

#include "rules/Skill.h"
#include "rules/SkillCatalogue.h"

#include <string>

class CStatistics;

constexpr int32_t kSkillMonsterIdentification = 43;
constexpr int32_t kSkillPoisonousbody = 45;
constexpr int32_t kSkillLeadership = 51;
constexpr int32_t kSkillRangersight = 52;
constexpr int32_t kSkillSurvival = 53;
constexpr int32_t kSkillShapeshift = 54;
constexpr int32_t kSkillWisdom = 55;
constexpr int32_t kSkillAntimagic = 56;
constexpr int32_t kSkillIncreasedRange = 73;
constexpr int32_t kSkillFeignDeath = 91;

class CMonsterIdentificationSkill : public CSkill {
public:
    // 0 when the agent cannot be identified.
    int DescribeAgent(int32_t agent, std::string* text);
};

class CPoisonousBodySkill : public CSkill {
public:
    void Use() override;
    int CanArm() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    void SelectSalve(int32_t itemClass);
    int TakeCharge(int32_t* outStrength);

    int32_t charges = 0;
    int32_t salveItem = -1;
    int32_t strength = 0;
};

class CSurvivalSkill : public CSkill {
public:
    void ApplyLevel() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    void Regenerate();

    uint32_t lastTick = 0;
    int32_t period = 0;
    int32_t amount = 0;
};

// A skill whose level lends the hero's base statistics a value: the sum of
// its table's entries up to the step. Only the difference between what it
// lent and what the new step lends is applied, so forgetting and learning
// again (an item worn and taken off) leaves the statistics as they were.
class CLendingSkill : public CSkill {
public:
    void ApplyLevel() override;
    void Forgotten() override;
    void Load(TSaveStream& stream) override;

protected:
    explicit CLendingSkill(const char* table) : m_table(table) {}
    // Adds the amount to the lent statistics.
    virtual void Lend(CStatistics& hero, int64_t amount) = 0;

private:
    int32_t Lent(int32_t step) const;
    void MoveTo(int32_t step);

    const char* m_table;
    // The step whose sum is lent now, -1 nothing.
    int32_t m_lentStep = -1;
};

class CAntimagicSkill : public CLendingSkill {
public:
    CAntimagicSkill() : CLendingSkill("AntimagicBoost") {}

protected:
    void Lend(CStatistics& hero, int64_t amount) override;
};

class CRangersightSkill : public CLendingSkill {
public:
    CRangersightSkill() : CLendingSkill("RangersightBoost") {}

protected:
    void Lend(CStatistics& hero, int64_t amount) override;
};

class CIncreasedRangeSkill : public CLendingSkill {
public:
    CIncreasedRangeSkill() : CLendingSkill("IncreasedRangeBoost") {}

protected:
    void Lend(CStatistics& hero, int64_t amount) override;
};

class CSpecialArrowSkill : public CSkill {
public:
    explicit CSpecialArrowSkill(int32_t kind) : m_kind(kind) {}
    void Use() override;

private:
    int32_t m_kind;
};

class CWisdomSkill : public CSkill {
public:
    int32_t BoostExperience(int32_t amount) const;
};

class CFeignDeathSkill : public CSkill {
public:
    void Use() override;
    void ApplyLevel() override;

    int32_t active = 0;
};

class CShapeshiftSkill : public CSpellSkill {
public:
    CShapeshiftSkill() : CSpellSkill(50) {}
    int CanArm() override;
};

class CLeadershipSkill : public CSpellSkill {
public:
    CLeadershipSkill() : CSpellSkill(48) {}
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    int32_t leadership = -1;
};
