// One picture of the image cache held by a plate: requested when set,
// released when replaced or destroyed.
#pragma once

#include <cstdint>

struct TSprite;

class CPlateImage {
public:
    CPlateImage() = default;
    ~CPlateImage() { Release(); }
    CPlateImage(const CPlateImage&) = delete;
    CPlateImage& operator=(const CPlateImage&) = delete;

    // The new picture is requested before the old one goes.
    void Set(int32_t image, int32_t list);
    void Release();
    // Null while nothing is held or the picture is missing.
    const TSprite* Sprite() const;
    int32_t Width() const;
    int32_t Height() const;
    int32_t Image() const { return m_image; }
    int32_t List() const { return m_list; }

private:
    int32_t m_image = -1;
    int32_t m_list = -1;
    int32_t m_slot = -1;
};
