/*
 * Keeps an ordered list of member agents with their selection bits and the current member, and
 * carries it through joining, leaving, item transfers and save files. A member's slot is its index
 * in the list, so removing one shifts the later ones down and the current slot has to follow.
 * Lookups go from agent to slot through FindMember and from slot to record through Member, which
 * answers null for the -1 of a failed search. Status panels, inventories and hiding are reached
 * through g_PartyHooks. Save and Read must agree on the order of the fields.
 */
#include "rules/PartyManager.h"

#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "objects/Inventory.h"
#include "objects/InventorySeams.h"
#include "world/ObjectSemantics.h"

#include <cstddef>

CPartyManager* g_PartyManager = nullptr;
TPartyHooks g_PartyHooks;

namespace {

// A sane bound on the members read from a file.
constexpr int32_t kPartyMaxLoaded = 4096;

void PartyPut(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

int32_t PartyGet(TSaveStream& stream)
{
    // The buffer starts as zeros, so a read that delivers nothing yields 0 rather than stray
    // memory.
    uint8_t bytes[4] = {};
    stream.Read(bytes, sizeof bytes);
    return GetLE32(bytes);
}

} // namespace

int32_t CPartyManager::AddMember(int32_t agent)
{
    if (FindMember(agent) >= 0)
        return MemberCount();
    m_members.push_back({agent, 0, {-1, -1, -1}});
    // Panels and inventories are touched only for the local client's party, so clientId has to be
    // right before members are added.
    if (IsLocal()) {
        g_PartyHooks.addStatSet(agent);
        g_PartyHooks.touchInventory(agent);
    }
    return MemberCount();
}

int32_t CPartyManager::FindMember(int32_t agent) const
{
    for (size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i].agent == agent)
            return int32_t(i);
    return -1;
}

void CPartyManager::RemoveMember(int32_t agent)
{
    const int32_t slot = FindMember(agent);
    if (slot < 0)
        return;
    // Taken before the erase, which moves the next record into this slot.
    const bool selected = (m_members[size_t(slot)].flags & (kMemberPicked | kMemberSelected)) != 0;
    m_members.erase(m_members.begin() + slot);
    if (m_members.empty()) {
        currentAgent = currentSlot = -1;
        return;
    }
    // A selected member that leaves hands the selection to slot 0: with agents 7, 8 and 9,
    // removing a selected 8 makes 7 current.
    if (selected) {
        m_members[0].flags |= kMemberPicked | kMemberSelected;
        currentAgent = m_members[0].agent;
        currentSlot = 0;
        selectionChanged = 1;
    } else if (currentSlot > slot) {
        // The current member moved down with the others.
        --currentSlot;
    }
}

void CPartyManager::SelectMember(int32_t agent, int32_t deselectOthers)
{
    for (size_t i = 0; i < m_members.size(); ++i) {
        TPartyMemberEntry& entry = m_members[i];
        if (entry.agent != agent) {
            entry.flags &= ~(kMemberPicked | kMemberSelected);
            continue;
        }
        entry.flags |= kMemberPicked | kMemberSelected;
        currentAgent = agent;
        currentSlot = int32_t(i);
        selectionChanged = 1;
        // Returning here is what leaves the later records alone; the earlier ones have already
        // lost their bits.
        if (!deselectOthers)
            return;
    }
}

int32_t CPartyManager::GetMemberAgent(int32_t slot) const
{
    const TPartyMemberEntry* entry = Member(slot);
    return entry ? entry->agent : -1;
}

TPartyMemberEntry* CPartyManager::Member(int32_t slot)
{
    return slot >= 0 && slot < MemberCount() ? &m_members[size_t(slot)] : nullptr;
}

const TPartyMemberEntry* CPartyManager::Member(int32_t slot) const
{
    return slot >= 0 && slot < MemberCount() ? &m_members[size_t(slot)] : nullptr;
}

bool CPartyManager::MemberFights(int32_t agent) const
{
    // FindMember's -1 becomes a null record here, so an agent outside the party does not fight.
    const TPartyMemberEntry* entry = Member(FindMember(agent));
    return entry && !(entry->flags & kMemberNoFight);
}

int32_t CPartyManager::CanCarryItem(int32_t slot, int32_t itemClass, const ObjectSemantics& semantics) const
{
    const int32_t agent = GetMemberAgent(slot);
    if (agent < 0)
        return 0;
    const auto& check = g_InventorySeams.checkWeight;
    return !check || check(agent, itemClass, semantics) ? 1 : 0;
}

int32_t CPartyManager::TransferItem(int32_t slot, int32_t itemClass, int32_t flags, const ObjectSemantics& item,
                                   int32_t targetSlot)
{
    const int32_t agent = GetMemberAgent(slot);
    if (agent < 0)
        return 0;
    // Hiding ends before the weight is checked, so even a refused transfer reveals the member.
    g_PartyHooks.endHiding(agent);
    if (!CanCarryItem(slot, itemClass, item))
        return 0;
    TInventory* inventory = g_PartyHooks.memberInventory(agent);
    if (!inventory)
        return 0;
    int32_t x = 0, y = 0, equipSlot = -1;
    if ((flags & kTransferToItemSlot) && HasSemantic(item, kSemSlot)) {
        const int32_t named = GetObjectSemantic(item, kSemSlot);
        // The slot comes from the item, not from targetSlot, which only decides whether an
        // occupied slot will do: -1 needs the named slot to be free, any other value does not.
        if (targetSlot != -1 || inventory->IsSlotFree(named))
            equipSlot = named;
    }
    if (equipSlot == -1)
        inventory->FindPlaceForPicture(x, y, itemClass);
    // The hook opened the inventory for this caller, so it is released here; the move names it by
    // agent instead.
    ReleaseInventory(inventory, false);
    g_PartyHooks.moveIntoInventory(agent, itemClass, item, x, y, equipSlot);
    return 1;
}

void CPartyManager::SetAllPeaceful(int32_t on)
{
    // The hooks reach agent code: walk a copy of the members.
    const std::vector<TPartyMemberEntry> members = m_members;
    for (const TPartyMemberEntry& entry : members) {
        g_PartyHooks.setPeaceful(entry.agent, on);
        if (on)
            g_PartyHooks.endHiding(entry.agent);
    }
}

void CPartyManager::Save(TSaveStream& stream) const
{
    // Five header values and five per member, 4 bytes each: a party of 3 takes 20 + 3 * 20 = 80
    // bytes.
    for (int32_t value : {MemberCount(), clientId, selectionChanged, currentAgent, currentSlot})
        PartyPut(stream, value);
    for (const TPartyMemberEntry& entry : m_members)
        for (int32_t value : {entry.agent, entry.flags, entry.values[0], entry.values[1], entry.values[2]})
            PartyPut(stream, value);
}

void CPartyManager::Read(TSaveStream& stream)
{
    m_members.clear();
    stream.RequireBytes(kPartyHeaderBytes, "the party");
    const int32_t count = PartyGet(stream);
    clientId = PartyGet(stream);
    selectionChanged = PartyGet(stream);
    currentAgent = PartyGet(stream);
    currentSlot = PartyGet(stream);
    // The resize below counts on this call not returning, since a negative count would turn into a
    // huge size_t.
    if (count < 0 || count > kPartyMaxLoaded)
        stream.RequireBytes(-1, "the party's members");
    stream.RequireBytes(int64_t(count) * kPartyMemberRecordBytes, "the party's members");
    m_members.resize(size_t(count));
    for (TPartyMemberEntry& entry : m_members) {
        entry.agent = PartyGet(stream);
        entry.flags = PartyGet(stream);
        for (int32_t& value : entry.values)
            value = PartyGet(stream);
    }
    // A saved slot of 0 with no members also becomes -1, as 0 is not below a count of 0.
    if (currentSlot < -1 || currentSlot >= count)
        currentSlot = -1;
}

void CPartyManager::Load(TSaveStream& stream)
{
    m_members.clear();
    // The panels are emptied first so that the loop below lists just the loaded members.
    g_PartyHooks.clearStatSets();
    Read(stream);
    for (const TPartyMemberEntry& entry : m_members) {
        g_PartyHooks.addStatSet(entry.agent);
        g_PartyHooks.touchInventory(entry.agent);
    }
}

void CPartyManager::Check(TSaveStream& stream)
{
    // A temporary manager takes the data and is dropped; using Read rather than Load keeps the
    // hooks, and so the running party's panels, out of it.
    CPartyManager().Read(stream);
}

void CPartyManager::Release()
{
    m_members.clear();
    currentAgent = currentSlot = -1;
}
