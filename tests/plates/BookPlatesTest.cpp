// The book reader over the book content: a text book in the paged window,
// a picture book with its caption, an entry with neither, the pages of a
// long and a short text, and a second book replacing the first.
#include "PanelsFixture.h"

#include "objects/BookContent.h"
#include "plates/BookPlates.h"

#include <string>

namespace {

// Exercises the global book reader against five entries that the fixture puts in the global book
// content: short text, picture only, picture with text, neither, and a long text. Each test opens
// an entry through the reader, then looks up the text or picture plate and inspects it. Closing a
// plate only marks it, and the plate manager's next update removes it, so tests call the update
// where they need the old window gone. The reader and the content outlive a test, so the
// destructor closes the reader before it clears the content.
class BookPlatesTest : public PanelsFixture {
protected:
    BookPlatesTest()
    {
        g_BookContent.Clear();
        m_short = g_BookContent.AddEntry("A short note.", -1);
        m_picture = g_BookContent.AddEntry(nullptr, 120);
        // Clearing the text after adding a null one leaves an entry with no text at all, which the
        // caption check relies on.
        g_BookContent.ClearText(m_picture);
        m_captioned = g_BookContent.AddEntry("The old map", 120);
        m_empty = g_BookContent.AddEntry(nullptr, -1);
        g_BookContent.ClearText(m_empty);
        std::string longText;
        // 400 repeats of a 30-character sentence give 12000 characters, against the 13 of the
        // short note.
        for (int i = 0; i < 400; ++i)
            longText += "The chronicle goes on and on. ";
        m_long = g_BookContent.AddEntry(longText.c_str(), -1);
    }
    ~BookPlatesTest() override
    {
        g_BookReader.Close();
        g_BookContent.Clear();
    }
    static int OpenCount(int layer) { return g_PlateManager->PlateCount(layer); }

    int32_t m_short = 0;
    int32_t m_picture = 0;
    int32_t m_captioned = 0;
    int32_t m_empty = 0;
    int32_t m_long = 0;
};

} // namespace

TEST_F(BookPlatesTest, ATextBookOpensThePagedWindowAndTheReaderKeepsIt)
{
    g_BookReader.Open(m_short);
    CBookTextPlate* plate = FindBookTextPlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_STREQ(g_BookReader.Text(), "A short note.");
    EXPECT_EQ(FindBookImagePlate(), nullptr);
    // Closing the plate itself leaves the reader holding the text, which is why Reshow can build a
    // new window. Closing the reader drops the text, so the later Reshow finds nothing to show.
    plate->Close();
    g_PlateManager->Update(0);
    EXPECT_EQ(FindBookTextPlate(), nullptr);
    g_BookReader.Reshow();
    EXPECT_NE(FindBookTextPlate(), nullptr) << "the pulse brings the text back";
    g_BookReader.Close();
    EXPECT_EQ(FindBookTextPlate(), nullptr);
    g_BookReader.Reshow();
    EXPECT_EQ(FindBookTextPlate(), nullptr);
}

TEST_F(BookPlatesTest, APictureBookShowsItsPictureWithTheTextAsCaptionIfAny)
{
    g_BookReader.Open(m_picture);
    CBookImagePlate* plate = FindBookImagePlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->Picture().Image(), 120);
    EXPECT_EQ(plate->Picture().List(), 8);
    EXPECT_FALSE(plate->HasCaption());
    EXPECT_EQ(g_BookReader.Text(), nullptr) << "a picture book is not kept";
    g_BookReader.Open(m_captioned);
    // No update has run since the second Open, so the first plate is still there to be asked.
    EXPECT_TRUE(plate->IsClosing()) << "the first picture book closes";
    CBookImagePlate* second = FindBookImagePlate();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, plate);
    EXPECT_TRUE(second->HasCaption());
}

TEST_F(BookPlatesTest, AnEntryWithNeitherTextNorPictureOrPastTheBooksOpensNothing)
{
    // Covers an existing entry without content, an index past the five entries, and a negative
    // index.
    for (int32_t entry : {m_empty, int32_t(99), int32_t(-1)}) {
        g_BookReader.Open(entry);
        EXPECT_EQ(FindBookTextPlate(), nullptr) << entry;
        EXPECT_EQ(FindBookImagePlate(), nullptr) << entry;
        EXPECT_EQ(g_BookReader.Text(), nullptr) << entry;
    }
}

TEST_F(BookPlatesTest, AOnePageTextHasBothPageButtonsDisabledAndASecondBookReplacesIt)
{
    g_BookReader.Open(m_short);
    CBookTextPlate* plate = FindBookTextPlate();
    ASSERT_NE(plate, nullptr);
    int depth = 0;
    plate->Draw(nullptr, 0, 0, &depth);
    EXPECT_EQ(plate->Pages()->PageCount(), 1);
    EXPECT_FALSE(plate->PreviousEnabled());
    EXPECT_FALSE(plate->NextEnabled());
    // The page calls are made directly, past the disabled buttons; with a single page the index
    // ends at 0.
    plate->NextPage();
    plate->PreviousPage();
    EXPECT_EQ(plate->Pages()->Page(), 0);

    g_BookReader.Open(m_long);
    EXPECT_TRUE(plate->IsClosing()) << "the other book's window closes";
    CBookTextPlate* second = FindBookTextPlate();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, plate) << "the new book opens at once in a new window";
    EXPECT_EQ(g_PlateManager->PlateCount(kBookPlateLayer), 2) << "the closing one goes with the next update";
    g_PlateManager->Update(0);
    EXPECT_EQ(g_PlateManager->PlateCount(kBookPlateLayer), 1);
}

TEST_F(BookPlatesTest, BothKindsOpenAtOneRememberedPlaceOrCentredAboveTheMiddle)
{
    g_BookReader.Open(m_short);
    CBookTextPlate* text = FindBookTextPlate();
    ASSERT_NE(text, nullptr);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(text, &x, &y));
    // The default place works out as x = 163 and y = 30.
    EXPECT_EQ(x, (640 - 314) / 2);
    EXPECT_EQ(y, (480 - 420) / 2);
    // 21, 34 differs from the default 163, 30, so a picture plate found there must have taken over
    // the place of the text plate.
    g_PlateManager->SetPlatePosition(kBookPlateLayer, text, 21, 34);
    g_BookReader.Close();
    g_PlateManager->Update(0);
    ASSERT_EQ(FindBookTextPlate(), nullptr);
    g_BookReader.Open(m_captioned);
    CBookImagePlate* image = FindBookImagePlate();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(image, &x, &y));
    EXPECT_EQ(x, 21) << "the picture opens where the text was left";
    EXPECT_EQ(y, 34);
}
