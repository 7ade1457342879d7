/*
 * Checks the global mouse's position, buttons, holds, carried object and replay on a fake cursor
 * and a fake clock. A test moves the pointer, sends button messages and advances the clock.
 * Messages update the position and the button flags, while UpdateHeld turns a press into a hold,
 * so a test calls it after the wait or move that should count. The later tests reach the same
 * state by other ways: the window procedure, an input recording, and a state taken from one mouse
 * and applied to another.
 */
#include "core/RandomTable.h"
#include "plates/PlateManager.h"
#include "shell/ShellTestSupport.h"
#include "support/InertPlate.h"

namespace {

class MouseTest : public ShellTest {
protected:
    MouseTest()
    {
        g_Mouse = new CMouse(nullptr);
        // A new mouse has a hold delay of 0, so the tests of holding need one set here. A test
        // that replaces g_Mouse and judges live holds has to set it again.
        g_Mouse->m_holdDelay = 500;
    }

    // Reads the global on each call, so it stays right after a test has deleted and replaced
    // g_Mouse; a kept reference would dangle.
    CMouse& Mouse() { return *g_Mouse; }

    // The pointer moves there and the window reports it.
    void MoveTo(int x, int y)
    {
        SetCursorPos(x, y);
        Mouse().OnMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }

    void Button(UINT message)
    {
        // The message carries the point where the cursor stands, so a press lands wherever the
        // last move left it.
        POINT at;
        GetCursorPos(&at);
        Mouse().OnMessage(message, 0, MAKELPARAM(at.x, at.y));
    }

    void Wait(DWORD milliseconds) { FakeTimer::Now() += milliseconds; }
};

TEST_F(MouseTest, StartsAtTheScreenCentreWithNothingCarried)
{
    EXPECT_EQ(Mouse().m_x, 400);
    EXPECT_EQ(Mouse().m_y, 300);
    EXPECT_EQ(Mouse().m_carrying, kCarryNothing);
    EXPECT_EQ(Mouse().m_carriedBlock, -1);
    EXPECT_EQ(Mouse().m_cursorWidth, 32);
    EXPECT_EQ(Mouse().m_animationFrameTime, 125u);
    EXPECT_EQ(Mouse().m_primaryOverlay.slot, -1);
    EXPECT_EQ(Mouse().m_primaryOverlay.parameter[2], 1);
    // A second mouse is needed because the fixture has already written 500 into the first.
    CMouse fresh(nullptr);
    EXPECT_EQ(fresh.m_holdDelay, 0u) << "the loaders set the hold delay";
}

TEST_F(MouseTest, PositionIsClampedToTheScreenBothEndsInclusive)
{
    struct Case {
        int x, y, wantX, wantY;
    };
    // The upper bounds are 800 and 600 themselves, one beyond the last pixel: (-5, 700) becomes
    // (0, 600), while (800, 600) stays as it is.
    const Case cases[] = {
        {-5, 700, 0, 600}, {900, -1, 800, 0}, {800, 600, 800, 600}, {799, 599, 799, 599}, {12, 34, 12, 34},
    };
    for (const Case& c : cases) {
        SetCursorPos(c.x, c.y);
        // The message carries no coordinates, so the position can only come from the cursor.
        Mouse().OnMessage(0, 0, 0);
        EXPECT_EQ(Mouse().m_x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(Mouse().m_y, c.wantY) << c.x << "," << c.y;
    }
}

TEST_F(MouseTest, QuickPressAndReleaseIsAClickNeverAHold)
{
    MoveTo(100, 100);
    Button(WM_LBUTTONDOWN);
    EXPECT_EQ(Mouse().m_leftDown, 1);
    EXPECT_EQ(Mouse().m_pressX, 100);
    // One millisecond short of the delay of 500.
    Wait(499);
    Mouse().UpdateHeld();
    EXPECT_EQ(Mouse().m_leftHeld, 0);
    Button(WM_LBUTTONUP);
    // Run again after the release to show that the ended press does not turn into a hold and that
    // the click is still there.
    Mouse().UpdateHeld();
    EXPECT_EQ(Mouse().m_leftClick, 1);
    EXPECT_EQ(Mouse().m_leftHeld, 0);
    EXPECT_EQ(Mouse().m_leftDown, 0);
}

TEST_F(MouseTest, HoldStartsAfterTheDelayOrAtOnceOnMovement)
{
    struct Case {
        const char* name;
        DWORD wait;
        int moveX;
        int held;
    };
    // The delay is inclusive: 499 ms is no hold, 500 ms is one. A move of a single pixel makes a
    // hold with no time passed.
    const Case cases[] = {
        {"still, before the delay", 499, 0, 0},
        {"still, at the delay", 500, 0, 1},
        {"moved one pixel", 0, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case gets its own mouse, or the button still down from the case before would make
        // the next press a second one, which is ignored.
        delete g_Mouse;
        g_Mouse = new CMouse(nullptr);
        Mouse().m_holdDelay = 500;
        MoveTo(200, 150);
        Button(WM_LBUTTONDOWN);
        Wait(c.wait);
        if (c.moveX)
            MoveTo(200 + c.moveX, 150);
        EXPECT_EQ(Mouse().m_movedWhileLeftDown, c.moveX ? 1 : 0) << c.name;
        Mouse().UpdateHeld();
        EXPECT_EQ(Mouse().m_leftHeld, c.held) << c.name;
    }
}

TEST_F(MouseTest, UnacknowledgedHoldReportsThePressPosition)
{
    MoveTo(200, 150);
    Button(WM_LBUTTONDOWN);
    MoveTo(260, 170);
    Mouse().UpdateHeld();
    ASSERT_EQ(Mouse().m_leftHeld, 1);
    // The cursor is at (260, 170), but until the hold is acknowledged a message puts the position
    // back to the press at (200, 150), so whoever handles the hold sees where it began.
    Mouse().OnMessage(0, 0, 0);
    EXPECT_EQ(Mouse().m_x, 200);
    EXPECT_EQ(Mouse().m_y, 150);
    // Drawing shows the real cursor and keeps the stored position.
    Mouse().Draw();
    EXPECT_EQ(Mouse().m_x, 200);
    Mouse().m_holdAcknowledged = 1;
    Mouse().OnMessage(0, 0, 0);
    EXPECT_EQ(Mouse().m_x, 260);
    EXPECT_EQ(Mouse().m_y, 170);
    // The release ends the hold and forgets the move together, and even a drag leaves a click
    // behind.
    Button(WM_LBUTTONUP);
    EXPECT_EQ(Mouse().m_leftHeld, 0);
    EXPECT_EQ(Mouse().m_movedWhileLeftDown, 0);
    EXPECT_EQ(Mouse().m_leftClick, 1);
}

TEST_F(MouseTest, RightButtonHoldsByTimeOnlyAndStillClicks)
{
    MoveTo(300, 300);
    Button(WM_RBUTTONDOWN);
    MoveTo(310, 300);
    Mouse().UpdateHeld();
    EXPECT_EQ(Mouse().m_rightHeld, 0) << "moving does not count for the right button";
    Wait(500);
    Mouse().UpdateHeld();
    EXPECT_EQ(Mouse().m_rightHeld, 1);
    Button(WM_RBUTTONUP);
    EXPECT_EQ(Mouse().m_rightClick, 1) << "a long right press still clicks";
    EXPECT_EQ(Mouse().m_rightHeld, 0);
}

TEST_F(MouseTest, SecondPressWithoutReleaseIsIgnored)
{
    MoveTo(10, 10);
    Button(WM_LBUTTONDOWN);
    Wait(300);
    MoveTo(10, 10);
    Button(WM_LBUTTONDOWN);
    // The second press came at 1300; the time of the first is kept, so repeated down messages
    // cannot put off a hold.
    EXPECT_EQ(Mouse().m_leftPressTime, 1000u);
    Button(WM_MBUTTONDOWN);
    EXPECT_EQ(Mouse().m_middleDown, 1);
    Button(WM_MBUTTONUP);
    EXPECT_EQ(Mouse().m_middleDown, 0);
}

TEST_F(MouseTest, SavePreviousCopiesThePass)
{
    MoveTo(50, 60);
    Button(WM_LBUTTONDOWN);
    Mouse().m_rightHeld = 1;
    Mouse().SavePrevious();
    EXPECT_EQ(Mouse().m_previousX, 50);
    EXPECT_EQ(Mouse().m_previousY, 60);
    EXPECT_EQ(Mouse().m_previousLeft, 1);
    EXPECT_EQ(Mouse().m_previousRightHeld, 1);
}

TEST_F(MouseTest, CarryingAnObjectAndLettingGo)
{
    ObjectSemantics semantics{};
    semantics.mask = 1 << 3;
    semantics.values[0] = 5;
    Mouse().SetObjectInMouse(17, semantics, 2, 40, 5, 3, 4, 9);
    EXPECT_EQ(Mouse().m_carrying, kCarryObject);
    EXPECT_EQ(Mouse().m_carriedParent, 17);
    EXPECT_EQ(Mouse().m_carriedSemantics.mask, semantics.mask);
    EXPECT_EQ(Mouse().m_sourceList, 2);
    EXPECT_EQ(Mouse().m_sourceInventory, 40);
    EXPECT_EQ(Mouse().m_amount, 5);
    EXPECT_EQ(Mouse().m_sourceExtra, 9);
    // Set by hand, as the call above is not given this value; clearing must reset it with the
    // rest.
    Mouse().m_liftedInstanceValue = 3;
    Mouse().ClearObjectInMouse();
    EXPECT_EQ(Mouse().m_carrying, kCarryNothing);
    EXPECT_EQ(Mouse().m_carriedBlock, -1);
    // The empty value is -1, not 0.
    for (int32_t value : {Mouse().m_sourceList, Mouse().m_amount, Mouse().m_sourceInventory, Mouse().m_sourceX,
                          Mouse().m_sourceY, Mouse().m_sourceExtra, Mouse().m_liftedInstanceValue})
        EXPECT_EQ(value, -1);
}

TEST_F(MouseTest, DirectionFromTheScreenCentre)
{
    struct Case {
        int x, y, direction;
    };
    // Directions run counter-clockwise in steps of 45 degrees from 0 at the right. Screen y grows
    // downwards, so (400, 200) is up, 2, and (300, 400) is down left, 5. The centre itself has no
    // direction and gives 4.
    const Case cases[] = {
        {500, 300, 0}, {400, 200, 2}, {300, 300, 4}, {400, 400, 6}, {500, 200, 1}, {300, 400, 5}, {400, 300, 4},
    };
    for (const Case& c : cases) {
        SetCursorPos(c.x, c.y);
        Mouse().OnMessage(0, 0, 0);
        EXPECT_EQ(Mouse().Direction(), c.direction) << c.x << "," << c.y;
    }
}

int g_wheelSteps = 0;

// A plate under every point that adds up the wheel's steps.
class MouseTestWheelPlate : public InertPlate {
public:
    // Hit at every point, so the wheel's way to the plate does not depend on the cursor.
    int HitTest(int, int) override { return 1; }
    int MouseWheel(int step) override
    {
        g_wheelSteps += step;
        return 1;
    }
};

TEST_F(MouseTest, WindowMessagesReachTheMouseAndTheWheelGoesToThePlates)
{
    g_wheelSteps = 0;
    g_PlateManager = new CPlateManager;
    // Removes the manager on every way out of the test, so no later test finds the global still
    // set.
    struct Unset {
        ~Unset()
        {
            delete g_PlateManager;
            g_PlateManager = nullptr;
        }
    } unset;
    g_PlateManager->AddPlate(1, new MouseTestWheelPlate, 0, 0, 1);
    SetCursorPos(30, 40);
    MainWndProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    EXPECT_EQ(Mouse().m_leftDown, 1);
    MainWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(30, 40));
    MainWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), MAKELPARAM(30, 40));
    // Each message counts as one step whatever its size: 1 for the first and -1 for the double
    // turn back make 0, where full distances would add up to -1.
    EXPECT_EQ(g_wheelSteps, 0);
    MainWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(30, 40));
    EXPECT_EQ(g_wheelSteps, 1);
    EXPECT_EQ(Mouse().m_leftDown, 1) << "the wheel leaves the buttons alone";
}

TEST_F(MouseTest, RecordedAndReplayedHeldState)
{
    InitRandomTable();
    {
        g_InputRecorder = new CInputRecorder("held.rec", CInputRecorder::kRecording);
        MoveTo(5, 5);
        Button(WM_LBUTTONDOWN);
        // Longer than the delay of 500, so the recorded frame holds a left hold.
        Wait(600);
        Mouse().UpdateHeld();
        g_InputRecorder->NextFrame();
        // The recorder is deleted before the same file is opened for playback.
        delete g_InputRecorder;
        g_InputRecorder = nullptr;
    }
    delete g_Mouse;
    // This mouse has seen no press, so a hold on it can only come from the recording.
    g_Mouse = new CMouse(nullptr);
    InitRandomTable();
    g_InputRecorder = new CInputRecorder("held.rec", CInputRecorder::kPlayback);
    Mouse().UpdateHeld();
    EXPECT_EQ(Mouse().m_leftHeld, 1) << "the recorder supplies the held state";
    EXPECT_EQ(Mouse().m_leftDown, 0) << "and nothing else";
}

// A recorded drag replays as a drag: the mouse's state carries the move
// made with the button down, and a replayed state without it is a press.
TEST_F(MouseTest, ARecordedStateCarriesTheMoveMadeWithTheButtonDown)
{
    MoveTo(200, 150);
    Button(WM_LBUTTONDOWN);
    MoveTo(230, 160);
    // A copy, which outlives the mouse deleted below.
    const TMouseState dragged = Mouse().State();
    EXPECT_EQ(dragged.movedWhileLeftDown, 1);

    delete g_Mouse;
    g_Mouse = new CMouse(nullptr);
    Mouse().ApplyState(dragged);
    EXPECT_EQ(Mouse().m_movedWhileLeftDown, 1);
    EXPECT_EQ(Mouse().m_leftDown, 1);
    // Only the move differs from the state before, which shows that applying a state overwrites
    // the flag and can take it back to 0.
    TMouseState pressed = dragged;
    pressed.movedWhileLeftDown = 0;
    Mouse().ApplyState(pressed);
    EXPECT_EQ(Mouse().m_movedWhileLeftDown, 0);
}

// A replayed press clears the acknowledged hold as the live mouse does: a
// click on a far object after a plate took the pointer walks the hero there
// in the replay as it did when it was recorded.
TEST_F(MouseTest, AReplayedPressOrNewHoldClearsTheAcknowledgedHold)
{
    struct Case {
        const char* name;
        int32_t wasHeld, down, held, rightWasHeld, rightHeld, acknowledged;
    };
    // The acknowledgement falls when the left button goes down or the right hold begins, that is,
    // on a change from 0 to 1 between the two states. A state that merely goes on, or stays up,
    // keeps it.
    const Case cases[] = {
        {"a press within the hold delay", 0, 1, 0, 0, 0, 0},
        {"a hold that begins", 0, 1, 1, 0, 0, 0},
        {"a right hold that begins", 0, 0, 0, 0, 1, 0},
        {"a hold that goes on", 1, 1, 1, 0, 0, 1},
        {"a right hold that goes on", 0, 0, 0, 1, 1, 1},
        {"the button up", 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        TMouseState before;
        before.leftDown = c.wasHeld;
        before.leftHeld = c.wasHeld;
        before.rightHeld = c.rightWasHeld;
        Mouse().ApplyState(before);
        // Set after the first state is applied, since that state may itself begin a press and
        // clear it; the second is then judged against the first.
        Mouse().m_holdAcknowledged = 1;
        TMouseState now;
        now.leftDown = c.down;
        now.leftHeld = c.held;
        now.rightHeld = c.rightHeld;
        Mouse().ApplyState(now);
        EXPECT_EQ(Mouse().m_holdAcknowledged, c.acknowledged) << c.name;
    }
}

} // namespace
