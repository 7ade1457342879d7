/*
 * Draws the pictures of the sample's windows and writes the layout texts that place them. The
 * layouts name a picture by list and index, so the order in DrawSampleGuiPictures and the index
 * constants used in the texts must agree. SampleKeyPlateLayout and SampleDialogPlateLayout only
 * build strings; WriteSampleLayouts makes the bmg folder, writes these two and then calls the
 * writers of the other layouts.
 */
#include "tools/datawriters/SampleLayouts.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SamplePlateLayouts.h"
#include "tools/datawriters/SampleTooltips.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A w × h panel: a one-pixel frame of `edge` around `fill`.
CPicture Panel(int w, int h, uint16_t fill, uint16_t edge)
{
    CPicture picture(w, h);
    // The edge colour fills the whole panel first, and the inner fill then leaves one pixel of it
    // on each side.
    picture.FillRect(0, 0, w, h, edge);
    picture.FillRect(1, 1, w - 2, h - 2, fill);
    return picture;
}

} // namespace

std::vector<CPicture> DrawSampleGuiPictures()
{
    const uint16_t white = Rgb565(230, 230, 230);
    // Blank pictures take up the numbers below kSampleGuiFirst, so that a picture's place in the
    // vector is its index in the image list.
    std::vector<CPicture> pictures(kSampleGuiFirst, CPicture(1, 1));
    // From here each picture's index follows from its place, starting at kSampleGuiFirst. One
    // added in the middle would renumber all those after it.
    pictures.push_back(Panel(40, 20, Rgb565(40, 80, 200), white));
    pictures.push_back(Panel(40, 20, Rgb565(60, 160, 240), white));
    pictures.push_back(Panel(40, 20, Rgb565(180, 40, 40), white));
    pictures.push_back(Panel(40, 20, Rgb565(240, 80, 80), white));
    pictures.push_back(Panel(16, 16, Rgb565(120, 120, 120), white));
    pictures.push_back(Panel(16, 16, Rgb565(200, 200, 200), white));
    pictures.push_back(Panel(415, 381, Rgb565(30, 36, 48), Rgb565(150, 130, 90)));
    pictures.push_back(Panel(580, 230, Rgb565(40, 32, 24), Rgb565(170, 150, 100)));
    // The appended sets follow the eight pictures above, so their indexes depend on that count as
    // well.
    AppendSamplePlateGuiPictures(pictures);
    AppendSampleEditorGuiPictures(pictures);
    return pictures;
}

std::string SampleKeyPlateLayout()
{
    // snprintf cuts a text that does not fit, without a sign to the caller, so a longer layout may
    // need a larger buffer.
    char text[2048];
    // The arguments must follow the placeholders in number and order. An image takes two, list and
    // index, and a button with a highlight takes four and then its tooltip. The scrolled view's
    // three buttons reuse the close button's pictures. Tooltip numbers go by callback for assign
    // (first + 0) and clear (first + 1), while close, with callback 3, has first + 2.
    std::snprintf(text, sizeof text,
                  "{ The key bindings window: the panel, its title, the rows (object 0)\n"
                  "  in a scrolled view that shows them all, and the close button\n"
                  "  (callback 3). }\n"
                  "name \"Plate Interface\"\n"
                  "begin form\n"
                  "  begin button normal image list %d index %d name \"Panel\" end button position (0, 0)\n"
                  "  begin static name \"Key bindings\" end static position (20, 10)\n"
                  "  begin vertscroll\n"
                  "    begin button normal image list %d index %d end button\n"
                  "    begin button normal image list %d index %d end button\n"
                  "    begin button normal image list %d index %d end button\n"
                  "    begin custom id 0 name \"Rows\" end custom\n"
                  "    content area (%d, 0) - (%d, %d) shift %d name \"Row View\"\n"
                  "  end vertscroll position (0, %d)\n"
                  "  begin button normal image list %d index %d highlight image list %d index %d\n"
                  "    name \"Close\" mouseclick callback id 3 tooltip %d end button position (390, 8)\n"
                  "end form\n"
                  "\n"
                  "{ The buttons of one changeable event: assign (callback 0), clear (callback 1). }\n"
                  "name \"Single Key Interface\"\n"
                  "begin form\n"
                  "  begin button normal image list %d index %d highlight image list %d index %d\n"
                  "    name \"Assign\" mouseclick callback id 0 tooltip %d end button position (270, 0)\n"
                  "  begin button normal image list %d index %d highlight image list %d index %d\n"
                  "    name \"Clear\" mouseclick callback id 1 tooltip %d end button position (320, 0)\n"
                  "end form\n",
                  kSampleGuiList, kGuiPanel, kSampleGuiList, kGuiCloseNormal, kSampleGuiList, kGuiCloseHighlight,
                  kSampleGuiList, kGuiCloseNormal, kSampleKeyRowsLeft, kSampleKeyRowsRight, kSampleKeyRowsView,
                  kSampleKeyRowsShift, kSampleKeyRowsTop, kSampleGuiList, kGuiCloseNormal, kSampleGuiList,
                  kGuiCloseHighlight, kSampleKeyTooltipFirst + 2, kSampleGuiList, kGuiAssignNormal, kSampleGuiList,
                  kGuiAssignHighlight, kSampleKeyTooltipFirst, kSampleGuiList, kGuiClearNormal, kSampleGuiList,
                  kGuiClearHighlight, kSampleKeyTooltipFirst + 1);
    return text;
}

std::string SampleDialogPlateLayout()
{
    // The helpers below share these buffers between calls. Each returns its text as a new string,
    // so several calls can stand in one expression without overwriting each other's result.
    char button[256];
    // `tooltip` names the button's tooltip text, 0 none (the monologue's
    // button gets its own from the plate).
    auto buttonText = [&button](const char* name, int callback, int normal, int highlight, int x, int tooltip) {
        // The whole phrase is left out for 0, instead of writing a tooltip number 0. The string is
        // a named local so that its characters stay valid during the snprintf call.
        const std::string named = tooltip ? " tooltip " + std::to_string(tooltip) : std::string();
        // All the buttons stand on one row at kSampleDialogButtonsY, so a caller gives only x.
        std::snprintf(button, sizeof button,
                      "  begin button normal image list %d index %d highlight image list %d index %d\n"
                      "    name \"%s\" mouseclick callback id %d%s end button position (%d, %d)\n",
                      kSampleGuiList, normal, kSampleGuiList, highlight, name, callback, named.c_str(), x,
                      kSampleDialogButtonsY);
        return std::string(button);
    };
    char lines[512];
    // The scrolled view has the same place in the three forms; only the object id and the view's
    // name differ. It ends at (560, 175), inside the 580 by 230 dialog panel, which leaves the
    // strip below it free.
    auto linesText = [&lines](int id, const char* name) {
        std::snprintf(lines, sizeof lines,
                      "  begin vertscroll\n"
                      "    begin button normal image list %d index %d end button\n"
                      "    begin button normal image list %d index %d end button\n"
                      "    begin button normal image list %d index %d end button\n"
                      "    begin custom id %d end custom\n"
                      "    content area (%d, %d) - (560, 175) shift -4 name \"%s\"\n"
                      "  end vertscroll position (0, 0)\n",
                      kSampleGuiList, kGuiCloseNormal, kSampleGuiList, kGuiCloseNormal, kSampleGuiList,
                      kGuiCloseHighlight, id, kSampleDialogLinesLeft, kSampleDialogLinesTop, name);
        return std::string(lines);
    };
    char panel[160];
    // The background line is made once and used in all three forms.
    std::snprintf(panel, sizeof panel,
                  "  begin button normal image list %d index %d name \"Panel\" end button position (0, 0)\n",
                  kSampleGuiList, kGuiDialogPanel);
    // Ids count within one form: callback 0 is the trade button in the first and the next-line
    // button in the last, and the lines are object 3 in two forms but object 1 in the monologue.
    // The close button is callback 2 in the conversation and 99 in the log. The leading
    // std::string makes the + signs join strings, as two plain literals cannot be added.
    return std::string("{ The conversation: the portrait (object 4), the answer and the questions\n"
                       "  (object 3) in a scrolled view, the trade, log and close buttons. }\n"
                       "name \"DualDialog\"\nbegin form\n") +
           panel + "  begin custom id 4 name \"Portrait\" end custom position (10, 10)\n" +
           linesText(3, "scroll_widget") +
           buttonText("trade_button", 0, kGuiAssignNormal, kGuiAssignHighlight, kSampleDialogTradeX,
                      kSampleDialogTooltipFirst) +
           buttonText("log_button", 1, kGuiClearNormal, kGuiClearHighlight, kSampleDialogLogX,
                      kSampleDialogTooltipFirst + 1) +
           buttonText("close_button", 2, kGuiAssignNormal, kGuiAssignHighlight, kSampleDialogCloseX,
                      kSampleDialogTooltipFirst + 2) +
           "end form\n\n"
           "{ The lines of the conversations held (object 3) and who spoke the line\n"
           "  under the mouse (object 4). }\n"
           "name \"DialogLog\"\nbegin form\n" +
           panel + "  begin custom id 4 name \"Speaker\" end custom position (10, 10)\n" +
           linesText(3, "scroll_widget") +
           buttonText("close_button", 99, kGuiAssignNormal, kGuiAssignHighlight, kSampleDialogCloseX,
                      kSampleDialogTooltipFirst + 3) +
           "end form\n\n"
           "{ A monologue: the speaker (object 0), the line (object 1) and the next-line button. }\n"
           "name \"Monologue\"\nbegin form\n" +
           panel + "  begin custom id 0 name \"Portrait\" end custom position (10, 10)\n" + linesText(1, "Line") +
           buttonText("NextLine", 0, kGuiAssignNormal, kGuiAssignHighlight, kSampleDialogCloseX, 0) + "end form\n";
}

namespace {

bool WriteLayoutFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line ends as the bare \n of the texts.
    FILE* file = GameFopen(path.c_str(), "wb");
    // A file that did not open gives false here without reaching fwrite.
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace

bool WriteSampleLayouts(const std::string& root)
{
    std::error_code error;
    // A folder that already exists is not an error, so the function can run again on the same
    // tree.
    std::filesystem::create_directories(std::filesystem::path(root) / "bmg", error);
    if (error)
        return false;
    // The chain stops at the first failure: the files before it stay on disk and those after it
    // are not written.
    return WriteLayoutFile(root + "\\bmg\\keyplate.bmg", SampleKeyPlateLayout()) &&
           WriteLayoutFile(root + "\\bmg\\dialogpl.bmg", SampleDialogPlateLayout()) &&
           WriteSamplePlateLayouts(root) && WriteSampleEditorLayouts(root);
}
