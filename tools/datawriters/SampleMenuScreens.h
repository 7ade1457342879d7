// The main menu's backgrounds, the new-hero screen's type buttons and the
// heroes' portraits of the sample data tree.
#pragma once

#include <cstdint>
#include <vector>

class CAnimationListWriter;
class CPicture;

// Image list 12: the main menu's backgrounds (from number 1336) for 640, 800
// and 1024 wide screens, then the type buttons' pictures (normal, highlight, chosen for
// each of the six types).
constexpr int kSampleMenuBackgroundFirst = 1336;
constexpr int kSampleHeroFiguresFirst = kSampleMenuBackgroundFirst + 3;
constexpr int kSampleHeroFigureWidth = 100;
constexpr int kSampleHeroFigureHeight = 150;
// Numbers 0 to 8 of list 12: the diary's, the new-hero screen's and its
// second backgrounds, each for 1024, 800 and 640 wide screens.
constexpr int kSampleScreenBackgroundCount = 9;
// Where the new-hero screen draws the hero's panel, by screen width: paper
// behind the lines down to the mana line, dark behind the attribute lines.
struct TSampleHeroPanelField {
    int screenWidth, x, y, width, height, paperHeight;
};
constexpr TSampleHeroPanelField kSampleHeroPanelFields[] = {
    {1024, 14, 534, 996, 175, 76}, {800, 17, 398, 766, 145, 60}, {640, 8, 300, 622, 135, 52}};
// Draws the backgrounds 0 to 8 over the list's first pictures, appends blank
// pictures up to the first menu background, then the menu backgrounds and
// the type buttons' pictures; false when the list holds fewer than nine
// pictures or more than reach the first menu background.
bool AppendSampleMenuPictures(std::vector<CPicture>& pictures);

// Animation list 6: the type buttons' animations 0 to 90 of every screen
// width, on the pictures of list 12.
constexpr int kSampleHeroAnimationList = 6;
constexpr int kSampleHeroAnimationCount = 91;
bool AddSampleHeroAnimations(CAnimationListWriter& writer);

// Image list 3: the heroes' portraits 1047 to 1072, among the icons.
constexpr int kSampleHeroPortraitFirst = 1047;
constexpr int kSampleHeroPortraitCount = 26;
constexpr int kSampleHeroPortraitSize = 80;
bool IsSampleHeroPortrait(int number);
CPicture DrawSampleHeroPortrait(int number);
