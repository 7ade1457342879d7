// The layouts and pictures of the sample tree's inventory, split, trade,
// equipment and chat windows: "inventpl.bmg", "splitpl.bmg", "tradepl.bmg",
// "shieldpl.bmg" and "chatpl.bmg", their panels in image list kSampleGuiList, and the
// windows' own pictures in image list 8 (the trade window's background and
// boxes, the equipment window's background).
#pragma once

#include <string>
#include <vector>

class CPicture;

constexpr int kSamplePlateList = 8;
// The pictures of list 8 by index; the others are one-pixel stand-ins.
constexpr int kSampleShieldBackground = 2;
constexpr int kSampleTradeBackground = 5;
constexpr int kSampleTradeBoxFirst = 88;
constexpr int kSampleTradeBoxWidth = 100;
constexpr int kSampleTradeBoxHeight = 240;
constexpr int kSamplePlateListCount = 92;

// Appends the windows' panels and buttons to the pictures of list
// kSampleGuiList (from its index `first`).
void AppendSamplePlateGuiPictures(std::vector<CPicture>& pictures);
std::vector<CPicture> DrawSamplePlateListPictures();
// Writes the five layout files under root\bmg; false when one cannot be.
bool WriteSamplePlateLayouts(const std::string& root);
