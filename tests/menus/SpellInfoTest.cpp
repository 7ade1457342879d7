// The "Known Spells" source: the reader of "spellnfo.dat" and its errors,
// the items the party's spell masks select, and each item's lines.
#include "menus/SpellInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list over a party given by the test.
class CSpellInfoOverParty : public CVEKSpellInfo {
public:
    explicit CSpellInfoOverParty(const char* file) : CVEKSpellInfo(file) {}
    std::vector<TSpellMember> party;

protected:
    // The party is asked for again on each use, so a test can assign `party` after construction
    // and the next Count follows it.
    std::vector<TSpellMember> Members() const override { return party; }
};

// Only the first mask word is set, so bit n of `mask` stands for spell n among the first 32.
// `levels` holds pairs of spell number and skill level, kept apart from the mask: a member can
// have a level for a spell whose bit is clear.
TSpellMember Member(const char* name, uint32_t mask, std::initializer_list<std::pair<int, int>> levels = {})
{
    TSpellMember member;
    member.name = name;
    member.mask[0] = mask;
    for (const auto& [spell, level] : levels)
        member.levels[spell] = uint8_t(level);
    return member;
}

// Three records cover the reader's lenient side. The first has every part, the second has no title
// and a note with minimum -0 and an empty text, and the third has two titles and the unknown words
// "ignored 12", which are passed over.
constexpr const char* kSpells =
    "begin spell title \"Fire bolt\" normal image list 3 index 7 highlight animation list 1 index 2\n"
    "  note min 0 max 19 \"A spark\" note min 20 max 99 \"A blaze\" general note \"Burns\" end spell\n"
    "begin spell note min -0 max 5 \"\" end spell\n"
    "begin spell title \"Old\" title \"Frost\" ignored 12 end spell\n";

class SpellInfoTest : public testing::Test {
protected:
    TempDir m_dir;
};

} // namespace

TEST_F(SpellInfoTest, RecordsHoldTitlesPicturesAndNotes)
{
    WriteTextFile("spellnfo.dat", kSpells);
    CSpellInfoOverParty info("spellnfo.dat");
    ASSERT_EQ(info.RecordCount(), 3);
    const TSpellRecord& fire = info.Record(0);
    EXPECT_EQ(fire.title, "Fire bolt");
    // The first number of a visual tells the kind, 0 for an image and 1 for an animation; the list
    // and the index follow as in the text.
    EXPECT_EQ(fire.normal, (TClueBookVisual{0, 3, 7}));
    EXPECT_EQ(fire.highlight, (TClueBookVisual{1, 1, 2}));
    ASSERT_EQ(fire.notes.size(), 2u);
    EXPECT_EQ(fire.notes[1].minimum, 20);
    EXPECT_EQ(fire.notes[1].maximum, 99);
    EXPECT_EQ(fire.generalNote, "Burns");
    EXPECT_FALSE(info.Record(1).hasTitle);
    EXPECT_EQ(info.Record(2).title, "Frost") << "a later title replaces the first";
}

TEST_F(SpellInfoTest, TheItemsAreTheSpellsSomeMemberKnows)
{
    WriteTextFile("spellnfo.dat", kSpells);
    CSpellInfoOverParty info("spellnfo.dat");
    EXPECT_EQ(info.Count(), 0);
    // The masks are joined: 0b101 and 0b010 give 0b111, so all three records become items although
    // neither member knows them all.
    info.party = {Member("Ada", 0b101), Member("Bo", 0b010)};
    ASSERT_EQ(info.Count(), 3);
    EXPECT_EQ(info.RecordOfItem(0), 0);
    EXPECT_EQ(info.RecordOfItem(1), 1);
    EXPECT_EQ(info.RecordOfItem(2), 2);
    EXPECT_EQ(info.RecordOfItem(3), -1);
    EXPECT_EQ(info.GetHighlightVisual(0), (TClueBookVisual{1, 1, 2}));
    // A spell past the records: the count stays within the records.
    info.party = {Member("Ada", 0b1001)};
    // Mask 0b1001 has two bits set and there are three records, so two items are counted. Bit 3
    // has no record behind it, so item 1 has no lines and its text comes back empty.
    EXPECT_EQ(info.Count(), 2);
    EXPECT_EQ(info.GetLineCount(1), 0);
    EXPECT_EQ(info.GetLine(1, 0), "");
}

TEST_F(SpellInfoTest, LinesPerMemberFollowTheMatchingNote)
{
    WriteTextFile("spellnfo.dat", kSpells);
    CSpellInfoOverParty info("spellnfo.dat");
    // Ada's level 40 falls in the note from 20 to 99, "A blaze". Bo's 120 is above both notes, so
    // he gets only his level and the cost line. He is listed under spell 0 although his mask has
    // only bit 1, while Nobody, with an empty mask, is left out.
    info.party = {Member("Ada", 0b1, {{0, 40}}), Member("Nobody", 0), Member("Bo", 0b10, {{0, 120}})};
    ASSERT_EQ(info.Count(), 2);
    const std::vector<std::string> expected = {
        "Fire bolt",         "Ada : Skill Level 40",          "A blaze", "Consumes 0 points.  Damage 0",
        "Bo : Skill Level 120", "Consumes 0 points.  Damage 0", "Burns",
    };
    ASSERT_EQ(info.GetLineCount(0), 7);
    for (int line = 0; line < 7; ++line)
        EXPECT_EQ(info.GetLine(0, line), expected[size_t(line)]) << line;
    EXPECT_EQ(info.GetLine(0, 7), "");
    // A matching note without text adds no line.
    EXPECT_EQ(info.GetLineCount(1), 4);
}

TEST_F(SpellInfoTest, AMissingFileGivesAnEmptyList)
{
    // No file is written here, and construction must still succeed. With no records, the three
    // bits in Ada's mask give no items.
    CSpellInfoOverParty info("spellnfo.dat");
    info.party = {Member("Ada", 0b111)};
    EXPECT_EQ(info.RecordCount(), 0);
    EXPECT_EQ(info.Count(), 0);
}

TEST_F(SpellInfoTest, EveryErrorEndsWithItsMessage)
{
    // Each text is a single line, so a message that carries a line number shows 1. The last case
    // shows that a note's maximum is checked against its own minimum, which is why that message
    // names 5 and not 0.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"spell", "CVEKSpellInfo::ParseSpellList : BEGIN SPELL expected"},
        {"begin clue end clue", "CVEKSpellInfo:Expected 'spell' (1)"},
        {"begin spell normal list 1 index 1 end spell", "CVEKSpellInfo:Expected 'image' or 'animation' (1)"},
        {"begin spell highlight image index 1 end spell", "CVEKSpellInfo:Expected 'list' (1)"},
        {"begin spell normal image list 1 2 end spell", "CVEKSpellInfo:Expected 'index' (1)"},
        {"begin spell general \"x\" end spell", "CVEKSpellInfo:Expected 'note' (1)"},
        {"begin spell note max 3 \"x\" end spell", "CVEKSpellInfo:Expected 'min' (1)"},
        {"begin spell note min 1 3 \"x\" end spell", "CVEKSpellInfo:Expected 'max' (1)"},
        {"begin spell end clue", "CVEKSpellInfo:Expected 'spell' (1)"},
        {"begin spell title 5 end spell", "CVEKSpellInfo:Expected 'a string' (1)"},
        {"begin spell note min 1 max 3 end spell", "CVEKSpellInfo:Expected 'a string' (1)"},
        {"begin spell normal image list x", "CVEKSpellInfo:Expected a number (1)"},
        {"begin spell normal image list -1 index 0 end spell", "CVEKSpellInfo:Expected a number > 0 (line 1)"},
        {"begin spell normal image list 1 index -4 end spell", "CVEKSpellInfo:Expected a number > 0 (line 1)"},
        {"begin spell note min -2 max 3 \"x\" end spell", "CVEKSpellInfo:Expected a number > 0 (line 1)"},
        {"begin spell note min 5 max 3 \"x\" end spell", "CVEKSpellInfo:Expected a number > 5 (line 1)"},
    };
    for (const auto& entry : cases) {
        WriteTextFile("spellnfo.dat", entry.text);
        // The constructor parses the file, so making the list is enough to raise the error.
        const FatalResult result = CatchFatal([] { CSpellInfoOverParty info("spellnfo.dat"); });
        EXPECT_TRUE(result.raised) << entry.text;
        EXPECT_EQ(result.text, entry.message) << entry.text;
    }
}
