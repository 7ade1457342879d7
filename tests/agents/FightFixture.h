// Two kinds of fighters on a cell grid: promoted agents with visuals whose
// class has a "fight" animation of kFightFrames pictures, sight, monster
// statistics and one of two hostile alignments; a game clock, the action clock and a key
// state the tests set; hits read from the fighters' hit points, casts from
// the recording spell engine.
#pragma once

#include "MovementFixture.h"
#include "TestAlignments.h"

#include "agents/AgentFight.h"
#include "agents/FightSeams.h"
#include "agents/FightTactics.h"
#include "core/Config.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "rules/Statistics.h"
#include "core/GameClock.h"
#include "support/ManagerTestSupport.h"
#include "support/RecordingSpellEngine.h"

#include <vector>

constexpr int32_t kFightFrames = 6;
// The ids of the fixture's first two alignments.
constexpr int32_t kFightAlignmentA = 0;
constexpr int32_t kFightAlignmentB = 2;

// A fighter's loss of hit points at a tick, in the update of its attacker.
struct TRecordedHit {
    int32_t tick;
    int32_t victim;
    int32_t attacker;
    int32_t damage;
    bool operator==(const TRecordedHit&) const = default;
};

inline std::vector<TRecordedHit> s_fightHits;
inline int32_t s_fightTick = 0;
inline uint32_t s_fightNow = 0;

class FightFixture : public MovementFixture {
protected:
    void SetUp() override
    {
        MovementFixture::SetUp();
        m_images = ImagesWithCounts({});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        g_AnimationManager = m_animations.get();
        g_ImageManager = m_images.get();
        m_config.smooth = 0;
        m_config.sound = 0;
        g_Config = &m_config;
        g_ActionClock = &m_clock;
        g_GameClock = &m_gameClock;
        s_fightHits.clear();
        s_fightTick = 0;
        s_fightNow = 0;
        SetClockTimeSource([] { return DWORD(s_fightNow); }, nullptr);
        m_fightSeams = g_FightSeams;
        g_FightSeams = TFightSeams{};
        m_spells.Install();
        ASSERT_EQ(m_alignments.Add("Red"), kFightAlignmentA);
        ASSERT_EQ(m_alignments.Add("Blue"), kFightAlignmentB);
        m_alignments.AllHostile({kFightAlignmentA, kFightAlignmentB});
        g_AgentSeams = TAgentSeams{};
        m_fightAnimation = AddAnimation(kFightFrames);
        m_stillAnimation = AddAnimation(4);
        SetAction(m_class, kActionStill, m_stillAnimation);
        SetAction(m_class, kActionFight, m_fightAnimation);
        SetAction(m_class, 6, m_stillAnimation);
        m_class.fightRange = 1;
    }
    void TearDown() override
    {
        g_FightSeams = m_fightSeams;
        SetClockTimeSource(nullptr, nullptr);
        for (int32_t i = m_manager.Count() - 1; i >= 0; --i)
            if (m_manager.GetAgent(i))
                m_manager.RemoveAgent(i);
        g_GameClock = nullptr;
        g_ActionClock = nullptr;
        g_Config = nullptr;
        g_AnimationManager = nullptr;
        g_ImageManager = nullptr;
        MovementFixture::TearDown();
    }

    int32_t AddAnimation(int32_t frames)
    {
        std::vector<TSprite*> sprites;
        std::vector<uint16_t> pixels(8 * 16, 0x1234);
        for (int32_t i = 0; i < frames; ++i)
            sprites.push_back(CreateSprite16(pixels.data(), 8, 16));
        const int32_t n = m_animations->AddGeneratedAnimation(sprites.data(), frames, nullptr, nullptr, 0, 1, nullptr,
                                                              nullptr, nullptr);
        for (TSprite*& s : sprites)
            FreeSprite(&s);
        return n;
    }

    static void SetAction(CAgentClass& agentClass, int32_t slot, int32_t animation)
    {
        ASSERT_TRUE(agentClass.SetDirectionCount(slot, 16));
        TActionRecord& record = agentClass.actions[slot];
        std::fill(record.animations.begin(), record.animations.end(), animation);
    }

    // A promoted fighter of the class on (column, row) facing `facing`,
    // seeing everything within `sight` cells.
    CNpc& AddFighter(int32_t column, int32_t row, int32_t alignment, int32_t facing = 12, int32_t sight = 8,
                     CAgentClass* agentClass = nullptr)
    {
        CNpc& npc = AddNpc(column, row, facing, false);
        npc.m_name = "Fighter";
        npc.SetClass(agentClass ? agentClass : &m_class);
        npc.ExtraFlags |= XF_Appeared | XF_SeesAll;
        npc.m_alignment = alignment;
        npc.CreateVisualizer();
        npc.m_visualizer->facing = npc.m_visualizer->targetFacing = uint8_t(facing);
        npc.m_visualizer->visibility = 100;
        npc.m_statistics = std::make_unique<CMonsterStatistics>();
        // Base values too, so that a recompute (a cast makes one) keeps them.
        npc.m_statistics->Sight = npc.m_statistics->BaseSight = sight;
        npc.m_statistics->Hp = npc.m_statistics->MaxHitpoints = npc.m_statistics->BaseMaxHitpoints = 30;
        // Blows land at the highest chance; with the movement fixture's seed
        // every blow of these tests lands.
        npc.m_statistics->Offense = npc.m_statistics->BaseOffense = 100;
        npc.m_sight = std::make_unique<CAgentSight>();
        npc.m_sight->SetOwner(&npc);
        npc.Tactic1 = npc.Tactic2 = 1;
        npc.ClassValues.FightSpeed = 10;
        npc.ClassValues.DamageFirst = 7;
        npc.ClassValues.DamageSpread = 0;
        npc.ClassValues.LauncherKind = -1;
        m_fighters.push_back(&npc);
        return npc;
    }

    // Runs one step of `actor`; each fighter's loss of hit points in it is a
    // hit by the actor.
    template <class Step>
    void Watch(const CAgent& actor, Step&& step)
    {
        std::vector<int32_t> before;
        for (const CNpc* fighter : m_fighters)
            before.push_back(fighter->m_statistics->Hp);
        step();
        for (size_t i = 0; i < m_fighters.size(); ++i) {
            const int32_t lost = before[i] - m_fighters[i]->m_statistics->Hp;
            if (lost > 0)
                s_fightHits.push_back({s_fightTick, m_fighters[i]->Index, actor.Index, lost});
        }
    }

    static void Sees(CAgent& agent, std::vector<int32_t> seen) { agent.m_sight->SetSeen(seen); }

    // One game tick: the clocks, each agent's update, then its visual.
    void Tick(std::initializer_list<CNpc*> agents)
    {
        ++m_clock;
        ++m_gameClock.Record().gameTicks;
        s_fightTick = int32_t(m_gameClock.Record().gameTicks);
        for (CNpc* npc : agents)
            Watch(*npc, [npc] { npc->Update(); });
        for (CNpc* npc : agents)
            Watch(*npc, [npc] { npc->UpdateVisual(0, 0); });
    }

    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    CConfig m_config;
    CGameClock m_gameClock;
    CAgentClass m_class;
    TTestAlignments m_alignments;
    TFightSeams m_fightSeams;
    CRecordingSpellEngine m_spells;
    std::vector<CNpc*> m_fighters;
    int32_t m_clock = 1000;
    int32_t m_fightAnimation = -1;
    int32_t m_stillAnimation = -1;
};
