#include "ItemMessageFixture.h"

#include "agents/AgentKeyImage.h"
#include "agents/AgentSave.h"
#include "agents/CharIndex.h"
#include "support/SilentSound.h"
#include "tools/datawriters/SampleHeroes.h"

#include "core/Config.h"
#include "core/SaveStream.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ItemStatisticTable.h"
#include "core/TimeOfDay.h"
#include "rules/OwnSkills.h"
#include "rules/PartyManager.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "support/SkillSetSupport.h"
#include "world/PropertyLists.h"

#include <cstdio>

namespace {

class PartyRulesTest : public ItemMessageTest {
protected:
    void SetUp() override
    {
        ItemMessageTest::SetUp();
        StartWorld(8, {{3, TypeSetup{2, 2, 0, 400, {}, -1}}});
    }
    CPartyMember& Member(int32_t index) { return dynamic_cast<CPartyMember&>(AgentAt(index)); }
};

TEST_F(PartyRulesTest, CarryingCapacityIsStrengthPlusEightyTimesTwenty)
{
    const struct {
        int32_t strength;
        bool monster;
        int32_t capacity;
    } cases[] = {{10, false, 1800}, {0, false, 1600}, {25, false, 2100}, {10, true, kMonsterCapacity}};
    for (const auto& c : cases) {
        const int32_t index = AddMember(0, c.strength);
        AgentAt(index).ClassValues.isMonster = c.monster;
        EXPECT_EQ(CarryingCapacity(AgentAt(index)), c.capacity) << c.strength << c.monster;
    }
    EXPECT_FALSE(IsOverloaded(1350, 1800));
    EXPECT_TRUE(IsOverloaded(1351, 1800));
}

TEST_F(PartyRulesTest, StaminaUpdateOverloadsAboveThreeQuartersAndStopsAboveCapacity)
{
    const int32_t index = AddMember(0, 10);
    CPartyMember& member = Member(index);
    WriteVoiceLines(g_HeroVoice.VoiceSet);
    // A drawn member: its texts float over it.
    member.CreateVisualizer();
    member.ClassValues.CurrentWeight = 1350;
    member.UpdateStamina();
    EXPECT_FALSE(member.StateFlags & SF_Overloaded);
    EXPECT_TRUE(FloatedTexts().empty());
    member.ClassValues.CurrentWeight = 1351;
    member.UpdateStamina();
    EXPECT_TRUE(member.StateFlags & SF_Overloaded);
    EXPECT_EQ(FloatedTexts(), (std::vector<int32_t>{index * 1000 + 84}));
    EXPECT_EQ(g_HeroVoice.PlayingEvent, 2);
    member.UpdateStamina();
    EXPECT_EQ(FloatedTexts().size(), 1u) << "said once";
    member.ClassValues.CurrentWeight = 1801;
    member.UpdateStamina();
    member.UpdateStamina();
    EXPECT_EQ(FloatedTexts(), (std::vector<int32_t>{index * 1000 + 84, index * 1000 + 83}));
    EXPECT_TRUE(member.ExtraFlags & XF_OverCapacity);
    EXPECT_EQ(g_HeroVoice.PlayingEvent, 1);
    member.ClassValues.CurrentWeight = 100;
    member.UpdateStamina();
    EXPECT_FALSE(member.ExtraFlags & XF_OverCapacity);
}

CStatistics* s_survivalHero = nullptr;

// The stamina update lets a learnt Survival skill heal the hero.
TEST_F(PartyRulesTest, StaminaUpdateLetsALearntSurvivalSkillHealTheHero)
{
    CPartyMember& member = Member(AddMember(0, 10));
    CStatistics& hero = *member.m_statistics;
    hero.MaxHitpoints = 50;
    hero.Hp = 10;
    s_survivalHero = &hero;
    g_SkillHooks.heroStatistics = [] { return s_survivalHero; };
    CSkillSet skills;
    AddEverySkill(skills);
    g_SkillSet = &skills;
    auto* survival = dynamic_cast<CSurvivalSkill*>(skills.GetSkill(kSkillSurvival));
    ASSERT_NE(survival, nullptr);
    survival->amount = 4;
    survival->period = 0;
    member.UpdateStamina();
    EXPECT_EQ(hero.Hp, 10) << "not learnt";
    survival->learnt = 1;
    member.UpdateStamina();
    EXPECT_EQ(hero.Hp, 14);
    hero.Hp = 48;
    member.UpdateStamina();
    EXPECT_EQ(hero.Hp, 50) << "never above the maximum";
    g_SkillSet = nullptr;
    s_survivalHero = nullptr;
}

TEST_F(PartyRulesTest, TenNutritionSlotsHoldAtMostTenUnits)
{
    CTimeOfDay time;
    time.m_pulseCount = 1000;
    time.m_ticksPerHour = 10;
    g_TimeOfDay = &time;
    const int32_t index = AddMember(0);
    CPartyMember& member = Member(index);
    EXPECT_EQ(member.Eat(7, 2), 1);
    EXPECT_EQ(member.Nutrition[9][0], 7) << "the last ended slot is used";
    EXPECT_EQ(member.Nutrition[9][1], 1020);
    EXPECT_EQ(member.Eat(4, 1), 0) << "7 still working";
    EXPECT_EQ(member.Eat(3, 1), 1);
    time.m_pulseCount = 1015;
    EXPECT_EQ(member.Eat(4, 1), 0) << "the 7 are still working";
    time.m_pulseCount = 1020;
    EXPECT_EQ(member.Eat(4, 1), 1);
    // All ten slots working: any meal is refused.
    for (auto& slot : member.Nutrition) {
        slot[0] = 0;
        slot[1] = 5000;
    }
    EXPECT_EQ(member.Eat(0, 1), 0);
    g_TimeOfDay = nullptr;
}

TEST_F(PartyRulesTest, EquipmentSlotsAndRings)
{
    const int32_t index = AddMember(0);
    CAgentInventory holder;
    holder.Attach(index);
    const struct {
        int32_t itemSlot; // -1: no slot semantic
        int32_t slot;
        int32_t result;
    } cases[] = {
        {5, 5, kHolderAccepted}, {5, 6, kHolderAccepted}, {6, 5, kHolderAccepted}, {5, 4, kHolderRefused},
        {3, 3, kHolderAccepted}, {3, 2, kHolderRefused},  {-1, 3, kHolderRefused}, {-1, -1, kHolderAccepted},
    };
    for (const auto& c : cases) {
        ObjectSemantics item = c.itemSlot >= 0 ? Semantics({{kSemSlot, c.itemSlot}}) : ObjectSemantics{};
        EXPECT_EQ(holder.AddItem(c.slot, 2, item, true, false), c.result) << c.itemSlot << " into " << c.slot;
    }
    // Removing a ring keeps the weapon's sound.
    Member(index).WeaponSound = 2;
    ObjectSemantics ring = Semantics({{kSemSlot, 5}});
    holder.RemoveItem(5, 2, ring);
    EXPECT_EQ(Member(index).WeaponSound, 2);
}

TEST_F(PartyRulesTest, AddingAWeightlessItemToAnOverloadedMemberSaysNothing)
{
    const int32_t index = AddMember(0, 10);
    for (int n = 0; n < 4; ++n)
        Put(0, 3, Semantics({{kSemValue, n + 1}}));
    CAgentInventory holder;
    holder.Attach(index);
    ObjectSemantics light{};
    EXPECT_EQ(holder.AddItem(-1, 2, light, false, false), kHolderAccepted);
    EXPECT_TRUE(AgentAt(index).StateFlags & SF_Overloaded) << "1600 of 1800";
    EXPECT_EQ(g_HeroVoice.PlayingEvent, -1);
    EXPECT_TRUE(g_VoicePlayer.Played().empty());
    // A heavy one above the capacity is refused.
    Put(0, 3, Semantics({{kSemValue, 9}}));
    ObjectSemantics heavy{};
    EXPECT_EQ(holder.AddItem(-1, 3, heavy, false, false), kHolderRefused);
    EXPECT_EQ(holder.AddItem(-1, 3, heavy, false, true), kHolderAccepted) << "forced";
}

TEST_F(PartyRulesTest, TakingAnOwnedValuableItemMakesTheTakerItsOwner)
{
    const int32_t owner = AddPlainAgent(1);
    const int32_t taker = AddMember(0);
    CAgentInventory holder;
    holder.Attach(taker);
    ObjectSemantics item = Semantics({{kSemValue, 50}, {kSemProperty, owner + 7}});
    holder.ReportTaken(item, 2);
    ASSERT_EQ(Recorded().events.size(), 1u);
    EXPECT_EQ(Recorded().events[0],
              (std::vector<int32_t>{int32_t(EItemEvent::OwnedItemTaken), taker, owner + 7, 0, 0}));
    EXPECT_EQ(GetObjectSemantic(item, kSemProperty), taker);
    holder.ReportTaken(item, 2);
    EXPECT_EQ(Recorded().events.size(), 1u) << "taking it again raises nothing";
}

std::vector<std::vector<int32_t>> s_fightSlotIcons;

// Each change shows on the HUD's fight button (slot 11): the drawn sword
// while on, the sheathed one while off.
TEST_F(PartyRulesTest, FightModeRaisesOneEventPerChangeAndShowsOnTheFightButton)
{
    s_fightSlotIcons.clear();
    g_AgentManagerHooks.setSlotIcon = [](int32_t slot, const int32_t* frames, int32_t count, int32_t ticks) {
        std::vector<int32_t> call{slot, ticks};
        call.insert(call.end(), frames, frames + count);
        s_fightSlotIcons.push_back(call);
    };
    const int32_t index = AddMember(0);
    ASSERT_EQ(index, 0);
    CAgent& agent = AgentAt(index);
    agent.SetFightMode(1);
    agent.SetFightMode(1);
    EXPECT_TRUE(agent.StateFlags & SF_FightMode);
    agent.SetFightMode(-1);
    EXPECT_FALSE(agent.StateFlags & SF_FightMode);
    const int32_t kind = int32_t(EItemEvent::FightMode);
    EXPECT_EQ(Recorded().events,
              (std::vector<std::vector<int32_t>>{{kind, index, 1, 0, 0}, {kind, index, 0, 0, 0}}));
    EXPECT_EQ(s_fightSlotIcons, (std::vector<std::vector<int32_t>>{{11, 8, 415, 416, 417, 418},
                                                                   {11, 8, 237, 238, 239, 240}}));
    // Another member's fight mode is not the button's.
    s_fightSlotIcons.clear();
    AgentAt(AddMember(1)).SetFightMode(1);
    EXPECT_TRUE(s_fightSlotIcons.empty());
}

TEST_F(PartyRulesTest, ARingAimedAtATakenSlotGoesToTheOtherRingSlot)
{
    const int32_t index = AddMember(0);
    Put(0, 2, Semantics({{kSemSlot, 5}}), 5);
    TEquipRequest request;
    request.parent = 4;
    request.semantics = Semantics({{kSemSlot, 5}});
    EXPECT_EQ(AgentAt(index).EquipItem(request), 1);
    EXPECT_EQ(request.result, 1);
    ASSERT_EQ(m_outgoing->Count(), 1);
    TMoveRecord move;
    ASSERT_TRUE(ReadPayload(m_outgoing->Entry(0), move));
    EXPECT_EQ(move.slot, 6);
    EXPECT_EQ(move.agent, index);
    // Both ring slots taken: the ring goes loose into the inventory.
    Put(0, 2, Semantics({{kSemSlot, 6}}), 6);
    m_outgoing->ClearQueue();
    request.result = 0;
    EXPECT_EQ(AgentAt(index).EquipItem(request), 1);
    EXPECT_EQ(request.result, 0);
    ASSERT_TRUE(ReadPayload(m_outgoing->Entry(0), move));
    EXPECT_EQ(move.slot, -1);
}

TEST_F(PartyRulesTest, FollowLeaderIsInsertedOnceAndRemoved)
{
    const int32_t index = AddMember(0);
    CAgent& agent = AgentAt(index);
    agent.SetFollowLeader(true);
    EXPECT_EQ(agent.m_program, (std::vector<int16_t>{108}));
    agent.SetFollowLeader(true);
    EXPECT_EQ(agent.m_program, (std::vector<int16_t>{108}));
    agent.SetFollowLeader(false);
    EXPECT_TRUE(agent.m_program.empty());
}

// Items of the sword class with statistics from the item links.
class EquipmentRulesTest : public PartyRulesTest {
protected:
    void SetUp() override
    {
        PartyRulesTest::SetUp();
        GetItemStatisticTable().Clear();
        g_ItemLinkManager.Clear();
        std::filesystem::create_directories("itemstat");
        WriteTextFile("itemstat/itemlink.dat", "set link item \"Sword\" handle 0\n");
        WriteTextFile("itemstat/itemstat.txt",
                      "begin enemies end enemies begin spells end spells begin skills end skills "
                      "begin visuals end visuals begin item name \"Sword\" numdice 2 dicetype 6 end item\n");
        ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
    }
    void TearDown() override
    {
        g_ItemLinkManager.Clear();
        GetItemStatisticTable().Clear();
        PartyRulesTest::TearDown();
    }
    static ObjectSemantics NewSword(CItemStatistic** statistic)
    {
        ObjectSemantics item{};
        SetObjectSemantic(item, kSemItemClass, 0);
        SetObjectSemantic(item, kSemSlot, kWeaponSlot);
        *statistic = g_ItemLinkManager.GetStatistic(item, true);
        EXPECT_NE(*statistic, nullptr);
        return item;
    }
};

TEST_F(EquipmentRulesTest, BrokenOrTooDemandingWeaponsAreNotEquipped)
{
    const int32_t index = AddMember(0, 10);
    CAgentInventory holder;
    holder.Attach(index);
    CItemStatistic* statistic = nullptr;
    ObjectSemantics sword = NewSword(&statistic);
    ASSERT_NE(statistic, nullptr);
    statistic->currentShape = 0;
    EXPECT_EQ(holder.AddItem(kWeaponSlot, 7, sword, true, false), kHolderRefused) << "broken";
    statistic->currentShape = 3;
    statistic->minStrength = 11;
    EXPECT_EQ(holder.AddItem(kWeaponSlot, 7, sword, true, false), kHolderRefused) << "too weak";
    statistic->minStrength = 10;
    EXPECT_EQ(holder.AddItem(kWeaponSlot, 7, sword, true, false), kHolderAccepted);
    EXPECT_EQ(AgentAt(index).m_equipment[kWeaponSlot], statistic);
    EXPECT_EQ(Member(index).WeaponSound, 7);
    EXPECT_FALSE(AgentAt(index).StateFlags & SF_HoldsItem) << "a melee weapon";
    EXPECT_EQ(holder.RemoveItem(kWeaponSlot, 7, sword), kHolderAccepted);
    EXPECT_EQ(AgentAt(index).m_equipment[kWeaponSlot], nullptr);
    EXPECT_EQ(Member(index).WeaponSound, -1);
    // A clothed figure (drawn from a key image) is redrawn for a visible slot.
    ASSERT_TRUE(WriteSampleHeroes("."));
    ASSERT_TRUE(SetAgentKeyImage(AgentAt(index), "static\\heroes\\warm"));
    EXPECT_EQ(holder.AddItem(kWeaponSlot, 7, sword, true, false), kHolderLookChanged);
    EXPECT_EQ(holder.RemoveItem(kWeaponSlot, 7, sword), kHolderLookChanged);
    DropAgentKeyImage(AgentAt(index));
}

// Whether a member may use an item reads its attributes as the character
// rules derive them now (a boost since the last recompute counts), stamina
// as maximum stamina.
TEST_F(EquipmentRulesTest, MayUseComparesTheAttributesOfNowWithMaximumStamina)
{
    const int32_t index = AddMember(0, 10);
    CAgent& member = AgentAt(index);
    auto& character = static_cast<CCharacterStatistics&>(*member.m_statistics);
    character.BaseMaxStamina = character.MaxStamina = 8;
    character.Stamina = 2;
    CItemStatistic* statistic = nullptr;
    const ObjectSemantics sword = NewSword(&statistic);
    ASSERT_NE(statistic, nullptr);
    statistic->minStrength = 14;
    EXPECT_FALSE(member.CanEquip(sword));
    character.AddBoost(kBoostStrength, 4, -1, nullptr);
    EXPECT_TRUE(member.CanEquip(sword)) << "the strength boost counts";
    statistic->minStamina = 8;
    EXPECT_TRUE(member.CanEquip(sword)) << "maximum stamina, not the 2 left";
    statistic->minStamina = 9;
    EXPECT_FALSE(member.CanEquip(sword));
}

// After a load the listed agents' inventories give their equipment, weight
// and overload again; agents behind the list are left as they are.
TEST_F(EquipmentRulesTest, LoadedListedAgentsTakeTheirEquipmentAndWeight)
{
    const int32_t member = AddMember(0, 0);
    const int32_t later = AddMember(1, 0);
    CItemStatistic* worn = nullptr;
    CItemStatistic* laterWorn = nullptr;
    Put(0, 7, NewSword(&worn), kWeaponSlot);
    Put(1, 7, NewSword(&laterWorn), kWeaponSlot);
    for (const int32_t index : {member, later}) {
        AgentAt(index).m_equipment[kWeaponSlot] = nullptr;
        AgentAt(index).ClassValues.CurrentWeight = 99999;
        AgentAt(index).StateFlags |= SF_Overloaded;
    }
    m_agents.ListAgentCount = member;

    EquipLoadedAgents(m_agents);
    CAgentInventory holder;
    holder.Attach(member);
    EXPECT_EQ(AgentAt(member).m_equipment[kWeaponSlot], worn);
    EXPECT_EQ(AgentAt(member).ClassValues.CurrentWeight, holder.GetWeight());
    EXPECT_FALSE(AgentAt(member).StateFlags & SF_Overloaded);
    EXPECT_EQ(AgentAt(later).m_equipment[kWeaponSlot], nullptr);
    EXPECT_EQ(AgentAt(later).ClassValues.CurrentWeight, 99999);
    EXPECT_TRUE(AgentAt(later).StateFlags & SF_Overloaded);
}

// Agents outside the party wear what is equipped in their inventories too.
TEST_F(EquipmentRulesTest, LoadedListedAgentsOutsideThePartyTakeTheirEquipment)
{
    const int32_t guard = AddPlainAgent(0);
    CItemStatistic* worn = nullptr;
    const ObjectSemantics sword = NewSword(&worn);
    Put(0, 7, sword, kWeaponSlot);
    m_agents.ListAgentCount = 1;
    EquipLoadedAgents(m_agents);
    EXPECT_EQ(AgentAt(guard).m_equipment[kWeaponSlot], worn);
    EXPECT_EQ(AgentAt(guard).m_worn[kWeaponSlot].mask, sword.mask);
}

// After both passes of the agent list every listed agent wears the first
// item of each equipment slot of its inventory (index + 1 of list 0).
TEST_F(EquipmentRulesTest, ListedAgentsAreEquippedFromTheirInventories)
{
    std::filesystem::create_directories("dat");
    WriteTextFile("animidx.dat", "character man\nanimation still 9 100\n");
    CCharIndex characters;
    ASSERT_TRUE(characters.Load("animidx.dat"));
    g_CharIndex = &characters;
    WriteTextFile("dat/npclist.dat", "new class Guard\nset animation name man\nhas action still\nend class\n"
                                     "new npc Bert from Guard\nend npc\n"
                                     "new npc Ida from Guard\nend npc\n");
    CItemStatistic* first = nullptr;
    CItemStatistic* second = nullptr;
    Put(1, 2, Semantics({{kSemValue, 4}}));
    Put(1, 7, NewSword(&first), kWeaponSlot);
    Put(1, 7, NewSword(&second), kWeaponSlot);
    const FatalResult read = CatchFatal([&] { m_agents.readnpclist("dat\\npclist.dat"); });
    g_CharIndex = nullptr;
    ASSERT_FALSE(read.raised) << read.text;
    ASSERT_EQ(m_agents.Count(), 2);
    const CAgent& bert = AgentAt(0);
    EXPECT_EQ(bert.Inventory, 1);
    EXPECT_EQ(bert.m_equipment[kWeaponSlot], first) << "the first entry of the slot";
    EXPECT_EQ(bert.m_equipment[0], nullptr);
    EXPECT_EQ(AgentAt(1).m_equipment[kWeaponSlot], nullptr) << "Ida's inventory holds nothing";
    const std::vector<int32_t> added = {int32_t(EItemEvent::ItemAdded), 0, 7, 0, 0};
    EXPECT_EQ(std::count(Recorded().events.begin(), Recorded().events.end(), added), 1);
}

TEST_F(EquipmentRulesTest, EquipmentIsRebuiltFromTheEquippedEntriesAndMerchantsRepair)
{
    const int32_t member = AddMember(0);
    const int32_t merchant = AddPlainAgent(1);
    CItemStatistic* worn = nullptr;
    Put(0, 7, NewSword(&worn), kWeaponSlot);
    Put(0, 2, Semantics({{kSemValue, 4}}));
    CAgentInventory holder;
    holder.Attach(member);
    holder.RecomputeEquipment();
    EXPECT_EQ(AgentAt(member).m_equipment[kWeaponSlot], worn);
    EXPECT_EQ(AgentAt(member).m_equipment[0], nullptr);

    CItemStatistic* sold = nullptr;
    Put(1, 7, NewSword(&sold));
    sold->maxShape = 9;
    sold->currentShape = 1;
    worn->maxShape = 9;
    worn->currentShape = 1;
    CAgentInventory shop;
    shop.Attach(merchant);
    shop.RepairAll();
    shop.IdentifyAll();
    EXPECT_EQ(sold->currentShape, 9);
    EXPECT_EQ(sold->identified, 1);
    holder.RepairAll();
    EXPECT_EQ(worn->currentShape, 1) << "party members are not served";
}


// The skill set's hero in the tests of worn skill bonuses.
CStatistics* s_bonusHero = nullptr;

// A member of the party puts on and takes off an amulet whose statistic
// carries two Bow bonuses and one Rangersight bonus, through the message
// layer as a pick-up and a use of the worn item do.
class SkillBonusEquipTest : public EquipmentRulesTest {
protected:
    void SetUp() override
    {
        EquipmentRulesTest::SetUp();
        g_ItemLinkManager.Clear();
        GetItemStatisticTable().Clear();
        WriteTextFile("itemstat/itemlink.dat", "set link item \"Ranger amulet\" handle 0\n");
        WriteTextFile("itemstat/itemstat.txt",
                      "begin enemies end enemies begin spells end spells "
                      "begin skills \"Bow\" \"Rangersight\" end skills begin visuals end visuals "
                      "begin item name \"Ranger amulet\" maxshape 5 currentshape 5 "
                      "begin skill skill \"Bow\" begin modifier end modifier end skill "
                      "begin skill skill \"Bow\" begin modifier end modifier end skill "
                      "begin skill skill \"Rangersight\" begin modifier end modifier end skill end item\n");
        ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
        std::filesystem::create_directories("dat");
        WriteTextFile("dat/props.dat", "skilllist RangersightBoost list 2,1,1,1,1\n");
        g_PropertyLists.Reset();
        AddEverySkill(m_skills);
        for (int32_t id = 1; id <= kSkillCount; ++id)
            m_skills.GetSkill(id)->code = id;
        g_SkillSet = &m_skills;
        m_member = AddMember(0, 10);
        m_party.AddMember(m_member);
        g_PartyManager = &m_party;
        m_party.SelectMember(m_member, 1);
        s_bonusHero = AgentAt(m_member).m_statistics.get();
        g_SkillHooks.heroStatistics = []() { return s_bonusHero; };
        SetObjectSemantic(m_amulet, kSemItemClass, 0);
        SetObjectSemantic(m_amulet, kSemSlot, kAmuletSlot);
        m_statistic = g_ItemLinkManager.GetStatistic(m_amulet, true);
        ASSERT_NE(m_statistic, nullptr);
    }
    void TearDown() override
    {
        s_bonusHero = nullptr;
        g_SkillSet = nullptr;
        g_PartyManager = nullptr;
        g_PropertyLists.Reset();
        EquipmentRulesTest::TearDown();
    }

    // Picked up: the amulet goes to its free slot.
    void PutOn()
    {
        TEquipRequest request;
        request.parent = 2;
        request.semantics = m_amulet;
        AgentAt(m_member).EquipItem(request);
        RunQueue();
    }
    // The worn amulet used: taken off and laid into the inventory.
    void TakeOff()
    {
        const std::vector<TInventoryItem> items = Items(0);
        int32_t entry = 0;
        while (entry < int32_t(items.size()) && items[size_t(entry)].slot != kAmuletSlot)
            ++entry;
        ASSERT_LT(entry, int32_t(items.size())) << "the amulet is not worn";
        g_MessageManager->UseInventoryItem(0, MakeInventoryId(0, 0), entry, m_member, 0, 0);
        RunQueue();
        RunQueue();
        ASSERT_EQ(AgentAt(m_member).m_equipment[kAmuletSlot], nullptr);
    }
    // The member's statistics and the skill set, in the order of a save.
    void SaveGame(const char* path)
    {
        FILE* file = std::fopen(path, "wb");
        ASSERT_NE(file, nullptr);
        TSaveStream stream;
        stream.SetFile(file);
        Character().Save(stream);
        m_skills.Save(stream);
        std::fclose(file);
    }
    // A load as the save manager runs it: the agents block, whose equipment
    // recompute waits for the skills, then the Skills block, then the
    // party's recompute against the loaded set.
    void LoadGame(const char* path)
    {
        FILE* file = std::fopen(path, "rb");
        ASSERT_NE(file, nullptr);
        TSaveStream stream;
        stream.SetFile(file);
        {
            CSkillBonusHold agentsFirst;
            auto loaded = std::make_unique<CCharacterStatistics>();
            loaded->Load(stream);
            AgentAt(m_member).m_statistics = std::move(loaded);
            s_bonusHero = AgentAt(m_member).m_statistics.get();
            for (CItemStatistic*& worn : AgentAt(m_member).m_equipment)
                worn = nullptr;
            m_agents.ListAgentCount = m_member;
            EquipLoadedAgents(m_agents);
            m_bowBeforeSkills = Bow().level;
            m_skills.Load(stream);
        }
        std::fclose(file);
        RecomputeAgentsPartyEquipment();
    }
    CSkill& Bow() { return *m_skills.GetSkill(SkillIdOfName("Bow")); }
    CSkill& Rangersight() { return *m_skills.GetSkill(SkillIdOfName("Rangersight")); }
    CCharacterStatistics& Character()
    {
        return static_cast<CCharacterStatistics&>(*AgentAt(m_member).m_statistics);
    }

    static constexpr int32_t kAmuletSlot = 1;
    // Bow's level as the agents block left it.
    int32_t m_bowBeforeSkills = -1;
    CSkillSet m_skills;
    CPartyManager m_party;
    int32_t m_member = -1;
    ObjectSemantics m_amulet{};
    CItemStatistic* m_statistic = nullptr;
};

TEST_F(SkillBonusEquipTest, WearingTeachesTheBonusSkillsAndTakingOffForgetsThem)
{
    const int32_t sight = Character().BaseSight;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        PutOn();
        ASSERT_EQ(AgentAt(m_member).m_equipment[kAmuletSlot], m_statistic);
        EXPECT_EQ(Bow().learnt, 1);
        EXPECT_EQ(Bow().level, 20) << "two bonuses: taught, then one step";
        EXPECT_EQ(Rangersight().learnt, 1);
        EXPECT_EQ(Rangersight().level, 0);
        EXPECT_EQ(Character().BaseSight, sight + 2) << "Rangersight's first step";
        EXPECT_EQ(Character().Sight, sight + 2);
        TakeOff();
        EXPECT_EQ(Bow().learnt, 0);
        EXPECT_EQ(Rangersight().learnt, 0);
        EXPECT_EQ(Character().BaseSight, sight);
        EXPECT_EQ(Character().Sight, sight);
        EXPECT_EQ(m_skills.groupLearntCounts[size_t(Bow().group)], 0);
    }
}

// A skill the player learnt keeps its level under the bonuses: at level 0
// it is not forgotten when the amulet comes off.
TEST_F(SkillBonusEquipTest, ALearntSkillComesBackToItsOwnLevel)
{
    for (const int32_t own : {0, 20}) {
        SCOPED_TRACE(own);
        LearnSkillAt(Bow(), own);
        PutOn();
        EXPECT_EQ(Bow().level, own + 40);
        TakeOff();
        EXPECT_EQ(Bow().learnt, 1);
        EXPECT_EQ(Bow().level, own);
    }
}

// An amulet that breaks while worn gives its bonuses back; taking it off
// then takes nothing more.
TEST_F(SkillBonusEquipTest, ABrokenAmuletGivesItsBonusesBackOnce)
{
    LearnSkillAt(Bow(), 20);
    PutOn();
    EXPECT_EQ(Bow().level, 60);
    m_statistic->currentShape = 0;
    AgentAt(m_member).RecomputeStatistics();
    EXPECT_EQ(Bow().level, 20);
    EXPECT_EQ(Rangersight().learnt, 0);
    EXPECT_EQ(Character().SkillBonusWithdrawn[kAmuletSlot], 1);
    TakeOff();
    EXPECT_EQ(Bow().learnt, 1);
    EXPECT_EQ(Bow().level, 20) << "not taken twice";
    EXPECT_EQ(Character().SkillBonusWithdrawn[kAmuletSlot], 0);
    // Repaired and worn again, it counts again.
    m_statistic->currentShape = 5;
    PutOn();
    EXPECT_EQ(Bow().level, 60);
    EXPECT_EQ(Rangersight().learnt, 1);
}

// A save holds the levels with the bonuses in them; a load rebuilds the
// equipment without giving them again, and taking the amulet off afterwards
// gives back the levels from before it was put on.
TEST_F(SkillBonusEquipTest, ASaveAndALoadNeitherDoubleNorLoseTheBonuses)
{
    LearnSkillAt(Bow(), 20);
    const CCharacterStatistics before = Character();
    PutOn();
    {
        FILE* file = std::fopen("game.sav", "wb");
        ASSERT_NE(file, nullptr);
        TSaveStream stream;
        stream.SetFile(file);
        Character().Save(stream);
        m_skills.Save(stream);
        std::fclose(file);
    }
    {
        FILE* file = std::fopen("game.sav", "rb");
        ASSERT_NE(file, nullptr);
        TSaveStream stream;
        stream.SetFile(file);
        auto loaded = std::make_unique<CCharacterStatistics>();
        loaded->Load(stream);
        AgentAt(m_member).m_statistics = std::move(loaded);
        s_bonusHero = AgentAt(m_member).m_statistics.get();
        m_skills.Load(stream);
        std::fclose(file);
    }
    for (CItemStatistic*& worn : AgentAt(m_member).m_equipment)
        worn = nullptr;
    m_agents.ListAgentCount = m_member;
    EquipLoadedAgents(m_agents);
    ASSERT_EQ(AgentAt(m_member).m_equipment[kAmuletSlot], m_statistic);
    EXPECT_EQ(Bow().level, 60) << "not given a second time";
    EXPECT_EQ(Rangersight().learnt, 1);
    EXPECT_EQ(Character().BaseSight, before.BaseSight + 2);
    TakeOff();
    EXPECT_EQ(Bow().learnt, 1);
    EXPECT_EQ(Bow().level, 20);
    EXPECT_EQ(Rangersight().learnt, 0);
    EXPECT_EQ(Character().BaseSight, before.BaseSight);
    EXPECT_EQ(Character().Sight, before.Sight);
}

// Bow's own level under the amulet's two Bow bonuses: near the top a bonus
// adds less than a full step, and taking the amulet off takes back exactly
// what was added, cycle after cycle.
TEST_F(SkillBonusEquipTest, TakingOffReturnsTheOwnLevelAlsoNearTheTop)
{
    const struct {
        int32_t own;
        int32_t worn;
    } cases[] = {{0, 40}, {20, 60}, {59, 99}, {60, 99}, {79, 99}, {80, 99}, {99, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        LearnSkillAt(Bow(), c.own);
        for (int cycle = 0; cycle < 2; ++cycle) {
            PutOn();
            EXPECT_EQ(Bow().level, c.worn);
            TakeOff();
            EXPECT_EQ(Bow().learnt, 1);
            EXPECT_EQ(Bow().level, c.own);
            EXPECT_EQ(Rangersight().learnt, 0);
        }
    }
}

// The agent list equips the hero before the skill set is made: the worn
// amulet gives its bonuses once the set comes, and only once, so taking it
// off does not lower the skill the player learnt.
TEST_F(SkillBonusEquipTest, ItemsWornBeforeTheSkillSetGiveTheirBonusesWhenItComes)
{
    LearnSkillAt(Bow(), 40);
    g_SkillSet = nullptr;
    PutOn();
    ASSERT_EQ(AgentAt(m_member).m_equipment[kAmuletSlot], m_statistic);
    EXPECT_EQ(Bow().level, 40) << "no set to give to";
    EXPECT_EQ(Character().SkillBonusGiven[kAmuletSlot], CCharacterStatistics::kSkillBonusNothingGiven);
    g_SkillSet = &m_skills;
    for (int call = 0; call < 2; ++call) {
        GivePartyWornSkillBonuses();
        EXPECT_EQ(Bow().level, 80) << "given once";
        EXPECT_EQ(Rangersight().learnt, 1);
    }
    TakeOff();
    EXPECT_EQ(Bow().learnt, 1);
    EXPECT_EQ(Bow().level, 40);
    EXPECT_EQ(Rangersight().learnt, 0);
}

// An agent that wears the amulet before it joins the party gives the
// bonuses as it joins; taking the amulet off takes them back.
TEST_F(SkillBonusEquipTest, AnAgentJoiningWithTheAmuletOnGivesItsBonuses)
{
    auto recruit = std::make_unique<CPartyMember>();
    recruit->Inventory = 1;
    recruit->InventoryList = 0;
    auto statistics = std::make_unique<CCharacterStatistics>();
    statistics->Strength = statistics->BaseStrength = 10;
    recruit->m_statistics = std::move(statistics);
    const int32_t index = m_agents.AddAgent(std::move(recruit));
    Put(1, 7, m_amulet, kAmuletSlot);
    CAgentInventory holder;
    holder.Attach(index);
    holder.EquipFromInventory();
    ASSERT_EQ(AgentAt(index).m_equipment[kAmuletSlot], m_statistic);
    EXPECT_EQ(Bow().learnt, 0) << "not the party's yet";
    m_agents.AddToParty(index);
    EXPECT_EQ(Bow().learnt, 1);
    EXPECT_EQ(Bow().level, 20);
    EXPECT_EQ(Rangersight().learnt, 1);
    holder.RemoveItem(kAmuletSlot, 7, m_amulet);
    EXPECT_EQ(Bow().learnt, 0);
    EXPECT_EQ(Rangersight().learnt, 0);
}

// What a bonus near the top added is saved with the member and taken back
// after a load.
TEST_F(SkillBonusEquipTest, AShortBonusIsTakenBackExactlyAfterALoad)
{
    LearnSkillAt(Bow(), 80);
    PutOn();
    ASSERT_EQ(Bow().level, 99);
    const int32_t given = Character().SkillBonusGiven[kAmuletSlot];
    EXPECT_NE(given, 0) << "the record holds the short step";
    SaveGame("short.sav");
    LoadGame("short.sav");
    EXPECT_EQ(Character().SkillBonusGiven[kAmuletSlot], given);
    EXPECT_EQ(Bow().level, 99) << "not given a second time";
    TakeOff();
    EXPECT_EQ(Bow().level, 80);
}

// A save taken while the amulet was broken holds its bonuses withdrawn. The
// load reads the agents before the skills: their recompute waits for the
// loaded set, so the game's set from before the load is left alone and the
// amulet, mended since, gives its bonuses to the loaded one.
TEST_F(SkillBonusEquipTest, ALoadSettlesWithdrawnBonusesAgainstTheLoadedSkills)
{
    LearnSkillAt(Bow(), 20);
    PutOn();
    m_statistic->currentShape = 0;
    AgentAt(m_member).RecomputeStatistics();
    ASSERT_EQ(Bow().level, 20);
    ASSERT_EQ(Character().SkillBonusWithdrawn[kAmuletSlot], 1);
    SaveGame("broken.sav");
    // The game before the load: Bow at 40 by the player's hand.
    LearnSkillAt(Bow(), 40);
    m_statistic->currentShape = 5;
    LoadGame("broken.sav");
    EXPECT_EQ(m_bowBeforeSkills, 40) << "the set before the load is not touched";
    EXPECT_EQ(Character().SkillBonusWithdrawn[kAmuletSlot], 0);
    EXPECT_EQ(Bow().level, 60) << "given to the loaded set";
    EXPECT_EQ(Rangersight().learnt, 1);
    TakeOff();
    EXPECT_EQ(Bow().learnt, 1);
    EXPECT_EQ(Bow().level, 20);
    EXPECT_EQ(Rangersight().learnt, 0);
}

} // namespace
