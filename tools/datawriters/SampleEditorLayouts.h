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
    kEditorGuiInputPanel,
    kEditorGuiPropertyPanel,
    kEditorGuiSmallField,
    kEditorGuiCheckOff,
    kEditorGuiCheckOn,
    kEditorGuiTabHead,
    kEditorGuiBugReportPanel,
    kEditorGuiCheck,
    kEditorGuiChecked,
    kEditorGuiPalettePanel,
    kEditorGuiSmallArrow,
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

// The property dialog: its pages under tab heads from the left (type,
// flags, semantics 0-15, semantics 16-31), their place, and the buttons
// along the bottom (save, previous, next, copy, paste, cancel).
constexpr int kSamplePropertyTabX = 10;
constexpr int kSamplePropertyTabY = 34;
constexpr int kSamplePropertyTabPitch = 94;
constexpr int kSamplePropertyPageX = 10;
constexpr int kSamplePropertyPageY = 62;
constexpr int kSamplePropertyRowPitch = 22;
constexpr int kSamplePropertyButtonY = 346;
// Below the pages: whose the pages are.
constexpr int kSamplePropertyScopeNoteY = 320;
constexpr int kSamplePropertyButtonX[6] = {8, 112, 216, 320, 424, 528};
// The pick buttons (light, function, parameter, treasure, adopt) beside
// the pages, under the picture.
constexpr int kSamplePropertyPickX = 530;
constexpr int kSamplePropertyPickY = 90;
constexpr int kSamplePropertyPickPitch = 30;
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

// A picture of the GUI list as a layout button (extra: more of its words),
// a button with its three looks, name and callback, and a position line.
std::string EditorPicture(int index, const char* extra = "");
std::string EditorButton(const char* name, int callback);
std::string At(int x, int y);
// Pads the pictures with stand-ins up to kSampleEditorGuiFirst and appends
// the windows' pictures.
void AppendSampleEditorGuiPictures(std::vector<CPicture>& pictures);
std::string SampleTextPanelLayout();
std::string SampleLoadSaveLayout();
std::string SampleBugListLayout();
// The lookup window ("LookupWindow": the list, object 1, in the scrolled
// view "scroll_widget", the name field and choose 1, edit 2, add 3) and the
// input window ("InputWindow": the prompt, the field, OK 1 and cancel 2).
std::string SampleLookupLayout();
std::string SampleInputLayout();
// The lookup window's list view and buttons, and the input window's
// buttons, relative to their windows.
constexpr int kSampleLookupListX = 16;
constexpr int kSampleLookupListY = 16;
constexpr int kSampleLookupButtonY = 314;
constexpr int kSampleLookupButtonX[3] = {16, 130, 244};
constexpr int kSampleInputButtonY = 66;
constexpr int kSampleInputButtonX[2] = {16, 370};
std::string SamplePropertyDialogLayout();
// The object list ("ObjLstWindow": the rows, object 1, in the scrolled view
// "scroll_widget", goto 1 and edit 2).
std::string SampleObjectListLayout();
// The location list ("LocationDialog": the rows, object 1, in a scrolled
// view, the name field, object 7, and go to 2, delete 3, new 4, name 5 and
// close 6 along the bottom).
std::string SampleLocationDialogLayout();
constexpr int kSampleLocationListX = 16;
constexpr int kSampleLocationListY = 16;
constexpr int kSampleLocationNameY = 282;
constexpr int kSampleLocationButtonY = 314;
constexpr int kSampleLocationButtonX[5] = {16, 108, 200, 292, 384};
std::string SampleTileGroupLayout();
std::string SampleImageOverviewLayout();
constexpr int kSampleObjectListX = 16;
constexpr int kSampleObjectListY = 16;
constexpr int kSampleObjectListButtonY = 314;
constexpr int kSampleObjectListButtonX[2] = {16, 130};
std::string SampleBugReportLayout();
// The object palette windows ("Object Group Window II": the palette, object
// 0, in a scrolled view, back to the groups 1; "ObjectOverviewDialog": the
// group names, object 1, beside the palette, locations 2, groups 3, close 5)
// and the camera plate ("CameraPlate": the movements, object 1, the step's
// fields, go to 5, event 10).
std::string SampleObjectPaletteLayouts();
std::string SampleCameraPlateLayout();
// The monster region window ("MRegionWindow": the other groups, object 1,
// the region's groups, object 2, the four value fields, OK 1, cancel 2).
std::string SampleMonsterRegionLayout();
constexpr int kSampleMRegionListX[2] = {16, 210};
constexpr int kSampleMRegionListY = 16;
constexpr int kSampleMRegionFieldX = 490;
constexpr int kSampleMRegionFieldY = 20;
constexpr int kSampleMRegionFieldPitch = 30;
constexpr int kSampleMRegionButtonX[2] = {16, 470};
constexpr int kSampleMRegionButtonY = 300;
// Writes the files under root\bmg; false when one cannot be.
bool WriteSampleEditorLayouts(const std::string& root);
