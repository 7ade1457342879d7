// Lookup and filling of the shell's named step tables (loading, pulse and
// frame steps) by name.
#pragma once

#include <cstring>
#include <span>

template <typename Step>
Step* FindNamedStep(std::span<Step> steps, const char* name)
{
    for (Step& step : steps)
        if (std::strcmp(step.name, name) == 0)
            return &step;
    return nullptr;
}

// Gives every step of that name the action.
template <typename Step>
void SetNamedStep(std::span<Step> steps, const char* name, void (*run)())
{
    for (Step& step : steps)
        if (std::strcmp(step.name, name) == 0)
            step.run = run;
}
