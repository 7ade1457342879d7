// The editor's windows as the edit mode opens them: F4 puts the object
// property form over the picked object and stores what OK changed, F3 the
// tool box whose buttons switch to tiles or open the general commands
// window (once), and 'K' checks the picked object's meta object. The
// windows wait in nested frames, here a hook that works the window in front
// and updates the plates until it has gone.
#include "shell/EditMode.h"

#include "world/WorldTestSupport.h"

#include "core/ShellState.h"
#include "editor/EdgeRules.h"
#include "editor/EditDialogPlate.h"
#include "editor/EditorData.h"
#include "editor/MetaObject.h"
#include "editor/OlderEditorWindows.h"
#include "gui/BMChooserControl.h"
#include "gui/BMGui.h"
#include "gui/BMStringEditControl.h"
#include "plates/PlateManager.h"
#include "platform/win32/GamePath.h"
#include "shell/Mouse.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/ExternalObjectInfo.h"
#include "world/ObjectInstance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kEwViewX = 1024;
constexpr int32_t kEwViewY = 1024;

// What the nested frames do with the window in front of the editor's layer.
std::function<void(CPlate*)>& WindowScript()
{
    static std::function<void(CPlate*)> script;
    return script;
}

std::vector<std::string>& SeenWindows()
{
    static std::vector<std::string> seen;
    return seen;
}

void RunScriptedFrames(bool (*finished)(void*), void* data)
{
    const int count = g_PlateManager->PlateCount(kEditorPlateLayer);
    CPlate* front = count > 0 ? g_PlateManager->PlateAt(kEditorPlateLayer, 0) : nullptr;
    if (front) {
        SeenWindows().push_back(front->Name() ? front->Name() : "");
        if (WindowScript())
            WindowScript()(front);
    }
    for (int frame = 0; frame < 4 && !finished(data); ++frame)
        g_PlateManager->Update(0);
}

void PressButton(CPlate* plate, const char* name)
{
    auto* window = dynamic_cast<CEditorWindow*>(plate);
    ASSERT_NE(window, nullptr) << name;
    CBMControl* button = window->FindControl(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_NE(button->Callback(), nullptr) << name;
    // The test's layouts have no pictures, so the button is clicked through
    // its callback.
    button->Callback()(button->CallbackData(), button->CallbackArgument(), button->CallbackValue());
}

class EditModeWindowsTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_savedWidth = std::exchange(g_ScreenWidth, 640);
        m_savedHeight = std::exchange(g_ScreenHeight, 480);
        TileMap tiles;
        tiles[{18, 18}] = Tile({Entry(0, 0, 0, 0, kBlock, kEntryDeleted)}, 1);
        WriteWorld(kWorldFile, tiles);
        g_World = &OpenWorld();
        AddObject(kBlock, 18 * 64 + 8, 18 * 64 + 40);
        g_ObjectManager = m_objects.get();
        g_ImageManager = m_images.get();
        g_World->CenterOn(kEwViewX, kEwViewY);
        g_Mouse = new CMouse(nullptr);
        std::filesystem::create_directories("bmg");
        ASSERT_TRUE(WriteSampleEditorLayouts("."));
        g_BMGui = new CBMGui(0);
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 9, 255, 255, 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        g_PlateManager = new CPlateManager;
        g_EditDialogHooks.runModalFrames = RunScriptedFrames;
        WindowScript() = nullptr;
        SeenWindows().clear();
        m_mode = std::make_unique<CEditMode>();
        m_mode->SetView(kEwViewX, kEwViewY);
        m_mode->SetPickedObject(0);
    }
    void TearDown() override
    {
        m_mode.reset();
        WindowScript() = nullptr;
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        delete g_Mouse;
        g_Mouse = nullptr;
        g_World = nullptr;
        g_ObjectManager = nullptr;
        g_ImageManager = nullptr;
        g_ScreenWidth = m_savedWidth;
        g_ScreenHeight = m_savedHeight;
        WorldTest::TearDown();
    }

    void Press(int key)
    {
        g_PendingKey = key;
        g_PlayedKeyHeld = key;
        m_mode->HandleKeys();
        g_PendingKey = 0;
        g_PlayedKeyHeld = 0;
    }

    CObjectInstance* Picked() const { return g_ObjectManager->Instance(0); }

    std::unique_ptr<CEditMode> m_mode;
    CHookSnapshot m_hooks;
    int m_savedWidth = 0;
    int m_savedHeight = 0;
};

TEST_F(EditModeWindowsTest, TheObjectPropertyFormStoresWhatOkChanged)
{
    // Close changes nothing.
    WindowScript() = [](CPlate* plate) { PressButton(plate, "close_button"); };
    Press(VK_F4);
    EXPECT_EQ(SeenWindows(), std::vector<std::string>{kObjectPropertyLayout});
    EXPECT_FALSE(HasSemantic(Picked()->semantics, kSemKey));

    // OK stores the object's key and the type's shadow flag.
    const int32_t flags = g_ObjectManager->Parent(kBlock).flags;
    WindowScript() = [](CPlate* plate) {
        auto* form = dynamic_cast<CObjectPropertyDialog*>(plate);
        ASSERT_NE(form, nullptr);
        form->Find<CBMChooserControl>("IsKey")->m_current = 1;
        form->Find<CBMStringEditControl>("KeyValue")->SetText("7");
        form->Find<CBMChooserControl>("HasShadow")->m_current = 1;
        PressButton(plate, "ok_button");
    };
    Press(VK_F4);
    ASSERT_TRUE(HasSemantic(Picked()->semantics, kSemKey));
    EXPECT_EQ(GetObjectSemantic(Picked()->semantics, kSemKey), 7);
    ExternalObjectInfo record{};
    ASSERT_TRUE(g_ObjectManager->ReadExternalRecord(Picked()->externalIndex, &record));
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemKey), 7) << "stored";
    EXPECT_EQ(g_ObjectManager->Parent(kBlock).flags, flags | 0x4);

    // Without a picked object, nothing opens.
    SeenWindows().clear();
    m_mode->SetPickedObject(-1);
    Press(VK_F4);
    EXPECT_TRUE(SeenWindows().empty());
}

TEST_F(EditModeWindowsTest, TheToolBoxSwitchesToTilesAndOpensTheCommandsWindowOnce)
{
    ASSERT_EQ(m_mode->Mode(), kEditModeObjects);
    WindowScript() = [](CPlate* plate) { PressButton(plate, "tool_1"); };
    Press(VK_F3);
    EXPECT_EQ(SeenWindows(), std::vector<std::string>{kEditorToolBoxLayout});
    EXPECT_EQ(m_mode->Mode(), kEditModeTiles);

    // The third button opens the commands window; while it is open, the
    // commands are not opened a second time.
    SeenWindows().clear();
    CEditMode* mode = m_mode.get();
    WindowScript() = [mode](CPlate* plate) {
        if (std::string(plate->Name()) == kEditorToolBoxLayout) {
            PressButton(plate, "tool_3");
            return;
        }
        mode->OpenGeneralCommands();
        plate->Close();
    };
    Press(VK_F3);
    EXPECT_EQ(SeenWindows(), (std::vector<std::string>{kEditorToolBoxLayout, kGeneralEditCommandsLayout}));
    // It went, so it opens again.
    SeenWindows().clear();
    WindowScript() = [](CPlate* plate) { plate->Close(); };
    m_mode->OpenGeneralCommands();
    EXPECT_EQ(SeenWindows(), std::vector<std::string>{kGeneralEditCommandsLayout});
}

TEST_F(EditModeWindowsTest, TheMetaCheckTellsWhetherThePickedObjectsMetaObjectIsWhole)
{
    ASSERT_TRUE(GameMakeFolder("editor"));
    const TEditorDataReaders saved = EditorDataReaders();
    EditorDataReaders() = TEditorDataReaders();
    InstallWallRuleReaders();
    const std::string block = std::to_string(kBlock);
    const std::string lamp = std::to_string(kLamp);
    const struct {
        const char* name;
        std::string rules;
        std::string text;
    } cases[] = {
        {"a pair of which one stands",
         "startdef metaobject NATURE pair\nobject " + block + " 0 0 0\nobject " + block + " 80 0 0\nenddef metaobject\n",
         "Meta check: object 0 stands in an incomplete meta object (pair)"},
        {"a single part",
         "startdef metaobject NATURE single\nobject " + block + " 0 0 0\nenddef metaobject\n",
         "Meta check: object 0 stands in a complete meta object"},
        {"no meta object of the type",
         "startdef metaobject NATURE lamps\nobject " + lamp + " 0 0 0\nenddef metaobject\n",
         "Meta check: object 0 is part of no meta object"},
    };
    for (const auto& c : cases) {
        WriteTextFile("editor/editor.dat", "startsection metaobjects\n" + c.rules + "endsection metaobjects\n");
        // Each edit mode reads the rules on its first check and frees them.
        m_mode = std::make_unique<CEditMode>();
        m_mode->SetView(kEwViewX, kEwViewY);
        m_mode->SetPickedObject(0);
        Press('K');
        EXPECT_EQ(m_mode->MetaCheckText(), c.text) << c.name;
        m_mode.reset();
        EXPECT_EQ(g_MetaObjectList, nullptr) << c.name;
    }
    EditorDataReaders() = saved;
}

} // namespace
