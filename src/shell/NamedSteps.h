// Lookup and replacement of the steps of the shell's tables (loading, pulse,
// game flow and frame steps) by name. A name that no step has is a fatal
// error: the tables are fixed, and a caller that misses one misspelt it.
#pragma once

#include "core/Error.h"

#include <cstring>
#include <span>

template <typename Step>
Step* FindNamedStep(std::span<Step> steps, const char* name)
{
    for (Step& step : steps)
        if (std::strcmp(step.name, name) == 0)
            return &step;
    FatalError("No step named \"%s\"", name);
}

// Gives the step of that name the action.
template <typename Step>
void SetNamedStep(std::span<Step> steps, const char* name, void (*run)())
{
    FindNamedStep(steps, name)->run = run;
}
