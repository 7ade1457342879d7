/*
 * Turns image numbers into loaded pictures and writes new pictures into lists. RequestImage has
 * the list's cache call LoadCallback, which reads the record, unpacks it if needed, checks it and
 * fits it to the display; GetImage then hands the record out, merging a pending clothing chain
 * first. m_currentList links these steps: the cache gives its loader only an image number, so the
 * right list has to be current before a cache request runs. Lists without file bypass the cache
 * and own their records in a vector.
 */
#include "graphics/ImageManager.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/IndMemMan.h"
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteCombiner.h"

#include <cerrno>
#include <cstring>

CImageManager* g_ImageManager = nullptr;

namespace {

constexpr int32_t kCacheGrowth = 256;
constexpr int32_t kRuntimeGrowth = 128;
constexpr int kNameSize = 512;
// Cost of a loaded raw tile: its pixels and the record.
constexpr int32_t kTileCost = kRawTileBytes + 56;

// While this is null, CombineChain fails and GetImage returns null for a pending chain.
ClothingCombinerLookup g_combinerLookup = nullptr;

// Without a config the answer is false, so pixels stay as they were stored.
bool Display555()
{
    return g_Config && !g_Config->rgb565;
}

// Takes over `data` without copying it. FreeImageRecord and FreeCallback later release it with
// MemFree, so the block has to come from that allocator.
TImageRecord* NewImageRecord(const TImageIndexRecord& disk, void* data)
{
    auto* record = static_cast<TImageRecord*>(MEM_ALLOC(sizeof(TImageRecord)));
    record->width = disk.width;
    record->height = disk.height;
    record->data = data;
    record->flags = disk.flags;
    std::memcpy(record->box, disk.box, sizeof record->box);
    std::memcpy(record->points, disk.points, sizeof record->points);
    return record;
}

// Accepts null, which the gaps in a run-time list rely on. The texture is released first because
// ReleaseSpriteTexture is given the data pointer, which MemFree then invalidates.
void FreeImageRecord(TImageRecord* record)
{
    if (!record)
        return;
    ReleaseSpriteTexture(record->data, 1);
    MemFree(record->data);
    MemFree(record);
}


} // namespace

// Returns the lookup it replaces, so a caller can install its own for a while and put the old one
// back.
ClothingCombinerLookup SetClothingCombinerLookup(ClothingCombinerLookup lookup)
{
    ClothingCombinerLookup previous = g_combinerLookup;
    g_combinerLookup = lookup;
    return previous;
}

// With `from` 2, `count` 6 and blocks present for 2 and 3, the result is 4. With 2 to 5 all
// present it is 6, which the caller then writes as a new record at the end.
int32_t FindReusableListNumber(const TIndMemMan& cache, int32_t from, int32_t count)
{
    // Numbers are keys: a slot that is free says nothing about the number of
    // the same value unless the cache maps keys to their own slots. Callers
    // move `from` past each number they take, so the numbers skipped here
    // are skipped once: constant time per addition, amortised.
    int32_t number = from > 0 ? from : 0;
    while (number < count && cache.KeyPresent(number))
        ++number;
    return number < count ? number : count;
}

CImageManager::CImageManager(const char* dataBase, const char* indexBase, int32_t listCount, uint32_t ramMask,
                             uint32_t noFileMask, int32_t compressed)
    : m_dataBase(dataBase ? dataBase : ""), m_indexBase(indexBase ? indexBase : ""),
      m_lists(size_t(listCount > 0 ? listCount : 0)), m_compressed(compressed)
{
    for (int32_t n = 0; n < ListCount(); ++n) {
        List& entry = m_lists[size_t(n)];
        // Shifting a 32-bit value by 32 or more is undefined, so lists from 32 on get 0 here. That
        // matches neither mask and makes them disk lists.
        const uint32_t bit = n < 32 ? 1u << n : 0;
        // noFileMask wins over ramMask: a list set in both is skipped before inMemory is touched.
        // Its null file and cache are how the other methods recognise a run-time list.
        if (noFileMask & bit)
            continue;
        entry.inMemory = (ramMask & bit) != 0;
        char dataName[kNameSize];
        char indexName[kNameSize];
        FormatImageListNames(m_dataBase.c_str(), m_indexBase.c_str(), n, compressed != 0, dataName, indexName,
                             kNameSize);
        // Disk lists hold their index in memory: a load reads only the data.
        if (entry.inMemory)
            entry.file = std::make_unique<TRamFile>(kImageIndexRecordSize, kImageOffsetPosition);
        else
            entry.file =
                std::make_unique<TIndexFile>(dataName, indexName, kImageIndexRecordSize, kImageOffsetPosition, 1);
        // Cleared so that the number in the message below is not left over from an earlier call.
        errno = 0;
        if (entry.file->Open("rb") != 0)
            FatalError("Error opening file pair(%s,%s):%d", dataName, indexName, errno);
        const int32_t count = entry.file->Count();
        entry.cache = std::make_unique<TIndMemMan>(count, kCacheGrowth, LoadCallback, FreeCallback,
                                                   entry.inMemory ? 0 : count);
        // LoadCallback and LoadRunCallback cast this pointer back to the manager, so it has to be
        // set before the first request.
        entry.cache->SetUserData(this);
    }
}

// One loop serves every kind of list: a run-time list has null file and cache pointers here, and a
// list with file has an empty record vector.
CImageManager::~CImageManager()
{
    for (List& entry : m_lists) {
        if (entry.file)
            entry.file->Close();
        entry.cache.reset();
        entry.file.reset();
        FreeRuntimeRecords(entry);
    }
    // Deleting some other manager leaves the global one in place.
    if (g_ImageManager == this)
        g_ImageManager = nullptr;
}

// A bad number ends the program in FatalError, so callers use the returned reference without a
// test of their own.
CImageManager::List& CImageManager::CheckedList(int32_t list)
{
    if (list < 0 || list >= ListCount())
        FatalError("List %d out of range", list);
    return m_lists[size_t(list)];
}

// For a run-time list the gaps count too: one picture added at index 9 of an empty list gives a
// count of 10.
int32_t CImageManager::GetImageCount(int32_t list)
{
    List& entry = CheckedList(list);
    return entry.file ? entry.file->Count() : int32_t(entry.records.size());
}

void CImageManager::CheckImage(int32_t image, int32_t list)
{
    if (image < 0 || image >= GetImageCount(list))
        FatalError("Image %d out of range", image);
}

TIndMemMan* CImageManager::GetCache(int32_t list)
{
    return CheckedList(list).cache.get();
}

TIndexFile* CImageManager::GetFile(int32_t list)
{
    return CheckedList(list).file.get();
}

// CheckedList is called for its range check alone; a bad number stops the program before
// m_currentList changes.
void CImageManager::SetCurrentList(int32_t list)
{
    CheckedList(list);
    m_currentList = list;
}

void CImageManager::SetShortSlots(int32_t list, int32_t shortSlots)
{
    if (TIndMemMan* cache = GetCache(list))
        cache->SetShortSlots(shortSlots);
}

// ---- Reading ---------------------------------------------------------------------

int32_t CImageManager::Read(int32_t image, TImageIndexRecord* record, void** data, int32_t list, bool sequential)
{
    // Load passes -1, since a cache callback receives the image number but not its list.
    if (list == -1)
        list = m_currentList;
    List& entry = CheckedList(list);
    CheckImage(image, list);
    // An image of a run-time list can pass CheckImage, yet there is no file to read it from.
    if (!entry.file)
        FatalError("List %d out of range", list);
    uint8_t bytes[kImageIndexRecordSize];
    void* recordBuffer = bytes;
    // Memory lists are stored unpacked even when the manager is compressed. AddToFileList makes
    // the same choice when writing, and the two conditions have to stay in step.
    const bool plain = !m_compressed || entry.inMemory;
    // Plain data may go straight into the caller's block. Packed data is first read into a block
    // of its own, which is freed once it has been unpacked.
    void* stored = plain ? *data : nullptr;
    const int32_t length = sequential ? entry.file->ReadNext(image, &recordBuffer, &stored)
                                      : entry.file->Read(image, &recordBuffer, &stored);
    if (length < 0)
        FatalError("Can't read image %d of list %d", image, list);
    ++m_recordsRead;
    if (!sequential)
        ++m_runsRead;
    *record = DecodeImageIndexRecord(bytes);
    if (plain) {
        *data = stored;
        return length;
    }
    // The stored uncompressed length is trusted no further than the image's record allows.
    void* unpacked = nullptr;
    const int32_t unpackedLength =
        UnpackCompressedImageData(static_cast<uint8_t*>(stored), length, MaxImageDataLength(*record), &unpacked);
    MemFree(stored);
    if (unpackedLength < 0)
        FatalError("Damaged image %d in list %d", image, list);
    // The size of a block supplied by the caller is not known here, so it must have room for the
    // whole unpacked image.
    if (*data) {
        std::memcpy(*data, unpacked, size_t(unpackedLength));
        MemFree(unpacked);
    } else {
        *data = unpacked;
    }
    return unpackedLength;
}

int32_t CImageManager::ReadImage(int32_t image, TImageIndexRecord* record, void** data, int32_t list)
{
    return Read(image, record, data, list, false);
}

int32_t CImageManager::ReadImages(int32_t image, TImageIndexRecord* record, void** data, int32_t list)
{
    return Read(image, record, data, list, true);
}

// The list is always the current one, through the -1 given to Read. The record is made last, after
// the data has been checked and converted, and the return value is the cost that goes back to the
// cache.
int32_t CImageManager::Load(int32_t image, TImageRecord** result, bool sequential)
{
    TImageIndexRecord disk;
    void* data = nullptr;
    const int32_t length = Read(image, &disk, &data, -1, sequential);
    if (!CheckImageData(disk.flags, data, length)) {
        MemFree(data);
        FatalError("Damaged image %d in list %d", image, m_currentList);
    }
    int32_t cost;
    // Has to be tested before kImageIsSprite: AddImages sets both flags, but the data is still an
    // encoded recipe and must not go through the sprite conversions.
    if (disk.flags & kImagePendingChain) {
        cost = kChainDescriptionBytes;
    } else if (disk.flags & kImageIsSprite) {
        auto* sprite = static_cast<TSprite*>(data);
        // Sprites with this flag are only made absolute; the 555 conversion is applied to the
        // other sprites and to raw tiles.
        if (disk.flags & kImageIsSprite32) {
            Sprite32ToAbsolute(sprite);
        } else {
            SpriteToAbsolute(sprite);
            if (Display555())
                SpriteTo555(sprite);
        }
        cost = int32_t(SpriteBlockSize(sprite)) + kImageIndexRecordSize;
    } else {
        if (Display555())
            TileTo555(static_cast<uint16_t*>(data));
        cost = kTileCost;
    }
    *result = NewImageRecord(disk, data);
    return cost;
}

// The key is the image number. The list is missing from the arguments, so whoever triggers the
// cache must have set m_currentList.
int32_t CImageManager::LoadCallback(int32_t key, void** data, void* user)
{
    TImageRecord* record = nullptr;
    const int32_t cost = static_cast<CImageManager*>(user)->Load(key, &record, false);
    *data = record;
    return cost;
}

// Loads a run with one positioned read followed by continuing ones. Keys 5 to 7 use Read for 5 and
// ReadNext for 6 and 7, so m_recordsRead grows by 3 and m_runsRead by 1. The keys must be taken in
// ascending order, because each ReadNext goes on where the read before it ended.
int32_t CImageManager::LoadRunCallback(int32_t firstKey, int32_t lastKey, int32_t stride, void** firstData,
                                       void* user)
{
    auto* manager = static_cast<CImageManager*>(user);
    int32_t total = 0;
    for (int32_t key = firstKey; key <= lastKey; ++key) {
        TImageRecord* record = nullptr;
        total += manager->Load(key, &record, key != firstKey);
        TIndMemMan::StoreRunData(firstData, stride, key - firstKey, record);
    }
    return total;
}

// Frees the picture but not the TImageRecord around it, unlike FreeImageRecord. The pointer is
// cleared so that the record does not keep a dangling one.
void CImageManager::FreeCallback(void* data, void*)
{
    auto* record = static_cast<TImageRecord*>(data);
    ReleaseSpriteTexture(record->data, 1);
    MemFree(record->data);
    record->data = nullptr;
}

// ---- Requests ----------------------------------------------------------------------

int32_t CImageManager::RequestImage(int32_t image, int32_t list)
{
    List& entry = CheckedList(list);
    // Set before RequestBlock, which can run LoadCallback at once and read from whichever list is
    // current.
    m_currentList = list;
    if (!entry.cache)
        return image;
    CheckImage(image, list);
    return entry.cache->RequestBlock(image);
}

// For a run-time list the slot is the image index, and one outside the vector gives null rather
// than a fatal error.
TImageRecord* CImageManager::GetImage(int32_t slot, int32_t list)
{
    List& entry = CheckedList(list);
    TImageRecord* record = nullptr;
    if (entry.cache)
        record = static_cast<TImageRecord*>(entry.cache->GetBlock(slot));
    else if (slot >= 0 && slot < int32_t(entry.records.size()))
        record = entry.records[size_t(slot)];
    if (!record)
        return nullptr;
    // Chains are merged here and not while loading, so the combiner is needed only when the
    // picture is used. After a failure the flag stays set, and the next GetImage tries again.
    if ((record->flags & kImagePendingChain) && !CombineChain(record)) {
        Warning("Clothing chain couldn't be combined");
        return nullptr;
    }
    return record;
}

// Swaps the recipe for a sprite inside the same record; the size and points stay those given to
// AddImages. The recipe is freed only once the sprite exists, so a failure leaves the record
// unchanged.
bool CImageManager::CombineChain(TImageRecord* record)
{
    const TCombinerRecipe chain = DecodeCombinerRecipe(static_cast<const uint8_t*>(record->data));
    CSpriteCombiner* combiner = g_combinerLookup ? g_combinerLookup(chain.owner) : nullptr;
    if (!combiner)
        return false;
    TSprite* sprite = combiner->CombineRecipeSprite(chain.actionRow, chain.spriteOffsets, chain.x, chain.y);
    if (!sprite)
        return false;
    MemFree(record->data);
    // A merged sprite has not been through the sprite branch of Load, so the display conversion is
    // done here.
    if (Display555())
        SpriteTo555(sprite);
    record->data = sprite;
    record->flags &= ~kImagePendingChain;
    return true;
}

int32_t CImageManager::ReleaseImage(int32_t slot, int32_t list, int32_t freeNow)
{
    TIndMemMan* cache = GetCache(list);
    return cache ? cache->DeAllocBlock(slot, freeNow) : 0;
}

void CImageManager::EndBatchLoad(int32_t list)
{
    List& entry = CheckedList(list);
    // LoadRunCallback reads from the current list, so this has to come before ExecuteRequests.
    m_currentList = list;
    if (entry.cache)
        entry.cache->ExecuteRequests(LoadRunCallback);
}

// A list with file reads the stored record and leaves the cache alone. A run-time list has its
// record rebuilt from the one it holds, and a gap yields size 0 with no points set.
TImageIndexRecord CImageManager::ReadIndexRecord(int32_t image, int32_t list)
{
    List& entry = CheckedList(list);
    CheckImage(image, list);
    if (!entry.file) {
        const TImageRecord* record = entry.records[size_t(image)];
        TImageIndexRecord disk{};
        if (record) {
            disk.width = record->width;
            disk.height = record->height;
            disk.flags = record->flags;
            std::memcpy(disk.box, record->box, sizeof disk.box);
            std::memcpy(disk.points, record->points, sizeof disk.points);
        } else {
            // Bytes of 0xFF make each int16 coordinate -1, the value that stands for a point that
            // is not set.
            std::memset(disk.points, 0xFF, sizeof disk.points);
        }
        return disk;
    }
    uint8_t bytes[kImageIndexRecordSize];
    void* buffer = bytes;
    if (entry.file->ReadRecord(image, &buffer) != 0)
        FatalError("Can't read image %d of list %d", image, list);
    return DecodeImageIndexRecord(bytes);
}

void CImageManager::GetImageSize(int32_t image, int32_t list, int32_t* width, int32_t* height)
{
    const TImageIndexRecord record = ReadIndexRecord(image, list);
    *width = record.width;
    *height = record.height;
}

// Coordinates lie in pairs, so point 2 is read from entries 4 and 5. A point number out of range
// gives (-1, -1) instead of an error.
void CImageManager::GetImagePoint(int32_t image, int32_t list, int32_t* x, int32_t* y, int32_t point)
{
    const TImageIndexRecord record = ReadIndexRecord(image, list);
    const bool known = point >= 0 && point < kImagePointCount;
    *x = known ? record.points[2 * point] : -1;
    *y = known ? record.points[2 * point + 1] : -1;
}

// ---- Adding ---------------------------------------------------------------------------

int32_t CImageManager::AddToFileList(List& entry, int32_t list, const TImageIndexRecord& record, const void* data,
                                     int32_t length)
{
    const int32_t count = entry.file->Count();
    // nextAdd may be stale after FlushList has emptied a memory list, and that does no harm: with
    // nextAdd 5 and a count of 0 the result is 0, and nextAdd becomes 1.
    const int32_t number = FindReusableListNumber(*entry.cache, entry.nextAdd, count);
    entry.nextAdd = number + 1;
    const bool compressed = m_compressed && !entry.inMemory;
    if (WriteImageListEntry(*entry.file, number, record, data, length, compressed) != 0)
        FatalError("Can't write image %d to list %d", number, list);
    return number;
}

// Takes over the record. An index past the end lengthens the list and fills the gap with null
// entries.
int32_t CImageManager::AddToRuntimeList(List& entry, int32_t index, TImageRecord* record)
{
    if (index < 0)
        index = int32_t(entry.records.size());
    if (size_t(index) >= entry.records.size()) {
        // Room grows in steps of 128 entries: when index 130 doesn't fit, the vector reserves (130
        // / 128 + 1) * 128 = 256.
        if (size_t(index) >= entry.records.capacity())
            entry.records.reserve((size_t(index) / kRuntimeGrowth + 1) * kRuntimeGrowth);
        entry.records.resize(size_t(index) + 1, nullptr);
    }
    // The list owns its pictures: one that is replaced goes.
    FreeImageRecord(entry.records[size_t(index)]);
    entry.records[size_t(index)] = record;
    return index;
}

int32_t CImageManager::AddImage(TSprite* sprite, int32_t list, const int16_t* points, int32_t index)
{
    List& entry = CheckedList(list);
    const TImageIndexRecord record = MakeImageIndexRecord(sprite->width, sprite->height, kImageIsSprite, points);
    // The sprite now belongs to the list and is released with MemFree, so the caller must not free
    // it.
    if (!entry.file)
        return AddToRuntimeList(entry, index, NewImageRecord(record, sprite));
    // The sprite is written in relative form, which Load turns back into absolute form. Since the
    // caller keeps the sprite, it is made absolute again right after the write.
    SpriteToRelative(sprite);
    const int32_t number = AddToFileList(entry, list, record, sprite, int32_t(SpriteBlockSize(sprite)));
    SpriteToAbsolute(sprite);
    return number;
}

int32_t CImageManager::AddImages(const TCombinerRecipe* chain, int32_t list, const int16_t* points, int32_t index,
                                 int32_t width, int32_t height)
{
    List& entry = CheckedList(list);
    const TImageIndexRecord record =
        MakeImageIndexRecord(width, height, kImageIsSprite | kImagePendingChain, points);
    uint8_t bytes[kChainDescriptionBytes];
    // Files and run-time lists hold the same encoded form, so CombineChain can decode either.
    EncodeCombinerRecipe(*chain, bytes);
    if (entry.file)
        return AddToFileList(entry, list, record, bytes, kChainDescriptionBytes);
    // Combining frees the description, so the list keeps its own copy.
    void* copy = MEM_ALLOC(kChainDescriptionBytes);
    std::memcpy(copy, bytes, kChainDescriptionBytes);
    return AddToRuntimeList(entry, index, NewImageRecord(record, copy));
}

// ---- Emptying -------------------------------------------------------------------------

void CImageManager::FreeRuntimeRecords(List& entry)
{
    for (TImageRecord*& record : entry.records) {
        FreeImageRecord(record);
        record = nullptr;
    }
    entry.records.clear();
}

// Record pointers obtained from GetImage are invalid afterwards. Images of a list with file can be
// requested again; those of a run-time list are gone and its count drops to 0.
void CImageManager::UnloadList(int32_t list)
{
    List& entry = CheckedList(list);
    if (entry.cache)
        entry.cache->FreeAllBlocks();
    else
        FreeRuntimeRecords(entry);
}

// Does nothing for a list without file, an empty one or one with a block in use. Testing the file
// covers the cache as well, since the constructor creates both or neither.
void CImageManager::FlushList(int32_t list)
{
    List& entry = CheckedList(list);
    if (!entry.file || entry.file->Count() < 1 || entry.cache->AnyBlockInUse())
        return;
    entry.cache->FreeAllBlocks();
    entry.file->Close();
    errno = 0;
    if (entry.file->Open("rb+") != 0)
        FatalError("Error opening file pair(%s,%s):%d", entry.file->GetDataName(), entry.file->GetIndexName(), errno);
}

// 0xE000 sets bits 13 to 15 and 0xC000 bits 14 and 15. The constructor looks at noFileMask first,
// which leaves 13 as the only memory list. The caller owns the result; g_ImageManager is not set
// here.
CImageManager* MakeGameImageManager(int32_t compressed)
{
    auto* manager = compressed ? new CImageManager(kCompressedImageListDataBase, kCompressedImageListIndexBase, 16,
                                                   0xE000, 0xC000, 1)
                               : new CImageManager(kImageListDataBase, kImageListIndexBase, 16, 0xE000, 0xC000, 0);
    manager->SetShortSlots(2, 1);
    return manager;
}
