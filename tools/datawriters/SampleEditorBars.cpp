/*
 * Supplies the editor's state bar: the layout text of its form and the image list with the three
 * pieces it is drawn from.
 */
#include "tools/datawriters/SampleEditorBars.h"

#include "editor/EditorMenuWidgets.h"
#include "editor/StateBar.h"
#include "tools/datawriters/SamplePictures.h"

std::string SampleStateBarLayout()
{
    return "{ The editor's state bar: the field control (object 1) across the screen. }\n"
           "name \"StateBar\"\n"
           "begin form\n"
           "  begin custom id 1 end custom position (0, 0)\n"
           "end form\n";
}

std::vector<CPicture> DrawSampleEditorPictures()
{
    // A picture's number is its place in the vector, so the blanks fill 0 to 36 and the first
    // piece pushed becomes 37.
    std::vector<CPicture> pictures(CStateBarControl::kLeftImage, CPicture(1, 1));
    const int height = CStateBar::kHeight;
    // Dark grey under a lighter top edge; the end pieces close the bar.
    const int widths[3] = {4, 4, 4};
    for (int piece = 0; piece < 3; ++piece) {
        CPicture picture(widths[piece], height);
        picture.FillRect(0, 0, widths[piece], height, Rgb565(40, 44, 52));
        picture.FillRect(0, 0, widths[piece], 1, Rgb565(150, 150, 160));
        // The light column marks the outer side: x 0 on the left piece, x 3 on the right.
        if (piece != 1)
            picture.FillRect(piece == 0 ? 0 : widths[piece] - 1, 0, 1, height, Rgb565(150, 150, 160));
        pictures.push_back(picture);
    }
    return pictures;
}
