#include "shell/ArmedActionWiring.h"

#include "graphics/VorskedBinding.h"
#include "shell/Mouse.h"
#include "shell/Player.h"
#include "shell/PlayerObjectHooks.h"
#include "spellfx/CarriedPaths.h"
#include "spellfx/ParticleEmitter.h"
#include "spells/ArmedActions.h"
#include "spells/MagicSemantic.h"

namespace {

bool ArmedModeSet(int32_t mode)
{
    const CMagicSemantic* engine = g_MagicSemantic;
    if (!engine)
        return false;
    switch (mode) {
    case kPlayerModeTelekinesis:
        return engine->armedTelekinesisLevel != 0;
    case kPlayerModePickPocket:
        return engine->armedPickPocketLevel != 0;
    case kPlayerModeLockPick:
        return engine->armedLockPickLevel != 0;
    case kPlayerModeIdentify:
        return engine->armedIdentifyLevel != 0;
    case kPlayerModeRepair:
        return engine->armedRepairLevel != 0;
    case kPlayerModeLightningCharm:
        return engine->armedLightningCharmLevel != 0;
    default:
        return false;
    }
}

void ApplyArmedMode(int32_t mode, int32_t x, int32_t y, int32_t key)
{
    CMagicSemantic* engine = g_MagicSemantic;
    if (!engine)
        return;
    switch (mode) {
    case kPlayerModeTelekinesis:
        engine->EndTelekinesis();
        break;
    case kPlayerModePickPocket:
        engine->ApplyPickPocket(key);
        break;
    case kPlayerModeLockPick:
        engine->ApplyLockPick(x, y, key);
        break;
    case kPlayerModeIdentify:
        engine->ApplyIdentifyToWorldItem(x, y, key);
        break;
    case kPlayerModeRepair:
        engine->ApplyRepairToWorldItem(x, y, key);
        break;
    case kPlayerModeLightningCharm:
        engine->ApplyLightningCharmToWorldItem(x, y, key);
        break;
    default:
        break;
    }
}

} // namespace

void InstallArmedActionWiring()
{
    TPlayerObjectHooks& player = g_PlayerObjectHooks;
    player.modeArmed = [](const CAgent&, int32_t mode) { return ArmedModeSet(mode); };
    // Ending a mode is its Apply with -1.
    player.endMode = [](CAgent&, int32_t mode) { ApplyArmedMode(mode, -1, -1, -1); };
    player.applyModeToObject = [](CAgent&, int32_t mode, int32_t x, int32_t y, int32_t key) {
        ApplyArmedMode(mode, x, y, key);
    };
    player.applyPickPocket = [](CAgent&, int32_t agent) {
        if (g_MagicSemantic)
            g_MagicSemantic->ApplyPickPocket(agent);
    };
    player.telekinesisReach = [](const CAgent&, int32_t, int32_t, int32_t) {
        return g_MagicSemantic ? SpellTelekinesis::Reach(*g_MagicSemantic) : 0;
    };
    g_ArmedActionHooks.updateEnergySlotIcons = [] {
        if (g_Player)
            g_Player->UpdateEnergySlotIcons();
    };
    g_CursorPathHooks.viewAndMouse = [](int32_t* viewX, int32_t* viewY, int32_t* mouseX, int32_t* mouseY) {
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
    if (!g_ParticleSystemList || !g_Player || !g_VorskedSurface)
        return;
    if (!g_VorskedSurface->Lock())
        return;
    g_ParticleSystemList->DrawPixels(RendererParticleTarget(), 0, g_Player->ViewX(), g_Player->ViewY());
    g_VorskedSurface->Unlock();
}
