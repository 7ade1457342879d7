// The agents' steps of the loading order: the character index read before
// the game data, the agent manager made with the other managers, the
// alignments and the agent list read, and the character index freed once
// the game starts.
#pragma once

void LoadCharIndex();
// The agent list of the map mode: "dat\npclist.dat" for a set of maps,
// "dat\npclist.sng" for a single map.
const char* AgentListFile();
// The agent list read into the agent manager; the hostility matrix is built
// behind it, as no entry is added after the agent list.
void LoadAgentList();
void CreateAgentManager();
void FreeCharIndex();
