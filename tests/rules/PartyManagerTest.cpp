/*
 * Tests CPartyManager, the ordered list of members with its selection, through hooks that write
 * what the party asks of the game into one string log. AddMember appends, SelectMember marks a
 * member and makes its agent current, RemoveMember closes the gap and passes the selection on, and
 * Save and Load carry the record. The tests compare the log as a whole, so the order of calls
 * counts, and they clear it where just the calls of the next step are wanted.
 */
#include "StatisticsFixture.h"

#include "objects/Inventory.h"
#include "objects/InventorySeams.h"
#include "world/ObjectSemantics.h"

#include <string>

namespace {

// Global because the hooks capture nothing. It outlives a test, so SetUp empties it.
std::vector<std::string> s_partyLog;

class PartyManagerTest : public StatisticsFixture {
protected:
    void SetUp() override
    {
        StatisticsFixture::SetUp();
        s_partyLog.clear();
        g_PartyHooks.addStatSet = [](int32_t agent) { s_partyLog.push_back("stat set " + std::to_string(agent)); };
        g_PartyHooks.clearStatSets = [] { s_partyLog.push_back("clear"); };
        g_PartyHooks.touchInventory = [](int32_t agent) { s_partyLog.push_back("inventory " + std::to_string(agent)); };
    }

    // Agents 3, 4 and 9 land in slots 0, 1 and 2 in the order of joining, so no agent's number
    // equals its slot.
    CPartyManager Three()
    {
        CPartyManager party;
        for (int32_t agent : {3, 4, 9})
            party.AddMember(agent);
        return party;
    }
    static std::vector<int32_t> Flags(const CPartyManager& party)
    {
        std::vector<int32_t> flags;
        for (int32_t slot = 0; slot < party.MemberCount(); ++slot)
            flags.push_back(party.Member(slot)->flags);
        return flags;
    }
};

TEST_F(PartyManagerTest, MembersJoinOnceAndEmptySlotsGiveNone)
{
    CPartyManager party;
    EXPECT_EQ(party.GetMemberAgent(0), -1) << "an empty party";
    // AddMember returns the number of members after the call. Adding 7 again gives 2 once more
    // and, as the log below shows, calls no hook a second time.
    EXPECT_EQ(party.AddMember(3), 1);
    EXPECT_EQ(party.AddMember(7), 2);
    EXPECT_EQ(party.AddMember(7), 2);
    EXPECT_EQ(party.CurrentAgent(), -1) << "nobody is current before a selection";
    EXPECT_EQ(party.FindMember(7), 1);
    EXPECT_EQ(party.FindMember(5), -1);
    EXPECT_EQ(party.GetMemberAgent(1), 7);
    EXPECT_EQ(party.GetMemberAgent(2), -1);
    EXPECT_EQ(party.GetMemberAgent(-1), -1);
    const TPartyMemberEntry& entry = *party.Member(1);
    EXPECT_EQ(entry.flags, 0);
    EXPECT_EQ(entry.values[0], -1);
    EXPECT_EQ(s_partyLog, (std::vector<std::string>{"stat set 3", "inventory 3", "stat set 7", "inventory 7"}));

    // A party of another client leaves the panels alone.
    s_partyLog.clear();
    CPartyManager other;
    other.clientId = 2;
    other.AddMember(8);
    EXPECT_TRUE(s_partyLog.empty());
}

TEST_F(PartyManagerTest, SelectionStopsAtTheAgentUnlessOthersAreDeselected)
{
    struct Case {
        // With 0 the walk clears the members before the agent and ends there, so slot 2 keeps its
        // 3; with 1 slot 2 is cleared as well. The 3 is kMemberPicked | kMemberSelected.
        int32_t deselectOthers;
        std::vector<int32_t> flags;
    };
    const Case cases[] = {{0, {0, 3, 3}}, {1, {0, 3, 0}}};
    for (const Case& c : cases) {
        CPartyManager party = Three();
        for (int32_t slot = 0; slot < 3; ++slot)
            party.Member(slot)->flags = kMemberPicked | kMemberSelected;
        party.SelectMember(4, c.deselectOthers);
        EXPECT_EQ(Flags(party), c.flags) << c.deselectOthers;
        EXPECT_EQ(party.CurrentAgent(), 4);
        EXPECT_EQ(party.currentSlot, 1);
        EXPECT_EQ(party.GetCurrentAgent(), 4);
        EXPECT_EQ(party.selectionChanged, 1);
    }
    CPartyManager party = Three();
    // The bit 0x40 is not part of the selection and must survive. No member matches 77, so the
    // walk runs to the end although deselectOthers is 0.
    party.Member(2)->flags = kMemberSelected | 0x40;
    party.SelectMember(77, 0);
    EXPECT_EQ(Flags(party), (std::vector<int32_t>{0, 0, 0x40})) << "a stranger clears every selection";
    EXPECT_EQ(party.CurrentAgent(), -1);
}

TEST_F(PartyManagerTest, RemovingTheSelectedHeroMakesTheNextOneCurrent)
{
    CPartyManager party = Three();
    party.SelectMember(3, 1);
    // Cleared so that the check below sees what RemoveMember sets and not what SelectMember left.
    party.selectionChanged = 0;
    // The gap closes: agent 4 moves from slot 1 to slot 0 and takes over the selection, and agent
    // 9 moves to slot 1 without it.
    party.RemoveMember(3);
    EXPECT_EQ(party.GetMemberAgent(0), 4);
    EXPECT_EQ(party.CurrentAgent(), 4);
    EXPECT_EQ(party.currentSlot, 0);
    EXPECT_EQ(party.selectionChanged, 1);
    EXPECT_EQ(Flags(party), (std::vector<int32_t>{3, 0}));
    party.RemoveMember(55);
    EXPECT_EQ(party.MemberCount(), 2);
    // Agent 4 is still current when 9 leaves. Removing 4 as the last member puts both the agent
    // and the slot back to -1.
    party.RemoveMember(9);
    party.RemoveMember(4);
    EXPECT_EQ(party.CurrentAgent(), -1);
    EXPECT_EQ(party.currentSlot, -1);
}

TEST_F(PartyManagerTest, TransformedMembersTakeNoPartInFights)
{
    CPartyManager party = Three();
    // Being selected does not help agent 4: the transform bit rules it out, while 0x40 on agent 9
    // does not.
    party.Member(1)->flags = kMemberSelected | kMemberTransform44;
    party.Member(2)->flags = 0x40;
    EXPECT_TRUE(party.MemberFights(3));
    EXPECT_FALSE(party.MemberFights(4));
    EXPECT_TRUE(party.MemberFights(9));
    EXPECT_FALSE(party.MemberFights(12)) << "no member";
}

TEST_F(PartyManagerTest, ThePartyRecordRoundTrips)
{
    CPartyManager party = Three();
    party.clientId = 0;
    party.SelectMember(9, 0);
    party.Member(0)->values[2] = 44;
    const Bytes bytes = Saved([&](TSaveStream& s) { party.Save(s); });
    ASSERT_EQ(bytes.size(), size_t(kPartyHeaderBytes + 3 * kPartyMemberRecordBytes));
    // Pairs of byte offset and expected value. The member count stands at 0 and the members start
    // at 20, 20 bytes apart, as agent, flags and values. The first member's values[2] is therefore
    // at 20 + 8 + 2 × 4 = 36, and the third member begins at 60 with its flags at 64.
    const std::pair<size_t, int32_t> fields[] = {{0, 3},  {8, 1},  {12, 9},  {16, 2}, {20, 3},
                                                 {24, 0}, {36, 44}, {60, 9}, {64, 3}};
    for (const auto& [at, value] : fields)
        EXPECT_EQ(Int32At(bytes, at), value) << at;
    s_partyLog.clear();
    CPartyManager loaded;
    // A member already present must not survive the load: the log then opens with "clear", and the
    // record saved again equals the first one byte for byte.
    loaded.AddMember(1);
    s_partyLog.clear();
    Loaded(bytes, [&](TSaveStream& s) { loaded.Load(s); });
    EXPECT_EQ(Saved([&](TSaveStream& s) { loaded.Save(s); }), bytes);
    EXPECT_EQ(loaded.CurrentAgent(), 9);
    EXPECT_EQ(s_partyLog, (std::vector<std::string>{"clear", "stat set 3", "inventory 3", "stat set 4",
                                                    "inventory 4", "stat set 9", "inventory 9"}));

    Bytes damaged = bytes;
    // A count of 4 asks for one record more than the bytes hold, and the -1 below is no count at
    // all; both must end in a fatal error.
    PutInt32(damaged, 0, 4);
    EXPECT_TRUE(CatchFatal([&] { Loaded(damaged, [&](TSaveStream& s) { loaded.Load(s); }); }).raised);
    PutInt32(damaged, 0, -1);
    EXPECT_TRUE(CatchFatal([&] { Loaded(damaged, [&](TSaveStream& s) { loaded.Load(s); }); }).raised);
}

TEST_F(PartyManagerTest, EveryMemberTurnsPeacefulAndComesOutOfHiding)
{
    CPartyManager party = Three();
    g_PartyHooks.setPeaceful = [](int32_t agent, int32_t on) {
        s_partyLog.push_back("peaceful " + std::to_string(agent) + " " + std::to_string(on));
    };
    g_PartyHooks.endHiding = [](int32_t agent) { s_partyLog.push_back("unhide " + std::to_string(agent)); };
    s_partyLog.clear();
    // A member is made peaceful before its hiding ends, and both calls are made for one member
    // before the next one's turn.
    party.SetAllPeaceful(1);
    EXPECT_EQ(s_partyLog, (std::vector<std::string>{"peaceful 3 1", "unhide 3", "peaceful 4 1", "unhide 4",
                                                    "peaceful 9 1", "unhide 9"}));
    s_partyLog.clear();
    party.SetAllPeaceful(0);
    EXPECT_EQ(s_partyLog, (std::vector<std::string>{"peaceful 3 0", "peaceful 4 0", "peaceful 9 0"}))
        << "the end of a conversation leaves hiding alone";
    s_partyLog.clear();
    CPartyManager().SetAllPeaceful(1);
    EXPECT_TRUE(s_partyLog.empty()) << "an empty party";
}

// The member inventory a transfer opens (the transfer releases it): agent
// 4 wears a helmet in slot 3 at the first place, agent 9 has no inventory.
TInventory* TransferInventory(int32_t agent)
{
    if (agent == 9)
        return nullptr;
    auto* inventory = new TInventory(0, nullptr, "member", nullptr);
    if (agent == 4) {
        ObjectSemantics helmet{};
        SetObjectSemantic(helmet, kSemSlot, 3);
        // The helmet takes up the place at 16,16, so another item put into this inventory goes to
        // 18,16.
        inventory->AddItem(16, 16, 40, helmet, 3, 0, true);
    }
    return inventory;
}

TEST_F(PartyManagerTest, ATransferEndsHidingChecksTheWeightAndPicksThePlace)
{
    CPartyManager party = Three();
    CHookSnapshot hooks;
    g_PartyHooks.endHiding = [](int32_t agent) { s_partyLog.push_back("unhide " + std::to_string(agent)); };
    g_PartyHooks.memberInventory = [](int32_t agent) { return TransferInventory(agent); };
    g_PartyHooks.moveIntoInventory = [](int32_t agent, int32_t itemClass, const ObjectSemantics&, int32_t x,
                                        int32_t y, int32_t slot) {
        s_partyLog.push_back("move " + std::to_string(agent) + " " + std::to_string(itemClass) + " at " +
                             std::to_string(x) + "," + std::to_string(y) + " slot " + std::to_string(slot));
    };
    // Agent 3 cannot carry item class 99.
    g_InventorySeams.checkWeight = [](int32_t agent, int32_t itemClass, const ObjectSemantics&) {
        return !(agent == 3 && itemClass == 99);
    };
    ObjectSemantics sword{};
    SetObjectSemantic(sword, kSemSlot, 3);
    const ObjectSemantics plain{};
    // A missing member stops the transfer before any hook is called; too much weight or no
    // inventory stops it after hiding has ended. Flag 2 lets an item with kSemSlot go to that
    // slot, logged at 0,0, when the slot is free or is given as targetSlot. Otherwise the item
    // goes to the first free place with slot -1.
    struct Case {
        const char* what;
        int32_t slot, itemClass, flags;
        const ObjectSemantics* item;
        int32_t targetSlot;
        int32_t result;
        std::vector<std::string> log;
    } cases[] = {
        {"no member in the slot", 5, 50, 0, &plain, -1, 0, {}},
        {"too heavy", 0, 99, 2, &sword, -1, 0, {"unhide 3"}},
        {"into the free slot the item names", 0, 50, 2, &sword, -1, 1, {"unhide 3", "move 3 50 at 0,0 slot 3"}},
        {"without the flag into the first place", 0, 50, 0, &sword, -1, 1, {"unhide 3", "move 3 50 at 16,16 slot -1"}},
        {"the named slot is taken", 1, 50, 2, &sword, -1, 1, {"unhide 4", "move 4 50 at 18,16 slot -1"}},
        {"a given target slot", 1, 50, 2, &sword, 3, 1, {"unhide 4", "move 4 50 at 0,0 slot 3"}},
        {"an item naming no slot", 0, 50, 2, &plain, 3, 1, {"unhide 3", "move 3 50 at 16,16 slot -1"}},
        {"a member without an inventory", 2, 50, 0, &plain, -1, 0, {"unhide 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_partyLog.clear();
        EXPECT_EQ(party.TransferItem(c.slot, c.itemClass, c.flags, *c.item, c.targetSlot), c.result);
        EXPECT_EQ(s_partyLog, c.log);
    }
}

} // namespace
