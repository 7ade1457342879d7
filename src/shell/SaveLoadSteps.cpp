#include "shell/SaveLoadSteps.h"

#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/IndMemMan.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenFade.h"
#include "graphics/VorskedBinding.h"
#include "menus/QuestLogMan.h"
#include "menus/UserNotes.h"
#include "plates/BookPlates.h"
#include "plates/PlateManager.h"
#include "platform/win32/GamePath.h"
#include "plates/TeleportPlate.h"
#include "rules/Statistics.h"
#include "shell/LoadInterfaceHooks.h"
#include "shell/LoadingScreen.h"
#include "shell/Player.h"
#include "shell/PlayerControllerSeams.h"
#include "shell/QuickSlotPlate.h"
#include "shell/WorldEffectsWiring.h"
#include "core/ShellState.h"
#include "story/DialogWrapper.h"
#include "story/Monologues.h"
#include "plates/DialogPlates.h"
#include "core/StoryEvents.h"
#include "gui/BMFloatFormControl.h"
#include "rules/SkillSet.h"
#include "story/ZandreEngine.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <sys/stat.h>
#include <vector>

TLoadInterfaceHooks g_LoadInterfaceHooks;

namespace {

// One file a subsystem keeps in the save folder: its writer, its reader,
// and the check that reads it into scratch state only. A file without a
// check is optional: its reader takes what it holds (false when it was not
// whole), and a missing or damaged one costs only its own part, with a
// warning naming it.
struct TOwnSaveFile {
    const char* name;
    const char* saveStep;
    bool (*write)(const char* path);
    bool (*check)(const char* path);
    bool (*read)(const char* path);
};

const TOwnSaveFile kOwnSaveFiles[] = {
    {"dialogs.000", "Dialogs saving", [](const char* p) { return g_DialogWrapper.Save(p); },
     [](const char* p) { return CDialogWrapper().Load(p); }, [](const char* p) { return g_DialogWrapper.Load(p); }},
    {"story.000", "Story saving", SaveZandre, CheckZandre, LoadZandre},
    {"telpstates.000", nullptr, SaveTeleporterStates, nullptr, LoadTeleporterStates},
    {"mapflags.000", nullptr, [](const char* p) { return UserNotes().SaveFile(p); }, nullptr,
     [](const char* p) { return UserNotes().Load(p); }},
    {"quest_log.000", nullptr, [](const char* p) { return g_QuestLogMan.Save(p); },
     [](const char* p) { return CQuestLogMan().Load(p); }, [](const char* p) { return g_QuestLogMan.Load(p); }},
};

enum : int { kOwnDialogs, kOwnStory, kOwnTeleporters, kOwnNotes, kOwnQuestLog };

std::string OwnSavePath(const char* folder, const TOwnSaveFile& file)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + file.name;
}

bool OwnSaveFileExists(const std::string& path)
{
    struct stat info {};
    return stat(MapGamePath(path.c_str()).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void OwnSaveStep(const char* text)
{
    if (text && IsLoadingScreenOpen())
        LoadingStep(text);
}

// The reader of one file; a file the check found whole that cannot be read
// now ends the program (the game is half replaced).
void ReadOwnSaveFile(const char* folder, int which)
{
    const TOwnSaveFile& file = kOwnSaveFiles[which];
    const std::string path = OwnSavePath(folder, file);
    if (file.check) {
        if (!file.read(path.c_str()))
            FatalError("Can't load %s", path.c_str());
        return;
    }
    const bool present = OwnSaveFileExists(path);
    if (file.read(path.c_str()))
        return;
    if (present)
        Warning("Save file %s is cut or damaged: what it holds is loaded", path.c_str());
    else
        Warning("Save file %s is missing: the game is loaded without it", path.c_str());
}

// The view centred on the leader, whose death flag a living leader clears.
void CentreViewOnLeader()
{
    if (!g_Player)
        return;
    CAgent* leader = g_Player->Leader();
    if (!leader)
        return;
    if (leader->m_statistics && leader->m_statistics->Hp > 0)
        g_Player->m_leaderDead = 0;
    g_Player->SetView(leader->TrueX() - g_ScreenWidth / 2, leader->TrueY() - leader->Height - g_ScreenHeight / 2);
}

void ShowLoadSlotPictures(int32_t slot, std::initializer_list<int32_t> pictures)
{
    g_LoadInterfaceHooks.setEnergySlotIcon(slot, std::data(pictures), int32_t(pictures.size()));
}

constexpr int32_t kLoadHeroAgent = 0;
constexpr int32_t kLoadFirstSkillButton = 8759;
constexpr int32_t kLoadFirstDroppedQuickSlotKey = 2;
constexpr int32_t kLoadLastDroppedQuickSlotKey = 6;

// The quick-slot control loses the icons of keys 2 to 6.
void DropLoadQuickSlotIcons()
{
    CQuickBarPlate* plate = FindQuickSlotPlate();
    if (!plate || !plate->Form())
        return;
    for (int32_t key = kLoadFirstDroppedQuickSlotKey; key <= kLoadLastDroppedQuickSlotKey; ++key)
        plate->Form()->RemoveIcon(key);
}

// The skill bar's buttons made anew; the values of a bar that holds its
// entries outlive the rebuild.
void RebuildSkillBarForLoad()
{
    if (!g_SkillSet)
        return;
    CSkillSet& skills = *g_SkillSet;
    int32_t barValues[3] = {};
    const bool barHeld = skills.hudButtonState[1] > 0;
    if (barHeld) {
        for (int i = 0; i < 3; ++i)
            barValues[i] = skills.hudButtonState[i + 1];
        skills.HideSkillPages();
        skills.BuildSkillBar();
    }
    skills.RebuildSkillButtons();
    if (barHeld)
        for (int32_t i = 0; i < 3; ++i)
            skills.SetHudButton(kLoadFirstSkillButton + i, barValues[i] - 1);
    skills.UpdateArmedSkillButton(skills.armedButtonState - 1);
}

// The skill set's unspent points pick slot 9's pictures.
bool LoadSkillPointsLeft()
{
    return g_SkillSet && g_SkillSet->skillPoints != 0;
}

} // namespace

bool WriteOwnSaveFiles(const char* folder)
{
    for (const TOwnSaveFile& file : kOwnSaveFiles) {
        OwnSaveStep(file.saveStep);
        if (!file.write(OwnSavePath(folder, file).c_str()))
            return false;
    }
    return true;
}

std::string CheckOwnSaveFiles(const char* folder)
{
    for (const TOwnSaveFile& file : kOwnSaveFiles) {
        const std::string path = OwnSavePath(folder, file);
        if (!file.check)
            continue;
        if (!OwnSaveFileExists(path))
            return "Can't load " + path + ": the file is missing";
        if (!file.check(path.c_str()))
            return "Can't load " + path + ": the file is damaged";
    }
    return {};
}

bool RunLoadMiddleSteps(const char* folder)
{
    OwnSaveStep("Dialog load");
    ReadOwnSaveFile(folder, kOwnDialogs);
    // The lines shown belong to the game that is replaced.
    ClearConversationLines();
    // The queued events belong to the game that is replaced; the camera
    // list is read again.
    g_ZandreEvents.Clear();
    ReloadCameraList();
    OwnSaveStep("Story load");
    ReadOwnSaveFile(folder, kOwnStory);
    OwnSaveStep("Assembling misc.");
    CentreViewOnLeader();
    if (g_Config && g_Config->memoryLimit != -1 && g_ImageManager)
        for (int32_t list = 0; list < g_ImageManager->ListCount(); ++list)
            if (TIndMemMan* cache = g_ImageManager->GetCache(list))
                cache->FlushReleased();
    ReadOwnSaveFile(folder, kOwnTeleporters);
    ReadOwnSaveFile(folder, kOwnNotes);
    ReadOwnSaveFile(folder, kOwnQuestLog);
    return true;
}

void ResetInterfaceForLoad()
{
    OwnSaveStep("Interface reset");
    g_LoadInterfaceHooks.openEnergySlotPlate();
}

void ResetPlatesForLoad()
{
    if (g_Player) {
        g_Player->CloseOwnPlates();
        g_Player->CancelTargeting();
    }
    g_BookReader.Close();
    if (g_Monologues)
        g_Monologues->Reset();
    if (!g_PlateManager)
        return;
    g_PlateManager->Update(0);
    delete g_PlateManager;
    g_PlateManager = new CPlateManager;
    CreateQuickSlotPlate();
}

void StartLoadedGame()
{
    // A grabbed frame of the old game has no place in the loaded one.
    g_FrameGrabber.Free();
    // The difficulty came with the stream's head and is already applied.
    if (g_Player)
        g_Player->m_gameInProgress = 1;
}

void RebuildInterfaceFromHero(const CAgent& hero)
{
    TLoadInterfaceHooks& hooks = g_LoadInterfaceHooks;
    const auto* member = dynamic_cast<const CPartyMember*>(&hero);
    hooks.resetQuickItemPages();
    hooks.clearSkillButtons();
    const int32_t armedSkill = member ? member->ArmedSkill : -1;
    const int32_t savedPoints = member ? member->SavedStatPoints : 0;
    if (armedSkill != -1)
        hooks.showSkillOnSlot(5, armedSkill);
    else if (member && PlayerOrder::ArmedSpell(hero) != -1)
        hooks.showSkillOnSlot(5, member->ArmedSpellSkill);
    if (savedPoints != 0)
        ShowLoadSlotPictures(2, {303, 304, 305});
    if (LoadSkillPointsLeft())
        ShowLoadSlotPictures(9, {307, 308, 309});
    else
        ShowLoadSlotPictures(9, {221, 222, 223});
    if (hero.StateFlags & SF_FightMode)
        ShowLoadSlotPictures(11, {415, 416, 417, 418});
    else
        ShowLoadSlotPictures(11, {237, 238, 239, 240});
    DropLoadQuickSlotIcons();
    for (int32_t page = 5; page >= 2; --page)
        hooks.refreshQuickItemPage(page);
    // The stat-set record takes the points as its four limits and adds them,
    // as a level gain does.
    if (savedPoints != 0) {
        const int32_t limits[4] = {savedPoints, savedPoints, savedPoints, savedPoints};
        g_AgentManagerHooks.addStatSetPoints(kLoadHeroAgent, limits, savedPoints);
    }
    RebuildSkillBarForLoad();
}

void FinishLoadedGame()
{
    CAgent* hero = g_AgentManager ? g_AgentManager->GetAgent(kLoadHeroAgent) : nullptr;
    if (hero) {
        RebuildInterfaceFromHero(*hero);
        hero->SetPosition(hero->CellX(), hero->CellY(), hero->CurrentMap);
        if (hero->Inventory != -1) {
            CAgentInventory holder;
            holder.Attach(kLoadHeroAgent);
            holder.RecomputeEquipment();
        }
        if (hero->m_statistics)
            hero->RecomputeStatistics();
    }
    if (g_Player)
        g_Player->UpdateEnergySlotIcons();
    if (g_VorskedTextureCache)
        g_VorskedTextureCache->ReleaseAll();
    // No screenshot grabber outlives a capture here. The story learns the
    // hero's class and sex.
    if (g_AgentManager)
        g_AgentManager->RaiseHeroTypeEvent(true);
    if (g_Config && g_Config->lineOfSight)
        g_VisualizerSightTests = true;
    g_ZandreEngine.gameEnded = 0;
    g_ZandreEngine.gameEndedValue = 0;
}

bool HeroRefusesSave()
{
    const CAgent* hero = g_AgentManager ? g_AgentManager->GetAgent(kLoadHeroAgent) : nullptr;
    // A dead hero's save would stand over a living one.
    return hero && (hero->StateFlags & (SF_Selected | SF_Dying | SF_Dead));
}
