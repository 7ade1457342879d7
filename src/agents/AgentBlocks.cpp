#include "agents/AgentBlocks.h"

#include "core/Error.h"
#include "core/Memory.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KEL_AGENT_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEL_AGENT_BLOCKS_ASAN 1
#endif
#endif
#if defined(KEL_AGENT_BLOCKS_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kBlockGranule = 64;
constexpr int kBlocksPerSlab = 32;
constexpr int kSizeLists = 16;

struct TWaitingBlock {
    TWaitingBlock* next;
};

struct TBlockSizeList {
    size_t size;
    TWaitingBlock* head;
};

// Each slab begins with the link to the one made before, so every slab stays
// reachable; the blocks follow one granule in.
struct TBlockSlab {
    TBlockSlab* previous;
};
static_assert(sizeof(TBlockSlab) <= kBlockGranule);
static_assert(kBlockGranule % alignof(std::max_align_t) == 0);

TBlockSizeList g_sizeLists[kSizeLists];
int g_sizeListCount = 0;
TBlockSlab* g_slabs = nullptr;
TAgentBlockCounts g_blockCounts;

// A waiting block is poisoned for the address sanitizer, so that a use of a
// deleted agent is still caught.
void PoisonBlock([[maybe_unused]] void* block, [[maybe_unused]] size_t size)
{
#if defined(KEL_AGENT_BLOCKS_ASAN)
    ASAN_POISON_MEMORY_REGION(block, size);
#endif
}

void UnpoisonBlock([[maybe_unused]] void* block, [[maybe_unused]] size_t size)
{
#if defined(KEL_AGENT_BLOCKS_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
}

size_t RoundedBlockSize(size_t size)
{
    return (size + kBlockGranule - 1) / kBlockGranule * kBlockGranule;
}

// The list of blocks of that size; a new one when `add` and there is room.
TBlockSizeList* BlockList(size_t blockSize, bool add)
{
    for (int i = 0; i < g_sizeListCount; ++i)
        if (g_sizeLists[i].size == blockSize)
            return &g_sizeLists[i];
    if (!add || g_sizeListCount == kSizeLists)
        return nullptr;
    g_sizeLists[g_sizeListCount] = {blockSize, nullptr};
    return &g_sizeLists[g_sizeListCount++];
}

void WaitForReuse(TBlockSizeList& list, void* block)
{
    auto* waiting = static_cast<TWaitingBlock*>(block);
    waiting->next = list.head;
    list.head = waiting;
    PoisonBlock(block, list.size);
    ++g_blockCounts.waiting;
}

void AddBlockSlab(TBlockSizeList& list)
{
    const size_t bytes = kBlockGranule + list.size * kBlocksPerSlab;
    auto* slab = static_cast<TBlockSlab*>(MemAlloc(bytes, __FILE__, __LINE__));
    if (!slab)
        FatalError("Out of memory: %zu bytes could not be allocated", bytes);
    slab->previous = g_slabs;
    g_slabs = slab;
    char* blocks = reinterpret_cast<char*>(slab) + kBlockGranule;
    // The first block of the slab is handed out first.
    for (int i = kBlocksPerSlab - 1; i >= 0; --i)
        WaitForReuse(list, blocks + size_t(i) * list.size);
    g_blockCounts.made += kBlocksPerSlab;
}

} // namespace

void* AllocateAgentBlock(size_t size)
{
    TBlockSizeList* list = BlockList(RoundedBlockSize(size), true);
    if (!list)
        return ::operator new(size);
    if (!list->head)
        AddBlockSlab(*list);
    TWaitingBlock* block = list->head;
    UnpoisonBlock(block, list->size);
    list->head = block->next;
    --g_blockCounts.waiting;
    return block;
}

void FreeAgentBlock(void* block, size_t size)
{
    if (!block)
        return;
    TBlockSizeList* list = BlockList(RoundedBlockSize(size), false);
    if (!list) {
        ::operator delete(block);
        return;
    }
    WaitForReuse(*list, block);
}

TAgentBlockCounts AgentBlockCounts()
{
    return g_blockCounts;
}
