// The story's calls on the game as a whole (module 12): cameras and the view,
// monologues, the time of day and the clock, story timers and counters,
// conversations' flags and the suspended flag.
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
    int32_t Character(int32_t i, int32_t call) const;
};
