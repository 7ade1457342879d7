// The load/save window, the form "LoadSavePlate" of "disc.bmg": the save
// folders under "savegames\" that hold a quick-info file, oldest first with
// their times, in the editor's list box; a click chooses one and shows its
// player name, versions and picture; a name typed into "savegame_name"
// (file-name characters only, at most 20); Enter or OK to load or save the
// game of that name, Delete to remove the chosen folder, Escape or Close to
// close. Overwriting a save, loading over a running game and deleting ask
// first ("Ok" / "Cancel").
#pragma once

#include "plates/Plate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CControlPlate;
class CEditorListBox;
class CMessagePlate;
struct TSprite;

constexpr int kLoadSaveLoad = 1;
constexpr int kLoadSaveSave = 2;
constexpr int kLoadSavePlateWidth = 580;
constexpr int kLoadSavePlateHeight = 374;
constexpr int kLoadSaveNameLimit = 20;
// The window's plate name.
constexpr char kLoadSavePlateName[] = "LoadSavePlate";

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

// A save folder as the window lists it.
struct TSaveFolderEntry {
    std::string name;
    // The quick-info file's modification time in nanoseconds.
    int64_t time = 0;
    // The quick-info file's local time, "%d.%m.%Y %H:%M:%S".
    std::string date;
    // The game the save belongs to; empty when the folder does not say.
    std::string game;
};
// The folders under `root` that hold "quickinfo.000", by its time, oldest
// first (equal times by name); folders with names no save may have are left
// out.
std::vector<TSaveFolderEntry> ListSaveFolders(const char* root = "savegames");
// A folder name a save may have: not empty, no separators, "..", or control
// characters.
bool IsUsableSaveFolderName(const std::string& name);

// What the window shows of a quick-info file.
struct TQuickInfoDetails {
    std::string player;
    std::string gameVersion;
    std::string saveVersion;
    int32_t width = 0;
    int32_t height = 0;
    // The picture's 16-bit pixels, row by row.
    std::vector<uint16_t> pixels;
};
// False when the file is missing or shorter than its texts and picture say.
bool ReadQuickInfoDetails(const char* path, TQuickInfoDetails& details);
// Whole free megabytes as shown: "%1.2f GB" from 1024 on, else "%1.2f MB";
// "free: unknown" when the space could not be told.
std::string FreeSpaceText(bool known, uint64_t megabytes);

class CLoadSavePlate : public CPlate {
public:
    explicit CLoadSavePlate(int mode);
    ~CLoadSavePlate() override;

    int Mode() const { return m_mode; }
    const std::string& SlotName() const { return m_name; }
    bool IsAsking() const { return m_question != nullptr; }
    // The open question, null when none.
    const CMessagePlate* Question() const { return m_question.get(); }
    // Enter or OK: loads or saves the named game, or asks first.
    void Confirm();
    // Chooses the listed folder at `index` (-1: none), as a click on its
    // row does.
    void Select(int index);
    // The question before deleting the chosen folder.
    void AskDelete();
    // Lists the folders again.
    void FillList();
    const std::vector<TSaveFolderEntry>& Folders() const { return m_folders; }
    const std::string& ChosenName() const { return m_chosen; }
    const TQuickInfoDetails& Details() const { return m_details; }
    const std::string& FreeSpace() const { return m_freeSpace; }
    const TSprite* Picture() const { return m_picture; }
    // OK takes a typed name; Delete needs a chosen folder.
    bool IsOkEnabled() const { return !m_name.empty(); }
    bool IsDeleteEnabled() const { return !m_chosen.empty(); }
    // The form "LoadSavePlate" of "disc.bmg" in its 580 × 374 plate; null
    // without the GUI.
    CControlPlate* Body() const { return m_body.get(); }
    // The save folders' list (owned by the form).
    CEditorListBox* List() const { return m_list; }
    // Where the chosen game's picture stands.
    static constexpr int kPictureX = 402;
    static constexpr int kPictureY = 20;
    static constexpr int kDateColumn = 175;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseWheel(int step) override;
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

private:
    void BuildForm();
    // A point of the window in screen coordinates.
    void ScreenPoint(int* x, int* y) const;
    void ShowDetails();
    // The name field and the buttons' states after the name or the choice
    // changed.
    void ShowName();
    void ForgetPicture();
    void Ask(int32_t text);
    void AskText(const char* text);
    void Perform();
    void DeleteChosen();
    void OnListChoice(int32_t value, const char* name);
    static void ListChoice(void* data, int32_t value, const char* name);
    static void AnswerOk(void* data, int, intptr_t);
    static void AnswerDelete(void* data, int, intptr_t);
    static void ButtonDelete(void* data, int32_t, intptr_t);
    static void ButtonOk(void* data, int32_t, intptr_t);
    static void ButtonClose(void* data, int32_t, intptr_t);

    int m_mode;
    // The typed or chosen name; the name field shows it.
    std::string m_name;
    std::unique_ptr<CControlPlate> m_body;
    CEditorListBox* m_list = nullptr;
    // The list when no form took it.
    std::unique_ptr<CEditorListBox> m_ownList;
    std::unique_ptr<CMessagePlate> m_question;
    // The question answers only a key it saw go down.
    bool m_questionKeyDown = false;
    bool m_done = false;
    std::vector<TSaveFolderEntry> m_folders;
    std::string m_chosen;
    TQuickInfoDetails m_details;
    TSprite* m_picture = nullptr;
    std::string m_freeSpace;
    // Where the window was last drawn.
    bool m_drawn = false;
    int m_drawnX = 0;
    int m_drawnY = 0;
};
