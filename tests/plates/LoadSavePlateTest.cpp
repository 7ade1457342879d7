// The load/save window: the typed name, Enter and Escape, the questions
// before overwriting a save or loading over a running game, the listed
// saves with their details and picture, and the OK, Delete and Close buttons.
#include "PanelsFixture.h"

#include "plates/LoadSavePlate.h"
#include "plates/MessagePlate.h"

#include "core/ByteOrder.h"
#include "core/SavedGameName.h"
#include "graphics/Sprite.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BMStaticControl.h"
#include "plates/ControlPlate.h"
#include "plates/EditorListBox.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the window asked of the game, in call order, together with the two answers the game gives
// back. A test sets `exists` and `running` beforehand and reads the lists afterwards.
struct TLoadSaveLog {
    std::vector<std::string> saved;
    std::vector<std::string> loaded;
    std::vector<std::pair<int, bool>> closed;
    bool exists = false;
    bool running = false;
};
// Global because the action lambdas capture nothing and need a place they can all reach.
TLoadSaveLog g_log;

// The window on the sample's "disc.bmg", with GUI fonts to draw its list.
class LoadSavePlateTest : public PanelsFixture {
protected:
    LoadSavePlateTest()
    {
        // Twenty-five equal fonts, so that an index from 0 to 24 finds one whichever the layout
        // asks for. BuildFonts comes after the last of them has been added.
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 12, 255, 255, 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        std::filesystem::create_directories("bmg");
        // An EXPECT, since the fatal assertions of the test library cannot be used in a
        // constructor.
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
        // The log is global and still holds the previous test's entries, so it starts anew before
        // the actions that write to it are installed.
        g_log = TLoadSaveLog{};
        TLoadSaveActions actions;
        actions.save = [](const char* slot) {
            g_log.saved.push_back(slot);
            return true;
        };
        actions.load = [](const char* slot) { g_log.loaded.push_back(slot); };
        // Ignores the slot it is asked about: a test decides with one flag whether a save exists,
        // whatever lies on the disk.
        actions.exists = [](const char*, int) { return g_log.exists; };
        actions.gameRunning = [] { return g_log.running; };
        actions.closed = [](int mode, bool done) { g_log.closed.push_back({mode, done}); };
        // The actions are shared by the whole program, so the previous ones are kept and put back
        // by the destructor.
        m_old = SetLoadSaveActions(actions);
    }
    ~LoadSavePlateTest() override { SetLoadSaveActions(m_old); }

    // Sends characters only, without key presses. The cast keeps a byte above 127 from turning
    // into a negative character code.
    static void Type(CLoadSavePlate& plate, const char* text)
    {
        for (const char* c = text; *c; ++c)
            plate.Char(static_cast<unsigned char>(*c), 0);
    }
    // A key going down and up.
    static void Press(CLoadSavePlate& plate, int key)
    {
        // Ends with an Update, so that a test sees the window after it has had its turn to act on
        // the key.
        plate.KeyDown(key, 0);
        plate.KeyUp(key, 0);
        plate.Update(0);
    }

    // A press and release at a point of the window, with a draw before so
    // that the list knows the row under the pointer.
    static void Click(CLoadSavePlate& plate, int x, int y)
    {
        plate.MouseMove(x, y);
        plate.Body()->Paint();
        plate.MouseDown(0, x, y);
        plate.MouseUp(0, 0, x, y);
        plate.Update(0);
    }
    // Aims 4 pixels into the list and 2 pixels below the row's upper edge: with a pitch of 20, row
    // 1 is pressed 22 pixels below the list's top. The row counts from the top of the view, so in
    // a scrolled list row 0 is not the first save.
    static void ClickRow(CLoadSavePlate& plate, int row)
    {
        Click(plate, kSampleLoadSaveListX + 4, kSampleLoadSaveListY + row * plate.List()->RowPitch() + 2);
    }
    // Finds a control of the window's form by its layout name. The result is null when the control
    // is of another type than the one asked for.
    template <class T>
    static T* Control(CLoadSavePlate& plate, const char* name)
    {
        return dynamic_cast<T*>(plate.Body()->GetForm()->MatchName(name));
    }

    TLoadSaveActions m_old;
};

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kBackspace = 8;

TEST_F(LoadSavePlateTest, TheNameTakesFileNameCharactersOnly)
{
    CLoadSavePlate plate(kLoadSaveSave);
    EXPECT_EQ(plate.m_width, kLoadSavePlateWidth);
    EXPECT_EQ(plate.m_height, kLoadSavePlateHeight);
    // Separators, dots, punctuation and control characters are dropped one by one while the
    // letters and the space stay, which leaves "mysave game". Typing is stricter than the check on
    // folder names, where "a.b" passes.
    Type(plate, "my/save..\\:*?\"<>|!$%,;\x01\x7f game");
    EXPECT_EQ(plate.SlotName(), "mysave game");
    // The name already has 11 characters, and 26 more would make 37. What goes beyond the limit is
    // ignored, and what was typed before stays.
    Type(plate, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(plate.SlotName().size(), size_t(kLoadSaveNameLimit));
    plate.KeyDown(kBackspace, 0);
    EXPECT_EQ(plate.SlotName().size(), size_t(kLoadSaveNameLimit - 1));
}

TEST_F(LoadSavePlateTest, EnterSavesANewSlotAtOnceAndAsksBeforeOverwriting)
{
    {
        CLoadSavePlate plate(kLoadSaveSave);
        Press(plate, kEnter);
        EXPECT_TRUE(g_log.saved.empty()) << "no name, nothing saved";
        EXPECT_FALSE(plate.IsClosing());
        Type(plate, "s1");
        Press(plate, kEnter);
        EXPECT_EQ(g_log.saved, std::vector<std::string>{"s1"});
        EXPECT_TRUE(plate.IsClosing());
    }
    // Read after the plate's scope has ended, so a report made on destruction would be counted
    // too. The single entry shows that the close was reported once, as a save that was carried
    // out.
    EXPECT_EQ(g_log.closed, (std::vector<std::pair<int, bool>>{{kLoadSaveSave, true}}));

    g_log.exists = true;
    CLoadSavePlate plate(kLoadSaveSave);
    Type(plate, "s1");
    Press(plate, kEnter);
    EXPECT_TRUE(plate.IsAsking());
    EXPECT_EQ(g_log.saved.size(), 1u) << "an existing save is only replaced when confirmed";
    // The second Enter goes to the open question and confirms it. The name is not submitted again.
    Press(plate, kEnter);
    EXPECT_EQ(g_log.saved.size(), 2u);
    EXPECT_TRUE(plate.IsClosing());
}

TEST_F(LoadSavePlateTest, LoadingAsksOverARunningGameAndEscapeCloses)
{
    // `enters` is how often Enter is pressed. Over a running game the first press only opens the
    // question and the second one confirms it, so the last two cases differ in nothing but that
    // count.
    const struct {
        const char* name;
        bool exists;
        bool running;
        int enters;
        bool loaded;
    } cases[] = {
        {"missing save", false, false, 1, false},
        {"no game running", true, false, 1, true},
        {"running game asks first", true, true, 1, false},
        {"running game, confirmed", true, true, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log = TLoadSaveLog{};
        g_log.exists = c.exists;
        g_log.running = c.running;
        CLoadSavePlate plate(kLoadSaveLoad);
        Type(plate, "s1");
        for (int i = 0; i < c.enters; ++i)
            Press(plate, kEnter);
        EXPECT_EQ(g_log.loaded.size(), c.loaded ? 1u : 0u);
        EXPECT_EQ(plate.IsClosing(), c.loaded);
        if (!c.exists) {
            EXPECT_EQ(plate.SlotName(), "") << "a name without a save is emptied";
        }
    }
    // No question is open here, so Escape reaches the window itself. With a question open it would
    // answer that instead.
    CLoadSavePlate plate(kLoadSaveLoad);
    Press(plate, kEscape);
    EXPECT_TRUE(plate.IsClosing());
}

// The questions over the window answer the mouse as they answer Enter and
// Escape: a click on Ok carries the save or load out, a click on Cancel
// only closes the question. The window stands where the game puts it, the
// question centred on the screen.
TEST_F(LoadSavePlateTest, TheQuestionsAnswerClicksOnTheirButtons)
{
    // `saved` and `loaded` are the number of calls expected after the click. Both game answers are
    // set to true below, so either mode has a reason to ask.
    const struct {
        const char* name;
        int mode;
        int button;
        size_t saved;
        size_t loaded;
    } cases[] = {
        {"overwrite, Ok", kLoadSaveSave, kMessageOk, 1, 0},
        {"overwrite, Cancel", kLoadSaveSave, kMessageCancel, 0, 0},
        {"load over a running game, Ok", kLoadSaveLoad, kMessageOk, 0, 1},
        {"load over a running game, Cancel", kLoadSaveLoad, kMessageCancel, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log = TLoadSaveLog{};
        g_log.exists = true;
        g_log.running = true;
        auto* plate = new CLoadSavePlate(c.mode);
        const int left = (g_ScreenWidth - kLoadSavePlateWidth) / 2;
        // The manager takes the plate over: the test does not delete it, but closes it and lets
        // the manager's Update remove it.
        g_PlateManager->AddPlate(1, plate, left, 0, 0);
        Type(*plate, "s1");
        Press(*plate, kEnter);
        ASSERT_TRUE(plate->IsAsking());
        // The question's button, in screen coordinates.
        const CMessagePlate* question = plate->Question();
        // ButtonX is relative to the question, so the question's own position on the screen is
        // added. The extra 10 and 8 pixels bring the point inside the button, whose row is
        // measured up from the question's lower edge.
        const int x = question->PictureX(0) + question->ButtonX(c.button) + 10;
        const int y = question->PictureY(0) + question->m_height - kMessageButtonRow + 8;
        // Sent through the manager and not to the window, so the test also covers that a click
        // reaches the question lying above it.
        g_PlateManager->MouseMove(x, y);
        g_PlateManager->MouseDown(0, x, y);
        g_PlateManager->MouseUp(0, 0, x, y);
        // The click only answers the question. The window picks the answer up in its own Update,
        // and the save or load follows there.
        plate->Update(0);
        EXPECT_EQ(g_log.saved.size(), c.saved);
        EXPECT_EQ(g_log.loaded.size(), c.loaded);
        EXPECT_FALSE(plate->IsAsking()) << "the click answers the question";
        EXPECT_EQ(plate->IsClosing(), c.saved + c.loaded > 0);
        // After a Cancel the window is still open, so it is closed here in any case. The next case
        // then starts without an old window above or below its own.
        plate->Close();
        g_PlateManager->Update(0);
    }
}

// A quick-info file: the name and versions, then a picture of the given
// size with `pixelBytes` bytes of it present.
void WriteLoadSaveQuickInfo(const std::string& folder, const char* player, int32_t width, int32_t height,
                            size_t pixelBytes)
{
    std::filesystem::create_directories(folder);
    // The header takes 204 bytes and the pixels follow. Its three texts have 64 bytes each: the
    // player from 4 to 67, then width and height, then the versions from 76 and from 140. The zero
    // fill also ends the texts.
    Bytes bytes(204 + pixelBytes, 0);
    // Copies 63 bytes at most, so the last byte of the 64 stays zero and the text is ended even
    // when the name is too long.
    std::strncpy(reinterpret_cast<char*>(bytes.data() + 4), player, 63);
    // Written as given, without comparing it with `pixelBytes`, so that tests can make files whose
    // size contradicts their header.
    PutLE32(bytes.data() + 68, width);
    PutLE32(bytes.data() + 72, height);
    std::strcpy(reinterpret_cast<char*>(bytes.data() + 76), "1.0");
    std::strcpy(reinterpret_cast<char*>(bytes.data() + 140), "7");
    WriteBinaryFile(folder + "/quickinfo.000", bytes);
}

// Sets the time of quickinfo.000, by which the saves are ordered, and not that of the folder. The
// seconds count from now, so a negative number lies in the past.
void SetLoadSaveTime(const std::string& folder, int seconds)
{
    std::filesystem::last_write_time(folder + "/quickinfo.000",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

// Two saves made within one second keep the order they were made in; only
// saves of the very same moment go by name.
TEST_F(LoadSavePlateTest, SavesOfOneSecondAreListedInTheOrderTheyWereMade)
{
    WriteLoadSaveQuickInfo("savegames/a1", "1", 2, 2, 8);
    WriteLoadSaveQuickInfo("savegames/a2", "2", 2, 2, 8);
    WriteLoadSaveQuickInfo("savegames/b", "3", 2, 2, 8);
    // Cut down to a whole second before the offsets are added. From a time half a second in,
    // adding 700 milliseconds would reach the next second, and the dates compared below would
    // differ.
    const auto second = std::chrono::time_point_cast<std::chrono::seconds>(std::filesystem::file_time_type::clock::now());
    // "a2" is the earliest although its name comes after "a1", so its first place can only come
    // from the time. "a1" and "b" share one moment and fall back to their names.
    std::filesystem::last_write_time("savegames/a2/quickinfo.000", second + std::chrono::milliseconds(100));
    std::filesystem::last_write_time("savegames/a1/quickinfo.000", second + std::chrono::milliseconds(700));
    std::filesystem::last_write_time("savegames/b/quickinfo.000", second + std::chrono::milliseconds(700));
    const std::vector<TSaveFolderEntry> folders = ListSaveFolders();
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].name, "a2");
    EXPECT_EQ(folders[1].name, "a1");
    EXPECT_EQ(folders[2].name, "b");
    // The date text stops at seconds, so 100 and 700 milliseconds read the same. The order
    // therefore has to come from the full file time and not from this text.
    EXPECT_EQ(folders[0].date, folders[1].date);
}

TEST_F(LoadSavePlateTest, TheListHoldsSavesWithAQuickInfoFileOldestFirst)
{
    EXPECT_TRUE(ListSaveFolders().empty()) << "no savegames folder";
    WriteLoadSaveQuickInfo("savegames/newest", "N", 2, 2, 8);
    WriteLoadSaveQuickInfo("savegames/oldest", "O", 2, 2, 8);
    WriteLoadSaveQuickInfo("savegames/middle", "M", 2, 2, 8);
    // The times contradict the order in which the folders were written, and also the order of
    // their names.
    SetLoadSaveTime("savegames/newest", -10);
    SetLoadSaveTime("savegames/oldest", -300);
    SetLoadSaveTime("savegames/middle", -100);
    std::filesystem::create_directories("savegames/empty");
    const std::vector<TSaveFolderEntry> folders = ListSaveFolders();
    ASSERT_EQ(folders.size(), 3u) << "a folder without quickinfo.000 is not listed";
    EXPECT_EQ(folders[0].name, "oldest");
    EXPECT_EQ(folders[1].name, "middle");
    EXPECT_EQ(folders[2].name, "newest");
    // The text always fills the 19 characters of this pattern, so days and months below ten need a
    // leading zero.
    EXPECT_EQ(folders[0].date.size(), std::string("dd.mm.yyyy hh:mm:ss").size());

    CLoadSavePlate plate(kLoadSaveLoad);
    ASSERT_EQ(plate.Folders().size(), 3u);
    // The list box holds them in two columns, numbered from 1.
    ASSERT_EQ(plate.List()->Count(), 3);
    EXPECT_EQ(plate.List()->Item(1).text, "middle");
    EXPECT_EQ(plate.List()->Item(1).second, folders[1].date);
    // The value is the row's index plus one, so the row at index 1 has the value 2.
    EXPECT_EQ(plate.List()->Item(1).value, 2);
    // A click on the second row chooses "middle" and shows its details.
    ClickRow(plate, 1);
    EXPECT_EQ(plate.ChosenName(), "middle");
    EXPECT_EQ(plate.SlotName(), "middle");
    EXPECT_STREQ(Control<CBMEditControl>(plate, "savegame_name")->GetText(), "middle");
    // Read from the save's quick-info file when the row is chosen. The controls checked next show
    // these same details.
    EXPECT_EQ(plate.Details().player, "M");
    EXPECT_STREQ(Control<CBMStaticControl>(plate, "player_name_control")->Text(), "M");
    EXPECT_STREQ(Control<CBMStaticControl>(plate, "game_version_control")->Text(), "1.0");
    EXPECT_STREQ(Control<CBMStaticControl>(plate, "save_version_control")->Text(), "7");
    EXPECT_FALSE(plate.FreeSpace().empty());
    EXPECT_EQ(Control<CBMStaticControl>(plate, "disk_free_control")->Text(), plate.FreeSpace());
    EXPECT_STREQ(Control<CBMStaticControl>(plate, "plate_title_control")->Text(), "Load game");

    // The empty folder's name typed in load mode is emptied.
    g_log.exists = false;
    // Takes back the choice and empties the name with it. Without this the typed letters would be
    // added to "middle".
    plate.Select(-1);
    Type(plate, "empty");
    Press(plate, kEnter);
    EXPECT_EQ(plate.SlotName(), "");
}

// Each row names the game its save belongs to behind the date; a save
// written before games were named, or whose name file is damaged, shows
// the date alone.
TEST_F(LoadSavePlateTest, EachRowNamesTheGameOfItsSave)
{
    // A null `game` means that no name file is written. `damaged` cuts the written file short by
    // one byte, and `shown` is the name expected in the row.
    const struct {
        const char* folder;
        const char* game;
        bool damaged;
        const char* shown;
    } cases[] = {
        {"savegames/first", "sav", false, "sav"},
        {"savegames/other", "two", false, "two"},
        {"savegames/old", nullptr, false, ""},
        {"savegames/broken", "two", true, ""},
    };
    int seconds = -400;
    for (const auto& c : cases) {
        WriteLoadSaveQuickInfo(c.folder, "H", 2, 2, 8);
        std::string windowsPath = c.folder;
        // WriteSavedGameName is given a path with a backslash, while the file functions here use a
        // slash. The separator stands right behind "savegames", at index 9.
        windowsPath[std::string("savegames").size()] = '\\';
        if (c.game) {
            ASSERT_TRUE(WriteSavedGameName(windowsPath.c_str(), c.game));
        }
        if (c.damaged) {
            Bytes bytes = ReadBinaryFile(std::string(c.folder) + "/" + kSavedGameNameFile);
            bytes.resize(bytes.size() - 1);
            WriteBinaryFile(std::string(c.folder) + "/" + kSavedGameNameFile, bytes);
        }
        // Raised before it is used, so the saves get -300, -200, -100 and 0 seconds. Each is newer
        // than the one before, which makes the list's order that of the table and lets one index
        // serve both.
        SetLoadSaveTime(c.folder, seconds += 100);
    }
    const std::vector<TSaveFolderEntry> folders = ListSaveFolders();
    ASSERT_EQ(folders.size(), std::size(cases));
    CLoadSavePlate plate(kLoadSaveLoad);
    ASSERT_EQ(plate.List()->Count(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].folder);
        EXPECT_EQ(folders[i].game, cases[i].shown);
        // A named save reads as its date, two spaces, "game" and the name. Without a name the
        // whole addition is left out, the word "game" included.
        const std::string expected = *cases[i].shown ? folders[i].date + "  game " + cases[i].shown : folders[i].date;
        EXPECT_EQ(plate.List()->Item(int(i)).second, expected);
        EXPECT_EQ(plate.List()->Item(int(i)).text, folders[i].name) << "the name stays the folder's own";
    }
}

TEST_F(LoadSavePlateTest, DeleteAsksWithTheFolderNameAndRemovesTheFolder)
{
    WriteLoadSaveQuickInfo("savegames/gone", "G", 1, 1, 2);
    WriteLoadSaveQuickInfo("savegames/kept", "K", 1, 1, 2);
    CLoadSavePlate plate(kLoadSaveSave);
    // 46 is the Windows virtual-key code of the Delete key.
    Press(plate, 46);
    EXPECT_FALSE(plate.IsAsking()) << "nothing chosen, nothing to delete";
    const auto& folders = plate.Folders();
    // The two saves are written right after each other, and their file times decide the order, so
    // the index is looked up and not assumed.
    const int gone = folders[0].name == "gone" ? 0 : 1;
    plate.Select(gone);
    Press(plate, 46);
    ASSERT_TRUE(plate.IsAsking());
    // Escape answers the question as Cancel and does not close the window. The choice survives it,
    // so the next Delete can ask about the same folder again.
    Press(plate, kEscape);
    EXPECT_FALSE(plate.IsAsking()) << "Cancel";
    EXPECT_TRUE(std::filesystem::exists("savegames/gone"));
    Press(plate, 46);
    Press(plate, kEnter);
    EXPECT_FALSE(std::filesystem::exists("savegames/gone"));
    EXPECT_TRUE(std::filesystem::exists("savegames/kept"));
    // The folders are read again after the deletion, and the choice is dropped because its save no
    // longer exists.
    ASSERT_EQ(plate.Folders().size(), 1u);
    EXPECT_EQ(plate.ChosenName(), "");
    EXPECT_FALSE(plate.IsClosing());
}

TEST_F(LoadSavePlateTest, TheChosenSaveShowsItsPictureAndTheButtonsFollowTheChoice)
{
    WriteLoadSaveQuickInfo("savegames/pic", "P", 3, 2, 12);
    // Pixels 1 to 6, little-endian, row by row.
    Bytes bytes = ReadBinaryFile("savegames/pic/quickinfo.000");
    // Every pixel gets a value of its own, from 0x1000 to 0x1005, so that a wrong start or a wrong
    // order of the pixels shows up in the first and last one.
    for (int i = 0; i < 6; ++i)
        PutLE16(bytes.data() + 204 + 2 * i, uint16_t(0x1000 + i));
    WriteBinaryFile("savegames/pic/quickinfo.000", bytes);
    // A picture of 3 by 2 pixels with 2 bytes each needs 12 bytes. This file has 11.
    WriteLoadSaveQuickInfo("savegames/cut", "C", 3, 2, 11);

    CLoadSavePlate plate(kLoadSaveSave);
    // Nothing is chosen or typed yet. The plate's own state and the buttons' Enabled() are checked
    // separately, because the buttons have to follow the state.
    EXPECT_FALSE(plate.IsOkEnabled());
    EXPECT_FALSE(plate.IsDeleteEnabled());
    auto* ok = Control<CBMAnimationControl>(plate, "ok_button");
    auto* remove = Control<CBMAnimationControl>(plate, "delete_button");
    ASSERT_TRUE(ok && remove);
    EXPECT_EQ(ok->Enabled(), 0);
    EXPECT_EQ(remove->Enabled(), 0);
    EXPECT_STREQ(Control<CBMStaticControl>(plate, "player_name_control")->Text(), "---");
    EXPECT_STREQ(Control<CBMStaticControl>(plate, "plate_title_control")->Text(), "Save game");
    const int pic = plate.Folders()[0].name == "pic" ? 0 : 1;
    ASSERT_EQ(plate.Folders()[size_t(pic)].name, "pic") << "a cut picture still lists its folder";
    plate.Select(pic);
    EXPECT_TRUE(plate.IsOkEnabled());
    EXPECT_TRUE(plate.IsDeleteEnabled());
    EXPECT_EQ(ok->Enabled(), 1);
    EXPECT_EQ(remove->Enabled(), 1);
    // The selected value is the list's number for the row, which is one above its index. Choosing
    // by call moves the list's selection just as a click does.
    EXPECT_EQ(plate.List()->GetSelectedValue(), pic + 1);
    ASSERT_NE(plate.Picture(), nullptr);
    EXPECT_EQ(int(plate.Picture()->width), 3);
    EXPECT_EQ(int(plate.Picture()->height), 2);
    ASSERT_EQ(plate.Details().pixels.size(), 6u);
    EXPECT_EQ(plate.Details().pixels[0], 0x1000);
    EXPECT_EQ(plate.Details().pixels[5], 0x1005);

    // The other save's picture is cut short: details "---" and no picture.
    plate.Select(1 - pic);
    EXPECT_EQ(plate.Picture(), nullptr);
    // The details are emptied and do not keep those of the save shown before.
    EXPECT_EQ(plate.Details().player, "");
    EXPECT_STREQ(Control<CBMStaticControl>(plate, "player_name_control")->Text(), "---");
    // A save whose picture cannot be read stays chosen. Only its details and picture are left out.
    EXPECT_EQ(plate.ChosenName(), "cut");
    // -1 chooses nothing: the picture goes, both buttons are disabled and the name field is
    // emptied.
    plate.Select(-1);
    EXPECT_EQ(plate.Picture(), nullptr);
    EXPECT_FALSE(plate.IsOkEnabled());
    EXPECT_FALSE(plate.IsDeleteEnabled());
    EXPECT_EQ(ok->Enabled(), 0);
    EXPECT_STREQ(Control<CBMEditControl>(plate, "savegame_name")->GetText(), "");
    // Typing a name enables OK again.
    Type(plate, "n");
    // OK depends on there being a name, whether it was typed or taken from a chosen save.
    EXPECT_EQ(ok->Enabled(), 1);
    EXPECT_STREQ(Control<CBMEditControl>(plate, "savegame_name")->GetText(), "n");
}

TEST_F(LoadSavePlateTest, TheButtonsAnswerClicksOnlyWhenEnabled)
{
    // Presses 5 pixels inside the button whose left edge is given. The buttons share one row, so
    // only that edge differs between them.
    const auto click = [](CLoadSavePlate& plate, int left) { Click(plate, left + 5, kSampleLoadSaveButtonY + 5); };
    CLoadSavePlate plate(kLoadSaveSave);
    click(plate, kSampleLoadSaveOkX);
    click(plate, kSampleLoadSaveDeleteX);
    EXPECT_TRUE(g_log.saved.empty()) << "OK waits for a name";
    EXPECT_FALSE(plate.IsAsking()) << "Delete waits for a chosen save";
    Type(plate, "new");
    click(plate, kSampleLoadSaveOkX);
    // Exactly one save also shows that the click made before a name was typed was not kept and
    // carried out later.
    ASSERT_EQ(g_log.saved.size(), 1u);
    EXPECT_EQ(g_log.saved[0], "new");
    EXPECT_TRUE(plate.IsClosing());

    CLoadSavePlate other(kLoadSaveLoad);
    // Button 1 is the right one; the clicks made by the helpers use button 0.
    other.MouseDown(1, 300, 200);
    other.MouseUp(1, 0, 300, 200);
    other.Update(0);
    EXPECT_FALSE(other.IsClosing()) << "a right click does not close it";
    click(other, kSampleLoadSaveCloseX);
    EXPECT_TRUE(other.IsClosing());
    // Closing the load window by its button does not load anything.
    EXPECT_TRUE(g_log.loaded.empty());
}

TEST_F(LoadSavePlateTest, TheDeleteButtonAsksAboutTheClickedFolder)
{
    WriteLoadSaveQuickInfo("savegames/only", "O", 1, 1, 2);
    CLoadSavePlate plate(kLoadSaveLoad);
    // Opened in load mode: saves can be deleted there as well as in the save window.
    ClickRow(plate, 0);
    ASSERT_EQ(plate.ChosenName(), "only");
    Click(plate, kSampleLoadSaveDeleteX + 5, kSampleLoadSaveButtonY + 5);
    ASSERT_TRUE(plate.IsAsking());
    Press(plate, kEnter);
    EXPECT_FALSE(std::filesystem::exists("savegames/only"));
    EXPECT_EQ(plate.List()->Count(), 0);
}

TEST_F(LoadSavePlateTest, ALongListScrollsUnderTheWheel)
{
    const int count = 17;
    for (int i = 0; i < count; ++i) {
        const std::string folder = "savegames/s" + std::to_string(100 + i);
        WriteLoadSaveQuickInfo(folder, "S", 0, 0, 0);
        // The seconds run from -17 for s100 to -1 for s116, so the number in the name rises from
        // the oldest save to the newest.
        SetLoadSaveTime(folder, i - count);
    }
    CLoadSavePlate plate(kLoadSaveLoad);
    ASSERT_EQ(plate.List()->Count(), count);
    ClickRow(plate, 0);
    EXPECT_EQ(plate.ChosenName(), "s100") << "the oldest at the top";
    // In the layout "savegame_list" names the scroll bar control that the list is shown in, so the
    // scroll position is read from it.
    auto* bar = Control<CBMScrollBarControl>(plate, "savegame_list");
    ASSERT_NE(bar, nullptr);
    plate.Body()->Paint();
    EXPECT_GT(bar->MaxScroll(), 0) << "more rows than the view shows";
    // The wheel scrolls what lies under the pointer, so the pointer is put on the list first.
    plate.MouseMove(kSampleLoadSaveListX + 4, kSampleLoadSaveListY + 4);
    // A step of -1 scrolls down. The limit of 200 steps ends the loop if the list does not move,
    // and the check after it then fails instead of the test hanging.
    for (int i = 0; i < 200 && bar->ScrollOffset() < bar->MaxScroll(); ++i)
        plate.MouseWheel(-1);
    EXPECT_EQ(bar->ScrollOffset(), bar->MaxScroll());
    const int pitch = plate.List()->RowPitch();
    // Rounded up to the first row that is fully visible, and used only in the failure text. With
    // an offset of 50 and a pitch of 20 it is 69 / 20 = 3, while the press 2 pixels down lands on
    // row 52 / 20 = 2, which is cut off at the top.
    const int firstShown = (bar->ScrollOffset() + pitch - 1) / pitch;
    ClickRow(plate, 0);
    // The press lands on the row at the view's top.
    const int row = (bar->ScrollOffset() + 2) / pitch;
    EXPECT_EQ(plate.ChosenName(), "s" + std::to_string(100 + row)) << firstShown;
    EXPECT_NE(plate.ChosenName(), "s100");
}

TEST_F(LoadSavePlateTest, QuickInfoSizesAreCheckedAgainstTheFile)
{
    struct Case {
        const char* what;
        int32_t width, height;
        size_t pixelBytes;
        bool read;
    };
    // Pixels take 2 bytes, so 4 by 3 needs 24 and a file with 23 is refused. The huge height asks
    // for 4 * 1048576 * 2 = 8388608 bytes with only 24 present. A picture of size 0 needs none, so
    // the texts alone make a readable file.
    const Case cases[] = {
        {"whole", 4, 3, 24, true},
        {"pixels cut short", 4, 3, 23, false},
        {"negative width", -4, 3, 24, false},
        {"huge height", 4, 1 << 20, 24, false},
        {"no picture", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLoadSaveQuickInfo("savegames/q", "Q", c.width, c.height, c.pixelBytes);
        TQuickInfoDetails details;
        EXPECT_EQ(ReadQuickInfoDetails("savegames/q/quickinfo.000", details), c.read);
        // A refused file leaves the player empty even though its name is intact in the file, so a
        // caller does not get half of the details.
        EXPECT_EQ(details.player, c.read ? "Q" : "");
    }
    TQuickInfoDetails details;
    EXPECT_FALSE(ReadQuickInfoDetails("savegames/none/quickinfo.000", details));
    // 100 zero bytes end inside the 204 bytes of the header, before a picture size could even
    // matter.
    WriteBinaryFile("savegames/q/quickinfo.000", Bytes(100, 0));
    EXPECT_FALSE(ReadQuickInfoDetails("savegames/q/quickinfo.000", details)) << "shorter than the texts";
}

TEST_F(LoadSavePlateTest, FolderNamesAndTheFreeSpaceText)
{
    // Two dots in a row are refused wherever they stand, as in "up..down", while the single dot of
    // "a.b" is accepted. Separators, colons, control characters and the empty name are refused
    // too.
    for (const char* bad : {"", "..", "a/b", "a\\b", "c:", "x\x01y", "up..down"})
        EXPECT_FALSE(IsUsableSaveFolderName(bad)) << bad;
    for (const char* good : {"s1", "my game", "a.b"})
        EXPECT_TRUE(IsUsableSaveFolderName(good)) << good;
    // The amount is given in megabytes and shown in gigabytes from 1024 on: 1536 / 1024 is 1.50,
    // and 900 stays as it is. With false as the first argument the number is not used.
    EXPECT_EQ(FreeSpaceText(true, 1536), "1.50 GB");
    EXPECT_EQ(FreeSpaceText(true, 900), "900.00 MB");
    EXPECT_EQ(FreeSpaceText(true, 1024), "1.00 GB");
    EXPECT_EQ(FreeSpaceText(false, 0), "free: unknown");
}

} // namespace
