// The pictures that draw projectiles: a fixed frame (kind 1), the frame of
// the direction of motion (kind 2), a cycling animation (kind 3) and start,
// loop and end animations by the projectile's life (kind 4). A sprite is
// advanced by its projectile's pulses of flight and drawn once per frame
// through the sprite sorter.
#pragma once

#include "graphics/SpriteSorter.h"

#include <cstdint>
#include <memory>

class CProjectile;
class TSaveStream;
struct TImageRecord;

enum : int32_t {
    kSpriteImage = 1,
    kSpriteDirectional = 2,
    kSpriteAnim = 3,
    kSpritePhased = 4,
};

// Skips the roof-cover test.
constexpr int32_t kSpriteNotCovered = 0x200000;
constexpr int32_t kMirrorLeftRight = 0x20;
constexpr int32_t kMirrorTopBottom = 0x40;

// One requested animation: its id, image list, cache slot and frame count
// (1 without an animation manager, so the frame rules still hold).
struct TSpriteAnimation {
    int32_t id = 0;
    int32_t list = 0;
    int32_t slot = -1;
    int32_t frames = 1;
    void Request(int32_t animation, int32_t imageList);
    void Release();
    TImageRecord* Frame(int32_t frame) const;
    // The image index and image list of the first frame; false without one.
    bool FirstImage(int32_t* image, int32_t* imageList) const;
};

class CProjectileSprite {
public:
    CProjectileSprite() = default;
    CProjectileSprite(const CProjectileSprite&) = delete;
    CProjectileSprite& operator=(const CProjectileSprite&) = delete;
    virtual ~CProjectileSprite() { FreeCube(); }
    virtual int32_t Kind() const = 0;
    virtual void Update() {}
    virtual void Draw(const CProjectile& projectile, float x, float y, float z) = 0;
    // The kind, then the kind's own fields.
    virtual void Save(TSaveStream& stream) const = 0;
    // The fields after the kind.
    virtual void Load(TSaveStream& stream) = 0;
    // The frame shown last (kind 2: the current frame, -1 none; others 0).
    virtual int32_t CurrentFrame() const { return 0; }
    virtual void SetDrawId(int32_t) {}

    // The live collision cube that gives the sorted sprite its depth box;
    // -1 without one.
    int32_t Cube() const { return m_cube; }

    // What the last draw handed to the sorter (tests and the debug view).
    int32_t drawnFrame = -1;
    int32_t drawnMirror = 0;

protected:
    // One pulse more, held at the largest count.
    static void Advance(int32_t& counter)
    {
        if (counter < INT32_MAX)
            ++counter;
    }
    // Takes a cube shaped as the animation's first frame image, in place of
    // the one held.
    void TakeCube(const TSpriteAnimation& anim);
    void FreeCube();
    // Adds the image at the world point to the frame's sorter unless it lies
    // off screen: its depth box is the cube placed under the picture, and it
    // is marked covered when a roof covers the point (not with
    // kSpriteNotCovered).
    void AddSorted(TImageRecord* image, float x, float y, float z, int32_t sortFlags, int32_t mirror,
                   int32_t drawId, int32_t offsetX = 0, int32_t offsetY = 0);
    // Draws the image at once through the render library, at the depth of
    // directly drawn projectiles.
    static void DrawDirect(TImageRecord* image, float x, float y, float z, int32_t drawId, int32_t alpha,
                           int32_t offsetX = 0, int32_t offsetY = 0);
    CSortSprite m_sort{};
    int32_t m_cube = -1;
};

constexpr int32_t kDirectDrawDepth = -31000;

class CProjectileImage : public CProjectileSprite {
public:
    CProjectileImage() = default;
    CProjectileImage(int32_t animation, int32_t list, int32_t frame);
    ~CProjectileImage() override { anim.Release(); }
    int32_t Kind() const override { return kSpriteImage; }
    void Draw(const CProjectile& projectile, float x, float y, float z) override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;

    int32_t sortFlags = 0;
    TSpriteAnimation anim;
    int32_t frame = 0;
};

class CProjectileDirectionalSprite : public CProjectileSprite {
public:
    CProjectileDirectionalSprite() = default;
    CProjectileDirectionalSprite(int32_t animation, int32_t list, int32_t directions, int32_t mode,
                                 float angleOffset);
    ~CProjectileDirectionalSprite() override { anim.Release(); }
    int32_t Kind() const override { return kSpriteDirectional; }
    void Update() override { Advance(counter); }
    void Draw(const CProjectile& projectile, float x, float y, float z) override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    int32_t CurrentFrame() const override { return currentFrame; }
    // The frame and mirror flags of a motion of angle theta.
    void ChooseFrame(double theta);

    int32_t currentFrame = -1;
    int32_t mirror = 0;
    TSpriteAnimation anim;
    int32_t directions = 1;
    int32_t framesPerDirection = 1;
    int32_t counter = 0;
    int32_t reserved[2] = {0, 0};
    float last[3] = {kUnset, 0, 0};
    int32_t mode = 0;
    float angleOffset = 0;

    static constexpr float kUnset = -999.99f;
};

class CProjectileAnimSprite : public CProjectileSprite {
public:
    CProjectileAnimSprite() = default;
    CProjectileAnimSprite(int32_t animation, int32_t list, int32_t sortFlags, int32_t spare, bool playOnce,
                          int32_t drawId);
    ~CProjectileAnimSprite() override { anim.Release(); }
    int32_t Kind() const override { return kSpriteAnim; }
    void Update() override { Advance(counter); }
    void Draw(const CProjectile& projectile, float x, float y, float z) override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    void SetDrawId(int32_t id) override { drawId = id; }

    int32_t sortFlags = 0;
    int32_t drawId = 0;
    int32_t directDraw = 0;
    TSpriteAnimation anim;
    int32_t spare = 0;
    uint8_t playOnce = 0;
    int32_t counter = 0;
};

class CProjectilePhasedSprite : public CProjectileSprite {
public:
    CProjectilePhasedSprite() = default;
    CProjectilePhasedSprite(int32_t startAnim, int32_t startList, int32_t loopAnim, int32_t loopList,
                            int32_t endAnim, int32_t endList, int32_t sortFlags, int32_t value, uint8_t byteValue,
                            int32_t drawId, int32_t offsetX, int32_t offsetY);
    ~CProjectilePhasedSprite() override;
    int32_t Kind() const override { return kSpritePhased; }
    void Update() override { Advance(counter); }
    void Draw(const CProjectile& projectile, float x, float y, float z) override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    void SetDrawId(int32_t id) override { drawId = id; }
    // The animation (0 start, 1 loop, 2 end; -1 nothing) and frame at a life.
    int32_t Choose(int32_t life, int32_t* frame) const;

    int32_t sortFlags = 0;
    int32_t alpha = 255;
    int32_t drawId = 0;
    int32_t directDraw = 0;
    TSpriteAnimation anims[3];
    int32_t value = 0;
    uint8_t byteValue = 0;
    int32_t counter = 0;
    int32_t saved = -1;
    int32_t offsetX = 0, offsetY = 0;
};

// Reads the kind and builds that sprite; null for any other kind (0 is
// written for a projectile without a sprite).
std::unique_ptr<CProjectileSprite> ReadProjectileSprite(TSaveStream& stream);
