/*
 * Checks the image manager's numbered picture lists against files written to a temporary folder,
 * in plain and in compressed form. The fixture writes eight patterned sprites to one disk list and
 * then opens a manager on it; most tests request an image, look at its record through the slot
 * they got, and release it. The manager's counters of records and runs read tell a cached answer
 * from a fresh read. Tests that need other file contents write them first and then build a new
 * manager. Texture releases are collected through a callback into one vector shared by the tests,
 * which is why teardown has a fixed order.
 */
#include "ListTestUtil.h"

#include "support/TestSupport.h"

#include "core/ByteOrder.h"
#include "core/IndMemMan.h"
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "graphics/ImageManager.h"
#include "graphics/Lzo.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The three lists differ in where their pictures live: list 3 is filled from files in SetUp, list
// 13 copies what AddImage gets, and list 14 keeps the very pointer it is handed.
constexpr int kDiskList = 3;
constexpr int kMemoryList = 13;
constexpr int kRuntimeList = 14;

// Pictures drawn by the render library's texture cache release, in order.
std::vector<const void*>& ReleasedTextures()
{
    // One vector serves the whole test run, so entries left by one test would show up in the next
    // unless cleared.
    static std::vector<const void*> released;
    return released;
}

void CountRelease(const void* picture, int flag)
{
    // Calls with another flag value are dropped, so the vector holds just the pictures passed with
    // flag 1.
    if (flag == 1)
        ReleasedTextures().push_back(picture);
}

// Plain and compressed lists behave alike; the parameter says which.
class ImageManagerTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The folder must exist before the list is written, and the list must be complete before
        // the manager is built, because building it already opens the list files.
        MakeListFolder();
        // Sizes vary with the number, so a mixed-up image shows in its size as well as its pixels:
        // sprite 5 is 10 wide (5 + 5) and 6 high (4 + 5 % 3).
        for (int i = 0; i < 8; ++i)
            m_sprites.push_back(PatternSprite(5 + i, 4 + i % 3, i));
        std::vector<const TSprite*> sprites;
        for (const SpritePtr& sprite : m_sprites)
            sprites.push_back(sprite.get());
        WriteSpriteList(kDiskList, Compressed(), sprites);
        m_images = GameImages(Compressed());
    }
    void TearDown() override
    {
        // Destroying the manager frees loaded images and may still call the release callback. The
        // callback is therefore removed afterwards, and the vector is cleared last so that those
        // calls leave nothing behind.
        m_images.reset();
        SetSpriteTextureRelease(nullptr);
        ReleasedTextures().clear();
    }
    bool Compressed() const { return GetParam(); }

    // Members are destroyed in reverse order, so the manager goes before the sprites and the
    // folder even if TearDown did not run.
    TempDir m_folder;
    std::vector<SpritePtr> m_sprites;
    std::unique_ptr<CImageManager> m_images;
};

} // namespace

// Each test runs twice, with GetParam() false and then true; the lambda gives the runs readable
// name endings.
INSTANTIATE_TEST_SUITE_P(Lists, ImageManagerTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Compressed" : "Plain"; });

TEST_P(ImageManagerTest, DiskImageLivesInItsOwnSlotAndIsReadOnce)
{
    // On a disk list the slot equals the image number, so the test may use 5 for either one below.
    const int32_t slot = m_images->RequestImage(5, kDiskList);
    EXPECT_EQ(slot, 5);
    const TImageRecord* record = m_images->GetImage(5, kDiskList);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, m_sprites[5]->width);
    EXPECT_EQ(record->height, m_sprites[5]->height);
    EXPECT_EQ(record->flags, kImageIsSprite);
    EXPECT_EQ(std::vector<int32_t>(record->box, record->box + 4),
              (std::vector<int32_t>{0, 0, m_sprites[5]->width, m_sprites[5]->height}));
    EXPECT_EQ(ImagePixels(record), Decode<uint16_t>(m_sprites[5].get()));
    EXPECT_EQ(m_images->RecordsRead(), 1);

    // Released, it stays loaded: the next request finds it without a read.
    EXPECT_EQ(m_images->ReleaseImage(slot, kDiskList), 0);
    EXPECT_EQ(m_images->RequestImage(5, kDiskList), 5);
    // The same record address shows that the loaded block was kept, not rebuilt with equal
    // contents.
    EXPECT_EQ(m_images->GetImage(5, kDiskList), record);
    EXPECT_EQ(m_images->RecordsRead(), 1);

    // Only once its slot has been given up is it read again.
    m_images->ReleaseImage(slot, kDiskList);
    // Flushing gives up slots that nobody holds, so the release has to come first; after it the
    // slot answers null until the next request.
    m_images->GetCache(kDiskList)->FlushReleased();
    EXPECT_EQ(m_images->GetImage(5, kDiskList), nullptr);
    m_images->RequestImage(5, kDiskList);
    EXPECT_EQ(m_images->RecordsRead(), 2);
    EXPECT_EQ(ImagePixels(m_images->GetImage(5, kDiskList)), Decode<uint16_t>(m_sprites[5].get()));
    m_images->ReleaseImage(5, kDiskList);
}

TEST_P(ImageManagerTest, EveryImageArrivesWithItsPixels)
{
    for (int i = 0; i < int(m_sprites.size()); ++i) {
        const int32_t slot = m_images->RequestImage(i, kDiskList);
        EXPECT_EQ(ImagePixels(m_images->GetImage(slot, kDiskList)), Decode<uint16_t>(m_sprites[size_t(i)].get()))
            << i;
        m_images->ReleaseImage(slot, kDiskList);
    }
    EXPECT_EQ(m_images->GetImageCount(kDiskList), 8);
}

TEST_P(ImageManagerTest, ImageNumbersOutsideTheListAreFatal)
{
    struct Case {
        int image;
        int list;
        const char* text;
    };
    // The list holds images 0 to 7, so 8 is the first number past the end. In the last two cases
    // the image number 0 is harmless, and the message must name the list instead.
    const Case cases[] = {
        {8, kDiskList, "Image 8 out of range"},
        {-1, kDiskList, "Image -1 out of range"},
        {0, 0, "Image 0 out of range"}, // an empty list
        {0, 16, "List 16 out of range"},
        {0, -1, "List -1 out of range"},
    };
    for (const Case& c : cases) {
        const FatalResult result = CatchFatal([&] { m_images->RequestImage(c.image, c.list); });
        EXPECT_TRUE(result.raised) << c.text;
        EXPECT_EQ(result.text, c.text);
    }
    // Asking for a size applies the same range check as a request. The outputs can be null because
    // no size is expected back.
    EXPECT_EQ(CatchFatal([&] { m_images->GetImageSize(8, kDiskList, nullptr, nullptr); }).text, "Image 8 out of range");
    EXPECT_EQ(m_images->RecordsRead(), 0);
}

TEST_P(ImageManagerTest, BatchReadsRunsOfConsecutiveRecords)
{
    TIndMemMan* cache = m_images->GetCache(kDiskList);
    ASSERT_TRUE(cache->BeginRequests(8, nullptr));
    const int keys[] = {6, 1, 2, 3, 2};
    // The value -9 is no valid slot, so a request that was never answered would stand out.
    int32_t slots[5] = {-9, -9, -9, -9, -9};
    for (int i = 0; i < 5; ++i)
        cache->QueueRequest(&slots[i], keys[i]);
    m_images->EndBatchLoad(kDiskList);
    // The keys 6, 1, 2, 3, 2 cover the distinct records 1, 2, 3 and 6. Neighbours are read
    // together, which makes two runs and four records although five requests were queued.
    EXPECT_EQ(m_images->RunsRead(), 2); // 1..3 and 6
    EXPECT_EQ(m_images->RecordsRead(), 4);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(slots[i], keys[i]);
        EXPECT_EQ(ImagePixels(m_images->GetImage(slots[i], kDiskList)),
                  Decode<uint16_t>(m_sprites[size_t(keys[i])].get()));
    }
    // Image 2 was queued twice: it is read once, but each request takes its own reference and
    // needs its own release.
    EXPECT_EQ(cache->Entry(2)->references, 2);
}

TEST_P(ImageManagerTest, TheTileListReportsShortSlots)
{
    std::vector<uint16_t> tile(kRawTileSide * kRawTileSide, 0x1234);
    {
        // The inner scope ends the writer's life before a manager opens the list again.
        CImageListWriter writer(DataBase(Compressed()), IndexBase(Compressed()), 2, Compressed());
        writer.AddTile(tile.data());
        writer.AddTile(tile.data());
    }
    // The fixture's manager opened this list before the tiles were written. It is reset on its own
    // line because the assignment alone would build the new manager while the old one still had
    // the files open.
    m_images.reset();
    m_images = GameImages(Compressed());
    TIndMemMan* cache = m_images->GetCache(2);
    // This list answers through 16-bit slots. The third element is a guard: a 32-bit answer
    // written to slots[1] would run over into it and destroy 0x5555.
    int16_t slots[3] = {-9, -9, 0x5555};
    ASSERT_TRUE(cache->BeginRequests(2, nullptr));
    cache->QueueRequest(&slots[0], 0);
    cache->QueueRequest(&slots[1], 1);
    m_images->EndBatchLoad(2);
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[1], 1);
    EXPECT_EQ(slots[2], 0x5555);
    const TImageRecord* record = m_images->GetImage(1, 2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->flags, 0);
    EXPECT_EQ(std::memcmp(record->data, tile.data(), kRawTileBytes), 0);
}

TEST_P(ImageManagerTest, SizesAndPointsComeFromTheIndexAlone)
{
    // Points are stored as x, y pairs, so point n sits at elements 2n and 2n + 1. Elements 4 and 5
    // therefore make point 2 equal to (7, -3), while the others stay (-1, -1).
    int16_t points[2 * kImagePointCount];
    std::fill(std::begin(points), std::end(points), int16_t(-1));
    points[4] = 7;
    points[5] = -3;
    {
        CImageListWriter writer(DataBase(Compressed()), IndexBase(Compressed()), 4, Compressed());
        writer.AddSprite(m_sprites[2].get(), points);
    }
    m_images.reset();
    m_images = GameImages(Compressed());
    int32_t width = 0, height = 0, x = 0, y = 0;
    m_images->GetImageSize(0, 4, &width, &height);
    EXPECT_EQ(width, m_sprites[2]->width);
    EXPECT_EQ(height, m_sprites[2]->height);
    struct Case {
        int point;
        int x, y;
    };
    // Point 2 comes first and leaves 7 and -3 in x and y, so point 0 has to overwrite them with
    // its stored -1 values. The numbers 6 and -1 name no point set here and are expected to give
    // (-1, -1) without an error.
    for (const Case& c : {Case{2, 7, -3}, Case{0, -1, -1}, Case{5, -1, -1}, Case{6, -1, -1}, Case{-1, -1, -1}}) {
        m_images->GetImagePoint(0, 4, &x, &y, c.point);
        EXPECT_EQ(x, c.x) << c.point;
        EXPECT_EQ(y, c.y) << c.point;
    }
    // Sizes and points can be had without a request, and asking for them loads no picture data.
    EXPECT_EQ(m_images->RecordsRead(), 0);
}

TEST_P(ImageManagerTest, FreedImagesDropTheirTextures)
{
    SetSpriteTextureRelease(CountRelease);
    const int32_t slot = m_images->RequestImage(1, kDiskList);
    // The address is kept because the record cannot be used once the image is freed. It is
    // compared later but not followed.
    const void* data = m_images->GetImage(slot, kDiskList)->data;
    m_images->ReleaseImage(slot, kDiskList);
    EXPECT_TRUE(ReleasedTextures().empty()); // still loaded
    m_images->RequestImage(1, kDiskList);
    // The extra argument 1 makes this release free the image at once, where the plain release
    // above left it loaded.
    m_images->ReleaseImage(slot, kDiskList, 1);
    EXPECT_EQ(ReleasedTextures(), std::vector<const void*>{data});

    ReleasedTextures().clear();
    m_images->RequestImage(2, kDiskList);
    const void* second = m_images->GetImage(2, kDiskList)->data;
    // Image 2 has not been released here. Unloading frees it all the same, so a caller must not
    // use its record or data afterwards.
    m_images->UnloadList(kDiskList);
    EXPECT_EQ(ReleasedTextures(), std::vector<const void*>{second});
    EXPECT_EQ(m_images->GetImage(2, kDiskList), nullptr);

    ReleasedTextures().clear();
    m_images->RequestImage(3, kDiskList);
    const void* third = m_images->GetImage(3, kDiskList)->data;
    // Image 3 is still held too: destroying the manager must report its texture just as unloading
    // the list does.
    m_images.reset();
    EXPECT_EQ(ReleasedTextures(), std::vector<const void*>{third});
}

TEST_P(ImageManagerTest, PicturesAddedToTheMemoryListLiveWhileUsed)
{
    int16_t points[2 * kImagePointCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // An index of -1 lets the list choose the number. The list is empty, so the two pictures
    // become 0 and 1.
    EXPECT_EQ(m_images->AddImage(m_sprites[0].get(), kMemoryList, points, -1), 0);
    EXPECT_EQ(m_images->AddImage(m_sprites[1].get(), kMemoryList, nullptr, -1), 1);
    EXPECT_EQ(m_images->GetImageCount(kMemoryList), 2);

    const int32_t slot = m_images->RequestImage(0, kMemoryList);
    const TImageRecord* record = m_images->GetImage(slot, kMemoryList);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ImagePixels(record), Decode<uint16_t>(m_sprites[0].get()));
    EXPECT_NE(record->data, static_cast<void*>(m_sprites[0].get())); // the list keeps a copy
    EXPECT_EQ(std::vector<int16_t>(record->points, record->points + 12), std::vector<int16_t>(points, points + 12));
    int32_t x, y;
    // Image 1 was never requested, yet its points can be read, as on a disk list.
    m_images->GetImagePoint(1, kMemoryList, &x, &y, 3);
    EXPECT_EQ(x, 0); // run-time pictures without points store zeros
    EXPECT_EQ(y, 0);

    // Held: flushing changes nothing.
    m_images->FlushList(kMemoryList);
    EXPECT_EQ(m_images->GetImageCount(kMemoryList), 2);
    EXPECT_EQ(m_images->GetImage(slot, kMemoryList), record);

    // Released: the list empties and numbers start again.
    m_images->ReleaseImage(slot, kMemoryList);
    m_images->FlushList(kMemoryList);
    EXPECT_EQ(m_images->GetImageCount(kMemoryList), 0);
    EXPECT_EQ(m_images->GetImage(slot, kMemoryList), nullptr);
    EXPECT_EQ(m_images->AddImage(m_sprites[2].get(), kMemoryList, nullptr, -1), 0);
}

TEST_P(ImageManagerTest, AnAddedPictureNeverTakesTheNumberOfAHeldOne)
{
    for (int i = 0; i < 3; ++i)
        m_images->AddImage(m_sprites[size_t(i)].get(), kMemoryList, nullptr, -1);
    // Held in slots other than their numbers (requested out of order).
    const int32_t slotOfTwo = m_images->RequestImage(2, kMemoryList);
    // This list gives out slots in the order of requests, not by image number. Image 2, requested
    // first, must land outside slot 2, or the test could not tell a search by slot from a search
    // by number.
    const int32_t slotOfZero = m_images->RequestImage(0, kMemoryList);
    ASSERT_NE(slotOfTwo, 2);
    // Search from the start: 1 is free, 0 and 2 are not.
    m_images->FlushList(kMemoryList); // refused: images are held
    TIndMemMan* cache = m_images->GetCache(kMemoryList);
    // The arguments after the cache are the number to start from and the list's count. From 0 the
    // search skips the held 0 and finds 1; from 2 it meets the held 2 and returns the count, 3,
    // which means a new number at the end.
    EXPECT_EQ(FindReusableListNumber(*cache, 0, 3), 1);
    EXPECT_EQ(FindReusableListNumber(*cache, 2, 3), 3);
    m_images->ReleaseImage(slotOfTwo, kMemoryList);
    m_images->ReleaseImage(slotOfZero, kMemoryList);
    // Released but still loaded counts as in use.
    EXPECT_EQ(FindReusableListNumber(*cache, 2, 3), 3);
    // Once the released slots are given up, number 2 has no loaded image left and can be handed
    // out again.
    cache->FlushReleased();
    EXPECT_EQ(FindReusableListNumber(*cache, 2, 3), 2);
}

TEST_P(ImageManagerTest, RuntimeListsHoldTheirPicturesDirectly)
{
    SpritePtr sprite = PatternSprite(6, 3, 9);
    // The list keeps this very block, so the unique_ptr has to let go of it; otherwise it would
    // delete a picture the list still points to.
    TSprite* taken = sprite.release();
    EXPECT_EQ(m_images->AddImage(taken, kRuntimeList, nullptr, -1), 0);
    // Numbers and slots are the same here, as on a disk list.
    EXPECT_EQ(m_images->RequestImage(0, kRuntimeList), 0);
    const TImageRecord* record = m_images->GetImage(0, kRuntimeList);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->data, static_cast<void*>(taken));
    EXPECT_EQ(record->flags, kImageIsSprite);
    EXPECT_EQ(std::vector<int32_t>(record->box, record->box + 4), (std::vector<int32_t>{0, 0, 6, 3}));

    // With one picture in the list, a slot just past the end, one far past it and a negative one
    // all answer null instead of raising a fatal error.
    for (int32_t slot : {1, 200, -1})
        EXPECT_EQ(m_images->GetImage(slot, kRuntimeList), nullptr) << slot;

    // A given index beyond the count leaves gaps that hold nothing.
    EXPECT_EQ(m_images->AddImage(PatternSprite(2, 2, 1).release(), kRuntimeList, nullptr, 3), 3);
    EXPECT_EQ(m_images->GetImageCount(kRuntimeList), 4);
    EXPECT_EQ(m_images->GetImage(2, kRuntimeList), nullptr);
    EXPECT_NE(m_images->GetImage(3, kRuntimeList), nullptr);
    m_images->UnloadList(kRuntimeList);
    EXPECT_EQ(m_images->GetImageCount(kRuntimeList), 0);
}

TEST_P(ImageManagerTest, AnAddedDiskPictureIsStoredInTheListsOwnForm)
{
    // A disk list is opened for reading; a flush reopens it for writing.
    m_images->FlushList(kDiskList);
    std::vector<int32_t> held;
    // While all eight images are held, none of the numbers 0 to 7 is free for reuse, so an index
    // of -1 has to append the picture as number 8.
    for (int i = 0; i < 8; ++i)
        held.push_back(m_images->RequestImage(i, kDiskList));
    SpritePtr added = PatternSprite(9, 9, 42);
    EXPECT_EQ(m_images->AddImage(added.get(), kDiskList, nullptr, -1), 8);
    for (int32_t slot : held)
        m_images->ReleaseImage(slot, kDiskList);
    // Closing the manager and opening a new one proves that the picture reached the files and is
    // not just found in memory.
    m_images.reset();

    m_images = GameImages(Compressed());
    const int32_t slot = m_images->RequestImage(8, kDiskList);
    EXPECT_EQ(ImagePixels(m_images->GetImage(slot, kDiskList)), Decode<uint16_t>(added.get()));
}

TEST_P(ImageManagerTest, AMissingListFileIsFatal)
{
    // The manager goes first, since a file that is still open cannot be removed on some platforms.
    m_images.reset();
    char data[256], index[256];
    FormatImageListNames(DataBase(Compressed()), IndexBase(Compressed()), 7, Compressed(), data, index, 256);
    std::filesystem::remove(MapGamePath(index));
    const FatalResult result = CatchFatal([&] { m_images.reset(MakeGameImageManager(Compressed())); });
    ASSERT_TRUE(result.raised);
    // rfind with position 0 tests whether the text starts with this prefix. What follows the colon
    // is left open.
    EXPECT_EQ(result.text.rfind(std::string("Error opening file pair(") + data + "," + index + "):", 0), 0u)
        << result.text;
}

TEST_P(ImageManagerTest, APendingChainWithoutCombinerIsMissing)
{
    TCombinerRecipe chain{};
    chain.owner = 3;
    // The size of a pending chain is whatever the caller passes, here 40 × 50, because no picture
    // exists yet to measure.
    EXPECT_EQ(m_images->AddImages(&chain, kRuntimeList, nullptr, -1, 40, 50), 0);
    const TImageRecord* record = nullptr;
    int32_t width = 0, height = 0;
    m_images->GetImageSize(0, kRuntimeList, &width, &height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 50);
    // Asking for the size causes no combining; asking for the image does. With no combiner set up
    // in this test that fails, so the answer is null and one message box is recorded.
    record = m_images->GetImage(0, kRuntimeList);
    EXPECT_EQ(record, nullptr);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Clothing chain couldn't be combined\nProceed ?");
}

// ---- The 5-5-5 display ----------------------------------------------------------------

TEST_P(ImageManagerTest, PicturesAreConvertedForTheDisplayLayout)
{
    // White has all bits set in 5-6-5. In 5-5-5 green loses its lowest bit and the top bit is
    // unused, giving 0x7C00 + 0x03E0 + 0x001F = 0x7FFF.
    const uint16_t white = 0xFFFF;
    SpritePtr sprite(CreateSprite16(&white, 1, 1));
    const uint32_t white32 = 0xFFFFFFFF;
    SpritePtr sprite32(ConvertBitmapToSprite32(&white32, 1, 1));
    const std::vector<uint16_t> tile(kRawTileSide * kRawTileSide, 0xFFFF);
    TCombinerRecipe chain{};
    // A layer count of 0xFFFF looks like a white pixel, so a chain wrongly converted as picture
    // data would come out changed.
    chain.layerCount = 0xFFFF;
    uint8_t chainBytes[kChainDescriptionBytes];
    EncodeCombinerRecipe(chain, chainBytes);
    {
        CImageListWriter writer(DataBase(Compressed()), IndexBase(Compressed()), 5, Compressed());
        writer.AddSprite(sprite.get());
        writer.AddSprite32(sprite32.get());
        writer.AddTile(tile.data());
        writer.AddChain(chain, 1, 1);
    }
    m_images.reset();
    m_images = GameImages(Compressed());

    for (bool is565 : {true, false}) {
        DisplayLayout layout(is565);
        // Conversion happens while an image is loaded. Without the unload, the second pass could
        // get the pictures converted for the first layout.
        m_images->UnloadList(5);
        for (int i = 0; i < 4; ++i)
            m_images->RequestImage(i, 5);
        const uint16_t expected = is565 ? 0xFFFF : 0x7FFF;
        EXPECT_EQ(ImagePixels(m_images->GetImage(0, 5)), std::vector<uint16_t>{expected}) << is565;
        // Sprites with 32-bit pixels keep their values under both layouts.
        EXPECT_EQ(Decode<uint32_t>(m_images->GetImage(1, 5)->Sprite()), std::vector<uint32_t>{white32}) << is565;
        const auto* pixels = static_cast<const uint16_t*>(m_images->GetImage(2, 5)->data);
        EXPECT_TRUE(std::all_of(pixels, pixels + tile.size(), [&](uint16_t p) { return p == expected; })) << is565;
        // The chain is taken straight from the cache because GetImage would try to combine it. The
        // block must hold the encoded bytes exactly as written.
        const auto* block = static_cast<const TImageRecord*>(m_images->GetCache(5)->GetBlock(3));
        EXPECT_EQ(std::memcmp(block->data, chainBytes, kChainDescriptionBytes), 0) << is565;
        for (int i = 0; i < 4; ++i)
            m_images->ReleaseImage(i, 5);
    }
}

// ---- Damaged lists ------------------------------------------------------------------------

namespace {

// Writes list 6 of the game's names with one record whose data item is
// given as stored bytes, bypassing the list writer.
void WriteStoredItem(bool compressed, int32_t flags, const std::vector<uint8_t>& item)
{
    // The ASSERT checks here leave just this helper: a failed write is reported, but the calling
    // test goes on.
    char data[256], index[256];
    FormatImageListNames(DataBase(compressed), IndexBase(compressed), 6, compressed, data, index, 256);
    TIndexFile file(data, index, kImageIndexRecordSize, kImageOffsetPosition, 0);
    // The mode creates the files anew, so each call leaves a list with exactly one record, number
    // 0.
    ASSERT_EQ(file.Open("wb+"), 0);
    uint8_t record[kImageIndexRecordSize];
    // The index record always says 4 × 4 pixels, whatever the item holds, so an item can disagree
    // with its own record.
    EncodeImageIndexRecord(MakeImageIndexRecord(4, 4, flags, nullptr), record);
    ASSERT_EQ(file.Write(-1, record, item.data(), int32_t(item.size())), 0);
    file.Close();
}

std::vector<uint8_t> BytesOf(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

} // namespace

TEST_P(ImageManagerTest, DamagedImagesAreFatalNotRead)
{
    SpritePtr good = PatternSprite(4, 4, 3);
    std::vector<uint8_t> sprite = BytesOf(good.get(), SpriteBlockSize(good.get()));
    std::vector<uint8_t> rowOutside = sprite;
    // Overwrites four bytes in the row data behind the sprite's head with 4000, far more than a 4
    // × 4 sprite can contain.
    PutLE32(rowOutside.data() + kSpriteHeadSize + 2, 4000);
    std::vector<uint8_t> tooLong = sprite;
    // A sprite starts with its own size. Here it claims 100 bytes more than the item has.
    PutLE32(tooLong.data(), int32_t(sprite.size()) + 100);
    // Two bytes less than a tile is one 16-bit pixel missing, the smallest possible shortage.
    const std::vector<uint8_t> shortTile(kRawTileBytes - 2, 1);
    struct Case {
        const char* name;
        int32_t flags;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"row pixels outside the sprite", kImageIsSprite, rowOutside},
        {"sprite longer than its item", kImageIsSprite, tooLong},
        {"tile too short", 0, shortTile},
        {"chain too short", kImageIsSprite | kImagePendingChain, std::vector<uint8_t>(40, 0)},
        {"empty item", kImageIsSprite, {}},
    };
    for (const Case& c : cases) {
        // The manager must let go of the list files before they are written anew for the next
        // case.
        m_images.reset();
        // For a compressed list the damaged bytes are packed properly, so unpacking succeeds and
        // the damage is met in the result. Both forms must end in the same message.
        WriteStoredItem(Compressed(), c.flags,
                        Compressed() ? PackCompressedImageData(c.data.data(), int32_t(c.data.size())) : c.data);
        m_images = GameImages(Compressed());
        EXPECT_EQ(CatchFatal([&] { m_images->RequestImage(0, 6); }).text, "Damaged image 0 in list 6") << c.name;
    }
}

// A stored length exists just in compressed items, so this test stands outside the parameterized
// fixture and sets up its own folder. The folder is declared before the manager so that it
// outlives it.
TEST(CompressedImageListTest, DamagedItemsAreFatal)
{
    TempDir folder;
    MakeListFolder();
    std::unique_ptr<CImageManager> images;
    SpritePtr good = PatternSprite(6, 6, 4);
    // A packed item is the unpacked length in its first four bytes, followed by the compressed
    // data. The variants below change either that length or the bytes after it.
    const std::vector<uint8_t> packed = PackCompressedImageData(good.get(), good->size);
    std::vector<uint8_t> longer = packed;
    PutLE32(longer.data(), good->size + 1);
    std::vector<uint8_t> shorter = packed;
    PutLE32(shorter.data(), good->size - 1);
    std::vector<uint8_t> negative = packed;
    PutLE32(negative.data(), -5);
    std::vector<uint8_t> cut(packed.begin(), packed.end() - 3);
    std::vector<uint8_t> trailing = packed;
    trailing.push_back(0);
    std::vector<uint8_t> huge = packed;
    PutLE32(huge.data(), 0x7FFFFFF0);
    struct Case {
        const char* name;
        std::vector<uint8_t> item;
    };
    // The records of list 6 say 4 × 4 pixels: no 6 × 6 sprite fits them.
    const Case cases[] = {
        {"stored length of almost 2 GB", huge},
        {"a sprite larger than its record allows", packed},
        {"stored length longer than the data", longer},
        {"stored length shorter than the data", shorter},
        {"negative stored length", negative},
        {"compressed bytes cut", cut},
        {"bytes after the compressed data", trailing},
        {"no room for the length", {1, 0}},
    };
    for (const Case& c : cases) {
        images.reset();
        WriteStoredItem(true, kImageIsSprite, c.item);
        images = GameImages(true);
        // Tracking starts right before the request, so that allocations made while building the
        // manager do not count.
        MemTrackRelease();
        MemTrackingOn();
        EXPECT_EQ(CatchFatal([&] { images->RequestImage(0, 6); }).text, "Damaged image 0 in list 6") << c.name;
        MemTrackingOff();
        // Nothing was allocated for the stored length before it was checked.
        for (int i = 0; i < MemTrackedRecordCount(); ++i)
            EXPECT_LT(MemTrackedRecord(i)->size, 1 << 20) << c.name;
        MemTrackRelease();
    }
}

TEST_P(ImageManagerTest, AReleasedImageIsReadAgainOnlyOnceItsSlotIsReused)
{
    // The memory list's cache has 256 slots before it grows; images there
    // take free slots first and a released image's slot last.
    std::vector<SpritePtr> dots;
    for (int i = 0; i < 257; ++i) {
        // Each dot's colour is its number plus one, so a single pixel tells which image a slot
        // holds: 1 for image 0 and 257 for image 256.
        const uint16_t pixel = uint16_t(i + 1);
        dots.emplace_back(CreateSprite16(&pixel, 1, 1));
        m_images->AddImage(dots.back().get(), kMemoryList, nullptr, -1);
    }
    const int32_t first = m_images->RequestImage(0, kMemoryList);
    m_images->ReleaseImage(first, kMemoryList);
    EXPECT_EQ(m_images->RequestImage(0, kMemoryList), first);
    m_images->ReleaseImage(first, kMemoryList);
    EXPECT_EQ(m_images->RecordsRead(), 1);

    std::vector<int32_t> held;
    // These 255 images fill the slots beside the released one. Together with the first read of
    // image 0 that makes 256 records.
    for (int i = 1; i < 256; ++i)
        held.push_back(m_images->RequestImage(i, kMemoryList));
    EXPECT_EQ(m_images->RecordsRead(), 256);
    EXPECT_NE(m_images->GetImage(first, kMemoryList), nullptr); // still loaded
    // Every other slot is held: image 256 takes the released one.
    EXPECT_EQ(m_images->RequestImage(256, kMemoryList), first);
    EXPECT_EQ(ImagePixels(m_images->GetImage(first, kMemoryList)), std::vector<uint16_t>{257});
    // So image 0 is read again, into a new slot.
    const int32_t again = m_images->RequestImage(0, kMemoryList);
    EXPECT_EQ(m_images->RecordsRead(), 258);
    EXPECT_NE(again, first);
    EXPECT_EQ(ImagePixels(m_images->GetImage(again, kMemoryList)), std::vector<uint16_t>{1});
    for (int32_t slot : held)
        m_images->ReleaseImage(slot, kMemoryList);
    // This slot now belongs to image 256, so the call releases that image and not image 0.
    m_images->ReleaseImage(first, kMemoryList);
    m_images->ReleaseImage(again, kMemoryList);
}
