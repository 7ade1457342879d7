// Helpers of the item-statistics tests: reading a text into the table, and a
// dump of everything the table holds.
#pragma once

#include "objects/ItemStatisticScanner.h"
#include "objects/ItemStatisticTable.h"
#include "objects/ParseMessageLog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// The four name sections: enemies Orc, Undead; spell Fire ball; skills
// Sword, Bow, Lockpick; visuals Glow, Smoke. One line.
inline const char kItemSections[] =
    "begin enemies \"Orc\" \"Undead\" end enemies begin spells \"Fire ball\" end spells "
    "begin skills \"Sword\" \"Bow\" \"Lockpick\" end skills begin visuals \"Glow\" \"Smoke\" end visuals\n";

// Reads the text through a scanner into the process's table.
inline bool ReadItemText(const std::string& text, const char* path = "itemstat.txt")
{
    // The scanner opens its input by path, so the text has to go through a real file.
    WriteTextFile(path, text);
    ItemStatisticScanner scanner;
    // EXPECT_EQ is used because the ASSERT macros of googletest need a function that returns void.
    EXPECT_EQ(scanner.Open(path), 1);
    return GetItemStatisticTable().Read(scanner);
}

// Gives entries in list order, as in "[Orc,Undead]", and "[]" for an empty list.
inline std::string DumpList(const CItemStatList& list)
{
    std::string out = "[";
    for (int32_t i = 0; i < list.Count(); ++i)
        out += std::string(i ? "," : "") + list.GetEntry(i);
    return out + "]";
}

// Gives "(name level canRemove)" without separators, as in "(Ward 1 0)(Flame 5 1)", and an empty
// string for no charms. A reference without a charm prints "?" instead of being followed.
inline std::string DumpRefs(const std::vector<CharmRef>& refs)
{
    std::ostringstream out;
    for (const CharmRef& ref : refs)
        out << "(" << (ref.charm ? ref.charm->name : "?") << " " << ref.level << " " << int(ref.canRemove) << ")";
    return out.str();
}

// Prints the values by position without names, so a difference has to be matched to its field by
// counting commas.
inline std::string DumpModifier(const CItemModifier& modifier)
{
    std::ostringstream out;
    for (int32_t value : modifier.values)
        out << value << ",";
    out << " fx " << modifier.visualEffect << " " << DumpRefs(modifier.charms);
    return out.str();
}

// The number after "id" is the identified flag, not the id in the table. Leaving out the table's
// id lets a statistic be compared with the one inside its prototype.
inline std::string DumpStatistic(const CItemStatistic& statistic)
{
    std::ostringstream out;
    // Goes through the class's own list of member pointers, so a value added to that list is
    // compared without a change here.
    for (auto field : CItemStatistic::kValueFields)
        out << statistic.*field << ",";
    out << " id " << int(statistic.identified) << " proto " << (statistic.prototype ? statistic.prototype->name : "-")
        << " removable " << DumpRefs(statistic.removableCharms) << " permanent "
        << DumpRefs(statistic.permanentCharms) << " handicap " << statistic.activeHandicap;
    return out.str();
}

// Leaves out the statistics created from the prototype, so two dumps match even when different
// numbers of items exist.
inline std::string DumpPrototype(const CItemPrototype& prototype)
{
    std::ostringstream out;
    out << "item " << prototype.name << " text '" << prototype.displayText << "' fx " << prototype.visualEffect
        << " slot " << prototype.slot << " two " << int(prototype.twoHanded) << " bow " << int(prototype.bow)
        << " picture " << prototype.picture << " rarity " << prototype.rarity << " generated "
        << int(prototype.generated) << "\n  " << DumpStatistic(prototype.statistic) << "\n";
    for (const auto& handicap : prototype.handicaps)
        out << "  handicap " << handicap->enemy << ": " << DumpModifier(handicap->modifier) << "\n";
    for (const auto& bonus : prototype.skillBonuses)
        out << "  bonus " << bonus->skill << ": " << DumpModifier(bonus->modifier) << "\n";
    // Skills are printed in stored order, so the same skills in another order count as a
    // difference.
    out << "  requires";
    for (int32_t skill : prototype.requiredSkills)
        out << " " << skill;
    out << "\n";
    return out.str();
}

// Includes the fromCache mark, so a charm from the cache differs from an equal one read from the
// text.
inline std::string DumpCharm(const CItemCharm& charm)
{
    std::ostringstream out;
    out << "charm " << charm.name << " kind " << charm.kind << " when " << charm.when << " picture " << charm.picture
        << " cache " << int(charm.fromCache) << " spells " << DumpList(charm.spellNames) << " types";
    for (int32_t type : charm.spellTypes)
        out << " " << type;
    out << " allow " << DumpList(charm.allowedItems) << "\n";
    return out.str();
}

// Everything the text gives the table.
inline std::string DumpItemTable()
{
    // The name lists come first because the dumps below refer to enemies and skills by their
    // position in them.
    std::string out = DumpList(EnemyNames()) + DumpList(SpellNames()) + DumpList(SkillNames()) +
                      DumpList(VisualEffectNames()) + "\n";
    for (const CItemCharm* charm : CharmList())
        out += DumpCharm(*charm);
    for (const CItemPrototype* prototype : GetItemStatisticTable().Prototypes())
        out += DumpPrototype(*prototype);
    return out;
}

// Base for tests that use the process-wide table. It is emptied at both ends, so a test neither
// sees earlier items nor leaves its own behind, even after a failed assertion.
class ItemTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        GetItemStatisticTable().Clear();
        ClearParseLog();
    }
    void TearDown() override
    {
        // Runs before m_dir is destroyed, so the table is empty by the time the directory object
        // goes.
        GetItemStatisticTable().Clear();
        ClearParseLog();
    }
    TempDir m_dir;
};
