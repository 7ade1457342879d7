#include "shell/ProgramEntry.h"

#include "shell/CompiledStart.h"
#include "shell/EditMode.h"
#include "shell/EditorEntry.h"
#include "shell/EffectWiring.h"

#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "agents/EggLoading.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/EventKeyTable.h"
#include "core/FileUtils.h"
#include "core/GlobalVars.h"
#include "core/Memory.h"
#include "core/Processor.h"
#include "core/Profiler.h"
#include "core/RandomTable.h"
#include "graphics/ScreenFade.h"
#include "graphics/ScreenText.h"
#include "graphics/ShroudMap.h"
#include "graphics/VorskedBinding.h"
#include "menus/FullScreen.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "plates/KeyAssignment.h"
#include "shell/CompiledStart.h"
#include "core/GameClock.h"
#include "shell/GameWiring.h"
#include "shell/LoadInterfaceHooks.h"
#include "shell/LoadingOrder.h"
#include "shell/LoadingScreen.h"
#include "shell/MainLoop.h"
#include "shell/PlateSystem.h"
#include "core/ShellState.h"
#include "shell/Startup.h"
#include "shell/VideoPlayer.h"
#include "shell/WorldLoading.h"
#include "shell/WindowProc.h"
#include "core/StoryEvents.h"
#include "world/CubeManager.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "objects/MapMerger.h"
#include "world/World.h"
#include "world/WorldLock.h"
#include "world/GameFile.h"
#include "world/PropertyLists.h"
#include "world/RegionSet.h"
#include "shell/SoundWiring.h"
#include "sound/VoicePlayer.h"
#include "plates/DialogPlates.h"
#include "story/DialogWrapper.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// The semaphore's handle stays open until the process ends.
HANDLE g_InstanceSemaphore = nullptr;

namespace {

bool AnotherCopyRuns()
{
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, GetVersionTag().c_str());
    if (semaphore && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(semaphore);
        return true;
    }
    g_InstanceSemaphore = semaphore;
    return false;
}

void DeleteDebugLogs()
{
    for (const char* name : {"debug.lst", "debugdll.lst", "mdebug.lst", "console.lst"})
        DeleteFileA(name);
}

bool QuickStart()
{
    return g_Config->quickStart && *g_Config->quickStart;
}

// The configuration's game and where it came from, for a message.
std::string NamedGame()
{
    const char* file = g_Config->KeySource(kConfigKeyGame);
    return std::string("the game \"") + g_Config->gameName + "\"" +
           (file && *file ? std::string(" named in ") + file : std::string(" (the default game)"));
}

// The game file unpacked into the working folder; a game file that is
// missing or damaged is told in one message naming the game, where it was
// named and the file, and the program ends.
bool LoadGameFile()
{
    const std::string name = std::string("game.") + g_Config->gameName;
    const std::string path = std::string("local\\") + GameUserName() + "\\" + name;
    std::string damage;
    int loaded = 0;
    if (!RunRefusingFatal([&] { loaded = g_MapManager.LoadMap(name.c_str()); }, damage))
        loaded = 0;
    if (loaded)
        return true;
    if (!GameFileExists(path.c_str()))
        InformationBox("Failed loading map: %s has no game file %s", NamedGame().c_str(), path.c_str());
    else if (damage.empty())
        InformationBox("Failed loading map: the game file %s of %s cannot be read", path.c_str(), NamedGame().c_str());
    else
        InformationBox("Failed loading map: the game file %s of %s is damaged (%s)", path.c_str(), NamedGame().c_str(),
                       damage.c_str());
    return false;
}

// False when the map could not be loaded (the program then ends).
bool PrepareGameFile()
{
    if (g_Config->noDecompress) {
        g_MapManager.SetMultiMap(0);
        Warning("No decompression will take place. Know what you are doing !!!!");
        return true;
    }
    if (QuickStart() && !g_Config->compileStart)
        return true;
    if (!LoadGameFile())
        return false;
    // The world lock keeps a content editor and a world editor apart.
    g_WorldLock.LoadSettings();
    if (!g_WorldLock.Run(g_Config->role, g_Config->user)) {
        InformationBox("Invalid password - assume role 0 if you don't want to have synchronization functionality");
        return false;
    }
    return true;
}

// The world passes at the end of loading: the renumbering of "convert eol"
// or the upgrade of an older world (both end the program), then the
// synchronisation the content editor asked for.
void FinishWorldLoading()
{
    if (!g_World || !g_World->IsOpen())
        return;
    if (g_Config->convertEol) {
        if (g_World->CompressAtStart())
            Warning("Map fixed - you have to restart - welcome to Tovrin Windows");
        g_QuitFlag = 1;
        return;
    }
    if (g_World->UpgradeMap(kWorldFile)) {
        InformationBox("Map upgraded - You have to restart");
        g_QuitFlag = 1;
        return;
    }
    if (g_WorldLock.Synchronize()) {
        LoadingStep("Synchronizing...");
        g_World->MergeTrackFile(kTrackFile);
        int32_t x = g_World->ViewOriginX(), y = g_World->ViewOriginY();
        LeaderViewCorner(&x, &y);
        g_World->CenterOn(x, y);
    }
}

void Load()
{
    if (QuickStart() && !g_Config->compileStart) {
        LoadCompiledStart(kCompiledStartFolder);
        return;
    }
    LoadManagers();
    LoadGameData();
    StartGame();
}

void Shutdown()
{
    // The edit mode holds the world's objects, images and tile pictures: it
    // goes first, and a later start in this process makes a new one.
    delete g_EditMode;
    g_EditMode = nullptr;
    FreeWorld();
    FreeLocationLists();
    FreeRegionSets();
    // The inventories hold the object manager, which holds the cubes.
    DestroyInventoryManagers();
    FreeWorldEffects();
    delete g_ObjectManager;
    delete g_CubeManager;
    WriteStartupFontLogs();
    FreeFrameImages();
    // A transition picture still held goes before the textures do, and so
    // do the plates' pictures; plates still open write the key table as
    // they go.
    g_FrameGrabber.Free();
    DestroyPlateSystem();
    if (DllVorskedShutdown)
        DllVorskedShutdown();
    GetEventKeyTable()->Write();
    delete g_EventKeyTable;
    g_EventKeyTable = nullptr;
    delete g_IconKeyList;
    g_IconKeyList = nullptr;
    CloseSound();
    ShowCursor(TRUE);
}

} // namespace

void (*g_StartThroughHero)(int32_t type) = nullptr;

bool GameDataFolderFound()
{
    if (GameFileExists(kPropertyListsFile))
        return true;
    char folder[2048];
    if (!GetCurrentDirectoryA(sizeof folder, folder))
        folder[0] = 0;
    InformationBox("No game data in %s: %s is missing. Start the game in its data folder.", folder,
                   kPropertyListsFile);
    return false;
}

void ShroudNewGame()
{
    g_ShroudMap.SetAll(1);
    if (g_VorskedRenderer)
        g_VorskedRenderer->SetFogSpeed(g_Config->fogSpeed);
}

void FinishStart()
{
    if (g_Config->generateAllEggs) {
        // The tool mode ends the program once the eggs file is written.
        Warning("I'm about to generate all monster regions. This will definitely take some time. Are you sure ?");
        if (!GenerateAllEggs())
            g_ExitCode = kExitRefused;
        g_QuitFlag = 1;
        return;
    }
    if (g_QuitFlag)
        return;
    if (g_Config->debug)
        RaiseGameEvent16();
    g_DialogWrapper.EnableVoice();
    ClearConversationLines();
    RaiseGameStartedEvent(1);
    // Entries made since the agent list (the instance entities of later
    // agents) and relations set since then get their bits.
    BuildAlignmentMatrix();
}

bool LeaderViewCorner(int32_t* x, int32_t* y)
{
    const int32_t agent = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
    const CAgent* leader = agent >= 0 && g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr;
    if (!leader)
        return false;
    *x = leader->TrueX() - g_ScreenWidth / 2;
    *y = leader->TrueY() - g_ScreenHeight / 2;
    return true;
}

void SetHeroLevel()
{
    CAgent* hero = g_AgentManager ? g_AgentManager->GetAgent(0) : nullptr;
    if (!hero || !hero->m_statistics || !hero->m_statistics->IsCharacter())
        return;
    auto& stats = static_cast<CCharacterStatistics&>(*hero->m_statistics);
    const int32_t level = g_HeroLevel;
    const int32_t base = 2 * level + 10;
    stats.Level = stats.BaseLevel = level;
    stats.BaseExperience = int32_t(ExperienceForLevel(level));
    stats.BaseStrength = stats.BaseDexterity = stats.BaseIntelligence = stats.BaseMaxStamina = base;
    stats.BaseHp = stats.BaseMaxHitpoints = 4 * stats.BaseStrength;
    stats.BaseMana = stats.BaseMaxMana = 4 * stats.BaseIntelligence;
    stats.Reset();
    hero->RecomputeStatistics();
    g_LoadInterfaceHooks.resetQuickItemPages();
}

// Returns false when the first-run marker was missing (and is now made).
bool FirstRunMarkerExisted()
{
    if (FILE* marker = GameFopen("init.cfg", "r")) {
        std::fclose(marker);
        return true;
    }
    if (FILE* marker = GameFopen("init.cfg", "w"))
        std::fclose(marker);
    return false;
}

void PlayStartupVideos(bool firstRun)
{
    if (!g_Config->startupLogo || !DllVorskedGetInfo)
        return;
    const intptr_t current = DllVorskedGetInfo(kVorskedInfoConfiguration);
    if (!current)
        return;
    VorskedConfiguration saved = *reinterpret_cast<const VorskedConfiguration*>(current);
    PlayVideo("static\\vak.bik", 1, 0, 0);
    PlayVideo("static\\tovrin.bik", 0, 0, 0);
    if (firstRun)
        PlayVideo("static\\qo.bik", 0, 0, 0);
    if (!VorskedApplyConfiguration(&saved, g_Instance, MainWndProc, g_Config->debug, g_Config->renderDebug))
        FatalError("Can't change resolution");
}

void OpenFirstScreen()
{
    if (g_Config->startThrough == -1) {
        if (g_MainMenu && !g_MainMenu->IsActive())
            g_MainMenu->Open();
    } else if (g_StartThroughHero) {
        g_StartThroughHero(g_Config->startThrough);
        g_GameRunning = true;
    }
}

bool StartProgram(HINSTANCE instance, const char* commandLine, int& exitCode)
{
    exitCode = kExitRefused;
    std::string configuration = commandLine ? commandLine : "";
    const EEditorStart editor = TakeEditorOption(configuration);
    commandLine = configuration.c_str();
    InitVersionTag();
    if (AnotherCopyRuns()) {
        std::fputs("kel: another copy is already running; this one ends.\n", stderr);
        InformationBox("Keltaron is already running.\nOnly one copy of the game can run at a time.");
        return false;
    }
    DeleteDebugLogs();
    g_MmxFlag = HasMMX() ? 1 : 0;
    InitRandomTable();
    if (!ReadConfiguration(commandLine))
        return false;
    g_VoicePlayer.OpenVoicePackage();
    if (g_Config->memoryLogStartup)
        MemTrackingOn();
    if (g_Config->flatFiles)
        OpenGlobalPack();
    // The tool modes run the map merger on "Merge" instead of the game.
    if (g_Config->mergeInventories || g_Config->mapMerge) {
        exitCode = RunMapMergeTool(g_Config->mergeInventories != 0);
        return false;
    }

    const bool quick = QuickStart();
    OpenLoadingScreen(nullptr, quick ? 35 : 70,
                      quick && g_ScreenWidth == 640 ? "static\\backs.tga" : "static\\back.tga");
    if (!PrepareGameFile()) {
        CloseLoadingScreen();
        return false;
    }
    LoadStartupFonts();
    g_Profiler = new CProfiler;
    if (!InitGraphics(0, instance))
        return false;
    // The library came up after the screen was opened: draw it now.
    DrawLoadingScreen();
    const bool firstRun = !FirstRunMarkerExisted();
    PlayStartupVideos(firstRun);
    Load();
    if (g_SkillSet)
        g_SkillSet->ResetQuickBar();
    FinishWorldLoading();
    // Without a start set named, the game as loaded becomes the program's own,
    // for a new game after the story's end.
    if (editor == kStartGame && !g_QuitFlag && !QuickStart() && !g_Config->compileStart && !g_Config->generateAllEggs)
        WriteNewGameStart();
    if (editor == kStartGame)
        OpenFirstScreen();
    CloseLoadingScreen();
    ShroudNewGame();
    FinishStart();

    if (g_Config->memoryLogStartup)
        MemWriteLog("Memory_log_startup.txt");
    if (g_Config->memoryLogGame)
        MemTrackingOn();
    else
        MemTrackingOff();

    InstallKeyAssignment();
    // Both key tables are made now, while the event names can be read.
    GetIconKeyList();
    if (editor == kStartEditorShell)
        EnterEditorShell();
    else if (editor == kStartEditMode)
        EnterEditMode();
    // The hooks as the start-up left them, for the wiring test.
    if (const char* hookList = std::getenv(kHookListVariable))
        WriteHookList(hookList);
    exitCode = kExitNormal;
    return true;
}

void ShutdownProgram()
{
    Shutdown();
}

int WinMain(HINSTANCE instance, HINSTANCE, const char* commandLine, int)
{
    int exitCode = kExitNormal;
    if (!StartProgram(instance, commandLine, exitCode))
        return exitCode;
    RunMainLoop();
    ShutdownProgram();
    return g_ExitCode;
}
