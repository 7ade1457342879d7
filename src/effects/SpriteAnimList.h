// Sprite-animation objects: one animation of an animation list played at the
// point a motion path carries through the world, for a number of ticks or
// for ever. An object may pick its frame by the direction it moves on the
// screen, light the ground around it and stand in the world as a collision
// cube instead of a sprite. One list owns them all; they are not saved.
#pragma once

#include "effects/MotionPath.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSpriteSorter;
class VorskedRenderer;

// Frame modes.
enum : int32_t {
    kSpriteAnimOnce = 0,
    kSpriteAnimLoop = 1,
    kSpriteAnimPingPong = 2,
    kSpriteAnimByDirection = 3,
    kSpriteAnimDirectionOnce = 4,
    kSpriteAnimStoredDirection = 5,
};

// Bits of the draw flags and of a stored direction.
enum : int32_t {
    kSpriteAnimMirrorX = 0x20,
    kSpriteAnimMirrorY = 0x40,
    kSpriteAnimShadowBits = 0x88,
    kStoredMirrorY = 0x20000000,
    kStoredMirrorX = 0x40000000,
};

// Light flag bits.
enum : int32_t {
    kSpriteAnimLightRed = 4,
    kSpriteAnimLightGreen = 2,
    kSpriteAnimLightBlue = 1,
};

constexpr int32_t kSpriteAnimSortBase = 200000;
// The light each lit object hands the renderer: a kind-0 light record
// whose reach is the light value (full strength to half of it).
struct TSpriteAnimLight {
    int32_t x, y, z;
    float red, green, blue;
    int32_t spare1[5];
    // -1: neither inside nor outside.
    int32_t inside;
    int32_t outer;
    int32_t inner;
    int32_t spare2[4];
};
static_assert(sizeof(TSpriteAnimLight) == 72);

// Everything Init takes, in its order.
struct TSpriteAnimSetup {
    int32_t animation = -1;
    int32_t list = -1;
    int32_t frameMode = kSpriteAnimOnce;
    int32_t shadowSwitch = 0;
    int32_t drawFlags = 0;
    int32_t lifetime = -1;
    // >= 0: the object takes a live collision cube; -1: none.
    int32_t cube = -1;
    int32_t secondCube = -1;
    // Modes 3 to 5.
    int32_t directions = 1;
    int32_t fixedDepth = -1;
    int32_t lightFlags = 0;
    int32_t lightValue = 0;
    int32_t spriteValue = 0;
    int32_t blend = 0;
};

class CSpriteAnimBase {
public:
    virtual ~CSpriteAnimBase() = default;
    // Draws at the frame's world point (cx, cy, cz) of the screen centre.
    virtual void Draw(VorskedRenderer* renderer, CSpriteSorter* sorter, float cx, float cy, float cz) = 0;
    // One tick; 1 when the object has finished.
    virtual int Update() = 0;
    virtual void GetPosition(float& x, float& y, float& z) = 0;

    int32_t m_listSlot = -1;
};

class CSpriteAnimObject : public CSpriteAnimBase {
public:
    CSpriteAnimObject() = default;
    // Gives back the animation and the cubes.
    ~CSpriteAnimObject() override;
    CSpriteAnimObject(const CSpriteAnimObject&) = delete;
    CSpriteAnimObject& operator=(const CSpriteAnimObject&) = delete;

    // Takes the path over. An animation the data lack draws nothing.
    void Init(std::unique_ptr<CMotionPath> path, const TSpriteAnimSetup& setup);
    void Draw(VorskedRenderer* renderer, CSpriteSorter* sorter, float cx, float cy, float cz) override;
    int Update() override;
    void GetPosition(float& x, float& y, float& z) override;

    // Frames to wait before the first drawing; for mode 5, the direction
    // with its mirror bits (kStoredMirrorX, kStoredMirrorY).
    void SetStartDelay(int32_t frames) { m_startDelay = frames; }
    void SetStoredDirection(int32_t direction) { m_storedDirection = direction; }
    // 0 normally; 1 centres the cube under the anchor; 2 marks the anchor.
    void SetAnchoring(int32_t mode) { m_anchoring = mode; }

    int32_t Frame() const { return m_frame; }
    int32_t Lifetime() const { return m_lifetime; }
    int32_t FrameMode() const { return m_frameMode; }
    int32_t StoredDirection() const { return m_storedDirection; }
    // The frame and mirror flags of the last drawing; -1 before any.
    int32_t DrawnFrame() const { return m_drawnFrame; }
    int32_t DrawnFlags() const { return m_drawnFlags; }
    int32_t Cube() const { return m_cube; }
    int32_t SecondCube() const { return m_secondCube; }

protected:
    // The end of a drawing: the frame's picture handed to the renderer
    // at the anchor plus its offset, or the live cube placed.
    void DrawFrameAt(VorskedRenderer* renderer, const float position[3], const float anchor[2], float relativeZ,
                     int32_t frame, int32_t flags, int32_t blendKind);

private:
    void AdvanceFrame();
    void EmitLight(VorskedRenderer* renderer, const float relative[3]) const;
    // The direction k and mirror bits of this drawing from the previous
    // screen point to the anchor; false when the object must not be drawn
    // yet.
    bool Direction(const float previous[2], int32_t& k, int32_t& mirror);
    void PlaceCube(int32_t image, const float position[3], int32_t ox, int32_t oy);

protected:
    std::unique_ptr<CMotionPath> m_path;
    bool m_stepPath = true;
    int32_t m_frameMode = kSpriteAnimOnce;
    int32_t m_frame = 0;
    int32_t m_firstFrame = 0;
    // Modes 3 to 5: the frames per direction.
    int32_t m_lastFrame = 0;
    int32_t m_frameStep = 1;
    int32_t m_lifetime = -1;
    int32_t m_notPlaced = 1;
    float m_previous[3] = {0, 0, 0};
    float m_lastDrawn[3] = {0, 0, 0};
    float m_anchor[2] = {0, 0};
    float m_heightAnchor[2] = {0, 0};
    int32_t m_directionsLess1 = 0;
    // -1 while none is stored.
    int32_t m_storedDirection = -1;
    int32_t m_startDelay = 0;
    int32_t m_animation = -1;
    int32_t m_list = -1;
    int32_t m_animSlot = -1;
    int32_t m_imageList = -1;
    int32_t m_cubeImage = -1;
    int32_t m_cube = -1;
    int32_t m_secondCubeImage = -1;
    int32_t m_secondCube = -1;
    int32_t m_drawFlags = 0;
    int32_t m_shadowSwitch = 0;
    int32_t m_spriteValue = 0;
    int32_t m_blend = 0;
    int32_t m_fixedDepth = -1;
    int32_t m_lightFlags = 0;
    int32_t m_lightValue = 0;
    int32_t m_anchoring = 0;
    int32_t m_frameOffset[2] = {0, 0};
    int32_t m_drawnFrame = -1;
    int32_t m_drawnFlags = 0;
};

// Draws the animation's frames along the last positions of its path:
// frame i at the i-th oldest, blended as a trail. Nothing builds one.
class CSpriteAnimTrail : public CSpriteAnimObject {
public:
    // The frame mode is not used.
    void Init(std::unique_ptr<CMotionPath> path, const TSpriteAnimSetup& setup);
    void Draw(VorskedRenderer* renderer, CSpriteSorter* sorter, float cx, float cy, float cz) override;
    int Update() override;

    int32_t Updates() const { return m_updates; }

private:
    std::vector<float> m_ring[3];
    int32_t m_updates = 0;
};

// Plays above an agent: its world point raised by 40, the path standing
// still. Nothing builds one.
class CSpriteAnimAgent : public CSpriteAnimObject {
public:
    void Init(int32_t agent, const TSpriteAnimSetup& setup);
    void GetPosition(float& x, float& y, float& z) override;

private:
    int32_t m_agent = -1;
};

class CSpriteAnimList {
public:
    CSpriteAnimList() = default;
    ~CSpriteAnimList() { FreeAll(); }
    CSpriteAnimList(const CSpriteAnimList&) = delete;
    CSpriteAnimList& operator=(const CSpriteAnimList&) = delete;

    // Takes the object over; its slot (the first free one; a full list
    // grows by 8).
    int32_t Add(CSpriteAnimBase* object);
    // Every object in slot order; finished ones are deleted.
    void UpdateAll();
    void Draw(VorskedRenderer* renderer, CSpriteSorter* sorter, float cx, float cy, float cz);
    // An out-of-range slot is ignored.
    void Remove(int32_t slot);
    void FreeAll();
    CSpriteAnimBase* Get(int32_t slot) const;
    // 0 for an empty slot; nothing for one out of range.
    void GetPosition(int32_t slot, float& x, float& y, float& z) const;

    int32_t Capacity() const { return int32_t(m_objects.size()); }
    int32_t Count() const;

private:
    std::vector<CSpriteAnimBase*> m_objects;
};

extern CSpriteAnimList* g_SpriteAnimList;

// The one maker: a five-tick animation (32 of list 1, blended) standing at
// the map point on the ground. Nothing in the game calls it.
int32_t AddGroundSpriteAnim(int32_t mapX, int32_t mapY);
