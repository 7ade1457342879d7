// The sample tree's in-game panels: the GUI pictures of image list 8 (the
// HUD bar, its buttons and gauges, the status, research, book and teleport
// windows), the extra pictures of list 3, their layout files under "bmg",
// the status plate's line table and the panels' texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CPicture;
class TTextGroup;

constexpr int kSamplePanelList = 8;
// The captions list 8's message box buttons carry: Yes and Ok (300 to 302),
// No, Cancel and Close (197 to 199).
constexpr const char* kSampleOkCaption = "Ok";
constexpr const char* kSampleCancelCaption = "Cancel";
// Plain green and red buttons of the same size without a caption (normal,
// pressed, lit from each first number), for the layouts' own buttons; they
// follow the diary's pictures.
constexpr int kSamplePlainGreenButton = 648;
constexpr int kSamplePlainRedButton = kSamplePlainGreenButton + 3;
constexpr int kSamplePanelListEnd = kSamplePlainRedButton + 3;
// The HUD buttons' tooltips: twelve texts of group 10000 from this number.
constexpr int kSampleHudTooltipText = 9000;
// List 3's looks of the armed-skill button and of the HUD's spells button
// while no skill is armed: four pictures from this one.
constexpr int kSampleArmedSkillPictureFirst = 915;
// A caption centred on a picture in letters 7 pixels high (only the letters
// of the sample's captions: "Ok", "Cancel", "Start", "Close"); others are
// skipped.
constexpr uint16_t kSampleCaptionColour = 0xF79C; // 240, 240, 230
void DrawSampleCaption(CPicture& picture, const char* text, uint16_t colour);
// Pictures of list 8 and list 3 in index order.
std::vector<CPicture> DrawSamplePanelPictures();
std::vector<CPicture> DrawSampleIconPictures();

// The layout files' texts by name ("energyplate.bmg", ...).
std::string SamplePanelLayout(const char* file);
// "bmg\statuspl.dat": 30 records of the status plate's lines.
std::string SampleStatusLines();

// Writes the layouts, the line table and "dat\teleporter.txt" under the
// root; false when it cannot.
bool WriteSamplePanels(const std::string& root);
// The texts of group 10000 the panels show.
void AddSamplePanelTexts(TTextGroup& group);
