// The new-hero screen: what stands before a type is chosen, choosing a type,
// the portrait arrows, the difficulty buttons, the hero's name, and the
// positions of each screen width.
#include "core/Hook.h"
#include "core/ShellState.h"
#include "gui/AgentIconTable.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "menus/CharacterSelection.h"
#include "menus/MenuHooks.h"

#include "support/FontFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Stands in for the game's difficulty behind the two menu hooks. It starts at 1, the middle of 0
// to 2, so a step is possible in both directions.
int g_heroDifficulty = 1;

// Fixes the screen at 800 by 600 and the hero's name at "Hero" for each test. The screen's classes
// read these globals, so they are put back afterwards and no test depends on the one before.
class CharacterSelectionTest : public testing::Test {
protected:
    CharacterSelectionTest()
    {
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        g_heroDifficulty = 1;
        g_MenuHooks.difficulty = [] { return int32_t(g_heroDifficulty); };
        g_MenuHooks.setDifficulty = [](int32_t level) { g_heroDifficulty = level; };
        std::strcpy(g_HeroName, "Hero");
    }
    ~CharacterSelectionTest() override
    {
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
        std::strcpy(g_HeroName, "Hero");
    }

    // Gives false for a missing entry as well as for a hidden one. The first test therefore checks
    // the same names again as visible after a type is chosen.
    static bool Visible(CCharacterSelection& screen, const char* name)
    {
        const TSelectionEntry* entry = screen.FindEntryByName(name);
        return entry && entry->visible;
    }

    CHookSnapshot m_hooks;
    // These initialisers run before the constructor body, so they hold the size from before it is
    // set to 800 by 600.
    int m_width = g_ScreenWidth;
    int m_height = g_ScreenHeight;
};

// Choosing a type is what enables the start button, shows the name field and the portrait arrows,
// and fills the panel texts. Teardown then empties the entries.
TEST_F(CharacterSelectionTest, BeforeATypeIsChosenStartWaitsAndTheNameAndPortraitsAreHidden)
{
    CCharacterSelection screen;
    screen.Build();
    ASSERT_TRUE(screen.IsActive());
    EXPECT_EQ(screen.SelectedType(), -1);
    EXPECT_FALSE(screen.StartButton()->Enabled());
    for (const char* name : {"name_control", "prev_portrait", "next_portrait"})
        EXPECT_FALSE(Visible(screen, name)) << name;
    for (const char* name : {"mwar", "mwiz", "msur", "fwar", "fwiz", "fsur"})
        EXPECT_TRUE(Visible(screen, name)) << name;
    EXPECT_TRUE(screen.PanelTexts().empty());
    // Clicking beside a type's button still chooses it (the hot area reaches
    // 10 pixels beyond the picture).
    const THeroButtonLayout& layout = HeroButtonLayout(4, 800);
    // Five pixels left of and above the picture's corner is outside the picture but inside the hot
    // area. The type is checked after both press and release.
    screen.MouseDown(0, layout.x - 5, layout.y - 5);
    screen.MouseUp(0, layout.x - 5, layout.y - 5);
    EXPECT_EQ(screen.SelectedType(), 4);
    EXPECT_TRUE(screen.StartButton()->Enabled());
    for (const char* name : {"name_control", "prev_portrait", "next_portrait"})
        EXPECT_TRUE(Visible(screen, name)) << name;
    // An assertion that ends the test, because the lines below index into this list.
    ASSERT_EQ(screen.PanelTexts().size(), 14u);
    // Wizard: stamina × 4 hit points, intelligence × 6 mana.
    EXPECT_EQ(screen.PanelTexts()[3], "40");
    // Type 4 has intelligence 15, so 15 * 6 = 90, while the 40 hit points above come from stamina
    // 10.
    EXPECT_EQ(screen.PanelTexts()[5], "90");
    EXPECT_EQ(screen.PanelTexts()[7], "10") << "strength";
    screen.Teardown();
    EXPECT_FALSE(screen.IsActive());
    EXPECT_TRUE(screen.Entries().empty());
}

TEST_F(CharacterSelectionTest, PortraitArrowsStopAtTheTypesPortraits)
{
    CCharacterSelection screen;
    screen.Build();
    screen.SelectHeroType(1);
    EXPECT_EQ(screen.TypeInfo(1).portraitCount, 4);
    EXPECT_FALSE(screen.PreviousPortraitButton()->Enabled());
    // Four portraits have the indexes 0 to 3, so the first three presses advance and the last two
    // change nothing.
    for (int i = 0; i < 5; ++i)
        screen.OnButton(kHeroButtonNextPortrait);
    EXPECT_EQ(screen.PortraitIndex(), 3);
    EXPECT_FALSE(screen.NextPortraitButton()->Enabled());
    EXPECT_TRUE(screen.PreviousPortraitButton()->Enabled());
    // The chosen type again: the portrait starts over.
    screen.SelectHeroType(1);
    EXPECT_EQ(screen.PortraitIndex(), 0);
    EXPECT_EQ(screen.SelectedType(), 1);
    EXPECT_TRUE(screen.NextPortraitButton()->Enabled());
    // An invalid type clears the selection instead of keeping type 1, and the buttons that need a
    // type go off with it.
    screen.SelectHeroType(9);
    EXPECT_EQ(screen.SelectedType(), -1) << "outside 0 to 5 is none";
    EXPECT_FALSE(screen.StartButton()->Enabled());
    EXPECT_FALSE(screen.NextPortraitButton()->Enabled());
}

// Each press goes through the setDifficulty hook and refreshes both buttons. From 1, one step down
// reaches 0, and two steps up reach 2.
TEST_F(CharacterSelectionTest, DifficultyButtonsStopAtBothEnds)
{
    CCharacterSelection screen;
    screen.Build();
    EXPECT_TRUE(screen.DifficultyDownButton()->Enabled());
    EXPECT_TRUE(screen.DifficultyUpButton()->Enabled());
    screen.OnButton(kHeroButtonDifficultyDown);
    EXPECT_EQ(g_heroDifficulty, 0);
    EXPECT_FALSE(screen.DifficultyDownButton()->Enabled());
    screen.OnButton(kHeroButtonDifficultyUp);
    screen.OnButton(kHeroButtonDifficultyUp);
    EXPECT_EQ(g_heroDifficulty, 2);
    EXPECT_FALSE(screen.DifficultyUpButton()->Enabled());
    EXPECT_TRUE(screen.DifficultyDownButton()->Enabled());
}

TEST_F(CharacterSelectionTest, TheNameFieldGivesTheHerosNameAndAnEmptyOneIsHero)
{
    CCharacterSelection screen;
    screen.Build();
    // The name field is hidden until a type is chosen.
    screen.SelectHeroType(0);
    TempDir dir;
    const std::unique_ptr<CFont> font = MakeFixtureFont();
    CBMEditControl* field = screen.NameField();
    field->SetFont(font.get());
    field->SetFocus(1);
    field->SetText("");
    // The character goes through the screen and not straight to the field, so that the screen
    // takes the field's text over into g_HeroName.
    screen.Char('W', 0);
    EXPECT_STREQ(g_HeroName, "W");
    field->SetText("");
    // This character leaves no text in the field, so the screen sees an empty name and falls back
    // to "Hero".
    screen.Char(0x7F, 0);
    EXPECT_STREQ(g_HeroName, "Hero");
    for (int i = 0; i < 40; ++i)
        screen.Char('A', 0);
    // The field starts empty and 40 characters are typed, so the last 18 are refused.
    EXPECT_EQ(std::strlen(g_HeroName), 22u) << "the field holds 22 characters";
}

TEST_F(CharacterSelectionTest, EveryPositionComesFromTheColumnOfTheScreenWidth)
{
    struct Case {
        int width;
        int32_t startX, startY, nameX, nameY, heroX, heroY;
    };
    for (const Case& c : {Case{640, 564, 433, 267, 397, 154, 142}, Case{800, 715, 543, 350, 502, 157, 200},
                          Case{1024, 935, 705, 461, 664, 210, 254}}) {
        SCOPED_TRACE(c.width);
        // The width must be set before Build, which places the entries. A new screen is built for
        // each width, and the fixture's destructor restores the old value.
        g_ScreenWidth = c.width;
        CCharacterSelection screen;
        screen.Build();
        const TSelectionEntry& start = screen.Entries()[0];
        EXPECT_EQ(start.x, c.startX);
        EXPECT_EQ(start.y, c.startY);
        const TSelectionEntry* name = screen.FindEntryByName("name_control");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->x, c.nameX);
        EXPECT_EQ(name->y, c.nameY);
        // Upper case here and lower case in the first test both find the entry, so the lookup
        // ignores case.
        const TSelectionEntry* hero = screen.FindEntryByName("MWAR");
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->x, c.heroX);
        EXPECT_EQ(hero->y, c.heroY);
    }
}

// Type 0 uses the base font, or the one after it for language 2. Other types use base + 10 in
// every language: type 5 with base 3 gives 13.
TEST(HeroNameFontTest, TheFirstTypesNameTakesTheNextFontInGermanAndTheOthersTheValueFont)
{
    struct Case {
        int type, base, language, font;
    };
    for (const Case& c : {Case{0, 0, 1, 0}, Case{0, 0, 2, 1}, Case{0, 3, 2, 4}, Case{0, 1, 3, 1}, Case{1, 0, 2, 10},
                          Case{5, 3, 1, 13}, Case{3, 1, 2, 11}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.base << " " << c.language);
        EXPECT_EQ(HeroNameFont(c.type, c.base, c.language), c.font);
    }
}

// The key only records the request, and the screen stays active with its entries until the next
// Tick. That is why the call still returns 1, while the same key after the Tick returns 0.
TEST_F(CharacterSelectionTest, EscapeAndCancelCloseAtTheNextTick)
{
    CCharacterSelection screen;
    screen.Build();
    EXPECT_EQ(screen.KeyDown(27, 0), 1);
    EXPECT_TRUE(screen.CloseRequested());
    EXPECT_TRUE(screen.IsActive());
    screen.Tick(1);
    EXPECT_FALSE(screen.IsActive());
    EXPECT_EQ(screen.KeyDown(27, 0), 0) << "a closed screen takes nothing";
}

} // namespace
