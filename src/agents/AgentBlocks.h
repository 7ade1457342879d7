// Blocks for the large objects an agent is remade of at every promotion and
// demotion: the agent objects themselves and their visualizers. A freed block
// waits in a list of its size for the next object of that size and is never
// handed back to the heap, so a tick in which hundreds of agents promote and
// demote neither searches the heap nor makes it grow and shrink. Agents live
// on the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of at least `size` bytes, aligned for any object.
void* AllocateAgentBlock(size_t size);
// Gives back a block of an object of `size` bytes.
void FreeAgentBlock(void* block, size_t size);

// Blocks made so far (in use or waiting) and blocks waiting to be reused.
struct TAgentBlockCounts {
    int64_t made = 0;
    int64_t waiting = 0;
};
TAgentBlockCounts AgentBlockCounts();
