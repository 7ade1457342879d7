/*
 * Runs the window that loads or saves a game by folder name, and reads the folders and quick-info
 * files it lists. The constructor measures the free disk space, builds the form from a layout and
 * fills the list; a list choice then sets the name, the details and the picture, while typed keys
 * change the name alone. OK and Enter check the name against the installed actions and either act
 * at once or put up a question whose answer acts later. While a question stands, mouse and key
 * input goes to it or is swallowed. The destructor reports the outcome through the same set of
 * actions, so these must be installed before a window is used and stay valid until it is gone.
 */
#include "plates/LoadSavePlate.h"

#include "core/Translator.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMGui.h"
#include "gui/BMStaticControl.h"
#include "gui/BmgLayout.h"
#include "plates/ControlPlate.h"
#include "plates/EditorListBox.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"

#include "core/ByteOrder.h"
#include "core/FileUtils.h"
#include "core/SavedGameName.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// One set of hooks serves all windows. Each hook is tested before it is called, so a set that is
// only partly filled works.
TLoadSaveActions g_loadSaveActions;

// These are compared with virtual keys in KeyDown. The control characters 13, 27 and 8 are below
// 0x20, so Char drops them and a key is not handled twice.
constexpr int kLoadSaveEnter = 13;
constexpr int kLoadSaveEscape = 27;
constexpr int kLoadSaveBackspace = 8;
constexpr int kLoadSaveQuestionWidth = 320;
// The numbers below are entries of this group in the text table; LoadSaveText supplies an English
// text where an entry is missing.
constexpr int kLoadSaveTextGroup = 10000;
constexpr int32_t kLoadSaveAskLoad = 342;
constexpr int32_t kLoadSaveAskOverwrite = 343;
constexpr int32_t kLoadSaveTitleLoad = 648;
constexpr int32_t kLoadSaveTitleSave = 649;
constexpr int kLoadSaveOkSlot = 2;
constexpr int kLoadSaveCancelSlot = 3;
// The characters a save name refuses, as the name field of the window does.
constexpr char kLoadSaveRefused[] = "!\"$%*,./:;<>?\\|";
// A save may not take this name in any mix of upper and lower case; LoadSaveNameUsable refuses it.
constexpr const char* kLoadSaveReserved = "---new savegame---";
constexpr int32_t kLoadSaveAskDelete = 168;
// A virtual key, not the character '.', which has the same number but arrives through Char and is
// refused there.
constexpr int kLoadSaveDelete = 46;
constexpr char kLoadSaveLayout[] = "disc.bmg";
// Objects and callbacks are registered separately, so the list and the delete handler can both use
// 1. The numbers must agree with those the layout file refers to.
constexpr int kLoadSaveListObject = 1;
constexpr int kLoadSaveDeleteCallback = 1;
constexpr int kLoadSaveOkCallback = 2;
constexpr int kLoadSaveCloseCallback = 3;
// The quick-info file: the player name, the picture's size, the two
// version texts, then the picture's 16-bit pixels.
constexpr size_t kQuickInfoPlayer = 4;
constexpr size_t kQuickInfoWidth = 68;
constexpr size_t kQuickInfoHeight = 72;
constexpr size_t kQuickInfoGameVersion = 76;
constexpr size_t kQuickInfoSaveVersion = 140;
constexpr size_t kQuickInfoPixels = 204;
// Length of each text field. The offsets above depend on it: 4 + 64 = 68 is the width, 76 + 64 =
// 140 the second version text and 140 + 64 = 204 the first pixel.
constexpr size_t kQuickInfoText = 64;
// Bounds the memory a picture can ask for: 1024 * 1024 pixels of two bytes are 2 MiB.
constexpr int32_t kQuickInfoMaxSide = 1024;

// Reads one fixed text field. The caller must pass an offset with 64 bytes behind it in the
// buffer.
std::string QuickInfoText(const std::vector<uint8_t>& bytes, size_t at)
{
    const char* start = reinterpret_cast<const char*>(bytes.data() + at);
    // A text that fills its field has no closing zero; strnlen then stops after 64 bytes instead
    // of running into the next field.
    return std::string(start, strnlen(start, kQuickInfoText));
}

std::string LoadSaveFolderPath(const char* root, const std::string& name)
{
    return std::string(root) + "\\" + name;
}

// Checks only for an empty or reserved name. The characters are filtered earlier, in Char, and
// names from the list pass IsUsableSaveFolderName.
bool LoadSaveNameUsable(const std::string& name)
{
    return !name.empty() && strcasecmp(name.c_str(), kLoadSaveReserved) != 0;
}

// Returns the table's text, or the fallback when the entry is missing or empty.
const char* LoadSaveText(int32_t id, const char* fallback)
{
    // The text table answers "Undefined" for a missing entry.
    const char* text = g_Translator.FindEntry(kLoadSaveTextGroup, id) ? g_Translator.GetText(kLoadSaveTextGroup, id)
                                                                      : nullptr;
    return text && *text ? text : fallback;
}

} // namespace

// Returns the previous set, so a caller can install its own for a while and put the old one back.
TLoadSaveActions SetLoadSaveActions(const TLoadSaveActions& actions)
{
    const TLoadSaveActions old = g_loadSaveActions;
    g_loadSaveActions = actions;
    return old;
}

// Accepts a name only if it stays a single folder below the root: no separators, no drive colon,
// no control characters. ".." is refused anywhere in the name, so "a..b" fails too.
bool IsUsableSaveFolderName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast lets names with such letters through.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':')
            return false;
    }
    return true;
}

// Lists the folders below root that hold a quickinfo.000, oldest first. A missing root or a failed
// listing gives an empty list, not an error.
std::vector<TSaveFolderEntry> ListSaveFolders(const char* root)
{
    std::vector<TSaveFolderEntry> folders;
    struct stat rootInfo {};
    if (stat(MapGamePath(root).c_str(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode))
        return folders;
    TNameList names;
    if (!ListSubdirectories((std::string(root) + "\\*").c_str(), names))
        return folders;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const std::string name = names.GetName(i);
        if (!IsUsableSaveFolderName(name))
            continue;
        struct stat info {};
        // The quick-info file marks a folder as a savegame, and its modification time, not the
        // folder's, gives the date and the order.
        const std::string file = MapGamePath((LoadSaveFolderPath(root, name) + "\\quickinfo.000").c_str());
        if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        TSaveFolderEntry entry;
        entry.name = name;
        // To the nanosecond: saves made within one second keep their order.
        entry.time = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        const time_t when = info.st_mtime;
        struct tm local {};
        char date[32] = "";
        // If the time cannot be converted, the date stays empty and the folder is still listed.
        if (localtime_r(&when, &local))
            std::strftime(date, sizeof date, "%d.%m.%Y %H:%M:%S", &local);
        entry.date = date;
        // A damaged name file costs only the name.
        if (ReadSavedGameName(LoadSaveFolderPath(root, name).c_str(), entry.game) != TSavedGameNameState::Read)
            entry.game.clear();
        folders.push_back(std::move(entry));
    }
    // Equal times fall back to the name, so the order does not depend on how the file system
    // returns the folders.
    std::sort(folders.begin(), folders.end(), [](const TSaveFolderEntry& a, const TSaveFolderEntry& b) {
        return a.time != b.time ? a.time < b.time : a.name < b.name;
    });
    return folders;
}

// Fills details from a quick-info file. False means that the file could not be opened, is shorter
// than its 204-byte head or states an impossible picture size; details is then empty. True does
// not promise a picture, so callers must check pixels.
bool ReadQuickInfoDetails(const char* path, TQuickInfoDetails& details)
{
    details = TQuickInfoDetails{};
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes(kQuickInfoPixels);
    const bool head = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Must be taken after the head was read and before the file is closed: it is the room left for
    // pixels, which the size check below compares with.
    const int64_t left = head ? BytesLeftInFile(file) : 0;
    std::fclose(file);
    if (!head)
        return false;
    const int32_t width = GetLE32(bytes.data() + kQuickInfoWidth);
    const int32_t height = GetLE32(bytes.data() + kQuickInfoHeight);
    // The picture's size is checked against the file before anything is
    // taken from it.
    if (width < 0 || height < 0 || width > kQuickInfoMaxSide || height > kQuickInfoMaxSide ||
        int64_t(width) * height * 2 > left)
        return false;
    details.player = QuickInfoText(bytes, kQuickInfoPlayer);
    details.gameVersion = QuickInfoText(bytes, kQuickInfoGameVersion);
    details.saveVersion = QuickInfoText(bytes, kQuickInfoSaveVersion);
    details.width = width;
    details.height = height;
    details.pixels.resize(size_t(width) * size_t(height));
    // A width or height of 0 is valid: the texts count and the second read is skipped.
    if (details.pixels.empty())
        return true;
    // The size was checked against the file; a file that shrank since keeps
    // its texts and shows no picture.
    FILE* again = GameFopen(path, "rb");
    std::vector<uint8_t> raw(details.pixels.size() * 2);
    const bool read = again && std::fseek(again, long(kQuickInfoPixels), SEEK_SET) == 0 &&
                      std::fread(raw.data(), 1, raw.size(), again) == raw.size();
    if (again)
        std::fclose(again);
    // Width and height go back to 0 together with the pixels, so the size never describes a
    // picture that is not there.
    if (!read) {
        details.pixels.clear();
        details.width = details.height = 0;
        return true;
    }
    // Pixel i comes from bytes 2i and 2i + 1, so raw holds twice as many bytes as there are
    // pixels.
    for (size_t i = 0; i < details.pixels.size(); ++i)
        details.pixels[i] = uint16_t(GetLE16(raw.data() + 2 * i));
    return true;
}

// Switches to GB at 1024: 1023 gives "1023.00 MB" and 1536 gives "1.50 GB". When known is false
// the number is ignored.
std::string FreeSpaceText(bool known, uint64_t megabytes)
{
    if (!known)
        return "free: unknown";
    char text[48];
    if (megabytes >= 1024)
        std::snprintf(text, sizeof text, "%1.2f GB", double(megabytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%1.2f MB", double(megabytes));
    return text;
}

// Any mode other than kLoadSaveSave is taken as loading, so the rest of the code has two cases to
// handle.
CLoadSavePlate::CLoadSavePlate(int mode) : m_mode(mode == kLoadSaveSave ? kLoadSaveSave : kLoadSaveLoad)
{
    SetName(kLoadSavePlateName);
    m_width = kLoadSavePlateWidth;
    m_height = kLoadSavePlateHeight;
    struct statvfs disk {};
    const std::string here = MapGamePath(".");
    const bool known = statvfs(here.c_str(), &disk) == 0;
    // The blocks are those open to ordinary users, counted in units of f_frsize. Widening first
    // keeps the product in 64 bits: 262144 blocks of 4096 bytes are 1024 MB, shown as "1.00 GB".
    // BuildForm puts this text on the form, so it has to be ready before that call.
    m_freeSpace = FreeSpaceText(known, known ? uint64_t(disk.f_bavail) * disk.f_frsize / (1024 * 1024) : 0);
    BuildForm();
    // Layers 6 and 2 stay hidden while the window exists; the destructor shows them again.
    if (g_PlateManager) {
        g_PlateManager->SetLayerVisible(6, 0);
        g_PlateManager->SetLayerVisible(2, 0);
    }
    // Needs the list that BuildForm creates.
    FillList();
}

// Creates the list and loads the layout around it. The list exists even without a GUI or a layout,
// so FillList and Select can use m_list unchecked.
void CLoadSavePlate::BuildForm()
{
    m_list = new CEditorListBox;
    m_list->SetName("savegame_folders");
    m_list->SetCallback(ListChoice, this);
    CBMControl* form = nullptr;
    if (g_BMGui) {
        // The list and the handlers must be registered before LoadBmgObject, which looks them up
        // by number while it builds the form.
        g_BMGui->RegisterCallback(kLoadSaveDeleteCallback, ButtonDelete, this, 0);
        g_BMGui->RegisterCallback(kLoadSaveOkCallback, ButtonOk, this, 0);
        g_BMGui->RegisterCallback(kLoadSaveCloseCallback, ButtonClose, this, 0);
        g_BMGui->RegisterObject(kLoadSaveListObject, m_list);
        form = LoadBmgObject(kLoadSaveLayout, "LoadSavePlate", 0);
        // No later layout takes this window's list or handlers.
        g_BMGui->RegisterObject(kLoadSaveListObject, nullptr);
        for (const int id : {kLoadSaveDeleteCallback, kLoadSaveOkCallback, kLoadSaveCloseCallback})
            g_BMGui->RegisterCallback(id, nullptr, nullptr, 0);
    }
    if (form) {
        m_body = std::make_unique<CControlPlate>(form, kLoadSavePlateWidth, kLoadSavePlateHeight);
        // Right clicks do not close the window: only Escape and Close do.
        m_body->m_closeOnUnhandledRightClick = 0;
    }
    // If the form did not take in the list, m_ownList keeps it. Otherwise it is left to the form,
    // so that the list has one owner.
    if (!form || form->MatchName("savegame_folders") != m_list)
        m_ownList.reset(m_list);
    if (!form)
        return;
    // A control that the layout lacks, or that has another type, is skipped here and in the other
    // lookups by name.
    if (auto* name = dynamic_cast<CBMEditControl*>(form->MatchName("savegame_name"))) {
        name->SetEnterCallback(ButtonOk, this);
        name->SetFileNameMode(1);
        // Typing reaches the field through the window.
        name->SetReadOnly(1);
        name->SetText("");
    }
    ShowName();
    // A layout without this control keeps its own captions, values and title.
    if (!form->MatchName("disk_free_control"))
        return;
    const auto text = [form](const char* control, int table, int variant, const char* value) {
        if (auto* label = dynamic_cast<CBMStaticControl*>(form->MatchName(control))) {
            label->SetFont(table, variant);
            label->SetText(value);
        }
    };
    text("disk_free_control", 0, 3, m_freeSpace.c_str());
    for (const char* caption : {"Player name_control", "Keltaron version_control", "Savegame version_control",
                                "Free disk space_control"})
        text(caption, 1, 3, nullptr);
    for (const char* value :
         {"game_version_control", "save_version_control", "player_type_control", "player_name_control"})
        text(value, 0, 3, "---");
    if (m_mode == kLoadSaveLoad)
        text("plate_title_control", 7, 0, LoadSaveText(kLoadSaveTitleLoad, "Load game"));
    else
        text("plate_title_control", 2, 0, LoadSaveText(kLoadSaveTitleSave, "Save game"));
}

// Copies m_name to the field and updates the OK and delete buttons. Call it after each change of
// m_name, since the field is read-only and does not follow typing by itself.
void CLoadSavePlate::ShowName()
{
    CBMControl* form = m_body ? m_body->GetForm() : nullptr;
    if (!form)
        return;
    if (auto* field = dynamic_cast<CBMEditControl*>(form->MatchName("savegame_name"))) {
        if (m_name != field->GetText())
            field->SetText(m_name.c_str());
    }
    if (auto* ok = dynamic_cast<CBMAnimationControl*>(form->MatchName("ok_button")))
        ok->SetEnabled(IsOkEnabled());
    if (auto* remove = dynamic_cast<CBMAnimationControl*>(form->MatchName("delete_button")))
        remove->SetEnabled(IsDeleteEnabled());
}

// Shows the texts of m_details, with "---" in place of an empty one, which is also what an
// unreadable quick-info file leaves.
void CLoadSavePlate::ShowDetails()
{
    CBMControl* form = m_body ? m_body->GetForm() : nullptr;
    if (!form)
        return;
    const auto show = [form](const char* control, const std::string& value) {
        if (auto* label = dynamic_cast<CBMStaticControl*>(form->MatchName(control)))
            label->SetText(value.empty() ? "---" : value.c_str());
    };
    show("player_name_control", m_details.player);
    show("game_version_control", m_details.gameVersion);
    show("save_version_control", m_details.saveVersion);
}

// Reads the folders again from disk. It does not touch m_chosen or m_name, so a caller that
// removed a folder must clear the choice itself.
void CLoadSavePlate::FillList()
{
    m_folders = ListSaveFolders();
    m_list->Clear();
    m_list->SetSecondColumn(kDateColumn);
    for (size_t i = 0; i < m_folders.size(); ++i) {
        const TSaveFolderEntry& folder = m_folders[i];
        const std::string second = folder.game.empty() ? folder.date : folder.date + "  game " + folder.game;
        // The value is the index plus one, which leaves 0 free for no choice: the folder at index
        // 2 gets value 3, and OnListChoice takes the 1 off again.
        m_list->AddTwoColumnItem(folder.name.c_str(), second.c_str(), int32_t(i) + 1);
    }
}

// The static callbacks here and below receive the window as data, as it was passed on
// registration, and hand over to the matching method.
void CLoadSavePlate::ListChoice(void* data, int32_t value, const char* name)
{
    static_cast<CLoadSavePlate*>(data)->OnListChoice(value, name);
}

// Chooses a folder by its index in m_folders, with the same effect as a choice in the list. An
// index out of range, such as -1, clears the choice.
void CLoadSavePlate::Select(int index)
{
    if (index < 0 || index >= int(m_folders.size())) {
        m_list->SelectValue(-1);
        OnListChoice(0, nullptr);
        return;
    }
    m_list->SelectValue(index + 1);
    OnListChoice(index + 1, m_folders[size_t(index)].name.c_str());
}

void CLoadSavePlate::OnListChoice(int32_t value, const char* name)
{
    // The old choice, details and picture go first, so a refused choice or an unreadable file
    // cannot leave those of another folder on show.
    m_chosen.clear();
    m_details = TQuickInfoDetails{};
    ForgetPicture();
    // Only a listed folder can be chosen.
    if (value <= 0 || !name || value > int32_t(m_folders.size()) || m_folders[size_t(value - 1)].name != name) {
        m_name.clear();
        ShowDetails();
        ShowName();
        return;
    }
    // m_name can be edited afterwards, while m_chosen keeps the listed folder. Confirm works with
    // the former, deleting with the latter.
    m_name = name;
    m_chosen = m_name;
    if (ReadQuickInfoDetails((LoadSaveFolderPath("savegames", m_chosen) + "\\quickinfo.000").c_str(), m_details) &&
        !m_details.pixels.empty())
        m_picture = MakeRectSprite(m_details.pixels.data(), m_details.width, m_details.height, 0);
    ShowDetails();
    ShowName();
}

// May be called repeatedly: the pointer is null afterwards, and a null pointer is skipped.
void CLoadSavePlate::ForgetPicture()
{
    if (m_picture)
        FreeSprite(&m_picture);
    m_picture = nullptr;
}

// Asks before deleting the chosen folder. It does nothing without a choice or while another
// question stands.
void CLoadSavePlate::AskDelete()
{
    if (m_chosen.empty() || m_question)
        return;
    // The text names the folder where it holds "%s"; nothing else in it is
    // read as a format.
    std::string text = LoadSaveText(kLoadSaveAskDelete, "Delete the savegame %s?");
    // Only the first "%s" is replaced: with a folder "fort" the fallback becomes "Delete the
    // savegame fort?". A translated text without it is shown unchanged.
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, m_chosen);
    AskText(text.c_str());
    // AskText creates the question without buttons, so they are set here, and Layout follows once
    // both are known.
    m_question->SetButton(kLoadSaveOkSlot, AnswerDelete, this);
    m_question->SetButton(kLoadSaveCancelSlot, nullptr, nullptr);
    m_question->Layout();
}

void CLoadSavePlate::AnswerDelete(void* data, int, intptr_t)
{
    static_cast<CLoadSavePlate*>(data)->DeleteChosen();
}

void CLoadSavePlate::DeleteChosen()
{
    // An empty name must stop here: the path would be "savegames\" and the whole folder of
    // savegames would go.
    if (!IsUsableSaveFolderName(m_chosen))
        return;
    DeleteTree(LoadSaveFolderPath("savegames", m_chosen).c_str());
    // Clears the choice while m_folders still matches the list; only then are the folders read
    // again.
    Select(-1);
    FillList();
}

void CLoadSavePlate::ButtonDelete(void* data, int32_t, intptr_t)
{
    static_cast<CLoadSavePlate*>(data)->AskDelete();
}

void CLoadSavePlate::ButtonOk(void* data, int32_t, intptr_t)
{
    static_cast<CLoadSavePlate*>(data)->Confirm();
}

void CLoadSavePlate::ButtonClose(void* data, int32_t, intptr_t)
{
    static_cast<CLoadSavePlate*>(data)->Close();
}

CLoadSavePlate::~CLoadSavePlate()
{
    // The question and the form hold this window as callback data, so both go before the window
    // does. The closed hook runs last, when the layers are visible again.
    m_question.reset();
    ForgetPicture();
    m_body.reset();
    if (g_PlateManager) {
        g_PlateManager->SetLayerVisible(6, 1);
        g_PlateManager->SetLayerVisible(2, 1);
    }
    if (g_loadSaveActions.closed)
        g_loadSaveActions.closed(m_mode, m_done);
}

void CLoadSavePlate::AskText(const char* text)
{
    // Font 21 exists only from 22 records on; with fewer, or without a GUI, the default screen
    // font is used.
    CFont* font = g_BMGui && g_BMGui->FontRecordCount() >= 22 ? g_BMGui->GetFont(21) : nullptr;
    m_question = std::make_unique<CMessagePlate>(kLoadSaveQuestionWidth, text,
                                                 font ? font : ScreenFont(kDefaultScreenFont));
    // The key that opened the question may still be down. Its release must not reach the question,
    // so KeyUp passes nothing on until the question has seen a key go down.
    m_questionKeyDown = false;
}

// Puts up the load or overwrite question. Its OK button leads to Perform through AnswerOk; the
// other slot has no handler, so cancelling changes nothing.
void CLoadSavePlate::Ask(int32_t text)
{
    const char* fallback = m_mode == kLoadSaveSave ? "Overwrite this savegame?" : "Load this savegame?";
    AskText(LoadSaveText(text, fallback));
    m_question->SetButton(kLoadSaveOkSlot, AnswerOk, this);
    m_question->SetButton(kLoadSaveCancelSlot, nullptr, nullptr);
    m_question->Layout();
    m_questionKeyDown = false;
}

void CLoadSavePlate::AnswerOk(void* data, int, intptr_t)
{
    static_cast<CLoadSavePlate*>(data)->Perform();
}

// Decides whether to act, ask or refuse. Loading needs an existing savegame and asks only while a
// game runs; saving asks only if the name exists. Without an exists hook no name counts as
// existing.
void CLoadSavePlate::Confirm()
{
    if (!LoadSaveNameUsable(m_name) || m_question)
        return;
    const bool exists = g_loadSaveActions.exists && g_loadSaveActions.exists(m_name.c_str(), m_mode);
    if (m_mode == kLoadSaveLoad) {
        if (!exists) {
            // The empty field shows that there is no such savegame; the window stays open for
            // another name.
            m_name.clear();
            ShowName();
        } else if (g_loadSaveActions.gameRunning && g_loadSaveActions.gameRunning()) {
            Ask(kLoadSaveAskLoad);
        } else {
            Perform();
        }
    } else if (exists) {
        Ask(kLoadSaveAskOverwrite);
    } else {
        Perform();
    }
}

// Carries out the load or save and closes the window. It is reached directly from Confirm or later
// from the question's answer.
void CLoadSavePlate::Perform()
{
    if (!LoadSaveNameUsable(m_name))
        return;
    if (m_mode == kLoadSaveLoad) {
        if (g_loadSaveActions.load)
            g_loadSaveActions.load(m_name.c_str());
        // The load hook's result is not looked at, so a load counts as done once it was handed on.
        // For a save, m_done is true only if the hook reports success, and the window closes in
        // both cases.
        m_done = true;
    } else {
        m_done = g_loadSaveActions.save && g_loadSaveActions.save(m_name.c_str());
    }
    Close();
}

int CLoadSavePlate::HitTest(int x, int y)
{
    if (m_question && m_question->HitTest(x - 50, y - 50))
        return 1;
    return x >= 0 && y >= 0 && x < m_width && y < m_height;
}

void CLoadSavePlate::ScreenPoint(int* x, int* y) const
{
    // The question stands centred on the screen and takes screen
    // coordinates: the window's own are moved by where it stands, in the
    // plate manager or where its host drew it.
    int32_t plateX = (g_ScreenWidth - kLoadSavePlateWidth) / 2;
    int32_t plateY = (g_ScreenHeight - kLoadSavePlateHeight) / 2;
    // The centred position stands only if the manager does not know the window and it has not been
    // drawn yet. With the window at (100, 80), the point (10, 5) becomes (110, 85).
    if (!g_PlateManager || !g_PlateManager->GetPlatePosition(this, &plateX, &plateY)) {
        if (m_drawn) {
            plateX = m_drawnX;
            plateY = m_drawnY;
        }
    }
    *x += plateX;
    *y += plateY;
}

// An open question swallows the wheel, so the list behind it does not scroll.
int CLoadSavePlate::MouseWheel(int step)
{
    if (m_question)
        return 1;
    return m_body ? m_body->MouseWheel(step) : 0;
}

// Mouse moves and buttons go to the question alone while it stands, in screen coordinates, and
// otherwise to the form in window coordinates. They count as handled even if nothing reacts.
int CLoadSavePlate::MouseMove(int x, int y)
{
    if (m_question) {
        ScreenPoint(&x, &y);
        m_question->MouseMove(x, y);
        return 1;
    }
    if (m_body)
        m_body->MouseMove(x, y);
    return 1;
}

int CLoadSavePlate::MouseDown(int button, int x, int y)
{
    if (m_question) {
        ScreenPoint(&x, &y);
        m_question->MouseDown(button, x, y);
        return 1;
    }
    if (m_body)
        m_body->MouseDown(button, x, y);
    return 1;
}

int CLoadSavePlate::MouseUp(int button, int held, int x, int y)
{
    if (m_question) {
        ScreenPoint(&x, &y);
        m_question->MouseUp(button, held, x, y);
        return 1;
    }
    if (m_body)
        m_body->MouseUp(button, held, x, y);
    return 1;
}

// An open question gets the keys first, so Escape then goes to it and does not close the window.
// Otherwise Escape, Enter and Backspace are handled here before the form sees them.
int CLoadSavePlate::KeyDown(int virtualKey, int modifiers)
{
    if (m_question) {
        m_questionKeyDown = true;
        return m_question->KeyDown(virtualKey, modifiers);
    }
    if (virtualKey == kLoadSaveEscape) {
        Close();
    } else if (virtualKey == kLoadSaveEnter) {
        Confirm();
    } else if (virtualKey == kLoadSaveBackspace) {
        if (!m_name.empty())
            m_name.pop_back();
        // The form is offered the key first; Delete asks about the chosen folder only if the form
        // did not take it.
        ShowName();
    } else if (!(m_body && m_body->KeyDown(virtualKey, modifiers)) && virtualKey == kLoadSaveDelete) {
        AskDelete();
    }
    return 1;
}

int CLoadSavePlate::KeyUp(int virtualKey, int modifiers)
{
    if (m_question && m_questionKeyDown)
        return m_question->KeyUp(virtualKey, modifiers);
    return 1;
}

// Appends a typed character to the name. Refused characters, and those beyond the length limit,
// are dropped but still count as handled.
int CLoadSavePlate::Char(int character, intptr_t)
{
    if (m_question)
        return 1;
    const unsigned char c = static_cast<unsigned char>(character);
    // The control test must come before strchr, which would also find a zero character, at the end
    // of the refused list.
    if (c < 0x20 || c == 0x7F || std::strchr(kLoadSaveRefused, char(c)) ||
        int(m_name.size()) >= kLoadSaveNameLimit)
        return 1;
    m_name += char(c);
    ShowName();
    return 1;
}

void CLoadSavePlate::Update(int ticked)
{
    // A finished question is dropped here and not in its answer callback, which runs while the
    // question is still at work. Until then m_question is set and blocks further questions.
    if (m_question && m_question->IsClosing()) {
        m_question.reset();
        m_questionKeyDown = false;
    }
    if (m_question)
        m_question->Update(ticked);
    if (m_body) {
        m_body->Update(ticked);
        // A form that closes itself takes the window with it.
        if (m_body->IsClosing())
            Close();
    }
}

void CLoadSavePlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    // Remembered for ScreenPoint, for the case that a host other than the plate manager draws the
    // window.
    m_drawn = true;
    m_drawnX = x;
    m_drawnY = y;
    if (m_body)
        m_body->Draw(renderer, x, y, depth);
    if (m_picture && renderer)
        renderer->DrawSprite(m_picture, x + kPictureX, y + kPictureY, *depth, 0, 0, 0, 0);
    // Gives the question a depth step of its own after the form and the picture. It is drawn at 0,
    // 0 because it places itself on the screen.
    --*depth;
    if (m_question)
        m_question->Draw(renderer, 0, 0, depth);
}
