/*
 * Drives the item text reader and writer with whole texts and checks the returned flag, the parse
 * log and the table that results. ReadItemText feeds the one table behind GetItemStatisticTable,
 * and reading adds to what is already there, so the loops over cases clear the table before each
 * text. The error and warning tests compare the log line by line, which fixes the wording, order
 * and line numbers of the messages. The last two tests go the other way: they write the table to a
 * file, then check it once by reading it back and once character by character.
 */
#include "ItemStatisticTestSupport.h"

#include "platform/win32/GamePath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Two charms: a protecting one and a casting one.
const char kCharms[] =
    "begin charm name \"Ward\" end charm "
    "begin charm name \"Flame\" type cast uponhit \"Fire ball\" \"Sword\" \"Glimmer\" allow \"Sword\" picture -2 "
    "end charm ";

using Lines = std::vector<std::string>;

std::string ItemText(const std::string& body)
{
    return std::string(kItemSections) + kCharms + "begin item name \"Blade\" " + body + " end item\n";
}

// Takes the first prototype without looking at the count: front() of an empty table is undefined,
// and with several items the others go unnoticed. A test has to read its item first, into a table
// that holds no older one.
const CItemPrototype& OnlyPrototype()
{
    return *GetItemStatisticTable().Prototypes().front();
}

// Takes its whole set-up from ItemTableTest; the name only groups these tests in the test run.
class ItemStatisticTextTest : public ItemTableTest {};

} // namespace

// Reads one broken text per case and expects false together with the exact log. A case normally
// breaks a single rule and cuts its text off soon after, so the message can come from nowhere
// else.
TEST_F(ItemStatisticTextTest, ErrorsEndTheRead)
{
    // The log field is the complete expected log in order, so a warning given before the error has
    // to be listed too.
    struct Case {
        const char* name;
        std::string text;
        Lines log;
    };
    // Kept as std::string because the cases join it to literals with +, which does not work
    // between two literals or character arrays.
    const std::string sections = kItemSections;
    const std::string charms = sections + kCharms;
    const std::vector<Case> cases = {
        {"the sections alone", sections, {"Error line 1 : Expected 'begin'"}},
        {"no begin before the sections", "enemies", {"Error line 1 : Expected 'begin'"}},
        {"sections out of order", "begin spells end spells", {"Error line 1 : Expected 'enemies'"}},
        {"a section ends with another name", "begin enemies end skills", {"Error line 1 : Expected 'enemies'"}},
        {"a number among the names", "begin enemies \"Orc\" 5 end enemies", {"Error line 1 : Expected a string"}},
        {"a charm after the items", charms + "begin item name \"A\" end item begin charm name \"B\" end charm",
         {"Error line 2 : Expected 'begin'"}},
        {"something else after an item", charms + "begin item name \"A\" end item item",
         {"Error line 2 : Expected 'begin'"}},
        {"charm without a name", sections + "begin charm type cast", {"Error line 2 : Expected 'name'"}},
        {"charm name not a string", sections + "begin charm name Ward", {"Error line 2 : Expected a string"}},
        {"charm kind", sections + "begin charm name \"W\" type fire", {"Error line 2 : Expected 'protect' or 'cast'"}},
        {"charm keyword", sections + "begin charm name \"W\" slot", {"Error line 2 : Expected a charm keyword"}},
        {"charm ends as an item", sections + "begin charm name \"W\" end item", {"Error line 2 : Expected 'charm'"}},
        {"charm allow without a name", sections + "begin charm name \"W\" allow 3", {"Error line 2 : Expected a string"}},
        {"negative level of a charm", sections + "begin charm name \"W\" level -1",
         {"Warning line 2 : Levels in a charm are obsolete", "Error line 2 : Negative number not allowed here"}},
        {"negative change of stamina", ItemText("changestamina -2"),
         {"Error line 2 : Negative number not allowed here"}},
        {"negative dice", ItemText("NumDice -1"), {"Error line 2 : Negative number not allowed here"}},
        {"negative picture", ItemText("picture - 1"), {"Error line 2 : Negative number not allowed here"}},
        {"a value that is no integer", ItemText("armorclass 2.5"), {"Error line 2 : Expected an integer number"}},
        {"item keyword", ItemText("cast"), {"Error line 2 : Expected an item keyword"}},
        {"the file ends inside an item", charms + "begin item name \"A\" numdice 2",
         {"Error line 2 : Expected an item keyword"}},
        {"item ends as a charm", charms + "begin item name \"A\" end charm", {"Error line 2 : Expected 'item'"}},
        {"unknown charm", ItemText("charm \"Nothing\""), {"Error line 2 : Unknown charm"}},
        {"charm level not an integer", ItemText("charm \"Ward\" charmlevel x"),
         {"Error line 2 : Expected an integer number"}},
        {"unknown visual effect", ItemText("visualeffect \"Spark\""), {"Error line 2 : Unknown visualeffect"}},
        {"unknown slot", ItemText("slot hat"), {"Error line 2 : Unknown slottype"}},
        {"require without skill", ItemText("require \"Sword\""), {"Error line 2 : Expected 'skill'"}},
        {"begin of another block", ItemText("begin modifier"), {"Error line 2 : Expected 'skill' or 'handicap'"}},
        {"handicap without enemy", ItemText("begin handicap skill"), {"Error line 2 : Expected 'enemy'"}},
        {"handicap of an unknown enemy", ItemText("begin handicap enemy \"Elf\""), {"Error line 2 : Unknown enemy"}},
        {"handicap without its modifier", ItemText("begin handicap enemy \"Orc\" begin skill"),
         {"Error line 2 : Expected 'modifier'"}},
        {"handicap ends as a skill",
         ItemText("begin handicap enemy \"Orc\" begin modifier end modifier end skill"),
         {"Error line 2 : Expected 'handicap'"}},
        {"a failed modifier body still looks for the end",
         ItemText("begin handicap enemy \"Orc\" begin modifier itemlevel 3 end modifier end handicap"),
         {"Error line 2 : Expected a modifier keyword", "Error line 2 : Expected 'end'"}},
        {"skill bonus of an unknown skill", ItemText("begin skill skill \"Swim\""), {"Error line 2 : Unknown skill"}},
        {"skill bonus ends as a handicap",
         ItemText("begin skill skill \"Bow\" begin modifier end modifier end handicap"),
         {"Error line 2 : Expected 'skill'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets are needed. Reading appends to the table, so items of earlier cases would
        // pile up, and a log left over from the previous case would make the comparison below
        // fail.
        GetItemStatisticTable().Clear();
        ClearParseLog();
        // EXPECT instead of ASSERT, so one failing case does not keep the later ones from running;
        // SCOPED_TRACE adds the name of the case to the failure.
        EXPECT_FALSE(ReadItemText(c.text));
        EXPECT_EQ(ParseLogLines(), c.log);
    }
}

// The reader ends with true when it meets a "begin" of a block that is not its own, or the end of
// the file once items have been read. Compare the case "the sections alone" above, where the text
// ends too early and the read fails.
TEST_F(ItemStatisticTextTest, ReadingStopsAfterTheItemsOrAtAnotherBlock)
{
    struct Case {
        const char* name;
        std::string text;
        size_t charms;
        size_t prototypes;
    };
    const std::string charms = std::string(kItemSections) + kCharms;
    // The words after the foreign "begin" are left unread: "nonsense" and "1 2 3" would otherwise
    // cause errors. Whatever was read before the stop stays in the table, as the two charms in
    // front of "begin visuals" show.
    const std::vector<Case> cases = {
        {"another block after the sections", std::string(kItemSections) + "begin enemies nonsense", 0, 0},
        {"another block after the charms", charms + "begin visuals 1 2 3", 2, 0},
        {"the file ends after begin", charms + "begin item name \"A\" end item begin", 2, 1},
        {"two items", charms + "begin item name \"A\" end item\nbegin item name \"B\" end item", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetItemStatisticTable().Clear();
        EXPECT_TRUE(ReadItemText(c.text));
        EXPECT_EQ(CharmList().size(), c.charms);
        EXPECT_EQ(GetItemStatisticTable().Prototypes().size(), c.prototypes);
    }
    // Checked once after the loop, which does not call ClearParseLog between its cases, so a
    // message from an earlier case shows up here as well.
    EXPECT_TRUE(ParseLogLines().empty());
}

// The return value alone does not tell that a text was free of errors: here the read gives true
// although an error is logged.
TEST_F(ItemStatisticTextTest, AFailedModifierBodyDoesNotFailItsBlock)
{
    // The body stops at "handicap"; the block then finds its "end skill".
    EXPECT_TRUE(ReadItemText(ItemText("begin skill skill \"Bow\" begin modifier speed 2 end handicap end skill")));
    // The wrong word "handicap" is used up by the failed body. Were it left in place, the skill
    // block would meet it instead of its own "end" and fail as well.
    EXPECT_EQ(ParseLogLines(), Lines{"Error line 2 : Expected 'modifier'"});
    ASSERT_EQ(OnlyPrototype().skillBonuses.size(), 1u);
    // Values read before the failure are kept, so speed 2 is in the modifier although its body did
    // not end properly.
    EXPECT_EQ(OnlyPrototype().skillBonuses[0]->modifier.values[kModSpeed], 2);
}

// Gives one item nearly all of its entries, with mostly different numbers, so that a value stored
// in the wrong field is noticed. Mixed spellings such as "NumDice" and "DICETYPE" show that
// keywords are matched without regard to case.
TEST_F(ItemStatisticTextTest, ItemEntries)
{
    // ASSERT, because OnlyPrototype below needs the item to be in the table.
    ASSERT_TRUE(ReadItemText(ItemText(
        "NumDice 2 numdice 3 DICETYPE 6 diceadd 1 armorclass 4 charmquality 5 maxshape 30 currentshape 20 "
        "shapedamage 2 defense hitpoints 7 magicpoints 8 offensevalue 9 defensevalue 10 sight 11 hearing 12 "
        "resistlightning 13 resistpoison 14 resistfire 15 resistspiritual 16 identificationlevel 17 speed 18 "
        "itemlevel 19 minstrength 20 mindexterity 21 minintelligence 22 minstamina 23 changestrength -2 "
        "changedexterity - 3 changeintelligence 4 changestamina 5 twohanded bow picture 44 rare "
        "visualeffect \"Smoke\" require skill \"Bow\" require skill \"Sword\"")));
    const CItemPrototype& blade = OnlyPrototype();
    const CItemStatistic& s = blade.statistic;
    EXPECT_EQ(blade.name, "Blade");
    EXPECT_EQ(s.numDice, 3) << "the entry given last counts";
    EXPECT_EQ(s.diceType, 6);
    // A bare "defense" sets its flag to 1, while the flag of "offense", which the text lacks,
    // stays 0. The entries "offensevalue" and "defensevalue" are separate numbers and touch
    // neither flag.
    EXPECT_EQ(s.defense, 1);
    EXPECT_EQ(s.offense, 0);
    EXPECT_EQ(s.hitPoints, 7);
    EXPECT_EQ(s.identificationLevel, 17);
    EXPECT_EQ(s.itemLevel, 19);
    EXPECT_EQ(s.minStamina, 23);
    EXPECT_EQ(s.changeStrength, -2);
    // Written as "- 3" in the text: the sign and the number are separate there and still give one
    // value. The change entries of strength, dexterity and intelligence accept negative numbers,
    // that of stamina in an item does not.
    EXPECT_EQ(s.changeDexterity, -3);
    EXPECT_EQ(s.changeStamina, 5);
    // The statistic points back at the prototype that holds it, so the address must be that of the
    // object in the table and not of some temporary used while reading.
    EXPECT_EQ(s.prototype, &blade);
    EXPECT_EQ(blade.twoHanded, 1);
    EXPECT_EQ(blade.bow, 1);
    EXPECT_EQ(blade.picture, 44);
    EXPECT_EQ(blade.rarity, kRarityRare);
    // Visual effects and skills are stored as positions in their sections, counted from 0, and not
    // as names. Reordering the names in kItemSections therefore changes the numbers expected here.
    EXPECT_EQ(blade.visualEffect, 1);
    // The order of the text is kept and not sorted: "Bow" (1) was required before "Sword" (0).
    EXPECT_EQ(blade.requiredSkills, (std::vector<int32_t>{1, 0}));
    // The text has no slot entry, and the item still ends up in the weapon slot.
    EXPECT_EQ(blade.slot, kSlotWeapon);
    EXPECT_TRUE(ParseLogLines().empty());
}

TEST_F(ItemStatisticTextTest, Slots)
{
    // The slots are plain numbers here and not the named constants, so renumbering them makes this
    // test fail. The differing case of "Necklace" and "WEAPON" is part of the check.
    const std::pair<const char*, int32_t> slots[] = {
        {"helmet", 0}, {"Necklace", 1}, {"WEAPON", 2}, {"armor", 3}, {"leg", 4},
        {"ring", 5},   {"boots", 6},    {"shield", 7}, {"belt", 8},  {"gloves", 9},
    };
    for (const auto& [word, slot] : slots) {
        SCOPED_TRACE(word);
        // OnlyPrototype returns the first item. Without this reset the second pass would look at
        // the helmet again and find 0 where it expects 1.
        GetItemStatisticTable().Clear();
        ASSERT_TRUE(ReadItemText(ItemText(std::string("slot ") + word)));
        EXPECT_EQ(OnlyPrototype().slot, slot);
    }
}

// Obsolete entries and unknown required skills are dropped with a warning and the read still
// succeeds. The same unknown skill "Swim" is an error in a skill bonus, where the block depends on
// it.
TEST_F(ItemStatisticTextTest, WarningsLetTheReadGoOn)
{
    ASSERT_TRUE(ReadItemText(std::string(kItemSections) +
                             "begin charm name \"Old\" level 3 end charm\n"
                             "begin item name \"Blade\"\n"
                             "minperception 5 ChangePerception 6\n"
                             "require skill \"Swim\" require skill \"Lockpick\"\n"
                             "begin skill skill \"Bow\" begin modifier minperception 1 end modifier end skill\n"
                             "end item\n"));
    // The messages name a property in a fixed spelling, 'MinPerception', even where the text
    // writes "minperception". The number after an obsolete property is skipped with it; otherwise
    // the 5 would be taken for a keyword and end the read.
    EXPECT_EQ(ParseLogLines(), (Lines{
                                   "Warning line 2 : Levels in a charm are obsolete",
                                   "Warning line 4 : Obsolete property 'MinPerception' found, ignoring",
                                   "Warning line 4 : Obsolete property 'ChangePerception' found, ignoring",
                                   "Warning line 5 : Unknown skill in requirement; requirement has been deleted",
                                   "Warning line 6 : Obsolete property 'MinPerception' found, ignoring",
                               }));
    EXPECT_EQ(ParseLogWarningCount(), 5);
    EXPECT_EQ(ParseLogErrorCount(), 0);
    // Only the unknown requirement is removed; "Lockpick", position 2 among the skills, stays.
    EXPECT_EQ(OnlyPrototype().requiredSkills, std::vector<int32_t>{2});
    // The 5 given for the dropped "minperception" must not land in another minimum.
    EXPECT_EQ(OnlyPrototype().statistic.minStrength, 0);
}

// Follows charms from their definition to the references in an item and in a modifier. An unknown
// charm ends the read when an item names it directly, as the error cases show, but inside a
// modifier it costs only an error message.
TEST_F(ItemStatisticTextTest, CharmsAndTheirReferences)
{
    ASSERT_TRUE(ReadItemText(ItemText(
        "charm \"Flame\" canremove charmlevel 3 charm \"Ward\" charm \"Ward\" charmlevel 2 "
        "begin handicap enemy \"Undead\" begin modifier changestamina -2 allowdefense forbidoffense "
        "charm \"Nothing\" charm \"Flame\" charmlevel 4 visualeffect \"Glow\" end modifier end handicap "
        "begin skill skill \"Lockpick\" begin modifier speed 3 end modifier end skill")));
    const CItemCharm& ward = *CharmList()[0];
    // "Ward" gives neither a type, a time nor a picture, so these three checks show the defaults:
    // protect, using and -1.
    EXPECT_EQ(ward.kind, kCharmProtect);
    EXPECT_EQ(ward.when, kCharmUsing);
    EXPECT_EQ(ward.picture, -1);
    const CItemCharm& flame = *CharmList()[1];
    EXPECT_EQ(flame.kind, kCharmCast);
    EXPECT_EQ(flame.when, kCharmUponHit);
    // A charm accepts a negative picture, unlike an item, for which it is an error.
    EXPECT_EQ(flame.picture, -2);
    EXPECT_EQ(DumpList(flame.spellNames), "[Fire ball,Sword,Glimmer]");
    // Runs parallel to spellNames. "Glimmer" gets -1 and no log entry, so code that uses a type as
    // an index has to check for -1 first.
    EXPECT_EQ(flame.spellTypes, (std::vector<int32_t>{16, 72, -1}));
    EXPECT_EQ(DumpList(flame.allowedItems), "[Sword]");

    const CItemPrototype& blade = OnlyPrototype();
    // A reference is dumped as name, level and removable flag. "canremove" decides which of the
    // two lists it joins, and a missing charmlevel counts as 0. Naming "Ward" twice gives two
    // references that are not merged.
    EXPECT_EQ(DumpRefs(blade.statistic.removableCharms), "(Flame 3 1)");
    EXPECT_EQ(DumpRefs(blade.statistic.permanentCharms), "(Ward 0 0)(Ward 2 0)");
    ASSERT_EQ(blade.handicaps.size(), 1u);
    const CItemModifier& handicap = blade.handicaps[0]->modifier;
    EXPECT_EQ(blade.handicaps[0]->enemy, 1);
    // The four changes lie one after another in the order strength, dexterity, intelligence,
    // stamina, hence + 3 for stamina. In a modifier the change of stamina may be negative.
    EXPECT_EQ(handicap.values[kModChangeStrength + 3], -2);
    EXPECT_EQ(handicap.values[kModDefense], kModAllow);
    EXPECT_EQ(handicap.values[kModOffense], kModForbid);
    EXPECT_EQ(handicap.visualEffect, 0);
    // The missing charm is dropped; the modifier reads on.
    EXPECT_EQ(DumpRefs(handicap.charms), "(Flame 4 0)");
    ASSERT_EQ(blade.skillBonuses.size(), 1u);
    EXPECT_EQ(blade.skillBonuses[0]->skill, 2);
    EXPECT_EQ(blade.skillBonuses[0]->modifier.values[kModSpeed], 3);
    EXPECT_EQ(ParseLogLines(), Lines{"Error line 2 : Unknown charm"});
}

// A second read adds to the table. The charms stay at two because the second text defines none,
// and the new item goes behind "Blade".
TEST_F(ItemStatisticTextTest, ReadingAgainAppends)
{
    ASSERT_TRUE(ReadItemText(ItemText("")));
    ASSERT_TRUE(ReadItemText(std::string(kItemSections) + "begin item name \"Axe\" end item\n"));
    EXPECT_EQ(CharmList().size(), 2u);
    ASSERT_EQ(GetItemStatisticTable().Prototypes().size(), 2u);
    EXPECT_EQ(GetItemStatisticTable().Find("Axe"), GetItemStatisticTable().Prototypes()[1]);
    // Names are compared with regard to case, unlike the keywords of the text.
    EXPECT_EQ(GetItemStatisticTable().Find("axe"), nullptr);
}

// Dumps the table, writes it, reads the result into an empty table and compares the dumps. The
// comparison sees only what DumpItemTable prints, so a new field has to go into the dump and into
// this text to be covered.
TEST_F(ItemStatisticTextTest, TheWrittenTextReadsBackToTheSameTable)
{
    // Almost all values differ from their defaults, because a default that the writer leaves out
    // comes back unnoticed. The doubled quote in "Un""dead" belongs to a single name, since the
    // enemy entry takes one string before "begin"; the writer has to put it back in a form that
    // reads the same.
    ASSERT_TRUE(ReadItemText(
        "begin enemies \"Orc\" \"Un\"\"dead\" end enemies begin spells \"Fire ball\" \"Cure\" end spells "
        "begin skills \"Sword\" \"Bow\" end skills begin visuals \"Glow\" end visuals\n"
        "begin charm name \"Ward\" picture 7 type protect attacking \"Cure\" allow \"Blade\" allow \"Axe\" end charm\n"
        "begin charm name \"Flame\" type cast after \"Fire ball\" end charm\n"
        "begin item name \"Blade\" numdice 2 dicetype 6 diceadd 1 armorclass 3 charmquality 4 maxshape 50 "
        "currentshape 40 shapedamage 1 defense offense minstrength 10 mindexterity 11 minintelligence 12 "
        "minstamina 13 changestrength -1 changedexterity 2 changeintelligence -3 changestamina 4 hitpoints 5 "
        "magicpoints 6 offensevalue 7 defensevalue 8 sight 9 hearing 10 resistlightning 11 resistpoison 12 "
        "resistfire 13 resistspiritual 14 identificationlevel 15 speed 16 itemlevel 17 artefact "
        "charm \"Ward\" charmlevel 2 charm \"Flame\" canremove charmlevel 5 "
        "begin handicap enemy \"Un\"\"dead\" begin modifier numdice 1 dicetype -2 diceadd 3 armorclass 4 "
        "charmquality 5 maxshape 6 currentshape 7 shapedamage 8 forbiddefense allowoffense minstrength 10 "
        "mindexterity 11 minintelligence 12 minstamina 13 changestrength 14 changedexterity 15 "
        "changeintelligence 16 changestamina 17 hitpoints 18 magicpoints 19 offensevalue 20 defensevalue 21 "
        "sight 22 hearing 23 resistlightning 24 resistpoison 25 resistfire 26 resistspiritual 27 "
        "identificationlevel 28 speed 29 visualeffect \"Glow\" charm \"Flame\" charmlevel 1 end modifier "
        "end handicap begin skill skill \"Bow\" begin modifier speed 2 end modifier end skill "
        "require skill \"Bow\" visualeffect \"Glow\" slot gloves twohanded bow picture 12 end item\n"
        "begin item name \"Axe\" special end item\n"
        "begin item name \"Ring\" slot ring onehanded end item\n"));
    const std::string read = DumpItemTable();

    FILE* file = GameFopen("written.txt", "w");
    ASSERT_NE(file, nullptr);
    GetItemStatisticTable().WriteText(file);
    // Closed before the file is read below, because buffered text may not have reached it yet.
    std::fclose(file);
    // Reading appends, so without this the second dump would hold the old items as well as the new
    // ones.
    GetItemStatisticTable().Clear();
    WriteTextFile("itemstat.txt", ReadWholeFile("written.txt"));
    ItemStatisticScanner scanner;
    ASSERT_EQ(scanner.Open("itemstat.txt"), 1);
    // On failure the written text is printed, which shows the place where the reader stopped.
    ASSERT_TRUE(GetItemStatisticTable().Read(scanner)) << ReadWholeFile("written.txt");
    EXPECT_EQ(DumpItemTable(), read);
    EXPECT_TRUE(ParseLogLines().empty());
}

// Fixes the exact text of the writer, which the round trip cannot do, as it accepts any layout
// that reads back the same.
TEST_F(ItemStatisticTextTest, TheWriterLaysOutBlocks)
{
    ASSERT_TRUE(ReadItemText(
        "begin enemies \"Orc\" end enemies begin spells end spells begin skills \"Bow\" end skills "
        "begin visuals end visuals\n"
        "begin charm name \"Ward\" \"Cure\" allow \"Axe\" end charm\n"
        "begin item name \"Axe\" numdice 2 offense rare charm \"Ward\" charmlevel 3 "
        "begin handicap enemy \"Orc\" begin modifier dicetype -1 forbiddefense MinStrength 4 end modifier "
        "end handicap require skill \"Bow\" slot shield end item\n"));
    FILE* file = GameFopen("written.txt", "w");
    ASSERT_NE(file, nullptr);
    GetItemStatisticTable().WriteText(file);
    std::fclose(file);
    // Values that were not given, such as the picture, are left out, but the charm's defaults
    // "type protect" and "using" are written. An empty section keeps its begin and end lines.
    // "Cure" is not in the empty spells section and is still written, by its name. The spelling
    // differs by place: "NumDice" in an item, "dicetype" in a modifier.
    EXPECT_EQ(ReadWholeFile("written.txt"),
              "begin enemies\n\t\"Orc\"\nend enemies\n\n"
              "begin spells\nend spells\n\n"
              "begin skills\n\t\"Bow\"\nend skills\n\n"
              "begin visuals\nend visuals\n\n"
              "begin charm\n\tname \"Ward\"\n\ttype protect\n\tusing\n\t\"Cure\"\n\tallow \"Axe\"\nend charm\n\n"
              "begin item\n\tname \"Axe\"\n\tNumDice 2\n\tOffense\n\tRare\n\tcharm \"Ward\" charmlevel 3\n"
              "\tbegin handicap\n\tenemy \"Orc\"\n\t\tbegin modifier\n\t\t\tdicetype -1\n\t\t\tforbiddefense\n"
              "\t\t\tMinStrength 4\n\t\tend modifier\n\tend handicap\n"
              "\trequire skill \"Bow\"\n\tSlot Shield\nend item\n\n");
}
