// The party members' walk joined to the game: a walk that ends at a clicked
// object hands it to the player controller, placing a member closes the
// player's plates and targeting, the rest holds the view, footsteps sound
// from the floor tile, texts float at world points and the shroud masks the
// dungeon region the party stands in. The view object, portals and the end
// of every spell on an agent have no owner yet and stay absent.
#include "shell/PartyMovementWiring.h"

#include "agents/Agent.h"
#include "agents/FightSeams.h"
#include "agents/PartyMovement.h"
#include "agents/Visualizer.h"
#include "core/Translator.h"
#include "graphics/ShroudMap.h"
#include "graphics/TextBoxes.h"
#include "world/ObjectInstance.h"
#include "objects/ObjectManager.h"
#include "shell/Player.h"
#include "shell/RestSequence.h"
#include "world/RegionSet.h"
#include "world/TileManager.h"

namespace {

constexpr int32_t kPartyWiringTextGroup = 10000;

// The live instance at the world point with the key, -1 none.
int32_t PartyWiringObjectAt(int32_t x, int32_t y, int32_t key)
{
    const CObjectInstance* object = g_ObjectManager ? g_ObjectManager->FindObject(x, y, key) : nullptr;
    for (int32_t i = 0; object && i < g_ObjectManager->InstanceCount(); ++i)
        if (g_ObjectManager->Instance(i) == object)
            return i;
    return -1;
}

// The object becomes the controller's current object; the left click's
// action (walk ended next to it) or the right click's.
void PartyWiringActOnObject(int32_t x, int32_t y, int32_t key)
{
    const int32_t object = PartyWiringObjectAt(x, y, key);
    if (!g_Player || object < 0)
        return;
    g_Player->m_objectUnderCursor = object;
    g_Player->ActOnObject();
}

void PartyWiringRightClickObject(int32_t x, int32_t y, int32_t key)
{
    const int32_t object = PartyWiringObjectAt(x, y, key);
    if (!g_Player || object < 0)
        return;
    g_Player->m_objectUnderCursor = object;
    g_Player->RightClickObject();
}

bool PartyWiringObjectPresent(int32_t x, int32_t y, int32_t key)
{
    return PartyWiringObjectAt(x, y, key) >= 0;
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

bool PartyWiringViewHeld()
{
    return CRestSequence::Running();
}

// The floor tile's run sound as a variant of the member's sound, else (or
// walking) its walk sound. The table starts zeroed: 0 is no sound.
void PartyWiringFootstep(CPartyMember& member, int32_t tile, bool running)
{
    const TileSoundEntry* entry = g_TileManager ? g_TileManager->Tile(tile) : nullptr;
    if (!entry || !(entry->flags & kTileHasSound) || !member.m_visualizer)
        return;
    if (running && entry->runEffect > 0 && member.m_visualizer->PlaySound(entry->runEffect))
        return;
    if (entry->walkEffect > 0)
        member.m_visualizer->PlaySound(entry->walkEffect);
}

void PartyWiringCancelShadows(CPartyMember& member)
{
    FightAct::CancelShadows(member);
}

void PartyWiringFloatTextAt(int32_t x, int32_t y, int32_t textId)
{
    const char* text = g_Translator.GetText(kPartyWiringTextGroup, textId);
    g_FloatText.Add(x, y, "%s", text ? text : "");
}

// The dungeon mask around the region, or no mask (-1 or no such region).
void PartyWiringShroudPreview(int32_t region)
{
    const CRegionSet* dungeons = g_RegionSets[kRegionDungeon];
    if (dungeons && region >= 0 && region < dungeons->Count())
        g_ShroudMap.MarkRegion(dungeons->At(region).Anchor());
    else
        g_ShroudMap.ClearMarks();
}

} // namespace

void InstallPartyMovementWiring()
{
    TPartyMovementHooks hooks = PartyMovementHooks();
    hooks.actOnObject = PartyWiringActOnObject;
    hooks.rightClickObject = PartyWiringRightClickObject;
    hooks.objectPresent = PartyWiringObjectPresent;
    hooks.closeOwnPlates = PartyWiringCloseOwnPlates;
    hooks.cancelTargeting = PartyWiringCancelTargeting;
    hooks.viewHeld = PartyWiringViewHeld;
    hooks.footstep = PartyWiringFootstep;
    hooks.cancelShadows = PartyWiringCancelShadows;
    hooks.floatTextAt = PartyWiringFloatTextAt;
    hooks.shroudPreview = PartyWiringShroudPreview;
    SetPartyMovementHooks(hooks);
}
