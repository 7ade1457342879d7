// The agents' steps of the loading order: the character index read before
// the game data, the agent manager made with the other managers, the
// alignments and the agent list read, and the character index freed once
// the game starts.
#pragma once

// Fills the loading steps that belong to the agents, and the attractors' step
// of the game pulse.
void InstallAgentLoadingSteps();

// Agents ask g_AlignmentManager for alignments by name and for hostility.
void InstallAlignmentSeams();

void LoadCharIndex();
// "dat\npclist.dat" read into the agent manager; the hostility matrix is
// built behind it, as no entry is added after the agent list.
void LoadAgentList();
void CreateAgentManager();
void FreeCharIndex();
