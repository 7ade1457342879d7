// The story's calls on the game through the program's own wiring: the end of
// the game opens the main menu without RESUME, quests and the close button
// of the next conversation take what the story gives them, and the hero's
// level comes with its derived values.
#include "ShellTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentPlateSeams.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "menus/MainMenu.h"
#include "menus/QuestLogMan.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "plates/TeleportPlate.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "shell/PlateSystem.h"
#include "core/Error.h"
#include "story/ZandreRouter.h"
#include "world/LocationList.h"
#include "tools/datawriters/SamplePanels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Number of the menu entry for going back to the running game, which must be disabled once the
// story has ended that game.
constexpr int32_t kStoryCallsResume = 1;
constexpr int kMessageEnterKey = 13;

// Makes a call of group 12 the way the story would and returns the callback's answer. The game's
// handle always goes in as argument 0, so the first of the nodes is argument 1: that is the number
// the refusal "argument 1 is no story location" counts by.
bool EngineCall(int32_t number, const std::vector<TZanArgument>& nodes)
{
    CZanArgumentDesc list;
    list.Add(TZanArgument::Handle(kZanGame, 0));
    for (const TZanArgument& node : nodes)
        list.Add(node);
    return ZandreCallCallback(MakeZandreFunctionId(12, 0, number), list);
}

TEST_F(ShellTest, TheStorysEngineCallsReachTheMenuTheQuestLogTheConversationAndTheHero)
{
    InstallGameWiring();
    CreateZandreRouter();
    g_MainMenu = new CMainMenu;
    auto* menu = static_cast<CMainMenu*>(g_MainMenu);
    g_GameRunning = true;
    EXPECT_TRUE(EngineCall(94, {}));
    EXPECT_TRUE(g_GameEnded);
    ASSERT_TRUE(menu->IsActive());
    EXPECT_FALSE(menu->IsEntryEnabled(kStoryCallsResume));

    g_QuestLogMan.Clear();
    g_QuestLogMan.AddEntry(31, -1, "The lost bell");
    EXPECT_TRUE(EngineCall(82, {TZanArgument::Int(31), TZanArgument::Int(2)}));
    // 0x105 is 261, and only its low byte 0x05 is kept, hence the flag 5 below. The state 2 set by
    // call 82 has to survive this second call.
    EXPECT_TRUE(EngineCall(83, {TZanArgument::Int(31), TZanArgument::Int(0x105)}));
    ASSERT_NE(g_QuestLogMan.FindEntry(31), nullptr);
    EXPECT_EQ(g_QuestLogMan.FindEntry(31)->state, 2);
    EXPECT_EQ(g_QuestLogMan.FindEntry(31)->flag, 5) << "the low byte";
    // An unknown quest number still answers true, unlike the refused teleporter calls further
    // down.
    EXPECT_TRUE(EngineCall(83, {TZanArgument::Int(32), TZanArgument::Int(1)})) << "a quest not in the log";
    g_QuestLogMan.Clear();

    // No conversation runs: the next one starts with the close button.
    const bool closeDefault = g_DialogPlateCloseButton;
    // Forced to false first, so that the true found afterwards can only come from call 88.
    g_DialogPlateCloseButton = false;
    EXPECT_TRUE(EngineCall(88, {TZanArgument::Int(1)}));
    EXPECT_TRUE(g_DialogPlateCloseButton);
    g_DialogPlateCloseButton = closeDefault;

    CAgentManager agents;
    CAgentManager* old = g_AgentManager;
    // The manager lives on this test's stack, so the global pointer must be set back before the
    // test returns.
    g_AgentManager = &agents;
    auto hero = std::make_unique<CAgent>();
    hero->m_statistics = std::make_unique<CCharacterStatistics>();
    // The first agent added gets index 0, under which the level is read back below.
    agents.AddAgent(std::move(hero));
    const int savedLevel = g_HeroLevel;
    EXPECT_TRUE(EngineCall(27, {TZanArgument::Int(4)}));
    EXPECT_EQ(agents.GetAgent(0)->m_statistics->BaseLevel, 4);
    // At level 4 this is 2 * 4 + 10 = 18, which shows that the call recomputes derived values and
    // does not just store the level.
    EXPECT_EQ(static_cast<CCharacterStatistics&>(*agents.GetAgent(0)->m_statistics).BaseStrength, 2 * 4 + 10);
    g_HeroLevel = savedLevel;
    g_AgentManager = old;
}

// A healer's price is offered in a message box; accepting it without gold
// brings the box that says so, and the story hears the offer failed.
TEST_F(ShellTest, AHealersOfferOpensAMessageBoxWhoseAcceptTellsTheStory)
{
    InstallGameWiring();
    CreateZandreRouter();
    InstallPlateSystem();
    CAgentManager agents;
    CAgentManager* old = g_AgentManager;
    g_AgentManager = &agents;
    // This agent takes index 0 and becomes the party's member; the healer added next gets its own
    // index, which both the call and the expected event carry.
    agents.AddAgent(std::make_unique<CAgent>());
    auto healer = std::make_unique<CAgent>();
    healer->ClassValues.HealCost = 40;
    const int32_t healerIndex = agents.AddAgent(std::move(healer));
    CPartyManager party;
    party.AddMember(0);
    party.SelectMember(0, 1);
    CPartyManager* oldParty = g_PartyManager;
    g_PartyManager = &party;
    g_ZandreEvents.Clear();

    CZanArgumentDesc list;
    // EngineCall does not fit here: this is a call of group 4, and its argument 0 is the healer
    // instead of the game.
    list.Add(TZanArgument::Handle(kZanNpc, healerIndex));
    EXPECT_TRUE(ZandreCallCallback(MakeZandreFunctionId(4, 0, 50), list));
    auto* offer = dynamic_cast<CMessagePlate*>(g_PlateManager->FindPlate("MessagePlate", nullptr));
    ASSERT_NE(offer, nullptr);
    EXPECT_NE(std::string(offer->Text()).find("40"), std::string::npos) << offer->Text();
    EXPECT_TRUE(offer->HasButton(kMessageYes));
    EXPECT_TRUE(offer->HasButton(kMessageNo));
    // Offering the price alone raises nothing; the story hears of it only after the player has
    // answered.
    EXPECT_TRUE(g_ZandreEvents.Events().empty());
    // Enter accepts the offer. The event and the follow-up box are looked for only after the key
    // has gone down and up and the manager has had an update.
    g_PlateManager->KeyDown(kMessageEnterKey, 0);
    g_PlateManager->KeyUp(kMessageEnterKey, 0);
    g_PlateManager->Update(0);
    ASSERT_EQ(g_ZandreEvents.Events().size(), 1u);
    EXPECT_EQ(g_ZandreEvents.Events()[0], (TStoryEvent{EStoryEvent::kNpcEvent36, healerIndex, 0, 0}));
    // Both boxes are found under the same plate name, so the missing No button is what tells this
    // one from the offer.
    auto* poor = dynamic_cast<CMessagePlate*>(g_PlateManager->FindPlate("MessagePlate", nullptr));
    ASSERT_NE(poor, nullptr) << "the hero cannot pay";
    EXPECT_FALSE(poor->HasButton(kMessageNo));
    g_ZandreEvents.Clear();
    DestroyPlateSystem();
    g_PartyManager = oldParty;
    g_AgentManager = old;
}

// The print hook is a lambda without captures, so it reaches the test's local log through this
// pointer. It must be set for as long as the hook is installed.
std::vector<std::string>* g_teleportLog = nullptr;

// The story changes a teleporter's state (call 109 with its location) and
// opens the plate for travelling (call 87): the usable one is a button that
// moves the party. States out of range and locations without a teleporter
// are refused with a story-log line.
TEST_F(ShellTest, TheStoryMakesATeleporterUsableAndOpensThePlateToTravel)
{
    InstallGameWiring();
    CreateZandreRouter();
    InstallPlateSystem();
    std::vector<std::string> log;
    g_teleportLog = &log;
    const DebugPrintHook previousPrint = SetDebugPrintHook([](const char* text) { g_teleportLog->push_back(text); });
    CLocationList locations(kLocationStory, "no_locations.000");
    // The order of adding gives the handles used below: Well is 0, Gate is 1 and Field is 2.
    locations.Add(100, 200, "Well");
    locations.Add(300, 400, "Gate");
    locations.Add(500, 600, "Field");
    CLocationList* const oldLocations = g_LocationLists[kLocationStory];
    g_LocationLists[kLocationStory] = &locations;
    // Two records of five lines each, starting with the location's name. Field gets none, which
    // makes it the location without a teleporter.
    WriteTextFile("teleporter.txt", "Well\n120\n140\nThe well\n2\nGate\n300\n90\nThe gate\n8\n");
    ASSERT_TRUE(ReadTeleporterFile("teleporter.txt"));
    ASSERT_EQ(g_TeleporterList.Count(), 2);
    const TZanArgument well = TZanArgument::Handle(kZanLocation, 0);
    const TZanArgument gate = TZanArgument::Handle(kZanLocation, 1);
    const TZanArgument field = TZanArgument::Handle(kZanLocation, 2);
    struct TStateCase {
        std::vector<TZanArgument> nodes;
        bool answer;
        std::vector<std::string> log;
    };
    // The cases run in order on the same list: the first two set the states, and the refused ones
    // after them must leave those states alone, as checked behind the loop.
    const TStateCase cases[] = {
        {{gate, TZanArgument::Int(kTeleporterUsable)}, true, {}},
        {{well, TZanArgument::Int(kTeleporterKnown)}, true, {}},
        {{well, TZanArgument::Int(3)}, false, {"Zandre call 12:109: no teleporter state 3"}},
        {{gate, TZanArgument::Int(-1)}, false, {"Zandre call 12:109: no teleporter state -1"}},
        {{field, TZanArgument::Int(kTeleporterUsable)}, false, {"Zandre call 12:109: no teleporter at Field"}},
        {{TZanArgument::Int(1), TZanArgument::Int(kTeleporterUsable)}, false,
         {"Zandre call 12:109: argument 1 is no story location"}},
    };
    for (const TStateCase& c : cases) {
        log.clear();
        EXPECT_EQ(EngineCall(109, c.nodes), c.answer);
        EXPECT_EQ(log, c.log);
    }
    EXPECT_EQ(g_TeleporterList.Item(0)->state, kTeleporterKnown);
    EXPECT_EQ(g_TeleporterList.Item(1)->state, kTeleporterUsable);
    // The text of a stone: one where there is none only logs.
    log.clear();
    EXPECT_TRUE(EngineCall(99, {gate, TZanArgument::String("The gate, awake")}));
    EXPECT_EQ(g_TeleporterList.Item(1)->text, "The gate, awake");
    // Call 99 answers true even where it finds no teleporter, while call 109 answers false for the
    // same location.
    EXPECT_TRUE(EngineCall(99, {field, TZanArgument::String("Nothing")}));
    EXPECT_EQ(log, std::vector<std::string>{"Zandre call 12:99: no teleporter at Field"});

    std::filesystem::create_directories("bmg");
    // The plate's layout has to be on disk before call 87 opens the plate.
    WriteTextFile("bmg/automap.bmg", SamplePanelLayout("automap.bmg"));
    EXPECT_TRUE(EngineCall(87, {TZanArgument::Int(1)}));
    auto* plate = dynamic_cast<CTeleportPlate*>(g_PlateManager->FindPlate(kTeleportPlateName, nullptr));
    ASSERT_NE(plate, nullptr);
    EXPECT_NE(plate->Button(0), nullptr) << "the known one shows";
    ASSERT_NE(plate->Button(1), nullptr) << "the usable one shows";

    g_TeleporterList.Clear();
    DestroyPlateSystem();
    g_LocationLists[kLocationStory] = oldLocations;
    // The hook is put back before the pointer is cleared, since a line printed in between would go
    // through a null pointer.
    SetDebugPrintHook(previousPrint);
    g_teleportLog = nullptr;
}

} // namespace
