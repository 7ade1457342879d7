/*
 * Carries out a chosen command: OnCommand switches the map for a map item, RunShellCommand tries
 * the refusals, the questions, the screenshots and its own switch, and an id it does not know
 * selects a module or goes to the active one. Questions and windows finish later, in callbacks
 * that ignore their data pointer and use the globals as they are by then. Leaving goes through the
 * message queue: MayClose refuses and asks, an answer ends in AllowClose, and that posts a new
 * WM_CLOSE. m_closeQuestions counts the open questions, so a second close does not stack another
 * plate.
 */
#include "editor/EditorShell.h"

#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "core/Config.h"
#include "core/StoryExport.h"
#include "editor/CameraEditor.h"
#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/LookupWindows.h"
#include "editor/ShellCommands.h"
#include "editor/UnsavedChanges.h"
#include "editor/WorldCapture.h"
#include "graphics/ShroudPreview.h"
#include "graphics/VorskedBinding.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/World.h"

#include <string>

namespace {

constexpr int32_t kFirstModuleCommand = 4001;
constexpr int32_t kLastModuleCommand = 4021;
// The item of map n, counted from 1, has id 3099 + n, and OnCommand takes 3100 off again for the
// index from 0: the third map is item 3102 and index 2.
constexpr int32_t kFirstMapItem = 3100;
constexpr int32_t kSelectMapGroup = 3001;

// The shell's own commands that need no module.
enum : int32_t {
    kCommandSave = 2001,
    kCommandInventories = 2002,
    kCommandVarData = 2003,
    kCommandExit = 2004,
    kCommandEditTraps = 2005,
    kCommandExportStory = 2006,
    kCommandGenerateMonsters = 2007,
    kCommandExportRegions = 2008,
    kCommandUpdateCubes = 2009,
    kCommandRemoveDoubles = 2010,
    kCommandGenerateBooks = 2011,
    kCommandExportKeyList = 2012,
    kCommandImportItems = 2013,
    kCommandDungeonShroud = 2014,
    kCommandTeleport = 3015,
    kCommandGotoLocation = 3016,
    kCommandGotoStoryObject = 3017,
    kCommandMaximumShot = 3020,
    kCommandEggs = 4007,
    kCommandRoofs = 4012,
    kCommandBirds = 4016,
};

// The screenshot commands: the world rectangle, the scale and the file.
struct TShotRow {
    int32_t id;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t scale;
    const char* file;
};
// The rectangles are world units: the upper half starts at y 0, the lower one at y 0x8000, and the
// complete shots span both with a height of 0x10000.
constexpr TShotRow kShotRows[] = {
    {3005, 0, 0, 0x8000, 0x8000, 32, "capture\\upper_shot_lq.png"},
    {3006, 0, 0, 0x8000, 0x8000, 16, "capture\\upper_shot_mq.png"},
    {3007, 0, 0, 0x8000, 0x8000, 8, "capture\\upper_shot_hq.png"},
    {3008, 0, 0x8000, 0x8000, 0x8000, 32, "capture\\lower_shot_lq.png"},
    {3009, 0, 0x8000, 0x8000, 0x8000, 16, "capture\\lower_shot_mq.png"},
    {3010, 0, 0x8000, 0x8000, 0x8000, 8, "capture\\lower_shot_hq.png"},
    {3011, 0, 0, 0x8000, 0x10000, 32, "capture\\complete_shot_lq.png"},
    {3012, 0, 0, 0x8000, 0x10000, 16, "capture\\complete_shot_mq.png"},
    {3013, 0, 0, 0x8000, 0x10000, 8, "capture\\complete_shot_hq.png"},
};

// Commands that refuse in multi-map mode, with their message. Save and
// VarData refuse in the world's passes, which every way to them meets.
struct TSingleMapRow {
    int32_t id;
    const char* message;
};
constexpr TSingleMapRow kSingleMapRows[] = {
    {kCommandInventories, "Cannot update inventories in multi map mode"},
    {kCommandGenerateBooks, "Cannot generate books in multi map mode"},
};

// Questions asked before a job that rewrites the world or its records.
struct TQuestionRow {
    int32_t id;
    const char* question;
    TBMCallback job;
};

// An empty text means the job has nothing to tell, so no plate opens. The text goes through "%s"
// because a percent sign in it would otherwise be read as a format.
void ShowJobResult(const std::string& text)
{
    if (!text.empty())
        ShowEditorMessage("%s", text.c_str());
}

void RunGenerateMonsters(void*, int32_t, intptr_t)
{
    if (g_EggManager)
        g_MonsterGenerator.GenerateAll(*g_EggManager);
}

void RunUpdateCubeData(void*, int32_t, intptr_t)
{
    ShowJobResult(UpdateCubeData());
}

void RunRemoveDoubleObjects(void*, int32_t, intptr_t)
{
    ShowJobResult(RemoveDoubleObjects());
}

void RunGenerateBooks(void*, int32_t, intptr_t)
{
    ShowJobResult(GenerateBooks());
}

void RunImportItems(void*, int32_t, intptr_t)
{
    if (g_ObjectManager)
        g_ObjectManager->ImportList("itemstat\\items.dat");
}

const TQuestionRow kQuestionRows[] = {
    {kCommandGenerateMonsters, "Sure you want the monster generation?", RunGenerateMonsters},
    {kCommandUpdateCubes, "Sure you want to update the cubes??", RunUpdateCubeData},
    {kCommandRemoveDoubles, "Sure you want to remove double objects?", RunRemoveDoubleObjects},
    {kCommandGenerateBooks, "Sure you want the book generation?", RunGenerateBooks},
    // The item list rewrites static\objects.000.
    {kCommandImportItems, "Sure you want to update the parents with items.dat?", RunImportItems},
};

// Turns the wanted middle into the view's upper left corner: on a screen 800 wide, x 1000 gives
// the origin 600. Near the world's edge the result can be negative and is passed on as it is.
void CenterView(int32_t x, int32_t y)
{
    if (g_EditorMapView)
        g_EditorMapView->SetOrigin(x - g_ScreenWidth / 2, y - g_ScreenHeight / 2);
}

void TeleportToPosition(void*, int32_t result, const char* text)
{
    // The text is parsed for result 1 alone, and the view stays where it is when the parse fails.
    int32_t x = 0;
    int32_t y = 0;
    if (result == 1 && ParseTeleportPosition(text, &x, &y))
        CenterView(x, y);
}

void GotoLocation(void*, int32_t index, CLookupWindow*)
{
    // The index comes from the lookup window and may be negative. Entries without a name are
    // refused too, since a list can hold places whose name was cleared.
    const CLocationList* locations = g_LocationLists[0];
    if (index < 0 || !locations || index >= locations->Count() || !locations->At(index).named)
        return;
    const TLocation& location = locations->At(index);
    CenterView(location.x, location.y);
    // The map changes in multi-map mode and for an index the manager has; otherwise just the view
    // moves.
    if (g_MapManager.IsMultiMap() && location.map >= 0 && location.map < g_MapManager.MapCount())
        g_MapManager.SwitchMap(location.map);
}

void GotoStoryObject(void*, int32_t index, CLookupWindow*)
{
    if (index < 0 || !g_ObjectManager || index >= g_ObjectManager->GetStoryObjectCount())
        return;
    // The position is read from the object's external record at this moment; when the read fails
    // the view stays.
    ExternalObjectInfo record;
    if (!g_ObjectManager->ReadExternalRecords(g_ObjectManager->GetStoryObject(index).externalIndex, 1, &record))
        return;
    // The height lifts the target, so y 5000 with height 200 centres on 4800. The cast to 16
    // unsigned bits keeps a height above 0x7FFF from turning negative.
    CenterView(int32_t(record.x), int32_t(record.y) - int32_t(uint16_t(record.height)));
}

// One capture runs at a time: a further request is dropped while g_WorldCapture is set. The first
// strip is taken here, and the object stays in the global for the strips that follow.
void StartCapture(int32_t x, int32_t y, int32_t width, int32_t height, int32_t scale, const char* file)
{
    if (g_WorldCapture || !g_EditorMapView)
        return;
    // Must come before Start and NextStrip, because it notes the view's place to return to and the
    // capture moves the view.
    if (g_EditorShell)
        g_EditorShell->CaptureStarting(file);
    g_WorldCapture = new CWorldCapture;
    g_WorldCapture->Start(g_EditorMapView, x, y, width, height, file, scale);
    g_WorldCapture->NextStrip();
}

// The refusal text of a module command, or null when it may start.
const char* ModuleRefusal(int32_t id)
{
    const bool multi = g_MapManager.IsMultiMap() != 0;
    switch (id) {
    case kCommandEggs:
        if (!multi)
            return "Your email explicitely said you couldn't edit eggs in single map mode. Well, guess what, you "
                   "can't :)";
        if (!g_Config || !g_Config->eggEditing)
            return "Tsk tsk tsk - Now what are you trying to do. Your egg editing flag is off. It should be on ! Be "
                   "a nice chap and go do it. Thank you ;)";
        return nullptr;
    case kCommandRoofs:
        if (!multi)
            return "No roof editing in single map mode!";
        if (!IsFileWritable("dat\\roofs.txt"))
            return "You have to check out roofs.txt first!";
        return nullptr;
    case kCommandBirds:
        if (!multi)
            return "Nope, can't do. Sorry! No bird editing in single map mode.";
        if (!IsFileWritable("dat\\birds.000"))
            return "You have to check out birds.000 first!";
        return nullptr;
    default: return nullptr;
    }
}

void ExportStory()
{
    // The second step is given the file name the first one wrote to, so it runs after a reported
    // success only.
    if (ExportStoryHeader("storyexport.tmp"))
        InsertStoryHeader("storyexport.tmp", "storyeditor\\storyheader.raw");
    else
        ShowEditorMessage("%s", "Could not open storyexport.tmp");
}

// The exit question's answers; the shell may be gone when the plate goes.
void LeaveAfterSaving(void*, int32_t, intptr_t)
{
    if (!g_EditorShell)
        return;
    std::string failed, writers;
    bool saved = false;
    {
        // What the writers say goes into the one plate that tells the outcome.
        const TEditorMessageGather said;
        // The gathered text has to be copied out while `said` lives. The block ends before the
        // failure plate below, which is therefore shown after the gathering is over; on success
        // the text is dropped.
        saved = g_UnsavedChanges.SaveAll(&failed);
        writers = said.Text();
    }
    if (!saved) {
        ShowEditorMessage("%s%sNot saved: %s. The editor stays open: free the files and save again, or leave "
                          "without saving.",
                          writers.c_str(), writers.empty() ? "" : "\n\n", failed.c_str());
        return;
    }
    g_EditorShell->AllowClose();
}

// Sets the same permission as a completed save, and MayClose tests that before it looks at the
// unsaved parts, so those are given up here.
void LeaveWithoutSaving(void*, int32_t, intptr_t)
{
    if (g_EditorShell)
        g_EditorShell->AllowClose();
}

// Cancel on the first question: leaving without saving is asked apart, so
// that no single button drops the work.
void AskLeaveWithoutSaving(void*, int32_t, intptr_t)
{
    if (!g_EditorShell)
        return;
    // Read again, since parts may have been saved while the first question was open. With none
    // left there is nothing to ask and the editor stays open.
    const std::vector<std::string> parts = g_UnsavedChanges.Parts();
    if (parts.empty())
        return;
    // The null cancel callback means that Cancel here simply returns to the editor.
    g_EditorShell->AskCloseQuestion(LeaveUnsavedQuestion(parts), LeaveWithoutSaving, nullptr);
}

// Reached in single map mode only, as kSingleMapRows turns the command away earlier. Slots of the
// array may be null.
void RefreshInventories()
{
    for (TInventoryManager* inventory : g_InventoryManagers)
        if (inventory)
            inventory->RefreshItemSemantics();
}

} // namespace

void CEditorShell::AddMapItems()
{
    if (!g_CommandBar || !g_MapManager.IsMultiMap())
        return;
    for (int32_t n = 1; n <= g_MapManager.MapCount(); ++n)
        g_CommandBar->AddItem(kSelectMapGroup, MapItemText(n).c_str(), kFirstMapItem - 1 + n);
}

void CEditorShell::RunCubeCheck()
{
    ShowJobResult(CheckCubeFile());
}

// True means the id was the shell's own, not that the job is done: a question's job runs after its
// answer, and a refused command counts as handled too. The refusals come first, so in multi-map
// mode the book generation is refused without asking its question.
bool CEditorShell::RunShellCommand(int32_t id)
{
    if (g_MapManager.IsMultiMap())
        for (const TSingleMapRow& row : kSingleMapRows)
            if (row.id == id) {
                ShowEditorMessage("%s", row.message);
                return true;
            }
    for (const TQuestionRow& row : kQuestionRows)
        if (row.id == id) {
            AskEditorQuestion(row.question, row.job, this, nullptr, nullptr);
            return true;
        }
    for (const TShotRow& row : kShotRows)
        if (row.id == id) {
            StartCapture(row.x, row.y, row.width, row.height, row.scale, row.file);
            return true;
        }
    switch (id) {
    case kCommandSave: SaveWork(); return true;
    case kCommandInventories: RefreshInventories(); return true;
    case kCommandVarData:
        if (g_World)
            g_World->UpdateMap();
        return true;
    case kCommandEditTraps: ShowEditorMessage("%s", "Trap editor not available in this version"); return true;
    case kCommandExportStory: ExportStory(); return true;
    case kCommandExportRegions: ExportRegions(); return true;
    case kCommandExportKeyList: ShowJobResult(ExportKeyList()); return true;
    case kCommandDungeonShroud:
        g_ShroudPreview.Apply(nullptr);
        ShowEditorMessage("%s", "Dungeon shroud generated");
        return true;
    case kCommandTeleport:
        OpenEditorWindow(new CInputWindow(TeleportToPosition, this, kTeleportPrompt), kEditorWindowTeleport);
        return true;
    case kCommandGotoLocation:
        OpenEditorWindow(new CLookupWindow(kLookupLocations, GotoLocation, this), kEditorWindowLocationLookup);
        return true;
    case kCommandGotoStoryObject:
        OpenEditorWindow(new CLookupWindow(kLookupStoryObjects, GotoStoryObject, this),
                         kEditorWindowStoryObjectLookup);
        return true;
    case kCommandMaximumShot:
        // While a capture runs the command is swallowed, for the series would need the same
        // g_WorldCapture.
        if (!g_WorldCapture)
            StartTileCapture();
        return true;
    default: return false;
    }
}

void CEditorShell::OnCommand(int32_t id)
{
    // There is no return after the switch, so the id goes on through the steps below and the
    // active module hears of the map item as well. MapCount bounds the range: with three maps it
    // is 3100 to 3102.
    if (id >= kFirstMapItem && id < kFirstMapItem + g_MapManager.MapCount() && g_MapManager.IsMultiMap())
        g_MapManager.SwitchMap(id - kFirstMapItem);
    if (RunShellCommand(id))
        return;
    // An id inside the range for which EditorModuleOfCommand finds no module is not taken here but
    // goes on to the active module.
    if (id >= kFirstModuleCommand && id <= kLastModuleCommand && EditorModuleOfCommand(id) != kEditorModuleNone) {
        if (const char* refusal = ModuleRefusal(id))
            ShowEditorMessage("%s", refusal);
        else
            SetModule(EditorModuleOfCommand(id));
        return;
    }
    // Exit arrives here too, because RunShellCommand does not claim it. The module gets it first,
    // and the posted WM_CLOSE is handled after this call has returned to the message loop.
    if (m_module)
        m_module->OnCommand(id);
    // File, Exit leaves the editor as closing its window does.
    if (id == kCommandExit)
        PostMessageA(g_MainWindow, WM_CLOSE, 0, 0);
}

// The order of the tests matters: the permission comes first because parts may still be unsaved
// when the user chose to drop them, and an open question answers no before another could be asked.
bool CEditorShell::MayClose()
{
    if (m_closeAllowed)
        return true;
    if (m_closeQuestions > 0)
        return false;
    const std::vector<std::string> parts = g_UnsavedChanges.Parts();
    if (parts.empty())
        return true;
    AskCloseQuestion(UnsavedQuestion(parts), LeaveAfterSaving, AskLeaveWithoutSaving);
    return false;
}

void CEditorShell::AskCloseQuestion(const std::string& text, TBMCallback ok, TBMCallback cancel)
{
    // A counter instead of a flag, since the question about leaving without saving can open while
    // the first is still counted: the count then runs 1, 2, 1, 0. The last callback takes one off,
    // and its test above 0 protects a newer shell that starts with none.
    ++m_closeQuestions;
    AskEditorChoice(text.c_str(), ok, cancel, nullptr, [](void*, int32_t, intptr_t) {
        if (g_EditorShell && g_EditorShell->m_closeQuestions > 0)
            --g_EditorShell->m_closeQuestions;
    });
}

// The close that raised the question has already been refused, so a new one must be posted for the
// answer to take effect.
void CEditorShell::AllowClose()
{
    m_closeAllowed = true;
    PostMessageA(g_MainWindow, WM_CLOSE, 0, 0);
}

// The camera movements are written after the map and only when changed. A success is told in the
// view's message line, a failure in a plate that has to be noticed.
void CEditorShell::SaveWork()
{
    if (g_World)
        g_World->CompressWorld();
    if (!CameraMovementsChanged())
        return;
    std::string report;
    if (SaveCameraMovements(&report)) {
        if (g_EditorMapView)
            g_EditorMapView->ShowMessage("%s", report.c_str());
    } else if (!report.empty()) {
        ShowEditorMessage("%s", report.c_str());
    }
}
