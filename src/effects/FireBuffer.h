// Fire buffers: a grid of 8-bit heat values seeded under a sprite's shape,
// stepped once per tick so that the heat rises and fades, and turned through
// a 256-colour palette into 16-bit pixels.
#pragma once

#include <cstdint>

struct TSprite;

class CFireBuffer {
public:
    CFireBuffer(int32_t width, int32_t height);
    virtual ~CFireBuffer();
    CFireBuffer(const CFireBuffer&) = delete;
    CFireBuffer& operator=(const CFireBuffer&) = delete;

    // A new sprite (MemAlloc) whose spans are the runs of non-zero heat.
    virtual TSprite* ToSprite(const uint16_t* palette);
    // palette[heat] for every cell into width × height pixels.
    virtual void ToImage(uint16_t* pixels, const uint16_t* palette);
    virtual void Step() = 0;

    uint8_t* Heat() { return m_heat; }
    const uint8_t* Heat() const { return m_heat; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

protected:
    // The grid starts on a 32-byte boundary inside its allocation.
    static uint8_t* AlignedGrid(int32_t cells, uint8_t** allocation);

    uint8_t* m_heat = nullptr;
    uint8_t* m_allocation = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_cells = 0;
    int32_t m_mask = 0;
};

class CFlameBuffer : public CFireBuffer {
public:
    CFlameBuffer(int32_t width, int32_t height) : CFireBuffer(width, height) {}
    // Heat rises one row, spreads sideways and fades by the decay.
    void Step() override;

    int32_t m_decay = 1;
};

class CDoubleFireBuffer : public CFireBuffer {
public:
    CDoubleFireBuffer(int32_t width, int32_t height);
    ~CDoubleFireBuffer() override;
    // Swaps the grids, then propagates from the back grid into the front.
    void Step() override;

protected:
    virtual void Propagate() = 0;

    uint8_t* m_back = nullptr;
    uint8_t* m_backAllocation = nullptr;
};

class CDiffuseFireBuffer : public CDoubleFireBuffer {
public:
    using CDoubleFireBuffer::CDoubleFireBuffer;

    int32_t m_dx = 0, m_dy = 0;

protected:
    void Propagate() override;
    void Diffuse(int32_t decay);
};

class CCoolingFireBuffer : public CDiffuseFireBuffer {
public:
    using CDiffuseFireBuffer::CDiffuseFireBuffer;

    int32_t m_decay = 1;

protected:
    void Propagate() override;
};

class CRemapFireBuffer : public CDoubleFireBuffer {
public:
    CRemapFireBuffer(int32_t width, int32_t height);
    ~CRemapFireBuffer() override;

    int32_t m_decay = 0;
    const uint16_t* Table() const { return m_table; }

protected:
    virtual void BuildTable() = 0;
    void Propagate() override;

    uint16_t* m_table = nullptr;
    uint8_t* m_tableAllocation = nullptr;
};

class CBurstFireBuffer : public CRemapFireBuffer {
public:
    CBurstFireBuffer(int32_t width, int32_t height);

protected:
    void BuildTable() override;
};

// Seeds heat base + rand() % range under the covered pixels of the sprite
// placed with its top left at (x, y) of the grid.
void DrawFireOnSprite(CFireBuffer* buffer, const TSprite* sprite, int32_t x, int32_t y, int32_t mirror,
                      int32_t upsideDown, int32_t range, int32_t base);
