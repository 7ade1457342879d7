// Clothed figures: the part codes composed per action from the worn items,
// the launcher's hold, and a dressed sample hero drawn headless.
#include "ItemMessageFixture.h"

#include "agents/AgentClass.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentManagerHooks.h"
#include "agents/ClothingVisualizer.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatisticTable.h"
#include "objects/ItemStatisticTestSupport.h"
#include "shell/AgentWiring.h"
#include "core/Config.h"
#include "graphics/AnimationManager.h"
#include "graphics/GoldenPng.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteCombiner.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "platform/render/headless/PngFrame.h"
#include "support/RenderTestSupport.h"
#include "tools/datawriters/SampleHeroes.h"
#include "tools/datawriters/SamplePictures.h"
#include "world/CubeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds a look from the item codes alone: an empty weapon or shield code also means that the item
// is not worn.
TClothingLook MakeClothLook(const char* weapon, const char* slot0 = "", const char* shield = "", int32_t heroClass = 0,
                       bool female = false)
{
    TClothingLook look;
    std::strncpy(look.weapon, weapon, sizeof look.weapon - 1);
    std::strncpy(look.slot0, slot0, sizeof look.slot0 - 1);
    std::strncpy(look.shield, shield, sizeof look.shield - 1);
    look.hasWeapon = weapon[0] != 0;
    look.hasShield = shield[0] != 0;
    look.heroClass = heroClass;
    look.female = female;
    return look;
}

// The codes joined by spaces, "-" when the action is not composed.
std::string ClothCodesOf(const TClothingLook& look, int32_t action, uint32_t* flags = nullptr)
{
    TClothingCodes codes = {};
    int32_t count = 0;
    // The flags go in and come out: the caller's value is handed to the composer and the changed
    // value is stored back, even when no codes are made.
    uint32_t extra = flags ? *flags : 0;
    const int32_t made = ComposeClothingCodes(look, action, codes, &count, &extra);
    if (flags)
        *flags = extra;
    if (!made)
        return "-";
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (i)
            text.push_back(' ');
        text.append(codes[i]);
    }
    return text;
}

TEST(ClothingCodesTest, PartCodesFollowTheActionAndTheWornItems)
{
    // In a code the second letter picks the picture set, the third the body part and the last the
    // worn item, with 0 for none. Walking with "ABE" and "C" gives MACE, part C with the weapon's
    // third letter, and MADC, part D with the cap. Without a weapon or shield, parts C and E are
    // left out, while part D stays and ends in 0.
    const struct {
        const char* what;
        TClothingLook look;
        int32_t action;
        const char* codes;
    } cases[] = {
        {"walk with sword ABE and cap C", MakeClothLook("ABE", "C"), 1, "MAA0 MAB0 MACE MADC"},
        {"still with sword and cap", MakeClothLook("ABE", "C"), 0, "MBA0 MBB0 MBCE MBDC"},
        {"fight without weapon", MakeClothLook(""), 2, "MQA0 MQB0 MQD0"},
        {"fight with sword", MakeClothLook("ABE"), 2, "MAA0 MAB0 MACE MAD0"},
        {"fight with second letter V", MakeClothLook("AVE"), 2, "-"},
        {"fightstill with second letter X", MakeClothLook("AXE"), 6, "-"},
        {"fightstill without weapon", MakeClothLook(""), 6, "MHA0 MHB0 MHD0"},
        {"fightstill with first letter O", MakeClothLook("OHE"), 6, "MHA0 M4B0 MHCE M4D0"},
        {"die drops weapon and shield", MakeClothLook("ABE", "C", "S"), 4, "MEA0 MEB0 MEDC"},
        {"magic drops the shield", MakeClothLook("ABE", "", "S"), 5, "MFA0 MFB0 MFCE MFD0"},
        {"walk with shield", MakeClothLook("ABE", "", "S"), 1, "MAA0 MAB0 MACE MAD0 MAES"},
        {"bow W never shows the shield", MakeClothLook("WBE", "", "S"), 1, "MAA0 MAB0 MACE MAD0"},
        {"shoot with bow W", MakeClothLook("WYE", "", "S"), 9, "MWA0 MWB0 MWCE MWD0"},
        {"shootstill with bow W", MakeClothLook("WYE"), 8, "MYA0 MYB0 MYCE MYD0"},
        {"shootstill with bow W, female", MakeClothLook("WYE", "", "", 0, true), 8, "MWA0 MYB0 MYCE MWD0"},
        {"shoot with a sword", MakeClothLook("ABE"), 9, "-"},
        {"sleep", MakeClothLook(""), 10, "-"},
        {"secondstill of class 0", MakeClothLook("", "", "", 0), 7, "-"},
        {"secondstill of class 2", MakeClothLook("", "", "", 2), 7, "MPA0 MPB0 MPD0"},
        {"fightwalk with sword E", MakeClothLook("ABE"), 11, "MAA0 M1B0 MGCE M1D0"},
        {"fightwalk with sword E, female", MakeClothLook("ABE", "", "", 0, true), 11, "MAA0 M1B0 MGCE MAD0"},
        {"fightwalk without weapon", MakeClothLook(""), 11, "MAA0 MGB0 MGD0"},
        {"run", MakeClothLook("ABE", "C"), 12, "MCA0 MCB0 MCCE MCDC"},
        {"fightrun with sword E and shield", MakeClothLook("ABE", "", "S"), 13, "MCA0 MCB0 MCCE MCD0 MZES"},
        {"fightrun with sword K", MakeClothLook("ABK"), 13, "MCA0 MCB0 MZCK MCD0"},
        {"special of class 0 with weapon A", MakeClothLook("ABA"), 16, "-"},
        {"special of class 0 with weapon E", MakeClothLook("ABE"), 16, "MJA0 MPB0 MJCE MPD0"},
        {"special of class 1 with weapon I", MakeClothLook("ABI", "", "", 1), 16, "MJA0 MRB0 MJCI MJD0"},
        {"special of class 2", MakeClothLook("ABA", "", "", 2), 16, "MJA0 MJB0 MJCA MJD0"},
        {"secondfight with w3 C", MakeClothLook("ABC"), 17, "MMA0 MMB0 MMCC MMD0"},
        {"secondfight with w3 G", MakeClothLook("ABG"), 17, "MKA0 MKB0 MKCG MKD0"},
        {"secondfight with w3 E", MakeClothLook("ABE"), 17, "-"},
        {"action 18 drops the weapon", MakeClothLook("ABE"), 18, "MUA0 MUB0 MUD0"},
        {"beyond 18", MakeClothLook(""), 19, "MAA0 MAB0 MAD0"},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, as all cases share one check.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClothCodesOf(c.look, c.action), c.codes);
    }
}

TEST(ClothingCodesTest, TheWeaponDecidesTheSecondFightFlag)
{
    const struct {
        const char* weapon;
        int32_t action;
        bool set;
    } cases[] = {{"ABC", 1, true}, {"ABG", 1, true}, {"ABE", 1, false}, {"", 1, false},
                 {"ABC", 2, true}, {"ABF", 17, true}, {"ABE", 17, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " action " + std::to_string(c.action));
        // Starts as the opposite of what is expected, so the call itself has to set or clear the
        // flag; a call that left it alone would fail.
        uint32_t flags = c.set ? 0u : uint32_t(XF_SecondFight);
        // Only the flags matter here. With "ABE" in action 17 no codes are composed, and the flag
        // must be cleared all the same.
        ClothCodesOf(MakeClothLook(c.weapon), c.action, &flags);
        EXPECT_EQ((flags & XF_SecondFight) != 0, c.set);
    }
}

// Object types of the fixture world: 3 a sword ("ABE"), 4 a bow ("WBE"),
// whose items carry their statistic, 5 a cap ("c", taken in upper case).
// Item class 0 is a short bow.
class ClothingVisualizerTest : public ItemMessageTest {
protected:
    // The world has to be started before its object types can be given clothing codes.
    void SetUp() override
    {
        ItemMessageTest::SetUp();
        StartWorld(8);
        for (const auto& [type, code] : {std::pair{3, "ABE"}, {4, "WBE"}, {5, "c"}})
            std::snprintf(m_objects->Parent(type).clothingCode, kClothingCodeSize, "%s", code);
        m_objects->Parent(4).flags |= kSbNeedPerfectMatch;
        std::filesystem::create_directories("itemstat");
        // The link file ties the name to handle 0 and the statistics file describes the item of
        // that name; both must exist before the load.
        WriteTextFile("itemstat/itemlink.dat", "set link item \"Short bow\" handle 0\n");
        WriteTextFile("itemstat/itemstat.txt", std::string(kItemSections) +
                                                   "begin item name \"Short bow\" bow numdice 1 maxshape 10 "
                                                   "currentshape 10 itemlevel 20 end item\n");
        ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
        // Kept so that TearDown can put back the seams, which are global.
        m_seams = g_ClothingSeams;
        // Answers 2 for any launcher, a value the test can recognise in the member's class values.
        g_ClothingSeams.launcherKind = [](ObjectSemantics&) { return 2; };
    }
    void TearDown() override
    {
        g_ClothingSeams = m_seams;
        // The link manager and the statistics table are global, so they are emptied for the tests
        // that follow.
        g_ItemLinkManager.Clear();
        GetItemStatisticTable().Clear();
        ItemMessageTest::TearDown();
    }
    // A short bow with its statistic.
    static ObjectSemantics Bow()
    {
        ObjectSemantics bow{};
        SetObjectSemantic(bow, kSemItemClass, 0);
        // The lookup takes the semantics themselves, so it is done here, before the copy goes into
        // an inventory.
        EXPECT_NE(g_ItemLinkManager.GetStatistic(bow, true), nullptr);
        return bow;
    }
    TClothingSeams m_seams;
};

TEST_F(ClothingVisualizerTest, EquippingALauncherSwitchesHoldsItemAndTakingItOffStandsStill)
{
    const int32_t index = AddMember(0);
    auto& member = dynamic_cast<CPartyMember&>(AgentAt(index));
    CAgentClass agentClass;
    // Made by hand instead of by the agent, so the agent pointer and the class set-up must follow
    // before the first update.
    member.m_visualizer = std::make_unique<CClothingVisualizer>(nullptr);
    auto& visual = static_cast<CClothingVisualizer&>(*member.m_visualizer);
    visual.agent = &member;
    visual.SetupFromClass(agentClass);
    EXPECT_EQ(visual.equipment, 0u);

    // A sword: no launcher, the figure only changes. The member is on a
    // step, so that standing it still shows.
    member.CellDx = 1.0f;
    // The last argument is the place where the item is worn: 3 for the weapon and 0 for the cap.
    // The sword is put in first and so becomes item 0 of the inventory.
    Put(0, 3, ObjectSemantics{}, 3);
    Put(0, 5, ObjectSemantics{}, 0);
    visual.UpdateEquipment();
    // One bit for each filled place; the bits are remembered to notice a change in the next
    // update.
    EXPECT_EQ(visual.equipment, kClothWeapon | kClothSlot0);
    EXPECT_EQ(member.StateFlags & SF_HoldsItem, 0u);
    EXPECT_EQ(member.CellDx, 1.0f);
    // Compared as strings, since comparing the character arrays directly would compare addresses.
    EXPECT_EQ(visual.Look().weapon, std::string("ABE"));
    EXPECT_EQ(visual.Look().slot0, std::string("C"));

    // The bow instead: the archer holds it, stops fighting, stands still and
    // takes the launcher's kind.
    {
        // Item 0 is the sword. It is turned into the bow where it lies, so its place stays the
        // same, and the inventory is released before the visualizer looks at it.
        TInventory* inventory = List(0).GetInventory(0);
        inventory->Item(0).objectType = 4;
        inventory->Item(0).semantics = Bow();
        ReleaseInventory(inventory, true);
    }
    // Gives the member a fight, so that ending it can be seen.
    member.m_fight = std::make_unique<CAgentFight>();
    // Sword and bow fill the same place, so the remembered bits would look unchanged; clearing
    // them makes the next update treat the bow as newly put on.
    visual.equipment = 0;
    visual.UpdateEquipment();
    EXPECT_NE(member.StateFlags & SF_HoldsItem, 0u);
    EXPECT_EQ(member.m_fight, nullptr);
    EXPECT_EQ(member.CellDx, 0.0f);
    // The value comes from the launcherKind seam replaced in SetUp.
    EXPECT_EQ(member.ClassValues.LauncherKind, 2);

    // Unchanged equipment does nothing more.
    member.CellDx = 1.0f;
    visual.UpdateEquipment();
    EXPECT_EQ(member.CellDx, 1.0f);

    // Taking the bow off ends the hold and the fight.
    {
        TInventory* inventory = List(0).GetInventory(0);
        // Removes the bow and leaves the cap, so the weapon bit alone disappears.
        inventory->RemoveItem(0);
        ReleaseInventory(inventory, true);
    }
    // The earlier fight is already gone, so a new one is needed to show that taking the bow off
    // ends a fight too.
    member.m_fight = std::make_unique<CAgentFight>();
    visual.UpdateEquipment();
    EXPECT_EQ(visual.equipment, kClothSlot0);
    EXPECT_EQ(member.StateFlags & SF_HoldsItem, 0u);
    EXPECT_EQ(member.m_fight, nullptr);
    EXPECT_EQ(member.CellDx, 0.0f);
}

// A dressed sample hero (sword "ABE", cap "C") walking, drawn by its
// clothing visualizer into a headless frame.
class ClothingFrameTest : public ClothingVisualizerTest {
protected:
    // The images come first, because the animations and cubes are built on them. The hooks are
    // saved before the clothing hooks are installed over them.
    void SetUp() override
    {
        ClothingVisualizerTest::SetUp();
        m_images = std::make_unique<CImageManager>("ib", "ii", 16, 0x3FFF, 0xC000, 0);
        m_animationLists = std::make_unique<CAnimationManager>("ab", "ai", m_images.get(), 10, 0x3FF);
        m_cubeManager = std::make_unique<CCubeManager>("", 16, m_images.get(), 0xFFFFu, 0);
        g_AnimationManager = m_animationLists.get();
        g_ImageManager = m_images.get();
        g_CubeManager = m_cubeManager.get();
        m_config.sound = 0;
        m_config.smooth = 0;
        g_Config = &m_config;
        g_SpriteSorter = &m_sorter;
        m_hooks = g_AgentManagerHooks;
        InstallClothingHooks();
    }
    // Takes things down from the users to the used: visualizers, key images, hooks and globals,
    // then the managers.
    void TearDown() override
    {
        // The agents outlive this function, so their visualizers are dropped here, while the
        // images and animations they draw with still exist.
        for (int32_t i = 0; i < m_agents.Count(); ++i)
            if (CAgent* agent = m_agents.GetAgent(i))
                if (auto* npc = dynamic_cast<CNpc*>(agent))
                    npc->m_visualizer.reset();
        // A separate pass, so that no visualizer is left when the key images go.
        for (int32_t i = 0; i < m_agents.Count(); ++i)
            if (CAgent* agent = m_agents.GetAgent(i))
                DropAgentKeyImage(*agent);
        g_AgentManagerHooks = m_hooks;
        SetClothingCombinerLookup(nullptr);
        g_SpriteSorter = nullptr;
        g_Config = nullptr;
        g_CubeManager = nullptr;
        g_ImageManager = nullptr;
        g_AnimationManager = nullptr;
        // The reverse of the order of creation: the image manager goes last, as the other two were
        // given a pointer to it.
        m_cubeManager.reset();
        m_animationLists.reset();
        m_images.reset();
        // The variable belongs to the whole process and would otherwise reach later tests.
        unsetenv(kHeadlessFramesVariable);
        ClothingVisualizerTest::TearDown();
    }

    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animationLists;
    std::unique_ptr<CCubeManager> m_cubeManager;
    CConfig m_config;
    CSpriteSorter m_sorter;
    TAgentManagerHooks m_hooks;
};

TEST_F(ClothingFrameTest, ADressedSampleHeroMatchesTheGoldenFrame)
{
    // Writes the pictures that the hero is composed of, so the test needs no game data.
    ASSERT_TRUE(WriteSampleHeroes("."));
    CAgentClass agentClass;
    agentClass.clothingChar = 'M';
    // Only still and walk get entries, 20 directions each, all with animation 0. Actions without
    // entries are left uncomposed, which the check of action 10 relies on.
    for (const int32_t action : {0, 1}) {
        ASSERT_TRUE(agentClass.SetDirectionCount(action, 20));
        std::fill(agentClass.actions[action].animations.begin(), agentClass.actions[action].animations.end(), 0);
    }
    const int32_t index = AddMember(0);
    auto& member = dynamic_cast<CPartyMember&>(AgentAt(index));
    // Class, worn items and key image are all set before CreateVisualizer, so the figure is
    // dressed from the start.
    member.SetClass(&agentClass);
    Put(0, 3, ObjectSemantics{}, 3);
    Put(0, 5, ObjectSemantics{}, 0);
    ASSERT_TRUE(SetAgentKeyImage(member, "static\\heroes\\warm"));
    EXPECT_EQ(LiveKeyImageCount(), 1);
    member.X = 1000;
    member.Y = 1000;
    member.CurrentMap = CurrentMap();
    member.CurrentAction = kActionWalk;
    member.ExtraFlags |= XF_Appeared | XF_NoShadow;
    member.CreateVisualizer();
    // The installed clothing hooks are what make this a clothing visualizer; the cast gives null
    // for any other kind.
    auto* visual = dynamic_cast<CClothingVisualizer*>(member.m_visualizer.get());
    ASSERT_NE(visual, nullptr);
    // Equal values keep the figure from turning, so the frame comes out the same in each run.
    visual->facing = visual->targetFacing = 4;
    visual->visibility = 100;

    TClothingCodes codes = {};
    int32_t count = 0;
    // The same look and action as the first case of the code table, here read from the inventory:
    // MAA0, MAB0, MACE and MADC.
    ASSERT_EQ(visual->ComposeMale(kActionWalk, codes, &count), 1);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::string(codes[0]) + codes[1] + codes[2] + codes[3], "MAA0MAB0MACEMADC");
    EXPECT_TRUE(visual->Action(kActionWalk)->HasAnimations());
    // Sleep has no class entries and is never composed.
    EXPECT_FALSE(visual->Action(10)->HasAnimations());

    const std::string frames = m_dir.Path() + "/frames";
    std::filesystem::create_directories(frames);
    // Names the folder where the headless renderer leaves its frames; it is set before the render
    // library starts.
    setenv(kHeadlessFramesVariable, frames.c_str(), 1);
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    ASSERT_EQ(ApplyScreen(640, 480, false), 1);
    // The screen size is global, so the old values are kept and put back after drawing.
    const int32_t width = g_ScreenWidth, height = g_ScreenHeight;
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    // Puts the view at 700, 800, so the agent at 1000, 1000 stands at 300, 200 on the screen.
    const int32_t viewX = member.X - 300, viewY = member.Y - 200;
    // The sorter and the renderer must share one scroll position, or the figure would be drawn
    // away from its point.
    m_sorter.m_scrollX = viewX;
    m_sorter.m_scrollY = viewY;
    DllVorskedStartFrame(0);
    g_VorskedRenderer->SetViewPosition(viewX, viewY);
    // Fills the screen with one grey, which serves below to tell the figure from the background.
    g_VorskedRenderer->FillBox(0, 0, 1000000, 640, 480, 64, 64, 64);
    // The update prepares the figure for its frame before it is rendered.
    visual->Update(1);
    visual->Render(viewX, viewY);
    EXPECT_TRUE(visual->Drawn());
    // Rendering the figure hands its sprites to the sorter; they have to be put out before the
    // scene ends.
    m_sorter.sortspr();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
    // The cap's gold and the sword's blade are drawn with the figure.
    const std::vector<uint16_t> screen = ReadScreen();
    // More than 20 pixels of the exact colour, so a stray dot does not pass for the cap or the
    // blade.
    EXPECT_GT(std::count(screen.begin(), screen.end(), Rgb565(200, 170, 20)), 20);
    EXPECT_GT(std::count(screen.begin(), screen.end(), Rgb565(200, 200, 210)), 20);
    // The figure stands on the agent's point, as plain figures do: the point
    // lies within the drawn figure's width and near its feet.
    {
        const int32_t screenWidth = int32_t(g_VorskedSurface->Width());
        // Starts as an empty box with left beyond right. If nothing was drawn it stays so, and the
        // checks below fail.
        int32_t left = screenWidth, right = -1, bottom = -1;
        for (size_t i = 0; i < screen.size(); ++i) {
            if (screen[i] == Rgb565(64, 64, 64))
                continue;
            // The pixels lie row by row: at a width of 640, index 1283 is x 3, y 2.
            const int32_t x = int32_t(i) % screenWidth, y = int32_t(i) / screenWidth;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
        // The offsets Mx and My mean something only once the midpoint is valid.
        ASSERT_TRUE(member.MidpointValid);
        const int32_t pointX = member.X + member.Mx - viewX;
        // A height lifts the figure, and up is towards smaller y, so it is subtracted.
        const int32_t pointY = member.Y + member.My - member.Height - viewY;
        EXPECT_GE(pointX, left);
        EXPECT_LE(pointX, right);
        // The feet need not end exactly at the point, so 12 pixels either way are allowed.
        EXPECT_NEAR(pointY, bottom, 12);
    }
    g_ScreenWidth = width;
    g_ScreenHeight = height;

    // The first frame written, hence number 0.
    const std::string made = frames + "/frame000000.png";
    const RgbPicture picture = ReadPng(made);
    ASSERT_EQ(picture.width, 640u);
    const RgbPicture golden = ReadPng(GoldenPath("dressed_hero.png", made));
    ASSERT_FALSE(golden.rgb.empty()) << "no golden picture; run with KEL_UPDATE_GOLDEN=1 to write it";
    // The comparison is made inside EXPECT_TRUE, so a mismatch prints this message and not the
    // bytes of both pictures.
    EXPECT_TRUE(picture.rgb == golden.rgb) << "the frame differs from tests/agents/golden/dressed_hero.png";
}

} // namespace
