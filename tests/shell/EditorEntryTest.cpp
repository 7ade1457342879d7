// The ways into the world editor: "-editor" (the editor shell) or
// "-editmode" (the older edit mode) before the configuration file's name on
// the command line.
#include "shell/EditorEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EditorEntryTest, TheOptionIsTakenOnlyAsTheFirstWord)
{
    struct Case {
        const char* line;
        EEditorStart start;
        const char* rest;
    } cases[] = {
        {"-editor ci.cfg", kStartEditorShell, "ci.cfg"},
        {"  -editor   ci.cfg", kStartEditorShell, "ci.cfg"},
        {"-editor", kStartEditorShell, ""},
        {"-editmode ci.cfg", kStartEditMode, "ci.cfg"},
        {"-editmode", kStartEditMode, ""},
        {"ci.cfg", kStartGame, "ci.cfg"},
        {"ci.cfg -editor", kStartGame, "ci.cfg -editor"},
        {"ci.cfg -editmode", kStartGame, "ci.cfg -editmode"},
        {"-editors ci.cfg", kStartGame, "-editors ci.cfg"},
        {"-editmodes ci.cfg", kStartGame, "-editmodes ci.cfg"},
        {"", kStartGame, ""},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(TakeEditorOption(line), c.start) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

} // namespace
