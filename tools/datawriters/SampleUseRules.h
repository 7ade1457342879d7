// The sample tree's "dat\objects.dat": names and weights of the sample
// object types and a use-with rule of the barrel on the chest.
#pragma once

// False when the file cannot be written.
bool WriteSampleUseRules(const char* folder);
