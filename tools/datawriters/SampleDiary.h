// The sample tree's diary: its layout "bmg\diary.bmg" for the three screen
// widths, its pictures (image list kSampleDiaryList), its texts and a few
// quests in "dat\diary_quests.txt".
#pragma once

#include <string>
#include <vector>

class CPicture;
class TTextGroup;

// The diary's looks: tabs, the page's paper, the quest filter's looks
// (618-625 and 635-642) and the quest marker (634).
constexpr int kSampleDiaryList = 8;
enum : int {
    kDiaryTabNormal,
    kDiaryTabHighlight,
    kDiaryTabDisabled,
    kDiaryArrow,
    kDiaryPaper,
    kDiaryFilterFirst = 618,
    kDiaryMarker = 634,
    kDiaryPictureCount = 643,
};
std::vector<CPicture> DrawSampleDiaryPictures();

// The text of "diary.bmg": the main plate, the quest log and the journal
// for 640, 800 and 1024 pixels wide screens.
std::string SampleDiaryLayout();
// The sample quests: quest 1 with two sub-entries and quest 2.
std::string SampleDiaryQuests();
// The diary's language texts of group 10000.
void AddSampleDiaryTexts(TTextGroup& group);

// Writes "bmg\diary.bmg" and "dat\diary_quests.txt" under the root.
bool WriteSampleDiary(const std::string& root);
