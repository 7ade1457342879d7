/*
 * Runs an editor mode that works on object types through the object under the cursor. Mouse
 * handling picks that object and toggles its type in the export list, while keys open the property
 * dialog or a one-line prompt, or copy properties from one type to another. The dialog and the
 * prompt live on the editor's plate layer and report back through static callbacks that get the
 * editor as data, so it must outlive them. Type changes go into the object manager's records in
 * memory and reach disk only through a save.
 */
#include "editor/PropertyEditor.h"

#include "editor/CommandBar.h"
#include "editor/EdgeRules.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/LookupWindows.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "editor/ObjectTypeFiles.h"
#include "editor/PropertyDialog.h"
#include "editor/StateBar.h"
#include "graphics/ScreenText.h"
#include "objects/ObjectManager.h"
#include "plates/PlateManager.h"
#include "world/ObjectInstance.h"
#include "world/ObjectSemantics.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kPropertyModuleCommand = 4018;
constexpr int kPromptX = 320;
constexpr int kPromptY = 200;
constexpr int32_t kWorldWidthUnits = 0x8000;
constexpr uint16_t kExportMarkColour = 0xF800;

// A row without text is a separator. The last row must stay, because AddItems gets no count and
// needs kCommandTableEnd to find the end.
const TCommandTableRow kPropertyCommands[] = {
    {kCommandGroupExtra, "Generate Objects", kPropertyGenerateCommand},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Reload Export List", kPropertyReadListCommand},
    {kCommandGroupExtra, "Save Export List", kPropertySaveListCommand},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Export Properties", kPropertyExportCommand},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Save Parent Data", kPropertySaveParentsCommand},
    {0, nullptr, kCommandTableEnd},
};

// Gives null without an object manager or for a number outside 0 to ParentCount() - 1, so callers
// test the pointer instead of the range. The pointer leads into the manager's own record: writing
// through it changes the type for every object that uses it.
CParentObject* PropertyTypeRecord(int32_t type)
{
    if (!g_ObjectManager || type < 0 || type >= g_ObjectManager->ParentCount())
        return nullptr;
    return &g_ObjectManager->Parent(type);
}

const CMetaObject* PropertyMeta(int32_t meta)
{
    return g_MetaObjectList ? g_MetaObjectList->GetMetaObject(meta) : nullptr;
}

// The tallest sample sets the height of the row, with its Y and Z sizes added. Samples of 60 + 40
// and 30 + 50 give 100. Unknown numbers are skipped, and an empty list gives 0.
int32_t PropertyRowHeight(const std::vector<int32_t>& metas)
{
    int32_t height = 0;
    for (const int32_t meta : metas)
        if (const CMetaObject* object = PropertyMeta(meta))
            height = std::max(height, object->GetSizeY(false) + object->GetSizeZ(false));
    return height;
}

int32_t PropertyRowWidth(int32_t meta)
{
    const CMetaObject* object = PropertyMeta(meta);
    return object ? object->GetSizeX(false) + object->GetSizeZ(false) : 0;
}

// One row of samples; with wrap a sample that would pass the world's east
// edge starts a new row.
void PlacePropertyRow(const std::vector<int32_t>& metas, int32_t* y, bool wrap)
{
    // The row's y is moved down by its own height before anything is placed, so y is the lower
    // line of the samples and they extend up into the space just made. An empty list still moves y
    // by the gap.
    const int32_t height = PropertyRowHeight(metas);
    *y += height + kGenerateGap;
    int32_t x = kGenerateRowX;
    for (const int32_t meta : metas) {
        // The test is strict: at x = 32700 a sample 68 wide ends exactly at 32768 and stays, while
        // one 69 wide starts a new row. The new row is lower by the height of the tallest sample,
        // without the extra gap.
        if (wrap && x + PropertyRowWidth(meta) > kWorldWidthUnits) {
            *y += height;
            x = kGenerateRowX;
        }
        if (g_MetaObjectList)
            g_MetaObjectList->PlaceMetaObject(x, *y, 0, meta, false, false);
        x += PropertyRowWidth(meta) + kGenerateGap;
    }
}

} // namespace

CPropertyEditor::CPropertyEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("PROPERTY_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kPropertyModuleCommand, true);
        // The extra group is shared between modules, so it is emptied before this module's rows go
        // in, and again in the destructor.
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItems(kPropertyCommands);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Property Editor");
    ReadExportList();
    m_templates.Load(kPropertyTemplatesFile);
}

CPropertyEditor::~CPropertyEditor()
{
    // The plates go first, since both hold this editor as callback data and would otherwise call
    // into a destroyed object.
    ClosePlates();
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kPropertyModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
}

void CPropertyEditor::ClosePlates()
{
    if (m_dialog)
        m_dialog->Close();
    if (m_input)
        m_input->Close();
    // The fields are cleared by the callbacks, not here. One that is still set means its plate has
    // not reported back yet, so the plate manager gets one pass to finish the closing now.
    if ((m_dialog || m_input) && g_PlateManager)
        g_PlateManager->Update(0);
}

int CPropertyEditor::OnCommand(int32_t id)
{
    switch (id) {
    case kPropertyGenerateCommand: GenerateObjects(); return 0;
    case kPropertyReadListCommand: ReadExportList(); return 0;
    case kPropertySaveListCommand: SaveExportList(); return 0;
    case kPropertyExportCommand: ExportProperties(); return 0;
    case kPropertySaveParentsCommand:
        if (g_ObjectManager)
            SaveObjectTypes(*g_ObjectManager);
        return 0;
    default: return CEditorModule::OnCommand(id);
    }
}

bool CPropertyEditor::ReadExportList()
{
    return m_exportList.Load(kExportListFile);
}

bool CPropertyEditor::SaveExportList()
{
    return m_exportList.Save(kExportListFile);
}

bool CPropertyEditor::ExportProperties()
{
    // The leading :: is needed: without it the name would mean this method, which hides the free
    // function that does the work.
    return g_ObjectManager && ::ExportProperties(*g_ObjectManager, m_exportList, kPropertyExportFile);
}

void CPropertyEditor::ToggleDialog()
{
    if (m_dialog) {
        m_dialog->Close();
        if (g_PlateManager)
            g_PlateManager->Update(0);
        return;
    }
    // The last argument makes the dialog edit the type and keep no instance. With nothing picked
    // it opens on type 0.
    m_dialog = new CPropertyDialog(m_pickedObject, DialogClosed, this, true);
    int32_t x = 0;
    int32_t y = 0;
    GetEditorWindowPos(kEditorWindowPersistKey, kPropertyDialogWindowId, 1, 0, &x, &y);
    if (g_PlateManager) {
        g_PlateManager->AddPlate(kEditorPlateLayer, m_dialog, x, y, 0);
    } else {
        // Without a plate manager nobody would take the dialog over, so it is deleted here. Its
        // destructor calls DialogClosed, which writes m_dialog during the delete; the local copy
        // keeps the deleted pointer apart from that field.
        CPropertyDialog* dialog = m_dialog;
        delete dialog;
        m_dialog = nullptr;
    }
}

// Callers must have a picked object and no open prompt, as m_pickedObject is read unchecked and
// m_input is overwritten.
void CPropertyEditor::OpenPrompt(EPrompt kind, const char* prompt, const char* text)
{
    TInputCallback callback = kind == EPrompt::kName    ? NameEntered
                              : kind == EPrompt::kValue ? ValueEntered
                                                        : WeightEntered;
    m_input = new CInputWindow(callback, this, prompt);
    m_input->SetText(text);
    // The type is remembered by number because the cursor may pick another object, or none, while
    // the prompt is open. The answer then still goes to the type the prompt was opened for.
    m_promptType = m_pickedObject->parent;
    if (g_PlateManager) {
        g_PlateManager->AddPlate(kEditorPlateLayer, m_input, kPromptX, kPromptY, 0);
    } else {
        CInputWindow* input = m_input;
        delete input;
        m_input = nullptr;
    }
}

bool CPropertyEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key))
        return true;
    if (!key.down)
        return false;
    // With an object picked, Ctrl combinations count as handled and do nothing here, so Ctrl+V
    // does not paste properties as a plain V would.
    if (key.ctrl && m_pickedObject)
        return true;
    CParentObject* record = m_pickedObject ? PropertyTypeRecord(m_pickedObject->parent) : nullptr;
    char text[32];
    switch (key.key) {
    case ' ': ToggleDialog(); return true;
    case 'R':
        if (record && !m_input) {
            char name[kParentNameSize];
            // The whole fixed-size field is copied and its last byte forced to 0, so a name that
            // fills the field without a terminator still gives a valid string.
            std::memcpy(name, record->name, sizeof name);
            name[kParentNameSize - 1] = 0;
            OpenPrompt(EPrompt::kName, "name of the object", name);
        }
        return true;
    case 'A':
        if (record && !m_input) {
            std::snprintf(text, sizeof text, "%d", GetObjectSemantic(record->defaults, kSemValue));
            OpenPrompt(EPrompt::kValue, "new value", text);
        }
        return true;
    case 'W':
        if (record && !m_input) {
            std::snprintf(text, sizeof text, "%d", int(record->weight));
            OpenPrompt(EPrompt::kWeight, "new weight", text);
        }
        return true;
    case 'C':
        if (m_pickedObject) {
            // Only the type's number is kept. V reads the record at the time of pasting, so
            // changes made to the source type in between are pasted too.
            m_copiedType = m_pickedObject->parent;
            if (m_view)
                m_view->ShowMessage("%s", "Properties copied");
        } else if (m_view) {
            m_view->ShowMessage("%s", "Please highlight an object first!");
        }
        return true;
    case 'V':
        if (m_copiedType == -1) {
            if (m_view)
                m_view->ShowMessage("%s", "No properties copied");
        } else if (m_pickedObject) {
            // The type is changed first, because RefreshInstance builds the object's semantics
            // from the new defaults. Only the picked object is refreshed; others of the type keep
            // theirs and get the M mark where they differ. Pasting a type onto itself copies
            // nothing but still refreshes the object.
            CopyProperties(m_copiedType, m_pickedObject->parent);
            RefreshInstance(m_pickedObject);
            if (m_view)
                m_view->ShowMessage("Properties from %d applied", int(m_copiedType));
        } else if (m_view) {
            m_view->ShowMessage("%s", "Please highlight an object first!");
        }
        return true;
    default: return false;
    }
}

void CPropertyEditor::DialogClosed(void* data, int32_t, intptr_t)
{
    static_cast<CPropertyEditor*>(data)->m_dialog = nullptr;
}

void CPropertyEditor::NameEntered(void* data, int32_t result, const char* text)
{
    auto* editor = static_cast<CPropertyEditor*>(data);
    // Cleared before any return, so that a cancelled prompt also lets the next one open. The other
    // two prompt callbacks do the same.
    editor->m_input = nullptr;
    CParentObject* record = PropertyTypeRecord(editor->m_promptType);
    if (result != 1 || !record || !text)
        return;
    // strncpy fills at most kParentNameSize - 1 bytes, so a longer text is cut. The memset leaves
    // the last byte 0, which keeps the name terminated.
    std::memset(record->name, 0, sizeof record->name);
    std::strncpy(record->name, text, kParentNameSize - 1);
}

void CPropertyEditor::ValueEntered(void* data, int32_t result, const char* text)
{
    auto* editor = static_cast<CPropertyEditor*>(data);
    editor->m_input = nullptr;
    CParentObject* record = PropertyTypeRecord(editor->m_promptType);
    if (result != 1 || !record || !text)
        return;
    // -1 stands for no value and removes the semantic instead of storing it. Text that does not
    // begin with a number reads as 0, and "12x" reads as 12.
    const int value = int(std::strtol(text, nullptr, 10));
    if (value == -1)
        RemoveObjectSemantic(record->defaults, kSemValue);
    else
        SetObjectSemantic(record->defaults, kSemValue, value);
}

void CPropertyEditor::WeightEntered(void* data, int32_t result, const char* text)
{
    auto* editor = static_cast<CPropertyEditor*>(data);
    editor->m_input = nullptr;
    CParentObject* record = PropertyTypeRecord(editor->m_promptType);
    if (result != 1 || !record || !text)
        return;
    record->weight = int32_t(std::strtol(text, nullptr, 10));
}

void CPropertyEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    // Picking comes before the click is looked at, so the click acts on what is under the cursor
    // now. It toggles the type, so all objects of that type gain or lose the export mark; the
    // list's file changes only with the save command.
    PickObjectAtCursor();
    if (!mouse.leftPressed || !m_pickedObject)
        return;
    const int32_t type = m_pickedObject->parent;
    if (m_exportList.Contains(type))
        m_exportList.Remove(type);
    else
        m_exportList.Add(type);
}

void CPropertyEditor::OnFrame()
{
    if (!m_view)
        return;
    // The map is drawn first, as the marks and the cube of the picked object have to lie on top of
    // it.
    m_view->Draw();
    DrawMarks();
    if (m_pickedObject)
        m_view->DrawObjectCube(m_pickedObject, kViewWhite);
}

void CPropertyEditor::DrawMarks()
{
    if (!g_ObjectManager || !m_view)
        return;
    // Instance positions are relative to the world's view origin, while drawing is relative to the
    // map view's. With origins 1000 and 900 the offset is 100, so an instance at 50 is drawn at
    // 150 plus its cube's x0.
    const int32_t ox = (g_World ? g_World->ViewOriginX() : 0) - m_view->GetOriginX();
    const int32_t oy = (g_World ? g_World->ViewOriginY() : 0) - m_view->GetOriginY();
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
        const CObjectInstance* instance = g_ObjectManager->Instance(i);
        const CParentObject* record = instance ? PropertyTypeRecord(instance->parent) : nullptr;
        if (!record)
            continue;
        const ImageCube cube = GetObjectImageCube(instance->parent);
        const int32_t x = cube.x0 + instance->x + ox;
        const int32_t y = cube.y0 + instance->y + oy;
        // Room for both letters and the terminator: an exported type whose object differs from the
        // defaults shows "XM".
        char marks[3] = {};
        int n = 0;
        if (m_exportList.Contains(instance->parent)) {
            m_view->DrawBox(x, y, cube.width, cube.depth / 2, kExportMarkColour);
            marks[n++] = 'X';
        }
        // A byte comparison of the whole structure, so a single differing number is enough for the
        // mark.
        if (std::memcmp(&instance->semantics, &record->defaults, sizeof(ObjectSemantics)) != 0)
            marks[n++] = 'M';
        if (n)
            ScreenPrintfAt(x, y + 2, 0, "%s", marks);
    }
}

void CPropertyEditor::CopyProperties(int32_t from, int32_t to)
{
    if (from == -1 || to == -1 || from == to)
        return;
    const CParentObject* source = PropertyTypeRecord(from);
    CParentObject* target = PropertyTypeRecord(to);
    if (!source || !target)
        return;
    // Name and other fields stay with the target; just these five properties are taken over.
    target->defaults = source->defaults;
    target->weight = source->weight;
    target->flags = source->flags;
    target->objectClass = source->objectClass;
    target->tradePriority = source->tradePriority;
}

void CPropertyEditor::RefreshInstance(CObjectInstance* instance)
{
    const CParentObject* record = instance ? PropertyTypeRecord(instance->parent) : nullptr;
    if (!record)
        return;
    // The object's external record is read first, so that the numbers merged with the new defaults
    // are the stored ones. No check of the manager is needed, since a record was found through it.
    g_ObjectManager->ReadExternalInfo(instance);
    const ObjectSemantics refreshed = WithOwnNumbers(record->defaults, instance->semantics);
    // A result that does not fit is dropped before anything is written, leaving the object with
    // the semantics just read.
    if (!SemanticsFit(refreshed.values, refreshed.mask))
        return;
    instance->semantics = refreshed;
    const int32_t ox = g_World ? g_World->ViewOriginX() : 0;
    const int32_t oy = g_World ? g_World->ViewOriginY() : 0;
    if (g_World)
        g_World->UpdateObject(kUpdateRewrite, ox, oy, instance, false);
    // The record takes world coordinates, so the view origin is added to the instance's relative
    // position. The final read brings the instance in line with what was stored.
    g_ObjectManager->StoreExternalInfo(instance->externalIndex, instance->semantics, ox + instance->x,
                                       oy + instance->y, instance->height, instance->parent);
    g_ObjectManager->ReadExternalInfo(instance);
}

void CPropertyEditor::GenerateObjects()
{
    // One y runs through all three sources, so each row lands below the one before. Every run
    // starts again at kGenerateStartY and places at the same coordinates.
    int32_t y = kGenerateStartY;
    if (NatureGroups)
        for (int32_t g = 0; g < NatureGroups->GetCount(); ++g) {
            std::vector<int32_t> metas;
            for (int32_t e = 0; e < NatureGroups->GetEntryCount(g); ++e)
                metas.push_back(NatureGroups->GetEntryValue(g, e));
            PlacePropertyRow(metas, &y, false);
        }
    if (TorchList) {
        std::vector<int32_t> metas;
        for (int32_t n = 0; n < TorchList->GetCount(); ++n)
            metas.push_back(TorchList->GetMetaIndex(n));
        // The torches form a single list and may wrap at the world's edge; nature groups and edge
        // rules get one unwrapped row each.
        PlacePropertyRow(metas, &y, true);
    }
    for (int32_t t = 0; t < g_EdgeRules.GetCount(); ++t) {
        std::vector<int32_t> metas;
        for (int32_t e = 0; e < g_EdgeRules.GetElementCount(t); ++e)
            metas.push_back(g_EdgeRules.GetElementMeta(t, e));
        PlacePropertyRow(metas, &y, false);
    }
}
