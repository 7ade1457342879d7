/*
 * Draws the pictures of blood and hits and adds the animations that show them.
 * DrawSampleImpactPictures lays the pictures out in the order of the enum, and ImpactFrames turns
 * a place in that order into an image number by adding kSampleImpactFirstImage, so drawing order
 * and enum must change together. The two Add functions fill a list strictly in number order, with
 * blank entries for the unused numbers, and stop as soon as the writer returns another number than
 * expected.
 */
#include "tools/datawriters/SampleImpacts.h"

#include "tools/datawriters/AnimationListWriter.h"
#include "tools/datawriters/SamplePictures.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// Pictures in order: blank (1), spurt (3), spot (3 per kind, 4 kinds),
// pain mark (3), death puff (4).
enum {
    // Each start is the previous start plus its count: the spots begin at 4, the pain marks at 4 +
    // 4 * 3 = 16 and the puffs at 19, which makes 23 pictures.
    kImpactBlank = 0,
    kImpactSpurt = 1,
    kImpactSpurtFrames = 3,
    kImpactSpot = kImpactSpurt + kImpactSpurtFrames,
    kImpactSpotKinds = 4,
    kImpactPain = kImpactSpot + kImpactSpotKinds * kSampleBloodSpotFrames,
    kImpactPainFrames = 3,
    kImpactPuff = kImpactPain + kImpactPainFrames,
    kImpactPuffFrames = 4,
    kImpactPictures = kImpactPuff + kImpactPuffFrames,
};
constexpr int kSpotWidth = 20;
constexpr int kSpotHeight = 12;
constexpr int kPainSize = 24;
constexpr int kPuffSize = 32;
constexpr int kSpurtSize = 16;

CPicture DrawImpactSpurt(int frame)
{
    CPicture spurt(kSpurtSize, kSpurtSize);
    const uint16_t red = Rgb565(170, 10, 10);
    // Drops flying apart.
    for (int i = 0; i < 4; ++i) {
        // The two low bits of i pick the side and the height, so the four drops go to four
        // corners. At frame 2 they lie 6 across and 3 up or down from the middle.
        const int dx = (i & 1 ? 1 : -1) * (2 + 2 * frame);
        const int dy = (i & 2 ? 1 : -1) * (1 + frame);
        spurt.FillEllipse(8 + dx, 8 + dy, 2, 2, red);
    }
    return spurt;
}

// A pool that spreads over the frames; the kinds differ in shape.
CPicture DrawImpactSpot(int kind, int frame)
{
    CPicture spot(kSpotWidth, kSpotHeight);
    const int rx = 3 + frame * 3, ry = 2 + frame * 2;
    const uint16_t dark = Rgb565(120, 0, 0), light = Rgb565(180, 20, 20);
    // The radii grow 3, 6, 9 and 2, 4, 6; the limits of 9 and 5 keep the last frame inside the 20
    // by 12 picture.
    spot.FillEllipse(10, 6, std::min(rx, 9), std::min(ry, 5), dark);
    // The lighter patch tells the kinds apart: up left for kind 0, up right for 1, down left for 2
    // and down right for 3.
    spot.FillEllipse(10 + (kind % 2 ? 3 : -3), 6 + (kind / 2 ? 2 : -2), std::min(rx, 9) / 2 + 1,
                     std::min(ry, 5) / 2 + 1, light);
    return spot;
}

CPicture DrawImpactPain(int frame)
{
    CPicture pain(kPainSize, kPainSize);
    const uint16_t yellow = Rgb565(255, 230, 80), white = Rgb565(255, 255, 255);
    // The arms reach 4, 7 and 10 pixels from the middle at 12, so a fourth frame would leave the
    // picture.
    const int r = 4 + frame * 3;
    pain.FillRect(12 - r, 11, 2 * r, 2, yellow);
    pain.FillRect(11, 12 - r, 2, 2 * r, yellow);
    pain.FillEllipse(12, 12, 3, 3, white);
    return pain;
}

CPicture DrawImpactPuff(int frame)
{
    CPicture puff(kPuffSize, kPuffSize);
    // With each frame the puff darkens by 30, rises 4 pixels and widens.
    const int grey = 200 - frame * 30;
    puff.FillEllipse(16, 24 - frame * 4, 6 + frame * 2, 4 + frame, Rgb565(grey, grey, grey + 20));
    return puff;
}

std::vector<TAnimationFrame> ImpactFrames(int first, int count, int width, int height, int offsetX, int offsetY)
{
    std::vector<TAnimationFrame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(MakeAnimationFrame(kSampleImpactFirstImage + first + i, width, height, offsetX, offsetY));
    return frames;
}

// Blank placeholders of one frame up to (not including) `animation`.
bool PadImpactList(CAnimationListWriter& writer, int from, int animation)
{
    // The caller passes as `from` the number the list gives out next; with any other value the
    // first comparison fails.
    const std::vector<TAnimationFrame> blank = ImpactFrames(kImpactBlank, 1, 1, 1, 0, 0);
    bool ok = true;
    for (int n = from; n < animation && ok; ++n)
        ok = writer.AddAnimation(kSampleImpactImageList, blank) == n;
    return ok;
}

} // namespace

std::vector<CPicture> DrawSampleImpactPictures()
{
    std::vector<CPicture> pictures;
    pictures.push_back(CPicture(1, 1));
    for (int frame = 0; frame < kImpactSpurtFrames; ++frame)
        pictures.push_back(DrawImpactSpurt(frame));
    for (int kind = 0; kind < kImpactSpotKinds; ++kind)
        for (int frame = 0; frame < kSampleBloodSpotFrames; ++frame)
            pictures.push_back(DrawImpactSpot(kind, frame));
    for (int frame = 0; frame < kImpactPainFrames; ++frame)
        pictures.push_back(DrawImpactPain(frame));
    for (int frame = 0; frame < kImpactPuffFrames; ++frame)
        pictures.push_back(DrawImpactPuff(frame));
    // A count that does not match the enum gives an empty vector, since every image number after
    // the mismatch would be wrong.
    return pictures.size() == size_t(kImpactPictures) ? pictures : std::vector<CPicture>{};
}

bool AddSampleBloodAnimations(CAnimationListWriter& writer)
{
    // Padding starts at 1 because number 0 is already taken in this list.
    bool ok = PadImpactList(writer, 1, kSampleBloodSpurtAnimation);
    const std::vector<TAnimationFrame> spurt =
        ImpactFrames(kImpactSpurt, kImpactSpurtFrames, kSpurtSize, kSpurtSize, 0, 0);
    // The four spurt animations share the same three frames.
    for (int n = 0; n < 4 && ok; ++n)
        ok = writer.AddAnimation(kSampleImpactImageList, spurt) == kSampleBloodSpurtAnimation + n;
    // A spot's map point is the pool's middle.
    for (int kind = 0; kind < kImpactSpotKinds && ok; ++kind)
        ok = writer.AddAnimation(kSampleImpactImageList,
                                 ImpactFrames(kImpactSpot + kind * kSampleBloodSpotFrames, kSampleBloodSpotFrames,
                                              kSpotWidth, kSpotHeight, -kSpotWidth / 2, -kSpotHeight / 2)) ==
                                 kSampleBloodSpotAnimation + kind;
    return ok;
}

bool AddSampleImpactAnimations(CAnimationListWriter& writer)
{
    const std::vector<TAnimationFrame> pain = ImpactFrames(kImpactPain, kImpactPainFrames, kPainSize, kPainSize, 0, 0);
    // These offsets put the map point at (16, 28) of the picture, 4 pixels above its lower edge.
    const std::vector<TAnimationFrame> puff =
        ImpactFrames(kImpactPuff, kImpactPuffFrames, kPuffSize, kPuffSize, -kPuffSize / 2, -kPuffSize + 4);
    const std::vector<TAnimationFrame> blank = ImpactFrames(kImpactBlank, 1, 1, 1, 0, 0);
    bool ok = true;
    for (int n = 0; n < kSampleDeathPuffAnimation + 4 && ok; ++n) {
        // The search makes the order of the pain numbers in their array irrelevant.
        const bool marks = std::find(std::begin(kSamplePainAnimations), std::end(kSamplePainAnimations), n) !=
                           std::end(kSamplePainAnimations);
        const bool dying = n >= kSampleDeathPuffAnimation;
        ok = writer.AddAnimation(kSampleImpactImageList, marks ? pain : dying ? puff : blank) == n;
    }
    return ok;
}
