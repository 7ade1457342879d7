// The story's calls on characters (module 4); argument 0 is the character.
// Calls and queries share one number space: query numbers answer true as
// calls, call numbers false as queries.
#pragma once

#include "story/ZandreRouter.h"

class CAgent;

class CKELTARONZandreNpcFunction : public CZandreFunctionModule {
public:
    bool Call(uint32_t id) override;
    bool Query(uint32_t id) override;

private:
    // The calls by theme; -1 when the number is not theirs.
    int32_t FlagCall(CAgent& agent, int32_t number);
    int32_t StateCall(CAgent& agent, int32_t number);
    int32_t PlaceCall(CAgent& agent, int32_t number);
    int32_t PartyCall(CAgent& agent, int32_t number);
    int32_t WorldCall(CAgent& agent, int32_t number);
    int32_t InventoryCall(CAgent& agent, int32_t number);
    // The agent of argument i, null (and a message) when it names none.
    CAgent* OtherAgent(int32_t i) const;
};
