// The layout reader: objects found by name, the controls each keyword
// builds, the statements they take and the fatal texts of broken files.
#include "ControlTestSupport.h"

#include "core/Error.h"
#include "core/Scanner.h"
#include "core/Translator.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMAnimationSetControl.h"
#include "gui/BMChooserControl.h"
#include "gui/BMClipButtonControl.h"
#include "gui/BMCustomControl.h"
#include "gui/BMCycleControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMFloatFormControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMListControl.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BMStaticControl.h"
#include "gui/BMSubWindowControl.h"
#include "gui/BmgLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

// The print hook is a plain function without a context argument, so the text it collects has to
// live at namespace scope.
std::string g_debugLines;

// The newline marks where one message ends, so a test can compare the whole text and thereby prove
// that exactly one message was printed.
void KeepDebugLine(const char* text)
{
    g_debugLines += text;
    g_debugLines += '\n';
}

// Fixture for layouts given as text: it writes them to a file, reads them back through
// LoadBmgObject and captures debug output. The translator and the print hook are global, so both
// are set up before a test and put back after it.
class BmgLayoutTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The reader is given bare file names and looks for them under bmg, so the directory must
        // exist before Load writes there.
        std::filesystem::create_directories("bmg");
        g_Translator.Clear();
        // Entries 12 and 40 are the numbers the layouts below use for a static's name and for
        // tooltips. Number 41 is absent, which the missing tooltip check relies on.
        auto group = std::make_unique<TTextGroup>();
        group->id = 10000;
        group->AddEntry(12, "Twelve", nullptr);
        group->AddEntry(40, "Tip forty", nullptr);
        g_Translator.groups.push_back(std::move(group));
        g_debugLines.clear();
        // The hook in force before is kept so that TearDown can put it back.
        m_previousHook = SetDebugPrintHook(KeepDebugLine);
    }
    // The reverse of SetUp: the hook and the translator are restored first, and the base fixture
    // is taken down last.
    void TearDown() override
    {
        SetDebugPrintHook(m_previousHook);
        g_Translator.Clear();
        ControlTest::TearDown();
    }

    // Each call overwrites the same file, so only the latest layout is on disk. A null name asks
    // for the first object and type 0 accepts whatever type it has. The caller owns the result,
    // which is null when no object was found.
    static std::unique_ptr<CBMControl> Load(const std::string& text, const char* name = nullptr, int type = 0)
    {
        WriteTextFile("bmg/test.bmg", text);
        return std::unique_ptr<CBMControl>(LoadBmgObject("test.bmg", name, type));
    }

    // The fatal text of loading the layout ("" when it loaded).
    static std::string FatalOf(const std::string& text, const char* name = nullptr)
    {
        // The loaded control is a temporary and is destroyed inside the lambda. An object that is
        // not found raises nothing either, so "" alone does not prove that a control was built.
        const FatalResult result = CatchFatal([&] { Load(text, name); });
        return result.raised ? result.text : "";
    }

    DebugPrintHook m_previousHook = nullptr;
};

// Both objects share the layout name "Panel" but differ in the control name inside, which is how
// the test tells which one was built.
constexpr const char* kTwoSameName = R"(
name "Panel"
begin button normal image list 1 index 0 name "first" end button
name "Panel"
begin button normal image list 1 index 0 name "second" end button
)";

// Two names are in play: the one before `begin` is what Load searches for, while the one inside
// the object is what Name() returns.
TEST_F(BmgLayoutTest, ObjectsAreFoundByTheirExactName)
{
    auto first = Load(kTwoSameName, "Panel");
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->Name(), "first") << "the first of two objects of one name is built";

    // One name, two objects: the second is never reached by name.
    auto named = Load("name \"Pair\" begin button normal image list 1 index 0 name \"a\" end button\n"
                      "begin button normal image list 1 index 0 name \"b\" end button\n",
                      "Pair");
    ASSERT_TRUE(named);
    EXPECT_STREQ(named->Name(), "a");

    // Names are case-sensitive; keywords are not.
    EXPECT_FALSE(Load("NAME \"Panel\" BEGIN Button NORMAL Image LIST 1 Index 0 END BUTTON\n", "panel"));
    // A search is enough here, since only the presence of this message matters. The path is
    // reported with a backslash although the file was written with a forward slash.
    EXPECT_NE(g_debugLines.find("BMGui:Warning:Script bmg\\test.bmg is empty or object panel not found"),
              std::string::npos);
    auto upper = Load("NAME \"Panel\" BEGIN Button NORMAL Image LIST 1 Index 0 END BUTTON\n", "Panel");
    ASSERT_TRUE(upper);
    EXPECT_NE(dynamic_cast<CBMAnimationControl*>(upper.get()), nullptr);

    // Without a name asked for, the first object whatever its name.
    auto any = Load(kTwoSameName);
    ASSERT_TRUE(any);
    EXPECT_STREQ(any->Name(), "first");

    // Earlier warnings have to go, because the next check compares the complete output.
    g_debugLines.clear();
    // Text in braces yields no object, so the file counts as empty. As no name was asked for, the
    // message is the short one without "object not found".
    EXPECT_FALSE(Load("{ nothing here }\n"));
    EXPECT_EQ(g_debugLines, "BMGui:Warning:Script bmg\\test.bmg is empty\n");
}

// The number in parentheses is the line at which the reader stopped, so the line breaks inside the
// texts matter: `end button` on the third line gives (3). Changing the layout of a text can change
// its expected message.
TEST_F(BmgLayoutTest, BrokenLayoutsStopWithTheirTexts)
{
    // A set name decides which path meets the error. Asking for "Y" makes the reader skip the
    // broken form "X" and report from SkipObject, whereas asking for "X" reads the form and
    // reports the missing 'form' with its line.
    struct Case {
        const char* what;
        const char* text;
        const char* name;
        const char* fatal;
    } cases[] = {
        {"a form ended as a button, skipped", "name \"X\" begin form end button\nname \"Y\" begin cycle end cycle\n",
         "Y", "BMGui:SkipObject:Begin/End mismatch"},
        {"a form ended as a button, read", "name \"X\"\nbegin form\nend button\n", "X",
         "BMGui:Expected 'form' (3)"},
        {"a button without normal or highlight", "begin button\npressed image list 1 index 0\nend button\n",
         nullptr, "BMGui:Button requires normal or highlight appearance statement (3)"},
        {"a clip button without normal or highlight", "begin clipbutton end clipbutton", nullptr,
         "BMGui:ClipButton requires normal or highlight appearance statement (1)"},
        {"a multibutton without entries", "begin multibutton end multibutton", nullptr,
         "BMGui:Multibutton requires at least one normal or highlight appearance statement (1)"},
        {"a weight below 1", "begin multibutton normal image list 1 index 0 weight 0 end multibutton", nullptr,
         "BMGui:Expected a number > 1 (line 1)"},
        {"an empty multicontrol", "begin multicontrol end multicontrol", nullptr,
         "BMGui:Multicontrol requires at least one subcontrol (1)"},
        {"an unknown word", "begin button\nnormal image list 1 index 0\nwobble\nend button", nullptr,
         "BMGui:Missing keyword (3)"},
        {"an unknown type", "begin title end title", nullptr, "BMGui:unknown object type (1)"},
        {"a top-level word", "button", nullptr, "BMGui:Expected 'begin' or 'name' (1)"},
        {"a name that is no string", "name 7", nullptr, "BMGui:Expected 'Object name (string)' (1)"},
        {"a control name that is no string", "begin cycle name 7 end cycle", nullptr,
         "BMGui:Expected a string (1)"},
        {"a tooltip without number", "begin cycle tooltip \"x\" end cycle", nullptr,
         "BMGui: Expected a ltr index for tooltip (1)"},
        {"a negative list", "begin button normal image list -1 index 0 end button", nullptr,
         "BMGui:Expected a number > 0 (line 1)"},
        {"a look without list", "begin button normal image index 0 end button", nullptr,
         "BMGui:Expected 'list' (1)"},
        {"a look that is neither", "begin button normal list 1 index 0 end button", nullptr,
         "BMGui:Expected 'image' or 'animation' (1)"},
        {"a number that is none", "begin list xspacing \"a\" end list", nullptr, "BMGui:Expected a number (1)"},
        {"a bad list word", "begin list wobble end list", nullptr,
         "BMGui:Expected list keyword or new object (1)"},
        {"a form child without position", "begin form begin cycle end cycle end form", nullptr,
         "BMGui:Expected 'position' (1)"},
        {"a bad form word", "begin form wobble end form", nullptr, "BMGui:Expected form keyword or new object (1)"},
        {"a tab page before the primary", "begin tab begin cycle end cycle end tab", nullptr,
         "BMGui:Must have a primary controller first (1)"},
        {"two primaries",
         "begin tab primary begin cycle end cycle primary begin cycle end cycle end tab", nullptr,
         "BMGui:Tabcontrol already has a primary controller (1)"},
        {"an empty tab", "begin tab end tab", nullptr, "BMGui:Empty Tab control not allowed (1)"},
        {"a bad tab position", "begin tab position up (0, 0) end tab", nullptr,
         "BMGui:Expected 'primary' or 'secondary' (1)"},
        {"an empty cycletab", "begin cycletab end cycletab", nullptr,
         "BMGui:Empty CycleTab control not allowed (1)"},
        {"a cycletab page first", "begin cycletab begin cycle end cycle end cycletab", nullptr,
         "BMGui:Must have an up/down controller first (1)"},
        {"a spacefill side out of range",
         "begin spacefill begin cycle end cycle begin cycle end cycle position 4 end spacefill", nullptr,
         "BMGui:Expected a number in range 0 - 3 (line 1)"},
        {"a simple scroller without its parts", "begin simplevs up position (0, 0) end simplevs", nullptr,
         "BMGui:Expected 'begin' (1)"},
        {"a scroll speed of 0",
         "begin vertscroll begin cycle end cycle begin cycle end cycle begin cycle end cycle begin cycle end cycle\n"
         "scrollspeed 0 end vertscroll",
         nullptr, "BMGui:Expected a number > 1 (line 2)"},
        {"a static without name", "begin static \"x\" end static", nullptr, "BMGui:Expected 'name' (1)"},
        {"a static named by neither", "begin static name ( end static", nullptr,
         "BMGui:Expected 'id or string' (1)"},
        {"an empty hotkey string", "begin cycle hotkey ctrl \"\" end cycle", nullptr,
         "BMGui:Expected a nonempty string (1)"},
        {"a check box to the end of the file", "begin checkbox normal list 1 index 0", nullptr,
         "BMGui:Expected 'checkbox' (1)"},
        {"a check box name that is no string", "begin checkbox name 5 end checkbox", nullptr,
         "BMGui:Expected 'string' (1)"},
        {"a required type", "begin cycle end cycle", nullptr, ""},
    };
    // The row with an empty fatal text is passed over, because FatalOf has no type argument; the
    // required type is checked separately after the loop.
    for (const Case& c : cases) {
        if (!*c.fatal)
            continue;
        EXPECT_EQ(FatalOf(c.text, c.name), c.fatal) << c.what;
    }
    // The layout itself is valid. It is refused only because a multicontrol was demanded and the
    // file holds a cycle.
    const FatalResult wrongType = CatchFatal([] { Load("begin cycle end cycle", nullptr, kBmgMultiControl); });
    EXPECT_EQ(wrongType.text, "Object type not allowed (1)");
    // This calls the reader directly, since Load would first write the file whose absence is being
    // tested.
    const FatalResult missing = CatchFatal([] { LoadBmgObject("absent.bmg", nullptr, 0); });
    EXPECT_EQ(missing.text, "bmg\\absent.bmg : file not found");
}

// To find "B" the reader must pass over "A" by pairing `begin` with `end`. The quoted "end" must
// not count: taken as a keyword, it would be followed by `begin` instead of `form` and end the
// skip with a mismatch.
TEST_F(BmgLayoutTest, SkippedObjectsReadOnlyBeginAndEnd)
{
    // Strings and numbers inside a skipped object are mere tokens.
    auto wanted = Load("name \"A\" begin form \"end\" begin list end list 5 end form\n"
                       "name \"B\" begin cycle name \"b\" end cycle\n",
                       "B");
    ASSERT_TRUE(wanted);
    EXPECT_STREQ(wanted->Name(), "b");
}

// Cycles nested `depth` deep, one `begin` per line.
std::string NestedCycles(int depth)
{
    // With one keyword per line, the n-th `begin` stands on line n, so the line in the nesting
    // message also tells the level reached.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "begin cycle\n";
    for (int i = 0; i < depth; ++i)
        text += "end cycle\n";
    return text;
}

// The limit is tested from both sides: 100 levels must load, and a much deeper file must end in a
// message instead of recursing until the stack runs out.
TEST_F(BmgLayoutTest, DeepNestingStopsWithAMessage)
{
    // 100 levels load; a file nested far deeper stops at the 101st `begin`,
    // whether the object is read or skipped.
    EXPECT_TRUE(Load(NestedCycles(100)));
    // The object "A" is only skipped here, so this shows that skipping allows the same 100 levels
    // as reading.
    EXPECT_TRUE(Load("name \"A\"\n" + NestedCycles(100) + "name \"B\" begin cycle end cycle\n", "B"));
    const std::string deep = NestedCycles(200000);
    EXPECT_EQ(FatalOf(deep), "BMGui:Objects nested more than 100 deep in bmg\\test.bmg (101)");
    EXPECT_EQ(FatalOf("name \"A\"\n" + deep, "B"),
              "BMGui:Objects nested more than 100 deep in bmg\\test.bmg (102)");
    // The count starts again with the next file.
    EXPECT_TRUE(Load(NestedCycles(100)));
}

// Callbacks are looked up by id while the layout is being read, so the order of RegisterCallback
// and Load decides the results below.
TEST_F(BmgLayoutTest, ButtonsTakeTheirStatements)
{
    const int normal = AddImage(10, 8, 0x001F);
    // The lambda must convert to a plain function pointer and so cannot capture; statics can be
    // written without capturing. They outlive one run of the test, hence the reset that follows.
    static int clicks = 0;
    static intptr_t clickValue = 0;
    clicks = 0;
    // Id 4 is registered before the layouts that name it are loaded. The value 77 is handed over
    // here and appears in no layout, so finding it on a button shows that the registration was
    // used.
    g_BMGui->RegisterCallback(
        4, [](void*, int32_t, intptr_t value) { ++clicks, clickValue = value; }, nullptr, 77);

    // Only a highlight look: built, no normal look.
    auto highlightOnly = Load("begin button highlight image list 1 index " + std::to_string(normal) +
                              " tooltip 40 name \"old\" name \"hl\" hotkey ctrl alt 0 \"q\" hotkey end button");
    // The cast only borrows the control; highlightOnly keeps ownership and must outlive the
    // pointer.
    auto* button = dynamic_cast<CBMAnimationControl*>(highlightOnly.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Look(kLookNormal).kind, kLookNone);
    EXPECT_EQ(button->Look(kLookHighlight).kind, kLookImage);
    EXPECT_STREQ(button->Name(), "hl") << "a later name replaces an earlier one";
    EXPECT_STREQ(button->GetTooltipText(), "Tip forty");
    // A tooltip number the text table lacks gives no tooltip, not "Undefined".
    auto untold = Load("begin button normal image list 1 index " + std::to_string(normal) +
                       " tooltip 41 end button");
    // The number 41 is well formed, so the layout loads; only the text is missing. That differs
    // from a tooltip given as a string, which is fatal.
    EXPECT_EQ(untold->GetTooltipText(), nullptr);
    EXPECT_EQ(button->HotkeyVirtualKey(), 0) << "the hotkey is read, not applied";
    EXPECT_EQ(button->Callback(), nullptr);

    // A callback registered before the read reaches the button with its id as argument.
    auto bound = Load("begin button normal image list 1 index 0 mouseclick callback id 4 end button");
    // This assertion must stop the test on failure, as the argument and value mean nothing without
    // a callback.
    ASSERT_NE(bound->Callback(), nullptr);
    EXPECT_EQ(bound->CallbackArgument(), 4);
    EXPECT_EQ(bound->CallbackValue(), 77);

    // One registered later does not.
    auto early = Load("begin button normal image list 1 index 0 mouseclick callback id 3 end button");
    // Registration comes after the load on purpose: the button was built while id 3 was unknown
    // and is not updated afterwards.
    g_BMGui->RegisterCallback(3, [](void*, int32_t, intptr_t) {}, nullptr, 0);
    EXPECT_EQ(early->Callback(), nullptr);

    // Both words after `mouseclick` are mandatory and come in fixed order: first `callback`, then
    // `id`.
    EXPECT_EQ(FatalOf("begin button normal image list 1 index 0 mouseclick id 3 end button"),
              "BMGui:Expected 'callback' (1)");
    EXPECT_EQ(FatalOf("begin button normal image list 1 index 0 mouseclick callback 3 end button"),
              "BMGui:Expected 'id' (1)");

    // Clip buttons, multibuttons, check boxes and edit fields.
    auto clip = Load("begin clipbutton normal list 1 index 0 area (-2, -3) - (5, 6) clicksound (1, 2, 3, 0)"
                     " mouseclick callback id 4 end clipbutton");
    // Unlike a button, a clip button takes `list` directly after `normal`, without `image` or
    // `animation`. Its area may have negative coordinates.
    ASSERT_NE(dynamic_cast<CBMClipButtonControl*>(clip.get()), nullptr);
    EXPECT_EQ(clip->CallbackArgument(), 4);
    auto multi = Load("begin multibutton normal image list 1 index 0 weight 2 normal animation list 1 index 0"
                      " weight 1 hotarea (0, 0) - (4, 4) mouseclick callback id 4 end multibutton");
    auto* set = dynamic_cast<CBMAnimationSetControl*>(multi.get());
    ASSERT_NE(set, nullptr);
    // A weight belongs to the look before it, and a repeated `normal` adds an entry instead of
    // replacing the first, so the total is 2 + 1 = 3.
    EXPECT_EQ(set->TotalWeight(kLookNormal), 3);
    // The `mouseclick` statement is accepted in a multibutton but does not reach the control, so
    // the argument stays 0 although id 4 is registered.
    EXPECT_EQ(set->CallbackArgument(), 0);
    // A check box passes over words it does not know, such as zzz, where a button would stop with
    // "Missing keyword". Its `mouseclick` statement has no effect either, as the null callback
    // shows.
    auto box = Load("begin checkbox name \"box\" name \"\" normal list 1 index 0 mouseclick callback id 4 zzz"
                    " end checkbox");
    ASSERT_NE(dynamic_cast<CBMCheckBoxControl*>(box.get()), nullptr);
    EXPECT_STREQ(box->Name(), "box") << "an empty name keeps the one read before";
    EXPECT_EQ(box->Callback(), nullptr);
    // `static list 1 index 0` sits inside the edit field as one of its statements and needs no
    // `begin` or `end` of its own.
    auto edit = Load("begin edit name \"field\" xsize 90 static list 1 index 0 end edit");
    ASSERT_NE(dynamic_cast<CBMEditControl*>(edit.get()), nullptr);
    EXPECT_STREQ(edit->Name(), "field");
}

// Containers differ in how children are written: a form demands a position after each child, a
// multicontrol takes a weight, and the tab kinds need their controller before the first page.
TEST_F(BmgLayoutTest, ContainersTakeTheirChildren)
{
    auto list = Load("begin list column size -7 xspacing 10 begin cycle end cycle begin cycle end cycle end list");
    auto* l = dynamic_cast<CBMListControl*>(list.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Size(), -1) << "size -7 is -1";
    EXPECT_EQ(l->Count(), 2);

    auto form = Load("begin form begin cycle name \"c\" end cycle position (5, 6)"
                     " begin static name 12 end static position (0, 0) end form");
    auto* f = dynamic_cast<CBMFormControl*>(form.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Count(), 2);
    // The search starts at the form and descends to its children, so a match proves that the child
    // was really attached under its name.
    EXPECT_NE(form->MatchName("c"), nullptr);
    auto* text = dynamic_cast<CBMStaticControl*>(form->MatchName("Twelve_control"));
    ASSERT_NE(text, nullptr) << "a static named by number is named by its text plus _control";
    EXPECT_STREQ(text->Text(), "Twelve");

    auto tab = Load("begin tab primary begin cycle end cycle begin cycle end cycle begin cycle end cycle"
                    " position primary (1, 2) position secondary (0, 20) end tab");
    auto* t = dynamic_cast<CBMTabControl*>(tab.get());
    ASSERT_NE(t, nullptr);
    // The object after `primary` is the controller and not a page, so three cycles make two pages.
    EXPECT_EQ(t->PageCount(), 2);

    // The two controllers share a single `primary begin`: the first to be read is "down", and the
    // second follows with its type word alone, without another `begin`. The next `begin` opens a
    // page.
    auto cycleTab = Load("begin cycletab primary begin cycle name \"down\" end cycle cycle name \"up\" end cycle"
                         " begin cycle end cycle position up (0, 0) position down (20, 0) end cycletab");
    ASSERT_NE(dynamic_cast<CBMCycleTabControl*>(cycleTab.get()), nullptr);
    EXPECT_NE(cycleTab->MatchName("up"), nullptr);
    EXPECT_NE(cycleTab->MatchName("down"), nullptr);

    auto multi = Load("begin multicontrol begin cycle end cycle weight 3 end multicontrol");
    ASSERT_NE(dynamic_cast<CBMMultiControl*>(multi.get()), nullptr);

    // Six objects are given here, while the failing layout below has four, so the reader must
    // accept the longer list and still recognise the statements that follow it.
    auto scroll = Load("begin vertscroll autofill begin cycle end cycle begin cycle end cycle begin cycle end cycle"
                       " begin cycle end cycle begin cycle end cycle begin cycle name \"content\" end cycle"
                       " yspacing 2 scrollspeed 3 content area (0, 0) - (50, 60) reverse autohide"
                       " mouseclick callback id 4 end vertscroll");
    ASSERT_NE(dynamic_cast<CBMScrollBarControl*>(scroll.get()), nullptr);
    EXPECT_EQ(scroll->Callback(), nullptr) << "scroll bars leave the reader without a click callback";
    // The far corner's -1 is what stops the reader; here, unlike in a clip button's area, a
    // negative size is refused.
    EXPECT_EQ(FatalOf("begin vertscroll begin cycle end cycle begin cycle end cycle begin cycle end cycle"
                      " begin cycle end cycle content area (0, 0) - (-1, 5) end vertscroll"),
              "BMGui:Expected a number > 0 (line 1)");

    // Position 2 lies within the accepted range of 0 to 3; the value 4 is among the broken layouts
    // above.
    auto space = Load("begin spacefill begin cycle end cycle begin cycle end cycle position 2 area (30, 40)"
                      " end spacefill");
    ASSERT_NE(dynamic_cast<CBMSpaceFillControl*>(space.get()), nullptr);
    auto window = Load("begin subwindow begin cycle end cycle content area (0, 0) - (9, 9) end subwindow");
    ASSERT_NE(dynamic_cast<CBMSubWindowControl*>(window.get()), nullptr);

    // The child must be registered under id 2 before the load, because the layout contains only
    // the number. The plain pointer is kept so that the tooltip can be read from the child itself
    // and not through the custom control.
    auto* child = new ScriptedControl;
    g_BMGui->RegisterObject(2, child);
    auto custom = Load("begin custom id 2 tooltip 40 name \"hole\" end custom");
    ASSERT_NE(dynamic_cast<CBMCustomControl*>(custom.get()), nullptr);
    EXPECT_STREQ(child->GetTooltipText(), "Tip forty") << "the custom control's tooltip goes to its child";
}

// The chooser takes its two buttons from the layout by the names "Next Button" and "Previous
// Button", so the file written here must provide both under exactly these names.
TEST_F(BmgLayoutTest, YesNoChoosersShareOneTable)
{
    WriteTextFile("bmg/chooser.bmg", "name \"Next Button\" begin button normal image list 1 index 0 end button\n"
                                     "name \"Previous Button\" begin button normal image list 1 index 0 end button\n");
    std::unique_ptr<CBMChooserControl> a(CreateYesNoChooser("chooser.bmg"));
    std::unique_ptr<CBMChooserControl> b(CreateYesNoChooser("chooser.bmg"));
    // Both choosers stay alive together, so equal pointers below mean one shared table and not
    // memory used a second time.
    ASSERT_TRUE(a && b);
    // A new chooser stands at index 0, which the table maps to "No".
    EXPECT_EQ(a->Current(), 0);
    EXPECT_EQ(a->m_enabled, 1);
    ASSERT_NE(a->Texts(), nullptr);
    // Pointers are compared, not contents: two separate tables with equal texts would fail here.
    EXPECT_EQ(a->Texts(), b->Texts());
    // The order is part of the contract, since Current() is an index into this table: 0 is "No"
    // and 1 is "Yes".
    EXPECT_STREQ((*a->Texts())[0], "No");
    EXPECT_STREQ((*a->Texts())[1], "Yes");
}

} // namespace
