/*
 * Runs a dialog model as a plate on the editor's layer and returns once the wait is over.
 * RunEditDialog fills the model, builds the plate and waits in nested frames until the model ends
 * or the plate is destroyed. A click, a moved list selection or a released key goes the same way
 * round: widget values are read into the model, the model acts, and the plate then closes or shows
 * the model again. m_busy holds off input while a command runs, since a command may open another
 * dialog and run frames of its own.
 */
#include "editor/EditDialogPlate.h"

#include "editor/EditDialogModel.h"
#include "editor/EditDialogs.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMStaticControl.h"
#include "plates/EditorListBox.h"
#include "plates/PlateManager.h"
#include "core/ShellState.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

// The sizes centre the plate and lay it out; RunEditDialog opens no template that is missing here.
constexpr TEditDialogLayout kEditDialogLayouts[] = {
    {"INVENTORYLIST_DIALOG", 373, 329}, {"INVENTORY_DIALOG", 580, 374}, {"SEMAEDIT_DIALOG", 638, 378},
    {"LOCATION", 373, 329},             {"REGION", 373, 329},           {"SELECTNPC", 373, 329},
};

std::string EditDialogControlName(char prefix, int id)
{
    return prefix + std::to_string(id);
}

// What the wait condition looks at; both pointers must stay valid until RunModalPlate returns.
struct TEditDialogWait {
    CEditDialogModel* model;
    const bool* gone;
};

bool EditDialogFinished(void* data)
{
    const auto* wait = static_cast<const TEditDialogWait*>(data);
    // The plate can be destroyed without the model having ended, so either one ends the wait.
    return *wait->gone || wait->model->Ended();
}

// Dialogs opened over another stand a little lower and to the right.
constexpr int kEditDialogNestOffset = 24;

// The plate on the editor's layer until finished(data) holds; only the
// editor's layers show (and take input) meanwhile, the game's come back as
// they were. A plate not yet gone when the frames end is taken away: it may
// refer to the caller's data.
void RunModalPlate(CPlate* plate, int x, int y, bool (*finished)(void*), void* data, const bool* gone)
{
    bool visible[kPlateLayerCount];
    for (int layer = 0; layer < kPlateLayerCount; ++layer)
        visible[layer] = g_PlateManager->IsLayerVisible(layer);
    g_PlateManager->ShowEditorLayers();
    g_PlateManager->AddPlate(kEditorPlateLayer, plate, x, y, 0);
    g_EditDialogHooks.runModalFrames(finished, data);
    if (!*gone) {
        // The plate manager may have gone during the frames, so it is tested again here and below.
        // A plate found on the layer is removed through the manager; one that is not there is
        // deleted directly.
        bool placed = false;
        for (int n = 0; g_PlateManager && n < g_PlateManager->PlateCount(kEditorPlateLayer); ++n)
            placed = placed || g_PlateManager->PlateAt(kEditorPlateLayer, n) == plate;
        if (placed)
            g_PlateManager->RemovePlate(kEditorPlateLayer, plate);
        else
            delete plate;
    }
    if (g_PlateManager)
        for (int layer = 0; layer < kPlateLayerCount; ++layer)
            g_PlateManager->SetLayerVisible(layer, visible[layer] ? 1 : 0);
}

} // namespace

TEditDialogHooks g_EditDialogHooks;

int RunEditDialog(CEditDialogModel& model, CPlate* host)
{
    // Init comes first because the plate's constructor copies the model's values into the widgets.
    // It has therefore run even when kEditDialogMissing is returned.
    model.Init();
    if (!g_PlateManager || !FindEditDialogLayout(model.TemplateName()))
        return kEditDialogMissing;
    auto* plate = new CEditDialogPlate(model);
    // A known size does not mean that the layout was built, so the plate is asked as well.
    if (!plate->HasLayout()) {
        delete plate;
        return kEditDialogMissing;
    }
    const TEditDialogLayout* layout = FindEditDialogLayout(model.TemplateName());
    // A 373 by 329 plate on a 1024 by 768 screen lands at 325, 219, or at 349, 243 when it has a
    // host.
    int x = (g_ScreenWidth - layout->width) / 2;
    int y = (g_ScreenHeight - layout->height) / 2;
    if (host) {
        x += kEditDialogNestOffset;
        y += kEditDialogNestOffset;
    }
    // The plate's destructor sets this through the pointer, so the plate must not outlast this
    // call.
    bool gone = false;
    plate->SetGoneFlag(&gone);
    TEditDialogWait wait{&model, &gone};
    // The plate goes with the wait: it refers to the model.
    RunModalPlate(plate, x, y, EditDialogFinished, &wait, &gone);
    // When the frames stop before the model has ended, the result is the same as for the close
    // box.
    return model.Ended() ? model.Result() : kEditDialogClosed;
}

// Takes over the window: without a plate manager it is deleted at once. The caller must see to it
// that *gone becomes true when the window is destroyed, since the wait tests nothing else and a
// stale false would have the window taken away twice.
void RunEditorWindow(CPlate* window, int x, int y, const bool* gone)
{
    if (!g_PlateManager) {
        delete window;
        return;
    }
    RunModalPlate(window, x, y, [](void* data) { return *static_cast<const bool*>(data); },
                  const_cast<bool*>(gone), gone);
}

const TEditDialogLayout* FindEditDialogLayout(const char* templateName)
{
    for (const TEditDialogLayout& layout : kEditDialogLayouts)
        if (templateName && std::strcmp(layout.templateName, templateName) == 0)
            return &layout;
    return nullptr;
}

CEditDialogPlate::CEditDialogPlate(CEditDialogModel& model) : m_model(model)
{
    SetName(model.TemplateName());
    const TEditDialogLayout* layout = FindEditDialogLayout(model.TemplateName());
    if (!layout)
        return;
    // Lists and button handlers are registered before Assemble, so that they are in place when the
    // layout is built.
    std::map<int, CEditorListBox*> lists;
    for (const TEditDialogControlEntry& control : model.Controls()) {
        if (control.kind == EEditDialogControl::kList) {
            auto* list = new CEditorListBox;
            list->SetName(EditDialogControlName('l', control.id).c_str());
            lists[control.id] = list;
            RegisterWidget(control.id, list);
        } else if (control.kind == EEditDialogControl::kButton) {
            RegisterHandler(control.id, OnButton, this, control.id);
        }
    }
    RegisterHandler(kEditDialogCloseBox, OnButton, this, kEditDialogCloseBox);
    Assemble(kEditDialogLayoutFile, model.TemplateName(), layout->width, layout->height);
    // A list the layout did not take stays ours.
    for (const auto& [id, list] : lists) {
        // Only lists the form holds enter m_lists, so List and Update never reach a deleted one.
        if (m_inner && FormHolds(list))
            m_lists[id] = list;
        else
            delete list;
    }
    model.SetHost(this);
    Show();
}

CEditDialogPlate::~CEditDialogPlate()
{
    // If the model has been given another host since, that pointer is left alone.
    if (m_model.Host() == this)
        m_model.SetHost(nullptr);
    if (m_gone)
        *m_gone = true;
    DeleteInnerPlate();
}

CEditorListBox* CEditDialogPlate::List(int id) const
{
    const auto it = m_lists.find(id);
    return it == m_lists.end() ? nullptr : it->second;
}

void CEditDialogPlate::Show()
{
    for (const TEditDialogControlEntry& control : m_model.Controls()) {
        switch (control.kind) {
        case EEditDialogControl::kCheckBox:
            if (auto* box = Find<CBMCheckBoxControl>(EditDialogControlName('c', control.id).c_str()))
                box->SetChecked(m_model.IsChecked(control.id) ? 1 : 0);
            break;
        case EEditDialogControl::kEdit:
            // An edit that already shows the model's text is not touched.
            if (auto* edit = Find<CBMEditControl>(EditDialogControlName('e', control.id).c_str()))
                if (m_model.Text(control.id) != edit->GetText())
                    edit->SetText(m_model.Text(control.id).c_str());
            break;
        case EEditDialogControl::kList:
            if (CEditorListBox* list = List(control.id)) {
                list->Clear();
                const std::vector<std::string>& lines = m_model.Lines(control.id);
                // Each item's value is its line index, which lets the model's selection be looked
                // up as a value below.
                for (size_t n = 0; n < lines.size(); ++n)
                    list->AddItem(lines[n].c_str(), int32_t(n));
                list->SelectValue(m_model.Selection(control.id));
            }
            break;
        case EEditDialogControl::kButton: break;
        }
    }
    if (auto* title = Find<CBMStaticControl>("title_control"))
        title->SetText(m_model.Title().c_str());
}

// A control without a widget in the layout is skipped, so the model keeps the value it had.
void CEditDialogPlate::ReadBack()
{
    for (const TEditDialogControlEntry& control : m_model.Controls()) {
        switch (control.kind) {
        case EEditDialogControl::kCheckBox:
            if (auto* box = Find<CBMCheckBoxControl>(EditDialogControlName('c', control.id).c_str()))
                m_model.SetChecked(control.id, box->IsChecked() != 0);
            break;
        case EEditDialogControl::kEdit:
            if (auto* edit = Find<CBMEditControl>(EditDialogControlName('e', control.id).c_str()))
                m_model.SetText(control.id, edit->GetText());
            break;
        case EEditDialogControl::kList:
            if (CEditorListBox* list = List(control.id))
                m_model.Select(control.id, list->SelectedIndex());
            break;
        case EEditDialogControl::kButton: break;
        }
    }
}

// The read-back comes before the command so that the model acts on what the user has just typed or
// ticked. A command arriving while another runs is dropped, not queued.
void CEditDialogPlate::RunCommand(int id, int code)
{
    if (m_model.Ended() || m_busy)
        return;
    ReadBack();
    m_busy = true;
    if (id == kEditDialogCloseBox)
        m_model.CloseBox();
    else
        m_model.Command(id, code);
    m_busy = false;
    if (m_model.Ended())
        Close();
    else
        Show();
}

void CEditDialogPlate::OnButton(void* data, int, intptr_t value)
{
    // The value is the control id given when the handler was registered.
    static_cast<CEditDialogPlate*>(data)->RunCommand(int(value), kEditDialogClicked);
}

void CEditDialogPlate::Update(int ticked)
{
    CEditorWindow::Update(ticked);
    if (IsClosing() || m_model.Ended())
        return;
    // A list whose selection moved tells the model.
    for (const auto& [id, list] : m_lists) {
        if (list->SelectedIndex() != m_model.Selection(id)) {
            RunCommand(id, kEditDialogSelectionChanged);
            break;
        }
    }
}

int CEditDialogPlate::MouseMove(int x, int y)
{
    return m_busy ? 0 : CEditorWindow::MouseMove(x, y);
}

int CEditDialogPlate::MouseDown(int button, int x, int y)
{
    return m_busy ? 0 : CEditorWindow::MouseDown(button, x, y);
}

int CEditDialogPlate::MouseUp(int button, int held, int x, int y)
{
    return m_busy ? 0 : CEditorWindow::MouseUp(button, held, x, y);
}

int CEditDialogPlate::KeyDown(int virtualKey, int modifiers)
{
    return m_busy ? 0 : CEditorWindow::KeyDown(virtualKey, modifiers);
}

int CEditDialogPlate::Char(int character, intptr_t lParam)
{
    return m_busy ? 0 : CEditorWindow::Char(character, lParam);
}

int CEditDialogPlate::KeyUp(int virtualKey, int modifiers)
{
    if (m_busy)
        return 0;
    // The widgets get the key first, so the read-back sees their values after it.
    const int used = CEditorWindow::KeyUp(virtualKey, modifiers);
    if (!IsClosing() && !m_model.Ended()) {
        ReadBack();
        m_model.KeyUp(virtualKey);
        if (m_model.Ended())
            Close();
        else
            Show();
    }
    // The key counts as used even when no widget took it; only a busy plate lets it pass.
    return used ? used : 1;
}
