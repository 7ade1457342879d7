// The renderer's floor pass: the world view hands it every visible tile,
// row by row, each with the fog factor set just before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
// behind everything else. A whole (raw) tile is made a sprite the first time
// it is drawn and kept while its pixels stay: once they are released
// (ReleaseSpriteTexture) its sprite is kept until the next floor begins, as
// the frame may still draw it. Fog values are not shown by it.
class CVorskedFloorRenderer : public CFloorRenderer {
public:
    CVorskedFloorRenderer();
    ~CVorskedFloorRenderer() override;
    CVorskedFloorRenderer(const CVorskedFloorRenderer&) = delete;
    CVorskedFloorRenderer& operator=(const CVorskedFloorRenderer&) = delete;

    void BeginFloor(int32_t worldX, int32_t worldY) override;
    void DrawTile(int32_t screenX, int32_t screenY, const TImageRecord* floor, const TImageRecord* cover1,
                  const TImageRecord* cover2, int32_t one, int32_t heightO, int32_t reflection, int32_t inside, int32_t heightV) override;
    void SetTileFog(float) override {}

    // Raw tiles made sprites and not yet released.
    size_t TileSpriteCount() const { return m_tileSprites.size(); }

private:
    static void ForgetReleasedTile(const void* pixels);
    const TSprite* TileSprite(const void* pixels);
    void FreeFrameSprites();

    std::unordered_map<const void*, TSprite*> m_tileSprites;
    // Sprites of released tiles, freed when the next floor begins.
    std::vector<TSprite*> m_frameSprites;
    // The live renderers, which hear of released pictures.
    CVorskedFloorRenderer* m_nextRenderer = nullptr;
    static CVorskedFloorRenderer* s_firstRenderer;
};
