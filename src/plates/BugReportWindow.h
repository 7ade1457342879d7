// The bug-report window: reporter, title, a description of several lines
// and two boxes that attach the screenshot (taken when the window opens, as
// "capture\screenshot.jpg") and the current game's save folder. Submit files
// the report through the bug-report manager; both Submit and Close close
// the window. Tab moves the typing focus reporter, title, description.
// The report list window lists the reports on disk and deletes one.
#pragma once

#include "plates/BugReportMan.h"
#include "plates/EditorListBox.h"
#include "plates/EditorWindow.h"
#include "plates/Plate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kBugReportWidth = 544;
constexpr int kBugReportHeight = 236;
constexpr char kBugReportShot[] = "capture\\screenshot";
constexpr char kBugReportLayout[] = "bugreportpl.bmg";

class CBugReportWindow : public CPlate {
public:
    enum EFocus : int { kFocusReporter, kFocusTitle, kFocusDescription, kFocusCount };
    // Where the window's parts stand, relative to it.
    static constexpr int kFieldX = 110;
    static constexpr int kFieldWidth = 420;
    static constexpr int kFieldHeight = 18;
    static constexpr int kReporterY = 32;
    static constexpr int kTitleY = 56;
    static constexpr int kDescriptionY = 80;
    static constexpr int kDescriptionRows = 6;
    static constexpr int kLineHeight = 14;
    static constexpr int kChecksY = 172;
    static constexpr int kScreenshotX = 14;
    static constexpr int kSaveGameX = 200;
    static constexpr int kCheckSide = 14;
    static constexpr int kButtonY = 200;
    static constexpr int kButtonWidth = 100;
    static constexpr int kButtonHeight = 24;
    static constexpr int kSubmitX = 310;
    static constexpr int kCloseX = 430;
    static constexpr size_t kFieldLimit = 80;
    static constexpr size_t kDescriptionLimit = 40;

    // The object the report is about (an instance index), -1 for none.
    explicit CBugReportWindow(int32_t instance);

    EFocus Focus() const { return m_focus; }
    const std::string& Reporter() const { return m_reporter; }
    const std::string& Title() const { return m_title; }
    const std::vector<std::string>& Description() const { return m_description; }
    bool ScreenshotChecked() const { return m_screenshot; }
    bool SaveGameChecked() const { return m_saveGame; }
    void SetChecks(bool screenshot, bool saveGame)
    {
        m_screenshot = screenshot;
        m_saveGame = saveGame;
    }
    const CReportObjectRef& Object() const { return m_object; }
    // The index of the report the last submit made, -1 for none.
    int SubmittedReport() const { return m_submitted; }
    void Submit();

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int x, int y) override { return HitTest(x, y); }
    int MouseMove(int, int) override { return 1; }
    int MouseDown(int, int, int) override { return 1; }
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int, int) override { return 1; }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int) override {}
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

private:
    std::string* FocusedLine();

    EFocus m_focus = kFocusReporter;
    std::string m_reporter;
    std::string m_title;
    std::vector<std::string> m_description{std::string()};
    bool m_screenshot = false;
    bool m_saveGame = false;
    CReportObjectRef m_object;
    int m_submitted = -1;
    // Characters count only after a key went down here: the key that
    // opened the window types its character after it.
    bool m_keySeen = false;
};

// The list window: the reports on disk by title in the editor's list box
// ("BugListWindow" of "bugreportpl.bmg"); a chosen report enables "Go"
// (when it has a place), "Delete" and "Load" (when it holds its save).
class CBugListWindow : public CEditorWindow {
public:
    static constexpr int kWidth = 373;
    static constexpr int kHeight = 329;
    static constexpr int kListObject = 1;

    CBugListWindow();
    ~CBugListWindow() override;

    // Chooses the listed report at `row` (-1: none), as a click on it does.
    void Select(int row);
    const CBugReport* Selected() const { return m_selected; }
    bool IsGoEnabled() const { return m_selected && m_selected->x != -1 && m_selected->y != -1; }
    bool IsDeleteEnabled() const { return m_selected != nullptr; }
    bool IsLoadEnabled() const { return m_selected && m_selected->saveGameIncluded; }
    // Removes the chosen report and lists the reports again.
    void DeleteSelected();
    int RowCount() const { return g_BugReportMan.GetCount(); }
    CEditorListBox* List() const { return m_list; }

private:
    void Fill();
    void ShowButtons();
    static void OnChoice(void* data, int32_t value, const char* text);
    static void OnNothing(void*, int32_t, intptr_t) {}
    static void OnDelete(void* data, int32_t, intptr_t);
    static void OnClose(void* data, int32_t, intptr_t);

    // Owned by the form; by the window when the layout took no widget.
    CEditorListBox* m_list;
    std::unique_ptr<CEditorListBox> m_ownList;
    CBugReport* m_selected = nullptr;
};
