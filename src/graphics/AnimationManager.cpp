/*
 * Serves animations from numbered lists, each pairing a record file with a cache of decoded
 * records. A request goes to the list's cache, which calls back into the manager to read and
 * decode a missing record; the frames' images are then requested from the image manager and their
 * slots noted in the frames. Batches queue animations first and their images second. The callbacks
 * receive only an animation key, so the current list is shared state that must be set before a
 * cache may load. New animations are written to the files, not put into the cache.
 */
#include "graphics/AnimationManager.h"

#include "core/Error.h"
#include "core/IndMemMan.h"
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"

#include <cerrno>
#include <cstring>

// The constructor does not set this; the destructor clears it if it still points to the manager
// being destroyed.
CAnimationManager* g_AnimationManager = nullptr;

namespace {

constexpr int32_t kCacheGrowth = 256;
constexpr int32_t kBatchQueueSize = 256;
constexpr int kNameSize = 512;


} // namespace

CAnimationManager::CAnimationManager(const char* dataBase, const char* indexBase, CImageManager* images,
                                     int32_t listCount, uint32_t ramMask)
    : m_dataBase(dataBase ? dataBase : ""), m_indexBase(indexBase ? indexBase : ""), m_images(images),
      m_lists(size_t(listCount > 0 ? listCount : 0)),
      m_imageBatchBegun(size_t(images ? images->ListCount() : 0), 0)
{
    for (int32_t n = 0; n < ListCount(); ++n) {
        List& entry = m_lists[size_t(n)];
        // The bound on `n` keeps the shift within 32 bits, so lists from 32 up are always disk
        // lists.
        const bool inMemory = n < 32 && (ramMask & (1u << n)) != 0;
        char dataName[kNameSize];
        char indexName[kNameSize];
        FormatAnimationListNames(m_dataBase.c_str(), m_indexBase.c_str(), n, dataName, indexName, kNameSize);
        // Disk lists hold their index in memory: a load reads only the data.
        if (inMemory)
            entry.file = std::make_unique<TRamFile>(kAnimationIndexRecordSize, kAnimationOffsetPosition);
        else
            entry.file = std::make_unique<TIndexFile>(dataName, indexName, kAnimationIndexRecordSize,
                                                      kAnimationOffsetPosition, 1);
        // Cleared so that the error message cannot report a value left by an earlier call.
        errno = 0;
        if (entry.file->Open("rb") != 0)
            FatalError("Error opening file pair(%s,%s):%d", dataName, indexName, errno);
        const int32_t count = entry.file->Count();
        entry.cache = std::make_unique<TIndMemMan>(count, kCacheGrowth, LoadCallback, FreeCallback,
                                                   inMemory ? 0 : count);
        // The callbacks are static and find the manager through this pointer, so it must be set
        // before the first request.
        entry.cache->SetUserData(this);
    }
}

CAnimationManager::~CAnimationManager()
{
    for (List& entry : m_lists) {
        // The cache goes before the file object that its loads read from.
        entry.file->Close();
        entry.cache.reset();
        entry.file.reset();
    }
    if (g_AnimationManager == this)
        g_AnimationManager = nullptr;
}

CAnimationManager::List& CAnimationManager::CheckedList(int32_t list)
{
    // The indexing below relies on `FatalError` not returning, as do the other checks here.
    if (list < 0 || list >= ListCount())
        FatalError("Animation list %d out of range", list);
    return m_lists[size_t(list)];
}

int32_t CAnimationManager::GetAnimationCount(int32_t list)
{
    return CheckedList(list).file->Count();
}

TIndMemMan* CAnimationManager::GetCache(int32_t list)
{
    return CheckedList(list).cache.get();
}

TIndexFile* CAnimationManager::GetFile(int32_t list)
{
    return CheckedList(list).file.get();
}

void CAnimationManager::SetNextAdd(int32_t list, int32_t next)
{
    // Sets where `StoreAnimation` starts looking for a number it can reuse.
    CheckedList(list).nextAdd = next;
}

// ---- Loading ------------------------------------------------------------------------

int32_t CAnimationManager::Load(int32_t animation, TAnimationRecord** result, bool sequential)
{
    // The list comes from `m_currentList`, not from a parameter. Whoever triggers a load must have
    // set it, or the record is read from another list's file.
    List& entry = CheckedList(m_currentList);
    if (animation < 0 || animation >= entry.file->Count())
        FatalError("Animation %d out of range", animation);
    uint8_t bytes[kAnimationIndexRecordSize];
    // The index record is read into the local buffer, while the table pointer starts out null and
    // the block it receives is freed here.
    void* recordBuffer = bytes;
    void* table = nullptr;
    const int32_t length = sequential ? entry.file->ReadNext(animation, &recordBuffer, &table)
                                      : entry.file->Read(animation, &recordBuffer, &table);
    if (length < 0)
        FatalError("Can't read animation %d of list %d", animation, m_currentList);
    ++m_recordsRead;
    const TAnimationIndexRecord disk = DecodeAnimationIndexRecord(bytes);
    const int32_t imageLists = m_images ? m_images->ListCount() : 0;
    // The data must be exactly the frame table: 3 frames need 96 bytes. The product is taken in 64
    // bits, since 134217728 frames would wrap to 0 in 32 bits and pass as an empty table. Without
    // an image manager there are no image lists, so every record fails here.
    if (disk.frameCount < 0 || int64_t(disk.frameCount) * kAnimationFrameSize != length || disk.imageList < 0
        || disk.imageList >= imageLists) {
        MemFree(table);
        FatalError("Damaged animation %d in list %d", animation, m_currentList);
    }
    auto* record = static_cast<TAnimationRecord*>(MEM_ALLOC(sizeof(TAnimationRecord)));
    record->imageList = disk.imageList;
    record->frameCount = disk.frameCount;
    record->frameNumber = disk.frameNumber;
    // An animation without frames keeps this null pointer.
    record->frames = nullptr;
    if (disk.frameCount > 0) {
        record->frames = static_cast<TAnimationFrame*>(MEM_ALLOC(size_t(disk.frameCount) * sizeof(TAnimationFrame)));
        DecodeAnimationFrames(static_cast<const uint8_t*>(table), disk.frameCount, record->frames);
    }
    MemFree(table);
    *result = record;
    // The cost told to the cache is the stored size, table plus index record: 112 bytes for 3
    // frames.
    return disk.frameCount * kAnimationFrameSize + kAnimationIndexRecordSize;
}

int32_t CAnimationManager::LoadCallback(int32_t key, void** data, void* user)
{
    // Loads one record by a positioned read, for requests made outside a batch run.
    TAnimationRecord* record = nullptr;
    const int32_t cost = static_cast<CAnimationManager*>(user)->Load(key, &record, false);
    *data = record;
    return cost;
}

int32_t CAnimationManager::LoadRunCallback(int32_t firstKey, int32_t lastKey, int32_t stride, void** firstData,
                                           void* user)
{
    auto* manager = static_cast<CAnimationManager*>(user);
    int32_t total = 0;
    // Both ends of the run are included. The first key is read by position and the rest with
    // `ReadNext`, so the keys must be loaded in ascending order without gaps.
    for (int32_t key = firstKey; key <= lastKey; ++key) {
        TAnimationRecord* record = nullptr;
        total += manager->Load(key, &record, key != firstKey);
        // The cache's data pointers lie `stride` apart, and the distance from the first key
        // selects the one to fill.
        TIndMemMan::StoreRunData(firstData, stride, key - firstKey, record);
    }
    return total;
}

void CAnimationManager::FreeCallback(void* data, void*)
{
    // The frame images are their holders' to release.
    auto* record = static_cast<TAnimationRecord*>(data);
    // Only the frame table is freed here, not the record block itself. Clearing the pointer keeps
    // the record from naming freed memory.
    MemFree(record->frames);
    record->frames = nullptr;
}

// ---- Requests -------------------------------------------------------------------------

int32_t CAnimationManager::RequestAnimation(int32_t animation, int32_t list, int32_t loadImages)
{
    List& entry = CheckedList(list);
    // Must come before `RequestBlock`, which may call `Load` for a record that is not cached.
    m_currentList = list;
    if (animation < 0 || animation >= entry.file->Count())
        FatalError("Animation %d out of range", animation);
    const int32_t slot = entry.cache->RequestBlock(animation);
    // The images are requested even when the record was already cached, so each such request needs
    // its own `ReleaseAnimationImages`.
    if (loadImages)
        LoadAnimationImages(GetAnimation(slot, list));
    return slot;
}

int32_t CAnimationManager::ReleaseAnimation(int32_t slot, int32_t list, int32_t freeNow)
{
    // Releases the record only. Images loaded with it have to be released first, while the record
    // can still be reached through its slot.
    return CheckedList(list).cache->DeAllocBlock(slot, freeNow);
}

TAnimationRecord* CAnimationManager::GetAnimation(int32_t slot, int32_t list)
{
    // Takes the cache slot returned by `RequestAnimation`, not the animation number.
    return static_cast<TAnimationRecord*>(CheckedList(list).cache->GetBlock(slot));
}

void CAnimationManager::CheckFrameImage(const TAnimationFrame& frame, int32_t imageList, int32_t animationSlot)
{
    // Checked before an image is requested, as frame tables come from files. A negative animation
    // slot means it is not known and selects the message without a number.
    if (frame.image < 0 || frame.image >= m_images->GetImageCount(imageList)) {
        if (animationSlot < 0)
            FatalError("Requested image out of bounds for animation");
        FatalError("Requested image out of bounds for animation %d", animationSlot);
    }
}

void CAnimationManager::LoadAnimationImages(TAnimationRecord* record)
{
    if (!record)
        return;
    const int32_t list = record->imageList;
    m_images->SetCurrentList(list);
    TIndMemMan* cache = m_images->GetCache(list);
    // The queue is sized to hold every frame of this one animation. If the cache does not begin a
    // batch, the images are requested one at a time below.
    const bool begun = cache && cache->BeginRequests(record->frameCount, nullptr);
    for (int32_t i = 0; i < record->frameCount; ++i) {
        TAnimationFrame& frame = record->frames[i];
        CheckFrameImage(frame, list, -1);
        if (!cache) {
            // Without a cache the image number itself serves as the slot, which `GetFrame` passes
            // to `GetImage` in the same way.
            frame.slot = frame.image;
        } else if (begun) {
            // A 16-bit slot fills only the low half.
            frame.slot = 0;
            // The queue gets the address of the field, so the frame table must stay in place until
            // the batch ends, and the slot is not usable before then.
            cache->QueueRequest(&frame.slot, frame.image);
        } else {
            frame.slot = m_images->RequestImage(frame.image, list);
        }
    }
    if (begun)
        m_images->EndBatchLoad(list);
}

void CAnimationManager::ReleaseAnimationImages(TAnimationRecord* record, int32_t freeNow)
{
    if (!record)
        return;
    TIndMemMan* cache = m_images->GetCache(record->imageList);
    // Without a cache the slots are plain image numbers, and there is nothing to release.
    if (!cache)
        return;
    for (int32_t i = 0; i < record->frameCount; ++i)
        if (record->frames[i].slot != -1)
            cache->DeAllocBlock(record->frames[i].slot, freeNow);
}

TImageRecord* CAnimationManager::GetFrame(int32_t slot, int32_t frame, int32_t list)
{
    // Two lookups: the animation slot leads to the record, then the frame's slot leads to the
    // image. The second uses the image list named in the record, as `list` only selects the
    // animation list.
    TAnimationRecord* record = GetAnimation(slot, list);
    if (!record)
        FatalError("Unallocated animation requested");
    if (frame < 0 || frame >= record->frameCount)
        FatalError("Out of bounds frame requested");
    if (record->frames[frame].slot == -1)
        FatalError("Unallocated frame requested");
    return m_images->GetImage(record->frames[frame].slot, record->imageList);
}

// ---- Batches ----------------------------------------------------------------------------

bool CAnimationManager::BeginBatchLoad(int32_t list, int32_t loadImages)
{
    List& entry = CheckedList(list);
    // `QueueFrameImages` reads this list and the flags below, so no other list may be requested
    // between the beginning and end of a batch.
    m_currentList = list;
    m_loadImages = loadImages;
    std::fill(m_imageBatchBegun.begin(), m_imageBatchBegun.end(), 0);
    // With images wanted, the cache gets a callback that queues each animation's frame images. The
    // caller then queues its animations on this cache and finishes with `EndBatchLoad`.
    return entry.cache->BeginRequests(kBatchQueueSize, loadImages ? QueueFrameImages : nullptr);
}

void CAnimationManager::QueueFrameImages(int32_t slot, void* user)
{
    auto* manager = static_cast<CAnimationManager*>(user);
    TAnimationRecord* record = manager->GetAnimation(slot, manager->m_currentList);
    if (!record)
        return;
    const int32_t list = record->imageList;
    TIndMemMan* cache = manager->m_images->GetCache(list);
    // An image list's batch is begun by the first animation that uses it; the flag stops later
    // ones from beginning it again and tells `EndBatchLoad` which lists to finish.
    if (cache && !manager->m_imageBatchBegun[size_t(list)]) {
        manager->m_imageBatchBegun[size_t(list)] = 1;
        cache->BeginRequests(kBatchQueueSize, nullptr);
    }
    for (int32_t i = 0; i < record->frameCount; ++i) {
        TAnimationFrame& frame = record->frames[i];
        manager->CheckFrameImage(frame, list, slot);
        if (cache) {
            // Zeroed for the same reason as in `LoadAnimationImages`: the queued write may fill
            // only half of the field.
            frame.slot = 0;
            cache->QueueRequest(&frame.slot, frame.image);
        } else {
            frame.slot = frame.image;
        }
    }
}

void CAnimationManager::EndBatchLoad(int32_t list)
{
    List& entry = CheckedList(list);
    m_currentList = list;
    // The animations must be loaded first, because their frames name the images to queue. Only
    // after this are the image batches complete and ready to be ended.
    entry.cache->ExecuteRequests(LoadRunCallback);
    if (!m_loadImages)
        return;
    for (size_t imageList = 0; imageList < m_imageBatchBegun.size(); ++imageList) {
        if (m_imageBatchBegun[imageList])
            m_images->EndBatchLoad(int32_t(imageList));
        m_imageBatchBegun[imageList] = 0;
    }
    // Cleared so that an `EndBatchLoad` without a new beginning does not go through the image
    // lists.
    m_loadImages = 0;
}

// ---- Adding ---------------------------------------------------------------------------------

int32_t CAnimationManager::StoreAnimation(int32_t list, int32_t imageList, const std::vector<TAnimationFrame>& frames)
{
    List& entry = CheckedList(list);
    // The search starts at the list's next-add position and is given the file's record count.
    // Moving the position past the chosen number makes the following add continue from there.
    const int32_t number = FindReusableListNumber(*entry.cache, entry.nextAdd, entry.file->Count());
    entry.nextAdd = number + 1;
    // The table offset is left at 0, since the record file maintains it.
    const TAnimationIndexRecord record{imageList, int32_t(frames.size()), 0, 0};
    if (WriteAnimationListEntry(*entry.file, number, record, frames.data(), int32_t(frames.size())) != 0)
        FatalError("Can't write animation %d to list %d", number, list);
    return number;
}

int32_t CAnimationManager::AddGeneratedAnimation(TSprite* const* sprites, int32_t count, const int32_t* offsets1,
                                                 const int32_t* offsets2, int32_t animationList, int32_t imageList,
                                                 const int16_t* shorts1, const int16_t* shorts2,
                                                 const int16_t* points)
{
    // Checks the list before the loop, so a bad number stops the call before images have been
    // added for an animation that cannot be stored.
    CheckedList(animationList);
    std::vector<TAnimationFrame> frames(static_cast<size_t>(count > 0 ? count : 0));
    for (size_t i = 0; i < frames.size(); ++i) {
        TSprite* sprite = sprites[i];
        TAnimationFrame& frame = frames[i];
        // Leaves the slot and the unused field at 0, as stored tables expect.
        frame = TAnimationFrame{};
        frame.width = sprite->width;
        frame.height = sprite->height;
        // Each frame owns `2 * kImagePointCount` consecutive shorts in `points`, so frame 2 starts
        // at `4 * kImagePointCount`. The optional arrays may be null, which stores zeros for their
        // fields.
        frame.image = m_images->AddImage(sprite, imageList, points ? points + 2 * kImagePointCount * i : nullptr, -1);
        frame.offset1 = offsets1 ? offsets1[i] : 0;
        frame.offset2 = offsets2 ? offsets2[i] : 0;
        frame.short1 = shorts1 ? shorts1[i] : int16_t(0);
        frame.short2 = shorts2 ? shorts2[i] : int16_t(0);
    }
    return StoreAnimation(animationList, imageList, frames);
}

int32_t CAnimationManager::AddCombinedAnimation(const TCombinerRecipe* chains, int32_t count, const int32_t* offsets1,
                                                const int32_t* offsets2, int32_t animationList, int32_t imageList,
                                                const int16_t* shorts1, const int16_t* shorts2,
                                                const int16_t* points, const int32_t* widths, const int32_t* heights)
{
    CheckedList(animationList);
    std::vector<TAnimationFrame> frames(static_cast<size_t>(count > 0 ? count : 0));
    for (size_t i = 0; i < frames.size(); ++i) {
        TAnimationFrame& frame = frames[i];
        frame = TAnimationFrame{};
        // The sizes come from the caller because a frame here is a recipe chain, not a finished
        // sprite. Unlike the offsets and shorts, both size arrays are required whenever there are
        // frames.
        frame.width = widths[i];
        frame.height = heights[i];
        frame.image = m_images->AddImages(&chains[i], imageList,
                                          points ? points + 2 * kImagePointCount * i : nullptr, -1, widths[i],
                                          heights[i]);
        frame.offset1 = offsets1 ? offsets1[i] : 0;
        frame.offset2 = offsets2 ? offsets2[i] : 0;
        frame.short1 = shorts1 ? shorts1[i] : int16_t(0);
        frame.short2 = shorts2 ? shorts2[i] : int16_t(0);
    }
    return StoreAnimation(animationList, imageList, frames);
}

int32_t CAnimationManager::CloneAnimation(int32_t animation, int32_t sourceList, int32_t targetList)
{
    List& target = CheckedList(targetList);
    // Only the frame table is needed, so no images are loaded. The copy keeps the source's image
    // list and image numbers, so both animations share the same images.
    const int32_t slot = RequestAnimation(animation, sourceList, 0);
    const TAnimationRecord* source = GetAnimation(slot, sourceList);
    std::vector<TAnimationFrame> frames(source->frames, source->frames + source->frameCount);
    // A stored table names no loaded images.
    for (TAnimationFrame& frame : frames)
        frame.slot = 0;
    // The frame number is half the count, rounded down: 9 frames give 4.
    const TAnimationIndexRecord record{source->imageList, source->frameCount, 0, source->frameCount / 2};
    // Taken before the write: index -1 appends, so the old count is the new animation's number.
    const int32_t number = target.file->Count();
    if (WriteAnimationListEntry(*target.file, -1, record, frames.data(), int32_t(frames.size())) != 0)
        FatalError("Can't write animation %d to list %d", number, targetList);
    // Released only now, because `source` points into the cache and is read up to the record
    // above.
    ReleaseAnimation(slot, sourceList, 0);
    return number;
}

void CAnimationManager::FlushList(int32_t list)
{
    List& entry = CheckedList(list);
    // A block in use keeps the whole list as it is, since freeing it would leave its holder with a
    // dead record.
    if (entry.file->Count() < 1 || entry.cache->AnyBlockInUse())
        return;
    // Emptying the cache makes later requests read the reopened files instead of old records. The
    // new mode allows reading and writing, where the constructor opened for reading only.
    entry.cache->FreeAllBlocks();
    entry.file->Close();
    errno = 0;
    if (entry.file->Open("rb+") != 0)
        FatalError("Error opening file pair(%s,%s):%d", entry.file->GetDataName(), entry.file->GetIndexName(), errno);
}

CAnimationManager* MakeGameAnimationManager(CImageManager* images)
{
    // The caller owns the manager and has to set `g_AnimationManager` itself if it wants it there.
    // Of the ten lists, mask 0x380 has bits 7, 8 and 9 set, so those three use a `TRamFile`.
    return new CAnimationManager(kAnimationListDataBase, kAnimationListIndexBase, images, 10, 0x380);
}
