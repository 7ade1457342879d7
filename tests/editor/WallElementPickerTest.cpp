// The wall-type editor's keys: wall types named, added, stepped and
// removed; the elements of the current one stepped, re-typed, re-sided,
// added from the picture-list object and removed.
#include "WallTestSupport.h"

#include "editor/EditorMapView.h"
#include "core/ShellState.h"
#include "editor/StateBar.h"
#include "editor/WallEditor.h"
#include "graphics/SpriteSorter.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class WallElementPickerTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        ASSERT_TRUE(GameMakeFolder("editor"));
        WriteTextFile("editor/view_prop.dat", "");
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_picker = std::make_unique<CWallElementPicker>(m_view.get());
    }
    void TearDown() override
    {
        m_picker.reset();
        m_view.reset();
        WallWorldTest::TearDown();
    }

    void Key(int key, bool shift = false)
    {
        EditorKeyRecord record;
        record.key = uint8_t(key);
        record.shift = shift ? 1 : 0;
        record.down = 1;
        EXPECT_TRUE(m_picker->OnKey(record));
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            Key(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
    }

    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CWallElementPicker> m_picker;
};

const char kPickerRules[] = "startsection metaobjects\n"
                            "group stone\n"
                            "startdef metaobject WALL run\nobject 0 0 0 0\nenddef metaobject\n"
                            "startdef metaobject WALL deep\nobject 1 0 0 0\nenddef metaobject\n"
                            "startdef metaobject WALL other\nobject 4 0 0 0\nenddef metaobject\n"
                            "group brick\n"
                            "startdef metaobject WALL brick_run\nobject 4 0 0 0\nenddef metaobject\n"
                            "group pieces\n"
                            "startdef metaobject NATURE pillar\nobject 2 0 0 0\nenddef metaobject\n"
                            "endsection metaobjects\n";

TEST_F(WallElementPickerTest, NamingAddsAnEmptyWallType)
{
    EXPECT_EQ(m_picker->GetMode(), CWallElementPicker::kSelectType);
    // Element modes need a wall type.
    Key('E');
    EXPECT_EQ(m_picker->GetMode(), CWallElementPicker::kSelectType);
    Key('N');
    EXPECT_EQ(m_picker->GetMode(), CWallElementPicker::kNaming);
    Type("gate 2");
    EXPECT_STREQ(m_picker->GetName(), "gate 2");
    Key(VK_RETURN);
    EXPECT_EQ(m_picker->GetMode(), CWallElementPicker::kSelectType);
    ASSERT_EQ(g_EdgeRules.GetCount(), 1);
    EXPECT_EQ(m_picker->GetWallType(), 0);
    EXPECT_STREQ(g_EdgeRules.GetName(0), "gate 2");
    EXPECT_EQ(g_EdgeRules.GetMinWidth(0), 0);
    EXPECT_EQ(g_EdgeRules.GetMinDepth(0), 0);
    // A name is cut at 63 characters.
    Key('N');
    Type(std::string(80, 'A').c_str());
    EXPECT_EQ(std::string(m_picker->GetName()), std::string(63, 'a'));
}

TEST_F(WallElementPickerTest, ElementsAreSteppedRetypedAndRemoved)
{
    LoadRules(kPickerRules);
    ASSERT_EQ(g_EdgeRules.GetCount(), 2);
    // Numpad - before the first is the last; + after the last the first.
    Key(VK_SUBTRACT);
    EXPECT_EQ(m_picker->GetWallType(), 1);
    Key(VK_ADD);
    EXPECT_EQ(m_picker->GetWallType(), 0);
    Key('E');
    ASSERT_EQ(m_picker->GetMode(), CWallElementPicker::kEditElements);
    // '#' on the last element wraps to 0, '$' on 0 goes to the last.
    Key('$');
    EXPECT_EQ(m_picker->GetElement(), 2);
    Key('#');
    EXPECT_EQ(m_picker->GetElement(), 0);
    Key('$');
    EXPECT_EQ(m_picker->GetElement(), 2);

    struct Step {
        int key;
        int32_t type;
        bool inside;
    } const steps[] = {
        {'W', kWallWindow, false}, {'D', kWallDoor, false}, {'I', kWallDoor, true},
        {'C', kWallSpecial, true}, {'O', kWallSpecial, false}, {'N', kWallNormal, false},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(g_EdgeRules.GetElementType(0, 2), s.type) << char(s.key);
        EXPECT_EQ(g_EdgeRules.IsElementInside(0, 2), s.inside) << char(s.key);
    }
    // A adds an element for the meta object built on the picture-list
    // object, with the object's cube's size + 1; the edge rules hold meta
    // objects, never object types.
    Key('A');
    EXPECT_EQ(g_EdgeRules.GetElementCount(0), 3) << "no picture-list object yet";
    m_picker->SetPictureObject(kTypeBarrel);
    Key('A');
    EXPECT_EQ(g_EdgeRules.GetElementCount(0), 3) << "a barrel is part of no meta object";
    EXPECT_EQ(m_view->MessageText(), "Object 3 is part of no meta object");
    m_picker->SetPictureObject(kTypePost);
    Key('A');
    ASSERT_EQ(g_EdgeRules.GetElementCount(0), 4);
    EXPECT_EQ(g_EdgeRules.GetElementMeta(0, 3), g_MetaObjectList->FindByName("pillar"));
    EXPECT_NE(g_EdgeRules.GetElementMeta(0, 3), kTypePost) << "the test tells them apart";
    EXPECT_EQ(g_EdgeRules.GetElementWidth(0, 3), 9);
    EXPECT_EQ(g_EdgeRules.GetElementDepth(0, 3), 17);

    // R on the last element leaves the current one on the new last.
    Key('#');
    EXPECT_EQ(m_picker->GetElement(), 3);
    Key('R');
    EXPECT_EQ(g_EdgeRules.GetElementCount(0), 3);
    EXPECT_EQ(m_picker->GetElement(), 2);
    // R elsewhere: the last element takes its place and the maps follow.
    Key('#');
    Key('R');
    EXPECT_EQ(m_picker->GetElement(), 0);
    EXPECT_EQ(g_EdgeRules.GetElementMeta(0, 0), g_MetaObjectList->FindByName("other"));
    EXPECT_FALSE(g_EdgeRules.IsWallMeta(g_MetaObjectList->FindByName("run")));
    EXPECT_EQ(g_EdgeRules.ElementOfMeta(g_MetaObjectList->FindByName("other")), 0);

    // E back to the types; S views; S back again.
    Key('E');
    EXPECT_EQ(m_picker->GetMode(), CWallElementPicker::kSelectType);
    Key('S');
    EXPECT_EQ(m_picker->GetMode(), CWallElementPicker::kViewElements);
    Key('#');
    EXPECT_EQ(m_picker->GetElement(), 1);
    Key('S');
    EXPECT_EQ(m_picker->GetMode(), CWallElementPicker::kSelectType);
}

TEST_F(WallElementPickerTest, RemovingTheCurrentWallTypeKeepsTheMapsInStep)
{
    LoadRules(kPickerRules);
    const int32_t brickRun = g_MetaObjectList->FindByName("brick_run");
    Key(VK_ADD);
    EXPECT_EQ(m_picker->GetWallType(), 0);
    // D removes it; the last wall type takes its number.
    Key('D');
    ASSERT_EQ(g_EdgeRules.GetCount(), 1);
    EXPECT_STREQ(g_EdgeRules.GetName(0), "brick");
    EXPECT_EQ(g_EdgeRules.WallTypeOfMeta(brickRun), 0);
    EXPECT_FALSE(g_EdgeRules.IsWallMeta(g_MetaObjectList->FindByName("run")));
    EXPECT_EQ(m_picker->GetWallType(), 0);
    Key('D');
    EXPECT_EQ(g_EdgeRules.GetCount(), 0);
    EXPECT_EQ(m_picker->GetWallType(), -1);
    Key('D');
    Key(VK_ADD);
    EXPECT_EQ(m_picker->GetWallType(), -1);
}

// The wall-type editor names itself in the state bar and shows the
// world's objects: the way to choose the picture-list object is a click
// on one.
// The name prompt's line stands above the state bar, which is drawn over
// the world's texts.
TEST_F(WallElementPickerTest, TheNamePromptIsAboveTheStateBar)
{
    for (const int height : {480, 600, 768}) {
        const int saved = g_ScreenHeight;
        g_ScreenHeight = height;
        const int32_t top = CWallElementPicker::NamePromptY();
        g_ScreenHeight = saved;
        EXPECT_GE(top, 0);
        EXPECT_LE(top + 16, height - CStateBar::kHeight) << height;
    }
}

TEST_F(WallElementPickerTest, ItNamesItselfAndShowsTheObjects)
{
    EXPECT_EQ(m_view->ModeText(), "wall type editing mode");
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    ASSERT_GE(m_objects->CreateObject(kTypeBarrel, OriginX() + 300, OriginY() + 300, 0, 0, nullptr, false), 0);
    m_view->SetOrigin(OriginX(), OriginY());
    m_picker->OnFrame();
    EXPECT_GT(sorter.Count(), 0) << "the barrel is drawn";
    g_SpriteSorter = nullptr;
}

TEST_F(WallElementPickerTest, AClickChoosesThePictureListObject)
{
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    ASSERT_GE(m_objects->CreateObject(kTypeBarrel, OriginX() + 300, OriginY() + 300, 0, 0, nullptr, false), 0);
    sorter.m_hits[0] = {0, kPickObject, 3};
    sorter.m_hitCount = 1;
    EditorMouseRecord mouse;
    mouse.x = 10;
    m_picker->OnMouse(mouse);
    EXPECT_EQ(m_picker->GetPictureObject(), -1) << "moving picks nothing";
    mouse.leftPressed = true;
    m_picker->OnMouse(mouse);
    EXPECT_EQ(m_picker->GetPictureObject(), kTypeBarrel);
    EXPECT_EQ(m_picker->MouseX(), 10);
    g_SpriteSorter = nullptr;
}

} // namespace
