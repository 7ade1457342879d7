// The object editor on the wall tests' world: removing with the story
// protection, moving and copying meta objects, the door/key pair, hanging
// attachments, the object search, the multi-selection operations, heights
// and the property clipboard.
#include "EditorMessages.h"
#include "WallTestSupport.h"

#include "editor/DragInfo.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/EditorShell.h"
#include "editor/KeyList.h"
#include "editor/ObjectEditor.h"
#include "world/CellManager.h"
#include "world/EditorPolygon.h"
#include "editor/WorldObjectScan.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// "single": one barrel; "pair": two wall pieces; "key": a post handed out as a
// key; "torch": an inner wall piece hung above barrels.
const char kObjectRules[] = "startsection metaobjects\n"
                            "group stores\n"
                            "startdef metaobject NATURE single\n"
                            "object 3 0 0 0\n"
                            "enddef metaobject\n"
                            "startdef metaobject NATURE pair\n"
                            "object 4 0 0 0\n"
                            "object 4 80 0 0\n"
                            "enddef metaobject\n"
                            "startdef metaobject NATURE key\n"
                            "type KEY\n"
                            "object 2 0 0 0\n"
                            "enddef metaobject\n"
                            "startdef metaobject ATTACH torch\n"
                            "placement on 3\n"
                            "object 6 0 0 30\n"
                            "enddef metaobject\n"
                            "endsection metaobjects\n";

// Windows virtual key codes. OnKey takes them in the same byte as the letters, which is why 'R'
// and these constants go through the same helper.
constexpr uint8_t kVkPageUp = 0x21;
constexpr uint8_t kVkPageDown = 0x22;
constexpr uint8_t kVkAdd = 0x6B;
constexpr uint8_t kVkSubtract = 0x6D;

// One semantic and its value, as Put lays it over the defaults of the type.
struct TGiven {
    int semantic;
    int value;
};

// The fixture of the object editor: the wall tests' world with free tile slots, a view at a known
// origin and a message layer. The editor itself is not made in SetUp: a test calls Start, because
// the rules of the meta objects have to be chosen first.
class ObjectEditorTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        // Tiles with free slots around the test's objects, as a built world
        // has them: whole-map scans look at tile entries only.
        TileMap tiles;
        // Each of the 40 by 64 tiles gets four entries marked deleted, which count as free slots
        // and not as objects.
        for (int32_t c = 0; c < 40; ++c)
            for (int32_t r = 0; r < 64; ++r)
                tiles[{c, r}] = Tile(std::vector<TileObjectEntry>(4, Entry(0, 0, 0xFFFFF, 0, 0, kEntryDeleted)));
        // The world is closed before its file is written anew and opened again after that; the
        // global pointer then has to be set to the new world, as the old one is gone.
        m_world.reset();
        WriteWorld(kWorldFile, tiles);
        OpenWorld();
        g_World = m_world.get();
        m_world->CenterOn(1024, 2048);
        m_savedWidth = g_ScreenWidth;
        m_savedHeight = g_ScreenHeight;
        // A fixed screen size: its halves, 320 and 240, are what the search test expects between a
        // found tile and the view's origin.
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        m_messages = std::make_unique<EditorMessageLayer>();
        // No palette or overview window remembered from elsewhere.
        g_EditorPersist = {};
        std::filesystem::create_directories("editor");
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
        std::ofstream("editor/view_prop.dat") << "";
        m_view = std::make_unique<CEditorMapView>(nullptr);
        // The view does not start at the world's origin, so code that mixes up screen, world and
        // absolute points shows wrong numbers here.
        m_view->SetOrigin(OriginX() + 64, OriginY() + 64);
        // The point most tests build around, in absolute coordinates and inside the tiles filled
        // above.
        m_x = OriginX() + 800;
        m_y = OriginY() + 900;
    }
    // The editor goes before the view it points to. The clipboard is static and outlives the
    // editor, so it is cleared by hand, or a copy would reach the next test. The base class closes
    // its world last.
    void TearDown() override
    {
        m_editor.reset();
        m_view.reset();
        m_messages.reset();
        CObjectEditor::ClearClipboard();
        g_ScreenWidth = m_savedWidth;
        g_ScreenHeight = m_savedHeight;
        WallWorldTest::TearDown();
    }

    // Loads the rules before the editor is made, then switches the grid snap off with G. With the
    // snap on, objects would not have to land on the exact points the tests compare.
    void Start(const char* rules = kObjectRules)
    {
        LoadRules(rules);
        m_editor = std::make_unique<CObjectEditor>(m_view.get());
        m_editor->OnKey({'G', 0, 0, 1});
        ASSERT_FALSE(m_editor->GetSnap());
    }

    // A live object of the type at the absolute point with these semantics.
    CObjectInstance* Put(int32_t type, int32_t x, int32_t y, std::vector<TGiven> given = {})
    {
        // Starts from the defaults of the type and lays the given values over them. This is why a
        // lever put down without any values can already be a protected one.
        ObjectSemantics semantics = g_ObjectManager->Parent(type).defaults;
        for (const TGiven& g : given)
            SetObjectSemantic(semantics, g.semantic, g.value);
        const int32_t n = g_ObjectManager->CreateObject(type, x, y, 0, semantics.mask, semantics.values, false);
        EXPECT_GE(n, 0);
        return n >= 0 ? Live(n) : nullptr;
    }

    // The live object of the type whose box starts at x, if any.
    CObjectInstance* OfTypeAt(int32_t type, int32_t x) const
    {
        // A meta object is placed with the start of its box at the point, not with the instance's
        // origin. A barrel's box begins at 2, so one placed at m_x has its origin at m_x - 2, and
        // adding x0 finds it again.
        const ImageCube cube = GetObjectImageCube(type);
        for (CObjectInstance* instance : LiveOfType(type))
            if (OriginX() + instance->x + cube.x0 == x)
                return instance;
        return nullptr;
    }

    // The pointer over the absolute point, the picked object set first.
    void Mouse(CObjectInstance* picked, int32_t x, int32_t y, bool pressed, bool released, bool shift = false,
               bool ctrl = false)
    {
        // The picked object is set by hand, in place of the one the view would find under the
        // pointer; the handler works on it in the same call.
        m_editor->SetPicked(picked);
        EditorMouseRecord mouse;
        // The editor expects screen coordinates, so the view's current origin is taken off. It is
        // read on each call because a search may have moved the view.
        mouse.x = x - m_view->GetOriginX();
        mouse.y = y - m_view->GetOriginY();
        mouse.leftPressed = pressed;
        mouse.leftReleased = released;
        mouse.leftDown = pressed;
        mouse.shift = shift;
        mouse.ctrl = ctrl;
        m_editor->OnMouse(mouse);
    }

    // Sends one key with the object under the pointer set first, and also expects the editor to
    // report the key as handled. Without an argument nothing is picked.
    void Key(uint8_t key, bool ctrl = false, CObjectInstance* picked = nullptr)
    {
        m_editor->SetPicked(picked);
        EXPECT_TRUE(m_editor->OnKey({key, 0, uint8_t(ctrl ? 1 : 0), 1}));
    }

    int32_t Semantic(CObjectInstance* instance, int semantic) const
    {
        // Reads the object's record again before looking, so the value is the stored one and not a
        // leftover in the live object. -1 means the semantic is absent, which differs from a
        // present value of 0.
        g_ObjectManager->ReadExternalInfo(instance);
        return HasSemantic(instance->semantics, semantic) ? GetObjectSemantic(instance->semantics, semantic) : -1;
    }

    std::unique_ptr<EditorMessageLayer> m_messages;
    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CObjectEditor> m_editor;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int m_savedWidth = 0;
    int m_savedHeight = 0;
};

} // namespace

TEST_F(ObjectEditorTest, TheModuleStartsInCreateModeAndIsModuleFiveOfTheShell)
{
    Start();
    EXPECT_EQ(m_editor->GetMode(), kObjectModeCreate);
    const TEditorModuleRow* row = FindEditorModuleRow(5);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->viewKey, "OBJECT_EDIT");
    EXPECT_EQ(row->command, 4001);
    EXPECT_EQ(row->keypad, 5);
    ASSERT_NE(row->make, nullptr);
    // make returns a bare pointer which the caller owns. The cast shows that the row builds the
    // object editor and not some other module.
    std::unique_ptr<CEditorModule> made(row->make(m_view.get()));
    EXPECT_NE(dynamic_cast<CObjectEditor*>(made.get()), nullptr);

    // C stands last, so the way back into the create mode is tested from another mode and not from
    // the start mode.
    const struct {
        uint8_t key;
        int32_t mode;
        const char* text;
    } keys[] = {
        {'R', kObjectModeRemove, "object editing mode / remove objects"},
        {'A', kObjectModeAttach, "object editing mode / STATE_ATTACH"},
        {'K', kObjectModeDoorKey, "object editing mode / edit door/key pair"},
        {'C', kObjectModeCreate, "object editing mode / create object mode"},
    };
    for (const auto& k : keys) {
        Key(k.key);
        EXPECT_EQ(m_editor->GetMode(), k.mode) << k.key;
        EXPECT_EQ(m_view->ModeText(), k.text) << k.key;
    }
    m_editor->OnCommand(kObjCmdSpecialHacks);
    EXPECT_EQ(m_view->ModeText(), "object editing mode / special hacks");
    m_editor->OnCommand(6007);
    EXPECT_EQ(m_editor->GetPlacementSide(), kPlaceFront);
}

TEST_F(ObjectEditorTest, RemovingProtectedObjectsNeedsShiftAndControl)
{
    Start();
    Key('R');
    // A number of 0 on a door means that it has none yet, so it goes like a plain barrel, while
    // door 3 and key 4 are kept. Shift alone does not lift the protection; Shift together with
    // Ctrl does.
    const struct {
        const char* name;
        std::vector<TGiven> given;
        int32_t type;
        bool shift, ctrl;
        bool removed;
    } cases[] = {
        {"plain barrel", {}, kTypeBarrel, false, false, true},
        {"door number 0", {{kSemDoor, 0}}, kTypeBarrel, false, false, true},
        {"door number 3", {{kSemDoor, 3}}, kTypeBarrel, false, false, false},
        {"key number 4", {{kSemKey, 4}}, kTypeBarrel, false, false, false},
        {"lever in use, shift only", {}, kTypeLever, true, false, false},
        {"lever in use, shift and control", {}, kTypeLever, true, true, true},
        {"door number 3, shift and control", {{kSemDoor, 3}}, kTypeBarrel, true, true, true},
    };
    for (const auto& c : cases) {
        DeleteEditorMessages();
        CObjectInstance* object = Put(c.type, m_x, m_y, c.given);
        ASSERT_NE(object, nullptr) << c.name;
        // Counted after Put, so the difference below is the tested object alone and other objects
        // of the type in the world do not disturb it.
        const size_t before = LiveOfType(c.type).size();
        Mouse(object, m_x, m_y, true, false, c.shift, c.ctrl);
        EXPECT_EQ(LiveOfType(c.type).size(), c.removed ? before - 1 : before) << c.name;
        const std::vector<std::string> messages = EditorMessageTexts();
        if (c.removed) {
            EXPECT_TRUE(messages.empty()) << c.name;
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_EQ(messages[0], kStoryProtectionMessage) << c.name;
            // A protected object is still there after its case. It is removed through the object
            // manager, without the editor's protection, so that the next case finds the spot free.
            g_ObjectManager->RemoveAndDrop(OriginX(), OriginY(), object);
        }
    }
}

TEST_F(ObjectEditorTest, RemovingAStoryObjectTakesItOutOfTheStoryTable)
{
    Start();
    Key('R');
    // The 0 asks for a story object; the manager gives the real id, which is read back below.
    CObjectInstance* object = Put(kTypeBarrel, m_x, m_y, {{kSemStoryId, 0}});
    ASSERT_NE(object, nullptr);
    // The story id the object manager gave it on creation.
    const int32_t stories = g_ObjectManager->GetStoryObjectCount();
    const int32_t id = Semantic(object, kSemStoryId);
    ASSERT_GE(id, 0);
    // Story objects are protected, so the removal needs both keys.
    Mouse(object, m_x, m_y, true, false, true, true);
    EXPECT_TRUE(LiveOfType(kTypeBarrel).empty());
    EXPECT_LT(g_ObjectManager->GetStoryObjectCount(), stories);
    // A smaller count could also come from dropping the wrong entry, so the remaining ones are
    // searched for the removed id.
    for (int32_t n = 0; n < g_ObjectManager->GetStoryObjectCount(); ++n)
        EXPECT_NE(g_ObjectManager->GetStoryObject(n).storyId, id);
}

TEST_F(ObjectEditorTest, AClickMovesAMetaObjectAndControlCopiesIt)
{
    Start();
    ASSERT_GE(g_MetaObjectList->PlaceMetaObjectOnGround(Meta("single"), m_x, m_y, nullptr), 0);
    CObjectInstance* barrel = OfTypeAt(kTypeBarrel, m_x);
    ASSERT_NE(barrel, nullptr);

    // Moved: taken out of the world at the press, placed at the release.
    Mouse(barrel, m_x + 5, m_y, true, false);
    ASSERT_NE(m_editor->GetDragInfo(), nullptr);
    EXPECT_TRUE(LiveOfType(kTypeBarrel).empty());
    Mouse(nullptr, m_x + 105, m_y, false, true);
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr);
    ASSERT_EQ(LiveOfType(kTypeBarrel).size(), 1u);
    ASSERT_NE(OfTypeAt(kTypeBarrel, m_x + 100), nullptr);

    // Copied: the source stays, the copy stays in hand while Ctrl is held.
    Mouse(OfTypeAt(kTypeBarrel, m_x + 100), m_x + 100, m_y, true, false, false, true);
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 1u);
    // With Ctrl still held the release places one copy and keeps the next in hand, making two
    // barrels.
    Mouse(nullptr, m_x + 200, m_y, false, true, false, true);
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 2u);
    ASSERT_NE(m_editor->GetDragInfo(), nullptr);
    // Without Ctrl the release places the third barrel and empties the hand.
    Mouse(nullptr, m_x + 300, m_y, false, true);
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 3u);
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr);
    EXPECT_NE(OfTypeAt(kTypeBarrel, m_x + 200), nullptr);
    EXPECT_NE(OfTypeAt(kTypeBarrel, m_x + 300), nullptr);

    // An object of no meta object is not picked up.
    CObjectInstance* wall = Put(kTypeWallX, m_x, m_y + 200);
    Mouse(wall, m_x, m_y + 200, true, false);
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr);
    EXPECT_EQ(LiveOfType(kTypeWallX).size(), 1u);
    // The press on the wall is passed over in silence, unlike a press on a protected object, which
    // gives a message.
    EXPECT_TRUE(EditorMessageTexts().empty());
}

TEST_F(ObjectEditorTest, MechanismObjectsMoveOnlyWithShiftAndControlAndKeepTheirStory)
{
    Start();
    ObjectSemantics story{};
    SetObjectSemantic(story, kSemStoryId, 0);
    // The story semantic is handed over at the placement, so the meta object's barrel becomes a
    // story object with an id of its own.
    ASSERT_GE(g_MetaObjectList->PlaceMetaObjectOnGround(Meta("single"), m_x, m_y, &story), 0);
    CObjectInstance* barrel = OfTypeAt(kTypeBarrel, m_x);
    ASSERT_NE(barrel, nullptr);
    const int32_t id = Semantic(barrel, kSemStoryId);

    // A plain press is refused with a message, and the barrel stays in the world: the check comes
    // before the object is taken out.
    Mouse(barrel, m_x, m_y, true, false);
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{kStoryProtectionMessage});
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 1u);

    // With both keys it moves; with Ctrl held at the release a story object
    // still leaves the hand after one placement.
    Mouse(barrel, m_x, m_y, true, false, true, true);
    ASSERT_NE(m_editor->GetDragInfo(), nullptr);
    EXPECT_TRUE(m_editor->GetDragInfo()->HasStoryObject());
    Mouse(nullptr, m_x + 100, m_y, false, true, false, true);
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr);
    CObjectInstance* moved = OfTypeAt(kTypeBarrel, m_x + 100);
    ASSERT_NE(moved, nullptr);
    // The object was taken out and placed anew, yet it has the same id; a new one would cut the
    // story's tie to it.
    EXPECT_EQ(Semantic(moved, kSemStoryId), id);
}

TEST_F(ObjectEditorTest, ShiftAtTheReleaseStepsThroughTheGroup)
{
    Start();
    const int32_t group = NatureGroups->FindGroup("stores");
    ASSERT_GE(group, 0);
    // "single", "pair" and "key". "torch" is an ATTACH object and does not count among the entries
    // of this NATURE group.
    ASSERT_EQ(NatureGroups->GetEntryCount(group), 3);
    // A palette choice of the group's first entry.
    CObjectEditor::OnWindowEvent(m_editor.get(), (group << 16) + 1, 0);
    ASSERT_NE(m_editor->GetDragInfo(), nullptr);
    EXPECT_EQ(m_editor->GetDragInfo()->GetMetaIndex(), Meta("single"));
    // Shift places the barrel in hand and steps the current entry from 0 to 1, without taking that
    // entry in hand.
    Mouse(nullptr, m_x, m_y, false, true, true, false);
    EXPECT_EQ(m_editor->GetCurrentEntry(), 1);
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr) << "without Ctrl nothing stays in hand";
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 1u);

    // The keypad steps groups and entries and takes the entry in hand.
    Key(kVkAdd, true);
    EXPECT_EQ(m_editor->GetCurrentEntry(), 2);
    ASSERT_NE(m_editor->GetDragInfo(), nullptr);
    EXPECT_EQ(m_editor->GetDragInfo()->GetMetaIndex(), Meta("key"));
    // Space empties the hand, so that the next check for a held object cannot be met by the old
    // one.
    Key(' ');
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr);
    Key(kVkAdd, true);
    EXPECT_EQ(m_editor->GetCurrentEntry(), 0) << "wraps after the last";
    Key(' ');
    // Stepping back from entry 0 wraps to the last one, 2.
    Key(kVkSubtract, true);
    EXPECT_EQ(m_editor->GetCurrentEntry(), 2);
}

TEST_F(ObjectEditorTest, TheDoorKeyModeNumbersAChestAndHandsOutItsKey)
{
    Start();
    // The world's door and key hold 1 and 2; the key list on disk was
    // written before them and knows neither.
    WriteBinaryFile("editor/keylist.bin", Bytes(4, 0));
    // Set back by an hour, the file is clearly older than the world's objects, whatever the
    // resolution of the file times; the editor then has to look for used numbers in the world.
    std::filesystem::last_write_time("editor/keylist.bin",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    Put(kTypeBarrel, m_x + 400, m_y, {{kSemDoor, 1}});
    Put(kTypeBarrel, m_x + 600, m_y, {{kSemKey, 2}});
    // A chest with number 0: it is a chest, but has no number yet.
    CObjectInstance* chest = Put(kTypeBarrel, m_x, m_y, {{kSemChest, 0}});
    CObjectInstance* plain = Put(kTypeBarrel, m_x + 200, m_y);
    m_editor->OnCommand(kObjCmdDoorKeyPair);
    ASSERT_EQ(m_editor->GetMode(), kObjectModeDoorKey);
    ASSERT_NE(m_editor->GetKeyList(), nullptr);

    // Objects that are no door or chest are not picked.
    Mouse(plain, m_x + 200, m_y, true, false);
    EXPECT_EQ(m_editor->PickedObject(), nullptr);
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr);

    Mouse(chest, m_x, m_y, true, false);
    // 1 is used by the door and 2 by the key, so 3 is the first free number. Doors, keys and
    // chests share one row of numbers.
    EXPECT_EQ(Semantic(chest, kSemChest), 3);
    EXPECT_TRUE(HasSemantic(chest->semantics, kSemLocked));
    ASSERT_NE(m_editor->GetDragInfo(), nullptr);
    EXPECT_EQ(m_editor->GetDragInfo()->GetMetaIndex(), Meta("key"));
    // The key in hand already carries the chest's number before it is placed, which is what ties
    // the two together.
    EXPECT_EQ(GetObjectSemantic(*m_editor->GetDragInfo()->GetPartSemantics(0), kSemKey), 3);
    // The mode changes to creating, as the key in hand is placed like any other new object.
    EXPECT_EQ(m_editor->GetMode(), kObjectModeCreate);
    EXPECT_EQ(m_view->MessageText(), "Chest locked with number 3: its key is in hand");

    // The press's own release places nothing; the next one places the key.
    Mouse(nullptr, m_x + 100, m_y + 100, false, true);
    EXPECT_TRUE(LiveOfType(kTypePost).empty());
    Mouse(nullptr, m_x + 100, m_y + 100, false, true);
    ASSERT_EQ(LiveOfType(kTypePost).size(), 1u);
    EXPECT_EQ(Semantic(LiveOfType(kTypePost)[0], kSemKey), 3);

    // K with the pointer on a door numbers it at once and hands out its key;
    // on anything else it only enters the mode.
    CObjectInstance* door = Put(kTypeBarrel, m_x + 300, m_y + 200, {{kSemDoor, 0}});
    Key('K', false, plain);
    EXPECT_EQ(m_editor->GetMode(), kObjectModeDoorKey);
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr);
    Key('K', false, door);
    // 3 now belongs to the chest and its key, so the door gets 4.
    EXPECT_EQ(Semantic(door, kSemDoor), 4);
    ASSERT_NE(m_editor->GetDragInfo(), nullptr);
    EXPECT_EQ(GetObjectSemantic(*m_editor->GetDragInfo()->GetPartSemantics(0), kSemKey), 4);
    EXPECT_EQ(m_view->MessageText(), "Door locked with number 4: its key is in hand");
    // No press started it: the builder's first click places the key.
    Mouse(nullptr, m_x + 100, m_y + 300, true, false);
    Mouse(nullptr, m_x + 100, m_y + 300, false, true);
    ASSERT_EQ(LiveOfType(kTypePost).size(), 2u);
    EXPECT_EQ(m_editor->GetDragInfo(), nullptr);
}

TEST_F(ObjectEditorTest, DoorKeyErrorsLeaveTheDoorAsItWas)
{
    // Two ways for the key to fail: the rules define no key object, or the one they define has two
    // parts, where a key in hand has to be one object.
    const struct {
        const char* name;
        const char* rules;
        const char* message;
    } cases[] = {
        {"no key objects", "startsection metaobjects\nendsection metaobjects\n",
         "No can do! Please define the keys in editor.dat"},
        {"a key of two parts",
         "startsection metaobjects\nstartdef metaobject NATURE key\ntype KEY\nobject 2 0 0 0\nobject 2 40 0 0\n"
         "enddef metaobject\nendsection metaobjects\n",
         "Error - wrong drag info object count"},
    };
    for (const auto& c : cases) {
        // The lists are global and would still hold the rules of the case before; both the meta
        // objects and the groups start empty before Start loads the new rules.
        delete g_MetaObjectList;
        g_MetaObjectList = new CMetaObjectList;
        NatureGroups->Clear();
        Start(c.rules);
        DeleteEditorMessages();
        CObjectInstance* door = Put(kTypeBarrel, m_x, m_y, {{kSemDoor, 0}});
        // K enters the mode even without key objects; the command does not.
        Key('K');
        ASSERT_EQ(m_editor->GetMode(), kObjectModeDoorKey) << c.name;
        Mouse(door, m_x, m_y, true, false);
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{c.message}) << c.name;
        // Nothing is written to the door before its key is certain. A door that was numbered and
        // locked first would be left without a key.
        EXPECT_EQ(Semantic(door, kSemDoor), 0) << c.name;
        EXPECT_FALSE(HasSemantic(door->semantics, kSemLocked)) << c.name;
        EXPECT_EQ(m_editor->GetDragInfo(), nullptr) << c.name;
        g_ObjectManager->RemoveAndDrop(OriginX(), OriginY(), door);
        // The editor is closed before the next round deletes the meta object list under it.
        m_editor.reset();
    }
    delete g_MetaObjectList;
    g_MetaObjectList = new CMetaObjectList;
    Start("startsection metaobjects\nendsection metaobjects\n");
    DeleteEditorMessages();
    // The menu command looks for key objects before it changes the mode, so the editor stays in
    // the create mode.
    m_editor->OnCommand(kObjCmdDoorKeyPair);
    EXPECT_EQ(m_editor->GetMode(), kObjectModeCreate);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"No can do! Please define the keys in editor.dat"});
}

TEST_F(ObjectEditorTest, AttachingStopsBeforeTouchingAProtectedObject)
{
    Start();
    // In the instance order: a post, a lever in use, then the barrel the
    // torch hangs on, all on the barrel's footprint.
    CObjectInstance* post = Put(kTypePost, m_x + 2, m_y + 4);
    CObjectInstance* lever = Put(kTypeLever, m_x + 2, m_y + 4);
    CObjectInstance* barrel = Put(kTypeBarrel, m_x, m_y);
    ASSERT_TRUE(post && lever && barrel);
    Key('A');
    // The plus key chooses the first attachment, entry 0, which is the torch.
    Key(kVkAdd);
    ASSERT_EQ(m_editor->GetAttachEntry(), 0);
    Mouse(barrel, m_x, m_y, true, false);
    EXPECT_EQ(EditorMessageTexts(),
              std::vector<std::string>{"Attachment would remove a protected object - first remove manually!"});
    // The post comes before the lever in the instance order. Removing while checking would have
    // taken the post before the lever stopped the work, so the check has to run over the whole set
    // first.
    EXPECT_EQ(LiveOfType(kTypePost).size(), 1u) << "nothing goes when one object may not";
    EXPECT_EQ(LiveOfType(kTypeLever).size(), 1u);
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 1u);

    // Without the lever the post goes and the torch is placed.
    DeleteEditorMessages();
    g_ObjectManager->RemoveAndDrop(OriginX(), OriginY(), LiveOfType(kTypeLever)[0]);
    // The pointers are fetched again from the live list, as a removal came in between.
    barrel = LiveOfType(kTypeBarrel)[0];
    Mouse(barrel, m_x, m_y, true, false);
    EXPECT_TRUE(EditorMessageTexts().empty());
    EXPECT_TRUE(LiveOfType(kTypePost).empty());
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 1u);
    // The torch is built of object type 6, the inner wall piece.
    EXPECT_EQ(LiveOfType(kTypeWallInner).size(), 1u);
}

TEST_F(ObjectEditorTest, TheObjectSearchFindsInRowOrderAndFindNextResumes)
{
    Start();
    // The second in row order stands further left, one tile row lower.
    Put(kTypePost, m_x + 128, m_y);
    Put(kTypePost, m_x, m_y + 64);
    // The search goes on a step at a time with each mouse call. The limit of 600 calls ends the
    // loop when a search does not stop by itself; the checks after it then fail.
    auto run = [&] {
        for (int n = 0; n < 600 && m_editor->IsSearching(); ++n)
            Mouse(nullptr, m_x, m_y, false, false);
    };
    // Cancelled: no search.
    m_editor->OnCommand(kObjCmdFindObject);
    ASSERT_NE(m_editor->GetInputWindow(), nullptr);
    CObjectEditor::OnFindInput(m_editor.get(), 0, nullptr);
    EXPECT_EQ(m_editor->GetSearchType(), -1);
    EXPECT_FALSE(m_editor->IsSearching());

    CObjectEditor::OnFindInput(m_editor.get(), 1, "2");
    EXPECT_EQ(m_editor->GetSearchType(), kTypePost);
    run();
    const int32_t firstColumn = (m_x + 128) / 64;
    // The stored column is one past the find, so that Find Next goes on behind the object and does
    // not find it again.
    EXPECT_EQ(m_editor->GetSearchColumn(), firstColumn + 1);
    EXPECT_EQ(m_editor->GetSearchRow(), m_y / 64);
    // The view is centred on the tile: its left edge less half of the 640 pixel screen, its upper
    // edge less half of the 480.
    EXPECT_EQ(m_view->GetOriginX(), firstColumn * 64 - 320);
    EXPECT_EQ(m_view->GetOriginY(), (m_y / 64) * 64 - 240);

    Key('F');
    run();
    EXPECT_EQ(m_editor->GetSearchColumn(), m_x / 64 + 1);
    // The second post lies one tile row further down, so the search started again at the left edge
    // of that row.
    EXPECT_EQ(m_editor->GetSearchRow(), (m_y + 64) / 64);

    Key('F');
    run();
    // At the end of the map the position is set to -1, which means that there is nothing to
    // resume.
    EXPECT_EQ(m_editor->GetSearchColumn(), -1);
    EXPECT_EQ(m_editor->GetSearchRow(), -1);
    EXPECT_EQ(m_view->MessageText(), "object search finished");
    Key('F');
    EXPECT_FALSE(m_editor->IsSearching()) << "Find Next needs a new Find Object";
}

// "Create Object By Parent" takes the meta object built of the typed type
// in hand; a number that none is built of is refused with what may be typed.
TEST_F(ObjectEditorTest, CreateByParentTakesTheTypesMetaObjectOrSaysWhatMayBeTyped)
{
    Start();
    DeleteEditorMessages();
    // The message names the highest type that may be typed, which is the number of types less one.
    const std::string range =
        "Object index out of range!\n\nThe object types are 0 to " + std::to_string(g_ObjectManager->ParentCount() - 1) + ".";
    // Two numbers lie outside the range, one above and one below. Type 1 lies inside it, but none
    // of the meta objects in the rules has a part of that type, and it gets a message of its own.
    const struct {
        const char* typed;
        std::string message;
    } refused[] = {
        {"999", range},
        {"-1", range},
        {"1", "Object index out of range!\n\nNo meta object of editor\\editor.dat is built of object type 1."},
    };
    for (const auto& c : refused) {
        CObjectEditor::OnParentInput(m_editor.get(), 1, c.typed);
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{c.message}) << c.typed;
        EXPECT_EQ(m_editor->GetDragInfo(), nullptr) << c.typed;
        DeleteEditorMessages();
    }
    // Type 3 is the one part of "single". "torch" names 3 as well, but as the type it is placed
    // on, not as a part.
    CObjectEditor::OnParentInput(m_editor.get(), 1, "3");
    EXPECT_TRUE(EditorMessageTexts().empty());
    EXPECT_NE(m_editor->GetDragInfo(), nullptr);
}

TEST_F(ObjectEditorTest, TheMultiSelectionDeletesAndReheightsItsObjects)
{
    Start();
    // These commands work on the objects inside the polygon and refuse to start without one.
    const struct {
        int32_t command;
    } guarded[] = {{kObjCmdDeleteObjects}, {kObjCmdElevateToCellHeight}, {kObjCmdChangeHeight}};
    for (const auto& g : guarded) {
        DeleteEditorMessages();
        m_editor->OnCommand(g.command);
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Create a multi selection first!"}) << g.command;
    }
    CObjectInstance* plain = Put(kTypeBarrel, m_x, m_y);
    Put(kTypeBarrel, m_x + 40, m_y, {{kSemStoryId, 0}});
    Put(kTypePost, m_x + 300, m_y);
    ASSERT_NE(plain, nullptr);

    m_editor->OnCommand(kObjCmdPolygonCreate);
    EXPECT_EQ(m_editor->GetMode(), kObjectModeCreatePolygon);
    // Each press adds a corner. The rectangle reaches from 30 left to 120 right of m_x: the
    // barrels at 0 and 40 lie inside, the post at 300 does not.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{
             {m_x - 30, m_y - 60}, {m_x + 120, m_y - 60}, {m_x + 120, m_y + 40}, {m_x - 30, m_y + 40}})
        Mouse(nullptr, x, y, true, false);
    ASSERT_EQ(m_editor->GetSelection()->GetCount(), 4);

    // Change height through its input: the barrels inside rise by 6.
    m_editor->OnCommand(kObjCmdChangeHeight);
    ASSERT_NE(m_editor->GetInputWindow(), nullptr);
    // The input's callback is called directly, with 1 for confirmed and the typed text.
    CObjectEditor::OnHeightInput(m_editor.get(), 1, "6");
    for (CObjectInstance* barrel : LiveOfType(kTypeBarrel))
        EXPECT_EQ(barrel->height, 6);
    EXPECT_EQ(LiveOfType(kTypePost)[0]->height, 0);

    // Raised to the height of the cell under the footprint's right corner
    // (the box from (2, 4), 16 long and 16 deep): 6 < 16.
    g_World->Managers().cells->SetCellHeight((m_x + m_y + 30) / 32, (m_y + 12) / 32, 16);
    m_editor->OnCommand(kObjCmdElevateToCellHeight);
    bool raised = false;
    for (CObjectInstance* barrel : LiveOfType(kTypeBarrel))
        if (OriginX() + barrel->x == m_x)
            raised = barrel->height == 16;
    EXPECT_TRUE(raised);

    // Deleting keeps the story object.
    m_editor->OnCommand(kObjCmdDeleteObjects);
    // Both barrels lie in the polygon and one is left: the deletion passes over the story object,
    // where the remove mode would have shown a message.
    ASSERT_EQ(LiveOfType(kTypeBarrel).size(), 1u);
    EXPECT_EQ(Semantic(LiveOfType(kTypeBarrel)[0], kSemStoryId) >= 0, true);
    EXPECT_EQ(LiveOfType(kTypePost).size(), 1u);

    // The input after the polygon has gone.
    m_editor->OnCommand(kObjCmdPolygonRemove);
    EXPECT_EQ(m_editor->GetSelection(), nullptr);
    DeleteEditorMessages();
    // The input window can outlive the polygon it was opened for, so the callback has to look for
    // the selection again when the answer comes.
    CObjectEditor::OnHeightInput(m_editor.get(), 1, "6");
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Error: Multi selection lost!"});
}

TEST_F(ObjectEditorTest, ElevateCellsStepsTheCellsInsideWithinTheirRange)
{
    Start();
    CCellManager& cells = *g_World->Managers().cells;
    // The row and column of the cell at the test point, by the same rule as above: y / 32 and (x +
    // y) / 32.
    const int32_t r = m_y / 32;
    const int32_t c = (m_x + m_y) / 32;
    m_editor->OnCommand(kObjCmdElevateCells);
    DeleteEditorMessages();
    Key(kVkAdd);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Please create a multi selection polygon first"});
    m_editor->OnCommand(kObjCmdPolygonCreate);
    // A square around the corner point of cell (c, r) only.
    const int32_t px = (c - r) * 32;
    const int32_t py = r * 32;
    // The square reaches 4 units to each side, while neighbouring corner points are 32 units away,
    // so just one cell is selected.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{
             {px - 4, py - 4}, {px + 4, py - 4}, {px + 4, py + 4}, {px - 4, py + 4}})
        Mouse(nullptr, x, y, true, false);
    // Drawing the polygon is a mode of its own, so the elevate mode has to be entered again before
    // the keys count for cells.
    m_editor->OnCommand(kObjCmdElevateCells);
    // A step is 4 units: 8 becomes 12 or 4. At 1020 and at 0 the height stays where it is instead
    // of running over or below zero.
    const struct {
        int32_t start;
        uint8_t key;
        int32_t expected;
    } cases[] = {{8, kVkAdd, 12}, {8, kVkSubtract, 4}, {1020, kVkAdd, 1020}, {0, kVkSubtract, 0}};
    for (const auto& k : cases) {
        cells.SetCellHeight(c, r, k.start);
        cells.SetCellHeight(c + 1, r, 40);
        Key(k.key);
        // The cell stores its height in units of 4, so the stored number is multiplied to compare
        // it with the value given to SetCellHeight; 1020 is stored as 255.
        EXPECT_EQ(4 * cells.CellAt(c, r).floorHeight, k.expected) << k.start;
        EXPECT_EQ(4 * cells.CellAt(c + 1, r).floorHeight, 40) << "outside the polygon";
    }
}

TEST_F(ObjectEditorTest, PageKeysSetTheHeightOfThePickedObject)
{
    Start();
    CObjectInstance* barrel = Put(kTypeBarrel, m_x, m_y);
    // Without Ctrl a step is 1, with Ctrl it is 10. Going down, Ctrl takes 10 only when that much
    // is there: 12 becomes 2, but 5 becomes 4 by a single step. At 0 the object stays on the
    // ground.
    const struct {
        int16_t start;
        uint8_t key;
        bool ctrl;
        int16_t expected;
    } cases[] = {
        {0, kVkPageUp, false, 1},   {0, kVkPageUp, true, 10},     {0, kVkPageDown, false, 0},
        {5, kVkPageDown, true, 4},  {12, kVkPageDown, true, 2},   {12, kVkPageDown, false, 11},
    };
    for (const auto& k : cases) {
        barrel->height = k.start;
        Key(k.key, k.ctrl, barrel);
        EXPECT_EQ(barrel->height, k.expected) << k.start << " " << int(k.key) << " " << k.ctrl;
    }
    // Written to the object's record.
    ExternalObjectInfo record{};
    ASSERT_TRUE(g_ObjectManager->ReadExternalRecord(barrel->externalIndex, &record));
    // 11 is the result of the last case, 12 less 1: the key stored the height and did not merely
    // change the live object.
    EXPECT_EQ(record.height, 11);
}

TEST_F(ObjectEditorTest, PastingKeepsTheInstancesOwnKeyDoorAndStoryValues)
{
    Start();
    // Source and target differ on purpose: both have a key number, the source alone has a door
    // number and a light, the target alone has a value.
    CObjectInstance* source = Put(kTypeBarrel, m_x, m_y, {{kSemKey, 5}, {kSemDoor, 2}, {kSemLight, 7}});
    CObjectInstance* target = Put(kTypeBarrel, m_x + 100, m_y, {{kSemKey, 9}, {kSemValue, 300}});
    // Paste without a copy does nothing.
    Key('V', true, target);
    EXPECT_EQ(Semantic(target, kSemValue), 300);

    Key('C', true, source);
    ASSERT_NE(CObjectEditor::Clipboard(), nullptr);
    // Ctrl and C copy; the letter alone would have chosen the create mode.
    EXPECT_EQ(m_editor->GetMode(), kObjectModeCreate);
    Key('V', true, target);
    EXPECT_EQ(CObjectEditor::Clipboard(), nullptr) << "one copy serves one paste";
    EXPECT_EQ(Semantic(target, kSemLight), 7);
    // The paste replaces the set and does not add to it: the target's value goes because the
    // source has none.
    EXPECT_EQ(Semantic(target, kSemValue), -1);
    EXPECT_EQ(Semantic(target, kSemKey), 9);
    // The source's door number is not taken over, as two doors would then share one number.
    EXPECT_EQ(Semantic(target, kSemDoor), -1);

    // I and O set and clear the inside mark in the record.
    Key('I', false, target);
    // The mark is set with the value 0, so being inside shows in the semantic's presence and not
    // in its value.
    EXPECT_EQ(Semantic(target, kSemInside), 0);
    Key('O', false, target);
    EXPECT_EQ(Semantic(target, kSemInside), -1);
}

// Every number that is the object's own stays through a paste; the copied
// object's numbers are not taken over, its contents index neither.
TEST_F(ObjectEditorTest, PastingKeepsEveryOwnNumber)
{
    struct Case {
        int bit;
        int32_t own;      // -1: the target has none
        int32_t copied;   // the copied object's value
        int32_t expected; // -1: absent after the paste
    };
    // A number the target has stays, and one it lacks is not brought in by the copy. The inventory
    // is the exception in the last case: the target gets the semantic, but with 0 in place of the
    // copied index 13.
    const Case cases[] = {
        {kSemKey, 9, 5, 9},         {kSemKey, -1, 5, -1},        {kSemDoor, 3, 2, 3},      {kSemDoor, -1, 2, -1},
        {kSemStoryId, 4, 6, 4},     {kSemChest, 7, 8, 7},        {kSemChest, -1, 8, -1},   {kSemLever, 10, 11, 10},
        {kSemLever, -1, 11, -1},    {kSemInventory, 12, 13, 12}, {kSemInventory, -1, 13, 0},
    };
    Start();
    int32_t x = m_x;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "semantic " << c.bit << " own " << c.own);
        CObjectInstance* source = Put(kTypeBarrel, x, m_y, {{c.bit, c.copied}, {kSemLight, 7}});
        // A mark that has to vanish: were it still there after the paste, the semantics would not
        // have been replaced.
        std::vector<TGiven> given = {{kSemValue, 300}};
        if (c.own >= 0)
            given.push_back({c.bit, c.own});
        CObjectInstance* target = Put(kTypeBarrel, x + 100, m_y, given);
        // Each case works 200 units further on, so source and target stand apart from the pairs
        // before them.
        x += 200;
        ASSERT_TRUE(source && target);
        // Copied anew in each round, since a paste uses the copy up.
        Key('C', true, source);
        Key('V', true, target);
        EXPECT_EQ(Semantic(target, kSemLight), 7) << "the copied semantics";
        EXPECT_EQ(Semantic(target, kSemValue), -1);
        EXPECT_EQ(Semantic(target, c.bit), c.expected);
        EXPECT_EQ(Semantic(source, c.bit), c.copied) << "the copied object keeps its own";
    }
}

TEST_F(ObjectEditorTest, SpecialHacksMoveTheObjectAScreenRowUpOrDown)
{
    Start();
    CObjectInstance* barrel = Put(kTypeBarrel, m_x, m_y, {{kSemLight, 4}});
    barrel->height = 8;
    // The height was set on the live object alone; this writes it to the record too, so the move
    // finds 8 in both places.
    CObjectEditor::WriteBackObject(barrel);
    const int32_t y = barrel->y;
    m_editor->OnCommand(kObjCmdSpecialHacks);
    // In this mode Page Down moves the object down the map, where it would otherwise lower its
    // height; the height check below tells the two apart.
    Key(kVkPageDown, false, barrel);
    EXPECT_EQ(m_editor->PickedObject(), nullptr);
    ASSERT_EQ(LiveOfType(kTypeBarrel).size(), 1u);
    // Fetched again after the move, as the editor has let go of the picked object and the old
    // pointer is not used any more.
    CObjectInstance* moved = LiveOfType(kTypeBarrel)[0];
    EXPECT_EQ(moved->y, y + 64);
    EXPECT_EQ(moved->height, 8);
    EXPECT_EQ(Semantic(moved, kSemLight), 4);
}

TEST_F(ObjectEditorTest, TheWindowsOpenWhenTheEditorClosedOpenAgainAtItsNextStart)
{
    // No state file: neither window.
    Start();
    EXPECT_EQ(m_editor->GetPaletteWindow(), nullptr);
    EXPECT_EQ(m_editor->GetOverviewWindow(), nullptr);
    m_editor->OnCommand(kObjCmdThinSelector);
    m_editor->OnCommand(kObjCmdOverviewSelector);
    ASSERT_NE(m_editor->GetPaletteWindow(), nullptr);
    ASSERT_NE(m_editor->GetOverviewWindow(), nullptr);
    // The editor writes the state of its windows when it is closed.
    m_editor.reset();
    // One byte for each of the two windows, 1 for open. The length is given so that the comparison
    // covers exactly two bytes.
    EXPECT_EQ(ReadWholeFile("editor/ed_persist.bin"), std::string("\x01\x01", 2));

    // The first case reads the file written above, so it has to come before the one that deletes
    // it.
    struct Case {
        const char* what;
        bool deleteFile;
        bool open;
    } cases[] = {
        {"closed with both open", false, true},
        {"the state file deleted", true, false},
    };
    for (const Case& c : cases) {
        // A new program: the record starts as zero.
        g_EditorPersist = {};
        if (c.deleteFile)
            std::filesystem::remove("editor/ed_persist.bin");
        m_editor = std::make_unique<CObjectEditor>(m_view.get());
        EXPECT_EQ(m_editor->GetPaletteWindow() != nullptr, c.open) << c.what;
        EXPECT_EQ(m_editor->GetOverviewWindow() != nullptr, c.open) << c.what;
        m_editor.reset();
        // Lets the plate manager take away the windows of the closed editor before the next one
        // starts.
        g_PlateManager->Update(0);
    }
}
