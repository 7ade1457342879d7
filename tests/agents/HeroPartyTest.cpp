/*
 * Checks how an agent becomes a hero or party member and what it then gains: key image, voice set,
 * special, skills, statistics, experience and level rewards. The fixture points several globals at
 * its own members and installs hooks that write to s_log, because the captureless lambdas have
 * nowhere else to keep what they receive. A typical test calls MakeHero, drives CreateHero,
 * AddToParty or AddExperience, and reads the outcome from the agent, s_log and the voice and event
 * globals. Loops that build a hero per case call Reset first, so that index 0 is free again.
 */
#include "AgentFixture.h"

#include "agents/AgentKeyImage.h"
#include "agents/AgentManagerHooks.h"
#include "agents/ClothingVisualizer.h"
#include "agents/HeroParty.h"
#include "agents/HeroClassPower.h"
#include "agents/HeroVoice.h"
#include "core/Config.h"
#include "graphics/SpriteCombiner.h"
#include "graphics/TextBoxes.h"
#include "sound/SoundManager.h"
#include "sound/VoicePlayer.h"
#include "support/SilentSound.h"
#include "world/CellManager.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "support/SkillSetSupport.h"
#include "rules/Statistics.h"
#include "core/StoryEvents.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The least a class needs: a still animation.
const std::string kLiving = "set animation name man\nhas action still\n";

// Holds what the hooks were last called with. A later call overwrites an earlier one, so a test
// that needs a fresh answer must clear s_log first.
struct THeroLog {
    // The first and last of the four upgrade values, then the points; empty until the hook is
    // called.
    std::vector<int32_t> statPoints;
    int32_t slotIcons = 0;
};
THeroLog s_log;

// The globals hold plain pointers into this object, so SetUp and TearDown must stay paired: a
// global set in one has to be cleared or restored in the other.
class HeroPartyTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        s_log = {};
        ResetVoice();
        g_ZandreEvents.Clear();
        g_PartyManager = &m_party;
        g_SkillSet = &m_skills;
        AddEverySkill(m_skills);
        // Kept before the new hooks go in; taken afterwards, TearDown would put the recording
        // hooks back instead of the earlier ones.
        m_hooks = g_AgentManagerHooks;
        // The hero types' key images: descriptions without layers.
        std::filesystem::create_directories("static/heroes");
        for (const char* name : {"warm", "wizm", "surm", "warf", "wizf", "surf"})
            WriteTextFile(std::string("static/heroes/") + name + ".key", "");
        // Texts float with the game's explanations on.
        g_Config = &m_config;
        ClearFloatingTexts();
        TAgentManagerHooks hooks;
        hooks.addStatSetPoints = [](int32_t, const int32_t upgrade[4], int32_t points) {
            s_log.statPoints = {upgrade[0], upgrade[3], points};
        };
        hooks.setSlotIcon = [](int32_t slot, const int32_t* frames, int32_t count, int32_t ticks) {
            // Packs four numbers into one so that a single comparison checks them all. Slot 2,
            // first frame 303, 3 frames and 8 ticks give 2000 + 303 + 30000 + 800000 = 832303. The
            // digits stay apart only while the frame is below 1000 and slot and count are below
            // 10.
            s_log.slotIcons = slot * 1000 + frames[0] + count * 10000 + ticks * 100000;
        };
        g_AgentManagerHooks = hooks;
        m_monster = AddMonsterClass("set level 5\n");
        // Named "Companion", which leaves the name "Hero" free for the test that adds a class of
        // that name.
        m_heroClass = m_manager.AddClass(ReadClass(kLiving + "set as player\nend class\n", "Companion"));
    }
    void TearDown() override
    {
        g_AgentManagerHooks = m_hooks;
        ClearFloatingTexts();
        // The config, party and skill set die with the fixture object, so no global may still
        // point at them when the next test starts.
        g_Config = nullptr;
        g_PartyManager = nullptr;
        g_SkillSet = nullptr;
        g_ZandreEvents.Clear();
        ResetVoice();
        AgentFixture::TearDown();
    }

    // The hero's voice quiet, with its first voice set.
    static void ResetVoice()
    {
        g_HeroVoice.Stop();
        // -1 is the idle value. Left at an event's number, it would make the voice refuse that
        // event as already playing.
        g_HeroVoice.PlayingEvent = -1;
        g_HeroVoice.SetVoiceSet(1);
        g_VoicePlayer.Stop();
        g_VoicePlayer.ClearPlayed();
    }

    static void ClearFloatingTexts()
    {
        // The bound is inclusive, giving one tick more than a text's life, so that even a text
        // made just before has run out.
        for (int32_t tick = 0; tick <= kFloatTextLife; ++tick)
            g_FloatText.Tick();
    }

    // The texts floating now: the text and its colour.
    static std::vector<std::pair<std::string, int32_t>> FloatingTexts()
    {
        // A coloured text is stored as '\r', one colour byte, then the words: '\r', 39, "25" comes
        // back as {"25", 39}. The colour byte is tested for zero before the words are taken from
        // offset 2, since a zero there would be the end of the string.
        std::vector<std::pair<std::string, int32_t>> texts;
        for (int32_t n = 0; n < g_FloatText.Count(); ++n)
            if (const CFloatTextEntry* entry = g_FloatText.Entry(n);
                entry && entry->m_active && entry->m_text && entry->m_text[0] == '\r' && entry->m_text[1])
                texts.push_back({entry->m_text + 2, entry->m_text[1]});
        return texts;
    }

    // A plain visualizer for an agent made without one.
    static void GiveVisualizer(CNpc& agent)
    {
        // The agent owns the visualizer, which only points back; both directions have to be set by
        // hand here.
        agent.m_visualizer = std::make_unique<CVisualizer>();
        agent.m_visualizer->agent = &agent;
    }

    // Every agent, the party, the skills and the logs as at the start.
    void Reset()
    {
        for (int32_t i = 0; i < m_manager.Count(); ++i)
            m_manager.RemoveAgent(i);
        // Cleared by hand because the count belongs to the class, which outlives the removed
        // agents; the experience cases expect exactly 1 kill each.
        m_manager.GetClass(m_monster)->killCount = 0;
        m_party.Release();
        m_skills.ForgetAllSkills();
        m_skills.skillPoints = 0;
        s_log = {};
        g_ZandreEvents.Clear();
    }

    // Agent 0 as the hero: a party member with character statistics.
    CPartyMember& MakeHero(int32_t level = 1)
    {
        // Index 0 is a result of the order: the hero has to be the first agent added after SetUp
        // or Reset. The agent is fetched only after joining, because joining puts a CPartyMember
        // in its place and an earlier pointer would refer to the old object.
        const int32_t index = m_manager.AddAgent("Hero", m_heroClass);
        m_manager.AddToParty(index);
        auto& hero = dynamic_cast<CPartyMember&>(*m_manager.GetAgent(index));
        hero.m_statistics->Level = hero.m_statistics->BaseLevel = level;
        // Experience starts at the threshold of the level, so the two agree and a small gain is
        // not measured against the needs of a much lower level.
        static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience = int32_t(ExperienceForLevel(level));
        return hero;
    }

    // Looks the agent up on each call, so the result is right even after joining has replaced
    // agent and statistics. The reference cast throws if the statistics are not a character's.
    CCharacterStatistics& Stats(int32_t index)
    {
        return dynamic_cast<CCharacterStatistics&>(*m_manager.GetAgent(index)->m_statistics);
    }

    TAgentManagerHooks m_hooks;
    CConfig m_config;
    CPartyManager m_party;
    CSkillSet m_skills;
    int32_t m_monster = -1;
    int32_t m_heroClass = -1;
};

} // namespace

// Types 0 to 5 pair up with HeroVoiceSet(type % 3, type / 3): type 4 gives class 1 and female 1,
// hence voice set 6. Each type starts with one attribute at 15 and two at 10.
TEST_F(HeroPartyTest, HeroTypesCarryTheirKeyImageVoiceAndStartValues)
{
    struct Case {
        int32_t type;
        const char* key;
        int32_t voice;
        int32_t strength, dexterity, intelligence;
        const char* skill;
        std::vector<TStoryEvent> events;
    };
    const Case cases[] = {
        {0, "static\\heroes\\warm", 2, 15, 10, 10, "Sword", {{EStoryEvent::kHeroCreated, 0, 0}}},
        {1, "static\\heroes\\wizm", 3, 10, 10, 15, "Meteorstrike", {}},
        {2, "static\\heroes\\surm", 1, 10, 15, 10, "Merchant", {}},
        {3, "static\\heroes\\warf", 5, 15, 10, 10, "Repair", {}},
        {4, "static\\heroes\\wizf", 6, 10, 10, 15, "Bless", {}},
        {5, "static\\heroes\\surf", 4, 10, 15, 10, "Lockpick", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Reset();
        CPartyMember& hero = MakeHero();
        // A position set before the hero is created. The new figure must take it over, so the
        // expected cell is worked out from these same numbers.
        hero.X = 400;
        hero.Y = 300;
        EXPECT_EQ(m_manager.CreateHero(c.type, true), 1);
        ASSERT_NE(hero.m_keyImage, nullptr);
        EXPECT_EQ(hero.m_keyImage->Base(), c.key);
        // Only a transformed hero has a key image set aside; here the new one is shown at once.
        EXPECT_EQ(hero.m_savedKeyImage, nullptr);
        EXPECT_EQ(g_HeroVoice.VoiceSet, c.voice);
        // A figure of the key image, standing on the cell of its old place.
        EXPECT_NE(dynamic_cast<CClothingVisualizer*>(hero.m_visualizer.get()), nullptr);
        EXPECT_EQ(hero.CellX(), CellU(400, 300));
        EXPECT_EQ(hero.CellY(), CellV(300));
        EXPECT_EQ(g_ZandreEvents.Events(), c.events);
        ASSERT_NE(hero.m_special, nullptr);
        EXPECT_EQ(m_manager.GetHeroSpecialType(), c.type);
        // The special of the type's class: warrior, wizard, survivor.
        const int32_t heroClass = HeroType(c.type)->heroClass;
        // Comparing two truth values checks both ways: the cast must succeed for the type's own
        // class and fail for the other two. For type 4, class 1, only the wizard cast may give a
        // pointer.
        EXPECT_EQ(dynamic_cast<CWarriorSpecial*>(hero.m_special.get()) != nullptr, heroClass == 0);
        EXPECT_EQ(dynamic_cast<CWizardSpecial*>(hero.m_special.get()) != nullptr, heroClass == 1);
        EXPECT_EQ(dynamic_cast<CSurvivorSpecial*>(hero.m_special.get()) != nullptr, heroClass == 2);
        EXPECT_EQ(hero.m_special->agent, hero.Index);
        const CCharacterStatistics& stats = Stats(0);
        EXPECT_EQ(stats.Strength, c.strength);
        EXPECT_EQ(stats.Dexterity, c.dexterity);
        EXPECT_EQ(stats.Intelligence, c.intelligence);
        EXPECT_EQ(stats.BaseStamina, 10);
        EXPECT_EQ(stats.CharacterClass, HeroType(c.type)->heroClass);
        // Granted once: learnt at level 0.
        for (const char* name : {c.skill, HeroType(c.type)->startSkills[0]}) {
            EXPECT_EQ(m_skills.FindSkillByName(name)->learnt, 1) << name;
            EXPECT_EQ(m_skills.FindSkillByName(name)->level, 0) << name;
        }
    }
}

// CreateHero also edits the action slots of the class named "Hero", although the agent made by
// MakeHero belongs to "Companion". The slots are shared class data, so what one type sets is still
// there when the next type is created.
TEST_F(HeroPartyTest, HeroClassSlotsAndThePingPongOfSurvivors)
{
    const int32_t heroClass = m_manager.AddClass(ReadClass(kLiving + "end class\n", "Hero"));
    MakeHero();
    m_manager.CreateHero(0, false);
    // A reference rather than a copy, so the expectations after each CreateHero see the slots as
    // they are then.
    const CAgentClass& c = *m_manager.GetClass(heroClass);
    EXPECT_EQ(c.actions[0].directionCount, 20);
    EXPECT_EQ(c.actions[4].directionCount, 5);
    EXPECT_FALSE(c.HasAction(7));
    EXPECT_FALSE(c.HasAction(10));
    EXPECT_EQ(c.actions[7].actionParameter & 0x10, 0u);
    m_manager.CreateHero(5, false);
    // Type 5 fills slot 7, which type 0 left without an action, and sets bit 0x10 in its
    // parameter.
    EXPECT_EQ(c.actions[7].directionCount, 20);
    EXPECT_EQ(c.actions[7].actionParameter & 0x10, 0x10u);
    // No type clears it again.
    m_manager.CreateHero(1, false);
    EXPECT_EQ(c.actions[7].actionParameter & 0x10, 0x10u);
}

// The raw pointers are only compared, never followed, so the check works even if the objects had
// been replaced. The live count of 1 adds that no second key image was made beside the first.
TEST_F(HeroPartyTest, CreatingTheSameTypeAgainChangesNothing)
{
    CPartyMember& hero = MakeHero();
    m_manager.CreateHero(1, false);
    CHeroSpecial* special = hero.m_special.get();
    const CSpriteCombiner* key = hero.m_keyImage.get();
    const CVisualizer* figure = hero.m_visualizer.get();
    ASSERT_NE(key, nullptr);
    ASSERT_NE(figure, nullptr);
    m_manager.CreateHero(1, false);
    EXPECT_EQ(hero.m_keyImage.get(), key);
    EXPECT_EQ(hero.m_savedKeyImage, nullptr);
    EXPECT_EQ(hero.m_visualizer.get(), figure);
    EXPECT_EQ(LiveKeyImageCount(), 1);
    EXPECT_EQ(hero.m_special.get(), special);
}

TEST_F(HeroPartyTest, ATransformedHeroChangesOnlyWhatItKeeps)
{
    CPartyMember& hero = MakeHero();
    m_manager.CreateHero(0, false);
    // The transformed state is built by hand: the special moves to its saved place, a plain
    // visualizer becomes the visible shape, and the key image from type 0 remains the shown one.
    hero.Transformation.Transformed = 1;
    hero.m_savedSpecial = std::move(hero.m_special);
    auto shape = std::make_unique<CVisualizer>();
    CVisualizer* visible = shape.get();
    hero.m_visualizer = std::move(shape);
    const CSpriteCombiner* shown = hero.m_keyImage.get();
    ASSERT_NE(shown, nullptr);
    // The key image kept aside before: dropped for the new type's, as both
    // key-image numbers are taken.
    ASSERT_TRUE(SetAgentKeyImage(hero, "static\\heroes\\surm", true));
    ASSERT_EQ(LiveKeyImageCount(), kMaxCombiners);
    // The new type goes entirely into the saved places: saved key image and saved special change,
    // while the shown image, the visible shape and the empty m_special stay. The voice set is the
    // exception and switches to 6 at once.
    m_manager.CreateHero(4, false);
    ASSERT_NE(hero.m_savedKeyImage, nullptr);
    EXPECT_EQ(hero.m_savedKeyImage->Base(), "static\\heroes\\wizf");
    EXPECT_EQ(hero.m_keyImage.get(), shown);
    EXPECT_EQ(LiveKeyImageCount(), 2);
    EXPECT_EQ(hero.m_visualizer.get(), visible);
    EXPECT_EQ(hero.m_special, nullptr);
    ASSERT_NE(hero.m_savedSpecial, nullptr);
    EXPECT_EQ(hero.m_savedSpecial->type, 4);
    // The type event reads the kept special.
    g_ZandreEvents.Clear();
    m_manager.RaiseHeroTypeEvent(true);
    EXPECT_EQ(g_ZandreEvents.Events(), (std::vector<TStoryEvent>{{EStoryEvent::kHeroCreated, 1, 1}}));
    EXPECT_EQ(g_HeroVoice.VoiceSet, 6);
}

// Follows one agent from NPC to party member and back. Kind 1 is the NPC, kind 2 the member; each
// change makes a new object, so the agent is fetched again by index and npc must not be used after
// joining.
TEST_F(HeroPartyTest, JoiningTwiceKeepsOneMemberAndConvertsOnce)
{
    const int32_t index = m_manager.AddAgent("Rat", m_monster);
    m_manager.PromoteAgentAt(index);
    auto* npc = dynamic_cast<CNpc*>(m_manager.GetAgent(index));
    npc->m_path = {1, 2};
    // Joining derives stamina 6 from the base hit points, which a warrior
    // turns into 36 again.
    m_manager.GetAgent(index)->m_statistics->BaseMaxHitpoints = 36;
    m_manager.AddToParty(index);
    CAgent* member = m_manager.GetAgent(index);
    ASSERT_EQ(member->Kind(), 2);
    EXPECT_EQ(member->StateFlags & (SF_PartyMember | SF_Hero), uint32_t(SF_PartyMember | SF_Hero));
    EXPECT_TRUE(member->ExtraFlags & XF_SeesAll);
    // The monster flag is held in the agent's own class values: joining clears it and leaving
    // brings back the 1.
    EXPECT_EQ(member->ClassValues.isMonster, 0);
    const CStatistics* converted = member->m_statistics.get();
    ASSERT_TRUE(converted->IsCharacter());
    EXPECT_EQ(converted->MaxHitpoints, 36);
    EXPECT_EQ(converted->Backreference, index);
    // Joining again has to be a no-op. A second conversion would show as a different agent or
    // statistics pointer, a second entry as a member count of 2.
    m_manager.AddToParty(index);
    EXPECT_EQ(m_manager.GetAgent(index), member);
    EXPECT_EQ(m_manager.GetAgent(index)->m_statistics.get(), converted);
    EXPECT_EQ(m_party.MemberCount(), 1);

    m_manager.RemoveFromParty(index);
    CAgent* left = m_manager.GetAgent(index);
    EXPECT_EQ(left->Kind(), 1);
    EXPECT_FALSE(left->StateFlags & SF_PartyMember);
    EXPECT_FALSE(left->ExtraFlags & XF_SeesAll);
    EXPECT_EQ(left->ClassValues.isMonster, 1);
    EXPECT_FALSE(left->m_statistics->IsCharacter());
    // The hit points survive the round trip: 36 became stamina 6 on joining, and leaving gives 36
    // in plain statistics.
    EXPECT_EQ(left->m_statistics->MaxHitpoints, 36);
    EXPECT_EQ(m_party.MemberCount(), 0);
}

// The counter holds stamina in steps of 300 per point, so stamina 6 would be 1800. It must come
// from the converted statistics, which are the ones Stats reads after joining.
TEST_F(HeroPartyTest, JoiningSetsTheStaminaCounterFromTheNewStatistics)
{
    const int32_t index = m_manager.AddAgent("Rat", m_monster);
    m_manager.AddToParty(index);
    const auto& member = dynamic_cast<CPartyMember&>(*m_manager.GetAgent(index));
    EXPECT_EQ(member.StaminaDirection, 0);
    EXPECT_EQ(member.StaminaCounter, 300 * Stats(index).Stamina);
}

// The gain is the worth plus or minus trunc(d² × worth / 288), where d is the level difference:
// plus for a stronger monster, minus for a weaker one. Level 30 against 1 with worth 10 gives 10 -
// trunc(841 × 10 / 288) = 10 - 29, below 0, so nothing is gained. In the table -1 stands for such
// a case and INT32_MAX for a sum held at the limit.
TEST_F(HeroPartyTest, ExperienceBonusFollowsTheLevelDifference)
{
    struct Case {
        int32_t heroLevel, monsterLevel, value, gained;
    };
    const Case cases[] = {
        {8, 5, 100, 97},    // 100 - trunc(9 × 100 / 288)
        {5, 8, 100, 103},
        {5, 5, 100, 100},
        {1, 25, 10, 30},    // + trunc(576 × 10 / 288)
        {30, 1, 10, -1},    // negative: nothing
        // Far above the hero: the sum holds at the top of int32, never wraps.
        {1, 1000, 2197900, INT32_MAX},
        {1, 400, 8181550, INT32_MAX},
        // A worth below 0 (a level-0 class) takes nothing, whatever the levels.
        {1, 0, -50, -1},
        {25, 0, -50, -1},
        {1, 3, -50, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heroLevel * 100 + c.monsterLevel);
        Reset();
        CPartyMember& hero = MakeHero(c.heroLevel);
        const int32_t monster = m_manager.AddAgent("Rat", m_monster);
        m_manager.GetAgent(monster)->m_statistics->Level = c.monsterLevel;
        const int32_t before = static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience;
        hero.AddExperience(c.value, monster);
        // Subtracted in 64 bits, so the difference cannot overflow whatever the two values are.
        const int64_t gained = int64_t(static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience) - before;
        // At the limit the total is compared instead of the gain, since the gain would depend on
        // the experience the hero started with.
        if (c.gained == INT32_MAX)
            EXPECT_EQ(static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience, INT32_MAX);
        else
            EXPECT_EQ(gained, std::max(c.gained, 0));
        // The kill is counted even when the hero gains nothing from it.
        EXPECT_EQ(m_manager.GetClass(m_monster)->killCount, 1);
    }
}

// A companion keeps none of its experience: the hero gets half, rounded down, so 51 becomes 25.
// The floating text shows the hero's 25 and not the 51 that came in.
TEST_F(HeroPartyTest, CompanionExperienceReachesTheHeroHalved)
{
    CPartyMember& hero = MakeHero(3);
    GiveVisualizer(hero);
    const int32_t companion = m_manager.AddAgent("Friend", m_heroClass);
    m_manager.AddToParty(companion);
    const int32_t before = static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience;
    m_manager.GetAgent(companion)->AddExperience(51, -1);
    EXPECT_EQ(static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience - before, 25);
    EXPECT_EQ(static_cast<CCharacterStatistics&>(*m_manager.GetAgent(companion)->m_statistics).Experience, 0);
    EXPECT_EQ(FloatingTexts(), (std::vector<std::pair<std::string, int32_t>>{{"25", 39}}));
}

// Raises a worn-out hero three levels in one gain. Hit points and stamina start low on purpose, so
// that each refill can be told from a value that was merely left alone.
TEST_F(HeroPartyTest, LevelUpRefillsAndRewards)
{
    CPartyMember& hero = MakeHero(1);
    // The hero's figure plays its class sounds.
    KelSoundManager sounds;
    sounds.StartSilent();
    g_SoundManager = &sounds;
    sounds.DefineSound(1, 2, 3);
    // Writes the line files of the current voice set, so that the hero has something to say when
    // the level rises.
    WriteVoiceLines(g_HeroVoice.VoiceSet);
    GiveVisualizer(hero);
    hero.m_visualizer->sound = sounds.CreateSoundInstance(1, 2, 3);
    ASSERT_NE(hero.m_visualizer->sound, nullptr);
    const auto variants = [&sounds] {
        std::vector<int32_t> played;
        for (const KelSoundRequest& request : sounds.Requests())
            played.push_back(request.variant);
        return played;
    };
    auto& v = static_cast<CCharacterStatistics&>(*hero.m_statistics);
    // A survivor of stamina 8 and intelligence 3: 40 hit points, 12 mana.
    v.CharacterClass = kCharacterSurvivor;
    v.BaseMaxStamina = 8;
    v.BaseIntelligence = 3;
    // Derives the maxima from the base values: stamina 8 at 5 hit points each gives 40,
    // intelligence 3 at 4 mana each gives 12.
    v.Recompute();
    v.Hp = v.BaseHp = 3;
    v.Stamina = 0;
    hero.StaminaCounter = 0;
    // Level 4 needs just over 20,000: from level 1 at 0 three levels are gained.
    hero.AddExperience(20001, -1);
    EXPECT_EQ(v.Level, 4);
    EXPECT_EQ(v.BaseLevel, 4);
    EXPECT_EQ(v.Hp, 40);
    EXPECT_EQ(v.Mana, 12);
    EXPECT_EQ(v.MaxStamina, 8);
    EXPECT_EQ(v.Stamina, 8);
    EXPECT_EQ(hero.StaminaCounter, 8 * 300) << "the member's stamina is its counter";
    // Stamina is worked out from the counter here, so a refill that set only Stamina would be lost
    // at this call; with the counter at 2400 it stays 8.
    hero.UpdateStamina();
    EXPECT_EQ(v.Stamina, 8) << "the refill outlives the next stamina update";
    // Levels 4 to 7 hold one multiple of 5; then the three gained.
    EXPECT_EQ(m_skills.skillPoints, 4);
    // 15 points for three levels, which is 5 a level; both recorded upgrade values carry the same
    // 15.
    EXPECT_EQ(s_log.statPoints, (std::vector<int32_t>{15, 15, 15}));
    // One sound request although three levels were gained: the level-up sound belongs to the gain,
    // not to each level.
    EXPECT_EQ(variants(), std::vector<int32_t>{34});
    EXPECT_EQ(g_HeroVoice.PlayingEvent, 26) << "the hero speaks of its new level";
    EXPECT_EQ(s_log.slotIcons, 2 * 1000 + 303 + 30000 + 800000);
    s_log = {};
    sounds.ClearRequests();
    // One point past 20001 reaches no new level, so no sound may follow.
    hero.AddExperience(1, -1);
    EXPECT_TRUE(variants().empty());
    // The visualizer holds a sound instance made by the local manager, so it has to go before that
    // manager does, and the global pointer must not outlive it either.
    hero.m_visualizer.reset();
    g_SoundManager = nullptr;
}

// Hero and monster are both level 5, so a kill worth 10 normally gives exactly 10 and the bonus
// kill stands out with 100. Levels gained on the way do not disturb this: trunc(d² × 10 / 288)
// stays 0 up to a difference of 5.
TEST_F(HeroPartyTest, TheRareBonusIsGivenOncePerClass)
{
    CPartyMember& hero = MakeHero(5);
    const int32_t monster = m_manager.AddAgent("Rat", m_monster);
    m_manager.GetAgent(monster)->m_statistics->Level = 5;
    CAgentClass& rats = *m_manager.GetClass(m_monster);
    rats.killCount = 70;
    std::srand(1);
    int32_t gained = 0;
    // The bonus comes by chance, so kills repeat until the class is marked, with 2000 as the
    // limit. The loop stops right after the marking kill, which leaves that kill's gain in gained.
    for (int i = 0; i < 2000 && !rats.bonusGiven; ++i) {
        const int32_t before = static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience;
        hero.AddExperience(10, monster);
        gained = static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience - before;
    }
    ASSERT_EQ(rats.bonusGiven, 1);
    EXPECT_EQ(gained, 100);
    // The mark sits on the class, so later kills must give the plain 10 every time.
    for (int i = 0; i < 500; ++i) {
        const int32_t before = static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience;
        hero.AddExperience(10, monster);
        ASSERT_EQ(static_cast<CCharacterStatistics&>(*hero.m_statistics).Experience - before, 10);
    }
}

// Only %d and %% have a meaning: %d takes the next value and %% becomes one percent sign.
// Everything else is copied, including a %d for which no value is left, because the texts are
// data. Handed to printf, a %s or %n without its argument would be undefined behaviour.
TEST(FormatNumbersTest, TextTableTextsNeverActAsFormats)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    const int32_t values[2] = {12, -3};
    const Case cases[] = {
        {"+%d experience", "+12 experience"},
        {"%d and %d", "12 and -3"},
        {"%d %d %d", "12 -3 %d"},
        {"%s %n %x 100%%", "%s %n %x 100%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char out[64];
        FormatNumbers(out, sizeof out, c.format, values, 2);
        EXPECT_STREQ(out, c.expected);
    }
    // Room for four characters and the terminator: "12" and "-3" fill it exactly, and the third %d
    // is cut off.
    char small[5];
    FormatNumbers(small, sizeof small, "%d%d%d", values, 2);
    EXPECT_STREQ(small, "12-3");
}
