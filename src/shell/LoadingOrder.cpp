#include "shell/LoadingOrder.h"

#include "core/Config.h"
#include "core/GlobalVars.h"
#include "core/Translator.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "menus/AutomapView.h"
#include "menus/ClueBook.h"
#include "menus/FullScreen.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "core/GameClock.h"
#include "shell/LoadingScreen.h"
#include "core/MessageManager.h"
#include "shell/PlateSystem.h"
#include "shell/Mouse.h"
#include "core/Server.h"
#include "core/ShellState.h"
#include "core/TimeOfDay.h"
#include "shell/WindowProc.h"
#include "sound/SoundManager.h"
#include "world/CubeManager.h"
#include "world/LocationList.h"
#include "world/RegionSet.h"

namespace {

int32_t Language()
{
    return g_Config ? g_Config->language : 0;
}

// ---- LoadManagers

void LoadGlobalVariables()
{
    g_GlobalVars.LoadAll();
}

void RememberLineOfSight()
{
    g_LineOfSight = g_Config ? g_Config->lineOfSight : 1;
}

void CreateTimeOfDay()
{
    if (!g_TimeOfDay)
        g_TimeOfDay = new CTimeOfDay;
}

void CreateSoundManager()
{
    if (!g_SoundManager)
        g_SoundManager = new KelSoundManager;
    // Its configuration and the sound system come with the sound subsystem.
    if (g_Config && g_Config->sound)
        LoadingStep("Loading sound manager");
}

void CreateCubeManager()
{
    if (!g_CubeManager && g_ImageManager)
        g_CubeManager = MakeGameCubeManager(g_ImageManager);
}

void CreateAnimationManager()
{
    if (!g_AnimationManager && g_ImageManager)
        g_AnimationManager = MakeGameAnimationManager(g_ImageManager);
}

void LoadTextTable()
{
    g_Translator.LoadForLanguage(Language());
}

// Both queues start without a client number; the game's start gives them 0.
void CreateMessageManagers()
{
    if (!g_MessageManager)
        g_MessageManager = new CMessageManager(kNoClient, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!g_MessageInbox)
        g_MessageInbox = new CMessageManager(kNoClient, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TLoadingStep g_managerSteps[] = {
    {"Mouse device", nullptr, nullptr},
    {"Loading variables", "Loading variables", LoadGlobalVariables},
    {"Loading tile manager", "Loading tile manager", nullptr},
    {"Line of sight", nullptr, RememberLineOfSight},
    {"Loading normal regions", "Loading normal regions", [] { LoadRegionSet(kRegionStory); }},
    {"Loading monster regions", "Loading monster regions", [] { LoadRegionSet(kRegionMonster); }},
    {"Loading treasure regions", "Loading treasure regions", [] { LoadRegionSet(kRegionTreasure); }},
    {"Loading music regions", "Loading music regions", [] { LoadRegionSet(kRegionMusic); }},
    {"Loading reverb regions", "Loading reverb regions", [] { LoadRegionSet(kRegionReverb); }},
    {"Loading dungeon regions", "Loading dungeon regions", [] { LoadRegionSet(kRegionDungeon); }},
    {"Loading trap regions", "Loading trap regions", [] { LoadRegionSet(kRegionTraps); }},
    {"Loading time manager", "Loading time manager", CreateTimeOfDay},
    {"Sound manager", nullptr, CreateSoundManager},
    {"Loading cube manager", "Loading cube manager", CreateCubeManager},
    {"Loading animation manager", "Loading animation manager", CreateAnimationManager},
    {"Inventory working files", nullptr, nullptr},
    {"Message managers", nullptr, CreateMessageManagers},
    {"Loading dialogs", "Loading dialogs", nullptr},
    {"Story router", nullptr, nullptr},
    {"Text table", nullptr, LoadTextTable},
};

// ---- LoadGameData

void SetHoursOfTheDay()
{
    if (g_TimeOfDay)
        g_TimeOfDay->SetTicksPerHour(2880, 120, 120);
}

void LoadItemStatistics()
{
    g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile);
}

void CreateAutomap()
{
    if (!g_AutomapView)
        g_AutomapView = new CAutomapView(513, 513, g_ScreenWidth, g_ScreenHeight);
}

void CreateClueBook()
{
    if (!g_ClueBook)
        g_ClueBook = new CClueBook;
}

void CreateMainMenu()
{
    if (!g_MainMenu)
        g_MainMenu = new CMainMenu;
}

void MouseMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_Mouse)
        g_Mouse->OnMessage(message, wParam, lParam);
}

// The player controller owns the mouse; the controller comes with the agents.
void CreatePlayerMouse()
{
    if (!g_Mouse)
        g_Mouse = new CMouse(g_MainWindow);
    g_WindowProcLinks.mouseMessage = MouseMessage;
}

void CreateObjectManager()
{
    if (!g_ObjectManager && g_ImageManager) {
        g_ObjectManager = new CObjectManager(kParentsFile, g_ImageManager, g_CubeManager, g_AnimationManager);
        g_ObjectManager->LoadTransformations(kObjectsDataFile);
        InstallObjectUse();
    }
}

void CheckExternalInfo()
{
    if (g_ObjectManager)
        g_ObjectManager->CheckExternalInfo();
}

void CreateInventories()
{
    if (g_ObjectManager && !g_InventoryManagers[0])
        CreateInventoryManagers(g_ObjectManager);
}

TLoadingStep g_gameDataSteps[] = {
    {"Character index", nullptr, nullptr},
    {"Loading item statistics", "Loading item statistics", LoadItemStatistics},
    {"Loading Object manager ", "Loading Object manager ", CreateObjectManager},
    {"Checking external info", "Checking external info", CheckExternalInfo},
    {"Loading inventory managers", "Loading inventory managers", CreateInventories},
    {"Activating sprite engine", "Activating sprite engine", nullptr},
    {"Loading twilight data", "Loading twilight data", nullptr},
    {"Quick-slot icon plate", nullptr, nullptr},
    {"Loading sprite sorter", "Loading sprite sorter", nullptr},
    {"Loading cell manager", "Loading cell manager", nullptr},
    {"Loading locations", "Loading locations", [] { LoadLocationList(kLocationStory); }},
    {"Loading trap locations", "Loading trap locations", [] { LoadLocationList(kLocationTraps); }},
    {"Locations of type 2", nullptr, [] { LoadLocationList(kLocationGeneration); }},
    {"Loading camera", "Loading camera", nullptr},
    {"Hours of the day", nullptr, SetHoursOfTheDay},
    {"Loading group manager", "Loading group manager", nullptr},
    {"Loading npc manager", "Loading npc manager", nullptr},
    {"Loading magic semantic", "Loading magic semantic", nullptr},
    {"Loading conversation manager", "Loading conversation manager", nullptr},
    {"Loading egg manager", "Loading egg manager", nullptr},
    {"Loading message board", "Loading message board", nullptr},
    {"Loading rumor board", "Loading rumor board", nullptr},
    {"Loading spranim", "Loading spranim", nullptr},
    {"Loading treasure", "Loading treasure", nullptr},
    {"Loading alignements", "Loading alignements", nullptr},
    {"Loading npc data", "Loading npc data", nullptr},
    {"Loading monster generation data", "Loading monster generation data", nullptr},
    {"Loading map", "Loading map", nullptr},
    {"World", "Loading map", nullptr},
    {"Loading Zandre objects", "Loading Zandre objects", nullptr},
    {"Loading shroud", "Loading shroud", nullptr},
    {"Loading effect processor", "Loading effect processor", nullptr},
    {"Loading player", "Loading player", CreatePlayerMouse},
    {"Loading traps", "Loading traps", nullptr},
    {"Loading magic system", "Loading magic system", nullptr},
    {"Loading genetic algorithms", "Loading genetic algorithms", nullptr},
    {"Loading rain", "Loading rain", nullptr},
    {"Loading explosion manager", "Loading explosion manager", nullptr},
    {"Loading monologues", "Loading monologues", nullptr},
    {"Loading birds", "Loading birds", nullptr},
    {"Loading projectile manager", "Loading projectile manager", nullptr},
    {"Loading particle system", "Loading particle system", nullptr},
    {"Loading plate system", "Loading plate system", InstallPlateSystem},
    {"Initializing Automap", "Initializing Automap", CreateAutomap},
    {"Initializing Diary", "Initializing Diary", nullptr},
    {"Initializing CharSel", "Initializing CharSel", nullptr},
    {"Initializing Main Menu", "Initializing Main Menu", CreateMainMenu},
    {"Initializing Old Diary", "Initializing Old Diary", CreateClueBook},
    {"Initializing MainMenu", "Initializing MainMenu", nullptr},
    {"Loading deus ex machina", "Loading deus ex machina", nullptr},
    {"Loading books of god", "Loading books of god", nullptr},
    {"Loading skills", "Loading skills", nullptr},
    {"Loading teleporter list", "Loading teleporter list", nullptr},
    {"Loading story map flags", "Loading story map flags", nullptr},
    {"Initializing zandre", "Initializing zandre", nullptr},
    {"Starting game engine...", "Starting game engine...", nullptr},
    {"Item generator", nullptr, nullptr},
};

// ---- StartGame

void CreateGameClock()
{
    if (!g_GameClock)
        g_GameClock = new CGameClock;
    g_GameClock->Record().tickPeriod = uint32_t(g_TickPeriod);
}

void CreateServer()
{
    if (!g_Server)
        g_Server = new CServer;
    g_Server->m_tickPeriod = int32_t(g_GameClock ? g_GameClock->Record().tickPeriod : uint32_t(g_TickPeriod));
    g_Server->m_syncInterval = g_Config ? g_Config->updateSpeed : 100;
    // The player's party joins as client 0; the party comes with the agents.
    if (g_Server->m_clients.empty())
        g_Server->AddLocalClient(nullptr, 0);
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
    g_TimeOfDay->m_remaining = 1;
    g_TimeOfDay->Update();
}

void SetMouseHoldDelay()
{
    if (g_Mouse)
        g_Mouse->m_holdDelay = 500;
}

TLoadingStep g_startGameSteps[] = {
    {"Game clock", nullptr, CreateGameClock},
    {"Message managers join the player", nullptr, JoinMessageManagers},
    {"Server", nullptr, CreateServer},
    {"Server connected", "Server connected", nullptr},
    {"Joining party", "Joining party", nullptr},
    {"Agent 0 joins the party", nullptr, nullptr},
    {"Time of day starts", nullptr, StartTheDay},
    {"Leader, energy slots and view", nullptr, nullptr},
    {"Player view set", "Player view set", nullptr},
    {"Quick-item pages", nullptr, nullptr},
    {"Initial icons created", "Initial icons created", nullptr},
    {"Player selected", "Player selected", SetMouseHoldDelay},
    {"Free the character index", nullptr, nullptr},
    {"Animation mapper deleted", "Animation mapper deleted", nullptr},
    {"Main menu opening", "Main menu opening", nullptr},
    {"Preprocessing agents", "Preprocessing agents", nullptr},
    {"Agent start scripts", nullptr, nullptr},
    {"Starting story", "Starting story", nullptr},
    {"Story started - launching game engine", "Story started - launching game engine", nullptr},
};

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

void LoadManagers()
{
    Run(g_managerSteps);
}

void LoadGameData()
{
    Run(g_gameDataSteps);
}

void StartGame()
{
    Run(g_startGameSteps);
}
