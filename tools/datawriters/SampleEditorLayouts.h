// The layouts of the windows built on the editor's widgets: "editpl.bmg"
// (the text panel, "TextEditPanel"), "disc.bmg" (the load/save window,
// "LoadSavePlate") and "bugreportpl.bmg" (the bug list, "BugListWindow",
// and the report window, "BugReportWindow"),
// with their pictures in image list kSampleGuiList from
// kSampleEditorGuiFirst.
#pragma once

#include <string>
#include <vector>

class CPicture;

constexpr int kSampleEditorGuiFirst = 120;
enum : int {
    kEditorGuiTextPanel = kSampleEditorGuiFirst,
    kEditorGuiLoadSavePanel,
    kEditorGuiField,
    kEditorGuiArrow,
    kEditorGuiThumb,
    kEditorGuiButton,
    kEditorGuiButtonHighlight,
    kEditorGuiButtonDisabled,
    kEditorGuiBugListPanel,
    kEditorGuiBugReportPanel,
    kEditorGuiCheck,
    kEditorGuiChecked,
    kEditorGuiEnd,
};
// The load/save window's list view, relative to the window.
constexpr int kSampleLoadSaveListX = 24;
constexpr int kSampleLoadSaveListY = 100;
constexpr int kSampleLoadSaveListWidth = 356;
constexpr int kSampleLoadSaveListHeight = 224;
// Its buttons' places.
constexpr int kSampleLoadSaveButtonY = 334;
constexpr int kSampleLoadSaveOkX = 20;
constexpr int kSampleLoadSaveDeleteX = 140;
constexpr int kSampleLoadSaveCloseX = 460;
// The text panel's text view and OK button.
constexpr int kSampleTextPanelTextX = 16;
constexpr int kSampleTextPanelTextY = 16;
constexpr int kSampleTextPanelOkX = 380;
constexpr int kSampleTextPanelOkY = 310;

// The bug list's rows and buttons (Go, Delete, Load, Close from the left).
constexpr int kSampleBugListX = 14;
constexpr int kSampleBugListY = 40;
constexpr int kSampleBugListButtonY = 292;
constexpr int kSampleBugListButtonX[4] = {12, 100, 188, 281};

// The report window's fields, description, check boxes and buttons.
constexpr int kSampleBugReportFieldX = 110;
constexpr int kSampleBugReportReporterY = 30;
constexpr int kSampleBugReportTitleY = 54;
constexpr int kSampleBugReportDescriptionY = 80;
constexpr int kSampleBugReportDescriptionWidth = 400;
constexpr int kSampleBugReportDescriptionHeight = 84;
constexpr int kSampleBugReportChecksY = 172;
constexpr int kSampleBugReportScreenshotX = 14;
constexpr int kSampleBugReportSaveGameX = 200;
constexpr int kSampleBugReportButtonY = 200;
constexpr int kSampleBugReportSubmitX = 310;
constexpr int kSampleBugReportCloseX = 430;

// Pads the pictures with stand-ins up to kSampleEditorGuiFirst and appends
// the windows' pictures.
void AppendSampleEditorGuiPictures(std::vector<CPicture>& pictures);
std::string SampleTextPanelLayout();
std::string SampleLoadSaveLayout();
std::string SampleBugListLayout();
std::string SampleBugReportLayout();
// Writes the files under root\bmg; false when one cannot be.
bool WriteSampleEditorLayouts(const std::string& root);
