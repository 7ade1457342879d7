// The egg manager and the monster generator in the loading order, and the
// "generate all eggs" tool mode.
#pragma once

class CAgent;

// "Loading egg manager": the egg manager made and the eggs file read.
void CreateEggManager();
void LoadMonsterGeneration();
// Generates every monster region and writes the eggs file; false when the
// file could not be written.
bool GenerateAllEggs();
// A demoted egg agent goes back into its egg, where it stands.
void ReturnAgentToEgg(CAgent& agent);
