// The party members' walk joined to the player controller: a walk that ends
// at a clicked object hands it to the controller, placing a member closes
// the player's plates and targeting.
#include "shell/PartyMovementWiring.h"

#include "agents/PartyMovement.h"
#include "objects/ObjectManager.h"
#include "shell/Player.h"
#include "world/ObjectInstance.h"

namespace {

// The live instance at the world point with the key, -1 none.
int32_t PartyWiringObjectAt(int32_t x, int32_t y, int32_t key)
{
    const CObjectInstance* object = g_ObjectManager ? g_ObjectManager->FindObject(x, y, key) : nullptr;
    for (int32_t i = 0; object && i < g_ObjectManager->InstanceCount(); ++i)
        if (g_ObjectManager->Instance(i) == object)
            return i;
    return -1;
}

// The object becomes the controller's current object for the left click's
// action (walk ended next to it) or the right click's; then the pointer's
// own object is back, so that the walk's object shows no description where
// the pointer rests.
void PartyWiringActOn(int32_t x, int32_t y, int32_t key, bool (CPlayer::*act)())
{
    const int32_t object = PartyWiringObjectAt(x, y, key);
    if (!g_Player || object < 0)
        return;
    const int32_t underPointer = g_Player->m_objectUnderCursor;
    g_Player->m_objectUnderCursor = object;
    (g_Player->*act)();
    if (underPointer != object)
        g_Player->m_objectUnderCursor = underPointer;
}

void PartyWiringActOnObject(int32_t x, int32_t y, int32_t key)
{
    PartyWiringActOn(x, y, key, &CPlayer::ActOnObject);
}

void PartyWiringRightClickObject(int32_t x, int32_t y, int32_t key)
{
    PartyWiringActOn(x, y, key, &CPlayer::RightClickObject);
}

void PartyWiringCloseOwnPlates()
{
    if (g_Player)
        g_Player->CloseOwnPlates();
}

void PartyWiringCancelTargeting()
{
    if (g_Player)
        g_Player->CancelTargeting();
}

} // namespace

void InstallPartyMovementWiring()
{
    g_PartyMovementHooks.actOnObject = PartyWiringActOnObject;
    g_PartyMovementHooks.rightClickObject = PartyWiringRightClickObject;
    g_PartyMovementHooks.closeOwnPlates = PartyWiringCloseOwnPlates;
    g_PartyMovementHooks.cancelTargeting = PartyWiringCancelTargeting;
}
