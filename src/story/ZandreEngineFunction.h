// The story's calls on the game as a whole (module 12): cameras and the view,
// monologues, the time of day and the clock, story timers and counters,
// spells and animated effects, agent variables and alignments, sounds, the
// plates, the diary and the end of the game; the party's statistics.
#pragma once

#include "story/ZandreRouter.h"

class CKELTARONZandreEngineFunction : public CZandreFunctionModule {
public:
    bool Call(uint32_t id) override;
    bool Query(uint32_t id) override;

private:
    const char* Text(int32_t i) const;
    // The story location or character of argument i; false (and a message
    // to the story log) when it names none.
    bool Location(int32_t i, int32_t* x, int32_t* y, int32_t call) const;
    bool Location(int32_t i, int32_t* x, int32_t* y, int32_t* map, int32_t call) const;
    int32_t Character(int32_t i, int32_t call) const;

    // The later calls by theme (ZandreEngineCalls.cpp); -1 when the number
    // is not theirs, else the answer.
    int32_t SpellCall(int32_t number);
    int32_t EffectCall(int32_t number);
    int32_t AgentCall(int32_t number);
    int32_t GameCall(int32_t number);
    int32_t PlateCall(int32_t number);
    // Agent variables and the party's statistics; -1 when not theirs.
    int32_t VariableQuery(int32_t number);
    int32_t StatisticsQuery(int32_t number);
};

// Experience a character of the level still misses to the next one.
int32_t ZandreMissingExperience(int32_t level, int32_t experience);
