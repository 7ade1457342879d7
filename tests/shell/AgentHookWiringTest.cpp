// The agents' hooks as the game's wiring installs them: the hero's death
// and the followed agent reach the player controller, fights hold while a
// conversation runs, a transformed hero's key image is kept aside, a level-up
// speaks and sounds, a loaded
// group takes its kind from the saved eggs, treasure names the treasure
// tables, a killed region's eggs go quiet, and a launched shot is kept while
// its flight waits.
#include "shell/ShellTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentManagerHooks.h"
#include "plates/StatSets.h"
#include "agents/AgentSeams.h"
#include "agents/EggManager.h"
#include "agents/FightSeams.h"
#include "agents/HeroVoice.h"
#include "agents/HeroClassPower.h"
#include "agents/Visualizer.h"
#include "behaviour/AgentGroup.h"
#include "behaviour/GroupBehaviour.h"
#include "core/SaveStream.h"
#include "graphics/SpriteCombiner.h"
#include "objects/TreasureManager.h"
#include "spells/ProjectileManager.h"
#include "rules/Statistics.h"
#include "support/SilentSound.h"
#include "sound/SoundManager.h"
#include "sound/VoicePlayer.h"
#include "shell/GameWiring.h"
#include "shell/Player.h"
#include "story/DialogWrapper.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace {

class AgentHookWiringTest : public ShellTest {
protected:
    AgentHookWiringTest() { InstallGameWiring(); }
    ~AgentHookWiringTest() override
    {
        g_Player = m_player;
        g_EggManager = m_eggs;
        g_AgentManager = m_agents;
        g_AgentGroupTable = m_groups;
        g_RegionSets[kRegionStory] = m_storyRegions;
        g_TreasureManager.Clear();
        ClearLaunchedShots();
        Projectiles().Clear();
    }

    // What the test replaces, put back as it ends.
    CPlayer* m_player = g_Player;
    CEggManager* m_eggs = g_EggManager;
    CAgentManager* m_agents = g_AgentManager;
    CAgentGroupTable* m_groups = g_AgentGroupTable;
    CRegionSet* m_storyRegions = g_RegionSets[kRegionStory];
};

TEST_F(AgentHookWiringTest, TheHerosDeathTheFollowedAgentAndTheInputLockReachThePlayer)
{
    EXPECT_EQ(g_VisualizerWorld.followed(), -1) << "no player controller";
    CPlayer player;
    g_Player = &player;
    g_AgentHarmSeams.setHeroDead(true);
    EXPECT_EQ(player.m_leaderDead, 1);
    g_AgentHarmSeams.setHeroDead(false);
    EXPECT_EQ(player.m_leaderDead, 0);

    player.m_followedAgent = 4;
    EXPECT_EQ(g_VisualizerWorld.followed(), 4);

    EXPECT_FALSE(FightAct::InputLocked());
    player.m_inputLock = kPlayerInputLocked;
    EXPECT_TRUE(FightAct::InputLocked());
    // The game runs as its own server: it decides the fights.
    EXPECT_FALSE(FightAct::IsClient());
}

// A fighting villager holds its fight while the dialog wrapper runs a
// conversation, not because the villager has a dialog number of its own.
TEST_F(AgentHookWiringTest, FightsHoldWhileTheDialogWrapperRunsAConversation)
{
    struct Counting : CAgentFight {
        int32_t Update() override
        {
            ++frames;
            return kFightBusy;
        }
        int frames = 0;
    };
    CNpc villager;
    villager.CurrentDialog = 2;
    auto fight = std::make_unique<Counting>();
    Counting* counting = fight.get();
    villager.m_fight = std::move(fight);
    villager.Update();
    EXPECT_EQ(counting->frames, 1);
    g_DialogWrapper.m_currentDialog = 2;
    villager.Update();
    g_DialogWrapper.m_currentDialog = -1;
    EXPECT_EQ(counting->frames, 1) << "held while the conversation runs";
    villager.Update();
    EXPECT_EQ(counting->frames, 2);
}

// Hero creation gives a transformed hero the key image it keeps aside; the
// figure it shows keeps none.
TEST_F(AgentHookWiringTest, ATransformedHerosKeyImageIsKeptAside)
{
    std::filesystem::create_directories("static/heroes");
    WriteTextFile("static/heroes/none.key", "");
    CPartyMember hero;
    SetAgentKeyImage(hero, "static\\heroes\\none", true);
    EXPECT_EQ(hero.m_keyImage, nullptr);
    ASSERT_NE(hero.m_savedKeyImage, nullptr);
    EXPECT_EQ(hero.m_savedKeyImage->Base(), "static\\heroes\\none");
    DropAgentKeyImage(hero, true);
    EXPECT_EQ(hero.m_savedKeyImage, nullptr);
    SetAgentKeyImage(hero, "static\\heroes\\none", false);
    EXPECT_NE(hero.m_keyImage, nullptr);
    EXPECT_EQ(hero.m_savedKeyImage, nullptr);
}

// A loaded patrol walks as a patrol again: once the saved eggs are in, the
// loaded members join their group of the kind the eggs hold, not of the
// behaviour each member chose when it hatched.
TEST_F(AgentHookWiringTest, ALoadedPatrolTakesItsKindFromTheSavedEggs)
{
    CAgentManager agents;
    g_AgentManager = &agents;
    CAgentGroupTable groups;
    g_AgentGroupTable = &groups;
    CEggManager saved;
    saved.AddEgg(100, 100, 0, 2, kGroupPatrol, -1, -1, false);
    for (int32_t place = 0; place < 2; ++place) {
        auto walker = std::make_unique<CAgent>();
        walker->Group = 2;
        walker->GroupIndex = place;
        walker->BehaviorId = 7;
        walker->SourceEgg = 0;
        agents.AddAgent(std::move(walker));
    }
    FILE* file = std::fopen("eggs.sav", "wb");
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    saved.SaveBlock(stream);
    std::fclose(file);
    CEggManager loaded;
    file = std::fopen("eggs.sav", "rb");
    ASSERT_NE(file, nullptr);
    stream.SetFile(file);
    loaded.LoadBlock(stream);
    std::fclose(file);
    CAgentGroup* patrol = groups.FindGroup(2);
    ASSERT_NE(patrol, nullptr);
    EXPECT_EQ(patrol->Members(), (std::vector<int32_t>{0, 1}));
    EXPECT_NE(dynamic_cast<CPatrolGroupBehaviour*>(&patrol->Behaviour()), nullptr);
}

// A level-up as the program wires it: the hero says its level-up line
// (voice event 26) in its voice set and plays its class sound 34; its
// stat set gets five points to place.
TEST_F(AgentHookWiringTest, ALevelUpSaysItsLineAndPlaysItsSound)
{
    CAgentManager agents;
    g_AgentManager = &agents;
    TSilentSound silent;
    KelSoundManager& sounds = silent.Manager();
    sounds.DefineSound(1, 2, 3);
    auto owned = std::make_unique<CPartyMember>();
    CPartyMember& hero = *owned;
    agents.AddAgent(std::move(owned));
    hero.StateFlags |= SF_PartyMember;
    hero.m_statistics = std::make_unique<CCharacterStatistics>();
    hero.m_statistics->Level = 1;
    hero.m_visualizer = std::make_unique<CVisualizer>();
    hero.m_visualizer->agent = &hero;
    hero.m_visualizer->sound = sounds.CreateSoundInstance(1, 2, 3);
    g_HeroVoice.Stop();
    g_VoicePlayer.ClearPlayed();
    g_HeroVoice.SetVoiceSet(5);
    WriteVoiceLines(5);

    AddStatSet(hero.Index);
    hero.AddExperience(2000, -1);
    EXPECT_EQ(hero.m_statistics->Level, 2);
    EXPECT_EQ(g_HeroVoice.LastEvent, 26);
    ASSERT_EQ(g_VoicePlayer.Played().size(), 1u);
    const std::string line = g_VoicePlayer.Played()[0];
    EXPECT_TRUE(line == "voice\\ac5_84.mp2" || line == "voice\\ac5_85.mp2" || line == "voice\\ac5_86.mp2") << line;
    ASSERT_EQ(sounds.Requests().size(), 1u);
    EXPECT_EQ(sounds.Requests()[0].variant, 34);
    EXPECT_EQ(GetStatSetPoints(hero.Index), 5) << "one level gained: five points to place";
    for (int i = 0; i < kStatAttributeCount; ++i)
        EXPECT_EQ(FindStatSetLimits(hero.Index)[i], 5) << i;
    ClearStatSets();

    sounds.ReleaseSoundInstance(hero.m_visualizer->sound);
    hero.m_visualizer->sound = nullptr;
    g_HeroVoice.Stop();
    g_VoicePlayer.ClearPlayed();
    g_HeroVoice.SetVoiceSet(1);
}

TEST_F(AgentHookWiringTest, TreasureNamesOfClassesAndScriptsFindTheTreasureTables)
{
    WriteTextFile("gold.txt", "range 1,1\n");
    WriteTextFile("gems.txt", "range 1,2\n");
    const int32_t gold = g_TreasureManager.AddTableFromFile("Gold", "gold.txt");
    const int32_t gems = g_TreasureManager.AddTableFromFile("Gems", "gems.txt");
    const struct {
        const char* name;
        int32_t table;
    } cases[] = {{"Gold", gold}, {"GEMS", gems}, {"gems", gems}, {"Silver", -1}};
    for (const auto& c : cases) {
        CAgentClass agentClass;
        agentClass.ParseLine((std::string("set treasure type ") + c.name).c_str());
        EXPECT_EQ(agentClass.agentTemplate.TreasureType, c.table) << c.name;
    }
}

TEST_F(AgentHookWiringTest, ALaunchedShotIsKeptWhileItsFlightWaits)
{
    for (int32_t shot = 0; shot < int32_t(kLaunchedShotsKept) + 3; ++shot) {
        TFightProjectile projectile;
        projectile.shooter = shot;
        FightAct::LaunchProjectile(projectile);
    }
    const auto& shots = LaunchedShots();
    ASSERT_EQ(shots.size(), kLaunchedShotsKept);
    EXPECT_EQ(shots.front().shooter, 3) << "the oldest give way";
    EXPECT_EQ(shots.back().shooter, int32_t(kLaunchedShotsKept) + 2);
}

} // namespace
