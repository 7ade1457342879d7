// The sample diary's looks: a book of its own behind the pages, and a
// journal paper on which its lines read.
#include "shell/FontLists.h"
#include "tools/datawriters/SampleDiary.h"
#include "tools/datawriters/SampleMenuScreens.h"
#include "tools/datawriters/SamplePictures.h"

#include "Contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

bool SamePixels(const CPicture& a, const CPicture& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Pixels(), a.Pixels() + size_t(a.Width()) * size_t(a.Height()), b.Pixels());
}

} // namespace

// Backgrounds 0 to 2 of the list are the diary's, for 1024, 800 and 640
// wide screens; they are not the main menu's of the same width.
TEST(SampleDiary, TheDiaryStandsOnABookOfItsOwn)
{
    std::vector<CPicture> pictures(size_t(kSampleScreenBackgroundCount), CPicture(1, 1));
    ASSERT_TRUE(AppendSampleMenuPictures(pictures));
    const int widths[3] = {1024, 800, 640};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(widths[index]);
        const CPicture& diary = pictures[size_t(index)];
        EXPECT_EQ(diary.Width(), widths[index]);
        EXPECT_EQ(diary.Height(), widths[index] * 3 / 4);
        EXPECT_TRUE(SamePixels(diary, DrawSampleDiaryBackground(widths[index])));
        const CPicture& menu = pictures[size_t(kSampleMenuBackgroundFirst + 2 - index)];
        ASSERT_EQ(menu.Width(), widths[index]);
        EXPECT_FALSE(SamePixels(diary, menu)) << "the diary shows the main menu's background";
    }
}

// Every page lies on the diary's paper. The journal's lines are drawn by the
// system-font path in white; titles stand in the dark blue of GUI font 41,
// descriptions in the black of font 40: all of them read on the paper.
TEST(SampleDiary, LinesTitlesAndDescriptionsReadOnThePaper)
{
    const CPicture paper = DrawSampleDiaryPicture(kDiaryPaper);
    const uint16_t ground = paper.At(paper.Width() / 2, paper.Height() / 2);
    const auto ink = [](int font) {
        return Rgb565(kSystemFonts[font].red, kSystemFonts[font].green, kSystemFonts[font].blue);
    };
    const struct {
        const char* what;
        uint16_t ink;
    } cases[] = {
        {"the journal's lines", Rgb565(255, 255, 255)},
        {"titles", ink(41)},
        {"descriptions", ink(40)},
    };
    for (const auto& c : cases)
        EXPECT_GE(Contrast(c.ink, ground), 3.0) << c.what;
    const std::string layout = SampleDiaryLayout();
    for (const char* page : {"QuestLogPlate", "JournalPlate", "MonsterlogPlate", "StatisticsPlate"})
        for (const char* width : {"640", "800", "1024"}) {
            SCOPED_TRACE(std::string(page) + width);
            const size_t form = layout.find(std::string("name \"") + page + width + "\"");
            ASSERT_NE(form, std::string::npos);
            const size_t end = layout.find("end form", form);
            EXPECT_NE(layout.substr(form, end - form).find("index " + std::to_string(kDiaryPaper) + " "),
                      std::string::npos);
        }
}
