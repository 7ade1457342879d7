/*
 * Checks that layered sprites written to disk by CLayerSetWriter come back as merged animation
 * frames. A test builds pattern sprites, lets the writer turn them into layer files and a
 * "hero.key" description, opens a combiner on these, and asks it for animations by key name. The
 * animation records then lead to images that are merged through the combiner registered for agent
 * 0. The order matters: the writer must finish before the combiner opens, and a recipe can only be
 * combined once its action has been built. The later tests feed in bad requests, stale recipes and
 * damaged data, and check the exact refusal.
 */
#include "ListTestUtil.h"

#include "support/TestSupport.h"

#include "core/ByteOrder.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteCombiner.h"
#include "tools/datawriters/LayerSetWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kAction = 3;
constexpr int kOwner = 0;

// The agents' side of the seam: agent 0 owns the combiner under test.
CSpriteCombiner* g_ownedCombiner = nullptr;

CSpriteCombiner* CombinerOfAgent(int32_t agent)
{
    // Any other agent gets null, so a recipe must carry kOwner in its owner field to reach the
    // combiner under test.
    return agent == kOwner ? g_ownedCombiner : nullptr;
}

struct RegisteredCube {
    TCubeRecord record;
    int32_t list;
};

class FakeCubes : public CCubeListRegistry {
public:
    int32_t AddCubeListRecord(const TCubeRecord& record, int32_t list) override
    {
        // Numbers start at 41 for the first record (size 1 + 40), which can't be mistaken for an
        // index or for the -1 that Cube() gives without a registry.
        cubes.push_back({record, list});
        return int32_t(cubes.size()) + 40;
    }
    std::vector<RegisteredCube> cubes;
};

// Frames of one key: pattern sprites, each at its own place.
struct KeyFrames {
    // Owns the pixels that the frames point to, so a KeyFrames has to outlive the writer calls
    // that use its frames.
    std::vector<SpritePtr> sprites;
    std::vector<TLayerFrame> frames;
};

// Frame f gets seed + f, so its pattern can be told from its neighbours', and lies at x + stepX *
// f with a fixed y. With x = 5 and the default step, four frames lie at 5, 6, 7 and 8; a step of 0
// keeps them all in one place.
KeyFrames MakeKeyFrames(int count, int width, int height, int seed, int x, int y, int stepX = 1)
{
    KeyFrames key;
    for (int f = 0; f < count; ++f) {
        key.sprites.push_back(PatternSprite(width, height, seed + f));
        // The frame keeps the bare sprite pointer. Growing or moving the sprites vector moves only
        // the owning handles, so this pointer stays good.
        key.frames.push_back(MakeLayerFrame(key.sprites.back().get(), int16_t(x + stepX * f), int16_t(y)));
    }
    return key;
}

// Managers shaped like the game's, all in memory: image lists 14 and 15
// without file, animation lists 8 and 9 for the two combiners.
class SpriteCombinerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_images = std::make_unique<CImageManager>("ib", "ii", 16, 0x3FFF, 0xC000, 0);
        // The animation manager is given the image manager's address, so the images are made first
        // here and destroyed last in TearDown.
        m_animations = std::make_unique<CAnimationManager>("ab", "ai", m_images.get(), 10, 0x3FF);
        SetClothingCombinerLookup(CombinerOfAgent);
    }
    void TearDown() override
    {
        // The lookup and the global go first, so nothing can reach the combiner through them once
        // it is destroyed.
        SetClothingCombinerLookup(nullptr);
        g_ownedCombiner = nullptr;
        m_combiner.reset();
        m_animations.reset();
        m_images.reset();
    }

    CSpriteCombiner& Open(int32_t number = 0)
    {
        // The new combiner is built before the assignment destroys the old one, so a second Open
        // in the same test has both alive for a moment.
        m_combiner = std::make_unique<CSpriteCombiner>("hero", &m_cubes, number);
        m_combiner->ReadDescription("hero.key");
        // Merging goes through CombinerOfAgent, so the global must follow each newly opened
        // combiner.
        g_ownedCombiner = m_combiner.get();
        return *m_combiner;
    }
    // Needs a prior Open, since it uses m_combiner directly. The result has one animation number
    // per direction and starts at -1, so an entry the combiner leaves unset stands out from a real
    // number such as 0.
    std::vector<int32_t> Make(std::vector<const char*> keys, int32_t directions, int32_t action = kAction)
    {
        std::vector<int32_t> animations(size_t(directions), -1);
        m_combiner->MakeAnimationDirectionsFromKeys(keys.data(), int32_t(keys.size()), animations.data(),
                                                    m_animations.get(), 0, directions, action, kOwner);
        return animations;
    }
    // The merged pixels of every frame of a combined animation.
    std::vector<std::vector<uint16_t>> Frames(int32_t animation, int32_t list = 8)
    {
        const int32_t slot = m_animations->RequestAnimation(animation, list, 1);
        std::vector<std::vector<uint16_t>> frames;
        const TAnimationRecord* record = m_animations->GetAnimation(slot, list);
        for (int f = 0; f < record->frameCount; ++f) {
            const TImageRecord* image = m_animations->GetFrame(slot, f, list);
            // An image that can't be had becomes an empty vector, so a comparison with real pixels
            // fails instead of reading through null.
            frames.push_back(image ? ImagePixels(image) : std::vector<uint16_t>{});
        }
        // The pixels have been copied out by now. The frame images are released while the slot
        // still names the record, and only then the animation itself.
        m_animations->ReleaseAnimationImages(m_animations->GetAnimation(slot, list), 0);
        m_animations->ReleaseAnimation(slot, list, 0);
        return frames;
    }

    TempDir m_folder;
    FakeCubes m_cubes;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    std::unique_ptr<CSpriteCombiner> m_combiner;
};

// Body pixels with the tunic laid over them where the tunic is visible.
std::vector<uint16_t> Overlay(const TSprite* body, const TSprite* tunic, int tunicX, int tunicY)
{
    std::vector<uint16_t> picture = Decode<uint16_t>(body);
    const std::vector<uint16_t> top = Decode<uint16_t>(tunic);
    for (int y = 0; y < tunic->height; ++y)
        for (int x = 0; x < tunic->width; ++x)
            if (uint16_t p = top[size_t(y * tunic->width + x)])
                picture[size_t((tunicY + y) * body->width + tunicX + x)] = p;
    return picture;
}

} // namespace

TEST_F(SpriteCombinerTest, ACombinedAnimationMergesItsLayersFrameByFrame)
{
    // Two directions of two frames: a 10 × 20 body stepping right and a
    // 6 × 6 tunic over its chest.
    KeyFrames body = MakeKeyFrames(4, 10, 20, 1, 5, 3);
    KeyFrames tunic = MakeKeyFrames(4, 6, 6, 50, 7, 8);
    {
        // The block ends the writer's life before the combiner opens the files it wrote.
        CLayerSetWriter writer("hero");
        ASSERT_TRUE(writer.AddKey("HEAW", body.frames));
        ASSERT_TRUE(writer.AddKey("HEBW", tunic.frames));
        writer.SetMaxSize(200, 180);
        ASSERT_TRUE(writer.Finish());
    }
    Open();
    const std::vector<int32_t> animations = Make({"HEAW", "HEBW"}, 2);
    EXPECT_EQ(animations, (std::vector<int32_t>{0, 1}));

    for (int d = 0; d < 2; ++d) {
        const int32_t slot = m_animations->RequestAnimation(animations[size_t(d)], 8, 1);
        const TAnimationRecord* record = m_animations->GetAnimation(slot, 8);
        ASSERT_EQ(record->frameCount, 2);
        EXPECT_EQ(record->imageList, 14);
        // Direction 0 holds frames 0 and 1 with the body at x 5 and 6, direction 1 holds frames 2
        // and 3 at 7 and 8, so minX is 5 and then 7.
        const int minX = 5 + 2 * d; // the direction's leftmost layer
        for (int j = 0; j < 2; ++j) {
            // Frames are dealt out in runs: direction d takes frames 2d and 2d + 1 of every key.
            const int f = 2 * d + j;
            const TAnimationFrame& frame = record->frames[j];
            // The body is the frame's top-left layer: A = its x − minX, B = 0.
            const int left = 5 + f - minX;
            // For frame 3, minX is 7 and left is 1, so offset1 is 8, width is 11 and short1 is 200
            // - 1 - 11 - 7 = 181.
            EXPECT_EQ(frame.offset1, left + minX) << f;
            EXPECT_EQ(frame.offset2, 3) << f;
            EXPECT_EQ(frame.width, left + 10) << f;  // C
            EXPECT_EQ(frame.height, 20) << f;        // D
            EXPECT_EQ(frame.short1, 200 - left - (left + 10) - minX) << f;
            EXPECT_EQ(frame.short2, 180 - 21 - 3) << f;
            const TImageRecord* image = m_animations->GetFrame(slot, j, 8);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->flags, kImageIsSprite);
            // The tunic lies inside the body, so the merged sprite is no larger than the body,
            // although the frame's width also counts the shift from minX.
            EXPECT_EQ(image->Sprite()->width, 10);
            EXPECT_EQ(image->Sprite()->height, 20);
            // Body and tunic both step right by one per frame, so the tunic stays at (7 - 5, 8 -
            // 3) = (2, 5) within the body in all four frames.
            EXPECT_EQ(ImagePixels(image), Overlay(body.sprites[size_t(f)].get(), tunic.sprites[size_t(f)].get(), 2, 5))
                << f;
        }
        m_animations->ReleaseAnimationImages(m_animations->GetAnimation(slot, 8), 0);
        m_animations->ReleaseAnimation(slot, 8, 0);
    }
}

TEST_F(SpriteCombinerTest, AKeyFromTenToThirtyFourGivesThreeFramesInEachOfEightDirections)
{
    // Ten frames on the same layer come first, which pushes the walk to start at 10. If that start
    // were ignored, these 3 × 3 pictures would turn up instead.
    KeyFrames other = MakeKeyFrames(10, 3, 3, 200, 0, 0);
    KeyFrames walk = MakeKeyFrames(24, 4, 5, 300, 10, 10, 0);
    {
        CLayerSetWriter writer("hero");
        writer.AddKey("HEAS", other.frames);
        writer.AddKey("HEAW", walk.frames);
        writer.Finish();
    }
    CSpriteCombiner& combiner = Open();
    ASSERT_EQ(combiner.KeyCount(), 2);
    EXPECT_EQ(combiner.Key(1).name, "HEAW");
    EXPECT_EQ(combiner.Key(1).first, 10);
    // The end is exclusive: 10 + 24 = 34. Shared among eight directions, 24 frames give three
    // each.
    EXPECT_EQ(combiner.Key(1).end, 34);

    const std::vector<int32_t> animations = Make({"HEAW"}, 8);
    ASSERT_EQ(animations.size(), 8u);
    for (int d = 0; d < 8; ++d) {
        const auto frames = Frames(animations[size_t(d)]);
        ASSERT_EQ(frames.size(), 3u) << d;
        // With a single layer the merged picture equals the source sprite, so frame j of direction
        // d must be walk sprite 3d + j. Direction 7 ends with sprite 23.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(frames[size_t(j)], Decode<uint16_t>(walk.sprites[size_t(3 * d + j)].get())) << d << "," << j;
    }
}

TEST_F(SpriteCombinerTest, TheThirdLetterOfAKeyNameSelectsItsLayer)
{
    // Cloak and decoy share size, place and frame count and differ only in their patterns, so only
    // the pixels can show that layer A was read instead of C.
    KeyFrames cloak = MakeKeyFrames(2, 5, 5, 400, 0, 0);
    KeyFrames decoy = MakeKeyFrames(2, 5, 5, 500, 0, 0);
    {
        CLayerSetWriter writer("hero");
        writer.AddKey("MGAJ", decoy.frames);
        writer.AddKey("MGCJ", cloak.frames);
        writer.Finish();
    }
    EXPECT_TRUE(std::filesystem::exists("heroC.idc"));
    EXPECT_TRUE(std::filesystem::exists("heroC.bic"));
    Open();
    // The lower-case spelling must find the same key and the same layer.
    for (const char* name : {"MGCJ", "mgcj"}) {
        const auto frames = Frames(Make({name}, 1)[0]);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0], Decode<uint16_t>(cloak.sprites[0].get())) << name;
        EXPECT_EQ(frames[1], Decode<uint16_t>(cloak.sprites[1].get())) << name;
    }
}

TEST_F(SpriteCombinerTest, ASecondCallForTheSameActionReadsNothing)
{
    KeyFrames body = MakeKeyFrames(4, 6, 6, 1, 0, 0);
    KeyFrames tunic = MakeKeyFrames(4, 3, 3, 9, 1, 1);
    {
        CLayerSetWriter writer("hero");
        writer.AddKey("HEAW", body.frames);
        writer.AddKey("HEBW", tunic.frames);
        writer.Finish();
    }
    CSpriteCombiner& combiner = Open();
    const auto first = Make({"HEAW", "HEBW"}, 2);
    // One block is read for each of the two layers, not one per frame or direction.
    EXPECT_EQ(combiner.BlocksRead(), 2);
    const auto second = Make({"HEAW", "HEBW"}, 2);
    EXPECT_EQ(combiner.BlocksRead(), 2);
    EXPECT_EQ(second, first); // nothing held them, so the numbers come round again
    // Another action caches its own blocks.
    Make({"HEAW", "HEBW"}, 2, kAction + 1);
    // The cache is kept per action row: the same two keys under another action cost two more
    // reads, 2 + 2 = 4.
    EXPECT_EQ(combiner.BlocksRead(), 4);
}

// Key points are stored as x, y pairs, point p at indices 2p and 2p + 1. Layers are merged value
// by value, not pair by pair, and the result is relative to the frame's top-left corner, here the
// body's (20, 30).
TEST_F(SpriteCombinerTest, KeyPointsOfLaterLayersWinAndMoveWithTheFrame)
{
    KeyFrames body = MakeKeyFrames(1, 8, 8, 1, 20, 30);
    KeyFrames tunic = MakeKeyFrames(1, 4, 4, 2, 22, 31);
    // Point 1 only in the body, point 2 in both.
    body.frames[0].keyPoints[2] = 25;
    body.frames[0].keyPoints[3] = 35;
    body.frames[0].keyPoints[4] = 40;
    body.frames[0].keyPoints[5] = 41;
    tunic.frames[0].keyPoints[4] = 50;
    tunic.frames[0].keyPoints[5] = -1; // an empty value leaves the body's
    {
        CLayerSetWriter writer("hero");
        writer.AddKey("HEAI", body.frames);
        writer.AddKey("HEBI", tunic.frames);
        writer.Finish();
    }
    Open();
    const int32_t animation = Make({"HEAI", "HEBI"}, 1)[0];
    const int32_t slot = m_animations->RequestAnimation(animation, 8, 0);
    // Copied by value, because the slot is released on the next line and the frame is still needed
    // for the image number.
    const TAnimationFrame frame = m_animations->GetAnimation(slot, 8)->frames[0];
    m_animations->ReleaseAnimation(slot, 8, 0);
    EXPECT_EQ(frame.offset1, 20);
    EXPECT_EQ(frame.offset2, 30);
    struct Case {
        int point;
        int x, y;
    };
    // Point 2 takes x 50 from the tunic and y 41 from the body, giving (30, 11). The body's point
    // 1 is read back as point 3, giving (5, 5), and unset points stay at -1 without being shifted
    // by the corner.
    const Case cases[] = {
        {2, 50 - 20, 41 - 30}, // the tunic's x, the body's y
        {3, 25 - 20, 35 - 30}, // point 1 exchanged with point 3
        {1, -1, -1},
        {0, -1, -1},
        {4, -1, -1},
        {5, -1, -1},
    };
    for (const Case& c : cases) {
        // Starting from 0 shows that the -1 of an unset point is really written by the call.
        int32_t x = 0, y = 0;
        m_images->GetImagePoint(frame.image, 14, &x, &y, c.point);
        EXPECT_EQ(x, c.x) << c.point;
        EXPECT_EQ(y, c.y) << c.point;
    }
}

TEST_F(SpriteCombinerTest, CombinersRegisterTheirCubeInTheirOwnList)
{
    {
        // No keys and no maximum size are given, so the 320 checked below is what a combiner has
        // when nobody sets a size.
        CLayerSetWriter writer("hero");
        writer.Finish();
    }
    struct Case {
        int32_t number;
        int16_t x, y;
    };
    for (const Case& c : {Case{0, 90, 154}, Case{1, 66, 122}}) {
        // Emptying the registry makes each combiner's cube the first record again, so both rounds
        // expect number 41.
        m_cubes.cubes.clear();
        CSpriteCombiner& combiner = Open(c.number);
        ASSERT_EQ(m_cubes.cubes.size(), 1u);
        const RegisteredCube& cube = m_cubes.cubes[0];
        // Combiner 0 uses list 14 and combiner 1 list 15, the image lists set aside for their
        // merged pictures.
        EXPECT_EQ(cube.list, 14 + c.number);
        EXPECT_EQ(cube.record.offsetX, c.x);
        EXPECT_EQ(cube.record.offsetY, c.y);
        EXPECT_EQ(cube.record.base, 0);
        EXPECT_EQ(cube.record.length, 32);
        EXPECT_EQ(cube.record.extent, 88);
        EXPECT_EQ(cube.record.width, 32);
        EXPECT_EQ(combiner.Cube(), 41);
        EXPECT_EQ(combiner.MaxSizeX(), 320);
    }
}

TEST_F(SpriteCombinerTest, TheDescriptionGivesKeysSizeAndCentre)
{
    // Written by hand rather than by the writer, to mix in what a text editor may leave: CRLF line
    // ends, a comment, a blank line and a last line without an end.
    WriteTextFile("hero.key", "Max size 200,180\r\nCenter 12,34\r\n// a comment\r\nHEAW,0,4\r\n\r\nHEBW,4,8");
    // Without a registry no cube can be registered, and Cube() must then report -1.
    CSpriteCombiner combiner("hero", nullptr, 0);
    combiner.ReadDescription("hero.key");
    EXPECT_EQ(combiner.MaxSizeX(), 200);
    EXPECT_EQ(combiner.MaxSizeY(), 180);
    EXPECT_EQ(combiner.CentreX(), 12);
    EXPECT_EQ(combiner.CentreY(), 34);
    ASSERT_EQ(combiner.KeyCount(), 2);
    EXPECT_EQ(combiner.Key(0).name, "HEAW");
    // The last line has no line end and keeps its last digit.
    EXPECT_EQ(combiner.Key(1).name, "HEBW");
    EXPECT_EQ(combiner.Key(1).first, 4);
    EXPECT_EQ(combiner.Key(1).end, 8);
    EXPECT_EQ(combiner.Cube(), -1);
}

TEST_F(SpriteCombinerTest, RecipesThatNoLongerFitTheirBlocksAreNotCombined)
{
    KeyFrames body = MakeKeyFrames(2, 6, 6, 1, 0, 0);
    {
        CLayerSetWriter writer("hero");
        writer.AddKey("HEAW", body.frames);
        writer.Finish();
    }
    CSpriteCombiner& combiner = Open();
    // Builds the action's block; until this has run, recipes for kAction have nothing to combine.
    Make({"HEAW"}, 1);
    const int32_t zeros[kChainLayers] = {};
    // Offset 0 is the first sprite of the block. The result belongs to the caller, so it goes
    // straight into a SpritePtr.
    SpritePtr merged(combiner.CombineRecipeSprite(kAction, zeros, zeros, zeros));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(Decode<uint16_t>(merged.get()), Decode<uint16_t>(body.sprites[0].get()));

    const int32_t inside = int32_t(SpriteBlockSize(body.sprites[0].get()));
    struct Case {
        const char* name;
        int32_t action;
        int32_t offset;
    };
    // An offset must hit the start of a sprite in the block. Offset 4 lies within the block but
    // falls into the first sprite's head, so a plain range check would not be enough to refuse it.
    const Case cases[] = {
        {"beyond the block", kAction, 1 << 20},
        {"negative", kAction, -4},
        {"inside a sprite", kAction, 4},
        {"end of the block", kAction, 2 * inside},
        {"an action never built", kAction + 1, 0},
        {"no such action", 19, 0},
        {"negative action", -1, 0},
    };
    for (const Case& c : cases) {
        // Only the first layer's offset varies; the remaining entries are filled with zeros.
        const int32_t offsets[kChainLayers] = {c.offset};
        EXPECT_EQ(combiner.CombineRecipeSprite(c.action, offsets, zeros, zeros), nullptr) << c.name;
    }

    // Through the image manager: the warning, and the picture is missing.
    TCombinerRecipe chain{};
    chain.layerCount = 1;
    chain.owner = kOwner;
    chain.actionRow = kAction;
    chain.spriteOffsets[0] = 1 << 20;
    // Adding the image only stores the recipe. The bad offset comes to light when GetImage tries
    // to combine it, as a message box and a null image.
    const int32_t image = m_images->AddImages(&chain, 14, nullptr, -1, 6, 6);
    EXPECT_EQ(m_images->GetImage(image, 14), nullptr);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Clothing chain couldn't be combined\nProceed ?");

    // A released combiner combines nothing.
    chain.spriteOffsets[0] = 0;
    // This recipe is sound and would combine, but it is not fetched before Release, so no finished
    // picture can hide the missing blocks.
    const int32_t good = m_images->AddImages(&chain, 14, nullptr, -1, 6, 6);
    combiner.Release();
    EXPECT_EQ(m_images->GetImage(good, 14), nullptr);
}

TEST_F(SpriteCombinerTest, TheMergedFrameIsMadeOnceAndConvertedForTheDisplay)
{
    const uint16_t white = 0xFFFF;
    SpritePtr dot(CreateSprite16(&white, 1, 1));
    {
        CLayerSetWriter writer("hero");
        // One white pixel is enough: 0xFFFF becomes 0x7FFF when converted to 5-5-5.
        writer.AddKey("HEAW", {MakeLayerFrame(dot.get(), 0, 0)});
        writer.Finish();
    }
    DisplayLayout layout(false);
    Open();
    const int32_t animation = Make({"HEAW"}, 1)[0];
    const int32_t slot = m_animations->RequestAnimation(animation, 8, 1);
    const TImageRecord* first = m_animations->GetFrame(slot, 0, 8);
    ASSERT_NE(first, nullptr);
    const void* sprite = first->data;
    EXPECT_EQ(ImagePixels(first), std::vector<uint16_t>{0x7FFF});
    // The same data pointer shows that the merged sprite is kept and not made again.
    EXPECT_EQ(m_animations->GetFrame(slot, 0, 8)->data, sprite);
    // Converting a second time would turn 0x7FFF into 0x3FFF, so an unchanged value shows that the
    // conversion ran just once.
    EXPECT_EQ(ImagePixels(m_animations->GetFrame(slot, 0, 8)), std::vector<uint16_t>{0x7FFF});
    m_animations->ReleaseAnimation(slot, 8, 0);
}

// ---- Refusals -----------------------------------------------------------------------------

TEST_F(SpriteCombinerTest, BadRequestsAreFatal)
{
    KeyFrames body = MakeKeyFrames(4, 6, 6, 1, 0, 0);
    // Two frames against the four of HEAW, so the two keys can't be laid over each other frame by
    // frame.
    KeyFrames shortKey = MakeKeyFrames(2, 6, 6, 1, 0, 0);
    {
        CLayerSetWriter writer("hero");
        writer.AddKey("HEAW", body.frames);
        writer.AddKey("HEBS", shortKey.frames);
        writer.Finish();
    }
    // A key naming layer D, whose files do not exist.
    std::string description = ReadWholeFile("hero.key") + "HEDW,0,4\n";
    WriteTextFile("hero.key", description);
    Open();
    struct Case {
        std::vector<const char*> keys;
        int32_t directions;
        int32_t action;
        const char* text;
    };
    // The number in the NOPE message is the key's index in the request, counted from 0. In the
    // last case the action is valid and six layers are too many, while in the one before it the
    // action 19 is at fault.
    const Case cases[] = {
        {{"HEAW", "NOPE"}, 1, kAction, "Can't find key NOPE for description 1"},
        {{"HEAW"}, 21, kAction, "Too many directions in MakeAnimationDirectionsFromKeys"},
        {{"HEAW"}, 0, kAction, "Too few directions in MakeAnimationDirectionsFromKeys"},
        {{"HEDW"}, 1, kAction, "Key HEDW names no layer of hero"},
        {{"HEAW", "HEBS"}, 1, kAction, "Key HEBS doesn't fit layer B of hero"},
        {{"HEAW"}, 1, 19, "Bad layers (1) or action (19) in MakeAnimationDirectionsFromKeys"},
        {{"HEAW", "HEAW", "HEAW", "HEAW", "HEAW", "HEAW"}, 1, kAction,
         "Bad layers (6) or action (3) in MakeAnimationDirectionsFromKeys"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CatchFatal([&] { Make(c.keys, c.directions, c.action); }).text, c.text);
}

TEST_F(SpriteCombinerTest, AThirdCombinerAndAMissingDescriptionAreRefused)
{
    EXPECT_EQ(CatchFatal([&] { CSpriteCombiner("hero", &m_cubes, 2); }).text,
              "Can't make sprite combiner 2 for hero: at most 2 live at once");
    // The refusal comes before the cube is registered, so a failed construction leaves no record
    // behind.
    EXPECT_TRUE(m_cubes.cubes.empty());
    CSpriteCombiner combiner("hero", &m_cubes, 1);
    EXPECT_EQ(CatchFatal([&] { combiner.ReadDescription("nothere.key"); }).text,
              "Can't read sprite combiner description nothere.key");
}

TEST_F(SpriteCombinerTest, ABlockLargerThanItsFramesIsFatal)
{
    // Eight frames in one block, of which three directions use six.
    KeyFrames walk = MakeKeyFrames(8, 60, 60, 1, 0, 0);
    {
        CLayerSetWriter writer("hero");
        writer.AddKey("HEAW", walk.frames);
        writer.Finish();
    }
    int32_t all = 0, used = 0;
    for (int f = 0; f < 8; ++f) {
        all += int32_t(SpriteBlockSize(walk.sprites[size_t(f)].get()));
        used += f < 6 ? int32_t(SpriteBlockSize(walk.sprites[size_t(f)].get())) : 0;
    }
    // Guards the test's own premise: the buffer has 8192 bytes of slack beyond the used frames, so
    // the two spare sprites must take more than that or nothing would be refused.
    ASSERT_GT(all, used + 8192);
    Open();
    EXPECT_EQ(CatchFatal([&] { Make({"HEAW"}, 3); }).text,
              "Decompression exceeds maximum buffer size - Decompression size=" + std::to_string(all)
                  + ", Maximum size=" + std::to_string(used + 8192));
    // Four directions use all eight.
    EXPECT_EQ(Frames(Make({"HEAW"}, 4)[3]), (std::vector<std::vector<uint16_t>>{
                                                 Decode<uint16_t>(walk.sprites[6].get()),
                                                 Decode<uint16_t>(walk.sprites[7].get())}));
}

TEST_F(SpriteCombinerTest, DamagedLayerDataIsFatal)
{
    KeyFrames walk = MakeKeyFrames(2, 20, 20, 1, 0, 0);
    // The second frame's first row points its pixels outside the sprite.
    std::vector<uint8_t> broken = BlockBytes(walk.sprites[1].get());
    // A row starts with a 2-byte span count, followed by the 4-byte place of its pixels, hence
    // head size + 2. The pixels of a 20 × 20 sprite take at most 800 bytes, so 5000 is well
    // outside.
    PutLE32(broken.data() + kSpriteHeadSize + 2, 5000);
    KeyFrames damaged = MakeKeyFrames(2, 20, 20, 1, 0, 0);
    // The frame points into the broken vector, which therefore has to live until the writer has
    // finished.
    damaged.frames[1].sprite = reinterpret_cast<const TSprite*>(broken.data());
    {
        CLayerSetWriter writer("hero");
        writer.AddKey("HEAW", walk.frames);
        writer.AddKey("HEAD", damaged.frames);
        writer.Finish();
    }
    const std::vector<unsigned char> bic = ReadBinaryFile("heroA.bic");
    std::vector<unsigned char> longer = bic;
    // Only the first byte changes, so the stored length claims more data than the file holds.
    longer[0] = uint8_t(longer[0] + 10);
    struct Case {
        const char* name;
        const char* key;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"a sprite damaged inside a sound block", "HEAD", bic},
        {"cut short", "HEAW", std::vector<unsigned char>(bic.begin(), bic.begin() + 12)},
        {"length beyond the file", "HEAW", longer},
        {"empty", "HEAW", {}},
    };
    for (const Case& c : cases) {
        // The old combiner goes before its layer file is replaced, and Open starts a fresh one
        // with no cached blocks, so the new bytes are really read.
        m_combiner.reset();
        WriteBinaryFile("heroA.bic", c.bytes);
        Open();
        EXPECT_EQ(CatchFatal([&] { Make({c.key}, 1); }).text, "Layer A of hero is damaged") << c.name;
    }
}

TEST_F(SpriteCombinerTest, AChainStoredInAListFileIsCombinedWhenLoaded)
{
    KeyFrames body = MakeKeyFrames(1, 6, 6, 1, 0, 0);
    {
        CLayerSetWriter writer("hero");
        writer.AddKey("HEAW", body.frames);
        writer.Finish();
    }
    Open();
    // The animation numbers are not needed; the call is made for its side effect of loading the
    // block that the recipe refers to.
    Make({"HEAW"}, 1);
    TCombinerRecipe chain{};
    chain.layerCount = 1;
    chain.owner = kOwner;
    chain.actionRow = kAction;
    chain.x[0] = 3; // where in the frame the layer lies does not change the merged picture
    // List 13 is not one of the combiners' own lists, so merging must depend on the recipe and not
    // on the list. The recipe leaves its offset at 0 and so names the block's first sprite.
    const int32_t image = m_images->AddImages(&chain, 13, nullptr, -1, 9, 6);
    const int32_t slot = m_images->RequestImage(image, 13);
    const TImageRecord* record = m_images->GetImage(slot, 13);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->flags, kImageIsSprite);
    // The record keeps the frame width it was given, 3 + 6 = 9, while the merged sprite itself
    // stays 6 wide.
    EXPECT_EQ(record->width, 9);
    EXPECT_EQ(ImagePixels(record), Decode<uint16_t>(body.sprites[0].get()));
    m_images->ReleaseImage(slot, 13);
}
