// The sample tree's spell timing table "dat\magic.dat": the casting sound,
// the death effect and the object flash.
#pragma once

#include "spellfx/MagicVisualManager.h"

#include <vector>

// The records written, in file order.
const std::vector<CSpellTiming>& SampleSpellTimings();
bool WriteSampleSpells(const char* folder);
