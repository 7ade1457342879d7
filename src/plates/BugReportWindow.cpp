/*
 * Puts a bug-report form and a list of filed reports on screen, both built from one layout and
 * both working through g_BugReportMan. The report window writes its screenshot while it is being
 * constructed, gathers the typed text, and on submit first has the manager create a report, then
 * fills in the rest and saves it again. The list window keeps a plain pointer to the chosen
 * report, which the manager owns, so that pointer must be dropped before the reports are scanned
 * again. Layout controls are looked up by name when needed, and most uses allow for one that is
 * absent.
 */
#include "plates/BugReportWindow.h"

#include "core/Memory.h"
#include "graphics/Font.h"
#include "graphics/ImageFiles.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Targa.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMScrollBarControl.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"

#include <utility>

namespace {

constexpr int kReportTab = 9;
constexpr char kReporterField[] = "reporter_text";
constexpr char kTitleField[] = "title_text";
constexpr char kScrollWidget[] = "scroll_widget";
constexpr char kScreenshotBox[] = "screenshot";
constexpr char kSaveGameBox[] = "savegame";
// A press there misses every field, which takes a field's click focus away.
constexpr int kNowhere = -100000;

// The game's picture behind a menu as "capture\screenshot.jpg"; false
// when there is none.
bool WriteGameShot()
{
    // An empty path means no menu covers a game; the caller then captures the live screen instead.
    // The same happens when the Targa cannot be loaded.
    const std::string path = g_BugReportHooks.gameShot();
    uint8_t* pixels = nullptr;
    int width = -1;
    int height = -1;
    if (path.empty() || !LoadTarga(&pixels, &width, &height, path.c_str()) || !pixels)
        return false;
    // Blue, green, red to red, green, blue.
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        std::swap(pixels[3 * i], pixels[3 * i + 2]);
    // The folder is made first because the picture is written into it.
    GameMakeFolder("capture");
    WriteJpegFile((std::string(kBugReportShot) + ".jpg").c_str(), pixels, width, height);
    // The pixel buffer from LoadTarga belongs to this function, unlike the screen capture below,
    // whose smart pointer frees itself.
    MemFree(pixels);
    return true;
}

// The screen, or the game behind a menu, as "capture\screenshot.jpg".
void WriteReportScreenshot()
{
    // The stored game picture comes first, since with a menu open the live screen would show the
    // menu rather than the game.
    if (WriteGameShot())
        return;
    VorskedSurface* surface = g_VorskedSurface;
    if (!surface)
        return;
    // The surface stays locked only while its pixels are read, and is unlocked before the result
    // is tested so that a failed capture does not leave it locked.
    surface->Lock();
    int32_t width = 0;
    int32_t height = 0;
    const auto picture = CaptureScreen24(&width, &height);
    surface->Unlock();
    if (!picture)
        return;
    GameMakeFolder("capture");
    WriteJpegFile((std::string(kBugReportShot) + ".jpg").c_str(), picture.get(), width, height);
}

} // namespace

// An instance index outside the manager's range, -1 included, leaves m_object without a type. The
// report is then filed without an object.
CBugReportWindow::CBugReportWindow(int32_t instance) : m_edit(new CEditorTextEdit)
{
    SetName("BugReportWindow");
    if (instance >= 0 && g_ObjectManager && instance < g_ObjectManager->InstanceCount())
        m_object = CReportObjectRef::FromInstance(g_ObjectManager->Instance(instance));
    // Taken before the form is assembled, so this window cannot appear in its own screenshot.
    WriteReportScreenshot();
    m_edit->SetName("description");
    // The edit and the two handlers are registered before Assemble, which builds the form that
    // refers to them by number.
    RegisterWidget(kEditObject, m_edit);
    RegisterHandler(kSubmitCallback, OnSubmit, this, 0);
    RegisterHandler(kCloseCallback, OnClose, this, 0);
    Assemble(kBugReportLayout, "BugReportWindow", kBugReportWidth, kBugReportHeight);
    // Exactly one owner must free the edit: the form if it took the widget, otherwise m_ownEdit.
    // m_edit stays a plain pointer in both cases.
    if (!FormHolds(m_edit))
        m_ownEdit.reset(m_edit);
    // The hosts centre the window by its size.
    m_width = kBugReportWidth;
    m_height = kBugReportHeight;
    for (const char* name : {kReporterField, kTitleField})
        if (CBMEditControl* field = Field(name))
            field->SetText("");
    if (auto* bar = Find<CBMScrollBarControl>(kScrollWidget))
        m_edit->m_scrollBar = bar;
    SetFocus(kFocusReporter);
}

CBugReportWindow::~CBugReportWindow()
{
    // Runs while m_ownEdit is still alive, because members are destroyed only after the
    // destructor's body.
    DeleteInnerPlate();
}

CBMEditControl* CBugReportWindow::Field(const char* name) const
{
    return Find<CBMEditControl>(name);
}

CBMCheckBoxControl* CBugReportWindow::Box(const char* name) const
{
    return Find<CBMCheckBoxControl>(name);
}

std::string CBugReportWindow::Reporter() const
{
    const CBMEditControl* field = Field(kReporterField);
    return field ? field->GetText() : "";
}

std::string CBugReportWindow::Title() const
{
    const CBMEditControl* field = Field(kTitleField);
    return field ? field->GetText() : "";
}

std::vector<std::string> CBugReportWindow::Description() const
{
    std::vector<std::string> lines;
    for (int n = 0; n < m_edit->GetLineCount(); ++n)
        lines.emplace_back(m_edit->GetLine(n));
    return lines;
}

bool CBugReportWindow::ScreenshotChecked() const
{
    const CBMCheckBoxControl* box = Box(kScreenshotBox);
    // A box the layout lacks counts as unchecked, so nothing gets attached for it.
    return box && box->IsChecked();
}

bool CBugReportWindow::SaveGameChecked() const
{
    const CBMCheckBoxControl* box = Box(kSaveGameBox);
    return box && box->IsChecked();
}

void CBugReportWindow::SetChecks(bool screenshot, bool saveGame)
{
    if (CBMCheckBoxControl* box = Box(kScreenshotBox))
        box->SetChecked(screenshot ? 1 : 0);
    if (CBMCheckBoxControl* box = Box(kSaveGameBox))
        box->SetChecked(saveGame ? 1 : 0);
}

// One place takes the keys: the field of the focus, or the description.
void CBugReportWindow::SetFocus(EFocus focus)
{
    m_focus = focus;
    const struct {
        const char* name;
        EFocus focus;
    } fields[] = {{kReporterField, kFocusReporter}, {kTitleField, kFocusTitle}};
    // Each field is set explicitly, on or off, so two can't take keys at once. For kFocusTitle the
    // reporter field gets 0, the title field 1, and the description goes inactive.
    for (const auto& entry : fields) {
        if (CBMEditControl* field = Field(entry.name)) {
            // A press outside a field takes away the focus a click gave it.
            field->MouseDown(0, kNowhere, kNowhere);
            field->SetFocus(entry.focus == focus ? 1 : 0);
        }
    }
    m_edit->m_active = focus == kFocusDescription ? 1 : 0;
}

// A click on a field or on the description moves the focus there; a click
// elsewhere leaves it.
int CBugReportWindow::MouseDown(int button, int x, int y)
{
    // Finds the clicked field by elimination: focus is taken from both fields and the description,
    // the click is passed on, and whichever has focus afterwards was hit. If none has, as after a
    // click on a check box, the last branch restores m_focus.
    CBMEditControl* reporter = Field(kReporterField);
    CBMEditControl* title = Field(kTitleField);
    for (CBMEditControl* field : {reporter, title}) {
        if (field) {
            field->MouseDown(0, kNowhere, kNowhere);
            field->SetFocus(0);
        }
    }
    m_edit->m_active = 0;
    CEditorWindow::MouseDown(button, x, y);
    if (reporter && reporter->HasFocus())
        SetFocus(kFocusReporter);
    else if (title && title->HasFocus())
        SetFocus(kFocusTitle);
    else if (m_edit->HasFocus())
        SetFocus(kFocusDescription);
    else
        SetFocus(m_focus);
    return 1;
}

// Tab steps through the focus values and wraps: from the description, (2 + 1) % 3 gives 0, the
// reporter. The modifiers are not looked at, so Shift+Tab also goes forward.
int CBugReportWindow::KeyDown(int virtualKey, int modifiers)
{
    m_keySeen = true;
    if (virtualKey == kReportTab)
        SetFocus(EFocus((m_focus + 1) % kFocusCount));
    else
        CEditorWindow::KeyDown(virtualKey, modifiers);
    return 1;
}

int CBugReportWindow::Char(int character, intptr_t lParam)
{
    // The tab character is dropped because KeyDown has already used that key to move the focus;
    // passed on, it would reach the newly focused field.
    if (m_keySeen && character != '\t')
        CEditorWindow::Char(character, lParam);
    return 1;
}

int CBugReportWindow::KeyUp(int virtualKey, int modifiers)
{
    if (virtualKey != kReportTab)
        CEditorWindow::KeyUp(virtualKey, modifiers);
    return 1;
}

void CBugReportWindow::OnSubmit(void* data, int32_t, intptr_t)
{
    static_cast<CBugReportWindow*>(data)->Submit();
}

void CBugReportWindow::OnClose(void* data, int32_t, intptr_t)
{
    static_cast<CBugReportWindow*>(data)->Close();
}

// Files the report in two steps. NewReport creates and saves it with place, reporter and title;
// the object, attachments and description are then set on the stored report, and a second Save
// writes them. The window closes even when no report could be made.
void CBugReportWindow::Submit()
{
    const CBMEditControl* reporter = Field(kReporterField);
    const CBMEditControl* title = Field(kTitleField);
    if (reporter && title) {
        int32_t x = -1;
        int32_t y = -1;
        int32_t map = -1;
        // All three are reset together, since the hook may have written some of them before
        // returning false.
        if (!g_BugReportHooks.reportPlace(&x, &y, &map))
            x = y = map = -1;
        // The description is passed as null here and set below from the edit's whole text.
        m_submitted = g_BugReportMan.NewReport(x, y, map, reporter->GetText(), title->GetText(), nullptr);
    }
    if (CBugReport* report = g_BugReportMan.GetReport(m_submitted)) {
        report->object = m_object;
        if (ScreenshotChecked())
            report->screenshotSource = kBugReportShot;
        if (SaveGameChecked())
            report->saveGameSource = g_BugReportHooks.currentSaveFolder();
        report->description = m_edit->GetText();
        report->Save(false);
    }
    Close();
}

void CBugReportWindow::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    // The form is drawn first; the object's type name is then printed at the window's corner, or
    // nothing when the report has no object type.
    CEditorWindow::Draw(renderer, x, y, depth);
    if (const char* name = m_object.GetTypeName())
        if (CFont* font = ScreenFont(kDefaultScreenFont))
            font->Printf(x, y, *depth, 0, "%s", name);
}

CBugListWindow::CBugListWindow() : m_list(new CEditorListBox)
{
    SetName("BugListWindow");
    m_list->SetName("bug_list");
    m_list->SetCallback(OnChoice, this);
    RegisterWidget(kListObject, m_list);
    RegisterHandler(1, OnNothing, this, 0);
    RegisterHandler(2, OnDelete, this, 0);
    RegisterHandler(3, OnNothing, this, 0);
    RegisterHandler(4, OnClose, this, 0);
    Assemble(kBugReportLayout, "BugListWindow", kWidth, kHeight);
    if (!FormHolds(m_list))
        m_ownList.reset(m_list);
    // Scanning destroys the manager's earlier report objects, so pointers obtained from GetReport
    // before this call are no longer valid.
    g_BugReportMan.ScanReports();
    Fill();
}

CBugListWindow::~CBugListWindow()
{
    DeleteInnerPlate();
}

void CBugListWindow::Fill()
{
    m_list->Clear();
    // Each row carries the report's index in the manager as its value, which OnChoice and Select
    // use to find the report again. Titles need not be unique.
    for (int i = 0; i < g_BugReportMan.GetCount(); ++i)
        if (const CBugReport* report = g_BugReportMan.GetReport(i))
            m_list->AddItem(report->title.c_str(), i);
    ShowButtons();
}

// Must follow every change of m_selected, because the enabled states are worked out from it and
// not updated by themselves.
void CBugListWindow::ShowButtons()
{
    const struct {
        const char* name;
        bool enabled;
    } buttons[] = {{"go_button", IsGoEnabled()}, {"delete_button", IsDeleteEnabled()}, {"load_button", IsLoadEnabled()}};
    for (const auto& button : buttons)
        if (auto* control = Find<CBMAnimationControl>(button.name))
            control->SetEnabled(button.enabled);
}

void CBugListWindow::OnChoice(void* data, int32_t value, const char*)
{
    auto* window = static_cast<CBugListWindow*>(data);
    window->m_selected = g_BugReportMan.GetReport(value);
    window->ShowButtons();
}

void CBugListWindow::OnDelete(void* data, int32_t, intptr_t)
{
    static_cast<CBugListWindow*>(data)->DeleteSelected();
}

void CBugListWindow::OnClose(void* data, int32_t, intptr_t)
{
    static_cast<CBugListWindow*>(data)->Close();
}

void CBugListWindow::Select(int row)
{
    m_list->SelectValue(row);
    // The selection is read back from the list, so a row it did not accept clears the choice
    // instead of leaving the old one.
    m_selected = m_list->GetSelectedValue() == row ? g_BugReportMan.GetReport(row) : nullptr;
    ShowButtons();
}

void CBugListWindow::DeleteSelected()
{
    if (!m_selected)
        return;
    g_BugReportMan.DeleteReport(*m_selected);
    // Cleared before the scan, which frees the report it points to. Fill then refreshes the
    // buttons with nothing chosen.
    m_selected = nullptr;
    g_BugReportMan.ScanReports();
    Fill();
}
