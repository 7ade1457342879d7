/*
 * Sends command ids to a bare shell and checks what they leave behind: plates on the editor's
 * layer, the active module's id, or a WM_CLOSE in the message queue. The commands read shared
 * globals, so the tests set the map mode, the config and the map view and reset them afterwards.
 * The layer's plates are turned into short strings for the tables to compare, and the layer is
 * emptied between commands so that one result doesn't run into the next.
 */
#include "editor/EditorShell.h"

#include "editor/EditorBarsFixture.h"

#include "core/Config.h"
#include "core/ShellState.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/LookupWindows.h"
#include "editor/ShellCommands.h"
#include "plates/MessagePlate.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/MapManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A shell that made nothing: the commands work on the globals.
class CommandShell final : public CEditorShell {
public:
    CommandShell() : CEditorShell(TBare{}) {}
};

class EditorShellCommandsTest : public EditorBarsFixture {
protected:
    EditorShellCommandsTest()
    {
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
    }
    // The map manager is a global that outlives the test, so multi map mode must not leak into the
    // next one.
    ~EditorShellCommandsTest() override { g_MapManager.SetMultiMap(0); }

    // The plates the command put on the editor's layer, by what they are.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (int n = 0; n < g_PlateManager->PlateCount(kEditorPlateLayer); ++n) {
            CPlate* plate = g_PlateManager->PlateAt(kEditorPlateLayer, n);
            if (auto* message = dynamic_cast<CMessagePlate*>(plate))
                shown.push_back(std::string(message->HasButton(kEditorButtonCancel) ? "question: " : "message: ") +
                                message->Text());
            else if (dynamic_cast<CLookupWindow*>(plate))
                shown.push_back("lookup " + std::to_string(static_cast<CLookupWindow*>(plate)->ListType()));
            else if (dynamic_cast<CInputWindow*>(plate))
                shown.push_back("input");
        }
        return shown;
    }
    void Clear()
    {
        // Counting up works because a closed plate keeps its place in the layer until the update
        // below takes it off.
        for (int n = 0; n < g_PlateManager->PlateCount(kEditorPlateLayer); ++n)
            g_PlateManager->PlateAt(kEditorPlateLayer, n)->Close();
        g_PlateManager->Update(1);
    }

    // As a member of the derived fixture, the shell is made after the base fixture's set-up and
    // destroyed before its teardown.
    CommandShell m_shell;
};

TEST_F(EditorShellCommandsTest, CommandsShowTheirMessagesQuestionsAndWindows)
{
    struct Case {
        int32_t id;
        bool multiMap;
        const char* shown;
    };
    const Case cases[] = {
        {2005, false, "message: Trap editor not available in this version"},
        {2014, false, "message: Dungeon shroud generated"},
        {2002, true, "message: Cannot update inventories in multi map mode"},
        {2011, true, "message: Cannot generate books in multi map mode"},
        {2011, false, "question: Sure you want the book generation?"},
        {2009, false, "question: Sure you want to update the cubes??"},
        {2009, true, "question: Sure you want to update the cubes??"},
        {2010, false, "question: Sure you want to remove double objects?"},
        {2007, false, "question: Sure you want the monster generation?"},
        {2013, false, "question: Sure you want to update the parents with items.dat?"},
        {4007, false, "message: Your email explicitely said you couldn't edit eggs in single map mode. Well, guess "
                      "what, you can't :)"},
        {4007, true, "message: Tsk tsk tsk - Now what are you trying to do. Your egg editing flag is off. It should "
                     "be on ! Be a nice chap and go do it. Thank you ;)"},
        {4012, false, "message: No roof editing in single map mode!"},
        {4012, true, "message: You have to check out roofs.txt first!"},
        {4016, false, "message: Nope, can't do. Sorry! No bird editing in single map mode."},
        {4016, true, "message: You have to check out birds.000 first!"},
        {3015, false, "input"},
        {3016, false, "lookup 1"},
        {3017, false, "lookup 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_MapManager.SetMultiMap(c.multiMap ? 1 : 0);
        m_shell.OnCommand(c.id);
        // The whole list is compared, so a second plate opened by the same command fails the case
        // too.
        EXPECT_EQ(Shown(), (std::vector<std::string>{c.shown}));
        Clear();
    }
    // Commands that only start work, or belong to a module, show nothing.
    g_MapManager.SetMultiMap(0);
    // Nothing is cleared between these ids, so a plate shown by one of them would still be there
    // for the single check after the loop.
    for (const int32_t id : {3005, 3020, 1001, 2004, 3001, 3014, 5001})
        m_shell.OnCommand(id);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(EditorShellCommandsTest, EggsRoofsAndBirdsStartOnlyOnAWritableMultiMapWorld)
{
    std::filesystem::create_directories("editor");
    std::filesystem::create_directories("dat");
    std::ofstream("editor/view_prop.dat") << "";
    auto view = std::make_unique<CEditorMapView>(nullptr);
    // The view and the config are locals lent to the globals; the old pointers are kept to be put
    // back at the end.
    CEditorMapView* const oldView = std::exchange(g_EditorMapView, view.get());
    CConfig config;
    CConfig* const oldConfig = std::exchange(g_Config, &config);
    const std::string eggsSingleMap = "message: Your email explicitely said you couldn't edit eggs in single map "
                                      "mode. Well, guess what, you can't :)";
    struct Case {
        int32_t id;
        bool multiMap;
        bool eggEditing;
        bool dataFiles;
        std::string shown; // empty: the module starts
        int32_t module;
    };
    // The second row has no data files and still starts its module: eggs depend on the map mode
    // and the flag, while roofs and birds need their file in dat.
    const Case cases[] = {
        // Single-map mode wins over the egg editing flag.
        {4007, false, true, true, eggsSingleMap, kEditorModuleNone},
        {4007, true, true, false, "", 9},
        {4012, true, false, true, "", kEditorModuleRoofs},
        {4012, true, false, false, "message: You have to check out roofs.txt first!", kEditorModuleNone},
        {4016, true, false, true, "", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_MapManager.SetMultiMap(c.multiMap ? 1 : 0);
        config.eggEditing = c.eggEditing ? 1 : 0;
        // Both files are removed for each row, so a row without data files doesn't find those of
        // the row before.
        std::filesystem::remove("dat/roofs.txt");
        std::filesystem::remove("dat/birds.000");
        if (c.dataFiles) {
            std::ofstream("dat/roofs.txt") << "";
            std::ofstream("dat/birds.000") << "";
        }
        Clear();
        // Starting from no module makes the id checked below the work of this command, not a
        // leftover of the previous row.
        m_shell.SetModule(kEditorModuleNone);
        m_shell.OnCommand(c.id);
        EXPECT_EQ(Shown(), c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
        EXPECT_EQ(m_shell.GetModuleId(), c.module);
    }
    // The shell outlives this test's view and config, so its module is dropped while both still
    // exist and the globals still point at them.
    m_shell.SetModule(kEditorModuleNone);
    Clear();
    g_Config = oldConfig;
    g_EditorMapView = oldView;
}

TEST_F(EditorShellCommandsTest, ExitClosesTheMainWindowAsItsCloseBoxDoes)
{
    MSG message{};
    // Empties the queue first: a WM_CLOSE left from earlier, such as one posted by command 2004 in
    // another test, would spoil the check that 3999 posts none.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    m_shell.OnCommand(3999); // no command: the window stays
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
    m_shell.OnCommand(2004);
    // The filter lets only WM_CLOSE through. The assert stops the test if there is none, since the
    // window handle read next would mean nothing.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(message.hwnd, g_MainWindow);
}

TEST_F(EditorShellCommandsTest, AnsweringOkRunsTheJobAndCancelDoesNot)
{
    m_shell.OnCommand(2009);
    // The bare shell put no bars on the layer, so the question is the plate at index 0.
    auto* question = dynamic_cast<CMessagePlate*>(g_PlateManager->PlateAt(kEditorPlateLayer, 0));
    ASSERT_NE(question, nullptr);
    // Cancel closes the question only.
    question->KeyDown(27, 0);
    // Key 27 is Escape, which stands for Cancel; 13 further down is Return, which stands for Ok.
    // The plate gets both the press and the release, then an update that takes it off the layer.
    question->KeyUp(27, 0);
    g_PlateManager->Update(1);
    EXPECT_TRUE(Shown().empty());

    m_shell.OnCommand(2009);
    // The first question is gone after the update, so the pointer is fetched anew for the second.
    question = dynamic_cast<CMessagePlate*>(g_PlateManager->PlateAt(kEditorPlateLayer, 0));
    ASSERT_NE(question, nullptr);
    question->KeyDown(13, 0);
    question->KeyUp(13, 0);
    g_PlateManager->Update(1);
    // The job finds no cube info and says so. That message alone on the layer shows that Ok ran
    // the job and that the question closed.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"message: No original cube info present... can't do it!"}));
}

} // namespace
