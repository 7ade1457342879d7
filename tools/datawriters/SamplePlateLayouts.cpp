/*
 * Builds the texts and pictures of the sample windows. Each layout function returns one file's
 * whole text, glued together from literals and the fragments of Button and Tooltip, and
 * WriteSamplePlateLayouts puts the five texts on disk. The texts refer to pictures by list and
 * index alone, so they hold only while the picture functions push their pictures in the order
 * those indices assume. The two sides share no state: the enum below and the headers' constants
 * are what ties them together.
 */
#include "tools/datawriters/SamplePlateLayouts.h"

#include "platform/win32/GamePath.h"
#include "plates/ShieldPlate.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleTooltips.h"

#include <cstdio>
#include <string>

namespace {

// Indices of list kSampleGuiList after the key window's pictures.
enum : int {
    // Counting on from kGuiPictureCount, these must keep the order of the pushes in
    // AppendSamplePlateGuiPictures: a name put in the middle shifts each later index by one.
    kPlateInventoryPanel = kGuiPictureCount,
    kPlateContainerPanel,
    kPlateSplitPanel,
    kPlateTab,
    kPlateTabHighlight,
    kPlateCharmPanel,
    kPlateKnob,
    kPlateChatPanel,
};

// The edge colour covers the whole picture first, and the fill then leaves a border of 2 pixels:
// at 40 by 20 the fill is 36 by 16, starting at (2, 2).
CPicture PlateLayoutFramed(int w, int h, uint16_t fill, uint16_t edge)
{
    CPicture picture(w, h);
    picture.FillRect(0, 0, w, h, edge);
    picture.FillRect(2, 2, w - 4, h - 4, fill);
    return picture;
}

// The equipment window: its eleven slots as sunken boxes on the panel.
CPicture ShieldBackground(uint16_t edge)
{
    CPicture picture = PlateLayoutFramed(224, 360, Rgb565(36, 36, 44), edge);
    for (const TShieldSlotBox& box : kShieldSlotBoxes) {
        // The rim is one pixel larger than the box on each side and has to come first, or it would
        // cover the dark inside. A box of 30 by 30 at (10, 10) gets a rim of 32 by 32 at (9, 9).
        picture.FillRect(box.x - 1, box.y - 1, box.width + 2, box.height + 2, Rgb565(110, 100, 80));
        picture.FillRect(box.x, box.y, box.width, box.height, Rgb565(20, 20, 26));
    }
    return picture;
}

// The text counts as written only when fwrite took all its bytes and fclose succeeded too, as
// buffered bytes may reach the disk only on closing. An empty text succeeds.
bool WriteText(const std::string& path, const std::string& text)
{
    FILE* file = GameFopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands before `&& ok` so that the file is closed even after a short write.
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

// Both looks come from kSampleGuiList. Passing the same index twice gives a picture that does not
// change under the pointer, which is how the panels are made.
std::string Button(int index, int highlight, const std::string& extra)
{
    // snprintf cuts the text at 255 characters, and the closing "end button" would be the first to
    // go, so `extra` has to stay short; the fixed words alone take about 80.
    char text[256];
    std::snprintf(text, sizeof text, "begin button normal image list %d index %d highlight image list %d index %d %s "
                                     "end button",
                  kSampleGuiList, index, kSampleGuiList, highlight, extra.c_str());
    return text;
}

// A fragment for Button's `extra`: 12 gives "tooltip 12".
std::string Tooltip(int text)
{
    return "tooltip " + std::to_string(text);
}

std::string InventoryLayout()
{
    // Used by both the inventory and the container plate: their panels are each 332 wide, so (306,
    // 10) is the same corner spot in both.
    const std::string close = Button(kGuiCloseNormal, kGuiCloseHighlight, "name \"Close\" mouseclick callback id 99");
    std::string tabs;
    // Page n takes tooltip kSampleInventoryTabTooltipFirst + n, so five consecutive tooltip texts
    // are needed. The count has to match the custom objects 0 to 4 that follow the tab row in the
    // form.
    for (int page = 0; page < 5; ++page)
        tabs += "    " + Button(kPlateTab, kPlateTabHighlight, Tooltip(kSampleInventoryTabTooltipFirst + page)) +
                "\n";
    // Adjacent literals are joined before any + is applied, so each + has a std::string on one
    // side. The quickslot plate borrows the container's panel and sets its three objects 90 apart,
    // at x 20, 110 and 200.
    return "{ The hero's inventory: the pages of categories 0 to 4 under their tabs, and a close button. }\n"
           "name \"NPC Inventory Items\"\n"
           "begin form begin custom id 0 end custom position (0, 0) end form\n\n"
           "name \"NPC Inventory Plate\"\n"
           "begin form\n"
           "  " + Button(kPlateInventoryPanel, kPlateInventoryPanel, "name \"Panel\"") + " position (0, 0)\n"
           "  begin tab\n"
           "    primary begin list row xspacing 44\n" + tabs +
           "    name \"Tabsheet control\" end list\n"
           "    begin custom id 0 end custom\n"
           "    begin custom id 1 end custom\n"
           "    begin custom id 2 end custom\n"
           "    begin custom id 3 end custom\n"
           "    begin custom id 4 end custom\n"
           "    position primary (20, 12) position secondary (30, 60)\n"
           "    name \"Tabsheet\"\n"
           "  end tab position (0, 0)\n"
           "  " + close + " position (306, 10)\n"
           "end form\n\n"
           "{ A container's contents. }\n"
           "name \"Object Inventory Items\"\n"
           "begin form begin custom id 0 end custom position (0, 0) end form\n\n"
           "name \"Object Inventory Plate\"\n"
           "begin form\n"
           "  " + Button(kPlateContainerPanel, kPlateContainerPanel, "name \"Panel\"") + " position (0, 0)\n"
           "  begin custom id 0 end custom position (30, 40)\n"
           "  " + close + " position (306, 10)\n"
           "end form\n\n"
           "{ Three equipment slots side by side. }\n"
           "name \"Quickslot Plate\"\n"
           "begin form\n"
           "  " + Button(kPlateContainerPanel, kPlateContainerPanel, "name \"Panel\"") + " position (0, 0)\n"
           "  begin custom id 0 end custom position (20, 20)\n"
           "  begin custom id 1 end custom position (110, 20)\n"
           "  begin custom id 2 end custom position (200, 20)\n"
           "end form\n";
}

// The buttons borrow the key window's looks, and several share one: the slider and both buttons at
// x 160 look like the close button. Only the callback numbers tell the pressed ones apart: 0 and 1
// at x 160, 10 for OK and 11 for the button at (120, 170).
std::string SplitLayout()
{
    return "{ The split window: the number, one more and one less, the picture, the slider, OK and cancel. }\n"
           "name \"Split Plate Slider\"\n" +
           Button(kGuiCloseNormal, kGuiCloseHighlight, "") + "\n\n"
           "name \"Split Plate Ok Button\"\n" +
           Button(kGuiAssignNormal, kGuiAssignHighlight, "mouseclick callback id 10") + "\n\n"
           "name \"Split Plate\"\n"
           "begin form\n"
           "  " + Button(kPlateSplitPanel, kPlateSplitPanel, "") + " position (0, 0)\n"
           "  begin custom id 1 end custom position (20, 20)\n"
           "  begin custom id 0 end custom position (90, 30)\n"
           "  " + Button(kGuiCloseNormal, kGuiCloseHighlight, "mouseclick callback id 0") + " position (160, 24)\n"
           "  " + Button(kGuiCloseNormal, kGuiCloseHighlight, "mouseclick callback id 1") + " position (160, 44)\n"
           "  begin custom id 2 end custom position (40, 120)\n"
           "  begin custom id 3 end custom position (30, 170)\n"
           "  " + Button(kGuiClearNormal, kGuiClearHighlight, "mouseclick callback id 11") + " position (120, 170)\n"
           "end form\n";
}

std::string TradeLayout()
{
    // Accept, close, the three services and the two gold buttons name
    // themselves under the pointer.
    auto clear = [](int callback, int tooltip) {
        // Service n goes with tooltip tip + 2 + n, for example callback 1 with tip + 3. Each
        // interface form below offers the two services other than its own: trade has 1 and 2,
        // repair 0 and 2, identify 0 and 1.
        return Button(kGuiClearNormal, kGuiClearHighlight,
                      "mouseclick callback id " + std::to_string(callback) + " " + Tooltip(tooltip));
    };
    auto gold = [](int callback, int tooltip) {
        return Button(kGuiCloseNormal, kGuiCloseHighlight,
                      "mouseclick callback id " + std::to_string(callback) + " " + Tooltip(tooltip));
    };
    // Seven consecutive tooltip texts start here, tip to tip + 6, in the order accept, close, the
    // three services, the two gold buttons.
    constexpr int tip = kSampleTradeTooltipFirst;
    // The main form names no panel. Its background is picture kSampleTradeBackground of the
    // windows' own list, 450 by 380, and the positions have to stay within that size.
    return "{ The merchant window: accept and close, the two agents' pictures, the boxes' items, the three\n"
           "  services' buttons. }\n"
           "name \"Tradeplate Main\"\n"
           "begin form\n"
           "  " +
           Button(kGuiAssignNormal, kGuiAssignHighlight, "name \"Accept\" mouseclick callback id 20 " + Tooltip(tip)) +
           " position (180, 340)\n"
           "  " +
           Button(kGuiCloseNormal, kGuiCloseHighlight, "name \"Close\" mouseclick callback id 21 " + Tooltip(tip + 1)) +
           " position (420, 8)\n"
           // The hero's picture (80 high) ends above its box's total.
           "  begin custom id 2 end custom position (20, 0)\n"
           "  begin custom id 3 end custom position (375, 15)\n"
           "end form\n\n"
           "name \"Tradeplate Box\"\n"
           "begin form begin custom id 0 end custom position (0, 4) end form\n\n"
           "name \"Tradeplate Trade Interface\"\n"
           "begin form\n"
           "  " + clear(1, tip + 3) + " position (20, 340)\n"
           "  " + clear(2, tip + 4) + " position (70, 340)\n"
           "  " + gold(30, tip + 5) + " position (130, 50)\n"
           "  " + gold(31, tip + 6) + " position (300, 50)\n"
           "end form\n\n"
           "name \"Tradeplate Repair Interface\"\n"
           "begin form\n"
           "  " + clear(0, tip + 2) + " position (20, 340)\n"
           "  " + clear(2, tip + 4) + " position (70, 340)\n"
           "end form\n\n"
           "name \"Tradeplate Identify Interface\"\n"
           "begin form\n"
           "  " + clear(0, tip + 2) + " position (20, 340)\n"
           "  " + clear(1, tip + 3) + " position (70, 340)\n"
           "end form\n\n"
           "name \"Repair Overlay\"\n"
           "begin form begin static name \"Repair\" end static position (4, 4) end form\n\n"
           "name \"Identify Overlay\"\n"
           "begin form begin static name \"Identify\" end static position (4, 4) end form\n";
}

std::string ShieldLayout()
{
    // The equipment form likewise leaves its background to ShieldBackground, 224 wide, while the
    // charm window brings its own panel, 187 wide. That is why the close buttons stand at x 200
    // and x 165.
    return "{ The equipment window's close button, and the charm window. }\n"
           "name \"Shieldplate Main\"\n"
           "begin form\n"
           "  " + Button(kGuiCloseNormal, kGuiCloseHighlight, "name \"Close\" mouseclick callback id 99") +
           " position (200, 4)\n"
           "end form\n\n"
           "name \"CharmPlate\"\n"
           "begin form\n"
           "  " + Button(kPlateCharmPanel, kPlateCharmPanel, "") + " position (0, 0)\n"
           "  " + Button(kGuiCloseNormal, kGuiCloseHighlight, "mouseclick callback id 0") + " position (165, 6)\n"
           "end form\n";
}

} // namespace

// `pictures` must hold exactly kGuiPictureCount entries on entry. With one missing,
// kPlateInventoryPanel would already name the container's panel, and the other indices would be
// off in the same way.
void AppendSamplePlateGuiPictures(std::vector<CPicture>& pictures)
{
    const uint16_t edge = Rgb565(150, 130, 90);
    pictures.push_back(PlateLayoutFramed(332, 310, Rgb565(40, 34, 28), edge));
    pictures.push_back(PlateLayoutFramed(332, 270, Rgb565(34, 40, 28), edge));
    pictures.push_back(PlateLayoutFramed(198, 211, Rgb565(30, 36, 48), edge));
    pictures.push_back(PlateLayoutFramed(40, 20, Rgb565(90, 70, 40), edge));
    pictures.push_back(PlateLayoutFramed(40, 20, Rgb565(160, 120, 60), edge));
    pictures.push_back(PlateLayoutFramed(187, 230, Rgb565(48, 30, 48), edge));
    pictures.push_back(PlateLayoutFramed(16, 16, Rgb565(200, 200, 60), edge));
    pictures.push_back(PlateLayoutFramed(640, 120, Rgb565(24, 40, 56), edge));
}

std::vector<CPicture> DrawSamplePlateListPictures()
{
    std::vector<CPicture> pictures;
    const uint16_t edge = Rgb565(150, 130, 90);
    // A picture's place in the vector is its list index, so places without a picture of their own
    // are filled too, with 4 by 4 magenta; the border leaves no inside at that size, hence one
    // colour for both. The four trade boxes, 88 to 91, differ in their red: 20, 30, 40 and 50.
    for (int index = 0; index < kSamplePlateListCount; ++index) {
        if (index == kSampleShieldBackground)
            pictures.push_back(ShieldBackground(edge));
        else if (index == kSampleTradeBackground)
            pictures.push_back(PlateLayoutFramed(450, 380, Rgb565(44, 36, 28), edge));
        else if (index >= kSampleTradeBoxFirst && index < kSampleTradeBoxFirst + 4)
            pictures.push_back(PlateLayoutFramed(kSampleTradeBoxWidth, kSampleTradeBoxHeight,
                                      Rgb565(20 + 10 * (index - kSampleTradeBoxFirst), 24, 32), edge));
        else
            pictures.push_back(PlateLayoutFramed(4, 4, Rgb565(255, 0, 255), Rgb565(255, 0, 255)));
    }
    return pictures;
}

// The chat input plate: the log (object 1) in a scrolled view over the
// typed line (object 0).
std::string ChatLayout()
{
    // The log's view is 70 high and starts at y 8, so it ends at 78, above the typed line at 90 in
    // the panel's 120. The scroll view's three buttons use one picture for both looks.
    return "{ The chat input plate: the log in a scrolled view, the line to type in under it. }\n"
           "name \"Chat Plate\"\n"
           "begin form\n"
           "  " + Button(kPlateChatPanel, kPlateChatPanel, "name \"Panel\"") + " position (0, 0)\n"
           "  begin vertscroll\n"
           "    " + Button(kGuiCloseNormal, kGuiCloseNormal, "") + "\n"
           "    " + Button(kGuiCloseNormal, kGuiCloseNormal, "") + "\n"
           "    " + Button(kGuiCloseNormal, kGuiCloseNormal, "") + "\n"
           "    begin custom id 1 end custom\n"
           "    content area (0, 0) - (580, 70) shift -4 name \"Chat Log\"\n"
           "  end vertscroll position (10, 8)\n"
           "  begin custom id 0 end custom position (20, 90)\n"
           "end form\n";
}

// The first file that fails ends the chain: those before it stay on disk and those after it are
// not tried. No folder is made here, so root\bmg has to exist.
bool WriteSamplePlateLayouts(const std::string& root)
{
    const std::string folder = root + "\\bmg\\";
    return WriteText(folder + "inventpl.bmg", InventoryLayout()) && WriteText(folder + "splitpl.bmg", SplitLayout()) &&
           WriteText(folder + "tradepl.bmg", TradeLayout()) && WriteText(folder + "shieldpl.bmg", ShieldLayout()) &&
           WriteText(folder + "chatpl.bmg", ChatLayout());
}
