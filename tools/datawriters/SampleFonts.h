// The sample data tree's bitmap fonts: the 61 font files the program loads
// with "use8bitfont", each built from the system face of the same role.
#pragma once

// Writes "fonts\<name>.fnt" of every bitmap font into `folder` (made when
// missing); false when a font cannot be written.
bool WriteSampleFonts(const char* folder);
