/*
 * Draws the birds' pictures, describes their cubes and animations, and writes the bird
 * configuration and the birds' places on the maps. Pictures and cubes are numbered by kind and
 * then by frame, animations by kind and then by direction. The parts are tied together only by
 * these numbers, so the order of the loops must stay the same in all of them.
 */
#include "tools/datawriters/SampleBirds.h"

#include "effects/BirdManager.h"
#include "tools/datawriters/AnimationListWriter.h"
#include "tools/datawriters/SamplePictures.h"
#include "world/CubeList.h"

#include <string>

// The birds' pictures must start right behind the figure's frames; a change to either constant
// alone stops the build here.
static_assert(kSampleBirdFirstImage == kSampleFigureFrames);

namespace {

struct TSampleBirdLook {
    int32_t width, height;
    uint16_t body, wing;
};

const TSampleBirdLook& SampleBirdLook(int32_t kind)
{
    // Indexed by kind, so the rows must keep the order of the kind constants. A kind out of range
    // gets the first row.
    static const TSampleBirdLook looks[kBirdKindCount] = {
        {40, 16, Rgb565(70, 45, 25), Rgb565(120, 80, 40)},
        {12, 10, Rgb565(60, 40, 20), Rgb565(250, 210, 40)},
        {12, 10, Rgb565(40, 30, 60), Rgb565(90, 120, 250)},
        {18, 10, Rgb565(20, 20, 25), Rgb565(50, 50, 60)},
    };
    return looks[kind < 0 || kind >= kBirdKindCount ? 0 : kind];
}

} // namespace

CPicture DrawSampleBird(int32_t kind, int32_t frame)
{
    const TSampleBirdLook& look = SampleBirdLook(kind);
    CPicture picture(look.width, look.height);
    const int32_t middle = look.width / 2;
    // Odd frames are the up beat, even ones the down beat.
    const bool up = frame % 2 != 0;
    if (kind == kBirdButterflyA || kind == kBirdButterflyB) {
        // Two pairs of wings, folded narrower on the up beat.
        const int32_t spread = up ? 3 : 5;
        picture.FillEllipse(middle - spread + 1, 3, spread, 3, look.wing);
        picture.FillEllipse(middle + spread - 1, 3, spread, 3, look.wing);
        picture.FillEllipse(middle - 2, 7, 2, 2, look.wing);
        picture.FillEllipse(middle + 2, 7, 2, 2, look.wing);
        picture.FillRect(middle - 1, 1, 2, 9, look.body);
        return picture;
    }
    // Wings as a shallow V, raised on the up beat.
    for (int32_t x = 0; x < look.width; ++x) {
        const int32_t distance = x < middle ? middle - x : x - middle;
        // On the up beat the lift grows to height - 6 at the left tip. For the 40 by 16 look, x =
        // 0 has distance 20, so lift is 20 * 10 / 20 = 10 and y is 1; on the down beat lift is 5
        // and y is 6. At the middle both give y = 11, where the body covers the joint.
        const int32_t lift = up ? distance * (look.height - 6) / middle : distance / 4;
        const int32_t y = look.height - 5 - lift;
        picture.FillRect(x, y, 1, 3, look.wing);
    }
    picture.FillEllipse(middle, look.height - 4, 3, 2, look.body);
    return picture;
}

// One cube per picture, in picture order. All frames of a kind get the same cube, since it depends
// on the look's size alone.
std::vector<TCubeRecord> SampleBirdCubes()
{
    std::vector<TCubeRecord> cubes;
    for (int32_t kind = 0; kind < kBirdKindCount; ++kind)
        for (int32_t frame = 0; frame < kSampleBirdFrames; ++frame) {
            const TSampleBirdLook& look = SampleBirdLook(kind);
            cubes.push_back(MakeCubeRecord(int16_t(look.width / 4), int16_t(look.height - 1), int16_t(look.width / 2),
                                           8, int16_t(look.height)));
        }
    return cubes;
}

bool AddSampleBirdAnimations(CAnimationListWriter& writer)
{
    for (int32_t kind = 0; kind < kBirdKindCount; ++kind) {
        const TSampleBirdLook& look = SampleBirdLook(kind);
        std::vector<TAnimationFrame> frames;
        // The offsets put the picture's bottom centre at the origin: a 40 by 16 bird is placed at
        // (-20, -16).
        for (int32_t frame = 0; frame < kSampleBirdFrames; ++frame)
            frames.push_back(MakeAnimationFrame(kSampleBirdFirstImage + kind * kSampleBirdFrames + frame, look.width,
                                                look.height, -look.width / 2, -look.height, int16_t(-look.width / 2)));
        // All directions of a kind share the same frames. The number the writer returns is
        // checked, because WriteSampleBirds computes the same numbers without asking the writer;
        // this therefore has to run when the list has reached kSampleBirdFirstAnimation.
        for (int32_t direction = 0; direction < kBirdAnimations; ++direction)
            if (writer.AddAnimation(1, frames) != kSampleBirdFirstAnimation + kind * kBirdAnimations + direction)
                return false;
    }
    return true;
}

bool WriteSampleBirds(const char* folder)
{
    const std::string root(folder);
    // The first animation of each kind, by the formula AddSampleBirdAnimations checks; the two
    // must change together.
    int32_t walk[kBirdKindCount];
    for (int32_t kind = 0; kind < kBirdKindCount; ++kind)
        walk[kind] = kSampleBirdFirstAnimation + kind * kBirdAnimations;
    // None on the first map, which every other playback shows; on the
    // second map two butterflies of each kind flutter by the landing, an
    // eagle crosses the sky and a bird circles high above.
    const TBirdMapTable maps = {{},
                                {
                                    {kSampleButterflyX, kSampleButterflyY, kBirdButterflyA},
                                    {kSampleButterflyX + 60, kSampleButterflyY + 40, kBirdButterflyA},
                                    {kSampleButterflyX - 40, kSampleButterflyY + 70, kBirdButterflyB},
                                    {kSampleButterflyX + 20, kSampleButterflyY - 30, kBirdButterflyB},
                                    {kSampleButterflyX, kSampleButterflyY, kBirdEagle},
                                    {kSampleCirclingBirdX, kSampleCirclingBirdY, kBirdCircling},
                                }};
    // The bird file is written only once the configuration has succeeded.
    return WriteBirdConfiguration((root + "\\" + kBirdConfigFile).c_str(), walk) &&
           WriteBirdFile((root + "\\" + kBirdFile).c_str(), maps);
}
