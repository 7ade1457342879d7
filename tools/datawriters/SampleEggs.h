// The sample tree's monster generation: "dat\monstergen.dat" with a group
// of ghouls for the monster region "Meadow". "generate all eggs" turns it
// into "dat\eggs.000".
#pragma once

// Writes the file under `folder`; false when it cannot be written.
bool WriteSampleMonsterGeneration(const char* folder);
