// The clue book's quests and clues: the two-pass reader and each of its
// errors, the compiled reader, the known and solved states with their file
// form, and the quest page's paging through known quests.
#include "menus/QuestList.h"

#include "core/ByteOrder.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The text covers several rules at once: a comment in braces, keywords in capitals, both orders of
// list and index, and a quest that names "rope" before that clue is defined. The last one works
// only because names are collected in a first pass and references are resolved in a second.
constexpr const char* kValidQuests =
    "{ two clues and a quest naming both, one before it is defined }\n"
    "begin clue name \"well\" title \"The well\" description \"Water lies east\" end clue\n"
    "begin quest name \"water\" title \"Fetch water\" description \"The village is thirsty\"\n"
    "  clue \"well\" clue \"rope\" image list 2 index 4 end quest\n"
    "BEGIN CLUE name \"rope\" title \"A rope\" description \"Long enough\" animation index 3 list 1 END CLUE\n";

class QuestListTest : public testing::Test {
protected:
    // Tests call this repeatedly on the same m_list, so a parse has to drop what the previous one
    // left. Otherwise the second picture form below would fail because the name "c" appears twice.
    FatalResult ParseText(const std::string& text)
    {
        WriteTextFile("questlst.tx2", text);
        return CatchFatal([&] { m_list.Parse("questlst.tx2"); });
    }

    TempDir m_dir;
    CQuestList m_list;
};

} // namespace

TEST_F(QuestListTest, ValidFileFillsQuestsAndCluesInFileOrder)
{
    const FatalResult result = ParseText(kValidQuests);
    ASSERT_FALSE(result.raised) << result.text;
    ASSERT_EQ(m_list.QuestCount(), 1);
    ASSERT_EQ(m_list.ClueCount(), 2);
    const TQuestRecord& quest = *m_list.Quest(0);
    EXPECT_EQ(quest.id, 0);
    EXPECT_EQ(quest.title, "Fetch water");
    EXPECT_EQ(quest.description, "The village is thirsty");
    // Clue names are turned into ids, and ids count clues in file order: "well" is 0 and "rope" is
    // 1, although "rope" is defined after the quest.
    EXPECT_EQ(quest.clues, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(quest.visual.kind, kClueVisualImage);
    EXPECT_EQ(quest.visual.list, 2);
    EXPECT_EQ(quest.visual.number, 4);
    EXPECT_EQ(m_list.Clue(1)->id, 1);
    EXPECT_EQ(m_list.Clue(1)->title, "A rope");
    EXPECT_EQ(m_list.Clue(1)->visual.kind, kClueVisualAnimation);
    EXPECT_EQ(m_list.Clue(1)->visual.list, 1);
    EXPECT_EQ(m_list.Clue(1)->visual.number, 3);
    // With two clues, 2 is the first index past the end. An index outside the range gives a null
    // pointer and no fatal error, so callers must check.
    EXPECT_EQ(m_list.Clue(2), nullptr);
    EXPECT_EQ(m_list.Quest(-1), nullptr);
}

TEST_F(QuestListTest, BothPictureOrdersGiveTheSamePicture)
{
    // List and index may come in either order, and "idx" is accepted for "index". All three forms
    // must give list 2 and number 4.
    const char* const forms[] = {"image index 4 list 2", "image list 2 index 4", "image idx 4 list 2"};
    for (const char* form : forms) {
        const FatalResult result = ParseText(std::string("begin clue name \"c\" title \"t\" description \"d\" ") + form +
                                             " end clue");
        ASSERT_FALSE(result.raised) << form << ": " << result.text;
        EXPECT_EQ(m_list.Clue(0)->visual.list, 2) << form;
        EXPECT_EQ(m_list.Clue(0)->visual.number, 4) << form;
    }
}

TEST_F(QuestListTest, AFileOfCluesOnlyParses)
{
    const FatalResult result = ParseText("begin clue name \"c\" title \"t\" description \"d\" end clue");
    ASSERT_FALSE(result.raised) << result.text;
    EXPECT_EQ(m_list.QuestCount(), 0);
    EXPECT_EQ(m_list.ClueCount(), 1);
}

TEST_F(QuestListTest, EveryErrorEndsWithItsMessage)
{
    const std::string clue = "begin clue name \"c\" title \"t\" description \"d\" end clue ";
    const std::string quest = "begin quest name \"q\" title \"t\" description \"d\" ";
    // Each text holds one line, hence the (1) at the end of each message. The table also fixes
    // which error wins. A nameless clue is reported before its missing description, and a repeated
    // name before a missing title. Quests and clues share one set of names, so a quest "c"
    // collides with a clue "c". A negative number is read as a number first and then refused as
    // illegal, while "x" is no number at all.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"clue name \"a\"", "Cluebook:Excepted begin (1)"},
        {"begin", "Cluebook:Unexpected end of file (1)"},
        {"begin thing", "Cluebook:Unknown entity (1)"},
        {"begin clue name \"a\" title \"t\"", "Cluebook:Unexpected eof (1)"},
        {"begin clue name \"a\" name \"b\" end clue", "Cluebook:Clue can have only one name (1)"},
        {"begin quest name \"a\" name \"b\" end quest", "Cluebook:Quest can have only one name (1)"},
        {clue + clue, "Cluebook:Cluename appears twice [c](1)"},
        {clue + "begin quest name \"c\" end quest", "Cluebook:Questname appears twice [c](1)"},
        {"begin clue title \"t\" end clue", "Cluebook:Nameless clue found (1)"},
        {"begin quest title \"t\" end quest", "Cluebook:Nameless quest found (1)"},
        {"begin clue name \"a\" end quest", "Cluebook:missing keyword 'clue' (1)"},
        {"begin quest name \"a\" end clue", "Cluebook:Missing keyword 'quest' (1)"},
        {"begin clue name \"a\" description \"d\" end clue", "Cluebook:Clue does not have a title [a](1)"},
        {"begin clue name \"a\" title \"t\" end clue", "Cluebook:Clue does not have a description [a](1)"},
        {"begin quest name \"a\" description \"d\" end quest", "Cluebook:Quest does not have a title [a](1)"},
        {"begin quest name \"a\" title \"t\" end quest", "Cluebook:Quest does not have a description [a](1)"},
        {"begin clue name 5 end clue", "Cluebook:String expected (1)"},
        {"begin clue name \"a\" title 5 end clue", "Cluebook:String expected (1)"},
        {clue + quest + "clue 7 end quest", "Cluebook:String expected (1)"},
        {"begin clue name \"a\" image list x end clue", "Cluebook:Expected number (1)"},
        {"begin clue name \"a\" image list 2 4 end clue", "Cluebook:Missing keyword 'index' (1)"},
        {"begin clue name \"a\" image index 4 2 end clue", "Cluebook:Missing keyword 'list' (1)"},
        {"begin clue name \"a\" image list -1 index 2 end clue", "Cluebook:Illegal list [-1](1)"},
        {"begin clue name \"a\" animation list 1 index -2 end clue", "Cluebook:Illegal index [-2](1)"},
        {"begin clue name \"a\" image list 1 index 1 animation list 1 index 2 end clue",
         "Cluebook:Clue already has illustration (1)"},
        {"begin clue name \"a\" colour end clue", "Cluebook:Unknown keyword 'colour' (1)"},
        {"begin clue name \"a\" clue \"b\" end clue", "Cluebook:Unknown keyword 'clue' (1)"},
        {clue + "begin quest clue \"c\" name \"q\" title \"t\" description \"d\" end quest",
         "Cluebook:Name must be specified before any clue (1)"},
        {quest + "clue \"zz\" end quest", "Cluebook:Unknown clue zz (1)"},
        {quest + "clue \"q\" end quest", "Cluebook:Trying to use quest q as a clue (1)"},
    };
    for (const auto& entry : cases) {
        const FatalResult result = ParseText(entry.text);
        EXPECT_TRUE(result.raised) << entry.text;
        // The whole message is compared, including the missing space between a bracketed name and
        // the line number.
        EXPECT_EQ(result.text, entry.message) << entry.text;
    }
}

TEST_F(QuestListTest, TheLineNumberIsTheScannersAndAMissingFileIsFatal)
{
    FatalResult result = ParseText("begin clue\nname \"a\"\ntitle \"t\"\nend clue\n");
    EXPECT_EQ(result.text, "Cluebook:Clue does not have a description [a](4)");
    result = CatchFatal([&] { m_list.Parse("none.tx2"); });
    // A file that cannot be found is reported with its own name, without the usual prefix and
    // without a line number.
    EXPECT_EQ(result.text, "none.tx2 : file not found");
}

TEST_F(QuestListTest, CompiledFormReadsQuestsAndCluesAndRefusesOverlongCounts)
{
    WriteTextFile("quests.cmp", "1\n0\nFetch water\nThe village is thirsty\n2\n0\n1\n2\n44\n2\n"
                                "2\n0\nThe well\nWater lies east\n0\n1\nA rope\nLong enough\n1\n3\n1\n");
    ASSERT_TRUE(m_list.ReadCompiled("quests.cmp"));
    ASSERT_EQ(m_list.QuestCount(), 1);
    EXPECT_EQ(m_list.Quest(0)->title, "Fetch water");
    EXPECT_EQ(m_list.Quest(0)->clues, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m_list.Quest(0)->visual.kind, kClueVisualImage);
    EXPECT_EQ(m_list.Quest(0)->visual.handle, 44);
    ASSERT_EQ(m_list.ClueCount(), 2);
    EXPECT_EQ(m_list.Clue(1)->description, "Long enough");
    EXPECT_EQ(m_list.Clue(1)->visual.list, 1);

    // The list still holds the good file when the first damaged one is read, so the zero count
    // below shows that a refused file empties it and does not leave the old quests standing.
    // Counts are checked against what the file can hold, as with 99999 quests in three lines.
    const char* const damaged[] = {
        "99999\n0\nTitle\n",              // more quests than the file has lines
        "1\n0\nT\nD\n2000000000\n",       // a clue count past the file
        "1\n0\nT\nD\n0\n7\n",             // a picture kind that does not exist
        "1\n0\nT\nD\n0\n0\n",             // the clue count missing
        "-1\n",
    };
    for (const char* text : damaged) {
        WriteTextFile("quests.cmp", text);
        EXPECT_FALSE(m_list.ReadCompiled("quests.cmp")) << text;
        EXPECT_EQ(m_list.QuestCount(), 0) << text;
    }
    // Unlike the text reader, the compiled reader answers a missing file with false and raises no
    // fatal error.
    EXPECT_FALSE(m_list.ReadCompiled("missing.cmp"));
}

TEST(QuestStateTest, MarkingAddsFourPairsAndSolvingKeepsThem)
{
    CQuestState state;
    EXPECT_EQ(state.QuestState(3), kQuestUnknown);
    state.MarkQuestKnown(3);
    EXPECT_EQ(state.QuestState(3), kQuestKnown);
    // A new id brings four pairs at once, one in use and three free ones with id -1.
    EXPECT_EQ(state.QuestPairs().size(), 4u);
    state.MarkQuestSolved(3);
    EXPECT_EQ(state.QuestState(3), kQuestSolved);
    // Solving a quest that is already known changes its pair in place, so the count stays at 4.
    EXPECT_EQ(state.QuestPairs().size(), 4u);
    state.MarkQuestKnown(3);
    EXPECT_EQ(state.QuestState(3), kQuestSolved) << "known again does not unsolve";
    state.MarkQuestSolved(1);
    EXPECT_EQ(state.QuestState(1), kQuestSolved);
    // Id 1 adds another four pairs although three were still free. Of the 8 pairs, 6 are now free
    // and fill the indices 0 to 5, which puts the ids 1 and 3 at 6 and 7.
    EXPECT_EQ(state.QuestPairs().size(), 8u);
    // The free pairs sort before the ids.
    EXPECT_EQ(state.QuestPairs()[5].id, -1);
    EXPECT_EQ(state.QuestPairs()[6].id, 1);
    EXPECT_EQ(state.QuestPairs()[7].id, 3);
    // Quests and clues are kept in separate sets, so solving quest 3 says nothing about clue 3.
    EXPECT_EQ(state.ClueState(3), kQuestUnknown);
    // Free pairs carry the id -1 themselves, so asking for -1 must still give unknown.
    EXPECT_EQ(state.QuestState(-1), kQuestUnknown);
}

TEST(QuestStateTest, SaveAndLoadRoundTripAndDamagedStreamsAreRefused)
{
    TempDir dir;
    CQuestState state;
    state.MarkQuestKnown(2);
    state.MarkClueSolved(7);
    FILE* file = std::fopen("state.bin", "wb");
    ASSERT_TRUE(state.Save(file));
    std::fclose(file);
    const Bytes bytes = ReadBinaryFile("state.bin");
    // The quest set and the clue set each take a count of 4 bytes and four pairs of 8 bytes, 36
    // bytes each and 72 in all. The free pairs are written too.
    ASSERT_EQ(bytes.size(), size_t(4 + 4 * 8 + 4 + 4 * 8));
    EXPECT_EQ(Int32At(bytes, 0), 4);

    CQuestState loaded;
    file = std::fopen("state.bin", "rb");
    ASSERT_TRUE(loaded.Load(file));
    std::fclose(file);
    EXPECT_EQ(loaded.QuestState(2), kQuestKnown);
    EXPECT_EQ(loaded.ClueState(7), kQuestSolved);

    Bytes damaged = bytes;
    // The first count now claims 100000 pairs, or 800000 bytes, in a file of 72, and the load has
    // to refuse it.
    PutInt32(damaged, 0, 100000);
    WriteBinaryFile("damaged.bin", damaged);
    file = std::fopen("damaged.bin", "rb");
    EXPECT_FALSE(loaded.Load(file));
    std::fclose(file);
    EXPECT_EQ(loaded.QuestState(2), kQuestKnown) << "a refused stream leaves the sets";
    // Twenty bytes hold the count and two of the four pairs it promises, so the stream ends inside
    // the first set.
    WriteBinaryFile("short.bin", Bytes(bytes.begin(), bytes.begin() + 20));
    file = std::fopen("short.bin", "rb");
    EXPECT_FALSE(loaded.Load(file));
    std::fclose(file);
}

TEST_F(QuestListTest, TheQuestPageStepsThroughKnownQuestsOnlyAndWraps)
{
    std::string text = "begin clue name \"c\" title \"t\" description \"d\" end clue\n";
    // The third quest is called "c2" because the clue above already has the name "c", and a quest
    // may not repeat a clue's name.
    for (const char* name : {"a", "b", "c2", "d"})
        text += std::string("begin quest name \"") + name + "\" title \"t\" description \"d\" end quest\n";
    ASSERT_FALSE(ParseText(text).raised);
    CQuestState state;
    CQuestView view(&m_list, &state);
    // No quest is known yet, so there is no current one, and stepping on must not pick an unknown
    // quest.
    EXPECT_EQ(view.Current(), -1);
    view.Next();
    EXPECT_EQ(view.Current(), -1);
    state.MarkQuestKnown(1);
    state.MarkQuestSolved(3);
    // The view picks up quest 1 without a step or a refresh, because it asks the state through its
    // pointer. List and state must therefore outlive the view.
    EXPECT_EQ(view.Current(), 1);
    view.Next();
    EXPECT_EQ(view.Current(), 3);
    view.Next();
    // Only 1 and 3 can be shown. Going on from 3 wraps to 1, and going back from 1 wraps to 3. A
    // solved quest counts as known here.
    EXPECT_EQ(view.Current(), 1);
    view.Previous();
    EXPECT_EQ(view.Current(), 3);
    view.Refresh();
    EXPECT_EQ(view.FrameCounter(), 1);
}
