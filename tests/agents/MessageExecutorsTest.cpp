/*
 * Sends inventory requests through the queued message round trip and checks what the executors
 * leave behind. A test fills list-0 inventories with Put and calls a request on g_MessageManager,
 * the same object as m_outgoing, so the request only lies in that queue. RunQueue then empties the
 * queue and executes the requests as commands, which act on the inventories and may post follow-up
 * messages into m_outgoing. A move in two steps therefore needs RunQueue twice. Results are read
 * back through Items, Dropped, g_PendingRequest and the message boxes shown.
 */
#include "support/HookSupport.h"
#include "ItemMessageFixture.h"

#include "core/StoryEvents.h"

#include "objects/ObjectUseServices.h"
#include "rules/PartyManager.h"
#include "world/ObjectInstance.h"

namespace {

// Gives the tests eight object types and a world to drop into. Type 3 has a setup of its own and
// serves as the item that a member of strength 10 cannot take; the other types keep the defaults.
class MessageExecutorsTest : public ItemMessageTest {
protected:
    void SetUp() override
    {
        ItemMessageTest::SetUp();
        // StartWorld has to come before OpenDropWorld, which hands the object manager made here on
        // to the world.
        StartWorld(8, {{3, TypeSetup{2, 2, 0, 5000, {}, -1}}});
        OpenDropWorld();
    }
};

TEST_F(MessageExecutorsTest, UsingAStackOfFiveSplitsOffFourAndUsesOne)
{
    // The game's use engine uses the disappearing item up.
    const int32_t member = AddMember(0);
    Put(0, 1, Semantics({{kSemCount, 5}, {kSemDisappears, 0}}), -1, 40, 20);
    g_MessageManager->UseInventoryItem(0, MakeInventoryId(0, 0), 0, member, 0, 0);
    // The request alone changes nothing in the inventory: it is one queued message until RunQueue
    // executes it.
    ASSERT_EQ(m_outgoing->Count(), 1);
    EXPECT_EQ(m_outgoing->Entry(0).code, MSG_USE_INVENTORY_ITEM);
    RunQueue();
    const std::vector<TInventoryItem> items = Items(0);
    ASSERT_EQ(items.size(), 1u);
    // One of five is used, so 5 - 1 = 4 stay, and the rest of the stack keeps the place 40, 20
    // where it was put.
    EXPECT_EQ(ItemCount(items[0].semantics), 4);
    EXPECT_EQ(items[0].x, 40);
    EXPECT_EQ(items[0].y, 20);
    EXPECT_EQ(m_objects->InstanceCount(), 0) << "the used one is gone";
}

// The inventory window names the user with bit 31 set: the item's function
// acts for that member, as a party member.
TEST_F(MessageExecutorsTest, AnItemUsedFromTheInventoryWindowActsForTheMemberItNames)
{
    const int32_t member = AddMember(0);
    Put(0, 1, Semantics({{kSemWithUse, 0}, {kSemFunction, 11}}), -1, 40, 20);
    // The hook lambdas capture nothing and reach these two only because they are static. Static
    // values outlive the test body, so both are set anew; -2 is no agent index, so the check of
    // asked fails if agentFlags is never called.
    static int32_t asked;
    static std::vector<int32_t> kits;
    asked = -2;
    kits.clear();
    // Starts from a copy of the current hooks, so those not replaced below keep working while the
    // item is used.
    TObjectUseHooks hooks = g_ObjectUseHooks;
    hooks.agentFlags = [](int32_t agent) {
        asked = agent;
        return agent >= 0 ? int32_t(kAgentFlagPartyMember) : 0;
    };
    hooks.learntSkillLevel = [](int32_t) { return 0; };
    hooks.isSkillArmed = [](int32_t) { return false; };
    hooks.useBoobyTrap = [](int32_t kind, int32_t) { kits.push_back(kind); };
    const TObjectUseHooks previous = ReplaceHooks(g_ObjectUseHooks, hooks);
    // Bit 31 is set in unsigned arithmetic because 0x80000000 does not fit int32_t. The argument
    // arrives negative; if the bit were not taken off again, the agentFlags hook would see a
    // negative agent and return no party member flag.
    g_MessageManager->UseInventoryItem(0, MakeInventoryId(0, 0), 0, int32_t(uint32_t(member) | 0x80000000u), 0, 0);
    RunQueue();
    ReplaceHooks(g_ObjectUseHooks, previous);
    EXPECT_EQ(asked, member);
    EXPECT_EQ(kits, std::vector<int32_t>{1}) << "the spider mine's kit armed the booby trap";
}

// Slots 5 and 6 stand in for each other: type 2 holds 6, the new ring asks for 6 and must end in 5
// without pushing the old one out.
TEST_F(MessageExecutorsTest, ARingAimedAtTakenSlotSixWithSlotFiveFreeGoesToFive)
{
    const int32_t member = AddMember(0);
    Put(0, 2, Semantics({{kSemSlot, 6}}), 6);
    const ObjectSemantics ring = Semantics({{kSemSlot, 6}, {kSemValue, 7}});
    g_MessageManager->MoveToInventory(MakeInventoryId(0, 0), 4, ring.mask, ring.values, 0, 0, 6, member, 0, 0,
                                      false);
    RunQueue();
    const std::vector<TInventoryItem> items = Items(0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].objectType, 2);
    EXPECT_EQ(items[0].slot, 6) << "nothing was displaced";
    EXPECT_EQ(items[1].objectType, 4);
    EXPECT_EQ(items[1].slot, 5);
    // The slot is kept twice, in the entry and in the item's semantics. The ring came in with 6 in
    // its semantics, so the executor has to rewrite that value to 5 as well, or the two would
    // disagree.
    EXPECT_EQ(GetObjectSemantic(items[1].semantics, kSemSlot), 5);
    EXPECT_TRUE(Dropped().empty());
}

// Unlike the ring, slot 0 has no free partner here. The newcomer of type 5 takes the slot and the
// earlier type 2 stays in the same inventory with slot -1, so there are two entries afterwards.
TEST_F(MessageExecutorsTest, AnItemInATakenSlotIsLaidLooseNotLost)
{
    const int32_t member = AddMember(0);
    Put(0, 2, Semantics({{kSemSlot, 0}}), 0);
    const ObjectSemantics helmet = Semantics({{kSemSlot, 0}});
    g_MessageManager->MoveToInventory(MakeInventoryId(0, 0), 5, helmet.mask, helmet.values, 0, 0, 0, member, 0, 0,
                                      false);
    RunQueue();
    const std::vector<TInventoryItem> items = Items(0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].objectType, 2);
    EXPECT_EQ(items[0].slot, -1);
    EXPECT_EQ(items[1].objectType, 5);
    EXPECT_EQ(items[1].slot, 0);
}

// Both ways into an inventory, by MoveToInventory and by MoveBetweenInventoriesById, must end
// alike when the member cannot take the item: the inventory stays empty and one object with the
// same type and semantics lies in the world.
TEST_F(MessageExecutorsTest, AnItemThatFitsNowhereIsDroppedAtTheAgentsFeet)
{
    const int32_t member = AddMember(0, 10);
    const ObjectSemantics heavy = Semantics({{kSemValue, 3}});
    for (const bool between : {false, true}) {
        // Without this the object dropped in the first round would still be counted in the second,
        // and the size check would see 2.
        m_objects->ClearInstances();
        if (between)
            g_MessageManager->MoveBetweenInventoriesById(MakeInventoryId(0, 0), 3, heavy.mask, heavy.values, 0, 0,
                                                         -1, member, 0, 0);
        else
            g_MessageManager->MoveToInventory(MakeInventoryId(0, 0), 3, heavy.mask, heavy.values, 0, 0, -1, member,
                                              0, 0, false);
        RunQueue();
        EXPECT_TRUE(Items(0).empty()) << between;
        const auto dropped = Dropped();
        ASSERT_EQ(dropped.size(), 1u) << between;
        EXPECT_EQ(dropped[0].first, 3);
        EXPECT_EQ(GetObjectSemantic(dropped[0].second, kSemValue), 3);
    }
    EXPECT_EQ(FloatedTexts(), (std::vector<int32_t>{})) << "no visualizer: no text";
}

// A take request names its entry by number, and the inventory may change before the command runs.
// The executor has to notice that the entry is no longer the one requested and leave the inventory
// as it finds it.
TEST_F(MessageExecutorsTest, ARequestWhoseEntryChangedIsDroppedAndNothingIsLost)
{
    const int32_t owner = AddPlainAgent(0);
    const int32_t receiver = AddMember(1);
    Put(0, 1, Semantics({{kSemValue, 1}}));
    Put(0, 2, Semantics({{kSemValue, 2}}));
    g_MessageManager->TakeFromInventoryById(MakeInventoryId(0, 0), 1, receiver | kEquipAgentBit, 0, 0);
    EXPECT_EQ(g_PendingRequest, 1);
    // Before the command runs, entry 1 becomes another item.
    {
        TInventory* inventory = List(0).GetInventory(0);
        // Removing entry 1 and adding a new item puts type 6 under the same number that the queued
        // request holds for type 2. The number is still valid, so only the contents can tell them
        // apart.
        inventory->RemoveItem(1);
        inventory->AddItem(16, 16, 6, Semantics({{kSemValue, 6}}), -1, 0, true);
        ReleaseInventory(inventory, true);
    }
    Boxes().shown.clear();
    RunQueue();
    EXPECT_EQ(Boxes().shown.size(), 1u);
    // RunQueue clears m_outgoing before it executes anything, so a message found here could only
    // have been posted by the command itself.
    EXPECT_EQ(m_outgoing->Count(), 0) << "no move was posted";
    std::vector<TInventoryItem> items = Items(0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].objectType, 6);
    // A vanished entry is dropped as well.
    g_MessageManager->TakeFromInventoryById(MakeInventoryId(0, 0), 1, receiver | kEquipAgentBit, 0, 0);
    {
        TInventory* inventory = List(0).GetInventory(0);
        // This time nothing takes the place of entry 1: one entry is left, and the requested
        // number lies past the end.
        inventory->RemoveItem(1);
        ReleaseInventory(inventory, true);
    }
    RunQueue();
    EXPECT_EQ(Items(0).size(), 1u);
    // The request raised this to 1. A refused take must bring it back to 0 too, not only a
    // completed one.
    EXPECT_EQ(g_PendingRequest, 0);
    (void)owner;
}

// Taking is two messages. The first run removes the entry from inventory 0 and posts the move;
// until the second run the item exists only in that queued message.
TEST_F(MessageExecutorsTest, ATakenEntryGoesToTheReceivingAgentAPulseLater)
{
    AddPlainAgent(0);
    const int32_t receiver = AddMember(1);
    Put(0, 1, Semantics({{kSemValue, 1}}));
    g_MessageManager->TakeFromInventoryById(MakeInventoryId(0, 0), 0, receiver | kEquipAgentBit, 0, 0);
    RunQueue();
    EXPECT_TRUE(Items(0).empty());
    ASSERT_EQ(m_outgoing->Count(), 1);
    EXPECT_EQ(m_outgoing->Entry(0).code, MSG_MOVE_TO_INVENTORY);
    RunQueue();
    const std::vector<TInventoryItem> items = Items(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].objectType, 1);
    // The item was put in without this semantic, so the value, the receiver's agent index, must
    // have been written on the way.
    EXPECT_EQ(GetObjectSemantic(items[0].semantics, kSemProperty), receiver) << "the taker owns it";
}

// Each row splits a stack of five. Asking for 2 leaves 3 and moves 2, asking for 5 moves all and
// removes the entry, 0 moves nothing, and 9 is more than there is, so the 5 that exist arrive and
// no more.
TEST_F(MessageExecutorsTest, SplittingBetweenInventoriesMovesFirstAndGivesUpOnlyWhatArrived)
{
    AddPlainAgent(0);
    AddPlainAgent(1);
    const struct {
        int32_t amount;
        int32_t sourceLeft; // 0: the entry is gone
        int32_t arrived;    // 0: nothing arrived
    } cases[] = {{2, 3, 2}, {5, 0, 5}, {0, 5, 0}, {9, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        {
            TInventory* a = List(0).GetInventory(0);
            // Entry 0 is removed until the count is 0, since the remaining entries move down after
            // each removal. Both inventories must start empty, or the counts of the round before
            // would add up.
            while (a->EntryCount())
                a->RemoveItem(0);
            ReleaseInventory(a, true);
            TInventory* b = List(0).GetInventory(1);
            while (b->EntryCount())
                b->RemoveItem(0);
            ReleaseInventory(b, true);
        }
        Put(0, 1, Semantics({{kSemCount, 5}}));
        g_MessageManager->SplitBetweenInventories(0, MakeInventoryId(0, 0), 0, 0, MakeInventoryId(0, 1), c.amount,
                                                  30, 40);
        RunQueue();
        const std::vector<TInventoryItem> source = Items(0);
        const std::vector<TInventoryItem> target = Items(1);
        if (c.sourceLeft) {
            ASSERT_EQ(source.size(), 1u);
            EXPECT_EQ(ItemCount(source[0].semantics), c.sourceLeft);
        } else {
            EXPECT_TRUE(source.empty());
        }
        if (c.arrived) {
            ASSERT_EQ(target.size(), 1u);
            EXPECT_EQ(ItemCount(target[0].semantics), c.arrived);
            EXPECT_EQ(target[0].x, 30);
        } else {
            EXPECT_TRUE(target.empty());
        }
    }
}

// A story object put into an inventory that no agent receives (a chest, an
// altar) tells the story: 5:10 with its story number, whichever way it
// moves in. An agent's own inventory reports through its holder instead.
TEST_F(MessageExecutorsTest, AStoryObjectMovedIntoAnInventoryWithoutAnAgentTellsTheStory)
{
    const int32_t member = AddMember(0);
    const struct {
        const char* what;
        bool between;
        bool withAgent;
        int32_t storyId; // -1: no story object
        bool raised;
    } cases[] = {
        {"a story object moved in", false, false, 44, true},
        {"a story object moved between inventories", true, false, 45, true},
        {"a story object given to an agent", false, true, 46, false},
        {"a plain item", false, false, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_ZandreEvents.Clear();
        const ObjectSemantics item =
            c.storyId >= 0 ? Semantics({{kSemStoryId, c.storyId}, {kSemValue, 2}}) : Semantics({{kSemValue, 2}});
        // Inventory 0 belongs to the member, while no agent in this test owns inventory 2, so the
        // agent passed along with it is -1.
        const int32_t inventory = c.withAgent ? 0 : 2;
        const int32_t agent = c.withAgent ? member : -1;
        if (c.between)
            g_MessageManager->MoveBetweenInventoriesById(MakeInventoryId(0, inventory), 2, item.mask, item.values, 0,
                                                         0, -1, agent, 0, 0);
        else
            g_MessageManager->MoveToInventory(MakeInventoryId(0, inventory), 2, item.mask, item.values, 0, 0, -1,
                                              agent, 0, 0, false);
        RunQueue();
        ASSERT_FALSE(Items(inventory).empty()) << "the item arrived";
        std::vector<TStoryEvent> expected;
        if (c.raised)
            expected.push_back({EStoryEvent::kObjectEvent10, c.storyId});
        std::vector<TStoryEvent> raised;
        // Only events of this kind are compared; others that a move may raise do not matter here.
        for (const TStoryEvent& event : g_ZandreEvents.Events())
            if (event.kind == EStoryEvent::kObjectEvent10)
                raised.push_back(event);
        EXPECT_EQ(raised, expected);
    }
    g_ZandreEvents.Clear();
}

// The weight is checked when the request is made, not when the command runs: for the heavy item
// nothing is queued and no request is pending.
TEST_F(MessageExecutorsTest, EquippingFromAnotherInventoryThatTheMemberCannotCarryDoesNothing)
{
    const int32_t member = AddMember(0, 10);
    AddPlainAgent(1);
    ASSERT_EQ(member, 0);
    // The member is the party's current one.
    CPartyManager party;
    party.AddMember(member);
    party.SelectMember(member, 1);
    g_PartyManager = &party;
    Put(1, 3, Semantics({{kSemSlot, 3}}));
    g_MessageManager->UseInventoryItem(0, MakeInventoryId(0, 1), 0, member, 0, 0);
    EXPECT_EQ(m_outgoing->Count(), 0);
    EXPECT_EQ(g_PendingRequest, 0);
    // A light one is taken into the member's equipment.
    Put(1, 4, Semantics({{kSemSlot, 3}}));
    // The entry number is 1 because the refused item still lies at 0. Using an item from a foreign
    // inventory queues a take, not a use.
    g_MessageManager->UseInventoryItem(0, MakeInventoryId(0, 1), 1, member, 0, 0);
    ASSERT_EQ(m_outgoing->Count(), 1);
    EXPECT_EQ(m_outgoing->Entry(0).code, MSG_TAKE_FROM_INVENTORY);
    EXPECT_EQ(g_PendingRequest, 1);
    // The party is a local object, so the global pointer must let go of it before the test
    // returns.
    g_PartyManager = nullptr;
}

// A take record with no objects, a count its length cannot hold, a negative count or a short
// length has to end in one message box and no pending request. For any record of 8 bytes or more,
// a count of 0x20000000 gives a size of at least 2^32, which wraps in 32 bits.
TEST_F(MessageExecutorsTest, TakingAnObjectThatIsGoneOrADamagedTakeRecordEndsNothing)
{
    struct Case {
        int32_t count;
        uint16_t length;
    } cases[] = {{0, 36}, {1, 36}, {3, 36}, {-1, 36}, {0, 20}, {0x15555556, 36}, {0x20000000, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        uint8_t bytes[36] = {};
        TTakeHeader header{64, 96, 0, c.count, -1, 0};
        std::memcpy(bytes, &header, sizeof header);
        CMessageManager inbox(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        inbox.m_active = 1;
        inbox.Post(MSG_TAKE_OBJECT, c.length, 0, 1, kMessageCommand, bytes);
        // Posting straight into the inbox bypasses the request function that would raise this, so
        // it is set by hand to see that the executor clears it.
        g_PendingRequest = 1;
        Boxes().shown.clear();
        ExecuteMessage(inbox, 0, *m_outgoing);
        EXPECT_EQ(Boxes().shown.size(), 1u);
        EXPECT_EQ(g_PendingRequest, 0);
    }
}

} // namespace
