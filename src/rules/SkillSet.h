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
};

class CSkillSet {
public:
    CSkillSet();

    // The skill of that name (any letter case), or null.
    CSkill* FindSkillByName(const char* name) const;
    // The skill of an id from 1 to 96, or null.
    CSkill* GetSkill(int32_t id) const;

private:
    std::vector<std::unique_ptr<CSkill>> m_skills;
};

// The game's skill set, made by the loader of the game data.
extern CSkillSet* g_SkillSet;

// Lets the global variables' skill views reach the levels of g_SkillSet.
void InstallSkillLevelSource();
