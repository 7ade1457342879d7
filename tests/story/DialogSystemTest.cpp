// The dialog library: its text read with errors named by file and line, the
// questions offered by their flag conditions, the flags a node switches
// reported in order, and the flags saved and read back.
#include "story/DialogSystem.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Dialog 12 covers the flag rules: entering node a sets 40, which its own second question
// requires, and node c sets 42, which hides that question later. Dialog 13 starts at a node with
// neither answer nor questions.
const char kGateDialogs[] = R"(/ The gate keeper.
dialog 12 start a
node a answer "Welcome, traveller." voice "d12_a" set 40
  ask "Who are you?" -> b
  ask "Any work?" if 40 ifnot 42 -> c
  ask "Farewell." -> end
node b answer "I keep the gate." clear 40 set 41
  ask "Back." -> a
node c answer "Kill the rats." set 42 set 43
dialog 13 start silent
node silent
)";

// The library reports flags through a plain function that carries no object, so the running test's
// list is reached through this pointer.
std::vector<std::pair<int32_t, int32_t>>* g_dialogFlagLog = nullptr;

void RecordDialogFlag(int32_t flag, int32_t on)
{
    // There is no null check, so a report may arrive only while a fixture is alive.
    g_dialogFlagLog->push_back({flag, on});
}

class DialogSystemTest : public ::testing::Test {
protected:
    DialogSystemTest() { g_dialogFlagLog = &m_flags; }
    ~DialogSystemTest() override { g_dialogFlagLog = nullptr; }

    // A failed ASSERT here leaves this helper, not the test that called it.
    void LoadGate()
    {
        std::filesystem::create_directories("gate");
        WriteTextFile("gate/dialogs.txt", kGateDialogs);
        ASSERT_TRUE(m_library.LoadDialogSystem("gate", RecordDialogFlag));
    }
    std::vector<std::u16string> Questions() const
    {
        // Collects what is on offer at this moment. The positions are those SelectQuestion takes,
        // so a hidden question shifts the later ones down.
        std::vector<std::u16string> questions;
        for (int32_t i = 0; i < m_library.GetNumQuestions(); ++i)
            questions.emplace_back(m_library.GetQuestion(i));
        return questions;
    }

    TempDir m_dir;
    CKelDialogSystem m_library;
    std::vector<std::pair<int32_t, int32_t>> m_flags;
};

TEST_F(DialogSystemTest, AConversationOffersTheQuestionsWhoseConditionsHoldAndReportsTheFlagsItSwitches)
{
    LoadGate();
    ASSERT_TRUE(m_library.StartDialog(12));
    EXPECT_EQ(std::u16string(m_library.GetAnswerText()), u"Welcome, traveller.");
    EXPECT_STREQ(m_library.GetAnswerSoundName(), "d12_a");
    // Flag 40 is switched on entering node a, before the questions are read, so the work is on
    // offer at once.
    EXPECT_EQ(m_flags, (std::vector<std::pair<int32_t, int32_t>>{{40, 1}}));
    EXPECT_EQ(Questions(), (std::vector<std::u16string>{u"Who are you?", u"Any work?", u"Farewell."}));

    // Question 0 leads to node b, which sets 41 and clears 40. The log shows the set first
    // although the text names the clear first.
    m_library.SelectQuestion(0);
    EXPECT_EQ(std::u16string(m_library.GetAnswerText()), u"I keep the gate.");
    EXPECT_EQ(m_library.GetAnswerSoundName(), nullptr) << "this answer has no voice";
    EXPECT_EQ(m_flags, (std::vector<std::pair<int32_t, int32_t>>{{40, 1}, {41, 1}, {40, 0}}))
        << "sets first, then clears";
    m_library.SelectQuestion(0);
    // Flag 40 set again, but flag 41 is already set: only 40 is reported.
    EXPECT_EQ(m_flags.back(), (std::pair<int32_t, int32_t>{40, 1}));
    // Three reports came before, so a single new one makes four.
    EXPECT_EQ(m_flags.size(), 4u);
    // Question 1 is the offer of work, as 40 is set and 42 is not. It leads to node c, which sets
    // 42 and then 43, leaving 43 last in the log.
    m_library.SelectQuestion(1);
    EXPECT_EQ(m_flags.back(), (std::pair<int32_t, int32_t>{43, 1}));
    EXPECT_EQ(m_library.GetNumQuestions(), 0) << "the last node asks nothing";
    EXPECT_NE(m_library.GetAnswerText(), nullptr);

    // Once 42 is set the work is not offered again.
    ASSERT_TRUE(m_library.StartDialog(12));
    EXPECT_EQ(Questions(), (std::vector<std::u16string>{u"Who are you?", u"Farewell."}));
    // With the work hidden, the farewell has moved from position 2 to 1.
    m_library.SelectQuestion(1);
    EXPECT_EQ(m_library.GetAnswerText(), nullptr) << "the end has no answer";
    EXPECT_EQ(m_library.GetNumQuestions(), 0);
}

TEST_F(DialogSystemTest, OutsideSwitchesSelectionsOutOfRangeAndUnknownDialogs)
{
    LoadGate();
    // The switch comes before the dialog starts and still counts, so flags do not belong to a
    // single conversation.
    m_library.EventChanged(42, 1);
    EXPECT_TRUE(m_flags.empty()) << "the story's own switch is not reported back";
    ASSERT_TRUE(m_library.StartDialog(12));
    EXPECT_EQ(Questions(), (std::vector<std::u16string>{u"Who are you?", u"Farewell."}));
    m_library.EventChanged(42, 0);
    // Clearing 42 brings the hidden question back without a restart, taking the count from 2 to 3.
    EXPECT_EQ(m_library.GetNumQuestions(), 3) << "the conditions are read when asked";
    // With three questions the valid indexes are 0 to 2, so 3 is the first one past the end. A
    // selection out of range leaves the conversation where it was.
    for (int32_t index : {-1, 3, 100})
        m_library.SelectQuestion(index);
    EXPECT_EQ(std::u16string(m_library.GetAnswerText()), u"Welcome, traveller.");
    EXPECT_EQ(m_library.GetQuestion(3), nullptr);

    // A failed start also ends the conversation that was running.
    EXPECT_FALSE(m_library.StartDialog(99));
    EXPECT_EQ(m_library.GetAnswerText(), nullptr);
    EXPECT_EQ(m_library.GetNumQuestions(), 0);
    // The start succeeds here, so a null answer alone does not mean that no conversation is
    // running.
    ASSERT_TRUE(m_library.StartDialog(13));
    EXPECT_EQ(m_library.GetAnswerText(), nullptr) << "a node may leave its answer out";
}

TEST_F(DialogSystemTest, TextIsReadAsUtf8)
{
    // The text holds characters of two, three and four bytes. The last lies beyond 16 bits and
    // becomes a surrogate pair in the UTF-16 result. A quote inside a text is written with a
    // backslash before it.
    ASSERT_TRUE(m_library.LoadText("dialog 1 start a\nnode a answer \"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x94\xA5\"\n"
                                   "  ask \"Say \\\"hi\\\"\" -> end\n",
                                   "utf8"));
    ASSERT_TRUE(m_library.StartDialog(1));
    EXPECT_EQ(std::u16string(m_library.GetAnswerText()), u"Grüß € \U0001F525");
    EXPECT_EQ(std::u16string(m_library.GetQuestion(0)), u"Say \"hi\"");
}

TEST_F(DialogSystemTest, ErrorsNameTheFileAndLineAndLeaveNothingLoaded)
{
    // The number in a message is the line of the statement at fault: a missing start node is
    // reported at its dialog's line, 1, and a question's missing target at the question's line, 3.
    // The two bad UTF-8 answers are a sequence cut short and an overlong one.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"dialog 1 start a\nnode a answer \"open\n", "bad(2): unterminated text"},
        {"node a\n", "bad(1): node outside a dialog"},
        {"dialog 1 start a\n\n  ask \"x\" -> end\n", "bad(3): question outside a node"},
        {"dialog 1 start a\nnode a\n  ask \"x\" -> b\n", "bad(3): the question leads to a missing node"},
        {"dialog 1 start b\nnode a\n", "bad(1): the start node is missing"},
        {"dialog 1 start a\nnode a\ndialog 1 start a\n", "bad(3): dialog number used twice"},
        {"dialog 1 start a\nnode a\nnode a\n", "bad(3): node name used twice"},
        {"dialog x start a\n", "bad(1): expected: dialog <number> start <node>"},
        {"dialog 1 start a\nnode a answer \"\xC3\"\n", "bad(2): the answer is not UTF-8"},
        {"dialog 1 start a\nnode a answer \"\xE0\x80\xAF\"\n", "bad(2): the answer is not UTF-8"},
        {"dialog 1 start a\nnode a set forty\n", "bad(2): expected: answer \"text\", voice \"name\", set or clear "
                                                 "<flag>"},
        {"dialog 1 start a\nnode a\n  ask \"x\" if y -> end\n", "bad(3): a flag is not a number"},
        {"dialog 1 start a\nnode a\n  ask \"x\" end here\n", "bad(3): expected: -> <node>|end"},
        {"talk 1\n", "bad(1): unknown statement"},
    };
    // A good text goes in first, so the first failing case must also drop dialogs that were
    // already loaded.
    ASSERT_TRUE(m_library.LoadText(kGateDialogs, "good"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each case so that the last box shown belongs to this text.
        Boxes().shown.clear();
        EXPECT_FALSE(m_library.LoadText(c.text, "bad"));
        ASSERT_FALSE(ShownBoxTexts(true).empty());
        EXPECT_EQ(ShownBoxTexts(true).back(), c.message);
        EXPECT_EQ(m_library.DialogCount(), 0);
        // Several cases define dialog 1 correctly before their error, yet it must not be
        // startable.
        EXPECT_FALSE(m_library.StartDialog(1));
    }
    Boxes().shown.clear();
    EXPECT_FALSE(m_library.LoadDialogSystem("nowhere", RecordDialogFlag));
    // A file that cannot be opened has no line to name, so the message carries just the path.
    EXPECT_EQ(ShownBoxTexts(true).back(), "nowhere\\dialogs.txt: cannot open");
}

TEST_F(DialogSystemTest, TheFlagsAreSavedAndReadBackAndALoadEndsTheConversation)
{
    LoadGate();
    ASSERT_TRUE(m_library.Save("empty.000")) << "an empty state saves too";
    ASSERT_TRUE(m_library.StartDialog(12));
    // Question 1 leads to node c, so the flags now set are 40 from node a and 42 and 43 from node
    // c.
    m_library.SelectQuestion(1);
    // A flag number may be negative and must survive the save as well.
    m_library.EventChanged(-5, 1);
    ASSERT_TRUE(m_library.Save("flags.000"));

    CKelDialogSystem other;
    // This library is given no function for reports, and starting a dialog that sets a flag must
    // work without one.
    ASSERT_TRUE(other.LoadText(kGateDialogs, "gate"));
    ASSERT_TRUE(other.StartDialog(12));
    ASSERT_TRUE(other.Load("flags.000"));
    EXPECT_EQ(other.GetAnswerText(), nullptr) << "the conversation ended";
    for (int32_t flag : {40, 42, 43, -5})
        EXPECT_TRUE(other.FlagIsSet(flag)) << flag;
    EXPECT_FALSE(other.FlagIsSet(41));
    ASSERT_TRUE(other.Save("again.000"));
    // Saving the loaded flags gives the same bytes, so the file depends on which flags are set and
    // not on how they came to be set.
    EXPECT_EQ(ReadBinaryFile("again.000"), ReadBinaryFile("flags.000"));

    ASSERT_TRUE(other.Load("empty.000"));
    // A load replaces the flags instead of adding to them, so an empty save clears 40.
    EXPECT_FALSE(other.FlagIsSet(40));

    // A damaged file leaves the flags as they were.
    Bytes cut = ReadBinaryFile("flags.000");
    // One missing byte at the end is enough to have the file refused.
    cut.pop_back();
    WriteBinaryFile("cut.000", cut);
    EXPECT_FALSE(m_library.Load("cut.000"));
    EXPECT_FALSE(m_library.Load("missing.000"));
    EXPECT_TRUE(m_library.FlagIsSet(43));
}

} // namespace
