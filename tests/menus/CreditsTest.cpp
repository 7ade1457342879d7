// The credits screen: its script's grammar and errors, the measured items,
// the xsplit's parts, scrolling with its pauses and formatting items, and a
// frame drawn through the ripple and the overlay.
#include "graphics/Targa.h"
#include "menus/Credits.h"

#include "support/FontFixture.h"
#include "support/MemorySurface.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kCreditsHead = "background \"back.tga\"\noverlay index 0 list 0\n";

// Returns void because ASSERT_NE leaves the function with a plain return. A file that can't be
// opened therefore ends only this helper and marks the test failed, while the caller goes on.
void WriteCreditsFile(const char* name, const std::string& text)
{
    // Binary mode writes the text byte for byte, so a newline stays one byte on Windows too.
    FILE* file = std::fopen(name, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// A 4 x 2 background: a black row, then pure red, green, blue and white.
void WriteCreditsBackground(const char* name)
{
    // Three bytes a pixel in the order blue, green, red: the second row starts with 0, 0, 255,
    // which is red. The first row is black, so a test that finds red at the start of row 1 also
    // knows that the rows were not turned upside down.
    const uint8_t pixels[] = {0, 0, 0,   0, 0,   0, 0,   0, 0, 0,   0,   0,
                              0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    ASSERT_EQ(WriteTarga(pixels, 4, 2, name), 1);
}

// Gives each test a folder of its own, the background that kCreditsHead names and a font. SetUp
// writes back.tga first because Parse opens the background while it reads the script.
class CreditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteCreditsBackground("back.tga");
        m_font = MakeFixtureFont();
    }

    // Puts the body behind the common head and parses it. The position is the scroll position to
    // start from; at 384, the height of the credits picture, the column starts just below the last
    // visible row. The last constructor argument, 1, gives 5-6-5 pixels, and 0 gives 5-5-5.
    std::unique_ptr<CCredits> Parsed(const std::string& body, int32_t position = 384)
    {
        WriteCreditsFile("credits.txt", kCreditsHead + body);
        auto credits = std::make_unique<CCredits>(m_font.get(), position, 1);
        credits->Parse("credits.txt");
        return credits;
    }

    // Takes a whole script without adding the head, so that errors in the head can be tried too.
    // The result is the text of the fatal error, and it is empty when the script parses, which the
    // nesting test relies on for its cases at the limit.
    std::string ParseError(const std::string& script)
    {
        WriteCreditsFile("credits.txt", script);
        CCredits credits(m_font.get(), 0, 1);
        return CatchFatal([&] { credits.Parse("credits.txt"); }).text;
    }

    TempDir m_dir;
    // The credits get only a raw pointer to the font. The fixture owns it, so it outlives the
    // credits that a test keeps in its locals.
    std::unique_ptr<CFont> m_font;
};

TEST_F(CreditsTest, EveryGrammarErrorNamesWhatWasExpected)
{
    // A std::string, because the cases join it to literals with +, which two plain character
    // pointers don't allow.
    const std::string head = kCreditsHead;
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"overlay index 0 list 0\n", "CCredits:Expected 'background' (1)"},
        {"background 5\n", "CCredits:Expected 'string (filename)' (1)"},
        {"background \"none.tga\"\n", "CCredits:Cannot open background targa none.tga"},
        {"background \"back.tga\"\nbegin\n", "CCredits:Expected 'overlay' (2)"},
        {"background \"back.tga\"\noverlay list 0\n", "CCredits:Expected 'index' (2)"},
        {"background \"back.tga\"\noverlay index -1 list 0\n", "CCredits:Expected a number > 0 (line 2)"},
        {"background \"back.tga\"\noverlay index x\n", "CCredits:Expected a number (2)"},
        {head, "CCredits:Script is empty"},
        {head + "text\n", "CCredits:Expected 'begin' (3)"},
        {head + "begin circle\n", "CCredits:Unknown object type"},
        {head + "begin list\nscrollspeed 0\nend list\n", "CCredits:Expected a number > 1 (line 4)"},
        {head + "begin list\npause -1\nend list\n", "CCredits:Expected a number > 0 (line 4)"},
        {head + "begin list\nfont -2\nend list\n", "CCredits:Expected a number > 0 (line 4)"},
        {head + "begin list\nblah\nend list\n", "CCredits:Expected an item or a formatting statement"},
        {head + "begin list\n", "CCredits:Expected an item or a formatting statement"},
        {head + "begin list\nend text\n", "CCredits:Expected 'list' (4)"},
        {head + "begin list\nalign middle\nend list\n", "CCredits:Expected 'left', 'right' or 'center' (4)"},
        {head + "begin list\nspace 1, 2)\nend list\n", "CCredits:Expected '(' (4)"},
        {head + "begin list\nspace (1 2)\nend list\n", "CCredits:Expected ',' (4)"},
        {head + "begin list\nspace (1, 2\nend list\n", "CCredits:Expected ')' (5)"},
        {head + "begin text \"a\" 5 end text\n", "CCredits:Expected 'a string', 'END' or 'NEWLINE' (3)"},
        {head + "begin text \"a\" end list\n", "CCredits:Expected 'text' (3)"},
        {head + "begin image index 0 list 0 end text\n", "CCredits:Expected 'image' (3)"},
        {head + "begin image list 0\n", "CCredits:Expected 'index' (3)"},
        {head + "begin animation index 0 list 0 end image\n", "CCredits:Expected 'Animation' (3)"},
        {head + "begin animation index 0 index 0\n", "CCredits:Expected 'list' (3)"},
        {head + "begin xsplit left begin text \"a\" end text left begin text \"b\" end text end xsplit\n",
         "CCredits:Left item already defined"},
        {head + "begin xsplit right begin text \"a\" end text right begin text \"b\" end text end xsplit\n",
         "CCredits:Right item already defined"},
        {head + "begin xsplit percentage 101 end xsplit\n", "CCredits:Expected a number in range 0 - 100 (line 3)"},
        {head + "begin xsplit left align middle top end xsplit\n",
         "CCredits:Expected 'left', 'right' or 'center' (3)"},
        {head + "begin xsplit left align left middle end xsplit\n",
         "CCredits:Expected 'top', 'bottom' or 'center' (3)"},
        {head + "begin xsplit left begin text \"a\" end text end xsplit\n",
         "CCredits:XSplit requires left and right subitem"},
        {head + "begin xsplit left begin text \"a\" end text end list\n", "CCredits:Expected 'xsplit' (3)"},
        // The end of the file inside an xsplit stops the reading.
        {head + "begin xsplit left begin text \"a\" end text\n", "CCredits:Expected 'end' (3)"},
    };
    // The script is added to the failure text because the cases have no names. EXPECT_EQ lets the
    // loop go on, so one run shows each wrong message.
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.script), c.message) << c.script;
    // A script that can't be opened is reported in another form, with the file's name and without
    // the CCredits prefix or a line number.
    EXPECT_EQ(CatchFatal([&] { CCredits(m_font.get(), 0, 1).Parse("missing.txt"); }).text,
              "'missing.txt' : File not found");
}

// Lists and xsplits nest as deep as the limit; one level more is refused
// with the script's name, also when the script nests hundreds of thousands
// of levels (the reader would run out of stack).
TEST_F(CreditsTest, ItemsNestNoDeeperThanTheLimit)
{
    // Builds a body with the given number of lists inside each other, each begin on a line of its
    // own, and puts the inner text into the deepest one.
    const auto nested = [](int lists, const char* inner) {
        std::string text;
        for (int n = 0; n < lists; ++n)
            text += "begin list\n";
        text += inner;
        for (int n = 0; n < lists; ++n)
            text += "end list\n";
        return text;
    };
    const std::string refused = "CCredits:credits.txt nests its items deeper than " +
                                std::to_string(kCreditsMostNesting) + " levels (line " +
                                std::to_string(3 + kCreditsMostNesting) + ")";
    // The last case expects the same line as the list just beyond the limit, which shows that
    // reading stops at the first level too many and doesn't go down through the remaining ones.
    const struct {
        const char* name;
        std::string body;
        std::string message;
    } cases[] = {
        {"lists at the limit", nested(kCreditsMostNesting, ""), ""},
        {"a list beyond it", nested(kCreditsMostNesting + 1, ""), refused},
        {"an xsplit beyond it", nested(kCreditsMostNesting, "begin xsplit\n"), refused},
        {"a text in a list at the limit", nested(kCreditsMostNesting - 1, "begin text \"a\" end text\n"), ""},
        {"far beyond it", nested(400000, ""), refused},
    };
    for (const auto& c : cases) {
        // The short name identifies a failed case. The last body alone has 400000 times 20
        // characters, 8 million, too many to print.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseError(kCreditsHead + c.body), c.message);
    }
}

// The outside files really exist, so an error here means that the path was refused and not that
// the file was missing. They are written before the working folder moves into "data", from where
// "../" leads back to them.
TEST_F(CreditsTest, ScriptsAndBackgroundsOutsideTheDataFolderAreRefused)
{
    std::filesystem::create_directory("data");
    WriteCreditsBackground("outside.tga");
    WriteCreditsFile("outside.txt", std::string(kCreditsHead) + "begin text \"a\" end text\n");
    std::filesystem::current_path("data");
    // The head names back.tga relative to the working folder, so "data" needs its own copy for the
    // script that must succeed.
    WriteCreditsBackground("back.tga");
    CCredits credits(m_font.get(), 0, 1);
    // The refusal reads the same as the message for a script that doesn't exist.
    EXPECT_EQ(CatchFatal([&] { credits.Parse("../outside.txt"); }).text, "'../outside.txt' : File not found");
    WriteCreditsFile("credits.txt", "background \"../outside.tga\"\n");
    EXPECT_EQ(CatchFatal([&] { credits.Parse("credits.txt"); }).text,
              "CCredits:Cannot open background targa ../outside.tga");
    WriteCreditsFile("credits.txt", std::string(kCreditsHead) + "#include \"../outside.txt\"\n");
    EXPECT_TRUE(CatchFatal([&] { credits.Parse("credits.txt"); }).raised);
    // An include inside the folder is read.
    WriteCreditsFile("part.txt", "begin text \"a\" end text\n");
    WriteCreditsFile("credits.txt", std::string(kCreditsHead) + "#include \"part.txt\"\n");
    // The same object parses again after three errors, so a failed Parse must leave it fit for
    // another one.
    EXPECT_FALSE(CatchFatal([&] { credits.Parse("credits.txt"); }).raised);
    EXPECT_NE(dynamic_cast<CCreditText*>(credits.TopItem()), nullptr);
    // Leaves "data" again, because the working folder belongs to the whole process and not to this
    // test.
    std::filesystem::current_path("..");
}

TEST_F(CreditsTest, TheBackgroundIsConvertedToThePixelFormat)
{
    auto credits = Parsed("begin text \"a\" end text\n");
    ASSERT_TRUE(credits->HasBackground());
    const std::vector<uint16_t>& picture = credits->Background();
    // The picture is stored in rows of kCreditsWidth pixels whatever the targa's width, so its
    // second row starts at this index.
    const size_t row = kCreditsWidth;
    // In 5-6-5 red fills the top five bits (0xF800), green the middle six (0x07E0) and blue the
    // low five (0x001F).
    EXPECT_EQ(picture[row], 0xF800);
    EXPECT_EQ(picture[row + 1], 0x07E0);
    EXPECT_EQ(picture[row + 2], 0x001F);
    EXPECT_EQ(picture[row + 3], 0xFFFF);
    // Outside the small picture nothing is written.
    EXPECT_EQ(picture[row + 4], 0);
    // The targa has two rows, so the third row must still be zero.
    EXPECT_EQ(picture[row * 2], 0);

    WriteCreditsFile("credits.txt", std::string(kCreditsHead) + "begin text \"a\" end text\n");
    CCredits is555(m_font.get(), 0, 0);
    is555.Parse("credits.txt");
    // With 0 as the last constructor argument each colour has five bits: red moves down to 0x7C00
    // and green shrinks to 0x03E0.
    EXPECT_EQ(is555.Background()[kCreditsWidth], 0x7C00);
    EXPECT_EQ(is555.Background()[kCreditsWidth + 1], 0x03E0);
}

// The line after "end list" has a parenthesis that is never closed. It would raise an error if it
// were read, so a parse without one shows that reading ends with the first item.
TEST_F(CreditsTest, ItemsAreMeasuredAndOnlyTheFirstItemIsRead)
{
    auto credits = Parsed("begin list\n"
                          "  align center\n"
                          "  begin text \"Ab\" newline \"cd\" end text\n"
                          "  space (30, 12)\n"
                          "  begin text \"x\" end text\n"
                          "end list\n"
                          "this is never read ( 5\n");
    auto* list = dynamic_cast<CCreditList*>(credits->TopItem());
    ASSERT_NE(list, nullptr);
    // The align statement counts as an item beside the two texts and the space, because formatting
    // acts in its place among the others.
    ASSERT_EQ(list->Count(), 4);
    EXPECT_NE(dynamic_cast<CCreditAlign*>(list->Item(0)), nullptr);
    auto* text = dynamic_cast<CCreditText*>(list->Item(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "Ab\ncd");
    EXPECT_EQ(text->Height(), 2 * m_font->LineHeight());
    EXPECT_GT(text->Width(), 0);
    EXPECT_EQ(list->Item(2)->Width(), 30);
    EXPECT_EQ(list->Item(2)->Height(), 12);
    // Two lines from the first text, one from the second and 12 from the space; the align adds
    // nothing. The width is that of the widest item, not a sum.
    EXPECT_EQ(list->Height(), 3 * m_font->LineHeight() + 12);
    EXPECT_EQ(list->Width(), std::max(30, text->Width()));
}

// Records where and into what it was drawn.
class TProbeItem final : public CCreditItem {
public:
    TProbeItem(TCreditContext* context, int32_t height, std::vector<std::string>* log)
        : CCreditItem(context), m_log(log)
    {
        // The height is a member of the base class, so it can't be set in the initializer list.
        m_height = height;
    }
    void Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y) override
    {
        // The buffer is logged as a distance in pixels from m_origin, as a bare address would
        // differ from run to run. The alignment is read at the moment of drawing, which makes the
        // value that the xsplit sets for each part visible.
        m_log->push_back(std::to_string(buffer - m_origin) + " " + std::to_string(width) + "x" +
                         std::to_string(height) + " skip " + std::to_string(rowSkip) + " at " + std::to_string(x) +
                         "," + std::to_string(y) + " align " + std::to_string(m_context->alignment));
    }
    // Shared by all probes and set once by the test, before the first draw.
    static inline uint16_t* m_origin = nullptr;

private:
    std::vector<std::string>* m_log;
};

TEST_F(CreditsTest, AnXSplitDrawsItsPartsSideBySide)
{
    std::vector<uint16_t> buffer(size_t(kCreditsWidth) * kCreditsHeight);
    TProbeItem::m_origin = buffer.data();
    std::vector<std::string> log;
    TCreditContext context;
    // Right while the split is built and left before it is drawn. The last check then shows that
    // Draw puts back the value it found, not the one from construction.
    context.alignment = kCreditAlignRight;
    // A part holds its item, its horizontal alignment and its vertical one. By the places expected
    // below, vertical 1 centres and 2 puts the item at the bottom.
    CCreditXSplit::TPart left{std::make_unique<TProbeItem>(&context, 10, &log), kCreditAlignLeft, 1};
    CCreditXSplit::TPart right{std::make_unique<TProbeItem>(&context, 40, &log), kCreditAlignRight, 2};
    CCreditXSplit split(&context, 30, std::move(left), std::move(right));
    // 30 percent of 512 is 153.6, cut to 153; the right part gets the other 359 pixels.
    EXPECT_EQ(split.LeftWidth(), 153);
    EXPECT_EQ(split.Width(), 512);
    EXPECT_EQ(split.Height(), 40);
    context.alignment = kCreditAlignLeft;
    // The split is 40 high, the taller of its parts. The left item is 10 high and is moved down by
    // (40 - 10) / 2 = 15 to 115; the right one fills the height and stays at 100. Each part's row
    // skip is the other part's width, so that skip and width together still make a full row of
    // 512.
    split.Draw(buffer.data(), kCreditsWidth, kCreditsHeight, 0, 0, 100);
    // The left part centred in the taller height, the right at its bottom.
    EXPECT_EQ(log, (std::vector<std::string>{"0 153x384 skip 359 at 0,115 align 0",
                                             "153 359x384 skip 153 at 0,100 align 2"}));
    EXPECT_EQ(context.alignment, kCreditAlignLeft);
}

TEST_F(CreditsTest, TheColumnScrollsUpAndAPauseHoldsItOnceUntilItLeavesTheScreen)
{
    // The pause stands 100 pixels below the top of the column.
    auto credits = Parsed("begin list\n space (0, 100)\n pause 5\n end list\n", 384);
    MemorySurface target(640, 480);

    // One frame in the order the credits need: Draw notices which items are on the screen, then
    // Advance either moves the column or counts the pause down.
    auto frame = [&] {
        credits->Draw(&target);
        credits->Advance();
    };
    // The pause comes on at 384 + 100 - 101 steps: position 283 puts it at 383.
    for (int n = 0; n < 101; ++n)
        frame();
    // The 101st frame was drawn at 284, with the pause at 384, one row below the screen. Only the
    // next frame draws at 283 and finds it on row 383.
    EXPECT_EQ(credits->ScrollPosition(), 283);
    EXPECT_EQ(credits->PauseCounter(), 0);
    frame();
    // Draw set the counter to 5 and Advance in the same frame took one off without moving the
    // column.
    EXPECT_EQ(credits->PauseCounter(), 4);
    EXPECT_EQ(credits->ScrollPosition(), 283);
    for (int n = 0; n < 4; ++n)
        frame();
    EXPECT_EQ(credits->ScrollPosition(), 283);
    // Still on the screen: it does not pause again.
    frame();
    EXPECT_EQ(credits->ScrollPosition(), 282);
    for (int n = 0; n < 400; ++n)
        frame();
    EXPECT_EQ(credits->PauseCounter(), 0);
    // The pause now stands at 100 - 118 = -18, above the screen, and that arms it again for the
    // last check.
    EXPECT_EQ(credits->ScrollPosition(), 282 - 400);

    // Once off the top, it is armed again.
    credits->SetScrollPosition(200);
    frame();
    EXPECT_EQ(credits->PauseCounter(), 4);
}

TEST_F(CreditsTest, FormattingItemsActWhenTheyComeOnTheScreen)
{
    auto credits = Parsed("begin list\n space (0, 10)\n scrollspeed 3\n space (0, 10)\n position 40\n end list\n",
                          384);
    MemorySurface target(512, 384);
    // The scrollspeed item lies 10 below the column's top and the position item 20 below it. At
    // 370 they stand at 380 and 390, so only the first is on the 384 rows.
    credits->SetScrollPosition(370);
    credits->Draw(&target);
    // The step is negative because the column moves up. Draw changes only the step; the position
    // follows with Advance.
    EXPECT_EQ(credits->ScrollStep(), -3);
    EXPECT_EQ(credits->ScrollPosition(), 370);
    credits->Advance();
    EXPECT_EQ(credits->ScrollPosition(), 367);
    credits->SetScrollPosition(300);
    credits->Draw(&target);
    // At 300 the position item stands on row 320. It acts during Draw itself, so the new position
    // is there without an Advance.
    EXPECT_EQ(credits->ScrollPosition(), 40);
}

// A global, so that the clock can be a lambda without captures.
int64_t g_creditsTestNow = 0;

TEST_F(CreditsTest, AFrameShowsTheBackgroundThroughTheRippleAndCountsTheFrameRate)
{
    auto credits = Parsed("begin text \"a\" end text\n");
    credits->SetClock([] { return g_creditsTestNow; });
    // The fill colour marks the pixels that the credits never touch.
    MemorySurface target(640, 480, 0x1234);
    const std::vector<uint16_t>& pixels = target.pixels;
    // The clock moves before each draw, so the ten frames are stamped 50 to 500 and span 450 ms:
    // 10 / 0.45 = 22.2222. Nothing calls Advance, so the text stays below the screen and can't
    // cover the pixels checked.
    for (int n = 0; n < 10; ++n) {
        g_creditsTestNow += 50;
        credits->Draw(&target);
    }
    // Nine steps of 50 ms since the first frame: 10 frames in 0.45 s.
    EXPECT_EQ(credits->FrameRateText(), "22.222222 FPS");
    // Still water copies the picture from its pixel (1, 1), centred.
    EXPECT_EQ(pixels[size_t((48 + 1) * 640 + 64 + 1)], 0x07E0);
    // The 512 x 384 picture starts at ((640 - 512) / 2, (480 - 384) / 2) = (64, 48). The pixel
    // right of the green one is the blue of the small targa, so the picture is neither shifted nor
    // mirrored.
    EXPECT_EQ(pixels[size_t((48 + 1) * 640 + 64 + 2)], 0x001F);
    EXPECT_EQ(pixels[size_t(479 * 640 + 639)], 0x1234);
}

} // namespace
