// Allocation helpers of the Huffman coder: blocks carry a 4-byte size prefix
// and are counted; a failed request ends the program with exit code 1.
#pragma once

#include <cstddef>

void* IL_malloc(size_t size);
// count × size zeroed bytes.
void* IL_calloc(size_t count, size_t size);
// Frees a block of IL_malloc or IL_calloc (null is ignored).
void IL_free(void* block);

// Calls made so far, and the bytes and blocks currently allocated.
struct ILAllocCounts {
    long calls = 0;
    long bytes = 0;
    long chunks = 0;
};
ILAllocCounts IL_Counts();
