// The layout files of the sample data tree under "bmg" and the pictures
// their buttons show (image list kSampleGuiList).
#pragma once

#include <string>
#include <vector>

class CPicture;

// Image list 12: the pictures of the layouts' buttons and panels.
constexpr int kSampleGuiList = 12;
enum : int {
    kGuiAssignNormal,
    kGuiAssignHighlight,
    kGuiClearNormal,
    kGuiClearHighlight,
    kGuiCloseNormal,
    kGuiCloseHighlight,
    kGuiPanel,
    kGuiPictureCount,
};
// The pictures of list kSampleGuiList, in index order.
std::vector<CPicture> DrawSampleGuiPictures();

// The text of "keyplate.bmg": "Plate Interface" and "Single Key Interface".
std::string SampleKeyPlateLayout();

// Writes "bmg\keyplate.bmg" under the root; false when it cannot.
bool WriteSampleLayouts(const std::string& root);
