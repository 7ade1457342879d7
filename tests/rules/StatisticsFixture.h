// Statistics under test: a time of day for the boosts, a party and items
// made in place, and saving into a scratch stream.
#pragma once

#include "core/SaveStream.h"
#include "core/TimeOfDay.h"
#include "objects/ItemStatistic.h"
#include "rules/Boost.h"
#include "rules/PartyManager.h"
#include "rules/RulesHooks.h"
#include "rules/Statistics.h"
#include "core/Hook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

class StatisticsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_keptTime = g_TimeOfDay;
        g_TimeOfDay = &m_time;
        m_keptCounter = g_BoostCounter;
        g_BoostCounter = 0;
        m_keptParty = g_PartyManager;
        g_PartyManager = &m_party;
        m_twoHanded = std::make_unique<CItemPrototype>();
    }
    void TearDown() override
    {
        g_TimeOfDay = m_keptTime;
        g_BoostCounter = m_keptCounter;
        g_PartyManager = m_keptParty;
    }

    // An item owned by the fixture.
    CItemStatistic& Item()
    {
        m_items.push_back(std::make_unique<CItemStatistic>());
        m_items.back()->currentShape = 10;
        return *m_items.back();
    }
    CItemStatistic& TwoHandedItem()
    {
        CItemStatistic& item = Item();
        m_twoHanded->twoHanded = 1;
        item.prototype = m_twoHanded.get();
        return item;
    }
    // A warrior of strength, dexterity, intelligence and stamina 10 that is
    // agent 5, the hero of the fixture's party.
    std::unique_ptr<CCharacterStatistics> Hero()
    {
        auto hero = std::make_unique<CCharacterStatistics>();
        hero->BaseStrength = hero->BaseDexterity = hero->BaseIntelligence = 10;
        hero->BaseMaxStamina = hero->BaseStamina = 10;
        hero->BaseLevel = 1;
        hero->Backreference = 5;
        hero->Reset();
        if (m_party.FindMember(5) < 0)
            m_party.AddMember(5);
        return hero;
    }

    // The bytes a save writes.
    template <typename Save>
    static Bytes Saved(Save&& save)
    {
        FILE* file = std::tmpfile();
        TSaveStream stream;
        stream.SetFile(file);
        save(stream);
        const long size = std::ftell(file);
        Bytes bytes(size_t(size > 0 ? size : 0));
        std::rewind(file);
        if (!bytes.empty()) {
            EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        }
        std::fclose(file);
        return bytes;
    }
    // Reads the bytes back through a stream.
    template <typename Load>
    static void Loaded(const Bytes& bytes, Load&& load)
    {
        FILE* file = std::tmpfile();
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        TSaveStream stream;
        stream.SetFile(file);
        load(stream);
        std::fclose(file);
    }

    CHookSnapshot m_hooks;
    CTimeOfDay m_time;
    CPartyManager m_party;
    std::vector<std::unique_ptr<CItemStatistic>> m_items;
    std::unique_ptr<CItemPrototype> m_twoHanded;

private:
    CTimeOfDay* m_keptTime = nullptr;
    int32_t m_keptCounter = 0;
    CPartyManager* m_keptParty = nullptr;
};
