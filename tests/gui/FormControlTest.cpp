// The form and the custom control: event passing to children, the form's
// own part, sizes, names and the custom control's forwarding.
#include "ControlTestSupport.h"

#include "gui/BMClipButtonControl.h"
#include "gui/BMCustomControl.h"
#include "gui/BMFormControl.h"

#include <gtest/gtest.h>

namespace {

// Shared by the tests through a plain function, so a test sets it to 0 before counting.
int g_formClicks = 0;
void CountFormClick(void*, int32_t, intptr_t)
{
    ++g_formClicks;
}

class FormTest : public ControlTest {
protected:
    // A form at the root with two children at (10, 10) and (100, 5).
    CBMFormControl* MakeForm(int firstAnswer, int secondAnswer)
    {
        auto* form = new CBMFormControl;
        first = new ScriptedControl(&log, "a", firstAnswer);
        second = new ScriptedControl(&log, "b", secondAnswer);
        first->SetSize(20, 20);
        second->SetSize(30, 40);
        form->AddChild(first, 10, 10);
        form->AddChild(second, 100, 5);
        return form;
    }

    std::vector<std::string> log;
    ScriptedControl* first = nullptr;
    ScriptedControl* second = nullptr;
};

} // namespace

TEST_F(FormTest, EveryVisibleChildGetsTheEventAtItsOffset)
{
    CBMFormControl* form = MakeForm(0, 0);
    SetRoot(form);
    EXPECT_EQ(g_BMGui->MouseDown(0, 30, 25), 0);
    // Each child gets the point minus its own offset: 30 - 10 = 20 and 25 - 10 = 15 for the first,
    // 30 - 100 = -70 and 25 - 5 = 20 for the second. The second is told although the first took
    // the press and the point lies outside it.
    EXPECT_EQ(log, (std::vector<std::string>{"a:down 20,15", "b:down -70,20"}));
    EXPECT_TRUE(first->Pressed());
    EXPECT_TRUE(second->Pressed());
    EXPECT_TRUE(form->IsPressed(0)) << "the form records the press it passed on";
}

TEST_F(FormTest, ResultsCombineByLargestOrByIndex)
{
    struct Case {
        const char* name;
        int first, second;
        // With 1 the form answers with the position of the last child that took the event instead
        // of the largest answer: answers 7 and 3 give 1, answers 4 and -1 give 0.
        uint8_t reportIndex;
        int result;
    } cases[] = {
        {"nobody takes it", -1, -1, 0, -1},
        {"the largest answer", 7, 3, 0, 7},
        {"the largest answer, second", 2, 5, 0, 5},
        {"index of the last taker", 7, 3, 1, 1},
        {"index of the only taker", 4, -1, 1, 0},
        {"index: nobody", -1, -1, 1, -1},
    };
    for (const Case& c : cases) {
        CBMFormControl* form = MakeForm(c.first, c.second);
        form->m_reportIndex = c.reportIndex;
        // (5, 5) lies in neither child's box. The scripted answers alone decide the result.
        EXPECT_EQ(form->MouseUp(0, 5, 5), c.result) << c.name;
        EXPECT_EQ(form->KeyBindingInput(65, 0), c.result) << c.name;
        EXPECT_EQ(form->MouseWheel(1), c.result) << c.name;
        delete form;
    }
}

TEST_F(FormTest, HiddenChildrenGetNothingAndDoNotCountForTheSize)
{
    CBMFormControl* form = MakeForm(0, 0);
    int depth = 100;
    form->Draw(nullptr, 0, 0, &depth, 0, 0);
    // The size reaches to the furthest child edge: 100 + 30 = 130 wide and 5 + 40 = 45 high.
    EXPECT_EQ(form->Width(), 130);
    EXPECT_EQ(form->Height(), 45);
    EXPECT_EQ(depth, 98) << "each child takes one depth";

    form->SetChildVisible(1, 0);
    log.clear();
    form->MouseDown(0, 1, 1);
    form->DrawToSurface(nullptr, 0, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:down -9,-9"}));
    // With the second child hidden, the first one's edges at 10 + 20 = 30 decide both sizes, once
    // the form has been drawn again.
    EXPECT_EQ(form->Width(), 30);
    EXPECT_EQ(form->Height(), 30);
    EXPECT_EQ(second->surfaceDraws, 0);
    delete form;
}

TEST_F(FormTest, EmptyFormAnswersNothingAndLetsGoOfItsTooltip)
{
    CBMFormControl form;
    form.SetTooltipText("form tip");
    // The tooltip starts out with the form's own text, so finding null after the move shows that
    // the form released it.
    g_BMGui->Tooltip().SetText(form.GetTooltipText());
    EXPECT_EQ(form.MouseMove(3, 3), -1);
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr);
    EXPECT_EQ(form.MouseDown(0, 3, 3), -1);
    EXPECT_FALSE(form.IsPressed(0));
    EXPECT_EQ(form.Refresh(), 0);
    EXPECT_EQ(form.HitTest(1, 1), 0);
}

TEST_F(FormTest, TakenMoveShowsTheFormTooltipAndAClickFiresTheFormCallback)
{
    // One child taking the event is enough for the form's own part to run; the second refuses
    // throughout.
    CBMFormControl* form = MakeForm(0, -1);
    form->SetTooltipText("form tip");
    form->SetCallback(CountFormClick, nullptr, 0, 0);
    SetRoot(form);
    g_formClicks = 0;
    EXPECT_EQ(g_BMGui->MouseMove(15, 15), 0);
    EXPECT_STREQ(g_BMGui->Tooltip().Text(), "form tip");
    EXPECT_TRUE(form->IsHovered());
    g_BMGui->MouseDown(0, 15, 15);
    g_BMGui->MouseUp(0, 15, 15);
    EXPECT_EQ(g_formClicks, 1);
    // From here no child takes the move, so the form answers -1 and its tooltip goes away.
    first->answer = -1;
    EXPECT_EQ(g_BMGui->MouseMove(500, 500), -1);
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr);
}

TEST_F(FormTest, ResetLeavesTheFormsOwnPressAndReachesHiddenChildren)
{
    CBMFormControl* form = MakeForm(0, 0);
    form->SetChildVisible(0, 0);
    form->MouseDown(0, 100, 10);
    ASSERT_TRUE(form->IsPressed(0));
    form->ResetMouseState();
    // The reset is passed down to the children, the hidden one included, but the form's own record
    // of the press stays.
    EXPECT_TRUE(form->IsPressed(0));
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(second->resets, 1);
    delete form;
}

TEST_F(FormTest, RefreshAndHitTestSumTheVisibleChildren)
{
    CBMFormControl* form = MakeForm(0, 0);
    first->refreshResult = 2;
    second->refreshResult = 3;
    EXPECT_EQ(form->Refresh(), 5);
    // (12, 12) is outside the second child's box at (100, 5), yet it counts: a scripted child
    // reports a hit wherever the point is.
    EXPECT_EQ(form->HitTest(12, 12), 2);
    form->SetChildVisible(1, 0);
    EXPECT_EQ(form->Refresh(), 2);
    EXPECT_EQ(form->HitTest(12, 12), 1);
    delete form;
}

TEST_F(FormTest, ALooklessClipButtonDoesNotCancelASiblingsHit)
{
    // A clip button without looks is hit everywhere; beside another hit
    // child the form is hit twice, not 1 + (-1) = 0 times.
    CBMFormControl form;
    auto* hit = new ScriptedControl(&log, "hit", 0);
    hit->SetSize(20, 20);
    form.AddChild(hit, 0, 0);
    form.AddChild(new CBMClipButtonControl(0, 0, 5, 5, -1, 0, -1, 0, -1, 0, -1, 0), 0, 0);
    EXPECT_EQ(form.HitTest(3, 3), 2);
}

TEST_F(FormTest, NamesAreFoundOnTheFormThenItsChildren)
{
    CBMFormControl* form = MakeForm(0, 0);
    form->SetName("Panel");
    second->SetName("Close Button");
    // Case is ignored, and the control that carries the name is returned, be it the form or a
    // child.
    EXPECT_EQ(form->MatchName("panel"), form);
    EXPECT_EQ(form->MatchName("CLOSE BUTTON"), second);
    EXPECT_EQ(form->MatchName("Other"), nullptr);
    delete form;
}

TEST_F(FormTest, KeysReachTheFormsOwnHotkey)
{
    CBMFormControl* form = MakeForm(0, -1);
    // The key belongs to the form, yet its callback depends on a child taking the event first. The
    // first child answers 0 here and -1 in the second half.
    form->SetHotkey(65, 0, 0);
    form->SetCallback(CountFormClick, nullptr, 0, 0);
    g_formClicks = 0;
    EXPECT_EQ(form->KeyBindingInput(65, 0), 0);
    EXPECT_EQ(g_formClicks, 1);
    first->answer = -1;
    EXPECT_EQ(form->KeyBindingInput(65, 0), -1) << "without a child taking it the form's part does not run";
    EXPECT_EQ(g_formClicks, 1);
    delete form;
}

// ---- Custom control ------------------------------------------------------------------------

TEST_F(FormTest, CustomControlForwardsToTheRegisteredChild)
{
    CBMCustomControl custom;
    custom.SetName("Slot GUI");
    EXPECT_EQ(custom.MatchName("slot gui"), &custom) << "without a child its own name counts";
    EXPECT_EQ(custom.MouseDown(0, 1, 1), -1);
    EXPECT_EQ(custom.Refresh(), 0);
    EXPECT_EQ(custom.HitTest(1, 1), 0);
    custom.SetCallbackById(4, 0); // no child: lost

    auto* child = new ScriptedControl(&log, "c", 3);
    child->SetName("Close Button");
    child->SetSize(12, 7);
    g_BMGui->RegisterObject(77, child);
    // The custom control finds both its child and the child's callback by number, so they are
    // registered with the GUI before the ids are used.
    g_BMGui->RegisterCallback(4, CountFormClick, nullptr, 0);
    EXPECT_EQ(custom.SetObjectById(77), child);
    // Once there is a child, its name is the one that counts and the custom control's own no
    // longer matches.
    EXPECT_EQ(custom.MatchName("Slot GUI"), nullptr);
    EXPECT_EQ(custom.MatchName("Close Button"), child);
    EXPECT_EQ(custom.MouseDown(0, 5, 6), 3);
    EXPECT_EQ(custom.KeyChar('x', 0), 3);
    // A lone child gets the coordinates unshifted; 120 is the code of x.
    EXPECT_EQ(log, (std::vector<std::string>{"c:down 5,6", "c:char 120,0"}));
    // The callback set while there was no child is not kept for one that arrives later.
    EXPECT_EQ(child->Callback(), nullptr);
    custom.SetCallbackById(4, 9);
    EXPECT_EQ(child->Callback(), &CountFormClick);
    // The callback goes to the child, not to the custom control itself, so a click cannot run it
    // twice.
    EXPECT_EQ(custom.Callback(), nullptr);
    custom.SetChildTooltipText("slot");
    EXPECT_STREQ(child->GetTooltipText(), "slot");
    int depth = 0;
    custom.Draw(nullptr, 4, 4, &depth, 0, 0);
    EXPECT_EQ(child->drawnX, 4);
    // The custom control takes over the child's size, 12 by 7, having none set of its own.
    EXPECT_EQ(custom.Width(), 12);
    EXPECT_EQ(custom.Height(), 7);
    EXPECT_EQ(custom.SetObjectById(77), child) << "taking the same object again keeps it";
    // An id that is not registered also drops the current child, which is why the release below is
    // answered with -1 instead of the child's 3.
    EXPECT_EQ(custom.SetObjectById(78), nullptr);
    EXPECT_EQ(custom.MouseUp(0, 1, 1), -1);
}
