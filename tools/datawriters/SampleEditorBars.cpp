#include "tools/datawriters/SampleEditorBars.h"

std::string SampleStateBarLayout()
{
    return "{ The editor's state bar: the field control (object 1) across the screen. }\n"
           "name \"StateBar\"\n"
           "begin form\n"
           "  begin custom id 1 end custom position (0, 0)\n"
           "end form\n";
}
