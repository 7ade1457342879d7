/*
 * Produces the automap's form text and its background tiles. One colour function defines the whole
 * picture by world position, and the tile writer samples it at three scales, so the levels agree
 * with each other. The forms are only returned as text, while the tiles go to disk under the root.
 */
#include "tools/datawriters/SampleAutomap.h"

#include "menus/TiledBitmap.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/SamplePanels.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleTooltips.h"
#include "tools/datawriters/SampleWorld.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// The sample floor in world units (64 per tile).
constexpr int kFloorFirst = kSampleFloorColumn * 64;
// Exclusive: the first world unit past the floor.
constexpr int kFloorEnd = (kSampleFloorColumn + kSampleFloorSize) * 64;

// The buttons' tooltips follow their order in the form.
std::string AutomapButton(const char* name, int id, int x, int y, int image, int tooltip)
{
    // The highlight picture lies two after the normal one, and every button shares the red
    // button's picture plus 2 as its disabled look. Text beyond 399 characters would be cut off.
    char text[400];
    std::snprintf(text, sizeof text,
                  "  begin button normal image list 8 index %d highlight image list 8 index %d\n"
                  "    disabledlook image list 8 index %d name \"%s\" mouseclick callback id %d tooltip %d\n"
                  "  end button position (%d, %d)\n",
                  image, image + 2, kSamplePlainRedButton + 2, name, id, kSampleAutomapTooltipFirst + tooltip, x,
                  y);
    return text;
}

// The width goes into the form's name only; the buttons stand at the same places for all widths,
// the last column starting at x 310.
std::string InterfaceForm(int width)
{
    std::string text = "name \"AutomapInterfacePlate" + std::to_string(width) + "\"\nbegin form\n";
    text += "  begin button normal image list 8 index 120 end button position (0, 0)\n";
    // Zoom, notes, close, then the diary's pages.
    constexpr int green = kSamplePlainGreenButton;
    constexpr int red = kSamplePlainRedButton;
    // The last argument counts 0 to 10 in form order and picks the tooltip, while the callback ids
    // follow no such order: "button_2" comes tenth with id 5 and tooltip 9. Inserting a button
    // shifts the tooltips of those behind it.
    text += AutomapButton("zoomin_button", 1, 10, 8, green, 0) +
            AutomapButton("zoomout_button", 2, 70, 8, green, 1) +
            AutomapButton("addnote_button", 3, 130, 8, green, 2) +
            AutomapButton("deletenote_button", 4, 190, 8, red, 3) + AutomapButton("close_button", 6, 250, 8, red, 4) +
            AutomapButton("button_1", 7, 10, 40, green, 5) + AutomapButton("button_4", 10, 70, 40, green, 6) +
            AutomapButton("button_3", 9, 130, 40, green, 7) + AutomapButton("button_5", 11, 190, 40, green, 8) +
            AutomapButton("button_2", 5, 250, 40, green, 9) + AutomapButton("cluebook_button", 12, 310, 40, green, 10);
    text += "end form\n";
    return text;
}

} // namespace

// The first match wins: the floor covers everything, and the river covers the road where they
// cross, so (2500, 1450) is river.
unsigned short SampleAutomapColour(int worldX, int worldY)
{
    if (worldX >= kFloorFirst && worldX < kFloorEnd && worldY >= kFloorFirst && worldY < kFloorEnd) {
        // The first 4 of a tile's 64 units are the joint, along both axes.
        const bool joint = worldX % 64 < 4 || worldY % 64 < 4;
        return joint ? Rgb565(110, 100, 90) : Rgb565(170, 160, 140);
    }
    // A river from north to south and a road from west to east.
    if (worldX >= 2400 && worldX < 2600)
        return Rgb565(40, 80, 170);
    if (worldY >= 1440 && worldY < 1504)
        return Rgb565(150, 120, 70);
    // Squares of 512 units alternate: (600, 0) gives 1 + 0, odd and so dark, while (600, 600)
    // gives 2 and is light.
    const bool light = ((worldX / 512) + (worldY / 512)) % 2 == 0;
    return light ? Rgb565(60, 130, 50) : Rgb565(50, 110, 45);
}

std::string SampleAutomapLayout()
{
    std::string text = "{ The automap's bar for the three screen widths (callbacks 1-4 zoom and notes,\n"
                       "  6 close, 7, 10, 9, 11 the diary's pages, 12 the clue book), the note plate and the minimap. }\n";
    for (int width : {1024, 800, 640})
        text += InterfaceForm(width);
    text += "name \"UserNotePlate\"\nbegin form\n"
            "  begin button normal image list 8 index 120 end button position (0, 0)\n"
            "  begin edit name \"text\" xsize 470 end edit position (12, 16)\n"
            "end form\n";
    text += "name \"Minimap\"\nbegin form\n"
            "  begin custom id 0 end custom position (0, 0)\n"
            "end form\n";
    return text;
}

bool WriteSampleAutomap(const std::string& root)
{
    std::error_code error;
    // An existing folder is no error here, so the tree can be written over.
    std::filesystem::create_directories(std::filesystem::path(root) / "dat", error);
    if (error)
        return false;
    bool ok = true;
    // The sides come to 128, 256 and 512 pixels, with 32, 16 and 8 world units per pixel. The
    // sampling below is the inverse of this scale, so pixel 10 at tag 1024 shows world unit 320.
    for (int tag : {1024, 2048, 4096}) {
        // Pixels per world unit: tag / 32768 across, the same down.
        const int side = kSampleAutomapWorldSide * tag / 32768;
        std::vector<uint16_t> pixels(size_t(side) * size_t(side));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels[size_t(y) * size_t(side) + size_t(x)] =
                    SampleAutomapColour(x * 32768 / tag, y * 32768 / tag);
        // After a failed level the && skips writing the remaining ones.
        ok = ok && WriteAutomapTiles(root, 0, tag, pixels.data(), side, side);
    }
    return ok;
}
