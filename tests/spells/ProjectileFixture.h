// A cell grid, an agent manager with hostile alignments and a fresh
// projectile list for the projectile tests.
#pragma once

#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "graphics/DrawCommands.h"
#include "rules/Statistics.h"
#include "core/StoryEvents.h"
#include "spells/ProjectileManager.h"
#include "spells/ProjectileTypes.h"
#include "core/Hook.h"
#include "support/TestSupport.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class ProjectileFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_cells = std::make_unique<CCellManager>(nullptr, nullptr);
        g_CellManager = m_cells.get();
        g_AgentManager = &m_agents;
        m_previousAlignments = g_AlignmentManager;
        g_AlignmentManager = &m_alignments;
        archers = m_alignments.NewAlignment("Archers")->Id;
        orcs = m_alignments.NewAlignment("Orcs")->Id;
        m_alignments.SetRelation(m_alignments.FindAlignmentById(archers), m_alignments.FindAlignmentById(orcs), 0);
        m_alignments.SetRelation(m_alignments.FindAlignmentById(orcs), m_alignments.FindAlignmentById(archers), 0);
        Projectiles().Clear();
    }
    void TearDown() override
    {
        Projectiles().Clear();
        g_AlignmentManager = m_previousAlignments;
        g_AgentManager = nullptr;
        g_CellManager = nullptr;
        m_cells.reset();
    }

    // A base agent of the alignment on the middle of cell (u, v), its cell
    // marked as holding agents.
    int32_t AddAgent(int32_t alignment, int32_t u, int32_t v)
    {
        auto agent = std::make_unique<CAgent>();
        agent->m_alignment = alignment;
        agent->Y = v * 32 + 16;
        agent->X = u * 32 + 16 - agent->Y;
        agent->Height = 0;
        m_cells->CellAt(u, v).flags |= 0x10;
        return m_agents.AddAgent(std::move(agent));
    }

    // The world point over the middle of cell (u, v) at a height.
    static void CellPoint(int32_t u, int32_t v, int32_t height, int32_t out[3])
    {
        out[1] = v * 32 + 16;
        out[0] = u * 32 + 16 - out[1];
        out[2] = height;
        MapToWorld(out[0], out[1], out[2]);
    }

    // Gives the agent monster statistics of `hp` hit points whose weakness
    // tells the damage kinds apart: an effect of an amount takes
    // `KindFactor(kind)` times the amount; a blow takes its damage (no
    // armour). Its own blows land at the highest chance.
    static CStatistics& Harmable(CAgent& agent, int32_t hp = 100000)
    {
        auto statistics = std::make_unique<CMonsterStatistics>();
        statistics->Hp = statistics->MaxHitpoints = statistics->BaseMaxHitpoints = hp;
        statistics->Offense = statistics->BaseOffense = 100;
        statistics->BaseResistanceToFire = -100;
        statistics->BaseResistanceToSpirit = -200;
        statistics->BaseResistanceToPoison = -300;
        agent.m_statistics = std::move(statistics);
        return *agent.m_statistics;
    }
    static int32_t KindFactor(int32_t kind)
    {
        return kind == kDamageLightning ? 1 : kind == kDamageFire ? 2 : kind == kDamageSpirit ? 3 : 4;
    }
    // Whether a blow of `killer` killed `victim` (its death names the killer).
    static bool Killed(int32_t victim, int32_t killer)
    {
        const auto& events = g_ZandreEvents.Events();
        return std::find(events.begin(), events.end(), TStoryEvent{EStoryEvent::kNpcDied, victim, killer}) !=
               events.end();
    }
    // What the agent lost of its hit points since they were `before`.
    int32_t Lost(int32_t agent, int32_t before) { return before - m_agents.GetAgent(agent)->m_statistics->Hp; }

    // Runs the list until it is empty or `limit` pulses have passed; the
    // pulses run.
    static int32_t RunOut(int32_t limit)
    {
        int32_t pulses = 0;
        while (Projectiles().LiveCount() > 0 && pulses < limit) {
            Projectiles().UpdateAll();
            ++pulses;
        }
        return pulses;
    }

    std::unique_ptr<CCellManager> m_cells;
    CAgentManager m_agents;
    CAlignmentManager m_alignments;
    CAlignmentManager* m_previousAlignments = nullptr;
    int32_t archers = -1, orcs = -1;
    CHookSnapshot m_hooks;
};
