// Guards keep to a home cell: the "Guard" acts as a monster near home and
// walks back when it strayed; the "Strict guard" only walks back.
#pragma once

#include "behaviour/TableBehaviour.h"

class CGuardBehaviour : public CTableBehaviour {
public:
    CGuardBehaviour() : CTableBehaviour(kBehaviourMonster) {}
    void Attach(CAgent& owner) override;
    void Think() override;
};

class CStrictGuardBehaviour : public CAgentBehaviour {
public:
    void Attach(CAgent& owner) override;
    void Think() override;

    int32_t HomeColumn = -1, HomeRow = -1;
};

// Whether a true position lies where guards keep a home.
bool InGuardBounds(int32_t x, int32_t y);
