// The string editor: its growing buffer, numeric fields with a range, the
// minus sign, caret moves (Up and Down keep the pixel column), the maximum
// length, sideways scrolling of a one-line field and Tab to the next editor.
#include "support/FontFixture.h"
#include "support/TestSupport.h"

#include "gui/BMStringEditControl.h"
#include "gui/BMSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Values are the platform's virtual-key codes. Several equal printable characters: 37 is also '%',
// 39 is also the apostrophe and 46 is also '.'. That is why Press hands them to HotkeyTest, while
// Type sends characters through KeyChar.
enum : int { kBackspace = 8, kTab = 9, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
             kDown = 40, kDelete = 46 };

class StringEditTest : public testing::Test {
protected:
    // The surface draws straight into the vector's memory, so pixels must be built before it and
    // never resized afterwards. The pitch is given in bytes: two for each 16-bit pixel.
    StringEditTest() : pixels(size_t(kW * kH), 0) { surface.Init(pixels.data(), 0, 0, kW, kH, kW * 2, 1); }

    // A character as the window procedure delivers it, then its key release.
    static void Type(CBMStringEditControl& edit, const std::string& text)
    {
        for (char c : text) {
            // The cast keeps a character above 127 from arriving as a negative number where char
            // is signed.
            edit.KeyChar(static_cast<unsigned char>(c), 0);
            edit.KeyBindingInput(0, 0);
        }
    }
    static void Press(CBMStringEditControl& edit, int key)
    {
        edit.HotkeyTest(key, 0);
        edit.KeyBindingInput(key, 0);
    }
    void DrawIt(CBMStringEditControl& edit) { edit.DrawToSurface(&surface, 0, 0, 0); }

    static constexpr int kW = 200;
    static constexpr int kH = 100;
    TempDir m_folder;
    FixtureFontTable fonts;
    std::vector<uint16_t> pixels;
    CBMSurface surface;
};

} // namespace

TEST(StrEditBufferTest, GrowsByWholeKilobytes)
{
    CStrEditBuffer empty;
    EXPECT_EQ(empty.Capacity(), 1024);
    // The constructor and Assign size the buffer differently. 1500 characters and the zero need
    // 1501 bytes: the constructor rounds that up to 2048, while Assign takes the length plus 1024,
    // giving 2524.
    const std::string long1500(1500, 'x');
    CStrEditBuffer made(long1500.c_str());
    EXPECT_EQ(made.Capacity(), 2048);
    CStrEditBuffer buffer("ab");
    buffer.Assign(long1500.c_str());
    EXPECT_EQ(buffer.Capacity(), 1500 + 1024);
    // 1022 characters and the zero fill 1023 bytes, so the first Append uses exactly the last free
    // byte. The second would need 1025 bytes and forces the step to 2048.
    CStrEditBuffer full(std::string(1022, 'y').c_str());
    full.Append('z');
    EXPECT_EQ(full.Capacity(), 1024) << "room for 1,023 characters and the zero";
    full.Append('z');
    EXPECT_EQ(full.Capacity(), 2048);
    EXPECT_EQ(full.Length(), 1024);
    EXPECT_EQ(std::string(full.Text()).substr(1022), "zz");
    full.Insert(5000, 'q'); // outside: nothing
    full.DeleteAt(-1);
    EXPECT_EQ(full.Length(), 1024);
}

TEST_F(StringEditTest, NumericFieldWithARange)
{
    CBMStringEditControl edit("9", 1);
    edit.m_numeric = 1;
    edit.m_minimum = 1;
    edit.m_maximum = 99;
    Type(edit, "9");
    EXPECT_STREQ(edit.GetText(), "99");
    // The rejected digit must leave the caret alone too: it stays at 2, behind the second 9.
    Type(edit, "9");
    EXPECT_STREQ(edit.GetText(), "99") << "999 is undone";
    EXPECT_EQ(edit.Caret(), 2);
    Type(edit, "x");
    EXPECT_STREQ(edit.GetText(), "99") << "no letters";
    EXPECT_TRUE(edit.IsValueInRange());

    // Only the upper bound acts while typing. A value below the minimum of 1 stays in the field,
    // and IsValueInRange is what reports it.
    CBMStringEditControl zero("0", 1);
    zero.m_numeric = 1;
    zero.m_minimum = 1;
    zero.m_maximum = 99;
    Type(zero, "0");
    EXPECT_STREQ(zero.GetText(), "0");
    EXPECT_FALSE(zero.IsValueInRange());
}

TEST_F(StringEditTest, MinusSignRules)
{
    CBMStringEditControl edit("12", 1);
    edit.m_numeric = 1;
    // A new field has its caret behind the text, so Home must come first for the minus to land
    // before the 1.
    Press(edit, kHome);
    Type(edit, "-");
    EXPECT_STREQ(edit.GetText(), "-12");
    Press(edit, kHome);
    // The caret stands before the existing minus. The 5 would give "5-12" and the minus "--12";
    // both are dropped one by one.
    Type(edit, "5-");
    EXPECT_STREQ(edit.GetText(), "-12") << "no digit before a leading minus, no second minus";
    Press(edit, kEnd);
    Type(edit, "-");
    EXPECT_STREQ(edit.GetText(), "-12") << "a minus only at the start";
}

TEST_F(StringEditTest, CaretMovesAndDeletions)
{
    CBMStringEditControl edit("abc", 1);
    // The rows build on each other, because one field lives through the whole table; a row put in
    // or taken out changes what follows. Left and Backspace at 0 and Delete at the end change
    // nothing. Backspace at 1 turns "bc" into "c" and moves the caret back to 0. Enter inserts a
    // line break, as the field takes several lines unless told otherwise.
    struct Case {
        int key;
        int caret;
        const char* text;
    } cases[] = {
        {kRight, 3, "abc"}, {kHome, 0, "abc"},      {kLeft, 0, "abc"},  {kBackspace, 0, "abc"},
        {kDelete, 0, "bc"}, {kRight, 1, "bc"},      {kBackspace, 0, "c"}, {kEnd, 1, "c"},
        {kDelete, 1, "c"},  {kEnter, 2, "c\n"},
    };
    for (const Case& c : cases) {
        Press(edit, c.key);
        EXPECT_EQ(edit.Caret(), c.caret) << c.key;
        EXPECT_STREQ(edit.GetText(), c.text) << c.key;
    }
}

TEST_F(StringEditTest, EnterCallsBackInAOneLineFieldAndChangesAreReported)
{
    // The callbacks are lambdas that capture nothing, so they can reach these counters only if
    // they are static. Being static, they keep their values when the test is repeated in one
    // process and must be reset.
    static int enters = 0, changes = 0;
    enters = changes = 0;
    CBMStringEditControl edit("", 1);
    // With several lines allowed, Enter would add "\n" to the text instead of calling
    // m_enterCallback.
    edit.m_multiLine = 0;
    edit.m_enterCallback = [](void*, int32_t, intptr_t) { ++enters; };
    edit.m_changeCallback = [](void*, int32_t, intptr_t) { ++changes; };
    Type(edit, "ab");
    Press(edit, kEnter);
    Press(edit, kLeft);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(changes, 2) << "only typing changed the text";
    EXPECT_STREQ(edit.GetText(), "ab");
    // Not editing: keys are ignored.
    edit.SetEditing(0);
    Type(edit, "c");
    EXPECT_STREQ(edit.GetText(), "ab");
}

TEST_F(StringEditTest, MaximumLength)
{
    CBMStringEditControl edit("", 1);
    edit.m_maxLength = 20;
    // The 21st character is dropped; the 20 before it stay as they are.
    Type(edit, std::string(21, 'a'));
    EXPECT_EQ(std::string(edit.GetText()), std::string(20, 'a'));
}

TEST_F(StringEditTest, UpAndDownKeepThePixelColumn)
{
    // Three lines: long, short, long.
    CBMStringEditControl edit("aaaaaaaaaa\nb\naaaaaaaaaa", 1);
    CFont& font = fonts.Tall();
    edit.SetCaret(6);
    DrawIt(edit);
    const int column = TextPenX(&font, edit.GetText(), 0, 6);
    Press(edit, kDown);
    // The lines start at 0, 11 and 13, each break taking one position. The middle line holds one
    // character, so the caret stops at 12, behind the b.
    EXPECT_EQ(edit.Caret(), 11 + 1) << "the short line's end";
    DrawIt(edit);
    Press(edit, kDown);
    DrawIt(edit);
    // Coming from position 12, the caret still goes six characters into the third line: the pixel
    // column of the first line is remembered, not replaced by the short line's end.
    EXPECT_EQ(edit.Caret(), 13 + 6) << "the column survived the short line";
    EXPECT_EQ(TextPenX(&font, edit.GetText(), 13, edit.Caret()), column);
    Press(edit, kUp);
    DrawIt(edit);
    Press(edit, kUp);
    EXPECT_EQ(edit.Caret(), 6);
    Press(edit, kUp);
    EXPECT_EQ(edit.Caret(), 6) << "no line above";
}

TEST_F(StringEditTest, OneLineFieldScrollsToKeepTheCaretInside)
{
    CBMStringEditControl edit(std::string(40, 'a').c_str(), 1);
    edit.m_fieldWidth = 100;
    edit.Refresh();
    const int caretX = TextPenX(&fonts.Tall(), edit.GetText(), 0, edit.Caret());
    // If the font were so narrow that 40 letters fit into 100 pixels, nothing would scroll and the
    // next check would prove nothing.
    ASSERT_GT(caretX, 100);
    // The scroll is a negative offset added to the text's position. A caret at pixel 160, for
    // instance, needs -60 to land on the field's right edge at 100.
    EXPECT_EQ(edit.HorizontalScroll(), 100 - caretX);
    Press(edit, kHome);
    edit.Refresh();
    EXPECT_EQ(edit.HorizontalScroll(), 0);
    edit.SetText("aa");
    edit.Refresh();
    EXPECT_EQ(edit.HorizontalScroll(), 0) << "a short text does not scroll";
}

TEST_F(StringEditTest, CaretBlinksAndTabPassesTheInput)
{
    CBMStringEditControl first("", 1), second("", 0);
    first.m_nextEditor = &second;
    first.m_fieldWidth = 100;
    // Blink period 10: the caret shows from the fifth refresh on.
    auto caretDrawn = [&] {
        // Clearing first makes sure a white pixel comes from this draw. The text is empty, so the
        // caret stands at the left edge and covers pixel 0.
        std::fill(pixels.begin(), pixels.end(), uint16_t(0));
        DrawIt(first);
        return pixels[0] == 0xFFFF;
    };
    EXPECT_FALSE(caretDrawn());
    for (int i = 0; i < 5; ++i)
        first.Refresh();
    EXPECT_TRUE(caretDrawn());
    Press(first, kTab);
    EXPECT_FALSE(first.IsEditing());
    EXPECT_TRUE(second.IsEditing());
    // No Refresh has run since the caret was last seen, so it is gone because the field stopped
    // editing, not because of the blink.
    EXPECT_FALSE(caretDrawn());
}
