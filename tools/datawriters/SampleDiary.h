// The sample tree's diary: its layout "bmg\diary.bmg" for the three screen
// widths, its pictures (image list kSampleDiaryList), its texts and a few
// quests in "dat\diary_quests.txt".
#pragma once

#include <string>
#include <vector>

class CPicture;
class TTextGroup;

// The diary's looks in image list kSampleDiaryList: the quest filter's looks
// (618-625, and 635-642 for 640 pixels wide screens), the quest marker (634),
// then the tabs and the page's paper, which are layout data. The numbers
// below stand as single transparent pixels.
constexpr int kSampleDiaryList = 8;
enum : int {
    kDiaryFilterFirst = 618,
    kDiaryMarker = 634,
    kDiaryTabNormal = 643,
    kDiaryTabHighlight,
    kDiaryTabDisabled,
    kDiaryArrow,
    kDiaryPaper,
    kDiaryPictureCount,
};
// The picture of number `image` of the list.
CPicture DrawSampleDiaryPicture(int image);

// The text of "diary.bmg": the main plate, the quest log and the journal
// for 640, 800 and 1024 pixels wide screens.
std::string SampleDiaryLayout();
// The sample quests: quest 1 with two sub-entries and quest 2.
std::string SampleDiaryQuests();
// The diary's language texts of group 10000.
void AddSampleDiaryTexts(TTextGroup& group);

// Writes "bmg\diary.bmg" and "dat\diary_quests.txt" under the root.
bool WriteSampleDiary(const std::string& root);
