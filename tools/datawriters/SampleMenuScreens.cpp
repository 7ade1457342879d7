/*
 * Draws the menu backgrounds, hero figures and portraits in code and puts them at the fixed
 * numbers the sample's lists use. AppendSampleMenuPictures fills a picture list so that the
 * figures land on the numbers FigureImage computes, and AddSampleHeroAnimations builds frames that
 * refer to those numbers, so the drawing order and FigureImage must change together. Both lists
 * number their entries by position: one added out of turn shifts those behind it. Portraits are
 * separate and drawn one at a time by number.
 */
#include "tools/datawriters/SampleMenuScreens.h"

#include "menus/CharacterSelection.h"
#include "tools/datawriters/SampleDiary.h"
#include "tools/datawriters/AnimationListWriter.h"
#include "tools/datawriters/SamplePictures.h"

#include <array>

namespace {

// The order counts: the menu backgrounds are appended from left to right, so 640 takes number
// 1336, 800 takes 1337 and 1024 takes 1338. The screen backgrounds read it backwards.
constexpr int kMenuScreenWidths[3] = {640, 800, 1024};
constexpr int kHeroFigureList = 12;
// The looks of a type button, in picture order.
enum : int { kFigureNormal, kFigureHighlight, kFigureChosen, kFigureLooks };

CPicture DrawMenuBackground(int width)
{
    const int height = width * 3 / 4;
    CPicture picture(width, height);
    // One strip per row gives a smooth shade at each size. For width 640 the height is 480, and
    // red runs from 20 in the top row to 20 + 30 * 479 / 480 = 49 in the last.
    for (int y = 0; y < height; ++y)
        picture.FillRect(0, y, width, 1, Rgb565(20 + 30 * y / height, 16 + 20 * y / height, 40 + 50 * y / height));
    // A frame, a banner at the top and a darker field behind the entries.
    const int edge = width / 80;
    const uint16_t gold = Rgb565(170, 140, 70);
    picture.FillRect(0, 0, width, edge, gold);
    picture.FillRect(0, height - edge, width, edge, gold);
    picture.FillRect(0, 0, edge, height, gold);
    picture.FillRect(width - edge, 0, edge, height, gold);
    picture.FillRect(width / 4, height / 10, width / 2, height / 12, Rgb565(120, 30, 30));
    picture.FillRect(width / 4 + edge, height / 10 + edge, width / 2 - 2 * edge, height / 12 - 2 * edge,
                     Rgb565(190, 60, 40));
    picture.FillRect(width * 5 / 16, height * 19 / 48, width * 3 / 8, height * 9 / 16, Rgb565(12, 12, 24));
    return picture;
}

CPicture DrawHeroFigure(int type, int look)
{
    // Warriors red, wizards blue, survivors green; the women lighter.
    static const std::array<std::array<int, 3>, 3> kClassColours = {{{170, 50, 40}, {50, 70, 180}, {50, 140, 60}}};
    const std::array<int, 3>& base = kClassColours[size_t(type % 3)];
    // Types 3 to 5 reuse the colours of 0 to 2, raised by 40; the highlight and the chosen look
    // both add 50 more. Type 3 chosen gives red 170 + 40 + 50 = 260, which tone cuts to 255.
    const int lift = (type >= 3 ? 40 : 0) + (look == kFigureNormal ? 0 : 50);
    const auto tone = [lift](int c) { return c + lift > 255 ? 255 : c + lift; };
    const uint16_t body = Rgb565(tone(base[0]), tone(base[1]), tone(base[2]));
    const uint16_t skin = Rgb565(230, 190, 150);
    CPicture picture(kSampleHeroFigureWidth, kSampleHeroFigureHeight);
    if (look == kFigureChosen) {
        picture.FillRect(0, 0, kSampleHeroFigureWidth, kSampleHeroFigureHeight, Rgb565(240, 220, 120));
        picture.FillRect(3, 3, kSampleHeroFigureWidth - 6, kSampleHeroFigureHeight - 6, Rgb565(1, 1, 1));
    }
    picture.FillEllipse(50, 28, 16, 18, skin);
    picture.FillRect(28, 48, 44, 60, body);
    picture.FillRect(16, 52, 12, 44, body);
    picture.FillRect(72, 52, 12, 44, body);
    picture.FillRect(32, 108, 14, 38, body);
    picture.FillRect(54, 108, 14, 38, body);
    return picture;
}

// The index, 0 to 25, shifts the background and the band at the top. At 25 their reds are 235 and
// 215; from 28 on the first would pass 255.
CPicture DrawHeroPortrait(int index)
{
    const int size = kSampleHeroPortraitSize;
    CPicture picture(size, size);
    picture.FillRect(0, 0, size, size, Rgb565(60 + 7 * index, 50, 90 - 2 * index));
    picture.FillEllipse(size / 2, size / 2 + 4, size / 3, size * 2 / 5, Rgb565(230, 190, 150));
    picture.FillRect(size / 2 - 14, size / 2 - 2, 8, 6, Rgb565(30, 30, 30));
    picture.FillRect(size / 2 + 6, size / 2 - 2, 8, 6, Rgb565(30, 30, 30));
    picture.FillRect(size / 6, size / 10, size * 2 / 3, size / 6, Rgb565(90 + 5 * index, 60, 20));
    return picture;
}

// Follows the order of the drawing loops, three looks to a type: type 1 chosen is 1339 + 1 * 3 + 2
// = 1344.
int FigureImage(int type, int look)
{
    return kSampleHeroFiguresFirst + type * kFigureLooks + look;
}

TAnimationFrame FigureFrame(int type, int look)
{
    return MakeAnimationFrame(FigureImage(type, look), kSampleHeroFigureWidth, kSampleHeroFigureHeight);
}

// The new-hero screen: the menu's background with a light paper behind the
// upper lines of the hero's panel, whose texts and values are red and blue,
// and a dark one behind its white attribute lines.
CPicture DrawHeroScreenBackground(int width)
{
    CPicture picture = DrawMenuBackground(width);
    for (const TSampleHeroPanelField& field : kSampleHeroPanelFields)
        if (field.screenWidth == width) {
            picture.FillRect(field.x - 2, field.y - 2, field.width + 4, field.height + 4, Rgb565(170, 140, 70));
            picture.FillRect(field.x, field.y, field.width, field.paperHeight, Rgb565(245, 232, 200));
            picture.FillRect(field.x, field.y + field.paperHeight, field.width, field.height - field.paperHeight,
                             Rgb565(40, 34, 28));
        }
    return picture;
}

} // namespace

bool AppendSampleMenuPictures(std::vector<CPicture>& pictures)
{
    // The first nine pictures must exist to be overwritten, and a list longer than 1336 would push
    // the menu backgrounds off their numbers. Exactly 1336 needs no padding. On failure the list
    // is left as it was.
    if (int(pictures.size()) > kSampleMenuBackgroundFirst || int(pictures.size()) < kSampleScreenBackgroundCount)
        return false;
    // The diary's, the new-hero screen's and the new-hero screen's second
    // pictures, each for 1024, 800 and 640 wide screens.
    for (int index = 0; index < kSampleScreenBackgroundCount; ++index) {
        // Indices 0, 1, 2 give 1024, 800, 640, then the pattern repeats; 3 to 5 and 6 to 8 get the
        // same drawings.
        const int width = kMenuScreenWidths[2 - index % 3];
        pictures[size_t(index)] = index < 3 ? DrawSampleDiaryBackground(width) : DrawHeroScreenBackground(width);
    }
    while (int(pictures.size()) < kSampleMenuBackgroundFirst)
        pictures.emplace_back(1, 1);
    for (const int width : kMenuScreenWidths)
        pictures.push_back(DrawMenuBackground(width));
    for (int type = 0; type < kHeroTypeCount; ++type)
        for (int look = 0; look < kFigureLooks; ++look)
            pictures.push_back(DrawHeroFigure(type, look));
    return true;
}

bool AddSampleHeroAnimations(CAnimationListWriter& writer)
{
    std::vector<std::vector<TAnimationFrame>> animations(kSampleHeroAnimationCount);
    for (int type = 0; type < kHeroTypeCount; ++type) {
        for (const int width : kMenuScreenWidths) {
            const THeroButtonLayout& row = HeroButtonLayout(type, width);
            // A number outside the table is dropped, and when two buttons share a number the later
            // one wins. Select and deselect pass through the highlight and end on the still
            // picture of the new state.
            const auto set = [&animations](int number, std::vector<TAnimationFrame> frames) {
                if (number >= 0 && number < kSampleHeroAnimationCount)
                    animations[size_t(number)] = std::move(frames);
            };
            set(row.normal, {FigureFrame(type, kFigureNormal)});
            set(row.highlight, {FigureFrame(type, kFigureHighlight)});
            set(row.select, {FigureFrame(type, kFigureHighlight), FigureFrame(type, kFigureChosen)});
            set(row.selected, {FigureFrame(type, kFigureChosen)});
            set(row.deselect, {FigureFrame(type, kFigureHighlight), FigureFrame(type, kFigureNormal)});
        }
    }
    bool ok = true;
    for (int number = 0; number < kSampleHeroAnimationCount && ok; ++number) {
        std::vector<TAnimationFrame>& frames = animations[size_t(number)];
        // Numbers no button uses show the first type's still picture.
        if (frames.empty())
            frames.push_back(FigureFrame(0, kFigureNormal));
        // The writer has to hand back the expected number, starting at 0, so its list must be
        // empty beforehand; the first mismatch stops the loop.
        ok = writer.AddAnimation(kHeroFigureList, frames) == number;
    }
    return ok;
}

bool IsSampleHeroPortrait(int number)
{
    return number >= kSampleHeroPortraitFirst && number < kSampleHeroPortraitFirst + kSampleHeroPortraitCount;
}

CPicture DrawSampleHeroPortrait(int number)
{
    return DrawHeroPortrait(number - kSampleHeroPortraitFirst);
}
