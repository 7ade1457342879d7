#include "plates/BugReportWindow.h"

#include "graphics/Font.h"
#include "graphics/ImageFiles.h"
#include "graphics/ScreenFonts.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"

#include <algorithm>

namespace {

constexpr int kReportTab = 9;
constexpr int kReportEnter = 13;
constexpr int kReportBackspace = 8;

bool ReportInBox(int x, int y, int left, int top, int width, int height)
{
    return x >= left && x < left + width && y >= top && y < top + height;
}

void ReportFrame(VorskedRenderer* renderer, int x, int y, int depth, int width, int height, int shade)
{
    if (!renderer)
        return;
    renderer->FillBox(x, y, depth, width, height, 150, 130, 90);
    renderer->FillBox(x + 1, y + 1, depth - 1, width - 2, height - 2, shade, shade, shade + 10);
}

void ReportButton(VorskedRenderer* renderer, CFont* font, int x, int y, int depth, int width, int height,
                  const char* text, bool enabled)
{
    ReportFrame(renderer, x, y, depth, width, height, enabled ? 70 : 40);
    if (font)
        font->Printf(x + 8, y + 6, depth - 2, 0, "%s", text);
}

// The screen as "capture\screenshot.jpg".
void WriteReportScreenshot()
{
    VorskedSurface* surface = g_VorskedSurface;
    if (!surface)
        return;
    surface->Lock();
    int32_t width = 0;
    int32_t height = 0;
    const auto picture = CaptureScreen24(&width, &height);
    surface->Unlock();
    if (!picture)
        return;
    GameMakeFolder("capture");
    WriteJpegFile((std::string(kBugReportShot) + ".jpg").c_str(), picture.get(), width, height);
}

} // namespace

CBugReportWindow::CBugReportWindow(int32_t instance)
{
    SetName("BugReportWindow");
    m_width = kBugReportWidth;
    m_height = kBugReportHeight;
    if (instance >= 0 && g_ObjectManager && instance < g_ObjectManager->InstanceCount())
        m_object = CReportObjectRef::FromInstance(g_ObjectManager->Instance(instance));
    WriteReportScreenshot();
}

int CBugReportWindow::HitTest(int x, int y)
{
    return ReportInBox(x, y, 0, 0, m_width, m_height);
}

std::string* CBugReportWindow::FocusedLine()
{
    switch (m_focus) {
    case kFocusReporter:
        return &m_reporter;
    case kFocusTitle:
        return &m_title;
    default:
        return &m_description.back();
    }
}

int CBugReportWindow::KeyDown(int virtualKey, int)
{
    m_keySeen = true;
    if (virtualKey == kReportTab) {
        m_focus = EFocus((m_focus + 1) % kFocusCount);
    } else if (virtualKey == kReportBackspace) {
        std::string* line = FocusedLine();
        if (!line->empty())
            line->pop_back();
        else if (m_focus == kFocusDescription && m_description.size() > 1)
            m_description.pop_back();
    } else if (virtualKey == kReportEnter && m_focus == kFocusDescription &&
               m_description.size() < kDescriptionLimit) {
        m_description.emplace_back();
    }
    return 1;
}

int CBugReportWindow::Char(int character, intptr_t)
{
    const unsigned char c = static_cast<unsigned char>(character);
    if (!m_keySeen || c < 0x20 || c == 0x7F)
        return 1;
    std::string* line = FocusedLine();
    if (line->size() < kFieldLimit)
        *line += char(c);
    return 1;
}

int CBugReportWindow::MouseUp(int button, int, int x, int y)
{
    if (button != 0)
        return 1;
    if (ReportInBox(x, y, kFieldX, kReporterY, kFieldWidth, kFieldHeight))
        m_focus = kFocusReporter;
    else if (ReportInBox(x, y, kFieldX, kTitleY, kFieldWidth, kFieldHeight))
        m_focus = kFocusTitle;
    else if (ReportInBox(x, y, kFieldX, kDescriptionY, kFieldWidth, kDescriptionRows * kLineHeight + 4))
        m_focus = kFocusDescription;
    else if (ReportInBox(x, y, kScreenshotX, kChecksY, kCheckSide, kCheckSide))
        m_screenshot = !m_screenshot;
    else if (ReportInBox(x, y, kSaveGameX, kChecksY, kCheckSide, kCheckSide))
        m_saveGame = !m_saveGame;
    else if (ReportInBox(x, y, kSubmitX, kButtonY, kButtonWidth, kButtonHeight))
        Submit();
    else if (ReportInBox(x, y, kCloseX, kButtonY, kButtonWidth, kButtonHeight))
        Close();
    return 1;
}

void CBugReportWindow::Submit()
{
    int32_t x = -1;
    int32_t y = -1;
    int32_t map = -1;
    if (!g_BugReportHooks.reportPlace(&x, &y, &map))
        x = y = map = -1;
    m_submitted = g_BugReportMan.NewReport(x, y, map, m_reporter.c_str(), m_title.c_str(), nullptr);
    if (CBugReport* report = g_BugReportMan.GetReport(m_submitted)) {
        report->object = m_object;
        if (m_screenshot)
            report->screenshotSource = kBugReportShot;
        if (m_saveGame)
            report->saveGameSource = g_BugReportHooks.currentSaveFolder();
        std::string description;
        for (size_t i = 0; i < m_description.size(); ++i)
            description += (i ? "\n" : "") + m_description[i];
        report->description = description;
        report->Save(false);
    }
    Close();
}

void CBugReportWindow::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    ReportFrame(renderer, x, y, *depth, m_width, m_height, 24);
    *depth -= 2;
    CFont* font = ScreenFont(kDefaultScreenFont);
    const int descriptionHeight = kDescriptionRows * kLineHeight + 4;
    const struct {
        int top;
        int height;
        EFocus focus;
    } fields[] = {{kReporterY, kFieldHeight, kFocusReporter},
                  {kTitleY, kFieldHeight, kFocusTitle},
                  {kDescriptionY, descriptionHeight, kFocusDescription}};
    for (const auto& field : fields)
        ReportFrame(renderer, x + kFieldX, y + field.top, *depth, kFieldWidth, field.height,
                    field.focus == m_focus ? 56 : 36);
    ReportFrame(renderer, x + kScreenshotX, y + kChecksY, *depth, kCheckSide, kCheckSide, m_screenshot ? 200 : 30);
    ReportFrame(renderer, x + kSaveGameX, y + kChecksY, *depth, kCheckSide, kCheckSide, m_saveGame ? 200 : 30);
    *depth -= 2;
    if (font) {
        const char* cursor = "_";
        font->Printf(x + 14, y + 10, *depth, 0, "%s", "Bug report");
        if (const char* name = m_object.GetTypeName())
            font->Printf(x + 200, y + 10, *depth, 0, "%s", name);
        font->Printf(x + 14, y + kReporterY + 3, *depth, 0, "%s", "Reporter");
        font->Printf(x + 14, y + kTitleY + 3, *depth, 0, "%s", "Title");
        font->Printf(x + 14, y + kDescriptionY + 3, *depth, 0, "%s", "Description");
        font->Printf(x + kFieldX + 4, y + kReporterY + 3, *depth, 0, "%s%s", m_reporter.c_str(),
                     m_focus == kFocusReporter ? cursor : "");
        font->Printf(x + kFieldX + 4, y + kTitleY + 3, *depth, 0, "%s%s", m_title.c_str(),
                     m_focus == kFocusTitle ? cursor : "");
        // The last rows when the description holds more than it shows.
        const size_t first = m_description.size() > size_t(kDescriptionRows)
                                 ? m_description.size() - size_t(kDescriptionRows)
                                 : 0;
        for (size_t i = first; i < m_description.size(); ++i) {
            const bool last = i + 1 == m_description.size();
            font->Printf(x + kFieldX + 4, y + kDescriptionY + 3 + int(i - first) * kLineHeight, *depth, 0, "%s%s",
                         m_description[i].c_str(), last && m_focus == kFocusDescription ? cursor : "");
        }
        font->Printf(x + kScreenshotX + kCheckSide + 6, y + kChecksY + 1, *depth, 0, "%s", "Screenshot");
        font->Printf(x + kSaveGameX + kCheckSide + 6, y + kChecksY + 1, *depth, 0, "%s", "Savegame");
    }
    --*depth;
    ReportButton(renderer, font, x + kSubmitX, y + kButtonY, *depth, kButtonWidth, kButtonHeight, "Submit", true);
    ReportButton(renderer, font, x + kCloseX, y + kButtonY, *depth, kButtonWidth, kButtonHeight, "Close", true);
    *depth -= 3;
}

CBugListWindow::CBugListWindow() : m_list(new CEditorListBox)
{
    SetName("BugListWindow");
    m_list->SetName("bug_list");
    m_list->SetCallback(OnChoice, this);
    RegisterWidget(kListObject, m_list);
    RegisterHandler(1, OnNothing, this, 0);
    RegisterHandler(2, OnDelete, this, 0);
    RegisterHandler(3, OnNothing, this, 0);
    RegisterHandler(4, OnClose, this, 0);
    Assemble(kBugReportLayout, "BugListWindow", kWidth, kHeight);
    if (!FormHolds(m_list))
        m_ownList.reset(m_list);
    g_BugReportMan.ScanReports();
    Fill();
}

CBugListWindow::~CBugListWindow()
{
    DeleteInnerPlate();
}

void CBugListWindow::Fill()
{
    m_list->Clear();
    for (int i = 0; i < g_BugReportMan.GetCount(); ++i)
        if (const CBugReport* report = g_BugReportMan.GetReport(i))
            m_list->AddItem(report->title.c_str(), i);
    ShowButtons();
}

void CBugListWindow::ShowButtons()
{
    const struct {
        const char* name;
        bool enabled;
    } buttons[] = {{"go_button", IsGoEnabled()}, {"delete_button", IsDeleteEnabled()}, {"load_button", IsLoadEnabled()}};
    for (const auto& button : buttons)
        if (auto* control = Find<CBMAnimationControl>(button.name))
            control->SetEnabled(button.enabled);
}

void CBugListWindow::OnChoice(void* data, int32_t value, const char*)
{
    auto* window = static_cast<CBugListWindow*>(data);
    window->m_selected = g_BugReportMan.GetReport(value);
    window->ShowButtons();
}

void CBugListWindow::OnDelete(void* data, int32_t, intptr_t)
{
    static_cast<CBugListWindow*>(data)->DeleteSelected();
}

void CBugListWindow::OnClose(void* data, int32_t, intptr_t)
{
    static_cast<CBugListWindow*>(data)->Close();
}

void CBugListWindow::Select(int row)
{
    m_list->SelectValue(row);
    m_selected = m_list->GetSelectedValue() == row ? g_BugReportMan.GetReport(row) : nullptr;
    ShowButtons();
}

void CBugListWindow::DeleteSelected()
{
    if (!m_selected)
        return;
    g_BugReportMan.DeleteReport(*m_selected);
    m_selected = nullptr;
    g_BugReportMan.ScanReports();
    Fill();
}
