// Generated glow pictures: 8-bit alpha maps of a soft disc, a soft ring and
// a spiked star, and the two ready-made sets of disc and ring sprites that
// the effect scripts draw their dots and circles with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TSprite;

// Each fills a square map of size × size bytes (rows in order); pixels
// outside the shape are left as they are, so the caller clears the map.
void MakeDiscAlpha(uint8_t* buffer, int32_t size, int32_t radius);
// Rises from 0 at the inner edge (squared radius (inner × step)² − width²)
// to full brightness halfway across and falls towards the outer edge.
void MakeRingAlpha(uint8_t* buffer, int32_t size, int32_t inner, int32_t step, int32_t width);
// Keeps the larger of the old and the new value of each pixel.
void MakeStarAlpha(uint8_t* buffer, int32_t size, int32_t spikes, float spikeWidthDegrees, float rotationDegrees);

// Discs of sizes minimum to maximum, the disc of size s with radius s / 2.
class CGlowDiscSet {
public:
    CGlowDiscSet(int32_t minimum, int32_t maximum);
    ~CGlowDiscSet();
    CGlowDiscSet(const CGlowDiscSet&) = delete;
    CGlowDiscSet& operator=(const CGlowDiscSet&) = delete;

    int32_t Minimum() const { return m_minimum; }
    int32_t Maximum() const { return m_maximum; }
    // The disc for the size clamped into the set's range.
    const TSprite* Get(int32_t size) const;

private:
    int32_t m_minimum;
    int32_t m_maximum;
    std::vector<TSprite*> m_sprites;
};

// maximum − minimum + 1 rings, all maximum × maximum pixels; ring i has the
// inner parameter i and width 5.
class CGlowRingSet {
public:
    CGlowRingSet(int32_t minimum, int32_t maximum);
    ~CGlowRingSet();
    CGlowRingSet(const CGlowRingSet&) = delete;
    CGlowRingSet& operator=(const CGlowRingSet&) = delete;

    int32_t Minimum() const { return m_minimum; }
    int32_t Maximum() const { return m_maximum; }
    int32_t Count() const { return int32_t(m_sprites.size()); }
    // Ring `size` − minimum, the size clamped into the set's range.
    const TSprite* Get(int32_t size) const;
    const TSprite* Ring(int32_t index) const { return m_sprites[size_t(index)]; }

private:
    int32_t m_minimum;
    int32_t m_maximum;
    std::vector<TSprite*> m_sprites;
};
