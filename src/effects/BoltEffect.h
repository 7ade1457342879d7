// The jagged bolt between two map points is one of the animated effects.
#pragma once

#include "effects/AnimEffects.h"
