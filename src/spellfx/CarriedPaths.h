// The motion paths of the telekinesis visual besides the helix: an orbit
// about a point, and two that carry an inner path along with an agent or
// with the mouse cursor. They live only as long as their emitter and are
// never saved.
#pragma once

#include "core/Hook.h"
#include "spellfx/MotionPath.h"

#include <cstdint>

enum : int32_t {
    kPathOrbit = 1,
    kPathAgentOffset = 8,
    kPathCursor = 9,
};

class COrbitPath : public CMotionPath {
public:
    COrbitPath(float cx, float cy, float cz, float radius, float azimuth, float elevation, float azimuthStep,
               float elevationStep);
    int32_t Type() const override { return kPathOrbit; }
    void Step() override;

    float centre[3];
    float radius, azimuth, elevation, azimuthStep, elevationStep;

private:
    void Place();
};

// The inner path's position plus the agent's world point and an offset.
class CAgentOffsetPath : public CMotionPath {
public:
    CAgentOffsetPath(CMotionPath* inner, int32_t agent, float dx, float dy, float dz);
    int32_t Type() const override { return kPathAgentOffset; }
    void Step() override;
    // Read again when the agent has moved since the last step.
    void Refresh();

    CMotionPath* inner;
    int32_t agent;
    float offset[3];
};

// The inner path's position on the upright plane through the screen centre,
// moved with the cursor.
class CCursorPath : public CMotionPath {
public:
    explicit CCursorPath(CMotionPath* inner);
    int32_t Type() const override { return kPathCursor; }
    void Step() override;

    CMotionPath* inner;
};

// What the cursor path asks of the program: the view origin and the mouse
// point on the screen.
struct TCursorPathHooks {
    static constexpr char kHookTable[] = "cursor path";
    // False without a player view or mouse.
    KEL_HOOK(viewAndMouse, bool(int32_t* viewX, int32_t* viewY, int32_t* mouseX, int32_t* mouseY));
};
extern TCursorPathHooks g_CursorPathHooks;
