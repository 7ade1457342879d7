// Writes an animation list file pair as the animation manager reads it,
// through the list format's own record writer.
#pragma once

#include "graphics/AnimationListFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

class TIndexFile;

// A stored frame: image, its size and the two offsets; no loaded slot.
TAnimationFrame MakeAnimationFrame(int32_t image, int32_t width, int32_t height, int32_t offset1 = 0,
                                   int32_t offset2 = 0, int16_t short1 = 0, int16_t short2 = 0);

class CAnimationListWriter {
public:
    // Creates (or empties) list `list` under the two base names.
    CAnimationListWriter(const char* dataBase, const char* indexBase, int32_t list);
    ~CAnimationListWriter();
    CAnimationListWriter(const CAnimationListWriter&) = delete;
    CAnimationListWriter& operator=(const CAnimationListWriter&) = delete;

    bool IsOpen() const;
    // Appends an animation; its index, or -1 on a failed write.
    int32_t AddAnimation(int32_t imageList, const std::vector<TAnimationFrame>& frames, int32_t frameNumber = 0);
    void Close();

private:
    std::unique_ptr<TIndexFile> m_file;
};
