// The drawing side of a promoted agent: the class's animations loaded per
// action and direction, the frame shown for the agent's current action and
// facing, its collision cube, its sort sprite handed to the frame's sprite
// sorter, and what is drawn with it (attached effects, outline, light,
// sound, fade). The visualizer points back to its agent, which owns it.
#pragma once

#include "core/Hook.h"
#include "effects/EffectProcessor.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAgent;
class CAgentClass;
class CAgentEffect;
class CEffect;
class CSortSprite;
struct KelSoundInstance;
struct TAnimationRecord;
struct TImageRecord;

constexpr int32_t kMaxAgentEffects = 16;
constexpr int32_t kVisualActionCount = 19;
// Sort id base of agents: (Index + kAgentSortBase) * 32.
constexpr int32_t kAgentSortBase = 3125;

// Action parameter bits of a class's action.
enum : uint32_t {
    kActionEverySecond = 0x1,
    kActionEveryFourth = 0x2,
    kActionNoAdvance = 0x4,
    kActionStepBack = 0x8,
    kActionPingPong = 0x10,
    kActionTranslucent = 0x20,
    kActionNoAppear = 0x40,
    kActionHideWhenDead = 0x200,
};

// `flags` of an action record.
enum : uint8_t {
    kVisualHasAnimations = 0x1,
    kVisualFixedEntries = 0x2,
    kVisualDirty = 0x4,
};

// `playFlags`: the animation runs backwards.
constexpr uint8_t kPlayBackwards = 0x1;

// Extra agent state: the sprite gets second flags 0x20 for one render.
constexpr uint32_t SF_FlashOnce = 0x10000000;
// Extra flag: no shadow under the agent.
constexpr uint32_t XF_NoShadow = 0x2000;

// One action slot of the class as the visualizer holds it.
struct TVisualAction {
    std::vector<int32_t> handles;   // animation slots per direction, -1 none
    std::vector<int32_t> cubes;     // live cubes per direction, -1 before placement
    std::vector<int16_t> offsetsX;  // cube offsets per direction
    std::vector<int16_t> offsetsY;
    int16_t rightEdge = 0;
    uint8_t imagesRequested = 0;
    uint8_t startFrame = 0;
    uint8_t looping = 0;
    uint8_t looping2 = 0;
    uint8_t directionCount = 0;
    uint8_t flags = 0;
    uint32_t parameter = 0;

    bool HasAnimations() const { return (flags & kVisualHasAnimations) != 0; }
};

// The light a lit agent carries: 32-bit words in the renderer's order.
struct TAgentLight {
    int32_t x, y, z;
    float red, green, blue;
    int32_t clock;
    int32_t unset;
    int32_t zero;
    float intensity;
    int32_t ownerKey;
    int32_t covered;
    int32_t outer;
    int32_t inner;
    int32_t one1, one2;
};
static_assert(sizeof(TAgentLight) == 64);

class CVisualizer {
public:
    CVisualizer();
    virtual ~CVisualizer();
    CVisualizer(const CVisualizer&) = delete;
    CVisualizer& operator=(const CVisualizer&) = delete;
    // Made at every promotion: the blocks are kept for reuse (AgentBlocks.h).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // Builds the action records from the class and loads the animations.
    virtual void SetupFromClass(const CAgentClass& agentClass);
    // One live cube per direction of every action with animations.
    virtual void PlaceCubes();
    // Without a cube of the current action's own, the cube of the figure
    // that stands in for it (walking, then still) in `direction`.
    void TakeStandInCube(int32_t direction);
    // Draws the agent into the frame's sprite sorter.
    virtual void Render(int32_t viewX, int32_t viewY);
    // Clothed figures: composes a dirty action again (nothing here).
    virtual void RebuildAction(int32_t) {}

    // Moves the current cube to the agent and sets the agent's midpoint.
    void SetCubePosition(int32_t dx, int32_t dy);
    // Per-frame step: current animation, frame, effects.
    void Update(int32_t noAdvance);
    // The animation shown for an action (-1 current) and facing (-1
    // current); null when there is none.
    TAnimationRecord* GetCurrentAnimation(int32_t action = -1, int32_t facingWanted = -1, int32_t* handle = nullptr);
    void AdvanceFrame(const TAnimationRecord& animation, const TVisualAction& record);

    void Highlight();
    void Unhighlight();
    void SetLight(float red, float green, float blue);
    void ClearLight();
    void SetLightFadeSpeed(int32_t speed) { lightFadeSpeed = speed; }
    // Plays a variant of the class sound at the agent; 1 when played.
    int32_t PlaySound(int32_t variant);
    void UpdateVisibility(int32_t force);

    void AddSpellEffect(int32_t animation, int32_t list, int32_t duration, int32_t ignored, int32_t key);
    void RemoveEffects(int32_t key);
    void DeathEffectA();
    void DeathEffectB();
    void BleedEffect(int32_t ignored);
    void FloatText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FloatTextColoured(char colour, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void GetScreenBox(int32_t* x, int32_t* height, int32_t* depth) const;
    bool SegmentHitsCube(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z) const;
    bool CubeOverlaps(int32_t other) const;
    void NoOp(int32_t, int32_t, int32_t) {}

    // The record of an action slot, null outside 0-18.
    TVisualAction* Action(int32_t slot);
    const TVisualAction* Action(int32_t slot) const;
    // Attaches an effect at the end of the list (kept by the effect).
    void AttachEffect(CAgentEffect* effect);
    // Removes and deletes one attached effect.
    void DeleteEffect(CAgentEffect* effect);
    int32_t EffectCount() const;
    // Whether the sprite was handed to the sorter in the last render.
    bool Drawn() const { return m_drawn; }
    CSortSprite* SortSprite() const { return sortSprite.get(); }

    CAgentEffect* effects = nullptr;
    TVisualAction actions[kVisualActionCount];
    int32_t spriteX = 0, spriteY = 0;
    // The shown frame's offset from the agent's position.
    int32_t shownOffsetX = 0, shownOffsetY = 0;
    int32_t image = -1;
    int32_t cube = -1;
    int16_t cubeOffsetX = 0, cubeOffsetY = 0;
    int32_t animationList = 0;
    int32_t imageList = 0;
    uint8_t frame = 0;
    uint8_t targetFacing = 0;
    uint8_t playFlags = 0;
    uint8_t facing = 0;
    CAgent* agent = nullptr;
    std::unique_ptr<CSortSprite> sortSprite;
    int32_t extraX = 0, extraY = 0;
    TImageRecord* imageData = nullptr;
    CHeldEffect highlight;
    KelSoundInstance* sound = nullptr;
    int32_t updateCount = 0;
    int32_t lightFadeSpeed = 0;
    int32_t lightFade = 100;
    int32_t lightInner = 220;
    int32_t lightOuter = 320;
    int32_t seen = 1;
    int32_t visibility = 0;
    int32_t lastCells[4] = {-1, -1, -1, -1};
    // Whether the agent was hidden at the last sight test: a creature that
    // comes out of hiding where it stands is tested again.
    int32_t lastHidden = -1;
    int32_t advanceCount = 0;
    std::unique_ptr<TAgentLight> light;
    int32_t lightKind = 0;

protected:
    // Requests the images of every direction of an action.
    void RequestActionImages(TVisualAction& record);
    // Frees an action's cubes and gives back its animations and images.
    void ReleaseActionRecord(TVisualAction& record);
    void ReleaseAll();
    // The four direction lists of `count` entries (handles and cubes -1,
    // offsets 0), in the room of lists of visualizers gone when they have none.
    void AssignDirectionLists(TVisualAction& record, size_t count);
    // The world tile cover test at the agent's point (walk included).
    int32_t CoveredAtAgent() const;
    void DrawLight(int32_t viewX, int32_t viewY, int32_t covered);

    bool m_drawn = false;
};

// What the visualizer asks of the world and the player controller: the
// weather (the hours 9 to 19 without rain are day), the followed agent and
// the drawing of its light.
struct TVisualizerWorld {
    static constexpr char kHookTable[] = "visualizer world";
    KEL_HOOK(raining, bool());
    // The agent the player controller follows, -1 none; checked before use.
    KEL_HOOK(followed, int32_t());
    // Draws the agent's light with the renderer's light operation of the
    // kind, together with the world's own lighting. The renderer reads the
    // kind's whole record, longer than the agent's 64 bytes.
    KEL_HOOK(drawLight, void(int32_t kind, const TAgentLight& light));
};
extern TVisualizerWorld g_VisualizerWorld;
// Whether line-of-sight tests are active (a loaded game, the story).
extern bool g_VisualizerSightTests;

// Frees the two program-wide sounds of the death effects.
void ReleaseDeathEffectSounds();
