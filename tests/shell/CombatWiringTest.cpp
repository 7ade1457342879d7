// The magic of blows as the game's wiring installs it: a member's blow with
// a poisoned weapon lays the poisoned state on the monster through the
// character rules' on-hit spells, and a deathblow shakes the player's view.
#include "shell/ShellTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "objects/ItemStatistic.h"
#include "rules/CombatSkills.h"
#include "rules/PartyManager.h"
#include "rules/RulesHooks.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "shell/Player.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/MagicSemantic.h"
#include "spells/WeaponProcSpells.h"
#include "support/RandScript.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the game's real hook wiring against a private agent manager, party and spell engine, so
// that a blow or a hook call passes through the installed rules without a running game. Each test
// adds its creatures through one helper, then drives the rules and reads the result from the
// engine, the statistics or the player. The global pointers are shared state: they are kept before
// the fixture redirects them and put back when it ends.
class CombatWiringTest : public ShellTest {
protected:
    CombatWiringTest()
    {
        InstallGameWiring();
        g_AgentManager = &m_agents;
        g_PartyManager = &m_party;
        g_MagicSemantic = &m_engine;
        g_MagicVisualManager = nullptr;
    }
    ~CombatWiringTest() override
    {
        // The spells go first, while the globals still lead to this fixture's agents, party and
        // engine; the members themselves are destroyed only after this body.
        m_engine.ReleaseAll();
        g_MagicSemantic = m_keptEngine;
        g_MagicVisualManager = m_keptVisuals;
        g_PartyManager = m_keptParty;
        g_AgentManager = m_keptAgents;
        g_Player = m_keptPlayer;
    }

    CNpc& AddNpc(std::unique_ptr<CStatistics> statistics)
    {
        // Moving the pointer hands over ownership but leaves the creature where it is, so the
        // reference taken here stays good after the manager owns it.
        auto owned = std::make_unique<CNpc>();
        CNpc& npc = *owned;
        npc.m_statistics = std::move(statistics);
        m_agents.AddAgent(std::move(owned));
        // Set after the creature is added, so the statistics refer to the index it has in the
        // manager.
        npc.m_statistics->Backreference = npc.Index;
        return npc;
    }

    // These initialisers run before the constructor's body, so they hold the pointers from before
    // the redirection.
    CAgentManager* m_keptAgents = g_AgentManager;
    CPartyManager* m_keptParty = g_PartyManager;
    CMagicSemantic* m_keptEngine = g_MagicSemantic;
    CMagicVisualManager* m_keptVisuals = g_MagicVisualManager;
    CPlayer* m_keptPlayer = g_Player;
    CAgentManager m_agents;
    CPartyManager m_party;
    CMagicSemantic m_engine;
};

TEST_F(CombatWiringTest, APoisonedBladeLaysThePoisonedStateOnTheStruckMonster)
{
    auto character = std::make_unique<CCharacterStatistics>();
    character->BaseStrength = character->BaseMaxStamina = character->BaseStamina = 10;
    character->BaseLevel = 1;
    character->Reset();
    CCharacterStatistics& rules = *character;
    CNpc& hero = AddNpc(std::move(character));
    m_party.AddMember(hero.Index);
    auto monster = std::make_unique<CMonsterStatistics>();
    monster->BaseHp = monster->BaseMaxHitpoints = 100;
    monster->BaseLevel = 1;
    monster->Reset();
    CNpc& rat = AddNpc(std::move(monster));

    CItemCharm charm;
    charm.kind = kCharmCast;
    charm.when = kCharmAttacking;
    charm.spellNames.Add("Poison");
    CItemStatistic blade;
    blade.currentShape = 10;
    blade.permanentCharms.push_back(CharmRef{&charm, 40, 0});
    rules.Equipment[kStatisticsWeaponSlot] = &blade;

    // Seeds the generator for a hit roll below 0.05, so the blow does not depend on chance; a seed
    // of 0 counts as none found.
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.05f; }), 0u);
    rules.MeleeHitMonster(*rat.m_statistics, 0);
    const int32_t poisoned = m_engine.FindSpellOnTarget(rat.Index, 43, 0);
    ASSERT_GE(poisoned, 0) << "the blade's charm cast nothing";
    const CSpellInstance& poison = m_engine.Instance(poisoned);
    EXPECT_EQ(poison.request.words[2], hero.Index);
    EXPECT_EQ(poison.request.words[5], 40) << "the charm's level";
    EXPECT_EQ(poison.request.words[0], 76);
    // Read after the blow, so that only the poison's own ticks can lower it further.
    const int32_t hp = rat.m_statistics->Hp;
    for (int pulse = 0; pulse < 9; ++pulse)
        m_engine.Update();
    EXPECT_LT(rat.m_statistics->Hp, hp) << "no tick of poison";
}

TEST_F(CombatWiringTest, ADeathStrikeShakesThePlayersViewAndTheSkillsFindMembers)
{
    CPlayer player;
    g_Player = &player;
    g_WeaponProcHooks.shakeView(8);
    EXPECT_EQ(player.m_shake, 8);
    // Zero replaces the 8: the hook sets the shake and neither adds to it nor keeps the larger
    // value.
    g_WeaponProcHooks.shakeView(0);
    EXPECT_EQ(player.m_shake, 0);

    CNpc& npc = AddNpc(std::make_unique<CMonsterStatistics>());
    npc.X = 300;
    npc.Y = 200;
    npc.Height = 16;
    int32_t x = 0, y = 0, z = 0;
    ASSERT_TRUE(g_CombatSkillHooks.agentPoint(npc.Index, &x, &y, &z));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(z, 16);
    // Index 99 belongs to no creature here, and the hook reports that by returning false.
    EXPECT_FALSE(g_CombatSkillHooks.agentPoint(99, &x, &y, &z));
}

} // namespace
