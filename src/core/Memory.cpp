/*
 * Wraps malloc, realloc and free, and while tracking is on keeps a table of blocks with their
 * size, file and line. AddRecord and DropRecord maintain that table, reusing emptied slots, and
 * MemWriteLog reports what it still holds. The global new and delete operators go through the same
 * functions, so C++ objects are counted and tracked too. Tracking starts switched off.
 */
#include "core/Memory.h"
#include "core/Error.h"
#include "platform/win32/GamePath.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kGrowth = 16384;

// A slot with a null block is free. The table itself comes from plain realloc.
MemTrackRecord* g_records = nullptr;
// Slots used so far, including those emptied since; it does not fall when a block is freed.
int g_count = 0;
int g_capacity = 0;
// The lowest free slot, or g_count when there is no gap.
int g_firstFree = 0;
int32_t g_totalBytes = 0;
int g_tracking = 0;
// Counts MemAlloc calls, tracked or not and even when they fail; MemRealloc does not add to it.
int64_t g_allocations = 0;

void Fill(MemTrackRecord& record, void* block, size_t size, const char* file, int line)
{
    record.block = block;
    record.size = int32_t(size);
    // Copies the name, cut to fit, so the record does not depend on the caller's string. A null
    // name is stored as empty.
    std::snprintf(record.file, sizeof record.file, "%s", file ? file : "");
    record.line = line;
    g_totalBytes += int32_t(size);
}

void AddRecord(void* block, size_t size, const char* file, int line)
{
    // Fills the lowest gap, then looks for the next one. With slots 0 to 3 in use and slot 1
    // emptied, the new block takes slot 1 and g_firstFree moves to 4, so the following block is
    // appended.
    if (g_firstFree < g_count) {
        Fill(g_records[g_firstFree], block, size, file, line);
        while (g_firstFree < g_count && g_records[g_firstFree].block)
            ++g_firstFree;
        return;
    }
    if (g_count == g_capacity) {
        // The table lives outside the tracked heap so tracking never tracks itself.
        auto* grown = static_cast<MemTrackRecord*>(std::realloc(g_records, sizeof(MemTrackRecord) * size_t(g_capacity + kGrowth)));
        // The old table is still valid after a failed realloc. The block just goes unrecorded, and
        // DropRecord later finds no match for it.
        if (!grown)
            return;
        g_records = grown;
        g_capacity += kGrowth;
    }
    Fill(g_records[g_count], block, size, file, line);
    ++g_count;
    g_firstFree = g_count;
}

// Ignores a block it does not find, such as one allocated before tracking began. Callers must not
// pass null, since that would match an emptied slot and subtract its size a second time.
void DropRecord(const void* block)
{
    for (int i = 0; i < g_count; ++i) {
        if (g_records[i].block == block) {
            if (i < g_firstFree)
                g_firstFree = i;
            g_totalBytes -= g_records[i].size;
            g_records[i].block = nullptr;
            return;
        }
    }
}

} // namespace

void* MemAlloc(size_t size, const char* file, int line)
{
    void* block = std::malloc(size);
    ++g_allocations;
    if (g_tracking && block)
        AddRecord(block, size, file, line);
    return block;
}

void* MemRealloc(void* block, size_t size, const char* file, int line)
{
    // Dropped while the old address is still valid; the result is entered as a new record under
    // this caller's file and line.
    if (g_tracking && block)
        DropRecord(block);
    void* moved = std::realloc(block, size);
    if (g_tracking && moved)
        AddRecord(moved, size, file, line);
    return moved;
}

void MemFree(void* block)
{
    if (!block)
        return;
    // The record goes before the memory, as the address may be handed out again after the free.
    if (g_tracking)
        DropRecord(block);
    std::free(block);
}

char* MemCopyText(const char* text, const char* file, int line)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    // The copy includes the terminator, and its owner releases it with MemFree.
    auto* copy = static_cast<char*>(MemAlloc(length + 1, file, line));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The switches change only the flag; records and totals stay as they are.
void MemTrackingOn() { g_tracking = 1; }
void MemTrackingOff() { g_tracking = 0; }
int MemIsTracking() { return g_tracking; }
int32_t MemGetTrackedBytes() { return g_totalBytes; }
int64_t MemAllocCount() { return g_allocations; }

int MemTrackedRecordCount() { return g_count; }

// Emptied slots are returned too, so the reader has to test `block`. The pointer holds until the
// table grows or is released.
const MemTrackRecord* MemTrackedRecord(int index)
{
    return index >= 0 && index < g_count ? &g_records[index] : nullptr;
}

void MemWriteLog(const char* path)
{
    FILE* file = GameFopen(path, "wt");
    if (!file)
        return;
    // Collected with malloc only, so that writing the report does not change the table.
    struct FileTotal {
        const char* name;
        int32_t total;
    };
    // There can be no more distinct files than records, so g_count entries are enough; at least
    // one avoids a zero-size request.
    FileTotal* totals = static_cast<FileTotal*>(std::malloc(sizeof(FileTotal) * size_t(g_count > 0 ? g_count : 1)));
    int distinct = 0;
    std::fprintf(file, "Size,File,Source line\n");
    for (int i = 0; i < g_count; ++i) {
        const MemTrackRecord& record = g_records[i];
        if (!record.block)
            continue;
        std::fprintf(file, "%d,%s,%d\n", record.size, record.file, record.line);
        // Adds up sizes by file name in any case: 100 for a.cpp, 20 for b.cpp and 50 for A.CPP end
        // as a.cpp,150 and b.cpp,20.
        int k = 0;
        while (k < distinct && strcasecmp(totals[k].name, record.file) != 0)
            ++k;
        // The name points into the record, so the table must not move while the totals are in use.
        if (k == distinct)
            totals[distinct++] = {record.file, 0};
        totals[k].total += record.size;
    }
    std::fprintf(file, "File,Total size allocated\n");
    for (int k = 0; k < distinct; ++k)
        std::fprintf(file, "%s,%d\n", totals[k].name, totals[k].total);
    std::free(totals);
    std::fclose(file);
}

int MemTrackRelease()
{
    // Frees only the table, not the blocks it lists. Null pointer and zero capacity let a later
    // AddRecord start afresh.
    std::free(g_records);
    g_records = nullptr;
    g_count = g_capacity = g_firstFree = 0;
    g_totalBytes = 0;
    g_tracking = 0;
    return 0;
}

// The global operators go through the tracked allocator. A failed `new` never
// hands back null: the program stops with a message naming the size.
void* operator new(size_t size)
{
    // A zero size becomes 1, because malloc(0) may return null and would look like a failure.
    void* block = MemAlloc(size ? size : 1, "Unknown", -1);
    if (!block)
        FatalError("Out of memory: %zu bytes could not be allocated", size);
    return block;
}

void* operator new[](size_t size)
{
    return operator new(size);
}

// Unlike the plain form, this one reports failure by returning null.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return MemAlloc(size ? size : 1, "Unknown", -1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return MemAlloc(size ? size : 1, "Unknown", -1);
}

// Every form of delete ends in MemFree, matching the malloc behind every form of new; the size
// argument is not needed.
void operator delete(void* block) noexcept { MemFree(block); }
void operator delete[](void* block) noexcept { MemFree(block); }
void operator delete(void* block, size_t) noexcept { MemFree(block); }
void operator delete[](void* block, size_t) noexcept { MemFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { MemFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { MemFree(block); }
