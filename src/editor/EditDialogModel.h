// What one of the edit mode's modal dialogs holds, apart from how it is
// drawn: its controls by id (check boxes, edit texts, list boxes with their
// lines and selection), its title, and its result once it ended. The
// dialog's own class fills the controls when it starts and acts on button
// commands; a presenter shows the controls and hands it the user's clicks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CPlate;

// Notification codes of a command: a button's click, a list's selection change.
constexpr int kEditDialogClicked = 0;
constexpr int kEditDialogSelectionChanged = 1;
// The common buttons.
constexpr int kEditDialogOk = 1;
constexpr int kEditDialogCancel = 2;
// The result of a dialog closed with its close box.
constexpr int kEditDialogClosed = -1;

// Which of a control's parts the presenter shows.
enum class EEditDialogControl { kCheckBox, kEdit, kList, kButton };

struct TEditDialogControlEntry {
    int id;
    EEditDialogControl kind;
};

class CEditDialogModel {
public:
    explicit CEditDialogModel(const char* templateName);
    virtual ~CEditDialogModel() = default;
    CEditDialogModel(const CEditDialogModel&) = delete;
    CEditDialogModel& operator=(const CEditDialogModel&) = delete;

    const char* TemplateName() const { return m_template; }

    // Fills the controls from the data edited.
    virtual void Init() {}
    // A button's click (code 0) or a list's selection change (code 1).
    virtual void Command(int id, int code) = 0;
    // A key let go while the dialog has the focus.
    virtual void KeyUp(int) {}
    // The close box.
    void CloseBox() { End(kEditDialogClosed); }

    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }
    const std::string& Title() const { return m_title; }

    // The controls the dialog works, in id order.
    const std::vector<TEditDialogControlEntry>& Controls() const { return m_controls; }

    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    const std::string& Text(int id) const;
    void SetText(int id, const std::string& text);
    // The edit's text read as a signed number (0 when it holds none).
    int Number(int id) const;
    void SetNumber(int id, int value);

    const std::vector<std::string>& Lines(int id) const;
    // -1 when no line is selected.
    int Selection(int id) const;
    // An index outside the lines selects none.
    void Select(int id, int index);
    void AddLine(int id, const std::string& text);
    void SetLine(int id, int index, const std::string& text);
    void DeleteLine(int id, int index);
    void ClearLines(int id);

    // Bumped on every change a presenter has to show.
    uint32_t Revision() const { return m_revision; }

    // The plate that shows the dialog (dialogs opened from it stand over it).
    CPlate* Host() const { return m_host; }
    void SetHost(CPlate* host) { m_host = host; }

protected:
    void Declare(int id, EEditDialogControl kind);
    void End(int result)
    {
        m_ended = true;
        m_result = result;
        ++m_revision;
    }
    void SetTitle(const std::string& title)
    {
        m_title = title;
        ++m_revision;
    }

private:
    struct TState {
        bool checked = false;
        std::string text;
        std::vector<std::string> lines;
        int selection = -1;
    };
    TState& State(int id);
    const TState* Find(int id) const;

    const char* m_template;
    std::vector<TEditDialogControlEntry> m_controls;
    std::map<int, TState> m_states;
    std::string m_title;
    bool m_ended = false;
    int m_result = kEditDialogClosed;
    uint32_t m_revision = 0;
    CPlate* m_host = nullptr;
};
