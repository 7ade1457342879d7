// The heroes' own moves: the warrior's sweep reaches at most 64 enemies near
// the blade, the wizard swaps places at frame 24, the survivor's sneak
// drains the stamina counter.
#include "MovementFixture.h"
#include "TestAlignments.h"

#include "agents/Attractor.h"
#include "agents/HeroClassPower.h"
#include "effects/AnimEffects.h"
#include "core/SaveStream.h"
#include "rules/Statistics.h"
#include "support/RecordingSpellEngine.h"

#include <cmath>
#include <cstdio>

namespace {

// Sets up one hero among hostile monsters. The tests make a special move directly, give it the
// hero's index and call Update once for each frame, then read the effects from hit points,
// stamina, cells and the engine's counter.
class HeroClassPowerTest : public MovementFixture {
protected:
    void SetUp() override
    {
        MovementFixture::SetUp();
        m_engine.Install();
        m_heroes = m_alignments.Add("Heroes");
        m_monsters = m_alignments.Add("Monsters");
        m_alignments.AllHostile({m_heroes, m_monsters});
        auto owned = std::make_unique<CPartyMember>();
        // The plain pointer is taken before the manager takes ownership; it stays usable as long
        // as the manager keeps the agent.
        m_hero = owned.get();
        m_manager.AddAgent(std::move(owned));
        m_hero->StateFlags |= SF_PartyMember;
        m_hero->Walkspeed = 8;
        m_hero->m_alignment = m_heroes;
        m_hero->m_visualizer = std::make_unique<CVisualizer>();
        m_hero->m_visualizer->agent = m_hero;
        auto stats = std::make_unique<CCharacterStatistics>();
        stats->Stamina = 20;
        // A warrior's blow of strength 5 takes 1; its chance is the highest.
        stats->BaseStrength = 5;
        stats->BaseOffense = 100;
        stats->BaseMaxStamina = 10;
        stats->Hp = 50;
        m_hero->m_statistics = std::move(stats);
        // The counter holds 300 for each point of stamina: 20 * 300 = 6000. Tests that set one by
        // hand to refill the hero set the other too.
        m_hero->StaminaCounter = 6000;
        m_hero->SetPosition(kColumn, kRow, 0);
    }
    void TearDown() override
    {
        // Attractors and effects are kept in static lists, so they are emptied here or they would
        // reach the next test.
        CAttractor::FreeAll();
        CAnimEffectList::Clear();
        MovementFixture::TearDown();
    }

    // With the default 10 hit points a single blow of 1 leaves 9, so a second blow on the same
    // enemy would show as 8.
    CNpc& AddEnemy(int32_t column, int32_t row, int32_t hitPoints = 10)
    {
        CNpc& npc = AddNpc(column, row);
        npc.m_alignment = m_monsters;
        // As a class leaves them: not summoned, no treasure, no death location.
        npc.ClassValues.SummonedBy = npc.ClassValues.TreasureType = npc.ClassValues.runtime392 = -1;
        npc.m_statistics = std::make_unique<CMonsterStatistics>();
        npc.m_statistics->Hp = npc.m_statistics->MaxHitpoints = hitPoints;
        return npc;
    }
    // A stream in which every blow of the sweeps below lands (a blow's
    // chance stops at 95 in 100).
    static constexpr uint32_t kSweepSeed = 10;
    // The cast is unchecked; it holds because SetUp gives the hero character statistics.
    int32_t Stamina() const { return static_cast<CCharacterStatistics&>(*m_hero->m_statistics).Stamina; }
    // The blade point of a frame 9 to 21 for the hero's facing.
    void Blade(int32_t frame, int32_t* x, int32_t* y) const
    {
        // 0.3926991 is a sixteenth of a turn and 1.5707964 a quarter. Facing 0 at frame 9 gives 90
        // + 22.5 = 112.5 degrees, a point about 24 left of the hero and 59 up, since the sine is
        // subtracted from y.
        const float angle = float(m_hero->m_visualizer->facing) * 0.3926991f + 1.5707964f +
                            float(frame - 8) * 0.3926991f;
        *x = int32_t(float(m_hero->TrueX()) + 64.0f * std::cos(angle));
        *y = int32_t(float(m_hero->TrueY()) - 64.0f * std::sin(angle));
    }

    CRecordingSpellEngine m_engine;
    TTestAlignments m_alignments;
    int32_t m_heroes = -1;
    int32_t m_monsters = -1;
    CPartyMember* m_hero = nullptr;
};

TEST_F(HeroClassPowerTest, WarriorSweepHitsAtMost64EnemiesOnce)
{
    CWarriorSpecial special;
    special.agent = m_hero->Index;
    int32_t bx = 0, by = 0;
    // Frame 9 is the first with a blade point. All 70 enemies are moved there, so that frame alone
    // offers more targets than the limit.
    Blade(9, &bx, &by);
    std::vector<CNpc*> enemies;
    for (int i = 0; i < 70; ++i) {
        CNpc& enemy = AddEnemy(kColumn + 5, kRow + 5);
        enemy.X = bx;
        enemy.Y = by;
        // In fight mode already: a hit enemy neither flees nor steps aside,
        // so the random stream is the blows' alone.
        enemy.StateFlags |= SF_FightMode;
        enemies.push_back(&enemy);
    }
    // One out of reach, one friendly.
    CNpc& far = AddEnemy(kColumn + 20, kRow);
    CNpc& friendly = AddEnemy(kColumn + 6, kRow + 6);
    friendly.m_alignment = m_heroes;
    friendly.X = bx;
    friendly.Y = by;
    special.active = 1;
    // Seeded after the agents are made and just before the first frame, so nothing in the setup
    // can shift the random stream the blows draw from.
    SeedRand(kSweepSeed);
    for (int frame = 1; frame <= 24; ++frame)
        EXPECT_TRUE(special.Update()) << frame;
    EXPECT_FALSE(special.active);
    // The 24th Update still returns true although it ends the move; only the next call returns
    // false.
    EXPECT_FALSE(special.Update());
    EXPECT_EQ(special.hitCount, kWarriorMaxHits);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(enemies[size_t(i)]->m_statistics->Hp, i < 64 ? 9 : 10) << i;
    EXPECT_EQ(far.m_statistics->Hp, 10);
    EXPECT_EQ(friendly.m_statistics->Hp, 10);
}

// The pass without a wall shows that both enemies are within reach, so in the second pass the wall
// alone can explain why they are unhurt.
TEST_F(HeroClassPowerTest, WarriorSweepStopsAtTheFirstEnemyBehindAWall)
{
    for (bool wall : {false, true}) {
        // A new cell grid drops the blocked cell and the occupants of the last pass. The global
        // must be set again, as the old grid is freed.
        m_cells = std::make_unique<CCellManager>(nullptr, nullptr);
        g_CellManager = m_cells.get();
        CWarriorSpecial special;
        special.agent = m_hero->Index;
        int32_t bx = 0, by = 0;
        Blade(9, &bx, &by);
        CNpc& behind = AddEnemy(kColumn + 9, kRow + 9);
        behind.X = bx + 60;
        behind.Y = by;
        CNpc& later = AddEnemy(kColumn + 10, kRow + 10);
        // On the other side of the blade point from the wall and later in the agent list. It stays
        // unhurt all the same, which shows that the sweep ends at the blocked enemy and does not
        // skip it.
        later.X = bx - 40;
        later.Y = by;
        if (wall)
            Flags(CellU(bx + 32, by), CellV(by)) |= kCellBlocked;
        special.active = 1;
        SeedRand(kSweepSeed);
        for (int frame = 1; frame <= 9; ++frame)
            special.Update();
        EXPECT_EQ(behind.m_statistics->Hp, wall ? 10 : 9);
        EXPECT_EQ(later.m_statistics->Hp, wall ? 10 : 9);
    }
}

TEST_F(HeroClassPowerTest, WizardSwapsPlacesAtFrame24)
{
    CWizardSpecial special;
    special.agent = m_hero->Index;
    CNpc& target = AddEnemy(kColumn + 3, kRow);
    const int32_t heroColumn = m_hero->CellX(), targetColumn = target.CellX();
    special.Activate(target.Index);
    ASSERT_TRUE(special.active);
    // The swap costs 5 points: 20 - 5 = 15, and 5 * 300 = 1500 off the counter leaves 4500.
    EXPECT_EQ(Stamina(), 15);
    EXPECT_EQ(m_hero->StaminaCounter, 4500);
    ASSERT_NE(m_hero->m_actionSequence, nullptr);
    EXPECT_EQ(m_hero->m_actionSequence->steps[0].Action, kActionSpecial);
    EXPECT_TRUE(m_hero->m_actionSequence->steps[0].StepFlags & kStepHold);
    for (int frame = 1; frame <= 23; ++frame) {
        EXPECT_TRUE(special.Update());
        // The count goes up once for the whole first half, not once a frame, and comes down at the
        // swap in frame 24.
        EXPECT_EQ(m_engine.SpecialCounter, 1);
        if (frame == 20) {
            EXPECT_EQ(m_hero->m_visualizer->visibility, 50);
        }
    }
    EXPECT_EQ(m_hero->CellX(), heroColumn);
    special.Update();
    EXPECT_EQ(m_hero->CellX(), targetColumn);
    EXPECT_EQ(target.CellX(), heroColumn);
    EXPECT_EQ(m_engine.SpecialCounter, 0);
    // The second half mirrors the first: visibility is 50 four frames before the swap, at 20, and
    // four frames after it, at 28, and is back at 100 by frame 48.
    for (int frame = 25; frame <= 48; ++frame) {
        special.Update();
        if (frame == 28) {
            EXPECT_EQ(m_hero->m_visualizer->visibility, 50);
        }
    }
    EXPECT_EQ(m_hero->m_visualizer->visibility, 100);
    EXPECT_FALSE(special.active);

    // Its save block: active, frame, target.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    special.active = 1;
    special.frame = 30;
    special.Save(stream);
    // The same file is read after being written, so it has to be wound back first.
    std::rewind(file);
    CWizardSpecial loaded;
    loaded.Load(stream);
    std::fclose(file);
    EXPECT_EQ(loaded.active, 1);
    EXPECT_EQ(loaded.frame, 30);
    EXPECT_EQ(loaded.target, target.Index);
}

// A swap whose hero is gone half way takes back the dimming it raised.
TEST_F(HeroClassPowerTest, AWizardSwapThatLosesItsHeroLowersTheCountItRaised)
{
    CNpc& target = AddEnemy(kColumn + 3, kRow);
    // Covers a loss before the first frame, during the first half, on the swap frame itself and
    // after it. At 25 and 40 the count is already down and must not be lowered a second time.
    for (const int lostAt : {1, 2, 12, 24, 25, 40}) {
        SCOPED_TRACE(lostAt);
        m_engine.SpecialCounter = 0;
        // Refilled in each round: six activations at 5 points each would need 30, more than the 20
        // the hero starts with.
        static_cast<CCharacterStatistics&>(*m_hero->m_statistics).Stamina = 20;
        m_hero->StaminaCounter = 6000;
        CWizardSpecial special;
        special.agent = m_hero->Index;
        special.Activate(target.Index);
        ASSERT_TRUE(special.active);
        for (int frame = 1; frame < lostAt; ++frame)
            special.Update();
        // An agent index of -1 stands for the lost hero. The loop above ran lostAt - 1 updates, so
        // the next one is update number lostAt.
        special.agent = -1;
        special.Update();
        EXPECT_FALSE(special.active);
        EXPECT_EQ(m_engine.SpecialCounter, 0);
    }
}

TEST_F(HeroClassPowerTest, WizardRefusesWithoutPathOrStamina)
{
    CWizardSpecial special;
    special.agent = m_hero->Index;
    CNpc& target = AddEnemy(kColumn + 6, kRow);
    // Blocks the 24 cells around the target but not its own, so the target stands on a free cell
    // that cannot be reached.
    for (int32_t dc = -2; dc <= 2; ++dc)
        for (int32_t dr = -2; dr <= 2; ++dr)
            if (dc != 0 || dr != 0)
                Flags(kColumn + 6 + dc, kRow + dr) |= kCellBlocked;
    special.Activate(target.Index);
    EXPECT_FALSE(special.active);
    EXPECT_EQ(Stamina(), 20);
    EXPECT_EQ(m_hero->StaminaCounter, 6000);

    m_cells = std::make_unique<CCellManager>(nullptr, nullptr);
    g_CellManager = m_cells.get();
    // A stamina equal to the cost of 5 is refused. With 6 below there is enough, so that refusal
    // comes from the peaceful target.
    static_cast<CCharacterStatistics&>(*m_hero->m_statistics).Stamina = 5;
    special.Activate(target.Index);
    EXPECT_FALSE(special.active);
    static_cast<CCharacterStatistics&>(*m_hero->m_statistics).Stamina = 6;
    target.StateFlags |= SF_Peaceful;
    special.Activate(target.Index);
    EXPECT_FALSE(special.active);
}

TEST_F(HeroClassPowerTest, SurvivorSneakDrainsTheStaminaCounter)
{
    CSurvivorSpecial special;
    special.agent = m_hero->Index;
    m_hero->StaminaCounter = 300;
    special.Activate(-1);
    EXPECT_TRUE(special.active);
    EXPECT_EQ(m_hero->Walkspeed, 4);
    EXPECT_TRUE(m_hero->StateFlags & SF_SpecialMove);
    // Each update takes 5 off the counter: 300 - 59 * 5 = 5. The 60th brings it to 0, which ends
    // the sneak and restores the walking speed. Update returns false here even while the move is
    // active.
    for (int frame = 1; frame < 60; ++frame)
        EXPECT_FALSE(special.Update());
    EXPECT_TRUE(special.active);
    EXPECT_EQ(m_hero->StaminaCounter, 5);
    special.Update();
    EXPECT_FALSE(special.active);
    EXPECT_EQ(m_hero->StaminaCounter, 0);
    EXPECT_FALSE(m_hero->StateFlags & SF_SpecialMove);
    EXPECT_EQ(m_hero->Walkspeed, 8);
    // Toggled off by hand.
    m_hero->StaminaCounter = 3000;
    // A second Activate while sneaking switches the move off and gives the speed back.
    special.Activate(-1);
    special.Activate(-1);
    EXPECT_FALSE(special.active);
    EXPECT_EQ(m_hero->Walkspeed, 8);
}

TEST_F(HeroClassPowerTest, HeroCreationMakesTheWarriorsWizardsOrSurvivorsMove)
{
    EXPECT_EQ(MakeHeroSpecial(0, 0, 1)->kind, 0);
    EXPECT_EQ(MakeHeroSpecial(0, 1, 2)->kind, 1);
    // Agent 3, kind 2 and type 5 all differ, so arguments passed on in the wrong order would be
    // noticed.
    const auto survivor = MakeHeroSpecial(3, 2, 5);
    EXPECT_EQ(survivor->kind, 2);
    EXPECT_EQ(survivor->agent, 3);
    EXPECT_EQ(survivor->type, 5);
    // A kind other than the three known ones, here 7, yields no move, so callers must expect null.
    EXPECT_EQ(MakeHeroSpecial(0, 7, 0), nullptr);
}

} // namespace
