// The party: the agent indices of the party members in joining order, the
// current member and which members are selected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ObjectSemantics;

// Member flags.
enum : uint32_t {
    kMemberSelected = 0x4,
    // Set by the transformation spells of types 44, 50 and 53.
    kMemberTransform44 = 0x8,
    kMemberTransform50 = 0x10,
    kMemberTransform53 = 0x20,
};

struct TPartyMemberEntry {
    int32_t agent = -1;
    uint32_t flags = 0;
};

class CPartyManager {
public:
    // Appends the agent (once); the new member count.
    int32_t AddMember(int32_t agent);
    // When it was the current member the first member becomes current.
    void RemoveMember(int32_t agent);
    // The member slot of an agent, -1 when it is no member.
    int32_t FindMember(int32_t agent) const;
    // The agent of a member slot (0 the leader), -1 outside the party.
    int32_t GetMemberAgent(int32_t member) const;
    // Makes the member selected and current; `flag` keeps the others
    // selected, else they are deselected.
    void SelectMember(int32_t member, int32_t flag);
    // Agent index of the current member, -1 without one.
    int32_t CurrentAgent() const { return GetMemberAgent(m_current); }
    int32_t MemberCount() const { return int32_t(m_members.size()); }
    TPartyMemberEntry* Member(int32_t member);
    // Item pick-up: whether the member can carry the item (its owner's
    // weight check; true without one).
    bool GiveItem(int32_t member, int32_t parent, const ObjectSemantics& semantics) const;
    void Release();

private:
    std::vector<TPartyMemberEntry> m_members;
    int32_t m_current = -1;
};

// The player's party, made by the game start.
extern CPartyManager* g_PartyManager;
