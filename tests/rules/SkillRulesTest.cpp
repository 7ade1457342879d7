/*
 * Tests the skill set from its definition file to its save block: parsing, level and point rules,
 * item bonuses, the bar of buttons and the skill classes. The fixture installs recording hooks and
 * a recording bar and points g_SkillSet, g_SkillBar and s_skillHero at its own members. A change
 * made through the set thus runs on to the hero's statistics, the hooks and the buttons, where the
 * tests read it back. The tables come from dat/props.dat, which is written before g_PropertyLists
 * is reset.
 */
#include "core/Error.h"
#include "core/Hook.h"
#include "core/SaveStream.h"
#include "rules/OwnSkills.h"
#include "rules/SkillBar.h"
#include "rules/SkillCatalogue.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "rules/ThiefSkills.h"
#include "support/SkillSetSupport.h"
#include "support/TestSupport.h"
#include "world/PropertyLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// A skill bar that keeps what the skills asked of it.
class RecordingSkillBar : public CSkillBarControl {
public:
    // The defaults describe a button that was added but not yet placed or counted.
    struct Button {
        int32_t x = 0, y = 0, count = 1, page = 0;
        std::string tooltip;
        TSkillButtonLook looks[4];
    };
    bool HasButton(int32_t key) const override { return buttons.count(key) != 0; }
    // Adding a key that already exists replaces its page, tooltip and looks but keeps its position
    // and count. A null tooltip is stored as an empty string.
    void AddButton(int32_t key, const TSkillButtonLook l[4], const char* tooltip, int32_t page) override
    {
        Button& b = buttons[key];
        b.page = page;
        b.tooltip = tooltip ? tooltip : "";
        std::copy(l, l + 4, b.looks);
    }
    // Like the count and tooltip setters, this goes through operator[], so a key that was not
    // added before comes into being here and HasButton then reports it.
    void PlaceButton(int32_t key, int32_t x, int32_t y) override
    {
        buttons[key].x = x;
        buttons[key].y = y;
    }
    void SetButtonCount(int32_t key, int32_t count) override { buttons[key].count = count; }
    void SetTooltip(int32_t key, const char* tooltip) override { buttons[key].tooltip = tooltip; }
    void RemoveButton(int32_t key) override { buttons.erase(key); }
    // A page that was never set answers -1, which differs from hidden (0) and shown (1). The
    // lookup by count keeps a mere question from creating an entry, which the tests on the size of
    // pages rely on.
    int32_t PageValue(int32_t page) override { return pages.count(page) ? pages[page] : -1; }
    void SetPageValue(int32_t page, int32_t value) override { pages[page] = value; }
    // The fixed 800 by 600 screen is what the expected button positions are worked out from.
    int32_t ScreenWidth() const override { return 800; }
    int32_t ScreenHeight() const override { return 600; }

    std::map<int32_t, Button> buttons;
    std::map<int32_t, int32_t> pages;
};

// Keys of both maps are spell types. A type missing from a map means the hook was not called for
// it, which some tests check with count. For the armed skill and the pending spell, -1 means none.
struct SkillLog {
    std::vector<std::string> calls;
    std::map<int32_t, int32_t> manaCosts;
    std::map<int32_t, int32_t> spellLevels;
    int32_t armedSkill = -1;
    int32_t pendingSpell = -1;
};
SkillLog s_skillLog;
CCharacterStatistics* s_skillHero = nullptr;

// Hooks that record the hero's side and answer from a statistics record.
void InstallRecordingSkillHooks()
{
    TSkillHooks& h = g_SkillHooks;
    h.heroStatistics = []() -> CStatistics* { return s_skillHero; };
    h.setHeroManaCost = [](int32_t type, int32_t cost) { s_skillLog.manaCosts[type] = cost; };
    h.setSpellLevel = [](int32_t type, int32_t level) { s_skillLog.spellLevels[type] = level; };
    // Arming a spell and arming a skill exclude each other: whichever hook runs last clears the
    // other's value.
    h.armSpell = [](int32_t type, int32_t) {
        s_skillLog.pendingSpell = type;
        s_skillLog.armedSkill = -1;
    };
    h.setArmedSkill = [](int32_t code) {
        s_skillLog.armedSkill = code;
        s_skillLog.pendingSpell = -1;
    };
    h.armedSkill = [] { return s_skillLog.armedSkill; };
    h.pendingSpell = [] { return s_skillLog.pendingSpell; };
    // Of the four pictures the log keeps the first, together with the number of frames.
    h.setSlotIcon = [](int32_t slot, const int32_t pictures[4], int32_t frames) {
        s_skillLog.calls.push_back("slot " + std::to_string(slot) + ": " + std::to_string(pictures[0]) + " x" +
                                   std::to_string(frames));
    };
    h.skillLearnt = [](const char* text) { s_skillLog.calls.push_back(std::string("learnt ") + text); };
}

class SkillRulesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The log is global and would otherwise carry the calls of the test before into this one.
        s_skillLog = {};
        s_skillHero = &m_hero;
        m_hero.Level = 1;
        InstallRecordingSkillHooks();
        g_SkillBar = &m_bar;
        g_SkillSet = &m_set;
        std::filesystem::create_directory("dat");
        // As with other skill lists, an entry belongs to a level step. These skills lend the sum
        // of the entries up to their step: Antimagic at level 20 lends 5 + 10 = 15.
        WriteTextFile("dat/props.dat", "skilllist AntimagicBoost list 5,10,15,20,25\n"
                                       "skilllist RangersightBoost list 2,1,1,1,1\n"
                                       "skilllist IncreasedRangeBoost list 1,1,2,2,3\n");
        g_PropertyLists.Reset();
    }
    void TearDown() override
    {
        // The globals point at members of the fixture, so they are cleared before those members
        // are destroyed.
        g_SkillSet = nullptr;
        g_SkillBar = nullptr;
        s_skillHero = nullptr;
        g_PropertyLists.Reset();
    }
    // A skill of the set by name, with its place in the bar.
    CSkill& Add(const char* name, int32_t group, int32_t position)
    {
        // AddSkillByName gives the entry's place in the set, which must not be negative before
        // SkillAt is used with it. Tests hold the returned reference over later calls of Add, so
        // skills must stay where they are in memory while the set grows.
        const int32_t entry = m_set.AddSkillByName(name);
        EXPECT_GE(entry, 0) << name;
        CSkill& skill = *m_set.SkillAt(entry);
        // Adding a skill by name does not fill its displayed name, so it is set here.
        skill.name = name;
        skill.group = group;
        skill.position = position;
        // A group owns twelve codes: group 3, position 2 gives 3 × 12 + 2 = 38. The order matters
        // no further, as the code is not updated when a test changes the group later.
        skill.code = group * 12 + position;
        return skill;
    }

    TempDir m_dir;
    CHookSnapshot m_hooks;
    CCharacterStatistics m_hero;
    RecordingSkillBar m_bar;
    CSkillSet m_set;
};

// ---- The definition and texts files

const char* const kSkillDefinitions =
    "{ the game's skills }\n"
    "passive\n"
    "NEW SKILL Sword\n"
    "icons 10,11,12,13,4\n"
    "name \"\\rXSword \\rAfighting\"\n"
    "general description \"Strike hard with a blade: every level of the sword skill raises the chance to hit and "
    "lowers the time between blows.\"\n"
    "grouping 2,5\n"
    "passive\n"
    "cost 7\n"
    "description level 1 \"Level one at \\rX$level$\"\n"
    "description level 6 \"No slot\"\n"
    "min level 3\n"
    "level step 2\n"
    "new skill Healing\n"
    "grouping 13,1\n"
    "requires Sword at level 40\n"
    "requires Swords at level 20\n"
    "requires sword at level\n"
    "new skill Healing\n"
    "name Again\n"
    "new skill Sword extra\n"
    "new skill Dancing\n"
    "grouping 0,0\n"
    "level step 9";

std::vector<std::string> s_refused;

TEST_F(SkillRulesTest, TheDefinitionFileGivesCodesGroupsRequirementsAndTexts)
{
    // The definitions mix upper and lower case keywords, a comment in braces, a line before the
    // first skill, a skill listed twice and a last line without a newline.
    WriteTextFile("dat/skills.dat", kSkillDefinitions);
    s_refused.clear();
    // Refused lines are reported through the debug print, so the hook collects them while the
    // constructor reads the file. The earlier hook goes back in before the first ASSERT, which
    // could leave the test early.
    const DebugPrintHook previous = SetDebugPrintHook([](const char* text) { s_refused.push_back(text); });
    CSkillSet set("dat\\skills.dat");
    SetDebugPrintHook(previous);
    ASSERT_EQ(set.SkillCount(), 3) << "Healing listed twice keeps its first entry";
    // Sorted by position: Dancing 0, Healing 1, Sword 5.
    const CSkill& dancing = *set.SkillAt(0);
    const CSkill& healing = *set.SkillAt(1);
    const CSkill& sword = *set.SkillAt(2);
    // Dancing is not in the catalogue, so it is kept as a plain skill with id 0 and index -1. For
    // a catalogue skill the index is the id less one.
    EXPECT_EQ(dancing.id, 0);
    EXPECT_EQ(dancing.index, -1);
    EXPECT_EQ(dancing.levelStep, 9) << "a last line without a newline keeps its last character";
    EXPECT_EQ(sword.id, 65);
    EXPECT_EQ(sword.name, "Sword fighting") << "colour codes are stripped";
    EXPECT_EQ((std::vector<int32_t>{sword.icon1, sword.icon2, sword.icon3, sword.icon4, sword.iconFrames}),
              (std::vector<int32_t>{10, 11, 12, 13, 4}));
    EXPECT_EQ(sword.group, 2);
    EXPECT_EQ(sword.position, 5);
    // 2 × 12 + 5 from the line "grouping 2,5".
    EXPECT_EQ(sword.code, 29);
    EXPECT_EQ(sword.passive, 1) << "a passive line before any skill is ignored, this one applies";
    EXPECT_EQ(dancing.passive, 0);
    EXPECT_EQ(sword.cost, 7);
    EXPECT_EQ(sword.minLevel, 3);
    EXPECT_EQ(sword.levelStep, 2);
    // The colour code goes, but the $level$ mark stays in the stored text.
    EXPECT_EQ(sword.descriptions[1], "Level one at $level$");
    // Index 0 holds the general description and 1 to 5 those of the levels. Level 6 is refused and
    // must not end up in the last entry.
    EXPECT_EQ(sword.descriptions[5], "");
    const std::string& general = sword.descriptions[0];
    ASSERT_NE(general.find('\n'), std::string::npos) << general;
    EXPECT_GT(general.find('\n'), 80u) << "wrapped at the first blank after 80 characters";
    EXPECT_EQ(healing.id, 10);
    EXPECT_EQ(healing.name, "") << "the second Healing's lines are refused with it";
    // Neither of those two lines is reported as refused either, as the list checked below holds
    // just two others.
    ASSERT_EQ(healing.RequirementCount(), 1) << "an unknown name and a line without its number add nothing";
    EXPECT_EQ(healing.requirements[0].skill, 65);
    EXPECT_EQ(healing.requirements[0].level, 40);
    EXPECT_EQ(set.GroupCount(), 14) << "the largest group 13 gives 14 groups";
    EXPECT_EQ(set.groupColumns.size(), 14u);
    // Group pages start at 10, so 14 groups take 10 to 23, and 24 is the page of the armed-skill
    // button: 15 pages in all.
    EXPECT_EQ(m_bar.pages.size(), 15u) << "pages 10 to 24 are hidden";
    EXPECT_EQ(m_bar.pages[24], 0);
    ASSERT_EQ(s_refused.size(), 2u);
    EXPECT_NE(s_refused[0].find("description level 6"), std::string::npos);
    EXPECT_NE(s_refused[1].find("new skill Healing"), std::string::npos);
}

// Positions outside the group's twelve codes and level rules past their
// bound are refused with their line; numbers past the int32 range do not
// wrap into range.
TEST_F(SkillRulesTest, WildNumbersOfTheDefinitionFileAreRefused)
{
    // The first four lines are good and set the values that must still stand at the end. Cut to 32
    // bits, 4294967299 would become 3 and -4294967295 would become 1, both acceptable numbers, so
    // the range has to be checked before narrowing.
    WriteTextFile("dat/skills.dat", "new skill Sword\n"
                                    "grouping 1,2\n"
                                    "min level 4\n"
                                    "level step 3\n"
                                    "grouping 1,2147483647\n"
                                    "grouping 1,-1\n"
                                    "grouping 1,12\n"
                                    "grouping 2,4294967299\n"
                                    "min level 99999999999\n"
                                    "min level -10001\n"
                                    "level step 10001\n"
                                    "level step -4294967295\n");
    s_refused.clear();
    const DebugPrintHook previous = SetDebugPrintHook([](const char* text) { s_refused.push_back(text); });
    CSkillSet set("dat\\skills.dat");
    SetDebugPrintHook(previous);
    ASSERT_EQ(set.SkillCount(), 1);
    CSkill& sword = *set.SkillAt(0);
    EXPECT_EQ(sword.group, 1);
    EXPECT_EQ(sword.position, 2);
    // 1 × 12 + 2, still from the first grouping line.
    EXPECT_EQ(sword.code, 14);
    EXPECT_EQ(sword.minLevel, 4);
    EXPECT_EQ(sword.levelStep, 3);
    EXPECT_EQ(s_refused.size(), 8u);
    // The rules at their bounds still add up within the range.
    sword.minLevel = sword.levelStep = kMaxSkillLevelRule;
    sword.learnt = 1;
    sword.level = kSkillMaxLevel;
    // At the top level the skill is on step 4, and the step rule counts by halves: minLevel + 4 ×
    // levelStep / 2. The price for such rules no longer fits and is held at INT32_MAX.
    EXPECT_EQ(sword.ManaCost(kSkillMaxLevel), kMaxSkillLevelRule + 4 * kMaxSkillLevelRule / 2);
    EXPECT_EQ(sword.ComputeLevelPrice(), INT32_MAX);
    EXPECT_FALSE(sword.GetDescription(2).empty());
}

TEST_F(SkillRulesTest, TheTextsFileReplacesNamesAndDescriptionsInTheSetsOrder)
{
    // The name differs from the catalogue name, so reading it back shows that the text came from
    // the file.
    Add("Sword", 0, 1).name = "Old sword";
    Add("Bow", 0, 2).name = "Old bow";
    // A line feed or carriage return inside a text would end its line in the file, so the writer
    // has to escape both and the reader has to restore them.
    m_set.SkillAt(0)->descriptions[3] = "Three\nlines\rXcoloured";
    // A carriage return before the characters whose code would break the line.
    m_set.SkillAt(0)->descriptions[4] = "\r\xCA\r\xCD\r\xC0";
    ASSERT_TRUE(m_set.WriteSkillTexts("skills.txt"));
    CSkillSet read;
    // The file is matched by order and not by name, so the reading set needs the same skills in
    // the same places. Axe is a third skill for which the file has no texts.
    read.AddSkillByName("Sword");
    read.AddSkillByName("Bow");
    read.AddSkillByName("Axe");
    read.SkillAt(2)->name = "Axe kept";
    read.ReadSkillTexts("skills.txt");
    EXPECT_EQ(read.SkillAt(0)->name, "Old sword");
    EXPECT_EQ(read.SkillAt(0)->descriptions[3], "Three\nlines\rXcoloured") << "escaped and read back";
    EXPECT_EQ(read.SkillAt(0)->descriptions[4], "\r\xCA\r\xCD\r\xC0");
    EXPECT_EQ(read.SkillAt(1)->name, "Old bow");
    EXPECT_EQ(read.SkillAt(2)->name, "Axe kept") << "a short file leaves the rest";
    // A file that cannot be opened leaves the texts as they are.
    read.ReadSkillTexts("missing.txt");
    EXPECT_EQ(read.SkillAt(0)->name, "Old sword");
}

// ---- Levels, points and bonuses

TEST_F(SkillRulesTest, LevelsClampAndLoweringToNothingForgetsButKeepsTheLevel)
{
    CSkill& sword = Add("Sword", 0, 1);
    // 90 + 20 would be 110 and stops at 99; a further raise changes nothing.
    LearnSkillAt(sword, 90);
    sword.ChangeLevel(20);
    EXPECT_EQ(sword.level, 99);
    sword.ChangeLevel(20);
    EXPECT_EQ(sword.level, 99);
    // Armed with this skill's own code, so that forgetting it has something to clear.
    s_skillLog.armedSkill = sword.code;
    sword.ChangeLevel(-99);
    EXPECT_EQ(sword.learnt, 0);
    EXPECT_EQ(sword.level, 99) << "the level is kept";
    EXPECT_EQ(s_skillLog.armedSkill, -1) << "the armed skill is cleared";
}

TEST_F(SkillRulesTest, ManaCostAndLevelPrice)
{
    CSkill skill;
    // The cost is minLevel + step × levelStep / 2, with step = level / 20 and the halves dropped:
    // minLevel 4, levelStep 3 and level 60 give 4 + 9 / 2 = 8. A minLevel of -1 counts as 20 here,
    // so level 99 gives 20 + 4 / 2 = 22.
    struct Case {
        int32_t minLevel, levelStep, level, mana, price;
    } cases[] = {
        {1, 1, 0, 1, 2000}, {-1, 1, 0, 20, 2000}, {-1, 1, 99, 22, 10000}, {1, 1, 40, 2, 10000}, {4, 3, 60, 8, 0},
    };
    for (const Case& c : cases) {
        skill.minLevel = c.minLevel;
        skill.levelStep = c.levelStep;
        skill.level = c.level;
        EXPECT_EQ(skill.ManaCost(c.level), c.mana) << c.minLevel << " " << c.level;
        // A price of 0 marks a row whose price is not checked.
        if (c.price) {
            EXPECT_EQ(skill.ComputeLevelPrice(), c.price) << c.minLevel << " " << c.level;
        }
    }
}

TEST_F(SkillRulesTest, ImprovingSpendsAPointLearnsAtLevelZeroAndRaisesBySteps)
{
    CSkill& healing = Add("Healing", 1, 0);
    // Without a point the call must change neither the skill nor the log.
    m_set.ImproveSkill(&healing);
    EXPECT_EQ(healing.learnt, 0) << "no points";
    EXPECT_TRUE(s_skillLog.calls.empty()) << "the skill-point pictures are not touched";
    // Two points pay for two different things: the first teaches the skill at level 0, the second
    // raises it by one step of 20.
    m_set.AddSkillPoints(2);
    m_set.ImproveSkill(&healing);
    EXPECT_EQ(healing.learnt, 1);
    EXPECT_EQ(healing.level, 0);
    EXPECT_EQ(m_set.groupLearntCounts[1], 1);
    EXPECT_EQ(s_skillLog.manaCosts[4], 1) << "the hero's mana cost of spell type 4";
    m_set.ImproveSkill(&healing);
    EXPECT_EQ(healing.level, 20);
    EXPECT_EQ(m_set.skillPoints, 0);
    EXPECT_EQ(s_skillLog.spellLevels[4], 20);
    EXPECT_EQ(s_skillLog.calls.back(), "slot 9: 221 x8") << "no points left";
    // Healing is group 1, position 0, so its code is 12 and its button key lies 12 above the base.
    // Level 20 shows as 20 / 20 + 1 = 2.
    EXPECT_EQ(m_bar.buttons.at(kSkillButtonKeyBase + 12).count, 2) << "the level step + 1";
}

TEST_F(SkillRulesTest, TheHerosManaCostFollowsTheLevel)
{
    CSkill& healing = Add("Healing", 0, 0);
    healing.minLevel = 2;
    healing.levelStep = 3;
    // With minLevel 2 and levelStep 3 the product is formed before halving: level 20 gives 2 + 3 /
    // 2 = 3, level 40 gives 2 + 6 / 2 = 5 and level 99, on step 4, gives 2 + 12 / 2 = 8.
    for (const auto& [level, cost] : std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {20, 3}, {40, 5}, {99, 8}}) {
        LearnSkillAt(healing, level);
        healing.ApplyLevel();
        EXPECT_EQ(s_skillLog.manaCosts[4], cost) << level;
        EXPECT_EQ(s_skillLog.spellLevels[4], level) << level;
    }
    healing.Use();
    EXPECT_EQ(s_skillLog.pendingSpell, 4) << "using a spell skill arms its type";
}

TEST_F(SkillRulesTest, CanImproveSkillAsksTheHerosLevelTheButtonAndTheRequirements)
{
    CSkill& sword = Add("Sword", 0, 0);
    CSkill& axe = Add("Axe", 0, 1);
    sword.minLevel = 1;
    sword.levelStep = 2;
    // A learnt skill is judged by the level it would rise to: from level 20 the next step is 2, so
    // the hero needs minLevel + 2 × levelStep.
    LearnSkillAt(sword, 20);
    m_hero.Level = 4;
    EXPECT_EQ(m_set.CanImproveSkill(&sword), 0) << "needs 1 + 2 × 2 = 5";
    m_hero.Level = 5;
    EXPECT_EQ(m_set.CanImproveSkill(&sword), 1);
    // With -1 the hero's level does not open the skill, as level 99 shows; the button state does.
    axe.minLevel = -1;
    m_hero.Level = 99;
    EXPECT_EQ(m_set.CanImproveSkill(&axe), 0) << "not before the armed-skill button's state is set";
    m_set.hudButtonState[0] = 1;
    EXPECT_EQ(m_set.CanImproveSkill(&axe), 1);
    axe.AddRequirement("Sword", 40);
    // A requirement at level 0 still fails when the set does not hold the skill.
    axe.AddRequirement("Bow", 0);
    EXPECT_EQ(m_set.CanImproveSkill(&axe), 0) << "Sword is below 40 and the set has no Bow";
    LearnSkillAt(sword, 40);
    EXPECT_EQ(m_set.CanImproveSkill(&axe), 0) << "every requirement must be met";
    // Drops the requirement on Bow, the last one added, and leaves the one on Sword, which level
    // 40 now meets.
    axe.requirements.pop_back();
    EXPECT_EQ(m_set.CanImproveSkill(&axe), 1);
    // A catalogue skill starts out locked. The refresh applies the same conditions as
    // CanImproveSkill and unlocks the axe.
    m_set.RefreshLockedFlags();
    EXPECT_EQ(axe.locked, 0);
}

TEST_F(SkillRulesTest, AnItemBonusTeachesAndForgetsAnUnlearntSkill)
{
    CSkill& bow = Add("Bow", 3, 2);
    // The first 20 of a bonus teaches an unlearnt skill at level 0 and the rest raises it, so 40
    // ends at level 20.
    m_set.AdjustSkillByCode(bow.code, 40);
    EXPECT_EQ(bow.learnt, 1);
    EXPECT_EQ(bow.level, 20);
    EXPECT_EQ(m_set.groupLearntCounts[3], 1);
    // Taking off the same 40 goes below level 0, which forgets the skill and lowers the group's
    // count again.
    m_set.AdjustSkillByCode(bow.code, -40);
    EXPECT_EQ(bow.learnt, 0);
    EXPECT_EQ(bow.level, 20) << "the level is kept";
    EXPECT_EQ(m_set.groupLearntCounts[3], 0);
    m_set.AdjustSkillByCode(bow.code, -20);
    EXPECT_EQ(bow.learnt, 0) << "a negative bonus teaches nothing";
    m_set.AdjustSkillByCode(999, 20);
    EXPECT_EQ(m_bar.buttons.count(kArmedSkillButton), 1u) << "an unknown code only rebuilds the bar";
}

// Taking a bonus off gives back the level the skill had before it: a
// skill the player learnt (at level 0 too) stays learnt, one the bonuses
// taught is forgotten with the last of them.
TEST_F(SkillRulesTest, TakingABonusOffGivesBackTheLevelBeforeIt)
{
    const struct {
        int32_t learntAt; // -1: not learnt
        std::vector<int32_t> bonuses;
        int32_t wornLevel;
    } cases[] = {
        {0, {20}, 20}, {0, {20, 20}, 40}, {20, {20}, 40}, {-1, {20}, 0}, {-1, {20, 20}, 20}, {-1, {40}, 20},
    };
    CSkill& bow = Add("Bow", 3, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "learnt at " << c.learntAt << ", " << c.bonuses.size() << " bonuses");
        // Forgetting keeps the old level, so the state is reset by hand for each row.
        bow.learnt = 0;
        bow.level = 0;
        m_set.groupLearntCounts[3] = 0;
        if (c.learntAt >= 0) {
            // Learning through the set raises the group's learnt count as well, which setting the
            // learnt field alone would not do. The level is then put where the row wants it.
            m_set.AdjustSkillByCode(bow.code, 20);
            bow.level = c.learntAt;
        }
        for (int32_t bonus : c.bonuses)
            m_set.AdjustSkillByCode(bow.code, bonus);
        EXPECT_EQ(bow.learnt, 1);
        EXPECT_EQ(bow.level, c.wornLevel);
        // The bonuses come off in the reverse order of putting them on. For a skill not learnt
        // before, two bonuses of 20 go from level 20 to level 0, still learnt, and then to
        // forgotten.
        for (auto bonus = c.bonuses.rbegin(); bonus != c.bonuses.rend(); ++bonus)
            m_set.AdjustSkillByCode(bow.code, -*bonus);
        EXPECT_EQ(bow.learnt, c.learntAt >= 0 ? 1 : 0);
        // The level of a forgotten skill is left over from before and says nothing, so it is not
        // compared.
        if (c.learntAt >= 0) {
            EXPECT_EQ(bow.level, c.learntAt);
        }
        EXPECT_EQ(m_set.groupLearntCounts[3], c.learntAt >= 0 ? 1 : 0);
    }
}

TEST_F(SkillRulesTest, EquipCyclesLeaveSightAndResistancesAsTheyWere)
{
    CSkill& antimagic = Add("Antimagic", 0, 0);
    CSkill& ranger = Add("Rangersight", 0, 1);
    CSkill& range = Add("IncreasedRange", 0, 2);
    m_set.AddSkillPoints(2);
    // The first point teaches Antimagic at level 0, the second raises it to level 20.
    m_set.ImproveSkill(&antimagic);
    m_set.ImproveSkill(&antimagic);
    EXPECT_EQ(m_hero.BaseResistanceToFire, 15) << "steps 0 and 1 lent 5 + 10";
    // A full copy of the record, taken after the improvements and before any item bonus, to
    // compare with after the cycles.
    const CCharacterStatistics before = m_hero;
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Antimagic goes from level 20 to 60 and lends its first four entries. The other two are
        // unlearnt, so 40 takes them to level 20 and their first two entries, 2 + 1 and 1 + 1,
        // both added to the sight. The later cycles expect the same sums, so the level kept by a
        // forgotten skill must not count when it is taught again.
        for (const CSkill* skill : {&antimagic, &ranger, &range})
            m_set.AdjustSkillByCode(skill->code, 40);
        EXPECT_EQ(m_hero.BaseResistanceToSpirit, 5 + 10 + 15 + 20);
        EXPECT_EQ(m_hero.BaseSight, 2 + 1 + 1 + 1);
        for (const CSkill* skill : {&antimagic, &ranger, &range})
            m_set.AdjustSkillByCode(skill->code, -40);
    }
    EXPECT_EQ(antimagic.level, 20);
    EXPECT_EQ(antimagic.learnt, 1);
    EXPECT_EQ(ranger.learnt, 0);
    // Pointers to members let one loop compare the sight and the four resistances.
    for (int32_t CStatistics::*field :
         {&CStatistics::BaseSight, &CStatistics::BaseResistanceToFire, &CStatistics::BaseResistanceToLightning,
          &CStatistics::BaseResistanceToPoison, &CStatistics::BaseResistanceToSpirit})
        EXPECT_EQ(m_hero.*field, before.*field);
}

TEST_F(SkillRulesTest, TranslationFormatsPrintAStrayPercentAsText)
{
    // "%d" and "%s" take the next argument and "%%" prints one percent sign; a percent sign
    // followed by anything else, such as " a" or "q", stays as it is.
    EXPECT_EQ(FormatSkillText("%d%% at 50% and %s %q", {3, "ok"}), "3% at 50% and ok %q");
    // The number is used up by "%s" although it prints nothing there, so "%d" finds no argument
    // left and just the blank remains.
    EXPECT_EQ(FormatSkillText("%s %d", {4}), " ") << "arguments of the wrong kind print nothing";
    EXPECT_EQ(FormatSkillText("100%", {}), "100%");
}

// ---- The skill bar

TEST_F(SkillRulesTest, TheBarPutsEachGroupWithLearntSkillsInAColumn)
{
    // With four groups the armed-skill button goes on page 10 + 4 = 14, after the groups' own
    // pages.
    m_set.groupLearntCounts.assign(4, 0);
    m_set.RebuildSkillButtons();
    EXPECT_EQ(m_bar.buttons.size(), 1u) << "only the armed-skill button";
    const auto& armed = m_bar.buttons.at(kArmedSkillButton);
    EXPECT_EQ(armed.x, 800 - 49);
    EXPECT_EQ(armed.y, 600 - 128);
    EXPECT_EQ(armed.page, 14);
    CSkill& sword = Add("Sword", 0, 0);
    CSkill& bow = Add("Bow", 3, 1);
    CSkill& axe = Add("Axe", 0, 2);
    Add("Mace", 1, 0);
    m_set.AdjustSkillByCode(sword.code, 20);
    // An unlearnt skill gives up 20 of its bonus to be learnt, so 60 ends at level 40, which the
    // button shows as a count of 3.
    m_set.AdjustSkillByCode(bow.code, 60);
    m_set.AdjustSkillByCode(axe.code, 20);
    const auto at = [&](const CSkill& s) {
        const auto& b = m_bar.buttons.at(s.ButtonKey());
        return std::vector<int32_t>{b.x, b.y, b.count, b.page};
    };
    // Columns go left from the armed-skill button and rows go up, both 49 apart. Axe has position
    // 2 but sits in the second row, because no learnt skill stands between it and Sword. The
    // unlearnt Mace takes no column, while the page still follows the group: 10 + 3 = 13 for Bow.
    EXPECT_EQ(at(sword), (std::vector<int32_t>{800 - 49 - 50, 600 - 128 - 1, 1, 10}));
    EXPECT_EQ(at(axe), (std::vector<int32_t>{800 - 49 - 50, 600 - 128 - 50, 1, 10}));
    EXPECT_EQ(at(bow), (std::vector<int32_t>{800 - 49 - 99, 600 - 128 - 1, 3, 13})) << "group 3 is the second column";
    EXPECT_EQ(m_bar.buttons.size(), 4u) << "no button for the unlearnt Mace";
    bow.passive = 1;
    // The bar receives looks when a button is added, so the button is removed first to make
    // RefreshIcon add it again.
    m_bar.buttons.erase(bow.ButtonKey());
    bow.RefreshIcon();
    EXPECT_EQ(m_bar.buttons.at(bow.ButtonKey()).looks[2].flag, -1) << "a passive skill shows one picture";
    // The pages have no values yet and count as shown, so the first call hides them. The following
    // calls show and hide them in turn, the armed-skill page together with those of the groups.
    m_set.ToggleSkillPages();
    EXPECT_EQ(m_bar.pages[10], 0) << "a page without an entry counts as shown";
    m_set.ToggleSkillPages();
    EXPECT_EQ(m_bar.pages[10], 1);
    EXPECT_EQ(m_bar.pages[14], 1);
    m_set.ToggleSkillPages();
    EXPECT_EQ(m_bar.pages[14], 0);
    m_set.BuildSkillBar();
    EXPECT_EQ(m_bar.buttons.at(8761).y, 600 - 275);
    m_set.SetHudButton(8760, 4);
    EXPECT_EQ(m_bar.buttons.at(8760).count, 4);
    // The state is kept as the shown count plus one.
    EXPECT_EQ(m_set.hudButtonState[2], 5);
    m_set.ForgetAllSkills();
    EXPECT_EQ(m_bar.buttons.count(sword.ButtonKey()), 0u);
    EXPECT_EQ(sword.learnt, 0);
}

// ---- Save and load

// A tool button without a tool (here without a hero's inventory) only hides
// the skill pages; in a blocked region the hero is told so and the pages
// stay.
TEST_F(SkillRulesTest, AToolButtonWithoutAToolHidesThePagesAndABlockedOneFloatsText107)
{
    Add("Sword", 0, 0);
    Add("Bow", 3, 0);
    g_SkillHooks.floatText = [](const char* text) { s_skillLog.calls.push_back(std::string("float ") + text); };
    m_set.ShowAllSkillPages();
    // Static because the hook captures nothing and still has to see the value change.
    static bool blocked = false;
    g_SkillToolHooks.regionBlocked = [] { return blocked; };
    blocked = true;
    m_set.UseToolButton(8760);
    EXPECT_EQ(s_skillLog.calls, std::vector<std::string>{"float " + std::string(SkillText(107))});
    EXPECT_EQ(m_bar.pages[10], 1);
    blocked = false;
    for (const int32_t key : {8759, 8760, 8761}) {
        // The key before this one has hidden the pages, so they are shown again to make each key
        // prove itself.
        m_set.ShowAllSkillPages();
        m_set.UseToolButton(key);
        for (const auto& [page, value] : m_bar.pages)
            EXPECT_EQ(value, 0) << key << ", page " << page;
    }
    // The one entry is from the blocked call; the three unblocked ones told the hero nothing.
    EXPECT_EQ(s_skillLog.calls.size(), 1u);
}

TEST_F(SkillRulesTest, TheSkillsBlockRoundTripsLevelsTextsPointsAndButtonStates)
{
    CSkill& sword = Add("Sword", 0, 1);
    CSkill& poison = Add("Poisonweapon", 2, 3);
    Add("Dancing", 1, 0).name = "Dancing";
    LearnSkillAt(sword, 60);
    sword.descriptions[4] = "Fourth";
    sword.AddRequirement("Axe", 20);
    poison.learnt = 1;
    // The cast to a reference throws if the set made a skill of another class, so the fields below
    // are certain to exist.
    auto& poisonSkill = dynamic_cast<CPoisonWeaponSkill&>(poison);
    poisonSkill.poisonRecords = {{3, 7, 40}, {0, 9, 10}};
    poisonSkill.poisonItem = 12;
    m_set.skillPoints = 3;
    m_set.hudButtonState[0] = 1;
    m_set.hudButtonState[3] = 2;
    m_set.armedButtonState = 1;
    m_set.researchSkill = 65;
    {
        FILE* file = std::fopen("skills.sav", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        m_set.Save(stream);
        // Closing the file writes out what is still buffered before the bytes are read back.
        std::fclose(file);
    }
    const std::vector<unsigned char> bytes = ReadBinaryFile("skills.sav");
    ASSERT_GE(bytes.size(), 9u * 4 + 12 * 4 + 4 + kSkillRecordSize);
    EXPECT_EQ(Int32At(bytes, 0), 3);
    // The block starts with nine int32 values and twelve learnt counts, one per group. The first
    // skill follows with its index, 64 for id 65, and then its record, which is why the level is
    // looked for 4 + 28 bytes further on.
    EXPECT_EQ(Int32At(bytes, 9 * 4 + 12 * 4), 64) << "Sword's index";
    EXPECT_EQ(Int32At(bytes, 9 * 4 + 12 * 4 + 4 + 28), 60) << "the level at offset 28 of the record";
    EXPECT_EQ(Int32At(bytes, 9 * 4 + 12 * 4 + 4), 0) << "no pointer is saved";

    CSkillSet loaded;
    {
        FILE* file = std::fopen("skills.sav", "rb");
        TSaveStream stream;
        stream.SetFile(file);
        loaded.Load(stream);
        std::fclose(file);
    }
    ASSERT_EQ(loaded.SkillCount(), 3);
    const CSkill& s = *loaded.GetSkill(65);
    EXPECT_EQ(s.level, 60);
    EXPECT_EQ(s.learnt, 1);
    EXPECT_EQ(s.name, "Sword");
    EXPECT_EQ(s.descriptions[4], "Fourth");
    ASSERT_EQ(s.RequirementCount(), 1);
    // A requirement is kept as the id of the skill, so Axe is found again although the set does
    // not contain it.
    EXPECT_EQ(s.requirements[0].skill, 67);
    // Load sets the flag afresh and does not judge the requirements.
    EXPECT_EQ(s.locked, 1) << "locked until the research panel opens";
    // The class is chosen again from the saved index, so the poison records have a place to go.
    const auto* p = dynamic_cast<const CPoisonWeaponSkill*>(loaded.GetSkill(34));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->poisonItem, 12);
    ASSERT_EQ(p->poisonRecords.size(), 2u);
    EXPECT_EQ(p->poisonRecords[0].strength, 40);
    EXPECT_EQ(loaded.SkillAt(2)->id, 0) << "a skill outside the table comes back as a base skill";
    EXPECT_EQ(loaded.SkillAt(2)->name, "Dancing");
    EXPECT_EQ(loaded.skillPoints, 3);
    EXPECT_EQ(loaded.researchSkill, 65);
    EXPECT_EQ(loaded.hudButtonState[3], 2);
    EXPECT_EQ(loaded.armedButtonState, 1);

    // A damaged index or count is refused, not followed.
    struct Damage {
        // Each row overwrites one int32 of a good block. Index -1 is valid, as Dancing is saved
        // with it, so -2 is the nearest bad one below. The offsets after 9 * 4 + 12 * 4 + 4 lie
        // within the first skill's record, where a huge count and numbers beyond the level rule's
        // bounds are put.
        size_t at;
        int32_t value;
    } damages[] = {{9 * 4 + 12 * 4, 96}, {9 * 4 + 12 * 4, -2}, {0, -1}, {8, 0},
                   {9 * 4 + 12 * 4 + 4 + 104, 1 << 28}, {9 * 4 + 12 * 4 + 4 + 108, kMaxSkillLevelRule + 1},
                   {9 * 4 + 12 * 4 + 4 + 112, INT32_MIN}};
    for (const Damage& d : damages) {
        std::vector<unsigned char> broken = bytes;
        PutInt32(broken, d.at, d.value);
        WriteBinaryFile("broken.sav", broken);
        const FatalResult result = CatchFatal([] {
            FILE* file = std::fopen("broken.sav", "rb");
            TSaveStream stream;
            stream.SetFile(file);
            CSkillSet damaged;
            // A damaged block leaves Load by an exception, and the stream was given a plain FILE
            // pointer. The handler closes the file, so that broken.sav can be written again for
            // the next row, and passes the exception on to CatchFatal.
            try {
                damaged.Load(stream);
            } catch (...) {
                std::fclose(file);
                throw;
            }
            std::fclose(file);
        });
        EXPECT_TRUE(result.raised) << d.at << " = " << d.value;
        EXPECT_NE(result.text.find("Damaged save file"), std::string::npos) << result.text;
    }
}

// Saved learnt counts and skill points of any word: a count is held within
// what a set can learn, and learning or a point more never wraps.
TEST_F(SkillRulesTest, SavedLearntCountsAndPointsAtTheirLimitsAreHeld)
{
    Add("Sword", 0, 1);
    Add("Dancing", 1, 0);
    {
        FILE* file = std::fopen("skills.sav", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        m_set.Save(stream);
        std::fclose(file);
    }
    const std::vector<unsigned char> bytes = ReadBinaryFile("skills.sav");
    // The saved learnt count, what Load makes of it, and the count after one more skill is learnt.
    // Negative counts become 0 and too large ones kMaxSetSkills, which leaves room to add one
    // without wrapping.
    struct Case {
        int32_t saved, loaded, afterLearning;
    } cases[] = {
        {7, 7, 8},
        {INT32_MAX, kMaxSetSkills, kMaxSetSkills + 1},
        {INT32_MIN, 0, 1},
        {-1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        std::vector<unsigned char> changed = bytes;
        // The skill points stand at offset 4. The learnt counts begin after nine int32 values, so
        // that of group 1 is at 36 + 4 = 40.
        PutInt32(changed, 4, INT32_MAX);
        PutInt32(changed, 9 * 4 + 1 * 4, c.saved);
        WriteBinaryFile("changed.sav", changed);
        CSkillSet loaded;
        {
            FILE* file = std::fopen("changed.sav", "rb");
            TSaveStream stream;
            stream.SetFile(file);
            loaded.Load(stream);
            std::fclose(file);
        }
        ASSERT_EQ(loaded.GroupCount(), 12);
        EXPECT_EQ(loaded.groupLearntCounts[1], c.loaded);
        CSkill* dancing = loaded.SkillAt(1);
        ASSERT_NE(dancing, nullptr);
        ASSERT_EQ(dancing->group, 1);
        ASSERT_EQ(dancing->learnt, 0);
        // Dancing is not learnt, so one level step teaches it and raises the count of its group.
        // Learning through a bonus costs no skill point.
        loaded.AdjustSkillByCode(dancing->code, kSkillLevelStep);
        EXPECT_EQ(loaded.groupLearntCounts[1], c.afterLearning);
        EXPECT_EQ(loaded.skillPoints, INT32_MAX);
        loaded.AddSkillPoints(5);
        EXPECT_EQ(loaded.skillPoints, INT32_MAX);
        // The sum INT32_MAX + INT32_MIN is exactly -1. It fits, so it is stored as it is and not
        // raised to 0.
        loaded.AddSkillPoints(INT32_MIN);
        EXPECT_EQ(loaded.skillPoints, -1);
    }
}

TEST_F(SkillRulesTest, EveryCatalogueSkillHasItsClassAndFamily)
{
    EXPECT_NE(dynamic_cast<CSpellSkill*>(CreateSkill(10).get()), nullptr);
    EXPECT_NE(dynamic_cast<CLockpickSkill*>(CreateSkill(39).get()), nullptr);
    EXPECT_NE(dynamic_cast<CSpecialArrowSkill*>(CreateSkill(79).get()), nullptr);
    EXPECT_NE(dynamic_cast<CFeignDeathSkill*>(CreateSkill(91).get()), nullptr);
    // Ids start at 1, as 0 stands for a skill outside the table, and every one of them must come
    // with the same starting values.
    for (int32_t id = 1; id <= kSkillCount; ++id) {
        const auto skill = CreateSkill(id);
        EXPECT_EQ(skill->id, id);
        EXPECT_EQ(skill->index, id - 1);
        EXPECT_EQ(skill->locked, 1);
        EXPECT_EQ(skill->minLevel, 1);
    }
    // Backstabbing only sets its level byte and cost; Stun only the byte.
    auto backstab = CreateSkill(33);
    // Backstabbing is not armed by using it, so no spell may be pending afterwards.
    backstab->Use();
    EXPECT_EQ(s_skillLog.pendingSpell, -1);
    backstab->ApplyLevel();
    EXPECT_EQ(s_skillLog.manaCosts.count(42), 1u);
    CreateSkill(81)->ApplyLevel();
    EXPECT_EQ(s_skillLog.spellLevels.count(59), 1u);
    EXPECT_EQ(s_skillLog.manaCosts.count(59), 0u);
    CSkill passive;
    passive.passive = 1;
    // A passive skill refuses to be armed and leaves the armed skill as it was.
    EXPECT_EQ(passive.Arm(), 0);
    EXPECT_EQ(s_skillLog.armedSkill, -1);
}

} // namespace
