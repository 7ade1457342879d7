// The story's calls on characters: a table of calls with their arguments and
// what each leaves in the character (flag words, statistics, dialog, place,
// alignment), the queries and the results they write, and the messages of
// the calls the game cannot honour.
#include "agents/AgentClass.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AgentStoryValues.h"
#include "agents/AlignmentManager.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Translator.h"
#include "graphics/TextBoxes.h"
#include "core/Hook.h"
#include "core/StoryEvents.h"
#include "objects/ItemStatistic.h"
#include "rules/PartyManager.h"
#include "story/ZandreGameHooks.h"
#include "rules/Statistics.h"
#include "story/ZandreNpcFunction.h"
#include "world/LocationList.h"
#include "support/ManagerTestSupport.h"
#include "support/RecordingSpellEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Wraps a plain integer, whose type tag is 1. A call that wants a handle in that place refuses
// such a node, which is how the refusal table gets "Can't get npc in story (1,0)" out of
// NpcNode(0).
TZanArgument NpcNode(int32_t value)
{
    return TZanArgument::Int(value);
}

// Gives each test a small world of its own: a Hero, a Sentry and a Wanderer at the indices 0 to 2,
// an emptied slot at 3, and two alignments with one entity each. The game's global pointers refer
// to the fixture's members while a test runs. Tests build an argument list with List and send it
// through the router, either as a call with Call or as a query with a local lambda.
class ZandreNpcFunctionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The shown boxes are kept outside the fixture, and several tests compare their exact
        // number, so leftovers from an earlier test have to go first.
        Boxes().shown.clear();
        g_ZandreEvents.Clear();
        CreateZandreRouter();
        g_AgentManager = &m_agents;
        // The order of the lines matters: an entity belongs to the alignment read before it, so
        // Villagers fall under Good and Ghouls under Evil. The relation of 20 between Good and
        // Evil is then what query 58 reports between a Villager and a Ghoul.
        m_alignments.ReadLine("new alignment Good");
        m_alignments.ReadLine("new entity Villagers");
        m_alignments.ReadLine("new alignment Evil");
        m_alignments.ReadLine("new entity Ghouls");
        m_alignments.ReadLine("relation Good,Evil,20");
        m_alignments.BuildHostilityMatrix();
        g_AlignmentManager = &m_alignments;
        // The order of the names decides the indices: Hero gets 0, Sentry 1 and Wanderer 2. The
        // constants kSentry and kWanderer depend on it.
        for (const char* name : {"Hero", "Sentry", "Wanderer"}) {
            auto agent = std::make_unique<CAgent>();
            agent->m_name = name;
            agent->m_statistics = std::make_unique<CCharacterStatistics>();
            // These numbers come back in the expectations: 33 % of 40 hit points gives 13, a full
            // heal gives 40, full mana is 12 and the level query answers 3.
            agent->m_statistics->MaxHitpoints = 40;
            agent->m_statistics->Hp = 40;
            agent->m_statistics->MaxMana = 12;
            agent->m_statistics->Level = 3;
            agent->m_alignment = m_alignments.FindAlignment("Villagers")->Id;
            // -1 stands for no dialog; query 21 answers false for a character in this state.
            agent->CurrentDialog = -1;
            m_agents.AddAgent(std::move(agent));
        }
        // A hole in the table.
        m_agents.AddAgent(std::make_unique<CAgent>());
        // Slot 3 stays within the table but holds no character. That is a different failure from
        // index 400, which lies beyond the table and has its own message.
        m_agents.RemoveAgent(kGone);
    }
    void TearDown() override
    {
        // The managers are members of the fixture and die with it, so the globals must not keep
        // pointing at them.
        g_AgentManager = nullptr;
        g_AlignmentManager = nullptr;
        g_ZandreEvents.Clear();
    }

    // Dereferences without a check, so it must not be used with kGone or an index outside the
    // table.
    CAgent& Agent(int32_t index) { return *m_agents.GetAgent(index); }

    // Builds the argument list of one call. Node 0 is the handle of the character addressed, so
    // the remaining arguments, and the results of a query, start at node 1. Another kind than
    // kZanNpc produces a handle the calls must refuse.
    static CZanArgumentDesc List(int32_t index, std::initializer_list<TZanArgument> rest, int32_t kind = kZanNpc)
    {
        CZanArgumentDesc list;
        list.Add(TZanArgument::Handle(kind, index));
        for (const TZanArgument& node : rest)
            list.Add(node);
        return list;
    }
    // Takes the list by value, so anything written into its nodes is lost to the caller. That
    // suits calls, which only answer true or false; queries need the list by reference and go
    // through ZandreQueryCallback with the same function id.
    static bool Call(int32_t number, CZanArgumentDesc list)
    {
        return ZandreCallCallback(MakeZandreFunctionId(4, 0, number), list);
    }

    static constexpr int32_t kSentry = 1;
    static constexpr int32_t kWanderer = 2;
    static constexpr int32_t kGone = 3;

    TempDir m_dir;
    CAgentManager m_agents;
    CAlignmentManager m_alignments;
    CHookSnapshot m_hooks;
};

// The story value's change floats over a character on screen, in the game
// text that names it.
TEST_F(ZandreNpcFunctionTest, CallSeventyNineFloatsTheChangeOverACharacterOnScreen)
{
    // The config lives on the stack of this test, so the old pointer has to be put back before the
    // test ends.
    CConfig config;
    config.explain = 1;
    CConfig* oldConfig = g_Config;
    g_Config = &config;
    // Remembered to check at the end that the inserted text group, and nothing else, was taken out
    // again.
    const size_t groups = g_Translator.groups.size();
    auto texts = std::make_unique<TTextGroup>();
    texts->id = kTextGroupGame;
    texts->AddEntry(104, "Reputation %d", nullptr);
    texts->SortEntries();
    // The group goes to the front, and the clean-up erases the front element. Anything inserted
    // before it in between would make that erase hit the wrong group.
    g_Translator.groups.insert(g_Translator.groups.begin(), std::move(texts));
    // Floating texts are shared by all tests. One tick more than a text's life lets older ones run
    // out, so that only the texts of this test are counted.
    for (int32_t tick = 0; tick <= kFloatTextLife; ++tick)
        g_FloatText.Tick();
    auto npc = std::make_unique<CNpc>();
    npc->m_name = "Herald";
    npc->m_visualizer = std::make_unique<CVisualizer>();
    // Moving the unique_ptr into the manager later does not move the character itself, so this
    // back pointer stays valid.
    npc->m_visualizer->agent = npc.get();
    // The index is taken from the manager and not assumed, since the table already has an emptied
    // slot.
    const int32_t herald = m_agents.AddAgent(std::move(npc));
    // Collects the texts now floating, in entry order. Entries that are missing, inactive or
    // without a text are skipped, because Count alone would not tell how many are really shown.
    const auto floating = [] {
        std::vector<std::string> shown;
        for (int32_t n = 0; n < g_FloatText.Count(); ++n)
            if (const CFloatTextEntry* entry = g_FloatText.Entry(n); entry && entry->m_active && entry->m_text)
                shown.emplace_back(entry->m_text);
        return shown;
    };
    // The text shows the difference and not the new value, so the start has to be known: from 0 to
    // 12 gives 12, then from 12 to 5 gives -7, while the stored value ends at 5.
    SetAgentStoryValue(herald, 0);
    EXPECT_TRUE(Call(79, List(herald, {NpcNode(12)})));
    EXPECT_TRUE(Call(79, List(herald, {NpcNode(5)})));
    EXPECT_EQ(floating(), (std::vector<std::string>{"Reputation 12", "Reputation -7"}));
    EXPECT_EQ(AgentStoryValue(herald), 5);
    // A character without a visualizer only takes the value.
    EXPECT_TRUE(Call(79, List(kSentry, {NpcNode(3)})));
    EXPECT_EQ(floating().size(), 2u);
    EXPECT_EQ(AgentStoryValue(kSentry), 3);
    // Lets the two texts run out, so that a later test does not find them still floating.
    for (int32_t tick = 0; tick <= kFloatTextLife; ++tick)
        g_FloatText.Tick();
    g_Translator.groups.erase(g_Translator.groups.begin());
    ASSERT_EQ(g_Translator.groups.size(), groups);
    g_Config = oldConfig;
}

// Each row starts from the opposite state, makes one call and then checks three things: the named
// bits changed, the other bits of that word did not, and the other flag word is as before.
TEST_F(ZandreNpcFunctionTest, FlagCallsSwitchTheirBitsOfTheTwoFlagWords)
{
    // One row: the call, its argument, and the bits expected to be set or cleared afterwards. The
    // field set describes the result and not the argument, since for the calls 75, 78 and 88 the
    // two are opposed.
    struct TFlagCase {
        int32_t number;
        int32_t argument;
        // Which word: 0 the first (state), 1 the second (extra).
        int word;
        uint32_t bits;
        bool set;
    };
    // The pairs 4 and 5, and 9 and 10, are separate calls for on and off and get 0 both times. The
    // others switch by their argument; 64 with 7 shows that a value other than 1 also counts as
    // true. Call 32 moves two bits at once, 0x400000 and 0x40000.
    const TFlagCase cases[] = {
        {4, 0, 1, 0x8000, true},         {5, 0, 1, 0x8000, false},       {9, 0, 1, 0x200, true},
        {10, 0, 1, 0x200, false},        {12, 1, 1, 0x100, true},        {12, 0, 1, 0x100, false},
        {31, 1, 1, 0x4000, true},        {31, 0, 1, 0x4000, false},      {32, 1, 1, 0x440000, true},
        {32, 0, 1, 0x440000, false},     {43, 1, 1, 0x40000000, true},   {43, 0, 1, 0x40000000, false},
        {54, 1, 1, 0x80000000, true},    {54, 0, 1, 0x80000000, false},  {64, 7, 1, 0x10000, true},
        {64, 0, 1, 0x10000, false},
        // These three clear their bit on a true argument.
        {75, 1, 0, 0x80000, false},      {75, 0, 0, 0x80000, true},      {78, 1, 0, 0x1000000, false},
        {78, 0, 0, 0x1000000, true},     {88, 1, 1, 0x2, false},         {88, 0, 1, 0x2, true},
    };
    for (const TFlagCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << c.number << "(" << c.argument << ")");
        CAgent& sentry = Agent(kSentry);
        // A bit to be set starts in an all-zero word and a bit to be cleared in a full one, so a
        // call that does nothing fails the row. Dying and dead are left out of the full word to
        // keep the Sentry a living character.
        sentry.StateFlags = c.set ? 0 : 0xFFFFFFFFu & ~uint32_t(SF_Dying | SF_Dead);
        sentry.ExtraFlags = c.set ? 0 : 0xFFFFFFFFu;
        const uint32_t otherState = sentry.StateFlags;
        const uint32_t otherExtra = sentry.ExtraFlags;
        EXPECT_TRUE(Call(c.number, List(kSentry, {NpcNode(c.argument)})));
        const uint32_t word = c.word == 0 ? sentry.StateFlags : sentry.ExtraFlags;
        EXPECT_EQ(word & c.bits, c.set ? c.bits : 0u);
        // Nothing else moved.
        const uint32_t untouched = c.word == 0 ? otherState : otherExtra;
        EXPECT_EQ(word & ~c.bits, untouched & ~c.bits);
        // Picks the word the row does not name: for word 0 the extra flags, for word 1 the state
        // flags.
        EXPECT_EQ(c.word == 0 ? sentry.ExtraFlags : sentry.StateFlags, c.word == 0 ? otherExtra : otherState);
    }
}

// The rows all act on the Wanderer and run in order, so each sees what the earlier ones left. Call
// 7 makes him a Ghoul, and only because of that does call 60 set a relation between two different
// alignments. Call 68 lowers his hit points to 13, which gives call 89 something to heal.
TEST_F(ZandreNpcFunctionTest, CallsChangeTheCharacter)
{
    // One row: the call, the arguments after the character's own handle, the expected answer, and
    // a check that looks at the character afterwards.
    struct TCallCase {
        int32_t number;
        std::vector<TZanArgument> arguments;
        bool answer;
        std::function<void(CAgent&)> check;
    };
    const TCallCase cases[] = {
        {6, {TZanArgument::Handle(kZanDialog, 5)}, true, [](CAgent& a) { EXPECT_EQ(a.CurrentDialog, 5); }},
        {7, {TZanArgument::String("ghouls")}, true,
         [this](CAgent& a) { EXPECT_EQ(a.m_alignment, m_alignments.FindAlignment("Ghouls")->Id); }},
        {55, {NpcNode(1)}, true, [](CAgent& a) { EXPECT_TRUE(a.StateFlags & SF_Peaceful); }},
        {55, {NpcNode(0)}, true, [](CAgent& a) { EXPECT_FALSE(a.StateFlags & SF_Peaceful); }},
        // Truncated toward zero: 33 % of 40.
        {68, {NpcNode(33)}, true, [](CAgent& a) { EXPECT_EQ(a.m_statistics->Hp, 13); }},
        {69, {NpcNode(-4)}, true, [](CAgent& a) { EXPECT_EQ(a.ClassValues.Attitude, -4); }},
        // Reals are stored as passed.
        {36, {TZanArgument::Float(1.5f), TZanArgument::Float(0.25f)}, true,
         [](CAgent& a) {
             // Exact comparison is fine here, as 1.5, 0.25 and 0.75 have exact binary forms. The
             // first argument is the selling price and the second the buying price.
             EXPECT_EQ(a.ClassValues.RelativeSellPrice, 1.5f);
             EXPECT_EQ(a.ClassValues.RelativeBuyPrice, 0.25f);
         }},
        {48, {NpcNode(30), NpcNode(12), TZanArgument::Float(0.75f)}, true,
         [](CAgent& a) {
             EXPECT_EQ(a.ClassValues.HealCost, 30);
             EXPECT_EQ(a.ClassValues.IdentifyCost, 12);
             EXPECT_EQ(a.ClassValues.RepairCost, 0.75f);
         }},
        {60, {TZanArgument::Handle(kZanNpc, kSentry), NpcNode(70)}, true,
         [this](CAgent& a) {
             // The value is kept between the two alignments and not between the two characters, so
             // a change made through one character holds for all who share his alignment.
             EXPECT_EQ(m_alignments.GetRelation(m_alignments.FindAlignmentById(a.m_alignment),
                                                m_alignments.FindAlignment("Villagers")),
                       70);
         }},
        {23, {TZanArgument::String("Friend"), TZanArgument::Handle(kZanLocation, 6)}, true,
         [this](CAgent&) {
             int32_t value = 0;
             EXPECT_TRUE(m_agents.Variables.GetValue("Friend", "Wanderer", &value));
             EXPECT_EQ(value, 6);
         }},
        {24, {TZanArgument::String("Friend"), TZanArgument::Handle(kZanNpc, kSentry)}, true,
         [this](CAgent&) {
             int32_t value = 0;
             EXPECT_TRUE(m_agents.Variables.GetValue("Friend", "Wanderer", &value));
             // The variable holds the bare index 1, not a packed handle. The location in the row
             // for call 23 is stored the same way, as 6.
             EXPECT_EQ(value, kSentry);
         }},
        {89, {}, true, [](CAgent& a) { EXPECT_EQ(a.m_statistics->Hp, 40); }},
        {90, {}, true, [](CAgent& a) { EXPECT_EQ(a.m_statistics->Mana, 12); }},
        {91, {NpcNode(1)}, true, [](CAgent& a) { EXPECT_TRUE(a.StateFlags & SF_Running); }},
        {91, {NpcNode(0)}, true, [](CAgent& a) { EXPECT_FALSE(a.StateFlags & SF_Running); }},
        {1, {}, true, [](CAgent& a) { EXPECT_EQ(a.m_statistics->BaseHp, 0); }},
        // Party members only.
        {29, {NpcNode(1)}, false, [](CAgent& a) { EXPECT_FALSE(a.StateFlags & SF_FightMode); }},
        {70, {NpcNode(2)}, false, [](CAgent&) {}},
        // Query numbers answer true as calls and do nothing.
        {17, {}, true, [](CAgent&) {}},
        {77, {}, true, [](CAgent&) {}},
        {92, {}, true, [](CAgent&) {}},
    };
    // The variable must be known for this character before the calls 23 and 24 can write it; an
    // unknown name is refused with a message. The start value -1 differs from both values written.
    m_agents.Variables.Add("Friend", "Wanderer", -1);
    for (const TCallCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << c.number);
        // A fresh list for each row, since the call below takes the list over.
        CZanArgumentDesc list = List(kWanderer, {});
        for (const TZanArgument& node : c.arguments)
            list.Add(node);
        EXPECT_EQ(Call(c.number, std::move(list)), c.answer);
        c.check(Agent(kWanderer));
    }
    // Trade pictures come from image list 3; a number outside it takes the
    // stand-in with a message.
    std::unique_ptr<CImageManager> images = ImagesWithCounts({0, 0, 0, 5});
    // List 3 has five pictures, so 4 is the last valid number, while 5 and -1 lie just outside on
    // either side. The manager is a local object, and the global is cleared once the rows are
    // through.
    g_ImageManager = images.get();
    const struct {
        int32_t image;
        int16_t picture;
        bool message;
    } pictures[] = {{4, 4, false}, {0, 0, false}, {5, kTradeImageStandIn, true}, {-1, kTradeImageStandIn, true}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.image);
        Boxes().shown.clear();
        EXPECT_TRUE(Call(74, List(kWanderer, {NpcNode(p.image)})));
        EXPECT_EQ(Agent(kWanderer).ClassValues.ImageIndices[kTradeImage], p.picture);
        EXPECT_EQ(ShownBoxTexts(true).size(), p.message ? 1u : 0u);
    }
    g_ImageManager = nullptr;
    Boxes().shown.clear();

    // Dying or dead characters are not healed.
    Agent(kWanderer).StateFlags |= SF_Dead;
    // One hit point can be told apart from the full 40 a heal would give. The call still answers
    // true and shows no message, so the story cannot tell from the answer that nothing was healed.
    Agent(kWanderer).m_statistics->Hp = 1;
    EXPECT_TRUE(Call(89, List(kWanderer, {})));
    EXPECT_EQ(Agent(kWanderer).m_statistics->Hp, 1);
    EXPECT_TRUE(ShownBoxTexts().empty());
}

// Three calls order casts in different ways: 39 takes spell, target and level from the story, 83
// only the target, and 76 nothing at all. The engine records the requests, and their words show
// what each call filled in by itself.
TEST_F(ZandreNpcFunctionTest, OrderedCastsGoToTheSpellEngine)
{
    CRecordingSpellEngine spells;
    spells.Install();
    CAgent& wanderer = Agent(kWanderer);
    // Call 76 copies this place into its request, where 640, 320 and 12 turn up in the words 10 to
    // 12.
    wanderer.X = 640;
    wanderer.Y = 320;
    wanderer.Height = 12;
    wanderer.CurrentMap = 0;
    EXPECT_TRUE(Call(39, List(kWanderer, {NpcNode(7), TZanArgument::Handle(kZanNpc, kSentry), NpcNode(5)})));
    ASSERT_NE(wanderer.m_magic, nullptr) << "the spell component is made for the cast";
    // Ends the first cast by hand before the next two are ordered.
    wanderer.m_magic->CastingFinished();
    EXPECT_TRUE(Call(83, List(kWanderer, {TZanArgument::Handle(kZanNpc, kSentry)})));
    EXPECT_TRUE(Call(76, List(kWanderer, {})));
    ASSERT_EQ(spells.CastRequests().size(), 3u);
    const CSpellRequest& first = spells.CastRequests()[0];
    // Word 1 holds the spell, word 2 the caster, word 3 the target and word 5 the level. The
    // arguments 7, Sentry and 5 thus arrive in the words 1, 3 and 5.
    EXPECT_EQ(first.Word(1), 7);
    EXPECT_EQ(first.Word(2), kWanderer);
    EXPECT_EQ(first.Word(3), kSentry);
    EXPECT_EQ(first.Word(5), 5);
    const CSpellRequest& second = spells.CastRequests()[1];
    // Spell 63 and level 99 are fixed in the call; the story names only the target.
    EXPECT_EQ(second.Word(1), 63);
    EXPECT_EQ(second.Word(3), kSentry);
    EXPECT_EQ(second.Word(5), 99);
    const CSpellRequest& third = spells.CastRequests()[2];
    EXPECT_EQ(third.Word(1), 10);
    // This spell is aimed at a point and has no source, so the words 10 to 12 carry the place.
    EXPECT_EQ(third.Word(4), kSpellSourceNone | kSpellTargetPoint);
    EXPECT_EQ(third.Word(5), 1);
    EXPECT_EQ(third.Word(10), 640);
    EXPECT_EQ(third.Word(11), 320);
    EXPECT_EQ(third.Word(12), 12);
    // A target that is gone casts nothing.
    EXPECT_FALSE(Call(39, List(kWanderer, {NpcNode(7), TZanArgument::Handle(kZanNpc, kGone), NpcNode(5)})));
    // Still three: the missing target is noticed before a request reaches the engine.
    EXPECT_EQ(spells.CastRequests().size(), 3u);
}

// A query overwrites the nodes after the character's handle with its results, type included. The
// nodes passed in are mostly placeholders, and their type need not match the result.
TEST_F(ZandreNpcFunctionTest, QueriesWriteIntoTheStoryNodes)
{
    CAgent& wanderer = Agent(kWanderer);
    wanderer.X = 640;
    wanderer.Y = 320;
    wanderer.CurrentDialog = 9;
    wanderer.StateFlags |= SF_FightMode;

    // Takes the list by reference, because the results are read from its nodes afterwards.
    auto query = [](int32_t number, CZanArgumentDesc& list) {
        return ZandreQueryCallback(MakeZandreFunctionId(4, 0, number), list);
    };
    CZanArgumentDesc place = List(kWanderer, {NpcNode(0), NpcNode(0)});
    EXPECT_TRUE(query(17, place));
    EXPECT_EQ(place[1].value, 640);
    EXPECT_EQ(place[2].value, 320);
    CZanArgumentDesc fight = List(kWanderer, {NpcNode(0)});
    EXPECT_TRUE(query(20, fight));
    EXPECT_EQ(fight[1].value, 1);
    CZanArgumentDesc dialog = List(kWanderer, {NpcNode(0)});
    EXPECT_TRUE(query(21, dialog));
    // The integer node has become a dialog node, and its value is the packed handle and not the
    // bare 9. The story can pass it on to a call such as 6, which insists on a dialog.
    EXPECT_EQ(dialog[1].type, kZanDialog);
    EXPECT_EQ(dialog[1].value, int32_t(ZandreHandle(kZanDialog, 9)));
    // The Sentry still has the fixture's -1, so there is no dialog to hand out and the answer is
    // false.
    CZanArgumentDesc noDialog = List(kSentry, {NpcNode(0)});
    EXPECT_FALSE(query(21, noDialog));

    // Strings are the story's own copies.
    CZanArgumentDesc name = List(kWanderer, {NpcNode(0)});
    EXPECT_TRUE(query(22, name));
    EXPECT_EQ(name[1].type, kZanString);
    EXPECT_EQ(name[1].text, "Wanderer");
    wanderer.m_name = "Renamed";
    EXPECT_EQ(name[1].text, "Wanderer");
    CZanArgumentDesc alignment = List(kWanderer, {NpcNode(0)});
    EXPECT_TRUE(query(26, alignment));
    EXPECT_EQ(alignment[1].text, "Villagers");

    CZanArgumentDesc reals = List(kWanderer, {NpcNode(0), NpcNode(0)});
    EXPECT_TRUE(query(37, reals));
    EXPECT_EQ(reals[1].type, kZanFloat);
    // Nothing in the fixture sets the two price factors, so 1.0 is what a new character starts
    // with.
    EXPECT_EQ(reals[1].Real(), 1.0f);
    EXPECT_EQ(reals[2].Real(), 1.0f);

    CZanArgumentDesc level = List(kWanderer, {NpcNode(0)});
    EXPECT_TRUE(query(77, level));
    EXPECT_EQ(level[1].value, 3);
    // Puts the two characters on different sides, Good and Evil, whose relation was read as 20.
    // The other character's handle takes node 1, so the result lands in node 2.
    Agent(kSentry).m_alignment = m_alignments.FindAlignment("Ghouls")->Id;
    CZanArgumentDesc relation = List(kWanderer, {TZanArgument::Handle(kZanNpc, kSentry), NpcNode(-1)});
    EXPECT_TRUE(query(58, relation));
    EXPECT_EQ(relation[2].value, 20);

    // Call numbers answer false as queries; so do handles that do not decode.
    CZanArgumentDesc call = List(kWanderer, {NpcNode(0)});
    EXPECT_FALSE(query(12, call));
    CZanArgumentDesc gone = List(kGone, {NpcNode(0)});
    EXPECT_FALSE(query(17, gone));
    CZanArgumentDesc far = List(400, {NpcNode(0)});
    EXPECT_FALSE(query(17, far));

    // A character without alignment is broken game data.
    wanderer.m_alignment = -1;
    CZanArgumentDesc none = List(kWanderer, {NpcNode(0)});
    // CatchFatal keeps the fatal error from ending the run and hands back its text. The name in it
    // is Renamed, since the Wanderer was renamed further up.
    const FatalResult fatal = CatchFatal([&] { query(26, none); });
    EXPECT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text, "Querying alignment from npc Renamed but he hasn't got one !!!");
}

// Each refusal has to answer false, show exactly one box with the given text, and leave the
// Sentry's extra flags as they were.
TEST_F(ZandreNpcFunctionTest, CallsTheGameCannotHonourAnswerFalseWithAMessage)
{
    // One refused call with its complete list, the character's handle included, because in some
    // rows that very handle is the wrong one.
    struct TRefusal {
        int32_t number;
        CZanArgumentDesc list;
        const char* message;
    };
    // The numbers in brackets after "Can't get npc in story" are the type and value of the
    // offending node: (4,3) is a character handle to the empty slot, (5,1) an object handle and
    // (1,0) a plain integer.
    TRefusal refusals[] = {
        {31, List(400, {NpcNode(1)}), "Story-Npc call out of range (400)"},
        {31, List(kGone, {NpcNode(1)}), "Can't get npc in story (4,3)"},
        {31, List(kSentry, {NpcNode(1)}, kZanObject), "Can't get npc in story (5,1)"},
        {3, List(kSentry, {TZanArgument::Handle(kZanNpc, kGone)}), "Can't get npc in story (4,3)"},
        {19, List(kSentry, {NpcNode(0)}), "Can't get npc in story (1,0)"},
        {6, List(kSentry, {NpcNode(2)}), "Story-Npc call 6 needs a dialog (1)"},
        {7, List(kSentry, {TZanArgument::String("Pirates")}),
         "Alignment Pirates not found in zandre function set alignment !!!"},
        {2, List(kSentry, {TZanArgument::String("nowhere")}), "Can't find script frame nowhere in context NpcScriptFrames"},
        {67, List(kSentry, {TZanArgument::Handle(kZanLocation, 3)}), "Story-Npc call 67: no location 3"},
        {23, List(kSentry, {TZanArgument::String("Nothing"), NpcNode(1)}), "Context variable Nothing for npc Sentry not found"},
        {60, List(kSentry, {TZanArgument::Handle(kZanNpc, 0), NpcNode(1)}),
         "Trying to set alignment for Hero but it hasn't got one !!!"},
    };
    // The last row needs a character without alignment, and the Hero is not addressed in the other
    // rows.
    Agent(0).m_alignment = -1;
    for (TRefusal& r : refusals) {
        SCOPED_TRACE(r.message);
        Boxes().shown.clear();
        // Call 31 would set a bit in this word if it went through, so the comparison shows that
        // the refusal came first.
        const uint32_t extra = Agent(kSentry).ExtraFlags;
        EXPECT_FALSE(Call(r.number, std::move(r.list)));
        EXPECT_EQ(Agent(kSentry).ExtraFlags, extra);
        const std::vector<std::string> boxes = ShownBoxTexts(true);
        // Stops here if the number is wrong, since the next line reads the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], r.message);
    }
    // A character still to be prepared runs no script frame.
    Boxes().shown.clear();
    // The message speaks of the preparation and not of a frame that cannot be found, so this flag
    // is looked at before the frame's name.
    Agent(kSentry).ExtraFlags |= XF_Preprocess;
    EXPECT_FALSE(Call(2, List(kSentry, {TZanArgument::String("patrol")})));
    ASSERT_EQ(ShownBoxTexts(true).size(), 1u);
    EXPECT_EQ(ShownBoxTexts(true)[0], "Ignoring script frame - agent Sentry still needs to be preprocessed !!!");
}

} // namespace

namespace {

// The rows run in order on one Wanderer and build on each other: the expected number of cast
// requests grows from row to row, and the value 12 stored by the first row is read back by query
// 80 after the last one.
TEST_F(ZandreNpcFunctionTest, LaterCallsPlaceCastAndKeepTheStorysValue)
{
    CRecordingSpellEngine spells;
    spells.Install();
    CLocationList locations(kLocationStory, "no_locations.000");
    // The order of adding gives the numbers: Well is 0 and Gate is 1. The handles to the locations
    // 4 and 5 in the rows below therefore lead nowhere and are refused.
    locations.Add(2000, 1000, "Well");
    locations.Add(2100, 1300, "Gate");
    // The global points at a local list, so it is cleared at the end of the test.
    g_LocationLists[kLocationStory] = &locations;
    m_agents.Variables.Add("Spot", "Wanderer", -1);
    CAgent& wanderer = Agent(kWanderer);
    CAgent& sentry = Agent(kSentry);
    // Call 42 moves the Wanderer to this place. The Sentry starts invisible so that the row can
    // show the flag being taken away.
    sentry.X = 640;
    sentry.Y = 320;
    sentry.CurrentMap = 0;
    sentry.ExtraFlags |= XF_Invisible;
    wanderer.ClassValues.isMonster = 0;
    struct TLaterCase {
        int32_t number;
        std::vector<TZanArgument> arguments;
        bool answer;
        std::function<void(CAgent&)> check;
    };
    const TLaterCase cases[] = {
        {79, {NpcNode(12)}, true, [](CAgent& a) { EXPECT_EQ(AgentStoryValue(a.Index), 12); }},
        // A place cast: the spell's words 15 to 18 hold x, y, floor and 10000.
        {18, {NpcNode(300), NpcNode(200), NpcNode(1)}, true,
         [&spells](CAgent& a) {
             // The place cast has the character as both caster and target; the destination travels
             // only in the words 15 to 18.
             ASSERT_EQ(spells.CastRequests().size(), 1u);
             const CSpellRequest& r = spells.CastRequests()[0];
             EXPECT_EQ(r.Word(1), 11);
             EXPECT_EQ(r.Word(2), a.Index);
             EXPECT_EQ(r.Word(3), a.Index);
             EXPECT_EQ(r.Word(5), 99);
             EXPECT_EQ((std::vector<int32_t>{r.Word(15), r.Word(16), r.Word(17), r.Word(18)}),
                       (std::vector<int32_t>{300, 200, 1, 10000}));
         }},
        {40, {NpcNode(7), TZanArgument::Handle(kZanLocation, 0), NpcNode(3)}, true,
         [&spells](CAgent& a) {
             // The second request, after the one from call 18. Moving or removing that row would
             // shift this number.
             ASSERT_EQ(spells.CastRequests().size(), 2u);
             const CSpellRequest& r = spells.CastRequests()[1];
             EXPECT_EQ(r.Word(1), 7);
             EXPECT_EQ(r.Word(2), a.Index);
             EXPECT_EQ(r.Word(5), 3);
         }},
        {40, {NpcNode(7), TZanArgument::Handle(kZanLocation, 4), NpcNode(3)}, false, [](CAgent&) {}},
        // Without a way to trace, the character stands on the other's cell,
        // and the other becomes visible.
        {42, {TZanArgument::Handle(kZanNpc, kSentry), NpcNode(64), NpcNode(90)}, true,
         [&sentry](CAgent& a) {
             // Compares cells and not exact coordinates, as the row expects no more than standing
             // on the same cell.
             EXPECT_EQ(a.CellX(), sentry.CellX());
             EXPECT_EQ(a.CellY(), sentry.CellY());
             EXPECT_EQ(sentry.ExtraFlags & XF_Invisible, 0u);
         }},
        {42, {TZanArgument::Handle(kZanNpc, kGone), NpcNode(64), NpcNode(90)}, false, [](CAgent&) {}},
        // Party members only; an agent whose Npc field is 0 keeps its class.
        {45, {NpcNode(1)}, false, [](CAgent&) {}},
        {73, {}, false, [](CAgent& a) { EXPECT_EQ(a.m_statistics->Level, 3); }},
        {59, {TZanArgument::Handle(kZanNpcClass, 0), NpcNode(1)}, false, [](CAgent&) {}},
        {87, {}, true, [](CAgent&) {}},
        {38, {}, true, [](CAgent&) {}},
        // The location's number in its list goes into the variable.
        {81, {TZanArgument::String("Spot"), TZanArgument::Handle(kZanLocation, 1)}, true,
         [this](CAgent&) {
             int32_t value = -1;
             EXPECT_TRUE(m_agents.Variables.GetValue("Spot", "Wanderer", &value));
             EXPECT_EQ(value, 1);
         }},
        {81, {TZanArgument::String("Spot"), TZanArgument::Handle(kZanLocation, 5)}, false, [](CAgent&) {}},
    };
    for (const TLaterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << c.number);
        CZanArgumentDesc list = List(kWanderer, {});
        for (const TZanArgument& node : c.arguments)
            list.Add(node);
        EXPECT_EQ(Call(c.number, std::move(list)), c.answer);
        c.check(wanderer);
    }
    auto query = [](int32_t number, CZanArgumentDesc& list) {
        return ZandreQueryCallback(MakeZandreFunctionId(4, 0, number), list);
    };
    // The placeholder is -1 because some of the queries below answer 0; a node left unwritten
    // would otherwise look like a correct result.
    CZanArgumentDesc value = List(kWanderer, {NpcNode(-1)});
    EXPECT_TRUE(query(80, value));
    EXPECT_EQ(value[1].value, 12);
    // A class without actions neither fights nor dies.
    CZanArgumentDesc fights = List(kWanderer, {NpcNode(-1)});
    EXPECT_TRUE(query(52, fights));
    EXPECT_EQ(fights[1].value, 0);
    // Usable items at the positions 3 and 7.
    CItemStatistic shield;
    // One item serves for three positions. Position 5 is filled as well but adds nothing to the
    // mask, which stays at 0x14.
    wanderer.m_equipment[3] = &shield;
    wanderer.m_equipment[7] = &shield;
    wanderer.m_equipment[5] = &shield;
    CZanArgumentDesc mask = List(kWanderer, {NpcNode(-1)});
    EXPECT_TRUE(query(47, mask));
    EXPECT_EQ(mask[1].value, 0x04 | 0x10);
    // The item is a local object while the characters belong to the fixture and live longer, so
    // the pointers have to be taken out before it goes.
    for (CItemStatistic*& item : wanderer.m_equipment)
        item = nullptr;
    // A missing second character is no refusal here: the query answers true and writes a worth of
    // 0, whereas call 42 answers false for the same handle.
    CZanArgumentDesc worth = List(kWanderer, {TZanArgument::Handle(kZanNpc, kGone), NpcNode(-1)});
    EXPECT_TRUE(query(51, worth));
    EXPECT_EQ(worth[2].value, 0) << "priced for nobody";
    // Story values are reached by index and not through the character, so they are cleared here by
    // hand.
    ClearAgentStoryValues();
    g_LocationLists[kLocationStory] = nullptr;
}

// Call 82 turns the character by casting spell 23 on him. The level given by the story decides
// whether the change passes or stays, and the class travels in word 18 of the request.
TEST_F(ZandreNpcFunctionTest, APolymorphTurnsTheCharacterForAWhileOrForGood)
{
    CRecordingSpellEngine spells;
    spells.Install();
    auto frog = std::make_unique<CAgentClass>();
    frog->name = "Frog";
    const int32_t frogClass = m_agents.AddClass(std::move(frog));
    // One row: the level the story passes, the level the spell is cast with, and the mark in word
    // 19.
    struct TPolymorphCase {
        int32_t level;
        int32_t castLevel;
        int32_t changeOnly;
    };
    // Level 7 is passed on as it is, with word 19 at 0. Level 100 is no real level but asks for a
    // lasting change: the spell is cast at level 1 and word 19 is 1.
    const TPolymorphCase cases[] = {{7, 7, 0}, {100, 1, 1}};
    for (const TPolymorphCase& c : cases) {
        SCOPED_TRACE(c.level);
        // Forgets the previous row's request, so that request 0 belongs to this row.
        spells.ClearRequests();
        EXPECT_TRUE(Call(82, List(kWanderer, {TZanArgument::Handle(kZanNpcClass, frogClass), NpcNode(c.level)})));
        ASSERT_EQ(spells.CastRequests().size(), 1u);
        const CSpellRequest& r = spells.CastRequests()[0];
        EXPECT_EQ(r.Word(1), 23);
        EXPECT_EQ(r.Word(3), kWanderer);
        EXPECT_EQ(r.Word(4), kSpellSourceNone | kSpellTargetAgent);
        EXPECT_EQ(r.Word(5), c.castLevel);
        EXPECT_EQ(r.Word(18), frogClass) << "the class to turn into";
        EXPECT_EQ(r.Word(19), c.changeOnly);
    }
    // Emptied once more, so that the empty list below shows the refused call cast nothing. The
    // class index used there lies beyond the one class added.
    spells.ClearRequests();
    EXPECT_FALSE(Call(82, List(kWanderer, {TZanArgument::Handle(kZanNpcClass, frogClass + 5), NpcNode(7)})));
    EXPECT_TRUE(spells.CastRequests().empty());
    EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{"Unknown npc class in zan npc function polymorph"});
}

// Call 50 has three outcomes: a refusal when there is no controlled hero, an immediate cast when
// the healer's price is 0, and otherwise an offer through the game hook without a cast.
TEST_F(ZandreNpcFunctionTest, AHealerHealsForFreeOrOffersItsPrice)
{
    CRecordingSpellEngine spells;
    spells.Install();
    // Static, so that the hook's lambda can write to it without capturing anything. It outlives
    // the test for the same reason and is emptied before use.
    static std::vector<int32_t> s_offer;
    s_offer.clear();
    g_ZandreGameHooks.offerHealing = [](int32_t healer, int32_t patient, int32_t price) {
        s_offer = {healer, patient, price};
    };
    // Without a controlled hero nobody is healed.
    EXPECT_FALSE(Call(50, List(kWanderer, {})));
    EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{"Story-Npc call 50: no controlled hero to heal"});
    CPartyManager party;
    // The Hero, index 0, joins the party and is selected, which makes him the patient of the calls
    // below.
    party.AddMember(0);
    party.SelectMember(0, 1);
    g_PartyManager = &party;
    Agent(kWanderer).ClassValues.HealCost = 0;
    EXPECT_TRUE(Call(50, List(kWanderer, {})));
    ASSERT_EQ(spells.CastRequests().size(), 1u);
    // The free healing is spell 4 at level 99, cast by the healer on the Hero.
    EXPECT_EQ(spells.CastRequests()[0].Word(1), 4);
    EXPECT_EQ(spells.CastRequests()[0].Word(2), kWanderer);
    EXPECT_EQ(spells.CastRequests()[0].Word(3), 0);
    EXPECT_EQ(spells.CastRequests()[0].Word(5), 99);
    EXPECT_TRUE(s_offer.empty());
    // With a price of 25 the hook receives healer 2, patient 0 and the price, and the number of
    // requests stays at one.
    Agent(kWanderer).ClassValues.HealCost = 25;
    EXPECT_TRUE(Call(50, List(kWanderer, {})));
    EXPECT_EQ(s_offer, (std::vector<int32_t>{kWanderer, 0, 25}));
    EXPECT_EQ(spells.CastRequests().size(), 1u) << "the offer heals only when accepted";
    // The party is a local object, so the global must not keep pointing at it after the test.
    g_PartyManager = nullptr;
}

} // namespace
