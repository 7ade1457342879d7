// Agents with inventories in the inventory tests' world: a manager whose
// agents own inventories of list 0, the message queues, the game texts the
// agents float ("#" and the id), hooks that record the events they raise,
// and a world that takes what they drop.
#pragma once

#include "support/HookSupport.h"
#include "objects/InventoryTestSupport.h"

#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/HeroVoice.h"
#include "agents/MessageExecutors.h"
#include "core/Config.h"
#include "core/Hook.h"
#include "core/Translator.h"
#include "graphics/TextBoxes.h"
#include "shell/AgentWiring.h"
#include "shell/MessageWiring.h"
#include "shell/QuickSlotAction.h"
#include "rules/Statistics.h"
#include "sound/VoicePlayer.h"

#include <memory>
#include <vector>

struct TRecordedItems {
    std::vector<std::vector<int32_t>> events; // kind, a, b, c, d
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
        // Texts float with the game's explanations on; warnings still show.
        m_config.debug = 1;
        m_config.warnings = 1;
        g_Config = &m_config;
        InstallItemTexts();
        for (int32_t n = 0; n <= kFloatTextLife; ++n)
            g_FloatText.Tick();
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
        m_world.reset();
        g_ObjectManager = nullptr;
        g_MessageHandlers = {};
        g_QuickSlotHooks = {};
        g_AgentItemHooks = {};
        g_Translator.Clear();
        g_Config = nullptr;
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

    // The game texts floating over the agents: agent × 1000 + text id.
    std::vector<int32_t> FloatedTexts()
    {
        std::vector<int32_t> texts;
        for (int32_t n = 0; n < g_FloatText.Count(); ++n) {
            const CFloatTextEntry* entry = g_FloatText.Entry(n);
            if (!entry || !entry->m_active || !entry->m_text || entry->m_text[0] != '#')
                continue;
            for (int32_t index = 0; index < m_agents.Count(); ++index) {
                const CAgent* agent = m_agents.GetAgent(index);
                // A text that would cover another floats below it.
                const int32_t y = agent ? agent->Y + agent->My - agent->Height : 0;
                if (agent && agent->X + agent->Mx == entry->m_x && entry->m_y >= y && entry->m_y < y + kTextSpread) {
                    texts.push_back(index * 1000 + std::atoi(entry->m_text + 1));
                    break;
                }
            }
        }
        return texts;
    }

    // A world that takes the objects the agents drop.
    void OpenDropWorld()
    {
        m_world = std::make_unique<InventoryWorld>(m_cubes.get(), m_objects.get(), m_images.get(), m_animations.get());
    }
    // The objects dropped into the world: type and semantics of each.
    std::vector<std::pair<int32_t, ObjectSemantics>> Dropped() const
    {
        std::vector<std::pair<int32_t, ObjectSemantics>> dropped;
        for (int32_t n = 0; n < m_objects->InstanceCount(); ++n)
            dropped.push_back({m_objects->Instance(n)->parent, m_objects->Instance(n)->semantics});
        return dropped;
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

    static void InstallItemTexts()
    {
        static std::vector<std::string> texts;
        texts.clear();
        for (int32_t id = 0; id < kItemTextIds; ++id)
            texts.push_back("#" + std::to_string(id));
        auto group = std::make_unique<TTextGroup>();
        group->id = 10000;
        for (int32_t id = 0; id < kItemTextIds; ++id)
            group->AddEntry(id, texts[size_t(id)].c_str(), nullptr);
        group->SortEntries();
        g_Translator.groups.push_back(std::move(group));
    }
    static constexpr int32_t kItemTextIds = 200;
    static constexpr int32_t kTextSpread = 200;

    CAgentManager m_agents;
    CConfig m_config;
    TAgentSeams m_agentSeams;
    std::unique_ptr<InventoryWorld> m_world;
    std::unique_ptr<CMessageManager> m_outgoing;
    // The hooks as they were, once the test ends.
    CHookSnapshot m_hooks;
};
