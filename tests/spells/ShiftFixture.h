// The transformations and jumps on live agents: the rules fixture with the
// creature classes they change into, a party, a message layer that spawns,
// and the phases and tables of their types.
#pragma once

#include "SpellRulesFixture.h"

#include "agents/AgentClass.h"
#include "agents/CharIndex.h"
#include "agents/Visualizer.h"
#include "core/MessageManager.h"
#include "core/StoryEvents.h"
#include "rules/PartyManager.h"
#include "support/FirstMapCurrent.h"

#include <cstdio>
#include <string>

// Phases (cast, connect, execute, after) of the types under test.
constexpr const char* kShiftTimings = "44 0 100 2 1 4 1\n"  // NecroShift
                                      "48 0 100 2 1 4 1\n"  // Leadership
                                      "50 0 100 2 1 4 1\n"  // Shapeshift
                                      "51 0 100 2 1 4 1\n"  // TeleportJump
                                      "53 0 100 2 1 4 1\n"  // Ghost
                                      "56 0 100 2 1 4 1\n"  // VoraneEye
                                      "60 0 100 3 1 4 1\n"  // HardenedWall
                                      "67 0 100 2 1 4 1\n"; // Berserk

// Builds on the base fixture, whose constructor has already run by the time this one starts, and
// replaces its timings, visual manager and property lists with those of the shifts. The party,
// messages and character index are members here, and the globals point to them only for the
// fixture's life.
class ShiftFixture : public SpellRulesFixture {
protected:
    ShiftFixture()
    {
        WriteTextFile("dat/magic.dat", kShiftTimings);
        // The assignment destroys the base fixture's manager, so the global dangles until the next
        // line points it to the new one. The timing file is rewritten before the manager is made,
        // as in the base.
        m_visuals = std::make_unique<CMagicVisualManager>();
        g_MagicVisualManager = m_visuals.get();
        // Tables fetched earlier are kept, so they must be dropped along with the lists before
        // props.dat is written anew and loaded.
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("props.dat");
            writer.List("ShapeShiftDuration", {1, 1, 1, 1, 1});
            writer.List("LeadershipLevel", {2, 2, 3, 3, 4});
            writer.List("HardenedWallLevel", {3, 4, 5, 6, 7});
            writer.List("HardenedWallResistance", {11, 12, 13, 14, 15});
            writer.List("FlashStaminaDrain", {50, 50, 50, 50, 50});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        WriteTextFile("animidx.dat", "character man\nanimation still 9 100\n");
        EXPECT_TRUE(m_index.Load("animidx.dat"));
        // The former global is kept so that the destructor can put it back; the same is done for
        // the party and the messages below.
        m_previousIndex = g_CharIndex;
        g_CharIndex = &m_index;
        m_player = AddClass("player", "set as player\nset stamina 4\nset level 7\n");
        for (const char* name : {"frog", "ghost", "Eye", "skeleton", "wolf", "Hardened Corpse"})
            AddClass(name, "set level 2\n");
        m_previousParty = g_PartyManager;
        m_previousMessages = g_MessageManager;
        g_PartyManager = &m_party;
        g_MessageManager = &m_messages;
        g_ZandreEvents.Clear();
    }
    ~ShiftFixture() override
    {
        // The spells must end while the party, messages and index are still alive. The base
        // destructor releases them as well, but it runs only after this class's members are gone.
        m_engine.ReleaseAll();
        g_ZandreEvents.Clear();
        g_MessageManager = m_previousMessages;
        g_PartyManager = m_previousParty;
        g_CharIndex = m_previousIndex;
    }

    // Writes the class as a text block and has CAgentClass read it back, with the given lines
    // added to a shared name and action. The file is overwritten on each call, and the new class
    // takes the present class count as its number.
    int32_t AddClass(const char* name, const std::string& lines)
    {
        WriteTextFile("block.txt", "set animation name man\nhas action still\n" + lines + "end class\n");
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("block.txt", "r"), std::fclose);
        return m_agents.AddClass(std::make_unique<CAgentClass>(file.get(), name, m_agents.ClassCount()));
    }
    int32_t ClassOf(const char* name) const { return m_agents.FindClass(name); }

    // A promoted creature of the class at the map point, with a visual.
    CNpc& Creature(const char* className, int32_t x = 2000, int32_t y = 2000)
    {
        const int32_t index = m_agents.AddAgent("Creature", ClassOf(className));
        m_agents.PromoteAgentAt(index);
        // The agent is fetched only after the promotion. The cast is to a reference, so a class
        // that did not become a CNpc throws here instead of giving a null to trip over later.
        auto& npc = dynamic_cast<CNpc&>(*m_agents.GetAgent(index));
        npc.X = x;
        npc.Y = y;
        npc.CurrentMap = 0;
        npc.m_visualizer = std::make_unique<CVisualizer>();
        npc.m_visualizer->agent = &npc;
        npc.m_visualizer->visibility = 100;
        // Magic is added only where the promotion left none, while Hero always replaces it.
        if (!npc.m_magic) {
            npc.m_magic = std::make_unique<CAgentMagic>();
            npc.m_magic->SetOwner(&npc);
        }
        return npc;
    }
    // The hero: the party's first and current member.
    CPartyMember& Hero(int32_t x = 2000, int32_t y = 2000)
    {
        const int32_t index = m_agents.AddAgent("Hero", m_player);
        // The flag is set before the promotion, and the cast after it demands a CPartyMember. An
        // agent promoted as a plain CNpc would throw there.
        m_agents.GetAgent(index)->StateFlags |= SF_PartyMember;
        m_agents.PromoteAgentAt(index);
        auto& hero = dynamic_cast<CPartyMember&>(*m_agents.GetAgent(index));
        hero.X = x;
        hero.Y = y;
        hero.CurrentMap = 0;
        hero.m_visualizer = std::make_unique<CVisualizer>();
        hero.m_visualizer->agent = &hero;
        hero.m_visualizer->visibility = 100;
        hero.m_magic = std::make_unique<CAgentMagic>();
        hero.m_magic->SetOwner(&hero);
        // The hero must be in the party before it can be selected as the current member.
        m_party.AddMember(index);
        m_party.SelectMember(index, 1);
        return hero;
    }
    CSpellInstance* CastSelf(int32_t type, const CAgent& caster, int32_t bytes = 72)
    {
        return CastOn(type, caster, caster, 10, bytes);
    }
    // Gives 0 when there is no current member, so a 0 does not by itself prove that a member
    // exists.
    int32_t CurrentFlags() const
    {
        const TPartyMemberEntry* entry = m_party.Member(m_party.currentSlot);
        return entry ? entry->flags : 0;
    }
    // Searches every event since the last Clear for one matching in kind and both values, whatever
    // its place in the order.
    static bool Raised(EStoryEvent kind, int32_t a, int32_t b)
    {
        for (const TStoryEvent& e : g_ZandreEvents.Events())
            if (e.kind == kind && e.value == a && e.value2 == b)
                return true;
        return false;
    }

    TFirstMapCurrent m_firstMap;
    CCharIndex m_index;
    CPartyManager m_party;
    CMessageManager m_messages{0, nullptr, nullptr, nullptr, nullptr, nullptr};
    int32_t m_player = -1;
    CPartyManager* m_previousParty = nullptr;
    CMessageManager* m_previousMessages = nullptr;
    CCharIndex* m_previousIndex = nullptr;
};
