// The sample tree's skills: "dat\skills.dat" with the hero's start skills,
// the long bow's Bow, monster identification, sight and a spell, and the
// skill texts of the default language.
#pragma once

#include "tools/datawriters/SkillDefinitionWriter.h"

#include <vector>

const std::vector<TSkillDefinition>& SampleSkillDefinitions();
bool WriteSampleSkills(const char* folder);
// The same files of other skills.
bool WriteSampleSkillsOf(const char* folder, const std::vector<TSkillDefinition>& skills);
