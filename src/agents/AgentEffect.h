// Small sprites that move with an agent: blood, death smoke, spell glows
// and the reversed appear animation of a summoned creature. Each is attached
// to the agent's visualizer, ticked once per update and drawn after the
// agent's own sprite; its kind fixes how its frame runs and where it sits.
#pragma once

#include <cstdint>
#include <memory>

class CSortSprite;
class CVisualizer;
struct TAnimationRecord;

// Effect kinds (the ones with makers: 1 looping, 3 once, 4 reversed, 6
// spell overlay, 7 at the feet).
enum : int32_t {
    kEffectLoop = 1,
    kEffectOnce = 3,
    kEffectReversed = 4,
    kEffectSpell = 6,
    kEffectFeet = 7,
};

// Lasts until deleted otherwise.
constexpr int32_t kEffectForever = -1;

class CAgentEffect {
public:
    // Appended at the end of the owner's list at once.
    CAgentEffect(CVisualizer* owner, int32_t kind);
    virtual ~CAgentEffect();
    CAgentEffect(const CAgentEffect&) = delete;
    CAgentEffect& operator=(const CAgentEffect&) = delete;

    // With offsets and depth (kinds 1, 3, 7): anchor -1, frame 0.
    void InitAnimated(int32_t animation, int32_t animationList, int32_t duration, int32_t offsetX, int32_t offsetY,
                      int32_t depth);
    // On an anchor point of the agent's image (kinds 4, 6); kind 4 starts
    // on its last frame.
    void InitAnchored(int32_t animation, int32_t animationList, int32_t duration, int32_t anchorPoint,
                      int32_t depth);

    // One update; 0 when the effect is to be deleted.
    virtual int32_t Tick();
    // Draws after `*last` (the agent's sprite or the previous effect's),
    // which it then becomes; `*count` runs from 1.
    virtual void Render(CSortSprite** last, int32_t viewX, int32_t viewY, int32_t* count);

    int32_t FrameCount() const;

    CAgentEffect* next = nullptr;
    CVisualizer* owner = nullptr;
    int32_t duration = kEffectForever;
    int32_t count = 0;
    int32_t front = 0;
    int32_t translucent = 0;
    int32_t key = 0;
    int32_t kind = 0;
    std::unique_ptr<CSortSprite> sprite;
    CAgentEffect* first = nullptr;
    int32_t list = 0;
    int32_t handle = -1;
    int32_t number = -1;
    int32_t x = 0, y = 0, z = 0;
    int32_t anchor = -1;
    int32_t frame = 0;
    // Spell overlay: its stored position and the ping-pong counter.
    int32_t overlayX = 0, overlayY = 0, overlayHeight = 0, pingPong = 0;
    // Whether the effect's sprite was drawn in the last render.
    bool drawn = false;

private:
    const TAnimationRecord* Animation() const;
    void Unlink();
    void Request(int32_t animation, int32_t animationList, int32_t duration);
    void RenderCommon(CSortSprite** last, int32_t viewX, int32_t viewY, int32_t* count);
    void RenderFeet(CSortSprite** last, int32_t viewX, int32_t viewY, int32_t* count);
};
