// The spell rules on live agents: an engine with a timing table of short
// phases, the per-level tables of the spells, and promoted agents with
// statistics in an agent manager.
#pragma once

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentMagic.h"
#include "core/Hook.h"
#include "rules/Statistics.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "support/TestSupport.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "world/PropertyLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// Phases (cast, connect, execute, after) of the types under test.
constexpr const char* kRulesTimings = "0 0 100 2 1 10 1\n"   // Bless
                                      "1 0 100 2 1 5 1\n"    // Lightning
                                      "4 0 100 2 0 30 0\n"   // Healing
                                      "7 0 100 2 2 10 2\n"   // Strength
                                      "14 0 100 1 1 10 1\n"  // Body shield
                                      "15 0 100 1 1 10 1\n"  // Magic shield
                                      "16 0 100 3 3 3 3\n"   // Meteor strike
                                      "24 0 100 2 0 10 0\n"  // Drain life
                                      "32 0 100 2 0 4 0\n"   // Resurrect
                                      "35 0 100 1 0 1 0\n";  // Shield impact

class SpellRulesFixture : public ::testing::Test {
protected:
    SpellRulesFixture()
    {
        std::filesystem::create_directories("dat");
        WriteTextFile("dat/magic.dat", kRulesTimings);
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("props.dat");
            writer.List("BlessBoostDuration", {2, 3, 4, 5, 6});
            writer.List("BlessBoostSize", {5, 6, 7, 8, 9});
            writer.List("StrengthDuration", {2, 3, 4, 5, 6});
            writer.List("StrengthBoost", {4, 5, 6, 7, 8});
            writer.List("ShieldHitpoints", {20, 40, 60, 80, 100});
            writer.List("MagicShieldHitpoints", {30, 50, 70, 90, 110});
            writer.List("HealingBoostRate", {30, 40, 50, 60, 100});
            writer.List("VampireDrainRate", {50, 50, 50, 50, 50});
            writer.List("ResurrectLevel", {50, 50, 50, 50, 50});
            writer.List("LightningDamage", {10, 15, 20, 25, 30});
            writer.List("LightningRandomDamage", {0, 0, 0, 0, 0});
            writer.List("MeteorStrikeDamage", {40, 40, 40, 40, 40});
            writer.List("MeteorStrikeRandomDamage", {0, 0, 0, 0, 0});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        m_visuals = std::make_unique<CMagicVisualManager>();
        g_MagicVisualManager = m_visuals.get();
        g_MagicSemantic = &m_engine;
        g_AgentManager = &m_agents;
    }
    ~SpellRulesFixture() override
    {
        m_engine.ReleaseAll();
        g_AgentManager = nullptr;
        g_MagicSemantic = nullptr;
        g_MagicVisualManager = nullptr;
        ForgetSpellTables();
        g_PropertyLists.Reset();
    }

    // A promoted agent (a party member when asked) with monster or
    // character statistics of `hp` of `maxHp` hit points.
    CNpc& AddNpc(int32_t hp, int32_t maxHp, bool party = false)
    {
        std::unique_ptr<CNpc> owned = party ? std::make_unique<CPartyMember>() : std::make_unique<CNpc>();
        CNpc& npc = *owned;
        if (party)
            npc.StateFlags |= SF_PartyMember;
        auto statistics = std::make_unique<CMonsterStatistics>();
        statistics->BaseMaxHitpoints = statistics->MaxHitpoints = maxHp;
        statistics->Hp = statistics->BaseHp = hp;
        npc.m_statistics = std::move(statistics);
        npc.m_magic = std::make_unique<CAgentMagic>();
        m_agents.AddAgent(std::move(owned));
        npc.m_magic->SetOwner(&npc);
        npc.m_statistics->Backreference = npc.Index;
        return npc;
    }
    CSpellInstance* CastOn(int32_t type, const CAgent& caster, const CAgent& target, int32_t level = 10,
                           int32_t bytes = 88)
    {
        CSpellRequest request(bytes);
        request.Type() = type;
        request.SourceId() = caster.Index;
        request.TargetId() = target.Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        request.Level() = level;
        return m_engine.CastSpell(request);
    }
    // Runs the engine's pulses (and the visuals' ticks) `n` times.
    void Pulses(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            m_engine.Update();
            m_visuals->Update();
        }
    }
    // Runs until the instance's slot is free; the pulses run.
    int32_t RunOut(const CSpellInstance& instance, int32_t limit = 500)
    {
        int32_t pulses = 0;
        while (instance.active && pulses < limit) {
            Pulses(1);
            ++pulses;
        }
        return pulses;
    }

    TempDir m_dir;
    CHookSnapshot m_hooks;
    std::unique_ptr<CMagicVisualManager> m_visuals;
    CAgentManager m_agents;
    CMagicSemantic m_engine;
};
