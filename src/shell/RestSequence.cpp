/*
 * Runs a rest as a countdown that moves one step per Update call, fading out and then in, and
 * refills the hero on the last step. Two static counters carry the progress: both at -1 means no
 * rest runs, and Start refuses otherwise. The hero is looked up again at the end, not kept from
 * the start.
 */
#include "shell/RestSequence.h"

#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/Translator.h"
#include "graphics/ScreenFade.h"
#include "rules/Statistics.h"

int32_t CRestSequence::fadeOut = -1;
int32_t CRestSequence::fadeIn = -1;
int32_t CRestSequence::hours = 0;

namespace {

// The stamina reserve holds this many units per stamina point.
constexpr int32_t kStaminaReserveUnit = 300;

// Party member 0: the hero, agent 0.
CPartyMember* Hero()
{
    return g_AgentManager ? dynamic_cast<CPartyMember*>(g_AgentManager->GetAgent(0)) : nullptr;
}

} // namespace

bool CRestSequence::Start(int32_t restHours)
{
    if (Running())
        return false;
    if (g_AgentManager && g_AgentManager->CountHostilesNearHero(nullptr, nullptr) > 0) {
        CPartyMember* hero = Hero();
        if (hero && hero->m_visualizer) {
            const char* text = g_Translator.GetText(kRestRefusedTextGroup, kRestRefusedText);
            hero->m_visualizer->FloatText("%s", text ? text : "");
        }
        return false;
    }
    hours = restHours;
    fadeOut = kRestFadeFrames;
    g_FadeBlack.Start(restHours);
    return true;
}

void CRestSequence::Update()
{
    if (fadeOut > 0) {
        --fadeOut;
        return;
    }
    // With 20 frames, calls 1 to 20 count fadeOut down to 0, call 21 hands over to fadeIn, calls
    // 22 to 41 count that down and call 42 restores the hero. Running stays true throughout.
    if (fadeOut == 0) {
        fadeOut = -1;
        fadeIn = kRestFadeFrames;
        return;
    }
    if (fadeIn > 0) {
        --fadeIn;
        return;
    }
    if (fadeIn != 0)
        return;
    // Cleared before the hero is checked, so a rest whose hero is gone still ends and another can
    // start.
    fadeIn = -1;
    CPartyMember* hero = Hero();
    if (!hero || !hero->m_statistics)
        return;
    CStatistics& v = *hero->m_statistics;
    v.Hp = v.MaxHitpoints;
    v.Mana = v.MaxMana;
    if (auto* character = dynamic_cast<CCharacterStatistics*>(hero->m_statistics.get())) {
        character->Stamina = character->MaxStamina;
        // A maximum of 50 fills the reserve with 50 * 300 = 15000 units.
        hero->StaminaCounter = character->MaxStamina * kStaminaReserveUnit;
    }
}
