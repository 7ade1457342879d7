/*
 * Links the story engine with the game in both directions. InstallStoryWiring directs the event
 * hooks' deliveries to Zandre.Event, and directs the hooks of the agents, their items and the
 * player controller to the functions that raise story events. Item events share one hook, and
 * RaiseAgentItemEvent sorts them by kind.
 */
#include "shell/StoryWiring.h"

#include "agents/AgentClass.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSeams.h"
#include "core/StoryEvents.h"
#include "shell/PlayerControllerSeams.h"
#include "story/Zandre.h"
#include "story/ZandreRouter.h"

namespace {

// The meaning of a to d depends on the kind. The three witness kinds and TradeValued pass on all
// four values; the others use only a and b, and c and d are dropped. A kind without a case raises
// nothing.
void RaiseAgentItemEvent(EItemEvent kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    switch (kind) {
    case EItemEvent::ItemAdded:
        RaiseNpcItemAddedEvent(a, b);
        break;
    case EItemEvent::ObjectAdded:
        RaiseNpcObjectAddedEvent(a, b);
        break;
    case EItemEvent::ItemRemoved:
        RaiseNpcItemRemovedEvent(a, b);
        break;
    case EItemEvent::ObjectRemoved:
        RaiseNpcObjectRemovedEvent(a, b);
        break;
    case EItemEvent::ObjectEquipped:
        RaiseNpcEvent34(a, b);
        break;
    case EItemEvent::ObjectUnequipped:
        RaiseNpcEvent35(a, b);
        break;
    case EItemEvent::OwnedItemTaken:
        RaiseNpcOwnedItemTakenEvent(a, b);
        break;
    case EItemEvent::WitnessObject:
        RaiseNpcObjectTakenEvent(a, b, c, d);
        break;
    case EItemEvent::WitnessUnique:
        RaiseNpcUniqueItemTakenEvent(a, b, c, d);
        break;
    case EItemEvent::WitnessItem:
        RaiseNpcItemTakenEvent(a, b, c, d);
        break;
    case EItemEvent::TradeValued:
        RaiseNpcEvent26(a, b, c, d);
        break;
    case EItemEvent::FightMode:
        RaiseNpcEvent12(a, b);
        break;
    }
}

} // namespace

void InstallStoryWiring()
{
    g_StoryEventHooks.deliver = [](uint32_t id, const CZanArgumentDesc& args) { Zandre.Event(id, args); };
    g_StoryEventHooks.raisingPlace = ZandreRaisingPlace;
    g_StoryEventHooks.cascadeCut = ZandreCascadeCut;
    g_AgentSeams.npcSighted = RaiseNpcSeesNpcEvent;
    g_AgentSeams.npcLostSight = RaiseNpcEvent9;
    g_AgentItemHooks.itemEvent = RaiseAgentItemEvent;
    // Egg creatures whose class can talk report attacks on them.
    g_AgentManagerHooks.reportsAttacks = [](const CAgentClass& agentClass) {
        return agentClass.dialogIntelligence != 0;
    };
    // The seams are fetched, changed in one member and set again, so the other members keep what
    // was installed before.
    TPlayerControllerSeams seams = PlayerControllerSeams();
    seams.npcAddressed = RaiseNpcAddressedEvent;
    SetPlayerControllerSeams(seams);
}
