// A small data tree the program can start on: image lists (plain and
// compressed) and animation lists under static\imagelists with the names
// the managers use, pictures drawn in code, their collision cubes, the
// object types of the object pictures, the property lists, the item
// statistics with their item links, the light library, the configuration
// files, the render configuration naming the window library, the loading
// screen's and the farewell's pictures, the videos (when ffmpeg is there),
// the text table, a small world with its working files under dynamic\,
// the character index and agent classes of the figure, the inventory lists,
// a treasure table and the books.
#pragma once

#include <vector>

class CPicture;

// Image lists 0 to 12: 0 objects, 1 the figure's frames, 2 floor tiles, 3
// the figure's portrait, 4 the mouse cursor, 8 the windows' own pictures, 12 the GUI's
// buttons, the others empty. The layout files are under bmg. Animation
// lists 0 to 6: list 0 holds the figure standing (0) and walking (1), list 4
// the cursor; the others are empty.
constexpr int kSampleImageLists = 13;
constexpr int kSampleAnimationLists = 7;
constexpr int kSampleStandAnimation = 0;
constexpr int kSampleWalkAnimation = 1;
// The mouse cursor: image list 4 holds its frames, animation list 4 its
// animations 0 to 4.
constexpr int kSampleCursorList = 4;
constexpr int kSampleCursorFrames = 1;
constexpr int kSampleCursorAnimations = 5;
constexpr int kSampleCursorWidth = 16;
constexpr int kSampleCursorHeight = 24;

// Writes the tree into `folder` (made when missing); false when a file
// cannot be written.
bool WriteSampleDataTree(const char* folder);

// The pictures of image list 0 in order: one per object type.
std::vector<CPicture> SampleObjectPictures();
