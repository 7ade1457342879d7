// The party's skills as far as the core services reach them: the 96 skills
// by name with their levels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

constexpr int kSkillCount = 96;

class CSkill {
public:
    CSkill(const char* name, int32_t id) : name(name), id(id) {}

    const char* name;
    // 0 to 99 in steps of 20; the level step is level / 20.
    int32_t level = 0;
    // 1 to 96.
    int32_t id;
    // Group × 12 + position: the key of item skill bonuses.
    int32_t code = 0;
    // Hero level needed to learn the skill, and further levels per step.
    int32_t minLevel = 1;
    int32_t levelStep = 1;
};

class CSkillSet {
public:
    CSkillSet();

    // The skill of that name (any letter case), or null.
    CSkill* FindSkillByName(const char* name) const;
    // The skill of an id from 1 to 96, or null.
    CSkill* GetSkill(int32_t id) const;
    // The first skill of that code, or null.
    CSkill* FindSkillByCode(int32_t code) const;
    // Learns the skill or raises it by one step of 20, at most 99.
    void ImproveSkillById(int32_t id);
    // An item's skill bonus: the first skill of the code changes by delta
    // (one step is 20), within 0 to 99.
    void AdjustSkillByCode(int32_t code, int32_t delta);

    // Unspent skill points (hero experience).
    void AddSkillPoints(int32_t n) { skillPoints += n; }
    int32_t skillPoints = 0;

private:
    std::vector<std::unique_ptr<CSkill>> m_skills;
};

// The game's skill set, made by the loader of the game data.
extern CSkillSet* g_SkillSet;

// Lets the global variables' skill views reach the levels of g_SkillSet.
void InstallSkillLevelSource();
// Lets the item generator find the skills of g_SkillSet by name and code.
void InstallItemSkillSource();
