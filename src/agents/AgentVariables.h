// The agent variables: named integers in named categories that the story
// engine and the agent list file set and the NPC scripts read. A script's
// variable reference is the entry's number, counted over the categories and
// their entries in order, as the save block numbers them.
#pragma once

#include "core/Vars.h"

#include <cstdint>

class CAgentVariables : public TVars {
public:
    // A new category with one entry per listed agent, each named after its
    // agent and holding `value`; the new number of categories.
    int32_t AddVariable(const char* category, int32_t value);
    // Numbers every entry 0, 1, 2, ... in category and entry order.
    void NumberEntries();
    // The number of the entry, numbering the table when it has none yet.
    int32_t ReferenceOf(TVarsEntry* entry);

    // The save block; a damaged block stops the program before the running
    // table changes.
    void Save() override;
    void Load() override;
};
