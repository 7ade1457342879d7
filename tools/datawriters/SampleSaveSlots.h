// The sample tree's save-slot screen: "bmg\savegame.bmg" with the screen's
// form "Load/Save Plate" (the slot list, GUI object 6, in a scrolled view),
// a row's form "Slot GUI" (the thumbnail and texts, GUI objects 0 to 5) and
// the row's buttons "Slot Load Button", "Slot Save Button" and "Slot Delete
// Button", on the editor's pictures of image list kSampleGuiList.
#pragma once

#include <string>

// The screen's size, and where its list stands in it.
constexpr int kSampleSlotScreenWidth = 580;
constexpr int kSampleSlotScreenHeight = 374;
constexpr int kSampleSlotListX = 20;
constexpr int kSampleSlotListY = 44;
// A row, and the rows the list shows at once.
constexpr int kSampleSlotRowWidth = 486;
constexpr int kSampleSlotRowHeight = 100;
constexpr int kSampleSlotRowsShown = 3;
// In a row: the thumbnail and the first text, the load or save button and
// the delete button (100 x 24 each).
constexpr int kSampleSlotThumbnailX = 10;
constexpr int kSampleSlotThumbnailY = 10;
constexpr int kSampleSlotTextX = 72;
constexpr int kSampleSlotButtonX = 370;
constexpr int kSampleSlotFirstButtonY = 14;
constexpr int kSampleSlotDeleteButtonY = 58;

std::string SampleSaveSlotLayout();
// Writes "bmg\savegame.bmg" under the root.
bool WriteSampleSaveSlots(const std::string& root);
