// The plate that shows one of the edit mode's modal dialogs: the layout of
// the dialog's template name in "editpl.bmg", whose check boxes are named
// "c<id>", edits "e<id>", list boxes are custom controls of their id,
// buttons call back with their id, and the close box with
// kEditDialogCloseBox; a static named "title" shows the dialog's title.
// The plate hands the model each click after reading the controls back,
// and shows the model again afterwards; it closes when the model ended.
#pragma once

#include "core/Hook.h"
#include "plates/EditorWindow.h"

#include <cstdint>
#include <map>

class CEditDialogModel;
class CEditorListBox;

constexpr char kEditDialogLayoutFile[] = "editpl.bmg";
constexpr int kEditDialogCloseBox = 999;

// The nested frames a modal dialog waits in: they run until finished(data)
// holds (or the program quits). Installed by the shell; while empty a
// dialog ends as closed at once.
struct TEditDialogHooks {
    static constexpr char kHookTable[] = "edit dialogs";
    KEL_HOOK(runModalFrames, void(bool (*finished)(void* data), void* data));
};
extern TEditDialogHooks g_EditDialogHooks;

// Opens the model's plate (Init runs first) over the host plate (null: the
// screen) and waits for it to close: the model's result; kEditDialogMissing
// when the template has no layout; -1 when the wait ended before the model.
int RunEditDialog(CEditDialogModel& model, CPlate* host);

struct TEditDialogLayout {
    const char* templateName;
    int width;
    int height;
};
// The size of each template's plate; null for an unknown name.
const TEditDialogLayout* FindEditDialogLayout(const char* templateName);

class CEditDialogPlate : public CEditorWindow {
public:
    // The model outlives the plate; Init has run.
    explicit CEditDialogPlate(CEditDialogModel& model);
    ~CEditDialogPlate() override;

    // Whether the template's layout was found (without it the plate shows
    // nothing and is not opened).
    bool HasLayout() const { return m_inner != nullptr; }

    void Update(int ticked) override;
    // While a dialog opened from this one runs, this one takes no input.
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;

    // The model's controls into the widgets, and back.
    void Show();
    void ReadBack();
    CEditorListBox* List(int id) const;

    // The plate is gone (the model is told through this flag).
    void SetGoneFlag(bool* gone) { m_gone = gone; }

private:
    static void OnButton(void* data, int id, intptr_t value);
    void RunCommand(int id, int code);

    CEditDialogModel& m_model;
    std::map<int, CEditorListBox*> m_lists;
    bool* m_gone = nullptr;
    bool m_busy = false;
};
