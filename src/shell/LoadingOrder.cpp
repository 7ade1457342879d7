/*
 * Builds the game's managers from three fixed tables of steps, which one runner walks from top to
 * bottom, showing a step's caption before it calls the step's function. The results live in global
 * pointers. The creators defined here keep an object that already exists, and several do nothing
 * while a manager they need is still null. The order of the rows therefore carries the
 * dependencies: a row moved ahead of the one that fills its global can pass without any error.
 * LoadManagers, LoadGameData and StartGame build on one another and run in that order.
 */
#include "shell/LoadingOrder.h"

#include "story/DialogWrapper.h"
#include "story/Monologues.h"

#include "agents/AgentLoading.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AlignmentManager.h"
#include "agents/EggLoading.h"
#include "behaviour/AgentGroup.h"
#include "core/Config.h"
#include "core/Error.h"
#include "effects/ExplosionManager.h"
#include "core/GlobalVars.h"
#include "core/Translator.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/MouseDevice.h"
#include "menus/AutomapView.h"
#include "menus/UserNotes.h"
#include "menus/CharacterSelection.h"
#include "menus/ClueBook.h"
#include "menus/DialogLogMan.h"
#include "menus/Diary.h"
#include "menus/FullScreen.h"
#include "menus/MainMenu.h"
#include "menus/Scrying.h"
#include "objects/InventoryManager.h"
#include "objects/ItemGenerator.h"
#include "objects/ItemLinkManager.h"
#include "objects/BookContent.h"
#include "objects/ObjectManager.h"
#include "objects/TreasureManager.h"
#include "platform/win32/GamePath.h"
#include "core/GameClock.h"
#include "shell/EffectWiring.h"
#include "shell/LoadingScreen.h"
#include "core/MessageManager.h"
#include "shell/PanelWiring.h"
#include "shell/PlateSystem.h"
#include "shell/SkillWiring.h"
#include "shell/SoundWiring.h"
#include "shell/Mouse.h"
#include "core/Server.h"
#include "core/ShellState.h"
#include "core/TimeOfDay.h"
#include "shell/WindowProc.h"
#include "shell/WorldLoading.h"
#include "sound/SoundManager.h"
#include "story/ZandreRouter.h"
#include "world/CubeManager.h"
#include "shell/ArmedActionWiring.h"
#include "shell/BirdWiring.h"
#include "shell/SpellWiring.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"
#include "world/World.h"
#include "shell/WorldEffectsWiring.h"

namespace {

// Falls back to language 0 while there is no configuration, so the text table can be loaded either
// way.
int32_t Language()
{
    return g_Config ? g_Config->language : 0;
}

// ---- LoadManagers

// Only without debugging and with direct input configured.
void CreateMouseDevice()
{
    // An existing device is kept, and a missing configuration counts as direct input switched off.
    if (g_MouseDevice || !g_Config || g_Config->debug || !g_Config->directInput)
        return;
    auto* device = new CMouseDevice;
    // The global is set only after Create has returned 0, so other code never meets a device that
    // failed to start. On failure the object is deleted, g_MouseDevice stays null and loading goes
    // on. The message goes through LoadingStep and so also moves the loading bar by one step.
    if (device->Create(g_MainWindow, g_Instance) != 0) {
        delete device;
        LoadingStep("Failure setting up directinput");
        return;
    }
    g_MouseDevice = device;
}

void LoadGlobalVariables()
{
    g_GlobalVars.LoadAll();
}

void RememberLineOfSight()
{
    // Copied once at loading, with 1 as the value when there is no configuration. A later change
    // of the configuration does not reach g_LineOfSight by itself.
    g_LineOfSight = g_Config ? g_Config->lineOfSight : 1;
}

void CreateTimeOfDay()
{
    if (!g_TimeOfDay)
        g_TimeOfDay = new CTimeOfDay;
}


void CreateCubeManager()
{
    // Without an image manager the global stays null and the step ends silently.
    // CreateObjectManager later passes on whatever this step left.
    if (!g_CubeManager && g_ImageManager)
        g_CubeManager = MakeGameCubeManager(g_ImageManager);
}

void CreateAnimationManager()
{
    // Has the same condition as the cube manager: the image manager must exist before this row
    // runs.
    if (!g_AnimationManager && g_ImageManager)
        g_AnimationManager = MakeGameAnimationManager(g_ImageManager);
}

void LoadTextTable()
{
    g_Translator.LoadForLanguage(Language());
}

// The monsters' inventory list starts empty in every game: a save brings
// its own.
void DeleteMonsterInventoryFiles()
{
    GameRemove(g_MapManager.FileName(kMapMInventI));
    GameRemove(g_MapManager.FileName(kMapMInventB));
}

// Both queues start without a client number; the game's start gives them 0.
void CreateMessageManagers()
{
    // Each queue is tested on its own, so one that exists is kept as it is. The server is attached
    // later by CreateServer.
    if (!g_MessageManager)
        g_MessageManager = new CMessageManager(kNoClient, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!g_MessageInbox)
        g_MessageInbox = new CMessageManager(kNoClient, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// 13 of these 20 rows have a caption, so a full pass reports 13 steps to the loading bar, and one
// more if the mouse device fails. A row without a caption does its work unannounced. Whoever opens
// the loading screen has to count captions, not rows, for the bar to fill evenly.
TLoadingStep g_managerSteps[] = {
    {"Mouse device", nullptr, CreateMouseDevice, nullptr},
    {"Loading variables", "Loading variables", LoadGlobalVariables, nullptr},
    {"Loading tile manager", "Loading tile manager", CreateTileManager, nullptr},
    {"Line of sight", nullptr, RememberLineOfSight, nullptr},
    {"Loading normal regions", "Loading normal regions", [] { LoadRegionSet(kRegionStory); }, nullptr},
    {"Loading monster regions", "Loading monster regions", [] { LoadRegionSet(kRegionMonster); }, nullptr},
    {"Loading treasure regions", "Loading treasure regions", [] { LoadRegionSet(kRegionTreasure); }, nullptr},
    {"Loading music regions", "Loading music regions", [] { LoadRegionSet(kRegionMusic); }, nullptr},
    {"Loading reverb regions", "Loading reverb regions", [] { LoadRegionSet(kRegionReverb); }, nullptr},
    {"Loading dungeon regions", "Loading dungeon regions", [] { LoadRegionSet(kRegionDungeon); }, nullptr},
    {"Loading trap regions", "Loading trap regions", [] { LoadRegionSet(kRegionTraps); }, nullptr},
    {"Loading time manager", "Loading time manager", CreateTimeOfDay, nullptr},
    {"Sound manager", nullptr, StartSoundManager, nullptr},
    {"Loading cube manager", "Loading cube manager", CreateCubeManager, nullptr},
    {"Loading animation manager", "Loading animation manager", CreateAnimationManager, nullptr},
    {"Inventory working files", nullptr, DeleteMonsterInventoryFiles, nullptr},
    {"Message managers", nullptr, CreateMessageManagers, nullptr},
    {"Loading dialogs", "Loading dialogs", LoadDialogs, nullptr},
    {"Story router", nullptr, CreateZandreRouter, nullptr},
    {"Text table", nullptr, LoadTextTable, nullptr},
};

// ---- LoadGameData

void SetHoursOfTheDay()
{
    // Needs the object made by CreateTimeOfDay in the manager table. Without it the hour lengths
    // are not set.
    if (g_TimeOfDay)
        g_TimeOfDay->SetTicksPerHour(2880, 120, 120);
}

// Set when the statistics cache could not be read: the items' statistic
// slots name nothing, and the world's items lose them before play starts.
bool g_clearItemInstanceFlags = false;

// Reads the item links, then the statistics cache of the current map. If the cache cannot be read,
// a single map gets its items cleared later by ClearItemInstanceFlags, while multimap mode reports
// a fatal error instead.
void LoadItemStatistics()
{
    g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile);
    // Lowered before the cache is tried, so a failure from an earlier load cannot clear the items
    // of this one.
    g_clearItemInstanceFlags = false;
    if (g_ItemLinkManager.LoadStatistics(g_MapManager.FileName(kMapItems)))
        return;
    // This branch leaves with the flag still down, so in multimap mode the items of the world are
    // not touched.
    if (g_MapManager.IsMultiMap()) {
        FatalError("Item statistics file is corrupt. Automatic bugfix cannot be applied because you are in multimap "
                   "mode.");
        return;
    }
    // This caption is an extra step for the bar. The clearing itself has to wait, because the
    // world is created by a much later row of the same table.
    LoadingStep("Regenerating items");
    g_clearItemInstanceFlags = true;
}

void ClearItemInstanceFlags()
{
    // With no world the flag stays raised, so a later call can still do the work. In a normal load
    // the flag is down and the step costs nothing.
    if (!g_clearItemInstanceFlags || !g_World)
        return;
    // Lowered before the attempt, so the clearing is tried once per failed cache, even when the
    // world answers false.
    g_clearItemInstanceFlags = false;
    if (!g_World->ClearItemInstanceFlags())
        FatalError("Could't clear item instance flags");
    else
        Warning("Item instance flags have been cleared - Item instance bug fixed. Map saved and ready for merging");
}

void CreateAutomap()
{
    // The screen size is passed in when the view is made, and an existing view is not made again.
    // Both sizes have to be set before this row.
    if (!g_AutomapView)
        g_AutomapView = new CAutomapView(513, 513, g_ScreenWidth, g_ScreenHeight);
}

// The diary reads the quest texts; the dialogue log starts empty.
void CreateDiary()
{
    if (!g_Diary)
        g_Diary = new CDiary;
    // The log is emptied on each run, unlike the diary and the scrying object, which are kept when
    // they exist.
    g_DialogLogMan.Clear();
    if (!g_Scrying)
        g_Scrying = new CScrying;
}

void CreateClueBook()
{
    if (!g_ClueBook)
        g_ClueBook = new CClueBook;
}

void CreateCharacterSelection()
{
    if (!g_CharacterSelection)
        g_CharacterSelection = new CCharacterSelection;
}

void CreateMainMenu()
{
    if (!g_MainMenu)
        g_MainMenu = new CMainMenu;
}

// The player controller owns the mouse; the controller comes with the agents.
void CreatePlayerMouse()
{
    // The mouse takes the main window at construction, so the window must exist by now. Its hold
    // delay follows in the start table, through SetMouseHoldDelay.
    if (!g_Mouse)
        g_Mouse = new CMouse(g_MainWindow);
}

void CreateObjectManager()
{
    // The cube and animation managers are handed over as they stand, even if null, so the manager
    // table has to run first. The transformations are read only together with a new object
    // manager, so a repeated run does not load them twice.
    if (!g_ObjectManager && g_ImageManager) {
        g_ObjectManager = new CObjectManager(kParentsFile, g_ImageManager, g_CubeManager, g_AnimationManager);
        g_ObjectManager->LoadTransformations(kObjectsDataFile);
    }
}

void CheckExternalInfo()
{
    // Must follow CreateObjectManager in the table. Before it the pointer is null and the check is
    // skipped without a message.
    if (g_ObjectManager)
        g_ObjectManager->CheckExternalInfo();
}

void CreateInventories()
{
    // The first entry speaks for the whole array: once it is filled, none of the inventory
    // managers is made again.
    if (g_ObjectManager && !g_InventoryManagers[0])
        CreateInventoryManagers(g_ObjectManager);
}

void CreateExplosionManager()
{
    if (!g_ExplosionManager)
        g_ExplosionManager = new CExplosionManager;
}

void LoadTreasure()
{
    LoadTreasureTables();
}

void LoadBooks()
{
    LoadBookContent();
}

// The item generator's text of the configured language; none for a
// language without one.
void LoadItemGenerator()
{
    // Cleared even when no path follows, so the text of a language loaded before cannot remain in
    // use.
    g_ItemGenerator.Clear();
    if (const char* path = ItemGeneratorTextPath(g_Config ? g_Config->language : 0))
        g_ItemGenerator.Load(path);
}

// Several rows depend on earlier ones: the object manager comes before the external check and the
// inventories, and the world after the item statistics but before the item flags are cleared. A
// row with a caption and no function still moves the bar. The two map rows share one caption, so
// the bar advances twice under the same text. The quick-slot and map upgrade rows only name what
// they wait for.
TLoadingStep g_gameDataSteps[] = {
    {"Character index", nullptr, LoadCharIndex, nullptr},
    {"Loading item statistics", "Loading item statistics", LoadItemStatistics, nullptr},
    {"Loading Object manager ", "Loading Object manager ", CreateObjectManager, nullptr},
    {"Checking external info", "Checking external info", CheckExternalInfo, nullptr},
    {"Loading inventory managers", "Loading inventory managers", CreateInventories, nullptr},
    {"Activating sprite engine", "Activating sprite engine", nullptr, nullptr},
    {"Loading twilight data", "Loading twilight data", CreateTwilight, nullptr},
    {"Quick-slot icon plate", nullptr, nullptr, "plates"},
    {"Loading sprite sorter", "Loading sprite sorter", CreateSpriteSorter, nullptr},
    {"Loading cell manager", "Loading cell manager", CreateCellManager, nullptr},
    {"Loading locations", "Loading locations", [] { LoadLocationList(kLocationStory); }, nullptr},
    {"Loading trap locations", "Loading trap locations", [] { LoadLocationList(kLocationTraps); }, nullptr},
    {"Locations of type 2", nullptr, [] { LoadLocationList(kLocationGeneration); }, nullptr},
    {"Loading camera", "Loading camera", LoadCameraList, nullptr},
    {"Hours of the day", nullptr, SetHoursOfTheDay, nullptr},
    {"Loading group manager", "Loading group manager", CreateAgentGroupTable, nullptr},
    {"Loading npc manager", "Loading npc manager", CreateAgentManager, nullptr},
    // The spell engine's object is made by the program's entry.
    {"Loading magic semantic", "Loading magic semantic", nullptr, nullptr},
    {"Loading conversation manager", "Loading conversation manager", nullptr, nullptr},
    {"Loading egg manager", "Loading egg manager", CreateEggManager, nullptr},
    {"Loading message board", "Loading message board", nullptr, nullptr},
    {"Loading rumor board", "Loading rumor board", nullptr, nullptr},
    {"Loading spranim", "Loading spranim", CreateSpriteAnimList, nullptr},
    {"Loading treasure", "Loading treasure", LoadTreasure, nullptr},
    {"Loading alignements", "Loading alignements", LoadAlignments, nullptr},
    {"Loading npc data", "Loading npc data", LoadAgentList, nullptr},
    {"Loading monster generation data", "Loading monster generation data", LoadMonsterGeneration, nullptr},
    {"Loading map", "Loading map", nullptr, nullptr},
    {"World", "Loading map", CreateWorld, nullptr},
    {"Loading Zandre objects", "Loading Zandre objects", LoadStoryTables, nullptr},
    {"Loading shroud", "Loading shroud", LoadShroud, nullptr},
    {"Loading effect processor", "Loading effect processor", CreateImageEffects, nullptr},
    {"Loading player", "Loading player", CreatePlayerMouse, nullptr},
    {"Loading traps", "Loading traps", LoadTraps, nullptr},
    {"Loading magic system", "Loading magic system", CreateMagicVisualManager, nullptr},
    {"Loading genetic algorithms", "Loading genetic algorithms", nullptr, nullptr},
    {"Loading rain", "Loading rain", StartWeather, nullptr},
    {"Loading explosion manager", "Loading explosion manager", CreateExplosionManager, nullptr},
    {"Loading monologues", "Loading monologues", LoadMonologues, nullptr},
    {"Loading birds", "Loading birds", CreateBirdManager, nullptr},
    {"Loading projectile manager", "Loading projectile manager", nullptr, nullptr},
    {"Loading particle system", "Loading particle system", CreateParticleSystemList, nullptr},
    {"Loading plate system", "Loading plate system", InstallPlateSystem, nullptr},
    {"Initializing Automap", "Initializing Automap", CreateAutomap, nullptr},
    {"Initializing Diary", "Initializing Diary", CreateDiary, nullptr},
    {"Initializing CharSel", "Initializing CharSel", CreateCharacterSelection, nullptr},
    {"Initializing Main Menu", "Initializing Main Menu", CreateMainMenu, nullptr},
    {"Initializing Old Diary", "Initializing Old Diary", CreateClueBook, nullptr},
    {"Initializing MainMenu", "Initializing MainMenu", nullptr, nullptr},
    {"Loading deus ex machina", "Loading deus ex machina", nullptr, nullptr},
    {"Loading books of god", "Loading books of god", LoadBooks, nullptr},
    {"Loading skills", "Loading skills", LoadSkills, nullptr},
    {"Loading teleporter list", "Loading teleporter list", LoadTeleporterList, nullptr},
    {"Loading story map flags", "Loading story map flags", [] { GetUserNotes().Load(nullptr); }, nullptr},
    {"Initializing zandre", "Initializing zandre", [] { StartZandre(g_MapManager.IsMultiMap() != 0); },
     nullptr},
    {"Starting game engine...", "Starting game engine...", nullptr, "map upgrade"},
    {"Item instance flags", nullptr, ClearItemInstanceFlags, nullptr},
    {"Item generator", nullptr, LoadItemGenerator, nullptr},
};

// ---- StartGame

void CreateGameClock()
{
    // The clock is made once, but its tick period is copied from g_TickPeriod at every start, so a
    // changed period takes effect on the next run.
    if (!g_GameClock)
        g_GameClock = new CGameClock;
    g_GameClock->Record().tickPeriod = uint32_t(g_TickPeriod);
}

void CreateServer()
{
    // A server left from an earlier start is reused and its settings are written again. The local
    // client is added only while the client list is empty, so a second start does not add client 0
    // twice.
    if (!g_Server)
        g_Server = new CServer;
    // The clock's record is the first source of the tick period, and g_TickPeriod steps in only
    // when there is no clock. The clock's row therefore stands before this one.
    g_Server->m_tickPeriod = int32_t(g_GameClock ? g_GameClock->Record().tickPeriod : uint32_t(g_TickPeriod));
    // Without a configuration the sync interval is 100.
    g_Server->m_syncInterval = g_Config ? g_Config->updateSpeed : 100;
    // The player's party joins as client 0; the party comes with the agents.
    if (g_Server->m_clients.empty())
        g_Server->AddLocalClient(nullptr, 0);
    // Both queues share the one server. A queue that LoadManagers has not made is passed over.
    for (CMessageManager* manager : {g_MessageInbox, g_MessageManager}) {
        if (manager)
            manager->SetServer(g_Server);
    }
}

void JoinMessageManagers()
{
    for (CMessageManager* manager : {g_MessageInbox, g_MessageManager}) {
        if (!manager)
            continue;
        // Replaces the kNoClient given by CreateMessageManagers. The number 0 is the one under
        // which CreateServer adds the local client.
        manager->m_clientNumber = 0;
        manager->m_active = 1;
    }
}

void StartTheDay()
{
    if (!g_TimeOfDay)
        return;
    // The first update rolls over to 11 o'clock and raises its events.
    g_TimeOfDay->m_hour = 10;
    // A single tick is left of hour 10, so the one Update below is enough to complete it. A larger
    // value would leave the clock at 10 after this call.
    g_TimeOfDay->m_remaining = 1;
    g_TimeOfDay->Update();
}

void SetMouseHoldDelay()
{
    // Needs the mouse from CreatePlayerMouse in the game data table. Without a mouse nothing is
    // set.
    if (g_Mouse)
        g_Mouse->m_holdDelay = 500;
}

void RunAgentStartScripts()
{
    // Its row comes after agent 0 has joined the party and the time of day has started, so the
    // scripts run with both in place.
    if (g_AgentManager)
        g_AgentManager->RunStartScripts();
}

// 10 of these 19 rows have a caption and move the bar. The character index, loaded by the first
// row of the game data table, is freed here, so a step that reads it must stand above that row.
TLoadingStep g_startGameSteps[] = {
    {"Game clock", nullptr, CreateGameClock, nullptr},
    {"Message managers join the player", nullptr, JoinMessageManagers, nullptr},
    {"Server", nullptr, CreateServer, nullptr},
    {"Server connected", "Server connected", nullptr, nullptr},
    {"Joining party", "Joining party", nullptr, nullptr},
    {"Agent 0 joins the party", nullptr, JoinAgentZero, nullptr},
    {"Time of day starts", nullptr, StartTheDay, nullptr},
    {"Leader, energy slots and view", nullptr, OpenHudForStart, nullptr},
    {"Player view set", "Player view set", PlaceStartView, nullptr},
    {"Quick-item pages", nullptr, StartQuickItemPages, nullptr},
    {"Initial icons created", "Initial icons created", nullptr, nullptr},
    {"Player selected", "Player selected", SetMouseHoldDelay, nullptr},
    {"Free the character index", nullptr, FreeCharIndex, nullptr},
    {"Animation mapper deleted", "Animation mapper deleted", nullptr, nullptr},
    {"Main menu opening", "Main menu opening", nullptr, nullptr},
    {"Preprocessing agents", "Preprocessing agents", nullptr, nullptr},
    {"Agent start scripts", nullptr, RunAgentStartScripts, nullptr},
    {"Starting story", "Starting story", nullptr, nullptr},
    {"Story started - launching game engine", "Story started - launching game engine", nullptr, nullptr},
};

// The caption goes out before the work, so the screen names the step in progress while a slow one
// runs. Both pointers may be null. Steps return nothing, so a failed one does not stop those after
// it. `name` and `waitsFor` are not read here.
void Run(std::span<TLoadingStep> steps)
{
    for (const TLoadingStep& step : steps) {
        if (step.caption)
            LoadingStep(step.caption);
        if (step.run)
            step.run();
    }
}

} // namespace

// The span looks into the table itself and its rows are not const. Replacing a step's function
// through it changes what LoadManagers runs next.
std::span<TLoadingStep> ManagerLoadingSteps()
{
    return g_managerSteps;
}

std::span<TLoadingStep> GameDataLoadingSteps()
{
    return g_gameDataSteps;
}

std::span<TLoadingStep> StartGameSteps()
{
    return g_startGameSteps;
}

// Comes first of the three loaders: the other two use the time of day, the message queues and the
// managers made here.
void LoadManagers()
{
    Run(g_managerSteps);
}

void LoadGameData()
{
    Run(g_gameDataSteps);
}

// Comes last, because its steps expect the mouse and the agents from LoadGameData. A missing one
// is skipped by the null tests in the steps above.
void StartGame()
{
    Run(g_startGameSteps);
}
