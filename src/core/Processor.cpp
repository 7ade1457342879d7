/*
 * Asks the processor about MMX on x86 builds; others answer false.
 */
#include "core/Processor.h"

bool HasMMX()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("mmx");
#else
    return false;
#endif
}
