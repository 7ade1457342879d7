// The property dialog with the program's wiring on the sample tree: the
// sample door, opened by its tile slot, gets another door number and a
// lock in its external record; a type's change saved from the dialog is
// what the game's object manager reads at the next start.
#include "shell/ShellTestSupport.h"

#include "core/Persist.h"
#include "editor/PropertyDialog.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "objects/ObjectManager.h"
#include "plates/PlateManager.h"
#include "shell/GameWiring.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleDoor.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The managers are reached through globals that only borrow: the unique_ptr members own the sample
// managers and the world, while the GUI and the plate manager are owned through their globals and
// deleted by hand.
class PropertyDialogWiring : public ShellTest {
protected:
    void SetUp() override
    {
        // The sample tree is placed before anything opens its files. A failure here skips the test
        // body, but TearDown still runs.
        ASSERT_TRUE(PlaceSampleTree("."));
        InstallGameWiring();
        DeletePersist();
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        m_sample = std::make_unique<TSampleWorldManagers>();
        g_ImageManager = m_sample->images.get();
        g_ObjectManager = m_sample->objects.get();
        m_world = std::make_unique<CWorld>(kWorldFile, 64, 64, m_sample->World());
        g_World = m_world.get();
        m_world->CenterOn(kSampleDoorX, kSampleDoorY);
        g_BMGui = new CBMGui(0);
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 12, 255, 255, 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        g_PlateManager = new CPlateManager;
    }
    // Takes things down in the reverse order of SetUp. Each borrowing global is cleared before its
    // owner is reset, so none is left pointing at a destroyed object.
    void TearDown() override
    {
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        g_World = nullptr;
        m_world.reset();
        g_ObjectManager = nullptr;
        g_ImageManager = nullptr;
        m_sample.reset();
        DeletePersist();
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
    }

    // Initialised when the fixture is constructed, which is before SetUp, so they hold the size
    // from before the 800 by 600 override.
    const int m_width = g_ScreenWidth;
    const int m_height = g_ScreenHeight;
    std::unique_ptr<TSampleWorldManagers> m_sample;
    std::unique_ptr<CWorld> m_world;
};

TEST_F(PropertyDialogWiring, TheSampleDoorGetsANewNumberAndATypeChangeIsSavedForTheGame)
{
    // Dividing by 64 turns world coordinates into cell coordinates. The slot is kept to show at
    // the end that the edit did not move the entry.
    const int32_t slot = m_world->FindSlotOfParent(kSampleDoorX / 64, kSampleDoorY / 64, kSampleDoorType);
    ASSERT_GE(slot, 0);
    auto* dialog = new CPropertyDialog(kSampleDoorX, kSampleDoorY, slot, nullptr, nullptr);
    OpenEditorWindow(dialog, kPropertyDialogWindowId);
    ASSERT_EQ(dialog->Mode(), EPropertyMode::kTemporaryInstance);
    // Kept in a local because the record is read back after the dialog has closed; the dialog
    // pointer is not used past Close.
    const int32_t external = dialog->ExternalIndex();
    ASSERT_NE(external, -1);
    EXPECT_EQ(dialog->Index(), kSampleDoorType);
    EXPECT_TRUE(dialog->IsChecked("sb_door"));
    dialog->SetNumber("sb_door_value", 5);
    dialog->SetChecked("sb_locked", true);
    dialog->Close();
    g_PlateManager->Update(0);

    ExternalObjectInfo record{};
    ASSERT_TRUE(m_sample->objects->ReadExternalRecord(external, &record));
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemDoor), 5);
    EXPECT_TRUE(HasSemantic(record.semantics, kSemLocked));
    EXPECT_EQ(record.parent, kSampleDoorType);
    EXPECT_EQ(m_world->FindSlotOfParent(kSampleDoorX / 64, kSampleDoorY / 64, kSampleDoorType), slot)
        << "the entry stays in its slot";

    // The barrel, heavier, saved for the next start.
    CPropertyDialog types(nullptr, nullptr, nullptr, false);
    types.GoToType(1);
    // Confirms that type 1 is the expected one before its weight is overwritten.
    ASSERT_EQ(types.GetText("object_name"), "Barrel");
    types.SetNumber("Weight", 31);
    ASSERT_TRUE(types.SaveParents());
    // A second manager loads the saved file afresh, so the checks below see what reached the disk
    // and not the sample manager's memory.
    CObjectManager next(kParentsFile, m_sample->images.get(), nullptr, nullptr);
    // An equal count shows that saving one change neither dropped nor added types.
    EXPECT_EQ(next.ParentCount(), m_sample->objects->ParentCount());
    EXPECT_EQ(next.Parent(1).weight, 31);
}

} // namespace
