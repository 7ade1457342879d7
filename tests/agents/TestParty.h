// A real party for the tests that need a current member, installed as
// g_PartyManager while the object lives.
#pragma once

#include "rules/PartyManager.h"

class TTestParty {
public:
    TTestParty() : m_previous(g_PartyManager) { g_PartyManager = &m_party; }
    ~TTestParty() { g_PartyManager = m_previous; }
    TTestParty(const TTestParty&) = delete;
    TTestParty& operator=(const TTestParty&) = delete;

    // The agent becomes the party's only and current member; -1 empties the
    // party.
    void SetCurrent(int32_t agent)
    {
        m_party.Release();
        if (agent >= 0) {
            m_party.AddMember(agent);
            m_party.SelectMember(agent, 1);
        }
    }
    CPartyManager& Party() { return m_party; }

private:
    CPartyManager m_party;
    CPartyManager* m_previous;
};
