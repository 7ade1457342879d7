// The edit mode's dialogs on the sample tree's layouts: every control of
// each dialog has its widget, the plate shows the model and hands it the
// clicks, a dialog waits in the frames of the modal hook until it closes,
// and a dialog whose layout is missing does not open.
#include "SampleGuiFixture.h"
#include "graphics/GoldenPng.h"

#include "editor/EditDialogPlate.h"
#include "editor/EditDialogs.h"
#include "editor/InventoryDialogModel.h"
#include "editor/InventoryListDialogModel.h"
#include "editor/LocationDialogModel.h"
#include "editor/RegionDialogModel.h"
#include "editor/SelectNpcDialogModel.h"
#include "editor/SemanticsDialogModel.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMStaticControl.h"
#include "plates/EditorListBox.h"
#include "tools/datawriters/SampleEditDialogLayouts.h"
#include "world/ObjectSemantics.h"
#include "world/LocationList.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests that click or press keys put their plate on kEditorPlateLayer and send the input through
// g_PlateManager, so the manager's own routing is part of what they check.
class EditDialogPlates : public SampleGuiFixture {
protected:
    EditDialogPlates() : SampleGuiFixture(9) {}

    // Sends a whole click with button 0: the move first, then press and release at the same point.
    // The closing Update lets the checks that follow see the state one frame later. The
    // coordinates are the screen's, so a caller adds the plate's position.
    static void Click(int x, int y)
    {
        g_PlateManager->MouseMove(x, y);
        g_PlateManager->MouseDown(0, x, y);
        g_PlateManager->MouseUp(0, 0, x, y);
        g_PlateManager->Update(0);
    }
};

TEST_F(EditDialogPlates, EveryControlOfEachDialogHasItsWidget)
{
    // The models get null records, since here the layouts are compared with the models' control
    // tables and no data is needed.
    std::vector<std::unique_ptr<CEditDialogModel>> models;
    models.push_back(std::make_unique<CInventoryListDialogModel>(nullptr));
    models.push_back(std::make_unique<CInventoryDialogModel>(nullptr));
    models.push_back(std::make_unique<CSemanticsDialogModel>(0, nullptr, 0, nullptr));
    models.push_back(std::make_unique<CLocationDialogModel>(0, 0, nullptr));
    models.push_back(std::make_unique<CRegionDialogModel>(nullptr));
    models.push_back(std::make_unique<CSelectNpcDialogModel>(nullptr));
    for (const auto& model : models) {
        const char* name = model->TemplateName();
        model->Init();
        // The model is initialised before a plate is built on it, an order the other tests that
        // build a plate keep too. This plate stays off the manager and dies at the end of the
        // turn, before the models do.
        CEditDialogPlate plate(*model);
        ASSERT_TRUE(plate.HasLayout()) << name;
        EXPECT_NE(plate.FindControl("close_box"), nullptr) << name;
        for (const TEditDialogControlEntry& control : model->Controls()) {
            // A widget's name is a letter for its kind and the control's id: c for a check box, e
            // for an edit, b for a button, so edit 106 is looked for as "e106". Lists are fetched
            // by the bare id.
            const std::string id = std::to_string(control.id);
            switch (control.kind) {
            case EEditDialogControl::kCheckBox:
                EXPECT_NE(plate.Find<CBMCheckBoxControl>(("c" + id).c_str()), nullptr) << name << " box " << id;
                break;
            case EEditDialogControl::kEdit:
                EXPECT_NE(plate.Find<CBMEditControl>(("e" + id).c_str()), nullptr) << name << " edit " << id;
                break;
            case EEditDialogControl::kList: EXPECT_NE(plate.List(control.id), nullptr) << name << " list " << id; break;
            case EEditDialogControl::kButton:
                EXPECT_NE(plate.FindControl(("b" + id).c_str()), nullptr) << name << " button " << id;
                break;
            }
        }
    }
}

TEST_F(EditDialogPlates, ThePlateShowsTheModelAndHandsItTheClicks)
{
    CRegionSet set;
    for (const char* name : {"Village", "Forest"}) {
        set.BeginRegion();
        set.AddPoint(0, 0);
        set.AddPoint(50, 0);
        set.AddPoint(50, 50);
        // FinishRegion gives the index of the region just closed, which SetName needs, so Village
        // becomes 0 and Forest 1.
        set.SetName(set.FinishRegion(), name);
    }
    // The click on OK is expected to leave dat/region.000, so its folder is made first.
    std::filesystem::create_directories("dat");
    CRegionDialogModel model(&set);
    model.Init();
    // Handed to the manager with no delete here, because closing the dialog takes the plate away.
    // The model is on the stack and outlives it.
    auto* plate = new CEditDialogPlate(model);
    ASSERT_TRUE(plate->HasLayout());
    g_PlateManager->AddPlate(kEditorPlateLayer, plate, 20, 30, 0);
    CEditorListBox* list = plate->List(kRegionDialogList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Item(1).text, "Forest");
    EXPECT_EQ(list->SelectedIndex(), 0);
    auto* title = plate->Find<CBMStaticControl>("title_control");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->Text(), "0:Village");

    // A selection moved in the list reaches the model (and the title).
    list->SelectValue(1);
    // SelectValue changes the list without a mouse event; the model and the title are checked only
    // after this Update has run.
    g_PlateManager->Update(0);
    EXPECT_EQ(model.Selection(kRegionDialogList), 1);
    EXPECT_STREQ(title->Text(), "1:Forest");

    // The typed name and a click on OK.
    plate->Find<CBMEditControl>("e106")->SetText("Moor");
    const int x = 20;
    const int y = 30;
    // One row pitch below the first button row, then 10 pixels further so that the point falls
    // inside the button and not on its edge.
    const int buttonY = kSampleEditDialogButtonY + kSampleEditDialogRowPitch + 10;
    Click(x + kSampleEditDialogButtonX[0] + 10, y + buttonY);
    EXPECT_EQ(set.At(1).name, "Moor");
    EXPECT_EQ(list->Item(1).text, "Moor");
    EXPECT_TRUE(std::filesystem::exists("dat/region.000"));

    // The close box ends the dialog with -1 and closes the plate.
    Click(x + 352 + 4, y + 4 + 4);
    // The click has taken the plate away, so list and title must not be used any more; the checks
    // read the model and the manager.
    EXPECT_TRUE(model.Ended());
    EXPECT_EQ(model.Result(), -1);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0);
}

TEST_F(EditDialogPlates, TheDeleteKeyLetGoOverTheLocationDialogFreesTheSelectedName)
{
    // The sample's story locations and one more.
    CLocationList list(kLocationStory, "dat\\location.000");
    const int32_t gate = list.Add(3, 4, "Gate");
    // An index above 0 shows that the new location came after others already in the list.
    ASSERT_GT(gate, 0);
    CLocationDialogModel model(0, 0, &list);
    model.Init();
    auto* plate = new CEditDialogPlate(model);
    ASSERT_TRUE(plate->HasLayout());
    g_PlateManager->AddPlate(kEditorPlateLayer, plate, 20, 30, 0);
    plate->List(kLocationDialogList)->SelectValue(gate);
    // Another key goes first and must leave the name alone, so the next check shows that the
    // delete key did the work.
    g_PlateManager->KeyUp('A', 0);
    EXPECT_TRUE(list.At(gate).named);
    g_PlateManager->KeyUp(kDeleteKey, 0);
    // Freeing clears the named flag but keeps the entry: the index stays valid and the row is
    // still there with an empty text.
    EXPECT_FALSE(list.At(gate).named);
    EXPECT_EQ(plate->List(kLocationDialogList)->Item(gate).text, "");
    EXPECT_FALSE(model.Ended());
    // The plate goes before its model.
    g_PlateManager->RemovePlate(kEditorPlateLayer, plate);
}

TEST_F(EditDialogPlates, TheSemanticsDialogOnScreen)
{
    ObjectSemantics semantics{};
    // The values differ in size: 300 does not fit in one byte, locked is given an explicit 0, and
    // 0xFFF0 is 65520, or -16 if taken as a signed 16-bit number.
    SetObjectSemantic(semantics, kSemSlot, 4);
    SetObjectSemantic(semantics, kSemKey, 300);
    SetObjectSemantic(semantics, kSemLocked, 0);
    SetObjectSemantic(semantics, kSemStrength, 0xFFF0);
    uint8_t block[kSemanticsBlockSize] = {};
    block[kSemanticsBlockAttributes] = 0x14;
    // The copy leaves out the ending zero, which the zero-filled block supplies; the same holds
    // for the text below.
    std::memcpy(block + kSemanticsBlockName, "Chest", 5);
    std::memcpy(block + kSemanticsBlockText, "wood", 4);
    CSemanticsDialogModel model(semantics.mask, semantics.values, 3, block);
    model.Init();
    auto* plate = new CEditDialogPlate(model);
    ASSERT_TRUE(plate->HasLayout());
    g_PlateManager->AddPlate(kEditorPlateLayer, plate, 0, 0, 0);
    const std::vector<uint16_t> screen = DrawTestFrame(640, 480, [] {
        int depth = -1000;
        g_PlateManager->Draw(g_VorskedRenderer, &depth);
    });
    // One uint16_t per pixel, 307200 in all. The size is asserted first so that the golden
    // comparison gets a whole frame.
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    EXPECT_TRUE(MatchesGolden("semantics_dialog.png", screen, 640, 480));
    g_PlateManager->RemovePlate(kEditorPlateLayer, plate);
}

// A modal wait that clicks one point per frame from a list, then gives up.
std::vector<std::pair<int, int>> g_plannedClicks;
// Counts the frames of all waits together, nested ones included. It has to be 0 before a dialog
// opens, or the limit of 20 comes early.
int g_waitFrames = 0;

// Index into g_plannedClicks, shared by nested waits so that an inner dialog goes on in the list
// where the outer one stopped.
size_t g_nextClick = 0;

// Waits nest: a dialog opened from a click runs its own wait inside.
void ClickingWait(bool (*finished)(void*), void* data)
{
    // The limit keeps a dialog that is not closed from hanging the test; a dialog already finished
    // costs no frame.
    while (!finished(data) && g_waitFrames < 20) {
        ++g_waitFrames;
        if (g_nextClick < g_plannedClicks.size()) {
            // The index moves on before the click is sent. The click may open a dialog whose own
            // wait runs inside these calls, and that wait must find the next point, not this one
            // again.
            const auto [x, y] = g_plannedClicks[g_nextClick++];
            g_PlateManager->MouseMove(x, y);
            g_PlateManager->MouseDown(0, x, y);
            g_PlateManager->MouseUp(0, 0, x, y);
        }
        g_PlateManager->Update(0);
    }
}

TEST_F(EditDialogPlates, ADialogWaitsForItsPlateAndAMissingLayoutOpensNothing)
{
    g_EditDialogHooks.runModalFrames = ClickingWait;
    // The NPC chooser, cancelled by its button: -1, and its plate is gone.
    const int x = (g_ScreenWidth - 373) / 2;
    // The dialog is centred by its size, 373 by 329. On a 640 by 480 screen its corner would be at
    // 133, 75, as the halves are rounded down.
    const int y = (g_ScreenHeight - 329) / 2;
    const int buttonY = y + kSampleEditDialogButtonY + kSampleEditDialogRowPitch + 10;
    g_plannedClicks = {{x + kSampleEditDialogButtonX[1] + 10, buttonY}};
    g_waitFrames = 0;
    g_nextClick = 0;
    EXPECT_EQ(ShowSelectNpcDialog(), -1);
    // The first frame's click ends the dialog, so the second look at finished stops the loop.
    EXPECT_EQ(g_waitFrames, 1);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0);

    // The semantics dialog: OK writes back; a wait that ends first leaves
    // the record alone and takes the plate away.
    int32_t mask = 0;
    uint8_t values[kSemanticValueBytes] = {};
    int32_t extra = 4;
    const int sx = (g_ScreenWidth - 638) / 2;
    const int sy = (g_ScreenHeight - 378) / 2;
    g_plannedClicks = {{sx + kSampleSemanticsOkX + 10, sy + kSampleSemanticsButtonY + 10}};
    g_waitFrames = 0;
    g_nextClick = 0;
    EXPECT_TRUE(ShowSemanticsDialog(nullptr, &mask, values, &extra, nullptr));
    // With no clicks left the wait idles to its limit and returns with the dialog still open. One
    // bit is set in mask beforehand so that a cleared record would show.
    g_plannedClicks.clear();
    g_waitFrames = 0;
    mask = 1 << kSemKey;
    EXPECT_FALSE(ShowSemanticsDialog(nullptr, &mask, values, &extra, nullptr));
    EXPECT_EQ(g_waitFrames, 20);
    EXPECT_EQ(mask, 1 << kSemKey);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0);

    // Without the layout the dialog does not open.
    std::string layouts = ReadWholeFile("bmg/editpl.bmg");
    const size_t start = layouts.find("name \"REGION\"");
    // Without a match, start would be npos and the replace below would throw.
    ASSERT_NE(start, std::string::npos);
    layouts.replace(start, std::string("name \"REGION\"").size(), "name \"OTHER\"");
    WriteTextFile("bmg/editpl.bmg", layouts);
    CRegionSet set;
    g_waitFrames = 0;
    EXPECT_EQ(ShowRegionDialog(&set), kEditDialogMissing);
    // No frame was counted, so the wait hook did not run at all.
    EXPECT_EQ(g_waitFrames, 0);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0);
}

// A chooser whose OK opens the semantics dialog over itself.
class CNestingDialogModel : public CSelectNpcDialogModel {
public:
    CNestingDialogModel() : CSelectNpcDialogModel(nullptr) {}
    // OK returns without reaching the base class, so this dialog stays open after the inner one
    // closes. Other commands, Cancel among them, keep the base behaviour.
    void Command(int id, int code) override
    {
        if (id == kEditDialogOk) {
            m_innerResult = ShowSemanticsDialog(Host(), &m_mask, m_values, &m_extra, nullptr) ? 1 : 0;
            return;
        }
        CSelectNpcDialogModel::Command(id, code);
    }
    // Stays -1 if the inner dialog was never shown; 0 means it was cancelled and 1 that it was
    // accepted.
    int m_innerResult = -1;
    int32_t m_mask = 0;
    uint8_t m_values[kSemanticValueBytes] = {};
    int32_t m_extra = 0;
};

TEST_F(EditDialogPlates, ADialogOpensAnotherOverItself)
{
    g_EditDialogHooks.runModalFrames = ClickingWait;
    const int x = (g_ScreenWidth - 373) / 2;
    const int y = (g_ScreenHeight - 329) / 2;
    const int buttonY = y + kSampleEditDialogButtonY + kSampleEditDialogRowPitch + 10;
    // The semantics dialog stands lower and to the right of its host.
    const int sx = (g_ScreenWidth - 638) / 2 + 24;
    // The step of 24 pixels applies on both axes. On a 640 by 480 screen the corner would be at
    // 25, 75 instead of 1, 51.
    const int sy = (g_ScreenHeight - 378) / 2 + 24;
    // In order: the chooser's OK, which opens the inner dialog, the inner Cancel, then the
    // chooser's Cancel. The inner wait takes the second point while the outer one is still inside
    // its first click.
    g_plannedClicks = {{x + kSampleEditDialogButtonX[0] + 10, buttonY},
                       {sx + kSampleSemanticsCancelX + 10, sy + kSampleSemanticsButtonY + 10},
                       {x + kSampleEditDialogButtonX[1] + 10, buttonY}};
    g_waitFrames = 0;
    g_nextClick = 0;
    CNestingDialogModel model;
    EXPECT_EQ(RunEditDialog(model, nullptr), -1);
    EXPECT_EQ(model.m_innerResult, 0) << "the inner dialog was cancelled";
    // All three points were used, so the outer wait went on after the inner one returned.
    EXPECT_EQ(g_nextClick, 3u);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0);
}

} // namespace
