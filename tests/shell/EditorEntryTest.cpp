// The way into the world editor: "-editor" before the configuration file's
// name on the command line.
#include "shell/EditorEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EditorEntryTest, TheOptionIsTakenOnlyAsTheFirstWord)
{
    struct Case {
        const char* line;
        bool editor;
        const char* rest;
    } cases[] = {
        {"-editor ci.cfg", true, "ci.cfg"},
        {"  -editor   ci.cfg", true, "ci.cfg"},
        {"-editor", true, ""},
        {"ci.cfg", false, "ci.cfg"},
        {"ci.cfg -editor", false, "ci.cfg -editor"},
        {"-editors ci.cfg", false, "-editors ci.cfg"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(TakeEditorOption(line), c.editor) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

} // namespace
