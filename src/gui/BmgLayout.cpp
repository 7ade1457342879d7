/*
 * Reads text layout files and builds the tree of GUI controls they describe. LoadBmgObject walks
 * the top level of a file, skips objects with other names and passes the wanted one to
 * BmgParseObject, which picks a parser by the type token; those parsers come back to
 * BmgParseObject for the objects inside. They share the scanner's global token and value: a reader
 * starts with its keyword as the current token and stops on the last token of its statement, so
 * the loop's next read moves on. Errors go to FatalError, which does not return. Until a control
 * is handed to its parent or caller, a unique_ptr holds it, so an error that throws frees it.
 */
#include "gui/BmgLayout.h"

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
#include "gui/BMGui.h"
#include "gui/BMHorizScrollBarControl.h"
#include "gui/BMListControl.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BMStaticControl.h"
#include "gui/BMSubWindowControl.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keywords of the statements.
enum : int32_t {
    // These are the codes the scanner puts in ScannerToken, so a changed number here must match
    // the scanner's own.
    kKwAnimation = 31,
    kKwImage = 32,
    kKwList = 33,
    kKwIndex = 34,
    kKwEnd = 35,
    kKwBegin = 36,
    kKwName = 37,
    kKwNormal = 41,
    kKwHighlight = 42,
    kKwPressed = 43,
    kKwHotArea = 44,
    kKwHotkey = 45,
    kKwClickSound = 46,
    kKwHighlSound = 47,
    kKwRow = 48,
    kKwColumn = 49,
    kKwXSpacing = 50,
    kKwYSpacing = 51,
    kKwInterX = 52,
    kKwInterY = 53,
    kKwSize = 54,
    kKwShowLast = 55,
    kKwShowSelect = 56,
    kKwPrimary = 58,
    kKwSecondary = 59,
    kKwPosition = 60,
    kKwId = 66,
    kKwMouseClick = 69,
    kKwCallback = 70,
    kKwTooltip = 71,
    kKwUp = 72,
    kKwDown = 73,
    kKwScrollSpeed = 74,
    kKwArea = 75,
    kKwContent = 76,
    kKwShift = 83,
    kKwWeight = 85,
    kKwReverse = 88,
    kKwAutoHide = 89,
    kKwAutoDelay = 90,
    kKwAutoArea = 91,
    kKwAutoFill = 92,
    kKwDisabledLook = 94,
    kKwStatic = 96,
    kKwDynamic = 99,
    kKwXSize = 115,
};

// The translator group that holds the texts of tooltips and static labels.
constexpr int kTextGroup = 10000;
// Ids in the file are read with a minimum of 0, so -1 cannot be one of them.
constexpr int kNoCallback = -1;

using ControlPtr = std::unique_ptr<CBMControl>;

// The words serve error messages; tokens are compared by code. An unlisted type gives "?".
const char* KeywordName(int code)
{
    switch (code) {
    case kBmgList: return "list";
    case kBmgButton: return "button";
    case kBmgTab: return "tab";
    case kBmgCycleTab: return "cycletab";
    case kBmgCycle: return "cycle";
    case kBmgCustom: return "custom";
    case kBmgForm: return "form";
    case kBmgFloatForm: return "floatform";
    case kBmgVertScroll: return "vertscroll";
    case kBmgHorizScroll: return "horizscroll";
    case kBmgSimpleVs: return "simplevs";
    case kBmgMultiButton: return "multibutton";
    case kBmgMultiControl: return "multicontrol";
    case kBmgSubWindow: return "subwindow";
    case kBmgSpaceFill: return "spacefill";
    case kBmgClipButton: return "clipbutton";
    case kBmgStatic: return "static";
    case kBmgCheckBox: return "checkbox";
    case kBmgEdit: return "edit";
    default: return "?";
    }
}

void Next()
{
    ScannerNextToken();
}

// Callers such as ReadLook go on without a valid value if this comes back, so it must end in
// FatalError.
[[noreturn]] void ExpectedEither(const char* a, const char* b)
{
    FatalError("BMGui:Expected '%s' or '%s' (%d)", a, b, ScannerLine);
}

[[noreturn]] void ExpectedOneOf(const char* a, const char* b, const char* c)
{
    FatalError("BMGui:Expected '%s', '%s' or '%s' (%d)", a, b, c, ScannerLine);
}

[[noreturn]] void MissingKeyword()
{
    FatalError("BMGui:Missing keyword (%d)", ScannerLine);
}

// Reads the next token itself, so the caller must still be on the token before it. On success the
// checked token stays current.
void ExpectToken(int token, const char* word)
{
    Next();
    if (ScannerToken != token)
        BmgExpected(word);
}

// The value kind tells which member of ScannerValue is valid. A fraction is cut towards zero, so
// 2.7 gives 2.
int NumberValue()
{
    return ScannerValueKind == kValueInteger ? ScannerValue.l : int(ScannerValue.f);
}

// The scanner delivers a minus sign as a token of its own, so "-5" arrives as two tokens. One sign
// is accepted; a second one fails as a missing number.
int ReadSigned()
{
    Next();
    bool negative = false;
    if (ScannerToken == kTokMinus) {
        negative = true;
        Next();
    }
    if (ScannerToken != kTokNumber)
        FatalError("BMGui:Expected a number (%d)", ScannerLine);
    return negative ? -NumberValue() : NumberValue();
}

// One appearance of a control. The defaults are passed on as they are for a look that the file
// leaves out, and `given` tells whether a statement was read.
struct Look {
    int32_t kind = kLookNone;
    int32_t list = -1;
    int32_t index = -1;
    bool given = false;
};

// Reads `list <n> index <n>`. Clip buttons, check boxes and edit fields call this directly,
// because their statements have no `image` or `animation` word; ReadLook reads that word first and
// then replaces the kind.
Look ReadImageLook()
{
    Look look;
    look.kind = kLookImage;
    ExpectToken(kKwList, "list");
    look.list = BmgReadNumberAbove(0);
    ExpectToken(kKwIndex, "index");
    look.index = BmgReadNumberAbove(0);
    look.given = true;
    return look;
}

Look ReadLook()
{
    Next();
    int kind = 0;
    if (ScannerToken == kKwImage)
        kind = kLookImage;
    else if (ScannerToken == kKwAnimation)
        kind = kLookAnimation;
    else
        ExpectedEither("image", "animation");
    Look look = ReadImageLook();
    look.kind = kind;
    return look;
}

struct Point {
    int32_t x = 0, y = 0;
};

// Reads `(x, y)`; either number may be negative.
Point ReadPoint()
{
    Point p;
    ExpectToken(kTokOpenParen, "(");
    p.x = ReadSigned();
    ExpectToken(kTokComma, ",");
    p.y = ReadSigned();
    ExpectToken(kTokCloseParen, ")");
    return p;
}

struct Rect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Set when the rectangle came from the file, since four zeros could also have been written
    // there.
    bool given = false;
};

// Puts the smaller coordinates first, so the file may name two opposite corners in either order:
// (10, 20)-(3, 5) becomes 3, 5, 10, 20.
Rect Normalised(Rect r)
{
    return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2), r.given};
}

Rect ReadRect()
{
    const Point a = ReadPoint();
    // This minus joins the two corners. A sign inside the second corner comes after its
    // parenthesis, so ReadSigned cannot mistake one for the other.
    ExpectToken(kTokMinus, "-");
    const Point b = ReadPoint();
    return Normalised({a.x, a.y, b.x, b.y, true});
}

// The content area of scroll bars: each corner checked against its bound.
Rect ReadContentArea()
{
    Rect r;
    ExpectToken(kTokOpenParen, "(");
    r.x1 = BmgReadNumberAbove(0);
    ExpectToken(kTokComma, ",");
    r.y1 = BmgReadNumberAbove(0);
    ExpectToken(kTokCloseParen, ")");
    ExpectToken(kTokMinus, "-");
    ExpectToken(kTokOpenParen, "(");
    // The second corner is bounded by the first and the corners are not swapped as in ReadRect.
    // Equal coordinates pass: (5, 5)-(5, 9) is accepted, while (5, 5)-(4, 9) is fatal.
    r.x2 = BmgReadNumberAbove(r.x1);
    ExpectToken(kTokComma, ",");
    r.y2 = BmgReadNumberAbove(r.y1);
    ExpectToken(kTokCloseParen, ")");
    r.given = true;
    return r;
}

// Four numbers that name a sound. The buttons pass them on even when no statement was read, and
// then they are four times -1, which the file itself cannot contain.
struct Sound {
    int32_t key[4] = {-1, -1, -1, -1};
};

Sound ReadSound()
{
    Sound s;
    ExpectToken(kTokOpenParen, "(");
    for (int i = 0; i < 4; ++i) {
        // A comma comes before the second, third and fourth number, not before the first.
        if (i)
            ExpectToken(kTokComma, ",");
        s.key[i] = BmgReadNumberAbove(0);
    }
    ExpectToken(kTokCloseParen, ")");
    return s;
}

// The statements most controls share; applied when the block ends.
struct Common {
    // Copied out of the scanner, whose value is replaced as further tokens are read.
    std::string name;
    bool named = false;
    // Null both when there was no statement and when the text table has no such entry, so the
    // control is left without a tooltip in either case.
    const char* tooltip = nullptr;
    int32_t callback = kNoCallback;
    bool hotkeyRead = false;

    // Handles the current token when it starts a common statement.
    bool Read(bool withMouseClick = true)
    {
        // False means that the token was not used and nothing was read, so the caller can report
        // it. True leaves the last token of the statement current. A repeated name, tooltip or
        // click statement replaces the earlier one.
        switch (ScannerToken) {
        case kKwName:
            Next();
            if (ScannerToken != kTokString)
                FatalError("BMGui:Expected a string (%d)", ScannerLine);
            name = ScannerValue.s;
            named = true;
            return true;
        case kKwTooltip:
            tooltip = BmgReadTooltip();
            return true;
        case kKwMouseClick:
            if (!withMouseClick)
                return false;
            // The statement reads `callback id <n>` after its keyword.
            ExpectToken(kKwCallback, "callback");
            ExpectToken(kKwId, "id");
            callback = BmgReadNumberAbove(0);
            return true;
        case kKwHotkey:
            // Only the first statement of a block reads a value.
            if (!hotkeyRead)
                BmgReadHotkey();
            hotkeyRead = true;
            return true;
        default:
            return false;
        }
    }

    void ApplyTooltipAndName(CBMControl* control) const
    {
        if (tooltip)
            control->SetTooltipText(tooltip);
        // `named` is tested instead of the text, so an empty name in the file is still passed on.
        if (named)
            control->SetName(name.c_str());
    }
};

// After `end`: the keyword must repeat the block's type.
void ExpectEndOf(int type)
{
    // A block that starts with `begin list` must close with `end list`. The check catches a
    // missing `end` near its place, before the parent can take the inner block's end for its own.
    ExpectToken(type, KeywordName(type));
}

// The statements that close a simple control's loop: its click callback,
// the end of its block and the common ones. True at the end of the block.
bool ReadClosingStatement(Common& common, CBMControl& control, int type)
{
    // The caller has handled its own keywords by now, so what is left is common or an error. The
    // click statement is caught before the general common.Read, because its callback goes to the
    // control at once.
    switch (ScannerToken) {
    case kKwMouseClick:
        common.Read();
        control.SetCallbackById(common.callback, 0);
        return false;
    case kKwEnd:
        ExpectEndOf(type);
        common.ApplyTooltipAndName(&control);
        control.SetCallbackById(kNoCallback, 0);
        return true;
    default:
        if (!common.Read())
            MissingKeyword();
        return false;
    }
}

// Expects `begin` to be the current token, accepts an object of whatever type, and takes ownership
// of the raw pointer.
ControlPtr ParseChild()
{
    return ControlPtr(BmgParseObject(0));
}

// `begin <child> ... end <child>`, the `begin` still to be read.
ControlPtr ReadObject()
{
    ExpectToken(kKwBegin, "begin");
    return ParseChild();
}


// Gathers the statements first and builds the control at `end`, because the constructor takes the
// four looks together. The statements may therefore come in any order, and a repeated one replaces
// the earlier. The looks are kept as normal, highlight, pressed and disabled.
ControlPtr ParseButton()
{
    Look looks[4];
    Rect hot;
    Sound click, highlight;
    Common common;
    for (;;) {
        Next();
        switch (ScannerToken) {
        case kKwNormal: looks[0] = ReadLook(); break;
        case kKwHighlight: looks[1] = ReadLook(); break;
        case kKwPressed: looks[2] = ReadLook(); break;
        case kKwDisabledLook: looks[3] = ReadLook(); break;
        case kKwHotArea: hot = ReadRect(); break;
        case kKwClickSound: click = ReadSound(); break;
        case kKwHighlSound: highlight = ReadSound(); break;
        case kKwEnd: {
            ExpectEndOf(kBmgButton);
            // One of the two is enough. A look that was left out reaches the constructor as
            // kLookNone with -1 for index and list.
            if (!looks[0].given && !looks[1].given)
                FatalError("BMGui:Button requires normal or highlight appearance statement (%d)", ScannerLine);
            auto button = std::make_unique<CBMAnimationControl>(
                looks[0].kind, looks[0].index, looks[0].list, looks[1].kind, looks[1].index, looks[1].list,
                looks[2].kind, looks[2].index, looks[2].list, looks[3].kind, looks[3].index, looks[3].list);
            // Without this test a button with no hot area statement would be given a rectangle of
            // four zeros.
            if (hot.given)
                button->SetHotArea(hot.x1, hot.y1, hot.x2, hot.y2);
            button->SetClickSound(click.key[0], click.key[1], click.key[2], click.key[3]);
            button->SetHighlightSound(highlight.key[0], highlight.key[1], highlight.key[2], highlight.key[3]);
            common.ApplyTooltipAndName(button.get());
            // A button passes the id as both arguments, as the clip button does; lists, tabs and
            // forms pass 0 for the second.
            button->SetCallbackById(common.callback, common.callback);
            return button;
        }
        default:
            if (!common.Read())
                MissingKeyword();
        }
    }
}

// Works like ParseButton, but the looks are plain images without a kind, and the area goes into
// the constructor instead of a separate call.
ControlPtr ParseClipButton()
{
    Look looks[4];
    // The constructor takes the area in each case, so a block without the statement gets a
    // rectangle from (0, 0) to (1, 1).
    Rect area{0, 0, 1, 1, false};
    Sound click, highlight;
    Common common;
    for (;;) {
        Next();
        switch (ScannerToken) {
        case kKwNormal: looks[0] = ReadImageLook(); break;
        case kKwHighlight: looks[1] = ReadImageLook(); break;
        case kKwPressed: looks[2] = ReadImageLook(); break;
        case kKwDisabledLook: looks[3] = ReadImageLook(); break;
        case kKwArea: area = ReadRect(); break;
        case kKwClickSound: click = ReadSound(); break;
        case kKwHighlSound: highlight = ReadSound(); break;
        case kKwEnd: {
            ExpectEndOf(kBmgClipButton);
            if (!looks[0].given && !looks[1].given)
                FatalError("BMGui:ClipButton requires normal or highlight appearance statement (%d)", ScannerLine);
            auto button = std::make_unique<CBMClipButtonControl>(
                area.x1, area.y1, area.x2, area.y2, looks[0].index, looks[0].list, looks[1].index, looks[1].list,
                looks[2].index, looks[2].list, looks[3].index, looks[3].list);
            button->SetClickSound(click.key[0], click.key[1], click.key[2], click.key[3]);
            button->SetHoverSound(highlight.key[0], highlight.key[1], highlight.key[2], highlight.key[3]);
            common.ApplyTooltipAndName(button.get());
            button->SetCallbackById(common.callback, common.callback);
            return button;
        }
        default:
            if (!common.Read())
                MissingKeyword();
        }
    }
}

// Here a repeated look statement adds an alternative to its state instead of replacing it: two
// `normal` lines with the weights 3 and 1 give two entries in looks[0].
ControlPtr ParseMultiButton()
{
    std::vector<TBMLookSource> looks[4];
    Rect hot;
    Sound click, highlight;
    Common common;
    auto readEntry = [&](int state) {
        const Look look = ReadLook();
        ExpectToken(kKwWeight, "weight");
        // Weights start at 1, so an entry cannot be listed with no weight.
        const int weight = BmgReadNumberAbove(1);
        looks[state].push_back({look.kind, look.index, look.list, weight});
    };
    for (;;) {
        Next();
        switch (ScannerToken) {
        case kKwNormal: readEntry(0); break;
        case kKwHighlight: readEntry(1); break;
        case kKwPressed: readEntry(2); break;
        case kKwDisabledLook: readEntry(3); break;
        case kKwHotArea: hot = ReadRect(); break;
        case kKwClickSound: click = ReadSound(); break;
        case kKwHighlSound: highlight = ReadSound(); break;
        case kKwEnd: {
            ExpectEndOf(kBmgMultiButton);
            if (looks[0].empty() && looks[1].empty())
                FatalError("BMGui:Multibutton requires at least one normal or highlight appearance statement (%d)",
                           ScannerLine);
            // Each state goes in as a count and a pointer. The vectors are locals and end with
            // this function, so these pointers are good for the constructor call and not beyond
            // it. A state without entries has the count 0.
            auto button = std::make_unique<CBMAnimationSetControl>(
                int(looks[0].size()), looks[0].data(), int(looks[1].size()), looks[1].data(), int(looks[2].size()),
                looks[2].data(), int(looks[3].size()), looks[3].data());
            if (hot.given)
                button->SetHotArea(hot.x1, hot.y1, hot.x2, hot.y2);
            button->SetClickSound(click.key[0], click.key[1], click.key[2], click.key[3]);
            button->SetHighlightSound(highlight.key[0], highlight.key[1], highlight.key[2], highlight.key[3]);
            common.ApplyTooltipAndName(button.get());
            button->SetCallbackById(common.callback, 0);
            return button;
        }
        default:
            if (!common.Read())
                MissingKeyword();
        }
    }
}

// Takes subcontrols, each followed by its weight after the child's own end: `begin button ... end
// button weight 3`.
ControlPtr ParseMultiControl()
{
    auto multi = std::make_unique<CBMMultiControl>();
    Common common;
    int children = 0;
    for (;;) {
        Next();
        if (ScannerToken == kKwBegin) {
            // The child is held by a unique_ptr while its weight is read, so a bad weight does not
            // leak it; release then hands it to the parent.
            ControlPtr child = ParseChild();
            ExpectToken(kKwWeight, "weight");
            const int weight = BmgReadNumberAbove(1);
            multi->AddControl(child.release(), weight);
            ++children;
        } else if (ScannerToken == kKwEnd) {
            ExpectEndOf(kBmgMultiControl);
            if (!children)
                FatalError("BMGui:Multicontrol requires at least one subcontrol (%d)", ScannerLine);
            common.ApplyTooltipAndName(multi.get());
            multi->SetCallbackById(common.callback, 0);
            return multi;
        } else if (!common.Read()) {
            MissingKeyword();
        }
    }
}

// Children are added as they are met, while the layout numbers wait for `end`, so spacing
// statements may stand before or after the children.
ControlPtr ParseList()
{
    auto list = std::make_unique<CBMListControl>();
    Common common;
    // Without statements the list is a row with no spacing and the size -1.
    int xSpacing = 0, ySpacing = 0, interX = 0, interY = 0, size = -1, row = 1, showLast = 0, showSelect = 0;
    for (;;) {
        Next();
        switch (ScannerToken) {
        case kKwBegin: list->AddChild(ParseChild().release()); break;
        case kKwRow: row = 1; break;
        case kKwColumn: row = 0; break;
        case kKwXSpacing: xSpacing = ReadSigned(); break;
        case kKwYSpacing: ySpacing = ReadSigned(); break;
        case kKwInterX: interX = ReadSigned(); break;
        case kKwInterY: interY = ReadSigned(); break;
        // Numbers below -1 are raised to -1, so -5 has the same effect as leaving the statement
        // out.
        case kKwSize: size = std::max(ReadSigned(), -1); break;
        case kKwShowLast: showLast = 1; break;
        case kKwShowSelect: showSelect = 1; break;
        case kKwEnd:
            ExpectEndOf(kBmgList);
            list->SetLayout(xSpacing, ySpacing, interX, interY, size, row, showLast, showSelect);
            common.ApplyTooltipAndName(list.get());
            list->SetCallbackById(common.callback, 0);
            return list;
        default:
            if (!common.Read())
                FatalError("BMGui:Expected list keyword or new object (%d)", ScannerLine);
        }
    }
}

// The tab control cannot exist without its primary controller, so it is created when `primary` is
// read, and pages are refused before that. The null pointer also serves to detect a second
// `primary` and a block without one.
ControlPtr ParseTab()
{
    std::unique_ptr<CBMTabControl> tab;
    Common common;
    // Kept here until the end because a position statement may come before `primary`, when there
    // is no control to set it on. Without a statement the position is (0, 0).
    Point primary, secondary;
    for (;;) {
        Next();
        switch (ScannerToken) {
        case kKwPrimary: {
            if (tab)
                FatalError("BMGui:Tabcontrol already has a primary controller (%d)", ScannerLine);
            ControlPtr controller = ReadObject();
            tab = std::make_unique<CBMTabControl>(controller.release());
            break;
        }
        case kKwBegin: {
            if (!tab)
                FatalError("BMGui:Must have a primary controller first (%d)", ScannerLine);
            tab->AddPage(ParseChild().release());
            break;
        }
        case kKwPosition:
            Next();
            if (ScannerToken == kKwPrimary)
                primary = ReadPoint();
            else if (ScannerToken == kKwSecondary)
                secondary = ReadPoint();
            else
                ExpectedEither("primary", "secondary");
            break;
        case kKwEnd:
            ExpectEndOf(kBmgTab);
            if (!tab)
                FatalError("BMGui:Empty Tab control not allowed (%d)", ScannerLine);
            tab->SetPrimaryPosition(primary.x, primary.y);
            tab->SetSecondaryPosition(secondary.x, secondary.y);
            common.ApplyTooltipAndName(tab.get());
            tab->SetCallbackById(common.callback, 0);
            return tab;
        default:
            if (!common.Read())
                MissingKeyword();
        }
    }
}

// Follows the pattern of ParseTab with two controllers under one `primary` keyword and three
// positions to collect.
ControlPtr ParseCycleTab()
{
    std::unique_ptr<CBMCycleTabControl> cycleTab;
    Common common;
    Point up, down, pages;
    for (;;) {
        Next();
        switch (ScannerToken) {
        case kKwPrimary: {
            if (cycleTab)
                FatalError("BMGui:CycleTabcontrol already has an up/down controller (%d)", ScannerLine);
            // The file gives the down controller first, whereas the constructor takes the up
            // controller first. Reading into named variables keeps the two apart.
            ControlPtr downControl = ReadObject();
            // The up controller follows without its own `begin`.
            ControlPtr upControl = ParseChild();
            cycleTab = std::make_unique<CBMCycleTabControl>(upControl.release(), downControl.release());
            break;
        }
        case kKwBegin:
            if (!cycleTab)
                FatalError("BMGui:Must have an up/down controller first (%d)", ScannerLine);
            cycleTab->AddPage(ParseChild().release());
            break;
        case kKwPosition:
            Next();
            if (ScannerToken == kKwUp)
                up = ReadPoint();
            else if (ScannerToken == kKwDown)
                down = ReadPoint();
            else if (ScannerToken == kKwSecondary)
                pages = ReadPoint();
            else
                ExpectedOneOf("up", "down", "secondary");
            break;
        case kKwEnd:
            ExpectEndOf(kBmgCycleTab);
            if (!cycleTab)
                FatalError("BMGui:Empty CycleTab control not allowed (%d)", ScannerLine);
            cycleTab->SetUpPosition(up.x, up.y);
            cycleTab->SetDownPosition(down.x, down.y);
            cycleTab->SetPagePosition(pages.x, pages.y);
            common.ApplyTooltipAndName(cycleTab.get());
            cycleTab->SetCallbackById(common.callback, 0);
            return cycleTab;
        default:
            if (!common.Read())
                MissingKeyword();
        }
    }
}

// States are added in file order. There is no lower limit, so a block without states yields an
// empty cycle control.
ControlPtr ParseCycle()
{
    auto cycle = std::make_unique<CBMCycleControl>();
    Common common;
    for (;;) {
        Next();
        if (ScannerToken == kKwBegin) {
            cycle->AddState(ParseChild().release());
        } else if (ScannerToken == kKwEnd) {
            ExpectEndOf(kBmgCycle);
            common.ApplyTooltipAndName(cycle.get());
            cycle->SetCallbackById(common.callback, 0);
            return cycle;
        } else if (!common.Read()) {
            MissingKeyword();
        }
    }
}

// The object and the click callback are set as soon as they are read; the tooltip and the name
// wait for `end`.
ControlPtr ParseCustom()
{
    auto custom = std::make_unique<CBMCustomControl>();
    Common common;
    for (;;) {
        Next();
        if (ScannerToken == kKwId) {
            custom->SetObjectById(BmgReadNumberAbove(0));
        } else if (ScannerToken == kKwMouseClick) {
            common.Read();
            custom->SetCallbackById(common.callback, 0);
        } else if (ScannerToken == kKwEnd) {
            ExpectEndOf(kBmgCustom);
            // The tooltip goes through SetChildTooltipText, so the shared ApplyTooltipAndName
            // cannot be used here. Waiting for `end` means the object id has been set first,
            // wherever it stands in the block.
            if (common.tooltip)
                custom->SetChildTooltipText(common.tooltip);
            if (common.named)
                custom->SetName(common.name.c_str());
            return custom;
        } else if (!common.Read()) {
            MissingKeyword();
        }
    }
}

// `form` and `floatform`: children each followed by their position.
template <class Form, class Add>
ControlPtr ParseForm(int type, Add&& add)
{
    // Form is the control to create, and `add` hides the different calls by which the two kinds
    // take a child.
    auto form = std::make_unique<Form>();
    Common common;
    int order = 0;
    for (;;) {
        Next();
        if (ScannerToken == kKwBegin) {
            ControlPtr child = ParseChild();
            // The position stands outside the child's block and is required: `begin button ... end
            // button position (10, 20)`.
            ExpectToken(kKwPosition, "position");
            const Point at = ReadPoint();
            // The order counts the children from 0 in file order. The floating form passes it on
            // and the plain form ignores it.
            add(form.get(), child.release(), at, order++);
        } else if (ScannerToken == kKwEnd) {
            ExpectEndOf(type);
            common.ApplyTooltipAndName(form.get());
            form->SetCallbackById(common.callback, 0);
            return form;
        } else if (!common.Read()) {
            FatalError("BMGui:Expected form keyword or new object (%d)", ScannerLine);
        }
    }
}

// The statements after the parts of the three scroll bars.
struct ScrollSettings {
    // The defaults are what a bar gets for statements its block leaves out; the speed starts at 1,
    // the lowest number the file may give.
    int gap = 0, speed = 1, shift = 0, autoDelay = 0, autoArea = 0;
    bool reverse = false, autohide = false;
    Rect content;
    Point up, down;
};

template <class Bar>
void ApplyScroll(Bar* bar, const ScrollSettings& s)
{
    // Most settings are sent even if the file did not mention them, so the defaults of
    // ScrollSettings replace those of the bar. SetFollowEnd is the exception and is called just
    // for `reverse`.
    bar->SetGap(s.gap);
    bar->SetScrollSpeed(s.speed);
    bar->SetShift(s.shift);
    if (s.reverse)
        bar->SetFollowEnd(1);
    bar->SetAutohide(s.autohide ? 1 : 0);
    bar->SetContentArea(s.content.x1, s.content.y1, s.content.x2, s.content.y2);
    bar->SetAutoArea(s.autoArea);
    bar->SetAutoDelay(s.autoDelay);
}

// Builds a vertical or horizontal bar from its parts, which must come before the other statements.
// Both kinds are held through CBMScrollBarControl, so one loop reads the settings of either.
ControlPtr ParseScrollBar(int type)
{
    Next();
    // One token is read ahead to see whether the block starts with the `autofill` word, which
    // announces six parts instead of four. Otherwise the token is the first part's `begin` and
    // goes back for ReadObject to find.
    const bool six = ScannerToken == kKwAutoFill;
    if (!six)
        ScannerPushBack();
    ControlPtr parts[6];
    const int count = six ? 6 : 4;
    // The parts are read in a loop before the constructor call because C++ does not fix the order
    // in which arguments are evaluated, and reading inside the call could mix them up.
    for (int i = 0; i < count; ++i)
        parts[i] = ReadObject();
    std::unique_ptr<CBMScrollBarControl> bar;
    if (type == kBmgVertScroll) {
        bar = six ? std::make_unique<CBMScrollBarControl>(parts[0].release(), parts[1].release(), parts[2].release(),
                                                          parts[3].release(), parts[4].release(), parts[5].release())
                  : std::make_unique<CBMScrollBarControl>(parts[0].release(), parts[1].release(), parts[2].release(),
                                                          parts[3].release());
    } else {
        bar = six ? std::make_unique<CBMHorizScrollBarControl>(parts[0].release(), parts[1].release(),
                                                               parts[2].release(), parts[3].release(),
                                                               parts[4].release(), parts[5].release())
                  : std::make_unique<CBMHorizScrollBarControl>(parts[0].release(), parts[1].release(),
                                                               parts[2].release(), parts[3].release());
    }
    ScrollSettings s;
    Common common;
    for (;;) {
        Next();
        switch (ScannerToken) {
        // The word `yspacing` sets the gap for horizontal bars as well.
        case kKwYSpacing: s.gap = BmgReadNumberAbove(0); break;
        case kKwScrollSpeed: s.speed = BmgReadNumberAbove(1); break;
        case kKwContent:
            ExpectToken(kKwArea, "area");
            s.content = ReadContentArea();
            break;
        case kKwShift: s.shift = ReadSigned(); break;
        case kKwReverse: s.reverse = true; break;
        case kKwAutoHide: s.autohide = true; break;
        case kKwAutoDelay: s.autoDelay = BmgReadNumberAbove(0); break;
        case kKwAutoArea: s.autoArea = BmgReadNumberAbove(0); break;
        case kKwMouseClick:
            common.Read();
            bar->SetCallbackById(common.callback, 0);
            break;
        case kKwEnd:
            ExpectEndOf(type);
            ApplyScroll(bar.get(), s);
            common.ApplyTooltipAndName(bar.get());
            bar->SetCallbackById(kNoCallback, 0);
            return bar;
        default:
            if (!common.Read())
                MissingKeyword();
        }
    }
}

// The up, down and content objects come first, in that order. The bar exists before the first
// statement is read, so each setting goes straight to it and nothing needs to be collected.
ControlPtr ParseSimpleVScroll()
{
    ControlPtr up = ReadObject();
    ControlPtr down = ReadObject();
    ControlPtr content = ReadObject();
    auto bar = std::make_unique<CBMSimpleVScrollControl>(up.release(), down.release(), content.release());
    Common common;
    for (;;) {
        Next();
        switch (ScannerToken) {
        case kKwUp: {
            ExpectToken(kKwPosition, "position");
            const Point p = ReadPoint();
            bar->SetUpPosition(p.x, p.y);
            break;
        }
        case kKwDown: {
            ExpectToken(kKwPosition, "position");
            const Point p = ReadPoint();
            bar->SetDownPosition(p.x, p.y);
            break;
        }
        case kKwScrollSpeed: bar->SetScrollSpeed(BmgReadNumberAbove(1)); break;
        case kKwContent: {
            ExpectToken(kKwArea, "area");
            // ReadRect takes the corners in either order and allows negative numbers, unlike the
            // content area of the other scroll bars.
            const Rect r = ReadRect();
            bar->SetContentArea(r.x1, r.y1, r.x2, r.y2);
            break;
        }
        default:
            // True comes after the block's end has been read and applied, so the bar is ready to
            // return.
            if (ReadClosingStatement(common, *bar, kBmgSimpleVs))
                return bar;
        }
    }
}

// The first object is the fixed one and the second is the fill; the file marks them by order
// alone.
ControlPtr ParseSpaceFill()
{
    ControlPtr fixed = ReadObject();
    ControlPtr fill = ReadObject();
    auto space = std::make_unique<CBMSpaceFillControl>(fixed.release(), fill.release());
    Common common;
    for (;;) {
        Next();
        switch (ScannerToken) {
        // Here `position` takes a single number from 0 to 3, not a point as in forms and tabs.
        case kKwPosition: space->SetSide(BmgReadNumberInRange(0, 3)); break;
        case kKwArea: {
            ExpectToken(kTokOpenParen, "(");
            // The area is a width and a height in one pair of parentheses, so ReadRect does not
            // fit; zero is allowed for both.
            const int width = BmgReadNumberAbove(0);
            ExpectToken(kTokComma, ",");
            const int height = BmgReadNumberAbove(0);
            ExpectToken(kTokCloseParen, ")");
            space->SetArea(width, height);
            break;
        }
        default:
            if (ReadClosingStatement(common, *space, kBmgSpaceFill))
                return space;
        }
    }
}

// Wraps one required object; the optional `content area` rectangle is passed to SetWindow with its
// corners in order.
ControlPtr ParseSubWindow()
{
    ControlPtr content = ReadObject();
    auto window = std::make_unique<CBMSubWindowControl>(content.release());
    Common common;
    for (;;) {
        Next();
        switch (ScannerToken) {
        case kKwContent: {
            ExpectToken(kKwArea, "area");
            const Rect r = ReadRect();
            window->SetWindow(r.x1, r.y1, r.x2, r.y2);
            break;
        }
        default:
            if (ReadClosingStatement(common, *window, kBmgSubWindow))
                return window;
        }
    }
}

// Accepts one fixed sequence, `name <text or id> end static`, and none of the common statements. A
// string is used as it stands, and a number is looked up in the translator.
ControlPtr ParseStatic()
{
    ExpectToken(kKwName, "name");
    Next();
    std::string text;
    if (ScannerToken == kTokString)
        text = ScannerValue.s;
    else if (ScannerToken == kTokNumber)
        text = g_Translator.GetText(kTextGroup, NumberValue());
    else
        BmgExpected("id or string");
    ExpectToken(kKwEnd, "end");
    ExpectToken(kKwStatic, "static");
    auto control = std::make_unique<CBMStaticControl>(text.c_str());
    // The name is made from the shown text: "Gold" gives "Gold_control". With an id the name
    // therefore changes when the translated text does, which matters to code that finds the
    // control by name.
    const std::string name = text + "_control";
    control->SetName(name.c_str());
    return control;
}

// The name statement of check boxes and edit fields: an empty string keeps
// the name read before.
void ReadLooseName(std::string* name)
{
    Next();
    if (ScannerToken != kTokString)
        BmgExpected("string");
    if (ScannerValue.s[0])
        *name = ScannerValue.s;
}

void ReadLooseMouseClick()
{
    // The syntax is still checked, but the id is dropped: check boxes and edit fields get no
    // callback from the file.
    ExpectToken(kKwCallback, "callback");
    ExpectToken(kKwId, "id");
    BmgReadNumberAbove(0);
}

// Check boxes and edit fields skip what they do not know, so the end of the
// file inside them must be caught here.
void FailAtEndOfFile(int type)
{
    if (ScannerToken == kTokEnd)
        BmgExpected(KeywordName(type));
}

// More tolerant than the button parsers: a token it does not know is passed over, and so are the
// tokens after it until a known keyword comes. Looks that were not read go in as -1 for index and
// list.
ControlPtr ParseCheckBox()
{
    std::string name;
    Look normal, checked;
    for (;;) {
        Next();
        FailAtEndOfFile(kBmgCheckBox);
        switch (ScannerToken) {
        case kKwName: ReadLooseName(&name); break;
        case kKwNormal: normal = ReadImageLook(); break;
        case kKwPressed: checked = ReadImageLook(); break;
        case kKwMouseClick: ReadLooseMouseClick(); break;
        case kKwEnd: {
            ExpectEndOf(kBmgCheckBox);
            auto box = std::make_unique<CBMCheckBoxControl>(normal.index, normal.list, checked.index, checked.list);
            // An empty name here means that none was read, as ReadLooseName does not store empty
            // strings.
            if (!name.empty())
                box->SetName(name.c_str());
            return box;
        }
        default: break;
        }
    }
}

// Skips unknown tokens as ParseCheckBox does. The width is 64 unless `xsize` changes it.
ControlPtr ParseEdit()
{
    std::string name;
    Look single, pieces[3];
    bool dynamic = false;
    int width = 64;
    for (;;) {
        Next();
        FailAtEndOfFile(kBmgEdit);
        switch (ScannerToken) {
        case kKwName: ReadLooseName(&name); break;
        case kKwStatic: single = ReadImageLook(); break;
        case kKwDynamic:
            // One `dynamic` keyword is followed by three list and index pairs in a row, without a
            // word between them.
            for (Look& piece : pieces)
                piece = ReadImageLook();
            dynamic = true;
            break;
        case kKwXSize: width = BmgReadNumberAbove(0); break;
        case kKwMouseClick: ReadLooseMouseClick(); break;
        case kKwEnd: {
            ExpectEndOf(kBmgEdit);
            auto edit = std::make_unique<CBMEditControl>(width);
            if (!name.empty())
                edit->SetName(name.c_str());
            // These calls take the list before the index, the reverse of the button constructors.
            // If the block has both statements, the static background is set first and the dynamic
            // one after it.
            if (single.given)
                edit->SetBackground(single.list, single.index, 0);
            if (dynamic)
                edit->SetDynamicBackground(pieces[0].list, pieces[0].index, pieces[1].list, pieces[1].index,
                                           pieces[2].list, pieces[2].index);
            return edit;
        }
        default: break;
        }
    }
}

// Calls the parser for a type token that has just been read. A new object type needs a case here
// and a word in KeywordName for its messages.
ControlPtr ParseOfType(int type)
{
    switch (type) {
    case kBmgList: return ParseList();
    case kBmgButton: return ParseButton();
    case kBmgTab: return ParseTab();
    case kBmgCycleTab: return ParseCycleTab();
    case kBmgCycle: return ParseCycle();
    case kBmgCustom: return ParseCustom();
    case kBmgForm:
        return ParseForm<CBMFormControl>(kBmgForm, [](CBMFormControl* form, CBMControl* child, Point at, int) {
            form->AddChild(child, at.x, at.y);
        });
    case kBmgFloatForm:
        return ParseForm<CBMFloatFormControl>(
            kBmgFloatForm, [](CBMFloatFormControl* form, CBMControl* child, Point at, int order) {
                form->AddControl(child, at.x, at.y, order, 0, -1);
            });
    case kBmgVertScroll:
    case kBmgHorizScroll: return ParseScrollBar(type);
    case kBmgSimpleVs: return ParseSimpleVScroll();
    case kBmgMultiButton: return ParseMultiButton();
    case kBmgMultiControl: return ParseMultiControl();
    case kBmgSubWindow: return ParseSubWindow();
    case kBmgSpaceFill: return ParseSpaceFill();
    case kBmgClipButton: return ParseClipButton();
    case kBmgStatic: return ParseStatic();
    case kBmgCheckBox: return ParseCheckBox();
    case kBmgEdit: return ParseEdit();
    default: FatalError("BMGui:unknown object type (%d)", ScannerLine);
    }
}

// Closes the scanner however the load ends (a fatal error in tests throws).
struct ScannerSession {
    ~ScannerSession() { ScannerClose(); }
};

// Objects inside objects, counted so that a deep file ends with a message
// instead of running out of stack.
constexpr int kMaxObjectDepth = 100;
// The number of BmgParseObject calls now running. It is global because the nesting passes through
// many different parsers.
int g_objectDepth = 0;
// The layout file being read, for the message.
std::string g_layoutPath;

[[noreturn]] void TooDeep()
{
    FatalError("BMGui:Objects nested more than %d deep in %s (%d)", kMaxObjectDepth, g_layoutPath.c_str(),
               ScannerLine);
}

// Counts one object for as long as its parser runs, and counts it off however the parser is left.
struct DepthGuard {
    DepthGuard()
    {
        // The check comes before the increment: if TooDeep throws, the destructor of this
        // unfinished guard does not run, and the count would stay one too high. With the limit of
        // 100, the hundredth nested object is still read and the next one fails.
        if (g_objectDepth >= kMaxObjectDepth)
            TooDeep();
        ++g_objectDepth;
    }
    ~DepthGuard() { --g_objectDepth; }
    // A copy would lower the count twice for one object.
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

} // namespace

void BmgExpected(const char* word)
{
    FatalError("BMGui:Expected '%s' (%d)", word, ScannerLine);
}

// The minimum itself is accepted: with 0, the file may say 0 but not -1.
int BmgReadNumberAbove(int minimum)
{
    const int n = ReadSigned();
    if (n < minimum)
        FatalError("BMGui:Expected a number > %d (line %d)", minimum, ScannerLine);
    return n;
}

// Both ends belong to the range.
int BmgReadNumberInRange(int minimum, int maximum)
{
    const int n = ReadSigned();
    if (n < minimum || n > maximum)
        FatalError("BMGui:Expected a number in range %d - %d (line %d)", minimum, maximum, ScannerLine);
    return n;
}

// Takes a number, not a string, and returns the translator's own pointer.
const char* BmgReadTooltip()
{
    Next();
    if (ScannerToken != kTokNumber)
        FatalError("BMGui: Expected a ltr index for tooltip (%d)", ScannerLine);
    // A text the table lacks gives no tooltip rather than "Undefined".
    const TTextEntry* entry = g_Translator.FindEntry(kTextGroup, NumberValue());
    return entry ? g_Translator.GetText(kTextGroup, NumberValue()) : nullptr;
}

// Passes over tokens until it finds a number other than 0 or a string, whose first byte is the
// result: `hotkey 0 "a"` gives 97. The end of the file is an error, so the search cannot run on
// forever.
int BmgReadHotkey()
{
    for (;;) {
        Next();
        if (ScannerToken == kTokEnd)
            BmgExpected("hotkey");
        if (ScannerToken == kTokNumber && NumberValue() != 0)
            return NumberValue();
        if (ScannerToken == kTokString) {
            if (!ScannerValue.s[0])
                FatalError("BMGui:Expected a nonempty string (%d)", ScannerLine);
            // Going through unsigned char keeps bytes above 127 positive; the byte 0xE9 gives 233
            // and not -23.
            return static_cast<unsigned char>(ScannerValue.s[0]);
        }
    }
}

// The caller has read `begin`, and the type token comes next. A required type of 0 accepts every
// type that ParseOfType knows, and the requirement does not reach the objects inside, as
// ParseChild passes 0. The caller owns the result.
CBMControl* BmgParseObject(int requiredType)
{
    DepthGuard depth;
    Next();
    const int type = ScannerToken;
    if (requiredType != 0 && type != requiredType)
        FatalError("Object type not allowed (%d)", ScannerLine);
    return ParseOfType(type).release();
}

void BmgSkipObject()
{
    // The type token of every object still open, innermost last.
    std::vector<int> types;
    // Starts after `begin`, like BmgParseObject, but builds nothing and looks just at `begin`,
    // `end` and the type after them. For a button in a list the stack goes from list to list and
    // button, then `end button` and `end list` empty it.
    Next();
    types.push_back(ScannerToken);
    while (!types.empty()) {
        Next();
        if (ScannerToken == kTokEnd)
            FatalError("BMGui:SkipObject:Begin/End mismatch");
        if (ScannerToken == kKwBegin) {
            // This loop does not recurse, yet it keeps the same depth limit as parsing does.
            if (int(types.size()) >= kMaxObjectDepth)
                TooDeep();
            Next();
            types.push_back(ScannerToken);
        } else if (ScannerToken == kKwEnd) {
            Next();
            // The end must name the innermost open object, so crossed blocks stop here instead of
            // ending the skip at the wrong place.
            if (ScannerToken != types.back())
                FatalError("BMGui:SkipObject:Begin/End mismatch");
            types.pop_back();
        }
    }
}

// Returns the first object whose name fits, or the first object at all if `name` is null. The
// caller owns it. A file that cannot be opened is fatal, but a name that is not found gives a
// warning and null, so callers must expect null.
CBMControl* LoadBmgObject(const char* file, const char* name, int type)
{
    char path[256];
    std::snprintf(path, sizeof path, "bmg\\%s", file ? file : "");
    if (!ScannerOpen(path)) {
        // The session object that closes the scanner does not exist yet, so this path closes it by
        // hand.
        ScannerClose();
        FatalError("%s : file not found", path);
    }
    ScannerSession session;
    g_layoutPath = path;
    std::string current;
    for (;;) {
        Next();
        if (ScannerToken == kTokEnd) {
            if (name)
                DebugPrint("BMGui:Warning:Script %s is empty or object %s not found", path, name);
            else
                DebugPrint("BMGui:Warning:Script %s is empty", path);
            return nullptr;
        }
        if (ScannerToken == kKwName) {
            Next();
            if (ScannerToken != kTokString)
                BmgExpected("Object name (string)");
            // A name applies to the object that begins after it, so it is remembered until `begin`
            // comes.
            current = ScannerValue.s;
        } else if (ScannerToken == kKwBegin) {
            // After a skip the old name stays in `current`. An unnamed object that follows is then
            // skipped too, because that name did not match before.
            if (name && current != name) {
                BmgSkipObject();
                continue;
            }
            // Reading stops after this object, so later ones in the file are not checked, even if
            // they have the same name.
            return BmgParseObject(type);
        } else {
            ExpectedEither("begin", "name");
        }
    }
}

// Builds a chooser with the values "No" and "Yes" from two buttons of a layout file. The file is
// opened and searched once for each button, and a button that is not found is passed as null. The
// caller owns the chooser.
CBMChooserControl* CreateYesNoChooser(const char* file)
{
    // The chooser is given the addresses of the count and the table, so these are static and
    // outlive this call.
    static const char* const kValues[2] = {"No", "Yes"};
    static const char* const* const kTable = kValues;
    static const int32_t kCount = 2;
    // Held by a unique_ptr so that the first button is freed if loading the second one throws.
    std::unique_ptr<CBMControl> next(LoadBmgObject(file, "Next Button", 0));
    std::unique_ptr<CBMControl> previous(LoadBmgObject(file, "Previous Button", 0));
    auto* chooser = new CBMChooserControl(next.release(), previous.release(), &kCount, &kTable);
    // Index 0 is "No" in the table above.
    chooser->m_current = 0;
    chooser->m_enabled = 1;
    return chooser;
}
