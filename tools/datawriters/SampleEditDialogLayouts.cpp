/*
 * Builds the layout text of the edit mode's dialogs by joining strings. Small helpers each return
 * the fragment of one control with its position, EditDialogForm wraps a run of such fragments into
 * a named form with a panel behind and a close box at the end, and SampleEditDialogLayouts joins
 * the finished forms. The semantics dialog has so many controls that SemanticsControls lays them
 * out from tables. Ids need to be distinct only within one form: 103 is a button in
 * INVENTORYLIST_DIALOG, a list in LOCATION and a check box in SEMAEDIT_DIALOG.
 */
#include "tools/datawriters/SampleEditDialogLayouts.h"

#include "tools/datawriters/SampleEditorLayouts.h"
#include "tools/datawriters/SampleLayouts.h"

#include <iterator>

namespace {

// Zero-sized hot area, given to the pictures that lie beneath other controls: the form's panel and
// the wide edit's field.
constexpr char kEditDialogBackdrop[] = "hotarea (0, 0) - (0, 0)";
constexpr int kEditDialogCloseBoxId = 999;

// The caption itself becomes the static's name. It goes between the quotes unescaped, so it must
// not contain a double quote.
std::string EditDialogText(const char* text, int x, int y)
{
    return std::string("  begin static name \"") + text + "\" end static" + At(x, y);
}

// The button picture carries no text: the caption is a separate static, 30 pixels right and 5 down
// from the button's corner, and moves with it.
std::string EditDialogButton(const char* caption, int id, int x, int y)
{
    return "  " + EditorButton((std::string("b") + std::to_string(id)).c_str(), id) + At(x, y) +
           EditDialogText(caption, x + 30, y + 5);
}

std::string EditDialogCloseBox(int x)
{
    // The temporary string behind c_str() lives until the end of the whole return expression, so
    // the pointer stays valid during the EditorPicture call.
    return "  " +
           EditorPicture(kEditorGuiCheckOff,
                         ("name \"close_box\" mouseclick callback id " + std::to_string(kEditDialogCloseBoxId))
                             .c_str()) +
           At(x, 4);
}

// The list is a custom control inside a scroller, whose three pictures come in the order arrow,
// thumb, arrow. Width and height size the content area only; x and y place the whole scroller. The
// id serves twice, for the custom control and for the name "view<id>".
std::string EditDialogList(int id, int width, int height, int x, int y)
{
    return "  begin vertscroll\n"
           "    " + EditorPicture(kEditorGuiArrow) + "\n"
           "    " + EditorPicture(kEditorGuiThumb) + "\n"
           "    " + EditorPicture(kEditorGuiArrow) + "\n"
           "    begin custom id " + std::to_string(id) + " end custom\n"
           "    content area (0, 0) - (" + std::to_string(width) + ", " + std::to_string(height) +
           ") shift -4 name \"view" + std::to_string(id) + "\"\n"
           "  end vertscroll" + At(x, y);
}

// A wide text field (the picture, the edit over it).
std::string EditDialogWideEdit(int id, int x, int y)
{
    return "  " + EditorPicture(kEditorGuiField, kEditDialogBackdrop) + At(x, y) + "  begin edit name \"e" +
           std::to_string(id) + "\" xsize 340 end edit" + At(x + 6, y + 5);
}

// Unlike the wide edit, this one names its field picture itself, so it needs no separate picture
// beneath it and its width can vary.
std::string EditDialogSmallEdit(int id, int width, int x, int y)
{
    return "  begin edit name \"e" + std::to_string(id) + "\" static list " + std::to_string(kSampleGuiList) +
           " index " + std::to_string(kEditorGuiSmallField) + " xsize " + std::to_string(width) + " end edit" +
           At(x, y);
}

std::string EditDialogCheckBox(int id, int x, int y)
{
    const std::string list = std::to_string(kSampleGuiList);
    return "  begin checkbox name \"c" + std::to_string(id) + "\" normal list " + list + " index " +
           std::to_string(kEditorGuiCheckOff) + " pressed list " + list + " index " +
           std::to_string(kEditorGuiCheckOn) + " end checkbox" + At(x, y);
}

// The panel comes first, at the form's corner, and the controls follow it. Panels differ in width,
// so the caller passes the close box's x; its y is fixed. The controls must be complete fragments
// that already carry their positions.
std::string EditDialogForm(const char* name, int panel, const std::string& controls, int closeX)
{
    return std::string("name \"") + name + "\"\nbegin form\n  " + EditorPicture(panel, kEditDialogBackdrop) +
           At(0, 0) + controls + EditDialogCloseBox(closeX) + "end form\n";
}

// One line of the semantics dialog. An edit of -1 means a check box without a value field; the
// rows of kFields have -1 as box, since their loop writes a caption and an edit only.
struct TEditDialogSemanticRow {
    int box;
    const char* caption;
    int edit;
    int lowEdit;
};

std::string SemanticsControls()
{
    // These 26 rows fill three columns of nine from top to bottom, the last one short by one. A
    // 28th row would open a fourth column at x 638, beyond the close box at 618.
    static const TEditDialogSemanticRow kRows[] = {
        {169, "slot", 170, -1},       {103, "treasure", 116, -1},
        {104, "amount", 117, -1},     {105, "key", 118, -1},         {106, "door", 119, -1},
        {107, "lever", 120, -1},      {108, "inside", -1, -1},       {109, "disappears", -1, -1},
        {110, "chest", 121, -1},      {111, "light", 122, -1},       {125, "transforms", 138, -1},
        {126, "with use", -1, -1},    {156, "use on", 157, -1},      {128, "generated", -1, -1},
        {129, "value", 139, -1},      {130, "function", 140, -1},    {131, "move", -1, -1},
        {132, "item class", 141, -1}, {134, "locked", -1, -1},       {167, "broken", -1, -1},
        {136, "can carry", 144, -1},  {137, "walk through", -1, -1}, {151, "property", 152, -1},
        {177, "invisible", -1, -1},   {153, "inventory", 154, -1},   {159, "strength", 160, -1},
    };
    static const TEditDialogSemanticRow kAttributes[] = {
        {158, "shadow", -1, -1},      {163, "real black", -1, -1}, {165, "back wall", -1, -1},
        {164, "left wall", -1, -1},   {166, "floor", -1, -1},      {1000, "look through", -1, -1},
        {1001, "twinkle", -1, -1},    {173, "bow", -1, -1},        {174, "direct move", -1, -1},
        {175, "light block", -1, -1}, {176, "light bridge", -1, -1}, {150, "no anim loop", -1, -1},
        {179, "floating", -1, -1},    {127, "walk on", -1, -1},
    };
    static const TEditDialogSemanticRow kFields[] = {
        {-1, "Weight", 172, -1}, {-1, "Animation", 149, -1}, {-1, "Class", 161, -1},
        {-1, "Break form", 168, -1}, {-1, "Weapon anim", 178, -1},
    };
    std::string text = EditDialogText("Semantics", 14, 8);
    constexpr int kColumnWidth = 208;
    constexpr int kRowsPerColumn = 9;
    constexpr int kTop = 28;
    constexpr int kPitch = 20;
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        // For example row 10, "transforms", lands in the second column's second line: x = 14 + 208
        // = 222, y = 28 + 20 = 48.
        const int x = 14 + (i / kRowsPerColumn) * kColumnWidth;
        const int y = kTop + (i % kRowsPerColumn) * kPitch;
        text += EditDialogCheckBox(kRows[i].box, x, y + 3);
        text += EditDialogText(kRows[i].caption, x + 16, y + 3);
        if (kRows[i].edit >= 0) {
            text += EditDialogSmallEdit(kRows[i].edit, 60, x + 100, y);
        }
    }
    // The attributes start at 28 + 9 * 20 + 6 = 214, below the tallest column, and run across,
    // five to a line.
    const int attributesY = kTop + kRowsPerColumn * kPitch + 6;
    for (int i = 0; i < int(std::size(kAttributes)); ++i) {
        const int x = 14 + (i % 5) * 122;
        const int y = attributesY + (i / 5) * 18;
        text += EditDialogCheckBox(kAttributes[i].box, x, y + 3);
        text += EditDialogText(kAttributes[i].caption, x + 16, y + 3);
    }
    // The 3 stands for the lines that the 14 attributes take at five each. A 16th attribute would
    // need a fourth line, and this factor has to grow with it.
    const int fieldsY = attributesY + 3 * 18 + 6;
    // Edits are written without a test here, so each row of kFields must have a real edit id.
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        const int x = 14 + (i % 3) * kColumnWidth;
        const int y = fieldsY + (i / 3) * kPitch;
        text += EditDialogText(kFields[i].caption, x, y + 3);
        text += EditDialogSmallEdit(kFields[i].edit, 70, x + 100, y);
    }
    // Two lines hold the five fields at three each, which puts this row at 274 + 40 = 314. The
    // buttons stand at a fixed 346 from the header and don't move when the rows above grow.
    const int textsY = fieldsY + 2 * kPitch;
    text += EditDialogText("Name", 14, textsY + 3) + EditDialogSmallEdit(155, 110, 114, textsY);
    text += EditDialogText("Clothing", 14 + kColumnWidth, textsY + 3) +
            EditDialogSmallEdit(171, 70, 14 + kColumnWidth + 100, textsY);
    // The function parameter's high and low byte.
    text += EditDialogCheckBox(101, 410, textsY + 3) + EditDialogText("param", 426, textsY + 3) +
            EditDialogSmallEdit(113, 70, 470, textsY) + EditDialogSmallEdit(114, 70, 552, textsY);
    text += EditDialogButton("OK", 1, kSampleSemanticsOkX, kSampleSemanticsButtonY);
    text += EditDialogButton("Cancel", 2, kSampleSemanticsCancelX, kSampleSemanticsButtonY);
    return text;
}

} // namespace

std::string SampleEditDialogLayouts()
{
    const int* bx = kSampleEditDialogButtonX;
    const int by = kSampleEditDialogButtonY;
    const int by2 = by + kSampleEditDialogRowPitch;
    const int lx = kSampleEditDialogListX;
    const int ly = kSampleEditDialogListY;
    std::string text =
        "{ The edit mode's dialogs: check boxes c<id>, edits e<id>, lists are custom controls of their id,\n"
        "  buttons call back with their id, the close box with 999. }\n";
    // The list ends at 30 + 210 = 240, above the first button row at 262; the second row is at
    // 296.
    text += EditDialogForm("INVENTORYLIST_DIALOG", kEditorGuiBugListPanel,
                           EditDialogText("Inventories", 14, 8) + EditDialogList(102, 330, 210, lx, ly) +
                               EditDialogButton("Edit", 103, bx[0], by) + EditDialogButton("New", 104, bx[1], by) +
                               EditDialogButton("OK", 1, bx[0], by2) + EditDialogButton("Cancel", 2, bx[1], by2),
                           352);
    // Two lists side by side, the left one ending at 14 + 260 = 274 before the right one starts at
    // 300. They reach down to 280, so the button rows have their own heights, 300 and 334, which
    // don't follow kSampleEditDialogButtonY.
    text += EditDialogForm("INVENTORY_DIALOG", kEditorGuiLoadSavePanel,
                           EditDialogText("Entries", 14, 8) + EditDialogText("Object types", 300, 8) +
                               EditDialogList(101, 260, 250, lx, ly) + EditDialogList(102, 260, 250, 300, ly) +
                               EditDialogButton("Add", 103, bx[0], 300) + EditDialogButton("Remove", 104, bx[1], 300) +
                               EditDialogButton("Replace", 100, bx[2], 300) +
                               EditDialogButton("Semantics", 105, bx[3], 300) +
                               EditDialogButton("OK", 1, bx[0], 334) + EditDialogButton("Cancel", 2, bx[1], 334),
                           560);
    text += EditDialogForm("SEMAEDIT_DIALOG", kEditorGuiPropertyPanel, SemanticsControls(), 618);
    // The wide edit at 228 sits between the list's end at 220 and the buttons, which therefore use
    // the second row only.
    text += EditDialogForm("LOCATION", kEditorGuiBugListPanel,
                           EditDialogText("Locations", 14, 8) + EditDialogList(103, 330, 190, lx, ly) +
                               EditDialogWideEdit(104, 8, 228) + EditDialogButton("OK", 1, bx[0], by2) +
                               EditDialogButton("Delete", 102, bx[1], by2) +
                               EditDialogButton("Cancel", 2, bx[2], by2),
                           352);
    text += EditDialogForm("REGION", kEditorGuiBugListPanel,
                           "  begin static name \"title\" end static" + At(14, 8) +
                               EditDialogList(105, 330, 190, lx, ly) + EditDialogWideEdit(106, 8, 228) +
                               EditDialogButton("OK", 1, bx[0], by2) + EditDialogButton("Delete", 107, bx[1], by2) +
                               EditDialogButton("Cancel", 2, bx[2], by2),
                           352);
    text += EditDialogForm("SELECTNPC", kEditorGuiBugListPanel,
                           EditDialogText("Characters", 14, 8) + EditDialogList(100, 330, 230, lx, ly) +
                               EditDialogButton("OK", 1, bx[0], by2) + EditDialogButton("Cancel", 2, bx[1], by2),
                           352);
    return text;
}
