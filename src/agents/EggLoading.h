// The egg manager and the monster generator in the loading order, and the
// "generate all eggs" tool mode.
#pragma once

// Fills the loading steps "Loading egg manager" and "Loading monster
// generation data", and hands demoted egg agents back to their eggs.
void InstallEggLoadingSteps();
void CreateEggManager();
void LoadMonsterGeneration();
// Generates every monster region and writes the eggs file; false when the
// file could not be written.
bool GenerateAllEggs();
