// Layouts of the editor windows no module opens: the object property form,
// the tool box and the general commands of "editpl.bmg" (with the chooser
// buttons "Next Button" and "Previous Button"), and the file open dialog of
// "editor.bmg".
#pragma once

#include <string>

// Row pitch, chooser columns and caption/field columns of the object
// property form.
constexpr int kSampleOlderRowPitch = 11;
constexpr int kSampleOlderColumnX[2] = {4, 254};
constexpr int kSampleOlderPairColumnX[3] = {4, 170, 336};
constexpr int kSampleOlderButtonY = 372;
// The chooser buttons' side.
constexpr int kSampleOlderArrowSide = 10;
constexpr int kSampleOlderOkX = 4;
constexpr int kSampleOlderCloseX = 396;
constexpr int kSampleToolBoxButtonX[4] = {4, 62, 120, 178};
constexpr int kSampleGeneralCommandY[3] = {20, 70, 120};
// The file open dialog's list and buttons.
constexpr int kSampleFileListX = 10;
constexpr int kSampleFileListY = 10;
constexpr int kSampleFileButtonY = 168;
constexpr int kSampleFileOpenX = 10;
constexpr int kSampleFileCloseX = 190;

std::string SampleOlderEditorLayouts();
std::string SampleFileOpenLayout();
