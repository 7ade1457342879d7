#include "plates/LoadSavePlate.h"

#include "core/Translator.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"

#include "core/ByteOrder.h"
#include "core/FileUtils.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

TLoadSaveActions g_loadSaveActions;

constexpr int kLoadSaveEnter = 13;
constexpr int kLoadSaveEscape = 27;
constexpr int kLoadSaveBackspace = 8;
constexpr int kLoadSaveQuestionWidth = 320;
constexpr int kLoadSaveTextGroup = 10000;
constexpr int32_t kLoadSaveAskLoad = 342;
constexpr int32_t kLoadSaveAskOverwrite = 343;
constexpr int32_t kLoadSaveTitleLoad = 648;
constexpr int32_t kLoadSaveTitleSave = 649;
constexpr int kLoadSaveOkSlot = 2;
constexpr int kLoadSaveCancelSlot = 3;
// The characters a save name refuses, as the name field of the window does.
constexpr char kLoadSaveRefused[] = "!\"$%*,./:;<>?\\|";
constexpr const char* kLoadSaveReserved = "---new savegame---";
constexpr int32_t kLoadSaveAskDelete = 168;
constexpr int kLoadSaveDelete = 46;
// The quick-info file: the player name, the picture's size, the two
// version texts, then the picture's 16-bit pixels.
constexpr size_t kQuickInfoPlayer = 4;
constexpr size_t kQuickInfoWidth = 68;
constexpr size_t kQuickInfoHeight = 72;
constexpr size_t kQuickInfoGameVersion = 76;
constexpr size_t kQuickInfoSaveVersion = 140;
constexpr size_t kQuickInfoPixels = 204;
constexpr size_t kQuickInfoText = 64;
constexpr int32_t kQuickInfoMaxSide = 1024;

std::string QuickInfoText(const std::vector<uint8_t>& bytes, size_t at)
{
    const char* start = reinterpret_cast<const char*>(bytes.data() + at);
    return std::string(start, strnlen(start, kQuickInfoText));
}

std::string LoadSaveFolderPath(const char* root, const std::string& name)
{
    return std::string(root) + "\\" + name;
}

bool LoadSaveNameUsable(const std::string& name)
{
    return !name.empty() && strcasecmp(name.c_str(), kLoadSaveReserved) != 0;
}

const char* LoadSaveText(int32_t id, const char* fallback)
{
    const char* text = g_Translator.GetText(kLoadSaveTextGroup, id);
    return text && *text ? text : fallback;
}

} // namespace

TLoadSaveActions SetLoadSaveActions(const TLoadSaveActions& actions)
{
    const TLoadSaveActions old = g_loadSaveActions;
    g_loadSaveActions = actions;
    return old;
}

bool IsUsableSaveFolderName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':')
            return false;
    }
    return true;
}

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
        const std::string file = MapGamePath((LoadSaveFolderPath(root, name) + "\\quickinfo.000").c_str());
        if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        TSaveFolderEntry entry;
        entry.name = name;
        entry.time = int64_t(info.st_mtime);
        const time_t when = info.st_mtime;
        struct tm local {};
        char date[32] = "";
        if (localtime_r(&when, &local))
            std::strftime(date, sizeof date, "%d.%m.%Y %H:%M:%S", &local);
        entry.date = date;
        folders.push_back(std::move(entry));
    }
    std::sort(folders.begin(), folders.end(), [](const TSaveFolderEntry& a, const TSaveFolderEntry& b) {
        return a.time != b.time ? a.time < b.time : a.name < b.name;
    });
    return folders;
}

bool ReadQuickInfoDetails(const char* path, TQuickInfoDetails& details)
{
    details = TQuickInfoDetails{};
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes(kQuickInfoPixels);
    const bool head = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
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
    if (!read) {
        details.pixels.clear();
        details.width = details.height = 0;
        return true;
    }
    for (size_t i = 0; i < details.pixels.size(); ++i)
        details.pixels[i] = uint16_t(GetLE16(raw.data() + 2 * i));
    return true;
}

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

CLoadSavePlate::CLoadSavePlate(int mode) : m_mode(mode == kLoadSaveSave ? kLoadSaveSave : kLoadSaveLoad)
{
    SetName("LoadSavePlate");
    m_width = kLoadSavePlateWidth;
    m_height = kLoadSavePlateHeight;
    if (g_PlateManager) {
        g_PlateManager->SetLayerVisible(6, 0);
        g_PlateManager->SetLayerVisible(2, 0);
    }
    struct statvfs disk {};
    const std::string here = MapGamePath(".");
    const bool known = statvfs(here.c_str(), &disk) == 0;
    m_freeSpace = FreeSpaceText(known, known ? uint64_t(disk.f_bavail) * disk.f_frsize / (1024 * 1024) : 0);
    FillList();
}

void CLoadSavePlate::FillList()
{
    m_folders = ListSaveFolders();
}

void CLoadSavePlate::Select(int index)
{
    m_chosen.clear();
    m_details = TQuickInfoDetails{};
    ForgetPicture();
    if (index < 0 || index >= int(m_folders.size())) {
        m_name.clear();
        return;
    }
    m_name = m_folders[size_t(index)].name;
    m_chosen = m_name;
    if (ReadQuickInfoDetails((LoadSaveFolderPath("savegames", m_chosen) + "\\quickinfo.000").c_str(), m_details) &&
        !m_details.pixels.empty())
        m_picture = MakeRectSprite(m_details.pixels.data(), m_details.width, m_details.height, 0);
}

void CLoadSavePlate::ForgetPicture()
{
    if (m_picture)
        FreeSprite(&m_picture);
    m_picture = nullptr;
}

void CLoadSavePlate::AskDelete()
{
    if (m_chosen.empty() || m_question)
        return;
    // The text names the folder where it holds "%s"; nothing else in it is
    // read as a format.
    std::string text = LoadSaveText(kLoadSaveAskDelete, "Delete the savegame %s?");
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, m_chosen);
    AskText(text.c_str());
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
    if (!IsUsableSaveFolderName(m_chosen))
        return;
    DeleteTree(LoadSaveFolderPath("savegames", m_chosen).c_str());
    Select(-1);
    FillList();
}

CLoadSavePlate::~CLoadSavePlate()
{
    m_question.reset();
    ForgetPicture();
    if (g_PlateManager) {
        g_PlateManager->SetLayerVisible(6, 1);
        g_PlateManager->SetLayerVisible(2, 1);
    }
    if (g_loadSaveActions.closed)
        g_loadSaveActions.closed(m_mode, m_done);
}

void CLoadSavePlate::AskText(const char* text)
{
    m_question =
        std::make_unique<CMessagePlate>(kLoadSaveQuestionWidth, text, ScreenFont(kDefaultScreenFont));
    m_questionKeyDown = false;
}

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

void CLoadSavePlate::Confirm()
{
    if (!LoadSaveNameUsable(m_name) || m_question)
        return;
    const bool exists = g_loadSaveActions.exists && g_loadSaveActions.exists(m_name.c_str(), m_mode);
    if (m_mode == kLoadSaveLoad) {
        if (!exists)
            m_name.clear();
        else if (g_loadSaveActions.gameRunning && g_loadSaveActions.gameRunning())
            Ask(kLoadSaveAskLoad);
        else
            Perform();
    } else if (exists) {
        Ask(kLoadSaveAskOverwrite);
    } else {
        Perform();
    }
}

void CLoadSavePlate::Perform()
{
    if (!LoadSaveNameUsable(m_name))
        return;
    if (m_mode == kLoadSaveLoad) {
        if (g_loadSaveActions.load)
            g_loadSaveActions.load(m_name.c_str());
        m_done = true;
    } else {
        m_done = g_loadSaveActions.save && g_loadSaveActions.save(m_name.c_str());
    }
    Close();
}

int CLoadSavePlate::HitTest(int x, int y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height;
}

int CLoadSavePlate::MouseUp(int button, int held, int x, int y)
{
    if (m_question) {
        // The question stands centred on the screen.
        int32_t plateX = 0;
        int32_t plateY = 0;
        if (g_PlateManager)
            g_PlateManager->GetPlatePosition(this, &plateX, &plateY);
        return m_question->MouseUp(button, held, x + plateX, y + plateY);
    }
    if (button != 0)
        return 1;
    const auto inButton = [x, y](int left) {
        return x >= left && x < left + kButtonWidth && y >= kButtonY && y < kButtonY + kButtonHeight;
    };
    if (inButton(kOkX)) {
        if (IsOkEnabled())
            Confirm();
    } else if (inButton(kDeleteX)) {
        if (IsDeleteEnabled())
            AskDelete();
    } else if (inButton(kCloseX)) {
        Close();
    } else if (x >= kListX && x < kPictureX - 10 && y >= kListY && y < kListY + kListRows * kRowHeight) {
        const int row = FirstShownRow() + (y - kListY) / kRowHeight;
        if (row < int(m_folders.size()))
            Select(row);
    }
    return 1;
}

int CLoadSavePlate::KeyDown(int virtualKey, int modifiers)
{
    if (m_question) {
        m_questionKeyDown = true;
        return m_question->KeyDown(virtualKey, modifiers);
    }
    if (virtualKey == kLoadSaveEscape)
        Close();
    else if (virtualKey == kLoadSaveEnter)
        Confirm();
    else if (virtualKey == kLoadSaveBackspace && !m_name.empty())
        m_name.pop_back();
    else if (virtualKey == kLoadSaveDelete)
        AskDelete();
    return 1;
}

int CLoadSavePlate::KeyUp(int virtualKey, int modifiers)
{
    if (m_question && m_questionKeyDown)
        return m_question->KeyUp(virtualKey, modifiers);
    return 1;
}

int CLoadSavePlate::Char(int character, intptr_t)
{
    if (m_question)
        return 1;
    const unsigned char c = static_cast<unsigned char>(character);
    if (c < 0x20 || c == 0x7F || std::strchr(kLoadSaveRefused, char(c)) ||
        int(m_name.size()) >= kLoadSaveNameLimit)
        return 1;
    m_name += char(c);
    return 1;
}

void CLoadSavePlate::Update(int)
{
    if (m_question && m_question->IsClosing()) {
        m_question.reset();
        m_questionKeyDown = false;
    }
}

int CLoadSavePlate::FirstShownRow() const
{
    return std::max(0, int(m_folders.size()) - kListRows);
}

void CLoadSavePlate::DrawButton(VorskedRenderer* renderer, int x, int y, int depth, const char* text, bool enabled)
{
    if (renderer) {
        renderer->FillBox(x, y, depth, kButtonWidth, kButtonHeight, 150, 130, 90);
        const int shade = enabled ? 70 : 40;
        renderer->FillBox(x + 1, y + 1, depth - 1, kButtonWidth - 2, kButtonHeight - 2, shade, shade, shade + 10);
    }
    if (CFont* font = ScreenFont(kDefaultScreenFont))
        font->Printf(x + 8, y + 6, depth - 2, 0, "%s", text);
}

void CLoadSavePlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (renderer) {
        renderer->FillBox(x, y, *depth, m_width, m_height, 150, 130, 90);
        renderer->FillBox(x + 1, y + 1, *depth - 1, m_width - 2, m_height - 2, 24, 24, 32);
    }
    *depth -= 2;
    CFont* font = ScreenFont(kDefaultScreenFont);
    if (renderer) {
        // The name field, the list and the picture's place.
        renderer->FillBox(x + kListX, y + 56, *depth, kPictureX - 10 - kListX, 20, 40, 40, 56);
        renderer->FillBox(x + kListX, y + kListY, *depth, kPictureX - 10 - kListX, kListRows * kRowHeight, 32, 32,
                          44);
        const int chosenRow = [this] {
            for (size_t i = 0; i < m_folders.size(); ++i)
                if (!m_chosen.empty() && m_folders[i].name == m_chosen)
                    return int(i);
            return -1;
        }() - FirstShownRow();
        if (chosenRow >= 0 && chosenRow < kListRows)
            renderer->FillBox(x + kListX, y + kListY + chosenRow * kRowHeight, *depth, kPictureX - 10 - kListX,
                              kRowHeight, 70, 60, 40);
    }
    --*depth;
    if (m_picture && renderer)
        renderer->DrawSprite(m_picture, x + kPictureX, y + kPictureY, *depth, 0, 0, 0, 0);
    if (font) {
        const char* title = m_mode == kLoadSaveSave ? LoadSaveText(kLoadSaveTitleSave, "Save game")
                                                    : LoadSaveText(kLoadSaveTitleLoad, "Load game");
        font->Printf(x + 20, y + 20, *depth, 0, "%s", title);
        font->Printf(x + kListX + 4, y + 60, *depth, 0, "%s_", m_name.c_str());
        const int first = FirstShownRow();
        for (int row = 0; row < kListRows && first + row < int(m_folders.size()); ++row) {
            const TSaveFolderEntry& folder = m_folders[size_t(first + row)];
            const int rowY = y + kListY + row * kRowHeight + 2;
            font->Printf(x + kListX + 4, rowY, *depth, 0, "%s", folder.name.c_str());
            font->Printf(x + kListX + kDateColumn, rowY, *depth, 0, "%s", folder.date.c_str());
        }
        const auto shown = [](const std::string& text) { return text.empty() ? "---" : text.c_str(); };
        const struct {
            const char* caption;
            const char* value;
        } details[] = {
            {"Player name", shown(m_details.player)},
            {"Keltaron version", shown(m_details.gameVersion)},
            {"Savegame version", shown(m_details.saveVersion)},
            {"Free disk space", m_freeSpace.c_str()},
        };
        int lineY = y + kDetailsY;
        for (const auto& line : details) {
            font->Printf(x + kPictureX, lineY, *depth, 0, "%s", line.caption);
            font->Printf(x + kPictureX, lineY + 14, *depth, 0, "%s", line.value);
            lineY += 36;
        }
    }
    --*depth;
    DrawButton(renderer, x + kOkX, y + kButtonY, *depth, "OK", IsOkEnabled());
    DrawButton(renderer, x + kDeleteX, y + kButtonY, *depth, "Delete", IsDeleteEnabled());
    DrawButton(renderer, x + kCloseX, y + kButtonY, *depth, "Close", true);
    *depth -= 3;
    if (m_question)
        m_question->Draw(renderer, 0, 0, depth);
}
