// The sample tree's teleporter stones as the teleport plate shows them: the
// still picture of a known stone and the previews in image list 12 after the
// menu pictures, and the glowing animation of a usable stone in animation
// list 6 after the type buttons' animations.
#pragma once

#include <vector>

class CAnimationListWriter;
class CPicture;

constexpr int kSampleTeleporterKnownImage = 1360;
constexpr int kSampleTeleporterPreviewFirst = 1361;
constexpr int kSampleTeleporterPreviews = 8;
constexpr int kSampleTeleporterGlowFirst = kSampleTeleporterPreviewFirst + kSampleTeleporterPreviews;
constexpr int kSampleTeleporterGlowFrames = 2;
constexpr int kSampleTeleporterStoneSize = 24;
constexpr int kSampleTeleporterAnimation = 91;
// The preview's size: it is drawn at (360, 225) of the 509 × 370 plate.
constexpr int kSampleTeleporterPreviewWidth = 130;
constexpr int kSampleTeleporterPreviewHeight = 100;

// Appends blank pictures up to the known stone's number, then the stone,
// the previews and the glow's frames; false when the list already reaches
// past the stone's number.
bool AppendSampleTeleporterPictures(std::vector<CPicture>& pictures);
// Adds the usable stone's animation, which must come out as number 91.
bool AddSampleTeleporterAnimation(CAnimationListWriter& writer);
