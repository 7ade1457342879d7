// A visual whose storage is one fixed block: the next one made takes the
// address of the last one deleted, as a busy heap may give it (the
// sanitizer's heap never would).
#pragma once

#include "spellfx/MagicVisual.h"

#include <cstddef>
#include <cstdint>
#include <new>

class CRecycledVisual : public CMagicVisual {
public:
    CRecycledVisual() { ++Alive(); }
    ~CRecycledVisual() override { --Alive(); }
    static void* operator new(std::size_t size)
    {
        if (size > sizeof(Block().bytes) || Block().taken)
            throw std::bad_alloc();
        Block().taken = true;
        return Block().bytes;
    }
    static void operator delete(void*) noexcept { Block().taken = false; }
    void Start(int32_t) override { ++started; }
    void Execute() override {}
    void Draw() override {}
    const char* GetClassName() const override { return "Recycled"; }
    int32_t EndNow() override
    {
        ++endings;
        return CMagicVisual::EndNow();
    }
    static int& Alive()
    {
        static int alive = 0;
        return alive;
    }
    int started = 0;
    int endings = 0;

private:
    struct TBlock {
        alignas(std::max_align_t) unsigned char bytes[256];
        bool taken = false;
    };
    static TBlock& Block()
    {
        static TBlock block;
        return block;
    }
};
