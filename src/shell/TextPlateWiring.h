// The agents' debug texts over their heads, and the chat key's plates.
#pragma once

// The agents' debug texts become text plates that follow the agent on the
// player's view; the chat key event cycles the chat plates.
void InstallTextPlateWiring();
