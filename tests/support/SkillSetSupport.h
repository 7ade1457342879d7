// Skill sets for tests: every skill of the name table, as a definition file
// listing them all would give, and skills learnt at a level.
#pragma once

#include "rules/SkillSet.h"

inline void AddEverySkill(CSkillSet& set)
{
    for (int32_t id = 1; id <= kSkillCount; ++id) {
        const int32_t entry = set.AddSkillByName(SkillTableName(id));
        if (entry >= 0)
            set.SkillAt(entry)->name = SkillTableName(id);
    }
}

inline void LearnSkillAt(CSkill& skill, int32_t level)
{
    skill.learnt = 1;
    skill.level = level;
}
