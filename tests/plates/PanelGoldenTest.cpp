// Golden frames of the panels through the headless render library, with the
// sample tree's layouts and pictures: the HUD bar with the creature gauge,
// the status plate with points to place, the research plate, both book
// plates and the teleport plate.
#include "PanelsFixture.h"

#include "graphics/GoldenPng.h"
#include "support/FontFixture.h"
#include "support/RenderTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentStoryValues.h"
#include "core/Translator.h"
#include "gui/AgentIconTable.h"
#include "objects/BookContent.h"
#include "plates/BookPlates.h"
#include "plates/EnergySlotPlate.h"
#include "plates/ResearchPlate.h"
#include "plates/StatSets.h"
#include "plates/StatusPlate.h"
#include "plates/TeleportPlate.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "tools/datawriters/SampleSkills.h"

#include <fstream>

namespace {

// Draws one panel scene into memory at 800 by 600, checks a few pixels whose colours follow from
// the sample pictures, then compares the whole frame with a stored picture. The base fixture makes
// the GUI, plate manager and image lists; this class adds the render library and fonts, and a test
// fills the globals a plate reads before it calls DrawPanels. Those globals outlive a test, so
// what a test points at its own locals must be reset before it returns.
class PanelGolden : public PanelsFixture {
protected:
    // The base constructor has just set the globals to 640 by 480, so they are raised here to
    // match the screen opened. The base destructor puts back the values it saved. The members are
    // built before this body runs, so the session exists when the library starts.
    PanelGolden()
    {
        EXPECT_EQ(StartRenderLibrary(1), 1);
        EXPECT_EQ(ApplyScreen(800, 600, false), 1);
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
    }
    // The lambda captures nothing and reaches the manager and renderer through their globals.
    // Drawing starts at depth -1000, and the manager hands the same counter on to the plates. The
    // result holds the frame row by row.
    std::vector<uint16_t> DrawPanels()
    {
        return DrawTestFrame(800, 600, [] {
            int depth = -1000;
            g_PlateManager->Draw(g_VorskedRenderer, &depth);
        });
    }
    // Rows are 800 pixels wide, so (30, 560) is element 448030. Nothing checks the range: an x of
    // 800 would read the first pixel of the next row.
    static uint16_t At(const std::vector<uint16_t>& screen, int x, int y) { return screen[size_t(y * 800 + x)]; }

    RenderSession m_session;
    FixtureFontTable m_fonts;
};

} // namespace

TEST_F(PanelGolden, TheHudBarWithItsButtonsGaugesAndTheCreatureGauge)
{
    OpenEnergySlotPlate();
    ShowMonsterInfo("Rat", 40);
    g_PlateManager->Update(0);
    const std::vector<uint16_t> screen = DrawPanels();
    // The size is asserted before the samples below, since At would index past the end of a short
    // frame.
    ASSERT_EQ(screen.size(), size_t(800 * 600));
    EXPECT_EQ(At(screen, 70 + 6, 499 + 50), Rgb565(40, 34, 28)) << "the bar's panel at the bottom centre";
    EXPECT_EQ(At(screen, 30, 560), Rgb565(16, 48, 16)) << "nothing beside the bar";
    // Rgb565(16, 48, 16) is the bare background, so this proves only that something was painted
    // here; the golden picture checks the gauge's looks.
    EXPECT_NE(At(screen, 400, 33), Rgb565(16, 48, 16)) << "the creature's gauge at the top";
    EXPECT_TRUE(MatchesGolden("hud.png", screen, 800, 600));
}

TEST_F(PanelGolden, TheStatusPlateWithPointsToPlace)
{
    CAgentManager agents;
    // The manager is a local of this test, so the global must be cleared before the test ends or
    // it would point at a dead object.
    g_AgentManager = &agents;
    auto hero = std::make_unique<CPartyMember>();
    auto stats = std::make_unique<CCharacterStatistics>();
    stats->Strength = 14;
    stats->Dexterity = 12;
    stats->Intelligence = 10;
    stats->MaxStamina = 11;
    stats->Level = 2;
    stats->Hp = stats->MaxHitpoints = 56;
    stats->Mana = 20;
    stats->MaxMana = 40;
    stats->Experience = 2500;
    hero->m_statistics = std::move(stats);
    agents.AddAgent(std::move(hero));
    SetAgentStoryValue(0, 12);
    g_StatusPlateHooks.describeAmount = [](int32_t value) { return "Liked (" + std::to_string(value) + ")"; };
    // The sample's wording of the lines, for this frame only.
    ASSERT_EQ(g_Translator.FindGroup(10000), nullptr);
    auto texts = std::make_unique<TTextGroup>();
    texts->id = 10000;
    AddSamplePanelTexts(*texts);
    // The group goes to the back of the list, and the pop_back at the end relies on it still being
    // the last one.
    g_Translator.groups.push_back(std::move(texts));
    AddStatSet(0);
    AddStatSetPoints(0, 3);
    auto* plate = new CStatusPlate(nullptr, 0);
    // Called before the plate is added, so the golden frame already shows the effect of this step
    // on strength.
    plate->OneMore(kStatStrength);
    // The last argument turns cascading off, which keeps the plate's corner at exactly (100, 60)
    // for the sample at (250, 65).
    g_PlateManager->AddPlate(1, plate, 100, 60, 1);
    const std::vector<uint16_t> screen = DrawPanels();
    EXPECT_EQ(At(screen, 100 + 150, 60 + 5), Rgb565(36, 30, 44)) << "the plate's picture";
    EXPECT_EQ(plate->LineText(27), "Standing: Liked (12)") << "the story value in words";
    EXPECT_TRUE(MatchesGolden("status_plate.png", screen, 800, 600));
    // The plate goes before the agents and stat sets it shows. Left in the layer, it would be
    // deleted by the fixture only after the local agent manager is gone.
    g_PlateManager->RemovePlate(1, plate);
    ClearAgentStoryValues();
    ClearStatSets();
    g_AgentManager = nullptr;
    g_Translator.groups.pop_back();
}

// The plate's title names whose statistics it shows: the name the player
// typed for the hero, a companion's own name.
TEST_F(PanelGolden, TheStatusPlatesTitleNamesTheMember)
{
    CAgentManager agents;
    g_AgentManager = &agents;
    for (const char* name : {"Hero", "Gorth"}) {
        auto member = std::make_unique<CPartyMember>();
        member->m_name = name;
        member->m_statistics = std::make_unique<CCharacterStatistics>();
        agents.AddAgent(std::move(member));
    }
    const std::string kept = g_HeroName;
    std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Aldric");
    // Agent 0 is stored as "Hero" but must show the typed "Aldric", so the two sources of a title
    // cannot be confused; agent 1 must show its stored name.
    for (const auto& [agent, title] : {std::pair{0, "Aldric"}, std::pair{1, "Gorth"}}) {
        AddStatSet(agent);
        auto* plate = new CStatusPlate(nullptr, agent);
        g_PlateManager->AddPlate(1, plate, 100, 60, 1);
        // The frame itself is not needed here; the plate is drawn once before its title line is
        // read.
        DrawPanels();
        EXPECT_EQ(plate->LineText(28), title) << agent;
        g_PlateManager->RemovePlate(1, plate);
    }
    std::snprintf(g_HeroName, sizeof g_HeroName, "%s", kept.c_str());
    ClearStatSets();
    g_AgentManager = nullptr;
}

TEST_F(PanelGolden, TheResearchPlateOnItsLastPage)
{
    ASSERT_TRUE(WriteSampleSkills("."));
    g_SkillSet = new CSkillSet("dat\\skills.dat");
    // The page is set before the plate opens, so that the plate comes up on it; it is put back to
    // 0 at the end for later tests.
    g_ResearchLastPage = 2;
    OpenResearchPlate(1);
    const std::vector<uint16_t> screen = DrawPanels();
    EXPECT_EQ(At(screen, 110 + 100, 130 + 100), Rgb565(30, 40, 36)) << "the backdrop, centred";
    EXPECT_TRUE(MatchesGolden("research_plate.png", screen, 800, 600));
    g_PlateManager->Update(0);
    delete g_SkillSet;
    g_SkillSet = nullptr;
    g_ResearchLastPage = 0;
}

TEST_F(PanelGolden, ATextBookAndAPictureBook)
{
    // A picture of the well after the sample's pictures of list 8.
    CPicture well(200, 150);
    well.FillRect(0, 0, 200, 150, Rgb565(60, 90, 50));
    well.FillEllipse(100, 75, 40, 30, Rgb565(90, 90, 100));
    // Pictures are numbered in the order they are added. The fixture has already added the
    // sample's n pictures as 0 to n - 1, so the well becomes number n.
    const int32_t wellImage = int32_t(DrawSamplePanelPictures().size());
    AddPictures(kSamplePanelList, {well});
    g_BookContent.Clear();
    const int32_t text = g_BookContent.AddEntry("THE WELL IS OLD", -1);
    const int32_t picture = g_BookContent.AddEntry("OLD MAP", wellImage);
    g_BookReader.Open(text);
    CBookTextPlate* textPlate = FindBookTextPlate();
    ASSERT_NE(textPlate, nullptr);
    // The reader chose its own place for the plate; moving it to (20, 40) fixes the sampled pixel
    // and leaves room for the picture book at x 420.
    g_PlateManager->SetPlatePosition(kBookPlateLayer, textPlate, 20, 40);
    auto* image = new CBookImagePlate;
    image->SetCaption(g_BookContent.GetText(picture));
    image->SetPicture(g_BookContent.GetValue(picture), 8);
    g_PlateManager->AddPlate(kBookPlateLayer, image, 420, 40, 1);
    const std::vector<uint16_t> screen = DrawPanels();
    EXPECT_EQ(At(screen, 20 + 10, 40 + 5), Rgb565(200, 180, 140)) << "the text book's page";
    // The 200 by 150 picture starts 57 right of and 150 below the plate's corner, so it ends at y
    // + 300. The sample lies 5 pixels inside its corner, well clear of the ellipse, and must show
    // the field colour.
    EXPECT_EQ(At(screen, 420 + 57 + 5, 40 + 150 + 5), Rgb565(60, 90, 50)) << "the picture, centred above y + 300";
    EXPECT_EQ(At(screen, 420 + 10, 40 + 330), Rgb565(200, 180, 140)) << "the picture book's page below it";
    EXPECT_TRUE(MatchesGolden("book_plates.png", screen, 800, 600));
    g_BookReader.Close();
    g_BookContent.Clear();
}

TEST_F(PanelGolden, TheTeleportPlateWithAKnownAndAUsableTeleporter)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back. Each teleporter takes five lines, the second and third being
    // its position on the plate.
    std::ofstream("dat/teleporter.txt") << "Well\n120\n140\nThe well\n2\nGate\n300\n90\nThe gate\n8\n";
    ASSERT_TRUE(ReadTeleporterFile("dat\\teleporter.txt"));
    g_TeleporterList.Item(0)->state = kTeleporterKnown;
    g_TeleporterList.Item(1)->state = kTeleporterUsable;
    // One-pixel fillers bring the list to 1360 pictures, so that the marker added next gets number
    // 1360. The subtraction is unsigned: the sample must not hold more than 1360 pictures, or the
    // count would wrap to a huge number.
    AddPictures(kSampleGuiList, std::vector<CPicture>(1360 - DrawSampleGuiPictures().size(), CPicture(1, 1)));
    CPicture known(24, 24);
    known.FillRect(0, 0, 24, 24, Rgb565(240, 200, 40));
    AddPictures(kSampleGuiList, {known});
    OpenTeleportPlate(0);
    const std::vector<uint16_t> screen = DrawPanels();
    const int left = (800 - 500) / 2;
    const int top = (600 - 364) / 2;
    // The plate is centred with its corner at (150, 118). The first teleporter's 120 and 140 put
    // its marker at (270, 258), and the sample lies 4 pixels inside it.
    EXPECT_EQ(At(screen, left + 120 + 4, top + 140 + 4), Rgb565(240, 200, 40)) << "the known teleporter";
    EXPECT_TRUE(MatchesGolden("teleport_plate.png", screen, 800, 600));
    g_TeleporterList.Clear();
}
