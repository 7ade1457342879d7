// The load/save window in its least form: a name typed into it (file-name
// characters only, at most 20), Enter to load or save the game of that name
// under "savegames\", Escape to close. Overwriting a save, and loading over
// a running game, ask first ("Ok" / "Cancel").
#pragma once

#include "plates/Plate.h"

#include <memory>
#include <string>

class CMessagePlate;

constexpr int kLoadSaveLoad = 1;
constexpr int kLoadSaveSave = 2;
constexpr int kLoadSavePlateWidth = 580;
constexpr int kLoadSavePlateHeight = 374;
constexpr int kLoadSaveNameLimit = 20;

// What the window asks of the game; the shell fills them in.
struct TLoadSaveActions {
    // Saves the game under the slot name; false when the save failed (the
    // old one kept).
    bool (*save)(const char* slot) = nullptr;
    // Hands the slot to the game to load on its next frame.
    void (*load)(const char* slot) = nullptr;
    // Whether the slot holds a save (1 load: its quick-info file; 2 save:
    // its folder).
    bool (*exists)(const char* slot, int mode) = nullptr;
    bool (*gameRunning)() = nullptr;
    // The window closed; `mode` is 1 load, 2 save.
    void (*closed)(int mode, bool done) = nullptr;
};
TLoadSaveActions SetLoadSaveActions(const TLoadSaveActions& actions);

class CLoadSavePlate : public CPlate {
public:
    explicit CLoadSavePlate(int mode);
    ~CLoadSavePlate() override;

    int Mode() const { return m_mode; }
    const std::string& SlotName() const { return m_name; }
    bool IsAsking() const { return m_question != nullptr; }
    // Enter: loads or saves the named game, or asks first.
    void Confirm();

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int, int) override { return 1; }
    int MouseDown(int, int, int) override { return 1; }
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

private:
    void Ask(int32_t text);
    void Perform();
    static void AnswerOk(void* data, int, intptr_t);

    int m_mode;
    std::string m_name;
    std::unique_ptr<CMessagePlate> m_question;
    // The question answers only a key it saw go down.
    bool m_questionKeyDown = false;
    bool m_done = false;
};
