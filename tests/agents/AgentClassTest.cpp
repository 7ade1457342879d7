/*
 * Class definition lines are run through the parser and the outcome is compared with what the game
 * should hold: fields, action records, message boxes, fatal texts and saved bytes. Single lines go
 * through Parse, which builds a fresh class and runs the setup lines before the tested one; whole
 * blocks go through ReadClass, which also covers the work done at the end of a block. The action
 * that later lines refer to lives in the global g_CurrentClassAction, so it outlasts a class and
 * the order of lines and blocks matters. Message boxes gather in Boxes() until cleared, which is
 * why tests clear them before counting.
 */
#include "AgentFixture.h"

#include "agents/AlignmentManager.h"
#include "core/Config.h"
#include "core/ParseSentence.h"
#include "core/SaveStream.h"
#include "objects/TreasureManager.h"
#include "rules/Statistics.h"

#include <functional>
#include <vector>

namespace {

const TClassValues& V(const CAgentClass& c)
{
    return c.agentTemplate;
}

// The record is dereferenced unchecked, so the class must own statistics. "set as player" replaces
// the record: fetch it again after such a line instead of keeping the reference.
const CStatistics& S(const CAgentClass& c)
{
    return *c.statistics;
}

// A cast to a reference throws std::bad_cast when the class holds the other kind of record, so a
// check on the wrong kind fails at once and reads no foreign fields.
const CMonsterStatistics& M(const CAgentClass& c)
{
    return dynamic_cast<const CMonsterStatistics&>(*c.statistics);
}

// Needs "set as player" to have run first, since a class starts with monster statistics and the
// cast would throw.
const CCharacterStatistics& Ch(const CAgentClass& c)
{
    return dynamic_cast<const CCharacterStatistics&>(*c.statistics);
}

// True when a direction line such as "walk 8" gave slot 1 a list of exactly eight entries of -1,
// meaning no animation yet, and also made slot 1 the current action. The second half matters
// because lines like "set looping 1" name no action of their own.
bool Directions(const CAgentClass& c, int slot, int count)
{
    const TActionRecord& a = c.actions[slot];
    return a.hasList && a.directionCount == count && a.animations == std::vector<int32_t>(size_t(count), -1) &&
           g_CurrentClassAction == slot;
}

class AgentClassTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        // The game's alignments, "Good" the third made; its treasure
        // tables, "Gold" the third.
        for (const char* name : {"Evil", "Wild", "Good"})
            m_alignments.NewAlignment(name);
        // The global points into this fixture object, so it is valid only between here and
        // TearDown.
        g_AlignmentManager = &m_alignments;
        // The id is asked for by name after the alignments are made, so the checks don't depend on
        // how ids are numbered.
        s_good = AlignmentIdOfName("Good");
        std::filesystem::create_directories("dat/treasure");
        // One small table file serves all three names; the tests need only the order of the list,
        // not different contents.
        WriteTextFile("dat/treasure/coins.txt", "range 1,1\ntable t,1\nsub a,0,min 1,max 1\nimage 1\n");
        std::string list;
        for (const char* name : {"Copper", "Silver", "Gold"})
            list += std::string("treasure id ") + name + " file dat\\treasure\\coins.txt\n";
        WriteTextFile("dat/treasure/list.dat", list);
        g_TreasureManager.Clear();
        ASSERT_TRUE(g_TreasureManager.LoadList(kTreasureListFile));
        // Keyword 76 expects index 2 for "Gold". A fatal failure here keeps the test body from
        // running on a wrong list.
        ASSERT_EQ(g_TreasureManager.FindTable("Gold"), 2);
    }
    void TearDown() override
    {
        g_TreasureManager.Clear();
        // Cleared before m_alignments is destroyed with the fixture, otherwise the global would
        // dangle into the next test.
        g_AlignmentManager = nullptr;
        AgentFixture::TearDown();
    }

    // The class after the setup lines and the line.
    std::unique_ptr<CAgentClass> Parse(const char* setup, const char* line)
    {
        auto c = std::make_unique<CAgentClass>();
        c->name = "Test";
        // Gives "has action" lines a name to look up; with an empty one they end in a fatal error,
        // so the test for that error calls ParseLine itself.
        c->animationName = "man";
        std::string lines = setup;
        size_t start = 0;
        // Splits the setup at line breaks; the last line needs none. "set as player\nset armor 5"
        // breaks at 13, goes on at 14, then takes the rest. An empty setup runs no line, and a
        // closing break adds no blank one.
        while (start < lines.size()) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos)
                end = lines.size();
            // The result is dropped, so a setup line that is ignored or refused goes unnoticed
            // here and shows up only in the later checks.
            c->ParseLine(lines.substr(start, end - start).c_str());
            start = end + 1;
        }
        // ParseLine answers 0 at the end of a block and 1 to go on. Lines that are refused or
        // unknown also answer 1: a bad line doesn't stop the block.
        EXPECT_EQ(c->ParseLine(line), std::string(line) == "end class" ? 0 : 1);
        return c;
    }

    // Static so that the checks in the keyword table, lambdas without a capture, can read it.
    // SetUp fills it anew for each test.
    static inline int32_t s_good = -1;
    CAlignmentManager m_alignments;

    std::vector<uint8_t> Saved(const CAgentClass& c)
    {
        FILE* file = std::fopen("class.sav", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        c.Save(stream);
        // Closed before reading back, so that buffered bytes reach the file. The file stays on
        // disk, and the load test opens it again under the same name.
        std::fclose(file);
        return ReadBinaryFile("class.sav");
    }
};

using Check = std::function<bool(const CAgentClass&)>;

// One row of the keyword table: the pattern's number, lines to run beforehand, the line under test
// and what must hold for the class afterwards.
struct KeywordCase {
    int keyword;
    const char* setup;
    const char* line;
    Check check;
};

// Setup for keywords that write character statistics: on a monster's record they have no effect
// and the cast in Ch would throw.
const char* kPlayer = "set as player";

} // namespace

TEST_F(AgentClassTest, EveryKeywordPatternHasItsEffect)
{
    // The symbols must exist before the table runs: keywords 59 and 61 turn "Melee" into 7 and
    // "Guard" into 5.
    m_manager.AddSymbol("tactics", "Melee", 7);
    m_manager.AddSymbol("behavior", "Guard", 5);
    // The array is sized by kKeywordCount: a row too many doesn't compile, and a missing one
    // leaves a zeroed case with a null line, so a new keyword needs its row. Some expectations are
    // less plain. Keywords 25 and 26 are accepted yet leave the damage pair at 0. Spell 54 lands
    // in word 54 / 32 = 1 at bit 54 - 32 = 22. "set clothing char wx" keeps just the first letter.
    // "end class" has an empty check because its effect tested here is the 0 that Parse expects.
    const KeywordCase cases[kKeywordCount] = {
        {0, "", "name Orc", [](const CAgentClass& c) { return c.name == "Orc"; }},
        {1, "", "walk 8", [](const CAgentClass& c) { return Directions(c, 1, 8); }},
        {2, "", "still 9", [](const CAgentClass& c) { return Directions(c, 0, 9); }},
        {3, "", "fight 5", [](const CAgentClass& c) { return Directions(c, 2, 5); }},
        {4, "", "hit 1", [](const CAgentClass& c) { return Directions(c, 3, 1); }},
        {5, "", "die 9", [](const CAgentClass& c) { return Directions(c, 4, 9); }},
        {6, "", "magic 5", [](const CAgentClass& c) { return Directions(c, 5, 5); }},
        {7, "", "end class", [](const CAgentClass&) { return true; }},
        {8, "", "set alignment Good", [](const CAgentClass& c) { return c.alignment == s_good; }},
        {9, "", "set hitpoints 20 30", [](const CAgentClass& c) { return V(c).HitPoints[0] == 20 && V(c).HitPoints[1] == 30; }},
        {10, "", "set aiclass 3", [](const CAgentClass& c) { return V(c).AiClass == 3; }},
        {11, "", "set fightwalkspeed 6", [](const CAgentClass& c) { return V(c).FightWalkSpeed == 6; }},
        {12, "", "set fightspeed 12", [](const CAgentClass& c) { return V(c).FightSpeed == 12 && V(c).FightSpeedCounter == 12; }},
        {13, "", "set attack 14", [](const CAgentClass& c) { return S(c).BaseOffense == 14; }},
        {14, "", "set defense 15", [](const CAgentClass& c) { return S(c).BaseDefense == 15; }},
        {15, "", "set sight 16", [](const CAgentClass& c) { return S(c).BaseSight == 16; }},
        {16, "", "set hearing 17", [](const CAgentClass& c) { return S(c).BaseHearing == 17; }},
        {17, "", "fightstill 9", [](const CAgentClass& c) { return Directions(c, 6, 9); }},
        {18, "", "secondstill 9", [](const CAgentClass& c) { return Directions(c, 7, 9); }},
        {19, "", "shootstill 5", [](const CAgentClass& c) { return Directions(c, 8, 5); }},
        {20, "", "shoot 5", [](const CAgentClass& c) { return Directions(c, 9, 5); }},
        {21, "", "set head 21", [](const CAgentClass& c) { return V(c).ImageIndices[0] == 21; }},
        {22, "", "set shield 22", [](const CAgentClass& c) { return V(c).ImageIndices[1] == 22; }},
        {23, "", "set status 23", [](const CAgentClass& c) { return V(c).ImageIndices[2] == 23; }},
        {24, "", "set armor 24", [](const CAgentClass& c) { return M(c).Armor == 24; }},
        {25, "", "set weapon damage 25", [](const CAgentClass& c) { return V(c).DamageFirst == 0; }},
        {26, "", "set weapon dice 26", [](const CAgentClass& c) { return V(c).DamageSecond == 0; }},
        {27, "", "set magicspeed 27", [](const CAgentClass& c) { return V(c).MagicSpeed == 27 && V(c).MagicSpeedCounter == 27; }},
        {28, kPlayer, "set dexterity 28", [](const CAgentClass& c) { return Ch(c).BaseDexterity == 28; }},
        {29, kPlayer, "set strength 29", [](const CAgentClass& c) { return Ch(c).BaseStrength == 29; }},
        {30, kPlayer, "set intelligence 30", [](const CAgentClass& c) { return Ch(c).BaseIntelligence == 30; }},
        {31, kPlayer, "set stamina 31",
         [](const CAgentClass& c) {
             // Current and maximum stamina follow the base values straight away, without waiting
             // for the end of the block.
             const auto& ch = Ch(c);
             return ch.BaseMaxStamina == 31 && ch.BaseStamina == 31 && ch.Stamina == 31 && ch.MaxStamina == 31;
         }},
        {32, "set level 4", "set as player",
         [](const CAgentClass& c) { return V(c).isMonster == 0 && c.statistics->IsCharacter() && S(c).BaseLevel == 0; }},
        {33, "", "set level 33", [](const CAgentClass& c) { return S(c).BaseLevel == 33; }},
        {34, kPlayer, "set experience 34", [](const CAgentClass& c) { return Ch(c).BaseExperience == 34; }},
        {35, "", "sleep 5,1", [](const CAgentClass& c) { return Directions(c, 10, 5); }},
        {36, "", "set blood 36", [](const CAgentClass& c) { return V(c).ImageIndices[3] == 36; }},
        {37, "", "set mana 37", [](const CAgentClass& c) { return S(c).BaseMaxMana == 37 && S(c).BaseMana == 37; }},
        {38, "", "fightwalk 9", [](const CAgentClass& c) { return Directions(c, 11, 9); }},
        {39, "", "run 9", [](const CAgentClass& c) { return Directions(c, 12, 9); }},
        {40, "", "fightrun 9", [](const CAgentClass& c) { return Directions(c, 13, 9); }},
        {41, "", "set walk speed 6", [](const CAgentClass& c) { return c.walkSpeed == 6; }},
        {42, "", "set trade 42", [](const CAgentClass& c) { return V(c).ImageIndices[4] == 42; }},
        {43, "", "chair 5", [](const CAgentClass& c) { return Directions(c, 14, 5); }},
        {44, "", "set gain 44", [](const CAgentClass& c) { return M(c).InternalGain == 44; }},
        {45, "", "set weapon animation 45", [](const CAgentClass& c) { return V(c).LauncherKind == 45; }},
        {46, "", "set clothing char wx", [](const CAgentClass& c) { return c.clothingChar == 'w'; }},
        {47, "walk 8", "set action parameter 47", [](const CAgentClass& c) { return c.actions[1].actionParameter == 47; }},
        {48, "", "set slow motion", [](const CAgentClass& c) { return c.slowMotion == 1; }},
        {49, "", "set ai parameter 49", [](const CAgentClass& c) { return V(c).AiParameter == 49; }},
        {50, "", "set run away level 50", [](const CAgentClass& c) { return V(c).Runaway == 50; }},
        {51, "", "no shadow", [](const CAgentClass& c) { return c.classFlags == kClassNoShadow; }},
        {52, "", "set fight steps 52", [](const CAgentClass& c) { return V(c).FightWalkSteps == 52; }},
        {53, "", "set spell level 53,7", [](const CAgentClass& c) { return V(c).SpellLevels[53] == 7 && V(c).SpellLevels[52] == 1; }},
        {54, "", "set spell knowledge 54",
         [](const CAgentClass& c) { return V(c).SpellKnowledge[1] == 1u << 22 && V(c).SpellLearned[1] == 1u << 22; }},
        {55, "", "appear 5", [](const CAgentClass& c) { return Directions(c, 15, 5); }},
        {56, "", "special 9", [](const CAgentClass& c) { return Directions(c, 16, 9); }},
        {57, "", "set flying", [](const CAgentClass& c) { return c.classFlags == kClassFlying; }},
        {58, "", "second fight 9", [](const CAgentClass& c) { return Directions(c, 17, 9); }},
        {59, "", "set tactics Melee,-3", [](const CAgentClass& c) { return c.tactics[0] == 7 && c.tactics[1] == -3; }},
        {60, "", "set power hit", [](const CAgentClass& c) { return c.classFlags == kClassPowerHit; }},
        {61, "", "set behavior Guard,1,2,3",
         [](const CAgentClass& c) {
             // The symbol's value takes the first place and the three numbers follow in the order
             // written.
             return c.behaviours[0] == 5 && c.behaviours[1] == 1 && c.behaviours[2] == 2 && c.behaviours[3] == 3;
         }},
        {62, "", "set magic color 1,2,3",
         [](const CAgentClass& c) { return c.magicColour[0] == 1 && c.magicColour[1] == 2 && c.magicColour[2] == 3; }},
        {63, "", "has action walk",
         [](const CAgentClass& c) {
             // Unlike "walk 8", this line takes real animation numbers from the character index
             // under the name "man": 5 directions starting at 200 give 200 to 204.
             return c.actions[1].animations == std::vector<int32_t>{200, 201, 202, 203, 204} &&
                    c.actions[1].directionCount == 5 && g_CurrentClassAction == 1;
         }},
        {64, "", "set animation name \"Big Man\"", [](const CAgentClass& c) { return c.animationName == "Big Man"; }},
        {65, "", "borrow action fight from \"sword swing\"",
         [](const CAgentClass& c) {
             // The animations come from another name's entry, here "sword swing", but fill this
             // class's own fight slot: 9 directions from 300 end at 308.
             return c.actions[2].directionCount == 9 && c.actions[2].animations[0] == 300 &&
                    c.actions[2].animations[8] == 308 && g_CurrentClassAction == 2;
         }},
        {66, "", "set death fx 66", [](const CAgentClass& c) { return c.deathFx == 66; }},
        {67, "still 9", "set looping 1", [](const CAgentClass& c) { return c.actions[0].looping == 1; }},
        {68, "", "set death transmute 68", [](const CAgentClass& c) { return c.deathTransmute == 68; }},
        {69, "", "set agent light torch", [](const CAgentClass& c) { return c.agentLight == -1; }},
        {70, "", "set resistance to lightning 70", [](const CAgentClass& c) { return S(c).BaseResistanceToLightning == 70; }},
        {71, "", "set resistance to fire 71", [](const CAgentClass& c) { return S(c).BaseResistanceToFire == 71; }},
        {72, "", "set resistance to poison 72", [](const CAgentClass& c) { return S(c).BaseResistanceToPoison == 72; }},
        {73, "", "set resistance to spirit 73", [](const CAgentClass& c) { return S(c).BaseResistanceToSpirit == 73; }},
        {74, "", "set fight range 74", [](const CAgentClass& c) { return c.fightRange == 74; }},
        {75, "hit 1", "set start frame 3", [](const CAgentClass& c) { return c.actions[3].startFrame == 3; }},
        {76, "", "set treasure type Gold", [](const CAgentClass& c) { return V(c).TreasureType == 2; }},
        {77, "", "set metal hitsound", [](const CAgentClass& c) { return c.classFlags == kClassMetalHitSound; }},
        {78, "", "set no hitsound", [](const CAgentClass& c) { return c.classFlags == kClassNoHitSound; }},
        {79, "", "set damage 100 -2", [](const CAgentClass& c) { return V(c).DamageFirst == 100 && V(c).DamageSecond == -2; }},
        {80, "", "set damage2 80 3", [](const CAgentClass& c) { return V(c).Damage2First == 80 && V(c).Damage2Second == 3; }},
        {81, "", "set special damage 1 2 3",
         [](const CAgentClass& c) {
             return V(c).SpecialDamage[0] == 1 && V(c).SpecialDamage[1] == 2 && V(c).SpecialDamage[2] == 3;
         }},
        {82, "", "set special damage chance 82", [](const CAgentClass& c) { return V(c).SpecialDamageChance == 82; }},
        {83, "", "set damage2 chance 83", [](const CAgentClass& c) { return V(c).Damage2Chance == 83; }},
        {84, "", "set arrow damage 84 4", [](const CAgentClass& c) { return V(c).ArrowDamageFirst == 84 && V(c).ArrowDamageSecond == 4; }},
        {85, "", "set dialog intelligence 85", [](const CAgentClass& c) { return c.dialogIntelligence == 85; }},
        {86, "", "set strong", [](const CAgentClass& c) { return c.classFlags == kClassStrong; }},
    };
    for (const KeywordCase& k : cases) {
        SCOPED_TRACE(k.line);
        // The global keeps the value of the row before; without the reset, Directions could pass
        // on an action that an earlier row selected.
        g_CurrentClassAction = -1;
        // The line matches its own pattern.
        auto sentence = std::make_unique<TParseSentence>(k.line, nullptr, false);
        // Matching the numbered pattern directly catches a line that has the right effect but
        // stands under the wrong number, as ParseLine alone wouldn't show it.
        EXPECT_TRUE(sentence->Match(ClassKeywordPattern(k.keyword)));
        auto c = Parse(k.setup, k.line);
        EXPECT_TRUE(k.check(*c));
    }
    // Counts over the whole table: no valid line may raise a message.
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST_F(AgentClassTest, KeywordsOfTheOtherStatisticsKindAreIgnored)
{
    // The line is accepted and passed over; it doesn't turn a monster into a character.
    auto monster = Parse("", "set strength 29");
    EXPECT_FALSE(monster->statistics->IsCharacter());
    auto lost = Parse("set as player\nset armor 5", "set gain 7");
    // A character keeps no gain; its armour comes from boosts only.
    EXPECT_EQ(Ch(*lost).Armor, 0);
    // The base value is checked as well, since a number kept there could surface later when base
    // values are copied at the end of a block.
    EXPECT_EQ(Ch(*lost).BaseArmor, 0);
    // What came before "set as player" is lost with the old record.
    auto before = Parse("set strength 29\nset attack 4", "set as player");
    // Both lines ran against the monster's record: strength had no effect there, and the attack of
    // 4 went with it when "set as player" made a new one. A player class must therefore be
    // declared before its numbers.
    EXPECT_EQ(Ch(*before).BaseStrength, 0);
    EXPECT_EQ(S(*before).BaseOffense, 0);
}

TEST_F(AgentClassTest, StartingValues)
{
    CAgentClass c;
    EXPECT_EQ(c.fightRange, 2);
    EXPECT_EQ(c.magicColour[2], 255);
    EXPECT_EQ(c.deathFx, -1);
    EXPECT_EQ(c.agentLight, -1);
    EXPECT_EQ(V(c).isMonster, 1);
    EXPECT_EQ(V(c).ImageIndices[1], -1);
    EXPECT_EQ(V(c).ImageIndices[4], 432);
    EXPECT_EQ(V(c).TreasureType, -1);
    EXPECT_EQ(V(c).LauncherKind, -1);
    EXPECT_EQ(V(c).SpellLevels[95], 1);
    // Spell 11 is known from the start: word 0, bit 11, the same layout that "set spell knowledge"
    // writes.
    EXPECT_EQ(V(c).SpellKnowledge[0], 1u << 11);
    EXPECT_EQ(V(c).RelativeSellPrice, 1.0f);
    // This is the value without smooth; the constructor picks 4 when smooth is on.
    EXPECT_EQ(c.walkSpeed, 8);
    for (const TActionRecord& a : c.actions)
        EXPECT_FALSE(a.hasList);
}

TEST_F(AgentClassTest, WalkSpeedsWithSmooth)
{
    CConfig config;
    config.smooth = 1;
    // Set before any class is made, because the constructor reads the setting as well as the
    // parser does.
    g_Config = &config;
    struct Case {
        const char* line;
        int expected;
    } cases[] = {{"set walk speed 1", 8}, {"set walk speed 9", 4}, {"set walk speed 0", 8}, {"set fightwalkspeed 3", 6}};
    // With smooth on, the number isn't stored as written: 9 becomes 4, while 1 and 0 both become
    // 8. The fight walk speed is converted differently, 3 becoming 6. Without smooth, the keyword
    // table shows 6 stored as 6 for both.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        auto c = Parse("", k.line);
        if (std::string(k.line).find("fightwalk") != std::string::npos)
            EXPECT_EQ(V(*c).FightWalkSpeed, k.expected);
        else
            EXPECT_EQ(c->walkSpeed, k.expected);
    }
    CAgentClass fresh;
    EXPECT_EQ(fresh.walkSpeed, 4);
    // The config is a local, so the global must let go of it before the test returns.
    g_Config = nullptr;
}

TEST_F(AgentClassTest, TradeImages)
{
    // -1 is the accepted way to ask for no image of its own: it gives 907 without a message. Other
    // negative numbers such as -5 give the same image but warn.
    auto none = Parse("", "set trade -1");
    EXPECT_EQ(V(*none).ImageIndices[4], 907);
    EXPECT_TRUE(Boxes().shown.empty());
    auto negative = Parse("", "set trade -5");
    EXPECT_EQ(V(*negative).ImageIndices[4], 907);
    // Stops the test here if there is no box, since the next line reads the first one.
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("Trade image index -5 out of range for Test - Temp image will be used"),
              std::string::npos);
}

TEST_F(AgentClassTest, ActionsFromTheCharacterIndex)
{
    // Appear always gets five equal entries.
    auto appear = Parse("", "has action appear");
    // The index loaded by the fixture has no appear entry for "man", so the slot stays without a
    // list.
    EXPECT_FALSE(appear->HasAction(kActionAppear));
    // The added line is found under "big man", hence the animation name in the setup below. The
    // index must be loaded again before parsing, as the lookup happens while the line is read.
    WriteTextFile("animidx.dat", std::string(kFixtureCharIndex) + "\nanimation appear 9 500\n");
    ASSERT_TRUE(m_index.Load("animidx.dat"));
    appear = Parse("set animation name \"big man\"", "has action appear");
    // The index line says 9 directions from 500, yet neither the 9 nor the usual counting up
    // applies: the result is 500 five times, not 500 to 508.
    EXPECT_EQ(appear->actions[kActionAppear].animations, std::vector<int32_t>(5, 500));
    EXPECT_EQ(appear->actions[kActionAppear].directionCount, 5);

    Boxes().shown.clear();
    auto missing = Parse("", "has action sleep");
    // Slot 10 is sleep. A known action that the index lacks for this name is skipped with a
    // message, and the block can go on.
    EXPECT_FALSE(missing->HasAction(10));
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("No animation for man,sleep - skipping"), std::string::npos);

    Boxes().shown.clear();
    // An unknown action word, or an unknown name to borrow from, is passed over silently, in
    // contrast to the missing sleep above.
    auto unknown = Parse("", "has action dance");
    auto borrowMissing = Parse("", "borrow action fight from dance");
    EXPECT_FALSE(borrowMissing->HasAction(kActionFight));
    EXPECT_TRUE(Boxes().shown.empty());

    // A one-number line keeps the second number of the line before.
    auto fight = Parse("", "has action fight");
    // 20 is the fight line's own direction count; the first animation, 200, is left from the walk
    // line before it.
    EXPECT_EQ(fight->actions[2].directionCount, 20);
    EXPECT_EQ(fight->actions[2].animations[0], 200);

    CAgentClass nameless;
    nameless.name = "Nameless";
    // ParseLine is called directly because Parse would fill in "man" and the error would never
    // come.
    const FatalResult fatal = CatchFatal([&] { nameless.ParseLine("has action walk"); });
    EXPECT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text, "Animations referenced without having a name for agent class Nameless");
}

TEST_F(AgentClassTest, BlocksAndTheDieFallback)
{
    auto still = ReadClass("set animation name man\nwalk 8\nhas action still\nset looping 1\nend class\n");
    // At "end class" a class without a die action gets a copy of still, looping included. Still is
    // preferred over walk: the walk line here has eight directions and isn't the one copied.
    EXPECT_EQ(still->actions[kActionDie].animations, still->actions[kActionStill].animations);
    EXPECT_EQ(still->actions[kActionDie].looping, 1);
    // The chance is 100 when die is borrowed and 0 when the class has its own, as the third block
    // below shows.
    EXPECT_EQ(still->deathEffectChance, 100);
    // A walk line without animations leaves the action with eight empty entries.
    EXPECT_EQ(still->actions[kActionWalk].animations, std::vector<int32_t>(8, -1));

    auto walk = ReadClass("walk 5\nend class\n");
    // With no still, the walk's five directions stand in for die.
    EXPECT_EQ(walk->actions[kActionDie].directionCount, 5);
    auto own = ReadClass("still 1\ndie 9\nend class\n");
    EXPECT_EQ(own->deathEffectChance, 0);
    EXPECT_EQ(own->actions[kActionDie].directionCount, 9);

    const FatalResult fatal = CatchFatal([&] { ReadClass("set level 2\nend class\n", "Ghost"); });
    // With neither still nor walk there is nothing to copy for die, so the block ends in a fatal
    // error, not a message box.
    EXPECT_EQ(fatal.text, "Class Ghost does not have a walk or a still animation !!!");

    // The statistics take their base values at the end of the block.
    auto levelled = ReadClass("still 1\nset level 6\nset sight 3\n");
    // Running out of lines closes the block too: the level and sight are copied from their base
    // values although "end class" is missing, and one message reports it.
    EXPECT_EQ(S(*levelled).Level, 6);
    EXPECT_EQ(S(*levelled).Sight, 3);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("Missing 'end class' statement in dat file"), std::string::npos);
}

TEST_F(AgentClassTest, LinesOutsideWhatTheClassCanHoldAreRefused)
{
    // Before any action line of the whole file: refused with the line.
    auto early = ReadClass("set looping 1\nset start frame 2\nstill 1\nend class\n", "Early");
    // The refused line isn't remembered: the "still 1" that comes later doesn't receive the
    // looping.
    EXPECT_EQ(early->actions[kActionStill].looping, 0);
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_NE(Boxes().shown[0].text.find("Line 1 of class Early"), std::string::npos);
    EXPECT_NE(Boxes().shown[1].text.find("Line 2 of class Early"), std::string::npos);

    // The current action carries over into the next block.
    auto next = ReadClass("set looping 1\nwalk 5\nend class\n");
    // The block before ended with still as the current action, so the first line here sets looping
    // on still, and walk, which becomes current afterwards, keeps 0.
    EXPECT_EQ(next->actions[kActionStill].looping, 1);
    EXPECT_EQ(next->actions[kActionWalk].looping, 0);
    // Set by hand to put the looping on hit before its direction line comes, which replaces the
    // list but must leave the other values of the slot alone.
    g_CurrentClassAction = kActionHit;
    auto carried = ReadClass("set looping 1\nhit 1\nstill 1\nend class\n");
    EXPECT_EQ(carried->actions[kActionHit].looping, 1) << "a direction count keeps the slot's looping";

    Boxes().shown.clear();
    auto counts = Parse("", "walk 200");
    // Counts beyond what a slot can hold, and negative ones, leave the slot without a list and
    // raise one message each.
    EXPECT_FALSE(counts->HasAction(kActionWalk));
    counts = Parse("", "walk -2");
    EXPECT_FALSE(counts->HasAction(kActionWalk));
    EXPECT_EQ(Boxes().shown.size(), 2u);
    // Too few or too many tokens match nothing.
    auto sleep = Parse("", "sleep 5");
    EXPECT_FALSE(sleep->HasAction(10));
    auto spell = Parse("", "set spell level 200,3");
    // Spell 200 doesn't exist in the table. Slot 95 still has its starting level of 1, so the
    // number isn't pulled back to 95 either.
    EXPECT_EQ(V(*spell).SpellLevels[95], 1);

    // Hit points whose derived values would leave int32 keep the class's own.
    const char* const hitPoints[] = {"set hitpoints 0 1000000000", "set hitpoints 100001 5",
                                     "set hitpoints 5 -2147483648"};
    for (const char* line : hitPoints) {
        Boxes().shown.clear();
        // The pair is taken or refused as a whole: in "set hitpoints 5 -2147483648" the 5 is fine
        // by itself, yet 20 and 30 both stay, with a single message.
        auto refused = Parse("set hitpoints 20 30", line);
        EXPECT_EQ(V(*refused).HitPoints[0], 20) << line;
        EXPECT_EQ(V(*refused).HitPoints[1], 30) << line;
        ASSERT_EQ(Boxes().shown.size(), 1u) << line;
        EXPECT_NE(Boxes().shown[0].text.find("out of range for"), std::string::npos) << line;
    }
    auto largest = Parse("", "set hitpoints 100000 -100000");
    // The bounds themselves are allowed: 100000 passes where 100001 was refused, and the second
    // number may go as low as -100000.
    EXPECT_EQ(V(*largest).HitPoints[0], 100000);
    EXPECT_EQ(V(*largest).HitPoints[1], -100000);

    // So with levels whose worth would leave int32 (a level of 50,000 made a
    // monster worth -1,790,017,346): held at the nearest bound, with a warning.
    struct Bounded {
        // Expected outcome for a level line: the level stored and whether it had to be moved to a
        // bound, which is when a message is due. 4294967297 is 2^32 + 1 and would wrap to 1 in 32
        // bits, so expecting 1000 shows that the bound is applied before the number is narrowed.
        const char* line;
        int32_t level;
        bool held;
    } bounded[] = {
        {"set level 50000", 1000, true},       {"set level 1001", 1000, true},
        {"set level -1", 0, true},             {"set level 2147483647", 1000, true},
        {"set level 4294967297", 1000, true},  {"set level 1000", 1000, false},
        {"set level 0", 0, false},
    };
    for (const Bounded& b : bounded) {
        Boxes().shown.clear();
        // Starting from 7 tells the outcomes apart: a level out of range is replaced by the
        // nearest bound, whereas hit points out of range keep the earlier values.
        auto read = Parse("set level 7", b.line);
        const auto& monster = dynamic_cast<const CMonsterStatistics&>(*read->statistics);
        EXPECT_EQ(monster.BaseLevel, b.level) << b.line;
        EXPECT_EQ(Boxes().shown.size(), b.held ? 1u : 0u) << b.line;
        // The count above doesn't stop the test when it fails, so the list is checked again before
        // its first entry is read.
        if (b.held && !Boxes().shown.empty()) {
            EXPECT_NE(Boxes().shown[0].text.find("out of range for"), std::string::npos) << b.line;
        }
    }
}

TEST_F(AgentClassTest, SavedAndLoadedClassIsByteIdentical)
{
    // "walk 8" after "has action walk" replaces the animations with eight entries of -1, and the
    // looping and parameter lines then apply to walk. The class thus holds a slot with real
    // animations, one with empty entries and, through the die fallback, a copied one.
    auto c = ReadClass("set animation name man\nhas action still\nhas action walk\nwalk 8\nset looping 1\n"
                       "set action parameter 9\nset alignment Good\nset level 3\nset damage 100 2\n"
                       "set clothing char q\nset strong\nend class\n",
                       "Orc", 4);
    const std::vector<uint8_t> first = Saved(*c);
    // Must hold before the fixed offsets below are read; the variable parts follow the record and
    // make the save longer.
    ASSERT_GT(first.size(), size_t(kClassRecordBytes));
    // Pointer slots are written as presence words.
    EXPECT_EQ(Int32At(first, 0), 1);
    EXPECT_EQ(Int32At(first, 4 * 4), 1) << "the die slot copied from still";
    // Slot 5, magic, was never given a list, so its word is 0. Slots take 4 bytes each, which puts
    // this one at byte 20.
    EXPECT_EQ(Int32At(first, 4 * 5), 0);
    // Direction counts take one byte per slot from 76 on; walk is slot 1.
    EXPECT_EQ(first[76 + 1], 8);
    // The 4 handed to ReadClass with the name.
    EXPECT_EQ(Int32At(first, 776), 4);
    EXPECT_EQ(first[780], 'q');
    EXPECT_EQ(Int32At(first, 784), int32_t(kClassStrong));
    EXPECT_EQ(Int32At(first, 288), 1);
    EXPECT_EQ(Int32At(first, 292), 1);

    CAgentClass loaded;
    FILE* file = std::fopen("class.sav", "rb");
    TSaveStream stream;
    stream.SetFile(file);
    loaded.Load(stream);
    // Closed here because the last check saves to the same file name again.
    std::fclose(file);
    EXPECT_EQ(loaded.name, "Orc");
    EXPECT_EQ(loaded.alignment, s_good);
    EXPECT_EQ(loaded.actions[kActionWalk].animations, std::vector<int32_t>(8, -1));
    EXPECT_EQ(loaded.actions[kActionStill].animations[0], 100);
    // Comparing the second save with the first covers the fields that have no check of their own:
    // a value that is written but not restored would change the bytes.
    EXPECT_EQ(Saved(loaded), first);
}
