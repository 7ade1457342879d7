// The pool: claiming and releasing slots, the passes of a spell's life,
// the deferred calls, the queries and the records made from a request.
#include "SpellFixture.h"

#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "effects/AnimEffects.h"
#include "spells/SpellTables.h"
#include "spells/SpellTypes.h"
#include "world/PropertyLists.h"
#include "support/EffectLists.h"

#include <cmath>
#include <deque>

namespace {

using MagicSemanticTest = SpellEngineFixture;

// Update results handed out in order; End counts its calls and may set done.
std::deque<int32_t> g_results;
// The callbacks under test are plain functions without captures, so their script and counters are
// globals that each case sets anew.
int g_endCalls = 0;
bool g_endSetsDone = false;

// An empty script answers 0, which keeps the spell running, so a pass too many does no harm to a
// case.
int32_t ScriptedUpdate(CSpellInstance&)
{
    const int32_t result = g_results.empty() ? 0 : g_results.front();
    if (!g_results.empty())
        g_results.pop_front();
    return result;
}

void CountedEnd(CSpellInstance& instance)
{
    ++g_endCalls;
    if (g_endSetsDone)
        instance.done = 1;
}

TEST_F(MagicSemanticTest, The129thCastReturnsNoneAndTheLowestFreeSlotIsReused)
{
    std::vector<CSpellInstance*> running;
    // Casts take the lowest free slot, so on an empty pool the i-th cast lands in slot i. The loop
    // fills all 128.
    for (int i = 0; i < kSpellPoolSize; ++i) {
        CSpellInstance* instance = Cast(kFixtureCastSound);
        ASSERT_NE(instance, nullptr) << i;
        EXPECT_EQ(m_engine.IndexOf(*instance), i);
        running.push_back(instance);
    }
    EXPECT_EQ(m_engine.FirstFree(), kSpellPoolSize);
    EXPECT_EQ(Cast(kFixtureCastSound), nullptr);
    // Slots 40 and 7 end; the next casts take 7, then 40.
    for (int slot : {40, 7}) {
        // A slot is released when update reports finished while done is set. The start delay of -1
        // marks the spell as begun, so the next pass goes straight to update.
        running[size_t(slot)]->update = [](CSpellInstance&) -> int32_t { return kSpellFinished; };
        running[size_t(slot)]->done = 1;
        running[size_t(slot)]->startDelay = -1;
    }
    // A cast sound lives three frames. The long delay keeps the other 126 waiting, so none of them
    // can leave in this pass.
    for (CSpellInstance* instance : running)
        if (instance->done == 0)
            instance->startDelay = 1000;
    m_engine.Update();
    EXPECT_EQ(m_engine.ActiveCount(), kSpellPoolSize - 2);
    // Slot 40 was marked first, yet 7 is handed out first: the free slot is chosen by number and
    // not by the order of release.
    EXPECT_EQ(m_engine.FirstFree(), 7);
    EXPECT_EQ(m_engine.IndexOf(*Cast(kFixtureCastSound)), 7);
    EXPECT_EQ(m_engine.IndexOf(*Cast(kFixtureCastSound)), 40);
    EXPECT_EQ(Cast(kFixtureCastSound), nullptr);
}

TEST_F(MagicSemanticTest, UpdateResultsReleaseOnlyWithDone)
{
    // In the scripts 0 runs on, 1 calls End and 2 reports finished. In the fourth case End sets
    // done in the first pass and the 2 of the second pass then releases; in the third case three
    // finished results release nothing, because done stays 0.
    struct Case {
        const char* name;
        std::deque<int32_t> results;
        bool endSetsDone;
        int endCalls;
        bool released;
    } cases[] = {
        {"keep running", {0, 0, 0}, false, 0, false},
        {"End once, kept", {1, 0}, false, 1, false},
        {"finished without done", {2, 2, 2}, false, 0, false},
        {"End sets done, then finished", {1, 2}, true, 1, true},
        {"another code does nothing", {5, 7}, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spells kept by the case before would take results from the shared queue.
        m_engine.ReleaseAll();
        CSpellInstance* instance = Cast(kFixtureCastSound);
        ASSERT_NE(instance, nullptr);
        instance->update = ScriptedUpdate;
        instance->end = CountedEnd;
        g_results = c.results;
        g_endCalls = 0;
        g_endSetsDone = c.endSetsDone;
        // One pass for each scripted result, so the queue is used up exactly.
        for (size_t i = 0; i < c.results.size(); ++i)
            m_engine.Update();
        EXPECT_EQ(g_endCalls, c.endCalls);
        EXPECT_EQ(instance->active == 0, c.released);
    }
}

// A spell may be through with its own work while its visual still plays. It then reports finished
// on each pass and is kept until the notify callback sets done.
TEST_F(MagicSemanticTest, FinishedWhileTheVisualPlaysIsReleasedOnceMarkDoneRan)
{
    CSpellInstance* instance = Cast(kFixtureCastSound);
    instance->update = [](CSpellInstance&) -> int32_t { return kSpellFinished; };
    for (int i = 0; i < 3; ++i)
        m_engine.Update();
    EXPECT_EQ(instance->active, 1);
    instance->notify(instance);
    m_engine.Update();
    EXPECT_EQ(instance->active, 0);
}

// Counters for the callbacks of the next two tests. Callbacks without captures can reach globals
// but not a test's locals.
int g_spawns = 0;
int g_begins = 0;

TEST_F(MagicSemanticTest, ADeferredTypeBeginsTwoPassesAfterTheCastWhenARenderPassCameFirst)
{
    // Summon rats: its spawn is deferred and it starts one pass late. It is
    // cast only where the rat's class exists.
    CAgentManager agents;
    auto ratClass = std::make_unique<CAgentClass>();
    ratClass->name = "Rat";
    agents.AddClass(std::move(ratClass));
    CAgentManager* previousAgents = g_AgentManager;
    g_AgentManager = &agents;
    // A failed ASSERT leaves the test early, so a destructor restores the manager. It is declared
    // after agents and therefore runs before agents is destroyed, and the global does not dangle
    // in between.
    struct TRestoreAgents {
        CAgentManager* previous;
        ~TRestoreAgents() { g_AgentManager = previous; }
    } restoreAgents{previousAgents};
    CSpellInstance* instance = Cast(19, kSpellSourceAgent);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->startDelay, 1);
    EXPECT_EQ(m_engine.DeferredCount(), 1);
    g_begins = 0;
    // Replaces the type's own begin after the cast, so the count shows when it would run.
    instance->begin = [](CSpellInstance&) { ++g_begins; };
    // Runs the queued spawn without touching the start delay; only updates count that down.
    m_engine.RefreshTargets();
    EXPECT_EQ(m_engine.DeferredCount(), 0) << "the render pass ran the deferred call";
    // The first update takes the delay from 1 to 0 without beginning. The second finds 0, calls
    // begin and leaves -1, the mark of a spell that has begun.
    m_engine.Update();
    EXPECT_EQ(g_begins, 0);
    EXPECT_EQ(instance->startDelay, 0);
    m_engine.Update();
    EXPECT_EQ(g_begins, 1);
    EXPECT_EQ(instance->startDelay, -1);
}

// The first call queues a second one while the list is being walked. The walk must allow the list
// to grow and must reach the new entry, or a spawn that queues more work would lag a pass behind.
TEST_F(MagicSemanticTest, ADeferredCallQueuedWhileTheListRunsRunsInTheSamePass)
{
    CSpellInstance* instance = Cast(kFixtureCastSound);
    g_spawns = 0;
    m_engine.PushDeferredCall(
        [](CSpellInstance& i) {
            ++g_spawns;
            // Deferred calls name their spell by slot index, so the callback looks up its own.
            i.owner->PushDeferredCall([](CSpellInstance&) { ++g_spawns; }, i.owner->IndexOf(i));
        },
        m_engine.IndexOf(*instance));
    m_engine.Update();
    EXPECT_EQ(g_spawns, 2);
    EXPECT_EQ(m_engine.DeferredCount(), 0);
}

TEST_F(MagicSemanticTest, ATypeWithoutRulesIsRefusedWithTheNumberInTheWarning)
{
    for (int32_t type : {38, 72, 79, 83, -1}) {
        Boxes().shown.clear();
        EXPECT_EQ(Cast(type), nullptr) << type;
        const auto texts = ShownBoxTexts(true);
        ASSERT_EQ(texts.size(), 1u) << type;
        // rfind with position 0 tests for a prefix; the text after the bracket is left open.
        EXPECT_EQ(texts[0].rfind("Using default for " + std::to_string(type) + " (", 0), 0u) << texts[0];
    }
    // A refused type must be turned away before it claims a slot.
    EXPECT_EQ(m_engine.ActiveCount(), 0);
    EXPECT_EQ(m_engine.FirstFree(), 0);
}

// Levels are kept within 0 to 99. The caller states how many bytes of its request count, and
// whatever lies past them must not reach the spell.
TEST_F(MagicSemanticTest, TheCopyClampsTheLevelClearsTheReservedWordAndIsZeroPastItsSize)
{
    struct Case {
        int32_t level, stored;
    } cases[] = {{100, 99}, {-5, 0}, {42, 42}};
    for (const Case& c : cases) {
        CSpellRequest request = FixtureRequest(kFixtureCastSound, 0, -1, kSpellSourceNone | kSpellTargetNone, c.level,
                                               60);
        request.words[14] = 77; // byte 56, reserved
        // Word 20 is byte 80, and the stated size is 60. A copy of the whole record would bring
        // the 5 along.
        request.words[20] = 5;  // past the 60 bytes the caller states
        CSpellInstance* instance = m_engine.CastSpell(request);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->Level(), c.stored);
        EXPECT_EQ(instance->At(56), 0);
        EXPECT_EQ(instance->At(80), 0);
        // The stated size is kept with the copy, since a save writes the request at that length.
        EXPECT_EQ(instance->request.Size(), 60);
    }
}

TEST_F(MagicSemanticTest, RecordsFollowTheFirstKindBitOfEachSide)
{
    // Two kinds are set on each side, so the order of testing decides: object goes before agent
    // for the source, and agent before point for the target.
    CSpellRequest request = FixtureRequest(kFixtureCastSound, 5, 9, kSpellSourceObject | kSpellSourceAgent |
                                                                        kSpellTargetAgent | kSpellTargetPoint);
    request.Target()[0] = 300;
    CSpellInstance* instance = m_engine.CastSpell(request);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->source.code, kTargetCodeObject);
    // The kinds share one key space: object 5 becomes 1005, while agent 9 becomes 10, one above
    // its index.
    EXPECT_EQ(instance->source.key[0], 1005);
    ASSERT_EQ(instance->TargetCount(), 1);
    EXPECT_EQ(instance->targets[0].code, kTargetCodeNpc);
    EXPECT_EQ(instance->targets[0].key[0], 10);
    // An agent that does not exist: no picture, lists -1.
    EXPECT_EQ(instance->targets[0].picture, nullptr);
    EXPECT_EQ(instance->targets[0].imageList, -1);

    Boxes().shown.clear();
    // With no target bits a record is still made, with kind 0, so code that reads targets[0] finds
    // one. The caster is told by a warning.
    CSpellInstance* bare = m_engine.CastSpell(FixtureRequest(kFixtureCastSound, 0, 0, kSpellSourceNone));
    ASSERT_NE(bare, nullptr) << "a request without target bits still starts";
    EXPECT_EQ(bare->targets[0].kind, 0);
    ASSERT_EQ(ShownBoxTexts(true).size(), 1u);
    EXPECT_EQ(ShownBoxTexts(true)[0], "Target type not implemented in CMS:FillInTarget()");
}

TEST_F(MagicSemanticTest, QueriesLookAtActiveNpcTargetsAndSources)
{
    // The three casts take slots 0, 1 and 2, which are the numbers the queries return.
    CSpellInstance* onThree = m_engine.CastSpell(FixtureRequest(13, 2, 3, kSpellSourceAgent | kSpellTargetAgent));
    CSpellInstance* onFour = m_engine.CastSpell(FixtureRequest(13, 2, 4, kSpellSourceAgent | kSpellTargetAgent));
    m_engine.CastSpell(FixtureRequest(13, 0, 3, kSpellSourceNone | kSpellTargetPoint));
    ASSERT_TRUE(onThree && onFour);
    // The last argument is the slot the search starts from. From 0 it finds the spell on agent 3
    // in slot 0; from 1 it meets only the point cast in slot 2, whose 3 is no agent, and gives -1.
    EXPECT_EQ(m_engine.FindSpellOnTarget(3, 13, 0), 0);
    EXPECT_EQ(m_engine.FindSpellOnTarget(3, 13, 1), -1) << "a point target is not an NPC target";
    EXPECT_EQ(m_engine.FindSpellOnTarget(4, 13, 0), 1);
    EXPECT_EQ(m_engine.FindSpellOnTarget(3, 14, 0), -1);
    EXPECT_EQ(m_engine.FindSpellBySource(2, 13, 1), 1);
    EXPECT_EQ(m_engine.IsNpcInvolved(2), 1);
    EXPECT_EQ(m_engine.IsNpcInvolved(5), 0);
    // Cancelling the invisibility on 3 leaves the one on 4 running.
    m_engine.CancelInvisibility(3);
    EXPECT_EQ(onThree->done, 1);
    // The cancelled spell is not released on the spot. Its life is set to 0 and done to 1, and an
    // update has to finish it.
    EXPECT_EQ(onThree->At(kSpellLifeByte), 0);
    EXPECT_EQ(onFour->done, 0);
}

TEST_F(MagicSemanticTest, TheRingBuilderPlacesCountPointsAroundTheFirstTarget)
{
    CSpellRequest request = FixtureRequest(37, 0, 0, kSpellSourceNone | kSpellTargetPoint);
    request.Target()[0] = 1000;
    request.Target()[1] = 50;
    request.Target()[2] = 2000;
    CSpellInstance* instance = m_engine.CastSpell(request);
    ASSERT_NE(instance, nullptr);
    // Four points at radius 64 stand a quarter turn apart, starting on the positive x side and
    // going towards positive z. The original target stays in front as the centre, which makes five
    // records.
    m_engine.BuildRingTargets(*instance, 4, 64);
    ASSERT_EQ(instance->TargetCount(), 5);
    const int32_t expected[4][2] = {{1064, 2000}, {1000, 2064}, {936, 2000}, {1000, 1936}};
    for (int k = 0; k < 4; ++k) {
        const CSpellTarget& point = instance->targets[size_t(k + 1)];
        // One unit of slack leaves room for rounding of the sine and cosine.
        EXPECT_NEAR(point.x, expected[k][0], 1) << k;
        EXPECT_NEAR(point.z, expected[k][1], 1) << k;
        // The ring is flat: its points take the centre's height.
        EXPECT_EQ(point.y, 50);
        EXPECT_EQ(point.imageList, -1);
    }
}

TEST_F(MagicSemanticTest, TheTargetBuildersAddAtMost256RecordsWhateverTheTablesSay)
{
    CSpellRequest request = FixtureRequest(37, 0, 0, kSpellSourceNone | kSpellTargetPoint);
    CSpellInstance* instance = m_engine.CastSpell(request);
    ASSERT_NE(instance, nullptr);
    const int32_t first = instance->TargetCount();
    // Counts come from data tables, so without the limit a bad entry would add records until
    // memory ran out.
    m_engine.BuildRingTargets(*instance, INT32_MAX, 64);
    EXPECT_EQ(instance->TargetCount(), first + 256);
    m_engine.BuildScatterTargets(*instance, INT32_MAX, INT32_MAX);
    // The ring builder appended to the list, but the scatter builder keeps only the first target
    // before it adds its own; otherwise the 256 ring points would still be counted here.
    EXPECT_EQ(instance->TargetCount(), 1 + 256);
}

TEST_F(MagicSemanticTest, PhasesOfAnyTableWordStayWithinTheLongestPhase)
{
    // The last four numbers of a line are the cast, connect, execute and after phases. The line of
    // type 22 holds the extremes of 32 bits.
    WriteTextFile("dat/magic.dat", "22 0 100 2147483647 -2147483648 -1 2147483647\n"
                                   "0 0 100 1 1 1 1\n3 0 100 1 1 1 1\n5 0 100 1 1 1 1\n7 0 100 1 1 1 1\n");
    // Removed so that the text just written is the table that gets read.
    std::filesystem::remove("dat/magic.cmp");
    m_visuals = std::make_unique<CMagicVisualManager>();
    // Assigning the new manager destroyed the old one, so the global has to follow at once.
    g_MagicVisualManager = m_visuals.get();
    WriteTextFile("dat/props.dat", "skilllist BlessBoostDuration list 2147483647,0,0,0,0\n"
                                   "skilllist FearDuration list 2147483647,0,0,0,0\n"
                                   "skilllist IceDuration list 2147483647,0,0,0,0\n"
                                   "skilllist StrengthDuration list -2147483648,0,0,0,0\n");
    // The lists and the tables taken from them are dropped after the file is written, so the casts
    // below read the new durations.
    g_PropertyLists.Reset();
    ForgetSpellTables();
    struct Case {
        int32_t type;
        int32_t cast, connect, execute, after;
    };
    // Negative words of the magic table come out as -1, while a duration from the property lists
    // is limited on both sides: type 7 gets minus the longest phase.
    const Case cases[] = {
        {kFixtureCastSound, kSpellLongestPhase, -1, -1, kSpellLongestPhase},
        {0, 1, 1, kSpellLongestPhase, 1},
        {3, 1, 1, kSpellLongestPhase, 1},
        {5, 1, 1, kSpellLongestPhase, 1},
        {7, 1, 1, -kSpellLongestPhase, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CSpellInstance* instance =
            m_engine.CastSpell(FixtureRequest(c.type, 0, 0, kSpellSourceNone | kSpellTargetPoint));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->cast, c.cast);
        EXPECT_EQ(instance->connect, c.connect);
        EXPECT_EQ(instance->execute, c.execute);
        EXPECT_EQ(instance->after, c.after);
        // The limit also serves this sum: two phases near INT32_MAX would overflow it.
        EXPECT_EQ(instance->totalFrames, c.cast + c.connect + c.execute + c.after);
    }
    // The lists are forgotten once the spells built from them are gone, so the extreme values stay
    // in this test.
    m_engine.ReleaseAll();
    ForgetSpellTables();
    g_PropertyLists.Reset();
}

TEST_F(MagicSemanticTest, TheCastSoundLivesItsTotalAndEndsItself)
{
    CSpellInstance* instance = Cast(kFixtureCastSound);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->totalFrames, 3);
    EXPECT_EQ(instance->At(kSpellLifeByte), 3);
    EXPECT_EQ(instance->At(kSpellDelayByte), 1);
    int pulses = 0;
    // The cap of 10 turns a spell that never ends into a failed count instead of a hang.
    while (instance->active && pulses < 10) {
        m_engine.Update();
        ++pulses;
    }
    // Three pulses of life, End at the third, released at the fourth.
    EXPECT_EQ(pulses, 4);
}

TEST_F(MagicSemanticTest, ADeathEffectWithoutAVisualIsReleasedAfterItsLife)
{
    CSpellRequest request = FixtureRequest(kFixtureDeath, 0, 0, kSpellSourceNone | kSpellTargetNone, 10, 72);
    // Word 17 is byte 68, so the request has to state 72 bytes for it to be copied.
    request.words[17] = 7; // no such variant: no visual
    CSpellInstance* instance = m_engine.CastSpell(request);
    ASSERT_NE(instance, nullptr);
    // With no visual there is nothing to call notify, so the spell must set done itself or it
    // would hold its slot for good.
    for (int i = 0; i < 5; ++i)
        m_engine.Update();
    EXPECT_EQ(instance->active, 0);
}

TEST_F(MagicSemanticTest, TheObjectFlashPlaysOneEffectUnlessTheCasterSaysNot)
{
    CAnimEffectList::Clear();
    CSpellRequest request = FixtureRequest(kFixtureFlash, 0, 3, kSpellSourceNone | kSpellTargetObject, 99);
    CSpellInstance* flash = m_engine.CastSpell(request);
    // CastSpell copies the request, so changing it now affects the second cast and not the first.
    request.words[16] = 1; // byte 64: show nothing
    CSpellInstance* quiet = m_engine.CastSpell(request);
    ASSERT_TRUE(flash && quiet);
    m_engine.Update();
    // Both spells ran in the same pass and one effect is live, so the quiet cast added none.
    ASSERT_EQ(LiveAnimEffects().size(), 1u);
    EXPECT_EQ(LiveAnimEffects()[0]->m_animation, SpellObjectFlash::kAnimation);
    EXPECT_EQ(LiveAnimEffects()[0]->m_list, 2);
    EXPECT_EQ(LiveAnimEffects()[0]->m_kind, 4);
    for (int i = 0; i < 4; ++i)
        m_engine.Update();
    // Showing nothing does not change the life: both are gone after five passes.
    EXPECT_EQ(flash->active, 0);
    EXPECT_EQ(quiet->active, 0);
    CAnimEffectList::Clear();
}

TEST_F(MagicSemanticTest, TheCatalogueNamesItsTypesAndWhichSurviveASave)
{
    EXPECT_STREQ(SpellTypeRules(22)->name, "Cast sound");
    EXPECT_STREQ(SpellTypeRules(57)->name, "object flash");
    EXPECT_STREQ(SpellTypeRules(17)->name, "Death effect");
    EXPECT_STREQ(SpellTypeRules(82)->name, "slaying strike");
    int saving = 0;
    for (int32_t type = 0; type < kSpellTypeCount; ++type)
        saving += SpellTypeSaves(type) ? 1 : 0;
    // A type that starts or stops being saved changes this count, and with it what a save file
    // holds.
    EXPECT_EQ(saving, 24);
    for (int32_t type : {2, 19, 20, 21, 60})
        EXPECT_NE(SpellTypeRules(type)->deferred, nullptr) << type;
}

TEST_F(MagicSemanticTest, ManaCostsIgnoreLinesOutOfRangeOrOfAnotherShape)
{
    // Two good lines surround two bad ones: 85 is past the last type, and "spel" breaks the
    // expected form. The cost of spell 84 shows that reading goes on after a bad line.
    WriteTextFile("costs.txt", "spell 3 cost 40\nspell 85 cost 9\nspel 4 cost 5\nspell 84 cost 12\n");
    m_engine.LoadManaCosts("costs.txt");
    EXPECT_EQ(m_engine.heroManaCost[3], 40);
    EXPECT_EQ(m_engine.heroManaCost[4], 0);
    EXPECT_EQ(m_engine.heroManaCost[84], 12);
    // The query checks its range as well, answering 0 instead of reading past the array.
    EXPECT_EQ(m_engine.ManaCost(85), 0);
}

} // namespace
