// The image manager: numbered lists of pictures, loaded on demand from their
// list files into one block cache per list and kept after release until the
// slot is reused, plus run-time lists that hold pictures the program makes.
//
// Calling order: RequestImage (which makes the list current, since the
// cache's loader only learns the image number), GetImage with the returned
// slot, draw, ReleaseImage. Lists of three kinds:
//   - disk lists: a file pair on disk and a cache that maps image i to slot i;
//   - memory lists: an in-memory record file with a cache (pictures added at
//     run time that live while used);
//   - lists without file: pictures held directly; the slot is the image index.
#pragma once

#include "graphics/ImageListFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TIndexFile;
class TIndMemMan;
class CSpriteCombiner;
struct TSprite;

// An image as callers see it: the index record without its data offset and
// with the loaded data. Lives in memory only.
struct TImageRecord {
    int32_t width;
    int32_t height;
    // The sprite, the raw tile, or the encoded chain description.
    void* data;
    int32_t flags;
    int32_t box[4];
    int16_t points[2 * kImagePointCount];

    TSprite* Sprite() const { return static_cast<TSprite*>(data); }
};

// The agents hand the image manager the combiner of an agent so that pending
// clothing chains can be merged; null when the agent or its combiner is gone.
using ClothingCombinerLookup = CSpriteCombiner* (*)(int32_t agent);
ClothingCombinerLookup SetClothingCombinerLookup(ClothingCombinerLookup lookup);

// The first number from `from` on, below `count`, whose block the cache
// neither holds nor keeps: a number of a list that may be overwritten by an
// added picture or animation; `count` (append) when there is none.
int32_t FindReusableListNumber(const TIndMemMan& cache, int32_t from, int32_t count);

class CImageManager {
public:
    // Opens every list: bit n of noFileMask gives list n neither file nor
    // cache, bit n of ramMask an in-memory file. A disk list whose files do
    // not open ends the program.
    CImageManager(const char* dataBase, const char* indexBase, int32_t listCount, uint32_t ramMask,
                  uint32_t noFileMask, int32_t compressed);
    ~CImageManager();
    CImageManager(const CImageManager&) = delete;
    CImageManager& operator=(const CImageManager&) = delete;

    // The cache slot of the image, loaded when needed; the image index
    // itself for a list without cache. Out-of-range numbers are fatal.
    int32_t RequestImage(int32_t image, int32_t list);
    // The image in the slot, or null (nothing there, or a clothing chain that
    // could not be combined).
    TImageRecord* GetImage(int32_t slot, int32_t list);
    // Drops one reference; the image stays loaded until its slot is reused,
    // or goes at once with freeNow. Nothing for a list without cache.
    int32_t ReleaseImage(int32_t slot, int32_t list, int32_t freeNow = 0);
    // From the index record, without loading the data.
    void GetImageSize(int32_t image, int32_t list, int32_t* width, int32_t* height);
    // Point 0 to 5 from the index record; (-1, -1) when not set.
    void GetImagePoint(int32_t image, int32_t list, int32_t* x, int32_t* y, int32_t point);
    // Loads every image queued on the list's cache (BeginRequests,
    // QueueRequest) in runs of consecutive records.
    void EndBatchLoad(int32_t list);

    // Adds a picture: written into a list with file (the caller keeps the
    // sprite) or taken over by a list without file. `points` holds six x, y
    // pairs or is null; index -1 appends (lists without file only; lists with
    // file choose the number). Returns the image index.
    int32_t AddImage(TSprite* sprite, int32_t list, const int16_t* points, int32_t index);
    // Adds a pending clothing chain of the given size (the description is
    // copied).
    int32_t AddImages(const TCombinerRecipe* chain, int32_t list, const int16_t* points, int32_t index, int32_t width,
                      int32_t height);
    // Frees every loaded image of the list, held or not.
    void UnloadList(int32_t list);
    // When no image of the list is held: frees them all and reopens the
    // list's file, which empties a memory list.
    void FlushList(int32_t list);

    // Record and data of an image of a list with file (-1: the current
    // list); the data in a new MemAlloc'd block unless *data is given. The
    // data length; a file that cannot be read is fatal. ReadImages reads
    // the data from where the previous read ended (runs of records).
    int32_t ReadImage(int32_t image, TImageIndexRecord* record, void** data, int32_t list);
    int32_t ReadImages(int32_t image, TImageIndexRecord* record, void** data, int32_t list);

    int32_t ListCount() const { return int32_t(m_lists.size()); }
    // Images of the list: its file's records, or the run-time count.
    int32_t GetImageCount(int32_t list);
    // Null for a list without cache.
    TIndMemMan* GetCache(int32_t list);
    TIndexFile* GetFile(int32_t list);
    void SetCurrentList(int32_t list);
    int32_t CurrentList() const { return m_currentList; }
    // Batched requests of the list store their slots as int16.
    void SetShortSlots(int32_t list, int32_t shortSlots);
    bool IsCompressed() const { return m_compressed != 0; }

    // Records read from list files so far, and how many of those reads began
    // a run (a read at a new place in the data file).
    int64_t RecordsRead() const { return m_recordsRead; }
    int64_t RunsRead() const { return m_runsRead; }

private:
    struct List {
        std::unique_ptr<TIndexFile> file;
        std::unique_ptr<TIndMemMan> cache;
        int32_t nextAdd = 0;
        bool inMemory = false;
        // Lists without file.
        std::vector<TImageRecord*> records;
    };

    static int32_t LoadCallback(int32_t key, void** data, void* user);
    static int32_t LoadRunCallback(int32_t firstKey, int32_t lastKey, int32_t stride, void** firstData, void* user);
    static void FreeCallback(void* data, void* user);

    List& CheckedList(int32_t list);
    void CheckImage(int32_t image, int32_t list);
    int32_t Read(int32_t image, TImageIndexRecord* record, void** data, int32_t list, bool sequential);
    // One image loaded as a new TImageRecord; its cost in bytes.
    int32_t Load(int32_t image, TImageRecord** result, bool sequential);
    TImageIndexRecord ReadIndexRecord(int32_t image, int32_t list);
    int32_t AddToFileList(List& entry, int32_t list, const TImageIndexRecord& record, const void* data,
                          int32_t length);
    int32_t AddToRuntimeList(List& entry, int32_t index, TImageRecord* record);
    void FreeRuntimeRecords(List& entry);
    // Merges a pending chain into a sprite; false when it cannot be.
    bool CombineChain(TImageRecord* record);

    std::string m_dataBase;
    std::string m_indexBase;
    std::vector<List> m_lists;
    int32_t m_compressed = 0;
    int32_t m_currentList = 0;
    int64_t m_recordsRead = 0;
    int64_t m_runsRead = 0;
};

// The game's manager: 16 lists (13 in memory, 14 and 15 without file) over
// the plain or compressed base names; list 2 reports 16-bit batch slots.
CImageManager* MakeGameImageManager(int32_t compressed);

extern CImageManager* g_ImageManager;
