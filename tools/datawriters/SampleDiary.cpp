/*
 * Makes the sample diary: its button, paper and background pictures, a layout text for three
 * screen widths, the quest, monster, statistics and note texts, and the interface strings. The
 * builders only return pictures or text, or fill the caller's text group; WriteSampleDiary alone
 * touches the disk and writes what the text builders return. Layout and pictures are tied by the
 * kDiary image numbers: a button in the layout names a number, and DrawSampleDiaryPicture draws
 * the picture for it. The background's left page shares its parchment colour with the paper
 * picture.
 */
#include "tools/datawriters/SampleDiary.h"

#include "core/Translator.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleMap.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleTooltips.h"

#include <cstdio>
#include <filesystem>

namespace {

// A tan parchment: the white of the journal's lines and the dark inks of
// the titles and descriptions all read on it.
const uint16_t kDiaryParchment = Rgb565(150, 115, 70);

// Fills the whole picture with the edge colour, then paints the middle over it, which leaves a
// border two pixels wide: a 60 by 22 tab keeps 56 by 18 of fill. Both sides must be larger than 4
// for any fill to remain; the smallest used here is 10.
CPicture DiaryPanel(int w, int h, uint16_t fill, uint16_t edge)
{
    CPicture picture(w, h);
    picture.FillRect(0, 0, w, h, edge);
    picture.FillRect(2, 2, w - 4, h - 4, fill);
    return picture;
}

// A file that did not open skips the write and the close and gives false. One that did is closed
// even after a short write, and the close must succeed as well.
bool WriteDiaryText(const std::string& path, const std::string& text)
{
    FILE* file = GameFopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

// A tab and the text of its tooltip.
std::string DiaryTab(const char* name, int id, int y, int tooltip)
{
    char text[400];
    // The text names the tooltip before the position, so the last two arguments stand in the
    // opposite order to the parameters. The three states differ only in the picture's index.
    // snprintf cuts off what does not fit, so a longer template needs a larger buffer.
    std::snprintf(text, sizeof text,
                  "  begin button normal image list %d index %d highlight image list %d index %d\n"
                  "    disabledlook image list %d index %d name \"%s\" mouseclick callback id %d tooltip %d\n"
                  "  end button position (490, %d)\n",
                  kSampleDiaryList, kDiaryTabNormal, kSampleDiaryList, kDiaryTabHighlight, kSampleDiaryList,
                  kDiaryTabDisabled, name, id, tooltip, y);
    return text;
}

// A page: the paper, and the list (object 0) in a scrolled view.
std::string DiaryPage(const char* name)
{
    char text[1200];
    // The view starts at (10, 110) and is 440 by 300, so it ends at (450, 410), inside the 470 by
    // 432 paper picture. The same arrow picture serves all three buttons of the scroller.
    std::snprintf(text, sizeof text,
                  "name \"%s\"\n"
                  "begin form\n"
                  "  begin button normal image list %d index %d end button position (0, 0)\n"
                  "  begin vertscroll\n"
                  "    begin button normal image list %d index %d end button\n"
                  "    begin button normal image list %d index %d end button\n"
                  "    begin button normal image list %d index %d end button\n"
                  "    begin custom id 0 end custom\n"
                  "    content area (0, 0) - (440, 300) shift -4 name \"scroll_widget\"\n"
                  "  end vertscroll position (10, 110)\n"
                  "end form\n",
                  name, kSampleDiaryList, kDiaryPaper, kSampleDiaryList, kDiaryArrow, kSampleDiaryList,
                  kDiaryArrow, kSampleDiaryList, kDiaryArrow);
    return text;
}

} // namespace

// Gives a picture for any number: the named ones first, then the filter range, and a single pixel
// for the rest, so the caller never gets an empty picture.
CPicture DrawSampleDiaryPicture(int image)
{
    const uint16_t ink = Rgb565(60, 40, 20);
    switch (image) {
    case kDiaryTabNormal:
        return DiaryPanel(60, 22, Rgb565(150, 110, 60), ink);
    case kDiaryTabHighlight:
        return DiaryPanel(60, 22, Rgb565(200, 160, 90), ink);
    case kDiaryTabDisabled:
        return DiaryPanel(60, 22, Rgb565(90, 80, 70), ink);
    case kDiaryArrow:
        return DiaryPanel(10, 10, Rgb565(120, 90, 50), ink);
    case kDiaryPaper:
        return DiaryPanel(470, 432, kDiaryParchment, Rgb565(120, 90, 50));
    case kDiaryMarker:
        return DiaryPanel(16, 16, Rgb565(220, 40, 40), ink);
    default:
        break;
    }
    // The numbers from kDiaryFilterFirst up to, but not including, kDiaryTabNormal share one 22 by
    // 22 shape. The two runs of four, 618 to 621 and 635 to 638, are green and the others red.
    if (image >= kDiaryFilterFirst && image < kDiaryTabNormal) {
        const bool on = (image >= 618 && image <= 621) || (image >= 635 && image <= 638);
        return DiaryPanel(22, 22, on ? Rgb565(60, 150, 60) : Rgb565(150, 60, 60), ink);
    }
    CPicture dot(1, 1);
    dot.Set(0, 0, 0);
    return dot;
}

CPicture DrawSampleDiaryBackground(int width)
{
    // The pages stand at the screen's top left as wide and high as the
    // page plates of the width; the tabs on the right-hand page.
    const int height = width * 3 / 4;
    // Width 640 gives a page of 470 by 350, 800 one of 470 by 432, the size of the paper picture,
    // and 1024 one of 520 by 600.
    const int pageWidth = width >= 1024 ? 520 : 470;
    const int pageHeight = width >= 1024 ? 600 : width >= 800 ? 432 : 350;
    const uint16_t leather = Rgb565(70, 42, 26);
    const uint16_t gold = Rgb565(170, 140, 70);
    const uint16_t shade = Rgb565(40, 24, 14);
    CPicture picture(width, height);
    // Later rectangles cover earlier ones: leather, then the gold frame, then the pages, which
    // hide the frame where they reach the top and left edges.
    picture.FillRect(0, 0, width, height, leather);
    picture.FillRect(6, 6, width - 12, 2, gold);
    picture.FillRect(6, height - 8, width - 12, 2, gold);
    picture.FillRect(6, 6, 2, height - 12, gold);
    picture.FillRect(width - 8, 6, 2, height - 12, gold);
    picture.FillRect(0, 0, pageWidth, pageHeight, kDiaryParchment);
    // The right page begins after the 8 pixel gutter and ends 12 pixels before the edge, so the
    // gold strip at width - 8 stays visible. At width 800 it runs from 478 to 788.
    picture.FillRect(pageWidth + 8, 0, width - pageWidth - 20, pageHeight, kDiaryParchment);
    picture.FillRect(pageWidth, 0, 8, pageHeight + 4, shade);
    picture.FillRect(0, pageHeight, width - 12, 4, shade);
    return picture;
}

// Each width gets five forms, the main plate and four pages, told apart by the width at the end of
// the name, such as "JournalPlate800". That makes fifteen forms, alike but for their names.
std::string SampleDiaryLayout()
{
    std::string text = "{ The diary: tabs (callbacks 1-6), the quest filter (8) and the jump to the\n"
                       "  marked quest (9); each page shows its list (object 0) on paper. }\n";
    for (const char* width : {"640", "800", "1024"}) {
        text += std::string("name \"DiaryMainPlate") + width + "\"\nbegin form\n";
        // The pages' tabs name themselves as the automap's do.
        constexpr int page = kSampleAutomapTooltipFirst + 5;
        // The tabs are listed from top to bottom, not by callback: 1, 4, 3, 5, 2, 6. The first
        // five take consecutive tooltips from `page` on; the sixth starts the diary's own
        // tooltips, which the two buttons below continue with + 1 and + 2.
        text += DiaryTab("button_1", 1, 60, page) + DiaryTab("button_4", 4, 90, page + 1) +
                DiaryTab("button_3", 3, 120, page + 2) + DiaryTab("button_5", 5, 150, page + 3) +
                DiaryTab("button_2", 2, 180, page + 4) + DiaryTab("button_6", 6, 220, kSampleDiaryTooltipFirst);
        char quest[400];
        std::snprintf(quest, sizeof quest,
                      "  begin button normal image list %d index %d name \"filter_quests\"\n"
                      "    mouseclick callback id 8 tooltip %d end button position (490, 260)\n"
                      "  begin button normal image list %d index %d name \"jump_to_marker\"\n"
                      "    mouseclick callback id 9 tooltip %d end button position (520, 260)\n",
                      kSampleDiaryList, kDiaryFilterFirst + 4, kSampleDiaryTooltipFirst + 1, kSampleDiaryList,
                      kDiaryMarker, kSampleDiaryTooltipFirst + 2);
        text += quest;
        text += "end form\n";
        text += DiaryPage((std::string("QuestLogPlate") + width).c_str());
        text += DiaryPage((std::string("JournalPlate") + width).c_str());
        text += DiaryPage((std::string("MonsterlogPlate") + width).c_str());
        text += DiaryPage((std::string("StatisticsPlate") + width).c_str());
    }
    return text;
}

// The third number tells whether a description line follows the title: quest 1 has 1 and two lines
// of text, the others 0 and a title only. Quests 101 and 102 name 1 as their parent; 1 and 2 have
// parent 0 and stand at the top.
std::string SampleDiaryQuests()
{
    return "# id, parent, description flag; the title; the description\n"
           "1 0 1\n"
           "The well of the village\n"
           "The villagers ask for clean water.\n"
           "101 1 0\n"
           "Find the well\n"
           "102 1 0\n"
           "Draw water\n"
           "2 0 0\n"
           "Meet the smith\n";
}

// Entries are pairs of lines: a name with a number, then the text.
std::string SampleMonsterLogTexts()
{
    return "Rat 1\n"
           "A rat of the cellars, quick to bite and quicker to flee.\n"
           "Ghoul 1\n"
           "It watches the road by night.\n";
}

std::string SampleThumbnailIndex()
{
    return std::string(kSampleCharacter) + " " + std::to_string(kSampleThumbnail) + "\n";
}

// Three records of three lines: note number, location, text. The well has no location and carries
// the literal "<not defined>" instead, so it takes one argument where the others take two; the
// arguments must keep that order.
std::string SampleDiaryFlags()
{
    char text[400];
    std::snprintf(text, sizeof text,
                  "%d\n%s\nThe village gate, where the sentry keeps watch.\n"
                  "%d\n<not defined>\nThe well: the water is sweet.\n"
                  "%d\n%s\nThe archer's butts.\n",
                  kSampleGateNote, kSampleGateLocation, kSampleWellNote, kSampleButtsNote, kSampleButtsLocation);
    return text;
}

// Pairs of lines: a statistic and a number, then the text. Statistics 0 to 12 follow the labels
// 361 to 373 of AddSampleDiaryTexts, so 5 belongs to 366, "Hit points". Within a statistic the
// numbers rise from 0, as 0, 2 and 5 for the level.
std::string SampleStatisticsTexts()
{
    return "0 0\n"
           "A beginner.\n"
           "0 2\n"
           "Blooded.\n"
           "0 5\n"
           "A seasoned fighter.\n"
           "1 0\n"
           "Weak.\n"
           "1 10\n"
           "Strong enough.\n"
           "2 0\n"
           "Clumsy.\n"
           "2 10\n"
           "Nimble.\n"
           "3 0\n"
           "Unlearned.\n"
           "3 10\n"
           "Clever.\n"
           "4 0\n"
           "Short of breath.\n"
           "4 10\n"
           "Tireless.\n"
           "5 0\n"
           "Frail.\n"
           "5 50\n"
           "Hale.\n"
           "6 0\n"
           "No magic to speak of.\n"
           "6 20\n"
           "Some magic.\n"
           "7 0\n"
           "Harmless.\n"
           "8 0\n"
           "Open to every blow.\n"
           "9 0\n"
           "Lightning hurts.\n"
           "10 0\n"
           "Fire burns.\n"
           "11 0\n"
           "Poison bites.\n"
           "12 0\n"
           "Spirits chill.\n";
}

CPicture DrawSampleThumbnail()
{
    CPicture picture(64, 48);
    picture.FillRect(0, 0, 64, 48, Rgb565(60, 40, 20));
    picture.FillRect(2, 2, 60, 44, Rgb565(170, 150, 110));
    // A grey body with two red eyes.
    picture.FillRect(14, 18, 36, 20, Rgb565(110, 110, 120));
    // The head overlaps the body in the same grey so that the two join; the eyes come last or the
    // head would cover them.
    picture.FillRect(40, 12, 16, 14, Rgb565(110, 110, 120));
    picture.FillRect(44, 16, 3, 3, Rgb565(200, 30, 30));
    picture.FillRect(50, 16, 3, 3, Rgb565(200, 30, 30));
    return picture;
}

// The entry numbers are fixed keys, so a text may be reworded but not renumbered freely. Entries
// 164 to 167 are printf formats for three integers: 3, 7 and 5 give "Day 3 (07:05) ". Rewording
// them must keep the three conversions and their order.
void AddSampleDiaryTexts(TTextGroup& group)
{
    group.AddEntry(164, "Day %d (%02d:%02d) ", nullptr);
    group.AddEntry(165, "Day %d (%02d:%02d) ", nullptr);
    group.AddEntry(166, "Day %d (%02d:%02d) ", nullptr);
    group.AddEntry(167, "Day %d (%02d:%02d) ", nullptr);
    group.AddEntry(344, "Quests", nullptr);
    group.AddEntry(345, "Journal", nullptr);
    group.AddEntry(355, "No quests yet.", nullptr);
    group.AddEntry(358, "- done", nullptr);
    group.AddEntry(359, "- failed", nullptr);
    group.AddEntry(360, "No conversations yet.", nullptr);
    // The monster log and the statistics.
    group.AddEntry(-1, "kill", nullptr);
    group.AddEntry(346, "Creatures", nullptr);
    group.AddEntry(347, "Statistics", nullptr);
    group.AddEntry(348, "Level", nullptr);
    group.AddEntry(349, "Hit points from", nullptr);
    group.AddEntry(350, "to", nullptr);
    group.AddEntry(351, "Protection", nullptr);
    group.AddEntry(352, "Sight", nullptr);
    group.AddEntry(353, "Hearing", nullptr);
    group.AddEntry(354, "No creatures killed yet.", nullptr);
    group.AddEntry(361, "Level", nullptr);
    group.AddEntry(362, "Strength", nullptr);
    group.AddEntry(363, "Dexterity", nullptr);
    group.AddEntry(364, "Intelligence", nullptr);
    group.AddEntry(365, "Stamina", nullptr);
    group.AddEntry(366, "Hit points", nullptr);
    group.AddEntry(367, "Mana", nullptr);
    group.AddEntry(368, "Offense", nullptr);
    group.AddEntry(369, "Defense", nullptr);
    group.AddEntry(370, "Lightning", nullptr);
    group.AddEntry(371, "Fire", nullptr);
    group.AddEntry(372, "Poison", nullptr);
    group.AddEntry(373, "Spirit", nullptr);
    group.AddEntry(651, "kills", nullptr);
    group.AddEntry(652, "Someone", nullptr);
    group.AddEntry(653, "-", nullptr);
}

// Paths are built from the root, so the current folder is not changed. Folders that exist already
// are no error. The writes stop at the first failure, and files written before it stay on disk, so
// false can leave a partial set.
bool WriteSampleDiary(const std::string& root)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(root) / "bmg", error);
    std::filesystem::create_directories(std::filesystem::path(root) / "dat", error);
    return !error && WriteDiaryText(root + "\\bmg\\diary.bmg", SampleDiaryLayout()) &&
           WriteDiaryText(root + "\\dat\\diary_quests.txt", SampleDiaryQuests()) &&
           WriteDiaryText(root + "\\dat\\diary_monsterlog.txt", SampleMonsterLogTexts()) &&
           WriteDiaryText(root + "\\dat\\npc_thumb_idx.txt", SampleThumbnailIndex()) &&
           WriteDiaryText(root + "\\dat\\diary_stats.txt", SampleStatisticsTexts()) &&
           WriteDiaryText(root + "\\dat\\diary_flags.txt", SampleDiaryFlags());
}
