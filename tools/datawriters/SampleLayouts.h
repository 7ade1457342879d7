// The layout files of the sample data tree under "bmg" and the pictures
// their buttons show (image list kSampleGuiList).
#pragma once

#include <string>
#include <vector>

class CPicture;

// Image list 12: the pictures of the layouts' buttons and panels, from
// kSampleGuiFirst; the numbers below it are the full-screen backgrounds'.
constexpr int kSampleGuiList = 12;
constexpr int kSampleGuiFirst = 40;
enum : int {
    kGuiAssignNormal = kSampleGuiFirst,
    kGuiAssignHighlight,
    kGuiClearNormal,
    kGuiClearHighlight,
    kGuiCloseNormal,
    kGuiCloseHighlight,
    kGuiPanel,
    kGuiDialogPanel,
    kGuiPictureCount,
};
// The pictures of list kSampleGuiList, in index order: one-pixel stand-ins
// below kSampleGuiFirst, then the buttons and panels.
std::vector<CPicture> DrawSampleGuiPictures();

// The key bindings window's rows: a view of kSampleKeyRowsView pixels from
// (kSampleKeyRowsLeft, kSampleKeyRowsTop) of the window, scrolled by a bar
// in the column kSampleKeyRowsShift from the right edge.
constexpr int kSampleKeyRowsLeft = 20;
constexpr int kSampleKeyRowsRight = 395;
constexpr int kSampleKeyRowsTop = 40;
constexpr int kSampleKeyRowsView = 320;
constexpr int kSampleKeyRowsShift = -4;

// The text of "keyplate.bmg": "Plate Interface" and "Single Key Interface".
std::string SampleKeyPlateLayout();

// The text of "dialogpl.bmg": "DualDialog", "DialogLog" and "Monologue",
// each 580 x 230. The conversation's lines fill the view right of the
// portrait, its buttons stand below the portrait.
std::string SampleDialogPlateLayout();
constexpr int kSampleDialogTradeX = 10;
constexpr int kSampleDialogLogX = 60;
constexpr int kSampleDialogCloseX = 110;
constexpr int kSampleDialogButtonsY = 190;
constexpr int kSampleDialogLinesLeft = 170;
constexpr int kSampleDialogLinesTop = 10;

// Writes "bmg\keyplate.bmg" and "bmg\dialogpl.bmg" under the root; false
// when it cannot.
bool WriteSampleLayouts(const std::string& root);
