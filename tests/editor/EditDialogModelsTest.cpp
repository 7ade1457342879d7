// The edit mode's six dialogs as models: what each control shows when the
// dialog starts, what the buttons, the list selections, the close box and
// the Delete key do to the data behind them.
#include "objects/InventoryTestSupport.h"
#include "support/TestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/ByteOrder.h"
#include "core/RecordFile.h"
#include "editor/EditDialogs.h"
#include "editor/InventoryDialogModel.h"
#include "editor/InventoryListDialogModel.h"
#include "editor/LocationDialogModel.h"
#include "editor/RegionDialogModel.h"
#include "editor/SelectNpcDialogModel.h"
#include "editor/SemanticsDialogModel.h"
#include "world/LocationList.h"
#include "world/ObjectSemantics.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- Semantics

struct SemanticsRecord {
    // What the dialog is given to edit: a mask with the value bytes, one extra number and a raw
    // record block. All zero, it has no semantics, no attribute bits and empty texts.
    ObjectSemantics semantics{};
    int32_t extra = 0;
    std::array<uint8_t, kSemanticsBlockSize> block{};
};

// Makes a model over the record and runs Init, so that the controls are filled before a test
// touches them. The values and the block go in as pointers, so the record should outlive the
// model.
std::unique_ptr<CSemanticsDialogModel> StartSemantics(const SemanticsRecord& record)
{
    auto model = std::make_unique<CSemanticsDialogModel>(record.semantics.mask, record.semantics.values,
                                                         record.extra, record.block.data());
    model->Init();
    return model;
}

TEST(SemanticsDialogModel, ControlsShowTheSemanticsOnStart)
{
    SemanticsRecord record;
    ObjectSemantics& s = record.semantics;
    // The high byte 3 and the low byte 4 have an edit each, 113 and 114.
    SetObjectSemantic(s, kSemFunctionParameter, 0x0304);
    SetObjectSemantic(s, kSemSlot, 200);
    // 0xFB is 251, which the edit shows as a signed byte: 251 - 256 = -5. The slot's 200 above is
    // shown unsigned.
    SetObjectSemantic(s, kSemTreasure, 0xFB);
    SetObjectSemantic(s, kSemCount, 300);
    // Inside and locked are flags: their bit in the mask counts, not the value 0, so their boxes
    // are checked and have no edit.
    SetObjectSemantic(s, kSemInside, 0);
    SetObjectSemantic(s, kSemLocked, 0);
    // Read as a signed 16-bit number, 0xFFFE is 65534 - 65536 = -2.
    SetObjectSemantic(s, kSemStrength, 0xFFFE);
    CSemanticsDialogModel model(s.mask, s.values, 7, record.block.data());
    model.Init();
    struct Case {
        int box;
        bool checked;
        int edit;
        const char* text;
    };
    // An edit of -1 means that the box has none to compare. Box 105 belongs to the key, which is
    // not set here, so it is unchecked and its edit is empty.
    const Case cases[] = {
        {101, true, 113, "3"},   {101, true, 114, "4"},   {169, true, 170, "200"},
        {103, true, 116, "-5"},  {104, true, 117, "300"}, {108, true, -1, nullptr},
        {134, true, -1, nullptr}, {159, true, 160, "-2"},  {105, false, 118, ""},
        {137, false, -1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.IsChecked(c.box), c.checked) << c.box;
        if (c.edit >= 0) {
            EXPECT_EQ(model.Text(c.edit), c.text) << c.edit;
        }
    }
    EXPECT_EQ(model.Text(kSemanticsExtraEdit), "7");
}

TEST(SemanticsDialogModel, OkRebuildsTheSemanticsFromTheBoxes)
{
    struct Case {
        const char* what;
        int box;
        std::vector<std::pair<int, const char*>> edits;
        int semantic;
        int value; // as GetSemantic reads it back
        // A further semantic that the same box is expected to set, or -1 for none.
        int second = -1;
    };
    // Signed input comes back as its unsigned bytes: -5 reads as 251 and -2 as 0xFFFE. Typing 3
    // and 4 gives 3 * 256 + 4 = 0x0304. The use-on box sets its bit, but its -3 is not kept, so
    // the value reads 0.
    const Case cases[] = {
        {"one byte", 169, {{170, "200"}}, kSemSlot, 200},
        {"one byte shown signed", 103, {{116, "-5"}}, kSemTreasure, 251},
        {"two bytes", 104, {{117, "300"}}, kSemCount, 300},
        {"two bytes of a value", 129, {{139, "1234"}}, kSemValue, 1234},
        {"16-bit signed", 159, {{160, "-2"}}, kSemStrength, 0xFFFE},
        {"16-bit signed, positive", 159, {{160, "513"}}, kSemStrength, 513},
        {"use on without width", 156, {{157, "-3"}}, kSemUseOn, 0},
        {"high and low byte", 101, {{113, "3"}, {114, "4"}}, kSemFunctionParameter, 0x0304},
        {"a flag", 108, {}, kSemInside, 0},
        {"locked sets closed too", 134, {}, kSemLocked, 0, kSemClosed},
        {"an empty edit is 0", 110, {{121, ""}}, kSemChest, 0},
    };
    for (const Case& c : cases) {
        SemanticsRecord record;
        const auto modelOwned = StartSemantics(record);
    CSemanticsDialogModel& model = *modelOwned;
        model.SetChecked(c.box, true);
        for (const auto& [edit, text] : c.edits)
            model.SetText(edit, text);
        model.Command(kEditDialogOk, kEditDialogClicked);
        ASSERT_TRUE(model.Ended()) << c.what;
        EXPECT_EQ(model.Result(), 1) << c.what;
        // The mask is compared whole below, so a stray bit from another box would fail the case.
        ObjectSemantics out{};
        int32_t extra = 0;
        // Null is allowed for a part the caller does not want, here the block.
        ASSERT_TRUE(model.WriteBack(&out.mask, out.values, &extra, nullptr)) << c.what;
        int32_t expectedMask = int32_t(1u << c.semantic);
        if (c.second >= 0)
            expectedMask |= int32_t(1u << c.second);
        EXPECT_EQ(out.mask, expectedMask) << c.what;
        EXPECT_EQ(GetObjectSemantic(out, c.semantic), c.value) << c.what;
    }
}

TEST(SemanticsDialogModel, UncheckedBoxesDropTheirSemanticsAndTheOthersStay)
{
    SemanticsRecord record;
    ObjectSemantics& s = record.semantics;
    SetObjectSemantic(s, kSemKey, 12);
    SetObjectSemantic(s, kSemStoryId, 0x0102);
    SetObjectSemantic(s, kSemItemStatistic, 0x0A0B);
    SetObjectSemantic(s, kSemStolen, 33);
    SetObjectSemantic(s, kSemPlayerBlock, 0);
    SetObjectSemantic(s, kSemDoor, 9);
    const auto modelOwned = StartSemantics(record);
    CSemanticsDialogModel& model = *modelOwned;
    // The box alone decides whether the key stays. Its edit still holds 12, and that must not
    // bring it back.
    model.SetChecked(105, false); // key
    model.SetText(119, "10");     // door
    model.Command(kEditDialogOk, kEditDialogClicked);
    // Starts as a copy of the old semantics, so a WriteBack that left the mask alone would show up
    // as a key still there.
    ObjectSemantics out = s;
    ASSERT_TRUE(model.WriteBack(&out.mask, out.values, nullptr, nullptr));
    EXPECT_FALSE(HasSemantic(out, kSemKey));
    EXPECT_EQ(GetObjectSemantic(out, kSemDoor), 10);
    // Semantics without a control come through OK as they were.
    EXPECT_EQ(GetObjectSemantic(out, kSemStoryId), 0x0102);
    // These still read the same after the key has gone, so dropping one semantic must not disturb
    // the values of the others.
    EXPECT_EQ(GetObjectSemantic(out, kSemItemStatistic), 0x0A0B);
    EXPECT_EQ(GetObjectSemantic(out, kSemStolen), 33);
    EXPECT_TRUE(HasSemantic(out, kSemPlayerBlock));
    EXPECT_TRUE(SemanticsFit(out.values, out.mask));
}

TEST(SemanticsDialogModel, AttributeBitsFollowTheirBoxesExceptTheSetOnlyOnes)
{
    SemanticsRecord record;
    // 0x4, 0x8000 and 0x20000 have the boxes 158, 150 and 127 checked below. The other two bits
    // are there to see whether bits without a box survive.
    const int32_t start = 0x1 | 0x4 | 0x8000 | 0x20000 | 0x40000;
    PutLE32(&record.block[kSemanticsBlockAttributes], start);
    const auto modelOwned = StartSemantics(record);
    CSemanticsDialogModel& model = *modelOwned;
    EXPECT_TRUE(model.IsChecked(158));
    EXPECT_TRUE(model.IsChecked(150));
    EXPECT_TRUE(model.IsChecked(127));
    EXPECT_FALSE(model.IsChecked(163));
    int count = 0;
    const TAttributeControl* rows = AttributeControls(&count);
    for (int i = 0; i < count; ++i)
        model.SetChecked(rows[i].box, false);
    // Unchecking the boxes takes away 0x4; these two then add 0x10 and 0x200.
    model.SetChecked(163, true);
    model.SetChecked(1001, true);
    model.Command(kEditDialogOk, kEditDialogClicked);
    std::array<uint8_t, kSemanticsBlockSize> block = record.block;
    ASSERT_TRUE(model.WriteBack(nullptr, nullptr, nullptr, block.data()));
    // 0x1 and 0x40000 have no box; 0x8000 and 0x20000 are only ever set.
    EXPECT_EQ(GetLE32(&block[kSemanticsBlockAttributes]), 0x1 | 0x10 | 0x200 | 0x8000 | 0x20000 | 0x40000);

    // Checked, the set-only boxes set their bits.
    SemanticsRecord empty;
    const auto settingOwned = StartSemantics(empty);
    CSemanticsDialogModel& setting = *settingOwned;
    setting.SetChecked(150, true);
    setting.SetChecked(127, true);
    setting.Command(kEditDialogOk, kEditDialogClicked);
    // The block still holds the result of the first model. That 0x1, 0x10, 0x200 and 0x40000 are
    // gone afterwards shows that WriteBack replaces the attributes with the model's own and does
    // not merge them into the target.
    ASSERT_TRUE(setting.WriteBack(nullptr, nullptr, nullptr, block.data()));
    EXPECT_EQ(GetLE32(&block[kSemanticsBlockAttributes]), 0x8000 | 0x20000);
}

TEST(SemanticsDialogModel, NumberAndTextFieldsStayInsideTheirFields)
{
    SemanticsRecord record;
    PutLE32(&record.block[0], 41);
    // No terminator is copied; the zeroed block ends both texts.
    std::memcpy(&record.block[kSemanticsBlockName], "Barrel", 6);
    std::memcpy(&record.block[kSemanticsBlockText], "abc", 3);
    // What follows the clothing code in the record.
    for (int i = kSemanticsBlockText + kSemanticsBlockTextSize; i < kSemanticsBlockNumber84; ++i)
        record.block[size_t(i)] = 0xAB;
    // The extra number comes as an argument of its own, apart from the block.
    record.extra = 5;
    const auto modelOwned = StartSemantics(record);
    CSemanticsDialogModel& model = *modelOwned;
    EXPECT_EQ(model.Text(172), "41");
    EXPECT_EQ(model.Text(155), "Barrel");
    EXPECT_EQ(model.Text(171), "abc");
    EXPECT_EQ(model.Text(kSemanticsExtraEdit), "5");

    model.SetText(172, "-7");
    model.SetText(161, "3");
    model.SetText(168, "12");
    model.SetText(178, "99");
    // The name is cut to 15 characters and a closing zero, the code in the next line to 7 and a
    // zero.
    model.SetText(155, "A name far too long for it");
    model.SetText(171, "LONGCODE123");
    model.SetText(kSemanticsExtraEdit, "64");
    model.Command(kEditDialogOk, kEditDialogClicked);
    std::array<uint8_t, kSemanticsBlockSize> block = record.block;
    int32_t extra = 0;
    ASSERT_TRUE(model.WriteBack(nullptr, nullptr, &extra, block.data()));
    EXPECT_EQ(extra, 64);
    // OK puts the extra number in two places, the caller's variable and a field of the block.
    EXPECT_EQ(GetLE32(&block[kSemanticsBlockExtra]), 64);
    EXPECT_EQ(GetLE32(&block[0]), -7);
    EXPECT_EQ(GetLE32(&block[kSemanticsBlockNumber32]), 3);
    EXPECT_EQ(GetLE32(&block[kSemanticsBlockNumber36]), 12);
    EXPECT_EQ(GetLE32(&block[kSemanticsBlockNumber84]), 99);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[kSemanticsBlockName])), "A name far too ");
    EXPECT_EQ(block[kSemanticsBlockName + 15], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[kSemanticsBlockText])), "LONGCOD");
    // The bytes after the code were filled with 0xAB beforehand, so a text written past its field
    // would be seen here.
    for (int i = kSemanticsBlockText + kSemanticsBlockTextSize; i < kSemanticsBlockNumber84; ++i)
        EXPECT_EQ(block[size_t(i)], 0xAB) << "block byte " << i;
}

TEST(SemanticsDialogModel, CancelChangesNothingAndTheCloseBoxKeepsTheCopy)
{
    SemanticsRecord record;
    SetObjectSemantic(record.semantics, kSemKey, 3);
    record.extra = 9;
    {
        const auto modelOwned = StartSemantics(record);
    CSemanticsDialogModel& model = *modelOwned;
        model.SetChecked(105, false);
        // Cancel gives 0, for which WriteBack refuses and leaves all four targets untouched.
        model.Command(kEditDialogCancel, kEditDialogClicked);
        EXPECT_EQ(model.Result(), 0);
        SemanticsRecord out = record;
        EXPECT_FALSE(model.WriteBack(&out.semantics.mask, out.semantics.values, &out.extra, out.block.data()));
        EXPECT_EQ(out.semantics.mask, record.semantics.mask);
        EXPECT_EQ(out.block, record.block);
    }
    {
        const auto modelOwned = StartSemantics(record);
    CSemanticsDialogModel& model = *modelOwned;
        model.SetChecked(105, false);
        // The close box gives -1, which still counts as ended with something to write. The
        // unchecked key comes back as 3 because the controls are read on OK alone; what is written
        // is the copy made at the start.
        model.CloseBox();
        EXPECT_EQ(model.Result(), -1);
        SemanticsRecord out = record;
        EXPECT_TRUE(model.WriteBack(&out.semantics.mask, out.semantics.values, &out.extra, out.block.data()));
        EXPECT_EQ(GetObjectSemantic(out.semantics, kSemKey), 3);
        EXPECT_EQ(out.extra, 9);
        // The extra number reaches the block this way too, though no control was read.
        EXPECT_EQ(GetLE32(&out.block[kSemanticsBlockExtra]), 9);
    }
    // A dialog that never ran writes nothing back.
    const auto neverOwned = StartSemantics(record);
    // Init alone does not end a dialog, so there is no result to write back yet.
    CSemanticsDialogModel& never = *neverOwned;
    int32_t mask = 0;
    EXPECT_FALSE(never.WriteBack(&mask, nullptr, nullptr, nullptr));
}

// ---- Inventories

int g_inventoryRuns = 0;
// What the fake dialog returns; a test sets it before the run.
int g_inventoryResult = 0;
// The inventory the fake was last opened for, which tells whether the list passed the selected or
// the new one.
int32_t g_inventoryIndex = -1;

// Adds one item of type 2 and ends with the chosen result.
int FakeInventoryDialog(TInventory* inventory, CPlate*)
{
    // The count is also the slot of the item added below, so each run uses a new slot and the
    // number of entries shows how many runs left their item.
    ++g_inventoryRuns;
    g_inventoryIndex = inventory->Index();
    // Items in a slot never join.
    inventory->AddItem(0, 0, 2, ObjectSemantics{}, g_inventoryRuns, 0, true);
    return g_inventoryResult;
}

int g_semanticsRuns = 0;
int32_t g_semanticsExtra = 0;
bool g_semanticsBlockGiven = false;

// Stands in for the semantics dialog: notes what it was given and writes key 77 straight through
// the caller's pointers. It reads extra without a check, so the caller must pass one, while block
// may be null.
bool FakeSemanticsDialog(CPlate*, int32_t* mask, uint8_t* values, int32_t* extra, uint8_t* block)
{
    ++g_semanticsRuns;
    g_semanticsExtra = *extra;
    g_semanticsBlockGiven = block != nullptr;
    SetSemantic(values, *mask, kSemKey, 77);
    return true;
}

// Gives the four object types names the tests can expect in the list lines, Type0 to Type3. The
// run counts and the recorded message boxes are global and outlive a test, so SetUp clears them.
class InventoryDialogModels : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        Start(4);
        for (int32_t n = 0; n < 4; ++n)
            std::snprintf(m_objects->Parent(n).name, kParentNameSize, "Type%d", n);
        g_inventoryRuns = 0;
        g_semanticsRuns = 0;
        Boxes() = {};
    }
};

TEST_F(InventoryDialogModels, TheListRunsTheInventoryDialogForTheSelectedOrANewInventory)
{
    TInventoryManager& list = List(0);
    // The dialog to run is handed in as a function, which lets the fake take its place.
    CInventoryListDialogModel model(&list, FakeInventoryDialog);
    model.Init();
    ASSERT_EQ(model.Lines(kInventoryListBox).size(), size_t(list.GetCount()));
    EXPECT_EQ(model.Lines(kInventoryListBox)[0], std::string(list.GetInventoryName(0).get()) + " - 0");

    // Edit needs a selection.
    model.Command(kInventoryListEdit, kEditDialogClicked);
    EXPECT_EQ(g_inventoryRuns, 0);

    model.Select(kInventoryListBox, 0);
    // The fake adds its item whatever it returns, so this shows that the list does not undo
    // changes when the inner dialog ends with 0.
    for (const int result : {0, 1}) {
        g_inventoryResult = result;
        model.Command(kInventoryListEdit, kEditDialogClicked);
        EXPECT_EQ(g_inventoryIndex, 0);
        EXPECT_FALSE(list.IsLoaded(0)) << "released after the dialog";
    }
    EXPECT_EQ(g_inventoryRuns, 2);
    // The inventory was released after each run, so finding two entries now means that both items
    // outlived the release.
    TInventory* again = list.GetInventory(0);
    EXPECT_EQ(again->EntryCount(), 2);
    // Gives back the inventory taken by GetInventory just above, before the list goes on to make a
    // new one.
    ReleaseInventory(again, false);

    // New makes the next inventory; the list shows the plain names then.
    const int32_t before = list.GetCount();
    model.Command(kInventoryListNew, kEditDialogClicked);
    EXPECT_EQ(g_inventoryIndex, before);
    EXPECT_EQ(list.GetCount(), before + 1);
    ASSERT_EQ(model.Lines(kInventoryListBox).size(), size_t(before + 1));
    // Before New this line ended in " - 0", the name followed by the index.
    EXPECT_EQ(model.Lines(kInventoryListBox)[0], std::string(list.GetInventoryName(0).get()));
    EXPECT_FALSE(model.Ended());

    // OK writes the list's files and ends with -1.
    const std::filesystem::path dataFile = "dynamic/inventb.000";
    // Removed first, so that finding it after OK proves that OK wrote it.
    ASSERT_TRUE(std::filesystem::remove(dataFile));
    model.Command(kEditDialogOk, kEditDialogClicked);
    EXPECT_TRUE(model.Ended());
    EXPECT_EQ(model.Result(), -1);
    EXPECT_TRUE(std::filesystem::exists(dataFile));

    CInventoryListDialogModel cancelled(&list, FakeInventoryDialog);
    cancelled.Init();
    cancelled.Command(kEditDialogCancel, kEditDialogClicked);
    // OK and Cancel both end with -1, so the result does not tell a caller whether the files were
    // written.
    EXPECT_EQ(cancelled.Result(), -1);
}

TEST_F(InventoryDialogModels, TheInventoryDialogAddsRemovesAndEditsEntries)
{
    TInventory* inventory = List(0).GetInventory(0);
    ObjectSemantics keyed{};
    SetObjectSemantic(keyed, kSemKey, 4);
    // The 3 is the slot, shown as sl=3 in the entry's line. The counter and the state set next
    // appear there as A and O.
    inventory->AddItem(10, 10, 1, keyed, 3, 0, true);
    inventory->Item(0).counter = 2;
    inventory->Item(0).state = 1;

    CInventoryDialogModel model(inventory, FakeSemanticsDialog);
    model.Init();
    EXPECT_EQ(model.Lines(kInventoryEntryList), (std::vector<std::string>{"Type1(sl=3,A=2,O=1)"}));
    EXPECT_EQ(model.Lines(kInventoryTypeList), (std::vector<std::string>{"Type0", "Type1", "Type2", "Type3"}));

    // Buttons that need a selection do nothing without one.
    for (const int id : {kInventoryAdd, kInventoryRemove, kInventoryReplace, kInventorySemantics})
        model.Command(id, kEditDialogClicked);
    EXPECT_EQ(inventory->EntryCount(), 1);
    EXPECT_EQ(g_semanticsRuns, 0);
    EXPECT_TRUE(Boxes().shown.empty());

    model.Select(kInventoryTypeList, 2);
    model.Command(kInventoryAdd, kEditDialogClicked);
    ASSERT_EQ(inventory->EntryCount(), 2);
    EXPECT_EQ(inventory->Item(1).objectType, 2);
    // This item has no slot, shown as -1, and its line leaves out A and O because counter and
    // state are 0.
    EXPECT_EQ(model.Lines(kInventoryEntryList).back(), "Type2(sl=-1)");
    // The same item again joins the entry: no line without an entry.
    model.Command(kInventoryAdd, kEditDialogClicked);
    EXPECT_EQ(inventory->EntryCount(), 2);
    EXPECT_EQ(model.Lines(kInventoryEntryList).size(), 2u);

    // Replacing is reported and changes nothing.
    model.Select(kInventoryEntryList, 0);
    model.Command(kInventoryReplace, kEditDialogClicked);
    EXPECT_EQ(ShownBoxTexts(true), (std::vector<std::string>{"Replace inventory item called"}));
    EXPECT_EQ(inventory->Item(0).objectType, 1);
    EXPECT_EQ(model.Lines(kInventoryEntryList)[0], "Type1(sl=3,A=2,O=1)");

    // The semantics of the selected entry, with no block and an extra of -1.
    model.Command(kInventorySemantics, kEditDialogClicked);
    EXPECT_EQ(g_semanticsRuns, 1);
    EXPECT_EQ(g_semanticsExtra, -1);
    EXPECT_FALSE(g_semanticsBlockGiven);
    // The key was 4 before. The dialog works on the entry's own mask and values, so its 77 is in
    // the inventory at once.
    EXPECT_EQ(GetObjectSemantic(inventory->Item(0).semantics, kSemKey), 77);

    model.Command(kInventoryRemove, kEditDialogClicked);
    EXPECT_EQ(inventory->EntryCount(), 1);
    // The second entry moves down to index 0. The selection is cleared as well; otherwise another
    // click on Remove would take the entry that moved up.
    EXPECT_EQ(inventory->Item(0).objectType, 2);
    EXPECT_EQ(model.Lines(kInventoryEntryList), (std::vector<std::string>{"Type2(sl=-1)"}));
    EXPECT_EQ(model.Selection(kInventoryEntryList), -1);

    struct Case {
        int button;
        int result;
    };
    // Unlike in the inventory list, the result here tells OK from Cancel.
    for (const Case c : {Case{kEditDialogOk, 1}, Case{kEditDialogCancel, 0}}) {
        CInventoryDialogModel ending(inventory, FakeSemanticsDialog);
        ending.Init();
        ending.Command(c.button, kEditDialogClicked);
        EXPECT_TRUE(ending.Ended());
        EXPECT_EQ(ending.Result(), c.result);
    }
    CInventoryDialogModel closing(inventory, FakeSemanticsDialog);
    // Closing works without Init too.
    closing.CloseBox();
    EXPECT_EQ(closing.Result(), -1);
    // Comes last because the models above work on this inventory.
    ReleaseInventory(inventory, false);
}

// ---- Locations, regions and NPCs

class PlaceDialogModels : public testing::Test {
protected:
    void SetUp() override
    {
        // The region dialog writes to dat/region.000, which needs its directory to be there.
        std::filesystem::create_directories("dat");
        Boxes() = {};
    }
    TempDir m_dir;
};

TEST_F(PlaceDialogModels, TheLocationDialogNamesAndFreesLocations)
{
    CLocationList list(kLocationStory, "dat\\location.000");
    list.Add(1, 2, "Well");
    list.Add(3, 4, "Gate");
    CLocationDialogModel model(500, 600, &list);
    model.Init();
    EXPECT_EQ(model.Lines(kLocationDialogList), (std::vector<std::string>{"Well", "Gate"}));

    // Delete, by button or by the Delete key, needs a selection.
    model.Command(kLocationDialogDelete, kEditDialogClicked);
    model.KeyUp(kDeleteKey);
    // Neither the button nor the key may fall back on the first line when nothing is selected.
    EXPECT_EQ(list.At(0).name, "Well");

    model.Select(kLocationDialogList, 0);
    // Keys other than Delete are ignored even with a line selected.
    model.KeyUp('A');
    EXPECT_TRUE(list.At(0).named);
    model.KeyUp(kDeleteKey);
    // Deleting empties the slot and does not take it out. Its line stays as an empty text, so the
    // later locations keep their index and their line.
    EXPECT_FALSE(list.At(0).named);
    EXPECT_EQ(model.Lines(kLocationDialogList)[0], "");
    model.Select(kLocationDialogList, 1);
    model.Command(kLocationDialogDelete, kEditDialogClicked);
    EXPECT_FALSE(list.At(1).named);
    EXPECT_FALSE(model.Ended());

    // OK makes a location of the name at the dialog's point (in a free slot).
    model.SetText(kLocationDialogName, "Tower of the long name");
    model.Command(kEditDialogOk, kEditDialogClicked);
    ASSERT_TRUE(model.Ended());
    // After OK the result is the index of the new location.
    const int slot = model.Result();
    ASSERT_GE(slot, 0);
    // Both slots were free, so the new location takes one of them and the list does not grow.
    EXPECT_EQ(list.Count(), 2);
    // 15 characters are kept of the name.
    EXPECT_EQ(list.At(slot).name, "Tower of the lo");
    EXPECT_EQ(list.At(slot).x, 500);
    EXPECT_EQ(list.At(slot).y, 600);
    EXPECT_EQ(model.Lines(kLocationDialogList)[size_t(slot)], "Tower of the lo");

    CLocationDialogModel cancelled(0, 0, &list);
    cancelled.Init();
    cancelled.Command(kEditDialogCancel, kEditDialogClicked);
    // -1 is no slot, so a caller can tell Cancel from a location made by OK.
    EXPECT_EQ(cancelled.Result(), -1);
}

// Adds a 100 × 100 region with its left side at x and returns its index. The points must come
// between BeginRegion and FinishRegion, and the name last, since FinishRegion gives the index it
// is set for.
int32_t AddSquare(CRegionSet& set, int32_t x, const char* name)
{
    set.BeginRegion();
    set.AddPoint(x, 0);
    set.AddPoint(x + 100, 0);
    set.AddPoint(x + 100, 100);
    set.AddPoint(x, 100);
    const int32_t n = set.FinishRegion();
    set.SetName(n, name);
    return n;
}

std::vector<std::string> SavedRegionNames()
{
    CRegionSet saved;
    // Reads the file into a fresh set, so the names come from what was saved and not from the set
    // being edited. Deleted regions are saved as well and are marked here.
    saved.Load(kRegionDialogFile);
    std::vector<std::string> names;
    for (int32_t n = 0; n < saved.Count(); ++n)
        names.push_back(saved.At(n).deleted ? std::string("(deleted)") : saved.At(n).name);
    return names;
}

TEST_F(PlaceDialogModels, TheRegionDialogRenamesAndDeletesAndSaves)
{
    CRegionSet set;
    AddSquare(set, 0, "Village");
    AddSquare(set, 200, "Forest");
    AddSquare(set, 400, "Swamp");
    // A deleted region keeps its index and is listed as "Free".
    set.DeleteRegion(2);
    CRegionDialogModel model(&set);
    model.Init();
    EXPECT_EQ(model.Lines(kRegionDialogList), (std::vector<std::string>{"Village", "Forest", "Free"}));
    // The first region is selected from the start, and the title shows its index and name.
    EXPECT_EQ(model.Selection(kRegionDialogList), 0);
    EXPECT_EQ(model.Title(), "0:Village");

    struct Case {
        int selection;
        const char* title;
    };
    for (const Case c : {Case{1, "1:Forest"}, Case{2, "2:Free"}}) {
        model.Select(kRegionDialogList, c.selection);
        // Select sets the control alone; the title follows with the selection-changed command that
        // a real list would send.
        model.Command(kRegionDialogList, kEditDialogSelectionChanged);
        EXPECT_EQ(model.Title(), c.title);
    }

    // Deleting a free region does nothing and saves nothing.
    model.Command(kRegionDialogDelete, kEditDialogClicked);
    EXPECT_FALSE(std::filesystem::exists("dat/region.000"));

    model.Select(kRegionDialogList, 1);
    model.SetText(kRegionDialogName, "Deep dark forest of old");
    // OK means rename here: it takes the name from the edit, cuts it to 15 characters, saves the
    // file and keeps the dialog open.
    model.Command(kEditDialogOk, kEditDialogClicked);
    EXPECT_FALSE(model.Ended()) << "the dialog stays open";
    EXPECT_EQ(set.At(1).name, "Deep dark fores");
    EXPECT_EQ(model.Lines(kRegionDialogList)[1], "Deep dark fores");
    EXPECT_EQ(model.Selection(kRegionDialogList), 1);
    // All three regions are saved, the deleted one included, so the indices stay the same when the
    // file is loaded again.
    EXPECT_EQ(SavedRegionNames(), (std::vector<std::string>{"Village", "Deep dark fores", "(deleted)"}));

    model.Select(kRegionDialogList, 0);
    // Delete saves at once, without an OK.
    model.Command(kRegionDialogDelete, kEditDialogClicked);
    EXPECT_TRUE(set.At(0).deleted);
    EXPECT_EQ(model.Lines(kRegionDialogList)[0], "Free");
    EXPECT_EQ(SavedRegionNames(), (std::vector<std::string>{"(deleted)", "Deep dark fores", "(deleted)"}));

    model.Command(kEditDialogCancel, kEditDialogClicked);
    EXPECT_EQ(model.Result(), -1);

    // An empty set: no selection, no title; OK needs a selection.
    CRegionSet empty;
    CRegionDialogModel none(&empty);
    none.Init();
    EXPECT_EQ(none.Selection(kRegionDialogList), -1);
    EXPECT_EQ(none.Title(), "");
    // With no region to rename, OK has nothing to do and does not close the dialog either.
    none.Command(kEditDialogOk, kEditDialogClicked);
    EXPECT_FALSE(none.Ended());
}

// A region file that cannot be written is said in the title; the dialog
// and the program go on, and the next OK saves once the way is free.
TEST_F(PlaceDialogModels, TheRegionDialogSaysWhenTheFileCannotBeWritten)
{
    CRegionSet set;
    AddSquare(set, 0, "Village");
    // A directory with the name of the temporary file blocks the save, because the data is written
    // under that name first.
    std::filesystem::create_directories("dat/region.000.tmp");
    CRegionDialogModel model(&set);
    model.Init();
    model.SetText(kRegionDialogName, "Town");
    // Run under CatchFatal so that a write error raised as fatal would fail this test and not end
    // the whole run.
    const FatalResult ok = CatchFatal([&] { model.Command(kEditDialogOk, kEditDialogClicked); });
    EXPECT_FALSE(ok.raised) << ok.text;
    EXPECT_FALSE(model.Ended());
    EXPECT_EQ(model.Title(), "Can't write dat\\region.000 - NOT saved");
    // The failed attempt must not leave a region file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists("dat/region.000"));

    std::filesystem::remove("dat/region.000.tmp");
    // The name is not typed again: it is still there from the first try, so one more OK is enough.
    model.Command(kEditDialogOk, kEditDialogClicked);
    EXPECT_EQ(SavedRegionNames(), std::vector<std::string>{"Town"});
}

TEST_F(PlaceDialogModels, TheNpcChooserListsEveryIndex)
{
    CAgentManager agents;
    for (const char* name : {"Aldo", "Berit", "Cato"})
        agents.GetAgent(agents.AddAgent(std::make_unique<CAgent>()))->m_name = name;
    // The removed agent leaves a gap at index 1. The list fills it with "Not available", so that
    // the line number stays the agent's index.
    agents.RemoveAgent(1);
    CSelectNpcDialogModel model(&agents);
    model.Init();
    EXPECT_EQ(model.Lines(kSelectNpcList), (std::vector<std::string>{"Aldo", "Not available", "Cato"}));
    model.Command(kEditDialogOk, kEditDialogClicked);
    // Init selects nothing here, unlike in the region dialog, so OK alone does not choose the
    // first NPC.
    EXPECT_EQ(model.Result(), -1) << "OK without a choice";

    CSelectNpcDialogModel choosing(&agents);
    choosing.Init();
    choosing.Select(kSelectNpcList, 2);
    choosing.Command(kEditDialogOk, kEditDialogClicked);
    // The result is the agent's index: Cato is 2, although only two agents are left.
    EXPECT_EQ(choosing.Result(), 2);

    CSelectNpcDialogModel cancelled(&agents);
    cancelled.Init();
    cancelled.Select(kSelectNpcList, 2);
    cancelled.Command(kEditDialogCancel, kEditDialogClicked);
    // Cancel drops the choice made before it and gives the same -1 as OK without a choice.
    EXPECT_EQ(cancelled.Result(), -1);
}

} // namespace
