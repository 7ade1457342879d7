/*
 * Runs small agent scripts one RunScript call at a time and checks where the program counter stops
 * and what the statements did to the agent, its behaviour or the event list. The script text goes
 * through a real file and ReadScript, so the tests cover the reader's word layout together with
 * the interpreter. The fixture supplies what scripts refer to by name, such as an alignment and
 * the location "well", and hangs it on globals that TearDown has to detach again. Further tests
 * cover script frames, scripts that must be stopped, the preprocessing passes at the start and the
 * listing.
 */
#include "AgentFixture.h"

#include "agents/AgentActions.h"
#include "agents/AgentLoading.h"
#include "agents/AgentMagic.h"
#include "agents/AgentMovement.h"
#include "agents/NpcScript.h"
#include "agents/NpcScriptInterpreter.h"
#include "agents/AlignmentManager.h"
#include "shell/AgentWiring.h"
#include "behaviour/TableBehaviour.h"
#include "behaviour/WalkToBehaviour.h"
#include "core/Config.h"
#include "core/GlobalVars.h"
#include "rules/Statistics.h"
#include "core/StoryEvents.h"
#include "support/RecordingSpellEngine.h"
#include "support/ShownAgents.h"
#include "world/CellManager.h"
#include "world/LocationList.h"

#include <cstring>

namespace {

class NpcScriptInterpreterTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        m_alignments.NewAlignment("Good");
        m_alignments.NewEntity("Villagers");
        g_AlignmentManager = &m_alignments;
        // The action table in force is put aside and replaced by an empty one, so statements run
        // without the program's own actions; TearDown puts it back.
        m_actions = g_AgentActions;
        g_AgentActions = TAgentActions{};
        g_ZandreEvents.Clear();
        m_class = AddMonsterClass();
        m_locations = std::make_unique<CLocationList>(kLocationStory, "none.000");
        m_locations->Add(3200, 6400, "well");
        // The global only borrows the list, which the fixture owns, so TearDown must clear it
        // before the fixture is destroyed.
        g_LocationLists[kLocationStory] = m_locations.get();
        // The recorded message boxes are shared between tests, and several tests count them from
        // zero.
        Boxes().shown.clear();
    }
    void TearDown() override
    {
        g_LocationLists[kLocationStory] = nullptr;
        g_AgentActions = m_actions;
        g_AlignmentManager = nullptr;
        g_ZandreEvents.Clear();
        AgentFixture::TearDown();
    }
    // A new agent with the script of the lines.
    CAgent& Scripted(const char* name, const std::string& lines)
    {
        return WithScript(*m_manager.GetAgent(m_manager.AddAgent(name, m_class)), lines);
    }
    // A new promotable agent, one that walks paths, with the script.
    CNpc& ScriptedNpc(const char* name, const std::string& lines)
    {
        // The reference is taken before the pointer is moved into the manager. It stays valid, as
        // moving a unique_ptr does not move the object it owns.
        auto npc = std::make_unique<CNpc>();
        npc->m_name = name;
        npc->SetClass(m_manager.GetClass(m_class));
        CNpc& added = *npc;
        m_manager.AddAgent(std::move(npc));
        WithScript(added, lines);
        return added;
    }
    // Every script passes through the same file name. The file is closed on return, before the
    // next call writes over it.
    static CAgent& WithScript(CAgent& agent, const std::string& lines)
    {
        WriteTextFile("script.txt", lines);
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("script.txt", "r"), std::fclose);
        agent.ReadScript(file.get());
        return agent;
    }
    // The program counter after each of `runs` runs.
    static std::vector<int32_t> Counters(CAgent& agent, int runs)
    {
        std::vector<int32_t> counters;
        for (int i = 0; i < runs; ++i) {
            agent.RunScript();
            counters.push_back(agent.ProgramCounter);
        }
        return counters;
    }

    CAlignmentManager m_alignments;
    TAgentActions m_actions;
    std::unique_ptr<CLocationList> m_locations;
    int32_t m_class = 0;
};

} // namespace

TEST_F(NpcScriptInterpreterTest, CountersFollowWaitsJumpsAndLoopPoints)
{
    struct Case {
        const char* name;
        const char* lines;
        std::vector<int32_t> counters;
    };
    // The counter counts words, not statements: a wait takes three, a loop point one, "visible"
    // two, a goto two and "say" 64. In the first case the waits therefore start at 0 and 4, with
    // the loop point at 3 and the jump at 7. Unlike a goto, the jump ends its call, so the counter
    // is seen at 3 before the loop point moves it on to 4.
    const Case cases[] = {
        // Wait 3 keeps the counter for two runs; the loop point is the
        // statement's own position; waiting again reloads the count.
        {"wait and loop point", "wait 3 frames\nset loop point\nwait 2 frames\njump to loop point\n",
         {0, 0, 3, 4, 4, 7, 3, 4, 4, 7}},
        // A goto runs its target in the same call.
        {"goto", "label top\nwait 2 frames\nsay hello\ngoto top\n", {0, 3, 67, 0, 3, 67, 0}},
        // "visible" goes on to the next statement at once, "say" does not.
        {"visible then say", "visible 1\nsay hi\nwait 9 frames\n", {66, 66, 66}},
        {"say then visible", "say hi\nvisible 1\nwait 9 frames\n", {64, 66, 66}},
        // The last statement: "follow leader" repeats, "say" goes on at
        // the loop point.
        {"follow leader last", "say hi\nfollow leader\n", {64, 64, 64}},
        {"say last", "wait 2 frames\nsay hi\n", {0, 3, 0, 0, 3}},
    };
    for (const Case& c : cases) {
        CAgent& agent = Scripted(c.name, c.lines);
        EXPECT_EQ(Counters(agent, int(c.counters.size())), c.counters) << c.name;
        EXPECT_FALSE(agent.m_scriptDisabled) << c.name;
    }
    // None of the cases may raise a message; they are all ordinary scripts.
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST_F(NpcScriptInterpreterTest, AdvancedFlagTellsWhetherTheCounterMoved)
{
    CAgent& agent = Scripted("Ann", "wait 2 frames\nsay hi\n");
    // The first of two waiting frames leaves the counter at 0, so the flag stays clear; the second
    // moves it to 3 and sets the flag.
    agent.RunScript();
    EXPECT_FALSE(agent.ExtraFlags & XF_ScriptAdvanced);
    agent.RunScript();
    EXPECT_TRUE(agent.ExtraFlags & XF_ScriptAdvanced);
}

TEST_F(NpcScriptInterpreterTest, StatementsChangeTheAgent)
{
    CAgent& agent = Scripted("Ann", "set hitpoints 40\nset sight 6\nset dialog 12\nset walk speed 8\n"
                                    "set tactics 2,3\nset fight mode 1\ncannot die\nsees all\nrepulsive 1\n"
                                    "set spell level 5,3\nset spell knowledge 40,1\ndebug 0\nvisible 0\n"
                                    "set seeing triggers event\nset inventory type 4\nend preprocess\n");
    ASSERT_NE(agent.m_statistics, nullptr);
    // A maximum below the 40 of the script shows that setting the hit points raises the maximum
    // too, instead of being cut down to it.
    agent.m_statistics->MaxHitpoints = 10;
    agent.ExtraFlags |= XF_Preprocess;
    // The script has sixteen statements, so sixteen calls reach its end even if a call runs just
    // one of them.
    for (int i = 0; i < 16; ++i)
        agent.RunScript();
    const CStatistics& v = *agent.m_statistics;
    EXPECT_EQ(v.Hp, 40);
    EXPECT_EQ(v.BaseHp, 40);
    EXPECT_EQ(v.MaxHitpoints, 40);
    EXPECT_EQ(v.Sight, 6);
    EXPECT_EQ(agent.CurrentDialog, 12);
    // In smooth mode the agent moves at half the speed given, so 8 is stored as 4.
    EXPECT_EQ(agent.Walkspeed, g_Config && g_Config->smooth ? 4 : 8);
    EXPECT_EQ(agent.Tactic1, 2);
    EXPECT_EQ(agent.Tactic2, 3);
    EXPECT_TRUE(agent.StateFlags & SF_FightMode);
    for (uint32_t flag : {XF_CannotDie, XF_SeesAll, XF_Repulsive, XF_Invisible, XF_SeeingTriggersEvent})
        EXPECT_EQ(agent.ExtraFlags & flag, flag) << flag;
    EXPECT_FALSE(agent.ExtraFlags & XF_Preprocess);
    EXPECT_EQ(agent.ClassValues.SpellLevels[5], 3);
    // The masks hold 32 spells a word: spell 40 is bit 40 - 32 = 8 of word 1.
    EXPECT_EQ(agent.ClassValues.SpellKnowledge[1], 1u << 8);
    EXPECT_EQ(agent.ClassValues.SpellLearned[1], 1u << 8);
    EXPECT_EQ(agent.InventoryType, 4);
}

TEST_F(NpcScriptInterpreterTest, CastStatementCastsThroughTheMagicComponent)
{
    CRecordingSpellEngine engine;
    engine.Install();
    CAgent& bob = Scripted("Bob", "wait 9 frames\n");
    CAgent& ann = Scripted("Ann", "cast spell 5 on Bob\nwait 9 frames\n");
    ann.m_magic.reset();
    ann.RunScript();
    EXPECT_TRUE(engine.CastRequests().empty()) << "no magic component, no cast";
    EXPECT_EQ(ann.ProgramCounter, 3) << "the statement is passed over";

    // Setting the counter back to 0 runs the same cast statement again, this time with a magic
    // component.
    ann.ProgramCounter = 0;
    ann.m_magic = std::make_unique<CAgentMagic>();
    // Wipes out all the spells the agent knows, so that the cast below can only come from the
    // script's order and not from her knowledge.
    for (int i = 0; i < kSpellMaskWords; ++i)
        ann.ClassValues.SpellKnowledge[i] = ann.ClassValues.SpellLearned[i] = 0;
    ann.ClassValues.SpellLevels[5] = 4;
    ann.RunScript();
    EXPECT_EQ(ann.ProgramCounter, 3);
    ASSERT_EQ(engine.CastRequests().size(), 1u) << "a spell Ann does not know is still cast";
    CSpellRequest request = engine.CastRequests().back();
    EXPECT_EQ(request.Type(), 5);
    EXPECT_EQ(request.SourceId(), ann.Index);
    EXPECT_EQ(request.TargetId(), bob.Index);
    EXPECT_TRUE(request.Flags() & kSpellTargetAgent);
    EXPECT_EQ(request.Level(), 4) << "her own level of the spell";

    // A caster still busy with the last cast is refused; the script goes on.
    ann.ProgramCounter = 0;
    ann.RunScript();
    EXPECT_EQ(ann.ProgramCounter, 3);
    EXPECT_EQ(engine.CastRequests().size(), 1u);
}

TEST_F(NpcScriptInterpreterTest, MovesTeleportWithoutAPath)
{
    // Both goals are points that fall on cells by column = (x + y) / 32 and row = y / 32: (3200,
    // 6400) gives (300, 200), and (3360, 6560) gives (310, 205).
    CNpc& agent = ScriptedNpc("Ann", "move to well\nmove to coords 3360,6560\nwait 5 frames\n");
    // Set beforehand so that the placement is seen to end a walk in progress.
    agent.StateFlags |= SF_Walking;
    agent.RunScript();
    // The well at (3200, 6400) lies on cell (300, 200): without a cell grid
    // no path is found and the agent is placed there.
    EXPECT_EQ(agent.CellX(), 300);
    EXPECT_EQ(agent.CellY(), 200);
    EXPECT_EQ(agent.CellDestinationX, 300);
    EXPECT_EQ(agent.CellDestinationY, 200);
    EXPECT_TRUE(agent.m_path.empty());
    EXPECT_FALSE(agent.StateFlags & SF_Walking);
    // On an open grid the next move sends it on a path to cell (310, 205).
    auto cells = std::make_unique<CCellManager>(nullptr, nullptr);
    cells->Clear();
    cells->WriteBorder();
    g_CellManager = cells.get();
    agent.RunScript();
    // The grid is a local object, so the global is cleared right after the one call that needs it,
    // ahead of the assertions that may leave the test early.
    g_CellManager = nullptr;
    EXPECT_EQ(agent.CellDestinationX, 310);
    EXPECT_EQ(agent.CellDestinationY, 205);
    ASSERT_GE(agent.m_path.size(), 2u);
    // The path is a flat list of column and row pairs, so its last two entries are the goal.
    EXPECT_EQ(agent.m_path[agent.m_path.size() - 2], 310);
    EXPECT_EQ(agent.m_path.back(), 205);
    // The statement only sets the agent on its way; the steps are left to the walk, so it still
    // stands on the old cell.
    EXPECT_EQ(agent.CellX(), 300);
}

TEST_F(NpcScriptInterpreterTest, SetLocationWhilePreprocessingOnlyPlacesUnplacedAgents)
{
    const char* lines = "set location well\nend preprocess\nset location well\nwait 9 frames\n";
    CAgent& fresh = Scripted("Fresh", lines);
    CAgent& placed = Scripted("Placed", lines);
    // Coordinates other than zero mark the agent as already placed, which a location set during
    // preprocessing must respect.
    placed.X = placed.Y = 1000;
    for (CAgent* agent : {&fresh, &placed}) {
        agent->ExtraFlags |= XF_Preprocess;
        agent->RunScript();
    }
    EXPECT_EQ(fresh.CellX(), 300);
    EXPECT_EQ(placed.X, 1000);
    // Two runs each: the first ends the preprocessing, the second reaches the same location
    // statement outside it, where it moves a placed agent as well.
    for (CAgent* agent : {&fresh, &placed})
        agent->RunScript(), agent->RunScript();
    EXPECT_EQ(placed.CellX(), 300);
    EXPECT_EQ(placed.CellY(), 200);
}

TEST_F(NpcScriptInterpreterTest, ScriptFramesJumpAndReportTheirEnd)
{
    g_GlobalVars.Add("talk", "NpcScriptFrames", 7);
    CAgent& agent = Scripted("Ann", "wait 100 frames\nscript frame talk\nsay hello\nscript frame end talk\n"
                                    "event 12\nwait 100 frames\n");
    agent.RunScript();
    ASSERT_EQ(agent.ProgramCounter, 0);
    // An unknown frame number leaves both the counter and the frame flag as they were.
    agent.StartScriptFrame(99);
    EXPECT_EQ(agent.ProgramCounter, 0);
    EXPECT_FALSE(agent.ExtraFlags & XF_ScriptFrame);
    agent.m_fight = std::make_unique<CAgentFight>();
    agent.StartScriptFrame(7);
    // The wait fills words 0 to 2 and the frame's own statement words 3 and 4, so the script goes
    // on at 5, just behind it. The fight is dropped so that it does not compete with the frame.
    EXPECT_EQ(agent.ProgramCounter, 5);
    EXPECT_TRUE(agent.ExtraFlags & XF_ScriptFrame);
    EXPECT_EQ(agent.m_fight, nullptr);
    struct Step {
        int32_t counter;
        bool inFrame;
        size_t events;
    };
    // From 5 the "say" leads to 69 with the frame still open; its end leads to 71, clears the flag
    // and records the first event; the event statement leads to 73 and records the second. The
    // final wait then holds the counter and adds nothing.
    const Step steps[] = {{69, true, 0}, {71, false, 1}, {73, false, 2}, {73, false, 2}};
    for (const Step& s : steps) {
        agent.RunScript();
        EXPECT_EQ(agent.ProgramCounter, s.counter);
        EXPECT_EQ((agent.ExtraFlags & XF_ScriptFrame) != 0, s.inFrame) << s.counter;
        EXPECT_EQ(g_ZandreEvents.Events().size(), s.events) << s.counter;
    }
    const int32_t index = agent.Index;
    EXPECT_EQ(g_ZandreEvents.Events()[0], (TStoryEvent{EStoryEvent::kNpcScriptFrameEvent, index, 7, 0, 0, agent.m_name}))
        << "the name serves the warning of a frame without one";
    EXPECT_EQ(g_ZandreEvents.Events()[1], (TStoryEvent{EStoryEvent::kNpcScriptEvent, index, 12}));
}

TEST_F(NpcScriptInterpreterTest, ScriptFrameGivesBackTheBehaviourAWalkToParked)
{
    g_GlobalVars.Add("greet", "NpcScriptFrames", 8);
    CAgent& agent = Scripted("Ann", "wait 100 frames\nscript frame greet\nwait 100 frames\n");
    agent.SetBehaviour(kBehaviourCitizen, -1, -1);
    // Kept to check later that this very object comes back, not a new citizen behaviour.
    CAgentBehaviour* citizen = agent.m_behaviour.get();
    agent.PushWalkToBehaviour(10, 10, 0);
    EXPECT_TRUE(agent.StateFlags & SF_WalkToPending);
    EXPECT_NE(dynamic_cast<CWalkToBehaviour*>(agent.m_behaviour.get()), nullptr);
    // Counted after the push, when the citizen and the walk-to both exist. One fewer afterwards
    // means that the walk-to was destroyed and not just unhooked.
    const int32_t live = CAgentBehaviour::LiveBehaviours;
    agent.StartScriptFrame(8);
    EXPECT_EQ(agent.m_behaviour.get(), citizen);
    EXPECT_FALSE(agent.StateFlags & SF_WalkToPending);
    EXPECT_EQ(CAgentBehaviour::LiveBehaviours, live - 1);
}

TEST_F(NpcScriptInterpreterTest, LeaveToPushesAWalkToAndWaitsForIt)
{
    CAgent& agent = Scripted("Ann", "leave to well\nwait 9 frames\n");
    agent.SetBehaviour(kBehaviourCitizen, -1, -1);
    CAgentBehaviour* citizen = agent.m_behaviour.get();
    // A base agent is not promoted: the walk-to ends at its first tick
    // with the agent on the goal, in the same call.
    agent.RunScript();
    // The statement takes two words, so 2 is the wait behind it: the script passes on only once
    // the walk-to is over and the former behaviour is back.
    EXPECT_EQ(agent.ProgramCounter, 2);
    EXPECT_EQ(agent.m_behaviour.get(), citizen);
    EXPECT_FALSE(agent.StateFlags & SF_WalkToPending);
    EXPECT_EQ(agent.CellX(), 300);
    EXPECT_EQ(agent.CellY(), 200);
}

// A promoted NPC whose figure is drawn fully transparent (invisible) and
// one drawn plainly, both on screen, leave for the well: the invisible one
// is placed there at its next step, the shown one walks on.
TEST_F(NpcScriptInterpreterTest, AnInvisibleNpcLeavingIsPlacedAtItsGoal)
{
    TShownAgents shown;
    // Visibility 0 is the transparent figure and 100 the plain one; the rest of the setup is the
    // same, so a different outcome can only come from it.
    for (const int32_t visibility : {0, 100}) {
        CNpc& npc = ScriptedNpc(visibility ? "Shown" : "Ghost", "leave to well\nwait 9 frames\n");
        npc.PriorityRing = 1;
        npc.m_visualizer = std::make_unique<CVisualizer>();
        // Twenty columns and ten rows from the well, so the shown NPC cannot have walked there
        // within the two runs below.
        npc.SetPosition(280, 190, CurrentMap());
        shown.Dress(npc);
        npc.m_visualizer->visibility = visibility;
        // Drawn with the view centred on the NPC itself. Being in view matters, as the test is
        // about figures that count as on screen and still differ.
        npc.m_visualizer->Render(npc.X - g_ScreenWidth / 2, npc.Y - g_ScreenHeight / 2);
        ASSERT_TRUE(VisualInView(npc)) << visibility;
        npc.RunScript();
        npc.RunScript();
        // The placed NPC is done with the statement and stands at 2, while the shown one is still
        // held at 0.
        EXPECT_EQ(npc.ProgramCounter, visibility ? 0 : 2) << visibility;
        EXPECT_EQ(npc.CellX() == 300 && npc.CellY() == 200, visibility == 0) << visibility;
    }
}

TEST_F(NpcScriptInterpreterTest, RunawayScriptsAreStoppedNotTheProgram)
{
    struct Case {
        const char* name;
        // When given, these words replace the program read from the lines, and ProgramSize has to
        // be set to match their number.
        std::vector<int16_t> words; // empty: the lines
        const char* lines;
        const char* message;
    };
    const Case cases[] = {
        {"three continues", {}, "label a\nvisible 1\nvisible 0\ngoto a\n", "runs on at"},
        {"goto itself", {109, 0}, "", "Infinite loop detected at 0 for npc goto itself"},
        {"unknown variable", {101, 999, 0}, "", "Unknown agent variable 999 for npc unknown variable"},
        {"unknown alignment", {14, 77, 0}, "", "Can't find alignment with id 77"},
    };
    for (const Case& c : cases) {
        Boxes().shown.clear();
        CAgent& agent = Scripted(c.name, c.lines);
        if (!c.words.empty()) {
            agent.m_program = c.words;
            agent.ProgramSize = int16_t(c.words.size());
        }
        // Set so that stopping the script is seen to end its preprocessing too; a stopped script
        // could never reach the statement that does so.
        agent.ExtraFlags |= XF_Preprocess;
        agent.RunScript();
        EXPECT_TRUE(agent.m_scriptDisabled) << c.name;
        EXPECT_FALSE(agent.ExtraFlags & XF_Preprocess) << c.name;
        ASSERT_EQ(Boxes().shown.size(), 1u) << c.name;
        EXPECT_NE(Boxes().shown[0].text.find(c.message), std::string::npos) << Boxes().shown[0].text;
        // A stopped script stays stopped.
        const int16_t counter = agent.ProgramCounter;
        agent.RunScript();
        EXPECT_EQ(agent.ProgramCounter, counter);
        // The script is not run again, so the same message does not come back with each frame.
        EXPECT_EQ(Boxes().shown.size(), 1u);
    }
}

TEST_F(NpcScriptInterpreterTest, StoryAgentIndicesAreChecked)
{
    m_manager.Variables.Add("Ann", "target", 77);
    // 0 is a valid agent index and must not be taken for "no target".
    m_manager.Variables.Add("Bob", "target", 0);
    CAgent& agent = Scripted("Ann", "!attack target,Ann\n!attack target,Bob\nwait 9 frames\n");
    agent.ExtraFlags |= XF_ScriptFrame;
    agent.RunScript();
    // No agent 77: the statement does nothing (but leave the frame).
    EXPECT_EQ(agent.m_fight, nullptr);
    EXPECT_FALSE(agent.ExtraFlags & XF_ScriptFrame);
    agent.RunScript();
    ASSERT_NE(agent.m_fight, nullptr);
    EXPECT_EQ(agent.m_fight->target, 0);
    // A story variable naming an absent agent skips one statement but does not stop the script,
    // unlike an unknown variable or alignment.
    EXPECT_FALSE(agent.m_scriptDisabled);
}

TEST_F(NpcScriptInterpreterTest, StartScriptsRunPreprocessPartsInPasses)
{
    struct Case {
        const char* name;
        const char* lines;
        bool preprocessing; // after the start scripts
        int32_t cellX;
    };
    // One script finishes its preprocess part straight away, one needs several passes because of
    // its wait, and one never gets to the end. The last has no location of its own and is expected
    // at the point (500, 500), which is column 1000 / 32 = 31.
    const Case cases[] = {
        {"Quick", "set location well\nend preprocess\nwait 9 frames\n", false, 300},
        {"Slow", "wait 3 frames\nset location well\nend preprocess\nwait 9 frames\n", false, 300},
        {"Stuck", "label a\nwait 2 frames\ngoto a\nend preprocess\n", true, (500 + 500) / 32},
    };
    std::vector<CAgent*> agents;
    for (const Case& c : cases)
        agents.push_back(&Scripted(c.name, c.lines));
    m_manager.RunStartScripts();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ((agents[i]->ExtraFlags & XF_Preprocess) != 0, cases[i].preprocessing) << cases[i].name;
        EXPECT_EQ(agents[i]->CellX(), cases[i].cellX) << cases[i].name;
    }
    // Both messages concern the stuck agent, first for its unfinished preprocessing and then for
    // its missing location; the other two raise none.
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_NE(Boxes().shown[0].text.find("Stuck is still preprocessing"), std::string::npos);
    EXPECT_NE(Boxes().shown[1].text.find("Stuck does not have a starting location"), std::string::npos);
}

TEST_F(NpcScriptInterpreterTest, ListingFollowsTheProgramAndKeepsTheCounter)
{
    CAgent& agent = Scripted("Ann", "label top\nwait 3 frames\nset loop point\ncannot die\ngoto top\n");
    // One of the three waiting frames is used up, so the listing shows the wait with the 2 that
    // remain.
    agent.RunScript();
    std::string text;
    agent.ListScript(text, 5);
    // The literal is split after \x04 because the A of the name would otherwise be read as another
    // hex digit. Five statements are asked for but the script has four, since a label takes no
    // words; the listing follows the goto and shows statement 0 again.
    EXPECT_EQ(text, "\r\x04" "Ann - pc =0 (Story=0)\n"
                    "0 :-Wait 2 frames\n"
                    "3 :-set loop point\n"
                    "4 :-npc cannot die\n"
                    "5 :-goto 0\n"
                    "0 :-Wait 2 frames\n");
    // Listing walks through the program but must not disturb its execution, so the counter is as
    // it was before.
    EXPECT_EQ(agent.ProgramCounter, 0);
}
