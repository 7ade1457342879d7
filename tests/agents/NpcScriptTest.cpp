/*
 * Exercises the agent script compiler: text lines become opcode-led runs of 16-bit words, which
 * are then joined into a program, resolved, edited and converted for saving. Single lines go
 * through a helper on one shared agent, while whole scripts are read from files the tests write.
 * Labels and statement numbers end up as word positions, so the expected arrays depend on the
 * length of the statements before them. Warnings are read back from recorded message boxes and
 * fatal errors through a catching helper; the last test checks the keyword table without an agent.
 */
#include "AgentFixture.h"

#include "agents/AgentLoading.h"
#include "agents/NpcScript.h"
#include "agents/AlignmentManager.h"
#include "shell/AgentWiring.h"
#include "rules/Statistics.h"

#include <cstddef>
#include <cstring>

namespace {

using Words = std::vector<int16_t>;

class NpcScriptTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        m_alignments.NewAlignment("Good");
        m_alignments.NewEntity("Villagers");
        // The global points into this fixture, so TearDown has to reset it before m_alignments is
        // destroyed.
        g_AlignmentManager = &m_alignments;
        m_class = AddMonsterClass();
        m_bob = m_manager.AddAgent("Bob", m_class);
        // The order of these four matters: a `!` line stores its variable by number, counted from
        // 0 in the order of adding, so Bob's target is 2 and Ann's is 3. The values of walk and
        // flee, 1 and 4, are what the name lookups put into the words.
        m_manager.Variables.Add("walk", "actions", 1);
        m_manager.Variables.Add("flee", "tactics", 4);
        m_manager.Variables.Add("Bob", "target", 0);
        m_manager.Variables.Add("Ann", "target", 0);
    }
    void TearDown() override
    {
        g_AlignmentManager = nullptr;
        AgentFixture::TearDown();
    }
    CAgent& Bob() { return *m_manager.GetAgent(m_bob); }
    // The words of one line, parsed at `position`.
    Words Parse(const char* line, int32_t position = 0)
    {
        // The longest statements parsed here, say and log, fill these 64 words exactly.
        int16_t words[64] = {};
        const int32_t count = Bob().ParseScriptLine(line, words, position);
        // Zero and negative counts both become an empty list, so a test that has to see -1 calls
        // ParseScriptLine itself.
        return count > 0 ? Words(words, words + count) : Words{};
    }

    CAlignmentManager m_alignments;
    int32_t m_class = 0;
    int32_t m_bob = 0;
};

} // namespace

TEST_F(NpcScriptTest, LinesCompileToTheirWords)
{
    const int32_t villagers = m_alignments.FindAlignment("Villagers")->Id;
    struct Case {
        const char* line;
        Words words;
        const char* warning; // null: none
    };
    // A failed lookup ends in one of two ways: `change action to fly` and `set treasure Gold` warn
    // but still yield words, with 0 or -1 as the operand, while an unknown agent, location or
    // alignment drops the whole line. `be moody 3` gains a trailing -1 that its text does not
    // hold. A variable reference takes two words, low word first, so number 3 is written as 3, 0.
    const Case cases[] = {
        {"wait 5 frames", {4, 5, 5}, nullptr},
        {"WAIT 5 Frames", {4, 5, 5}, nullptr},
        {"move to coords 100,-200", {10, 100, -200}, nullptr},
        {"set loop point", {12}, nullptr},
        {"be moody 3", {27, 3, -1}, nullptr},
        {"sleep type is 1 position is 2,3,4 cell is 5,6", {52, 1, 2, 3, 4, 5, 6}, nullptr},
        {"set sight 7", {23, 7}, nullptr},
        {"set walk speed 3", {65, 3}, nullptr},
        {"kitchen is at cell 8,9", {59, 8, 9}, nullptr},
        {"change action to 7", {3, 7}, nullptr},
        {"change action to walk", {3, 1}, nullptr},
        {"change action to fly", {3, 0}, "Don't know what to do with fly"},
        {"set tactics 2,flee", {99, 2, 4}, nullptr},
        {"set behavior 6", {85, 6}, nullptr},
        {"attack bob", {91, 0}, nullptr},
        {"attack Nobody", {}, "Unknown agent Nobody in attack agent"},
        {"follow npc Nobody", {}, "Unknown agent Nobody in follow for agent Bob"},
        {"cast spell 12 on Bob", {80, 12, 0}, nullptr},
        {"set alignment villagers", {14, int16_t(villagers), 0}, nullptr},
        {"set alignment Nobody", {}, "Alignment Nobody not found !!!"},
        {"set alignment Good", {}, "The alignment Good of npc Bob is not an entity; the command has been ignored"},
        {"set treasure Gold", {115, -1}, "Warning - treasuretype for Bob id Gold is unknown"},
        {"move to Inn", {}, "Unknown location Inn"},
        {"set armor 5", {}, "Syntax error set armor 5 for agent Bob"},
        {"obsolete", {}, "Syntax error obsolete for agent Bob"},
        {"say hello there you", {}, "Syntax error say hello there you for agent Bob"},
        {"// wait 5 frames", {}, nullptr},
        {"", {}, nullptr},
        {"!attack target,Ann", {102, 3, 0}, nullptr},
        {"!move to npc target,Bob", {101, 2, 0}, nullptr},
        {"end preprocess", {103}, nullptr},
        {"visible 1", {107, 1}, nullptr},
        {"add 3 instances of object 9 to inventory", {105, 3, 9}, nullptr},
        {"set object Key visibility 1", {}, "Object Key not found in make object invisible for agent Bob"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that a warning is compared only with the line that raised it.
        Boxes().shown.clear();
        EXPECT_EQ(Parse(c.line), c.words) << c.line;
        EXPECT_EQ(ShownBoxTexts(true), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << c.line;
    }
    // All rows parse on the same Bob, so this reads the flag as the whole table left it.
    EXPECT_NE(Bob().ExtraFlags & XF_Preprocess, 0u);
    int16_t words[64];
    // The end of a script is reported as -1, which Parse would turn into an empty list.
    EXPECT_EQ(Bob().ParseScriptLine("end npc", words, 0), -1);
    // An unknown variable on a `!` line is fatal, unlike the unknown names in the table, which
    // only warn.
    EXPECT_EQ(CatchFatal([&] { Parse("!attack target,Carl"); }).text,
              "Unsafe agent script operation. !attack target,Carl has unknown variable.");
}

// These statements take effect while they are parsed and add no words to the program, so each one
// is checked by its empty result and by the agent's state afterwards.
TEST_F(NpcScriptTest, ParseTimeStatementsChangeTheAgent)
{
    EXPECT_EQ(Parse("set fightspeed 6"), Words{});
    EXPECT_EQ(Parse("set aiclass 3"), Words{});
    EXPECT_EQ(Parse("set ai parameter 11"), Words{});
    EXPECT_EQ(Parse("set strong"), Words{});
    EXPECT_EQ(Parse("set region sensitive"), Words{});
    EXPECT_EQ(Parse("has magic"), Words{});
    EXPECT_EQ(Parse("set level 7"), Words{});
    EXPECT_EQ(Parse("set gain 4"), Words{});
    EXPECT_EQ(Parse("set intelligence 9"), Words{});
    EXPECT_EQ(Parse("name Robert"), Words{});
    CAgent& bob = Bob();
    EXPECT_EQ(bob.ClassValues.FightSpeed, 6);
    EXPECT_EQ(bob.ClassValues.AiClass, 3);
    EXPECT_EQ(bob.ClassValues.AiParameter, 11);
    // Masking with both bits and comparing with both fails if either is missing; a plain non-zero
    // test would pass with one.
    EXPECT_EQ(bob.ExtraFlags & (XF_ClassMark | XF_RegionSensitive), uint32_t(XF_ClassMark | XF_RegionSensitive));
    ASSERT_NE(bob.m_magic, nullptr);
    EXPECT_EQ(bob.m_magic->agent, &bob);
    EXPECT_EQ(bob.m_statistics->Level, 7);
    // The cast to a reference throws if the statistics are of another type, so this line checks
    // the type as well as the value.
    EXPECT_EQ(dynamic_cast<CMonsterStatistics&>(*bob.m_statistics).Gain, 4) << "monster statistics take the gain";
    EXPECT_EQ(bob.m_name, "Robert");
    EXPECT_TRUE(Boxes().shown.empty());

    // A character takes intelligence but not the gain.
    const int32_t hero = m_manager.AddAgent("Hero", AddMonsterClass("set as player\n"));
    CAgent& character = *m_manager.GetAgent(hero);
    // The static_cast below relies on this, so the test stops here if it does not hold.
    ASSERT_TRUE(character.m_statistics->IsCharacter());
    int16_t words[64];
    character.ParseScriptLine("set intelligence 9", words, 0);
    character.ParseScriptLine("set gain 4", words, 0);
    EXPECT_EQ(static_cast<CCharacterStatistics&>(*character.m_statistics).Intelligence, 9);
    // Character statistics hold no gain; the line leaves them characters.
    EXPECT_TRUE(character.m_statistics->IsCharacter());

    // A level past the bound is held at it, with a warning.
    for (const auto& [line, level] : {std::pair{"set level 50000", 1000}, {"set level -3", 0}}) {
        Boxes().shown.clear();
        EXPECT_EQ(Parse(line), Words{});
        EXPECT_EQ(Bob().m_statistics->Level, level) << line;
        // The base level is held at the same bound as the level.
        EXPECT_EQ(Bob().m_statistics->BaseLevel, level) << line;
        ASSERT_EQ(Boxes().shown.size(), 1u) << line;
        EXPECT_NE(Boxes().shown[0].text.find("out of range"), std::string::npos) << line;
    }
}

TEST_F(NpcScriptTest, SayKeepsSixtyOneCharacters)
{
    const std::string text61(61, 'a');
    const Words said = Parse(("say \"" + text61 + "\"").c_str());
    ASSERT_EQ(said.size(), 64u);
    EXPECT_EQ(said[0], kOpSay);
    // Each script word carries two characters; the extra one is for the terminator.
    char text[2 * kScriptTextWords + 1];
    ScriptText(said.data(), text);
    EXPECT_EQ(std::string(text), text61);
    // Even a two-letter text takes the full length, so the size of the statement does not depend
    // on its text.
    EXPECT_EQ(Parse("log hi").size(), 64u);
    EXPECT_TRUE(Boxes().shown.empty());

    for (const char* keyword : {"say", "log"}) {
        // One character past the limit, in quotes; the next line goes past it without quotes.
        EXPECT_EQ(Parse((std::string(keyword) + " \"" + std::string(62, 'b') + "\"").c_str()), Words{}) << keyword;
        EXPECT_EQ(Parse((std::string(keyword) + " " + std::string(70, 'c')).c_str()), Words{}) << keyword;
    }
    EXPECT_TRUE(Boxes().shown.empty()) << "a long text drops its line silently";
}

TEST_F(NpcScriptTest, GotoFindsOnlyEarlierLabels)
{
    EXPECT_EQ(Parse("goto top", 0), Words{});
    EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{"Unknown label top for npc Bob"});
    // A label yields no words; it only records the position passed in, which a later goto then
    // copies as its operand.
    EXPECT_EQ(Parse("label Top", 5), Words{});
    EXPECT_EQ(Bob().FindLabel("TOP"), 5);
    EXPECT_EQ(Bob().LabelCount, 1);
    EXPECT_EQ(Parse("goto top", 9), (Words{kOpGoto, 5}));
    Bob().ClearLabels();
    EXPECT_EQ(Bob().FindLabel("top"), -1);
}

TEST_F(NpcScriptTest, ReadScriptAppendsAndResolvesStatementNumbers)
{
    WriteTextFile("script.txt", "set loop point\r\n"
                                "wait 2 frames\n"
                                "label again\n"
                                "reset animation\n"
                                "goto again\n"
                                "goto label 3\n"
                                "remove 0\n"
                                "end npc\n"
                                "wait 9 frames\n");
    CAgent& bob = Bob();
    // The word already in the program shifts everything read afterwards by one and counts as
    // statement 0, so `goto label 3` means the reset at word 5, not the goto behind it.
    bob.m_program = {6};
    bob.ProgramCounter = 1;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("script.txt", "r"), std::fclose);
    bob.ReadScript(file.get());
    // Has to follow ReadScript: it replaces statement numbers by word positions, which depend on
    // the lengths of the statements read.
    bob.ResolveLineNumbers();
    // Words from 1 on: set loop point, wait, reset (label at 5), goto 5,
    // goto label -> statement 3 (position 5), remove 0.
    EXPECT_EQ(bob.m_program, (Words{6, 12, 4, 2, 2, 6, kOpGoto, 5, kOpGotoLabel, 5, kOpRemove, 0}));
    EXPECT_EQ(bob.ProgramSize, 12);
    EXPECT_EQ(bob.ProgramCounter, 0);
    EXPECT_EQ(bob.WordPositionOfStatement(0), 0);
    EXPECT_EQ(bob.WordPositionOfStatement(4), 6);
    char rest[64];
    ASSERT_NE(std::fgets(rest, sizeof rest, file.get()), nullptr);
    EXPECT_STREQ(rest, "wait 9 frames\n") << "reading stops behind end npc";
}

TEST_F(NpcScriptTest, TooLongScriptIsRefusedWithItsLine)
{
    std::string script;
    for (int i = 0; i < 70; ++i)
        script += "say \"line " + std::to_string(i) + "\"\n";
    script += "end npc\n";
    WriteTextFile("long.txt", script);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("long.txt", "r"), std::fclose);
    Bob().ReadScript(file.get());
    EXPECT_EQ(Bob().m_program.size(), 64u * 64u);
    ASSERT_EQ(Boxes().shown.size(), 6u);
    EXPECT_EQ(ShownBoxTexts(true)[0], "Script of agent Bob is too long; refused line: say \"line 64\"");
}

TEST_F(NpcScriptTest, EditingMovesJumpTargetsAndLoopPoint)
{
    CAgent& bob = Bob();
    // goto 6, goto label 3, then five one-word statements.
    const Words program = {kOpGoto, 6, kOpGotoLabel, 3, 6, 6, 6, 6, 6};
    bob.m_program = program;
    // Assigning m_program does not touch ProgramSize, so the test sets it; the editing calls then
    // keep the two in step.
    bob.ProgramSize = int16_t(program.size());
    bob.LoopPoint = 4;
    const int16_t bored[] = {29};
    bob.InsertProgramLine(4, bored);
    // The target 6 lies behind the insertion at 4 and moves to 7, while 3 lies before it and
    // stays. The loop point, exactly at 4, moves along with its statement.
    EXPECT_EQ(bob.m_program, (Words{kOpGoto, 7, kOpGotoLabel, 3, 29, 6, 6, 6, 6, 6}));
    EXPECT_EQ(bob.LoopPoint, 5);
    EXPECT_EQ(bob.ProgramSize, 10);

    bob.RemoveProgramLine(4);
    EXPECT_EQ(bob.m_program, program);
    EXPECT_EQ(bob.LoopPoint, 4);
    EXPECT_EQ(bob.ProgramSize, 9);

    // A target at the removed statement names the one that follows it.
    bob.RemoveProgramLine(6);
    EXPECT_EQ(bob.m_program, (Words{kOpGoto, 6, kOpGotoLabel, 3, 6, 6, 6, 6}));
    const int16_t follow[] = {kOpFollowLeader};
    bob.InsertProgramLine(0, follow);
    // With the insertion at the very front, both targets and the loop point move up by one.
    EXPECT_EQ(bob.m_program, (Words{kOpFollowLeader, kOpGoto, 7, kOpGotoLabel, 4, 6, 6, 6, 6}));
    EXPECT_EQ(bob.LoopPoint, 5);
}

TEST_F(NpcScriptTest, VariableReferencesSurviveSaveNumbers)
{
    const Words attack = Parse("!attack target,Ann");
    CAgent& bob = Bob();
    bob.m_program = attack;
    // Converting for writing leaves the words as they were, since the parsed line already holds
    // the save number.
    bob.ConvertScriptPointersForWriting();
    EXPECT_EQ(bob.m_program, attack);
    bob.ConvertScriptPointersFromReading();
    TVarsEntry* entry = nullptr;
    ASSERT_TRUE(m_manager.Variables.FindBySaveNumber(ScriptLong(&bob.m_program[1]), &entry));
    EXPECT_STREQ(entry->Name(), "Ann");
    // No variable has number 77, so reading has to end in a fatal error rather than keep a
    // dangling reference.
    PutScriptLong(&bob.m_program[1], 77);
    EXPECT_EQ(CatchFatal([&] { bob.ConvertScriptPointersFromReading(); }).text,
              "Failed to retrieve agent variable id 77");

    // A program from a save that ends inside a statement: the walk stops
    // before it and reads nothing past the end.
    for (size_t cut = 1; cut < attack.size(); ++cut) {
        bob.m_program = Words(attack.begin(), attack.end() - std::ptrdiff_t(cut));
        // Asks the vector to drop its spare capacity, so that a read past the end would leave the
        // allocation instead of finding the old words.
        bob.m_program.shrink_to_fit();
        EXPECT_FALSE(CatchFatal([&] { bob.ConvertScriptPointersFromReading(); }).raised) << cut;
        bob.ResolveLineNumbers();
        EXPECT_EQ(bob.m_program, Words(attack.begin(), attack.end() - std::ptrdiff_t(cut))) << cut;
    }
}

TEST(NpcScriptTable, LengthsAndPatterns)
{
    EXPECT_STREQ(ScriptKeywordPattern(0), "name $");
    EXPECT_STREQ(ScriptKeywordPattern(123), "set strong");
    // Index 123 is the last pattern; the one after it gives null, and an opcode of -1 has length
    // 0.
    EXPECT_EQ(ScriptKeywordPattern(124), nullptr);
    EXPECT_EQ(ScriptStatementLength(kOpSay), 64);
    EXPECT_EQ(ScriptStatementLength(52), 7);
    EXPECT_EQ(ScriptStatementLength(74), 3);
    EXPECT_EQ(ScriptStatementLength(-1), 0);
    int16_t words[2];
    // The value does not fit one word, so both halves and the sign have to survive: -70000 is -2 *
    // 65536 + 61072.
    PutScriptLong(words, -70000);
    EXPECT_EQ(ScriptLong(words), -70000);
}
