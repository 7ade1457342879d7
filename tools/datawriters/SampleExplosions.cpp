/*
 * Draws the pictures of the mine, blast and bomb, groups them into animations and names those in
 * property lists. The three steps are tied together by numbers alone: the enum gives each group's
 * place in the drawn order, the animations add the first image number to it, and the lists repeat
 * the animation numbers. A change to one order must be carried through the others.
 */
#include "tools/datawriters/SampleExplosions.h"

#include "tools/datawriters/AnimationListWriter.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "tools/datawriters/SamplePictures.h"

#include <cstdint>

namespace {

// Pictures in order: mine idle (2), mine activating (2), mine walking (2),
// blast (6), bomb idle (2), bomb firing (2).
enum {
    kMineIdle = 0,
    kMineActive = 2,
    kMineWalk = 4,
    kBlast = 6,
    kBlastFrames = 6,
    kBombIdle = 12,
    kBombFire = 14,
    kExplosionPictures = 16,
};
constexpr int kMineSize = 16;
constexpr int kBlastSize = 64;

CPicture DrawSampleMine(int frame, bool lit)
{
    CPicture mine(kMineSize, kMineSize);
    // Four legs, a dark body with a light that blinks.
    const uint16_t leg = Rgb565(40, 40, 40);
    for (int i = 0; i < 4; ++i) {
        // The legs are rows 3, 6, 9 and 12 in frame 0 and one lower in frame 1, which makes the
        // mine fidget. The body is drawn after them and covers their middle.
        const int y = 3 + 3 * i + (frame & 1);
        mine.FillRect(0, y, kMineSize, 1, leg);
    }
    mine.FillEllipse(8, 8, 5, 4, Rgb565(70, 60, 50));
    mine.FillRect(7, 6, 2, 2, lit ? Rgb565(255, 40, 30) : Rgb565(120, 30, 20));
    return mine;
}

CPicture DrawSampleBlast(int frame)
{
    CPicture blast(kBlastSize, kBlastSize);
    // Frame 2, for example, has radius 18: a blast 18 wide and 13 high from the centre, with a
    // core of 9 by 6, as the divisions round down.
    const int radius = 8 + frame * 5;
    blast.FillEllipse(32, 32, radius, radius * 3 / 4, Rgb565(230, 90 + frame * 10, 20));
    blast.FillEllipse(32, 32, radius / 2, radius * 3 / 8, Rgb565(255, 230, 120));
    return blast;
}

CPicture DrawSampleBomb(int frame, bool firing)
{
    CPicture bomb(12, 12);
    bomb.FillEllipse(6, 7, 5, 4, Rgb565(50, 50, 60));
    // Only odd frames of the firing bomb have the bright fuse; the two idle frames are alike.
    bomb.FillRect(6, 0, 1, 3, firing && (frame & 1) ? Rgb565(255, 200, 40) : Rgb565(150, 120, 80));
    return bomb;
}

std::vector<TAnimationFrame> SampleFrames(int first, int count, int width, int height, int offsetX = 0,
                                          int offsetY = 0)
{
    std::vector<TAnimationFrame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(MakeAnimationFrame(first + i, width, height, offsetX, offsetY));
    return frames;
}

} // namespace

std::vector<CPicture> DrawSampleExplosionPictures()
{
    std::vector<CPicture> pictures;
    for (int frame = 0; frame < 2; ++frame)
        pictures.push_back(DrawSampleMine(frame, false));
    for (int frame = 0; frame < 2; ++frame)
        pictures.push_back(DrawSampleMine(frame, true));
    // Walking blinks: lit in frame 0, dark in frame 1.
    for (int frame = 0; frame < 2; ++frame)
        pictures.push_back(DrawSampleMine(frame, frame == 0));
    for (int frame = 0; frame < kBlastFrames; ++frame)
        pictures.push_back(DrawSampleBlast(frame));
    for (int frame = 0; frame < 2; ++frame)
        pictures.push_back(DrawSampleBomb(frame, false));
    for (int frame = 0; frame < 2; ++frame)
        pictures.push_back(DrawSampleBomb(frame, true));
    // This compares constants only, 14 + 2 with 16; the loops above must be kept in step with the
    // enum by hand.
    static_assert(kBombFire + 2 == kExplosionPictures);
    return pictures;
}

bool SampleExplosionBlastPicture(int index)
{
    // Counts from the first drawn picture, so 6 to 11 are blast frames, not their image list
    // numbers 65 to 70.
    return index >= kBlast && index < kBlast + kBlastFrames;
}

bool AddSampleExplosionAnimations(CAnimationListWriter& writer)
{
    const int first = kSampleExplosionFirstImage;
    const int list = kSampleExplosionImageList;
    // Animations 0 to 5: mine idle, activating, walking; blast; bomb idle, firing.
    bool ok = writer.AddAnimation(list, SampleFrames(first + kMineIdle, 2, kMineSize, kMineSize)) == 0;
    ok = ok && writer.AddAnimation(list, SampleFrames(first + kMineActive, 2, kMineSize, kMineSize)) == 1;
    ok = ok && writer.AddAnimation(list, SampleFrames(first + kMineWalk, 2, kMineSize, kMineSize)) == 2;
    std::vector<TAnimationFrame> blast = SampleFrames(first + kBlast, kBlastFrames, kBlastSize, kBlastSize);
    ok = ok && writer.AddAnimation(list, blast) == 3;
    ok = ok && writer.AddAnimation(list, SampleFrames(first + kBombIdle, 2, 12, 12, -6, -10)) == 4;
    ok = ok && writer.AddAnimation(list, SampleFrames(first + kBombFire, 2, 12, 12, -6, -10)) == 5;
    return ok;
}

void AddSampleExplosionLists(CPropertyListWriter& lists)
{
    const int32_t l = kSampleExplosionAnimationList;
    lists.Comment("Explosions and mines: animation, animation list");
    // Pairs of animation and list number: 0, 1 and 2 are idle, activating and walking, each in
    // list 3.
    lists.List("SpiderMineAnimationList", {0, l, 1, l, 2, l});
    lists.List("GasolineExplosionAnimations", {3, l});
    lists.List("TrailBombAnimationList", {4, l, 5, l});
}
