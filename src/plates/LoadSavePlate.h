// The load/save window: the save folders under "savegames\" that hold a
// quick-info file, oldest first with their times; a click chooses one and
// shows its player name and versions; a name typed into it (file-name
// characters only, at most 20); Enter to load or save the game of that name,
// Delete to remove the chosen folder, Escape to close. Overwriting a save,
// loading over a running game and deleting ask first ("Ok" / "Cancel").
#pragma once

#include "plates/Plate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMessagePlate;
struct TSprite;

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

// A save folder as the window lists it.
struct TSaveFolderEntry {
    std::string name;
    int64_t time = 0;
    // The quick-info file's local time, "%d.%m.%Y %H:%M:%S".
    std::string date;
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
    // Enter: loads or saves the named game, or asks first.
    void Confirm();
    // Chooses the listed folder at `index` (-1: none).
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
    // Where the list's rows start within the window, their height, and the
    // date column.
    static constexpr int kListX = 20;
    static constexpr int kListY = 100;
    static constexpr int kRowHeight = 16;
    static constexpr int kListRows = 14;
    static constexpr int kDateColumn = 175;
    // The chosen game's picture and details.
    static constexpr int kPictureX = 402;
    static constexpr int kPictureY = 20;
    static constexpr int kDetailsY = 170;
    // The buttons along the bottom: OK, Delete, Close.
    static constexpr int kButtonY = 334;
    static constexpr int kButtonWidth = 100;
    static constexpr int kButtonHeight = 24;
    static constexpr int kOkX = 20;
    static constexpr int kDeleteX = 140;
    static constexpr int kCloseX = 460;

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
    void ForgetPicture();
    // The list shows the newest rows when it holds more than it can show.
    int FirstShownRow() const;
    void DrawButton(VorskedRenderer* renderer, int x, int y, int depth, const char* text, bool enabled);
    void Ask(int32_t text);
    void AskText(const char* text);
    void Perform();
    void DeleteChosen();
    static void AnswerOk(void* data, int, intptr_t);
    static void AnswerDelete(void* data, int, intptr_t);

    int m_mode;
    std::string m_name;
    std::unique_ptr<CMessagePlate> m_question;
    // The question answers only a key it saw go down.
    bool m_questionKeyDown = false;
    bool m_done = false;
    std::vector<TSaveFolderEntry> m_folders;
    std::string m_chosen;
    TQuickInfoDetails m_details;
    TSprite* m_picture = nullptr;
    std::string m_freeSpace;
};
