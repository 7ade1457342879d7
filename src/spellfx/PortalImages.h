// The portal-frame pictures: three generated sequences of 16 frames of
// 100 x 128 8-bit pixels (ripples, a spiral and a door arch) that sprite
// lists draw as prefabs 0, 1 and 2 and the portal draws itself.
#pragma once

#include "spellfx/SpriteList.h"

#include <cstdint>

constexpr int32_t kPortalFrameCount = 16;
constexpr int32_t kPortalFrameWidth = 100;
constexpr int32_t kPortalFrameHeight = 128;
constexpr int32_t kPortalKeepAlive = 100;

enum : int32_t { kPortalRipple = 0, kPortalSpiral = 1, kPortalArch = 2 };

// Frame `frame` of picture `kind` into 100 x 128 bytes, row 0 at the top.
void PortalFramePixels(int32_t kind, int32_t frame, uint8_t* pixels);

class CPortalFrameImage : public CSLImageGenerator {
public:
    explicit CPortalFrameImage(int32_t kind) : CSLImageGenerator(kPortalKeepAlive), m_kind(kind) {}

protected:
    void Generate(std::vector<TSprite*>& images, std::vector<int32_t>& deltaX, std::vector<int32_t>& deltaY) override;
    int32_t GetCount() override { return kPortalFrameCount; }

private:
    int32_t m_kind;
};

class CPortalRippleImage : public CPortalFrameImage {
public:
    CPortalRippleImage() : CPortalFrameImage(kPortalRipple) {}
};

class CPortalSpiralImage : public CPortalFrameImage {
public:
    CPortalSpiralImage() : CPortalFrameImage(kPortalSpiral) {}
};

class CPortalArchImage : public CPortalFrameImage {
public:
    CPortalArchImage() : CPortalFrameImage(kPortalArch) {}
};

// The program's three generators, by id 0 to 2.
CSLImageGenerator& PortalFrameGenerator(int32_t id);
