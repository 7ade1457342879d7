// Layouts of the edit mode's six modal dialogs in "editpl.bmg", by their
// template names: check boxes "c<id>", edits "e<id>", list boxes as custom
// controls of their id, buttons calling back with their id, the close box
// with callback 999 and, in the region dialog, the static "title".
#pragma once

#include <string>

// The list dialogs' buttons (first row; the second is kSampleEditDialogRowPitch lower).
constexpr int kSampleEditDialogButtonY = 262;
constexpr int kSampleEditDialogButtonX[4] = {14, 124, 234, 344};
constexpr int kSampleEditDialogRowPitch = 34;
constexpr int kSampleEditDialogListX = 14;
constexpr int kSampleEditDialogListY = 30;
// The semantics dialog's OK and Cancel.
constexpr int kSampleSemanticsButtonY = 346;
constexpr int kSampleSemanticsOkX = 14;
constexpr int kSampleSemanticsCancelX = 124;

std::string SampleEditDialogLayouts();
