// Text items and the views that show them: the last 256 lines of a log,
// wrapped lines, the entry under the pointer, numbered answers chosen by
// digit keys and header entries set apart.
#include "ControlTestSupport.h"

#include "support/FontFixture.h"

#include "graphics/TextString.h"
#include "gui/BMSurface.h"
#include "gui/BMTextItem.h"
#include "gui/BMTextViewControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TextViewTest : public ControlTest {
protected:
    TextViewTest() : pixels(size_t(kW * kH)) { surface.Init(pixels.data(), 0, 0, kW, kH, kW * 2, 1); }
    void DrawIt(CBMControl& control) { control.DrawToSurface(&surface, 0, 0, 0); }

    static constexpr int kW = 120;
    static constexpr int kH = 200;
    FixtureFontTable fonts;
    std::vector<uint16_t> pixels;
    CBMSurface surface;
};

// Entries from a list of texts; texts starting with "#" are headers.
class ListSource : public CBMTextSource {
public:
    explicit ListSource(std::vector<std::string> texts) : m_texts(std::move(texts)) {}
    int GetCount() override { return int(m_texts.size()); }
    void GetText(CTextString& text, int index) override
    {
        text.AssignText(m_texts[size_t(index)].c_str());
        // The view hands out its prepared texts as wide strings, which the numbering test reads
        // with GetWide.
        text.SetEncoding(kTextEncodingWide);
    }
    // The id carries the index, so a test can tell which header was meant: 101 is the entry at
    // index 1. An empty text is no header, since its first character reads as zero.
    int GetHeaderId(int index) override { return m_texts[size_t(index)][0] == '#' ? 100 + index : -1; }
    CFont* GetFont(int) override { return ScreenFont(21); }
    CFont* GetHighlightFont(int) override { return ScreenFont(1); }

private:
    std::vector<std::string> m_texts;
};

// Chosen is a plain function and ignores its context pointer, so the picks are collected here. The
// list outlives a test: each test that checks it clears it first.
std::vector<int> g_chosen;
void Chosen(CBMControl*, int index, void*)
{
    g_chosen.push_back(index);
}

} // namespace

TEST_F(TextViewTest, LogItemKeepsTheLast256Lines)
{
    std::string log;
    for (int i = 0; i < 300; ++i)
        log += "line " + std::to_string(i) + "\n";
    WriteTextFile("debug.lst", log);
    CBMLogTextItem item("debug.lst");
    EXPECT_EQ(item.GetLineCount(), 300);
    // GetLineCount counts every line read, but only 256 are kept: 300 - 256 = 44 is the oldest one
    // left. Lines keep their original numbers, and the ones dropped answer with null.
    EXPECT_EQ(item.GetLine(43), nullptr);
    EXPECT_STREQ(item.GetLine(44), "line 44");
    EXPECT_STREQ(item.GetLine(299), "line 299");
    EXPECT_EQ(item.GetLine(300), nullptr);

    // A line longer than a ring buffer is cut, never written past it.
    WriteTextFile("long.lst", std::string(600, 'z') + "\nshort\n");
    CBMLogTextItem cut("long.lst");
    EXPECT_EQ(cut.GetLineCount(), 2);
    EXPECT_EQ(std::string(cut.GetLine(0)), std::string(255, 'z'));
    EXPECT_STREQ(cut.GetLine(1), "short");

    // The last line has no line break and still counts.
    WriteTextFile("chat.txt", "first\nsecond");
    CBMFileTextItem file("chat.txt");
    EXPECT_EQ(file.GetLineCount(), 2);
    EXPECT_STREQ(file.GetLine(1), "second");
    EXPECT_EQ(file.GetLine(2), nullptr);

    const char* owned = "outside";
    // The item is given the address of the pointer, not the text, so the variable must live as
    // long as the item.
    CBMExternalTextItem external(&owned);
    EXPECT_STREQ(external.GetLine(0), "outside");
    EXPECT_EQ(external.GetLine(1), nullptr);
}

TEST_F(TextViewTest, LinesWrapAndTheLineUnderThePointerIsHighlighted)
{
    WriteTextFile("text.txt", "aaa aaa aaa aaa aaa aaa aaa aaa\nbb\n");
    g_chosen.clear();
    CBMTextViewControl view(new CBMFileTextItem("text.txt"), 1);
    view.m_spacing = 4;
    view.m_callback = Chosen;
    DrawIt(view);
    const int L = kFixtureTallHeight;
    // Two unwrapped lines would take 2 * L plus a spacing of 4 for each, so a greater height can
    // only come from wrapping.
    ASSERT_GT(view.Height(), 2 * L + 8) << "the long line wraps";
    // Without the two spacings the height is a whole number of pieces, one of which belongs to
    // "bb". A height of 4 * L + 8, for example, gives 4 - 1 = 3 pieces for the first line.
    const int pieces = (view.Height() - 8) / L - 1;
    EXPECT_LE(view.Width(), kW);

    // The pointer on the second line.
    const int secondTop = pieces * L + 4;
    EXPECT_EQ(view.MouseMove(5, secondTop + 1), 0);
    // The tests draw after each pointer move and before asking for the highlight; keep that order
    // when adding checks.
    DrawIt(view);
    EXPECT_EQ(view.HighlightedLine(), 1);
    EXPECT_EQ(view.MouseUp(0, 5, secondTop + 1), 0);
    // On the spacing between the lines nothing is highlighted.
    view.MouseMove(5, secondTop - 2);
    DrawIt(view);
    EXPECT_EQ(view.HighlightedLine(), -1);
    EXPECT_EQ(view.MouseUp(0, 5, secondTop - 2), -1);
    // The release on the spacing returned -1 and did not call back, so only the first one is
    // listed.
    EXPECT_EQ(g_chosen, (std::vector<int>{1}));

    CBMTextViewControl still(new CBMFileTextItem("text.txt"), 0);
    DrawIt(still);
    EXPECT_EQ(still.MouseMove(5, 5), -1) << "a view that is not selectable";
    EXPECT_EQ(still.MouseUp(0, 5, 5), -1);
}

TEST_F(TextViewTest, RightAlignedPiecesEndAtTheRightEdge)
{
    const char* text = "bb";
    CBMTextViewControl view(new CBMExternalTextItem(&text), 0);
    view.m_alignment = 2;
    DrawIt(view);
    // Starting at -1 makes the check fail if nothing was drawn at all.
    int rightmost = -1;
    for (int y = 0; y < kFixtureTallHeight; ++y)
        for (int x = 0; x < kW; ++x)
            if (pixels[size_t(y * kW + x)])
                rightmost = std::max(rightmost, x);
    // The last column is 119; a pixel at 116 or beyond passes, which leaves room for three blank
    // columns at the letter's side.
    EXPECT_GE(rightmost, kW - 4);
}

TEST_F(TextViewTest, NumberedAnswersAreChosenByDigitKeys)
{
    std::vector<std::string> answers;
    for (int i = 0; i < 10; ++i)
        answers.push_back("answer " + std::to_string(i));
    g_chosen.clear();
    // List A is the speaker's text and cannot be selected; list B holds the answers. Digit keys
    // pick from list B: '1' is index 0, '3' is index 2 and '0' is index 9.
    CBMListViewControl view(new ListSource({"the speaker says"}), 0, new ListSource(answers), 1);
    view.m_numbering = 1;
    view.m_callbacks[1] = Chosen;
    DrawIt(view);
    EXPECT_EQ(view.KeyChar('0', 0), 0);
    EXPECT_EQ(view.KeyChar('3', 0), 0);
    EXPECT_EQ(view.KeyChar('a', 0), -1);
    EXPECT_EQ(g_chosen, (std::vector<int>{9, 2}));
    CTextString tenth = view.Prepared(1, 9).Text();
    // Building a string from a null pointer is undefined, so the test must stop here instead of
    // going on.
    ASSERT_NE(tenth.GetWide(), nullptr);
    EXPECT_EQ(std::u16string(tenth.GetWide()), u"0. answer 9") << "the tenth answer is numbered 0";

    CBMAnswerListControl three(new ListSource({"one", "two", "three"}), 1);
    EXPECT_EQ(three.KeyChar('4', 0), -1) << "the answer list takes no keys";

    CBMListViewControl plain(new ListSource({"x"}), 1, new ListSource({"y", "z"}), 1);
    plain.m_callbacks[0] = Chosen;
    DrawIt(plain);
    EXPECT_EQ(plain.KeyChar('1', 0), -1) << "without numbering";
    // The pointer on list B's second entry.
    const int entry = plain.Prepared(0, 0).Height();
    // List A's "x" and list B's "y" take the two entry heights above, so this point is one pixel
    // into "z".
    plain.MouseMove(5, entry * 2 + 1);
    DrawIt(plain);
    EXPECT_EQ(plain.HighlightedList(), 1);
    EXPECT_EQ(plain.HighlightedEntry(), 1);
}

TEST_F(TextViewTest, HeadersAreSetApart)
{
    CBMAnswerListControl list(new ListSource({"# first", "# second", "plain"}), 1);
    list.m_spacing = 0;
    list.SetViewSize(kW, kH);
    const int withHeaders = list.Height();
    CBMAnswerListControl flat(new ListSource({"first", "second", "plain"}), 1);
    flat.m_spacing = 0;
    flat.SetViewSize(kW, kH);
    EXPECT_EQ(withHeaders, flat.Height() + 10) << "10 pixels above the second header, none above the first";
    DrawIt(list);
    EXPECT_EQ(list.Height(), withHeaders);
    EXPECT_EQ(list.TopHeaderId(), 101);

    // The pointer on the gap above the second header highlights nothing.
    g_chosen.clear();
    list.m_callback = Chosen;
    // With h as the height of one entry, the list is 3h + 10 high, so this comes to h: the gap
    // starts right below the first header and covers h to h + 9. An offset of 5 is in the gap, and
    // 11 is one pixel into the second header.
    const int gapTop = withHeaders - 10 - 2 * (flat.Height() / 3);
    list.MouseMove(5, gapTop + 5);
    DrawIt(list);
    EXPECT_EQ(list.HighlightedEntry(), -1);
    list.MouseMove(5, gapTop + 11);
    DrawIt(list);
    EXPECT_EQ(list.HighlightedEntry(), 1);
    EXPECT_EQ(list.MouseUp(0, 5, gapTop + 11), 0);
    EXPECT_EQ(g_chosen, (std::vector<int>{1}));
}
