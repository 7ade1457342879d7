/*
 * Writes small image and animation lists into a temporary folder and runs the animation manager
 * over them, checking what it reads, what the frames hold and which requests are fatal. A request
 * turns an animation number and a list into a slot, and the slot then leads to the record and its
 * frames. Images belong to a separate manager, which must exist first and outlive the animation
 * manager. The read counters of both managers show whether an answer came from disk or from what
 * is already held. Each request needs its own release, images before the record that names them.
 */
#include "ListTestUtil.h"

#include "support/TestSupport.h"

#include "core/IndMemMan.h"
#include "core/RecordFile.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kFrameList = 3;
// Lists 7 and 13 are filled while a test runs, by cloning or from sprites in memory: the first
// takes the animations, the second the images.
constexpr int kGeneratedList = 7;
constexpr int kMemoryImages = 13;

// Spreads one number over the four position fields with different signs and factors, so that most
// swapped fields show. Offset 5 gives 5, -5, 15 and -5.
TAnimationFrame FrameOf(const TSprite* sprite, int image, int offset)
{
    return MakeAnimationFrame(image, sprite->width, sprite->height, offset, -offset, int16_t(offset * 3),
                              int16_t(-offset));
}

// Image list 3 holds eight pictures; animation list 0 holds
//   0: images 0..3, 1: images 4..7, 2: all eight, 3: images 6, 7, 0 of list 1 (two pictures there).
class AnimationManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        MakeListFolder();
        std::vector<const TSprite*> pictures;
        for (int i = 0; i < 8; ++i) {
            // Each picture is one pixel wider than the one before, from 4 to 11, so a frame that
            // shows the wrong image is noticed.
            m_pictures.push_back(PatternSprite(4 + i, 3 + i % 2, 10 + i));
            // The raw pointer stays good while m_pictures grows, since only the owners are moved
            // and not the sprites.
            pictures.push_back(m_pictures.back().get());
        }
        WriteSpriteList(kFrameList, false, pictures);
        m_other.push_back(PatternSprite(7, 7, 30));
        m_other.push_back(PatternSprite(3, 9, 31));
        WriteSpriteList(1, false, {m_other[0].get(), m_other[1].get()});

        CAnimationListWriter writer(kAnimationListDataBase, kAnimationListIndexBase, 0);
        std::vector<TAnimationFrame> first, second, all;
        for (int i = 0; i < 8; ++i) {
            const TAnimationFrame frame = FrameOf(m_pictures[size_t(i)].get(), i, i);
            (i < 4 ? first : second).push_back(frame);
            all.push_back(frame);
        }
        writer.AddAnimation(kFrameList, first);
        writer.AddAnimation(kFrameList, second);
        writer.AddAnimation(kFrameList, all);
        // Animation 3 plays image 1 and then image 0 of list 1, the reverse of their order in the
        // file, so frames must follow the record and not the order of reading.
        writer.AddAnimation(1, {FrameOf(m_other[1].get(), 1, 0), FrameOf(m_other[0].get(), 0, 1)});
        // The list has to be closed before the managers open the same files below.
        writer.Close();

        m_images = GameImages(false);
        m_animations = GameAnimations(m_images.get());
    }
    void TearDown() override
    {
        // The animation manager works on the image manager it was given, so it goes first.
        m_animations.reset();
        m_images.reset();
    }

    // The pixels of every frame of an animation held in a slot.
    std::vector<std::vector<uint16_t>> FramePixels(int32_t slot, int32_t list)
    {
        std::vector<std::vector<uint16_t>> frames;
        const TAnimationRecord* record = m_animations->GetAnimation(slot, list);
        // Goes through the slot for each frame as the game would, so the comparison covers the
        // lookup from frame to image as well as the pixels.
        for (int f = 0; f < record->frameCount; ++f)
            frames.push_back(ImagePixels(m_animations->GetFrame(slot, f, list)));
        return frames;
    }
    std::vector<std::vector<uint16_t>> PicturePixels(int first, int count)
    {
        std::vector<std::vector<uint16_t>> frames;
        for (int i = first; i < first + count; ++i)
            frames.push_back(Decode<uint16_t>(m_pictures[size_t(i)].get()));
        return frames;
    }

    TempDir m_folder;
    std::vector<SpritePtr> m_pictures;
    std::vector<SpritePtr> m_other;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
};

} // namespace

TEST_F(AnimationManagerTest, FramesOfARequestComeWithoutFurtherReads)
{
    // The last argument asks for the images along with the record. That is why fetching the frames
    // later adds nothing to the read counters.
    const int32_t slot = m_animations->RequestAnimation(1, 0, 1);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(m_animations->RecordsRead(), 1);
    EXPECT_EQ(m_images->RecordsRead(), 4);
    // Images 4 to 7 lie next to each other in the file and are fetched in a single run, though
    // they count as four records.
    EXPECT_EQ(m_images->RunsRead(), 1);
    const TAnimationRecord* record = m_animations->GetAnimation(slot, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->imageList, kFrameList);
    EXPECT_EQ(record->frameCount, 4);
    for (int f = 0; f < 4; ++f) {
        const TAnimationFrame& frame = record->frames[f];
        EXPECT_EQ(frame.image, 4 + f);
        EXPECT_EQ(frame.slot, 4 + f);
        EXPECT_EQ(frame.offset1, 4 + f);
        EXPECT_EQ(frame.offset2, -(4 + f));
        EXPECT_EQ(frame.short1, 3 * (4 + f));
        EXPECT_EQ(frame.short2, -(4 + f));
    }
    EXPECT_EQ(FramePixels(slot, 0), PicturePixels(4, 4));
    EXPECT_EQ(m_images->RecordsRead(), 4);

    // Asking again while held reads nothing; the images gain references.
    EXPECT_EQ(m_animations->RequestAnimation(1, 0, 1), slot);
    EXPECT_EQ(m_animations->RecordsRead(), 1);
    EXPECT_EQ(m_images->RecordsRead(), 4);
    EXPECT_EQ(m_images->GetCache(kFrameList)->Entry(5)->references, 2);

    // Two requests were made, so two releases are due. The images go first, because their release
    // finds them through the record that the second call gives up.
    for (int i = 0; i < 2; ++i) {
        m_animations->ReleaseAnimationImages(m_animations->GetAnimation(slot, 0), 0);
        m_animations->ReleaseAnimation(slot, 0, 0);
    }
    EXPECT_FALSE(m_images->GetCache(kFrameList)->AnyBlockInUse());
    EXPECT_FALSE(m_animations->GetCache(0)->AnyBlockInUse());
}

TEST_F(AnimationManagerTest, FramesOutsideTheAnimationAreFatal)
{
    const int32_t slot = m_animations->RequestAnimation(0, 0, 1);
    struct Case {
        int frame;
        const char* text;
    };
    // Animation 0 has frames 0 to 3, so 4 is the first number past the end and -1 the first before
    // the start.
    for (const Case& c : {Case{4, "Out of bounds frame requested"}, Case{-1, "Out of bounds frame requested"}})
        EXPECT_EQ(CatchFatal([&] { m_animations->GetFrame(slot, c.frame, 0); }).text, c.text) << c.frame;
    // Marks the frame by hand as having no image in memory. The frame number itself is in range,
    // so this reaches the second check and its own message.
    m_animations->GetAnimation(slot, 0)->frames[2].slot = -1;
    EXPECT_EQ(CatchFatal([&] { m_animations->GetFrame(slot, 2, 0); }).text, "Unallocated frame requested");
    EXPECT_EQ(CatchFatal([&] { m_animations->GetFrame(17, 0, 0); }).text, "Unallocated animation requested");
    // The true slot is put back before the release, which would otherwise not find the image to
    // let go.
    m_animations->GetAnimation(slot, 0)->frames[2].slot = 2;
    m_animations->ReleaseAnimationImages(m_animations->GetAnimation(slot, 0), 0);
    m_animations->ReleaseAnimation(slot, 0, 0);
}

TEST_F(AnimationManagerTest, AnimationNumbersOutsideTheListAreFatal)
{
    struct Case {
        int animation;
        int list;
        const char* text;
    };
    // List 0 holds four animations, so 4 is just past its end. List 1 has no animations at all,
    // which makes even number 0 invalid, and 10 is rejected as a list.
    const Case cases[] = {
        {4, 0, "Animation 4 out of range"},
        {-1, 0, "Animation -1 out of range"},
        {0, 1, "Animation 0 out of range"},
        {0, 10, "Animation list 10 out of range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CatchFatal([&] { m_animations->RequestAnimation(c.animation, c.list, 1); }).text, c.text);
    // The numbers are refused before anything is read from the file.
    EXPECT_EQ(m_animations->RecordsRead(), 0);
}

TEST_F(AnimationManagerTest, ABatchReadsTheFramesOfEveryImageListInOnePass)
{
    ASSERT_TRUE(m_animations->BeginBatchLoad(0, 1));
    // -9 is no slot, so a request the batch left unanswered would show in the checks below.
    int32_t slots[3] = {-9, -9, -9};
    TIndMemMan* cache = m_animations->GetCache(0);
    // The animations are queued out of order, 1, 3, 0. Each variable must still receive the slot
    // of its own animation, whatever order the batch reads them in.
    cache->QueueRequest(&slots[0], 1);
    cache->QueueRequest(&slots[1], 3);
    cache->QueueRequest(&slots[2], 0);
    m_animations->EndBatchLoad(0);
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(slots[1], 3);
    EXPECT_EQ(slots[2], 0);
    // Animations 0 and 1 share image list 3: images 0..7 in one run; list 1
    // gives a second run.
    EXPECT_EQ(m_images->RecordsRead(), 10);
    EXPECT_EQ(m_images->RunsRead(), 2);
    EXPECT_EQ(m_animations->RecordsRead(), 3);
    EXPECT_EQ(FramePixels(slots[2], 0), PicturePixels(0, 4));
    EXPECT_EQ(FramePixels(slots[0], 0), PicturePixels(4, 4));
    EXPECT_EQ(FramePixels(slots[1], 0),
              (std::vector<std::vector<uint16_t>>{Decode<uint16_t>(m_other[1].get()),
                                                  Decode<uint16_t>(m_other[0].get())}));
    // The batch opened on the animation list opens others on the image lists it needs. They must
    // be closed again at the end, or later requests for images would meet an open batch.
    EXPECT_FALSE(m_images->GetCache(kFrameList)->BatchActive());
    EXPECT_FALSE(m_images->GetCache(1)->BatchActive());
}

TEST_F(AnimationManagerTest, ABatchWithoutImagesLoadsOnlyTheRecords)
{
    // The second argument is 0, so only the record is loaded; it still tells its frame count.
    ASSERT_TRUE(m_animations->BeginBatchLoad(0, 0));
    int32_t slot = -9;
    m_animations->GetCache(0)->QueueRequest(&slot, 2);
    m_animations->EndBatchLoad(0);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(m_animations->GetAnimation(2, 0)->frameCount, 8);
    EXPECT_EQ(m_images->RecordsRead(), 0);
}

TEST_F(AnimationManagerTest, ImagesOfAnOpenBatchAreRequestedAtOnce)
{
    // Someone else's batch is open on image list 3: the frames are served
    // directly rather than queued into it.
    ASSERT_TRUE(m_images->GetCache(kFrameList)->BeginRequests(4, nullptr));
    const int32_t slot = m_animations->RequestAnimation(0, 0, 1);
    EXPECT_EQ(m_images->RecordsRead(), 4);
    EXPECT_EQ(FramePixels(slot, 0), PicturePixels(0, 4));
    m_images->EndBatchLoad(kFrameList);
}

TEST_F(AnimationManagerTest, AFrameImageBeyondItsListIsFatal)
{
    {
        // The inner scope ends the writer, and with it the writing, before a manager opens the
        // list.
        CAnimationListWriter writer(kAnimationListDataBase, kAnimationListIndexBase, 2);
        // List 3 has images 0 to 7, so 8 is the first one beyond it. The valid frame in front
        // shows that frames after the first are checked too.
        writer.AddAnimation(kFrameList, {FrameOf(m_pictures[0].get(), 0, 0), FrameOf(m_pictures[0].get(), 8, 0)});
        writer.AddAnimation(kFrameList, {FrameOf(m_pictures[0].get(), -1, 0)});
    }
    m_animations = GameAnimations(m_images.get());
    EXPECT_EQ(CatchFatal([&] { m_animations->RequestAnimation(0, 2, 1); }).text,
              "Requested image out of bounds for animation");
    EXPECT_EQ(CatchFatal([&] { m_animations->RequestAnimation(1, 2, 1); }).text,
              "Requested image out of bounds for animation");
    // The fatal error left the last request half done, so the batch case starts with a new
    // manager.
    m_animations = GameAnimations(m_images.get());
    ASSERT_TRUE(m_animations->BeginBatchLoad(2, 1));
    int32_t slot = -9;
    EXPECT_EQ(CatchFatal([&] {
                  m_animations->GetCache(2)->QueueRequest(&slot, 0);
                  m_animations->EndBatchLoad(2);
              }).text,
              "Requested image out of bounds for animation 0");
}

TEST_F(AnimationManagerTest, DamagedAnimationRecordsAreFatal)
{
    struct Case {
        const char* name;
        int32_t imageList;
        int32_t frameCount;
        int32_t tableBytes;
    };
    // The table holds two frames, and counts of 3 and 1 both disagree with it: the size has to
    // match exactly, not merely suffice. The last two cases have no frames, so only the image list
    // number can be at fault.
    const Case cases[] = {
        {"frame count beyond the table", kFrameList, 3, 2 * kAnimationFrameSize},
        {"frame count short of the table", kFrameList, 1, 2 * kAnimationFrameSize},
        {"negative frame count", kFrameList, -1, 0},
        {"image list beyond the manager", 16, 0, 0},
        {"negative image list", -2, 0, 0},
    };
    for (const Case& c : cases) {
        // The manager is dropped before the files are written anew, so it neither holds them open
        // nor keeps a record from the case before.
        m_animations.reset();
        {
            TIndexFile file("static\\imagelists\\aPackedb.4", "static\\imagelists\\aPackedi.4",
                            kAnimationIndexRecordSize, kAnimationOffsetPosition, 0);
            ASSERT_EQ(file.Open("wb+"), 0);
            uint8_t record[kAnimationIndexRecordSize];
            EncodeAnimationIndexRecord({c.imageList, c.frameCount, 0, 0}, record);
            const std::vector<uint8_t> table(size_t(c.tableBytes), 0);
            // The file was just emptied by the open mode, so this record becomes animation 0, the
            // one requested below.
            ASSERT_EQ(file.Write(-1, record, table.data(), c.tableBytes), 0);
        }
        m_animations = GameAnimations(m_images.get());
        // The request leaves the images out, which shows that the record is checked as it is
        // loaded and not first when its images are needed.
        EXPECT_EQ(CatchFatal([&] { m_animations->RequestAnimation(0, 4, 0); }).text, "Damaged animation 0 in list 4")
            << c.name;
    }
}

TEST_F(AnimationManagerTest, AMissingListFileIsFatal)
{
    // Windows does not normally let a file be removed while it is open, so the manager is closed
    // first.
    m_animations.reset();
    std::filesystem::remove(MapGamePath("static\\imagelists\\aPackedb.5"));
    const FatalResult result =
        CatchFatal([&] { m_animations.reset(MakeGameAnimationManager(m_images.get())); });
    ASSERT_TRUE(result.raised);
    const std::string expected = "Error opening file pair(static\\imagelists\\aPackedb.5,static\\imagelists\\aPackedi.5):";
    // Compares the beginning only; what follows the colon gives the cause and is not fixed by the
    // test.
    EXPECT_EQ(result.text.rfind(expected, 0), 0u)
        << result.text;
}

TEST_F(AnimationManagerTest, ACloneCarriesHalfItsFrameCount)
{
    // The result is the clone's number in the target list, counted from 0 in the order of the
    // calls, and not the number of the source.
    EXPECT_EQ(m_animations->CloneAnimation(2, 0, kGeneratedList), 0);
    EXPECT_EQ(m_animations->CloneAnimation(0, 0, kGeneratedList), 1);
    // Cloning reads the source through the cache and must give it back, or its block would stay in
    // use for good.
    EXPECT_FALSE(m_animations->GetCache(0)->AnyBlockInUse());
    const int32_t slot = m_animations->RequestAnimation(0, kGeneratedList, 1);
    const TAnimationRecord* clone = m_animations->GetAnimation(slot, kGeneratedList);
    EXPECT_EQ(clone->frameCount, 8);
    // Half of 8 frames here, and half of 4 for the second clone below. The clone still names list
    // 3, so its pictures come from the original images without being copied.
    EXPECT_EQ(clone->frameNumber, 4);
    EXPECT_EQ(clone->imageList, kFrameList);
    EXPECT_EQ(FramePixels(slot, kGeneratedList), PicturePixels(0, 8));
    const int32_t second = m_animations->RequestAnimation(1, kGeneratedList, 0);
    EXPECT_EQ(m_animations->GetAnimation(second, kGeneratedList)->frameNumber, 2);
}

TEST_F(AnimationManagerTest, GeneratedAnimationsKeepTheirFramesValues)
{
    SpritePtr a = PatternSprite(6, 5, 50), b = PatternSprite(2, 8, 51);
    TSprite* sprites[] = {a.get(), b.get()};
    const int32_t offsets1[] = {3, -4};
    const int32_t offsets2[] = {7, 8};
    const int16_t shorts2[] = {-1, 12};
    // Each sprite has 2 * kImagePointCount numbers, one sprite after the other. Index 2 *
    // kImagePointCount + 11 is therefore number 11 of the second sprite, which is where the last
    // checks look for the 9.
    int16_t points[2 * 2 * kImagePointCount] = {};
    points[0] = 5;
    points[2 * kImagePointCount + 11] = 9;
    // The seventh argument is null, so short1 must come out as 0 while short2 takes its values
    // from shorts2. The call below leaves out every optional array.
    EXPECT_EQ(m_animations->AddGeneratedAnimation(sprites, 2, offsets1, offsets2, kGeneratedList, kMemoryImages,
                                                  nullptr, shorts2, points),
              0);
    EXPECT_EQ(m_animations->AddGeneratedAnimation(sprites, 1, nullptr, nullptr, kGeneratedList, kMemoryImages,
                                                  nullptr, nullptr, nullptr),
              1);
    const int32_t slot = m_animations->RequestAnimation(0, kGeneratedList, 1);
    const TAnimationRecord* record = m_animations->GetAnimation(slot, kGeneratedList);
    ASSERT_EQ(record->frameCount, 2);
    EXPECT_EQ(record->imageList, kMemoryImages);
    EXPECT_EQ(record->frameNumber, 0);
    const TAnimationFrame& second = record->frames[1];
    // The sprites were added to the memory image list in order, so the second one has image number
    // 1.
    EXPECT_EQ(second.image, 1);
    EXPECT_EQ(second.width, 2);
    EXPECT_EQ(second.height, 8);
    EXPECT_EQ(second.offset1, -4);
    EXPECT_EQ(second.offset2, 8);
    EXPECT_EQ(second.short1, 0);
    EXPECT_EQ(second.short2, 12);
    EXPECT_EQ(ImagePixels(m_animations->GetFrame(slot, 0, kGeneratedList)), Decode<uint16_t>(a.get()));
    EXPECT_EQ(ImagePixels(m_animations->GetFrame(slot, 1, kGeneratedList)), Decode<uint16_t>(b.get()));
    EXPECT_EQ(m_animations->GetFrame(slot, 0, kGeneratedList)->points[0], 5);
    EXPECT_EQ(m_animations->GetFrame(slot, 1, kGeneratedList)->points[11], 9);
    const int32_t other = m_animations->RequestAnimation(1, kGeneratedList, 0);
    EXPECT_EQ(m_animations->GetAnimation(other, kGeneratedList)->frames[0].offset1, 0);

    // The memory list empties once nothing holds it.
    m_animations->FlushList(kGeneratedList);
    EXPECT_EQ(m_animations->GetAnimationCount(kGeneratedList), 2);
    // This one was requested without images, so only its record is released. The other was
    // requested with them and needs both calls, after which the flush can empty the list.
    m_animations->ReleaseAnimation(other, kGeneratedList, 0);
    m_animations->ReleaseAnimationImages(m_animations->GetAnimation(slot, kGeneratedList), 0);
    m_animations->ReleaseAnimation(slot, kGeneratedList, 0);
    m_animations->FlushList(kGeneratedList);
    EXPECT_EQ(m_animations->GetAnimationCount(kGeneratedList), 0);
}
