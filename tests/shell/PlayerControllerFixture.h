// The player controller's test fixture: a cell grid with a hero in the
// party, scripted mouse input (window messages, the fake timer, the
// platform's key state), the click walks the controller orders through the
// agent operations and the story's addressing, recorded.
#pragma once

#include "../agents/MovementFixture.h"
#include "ShellTestSupport.h"

#include "agents/AgentActions.h"
#include "agents/AgentComponents.h"
#include "agents/Visualizer.h"
#include "core/SaveStream.h"
#include "core/Translator.h"
#include "world/ObjectInstance.h"
#include "objects/ObjectManager.h"
#include "plates/Plate.h"
#include "plates/PlateManager.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "agents/MessageCodes.h"
#include "shell/PlayerControllerSeams.h"
#include "shell/FrameCommon.h"
#include "shell/PlayerView.h"
#include "support/InertPlate.h"
#include "support/ManagerTestSupport.h"
#include "world/TileRecord.h"

#include <filesystem>
#include <string>
#include <vector>

// What the controller ordered through the agent operations and the story.
struct Orders {
    int32_t addressed = -1;
};
inline Orders s_orders;

// Only a plate's name and close flag matter here.
class NamedPlate : public InertPlate {
public:
    explicit NamedPlate(const char* name) { SetName(name); }
};

class PlayerControllerTest : public MovementFixture {
protected:
    void SetUp() override
    {
        MovementFixture::SetUp();
        ResetShellState();
        FakeTimer::Now() = 1000;
        SetClockTimeSource(FakeTimer::Read, FakeTimer::Wait);
        s_orders = Orders{};
        m_actions = g_AgentActions;
        g_AgentActions = TAgentActions{};
        TPlayerControllerSeams seams;
        seams.npcAddressed = [](int32_t, int32_t agent) { s_orders.addressed = agent; };
        m_seams = SetPlayerControllerSeams(seams);

        g_PartyManager = &m_party;
        CNpc& hero = AddNpc(kColumn, kRow);
        hero.StateFlags |= SF_PartyMember;
        m_hero = hero.Index;
        m_party.AddMember(m_hero);
        m_party.SelectMember(m_hero, 0);
        g_Mouse = new CMouse(nullptr);
        g_Mouse->m_holdDelay = 500;
        g_Player = &m_player;
        // The hero in the screen's middle.
        m_player.SetView(hero.X - g_ScreenWidth / 2, hero.Y - g_ScreenHeight / 2);
    }
    void TearDown() override
    {
        g_Player = nullptr;
        g_PartyManager = nullptr;
        SetPlayerControllerSeams(m_seams);
        g_AgentActions = m_actions;
        delete g_PlateManager;
        g_PlateManager = nullptr;
        g_ObjectManager = nullptr;
        m_objects.reset();
        m_images.reset();
        ResetShellState();
        MovementFixture::TearDown();
    }

    // The cells the agents were sent to since they were placed or their
    // walks forgotten, in agent order.
    std::vector<std::pair<int32_t, int32_t>> Walks() const
    {
        std::vector<std::pair<int32_t, int32_t>> sent;
        for (int32_t i = 0; i < m_manager.Count(); ++i) {
            const auto* npc = dynamic_cast<const CNpc*>(m_manager.GetAgent(i));
            if (npc && (npc->CellDestinationX != npc->CellX() || npc->CellDestinationY != npc->CellY()))
                sent.emplace_back(npc->CellDestinationX, npc->CellDestinationY);
        }
        return sent;
    }
    // Forgets every agent's path and destination, its flags untouched.
    void ForgetWalks()
    {
        for (int32_t i = 0; i < m_manager.Count(); ++i) {
            if (auto* npc = dynamic_cast<CNpc*>(m_manager.GetAgent(i))) {
                npc->m_path.clear();
                npc->PathLength = npc->PathNext = 0;
                npc->CellDestinationX = npc->CellX();
                npc->CellDestinationY = npc->CellY();
            }
        }
    }

    CNpc& Hero() { return *static_cast<CNpc*>(m_manager.GetAgent(m_hero)); }
    // The agent's magic component selects the spell type (-1 none).
    static void ArmSpell(CAgent& agent, int32_t type)
    {
        if (!agent.m_magic) {
            agent.m_magic = std::make_unique<CAgentMagic>();
            agent.m_magic->agent = &agent;
        }
        agent.m_magic->selectedSpell = type;
    }
    // The leader: a party member beside the hero's cell, the party's
    // current member, followed by the view (before any object is placed: a
    // later recentring would load the objects anew).
    CPartyMember& AddLeader(bool withVisual)
    {
        auto owned = std::make_unique<CPartyMember>();
        CPartyMember& leader = *owned;
        m_manager.AddAgent(std::move(owned));
        leader.m_name = "Leader";
        leader.Walkspeed = 4;
        leader.StateFlags |= SF_PartyMember;
        if (withVisual) {
            leader.m_visualizer = std::make_unique<CVisualizer>();
            leader.m_visualizer->facing = leader.m_visualizer->targetFacing = 12;
        }
        leader.SetPosition(kColumn + 2, kRow + 2, 0);
        m_party.Release();
        m_party.AddMember(leader.Index);
        m_party.SelectMember(leader.Index, 0);
        m_player.m_leader = leader.Index;
        m_player.m_leaderSlot = 0;
        m_player.SelectLeader(leader.Index);
        m_player.CenterView();
        return leader;
    }
    // An agent of the world that nobody summoned.
    CNpc& AddOther(int32_t column, int32_t row)
    {
        CNpc& npc = AddNpc(column, row);
        npc.ClassValues.SummonedBy = -1;
        return npc;
    }

    // The screen point over the middle of a cell.
    std::pair<int32_t, int32_t> ScreenPointOfCell(int32_t column, int32_t row) const
    {
        const int32_t y = row * 32 + 16;
        const int32_t x = column * 32 + 16 - y;
        return {x - m_player.ViewX(), y - m_player.ViewY()};
    }

    // One game frame's input: the pointer's messages, the held state, the
    // controller, then the clicks cleared as the frame ends.
    void InputFrame()
    {
        g_Mouse->OnMessage(0, 0, 0);
        g_Mouse->UpdateHeld();
        m_player.ProcessWorldInput();
        ClearClicks();
        g_Mouse->SavePrevious();
    }
    void MoveMouse(int32_t x, int32_t y)
    {
        SetCursorPos(x, y);
        g_Mouse->OnMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }
    void Press(int32_t x, int32_t y)
    {
        MoveMouse(x, y);
        g_Mouse->OnMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    }
    void Release(int32_t x, int32_t y)
    {
        MoveMouse(x, y);
        g_Mouse->OnMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void Click(int32_t x, int32_t y)
    {
        Press(x, y);
        InputFrame();
        FakeTimer::Now() += 100;
        Release(x, y);
        InputFrame();
    }
    // Frames of the hero's walk with the view's centring, as the game frame
    // runs them.
    void WalkOutWithView()
    {
        for (int32_t frame = 0; frame < 400 && Frame(Hero()); ++frame)
            m_player.CenterView();
        m_player.CenterView();
    }

    // An object type 0 and one instance of it at the world point.
    CObjectInstance& AddObject(int32_t x, int32_t y, int semantic)
    {
        if (!m_objects) {
            std::filesystem::create_directories("static/imagelists");
            std::filesystem::create_directories("dynamic");
            WriteTextFile("dynamic/objects.000", "");
            WriteTextFile("static/objects.000", "");
            m_images = ImagesWithCounts({1});
            m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), nullptr, nullptr);
            g_ObjectManager = m_objects.get();
        }
        CObjectInstance& object = *m_objects->NewInstance(0);
        object.x = x;
        object.y = y;
        object.semantics.mask |= 1 << semantic;
        return object;
    }

    CPartyManager m_party;
    CPlayer m_player;
    int32_t m_hero = -1;
    TAgentActions m_actions;
    TPlayerControllerSeams m_seams;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CObjectManager> m_objects;
};
