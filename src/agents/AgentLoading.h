// The agents' steps of the loading order: the character index read before
// the game data, the agent manager made with the other managers, and the
// character index freed once the game starts.
#pragma once

// Fills the loading steps that belong to the agents.
void InstallAgentLoadingSteps();

void LoadCharIndex();
void CreateAgentManager();
void FreeCharIndex();
