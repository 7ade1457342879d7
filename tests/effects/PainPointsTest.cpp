// The pain points: who is hurt and when, the repeating kind's cooldown, the
// alignment's enemies, the kinds' extras and the save block.
#include "effects/AnimEffects.h"
#include "effects/EffectWorld.h"
#include "effects/PainPoints.h"
#include "core/Hook.h"
#include "core/SaveStream.h"
#include "graphics/DrawCommands.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct PainAgent {
    int32_t x, y, z; // world point
    int32_t alignment;
    bool peaceful;
};

// The world the hooks read and the record they write. An agent's index is its place in `agents`.
struct PainLog {
    std::vector<PainAgent> agents;
    // Every call as text, in order.
    std::vector<std::string> calls;
    int32_t hostileTo = -1;
};

// The hooks are lambdas without captures, so they reach the running test's log through this
// pointer. It is set in SetUp and cleared in TearDown; a hook that uses it must not run outside
// that span.
PainLog* g_painLog = nullptr;

void Note(const std::string& call)
{
    g_painLog->calls.push_back(call);
}

class PainPointsTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_painLog = &m_log;
        // Walks the agents by cursor: gives out the agent at the cursor, moves the cursor on by
        // one and returns false once it reaches the end of the list, leaving `out` unwritten.
        g_PainAgents.nextAgent = [](int32_t* cursor, TEffectAgent* out) {
            if (*cursor >= int32_t(g_painLog->agents.size()))
                return false;
            const PainAgent& a = g_painLog->agents[size_t(*cursor)];
            out->index = (*cursor)++;
            out->x = a.x;
            out->y = a.y;
            out->z = a.z;
            out->a = 20;
            out->b = 60;
            out->c = 20;
            out->peaceful = a.peaceful;
            return true;
        };
        g_PainAgents.isHostile = [](int32_t alignment, int32_t agent) {
            // Any differing alignment counts as an enemy: 4 against 7 is hostile, 4 against 4 is
            // not.
            return g_painLog->agents[size_t(agent)].alignment != alignment;
        };
        g_PainAgents.hitByAgent = [](int32_t victim, int32_t source, int32_t amount) {
            Note("hit " + std::to_string(victim) + " by " + std::to_string(source) + " for " + std::to_string(amount));
        };
        g_PainAgents.hitByEffect = [](int32_t victim, int32_t source, int32_t amount, int32_t type) {
            Note("effect " + std::to_string(victim) + " by " + std::to_string(source) + " for " +
                 std::to_string(amount) + " type " + std::to_string(type));
        };
        g_PainAgents.flee = [](int32_t agent) { Note("flee " + std::to_string(agent)); };
        g_PainAgents.poison = [](int32_t agent) { Note("poison " + std::to_string(agent)); };
        g_PainAgents.freeze = [](int32_t agent) { Note("freeze " + std::to_string(agent)); };
        g_PainAgents.alignmentName = [](int32_t alignment) { return alignment == 4 ? "Undead" : "Others"; };
        // Undoes alignmentName for 4 alone. Any other name gives 9, so a damaged or misplaced name
        // in the save block shows up as a wrong alignment.
        g_PainAgents.findAlignment = [](const char* name) { return std::string(name) == "Undead" ? 4 : 9; };
        // Both lists are static and would carry points and effects over from an earlier test.
        CPainPointList::Clear();
        CAnimEffectList::Clear();
    }
    void TearDown() override
    {
        // The points go while the log is still reachable; the pointer is dropped last, since Note
        // follows it without a test for null.
        CPainPointList::Clear();
        CAnimEffectList::Clear();
        g_painLog = nullptr;
    }

    // The map point of the world point (x, 0, z).
    static void MapOf(int32_t x, int32_t z, int32_t* mx, int32_t* my, int32_t* h)
    {
        *mx = x;
        *my = 0;
        *h = z;
        // Converts in place: the outputs go in holding world x, 0 and z and come out as map
        // coordinates.
        WorldToMap(*mx, *my, *h);
    }

    // Steps the list `ticks` times; the calls of each tick.
    std::vector<std::vector<std::string>> Run(int32_t ticks)
    {
        std::vector<std::vector<std::string>> byTick;
        for (int32_t i = 0; i < ticks; ++i) {
            // Emptied before each update, so that an entry of the result holds the calls of one
            // tick and none of the ticks before.
            m_log.calls.clear();
            CPainPointList::Update();
            byTick.push_back(m_log.calls);
        }
        return byTick;
    }

    // Constructed with the fixture, before SetUp replaces the hooks.
    CHookSnapshot m_hooks;
    PainLog m_log;
};

TEST_F(PainPointsTest, ADamagePointHurtsOnItsActingTicksAndEndsAfterItsPass)
{
    // Inside, just outside (64 + half the cube height 60 away), the source
    // inside, a peaceful one inside.
    m_log.agents = {{100, 0, 100, 1, false}, {100 + 94, 0, 100, 1, false}, {110, 0, 100, 1, false},
                    {90, 0, 100, 1, true}};
    int32_t mx, my, h;
    MapOf(100, 100, &mx, &my, &h);
    struct Case {
        int32_t actingTick;
        // Acting tick 0 hurts in the first of the ten steps alone; -1 hurts in all ten.
        int32_t hurtingTicks;
    } cases[] = {{0, 1}, {-1, 10}};
    for (const Case& c : cases) {
        // Amount 5, type 0, source agent 2, no alignment, radius 64, ten steps. The list deletes
        // the point when its steps are over, so the test does not.
        auto* point = new CDamagePainPoint(mx, my, h, 5, 0, 2, -1, 64, 10, c.actingTick);
        // Read before Run, because the point no longer exists afterwards.
        const int32_t slot = point->m_index;
        const auto ticks = Run(10);
        EXPECT_EQ(CPainPointList::At(slot), nullptr) << "deleted after its ten steps";
        int32_t hurting = 0;
        for (const auto& calls : ticks) {
            if (calls.empty())
                continue;
            ++hurting;
            // Agent 1 stands at 94 = 64 + 30, exactly on the limit, and counts as outside. Agent 2
            // is the source and is spared. Agent 3 is peaceful: it is hit but does not flee.
            EXPECT_EQ(calls, (std::vector<std::string>{"hit 0 by 2 for 5", "flee 0", "hit 3 by 2 for 5"}));
        }
        EXPECT_EQ(hurting, c.hurtingTicks) << c.actingTick;
        EXPECT_TRUE(ticks[0].size() == 3) << "the first step hurts";
    }
}

TEST_F(PainPointsTest, TheKindsAddPoisonFreezeAndTypedDamage)
{
    m_log.agents = {{0, 0, 0, 1, false}};
    int32_t mx, my, h;
    MapOf(0, 0, &mx, &my, &h);
    struct Case {
        int32_t kind;
        // Type 4 sends the damage through hitByEffect, where type 0 goes through hitByAgent. The
        // poisoned agent flees before the poison is applied; the frozen one, though not peaceful
        // either, gets no flee call.
        std::vector<std::string> calls;
    } cases[] = {
        {kPainKindPoison, {"effect 0 by -1 for 3 type 4", "flee 0", "poison 0"}},
        {kPainKindFreeze, {"effect 0 by -1 for 3 type 4", "freeze 0"}},
    };
    for (const Case& c : cases) {
        if (c.kind == kPainKindPoison)
            new CPoisonPainPoint(mx, my, h, 3, 4, -1, -1, 64, 1, 0);
        else
            new CFreezePainPoint(mx, my, h, 3, 4, -1, -1, 64, 1, 0);
        EXPECT_EQ(Run(1)[0], c.calls) << c.kind;
        // A point of one step acts and is removed within the same update.
        EXPECT_EQ(CPainPointList::Count(), 0);
    }
}

TEST_F(PainPointsTest, ARepeatingPointWaitsItsCooldownBetweenHits)
{
    // Peaceful, so that no flee calls mix with the hits.
    m_log.agents = {{0, 0, 0, 1, true}};
    int32_t mx, my, h;
    MapOf(0, 0, &mx, &my, &h);
    auto* point = new CRepeatingPainPoint(mx, my, h, 1, 0, -1, -1, 64, 20);
    // With a cooldown of 5 the hits fall on ticks 0, 5, 10 and 15. The next would be tick 20,
    // after the 20 steps of the point have run out.
    point->m_cooldown = 5;
    const auto ticks = Run(20);
    std::vector<int32_t> hurtOn;
    for (size_t i = 0; i < ticks.size(); ++i)
        if (!ticks[i].empty())
            hurtOn.push_back(int32_t(i));
    EXPECT_EQ(hurtOn, (std::vector<int32_t>{0, 5, 10, 15}));
}

TEST_F(PainPointsTest, AnAlignedPointHurtsOnlyItsEnemiesAndPlaysThePainAnimation)
{
    m_log.agents = {{0, 0, 0, 4, false}, {0, 0, 0, 7, false}};
    int32_t mx, my, h;
    MapOf(0, 0, &mx, &my, &h);
    // Alignment 4 spares agent 0, which shares it, and hurts agent 1 of alignment 7.
    auto* point = new CDamagePainPoint(mx, my, h, 2, 0, -1, 4, 64, 1, 0);
    point->m_painAnimation = 1;
    // Ticks 0 and 1 pass in waiting. The point has one step and acts on its tick 0, so the hit on
    // tick 2 also shows that the delay does not use up that step.
    point->m_startDelay = 2;
    const auto ticks = Run(3);
    EXPECT_TRUE(ticks[0].empty() && ticks[1].empty()) << "waits its start delay";
    EXPECT_EQ(ticks[2], (std::vector<std::string>{"hit 1 by -1 for 2", "flee 1"}));
    // One hurt agent, one pain effect; the spared agent gets none. Asserted because the next lines
    // read entry 0.
    ASSERT_EQ(CAnimEffectList::Count(), 1);
    const CAnimEffect* pain = CAnimEffectList::At(0);
    EXPECT_EQ(pain->m_kind, kAnimKindUncovered);
    EXPECT_EQ(pain->m_animation, 218);
    EXPECT_EQ(pain->m_list, 2);
}

TEST_F(PainPointsTest, TheBlockKeepsSlotsRecordsAndAlignmentNames)
{
    auto* repeating = new CRepeatingPainPoint(64, 32, 0, 7, 2, 3, 4, 50, 9);
    repeating->m_cooldown = 6;
    // Takes slot 1 and gives it up again below, so that the saved list has a hole between slots 0
    // and 2.
    auto* gap = new CDamagePainPoint(0, 0, 0, 1, 0, -1, -1, 64, 1, 0);
    new CFreezePainPoint(8, 8, 8, 1, 0, -1, -1, 64, 3, 1);
    delete gap;
    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    CPainPointList::Save(stream);
    const long size = std::ftell(file);
    // Count, 16 ids, the records, "Undead" with its zero, and no name.
    EXPECT_EQ(size, 4 + 16 * 4 + (84 - 4) + (4 + 7) + (76 - 4) + 4);
    std::rewind(file);
    // Emptied first, so that the count of 0 after Check proves that it read through the whole
    // block without making a point.
    CPainPointList::Clear();
    CPainPointList::Check(stream);
    EXPECT_EQ(std::ftell(file), size);
    EXPECT_EQ(CPainPointList::Count(), 0);
    std::rewind(file);
    CPainPointList::Load(stream);
    std::fclose(file);
    // All 16 slots come back, not just the two in use, which keeps the freeze point at index 2
    // behind the empty slot 1.
    ASSERT_EQ(CPainPointList::SlotCount(), 16);
    EXPECT_EQ(CPainPointList::At(1), nullptr);
    const auto* loaded = static_cast<const CRepeatingPainPoint*>(CPainPointList::At(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_kind, kPainKindRepeating);
    EXPECT_EQ(loaded->m_cooldown, 6);
    EXPECT_EQ(loaded->m_alignment, 4);
    EXPECT_EQ(loaded->m_amount, 7);
    EXPECT_EQ(loaded->m_radius, 50);
    const CPainPoint* freeze = CPainPointList::At(2);
    ASSERT_NE(freeze, nullptr);
    EXPECT_EQ(freeze->m_kind, kPainKindFreeze);
    // No name was saved, and -1 comes back instead of the 9 that the findAlignment hook gives for
    // names other than "Undead".
    EXPECT_EQ(freeze->m_alignment, -1);
    EXPECT_EQ(freeze->m_actingTick, 1);
}

} // namespace
