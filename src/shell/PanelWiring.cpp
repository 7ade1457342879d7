/*
 * Connects the hook tables of the party, agent, skill, loading, object-use and plate code to the
 * panel functions, so that a call made there ends in the HUD, a book or the stat sets. Picture
 * requests from several hooks meet in ShowPictures, which brings them to one call form.
 * InstallPanelWiring only stores functions; pointers such as g_SkillSet and g_Player are tested
 * when a hook runs, so those objects may be made later.
 */
#include "shell/PanelWiring.h"

#include "agents/AgentManagerHooks.h"
#include "agents/AgentSave.h"
#include "agents/Agent.h"
#include "core/Error.h"
#include "menus/Diary.h"
#include "menus/FullScreen.h"
#include "objects/ObjectUseServices.h"
#include "plates/BookPlates.h"
#include "plates/EnergySlotPlate.h"
#include "plates/QuickItemBar.h"
#include "plates/StatSets.h"
#include "plates/StatusPlate.h"
#include "plates/TeleportPlate.h"
#include "rules/PartyManager.h"
#include "rules/Skill.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "shell/GameSaving.h"
#include "shell/LoadInterfaceHooks.h"
#include "shell/Player.h"
#include "shell/PlayerControllerSeams.h"

namespace {

constexpr int32_t kGuiList = 8;

// Up to four pictures of one list on a HUD button; missing ones stay.
void ShowPictures(int32_t slot, const int32_t* pictures, int32_t count, int32_t list)
{
    // Entries past count go on as -1: a count of 2 with pictures 5 and 9 passes 5, 9, -1, -1. A
    // count above 4 is cut to 4, which keeps the copy inside the array.
    int32_t images[4] = {-1, -1, -1, -1};
    for (int32_t i = 0; i < count && i < 4; ++i)
        images[i] = pictures[i];
    SetEnergySlotIcon(slot, images[0], list, images[1], images[2], images[3]);
}

void ShowSkillOnSlot(int32_t slot, int32_t code)
{
    // Without a skill set, or with a code it does not know, the slot keeps what it shows.
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindSkillByCode(code) : nullptr;
    if (!skill)
        return;
    const int32_t icons[4] = {skill->icon1, skill->icon2, skill->icon3, skill->icon4};
    ShowPictures(slot, icons, 4, skill->iconFrames);
}

void OpenMainMenuFromHud()
{
    if (!g_MainMenu || g_MainMenu->IsActive())
        return;
    // The pictures are captured before the menu opens, and not at all when it is already active.
    CaptureSavePictures();
    g_MainMenu->Open();
}

} // namespace

void OpenHudForStart()
{
    OpenEnergySlotPlate();
}

void StartQuickItemPages()
{
    ResetQuickItemPages();
}

void LoadTeleporterList()
{
    // A failed read only warns, so starting the game goes on.
    if (!CTeleportPlate::LoadTeleporters())
        Warning("Can't read teleporter list");
}

void UpdateBooks()
{
    g_BookReader.Reshow();
}

void InstallPanelWiring()
{
    g_PartyHooks.addStatSet = AddStatSet;
    g_PartyHooks.clearStatSets = ClearStatSets;
    // A level gain or a load: the four limits, then the points.
    g_AgentManagerHooks.addStatSetPoints = [](int32_t agent, const int32_t upgrade[4], int32_t points) {
        // The limits are overwritten while the points go through the add call, which is made even
        // when the agent has no limits to fill.
        if (int32_t* limits = FindStatSetLimits(agent))
            for (int i = 0; i < kStatAttributeCount; ++i)
                limits[i] = upgrade[i];
        AddStatSetPoints(agent, points);
    };
    g_AgentManagerHooks.setSlotIcon = [](int32_t slot, const int32_t* frames, int32_t count, int32_t) {
        ShowPictures(slot, frames, count, kGuiList);
    };
    g_AgentSaveSeams.unspentStatPoints = [](const CPartyMember& member) { return GetStatSetPoints(member.Index); };
    // The skills name the pictures' list with them.
    g_SkillHooks.setSlotIcon = [](int32_t slot, const int32_t pictures[4], int32_t list) {
        ShowPictures(slot, pictures, 4, list);
    };
    g_SkillHooks.setSlotItemIcon = SetEnergySlotItemIcon;
    g_SkillHooks.refreshQuickItemPage = [](int32_t page) { RefreshQuickItemPage(page); };
    g_AgentManagerHooks.refreshQuickItem = RefreshQuickItemPageForItem;
    // A reference, so the assignments below land in the global table itself.
    TLoadInterfaceHooks& load = g_LoadInterfaceHooks;
    load.openEnergySlotPlate = OpenEnergySlotPlate;
    load.resetQuickItemPages = ResetQuickItemPages;
    load.clearSkillButtons = [] {
        if (g_SkillSet)
            g_SkillSet->HideSkillPages();
    };
    load.showSkillOnSlot = ShowSkillOnSlot;
    load.setEnergySlotIcon = [](int32_t slot, const int32_t* pictures, int32_t count) {
        ShowPictures(slot, pictures, count, kGuiList);
    };
    load.refreshQuickItemPage = [](int32_t page) { RefreshQuickItemPage(page); };
    g_ObjectUseHooks.openBook = [](int32_t book) { g_BookReader.Open(book); };
    // The seams are copied, one member is changed and the whole set is stored again, so the other
    // seams keep their values.
    TPlayerControllerSeams seams = PlayerControllerSeams();
    seams.showAgentInfo = ShowMonsterInfo;
    SetPlayerControllerSeams(seams);
    g_EnergySlotHooks.openMainMenu = OpenMainMenuFromHud;
    g_EnergySlotHooks.openDiary = OpenDiary;
    g_StatusPlateHooks.describeAmount = [](int32_t value) {
        // The buffer starts zeroed, so without a player the hook returns an empty string.
        char text[256] = {};
        if (g_Player)
            g_Player->DescribeAmount(value, text, int32_t(sizeof text));
        return std::string(text);
    };
}
