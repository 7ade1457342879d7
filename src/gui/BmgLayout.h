// The reader of layout files ("bmg\<file>"): named objects, each a tree of
// controls with their looks, positions, sounds, tooltips and callbacks.
// Every syntax error is fatal and names the scanner's line.
#pragma once

#include <cstdint>

class CBMControl;
class CBMChooserControl;

// Scanner codes of the control keywords.
enum : int32_t {
    kBmgList = 33,
    kBmgButton = 40,
    kBmgTab = 57,
    kBmgCycleTab = 61,
    kBmgCycle = 62,
    kBmgCustom = 65,
    kBmgForm = 67,
    kBmgFloatForm = 68,
    kBmgVertScroll = 77,
    kBmgHorizScroll = 78,
    kBmgSimpleVs = 79,
    kBmgMultiButton = 84,
    kBmgMultiControl = 86,
    kBmgSubWindow = 87,
    kBmgSpaceFill = 93,
    kBmgClipButton = 95,
    kBmgStatic = 96,
    kBmgCheckBox = 97,
    kBmgEdit = 98,
};

// The object of that name (null: the first object) whose type is `type`
// (0: any); the caller owns it. Null, after a debug report, when the file is
// empty or holds no such object; a missing file is fatal.
CBMControl* LoadBmgObject(const char* file, const char* name, int type);
// Reads the type keyword after a `begin` and builds that control.
CBMControl* BmgParseObject(int requiredType);
// Reads over one object whose `begin` was just read.
void BmgSkipObject();

[[noreturn]] void BmgExpected(const char* word);
int BmgReadNumberAbove(int minimum);
int BmgReadNumberInRange(int minimum, int maximum);
// Reads the number of a `tooltip` statement; its text of group 10000.
const char* BmgReadTooltip();
// Reads the value of a `hotkey` statement: a number other than 0, or the
// first character of a string.
int BmgReadHotkey();

// A chooser between "No" (0) and "Yes" (1) whose buttons are "Next Button"
// and "Previous Button" of the layout file.
CBMChooserControl* CreateYesNoChooser(const char* file);
