// The skills towards the hero, the player, the objects, the save and the
// panels: the hooks they serve and call, the game's skill set and its bar.
#pragma once

void InstallSkillWiring();
// The loading step: the skill set from "dat\skills.dat" and the skill texts
// of the configured language.
void LoadSkills();
// The texts file of a language (0 to 3), null for any other.
const char* SkillTextsPath(int language);
