/*
 * Turns a projectile's world position into a picture on the screen. Each sprite requests its
 * animations from the animation manager, releases them when destroyed, and takes a collision cube
 * shaped like a first image to serve as its depth box. Draw picks a frame from a fixed number, the
 * pulse counter, the projectile's life or its direction of motion, then hands it to AddSorted or,
 * with directDraw set, to DrawDirect. Save writes the kind first; ReadProjectileSprite consumes it
 * to choose the class, and Load reads the remaining fields in the same order.
 */
#include "spells/ProjectileSprite.h"

#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "spells/Projectile.h"
#include "spells/ProjectileIo.h"
#include "spellfx/ScriptRuntime.h"
#include "world/CubeManager.h"
#include "world/World.h"

#include <cmath>

using namespace ProjectileIo;

// Sets the empty state first, so a request that fails leaves slot at -1 and frames at 1. The draw
// code divides by frames and takes remainders with it, so it must not drop below 1. A slot already
// held is overwritten without being released, so use this on a fresh object or after Release.
void TSpriteAnimation::Request(int32_t animation, int32_t imageList)
{
    id = animation;
    list = imageList;
    slot = -1;
    frames = 1;
    // An animation the data lack draws nothing rather than stopping the game.
    if (!g_AnimationManager || list < 0 || list >= g_AnimationManager->ListCount() || animation < 0 ||
        animation >= g_AnimationManager->GetAnimationCount(list))
        return;
    slot = g_AnimationManager->RequestAnimation(animation, list, 1);
    if (const TAnimationRecord* record = slot >= 0 ? g_AnimationManager->GetAnimation(slot, list) : nullptr)
        frames = record->frameCount > 0 ? record->frameCount : 1;
    else
        slot = -1;
}

// The images are released first because their record is looked up through the slot, which the
// second call gives up. Setting slot to -1 makes a repeated call do nothing.
void TSpriteAnimation::Release()
{
    if (slot < 0 || !g_AnimationManager)
        return;
    if (TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, list))
        g_AnimationManager->ReleaseAnimationImages(record, 0);
    g_AnimationManager->ReleaseAnimation(slot, list, 0);
    slot = -1;
}

// Null for a frame outside the animation; AddSorted and DrawDirect both take null as nothing to
// draw.
TImageRecord* TSpriteAnimation::Frame(int32_t frame) const
{
    if (slot < 0 || !g_AnimationManager || frame < 0 || frame >= frames)
        return nullptr;
    return g_AnimationManager->GetFrame(slot, frame, list);
}

bool TSpriteAnimation::FirstImage(int32_t* image, int32_t* imageList) const
{
    const TAnimationRecord* record = slot >= 0 && g_AnimationManager ? g_AnimationManager->GetAnimation(slot, list)
                                                                     : nullptr;
    // On failure the outputs are left as the caller set them.
    if (!record || record->frameCount <= 0 || !record->frames)
        return false;
    *image = record->frames[0].image;
    *imageList = record->imageList;
    return true;
}

// Any cube already held is freed first. Without a cube manager or a first image m_cube stays -1,
// and AddSorted falls back to a tiny box at the point itself.
void CProjectileSprite::TakeCube(const TSpriteAnimation& anim)
{
    FreeCube();
    int32_t image = 0, list = 0;
    if (g_CubeManager && anim.FirstImage(&image, &list))
        m_cube = g_CubeManager->AddCube(image, list);
}

void CProjectileSprite::FreeCube()
{
    // The cubes go with their manager at the end of the program.
    if (m_cube >= 0 && g_CubeManager && m_cube < g_CubeManager->LiveCount())
        g_CubeManager->FreeCube(m_cube);
    m_cube = -1;
}

void CProjectileSprite::AddSorted(TImageRecord* image, float x, float y, float z, int32_t sortFlags, int32_t mirror,
                                  int32_t drawId, int32_t offsetX, int32_t offsetY)
{
    if (!image || !g_SpriteSorter || !g_World)
        return;
    int32_t mx = int32_t(x), my = int32_t(y), h = int32_t(z);
    WorldToMap(mx, my, h);
    const int32_t originX = g_World->ViewOriginX(), originY = g_World->ViewOriginY();
    // The picture's top left on the ground, in map coordinates.
    const int32_t drawX = mx - image->points[0];
    const int32_t drawY = my - image->points[1];
    // Height moves the picture up the screen but is kept out of drawY, which stays on the ground
    // for the cube. With mx 500, points[0] 20 and view origin 300, drawX is 480 and sx is 180
    // before the offset. The offsets shift only the picture, not its depth box.
    const int32_t sx = drawX - originX + offsetX;
    const int32_t sy = drawY - originY - h + offsetY;
    // Culls only what lies wholly outside: a picture 64 wide is still added at sx -64 and dropped
    // at -65.
    if (sx < -image->width || sx >= g_ScreenWidth || sy < -image->height || sy >= g_ScreenHeight)
        return;
    CSortSprite& sprite = m_sort;
    // m_sort is reused for each draw, so it is reset before the fields are filled.
    sprite.Init();
    sprite.m_image = image;
    sprite.m_x = sx;
    sprite.m_y = sy;
    sprite.m_renderValue1 = h;
    sprite.m_sortFlags = sortFlags | kSortDrawFlag4;
    sprite.m_effectFlags = mirror;
    sprite.m_cacheId = drawId;
    sprite.m_renderValue4 = (sortFlags & kSpriteNotCovered) || !g_World->IsTileCovered(mx, my) ? 0 : 1;
    if (m_cube >= 0 && g_CubeManager && m_cube < g_CubeManager->LiveCount()) {
        // Placed as the agents' and objects' cubes are: from the picture's
        // position, relative to the view.
        TLiveCube& live = g_CubeManager->Cube(m_cube);
        const int32_t r = live.width / 2;
        live.x = drawX - originX + live.offsetX + r;
        live.y = drawY - originY + live.offsetY - r;
        live.z = h;
        live.base = int16_t(h);
        sprite.m_cubeIndex = uint32_t(m_cube);
        // Two opposite corners of the depth box, built in map coordinates and then converted to
        // world ones. For a cube of width 20, length 40 and extent 30, r is 10 and the second
        // corner lies at x + 50, y - 10 and height + 30 from the first.
        sprite.m_world1[0] = drawX + live.offsetX;
        sprite.m_world1[1] = drawY + live.offsetY;
        sprite.m_world1[2] = h;
        sprite.m_world2[0] = drawX + live.offsetX + live.length + r;
        sprite.m_world2[1] = drawY + live.offsetY - r;
        sprite.m_world2[2] = h + live.extent;
        MapToWorld(sprite.m_world1[0], sprite.m_world1[1], sprite.m_world1[2]);
        MapToWorld(sprite.m_world2[0], sprite.m_world2[1], sprite.m_world2[2]);
    } else {
        // Without a cube the box is one world unit on each side.
        sprite.m_world1[0] = int32_t(x);
        sprite.m_world1[1] = int32_t(y);
        sprite.m_world1[2] = int32_t(z);
        for (int i = 0; i < 3; ++i)
            sprite.m_world2[i] = sprite.m_world1[i] + 1;
    }
    g_SpriteSorter->Add(&sprite);
}

// Uses the same screen position and culling as AddSorted but skips the sorter, so neither the cube
// nor the roof test applies. A missing world counts as a view origin of 0.
void CProjectileSprite::DrawDirect(TImageRecord* image, float x, float y, float z, int32_t drawId, int32_t alpha,
                                   int32_t offsetX, int32_t offsetY)
{
    if (!image || !image->Sprite())
        return;
    int32_t mx = int32_t(x), my = int32_t(y), h = int32_t(z);
    WorldToMap(mx, my, h);
    const int32_t sx = mx - (g_World ? g_World->ViewOriginX() : 0) - image->points[0] + offsetX;
    const int32_t sy = my - (g_World ? g_World->ViewOriginY() : 0) - h - image->points[1] + offsetY;
    if (sx < -image->width || sx >= g_ScreenWidth || sy < -image->height || sy >= g_ScreenHeight)
        return;
    g_ScriptRuntime.Target().DrawEffect(image->Sprite(), sx, sy, kDirectDrawDepth, drawId, 0, 0, alpha, 0);
}

CProjectileImage::CProjectileImage(int32_t animation, int32_t list, int32_t frameIndex) : frame(frameIndex)
{
    anim.Request(animation, list);
    TakeCube(anim);
}

void CProjectileImage::Draw(const CProjectile& projectile, float x, float y, float z)
{
    drawnFrame = frame;
    AddSorted(anim.Frame(frame), x, y, z, sortFlags, 0, projectile.spriteIdBase);
}

void CProjectileImage::Save(TSaveStream& stream) const
{
    for (int32_t value : {int32_t(kSpriteImage), anim.id, anim.list, frame})
        PutInt(stream, value);
}

void CProjectileImage::Load(TSaveStream& stream)
{
    const int32_t id = GetInt(stream);
    const int32_t list = GetInt(stream);
    frame = GetInt(stream);
    anim.Request(id, list);
    TakeCube(anim);
}

CProjectileDirectionalSprite::CProjectileDirectionalSprite(int32_t animation, int32_t list, int32_t directionCount,
                                                           int32_t drawMode, float offset)
    : directions(directionCount > 0 ? directionCount : 1), mode(drawMode), angleOffset(offset)
{
    anim.Request(animation, list);
    // The member directions is already held to at least 1 here, so the division is valid. An
    // animation of 32 frames with 16 directions gives 2 frames for each.
    framesPerDirection = anim.frames / directions;
    TakeCube(anim);
}

void CProjectileDirectionalSprite::ChooseFrame(double theta)
{
    const int32_t d = directions;
    const int32_t perDirection = framesPerDirection > 0 ? framesPerDirection : 1;
    int32_t direction = 0;
    if (mode == 1) {
        // Mode 1 cuts the full turn into 4 * d sectors, while the d stored directions cover a
        // quarter and mirroring supplies the other three. With d = 8 and theta 0.1, i is 16 and k
        // is 15, so direction is 0 with a top-to-bottom mirror. With 4 frames per direction and
        // counter 6, the frame is then 6 % 4 + 4 * 0 = 2.
        const int32_t i = int32_t((theta + 3.1415999) * 0.15915458 * d * 4.0);
        const int32_t k = 4 * d - i - 1;
        if (k < d) {
            direction = k;
            mirror = kMirrorLeftRight | kMirrorTopBottom;
        } else if (k < 2 * d) {
            direction = 2 * d - k - 1;
            mirror = kMirrorTopBottom;
        } else if (k < 3 * d) {
            direction = k - 2 * d;
            mirror = 0;
        } else if (k < 4 * d) {
            direction = 4 * d - k - 1;
            mirror = kMirrorLeftRight;
        } else {
            direction = d - 1;
            mirror = 0;
        }
        currentFrame = counter % perDirection + perDirection * direction;
    } else if (mode == 2) {
        const int32_t i = int32_t((theta + 4.7123998) * 0.15915457631 * d * 2);
        if (i < d) {
            direction = i;
            mirror = 0;
        } else {
            direction = 2 * d - i - 1;
            mirror = kMirrorLeftRight;
        }
        currentFrame = counter % perDirection + perDirection * direction;
    } else {
        // Other modes hold one frame per direction, rounded to the nearest, and use neither the
        // counter nor a new mirror value. With d = 16, no offset and theta 0 the sum is about
        // 24.5, cut to 24, giving frame 8. A large negative angleOffset can make the remainder
        // negative, so d is added back.
        const int32_t frame = int32_t(((theta + angleOffset + 3.1415927) * 0.1591524 + 1.0) * d + 0.5) % d;
        currentFrame = frame < 0 ? frame + d : frame;
    }
    // The animation may have fewer frames than the directions ask for; the last one then stands
    // in.
    if (currentFrame >= anim.frames)
        currentFrame = anim.frames - 1;
}

// The direction comes from the movement since the previous draw. The first draw only records the
// position, so a new sprite shows nothing until it has moved. A projectile that stands still keeps
// its last frame, even as the counter advances.
void CProjectileDirectionalSprite::Draw(const CProjectile& projectile, float x, float y, float z)
{
    if (last[0] == kUnset) {
        last[0] = x;
        last[1] = y;
        last[2] = z;
    } else if (x != last[0] || y != last[1] || z != last[2]) {
        // Half the height change is added to both ground axes, so climbing or falling tilts the
        // picture. A move of (4, 0, 2) gives h = 1, u = 5 and v = 1, an angle of about 0.2.
        const float h = (z - last[2]) * 0.5f;
        const float u = (x - last[0]) + h;
        const float v = (y - last[1]) + h;
        ChooseFrame(std::atan2(double(v), double(u)));
        last[0] = x;
        last[1] = y;
        last[2] = z;
    }
    if (currentFrame < 0)
        return;
    drawnFrame = currentFrame;
    drawnMirror = mirror;
    AddSorted(anim.Frame(currentFrame), x, y, z, 0, mirror, projectile.spriteIdBase);
}

void CProjectileDirectionalSprite::Save(TSaveStream& stream) const
{
    for (int32_t value : {int32_t(kSpriteDirectional), anim.id, anim.list, directions, mode})
        PutInt(stream, value);
    PutFloat(stream, angleOffset);
    PutInt(stream, counter);
    for (float value : last)
        PutFloat(stream, value);
    for (int32_t value : {currentFrame, mirror, reserved[0], reserved[1]})
        PutInt(stream, value);
}

void CProjectileDirectionalSprite::Load(TSaveStream& stream)
{
    const int32_t id = GetInt(stream);
    const int32_t list = GetInt(stream);
    // The bounds protect later arithmetic: directions divides the frame count below, and a
    // negative counter would give negative remainders in ChooseFrame.
    directions = GetBounded(stream, 1, 1024, "a projectile sprite's directions");
    mode = GetInt(stream);
    angleOffset = GetFloat(stream);
    counter = GetBounded(stream, 0, INT32_MAX, "a projectile sprite's counter");
    for (float& value : last)
        value = GetFloat(stream);
    currentFrame = GetInt(stream);
    mirror = GetInt(stream) & (kMirrorLeftRight | kMirrorTopBottom);
    reserved[0] = GetInt(stream);
    reserved[1] = GetInt(stream);
    anim.Request(id, list);
    framesPerDirection = anim.frames / directions;
    TakeCube(anim);
    // The saved frame may not fit the animation just requested; -1 hides the sprite until movement
    // chooses a new frame.
    if (currentFrame >= anim.frames || currentFrame < -1)
        currentFrame = -1;
}

CProjectileAnimSprite::CProjectileAnimSprite(int32_t animation, int32_t list, int32_t flags, int32_t spareValue,
                                             bool once, int32_t id)
    : sortFlags(flags), drawId(id), spare(spareValue), playOnce(once ? 1 : 0)
{
    anim.Request(animation, list);
    TakeCube(anim);
}

void CProjectileAnimSprite::Draw(const CProjectile&, float x, float y, float z)
{
    // With 6 frames, a play-once sprite shows counters 0 to 5 and then nothing, while a cycling
    // one shows frame 0 again at counter 6.
    if (counter >= anim.frames && playOnce)
        return;
    drawnFrame = counter % anim.frames;
    if (directDraw)
        DrawDirect(anim.Frame(drawnFrame), x, y, z, drawId, 255);
    else
        AddSorted(anim.Frame(drawnFrame), x, y, z, sortFlags, 0, drawId);
}

void CProjectileAnimSprite::Save(TSaveStream& stream) const
{
    for (int32_t value : {int32_t(kSpriteAnim), anim.id, anim.list, spare})
        PutInt(stream, value);
    PutByte(stream, playOnce);
    PutInt(stream, counter);
    PutInt(stream, drawId);
}

void CProjectileAnimSprite::Load(TSaveStream& stream)
{
    const int32_t id = GetInt(stream);
    const int32_t list = GetInt(stream);
    spare = GetInt(stream);
    playOnce = GetByte(stream);
    counter = GetBounded(stream, 0, INT32_MAX, "a projectile sprite's counter");
    drawId = GetInt(stream);
    // The sort flags are not part of the saved fields, so every loaded sprite of this kind gets
    // this value.
    sortFlags = kSpriteNotCovered;
    anim.Request(id, list);
    TakeCube(anim);
}

CProjectilePhasedSprite::CProjectilePhasedSprite(int32_t startAnim, int32_t startList, int32_t loopAnim,
                                                 int32_t loopList, int32_t endAnim, int32_t endList, int32_t flags,
                                                 int32_t constructorValue, uint8_t constructorByte, int32_t id,
                                                 int32_t x, int32_t y)
    : sortFlags(flags), drawId(id), value(constructorValue), byteValue(constructorByte), offsetX(x), offsetY(y)
{
    anims[0].Request(startAnim, startList);
    anims[1].Request(loopAnim, loopList);
    anims[2].Request(endAnim, endList);
    // The loop animation alone shapes the cube, so the depth box stays the same through all three
    // phases.
    TakeCube(anims[1]);
}

CProjectilePhasedSprite::~CProjectilePhasedSprite()
{
    for (TSpriteAnimation& anim : anims)
        anim.Release();
}

// While life is positive the counter plays the start animation once and then repeats the loop:
// with 4 start and 6 loop frames, counter 11 gives loop frame (11 - 4) % 6 = 1. From life 0 down,
// the end animation is indexed by -life, so with 5 end frames life -4 shows frame 4 and life -5
// gives -1. A projectile that ends early skips straight to the end animation.
int32_t CProjectilePhasedSprite::Choose(int32_t life, int32_t* frame) const
{
    if (life > 0 && counter < anims[0].frames) {
        *frame = counter;
        return 0;
    }
    if (life > 0) {
        *frame = (counter - anims[0].frames) % anims[1].frames;
        return 1;
    }
    if (-life < anims[2].frames) {
        *frame = -life;
        return 2;
    }
    return -1;
}

void CProjectilePhasedSprite::Draw(const CProjectile& projectile, float x, float y, float z)
{
    int32_t frame = 0;
    const int32_t which = Choose(projectile.life, &frame);
    if (which < 0)
        return;
    drawnFrame = frame;
    // alpha has an effect only when drawn directly; AddSorted takes no such value.
    if (directDraw)
        DrawDirect(anims[which].Frame(frame), x, y, z, drawId, alpha, offsetX, offsetY);
    else
        AddSorted(anims[which].Frame(frame), x, y, z, sortFlags, 0, drawId, offsetX, offsetY);
}

void CProjectilePhasedSprite::Save(TSaveStream& stream) const
{
    PutInt(stream, kSpritePhased);
    for (const TSpriteAnimation& anim : anims)
        PutInt(stream, anim.id);
    for (const TSpriteAnimation& anim : anims)
        PutInt(stream, anim.list);
    PutInt(stream, value);
    PutByte(stream, byteValue);
    PutInt(stream, counter);
    PutInt(stream, saved);
}

void CProjectilePhasedSprite::Load(TSaveStream& stream)
{
    // All three ids come before the three lists, so both sets are read in full before any
    // animation is requested.
    int32_t ids[3], lists[3];
    for (int32_t& id : ids)
        id = GetInt(stream);
    for (int32_t& list : lists)
        list = GetInt(stream);
    value = GetInt(stream);
    byteValue = GetByte(stream);
    counter = GetBounded(stream, 0, INT32_MAX, "a projectile sprite's counter");
    saved = GetInt(stream);
    sortFlags = kSpriteNotCovered;
    for (int i = 0; i < 3; ++i)
        anims[i].Request(ids[i], lists[i]);
    TakeCube(anims[1]);
}

// The sprite is default-constructed and filled by its own Load, which must start at the field
// after the kind consumed here.
std::unique_ptr<CProjectileSprite> ReadProjectileSprite(TSaveStream& stream)
{
    std::unique_ptr<CProjectileSprite> sprite;
    switch (GetInt(stream)) {
    case kSpriteImage: sprite = std::make_unique<CProjectileImage>(); break;
    case kSpriteDirectional: sprite = std::make_unique<CProjectileDirectionalSprite>(); break;
    case kSpriteAnim: sprite = std::make_unique<CProjectileAnimSprite>(); break;
    case kSpritePhased: sprite = std::make_unique<CProjectilePhasedSprite>(); break;
    default: return sprite;
    }
    sprite->Load(stream);
    return sprite;
}
