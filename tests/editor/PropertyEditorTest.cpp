// The property editor over the property dialog's world: the dialog on the
// pointed object's type, the prompts for name, value and weight, copying
// properties and writing the object back, the export marks and files.
#include "PropertyDialogFixture.h"

#include "editor/LookupWindows.h"
#include "editor/ObjectTypeFiles.h"
#include "editor/PropertyEditor.h"
#include "graphics/SpriteSorter.h"
#include "world/ObjectSemantics.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The pointed object is set by the test instead of the sorter's pick.
class PointedPropertyEditor : public CPropertyEditor {
public:
    using CPropertyEditor::CPropertyEditor;
    void Point(CObjectInstance* instance) { m_pickedObject = instance; }
    void PickObjectAtCursor() override {}
};

EditorKeyRecord PropertyKey(uint8_t key, bool ctrl = false)
{
    EditorKeyRecord record;
    record.key = key;
    record.down = 1;
    record.ctrl = ctrl ? 1 : 0;
    return record;
}

class PropertyEditorTest : public PropertyDialogFixture {
protected:
    CParentObject& Type(int32_t n) { return m_objects->Parent(n); }
    // Types the text into the open prompt and confirms it.
    static void Answer(PointedPropertyEditor& editor, const char* text)
    {
        ASSERT_NE(editor.Prompt(), nullptr);
        editor.Prompt()->SetText(text);
        editor.Prompt()->Confirm();
        g_PlateManager->Update(0);
        EXPECT_EQ(editor.Prompt(), nullptr);
    }
};

TEST_F(PropertyEditorTest, TheDialogEditsTheTypeAndVWritesTheObjectBackInThreeSteps)
{
    CObjectInstance* door = PlaceLive(kDoor, 200, 300);
    const int32_t external = door->externalIndex;
    ASSERT_GE(external, 0);
    PointedPropertyEditor editor(nullptr);
    editor.Point(door);
    editor.OnKey(PropertyKey(' '));
    ASSERT_NE(editor.Dialog(), nullptr);
    EXPECT_EQ(editor.Dialog()->Mode(), EPropertyMode::kInstanceAndParent);
    editor.Dialog()->SetNumber("sb_door_value", 31);
    editor.OnKey(PropertyKey(' '));
    EXPECT_EQ(editor.Dialog(), nullptr) << "space closes it and the module hears it went";
    EXPECT_EQ(GetObjectSemantic(Type(kDoor).defaults, kSemDoor), 31);
    EXPECT_EQ(GetObjectSemantic(RecordOf(external).semantics, kSemDoor), 7) << "the object is not written yet";

    // Move it in memory only: the write-back takes the position from it.
    door->x = 264;
    SetObjectSemantic(Type(kDoor).defaults, kSemValue, 250);
    editor.OnKey(PropertyKey('C'));
    EXPECT_EQ(editor.CopiedType(), kDoor);
    editor.OnKey(PropertyKey('V'));
    const ExternalObjectInfo record = RecordOf(external);
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemValue), 250) << "the external info is stored";
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemDoor), 7) << "with the door's own number";
    EXPECT_EQ(record.x, 264);
    EXPECT_EQ(record.parent, kDoor);
    EXPECT_EQ(GetObjectSemantic(door->semantics, kSemValue), 250) << "and read back";
    uint32_t a = 0, b = 0;
    EXPECT_TRUE(m_world->GetObjectEntry(264 / kTileUnits, 300 / kTileUnits, door->tileSlot, &a, &b))
        << "the tile entry is rewritten at the new place";
}

// V gives the object its type's semantics but keeps the numbers that are
// its own: key, door, chest, lever, story id and its contents, as the
// object editor's paste does. A copy would open other locks, pull another
// lever's trap, double a story object or share another chest's contents.
// Numbers it lacks are not taken from the type either; contents it lacks
// stay to be made (0).
TEST_F(PropertyEditorTest, VKeepsTheObjectsOwnNumbers)
{
    struct Case {
        int bit;
        int32_t own;      // -1: the object has none
        int32_t type;     // the type's default
        int32_t expected; // -1: absent after V
    };
    const Case cases[] = {
        {kSemKey, 12, 40, 12},       {kSemDoor, 13, 41, 13},      {kSemStoryId, 14, 42, 14},
        {kSemKey, -1, 43, -1},       {kSemDoor, -1, 44, -1},      {kSemChest, 15, 45, 15},
        {kSemChest, -1, 46, -1},     {kSemLever, 16, 47, 16},     {kSemLever, -1, 48, -1},
        {kSemInventory, 17, 49, 17}, {kSemInventory, -1, 50, 0},  {kSemChest, 0, 51, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "semantic " << c.bit << " own " << c.own);
        CObjectInstance* object = PlaceLive(kStep, 100, 100);
        ObjectSemantics own{};
        if (c.own >= 0)
            SetObjectSemantic(own, c.bit, c.own);
        m_objects->StoreExternalInfo(object->externalIndex, own, 100, 100, 0, kStep);
        m_objects->ReadExternalInfo(object);
        Type(kStep).defaults = {};
        SetObjectSemantic(Type(kStep).defaults, c.bit, c.type);
        SetObjectSemantic(Type(kStep).defaults, kSemCount, 5);
        PointedPropertyEditor editor(nullptr);
        editor.Point(object);
        editor.OnKey(PropertyKey('C'));
        editor.OnKey(PropertyKey('V'));
        const ExternalObjectInfo record = RecordOf(object->externalIndex);
        EXPECT_EQ(GetObjectSemantic(record.semantics, kSemCount), 5) << "the type's other semantics";
        EXPECT_EQ(HasSemantic(record.semantics, c.bit), c.expected >= 0);
        if (c.expected >= 0) {
            EXPECT_EQ(GetObjectSemantic(record.semantics, c.bit), c.expected);
        }
    }
}

// The module base's pick: a sprite that is neither an object nor an agent
// (a roof) keeps the picked object, but only while it lives; scrolling the
// view away frees the window's instances.
TEST_F(PropertyEditorTest, APickKeptOverARoofIsDroppedOnceItsObjectIsFreed)
{
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    CObjectInstance* lamp = PlaceLive(kLamp, 100, 100);
    CPropertyEditor editor(nullptr);
    sorter.m_hits[0] = {lamp->index, kPickObject, 3};
    sorter.m_hitCount = 1;
    editor.PickObjectAtCursor();
    EXPECT_EQ(editor.PickedObject(), lamp);
    sorter.m_hits[0] = {0, 0, 3};
    editor.PickObjectAtCursor();
    EXPECT_EQ(editor.PickedObject(), lamp) << "kept over a roof";
    m_world->CenterOn(20000, 20000);
    editor.PickObjectAtCursor();
    EXPECT_EQ(editor.PickedObject(), nullptr);
    g_SpriteSorter = nullptr;
}

TEST_F(PropertyEditorTest, CopyingPropertiesTakesSemanticsWeightFlagsClassAndTradePriorityOnly)
{
    Type(kLamp).weight = 12;
    Type(kLamp).flags = 0x40;
    Type(kLamp).objectClass = 3;
    Type(kLamp).tradePriority = 8;
    SetObjectSemantic(Type(kLamp).defaults, kSemValue, 250);
    const std::string name = Type(kStep).name;
    const int32_t animation = Type(kStep).animation;
    CPropertyEditor::CopyProperties(kLamp, kStep);
    EXPECT_EQ(Type(kStep).weight, 12);
    EXPECT_EQ(Type(kStep).flags, 0x40);
    EXPECT_EQ(Type(kStep).objectClass, 3);
    EXPECT_EQ(Type(kStep).tradePriority, 8);
    EXPECT_EQ(GetObjectSemantic(Type(kStep).defaults, kSemValue), 250);
    EXPECT_EQ(Type(kStep).name, name);
    EXPECT_EQ(Type(kStep).animation, animation);
    Type(kBlock).weight = 99;
    for (const auto& pair : {std::pair<int32_t, int32_t>{-1, kBlock}, {kBlock, -1}, {kBlock, kBlock}})
        CPropertyEditor::CopyProperties(pair.first, pair.second);
    EXPECT_EQ(Type(kBlock).weight, 99);
}

TEST_F(PropertyEditorTest, TheMessagesOfCAndVWithoutAnObjectOrACopy)
{
    PointedPropertyEditor editor(nullptr);
    // Without a map view the messages have nowhere to go; the state is the
    // point here.
    editor.OnKey(PropertyKey('V'));
    editor.OnKey(PropertyKey('C'));
    EXPECT_EQ(editor.CopiedType(), -1);
    CObjectInstance* lamp = PlaceLive(kLamp, 100, 100);
    editor.Point(lamp);
    EXPECT_TRUE(editor.OnKey(PropertyKey('C', true))) << "Ctrl with an object is taken";
    EXPECT_EQ(editor.CopiedType(), -1) << "and does nothing";
    EXPECT_FALSE(editor.OnKey(PropertyKey('Q')));
}

TEST_F(PropertyEditorTest, ThePromptsRenameAndSetTheValueAndTheWeight)
{
    CObjectInstance* lamp = PlaceLive(kLamp, 100, 100);
    PointedPropertyEditor editor(nullptr);
    editor.OnKey(PropertyKey('R'));
    EXPECT_EQ(editor.Prompt(), nullptr) << "no object, no prompt";
    editor.Point(lamp);
    editor.OnKey(PropertyKey('R'));
    Answer(editor, "A very long lamp name indeed");
    EXPECT_EQ(std::string(Type(kLamp).name), "A very long lam") << "15 characters";

    editor.OnKey(PropertyKey('W'));
    Answer(editor, "45");
    EXPECT_EQ(Type(kLamp).weight, 45);

    editor.OnKey(PropertyKey('A'));
    Answer(editor, "300");
    EXPECT_EQ(GetObjectSemantic(Type(kLamp).defaults, kSemValue), 300);
    editor.OnKey(PropertyKey('A'));
    Answer(editor, "-1");
    EXPECT_FALSE(HasSemantic(Type(kLamp).defaults, kSemValue)) << "-1 removes the value";

    // A prompt open when the module goes is closed with it.
    editor.OnKey(PropertyKey('W'));
    EXPECT_NE(editor.Prompt(), nullptr);
    editor.OnKey(PropertyKey('R'));
    EXPECT_NE(g_PlateManager->FindPlate("InputWindow", nullptr), nullptr);
}

TEST_F(PropertyEditorTest, ClicksMarkTypesForExportAndTheCommandsWriteTheFiles)
{
    std::filesystem::create_directories("export");
    std::filesystem::create_directories("static");
    CObjectInstance* lamp = PlaceLive(kLamp, 100, 100);
    CObjectInstance* door = PlaceLive(kDoor, 300, 100);
    {
        PointedPropertyEditor editor(nullptr);
        EditorMouseRecord click;
        click.leftPressed = true;
        editor.Point(lamp);
        editor.OnMouse(click);
        editor.Point(door);
        editor.OnMouse(click);
        editor.OnMouse(click);
        editor.Point(nullptr);
        editor.OnMouse(click);
        EXPECT_EQ(editor.ExportList().Types(), (std::set<int32_t>{kLamp})) << "the second click unmarks";
        editor.OnCommand(kPropertySaveListCommand);
        editor.OnCommand(kPropertyExportCommand);
        editor.OnCommand(kPropertySaveParentsCommand);
    }
    CExportList saved;
    ASSERT_TRUE(saved.Load(kExportListFile));
    EXPECT_EQ(saved.Types(), (std::set<int32_t>{kLamp}));
    const std::string table = ReadWholeFile("export/export.txt");
    EXPECT_EQ(table.rfind(kPropertyExportHeader, 0), 0u) << "the header first";
    EXPECT_NE(table.find("\n" + std::to_string(kLamp)), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists("static/objects.000"));

    PointedPropertyEditor again(nullptr);
    EXPECT_EQ(again.ExportList().Types(), (std::set<int32_t>{kLamp})) << "read at construction";
}

// "Save Parent Data" writes the types as the dialog's Save does: the whole
// file replaced, ending after the last record; a failure is told and keeps
// the old file.
TEST_F(PropertyEditorTest, SaveParentDataReplacesTheFileWholeAndTellsAFailure)
{
    Bytes stale = ReadBinaryFile("static/objects.000");
    stale.resize(stale.size() + 2 * kParentRecordSize + 5, 0x55);
    WriteBinaryFile("static/objects.000", stale);
    Type(kStep).weight = 64;
    PointedPropertyEditor editor(nullptr);
    editor.OnCommand(kPropertySaveParentsCommand);
    const Bytes saved = ReadBinaryFile("static/objects.000");
    ASSERT_EQ(saved.size(), size_t(kDefaultTypes * kParentRecordSize)) << "no stale tail";
    EXPECT_EQ(ReadParentRecord(saved.data() + kStep * kParentRecordSize).weight, 64);
    EXPECT_TRUE(EditorMessageTexts().empty());

    std::filesystem::create_directories("static/objects.000.tmp");
    Type(kStep).weight = 65;
    editor.OnCommand(kPropertySaveParentsCommand);
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), saved);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{kObjectTypesNotSaved});
}

TEST_F(PropertyEditorTest, AnOpenDialogGoesWithTheModuleWhileItStillHearsIt)
{
    CObjectInstance* lamp = PlaceLive(kLamp, 100, 100);
    {
        PointedPropertyEditor editor(nullptr);
        editor.Point(lamp);
        editor.OnKey(PropertyKey(' '));
        ASSERT_NE(editor.Dialog(), nullptr);
        editor.Dialog()->SetNumber("Weight", 61);
    }
    EXPECT_EQ(g_PlateManager->FindPlate(kPropertyDialogLayout, nullptr), nullptr);
    EXPECT_EQ(Type(kLamp).weight, 61) << "the dialog stored its fields as it went";
}

} // namespace
