// The editor shell over the editor's bars on a test GUI: the frame's mouse
// and key reach the plates first, then the one active module; modules are
// switched by id and keypad; a right drag scrolls with the square of the
// distance; a running capture keeps the module from drawing; the
// whole-world tile capture walks its tiles; the editor's messages and
// questions answer through their callbacks.
#include "EditorBarsFixture.h"
#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorMouse.h"
#include "editor/EditorServices.h"
#include "editor/EditorShell.h"
#include "editor/LookupWindows.h"
#include "editor/StateBar.h"
#include "editor/WorldCapture.h"
#include "core/ShellState.h"
#include "graphics/ImageManager.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "plates/EditorTextEdit.h"
#include "EditorMessages.h"
#include "support/ManagerTestSupport.h"
#include "world/ParentObject.h"
#include "plates/MessagePlate.h"
#include "gui/BMEditControl.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string>& ShellLog()
{
    static std::vector<std::string> log;
    return log;
}

class LoggingModule final : public CEditorModule {
public:
    explicit LoggingModule(CEditorMapView* view) : CEditorModule(view) {}
    ~LoggingModule() override { ShellLog().push_back("deleted"); }
    int OnCommand(int32_t id) override
    {
        ShellLog().push_back("command " + std::to_string(id));
        return 0;
    }
    void OnFrame() override { ShellLog().push_back("frame"); }
    bool OnKey(const EditorKeyRecord& key) override
    {
        ShellLog().push_back("key " + std::to_string(key.key));
        return false;
    }
    void OnMouse(const EditorMouseRecord& mouse) override
    {
        CEditorModule::OnMouse(mouse);
        records.push_back(mouse);
    }
    std::vector<EditorMouseRecord> records;
};

// The shell with a module of the test's own put in place.
class ProbedShell final : public CEditorShell {
public:
    LoggingModule* Install(int32_t id)
    {
        auto* module = new LoggingModule(View());
        m_module.reset(module);
        m_moduleId = id;
        return module;
    }
};

// A capture that never ends by itself.
class StepCapture final : public CWorldCapture {
public:
    bool IsDone() const override { return false; }
};

class EditorShellTest : public EditorBarsFixture {
protected:
    EditorShellTest()
    {
        // The rule file, the view properties and the scaled image lists.
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorData(".") && WriteSampleEditorLayouts("."));
        ShellLog().clear();
        const FatalResult fatal = CatchFatal([&] { m_shell = std::make_unique<ProbedShell>(); });
        EXPECT_FALSE(fatal.raised) << fatal.text;
        g_EditorShell = m_shell.get();
    }
    ~EditorShellTest() override
    {
        m_shell.reset();
        g_EditorShell = nullptr;
        delete g_WorldCapture;
        g_WorldCapture = nullptr;
        g_PendingKey = 0;
    }
    CEditorMouse& Mouse() { return *m_shell->Mouse(); }
    // One frame's input with the pointer at (x, y) and the buttons given.
    void Frame(int32_t x, int32_t y, bool left = false, bool right = false, int key = 0)
    {
        Mouse().m_x = x;
        Mouse().m_y = y;
        Mouse().m_leftDown = left;
        Mouse().m_rightDown = right;
        g_PendingKey = key;
        m_shell->UpdateInput();
        g_PendingKey = 0;
        m_shell->ClearMouseEvents();
    }
    std::string ModuleText() const { return g_StateBar->Fields()->FindField("module_name")->text; }

    std::unique_ptr<ProbedShell> m_shell;
};

// Over the state bar at the bottom of the 640 x 480 screen.
constexpr int32_t kOverPlateX = 300, kOverPlateY = 472;

TEST_F(EditorShellTest, TheStartMakesTheBarsAndThePlainModule)
{
    ASSERT_NE(g_StateBar, nullptr);
    ASSERT_NE(g_CommandBar, nullptr);
    ASSERT_NE(g_EditorMapView, nullptr);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 2);
    EXPECT_EQ(ModuleText(), "don't know what module");
    EXPECT_EQ(g_StateBar->Fields()->FindField("position")->text, "0 X 0");
    EXPECT_EQ(g_StateBar->Fields()->FindField("object_info")->text, "no object");
    ASSERT_NE(m_shell->GetModule(), nullptr);
    EXPECT_EQ(m_shell->GetModuleId(), kEditorModuleNone);
    // Keypad 0 keeps the plain module: its id is 0 already.
    Frame(100, 100, false, false, VK_NUMPAD0);
    ASSERT_NE(m_shell->GetModule(), nullptr);
    m_shell->OnFrame();
    EXPECT_EQ(ModuleText(), "undefined module");
    EXPECT_EQ(g_StateBar->Fields()->FindField("position")->text, "100 X 100");
}

TEST_F(EditorShellTest, ModulesSwitchByIdKeypadAndCommand)
{
    LoggingModule* module = m_shell->Install(5);
    // The active module again: kept, not made anew.
    m_shell->SetModule(5);
    EXPECT_EQ(m_shell->GetModule(), module);
    EXPECT_TRUE(ShellLog().empty());
    // Keypad 0 deletes it.
    Frame(100, 100, false, false, VK_NUMPAD0);
    EXPECT_EQ(m_shell->GetModule(), nullptr);
    EXPECT_EQ(m_shell->GetModuleId(), kEditorModuleNone);
    EXPECT_EQ(ShellLog(), std::vector<std::string>{"deleted"});
    EXPECT_EQ(ModuleText(), kNoModuleText);
    // A module by keypad and by command, and an id outside the table (no
    // module, and the bar says so).
    struct Case {
        const char* name;
        std::function<void()> select;
        int32_t id;
    } cases[] = {
        {"keypad 2", [&] { Frame(100, 100, false, false, VK_NUMPAD0 + 2); }, 2},
        {"keypad 3", [&] { Frame(100, 100, false, false, VK_NUMPAD0 + 3); }, 3},
        {"command 4003", [&] { m_shell->OnCommand(4003); }, 2},
        {"Mode, Wall Types", [&] { m_shell->OnCommand(4020); }, 3},
        {"Mode, Cubes", [&] { m_shell->OnCommand(4021); }, 4},
        {"id 20", [&] { m_shell->SetModule(20); }, kEditorModuleNone},
    };
    for (const Case& c : cases) {
        m_shell->Install(7);
        g_StateBar->SetText("module_name", "%s", "before");
        g_StateBar->SetText("object_info", "%s", "npc: Miller");
        c.select();
        EXPECT_EQ(m_shell->GetModuleId(), c.id) << c.name;
        EXPECT_NE(g_StateBar->Fields()->FindField("object_info")->text, "npc: Miller")
            << c.name << ": the owner module's text goes with it";
        EXPECT_EQ(m_shell->GetModule() != nullptr, c.id != kEditorModuleNone) << c.name;
        if (c.id == kEditorModuleNone)
            EXPECT_EQ(ModuleText(), kNoModuleText) << c.name;
        else
            EXPECT_NE(ModuleText(), "before") << c.name;
    }
    // The module table: the commands and keys of the modules.
    EXPECT_EQ(EditorModuleOfCommand(4002), 1);
    EXPECT_EQ(EditorModuleOfCommand(4004), 1);
    EXPECT_EQ(EditorModuleOfCommand(4019), 19);
    EXPECT_EQ(EditorModuleOfCommand(4015), kEditorModuleNone);
    // Other commands go to the active module.
    m_shell->Install(8);
    ShellLog().clear();
    m_shell->OnCommand(5001);
    EXPECT_EQ(ShellLog(), std::vector<std::string>{"command 5001"});
}

// Windows left on the editor's layer by no module (the object list's
// property dialogs, messages) use what the shell made, its scaled pictures
// among them: they go before it.
TEST_F(EditorShellTest, WindowsNoModuleOwnsGoWithTheShell)
{
    ShowEditorMessage("%s", "left open");
    AskEditorQuestion("and this?", nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 4);
    m_shell.reset();
    g_EditorShell = nullptr;
    EXPECT_EQ(g_PlateManager->FindPlate("MessagePlate", nullptr), nullptr);
    g_PlateManager->Update(0);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0) << "the bars went at the update";
}

TEST_F(EditorShellTest, AKeyOverAPlateReachesNeitherTheShellNorTheModule)
{
    m_shell->Install(5);
    ShellLog().clear();
    m_shell->SetViewOrigin(1000, 1000);
    Frame(kOverPlateX, kOverPlateY, false, false, VK_RIGHT);
    Frame(kOverPlateX, kOverPlateY, false, false, 'X');
    Frame(kOverPlateX, kOverPlateY, false, false, VK_NUMPAD0);
    EXPECT_EQ(m_shell->GetViewX(), 1000);
    EXPECT_NE(m_shell->GetModule(), nullptr);
    EXPECT_TRUE(ShellLog().empty());
    // Away from the plates: the arrows scroll by a tile and go no further;
    // the rest reaches the module, also a frame without a key.
    Frame(100, 100, false, false, VK_RIGHT);
    Frame(100, 100, false, false, VK_UP);
    EXPECT_EQ(m_shell->GetViewX(), 1064);
    EXPECT_EQ(m_shell->GetViewY(), 936);
    Frame(100, 100, false, false, 'X');
    Frame(100, 100);
    EXPECT_EQ(ShellLog(), (std::vector<std::string>{"key 88", "key 0"}));
}

// A window's text field that holds the keyboard focus takes the keys
// typed into it wherever the pointer is; the shell and the module get them
// again once the field lets go.
TEST_F(EditorShellTest, AKeyTypedIntoAFieldIsNotTheShellsWhereverThePointerIs)
{
    m_shell->Install(5);
    // Each case puts a window in front of the editor's layer and gives its
    // field the focus (or takes it).
    const struct {
        const char* name;
        std::function<std::function<void(bool)>()> open;
        int32_t x, y;
    } cases[] = {
        {"edit field",
         [] {
             auto* input = new CInputWindow(nullptr, nullptr, "Name");
             g_PlateManager->AddPlate(kEditorPlateLayer, input, 10, 10, 0);
             CBMEditControl* field = input->Find<CBMEditControl>("edit_field");
             EXPECT_NE(field, nullptr);
             return std::function<void(bool)>([field](bool on) { field->SetFocus(on ? 1 : 0); });
         },
         630, 300},
        {"text edit",
         [] {
             auto* panel = new CTextEditPanel(nullptr, nullptr, -1, 0);
             g_PlateManager->AddPlate(kEditorPlateLayer, panel, 10, 10, 0);
             return std::function<void(bool)>([panel](bool on) { panel->TextEdit()->m_active = on ? 1 : 0; });
         },
         630, 400},
        {"off the window",
         [] {
             auto* input = new CInputWindow(nullptr, nullptr, "Name");
             g_PlateManager->AddPlate(kEditorPlateLayer, input, 10, 10, 0);
             CBMEditControl* field = input->Find<CBMEditControl>("edit_field");
             return std::function<void(bool)>([field](bool on) { field->SetFocus(on ? 1 : 0); });
         },
         -50, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void(bool)> focus = c.open();
        ASSERT_FALSE(g_PlateManager->IsOverPlate(c.x, c.y));
        m_shell->SetViewOrigin(1000, 1000);
        ShellLog().clear();
        focus(true);
        Frame(c.x, c.y, false, false, 'R');
        Frame(c.x, c.y, false, false, VK_RIGHT);
        Frame(c.x, c.y, false, false, VK_NUMPAD0);
        EXPECT_TRUE(ShellLog().empty());
        EXPECT_EQ(m_shell->GetViewX(), 1000);
        EXPECT_NE(m_shell->GetModule(), nullptr);
        // No window shows while a capture runs: Escape ends it.
        g_WorldCapture = new StepCapture;
        Frame(c.x, c.y, false, false, VK_ESCAPE);
        EXPECT_EQ(g_WorldCapture, nullptr);
        ShellLog().clear();
        focus(false);
        Frame(c.x, c.y, false, false, 'R');
        EXPECT_EQ(ShellLog(), std::vector<std::string>{"key 82"});
    }
}

TEST_F(EditorShellTest, ARightDragScrollsWithTheSquareOfTheDistance)
{
    LoggingModule* module = m_shell->Install(5);
    m_shell->SetViewOrigin(2000, 2000);
    Frame(300, 200, false, true);
    ASSERT_TRUE(m_shell->RightDrag());
    EXPECT_TRUE(module->records.back().rightPressed);
    EXPECT_TRUE(module->records.back().rightDown);
    struct Case {
        int32_t x, y, dx, dy;
    } cases[] = {
        {260, 200, -20, 0}, // 40 left: 1600 / 80
        {308, 192, 0, 0},   // 8 away: 64 / 80 is 0
        {310, 100, 1, -125},
    };
    for (const Case& c : cases) {
        const int32_t x = m_shell->GetViewX(), y = m_shell->GetViewY();
        Frame(c.x, c.y, false, true);
        EXPECT_EQ(m_shell->GetViewX() - x, c.dx) << c.x << "," << c.y;
        EXPECT_EQ(m_shell->GetViewY() - y, c.dy) << c.x << "," << c.y;
    }
    Frame(310, 100);
    EXPECT_FALSE(m_shell->RightDrag());
    EXPECT_TRUE(module->records.back().rightReleased);
    EXPECT_FALSE(module->records.back().rightDown);
}

TEST_F(EditorShellTest, LeftPressesCountOnlyWhenTheyBeginOutsideThePlates)
{
    LoggingModule* module = m_shell->Install(5);
    auto last = [&] { return module->records.back(); };
    // Begun over a plate and ended outside: neither press nor release (the
    // state bar pressed is dragged along).
    Frame(kOverPlateX, kOverPlateY);
    Frame(kOverPlateX, kOverPlateY, true);
    Frame(200, 300, true);
    Frame(200, 300);
    Frame(200, 300);
    for (const EditorMouseRecord& record : module->records) {
        EXPECT_FALSE(record.leftPressed);
        EXPECT_FALSE(record.leftReleased);
        EXPECT_FALSE(record.leftDown);
    }
    // Begun outside: press, held, release; the cell under the pointer.
    // The pointer first rests outside the plates, which ends the press that
    // began over one.
    m_shell->SetViewOrigin(640, 0);
    Frame(130, 70);
    Frame(130, 70, true);
    EXPECT_TRUE(last().leftPressed);
    EXPECT_TRUE(last().leftDown);
    EXPECT_EQ(last().cellX, (640 + 130) / 64);
    EXPECT_EQ(last().cellY, 1);
    Frame(131, 70, true);
    EXPECT_FALSE(last().leftPressed);
    EXPECT_TRUE(last().leftDown);
    Frame(131, 70);
    EXPECT_TRUE(last().leftReleased);
    EXPECT_FALSE(last().leftDown);
    EXPECT_EQ(module->MouseX(), 131);
}

TEST_F(EditorShellTest, ARunningCaptureKeepsTheModuleFromDrawingAndEscapeEndsIt)
{
    m_shell->Install(5);
    ShellLog().clear();
    m_shell->OnFrame();
    EXPECT_EQ(ShellLog(), std::vector<std::string>{"frame"});
    g_WorldCapture = new StepCapture;
    ShellLog().clear();
    m_shell->OnFrame();
    m_shell->UpdateCapture();
    EXPECT_TRUE(ShellLog().empty());
    EXPECT_NE(g_WorldCapture, nullptr) << "not done: it goes on";
    Frame(100, 100, false, false, VK_ESCAPE);
    EXPECT_EQ(g_WorldCapture, nullptr);
    EXPECT_EQ(ShellLog(), std::vector<std::string>{"key 27"}) << "Escape goes on to the module";
}

// Escape ends the whole series: the next screenshot of any kind does not
// take up the tiles that were left.
TEST_F(EditorShellTest, EscapeEndsTheWholeWorldTileCaptureSeries)
{
    WriteTextFile("capture", "a file where the folder should be");
    m_shell->StartTileCapture();
    m_shell->UpdateCapture();
    ASSERT_EQ(m_shell->TileCaptureX(), 0x800);
    ASSERT_NE(g_WorldCapture, nullptr);
    Frame(100, 100, false, false, VK_ESCAPE);
    EXPECT_EQ(g_WorldCapture, nullptr);
    EXPECT_EQ(m_shell->TileCaptureX(), -1);
    EXPECT_EQ(m_shell->TileCaptureY(), -1);
    // A capture that never started is done at once.
    g_WorldCapture = new CWorldCapture;
    m_shell->UpdateCapture();
    EXPECT_EQ(g_WorldCapture, nullptr);
    EXPECT_EQ(m_shell->TileCaptureX(), -1);
}

// A capture that is done at its first frame: its picture was written, or not.
class DoneCapture final : public CWorldCapture {
public:
    explicit DoneCapture(bool written) : m_picture(written) {}
    bool IsDone() const override { return true; }
    bool Written() const override { return m_picture; }

private:
    bool m_picture;
};

// When a capture ends, is stopped or fails, the view goes back where it
// was before it and a message says what became of the picture; the state
// bar's world point follows the pointer again, also without a module.
TEST_F(EditorShellTest, AnEndedCaptureReturnsTheViewAndSaysWhatWasWritten)
{
    DeleteEditorMessages();
    m_shell->Install(5);
    Frame(100, 100, false, false, VK_NUMPAD0);
    ASSERT_EQ(m_shell->GetModule(), nullptr);
    m_shell->SetViewOrigin(3000, 4000);
    Frame(100, 100, false, false, 'B');
    ASSERT_NE(g_WorldCapture, nullptr);
    m_shell->UpdateCapture();
    EXPECT_NE(m_shell->GetViewX(), 3000) << "the capture moves the view";
    // The bars are not drawn while a capture runs: Escape over the state
    // bar stops it too.
    Frame(kOverPlateX, kOverPlateY, false, false, VK_ESCAPE);
    EXPECT_EQ(g_WorldCapture, nullptr);
    EXPECT_EQ(m_shell->GetViewX(), 3000);
    EXPECT_EQ(m_shell->GetViewY(), 4000);
    EXPECT_EQ(EditorMessageTexts(),
              std::vector<std::string>{"Capture stopped: capture\\big_shot.png was not written."});
    DeleteEditorMessages();
    Frame(150, 120);
    EXPECT_EQ(g_StateBar->Fields()->FindField("position")->text, "3150 X 4120");

    const struct {
        bool written;
        const char* message;
    } cases[] = {
        {true, "Capture written: capture\\upper_shot_lq.png"},
        {false, "Capture failed: capture\\upper_shot_lq.png could not be written."},
    };
    for (const auto& c : cases) {
        m_shell->SetViewOrigin(1000, 2000);
        m_shell->CaptureStarting("capture\\upper_shot_lq.png");
        g_EditorMapView->SetOrigin(0, 0);
        g_WorldCapture = new DoneCapture(c.written);
        m_shell->UpdateCapture();
        EXPECT_EQ(g_WorldCapture, nullptr);
        EXPECT_EQ(m_shell->GetViewX(), 1000);
        EXPECT_EQ(m_shell->GetViewY(), 2000);
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{c.message});
        DeleteEditorMessages();
    }

    // The whole-world series says so once, at its end or when stopped. No
    // tile's picture can be made.
    std::filesystem::remove_all("capture");
    WriteTextFile("capture", "a file where the folder should be");
    m_shell->SetViewOrigin(500, 600);
    m_shell->StartTileCapture();
    m_shell->UpdateCapture();
    EXPECT_TRUE(EditorMessageTexts().empty());
    Frame(kOverPlateX, kOverPlateY, false, false, VK_ESCAPE);
    EXPECT_EQ(m_shell->TileCaptureX(), -1);
    EXPECT_EQ(m_shell->GetViewX(), 500);
    EXPECT_EQ(m_shell->GetViewY(), 600);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{
                                        "Capture stopped: capture\\kel_world_01_00.png and the tiles after it were not written."});
    DeleteEditorMessages();
}

TEST_F(EditorShellTest, TheWholeWorldTileCaptureWalksSixteenBy32Tiles)
{
    std::vector<std::pair<int32_t, int32_t>> tiles;
    // No tile's picture can be made, so each capture is done at once.
    WriteTextFile("capture", "a file where the folder should be");
    m_shell->StartTileCapture();
    while (m_shell->TileCaptureX() != -1 && tiles.size() < 1000) {
        tiles.emplace_back(m_shell->TileCaptureX(), m_shell->TileCaptureY());
        m_shell->UpdateCapture();
    }
    ASSERT_EQ(tiles.size(), 16u * 32u);
    EXPECT_EQ(tiles[1], std::make_pair(0x800, 0));
    EXPECT_EQ(tiles[15], std::make_pair(0x7800, 0));
    EXPECT_EQ(tiles[16], std::make_pair(0, 0x800));
    EXPECT_EQ(tiles.back(), std::make_pair(0x7800, 0xF800));
    EXPECT_EQ(m_shell->TileCaptureY(), -1);
    EXPECT_EQ(g_WorldCapture, nullptr);
}

struct QuestionAnswers {
    std::string log;
};

void NoteQuestionAnswer(void* data, int32_t value, intptr_t)
{
    static_cast<QuestionAnswers*>(data)->log += "ok" + std::to_string(value) + " ";
}

// A click on the button of the index of the editor's message plate.
void ClickEditorButton(int index)
{
    auto* plate = dynamic_cast<CMessagePlate*>(g_PlateManager->FindPlate("MessagePlate", nullptr));
    ASSERT_NE(plate, nullptr);
    const int x = plate->PictureX(kEditorMessageX) + plate->ButtonX(index) + 20;
    const int y = plate->PictureY(kEditorMessageY) + plate->m_height - 45 + 10;
    g_PlateManager->MouseMove(x, y);
    g_PlateManager->MouseDown(0, x, y);
    g_PlateManager->MouseUp(0, 0, x, y);
    g_PlateManager->Update(0);
}

// The message plate's button pictures.
void AddMessagePictures(CImageManager& images)
{
    for (int image = 0; image <= 302; ++image) {
        const bool button = (image >= 197 && image <= 199) || image >= 300;
        CPicture picture(button ? 60 : 1, button ? 30 : 1);
        picture.FillRect(0, 0, picture.Width(), picture.Height(), Rgb565(200, 200, 200));
        TSprite* sprite = picture.ToSprite();
        images.AddImage(sprite, kMessageImageList, nullptr, -1);
        FreeSprite(&sprite);
    }
}

// 'O' rewrites the object types, master data, only when the question is
// answered with Ok.
TEST_F(EditorShellTest, OAsksBeforeItRewritesTheObjectTypes)
{
    AddMessagePictures(*m_images);
    std::filesystem::create_directories("static");
    std::filesystem::create_directories("dynamic");
    WriteTextFile("dynamic/objects.000", "");
    {
        FILE* file = GameFopen("static\\objects.000", "wb");
        ASSERT_NE(file, nullptr);
        const CParentObject types[3] = {NewParentRecord(0), NewParentRecord(1), NewParentRecord(2)};
        ASSERT_TRUE(WriteParentRecords(file, types, 3));
        std::fclose(file);
    }
    const std::unique_ptr<CImageManager> objectImages = ImagesWithCounts({3});
    CObjectManager objects(kParentsFile, objectImages.get(), nullptr, nullptr);
    CObjectManager* const oldObjects = std::exchange(g_ObjectManager, &objects);
    objects.Parent(1).weight = 77;
    const Bytes before = ReadBinaryFile("static/objects.000");
    // 'O' needs no module: one is chosen and left.
    m_shell->Install(5);
    Frame(100, 100, false, false, VK_NUMPAD0);
    ASSERT_EQ(m_shell->GetModule(), nullptr);
    Frame(100, 100, false, false, 'O');
    ASSERT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 3) << "the bars and the question";
    auto* question = dynamic_cast<CMessagePlate*>(g_PlateManager->FindPlate("MessagePlate", nullptr));
    ASSERT_NE(question, nullptr);
    EXPECT_STREQ(question->Text(), "Sure you want to rewrite static\\objects.000?");
    EXPECT_TRUE(question->HasButton(kEditorButtonCancel));
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), before) << "nothing before the answer";
    ClickEditorButton(kEditorButtonCancel);
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), before) << "Cancel writes nothing";
    Frame(100, 100, false, false, 'O');
    ClickEditorButton(kEditorButtonOk);
    const Bytes after = ReadBinaryFile("static/objects.000");
    ASSERT_EQ(after.size(), 3u * kParentRecordSize);
    EXPECT_EQ(ReadParentRecord(after.data() + kParentRecordSize).weight, 77);
    g_ObjectManager = oldObjects;
}

class EditorMessageTest : public EditorBarsFixture {
protected:
    void SetUp() override { AddMessagePictures(*m_images); }
};

TEST_F(EditorMessageTest, MessagesAndQuestionsAnswerThroughTheirCallbacks)
{
    ShowEditorMessage("%d objects in %s", 12, "the world");
    ASSERT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 1);
    auto* message = dynamic_cast<CMessagePlate*>(g_PlateManager->PlateAt(kEditorPlateLayer, 0));
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->Text(), "12 objects in the world");
    EXPECT_TRUE(message->HasButton(kEditorButtonOk));
    ClickEditorButton(kEditorButtonOk);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0) << "Ok closes it";

    // A question: its text as it is, Ok answers, Cancel only closes.
    QuestionAnswers answers;
    AskEditorQuestion("Rewrite 100% of it?", NoteQuestionAnswer, &answers, nullptr, nullptr);
    auto* question = dynamic_cast<CMessagePlate*>(g_PlateManager->PlateAt(kEditorPlateLayer, 0));
    ASSERT_NE(question, nullptr);
    EXPECT_STREQ(question->Text(), "Rewrite 100% of it?");
    EXPECT_TRUE(question->HasButton(kEditorButtonCancel));
    ClickEditorButton(kEditorButtonOk);
    EXPECT_EQ(answers.log, "ok2 ");
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0);
    AskEditorQuestion("Again?", NoteQuestionAnswer, &answers, nullptr, nullptr);
    ClickEditorButton(kEditorButtonCancel);
    EXPECT_EQ(answers.log, "ok2 ") << "Cancel without a callback answers nothing";
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0);
}

TEST_F(EditorMessageTest, TheWindowStateFileAndTheWritableTest)
{
    ASSERT_TRUE(GameMakeFolder("editor"));
    g_EditorPersist = {};
    // Missing: nothing changes and nothing is told.
    LoadEditorPersist();
    EXPECT_EQ(g_EditorPersist.paletteOpen, 0);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0);
    EXPECT_FALSE(IsFileWritable(kEditorPersistFile));
    g_EditorPersist = {1, 1};
    SaveEditorPersist();
    EXPECT_TRUE(IsFileWritable(kEditorPersistFile));
    g_EditorPersist = {};
    LoadEditorPersist();
    EXPECT_EQ(g_EditorPersist.paletteOpen, 1);
    EXPECT_EQ(g_EditorPersist.overviewOpen, 1);
    const std::string path = MapGamePath(kEditorPersistFile);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(IsFileWritable(kEditorPersistFile)) << "read-only";
    // A file that cannot be read is told about and kept.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        GTEST_SKIP() << "this user reads any file";
    }
    g_EditorPersist = {};
    LoadEditorPersist();
    EXPECT_TRUE(GameFileExists(kEditorPersistFile)) << "never deleted";
    EXPECT_EQ(g_EditorPersist.paletteOpen, 0);
    ASSERT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 1);
    auto* message = dynamic_cast<CMessagePlate*>(g_PlateManager->PlateAt(kEditorPlateLayer, 0));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message->Text()).rfind("Can't read editor\\ed_persist.bin: ", 0), 0u) << message->Text();
    chmod(path.c_str(), 0644);
}

} // namespace
