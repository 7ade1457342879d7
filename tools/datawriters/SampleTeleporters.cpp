/*
 * Draws the teleporter stones and previews and registers the glow animation that shows some of
 * them. Animation frames name pictures by index, so the order in which pictures are appended is a
 * contract with the constants: padding, known stone, previews, then two lit stones.
 */
#include "tools/datawriters/SampleTeleporters.h"

#include "tools/datawriters/AnimationListWriter.h"
#include "tools/datawriters/SamplePictures.h"

namespace {

constexpr int kTeleporterPictureList = 12;

// A standing stone: grey for a known one, lit blue for a usable one.
CPicture DrawStone(uint16_t body, uint16_t rim)
{
    // For a size of 32 the upright covers columns 12 to 19 and rows 3 to 28, and the wider foot
    // its last three rows.
    const int size = kSampleTeleporterStoneSize;
    CPicture picture(size, size);
    picture.FillEllipse(size / 2, size / 2, size / 2 - 1, size / 2 - 1, rim);
    picture.FillRect(size / 2 - 4, 3, 8, size - 6, body);
    picture.FillRect(size / 2 - 6, size - 6, 12, 3, body);
    return picture;
}

// A little landscape with a stone circle, its sky tinted per preview.
CPicture DrawPreview(int index)
{
    const int width = kSampleTeleporterPreviewWidth;
    const int height = kSampleTeleporterPreviewHeight;
    CPicture picture(width, height);
    picture.FillRect(0, 0, width, height, Rgb565(20, 20, 20));
    picture.FillRect(2, 2, width - 4, height / 2, Rgb565(60 + 20 * index, 110, 200 - 15 * index));
    picture.FillRect(2, height / 2 + 2, width - 4, height / 2 - 4, Rgb565(60, 120 + 8 * index, 50));
    for (int stone = 0; stone < 5; ++stone)
        picture.FillRect(20 + 20 * stone, height / 2 - 12 + (stone % 2) * 6, 8, 22, Rgb565(150, 150, 140));
    return picture;
}

} // namespace

bool AppendSampleTeleporterPictures(std::vector<CPicture>& pictures)
{
    // Padding can only move the end forward, so a list already past the known stone's slot is
    // refused unchanged.
    if (int(pictures.size()) > kSampleTeleporterKnownImage)
        return false;
    while (int(pictures.size()) < kSampleTeleporterKnownImage)
        pictures.emplace_back(1, 1);
    pictures.push_back(DrawStone(Rgb565(130, 130, 120), Rgb565(60, 60, 55)));
    for (int index = 0; index < kSampleTeleporterPreviews; ++index)
        pictures.push_back(DrawPreview(index));
    pictures.push_back(DrawStone(Rgb565(150, 200, 255), Rgb565(40, 90, 200)));
    pictures.push_back(DrawStone(Rgb565(220, 240, 255), Rgb565(80, 150, 255)));
    return true;
}

bool AddSampleTeleporterAnimation(CAnimationListWriter& writer)
{
    std::vector<TAnimationFrame> glow;
    for (int frame = 0; frame < kSampleTeleporterGlowFrames; ++frame)
        glow.push_back(MakeAnimationFrame(kSampleTeleporterGlowFirst + frame, kSampleTeleporterStoneSize,
                                          kSampleTeleporterStoneSize));
    // Succeeds only if the animation receives the expected number, so it must be added in its
    // proper turn.
    return writer.AddAnimation(kTeleporterPictureList, glow) == kSampleTeleporterAnimation;
}
