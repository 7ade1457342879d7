/*
 * Runs the steps of the global trap, object and thrown-object managers, skipping a step whose
 * manager pointer is null. Mouse positions are screen positions, so the view origin is added to
 * give HandleMouse a world point.
 */
#include "shell/ObjectFrameSteps.h"

#include "objects/ObjectManager.h"
#include "objects/ThrownObject.h"
#include "shell/Mouse.h"
#include "shell/PlayerView.h"
#include "world/MapManager.h"
#include "world/TrapManager.h"

void UpdateTraps()
{
    if (!g_TrapManager)
        return;
    g_TrapManager->Update();
    if (g_Mouse && g_PlayerView)
        g_TrapManager->HandleMouse(g_Mouse->m_x + g_PlayerView->ViewX(), g_Mouse->m_y + g_PlayerView->ViewY(),
                                   g_MapManager.GetCurrentMap(), 0);
}

void MoveObjectsToTargetHeight()
{
    if (g_ObjectManager)
        g_ObjectManager->UpdateMovingObjects();
}

void DrawThrownObjectsAndTraps()
{
    g_ThrownObjects.Update();
    if (g_TrapManager && g_PlayerView)
        g_TrapManager->DrawRevealedTraps(g_PlayerView->ViewX(), g_PlayerView->ViewY());
}
