// The sample tree's automap: the background tiles of map 0 at the three
// levels (drawn from the sample world's layout) and the automap's and the
// minimap's forms in "bmg\automap.bmg". The markers are the HUD buttons'
// pictures 410 to 413 of image list 8.
#pragma once

#include <string>

// The world area the sample bitmaps cover, in world units from (0, 0).
constexpr int kSampleAutomapWorldSide = 4096;

// The forms of the automap, the note plate and the minimap.
std::string SampleAutomapLayout();
// The colour of a world point on the sample bitmaps.
unsigned short SampleAutomapColour(int worldX, int worldY);
// Writes the tiles of map 0 for the tags 1024, 2048 and 4096 under the root.
bool WriteSampleAutomap(const std::string& root);
