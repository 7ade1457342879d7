// The single-line edit field: typing with its limits, editing keys, the
// hit margin, the Enter callback and the caret's blink through the
// controls' clock.
#include "ControlTestSupport.h"

#include "support/FontFixture.h"

#include "gui/BMEditControl.h"
#include "gui/BMSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These are Win32 virtual-key codes, as KeyBindingInput and HotkeyTest take them. Typed text goes
// through KeyChar as character codes instead.
enum : int {
    kEditBackspace = 8,
    kEditEnter = 13,
    kEditEnd = 0x23,
    kEditHome = 0x24,
    kEditLeft = 0x25,
    kEditRight = 0x27,
    kEditDelete = 0x2E
};

class EditControlTest : public ControlTest {
protected:
    // The cast keeps characters above 127 from turning into negative codes where char is signed.
    // Answers are ignored, so a refused character shows up just as missing text.
    void Type(CBMEditControl& edit, const std::string& text)
    {
        for (char c : text)
            edit.KeyChar(static_cast<unsigned char>(c), 0);
    }
    // As a fixture member it outlives the edit controls, which are locals of the test bodies.
    FixtureFontTable fonts;
};

} // namespace

TEST_F(EditControlTest, NewFieldShowsDemoTextAndTakesKeysOnlyWhileActive)
{
    CBMEditControl edit(0);
    EXPECT_STREQ(edit.GetText(), "demo_text");
    EXPECT_EQ(edit.Caret(), 0);
    // The requested width of 0 is replaced by 32.
    EXPECT_EQ(edit.Width(), 32);
    EXPECT_EQ(edit.Height(), kFixtureTallHeight + 4);
    EXPECT_EQ(edit.KeyChar('a', 0), -1);
    EXPECT_EQ(edit.HotkeyTest(kEditLeft, 0), -1);
    // A click 2 pixels left of the field still activates it.
    EXPECT_EQ(edit.MouseDown(0, -2, 5), 0);
    EXPECT_TRUE(edit.HasFocus());
    EXPECT_EQ(edit.HotkeyTest(kEditLeft, 0), 0) << "an active field takes every key first";
    // Four pixels out is beyond the margin. The press is refused and also takes the focus away, so
    // a click elsewhere ends the editing.
    EXPECT_EQ(edit.MouseDown(0, -4, 5), -1);
    EXPECT_FALSE(edit.HasFocus());
    edit.SetFocus(1);
    EXPECT_TRUE(edit.HasFocus());
}

TEST_F(EditControlTest, LimitsRefuseCharactersOneByOne)
{
    CBMEditControl edit(200);
    edit.SetFocus(1);
    edit.SetText("");
    edit.SetMaxLength(5);
    Type(edit, "abcdef");
    // The sixth character is refused when it is typed; the five before it stay.
    EXPECT_STREQ(edit.GetText(), "abcde");

    CBMEditControl narrow(200);
    narrow.SetFocus(1);
    narrow.SetText("");
    narrow.SetMaxPixelWidth(20);
    Type(narrow, "aaaaaaaaaa");
    const int kept = narrow.Length();
    // The bounds are loose so that they do not depend on the glyph widths: some of the ten
    // characters fit in 20 pixels, but not all.
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 10);
    EXPECT_EQ(narrow.Caret(), kept) << "the refused character leaves the caret";

    CBMEditControl file(200);
    file.SetFocus(1);
    file.SetFileNameMode(1);
    file.SetText("save");
    Type(file, ".x");
    EXPECT_STREQ(file.GetText(), "savex") << "a full stop is refused";
    // SetText fills the field exactly to its limit, so the single typed character is the one that
    // must be refused.
    file.SetText(std::string(21, 'a').c_str());
    Type(file, "b");
    EXPECT_EQ(file.Length(), 21) << "no more than 21 characters";

    CBMEditControl locked(200);
    locked.SetFocus(1);
    locked.SetReadOnly(1);
    // The answer 0 means the key was taken, though the text stays as it was. An inactive field
    // would answer -1.
    EXPECT_EQ(locked.KeyChar('a', 0), 0);
    EXPECT_STREQ(locked.GetText(), "demo_text");
}

TEST_F(EditControlTest, EditingKeys)
{
    CBMEditControl edit(200);
    edit.SetFocus(1);
    edit.SetText("abc");
    // The rows run in order on one field, each starting from what the previous one left. SetText
    // puts the caret at 3, so the first Delete finds nothing after it. Later Delete at 0 turns
    // "abc" into "bc", Right moves to 1, and Backspace removes the b and returns the caret to 0.
    struct Case {
        int key;
        int caret;
        const char* text;
    } cases[] = {
        {kEditDelete, 3, "abc"}, {kEditHome, 0, "abc"}, {kEditBackspace, 0, "abc"}, {kEditLeft, 0, "abc"},
        {kEditDelete, 0, "bc"},  {kEditRight, 1, "bc"}, {kEditBackspace, 0, "c"},   {kEditEnd, 1, "c"},
        {kEditRight, 1, "c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edit.KeyBindingInput(c.key, 0), 0);
        EXPECT_EQ(edit.Caret(), c.caret) << c.key;
        EXPECT_STREQ(edit.GetText(), c.text) << c.key;
    }
    // The buffer grows past its first 128 bytes.
    const std::string longText(300, 'q');
    edit.SetText(longText.c_str());
    Type(edit, "rs");
    EXPECT_EQ(std::string(edit.GetText()), longText + "rs");
    // 300 characters set, 2 typed and the terminating zero make 303.
    EXPECT_GE(edit.Capacity(), 303);
}

TEST_F(EditControlTest, EnterDeactivatesAndCallsBackUnlessReadOnly)
{
    static int calls = 0;
    calls = 0;
    CBMEditControl edit(100);
    edit.SetEnterCallback([](void*, int32_t, intptr_t) { ++calls; }, nullptr);
    edit.MouseDown(0, 5, 5);
    edit.KeyBindingInput(kEditEnter, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(edit.HasFocus());
    edit.SetReadOnly(1);
    // Enter took the focus away, so the field has to be clicked again before it can receive the
    // second Enter.
    edit.MouseDown(0, 5, 5);
    EXPECT_EQ(edit.KeyBindingInput(kEditEnter, 0), 0) << "a read-only field still takes the key";
    EXPECT_EQ(calls, 1);
}

TEST_F(EditControlTest, NumbersReadAndWritten)
{
    CBMEditControl edit(100);
    edit.SetInt(-42);
    EXPECT_EQ(edit.GetInt(), -42);
    // The caret ends up behind the three characters of "-42".
    EXPECT_EQ(edit.Caret(), 3);
    edit.SetFloat(2.5);
    EXPECT_STREQ(edit.GetText(), "2.500000");
    // 2.5 has an exact binary form and survives the six written decimals, so exact equality can be
    // expected.
    EXPECT_DOUBLE_EQ(edit.GetFloat(), 2.5);
}

TEST_F(EditControlTest, CaretBlinksInTheSecondHalfOfEverySecond)
{
    CBMEditControl edit(100);
    edit.SetText("");
    const int width = 100, height = edit.Height();
    std::vector<uint16_t> pixels(size_t(width * height));
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, width, height, width * 2, 1);
    // The caret stands at x = left margin + 2, 4 rows down.
    auto caretShown = [&](uint32_t now) {
        FakeNow() = now;
        std::fill(pixels.begin(), pixels.end(), uint16_t(0));
        edit.DrawToSurface(&surface, 0, 0, 0);
        return pixels[size_t(6 * width + 2)] == 0xFFFF;
    };
    edit.SetFocus(1);
    struct Case {
        uint32_t now;
        bool shown;
    } cases[] = {{1000, false}, {1500, false}, {1501, true}, {1999, true}, {2000, false}, {2700, true}};
    // The caret shows when the time modulo 1000 is above 500: 1500 gives 500 and hides it, 1501
    // gives 501 and shows it, 2000 gives 0 and hides it again.
    for (const Case& c : cases)
        EXPECT_EQ(caretShown(c.now), c.shown) << c.now;
    edit.SetFocus(0);
    // 1700 falls in the visible half, so the missing focus is what hides the caret.
    EXPECT_FALSE(caretShown(1700)) << "an inactive field shows no caret";
    edit.SetFocus(1);
    edit.SetReadOnly(1);
    EXPECT_FALSE(caretShown(1700)) << "nor does a read-only one";
}

TEST_F(EditControlTest, ScrollsToKeepTheCaretInView)
{
    CBMEditControl edit(40);
    edit.SetText("aaaaaaaaaaaaaaaaaaaa");
    std::vector<uint16_t> pixels(40 * 20);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, 40, 20, 80, 1);
    edit.DrawToSurface(&surface, 0, 0, 0);
    // Twenty characters do not fit in 40 pixels and SetText leaves the caret behind the last one.
    // Scroll is read after a draw both times, once the view has been brought to the caret.
    EXPECT_GT(edit.Scroll(), 0);
    edit.SetFocus(1);
    edit.KeyBindingInput(kEditHome, 0);
    edit.DrawToSurface(&surface, 0, 0, 0);
    EXPECT_EQ(edit.Scroll(), 0);
}
