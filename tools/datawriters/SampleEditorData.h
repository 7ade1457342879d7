// The world editor's own files in the sample tree: the rule file
// "editor\editor.dat" (terrains of the sample floor tiles, meta objects of
// the sample objects, an accessory and the edge rules of the wall piece)
// and the property templates "editor\prop_tmpl.dat"; the view properties
// "editor\view_prop.dat", the editor's scaled image lists, the template
// store and the treasure settings "editor\treasure_info.dat".
#pragma once

#include "editor/EditorMapView.h"

#include <cstdint>
#include <string>
#include <vector>

// The one treasure region the treasure settings name, and its frequency;
// its table is the sample's treasure table.
constexpr char kSampleTreasureRegion[] = "Hoard";
constexpr int32_t kSampleTreasureFrequency = 3;


std::string SampleEditorDataText();
// The view properties of "editor\view_prop.dat": the terrain, object and
// cell height modules' layers.
std::vector<ViewPropertyEntry> SampleViewProperties();
std::string SamplePropertyTemplatesText();

// The template store of "editor\templates.000" and "editor\templates.dat".
class CTemplateStore;
void FillSampleTemplates(CTemplateStore& store);

// Writes them under the root.
bool WriteSampleEditorData(const char* folder);
