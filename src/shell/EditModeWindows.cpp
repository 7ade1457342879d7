// The editor's windows as the edit mode opens them: the NPC chooser (F2),
// the tool box (F3) with the general commands and the file open dialog
// behind its buttons, the object property form (F4) and the meta-object
// check ('K'). Each window runs as the edit mode's dialogs do: the game
// loop waits in nested frames until it closes.
#include "shell/EditMode.h"

#include "core/ShellState.h"
#include "editor/EditDialogs.h"
#include "editor/EditorData.h"
#include "editor/FileOpenDialog.h"
#include "editor/MetaIntegrityCheck.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "editor/OlderEditorWindows.h"
#include "objects/ObjectManager.h"
#include "world/ObjectInstance.h"
#include "world/ParentObject.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The tool box's buttons.
enum : int32_t {
    kToolObjectsOrTiles = 1,
    kToolOverview = 2,
    kToolCommands = 3,
    kToolFiles = 4,
};

// A window that tells the waiting edit mode when it goes.
template <class Window>
class TWaitedWindow final : public Window {
public:
    template <class... Args>
    explicit TWaitedWindow(bool* gone, Args&&... args) : Window(std::forward<Args>(args)...), m_gone(gone)
    {
    }
    ~TWaitedWindow() override { *m_gone = true; }

private:
    bool* m_gone;
};

// A window in the middle of the screen, waited for.
void RunCentred(CPlate* window, int width, int height, const bool* gone)
{
    RunEditorWindow(window, (g_ScreenWidth - width) / 2, (g_ScreenHeight - height) / 2, gone);
}

struct TToolChoice {
    CPlate* box = nullptr;
    int32_t button = 0;
};

// A button of the tool box: the box closes and the edit mode acts once it
// has gone.
void ToolPressed(void* data, int32_t button, intptr_t)
{
    auto* choice = static_cast<TToolChoice*>(data);
    choice->button = button;
    if (choice->box)
        choice->box->Close();
}

bool SameSemantics(const ObjectSemantics& a, const ObjectSemantics& b)
{
    return a.mask == b.mask && std::memcmp(a.values, b.values, sizeof a.values) == 0;
}

bool SameParent(const CParentObject& a, const CParentObject& b)
{
    uint8_t first[kParentRecordSize];
    uint8_t second[kParentRecordSize];
    WriteParentRecord(a, first);
    WriteParentRecord(b, second);
    return std::memcmp(first, second, sizeof first) == 0;
}

} // namespace

void CEditMode::ChooseNpc()
{
    const int npc = ShowSelectNpcDialog();
    if (npc >= 0)
        m_npcIndex = npc;
}

void CEditMode::OpenToolBox()
{
    TToolChoice choice;
    bool gone = false;
    auto* box = new TWaitedWindow<CEditorToolBox>(&gone, &choice, ToolPressed);
    choice.box = box;
    RunCentred(box, kEditorToolBoxWidth, kEditorToolBoxHeight, &gone);
    switch (choice.button) {
    case kToolObjectsOrTiles: SetMode(m_mode == kEditModeObjects ? kEditModeTiles : kEditModeObjects); break;
    case kToolOverview:
        if (!m_overviewOn)
            ToggleOverviewBuffer();
        break;
    case kToolCommands: OpenGeneralCommands(); break;
    case kToolFiles: OpenFileDialog(); break;
    default: break;
    }
}

void CEditMode::OpenGeneralCommands()
{
    if (m_generalCommandsOpen)
        return;
    m_generalCommandsOpen = 1;
    bool gone = false;
    auto* window = new TWaitedWindow<CGeneralEditCommandsDlg>(&gone, &m_generalCommandsOpen);
    RunCentred(window, kGeneralEditCommandsWidth, kGeneralEditCommandsHeight, &gone);
}

void CEditMode::OpenFileDialog()
{
    bool gone = false;
    auto* dialog = new TWaitedWindow<CFileOpenDialog>(&gone);
    RunCentred(dialog, kFileOpenDialogWidth, kFileOpenDialogHeight, &gone);
}

void CEditMode::EditPickedProperties()
{
    CObjectInstance* instance = PickedInstance();
    if (m_mode != kEditModeObjects || !instance || instance->parent >= g_ObjectManager->ParentCount())
        return;
    g_ObjectManager->ReadExternalInfo(instance);
    // The form edits copies; OK writes them, and what changed is stored.
    ObjectSemantics semantics = instance->semantics;
    CParentObject parent = g_ObjectManager->Parent(instance->parent);
    bool gone = false;
    auto* dialog = new TWaitedWindow<CObjectPropertyDialog>(&gone);
    dialog->Show(&semantics, &parent);
    RunCentred(dialog, kObjectPropertyWidth, kObjectPropertyHeight, &gone);
    // The instance may have left the loaded window while the form was open.
    instance = PickedInstance();
    if (!instance)
        return;
    if (!SameParent(parent, g_ObjectManager->Parent(instance->parent))) {
        g_ObjectManager->Parent(instance->parent) = parent;
        g_ObjectManager->SaveParents();
    }
    if (!SameSemantics(semantics, instance->semantics)) {
        instance->semantics = semantics;
        RewritePicked(instance);
        g_ObjectManager->ReadExternalInfo(instance);
    }
}

void CEditMode::CheckPickedMetaObject()
{
    const CObjectInstance* instance = PickedInstance();
    if (m_mode != kEditModeObjects || !instance || instance->externalIndex < 0)
        return;
    // The meta objects of the editor's rule file, read on the first check.
    if (!g_MetaObjectList) {
        MakeMetaObjectTables();
        m_madeMetaTables = true;
        LoadEditorData();
    }
    bool member = false;
    for (int32_t n = 0; n < g_MetaObjectList->GetCount(); ++n)
        member = member || (g_MetaObjectList->GetMetaObject(n) &&
                            g_MetaObjectList->GetMetaObject(n)->HasType(instance->parent));
    CMetaIntegrityCheck check;
    char text[160];
    if (check.CheckObject(instance->externalIndex)) {
        const char* name = check.Candidates().front()->GetName();
        std::snprintf(text, sizeof text, "Meta check: object %d stands in an incomplete meta object (%s)",
                      int(instance->externalIndex), name ? name : "unnamed");
    } else if (member) {
        std::snprintf(text, sizeof text, "Meta check: object %d stands in a complete meta object",
                      int(instance->externalIndex));
    } else {
        std::snprintf(text, sizeof text, "Meta check: object %d is part of no meta object",
                      int(instance->externalIndex));
    }
    m_metaCheck = text;
}

void CEditMode::FreeMetaTables()
{
    if (!m_madeMetaTables)
        return;
    m_madeMetaTables = false;
    DeleteMetaObjectTables();
}
