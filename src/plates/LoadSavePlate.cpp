#include "plates/LoadSavePlate.h"

#include "core/Translator.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/VorskedBinding.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"

#include <cstring>
#include <strings.h>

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

CLoadSavePlate::CLoadSavePlate(int mode) : m_mode(mode == kLoadSaveSave ? kLoadSaveSave : kLoadSaveLoad)
{
    SetName("LoadSavePlate");
    m_width = kLoadSavePlateWidth;
    m_height = kLoadSavePlateHeight;
    if (g_PlateManager) {
        g_PlateManager->SetLayerVisible(6, 0);
        g_PlateManager->SetLayerVisible(2, 0);
    }
}

CLoadSavePlate::~CLoadSavePlate()
{
    m_question.reset();
    if (g_PlateManager) {
        g_PlateManager->SetLayerVisible(6, 1);
        g_PlateManager->SetLayerVisible(2, 1);
    }
    if (g_loadSaveActions.closed)
        g_loadSaveActions.closed(m_mode, m_done);
}

void CLoadSavePlate::Ask(int32_t text)
{
    const char* fallback = m_mode == kLoadSaveSave ? "Overwrite this savegame?" : "Load this savegame?";
    m_question = std::make_unique<CMessagePlate>(kLoadSaveQuestionWidth, LoadSaveText(text, fallback),
                                                 ScreenFont(kDefaultScreenFont));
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

void CLoadSavePlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (renderer)
        renderer->FillBox(x, y, *depth, m_width, m_height, 24, 24, 32);
    --*depth;
    if (CFont* font = ScreenFont(kDefaultScreenFont)) {
        const char* title = m_mode == kLoadSaveSave ? LoadSaveText(kLoadSaveTitleSave, "Save game")
                                                    : LoadSaveText(kLoadSaveTitleLoad, "Load game");
        font->Printf(x + 20, y + 20, *depth, 0, "%s", title);
        font->Printf(x + 20, y + 60, *depth, 0, "%s_", m_name.c_str());
    }
    --*depth;
    if (m_question)
        m_question->Draw(renderer, 0, 0, depth);
}
