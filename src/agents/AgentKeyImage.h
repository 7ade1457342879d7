// Key images: the layered character base a clothed figure is composed
// from. At most two are alive at once (one animation and image list each);
// an agent asking for a third is drawn without clothing.
#pragma once

#include <cstdint>

class CAgent;

// Makes the agent's key image from "name.key" and its layers; false (and
// none) when both key-image numbers are taken.
bool SetAgentKeyImage(CAgent& agent, const char* name);
void DropAgentKeyImage(CAgent& agent);
// Key images alive.
int32_t LiveKeyImageCount();

// Fills the agent hooks that reach key images and clothing (setting and
// dropping key images, whether an agent has one, refreshing its figure)
// and the image manager's lookup of an agent's combiner.
void InstallClothingHooks();
