// The save manager's steps around "data.000": the world's files and the five
// files the subsystems keep in the folder (written, read back, a missing or
// damaged one refusing the load before anything changes, or costing only
// itself for the teleporters and notes), the order of the
// load's later steps among the blocks, the interface rebuilt from the hero, the
// leader's view, the last steps, and the save request the hero refuses.
#include "../agents/MovementFixture.h"
#include "ShellTestSupport.h"

#include "agents/AgentComponents.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/SaveStream.h"
#include "core/StateFile.h"
#include "gui/BMFloatFormControl.h"
#include "gui/BMGui.h"
#include "platform/win32/Win32Files.h"
#include "menus/QuestLogMan.h"
#include "menus/UserNotes.h"
#include "platform/win32/Win32Files.h"
#include "plates/ControlPlate.h"
#include "plates/PlateManager.h"
#include "plates/TeleportPlate.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "core/GameClock.h"
#include "shell/GameSaving.h"
#include "agents/AgentManagerHooks.h"
#include "core/Hook.h"
#include "rules/SkillSet.h"
#include "shell/LoadInterfaceHooks.h"
#include "shell/LoadingScreen.h"
#include "shell/Player.h"
#include "shell/PlayerControllerSeams.h"
#include "shell/QuickSlotAction.h"
#include "shell/QuickSlotPlate.h"
#include "shell/SaveLoadSteps.h"
#include "shell/SaveManager.h"
#include "core/StoryEvents.h"
#include "story/ConversationHooks.h"
#include "story/Monologues.h"
#include "story/ZandreEngine.h"
#include "rules/SkillBar.h"
#include "support/SaveWorkingFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The position in this list is the key to kOwnFileIds, kOwnFileCuts and kOwnNotesFile, so a new
// file needs an entry in each table at the same place. The quest log has to stay last: the
// leader's view test writes all but the last name in a loop and saves the quest log by itself.
constexpr const char* kOwnFileNames[] = {"dialogs.000", "story.000", "telpstates.000", "mapflags.000",
                                         "quest_log.000"};
// The teleporter states have no id: their file starts with the count.
constexpr const char* kOwnFileIds[] = {"DLGS", "STRY", nullptr, nullptr, "ML3I"};
// The notes file has no id: it is three lists, 24 bytes when they are empty.
constexpr size_t kOwnNotesFile = 3;
// Where "cut short" cuts each file: the quest log's header alone is a whole
// log, so it is cut within its one record.
constexpr long kOwnFileCuts[] = {6, 6, 6, 6, 20};

// Teleporters at locations 0, 1, ... with the states.
void SetStepsTeleporters(std::initializer_list<int32_t> states)
{
    // The list is emptied first and the locations count from 0 again, so a call replaces the
    // teleporters of the one before. {1, 0, 1} gives locations 0, 1 and 2 with those states.
    g_TeleporterList.Clear();
    int32_t location = 0;
    for (int32_t state : states) {
        auto teleporter = std::make_unique<TTeleporter>();
        teleporter->location = location++;
        teleporter->state = state;
        g_TeleporterList.Append(std::move(teleporter));
    }
}

// The states come in list order, so comparing the result also checks the order and the number of
// the teleporters.
std::vector<int32_t> StepsTeleporterStates()
{
    std::vector<int32_t> states;
    for (int32_t i = 0; i < g_TeleporterList.Count(); ++i)
        states.push_back(g_TeleporterList.Item(i)->state);
    return states;
}

// The log is global because the handlers and print hooks that write to it are lambdas without
// captures, which can reach only statics and globals. The fixture's constructor empties it for
// each test.
std::vector<std::string> s_stepLog;

// The boxes shown since the last clear: the save manager's refusals and the
// load's warnings, as the player sees them.
std::vector<std::string> ShownTexts()
{
    std::vector<std::string> texts;
    for (const ShownBox& box : Boxes().shown)
        texts.push_back(box.text);
    return texts;
}

// A file that cannot be opened gives empty bytes, the same as an empty file. Two missing files
// therefore compare equal, and a test that needs the file to be there must look at its size or
// contents as well.
Bytes StepsFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opening the stream drops the old contents, so the file holds just these bytes afterwards. The
// stream is a temporary and closes at the end of the statement, before the next step reads the
// file.
void StepsWriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// A save folder written and read with the working files of a map without
// an open world, the subsystem files and the later load steps.
class SaveManagerStepsTest : public ShellTest {
protected:
    // The quest entry is there so that the quest log holds one record behind its header; the "cut
    // short" damage needs a record to cut into.
    SaveManagerStepsTest()
    {
        s_stepLog.clear();
        CreateDirectoryA("savegames", nullptr);
        WriteSaveWorkingFiles();
        g_QuestLogMan.AddEntry(1, 0, "A quest");
    }
    // All of this is global state that would reach the next test. The notes are included because a
    // save makes them when there are none.
    ~SaveManagerStepsTest() override
    {
        g_QuestLogMan.Clear();
        CSaveManager::Shutdown();
        g_TeleporterList.Clear();
        g_ZandreEvents.Clear();
        g_ZandreEngine = TZandreEngineState{};
        g_VisualizerSightTests = false;
        DestroyUserNotes();
    }
};

TEST_F(SaveManagerStepsTest, SaveWritesTheFiveFilesAndSaveLoadSaveKeepsThem)
{
    SetStepsTeleporters({1, 0, 1});
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
    for (size_t i = 0; i < std::size(kOwnFileNames); ++i) {
        const Bytes bytes = StepsFileBytes(std::string("savegames/one/") + kOwnFileNames[i]);
        if (i == kOwnNotesFile) {
            EXPECT_GE(bytes.size(), size_t(24)) << kOwnFileNames[i];
            continue;
        }
        if (!kOwnFileIds[i]) {
            // The count takes 4 bytes and each of the three teleporters 8, so the file is 28 bytes
            // long.
            EXPECT_EQ(bytes.size(), size_t(4 + 8 * 3)) << kOwnFileNames[i];
            continue;
        }
        ASSERT_GE(bytes.size(), size_t(kStateFileHeaderBytes)) << kOwnFileNames[i];
        EXPECT_EQ(std::memcmp(bytes.data(), kOwnFileIds[i], 4), 0) << kOwnFileNames[i];
    }
    EXPECT_NE(g_UserNotes, nullptr) << "the notes are made to be saved";

    // The states are spoilt before the load, so 1, 0, 1 can only come back out of the files.
    SetStepsTeleporters({7, 7, 7});
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_EQ(StepsTeleporterStates(), (std::vector<int32_t>{1, 0, 1}));
    // Nothing runs between the load and this save, so a value that was lost or changed on the way
    // in shows as a differing byte in one of the five files or in "data.000".
    ASSERT_TRUE(CSaveManager::Save("savegames/two", "dynamic", nullptr)) << CSaveManager::LastError();
    for (const char* name : kOwnFileNames)
        EXPECT_EQ(StepsFileBytes(std::string("savegames/two/") + name),
                  StepsFileBytes(std::string("savegames/one/") + name))
            << name;
    EXPECT_EQ(StepsFileBytes("savegames/two/data.000"), StepsFileBytes("savegames/one/data.000"));
}

// The map's working files go into the save as map 0 with the item
// statistics and come back with the load; a save without one of them is
// refused before anything changes.
TEST_F(SaveManagerStepsTest, TheMapsFilesGoWithTheSaveAndComeBack)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
    for (const TSaveWorkingFile& file : kSaveWorkingFiles)
        EXPECT_EQ(StepsFileBytes(std::string("savegames/one/") + file.saved),
                  StepsFileBytes(SaveWorkingPath(file.file)))
            << file.saved;
    EXPECT_FALSE(StepsFileBytes("savegames/one/items.000").empty());
    // The working world is changed after the save, so finding the saved text again proves that the
    // load copied the file back.
    WriteTextFile(SaveWorkingPath(kMapWorld), "a world changed after the save");
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_EQ(ReadWholeFile(SaveWorkingPath(kMapWorld)), kSavedWorldText)
        << "the saved map is the working map again";

    const char* const missing[] = {"world.x0", "shroud.x0", "items.000"};
    for (const char* name : missing) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all("savegames/bad");
        std::filesystem::copy("savegames/one", "savegames/bad", std::filesystem::copy_options::recursive);
        std::filesystem::remove(std::string("savegames/bad/") + name);
        // The text is neither the saved world nor the one the load above put back, so a refused
        // load that had already copied files would be seen. Each round starts from a new copy of
        // the good save, with just one file taken out.
        WriteTextFile(SaveWorkingPath(kMapWorld), "the running world");
        Boxes().shown.clear();
        EXPECT_FALSE(CSaveManager::Load("savegames/bad", "dynamic"));
        // The box names the save by the last part of its folder and gives the whole folder in
        // brackets. The comparison is of the full list, so a second box would fail it too.
        EXPECT_EQ(ShownTexts(),
                  (std::vector<std::string>{"The saved game \"bad\" cannot be loaded: files of the save are missing "
                                            "or damaged.\n(savegames/bad)"}));
        EXPECT_EQ(ReadWholeFile(SaveWorkingPath(kMapWorld)), "the running world");
    }
}

// A missing or damaged dialogs, story or quest-log file refuses the load
// before anything changes. The teleporter states and the map notes cost only
// themselves: the load reads what they hold and warns, naming the file.
TEST_F(SaveManagerStepsTest, AMissingOrDamagedFileRefusesTheLoadUnlessItIsTeleportersOrNotes)
{
    SetStepsTeleporters({1, 2});
    TUserNote note;
    note.text = std::make_unique<std::string>("by the well");
    UserNotes().Add(kPlayerNotes, note);
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
    // One way to spoil a file, with what the running game holds after the load if the spoilt file
    // was an optional one. The entries are tried on all five files; for the other three the
    // expected values are not used, as the load is refused.
    struct TOwnDamage {
        const char* what;
        void (*apply)(const std::string& path);
        // What the optional files give: the teleporters' states (the running
        // game's are 9) and the player's notes.
        std::vector<int32_t> states;
        int32_t notes;
    };
    const TOwnDamage damages[] = {
        {"missing", [](const std::string& path) { std::remove(path.c_str()); }, {9, 9}, 0},
        {"cut short",
         [](const std::string& path) {
             // The cut is found by the end of the path, since the function gets only that. Six
             // bytes leave the teleporters their 4-byte count and a piece of the first record, so
             // the count promises more than the file holds. The smaller of cut and size is taken,
             // so a file already shorter is written back whole.
             const Bytes bytes = StepsFileBytes(path);
             long cut = 6;
             for (size_t i = 0; i < std::size(kOwnFileNames); ++i)
                 if (path.ends_with(kOwnFileNames[i]))
                     cut = kOwnFileCuts[i];
             StepsWriteBytes(path, Bytes(bytes.begin(), bytes.begin() + std::min<long>(cut, long(bytes.size()))));
         },
         {9, 9}, 0},
        {"a word too many",
         [](const std::string& path) {
             Bytes bytes = StepsFileBytes(path);
             // The four extra bytes stand behind a whole file. An optional file still gives its
             // contents, {1, 2} and one note, but the load warns; for one of the other three files
             // the surplus is enough to refuse.
             AppendInt32(bytes, 5);
             StepsWriteBytes(path, bytes);
         },
         {1, 2}, 1},
    };
    for (const char* name : kOwnFileNames) {
        const bool optional = std::string(name) == "telpstates.000" || std::string(name) == "mapflags.000";
        for (const TOwnDamage& damage : damages) {
            SCOPED_TRACE(std::string(name) + " " + damage.what);
            // The folder is copied anew each time, so damage from an earlier round cannot add to
            // this one.
            std::filesystem::remove_all("savegames/bad");
            std::filesystem::copy("savegames/one", "savegames/bad", std::filesystem::copy_options::recursive);
            damage.apply(std::string("savegames/bad/") + name);
            // The running game gets states and notes unlike the saved ones. After a refused load
            // the nines must still stand; after an accepted one they stand only where the
            // teleporter file gave nothing.
            SetStepsTeleporters({9, 9});
            UserNotes().Clear();
            g_ZandreEvents.Add(EStoryEvent::kHour, 3);
            Boxes().shown.clear();
            EXPECT_EQ(CSaveManager::Load("savegames/bad", "dynamic"), optional);
            const std::vector<std::string> shown = ShownTexts();
            // One box is shown for either outcome: the refusal, or the warning of a load that went
            // on.
            ASSERT_EQ(shown.size(), 1u);
            // The loading mark must be down again after a refusal as well as after a load that
            // succeeded.
            EXPECT_EQ(CSaveManager::loading, 0);
            g_ZandreEvents.Clear();
            if (!optional) {
                // The save's name first, then the file.
                EXPECT_EQ(shown[0].rfind("The saved game \"bad\" cannot be loaded: ", 0), 0u) << shown[0];
                EXPECT_NE(shown[0].find(std::string("(Can't load savegames/bad\\") + name), std::string::npos)
                    << shown[0];
                // The nines show that the refusal came before the teleporter states were replaced,
                // although their own file was whole.
                EXPECT_EQ(StepsTeleporterStates(), (std::vector<int32_t>{9, 9}));
                continue;
            }
            EXPECT_NE(shown[0].find(std::string("savegames/bad\\") + name), std::string::npos) << shown[0];
            const bool teleporters = std::string(name) == "telpstates.000";
            const std::vector<int32_t> saved = {1, 2};
            // Only the spoilt file falls back to its damaged result. With the teleporter file cut
            // short the states stay {9, 9} while the one note is read; with the notes cut short
            // the states are {1, 2} and no note is left.
            EXPECT_EQ(StepsTeleporterStates(), teleporters ? damage.states : saved);
            EXPECT_EQ(UserNotes().Count(kPlayerNotes), teleporters ? 1 : damage.notes);
        }
    }
    Boxes().shown.clear();
    // The untouched save is loaded last, to show that the refusals and warnings before it left
    // nothing behind that disturbs a good load.
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_TRUE(Boxes().shown.empty()) << "a whole save loads without a word";
    EXPECT_EQ(StepsTeleporterStates(), (std::vector<int32_t>{1, 2}));
}

// The blocks and the loading screen's steps in one log; the start of play
// shows in the player's flag and the last steps in the story's end cleared.
TEST_F(SaveManagerStepsTest, TheLaterStepsRunBetweenTheirBlocks)
{
    // The player lives on this test's stack, so g_Player has to be null again before the function
    // returns.
    CPlayer player;
    g_Player = &player;
    // It is static so that the lambdas without captures can call it, and it reads the globals at
    // each call. A log entry thus shows the state at the moment its step ran.
    static const auto s_playState = [] {
        return std::string(" (playing ") + std::to_string(g_Player->m_gameInProgress) + ", story ended " +
               std::to_string(g_ZandreEngine.gameEnded) + ")";
    };
    // The place in this list is the number a block writes and the index of its name in the load
    // handler. The numbers are given out while saving, so the list has to be in the order in which
    // the save writes these blocks.
    const int blocks[] = {kBlockParty, kBlockSkills, kBlockNoMagicZones, kBlockMagic, kBlockPlayerInfo};
    TSaveBlockHandlers kept[std::size(blocks)];
    for (size_t i = 0; i < std::size(blocks); ++i) {
        TSaveBlockHandlers logging;
        logging.load = [](TSaveStream& stream) {
            int32_t which = 0;
            stream.Read(&which, sizeof which);
            static const char* const logged[] = {"party", "skills", "no-magic zones", "magic", "player"};
            s_stepLog.push_back(logged[which] + (which == 4 ? s_playState() : std::string()));
        };
        // The check takes the same four bytes as the load but logs nothing, so a check of the
        // stream adds no entries to the order being tested.
        logging.check = [](TSaveStream& stream) {
            int32_t which = 0;
            stream.Read(&which, sizeof which);
        };
        kept[i] = SetSaveBlockHandlers(blocks[i], logging);
    }
    // Each block holds its own number.
    static int32_t s_writing = 0;
    // The handlers are fetched back and completed with a save function, so the load and check set
    // above stay in place. Each save call writes the counter and raises it: the party block holds
    // 0, the player block 4.
    for (size_t i = 0; i < std::size(blocks); ++i) {
        TSaveBlockHandlers handlers = SaveBlockHandlers(blocks[i]);
        handlers.save = [](TSaveStream& stream) {
            stream.Write(&s_writing, sizeof s_writing);
            ++s_writing;
        };
        SetSaveBlockHandlers(blocks[i], handlers);
    }
    s_writing = 0;
    // The result is kept and tested only at the end. An ASSERT here would leave the function with
    // the logging handlers, the print hook and the local player still installed.
    const bool saved = CSaveManager::Save("savegames/one", "dynamic", nullptr);
    s_stepLog.clear();
    // Both values are the opposite of what a finished load leaves, so the log shows at which step
    // each of them changes.
    player.m_gameInProgress = 0;
    g_ZandreEngine.gameEnded = 1;
    OpenLoadingScreen(nullptr, 60, nullptr);
    // The step texts arrive through the debug print hook. Only five are logged, to mark places
    // between the blocks, and the last one also carries the state of play.
    const DebugPrintHook keptPrint = SetDebugPrintHook([](const char* text) {
        static const std::string kLogged[] = {"Interface reset", "Dialog load", "Story load", "Assembling misc.",
                                              "Finished loading"};
        if (std::find(std::begin(kLogged), std::end(kLogged), text) != std::end(kLogged))
            s_stepLog.push_back(text + (text == kLogged[4] ? s_playState() : std::string()));
    });
    const bool loaded = saved && CSaveManager::Load("savegames/one", "dynamic");
    SetDebugPrintHook(keptPrint);
    CloseLoadingScreen();
    for (size_t i = 0; i < std::size(blocks); ++i)
        SetSaveBlockHandlers(blocks[i], kept[i]);
    s_stepLog.push_back("loaded" + s_playState());
    g_Player = nullptr;
    ASSERT_TRUE(loaded) << CSaveManager::LastError();
    // The player block still sees the old state, 0 and 1. By "Finished loading" play has started,
    // but the story's end is still set; it is cleared after that text and before the load returns.
    EXPECT_EQ(s_stepLog, (std::vector<std::string>{"party", "Interface reset", "skills", "no-magic zones",
                                                   "Dialog load", "Story load", "Assembling misc.", "magic",
                                                   "player (playing 0, story ended 1)",
                                                   "Finished loading (playing 1, story ended 1)",
                                                   "loaded (playing 1, story ended 0)"}));
}

TEST_F(SaveManagerStepsTest, TheLoadingScreenShowsEveryStepInOrder)
{
    OpenLoadingScreen(nullptr, 60, nullptr);
    const DebugPrintHook kept = SetDebugPrintHook([](const char* text) { s_stepLog.push_back(text); });
    const bool saved = CSaveManager::Save("savegames/one", "dynamic", nullptr);
    // The log is copied before it is emptied, because the load writes into the same one.
    const std::vector<std::string> saving = s_stepLog;
    s_stepLog.clear();
    const bool loaded = saved && CSaveManager::Load("savegames/one", "dynamic");
    SetDebugPrintHook(kept);
    CloseLoadingScreen();
    ASSERT_TRUE(loaded) << CSaveManager::LastError();
    EXPECT_EQ(saving, (std::vector<std::string>{"Store current map", "Transfer current map",
                                                "Transfer remaining maps", "Transfer inventories", "Global vars saving", "Alignment saving", "Agent variables saving",
                                                "Agent classes saving", "Agents saving", "Eggs saving",
                                                "Monstergen saving", "Party manager saving", "Skills saving",
                                                "Time saving", "Gameclock saving", "Traps saving", "Dialogs saving",
                                                "Story saving", "Finished"}));
    EXPECT_EQ(s_stepLog, (std::vector<std::string>{"Forget world", "Transferring maps", "Switch to saved map",
                                                   "Global load", "Alignment load", "Agent variables load",
                                                   "Agent class load", "Agent load", "Egg load", "Monstergen load",
                                                   "Partymanager load", "Interface reset", "Skill load", "Time load",
                                                   "Clock load", "Traps load", "Dialog load", "Story load",
                                                   "Assembling misc.", "Finished loading"}));
}

// The loading screen as a block of the stream found it while saving and
// loading, and the plates as the load's block found them.
struct TProgressSeen {
    bool open = false;
    int steps = 0;
    std::string background;
};
TProgressSeen s_savingSeen, s_loadingSeen;
// -1 means that the load handler of the party block was not reached, which 0, a load that found no
// plates, would not tell apart.
int s_platesWhileLoading = -1;

TProgressSeen SeeProgress()
{
    return {IsLoadingScreenOpen(), LoadingScreenStepCount(), LoadingScreenBackground()};
}

// The party block notes what it sees; the stream itself is unchanged.
class ProgressAndPlatesTest : public SaveManagerStepsTest {
protected:
    // The party block is replaced by one that writes and reads no bytes, so saving and loading
    // stay in step with each other. The handlers that were there are kept, as they are shared with
    // every later test.
    ProgressAndPlatesTest()
    {
        TSaveBlockHandlers noting;
        noting.save = [](TSaveStream&) { s_savingSeen = SeeProgress(); };
        noting.load = [](TSaveStream&) {
            s_loadingSeen = SeeProgress();
            s_platesWhileLoading = 0;
            // The plates of all layers are added up. Without a plate manager the loop does not
            // start and the count is 0.
            for (int layer = 0; g_PlateManager && layer < kPlateLayerCount; ++layer)
                s_platesWhileLoading += g_PlateManager->PlateCount(layer);
        };
        noting.check = [](TSaveStream&) {};
        m_keptParty = SetSaveBlockHandlers(kBlockParty, noting);
        s_savingSeen = s_loadingSeen = TProgressSeen{};
        s_platesWhileLoading = -1;
    }
    // This runs before the base fixture's destructor, so the party handlers are back and the
    // plates gone when the save manager shuts down. g_Player is cleared because it may point at a
    // player on the finished test's stack.
    ~ProgressAndPlatesTest() override
    {
        SetSaveBlockHandlers(kBlockParty, m_keptParty);
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        g_Player = nullptr;
    }

    TSaveBlockHandlers m_keptParty;
};

TEST_F(ProgressAndPlatesTest, SaveAndLoadOpenTheirOwnLoadingScreenUnlessOneIsOpen)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", "static\\title.tga")) << CSaveManager::LastError();
    EXPECT_TRUE(s_savingSeen.open);
    EXPECT_EQ(s_savingSeen.steps, 18);
    EXPECT_EQ(s_savingSeen.background, "static\\title.tga");
    EXPECT_FALSE(IsLoadingScreenOpen()) << "the save closes what it opened";
    // Without a picture of its own the save falls back to the default one. The first save passed a
    // picture, so the two calls cover both choices.
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
    EXPECT_EQ(s_savingSeen.background, kDefaultSavePicture);

    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_TRUE(s_loadingSeen.open);
    EXPECT_EQ(s_loadingSeen.steps, 22);
    // While loading, the background is the screenshot in the save's own folder, joined to the
    // folder with a backslash.
    EXPECT_EQ(s_loadingSeen.background, "savegames/one\\shot.xxx");
    EXPECT_FALSE(IsLoadingScreenOpen()) << "the load closes what it opened";

    // A screen already open (the compiled start's) is used and stays open.
    OpenLoadingScreen(nullptr, 60, "static\\start.tga");
    ASSERT_TRUE(CSaveManager::Save("savegames/two", "dynamic", nullptr)) << CSaveManager::LastError();
    ASSERT_TRUE(CSaveManager::Load("savegames/two", "dynamic")) << CSaveManager::LastError();
    // A screen opened by the save or the load would show 18 or 22 steps and another background.
    // Seeing 60 and the start picture in both shows that the open one was used as it was.
    for (const TProgressSeen& seen : {s_savingSeen, s_loadingSeen}) {
        EXPECT_TRUE(seen.open);
        EXPECT_EQ(seen.steps, 60);
        EXPECT_EQ(seen.background, "static\\start.tga");
    }
    EXPECT_TRUE(IsLoadingScreenOpen());
    CloseLoadingScreen();

    // A refused load opens nothing and closes nothing.
    std::filesystem::remove("savegames/two/story.000");
    // The record is emptied so that it tells at the end whether the party block's load ran at all;
    // a refused load must not get that far.
    s_loadingSeen = TProgressSeen{};
    OpenLoadingScreen(nullptr, 7, nullptr);
    EXPECT_FALSE(CSaveManager::Load("savegames/two", "dynamic"));
    EXPECT_EQ(LoadingScreenStepCount(), 7);
    EXPECT_TRUE(IsLoadingScreenOpen());
    CloseLoadingScreen();
    // The same refusal without an open screen shows the other half: the load does not open one and
    // leave it standing.
    EXPECT_FALSE(CSaveManager::Load("savegames/two", "dynamic"));
    EXPECT_FALSE(IsLoadingScreenOpen());
    EXPECT_FALSE(s_loadingSeen.open);
}

TEST_F(ProgressAndPlatesTest, TheLoadRebuildsThePlatesWithTheQuickSlotPlate)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
    // The manager and the GUI are made after the save, so the load is the first to work with
    // plates.
    g_PlateManager = new CPlateManager;
    g_BMGui = new CBMGui(0);
    CPlayer player;
    g_Player = &player;
    auto* own = new CControlPlate(nullptr, 40, 30);
    // One plate is registered with the player by name and one is not, and they lie in different
    // layers. The load has to remove both, and the player's list of own plates must be empty as
    // well.
    own->SetName("OwnPlate");
    g_PlateManager->AddPlate(3, own, 10, 10, 0);
    player.AddOwnPlate("OwnPlate");
    auto* other = new CControlPlate(nullptr, 40, 30);
    other->SetName("Before");
    g_PlateManager->AddPlate(kQuickSlotPlateLayer, other, 100, 100, 0);
    // Both marks name an object of the game being replaced, so the load has to set each of them to
    // -1.
    player.m_objectToHighlight = player.m_highlightedObject = 12;

    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_EQ(player.OwnPlateCount(), 0);
    EXPECT_EQ(player.m_highlightedObject, -1);
    EXPECT_EQ(player.m_objectToHighlight, -1);
    EXPECT_EQ(s_platesWhileLoading, 1) << "only the quick-slot plate outlives the load's first steps";
    EXPECT_EQ(g_PlateManager->FindPlate("Before", nullptr), nullptr);
    EXPECT_EQ(g_PlateManager->FindPlate("OwnPlate", nullptr), nullptr);
    ASSERT_EQ(g_PlateManager->PlateCount(kQuickSlotPlateLayer), 1);
    CQuickBarPlate* quick = FindQuickSlotPlate();
    ASSERT_NE(quick, nullptr);
    // The plate in the layer is compared with the one the lookup gives, so a leftover plate with
    // the same place but another identity would not pass.
    EXPECT_EQ(g_PlateManager->PlateAt(kQuickSlotPlateLayer, 0), quick);
    int32_t x = -1, y = -1;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(quick, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(quick->m_layerField, 2);
    ASSERT_NE(quick->Form(), nullptr);
    EXPECT_EQ(quick->Form()->IconCount(), 0);
    EXPECT_EQ(quick->Form()->GetEntryValue(0), 0);
    EXPECT_EQ(quick->Form()->GetEntryValue(127), 0);
    // Entry 128 answers 1, unlike the entries at 0 and 127, which exist and hold 0.
    EXPECT_EQ(quick->Form()->GetEntryValue(128), 1) << "entries past 127 are not made";
    // Without icons the plate leaves the mouse to the world.
    EXPECT_FALSE(g_PlateManager->IsOverPlate(5, 5));
    void* data = nullptr;
    intptr_t value = 0;
    EXPECT_NE(g_BMGui->FindCallback(kQuickSlotCallback, &data, &value), nullptr);
    EXPECT_EQ(value, kQuickSlotCallback);

    // A second load leaves one quick-slot plate.
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_EQ(g_PlateManager->PlateCount(kQuickSlotPlateLayer), 1);
}

// A monologue that runs when a game is loaded belongs to the game replaced:
// it ends with the plates, without its event, and the loaded game's party is
// not held back by it.
TEST_F(ProgressAndPlatesTest, AMonologueRunningAtALoadEndsWithThePlates)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
    static std::vector<std::string> s_seen;
    s_seen.clear();
    g_MonologuePlateHooks.close = [] { s_seen.push_back("close"); };
    g_ScryingHooks.close = [] { s_seen.push_back("scry off"); };
    g_Monologues = new CMonologues;
    g_Monologues->Say("A thought that outlives its game.", 0);
    ASSERT_TRUE(g_Monologues->IsPlaying());
    ASSERT_EQ(g_Monologues->Count(), 1);
    // Starting the monologue may have called the hooks already. Emptying the list here leaves only
    // the calls the load makes.
    s_seen.clear();

    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_FALSE(g_Monologues->IsPlaying());
    EXPECT_FALSE(MonologuePlaying());
    EXPECT_EQ(g_Monologues->Count(), 0) << "the one-line monologue is gone with it";
    // The list is searched, not compared as a whole, because the other hook writes into it too.
    EXPECT_NE(std::find(s_seen.begin(), s_seen.end(), "close"), s_seen.end());
    EXPECT_TRUE(g_ZandreEvents.IsEmpty()) << "its line raised nothing";
    delete g_Monologues;
    g_Monologues = nullptr;
}

TEST_F(ProgressAndPlatesTest, TheSaveResumesTheClockOnlyWhenTheSaveRequestPausedIt)
{
    g_GameClock = new CGameClock;
    CGameClock& clock = *g_GameClock;
    // Both cases end the request with a paused clock, so the pause alone cannot tell who made it.
    // Only the clock that was running before the request may run again after the save.
    const struct {
        const char* name;
        bool pausedBefore;
        bool pausedAfterSave;
    } cases[] = {{"running clock paused by the request", false, false}, {"clock paused before", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests and the clock are put back to a known start, since the case before ended
        // with a paused clock.
        ResetGameSaving();
        if (clock.IsPaused())
            clock.Resume();
        if (c.pausedBefore)
            clock.Pause();
        RequestGameSave();
        RunSaveRequest();
        EXPECT_TRUE(clock.IsPaused()) << "the save window holds the clock";
        EXPECT_TRUE(SaveWindowOpen()) << "the pause screen gives way to the window";
        ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
        EXPECT_EQ(clock.IsPaused(), c.pausedAfterSave);
        // The flag went with the save: another save leaves the clock alone.
        clock.Pause();
        ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
        EXPECT_TRUE(clock.IsPaused());
    }
    ResetGameSaving();
}

// What the interface rebuild asked of the panels, one line per call, then
// the skill bar it left.
std::vector<std::string> s_panelCalls;

// The formats take between none and four numbers. Arguments a format does not use are ignored, so
// one function with zero defaults serves them all. A line longer than the buffer is cut, not
// overrun.
void LogPanel(const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0)
{
    char line[64];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    s_panelCalls.push_back(line);
}

// The bar's buttons on the quick-slot form with their counts, and the set's
// values of the bar.
void LogSkillBar(const CSkillSet& skills, const CBMFloatFormControl& form)
{
    // A key without an icon leaves no line, so the log also shows which buttons the rebuild made
    // and which it left out.
    for (int32_t key = kArmedSkillButton; key <= kLastToolButton; ++key)
        if (const int index = form.FindIcon(key); index >= 0)
            LogPanel("button %d = %d", key, form.IconCountOf(index));
    LogPanel("values %d %d %d, armed %d", skills.hudButtonState[1], skills.hudButtonState[2],
             skills.hudButtonState[3], skills.armedButtonState);
}

// Each hook is replaced by one that only logs, so the order of the lines is the order of the
// calls. The caller has to take a hook snapshot first, which brings the old hooks back when it
// goes out of scope.
void RecordPanels()
{
    TLoadInterfaceHooks& hooks = g_LoadInterfaceHooks;
    hooks.resetQuickItemPages = [] { LogPanel("reset pages"); };
    hooks.clearSkillButtons = [] { LogPanel("clear skill buttons"); };
    hooks.showSkillOnSlot = [](int32_t slot, int32_t code) { LogPanel("slot %d skill %d", slot, code); };
    hooks.setEnergySlotIcon = [](int32_t slot, const int32_t* pictures, int32_t count) {
        // Only the first and last picture and the count are logged, enough for a run: 221, 222,
        // 223 reads as "pictures 221" and "..223 (3)". The last one is taken at count - 1, so the
        // list must not be empty.
        LogPanel("slot %d pictures %d", slot, pictures[0]);
        LogPanel("..%d (%d)", pictures[count - 1], count);
    };
    hooks.refreshQuickItemPage = [](int32_t page) { LogPanel("page %d", page); };
    // The stat-set record is the agents' hook, shared with the level gain.
    g_AgentManagerHooks.addStatSetPoints = [](int32_t agent, const int32_t limits[4], int32_t points) {
        // The line says whether all four limits equal the points. With 7 saved points the hook
        // must get 7 five times; one differing limit changes the text and fails the comparison.
        const bool same = limits[0] == points && limits[1] == points && limits[2] == points && limits[3] == points;
        LogPanel(same ? "stat set %d: limits and points %d" : "stat set %d: other limits", agent, points);
    };
}

// The quick-slot control with icons of keys 1 to 7.
void FillQuickSlots(CBMFloatFormControl& form)
{
    // Only missing keys are added. Keys 1 and 7 survive each rebuild, so from the second case on
    // they are still there and would otherwise be put in twice.
    const int32_t looks[12] = {};
    for (int key = 1; key <= 7; ++key)
        if (form.FindIcon(key) < 0)
            form.AddIcon(key, 10 * key, 0, looks, nullptr, 0, 0);
}

// Keys from the armed skill's button upwards belong to the skill bar and are left out. The rest is
// sorted, so the order of the icons in the form does not matter to the test.
std::vector<int> QuickSlotKeys(const CBMFloatFormControl& form)
{
    std::vector<int> keys;
    for (int n = 0; n < form.IconCount(); ++n)
        if (form.IconKey(n) < kArmedSkillButton)
            keys.push_back(form.IconKey(n));
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(LoadInterfaceRebuild, TheHeroDecidesTheSlotsAndTheSkillBarSurvives)
{
    // These calls open every rebuild, whatever the hero is like. The item pages follow the slots
    // and are refreshed downwards, from 5 to 2.
    const std::vector<std::string> head = {"reset pages", "clear skill buttons"};
    const std::vector<std::string> quickPages = {"page 5", "page 4", "page 3", "page 2"};
    struct RebuildCase {
        const char* name;
        // -1 stands for nothing armed. An armed spell shows its skill on slot 5, not its own
        // number: armedSpell 4 with spellSkill 12 gives "slot 5 skill 12". The plain hero has the
        // same spellSkill but no armed spell, and slot 5 is not asked for.
        int32_t armedSkill, armedSpell, spellSkill, savedPoints;
        bool fight, skillPoints, barHeld;
        std::vector<std::string> slots; // after the head
        std::vector<std::string> tail;  // after the quick item pages
    };
    // The armed skill's button is made anew with its count; a held bar's
    // values (4, 1, 10) outlive the rebuild and its tool buttons show them.
    const RebuildCase cases[] = {
        {"plain hero", -1, -1, 12, 0, false, false, false,
         {"slot 9 pictures 221", "..223 (3)", "slot 11 pictures 237", "..240 (4)"},
         {"button 8758 = 2", "values 0 0 0, armed 3"}},
        {"armed skill, fighting, skill points left", 30, -1, 12, 0, true, true, false,
         {"slot 5 skill 30", "slot 9 pictures 307", "..309 (3)", "slot 11 pictures 415", "..418 (4)"},
         {"button 8758 = 2", "values 0 0 0, armed 3"}},
        {"armed spell", -1, 4, 12, 0, false, false, false,
         {"slot 5 skill 12", "slot 9 pictures 221", "..223 (3)", "slot 11 pictures 237", "..240 (4)"},
         {"button 8758 = 2", "values 0 0 0, armed 3"}},
        {"saved stat points and a held skill bar", -1, -1, 12, 7, false, false, true,
         {"slot 2 pictures 303", "..305 (3)", "slot 9 pictures 221", "..223 (3)", "slot 11 pictures 237",
          "..240 (4)"},
         {"stat set 0: limits and points 7", "button 8758 = 2", "button 8759 = 3", "button 8760 = 0",
          "button 8761 = 9", "values 4 1 10, armed 3"}},
    };
    {
        // The block around this part ends the snapshot's life before the last check, which needs
        // the hooks as they were without the recording ones.
        CHookSnapshot hooks;
        RecordPanels();
        CSkillSet skills;
        // A set the loading steps made lives on after this test.
        CSkillSet* const keptSkills = g_SkillSet;
        g_SkillSet = &skills;
        // The bar gets a function for the form instead of a pointer, because the quick-slot plate
        // that brings the form is made only further down.
        CFormSkillBar bar([] { return g_QuickBarForm; });
        CSkillBarControl* const keptBar = g_SkillBar;
        g_SkillBar = &bar;
        g_PlateManager = new CPlateManager;
        CQuickBarPlate* quick = CreateQuickSlotPlate();
        ASSERT_NE(quick, nullptr);
        for (const RebuildCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The hero is made anew for each case, so nothing armed or saved carries over. The
            // skill set and the form are shared by the cases and are set back by hand below.
            CPartyMember hero;
            hero.ArmedSkill = c.armedSkill;
            hero.ArmedSpellSkill = c.spellSkill;
            hero.SavedStatPoints = c.savedPoints;
            hero.StateFlags = c.fight ? uint32_t(SF_FightMode) : 0u;
            hero.m_magic = std::make_unique<CAgentMagic>();
            hero.m_magic->selectedSpell = c.armedSpell;
            skills.skillPoints = c.skillPoints ? 2 : 0;
            // Index 0 is not used. The tool buttons show one less than the value held: 4, 1 and 10
            // appear as counts 3, 0 and 9 on buttons 8759 to 8761. Where the bar is not held the
            // values are 0 and those buttons are missing from the log.
            constexpr int32_t kHeldBar[kHudButtonCount] = {0, 4, 1, 10};
            for (int i = 1; i < kHudButtonCount; ++i)
                skills.hudButtonState[i] = c.barHeld ? kHeldBar[i] : 0;
            // The armed button follows the same count: 3 is shown as 2 on button 8758. The value
            // itself must still be 3 after the rebuild.
            skills.armedButtonState = 3;
            // The buttons of the case before are taken off the form. Any button in the log was
            // therefore made by this rebuild.
            for (int32_t key = kArmedSkillButton; key <= kLastToolButton; ++key)
                quick->Form()->RemoveIcon(key);
            s_panelCalls.clear();
            FillQuickSlots(*quick->Form());
            RebuildInterfaceFromHero(hero);
            LogSkillBar(skills, *quick->Form());
            // The expected log is put together in the order of the calls. The tail holds the stat
            // points, if any, which come after the pages, and then the lines LogSkillBar adds once
            // the rebuild is over.
            std::vector<std::string> expected = head;
            expected.insert(expected.end(), c.slots.begin(), c.slots.end());
            expected.insert(expected.end(), quickPages.begin(), quickPages.end());
            expected.insert(expected.end(), c.tail.begin(), c.tail.end());
            EXPECT_EQ(s_panelCalls, expected);
            EXPECT_EQ(QuickSlotKeys(*quick->Form()), (std::vector<int>{1, 7})) << "keys 2 to 6 are dropped";
        }
        // The skill set and the bar are locals of this block, so the globals must point elsewhere
        // before it ends. The form pointer is cleared along with the plates, as the plate it came
        // from no longer exists.
        delete g_PlateManager;
        g_PlateManager = nullptr;
        g_QuickBarForm = nullptr;
        g_SkillSet = keptSkills;
        g_SkillBar = keptBar;
    }
    // Without panels the rebuild asks nothing.
    CPartyMember hero;
    // Saved points brought a stat set call in the last case above, so this hero would give the
    // rebuild something to ask if the recording hooks were still in place.
    hero.SavedStatPoints = 3;
    s_panelCalls.clear();
    RebuildInterfaceFromHero(hero);
    EXPECT_TRUE(s_panelCalls.empty());
}

// A hero on a cell grid, followed by the player controller.
class LoadHeroStepsTest : public MovementFixture {
protected:
    // The base fixture comes first, since the agents need its manager and grid. The party and the
    // player are put into the globals after the shell state was reset, and the clock reads a fake
    // timer that starts at 1000, so no test depends on real time.
    void SetUp() override
    {
        MovementFixture::SetUp();
        ResetShellState();
        ResetGameSaving();
        g_PartyManager = &m_party;
        CNpc& hero = AddNpc(60, 40);
        hero.StateFlags |= SF_PartyMember;
        hero.m_statistics = std::make_unique<CMonsterStatistics>();
        hero.m_statistics->Hp = 10;
        m_party.AddMember(hero.Index);
        m_party.SelectMember(hero.Index, 0);
        g_Player = &m_player;
        FakeTimer::Now() = 1000;
        SetClockTimeSource(FakeTimer::Read, FakeTimer::Wait);
    }
    // The globals are cleared here because they point at members of the fixture, which go away
    // with it. The time source goes back to the default before the base fixture is taken down.
    void TearDown() override
    {
        g_Player = nullptr;
        g_PartyManager = nullptr;
        g_VisualizerSightTests = false;
        g_ZandreEngine = TZandreEngineState{};
        ResetGameSaving();
        ResetShellState();
        SetClockTimeSource(nullptr, nullptr);
        MovementFixture::TearDown();
    }

    // The hero is the first agent SetUp adds and so has index 0; tests that add agents must do so
    // after SetUp.
    CAgent& Hero() { return *m_manager.GetAgent(0); }

    CPartyManager m_party;
    CPlayer m_player;
};

TEST_F(LoadHeroStepsTest, TheViewIsCentredOnTheLeaderAndALivingLeaderIsNotDead)
{
    // The dead mark is set to 1 before both cases. A leader with 10 hit points must have it
    // cleared, and one with 0 must have it after the load.
    const struct {
        int32_t hitPoints;
        int32_t deadAfter;
    } cases[] = {{10, 0}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hitPoints);
        Hero().m_statistics->Hp = c.hitPoints;
        Hero().Height = 24;
        m_player.m_leaderDead = 1;
        // The view starts in the corner, so the centred position has to come from the steps under
        // test, and each case has to move it again.
        m_player.SetView(0, 0);
        CreateDirectoryA("save", nullptr);
        // The middle steps read the five files, so a smallest form of each is written: an id with
        // no contents, the list of teleporters, or notes made for the purpose. The loop stops one
        // short, because the quest log's own manager writes it below.
        for (size_t i = 0; i + 1 < std::size(kOwnFileNames); ++i) {
            const std::string path = std::string("save/") + kOwnFileNames[i];
            if (i == kOwnNotesFile)
                ASSERT_TRUE(CUserNotes().SaveFile(path.c_str()));
            else
                ASSERT_TRUE(kOwnFileIds[i] ? WriteStateFile(path.c_str(), kOwnFileIds[i], {})
                                           : SaveTeleporterStates(path.c_str()));
        }
        ASSERT_TRUE(g_QuestLogMan.Save("save/quest_log.000"));
        // An event waiting from the game being replaced must be gone once the middle steps have
        // run.
        g_ZandreEvents.Add(EStoryEvent::kHour, 1);
        ASSERT_TRUE(RunLoadMiddleSteps("save"));
        EXPECT_TRUE(g_ZandreEvents.IsEmpty());
        EXPECT_EQ(m_player.m_leaderDead, c.deadAfter);
        EXPECT_EQ(m_player.ViewX(), Hero().TrueX() - g_ScreenWidth / 2);
        // The view's position is its top left corner, so half the screen is taken off the leader's
        // place. The height of 24 moves the view up by the same amount: on a screen 600 high it
        // starts 324 above the leader's TrueY.
        EXPECT_EQ(m_player.ViewY(), Hero().TrueY() - 24 - g_ScreenHeight / 2);
    }
}

TEST_F(LoadHeroStepsTest, TheLastStepsPlaceTheHeroAndClearTheStoryEnd)
{
    g_Config = new CConfig;
    g_Config->lineOfSight = 1;
    g_ZandreEngine.gameEnded = 1;
    g_ZandreEngine.gameEndedValue = 5;
    // The last steps place the hero again, so both the position and the cell are noted; neither
    // may shift through that.
    const int32_t x = Hero().X, y = Hero().Y, cellX = Hero().CellX(), cellY = Hero().CellY();
    // Only the base value is set. Offense reaches 17 only if the steps recompute the statistics.
    Hero().m_statistics->BaseOffense = 17;
    // Play is started first and the load finished second, the order in which the steps' log of a
    // whole load shows their effects.
    StartLoadedGame();
    FinishLoadedGame();
    EXPECT_EQ(m_player.m_gameInProgress, 1);
    EXPECT_EQ(Hero().X, x);
    EXPECT_EQ(Hero().Y, y);
    EXPECT_EQ(Hero().CellX(), cellX);
    EXPECT_EQ(Hero().CellY(), cellY);
    EXPECT_EQ(Hero().m_statistics->Offense, 17) << "statistics recomputed";
    EXPECT_TRUE(g_VisualizerSightTests);
    EXPECT_EQ(g_ZandreEngine.gameEnded, 0);
    EXPECT_EQ(g_ZandreEngine.gameEndedValue, 0);
    // With the line of sight off the floating texts stay as they are.
    g_VisualizerSightTests = false;
    g_Config->lineOfSight = 0;
    FinishLoadedGame();
    EXPECT_FALSE(g_VisualizerSightTests);
}

// A dying or dead hero is not saved either: its save would stand over a
// living one.
TEST_F(LoadHeroStepsTest, ASaveRequestIsDroppedWhileTheHeroIsSelectedOrDead)
{
    g_GameClock = new CGameClock;
    CGameClock& clock = *g_GameClock;
    // Fight mode alone does not stop a save, while the selected flag stops it with or without
    // fight mode. Dying and dead each stop it by themselves.
    const struct {
        uint32_t flags;
        bool windowOpens;
    } cases[] = {{0, true},         {SF_Selected, false}, {SF_FightMode, true}, {SF_Selected | SF_FightMode, false},
                 {SF_Dying, false}, {SF_Dead, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // A case that opened the window left the clock paused, and the pause is what tells here
        // whether the window opened, so each case starts with a running clock.
        if (clock.IsPaused())
            clock.Resume();
        // The flags are assigned, not added, so those of the case before are gone; the party flag
        // is named again because it would be lost too.
        Hero().StateFlags = SF_PartyMember | c.flags;
        EXPECT_EQ(HeroRefusesSave(), !c.windowOpens);
        RequestGameSave();
        RunSaveRequest();
        EXPECT_FALSE(GameSaveRequested()) << "the request is cleared either way";
        // The save window pauses the clock as it opens.
        EXPECT_EQ(clock.IsPaused(), c.windowOpens);
    }
}

} // namespace
