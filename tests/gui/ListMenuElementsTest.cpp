// The list menu's choice and slider elements: keys, clicks and the target
// value they write, and the menu tree's nodes.
#include "support/FontFixture.h"

#include "gui/ListMenuElements.h"
#include "gui/MenuTree.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the menu's choice and slider elements through keys, clicks and Sync, and checks both the
// element's index and the integer it is bound to. Data flows two ways: a handled key or click
// moves the index and writes the matching value to the target, while Sync reads the target and
// moves the index. A choice wraps around at its ends, a slider stops. A last test covers the menu
// tree: parent links, numbering and info texts.
const TChoiceOption kListMenuOptions[3] = {{"Low", 5}, {"Middle", 7}, {"High", 9}};
const TChoiceDescription kListMenuChoice = {"Detail ", 3, kListMenuOptions};

// These are Windows virtual key codes; the plus and minus keys are those of the number pad.
constexpr int kListEnter = 13;
constexpr int kListHome = 0x24;
constexpr int kListEnd = 0x23;
constexpr int kListLeft = 0x25;
constexpr int kListRight = 0x27;
constexpr int kListPlus = 0x6B;
constexpr int kListMinus = 0x6D;

} // namespace

TEST(ListMenuElements, AChoiceWrapsAroundAndWritesTheOptionsValue)
{
    auto font = MakeFixtureFont();
    int32_t target = 0;
    CChoiceElement choice;
    choice.Build(&kListMenuChoice, &target, font.get());
    // Two text lines: one glyph height each.
    EXPECT_EQ(choice.Height(), 2 * kFixtureGlyphHeight);
    EXPECT_GT(choice.Width(), 0);

    struct Case {
        int key;
        bool handled;
        int current;
        int32_t value;
    };
    const Case cases[] = {
        {kListRight, true, 1, 7}, {kListRight, true, 2, 9}, {kListRight, true, 0, 5}, // after the last the first
        {kListLeft, true, 2, 9},                                                        // before the first the last
        {kListMinus, true, 1, 7}, {kListPlus, true, 2, 9},  {kListEnter, true, 0, 5},
        {'Q', false, 0, 5},
    };
    for (const Case& c : cases) {
        // Spoilt before each key so that a write is certain to show. 'Q' is not handled and leaves
        // the index at 0, yet the target changes from -1 back to 5.
        target = -1;
        EXPECT_EQ(choice.Key(c.key), c.handled) << c.key;
        EXPECT_EQ(choice.Current(), c.current) << c.key;
        EXPECT_EQ(target, c.value) << "the target holds the option's value, also for other keys";
    }

    EXPECT_TRUE(choice.Click(1, 1)) << "a click acts as Enter";
    EXPECT_EQ(choice.Current(), 1);
    // The clickable width ends one pixel before Width(), and a negative y is outside. Neither
    // click moves the choice.
    EXPECT_FALSE(choice.Click(choice.Width(), 1));
    EXPECT_FALSE(choice.Click(1, -1));
    EXPECT_EQ(choice.Current(), 1);

    // The other direction: the target was changed from outside, and Sync looks up the option with
    // the value 9, which is index 2.
    target = 9;
    choice.Sync();
    EXPECT_EQ(choice.Current(), 2);
    target = 8;
    choice.Sync();
    EXPECT_EQ(choice.Current(), 2) << "no option holds 8: unchanged";
    int32_t other = 5;
    // The new target holds 5, the value of option 0, and Sync takes the index from there.
    choice.SetTarget(&other);
    choice.Sync();
    EXPECT_EQ(choice.Current(), 0);
}

TEST(ListMenuElements, ASliderStopsAtItsEndsAndMapsClicksToPositions)
{
    auto font = MakeFixtureFont();
    // The values start at 10 and rise by 5 over five positions, so they run from 10 to 30. The
    // track is 100 pixels wide, and what remains of the element's width is the title.
    const TSliderDescription description = {"Volume", 10, 5, 5, 100};
    int32_t target = 0;
    CSliderElement slider;
    slider.Build(&description, &target, font.get());
    const int titleWidth = slider.Width() - 100;
    ASSERT_GT(titleWidth, 0);

    EXPECT_TRUE(slider.Key(kListEnd));
    EXPECT_EQ(slider.Position(), 4);
    EXPECT_EQ(target, 10 + 5 * 4);
    EXPECT_TRUE(slider.Key(kListRight));
    EXPECT_EQ(slider.Position(), 4) << "not past the last position";
    EXPECT_TRUE(slider.Key(kListHome));
    EXPECT_EQ(slider.Position(), 0);
    EXPECT_TRUE(slider.Key(kListLeft));
    EXPECT_EQ(slider.Position(), 0) << "not below 0";
    // In contrast to the choice, a key the slider does not handle leaves the target alone, so 77
    // survives.
    target = 77;
    EXPECT_FALSE(slider.Key(kListEnter)) << "Enter is not the slider's";
    EXPECT_EQ(target, 77);

    // 25 pixels a position; the point moves on by a quarter step.
    EXPECT_TRUE(slider.Click(titleWidth + 50, 3));
    // 100 pixels over four gaps make 25 a position, and a quarter of that is 6: (50 + 6) / 25 = 2,
    // and the value is 10 + 2 * 5 = 20.
    EXPECT_EQ(slider.Position(), 2);
    EXPECT_EQ(target, 20);
    EXPECT_TRUE(slider.Click(titleWidth + 19, 3));
    EXPECT_EQ(slider.Position(), 1) << "19 + 6 reaches the next position";
    // The first pixel after the title still belongs to it; the track accepts points beyond that
    // one.
    EXPECT_FALSE(slider.Click(titleWidth, 3)) << "on the title";
    EXPECT_FALSE(slider.Click(slider.Width(), 3));

    target = 27;
    slider.Sync();
    EXPECT_EQ(slider.Position(), 3) << "(27 + 2 - 10) / 5";
    // A target beyond the last value is clamped to the last position, 4.
    target = 1000;
    slider.Sync();
    EXPECT_EQ(slider.Position(), 4);

    // One position or no step divide by nothing.
    const TSliderDescription single = {"One", 0, 0, 1, 40};
    CSliderElement one;
    one.Build(&single, &target, font.get());
    EXPECT_TRUE(one.Click(one.Width() - 1, 1));
    EXPECT_EQ(one.Position(), 0);
    one.Sync();
    EXPECT_EQ(one.Position(), 0);
}

TEST(MenuTree, NodesOwnTheirChildrenAndNumberDepthFirst)
{
    auto root = std::make_unique<CMenuTreeNode>();
    EXPECT_TRUE(root->IsLeaf());
    auto* a = new CMenuTreeNode("a", "", "", 1, -1, -1, -1, nullptr);
    auto* b = new CMenuTreeNode("b", "", "", 2, -1, -1, -1, nullptr);
    auto* a1 = new CMenuTreeNode("a1", "", "", 3, -1, -1, -1, nullptr);
    // Each node is attached to exactly one parent, which then owns it. The test deletes only the
    // root, through its unique_ptr.
    root->AddChild(a);
    root->AddChild(b);
    a->AddChild(a1);
    EXPECT_FALSE(root->IsLeaf());
    EXPECT_TRUE(b->IsLeaf());
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_EQ(root->Child(1), b);

    // A child number out of range gives null and a message on stderr, which is captured here to
    // check its text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(root->Child(2), nullptr);
    EXPECT_EQ(root->Child(-1), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("NULL child requested, nr 2"), std::string::npos);

    // Numbers are given parent first, then each child's whole subtree: root 10, a 11, a1 12, b 13.
    // The result is the next free number, 14, with which a caller can go on numbering.
    EXPECT_EQ(root->Number(10), 14);
    EXPECT_EQ(root->DepthFirstNumber(), 10);
    EXPECT_EQ(a->DepthFirstNumber(), 11);
    EXPECT_EQ(a1->DepthFirstNumber(), 12);
    EXPECT_EQ(b->DepthFirstNumber(), 13);

    a->SetInfoText("three", 4, 5, nullptr);
    EXPECT_STREQ(a->InfoText(), "three");
    // A null text removes the one set before.
    a->SetInfoText(nullptr);
    EXPECT_EQ(a->InfoText(), nullptr);
    a->SetFrame(6);
    EXPECT_EQ(a->Frame(), 6);
    // Without an image manager there are no pictures, and no glows.
    root->LoadPictures();
    EXPECT_EQ(a->Picture(), nullptr);
    EXPECT_EQ(a->HoverPicture(), nullptr);
}
