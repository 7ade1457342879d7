// The portrait control: the watched value's healing and damage animations,
// the return to normal when one ends, and the enter and selected animations
// under the mouse.
#include "support/TestSupport.h"

#include "gui/BMCycleControl.h"
#include "gui/BMGui.h"
#include "plates/PortraitControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// One picture of a set: ends its animation when told, takes the mouse when
// told.
class PortraitFrame : public CBMControl {
public:
    // A picture answers 0 when it takes the mouse and -1 when it does not. The point is ignored,
    // so the flag alone decides and the tests may pass whatever coordinates they like.
    int MouseMove(int, int) override { return takesMouse ? 0 : -1; }
    int MouseDown(int, int, int) override { return takesMouse ? 0 : -1; }
    int MouseUp(int, int, int) override { return takesMouse ? 0 : -1; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override { ++draws; }
    void DrawToSurface(CBMSurface*, int, int, int) override {}
    // The return value is how a picture tells the control that its animation has ended. The flag
    // is not cleared here, so once set it reports an end on each later refresh too.
    int Refresh() override
    {
        ++refreshes;
        return ends;
    }
    int HitTest(int, int) override { return 1; }
    int Width() override { return 48; }
    int Height() override { return 64; }

    int ends = 0;
    int takesMouse = 0;
    int refreshes = 0;
    int draws = 0;
};

// The index is the set's number. SetUp derives object numbers from it and the tests reach the same
// pictures through constants such as kDamageSet, so this order has to match theirs.
constexpr const char* kPortraitSets[6] = {"Normal", "Healing", "Damage", "Cast", "Enter", "Selected"};

// The data pointer is the test's own int counter, handed over with SetCallback, so it must outlive
// the clicks.
void PortraitClicked(void* data, int32_t, intptr_t)
{
    ++*static_cast<int*>(data);
}

// Builds a GUI, a layout of six sets with two pictures each, and the portrait read from it. The
// pictures stay reachable through Frame, so a test can steer them and count what the control asks
// of them.
class PortraitControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The GUI has to exist first: the pictures are registered with it before the portrait
        // reads the layout that names them by number.
        g_BMGui = new CBMGui(0);
        std::filesystem::create_directories("bmg");
        // Each set: two pictures of weight 10, objects 2 x set and 2 x set + 1;
        // the layout's custom controls own them.
        std::string text;
        // Set 2, for example, becomes "Hero Damage" with objects 4 and 5. With a weight of 10
        // each, value 5 picks the first picture and 15 the second.
        for (int set = 0; set < 6; ++set) {
            text += "name \"Hero " + std::string(kPortraitSets[set]) + "\"\nbegin multicontrol\n";
            for (int i = 0; i < 2; ++i) {
                const int id = 2 * set + i;
                m_frames[id] = new PortraitFrame;
                g_BMGui->RegisterObject(id, m_frames[id]);
                text += "  begin custom id " + std::to_string(id) + " end custom weight 10\n";
            }
            text += "end multicontrol\n";
        }
        WriteTextFile("bmg/portrait.bmg", text);
        m_portrait = new CPortraitControl("portrait.bmg", "Hero");
        // The portrait has read its layout by now, so the twelve numbers are released. m_frames
        // still points at the pictures, which live as long as the portrait does.
        for (int id = 0; id < 12; ++id)
            g_BMGui->RegisterObject(id, nullptr);
    }
    void TearDown() override
    {
        // The portrait goes while its GUI still exists; the global is then cleared so that the
        // next test does not start with a dangling pointer.
        delete m_portrait;
        delete g_BMGui;
        g_BMGui = nullptr;
    }
    // Uses the numbering of SetUp: Frame(2, 1) is m_frames[5]. The picture must be 0 or 1, or the
    // index runs into the next set.
    PortraitFrame& Frame(int set, int picture) { return *m_frames[2 * set + picture]; }

    // As a member it is constructed before SetUp writes its files and destroyed after TearDown.
    TempDir m_dir;
    PortraitFrame* m_frames[12] = {};
    CPortraitControl* m_portrait = nullptr;
};

} // namespace

TEST_F(PortraitControlTest, TheFirstValueOnlySelectsAndLaterOnesPlayHealingOrDamage)
{
    for (int set = 0; set < CPortraitControl::kSetCount; ++set)
        ASSERT_NE(m_portrait->Set(set), nullptr) << kPortraitSets[set];
    // -1 stands for no value yet, so the first SetValue has nothing to rise or fall from.
    EXPECT_EQ(m_portrait->Value(), -1);
    EXPECT_EQ(m_portrait->Current(), m_portrait->Set(CPortraitControl::kNormalSet));

    m_portrait->SetValue(15);
    EXPECT_EQ(m_portrait->State(), CPortraitControl::kNormal) << "the first value plays nothing";
    // The sets not on show are moved as well, so whichever animation plays next already has the
    // picture for the value.
    for (int set = 0; set < CPortraitControl::kSetCount; ++set)
        EXPECT_EQ(m_portrait->Set(set)->Current(), 1) << "15 lies in the second picture's weight";

    // The second normal picture would report an end if it were refreshed. The fall from 15 to 5
    // must move the sets to picture 0 first, which the untouched refresh count proves.
    Frame(CPortraitControl::kNormalSet, 1).ends = 1;
    m_portrait->SetValue(5);
    EXPECT_EQ(m_portrait->State(), CPortraitControl::kDamage) << "a fall plays damage";
    EXPECT_EQ(m_portrait->Current(), m_portrait->Set(CPortraitControl::kDamageSet));
    EXPECT_EQ(m_portrait->Set(CPortraitControl::kNormalSet)->Current(), 0);
    EXPECT_EQ(Frame(CPortraitControl::kNormalSet, 1).refreshes, 0)
        << "the pictures were switched before the normal animation ran out";
    EXPECT_GE(Frame(CPortraitControl::kNormalSet, 0).refreshes, 1) << "the normal animation ran to its end";

    const int refreshes = Frame(CPortraitControl::kDamageSet, 0).refreshes;
    m_portrait->SetValue(5);
    EXPECT_EQ(Frame(CPortraitControl::kDamageSet, 0).refreshes, refreshes) << "the same value does nothing";
    EXPECT_EQ(m_portrait->State(), CPortraitControl::kDamage);

    // 5 and 8 lie in the same picture's weight, so the comparison of the values decides, not a
    // change of picture. Healing also replaces a damage animation that is still running.
    m_portrait->SetValue(8);
    EXPECT_EQ(m_portrait->State(), CPortraitControl::kHealing) << "a rise plays healing";
    EXPECT_EQ(m_portrait->Current(), m_portrait->Set(CPortraitControl::kHealingSet));
}

TEST_F(PortraitControlTest, AnEndedAnimationReturnsToNormal)
{
    // The 1 only sets the starting value; the step to 2 is the rise. Both lie in the first
    // picture's weight, which is why Frame(kHealingSet, 0) is the one to end.
    m_portrait->SetValue(1);
    m_portrait->SetValue(2);
    ASSERT_EQ(m_portrait->State(), CPortraitControl::kHealing);
    EXPECT_EQ(m_portrait->Refresh(), 0);
    EXPECT_EQ(m_portrait->State(), CPortraitControl::kHealing) << "still running";
    Frame(CPortraitControl::kHealingSet, 0).ends = 1;
    EXPECT_EQ(m_portrait->Refresh(), 1);
    EXPECT_EQ(m_portrait->State(), CPortraitControl::kNormal);
    EXPECT_EQ(m_portrait->Current(), m_portrait->Set(CPortraitControl::kNormalSet));

    // Casting has no link to the watched value and is set directly.
    m_portrait->SetState(CPortraitControl::kCast);
    EXPECT_EQ(m_portrait->Current(), m_portrait->Set(CPortraitControl::kCastSet));
    int depth = -1000;
    // A null renderer will do because PortraitFrame::Draw only counts its calls.
    m_portrait->Draw(nullptr, 0, 0, &depth, 0, 0);
    EXPECT_EQ(Frame(CPortraitControl::kCastSet, 0).draws, 1) << "the current animation is drawn";
    EXPECT_EQ(m_portrait->Width(), 48);
    EXPECT_EQ(m_portrait->Height(), 64);
}

TEST_F(PortraitControlTest, TheMouseBringsTheEnterAndThenTheSelectedAnimation)
{
    int clicks = 0;
    m_portrait->SetCallback(PortraitClicked, &clicks, 0, 0);
    // The normal picture does not take the mouse: nothing changes.
    EXPECT_EQ(m_portrait->MouseMove(5, 5), -1);
    EXPECT_FALSE(m_portrait->IsHoveredOver());

    // The move is first offered to the normal picture, and taking it starts the hover. The enter
    // picture needs the flag too, since the press and release go to it once it is shown.
    Frame(CPortraitControl::kNormalSet, 0).takesMouse = 1;
    Frame(CPortraitControl::kEnterSet, 0).takesMouse = 1;
    EXPECT_EQ(m_portrait->MouseMove(5, 5), 0);
    EXPECT_TRUE(m_portrait->IsHoveredOver());
    EXPECT_EQ(m_portrait->Shown(), m_portrait->Set(CPortraitControl::kEnterSet));

    EXPECT_EQ(m_portrait->MouseDown(0, 5, 5), 0);
    EXPECT_EQ(m_portrait->MouseUp(0, 5, 5), 0);
    EXPECT_EQ(clicks, 1) << "the shown animation took the click, so the control's callback fires";

    // This 1 does not announce the end of the enter animation, whose picture still has ends at 0.
    EXPECT_EQ(m_portrait->Refresh(), 1);
    EXPECT_TRUE(m_portrait->IsHoveredOver()) << "the enter animation has not ended";
    Frame(CPortraitControl::kEnterSet, 0).ends = 1;
    m_portrait->Refresh();
    EXPECT_FALSE(m_portrait->IsHoveredOver());
    EXPECT_TRUE(m_portrait->IsSelected()) << "the enter animation ended: selected";
    EXPECT_EQ(m_portrait->Shown(), m_portrait->Set(CPortraitControl::kSelectedSet));

    // The selected picture does not take the mouse: selected ends.
    EXPECT_EQ(m_portrait->MouseMove(500, 500), -1);
    EXPECT_FALSE(m_portrait->IsSelected());
    EXPECT_EQ(m_portrait->Shown(), m_portrait->Set(CPortraitControl::kNormalSet));
    // The move before was refused by the selected picture. The normal one is shown again and still
    // has its flag from the start of the test.
    EXPECT_EQ(m_portrait->MouseDown(0, 500, 500), 0) << "the normal picture takes the press";
    Frame(CPortraitControl::kNormalSet, 0).takesMouse = 0;
    EXPECT_EQ(m_portrait->MouseDown(0, 500, 500), -1);
    EXPECT_EQ(m_portrait->MouseUp(0, 500, 500), -1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PortraitControlTest, AMissingSetLeavesTheControlHarmless)
{
    // The layout is readable but holds no set named after "Hero", so the lookups find nothing.
    WriteTextFile("bmg/empty.bmg", "name \"Other\" begin multicontrol begin custom id 99 end custom weight 1 "
                                   "end multicontrol\n");
    CPortraitControl empty("empty.bmg", "Hero");
    EXPECT_EQ(empty.Current(), nullptr);
    // The state follows the values even without sets: 3 is the first value and 4 a rise. With no
    // animation to end, Refresh returns 0.
    empty.SetValue(3);
    empty.SetValue(4);
    EXPECT_EQ(empty.State(), CPortraitControl::kHealing);
    EXPECT_EQ(empty.MouseMove(1, 1), -1);
    EXPECT_EQ(empty.Refresh(), 0);
    EXPECT_EQ(empty.HitTest(1, 1), 0);
}
