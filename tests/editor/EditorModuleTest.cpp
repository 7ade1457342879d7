// The editor module base: Shift with '1' to '6' toggles the view's layers,
// other keys are not handled; commands go to the view; the pick under the
// pointer takes live objects only.
#include "EditorBarsFixture.h"
#include "editor/EditorMapView.h"
#include "editor/EditorModule.h"
#include "graphics/SpriteSorter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Drives a CEditorModule over a real map view and reads the effects where they land: keys and
// commands in the view's property entry, picks in the module and in the sprite sorter. The
// fixture's view must have a property entry selected before a test asks for it. The sorter is a
// local one that a test lends to the global pointer.
class EditorModuleTest : public EditorBarsFixture {
protected:
    EditorModuleTest()
    {
        // An ofstream makes no folders, so the folder comes first; the property file itself stays
        // empty.
        std::filesystem::create_directories("editor");
        std::ofstream("editor/view_prop.dat") << "";
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_view->SelectProperties("OBJECT_EDIT");
    }
    std::unique_ptr<CEditorMapView> m_view;
};

TEST_F(EditorModuleTest, ShiftWithADigitTogglesALayer)
{
    CEditorModule module(m_view.get());
    // A reference, not a copy, so it shows what the module changes in the view.
    const ViewPropertyEntry& e = *m_view->GetProperties();
    using Flag = bool ViewPropertyEntry::*;
    struct Case {
        const char* name;
        EditorKeyRecord key;
        bool handled;
        Flag flag;
    } cases[] = {
        {"shift 1: object cubes", {'1', 1, 0, 1}, true, &ViewPropertyEntry::show_object_cubes},
        {"shift 2: ground cubes", {'2', 1, 0, 1}, true, &ViewPropertyEntry::show_ground_cubes},
        {"shift 3: tile grid", {'3', 1, 0, 1}, true, &ViewPropertyEntry::show_tile_grid},
        {"shift 4: tile scheme", {'4', 1, 0, 1}, true, &ViewPropertyEntry::show_tile_scheme},
        {"shift 5: used cells", {'5', 1, 0, 1}, true, &ViewPropertyEntry::show_used_cells},
        {"shift 6: cell heights", {'6', 1, 0, 1}, true, &ViewPropertyEntry::show_cell_height},
        {"1 without shift", {'1', 0, 0, 1}, false, nullptr},
        {"shift 1 not held", {'1', 1, 0, 0}, false, nullptr},
        {"shift 7", {'7', 1, 0, 1}, false, nullptr},
        {"no key", {0, 1, 0, 0}, false, nullptr},
    };
    for (const Case& c : cases) {
        // The flags carry over from case to case, so each case is measured against a copy taken
        // just before its key, not against fixed values.
        const ViewPropertyEntry before = e;
        EXPECT_EQ(module.OnKey(c.key), c.handled) << c.name;
        if (c.flag) {
            EXPECT_NE(e.*c.flag, before.*c.flag) << c.name;
        } else {
            EXPECT_EQ(e.show_object_cubes, before.show_object_cubes) << c.name;
            EXPECT_EQ(e.show_tile_grid, before.show_tile_grid) << c.name;
        }
    }
    // Commands reach the view.
    module.OnCommand(kViewRoofs);
    EXPECT_TRUE(e.show_roofs);
}

TEST_F(EditorModuleTest, ThePickTakesLiveObjectsOnly)
{
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    CEditorModule module(m_view.get());
    EditorMouseRecord mouse;
    mouse.x = 120;
    mouse.y = 80;
    // The pick takes no position of its own; it uses the pointer stored here.
    module.OnMouse(mouse);
    EXPECT_EQ(module.MouseX(), 120);
    // Over empty ground.
    module.PickObjectAtCursor();
    EXPECT_EQ(module.PickedObject(), nullptr);
    // The rectangle is kept as left, right, top, bottom and reaches 4 from the pointer: 120 to 124
    // across, 80 to 84 down.
    EXPECT_EQ(sorter.m_pickRect[0], 120);
    EXPECT_EQ(sorter.m_pickRect[1], 124);
    EXPECT_EQ(sorter.m_pickRect[2], 80);
    EXPECT_EQ(sorter.m_pickRect[3], 84);
    // An agent, and an object index without an object manager.
    for (int32_t kind : {kPickAgent, kPickObject}) {
        // The hit is written straight into the sorter, so nothing has to be drawn to get one.
        sorter.m_hits[0] = {3, kind, 3};
        sorter.m_hitCount = 1;
        module.PickObjectAtCursor();
        EXPECT_EQ(module.PickedObject(), nullptr) << kind;
    }
    // The sorter is a local, so the global must let go of it before the test returns.
    g_SpriteSorter = nullptr;
}

} // namespace
