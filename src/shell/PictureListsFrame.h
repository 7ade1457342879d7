// Until the game's own frames exist, the program shows what its image and
// animation lists hold: the floor tiles of image list 2 as a floor, the
// pictures of lists 0 and 3, every animation of animation list 0 stepped
// by the clock, and a line of text in the GUI fonts.
#pragma once

void RenderPictureListsFrame();
// Frees the sprites the frame made from the raw floor tiles.
void ReleasePictureListsFrame();
