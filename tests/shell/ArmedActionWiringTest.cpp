// The armed actions through the game's wiring: the player's object modes
// reach the spell engine's Apply operations, which pick locks, identify,
// repair and charm items and open the pockets of NPCs.
#include "world/WorldTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/StoryEvents.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ItemStatisticTable.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "rules/ThiefSkills.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/LoadingOrder.h"
#include "shell/Mouse.h"
#include "shell/NamedSteps.h"
#include "shell/PlayerObjectHooks.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ParticleEmitter.h"
#include "spells/ArmedActions.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "support/SkillSetSupport.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "world/PropertyLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The tests drive the armed skills either through PlayerObjectOrder, the path the player's object
// modes take, or by calling the Apply and End operations of m_magic directly. A test usually
// writes an arming level into m_magic, applies a mode and then reads the outcome from object
// semantics, item statistics, queued story events and the arming level itself. The fixture
// publishes its own managers through the game's global pointers, with a party of one hero, small
// property lists and one linked item, and TearDown takes them back. Levels have to be armed again
// before each further application, since applying a mode spends them.
constexpr int32_t kArmedLockPickType = kDefaultTypes;
// Put into the chest's kSemStoryId and expected back as the id in the lock pick's story events.
constexpr int32_t kArmedStoryId = 77;

class ArmedActionWiringTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        InstallGameWiring();
        g_AgentManager = &m_agents;
        auto member = std::make_unique<CPartyMember>();
        member->StateFlags |= SF_PartyMember;
        member->m_statistics = std::make_unique<CCharacterStatistics>();
        // The agent manager takes ownership here. The fixture keeps only the index, and Hero()
        // looks the agent up again on each call.
        m_hero = m_agents.AddAgent(std::move(member));
        m_party.AddMember(m_hero);
        m_party.SelectMember(m_hero, 0);
        g_PartyManager = &m_party;
        g_SkillSet = &m_skills;
        g_MagicSemantic = &m_magic;
        AddEverySkill(m_skills);
        // The spell tables are forgotten together with the property lists before a new file is
        // loaded. Tests that bring lists of their own repeat both calls first, or values of an
        // earlier file could stay in use.
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            // The inner block closes and destroys the writer before Load opens the same file.
            CPropertyListWriter writer("armed.dat");
            // Each list has five entries, and a skill's level chooses among them: the tests get
            // the first entry at level 0 and, for the repair quality, the last one at level 99.
            // Changing a number here changes the outcomes expected below, for example the victim
            // levels 2 and 3 around the first PickPocketLevel entry.
            writer.List("LockPickLevel", {1, 2, 3, 4, 5});
            writer.List("PickPocketLevel", {2, 4, 6, 8, 10});
            writer.List("RepairQuality", {50, 60, 70, 80, 100});
            writer.List("TelekinesisDistance", {4, 5, 6, 7, 8});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("armed.dat");
        // The event queue and the item tables are globals, so whatever an earlier test left in
        // them is dropped before the new item files are read.
        g_ZandreEvents.Clear();
        GetItemStatisticTable().Clear();
        g_ItemLinkManager.Clear();
        std::filesystem::create_directories("itemstat");
        // The name "Sword" joins the two files: handle 0 is the value the tests put into
        // kSemItemClass, and the record of that name stands in itemstat.txt.
        WriteTextFile("itemstat/itemlink.dat", "set link item \"Sword\" handle 0\n");
        WriteTextFile("itemstat/itemstat.txt",
                      "begin enemies end enemies begin spells end spells begin skills end skills "
                      "begin visuals end visuals begin item name \"Sword\" numdice 2 dicetype 6 end item\n");
        // A failure here leaves SetUp at once. The test body is then skipped, but TearDown still
        // runs, so it has to cope with a fixture that is only half set up.
        ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
        std::vector<CParentObject> types = DefaultTypes();
        // The record must come directly behind the default types, because kArmedLockPickType
        // equals kDefaultTypes; another type pushed before it would shift the pick away from its
        // number.
        types.push_back(NewParentRecord(kArmedLockPickType));
        StartManagers(std::move(types), DefaultBoxes());
        g_World = &OpenWorld();
        g_ObjectManager = m_objects.get();
        m_world->CenterOn(0, 0);
        CreateInventoryManagers(m_objects.get());
        // An inventory index belongs to one list, so the two fields are set as a pair: list 0 and
        // an index handed out by manager 0. The managers must have been created before this.
        Hero().InventoryList = 0;
        Hero().Inventory = g_InventoryManagers[0]->CreateInventory();
    }
    void TearDown() override
    {
        // The inventory managers go first, while the object manager they were created with still
        // exists; WorldTest::TearDown comes last, after the globals no longer point at anything of
        // the fixture.
        DestroyInventoryManagers();
        g_ItemLinkManager.Clear();
        GetItemStatisticTable().Clear();
        ForgetSpellTables();
        g_PropertyLists.Reset();
        g_ZandreEvents.Clear();
        g_MagicSemantic = nullptr;
        g_SkillSet = nullptr;
        g_PartyManager = nullptr;
        g_AgentManager = nullptr;
        g_ObjectManager = nullptr;
        g_World = nullptr;
        WorldTest::TearDown();
    }

    CAgent& Hero() { return *m_agents.GetAgent(m_hero); }
    // A live block at (x, y) with extra semantics; its key.
    int32_t PlaceBlock(int32_t x, int32_t y, const std::vector<std::pair<int, int>>& semantics)
    {
        // Starts from a copy of the type's defaults, so the listed semantics add to or replace
        // them and the parent record stays unchanged for the next block.
        ObjectSemantics s = m_objects->Parent(kBlock).defaults;
        for (auto [bit, value] : semantics)
            SetObjectSemantic(s, bit, value);
        const int32_t index = m_objects->CreateObject(kBlock, x, y, 0, s.mask, s.values, true);
        EXPECT_GE(index, 0);
        // CreateObject gives an instance index, but FindObject and the Apply operations want the
        // tile slot together with x and y, so that is what callers get as the key. A failed
        // creation is recorded as a test failure and yields 0.
        return index >= 0 ? m_objects->Instance(index)->tileSlot : 0;
    }
    ObjectSemantics SemanticsAt(int32_t x, int32_t y, int32_t key)
    {
        // The result is a copy, so it must be fetched again after each action. When the object is
        // missing the failure is recorded here and empty semantics come back, which would satisfy
        // a later check that a semantic is absent.
        CObjectInstance* object = m_objects->FindObject(x, y, key);
        EXPECT_NE(object, nullptr);
        return object ? object->semantics : ObjectSemantics{};
    }
    void GiveLockPicks(int32_t count)
    {
        TInventory* inventory = g_InventoryManagers[0]->GetInventory(Hero().Inventory);
        for (int32_t n = 0; n < count; ++n)
            inventory->AddItem(0, 0, kArmedLockPickType, ObjectSemantics{}, -1, 0, true);
        // Pairs with GetInventory above; the inventory pointer is not used after this.
        ReleaseInventory(inventory, true);
    }
    CLockpickSkill& LockPickSkill()
    {
        auto* skill = dynamic_cast<CLockpickSkill*>(m_skills.GetSkill(kSkillIdLockpick));
        EXPECT_NE(skill, nullptr);
        return *skill;
    }
    // An NPC of list 0 with an inventory of its own.
    CAgent& AddVictim(int32_t level, bool peaceful)
    {
        auto npc = std::make_unique<CNpc>();
        npc->m_statistics = std::make_unique<CMonsterStatistics>();
        npc->m_statistics->Level = level;
        // List 0 matches the manager that creates the inventory below. The pickpocket test later
        // sets this field to 1 to put an NPC's pockets out of reach.
        npc->InventoryList = 0;
        npc->Inventory = g_InventoryManagers[0]->CreateInventory();
        if (peaceful)
            npc->StateFlags |= SF_Peaceful;
        return *m_agents.GetAgent(m_agents.AddAgent(std::move(npc)));
    }
    std::vector<TStoryEvent> Events() const { return g_ZandreEvents.Events(); }

    // Declared first, so it is destroyed after all the managers below it.
    CHookSnapshot m_hookSnapshot;
    CAgentManager m_agents;
    CPartyManager m_party;
    CSkillSet m_skills;
    CMagicSemantic m_magic;
    int32_t m_hero = -1;
};

// Two picks are handed out and three tries follow the learning. The first locks the chest, the
// second unlocks it, and the third finds no pick. As a successful try switches the lock to its
// other state, a third one that worked would lock the chest again, and the last check would see
// it.
TEST_F(ArmedActionWiringTest, TheLockPickLocksAndOpensAStoryChestThroughThePlayersMode)
{
    const int32_t key = PlaceBlock(1000, 1000, {{kSemStoryId, kArmedStoryId}});
    ASSERT_NE(m_objects->FindObject(1000, 1000, key), nullptr);
    // The object's own creation event is not the lock pick's.
    g_ZandreEvents.Clear();
    CAgent& hero = Hero();
    // Not learnt: nothing changes, the arming is spent.
    m_magic.armedLockPickLevel = 1;
    ASSERT_TRUE(PlayerObjectOrder::ModeArmed(hero, kPlayerModeLockPick));
    PlayerObjectOrder::ApplyModeToObject(hero, kPlayerModeLockPick, 1000, 1000, key);
    EXPECT_FALSE(PlayerObjectOrder::ModeArmed(hero, kPlayerModeLockPick));
    EXPECT_FALSE(HasSemantic(SemanticsAt(1000, 1000, key), kSemLocked));

    LearnSkillAt(LockPickSkill(), 0);
    // Tells the skill which item type counts as a pick; GiveLockPicks adds items of the same type.
    LockPickSkill().lockPickItem = kArmedLockPickType;
    GiveLockPicks(2);
    // An open chest is locked, and semantic 25 comes with the lock.
    m_magic.armedLockPickLevel = 1;
    PlayerObjectOrder::ApplyModeToObject(hero, kPlayerModeLockPick, 1000, 1000, key);
    ObjectSemantics s = SemanticsAt(1000, 1000, key);
    EXPECT_TRUE(HasSemantic(s, kSemLocked));
    EXPECT_TRUE(HasSemantic(s, kSemClosed));
    // Event 7 goes with locking and event 8, further down, with unlocking. Event 9 follows either
    // of them with the same last value, and the comparison also fixes the order of the two.
    const std::vector<TStoryEvent> locked = {{EStoryEvent::kObjectEvent7, kArmedStoryId},
                                             {EStoryEvent::kObjectEvent9, kArmedStoryId, 1}};
    EXPECT_EQ(Events(), locked);
    // Picked again it opens and keeps semantic 25.
    g_ZandreEvents.Clear();
    m_magic.armedLockPickLevel = 1;
    PlayerObjectOrder::ApplyModeToObject(hero, kPlayerModeLockPick, 1000, 1000, key);
    s = SemanticsAt(1000, 1000, key);
    EXPECT_FALSE(HasSemantic(s, kSemLocked));
    EXPECT_TRUE(HasSemantic(s, kSemClosed));
    const std::vector<TStoryEvent> opened = {{EStoryEvent::kObjectEvent8, kArmedStoryId},
                                             {EStoryEvent::kObjectEvent9, kArmedStoryId, 1}};
    EXPECT_EQ(Events(), opened);
    // No pick left: the lock stays as it is.
    m_magic.armedLockPickLevel = 1;
    PlayerObjectOrder::ApplyModeToObject(hero, kPlayerModeLockPick, 1000, 1000, key);
    EXPECT_FALSE(HasSemantic(SemanticsAt(1000, 1000, key), kSemLocked));
}

TEST_F(ArmedActionWiringTest, ALockOpensOnlyWithinTheSkillsClass)
{
    LearnSkillAt(LockPickSkill(), 0);
    LockPickSkill().lockPickItem = kArmedLockPickType;
    // One pick for each of the five cases, so that running out of picks cannot be the reason for a
    // refusal.
    GiveLockPicks(5);
    struct TCase {
        // The results fit one table entry and one lock class for every 20 points, with the lock
        // opening when its class is below the entry. At level 20 the entry is 2: strength 20 is
        // class 1 and is picked, strength 40 is class 2 and is not. At level 99 the entry is 5,
        // and strength 99, class 4, is picked.
        int32_t level, strength;
        bool picked;
    } cases[] = {{0, 0, true}, {0, 20, false}, {20, 20, true}, {20, 40, false}, {99, 99, true}};
    // Each case gets a block at its own place, 100 further along, so no lookup can meet the block
    // of an earlier case.
    int32_t x = 900;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.strength);
        LockPickSkill().level = c.level;
        const int32_t key = PlaceBlock(x, 1000, {{kSemStrength, c.strength}});
        // Called directly with no level armed, so only the skill, the pick and the lock decide.
        m_magic.ApplyLockPick(x, 1000, key);
        // The blocks start unlocked, so a successful pick shows as a lock that is now set.
        EXPECT_EQ(HasSemantic(SemanticsAt(x, 1000, key), kSemLocked), c.picked);
        x += 100;
    }
}

TEST_F(ArmedActionWiringTest, TheEntryZeroOfTheLockTableOpensNothing)
{
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("armed0.dat");
        // All five entries are 0, so the outcome does not hang on which one the level chooses. The
        // skill is learnt and a pick is carried, which leaves the table as the only reason for the
        // lock to stay untouched.
        writer.List("LockPickLevel", {0, 0, 0, 0, 0});
        EXPECT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("armed0.dat");
    LearnSkillAt(LockPickSkill(), 0);
    LockPickSkill().lockPickItem = kArmedLockPickType;
    GiveLockPicks(1);
    const int32_t key = PlaceBlock(1000, 1000, {});
    m_magic.ApplyLockPick(1000, 1000, key);
    EXPECT_FALSE(HasSemantic(SemanticsAt(1000, 1000, key), kSemLocked));
}

TEST_F(ArmedActionWiringTest, TheLockAndRepairTablesExtremeWordsNeitherWrapNorOpen)
{
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("limits.dat");
        // The lowest value guards against arithmetic that wraps: INT32_MIN less one would turn
        // into INT32_MAX, a limit that lets every lock through.
        writer.List("LockPickLevel", {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN});
        writer.List("RepairQuality", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
        EXPECT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("limits.dat");
    LearnSkillAt(LockPickSkill(), 0);
    LockPickSkill().lockPickItem = kArmedLockPickType;
    GiveLockPicks(1);
    const int32_t chest = PlaceBlock(1000, 1000, {});
    m_magic.ApplyLockPick(1000, 1000, chest);
    EXPECT_FALSE(HasSemantic(SemanticsAt(1000, 1000, chest), kSemLocked)) << "the lowest level opens nothing";

    ObjectSemantics sword{};
    SetObjectSemantic(sword, kSemItemClass, 0);
    // This must come before PlaceBlock, which copies kSemItemStatistic out of `sword`. The block
    // and the pointer then share one record, and the repair can be read through `statistic`.
    CItemStatistic* statistic = g_ItemLinkManager.GetStatistic(sword, true);
    ASSERT_NE(statistic, nullptr);
    // With quality as a percentage, 1000 x 2147483647 / 100 is 21474836470, ten times what an
    // int32_t holds, so the result has to be held at INT32_MAX.
    statistic->maxShape = 1000;
    statistic->currentShape = 10;
    const int32_t key =
        PlaceBlock(1200, 1000, {{kSemItemClass, 0}, {kSemItemStatistic, GetObjectSemantic(sword, kSemItemStatistic)}});
    LearnSkillAt(*m_skills.GetSkill(kSkillIdRepair), 0);
    m_magic.ApplyRepairToWorldItem(1200, 1000, key);
    EXPECT_EQ(statistic->currentShape, INT32_MAX) << "1000 x the largest quality, held";
}

TEST_F(ArmedActionWiringTest, IdentifyRepairAndCharmWorkOnWorldAndInventoryItems)
{
    ObjectSemantics sword{};
    SetObjectSemantic(sword, kSemItemClass, 0);
    CItemStatistic* statistic = g_ItemLinkManager.GetStatistic(sword, true);
    ASSERT_NE(statistic, nullptr);
    // A maximum of 100 makes the repaired shape equal to the quality number from the table.
    statistic->maxShape = 100;
    statistic->currentShape = 10;
    const int32_t key =
        PlaceBlock(1000, 1000, {{kSemItemClass, 0}, {kSemItemStatistic, GetObjectSemantic(sword, kSemItemStatistic)}});
    CAgent& hero = Hero();
    m_magic.armedIdentifyLevel = 1;
    PlayerObjectOrder::ApplyModeToObject(hero, kPlayerModeIdentify, 1000, 1000, key);
    EXPECT_EQ(statistic->identified, 1);
    EXPECT_EQ(m_magic.armedIdentifyLevel, 0);
    // Repair: quality 50 of 100 at level 0; never lowers.
    LearnSkillAt(*m_skills.GetSkill(kSkillIdRepair), 0);
    m_magic.armedRepairLevel = 1;
    PlayerObjectOrder::ApplyModeToObject(hero, kPlayerModeRepair, 1000, 1000, key);
    EXPECT_EQ(statistic->currentShape, 50);
    // 90 lies above the 50 that this quality reaches, so the second repair must leave it alone,
    // though it is armed and applied in the same way.
    statistic->currentShape = 90;
    m_magic.armedRepairLevel = 1;
    PlayerObjectOrder::ApplyModeToObject(hero, kPlayerModeRepair, 1000, 1000, key);
    EXPECT_EQ(statistic->currentShape, 90);
    // A world item of maximum 0 is raised to 1 and, at quality 100, to 1.
    m_skills.GetSkill(kSkillIdRepair)->level = 99;
    // Level 99 takes the last quality entry, 100. The maximum goes from 0 to 1 first, and the
    // current shape then becomes 1 x 100 / 100 = 1.
    statistic->maxShape = 0;
    statistic->currentShape = 0;
    m_magic.ApplyRepairToWorldItem(1000, 1000, key);
    EXPECT_EQ(statistic->maxShape, 1);
    EXPECT_EQ(statistic->currentShape, 1);
    // The same item in an inventory keeps its durability.
    TInventory* inventory = g_InventoryManagers[0]->GetInventory(hero.Inventory);
    // Added with the semantics of `sword`, so the inventory item shares the statistic record with
    // the block in the world, and the same pointer serves for both.
    inventory->AddItem(0, 0, kBlock, sword, -1, 0, true);
    ReleaseInventory(inventory, true);
    // Back to the same start as the world repair, to show the difference: the maximum still rises
    // to 1, but the current shape stays 0.
    statistic->maxShape = 0;
    statistic->currentShape = 0;
    m_magic.armedRepairLevel = 1;
    m_magic.ApplyRepairToInventoryItem(0, hero.Inventory, 0);
    EXPECT_EQ(statistic->maxShape, 1);
    EXPECT_EQ(statistic->currentShape, 0);
    EXPECT_EQ(m_magic.armedRepairLevel, 0);
    // Identify in an inventory leaves the arming alone.
    statistic->identified = 0;
    m_magic.armedIdentifyLevel = 1;
    m_magic.IdentifyInventoryItem(0, hero.Inventory, 0);
    EXPECT_EQ(statistic->identified, 1);
    EXPECT_EQ(m_magic.armedIdentifyLevel, 1);
    // No expectation follows; the call only has to return when it is given -1.
    m_magic.IdentifyInventoryItem(-1, hero.Inventory, 0);
    // The charm is spent on both kinds of item, found or not.
    m_magic.armedLightningCharmLevel = 1;
    // The inventory holds a single item, so slot 5 finds nothing, and the arming must be spent all
    // the same.
    m_magic.ApplyLightningCharmToInventoryItem(0, hero.Inventory, 5);
    EXPECT_EQ(m_magic.armedLightningCharmLevel, 0);
    m_magic.armedLightningCharmLevel = 1;
    PlayerObjectOrder::ApplyModeToObject(hero, kPlayerModeLightningCharm, 1000, 1000, key);
    EXPECT_EQ(m_magic.armedLightningCharmLevel, 0);
}

TEST_F(ArmedActionWiringTest, TheShellCancelsEveryArmedModeInItsOrder)
{
    CAgent& hero = Hero();
    m_magic.armedTelekinesisLevel = 3;
    m_magic.armedPickPocketLevel = 1;
    // Any values other than -1 would do for the victim and the mark; they let the checks at the
    // end see that cancelling resets both.
    m_magic.pickPocketVictim = 4;
    m_magic.pickPocketMark = 9;
    m_magic.armedLockPickLevel = 1;
    m_magic.armedIdentifyLevel = 1;
    m_magic.armedRepairLevel = 1;
    m_magic.armedLightningCharmLevel = 1;
    // Checked while still armed, so that the reach of 0 at the end can be put down to the
    // cancelling.
    EXPECT_GT(PlayerObjectOrder::TelekinesisReach(hero, 0, 0, 0), 0);
    // The loop runs over every mode the shell counts and requires each to be armed beforehand. A
    // newly added mode therefore fails here until the lines above arm it too.
    for (int32_t mode = 0; mode < kPlayerObjectModeCount; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(PlayerObjectOrder::ModeArmed(hero, mode));
        PlayerObjectOrder::EndMode(hero, mode);
        EXPECT_FALSE(PlayerObjectOrder::ModeArmed(hero, mode));
    }
    EXPECT_EQ(m_magic.pickPocketVictim, -1);
    EXPECT_EQ(m_magic.pickPocketMark, -1);
    EXPECT_EQ(PlayerObjectOrder::TelekinesisReach(hero, 0, 0, 0), 0);
}

// The armed pick pocket's visual plays its two animations on the mouse's
// overlay layers through the wiring, and lets them go with the visual.
TEST_F(ArmedActionWiringTest, ThePickPocketsVisualPutsItsAnimationsOnTheCursor)
{
    CMagicVisualManager visuals;
    // The visual manager is local to the test, so the former global pointer is kept and put back
    // before the local one is destroyed.
    CMagicVisualManager* previousVisuals = g_MagicVisualManager;
    g_MagicVisualManager = &visuals;
    g_Mouse = new CMouse(nullptr);
    CSpellRequest request(88);
    request.Type() = kSpellPickpocket;
    request.SourceId() = 0;
    request.TargetId() = -1;
    // The request names a point and no source agent, which is why TargetId is -1.
    request.Flags() = kSpellSourceNone | kSpellTargetPoint;
    request.Target()[2] = 131072;
    CSpellInstance* instance = m_magic.CastSpell(request);
    ASSERT_NE(instance, nullptr);
    // The spell engine is updated before the visuals, and the instance's visual is looked at only
    // after both.
    m_magic.Update();
    visuals.Update();
    ASSERT_NE(instance->visual, nullptr);
    EXPECT_STREQ(instance->visual->GetClassName(), "CMagicPickPocket");
    EXPECT_EQ(g_Mouse->m_primaryOverlay.parameter[0], 0x200000);
    // The third parameter tells the two animations apart: 0 on the primary layer, 1 on the
    // secondary.
    EXPECT_EQ(g_Mouse->m_primaryOverlay.parameter[2], 0);
    EXPECT_EQ(g_Mouse->m_secondaryOverlay.parameter[2], 1);
    // The spells and visuals must go while the mouse still exists, because the deleted visual
    // clears its overlay layers. Deleting the mouse first would leave it writing through a dead
    // pointer.
    m_magic.ReleaseAll();
    visuals.ClearAll();
    EXPECT_EQ(g_Mouse->m_primaryOverlay.slot, -1) << "the deleted visual cleared the layers";
    delete g_Mouse;
    g_Mouse = nullptr;
    g_MagicVisualManager = previousVisuals;
}

TEST_F(ArmedActionWiringTest, PickPocketFailsOnThePeacefulAndTheSecondTheftIsReported)
{
    // At level 0 the PickPocketLevel entry is 2: a victim of level 2 can be robbed and one of
    // level 3 cannot.
    LearnSkillAt(*m_skills.GetSkill(kSkillIdPickpocket), 0);
    CAgent& hero = Hero();
    // A peaceful NPC is never robbed, whatever the skill.
    CAgent& peaceful = AddVictim(1, true);
    m_magic.armedPickPocketLevel = 1;
    PlayerObjectOrder::ApplyPickPocket(hero, peaceful.Index);
    // Being caught uses the same event kind as a reported theft, with fixed values where the item
    // and the amount would stand.
    const std::vector<TStoryEvent> caught = {{EStoryEvent::kNpcItemTaken, peaceful.Index, 773, 1000}};
    EXPECT_EQ(Events(), caught);
    EXPECT_EQ(m_magic.pickPocketVictim, -1);
    // Above the skill's level: caught too.
    g_ZandreEvents.Clear();
    CAgent& strong = AddVictim(3, false);
    m_magic.armedPickPocketLevel = 1;
    // The result separates the outcomes: -1 when caught, 0 when nothing is armed, and otherwise
    // the NPC's index. The arming is spent even on a failure, which is why the next call, made
    // without arming again, gives 0.
    EXPECT_EQ(m_magic.ApplyPickPocket(strong.Index), -1);
    EXPECT_EQ(Events().size(), 1u);
    // Nothing armed: nothing happens.
    g_ZandreEvents.Clear();
    EXPECT_EQ(m_magic.ApplyPickPocket(strong.Index), 0);
    // An NPC whose inventory is elsewhere cannot be robbed.
    CAgent& elsewhere = AddVictim(1, false);
    elsewhere.InventoryList = 1;
    m_magic.armedPickPocketLevel = 1;
    // The index comes back for this NPC too, so a returned index alone does not tell that pockets
    // were opened.
    EXPECT_EQ(m_magic.ApplyPickPocket(elsewhere.Index), elsewhere.Index);
    // The pockets open; the first item taken goes unreported.
    CAgent& victim = AddVictim(2, false);
    m_magic.armedPickPocketLevel = 1;
    m_magic.ApplyPickPocket(victim.Index);
    EXPECT_EQ(m_magic.pickPocketVictim, victim.Index);
    // The mark holds the victim's inventory index while its pockets are open; ending the theft
    // clears the victim.
    EXPECT_EQ(m_magic.pickPocketMark, victim.Inventory);
    // Takes the stolen item and its amount. The victim's count rises from 0 to 1, and this first
    // theft puts no event in the queue.
    m_magic.EndPickPocket(501, 2);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(victim.PickPocketCount, 1);
    EXPECT_EQ(m_magic.pickPocketVictim, -1);
    // A second attempt: the theft is reported with its item and amount.
    m_magic.armedPickPocketLevel = 1;
    m_magic.ApplyPickPocket(victim.Index);
    m_magic.EndPickPocket(502, 3);
    const std::vector<TStoryEvent> reported = {{EStoryEvent::kNpcItemTaken, victim.Index, 502, 3}};
    EXPECT_EQ(Events(), reported);
    // A closing panel without a theft spends the arming.
    m_magic.armedPickPocketLevel = 1;
    m_magic.ApplyPickPocket(victim.Index);
    // ApplyPickPocket has already spent the arming, so it is set again to show that EndPickPocket
    // clears it by itself. The -1 stands for no theft, and the count stays at 2.
    m_magic.armedPickPocketLevel = 1;
    m_magic.EndPickPocket(-1, -1);
    EXPECT_EQ(m_magic.armedPickPocketLevel, 0);
    EXPECT_EQ(victim.PickPocketCount, 2);
}

TEST_F(ArmedActionWiringTest, TheLoadingStepMakesTheParticleListAndEachPulseUpdatesIt)
{
    CParticleSystemList* previous = g_ParticleSystemList;
    // Cleared first, so that a list found afterwards can only have come from the loading step.
    g_ParticleSystemList = nullptr;
    FindNamedStep(GameDataLoadingSteps(), "Loading particle system")->run();
    ASSERT_NE(g_ParticleSystemList, nullptr);
    const int32_t handle = g_ParticleSystemList->AddFallingBurst(100.0f, 50.0f, 1000.0f, 2.0f, 8, 0x7FFF);
    RunPulseTickStep("Particles");
    RunPulseTickStep("Particles");
    ASSERT_NE(g_ParticleSystemList->GetAt(handle), nullptr);
    EXPECT_EQ(g_ParticleSystemList->GetAt(handle)->liveCount, 8) << "the burst of the second update";
    // Two updates have run already and these twenty make 22, after which the burst is still in the
    // list; the next one removes it.
    for (int32_t pulse = 3; pulse <= 22; ++pulse)
        RunPulseTickStep("Particles");
    ASSERT_NE(g_ParticleSystemList->GetAt(handle), nullptr);
    RunPulseTickStep("Particles");
    EXPECT_EQ(g_ParticleSystemList->GetAt(handle), nullptr) << "finished on its 23rd update";
    // The list made by the loading step is the test's to delete before the former pointer is put
    // back.
    delete g_ParticleSystemList;
    g_ParticleSystemList = previous;
}

TEST_F(ArmedActionWiringTest, TheLockPickIsCastOnlyWithItsSkillAndAPick)
{
    CAgent& hero = Hero();
    // The hero has neither the skill nor a pick at this point, so the answer also shows that the
    // missing skill is reported ahead of the missing pick. A result of 0 means nothing is lacking.
    EXPECT_EQ(PlayerObjectOrder::SpellRequirement(hero, kLockpickSpellType), 454) << "not learnt";
    LearnSkillAt(LockPickSkill(), 0);
    LockPickSkill().lockPickItem = kArmedLockPickType;
    EXPECT_EQ(PlayerObjectOrder::SpellRequirement(hero, kLockpickSpellType), 453) << "no pick carried";
    GiveLockPicks(1);
    EXPECT_EQ(PlayerObjectOrder::SpellRequirement(hero, kLockpickSpellType), 0);
    // Other spells ask nothing of it.
    EXPECT_EQ(PlayerObjectOrder::SpellRequirement(hero, 0), 0);
}

} // namespace
