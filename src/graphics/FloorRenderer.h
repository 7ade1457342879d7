// The renderer's floor pass: the world view hands it every visible tile,
// row by row, each with the fog factor set just before it.
#pragma once

#include <cstdint>
#include <vector>

struct TImageRecord;
struct TSprite;

// The last argument of an empty tile.
constexpr int32_t kEmptyFloorTile = -9999;

class CFloorRenderer {
public:
    virtual ~CFloorRenderer() = default;
    // The floor of this frame starts at the world point.
    virtual void BeginFloor(int32_t worldX, int32_t worldY) = 0;
    // One tile at its screen position: floor, first and second cover
    // pictures (null none), then 1, height o, reflection, inside and height
    // v (kEmptyFloorTile for an empty tile).
    virtual void DrawTile(int32_t screenX, int32_t screenY, const TImageRecord* floor, const TImageRecord* cover1,
                          const TImageRecord* cover2, int32_t one, int32_t heightO, int32_t reflection, int32_t inside,
                          int32_t heightV) = 0;
    // The fog factor of the next tile.
    virtual void SetTileFog(float fog) = 0;
};

// Draws the tiles through the loaded render library's sprite operation,
// behind everything else: whole (raw) tiles as sprites made for the frame,
// kept until the next floor begins. Fog values are not shown by it.
class CVorskedFloorRenderer : public CFloorRenderer {
public:
    CVorskedFloorRenderer() = default;
    ~CVorskedFloorRenderer() override;
    CVorskedFloorRenderer(const CVorskedFloorRenderer&) = delete;
    CVorskedFloorRenderer& operator=(const CVorskedFloorRenderer&) = delete;

    void BeginFloor(int32_t worldX, int32_t worldY) override;
    void DrawTile(int32_t screenX, int32_t screenY, const TImageRecord* floor, const TImageRecord* cover1,
                  const TImageRecord* cover2, int32_t one, int32_t heightO, int32_t reflection, int32_t inside, int32_t heightV) override;
    void SetTileFog(float) override {}

private:
    void FreeFrameSprites();
    std::vector<TSprite*> m_frameSprites;
};
