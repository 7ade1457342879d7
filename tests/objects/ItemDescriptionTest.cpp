/*
 * Checks the description text built for items, chests and stacks, byte for byte where control
 * characters matter, along with the damage type names and the argument formatter beneath it. The
 * fixture writes small link and statistic files, loads them into the global link manager and fills
 * the global translator with known format texts. A test then makes an object, sets its semantics
 * or its statistic, and compares what Describe returns. Describing can also change state, since a
 * skilled viewer identifies the item, so the order of Describe calls within a test matters. The
 * formatter test at the end needs none of this setup.
 */
#include "ItemStatisticTestSupport.h"
#include "ObjectTestSupport.h"
#include "ObjectUseTestSupport.h"

#include "core/Translator.h"
#include "objects/ItemDescription.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kViewer = 2;
constexpr int32_t kArrowType = 5;
constexpr int32_t kChestType = 6;
constexpr int32_t kSwordType = 7;

// The items stand in the order of their handles in kLinks, and tests pick one by that number:
// Item(type, 0) is the short sword, 1 the plain sword and 2 the ring. The expected texts are
// derived from these values, so a change here has to be carried into the tests.
const std::string kStatistics = std::string(kItemSections) +
                                "begin charm name \"Ward\" \"Cure\" end charm\n"
                                "begin charm name \"Flame\" \"Fire damage\" end charm\n"
                                "begin item name \"Short sword\" numdice 2 dicetype 4 diceadd 1 maxshape 10 "
                                "currentshape 7 identificationlevel 3 end item\n"
                                "begin item name \"Plain sword\" numdice 1 dicetype 6 maxshape 10 currentshape 0 "
                                "armorclass 3 end item\n"
                                "begin item name \"Ring\" changestrength -2 changedexterity 3 minstrength 12 "
                                "mindexterity 30 charm \"Ward\" charmlevel 45 canremove "
                                "charm \"Flame\" charmlevel 20 end item\n";

const char kLinks[] = "set link item \"Short sword\" handle 0\n"
                      "set link item \"Plain sword\" handle 1\n"
                      "set link item \"Ring\" handle 2\n";

// Format texts of group 10000 as the text files write them.
const std::pair<int32_t, const char*> kGameTexts[] = {
    {50, "\\n\\r%cEmpty"},        {51, "\\n\\r%c%d items"},     {52, "\\n\\r%c%d item"},
    {54, "\\n\\r%cWeight %d"},    {55, "\\n\\r%cWeight %d"},    {56, "\\n\\r%cLocked"},
    {397, "Identified!"},         {398, "%s\\n\\r%cneeds\\r%c%d"}, {399, "%s\\n\\r%cneeds\\r%c%d"},
    {400, "\\n\\r%cBroken %d/%d"}, {401, "\\n\\r%cShape %d/%d"}, {402, "\\n\\r%cWeight %d"},
    {404, "\\n\\r%cAC %d"},       {415, "\\n\\r%cAC less %d"},       {405, "\\n\\r%cDamage %d-%d"}, {406, "\\n\\r%cStr +%d"},
    {407, "\\n\\r%cStr %d"},      {408, "\\n\\r%cDex +%d"},     {414, "\\n\\r%cAC more %d"},
    {416, "\\n\\r%cDamage more %d"}, {417, "\\n\\r%cDamage less %d"}, {46, "\\n\\r%cDex needed %d"},
    {47, "\\n\\r%cStr needed %d"}, {667, "Fire hurt"},
};

// Tests share the global object manager, link manager, statistic table and translator through this
// fixture, so SetUp and TearDown have to mirror each other.
class DescriptionTest : public ObjectWorldTest {
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        // The table and the link manager are globals that outlive a test, so they are emptied
        // before the files are loaded into them.
        GetItemStatisticTable().Clear();
        g_ItemLinkManager.Clear();
        std::filesystem::create_directories("itemstat");
        WriteTextFile("itemstat/itemlink.dat", kLinks);
        WriteTextFile("itemstat/itemstat.txt", kStatistics);
        ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
        std::vector<CParentObject> parents = DefaultParents(10);
        // The other types keep their default weight; this 5 is the one behind "Weight 5" in the
        // short description test.
        parents[kSwordType].weight = 5;
        WriteParents(parents);
        g_ObjectManager = &Start(10);
        AddGroup(kTextGroupGame, kGameTexts, std::size(kGameTexts));
        const std::pair<int32_t, const char*> types[] = {{kArrowType, "Arrow"}, {kChestType, "Chest"},
                                                         {kSwordType, "Blade"}};
        AddGroup(kTextGroupObjectClasses, types, std::size(types));
        // Class 1 alone gets a translated name. Class 0 has none, so its header shows the item's
        // own name, "Short sword", while the plain sword's shows "Plain sword class".
        const std::pair<int32_t, const char*> classes[] = {{1, "Plain sword class"}};
        AddGroup(kTextGroupItems, classes, std::size(classes));
        m_services.agents[kViewer] = TestAgent{};
    }
    void TearDown() override
    {
        // The pointer is cleared before the base TearDown, so the global does not go on pointing
        // at the fixture's object manager.
        g_ObjectManager = nullptr;
        g_Translator.Clear();
        g_ItemLinkManager.Clear();
        GetItemStatisticTable().Clear();
        ObjectWorldTest::TearDown();
    }

    static void AddGroup(int32_t id, const std::pair<int32_t, const char*>* texts, size_t count)
    {
        auto group = std::make_unique<TTextGroup>();
        group->id = id;
        for (size_t n = 0; n < count; ++n)
            group->AddEntry(texts[n].first, texts[n].second, nullptr);
        // kGameTexts is not in order of id (415 stands before 405, and 46 after 417), so the
        // entries are sorted once they have been added. The group then passes to the translator,
        // which owns it until Clear.
        group->SortEntries();
        g_Translator.groups.push_back(std::move(group));
    }

    // An item of the class with its own statistic.
    CObjectInstance* Item(int32_t type, int32_t itemClass)
    {
        CObjectInstance* item = m_objects->NewInstance(type);
        SetObjectSemantic(item->semantics, kSemItemClass, itemClass);
        // The call with true gives the item its statistic. Tests later pass false to fetch that
        // same statistic and change it, which relies on this step having succeeded.
        EXPECT_NE(g_ItemLinkManager.GetStatistic(item->semantics, true), nullptr);
        return item;
    }

    std::string Describe(CObjectInstance* object, int full = 1, int32_t viewer = kViewer)
    {
        char buffer[2048];
        BuildItemDescription(viewer, object, buffer, sizeof(buffer), full, -1, -1, -1);
        // The return type copies the text into a string before the local buffer goes out of scope.
        return buffer;
    }

    RecordingUseServices m_services;
};

TEST_F(DescriptionTest, StackShowsItsCount)
{
    CObjectInstance* arrows = m_objects->NewInstance(kArrowType);
    SetObjectSemantic(arrows->semantics, kSemCount, 12);
    // The literal is split after \x02 because a hex escape takes in every hex digit that follows:
    // the A of "Arrow" would become part of the number. The same goes for "Chest", "Dex", "Broken"
    // and the digit 3 in other expected texts.
    EXPECT_EQ(Describe(arrows), "\r\x02" "Arrow (12)");
    SetObjectSemantic(arrows->semantics, kSemCount, 1);
    EXPECT_EQ(Describe(arrows), "\r\x02" "Arrow");
}

TEST_F(DescriptionTest, LockedChestHidesItsContents)
{
    CObjectInstance* chest = m_objects->NewInstance(kChestType);
    SetObjectSemantic(chest->semantics, kSemInventory, 3);
    // The value is 0 and the chest still counts as locked, so having the semantic is what matters
    // here, not its value.
    SetObjectSemantic(chest->semantics, kSemLocked, 0);
    EXPECT_EQ(Describe(chest), "\r\x02" "Chest\n\r\x0e" "Locked");
}

TEST_F(DescriptionTest, IdentificationNeedsTheSkill)
{
    // Level 3: an "Identify" of 20 (step 1) is not enough.
    CObjectInstance* sword = Item(kArrowType, 0);
    m_services.skills[41] = 20;
    // Until it is identified the item goes by its object type's name, "Arrow", and the number
    // shown is the level it needs.
    EXPECT_EQ(Describe(sword), "Arrow\n\r\x04needs\r\x0e" "3");
    EXPECT_TRUE(m_services.outlines.empty());

    // 40 / 20 = 2 >= 3 - 1: identified, with the outline and the floating text.
    m_services.skills[41] = 40;
    const std::string text = Describe(sword);
    // The header names the item class.
    EXPECT_EQ(text.rfind("\r\x02" "Short sword\n", 0), 0u);
    EXPECT_NE(text.find("Shape 7/10"), std::string::npos);
    // 2 dice of 4 sides plus 1 give 2 * 1 + 1 = 3 at least and 2 * 4 + 1 = 9 at most.
    EXPECT_NE(text.find("Damage 3-9"), std::string::npos);
    EXPECT_EQ(m_services.outlines, (std::vector<std::vector<int32_t>>{{kArrowType, 100, 200, 0}}));
    EXPECT_EQ(m_services.floated, (std::vector<std::string>{"Identified!"}));
    // Identified for good.
    m_services.skills.clear();
    EXPECT_EQ(Describe(sword), text);
}

TEST_F(DescriptionTest, ShortDescriptionOfAnIdentifiedSword)
{
    CObjectInstance* sword = Item(kSwordType, 1);
    // The class's armour class varies by a roll; this one has the prototype's.
    g_ItemLinkManager.GetStatistic(sword->semantics, false)->armorClass = 3;
    // The class name from group 14; broken shape; the type's weight.
    EXPECT_EQ(Describe(sword, 0), "\r\x02" "Plain sword class\n\r\x0e" "Broken 0/10\n\r\x04" "Weight 5");
    const std::string full = Describe(sword, 1);
    // A search backwards from position 0 can match only at the start, so this demands that the
    // full text begins with the whole short one.
    EXPECT_EQ(full.rfind(Describe(sword, 0), 0), 0u);
    // Armour class against the class's own prototype: no comparison line
    // for equal values.
    EXPECT_NE(full.find("AC 3"), std::string::npos);
    EXPECT_EQ(full.find("AC more"), std::string::npos);
}

TEST_F(DescriptionTest, DiceAndArmourAtTheirLimitsShowHeldValues)
{
    // The plain sword's class has 1 die of 6 sides, no addition, AC 3.
    struct Case {
        int32_t numDice, diceType, diceAdd, armorClass;
        const char* damage;
        const char* comparison;
    };
    // Results beyond 32 bits are held at the nearest limit instead of wrapping. 65536 dice of
    // 65536 sides could reach 2^32, which shows as 2147483647. INT32_MIN dice less 1 stay at
    // -2147483648 at both ends, and so does an armour class of INT32_MIN compared with the class's
    // 3.
    const Case cases[] = {
        {65536, 65536, 0, 3, "Damage 65536-2147483647", "Damage more 2147483646"},
        {1, 1, INT32_MAX, 3, "Damage 2147483647-2147483647", "Damage more 2147483646"},
        {INT32_MIN, 2, -1, 3, "Damage -2147483648--2147483648", "Damage less -2147483648"},
        {2, 6, 1, INT32_MIN, "Damage 3-13", "AC less -2147483648"},
    };
    for (const Case& c : cases) {
        // A new item for each case keeps the changed numbers of one case out of the next.
        CObjectInstance* sword = Item(kSwordType, 1);
        CItemStatistic* statistic = g_ItemLinkManager.GetStatistic(sword->semantics, false);
        ASSERT_NE(statistic, nullptr);
        statistic->numDice = c.numDice;
        statistic->diceType = c.diceType;
        statistic->diceAdd = c.diceAdd;
        statistic->armorClass = c.armorClass;
        const std::string text = Describe(sword);
        // The added line end keeps a longer number with the same first digits from passing as a
        // match.
        EXPECT_NE(text.find(std::string(c.damage) + "\n"), std::string::npos) << c.damage << " in " << text;
        EXPECT_NE(text.find(c.comparison), std::string::npos) << c.comparison << " in " << text;
    }
}

TEST_F(DescriptionTest, RingChangesCharmsAndRequirements)
{
    CObjectInstance* ring = Item(kArrowType, 2);
    m_services.agents[kViewer].attributes = TViewerAttributes{20, 10, 0, 0};
    const std::string text = Describe(ring);
    // A loss uses text 407, whose number brings its own minus sign; a gain uses a text with a plus
    // written in, such as 408.
    EXPECT_NE(text.find("\n\r\x13Str -2"), std::string::npos);
    EXPECT_NE(text.find("\n\r\x13" "Dex +3"), std::string::npos);
    // A permanent bonus by its translated name, a removable charm by its own;
    // level 45 shows (3).
    EXPECT_NE(text.find("\n\r\x18" "Fire hurt(2)"), std::string::npos);
    EXPECT_NE(text.find("\n\r\x18" "Ward(3)"), std::string::npos);
    // Dexterity 10 falls short of 30; strength 20 reaches 12.
    EXPECT_NE(text.find("\n\r\x0e" "Dex needed 30"), std::string::npos);
    EXPECT_NE(text.find("\n\r\x04" "Str needed 12"), std::string::npos);
    // The statistics give the strength requirement first, yet the description lists dexterity
    // first.
    EXPECT_LT(text.find("Dex needed"), text.find("Str needed"));
    // Without a party viewer every requirement shows as unmet.
    const std::string alone = Describe(ring, 1, -1);
    // The strength line was drawn with \x04 for the viewer who met it and now carries \x0e, the
    // mark of an unmet requirement.
    EXPECT_NE(alone.find("\n\r\x0e" "Str needed 12"), std::string::npos);
}

TEST_F(DescriptionTest, DamageTypeNames)
{
    char out[64];
    // The name is matched without regard to case and replaced by text 667.
    DamageTypeName("FIRE DAMAGE", out, sizeof(out));
    EXPECT_STREQ(out, "Fire hurt");
    // A name with no translation comes back unchanged.
    DamageTypeName("Vampire", out, sizeof(out));
    EXPECT_STREQ(out, "Vampire");
}

TEST(FormatTextArgsTest, ConversionsMustFitTheirArguments)
{
    struct Case {
        const char* format;
        std::vector<TTextArg> args;
        const char* expected;
    };
    // A conversion that does not fit its argument prints nothing but still uses it up: in the
    // third case %s swallows the 3, %d prints the 4 and the last %d finds nothing left, giving
    // "-4-". A lone % at the end prints nothing either.
    const Case cases[] = {
        {"%c%s (%d)", {TTextArg(65), TTextArg("x"), TTextArg(12)}, "Ax (12)"},
        {"%5d|%-3s|", {TTextArg(7), TTextArg("ab")}, "    7|ab |"},
        // A string asked for an int, a missing argument, unknown conversions.
        {"%s-%d-%d", {TTextArg(3), TTextArg(4)}, "-4-"},
        {"%n%x%p 100%%", {TTextArg(1)}, " 100%"},
        {"%", {}, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        FormatTextArgs(out, sizeof(out), c.format, c.args.data(), c.args.size());
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    // Four bytes leave room for three characters and the terminator, so a long text is cut, not
    // written past the end.
    char small[4];
    const TTextArg args[] = {TTextArg("abcdef")};
    FormatTextArgs(small, sizeof(small), "%s", args, 1);
    EXPECT_STREQ(small, "abc");
}

} // namespace
