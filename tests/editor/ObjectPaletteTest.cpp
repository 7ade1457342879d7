// The object palette over a small meta-object table: group pictures, a
// group's entries, the choice values, the bounds message, and the two
// windows that hold it (the thin palette window and the overview).
#include "WallTestSupport.h"

#include "EditorBarsFixture.h"
#include "EditorMessages.h"
#include "PropertyDialogFixture.h"

#include "core/Persist.h"
#include "editor/ObjectPalette.h"
#include "graphics/Sprite.h"
#include "gui/BMGui.h"
#include "plates/ControlPlate.h"
#include "plates/EditorListBox.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Groups: "walls" (one wall piece), "posts" (a post, a meta object without
// parts, another post), a nameless group of four barrels and levers; one
// location "yard" with a barrel.
const char kPaletteRules[] = "startsection metaobjects\n"
                             "group walls\n"
                             "startdef metaobject NATURE wall\nobject 0 0 0 0\nenddef metaobject\n"
                             "group posts\n"
                             "startdef metaobject NATURE post\nobject 2 0 0 0\nenddef metaobject\n"
                             "startdef metaobject NATURE empty\nenddef metaobject\n"
                             "startdef metaobject NATURE post2\nobject 2 10 0 0\nenddef metaobject\n"
                             "group stuff\n"
                             "startdef metaobject NATURE barrel\nlocation yard\nobject 3 0 0 0\nenddef metaobject\n"
                             "startdef metaobject NATURE lever\nobject 5 0 0 0\nenddef metaobject\n"
                             "startdef metaobject NATURE barrel2\nobject 3 30 0 0\nenddef metaobject\n"
                             "startdef metaobject NATURE inner\nobject 6 0 0 0\nenddef metaobject\n"
                             "endsection metaobjects\n";

// The three arguments of one callback, kept as they came.
struct TChoice {
    void* data;
    int32_t value;
    intptr_t sender;
};

// RecordChoice is a plain function and cannot reach the fixture, so the record lives in a static.
// It outlasts each test, which is why SetUp empties it.
std::vector<TChoice>& Choices()
{
    static std::vector<TChoice> choices;
    return choices;
}

// Takes both kinds of call, a chosen entry and the notice that a palette or window is going.
// Appending keeps repeated calls visible, so tests can check how many came.
void RecordChoice(void* data, int32_t value, intptr_t sender)
{
    Choices().push_back({data, value, sender});
}

// Builds the world, the fonts, the plate manager and the pictures that the palette and its windows
// draw on, then loads the rules. The globals set here are shared by all the code under test, so
// TearDown has to undo each one.
class ObjectPaletteTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        DeletePersist();
        Choices().clear();
        std::filesystem::create_directories("bmg");
        // The two window tests build their plates from these layouts, so a failed write stops the
        // set-up here.
        ASSERT_TRUE(WriteSampleEditorLayouts("."));
        g_BMGui = new CBMGui(0);
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 12, 255, 255, 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        g_PlateManager = new CPlateManager;
        for (TSprite* sprite : PropertyGuiSprites::Get())
            m_images->AddImage(sprite, kSampleGuiList, nullptr, -1);
        // Only lent: the fixture's m_images keeps ownership, so TearDown clears this pointer and
        // does not delete it.
        g_ImageManager = m_images.get();
        LoadRules(kPaletteRules);
        // The tests name groups by number, walls 0, posts 1 and stuff 2, which holds only if
        // nothing else was loaded before them.
        ASSERT_EQ(NatureGroups->GetCount(), 3);
    }
    // Takes things down in the reverse of their making: plates before the gui, and the base world
    // last, since the image manager belongs to it.
    void TearDown() override
    {
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        g_ImageManager = nullptr;
        DeletePersist();
        WallWorldTest::TearDown();
    }
    // Gives the type number behind each shown row, with -1 for a row without a picture, so the
    // length equals the number of rows.
    static std::vector<int32_t> Images(const CObjectPalette& palette)
    {
        std::vector<int32_t> images;
        for (int32_t i = 0; i < palette.ShownCount(); ++i)
            images.push_back(palette.Image(i));
        return images;
    }
    // Copies the row texts in list order, for comparing a whole list at once.
    static std::vector<std::string> Rows(const CEditorListBox& list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.Count(); ++i)
            rows.push_back(list.Item(i).text);
        return rows;
    }
    // Only its address matters: it serves as owner and as callback data that a test can recognise.
    // The value is not read.
    int m_tag = 0;
};

// A new palette starts at the groups, where a click goes one level down and reports nothing; only
// a click on an entry is a choice.
TEST_F(ObjectPaletteTest, GroupsShowTheirFirstEntryAndAClickOpensTheGroup)
{
    CObjectPalette palette(nullptr);
    palette.SetCallback(RecordChoice, &m_tag);
    EXPECT_EQ(palette.CurrentGroup(), -1);
    // Each group is shown by the type of its first entry's object: 0, 2 and 3 in the rules.
    EXPECT_EQ(Images(palette), (std::vector<int32_t>{kTypeWallX, kTypePost, kTypeBarrel}));
    EXPECT_EQ(palette.Height(), 3 * kObjectPaletteRowHeight);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(palette.Slot(i), -1);

    // Three rows of 64 end at y 192, so 197 is below them all.
    palette.MouseDown(0, 10, 3 * 64 + 5);
    EXPECT_EQ(palette.CurrentGroup(), -1) << "a click below the last picture opens nothing";
    // This is y 191, the last pixel line of the third row, and must still count as group 2.
    palette.MouseDown(0, 10, 2 * 64 + 63);
    EXPECT_EQ(palette.CurrentGroup(), 2);
    // The barrel appears twice because entries are not merged by type; each keeps its own row.
    EXPECT_EQ(Images(palette), (std::vector<int32_t>{kTypeBarrel, kTypeLever, kTypeBarrel, kTypeWallInner}));
    EXPECT_TRUE(Choices().empty()) << "opening a group chooses nothing";
}

// With rows of unequal height a click can no longer be turned into a row by dividing by 64. The
// test checks the edges of each row, in the groups and in the entries, and that drawing uses the
// same rows.
TEST_F(ObjectPaletteTest, ATallPictureTakesARowAsTallAsItselfWhereAClickPicksIt)
{
    // A post 90 pixels high added to image list 0 and a fourth group
    // "tall": the post, a barrel and the post again.
    const std::vector<uint16_t> tall(2 * 90, 0x1234);
    // Two pixels wide and of one value throughout, so its pixels can be counted on the drawn
    // surface.
    TSprite* sprite = CreateSprite16(tall.data(), 2, 90);
    // The index returned for list 0 doubles as the type number, which is why it can be written
    // into the rules below.
    const int32_t tallPost = m_images->AddImage(sprite, 0, nullptr, -1);
    FreeSprite(&sprite); // the list keeps its own copy
    const std::string post = "object " + std::to_string(tallPost) + " 0 0 0\n";
    // A second load adds to the groups already there, so the new one becomes number 3.
    LoadRules("startsection metaobjects\ngroup tall\n"
              "startdef metaobject NATURE tallpost\n" + post + "enddef metaobject\n"
              "startdef metaobject NATURE tallbarrel\nobject 3 0 0 0\nenddef metaobject\n"
              "startdef metaobject NATURE tallpost2\n" + post + "enddef metaobject\n"
              "endsection metaobjects\n");
    ASSERT_EQ(NatureGroups->GetCount(), 4);
    CObjectPalette palette(nullptr);
    ASSERT_EQ(Images(palette), (std::vector<int32_t>{kTypeWallX, kTypePost, kTypeBarrel, tallPost}));
    // The sum is 282: three ordinary rows and the tall one.
    EXPECT_EQ(palette.Height(), 3 * 64 + 90);
    // The groups' rows: 64 each, the tall one's 90, from 192 to 282.
    const struct {
        int y;
        int32_t group;
    } clicks[] = {{191, 2}, {192, 3}, {281, 3}, {282, -1}};
    // A click that hits opens a group, so each round has to go back to the groups first. The last
    // click, at 282, hits none and leaves -1.
    for (const auto& click : clicks) {
        palette.ShowGroups();
        palette.MouseDown(0, 10, click.y);
        EXPECT_EQ(palette.CurrentGroup(), click.group) << "y " << click.y;
    }

    // Its entries: the post from 0 to 90, the barrel below it from 90 to
    // 154, the second post from 154 to 244.
    palette.ShowEntries(3, false);
    EXPECT_EQ(palette.Height(), 90 + 64 + 90);
    // Sixteen pixel lines taller than the 244 of the entries, so the last post is not cut off.
    BarsSurface drawn(64, 260);
    palette.DrawToSurface(&drawn.surface, 0, 0, 0);
    // The post has 2 times 90 pixels. A barrel drawn too high, at 64, would cover some of them and
    // lower the count.
    EXPECT_EQ(drawn.Count(0x1234, 0, 0, 2, 90), 180) << "the post whole, nothing drawn over it";
    EXPECT_EQ(drawn.Count(0x1234, 0, 154, 2, 244), 180);
    EXPECT_NE(drawn.At(0, 90), 0) << "the barrel below the post";
    EXPECT_EQ(drawn.Count(0, 0, 92, 64, 154), 64 * 62) << "nothing else in the barrel's row";
    Choices().clear();
    palette.SetCallback(RecordChoice, &m_tag);
    // The last and first pixel lines around each border. A click on an entry leaves the group
    // open, so all six go to the same rows; 244 is past the end and adds nothing, which leaves
    // five choices.
    for (const int y : {89, 90, 153, 154, 243, 244})
        palette.MouseDown(0, 0, y);
    std::vector<int32_t> values;
    for (const TChoice& choice : Choices())
        values.push_back(choice.value);
    // For group 3 the values are 196609, 196610 and 196611.
    EXPECT_EQ(values, (std::vector<int32_t>{ObjectPaletteChoice(3, 0), ObjectPaletteChoice(3, 1),
                                            ObjectPaletteChoice(3, 1), ObjectPaletteChoice(3, 2),
                                            ObjectPaletteChoice(3, 2)}));
}

// The added one keeps every choice above 0, because 0 is the value a palette sends when it goes.
TEST_F(ObjectPaletteTest, AnEntryClickPassesGroupTimes65536PlusOnePlusEntry)
{
    CObjectPalette palette(nullptr);
    palette.SetCallback(RecordChoice, &m_tag);
    // Worked through, group 2 and entry 3 give 2 * 65536 + 1 + 3 = 131076. The first case is the
    // smallest choice there is, 1.
    const struct {
        int32_t group;
        int32_t row;
        int32_t value;
    } cases[] = {{0, 0, 1}, {2, 3, 131076}, {1, 2, 65539}};
    for (const auto& c : cases) {
        palette.ShowGroups();
        // The first pixel line of the group's row; this click opens the group and the next one
        // chooses in it.
        palette.MouseDown(0, 0, c.group * 64);
        Choices().clear();
        palette.MouseDown(0, 0, c.row * 64 + 10);
        ASSERT_EQ(Choices().size(), 1u) << c.group << "/" << c.row;
        EXPECT_EQ(Choices()[0].value, c.value);
        EXPECT_EQ(Choices()[0].data, &m_tag);
        // A choice carries no sender; an address comes only with the notice that the palette is
        // going.
        EXPECT_EQ(Choices()[0].sender, 0);
    }
    Choices().clear();
    // The last case left group 1 open, whose three rows end at 192, and this click is at 256.
    palette.MouseDown(0, 0, 4 * 64);
    EXPECT_TRUE(Choices().empty()) << "below the group's last entry";
}

TEST_F(ObjectPaletteTest, AMetaObjectWithoutPartsHasNoPictureAndTheOthersKeepTheirRows)
{
    CObjectPalette palette(nullptr);
    palette.ShowEntries(1, false);
    // The empty entry holds its place with -1. Dropping it would move the third entry up a row,
    // and a click on it would report the wrong entry number.
    EXPECT_EQ(Images(palette), (std::vector<int32_t>{kTypePost, -1, kTypePost}));
    EXPECT_EQ(palette.Slot(1), -1);
    // A group number out of range, below or above, gives an empty palette and not the groups.
    palette.ShowEntries(-1, false);
    EXPECT_EQ(palette.ShownCount(), 0);
    palette.ShowEntries(3, false);
    EXPECT_EQ(palette.ShownCount(), 0) << "past the last group";
    // The number of a location is looked up, since the rules do not fix it.
    const int32_t yard = NatureLocations->FindGroup("yard");
    ASSERT_GE(yard, 0);
    // The second argument says which table the number belongs to: true reads it as a location,
    // false as a group.
    palette.ShowEntries(yard, true);
    EXPECT_TRUE(palette.FromLocations());
    EXPECT_EQ(Images(palette), (std::vector<int32_t>{kTypeBarrel}));
}

TEST_F(ObjectPaletteTest, ATypePastImageList0IsReportedAndNothingIsShown)
{
    // Object image list 0 holds one picture per type.
    const int32_t beyond = g_ImageManager->GetImageCount(0);
    // The valid entry stands first on purpose: the group's own picture can be shown, and the fault
    // is met only when the entries are.
    LoadRules("startsection metaobjects\ngroup bad\n"
              "startdef metaobject NATURE fine\nobject 3 0 0 0\nenddef metaobject\n"
              "startdef metaobject NATURE broken\nobject " +
              std::to_string(beyond) + " 0 0 0\nenddef metaobject\nendsection metaobjects\n");
    // The newest group is the last one and the faulty object its second entry. The entry's value
    // is an index into the meta-object list.
    const int32_t broken = NatureGroups->GetEntryValue(NatureGroups->GetCount() - 1, 1);
    ASSERT_NE(g_MetaObjectList->GetMetaObject(broken), nullptr);
    ASSERT_EQ(g_MetaObjectList->GetMetaObject(broken)->GetFirstType(), beyond) << "the reader kept the part";
    // Drops whatever earlier loading reported, so the comparison below sees only what the palette
    // says.
    DeleteEditorMessages();
    CObjectPalette palette(nullptr);
    palette.ShowEntries(NatureGroups->GetCount() - 1, false);
    // One bad entry empties the whole view; the valid one before it is not shown either.
    EXPECT_EQ(palette.ShownCount(), 0);
    EXPECT_EQ(palette.Height(), 0);
    EXPECT_EQ(EditorMessageTexts(),
              (std::vector<std::string>{"EDITOR.DAT error!\n\nIndex " + std::to_string(beyond) + " out of bounds"}));
}

TEST_F(ObjectPaletteTest, ThePaletteTellsItsGoingWithTheValue0AndItself)
{
    auto palette = std::make_unique<CObjectPalette>(&m_tag);
    EXPECT_EQ(palette->Owner(), &m_tag);
    palette->SetCallback(RecordChoice, &m_tag);
    // Taken before the reset, because afterwards the pointer is null and the address is lost.
    const intptr_t sender = reinterpret_cast<intptr_t>(palette.get());
    palette.reset();
    ASSERT_EQ(Choices().size(), 1u);
    // No choice can be 0, so the receiver can tell this call from a click by the value alone.
    EXPECT_EQ(Choices()[0].value, 0);
    EXPECT_EQ(Choices()[0].sender, sender);
}

TEST_F(ObjectPaletteTest, TheThinWindowHoldsThePaletteAndItsButtonReturnsToTheGroups)
{
    CObjectPalette* palette = nullptr;
    // Returns the window and hands out the palette inside it through the last argument, so the
    // test can watch the palette while it works the window.
    CControlPlate* window = CObjectGroupWindow2(&m_tag, RecordChoice, &m_tag, &palette);
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(window->GetForm(), nullptr);
    // The palette has to sit inside the form. Were it the form itself, the layout with its button
    // would be gone.
    EXPECT_NE(window->GetForm(), palette) << "the layout took the palette";
    EXPECT_EQ(window->GetForm()->MatchName("object_palette"), palette);
    // The window cannot be resized from its corner, but it can be dragged from a point just
    // inside.
    EXPECT_EQ(window->GetResizeDirection(0, 0), 0);
    EXPECT_EQ(window->IsDragArea(1, 1), 1);

    // Opens a group first; otherwise the return to the groups could not be seen.
    palette->ShowEntries(2, false);
    Choices().clear();

    // Clicks through the plate reach the palette inside the scrolled view.
    EXPECT_EQ(palette->CurrentGroup(), 2);
    // A full click takes the move, the press and the release at one point, here 16, 456 in the
    // window.
    window->MouseMove(6 + 10, 446 + 10);
    window->MouseDown(0, 6 + 10, 446 + 10);
    window->MouseUp(0, 0, 6 + 10, 446 + 10);
    EXPECT_EQ(palette->CurrentGroup(), -1) << "the groups button";

    // The palette goes with its window, so its address has to be saved before the delete.
    const intptr_t sender = reinterpret_cast<intptr_t>(palette);
    delete window;
    ASSERT_FALSE(Choices().empty());
    // The sender is the palette and not the window that held it.
    EXPECT_EQ(Choices().back().value, 0);
    EXPECT_EQ(Choices().back().sender, sender);
}

TEST_F(ObjectPaletteTest, TheOverviewListsGroupsOrLocationsAndShowsTheChosenOnesEntries)
{
    auto overview = std::make_unique<CObjectOverviewDialog>(&m_tag, RecordChoice, &m_tag);
    ASSERT_NE(overview->InnerPlate(), nullptr) << "the layout is missing";
    // Both controls can be found under their layout names and are the same objects the accessors
    // return.
    EXPECT_EQ(overview->FindControl("object_palette"), overview->Palette());
    EXPECT_EQ(overview->FindControl("group_list"), overview->List());
    EXPECT_EQ(Rows(*overview->List()), (std::vector<std::string>{"walls", "posts", "stuff"}));

    // Stands for a click on the third row; the row number is the group number.
    overview->OnListSelect(2);
    EXPECT_EQ(overview->Palette()->CurrentGroup(), 2);
    EXPECT_EQ(Images(*overview->Palette()).size(), 4u);
    // At y 65 the click falls in the second row, the lever, which gives 131074.
    overview->Palette()->MouseDown(0, 0, 64 + 1);
    ASSERT_EQ(Choices().size(), 1u);
    EXPECT_EQ(Choices()[0].value, ObjectPaletteChoice(2, 1));

    overview->ShowLocations();
    EXPECT_TRUE(overview->ListsLocations());
    const int32_t yard = NatureLocations->FindGroup("yard");
    ASSERT_GE(yard, 0);
    // Every location has a row, placed at its own number and carrying that number as its value.
    ASSERT_EQ(overview->List()->Count(), NatureLocations->GetCount());
    EXPECT_EQ(overview->List()->Item(yard).text, std::string("yard"));
    EXPECT_EQ(overview->List()->Item(yard).value, yard);
    overview->OnListSelect(yard);
    EXPECT_TRUE(overview->Palette()->FromLocations());
    EXPECT_EQ(Images(*overview->Palette()), (std::vector<int32_t>{kTypeBarrel}));
    // The yard's barrel reaches the owner as the barrel of the groups, the
    // way the owner reads every choice, not as (location, entry).
    Choices().clear();
    overview->Palette()->MouseDown(0, 0, 1);
    ASSERT_EQ(Choices().size(), 1u);
    // The yard's entry 0 is turned back into group 2, entry 0, which is 131073. The owner can then
    // read a choice without knowing which list was showing.
    EXPECT_EQ(Choices()[0].value, ObjectPaletteChoice(2, 0));
    // Confirms that group 2, entry 0 really is the barrel, so the value above names the right
    // object.
    EXPECT_EQ(NatureGroups->GetEntryValue(2, 0), g_MetaObjectList->FindByName("barrel"));
    // If the yard had number 2 itself, the check above would pass even without the translation.
    EXPECT_NE(ObjectPaletteChoice(yard, 0), ObjectPaletteChoice(2, 0)) << "the test tells them apart";
    overview->ShowGroups();
    EXPECT_FALSE(overview->ListsLocations());
    EXPECT_EQ(overview->List()->Count(), NatureGroups->GetCount());

    // Closing only marks the window; the object lives on until the reset below, so it can still be
    // asked.
    overview->OnClose();
    EXPECT_TRUE(overview->IsClosing());
    Choices().clear();
    const intptr_t sender = reinterpret_cast<intptr_t>(overview.get());
    overview.reset();
    // The palette inside goes as well, and it too has a notice to give. The owner must get just
    // one, with the overview as sender and not the palette.
    ASSERT_EQ(Choices().size(), 1u) << "the window reports once";
    EXPECT_EQ(Choices()[0].value, 0);
    EXPECT_EQ(Choices()[0].sender, sender);
}

} // namespace
