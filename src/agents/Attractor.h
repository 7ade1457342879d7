// Attractors: short-lived points of interest where something noisy
// happened. Monsters that see nothing else walk to the nearest one they can
// hear; an attractor ages with game ticks and goes when its time is up or
// when an agent has gone for it.
#pragma once

#include <cstdint>
#include <vector>

class CAttractor {
public:
    // Registers itself in the first empty slot of the global list.
    CAttractor(int32_t x, int32_t y, int32_t height, int32_t ticks);
    ~CAttractor();
    CAttractor(const CAttractor&) = delete;
    CAttractor& operator=(const CAttractor&) = delete;

    // Clears its slot.
    void Unregister();

    // The first attractor in slot order within `radius` (octagonal distance)
    // of (x, y); the height is not compared.
    static CAttractor* FindNear(int32_t x, int32_t y, int32_t height, int32_t radius);
    // One game tick: every attractor ages, those whose time reaches 0 go.
    static void TickAll();
    // Frees every attractor (program end and tests).
    static void FreeAll();
    // The list's slots, for tests and tools (null: empty).
    static const std::vector<CAttractor*>& Slots();

    int32_t X, Y;
    int32_t Height;
    int32_t Slot = -1;
    int32_t TicksLeft;
};
