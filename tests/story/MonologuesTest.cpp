// Monologues: the text files with their statements and warnings, the lines'
// timing and events, the voice's end moving on, one-line sayings, the
// binary file and the female variants.
#include "story/Monologues.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/GlobalVars.h"
#include "core/Hook.h"
#include "core/StoryEvents.h"
#include "rules/PartyManager.h"
#include "story/ConversationHooks.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kMonologueFile[] = R"(/ Two monologues.
new message Greeting
description "Mira greets the hero"
set owner Mira
face Hero
set event GreetingDone
say time 0 text "Hello there."
look Hero Mira
scrying "well.tga"
say time 2 text "Fine weather." index 7
new message Quiet
say time 1 text "Nobody speaks first."
set owner Nobody
set owner Hero
say time 3 text "I do." index 4
description Two words here
bogus line
)";

// What the monologues did through their hooks, in order.
std::vector<std::string>* g_monologueLog = nullptr;

// All hooks write to one log, so a test can check the order between plate, lock, scrying and peace
// and not just that each was called.
void LogMonologue(const std::string& line)
{
    g_monologueLog->push_back(line);
}

// Runs a CMonologues against hooks that log their calls. The agents, party and event queue it
// works on are globals, set up in the constructor and taken down in the destructor, so that no
// test sees another's state.
class MonologuesTest : public ::testing::Test {
protected:
    MonologuesTest()
    {
        g_monologueLog = &m_log;
        Boxes().shown.clear();
        // The answer is fixed: the lock modes written are logged but not read back, unlike the
        // plate, whose isOpen follows open and close through s_plateOpen.
        g_StoryPlayerHooks.inputLock = [] { return kStoryInputLocked; };
        g_StoryPlayerHooks.setInputLock = [](int32_t mode) { LogMonologue("lock " + std::to_string(mode)); };
        g_StoryPlayerHooks.centreOn = [](int32_t agent) { LogMonologue("centre " + std::to_string(agent)); };
        g_MonologuePlateHooks.isOpen = [] { return s_plateOpen; };
        g_MonologuePlateHooks.open = [](int32_t speaker) {
            s_plateOpen = true;
            LogMonologue("open " + std::to_string(speaker));
        };
        g_MonologuePlateHooks.setSpeaker = [](int32_t speaker) { LogMonologue("speaker " + std::to_string(speaker)); };
        g_MonologuePlateHooks.setText = [](const char* text) { LogMonologue(std::string("text ") + text); };
        g_MonologuePlateHooks.showNextButton = [] { LogMonologue("next button"); };
        g_MonologuePlateHooks.close = [] {
            s_plateOpen = false;
            LogMonologue("close");
        };
        g_ScryingHooks.open = [](const char* file) {
            LogMonologue(std::string("scry ") + file);
            return int32_t(1);
        };
        g_ScryingHooks.close = [] { LogMonologue("scry off"); };
        g_PartyHooks.setPeaceful = [](int32_t agent, int32_t on) {
            LogMonologue("peaceful " + std::to_string(agent) + " " + std::to_string(on));
        };
        // The order gives the numbers the tests use: Hero is agent 0 and Mira agent 1. The names
        // must match those in the monologue file, which are turned into these numbers when it is
        // loaded.
        for (const char* name : {"Hero", "Mira"}) {
            auto agent = std::make_unique<CNpc>();
            agent->m_name = name;
            m_agents.AddAgent(std::move(agent));
        }
        m_party.AddMember(0);
        m_party.SelectMember(0, 1);
        g_AgentManager = &m_agents;
        g_PartyManager = &m_party;
        g_ZandreEvents.Clear();
        WriteTextFile("mono.dat", kMonologueFile);
        g_GlobalVars.LoadMonologueFile("mono.dat");
    }
    ~MonologuesTest() override
    {
        g_ZandreEvents.Clear();
        g_AgentManager = nullptr;
        g_PartyManager = nullptr;
        g_monologueLog = nullptr;
        // The flag is static because the hooks capture nothing, so it would stay set after a test
        // that ends with its plate open, and the next test would begin with an open plate.
        s_plateOpen = false;
    }

    // Swaps the entries out instead of replacing the log, so g_monologueLog keeps pointing at the
    // same, now empty, vector and later calls are logged from a clean start.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(m_log);
        return log;
    }

    static bool s_plateOpen;
    CHookSnapshot m_hooks;
    TempDir m_dir;
    CAgentManager m_agents;
    CPartyManager m_party;
    CMonologues m_monologues;
    std::vector<std::string> m_log;
};
bool MonologuesTest::s_plateOpen = false;

TEST_F(MonologuesTest, TheTextFileGivesLinesWithTheValuesSetBeforeThem)
{
    m_monologues.Load("mono.dat", false);
    ASSERT_EQ(m_monologues.Count(), 2);
    EXPECT_EQ(m_monologues.Description(0), "Mira greets the hero");
    EXPECT_EQ(m_monologues.Description(1), "No description") << "a description of several words is ignored";
    const TMonologue& greeting = m_monologues.Monologue(0);
    ASSERT_EQ(greeting.lines.size(), 2u);
    const TMonologueLine& hello = greeting.lines[0];
    EXPECT_EQ(hello.text, "Hello there.");
    // The names have become agent numbers: owner Mira is 1 and the faced Hero is 0. The event
    // GreetingDone has likewise become number 0, and a line without an index has -1.
    EXPECT_EQ(hello.speaker, 1);
    EXPECT_EQ(hello.face, 0);
    EXPECT_EQ(hello.event, 0);
    EXPECT_EQ(hello.voiceIndex, -1);
    const TMonologueLine& weather = greeting.lines[1];
    EXPECT_EQ(weather.speaker, -1) << "the values are reset after each line";
    EXPECT_EQ(weather.event, -1);
    EXPECT_EQ(weather.face, 0) << "a face holds until the next new message";
    // The looks keep the order in which the file names them, Hero and then Mira.
    EXPECT_EQ(weather.looks, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(weather.scrying, "well.tga");
    EXPECT_EQ(weather.time, 2);
    EXPECT_EQ(weather.voiceIndex, 7);
    const TMonologue& quiet = m_monologues.Monologue(1);
    ASSERT_EQ(quiet.lines.size(), 2u);
    // The line has no owner set before it. As the first of its monologue it gets speaker 0,
    // whereas the second Greeting line, equally without an owner, gets -1.
    EXPECT_EQ(quiet.lines[0].speaker, 0) << "a monologue starts with the hero's line";
    EXPECT_EQ(quiet.lines[1].speaker, 0) << "an unknown name leaves the owner as it was";
    EXPECT_EQ(quiet.lines[0].face, -1) << "a new message resets the face";
    // These are all the boxes of the load, in file order. The description of several words is
    // dropped without one.
    EXPECT_EQ(ShownBoxTexts(true), (std::vector<std::string>{"Unknown npc Nobody in monologues",
                                                             "Line 17 - Syntax error in monologues : bogus line"}));
}

TEST_F(MonologuesTest, AFileIncludedWhileItIsReadIsNotReadAgain)
{
    WriteTextFile("self.dat", "new message Self\nsay time 1 text \"Once.\"\ninclude self.dat\n");
    WriteTextFile("ping.dat", "new message Ping\nsay time 1 text \"Ping.\"\ninclude pong.dat\n");
    WriteTextFile("pong.dat", "new message Pong\nsay time 1 text \"Pong.\"\ninclude ping.dat\n");
    m_monologues.Load("self.dat", false);
    // Loads add to what is there. The first gives Self; ping.dat then adds Ping and, through its
    // include, Pong, which makes three. The refused include adds nothing but does not stop the
    // load.
    EXPECT_EQ(m_monologues.Count(), 1);
    m_monologues.Load("ping.dat", false);
    EXPECT_EQ(m_monologues.Count(), 3);
    // Picks out the refusals by their wording, so that other boxes shown by the loads do not
    // matter here. Each names the file that was still being read: ping.dat is refused from inside
    // pong.dat.
    std::vector<std::string> refused;
    for (const std::string& text : ShownBoxTexts(true))
        if (text.find("includes itself") != std::string::npos)
            refused.push_back(text);
    EXPECT_EQ(refused, (std::vector<std::string>{"File self.dat includes itself: not read again",
                                                 "File ping.dat includes itself: not read again"}));
    // The same file read again later is read whole.
    m_monologues.Load("self.dat", false);
    EXPECT_EQ(m_monologues.Count(), 4);
}

TEST_F(MonologuesTest, LinesCountDownTheirTimeRaiseTheirEventAndTheLastClosesThePlate)
{
    // A line with display time n ends on update n + 1. Greeting's first line has 0 and ends on the
    // first update; its second has 2, lasts through updates two and three and ends on the fourth.
    m_monologues.Load("mono.dat", false);
    m_monologues.Start(0);
    EXPECT_TRUE(m_monologues.IsPlaying());
    // The whole start in order: the lock goes to mode 2, the plate opens for Mira, the party
    // becomes peaceful and a scrying picture is put away, as the first line has none. The first
    // text does not come through setText, which is used for the line after it.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"lock 2", "open 1", "next button", "peaceful 0 1", "scry off"}));
    // Display time 0 ends on the tick after the start.
    m_monologues.Update();
    EXPECT_EQ(g_ZandreEvents.Events(), (std::vector<TStoryEvent>{{EStoryEvent::kMonologueEvent, 0}}));
    // The second line has speaker -1, so the plate is not told of a new speaker and keeps Mira.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"text Fine weather.", "scry well.tga"}));
    m_monologues.Update();
    m_monologues.Update();
    EXPECT_TRUE(m_monologues.IsPlaying());
    m_monologues.Update();
    EXPECT_FALSE(m_monologues.IsPlaying());
    const std::vector<std::string> log = TakeLog();
    // The last line's end may log more before these, so just the final three entries are compared:
    // plate closed, lock back in mode 1, scrying off.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"close", "lock 1", "scry off"}));
    EXPECT_EQ(m_monologues.Count(), 2) << "a monologue of the file stays";

    // Numbers beyond the count do nothing.
    m_monologues.Start(2);
    // The file gave two monologues, numbers 0 and 1, so 2 is the first number past the end.
    EXPECT_FALSE(m_monologues.IsPlaying());
    EXPECT_TRUE(TakeLog().empty());
}

// A reset (a game loaded over the monologue) ends it without its line's
// event and leaves the input lock to the loaded game.
TEST_F(MonologuesTest, AResetEndsTheMonologueWithoutItsEventOrTheLock)
{
    m_monologues.Load("mono.dat", false);
    m_monologues.Start(0);
    TakeLog();
    m_monologues.Reset();
    EXPECT_FALSE(m_monologues.IsPlaying());
    // The interrupted line is Greeting's first, which has the event GreetingDone. Ending it
    // through Update would have raised that event, so an empty queue shows that the reset takes
    // another path.
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
    // A normal end logs "lock 1" between these two entries; here it must be absent.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"close", "scry off"}));
    EXPECT_EQ(m_monologues.Count(), 2);
    m_monologues.Update();
    EXPECT_TRUE(TakeLog().empty()) << "nothing runs after the reset";
    // A saying goes with its monologue; with none running the reset does
    // nothing.
    m_monologues.Say("Gone.", 1);
    m_monologues.Reset();
    // The saying was added as a third monologue. The reset removes it, as its normal end does, and
    // the count is back to the two from the file.
    EXPECT_EQ(m_monologues.Count(), 2);
    TakeLog();
    m_monologues.Reset();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MonologuesTest, TheFirstSpeakerIsLitWarmlyUntilItsLineEnds)
{
    // Mira speaks first; the hero carries a light of its own.
    auto& mira = dynamic_cast<CNpc&>(*m_agents.GetAgent(1));
    auto& hero = dynamic_cast<CNpc&>(*m_agents.GetAgent(0));
    // Mira's visualizer starts without a light and the hero's gets one below, so the two speakers
    // show both cases: a light lent for the line and a light left alone.
    mira.m_visualizer = std::make_unique<CVisualizer>();
    hero.m_visualizer = std::make_unique<CVisualizer>();
    hero.m_visualizer->SetLight(0.2f, 0.3f, 0.4f);
    m_monologues.Load("mono.dat", false);
    m_monologues.Start(0);
    ASSERT_NE(mira.m_visualizer->light, nullptr);
    EXPECT_EQ(mira.m_visualizer->light->red, 1.0f);
    EXPECT_EQ(mira.m_visualizer->light->green, 0.8f);
    EXPECT_EQ(mira.m_visualizer->light->blue, 0.6f);
    // Greeting's first line has display time 0, so a single update ends it and takes the lent
    // light away.
    m_monologues.Update();
    EXPECT_EQ(mira.m_visualizer->light, nullptr) << "the first line has ended";
    ASSERT_NE(hero.m_visualizer->light, nullptr);
    EXPECT_EQ(hero.m_visualizer->light->red, 0.2f);

    // A speaker with its own light keeps it.
    m_monologues.NextLine(-1, -1);
    // The loop is bounded, so a monologue that fails to end makes the test fail instead of hanging
    // it.
    for (int i = 0; i < 4 && m_monologues.IsPlaying(); ++i)
        m_monologues.Update();
    ASSERT_FALSE(m_monologues.IsPlaying());
    // Quiet's first speaker is the hero. Its display time of 1 needs two updates, so after the one
    // below the line still runs, and a red of 0.2 shows that the warm 1.0 did not replace the
    // hero's own light.
    m_monologues.Start(1);
    m_monologues.Update();
    ASSERT_NE(hero.m_visualizer->light, nullptr);
    EXPECT_EQ(hero.m_visualizer->light->red, 0.2f);
}

TEST_F(MonologuesTest, AFirstLineWithoutSpeakerDoesNotStartButMakesThePartyPeaceful)
{
    // Only a binary file can hold such a line: the speaker word of the
    // second monologue's first line becomes -1.
    m_monologues.Load("mono.dat", false);
    ASSERT_TRUE(m_monologues.SaveBinary("mono.cmp"));
    Bytes bytes = ReadBinaryFile("mono.cmp");
    const std::string text = "Nobody speaks first.";
    // The text is looked for in the bytes, so the test need not work out where the second
    // monologue begins.
    const auto found = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    ASSERT_NE(found, bytes.end());
    // Steps back from the text to the line's words: 4 bytes for the text's length and 60 for the
    // fifteen words. This holds because the line has no looks, which would stand between the words
    // and the text.
    const size_t words = size_t(found - bytes.begin()) - 4 - 60;
    PutInt32(bytes, words + 7 * 4, -1);
    WriteBinaryFile("mono.cmp", bytes);
    ASSERT_TRUE(m_monologues.LoadBinary("mono.cmp"));
    m_monologues.Start(1);
    EXPECT_FALSE(m_monologues.IsPlaying());
    // Neither the lock nor the plate is touched, but the two later steps of a start still run.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"peaceful 0 1", "scry off"}));
}

TEST_F(MonologuesTest, TheVoicesEndEndsTheLineAndALateCallbackIsIgnored)
{
    m_monologues.Load("mono.dat", false);
    // OnVoiceEnded is static and gets just a pointer-sized value, so it finds the monologues
    // through this global.
    g_Monologues = &m_monologues;
    m_monologues.Start(0);
    m_monologues.Update();
    // The callback's value packs the monologue's number in the low 16 bits and the line's position
    // above them. Monologue 0 at position 1 is 0 + (1 << 16) = 65536; the foreign callback below
    // carries 65537, monologue 1 at the same position.
    ASSERT_EQ(m_monologues.Monologue(0).position, 1);
    // A callback of another monologue changes nothing.
    CMonologues::OnVoiceEnded(reinterpret_cast<void*>(intptr_t(1 + (1 << 16))));
    m_monologues.Update();
    EXPECT_EQ(m_monologues.Monologue(0).position, 1);
    // The current one's voice ended: the line ends at the next update.
    CMonologues::OnVoiceEnded(reinterpret_cast<void*>(intptr_t(0 + (1 << 16))));
    m_monologues.Update();
    // By its display time of 2 the line would last until the fourth update. This is the third, so
    // it was the voice's end that closed it.
    EXPECT_FALSE(m_monologues.IsPlaying());
    // The pointer leads to a member of the fixture, which is destroyed after the test.
    g_Monologues = nullptr;
}

TEST_F(MonologuesTest, ASayingIsAOneLineMonologueOnlyWhileNoneRuns)
{
    m_monologues.Load("mono.dat", false);
    m_monologues.Say("It is locked.", -1);
    ASSERT_TRUE(m_monologues.IsPlaying());
    // The saying is appended behind the file's monologues, so it is number 2 and the numbers
    // before it stay valid.
    ASSERT_EQ(m_monologues.Count(), 3);
    EXPECT_EQ(m_monologues.Monologue(2).lines[0].speaker, 0) << "the party's current member speaks";
    // With this many ticks the display time will not end the line in practice; the next-line
    // button below does.
    EXPECT_EQ(m_monologues.Monologue(2).lines[0].time, 1000000);
    m_monologues.Say("Another.", 1);
    EXPECT_EQ(m_monologues.Count(), 3) << "nothing is added while one plays";
    m_monologues.NextLine(-1, -1);
    m_monologues.Update();
    EXPECT_FALSE(m_monologues.IsPlaying());
    EXPECT_EQ(m_monologues.Count(), 2) << "the saying is removed when it ends";
    // With nothing playing, the next-line button closes the plate and ends
    // the peace.
    TakeLog();
    m_monologues.NextLine(-1, -1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"close", "peaceful 0 0"}));
}

// The binary file's layout: the header string, the count, per monologue
// three words, per line fifteen words, its looks and five strings.
constexpr size_t kMonoCountAt = 4 + sizeof("Keltaron Monologues V1.0");
// The header has 24 characters and a terminator, so the count lies at 4 + 25 = 29 and the first
// line at 29 + 4 + 12 = 45. The 12 are the first monologue's three words, the first of which is
// its line count.
constexpr size_t kMonoFirstLineAt = kMonoCountAt + 4 + 12;
constexpr size_t kMonoLineWords = 15;

void AppendWord(Bytes& bytes, int32_t value)
{
    bytes.resize(bytes.size() + 4);
    PutInt32(bytes, bytes.size() - 4, value);
}

// A null text is a bare length of 0. For others the length includes the terminator: "Hello." is
// written as 7 and then seven bytes.
void AppendText(Bytes& bytes, const char* text)
{
    if (!text) {
        AppendWord(bytes, 0);
        return;
    }
    AppendWord(bytes, int32_t(std::strlen(text) + 1));
    bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
}

// A file of one monologue of one line whose words 12 and 13 are given; the
// looks follow only when `looks` is not empty.
Bytes OneLineFile(int32_t lookCount, int32_t lookWord, const std::vector<int32_t>& looks)
{
    Bytes bytes;
    AppendText(bytes, "Keltaron Monologues V1.0");
    for (int32_t word : {1, 1, 0, 0})
        AppendWord(bytes, word);
    // Word 5 is the display time, 7 the speaker, 12 the number of looks and 13 the word that tells
    // whether looks follow. The last two are given separately from `looks`, so a caller can make
    // them disagree.
    for (size_t word = 0; word < kMonoLineWords; ++word)
        AppendWord(bytes, word == 5 ? 30 : word == 7 ? 1 : word == 12 ? lookCount : word == 13 ? lookWord : 0);
    for (int32_t look : looks)
        AppendWord(bytes, look);
    const char* const texts[] = {"Hello.", nullptr, nullptr, nullptr, nullptr};
    for (const char* text : texts)
        AppendText(bytes, text);
    return bytes;
}

TEST_F(MonologuesTest, TheBinaryFileReadsBackAsItWasWritten)
{
    m_monologues.Load("mono.dat", false);
    ASSERT_TRUE(m_monologues.SaveBinary("mono.cmp"));
    CMonologues read;
    ASSERT_TRUE(read.LoadBinary("mono.cmp"));
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Monologue(0).lines[1].looks, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(read.Monologue(0).lines[1].scrying, "well.tga");
    EXPECT_EQ(read.Monologue(0).lines[1].face, 0);
    EXPECT_EQ(read.Monologue(1).lines[1].text, "I do.");
    // Writing the read monologues again and comparing the bytes also covers the fields that the
    // checks above do not name.
    ASSERT_TRUE(read.SaveBinary("again.cmp"));
    EXPECT_EQ(ReadBinaryFile("again.cmp"), ReadBinaryFile("mono.cmp"));
    Boxes().shown.clear();
    EXPECT_FALSE(read.LoadBinary("missing.cmp"));
    EXPECT_TRUE(ShownBoxTexts(true).empty()) << "a missing file is skipped silently";

    // Word 13 tells whether looks follow the line's words: 0 for the first
    // line, which has none, set for the second, whose two follow.
    const Bytes bytes = ReadBinaryFile("mono.cmp");
    EXPECT_EQ(Int32At(bytes, kMonoFirstLineAt + 12 * 4), 0);
    EXPECT_EQ(Int32At(bytes, kMonoFirstLineAt + 13 * 4), 0);
    // The first line has no looks, so its strings follow its words at 45 + 60 = 105. The text
    // takes 4 + 13 bytes and the four empty strings 4 each, which puts the second line at 105 + 17
    // + 16 = 138.
    size_t second = kMonoFirstLineAt + kMonoLineWords * 4;
    // Its five strings: the text and four empty ones.
    second += 4 + sizeof("Hello there.") + 4 * 4;
    EXPECT_EQ(Int32At(bytes, second + 12 * 4), 2);
    EXPECT_NE(Int32At(bytes, second + 13 * 4), 0);
    // The looks stand between the line's words and its strings, here at 138 + 60 = 198 and 202.
    EXPECT_EQ(Int32At(bytes, second + kMonoLineWords * 4), 0) << "the first look";
    EXPECT_EQ(Int32At(bytes, second + kMonoLineWords * 4 + 4), 1);
}

// A line's looks are read when its word 13 is set; a count in word 12
// without it stores no looks, and the texts follow the words at once.
TEST_F(MonologuesTest, ALinesLooksAreReadOnlyWhenItsLooksWordIsSet)
{
    // `stored` is what the file holds and `read` what must come out. In the second case the count
    // is 2 but nothing is stored: a reader going by the count would take the text's length and
    // letters for looks, and the checks of the text would fail.
    struct TLooksCase {
        int32_t count;
        int32_t word;
        std::vector<int32_t> stored;
        std::vector<int32_t> read;
    };
    const TLooksCase cases[] = {
        {2, 1, {4, 5}, {4, 5}},
        {2, 0, {}, {}},
        {0, 0, {}, {}},
    };
    Boxes().shown.clear();
    for (const TLooksCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " looks, word 13 " << c.word);
        WriteBinaryFile("one.cmp", OneLineFile(c.count, c.word, c.stored));
        CMonologues read;
        ASSERT_TRUE(read.LoadBinary("one.cmp"));
        ASSERT_EQ(read.Count(), 1);
        ASSERT_EQ(read.Monologue(0).lines.size(), 1u);
        EXPECT_EQ(read.Monologue(0).lines[0].looks, c.read);
        EXPECT_EQ(read.Monologue(0).lines[0].text, "Hello.");
        EXPECT_EQ(read.Monologue(0).lines[0].time, 30);
    }
    EXPECT_TRUE(ShownBoxTexts(true).empty());
}

// A cut, foreign or damaged file is refused with a warning naming it: the
// monologues read before stay as they were, and the program goes on.
TEST_F(MonologuesTest, ADamagedBinaryFileIsRefusedWithAWarningAndChangesNothing)
{
    m_monologues.Load("mono.dat", false);
    ASSERT_TRUE(m_monologues.SaveBinary("mono.cmp"));
    // Every damaged file is made from this good one with one kind of damage, so a refusal can be
    // traced to that damage.
    const Bytes whole = ReadBinaryFile("mono.cmp");
    struct TDamageCase {
        const char* what;
        Bytes bytes;
    };
    Bytes negativeCount = whole;
    PutInt32(negativeCount, kMonoCountAt, -3);
    Bytes hugeCount = whole;
    PutInt32(hugeCount, kMonoCountAt, 1 << 30);
    Bytes negativeLines = whole;
    PutInt32(negativeLines, kMonoCountAt + 4, -1);
    Bytes hugeLooks = whole;
    // The count alone would not be enough: word 13 is 0 in this line, and the looks would be
    // skipped. Both words are set so that the reader meets the huge count.
    PutInt32(hugeLooks, kMonoFirstLineAt + 12 * 4, 1 << 20);
    PutInt32(hugeLooks, kMonoFirstLineAt + 13 * 4, 1);
    Bytes longText = whole;
    // The first line has no looks, so the word right behind its fifteen is the length of its text.
    PutInt32(longText, kMonoFirstLineAt + kMonoLineWords * 4, 1 << 30);
    Bytes foreign = whole;
    // Byte 4 is the header's first letter, behind its length word; the length itself stays right.
    foreign[4] = 'X';
    // The cuts fall inside different parts: 10 bytes end within the header, two bytes past 29
    // split the count, and 45 + 20 leaves five of the first line's fifteen words.
    std::vector<TDamageCase> cases = {
        {"empty", {}},
        {"header cut", Bytes(whole.begin(), whole.begin() + 10)},
        {"count cut", Bytes(whole.begin(), whole.begin() + ptrdiff_t(kMonoCountAt) + 2)},
        {"line words cut", Bytes(whole.begin(), whole.begin() + ptrdiff_t(kMonoFirstLineAt) + 20)},
        {"texts cut", Bytes(whole.begin(), whole.end() - 3)},
        {"foreign header", foreign},
        {"negative count", negativeCount},
        {"count beyond the file", hugeCount},
        {"negative line count", negativeLines},
        {"looks beyond the file", hugeLooks},
        {"text beyond the file", longText},
    };
    for (const TDamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBinaryFile("bad.cmp", c.bytes);
        CMonologues read;
        // The good file is loaded first, so there is something the refused load could spoil.
        ASSERT_TRUE(read.LoadBinary("mono.cmp"));
        Boxes().shown.clear();
        // Starts as true, so a load that raised a fatal error before answering would fail the
        // check of the answer as well.
        bool answer = true;
        EXPECT_FALSE(CatchFatal([&] { answer = read.LoadBinary("bad.cmp"); }).raised);
        EXPECT_FALSE(answer);
        EXPECT_EQ(read.Count(), 2) << "nothing changed";
        EXPECT_EQ(read.Monologue(1).lines[1].text, "I do.");
        const std::vector<std::string> boxes = ShownBoxTexts(true);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("bad.cmp"), std::string::npos) << boxes[0];
        // The quick start's monologues stay empty.
        CMonologues fresh;
        EXPECT_FALSE(fresh.LoadBinary("bad.cmp"));
        EXPECT_EQ(fresh.Count(), 0);
    }
}

TEST_F(MonologuesTest, FemaleFilesGiveVariantsOfLinesOfTheSameCount)
{
    m_monologues.Load("mono.dat", false);
    // Variants are matched by the monologue's name and the line's place in it, so the file repeats
    // "Greeting" and its two lines in order.
    WriteTextFile("female.dat", "new message Greeting\nsay time 0 text \"HELLO THERE.\"\nsay time 2 text \"Lovely.\"\n");
    m_monologues.Load("female.dat", true);
    EXPECT_EQ(m_monologues.Monologue(0).lines[0].female, "") << "the same text without regard to case";
    EXPECT_EQ(m_monologues.Monologue(0).lines[1].female, "Lovely.");

    // Greeting has two lines, so three are one too many; the second case names a monologue that
    // was not loaded. Both stop with a fatal error, unlike the warnings for faults in an ordinary
    // file.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"new message Greeting\nsay time 0 text a\nsay time 0 text b\nsay time 0 text c\n",
         "Amount of message items different between male/female monologue texts"},
        {"new message Missing\n", "Unknown monologue Missing in female entries"},
    };
    for (const auto& c : cases) {
        WriteTextFile("female.dat", c.text);
        const FatalResult result = CatchFatal([&] { m_monologues.Load("female.dat", true); });
        EXPECT_TRUE(result.raised) << c.text;
        EXPECT_EQ(result.text, c.message);
    }
}

// The numbers follow no order, so each type is listed. Types outside 0 to 5, here 6 and -1, get
// voice 1, the same as type 0.
TEST(MonologueVoices, EachHeroTypeHasItsVoiceNumber)
{
    const int32_t expected[] = {1, 5, 3, 2, 6, 4, 1, 1};
    const int32_t types[] = {0, 1, 2, 3, 4, 5, 6, -1};
    for (size_t i = 0; i < std::size(types); ++i)
        EXPECT_EQ(HeroVoiceNumber(types[i]), expected[i]) << types[i];
}

} // namespace

namespace {

TEST_F(MonologuesTest, TheVoiceListNamesEveryVoicedLineAndThePageEveryMonologue)
{
    m_monologues.Load("mono.dat", false);
    // The names are given without a folder; the files are read back from VoiceInfo below. The list
    // holds the lines with a voice index, 7 and 4, so the other two are missing from it.
    ASSERT_TRUE(m_monologues.ExportVoiceList("overview.html", "voices.txt"));
    std::ifstream listFile("VoiceInfo/voices.txt");
    const std::string list((std::istreambuf_iterator<char>(listFile)), std::istreambuf_iterator<char>());
    // The second greeting line keeps Mira as its speaker.
    EXPECT_EQ(list, "mv_7.wav\tMira\tFine weather.\nmv_4.wav\tHero\tI do.\n");
    std::ifstream pageFile("VoiceInfo/overview.html");
    const std::string page((std::istreambuf_iterator<char>(pageFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(page.find("<title>Monologue overview</title>"), std::string::npos);
    EXPECT_NE(page.find("Mira greets the hero"), std::string::npos);
    EXPECT_NE(page.find("<b>Mira</b>: Fine weather."), std::string::npos);
    EXPECT_NE(page.find("Participants: Hero"), std::string::npos);
    // Both greeting lines count for Mira, although the second is stored with speaker -1: the
    // export carries the last speaker on, as the plate does.
    EXPECT_NE(page.find("<td>Mira</td><td>2 lines</td><td>1 monologues</td>"), std::string::npos);
}

TEST_F(MonologuesTest, TheExportMarksFemaleVariantsAndEscapesThePage)
{
    // Replaces the fixture's file before it is loaded. Just the first line has a voice index, and
    // no owner is set, so the hero speaks it.
    WriteTextFile("mono.dat", "new message Greeting\nsay time 0 text \"Hello <there> & you\" index 2\n"
                              "say time 2 text \"Lovely.\"\n");
    WriteTextFile("female.dat", "new message Greeting\nsay time 0 text \"Hello, dear.\"\nsay time 2 text \"Lovely.\"\n");
    m_monologues.Load("mono.dat", false);
    m_monologues.Load("female.dat", true);
    ASSERT_TRUE(m_monologues.ExportVoiceList("overview.html", "voices.txt"));
    std::ifstream listFile("VoiceInfo/voices.txt");
    const std::string list((std::istreambuf_iterator<char>(listFile)), std::istreambuf_iterator<char>());
    // The variant is listed under the same number with an f behind it. "Lovely." is the same in
    // both files, so it has no variant, and without an index it is not listed at all. The list
    // keeps the text as written; the escaping below is for the page.
    EXPECT_EQ(list, "mv_2.wav\tHero\tHello <there> & you\nmv_2f.wav\tHero\tHello, dear.\n");
    std::ifstream pageFile("VoiceInfo/overview.html");
    const std::string page((std::istreambuf_iterator<char>(pageFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(page.find("Hello &lt;there&gt; &amp; you"), std::string::npos);
    EXPECT_NE(page.find("female: Hello, dear."), std::string::npos);
}

} // namespace
