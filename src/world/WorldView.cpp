/*
 * Draws the floor and gathers object sprites for a view scrolled to (sx, sy), and also handles the
 * object highlight, light emission and debug cubes. DrawFloor stores the fog and scroll position
 * that DrawFloorTile then reads. BuildVisibleObjects refills the sort sprite held by each instance
 * near the screen, passes the visible ones to the sorter and emits lights on the way.
 * HighlightObject later reads the picture left in that sprite, and the next build lets it start a
 * new glow.
 */
#include "world/WorldView.h"

#include "core/Error.h"
#include "effects/EffectGlow.h"
#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/FloorRenderer.h"
#include "graphics/ImageManager.h"
#include "graphics/LightLibrary.h"
#include "graphics/ScreenText.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinUser.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/ObjectStore.h"
#include "world/RoofManager.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <iterator>

TWorldViewSettings& WorldViewSettings()
{
    // Built on the first call and returned by reference, so a change made by one caller is seen by
    // the drawing code at its next read.
    static TWorldViewSettings settings;
    return settings;
}

// Fog grows through hour 9, holds from 10 to 18 and fades through hour 19. With 75 of 100 ticks
// left, q is 0.75, so hour 9 gives a quarter of kDaytimeFog and hour 19 three quarters.
float ComputeFogFactor(const TWorldViewSettings& settings, float* remembered)
{
    if (settings.noFog)
        return 0.0f;
    // The guard avoids a division by zero; q of 0 then counts as the end of the hour.
    const float q = settings.ticksPerHour > 0 ? float(settings.ticksLeft) / float(settings.ticksPerHour) : 0.0f;
    float fog = 0.0f;
    if (settings.hour == 9)
        fog = kDaytimeFog * (1.0f - q);
    else if (settings.hour >= 10 && settings.hour <= 18)
        fog = kDaytimeFog;
    else if (settings.hour == 19)
        fog = kDaytimeFog * q;
    // During the two ramps the fog moves in steps: the old value stays until the new one differs
    // by more than kFogChangeThreshold. The caller must keep *remembered between frames. Other
    // hours return the fog directly and leave it untouched.
    if (settings.hour == 9 || settings.hour == 19) {
        if (std::fabs(fog - *remembered) > kFogChangeThreshold)
            *remembered = fog;
        return *remembered;
    }
    return fog;
}

namespace {

// The defaults stand for a missing picture: with flags of 0 every flag test fails, so callers need
// no null check before testing them.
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
    // An animated instance has no fallback: if its frame can't be had, the result is null even
    // when the type has a picture.
    if (instance.animation >= 0)
        return managers.animations ? managers.animations->GetFrame(instance.animation, instance.frame, 1) : nullptr;
    if (!managers.images)
        return nullptr;
    // The slot is kept in the instance, so later calls skip the request. Without `request` the
    // instance is left unchanged, which lets the debug drawing and the byte count look at it
    // without loading a type picture.
    if (instance.imageBlock < 0 && request)
        instance.imageBlock = managers.images->RequestImage(instance.parent, kObjectImageList);
    return instance.imageBlock >= 0 ? managers.images->GetImage(instance.imageBlock, kObjectImageList) : nullptr;
}

bool AltHeld(const TWorldViewSettings& settings)
{
    // A negative override means the real key decides; 0 forces Alt up and a positive value forces
    // it down.
    if (settings.altOverride >= 0)
        return settings.altOverride != 0;
    // The high bit tells whether the key is down now. The other bits are masked out because they
    // don't carry that state.
    return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
}

} // namespace

// Column and row count from the top left tile of the view. With the view at tile (10, 5) in a
// window 100 tiles wide, column 3 and row 2 give window tile (13, 7), index 713.
const TileRecord* CWorld::ViewTile(int32_t column, int32_t row)
{
    if (!m_populated || column < 0 || row < 0 || column >= m_viewWidth || row >= m_viewHeight)
        return nullptr;
    const int32_t wx = m_viewTileX + column;
    const int32_t wy = m_viewTileY + row;
    // A tile inside the view can still lie outside the window, so this second check protects the
    // index below.
    if (wx < 0 || wy < 0 || wx >= m_windowWidth || wy >= m_windowHeight)
        return nullptr;
    return &m_window[size_t(wy * m_windowWidth + wx)];
}

// Chooses which of the floor and cover pictures reach the renderer. It depends on m_fog and
// m_lastFloorY, so DrawFloor must set both before the first tile.
void CWorld::DrawFloorTile(const TileRecord& tile, int32_t x, int32_t y, int32_t column, int32_t row,
                           CFloorRenderer& renderer)
{
    const TWorldViewSettings& settings = WorldViewSettings();
    int32_t heightO = tile.word6;
    // A stored height of -1 means the tile has none of its own. It then gets four times the floor
    // height of the cell at its corner, so 6 becomes 24, or 0 without a cell.
    if (heightO == -1) {
        const int32_t cell = CellIndexAt(m_viewOriginX + column * kTileUnits, m_viewOriginY + row * kTileUnits);
        heightO = cell >= 0 && m_managers.cells ? 4 * m_managers.cells->Cell(cell).floorHeight : 0;
    }
    // This falls back to heightO, so it has to come after heightO has been resolved.
    const int32_t heightV = tile.word5 == -1 ? heightO : tile.word5;
    const int32_t cover = tile.cover == kNoCoverTile ? -1 : tile.cover;
    int32_t inside = (tile.flags & (kTileInside | kTileHalfCoveredFirst)) == kTileInside ? 1 : 0;
    // Replaces the result of the tile's own flags. The test uses the scroll position and not the
    // tile's row, so all tiles of a frame switch together.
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
    // Without a floor the tile is drawn empty, whatever its cover.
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
    // This flag draws the floor by itself first, even if it is an overlay picture; the next two
    // branches would turn such a floor into the empty tile.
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
        // A cover that is no overlay replaces the floor, so it is passed in the floor position and
        // the floor picture isn't drawn.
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
    // Starts at the tile under the screen's left edge, so the first x is zero or negative. If
    // kTileUnits were 64, sx of 100 would give column 1 and x of -36. Division rounds toward zero,
    // so this needs sx and sy of at least 0.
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
                // The fog set on the renderer stays until the next call, so it is cleared here to
                // keep the previous tile's fog off the empty one.
                renderer.SetTileFog(0.0f);
                renderer.DrawTile(x, y, nullptr, nullptr, nullptr, 1, 0, 0, 0, kEmptyFloorTile);
            }
        }
        // One more fog value follows the row's last tile, taken from the column just past the
        // right edge.
        renderer.SetTileFog(fogOf(column, row));
    }
    int32_t column = firstColumn;
    // Sends fog for the row below the last one drawn. The limit is one tile wider than the screen,
    // so this row has as many values as the others, including their extra one.
    for (int32_t x = column * kTileUnits - sx; x < settings.screenWidth + kTileUnits; ++column, x += kTileUnits) {
        const TileRecord* tile = ViewTile(column, row);
        renderer.SetTileFog(tile && (tile->flags & kTileFog) && m_fog != 0.0f && !settings.editorMode ? 1.0f
                                                                                                        : 0.0f);
    }
}

// Works on the sprites owned by the instances. The cheap distance test comes first, then the
// light, then the roof and exact screen tests, and only objects that pass them all are added to
// the sorter.
void CWorld::BuildVisibleObjects(int32_t sx, int32_t sy, CSpriteSorter& sorter, const CRoofManager* roofs,
                                 CEffectProcessor* effects)
{
    const TWorldViewSettings& settings = WorldViewSettings();
    CObjectStore* objects = m_managers.objects;
    if (!objects)
        return;
    const bool alt = AltHeld(settings);
    const bool daytime = settings.hour >= 8 && settings.hour <= 20;
    // Uses the same limit as DrawFloorTile, but measured from the middle of the screen. At most
    // one of the two flags below is set, depending on the editor mode.
    const bool lowerHalf = sy + settings.screenHeight / 2 + m_viewOriginY > kCoveredHalfY - settings.screenHeight;
    const bool gameLowerHalf = lowerHalf && !settings.editorMode;
    const bool editorLowerHalf = lowerHalf && settings.editorMode;
    // The screen centre is the lights' reference point.
    int32_t reference[3] = {sx + settings.screenWidth / 2 + m_viewOriginX, sy + settings.screenHeight / 2 + m_viewOriginY,
                            0};
    MapToWorld(reference[0], reference[1], reference[2]);
    for (int32_t i = 0; i < objects->InstanceCount(); ++i) {
        CObjectInstance* instance = objects->Instance(i);
        if (!instance || !instance->sortSprite)
            continue;
        CSortSprite& sprite = *instance->sortSprite;
        // Cleared before any test, so an instance skipped below keeps a null image, which
        // HighlightObject takes as not drawn.
        sprite.m_image = nullptr;
        const int32_t dx = instance->drawX - sx;
        const int32_t dy = instance->drawY - instance->height - sy;
        // A rough test that leaves a margin of one screen to the left and top and half a screen to
        // the right and bottom; a width of 640 keeps dx from -640 to 960. It runs before the
        // picture is requested, so distant objects don't load theirs.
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
        // Comes before the roof and screen tests, so an object that is hidden or just off the
        // screen still lights the view.
        if (!editorLowerHalf && HasSemantic(semantics, kSemLight))
            EmitObjectLight(*instance, *picture, dx, dy, reference, gameLowerHalf);
        int32_t shadow = 0;
        int32_t leftBound = -picture->width;
        // The shadow needs extra room, so the object is kept a quarter of its height further to
        // the left. A picture 80 wide and 120 high moves the bound from -80 to -110.
        if ((typeFlags & kSbShadow) && !gameLowerHalf && daytime) {
            shadow = kShadowFlags;
            leftBound -= picture->height / 4;
        }
        // Objects inside are hidden only while the roofs are fully shown. They are drawn while the
        // roofs change, and doors also while Alt is held.
        if (!settings.editorMode && HasSemantic(semantics, kSemInside) && roofs &&
            roofs->GetState() == kRoofsShown && !roofs->Changing() && !(alt && HasSemantic(semantics, kSemDoor)))
            continue;
        if (!(leftBound < dx && dx < settings.screenWidth && -picture->height < dy && dy < settings.screenHeight))
            continue;
        // Several fields below are set only in some cases or have bits added to them, so they rely
        // on Init for their starting values.
        sprite.Init();
        sprite.m_sortFlags = shadow | kObjectSpriteFlag;
        // The highlight shows through the object's effect chain.
        if (effects && picture->Sprite() && instance->externalIndex >= 0) {
            // The key must be formed exactly as in HighlightObject, or the glow added there would
            // not be found.
            if (TSprite* shown = effects->Apply(picture->Sprite(), kEffectKeyObject, instance->externalIndex + 1000,
                                                -1, -1))
                sprite.m_ownSprite = shown;
        }
        if (picture->flags & 0x02)
            sprite.m_sortFlags |= 0x02;
        if ((gameLowerHalf || HasSemantic(semantics, kSemInside)) && !editorLowerHalf) {
            sprite.m_renderValue4 |= kMarkInside;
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
        if (!settings.editorMode && !editorLowerHalf && (typeFlags & (kSbLightBlocker | kSbLightBridge))) {
            // The blocker mark wins when a type has both flags.
            sprite.m_renderValue4 |= (typeFlags & kSbLightBlocker) ? kMarkLightBlocker : kMarkLightBridge;
            // Nodes with a second box carry the light box.
            if (CBoxedSortSprite* boxed = dynamic_cast<CBoxedSortSprite*>(&sprite)) {
                // Needs the corners that SetObjectNode has just written, so it can't move above
                // that call.
                std::copy(std::begin(sprite.m_world1), std::end(sprite.m_world1), boxed->m_world3);
                std::copy(std::begin(sprite.m_world2), std::end(sprite.m_world2), boxed->m_world4);
            }
        }
        if (typeFlags & kSbAdditive) {
            sprite.m_sortFlags |= kAdditiveSpriteFlag;
            sprite.m_renderValue4 |= kMarkAdditive;
        }
        // A creation effect fades the object in.
        if (instance->effectCountdown != 0)
            sprite.m_opacity = 255 - instance->effectCountdown;
        sorter.Add(&sprite);
    }
    // HighlightObject returns at once while this flag is set, so at most one new glow starts
    // between two builds.
    m_highlightSet = false;
}

// The semantic's value is an index into the library's name list, and the name then leads to the
// light. A missing library, name or light ends the method without emitting.
void CWorld::EmitObjectLight(const CObjectInstance& instance, const TImageRecord& picture, int32_t dx, int32_t dy,
                             const int32_t* reference, bool gameLowerHalf) const
{
    const TWorldViewSettings& settings = WorldViewSettings();
    CLightLibrary* lights = g_LightLibrary;
    if (!lights)
        return;
    const int32_t value = GetObjectSemantic(instance.semantics, kSemLight);
    if (value < 0 || value >= lights->NameCount())
        return;
    const int32_t light = lights->FindLight(lights->NameListEntry(value).c_str());
    if (light < 0)
        return;
    // The limits reach past the screen by the picture's size plus kLightMargin, because a light
    // can shine into view from outside.
    if (!(-kLightMargin - picture.width < dx && dx < settings.screenWidth + picture.width + kLightMargin &&
          -kLightMargin - picture.height < dy && dy < settings.screenHeight + picture.height + kLightMargin))
        return;
    // The centre of the cube's footprint.
    int32_t offsetX = 0, offsetY = 0;
    CCubeManager* cubes = m_managers.objects ? m_managers.objects->Cubes() : nullptr;
    if (cubes && instance.cube >= 0 && instance.cube < cubes->LiveCount()) {
        const TLiveCube& cube = cubes->Cube(instance.cube);
        const int32_t r = cube.width / 2;
        const int32_t a = cube.offsetX + r;
        const int32_t b = cube.offsetX + cube.length;
        // For offsetX 10, offsetY 50, length 60 and width 40, a is 30 and b is 70, which gives 49
        // across and 40 down. When a equals b, the formula would land one short, 29 instead of 30,
        // hence the separate case.
        offsetX = a == b ? a : (a + b - 1) / 2;
        offsetY = cube.offsetY - r + r / 2;
    }
    const bool inside = HasSemantic(instance.semantics, kSemInside) || gameLowerHalf;
    int32_t point[3] = {instance.drawX + offsetX + m_viewOriginX, instance.drawY + offsetY + m_viewOriginY,
                        instance.height};
    MapToWorld(point[0], point[1], point[2]);
    // The record's inside field is set for this emission only.
    int32_t* record = static_cast<int32_t*>(lights->Definition(light));
    // kLightInside is a byte offset, so it is divided by 4 to index the int32_t array. Objects
    // naming the same light share this definition, which is why the old value is put back
    // afterwards.
    const int32_t savedInside = record ? record[kLightInside / 4] : 0;
    if (record)
        record[kLightInside / 4] = inside ? 1 : 0;
    // The library's intensity is a whole number: the flicker's fractions
    // (0.75 to 1) cannot be carried, so lights shine at 1.
    lights->EmitLight(light, point[0] - reference[0], point[1] - reference[1], point[2] - reference[2], 1);
    if (record)
        record[kLightInside / 4] = savedInside;
}

int32_t HighlightRadius(int32_t width, int32_t height, bool drawn, bool* cut)
{
    *cut = false;
    if (!drawn)
        return 100;
    // Half the diagonal, kept between 32 and 64. A 60 by 80 picture gives 50, a 20 by 20 one is
    // raised to 32, and 120 by 160 gives 100, which is lowered to 64 with *cut set. The sum is
    // done in double, so large sizes can't overflow an int.
    const int32_t radius = int32_t(std::sqrt(double(width) * width + double(height) * height) / 2.0);
    if (radius > 64) {
        *cut = true;
        return 64;
    }
    return std::max(radius, 32);
}

// Keeps one glow at a time, known by m_highlightKey, where -1 means none. A new key replaces the
// glow, the same key with toggle removes it, and the same key without toggle changes nothing.
void CWorld::HighlightObject(CEffectProcessor* effects, int32_t index, int32_t option, int32_t toggle, float red,
                             float green, float blue)
{
    CObjectStore* objects = m_managers.objects;
    if (m_highlightSet || !effects || !objects || index < 0 || index >= objects->InstanceCount())
        return;
    CObjectInstance* instance = objects->Instance(index);
    if (!instance)
        return;
    const int32_t key = instance->externalIndex + 1000;
    if (key != m_highlightKey) {
        // The old glow is filed under the old key, so it must be removed before m_highlightKey
        // changes and while m_highlightEffect still points to it.
        if (m_highlightKey != -1 && m_highlightEffect)
            effects->RemoveEffect(kEffectKeyObject, m_highlightKey, -1, -1, m_highlightEffect.Get());
        m_highlightEffect = nullptr;
        if (toggle)
            MessageBeep(0);
        // Stored before the picture is checked, so repeated calls for an object without a picture
        // don't repeat the warning.
        m_highlightKey = key;
        instance->flags |= kInstanceHighlighted;
        // The sprite it was last drawn with, else its current picture.
        const TImageRecord* drawn = instance->sortSprite ? instance->sortSprite->m_image : nullptr;
        const TImageRecord* picture = drawn ? drawn : InstancePicture(m_managers, *instance, true);
        if (!picture || !picture->Sprite()) {
            Warning("Big problems. No image in highlight");
            return;
        }
        bool cut = false;
        const int32_t radius = HighlightRadius(picture->width, picture->height, drawn != nullptr, &cut);
        const TGlowParameters parameters{radius, int16_t(option), 0, 2.0f, red, green, blue, cut ? 40.0f : 30.0f};
        auto* glow = new CEffectGlow;
        glow->Init(picture->Sprite(), 0, 0, -1, WorldViewSettings().pixelFormat, &parameters);
        effects->AddEffect(glow, kEffectKeyObject, key, -1, -1);
        // RemoveEffect needs this pointer later to take the same glow out again.
        m_highlightEffect = glow;
        m_highlightSet = true;
    } else if (toggle) {
        if (m_highlightEffect)
            effects->RemoveEffect(kEffectKeyObject, m_highlightKey, -1, -1, m_highlightEffect.Get());
        m_highlightEffect = nullptr;
        m_highlightKey = -1;
        instance->flags ^= kInstanceHighlighted;
    }
}

// Fills the fields that both collecting methods need. The object store is used without a check, so
// callers must have made sure that it exists, as both do.
void CWorld::SetObjectNode(CSortSprite& sprite, const CObjectInstance& instance, TImageRecord* picture, int32_t dx,
                           int32_t dy) const
{
    sprite.m_image = picture;
    sprite.m_x = dx;
    sprite.m_y = dy;
    sprite.m_cubeIndex = uint32_t(instance.cube);
    // The pick id has 16 bits, so it holds the instance index exactly up to 32767.
    sprite.m_pickId = int16_t(instance.index);
    sprite.m_pickKind = kPickObject;
    sprite.m_cacheId = instance.externalIndex + 1;
    // The cube's two corners in world coordinates.
    CCubeManager* cubes = m_managers.objects->Cubes();
    // Without a valid cube the corners are left as they were.
    if (cubes && instance.cube >= 0 && instance.cube < cubes->LiveCount()) {
        const TLiveCube& cube = cubes->Cube(instance.cube);
        int32_t* corner1 = sprite.m_world1;
        int32_t* corner2 = sprite.m_world2;
        corner1[0] = instance.drawX + cube.offsetX + m_viewOriginX;
        corner1[1] = instance.drawY + cube.offsetY + m_viewOriginY;
        corner1[2] = instance.height;
        // Half the cube's width runs to the right and half upward on the map. With offsetX 10,
        // offsetY 50, length 60 and width 40, the second corner is 90 across and 30 down from the
        // draw position, and higher by the extent.
        corner2[0] = instance.drawX + cube.offsetX + cube.length + cube.width / 2 + m_viewOriginX;
        corner2[1] = instance.drawY + cube.offsetY - cube.width / 2 + m_viewOriginY;
        corner2[2] = instance.height + cube.extent;
        // The conversion works in place, so the map coordinates, view origin included, must be
        // complete first.
        MapToWorld(corner1[0], corner1[1], corner1[2]);
        MapToWorld(corner2[0], corner2[1], corner2[2]);
    }
}

// A plainer gathering without lights, shadows, roofs or effects. It refills the same sprites as
// BuildVisibleObjects and so replaces what that method left in them. Objects are added from last
// to first, the reverse of the order there.
void CWorld::CollectViewObjects(int32_t x, int32_t y, CSpriteSorter& sorter)
{
    const TWorldViewSettings& settings = WorldViewSettings();
    CObjectStore* objects = m_managers.objects;
    if (!objects)
        return;
    for (int32_t i = objects->InstanceCount() - 1; i >= 0; --i) {
        CObjectInstance* instance = objects->Instance(i);
        if (!instance || !instance->sortSprite)
            continue;
        CSortSprite& sprite = *instance->sortSprite;
        sprite.m_image = nullptr;
        const ObjectSemantics& semantics = instance->semantics;
        // These kinds are left out in editor mode too, unlike in BuildVisibleObjects, where the
        // editor still shows invisible objects.
        if (HasSemantic(semantics, kSemLight) || HasSemantic(semantics, kSemMove) ||
            HasSemantic(semantics, kSemWalkThrough) || HasSemantic(semantics, kSemInvisible))
            continue;
        const int32_t dx = instance->drawX - x;
        const int32_t dy = instance->drawY - instance->height - y;
        // Only the rough test is made here, so objects somewhat outside the screen are added as
        // well.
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
    CObjectStore* objects = m_managers.objects;
    CCubeManager* cubes = objects ? objects->Cubes() : nullptr;
    if (!cubes)
        return;
    for (int32_t i = 0; i < objects->InstanceCount(); ++i) {
        CObjectInstance* instance = objects->Instance(i);
        if (!instance || instance->cube < 0 || instance->cube >= cubes->LiveCount())
            continue;
        // Does not request a missing type picture, so the debug display never causes such a load;
        // the object is just skipped.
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
        // Two end points and the colour: a vertical line as long as the extent. With x 100, y 200,
        // offsets 10 and 50 and an extent of 30, it runs from (110, 250) to (110, 280).
        const int32_t line[5] = {x + cube.offsetX, y + cube.offsetY, x + cube.offsetX, y + cube.offsetY + cube.extent,
                                 kCubeColour};
        g_DrawCommandList.Add(kDrawLine, line);
    }
}

// Adds up sizes per instance, not per picture: three instances showing the same 5000 byte sprite
// count as 15000. Without an object store the total is 0.
int64_t CWorld::GetInstanceImageBytes()
{
    CObjectStore* objects = m_managers.objects;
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
