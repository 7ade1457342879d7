// The story engine as the game's wiring joins it: the agents' sight and
// items, the player's click on a character and the story's calls reach a
// running story through the event queue's flush; egg creatures that can talk
// report attacks on them.
#include "shell/ShellTestSupport.h"

#include "agents/AgentClass.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSeams.h"
#include "core/StoryEvents.h"
#include "shell/GameWiring.h"
#include "shell/PlayerControllerSeams.h"
#include "story/Zandre.h"
#include "story/ZandreRouter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class StoryWiringTest : public ShellTest {
protected:
    StoryWiringTest()
    {
        InstallGameWiring();
        std::filesystem::create_directories("storyeditor");
    }
    ~StoryWiringTest() override
    {
        Zandre.Reset();
        g_ZandreEvents.Clear();
        ZandreCallsSuspended = 0;
    }
};

TEST_F(StoryWiringTest, TheAgentsEventsReachTheRunningStory)
{
    WriteTextFile("storyeditor/story.kel", R"(var log = 0
var amount = 0
var greeted = ""
on 4:13 (npc, other) { log = log * 10 + 1 }
on 4:9 (npc, other) { log = log * 10 + 2 }
on 4:23 (witness, owner, class, count) { log = log * 10 + 3  amount = count }
on 4:21 (member, npc) { log = log * 10 + 4  call 12:46(GAME, "hello") }
on 4:12 (npc, state) where state == 1 { log = log * 10 + 5 }
on 12:7 (game, text) { greeted = text }
)");
    ASSERT_TRUE(InitZandre("storyeditor\\story.kel"));
    g_AgentSeams.npcSighted(1, 2);
    g_AgentSeams.npcLostSight(1, 2);
    g_AgentItemHooks.itemEvent(EItemEvent::WitnessItem, 3, 4, 77, 0);
    PlayerOrder::NpcAddressed(0, 3);
    g_AgentItemHooks.itemEvent(EItemEvent::FightMode, 3, 1, 0, 0);
    g_ZandreEvents.Flush();
    EXPECT_EQ(Zandre.Global("log")->value, 12345);
    EXPECT_EQ(Zandre.Global("amount")->value, 1) << "an amount of 0 counts as 1";
    EXPECT_EQ(Zandre.Global("greeted")->text, "hello") << "the story's echo came back in the same flush";
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
}

TEST_F(StoryWiringTest, EggCreaturesThatCanTalkReportAttacks)
{
    CAgentClass talking;
    talking.dialogIntelligence = 3;
    CAgentClass mute;
    EXPECT_TRUE(g_AgentManagerHooks.reportsAttacks(talking));
    EXPECT_FALSE(g_AgentManagerHooks.reportsAttacks(mute));
}

} // namespace
