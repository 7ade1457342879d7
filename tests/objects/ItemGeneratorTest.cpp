/*
 * Exercises the item generator from its text file to the finished item: parsing lines into
 * descriptions, drawing one by weighted chance, applying it to a statistic and prototype, naming
 * and pricing the item, and storing the list in binary form. The fixture swaps in two skill
 * lookups that know a single skill, prepares one item called "Blade" and seeds the random numbers
 * with 1. Many expected results depend on that sequence, which starts with 41, so tests seed again
 * before a draw whose outcome they state. Dump turns a whole generator into text, which lets the
 * parsing and storage tests compare complete lists at once.
 */
#include "support/HookSupport.h"
#include "ItemStatisticTestSupport.h"

#include "core/RandomTable.h"
#include "core/Translator.h"
#include "objects/ItemGenerator.h"
#include "support/TestSupport.h"
#include "world/ObjectSeams.h"
#include "world/ObjectSemantics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool SwordSkill(int32_t, TItemSkill* skill)
{
    *skill = {60, 5, 3};
    return true;
}

bool SkillByName(const char* name, TItemSkill* skill)
{
    // The skill is filled in only when the name matches. For other names the function returns
    // false and leaves the output alone, which is what drives the unknown skill error.
    return std::string(name) == "Sword" && SwordSkill(0, skill);
}

bool SkillByCode(int32_t code, TItemSkill* skill)
{
    // 60 is the code SwordSkill hands out, so a skill found by name can be found again by its
    // code, while 61 in a later test cannot.
    return code == 60 && SwordSkill(0, skill);
}

void AddText(int32_t group, int32_t id, const char* text)
{
    // The group is created on first use, with its id set before the entry goes in. Sorting again
    // after each added text lets callers add ids in whatever order they like.
    TTextGroup* found = g_Translator.FindGroup(group);
    if (!found) {
        g_Translator.groups.push_back(std::make_unique<TTextGroup>());
        found = g_Translator.groups.back().get();
        found->id = group;
    }
    found->AddEntry(id, text, nullptr);
    found->SortEntries();
}

std::string Dump(const CItemGenerator& generator)
{
    std::ostringstream out;
    for (int32_t i = 0; i < generator.Count(); ++i) {
        const CItemGenDescription& d = *generator.At(i);
        out << d.kind << " lvl " << d.minLevel << " ch " << d.chance << " id " << d.charmId << " gold " << d.gold
            << " '" << d.prefix << "' '" << d.postfix << "' " << d.useOnArmor << d.useOnWeapons << d.useOnBows
            << " all " << d.allOfKind << " :";
        // These checks are separate, not a chain of else branches, because one description can
        // match several classes: a stat boost is also a range and prints both parts.
        if (auto* s = dynamic_cast<const CItemGenSkillBoost*>(&d))
            out << " skill " << s->skillCode << " " << s->second;
        if (auto* p = dynamic_cast<const CItemGenPathDescription*>(&d))
            out << " path " << p->path << " " << p->minValue;
        if (auto* r = dynamic_cast<const CItemGenRange*>(&d))
            out << " range " << r->minValue << " " << r->maxValue;
        if (auto* b = dynamic_cast<const CItemGenStatBoost*>(&d))
            out << " stat " << b->statType;
        if (auto* e = dynamic_cast<const CItemGenEffect*>(&d))
            out << " effect " << e->strength << " " << e->maxValue << " " << e->third << " " << e->effectName;
        if (auto* q = dynamic_cast<const CItemGenCharmQuality*>(&d))
            out << " quality " << q->value;
        out << "\n";
    }
    return out.str();
}

class ItemGeneratorTest : public ItemTableTest {
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        // The complete set of seams is copied first, so just the two skill lookups differ during a
        // test and TearDown can put the rest back unchanged.
        m_seams = g_ObjectSeams;
        TObjectSeams seams = m_seams;
        seams.skillByName = SkillByName;
        seams.skillByCode = SkillByCode;
        ReplaceHooks(g_ObjectSeams, seams);
        // Item level 40 is the base of the values expected later: an item with no draw is worth
        // 40, and each drawn description adds its gold.
        ASSERT_TRUE(ReadItemText(std::string(kItemSections) + "begin charm name \"Sparks\" end charm\n"
                                                              "begin item name \"Blade\" itemlevel 40 end item\n"));
        m_prototype = GetItemStatisticTable().Find("Blade");
        m_statistic = GetItemStatisticTable().CreateStatistic("Blade");
        m_prototype->displayText = "Old blade";
        // Class 0 gets no text in the item group, so by default the name is built on the
        // prototype's display text.
        SetObjectSemantic(m_item, kSemItemClass, 0);
        SeedRand(1);
    }
    void TearDown() override
    {
        g_Translator.Clear();
        ReplaceHooks(g_ObjectSeams, m_seams);
        ItemTableTest::TearDown();
    }

    void Load(const std::string& text)
    {
        // Emptying the list first lets a test load several texts in turn and still find the new
        // text's first description at index 0, provided the levels do not reorder it.
        m_generator.Clear();
        WriteTextFile("itemgen.txt", text);
        m_generator.Load("itemgen.txt");
    }

    // The helper takes the count before the level, the reverse of the generator's own order,
    // because most tests vary just the count.
    void Generate(int32_t count, int32_t level = 1, int32_t excludeNegative = 0)
    {
        m_generator.Generate(*m_statistic, *m_prototype, level, count, &m_item, excludeNegative);
    }

    int32_t Value() const { return GetObjectSemantic(m_item, kSemValue); }

    CItemGenerator m_generator;
    CItemPrototype* m_prototype = nullptr;
    CItemStatistic* m_statistic = nullptr;
    ObjectSemantics m_item{};
    TObjectSeams m_seams;
};

} // namespace

TEST_F(ItemGeneratorTest, TheTextFile)
{
    // A line such as "strength" or "path" starts a description, and the settings after it belong
    // to that description until the next one starts. The sample also covers leading blanks and
    // tabs, quoted and bare words, and a path name in capitals that must give the same path as the
    // mixed-case one.
    Load("// comment\n"
         "   / also a comment\n"
         "\n"
         "new entry\n"
         "path \"Path of the thief\"\n"
         "chance 5\n"
         "path \"PATH OF THE THIEF\"\n"
         "min level 3\n"
         "min value 2\n"
         "strength\n"
         "min value -2\n"
         "max value 4\n"
         "gold 250\n"
         "prefix Strong\n"
         "use on armor\n"
         "effect Sparks\n"
         "min value 4\n"
         "max value 5\n"
         "postfix \"of Sparks\"\n"
         "charm id 7\n"
         "use on weapons\n"
         "use on bows\n"
         "charm quality\n"
         "min value 12\n"
         "durability\n"
         "speed\n"
         "hearing\n"
         "\tresistance to fire\n"
         "skill Sword\n"
         "min level 2\n"
         "max value 8\n"
         "blah blah\n");
    // The list comes out ordered by minimum level, with equal levels in file order, so the second
    // path, at level 3, stands after seven entries that follow it in the file. The skill's "min
    // level 2" becomes 11, which equals 5 + 2 * 3 from the numbers in SwordSkill. Settings that
    // were not given show their defaults: level 1, chance 0, charm id -1 and gold 100.
    EXPECT_EQ(Dump(m_generator),
              "2 lvl 1 ch 5 id -1 gold 100 '' '' 000 all 0 : path 4 0\n"
              "3 lvl 1 ch 0 id -1 gold 250 'Strong' '' 100 all 0 : range -2 4 stat 0\n"
              "4 lvl 1 ch 0 id 7 gold 100 '' 'of Sparks' 011 all 0 : effect 4 5 -1 Sparks\n"
              "5 lvl 1 ch 0 id -1 gold 100 '' '' 000 all 1 : quality 12\n"
              "6 lvl 1 ch 0 id -1 gold 100 '' '' 000 all 1 : range 0 0\n"
              "7 lvl 1 ch 0 id -1 gold 100 '' '' 000 all 1 : range 0 0\n"
              "3 lvl 1 ch 0 id -1 gold 100 '' '' 000 all 0 : range 0 0 stat 15\n"
              "3 lvl 1 ch 0 id -1 gold 100 '' '' 000 all 0 : range 0 0 stat 10\n"
              "2 lvl 3 ch 0 id -1 gold 100 '' '' 000 all 0 : path 4 2\n"
              "1 lvl 11 ch 0 id -1 gold 100 '' '' 000 all 0 : skill 60 0\n");
    ASSERT_EQ(Boxes().shown.size(), 1u);
    // Comment and blank lines count towards the number in the message, and counting starts at 1.
    EXPECT_EQ(Boxes().shown[0].text, "Line 32 - Syntax error in ItemGenerator : blah blah\nProceed ?");

    // A missing file leaves no descriptions.
    m_generator.Clear();
    m_generator.Load("none.txt");
    EXPECT_EQ(m_generator.Count(), 0);
}

TEST_F(ItemGeneratorTest, UnknownNamesEndTheProgram)
{
    const std::pair<const char*, const char*> cases[] = {
        {"path \"Path of nowhere\"", "Unknown path name Path of nowhere in item generator"},
        {"skill Swim", "Unknown skill description Swim in in item generator"},
    };
    for (const auto& [line, message] : cases) {
        // A fatal error is caught here as a result, so both its being raised and its exact wording
        // can be checked.
        const FatalResult result = CatchFatal([&] { m_generator.ParseLine(line); });
        EXPECT_TRUE(result.raised) << line;
        EXPECT_EQ(result.text, message);
    }
    CItemGenSkillBoost boost;
    boost.skillCode = 61;
    // Setting the minimum level looks the skill up again by its code, so a code the lookup does
    // not know is fatal even without any parsing.
    const FatalResult lost = CatchFatal([&] { boost.SetMinLevel(1); });
    EXPECT_EQ(lost.text, "Can't find back skill 61 in item generator skill bost set min level");
    CItemGenStatBoost unknown;
    // The stat types tested in EachKindApplies run from 0 to 15, which makes 16 the first one past
    // the end.
    unknown.statType = 16;
    EXPECT_EQ(CatchFatal([&] { unknown.Apply(*m_statistic, *m_prototype); }).text,
              "Unknown stats boost in item generator : Apply");
}

TEST_F(ItemGeneratorTest, EachKindApplies)
{
    // The position in this table is the stat type, so the order must match the generator's
    // numbering: 0 is strength, 10 fire resistance and 15 hearing, as the parsing test also shows.
    const int32_t CItemStatistic::* const fields[] = {
        &CItemStatistic::changeStrength, &CItemStatistic::changeDexterity, &CItemStatistic::changeStamina,
        &CItemStatistic::changeIntelligence, &CItemStatistic::hitPoints, &CItemStatistic::magicPoints,
        &CItemStatistic::offenseValue, &CItemStatistic::defenseValue, &CItemStatistic::sight,
        &CItemStatistic::resistLightning, &CItemStatistic::resistFire, &CItemStatistic::resistSpiritual,
        &CItemStatistic::resistPoison, &CItemStatistic::armorClass, &CItemStatistic::diceAdd,
        &CItemStatistic::hearing,
    };
    for (int32_t type = 0; type < kGenStatTypeCount; ++type) {
        CItemStatistic statistic;
        CItemGenStatBoost boost;
        boost.statType = type;
        // Equal bounds fix the bonus at 3, and applying it twice must give 6, which shows that a
        // boost adds to the field and does not overwrite it.
        boost.minValue = boost.maxValue = 3;
        boost.Apply(statistic, *m_prototype);
        boost.Apply(statistic, *m_prototype);
        EXPECT_EQ(statistic.*fields[type], 6) << type;
    }

    // 2 + Rand() % 3 with the values 41, 18467, 6334, 26500, 19169.
    CItemStatistic rolled;
    CItemGenSpeed speed;
    speed.minValue = 2;
    // The upper bound is exclusive: 2 and 5 give 2 to 4. The first roll is 41 % 3 = 2, so 4. The
    // numbers start at the very first value after the seed in SetUp, so the boosts above, with
    // equal bounds, must not have used any up.
    speed.maxValue = 5;
    std::vector<int32_t> rolls;
    for (int i = 0; i < 5; ++i) {
        const int32_t before = rolled.speed;
        speed.Apply(rolled, *m_prototype);
        rolls.push_back(rolled.speed - before);
    }
    EXPECT_EQ(rolls, (std::vector<int32_t>{4, 4, 3, 3, 4}));

    CItemGenEffect effect;
    effect.effectName = "Sparks";
    // One point of strength is worth 20 charm levels with a ceiling of 99: 4 gives 80, and 6 would
    // give 120 but is held at 99.
    for (const auto& [strength, level] : {std::pair{4, 80}, std::pair{6, 99}, std::pair{0, 0}}) {
        CItemStatistic statistic;
        effect.strength = strength;
        effect.Apply(statistic, *m_prototype);
        EXPECT_EQ(DumpRefs(statistic.permanentCharms), "(Sparks " + std::to_string(level) + " 0)");
    }
    // Here the charm's name must match in case as well; an unknown name adds no charm and raises
    // no error.
    effect.effectName = "sparks";
    CItemStatistic noCharm;
    effect.Apply(noCharm, *m_prototype);
    EXPECT_TRUE(noCharm.permanentCharms.empty());

    CItemGenCharmQuality quality;
    quality.value = 12;
    quality.Apply(*m_statistic, *m_prototype);
    EXPECT_EQ(m_statistic->charmQuality, 12);

    struct Shape {
        int32_t max, current, change, maxAfter, currentAfter;
    };
    // The change goes to both the maximum and the current shape, neither drops below 1, and the
    // current shape may not exceed the maximum. So 10 and 5 less 20 both end at 1, and a current
    // shape of 20 is cut to 10 even with a change of 0.
    for (const Shape& s : {Shape{10, 5, 3, 13, 8}, Shape{10, 5, -20, 1, 1}, Shape{2, 2, -5, 1, 1}, Shape{10, 20, 0, 10, 10}}) {
        CItemStatistic statistic;
        statistic.maxShape = s.max;
        statistic.currentShape = s.current;
        CItemGenDurability durability;
        durability.minValue = durability.maxValue = s.change;
        durability.Apply(statistic, *m_prototype);
        EXPECT_EQ(statistic.maxShape, s.maxAfter) << s.max << " " << s.current << " " << s.change;
        EXPECT_EQ(statistic.currentShape, s.currentAfter) << s.max << " " << s.current << " " << s.change;
    }

    CItemGenSkillBoost boost;
    boost.skillCode = 60;
    // Unlike the kinds above, a skill boost is recorded in the prototype, not in the statistic.
    boost.Apply(*m_statistic, *m_prototype);
    ASSERT_EQ(m_prototype->skillBonuses.size(), 1u);
    EXPECT_EQ(m_prototype->skillBonuses[0]->skill, 60);
}

TEST_F(ItemGeneratorTest, UsedMarks)
{
    // Every description here has level 1, so the order of the file is kept and the positions in
    // the mark strings can be read off the text: the four with negative values are numbers 11 to
    // 14.
    Load("strength\nstrength\ndexterity\nspeed\nspeed\neffect Sparks\neffect SPARKS\neffect Other\n"
         "path \"Path of lore\"\npath \"Path of lore\"\npath \"Path of talents\"\n"
         "durability\nmin value -1\nspeed\nmin value -3\nstrength\nmin value -2\neffect Low\nmin value -1\n");
    auto used = [&] {
        std::string marks;
        for (int32_t i = 0; i < m_generator.Count(); ++i)
            marks += m_generator.At(i)->used ? '1' : '0';
        return marks;
    };
    // Marking one description marks all that do the same thing. For strength these are 0, 1 and
    // the negative one at 13.
    m_generator.MarkUsed(m_generator.At(0));
    EXPECT_EQ(used(), "110000000000010");
    // Speed descriptions count as alike whatever their values, so 12 is marked along with 3 and 4.
    m_generator.MarkUsed(m_generator.At(3));
    EXPECT_EQ(used(), "110110000000110");
    // Effects are grouped by name without regard to case, so "SPARKS" joins "Sparks" and "Other"
    // stays free.
    m_generator.MarkUsed(m_generator.At(5));
    EXPECT_EQ(used(), "110111100000110");
    // Paths are grouped by the path itself, so the path of talents at 10 is left unmarked.
    m_generator.MarkUsed(m_generator.At(8));
    EXPECT_EQ(used(), "110111101100110");
    m_generator.ClearUsed();
    m_generator.MarkNegative();
    // Numbers 11 to 13 have negative ranges and are marked. The effect at 14 is not, although its
    // minimum value is -1 too.
    EXPECT_EQ(used(), "000000000001110");
}

TEST_F(ItemGeneratorTest, PickDescription)
{
    // The draw returns the description before the one the walk stops at
    // only when a further description of a fitting level follows.
    Load("strength\nchance 3\nprefix A\nspeed\nmin level 5\nprefix B\n");
    for (const auto& [level, picked] : {std::pair{5, 0}, std::pair{1, -1}, std::pair{4, -1}}) {
        // Seeding before each pick makes the roll start from 41 again, so the three levels differ
        // in nothing but the descriptions they allow.
        SeedRand(1);
        EXPECT_EQ(m_generator.PickDescription(level, true, -1, false), picked) << level;
    }
    // A roll of 0 draws nothing: 41 % 41.
    Load("strength\nchance 41\nprefix A\nspeed\n");
    SeedRand(1);
    EXPECT_EQ(m_generator.PickDescription(1, true, -1, false), -1);
    // The last description is never drawn.
    Load("speed\nprefix A\nstrength\nchance 10\nprefix B\n");
    SeedRand(1);
    EXPECT_EQ(m_generator.PickDescription(1, true, -1, false), -1);

    struct Case {
        int32_t slot;
        bool bow;
        const char* uses;
        bool drawn;
    };
    // The slot decides which use marks let a description through: 3 needs weapons, or bows when
    // the bow flag is set, while 0, 2 and 10 need armor. The "new entry" line sets no mark, which
    // is enough for -1 and 11 without a bow. With the bow flag, even slot -1 asks for the bow
    // mark.
    const Case cases[] = {
        {3, false, "use on weapons", true},  {3, false, "use on armor", false}, {3, true, "use on bows", true},
        {3, true, "use on weapons", false},  {5, false, "use on armor", false}, {6, false, "use on weapons", false},
        {0, false, "use on armor", true},    {2, false, "use on armor", true},  {10, false, "use on armor", true},
        {4, false, "use on weapons", false}, {-1, false, "new entry", true},    {11, false, "new entry", true},
        {-1, true, "new entry", false},      {-1, true, "use on bows", true},
    };
    for (const Case& c : cases) {
        // The closing "speed" line is there because the last description cannot be drawn; without
        // it no case would succeed.
        Load(std::string("strength\nchance 5\nprefix A\n") + c.uses + "\nspeed\n");
        SeedRand(1);
        EXPECT_EQ(m_generator.PickDescription(1, true, c.slot, c.bow), c.drawn ? 0 : -1)
            << c.slot << " " << c.bow << " " << c.uses;
    }
    // Slot 5 refused the armor mark alone in the table above; with both armor and weapons set the
    // description is drawn.
    Load("strength\nchance 5\nprefix A\nuse on armor\nuse on weapons\nspeed\n");
    SeedRand(1);
    EXPECT_EQ(m_generator.PickDescription(1, true, 5, false), 0);
    SeedRand(1);
    // The second argument chooses what the description must supply, true a prefix and false a
    // postfix. This one has a prefix only.
    EXPECT_EQ(m_generator.PickDescription(1, false, 5, false), -1) << "no postfix";
}

TEST_F(ItemGeneratorTest, GenerateNamesTheItemAndRaisesItsValue)
{
    // One description has just a prefix and the other just a postfix, so the first draw must take
    // the strength and the second the dexterity. Neither sets its gold, so each adds the default
    // 100: 40 + 100 + 100 = 240 after two draws.
    const char kNamed[] = "strength\nmin value 1\nmax value 1\nchance 10\nprefix Sharp\n"
                          "dexterity\nmin value 1\nmax value 1\nchance 10\npostfix \"of Doom\"\nspeed\n";
    struct Case {
        const char* name;
        int32_t count;
        int32_t storyObject;
        bool linkText;
        const char* displayText;
        int32_t value;
    };
    // The name starts from the link's text if there is one, otherwise from the prototype's display
    // text, and the drawn prefix and postfix go around it. A story object takes its own text
    // whole, with no prefix or postfix; if it has no text, the display text stays as it was,
    // though the draws still raise the value.
    const Case cases[] = {
        {"prefix and postfix", 2, -1, false, "Sharp Old blade of Doom", 240},
        {"prefix only", 1, -1, false, "Sharp Old blade", 140},
        {"the link's text as the base", 2, -1, true, "Sharp Long sword of Doom", 240},
        {"no draw and no link text", 0, -1, false, "Old blade", 40},
        {"no draw names the item by its link", 0, -1, true, "Long sword", 40},
        {"story object", 2, 3, true, "Excalibur", 240},
        {"story object without a text", 2, 4, true, "Old blade", 240},
        {"a negative count draws nothing", -1, -1, false, "Old blade", 40},
    };
    AddText(kTextGroupStoryObjects, 3, "Excalibur");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(kNamed);
        // Generate writes the new name into the prototype, so without this reset the next case
        // would build on the previous name. The item is cleared for the same reason, which also
        // drops its story id.
        m_prototype->displayText = "Old blade";
        m_item = {};
        // The link text, once added, stays in the translator for the later cases, so the class
        // number is what turns it on or off: class 1 has the text and class 0 does not.
        SetObjectSemantic(m_item, kSemItemClass, c.linkText ? 1 : 0);
        if (c.storyObject >= 0)
            SetObjectSemantic(m_item, kSemStoryId, c.storyObject);
        if (c.linkText && !g_Translator.FindEntry(kTextGroupItems, 1))
            AddText(kTextGroupItems, 1, "Long sword");
        m_statistic->changeStrength = m_statistic->changeDexterity = 0;
        SeedRand(1);
        Generate(c.count);
        EXPECT_EQ(m_prototype->displayText, c.displayText);
        // The statistic's item level is not reset between cases. A raise that stayed in it would
        // show here, since the second case expects 140 after the first reached 240.
        EXPECT_EQ(Value(), c.value);
        EXPECT_EQ(m_statistic->changeStrength, c.count >= 1 ? 1 : 0);
        EXPECT_EQ(m_statistic->changeDexterity, c.count >= 2 ? 1 : 0);
    }
}

TEST_F(ItemGeneratorTest, ValuesAndLevelsStayInRange)
{
    struct Case {
        int32_t itemLevel;
        int32_t gold;
        int32_t value;
    };
    // The value is the item level plus the gold, held between 2 and 50000: 40 - 1000 is raised to
    // 2, 40 + 100000 is cut to 50000, and 40 + 5 stays 45. An item level of 60000 is itself
    // brought within the upper limit.
    for (const Case& c : {Case{40, -1000, 2}, Case{40, 100000, 50000}, Case{60000, 0, 50000}, Case{40, 5, 45}}) {
        Load("strength\nchance 10\nprefix Sharp\ngold " + std::to_string(c.gold) + "\nspeed\n");
        m_statistic->itemLevel = c.itemLevel;
        SeedRand(1);
        Generate(1);
        EXPECT_EQ(Value(), c.value) << c.itemLevel << " " << c.gold;
        EXPECT_LE(m_statistic->itemLevel, 50000);
    }
    // A first draw that finds nothing leaves the name and the value.
    Load("strength\nchance 10\npostfix \"of Doom\"\nspeed\n");
    m_statistic->itemLevel = 40;
    m_prototype->displayText = "Old blade";
    // The first draw looks for a prefix and this text offers only a postfix, so generation stops
    // at once even though three draws were asked for.
    Generate(3);
    EXPECT_EQ(m_prototype->displayText, "Old blade");
    EXPECT_EQ(Value(), 40);
}

TEST_F(ItemGeneratorTest, ExcludedAndUsedDescriptionsAreNotDrawn)
{
    Load("strength\nmin value -2\nmax value -2\nchance 10\nprefix Weak\nspeed\n");
    // With the last argument set, descriptions with a negative range are left out of the draw, so
    // the same text that gives -2 below gives nothing here.
    Generate(1, 1, 1);
    EXPECT_EQ(m_statistic->changeStrength, 0);
    EXPECT_EQ(m_prototype->displayText, "Old blade");
    SeedRand(1);
    Generate(1, 1, 0);
    EXPECT_EQ(m_statistic->changeStrength, -2);

    // Whichever strength comes first, the second draw takes the dexterity.
    int dexterous = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // The values 1, 10 and 100 tell the three descriptions apart in the result. Both strengths
        // also have a postfix, so they could win the second draw if the first had not marked the
        // whole strength group as used.
        Load("strength\nmin value 1\nmax value 1\nchance 10\nprefix A\npostfix B\n"
             "strength\nmin value 10\nmax value 10\nchance 10\nprefix C\npostfix D\n"
             "dexterity\nmin value 100\nmax value 100\nchance 50\npostfix E\nspeed\n");
        // A new statistic for each seed keeps the bonuses of earlier rounds out of the sums.
        CItemStatistic statistic;
        SeedRand(seed);
        m_generator.Generate(statistic, *m_prototype, 1, 2, &m_item, 0);
        if (statistic.changeDexterity == 0)
            continue; // a roll of 0 ended the generation
        ++dexterous;
        EXPECT_TRUE(statistic.changeStrength == 1 || statistic.changeStrength == 10) << seed;
        EXPECT_EQ(statistic.changeDexterity, 100) << seed;
    }
    // Rounds that ended early are skipped above, so this makes sure enough seeds reached the
    // second draw for the checks to mean something.
    EXPECT_GT(dexterous, 15);
}

TEST_F(ItemGeneratorTest, FindDescriptionByCharmId)
{
    Load("charm quality\nmin value 9\ncharm id 4\nspeed\nmin value 2\nmax value 2\ncharm id 5\n");
    // The search applies the description it finds and returns its index: speed becomes 2, while
    // the charm quality of the first description stays out.
    EXPECT_EQ(m_generator.FindDescription(*m_statistic, *m_prototype, 5), 1);
    EXPECT_EQ(m_statistic->speed, 2);
    EXPECT_EQ(m_statistic->charmQuality, 0);
    // An id that is not found gives the number of descriptions, here 2, not -1 as a failed pick
    // does.
    EXPECT_EQ(m_generator.FindDescription(*m_statistic, *m_prototype, 6), 2);
}

TEST_F(ItemGeneratorTest, TheStoredFormKeepsEveryDescription)
{
    std::filesystem::create_directories("dat");
    // The text covers all seven kinds with different settings, so a field lost or swapped on the
    // way to the file and back would show in the dump.
    Load("skill Sword\nmin level 1\nchance 3\nprefix \"Of the blade\"\ngold 7\nuse on armor\n"
         "path \"Path of lore\"\nmin value 4\npostfix Wise\nuse on bows\n"
         "resistance to poison\nmin value -1\nmax value 6\ncharm id 12\nuse on weapons\n"
         "effect Sparks\nmin value 2\nmax value 3\n"
         "charm quality\nmin value 8\ndurability\nmin value 1\nmax value 9\nspeed\nmax value 4\n");
    const std::string before = Dump(m_generator);
    ASSERT_TRUE(m_generator.SaveState());
    // Loading into a fresh generator makes sure the matching dump comes from the file and not from
    // descriptions already in memory.
    CItemGenerator loaded;
    ASSERT_TRUE(loaded.LoadState());
    EXPECT_EQ(Dump(loaded), before);
    EXPECT_FALSE(loaded.LoadState("dat\\none.cmp"));

    // The first description's kind follows the count.
    Bytes bytes = ReadBinaryFile("dat/itemgen.cmp");
    // Stored kinds run from 1 to 7, so 0 and 8 are the nearest wrong numbers on either side, and
    // each has its own message.
    for (const auto& [kind, message] :
         {std::pair{0, "Trying to load base item generation description"},
          std::pair{8, "Trying to load item generation description - unknown description"}}) {
        // The count takes the first four bytes, which puts the first kind at offset 4. The rest of
        // the stored data is left as it was.
        PutInt32(bytes, 4, kind);
        WriteBinaryFile("dat/bad.cmp", bytes);
        EXPECT_EQ(CatchFatal([&] { loaded.LoadState("dat\\bad.cmp"); }).text, message);
    }
    // The number selects the language folder, and one with no text file, such as 4, gives a null
    // path that callers have to check for.
    EXPECT_STREQ(ItemGeneratorStatePath(2), "dat\\german\\itemgen.cmp");
    EXPECT_STREQ(ItemGeneratorTextPath(3), "dat\\french\\itemgen.txt");
    EXPECT_EQ(ItemGeneratorTextPath(4), nullptr);
}
