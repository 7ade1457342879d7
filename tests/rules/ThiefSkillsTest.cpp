/*
 * Checks how the lock-pick, weapon-poison and booby-trap skills use up inventory items and what
 * they do when the last one is gone. SetUp fills a small object world, writes the property lists
 * the skills read, and points the global hooks at s_thiefLog, where speech, floating text, the
 * armed skill and placed traps can be read back. The lists are indexed by skill level / 20, so
 * level 40 takes the third value. Items are given and counted through the same hero inventory that
 * the skills reach by their hook.
 */
#include "objects/InventoryTestSupport.h"
#include "rules/SkillBar.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "rules/ThiefSkills.h"
#include "world/PropertyLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Item classes of the fixture.
constexpr int32_t kLockPick = 1;
constexpr int32_t kWeakPoison = 2;
constexpr int32_t kStrongPoison = 3;
constexpr int32_t kMine = 4;
constexpr int32_t kSword = 5;
constexpr int32_t kHeroInventory = 1;

struct ThiefLog {
    std::vector<std::string> said;
    std::vector<std::string> floated;
    std::vector<std::vector<int32_t>> traps;
    std::vector<int32_t> slotFirstPictures;
    int32_t armedSkill = -1;
};
// Global because the hook lambdas capture nothing. SetUp empties it, so no entry carries over to
// the next test.
ThiefLog s_thiefLog;

// A bar that keeps only its pages, installed while it lives.
struct RecordingBarForTraps : CSkillBarControl {
    // The destructor sets the global to null and does not restore an earlier bar, so two of these
    // must not be nested.
    RecordingBarForTraps() { g_SkillBar = this; }
    ~RecordingBarForTraps() override { g_SkillBar = nullptr; }
    bool HasButton(int32_t) const override { return false; }
    void AddButton(int32_t, const TSkillButtonLook[4], const char*, int32_t) override {}
    void PlaceButton(int32_t, int32_t, int32_t) override {}
    void SetButtonCount(int32_t, int32_t) override {}
    void SetTooltip(int32_t, const char*) override {}
    void RemoveButton(int32_t) override {}
    // The count comes first because operator[] would insert a 0 for a page never set, where -1 is
    // the answer.
    int32_t PageValue(int32_t page) override { return pages.count(page) ? pages[page] : -1; }
    void SetPageValue(int32_t page, int32_t value) override { pages[page] = value; }
    int32_t ScreenWidth() const override { return 640; }
    int32_t ScreenHeight() const override { return 480; }
    std::map<int32_t, int32_t> pages;
};

class ThiefSkillsTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        s_thiefLog = {};
        ObjectSemantics poison = Semantics({{17, 17}});
        TypeSetup weak;
        // Semantic 0 is the strength of a poison. The strong one's 150 lies above the 99 that a
        // poison record can hold.
        weak.defaults = Semantics({{0, 30}});
        TypeSetup strong;
        strong.defaults = Semantics({{0, 150}});
        Start(8, {{kWeakPoison, weak}, {kStrongPoison, strong}});
        List(0).CreateInventory();
        g_ObjectManager = m_objects.get();
        std::filesystem::create_directories("dat");
        // Each skilllist gives one value per step of 20 levels. AmountOfTrailBombs is a plain
        // list, and its first entry is used at level 80 too.
        WriteTextFile("dat/props.dat", "skilllist ThiefPoisonPerWeapon list 3,4,5,6,7\n"
                                       "skilllist BoobyTrapLevel list 1,2,3,4,5\n"
                                       "skilllist SpiderMineDamage list 10,20,30,40,50\n"
                                       "skilllist TrailBombDamage list 5,6,7,8,9\n"
                                       "skilllist ScorpionHitpoints list 40,50,60,70,80\n"
                                       "list AmountOfTrailBombs\nentry 4\nentry 9\n");
        // Comes after the file is written, so that lists read earlier cannot stand in for it.
        g_PropertyLists.Reset();
        TSkillHooks& h = g_SkillHooks;
        h.heroInventory = [] { return g_InventoryManagers[0]->GetInventory(kHeroInventory); };
        h.pendingSpell = [] { return -1; };
        h.armedSkill = [] { return s_thiefLog.armedSkill; };
        h.setArmedSkill = [](int32_t code) { s_thiefLog.armedSkill = code; };
        h.say = [](const char* text) { s_thiefLog.said.push_back(text); };
        h.floatText = [](const char* text) { s_thiefLog.floated.push_back(text); };
        h.setSlotIcon = [](int32_t, const int32_t pictures[4], int32_t) {
            s_thiefLog.slotFirstPictures.push_back(pictures[0]);
        };
        g_SkillAgentHooks.placeTrap = [](int32_t kind, int32_t damage, int32_t level, int32_t count, int32_t hp) {
            s_thiefLog.traps.push_back({kind, damage, level, count, hp});
        };
        m_poison = poison;
    }
    void TearDown() override
    {
        // The globals are cleared before the base class tears down, because g_ObjectManager only
        // borrows m_objects.
        g_PropertyLists.Reset();
        g_ObjectManager = nullptr;
        InventoryTest::TearDown();
    }
    // Items of a class put into the hero's inventory.
    void Give(int32_t type, int32_t count, const ObjectSemantics& semantics = {}, int32_t slot = -1)
    {
        // Each GetInventory is paired with a ReleaseInventory. Its flag is true here, where the
        // contents changed, and false in Count, which only reads.
        TInventory* inventory = List(0).GetInventory(kHeroInventory);
        for (int32_t n = 0; n < count; ++n)
            inventory->AddItem(0, 0, type, semantics, slot, 0, true);
        ReleaseInventory(inventory, true);
    }
    int32_t Count(int32_t type)
    {
        TInventory* inventory = List(0).GetInventory(kHeroInventory);
        const int32_t count = inventory->CountItemsOfType(type);
        ReleaseInventory(inventory, false);
        return count;
    }
    static std::string Text(int32_t id) { return SkillText(id); }

    CHookSnapshot m_skillHooks;
    ObjectSemantics m_poison{};
};

TEST_F(ThiefSkillsTest, TheLastLockPickIsUsedAndTheArmedSkillCleared)
{
    CLockpickSkill lockpick;
    lockpick.code = 30;
    // HasLockPick needs two things: a class chosen in lockPickItem and at least one item of that
    // class in the inventory.
    EXPECT_EQ(lockpick.HasLockPick(), 0) << "no lock-pick item chosen";
    lockpick.lockPickItem = kLockPick;
    EXPECT_EQ(lockpick.HasLockPick(), 0) << "none in the inventory";
    lockpick.Use();
    EXPECT_EQ(s_thiefLog.said, std::vector<std::string>{Text(482)});
    Give(kLockPick, 1);
    EXPECT_EQ(lockpick.HasLockPick(), 1);
    EXPECT_EQ(lockpick.UseLockPick(), 1);
    EXPECT_EQ(Count(kLockPick), 0);
    EXPECT_EQ(s_thiefLog.slotFirstPictures.back(), 785);
    EXPECT_EQ(s_thiefLog.armedSkill, -1);
    // With none left the call fails, forgets the chosen class and speaks, so a later use has to
    // choose a lock pick again.
    EXPECT_EQ(lockpick.UseLockPick(), 0);
    EXPECT_EQ(lockpick.lockPickItem, -1);
    EXPECT_EQ(s_thiefLog.said.back(), Text(480));
}

TEST_F(ThiefSkillsTest, PoisonsRefillTheirWeaponsRecordAndReuseAnExhaustedOne)
{
    CPoisonWeaponSkill skill;
    skill.code = 17;
    skill.level = 40;
    EXPECT_EQ(skill.CanArm(), 0);
    EXPECT_EQ(s_thiefLog.said.back(), Text(467)) << "no poison";
    Give(kWeakPoison, 1, m_poison);
    Give(kStrongPoison, 3, m_poison);
    // CanArm does more than answer: it picks the poison to use and arms the skill.
    EXPECT_EQ(skill.CanArm(), 1);
    EXPECT_EQ(skill.poisonItem, kStrongPoison) << "the last poison found";
    EXPECT_EQ(s_thiefLog.armedSkill, 17);
    // The weapon is looked for before a poison is taken, so a failed use costs nothing.
    skill.Use();
    EXPECT_EQ(s_thiefLog.said.back(), Text(463)) << "no weapon to poison";
    EXPECT_EQ(Count(kStrongPoison), 3) << "nothing is consumed then";
    Give(kSword, 1, Semantics({{20, 61}}), 3);
    skill.Use();
    ASSERT_EQ(skill.poisonRecords.size(), 1u);
    EXPECT_EQ(skill.poisonRecords[0].charges, 5) << "ThiefPoisonPerWeapon at step 2";
    EXPECT_EQ(skill.poisonRecords[0].weaponClass, 61);
    EXPECT_EQ(skill.poisonRecords[0].strength, 99) << "a strength of 150 is stored as 99";
    EXPECT_EQ(s_thiefLog.floated.back(), Text(466));
    // Lowered to 1 to show that a refill sets the charges to 5 and does not add to them, which
    // would give 6.
    skill.poisonRecords[0].charges = 1;
    skill.Use();
    EXPECT_EQ(skill.poisonRecords.size(), 1u) << "the same weapon refills its record";
    EXPECT_EQ(skill.poisonRecords[0].charges, 5);
    EXPECT_EQ(s_thiefLog.floated.back(), Text(465));
    int32_t strength = 0;
    // Spends one charge, 5 to 4, and hands back the strength; GetWeaponPoison below reads the same
    // record without spending.
    EXPECT_EQ(skill.UsePoisonCharge(&strength), 1);
    EXPECT_EQ(strength, 99);
    EXPECT_EQ(skill.poisonRecords[0].charges, 4);
    int32_t charges = 0;
    skill.GetWeaponPoison(&strength, &charges, -1);
    EXPECT_EQ(charges, 4);
    // Two exhausted records: a third weapon takes the later one.
    skill.poisonRecords = {{0, 1, 5}, {0, 2, 5}, {3, 3, 5}};
    // Weapon class 61 has no record now, so exhausted record 1 is overwritten and the list stays
    // at three. This use also takes the last of the three strong poisons, after the two successful
    // uses above. The weak poison still in the inventory is not chosen in its place.
    skill.Use();
    ASSERT_EQ(skill.poisonRecords.size(), 3u);
    EXPECT_EQ(skill.poisonRecords[1].weaponClass, 61);
    EXPECT_EQ(skill.poisonRecords[0].weaponClass, 1);
    EXPECT_EQ(skill.poisonItem, -1) << "the last poison is used up";
    EXPECT_EQ(s_thiefLog.armedSkill, -1);
}

TEST_F(ThiefSkillsTest, SettingTheLastTrapAsksForANewOne)
{
    // Declared before the skill so that it outlives it; showing the trap page goes through
    // g_SkillBar.
    RecordingBarForTraps bar;
    CBoobyTrapSkill skill;
    skill.code = 40;
    skill.level = 20;
    skill.Use(1, kMine);
    EXPECT_EQ(skill.trapKind, 1);
    EXPECT_EQ(s_thiefLog.armedSkill, 40);
    EXPECT_TRUE(s_thiefLog.traps.empty()) << "choosing a trap arms it";
    skill.Use();
    EXPECT_EQ(s_thiefLog.said.back(), Text(459)) << "no trap item";
    EXPECT_EQ(skill.trapKind, 1) << "the kind stays";
    skill.trapItem = kMine;
    // Two items, so the first placement leaves one and keeps the kind, and the second empties the
    // stock and clears it.
    Give(kMine, 2);
    skill.Use();
    // The row is kind, damage, level, count and hit points. Level 20 is step 1, the second entry
    // of each list: damage 20 and trap level 2.
    EXPECT_EQ(s_thiefLog.traps.back(), (std::vector<int32_t>{1, 20, 2, 0, 0}));
    EXPECT_EQ(skill.trapKind, 1);
    skill.trapKind = 2;
    skill.level = 80;
    skill.Use();
    // Level 80 is step 4, the fifth entry: damage 9 and trap level 5.
    EXPECT_EQ(s_thiefLog.traps.back(), (std::vector<int32_t>{2, 9, 5, 4, 0})) << "the count ignores the level";
    EXPECT_EQ(skill.trapKind, 0) << "the last trap: the skill asks for a new one";
    EXPECT_EQ(bar.pages[kTrapPage], 1) << "the trap page is shown";
}

} // namespace
