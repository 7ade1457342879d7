// The agents' hooks whose owners are the player controller, the objects,
// the skills, the hero's voice, the visualizers and the eggs.
#pragma once

void InstallAgentHookWiring();
