// The automap screen on the sample layout and sample tiles: zoom and its
// buttons, drags, arrow keys and the clamps of the two world halves, notes
// placed, shown, hovered and deleted with the notes file written.
#include "menus/AutomapView.h"

#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMGui.h"
#include "menus/UserNotes.h"
#include "platform/win32/UserDataPath.h"
#include "platform/win32/WinUser.h"
#include "plates/BugReportWindow.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "plates/ControlPlate.h"
#include "tools/datawriters/SampleAutomap.h"

#include "core/Hook.h"
#include "support/NullRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The cursor hooks set in the fixture read and write this variable instead of a real cursor. A
// test can preset a shape and then check which one the view leaves behind.
int32_t g_automapCursor = 0;

// Keeps the mode setting and the scroll positions the automap hands over.
class AutomapRenderer : public NullRenderer {
public:
    // Values are appended, not overwritten, so a test can check the order and the number of calls
    // as well as the last value.
    void SetModeSetting(int32_t value) override { modes.push_back(value); }
    void SetViewPosition(int32_t x, int32_t y) override { views.push_back({x, y}); }
    std::vector<int32_t> modes;
    std::vector<std::pair<int32_t, int32_t>> views;
};

class AutomapViewTest : public testing::Test {
protected:
    // The layout and the sample tiles must be on disk, the fonts built and the renderer replaced
    // before a test calls OpenView. The user notes are global, so those left by an earlier test
    // are dropped here too.
    AutomapViewTest() : m_gui(0)
    {
        g_BMGui = &m_gui;
        // Adds 42 equal fonts, numbers 0 to 41, before the one BuildFonts call.
        for (int n = 0; n <= 41; ++n)
            m_gui.AddSystemFont("Helmet", 12, 40, 30, 20, 90, 60, 30);
        m_gui.BuildFonts(1);
        std::filesystem::create_directories("bmg");
        WriteTextFile("bmg/automap.bmg", SampleAutomapLayout());
        EXPECT_TRUE(WriteSampleAutomap(""));
        g_AutomapHooks.cursorShape = [] { return g_automapCursor; };
        g_AutomapHooks.setCursorShape = [](int32_t shape) { g_automapCursor = shape; };
        g_automapCursor = 0;
        // The old renderer has to be saved before the next line replaces it, or the destructor
        // would have nothing to put back.
        m_savedRenderer = g_VorskedRenderer;
        g_VorskedRenderer = &m_renderer;
        DestroyUserNotes();
    }
    // Members are destroyed only after this body has run. The view is therefore reset by hand
    // first, while the gui and the recording renderer can still be reached through their globals.
    ~AutomapViewTest() override
    {
        m_view.reset();
        DestroyUserNotes();
        g_VorskedRenderer = m_savedRenderer;
        g_BMGui = nullptr;
    }

    // A second call builds the new view before the assignment destroys the old one, so a reference
    // from an earlier call dangles afterwards. The focus is set before Open, and the screen is
    // 1024 by 768.
    CAutomapView& OpenView(int32_t focusX, int32_t focusY)
    {
        m_view = std::make_unique<CAutomapView>(513, 513, 1024, 768);
        m_view->SetFocus(focusX, focusY);
        m_view->Open();
        return *m_view;
    }

    // The cast gives null when the matched control is not an animation control.
    CBMAnimationControl* Button(const char* name) const
    {
        return dynamic_cast<CBMAnimationControl*>(m_view->Interface()->Plate()->GetForm()->MatchName(name));
    }

    // The world point under a screen point at the view's scroll and zoom.
    int32_t WorldX(int32_t sx) const
    {
        // The map starts 64 pixels into the scrolled area and is ScaleX pixels wide for 32768
        // world units. At scroll 0 and scale 4096, screen x 164 gives 100 * 32768 / 4096 = 800.
        // The 64-bit product cannot overflow on the way.
        return int32_t(int64_t(sx + m_view->ScrollX() - 64) * 32768 / m_view->Background().ScaleX());
    }

    // Declared first, so it is constructed before the constructor body changes the hooks and
    // destroyed after the other members.
    CHookSnapshot m_hooks;
    TempDir m_dir;
    CBMGui m_gui;
    AutomapRenderer m_renderer;
    VorskedRenderer* m_savedRenderer;
    std::unique_ptr<CAutomapView> m_view;
};

} // namespace

// The map's width doubles with each zoom step: 1024 at zoom 2, 2048 at 3 and 4096 at 4. Command 1
// and VK_ADD zoom in, command 2 and VK_SUBTRACT zoom out, and a step past either end changes
// nothing.
TEST_F(AutomapViewTest, ZoomStopsAtTwoAndFourAndTheButtonsFollow)
{
    CAutomapView& view = OpenView(2000, 2000);
    EXPECT_TRUE(view.IsOpen());
    EXPECT_EQ(view.Zoom(), 4);
    EXPECT_EQ(view.Background().ScaleX(), 4096);
    EXPECT_EQ(Button("zoomin_button")->Enabled(), 0);
    EXPECT_EQ(Button("zoomout_button")->Enabled(), 1);
    EXPECT_EQ(Button("button_2")->Enabled(), 0);
    view.OnCommand(1);
    EXPECT_EQ(view.Zoom(), 4);
    view.OnCommand(2);
    EXPECT_EQ(view.Zoom(), 3);
    EXPECT_EQ(view.Background().ScaleX(), 2048);
    EXPECT_TRUE(view.KeyDown(VK_SUBTRACT, 0));
    EXPECT_EQ(view.Zoom(), 2);
    EXPECT_EQ(view.Background().ScaleX(), 1024);
    EXPECT_EQ(Button("zoomin_button")->Enabled(), 1);
    EXPECT_EQ(Button("zoomout_button")->Enabled(), 0);
    view.KeyDown(VK_SUBTRACT, 0);
    EXPECT_EQ(view.Zoom(), 2);
    view.KeyDown(VK_ADD, 0);
    EXPECT_EQ(view.Zoom(), 3);
    // The focus lands in the middle of the screen.
    EXPECT_EQ(view.ScrollX(), 2000 * 2048 / 32768 - 512 + 64);
    // World y 2000 lies at pixel 125 of a map 4096 high, so the scroll is 125 - 384 + 64 = -195.
    // It may be negative here because Draw, which applies the clamps, has not run.
    EXPECT_EQ(view.ScrollY(), 2000 * 4096 / 65536 - 384 + 64);
}

TEST_F(AutomapViewTest, ADragKeepsTheScreenCentreThroughAZoomAndArrowsDoNot)
{
    CAutomapView& view = OpenView(8000, 8000);
    const int32_t scrollX = view.ScrollX();
    view.KeyDown(VK_RIGHT, 0);
    view.KeyDown(VK_DOWN, 0);
    // One arrow press scrolls by 32 pixels and does not count as a move by the user, so the next
    // zoom still works from the old focus.
    EXPECT_EQ(view.ScrollX(), scrollX + 32);
    EXPECT_FALSE(view.UserMoved());
    view.OnCommand(2);
    EXPECT_EQ(view.FocusX(), 8000) << "arrow keys leave the focus";

    view.MouseDown(0, 500, 300);
    view.MouseMove(400, 300);
    view.MouseMove(300, 250);
    view.MouseUp(0, 300, 250);
    EXPECT_TRUE(view.UserMoved());
    // Taken before the next zoom, because WorldX uses the scroll and scale of the moment. After a
    // drag the focus is the world point under the middle of the screen.
    const int32_t centre = WorldX(512);
    EXPECT_EQ(view.FocusX(), centre);
    view.OnCommand(2);
    EXPECT_EQ(view.Zoom(), 2);
    // At zoom 2 one pixel covers 32768 / 1024 = 32 world units, so rounding to whole pixels can
    // shift the centre by that much.
    EXPECT_NEAR(WorldX(512), centre, 32) << "the zoom keeps the screen centre";
}

// The focus y chooses the half: 40000 lies below the half line at 32768, 2000 above it. SetScroll
// takes any value and Draw brings it into range, which is why each check follows a Draw.
TEST_F(AutomapViewTest, TheViewStaysInTheLeadersHalfOfTheWorld)
{
    CAutomapView& view = OpenView(2000, 40000);
    view.SetScroll(-300, 100);
    view.Draw(nullptr);
    EXPECT_EQ(view.ScrollX(), 0);
    EXPECT_EQ(view.ScrollY(), 8192 / 2) << "not above the half line";
    view.SetScroll(100000, 100000);
    view.Draw(nullptr);
    // The right limit leaves 64 pixels of border on both sides of the map: 4096 + 128 - 1024 =
    // 3200.
    EXPECT_EQ(view.ScrollX(), 4096 + 128 - 1024);
    EXPECT_EQ(view.ScrollY(), 8192 + 192 - 768);

    view.Close();
    CAutomapView& upper = OpenView(2000, 2000);
    upper.SetScroll(100000, 100000);
    upper.Draw(nullptr);
    // In the upper half the lower limit is measured from the half line: 4096 + 192 - 768 = 3520.
    EXPECT_EQ(upper.ScrollY(), 8192 / 2 + 192 - 768);
    upper.SetScroll(-5, -5);
    upper.Draw(nullptr);
    EXPECT_EQ(upper.ScrollX(), 0);
    EXPECT_EQ(upper.ScrollY(), 0);
}

TEST_F(AutomapViewTest, ANoteIsPlacedWithItsTextAndWrittenToTheNotesFile)
{
    // With this folder present, the check at the end shows that the save went elsewhere and did
    // not merely fail for want of a folder.
    std::filesystem::create_directories("dat");
    CAutomapView& view = OpenView(2000, 2000);
    view.OnCommand(3);
    EXPECT_EQ(view.Mode(), kAutomapAddNote);
    EXPECT_EQ(g_automapCursor, kCursorPlaceNote);
    view.MouseDown(0, 400, 300);
    ASSERT_NE(view.NotePlate(), nullptr);
    // The press puts the cursor back at once, but the mode stays on adding until the plate is
    // committed.
    EXPECT_EQ(g_automapCursor, kCursorNormal);
    EXPECT_EQ(view.Mode(), kAutomapAddNote);
    ASSERT_NE(view.NotePlate()->Edit(), nullptr);
    view.NotePlate()->Edit()->SetText("Old well");
    view.NotePlate()->Commit();
    EXPECT_EQ(view.NotePlate(), nullptr);
    EXPECT_EQ(view.Mode(), kAutomapBrowse);
    ASSERT_EQ(GetUserNotes().Count(kPlayerNotes), 1);
    const TUserNote* note = GetUserNotes().Note(kPlayerNotes, 0);
    EXPECT_EQ(*note->text, "Old well");
    EXPECT_EQ(note->shown, 1);
    // With a scroll of -198, the press at 400 gives -198 + 400 - 66 = 136 map pixels, which is
    // world x 136 * 8 = 1088.
    EXPECT_EQ(NotePositionX(note->position), int32_t(int64_t(view.ScrollX() + 400 - 66) * 32768 / 4096));
    // Into the user's data folder, not the installed tree.
    CUserNotes written;
    // Loading into a separate object and comparing the packed forms checks the whole file, not
    // just the one note's text.
    ASSERT_TRUE(written.Load(UserDataPath(kUserNotesFile, false).c_str()));
    EXPECT_EQ(written.Pack(), GetUserNotes().Pack());
    EXPECT_FALSE(std::filesystem::exists("dat/usernotes.bin"));
}

TEST_F(AutomapViewTest, EnterOnAnEmptyNoteAddsAndWritesNothingAndAClickOffTheMapOpensNoPlate)
{
    std::filesystem::create_directories("dat");
    CAutomapView& view = OpenView(2000, 2000);
    view.OnCommand(3);
    view.MouseDown(0, 400, 300);
    ASSERT_NE(view.NotePlate(), nullptr);
    view.NotePlate()->Commit();
    EXPECT_EQ(view.NotePlate(), nullptr);
    EXPECT_EQ(GetUserNotes().Count(kPlayerNotes), 0);
    EXPECT_FALSE(std::filesystem::exists(UserDataPath(kUserNotesFile, false)));

    view.OnCommand(3);
    // Screen x 10 now lies at -500 + 10 - 64 = -554, left of the map's edge. Such a press resets
    // the cursor but leaves the add mode on.
    view.SetScroll(-500, 0);
    view.MouseDown(0, 10, 300);
    EXPECT_EQ(view.NotePlate(), nullptr);
    EXPECT_EQ(view.Mode(), kAutomapAddNote);
    EXPECT_EQ(g_automapCursor, kCursorNormal);
}

TEST_F(AutomapViewTest, HoverPrefersThePlayersNoteShowsItReadOnlyAndDeleteTakesOnlyPlayerNotes)
{
    std::filesystem::create_directories("dat");
    CAutomapView& view = OpenView(2000, 2000);
    const int32_t x = 2000, y = 2000;
    TUserNote note;
    note.position = PackNotePosition(x, y);
    note.map = 0;
    note.shown = 1;
    GetUserNotes().Add(kStoryNotes, note);
    GetUserNotes().Add(kPlayerNotes, note);
    // The third note shares the point but belongs to map 1, so neither the hover nor the delete
    // below may pick it.
    note.map = 1;
    GetUserNotes().Add(kPlayerNotes, note);
    // The notes' screen point (no marker picture is loaded: size 0).
    const int32_t sx = int32_t(int64_t(x) * 4096 / 32768) - view.ScrollX() + 64;
    // The focus is the notes' own point, so sx and sy come out at the screen centre, 512 and 384.
    const int32_t sy = int32_t(int64_t(y) * 8192 / 65536) - view.ScrollY() + 64;
    view.MouseMove(sx + 2, sy + 1);
    EXPECT_EQ(view.HoveredIndex(), 0);
    EXPECT_EQ(view.HoveredList(), kPlayerNotes);
    ASSERT_NE(view.NotePlate(), nullptr);
    EXPECT_STREQ(view.NotePlate()->Edit()->GetText(), "<no text given...>");
    // While the note plate shows, every key is the plate's.
    view.KeyDown(VK_ESCAPE, 0);
    EXPECT_TRUE(view.IsOpen());

    view.MouseMove(sx + 100, sy + 100);
    EXPECT_EQ(view.HoveredIndex(), -1);
    EXPECT_EQ(view.NotePlate(), nullptr);

    view.OnCommand(4);
    view.MouseMove(sx, sy);
    view.MouseDown(0, sx, sy);
    EXPECT_EQ(GetUserNotes().Count(kPlayerNotes), 1) << "the player's note went";
    // The map 0 note was removed and the map 1 note moved down to index 0.
    EXPECT_EQ(GetUserNotes().Note(kPlayerNotes, 0)->map, 1);
    EXPECT_EQ(view.Mode(), kAutomapBrowse);
    EXPECT_TRUE(std::filesystem::exists(UserDataPath(kUserNotesFile, false)));
    // Now only the story's note is under the mouse; deleting leaves it.
    view.OnCommand(4);
    view.MouseMove(sx, sy);
    EXPECT_EQ(view.HoveredList(), kStoryNotes);
    view.MouseDown(0, sx, sy);
    EXPECT_EQ(GetUserNotes().Count(kStoryNotes), 1);
}

TEST_F(AutomapViewTest, TheRenderersModeIsZeroWhileOpenAndTheDrawHandsOverTheScroll)
{
    CAutomapView& view = OpenView(2000, 2000);
    EXPECT_EQ(m_renderer.modes, std::vector<int32_t>{0});
    view.Draw(nullptr);
    ASSERT_EQ(m_renderer.views.size(), 1u);
    // At this focus the scroll starts out negative and Draw clamps it, so equality also shows that
    // the renderer gets the clamped values.
    EXPECT_EQ(m_renderer.views[0], std::make_pair(view.ScrollX(), view.ScrollY()));
    view.KeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(m_renderer.modes, (std::vector<int32_t>{0, 1}));
    view.Close();
    view.Draw(nullptr);
    EXPECT_EQ(m_renderer.modes.size(), 2u) << "a closed automap sets nothing";
    EXPECT_EQ(m_renderer.views.size(), 1u);
}

TEST_F(AutomapViewTest, EscapeAndTheCloseButtonCloseTheAutomapAndRestoreTheCursor)
{
    // Must be set before the view opens, since this is the shape that closing has to bring back.
    g_automapCursor = 3;
    CAutomapView& view = OpenView(2000, 2000);
    view.MouseMove(500, 300);
    EXPECT_EQ(g_automapCursor, kCursorOverMap);
    view.KeyDown(VK_ESCAPE, 0);
    EXPECT_FALSE(view.IsOpen());
    EXPECT_EQ(g_automapCursor, 3);
    EXPECT_FALSE(view.KeyDown(VK_LEFT, 0));
    view.Open();
    view.OnCommand(5);
    EXPECT_FALSE(view.IsOpen());
}

namespace {

// While the window is open, keys, characters and presses go to it before the map. The view drops
// its window in Update once that has closed, so the pointer is not used after that call.
TEST_F(AutomapViewTest, BOpensABugReportWindowThatTakesTheInputUntilItCloses)
{
    WriteTextFile("bmg/bugreportpl.bmg", SampleBugReportLayout());
    CAutomapView& view = OpenView(2000, 2000);
    view.KeyDown(0x42, 0);
    auto* window = dynamic_cast<CBugReportWindow*>(view.BugReport());
    ASSERT_NE(window, nullptr);
    const int32_t scrollX = view.ScrollX();
    view.KeyDown(VK_LEFT, 0);
    EXPECT_EQ(view.ScrollX(), scrollX) << "the window took the arrow";
    view.KeyDown(VK_ESCAPE, 0);
    EXPECT_TRUE(view.IsOpen()) << "and Escape";
    view.Char('q');
    EXPECT_EQ(window->Reporter(), "q");
    // A press anywhere is the window's.
    EXPECT_EQ(view.MouseDown(0, 5, 5), 1);
    window->Close();
    view.Update();
    EXPECT_EQ(view.BugReport(), nullptr);
    view.KeyDown(0x42, 0);
    ASSERT_NE(view.BugReport(), nullptr);
    view.Close();
    EXPECT_EQ(view.BugReport(), nullptr) << "closing the automap closes the window";
}

} // namespace
