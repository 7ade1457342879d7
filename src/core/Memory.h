// The tracked allocator: every block carries the source file and line of its
// request, and an optional table of live blocks gives the allocation report.
#pragma once

#include <cstddef>
#include <cstdint>

void* MemAlloc(size_t size, const char* file, int line);
void* MemRealloc(void* block, size_t size, const char* file, int line);
void MemFree(void* block);

#define MEM_ALLOC(size) MemAlloc((size), __FILE__, __LINE__)
#define MEM_REALLOC(block, size) MemRealloc((block), (size), __FILE__, __LINE__)

// A copy of the text with its terminator in a tracked block; null for null.
char* MemCopyText(const char* text, const char* file, int line);
#define MEM_COPY_TEXT(text) MemCopyText((text), __FILE__, __LINE__)

void MemTrackingOn();
void MemTrackingOff();
int MemIsTracking();
int32_t MemGetTrackedBytes();
// Calls of MemAlloc (and so of `new`) since the program started.
int64_t MemAllocCount();
void MemWriteLog(const char* path);
int MemTrackRelease();

// One entry of the tracking table, for inspection.
struct MemTrackRecord {
    const void* block; // null for a free record
    int32_t size;
    char file[128];
    int32_t line;
};

// Records in use or freed so far (a high-water mark), and record i of them.
int MemTrackedRecordCount();
const MemTrackRecord* MemTrackedRecord(int index);
