// The world editor's own files in the sample tree: the rule file
// "editor\editor.dat" (terrains of the sample floor tiles, meta objects of
// the sample objects, an accessory and the edge rules of the wall piece)
// and the property templates "editor\prop_tmpl.dat".
#pragma once

#include <string>

std::string SampleEditorDataText();
std::string SamplePropertyTemplatesText();

// Writes both under the root.
bool WriteSampleEditorData(const char* folder);
