// The clue book on the sample layout: building and closing, the note viewer
// and the note editor with their confirmations, the picture lists' paging
// and selection, and the book's saved state.
#include "menus/ClueBook.h"

#include "gui/BMGui.h"
#include "gui/BMStringEditControl.h"
#include "plates/MessagePlate.h"
#include "tools/datawriters/SampleClueBook.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Replaces the clock so that saved notes carry a known date. The month counts from 0, so 4 is May.
void FixedToday(int32_t* year, int32_t* month, int32_t* day)
{
    *year = 2003;
    *month = 4;
    *day = 17;
}

// The note owns its text and author through unique pointers. The year tells an old note from one
// stamped with today's date, and position 77 is a mark that editing has to preserve.
TUserNote ClueNote(const char* text, int16_t year)
{
    TUserNote note;
    note.text = std::make_unique<std::string>(text);
    note.author = std::make_unique<std::string>("Mira");
    note.year = year;
    note.month = 0;
    note.day = 2;
    note.position = 77;
    return note;
}

// Items of a given number of lines each, without pictures.
class CLinesSource : public CClueBookSource {
public:
    CLinesSource(int32_t items, int32_t lines) : m_items(items), m_lines(lines) {}
    int32_t Count() override { return m_items; }
    TClueBookVisual GetNormalVisual(int32_t) override { return {}; }
    TClueBookVisual GetHighlightVisual(int32_t) override { return {}; }
    int32_t GetLineCount(int32_t) override { return m_lines; }
    std::string GetLine(int32_t item, int32_t line) override
    {
        return "Item " + std::to_string(item) + " line " + std::to_string(line);
    }
    // Records each call, so a test sees which item was chosen and that it was reported only once.
    void OnSelect(int32_t item) override { selected.push_back(item); }
    std::vector<int32_t> selected;

private:
    int32_t m_items;
    int32_t m_lines;
};

// The sample layout and data files are written before a test opens the book, because Open reads
// them and a missing quest file is fatal. Notes, date function, gui and book are reached through
// globals, so the destructor resets each of them.
class ClueBookTest : public testing::Test {
protected:
    ClueBookTest() : m_gui(0)
    {
        g_BMGui = &m_gui;
        // Texts have their sizes only with fonts: system faces stand in.
        for (int n = 0; n <= 22; ++n)
            m_gui.AddSystemFont("Helmet", 12, 40, 30, 20, 90, 60, 30);
        // The fonts must all be added before this call.
        m_gui.BuildFonts(1);
        std::filesystem::create_directories("bmg");
        WriteTextFile("bmg/cluebook.bmg", SampleClueBookLayout());
        WriteTextFile("questlst.tx2", SampleQuestList());
        WriteTextFile("spellnfo.dat", SampleSpellInfo());
        WriteTextFile("chattest.txt", SampleClueBookText());
        DestroyUserNotes();
        // SetNoteToday hands back the function it replaces, which the destructor puts back.
        m_previousToday = SetNoteToday(FixedToday);
        g_ClueBook = &m_book;
    }
    ~ClueBookTest() override
    {
        g_ClueBook = nullptr;
        SetNoteToday(m_previousToday);
        DestroyUserNotes();
        g_BMGui = nullptr;
    }

    // Null when no popup is open and also when the popup is something else. Tests call it afresh
    // instead of keeping the pointer, since the editor goes away when the book closes its popup.
    CNoteEditor* Editor() { return dynamic_cast<CNoteEditor*>(m_book.Popup()); }

    TempDir m_dir;
    CBMGui m_gui;
    // Declared after m_gui, so the book is destroyed before the gui it was built with.
    CClueBook m_book;
    TNoteToday m_previousToday = nullptr;
};

} // namespace

TEST_F(ClueBookTest, OpeningBuildsThePagesIntoTheFormAndTheCloseButtonDestroysThem)
{
    m_book.Open();
    ASSERT_TRUE(m_book.IsBuilt());
    ASSERT_NE(m_book.Form(), nullptr);
    // The form holds the very objects that the accessors return, not copies, so finding a page by
    // name and asking the book for it are the same.
    EXPECT_EQ(m_book.Form()->MatchName("note_viewer"), m_book.NoteViewer());
    EXPECT_EQ(m_book.Form()->MatchName("quest_view"), m_book.QuestView());
    EXPECT_EQ(m_book.QuestList()->QuestCount(), 2);
    EXPECT_EQ(m_book.Pixels().size(), size_t(kClueBookWidth * kClueBookHeight));
    m_book.Draw(nullptr);
    m_book.Update();
    // The request takes effect in the following Update, which destroys the pages. A later Open
    // builds them again from the files.
    m_book.RequestClose();
    m_book.Update();
    EXPECT_FALSE(m_book.IsBuilt());
    EXPECT_FALSE(m_book.IsOpen());
    // Built again the next time.
    m_book.Open();
    EXPECT_TRUE(m_book.IsBuilt());
}

// The book keeps its two test lists ("Defeated Enemies" and "Buried items",
// whose items are numbered lines and whose click opens a box): the sample's
// layout shows only the real pages under its tabs.
TEST_F(ClueBookTest, TheSamplesBookShowsOnlyItsRealPages)
{
    m_book.Open();
    ASSERT_NE(m_book.Form(), nullptr);
    // A null control means that the layout has no page of that name, so MatchName has to return
    // null for it.
    const struct {
        const char* page;
        const CBMControl* control;
    } cases[] = {
        {"quest_view", m_book.QuestView()},
        {"text_view", m_book.Form()->MatchName("text_view")},
        {"spell_list", m_book.PictureList(1)},
        {"note_viewer", m_book.NoteViewer()},
        {"killed_list", nullptr},
        {"buried_list", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(m_book.Form()->MatchName(c.page), c.control);
    }
    // The table above compares this page with the result of the same lookup, which would also hold
    // if both were null. This check is the one that shows it exists.
    EXPECT_NE(m_book.Form()->MatchName("text_view"), nullptr);
    // Lists 0 and 2 are absent from the form but the book still makes them, so code that asks for
    // them gets an object.
    EXPECT_NE(m_book.PictureList(0), nullptr) << "the test lists are still made";
    EXPECT_NE(m_book.PictureList(2), nullptr);
    for (const char* tab : kSampleClueBookTabs)
        EXPECT_NE(m_book.Form()->MatchName(tab), nullptr) << tab;
    EXPECT_EQ(std::size(kSampleClueBookTabs), size_t(4));
}

// The constructor does not need the file. Open parses it and raises the fatal error with the
// file's name in the text.
TEST_F(ClueBookTest, AMissingQuestFileIsFatalWhenTheBookIsBuilt)
{
    std::filesystem::remove("questlst.tx2");
    EXPECT_EQ(CatchFatal([&] { m_book.Open(); }).text, "questlst.tx2 : file not found");
}

// With no notes the index stays at 0, which is then not a valid note. Editing, paging and drawing
// must each cope with that.
TEST_F(ClueBookTest, WithoutNotesTheViewerShowsButtonsOnlyAndEditDoesNothing)
{
    m_book.Open();
    CNoteViewer* viewer = m_book.NoteViewer();
    viewer->EditNote();
    EXPECT_EQ(m_book.Popup(), nullptr);
    viewer->Next();
    viewer->Previous();
    EXPECT_EQ(viewer->Current(), 0);
    m_book.Draw(nullptr);
}

TEST_F(ClueBookTest, SavingAnEmptyNewNoteAddsNothingAndKeepsTheEditorOpen)
{
    m_book.Open();
    m_book.NoteViewer()->NewNote();
    ASSERT_NE(Editor(), nullptr);
    Editor()->Save();
    // The popup is closed in Update, not in Save. Running it here shows that the refused save has
    // left the editor open.
    m_book.Update();
    EXPECT_EQ(GetUserNotes().Count(kClueNotes), 0);
    ASSERT_NE(Editor(), nullptr);

    Editor()->Editor()->SetText("Meet at dawn");
    Editor()->Save();
    m_book.Update();
    EXPECT_EQ(m_book.Popup(), nullptr);
    ASSERT_EQ(GetUserNotes().Count(kClueNotes), 1);
    const TUserNote& note = *GetUserNotes().Note(kClueNotes, 0);
    EXPECT_EQ(*note.text, "Meet at dawn");
    EXPECT_EQ(*note.author, kNoteEditorAuthor);
    EXPECT_EQ(note.year, 2003);
    EXPECT_EQ(note.month, 4);
    EXPECT_EQ(note.day, 17);
    // Stored month 4 is printed as May, because the note counts months from 0.
    EXPECT_EQ(NoteHeaderText(note), std::string("17 May 2003 by ") + kNoteEditorAuthor);
}

// Saving removes the old note and adds the new one at the end, so "second" moves from index 1 to
// 0. An index taken before the save no longer names the same note.
TEST_F(ClueBookTest, EditingANoteReplacesItAtTheEndWithTodaysDate)
{
    GetUserNotes().Add(kClueNotes, ClueNote("first", 2001));
    GetUserNotes().Add(kClueNotes, ClueNote("second", 2002));
    m_book.Open();
    m_book.NoteViewer()->EditNote();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_STREQ(Editor()->Text(), "first");
    Editor()->Editor()->SetText("first, changed");
    Editor()->Save();
    m_book.Update();
    ASSERT_EQ(GetUserNotes().Count(kClueNotes), 2);
    EXPECT_EQ(*GetUserNotes().Note(kClueNotes, 0)->text, "second");
    const TUserNote& edited = *GetUserNotes().Note(kClueNotes, 1);
    EXPECT_EQ(*edited.text, "first, changed");
    EXPECT_EQ(edited.year, 2003);
    EXPECT_EQ(edited.position, 77) << "the template keeps the note's place";
}

TEST_F(ClueBookTest, CancellingAChangedNoteAsksFirst)
{
    GetUserNotes().Add(kClueNotes, ClueNote("kept", 2001));
    m_book.Open();
    m_book.NoteViewer()->EditNote();
    // Nothing was typed, so no confirmation is made and the next Update removes the editor.
    Editor()->Cancel();
    m_book.Update();
    EXPECT_EQ(m_book.Popup(), nullptr) << "an unchanged note closes at once";

    m_book.NoteViewer()->EditNote();
    Editor()->Editor()->SetText("kept?");
    Editor()->Cancel();
    ASSERT_NE(Editor()->Confirmation(), nullptr);
    EXPECT_STREQ(Editor()->Confirmation()->Text(), "Are you sure you want to cancel the changes ?");
    EXPECT_EQ(Editor()->Confirmation()->m_width, 240);
    // No drops the question but keeps the editor and its changed text, which is why the next
    // Cancel asks again.
    Editor()->AnswerConfirmation(kMessageNo);
    m_book.Update();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->Confirmation(), nullptr);
    Editor()->Cancel();
    Editor()->AnswerConfirmation(kMessageYes);
    m_book.Update();
    EXPECT_EQ(m_book.Popup(), nullptr);
    // The editor works on its own text, so dropping it leaves the stored note as it was.
    EXPECT_EQ(*GetUserNotes().Note(kClueNotes, 0)->text, "kept");
}

TEST_F(ClueBookTest, DeletingFromTheViewerAndFromTheEditorAsksFirst)
{
    for (const char* text : {"one", "two", "three"})
        GetUserNotes().Add(kClueNotes, ClueNote(text, 2001));
    m_book.Open();
    CNoteViewer* viewer = m_book.NoteViewer();
    // Moves from index 0 to 1, so "two" is the note that gets deleted.
    viewer->Next();
    viewer->DeleteNote();
    ASSERT_NE(viewer->Confirmation(), nullptr);
    EXPECT_STREQ(viewer->Confirmation()->Text(), "Are you sure you want to delete the note ?");
    EXPECT_EQ(viewer->Confirmation()->m_width, 200);
    viewer->AnswerConfirmation(kMessageNo);
    EXPECT_EQ(GetUserNotes().Count(kClueNotes), 3);
    viewer->DeleteNote();
    viewer->AnswerConfirmation(kMessageYes);
    ASSERT_EQ(GetUserNotes().Count(kClueNotes), 2);
    // "three" has moved down into the deleted note's place, so the viewer's unchanged index 1 now
    // shows it and EditNote below opens it.
    EXPECT_EQ(*GetUserNotes().Note(kClueNotes, 1)->text, "three");

    viewer->EditNote();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_STREQ(Editor()->Text(), "three");
    Editor()->Delete();
    Editor()->AnswerConfirmation(kMessageYes);
    m_book.Update();
    EXPECT_EQ(m_book.Popup(), nullptr);
    ASSERT_EQ(GetUserNotes().Count(kClueNotes), 1);
    EXPECT_EQ(*GetUserNotes().Note(kClueNotes, 0)->text, "one");
    std::vector<uint16_t> pixels(size_t(kClueBookWidth) * kClueBookHeight);
    CBMSurface surface;
    // The surface is given the vector's memory, so the vector must outlive it. The row length is
    // in bytes, two for each 16-bit pixel.
    surface.Init(pixels.data(), 0, 0, kClueBookWidth, kClueBookHeight, kClueBookWidth * 2, 1);
    // One note is left but the index may still be 1. Drawing brings it back into range, here to 0.
    viewer->DrawToSurface(&surface, 0, 0, 0);
    EXPECT_EQ(viewer->Current(), 0) << "the index is kept within the notes";
}

// Without wrapping, a step past either end leaves the index alone. With m_wrap set, Next from 1
// goes to 0 and Previous from 0 goes to 1.
TEST_F(ClueBookTest, TheViewerStopsAtTheEndsUnlessItWraps)
{
    for (const char* text : {"one", "two"})
        GetUserNotes().Add(kClueNotes, ClueNote(text, 2001));
    m_book.Open();
    CNoteViewer* viewer = m_book.NoteViewer();
    viewer->Previous();
    EXPECT_EQ(viewer->Current(), 0);
    viewer->Next();
    viewer->Next();
    EXPECT_EQ(viewer->Current(), 1);
    viewer->m_wrap = true;
    viewer->Next();
    EXPECT_EQ(viewer->Current(), 0);
    viewer->Previous();
    EXPECT_EQ(viewer->Current(), 1);
}

// No click or focus call is needed: characters given to the book go to a newly opened editor
// straight away.
TEST_F(ClueBookTest, TheBooksPopupTakesTheInputFirst)
{
    m_book.Open();
    m_book.NoteViewer()->NewNote();
    ASSERT_NE(Editor(), nullptr);
    for (char c : std::string("Hi"))
        m_book.Char(c);
    EXPECT_STREQ(Editor()->Text(), "Hi");
}

TEST_F(ClueBookTest, PicturePagesFollowOnAndThePreviousPageWalksBack)
{
    // Twelve items of six lines are too many for one page, so the second page must start somewhere
    // from 1 to 11. The exact item depends on the fonts and is not fixed here.
    CLinesSource source(12, 6);
    COracleList list(&source, "Many", true);
    list.LoadPagingForm("KilledNPCNextPrev");
    ASSERT_NE(list.PagingForm(), nullptr);
    std::vector<uint16_t> pixels(size_t(kClueBookWidth) * kClueBookHeight);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, kClueBookWidth, kClueBookHeight, kClueBookWidth * 2, 1);
    // The list learns how many items fit only while drawing. It has to be drawn before
    // NextPageFirst is asked and again after each change of page.
    list.DrawToSurface(&surface, 40, 60, 0);
    const int32_t second = list.NextPageFirst();
    ASSERT_GT(second, 0);
    ASSERT_LT(second, 12);
    list.NextPage();
    EXPECT_EQ(list.FirstShown(), second);
    list.DrawToSurface(&surface, 40, 60, 0);
    list.PreviousPage();
    EXPECT_EQ(list.FirstShown(), 0);

    // Items that all fit: the next page starts again at item 0.
    CLinesSource few(2, 1);
    COracleList small(&few, "Few", false);
    small.LoadPagingForm("SpellInfoNextPrev");
    small.DrawToSurface(&surface, 40, 60, 0);
    EXPECT_EQ(small.NextPageFirst(), 0);
    small.NextPage();
    EXPECT_EQ(small.FirstShown(), 0);
}

TEST_F(ClueBookTest, AClickSelectsTheHoveredItemAndTellsTheSource)
{
    CLinesSource source(3, 1);
    COracleList list(&source, "Pick", true);
    std::vector<uint16_t> pixels(size_t(kClueBookWidth) * kClueBookHeight);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, kClueBookWidth, kClueBookHeight, kClueBookWidth * 2, 1);
    list.DrawToSurface(&surface, 0, 0, 0);
    // Below the title and its spacing lies item 0.
    list.MouseMove(50, 1000);
    EXPECT_EQ(list.Hovered(), -1);
    // Searches downwards for item 1 instead of assuming a font height. The loop raises y once more
    // after the hit, so the click lands one pixel below the first matching row.
    int32_t y = 0;
    for (; y < 200 && list.Hovered() != 1; ++y)
        list.MouseMove(50, y);
    // The loop also ends at y 200 without a hit, so this must hold before the click means
    // anything.
    ASSERT_EQ(list.Hovered(), 1);
    list.MouseDown(0, 50, y);
    list.MouseUp(0, 50, y);
    EXPECT_EQ(source.selected, (std::vector<int32_t>{1}));
    EXPECT_EQ(list.Selected(), 1);
}

TEST_F(ClueBookTest, TheBuriedItemsSayWhichWasClicked)
{
    CBuriedItemsSource buried;
    buried.OnSelect(3);
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown.back().text, "Clicked item 3");
    EXPECT_EQ(Boxes().shown.back().caption, "Diz");
    CDefeatedEnemiesSource enemies;
    EXPECT_EQ(enemies.Count(), 8);
    EXPECT_EQ(enemies.GetLine(2, 5), "Item 2, line 5 : So much bullshit it won't fit on my screen");
    EXPECT_EQ(enemies.GetLine(2, 6), "");
    EXPECT_EQ(enemies.GetNormalVisual(0), (TClueBookVisual{1, 1, 1}));
}

// The book is never opened here, so saving and loading do not need its pages. Loading has to read
// the two parts in the order in which they were written.
TEST_F(ClueBookTest, TheStateSavesTheQuestsThenTheNotes)
{
    m_book.QuestState().MarkQuestKnown(1);
    GetUserNotes().Add(kClueNotes, ClueNote("kept", 2001));
    FILE* file = std::fopen("state.bin", "wb");
    ASSERT_TRUE(m_book.SaveState(file));
    std::fclose(file);
    // The notes are global and shared by both books. Without this the check below could find the
    // old note instead of the loaded one.
    DestroyUserNotes();
    CClueBook other;
    file = std::fopen("state.bin", "rb");
    ASSERT_TRUE(other.LoadState(file));
    std::fclose(file);
    EXPECT_EQ(other.QuestState().QuestState(1), kQuestKnown);
    ASSERT_EQ(GetUserNotes().Count(kClueNotes), 1);
    EXPECT_EQ(*GetUserNotes().Note(kClueNotes, 0)->text, "kept");
}

TEST_F(ClueBookTest, TheQuestPageShowsOnlyTheKnownCluesOfTheKnownQuest)
{
    CQuestList list;
    list.Parse("questlst.tx2");
    CQuestState state;
    // The view keeps using the list and the state through these pointers, so both are declared
    // before it and outlive it.
    CQuestView view(&list, &state);
    const auto draw = [&] {
        // Each call starts from a new zeroed buffer. Two results can then be compared as whole
        // pictures, with no pixels left from an earlier drawing.
        std::vector<uint16_t> pixels(size_t(kClueBookWidth) * kClueBookHeight);
        CBMSurface surface;
        surface.Init(pixels.data(), 0, 0, kClueBookWidth, kClueBookHeight, kClueBookWidth * 2, 1);
        view.DrawToSurface(&surface, 0, 0, 0);
        return pixels;
    };
    const std::vector<uint16_t> none = draw();
    state.MarkQuestKnown(0);
    const std::vector<uint16_t> quest = draw();
    EXPECT_NE(quest, none);
    // The quest's clues are unknown: known clues of other quests change
    // nothing, its own clue shows.
    state.MarkClueKnown(2);
    EXPECT_EQ(draw(), quest);
    state.MarkClueKnown(1);
    EXPECT_NE(draw(), quest);
}
