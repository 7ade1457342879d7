// Key images: the layered character base a clothed figure is composed
// from. At most two are alive at once (one animation and image list each);
// an agent asking for a third is drawn without clothing.
#pragma once

#include <cstdint>

class CAgent;
class CSpriteCombiner;

// Makes the agent's key image from "name.key" and its layers; false (and
// none) when both key-image numbers are taken. `saved`: the key image a
// transformed party member keeps aside (the agent's own for any other).
bool SetAgentKeyImage(CAgent& agent, const char* name, bool saved = false);
void DropAgentKeyImage(CAgent& agent, bool saved = false);
// Key images alive.
int32_t LiveKeyImageCount();

// The key image of an agent of g_AgentManager (null none), whether it has
// one, and its clothed figure refreshed.
CSpriteCombiner* KeyImageOfAgent(int32_t index);
bool AgentHasKeyImage(int32_t index);
void RefreshAgentClothing(int32_t index);
