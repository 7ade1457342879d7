// The camera editor: movements and steps made, moved, picked and deleted
// with the mouse; the camera plate's list values and fields; and the camera
// file, whose every line the game's camera reader takes back.
#include "EditorMessages.h"

#include "core/GlobalVars.h"
#include "core/Persist.h"
#include "core/ShellState.h"
#include "editor/CameraEditor.h"
#include "editor/EditorMapView.h"
#include "editor/LookupWindows.h"
#include "effects/CameraList.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMGui.h"
#include "plates/EditorListBox.h"
#include "plates/PlateManager.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/TileRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives each camera editor test a temporary directory, an empty table of global variables and a
// camera list of its own, then puts the game's globals back. The tests drive CCameraEditor with
// commands, keys and mouse records and CCameraPlate with list values. Both work on the list behind
// g_CameraList, which is m_list here, so a test can change a step through Movement() and the
// editor or plate sees it at once. The GUI and the plate manager must exist before a plate is
// made.
class CameraEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::make_unique<TempDir>();
        std::filesystem::create_directories("dat");
        std::filesystem::create_directories("bmg");
        // The swap parks the live variables in m_savedVars and makes its empty table the live one,
        // so the names of new movements start at "camera 1" whatever ran before.
        g_GlobalVars.Swap(m_savedVars);
        m_savedList = g_CameraList;
        g_CameraList = &m_list;
        ASSERT_TRUE(WriteSampleEditorLayouts("."));
        g_BMGui = new CBMGui(0);
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 12, 255, 255, 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        g_PlateManager = new CPlateManager;
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the plate manager goes while the GUI its plates
        // were built with still exists.
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        g_CameraList = m_savedList;
        // The test's own names are cleared before the swap, so m_savedVars is left with the
        // emptied table and the global gets back what SetUp parked.
        g_GlobalVars.Clear();
        g_GlobalVars.Swap(m_savedVars);
        DeletePersist();
        m_dir.reset();
    }

    // The reference points into the list's own storage and n is not checked. Fetch it again after
    // adding a movement, since growing the list may move its elements.
    TCameraMovement& Movement(int32_t n) { return m_list.EditMovements()[size_t(n)]; }
    // A press sets both the event (leftPressed) and the held state (leftDown). A drag is a Hover
    // record with just leftDown set, and a release is one with just leftReleased set.
    static EditorMouseRecord Press(int32_t x, int32_t y)
    {
        EditorMouseRecord mouse;
        mouse.x = x;
        mouse.y = y;
        mouse.leftPressed = true;
        mouse.leftDown = true;
        return mouse;
    }
    static EditorMouseRecord Hover(int32_t x, int32_t y)
    {
        EditorMouseRecord mouse;
        mouse.x = x;
        mouse.y = y;
        return mouse;
    }

    std::unique_ptr<TempDir> m_dir;
    TVars m_savedVars;
    CCameraList* m_savedList = nullptr;
    CCameraList m_list;
};

TEST_F(CameraEditorTest, NewMovementsAreNamedByTheirCountAndStepsCopyThePreviousWayOfTravelling)
{
    CCameraEditor editor(nullptr);
    EXPECT_EQ(editor.Submode(), kCameraNoSubmode);
    editor.OnCommand(kCameraNewCommand);
    EXPECT_EQ(editor.SelectedMovement(), 0);
    EXPECT_EQ(editor.Submode(), kCameraAppendSteps);
    EXPECT_STREQ(g_GlobalVars.GetName("Cameras", 0), "camera 1");
    // Unlike the command, a direct NewMovement leaves the selection alone: movement 0 stays
    // selected, and the click below adds its step there and not to movement 1.
    EXPECT_EQ(editor.NewMovement(), 1);
    EXPECT_STREQ(g_GlobalVars.GetName("Cameras", 1), "camera 2");
    EXPECT_EQ(Movement(1).index, 1);

    editor.OnMouse(Press(100, 200));
    ASSERT_EQ(Movement(0).steps.size(), 1u);
    // This reference is good until the next append, which may move the steps in memory. That is
    // why the writes below go through Movement(0) again.
    const TCameraStep& first = Movement(0).steps[0];
    EXPECT_EQ(first.targetX, 100);
    EXPECT_EQ(first.targetY, 200);
    EXPECT_EQ(first.speed, -1) << "the reader's defaults";
    EXPECT_EQ(first.event, -1);
    // The values differ from the defaults, so the second step can have got them only by copying.
    // The event is set as well, to show that it is left out of the copy.
    Movement(0).steps[0].speed = 0;
    Movement(0).steps[0].multiplier = 5;
    Movement(0).steps[0].delay = 30;
    Movement(0).steps[0].event = 4;
    editor.OnMouse(Press(300, 200));
    ASSERT_EQ(Movement(0).steps.size(), 2u);
    const TCameraStep& second = Movement(0).steps[1];
    EXPECT_EQ(second.speed, 0);
    EXPECT_EQ(second.multiplier, 5);
    EXPECT_EQ(second.delay, 30);
    EXPECT_EQ(second.event, -1) << "events are not copied";
    // The second step was made at (300, 200), right under the pointer, while the first at (100,
    // 200) is far outside the pick radius.
    EXPECT_EQ(editor.SelectedStep(), 1) << "hovering selects the step under the pointer";
}

TEST_F(CameraEditorTest, PickingMovingAndDeletingSteps)
{
    CCameraEditor editor(nullptr);
    EXPECT_EQ(editor.PickStep(0, 0), -1) << "no movement selected";
    editor.OnCommand(kCameraNewCommand);
    // Steps 0 and 1 lie 4 apart so that their pick areas overlap; step 2 stands alone for testing
    // the edge of the radius.
    for (const int32_t x : {100, 104, 400})
        editor.AppendStep(0, x, 100);
    // Of the two within 10 the nearer wins; at equal distance the first.
    EXPECT_EQ(editor.PickStep(103, 100), 1);
    // From x = 101 the distances are 1 to step 0 and 3 to step 1, so step 0 wins. From 102 both
    // are 2, and the lower index is kept.
    EXPECT_EQ(editor.PickStep(101, 100), 0);
    EXPECT_EQ(editor.PickStep(102, 100), 0);
    // The limit is exclusive: y = 110 is exactly 10 from the step at y = 100 and misses, while 109
    // is 9 away and hits.
    EXPECT_EQ(editor.PickStep(400, 110), -1) << "10 away is outside";
    EXPECT_EQ(editor.PickStep(400, 109), 2);

    editor.OnCommand(kCameraMoveCommand);
    editor.OnMouse(Hover(400, 100));
    EXPECT_EQ(editor.SelectedStep(), 2);
    // The press is about 2 units off the step, near enough to take hold of it. That offset is not
    // kept during the drag: the step goes to the exact pointer position, (600, 700).
    editor.OnMouse(Press(402, 101));
    EditorMouseRecord drag = Hover(600, 700);
    drag.leftDown = true;
    editor.OnMouse(drag);
    EXPECT_EQ(Movement(0).steps[2].targetX, 600);
    EXPECT_EQ(Movement(0).steps[2].targetY, 700);
    EditorMouseRecord release = Hover(610, 705);
    release.leftReleased = true;
    // The release still moves the step to (610, 705) before it ends the drag, so the later hover
    // at (900, 900) has nothing to move.
    editor.OnMouse(release);
    EXPECT_EQ(Movement(0).steps[2].targetX, 610) << "the release point is the last move";
    editor.OnMouse(Hover(900, 900));
    EXPECT_EQ(Movement(0).steps[2].targetX, 610) << "the drag ended";

    editor.OnCommand(kCameraDeleteCommand);
    editor.OnMouse(Hover(100, 100));
    EXPECT_EQ(editor.SelectedStep(), 0);
    // Deleting step 0 shifts the others down, so the step at x = 104 becomes step 0. The selection
    // is cleared rather than left on an index that now means another step.
    editor.DeleteStep(0, 0);
    EXPECT_EQ(editor.SelectedStep(), -1) << "the deleted step is no longer selected";
    ASSERT_EQ(Movement(0).steps.size(), 2u);
    EXPECT_EQ(Movement(0).steps[0].targetX, 104);
    editor.OnMouse(Press(1000, 1000));
    EXPECT_EQ(Movement(0).steps.size(), 2u) << "nothing under the pointer, nothing deleted";
    // An index past the end, for the step or for the movement, is ignored without changing the
    // list.
    editor.DeleteStep(0, 5);
    editor.DeleteStep(3, 0);
    EXPECT_EQ(Movement(0).steps.size(), 2u);
}

TEST_F(CameraEditorTest, StepsReadFarOutsideTheWorldArePickedWithoutOverflow)
{
    // The camera file's positions may hold any int32.
    CCameraEditor editor(nullptr);
    editor.OnCommand(kCameraNewCommand);
    editor.AppendStep(0, INT32_MAX, INT32_MIN);
    editor.AppendStep(0, INT32_MIN, INT32_MAX);
    // The third point is 3 and 4 units off step 0, a distance of 5, and the fourth is 2 off step
    // 1. The last shares x with step 1 and y with step 0, but its other coordinate differs by
    // 4294967295. In 32 bits that would wrap to -1 and look like a neighbour, so the differences
    // need a wider type.
    const struct {
        int32_t x, y, picked;
    } cases[] = {
        {-100, 100, -1},
        {0, 0, -1},
        {INT32_MAX - 3, INT32_MIN + 4, 0},
        {INT32_MIN + 2, INT32_MAX, 1},
        {INT32_MIN, INT32_MIN, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor.PickStep(c.x, c.y), c.picked) << c.x << ", " << c.y;
}

TEST_F(CameraEditorTest, GoToCentresTheStepOrTheFirstAndFarStepsStayInTheWorld)
{
    // The view is local, so the global pointer is set to it here and put back at the end. The
    // inner block makes sure that the editor and the plate are gone before that.
    CEditorMapView view(nullptr);
    CEditorMapView* savedView = g_EditorMapView;
    g_EditorMapView = &view;
    {
        CCameraEditor editor(&view);
        editor.NewMovement();
        editor.AppendStep(0, 5000, 6000);
        editor.AppendStep(0, 7000, 9000);
        editor.NewMovement();
        editor.AppendStep(1, INT32_MIN, INT32_MAX);
        editor.AppendStep(1, INT32_MAX, INT32_MIN);
        editor.NewMovement();
        // Adding a step and deleting it again leaves movement 2 in the list with no steps, for the
        // last case of the table.
        editor.AppendStep(2, 3000, 3000);
        editor.DeleteStep(2, 0);
        // The expected origin puts the target in the middle of the screen, then clamps it so that
        // the screen stays inside the world. The far cases pass halved limits: subtracting half a
        // screen from INT32_MIN itself would overflow, and the halved value clamps to the same
        // edge.
        const auto origin = [](int32_t x, int32_t y) {
            return std::pair<int32_t, int32_t>{std::clamp(x - g_ScreenWidth / 2, 0, kWorldWidth - g_ScreenWidth),
                                               std::clamp(y - g_ScreenHeight / 2, 0, kWorldHeight - g_ScreenHeight)};
        };
        CCameraPlate plate(nullptr, nullptr);
        // An item holds the step in its upper 16 bits and the movement in its lower 16, so 1 *
        // 65536 + 0 is step 1 of movement 0. An upper half of 0xFFFF means step -1, the movement's
        // own row. The order of the cases matters: the last one expects the origin that the case
        // before it left behind.
        const struct {
            const char* what;
            int32_t item;
            std::pair<int32_t, int32_t> origin;
        } cases[] = {
            {"the selected step", 1 * 65536 + 0, origin(7000, 9000)},
            {"no step: the first", int32_t(0xFFFF0000u), origin(5000, 6000)},
            {"far steps: clamped", 0 * 65536 + 1, origin(INT32_MIN / 2, INT32_MAX / 2)},
            {"far steps, other corner", 1 * 65536 + 1, origin(INT32_MAX / 2, INT32_MIN / 2)},
            {"a movement without steps: unchanged", int32_t(0xFFFF0002u), origin(INT32_MAX / 2, INT32_MIN / 2)},
        };
        for (const auto& c : cases) {
            plate.SelectItem(c.item);
            plate.GotoStep();
            EXPECT_EQ(std::make_pair(view.GetOriginX(), view.GetOriginY()), c.origin) << c.what;
        }

        // The far path is drawn from any origin.
        editor.SelectMovement(1);
        // Nothing is compared here. The two frames have to get through drawing a path between
        // opposite corners of the int32 range, from two different origins.
        editor.OnFrame();
        view.SetOrigin(kWorldWidth, kWorldHeight);
        editor.OnFrame();
    }
    g_EditorMapView = savedView;
}

TEST_F(CameraEditorTest, TheFileHasTheEditorsFormAndKeepsTheDelay)
{
    // The writer gets movements and events as numbers and looks their names up in the global
    // variables, so both names must be registered first: movement 0 as "first" and event 3 as
    // "Boom".
    g_GlobalVars.Add("first", "Cameras", 0);
    g_GlobalVars.Add("Boom", "CameraEvents", 3);
    std::vector<TCameraMovement> movements(1);
    movements[0].steps.resize(3);
    TCameraStep& a = movements[0].steps[0];
    a.text = std::make_unique<std::string>("Hello there");
    a.targetX = 10;
    a.targetY = -20;
    a.speed = 0;
    a.multiplier = 5;
    TCameraStep& b = movements[0].steps[1];
    b.targetX = 30;
    b.targetY = 40;
    b.speed = -1;
    b.delay = 12;
    TCameraStep& c = movements[0].steps[2];
    c.speed = 7;
    // This multiplier should not reach the file: the multiplier line is written for speed 0, as in
    // step a, and this step has speed 7.
    c.multiplier = 3;
    c.event = 3;
    std::string refused;
    ASSERT_TRUE(WriteCameraFile(kCameraFile, movements, &refused));
    EXPECT_EQ(ReadWholeFile("dat/camera.dat"),
              "// This file will be generated by the Keltaron editor. Do not change anything\n"
              "// except you know(!) what you're doing. Don't even think about putting comments\n"
              "// in this file - they are already lost!\n\n\n"
              "new movement \"first\"\n"
              " new step\n  text \"Hello there\"\n  position 10 -20\n  speed 0\n  multiplier 5\n\n"
              " new step\n  position 30 40\n  speed -1\n  delay 12\n\n"
              " new step\n  position 0 0\n  speed 7\n  event \"Boom\"\n\n"
              "\n");
}

TEST_F(CameraEditorTest, TheGamesReaderGetsTheSameCamerasBack)
{
    // The steps use the events in the opposite order to their registration, so the numbers given
    // when the file is read may differ from these.
    const int32_t splash = g_GlobalVars.AddCameraEvent("Splash");
    const int32_t thud = g_GlobalVars.AddCameraEvent("Thud");
    CCameraEditor editor(nullptr);
    editor.OnCommand(kCameraNewCommand);
    editor.AppendStep(0, 64, 128);
    editor.AppendStep(0, 1000, -5);
    editor.OnCommand(kCameraNewCommand);
    editor.AppendStep(1, 7, 8);
    Movement(0).steps[0].text = std::make_unique<std::string>("The gate, at dawn: look!");
    Movement(0).steps[0].event = thud;
    Movement(0).steps[1].speed = 0;
    Movement(0).steps[1].multiplier = 9;
    Movement(0).steps[1].delay = 40;
    Movement(1).steps[0].speed = 25;
    Movement(1).steps[0].event = splash;
    ASSERT_TRUE(editor.SaveCameras());

    // The game's start: names and events from the file, then the list.
    TGlobalVars names;
    // The file's names are loaded into a table of their own, which is made live while the list is
    // read, so that event names resolve against it. The second swap brings the test's table back
    // and leaves the file's names in "names" for the comparison below.
    ASSERT_EQ(names.LoadCameraFile(kCameraFile), 1);
    g_GlobalVars.Swap(names);
    CCameraList reread(kCameraFile);
    g_GlobalVars.Swap(names);
    ASSERT_EQ(reread.Count(), 2);
    for (int32_t m = 0; m < 2; ++m) {
        EXPECT_STREQ(g_GlobalVars.GetName("Cameras", m), names.GetName("Cameras", m));
        const TCameraMovement& read = reread.Movement(m);
        ASSERT_EQ(read.steps.size(), Movement(m).steps.size()) << m;
        EXPECT_EQ(read.index, m);
        for (size_t s = 0; s < read.steps.size(); ++s) {
            const TCameraStep& want = Movement(m).steps[s];
            const TCameraStep& got = read.steps[s];
            SCOPED_TRACE(std::to_string(m) + "/" + std::to_string(s));
            EXPECT_EQ(got.targetX, want.targetX);
            EXPECT_EQ(got.targetY, want.targetY);
            EXPECT_EQ(got.speed, want.speed);
            EXPECT_EQ(got.delay, want.delay);
            // A multiplier is saved just for speed 0, so for other speeds there is nothing to
            // compare.
            if (want.speed == 0) {
                EXPECT_EQ(got.multiplier, want.multiplier);
            }
            EXPECT_EQ(bool(got.text), bool(want.text));
            if (got.text && want.text) {
                EXPECT_EQ(*got.text, *want.text);
            }
            // Events are compared by name, each looked up in its own table, because the numbers
            // need not agree. An event of -1 has no name and is compared as an empty string.
            const char* wantEvent = want.event == -1 ? "" : g_GlobalVars.GetName("CameraEvents", want.event);
            const char* gotEvent = got.event == -1 ? "" : names.GetName("CameraEvents", got.event);
            EXPECT_STREQ(gotEvent, wantEvent);
        }
    }
}

TEST_F(CameraEditorTest, TextsTheReaderCouldNotTakeBackAreRefusedAndTheOldFileStays)
{
    WriteTextFile("dat/camera.dat", "new movement \"kept\"\n");
    CCameraEditor editor(nullptr);
    editor.OnCommand(kCameraNewCommand);
    editor.AppendStep(0, 1, 2);
    // A quote or a line break inside the text would break the quoted one-line form it has in the
    // file. An empty text is refused too; a step without a caption has a null text instead.
    const char* const bad[] = {"say \"hi\"", "two\nlines", "cr\rhere", ""};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(CameraTextWritable(text));
        Movement(0).steps[0].text = std::make_unique<std::string>(text);
        // Cleared in each round, so the count below covers this save alone.
        DeleteEditorMessages();
        EXPECT_FALSE(editor.SaveCameras());
        EXPECT_EQ(ReadWholeFile("dat/camera.dat"), "new movement \"kept\"\n");
        ASSERT_EQ(EditorMessageTexts().size(), 1u);
        EXPECT_NE(EditorMessageTexts()[0].find("text of step 1 of movement 0"), std::string::npos);
    }
    EXPECT_TRUE(CameraTextWritable("commas, colons: and 'single' quotes"));
    // Length is limited as well: 1001 characters are too many, even without a forbidden character.
    EXPECT_FALSE(CameraTextWritable(std::string(1001, 'a').c_str()));
}

TEST_F(CameraEditorTest, ThePlateListsMovementsWithTheirStepsAndDecodesItsValues)
{
    CCameraEditor editor(nullptr);
    for (int m = 0; m < 4; ++m)
        editor.NewMovement();
    for (int s = 0; s < 3; ++s)
        editor.AppendStep(3, s * 100, 0);
    Movement(3).steps[2].text = std::make_unique<std::string>("caption");
    Movement(3).steps[2].speed = 12;
    Movement(3).steps[2].delay = 4;
    CCameraPlate plate(nullptr, nullptr);
    ASSERT_NE(plate.InnerPlate(), nullptr) << "the layout is missing";
    // Four movements and three steps make seven rows. The steps follow their own movement, so rows
    // 4 to 6 are the steps of movement 3.
    ASSERT_EQ(plate.List()->Count(), 7);
    EXPECT_EQ(plate.List()->Item(3).text, std::string("camera 4")) << "the movement's own name";
    EXPECT_EQ(uint32_t(plate.List()->Item(3).value), 0xFFFF0003u);
    EXPECT_EQ(plate.List()->Item(6).text, std::string("   step 2"));
    EXPECT_EQ(plate.List()->Item(6).value, 2 * 65536 + 3);

    plate.SelectItem(int32_t(0xFFFF0003u));
    EXPECT_EQ(plate.SelectedMovement(), 3);
    EXPECT_EQ(plate.SelectedStep(), -1);
    plate.SelectItem(2 * 65536 + 3);
    EXPECT_EQ(plate.SelectedStep(), 2);
    auto* text = plate.Find<CBMEditControl>("text_val");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), "caption");
    EXPECT_STREQ(plate.Find<CBMEditControl>("speed_val")->GetText(), "12");
    EXPECT_STREQ(plate.Find<CBMEditControl>("move_val")->GetText(), "camera 4");
    // The two boxes exclude each other and follow the speed: 12 ticks the speed box, while 0 ticks
    // the steps box.
    EXPECT_TRUE(plate.Find<CBMCheckBoxControl>("speed_cb")->IsChecked());
    EXPECT_FALSE(plate.Find<CBMCheckBoxControl>("steps_cb")->IsChecked());

    // The boxes: steps gives speed 0 with multiplier 1, speed gives 1.
    plate.OnCheck("steps_cb");
    EXPECT_EQ(Movement(3).steps[2].speed, 0);
    EXPECT_EQ(Movement(3).steps[2].multiplier, 1);
    EXPECT_TRUE(plate.Find<CBMCheckBoxControl>("steps_cb")->IsChecked());
    EXPECT_FALSE(plate.Find<CBMCheckBoxControl>("speed_cb")->IsChecked());
    Movement(3).steps[2].speed = -1;
    // The speed was changed behind the plate's back, so the fields must be refreshed before the
    // box is used.
    plate.ShowFields();
    plate.OnCheck("speed_cb");
    EXPECT_EQ(Movement(3).steps[2].speed, 1);

    // Typed fields are stored when the selection moves on; a caption the
    // file could not carry keeps the old one.
    plate.Find<CBMEditControl>("delay_val")->SetText("77");
    text->SetText("bad \"quote\"");
    DeleteEditorMessages();
    // Selecting another row stores the fields into the row being left. Each field is judged by
    // itself: the delay of 77 is taken although the caption is refused with one message.
    plate.SelectItem(0 * 65536 + 3);
    EXPECT_EQ(Movement(3).steps[2].delay, 77);
    ASSERT_TRUE(Movement(3).steps[2].text);
    EXPECT_EQ(*Movement(3).steps[2].text, "caption");
    EXPECT_EQ(EditorMessageTexts().size(), 1u);
    plate.SelectItem(2 * 65536 + 3);
    ASSERT_TRUE(plate.Find<CBMCheckBoxControl>("text_cb")->IsChecked());
    plate.Find<CBMCheckBoxControl>("text_cb")->SetChecked(0);
    // Selecting -1 leaves every row, which still stores the fields of step 2 first. With the box
    // unticked its text becomes null, not an empty string.
    plate.SelectItem(-1);
    EXPECT_FALSE(Movement(3).steps[2].text) << "an unticked caption box removes the text";
}

TEST_F(CameraEditorTest, SpaceTogglesThePlateAndItsListChoosesTheEditorsMovement)
{
    CCameraEditor editor(nullptr);
    editor.NewMovement();
    editor.NewMovement();
    EditorKeyRecord space;
    space.key = ' ';
    space.down = 1;
    EXPECT_TRUE(editor.OnKey(space));
    ASSERT_NE(editor.Plate(), nullptr);
    editor.Plate()->SelectItem(int32_t(0xFFFF0001u));
    EXPECT_EQ(editor.SelectedMovement(), 1);
    EXPECT_TRUE(editor.OnKey(space));
    EXPECT_EQ(editor.Plate(), nullptr);
    EXPECT_EQ(g_PlateManager->FindPlate(kCameraPlateLayout, nullptr), nullptr) << "the plate is gone";

    // A plate the user closed is forgotten.
    editor.OnKey(space);
    ASSERT_NE(editor.Plate(), nullptr);
    editor.Plate()->Close();
    // Close() alone is followed by an update of the manager before the editor is asked again. A
    // plate pointer taken earlier must not be used after this.
    g_PlateManager->Update(0);
    EXPECT_EQ(editor.Plate(), nullptr);
}

} // namespace

namespace {

TEST_F(CameraEditorTest, AMissingCameraFileIsMadeByTheFirstSave)
{
    // Messages are cleared before the editor is made, so anything its constructor said about the
    // missing file would show in the next check.
    DeleteEditorMessages();
    CCameraEditor editor(nullptr);
    EXPECT_TRUE(EditorMessageTexts().empty()) << "nothing is lost: the save makes the file";
    editor.OnCommand(kCameraNewCommand);
    editor.AppendStep(0, 5, 6);
    editor.OnCommand(kCameraSaveCommand);
    EXPECT_NE(ReadWholeFile("dat/camera.dat").find("new movement \"camera 1\"\n new step\n  position 5 6\n"),
              std::string::npos);
    // The save goes through a .tmp file beside the real one, and none may be left after it
    // succeeds.
    EXPECT_FALSE(std::filesystem::exists("dat/camera.dat.tmp"));
}

} // namespace

namespace {

TEST_F(CameraEditorTest, TheEventLookupSetsTheStepsEventAndMayOutliveThePlate)
{
    const int32_t boom = g_GlobalVars.AddCameraEvent("Boom");
    CCameraEditor editor(nullptr);
    editor.NewMovement();
    editor.AppendStep(0, 0, 0);
    // The plate is on the heap so that the test can delete it while its lookup window is still
    // open.
    auto* plate = new CCameraPlate(nullptr, nullptr);
    plate->SelectItem(0 * 65536 + 0);
    plate->OpenEventLookup();
    CLookupWindow* lookup = plate->EventLookup();
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->ListType(), kLookupCameraEvents);
    // Called directly in place of a choice in the lookup window. It sets the event of the selected
    // step and shows the event's name in the field.
    plate->OnEventChosen(boom);
    EXPECT_EQ(Movement(0).steps[0].event, boom);
    EXPECT_STREQ(plate->Find<CBMEditControl>("event_val")->GetText(), "Boom");
    // The plate goes first; the lookup's last call finds no plate.
    plate->OpenEventLookup();
    EXPECT_NE(plate->EventLookup(), nullptr);
    delete plate;
    // The update lets the manager drop the lookup window after its plate is gone. The event chosen
    // earlier must come through unchanged.
    g_PlateManager->Update(0);
    EXPECT_EQ(g_PlateManager->FindPlate("LookupWindow", nullptr), nullptr);
    EXPECT_EQ(Movement(0).steps[0].event, boom);
}

} // namespace

namespace {

// The plate keeps its movement and step while steps go on the map: after
// a deletion the fields it holds belong to the same step, or to none.
TEST_F(CameraEditorTest, ThePlateFollowsStepsDeletedAndAddedOnTheMap)
{
    CCameraEditor editor(nullptr);
    editor.OnCommand(kCameraNewCommand);
    for (int s = 0; s < 3; ++s) {
        editor.AppendStep(0, 100 * (s + 1), 100);
        // Delays of 10, 20, 30 and speeds of 1, 2, 3 mark each step, so a value stored into the
        // wrong one shows at once.
        Movement(0).steps[size_t(s)].delay = 10 * (s + 1);
        Movement(0).steps[size_t(s)].speed = s + 1;
    }
    EditorKeyRecord space;
    space.key = ' ';
    space.down = 1;
    editor.OnKey(space);
    CCameraPlate* plate = editor.Plate();
    ASSERT_NE(plate, nullptr);
    ASSERT_EQ(plate->List()->Count(), 4);

    // Deleting a step before the plate's moves its index down by one, deleting one after it
    // changes nothing, and deleting the plate's own step leaves none selected.
    const struct {
        int32_t selected;  // the plate's step
        int32_t deleted;   // the step deleted on the map
        int32_t expected;  // the plate's step after it
    } cases[] = {
        {1, 0, 0},
        {1, 2, 1},
        {1, 1, -1},
    };
    for (const auto& c : cases) {
        // The plate lets go of its step before the steps are cleared directly, so the fields of
        // the last round are not stored into the new steps.
        plate->SelectItem(-1);
        Movement(0).steps.clear();
        for (int s = 0; s < 3; ++s) {
            editor.AppendStep(0, 100 * (s + 1), 100);
            Movement(0).steps[size_t(s)].delay = 10 * (s + 1);
            Movement(0).steps[size_t(s)].speed = s + 1;
        }
        EXPECT_EQ(plate->List()->Count(), 4) << "the list shows the appended steps";
        plate->SelectItem(c.selected * 65536 + 0);
        ASSERT_EQ(plate->SelectedStep(), c.selected);
        editor.DeleteStep(0, c.deleted);
        EXPECT_EQ(plate->SelectedStep(), c.expected) << "deleted " << c.deleted;
        EXPECT_EQ(plate->SelectedMovement(), 0);
        EXPECT_EQ(plate->List()->Count(), 3) << "the deleted step left the list";
        // Storing writes each step's own values back.
        plate->StoreFields();
        // The two steps that should remain, delays in the first row and speeds in the second.
        // Deleting step 0 leaves 20 and 30, step 1 leaves 10 and 30, step 2 leaves 10 and 20.
        const int32_t left[2][2] = {{c.deleted == 0 ? 20 : 10, c.deleted == 2 ? 20 : 30},
                                    {c.deleted == 0 ? 2 : 1, c.deleted == 2 ? 2 : 3}};
        for (size_t s = 0; s < 2; ++s) {
            EXPECT_EQ(Movement(0).steps[s].delay, left[0][s]) << "deleted " << c.deleted << " step " << s;
            EXPECT_EQ(Movement(0).steps[s].speed, left[1][s]) << "deleted " << c.deleted << " step " << s;
        }
    }
    // Closing the plate stores into no other step.
    plate->SelectItem(1 * 65536 + 0);
    // The last case left delays 10 and 30, and the plate holds the step with 30. Deleting step 0
    // makes that step index 0, so closing the plate must store 30 and speed 3 there and not at the
    // old index 1.
    editor.DeleteStep(0, 0);
    editor.OnKey(space);
    ASSERT_EQ(editor.Plate(), nullptr);
    ASSERT_EQ(Movement(0).steps.size(), 1u);
    EXPECT_EQ(Movement(0).steps[0].delay, 30);
    EXPECT_EQ(Movement(0).steps[0].speed, 3);
}

} // namespace

namespace {

// The plate shows what the camera file holds: the movements by their
// names, a new one by the name it gets, and a step's event by its name,
// which is also how a typed event is taken.
TEST_F(CameraEditorTest, ThePlateShowsMovementsAndEventsByTheirNames)
{
    const int32_t seen = g_GlobalVars.AddCameraEvent("HouseSeen");
    const int32_t boom = g_GlobalVars.AddCameraEvent("Boom");
    // This movement is put in before the editor exists, with a name that does not follow the
    // "camera N" pattern. The next one is still named by the count, as "camera 2".
    m_list.EditMovements().emplace_back();
    g_GlobalVars.Add("HousePan", "Cameras", 0);
    TCameraStep step;
    step.event = seen;
    // Moved, not copied, because a step owns its text through a unique_ptr.
    Movement(0).steps.push_back(std::move(step));
    CCameraEditor editor(nullptr);
    editor.OnCommand(kCameraNewCommand);
    CCameraPlate plate(nullptr, nullptr);
    ASSERT_EQ(plate.List()->Count(), 3);
    EXPECT_EQ(plate.List()->Item(0).text, std::string("HousePan"));
    EXPECT_EQ(plate.List()->Item(2).text, std::string("camera 2"));
    EXPECT_STREQ(g_GlobalVars.GetName("Cameras", 1), "camera 2") << "the list and the name agree";

    plate.SelectItem(0 * 65536 + 0);
    EXPECT_STREQ(plate.Find<CBMEditControl>("move_val")->GetText(), "HousePan");
    EXPECT_STREQ(plate.Find<CBMEditControl>("event_val")->GetText(), "HouseSeen");
    // The cases build on each other. An empty field clears the event to -1, and a number is taken
    // as the event's index. An unknown name gives one message and keeps the 1 set by the case
    // before it.
    struct Case {
        const char* typed;
        int32_t event;
        size_t messages;
    } cases[] = {
        {"Boom", boom, 0},
        {"", -1, 0},
        {"1", 1, 0},
        {"NoSuchEvent", 1, 1},
    };
    for (const Case& c : cases) {
        DeleteEditorMessages();
        plate.Find<CBMEditControl>("event_val")->SetText(c.typed);
        // Selecting the same row again is enough to store the typed field.
        plate.SelectItem(0 * 65536 + 0);
        EXPECT_EQ(Movement(0).steps[0].event, c.event) << c.typed;
        EXPECT_EQ(EditorMessageTexts().size(), c.messages) << c.typed;
    }
    DeleteEditorMessages();
}

// "Save movements" with the plate open takes the field just typed, says
// what it saved, and the movements then count as saved until a field of
// the open plate changes them again.
TEST_F(CameraEditorTest, SavingWithThePlateOpenKeepsTheFieldJustTypedAndSaysSo)
{
    CCameraEditor editor(nullptr);
    editor.OnCommand(kCameraNewCommand);
    editor.AppendStep(0, 5, 6);
    // Takes the present movements as the saved state, so the checks below measure changes from
    // here.
    RememberSavedCameras();
    EXPECT_TRUE(editor.OnKey(EditorKeyRecord{' ', 0, 0, 1}));
    ASSERT_NE(editor.Plate(), nullptr);
    editor.Plate()->SelectItem(0 * 65536 + 0);
    EXPECT_FALSE(CameraMovementsChanged());
    editor.Plate()->Find<CBMEditControl>("delay_val")->SetText("42");
    EXPECT_TRUE(CameraMovementsChanged()) << "a field of the open plate counts";

    DeleteEditorMessages();
    // The 42 is still just text in the field at this point. The save has to store the plate's
    // fields into the step before it writes the file.
    editor.OnCommand(kCameraSaveCommand);
    EXPECT_NE(ReadWholeFile("dat/camera.dat").find("  position 5 6\n  speed -1\n  delay 42\n"), std::string::npos)
        << ReadWholeFile("dat/camera.dat");
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"1 camera movements saved to dat\\camera.dat"});
    EXPECT_FALSE(CameraMovementsChanged());

    // A file that cannot be written is said, and the movements stay unsaved.
    editor.Plate()->Find<CBMEditControl>("delay_val")->SetText("43");
    // A directory with the temporary file's name keeps the writer from creating that file, so the
    // save fails on purpose.
    std::filesystem::create_directory("dat/camera.dat.tmp");
    DeleteEditorMessages();
    EXPECT_FALSE(editor.SaveCameras());
    ASSERT_EQ(EditorMessageTexts().size(), 1u);
    EXPECT_NE(EditorMessageTexts()[0].find("Can't write dat\\camera.dat"), std::string::npos);
    // A failed save must not move the saved state forward, or the new delay of 43 would count as
    // written.
    EXPECT_TRUE(CameraMovementsChanged());
    std::filesystem::remove("dat/camera.dat.tmp");
    DeleteEditorMessages();
}

} // namespace
