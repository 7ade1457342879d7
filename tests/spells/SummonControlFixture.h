// The summons, the polymorph and the control spells on live agents: the
// rules fixture with the tables these types read, short phases, creature
// classes and two alignments hostile to each other.
#pragma once

#include "SpellRulesFixture.h"

#include "agents/AgentClass.h"
#include "agents/AlignmentManager.h"
#include "core/SaveStream.h"
#include "graphics/DrawCommands.h"

#include <cstdio>
#include <filesystem>

// Each row starts with the spell type and ends with its four phase lengths. The mimic's 3, 1, 6
// and 1 add up to the 11 pulses for which a test expects its creature to be locked, so changing a
// row shifts such expectations.
constexpr const char* kSummonControlTimings = "2 0 100 3 1 6 1\n"    // Mimic
                                              "18 0 100 1 1 1 1\n"   // Magicattractor
                                              "19 0 100 2 2 10 1\n"  // Summon rats
                                              "20 0 100 2 2 30 1\n"  // Summon skeleton
                                              "21 0 100 2 2 30 1\n"  // Summon demonic aide
                                              "23 0 100 2 1 5 1\n"   // Polymorph
                                              "30 0 100 2 1 10 1\n"  // ice block
                                              "46 0 100 2 1 5 1\n"   // Curse
                                              "47 0 100 2 1 5 1\n"   // Blind
                                              "49 0 100 2 1 5 1\n"   // Charm
                                              "63 0 100 1 1 1 1\n"   // Cage
                                              "80 0 100 2 1 5 1\n";  // Timestop

class SummonControlFixture : public SpellRulesFixture {
protected:
    SummonControlFixture()
    {
        WriteTextFile("dat/magic.dat", kSummonControlTimings);
        // The magic.cmp is removed and the tables already read are forgotten, so that the next
        // cast goes by the rows just written and not by what the base fixture or an earlier test
        // left.
        std::filesystem::remove("dat/magic.cmp");
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            // The writer lives in a block of its own and is closed and gone before the same file
            // is loaded below.
            CPropertyListWriter writer("props.dat");
            writer.List("RatsAmount", {3, 3, 3, 3, 3});
            writer.List("RatsHitpoints", {7, 7, 7, 7, 7});
            writer.List("SkeletonAmount", {3, 3, 3, 3, 3});
            // The only list here whose entries differ, so a test can tell which one the level
            // picked: a skeleton cast at level 30 gets the second, 5. The flat lists make the
            // other results independent of the level.
            writer.List("SkeletonLevel", {4, 5, 6, 7, 8});
            writer.List("DemonicAideLevel", {9, 9, 9, 9, 9});
            // The limit that resistance is measured against: a victim with 10 is changed, one with
            // 31 is hurt but keeps its class.
            writer.List("PolymorphResistanceLevel", {30, 30, 30, 30, 30});
            writer.List("PolymorphDuration", {2, 2, 2, 2, 2});
            writer.List("PolymorphBaseDamage", {5, 5, 5, 5, 5});
            writer.List("PolymorphRandomDamage", {0, 0, 0, 0, 0});
            writer.List("MagicAttractorDuration", {2, 2, 2, 2, 2});
            writer.List("CurseOffenseLost", {20, 20, 20, 20, 20});
            writer.List("CurseDefenseLost", {50, 50, 50, 50, 50});
            writer.List("CurseResistanceLost", {0, 0, 0, 0, 0});
            writer.List("CurseDuration", {2, 2, 2, 2, 2});
            writer.List("BlindSightLost", {50, 50, 50, 50, 50});
            writer.List("BlindDuration", {2, 2, 2, 2, 2});
            writer.List("CharmResistance", {40, 40, 40, 40, 40});
            writer.List("CharmDuration", {2, 2, 2, 2, 2});
            writer.List("CageDuration", {2, 2, 2, 2, 2});
            writer.List("CageResistance", {40, 40, 40, 40, 40});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        // The assignment below builds the new manager and then destroys the old one, so the global
        // is cleared first and does not point at a manager that is going away.
        g_MagicVisualManager = nullptr;
        m_visuals = std::make_unique<CMagicVisualManager>();
        g_MagicVisualManager = m_visuals.get();
        m_previousAlignments = g_AlignmentManager;
        g_AlignmentManager = &m_alignments;
        m_alignments.ReadLine("new alignment Good");
        m_alignments.ReadLine("new alignment Evil");
        // A relation holds in one direction only, so hostility is set both ways. The matrix is
        // built afterwards because it is worked out from the relations set so far.
        m_alignments.SetRelationByName("Good", "Evil", 0);
        m_alignments.SetRelationByName("Evil", "Good", 0);
        m_alignments.BuildHostilityMatrix();
        m_good = m_alignments.FindAlignment("Good")->Id;
        m_evil = m_alignments.FindAlignment("Evil")->Id;
    }
    ~SummonControlFixture() override
    {
        // The spells are released while the alignments still exist. The global is then put back,
        // since m_alignments is a member and goes with the fixture.
        m_engine.ReleaseAll();
        g_AlignmentManager = m_previousAlignments;
    }

    // A creature class of that name with monster statistics; its index.
    int32_t AddCreatureClass(const char* name)
    {
        auto agentClass = std::make_unique<CAgentClass>();
        agentClass->name = name;
        agentClass->agentTemplate.isMonster = 1;
        agentClass->statistics = std::make_unique<CMonsterStatistics>();
        const int32_t index = m_agents.AddClass(std::move(agentClass));
        // The class has been moved into the manager and its index is known only now, so it is
        // stored through the manager's pointer. Tests compare this field to recognise what a
        // summon made.
        m_agents.GetClass(index)->classIndex = index;
        return index;
    }
    // A promoted monster of the class with the alignment.
    CNpc& AddMonster(int32_t classIndex, int32_t alignment, int32_t resistance = 0)
    {
        CNpc& npc = AddNpc(30, 30);
        npc.SetClass(m_agents.GetClass(classIndex));
        npc.ClassValues.isMonster = 1;
        npc.m_alignment = alignment;
        // Current and base resistance are set together, so that recomputing the statistics from
        // the base does not lose the value.
        npc.m_statistics->ResistanceToSpirit = npc.m_statistics->BaseResistanceToSpirit = resistance;
        return npc;
    }
    CSpellInstance* CastAt(int32_t type, const CAgent& caster, int32_t x, int32_t y, int32_t z, int32_t level = 10)
    {
        CSpellRequest request(80);
        request.Type() = type;
        request.SourceId() = caster.Index;
        // Only the source is flagged as an agent. There is no target agent, and the spell works
        // from the point in P(3) to P(5).
        request.Flags() = kSpellSourceAgent;
        request.Level() = level;
        request.P(3) = x;
        request.P(4) = y;
        request.P(5) = z;
        return m_engine.CastSpell(request);
    }
    // The caster's mimic of a creature of the class, made at the world point
    // of the map point (x, y).
    static CSpellRequest MimicRequest(const CAgent& caster, int32_t classIndex, int32_t x, int32_t y)
    {
        CSpellRequest request(88);
        request.Type() = 2;
        request.SourceId() = caster.Index;
        request.Flags() = kSpellSourceAgent;
        request.P(4) = classIndex;
        int32_t z = 0;
        // Converts the three values in place. x and y are copies, so the caller's map point is
        // unchanged; the class index in P(4) moves the point to P(5) to P(7), unlike in CastAt.
        MapToWorld(x, y, z);
        request.P(5) = x;
        request.P(6) = y;
        request.P(7) = z;
        return request;
    }
    // The pool saved, dropped without its Ends, and read back into the same
    // engine, as a game quit and loaded.
    void SaveAndLoadPool()
    {
        FILE* file = std::fopen("pool.bin", "wb");
        TSaveStream out;
        out.SetFile(file);
        m_engine.Save(out);
        std::fclose(file);
        m_engine.ReleaseAll();
        file = std::fopen("pool.bin", "rb");
        TSaveStream in;
        in.SetFile(file);
        // The pool is filled anew, so a test should note the slot index before this call and fetch
        // the instance again afterwards.
        m_engine.Load(in);
        std::fclose(file);
    }

    CAlignmentManager m_alignments;
    CAlignmentManager* m_previousAlignments = nullptr;
    int32_t m_good = -1;
    int32_t m_evil = -1;
};
