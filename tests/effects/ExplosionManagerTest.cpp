// Explosions and mines: what sets them off, whom they hit, the spider mine's
// walk, the trail bombs' rows, the clouds' puffs and the save block.
#include "effects/AnimEffects.h"
#include "effects/ExplosionManager.h"
#include "core/SaveStream.h"
#include "core/TimeOfDay.h"
#include "graphics/LightLibrary.h"
#include "graphics/VorskedBinding.h"
#include "support/NullRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Plays explosions, mines and clouds against a made-up list of agents and checks what happens to
// them. SetUp points the global hooks at the fixture's log: lookups read its agents, while hits
// and poison are written to it as text. A test places explosions, calls Update once per tick, and
// compares the log, the slots or the fields of what is left. The hooks reach the log through one
// global pointer, so they work between SetUp and TearDown. An agent's number is its position in
// the list.
struct BlastAgent {
    int32_t x, y;
    int32_t alignment;
    bool dead = false;
    int32_t height = 0;
};

struct BlastLog {
    std::vector<BlastAgent> agents;
    std::vector<std::string> calls;
};

BlastLog* g_blastLog = nullptr;

void BlastNote(const std::string& call)
{
    g_blastLog->calls.push_back(call);
}

// An index outside the list gives false and leaves out untouched, which is how a walk with
// nextAgent ends. Dead agents are returned with their flag set, so skipping them is left to the
// explosions.
bool BlastAgentAt(int32_t index, TExplosionAgent* out)
{
    if (index < 0 || size_t(index) >= g_blastLog->agents.size())
        return false;
    const BlastAgent& a = g_blastLog->agents[size_t(index)];
    out->index = index;
    out->x = a.x;
    out->y = a.y;
    out->height = a.height;
    out->dead = a.dead;
    return true;
}

class ExplosionManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_blastLog = &m_log;
        g_ExplosionManager = &m_manager;
        m_time.SetTicksPerHour(1440, 0, 0);
        m_savedTime = g_TimeOfDay;
        g_TimeOfDay = &m_time;
        TExplosionHooks& h = g_ExplosionHooks;
        h.nextAgent = [](int32_t* cursor, TExplosionAgent* out) { return BlastAgentAt((*cursor)++, out); };
        h.findAgent = BlastAgentAt;
        h.agentAlignment = [](int32_t agent) { return g_blastLog->agents[size_t(agent)].alignment; };
        // Hostile means merely a different alignment. An explosion laid with -1 is therefore
        // hostile to the agents of 3 and 5 alike, and one laid with 3 spares agents of 3.
        h.isHostile = [](int32_t alignment, int32_t agent) {
            return g_blastLog->agents[size_t(agent)].alignment != alignment;
        };
        h.hitByEffect = [](int32_t victim, int32_t attacker, int32_t damage, int32_t type) {
            BlastNote("hit " + std::to_string(victim) + " by " + std::to_string(attacker) + " for " +
                      std::to_string(damage) + " type " + std::to_string(type));
        };
        h.hitAgentsInRadius = [](int32_t attacker, int32_t, int32_t, int32_t radius, int32_t damage, int32_t type) {
            BlastNote("radius " + std::to_string(radius) + " by " + std::to_string(attacker) + " for " +
                      std::to_string(damage) + " type " + std::to_string(type));
        };
        h.poison = [](int32_t agent, int32_t level, int32_t damage, int32_t attacker) {
            BlastNote("poison " + std::to_string(agent) + " level " + std::to_string(level) + " for " +
                      std::to_string(damage) + " by " + std::to_string(attacker));
        };
        // Makes agent 1 the one warded agent; the poison cloud's test puts it 10 from the centre
        // to see it spared.
        h.hasSpellOfType = [](int32_t agent, int32_t type) { return agent == 1 && type == 43; };
        h.canStep = [](int32_t, int32_t, int32_t, uint32_t) { return true; };
        // This and findAlignment must undo each other, because a save holds the alignment's name:
        // 4 goes out as Undead and comes back as 4, while -1 goes out empty and comes back as -1.
        h.alignmentName = [](int32_t alignment) { return alignment == 4 ? "Undead" : ""; };
        h.findAlignment = [](const char* name) { return std::string(name) == "Undead" ? 4 : -1; };
        CAnimEffectList::Clear();
    }
    void TearDown() override
    {
        m_manager.FreeAll();
        CAnimEffectList::Clear();
        g_ExplosionManager = nullptr;
        g_TimeOfDay = m_savedTime;
        g_blastLog = nullptr;
    }

    // The kinds of the live explosions in slot order, 0 for a free slot.
    std::vector<int32_t> Kinds() const
    {
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < m_manager.SlotCount(); ++i)
            kinds.push_back(m_manager.At(i) ? m_manager.At(i)->m_kind : 0);
        return kinds;
    }

    // The live explosions of the kind, in slot order.
    std::vector<const CExplosion*> OfKind(int32_t kind) const
    {
        std::vector<const CExplosion*> found;
        for (int32_t i = 0; i < m_manager.SlotCount(); ++i) {
            if (m_manager.At(i) && m_manager.At(i)->m_kind == kind)
                found.push_back(m_manager.At(i));
        }
        return found;
    }

    BlastLog m_log;
    CExplosionManager m_manager;
    CTimeOfDay m_time;
    CTimeOfDay* m_savedTime = nullptr;
};

TEST(ExplosionDistanceTest, OctagonalDistanceOfTheMapPlane)
{
    struct Case {
        int32_t dx, dy;
        uint32_t distance;
    };
    // Signs and the order of the axes do not matter: (50, 20) and (20, -50) both give 58. The
    // measure runs a little above the true length: 66 for (64, 0), and 184 for (128, 128), whose
    // true length is about 181.
    for (const Case& c : {Case{60, 20, 68}, Case{50, 20, 58}, Case{-60, 20, 68}, Case{20, -50, 58}, Case{0, 0, 0},
                          Case{64, 0, 66}, Case{128, 128, 184}}) {
        EXPECT_EQ(ExplosionDistance(c.dx, c.dy), c.distance) << c.dx << "," << c.dy;
    }
}

TEST_F(ExplosionManagerTest, AgentWithinTheTriggerRadiusSetsOffAGasolineExplosion)
{
    struct Case {
        int32_t dx, dy;
        bool setOff;
    };
    // By the octagonal measure (60, 20) is 68 and (64, 0) is 66, both too far, while (50, 20) at
    // 58 is near enough. The limit applies to this measure, so a plain 64 along one axis already
    // fails.
    for (const Case& c : {Case{60, -20, false}, Case{50, -20, true}, Case{64, 0, false}, Case{62, 0, true}}) {
        m_manager.FreeAll();
        m_log.agents = {{1000 + c.dx, 1000 + c.dy, 3}};
        const int32_t slot = m_manager.CreateExplosion(-1, 1000, 1000, 0, kExplosionKindGasoline, 10, 0, 1, -1);
        m_manager.Update();
        EXPECT_EQ(m_manager.At(slot)->m_blast, c.setOff ? 1 : 0) << c.dx << "," << c.dy;
    }
}

TEST_F(ExplosionManagerTest, GasolineBlastHitsEachAgentInRangeOnceAfterTheDelay)
{
    // At 0, 40 and 200 from the blast, so the first two are hit and the third is not.
    m_log.agents = {{100, 100, 3}, {140, 100, 3}, {300, 100, 3}};
    const int32_t slot = m_manager.CreateExplosion(-1, 100, 100, 0, kExplosionKindGasoline, 25, 0, 1, 7);
    m_manager.SetStartDelay(slot, 2);
    std::vector<size_t> hitsByTick;
    for (int i = 0; i < 4; ++i) {
        m_manager.Update();
        hitsByTick.push_back(m_log.calls.size());
    }
    // Set off, two ticks of delay, then the first frame hits; without an
    // animation the blast ends on that frame.
    EXPECT_EQ(hitsByTick, (std::vector<size_t>{0, 0, 0, 2}));
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"hit 0 by 7 for 25 type 2", "hit 1 by 7 for 25 type 2"}));
    EXPECT_EQ(m_manager.Count(), 0);
}

TEST_F(ExplosionManagerTest, GasolineBlastWithoutDamageHitsNobody)
{
    m_log.agents = {{100, 100, 3}};
    const int32_t slot = m_manager.CreateExplosion(-1, 100, 100, 0, kExplosionKindGasoline, 0, 0, 1, -1);
    m_manager.Update();
    EXPECT_EQ(m_manager.At(slot)->m_blast, 1);
    EXPECT_FALSE(m_manager.Shaking());
    m_manager.Update();
    EXPECT_TRUE(m_manager.Shaking());
    // The agent stands at the very centre, so it is the zero damage that keeps the log empty.
    EXPECT_TRUE(m_log.calls.empty());
}

// The key word of every normal light the renderer is handed.
class LightKeyRecorder : public NullRenderer {
public:
    // Takes the place of the global renderer for its lifetime. A copy would put the old renderer
    // back a second time, possibly too early, hence the deleted copies.
    LightKeyRecorder() : m_previous(g_VorskedRenderer) { g_VorskedRenderer = this; }
    ~LightKeyRecorder() { g_VorskedRenderer = m_previous; }
    LightKeyRecorder(const LightKeyRecorder&) = delete;
    LightKeyRecorder& operator=(const LightKeyRecorder&) = delete;
    void EmitNormalLight(const void* record) override
    {
        // kLightKey is an offset in bytes and the record is read as 32-bit words, hence the
        // division. The value is copied at once, since the key does not stay in the record.
        keys.push_back(static_cast<const int32_t*>(record)[kLightKey / 4]);
    }

    std::vector<int32_t> keys;

private:
    VorskedRenderer* m_previous;
};

TEST_F(ExplosionManagerTest, BlastAndWalkingMineLightsCarryTheirSlotsKeyForTheEmissionOnly)
{
    TempDir dir;
    WriteTextFile("light.lib", "begin normal name \"Explosion\" radius ( 20 , 80 ) end normal\n"
                               "begin normal name \"Walking Mine\" radius ( 10 , 40 ) end normal\n");
    CLightLibrary lights;
    lights.Read("light.lib");
    struct LightsInUse {
        explicit LightsInUse(CLightLibrary* lights) : saved(g_LightLibrary) { g_LightLibrary = lights; }
        ~LightsInUse() { g_LightLibrary = saved; }
        CLightLibrary* saved;
    } inUse(&lights);
    LightKeyRecorder renderer;
    // A walking mine in slot 0 and a blast in slot 1.
    m_manager.CreateExplosion(-1, 500, 500, 0, kExplosionKindSpiderMine, 1, 0, 0, -1);
    CExplosion* gasoline = m_manager.At(m_manager.CreateExplosion(-1, 100, 100, 0, kExplosionKindGasoline, 1, 0, 0, -1));
    ASSERT_NE(gasoline, nullptr);
    // Set by hand so that Draw meets a running blast without any Update.
    gasoline->m_blast = 1;
    gasoline->m_frame = 1;
    m_manager.Draw(0, 0, 0, 0);
    // The slot is added to a base that differs by kind: 680000 + 0 for the walking mine, 480000 +
    // 1 for the blast.
    EXPECT_EQ(renderer.keys, (std::vector<int32_t>{680000, 480001}));
    EXPECT_EQ(static_cast<const int32_t*>(lights.Definition(0))[kLightKey / 4], 0) << "the record is unchanged";
}

TEST_F(ExplosionManagerTest, FreedSlotIsReusedAndTheTableGrowsByOne)
{
    for (int i = 0; i < 3; ++i)
        m_manager.CreateExplosion(-1, 100 * i, 0, 0, kExplosionKindGasoline, 1, 0, 1, -1);
    // With no agents in the log, nothing but this trigger sets slot 1 off. The first Update starts
    // the blast and the second ends it, leaving a hole between two waiting mines.
    m_manager.SetTrigger(1, 1);
    m_manager.Update();
    m_manager.Update();
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(m_manager.CreateExplosion(-1, 0, 0, 0, kExplosionKindTrailBomb, 1, 0, 1, -1), 1);
    EXPECT_EQ(m_manager.CreateExplosion(-1, 0, 0, 0, kExplosionKindSpiderMine, 1, 0, 1, -1), 3);
    // The hole was filled first, then the table grew. The numbers are 1 for gasoline, 2 for a
    // spider mine and 3 for a trail bomb.
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{1, 3, 1, 2}));
}

TEST_F(ExplosionManagerTest, UnknownKindIsFatal)
{
    for (int32_t kind : {0, 6, -1}) {
        const FatalResult result =
            CatchFatal([&] { m_manager.CreateExplosion(-1, 0, 0, 0, kind, 1, 0, 1, -1); });
        EXPECT_TRUE(result.raised) << kind;
        EXPECT_EQ(result.text, "Can't allocate explosion");
    }
    EXPECT_EQ(m_manager.SlotCount(), 0);
}

TEST_F(ExplosionManagerTest, TrailBombsOfOneRowFireTogether)
{
    // The layer (alignment 3) and, far away, an enemy.
    m_log.agents = {{100, 100, 3}, {2000, 2000, 5}};
    // The bombs start one step of 32 from the layer at x 100 and follow the line to the target:
    // 132, 164, 196. The layer's index, 0, becomes their shared key.
    m_manager.LayTrailBombs(0, 300, 100, 0, 3, 40, 2);
    // Another row of a different layer.
    m_manager.CreateKeyedTrailBomb(3, 900, 900, 0, 9, 40, 2);
    ASSERT_EQ(Kinds(), (std::vector<int32_t>{3, 3, 3, 3}));
    std::vector<int32_t> xs;
    for (int32_t i = 0; i < 3; ++i) {
        const auto* bomb = static_cast<const CTrailBomb*>(m_manager.At(i));
        xs.push_back(bomb->m_x);
        EXPECT_EQ(bomb->m_y, 100);
        EXPECT_EQ(bomb->m_key, 0);
        EXPECT_EQ(bomb->m_attacker, 0);
        EXPECT_EQ(bomb->m_alignment, 3);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{132, 164, 196}));
    m_manager.Update();
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{3, 3, 3, 3})) << "nobody near";
    // The enemy comes within 64 of the last bomb only.
    m_log.agents[1] = {250, 100, 5};
    // The enemy at 250 is 54 from the bomb at 196 but 86 from the one at 164. The first two bombs
    // go off through the shared key; the bomb with key 9 has the same alignment and stays.
    m_manager.Update();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<const CTrailBomb*>(m_manager.At(i))->m_fired, 1) << i;
    EXPECT_EQ(static_cast<const CTrailBomb*>(m_manager.At(3))->m_fired, 0);
    m_manager.Update();
    // Each fired bomb hands its blast to a gasoline explosion set off at once.
    EXPECT_EQ(OfKind(kExplosionKindTrailBomb).size(), 1u);
    std::vector<int32_t> blastXs;
    for (const CExplosion* blast : OfKind(kExplosionKindGasoline)) {
        blastXs.push_back(blast->m_x);
        EXPECT_EQ(blast->m_fireAtOnce, 1);
        EXPECT_EQ(blast->m_damage, 40);
        EXPECT_EQ(blast->m_attacker, 0);
    }
    // Blasts take whichever slots are free, so slot order need not be laying order.
    std::sort(blastXs.begin(), blastXs.end());
    EXPECT_EQ(blastXs, xs);
}

TEST_F(ExplosionManagerTest, TrailBombsStopAtABlockedCellAndAtTheirCount)
{
    m_log.agents = {{100, 100, 3}};
    g_ExplosionHooks.cellBlocked = [](int32_t x, int32_t) { return x >= 190; };
    // Bombs at 132 and 164 fit; the next, at 196, is blocked and ends the row at two of five.
    m_manager.LayTrailBombs(0, 600, 100, 0, 5, 40, 2);
    EXPECT_EQ(m_manager.Count(), 2);
    m_manager.FreeAll();
    // The hook is global and would still block, so it is opened for the rows that follow.
    g_ExplosionHooks.cellBlocked = [](int32_t, int32_t) { return false; };
    m_manager.LayTrailBombs(0, 100, 1000, 0, 2, 40, 2);
    ASSERT_EQ(m_manager.Count(), 2);
    EXPECT_EQ(m_manager.At(1)->m_y, 164);
    m_manager.FreeAll();
    // The walk ends at the target point.
    m_manager.LayTrailBombs(0, 150, 100, 0, 5, 40, 2);
    // 132 lies before the target at 150; 164 would lie beyond it.
    EXPECT_EQ(m_manager.Count(), 1);
}

TEST_F(ExplosionManagerTest, SpiderMineWalksFasterAndBlowsUpWhenItsFuseEnds)
{
    // The mine's enemy stands far off and never moves.
    m_log.agents = {{1000, 1000, 3}, {1000, 5000, 5}};
    const int32_t slot = m_manager.CreateExplosion(3, 1000, 1000, 0, kExplosionKindSpiderMine, 30, 0, 2, 0);
    auto* mine = static_cast<CSpiderMine*>(m_manager.At(slot));
    m_manager.Update();
    EXPECT_EQ(mine->m_activating, 0) << "the enemy is too far";
    m_log.agents[1].y = 1090;
    m_manager.Update();
    EXPECT_EQ(mine->m_activating, 1);
    EXPECT_EQ(mine->m_target, 1);
    m_manager.Update();
    EXPECT_EQ(mine->m_blast, 1) << "walking";
    // Moved out of reach so that the fuse, not a meeting, ends the walk.
    m_log.agents[1].y = 5000;
    std::vector<int32_t> speeds;
    int32_t ticks = 0;
    int32_t lastY = mine->m_y;
    // The mine is gone once its slot no longer holds it. Its fields must not be read after that,
    // so the loop breaks before touching them and lastY keeps the position of the last tick it
    // lived. The limit of 200 bounds the wait.
    while (m_manager.At(slot) == mine && ticks < 200) {
        const int32_t before = mine->m_speed;
        m_manager.Update();
        ++ticks;
        if (m_manager.At(slot) != mine)
            break;
        if (mine->m_speed != before)
            speeds.push_back(mine->m_speed);
        lastY = mine->m_y;
    }
    EXPECT_EQ(ticks, 72);
    EXPECT_EQ(speeds, (std::vector<int32_t>{2, 4, 8, 16}));
    const std::vector<const CExplosion*> blasts = OfKind(kExplosionKindGasoline);
    ASSERT_EQ(blasts.size(), 1u);
    const CExplosion* blast = blasts[0];
    EXPECT_EQ(blast->m_kind, kExplosionKindGasoline);
    EXPECT_EQ(blast->m_fireAtOnce, 1);
    EXPECT_EQ(blast->m_damage, 30);
    EXPECT_EQ(blast->m_attacker, 0);
    EXPECT_EQ(blast->m_y, lastY) << "where it stood";
    EXPECT_GT(blast->m_y, 1000) << "it walked towards its target";
}

TEST_F(ExplosionManagerTest, SpiderMineReachingItsTargetLeavesABlastToBeSetOff)
{
    m_log.agents = {{1000, 1000, 3}, {1000, 1090, 5}};
    m_manager.CreateExplosion(3, 1000, 1000, 0, kExplosionKindSpiderMine, 30, 0, 2, 0);
    // The limit of 70 rules out the fuse: in the test above it took 72 ticks from the start of the
    // walk to run down, so a mine gone by now has met its target.
    for (int i = 0; i < 70 && !OfKind(kExplosionKindSpiderMine).empty(); ++i)
        m_manager.Update();
    ASSERT_TRUE(OfKind(kExplosionKindSpiderMine).empty());
    const std::vector<const CExplosion*> blasts = OfKind(kExplosionKindGasoline);
    ASSERT_EQ(blasts.size(), 1u);
    const CExplosion* blast = blasts[0];
    EXPECT_EQ(blast->m_kind, kExplosionKindGasoline);
    // In contrast to the blast at the end of the fuse, this one is left waiting for a trigger.
    EXPECT_EQ(blast->m_fireAtOnce, 0);
}

TEST_F(ExplosionManagerTest, MineOfAFriendlyAlignmentIgnoresItsFriends)
{
    // The friend is 10 away and the dead enemy lies on the mine itself, so distance excludes
    // neither. The isHostile hook does not look at the dead flag, so the mine has to.
    m_log.agents = {{1000, 1010, 3}, {1000, 1000, 5, true}};
    const int32_t slot = m_manager.CreateExplosion(3, 1000, 1000, 0, kExplosionKindSpiderMine, 30, 0, 2, 0);
    for (int i = 0; i < 5; ++i)
        m_manager.Update();
    EXPECT_EQ(static_cast<const CSpiderMine*>(m_manager.At(slot))->m_activating, 0) << "a friend and a dead enemy";
}

TEST_F(ExplosionManagerTest, PoisonCloudPuffsEveryThirdTickAndPoisonsTheUnwarded)
{
    // 1440 ticks an hour: a duration of 24.
    m_log.agents = {{100, 100, 3}, {110, 100, 3}, {400, 100, 3}};
    const int32_t slot = m_manager.CreateExplosion(-1, 100, 100, 0, kExplosionKindPoisonCloud, 6, 2, 4, 8);
    EXPECT_EQ(static_cast<const CPoisonCloud*>(m_manager.At(slot))->m_duration, 24);
    std::vector<int32_t> puffTicks;
    int32_t acting = 0;
    for (int32_t tick = 1; tick <= 30; ++tick) {
        const int32_t before = CAnimEffectList::Count();
        m_log.calls.clear();
        m_manager.Update();
        // Adds the tick once for each entry the list grew by, so two puffs on one tick list it
        // twice.
        for (int32_t i = CAnimEffectList::Count() - before; i-- > 0;)
            puffTicks.push_back(tick);
        if (!m_log.calls.empty()) {
            ++acting;
            EXPECT_EQ(m_log.calls, (std::vector<std::string>{"poison 0 level 4 for 6 by 8"})) << tick;
        }
    }
    EXPECT_EQ(acting, 23);
    // The two starting puffs come together on tick 1, then one follows on every third tick until
    // 22. The cloud poisons on 23 ticks of its 24.
    EXPECT_EQ(puffTicks, (std::vector<int32_t>{1, 1, 4, 7, 10, 13, 16, 19, 22}));
    EXPECT_EQ(m_manager.Count(), 0);
}

TEST_F(ExplosionManagerTest, DamageFieldHitsAroundItselfFirstThenAroundEachLaterPuff)
{
    const int32_t slot = m_manager.CreateExplosion(-1, 100, 100, 0, kExplosionKindDamageField, 9, 1, 4, 8);
    m_manager.SetDamageType(slot, 8);
    for (int i = 0; i < 4; ++i)
        m_manager.Update();
    // Four ticks hold two hits: radius 128 around the field itself, then radius 32 for a later
    // puff. Type 8 is what SetDamageType gave.
    EXPECT_EQ(m_log.calls,
              (std::vector<std::string>{"radius 128 by 8 for 9 type 8", "radius 32 by 8 for 9 type 8"}));
}

TEST_F(ExplosionManagerTest, SaveAndLoadKeepSlotsStatesAndAlignments)
{
    m_log.agents = {{100, 100, 3}};
    m_manager.CreateExplosion(4, 10, 20, 30, kExplosionKindGasoline, 11, 0, 1, -1);
    m_manager.CreateExplosion(-1, 0, 0, 0, kExplosionKindGasoline, 1, 0, 1, -1);
    m_manager.CreateKeyedTrailBomb(4, 500, 600, 8, 12, 40, 3);
    const int32_t field = m_manager.CreateExplosion(-1, 1, 2, 3, kExplosionKindDamageField, 5, 4, 2, 0);
    m_manager.SetDamageType(field, 2);
    // Slot 1 goes off and is freed, so the save has to carry a hole. The same two ticks bring the
    // damage field to frame 2, which is checked after loading.
    m_manager.SetTrigger(1, 1);
    m_manager.Update();
    m_manager.Update();
    ASSERT_EQ(Kinds(), (std::vector<int32_t>{1, 0, 3, 5}));
    // Fired without another Update, so the bomb is saved between firing and handing over its
    // blast.
    static_cast<CTrailBomb*>(m_manager.At(2))->Fire();

    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    m_manager.Save(stream);
    // The sum below is 350 bytes. Undead takes 7 with its ending zero; the damage field's
    // alignment of -1 has an empty name, so its length word stands alone.
    const long size = std::ftell(file);
    // Count and slot table; kind, record and name of each taken slot.
    EXPECT_EQ(size, 4 + 4 * 4 + (4 + 88 + 4 + 7) + (4 + 104 + 4 + 7) + (4 + 100 + 4));
    std::rewind(file);
    // Check walks the block without filling a manager and must stop exactly where Save did. Each
    // reader needs the rewind before it to start from the count.
    CExplosionManager::Check(stream);
    EXPECT_EQ(std::ftell(file), size);
    std::rewind(file);
    m_manager.FreeAll();
    m_manager.Load(stream);
    std::fclose(file);
    ASSERT_EQ(Kinds(), (std::vector<int32_t>{1, 0, 3, 5}));
    const CExplosion* first = m_manager.At(0);
    EXPECT_EQ(first->m_alignment, 4);
    EXPECT_EQ(first->m_x, 10);
    EXPECT_EQ(first->m_height, 30);
    EXPECT_EQ(first->m_damage, 11);
    EXPECT_EQ(first->m_slot, 0);
    const auto* bomb = static_cast<const CTrailBomb*>(m_manager.At(2));
    EXPECT_EQ(bomb->m_key, 12);
    EXPECT_EQ(bomb->m_fired, 1);
    EXPECT_EQ(bomb->m_level, 3);
    EXPECT_EQ(bomb->m_slot, 2);
    const auto* loadedField = static_cast<const CDamageField*>(m_manager.At(3));
    EXPECT_EQ(loadedField->m_damageType, 2);
    EXPECT_EQ(loadedField->m_startPuffs, 4);
    EXPECT_EQ(loadedField->m_frame, 2);
    EXPECT_EQ(loadedField->m_alignment, -1);
    EXPECT_EQ(m_manager.CreateExplosion(-1, 0, 0, 0, kExplosionKindGasoline, 1, 0, 1, -1), 1);
}

TEST_F(ExplosionManagerTest, DamagedBlocksAreRefused)
{
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    };
    // The words are the slot count, one word for each slot, then the kind and record of a taken
    // slot. So {1, 1, 9} is one taken slot of kind 9, and the last case gives 8 of a gasoline
    // record's 88 bytes.
    for (const Case& c : {Case{"negative count", {-1}}, Case{"huge count", {1 << 24}},
                          Case{"table cut short", {3, 1}}, Case{"unknown kind", {1, 1, 9}},
                          Case{"record cut short", {1, 1, 1, 0, 0}}}) {
        FILE* file = std::tmpfile();
        for (int32_t word : c.words)
            std::fwrite(&word, 4, 1, file);
        std::rewind(file);
        TSaveStream stream;
        stream.SetFile(file);
        const FatalResult result = CatchFatal([&] { CExplosionManager::Check(stream); });
        std::fclose(file);
        EXPECT_TRUE(result.raised) << c.what;
    }
}

} // namespace
