/*
 * Connects the server, map, trap, world, inventory and object code to the agents, the party and
 * the screens by filling their tables of callbacks. Nearly every callback that takes an agent
 * index resolves it through one helper at the time of the call, and answers false, -1 or nothing
 * when there is no such agent. Callers therefore hold indices rather than agent pointers, and the
 * tables can be filled before a game is loaded. The same question, such as an agent's position, is
 * answered in different units or precision from table to table.
 */
#include "shell/WorldWiring.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentHarm.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSync.h"
#include "agents/AlignmentManager.h"
#include "agents/Attractor.h"
#include "agents/HeroVoice.h"
#include "agents/MessageCodes.h"
#include "agents/MessageExecutors.h"
#include "agents/Visualizer.h"
#include "core/Server.h"
#include "gui/BMFloatFormControl.h"
#include "objects/InventoryManager.h"
#include "objects/InventorySeams.h"
#include "objects/ObjectAgentSeams.h"
#include "objects/ObjectManager.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "shell/LoadingScreen.h"
#include "shell/Player.h"
#include "shell/QuickSlotPlate.h"
#include "world/CellManager.h"
#include "world/ListZapTreasure.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"
#include "world/WorldSeams.h"

#include <algorithm>

namespace {

constexpr int32_t kDetectTrapsSkill = 35;

// Gives null when there is no agent manager, so callers need only test the agent. The index itself
// is handed on unchecked.
CAgent* WiredAgent(int32_t index)
{
    return g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
}

void CancelPlayerTargeting()
{
    if (g_Player)
        g_Player->CancelTargeting();
}

void FloatOverAgent(int32_t agent, const char* text)
{
    // The cast of a null agent gives null too, so one test covers a missing agent and an agent
    // that is not a CNpc.
    auto* npc = dynamic_cast<CNpc*>(WiredAgent(agent));
    if (npc && npc->m_visualizer && text)
        npc->m_visualizer->FloatText("%s", text);
}

int32_t PartyMemberAgent(int32_t slot)
{
    return g_PartyManager ? g_PartyManager->GetMemberAgent(slot) : -1;
}

bool AgentIsPartyMember(int32_t agent)
{
    const CAgent* a = WiredAgent(agent);
    return a && (a->StateFlags & SF_PartyMember);
}

} // namespace

void InstallServerAgentLinks()
{
    TServerAgentLinks& links = g_ServerAgentLinks;
    // A remote client's party: the agent of the client's number is its first member.
    links.createParty = [](int32_t client) {
        // The caller owns the new party and gives it back through destroyParty, which deletes it.
        // The member is added before it is selected, since the selection refers to a party member.
        auto* party = new CPartyManager;
        party->clientId = client;
        party->AddMember(client);
        party->SelectMember(client, 0);
        return party;
    };
    links.destroyParty = [](CPartyManager* party) { delete party; };
    links.partyCentre = [](CPartyManager* party, int32_t* x, int32_t* y) {
        // The centre is the position of the party's current agent, not an average over its
        // members. It includes the offset Mx, My, which agentPosition below leaves out.
        const CAgent* member = party ? WiredAgent(party->CurrentAgent()) : nullptr;
        if (!member)
            return false;
        *x = member->X + member->Mx;
        *y = member->Y + member->My;
        return true;
    };
    links.partyMemberCount = [](CPartyManager* party) { return party ? party->MemberCount() : 0; };
    links.partyMember = [](CPartyManager* party, int32_t member) {
        return party ? party->GetMemberAgent(member) : -1;
    };
    links.agentCount = [] { return g_AgentManager ? g_AgentManager->Count() : 0; };
    links.agentPosition = [](int32_t agent, int32_t* x, int32_t* y, bool* partyMember) {
        const CAgent* a = WiredAgent(agent);
        if (!a)
            return false;
        *x = a->X;
        *y = a->Y;
        *partyMember = (a->StateFlags & SF_PartyMember) != 0;
        return true;
    };
    links.syncRecord = [](int32_t agent, uint8_t* out) {
        const CAgent* a = WiredAgent(agent);
        if (!a)
            return;
        // The record is filled in memory first and then written out in the wire form by
        // WriteSyncRecord. For an unknown agent the out buffer is left as it was, with no sign to
        // the caller.
        TSyncRecord record{};
        a->GetSyncRecord(record);
        WriteSyncRecord(out, record);
    };
}

void InstallListZapAgentSeams()
{
    TListZapAgentSeams& seams = g_ListZapAgentSeams;
    seams.classCount = [] { return g_AgentManager ? g_AgentManager->ClassCount() : 0; };
    seams.findClass = [](const char* name) { return g_AgentManager ? g_AgentManager->FindClass(name) : -1; };
    seams.classAnimations = [](int32_t agentClass) {
        std::vector<int32_t> animations;
        const CAgentClass* found = g_AgentManager ? g_AgentManager->GetClass(agentClass) : nullptr;
        if (!found)
            return animations;
        // The animations of all actions are joined in action order. Negative entries are empty
        // places and are dropped, but repeats are kept: actions with 5, -1, 7 and then 5 give 5,
        // 7, 5.
        for (const TActionRecord& action : found->actions)
            for (int32_t animation : action.animations)
                if (animation >= 0)
                    animations.push_back(animation);
        return animations;
    };
}

void InstallMapManagerSeams()
{
    TMapManagerSeams& seams = g_MapManagerSeams;
    seams.showLoadingScreen = [] {
        // True means that this call opened the screen; false means it was open already, so a
        // caller can tell whether closing it is its own affair.
        if (IsLoadingScreenOpen())
            return false;
        ShowLoadingScreen();
        return true;
    };
    seams.closeLoadingScreen = CloseLoadingScreen;
    seams.heroEnteredMap = [](int32_t map) {
        if (CAgent* hero = WiredAgent(PartyCurrentAgent()))
            hero->CurrentMap = map;
    };
}

void InstallTrapSeams()
{
    TTrapSeams& seams = g_TrapSeams;
    seams.activeAgentCount = [] { return g_AgentManager ? int32_t(g_AgentManager->SlotList().size()) : 0; };
    // Here n is a position in the slot list, from 0 up to activeAgentCount, and the result is the
    // agent index stored there, or -1 outside that range.
    seams.activeAgent = [](int32_t n) {
        const std::vector<int32_t>& slots = g_AgentManager->SlotList();
        return n >= 0 && size_t(n) < slots.size() ? slots[size_t(n)] : -1;
    };
    seams.agent = [](int32_t agent, TTrapActor* actor) {
        const CAgent* a = WiredAgent(agent);
        if (!a)
            return false;
        // Only a CNpc can have a visualizer; for any other agent the cast gives null and the flag
        // becomes false, while the remaining fields are still filled.
        const auto* npc = dynamic_cast<const CNpc*>(a);
        actor->promoted = a->IsPromoted();
        actor->visualizer = npc && npc->m_visualizer;
        actor->dying = (a->StateFlags & SF_Dead) != 0;
        actor->partyMember = (a->StateFlags & SF_PartyMember) != 0;
        // 0: no master; else the summoner's index + 1.
        actor->master = a->ClassValues.SummonedBy < 0 ? 0 : a->ClassValues.SummonedBy + 1;
        actor->x = a->TrueX();
        actor->y = a->TrueY();
        actor->height = a->Height;
        actor->map = a->CurrentMap;
        return true;
    };
    // The agent argument is ignored: the level comes from the one global skill set, whoever is
    // asked about. A skill not learnt gives -1, which stays distinct from a learnt skill at level
    // 0.
    seams.detectTrapsLevel = [](int32_t) {
        const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kDetectTrapsSkill) : nullptr;
        return skill ? skill->level : -1;
    };
    seams.floatText = FloatOverAgent;
    seams.heroSay = [](int32_t, int32_t phrase) { g_HeroVoice.Say(phrase); };
    seams.hitByAgent = [](int32_t agent, int32_t attacker, int32_t value, int32_t kind) {
        // Only the victim has to exist. An attacker that cannot be found is passed on as null and
        // the hit is still applied.
        if (CAgent* victim = WiredAgent(agent))
            AgentHitByAgent(*victim, WiredAgent(attacker), value, kind);
    };
    seams.setAgentPosition = [](int32_t agent, int32_t x, int32_t y, int32_t map) {
        // Turns a pixel point into the two cell coordinates SetPosition is given, with integer
        // division: x 320, y 64 gives (320 + 64) / 32 = 12 and 64 / 32 = 2. The remainder within
        // the cell is lost.
        if (CAgent* a = WiredAgent(agent))
            a->SetPosition((x + y) / 32, y / 32, map);
    };
    seams.findClass = [](const char* name) { return g_AgentManager ? g_AgentManager->FindClass(name) : -1; };
    seams.className = [](int32_t index) -> const char* {
        const CAgentClass* found = g_AgentManager ? g_AgentManager->GetClass(index) : nullptr;
        // The text belongs to the class record and is not copied, so the pointer lasts only as
        // long as that record and its name do.
        return found ? found->name.c_str() : nullptr;
    };
    seams.cancelTargeting = CancelPlayerTargeting;
}

void InstallWorldAgentSeams()
{
    TWorldSeams& seams = g_WorldSeams;
    seams.loadingStep = [](const char* text) {
        // A step announced while the loading screen is closed is dropped.
        if (IsLoadingScreenOpen())
            LoadingStep(text);
    };
    seams.cancelTargeting = CancelPlayerTargeting;
    seams.agentPosition = [](int32_t agent, int32_t* x, int32_t* y, int32_t* offsetX, int32_t* offsetY) {
        const CAgent* a = WiredAgent(agent);
        if (!a)
            return false;
        *x = a->X;
        *y = a->Y;
        *offsetX = a->Mx;
        *offsetY = a->My;
        return true;
    };
    seams.setAgentPosition = [](int32_t agent, int32_t x, int32_t y, int32_t offsetX, int32_t offsetY) {
        // Writes the position fields directly, taking the same point and offset that agentPosition
        // above reads, so a position read there can be put back exactly. The trap callback instead
        // goes through SetPosition with cells and a map.
        if (CAgent* a = WiredAgent(agent)) {
            a->X = x;
            a->Y = y;
            a->Mx = offsetX;
            a->My = offsetY;
        }
    };
    // values: the reach and whether the line test is skipped.
    seams.canReachObject = [](int32_t viewX, int32_t viewY, int32_t agent, int32_t object, const int32_t* values) {
        // The object index is checked before Instance is asked for it; an index out of range
        // counts as not reachable.
        if (!g_ObjectManager || object < 0 || object >= g_ObjectManager->InstanceCount())
            return 0;
        return g_ObjectManager->CanReachObject(viewX, viewY, agent, g_ObjectManager->Instance(object), values[0],
                                               values[1] != 0)
                   ? 1
                   : 0;
    };
    seams.hostileAgentInCell = [](int32_t u, int32_t v, int32_t alignment) {
        const int32_t count = g_AgentManager ? g_AgentManager->Count() : 0;
        // The reserved point and the end of the step under way are pixel points.
        auto inCell = [u, v](int32_t x, int32_t y) { return CellU(x, y) == u && CellV(y) == v; };
        // The search goes in index order and returns the first match, so with several hostile
        // agents in the cell the lowest index wins. Dead agents and those not hostile to the given
        // alignment are passed over.
        for (int32_t i = 0; i < count; ++i) {
            const CAgent* a = g_AgentManager->GetAgent(i);
            if (!a || (a->StateFlags & SF_Dead) || !AlignmentsHostile(a->m_alignment, alignment))
                continue;
            // Either point is enough, so an agent in the middle of a step can be found in two
            // different cells.
            if (inCell(a->OldCellX, a->OldCellY) || inCell(MoveEndX(*a), MoveEndY(*a)))
                return i;
        }
        return -1;
    };
}

void InstallInventoryAgentSeams()
{
    TInventorySeams& seams = g_InventorySeams;
    seams.findInventoryOwner = [](int32_t list, int32_t index) {
        return g_AgentManager ? g_AgentManager->FindInventoryOwner(list, index) : -1;
    };
    seams.isPartyMember = AgentIsPartyMember;
    seams.agentCount = [] { return g_AgentManager ? g_AgentManager->Count() : 0; };
    seams.setQuickBarCount = [](int32_t key, int32_t count) {
        // The count is shown only if the plate exists; otherwise it is dropped here and not kept
        // for later.
        if (CQuickBarPlate* plate = FindQuickSlotPlate())
            plate->Form()->SetIconCount(key, count);
    };
    seams.holderRemoveItem = [](int32_t agent, int32_t slot, int32_t type, const ObjectSemantics& semantics) {
        if (!WiredAgent(agent))
            return -1;
        // The holder is a short-lived view attached to the agent for this one removal. The agent
        // is checked first, and -1 is returned when it is missing.
        CAgentInventory holder;
        holder.Attach(agent);
        return holder.RemoveItem(slot, type, semantics);
    };
    seams.checkWeight = AgentCanCarry;
    seams.isPromoted = [](int32_t agent) {
        const CAgent* a = WiredAgent(agent);
        return a && a->IsPromoted();
    };
    // Both arguments are ignored, since the threat level is one value for the whole agent manager;
    // without a manager it is 1.
    seams.threatLevel = [](int32_t, int32_t) { return g_AgentManager ? g_AgentManager->GetThreatLevel() : 1; };
    seams.partyMemberAgent = PartyMemberAgent;
    seams.agentPosition = [](int32_t agent, int32_t* x, int32_t* y) {
        const CAgent* a = WiredAgent(agent);
        if (!a)
            return false;
        *x = a->TrueX();
        *y = a->TrueY();
        return true;
    };
    seams.currentPartyAgent = PartyCurrentAgent;
    seams.dropObject = DropObjectIntoWorld;
    InstallContainerWeight();
}

void InstallObjectAgentSeams()
{
    TObjectAgentSeams& seams = g_ObjectAgentSeams;
    seams.findCollidingAgent = [](int32_t cube, int32_t x, int32_t y, int32_t z) {
        return g_AgentManager ? g_AgentManager->FindCollidingAgent(cube, x, y, z, false) : -1;
    };
    // The segment travelled, as the box from its start to its end.
    seams.findHostileHit = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z, int32_t ignored) {
        // The ignored agent also supplies the alignment that decides who is hostile, so without it
        // there is no search. Finding it proves that the manager exists, which is why the manager
        // is not tested again below.
        const CAgent* thrower = WiredAgent(ignored);
        if (!thrower)
            return -1;
        // The last point becomes a signed extent: from x1 100 to x2 60 the width passed is -40, so
        // a flight towards smaller coordinates gives negative sizes.
        return g_AgentManager->FindHostileHit(x1, y1, x2 - x1, y2 - y1, z, thrower->m_alignment);
    };
    seams.isHostile = [](int32_t agent, int32_t other) {
        const CAgent* a = WiredAgent(agent);
        const CAgent* b = WiredAgent(other);
        return a && b && AlignmentsHostile(a->m_alignment, b->m_alignment);
    };
    seams.partyMember = PartyMemberAgent;
    seams.hitByAgent = [](int32_t agent, int32_t attacker, int32_t value, int32_t kind) {
        if (CAgent* victim = WiredAgent(agent))
            AgentHitByAgent(*victim, WiredAgent(attacker), value, kind);
    };
    seams.dropObject = [](int32_t x, int32_t y, int32_t height, int32_t type, int32_t mask, const uint8_t* values) {
        // The record starts zeroed and then gets the mask and values. The caller must supply at
        // least as many bytes as the values array holds, as the copy below reads that full length
        // whatever the mask says.
        ObjectSemantics semantics{};
        semantics.mask = mask;
        std::copy(values, values + sizeof semantics.values, semantics.values);
        DropObjectIntoWorld(x, y, height, type, semantics);
    };
    // The attractor list owns the attractor; it goes when its time is up.
    seams.placeAttractor = [](int32_t x, int32_t y, int32_t lifetime) { new CAttractor(x, y, 0, lifetime); };
}

void InstallWorldWiring()
{
    InstallServerAgentLinks();
    InstallRegionStoryExport();
    InstallLocationStoryExport();
    InstallListZapAgentSeams();
    InstallMapManagerSeams();
    InstallTrapSeams();
    InstallWorldAgentSeams();
    InstallInventoryAgentSeams();
    InstallObjectAgentSeams();
}
