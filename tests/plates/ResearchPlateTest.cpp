// The research plate over the sample's skill set: where each skill's icon
// sits, locked skills, the preview of a picked skill, learning it on
// accept, and the pages.
#include "PanelsFixture.h"

#include "gui/BMAnimationControl.h"
#include "plates/ResearchPlate.h"
#include "rules/Skill.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "tools/datawriters/SampleSkills.h"

#include <algorithm>
#include <vector>

namespace {

// The hook's lambda captures nothing and stays in g_SkillHooks after the fixture is gone, so the
// hero needs static storage. It carries over between tests, hence the level set anew in the
// constructor.
CCharacterStatistics g_researchHero;

class ResearchPlateTest : public PanelsFixture {
protected:
    ResearchPlateTest()
    {
        // The sample file must be on disk before the skill set is constructed from it, and the set
        // must exist before a plate is opened.
        EXPECT_TRUE(WriteSampleSkills("."));
        g_SkillSet = new CSkillSet("dat\\skills.dat");
        g_researchHero.Level = 5;
        g_SkillHooks.heroStatistics = [] { return static_cast<CStatistics*>(&g_researchHero); };
        // The last page is a global that outlives a test. Without the reset, a test could open on
        // the page another one left.
        g_ResearchLastPage = 0;
    }
    ~ResearchPlateTest() override
    {
        delete g_SkillSet;
        g_SkillSet = nullptr;
    }
    static CSkill* Skill(const char* name) { return g_SkillSet->FindSkillByName(name); }
    // An unknown name gives 0, which is no skill's number: numbering starts at 1, and
    // PreviewedSkill uses 0 for nothing previewed.
    static int32_t Id(const char* name) { return Skill(name) ? Skill(name)->id : 0; }
    // Finds the plate by name after opening it; the result is null if there is none or it is of
    // another class, so the tests assert it first.
    static CResearchPlate* Open()
    {
        OpenResearchPlate(0);
        return dynamic_cast<CResearchPlate*>(g_PlateManager->FindPlate(kResearchPlateName, nullptr));
    }
};

} // namespace

TEST_F(ResearchPlateTest, EachSkillSitsInItsBlockByItsPlaceInItsGroup)
{
    struct Case {
        int32_t id, position;
        bool placed;
        int x, y;
    };
    // Eight numbers make a block and four blocks a page, with corners at x 16 or 342 and y 47 or
    // 227. Icons stand four to a row, 58 apart. Number 32 is in the last block; position 7 is
    // column 3 of row 1, so x is 342 + 174 = 516 and y is 227 + 58 = 285. Number 65 starts the
    // third page and is back in the first block. 0 and 97 lie just outside the range.
    const Case cases[] = {
        {1, 0, true, 16, 47},     {9, 0, true, 342, 47},    {17, 5, true, 16 + 58, 227 + 58},
        {32, 7, true, 516, 285},  {65, 3, true, 16 + 174, 47}, {96, 4, true, 342, 285},
        {0, 0, false, 0, 0},      {97, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        int x = 0;
        int y = 0;
        EXPECT_EQ(ResearchIconPosition(c.id, c.position, &x, &y), c.placed) << c.id;
        if (c.placed) {
            EXPECT_EQ(x, c.x) << c.id;
            EXPECT_EQ(y, c.y) << c.id;
        }
    }
}

TEST_F(ResearchPlateTest, ALockedSkillShowsTheLockTakesNoClickAndStaysLockedWhileThePlateIsOpen)
{
    CResearchPlate* plate = Open();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->m_width, kResearchWidth);
    const int32_t ranger = Id("Rangersight");
    ASSERT_NE(plate->Icon(ranger), nullptr);
    EXPECT_EQ(Skill("Rangersight")->locked, 1) << "the bow is not learnt";
    // Without a callback the icon cannot pass a click on to the plate.
    EXPECT_EQ(plate->Icon(ranger)->Callback(), nullptr);
    EXPECT_EQ(plate->Icon(ranger)->Look(kLookNormal).list, 3);
    EXPECT_EQ(plate->Icon(ranger)->Look(kLookHighlight).kind, kLookNone);
    // Points are given so that only the lock can explain the refused preview.
    g_SkillSet->skillPoints = 2;
    plate->ClickIcon(ranger);
    EXPECT_EQ(plate->PreviewedSkill(), 0);
    // Learning the bow opens the ranger's sight, but not on this plate.
    plate->ClickIcon(Id("Bow"));
    // Accept learns the bow, yet leaves the locked field and the icon of the dependent skill as
    // they were.
    plate->Accept();
    EXPECT_EQ(Skill("Bow")->learnt, 1);
    EXPECT_EQ(Skill("Rangersight")->locked, 1);
    EXPECT_EQ(plate->Icon(ranger)->Callback(), nullptr);
}

TEST_F(ResearchPlateTest, APickedSkillIsPreviewedOnlyWithPointsLeftAndAcceptLearnsIt)
{
    CResearchPlate* plate = Open();
    ASSERT_NE(plate, nullptr);
    const int32_t sword = Id("Sword");
    // The points change after the plate was opened, so each click has to read the current count.
    g_SkillSet->skillPoints = 0;
    plate->ClickIcon(sword);
    EXPECT_EQ(plate->PreviewedSkill(), 0) << "no points left";
    g_SkillSet->skillPoints = 1;
    plate->ClickIcon(sword);
    EXPECT_EQ(plate->PreviewedSkill(), sword);
    // Accept depends on the preview. With one it learns the skill, spends a point and clears the
    // preview; with none it closes the plate.
    plate->Accept();
    EXPECT_EQ(Skill("Sword")->learnt, 1);
    EXPECT_EQ(g_SkillSet->skillPoints, 0);
    EXPECT_EQ(plate->PreviewedSkill(), 0);
    EXPECT_FALSE(plate->IsClosing()) << "the plate stays open after learning";
    plate->Accept();
    EXPECT_TRUE(plate->IsClosing()) << "accept with nothing previewed closes";
}

TEST_F(ResearchPlateTest, ASkillAtLevelEightyIsNotPreviewedAndCancelClearsThePreview)
{
    CSkill* sword = Skill("Sword");
    sword->learnt = 1;
    sword->level = 80;
    // Points to spare rule out the other reason for refusing a preview, leaving only the level.
    g_SkillSet->skillPoints = 3;
    CResearchPlate* plate = Open();
    ASSERT_NE(plate, nullptr);
    plate->ClickIcon(sword->id);
    EXPECT_EQ(plate->PreviewedSkill(), 0);
    // The refusal concerns that one skill: the same plate goes on to preview another.
    plate->ClickIcon(Id("Healing"));
    EXPECT_EQ(plate->PreviewedSkill(), Id("Healing"));
    plate->CancelPreview();
    EXPECT_EQ(plate->PreviewedSkill(), 0);
}

TEST_F(ResearchPlateTest, PagesWrapBothWaysAndTheLastPageIsReopened)
{
    CResearchPlate* plate = Open();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->Page(), 0);
    // There are three pages, so going back from 0 gives 2, and going on from 2 gives 0 again.
    plate->PreviousPage();
    EXPECT_EQ(plate->Page(), 2);
    plate->NextPage();
    EXPECT_EQ(plate->Page(), 0);
    plate->NextPage();
    // The point lies left of and above the first icon at 16, 47, so no icon is under it.
    plate->MouseUp(1, 0, 5, 5);
    EXPECT_TRUE(plate->IsClosing()) << "a right click nothing takes closes";
    // Closing only marks the plate. The manager gets an update to act on that before the plate is
    // opened again.
    g_PlateManager->Update(0);
    CResearchPlate* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Page(), 1);
    again->KeyUp(27, 0);
    EXPECT_TRUE(again->IsClosing()) << "Escape closes";
}

TEST_F(ResearchPlateTest, EachBlockGaugeShowsOneBarPerLearntSkillOfItsPage)
{
    // Enough for the improvements below: two for the first skill and one for the second.
    g_SkillSet->skillPoints = 3;
    CResearchPlate* plate = Open();
    ASSERT_NE(plate, nullptr);
    for (int block = 0; block < 4; ++block)
        ASSERT_NE(plate->BlockBar(block), nullptr) << block;
    // Learn the first open skill twice and, when its block has another open
    // skill, that one once.
    std::vector<int32_t> open;
    // Collects the first skill that can be improved and then only those of its own block. It runs
    // before anything is improved, since improving may change which skills are open.
    for (int32_t id = 1; id <= kResearchSkillCount; ++id)
        if (const CSkill* skill = g_SkillSet->GetSkill(id); skill && g_SkillSet->CanImproveSkill(skill) == 1)
            if (open.empty() || (id - 1) / 8 == (open[0] - 1) / 8)
                open.push_back(id);
    ASSERT_FALSE(open.empty());
    const int32_t first = open[0];
    const int32_t second = open.size() > 1 ? open[1] : 0;
    // Numbers start at 1, so 1 is taken off before dividing. With 32 skills to a page, number 43
    // gives page 1 and block 1, whose first number is 32 + 8 + 1 = 41.
    const int32_t page = (first - 1) / kResearchSkillsPerPage;
    const int block = (first - 1) % kResearchSkillsPerPage / 8;
    g_SkillSet->ImproveSkillById(first);
    g_SkillSet->ImproveSkillById(first);
    if (second)
        g_SkillSet->ImproveSkillById(second);
    // The skills were improved through the set and not through the plate, so the page is selected
    // afterwards to have the gauges show the new levels.
    plate->SelectPage(page);
    // One value per learnt skill of the block, in id order.
    std::vector<int32_t> expected;
    const int32_t blockFirst = page * kResearchSkillsPerPage + block * 8 + 1;
    // A skill counts as its level plus 20, so the first one, at level 20, should show 40. The cap
    // of 100 is applied in the comparison below, and is reached at level 80.
    for (int32_t id = blockFirst; id < blockFirst + 8; ++id)
        if (const CSkill* skill = g_SkillSet->GetSkill(id); skill && skill->learnt)
            expected.push_back(skill->level + 20);
    CResearchBlockBar* bar = plate->BlockBar(block);
    ASSERT_EQ(bar->Count(), int32_t(expected.size()));
    // A lower bound only, since the sample may have other skills of the block learnt already.
    EXPECT_GE(bar->Count(), second ? 2 : 1);
    for (int32_t i = 0; i < bar->Count(); ++i)
        EXPECT_EQ(bar->ValueAt(i), std::min(expected[size_t(i)], 100)) << i;
    EXPECT_EQ(g_SkillSet->GetSkill(first)->level, 20) << "learnt, then raised once";
    // Adding to a full gauge must leave its count at the limit.
    for (int i = 0; i < 10; ++i)
        bar->AddValue(50);
    EXPECT_EQ(bar->Count(), kResearchBlockBarValues);
}
