/*
 * Builds the sample editor's window layouts as text in the layout language and writes them as
 * files under the root's bmg folder. Small helpers return one object each, such as a picture, a
 * button or a scrolled view, and the layout functions join these with positions into whole forms.
 * WriteSampleEditorLayouts gathers the windows and writes four files. A separate function appends
 * the plain panel pictures. Layouts name pictures only by list and index number, so the order in
 * which the pictures are appended and the index constants used here have to agree.
 */
#include "tools/datawriters/SampleEditorLayouts.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleEditDialogLayouts.h"
#include "tools/datawriters/SampleEditorBars.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SampleOlderEditorLayouts.h"
#include "tools/datawriters/SamplePictures.h"

#include <cstdio>
#include <iterator>

namespace {

// A picture behind the controls that takes no press, so that a right click
// on it still closes the window.
constexpr char kBackdrop[] = "hotarea (0, 0) - (0, 0)";

// Makes a filled panel with a border two pixels wide. Both sides must be larger than 4, because
// the inner area is w - 4 by h - 4: a 12 by 12 panel keeps 8 by 8 pixels of fill, starting at (2,
// 2).
CPicture EditorLayoutPanel(int w, int h, uint16_t fill, uint16_t edge)
{
    CPicture picture(w, h);
    // The edge colour covers the whole picture first and the fill then leaves only the border of
    // it showing. In the other order the edge would paint over the fill.
    picture.FillRect(0, 0, w, h, edge);
    picture.FillRect(2, 2, w - 4, h - 4, fill);
    return picture;
}

// Writes the text as it stands and returns true only when the file opened, took the full length
// and closed without error. An empty text counts as success, since zero bytes are asked for and
// zero are written.
bool WriteEditorLayoutText(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line ends as single newline characters. Text mode on Windows would
    // turn them into two bytes.
    FILE* file = GameFopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close comes before "&& ok", so the file is closed even after a short write. Its result
    // counts because buffered bytes may only reach the disk at that point, and a full disk can
    // show up here first.
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace

// Returns a button object with only a normal look, which the layouts use for still pictures. The
// extra words go in unchanged just before "end button", so they must be valid inside a button;
// kBackdrop is passed this way to give the picture an empty hot area.
std::string EditorPicture(int index, const char* extra)
{
    // snprintf cuts a text that does not fit, and the closing "end button" would be lost first.
    // Long extra words therefore need a larger buffer.
    char text[256];
    std::snprintf(text, sizeof text, "begin button normal image list %d index %d %s end button", kSampleGuiList,
                  index, extra);
    return text;
}

// A button with its three looks, name and callback.
std::string EditorButton(const char* name, int callback)
{
    // The name goes between quotes without any escaping, so it must not hold a quote itself. A
    // name too long for the buffer would cut off the callback number and "end button".
    char text[512];
    std::snprintf(text, sizeof text,
                  "begin button normal image list %d index %d highlight image list %d index %d "
                  "disabledlook image list %d index %d name \"%s\" mouseclick callback id %d end button",
                  kSampleGuiList, kEditorGuiButton, kSampleGuiList, kEditorGuiButtonHighlight, kSampleGuiList,
                  kEditorGuiButtonDisabled, name, callback);
    // The button has pictures but no text of its own, which is why the layouts place a separate
    // static caption over it, a few pixels in from its corner.
    return text;
}

// Ends an object's text with its position: At(20, 18) gives " position (20, 18)" with a blank
// before it and a newline after it. The helpers that return an object without a position rely on
// both, the blank to part the words and the newline to start the next object on its own line.
std::string At(int x, int y)
{
    return " position (" + std::to_string(x) + ", " + std::to_string(y) + ")\n";
}

namespace {

// A scrolled view over the program's widget of that id.
std::string ScrolledWidget(int id, int width, int height, const char* name)
{
    // The text ends without a newline, so the caller must add At() next. The arrow picture is
    // given twice, once before and once after the thumb. The id is the number of the custom widget
    // inside the view, while the name belongs to the view itself; width and height are the visible
    // area, not the size of the content.
    return "  begin vertscroll\n"
           "    " + EditorPicture(kEditorGuiArrow) + "\n"
           "    " + EditorPicture(kEditorGuiThumb) + "\n"
           "    " + EditorPicture(kEditorGuiArrow) + "\n"
           "    begin custom id " + std::to_string(id) + " end custom\n"
           "    content area (0, 0) - (" + std::to_string(width) + ", " + std::to_string(height) +
           ") shift -4 name \"" + name + "\"\n"
           "  end vertscroll";
}

} // namespace

// Adds the panels in index order. A picture's place in the list is its only identity, so a new one
// belongs at the end; inserting or removing one in the middle would shift the pictures after it,
// and layouts would show the wrong panels.
void AppendSampleEditorGuiPictures(std::vector<CPicture>& pictures)
{
    // Fills the gap with pictures of one pixel, so that the first panel lands exactly at
    // kSampleEditorGuiFirst. With 5 pictures in the list and a first index of 8, for example,
    // three are added. A list already longer than that gets no filling, and the panels would then
    // land at higher indices.
    while (int(pictures.size()) < kSampleEditorGuiFirst)
        pictures.push_back(CPicture(1, 1));
    const uint16_t edge = Rgb565(150, 130, 90);
    pictures.push_back(EditorLayoutPanel(486, 349, Rgb565(28, 32, 44), edge));
    pictures.push_back(EditorLayoutPanel(580, 374, Rgb565(24, 24, 32), edge));
    pictures.push_back(EditorLayoutPanel(360, 24, Rgb565(40, 40, 56), edge));
    pictures.push_back(EditorLayoutPanel(12, 12, Rgb565(90, 90, 110), edge));
    pictures.push_back(EditorLayoutPanel(12, 24, Rgb565(160, 150, 120), edge));
    pictures.push_back(EditorLayoutPanel(100, 24, Rgb565(70, 70, 80), edge));
    pictures.push_back(EditorLayoutPanel(100, 24, Rgb565(110, 100, 80), edge));
    pictures.push_back(EditorLayoutPanel(100, 24, Rgb565(40, 40, 40), Rgb565(80, 80, 80)));
    pictures.push_back(EditorLayoutPanel(373, 329, Rgb565(24, 28, 36), edge));
    pictures.push_back(EditorLayoutPanel(486, 100, Rgb565(28, 32, 44), edge));
    pictures.push_back(EditorLayoutPanel(638, 378, Rgb565(26, 30, 40), edge));
    pictures.push_back(EditorLayoutPanel(80, 18, Rgb565(40, 40, 56), edge));
    pictures.push_back(EditorLayoutPanel(12, 12, Rgb565(30, 30, 30), Rgb565(200, 200, 200)));
    // The ticked box has the same size and colours as the empty one before it, so only the mark
    // changes. The mark covers pixels 3 to 8 of 12, which leaves one pixel of fill between it and
    // the two pixel border on each side.
    CPicture ticked = EditorLayoutPanel(12, 12, Rgb565(30, 30, 30), Rgb565(200, 200, 200));
    ticked.FillRect(3, 3, 6, 6, Rgb565(120, 230, 120));
    pictures.push_back(ticked);
    pictures.push_back(EditorLayoutPanel(90, 20, Rgb565(60, 56, 48), edge));
    pictures.push_back(EditorLayoutPanel(544, 236, Rgb565(24, 24, 30), edge));
    pictures.push_back(EditorLayoutPanel(14, 14, Rgb565(30, 30, 40), edge));
    pictures.push_back(EditorLayoutPanel(14, 14, Rgb565(200, 200, 210), edge));
    pictures.push_back(EditorLayoutPanel(112, 480, Rgb565(28, 32, 44), edge));
    pictures.push_back(EditorLayoutPanel(10, 10, Rgb565(90, 90, 110), edge));
}

// The backdrop is the first object of the form and the controls follow it, a pattern the other
// panelled windows here share. The caption is set 40 pixels right of and 5 below the button's
// corner, so it moves along when the button constants change.
std::string SampleTextPanelLayout()
{
    // The sentence in braces describes the window and repeats the object and callback numbers, so
    // it has to be changed together with them.
    return "{ The editor's text panel: the text edit (object 1) in a scrolled view, and OK (callback 1). }\n"
           "name \"TextEditPanel\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiTextPanel, kBackdrop) + At(0, 0) +
           ScrolledWidget(1, 440, 280, "text_view") + At(kSampleTextPanelTextX, kSampleTextPanelTextY) +
           "  " + EditorButton("ok_button", 1) + At(kSampleTextPanelOkX, kSampleTextPanelOkY) +
           "  begin static name \"OK\" end static" + At(kSampleTextPanelOkX + 40, kSampleTextPanelOkY + 5) +
           "end form\n";
}

// Builds the window's details column first and then sets it into the form. The callback numbers do
// not follow the order of the buttons in the text: OK comes first but has number 2, while delete
// has 1.
std::string SampleLoadSaveLayout()
{
    std::string details;
    // The first string of a pair is the caption, the second the name of the static below it that
    // stands for the value. Both are written with the same syntax, as the name is the only string
    // a static gets here.
    const char* const rows[][2] = {{"Player name", "player_name"},
                                   {"Keltaron version", "game_version"},
                                   {"Savegame version", "save_version"},
                                   {"Free disk space", "disk_free"}};
    // The rows start at 170, below the "player_type" line at 150. They lie 36 pixels apart with
    // the value 16 below its caption, so the captions stand at 170, 206, 242 and 278 and the last
    // value at 294.
    int y = 170;
    for (const auto& row : rows) {
        details += std::string("  begin static name \"") + row[0] + "\" end static" + At(402, y);
        details += std::string("  begin static name \"") + row[1] + "\" end static" + At(402, y + 16);
        y += 36;
    }
    return "{ The load/save window: the title, the name field, the save folders (object 1) in a scrolled\n"
           "  view, the chosen game's details, and delete (1), OK (2) and close (3). }\n"
           "name \"LoadSavePlate\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiLoadSavePanel, kBackdrop) + At(0, 0) +
           "  begin static name \"plate_title\" end static" + At(20, 18) +
           "  " + EditorPicture(kEditorGuiField, kBackdrop) + At(20, 52) +
           "  begin edit name \"savegame_name\" xsize 340 end edit" + At(26, 57) +
           ScrolledWidget(1, kSampleLoadSaveListWidth, kSampleLoadSaveListHeight, "savegame_list") +
           At(kSampleLoadSaveListX, kSampleLoadSaveListY) +
           "  begin static name \"player_type\" end static" + At(402, 150) + details +
           "  " + EditorButton("ok_button", 2) + At(kSampleLoadSaveOkX, kSampleLoadSaveButtonY) +
           "  begin static name \"OK\" end static" + At(kSampleLoadSaveOkX + 38, kSampleLoadSaveButtonY + 5) +
           "  " + EditorButton("delete_button", 1) + At(kSampleLoadSaveDeleteX, kSampleLoadSaveButtonY) +
           "  begin static name \"Delete\" end static" +
           At(kSampleLoadSaveDeleteX + 28, kSampleLoadSaveButtonY + 5) +
           "  " + EditorButton("close_button", 3) + At(kSampleLoadSaveCloseX, kSampleLoadSaveButtonY) +
           "  begin static name \"Close\" end static" + At(kSampleLoadSaveCloseX + 30, kSampleLoadSaveButtonY + 5) +
           "end form\n";
}

// The buttons come from one table whose order fixes both the callback number and the place on the
// panel.
std::string SampleBugListLayout()
{
    std::string buttons;
    // Moving an entry changes its callback: the entry at index 0 gets 1 and the one at index 3
    // gets 4. Any change of order must be matched by the numbers named in the layout's
    // description.
    const char* const names[4][2] = {{"go_button", "Go"}, {"delete_button", "Delete"}, {"load_button", "Load"},
                                     {"close_button", "Close"}};
    for (int i = 0; i < 4; ++i) {
        // Callback numbers start at 1, hence i + 1. The x position comes from the constant array
        // under the plain index, so that array needs an entry for each of the four buttons.
        buttons += "  " + EditorButton(names[i][0], i + 1) + At(kSampleBugListButtonX[i], kSampleBugListButtonY);
        buttons += std::string("  begin static name \"") + names[i][1] + "\" end static" +
                   At(kSampleBugListButtonX[i] + 30, kSampleBugListButtonY + 5);
    }
    return "{ The bug list: the reports (object 1) in a scrolled view; go (1), delete (2), load (3), close (4). }\n"
           "name \"BugListWindow\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiBugListPanel, kBackdrop) + At(0, 0) +
           "  begin static name \"Bug reports\" end static" + At(14, 12) +
           ScrolledWidget(1, 340, 240, "bug_list_view") + At(kSampleBugListX, kSampleBugListY) + buttons +
           "end form\n";
}

namespace {

// A static's name is also its caption here. The text is quoted without escaping, so it must not
// contain a quote.
std::string PropertyCaption(const char* text, int x, int y)
{
    return std::string("  begin static name \"") + text + "\" end static" + At(x, y);
}

// Unlike the edits that sit on a separate field picture, this one names its background itself
// through "static list ... index", so a single position places both the picture and the text.
std::string PropertyEdit(const char* name, int width, int x, int y)
{
    return "  begin edit name \"" + std::string(name) + "\" static list " + std::to_string(kSampleGuiList) +
           " index " + std::to_string(kEditorGuiSmallField) + " xsize " + std::to_string(width) + " end edit" +
           At(x, y);
}

// The normal look is the empty box and the pressed look the ticked one. These are other index
// constants than those used for the boxes of the bug report.
std::string PropertyCheckBox(const char* name, int x, int y)
{
    const std::string list = std::to_string(kSampleGuiList);
    return "  begin checkbox name \"" + std::string(name) + "\" normal list " + list + " index " +
           std::to_string(kEditorGuiCheckOff) + " pressed list " + list + " index " +
           std::to_string(kEditorGuiCheckOn) + " end checkbox" + At(x, y);
}

// One line of a property page, which may be a value alone, a flag alone or a flag with a value,
// depending on which pointers are null.
struct TPropertyRow {
    // Must not be null, since it is always turned into a string; the other two are tested first.
    const char* caption;
    // Name of the check box, or null for a row without one, whose caption then starts at the
    // column's left edge.
    const char* box;
    // Name of the edit field, or null for a row that has no value.
    const char* value;
};

// Rows of a page in columns of `perColumn`, `columnWidth` apart: a check
// box (when given), its caption, and a value field (when given).
std::string PropertyRows(const TPropertyRow* rows, int count, int perColumn, int columnWidth, int valueX)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Rows run down a column before the next one starts. With 9 to a column and a width of
        // 250, row 8 is the last at x 0, row 9 starts again at the top at x 250, and row 14 is the
        // sixth line there. perColumn must not be zero.
        const int x = (i / perColumn) * columnWidth;
        const int y = (i % perColumn) * kSamplePropertyRowPitch;
        int captionX = x;
        // The caption moves 16 pixels to the right to clear the box. Only the caption moves; the
        // value field is still measured from the column's edge, so the fields line up whether or
        // not a row has a box.
        if (rows[i].box) {
            text += PropertyCheckBox(rows[i].box, x, y + 3);
            captionX += 16;
        }
        text += PropertyCaption(rows[i].caption, captionX, y + 2);
        // The field is 70 wide, so valueX + 70 must stay within the column width or it runs into
        // the next column. The pages keep to this with 130 + 70 and 160 + 70 in columns of 250.
        if (rows[i].value)
            text += PropertyEdit(rows[i].value, 70, x + valueX, y);
    }
    return text;
}

// Wraps the rows in a form of their own, which becomes one page of the tab. The row positions
// start at (0, 0) because the tab's secondary position places the page as a whole.
std::string PropertyPage(const std::string& rows)
{
    return "    begin form\n" + rows + "    end form\n";
}

} // namespace

// Builds the four pages from tables, then the tab heads, the two groups of buttons and finally the
// form around them. To add a property, add a row to a table; the row counts follow by std::size,
// but a column that grows too long needs a look at the layout numbers.
std::string SamplePropertyDialogLayout()
{
    // These 15 rows fill one column of 9 and 6 lines of a second. All but the last are values
    // without a box; "Automap" is a box without a value.
    static const TPropertyRow kFixed[] = {
        {"Name", nullptr, "object_name"},
        {"Weight", nullptr, "Weight"},
        {"Animation", nullptr, "AnimationIndex"},
        {"Break animation", nullptr, "BreakAnimationIndex"},
        {"Weapon animation", nullptr, "WeaponAnimation"},
        {"Trade priority", nullptr, "Trade Priority"},
        {"Clothing code", nullptr, "Clothing Code"},
        {"Class", nullptr, "object_class_value"},
        {"Height difference", nullptr, "MaxHeightDiff_value"},
        {"Icon", nullptr, "f_image_nor"},
        {"Icon list", nullptr, "f_image_list"},
        {"Icon highlighted", nullptr, "f_image_high"},
        {"Icon pressed", nullptr, "f_image_press"},
        {"Icon disabled", nullptr, "f_image_dis"},
        {"Automap", "automap", nullptr},
    };
    // Boxes only, which is why the page passes 0 as the value offset. The 25 rows take three
    // columns of 9, 9 and 7, at x 0, 170 and 340.
    static const TPropertyRow kFlags[] = {
        {"sleep", "sb_sleep", nullptr},
        {"transparent", "sb_transparent", nullptr},
        {"shadow", "sb_shadow", nullptr},
        {"use class", "sb_use_class", nullptr},
        {"real black", "sb_real_black", nullptr},
        {"force back wall", "sb_force_backwall", nullptr},
        {"force left wall", "sb_force_leftwall", nullptr},
        {"force floor", "sb_force_floor", nullptr},
        {"no look through", "sb_no_look_through", nullptr},
        {"twinkle", "sb_twinkle", nullptr},
        {"bow", "sb_bow", nullptr},
        {"direct move", "sb_direct_move", nullptr},
        {"ambient sound", "sb_ambient_sound", nullptr},
        {"light blocker", "sb_light_blocker", nullptr},
        {"light bridge", "sb_light_bridge", nullptr},
        {"don't loop animation", "sb_dont_loop_animation", nullptr},
        {"make floating", "sb_make_floating", nullptr},
        {"walk on", "sb_walk_on", nullptr},
        {"additive", "sb_additive", nullptr},
        {"need perfect match", "sb_need_perfect_match", nullptr},
        {"show in object box", "sb_show_in_object_box", nullptr},
        {"put on", "sb_put_on", nullptr},
        {"repulsive", "sb_repulsive", nullptr},
        {"shoot through", "sb_shoot_through", nullptr},
        {"ignore in reach check", "sb_ignore_object_in_can_reach_check", nullptr},
    };
    // A value field carries the name of its box with "_value" added, here and in the table of the
    // last page. The 16 rows fill two columns of 8.
    static const TPropertyRow kLowSemantics[] = {
        {"function parameter", "sb_function_parameter", "sb_function_parameter_value"},
        {"slot", "sb_slot", "sb_slot_value"},
        {"treasure", "sb_treasure", "sb_treasure_value"},
        {"count", "sb_count", "sb_count_value"},
        {"key", "sb_key", "sb_key_value"},
        {"door", "sb_door", "sb_door_value"},
        {"lever", "sb_lever", "sb_lever_value"},
        {"inside", "sb_inside", nullptr},
        {"story object", "sb_zandre", "sb_zandre_value"},
        {"disappears", "sb_disappears", nullptr},
        {"chest", "sb_chest", "sb_chest_value"},
        {"light", "sb_light", "sb_light_value"},
        {"transforms", "sb_transforms", "sb_transforms_value"},
        {"with use", "sb_wt_use", nullptr},
        {"use on", "sb_use_on", "sb_use_on_value"},
        {"generated", "sb_generated", nullptr},
    };
    // "item class" has a box but no field, and the page adds a scrolled view named
    // "item_class_view" below the rows. Its 15 rows leave one line free in the second column.
    static const TPropertyRow kHighSemantics[] = {
        {"value", "sb_value", "sb_value_value"},
        {"function", "sb_function", "sb_function_value"},
        {"move", "sb_move", nullptr},
        {"item class", "sb_item_class", nullptr},
        {"locked", "sb_locked", nullptr},
        {"broken", "sb_broken", nullptr},
        {"can carry", "sb_can_carry", "sb_can_carry_value"},
        {"walk through", "sb_walk_through", nullptr},
        {"closed", "sb_closed", nullptr},
        {"property", "sb_property", "sb_property_value"},
        {"stolen", "sb_stolen", nullptr},
        {"player block", "sb_player_block", nullptr},
        {"invisible", "sb_invisible", nullptr},
        {"inventory", "sb_inventory", "sb_inventory_value"},
        {"strength", "sb_strength", "sb_strength_value"},
    };
    // The order is that of the four pages given to the tab further down. A new page needs a head
    // here and a higher count in the loop.
    const char* const heads[] = {"Type", "Flags", "Semantics", "More"};
    std::string tabHeads;
    std::string headCaptions;
    for (int i = 0; i < 4; ++i) {
        // The heads go into the tab's own list as pictures without text, so their captions are
        // collected apart and set on the form afterwards. The list's spacing and the captions use
        // the same pitch, which keeps each caption over its head.
        tabHeads += "    " + EditorPicture(kEditorGuiTabHead) + "\n";
        headCaptions += PropertyCaption(heads[i], kSamplePropertyTabX + i * kSamplePropertyTabPitch + 20,
                                        kSamplePropertyTabY + 4);
    }
    // Runs in parallel with buttonIds and kSamplePropertyButtonX, so an entry must be moved in all
    // three together.
    const char* const buttons[6][2] = {{"Save", "save_button"},   {"<<", "previous_button"},
                                       {">>", "next_button"},     {"Copy", "copy_button"},
                                       {"Paste", "paste_button"}, {"Cancel", "cancel_button"}};
    // Spelled out instead of counted, because the numbers are not consecutive: 12 to 16 belong to
    // the pick buttons and 18 to 20 to copy, paste and cancel.
    const int buttonIds[6] = {1, 4, 5, 18, 19, 20};
    std::string bottom;
    for (int i = 0; i < 6; ++i) {
        bottom += "  " + EditorButton(buttons[i][1], buttonIds[i]) +
                  At(kSamplePropertyButtonX[i], kSamplePropertyButtonY);
        bottom += PropertyCaption(buttons[i][0], kSamplePropertyButtonX[i] + 30, kSamplePropertyButtonY + 5);
    }
    const char* const picks[5][2] = {{"Light", "pick_light"},
                                     {"Function", "pick_function"},
                                     {"Parameter", "pick_parameter"},
                                     {"Treasure", "pick_treasure"},
                                     {"Adopt story", "adopt_story"}};
    std::string pickButtons;
    for (int i = 0; i < 5; ++i) {
        const int y = kSamplePropertyPickY + i * kSamplePropertyPickPitch;
        // The position in the table gives the callback: "pick_light" at index 0 is 12 and
        // "adopt_story" at index 4 is 16. A sixth entry would be 17, which is still free, but a
        // seventh would meet copy at 18.
        pickButtons += "  " + EditorButton(picks[i][1], 12 + i) + At(kSamplePropertyPickX, y);
        pickButtons += PropertyCaption(picks[i][0], kSamplePropertyPickX + 14, y + 5);
    }
    // The class list starts 4 pixels below the eighth row. The 8 in its position is the same 8 as
    // the rows per column, so the two must change together or the list overlaps the rows.
    const std::string more = PropertyRows(kHighSemantics, int(std::size(kHighSemantics)), 8, 250, 160) +
                             ScrolledWidget(5, 220, 60, "item_class_view") + At(0, 8 * kSamplePropertyRowPitch + 4);
    // The tab itself stands at (0, 0), so its primary and secondary positions count from the
    // dialog's corner, as the head captions do. The captions are added after the tab, and the
    // pages are listed in the order of their heads.
    return "{ The property dialog: the mode, the type's number and the external record, the line that\n"
           "  says whose the pages are, the type's picture\n"
           "  (object 6), four pages under tab heads (the item class list is object 5), the pick buttons\n"
           "  (12 to 16) and save (1), previous (4), next (5), copy (18), paste (19) and cancel (20). }\n"
           "name \"PropertyDialog\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiPropertyPanel, kBackdrop) + At(0, 0) +
           "  begin static name \"type\" end static" + At(12, 10) +
           PropertyCaption("Type", 160, 10) + PropertyEdit("object_index", 60, 200, 8) +
           "  begin static name \"external_info_index\" end static" + At(290, 10) +
           "  begin static name \"scope_note\" end static" + At(12, kSamplePropertyScopeNoteY) +
           "  begin custom id 6 end custom" + At(556, 10) +
           "  begin tab\n"
           "    primary begin list row xspacing " + std::to_string(kSamplePropertyTabPitch) + "\n" + tabHeads +
           "    name \"tab_heads\" end list\n" +
           PropertyPage(PropertyRows(kFixed, int(std::size(kFixed)), 9, 250, 130)) +
           PropertyPage(PropertyRows(kFlags, int(std::size(kFlags)), 9, 170, 0)) +
           PropertyPage(PropertyRows(kLowSemantics, int(std::size(kLowSemantics)), 8, 250, 160)) +
           PropertyPage(more) +
           "    position primary (" + std::to_string(kSamplePropertyTabX) + ", " +
           std::to_string(kSamplePropertyTabY) + ") position secondary (" + std::to_string(kSamplePropertyPageX) +
           ", " + std::to_string(kSamplePropertyPageY) + ")\n"
           "    name \"tab_control\"\n"
           "  end tab" + At(0, 0) + headCaptions + pickButtons + bottom +
           "end form\n";
}

// Goto and edit get their callbacks 1 and 2 from the table's order, and the rows are the custom
// widget 1. Object numbers and callback numbers are counted separately, so both can use 1.
std::string SampleObjectListLayout()
{
    std::string buttons;
    const char* const names[2][2] = {{"goto_button", "Goto"}, {"edit_button", "Edit"}};
    for (int i = 0; i < 2; ++i) {
        buttons += "  " + EditorButton(names[i][0], i + 1) +
                   At(kSampleObjectListButtonX[i], kSampleObjectListButtonY);
        buttons += std::string("  begin static name \"") + names[i][1] + "\" end static" +
                   At(kSampleObjectListButtonX[i] + 30, kSampleObjectListButtonY + 5);
    }
    return "{ The object list: the rows (object 1) in a scrolled view, goto (1) and edit (2). }\n"
           "name \"ObjLstWindow\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiTextPanel, kBackdrop) + At(0, 0) +
           ScrolledWidget(1, 440, 280, "scroll_widget") + At(kSampleObjectListX, kSampleObjectListY) + buttons +
           "end form\n";
}

// Combines a scrolled list with a name field below it; choose, edit and add are numbered 1 to 3
// from the table.
std::string SampleLookupLayout()
{
    std::string buttons;
    const char* const names[3][2] = {{"choose_button", "Choose"}, {"edit_button", "Edit"}, {"add_button", "Add"}};
    for (int i = 0; i < 3; ++i) {
        buttons += "  " + EditorButton(names[i][0], i + 1) + At(kSampleLookupButtonX[i], kSampleLookupButtonY);
        buttons += std::string("  begin static name \"") + names[i][1] + "\" end static" +
                   At(kSampleLookupButtonX[i] + 30, kSampleLookupButtonY + 5);
    }
    // The field picture stands at a fixed y of 282 and the view is 260 high, so a
    // kSampleLookupListY above 22 would push the list into the field. The edit sits 6 pixels right
    // of and 5 below the field picture's corner, so the two positions must be moved together.
    return "{ The lookup window: the entries (object 1) in a scrolled view, the name field, and choose (1),\n"
           "  edit (2) and add (3). }\n"
           "name \"LookupWindow\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiTextPanel, kBackdrop) + At(0, 0) +
           ScrolledWidget(1, 440, 260, "scroll_widget") + At(kSampleLookupListX, kSampleLookupListY) +
           "  " + EditorPicture(kEditorGuiField, kBackdrop) + At(16, 282) +
           "  begin edit name \"edit_field\" xsize 340 end edit" + At(22, 287) + buttons +
           "end form\n";
}

// Here the name field is a widget of the program, custom id 7, and not an edit of the layout
// language as in the lookup window.
std::string SampleLocationDialogLayout()
{
    std::string buttons;
    const char* const names[5][2] = {{"goto_button", "Go to"},
                                     {"delete_button", "Delete"},
                                     {"new_button", "New"},
                                     {"name_button", "Set name"},
                                     {"close_button", "Close"}};
    for (int i = 0; i < 5; ++i) {
        // The callbacks start at 2 in this window, so "goto_button" at index 0 is 2 and
        // "close_button" at index 4 is 6.
        buttons += "  " + EditorButton(names[i][0], i + 2) + At(kSampleLocationButtonX[i], kSampleLocationButtonY);
        buttons += std::string("  begin static name \"") + names[i][1] + "\" end static" +
                   At(kSampleLocationButtonX[i] + 28, kSampleLocationButtonY + 5);
    }
    return "{ The location list: the locations (object 1) in a scrolled view, the name field (object 7),\n"
           "  and go to (2), delete (3), new (4), name (5) and close (6). }\n"
           "name \"LocationDialog\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiTextPanel, kBackdrop) + At(0, 0) +
           ScrolledWidget(1, 440, 260, "scroll_widget") + At(kSampleLocationListX, kSampleLocationListY) +
           "  " + EditorPicture(kEditorGuiField, kBackdrop) + At(16, kSampleLocationNameY) +
           "  begin custom id 7 end custom" + At(22, kSampleLocationNameY + 5) + buttons +
           "end form\n";
}

// "title_field" stands where the prompt goes, above the field. The field picture and its edit are
// two objects, set 6 and 5 pixels apart, and have to be moved as a pair.
std::string SampleInputLayout()
{
    return "{ The input window: the prompt, the text field, OK (1) and cancel (2). }\n"
           "name \"InputWindow\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiInputPanel, kBackdrop) + At(0, 0) +
           "  begin static name \"title_field\" end static" + At(16, 10) +
           "  " + EditorPicture(kEditorGuiField, kBackdrop) + At(16, 32) +
           "  begin edit name \"edit_field\" xsize 340 end edit" + At(22, 37) +
           "  " + EditorButton("ok_button", 1) + At(kSampleInputButtonX[0], kSampleInputButtonY) +
           "  begin static name \"OK\" end static" + At(kSampleInputButtonX[0] + 38, kSampleInputButtonY + 5) +
           "  " + EditorButton("cancel_button", 2) + At(kSampleInputButtonX[1], kSampleInputButtonY) +
           "  begin static name \"Cancel\" end static" + At(kSampleInputButtonX[1] + 26, kSampleInputButtonY + 5) +
           "end form\n";
}

// The two check boxes are formatted first, with their positions and newlines already in the text,
// so they are added to the form without At().
std::string SampleBugReportLayout()
{
    char checks[512];
    // The arguments follow the format in two runs of six: list and index of the empty box, list
    // and index of the ticked one, then x and y. A value left out or swapped would shift the
    // numbers after it without an error at run time.
    std::snprintf(checks, sizeof checks,
                  "  begin checkbox normal list %d index %d pressed list %d index %d name \"screenshot\" end checkbox"
                  " position (%d, %d)\n"
                  "  begin checkbox normal list %d index %d pressed list %d index %d name \"savegame\" end checkbox"
                  " position (%d, %d)\n",
                  kSampleGuiList, kEditorGuiCheck, kSampleGuiList, kEditorGuiChecked, kSampleBugReportScreenshotX,
                  kSampleBugReportChecksY, kSampleGuiList, kEditorGuiCheck, kSampleGuiList, kEditorGuiChecked,
                  kSampleBugReportSaveGameX, kSampleBugReportChecksY);
    // Common left edge of the two fields and the description view. The edits start 6 pixels
    // further in, inside their field pictures.
    const int x = kSampleBugReportFieldX;
    return "{ The bug report: reporter and title fields, the description (object 1) in a scrolled view, the\n"
           "  screenshot and savegame boxes, submit (2) and close (3). }\n"
           "name \"BugReportWindow\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiBugReportPanel, kBackdrop) + At(0, 0) +
           "  begin static name \"Bug report\" end static" + At(14, 10) +
           "  begin static name \"Reporter\" end static" + At(14, kSampleBugReportReporterY + 5) +
           "  " + EditorPicture(kEditorGuiField, kBackdrop) + At(x, kSampleBugReportReporterY) +
           "  begin edit name \"reporter_text\" xsize 340 end edit" + At(x + 6, kSampleBugReportReporterY + 5) +
           "  begin static name \"Title\" end static" + At(14, kSampleBugReportTitleY + 5) +
           "  " + EditorPicture(kEditorGuiField, kBackdrop) + At(x, kSampleBugReportTitleY) +
           "  begin edit name \"title_text\" xsize 340 end edit" + At(x + 6, kSampleBugReportTitleY + 5) +
           "  begin static name \"Description\" end static" + At(14, kSampleBugReportDescriptionY + 3) +
           ScrolledWidget(1, kSampleBugReportDescriptionWidth, kSampleBugReportDescriptionHeight, "scroll_widget") +
           At(x, kSampleBugReportDescriptionY) + checks +
           "  begin static name \"Screenshot\" end static" + At(kSampleBugReportScreenshotX + 20, kSampleBugReportChecksY) +
           "  begin static name \"Savegame\" end static" + At(kSampleBugReportSaveGameX + 20, kSampleBugReportChecksY) +
           "  " + EditorButton("submit_button", 2) + At(kSampleBugReportSubmitX, kSampleBugReportButtonY) +
           "  begin static name \"Submit\" end static" +
           At(kSampleBugReportSubmitX + 28, kSampleBugReportButtonY + 5) +
           "  " + EditorButton("close_button", 3) + At(kSampleBugReportCloseX, kSampleBugReportButtonY) +
           "  begin static name \"Close\" end static" + At(kSampleBugReportCloseX + 30, kSampleBugReportButtonY + 5) +
           "end form\n";
}

// Returns two windows in one text, one form after the other. Both show the palette as object 0,
// but callback numbers count per window: "groups_button" is 1 in the thin window and 3 in the
// overview, where 4 is not used.
std::string SampleObjectPaletteLayouts()
{
    return "{ The thin palette window: the palette (object 0) in a scrolled view, back to the groups (1). }\n"
           "name \"Object Group Window II\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiPalettePanel, kBackdrop) + At(0, 0) +
           ScrolledWidget(0, 80, 420, "palette_view") + At(8, 8) +
           "  " + EditorButton("groups_button", 1) + At(6, 446) +
           "  begin static name \"Groups\" end static" + At(30, 451) +
           "end form\n"
           "{ The overview: the group names (object 1) beside the palette (object 0), locations (2),\n"
           "  groups (3) and close (5). }\n"
           "name \"ObjectOverviewDialog\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiLoadSavePanel, kBackdrop) + At(0, 0) +
           ScrolledWidget(1, 260, 280, "group_view") + At(16, 16) +
           ScrolledWidget(0, 80, 280, "palette_view") + At(300, 16) +
           "  " + EditorButton("locations_button", 2) + At(16, 314) +
           "  begin static name \"Locations\" end static" + At(26, 319) +
           "  " + EditorButton("groups_button", 3) + At(130, 314) +
           "  begin static name \"Groups\" end static" + At(150, 319) +
           "  " + EditorButton("close_button", 5) + At(464, 314) +
           "  begin static name \"Close\" end static" + At(490, 319) +
           "end form\n";
}

// Lays out the step's fields in three columns: box at 240, caption at 258, value at 340. Unlike on
// the property pages, the caption does not move left when a row has no box.
std::string SampleCameraPlateLayout()
{
    std::string fields;
    // The columns are caption, check box name and value name; null leaves out the box or the
    // field. "Immediate" is the row with a box and no value.
    const char* const rows[6][3] = {{"Movement", nullptr, "move_val"}, {"Text", "text_cb", "text_val"},
                                    {"Immediate", "immediate_cb", nullptr}, {"Speed", "speed_cb", "speed_val"},
                                    {"Steps", "steps_cb", "steps_val"}, {"Delay", nullptr, "delay_val"}};
    for (int i = 0; i < 6; ++i) {
        // The six rows stand at 20, 50 and so on up to 170.
        const int y = 20 + i * 30;
        if (rows[i][1])
            fields += PropertyCheckBox(rows[i][1], 240, y + 4);
        fields += PropertyCaption(rows[i][0], 258, y + 4);
        if (rows[i][2])
            fields += PropertyEdit(rows[i][2], 120, 340, y);
    }
    // Continues the same pitch as a seventh row, 20 + 6 * 30 = 200, with the caption 4 pixels
    // lower as above. It is written by hand because its field is only 60 wide and a lookup button
    // follows below it.
    fields += PropertyCaption("Event", 258, 204) + PropertyEdit("event_val", 60, 340, 200);
    return "{ The camera plate: the movements and their steps (object 1), the step's fields, go to (5)\n"
           "  and the event lookup (10). }\n"
           "name \"CameraPlate\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiTextPanel, kBackdrop) + At(0, 0) +
           ScrolledWidget(1, 200, 280, "scroll_widget") + At(16, 16) + fields +
           "  " + EditorButton("event_button", 10) + At(340, 228) +
           "  begin static name \"Event...\" end static" + At(364, 233) +
           "  " + EditorButton("goto_button", 5) + At(16, 314) +
           "  begin static name \"Go to\" end static" + At(46, 319) +
           "end form\n";
}

// Shows two lists side by side with the four generator values. Lists 1 and 2 are custom widgets
// and OK 1 and cancel 2 are callbacks, so the equal numbers do not clash.
std::string SampleMonsterRegionLayout()
{
    std::string fields;
    // Names and captions are matched by index; the names identify the edits, the captions are only
    // shown.
    const char* const names[4] = {"monster_count", "cluster_size", "cluster_distance", "power_base"};
    const char* const captions[4] = {"Monsters", "Cluster size", "Cluster gap", "Power base"};
    for (int i = 0; i < 4; ++i) {
        const int y = kSampleMRegionFieldY + i * kSampleMRegionFieldPitch;
        // The caption starts 90 pixels left of the field, so kSampleMRegionFieldX must be at least
        // 90 to keep it on the panel. The field is a backdrop picture with an edit laid 4 pixels
        // right of and 2 below its corner.
        fields += std::string("  begin static name \"") + captions[i] + "\" end static" +
                  At(kSampleMRegionFieldX - 90, y + 4) +
                  "  " + EditorPicture(kEditorGuiSmallField, kBackdrop) + At(kSampleMRegionFieldX, y) +
                  "  begin edit name \"" + names[i] + "\" xsize 70 end edit" + At(kSampleMRegionFieldX + 4, y + 2);
    }
    return "{ The monster region window: the groups not in the region (object 1) and those in it (object 2),\n"
           "  the four generator values, OK (1) and cancel (2). }\n"
           "name \"MRegionWindow\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiLoadSavePanel, kBackdrop) + At(0, 0) +
           ScrolledWidget(1, 180, 200, "others_view") + At(kSampleMRegionListX[0], kSampleMRegionListY) +
           ScrolledWidget(2, 180, 200, "members_view") + At(kSampleMRegionListX[1], kSampleMRegionListY) + fields +
           "  " + EditorButton("ok_button", 1) + At(kSampleMRegionButtonX[0], kSampleMRegionButtonY) +
           "  begin static name \"OK\" end static" + At(kSampleMRegionButtonX[0] + 38, kSampleMRegionButtonY + 5) +
           "  " + EditorButton("cancel_button", 2) + At(kSampleMRegionButtonX[1], kSampleMRegionButtonY) +
           "  begin static name \"Cancel\" end static" +
           At(kSampleMRegionButtonX[1] + 26, kSampleMRegionButtonY + 5) +
           "end form\n";
}

// Has neither a backdrop picture nor a scrolled view: the form holds nothing but the widget at its
// corner.
std::string SampleTileGroupLayout()
{
    return "{ The terrain editor's Tile Group Window: the terrain palette (object 0). }\n"
           "name \"Tile Group Window\"\n"
           "begin form\n"
           "  begin custom id 0 end custom" + At(0, 0) +
           "end form\n";
}

// The widget lies straight on the panel, 12 pixels in from the corner, and not in a scrolled view.
std::string SampleImageOverviewLayout()
{
    return "{ The image overview window: the pictures (object 1) on a panel. }\n"
           "name \"ImageOverviewWindow\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiTextPanel, kBackdrop) + At(0, 0) +
           "  begin custom id 1 end custom" + At(12, 12) +
           "end form\n";
}

// Writes the four files one after the other. The "&&" chain stops at the first failure, so a false
// result can leave the earlier files written and the later ones untouched.
bool WriteSampleEditorLayouts(const std::string& root)
{
    // The root is expected without a backslash at its end, as one is added here. No folder is
    // created in this function.
    const std::string folder = root + "\\bmg\\";
    // One window's objects per line.
    std::string editpl;
    // The texts are joined without a separator, so a window's text has to end with its own
    // newline, as those built above do after "end form".
    editpl += SampleTextPanelLayout();
    editpl += SampleStateBarLayout();
    editpl += SampleLookupLayout();
    editpl += SampleInputLayout();
    editpl += SamplePropertyDialogLayout();
    editpl += SampleObjectListLayout();
    editpl += SampleOlderEditorLayouts();
    editpl += SampleObjectPaletteLayouts();
    editpl += SampleCameraPlateLayout();
    editpl += SampleLocationDialogLayout();
    editpl += SampleMonsterRegionLayout();
    editpl += SampleTileGroupLayout();
    editpl += SampleImageOverviewLayout();
    editpl += SampleEditDialogLayouts();
    // The bug list and the bug report share one file, joined in the same way as the windows of the
    // main file.
    return WriteEditorLayoutText(folder + "editpl.bmg", editpl) &&
           WriteEditorLayoutText(folder + "editor.bmg", SampleFileOpenLayout()) &&
           WriteEditorLayoutText(folder + "disc.bmg", SampleLoadSaveLayout()) &&
           WriteEditorLayoutText(folder + "bugreportpl.bmg", SampleBugListLayout() + SampleBugReportLayout());
}
