/*
 * Assembles the text of several editor forms from small pieces: a backdrop picture, custom
 * controls, buttons and labels, each followed by its position. The property form is the one whose
 * rows are computed: OlderPropertyControls walks down it, first with the choosers, then with the
 * caption and field pairs, while the other forms take their places from constants. Custom controls
 * and buttons are counted separately, so one form can use 0 for both.
 */
#include "tools/datawriters/SampleOlderEditorLayouts.h"

#include "tools/datawriters/SampleEditorLayouts.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// The backdrops are given an empty rectangle as their hot area.
constexpr char kOlderBackdrop[] = "hotarea (0, 0) - (0, 0)";

std::string OlderCustom(int id, int x, int y)
{
    return "  begin custom id " + std::to_string(id) + " end custom" + At(x, y);
}

// The text goes between double quotes as it is, so it must not contain one.
std::string OlderLabel(const char* text, int x, int y)
{
    return std::string("  begin static name \"") + text + "\" end static" + At(x, y);
}

// The light chooser after a "Light" label on the first row, the chooser ids
// in two columns below it, then the caption and field pairs (caption id,
// field id = caption id + 1) in three columns, each field just behind its
// caption. Texts stand 3 pixels down, as the choosers' do.
std::string OlderPropertyControls()
{
    // Together with id 1, the light chooser, and the fields at pair id + 1, the two tables cover 0
    // to 101 once each: 1 + 43 + 2 * 29 = 102. An id moved from one table to the other changes
    // that count.
    static const int kChoosers[] = {0,  2,  5,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 20, 23,
                                    26, 29, 32, 35, 38, 43, 44, 47, 48, 49, 50, 53, 54, 55, 56,
                                    59, 60, 63, 70, 75, 76, 77, 78, 81, 84, 87, 90, 93};
    static const int kPairs[] = {3,  6,  18, 21, 24, 27, 30, 33, 36, 39, 41, 45, 51, 57, 61,
                                 64, 66, 68, 71, 73, 79, 82, 85, 88, 91, 94, 96, 98, 100};
    // The captions' texts, by caption id, for the fields' places.
    static const std::pair<int, const char*> kCaptions[] = {
        {3, "Points"},           {6, "Name"},           {18, "Slot Index"},       {21, "Count Value"},
        {24, "Key Value"},       {27, "Door Value"},    {30, "Lever Value"},      {33, "Chest Value"},
        {36, "Transform Value"}, {39, "Param1"},        {41, "Param2"},           {45, "Animation"},
        {51, "Bow Value"},       {57, "UseOn Value"},   {61, "Actual Value"},     {64, "Damage"},
        {66, "Shape"},           {68, "Dice"},          {71, "Class"},            {73, "Shape"},
        {79, "Property Value"},  {82, "Inventory Value"}, {85, "Strength Value"}, {88, "Breakable Value"},
        {91, "CanCarry Value"},  {94, "FunctionIndex Value"}, {96, "ClothingCode Value"}, {98, "Weight Value"},
        {100, "UsageClass Value"}};
    constexpr int kTextDown = 3;
    // An estimate of a letter's width, used to place the field: "Points" has 6 letters, so its
    // field starts at 4 + 6 * 7 + 8 = 54. The longest caption, 19 letters, needs 141 of the 166
    // pixels between two columns.
    constexpr int kCaptionCharWidth = 7;
    std::string text = OlderLabel("Light", kSampleOlderColumnX[0], 4 + kTextDown);
    text += OlderCustom(1, kSampleOlderColumnX[0] + 36, 4);
    int row = 1;
    int column = 0;
    for (const int id : kChoosers) {
        text += OlderCustom(id, kSampleOlderColumnX[column], 4 + row * kSampleOlderRowPitch);
        if (++column == 2) {
            column = 0;
            ++row;
        }
    }
    // Moves past a half-filled row. The 43 choosers end with one alone in row 22, so the pairs
    // start in row 23, at y = 4 + 23 * 11 + 3 = 260.
    if (column != 0)
        ++row;
    column = 0;
    for (const int id : kPairs) {
        const int y = 4 + row * kSampleOlderRowPitch + kTextDown;
        // A pair id without a text in kCaptions would keep length 0, and its field would start 8
        // pixels into the caption.
        int length = 0;
        for (const auto& caption : kCaptions)
            if (caption.first == id)
                length = int(std::strlen(caption.second));
        const int x = kSampleOlderPairColumnX[column];
        text += OlderCustom(id, x, y);
        text += OlderCustom(id + 1, x + length * kCaptionCharWidth + 8, y);
        // The 29 pairs fill rows 23 to 32, the last at y 359. One more row would start at 370 and
        // run into the buttons at 372.
        if (++column == 3) {
            column = 0;
            ++row;
        }
    }
    return text;
}

} // namespace

std::string SampleOlderEditorLayouts()
{
    std::string tools;
    static const char* const kToolNames[4] = {"tool_1", "tool_2", "tool_3", "tool_4"};
    // The edit mode's uses: objects or tiles, the overview, the general
    // commands, the file open dialog.
    static const char* const kToolLabels[4] = {"Mode", "Map", "Cmds", "Files"};
    // Button i gets id i + 1. Its label stands 12 pixels to the right of the button's corner and 5
    // below it.
    for (int i = 0; i < 4; ++i)
        tools += "  " + EditorButton(kToolNames[i], i + 1) + At(kSampleToolBoxButtonX[i], 13) +
                 OlderLabel(kToolLabels[i], kSampleToolBoxButtonX[i] + 12, 18);
    std::string commands;
    static const char* const kCommandNames[3][2] = {
        {"update_map", "Update map"}, {"compress_world", "Compress world"}, {"refresh_items", "Refresh items"}};
    for (int i = 0; i < 3; ++i) {
        commands += "  " + EditorButton(kCommandNames[i][0], i + 1) + At(20, kSampleGeneralCommandY[i]);
        commands += OlderLabel(kCommandNames[i][1], 130, kSampleGeneralCommandY[i] + 5);
    }
    // The next and previous buttons share one arrow picture. In the three larger forms the
    // backdrop comes first and the controls follow it.
    return "{ The chooser buttons of the yes/no choosers. }\n"
           "name \"Next Button\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiSmallArrow) + At(0, 0) +
           "end form\n"
           "name \"Previous Button\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiSmallArrow) + At(0, 0) +
           "end form\n"
           "{ The object property form: the 102 program-built controls, OK (0) and close (1). }\n"
           "name \"ObjectPropertyDialog\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiPropertyPanel, kOlderBackdrop) + At(0, 0) + OlderPropertyControls() +
           "  " + EditorButton("ok_button", 0) + At(kSampleOlderOkX, kSampleOlderButtonY) +
           OlderLabel("OK", kSampleOlderOkX + 38, kSampleOlderButtonY + 5) +
           "  " + EditorButton("close_button", 1) + At(kSampleOlderCloseX, kSampleOlderButtonY) +
           OlderLabel("Close", kSampleOlderCloseX + 32, kSampleOlderButtonY + 5) +
           "end form\n"
           "{ The tool box: four buttons, callbacks 1 to 4. }\n"
           "name \"Editor Tool Box\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiInputPanel, kOlderBackdrop) + At(0, 0) + tools +
           "end form\n"
           "{ The general commands: update map (1), compress world (2), refresh item semantics (3). }\n"
           "name \"GeneralEditCommandsDlg\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiBugListPanel, kOlderBackdrop) + At(0, 0) + commands +
           "end form\n";
}

std::string SampleFileOpenLayout()
{
    return "{ The file open dialog: the list (object 0), open (0) and close (1). }\n"
           "name \"File Open Dialog\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiBugListPanel, kOlderBackdrop) + At(0, 0) +
           OlderCustom(0, kSampleFileListX, kSampleFileListY) +
           "  " + EditorButton("open_button", 0) + At(kSampleFileOpenX, kSampleFileButtonY) +
           OlderLabel("Open", kSampleFileOpenX + 34, kSampleFileButtonY + 5) +
           "  " + EditorButton("close_button", 1) + At(kSampleFileCloseX, kSampleFileButtonY) +
           OlderLabel("Close", kSampleFileCloseX + 32, kSampleFileButtonY + 5) +
           "end form\n";
}
