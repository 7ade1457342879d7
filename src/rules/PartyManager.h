// The party of one player: the member agents in joining order, which are
// selected, and the current member whose view and panels the player sees.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <vector>

struct ObjectSemantics;
class TInventory;
class TSaveStream;

// Member flags: a selected member takes orders (both bits are set and
// cleared together); the transformations keep a member out of fights.
enum : int32_t {
    kMemberPicked = 0x1,
    kMemberSelected = 0x2,
    kMemberTransform44 = 0x8,
    kMemberTransform50 = 0x10,
    kMemberTransform53 = 0x20,
    kMemberNoFight = kMemberTransform44 | kMemberTransform50 | kMemberTransform53,
};

// `TransferItem` flag: the item goes into the equipment slot it names.
constexpr int32_t kTransferToItemSlot = 0x2;

struct TPartyMemberEntry {
    int32_t agent = -1;
    int32_t flags = 0;
    // Kept for the agent code; saved with the record.
    int32_t values[3] = {-1, -1, -1};
};

constexpr int kPartyMemberRecordBytes = 20;
constexpr int kPartyHeaderBytes = 20;

// What the party reaches above its floor: the player's client, the status
// panels' list of members, the member agents and their inventories, and the
// message layer's move between inventories.
struct TPartyHooks {
    static constexpr char kHookTable[] = "party manager";
    KEL_HOOK(localClientId, int32_t());
    // AddStatSet (agent) and ClearStatSets () of the status panels.
    KEL_HOOK(addStatSet, void(int32_t agent));
    KEL_HOOK(clearStatSets, void());
    // Opens and releases the agent's inventory once, which loads it.
    KEL_HOOK(touchInventory, void(int32_t agent));
    // CAgent::SetPeaceful (on) of the agent.
    KEL_HOOK(setPeaceful, void(int32_t agent, int32_t on));
    // Ends the agent's invisibility and its hiding in shadows, where it has
    // them (the spell engine's CancelInvisibility and CancelShadows).
    KEL_HOOK(endHiding, void(int32_t agent));
    // The agent's inventory, opened (the caller releases it); null without.
    KEL_HOOK(memberInventory, TInventory*(int32_t agent));
    // MoveBetweenInventoriesById into the agent's inventory.
    KEL_HOOK(moveIntoInventory,
             void(int32_t agent, int32_t itemClass, const ObjectSemantics& item, int32_t x, int32_t y, int32_t slot));
};
extern TPartyHooks g_PartyHooks;

class CPartyManager {
public:
    // Appends the agent (an agent already in the party is not added again);
    // the new member count.
    int32_t AddMember(int32_t agent);
    // The slot of the agent, -1 when it is no member.
    int32_t FindMember(int32_t agent) const;
    void RemoveMember(int32_t agent);
    // Selects the agent's record and makes it current; with deselectOthers 0
    // the records after it keep their bits.
    void SelectMember(int32_t agent, int32_t deselectOthers);
    // The agent of a slot (0 the hero); -1 for an empty party or a slot
    // outside it.
    int32_t GetMemberAgent(int32_t slot) const;
    int32_t GetCurrentAgent() const { return GetMemberAgent(currentSlot); }
    // Agent index of the current member, -1 without one.
    int32_t CurrentAgent() const { return currentAgent; }
    int32_t MemberCount() const { return int32_t(m_members.size()); }
    TPartyMemberEntry* Member(int32_t slot);
    const TPartyMemberEntry* Member(int32_t slot) const;
    // Whether the agent is a member that takes part in fights.
    bool MemberFights(int32_t agent) const;
    // 1 when the member of the slot can carry the item; nothing is moved.
    int32_t CanCarryItem(int32_t slot, int32_t itemClass, const ObjectSemantics& semantics) const;
    // Moves an item into the inventory of the member of the slot when it can
    // carry it: into the equipment slot the item names with flag
    // `kTransferToItemSlot` (when `targetSlot` is given, -1 not, or that slot
    // is free), else into the first place with room for its picture. 1 when
    // the move was asked for.
    int32_t TransferItem(int32_t slot, int32_t itemClass, int32_t flags, const ObjectSemantics& item,
                         int32_t targetSlot);
    // Every member peaceful (on) or not; making them peaceful also ends
    // their invisibility and hiding.
    void SetAllPeaceful(int32_t on);
    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);
    // Reads a saved party into nothing: the same checks as the load.
    static void Check(TSaveStream& stream);
    void Release();

    int32_t clientId = 0;
    int32_t selectionChanged = 0;
    int32_t currentAgent = -1;
    int32_t currentSlot = -1;

private:
    bool IsLocal() const { return clientId == g_PartyHooks.localClientId(); }
    void Read(TSaveStream& stream);

    std::vector<TPartyMemberEntry> m_members;
};

// The player's party, made by the game start.
extern CPartyManager* g_PartyManager;
