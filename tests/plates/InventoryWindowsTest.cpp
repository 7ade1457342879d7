// The inventory, split, trade, charm and equipment windows against the real
// message layer's queue: what each drag, click, drop and split asks of it,
// with a mouse that records what the windows do to it.
#include "objects/InventoryTestSupport.h"
#include "support/TestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/MessageCodes.h"
#include "core/Hook.h"
#include "core/MessageManager.h"
#include "core/StoryEvents.h"
#include "gui/BMGui.h"
#include "plates/CharmPlate.h"
#include "plates/InventoryMouse.h"
#include "plates/InventoryPlate.h"
#include "plates/InventoryView.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "plates/EnergySlotPlate.h"
#include "plates/ShieldPlate.h"
#include "spells/MagicSemantic.h"
#include "plates/SplitPlate.h"
#include "plates/TradePlate.h"
#include "graphics/GoldenPng.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "rules/PartyManager.h"
#include "support/RenderTestSupport.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SamplePanels.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SamplePlateLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

namespace inventory_windows {

// The mouse as the windows see it, and what they did to it.
struct FakeMouse {
    // Clearing, returning and taking all end the carrying. The counters below tell which of the
    // three a window chose.
    bool carrying = false;
    TCarriedObject object;
    // Whether the button is held is state of its own, apart from the MouseDown and MouseUp calls.
    // A test that wants a drag has to set it as well as send the press.
    bool left = false;
    bool ctrl = false;
    int32_t x = 50, y = 60;
    int returned = 0;
    int taken = 0;
    int cleared = 0;
    // The offset from the grabbed point to the item's corner, so it is zero or negative for a grab
    // inside the item.
    int32_t grabX = 0, grabY = 0;
};
// The hook lambdas capture nothing, so they reach their state through this global.
FakeMouse g_Fake;

// Starts from a fresh mouse on each call, so loops over cases call it again to drop what the
// previous case left behind.
void InstallFakeMouse()
{
    g_Fake = FakeMouse{};
    TInventoryMouseHooks& hooks = g_InventoryMouseHooks;
    hooks.carried = [](TCarriedObject* object) {
        // The caller's record is filled only while something is carried. Otherwise it stays
        // untouched and the return value says so.
        if (g_Fake.carrying)
            *object = g_Fake.object;
        return g_Fake.carrying;
    };
    hooks.setGrabOffset = [](int32_t x, int32_t y) { g_Fake.grabX = x, g_Fake.grabY = y; };
    // Each of the three endings also stops the carrying, so a window that asks again afterwards
    // sees an empty mouse.
    hooks.clear = [] { ++g_Fake.cleared, g_Fake.carrying = false; };
    hooks.returnObject = [] { ++g_Fake.returned, g_Fake.carrying = false; };
    hooks.takenCorrectly = [] { ++g_Fake.taken, g_Fake.carrying = false; };
    hooks.leftHeld = [] { return g_Fake.left; };
    hooks.ctrlHeld = [] { return g_Fake.ctrl; };
    hooks.position = [](int32_t* x, int32_t* y) { *x = g_Fake.x, *y = g_Fake.y; };
}

int32_t Index(int32_t id)
{
    // Keeps the low 30 bits, the index, and drops the list above them. The list is printed from
    // its own field.
    return id & 0x3FFFFFFF;
}

// One queued request in words: its kind, the inventory (list:index), the
// entry and what else matters.
std::string Describe(const TMessageEntry& entry)
{
    char text[160] = "";
    // The code decides which record the payload holds, so each case must read the type that
    // belongs to it.
    switch (entry.code) {
    case MSG_TAKE_FROM_INVENTORY: {
        TItemReference r;
        ReadPayload(entry, r);
        std::snprintf(text, sizeof text, "take %d:%d/%d", r.list, Index(r.inventory), r.entry);
        break;
    }
    case MSG_MOVE_TO_INVENTORY:
    // Both codes carry the same record. The word "return" stands for the move to an inventory and
    // "move" for the one between inventories. The count comes from the object's semantics, so a
    // single sword without a count prints 0.
    case MSG_MOVE_BETWEEN_INVENTORIES: {
        TMoveRecord r;
        ReadPayload(entry, r);
        std::snprintf(text, sizeof text, "%s %d:%d count %d slot %d", entry.code == MSG_MOVE_TO_INVENTORY ? "return"
                                                                                                       : "move",
                      r.list, Index(r.inventory), GetSemantic(r.values, r.mask, kSemCount), r.slot);
        break;
    }
    case MSG_USE_INVENTORY_ITEM: {
        TUseItemRecord r;
        ReadPayload(entry, r);
        std::snprintf(text, sizeof text, "use %d:%d/%d", r.list, Index(r.inventory), r.entry);
        break;
    }
    // Left is what stays in the entry and right what is moved away: two of five prints as keep 3
    // move 2.
    case MSG_SPLIT_STACK: {
        TSplitRecord r;
        ReadPayload(entry, r);
        std::snprintf(text, sizeof text, "split %d/%d keep %d move %d", Index(r.inventory), r.entry, r.left, r.right);
        break;
    }
    // Unlike the split of a stack in place, this record names two inventories, so both are printed
    // with their lists.
    case MSG_SPLIT_BETWEEN_INVENTORIES: {
        TTransferRecord r;
        ReadPayload(entry, r);
        std::snprintf(text, sizeof text, "part %d:%d/%d to %d:%d count %d", r.sourceList, Index(r.sourceInventory),
                      r.entry, r.targetList, Index(r.targetInventory), r.amount);
        break;
    }
    case MSG_MOVE_AND_USE: {
        TMoveAndUseRecord r;
        ReadPayload(entry, r);
        std::snprintf(text, sizeof text, "onto %d:%d/%d", r.move.list, Index(r.move.inventory), r.entryToUse);
        break;
    }
    // Any other request shows as its bare number, so an unexpected one still makes a comparison
    // fail.
    default: std::snprintf(text, sizeof text, "code %d", entry.code);
    }
    return text;
}

// Object types: 0 a sword (class 1: page 0), 1 arrows (class 0: page 4), 2
// a chest item that moves directly, 3 a bag.
constexpr int32_t kSword = 0;
constexpr int32_t kArrows = 1;
constexpr int32_t kDirect = 2;
constexpr int32_t kBag = 3;
// Both inventories have index 0 and differ only by their list: 0 for the hero's, kContainerList
// for the chest.
constexpr int32_t kHeroInventory = 0;
constexpr int32_t kChest = 0;

class InventoryWindowsTest : public InventoryTest {
protected:
    // The order matters: the base prepares the object data, the layouts are written before the GUI
    // and the windows exist, and Start fills the object types before one of them is given a flag.
    void SetUp() override
    {
        InventoryTest::SetUp();
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        ASSERT_TRUE(WriteSampleLayouts("."));
        g_BMGui = new CBMGui(0);
        g_PlateManager = new CPlateManager;
        InstallFakeMouse();
        TypeSetup sword{10, 10, 1};
        TypeSetup arrows{10, 10, 0};
        TypeSetup direct{10, 10, 2};
        TypeSetup bag{10, 10, 3};
        Start(4, {{kSword, sword}, {kArrows, arrows}, {kDirect, direct}, {kBag, bag}});
        // This flag makes a click in the chest take the item where it would otherwise use it. It
        // can be set only after Start has created the types.
        m_objects->Parent(kDirect).flags |= kSbDirectMove;
        g_ObjectManager = m_objects.get();
        g_ImageManager = m_images.get();
        // List-0 inventory 0 is the hero's (agent 0); the others have none.
        TInventorySeams seams;
        // Ownership is fixed here, so no agents are needed: only inventory 0 of list 0 belongs to
        // someone, agent 0, who is also the only party member. Every other inventory answers -1.
        seams.findInventoryOwner = [](int32_t list, int32_t index) { return list == 0 && index == 0 ? 0 : -1; };
        seams.isPartyMember = [](int32_t agent) { return agent == 0; };
        ReplaceHooks(g_InventorySeams, seams);
        // The message layer is real, but the tests only read and clear its queue. The requests
        // stay there in order, and the inventories do not change because of them.
        m_messages = std::make_unique<CMessageManager>(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_MessageManager = m_messages.get();
        // The coordinates in the tests rest on these places: in either inventory (25,25) is over
        // entry 0 and (65,25) over entry 1. The hero has a sword and five arrows, the chest three
        // directly moved items and a sword.
        HeldInventory hero(List(0), kHeroInventory);
        hero->AddItem(20, 20, kSword, {}, -1, 0, true);
        hero->AddItem(60, 20, kArrows, Semantics({{kSemCount, 5}}), -1, 0, true);
        HeldInventory chest(List(kContainerList), kChest);
        chest->AddItem(20, 20, kDirect, Semantics({{kSemCount, 3}}), -1, 0, true);
        chest->AddItem(60, 20, kSword, {}, -1, 0, true);
    }
    void TearDown() override
    {
        // Windows can still send requests or events while they are destroyed, so they go first,
        // with the message manager and the object and image managers still in place.
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        g_MessageManager = nullptr;
        m_messages.reset();
        g_ObjectManager = nullptr;
        g_ImageManager = nullptr;
        InventoryTest::TearDown();
    }

    // The queue as text in the order of sending, so a comparison checks the number, the order and
    // the content of the requests at once.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < m_messages->Count(); ++i)
            out.push_back(Describe(m_messages->Entry(i)));
        return out;
    }
    // The split window on its layer, null when none is open.
    static CSplitPlate* OpenSplit()
    {
        // The cast gives null when the layer holds some other kind of plate, so a caller sees the
        // same result as for no window at all.
        return g_PlateManager->PlateCount(kSplitPlateLayer) > 0
                   ? dynamic_cast<CSplitPlate*>(g_PlateManager->PlateAt(kSplitPlateLayer, 0))
                   : nullptr;
    }
    // Puts an object into the mouse as if it had been taken from the given inventory. A negative
    // inventory means that it has no source. The source position 7,9 is the same one the split
    // cases pass by hand.
    static void Carry(int32_t parent, int32_t amount, int32_t list, int32_t inventory, ObjectSemantics semantics = {})
    {
        g_Fake.carrying = true;
        g_Fake.object.parent = parent;
        g_Fake.object.amount = amount;
        g_Fake.object.sourceList = list;
        g_Fake.object.sourceInventory = inventory < 0 ? -1 : MakeInventoryId(list, inventory);
        g_Fake.object.sourceX = 7;
        g_Fake.object.sourceY = 9;
        g_Fake.object.semantics = semantics;
    }

    void AddListPicture(int32_t list, const CPicture& picture)
    {
        TSprite* sprite = picture.ToSprite();
        m_images->AddImage(sprite, list, nullptr, -1);
        FreeSprite(&sprite);
    }

    // Built together with the fixture, and so before SetUp replaces any of the hooks.
    CHookSnapshot m_hooks;
    std::unique_ptr<CMessageManager> m_messages;
};

// What one gesture on an items control over the hero's inventory or the
// chest asks of the message layer.
struct Gesture {
    const char* name;
    int32_t list;                           // 0 the hero's inventory, 1 the chest
    // A plain function pointer, so the lambdas in the table capture nothing and work on the
    // control and on g_Fake alone.
    void (*act)(CInventoryItemsControl& c); // the input
    std::vector<std::string> requests;
    bool splitOpens;
};

// The move only reports the pointer and FindHovered then looks up the entry below it. Presses and
// releases act on the hovered entry, so this comes before them.
void Hover(CInventoryItemsControl& c, int x, int y)
{
    c.MouseMove(x, y);
    c.FindHovered();
}

TEST_F(InventoryWindowsTest, EachGestureAsksTheMessageLayerForExactlyItsRequests)
{
    const Gesture gestures[] = {
        {"a press and a move of two pixels drags", 0,
         [](CInventoryItemsControl& c) {
             Hover(c, 25, 25);
             g_Fake.left = true;
             // The press remembers its point and the move to x = 27 is two pixels away from it.
             // The request itself is sent by the Refresh that follows, not by the move.
             c.MouseDown(0, 25, 25);
             c.MouseMove(27, 25);
             c.Refresh();
         },
         {"take 0:0/0"}, false},
        {"a move of one pixel does not drag yet", 0,
         [](CInventoryItemsControl& c) {
             Hover(c, 25, 25);
             g_Fake.left = true;
             c.MouseDown(0, 25, 25);
             // One pixel along both axes at once still counts as holding still.
             c.MouseMove(26, 26);
             c.Refresh();
         },
         {}, false},
        {"a press held for seven refreshes drags", 0,
         [](CInventoryItemsControl& c) {
             Hover(c, 25, 25);
             g_Fake.left = true;
             c.MouseDown(0, 25, 25);
             // Without any movement the time decides: the seventh refresh with the button held
             // starts the drag, while six, as in the next case, do not.
             for (int i = 0; i < 7; ++i)
                 c.Refresh();
         },
         {"take 0:0/0"}, false},
        {"six refreshes are not enough", 0,
         [](CInventoryItemsControl& c) {
             Hover(c, 25, 25);
             g_Fake.left = true;
             c.MouseDown(0, 25, 25);
             for (int i = 0; i < 6; ++i)
                 c.Refresh();
         },
         {}, false},
        {"Ctrl at the press starts no drag", 0,
         [](CInventoryItemsControl& c) {
             Hover(c, 25, 25);
             g_Fake.left = true;
             // Ctrl is set before the press because it is read at the press. Eight refreshes are
             // more than the seven that would otherwise start a drag.
             g_Fake.ctrl = true;
             c.MouseDown(0, 25, 25);
             for (int i = 0; i < 8; ++i)
                 c.Refresh();
         },
         {}, false},
        {"a click in the hero's inventory uses the item", 0,
         [](CInventoryItemsControl& c) {
             // The held state stays off here, so the press and release form a click and no drag
             // begins.
             Hover(c, 25, 25);
             c.MouseDown(0, 25, 25);
             c.MouseUp(0, 25, 25);
         },
         {"use 0:0/0"}, false},
        {"a click on a directly moved item in the chest takes it", 1,
         [](CInventoryItemsControl& c) {
             Hover(c, 25, 25);
             // The release alone is enough for a click. This item has the direct move flag, so it
             // is taken and not used.
             c.MouseUp(0, 25, 25);
         },
         {"take 1:0/0"}, false},
        {"a click on another item in the chest uses it", 1,
         [](CInventoryItemsControl& c) {
             Hover(c, 65, 25);
             c.MouseUp(0, 65, 25);
         },
         {"use 1:0/1"}, false},
        {"a Ctrl click on a stack of three in the chest asks how many", 1,
         [](CInventoryItemsControl& c) {
             Hover(c, 25, 25);
             // Ctrl asks for a part of the stack. No request is sent yet, since the split window
             // sends it once it is answered.
             g_Fake.ctrl = true;
             c.MouseUp(0, 25, 25);
         },
         {}, true},
        {"a click beside every item does nothing", 0,
         [](CInventoryItemsControl& c) {
             Hover(c, 200, 150);
             c.MouseUp(0, 200, 150);
         },
         {}, false},
        {"a carried sword dropped on an empty spot moves there", 0,
         [](CInventoryItemsControl& c) {
             Carry(kSword, 1, 1, kChest);
             // With the button up, a move that still carries something is the drop itself. The
             // carried sword has no count in its semantics, hence count 0.
             c.MouseMove(150, 100);
         },
         {"move 0:0 count 0 slot -1"}, false},
        {"a carried stack dropped onto an entry goes onto it", 0,
         [](CInventoryItemsControl& c) {
             // The hover is set before the object is carried. The other way round, the move would
             // already drop it, as the button is not held.
             Hover(c, 65, 25);
             Carry(kArrows, 4, 1, kChest);
             c.MouseUp(0, 65, 25);
         },
         {"onto 0:0/1"}, false},
        {"a carried stack with Ctrl from another inventory asks how many", 0,
         [](CInventoryItemsControl& c) {
             // Four arrows from the chest over the hero's inventory: a stack, Ctrl and a foreign
             // source together open the split window.
             Carry(kArrows, 4, 1, kChest);
             g_Fake.ctrl = true;
             c.MouseMove(150, 100);
         },
         {}, true},
        {"nothing is dropped while the button is held", 0,
         [](CInventoryItemsControl& c) {
             Carry(kSword, 1, 1, kChest);
             g_Fake.left = true;
             c.MouseMove(150, 100);
         },
         {}, false},
    };
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        // Every gesture starts with an empty mouse and an empty queue. The inventories need no
        // repair, as the requests are never carried out.
        InstallFakeMouse();
        m_messages->ClearQueue();
        TInventory* inventory = gesture.list == 0 ? List(0).GetInventory(kHeroInventory)
                                                  : List(kContainerList).GetInventory(kChest);
        {
            // The view and control live only in this block, so they are gone before the split
            // window is looked for and removed.
            CFixedInventoryView view(inventory);
            view.Refresh();
            CInventoryItemsControl control(&view, -1, nullptr);
            gesture.act(control);
            EXPECT_EQ(Requests(), gesture.requests);
        }
        EXPECT_EQ(OpenSplit() != nullptr, gesture.splitOpens);
        // Removed without an answer, or the next gesture would find this window and take it for
        // its own.
        if (CSplitPlate* split = OpenSplit())
            g_PlateManager->RemovePlate(kSplitPlateLayer, split);
    }
}

// The hero's bag and a chest open side by side, an item hovered in each:
// each glow is keyed on its entry and its own panel (the inventory), so one
// panel's picture never takes the other's glow.
TEST_F(InventoryWindowsTest, EachPanelKeysTheGlowOfItsHoveredItemOnItsOwn)
{
    // The glows are kept by the effect processor, which exists only for this test. The block below
    // ends before it is deleted, so the controls can still withdraw their glows.
    CreateEffectProcessor();
    {
        CFixedInventoryView heroView(List(0).GetInventory(kHeroInventory));
        CFixedInventoryView chestView(List(kContainerList).GetInventory(kChest));
        heroView.Refresh();
        chestView.Refresh();
        CInventoryItemsControl hero(&heroView, -1, nullptr);
        CInventoryItemsControl chest(&chestView, -1, nullptr);
        Hover(hero, 65, 25);
        Hover(chest, 25, 25);
        ASSERT_EQ(hero.Hovered(), 1);
        ASSERT_EQ(chest.Hovered(), 0);
        // The inventory's id serves as the panel part of the key. The entry number alone is not
        // enough, because two panels can hover entries of the same number.
        const int32_t heroPanel = heroView.Inventory()->InventoryId();
        const int32_t chestPanel = chestView.Inventory()->InventoryId();
        for (const auto& [view, entry, panel, other] :
             {std::tuple{&heroView, 1, heroPanel, chestPanel}, std::tuple{&chestView, 0, chestPanel, heroPanel}}) {
            const TSprite* picture = nullptr;
            int32_t x = 0, y = 0, category = 0, amount = 0;
            ASSERT_TRUE(view->GetItem(entry, &picture, &x, &y, &category, &amount));
            TSprite* source = const_cast<TSprite*>(picture);
            // The same picture and entry with the panel's own id finds a glow, and with the other
            // panel's id finds none.
            EXPECT_NE(g_EffectProcessor->Apply(source, 103, entry, panel, 0), nullptr);
            EXPECT_EQ(g_EffectProcessor->Apply(source, 103, entry, other, 0), nullptr);
        }
        // The hero's hover ends by moving away, the chest's only with its control at the end of
        // the block. A node count of 0 afterwards covers both ways.
        hero.MouseMove(-1, -1);
        EXPECT_EQ(hero.Hovered(), -1);
    }
    EXPECT_EQ(g_EffectProcessor->NodeCount(), 0) << "every glow left with its hover";
    delete g_EffectProcessor;
    g_EffectProcessor = nullptr;
}

TEST_F(InventoryWindowsTest, ADragRemembersWhereTheItemWasGrabbed)
{
    CFixedInventoryView view(List(0).GetInventory(kHeroInventory));
    view.Refresh();
    CInventoryItemsControl control(&view, -1, nullptr);
    Hover(control, 24, 27);
    g_Fake.left = true;
    control.MouseDown(0, 24, 27);
    control.MouseMove(30, 27);
    control.Refresh();
    // Measured from the press at (24,27) and not from (30,27), where the drag was noticed: 20 - 24
    // = -4 and 20 - 27 = -7 for an item at (20,20).
    EXPECT_EQ(g_Fake.grabX, 20 - 24);
    EXPECT_EQ(g_Fake.grabY, 20 - 27);
}

TEST_F(InventoryWindowsTest, TheCategoryFilterAndTheAmountDecideWhatIsShown)
{
    {
        HeldInventory hero(List(0), kHeroInventory);
        // The entry stays in the inventory with an amount of 0. This is a direct change of the
        // item, so Changed follows it.
        hero->Item(0).counter = 0;
        hero->Changed();
    }
    CFixedInventoryView view(List(0).GetInventory(kHeroInventory));
    view.Refresh();
    // The sword (amount 0 now) is never hovered; the arrows of class 0 show
    // on page 4 only.
    for (const auto& [category, x, expected] : {std::tuple{-1, 25, -1}, {-1, 65, 1}, {4, 65, 1}, {0, 65, -1}}) {
        // Category -1 applies no filter, yet the used-up sword at x = 25 still cannot be hovered.
        // The arrows at x = 65 appear with -1 and with 4, but not on page 0.
        CInventoryItemsControl control(&view, category, nullptr);
        Hover(control, x, 25);
        EXPECT_EQ(control.Hovered(), expected) << category << " " << x;
    }
}

TEST_F(InventoryWindowsTest, ABagStaysInTheMouseOverItsOwnContentsAndGoesBackOverABagInsideIt)
{
    // Bag 1's contents (container 1) hold bag 2 (container 2).
    {
        HeldInventory inner(List(kContainerList), 1);
        inner->AddItem(20, 20, kBag, Semantics({{kSemInventory, 2}}), -1, 0, true);
        HeldInventory deeper(List(kContainerList), 2);
    }
    // Three targets for carried bag 1. Its own contents (1) do nothing and the bag stays in the
    // mouse. Container 2 belongs to a bag inside bag 1 and sends it back to its source. The chest
    // is unrelated, so the move is requested.
    for (const auto& [target, returned, requests] :
         {std::tuple{1, 0, 0}, std::tuple{2, 1, 0}, std::tuple{kChest, 0, 1}}) {
        SCOPED_TRACE(target);
        InstallFakeMouse();
        m_messages->ClearQueue();
        // The inventory semantic names the container with the bag's contents. By it a view can
        // tell that it shows the inside of the carried bag.
        Carry(kBag, 1, 0, kHeroInventory, Semantics({{kSemInventory, 1}}));
        CFixedInventoryView view(List(kContainerList).GetInventory(target));
        view.Refresh();
        view.Drop(150, 100, -1);
        EXPECT_EQ(g_Fake.returned, returned);
        EXPECT_EQ(m_messages->Count(), requests);
        // The bag is still carried only if it was neither returned nor moved, which is the case
        // for target 1 alone.
        EXPECT_EQ(g_Fake.carrying, returned == 0 && requests == 0);
    }
}

TEST_F(InventoryWindowsTest, ADropAtOneOneIsPlacedByThePictureSearch)
{
    Carry(kSword, 1, 1, kChest);
    CFixedInventoryView view(List(0).GetInventory(kHeroInventory));
    // The position 1,1 stands for no chosen place, so the request must carry other coordinates.
    // The check leaves open which free place is found.
    view.Drop(1, 1, -1);
    ASSERT_EQ(m_messages->Count(), 1);
    TMoveRecord move;
    ReadPayload(m_messages->Entry(0), move);
    EXPECT_FALSE(move.x == 1 && move.y == 1);
    EXPECT_EQ(g_Fake.taken, 1);
}

TEST_F(InventoryWindowsTest, ATradeViewOfGreatStacksKeepsItsTotalFromWrapping)
{
    TInventory* hero = List(0).GetInventory(kHeroInventory);
    // 60000 x 60000 = 3,600,000,000 is above INT32_MAX, 2,147,483,647. The total stops at that
    // limit and does not turn negative.
    hero->AddItem(100, 100, kArrows, Semantics({{kSemValue, 60000}, {kSemCount, 60000}}), -1, 0, true);
    hero->Changed();
    CTradeInventoryView view(hero, 0);
    view.Refresh();
    EXPECT_EQ(view.Total(), INT32_MAX);
}

// ------------------------------------------------------------ split window

TEST_F(InventoryWindowsTest, TheSplitWindowStartsOnTheWholeStackAndKeepsItsNumberInRange)
{
    // This window is held by the test itself and is not on the manager's layer.
    std::unique_ptr<CSplitPlate> split(OpenTradeSplitPlate(MakeInventoryId(0, 0), 1, kArrows, 5));
    EXPECT_EQ(split->Number(), 5);
    EXPECT_FLOAT_EQ(split->SliderFraction(), 1.0f);
    // The number stays between 1 and the size of the stack, so one more than 5 is still 5, and one
    // less than 1 is still 1.
    split->OneMore();
    EXPECT_EQ(split->Number(), 5);
    split->SetNumber(1);
    split->OneLess();
    EXPECT_EQ(split->Number(), 1);
    EXPECT_FLOAT_EQ(split->SliderFraction(), 0.0f);
    // The slider spans 1 to 5, so its middle is 1 + 0.5 x 4 = 3.
    split->SliderMoved(0.5f);
    EXPECT_EQ(split->Number(), 3);
    // A number set directly may lie outside the range. It is not accepted then: OK is disabled,
    // Accept returns false and nothing is queued.
    split->SetNumber(9);
    EXPECT_FALSE(split->OkEnabled());
    EXPECT_FALSE(split->Accept());
    EXPECT_EQ(m_messages->Count(), 0);
}

TEST_F(InventoryWindowsTest, EachSplitKindAsksForItsMovesOnOkAndOnCancel)
{
    const ObjectSemantics four = Semantics({{kSemCount, 4}});
    struct Case {
        const char* name;
        CSplitPlate* (*open)(const ObjectSemantics&);
        // 0 is free to mean cancel, since the smallest number that can be split off is 1.
        int32_t number; // 0 cancels
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"a trade split of two of five keeps three",
         [](const ObjectSemantics&) { return OpenTradeSplitPlate(MakeInventoryId(0, 0), 1, kArrows, 5); }, 2,
         {"split 0/1 keep 3 move 2"}},
        {"a trade split of the whole stack moves it all",
         [](const ObjectSemantics&) { return OpenTradeSplitPlate(MakeInventoryId(0, 0), 1, kArrows, 5); }, 5,
         {"split 0/1 keep 0 move 5"}},
        {"a cancelled trade split changes nothing",
         [](const ObjectSemantics&) { return OpenTradeSplitPlate(MakeInventoryId(0, 0), 1, kArrows, 5); }, 0, {}},
        {"taking a part moves it between the inventories",
         [](const ObjectSemantics& s) {
             // The last argument is the entry in the source inventory. Here it is 0, so the items
             // still lie in the chest and one request moves two of the three. Cancelling needs no
             // request, because nothing has left the chest.
             return OpenInventorySplitPlate(s, MakeInventoryId(1, 0), 1, kDirect, 3, MakeInventoryId(0, 0), 0, 1, 1,
                                            20, 20, 0);
         },
         2, {"part 1:0/0 to 0:0 count 2"}},
        {"a cancelled take changes nothing",
         [](const ObjectSemantics& s) {
             return OpenInventorySplitPlate(s, MakeInventoryId(1, 0), 1, kDirect, 3, MakeInventoryId(0, 0), 0, 1, 1,
                                            20, 20, 0);
         },
         0, {}},
        {"dropping three of a carried four returns one",
         [](const ObjectSemantics& s) {
             // Entry -1 means that the stack is in the mouse and in no inventory, so all four must
             // be placed: 4 - 3 = 1 goes back to the chest first, then 3 go to the hero.
             return OpenInventorySplitPlate(s, MakeInventoryId(1, 0), 1, kArrows, 4, MakeInventoryId(0, 0), 0, 90, 90,
                                            7, 9, -1);
         },
         3, {"return 1:0 count 1 slot -1", "return 0:0 count 3 slot -1"}},
        {"dropping all of a carried four returns nothing",
         [](const ObjectSemantics& s) {
             // Nothing is left over, so there is no second request with a count of 0.
             return OpenInventorySplitPlate(s, MakeInventoryId(1, 0), 1, kArrows, 4, MakeInventoryId(0, 0), 0, 90, 90,
                                            7, 9, -1);
         },
         4, {"return 0:0 count 4 slot -1"}},
        {"a cancelled drop puts the carried stack back whole",
         [](const ObjectSemantics& s) {
             // The stack has already left its source, so cancelling must send it back whole, or
             // the four arrows would be in no inventory.
             return OpenInventorySplitPlate(s, MakeInventoryId(1, 0), 1, kArrows, 4, MakeInventoryId(0, 0), 0, 90, 90,
                                            7, 9, -1);
         },
         0, {"return 1:0 count 4 slot -1"}},
        {"a cancelled world split puts the carried stack back whole",
         [](const ObjectSemantics& s) { return OpenSplitPlate(100, 100, 0, 1, MakeInventoryId(1, 0), s, kArrows, 4); },
         0, {"return 1:0 count 4 slot -1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages->ClearQueue();
        std::unique_ptr<CSplitPlate> split(c.open(four));
        if (c.number) {
            split->SetNumber(c.number);
            EXPECT_TRUE(split->Accept());
        } else {
            split->Cancel();
        }
        // Both answers close the window, so it cannot be answered a second time.
        EXPECT_TRUE(split->IsClosing());
        EXPECT_EQ(Requests(), c.requests);
    }
}

TEST_F(InventoryWindowsTest, ACarriedStackDroppedWithCtrlAndCancelledIsNotLost)
{
    CFixedInventoryView view(List(0).GetInventory(kHeroInventory));
    Carry(kArrows, 4, 1, kChest, Semantics({{kSemCount, 4}}));
    g_Fake.ctrl = true;
    EXPECT_TRUE(view.Drop(150, 100, -1));
    // The drop empties the mouse when the split window opens. From here on only that window knows
    // about the four arrows.
    EXPECT_EQ(g_Fake.cleared, 1);
    CSplitPlate* split = OpenSplit();
    ASSERT_NE(split, nullptr);
    // Cancelling is therefore the one way back for the stack, and it must name the chest as its
    // source.
    split->Cancel();
    EXPECT_EQ(Requests(), std::vector<std::string>{"return 1:0 count 4 slot -1"});
}

TEST_F(InventoryWindowsTest, ARightClickThatClosesTheSplitWindowPutsACarriedStackBack)
{
    const ObjectSemantics four = Semantics({{kSemCount, 4}});
    std::unique_ptr<CSplitPlate> split(
        OpenInventorySplitPlate(four, MakeInventoryId(1, 0), 1, kArrows, 4, MakeInventoryId(0, 0), 0, 90, 90, 7, 9, -1));
    // A right click closes any framed plate, without pressing one of the split window's buttons.
    // It has to count as a cancel so that the carried stack returns.
    split->MouseUp(1, 0, 2, 2);
    ASSERT_TRUE(split->IsClosing());
    EXPECT_EQ(Requests(), std::vector<std::string>{"return 1:0 count 4 slot -1"});
    // A later OK does nothing more.
    EXPECT_FALSE(split->Accept());
    // Still the one request of the closing: the stack is not placed twice.
    EXPECT_EQ(m_messages->Count(), 1);
}

// ---------------------------------------------------------- trade window

TEST(TradeRules, APriceQuestionReadsOnlyThePriceFromItsText)
{
    // Only the first %d takes the price and %% becomes a single percent sign. All other specifiers
    // stay in the text as they are, and none of them reads an argument.
    for (const auto& [format, text] : {std::pair{"Repair for %d gold?", "Repair for 40 gold?"},
                                       {"%s costs %d", "%s costs 40"},
                                       {"%d and %d", "40 and %d"},
                                       {"%n%p%x", "%n%p%x"},
                                       {"100%% of %d", "100% of 40"}})
        EXPECT_EQ(TradePriceQuestion(format, 40), text) << format;
}

TEST(TradeRules, PricesFactorsAndTheBalanceOfAnOffer)
{
    // The product is cut to a whole number: 7 x 0.5 = 3.5 gives 3 and 2 x 0.4 = 0.8 gives 0. A
    // value of 1 is exempt and stays 1 whatever the factor, while 0 stays 0.
    for (const auto& [value, factor, price] :
         {std::tuple{1, 3.0f, 1}, {1, 0.2f, 1}, {0, 2.0f, 0}, {10, 1.5f, 15}, {7, 0.5f, 3}, {2, 0.4f, 0}})
        EXPECT_EQ(TradePrice(value, factor), price) << value << " at " << factor;

    // Percentages by level that bring the two factors closer to 1: the sell factor goes down by
    // the entry and the buy factor goes up by it.
    const int32_t differences[5] = {10, 20, 30, 40, 50};
    float sell = 0, buy = 0;
    // Factors of 0 mean that the merchant has none, so both become 1.
    TradeFactors(0.0f, 0.0f, -1, differences, 5, &sell, &buy);
    EXPECT_FLOAT_EQ(sell, 1.0f);
    EXPECT_FLOAT_EQ(buy, 1.0f);
    // Entry 4 is 50 percent: 2.0 - 0.5 = 1.5 and 0.5 + 0.5 = 1.0.
    TradeFactors(2.0f, 0.5f, 99, differences, 5, &sell, &buy);
    EXPECT_FLOAT_EQ(sell, 1.5f) << "level 99 takes entry 4";
    EXPECT_FLOAT_EQ(buy, 1.0f);
    TradeFactors(2.0f, 0.5f, 0, differences, 5, &sell, &buy);
    EXPECT_FLOAT_EQ(sell, 1.9f) << "level 0 takes entry 0";
    EXPECT_FLOAT_EQ(buy, 0.6f);
    // The factors do not pass 1. Even the smallest entry, 10, would give 1.05 - 0.10 = 0.95 and
    // 0.98 + 0.10 = 1.08, and both end at 1.
    TradeFactors(1.05f, 0.98f, 40, differences, 5, &sell, &buy);
    EXPECT_FLOAT_EQ(sell, 1.0f);
    EXPECT_FLOAT_EQ(buy, 1.0f);

    // The second sum may exceed the first by five percent, cut to a whole number. For 100 that is
    // 5, so 105 passes and 106 does not. For 19 it is 0, so 20 already fails.
    EXPECT_TRUE(TradeOfferBalanced(100, 105));
    EXPECT_TRUE(TradeOfferBalanced(INT32_MAX, INT32_MAX)) << "the leeway of a great sum does not wrap";
    EXPECT_FALSE(TradeOfferBalanced(0, INT32_MAX));
    EXPECT_FALSE(TradeOfferBalanced(100, 106));
    EXPECT_TRUE(TradeOfferBalanced(19, 19));
    EXPECT_FALSE(TradeOfferBalanced(19, 20));

    EXPECT_EQ(TradeRepairCost(100, 1, 0.01f, 5, 10), 0) << "a factor of 0.01 repairs for free";
    // The cost covers the missing share of the statistic: 100 x 2 x 1.5 x (10 - 5) / 10 = 150. In
    // the next line one of three is missing, so 99 x 1 / 3 = 33.
    EXPECT_EQ(TradeRepairCost(100, 2, 1.5f, 5, 10), 150);
    EXPECT_EQ(TradeRepairCost(99, 1, 1.0f, 2, 3), 33);
}

// Adds two agents to the inventories of the base, so that a trade has a hero and a merchant. Each
// agent's number is also the index of its inventory in list 0.
class TradeWindowTest : public InventoryWindowsTest {
protected:
    void SetUp() override
    {
        InventoryWindowsTest::SetUp();
        g_AgentManager = &m_agents;
        for (int32_t i = 0; i < 2; ++i) {
            auto agent = std::make_unique<CAgent>();
            agent->Inventory = i;
            agent->InventoryList = 0;
            m_agents.AddAgent(std::move(agent));
        }
        // Zero means no factors of his own, so prices equal values unless a test sets something
        // else.
        AgentAt(kMerchant)->ClassValues.RelativeSellPrice = 0.0f;
        AgentAt(kMerchant)->ClassValues.RelativeBuyPrice = 0.0f;
        // Only the valuing of a trade is recorded. Other item events pass through here unnoticed.
        g_AgentItemHooks.itemEvent = [](EItemEvent kind, int32_t a, int32_t b, int32_t c, int32_t d) {
            if (kind == EItemEvent::TradeValued)
                Valued().push_back({a, b, c, d});
        };
        // The record is static and lasts from test to test, so it is emptied here.
        Valued().clear();
        g_ZandreEvents.Clear();
        // The hero's sword (value 100) is offered; the merchant offers a
        // sword of value `m_gets` and keeps arrows worth 0 and 1.
        HeldInventory hero(List(0), kHero);
        hero->Item(0).semantics = Semantics({{kSemValue, 100}});
        // State 1 puts an item into its owner's offer, state 0 keeps it.
        hero->Item(0).state = 1;
        hero->Changed();
    }
    void TearDown() override
    {
        g_ZandreEvents.Clear();
        g_AgentManager = nullptr;
        InventoryWindowsTest::TearDown();
    }
    // Gives the merchant three swords: entry 0 offered at the given value, entry 1 kept and worth
    // nothing, entry 2 kept and worth 1. It only adds, so a second call needs an emptied
    // inventory.
    void MerchantOffers(int32_t value)
    {
        HeldInventory merchant(List(0), kMerchant);
        merchant->AddItem(20, 20, kSword, Semantics({{kSemValue, value}}), -1, 1, true);
        merchant->AddItem(20, 60, kSword, Semantics({{kSemValue, 0}}), -1, 0, true);
        merchant->AddItem(20, 100, kSword, Semantics({{kSemValue, 1}}), -1, 0, true);
    }
    static std::vector<std::vector<int32_t>>& Valued()
    {
        // A static inside a function, so that the hook's lambda can reach it without capturing the
        // fixture.
        static std::vector<std::vector<int32_t>> valued;
        return valued;
    }
    static constexpr int32_t kHero = 0;
    static constexpr int32_t kMerchant = 1;
    CAgentManager m_agents;
};

TEST_F(TradeWindowTest, AnOfferUpToFivePercentAboveWhatTheHeroGetsPassesOneMoreWarns)
{
    for (const auto& [gets, warned] : {std::pair{96, false}, std::pair{95, true}}) {
        SCOPED_TRACE(gets);
        {
            HeldInventory merchant(List(0), kMerchant);
            // The merchant still has the swords of the previous round. They would add to the
            // total, so they are removed first.
            while (merchant->EntryCount() > 0)
                merchant->RemoveItem(0);
        }
        MerchantOffers(gets);
        Valued().clear();
        auto plate = std::make_unique<CTradePlate>(kHero, kMerchant, 0, 0, 1);
        // The boxes take up their lists and totals in the update. Reading them before it would not
        // show the offers.
        plate->Update(1);
        // 96 + 96 × 5 / 100 = 100 covers the sword; 95 + 4 = 99 does not.
        EXPECT_EQ(plate->Box(1)->Total(), 100);
        EXPECT_EQ(plate->Box(2)->Total(), gets);
        // Accept returns 0 in both rounds. The difference shows in the warning window and in
        // whether the trade has been valued already.
        EXPECT_EQ(plate->Accept(), 0);
        EXPECT_EQ(g_PlateManager->PlateCount(kMessagePlateLayer), warned ? 1 : 0);
        EXPECT_EQ(Valued().size(), warned ? 0u : 1u);
        if (warned) {
            auto* box = dynamic_cast<CMessagePlate*>(g_PlateManager->PlateAt(kMessagePlateLayer, 0));
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->HasButton(kMessageOk));
            EXPECT_TRUE(box->HasButton(kMessageCancel));
            // Stands for the Ok of the warning. It skips the comparison and reports the trade,
            // which until then had not been valued.
            plate->Evaluate();
            EXPECT_EQ(Valued().size(), 1u) << "Ok goes on to the story";
            g_PlateManager->RemovePlate(kMessagePlateLayer, box);
        }
        // The plate goes before the next round empties the merchant's inventory below it.
        plate.reset();
    }
}

TEST_F(TradeWindowTest, AMerchantWithoutFactorsPricesAtOneAndLeavesWorthlessItemsOut)
{
    MerchantOffers(40);
    CTradePlate plate(kHero, kMerchant, 0, 0, 1);
    plate.Update(1);
    EXPECT_FLOAT_EQ(plate.SellFactor(), 1.0f);
    EXPECT_FLOAT_EQ(plate.BuyFactor(), 1.0f);
    // Box 4 keeps the arrows of value 0 (not listed) and of value 1.
    EXPECT_EQ(plate.Box(3)->Shown(), std::vector<int32_t>{2});
    EXPECT_EQ(plate.Box(3)->Total(), 1);
}

// What the hero's kept box lists of its own items: worn and carried goods
// alike at the merchant's buy price, worn ones labelled in their own font,
// and nothing without a price.
TEST_F(TradeWindowTest, TheHeroMayOfferWornAndCarriedGoodsButNothingWithoutAPrice)
{
    constexpr int16_t kWorn = 3;
    struct Case {
        const char* name;
        ObjectSemantics semantics;
        int16_t slot;
        int16_t counter;
        bool listed;
        // Cut to whole numbers as in TradePrice: 70 x 0.5 = 35, while a value of 1 keeps the price
        // 1.
        int32_t price; // at the buy factor 0.5
        int32_t font;
    };
    const Case cases[] = {
        {"carried", Semantics({{kSemValue, 50}}), -1, 1, true, 25, 4},
        {"worn", Semantics({{kSemValue, 70}}), kWorn, 1, true, 35, 34},
        {"a story object", Semantics({{kSemValue, 30}, {kSemStoryId, 12}}), -1, 1, true, 15, 4},
        {"worth 1", Semantics({{kSemValue, 1}}), -1, 1, true, 1, 4},
        {"carried without a price", Semantics({{kSemValue, 0}}), -1, 1, false, 0, 4},
        {"worn without a price", Semantics({{kSemValue, 0}}), kWorn, 1, false, 0, 34},
        {"a story object without a price", Semantics({{kSemStoryId, 13}, {kSemValue, 0}}), -1, 1, false, 0, 4},
        {"used up", Semantics({{kSemValue, 40}}), -1, 0, false, 0, 4},
    };
    {
        HeldInventory hero(List(0), kHero);
        // SetUp's sword and arrows are removed so that each entry number equals the index of its
        // case.
        while (hero->EntryCount() > 0)
            hero->RemoveItem(0);
        for (const Case& c : cases) {
            const int32_t entry = hero->AddItem(20, 20, kSword, c.semantics, c.slot, 0, true);
            // The amount is set afterwards, directly on the entry. This makes the used-up item,
            // which has a value but an amount of 0.
            hero->Item(entry).counter = c.counter;
        }
        hero->Changed();
    }
    AgentAt(kMerchant)->ClassValues.RelativeBuyPrice = 0.5f;
    CTradePlate plate(kHero, kMerchant, 0, 0, 1);
    plate.Update(1);
    CTradeItemsControl* kept = plate.Box(0);
    const std::vector<int32_t> shown = kept->Shown();
    int32_t total = 0;
    for (int32_t entry = 0; entry < int32_t(std::size(cases)); ++entry) {
        const Case& c = cases[entry];
        SCOPED_TRACE(c.name);
        const bool listed = std::find(shown.begin(), shown.end(), entry) != shown.end();
        EXPECT_EQ(listed, c.listed);
        // An item that is not listed has no price or label to compare and must not add to the
        // total.
        if (!c.listed)
            continue;
        EXPECT_EQ(kept->Price(entry), c.price);
        EXPECT_EQ(kept->LabelFont(entry), c.font);
        total += c.price;
    }
    // 25 + 35 + 15 + 1 = 76, the four listed items.
    EXPECT_EQ(kept->Total(), total) << "only what is listed counts";
    EXPECT_TRUE(plate.Box(1)->Shown().empty());

    // The worn item changes boxes as a carried one does.
    kept->ClickEntry(1);
    EXPECT_EQ(HeldInventory(List(0), kHero)->Item(1).state, 1);
    plate.Update(1);
    EXPECT_EQ(plate.Box(1)->Shown(), std::vector<int32_t>{1});
    EXPECT_EQ(plate.Box(1)->Total(), 35);
    // The item is still worn while it is offered, so it keeps the font of worn goods.
    EXPECT_EQ(plate.Box(1)->LabelFont(1), 34);
}

TEST_F(TradeWindowTest, ClickingAnOwnedItemOfTheHeroTellsTheMerchantEitherWay)
{
    {
        HeldInventory hero(List(0), kHero);
        // The event passes on three semantics: the property 7 as the owner, the story id 12 and
        // the value 100. All three must be present for the expected event.
        hero->Item(0).semantics = Semantics({{kSemValue, 100}, {kSemStoryId, 12}, {kSemProperty, 7}});
        hero->Changed();
    }
    MerchantOffers(40);
    CTradePlate plate(kHero, kMerchant, 0, 0, 1);
    plate.Update(1);
    plate.Box(1)->ClickEntry(0); // offered back to kept
    EXPECT_EQ(HeldInventory(List(0), kHero)->Item(0).state, 0);
    // Needed between the clicks: the sword has to be listed in the kept box before it can be
    // clicked there.
    plate.Update(1);
    plate.Box(0)->ClickEntry(0); // kept to offered
    const std::vector<TStoryEvent>& events = g_ZandreEvents.Events();
    ASSERT_EQ(events.size(), 2u);
    for (const TStoryEvent& event : events)
        EXPECT_EQ(event, (TStoryEvent{EStoryEvent::kNpcEvent24, kMerchant, 7, 12, 100}));
    // An owner of 0 raises nothing.
    g_ZandreEvents.Clear();
    {
        HeldInventory hero(List(0), kHero);
        // Only the owner changes, to 0. The sword's state is 1 again after the two clicks, so the
        // third click goes to the offer box.
        hero->Item(0).semantics = Semantics({{kSemValue, 100}, {kSemStoryId, 12}, {kSemProperty, 0}});
        hero->Changed();
    }
    plate.Update(1);
    plate.Box(1)->ClickEntry(0);
    EXPECT_TRUE(g_ZandreEvents.Events().empty());
}

TEST_F(TradeWindowTest, TheMainLayoutHoldsThePicturesOfTheHeroAndTheMerchant)
{
    CTradePlate plate(kHero, kMerchant, 0, 0, 1);
    ASSERT_NE(plate.Layout(), nullptr);
    CBMControl* hero = plate.Layout()->MatchName("Trade Hero Picture");
    CBMControl* merchant = plate.Layout()->MatchName("Trade Merchant Picture");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(merchant, nullptr);
    EXPECT_NE(hero, merchant);
    // The pictures are found through the plate's own layout, while a lookup of numbers 2 and 3 in
    // the shared registry gives null.
    EXPECT_EQ(g_BMGui->FindObject(2), nullptr) << "the registry keeps nothing of the plate";
    EXPECT_EQ(g_BMGui->FindObject(3), nullptr);
}

TEST_F(TradeWindowTest, AModeSwitchEndsTheTradeAndTheClosedWindowTellsTheStory)
{
    MerchantOffers(40);
    {
        // The last argument decides whether trade is offered. Without it the window starts in
        // repair mode, and a switch to trade is ignored.
        CTradePlate plate(kHero, kMerchant, 1, 1, 0);
        EXPECT_EQ(plate.Mode(), kTradeModeRepair) << "trade is not offered";
        plate.SetMode(kTradeModeTrade);
        EXPECT_EQ(plate.Mode(), kTradeModeRepair);
        plate.SetMode(kTradeModeIdentify);
        EXPECT_EQ(plate.Mode(), kTradeModeIdentify);
        // Two requests come from the whole sequence up to here. Describe has no words for this
        // code, so they show as numbers. They are read before the plate is destroyed.
        EXPECT_EQ(Requests(), (std::vector<std::string>{"code 50", "code 50"}));
    }
    ASSERT_FALSE(g_ZandreEvents.Events().empty());
    // The event comes from the destruction at the end of the block. Only the last event is
    // compared, so earlier ones do no harm.
    EXPECT_EQ(g_ZandreEvents.Events().back(), (TStoryEvent{EStoryEvent::kGameEvent8, kHero, kMerchant}));
}

TEST_F(TradeWindowTest, TheQuickSlotWindowShowsTheWornItemsOfItsThreeSlotsAndTakesDrops)
{
    CPartyManager party;
    // The window asks the party for the current member and shows that member's inventory. It has
    // to be set before the plate is made.
    party.currentAgent = kHero;
    g_PartyManager = &party;
    {
        HeldInventory hero(List(0), kHero);
        hero->Item(1).slot = 4; // the arrows, worn in the second slot of the window
        hero->Changed();
    }
    {
        // The argument is the first slot shown, so view 0 is slot 3 and view 1 is slot 4, where
        // the arrows are.
        CQuickSlotPlate plate(3);
        plate.Update(1);
        EXPECT_EQ(plate.SlotView(0)->GetCount(), 0) << "slot 3 is empty";
        CQuickSlotView* view = plate.SlotView(1);
        ASSERT_EQ(view->SlotEntry(), 1);
        const TSprite* picture = nullptr;
        int32_t x = -1, y = -1, category = 0, amount = 0;
        // The view is asked by entry numbers of the whole inventory, but answers only for the
        // entry worn in its slot.
        EXPECT_FALSE(view->GetItem(0, &picture, &x, &y, &category, &amount)) << "the loose sword is not shown";
        ASSERT_TRUE(view->GetItem(1, &picture, &x, &y, &category, &amount));
        // The item is drawn at the corner of its own small view and not at its inventory place of
        // 60,20. The starting values of -1 show that both were written.
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(amount, 5);
        for (int32_t i = 0; i < kQuickSlotCount; ++i)
            EXPECT_NE(plate.Items(i), nullptr) << "the form holds control " << i;
        Carry(kSword, 2, 1, kChest);
        // Two swords give a count of 2. The slot is -1, so the drop puts them into the inventory
        // and does not wear them in this slot.
        EXPECT_TRUE(view->Drop(30, 30, -1));
        EXPECT_EQ(Requests(), (std::vector<std::string>{"move 0:0 count 2 slot -1"}));
        EXPECT_EQ(g_Fake.taken, 1) << "the mouse lets go of what moved";
    }
    // Cleared after the plate is gone and before the local party ends, so the global does not
    // point to a destroyed object.
    g_PartyManager = nullptr;
}

TEST_F(TradeWindowTest, AnObjectLetGoOverTheHudGoesIntoTheCurrentMembersBag)
{
    CPartyManager party;
    party.currentAgent = kHero;
    g_PartyManager = &party;
    ASSERT_TRUE(WriteSamplePanels("."));
    // The bar's pictures; its mask (121) is opaque over the whole bar.
    for (const CPicture& picture : DrawSamplePanelPictures())
        AddListPicture(kSamplePanelList, picture);
    // Opening can end in a fatal error, for instance over a missing picture. Catching it turns
    // this into a failed check with its text.
    const FatalResult opened = CatchFatal([] { OpenEnergySlotPlate(); });
    ASSERT_FALSE(opened.raised) << opened.text;
    CEnergySlotPlate* hud = FindEnergySlotPlate();
    ASSERT_NE(hud, nullptr);
    hud->Update(1);
    hud->MouseMove(300, 50);
    EXPECT_TRUE(Requests().empty()) << "nothing carried";
    Carry(kSword, 1, 1, kChest);
    // While the button is held, the move over the bar is part of the drag. Once it is released,
    // the next move at the same point drops the sword.
    g_Fake.left = true;
    hud->MouseMove(300, 50);
    EXPECT_TRUE(Requests().empty()) << "still held";
    g_Fake.left = false;
    hud->MouseMove(300, 50);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"move 0:0 count 0 slot -1"}));
    EXPECT_EQ(g_Fake.taken, 1);
    // The plate is removed while the party still exists, and the global is cleared after it.
    g_PlateManager->RemovePlate(kEnergySlotPlateLayer, hud);
    g_PartyManager = nullptr;
}

// --------------------------------------------------- charms and equipment

TEST(CharmLimits, TheSkillLevelTheFiveAndTheItemsSlotsLimitTheCharms)
{
    // One charm at level 0 and one more for every 20 levels, so 40 / 20 + 1 = 3. Both five and the
    // item's slots cap this: 80 with nine slots gives 5, 99 with two slots gives 2. A level of -1
    // allows none.
    for (const auto& [level, slots, allowed] : {std::tuple{40, 5, 3}, {0, 5, 1}, {99, 5, 5}, {99, 2, 2}, {20, 2, 2},
                                                {60, 0, 0}, {-1, 5, 0}, {80, 9, 5}})
        EXPECT_EQ(AllowedCharms(level, slots), allowed) << level << " " << slots;
    int32_t x = 0, y = 0;
    CCharmPlate::CharmPosition(3, 2, &x, &y);
    EXPECT_EQ(x, 117);
    EXPECT_EQ(y, 110);
    CCharmPlate::CharmPosition(1, 0, &x, &y);
    EXPECT_EQ(x, 77);
    EXPECT_EQ(y, 75);
}

TEST(ShieldSlots, EveryBoxOfTheEquipmentWindowFindsItsSlot)
{
    for (int32_t slot = 0; slot < kShieldSlotCount; ++slot) {
        const TShieldSlotBox& box = kShieldSlotBoxes[slot];
        // The first and last pixel of a box must both lead back to it. The right and bottom edges
        // do not belong to it, hence the - 1 below.
        EXPECT_EQ(ShieldSlotAt(box.x, box.y), slot);
        EXPECT_EQ(ShieldSlotAt(box.x + box.width - 1, box.y + box.height - 1), slot);
        EXPECT_EQ(box.width, 58);
    }
    // Points beside the boxes. 82 and 141 enclose exactly the 58 pixels of one box, 83 to 140, so
    // an edge that is off by one would be noticed.
    for (const auto& [x, y] : {std::pair{0, 0}, {82, 16}, {141, 16}, {83, 72}, {100, 355}})
        EXPECT_EQ(ShieldSlotAt(x, y), -1) << x << "," << y;
}

TEST_F(InventoryWindowsTest, TheEquipmentWindowDragsWornItemsOutAndDropsIntoTheSlotUnderTheCursor)
{
    {
        HeldInventory hero(List(0), kHeroInventory);
        // The sword is now worn in slot 2, whose box holds the point (90,130) used below.
        hero->Item(0).slot = 2;
        hero->Changed();
    }
    CShieldPlate plate(List(0).GetInventory(kHeroInventory), MakeInventoryId(0, 0), 0, 0);
    EXPECT_EQ(plate.SlotEntry(2), 0);
    EXPECT_EQ(plate.SlotEntry(3), -1);
    // A press on an empty slot starts nothing; a held press on the worn
    // sword takes it after seven ticks.
    plate.MouseDown(0, 20, 20);
    EXPECT_EQ(plate.PressedSlot(), -1);
    plate.MouseUp(0, 1, 20, 20);
    // The window counts ticks only while the button is reported as held, so the press alone would
    // not start the drag.
    g_Fake.left = true;
    plate.MouseDown(0, 90, 130);
    for (int i = 0; i < 6; ++i)
        plate.Update(1);
    EXPECT_EQ(m_messages->Count(), 0);
    // The seventh tick sends the request, the same limit as for a press in the inventory.
    plate.Update(1);
    EXPECT_EQ(Requests(), std::vector<std::string>{"take 0:0/0"});

    // Drops: on a release outside every box nothing; a move-drop over the
    // boots' box equips in slot 6, not slot 0.
    m_messages->ClearQueue();
    g_Fake.left = false;
    Carry(kSword, 1, 1, kChest);
    // A release outside the boxes is not taken and the sword stays in the mouse, which lets the
    // next move drop it.
    EXPECT_EQ(plate.MouseUp(0, 0, 2, 2), 0);
    EXPECT_EQ(m_messages->Count(), 0);
    plate.MouseMove(160, 210);
    EXPECT_EQ(Requests(), std::vector<std::string>{"move 0:0 count 0 slot 6"});
    EXPECT_EQ(g_Fake.taken, 1);
}

// Identify, repair and the lightning charm wait for a click on an item: in
// the inventory and on the equipment window the click goes to the armed
// action, which spends the arming, and the item is neither used nor taken.
TEST_F(InventoryWindowsTest, AnArmedActionTakesTheClickOnAnItemInsteadOfItsUse)
{
    CMagicSemantic engine;
    // The global is replaced by a local engine and put back at the end, so it does not outlive it.
    CMagicSemantic* previous = g_MagicSemantic;
    g_MagicSemantic = &engine;
    // Pointers to members let the same steps run for all three actions, each with its own field.
    const std::pair<const char*, int32_t CMagicSemantic::*> armings[] = {
        {"identify", &CMagicSemantic::armedIdentifyLevel},
        {"repair", &CMagicSemantic::armedRepairLevel},
        {"lightning charm", &CMagicSemantic::armedLightningCharmLevel},
    };
    for (const auto& [name, armed] : armings) {
        SCOPED_TRACE(name);
        InstallFakeMouse();
        m_messages->ClearQueue();
        engine.*armed = 1;
        {
            CFixedInventoryView view(List(0).GetInventory(kHeroInventory));
            view.Refresh();
            CInventoryItemsControl control(&view, -1, nullptr);
            Hover(control, 25, 25);
            // The same click as in the gesture table, where it sends a use of entry 0. With an
            // armed action the queue must stay empty.
            control.MouseDown(0, 25, 25);
            control.MouseUp(0, 25, 25);
        }
        EXPECT_EQ(Requests(), std::vector<std::string>{}) << "the item is not used";
        EXPECT_EQ(engine.*armed, 0) << "the click spent the arming";

        {
            HeldInventory hero(List(0), kHeroInventory);
            // The second half needs the sword worn, so that the equipment window shows it in slot
            // 2.
            hero->Item(0).slot = 2;
            hero->Changed();
        }
        // Armed again, because the click in the inventory has used up the first arming.
        engine.*armed = 1;
        CShieldPlate plate(List(0).GetInventory(kHeroInventory), MakeInventoryId(0, 0), 0, 0);
        ASSERT_EQ(plate.SlotEntry(2), 0);
        plate.MouseUp(0, 1, 90, 130);
        EXPECT_EQ(Requests(), std::vector<std::string>{});
        EXPECT_EQ(engine.*armed, 0) << "the worn item's click spent it too";
        HeldInventory hero(List(0), kHeroInventory);
        // Takes the sword off again. Otherwise the next round would not find it loose in the
        // inventory at (25,25).
        hero->Item(0).slot = -1;
        hero->Changed();
    }
    g_MagicSemantic = previous;
}

// ------------------------------------------------------------ golden frames

// The windows drawn headless with the sample tree's pictures: its objects in
// list 0, the windows' own pictures in list 8, the layouts' panels and
// buttons in list 12.
class WindowGoldenTest : public TradeWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first: this SetUp then replaces its image manager with one that holds the
        // sample pictures.
        TradeWindowTest::SetUp();
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_EQ(ApplyScreen(640, 480, false), 1);
        m_party.currentAgent = kHero;
        g_PartyManager = &m_party;
        m_sample = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
        auto add = [this](const CPicture& picture, int32_t list) {
            TSprite* sprite = picture.ToSprite();
            m_sample->AddImage(sprite, list, nullptr, -1);
            FreeSprite(&sprite);
        };
        // A picture's index in its list is the order of adding, and the objects and layouts refer
        // to it. The order of these loops must therefore match the sample data.
        for (int kind = 0; kind < kSampleObjectCount; ++kind)
            add(DrawSampleObject(kind), 0);
        for (const CPicture& picture : DrawSamplePlateListPictures())
            add(picture, kSamplePlateList);
        for (const CPicture& picture : DrawSampleGuiPictures())
            add(picture, kSampleGuiList);
        g_ImageManager = m_sample.get();
    }
    void TearDown() override
    {
        // The base deletes the plates and clears the image manager's global. Only after that may
        // the party and the sample pictures go.
        TradeWindowTest::TearDown();
        g_PartyManager = nullptr;
        m_sample.reset();
    }
    static std::vector<uint16_t> DrawPlates()
    {
        return DrawTestFrame(640, 480, [] {
            int depth = -1000;
            // The update comes before drawing, so closed plates are removed and lists are current
            // in the frame that is returned.
            g_PlateManager->Update(1);
            g_PlateManager->Draw(g_VorskedRenderer, &depth);
        });
    }

    RenderSession m_session;
    CPartyManager m_party;
    std::unique_ptr<CImageManager> m_sample;
};

TEST_F(WindowGoldenTest, TheHerosInventoryOnThePageOfItsCategory)
{
    // Page 0 is the one with the sword. The tab is a global, so it is set here and not left to
    // what was opened before.
    g_InventoryPlateTab = 0;
    ASSERT_EQ(ToggleAgentInventoryPlate(kHero), 1);
    std::vector<uint16_t> screen = DrawPlates();
    // Checked before any pixel is read. The frame is stored row by row, so a pixel is at y x 640 +
    // x.
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    auto at = [&](int x, int y) { return screen[size_t(y * 640 + x)]; };
    // The window stands at (100,100), so this is its inner point (10,300), a place on the bare
    // panel.
    EXPECT_EQ(at(100 + 10, 100 + 300), Rgb565(40, 34, 28)) << "the panel at the window's place";
    EXPECT_EQ(at(5, 5), Rgb565(16, 48, 16)) << "nothing outside the window";
    EXPECT_TRUE(MatchesGolden("inventory_plate.png", screen, 640, 480));
    // The same key closes it again.
    ASSERT_EQ(ToggleAgentInventoryPlate(kHero), 1);
    screen = DrawPlates();
    EXPECT_EQ(g_PlateManager->PlateCount(kInventoryPlateLayer), 0);
}

TEST_F(WindowGoldenTest, TheTradeWindowWithItsFourBoxes)
{
    MerchantOffers(40);
    // The plate is made before it is added because its size, which comes from the layout, is
    // needed to centre it. The manager takes it over from there.
    auto* plate = new CTradePlate(kHero, kMerchant, 1, 1, 1);
    ASSERT_GT(plate->m_width, 0);
    g_PlateManager->AddPlate(kTradePlateLayer, plate, (640 - plate->m_width) / 2, (480 - plate->m_height) / 2, 0);
    const std::vector<uint16_t> screen = DrawPlates();
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    EXPECT_TRUE(MatchesGolden("trade_plate.png", screen, 640, 480));
}

// Boxes 2 (the hero's offer) and 3 (the merchant's) stand side by side, their
// first rows at one height: the pointer over one box's item hovers, glows
// and moves that item alone, in every mode that takes the click.
TEST_F(WindowGoldenTest, AClickInTheTradeWindowMovesTheOneItemUnderThePointer)
{
    CreateEffectProcessor();
    MerchantOffers(40);
    // The hero offers a sword and keeps another, both with a statistic to
    // repair.
    {
        HeldInventory hero(List(0), kHero);
        // Without a statistic there would be nothing to repair, and the last case could not raise
        // its question.
        hero->Item(0).semantics = Semantics({{kSemValue, 100}, {kSemItemStatistic, 0}});
        hero->AddItem(20, 60, kSword, Semantics({{kSemValue, 50}, {kSemItemStatistic, 0}}), -1, 0, true);
        hero->Changed();
    }
    struct Case {
        const char* name;
        int32_t mode;
        int32_t box; // under the pointer; its first entry is hovered
        // State 1 is still offered. A trade click turns the one sword's state to 0, while a repair
        // click leaves both at 1 and opens a question.
        int32_t heroState, merchantState; // of the two swords after the click
        int32_t questions;
    };
    // The boxes' left edges in the window; the pointer's height lies in the
    // first row of every box (the swords' pictures are 96 high, boxes 1 and
    // 4 start 29 lower than 2 and 3).
    constexpr int32_t kBoxX[4] = {13, 121, 229, 337};
    constexpr int32_t kPointerY = 76 + 4 + 34;
    const Case cases[] = {
        {"the merchant's sword", kTradeModeTrade, 2, 1, 0, 0},
        {"the hero's offered sword", kTradeModeTrade, 1, 0, 1, 0},
        {"the hero's sword to repair", kTradeModeRepair, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case has moved one of the swords out of its offer, so both are put back
        // before each round.
        for (int32_t owner : {kHero, kMerchant}) {
            HeldInventory inventory(List(0), owner);
            inventory->Item(0).state = 1;
            inventory->Changed();
        }
        auto* plate = new CTradePlate(kHero, kMerchant, 1, 1, 1);
        plate->SetMode(c.mode);
        // At 0,0 the window's coordinates equal the screen's, and kBoxX can be used for the
        // pointer directly.
        g_PlateManager->AddPlate(kTradePlateLayer, plate, 0, 0, 0);
        const int32_t x = kBoxX[c.box] + kSampleTradeBoxWidth / 2, y = kPointerY;
        plate->MouseMove(x, y);
        // Drawing is part of the check: it updates the boxes and puts the glow on the hovered
        // item's picture.
        DrawPlates();
        for (int32_t box = 0; box < kTradeBoxCount; ++box) {
            const int32_t hovered = plate->Box(box)->Hovered();
            const std::vector<int32_t> shown = plate->Box(box)->Shown();
            // One box may hover its first listed entry and the three others must report -1,
            // although entries of the same number exist in them.
            EXPECT_EQ(hovered, box == c.box && !shown.empty() ? shown[0] : -1) << "box " << box + 1;
            // The glow is keyed on the entry and its own box.
            if (hovered >= 0) {
                const TSprite* picture = nullptr;
                int32_t ix = 0, iy = 0, category = 0, amount = 0;
                ASSERT_TRUE(plate->BoxView(box)->GetItem(hovered, &picture, &ix, &iy, &category, &amount));
                TSprite* source = const_cast<TSprite*>(picture);
                EXPECT_NE(g_EffectProcessor->Apply(source, 303, hovered, box, 0), nullptr);
                // The neighbour's number with the same picture and entry must find nothing. Boxes
                // 1 and 2 are each tested against the other.
                EXPECT_EQ(g_EffectProcessor->Apply(source, 303, hovered, box == 1 ? 2 : 1, 0), nullptr);
            }
        }
        plate->MouseDown(0, x, y);
        plate->MouseUp(0, 0, x, y);
        EXPECT_EQ(HeldInventory(List(0), kHero)->Item(0).state, c.heroState);
        EXPECT_EQ(HeldInventory(List(0), kMerchant)->Item(0).state, c.merchantState);
        EXPECT_EQ(g_PlateManager->PlateCount(kMessagePlateLayer), c.questions);
        // The repair question is left unanswered and is removed here, before the trade window it
        // belongs to and before the next round counts its questions.
        while (g_PlateManager->PlateCount(kMessagePlateLayer) > 0)
            g_PlateManager->RemovePlate(kMessagePlateLayer, g_PlateManager->PlateAt(kMessagePlateLayer, 0));
        g_PlateManager->RemovePlate(kTradePlateLayer, plate);
    }
    // Deleted only after the last trade window is gone, since the windows take their glows from
    // it.
    delete g_EffectProcessor;
    g_EffectProcessor = nullptr;
}

} // namespace inventory_windows
