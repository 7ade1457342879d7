/*
 * Draws the pictures of the game's panels and writes the layout and data texts that refer to them.
 * A picture's number is its position in the returned vector, and the layouts name those numbers,
 * so a change on one side needs the other. Text numbers work the same way: a layout writes a
 * tooltip number, and AddSamplePanelTexts supplies the words for the HUD's. SamplePanelLayout
 * picks the text for a file name, and WriteSamplePanels writes five such files, stopping at the
 * first failure.
 */
#include "tools/datawriters/SamplePanels.h"

#include "core/Translator.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleAutomap.h"
#include "tools/datawriters/SampleDiary.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SampleMap.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleTooltips.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kPanelPictureCount = kSamplePanelListEnd;
static_assert(kSamplePlainGreenButton >= kDiaryPictureCount, "the plain buttons follow the diary's pictures");
// The generic button looks stop here; the diary's pictures and the plain
// buttons come after them.
constexpr int kPanelPictureLooksEnd = 620;
constexpr int kIconPictureCount = 1093;
// Used for the drawn square and for the click area in EnergyPlateLayout, so the two stay the same
// size.
constexpr int kButtonSize = 32;
constexpr int kGaugeWidth = 150;
constexpr int kGaugeHeight = 8;

CPicture Solid(int w, int h, uint16_t colour)
{
    CPicture picture(w, h);
    picture.FillRect(0, 0, w, h, colour);
    return picture;
}

CPicture Framed(int w, int h, uint16_t fill, uint16_t edge)
{
    CPicture picture(w, h);
    picture.FillRect(0, 0, w, h, edge);
    // The edge is 2 pixels wide on each side, so width and height must be above 4 to leave some
    // fill.
    picture.FillRect(2, 2, w - 4, h - 4, fill);
    return picture;
}

// A button's look: a framed square whose colour follows the picture number
// in steps of ten, lighter within a step.
CPicture ButtonLook(int index)
{
    // Tens choose the colour, units the brightness. 410 gives 41 % 6 = 5, red and blue at 90; 412
    // is the same at 120. The six colours repeat after 60 numbers, so 460 looks like 400.
    const int hue = (index / 10) % 6;
    const int shade = 90 + (index % 10) * 15;
    const int r = hue == 0 || hue == 3 || hue == 5 ? shade : 40;
    const int g = hue == 1 || hue == 3 || hue == 4 ? shade : 40;
    const int b = hue == 2 || hue == 4 || hue == 5 ? shade : 40;
    return Framed(kButtonSize, kButtonSize, Rgb565(r, g, b), Rgb565(230, 230, 230));
}

// The HUD buttons whose looks the game sets (by slot: the load, the
// equipment's condition, the level gained, skill points, fight mode) look in
// their plain state as the layout shows them: each picture with the layout's
// look it stands for.
constexpr int kHudPlainLooks[][2] = {
    {123, 410}, {124, 411}, {164, 412}, {122, 410}, // the chest button: carrying
    {126, 400}, {127, 401}, {163, 402}, {125, 400}, // the inventory button: sound equipment
    {129, 420}, {130, 421}, {165, 422},             // the statistics button: no points to place
    {221, 430}, {222, 431}, {223, 432},             // the skills button: no skill points
    {237, 450}, {238, 451}, {239, 452}, {240, 450}, // the fight button: fight mode off
};

// The fight button while fight mode is on: red, a drawn sword across it,
// lighter for the highlight and the pressed look.
CPicture FightModeLook(int variant)
{
    // The variant wraps after three: 415 to 417 get 170, 195 and 220, and 418 is drawn like 415
    // again.
    const int shade = 170 + 25 * (variant % 3);
    CPicture picture = Framed(kButtonSize, kButtonSize, Rgb565(shade, 30, 20), Rgb565(255, 220, 120));
    const uint16_t blade = Rgb565(240, 240, 250);
    for (int i = 6; i < 24; ++i) {
        picture.Set(i, 31 - i - 1, blade);
        picture.Set(i + 1, 31 - i - 1, blade);
    }
    const uint16_t hilt = Rgb565(250, 200, 60);
    // Drawn after the blade and falling where the blade rises, so it crosses it at (10, 21) in its
    // own colour.
    for (int i = 0; i < 7; ++i)
        picture.Set(6 + i, 17 + i, hilt);
    return picture;
}

// The few letters the button captions need, 5 × 7 pixels, rows top down,
// bit 4 the leftmost column.
struct TCaptionGlyph {
    char letter;
    uint8_t rows[7];
};

// A letter without an entry leaves a blank as wide as a letter, so a new caption may need new rows
// here.
constexpr TCaptionGlyph kCaptionGlyphs[] = {
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'k', {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}}, {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}}, {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
    {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}}, {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}},
    {'s', {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E}},
};
constexpr int kCaptionGlyphWidth = 5;
constexpr int kCaptionGlyphHeight = 7;
constexpr int kCaptionAdvance = kCaptionGlyphWidth + 1;

} // namespace

void DrawSampleCaption(CPicture& picture, const char* text, uint16_t colour)
{
    // Each letter takes 6 columns, but the last needs no gap behind it: two letters are 2 * 6 - 1
    // = 11 wide and start at (56 - 11) / 2 = 22 on a message box button. Nine letters, 53 pixels,
    // still fit there.
    const int width = int(std::strlen(text)) * kCaptionAdvance - 1;
    int x = (picture.Width() - width) / 2;
    const int y = (picture.Height() - kCaptionGlyphHeight) / 2;
    for (const char* c = text; *c; ++c, x += kCaptionAdvance)
        for (const TCaptionGlyph& glyph : kCaptionGlyphs) {
            if (glyph.letter != *c)
                continue;
            // The mask 0x10 >> column walks from bit 4 down to bit 0, so columns are tested from
            // the left. Unset bits are skipped and leave the button's fill visible.
            for (int row = 0; row < kCaptionGlyphHeight; ++row)
                for (int column = 0; column < kCaptionGlyphWidth; ++column)
                    if (glyph.rows[row] & (0x10 >> column))
                        picture.Set(x + column, y + row, colour);
        }
}

namespace {

// A message box button: the message plate draws no labels, so the picture
// carries its caption.
CPicture CaptionedButton(uint16_t fill, uint16_t edge, const char* caption)
{
    CPicture picture = Framed(56, 24, fill, edge);
    DrawSampleCaption(picture, caption, kSampleCaptionColour);
    return picture;
}

// A text file under the root, through the path mapping.
bool WriteText(const std::string& root, const char* path, const std::string& text)
{
    // Binary mode keeps each line feed as a single byte. The file is closed even when the write
    // came up short, and a failed close counts too, because buffered text may only be written
    // then.
    FILE* file = GameFopen((root + "\\" + path).c_str(), "wb");
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

// The position is the slot's number: it sets the custom id, the place in the bar and the tooltip.
// kSlotTooltips must keep the same order; slot 0 is named Inventory here but reads Equipment, and
// slot 1, Chest, reads Inventory.
constexpr const char* kSlotObjects[12] = {
    "Inventory", "Chest", "Statistics", "Weapons", "Spells", "Potions",
    "Automap",   "Options", "Pause",    "Skills",  "Diary",  "Fight",
};
// What each button does, shown under the pointer (texts from this number).
constexpr const char* kSlotTooltips[12] = {
    "Equipment", "Inventory", "Statistics", "Weapons", "Spells", "Potions",
    "Minimap",   "Main menu", "Pause",      "Skills",  "Diary",  "Fight mode",
};

std::string EnergyPlateLayout()
{
    std::string text = "{ The HUD bar: twelve buttons, the full form and the strip. }\n";
    // Each record is formatted here and then appended. snprintf cuts off a record that is too long
    // instead of running past the end, so a longer template may need a larger buffer.
    char line[512];
    for (int i = 0; i < 12; ++i) {
        // Six colours serve twelve slots: i % 6 makes slot 7 use 410, 411 and 412, as slot 1 does.
        // The tooltip number still counts through all twelve.
        std::snprintf(line, sizeof line,
                      "name \"Energy Slot Plate %s Button\"\n"
                      "begin clipbutton normal list 8 index %d highlight list 8 index %d pressed list 8 index %d\n"
                      "  area (0, 0) - (%d, %d) tooltip %d mouseclick callback id 0 end clipbutton\n",
                      kSlotObjects[i], 400 + 10 * (i % 6), 401 + 10 * (i % 6), 402 + 10 * (i % 6), kButtonSize,
                      kButtonSize, kSampleHudTooltipText + i);
        text += line;
    }
    text += "name \"Energy Slot Plate Slot Form\"\nbegin form\n"
            "  begin button normal image list 8 index 120 end button position (0, 0)\n";
    for (int id = 0; id < 12; ++id) {
        // Slot 11 starts at 18 + 52 * 11 = 590 and ends at 622, within the bar's 660 pixels; a
        // thirteenth would start at 642 and stick out.
        std::snprintf(line, sizeof line, "  begin custom id %d end custom position (%d, 56)\n", id, 18 + 52 * id);
        text += line;
    }
    // The gauges take ids 12 to 16, straight after the buttons. At 150 by 8 pixels the rightmost
    // ends at 480 + 150 = 630 and the lower row at 30 + 8 = 38, above the buttons at 56.
    const int gaugeX[5] = {20, 20, 250, 250, 480};
    const int gaugeY[5] = {12, 30, 12, 30, 12};
    for (int i = 0; i < 5; ++i) {
        std::snprintf(line, sizeof line, "  begin custom id %d end custom position (%d, %d)\n", 12 + i, gaugeX[i],
                      gaugeY[i]);
        text += line;
    }
    // Ids belong to their form: 1 to 3 here are the strip's three lines, not the buttons with
    // those ids in the full form.
    text += "end form\n"
            "name \"Energy Slot Plate Minimized Form\"\nbegin form\n"
            "  begin custom id 1 end custom position (0, 0)\n"
            "  begin custom id 2 end custom position (0, 3)\n"
            "  begin custom id 3 end custom position (0, 6)\n"
            "end form\n";
    return text;
}

// A plain button of list 8 (normal, lit two further on).
std::string PlainButton(int image, bool lit)
{
    // Leaves the button open: the caller adds the callback, the tooltip and "end button". The
    // highlight skips one number, so a lit button needs the first image of a set of three.
    std::string text = "begin button normal image list 8 index " + std::to_string(image);
    if (lit)
        text += " highlight image list 8 index " + std::to_string(image + 2);
    return text;
}

// " tooltip <text>" of a tooltip text.
std::string Tip(int text)
{
    return " tooltip " + std::to_string(text);
}

std::string StatusLayout()
{
    // Four tooltips in a row: commit, close, level up, level down. The three forms at (220, 346)
    // share one place, so they cover one another rather than stand side by side.
    constexpr int tip = kSampleStatusTooltipFirst;
    return "{ The status plate's buttons. }\n"
           "name \"StatusPlate Commit Button\"\nbegin form\n  " +
           PlainButton(kSamplePlainGreenButton, true) + " mouseclick callback id 3" + Tip(tip) +
           "\n"
           "  end button position (220, 346)\nend form\n"
           "name \"StatusPlate Points Backdrop\"\nbegin form\n  " +
           PlainButton(kSamplePlainRedButton, false) +
           " end button position (220, 346)\nend form\n"
           "name \"StatusPlate Close Button\"\nbegin form\n  " +
           PlainButton(kSamplePlainRedButton, true) + " mouseclick callback id 99" + Tip(tip + 1) +
           "\n"
           "  end button position (220, 346)\nend form\n"
           "name \"StatusPlate Level Up\"\n"
           "begin button normal image list 8 index 430 highlight image list 8 index 432 mouseclick callback id 0" +
           Tip(tip + 2) +
           "\n"
           "end button\n"
           "name \"StatusPlate Level Down\"\n"
           "begin button normal image list 8 index 440 highlight image list 8 index 442 mouseclick callback id 0" +
           Tip(tip + 3) +
           "\n"
           "end button\n";
}

// The accept button's tooltip is the plate's own (it changes with the
// choice).
std::string ResearchLayout()
{
    // Three tooltips in a row, for the two page buttons and for cancel. The preview takes its
    // picture from list 3, where DrawSampleIconPictures fills number 716; the backdrop is a form
    // of its own.
    constexpr int tip = kSampleResearchTooltipFirst;
    return "{ The research plate: its page picture (object 1), the block gauges\n"
    "  (objects 10 to 13), the page buttons, accept, cancel and the preview. }\n"
    "name \"Research Plate 2\"\nbegin form\n"
    "  begin custom id 1 end custom position (272, 112)\n"
    "  begin button normal image list 8 index 410 highlight image list 8 index 412 mouseclick callback id 0" +
    Tip(tip) +
    "\n"
    "  end button position (220, 290)\n"
    "  begin button normal image list 8 index 420 highlight image list 8 index 422 mouseclick callback id 1" +
    Tip(tip + 1) +
    "\n"
    "  end button position (330, 290)\n"
    "  begin button normal image list 8 index 197 highlight image list 8 index 199 mouseclick callback id 2\n"
    "  name \"accept\" end button position (510, 290)\n"
    "  begin button normal image list 8 index 450 mouseclick callback id 4" +
    Tip(tip + 2) +
    " end button position (470, 290)\n"
    "  begin button normal image list 3 index 716 name \"previewicon\" end button position (270, 200)\n"
    "  begin custom id 10 end custom position (16, 160)\n"
    "  begin custom id 11 end custom position (342, 160)\n"
    "  begin custom id 12 end custom position (16, 320)\n"
    "  begin custom id 13 end custom position (342, 320)\n"
    "end form\n"
    "name \"Research Plate 2 Backdrop\"\nbegin form\n"
    "  begin button normal image list 8 index 190 end button position (0, 0)\nend form\n";
}

// The book windows and the teleport window close with a plain red button.
std::string BookLayout()
{
    constexpr int tip = kSampleBookTooltipFirst;
    // Shared by both book forms and left open, because each adds its own position. Picture 191
    // behind them is 314 wide, so the 56 pixel button at 254 ends at 310, just inside.
    const std::string close = "  " + PlainButton(kSamplePlainRedButton, false) + " mouseclick callback id 0" + Tip(tip + 2);
    return "{ The book windows: the text's pages (object 0) with their page buttons, and the picture. }\n"
           "name \"BookText\"\nbegin form\n"
           "  begin button normal image list 8 index 191 end button position (0, 0)\n"
           "  begin custom id 0 end custom position (20, 30)\n"
           "  begin button normal image list 8 index 410 highlight image list 8 index 412 disabledlook image list 8 "
           "index 460\n"
           "  mouseclick callback id 1" +
           Tip(tip) +
           " name \"Previous Page\" end button position (20, 300)\n"
           "  begin button normal image list 8 index 420 highlight image list 8 index 422 disabledlook image list 8 "
           "index 460\n"
           "  mouseclick callback id 2" +
           Tip(tip + 1) + " name \"Next Page\" end button position (262, 300)\n" +
           close +
           " end button position (254, 4)\n"
           "end form\n"
           "name \"BookImage\"\nbegin form\n"
           "  begin button normal image list 8 index 191 end button position (0, 0)\n" +
           close + " end button position (254, 4)\nend form\n";
}

std::string TeleportLayout()
{
    // The close button takes the second of the trade tooltips instead of a number of its own. At
    // 449 its 56 pixels end at 505, 4 short of the width of picture 192.
    return "{ The teleport window: the map and its close button. }\n"
           "name \"TeleportPlate\"\nbegin form\n"
           "  begin button normal image list 8 index 192 end button position (0, 0)\n  " +
           PlainButton(kSamplePlainRedButton, false) +
           " mouseclick callback id 1" +
           Tip(kSampleTradeTooltipFirst + 1) + " end button position (449, 4)\n"
           "end form\n";
}

} // namespace

std::vector<CPicture> DrawSamplePanelPictures()
{
    const uint16_t edge = Rgb565(150, 130, 90);
    std::vector<CPicture> pictures;
    // Each pass must push exactly one picture; a case that pushed none or two would shift the
    // number of those behind it.
    for (int i = 0; i < kPanelPictureCount; ++i) {
        switch (i) {
        case 120: pictures.push_back(Framed(660, 101, Rgb565(40, 34, 28), edge)); break;
        case 121: pictures.push_back(Solid(660, 101, Rgb565(255, 255, 255))); break;
        case 137: pictures.push_back(Solid(kGaugeWidth, kGaugeHeight, Rgb565(200, 30, 30))); break;
        case 138: pictures.push_back(Solid(kGaugeWidth, kGaugeHeight, Rgb565(40, 60, 220))); break;
        case 182: pictures.push_back(Solid(kGaugeWidth, kGaugeHeight, Rgb565(220, 200, 40))); break;
        case 183: pictures.push_back(Solid(kGaugeWidth, kGaugeHeight, Rgb565(40, 200, 80))); break;
        case 184: pictures.push_back(Solid(kGaugeWidth, kGaugeHeight, Rgb565(230, 130, 30))); break;
        case 186: pictures.push_back(Framed(300, 380, Rgb565(36, 30, 44), edge)); break;
        case 187: pictures.push_back(Solid(kGaugeWidth, kGaugeHeight, Rgb565(200, 30, 30))); break;
        case 190: pictures.push_back(Framed(580, 340, Rgb565(30, 40, 36), edge)); break;
        case 191: pictures.push_back(Framed(314, 340, Rgb565(200, 180, 140), edge)); break;
        case 192: pictures.push_back(Framed(509, 370, Rgb565(60, 90, 50), edge)); break;
        case 193: pictures.push_back(Solid(100, 6, Rgb565(120, 160, 220))); break;
        case 311: pictures.push_back(CPicture(1, 1)); break;
        // The message frame: corners, edges and the background.
        case 170: case 172: case 176: case 178: pictures.push_back(Solid(12, 12, Rgb565(200, 170, 60))); break;
        case 171: case 177: pictures.push_back(Solid(16, 6, Rgb565(150, 120, 40))); break;
        case 173: case 175: pictures.push_back(Solid(6, 16, Rgb565(150, 120, 40))); break;
        case 174: pictures.push_back(Solid(16, 16, Rgb565(40, 40, 70))); break;
        // The message box's buttons: normal, pressed, highlighted. Yes and
        // Ok share the first three, No, Cancel and Close the others.
        case 300: case 301: case 302:
            // The three looks brighten by 20: green is 120 at 300, 140 at 301 and 160 at 302. The
            // other button sets below step the same way.
            pictures.push_back(CaptionedButton(Rgb565(40, 120 + 20 * (i - 300), 40), edge, kSampleOkCaption));
            break;
        case 197: case 198: case 199:
            pictures.push_back(CaptionedButton(Rgb565(120 + 20 * (i - 197), 40, 40), edge, kSampleCancelCaption));
            break;
        case kSamplePlainGreenButton: case kSamplePlainGreenButton + 1: case kSamplePlainGreenButton + 2:
            pictures.push_back(Framed(56, 24, Rgb565(40, 120 + 20 * (i - kSamplePlainGreenButton), 40), edge));
            break;
        case kSamplePlainRedButton: case kSamplePlainRedButton + 1: case kSamplePlainRedButton + 2:
            pictures.push_back(Framed(56, 24, Rgb565(120 + 20 * (i - kSamplePlainRedButton), 40, 40), edge));
            break;
        case 607: pictures.push_back(Solid(640, 2, Rgb565(200, 30, 30))); break;
        case 608: pictures.push_back(Solid(640, 2, Rgb565(40, 60, 220))); break;
        case 609: pictures.push_back(Solid(640, 2, Rgb565(230, 130, 30))); break;
        case 415: case 416: case 417: case 418: pictures.push_back(FightModeLook(i - 415)); break;
        // Below 100 and from 620 on, a number without a case gets a 1 by 1 picture, which keeps
        // the numbering without drawing a button.
        default: pictures.push_back(i < 100 || i >= kPanelPictureLooksEnd ? CPicture(1, 1) : ButtonLook(i)); break;
        }
    }
    // Replaces pictures by number, so it has to wait until the loop has filled the list. Picture
    // 123 came out of the loop as a red button and now matches 410, the look its slot has in the
    // layout.
    for (const auto& [picture, look] : kHudPlainLooks)
        pictures[size_t(picture)] = ButtonLook(look);
    return pictures;
}

std::vector<CPicture> DrawSampleIconPictures()
{
    std::vector<CPicture> pictures;
    // Icons are numbered by position as well, so each number gets a picture even if it is only 1
    // by 1. Numbers 1077 to 1092 become button looks, and 716 is the one the research layout shows
    // as its preview.
    for (int i = 0; i < kIconPictureCount; ++i) {
        if (i == 716)
            pictures.push_back(Framed(48, 48, Rgb565(70, 70, 70), Rgb565(150, 150, 150)));
        else if (i == 784)
            pictures.push_back(Framed(48, 48, Rgb565(30, 30, 30), Rgb565(120, 40, 40)));
        else if (i == 805)
            pictures.push_back(Solid(8, 8, Rgb565(240, 220, 60)));
        else if ((i >= kSampleArmedSkillPictureFirst && i < kSampleArmedSkillPictureFirst + 4) || i >= 1077)
            pictures.push_back(ButtonLook(i));
        else
            pictures.push_back(CPicture(1, 1));
    }
    return pictures;
}

std::string SamplePanelLayout(const char* file)
{
    // A std::string, so that the comparisons below look at the text and not at the pointer. An
    // unknown name yields an empty text.
    const std::string name = file;
    if (name == "energyplate.bmg")
        return EnergyPlateLayout();
    if (name == "statuspl.bmg")
        return StatusLayout();
    if (name == "research.bmg")
        return ResearchLayout();
    // The book windows share the file with the conversation windows.
    if (name == "dialogpl.bmg")
        return SampleDialogPlateLayout() + BookLayout();
    if (name == "automap.bmg")
        return TeleportLayout() + SampleAutomapLayout();
    return {};
}

std::string SampleStatusLines()
{
    std::string text = "# The status plate's thirty lines: alignment, x, y.\n";
    char line[64];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(line, sizeof line, "L 20 %d\nL 200 %d\nL 236 %d\n", 40 + 36 * i, 32 + 36 * i, 32 + 36 * i);
        text += line;
    }
    for (int n = 12; n < 30; ++n) {
        const bool right = n >= 23 && n <= 26;
        std::snprintf(line, sizeof line, "%c %d %d\n", n == 28 ? 'C' : right ? 'R' : 'L', n == 28 ? 150 : right ? 280 : 20,
                      n == 28 ? 14 : 180 + 11 * (n - 12));
        text += line;
    }
    return text;
}

bool WriteSamplePanels(const std::string& root)
{
    std::error_code error;
    // An existing folder is no error for create_directories, so the files can be written again
    // over an older tree.
    std::filesystem::create_directories(std::filesystem::path(root) / "bmg", error);
    std::filesystem::create_directories(std::filesystem::path(root) / "dat", error);
    if (error)
        return false;
    bool ok = true;
    for (const char* file : {"energyplate.bmg", "statuspl.bmg", "research.bmg", "dialogpl.bmg", "automap.bmg"})
        ok = ok && WriteText(root, (std::string("bmg\\") + file).c_str(), SamplePanelLayout(file));
    ok = ok && WriteText(root, "bmg\\statuspl.dat", SampleStatusLines());
    // One teleporter at the well, known, and one at the gate.
    std::string teleporters;
    // Five lines make one entry, in a fixed order: the location, two numbers, the description and
    // a last number.
    teleporters += std::string(kSampleWellLocation) + "\n120\n140\nThe well's stone circle\n2\n";
    teleporters += std::string(kSampleGateLocation) + "\n300\n90\nThe village gate\n8\n";
    ok = ok && WriteText(root, "dat\\teleporter.txt", teleporters);
    return ok;
}

void AddSamplePanelTexts(TTextGroup& group)
{
    // The placeholders have to match the arguments given when a text is formatted. %3$d picks the
    // third argument by position, so such a text can pass over the first two.
    const std::pair<int32_t, const char*> texts[] = {
        {222, "Strength %d"}, {223, "Dexterity %d"}, {224, "Intelligence %d"}, {225, "Stamina %d"},
        {226, "Hit points %d / %d"}, {227, "Mana %d / %d"}, {228, "Warrior, level %d"},
        {229, "Wizard, level %d"}, {230, "Survivor, level %d"}, {231, "Experience %d"},
        {232, "Next level at %d"}, {233, "Offense %d"}, {234, "Defense %d"}, {235, "Damage %d - %d"},
        {236, "Armour %d"}, {237, "Weight %d of %d"}, {239, "Gold %d"}, {240, "Lightning %d"},
        {241, "Fire %d"}, {242, "Poison %d"}, {243, "Spirit %d"}, {244, "Standing: %s"}, {245, "Points to spend %d"},
        {249, "Close"}, {381, "Magic skills"}, {382, "Survival skills"}, {383, "Warrior skills"},
        {656, "Hit points"}, {657, "Mana"}, {658, "Experience"}, {659, "Skill progress"},
        {660, "Stamina"}, {661, "Hit points"}, {662, "Mana"}, {663, "Stamina"}, {684, "Learn the skill"},
        {721, "Strength raises damage by %3$d and the load by %4$d."},
        {725, "Hit points at level %3$d: %4$d."}, {727, "Experience gained so far."},
    };
    for (const auto& [id, text] : texts)
        group.AddEntry(id, text, nullptr);
    // These are the numbers EnergyPlateLayout writes as the buttons' tooltips, in slot order.
    for (int i = 0; i < 12; ++i)
        group.AddEntry(kSampleHudTooltipText + i, kSlotTooltips[i], nullptr);
    // The research plate's blocks of eight skills, page by page (skill ids
    // 1-32 magic, 33-64 survival, 65-96 warrior).
    const char* const blocks[12] = {
        "Earth and form", "Wards and blessings", "The elements",  "Summoning and death",
        "Stealth and traps", "Lore", "Wilds and words", "Rare gifts",
        "Weapons", "Archery", "Combat", "Warrior's arts",
    };
    // Twelve texts for eight skills each cover all 96: number 392 is index 8, "Weapons", for
    // skills 65 to 72.
    for (int n = 384; n <= 395; ++n)
        group.AddEntry(n, blocks[n - 384], nullptr);
}
