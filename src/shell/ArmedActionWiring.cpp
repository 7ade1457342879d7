/*
 * Links the armed actions and the particle list to the player, the mouse and the renderer. The
 * list is created once, and the update and draw steps do nothing until it exists.
 */
#include "shell/ArmedActionWiring.h"

#include "graphics/VorskedBinding.h"
#include "shell/Mouse.h"
#include "shell/Player.h"
#include "effects/MotionPath.h"
#include "spellfx/ParticleEmitter.h"
#include "spells/ArmedActions.h"
#include "spells/MagicSemantic.h"

void InstallArmedActionWiring()
{
    g_ArmedActionHooks.updateEnergySlotIcons = [] {
        if (g_Player)
            g_Player->UpdateEnergySlotIcons();
    };
    g_CursorPathHooks.viewAndMouse = [](int32_t* viewX, int32_t* viewY, int32_t* mouseX, int32_t* mouseY) {
        // Both sources are needed; on false the four outputs stay unwritten.
        if (!g_Player || !g_Mouse)
            return false;
        *viewX = g_Player->ViewX();
        *viewY = g_Player->ViewY();
        *mouseX = g_Mouse->m_x;
        *mouseY = g_Mouse->m_y;
        return true;
    };
}

void CreateParticleSystemList()
{
    // A repeated call keeps the existing list.
    if (!g_ParticleSystemList)
        g_ParticleSystemList = new CParticleSystemList;
}

void UpdateParticles()
{
    if (g_ParticleSystemList)
        g_ParticleSystemList->UpdateAll();
}

void DrawParticleSprites()
{
    if (g_ParticleSystemList && g_Player)
        g_ParticleSystemList->DrawSprites(RendererParticleTarget(), 0, g_Player->ViewX(), g_Player->ViewY());
}

void DrawParticlePixels()
{
    // Everything is tested before the lock, so no early return can leave the surface locked.
    if (!g_ParticleSystemList || !g_Player || !g_VorskedSurface)
        return;
    // A failed lock skips this frame's pixels and needs no unlock.
    if (!g_VorskedSurface->Lock())
        return;
    g_ParticleSystemList->DrawPixels(RendererParticleTarget(), 0, g_Player->ViewX(), g_Player->ViewY());
    g_VorskedSurface->Unlock();
}
