// The animation manager: numbered lists of animations, each a sequence of
// frames naming images of one image list. Animations load on demand into one
// block cache per list like images do; asking with "load images" also
// requests every frame image, and batches read the frames of many
// animations in runs of consecutive image records.
#pragma once

#include "graphics/AnimationListFormat.h"
#include "graphics/ImageListFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CImageManager;
class TIndexFile;
class TIndMemMan;
struct TImageRecord;
struct TSprite;

// An animation as held in its cache: the frame table is its own block.
struct TAnimationRecord {
    int32_t imageList;
    int32_t frameCount;
    int32_t frameNumber;
    TAnimationFrame* frames;
};

class CAnimationManager {
public:
    // Opens every list: bit n of ramMask gives list n an in-memory file, the
    // others their file pair on disk, which must open.
    CAnimationManager(const char* dataBase, const char* indexBase, CImageManager* images, int32_t listCount,
                      uint32_t ramMask);
    ~CAnimationManager();
    CAnimationManager(const CAnimationManager&) = delete;
    CAnimationManager& operator=(const CAnimationManager&) = delete;

    // The cache slot of the animation; with loadImages every frame image is
    // requested too (and must be released with ReleaseAnimationImages).
    int32_t RequestAnimation(int32_t animation, int32_t list, int32_t loadImages);
    int32_t ReleaseAnimation(int32_t slot, int32_t list, int32_t freeNow);
    void LoadAnimationImages(TAnimationRecord* record);
    void ReleaseAnimationImages(TAnimationRecord* record, int32_t freeNow);
    // The record in the slot, or null.
    TAnimationRecord* GetAnimation(int32_t slot, int32_t list);
    // The frame's image; a frame outside the animation or one whose image
    // was never requested is fatal.
    TImageRecord* GetFrame(int32_t slot, int32_t frame, int32_t list);

    // Requests queued on the list's cache (GetCache(list)->QueueRequest)
    // between these two load together, and with loadImages so do their
    // frame images, one batch per image list.
    bool BeginBatchLoad(int32_t list, int32_t loadImages);
    void EndBatchLoad(int32_t list);

    // A new animation of `count` frames whose images are the sprites, added
    // to `imageList` (which keeps copies when it has a file and takes the
    // sprites over otherwise). Every per-frame array may be null (zeros);
    // points holds six x, y pairs per frame. Returns its number.
    int32_t AddGeneratedAnimation(TSprite* const* sprites, int32_t count, const int32_t* offsets1,
                                  const int32_t* offsets2, int32_t animationList, int32_t imageList,
                                  const int16_t* shorts1, const int16_t* shorts2, const int16_t* points);
    // The same with pending clothing chains of the given sizes as images.
    int32_t AddCombinedAnimation(const TCombinerRecipe* chains, int32_t count, const int32_t* offsets1,
                                 const int32_t* offsets2, int32_t animationList, int32_t imageList,
                                 const int16_t* shorts1, const int16_t* shorts2, const int16_t* points,
                                 const int32_t* widths, const int32_t* heights);
    // A copy appended to the target list, with frame number = count / 2.
    int32_t CloneAnimation(int32_t animation, int32_t sourceList, int32_t targetList);
    // When no animation of the list is held: frees them all and reopens the
    // list's file, which empties a memory list.
    void FlushList(int32_t list);

    int32_t ListCount() const { return int32_t(m_lists.size()); }
    int32_t GetAnimationCount(int32_t list);
    TIndMemMan* GetCache(int32_t list);
    TIndexFile* GetFile(int32_t list);
    // Where the search for a reusable number starts when adding.
    void SetNextAdd(int32_t list, int32_t next);
    CImageManager* Images() const { return m_images; }

    // Animation records read from list files so far.
    int64_t RecordsRead() const { return m_recordsRead; }

private:
    struct List {
        std::unique_ptr<TIndexFile> file;
        std::unique_ptr<TIndMemMan> cache;
        int32_t nextAdd = 0;
    };

    static int32_t LoadCallback(int32_t key, void** data, void* user);
    static int32_t LoadRunCallback(int32_t firstKey, int32_t lastKey, int32_t stride, void** firstData, void* user);
    static void FreeCallback(void* data, void* user);
    static void QueueFrameImages(int32_t slot, void* user);

    List& CheckedList(int32_t list);
    int32_t Load(int32_t animation, TAnimationRecord** result, bool sequential);
    void CheckFrameImage(const TAnimationFrame& frame, int32_t imageList, int32_t animationSlot);
    // Writes the frames as a new animation of the list; its number.
    int32_t StoreAnimation(int32_t list, int32_t imageList, const std::vector<TAnimationFrame>& frames);

    std::string m_dataBase;
    std::string m_indexBase;
    CImageManager* m_images;
    std::vector<List> m_lists;
    int32_t m_currentList = 0;
    int32_t m_loadImages = 0;
    // Image lists on which the running batch has begun a batch.
    std::vector<uint8_t> m_imageBatchBegun;
    int64_t m_recordsRead = 0;
};

// The game's manager over the image manager: 10 lists, 7 to 9 in memory.
CAnimationManager* MakeGameAnimationManager(CImageManager* images);

extern CAnimationManager* g_AnimationManager;
