// The bug-report window: reporter, title, a description of several lines
// in the editor's text edit and two boxes that attach the screenshot (taken
// when the window opens, as "capture\screenshot.jpg") and the current
// game's save folder. Submit files the report through the bug-report
// manager; both Submit and Close close the window. Tab moves the typing
// focus reporter, title, description.
// The report list window lists the reports on disk and deletes one.
#pragma once

#include "plates/BugReportMan.h"
#include "plates/EditorListBox.h"
#include "plates/EditorTextEdit.h"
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

class CBMCheckBoxControl;
class CBMEditControl;
class CEditorTextEdit;

// The report window: "BugReportWindow" of "bugreportpl.bmg" with the edit
// fields "reporter_text" and "title_text", the description's text edit
// (object 1) in "scroll_widget", the boxes "screenshot" and "savegame",
// and Submit (callback 2) and Close (3).
class CBugReportWindow : public CEditorWindow {
public:
    enum EFocus : int { kFocusReporter, kFocusTitle, kFocusDescription, kFocusCount };
    static constexpr int kEditObject = 1;
    static constexpr int kSubmitCallback = 2;
    static constexpr int kCloseCallback = 3;

    // The object the report is about (an instance index), -1 for none.
    explicit CBugReportWindow(int32_t instance);
    ~CBugReportWindow() override;

    EFocus Focus() const { return m_focus; }
    std::string Reporter() const;
    std::string Title() const;
    // The description's lines.
    std::vector<std::string> Description() const;
    CEditorTextEdit* DescriptionEdit() const { return m_edit; }
    bool ScreenshotChecked() const;
    bool SaveGameChecked() const;
    void SetChecks(bool screenshot, bool saveGame);
    const CReportObjectRef& Object() const { return m_object; }
    // The index of the report the last submit made, -1 for none.
    int SubmittedReport() const { return m_submitted; }
    void Submit();

    int MouseDown(int button, int x, int y) override;
    // Tab moves the focus; every key counts as handled.
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

private:
    CBMEditControl* Field(const char* name) const;
    CBMCheckBoxControl* Box(const char* name) const;
    void SetFocus(EFocus focus);
    static void OnSubmit(void* data, int32_t, intptr_t);
    static void OnClose(void* data, int32_t, intptr_t);

    // Owned by the form; by the window when the layout took no widget.
    CEditorTextEdit* m_edit;
    std::unique_ptr<CEditorTextEdit> m_ownEdit;
    EFocus m_focus = kFocusReporter;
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
