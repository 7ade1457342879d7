/*
 * Feeds trap scripts to the trap manager and checks what the traps then do to agents, explosions
 * and other traps. The outside world is replaced by hooks that read actors from one shared record
 * and append calls to its list, so results are compared as ordered text. A fixture installs the
 * hooks, the global managers and an empty region set before a test and takes them out afterwards.
 * Regions and places are set up before the script lines that name them. The last tests send traps
 * through the text file and the binary save block.
 */
#include "support/HookSupport.h"
#include "world/TrapManager.h"

#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "core/Translator.h"
#include "effects/ExplosionManager.h"
#include "platform/win32/GamePath.h"
#include "support/RecordingSpellEngine.h"
#include "core/StoryEvents.h"
#include "support/TestSupport.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reads in binary mode so that line ends and bytes such as 0xEE come back as stored. A file that
// can't be opened gives an empty string.
std::string ReadTextFile(const char* path)
{
    std::string text;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

// The agents the traps see: agent 1 a party member, agent 2 a monster with
// a master; both promoted with visualizers.
struct AgentWorld {
    int32_t detectLevel = -1;
    TTrapActor actors[3];
    std::vector<std::string> calls;
};
// Global because the hook lambdas capture nothing: tests change the actors here and read the calls
// back from here.
AgentWorld g_trapAgents;

// Starts from a fresh record, so no call or actor carries over from an earlier test. Hooks not
// filled in here keep their default; tests that teleport add setAgentPosition themselves.
TTrapSeams RecordingSeams()
{
    g_trapAgents = AgentWorld{};
    for (TTrapActor& actor : g_trapAgents.actors) {
        actor.promoted = true;
        actor.visualizer = true;
        actor.map = g_MapManager.GetCurrentMap();
    }
    g_trapAgents.actors[1].partyMember = true;
    g_trapAgents.actors[1].x = 100;
    g_trapAgents.actors[1].y = 100;
    g_trapAgents.actors[1].height = 7;
    g_trapAgents.actors[2].master = 5;
    TTrapSeams seams;
    seams.activeAgentCount = [] { return 3; };
    // Slot 0 answers -1, an active slot without an agent, which the manager's walk over the agents
    // has to pass over.
    seams.activeAgent = [](int32_t n) { return n == 0 ? -1 : n; };
    seams.agent = [](int32_t agent, TTrapActor* actor) {
        if (agent < 0 || agent > 2)
            return false;
        *actor = g_trapAgents.actors[agent];
        return true;
    };
    seams.detectTrapsLevel = [](int32_t) { return g_trapAgents.detectLevel; };
    seams.floatText = [](int32_t agent, const char* text) {
        g_trapAgents.calls.push_back("float " + std::to_string(agent) + " " + text);
    };
    seams.heroSay = [](int32_t agent, int32_t phrase) {
        g_trapAgents.calls.push_back("say " + std::to_string(agent) + " " + std::to_string(phrase));
    };
    seams.hitByAgent = [](int32_t agent, int32_t attacker, int32_t value, int32_t) {
        g_trapAgents.calls.push_back("hit " + std::to_string(agent) + " by " + std::to_string(attacker) + " " +
                                 std::to_string(value));
    };
    seams.findClass = [](const char* name) { return std::string(name) == "Frog" ? 4 : -1; };
    seams.className = [](int32_t index) { return index == 4 ? "Frog" : nullptr; };
    return seams;
}

// Gives each test its own trap manager, explosion list and region set, and points the globals at
// them. Tests may overwrite single hooks, since TearDown puts the saved ones back; a test that
// points g_TrapManager at a local manager sets it back itself.
class TrapTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("dat");
        m_previousSeams = ReplaceHooks(g_TrapSeams, RecordingSeams());
        g_ExplosionManager = &m_explosions;
        g_TrapManager = &m_traps;
        g_ZandreEvents.Clear();
        m_regions = std::make_unique<CRegionSet>(kRegionTraps);
        m_previousRegions = g_RegionSets[kRegionTraps];
        g_RegionSets[kRegionTraps] = m_regions.get();
    }
    void TearDown() override
    {
        // The globals point at members of the fixture, so they must let go before those members
        // are destroyed.
        g_RegionSets[kRegionTraps] = m_previousRegions;
        g_TrapManager = nullptr;
        g_ExplosionManager = nullptr;
        ReplaceHooks(g_TrapSeams, m_previousSeams);
    }

    // A square trap region of that name around (x, y).
    void AddRegion(const char* name, int32_t x, int32_t y)
    {
        // The corners lie 50 to each side, so (100, 100) gives a square from 50 to 150.
        // FinishRegion returns the index that SetName needs.
        m_regions->BeginRegion();
        for (auto [px, py] : {std::pair{x - 50, y - 50}, {x + 50, y - 50}, {x + 50, y + 50}, {x - 50, y + 50}})
            m_regions->AddPoint(px, py);
        m_regions->SetName(m_regions->FinishRegion(), name);
    }

    // Lines go in one by one without a file; the manager remembers the current trap, frame and
    // level from one line to the next.
    void Parse(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            m_traps.ParseTrap(line.c_str());
    }

    TempDir m_dir;
    CTrapManager m_traps;
    CExplosionManager m_explosions;
    std::unique_ptr<CRegionSet> m_regions;
    CRegionSet* m_previousRegions = nullptr;
    TTrapSeams m_previousSeams;
};

} // namespace

// Step moves one frame and turns at both ends, so three frames repeat after four steps: 1, 2, 1,
// 0. With a single frame there is nowhere to go and the trap stays at 0.
TEST(TrapStepTest, FramesRunForthAndBack)
{
    struct Case {
        int32_t frames;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {3, {1, 2, 1, 0, 1, 2, 1}},
        {2, {1, 0, 1, 0, 1}},
        {1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CTrap trap;
        trap.frameCount = c.frames;
        std::vector<int32_t> frames;
        for (size_t n = 0; n < c.expected.size(); ++n) {
            trap.Step();
            frames.push_back(trap.frame);
        }
        EXPECT_EQ(frames, c.expected) << c.frames;
    }
}

// Traps are stored by number, so "trap 5" grows the array to six. All six carry id 5, and the five
// below it count as free placeholders until a line names one of them.
TEST_F(TrapTest, TheFirstTrapLineMakesPlaceholdersWithItsId)
{
    Parse({"trap 5", "3 frames", "frame 1", "unlock door 9", "trap is lever"});
    ASSERT_EQ(m_traps.Count(), 6);
    for (int32_t n = 0; n < 6; ++n)
        EXPECT_EQ(m_traps.Trap(n)->id, 5) << n;
    EXPECT_EQ(m_traps.FreePlaceholders(), 5);
    const CTrap& trap = *m_traps.Trap(5);
    EXPECT_EQ(trap.frameCount, 3);
    EXPECT_EQ(trap.flags, kTrapLever);
    ASSERT_EQ(trap.effects.size(), 1u);
    EXPECT_EQ(trap.effects[0]->kind, kTrapDoorEffect);
    EXPECT_EQ(trap.effects[0]->frame, 1);
    EXPECT_EQ(static_cast<const CTrapDoorEffect&>(*trap.effects[0]).key, 9);
    Parse({"trap 2"});
    EXPECT_EQ(m_traps.FreePlaceholders(), 4) << "an existing trap takes a placeholder";
}

// A trap number makes the array that long: one above the highest number is
// refused with the file and line, and its effects go nowhere.
TEST_F(TrapTest, ATrapNumberAboveTheHighestIsRefused)
{
    // The refused line leaves no current trap, so the door effect is dropped. Naming trap 2 again
    // takes it up, and its frame count becomes 3.
    WriteTextFile("dat/far.dat", "trap 2\ntrap 1000000\nunlock door 1\ntrap 2\n3 frames\n");
    m_traps.Load("dat\\far.dat");
    EXPECT_EQ(m_traps.Count(), 3);
    EXPECT_TRUE(m_traps.Trap(2)->effects.empty());
    EXPECT_EQ(m_traps.Trap(2)->frameCount, 3);
    EXPECT_EQ(ShownBoxTexts(true),
              std::vector<std::string>{"dat\\far.dat line 2: trap 1000000 is above the highest trap number 4095"});
    Parse({"trap 4095"});
    EXPECT_EQ(m_traps.Count(), 4096);
}

// The spiritual line is known only with the single byte 0xEE in place of the first i; with a plain
// i it makes no effect. Capitals don't matter, and melee takes "amount" where the others take
// "level".
TEST_F(TrapTest, DamageLinesMatchTheFileSpelling)
{
    struct Case {
        const char* line;
        size_t effects;
        int32_t type;
    };
    const Case cases[] = {
        {"sp\xEEritual damage level 40", 1, kTrapSpiritual},
        {"spiritual damage level 40", 0, 0},
        {"Poison Damage Level 40", 1, kTrapPoison},
        {"fire damage level 40", 1, kTrapFire},
        {"lightning damage level 40", 1, kTrapLightning},
        {"melee damage amount 40", 1, kTrapMelee},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so effects[0] is the effect of this line and not of an
        // earlier one.
        CTrapManager traps;
        traps.ParseTrap("trap 0");
        traps.ParseTrap(c.line);
        ASSERT_EQ(traps.Trap(0)->effects.size(), c.effects) << c.line;
        if (c.effects == 0)
            continue;
        const auto& damage = static_cast<const CTrapDamageEffect&>(*traps.Trap(0)->effects[0]);
        EXPECT_EQ(damage.damageType, c.type) << c.line;
        EXPECT_EQ(damage.value, 40);
    }
}

// Detection compares the actor's skill with the "level 40" line, not with the damage level 20: 40
// finds the trap, 39 doesn't. Actor 2 isn't in the party and finds nothing even with 90. A found
// trap is disarmed, makes no explosion and floats a text over the finder.
TEST_F(TrapTest, DetecttrapsFindsDamageOfItsLevelAndNothingElse)
{
    Parse({"trap 0", "level 40", "frame 0", "poison damage level 20"});
    struct Case {
        int32_t skill;
        int32_t actor;
        bool detected;
    };
    const Case cases[] = {{40, 1, true}, {39, 1, false}, {90, 2, false}, {-1, 1, false}};
    for (const Case& c : cases) {
        m_explosions.Clear();
        g_trapAgents.calls.clear();
        g_trapAgents.detectLevel = c.skill;
        CTrap& trap = *m_traps.Trap(0);
        // Arms the trap again, as a detection in the case before has disarmed it.
        trap.flags = 0;
        trap.Trigger(0, 10, 20, 30, c.actor);
        EXPECT_EQ(trap.IsDisarmed(), c.detected) << c.skill << " " << c.actor;
        EXPECT_EQ(m_explosions.Explosions().size(), c.detected ? 0u : 1u);
        if (c.detected) {
            EXPECT_EQ(g_trapAgents.calls,
                      std::vector<std::string>{"float 1 " + std::string(g_Translator.GetText(10000, 68))});
        }
    }
    // Door, toggle, teleport and break effects are never detected.
    for (int32_t kind = kTrapDoorEffect; kind <= kTrapBreakEffect; ++kind) {
        auto effect = MakeTrapEffect(kind);
        EXPECT_EQ(effect->IsDetected(1000), 0) << kind;
    }
    EXPECT_EQ(MakeTrapEffect(kTrapSpawnEffect)->IsDetected(0), 1);
    EXPECT_EQ(MakeTrapEffect(6), nullptr);
}

// One trigger of trap 0 on frame 1 runs its five effects: fire explodes, melee hits and makes the
// hero speak, polymorph asks for a spell, the toggle steps trap 1 from frame 0 to 1 and so fires
// its lightning, and the break disarms trap 2.
TEST_F(TrapTest, EffectsOfEachKind)
{
    CRecordingSpellEngine magic;
    magic.Install();
    Parse({"trap 0", "2 frames", "frame 1", "fire damage level 45", "melee damage amount 12",
           "polymorph level 7 in Frog", "toggle trap 1", "break trap 2", "trap 1", "frame 1",
           "lightning damage level 20", "trap 2", "frame 0", "poison damage level 0"});
    // A place of -1, -1, -1 means that the actor's own place is used, here (100, 100) at height 7.
    m_traps.Trap(0)->Trigger(1, -1, -1, -1, 1);
    ASSERT_EQ(m_explosions.Explosions().size(), 2u);
    const TExplosion fire = m_explosions.Explosions()[0];
    EXPECT_EQ(fire.x, 100) << "the actor's place";
    EXPECT_EQ(fire.z, 7);
    EXPECT_EQ(fire.kind, 5);
    EXPECT_EQ(fire.damageType, kTrapFire);
    EXPECT_EQ(fire.level, 45);
    EXPECT_EQ(fire.source, 1);
    EXPECT_EQ(m_explosions.Explosions()[1].damageType, kTrapLightning) << "trap 1 toggled into frame 1";
    EXPECT_EQ(g_trapAgents.calls, (std::vector<std::string>{"hit 1 by -1 12", "say 1 19"}));
    ASSERT_EQ(magic.Requests().size(), 1u);
    EXPECT_EQ(magic.Requests()[0].type, 23);
    EXPECT_EQ(magic.Requests()[0].targetId, 1);
    EXPECT_EQ(magic.Requests()[0].flags, 0x108);
    EXPECT_EQ(magic.Requests()[0].level, 7);
    EXPECT_EQ(magic.Requests()[0].classIndex, 4);
    EXPECT_TRUE(m_traps.Trap(2)->IsDisarmed()) << "broken by trap 0";
    EXPECT_EQ(m_traps.Trap(0)->IsHarmless(), 0);
    EXPECT_EQ(m_traps.Trap(2)->IsHarmless(), 0);
    // Without an actor a damage effect at (-1, -1) does nothing.
    m_explosions.Clear();
    // The result tells that the trap was there, not that something was hit: trap 1 gives 1 without
    // an explosion, trap 9 gives 0.
    EXPECT_EQ(m_traps.TriggerTrap(1, 1), 1);
    EXPECT_TRUE(m_explosions.Explosions().empty());
    EXPECT_EQ(m_traps.TriggerTrap(9, 0), 0);
    EXPECT_EQ(g_ZandreEvents.Events().front(), (TStoryEvent{EStoryEvent::kTrapEvent, 0}));
}

// With one frame the step stays at 0, and the toggle still fires the effects of that frame though
// the number hasn't changed.
TEST_F(TrapTest, AToggleSendsAOneFrameTrapToFrameZero)
{
    Parse({"trap 0", "2 frames", "frame 1", "toggle trap 1", "trap 1", "1 frames", "frame 0",
           "melee damage amount 5"});
    m_traps.Trap(0)->Trigger(1, -1, -1, -1, 1);
    EXPECT_EQ(m_traps.Trap(1)->frame, 0);
    EXPECT_EQ(g_trapAgents.calls, (std::vector<std::string>{"hit 1 by -1 5", "say 1 19"}));
}

// The hero stands in the pit during all three updates but is hit once, since firing disarms the
// trap. The trigger line for an unknown region shows a box and adds no trigger.
TEST_F(TrapTest, TriggerRegionsFireTheirTrapOnce)
{
    AddRegion("pit", 100, 100);
    Parse({"trap 0", "1 frames", "frame 0", "melee damage amount 3", "region trigger pit", "region trigger nowhere"});
    ASSERT_EQ(m_traps.Triggers().size(), 1u);
    EXPECT_EQ(Boxes().shown.size(), 1u);
    for (int pulse = 0; pulse < 3; ++pulse)
        m_traps.Update();
    EXPECT_EQ(g_trapAgents.calls, std::vector<std::string>{"hit 1 by -1 3"});
    EXPECT_TRUE(m_traps.Trap(0)->IsDisarmed());
}

// A hover counter reveals the trap on its 20th call; the fade then starts at -10 while the outline
// appears, and a click that disarms the trap makes it fade out again. The outline colour is 33
// plus the fade step times 2048 or 1024, chosen by the second argument, or -1 when there is
// nothing to draw.
TEST_F(TrapTest, HoveringRevealsTheOutlineAndAClickDisarms)
{
    AddRegion("plate", 100, 100);
    Parse({"trap 0", "frame 0", "melee damage amount 3", "region trigger plate"});
    // The agents stand elsewhere: only the mouse matters here.
    g_trapAgents.actors[1].x = 5000;
    const int32_t map = g_MapManager.GetCurrentMap();
    CTrap& trap = *m_traps.Trap(0);
    for (int pulse = 0; pulse < 19; ++pulse)
        EXPECT_EQ(m_traps.HandleMouse(100, 100, map, 0), 0);
    EXPECT_EQ(CTrapManager::OutlineColour(trap, true), -1);
    // The early click neither counts as hovering nor resets the count: 19 calls before it and one
    // after make 20.
    EXPECT_EQ(m_traps.HandleMouse(100, 100, map, 1), 0) << "not revealed yet";
    m_traps.HandleMouse(100, 100, map, 0);
    EXPECT_EQ(trap.reveal, 20);
    EXPECT_EQ(trap.fade, -10);
    EXPECT_EQ(CTrapManager::OutlineColour(trap, true), 33);
    // One update takes the step from 0 to 1, so the colours are 2048 + 33 = 2081 and 1024 + 33 =
    // 1057.
    m_traps.Update();
    EXPECT_EQ(CTrapManager::OutlineColour(trap, true), 1 * 2048 + 33) << "fading in";
    EXPECT_EQ(CTrapManager::OutlineColour(trap, false), 1 * 1024 + 33);
    EXPECT_EQ(m_traps.HandleMouse(100, 100, map, 1), 1);
    EXPECT_TRUE(trap.IsDisarmed());
    // The fade out starts at step 10 although the outline had only reached step 1 before the
    // click.
    std::vector<int32_t> colours;
    for (int pulse = 0; pulse < 11; ++pulse) {
        // Turns a colour back into its step, 20513 into (20513 - 33) / 2048 = 10. The hidden
        // outline stays -1, as dividing -34 by 2048 would give 0 and pass for a step.
        colours.push_back(CTrapManager::OutlineColour(trap, true) >= 0 ? (CTrapManager::OutlineColour(trap, true) - 33) / 2048 : -1);
        m_traps.Update();
    }
    EXPECT_EQ(colours, (std::vector<int32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, -1}));
    EXPECT_EQ(m_traps.HandleMouse(100, 100, map, 1), 0);
}

// A trap that teleports is a way to another place (a map switch): a pointer
// resting on it reveals nothing and the click after it disarms nothing, so
// the walker still goes through, hurt or not.
TEST_F(TrapTest, APointerRestingOnATeleportingTrapNeitherRevealsNorDisarmsIt)
{
    // The list put into the global is a local one, so the old pointer has to be set back before
    // the test ends.
    CLocationList* previousLocations = g_LocationLists[kLocationTraps];
    CLocationList locations(kLocationTraps, "dat\\location.001");
    locations.Add(10, 20, "Cellar");
    g_LocationLists[kLocationTraps] = &locations;
    const struct {
        const char* name;
        std::vector<std::string> effects;
        std::vector<std::string> fired;
    } cases[] = {
        {"a way down", {"teleport to Cellar"}, {"place 1 at 10,20"}},
        {"a pit", {"melee damage amount 3", "teleport to Cellar"}, {"hit 1 by -1 3", "place 1 at 10,20"}},
    };
    for (const auto& c : cases) {
        // Each case gets its own manager and region set, so trap 0 and the region "hole" start
        // with nothing from the case before.
        CTrapManager traps;
        g_TrapManager = &traps;
        m_regions = std::make_unique<CRegionSet>(kRegionTraps);
        g_RegionSets[kRegionTraps] = m_regions.get();
        AddRegion("hole", 100, 100);
        g_trapAgents.calls.clear();
        g_TrapSeams.setAgentPosition = [](int32_t agent, int32_t x, int32_t y, int32_t) {
            g_trapAgents.calls.push_back("place " + std::to_string(agent) + " at " + std::to_string(x) + "," +
                                         std::to_string(y));
        };
        g_trapAgents.actors[1].x = 5000;
        std::vector<std::string> lines = {"trap 0", "1 frames", "frame 0"};
        lines.insert(lines.end(), c.effects.begin(), c.effects.end());
        lines.push_back("region trigger hole");
        for (const std::string& line : lines)
            traps.ParseTrap(line.c_str());
        const int32_t map = g_MapManager.GetCurrentMap();
        CTrap& trap = *traps.Trap(0);
        for (int pulse = 0; pulse < 40; ++pulse)
            traps.HandleMouse(100, 100, map, 0);
        EXPECT_EQ(CTrapManager::OutlineColour(trap, true), -1) << c.name;
        EXPECT_EQ(traps.HandleMouse(100, 100, map, 1), 0) << c.name << ": the click walks on";
        EXPECT_FALSE(trap.IsDisarmed()) << c.name;
        // Now the hero stands in the hole and the update fires the trap, which shows that neither
        // the hover nor the click has taken anything from it.
        g_trapAgents.actors[1].x = 100;
        traps.Update();
        EXPECT_EQ(g_trapAgents.calls, c.fired) << c.name;
    }
    g_TrapManager = &m_traps;
    g_LocationLists[kLocationTraps] = previousLocations;
}

// A hero who finds the harm of a trap that teleports is spared the harm,
// not the way: the pit's damage is found, and the hero still drops.
TEST_F(TrapTest, DetecttrapsSparesTheHarmOfATeleportingTrapButNotTheWay)
{
    CLocationList* previousLocations = g_LocationLists[kLocationTraps];
    CLocationList locations(kLocationTraps, "dat\\location.001");
    locations.Add(10, 20, "Cellar");
    g_LocationLists[kLocationTraps] = &locations;
    g_TrapSeams.setAgentPosition = [](int32_t agent, int32_t x, int32_t y, int32_t) {
        g_trapAgents.calls.push_back("place " + std::to_string(agent) + " at " + std::to_string(x) + "," +
                                     std::to_string(y));
    };
    AddRegion("hole", 100, 100);
    Parse({"trap 0", "1 frames", "frame 0", "melee damage amount 3", "teleport to Cellar", "region trigger hole"});
    // Enough skill to find the melee damage: its text floats in place of a hit, while the teleport
    // can't be detected and still runs.
    g_trapAgents.detectLevel = 50;
    m_traps.Update();
    EXPECT_EQ(g_trapAgents.calls, (std::vector<std::string>{"float 1 " + std::string(g_Translator.GetText(10000, 68)),
                                                            "place 1 at 10,20"}));
    EXPECT_TRUE(m_traps.Trap(0)->IsDisarmed()) << "a trigger region fires once";
    g_LocationLists[kLocationTraps] = previousLocations;
}

// Writes the traps, loads the text into a second manager and writes it again. The two files must
// match byte for byte, and the loop at the end compares the effects themselves, which would catch
// a loss that both writings share.
TEST_F(TrapTest, TheTextFileIsWrittenAndReadBackUnchanged)
{
    AddRegion("hall", 300, 300);
    CLocationList* previousLocations = g_LocationLists[kLocationTraps];
    CLocationList locations(kLocationTraps, "dat\\location.001");
    locations.Add(10, 20, "Cellar");
    g_LocationLists[kLocationTraps] = &locations;
    Parse({"trap 1", "trap is lever", "3 frames", "frame 0", "unlock door 4", "frame 1", "lock door 4",
           "teleport to Cellar", "frame 2", "level 30", "poison damage level 40", "sp\xEEritual damage level 20",
           "polymorph level 9 in Frog", "region trigger hall", "trap 3", "broken", "2 frames", "frame 1",
           "toggle trap 1", "break trap 1", "fire damage level 5", "lightning damage level 6",
           "melee damage amount 7"});
    ASSERT_TRUE(m_traps.WriteText("dat\\traps.dat"));
    const std::string first = ReadTextFile("dat/traps.dat");
    // rfind with position 0 can match only at the start, so the result 0 means that the text
    // begins with this header.
    EXPECT_EQ(first.rfind("// This file gets written by Keltaron - don't put any comments here.\n"
                          "// All comments or entries with syntax errors will be erased!\n\n\n",
                          0),
              0u);
    EXPECT_NE(first.find("trap 1\n 3 frames\n\n"), std::string::npos);
    EXPECT_NE(first.find("  sp\xEEritual damage level 20\n"), std::string::npos);

    CTrapManager again;
    g_TrapManager = &again;
    again.Load("dat\\traps.dat");
    ASSERT_EQ(again.Count(), 4);
    ASSERT_TRUE(again.WriteText("dat\\again.dat"));
    EXPECT_EQ(ReadTextFile("dat/again.dat"), first);
    // 0 and 2 are placeholders made by the higher numbers and have no lines of their own.
    for (int32_t n : {1, 3}) {
        const CTrap& a = *m_traps.Trap(n);
        const CTrap& b = *again.Trap(n);
        EXPECT_EQ(a.flags, b.flags) << n;
        EXPECT_EQ(a.frameCount, b.frameCount) << n;
        ASSERT_EQ(a.effects.size(), b.effects.size()) << n;
        for (size_t e = 0; e < a.effects.size(); ++e) {
            EXPECT_EQ(a.effects[e]->kind, b.effects[e]->kind);
            EXPECT_EQ(a.effects[e]->frame, b.effects[e]->frame);
            EXPECT_EQ(a.effects[e]->level, b.effects[e]->level) << n << " " << e;
        }
    }
    ASSERT_EQ(again.Triggers().size(), 1u);
    EXPECT_EQ(again.Triggers()[0].trap, 1);
    g_TrapManager = &m_traps;
    g_LocationLists[kLocationTraps] = previousLocations;
}

TEST_F(TrapTest, TheSavedBlockRestoresEveryTrap)
{
    AddRegion("hall", 300, 300);
    Parse({"trap 0", "2 frames", "frame 1", "unlock door 4", "level 12", "fire damage level 5",
           "polymorph level 9 in Frog", "region trigger hall", "trap 2", "frame 0", "toggle trap 0",
           "teleport to nowhere", "break trap 0"});
    // Gives the trap a frame and a reveal count that a new trap doesn't have, so a field lost on
    // the way through the block would show.
    m_traps.Trap(0)->Step();
    m_traps.Trap(0)->reveal = 20;
    FILE* file = GameFopen("save.bin", "wb+");
    ASSERT_NE(file, nullptr);
    g_SaveStream.SetFile(file);
    m_traps.SaveState();
    // The block starts at the beginning of the file, so the position is its length: 24 + 108 + 84
    // + 48 + 8 = 272 bytes.
    const long size = std::ftell(file);
    // Manager, three traps, six effects with their kinds, one trigger.
    EXPECT_EQ(size, 24 + 3 * 36 + (4 + 24) + (4 + 24) + (4 + 24) + (4 + 20) + (4 + 20) + 8);
    // C requires a repositioning between writing and reading on one stream; it also brings the
    // load back to the first byte.
    std::rewind(file);
    CTrapManager loaded;
    loaded.LoadState();
    // The save stream is global and must not keep a file that is about to be closed.
    g_SaveStream.SetFile(nullptr);
    std::fclose(file);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.FreePlaceholders(), m_traps.FreePlaceholders());
    for (int32_t n = 0; n < 3; ++n) {
        const CTrap& a = *m_traps.Trap(n);
        const CTrap& b = *loaded.Trap(n);
        EXPECT_EQ(std::vector<int32_t>({a.flags, a.frame, a.frameCount, a.direction, a.id, a.reveal, a.fade}),
                  std::vector<int32_t>({b.flags, b.frame, b.frameCount, b.direction, b.id, b.reveal, b.fade}));
        ASSERT_EQ(a.effects.size(), b.effects.size());
        for (size_t e = 0; e < a.effects.size(); ++e) {
            EXPECT_EQ(a.effects[e]->kind, b.effects[e]->kind);
            EXPECT_EQ(a.effects[e]->level, b.effects[e]->level);
            ASSERT_EQ(a.effects[e]->FieldCount(), b.effects[e]->FieldCount());
            for (int32_t f = 0; f < a.effects[e]->FieldCount(); ++f)
                EXPECT_EQ(a.effects[e]->Fields()[f], b.effects[e]->Fields()[f]);
        }
    }
    ASSERT_EQ(loaded.Triggers().size(), 1u);
    // The trigger is kept by region index; "hall" was added first and has 0.
    EXPECT_EQ(loaded.Triggers()[0].region, 0);
}

// Counts of the saved block are checked against the bytes that follow
// before anything is made; the manager keeps nothing of a refused block.
TEST_F(TrapTest, ASavedBlockWithCountsPastItsBytesIsRefused)
{
    Parse({"trap 0", "unlock door 4"});
    struct Case {
        const char* name;
        // Byte offset of the count to overwrite: 0 is the trap count, and 24 + 12 = 36 lies behind
        // the 24 bytes of the manager, 12 into the first trap.
        size_t at;
        int32_t value;
        const char* text;
    } cases[] = {
        {"negative effect count", 24 + 12, -2, "a trap's effects of"},
        {"effect count", 24 + 12, 0x7FFFFFFF, "a trap's effects of"},
        {"trap count", 0, 0x7FFFFFFF, "the traps of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* file = GameFopen("save.bin", "wb+");
        ASSERT_NE(file, nullptr);
        g_SaveStream.SetFile(file);
        // Each case writes a good block first and then changes one word in it, so the refusal
        // comes from that count.
        m_traps.SaveState();
        std::fseek(file, long(c.at), SEEK_SET);
        uint8_t word[4];
        PutLE32(word, c.value);
        std::fwrite(word, 4, 1, file);
        std::rewind(file);
        CTrapManager loaded;
        const FatalResult fatal = CatchFatal([&] { loaded.LoadState(); });
        g_SaveStream.SetFile(nullptr);
        std::fclose(file);
        EXPECT_TRUE(fatal.raised);
        EXPECT_NE(fatal.text.find(c.text), std::string::npos) << fatal.text;
    }
}
