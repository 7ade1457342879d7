/*
 * Computes positions for motion paths that circle a point or add a moving base to another path.
 * The constructors set a first position, so one can be read before any Step. The two carrying
 * paths step their inner path first and then rebuild the sum from scratch, so no error builds up;
 * a null inner path counts as the origin.
 */
#include "spellfx/CarriedPaths.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cmath>

TCursorPathHooks g_CursorPathHooks;

COrbitPath::COrbitPath(float cx, float cy, float cz, float r, float a, float e, float aStep, float eStep)
    : centre{cx, cy, cz}, radius(r), azimuth(a), elevation(e), azimuthStep(aStep), elevationStep(eStep)
{
    Place();
}

void COrbitPath::Place()
{
    // The elevation's cosine shrinks the horizontal circle as the point climbs, which keeps it
    // exactly radius away from the centre.
    position[0] = centre[0] + radius * std::cos(azimuth) * std::cos(elevation);
    position[1] = centre[1] + radius * std::sin(azimuth) * std::cos(elevation);
    position[2] = centre[2] + radius * std::sin(elevation);
}

void COrbitPath::Step()
{
    azimuth += azimuthStep;
    elevation += elevationStep;
    Place();
}

CAgentOffsetPath::CAgentOffsetPath(CMotionPath* innerPath, int32_t agentIndex, float dx, float dy, float dz)
    : inner(innerPath), agent(agentIndex), offset{dx, dy, dz}
{
    Refresh();
}

void CAgentOffsetPath::Refresh()
{
    float base[3] = {0, 0, 0};
    if (inner)
        inner->GetPosition(base[0], base[1], base[2]);
    // A missing agent adds nothing: the position is then the inner path's plus the offset.
    const CAgent* carrier = g_AgentManager && agent >= 0 ? g_AgentManager->GetAgent(agent) : nullptr;
    float at[3] = {0, 0, 0};
    if (carrier)
        AgentWorldPoint(carrier->TrueX(), carrier->TrueY(), carrier->Height, at);
    for (int i = 0; i < 3; ++i)
        position[i] = base[i] + at[i] + offset[i];
}

void CAgentOffsetPath::Step()
{
    if (inner)
        inner->Step();
    Refresh();
}

CCursorPath::CCursorPath(CMotionPath* innerPath) : inner(innerPath)
{
    // The cursor is not read here; its shift enters with the first Step.
    if (inner)
        inner->GetPosition(position[0], position[1], position[2]);
}

void CCursorPath::Step()
{
    float base[3] = {0, 0, 0};
    if (inner) {
        inner->Step();
        inner->GetPosition(base[0], base[1], base[2]);
    }
    int32_t viewX = 0, viewY = 0, mouseX = 0, mouseY = 0;
    const int32_t halfW = g_ScreenWidth / 2, halfH = g_ScreenHeight / 2;
    if (!g_CursorPathHooks.viewAndMouse(&viewX, &viewY, &mouseX, &mouseY)) {
        // Placing the mouse at the screen centre makes both cursor shifts below zero.
        mouseX = halfW;
        mouseY = halfH;
    }
    float centre[3];
    MapToWorldPosition(viewX + halfW, viewY + halfH, 0, centre);
    position[0] = base[0] + centre[0] + float(mouseX - halfW);
    // Screen y grows downwards, so the sign is turned: with a screen 600 high, mouse y 200 gives
    // +100.
    position[1] = base[1] + centre[1] + float(halfH - mouseY);
    position[2] = base[2] + centre[2];
}
