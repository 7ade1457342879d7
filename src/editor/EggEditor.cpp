/*
 * Edits monster eggs, boss points and monster regions in the map view. OnKey turns keys into
 * commands, and OnCommand either runs a job or sets a submode; the submode then decides what
 * OnMouse picks or changes and what OnFrame marks. The picks are indices into the global managers,
 * with -1 for none, so they are reset or checked again when the lists may have moved. Unsaved eggs
 * are found by comparing a print of their fields with the one kept at the last save. The region
 * window works on its own lists and fields and writes them to the generator's record on Ok alone;
 * its callback makes the editor forget it.
 */
#include "editor/EggEditor.h"

#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "core/Config.h"
#include "core/ShellState.h"
#include "editor/ChangePrint.h"
#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/LookupWindows.h"
#include "editor/MapViewLayers.h"
#include "editor/NpcList.h"
#include "editor/RegionEditor.h"
#include "editor/StateBar.h"
#include "editor/UnsavedChanges.h"
#include "graphics/DrawCommands.h"
#include "graphics/ScreenText.h"
#include "gui/BMEditControl.h"
#include "gui/BMScrollBarControl.h"
#include "plates/EditorListBox.h"
#include "plates/EditorTextEdit.h"
#include "plates/PlateManager.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr int32_t kEggRed = 0xF800;

// The region and manual menu ids occur twice: as entries of the extra group and as the group of
// their own rows. The last row ends the table.
constexpr TCommandTableRow kEggCommandTable[] = {
    {kCommandGroupExtra, "Save Eggs", kEggCmdSave},
    {kCommandGroupExtra, "Update Data", kEggCmdUpdate},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Monster Region...", kEggCmdRegionMenu},
    {kCommandGroupExtra, "Manual Eggs...", kEggCmdManualMenu},
    {kCommandGroupExtra, "Edit Boss Points", kEggCmdBossPoints},
    {kEggCmdRegionMenu, "Select Region", kEggCmdSelectRegion},
    {kEggCmdRegionMenu, "Generate", kEggCmdGenerate},
    {kEggCmdRegionMenu, "ReGenerate", kEggCmdRegenerate},
    {kEggCmdRegionMenu, "Clear Generated", kEggCmdClearGenerated},
    {kEggCmdRegionMenu, "Region Properties", kEggCmdRegionProperties},
    {kEggCmdRegionMenu, "Generate balancing info", kEggCmdRegionStats},
    {kEggCmdRegionMenu, "Generate balancing info for entire world", kEggCmdWorldStats},
    {kEggCmdManualMenu, "Select Multiple", kEggCmdSelectMultiple},
    {kEggCmdManualMenu, "Add Manual", kEggCmdAddManual},
    {kEggCmdManualMenu, "Delete Selected", kEggCmdDeleteSelected},
    {kEggCmdManualMenu, "Delete Single", kEggCmdDeleteSingle},
    {kEggCmdManualMenu, "Mark boss monsters", kEggCmdMarkBoss},
    {0, nullptr, kCommandTableEnd},
};

// Keys that stand for a command.
struct TEggKeyRow {
    int key;
    int32_t command;
};
// These are virtual key codes, where a letter has the code of its capital, so the shift key makes
// no difference. Saving, updating, the world statistics and marking bosses have no key.
constexpr TEggKeyRow kEggKeys[] = {
    {'B', kEggCmdBossPoints},       {'S', kEggCmdSelectRegion},     {'G', kEggCmdGenerate},
    {'R', kEggCmdRegenerate},       {'C', kEggCmdClearGenerated},   {'P', kEggCmdRegionProperties},
    {'V', kEggCmdRegionStats},      {'M', kEggCmdSelectMultiple},   {'A', kEggCmdAddManual},
    {VK_DELETE, kEggCmdDeleteSelected}, {'D', kEggCmdDeleteSingle},
};

// Indexed by the submode's number in SetSubmode, so the order here has to follow the kEgg submode
// constants.
constexpr const char* kEggModeLines[] = {
    "monster editing / no submode selected",  "monster editing / delete manual eggs",
    "monster editing / select multiple eggs", "monster editing / select monster region",
    "monster editing / edit boss points",     "monster editing / add manual eggs",
    "monster editing / mark boss monsters",
};

constexpr char kRegionFirst[] = "You want to select a region first!";

// Gives an empty string instead of null for an unknown egg or class, so the result can go straight
// into a "%s". Otherwise the pointer belongs to the class's name and should not be kept.
const char* EggClassName(int32_t egg)
{
    if (!g_EggManager || egg < 0 || egg >= g_EggManager->Count() || !g_AgentManager)
        return "";
    const CAgentClass* agentClass = g_AgentManager->GetClass(g_EggManager->Egg(egg).classIndex);
    return agentClass ? agentClass->name.c_str() : "";
}

int32_t EggMap()
{
    return g_MapManager.GetCurrentMap();
}

CLocationList* GenerationPoints()
{
    return g_LocationLists[kLocationGeneration];
}

// The result points into the generator's own list, so it is looked up again for each use instead
// of being stored: the "Update Data" command clears that list.
CMonsterRegion* MonsterRecordOf(int32_t region)
{
    for (CMonsterRegion& record : g_MonsterGenerator.regions)
        if (record.region == region)
            return &record;
    return nullptr;
}

const CMonsterGroup* GeneratorGroupNamed(const std::string& name)
{
    for (const CMonsterGroup& group : g_MonsterGenerator.groups)
        if (group.name == name)
            return &group;
    return nullptr;
}

} // namespace

// The components are masked, not scaled: 255 keeps all its low bits and gives full strength, but
// 128 would give 0. Magenta (255, 0, 255) becomes 0xF81F with six green bits and 0x7C1F with five.
// Without a configuration the 565 form is used.
int32_t MakeColour16(int32_t red, int32_t green, int32_t blue)
{
    if (!g_Config || g_Config->rgb565)
        return ((red & 0x1F) << 11) | ((green & 0x3F) << 5) | (blue & 0x1F);
    return ((red & 0x1F) << 10) | ((green & 0x1F) << 5) | (blue & 0x1F);
}

// The limit shrinks to the best distance so far. An egg exactly at the limit counts, and of equals
// the later wins: limit 50 with distances 40, 30, 30 gives the third. Without an egg manager the
// result is -1, so a caller that got an index may use g_EggManager untested.
int32_t FindNearestEgg(int32_t x, int32_t y, int32_t map, int32_t limit)
{
    int32_t found = -1;
    for (int32_t n = 0; g_EggManager && n < g_EggManager->Count(); ++n) {
        const TEgg& egg = g_EggManager->Egg(n);
        if (!EggOnMap(egg, map))
            continue;
        const int32_t d = ApproxDistance(egg.x, egg.y, x, y);
        if (d <= limit) {
            limit = d;
            found = n;
        }
    }
    return found;
}

CEditorModule* MakeEggEditor(CEditorMapView* view)
{
    return new CEggEditor(view);
}

CEggEditor::CEggEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("EGG_EDIT");
    // The extra group is emptied before the rows are added, so no entries of another owner stay
    // among them. The destructor takes the check mark and the rows away again.
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kEggModuleCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItems(kEggCommandTable);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Egg Editor");
    if (m_view)
        m_view->SetModeText("%s", "egg editing mode");
    if (g_EggManager)
        g_EggManager->RebuildIndex();
}

CEggEditor::~CEggEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kEggModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    // The open windows hold this editor as callback data, so they must not outlive it.
    CloseWindows();
}

// Detach comes before Close, so that a closing window does not call back into the editor. For the
// same reason the pointers have to be cleared here and not by the callbacks.
void CEggEditor::CloseWindows()
{
    if (m_regionWindow) {
        m_regionWindow->Detach();
        m_regionWindow->Close();
        m_regionWindow = nullptr;
    }
    if (m_classLookup) {
        m_classLookup->Detach();
        m_classLookup->Close();
        m_classLookup = nullptr;
    }
}

// Resets the pick that the new submode works with and leaves the others: a region stays selected
// while eggs are added, but entering the region submode again clears it. Deleting and marking
// share m_egg.
void CEggEditor::SetSubmode(int32_t submode)
{
    m_submode = submode;
    switch (submode) {
    case kEggDeleteSingle:
    case kEggMarkBoss: m_egg = -1; break;
    // A negative first value stands for no rectangle; drawing and deleting both test it.
    case kEggSelectMultiple: SetRect(-1, -1, -1, -1); break;
    case kEggSelectRegion: m_region = -1; break;
    case kEggBossPoints: m_bossPoint = -1; break;
    case kEggAddManual: m_class = -1; break;
    default: break;
    }
    if (!m_view)
        return;
    if (submode >= 0 && submode < int32_t(std::size(kEggModeLines)))
        m_view->SetModeText("%s", kEggModeLines[submode]);
    else
        m_view->SetModeText("%s", "monster editing / unknown state... problem!");
}

namespace {

// A print over every egg's fields; 0 without an egg manager.
uint64_t EggsPrint()
{
    if (!g_EggManager)
        return 0;
    TChangePrint print;
    print.AddNumber(g_EggManager->Count());
    for (int32_t i = 0; i < g_EggManager->Count(); ++i) {
        const TEgg& egg = g_EggManager->Egg(i);
        // A field missing from this list could be edited without the eggs counting as changed, so
        // a new field of TEgg that the editor can alter belongs here too.
        for (const int64_t field : {int64_t(egg.x), int64_t(egg.y), int64_t(egg.classIndex), int64_t(egg.flags),
                                    int64_t(egg.group), int64_t(egg.behaviour), int64_t(egg.behaviourParam),
                                    int64_t(egg.behaviourAlt), int64_t(egg.map)})
            print.AddNumber(field);
    }
    return print.Value();
}

// Zero is also the print without an egg manager, so until a print is remembered, having no manager
// means having no change.
uint64_t g_savedEggsPrint = 0;

} // namespace

// Chosen at each call from the current mode, so the save and its message name the same file.
const char* EditorEggsFile()
{
    return g_MapManager.IsMultiMap() ? "global\\eggs.000" : kEggsFile;
}

void RememberSavedEggs()
{
    g_savedEggsPrint = EggsPrint();
}

// Goes over all the eggs on each call. An edit that is undone by hand gives the old print again
// and no longer counts as a change.
bool EggsChanged()
{
    return EggsPrint() != g_savedEggsPrint;
}

bool WriteEditorEggs()
{
    if (!g_EggManager || !g_EggManager->Save(EditorEggsFile()))
        return false;
    // Remembered after a successful write only: when the save fails, the old print stays and
    // EggsChanged goes on answering yes.
    RememberSavedEggs();
    return true;
}

void CEggEditor::SaveEggs()
{
    std::string saved, failed;
    // Runs one write and sorts its path into the saved or the failed list; a failure does not keep
    // the next files from being written. FileFailed receives the write function itself, so the
    // writers passed in capture nothing or a pointer by value, not locals of this method by
    // reference. `what` is used during the call only.
    auto note = [&](const std::string& path, const char* what, const std::function<bool()>& write) {
        if (write()) {
            g_UnsavedChanges.FileWritten(path);
            saved += (saved.empty() ? "" : ", ") + path + what;
        } else {
            g_UnsavedChanges.FileFailed(path, write);
            failed += (failed.empty() ? "" : ", ") + path;
        }
    };
    if (g_EggManager) {
        const std::string count = " (" + std::to_string(g_EggManager->Count()) + " eggs)";
        note(EditorEggsFile(), count.c_str(), [] { return WriteEditorEggs(); });
    }
    // Written only when changed: the file keeps its own form otherwise.
    const bool generatorChanged = g_MonsterGenerator.Changed();
    if (generatorChanged)
        note(kMonsterGenFile, "", [] { return g_MonsterGenerator.Write(kMonsterGenFile); });
    if (CLocationList* points = GenerationPoints())
        note(points->FilePath(), " (boss points)", [points] { return points->Save(); });
    // Up to three parts, with a line break put in only where text stands before. With eggs
    // written, the generator unchanged and the boss points failed, all three appear on lines of
    // their own.
    std::string text = saved.empty() ? std::string() : "Saved " + saved + ".";
    if (!generatorChanged)
        text += std::string(text.empty() ? "" : "\n") + kMonsterGenFile + " unchanged: left as it was.";
    if (!failed.empty())
        text += std::string(text.empty() ? "" : "\n") + "Can't write " + failed +
                ": NOT saved. The changes stay in the editor; free the files and save again.";
    ShowEditorMessage("%s", text.c_str());
}

// Needs the region submode as well as a region, unlike the properties window and the balancing
// info, which also take a region left over from an earlier selection.
void CEggEditor::GenerateRegion(bool regenerate)
{
    if (m_submode != kEggSelectRegion || m_region < 0) {
        ShowEditorMessage("%s", kRegionFirst);
        return;
    }
    if (g_EggManager)
        g_MonsterGenerator.GenerateForRegion(*g_EggManager, m_region, regenerate);
}

void CEggEditor::OpenRegionWindow()
{
    // One window at a time: an open one is closed first, even when no region is selected. Its
    // record stays as it was, since only the window's Ok writes to it.
    if (m_regionWindow) {
        m_regionWindow->Detach();
        m_regionWindow->Close();
        m_regionWindow = nullptr;
    }
    if (m_region < 0) {
        ShowEditorMessage("%s", "Please select a monster region first");
        return;
    }
    m_regionWindow = new CMRegionWindow(OnRegionWindowEnd, this, m_region);
    OpenEditorWindow(m_regionWindow, kEditorWindowEggFirst);
}

// The result does not matter here. Ok, Cancel and the window's destruction all end the pointer's
// use, and without this a later CloseWindows would touch a window that is gone.
void CEggEditor::OnRegionWindowEnd(void* data, int32_t)
{
    static_cast<CEggEditor*>(data)->m_regionWindow = nullptr;
}

void CEggEditor::OnClassChosen(void* data, int32_t value, CLookupWindow* window)
{
    auto* editor = static_cast<CEggEditor*>(data);
    if (value >= 0) {
        // The lookup lists the agents: new eggs take the chosen agent's class.
        const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(value) : nullptr;
        // From the agent to its class and by the class's name to the index AddEgg takes. A lookup
        // that fails gives -1, and clicks then add nothing. g_AgentManager needs no second test,
        // because an agent class can only have come from it.
        const CAgentClass* agentClass = agent ? agent->GetClass() : nullptr;
        editor->m_class = agentClass ? g_AgentManager->FindClass(agentClass->name.c_str()) : -1;
        // The lookup stays open after a choice, so another agent can be chosen; the negative value
        // below is its end.
        return;
    }
    // Forgotten once: the window tells the editor nothing more.
    if (window)
        window->Detach();
    editor->m_classLookup = nullptr;
}

void CEggEditor::ToggleClassLookup()
{
    // A second call closes the list. The chosen class stays, as it is reset by entering the add
    // submode and not by the window.
    if (m_classLookup) {
        m_classLookup->Detach();
        m_classLookup->Close();
        m_classLookup = nullptr;
        return;
    }
    m_classLookup = new CLookupWindow(kLookupAgents, OnClassChosen, this);
    OpenEditorWindow(m_classLookup, kEditorWindowEggSecond);
}

// The base class sees each id first, and its result is the one returned, also for the commands
// handled below.
int CEggEditor::OnCommand(int32_t id)
{
    const int result = CEditorModule::OnCommand(id);
    switch (id) {
    case kEggCmdSave: SaveEggs(); break;
    case kEggCmdUpdate:
        // The region window's lists hold indices into the generator's groups, which would name
        // other groups or none after the reload, so the windows close before Clear.
        CloseWindows();
        g_MonsterGenerator.Clear();
        g_MonsterGenerator.ReadFile(kMonsterGenFile);
        break;
    case kEggCmdBossPoints: SetSubmode(kEggBossPoints); break;
    case kEggCmdSelectRegion: SetSubmode(kEggSelectRegion); break;
    case kEggCmdGenerate: GenerateRegion(false); break;
    case kEggCmdRegenerate: GenerateRegion(true); break;
    case kEggCmdClearGenerated:
        // Asks for the same submode and selection as GenerateRegion, and shows the same message
        // otherwise.
        if (m_submode == kEggSelectRegion && m_region >= 0 && g_EggManager)
            g_EggManager->DeleteGeneratedEggsInRegion(m_region);
        else
            ShowEditorMessage("%s", kRegionFirst);
        break;
    case kEggCmdRegionProperties: OpenRegionWindow(); break;
    case kEggCmdRegionStats:
        if (m_region >= 0 && g_EggManager)
            g_EggManager->WriteRegionStatistics(m_region);
        break;
    case kEggCmdWorldStats:
        if (g_EggManager)
            g_EggManager->WriteAllStatistics();
        break;
    case kEggCmdSelectMultiple: SetSubmode(kEggSelectMultiple); break;
    case kEggCmdAddManual: SetSubmode(kEggAddManual); break;
    case kEggCmdDeleteSelected:
        // The rectangle outlives its submode, so the submode is tested to keep the key from
        // deleting eggs by a rectangle no longer drawn.
        if (m_submode == kEggSelectMultiple)
            DeleteEggsInRect();
        break;
    case kEggCmdDeleteSingle: SetSubmode(kEggDeleteSingle); break;
    case kEggCmdMarkBoss: SetSubmode(kEggMarkBoss); break;
    // The base has already seen the menu's id; this second call gives it the overview command that
    // the menu entry stands for.
    case kViewOverviewMenu: CEditorModule::OnCommand(kViewOverview); break;
    default: break;
    }
    return result;
}

// Answers true in every case, also for releases and unknown keys. The base class comes first, so a
// key it takes does not reach the table below.
bool CEggEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key) || !key.down)
        return true;
    if (key.key == ' ') {
        if (m_submode == kEggAddManual)
            ToggleClassLookup();
        return true;
    }
    for (const TEggKeyRow& row : kEggKeys)
        if (row.key == key.key) {
            OnCommand(row.command);
            break;
        }
    return true;
}

// Deletes the current map's eggs inside the rectangle, the edges included: with x from 100 to 200
// an egg at 200 goes and one at 201 stays. Count is read again on each pass because it falls with
// every deletion, and `egg` must not be used after DeleteEgg.
void CEggEditor::DeleteEggsInRect()
{
    if (!g_EggManager || m_rect[0] < 0)
        return;
    const int32_t map = EggMap();
    for (int32_t n = 0; n < g_EggManager->Count();) {
        const TEgg& egg = g_EggManager->Egg(n);
        if (EggOnMap(egg, map) && m_rect[0] <= egg.x && egg.x <= m_rect[2] && m_rect[1] <= egg.y &&
            egg.y <= m_rect[3]) {
            // The later eggs move down: the same place is looked at again.
            g_EggManager->DeleteEgg(n, true);
            continue;
        }
        ++n;
    }
}

void CEggEditor::SelectMonsterRegionAt(int32_t x, int32_t y)
{
    const CRegionSet& set = EditorRegionSet(kRegionMonster);
    // The old selection goes in and the new one comes back. A negative result means that no region
    // is selected, hence the test before the name is read.
    m_region = PickRegionAt(set, m_region, x, y, EggMap());
    if (m_region >= 0 && !set.At(m_region).name.empty() && m_view)
        m_view->ShowMessage("region name = %s", set.At(m_region).name.c_str());
}

// Unlike FindNearestEgg this compares with a strict less-than: a point exactly at kBossPointRadius
// is not picked, and of two equally near points the first stays. Entries without a name are passed
// over.
void CEggEditor::PickBossPoint(int32_t x, int32_t y)
{
    m_bossPoint = -1;
    const CLocationList* points = GenerationPoints();
    int32_t best = kBossPointRadius;
    for (int32_t n = 0; points && n < points->Count(); ++n) {
        const TLocation& point = points->At(n);
        if (!point.named || point.map != EggMap())
            continue;
        const int32_t d = ApproxDistance(point.x, point.y, x, y);
        if (d < best) {
            best = d;
            m_bossPoint = n;
        }
    }
}

// Eggs on the very same spot cover each other, so their number is written there. They are grouped
// by exact world position: three eggs at (500, 700) show a 3, while a neighbour at (501, 700) is
// counted apart and a single egg shows nothing.
void CEggEditor::DrawEggCounts() const
{
    if (!g_EggManager || !m_view)
        return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // The screen's corners in world units limit the count to eggs in view.
    m_view->ScreenToWorld(0, 0, &left, &top);
    m_view->ScreenToWorld(g_ScreenWidth, g_ScreenHeight, &right, &bottom);
    std::map<std::pair<int32_t, int32_t>, int32_t> counts;
    for (int32_t n = 0; n < g_EggManager->Count(); ++n) {
        const TEgg& egg = g_EggManager->Egg(n);
        if (EggOnMap(egg, EggMap()) && egg.x >= left && egg.x <= right && egg.y >= top && egg.y <= bottom)
            ++counts[{egg.x, egg.y}];
    }
    for (const auto& [point, count] : counts) {
        if (count < 2)
            continue;
        int32_t sx = 0, sy = 0;
        m_view->WorldToScreen(point.first, point.second, &sx, &sy);
        ScreenPrintfAt(sx, sy, 0, "%d", count);
    }
}

void CEggEditor::OnFrame()
{
    if (!m_view)
        return;
    m_view->Draw();
    auto screenOf = [this](int32_t wx, int32_t wy, int32_t* sx, int32_t* sy) { m_view->WorldToScreen(wx, wy, sx, sy); };
    const CLocationList* points = GenerationPoints();
    // In the boss point submode the eggs are left out, and the markers are drawn further down
    // instead, so they are not drawn twice.
    if (m_submode != kEggBossPoints) {
        m_view->DrawEggs();
        m_view->DrawLocationMarkers(MakeColour16(255, 0, 255));
    }
    EditorRegionSet(kRegionMonster);
    m_view->DrawRegionSet(kRegionMonster, MakeColour16(255, 255, 255), m_region, MakeColour16(255, 0, 0), -1,
                          kEggRed);
    DrawEggCounts();
    switch (m_submode) {
    case kEggDeleteSingle:
    case kEggMarkBoss:
        // The index is checked again because the eggs may have become fewer since the mouse picked
        // it, for instance by clearing a region.
        if (g_EggManager && m_egg >= 0 && m_egg < g_EggManager->Count()) {
            int32_t sx = 0, sy = 0;
            screenOf(g_EggManager->Egg(m_egg).x, g_EggManager->Egg(m_egg).y, &sx, &sy);
            m_view->DrawDiamond(sx, sy, MakeColour16(255, 0, 0));
        }
        break;
    case kEggSelectMultiple:
        if (m_rect[0] >= 0) {
            // The corners are kept in the order of the drag, which can go in any direction, so
            // they are sorted for this call.
            m_view->DrawEggsInRect(std::min(m_rect[0], m_rect[2]), std::min(m_rect[1], m_rect[3]),
                                   std::max(m_rect[0], m_rect[2]), std::max(m_rect[1], m_rect[3]), kEggRed);
            // The rectangle's two corners on the screen, followed by the colour.
            int32_t values[5] = {0, 0, 0, 0, MakeColour16(255, 0, 0)};
            screenOf(m_rect[0], m_rect[1], &values[0], &values[1]);
            screenOf(m_rect[2], m_rect[3], &values[2], &values[3]);
            g_DrawCommandList.Add(kDrawRect, values);
        }
        break;
    case kEggBossPoints:
        m_view->DrawLocationMarkers(MakeColour16(255, 0, 255));
        if (points && m_bossPoint >= 0 && m_bossPoint < points->Count()) {
            int32_t sx = 0, sy = 0;
            screenOf(points->At(m_bossPoint).x, points->At(m_bossPoint).y, &sx, &sy);
            m_view->DrawSquare(sx, sy, MakeColour16(255, 0, 0));
        }
        break;
    default: break;
    }
}

// From here on x and y are world coordinates; without a view they stay the mouse's own.
void CEggEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    int32_t x = mouse.x, y = mouse.y;
    if (m_view)
        m_view->ScreenToWorld(mouse.x, mouse.y, &x, &y);
    switch (m_submode) {
    case kEggDeleteSingle:
        // Searched on every call, not just on a click, so the mark and the class name follow the
        // mouse.
        m_egg = FindNearestEgg(x, y, EggMap(), kEggPickLimit);
        if (m_egg < 0)
            break;
        if (m_view)
            m_view->ShowMessage("class name = %s", EggClassName(m_egg));
        if (mouse.leftPressed) {
            g_EggManager->DeleteEgg(m_egg, true);
            // After the deletion the index would name a different egg, so the pick is dropped
            // until the next search.
            m_egg = -1;
        }
        break;
    case kEggSelectMultiple:
        // The press sets the first corner, and the second follows the mouse as long as the button
        // is held.
        if (mouse.leftPressed) {
            m_rect[0] = x;
            m_rect[1] = y;
        }
        if (mouse.leftDown) {
            m_rect[2] = x;
            m_rect[3] = y;
        }
        break;
    case kEggSelectRegion:
        if (mouse.leftPressed)
            SelectMonsterRegionAt(x, y);
        break;
    case kEggBossPoints:
        PickBossPoint(x, y);
        if (!mouse.leftPressed)
            break;
        if (CLocationList* points = GenerationPoints()) {
            // With Ctrl a click clears the picked point, without it a click adds a new one, even
            // close to another.
            if (mouse.ctrl) {
                if (m_bossPoint >= 0) {
                    points->ClearName(m_bossPoint);
                    m_bossPoint = -1;
                }
            } else {
                char name[32];
                // The number is the list's length before the new entry, so with 12 entries the
                // point is called "BossPoint12". The longest number needs 11 characters, which
                // together with the 9 of the word fits the buffer.
                std::snprintf(name, sizeof name, "BossPoint%d", points->Count());
                points->Add(x, y, name);
            }
        }
        break;
    case kEggAddManual:
        // A click before a class has been chosen adds nothing.
        if (mouse.leftPressed && m_class >= 0 && g_EggManager)
            g_EggManager->AddEgg(x, y, m_class, -1, -1, -1, -1, false);
        break;
    case kEggMarkBoss:
        m_egg = FindNearestEgg(x, y, EggMap(), kEggPickLimit);
        if (m_egg < 0)
            break;
        if (m_view)
            m_view->ShowMessage((g_EggManager->Egg(m_egg).flags & kEggMarksAgent) ? "(BOSSMONSTER)class name = %s"
                                                                                   : "class name = %s",
                                EggClassName(m_egg));
        // Toggles the mark, so a second click takes it off. The flags are part of the eggs' print,
        // which makes this an unsaved change.
        if (mouse.leftPressed)
            g_EggManager->Egg(m_egg).flags ^= kEggMarksAgent;
        break;
    default: break;
    }
}

// --- The monster region window ---

CMRegionWindow::CMRegionWindow(TMRegionCallback callback, void* data, int32_t region)
    : m_callback(callback), m_data(data), m_region(region), m_others(new CEditorListBox),
      m_members(new CEditorListBox)
{
    SetName(kMRegionWindowObject);
    m_others->SetName("others_list");
    m_members->SetName("members_list");
    m_others->SetCallback(OnOtherChosen, this);
    m_members->SetCallback(OnMemberChosen, this);
    // The lists and handlers are registered before Assemble builds the form, which can then take
    // them in.
    RegisterWidget(kOthersObject, m_others);
    RegisterWidget(kMembersObject, m_members);
    RegisterHandler(kOkButton, OnOk, this, 0);
    RegisterHandler(kCancelButton, OnCancel, this, 0);
    Assemble(kEditorPlateLayout, kMRegionWindowObject, kMRegionWindowWidth, kMRegionWindowHeight);
    // A list the form did not take in would have no owner, so the window notes it and deletes it
    // itself. For a list the form holds, the noted pointer stays null.
    if (!FormHolds(m_others))
        m_ownOthers = m_others;
    if (!FormHolds(m_members))
        m_ownMembers = m_members;
    m_others->SetScrollBar(Find<CBMScrollBarControl>("others_view"));
    m_members->SetScrollBar(Find<CBMScrollBarControl>("members_view"));
    // A region without a record leaves the fields as the layout made them and gets an empty member
    // list.
    if (const CMonsterRegion* record = Record()) {
        if (auto* field = Find<CBMEditControl>("monster_count"))
            field->SetInt(record->monsterAmount);
        if (auto* field = Find<CBMEditControl>("cluster_size"))
            field->SetInt(record->clusterFactor);
        if (auto* field = Find<CBMEditControl>("cluster_distance"))
            field->SetInt(record->minDistance);
        if (auto* field = Find<CBMEditControl>("power_base"))
            field->SetFloat(record->powerBase);
    }
    // Each item's value is the group's index in the generator's list. The lists' callbacks hand it
    // back, so moving an item needs no search by name.
    for (size_t g = 0; g < g_MonsterGenerator.groups.size(); ++g)
        m_others->AddItem(g_MonsterGenerator.groups[g].name.c_str(), int32_t(g));
    m_others->Sort();
    // The region holds copies of its groups, so they are matched to the generator's by name. A
    // group the generator does not know is not listed and thus drops out of the record on Ok.
    if (const CMonsterRegion* record = Record())
        for (const CMonsterGroup& member : record->groups)
            for (size_t g = 0; g < g_MonsterGenerator.groups.size(); ++g)
                if (g_MonsterGenerator.groups[g].name == member.name) {
                    m_members->AddItem(member.name.c_str(), int32_t(g));
                    m_others->RemoveValue(int32_t(g));
                    break;
                }
    m_others->Sort();
    m_members->Sort();
}

CMRegionWindow::~CMRegionWindow()
{
    // Reached with a callback when the window goes without Ok or Cancel, for example with its
    // layer; the -1 lets the owner forget the pointer. After those two the window is detached.
    if (m_callback)
        m_callback(m_data, -1);
    DeleteInnerPlate();
    delete m_ownOthers;
    delete m_ownMembers;
}

// Looked up on each call, as the generator's list may change while the window is open. Null means
// that the region has no record, and Ok then just closes.
CMonsterRegion* CMRegionWindow::Record() const
{
    return MonsterRecordOf(m_region);
}

void CMRegionWindow::SetField(const char* name, const char* text)
{
    if (auto* field = Find<CBMEditControl>(name))
        field->SetText(text);
}

// Returns false and leaves both the window and the record untouched when a value is refused: all
// four are read and checked before the first is stored.
bool CMRegionWindow::Ok()
{
    CMonsterRegion* record = Record();
    if (record) {
        const auto* count = Find<CBMEditControl>("monster_count");
        const auto* size = Find<CBMEditControl>("cluster_size");
        const auto* distance = Find<CBMEditControl>("cluster_distance");
        const auto* power = Find<CBMEditControl>("power_base");
        // A field that the layout lacks falls back to the record's value, which then passes
        // through the same checks.
        const long monsters = count ? count->GetInt() : record->monsterAmount;
        const long cluster = size ? size->GetInt() : record->clusterFactor;
        const long gap = distance ? distance->GetInt() : record->minDistance;
        const double base = power ? power->GetFloat() : record->powerBase;
        const char* refusal = nullptr;
        // The first wrong value names the refusal. The smallest accepted values are 1 monster, a
        // cluster size of 2 and a distance of 2; the power base must be above 0 and not 1. Its
        // test is written as a negation so that a value that is not a number is refused too.
        if (monsters <= 0)
            refusal = "Amount of monsters has to be LARGER than 0";
        else if (cluster <= 1)
            refusal = "Maximum cluster size has to be LARGER than 1";
        else if (gap <= 1)
            refusal = "Minimum cluster distance has to be LARGER than 1";
        else if (!(base > 0.0) || base == 1.0)
            refusal = "Power base has to be positive and not null";
        if (refusal) {
            // The window stays open for the value to be mended.
            ShowEditorMessage("%s", refusal);
            return false;
        }
        // The lower ends are checked above; the upper one matters where long is wider than 32
        // bits, as the cast would otherwise cut the number.
        record->monsterAmount = int32_t(std::min<long>(monsters, INT32_MAX));
        record->clusterFactor = int32_t(std::min<long>(cluster, INT32_MAX));
        record->minDistance = int32_t(std::min<long>(gap, INT32_MAX));
        record->powerBase = base;
        // The groups of the right-hand list become the region's, keeping the
        // probabilities of those it had.
        std::vector<CMonsterGroup> groups;
        for (int i = 0; i < m_members->Count(); ++i) {
            const std::string name = m_members->Item(i).text;
            const auto kept = std::find_if(record->groups.begin(), record->groups.end(),
                                           [&](const CMonsterGroup& group) { return group.name == name; });
            if (kept != record->groups.end())
                groups.push_back(*kept);
            else if (const CMonsterGroup* source = GeneratorGroupNamed(name))
                groups.push_back(*source);
        }
        // Replaced after the loop, because the search for kept groups still reads the old list.
        record->groups = std::move(groups);
    }
    // The callback has to run before Detach cuts it off. Close comes last, and nothing of the
    // window is used after it.
    if (m_callback)
        m_callback(m_data, 1);
    Detach();
    Close();
    return true;
}

// The same order as in Ok. Moves between the lists have changed nothing but the lists, so there is
// nothing to undo.
void CMRegionWindow::Cancel()
{
    if (m_callback)
        m_callback(m_data, 0);
    Detach();
    Close();
}

// Moves the item with its value, the group's index, so it can be moved back. A negative value or
// one past the groups is ignored. The record learns of the move on Ok.
void CMRegionWindow::MoveToMembers(int32_t group)
{
    if (group < 0 || size_t(group) >= g_MonsterGenerator.groups.size())
        return;
    m_others->RemoveValue(group);
    m_members->AddItem(g_MonsterGenerator.groups[size_t(group)].name.c_str(), group);
    m_others->Sort();
    m_members->Sort();
}

// The reverse of MoveToMembers, with the same check. The group's own probability in the record is
// still there if it is moved back before Ok.
void CMRegionWindow::MoveToOthers(int32_t group)
{
    if (group < 0 || size_t(group) >= g_MonsterGenerator.groups.size())
        return;
    m_members->RemoveValue(group);
    m_others->AddItem(g_MonsterGenerator.groups[size_t(group)].name.c_str(), group);
    m_others->Sort();
    m_members->Sort();
}

void CMRegionWindow::OnOk(void* data, int32_t, intptr_t)
{
    static_cast<CMRegionWindow*>(data)->Ok();
}

void CMRegionWindow::OnCancel(void* data, int32_t, intptr_t)
{
    static_cast<CMRegionWindow*>(data)->Cancel();
}

void CMRegionWindow::OnOtherChosen(void* data, int32_t value, const char*)
{
    static_cast<CMRegionWindow*>(data)->MoveToMembers(value);
}

void CMRegionWindow::OnMemberChosen(void* data, int32_t value, const char*)
{
    static_cast<CMRegionWindow*>(data)->MoveToOthers(value);
}
