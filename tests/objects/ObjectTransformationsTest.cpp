/*
 * Checks how the text of objects.dat becomes use rules, transform codes and type settings, and
 * what running a rule does to the two objects, the use record, the inventory and the world. A test
 * builds the text with Rule and Code, a fixture writes it to disk, starts the managers and loads
 * it, and RunTransformCode is then called on fresh instances. TransformTest needs no world and
 * looks at the loaded tables, the record and the objects' semantics. TransformWorldTest opens a
 * world so that created objects can be found by position. Message boxes are kept in a list shared
 * between tests, so both fixtures clear it before a test begins.
 */
#include "support/HookSupport.h"
#include "ObjectTestSupport.h"
#include "ObjectUseTestSupport.h"
#include "world/WorldTestSupport.h"

#include "core/RandomTable.h"
#include "world/CubeList.h"
#include "world/ObjectSeams.h"

#include <gtest/gtest.h>

namespace {

// Number of object types the managers start with, so valid type numbers run from 0 to 39. The
// faulty-line test relies on 400 lying outside this range.
constexpr int32_t kTypes = 40;

// Fixture for rules that can be checked without an open world: uses on the inventory, and world
// uses whose code creates nothing.
class TransformTest : public ObjectWorldTest {
protected:
    void SetUp() override
    {
        // The base makes its folders first; dat is extra, because only these tests write
        // objects.dat.
        ObjectWorldTest::SetUp();
        std::filesystem::create_directories("dat");
        Boxes().shown.clear();
    }

    // Replaces the data file and restarts the managers, so a test may call it repeatedly, as the
    // table of cases does. Start destroys the previous managers, which makes a reference returned
    // by an earlier call invalid.
    CObjectManager& Load(const std::string& text)
    {
        WriteTextFile("dat/objects.dat", text);
        // Types must exist before the text is loaded, since its lines refer to them by number and
        // are checked against their range.
        CObjectManager& objects = Start(kTypes);
        objects.LoadTransformations(kObjectsDataFile);
        return objects;
    }

    // Runs the rule of (user type, used type) with instances of both.
    int Run(CObjectManager& objects, int32_t userType, int32_t usedType, TUseRecord* record,
            ObjectSemantics* userOut = nullptr, ObjectSemantics* usedOut = nullptr, int32_t actor = -1)
    {
        // New instances on each run keep the edits of one run out of the next. A test that needs
        // semantics set beforehand has to make its own instances instead.
        CObjectInstance* user = objects.NewInstance(userType);
        CObjectInstance* used = objects.NewInstance(usedType);
        const int result = objects.RunTransformCode(user, used, record, actor);
        // The semantics are copied out here because the instances are deleted before the function
        // returns.
        if (userOut)
            *userOut = user->semantics;
        if (usedOut)
            *usedOut = used->semantics;
        objects.DeleteInstance(used);
        objects.DeleteInstance(user);
        return result;
    }

    // Records what transform codes ask of the game around them, such as moves into an inventory.
    // Each test gets a new fixture object, so the lists start empty.
    RecordingUseServices m_services;
};

// One complete rule line with its line break. Rules can therefore be joined with +, and each
// counts as exactly one line where a test checks reported line numbers.
std::string Rule(int user, int used, int key)
{
    return "use object " + std::to_string(user) + " on object " + std::to_string(used) + " with transform code " +
           std::to_string(key) + " parameters 0,0,0,0\n";
}

// Wraps instructions into a code block. Each line of the body must bring its own line break, or
// the closing line would run into the last instruction.
std::string Code(int key, const std::string& body)
{
    return "start transform code " + std::to_string(key) + "\n" + body + "end transform code\n";
}

// Rules are grouped by using type: the three rules name users 3, 3 and 4, which gives two entries,
// the first holding the rules for used types 7 and 8 in file order. Both users may share code 100.
TEST_F(TransformTest, RulesAndCodesAreReadAndBoundToEachOther)
{
    CObjectManager& objects =
        Load(Rule(3, 7, 100) + Rule(3, 8, 101) + Rule(4, 7, 100) +
             Code(100, "with used object do\nobject disappears\n") + Code(101, "make weapon dice 1 damage 2 shape 3\n"));
    ASSERT_EQ(objects.TransformationCount(), 2);
    EXPECT_EQ(objects.FindTransformationEntry(3), 0);
    EXPECT_EQ(objects.FindTransformationEntry(4), 1);
    EXPECT_EQ(objects.FindTransformationEntry(5), -1);
    EXPECT_EQ(objects.Parent(3).transformation, 0);
    // A type that never appears as the user keeps -1, the same answer the lookup gives for it.
    EXPECT_EQ(objects.Parent(5).transformation, -1);
    EXPECT_TRUE(objects.FindTransformation(3, 8));
    EXPECT_FALSE(objects.FindTransformation(3, 9));
    EXPECT_FALSE(objects.FindTransformation(5, 7));
    // Rules hold the code's index once loaded.
    EXPECT_EQ(objects.Transformation(0).rules[0].code, objects.FindTransformCode(100));
    EXPECT_EQ(objects.Transformation(0).rules[1].code, objects.FindTransformCode(101));
    // An instruction is stored as its number followed by its operands in the order of the text:
    // 15, then dice 1, damage 2 and shape 3.
    EXPECT_EQ(objects.TransformCode(objects.FindTransformCode(101)).words, (std::vector<int32_t>{15, 1, 2, 3}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TransformTest, UsedObjectDisappearingGivesOutcomeTwo)
{
    CObjectManager& objects = Load(Rule(3, 7, 100) + Code(100, "with used object do\nobject disappears\n"));
    TUseRecord record;
    // The kind works in both directions: on entry it says where the use happens, and after a rule
    // has run it holds the outcome flags.
    record.kind = kUseOnWorld;
    EXPECT_EQ(Run(objects, 3, 7, &record), 1);
    EXPECT_EQ(record.kind, kUseConsumesUsed);
}

// Covers two different misses: user 3 has rules but none for 8, while user 5 has no rules at all.
// Both must return 0 and leave the record as the caller filled it; 77 is an arbitrary mark that
// would show a stray write.
TEST_F(TransformTest, PairWithoutRuleReturnsZeroAndLeavesTheRecord)
{
    CObjectManager& objects = Load(Rule(3, 7, 100) + Code(100, "with used object do\nobject disappears\n"));
    TUseRecord record;
    record.kind = kUseOnInventory;
    record.x = 77;
    EXPECT_EQ(Run(objects, 3, 8, &record), 0);
    EXPECT_EQ(Run(objects, 5, 7, &record), 0);
    EXPECT_EQ(record.kind, kUseOnInventory);
    EXPECT_EQ(record.x, 77);
}

TEST_F(TransformTest, OutcomeFlagsAndSemanticEdits)
{
    struct Case {
        const char* body;
        // Exact value expected in the record's kind; effects on both objects combine with |.
        int32_t outcome;
        int bit;        // semantic looked at, -1 none
        bool onUser;    // on the using object, else the used one
        bool present;
        int value;
    };
    // Each body runs as the only code in the file. A "with ... object do" line picks the subject
    // for the edits after it until another such line changes it, so one code can edit the user and
    // then consume the used object. A value of 5 survives "clear value" and "clear count". "make
    // useable" and "make moveable" set a semantic whose value is 0.
    const Case cases[] = {
        {"with using object do\nobject disappears\n", kUseConsumesUsing, -1, false, false, 0},
        {"with used object do\nobject disappears\n", kUseConsumesUsed, -1, false, false, 0},
        {"use used object\n", kUseUsedFollows, -1, false, false, 0},
        {"use using object\n", kUseUsingFollows, -1, false, false, 0},
        {"with using object do\nset value 300\n", kUseChangesUsing, kSemValue, true, true, 300},
        {"with used object do\nmake treasure type 9\n", kUseChangesUsed, kSemTreasure, false, true, 9},
        {"with used object do\nset object count 12\n", kUseChangesUsed, kSemCount, false, true, 12},
        {"with used object do\nset function 6\n", kUseChangesUsed, kSemFunction, false, true, 6},
        {"with used object do\nset transforms 21\n", kUseChangesUsed, kSemTransforms, false, true, 21},
        {"with used object do\nset light 4\n", kUseChangesUsed, kSemLight, false, true, 4},
        {"with used object do\nmake useable\n", kUseChangesUsed, kSemWithUse, false, true, 0},
        {"with used object do\nmake moveable\n", kUseChangesUsed, kSemMove, false, true, 0},
        {"with used object do\nset value 5\nclear value\nclear count\n", kUseChangesUsed, kSemValue, false, true, 5},
        {"with using object do\nset value 5\nwith used object do\nobject disappears\n",
         kUseChangesUsing | kUseConsumesUsed, kSemValue, true, true, 5},
        // An edit before any subject line changes nothing.
        {"set value 5\nmake useable\n", 0, kSemValue, true, false, 0},
        // Lines without effect.
        {"make weapon dice 1 damage 2 shape 3\nmake armor class 4 shape 5\nclear weapon\nset use on\n", 0, -1, false,
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Boxes().shown.clear();
        CObjectManager& objects = Load(Rule(3, 7, 1) + Code(1, c.body));
        TUseRecord record;
        record.kind = kUseOnWorld;
        ObjectSemantics user{}, used{};
        ASSERT_EQ(Run(objects, 3, 7, &record, &user, &used), 1);
        EXPECT_EQ(record.kind, c.outcome);
        // Rows with -1 check the outcome only; -1 is no semantic and must not reach the lookups.
        if (c.bit >= 0) {
            const ObjectSemantics& subject = c.onUser ? user : used;
            // Presence is checked apart from the value because an absent semantic also reads as 0.
            EXPECT_EQ(HasSemantic(subject, c.bit), c.present);
            EXPECT_EQ(GetObjectSemantic(subject, c.bit), c.value);
        }
    }
}

// The semantics have to be on the used object before the code runs, or there would be nothing to
// clear, so the instances are made here rather than through Run. Clearing counts as a change in
// the outcome.
TEST_F(TransformTest, ClearingRemovesTheSemantic)
{
    CObjectManager& objects = Load(Rule(3, 7, 1) + Code(1, "with used object do\nclear treasure\nclear slot\n"));
    CObjectInstance* user = objects.NewInstance(3);
    CObjectInstance* used = objects.NewInstance(7);
    SetObjectSemantic(used->semantics, kSemTreasure, 4);
    SetObjectSemantic(used->semantics, kSemSlot, 2);
    TUseRecord record;
    record.kind = kUseOnWorld;
    ASSERT_EQ(objects.RunTransformCode(user, used, &record, -1), 1);
    EXPECT_FALSE(HasSemantic(used->semantics, kSemTreasure));
    EXPECT_FALSE(HasSemantic(used->semantics, kSemSlot));
    EXPECT_EQ(record.kind, kUseChangesUsed);
}

TEST_F(TransformTest, SetSlotKeepsTheFollowingInstruction)
{
    CObjectManager& objects =
        Load(Rule(3, 7, 1) + Code(1, "with used object do\nset slot 4\nobject disappears\n"));
    EXPECT_EQ(objects.TransformCode(0).words, (std::vector<int32_t>{1, 19, 4, 0, 2}));
    TUseRecord record;
    record.kind = kUseOnWorld;
    ObjectSemantics used{};
    ASSERT_EQ(Run(objects, 3, 7, &record, nullptr, &used), 1);
    EXPECT_EQ(record.kind, kUseChangesUsed | kUseConsumesUsed);
    EXPECT_EQ(GetObjectSemantic(used, kSemSlot), 4);
}

TEST_F(TransformTest, FaultyLinesAreReportedWithTheirLine)
{
    std::string longCode = "start transform code 5\n";
    for (int n = 0; n < 300; ++n)
        longCode += "set value 1\n";
    longCode += "end transform code\n";
    CObjectManager& objects = Load("set slot 1 2\n" + Rule(3, 7, 5) + Rule(3, 8, 99) + longCode +
                                   "use object 400 on object 7 with transform code 5 parameters 0,0,0,0\n");
    const std::vector<std::string> boxes = BoxTexts();
    // Looks for a part of the text in any box, so the order of the reports and any words around
    // the part don't matter.
    auto shown = [&](const std::string& part) {
        for (const std::string& text : boxes)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(shown("Faulty line 1 of dat\\objects.dat: set slot 1 2"));
    // 258 instructions of two words fill the 516 words; line 263 is one too many.
    EXPECT_TRUE(shown("Transform code 5 is too long (line 263 of dat\\objects.dat)"));
    EXPECT_TRUE(shown("Object type 400 out of range (line 306 of dat\\objects.dat)"));
    EXPECT_TRUE(shown("Faulty transformation code in dat\\objects.dat"));
    // The overlong code is dropped whole rather than cut at the limit, so the rule naming code 5
    // ends up with -1. The single transformation is that of user 3; the out-of-range line adds
    // none.
    EXPECT_EQ(objects.TransformCodeCount(), 0);
    EXPECT_EQ(objects.Transformation(0).rules[0].code, -1);
    EXPECT_EQ(objects.TransformationCount(), 1);
    // A rule whose code is unknown never runs.
    TUseRecord record;
    // The kind is set so that the check after the run can show it was left alone: a rule without a
    // code behaves like a missing rule.
    record.kind = kUseOnWorld;
    EXPECT_EQ(Run(objects, 3, 7, &record), 0);
    EXPECT_EQ(record.kind, kUseOnWorld);
}

TEST_F(TransformTest, TypeSettingsAndNames)
{
    // Type settings share the file and the loader with the rules. Neighbouring literals are joined
    // by the compiler, so the floating icon setting is one line of text although it is written in
    // two pieces.
    CObjectManager& objects = Load("object 2 weight 35\n"
                                   "object 2 value 120\n"
                                   "object 2 has ambient\n"
                                   "object 2 additive\n"
                                   "object 2 class 6\n"
                                   "object 2 automap 11\n"
                                   "object 2 bridge 1,2,3,4\n"
                                   "object 2 damage 1 dice 2 shape 3\n"
                                   "trade priority for object 2 is 8\n"
                                   "set floating icon for object 2 to image 5 list 3 highlight image 6 pressed "
                                   "image 7 disabled 8 group 9\n"
                                   "object 3 name Abcdefghijklmnopqrst\n"
                                   "object 4 name Abcdefghijklmno\n"
                                   "object 5 name Short\n");
    const CParentObject& p = objects.Parent(2);
    EXPECT_EQ(p.weight, 35);
    // The value is not a field of its own but goes into the type's default semantics.
    EXPECT_EQ(GetObjectSemantic(p.defaults, kSemValue), 120);
    EXPECT_TRUE(p.flags & kSbAmbientSound);
    EXPECT_TRUE(p.flags & kSbAdditive);
    EXPECT_EQ(p.objectClass, 6);
    EXPECT_EQ(p.automapEntry, 11);
    EXPECT_EQ(p.bridgePatchXOffset, 1);
    EXPECT_EQ(p.bridgePatchYOffset, 2);
    EXPECT_EQ(p.bridgePatchXSize, 3);
    EXPECT_EQ(p.bridgePatchYSize, 4);
    EXPECT_EQ(p.tradePriority, 8);
    EXPECT_EQ(p.floatingImage, 5);
    EXPECT_EQ(p.floatingList, 3);
    EXPECT_EQ(p.floatingHighlight, 6);
    EXPECT_EQ(p.floatingPressed, 7);
    EXPECT_EQ(p.floatingDisabled, 8);
    EXPECT_EQ(p.floatingGroup, 9);
    // A name keeps at most 15 characters: the 20 letters of type 3 are cut to the first 15, while
    // type 4 has exactly 15 and stays whole.
    EXPECT_STREQ(objects.Parent(3).name, "Abcdefghijklmno");
    EXPECT_STREQ(objects.Parent(4).name, "Abcdefghijklmno");
    EXPECT_STREQ(objects.Parent(5).name, "Short");
}

TEST_F(TransformTest, ItemClassByName)
{
    TObjectSeams seams = g_ObjectSeams;
    // Only this hook is replaced in a copy of the current set, so the others keep working. It
    // answers -1 for a name it doesn't know, and the loader must then set no item class instead of
    // storing -1.
    seams.itemClassByName = [](const char* name) { return std::string(name) == "Sword" ? 17 : -1; };
    const TObjectSeams previous = ReplaceHooks(g_ObjectSeams, seams);
    CObjectManager& objects = Load("object 2 item class Sword\nobject 3 item class Vampire\n");
    // The names are looked up during loading, so the hooks can go back at once. They are global
    // and would otherwise carry over into later tests.
    ReplaceHooks(g_ObjectSeams, previous);
    EXPECT_EQ(GetObjectSemantic(objects.Parent(2).defaults, kSemItemClass), 17);
    EXPECT_FALSE(HasSemantic(objects.Parent(3).defaults, kSemItemClass));
}

TEST_F(TransformTest, MissingFileReadsAsEmpty)
{
    // Start is used directly because Load would write a data file first.
    CObjectManager& objects = Start(kTypes);
    objects.LoadTransformations("dat\\nothing.dat");
    EXPECT_EQ(objects.TransformationCount(), 0);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TransformTest, CreateGoesIntoTheInventory)
{
    CObjectManager& objects = Load(Rule(3, 7, 1) + Code(1, "create object 9\n"));
    TUseRecord record;
    record.kind = kUseOnInventory;
    // The inventory and list numbers are read only for a use on the inventory; they come back as
    // the x and y of the recorded move, with no position in the world involved.
    record.inventory = 12;
    record.list = 2;
    ASSERT_EQ(Run(objects, 3, 7, &record), 1);
    ASSERT_EQ(m_services.moved.size(), 1u);
    EXPECT_EQ(m_services.moved[0].x, 12);
    EXPECT_EQ(m_services.moved[0].y, 2);
    EXPECT_EQ(m_services.moved[0].type, 9);
}

// Created objects over a real world: type 9 the made object (16 × 16), 10 a
// table others are put on, 11 a wall too wide for any place near it.
constexpr int32_t kMadeType = 9;
constexpr int32_t kTableType = 10;
constexpr int32_t kWallType = 11;

// Fixture for codes that create objects on the ground, which need an open world, boxes to collide
// with and a view.
class TransformWorldTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        std::filesystem::create_directories("dat");
        Boxes().shown.clear();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the base takes its world down, so it can't be left
        // pointing at a world that is gone.
        g_World = nullptr;
        WorldTest::TearDown();
    }

    CObjectManager& LoadWorld(const std::string& text)
    {
        WriteTextFile("dat/objects.dat", text);
        // Types and boxes are matched by index and must be complete before StartManagers takes
        // them. Only the table may carry other objects; types without a special box get the 16 by
        // 16 one.
        std::vector<CParentObject> types = DefaultParents(kTypes);
        types[kTableType].flags |= kSbPutOn;
        std::vector<TCubeRecord> boxes(size_t(kTypes), MakeCubeRecord(0, 0, 16, 16, 20));
        boxes[kTableType] = MakeCubeRecord(0, 0, 64, 64, 30);
        boxes[kWallType] = MakeCubeRecord(0, 0, 2000, 1100, 200);
        StartManagers(types, boxes);
        m_objects->LoadTransformations(kObjectsDataFile);
        g_World = &OpenWorld();
        m_world->CenterOn(0, 0);
        return *m_objects;
    }

    // Runs the rule of (user type, used type) on the world point.
    void RunAt(int32_t userType, int32_t usedType, int32_t x, int32_t y, int32_t actor = -1)
    {
        TUseRecord record;
        record.kind = kUseOnWorld;
        record.x = x;
        record.y = y;
        record.agent = actor;
        CObjectInstance* user = m_objects->NewInstance(userType);
        CObjectInstance* used = m_objects->NewInstance(usedType);
        // An ASSERT leaves only the function it stands in and needs one returning void. That is
        // why the result is checked here and not handed back as Run does.
        ASSERT_EQ(m_objects->RunTransformCode(user, used, &record, actor), 1);
        m_objects->DeleteInstance(used);
        m_objects->DeleteInstance(user);
    }

    // Where a use at (x, y) starts looking for a place: left of and below
    // the used object by a quarter of its width.
    std::pair<int32_t, int32_t> Beside(int32_t usedType, int32_t x, int32_t y) const
    {
        // For a used object 16 wide the quarter is 4, so a use at (1000, 2000) starts 5 to the
        // left and 5 below, before the anchors are applied. Across, the made object's anchor is
        // taken off the used object's; downwards only the used object's counts.
        const int32_t quarter = m_cubes->ListCube(0, usedType)->width / 4;
        const CParentObject& used = m_objects->Parent(usedType);
        return {x + used.anchorX - quarter - 1 - m_objects->Parent(kMadeType).anchorX,
                quarter + y + used.anchorY + 1};
    }

    // Puts an obstacle or table into the world with its type's default semantics. Callers treat a
    // negative result as a failure.
    int32_t Place(int32_t type, int32_t x, int32_t y)
    {
        const ObjectSemantics& defaults = m_objects->Parent(type).defaults;
        return m_objects->CreateObject(type, x, y, 0, defaults.mask, defaults.values, true);
    }

    // The live objects of the type: world position, height and the
    // creation effect's countdown.
    std::vector<std::vector<int32_t>> Made(int32_t type) const
    {
        std::vector<std::vector<int32_t>> made;
        // The list follows instance order, and callers index it expecting the newest object last.
        // Instances store positions relative to the view, so the view origin is added to get world
        // coordinates.
        for (int32_t n = 0; n < m_objects->InstanceCount(); ++n) {
            const CObjectInstance* instance = m_objects->Instance(n);
            if (instance->parent == type)
                made.push_back({m_world->ViewOriginX() + instance->x, m_world->ViewOriginY() + instance->y,
                                instance->height, instance->effectCountdown});
        }
        return made;
    }

    RecordingUseServices m_services;
};

// Three uses at separate points cover free ground, a table and a wall. The made objects stay in
// the world, so the count grows from 1 to 3 and each step checks the newest one.
TEST_F(TransformWorldTest, CreateDropsNearTheUsedObjectWhereThereIsPlace)
{
    LoadWorld(Rule(3, 7, 1) + Code(1, "create object 9\n"));
    // Free ground: the object lands where the search starts, appearing.
    const auto [x, y] = Beside(7, 1000, 2000);
    RunAt(3, 7, 1000, 2000);
    EXPECT_EQ(Made(kMadeType), (std::vector<std::vector<int32_t>>{{x, y, 0, 255}}));

    // On a table the place's height is the table's top, taken off y.
    const auto [tx, ty] = Beside(7, 2000, 2000);
    // The table's box lies around the start's.
    ASSERT_GE(Place(kTableType, tx - 24, ty + 24), 0);
    // The search takes the start in px and py and overwrites them with the place found. It is
    // asked before the run, while the spot is still free, so its answer can serve as the expected
    // position.
    int32_t px = tx, py = ty, height = 0;
    ASSERT_TRUE(m_objects->FindPlaceForObject(&px, &py, &height, kMadeType));
    // A height above 0 proves the place is on the table; at 0 this step would only repeat the
    // free-ground case.
    ASSERT_GT(height, 0);
    RunAt(3, 7, 2000, 2000);
    ASSERT_EQ(Made(kMadeType).size(), 2u);
    // Dropped at y less the height, the object's ground point is the place.
    EXPECT_EQ(Made(kMadeType)[1], (std::vector<int32_t>{px, py, height, 255}));

    // Beside a wall there is no place: the object stands at the start.
    const auto [wx, wy] = Beside(7, 1000, 3000);
    // The wall's footprint reaches past every place the search tries.
    ASSERT_GE(Place(kWallType, wx - 880, wy + 280), 0);
    px = wx;
    py = wy;
    // Confirms that the wall really blocks the search, since otherwise the fallback to the start,
    // at height 0, would not be what is tested.
    ASSERT_FALSE(m_objects->FindPlaceForObject(&px, &py, &height, kMadeType));
    RunAt(3, 7, 1000, 3000);
    ASSERT_EQ(Made(kMadeType).size(), 3u);
    EXPECT_EQ(Made(kMadeType)[2], (std::vector<int32_t>{wx, wy, 0, 255}));
}

// Levels are compared in whole steps of 20: the required 45 gives 2, so a skill of 20 (step 1)
// fails while 40 (step 2) passes although it is below 45.
TEST_F(TransformWorldTest, AlchemyNeedsTheSkillLevel)
{
    LoadWorld(Rule(3, 7, 1) + Code(1, "create object 9 alchemy level 45\n"));
    m_services.agents[4] = TestAgent{};
    // Not learnt, then too low (20 / 20 < 45 / 20).
    for (int level : {-1, 20}) {
        // For -1 no entry is written, which stands for a skill never learnt and is a different
        // case from a low level.
        if (level >= 0)
            m_services.skills[42] = level;
        RunAt(3, 7, 1000, 2000, 4);
    }
    EXPECT_TRUE(Made(kMadeType).empty());
    // Both failures give the same spoken reply and one floating message each, and neither creates
    // anything.
    EXPECT_EQ(m_services.voices, (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(m_services.floated.size(), 2u);

    m_services.voices.clear();
    m_services.skills[42] = 40;
    RunAt(3, 7, 1000, 2000, 4);
    // The potion stands below the point, made with the alchemist's level.
    ASSERT_EQ(Made(kMadeType), (std::vector<std::vector<int32_t>>{{1000, 2016, 0, 255}}));
    for (int32_t n = 0; n < m_objects->InstanceCount(); ++n) {
        if (m_objects->Instance(n)->parent == kMadeType) {
            // The stored level is the 40 of the actor, not the 45 the code asks for.
            EXPECT_EQ(GetObjectSemantic(m_objects->Instance(n)->semantics, kSemFunctionParameter), 40);
        }
    }
    EXPECT_EQ(m_services.voices, (std::vector<int32_t>{26}));
    // This list was not cleared after the failed attempts, so a single entry also shows that those
    // made no skill sound.
    EXPECT_EQ(m_services.skillSounds, (std::vector<int32_t>{42}));
}

} // namespace
