// The cube, camera and property editors as the editor shell makes them from
// its module table over the sample's editor data: module 4 by id, the
// camera and property editors by their "Mode" commands, each with its mode
// text, checked item and "Extra" commands, gone again with keypad 0.
#include "EditorBarsFixture.h"

#include "editor/CameraEditor.h"
#include "editor/CommandBar.h"
#include "editor/CubeEditor.h"
#include "editor/EditorShell.h"
#include "editor/PropertyEditor.h"
#include "editor/StateBar.h"
#include "core/ShellState.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Group id under which Checked finds the mode items in the command bar's tree.
constexpr int32_t kModeMenu = 1004;

// Each test gets a fresh shell over newly written sample data. The bars come from the base
// fixture, whose destructor runs after this one's, so they are still there while the shell is
// destroyed.
class PaletteModulesShellTest : public EditorBarsFixture {
protected:
    PaletteModulesShellTest()
    {
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorData(".") && WriteSampleEditorLayouts("."));
        m_shell = std::make_unique<CEditorShell>();
        // The global only borrows the shell; m_shell owns it.
        g_EditorShell = m_shell.get();
    }
    ~PaletteModulesShellTest() override
    {
        // The shell goes while g_EditorShell still points at it, so code run by its destructor can
        // reach it there. The global is cleared afterwards and never left dangling for the next
        // test.
        m_shell.reset();
        g_EditorShell = nullptr;
    }
    // Gives the texts in menu order, blank items as empty strings, so a comparison also fixes
    // where the blanks stand. A missing group gives an empty list, as does a group without items.
    std::vector<std::string> ExtraItems() const
    {
        std::vector<std::string> texts;
        const CCommandMenu* extra = g_CommandBar->Root()->FindGroup(kCommandGroupExtra);
        for (int i = 0; extra && i < extra->Count(); ++i)
            texts.push_back(extra->Item(i).text);
        return texts;
    }
    // False for a missing menu or item as well as for an unchecked one.
    bool Checked(int32_t id) const
    {
        const CCommandMenu* modes = g_CommandBar->Root()->FindGroup(kModeMenu);
        const CCommandMenuItem* item = modes ? modes->FindItem(id) : nullptr;
        return item && item->checked;
    }

    std::unique_ptr<CEditorShell> m_shell;
};

TEST_F(PaletteModulesShellTest, ModuleFourIsTheCubeEditorOnTheSamplesCubeList)
{
    m_shell->SetModule(4);
    auto* cubes = dynamic_cast<CCubeEditor*>(m_shell->GetModule());
    ASSERT_NE(cubes, nullptr);
    ASSERT_TRUE(cubes->Loaded());
    EXPECT_EQ(cubes->Records().size(), 3u);
    EXPECT_EQ(cubes->Records()[0], (CubeListRecord{32, 48, 0, 0, 32}));
    // No cube is picked first, so the resize applies to record 0: its width goes from 32 to 34.
    cubes->ResizeCube(2, 0, 0);
    m_shell->SetModule(0);
    std::vector<CubeListRecord> written;
    ASSERT_TRUE(ReadCubeList(CubeListPath(), &written));
    EXPECT_EQ(written[0].width, 34) << "the change was written when the module went";
}

TEST_F(PaletteModulesShellTest, TheCameraAndPropertyEditorsComeFromTheirModeCommands)
{
    m_shell->OnCommand(4013);
    ASSERT_NE(dynamic_cast<CCameraEditor*>(m_shell->GetModule()), nullptr);
    EXPECT_EQ(m_shell->GetModuleId(), 13);
    EXPECT_TRUE(Checked(4013));
    EXPECT_EQ(ExtraItems(),
              (std::vector<std::string>{"New Movement", "Append Steps", "Delete Steps", "Move Steps", "",
                                        "Save movements"}));

    // Sent without going back to module 0, so the switch itself has to take the camera editor's
    // check mark away and replace its items.
    m_shell->OnCommand(4018);
    ASSERT_NE(dynamic_cast<CPropertyEditor*>(m_shell->GetModule()), nullptr);
    EXPECT_FALSE(Checked(4013)) << "the camera editor unchecked its item as it went";
    EXPECT_TRUE(Checked(4018));
    EXPECT_EQ(g_StateBar->Fields()->FindField("module_name")->text, "Property Editor");
    EXPECT_EQ(ExtraItems(), (std::vector<std::string>{"Generate Objects", "", "Reload Export List",
                                                      "Save Export List", "", "Export Properties", "",
                                                      "Save Parent Data"}));
    m_shell->SetModule(0);
    EXPECT_FALSE(Checked(4018));
    EXPECT_TRUE(ExtraItems().empty());
}

} // namespace
