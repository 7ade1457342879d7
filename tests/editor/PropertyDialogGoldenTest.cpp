// The property dialog on the sample tree: its layout and pictures as the
// sample writes them, the sample's object types and pictures, drawn on the
// editor's plate layer through the headless render library and compared
// with golden/.
#include "SampleGuiFixture.h"
#include "support/RenderTestSupport.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"

#include "core/Hook.h"
#include "core/Persist.h"
#include "editor/EditorImageView.h"
#include "editor/PropertyDialog.h"
#include "graphics/GoldenPng.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMListControl.h"
#include "objects/ObjectManager.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Draws the property dialog for one type of the sample tree into a memory frame and compares that
// frame with a stored picture. Setup builds an object manager from the sample's type file and the
// base fixture's images and publishes it through the global pointer. The test then hands the
// dialog to the plate manager, so teardown has to delete the plate manager while the types still
// exist, and the base fixture goes last.
class PropertyDialogGolden : public SampleGuiFixture {
protected:
    PropertyDialogGolden() : SampleGuiFixture(12) {}
    void SetUp() override
    {
        SampleGuiFixture::SetUp();
        // A fatal assertion in the base setup returns from that function alone, so without this
        // check the setup would carry on with images that may not exist.
        if (HasFatalFailure())
            return;
        m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), nullptr, nullptr);
        g_ObjectManager = m_objects.get();
        // The remembered tab is static and outlives a dialog, so it is reset to keep the picture
        // independent of earlier tests.
        CPropertyDialog::SetRememberedTab(0);
    }
    void TearDown() override
    {
        // The dialog stores its controls into the types when it goes.
        delete g_PlateManager;
        g_PlateManager = nullptr;
        g_ObjectManager = nullptr;
        m_objects.reset();
        SampleGuiFixture::TearDown();
    }

    std::unique_ptr<CObjectManager> m_objects;
};

TEST_F(PropertyDialogGolden, TheSampleBarrelOnTheTypePage)
{
    ASSERT_GT(m_objects->ParentCount(), 1);
    auto* dialog = new CPropertyDialog(nullptr, nullptr, nullptr, false);
    ASSERT_NE(dialog->InnerPlate(), nullptr);
    dialog->GoToType(1);
    EXPECT_EQ(dialog->GetText("object_name"), "Barrel");
    ASSERT_NE(dialog->ImageView()->Slot(), -1) << "the barrel's picture";
    g_PlateManager->AddPlate(kEditorPlateLayer, dialog, 0, 0, 0);

    const std::vector<uint16_t> screen = DrawTestFrame(640, 480, [] {
        int depth = -1000;
        g_PlateManager->Draw(g_VorskedRenderer, &depth);
    });
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    EXPECT_EQ(screen[size_t(470 * 640 + 600)], Rgb565(16, 48, 16)) << "nothing below the dialog";
    int ink = 0;
    // The shift by 11 leaves the five red bits of a 565 pixel, 0 to 31, and 24 or more counts as
    // caption ink. More than 20 of the 120 by 18 pixels must pass, so a blank page fails here with
    // a clearer message than the picture comparison gives.
    for (int y = kSamplePropertyPageY; y < kSamplePropertyPageY + 18; ++y)
        for (int x = kSamplePropertyPageX; x < kSamplePropertyPageX + 120; ++x)
            ink += (screen[size_t(y * 640 + x)] >> 11) >= 24;
    EXPECT_GT(ink, 20) << "the first row's caption";
    EXPECT_TRUE(MatchesGolden("property_dialog.png", screen, 640, 480));
}

} // namespace
