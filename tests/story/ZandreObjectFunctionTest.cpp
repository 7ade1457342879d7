// The story's calls on story objects, story regions and object classes: a
// table of calls and queries on a live object and on one kept on disk only,
// what each leaves in the object's semantics, the casts they start, the
// results they write and the messages of what the game cannot honour.
#include "world/WorldTestSupport.h"

#include "agents/AgentManager.h"
#include "core/Error.h"
#include "core/Hook.h"
#include "core/MessageManager.h"
#include "agents/MessageCodes.h"
#include "core/RandomTable.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "story/ZandreObjectFunction.h"
#include "support/RecordingSpellEngine.h"
#include "support/TestSupport.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Three distinct story numbers keep lookups by story number apart. The first and third belong to
// objects created near the centred view, the second to one far outside it. Other tests use 40 and
// 50 for objects of their own, and 41, 51 and 99 as numbers that must stay unused, because they
// stand for missing objects.
constexpr int32_t kLiveStory = 21;
constexpr int32_t kDiskStory = 22;
constexpr int32_t kOtherLiveStory = 23;

// The fixture keeps one world with two live objects and a stored one, and points the game's
// globals at it. Tests reach the calls under test through Call and Query, and look at the outcome
// through Semantics, the recorded spell requests and the shown boxes.
class ZandreObjectFunctionTest : public WorldTest {
protected:
    // The lamp's defaults are edited before the managers receive the class table. Later tests read
    // them back as a value of 300 and a transformation into kDoor.
    void SetUp() override
    {
        WorldTest::SetUp();
        std::vector<CParentObject> types = DefaultTypes();
        SetObjectSemantic(types[kLamp].defaults, kSemTransforms, kDoor);
        SetObjectSemantic(types[kLamp].defaults, kSemValue, 300);
        StartManagers(types);
        OpenWorld();
        g_World = m_world.get();
        m_world->CenterOn(0, 0);
        g_ObjectManager = m_objects.get();
        m_live = Create(kBlock, 2500, 2500, kLiveStory);
        Create(kBlock, 2600, 2500, kOtherLiveStory);
        ObjectSemantics story{};
        SetObjectSemantic(story, kSemStoryId, kDiskStory);
        // A result of -1 means no live instance was made: the object at 9000, 9100 is too far from
        // the centre and goes to disk. The stored cases rest on this, so the setup stops if an
        // instance appears after all.
        ASSERT_EQ(m_objects->CreateObject(kBlock, 9000, 9100, 4, story.mask, story.values, false), -1);
        m_spells.Install();
        // Boxes shown while the world was being built must not count, since several tests expect
        // that no box was shown at all.
        Boxes().shown.clear();
    }
    // The agent manager and the region set are locals of the test bodies and are already gone when
    // this runs, so the globals must let go of them here. This also covers a test that leaves
    // early on a failed assertion. The world pointers are cleared before the base class takes its
    // turn.
    void TearDown() override
    {
        g_ObjectManager = nullptr;
        g_World = nullptr;
        g_AgentManager = nullptr;
        g_RegionSets[kRegionStory] = m_savedRegions;
        WorldTest::TearDown();
    }

    // Creates an object whose only semantic is its story number. The result is null when the
    // object got no live instance, so this helper suits positions near the view; SetUp creates the
    // stored object directly for that reason.
    CObjectInstance* Create(int32_t parent, int32_t x, int32_t y, int32_t storyId)
    {
        ObjectSemantics story{};
        SetObjectSemantic(story, kSemStoryId, storyId);
        const int32_t index = m_objects->CreateObject(parent, x, y, 4, story.mask, story.values, false);
        return index >= 0 ? m_objects->Instance(index) : nullptr;
    }

    // The object's semantics as the world keeps them.
    ObjectSemantics Semantics(int32_t storyId)
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t slot = 0;
        CObjectInstance* live = nullptr;
        // An EXPECT is used because the function returns a value, and a fatal ASSERT works only in
        // functions returning void. After a failed lookup the code goes on with zeros and no live
        // pointer.
        EXPECT_TRUE(m_objects->FindStoryObject(storyId, &x, &y, &slot, &live));
        if (live)
            return live->semantics;
        // For a stored object an instance is read in from its position and slot. It belongs to
        // this function, which has to give it back through DeleteInstance.
        CObjectInstance* read = m_objects->GetObjectAt(x, y, slot);
        EXPECT_NE(read, nullptr);
        // The semantics are copied out before the instance is deleted, as the pointer is no use
        // afterwards. If nothing was read, an empty record is returned.
        const ObjectSemantics semantics = read ? read->semantics : ObjectSemantics{};
        if (read)
            m_objects->DeleteInstance(read);
        return semantics;
    }
    // The story number and these semantics (value 0), nothing else.
    void Reset(int32_t storyId, std::initializer_list<int> bits)
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t slot = 0;
        // Position and slot are looked up first because SetObjectSemantics addresses an object by
        // them and not by its story number. A failure here leaves this helper only; the calling
        // test goes on.
        ASSERT_TRUE(m_objects->FindStoryObject(storyId, &x, &y, &slot, nullptr));
        // The record starts blank and replaces the old one, so the story number has to be put back
        // in or the object would lose it.
        ObjectSemantics semantics{};
        SetObjectSemantic(semantics, kSemStoryId, storyId);
        for (int bit : bits)
            SetObjectSemantic(semantics, bit, 0);
        m_objects->SetObjectSemantics(x, y, slot, semantics);
    }

    // Node 0 is the handle the call acts on, and the remaining nodes follow from index 1. Tests
    // that read results depend on this: with one input after the handle, the first result is node
    // 2.
    static CZanArgumentDesc List(int32_t kind, int32_t index, std::initializer_list<TZanArgument> rest)
    {
        CZanArgumentDesc list;
        list.Add(TZanArgument::Handle(kind, index));
        for (const TZanArgument& node : rest)
            list.Add(node);
        return list;
    }
    static bool Call(int32_t module, int32_t number, CZanArgumentDesc& list)
    {
        return ZandreCallCallback(MakeZandreFunctionId(module, 0, number), list);
    }
    // The list goes by reference because a query writes its answers into the nodes the caller
    // passed.
    static bool Query(int32_t module, int32_t number, CZanArgumentDesc& list)
    {
        return ZandreQueryCallback(MakeZandreFunctionId(module, 0, number), list);
    }

    CObjectInstance* m_live = nullptr;
    CRecordingSpellEngine m_spells;
    // Declared after the recording engine, so it is built before SetUp installs that engine and
    // destroyed before the engine itself goes.
    CHookSnapshot m_hooks;
    // Taken when the fixture is constructed, before a test body can put its own region set in
    // place; TearDown writes it back.
    CRegionSet* m_savedRegions = g_RegionSets[kRegionStory];
};

// Makes a plain integer node, used both for arguments and for the places where a query is to write
// its result.
TZanArgument ObjNode(int32_t value)
{
    return TZanArgument::Int(value);
}

TEST_F(ZandreObjectFunctionTest, CallsChangeTheSemanticsOfLiveAndStoredObjects)
{
    // The bits in before are laid over the bare story number. Afterwards those in present must be
    // set and those in absent must be clear; a semantic named in neither list is not checked.
    struct TCallCase {
        int32_t number;
        std::vector<TZanArgument> arguments;
        std::vector<int> before;
        std::vector<int> present;
        std::vector<int> absent;
    };
    // Rows pair up to show how the start state matters. Call 2 on a bare object adds both
    // kSemLocked and kSemClosed, while on a locked one it adds nothing. Call 8 works the other way
    // round from its argument: 1 removes kSemInvisible, 0 sets it, and setting it twice does no
    // harm. For call 21 the second argument chooses between setting and removing.
    const TCallCase cases[] = {
        {1, {}, {kSemLocked, kSemClosed}, {kSemClosed}, {kSemLocked}},
        {1, {}, {}, {}, {kSemLocked}},
        {2, {}, {}, {kSemLocked, kSemClosed}, {}},
        // Already locked: nothing changes, the object stays open.
        {2, {}, {kSemLocked}, {kSemLocked}, {kSemClosed}},
        {7, {}, {kSemMove, kSemWithUse, kSemClosed}, {kSemClosed}, {kSemMove, kSemWithUse}},
        {8, {ObjNode(1)}, {kSemInvisible}, {}, {kSemInvisible}},
        {8, {ObjNode(0)}, {}, {kSemInvisible}, {}},
        {8, {ObjNode(0)}, {kSemInvisible}, {kSemInvisible}, {}},
        {10, {}, {kSemLocked, kSemClosed}, {}, {kSemLocked, kSemClosed}},
        {11, {}, {}, {kSemClosed}, {}},
        {20, {ObjNode(kSemValue), ObjNode(1234)}, {}, {kSemValue}, {}},
        {21, {ObjNode(kSemChest), ObjNode(1)}, {}, {kSemChest}, {}},
        {21, {ObjNode(kSemChest), ObjNode(0)}, {kSemChest}, {}, {kSemChest}},
        // Numbers without a call answer true and change nothing.
        {9, {}, {kSemLocked}, {kSemLocked}, {}},
        {99, {}, {kSemLocked}, {kSemLocked}, {}},
    };
    // The same table runs against both objects, so a change must come out alike whether it lands
    // in a live instance or in the stored record.
    for (int32_t story : {kLiveStory, kDiskStory}) {
        for (const TCallCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "object " << story << " call " << c.number);
            // The rows share one object, so what the previous row left behind has to go first.
            Reset(story, {});
            // Each round reads the current record, adds one bit and writes it back, so bits from
            // earlier rounds stay. The value 0 is enough, because presence is tracked apart from
            // the value.
            for (int bit : c.before) {
                ObjectSemantics semantics = Semantics(story);
                SetObjectSemantic(semantics, bit, 0);
                int32_t x = 0, y = 0, slot = 0;
                ASSERT_TRUE(m_objects->FindStoryObject(story, &x, &y, &slot, nullptr));
                m_objects->SetObjectSemantics(x, y, slot, semantics);
            }
            CZanArgumentDesc list = List(kZanObject, story, {});
            for (const TZanArgument& node : c.arguments)
                list.Add(node);
            EXPECT_TRUE(Call(5, c.number, list));
            const ObjectSemantics after = Semantics(story);
            for (int bit : c.present)
                EXPECT_TRUE(HasSemantic(after, bit)) << "semantic " << bit;
            for (int bit : c.absent)
                EXPECT_FALSE(HasSemantic(after, bit)) << "semantic " << bit;
            // The story number must survive the call, since it is what the next row uses to find
            // the object again.
            EXPECT_EQ(GetObjectSemantic(after, kSemStoryId), story);
        }
    }
    // The last row's reset removed kSemChest, and a semantic that is absent reads as 0.
    EXPECT_EQ(GetObjectSemantic(Semantics(kDiskStory), kSemChest), 0);
    // The table checks presence alone, so the number itself is checked here. Reading it through
    // m_live shows that the call changed the live instance and not just a copy.
    CZanArgumentDesc value = List(kZanObject, kLiveStory, {ObjNode(kSemValue), ObjNode(1234)});
    EXPECT_TRUE(Call(5, 20, value));
    EXPECT_EQ(GetObjectSemantic(m_live->semantics, kSemValue), 1234);
    EXPECT_TRUE(ShownBoxTexts().empty());
}

// The print hook is a lambda without captures, which cannot reach a local vector, so it finds the
// log through this pointer. The pointer must be set before the hook is installed.
std::vector<std::string>* g_objectStoryLog = nullptr;

// Call 6 names a movement by text, which no object move of the game takes:
// the call is refused with a story-log line and moves nothing.
TEST_F(ZandreObjectFunctionTest, AMoveByNameIsRefusedWithAStoryLogLine)
{
    std::vector<std::string> log;
    g_objectStoryLog = &log;
    const DebugPrintHook previous = SetDebugPrintHook([](const char* text) { g_objectStoryLog->push_back(text); });
    // An empty message manager is put in place so that a posted move would show up in its count.
    CMessageManager messages(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    CMessageManager* const savedMessages = g_MessageManager;
    g_MessageManager = &messages;
    for (int32_t story : {kLiveStory, kDiskStory}) {
        SCOPED_TRACE(story);
        Reset(story, {kSemLocked});
        // Cleared after the reset, so the comparison below sees just the lines of the call itself
        // and fails on an extra one.
        log.clear();
        CZanArgumentDesc list = List(kZanObject, story, {TZanArgument::String("rise"), ObjNode(40)});
        EXPECT_FALSE(Call(5, 6, list));
        EXPECT_EQ(log, std::vector<std::string>{"Zandre call 5:6 (move \"rise\", 40): the game has no movement by "
                                                "name"});
        EXPECT_EQ(messages.Count(), 0) << "no move is posted";
        EXPECT_TRUE(HasSemantic(Semantics(story), kSemLocked));
    }
    g_MessageManager = savedMessages;
    // The hook is taken out before the pointer is cleared, because it writes through that pointer
    // without checking it.
    SetDebugPrintHook(previous);
    g_objectStoryLog = nullptr;
    EXPECT_TRUE(ShownBoxTexts().empty());
}

TEST_F(ZandreObjectFunctionTest, OwnersClassesAndItemLinksComeFromTheirHandles)
{
    CAgentManager agents;
    g_AgentManager = &agents;
    auto owner = std::make_unique<CAgent>();
    // Two agents are added and the owner call names the second. Its index cannot be 0, which
    // matters because an absent semantic also reads as 0 and a call that did nothing could
    // otherwise pass.
    const int32_t ownerIndex = agents.AddAgent(std::move(owner));
    agents.AddAgent(std::make_unique<CAgent>());

    CZanArgumentDesc own = List(kZanObject, kDiskStory, {TZanArgument::Handle(kZanNpc, ownerIndex + 1)});
    EXPECT_TRUE(Call(5, 14, own));
    EXPECT_EQ(GetObjectSemantic(Semantics(kDiskStory), kSemProperty), ownerIndex + 1);

    // The lamp's class turns into a door: its transformation value, and the
    // object is to be used at once.
    CZanArgumentDesc transform = List(kZanObject, kLiveStory, {TZanArgument::Handle(kZanObjectClass, kLamp)});
    // The reset strips the object of any earlier transformation, so the kDoor found below must
    // come from the lamp class's defaults set in SetUp.
    Reset(kLiveStory, {kSemWithUse});
    EXPECT_TRUE(Call(5, 15, transform));
    EXPECT_EQ(GetObjectSemantic(Semantics(kLiveStory), kSemTransforms), kDoor);

    // Module 10 reads a class's default record.
    CZanArgumentDesc classValue = List(kZanObjectClass, kLamp, {ObjNode(kSemValue), ObjNode(0)});
    EXPECT_TRUE(Query(10, 1, classValue));
    // Node 0 is the class and node 1 the semantic asked for; the answer replaces the 0 in node 2.
    EXPECT_EQ(classValue[2].value, 300);
    CZanArgumentDesc anyCall = List(kZanObjectClass, 999, {});
    EXPECT_TRUE(Call(10, 1, anyCall)) << "module 10 takes every call";

    // What the game cannot honour is refused with a message.
    struct TRefusal {
        int32_t module;
        int32_t number;
        CZanArgumentDesc list;
        const char* message;
    };
    // The rows try a bad argument or a bad subject. Character 7 is beyond the two agents, and a
    // plain integer where a character handle belongs is read as character -1. Semantic numbers are
    // tried on both sides, 32 and -1. The last three spoil the first node: an unknown story
    // number, a handle of the wrong kind and a region that was never added.
    TRefusal refusals[] = {
        {5, 14, List(kZanObject, kLiveStory, {TZanArgument::Handle(kZanNpc, 7)}),
         "CKELTARONZandreObjectFunction: no character 7"},
        {5, 14, List(kZanObject, kLiveStory, {ObjNode(3)}), "CKELTARONZandreObjectFunction: no character -1"},
        {5, 15, List(kZanObject, kLiveStory, {TZanArgument::Handle(kZanObjectClass, 77)}),
         "CKELTARONZandreObjectFunction: object class 77 not found"},
        {5, 18, List(kZanObject, kLiveStory, {TZanArgument::String("no such link")}),
         "Item no such link is undefined in itemlink.dat"},
        {5, 20, List(kZanObject, kLiveStory, {ObjNode(32), ObjNode(1)}), "CKELTARONZandreObjectFunction: semantic 32 does not exist"},
        {5, 21, List(kZanObject, kLiveStory, {ObjNode(-1), ObjNode(1)}), "CKELTARONZandreObjectFunction: semantic -1 does not exist"},
        {5, 1, List(kZanObject, 99, {}), "CKELTARONZandreObjectFunction: Don't find 99 X=0 Y=0 Ti=0 as zandre object"},
        {5, 1, List(kZanNpc, kLiveStory, {}), "CKELTARONZandreObjectFunction: story object expected, got a node of type 4"},
        {7, 1, List(kZanRegion, 0, {ObjNode(1)}), "CKELTARONZandreRegionFunction: no story region 0"},
    };
    for (TRefusal& r : refusals) {
        SCOPED_TRACE(r.message);
        // Each refusal must show exactly one box, so the boxes of the previous row are dropped
        // first.
        Boxes().shown.clear();
        EXPECT_FALSE(Call(r.module, r.number, r.list));
        const std::vector<std::string> boxes = ShownBoxTexts(true);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], r.message);
    }
    // Queries of objects that are not there answer false without a word.
    Boxes().shown.clear();
    // The same missing number 99 makes a call show a box, as in the table above, but a query stays
    // silent.
    CZanArgumentDesc missing = List(kZanObject, 99, {ObjNode(0)});
    EXPECT_FALSE(Query(5, 12, missing));
    EXPECT_TRUE(ShownBoxTexts().empty());
}

TEST_F(ZandreObjectFunctionTest, ObjectsCastAtObjectsAndCharactersOnlyWhileLive)
{
    CAgentManager agents;
    g_AgentManager = &agents;
    const int32_t figure = agents.AddAgent(std::make_unique<CAgent>());
    CObjectInstance* other = nullptr;
    int32_t x = 0, y = 0, slot = 0;
    // The expected request names its target by instance index, which comes from the live pointer
    // this lookup fills in.
    ASSERT_TRUE(m_objects->FindStoryObject(kOtherLiveStory, &x, &y, &slot, &other));
    ASSERT_NE(other, nullptr);

    CZanArgumentDesc atObject = List(kZanObject, kLiveStory, {TZanArgument::Handle(kZanObject, kOtherLiveStory)});
    EXPECT_TRUE(Call(5, 5, atObject));
    CZanArgumentDesc atCharacter = List(kZanObject, kLiveStory, {TZanArgument::Handle(kZanNpc, figure), ObjNode(7)});
    EXPECT_TRUE(Call(5, 19, atCharacter));
    // Fatal, because the checks below index both requests.
    ASSERT_EQ(m_spells.Requests().size(), 2u);
    // The two casts differ in more than type. Call 5 takes no level and uses 99, with a first
    // parameter of 1; call 19 takes its level from the last node, here 7. The target id is an
    // instance index in one and an agent index in the other, and the flags tell which is meant.
    TSpellRequest cast;
    cast.type = 1;
    cast.sourceId = m_live->index;
    cast.targetId = other->index;
    cast.flags = kSpellSourceObject | kSpellTargetObject;
    cast.level = 99;
    cast.size = 64;
    cast.parameters[0] = 1;
    EXPECT_EQ(m_spells.Requests()[0], cast);
    TSpellRequest curse;
    curse.type = 58;
    curse.sourceId = m_live->index;
    curse.targetId = figure;
    curse.flags = kSpellSourceObject | kSpellTargetAgent;
    curse.level = 7;
    curse.size = 64;
    EXPECT_EQ(m_spells.Requests()[1], curse);

    // A target kept on disk refuses the cast; a caster kept on disk casts
    // nothing and answers true.
    CZanArgumentDesc atStored = List(kZanObject, kLiveStory, {TZanArgument::Handle(kZanObject, kDiskStory)});
    EXPECT_FALSE(Call(5, 5, atStored));
    CZanArgumentDesc fromStored = List(kZanObject, kDiskStory, {TZanArgument::Handle(kZanObject, kLiveStory)});
    EXPECT_TRUE(Call(5, 5, fromStored));
    // Still the two requests from before, so neither the refused cast nor the one from a stored
    // caster reached the engine.
    EXPECT_EQ(m_spells.Requests().size(), 2u);
}

TEST_F(ZandreObjectFunctionTest, QueriesWriteTheirResultsIntoTheStoryNodes)
{
    CRegionSet regions;
    g_RegionSets[kRegionStory] = &regions;
    // Corners as x, y pairs. The first square spans 2400 to 2700 and holds the live object at
    // 2500, 2500; the second ends at 100 and holds neither object.
    const double around[] = {2400, 2400, 2700, 2400, 2700, 2700, 2400, 2700};
    const double far[] = {0, 0, 100, 0, 100, 100, 0, 100};
    const int32_t home = regions.AddRegion(around, 4, 0, 0, g_MapManager.GetCurrentMap());
    const int32_t away = regions.AddRegion(far, 4, 0, 0, g_MapManager.GetCurrentMap());

    const int32_t anchorX = m_objects->Parent(kBlock).anchorX;
    const int32_t anchorY = m_objects->Parent(kBlock).anchorY;
    // With a zero offset the position query would pass even if it forgot to add it.
    ASSERT_NE(anchorX, 0);
    struct TQueryCase {
        int32_t story;
        int32_t number;
        std::vector<TZanArgument> inputs;
        bool answer;
        // The result nodes after the inputs, as written.
        std::vector<int32_t> results;
    };
    // Each result node starts at -5, so a -5 in the last column means the query wrote nothing. A
    // refused query 12 leaves its node alone. Query 3 also writes nothing but still answers true,
    // so the answer alone does not tell whether a result was delivered.
    const TQueryCase cases[] = {
        {kLiveStory, 9, {TZanArgument::Handle(kZanRegion, home)}, true, {1}},
        {kLiveStory, 9, {TZanArgument::Handle(kZanRegion, away)}, true, {0}},
        {kDiskStory, 9, {TZanArgument::Handle(kZanRegion, home)}, true, {0}},
        {kLiveStory, 12, {ObjNode(kSemStoryId)}, true, {kLiveStory}},
        {kLiveStory, 12, {ObjNode(kSemChest)}, false, {-5}},
        {kLiveStory, 12, {ObjNode(40)}, false, {-5}},
        // The block's two offsets are added to the position.
        {kLiveStory, 17, {}, true, {2500 + anchorX, 2504 + anchorY, g_MapManager.GetCurrentMap()}},
        {kLiveStory, 3, {}, true, {-5}},
    };
    for (const TQueryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "object " << c.story << " query " << c.number);
        CZanArgumentDesc list = List(kZanObject, c.story, {});
        for (const TZanArgument& node : c.inputs)
            list.Add(node);
        // Results begin after the handle and the inputs. Query 9 with its one region finds its
        // result at node 2, while query 17 has no inputs and fills nodes 1 to 3.
        const int32_t first = list.Count();
        for (size_t n = 0; n < c.results.size(); ++n)
            list.Add(ObjNode(-5));
        EXPECT_EQ(Query(5, c.number, list), c.answer);
        for (size_t n = 0; n < c.results.size(); ++n)
            EXPECT_EQ(list[first + int(n)].value, c.results[n]) << "result " << n;
    }

    // Query 13: the owner, else the party's first member, else false.
    CZanArgumentDesc owner = List(kZanObject, kLiveStory, {ObjNode(0)});
    EXPECT_FALSE(Query(5, 13, owner)) << "no owner, no party";
    Reset(kLiveStory, {});
    ObjectSemantics owned = Semantics(kLiveStory);
    SetObjectSemantic(owned, kSemProperty, 6);
    m_live->semantics = owned;
    int32_t x = 0, y = 0, slot = 0;
    ASSERT_TRUE(m_objects->FindStoryObject(kLiveStory, &x, &y, &slot, nullptr));
    m_objects->SetObjectSemantics(x, y, slot, owned);
    EXPECT_TRUE(Query(5, 13, owner));
    // The node went in as a plain integer, so the query has to change its type as well as its
    // value, which is a full character handle and not the bare 6.
    EXPECT_EQ(owner[1].type, kZanNpc);
    EXPECT_EQ(owner[1].value, int32_t(ZandreHandle(kZanNpc, 6)));

    // Module 7: the marks and the point query.
    CZanArgumentDesc mark = List(kZanRegion, home, {ObjNode(1)});
    EXPECT_TRUE(Call(7, 5, mark));
    EXPECT_TRUE(Call(7, 5, mark)) << "marked once only";
    EXPECT_EQ(regions.MarkCount(), 1);
    CZanArgumentDesc unmark = List(kZanRegion, home, {ObjNode(0)});
    EXPECT_TRUE(Call(7, 5, unmark));
    EXPECT_EQ(regions.MarkCount(), 0);
    // The nodes are region, x, y, map and result. The point 2450, 2450 lies inside the 2400 to
    // 2700 square, so the -5 turns into 1.
    CZanArgumentDesc inside = List(kZanRegion, home, {ObjNode(2450), ObjNode(2450), ObjNode(g_MapManager.GetCurrentMap()), ObjNode(-5)});
    EXPECT_TRUE(Query(7, 4, inside));
    EXPECT_EQ(inside[4].value, 1);
    CZanArgumentDesc otherMap =
        List(kZanRegion, home, {ObjNode(2450), ObjNode(2450), ObjNode(g_MapManager.GetCurrentMap() + 5), ObjNode(-5)});
    // The same point on another map is a valid question with the answer 0; the query itself still
    // succeeds.
    EXPECT_TRUE(Query(7, 4, otherMap));
    EXPECT_EQ(otherMap[4].value, 0);
    CZanArgumentDesc unknown = List(kZanRegion, 40, {ObjNode(1)});
    EXPECT_FALSE(Call(7, 5, unknown));
    EXPECT_EQ(regions.MarkCount(), 0);
}

} // namespace

namespace {

// The character calls on what a character carries, over real inventories
// and object classes.
TEST_F(ZandreObjectFunctionTest, CharacterInventoryCallsCountReplaceAndCreateItems)
{
    std::filesystem::create_directory("dynamic");
    // The managers are built over this test's object manager and are torn down at the end of the
    // body, while that object manager still exists.
    CreateInventoryManagers(m_objects.get());
    CAgentManager agents;
    g_AgentManager = &agents;
    auto pedlar = std::make_unique<CAgent>();
    pedlar->m_name = "Pedlar";
    pedlar->InventoryList = 2;
    pedlar->Inventory = g_InventoryManagers[2]->CreateInventory();
    // Read out before the agent is moved into the manager, since the unique pointer is null
    // afterwards.
    const int32_t inventoryId = pedlar->Inventory;
    const int32_t index = agents.AddAgent(std::move(pedlar));
    TInventory* inventory = g_InventoryManagers[2]->GetInventory(inventoryId);
    ASSERT_NE(inventory, nullptr);
    // The lamp gets story number 40 on top of its class defaults, so it can be found both by class
    // and by story number. The two blocks carry defaults alone.
    ObjectSemantics storyLamp = m_objects->Parent(kLamp).defaults;
    SetObjectSemantic(storyLamp, kSemStoryId, 40);
    inventory->AddItem(0, 0, kLamp, storyLamp, -1, 0, true);
    inventory->AddItem(32, 0, kBlock, m_objects->Parent(kBlock).defaults, -1, 0, true);
    inventory->AddItem(64, 0, kBlock, m_objects->Parent(kBlock).defaults, -1, 0, true);
    // Each fetched inventory is released again, with true after it was changed and false below
    // after it was merely read.
    ReleaseInventory(inventory, true);
    const auto list = [index](std::initializer_list<TZanArgument> rest) {
        CZanArgumentDesc nodes;
        nodes.Add(TZanArgument::Handle(kZanNpc, index));
        for (const TZanArgument& node : rest)
            nodes.Add(node);
        return nodes;
    };
    const auto query = [](int32_t number, CZanArgumentDesc& nodes) {
        return ZandreQueryCallback(MakeZandreFunctionId(4, 0, number), nodes);
    };
    // Takes the nodes by value, so a temporary list can be passed; the query helper needs a
    // reference because its result is read from node 2.
    const auto call = [](int32_t number, CZanArgumentDesc nodes) {
        return ZandreCallCallback(MakeZandreFunctionId(4, 0, number), nodes);
    };
    struct TCarryCase {
        int32_t number;
        TZanArgument subject;
        int32_t result;
    };
    // Query 34 counts by class and query 35 by story number. The inventory holds one lamp and two
    // blocks, hence 2 and 1. The result node starts at -1, so an expected 0 must really have been
    // written.
    const TCarryCase counts[] = {
        {34, TZanArgument::Handle(kZanObjectClass, kBlock), 2},
        {34, TZanArgument::Handle(kZanObjectClass, kDoor), 0},
        {35, TZanArgument::Handle(kZanObject, 40), 1},
        {35, TZanArgument::Handle(kZanObject, 41), 0},
    };
    for (const TCarryCase& c : counts) {
        SCOPED_TRACE(c.number);
        CZanArgumentDesc nodes = list({c.subject, TZanArgument::Int(-1)});
        EXPECT_TRUE(query(c.number, nodes));
        EXPECT_EQ(nodes[2].value, c.result);
    }

    // The story lamp takes the lamp class's transformation.
    EXPECT_TRUE(call(66, list({TZanArgument::Handle(kZanObject, 40), TZanArgument::Handle(kZanObjectClass, kLamp)})));
    // Fetched anew because the earlier pointer was released before the call worked on the
    // inventory.
    inventory = g_InventoryManagers[2]->GetInventory(inventoryId);
    const int32_t entry = inventory->FindStoryItem(40);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(GetObjectSemantic(inventory->Item(entry).semantics, kSemTransforms), kDoor);
    ReleaseInventory(inventory, false);
    Boxes().shown.clear();
    EXPECT_FALSE(call(66, list({TZanArgument::Handle(kZanObject, 41), TZanArgument::Handle(kZanObjectClass, kLamp)})));
    EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{"Replace zandre object in npc doesn't find zandre object 41"});

    // New items go out through the message layer; none for no amount.
    CMessageManager messages(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_MessageManager = &messages;
    EXPECT_TRUE(call(14, list({TZanArgument::Handle(kZanObjectClass, kBlock), TZanArgument::Int(0)})));
    EXPECT_EQ(messages.Count(), 0);
    // Seeding, drawing two numbers and seeding again lets the test know the place in advance. The
    // call must then draw x first and y second, each modulo 100, with no other draw before them; a
    // changed order or an extra draw breaks the checks below.
    SeedRand(77);
    const int32_t placeX = Rand() % 100;
    const int32_t placeY = Rand() % 100;
    SeedRand(77);
    EXPECT_TRUE(call(14, list({TZanArgument::Handle(kZanObjectClass, kBlock), TZanArgument::Int(3)})));
    ASSERT_EQ(messages.Count(), 1);
    {
        // The items go to a place drawn at random, owned by the character.
        const TMessageEntry& posted = messages.Entry(0);
        ASSERT_EQ(posted.code, MSG_MOVE_TO_INVENTORY);
        // The length is checked first because the next step copies that many raw bytes into the
        // record.
        ASSERT_EQ(posted.length, sizeof(TMoveRecord));
        TMoveRecord move;
        std::memcpy(&move, posted.data.get(), sizeof move);
        EXPECT_EQ(move.x, placeX);
        EXPECT_EQ(move.y, placeY);
        EXPECT_EQ(move.agent, index);
        // The record carries mask and values as separate fields, so they are joined again to be
        // read with the usual accessor. Three items travel as one message with a count of 3.
        ObjectSemantics made;
        made.mask = move.mask;
        std::memcpy(made.values, move.values, sizeof made.values);
        EXPECT_EQ(GetObjectSemantic(made, kSemCount), 3);
        EXPECT_EQ(GetObjectSemantic(made, kSemProperty), index);
    }
    EXPECT_FALSE(call(14, list({TZanArgument::Handle(kZanObjectClass, 99), TZanArgument::Int(3)})));
    EXPECT_EQ(messages.Count(), 1);

    // Moves out of and into other inventories go out through the message
    // layer too, one per entry.
    auto buyer = std::make_unique<CAgent>();
    buyer->m_name = "Buyer";
    buyer->InventoryList = 2;
    buyer->Inventory = g_InventoryManagers[2]->CreateInventory();
    const int32_t buyerIndex = agents.AddAgent(std::move(buyer));
    // The container semantic set just below points object 50 at this inventory. Without it a move
    // into the object is refused, as the live object shows at the end of the test.
    const int32_t chest = g_InventoryManagers[kContainerList]->CreateInventory();
    CObjectInstance* box = Create(kBlock, 2700, 2500, 50);
    ASSERT_NE(box, nullptr);
    {
        int32_t x = 0, y = 0, slot = 0;
        CObjectInstance* live = nullptr;
        ASSERT_TRUE(m_objects->FindStoryObject(50, &x, &y, &slot, &live));
        ObjectSemantics semantics = Semantics(50);
        SetObjectSemantic(semantics, kSemInventory, chest);
        m_objects->SetObjectSemantics(x, y, slot, semantics);
    }
    // A posted value of 0 or more is the exact number of messages. The two negative values are
    // markers that the loop below treats separately.
    struct TMoveCase {
        int32_t number;
        std::vector<TZanArgument> arguments;
        bool answer;
        int32_t posted;
        std::vector<std::string> boxes;
    };
    // The messages are queued and not carried out, so the pedlar keeps the lamp and both blocks
    // from row to row and story object 40 can be used again. Handing the lamp to its own carrier
    // succeeds without a message. Asking for five blocks fails because just two are carried,
    // although one could be removed.
    const TMoveCase moves[] = {
        {28, {TZanArgument::Handle(kZanObject, 40), TZanArgument::Handle(kZanNpc, buyerIndex)}, true, 1, {}},
        {28, {TZanArgument::Handle(kZanObject, 40), TZanArgument::Handle(kZanNpc, index)}, true, 0, {}},
        {28, {TZanArgument::Handle(kZanObject, 41), TZanArgument::Handle(kZanNpc, buyerIndex)}, false, 0,
         {"Transfer between inventories from Pedlar to Buyer- zandre object 41 not found"}},
        {28, {TZanArgument::Handle(kZanObject, 40), TZanArgument::Handle(kZanNpc, 77)}, false, 0,
         {"Attempt in transfer between inventories to transfer to non existing npc !!!! (Index 77)"}},
        {86, {TZanArgument::Handle(kZanNpc, buyerIndex), TZanArgument::Int(12)}, false, 0,
         {"Transfer between inventories from Pedlar to Buyer- unique id 12 not found"}},
        {33, {TZanArgument::Handle(kZanObjectClass, kBlock), TZanArgument::Int(1)}, true, 1, {}},
        // -2: not counted.
        {33, {TZanArgument::Handle(kZanObjectClass, kBlock), TZanArgument::Int(5)}, false, -2,
         {"Trying to remove object type 0 from npc Pedlar's inventory but can't find it"}},
        {33, {TZanArgument::Handle(kZanObjectClass, kDoor), TZanArgument::Int(1)}, false, 0,
         {"Trying to remove object type 1 from npc Pedlar's inventory but can't find it"}},
        // The lamp made in the world, and taken out of the inventory.
        {65, {TZanArgument::Handle(kZanObject, 40)}, true, 2, {}},
        {65, {TZanArgument::Handle(kZanObject, 41)}, false, 0, {"Npc drop object doesn't find zandre object 41"}},
        {62, {TZanArgument::Handle(kZanObject, 50), TZanArgument::Handle(kZanObject, 40)}, true, 1, {}},
        // -1: one per entry of the pedlar's inventory.
        {63, {TZanArgument::Handle(kZanObject, 50)}, true, -1, {}},
        {85, {TZanArgument::Handle(kZanObject, 50)}, true, 0, {}},
        {63, {TZanArgument::Handle(kZanObject, 51)}, false, 0,
         {"CKELTARONZandreNpcFunction: Don't find 51 X=0 Y=0 Ti=0 as zandre object"}},
    };
    g_MessageManager = &messages;
    for (const TMoveCase& c : moves) {
        SCOPED_TRACE(c.number);
        // Queue and boxes are emptied for each row, so the counts and texts belong to that row
        // alone.
        messages.ClearQueue();
        Boxes().shown.clear();
        CZanArgumentDesc nodes = list({});
        for (const TZanArgument& node : c.arguments)
            nodes.Add(node);
        EXPECT_EQ(call(c.number, nodes), c.answer);
        if (c.posted != -2) {
            // For the -1 marker the expected number is the pedlar's entry count, read after the
            // call, which works because the queued moves have not emptied the inventory.
            EXPECT_EQ(messages.Count(), c.posted >= 0 ? c.posted : g_InventoryManagers[2]->GetEntryCount(inventoryId));
        }
        EXPECT_EQ(ShownBoxTexts(true), c.boxes);
    }
    // An object that is no container: the call is refused with a message.
    messages.ClearQueue();
    Boxes().shown.clear();
    EXPECT_FALSE(call(63, list({TZanArgument::Handle(kZanObject, kLiveStory)})));
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(ShownBoxTexts(true),
              std::vector<std::string>{"Trying to move an zandre object to a non inventory object !!!"});
    // The fixture's TearDown does not clear this global, and the manager it points to dies with
    // this body.
    g_MessageManager = nullptr;
    Boxes().shown.clear();
    DestroyInventoryManagers();
}

} // namespace
