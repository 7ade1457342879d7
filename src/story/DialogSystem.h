// The dialog library: the conversations of one language folder, read from
// its "dialogs.txt", and the global dialog flags they test and switch.
//
// The text is UTF-8, one statement per line ('/' starts a comment line):
//   dialog 12 start a
//   node a answer "Welcome, traveller." voice "d12_a" set 40
//     ask "Who are you?" -> b
//     ask "Any work?" if 40 ifnot 42 -> c
//     ask "Farewell." -> end
//   node b answer "I keep the gate." clear 40
//     ask "Back." -> a
// A node may leave out its answer; a question leads to a node of its dialog
// or to the end. A state with neither answer nor question ends the talk.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CKelDialogSystem {
public:
    // Called while a node is entered, once per flag it switches.
    using FlagCallback = void (*)(int32_t flag, int32_t on);

    // Reads "<folder>\dialogs.txt"; false (nothing loaded, a warning naming
    // the file and line) when it is missing or wrong.
    bool LoadDialogSystem(const char* folder, FlagCallback callback);
    // The same from a text; `name` names it in warnings.
    bool LoadText(const std::string& text, const char* name);

    // Enters the dialog's start node; false (no conversation) for an
    // unknown dialog.
    bool StartDialog(int32_t dialog);
    // The questions whose conditions hold now.
    int32_t GetNumQuestions() const;
    // Null outside 0 .. GetNumQuestions() - 1.
    const char16_t* GetQuestion(int32_t index) const;
    // Moves on along the question; an index out of range changes nothing.
    void SelectQuestion(int32_t index);
    // Null when the current state has no answer.
    const char16_t* GetAnswerText() const;
    const char* GetAnswerSoundName() const;
    // The story's own switch of a flag: no callback.
    void EventChanged(int32_t flag, int32_t on);
    bool FlagIsSet(int32_t flag) const { return m_flags.count(flag) != 0; }

    // The flags; Load ends a running conversation. False when the file
    // cannot be written, or is missing or damaged (the state untouched).
    bool Save(const char* path) const;
    bool Load(const char* path);

    int32_t DialogCount() const { return int32_t(m_dialogs.size()); }

private:
    struct TQuestion {
        std::u16string text;
        std::vector<int32_t> ifSet;
        std::vector<int32_t> ifClear;
        // Node index in the dialog, -1 the end.
        int32_t target = -1;
        std::string targetName;
        int32_t line = 0;
    };
    struct TNode {
        std::string name;
        bool hasAnswer = false;
        std::u16string answer;
        std::string voice;
        std::vector<int32_t> set;
        std::vector<int32_t> clear;
        std::vector<TQuestion> questions;
    };
    struct TDialog {
        std::string startName;
        int32_t start = -1;
        int32_t line = 0;
        std::vector<TNode> nodes;
    };

    const TNode* CurrentNode() const;
    const TQuestion* OfferedQuestion(int32_t index) const;
    bool Holds(const TQuestion& question) const;
    void Enter(int32_t node);

    std::map<int32_t, TDialog> m_dialogs;
    std::set<int32_t> m_flags;
    FlagCallback m_callback = nullptr;
    const TDialog* m_dialog = nullptr;
    int32_t m_node = -1;
};
