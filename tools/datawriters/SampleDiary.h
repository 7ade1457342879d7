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
// The diary's background for a screen `width` wide (image list 12, numbers 0
// to 2 for 1024, 800 and 640).
CPicture DrawSampleDiaryBackground(int width);

// The text of "diary.bmg": the main plate and the four pages for 640, 800
// and 1024 pixels wide screens.
std::string SampleDiaryLayout();
// The sample quests: quest 1 with two sub-entries and quest 2.
std::string SampleDiaryQuests();
// The creature texts of "dat\diary_monsterlog.txt".
std::string SampleMonsterLogTexts();
// "dat\npc_thumb_idx.txt": the sample figure's thumbnail.
std::string SampleThumbnailIndex();
// "dat\diary_stats.txt": comments for every category.
std::string SampleStatisticsTexts();
// "dat\diary_flags.txt": the story's map notes, all hidden until the story
// shows them: kSampleGateNote at the village gate, kSampleWellNote with no
// place (the story places it at the well) and kSampleButtsNote at the butts.
constexpr int kSampleGateNote = 1;
constexpr int kSampleWellNote = 2;
constexpr int kSampleButtsNote = 3;
std::string SampleDiaryFlags();
// The thumbnails of image list kSampleThumbnailList: the sample figure's.
constexpr int kSampleThumbnailList = 10;
constexpr int kSampleThumbnail = 0;
CPicture DrawSampleThumbnail();

// The diary's language texts of group 10000.
void AddSampleDiaryTexts(TTextGroup& group);

// Writes "bmg\diary.bmg" and the diary's text files of "dat\" under the
// root.
bool WriteSampleDiary(const std::string& root);
