// The roof editor: roof types stepped and placed, roofs selected, moved,
// raised and lowered, split lines drawn and applied, and the roofs saved
// to "dat\roofs.txt" and read back by the roof manager.
#include "EditorMessages.h"

#include "editor/EditorMapView.h"
#include "editor/RoofEditor.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/WinUser.h"
#include "support/ManagerTestSupport.h"
#include "support/TestSupport.h"
#include "world/RoofManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a roof editor with key and mouse records and checks the roof manager, the mode text, the
// messages and the draw commands. C starts choosing a type, M changes the current roof and T draws
// its split lines; A accepts and returns to sub-mode none. A press over a roof makes it current,
// which M, T and D require. The fixture puts its own image and roof managers into the globals for
// the length of a test and creates the editor on first use.
constexpr int32_t kRoofPictures = 3;

class RoofEditorTest : public ::testing::Test {
protected:
    RoofEditorTest()
    {
        // The index is the image list number, so the vector must reach kRoofImageList; the lists
        // before it stay empty.
        std::vector<int32_t> counts(kRoofImageList + 1, 0);
        counts[kRoofImageList] = kRoofPictures;
        m_images = ImagesWithCounts(counts);
        // The old globals are kept before they are replaced, so the destructor can put them back
        // for later tests.
        m_savedImages = g_ImageManager;
        m_savedRoofs = g_RoofManager;
        g_ImageManager = m_images.get();
        g_RoofManager = &m_roofs;
        m_roofs.SetSources(m_images.get(), nullptr);
        GameMakeFolder("editor");
        GameMakeFolder("dat");
        WriteTextFile("editor/view_prop.dat", "");
        m_view = std::make_unique<CEditorMapView>(nullptr);
        // An origin other than 0, 0 keeps screen and world points apart, so code that mixes them
        // gives wrong numbers in the tests.
        m_view->SetOrigin(1000, 2000);
    }
    ~RoofEditorTest() override
    {
        // The editor goes before the view it points to, and both go while the globals still name
        // the fixture's managers.
        m_editor.reset();
        m_view.reset();
        g_RoofManager = m_savedRoofs;
        g_ImageManager = m_savedImages;
    }

    CRoofEditor& Editor()
    {
        // Built late so that a test can swap the pictures or add roofs before the editor exists.
        if (!m_editor)
            m_editor = std::make_unique<CRoofEditor>(m_view.get());
        return *m_editor;
    }
    void Key(int key, bool ctrl = false, bool shift = false)
    {
        EditorKeyRecord record;
        record.key = uint8_t(key);
        record.ctrl = ctrl ? 1 : 0;
        record.shift = shift ? 1 : 0;
        // Sends the key going down; no release follows.
        record.down = 1;
        Editor().OnKey(record);
    }
    // A left press over the world point.
    void Press(int32_t x, int32_t y, bool ctrl = false, bool shift = false)
    {
        EditorMouseRecord record;
        // The record holds screen positions, so the origin is taken off: world (1100, 2100)
        // becomes (100, 100).
        record.x = x - m_view->GetOriginX();
        record.y = y - m_view->GetOriginY();
        record.leftPressed = true;
        record.leftDown = true;
        record.ctrl = ctrl;
        record.shift = shift;
        Editor().OnMouse(record);
    }
    CRoof& AddRoof(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        auto roof = std::make_unique<CRoof>();
        roof->x = x;
        roof->y = y;
        roof->width = width;
        roof->heightPixels = height;
        roof->image = 1;
        roof->list = kRoofImageList;
        // The reference is taken before the move empties the pointer. The manager owns the roof
        // afterwards, so the reference is good only until that roof is removed.
        CRoof& added = *roof;
        m_roofs.AddRoof(std::move(roof));
        return added;
    }

    EditorMessageLayer m_layer;
    TempDir m_dir;
    std::unique_ptr<CImageManager> m_images;
    CImageManager* m_savedImages = nullptr;
    CRoofManager* m_savedRoofs = nullptr;
    // Declared after m_images, so it is destroyed first and its image pointer does not outlive the
    // images.
    CRoofManager m_roofs;
    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CRoofEditor> m_editor;
};

TEST_F(RoofEditorTest, RoofTypesAreSteppedPlacedAndTheRoofSelected)
{
    EXPECT_EQ(Editor().GetRoofTypeCount(), kRoofPictures);
    EXPECT_EQ(m_roofs.RoofCount(), 0);
    Key('C');
    EXPECT_EQ(Editor().GetSubMode(), CRoofEditor::kSelectType);
    EXPECT_EQ(m_view->ModeText(), "roof mode / select roof type");
    // Numpad - on type 0 is the last type.
    Key(VK_SUBTRACT);
    // Stepping wraps: one below type 0 is type 2 of the three, and one step up from there returns
    // to 0.
    EXPECT_EQ(Editor().GetRoofType(), kRoofPictures - 1);
    Key(VK_ADD);
    EXPECT_EQ(Editor().GetRoofType(), 0);
    const CRoof& piece = m_roofs.GetSelectedRoofPiece();
    EXPECT_EQ(piece.image, 0);
    EXPECT_EQ(piece.list, kRoofImageList);
    // The piece starts at the view's origin, with height 200.
    EXPECT_EQ(piece.x, 1000);
    EXPECT_EQ(piece.y, 2000);
    EXPECT_EQ(piece.height, 200);
    // A drag moves the piece.
    Press(1100, 2100);
    // Held without a new press, in screen coordinates: (150, 120) is world (1150, 2120). That is
    // (50, 20) from the press, so the piece goes from (1000, 2000) to (1050, 2020).
    EditorMouseRecord move;
    move.x = 150;
    move.y = 120;
    move.leftDown = true;
    Editor().OnMouse(move);
    EXPECT_EQ(m_roofs.GetSelectedRoofPiece().x, 1050);
    EXPECT_EQ(m_roofs.GetSelectedRoofPiece().y, 2020);
    // A places it and returns to sub-mode 0.
    Key('A');
    // The placed piece is roof 0, so the two roofs added next are 1 and 2.
    EXPECT_EQ(m_roofs.RoofCount(), 1);
    EXPECT_EQ(Editor().GetSubMode(), CRoofEditor::kNone);
    EXPECT_EQ(m_view->ModeText(), "roof mode / submode none");

    // Where two roofs overlap, the later one is chosen; outside, none.
    AddRoof(1200, 2200, 100, 100);
    AddRoof(1250, 2250, 100, 100);
    Press(1260, 2260);
    EXPECT_EQ(Editor().GetCurrentRoof(), 2);
    Press(1210, 2210);
    EXPECT_EQ(Editor().GetCurrentRoof(), 1);
    // A roof covers x to x + width - 1: roof 2 starts at 1250 and is 100 wide, so 1349 is its last
    // column and 1350 is outside. Rows work the same way.
    Press(1349, 2349);
    EXPECT_EQ(Editor().GetCurrentRoof(), 2);
    Press(1350, 2350);
    EXPECT_EQ(Editor().GetCurrentRoof(), -1);
    // Keys needing a roof tell the user in sub-mode 0.
    for (int key : {'D', 'M', 'T'}) {
        // Earlier messages are cleared because the whole list is compared, and each key must
        // produce exactly one.
        DeleteEditorMessages();
        Key(key);
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>({kRoofSelectFirst})) << char(key);
        EXPECT_EQ(Editor().GetSubMode(), CRoofEditor::kNone);
    }
    // D deletes the current roof; the last takes its place.
    Press(1210, 2210);
    Key('D');
    EXPECT_EQ(m_roofs.RoofCount(), 2);
    // The former roof 2 now has index 1. A remembered index could name another roof after a
    // deletion, so the current roof is reset to -1.
    EXPECT_EQ(m_roofs.Roof(1).x, 1250);
    EXPECT_EQ(Editor().GetCurrentRoof(), -1);
}

TEST_F(RoofEditorTest, ModifyingMovesRaisesAndLowersTheRoof)
{
    CRoof& roof = AddRoof(1200, 2200, 100, 100);
    roof.height = 5;
    // The press makes the roof current; without it M would be refused.
    Press(1201, 2201);
    Key('M');
    EXPECT_EQ(Editor().GetSubMode(), CRoofEditor::kModify);
    EXPECT_EQ(m_view->ModeText(), "roof mode / modify roof");
    // Steps build on each other, so each row gives the full state after its key. Ctrl turns a step
    // of 1 into 10, and Shift sends the arrow-like keys to the offset instead of the position. For
    // example Ctrl + Home takes x from 1201 to 1191.
    struct Step {
        int key;
        bool ctrl, shift;
        int32_t x, y, height, offsetX, offsetY;
    } const steps[] = {
        // Page Up with Ctrl on height 5: 0, not -5.
        {VK_PRIOR, true, false, 1200, 2200, 0, 0, 0},
        {VK_NEXT, false, false, 1200, 2200, 1, 0, 0},
        {VK_NEXT, true, false, 1200, 2200, 11, 0, 0},
        {VK_END, false, false, 1201, 2200, 11, 0, 0},
        {VK_HOME, true, false, 1191, 2200, 11, 0, 0},
        {VK_INSERT, false, false, 1191, 2199, 11, 0, 0},
        {VK_DELETE, true, false, 1191, 2209, 11, 0, 0},
        {VK_END, false, true, 1191, 2209, 11, 1, 0},
        {VK_DELETE, true, true, 1191, 2209, 11, 1, 10},
    };
    for (const Step& s : steps) {
        Key(s.key, s.ctrl, s.shift);
        EXPECT_EQ(roof.x, s.x) << s.key;
        EXPECT_EQ(roof.y, s.y) << s.key;
        EXPECT_EQ(roof.height, s.height) << s.key;
        EXPECT_EQ(roof.offsetX, s.offsetX) << s.key;
        EXPECT_EQ(roof.offsetY, s.offsetY) << s.key;
    }
    // A drag inside the roof moves it.
    Press(1250, 2250);
    EditorMouseRecord move;
    // The move from (1250, 2250) to (1260, 2245) is (10, -5), added to where the keys left the
    // roof: 1191 + 10 = 1201 and 2209 - 5 = 2204. The offset is not part of it.
    move.x = 1260 - 1000;
    move.y = 2245 - 2000;
    move.leftDown = true;
    Editor().OnMouse(move);
    EXPECT_EQ(roof.x, 1201);
    EXPECT_EQ(roof.y, 2204);
    Key('A');
    EXPECT_EQ(Editor().GetSubMode(), CRoofEditor::kNone);
}

TEST_F(RoofEditorTest, LinesAreDrawnRemovedAndApplied)
{
    CRoof& roof = AddRoof(1200, 2200, 100, 100);
    Press(1201, 2201);
    Key('T');
    EXPECT_EQ(Editor().GetSubMode(), CRoofEditor::kLines);
    EXPECT_EQ(m_view->ModeText(), "roof mode / illegal submode");
    // A plain click adds a horizontal line at its distance below the roof's top: 2240 - 2200 = 40.
    // With Shift it adds a diagonal at the sum of both distances from the corner: 20 + 20 = 40.
    Press(1210, 2240);
    Press(1230, 2220);
    Press(1220, 2220, false, true);
    // While drawing, lines stay in the order of the clicks; sorting happens when they are applied.
    EXPECT_EQ(Editor().HorizontalLines(), std::vector<int32_t>({40, 20}));
    EXPECT_EQ(Editor().DiagonalLines(), std::vector<int32_t>({40}));
    // Ctrl + click 12 away from every line removes nothing.
    Press(1250, 2252, true);
    EXPECT_EQ(Editor().HorizontalLines().size(), 2u);
    EXPECT_EQ(Editor().DiagonalLines().size(), 1u);
    // The nearest within 10: the horizontal line 20 (3 away) before the
    // diagonal 40 (distance |40 - 2 - 23| = 15).
    Press(1202, 2223, true);
    EXPECT_EQ(Editor().HorizontalLines(), std::vector<int32_t>({40}));
    // Clicks outside the roof add nothing.
    Press(1400, 2400);
    EXPECT_EQ(Editor().HorizontalLines().size(), 1u);
    // S leaves without applying; A applies, each list ascending.
    Key('S');
    EXPECT_TRUE(roof.splits.Empty());
    Key('T');
    Press(1210, 2210);
    Key('A');
    EXPECT_EQ(roof.splits.rowStarts, std::vector<int32_t>({10, 40}));
    EXPECT_EQ(roof.splits.diagonalStarts, std::vector<int32_t>({40}));
}

TEST_F(RoofEditorTest, RoofsAreSavedAndReadBack)
{
    CRoof& first = AddRoof(1200, 2200, 100, 100);
    first.height = 30;
    first.offsetX = 7;
    first.offsetY = -3;
    first.splits.AddRowSplit(12);
    first.splits.AddDiagonalSplit(50);
    AddRoof(3000, 4000, 64, 64);
    Editor().OnCommand(kRoofSaveCommand);
    // Success is silent; a message would mean the write failed.
    EXPECT_TRUE(EditorMessageTexts().empty());
    ASSERT_TRUE(std::filesystem::exists("dat/roofs.txt"));

    CRoofManager read;
    // A second manager reads the file, so the values cannot come from the roofs in memory. It gets
    // its image source before loading.
    read.SetSources(m_images.get(), nullptr);
    read.Load(kRoofTextFile);
    ASSERT_EQ(read.RoofCount(), 2);
    const CRoof& back = read.Roof(0);
    EXPECT_EQ(back.x, 1200);
    EXPECT_EQ(back.y, 2200);
    EXPECT_EQ(back.height, 30);
    EXPECT_EQ(back.offsetX, 7);
    EXPECT_EQ(back.offsetY, -3);
    EXPECT_EQ(back.image, 1);
    EXPECT_EQ(back.list, kRoofImageList);
    EXPECT_EQ(back.splits.rowStarts, std::vector<int32_t>({12}));
    EXPECT_EQ(back.splits.diagonalStarts, std::vector<int32_t>({50}));
    EXPECT_EQ(read.Roof(1).x, 3000);

    // "Load roofs" asks first; nothing changes before the answer.
    m_roofs.RemoveRoof(1);
    Editor().OnCommand(kRoofLoadCommand);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>({kRoofLoadQuestion}));
    // The command only puts the question. The test then calls the load directly in place of a yes.
    EXPECT_EQ(m_roofs.RoofCount(), 1);
    Editor().LoadRoofs();
    // One roof was in memory and two are in the file: a result of 2, not 3, shows that loading
    // replaces the list.
    EXPECT_EQ(m_roofs.RoofCount(), 2);

    // A file that cannot be written: told, the roofs kept.
    DeleteEditorMessages();
    std::filesystem::remove_all("dat");
    // The folder is gone, so the file cannot be created.
    Editor().OnCommand(kRoofSaveCommand);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>({kRoofSaveFailed}));
    EXPECT_EQ(m_roofs.RoofCount(), 2);
}

TEST_F(RoofEditorTest, WithoutRoofPicturesTheTypeStaysAndAnEmptyListSaves)
{
    m_images = ImagesWithCounts({});
    // Assigning m_images freed the old manager, so the global and the roof manager must both be
    // given the new one before the editor is built.
    g_ImageManager = m_images.get();
    m_roofs.SetSources(m_images.get(), nullptr);
    EXPECT_EQ(Editor().GetRoofTypeCount(), 0);
    Key('C');
    Key(VK_ADD);
    Key(VK_SUBTRACT);
    // With a count of 0 there is nothing to wrap around, so both steps leave the type at 0.
    EXPECT_EQ(Editor().GetRoofType(), 0);
    // A makes no roof without a picture.
    Key('A');
    EXPECT_EQ(m_roofs.RoofCount(), 0);
    EXPECT_EQ(Editor().GetSubMode(), CRoofEditor::kNone);
    EXPECT_TRUE(Editor().SaveRoofs()) << "no roofs is no failure";
    EXPECT_TRUE(EditorMessageTexts().empty());
    // The file is written even without roofs, and is empty; otherwise an older list could be read
    // back later.
    EXPECT_EQ(ReadWholeFile("dat/roofs.txt"), "");
}

TEST_F(RoofEditorTest, FramesDrawTheOutlineOffsetAndLines)
{
    CRoof& roof = AddRoof(1200, 2200, 100, 80);
    roof.offsetX = 30;
    roof.offsetY = 20;
    roof.height = 15;
    Editor().SetCurrentRoof(0);
    // The command list is global and may already hold entries, so the new ones are found relative
    // to this count.
    const int32_t before = g_DrawCommandList.Count();
    Editor().DrawRoofOutline(roof);
    ASSERT_EQ(g_DrawCommandList.Count(), before + 4);
    const int32_t* top = g_DrawCommandList.At(before).values;
    // The first four values are the line's ends on the screen: 1200 - 1000 = 200 on the left and
    // 200 + 100 - 1 = 299 on the right. The roof's offset (30, 20) and height 15 do not move this
    // outline.
    EXPECT_EQ(std::vector<int32_t>(top, top + 5), std::vector<int32_t>({200, 200, 299, 200, 0xFFFF}));
    const int32_t* right = g_DrawCommandList.At(before + 1).values;
    // The right side ends at 200 + 80 - 1 = 279, the last row inside the roof.
    EXPECT_EQ(std::vector<int32_t>(right, right + 5), std::vector<int32_t>({299, 200, 299, 279, 0xFFFF}));
}

} // namespace
