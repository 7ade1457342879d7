// The cursor animations a thief skill's visual shows while it runs: up to
// two animations for one owner at a time, stepped by the visual manager
// every pulse and handed to the mouse's two overlay layers.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CMagicVisual;

// The mouse's overlay layers (0 primary, 1 secondary); the wiring installs
// them. Empty: the overlay is kept and shown nowhere.
struct TSkillOverlayHooks {
    static constexpr char kHookTable[] = "skill overlay";
    KEL_HOOK(setCursorOverlay, void(int32_t layer, int32_t slot, int32_t frame, int32_t list));
    KEL_HOOK(setCursorOverlayValues, void(int32_t layer, int32_t parameter0, int32_t parameter1, int32_t flags));
};
extern TSkillOverlayHooks g_SkillOverlayHooks;

class CMagicSkillOverlay {
public:
    struct TAnimation {
        int32_t slot = -1;
        int32_t id = -1;
        int32_t list = -1;
        int32_t playing = 0;
        int32_t frameCount = 0;
        int32_t frame = 0;
        int32_t parameter[2] = {0, 0};
        int32_t startFrame = 0;
        int32_t flags = 0;
    };

    CMagicSkillOverlay() { second.flags = 0; first.flags = 1; }
    CMagicSkillOverlay(const CMagicSkillOverlay&) = delete;
    CMagicSkillOverlay& operator=(const CMagicSkillOverlay&) = delete;

    // Stops the current owner and makes `spell` the owner.
    void StartFirst(const CMagicVisual* spell, int32_t animation, int32_t list, int32_t startFrame);
    // Only for the owner.
    void StartSecond(const CMagicVisual* spell, int32_t animation, int32_t list, int32_t startFrame);
    void SetPlaying(const CMagicVisual* spell, bool on);
    // Only for the owner: releases both animations and clears the mouse's layers.
    void Stop(const CMagicVisual* spell);
    void Update();
    bool Owns(const CMagicVisual* spell) const { return owner && owner == spell; }

    const CMagicVisual* owner = nullptr;
    TAnimation first;
    TAnimation second;

private:
    static void Request(TAnimation& animation, int32_t id, int32_t list, int32_t startFrame);
    static void Release(TAnimation& animation);
};

// The one overlay, made on first use and kept for the program's run.
CMagicSkillOverlay& MagicSkillOverlay();
