// The behaviour factory: builds the behaviour kind of an id for an agent.
#include "behaviour/BehaviourFactory.h"

#include "agents/Agent.h"
#include "behaviour/CrawlBehaviour.h"
#include "behaviour/GuardBehaviour.h"
#include "behaviour/TableBehaviour.h"
#include "behaviour/WalkToBehaviour.h"
#include "core/RandomTable.h"

#include <new>

// Allocation uses nothrow new, so a null result means an unknown id or no memory, and a caller has
// to be ready for both. The random draw sits in a lambda so that Rand is consumed just for the
// kinds that call it with -1; any other parameter reaches the constructor unreduced.
CAgentBehaviour* MakeBehaviour(int32_t id, int32_t param)
{
    // Kinds 10, 11 and 13 face a random direction without a parameter.
    const auto direction = [param] { return param == -1 ? Rand() % 16 : param; };
    switch (id) {
    case kBehaviourCitizen: return new (std::nothrow) CCitizenBehaviour;
    case kBehaviourMonster: return new (std::nothrow) CMonsterBehaviour;
    case kBehaviourCrawler: return new (std::nothrow) CCrawlerBehaviour;
    case kBehaviourRoomCrawler: return new (std::nothrow) CRoomCrawlerBehaviour;
    case kBehaviourMineDropper: return new (std::nothrow) CMineDropperBehaviour;
    case kBehaviourGuard: return new (std::nothrow) CGuardBehaviour;
    case kBehaviourStrictGuard: return new (std::nothrow) CStrictGuardBehaviour;
    case kBehaviourAnimal: return new (std::nothrow) CAnimalBehaviour;
    case kBehaviourRabbit: return new (std::nothrow) CRabbitBehaviour;
    // Without a parameter there is nothing to give the soldier guard's constructor, so the agent
    // becomes a plain citizen.
    case kBehaviourSoldierGuard:
        if (param == -1)
            return new (std::nothrow) CCitizenBehaviour;
        return new (std::nothrow) CSoldierGuardBehaviour(param);
    case kBehaviourTavernGuest: return new (std::nothrow) CTavernGuestBehaviour(direction());
    case kBehaviourImp: return new (std::nothrow) CImpBehaviour(direction());
    case kBehaviourRat: return new (std::nothrow) CRatBehaviour;
    case kBehaviourMarketBuyer: return new (std::nothrow) CMarketBuyerBehaviour(direction());
    case kBehaviourSpecialMonster: return new (std::nothrow) CSpecialMonsterBehaviour;
    case kBehaviourSpecialCitizen: return new (std::nothrow) CSpecialCitizenBehaviour;
    default: return nullptr;
    }
}

void PushWalkToBehaviour(CAgent& agent, int32_t column, int32_t row, int32_t map)
{
    auto* walkTo = new (std::nothrow) CWalkToBehaviour(column, row, map, nullptr, agent.CellX(), agent.CellY());
    // When allocation fails the agent keeps its present behaviour and the pending flag stays as it
    // was.
    if (!walkTo)
        return;
    // The old behaviour has to move into Previous before reset installs the new one; in the other
    // order reset would destroy it.
    walkTo->Previous = std::move(agent.m_behaviour);
    agent.m_behaviour.reset(walkTo);
    walkTo->Attach(agent);
    agent.StateFlags |= SF_WalkToPending;
}
