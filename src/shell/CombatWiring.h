// The combat skills and the magic of blows in the running program: the
// character rules' on-hit spells, the members' positions the skills ask
// for and the view the death strikes shake.
#pragma once

void InstallCombatWiring();
