/*
 * Throws objects through a flight list over an opened test world and checks their path, their hits
 * and their landing. The agent seams are replaced by lambdas that take their answers from g_throw
 * and write hits, drops and attractors into it as strings, so a test compares one list of calls.
 * SetUp must install the seams, the config and the world before a throw is added; after that each
 * Update advances the flights by one frame.
 */
#include "support/HookSupport.h"
#include "world/WorldTestSupport.h"

#include "core/Config.h"
#include "graphics/DrawCommands.h"
#include "objects/ObjectAgentSeams.h"
#include "objects/ThrownObject.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

struct ThrowLog {
    int32_t party = 1;
    // Agents the segment tests report, in turn; all hostile but the thrower.
    std::vector<int32_t> along;
    std::vector<std::string> calls;
};
ThrowLog g_throw;

// Also resets g_throw, so a test changes party or along only after SetUp has run.
TObjectAgentSeams ThrowSeams()
{
    g_throw = ThrowLog{};
    TObjectAgentSeams seams;
    seams.partyMember = [](int32_t n) { return n == 0 ? g_throw.party : -1; };
    seams.isHostile = [](int32_t agent, int32_t other) { return agent != other; };
    seams.findCollidingAgent = [](int32_t, int32_t, int32_t, int32_t) { return -1; };
    // Answers with the first agent of along and leaves it there, so the same agent is reported for
    // each segment until the test changes the list.
    seams.findHostileHit = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
        return g_throw.along.empty() ? -1 : g_throw.along.front();
    };
    seams.hitByAgent = [](int32_t agent, int32_t attacker, int32_t value, int32_t kind) {
        g_throw.calls.push_back("hit " + std::to_string(agent) + " by " + std::to_string(attacker) + " " +
                                std::to_string(value) + " " + std::to_string(kind));
    };
    seams.dropObject = [](int32_t x, int32_t y, int32_t height, int32_t type, int32_t, const uint8_t*) {
        g_throw.calls.push_back("drop " + std::to_string(type) + " at " + std::to_string(x) + "," +
                                std::to_string(y) + "," + std::to_string(height));
    };
    seams.placeAttractor = [](int32_t x, int32_t y, int32_t lifetime) {
        g_throw.calls.push_back("attractor " + std::to_string(x) + "," + std::to_string(y) + " " +
                                std::to_string(lifetime));
    };
    return seams;
}

class ThrowTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_previous = ReplaceHooks(g_ObjectAgentSeams, ThrowSeams());
        m_config.gameRate = 10;
        g_Config = &m_config;
        StartManagers();
        OpenWorld();
        g_World = m_world.get();
        g_ObjectManager = m_objects.get();
        m_world->CenterOn(0, 0);
    }
    void TearDown() override
    {
        // The flights go first, while the object manager, the world and the seams they were made
        // with are still in place.
        m_flights.reset();
        g_ObjectManager = nullptr;
        g_World = nullptr;
        ReplaceHooks(g_ObjectAgentSeams, m_previous);
        g_Config = nullptr;
        WorldTest::TearDown();
    }

    // The flight's ground distance from its start.
    static float Ground(const CThrownObject& flight, const float* start)
    {
        // Index 1 is the height, so only 0 and 2 count here.
        return std::hypot(flight.position[0] - start[0], flight.position[2] - start[2]);
    }

    std::unique_ptr<CThrownObjectList> m_flights = std::make_unique<CThrownObjectList>();
    TObjectAgentSeams m_previous;
    CConfig m_config;
};

} // namespace

TEST_F(ThrowTest, AShortThrowFliesOneFrameAndLandsOnTheNext)
{
    ObjectSemantics semantics{};
    EXPECT_EQ(m_flights->Add(1000, 1000, 0, 1010, 1000, 0, kBlock, semantics), 0);
    // A reference into the list: it shows the changes each Update makes, but must not be read once
    // the slot is freed below.
    const CThrownObject& flight = *m_flights->Flight(0);
    // The target is 10 units away and a frame covers 20, so one frame is enough. The velocity
    // stays at 20, and the landing still uses the target point, not the overshot position.
    EXPECT_EQ(flight.framesLeft, 1);
    EXPECT_FLOAT_EQ(flight.velocity[1], 0.5f);
    EXPECT_FLOAT_EQ(flight.velocity[0], 20.0f);
    EXPECT_NE(flight.picture, -1);
    m_flights->Update();
    EXPECT_EQ(flight.framesLeft, 0);
    EXPECT_TRUE(g_throw.calls.empty());
    m_flights->Update();
    // Landing takes an Update of its own after framesLeft has reached 0, and the slot is freed by
    // the one after that.
    EXPECT_EQ(g_throw.calls, (std::vector<std::string>{"drop 0 at 1010,1000,0", "attractor 1010,1000 80"}));
    m_flights->Update();
    EXPECT_EQ(m_flights->Flight(0), nullptr) << "finished and freed";
    EXPECT_EQ(m_flights->Add(1000, 1000, 0, 1000, 1000, 20, kBlock, semantics), 0) << "the empty slot is reused";
}

TEST_F(ThrowTest, ALongThrowCoversTwentyUnitsAFrameAndHitsOneAgentPerFrame)
{
    ObjectSemantics semantics{};
    m_flights->Add(1000, 1000, 0, 1100, 1000, 10, kBlock, semantics);
    const CThrownObject& flight = *m_flights->Flight(0);
    ASSERT_EQ(flight.framesLeft, 5);
    // Copied, because flight changes with each Update.
    const float start[3] = {flight.position[0], flight.position[1], flight.position[2]};
    g_throw.along = {4, 5, 6};
    for (int frame = 1; frame <= 5; ++frame) {
        m_flights->Update();
        EXPECT_NEAR(Ground(flight, start), 20.0f * float(frame), 0.01f) << frame;
    }
    // Speed grows before each step, so the arc ends half a frame count short
    // of the target's height; the landing puts the item at the target.
    EXPECT_NEAR(flight.position[1], start[1] + 10.0f - 2.5f, 0.01f);
    EXPECT_EQ(g_throw.calls, std::vector<std::string>(5, "hit 4 by 1 20 1")) << "one hit per frame";
    g_throw.calls.clear();
    m_flights->Update();
    // The object drops at the target's y less its height: 1000 - 10 = 990.
    EXPECT_EQ(g_throw.calls.front(), "drop 0 at 1100,990,10");
}

TEST_F(ThrowTest, WithoutAPartyMemberNobodyIsHit)
{
    g_throw.party = -1;
    g_throw.along = {4};
    m_flights->Add(1000, 1000, 0, 1100, 1000, 0, kBlock, ObjectSemantics{});
    // Five updates fly the 100 units, the sixth lands and the seventh frees the flight. The
    // landing's drop and attractor are the two calls expected.
    for (int frame = 0; frame < 7; ++frame)
        m_flights->Update();
    EXPECT_EQ(g_throw.calls.size(), 2u) << "the landing only";
}
