// One animation or one image held by a visual: requested once, advanced a
// frame a pulse and drawn at a screen point, placed by the frame's offsets,
// centred, or by one of the image's special points. It holds the cache slot
// only while it lives: whoever saves a visual saves the id it was made from.
#pragma once

#include <cstdint>

struct TImageRecord;

// Placement modes; a mode k >= 2 places by the image's special point k - 2.
enum : int32_t {
    kPlaceNone = -1,
    kPlaceFrameOffsets = 0,
    kPlaceCentred = 1,
    kPlaceSpecialPoint0 = 2,
};

class CAnimOrImageHandle {
public:
    CAnimOrImageHandle() = default;
    ~CAnimOrImageHandle() { Release(); }
    CAnimOrImageHandle(const CAnimOrImageHandle&) = delete;
    CAnimOrImageHandle& operator=(const CAnimOrImageHandle&) = delete;

    // An id the data lack leaves the handle empty (it draws nothing).
    void Request(bool isAnimation, int32_t id, int32_t imageList);
    void Release();
    // The next frame of an animation, back to 0 after the last.
    void Advance();
    // The draw id is taken and not used.
    void Draw(int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t alpha, int32_t drawFlags,
              int32_t tint) const;
    // The image the current frame shows; null when none.
    TImageRecord* Image() const;
    int32_t FrameCount() const;

    int32_t frame = 0;
    int32_t slot = -1;
    int32_t list = -1;
    int32_t placement = kPlaceNone;
    int32_t isAnimation = 0;
    // What it was requested as.
    int32_t id = -1;
};
