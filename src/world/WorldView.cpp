#include "world/WorldView.h"

#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/FloorRenderer.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenText.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "objects/ObjectManager.h"
#include "platform/win32/WinUser.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/RoofManager.h"
#include "world/World.h"

#include <cmath>

TWorldViewSettings& WorldViewSettings()
{
    static TWorldViewSettings settings;
    return settings;
}

float ComputeFogFactor(const TWorldViewSettings& settings, float* remembered)
{
    if (settings.noFog)
        return 0.0f;
    const float q = settings.ticksPerHour > 0 ? float(settings.ticksLeft) / float(settings.ticksPerHour) : 0.0f;
    float fog = 0.0f;
    if (settings.hour == 9)
        fog = kDaytimeFog * (1.0f - q);
    else if (settings.hour >= 10 && settings.hour <= 18)
        fog = kDaytimeFog;
    else if (settings.hour == 19)
        fog = kDaytimeFog * q;
    if (settings.hour == 9 || settings.hour == 19) {
        if (std::fabs(fog - *remembered) > kFogChangeThreshold)
            *remembered = fog;
        return *remembered;
    }
    return fog;
}

namespace {

struct TilePicture {
    const TImageRecord* record = nullptr;
    int32_t flags = 0;
};

TilePicture PictureOf(CImageManager* images, int32_t slot)
{
    TilePicture picture;
    if (!images || slot < 0)
        return picture;
    if (TImageRecord* record = images->GetImage(slot, kTileImageList)) {
        picture.record = record;
        picture.flags = record->flags;
    }
    return picture;
}

constexpr uint16_t kCubeColour = 0x7fff;

// The picture an instance shows: its animation frame, else its type's
// picture, requested on first use when `request` is set.
TImageRecord* InstancePicture(const TWorldManagers& managers, CObjectInstance& instance, bool request)
{
    if (instance.animation >= 0)
        return managers.animations ? managers.animations->GetFrame(instance.animation, instance.frame, 1) : nullptr;
    if (!managers.images)
        return nullptr;
    if (instance.imageBlock < 0 && request)
        instance.imageBlock = managers.images->RequestImage(instance.parent, kObjectImageList);
    return instance.imageBlock >= 0 ? managers.images->GetImage(instance.imageBlock, kObjectImageList) : nullptr;
}

bool AltHeld(const TWorldViewSettings& settings)
{
    if (settings.altOverride >= 0)
        return settings.altOverride != 0;
    return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
}

} // namespace

const TileRecord* CWorld::ViewTile(int32_t column, int32_t row)
{
    if (!m_populated || column < 0 || row < 0 || column >= m_viewWidth || row >= m_viewHeight)
        return nullptr;
    const int32_t wx = m_viewTileX + column;
    const int32_t wy = m_viewTileY + row;
    if (wx < 0 || wy < 0 || wx >= m_windowWidth || wy >= m_windowHeight)
        return nullptr;
    return &m_window[size_t(wy * m_windowWidth + wx)];
}

void CWorld::DrawFloorTile(const TileRecord& tile, int32_t x, int32_t y, int32_t column, int32_t row,
                           CFloorRenderer& renderer)
{
    const TWorldViewSettings& settings = WorldViewSettings();
    int32_t heightO = tile.word6;
    if (heightO == -1) {
        const int32_t cell = CellIndexAt(m_viewOriginX + column * kTileUnits, m_viewOriginY + row * kTileUnits);
        heightO = cell >= 0 && m_managers.cells ? 4 * m_managers.cells->Cell(cell).floorHeight : 0;
    }
    const int32_t heightV = tile.word5 == -1 ? heightO : tile.word5;
    const int32_t cover = tile.cover == kNoCoverTile ? -1 : tile.cover;
    int32_t inside = (tile.flags & (kTileInside | kTileHalfCoveredFirst)) == kTileInside ? 1 : 0;
    if (m_viewOriginY + m_lastFloorY > kCoveredHalfY - settings.screenHeight)
        inside = settings.editorMode ? 0 : 1;
    renderer.SetTileFog((tile.flags & kTileFog) && !settings.editorMode ? m_fog : 0.0f);
    if (settings.debugDisplayMode == 1 && !inside)
        ScreenPrintf(x, y, "I");

    const int32_t reflection = (tile.flags & kTileReflection) ? 1 : 0;
    auto draw = [&](const TImageRecord* floor, const TImageRecord* cover1, const TImageRecord* cover2) {
        renderer.DrawTile(x, y, floor, cover1, cover2, 1, heightO, reflection, inside, heightV);
    };
    auto empty = [&]() { renderer.DrawTile(x, y, nullptr, nullptr, nullptr, 1, 0, 0, 0, kEmptyFloorTile); };
    if (tile.floor == -1) {
        empty();
        return;
    }
    const TilePicture floor = PictureOf(m_managers.images, tile.floor);
    const TilePicture top = PictureOf(m_managers.images, cover);
    // An overlay cover goes to the second cover position when its picture says so.
    auto withCover = [&]() {
        if (top.flags & kTileImageSecondCover)
            draw(floor.record, nullptr, top.record);
        else
            draw(floor.record, top.record, nullptr);
    };
    if (tile.flags & kTileFloorZero) {
        draw(floor.record, nullptr, nullptr);
        if (cover == -1)
            return;
        if (top.flags & kTileImageOverlay)
            withCover();
        else
            draw(floor.record, nullptr, nullptr);
    } else if (cover == -1) {
        if (floor.flags & kTileImageOverlay)
            empty();
        else
            draw(floor.record, nullptr, nullptr);
    } else if (top.flags & kTileImageOverlay) {
        if (floor.flags & kTileImageOverlay)
            empty();
        else
            withCover();
    } else {
        draw(top.record, nullptr, nullptr);
    }
}

void CWorld::DrawFloor(int32_t sx, int32_t sy, CFloorRenderer& renderer)
{
    const TWorldViewSettings& settings = WorldViewSettings();
    m_fog = ComputeFogFactor(settings, &m_rememberedFog);
    m_lastFloorX = sx;
    m_lastFloorY = sy;
    renderer.BeginFloor(sx + m_viewOriginX, sy + m_viewOriginY);
    const int32_t firstColumn = sx / kTileUnits;
    const int32_t firstRow = sy / kTileUnits;
    auto fogOf = [&](int32_t column, int32_t row) {
        const TileRecord* tile = ViewTile(column, row);
        return tile && (tile->flags & kTileFog) && !settings.editorMode ? m_fog : 0.0f;
    };
    int32_t row = firstRow;
    for (int32_t y = row * kTileUnits - sy; y < settings.screenHeight; ++row, y += kTileUnits) {
        int32_t column = firstColumn;
        for (int32_t x = column * kTileUnits - sx; x < settings.screenWidth; ++column, x += kTileUnits) {
            if (const TileRecord* tile = ViewTile(column, row)) {
                DrawFloorTile(*tile, x, y, column, row, renderer);
            } else {
                renderer.SetTileFog(0.0f);
                renderer.DrawTile(x, y, nullptr, nullptr, nullptr, 1, 0, 0, 0, kEmptyFloorTile);
            }
        }
        renderer.SetTileFog(fogOf(column, row));
    }
    int32_t column = firstColumn;
    for (int32_t x = column * kTileUnits - sx; x < settings.screenWidth + kTileUnits; ++column, x += kTileUnits) {
        const TileRecord* tile = ViewTile(column, row);
        renderer.SetTileFog(tile && (tile->flags & kTileFog) && m_fog != 0.0f && !settings.editorMode ? 1.0f
                                                                                                        : 0.0f);
    }
}

void CWorld::BuildVisibleObjects(int32_t sx, int32_t sy, CSpriteSorter& sorter, const CRoofManager* roofs)
{
    const TWorldViewSettings& settings = WorldViewSettings();
    CObjectManager* objects = m_managers.objects;
    if (!objects)
        return;
    const bool alt = AltHeld(settings);
    const bool daytime = settings.hour >= 8 && settings.hour <= 20;
    const bool lowerHalf = sy + settings.screenHeight / 2 + m_viewOriginY > kCoveredHalfY - settings.screenHeight;
    const bool gameLowerHalf = lowerHalf && !settings.editorMode;
    const bool editorLowerHalf = lowerHalf && settings.editorMode;
    for (int32_t i = 0; i < objects->InstanceCount(); ++i) {
        CObjectInstance* instance = objects->Instance(i);
        if (!instance || !instance->sortSprite)
            continue;
        CSortSprite& sprite = *instance->sortSprite;
        sprite.m_image = nullptr;
        const int32_t dx = instance->drawX - sx;
        const int32_t dy = instance->drawY - instance->height - sy;
        if (dx < -settings.screenWidth || dx > settings.screenWidth * 3 / 2 || dy < -settings.screenHeight ||
            dy > settings.screenHeight * 3 / 2)
            continue;
        const ObjectSemantics& semantics = instance->semantics;
        if (HasSemantic(semantics, kSemInvisible) && !settings.editorMode)
            continue;
        TImageRecord* picture = InstancePicture(m_managers, *instance, true);
        if (!picture)
            continue;
        const CParentObject* type =
            instance->parent >= 0 && instance->parent < objects->ParentCount() ? &objects->Parent(instance->parent)
                                                                              : nullptr;
        const int32_t typeFlags = type ? type->flags : 0;
        int32_t shadow = 0;
        int32_t leftBound = -picture->width;
        if ((typeFlags & kSbShadow) && !gameLowerHalf && daytime) {
            shadow = kShadowFlags;
            leftBound -= picture->height / 4;
        }
        if (!settings.editorMode && HasSemantic(semantics, kSemInside) && roofs &&
            roofs->GetState() == kRoofsShown && !roofs->Changing() && !(alt && HasSemantic(semantics, kSemDoor)))
            continue;
        if (!(leftBound < dx && dx < settings.screenWidth && -picture->height < dy && dy < settings.screenHeight))
            continue;
        sprite.Init();
        sprite.m_sortFlags = shadow | kObjectSpriteFlag;
        if (picture->flags & 0x02)
            sprite.m_sortFlags |= 0x02;
        if ((gameLowerHalf || HasSemantic(semantics, kSemInside)) && !editorLowerHalf) {
            sprite.m_renderValue4 = 1;
            if (settings.debugDisplayMode == 2)
                ScreenPrintf(dx, dy, "I");
        }
        if (typeFlags & kSbRealBlack)
            sprite.m_sortFlags |= 0x0a;
        if (typeFlags & kSbTransparent)
            sprite.m_sortFlags |= 0x02;
        SetObjectNode(sprite, *instance, picture, dx, dy);
        if (alt && (HasSemantic(semantics, kSemDoor) || HasSemantic(semantics, kSemPlayerBlock)))
            sprite.m_sortFlags |= 0x100;
        if (typeFlags & kSbAdditive)
            sprite.m_sortFlags |= kAdditiveSpriteFlag;
        sorter.Add(&sprite);
    }
}

void CWorld::SetObjectNode(CSortSprite& sprite, const CObjectInstance& instance, TImageRecord* picture, int32_t dx,
                           int32_t dy) const
{
    sprite.m_image = picture;
    sprite.m_x = dx;
    sprite.m_y = dy;
    sprite.m_cubeIndex = uint32_t(instance.cube);
    sprite.m_pickId = int16_t(instance.index);
    sprite.m_pickKind = kPickObject;
    sprite.m_cacheId = instance.externalIndex + 1;
    // The cube's two corners in world coordinates.
    CCubeManager* cubes = m_managers.objects->Cubes();
    if (cubes && instance.cube >= 0 && instance.cube < cubes->LiveCount()) {
        const TLiveCube& cube = cubes->Cube(instance.cube);
        int32_t* corner1 = sprite.m_world1;
        int32_t* corner2 = sprite.m_world2;
        corner1[0] = instance.drawX + cube.offsetX + m_viewOriginX;
        corner1[1] = instance.drawY + cube.offsetY + m_viewOriginY;
        corner1[2] = instance.height;
        corner2[0] = instance.drawX + cube.offsetX + cube.length + cube.width / 2 + m_viewOriginX;
        corner2[1] = instance.drawY + cube.offsetY - cube.width / 2 + m_viewOriginY;
        corner2[2] = instance.height + cube.extent;
        MapToWorld(corner1[0], corner1[1], corner1[2]);
        MapToWorld(corner2[0], corner2[1], corner2[2]);
    }
}

void CWorld::CollectViewObjects(int32_t x, int32_t y, CSpriteSorter& sorter)
{
    const TWorldViewSettings& settings = WorldViewSettings();
    CObjectManager* objects = m_managers.objects;
    if (!objects)
        return;
    for (int32_t i = objects->InstanceCount() - 1; i >= 0; --i) {
        CObjectInstance* instance = objects->Instance(i);
        if (!instance || !instance->sortSprite)
            continue;
        CSortSprite& sprite = *instance->sortSprite;
        sprite.m_image = nullptr;
        const ObjectSemantics& semantics = instance->semantics;
        if (HasSemantic(semantics, kSemLight) || HasSemantic(semantics, kSemMove) ||
            HasSemantic(semantics, kSemWalkThrough) || HasSemantic(semantics, kSemInvisible))
            continue;
        const int32_t dx = instance->drawX - x;
        const int32_t dy = instance->drawY - instance->height - y;
        if (dx < -settings.screenWidth || dx > settings.screenWidth * 3 / 2 || dy < -settings.screenHeight ||
            dy > settings.screenHeight * 3 / 2)
            continue;
        TImageRecord* picture = InstancePicture(m_managers, *instance, true);
        if (!picture)
            continue;
        sprite.Init();
        sprite.m_sortFlags = kObjectSpriteFlag;
        SetObjectNode(sprite, *instance, picture, dx, dy);
        sorter.Add(&sprite);
    }
}

void CWorld::DrawObjectCubes(int32_t sx, int32_t sy)
{
    const TWorldViewSettings& settings = WorldViewSettings();
    CObjectManager* objects = m_managers.objects;
    CCubeManager* cubes = objects ? objects->Cubes() : nullptr;
    if (!cubes)
        return;
    for (int32_t i = 0; i < objects->InstanceCount(); ++i) {
        CObjectInstance* instance = objects->Instance(i);
        if (!instance || instance->cube < 0 || instance->cube >= cubes->LiveCount())
            continue;
        const TImageRecord* picture = InstancePicture(m_managers, *instance, false);
        if (!picture)
            continue;
        const int32_t x = instance->drawX - sx;
        const int32_t y = instance->drawY - instance->height - sy;
        if (!(-picture->width < x && x < settings.screenWidth && -picture->height < y && y < settings.screenHeight))
            continue;
        const TLiveCube& cube = cubes->Cube(instance->cube);
        const TIsoBox box{cube.offsetX, cube.offsetY, cube.length, cube.extent, cube.width, 0, 0, 0};
        DrawIsoBox(box, x, y, kCubeColour);
        const int32_t line[5] = {x + cube.offsetX, y + cube.offsetY, x + cube.offsetX, y + cube.offsetY + cube.extent,
                                 kCubeColour};
        g_DrawCommandList.Add(kDrawLine, line);
    }
}

int64_t CWorld::GetInstanceImageBytes()
{
    CObjectManager* objects = m_managers.objects;
    int64_t total = 0;
    for (int32_t i = 0; objects && i < objects->InstanceCount(); ++i) {
        CObjectInstance* instance = objects->Instance(i);
        if (!instance)
            continue;
        const TImageRecord* picture = InstancePicture(m_managers, *instance, false);
        if (picture && picture->Sprite())
            total += int64_t(SpriteBlockSize(picture->Sprite()));
    }
    return total;
}
