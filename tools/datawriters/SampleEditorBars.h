// The layout of the editor's state bar: the object "StateBar" of
// "editpl.bmg", a form around the field control (object 1).
#pragma once

#include <string>
#include <vector>

class CPicture;

// The editor's picture list: the state bar's left, middle and right pieces
// stand at 37 to 39, blank pictures before them.
constexpr int kSampleEditorImageList = 6;

std::string SampleStateBarLayout();
// The pictures of the editor's list in order.
std::vector<CPicture> DrawSampleEditorPictures();
