// Processor features the blitters choose their paths by.
#pragma once

// Whether the processor reports MMX (always true on x86-64).
bool HasMMX();
