// Conversations as the program wires them: the player addresses a
// character, the story starts its conversation, and the conversation plate
// shows it. The answers are voiced, both sides' lines reach the dialogue log
// and the conversation's lines, the library's flag switches and the end reach
// the story as its dialog events, and the player's input lock comes back.
// The sample tree's dialog and layout drive it.
#include "PlayerControllerFixture.h"

#include "agents/AgentActions.h"
#include "agents/AgentPlateSeams.h"
#include "agents/AgentRecord.h"
#include "gui/BMAnimationControl.h"
#include "core/StoryEvents.h"
#include "gui/BMClipButtonControl.h"
#include "gui/BMGui.h"
#include "objects/ObjectUseServices.h"
#include "plates/DialogPlates.h"
#include "plates/EnergySlotPlate.h"
#include "plates/PlateManager.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/PlateSystem.h"
#include "shell/Player.h"
#include "shell/PlayerControllerSeams.h"
#include "sound/VoicePlayer.h"
#include "story/ConversationHooks.h"
#include "story/DialogWrapper.h"
#include "story/Monologues.h"
#include "story/Zandre.h"
#include "story/ZandreRouter.h"
#include "support/SilentSound.h"
#include "tools/datawriters/SampleDialogs.h"
#include "plates/TradePlate.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SamplePanels.h"
#include "tools/datawriters/SamplePlateLayouts.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The dialogue log's lines as its hooks receive them.
std::vector<std::pair<std::u16string, int32_t>>* g_loggedDialogLines = nullptr;
// The hook lambdas in SetUp capture nothing, so they report through this counter and the pointer
// above it. SetUp sets it back to zero, so each test counts its own conversations.
int g_loggedConversations = 0;

// Widens byte by byte, one char16_t for each char. The step through uint8_t matters where char is
// signed: byte 0xE9 becomes 0x00E9, and without it would become 0xFFE9. Text with multi-byte
// characters would come out as several units.
std::u16string Wide(const char* text)
{
    std::u16string wide;
    for (const char* p = text; *p; ++p)
        wide += char16_t(uint8_t(*p));
    return wide;
}

// Builds the wired program around one character who has the sample dialog. Tests start a
// conversation through the story or directly with StartDialog, then look at the plate, the dialog
// wrapper, the recorded log lines and the story's variables. Story events wait in g_ZandreEvents
// until a test flushes them, so a test decides when the script answers.
class DialogWiringTest : public PlayerControllerTest {
protected:
    void SetUp() override
    {
        PlayerControllerTest::SetUp();
        InstallGameWiring();
        InstallPlateSystem();
        g_BMGui = new CBMGui(0);
        g_loggedDialogLines = &m_logged;
        g_loggedConversations = 0;
        // The recorders are set after the wiring is installed, so they are the hooks in place when
        // a conversation starts.
        g_DialogLogHooks.beginConversation = [] { ++g_loggedConversations; };
        g_DialogLogHooks.addLine = [](const char16_t* text, int32_t speaker) {
            // The pair holds a string of its own, so the record stays good whatever happens to the
            // caller's text afterwards.
            g_loggedDialogLines->push_back({text, speaker});
        };
        std::filesystem::create_directories("bmg");
        WriteTextFile("bmg/dialogpl.bmg", SampleDialogPlateLayout());
        // The story answers the trade button with the trade window.
        ASSERT_TRUE(WriteSamplePlateLayouts("."));
        std::filesystem::create_directories("storyeditor");
        WriteTextFile("storyeditor/dialogs.txt", SampleDialogText());
        // The callback goes in with the folder at each load, so a test that rewrites the dialogs
        // and loads again has to pass it again.
        ASSERT_TRUE(g_DialogWrapper.LoadDialogSystem("storyeditor", OnDialogSystemEvent));
        m_sound = std::make_unique<TSilentSound>();
        WriteVoiceLines(1);
        WriteTestWav(std::string("voice/") + kSampleDialogVoice + ".mp2", 22050, 1000);
        // Tests compare Played() with a whole list, so it has to start empty.
        g_VoicePlayer.ClearPlayed();
        CNpc& wanderer = AddNpc(kColumn + 2, kRow);
        wanderer.m_name = "Wanderer";
        wanderer.CurrentDialog = kSampleDialog;
        m_wanderer = wanderer.Index;
        // Events left from building the world must not reach the script loaded below, where they
        // could change its log.
        g_ZandreEvents.Clear();
        ClearConversationLines();
        // Each dialog event appends one decimal digit to log, so a single number tells which
        // events came and in what order: 6:1 makes 0 into 1, and 6:4 then makes it 14. The 4:21
        // handler turns an addressed character into a started conversation, passing the two agents
        // on in swapped order, and the 12:9 handler answers the trade button.
        WriteTextFile("storyeditor/story.kel", R"(var log = 0
var flags = 0
var ends = 0
on 4:21 (member, npc) { call 4:3(npc, member) }
on 6:1 (dialog, flag, hero, npc) { log = log * 10 + 1  flags = flags + 1 }
on 6:4 (dialog, flag) { log = log * 10 + 4 }
on 6:2 (dialog, hero, npc) { log = log * 10 + 2  ends = ends + 1 }
on 6:5 (dialog) { log = log * 10 + 5 }
on 12:9 (game, member, npc) { call 12:2(game, member, npc, 0, 0, 1) }
)");
        CreateZandreRouter();
        ASSERT_TRUE(InitZandre("storyeditor\\story.kel"));
    }
    void TearDown() override
    {
        // The plates end their conversations before the queue is emptied.
        delete g_PlateManager;
        g_PlateManager = nullptr;
        Zandre.Reset();
        // Plates that ended their conversations above may have queued events. They are dropped
        // without being run, so the next test starts with none.
        g_ZandreEvents.Clear();
        g_VoicePlayer.Stop();
        g_VoicePlayer.ClearPlayed();
        m_sound.reset();
        delete g_BMGui;
        g_BMGui = nullptr;
        ClearConversationLines();
        // Assigning a fresh wrapper drops the loaded dialogs together with the current dialog,
        // hero and character.
        g_DialogWrapper = CDialogWrapper();
        // Only the monologue test loads these. In the others the pointer may be null, which delete
        // accepts.
        delete g_Monologues;
        g_Monologues = nullptr;
        // From here on the addLine recorder would write through a null pointer, so whatever can
        // still log a line, above all the open plates, has to be gone before this.
        g_loggedDialogLines = nullptr;
        PlayerControllerTest::TearDown();
    }

    // Gives null both when no plate has the name and when it is of another type, so the tests use
    // it to check that the conversation is open and that it is gone. It needs a live
    // g_PlateManager.
    CDualDialogPlate* ConversationPlate() const
    {
        return dynamic_cast<CDualDialogPlate*>(g_PlateManager->FindPlate(kDialogPlateName, nullptr));
    }

    // g_loggedDialogLines points here from SetUp to TearDown.
    std::vector<std::pair<std::u16string, int32_t>> m_logged;
    std::unique_ptr<TSilentSound> m_sound;
    int32_t m_wanderer = -1;
    // As a member it is constructed before SetUp installs the wiring and the recorders, and
    // destroyed after TearDown has run.
    CHookSnapshot m_wiredHooks;
};

TEST_F(DialogWiringTest, AnAddressedCharacterTalksThroughTheStoryAndThePlate)
{
    // The lock starts as free, so the locked value below must come from the conversation, and the
    // free value at the end shows that it was given back.
    m_player.m_inputLock = kPlayerInputFree;
    PlayerOrder::NpcAddressed(m_hero, m_wanderer);
    // Addressing the character only queues the event. The script's 4:21 handler, and with it the
    // conversation, runs in this flush.
    g_ZandreEvents.Flush();
    CDualDialogPlate* plate = ConversationPlate();
    ASSERT_NE(plate, nullptr) << "the story's call opened the conversation plate";
    EXPECT_EQ(g_DialogWrapper.m_currentDialog, kSampleDialog);
    EXPECT_EQ(g_DialogWrapper.m_hero, m_hero);
    EXPECT_EQ(g_DialogWrapper.m_character, m_wanderer);
    EXPECT_EQ(m_manager.GetAgent(m_wanderer)->TalkingTo, m_hero);
    EXPECT_EQ(m_player.m_inputLock, kPlayerInputLockedPlatesServed);
    EXPECT_FALSE(PlayerOrder::DialogPlateClosable(*plate)) << "only a log plate closes from the player";
    ASSERT_EQ(g_VoicePlayer.Played(), (std::vector<std::string>{"voice\\wanderer_hello.mp2"}));
    EXPECT_EQ(g_loggedConversations, 1);
    ASSERT_EQ(m_logged.size(), 1u);
    EXPECT_EQ(m_logged[0], (std::pair<std::u16string, int32_t>{Wide(kSampleDialogGreeting), m_wanderer}));
    ASSERT_EQ(g_ConversationLines.size(), 2u) << "a header and the answer";
    EXPECT_EQ(g_ConversationLines[0].speaker, m_wanderer);
    EXPECT_EQ(g_ConversationLines[1].text, Wide(kSampleDialogGreeting));

    // The question: its flag raises 6:1 and 6:4 for the story.
    plate->OnQuestionSelected(0);
    g_ZandreEvents.Flush();
    EXPECT_EQ(Zandre.Global("log")->value, 14);
    // The greeting checked above is skipped. The question is logged under speaker 0, while the
    // conversation's own lines carry -1 for it.
    EXPECT_EQ(std::vector(m_logged.begin() + 1, m_logged.end()),
              (std::vector<std::pair<std::u16string, int32_t>>{{Wide(kSampleDialogQuestion), 0},
                                                               {Wide(kSampleDialogSecret), m_wanderer}}));
    ASSERT_EQ(g_ConversationLines.size(), 4u);
    EXPECT_EQ(g_ConversationLines[2].text, Wide(kSampleDialogQuestion));
    EXPECT_EQ(g_ConversationLines[2].speaker, -1);
    EXPECT_EQ(g_ConversationLines[3].text, Wide(kSampleDialogSecret));

    // Farewell: nothing more is offered, the plate closes on its update and
    // its end reaches the story.
    plate->OnQuestionSelected(0);
    // The first update lets the plate find that nothing is offered, and the second leaves room for
    // the manager to drop a plate that has begun to close.
    g_PlateManager->Update(1);
    g_PlateManager->Update(1);
    EXPECT_EQ(ConversationPlate(), nullptr);
    g_ZandreEvents.Flush();
    // The end appends 2 for event 6:2 and then 5 for 6:5: 14 becomes 142 and then 1425. The other
    // order would give 1452.
    EXPECT_EQ(Zandre.Global("log")->value, 1425);
    EXPECT_EQ(Zandre.Global("ends")->value, 1);
    EXPECT_EQ(g_DialogWrapper.m_currentDialog, -1);
    EXPECT_EQ(m_manager.GetAgent(m_wanderer)->TalkingTo, -1);
    EXPECT_EQ(m_player.m_inputLock, kPlayerInputFree);
    EXPECT_EQ(g_DialogWrapper.m_voice, 1);

    // The second conversation is voiced as well, and its answer keeps the
    // flag: the question is not offered again, the way down the well is.
    g_VoicePlayer.ClearPlayed();
    // Starts the conversation directly, without the story's 4:21 handler in between.
    m_manager.GetAgent(m_wanderer)->StartDialog(m_hero);
    EXPECT_EQ(g_VoicePlayer.Played(), (std::vector<std::string>{"voice\\wanderer_hello.mp2"}));
    ASSERT_EQ(g_DialogWrapper.GetNumQuestions(), 2);
    EXPECT_EQ(std::u16string(g_DialogWrapper.GetQuestion(0)), Wide(kSampleDialogFarewell));
    EXPECT_EQ(std::u16string(g_DialogWrapper.GetQuestion(1)), Wide(kSampleDialogDescent));
}

TEST_F(DialogWiringTest, TheLogPlateShowsTheLinesAndClosesFromThePlayer)
{
    m_manager.GetAgent(m_wanderer)->StartDialog(m_hero);
    OpenDialogLogPlate();
    CDualDialogPlate* log = FindDualDialogPlate();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->IsLog()) << "the conversation plate is named apart";
    CConversationLineSource lines;
    EXPECT_EQ(lines.GetCount(), 2);
    // Two lines give the indexes 0 and 1, so 5 lies past the end. The source answers with no
    // speaker and font 0 there.
    EXPECT_EQ(lines.Speaker(5), -1);
    EXPECT_EQ(lines.FontValue(5), 0);
    m_player.CloseDialogPlate();
    // Closing only marks the plate. It stays in the manager until an update, so both plates can
    // still be asked here.
    EXPECT_TRUE(log->IsClosing());
    EXPECT_FALSE(ConversationPlate()->IsClosing());
}

// The log opened by the conversation's button closes as a player closes it,
// through the plate manager where the plates are drawn: a click on its one
// button, Escape or a right click. The conversation stays open behind it and
// keeps the input lock.
TEST_F(DialogWiringTest, ThePlayerClosesTheLogWithItsButtonEscapeOrARightClick)
{
    // The plate is centred across the screen and stands on its lower edge. Mouse positions are
    // screen positions, so the layout's button offsets are added to this corner. The 20 and 10
    // below reach the middle of a 40 × 20 button.
    const int left = (g_ScreenWidth - kDialogPlateWidth) / 2;
    const int top = g_ScreenHeight - kDialogPlateHeight;
    const int buttonX = left + kSampleDialogCloseX + 20;
    const int buttonY = top + kSampleDialogButtonsY + 10;
    const struct {
        const char* way;
        void (*close)(int x, int y);
    } ways[] = {
        {"its button",
         [](int x, int y) {
             g_PlateManager->MouseMove(x, y);
             g_PlateManager->MouseDown(0, x, y);
             g_PlateManager->MouseMove(x, y);
             g_PlateManager->MouseUp(0, 0, x, y);
         }},
        {"Escape", [](int, int) { g_PlateManager->KeyDown(VK_ESCAPE, 0); }},
        {"a right click",
         [](int x, int y) {
             // A hundred pixels above the button's middle is well outside its 20 pixel high area,
             // so only the right click itself can close the log.
             g_PlateManager->MouseMove(x, y - 100);
             g_PlateManager->MouseDown(1, x, y - 100);
             g_PlateManager->MouseUp(1, 0, x, y - 100);
         }},
    };
    m_manager.GetAgent(m_wanderer)->StartDialog(m_hero);
    ASSERT_NE(ConversationPlate(), nullptr);
    const int32_t conversationLock = m_player.m_inputLock;
    // The buttons' pictures (40 × 20) are not loaded here: their areas.
    ASSERT_NE(ConversationPlate()->Button("log_button"), nullptr);
    // Set once, because the conversation plate stays open through all three rounds. The log is
    // opened anew each time and gets its button's area inside the loop.
    ConversationPlate()->Button("log_button")->SetHotArea(0, 0, 40, 20);
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // The conversation's log button opens it, as a player clicks it.
        const int logX = left + kSampleDialogLogX + 20;
        g_PlateManager->MouseMove(logX, buttonY);
        g_PlateManager->MouseDown(0, logX, buttonY);
        g_PlateManager->MouseUp(0, 0, logX, buttonY);
        CDualDialogPlate* log = FindDualDialogPlate();
        ASSERT_NE(log, nullptr) << "the log button opened no log";
        EXPECT_TRUE(log->IsLog());
        ASSERT_NE(log->Button("close_button"), nullptr);
        log->Button("close_button")->SetHotArea(0, 0, 40, 20);
        w.close(buttonX, buttonY);
        EXPECT_TRUE(log->IsClosing()) << "the log stays open";
        // The log pointer must not be used after this update, which takes the closing plate out of
        // the manager. An elapsed time of 0 is enough for that.
        g_PlateManager->Update(0);
        EXPECT_EQ(FindDualDialogPlate(), nullptr);
        ASSERT_NE(ConversationPlate(), nullptr) << "the conversation closed with its log";
        EXPECT_FALSE(ConversationPlate()->IsClosing());
        EXPECT_EQ(m_player.m_inputLock, conversationLock);
    }
}

TEST_F(DialogWiringTest, TheLogShowsThePortraitAndNameOfWhoSpokeTheLineUnderTheMouse)
{
    // The lines have their heights only with fonts.
    for (int n = 0; n <= 60; ++n)
        g_BMGui->AddSystemFont("Helmet", 12, 40, 30, 20, 90, 60, 30);
    g_BMGui->BuildFonts(1);
    m_manager.GetAgent(m_wanderer)->StartDialog(m_hero);
    OpenDialogLogPlate();
    CDualDialogPlate* log = FindDualDialogPlate();
    ASSERT_NE(log, nullptr);
    CDialogSpeakerControl* speaker = log->SpeakerControl();
    ASSERT_NE(speaker, nullptr) << "the log's form shows who spoke";
    EXPECT_EQ(speaker->Speaker(), -1) << "a log without a character shows nobody at first";
    ASSERT_NE(log->List(), nullptr);
    log->List()->Rebuild();
    // The second mouse position below is reckoned from this height, so the test stops here if the
    // line was not laid out.
    ASSERT_GT(log->List()->Prepared(0, 0).Height(), 0);

    // The header line names the wanderer; the answer below it has no
    // speaker of its own and leaves the wanderer shown.
    const int left = (g_ScreenWidth - 580) / 2 + kSampleDialogLinesLeft + 5;
    const int top = g_ScreenHeight - 230 + kSampleDialogLinesTop;
    log->MouseMove(left, top + 2);
    EXPECT_EQ(log->List()->EntryAtPointer(0), 0);
    EXPECT_EQ(speaker->Speaker(), m_wanderer);
    EXPECT_STREQ(speaker->Text(), m_manager.GetAgent(m_wanderer)->GetDisplayName().c_str());
    EXPECT_NE(speaker->Portrait(), nullptr);
    // Passes the first entry and the 10 pixels after it, then goes 2 pixels into the second. With
    // an entry 14 pixels high that is 26 pixels below the list's top.
    log->MouseMove(left, top + log->List()->Prepared(0, 0).Height() + 10 + 2);
    EXPECT_EQ(log->List()->EntryAtPointer(0), 1);
    EXPECT_EQ(speaker->Speaker(), m_wanderer);

    // A log made for a character names it from the start.
    auto named = std::make_unique<CDualDialogPlate>(1, 0, 0, m_wanderer, -1);
    // This plate and the next belong to their unique_ptr, so they are gone before TearDown deletes
    // the plate manager.
    ASSERT_NE(named->SpeakerControl(), nullptr);
    EXPECT_EQ(named->SpeakerControl()->Speaker(), m_wanderer);
    auto classPortrait = std::make_unique<CDualDialogPlate>(1, 0, 0, m_wanderer, 2);
    // With 2 instead of -1 as the last argument, the same character is not taken as the speaker.
    EXPECT_EQ(classPortrait->SpeakerControl()->Speaker(), -1);
}

TEST_F(DialogWiringTest, TheTradeButtonIsShownOnlyForACharacterNotSpawnedAndRaisesItsEvent)
{
    const struct {
        bool spawned;
        int visible;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        CAgent* wanderer = m_manager.GetAgent(m_wanderer);
        // Sets or clears this one bit and keeps the other state flags. It has to be done before
        // StartDialog, since the plate opened there is the one examined.
        wanderer->StateFlags = c.spawned ? wanderer->StateFlags | SF_Spawned : wanderer->StateFlags & ~SF_Spawned;
        wanderer->StartDialog(m_hero);
        CDualDialogPlate* plate = ConversationPlate();
        ASSERT_NE(plate, nullptr);
        ASSERT_NE(plate->Button("trade_button"), nullptr);
        EXPECT_EQ(plate->Button("trade_button")->Visible(), c.visible) << c.spawned;
        // Starting the conversation may have queued events too. They are dropped, so the list
        // compared below holds just what OnTrade raises.
        g_ZandreEvents.Clear();
        // Called directly, so the event is checked even in the case where the button is hidden.
        plate->OnTrade();
        EXPECT_EQ(g_ZandreEvents.Events(), (std::vector<TStoryEvent>{{EStoryEvent::kGameEvent9, m_hero, m_wanderer}}));
        EXPECT_FALSE(plate->IsClosing()) << "the trade leaves the conversation open";
        EXPECT_EQ(g_PlateManager->FindPlate(kTradePlateName, nullptr), nullptr) << "only the story opens a trade";
        g_ZandreEvents.Flush();
        CPlate* trade = g_PlateManager->FindPlate(kTradePlateName, nullptr);
        ASSERT_NE(trade, nullptr) << "the story answered with the trade window";
        trade->Close();
        // The trade window has to leave the manager before the next case, which again expects to
        // find none before the story answers.
        g_PlateManager->Update(1);
        plate->OnClose();
        g_PlateManager->Update(1);
        EXPECT_EQ(ConversationPlate(), nullptr);
    }
    // A plate without character has no trade button to show.
    auto* plate = new CDualDialogPlate(0, 0, 0, -1, -1);
    EXPECT_EQ(plate->Button("trade_button")->Visible(), 0);
    // The test created this plate itself and deletes it before TearDown deletes the plate manager.
    delete plate;
}

TEST_F(DialogWiringTest, AConversationOfferingNothingClosesOnItsFirstUpdate)
{
    // The wanderer still asks for kSampleDialog, so the new text has to define a dialog with that
    // number. Its single node has neither an answer nor a question.
    WriteTextFile("storyeditor/dialogs.txt", "dialog 1 start a\nnode a\n");
    ASSERT_TRUE(g_DialogWrapper.LoadDialogSystem("storyeditor", OnDialogSystemEvent));
    m_manager.GetAgent(m_wanderer)->StartDialog(m_hero);
    ASSERT_NE(ConversationPlate(), nullptr);
    g_PlateManager->Update(1);
    g_PlateManager->Update(1);
    EXPECT_EQ(ConversationPlate(), nullptr);
    EXPECT_EQ(g_DialogWrapper.m_currentDialog, -1);
}

TEST_F(DialogWiringTest, ASayingPlaysAsAMonologueInItsPlate)
{
    LoadMonologues();
    ASSERT_NE(g_Monologues, nullptr);
    g_ObjectUseHooks.monologue("It is stuck.");
    EXPECT_TRUE(PlayerControllerSeams().monologuePlaying());
    auto* plate = dynamic_cast<CMonologuePlate*>(g_PlateManager->FindPlate(kMonologuePlateName, nullptr));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->Speaker(), m_hero);
    // The hook has already started the monologue, but its text is checked on the plate only after
    // this tick step has run.
    RunPulseTickStep("Monologues");
    EXPECT_EQ(plate->Text(), u"It is stuck.");
    g_AgentActions.nextMonologueLine();
    // The saying has one line, so asking for the next leaves nothing to show, and this step ends
    // the monologue. The plate is closing but not yet removed, so the pointer can still be used.
    RunPulseTickStep("Monologues");
    EXPECT_FALSE(PlayerControllerSeams().monologuePlaying());
    EXPECT_TRUE(plate->IsClosing());
}

// The story's energy slot states reach the bar while it is open, and the
// player keeps those of slots 0, 1 and 2.
TEST_F(DialogWiringTest, TheStorysSlotStatesReachTheEnergyBarAndThePlayerKeepsThem)
{
    // Calls an engine function of group 12 as a script would, with the game's handle first and the
    // state second, and returns whether the call was accepted.
    const auto engineCall = [](int32_t number, int32_t state) {
        CZanArgumentDesc list;
        list.Add(TZanArgument::Handle(kZanGame, 0));
        list.Add(TZanArgument::Int(state));
        return ZandreCallCallback(MakeZandreFunctionId(12, 0, number), list);
    };
    const auto kept = [] {
        return std::vector<int32_t>(std::begin(g_Player->m_storySlotStates), std::end(g_Player->m_storySlotStates));
    };
    // The calls below pass only 0 and 1, so a 7 that remains marks a slot nobody wrote.
    std::fill(std::begin(g_Player->m_storySlotStates), std::end(g_Player->m_storySlotStates), 7);
    ASSERT_EQ(FindEnergySlotPlate(), nullptr);
    // The call is accepted even while no bar is open, but it leaves the kept states as they were.
    EXPECT_TRUE(engineCall(15, 0));
    EXPECT_EQ(kept(), (std::vector<int32_t>{7, 7, 7})) << "nothing without the bar";
    ASSERT_TRUE(WriteSamplePanels("."));
    OpenEnergySlotPlate();
    CEnergySlotPlate* bar = FindEnergySlotPlate();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(engineCall(15, 0));
    EXPECT_TRUE(engineCall(14, 1));
    EXPECT_TRUE(engineCall(16, 0));
    EXPECT_TRUE(engineCall(23, 0));
    // Function 14 is the only one called with 1, so the 1 in the middle shows that it sets slot 1,
    // while 15 and 16 put 0 into the outer two. Function 23 leaves this list alone and shows only
    // on the bar, at button 4 below.
    EXPECT_EQ(kept(), (std::vector<int32_t>{0, 1, 0})) << "slots 3 to 5 are not kept";
    ASSERT_NE(bar->GetSlotButton(0), nullptr);
    // The cast to a reference throws if the button is of another type, which fails the test
    // instead of passing over it.
    EXPECT_EQ(dynamic_cast<CBMClipButtonControl&>(*bar->GetSlotButton(0)).Enabled(), 0);
    EXPECT_EQ(dynamic_cast<CBMClipButtonControl&>(*bar->GetSlotButton(4)).Enabled(), 0);
}

} // namespace
