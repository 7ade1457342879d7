/*
 * Lets the user add, move, delete and rescript NPCs on the map. A command sets the submode, and
 * mouse events then act on the NPC list according to it. Adding runs through callbacks: a click
 * stores the position and opens the agent lookup, the choice opens the name window, and the name
 * creates the NPC and opens its script. A window pointer that is not null blocks a second window
 * of its kind and is cleared when the window reports its end.
 */
#include "editor/NpcEditor.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/LocationEditor.h"
#include "editor/LookupWindows.h"
#include "editor/MapViewLayers.h"
#include "editor/NpcList.h"
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/ShellState.h"
#include "graphics/ScreenText.h"
#include "plates/EditorTextEdit.h"
#include "plates/PlateManager.h"
#include "world/LocationList.h"

#include <vector>

namespace {

constexpr int32_t kNpcPickRadius = 10;
constexpr int32_t kNpcWindowX = 50;
constexpr int32_t kNpcWindowY = 50;
constexpr int32_t kNpcInputX = 320;
constexpr int32_t kNpcInputY = 200;

// Indexed by the submode itself, so the order must follow the kNpcSubmode values.
const char* const kNpcModeTexts[] = {"npc editing mode", "npc editing mode / add npc instance",
                                     "npc editing mode / modify npc script",
                                     "npc editing mode / change npc position", "npc editing mode / delete npc"};

// Updating right after the close lets the window's last callback arrive before this returns.
void CloseNpcWindow(CPlate* window)
{
    if (!window)
        return;
    window->Close();
    if (g_PlateManager)
        g_PlateManager->Update(0);
}

} // namespace

CNpcEditor::CNpcEditor(CEditorMapView* view) : CEditorModule(view)
{
    GetNpcList();
    if (m_view)
        m_view->SelectProperties("NPC_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kNpcModuleCommand, true);
        // Emptied first so that no other items stay in the shared group.
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItem(kCommandGroupExtra, "Add Npc", kNpcCommandAdd);
        g_CommandBar->AddItem(kCommandGroupExtra, "Modify Npc", kNpcCommandModify);
        g_CommandBar->AddItem(kCommandGroupExtra, "Move Npc", kNpcCommandMove);
        g_CommandBar->AddItem(kCommandGroupExtra, "Delete Npc", kNpcCommandDelete);
    }
    SetSubmode(kNpcSubmodeNone);
    // Only a warning: editing goes on even if the list cannot be written.
    if (!IsFileWritable(kNpcListFile))
        ShowEditorMessage("%s", kNpcWriteWarning);
}

CNpcEditor::~CNpcEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kNpcModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    // The windows' going calls back into this module while it still stands.
    CloseNpcWindow(m_classLookup);
    CloseNpcWindow(m_nameInput);
    CloseNpcWindow(m_scriptPanel);
    m_classLookup = nullptr;
    m_nameInput = nullptr;
    m_scriptPanel = nullptr;
}

void CNpcEditor::SetSubmode(int32_t submode)
{
    m_submode = submode;
    if (m_view)
        m_view->SetModeText("%s", kNpcModeTexts[submode]);
}

int CNpcEditor::OnCommand(int32_t id)
{
    // Command ids and submodes run in the same order, so a subtraction maps one to the other:
    // kNpcCommandAdd + 2 becomes kNpcSubmodeAdd + 2.
    if (id >= kNpcCommandAdd && id <= kNpcCommandDelete) {
        // Ends a drag under way, which would otherwise resume on return to the move mode.
        m_moving = false;
        SetSubmode(id - kNpcCommandAdd + kNpcSubmodeAdd);
    }
    return 0;
}

void CNpcEditor::OnFrame()
{
    if (!m_view)
        return;
    m_view->Draw();
    m_view->DrawNpcs();
    if (m_submode >= kNpcSubmodeModify && m_selected >= 0)
        m_view->DrawNpcLabels(m_selected, kMapViewRed);
}

bool CNpcEditor::OnKey(const EditorKeyRecord& key)
{
    CEditorModule::OnKey(key);
    return true;
}

void CNpcEditor::PickNpcAt(int32_t x, int32_t y)
{
    // The selection is frozen while a script is open, since ConfirmScript writes to the NPC in
    // m_selected.
    if (m_scriptPanel)
        return;
    const CNpcList* npcs = GetNpcList();
    const int32_t wx = x + (m_view ? m_view->GetOriginX() : 0);
    const int32_t wy = y + (m_view ? m_view->GetOriginY() : 0);
    m_selected = -1;
    // One more than the radius, so with the strict comparison a distance of 10 is still picked and
    // 11 is not. Of NPCs equally near, the first in the list wins.
    int32_t best = kNpcPickRadius + 1;
    for (int32_t n = 0; n < npcs->GetCount(); ++n) {
        const int32_t d = ApproxDistance(npcs->GetNpc(n).x, npcs->GetNpc(n).y, wx, wy);
        if (d < best) {
            best = d;
            m_selected = n;
        }
    }
}

// Fills a new panel from the stored script and fixes m_selected to the NPC it belongs to. Nothing
// happens while a panel is open or when n is out of range.
void CNpcEditor::OpenScriptEditor(int32_t n)
{
    CNpcList* npcs = GetNpcList();
    if (m_scriptPanel || n < 0 || n >= npcs->GetCount())
        return;
    m_scriptPanel = new CTextEditPanel(OnScript, this, -1, 1);
    const CNpcTextBlock& block = npcs->GetNpcText(n);
    for (int32_t line = 0; line < block.GetLineCount(); ++line) {
        std::string text = block.GetLine(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        m_scriptPanel->AppendLine(text.c_str());
    }
    if (g_PlateManager)
        g_PlateManager->AddPlate(kEditorPlateLayer, m_scriptPanel, kNpcWindowX, kNpcWindowY, 0);
    m_selected = n;
}

// Code 1 asks for saving; other codes mean the panel is going, so the pointer is dropped.
void CNpcEditor::OnScript(void* data, int32_t code, intptr_t)
{
    auto* editor = static_cast<CNpcEditor*>(data);
    if (code == 1)
        editor->ConfirmScript();
    else
        editor->m_scriptPanel = nullptr;
}

// Reads the whole panel and checks it before the stored block is touched, so a rejected script
// leaves the old one intact.
void CNpcEditor::ConfirmScript()
{
    CNpcList* npcs = GetNpcList();
    if (!m_scriptPanel || m_selected < 0 || m_selected >= npcs->GetCount())
        return;
    std::vector<std::string> lines;
    for (int line = 0; line < m_scriptPanel->GetLineCount(); ++line) {
        const char* text = m_scriptPanel->GetLine(line);
        lines.emplace_back(text ? text : "");
    }
    // A script that would not read back as this one NPC stays in the panel.
    std::string why;
    if (!CheckNpcScript(lines, &why)) {
        ShowEditorMessage("The script is not saved: %s.", why.c_str());
        return;
    }
    CNpcTextBlock& block = npcs->GetNpcText(m_selected);
    block.Clear();
    for (const std::string& line : lines)
        block.AppendLine(line);
    npcs->Save();
    m_scriptPanel->Close();
}

// A negative value reports that the lookup is gone; otherwise value is the number of an agent.
void CNpcEditor::OnClassChosen(void* data, int32_t value, CLookupWindow*)
{
    auto* editor = static_cast<CNpcEditor*>(data);
    if (value < 0) {
        editor->m_classLookup = nullptr;
        return;
    }
    // The lookup lists the agents: the new NPC takes the chosen agent's class.
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(value) : nullptr;
    const CAgentClass* agentClass = agent ? agent->GetClass() : nullptr;
    // Agents and classes are numbered separately, so the class is found by name. This runs even
    // while the name window is open, so a new choice changes the class for the name being typed.
    editor->m_classIndex = agentClass ? g_AgentManager->FindClass(agentClass->name.c_str()) : -1;
    if (editor->m_classIndex < 0 || editor->m_nameInput || !g_PlateManager)
        return;
    editor->m_nameInput = new CInputWindow(OnNameEntered, editor, nullptr);
    g_PlateManager->AddPlate(kEditorPlateLayer, editor->m_nameInput, kNpcInputX, kNpcInputY, 0);
}

void CNpcEditor::OnNameEntered(void* data, int32_t result, const char* text)
{
    auto* editor = static_cast<CNpcEditor*>(data);
    if (result != 1 || !text || !*text) {
        editor->m_nameInput = nullptr;
        return;
    }
    if (!IsNpcNameWritable(text)) {
        ShowEditorMessage("The name \"%s\" cannot be written to npclist.dat.", text);
        return;
    }
    editor->m_name = text;
    // The place is that of the click that began the adding, not where the pointer is now.
    const int32_t n = GetNpcList()->AddNpcAt(editor->m_name.c_str(), editor->m_classIndex, editor->m_addX,
                                             editor->m_addY);
    if (n < 0) {
        ShowEditorMessage("The npc \"%s\" cannot be added.", text);
        return;
    }
    editor->m_selected = n;
    editor->OpenScriptEditor(n);
}

// Mouse positions are relative to the view; ox and oy turn them into world positions for storing,
// while PickNpcAt adds the origin itself.
void CNpcEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    CNpcList* npcs = GetNpcList();
    const int32_t ox = m_view ? m_view->GetOriginX() : 0;
    const int32_t oy = m_view ? m_view->GetOriginY() : 0;
    switch (m_submode) {
    case kNpcSubmodeAdd:
        // All three windows must be closed, or a further click would overwrite the position that
        // waits for a class and a name.
        if (mouse.leftPressed && !m_classLookup && !m_nameInput && !m_scriptPanel && g_PlateManager) {
            m_addX = mouse.x + ox;
            m_addY = mouse.y + oy;
            m_classLookup = new CLookupWindow(kLookupAgents, OnClassChosen, this);
            g_PlateManager->AddPlate(kEditorPlateLayer, m_classLookup, kNpcWindowX, kNpcWindowY, 0);
        }
        break;
    case kNpcSubmodeModify:
        if (m_scriptPanel)
            break;
        PickNpcAt(mouse.x, mouse.y);
        if (mouse.leftPressed && m_selected != -1)
            OpenScriptEditor(m_selected);
        break;
    case kNpcSubmodeMove:
        // No picking during a drag, so the NPC stays held even when another one is nearer.
        if (m_moving && m_selected >= 0 && m_selected < npcs->GetCount()) {
            NpcEntry& npc = npcs->GetNpc(m_selected);
            npc.x = mouse.x + ox;
            npc.y = mouse.y + oy;
            // The location list is written once, on release, not at each step of the drag;
            // location -1 means there is no entry to move.
            if (mouse.leftReleased) {
                m_moving = false;
                CLocationList* locations = g_LocationLists[kLocationStory];
                if (npc.location != -1 && locations) {
                    locations->SetPosition(npc.location, npc.x, npc.y);
                    if (SaveLocationList(locations) && m_view)
                        m_view->ShowMessage("%s: location saved to %s", npc.name.c_str(),
                                            locations->FilePath());
                }
            }
            break;
        }
        PickNpcAt(mouse.x, mouse.y);
        if (mouse.leftPressed && m_selected != -1)
            m_moving = true;
        break;
    case kNpcSubmodeDelete:
        PickNpcAt(mouse.x, mouse.y);
        if (mouse.leftPressed && m_selected != -1) {
            // Read before DeleteNpc, after which this index no longer names the same NPC.
            const int32_t location = npcs->GetNpc(m_selected).location;
            npcs->DeleteNpc(m_selected);
            m_selected = -1;
            npcs->Save();
            // The freed location name is written at once, not at the next edit.
            if (location != -1 && g_LocationLists[kLocationStory])
                SaveLocationList(g_LocationLists[kLocationStory]);
        }
        break;
    default: break;
    }
}

CEditorModule* MakeNpcEditor(CEditorMapView* view)
{
    return new CNpcEditor(view);
}
