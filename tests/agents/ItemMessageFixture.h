// Agents with inventories in the inventory tests' world: a manager whose
// agents own inventories of list 0, the message queues, and hooks that
// record what the agents say, drop and raise.
#pragma once

#include "support/HookSupport.h"
#include "objects/InventoryTestSupport.h"

#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/HeroVoice.h"
#include "agents/MessageExecutors.h"
#include "core/Hook.h"
#include "shell/AgentWiring.h"
#include "shell/MessageWiring.h"
#include "shell/QuickSlotAction.h"
#include "rules/Statistics.h"
#include "sound/VoicePlayer.h"

#include <memory>
#include <vector>

struct TRecordedItems {
    std::vector<int32_t> texts;           // agent × 1000 + text id
    std::vector<std::vector<int32_t>> events; // kind, a, b, c, d
    std::vector<std::pair<int32_t, ObjectSemantics>> dropped; // type, semantics
};

inline TRecordedItems& Recorded()
{
    static TRecordedItems recorded;
    return recorded;
}

class ItemMessageTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        Recorded() = {};
        g_AgentManager = &m_agents;
        m_agentSeams = g_AgentSeams;
        g_AgentSeams = TAgentSeams{};
        g_AgentItemHooks.floatGameText = [](int32_t agent, int32_t id) {
            Recorded().texts.push_back(agent * 1000 + id);
        };
        g_AgentItemHooks.itemEvent = [](EItemEvent kind, int32_t a, int32_t b, int32_t c, int32_t d) {
            Recorded().events.push_back({int32_t(kind), a, b, c, d});
        };
        m_outgoing = std::make_unique<CMessageManager>(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_MessageManager = m_outgoing.get();
        InstallMessageHandlers();
        InstallBehaviourFactory();
        g_HeroVoice.Stop();
        g_HeroVoice.PlayingEvent = -1;
        g_VoicePlayer.Stop();
        g_VoicePlayer.ClearPlayed();
        g_PendingRequest = 0;
    }
    void TearDown() override
    {
        g_ObjectManager = nullptr;
        g_MessageHandlers = {};
        g_QuickSlotHooks = {};
        g_AgentItemHooks = {};
        g_MessageManager = nullptr;
        g_HeroVoice.Stop();
        g_VoicePlayer.Stop();
        g_AgentSeams = m_agentSeams;
        g_AgentManager = nullptr;
        InventoryTest::TearDown();
    }

    // The object types and lists; the object manager is the game's.
    void StartWorld(int32_t count, const std::map<int32_t, TypeSetup>& setups = {})
    {
        Start(count, setups);
        g_ObjectManager = m_objects.get();
    }

    // Seams in which list-0 inventory n belongs to the agent owning it and
    // dropped items are recorded.
    void InstallDropSeams()
    {
        TInventorySeams seams = g_InventorySeams;
        seams.dropObject = [](int32_t, int32_t, int32_t, int32_t type, const ObjectSemantics& semantics) {
            Recorded().dropped.push_back({type, semantics});
        };
        ReplaceHooks(g_InventorySeams, seams);
    }

    // A party member with character statistics of that strength, owning
    // list-0 inventory `inventory`.
    int32_t AddMember(int32_t inventory, int32_t strength = 10)
    {
        auto member = std::make_unique<CPartyMember>();
        member->StateFlags |= SF_PartyMember;
        member->Inventory = inventory;
        member->InventoryList = 0;
        auto statistics = std::make_unique<CCharacterStatistics>();
        statistics->Strength = statistics->BaseStrength = strength;
        member->m_statistics = std::move(statistics);
        return m_agents.AddAgent(std::move(member));
    }
    int32_t AddPlainAgent(int32_t inventory)
    {
        auto agent = std::make_unique<CAgent>();
        agent->Inventory = inventory;
        agent->InventoryList = 0;
        return m_agents.AddAgent(std::move(agent));
    }
    CAgent& AgentAt(int32_t index) { return *m_agents.GetAgent(index); }

    // Adds an entry to list-0 inventory `index`; its entry number.
    int32_t Put(int32_t index, int32_t type, const ObjectSemantics& semantics, int32_t slot = -1, int32_t x = 16,
                int32_t y = 16)
    {
        TInventory* inventory = List(0).GetInventory(index);
        const int32_t entry = inventory->AddItem(x, y, type, semantics, slot, 0, true);
        ReleaseInventory(inventory, true);
        return entry;
    }
    std::vector<TInventoryItem> Items(int32_t index)
    {
        HeldInventory inventory(List(0), index);
        std::vector<TInventoryItem> items;
        for (int32_t n = 0; n < inventory->EntryCount(); ++n)
            items.push_back(inventory->Item(n));
        return items;
    }
    // Runs every queued request as the server would and then its commands.
    void RunQueue()
    {
        std::vector<std::pair<int16_t, std::vector<uint8_t>>> requests;
        for (int32_t n = 0; n < m_outgoing->Count(); ++n) {
            const TMessageEntry& e = m_outgoing->Entry(n);
            requests.push_back({e.code, std::vector<uint8_t>(e.data.get(), e.data.get() + e.length)});
        }
        m_outgoing->ClearQueue();
        CMessageManager inbox(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        inbox.m_active = 1;
        for (auto& [code, bytes] : requests)
            inbox.Post(code, uint16_t(bytes.size()), 0, 1, kMessageCommand, bytes.data());
        for (int32_t n = 0; n < inbox.Count(); ++n)
            ExecuteMessage(inbox, n, *m_outgoing);
    }

    CAgentManager m_agents;
    TAgentSeams m_agentSeams;
    std::unique_ptr<CMessageManager> m_outgoing;
    // The hooks as they were, once the test ends.
    CHookSnapshot m_hooks;
};
