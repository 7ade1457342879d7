// The layout of the editor's state bar: the object "StateBar" of
// "editpl.bmg", a form around the field control (object 1).
#pragma once

#include <string>

std::string SampleStateBarLayout();
