#include "tools/datawriters/SampleEditorLayouts.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleEditorBars.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SamplePictures.h"

#include <cstdio>

namespace {

// A picture behind the controls that takes no press, so that a right click
// on it still closes the window.
constexpr char kBackdrop[] = "hotarea (0, 0) - (0, 0)";

CPicture EditorLayoutPanel(int w, int h, uint16_t fill, uint16_t edge)
{
    CPicture picture(w, h);
    picture.FillRect(0, 0, w, h, edge);
    picture.FillRect(2, 2, w - 4, h - 4, fill);
    return picture;
}

bool WriteEditorLayoutText(const std::string& path, const std::string& text)
{
    FILE* file = GameFopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

std::string EditorPicture(int index, const char* extra = "")
{
    char text[256];
    std::snprintf(text, sizeof text, "begin button normal image list %d index %d %s end button", kSampleGuiList,
                  index, extra);
    return text;
}

// A button with its three looks, name and callback.
std::string EditorButton(const char* name, int callback)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "begin button normal image list %d index %d highlight image list %d index %d "
                  "disabledlook image list %d index %d name \"%s\" mouseclick callback id %d end button",
                  kSampleGuiList, kEditorGuiButton, kSampleGuiList, kEditorGuiButtonHighlight, kSampleGuiList,
                  kEditorGuiButtonDisabled, name, callback);
    return text;
}

std::string At(int x, int y)
{
    return " position (" + std::to_string(x) + ", " + std::to_string(y) + ")\n";
}

// A scrolled view over the program's widget of that id.
std::string ScrolledWidget(int id, int width, int height, const char* name)
{
    return "  begin vertscroll\n"
           "    " + EditorPicture(kEditorGuiArrow) + "\n"
           "    " + EditorPicture(kEditorGuiThumb) + "\n"
           "    " + EditorPicture(kEditorGuiArrow) + "\n"
           "    begin custom id " + std::to_string(id) + " end custom\n"
           "    content area (0, 0) - (" + std::to_string(width) + ", " + std::to_string(height) +
           ") shift -4 name \"" + name + "\"\n"
           "  end vertscroll";
}

} // namespace

void AppendSampleEditorGuiPictures(std::vector<CPicture>& pictures)
{
    while (int(pictures.size()) < kSampleEditorGuiFirst)
        pictures.push_back(CPicture(1, 1));
    const uint16_t edge = Rgb565(150, 130, 90);
    pictures.push_back(EditorLayoutPanel(486, 349, Rgb565(28, 32, 44), edge));
    pictures.push_back(EditorLayoutPanel(580, 374, Rgb565(24, 24, 32), edge));
    pictures.push_back(EditorLayoutPanel(360, 24, Rgb565(40, 40, 56), edge));
    pictures.push_back(EditorLayoutPanel(12, 12, Rgb565(90, 90, 110), edge));
    pictures.push_back(EditorLayoutPanel(12, 24, Rgb565(160, 150, 120), edge));
    pictures.push_back(EditorLayoutPanel(100, 24, Rgb565(70, 70, 80), edge));
    pictures.push_back(EditorLayoutPanel(100, 24, Rgb565(110, 100, 80), edge));
    pictures.push_back(EditorLayoutPanel(100, 24, Rgb565(40, 40, 40), Rgb565(80, 80, 80)));
    pictures.push_back(EditorLayoutPanel(373, 329, Rgb565(24, 28, 36), edge));
    pictures.push_back(EditorLayoutPanel(544, 236, Rgb565(24, 24, 30), edge));
    pictures.push_back(EditorLayoutPanel(14, 14, Rgb565(30, 30, 40), edge));
    pictures.push_back(EditorLayoutPanel(14, 14, Rgb565(200, 200, 210), edge));
}

std::string SampleTextPanelLayout()
{
    return "{ The editor's text panel: the text edit (object 1) in a scrolled view, and OK (callback 1). }\n"
           "name \"TextEditPanel\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiTextPanel, kBackdrop) + At(0, 0) +
           ScrolledWidget(1, 440, 280, "text_view") + At(kSampleTextPanelTextX, kSampleTextPanelTextY) +
           "  " + EditorButton("ok_button", 1) + At(kSampleTextPanelOkX, kSampleTextPanelOkY) +
           "  begin static name \"OK\" end static" + At(kSampleTextPanelOkX + 40, kSampleTextPanelOkY + 5) +
           "end form\n";
}

std::string SampleLoadSaveLayout()
{
    std::string details;
    const char* const rows[][2] = {{"Player name", "player_name"},
                                   {"Keltaron version", "game_version"},
                                   {"Savegame version", "save_version"},
                                   {"Free disk space", "disk_free"}};
    int y = 170;
    for (const auto& row : rows) {
        details += std::string("  begin static name \"") + row[0] + "\" end static" + At(402, y);
        details += std::string("  begin static name \"") + row[1] + "\" end static" + At(402, y + 16);
        y += 36;
    }
    return "{ The load/save window: the title, the name field, the save folders (object 1) in a scrolled\n"
           "  view, the chosen game's details, and delete (1), OK (2) and close (3). }\n"
           "name \"LoadSavePlate\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiLoadSavePanel, kBackdrop) + At(0, 0) +
           "  begin static name \"plate_title\" end static" + At(20, 18) +
           "  " + EditorPicture(kEditorGuiField, kBackdrop) + At(20, 52) +
           "  begin edit name \"savegame_name\" xsize 340 end edit" + At(26, 57) +
           ScrolledWidget(1, kSampleLoadSaveListWidth, kSampleLoadSaveListHeight, "savegame_list") +
           At(kSampleLoadSaveListX, kSampleLoadSaveListY) +
           "  begin static name \"player_type\" end static" + At(402, 150) + details +
           "  " + EditorButton("ok_button", 2) + At(kSampleLoadSaveOkX, kSampleLoadSaveButtonY) +
           "  begin static name \"OK\" end static" + At(kSampleLoadSaveOkX + 38, kSampleLoadSaveButtonY + 5) +
           "  " + EditorButton("delete_button", 1) + At(kSampleLoadSaveDeleteX, kSampleLoadSaveButtonY) +
           "  begin static name \"Delete\" end static" +
           At(kSampleLoadSaveDeleteX + 28, kSampleLoadSaveButtonY + 5) +
           "  " + EditorButton("close_button", 3) + At(kSampleLoadSaveCloseX, kSampleLoadSaveButtonY) +
           "  begin static name \"Close\" end static" + At(kSampleLoadSaveCloseX + 30, kSampleLoadSaveButtonY + 5) +
           "end form\n";
}

std::string SampleBugListLayout()
{
    std::string buttons;
    const char* const names[4][2] = {{"go_button", "Go"}, {"delete_button", "Delete"}, {"load_button", "Load"},
                                     {"close_button", "Close"}};
    for (int i = 0; i < 4; ++i) {
        buttons += "  " + EditorButton(names[i][0], i + 1) + At(kSampleBugListButtonX[i], kSampleBugListButtonY);
        buttons += std::string("  begin static name \"") + names[i][1] + "\" end static" +
                   At(kSampleBugListButtonX[i] + 30, kSampleBugListButtonY + 5);
    }
    return "{ The bug list: the reports (object 1) in a scrolled view; go (1), delete (2), load (3), close (4). }\n"
           "name \"BugListWindow\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiBugListPanel, kBackdrop) + At(0, 0) +
           "  begin static name \"Bug reports\" end static" + At(14, 12) +
           ScrolledWidget(1, 340, 240, "bug_list_view") + At(kSampleBugListX, kSampleBugListY) + buttons +
           "end form\n";
}

std::string SampleBugReportLayout()
{
    char checks[512];
    std::snprintf(checks, sizeof checks,
                  "  begin checkbox normal list %d index %d pressed list %d index %d name \"screenshot\" end checkbox"
                  " position (%d, %d)\n"
                  "  begin checkbox normal list %d index %d pressed list %d index %d name \"savegame\" end checkbox"
                  " position (%d, %d)\n",
                  kSampleGuiList, kEditorGuiCheck, kSampleGuiList, kEditorGuiChecked, kSampleBugReportScreenshotX,
                  kSampleBugReportChecksY, kSampleGuiList, kEditorGuiCheck, kSampleGuiList, kEditorGuiChecked,
                  kSampleBugReportSaveGameX, kSampleBugReportChecksY);
    const int x = kSampleBugReportFieldX;
    return "{ The bug report: reporter and title fields, the description (object 1) in a scrolled view, the\n"
           "  screenshot and savegame boxes, submit (2) and close (3). }\n"
           "name \"BugReportWindow\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiBugReportPanel, kBackdrop) + At(0, 0) +
           "  begin static name \"Bug report\" end static" + At(14, 10) +
           "  begin static name \"Reporter\" end static" + At(14, kSampleBugReportReporterY + 5) +
           "  " + EditorPicture(kEditorGuiField, kBackdrop) + At(x, kSampleBugReportReporterY) +
           "  begin edit name \"reporter_text\" xsize 340 end edit" + At(x + 6, kSampleBugReportReporterY + 5) +
           "  begin static name \"Title\" end static" + At(14, kSampleBugReportTitleY + 5) +
           "  " + EditorPicture(kEditorGuiField, kBackdrop) + At(x, kSampleBugReportTitleY) +
           "  begin edit name \"title_text\" xsize 340 end edit" + At(x + 6, kSampleBugReportTitleY + 5) +
           "  begin static name \"Description\" end static" + At(14, kSampleBugReportDescriptionY + 3) +
           ScrolledWidget(1, kSampleBugReportDescriptionWidth, kSampleBugReportDescriptionHeight, "scroll_widget") +
           At(x, kSampleBugReportDescriptionY) + checks +
           "  begin static name \"Screenshot\" end static" + At(kSampleBugReportScreenshotX + 20, kSampleBugReportChecksY) +
           "  begin static name \"Savegame\" end static" + At(kSampleBugReportSaveGameX + 20, kSampleBugReportChecksY) +
           "  " + EditorButton("submit_button", 2) + At(kSampleBugReportSubmitX, kSampleBugReportButtonY) +
           "  begin static name \"Submit\" end static" +
           At(kSampleBugReportSubmitX + 28, kSampleBugReportButtonY + 5) +
           "  " + EditorButton("close_button", 3) + At(kSampleBugReportCloseX, kSampleBugReportButtonY) +
           "  begin static name \"Close\" end static" + At(kSampleBugReportCloseX + 30, kSampleBugReportButtonY + 5) +
           "end form\n";
}

bool WriteSampleEditorLayouts(const std::string& root)
{
    const std::string folder = root + "\\bmg\\";
    return WriteEditorLayoutText(folder + "editpl.bmg", SampleTextPanelLayout() + SampleStateBarLayout()) &&
           WriteEditorLayoutText(folder + "disc.bmg", SampleLoadSaveLayout()) &&
           WriteEditorLayoutText(folder + "bugreportpl.bmg", SampleBugListLayout() + SampleBugReportLayout());
}
